/*
 * Tests the ONVIF device searcher through real UDP on loopback. Each test builds a searcher on
 * port 0 with an entry source standing in for the host's interfaces, sends datagrams to it from
 * m_sender, and counts its two signals with QSignalSpy. receivedData carries ProbeMatch answers
 * and receivedDataAllCams carries camera-search answers. Many checks rely on datagrams from one
 * sender arriving in order, so a last, valid search answer marks that everything sent before it
 * has been handled. The global timings() are reset before each test by init() and adjusted by some
 * tests.
 */
#include "base/repeatedsend.h"
#include "base/senderdevicelimit.h"
#include "base/timings.h"
#include "camerasearch/camerasearchcodec.h"
#include "onvif/devicesearcher.h"
#include "probematchsamples.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QThread>
#include <QUdpSocket>
#include <QtTest>

using ONVIF::DeviceSearcher;
using Record = QHash<QString, QString>;
using Entries = QList<QNetworkAddressEntry>;
using Addresses = QList<QHostAddress>;

// These declarations let QTest::addColumn and QFETCH carry the list and address types as test
// data.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(QHostAddress)
Q_DECLARE_METATYPE(Addresses)

static QNetworkAddressEntry entry(const char *ip, const char *mask, const char *broadcast)
{
    // A null mask or broadcast leaves that field unset, which is how loopback and point-to-point
    // entries are built below.
    QNetworkAddressEntry e;
    e.setIp(QHostAddress(QLatin1String(ip)));
    if (mask)
        e.setNetmask(QHostAddress(QLatin1String(mask)));
    if (broadcast)
        e.setBroadcast(QHostAddress(QLatin1String(broadcast)));
    return e;
}

static QHostAddress a(const char *text)
{
    return QHostAddress(QLatin1String(text));
}

// A searcher on a free port whose probes go nowhere, with spies on both its signals;
// with `probed`, one probe has gone out (answers are taken after a search of ours).
struct LoopbackSearcher
{
    // With probed false, no probe goes out, so search answers stay outside the window that a
    // search opens.
    explicit LoopbackSearcher(bool probed)
    {
        searcher.setEntrySource([] { return Entries{}; });
        if (probed)
            searcher.sendProbe();
    }
    // Members are built in declaration order, so both spies are attached before the constructor
    // body sends its probe.
    DeviceSearcher searcher{nullptr, 0};
    QSignalSpy probes{&searcher, &DeviceSearcher::receivedData};
    QSignalSpy answers{&searcher, &DeviceSearcher::receivedDataAllCams};
};

// Everything here talks to the searcher over loopback only: the searcher listens on a
// free port instead of the cameras' port, and the test sends to 127.0.0.1.
class TestOnvifDeviceSearcher : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void targets_data();
    void targets();
    void answersBecomeRecords();
    void unusableDatagramsAreDropped();
    void manyAnswersAtOnce();
    void answersReadBeforeTheProbeAreHandled();
    void probeMatchKeys();
    void probeMatchMustAnswerOurProbeAboutItself_data();
    void probeMatchMustAnswerOurProbeAboutItself();
    void serviceAddressOf_data();
    void serviceAddressOf();
    void searchAnswersOnlyAfterOurSearch();
    void oneSenderAddsFewCameras();
    void oversizedAnswersAreDropped();
    void probeCopiesGoInPairs();

private:
    void send(const QByteArray &datagram);
    QUdpSocket m_sender;
    // The searcher's port, which every test sets before calling send(); send() targets it on
    // 127.0.0.1.
    quint16 m_port = 0;
};

// QtTest calls this before every test function, so a timing changed by one test does not carry
// into the next.
void TestOnvifDeviceSearcher::init()
{
    // One probe per search, so that "searches ago" counts probes; the copies have a test
    // of their own.
    timings() = Timings();
    timings().searchCopies = 1;
}

void TestOnvifDeviceSearcher::targets_data()
{
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<Addresses>("probe");
    QTest::addColumn<Addresses>("search");

    const QHostAddress limited(QHostAddress::Broadcast);
    // Loopback and IPv6 entries yield no target; IPv4 entries with a broadcast address yield that
    // address in the order the system lists them.
    QTest::newRow("one subnet and loopback")
        << Entries{entry("127.0.0.1", "255.0.0.0", nullptr), entry("192.168.1.10", "255.255.255.0", "192.168.1.255")}
        << Addresses{a("192.168.1.255")} << Addresses{limited, a("192.168.1.255")};
    QTest::newRow("loopback only") << Entries{entry("127.0.0.1", "255.0.0.0", nullptr)} << Addresses{}
                                   << Addresses{limited};
    QTest::newRow("nothing") << Entries{} << Addresses{} << Addresses{limited};
    QTest::newRow("two subnets in system order, IPv6 left out")
        << Entries{entry("198.51.100.7", "255.255.255.0", "198.51.100.255"),
                   entry("fe80::1", "ffff:ffff:ffff:ffff::", nullptr),
                   entry("2001:db8::5", "ffff:ffff:ffff:ffff::", nullptr),
                   entry("192.0.2.1", "255.255.255.0", "192.0.2.255"),
                   entry("::1", "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", nullptr)}
        << Addresses{a("198.51.100.255"), a("192.0.2.255")}
        << Addresses{limited, a("198.51.100.255"), a("192.0.2.255")};
    // Loopback is recognised by its range, not only by 127.0.0.1.
    QTest::newRow("loopback outside 127.0.0.1")
        << Entries{entry("127.0.1.1", "255.0.0.0", nullptr), entry("203.0.113.5", "255.255.255.128", "203.0.113.127")}
        << Addresses{a("203.0.113.127")} << Addresses{limited, a("203.0.113.127")};
    // A point-to-point link has no broadcast address to send to: it is left out, as the
    // intercom search leaves it out.
    QTest::newRow("entry without broadcast")
        << Entries{entry("203.0.113.5", "255.255.255.255", nullptr), entry("192.0.2.1", "255.255.255.0", "192.0.2.255")}
        << Addresses{a("192.0.2.255")} << Addresses{limited, a("192.0.2.255")};
}

// probeTargets() and searchTargets() are derived from the entry source alone, so no datagram is
// sent here.
void TestOnvifDeviceSearcher::targets()
{
    QFETCH(Entries, entries);
    QFETCH(Addresses, probe);
    QFETCH(Addresses, search);
    DeviceSearcher searcher(nullptr, 0);
    searcher.setEntrySource([entries] { return entries; });
    QCOMPARE(searcher.probeTargets(), probe);
    QCOMPARE(searcher.searchTargets(), search);
}

void TestOnvifDeviceSearcher::send(const QByteArray &datagram)
{
    // writeDatagram returns the bytes written or -1; only a full-size write counts as sent.
    QCOMPARE(m_sender.writeDatagram(datagram, QHostAddress::LocalHost, m_port), qint64(datagram.size()));
}

void TestOnvifDeviceSearcher::answersBecomeRecords()
{
    DeviceSearcher searcher(nullptr, 0);
    searcher.setEntrySource([] { return Entries{}; }); // the probe goes nowhere
    // Port 0 was asked for, so a nonzero port proves the socket got a free one.
    m_port = searcher.localPort();
    QVERIFY(m_port != 0);
    QVERIFY(m_sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QSignalSpy probes(&searcher, &DeviceSearcher::receivedData);
    QSignalSpy answers(&searcher, &DeviceSearcher::receivedDataAllCams);

    searcher.sendProbe(); // answers are taken only after a search of ours
    // A search answer: a binary header followed by JSON. The expected record keeps only the fields
    // inside NetWork.NetCommon and the sender's address, not Name, Ret or SessionID.
    send(QByteArray::fromHex("ff01000000000000000000000000fb0500000000") +
         "{ \"Name\" : \"NetWork.NetCommon\", \"NetWork.NetCommon\" : { \"UDPPort\" : \"34568\" }, \"Ret\" : 100, "
         "\"SessionID\" : \"0x00000000\" }\n");
    QVERIFY(answers.wait(5000));
    QCOMPARE(answers.first().first().value<CameraSearchAnswer>().record(),
             (Record{{QStringLiteral("SenderIp"), QStringLiteral("127.0.0.1")},
                     {QStringLiteral("UDPPort"), QStringLiteral("34568")}}));

    // The ProbeMatch relates to the identifier of the probe just sent, so it is taken.
    send(Samples::answering(
             Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes, Samples::LoopbackXAddrs)),
             searcher.lastProbeMessageId())
             .toUtf8());
    QVERIFY(probes.wait(5000));
    const Record r = probes.first().first().value<ONVIF::ProbeMatch>().record();
    QCOMPARE(r.value(QStringLiteral("device_ip")), Samples::Scopes);
    QCOMPARE(r.value(QStringLiteral("device_service_address")), Samples::LoopbackXAddrs);
    QCOMPARE(r.value(QStringLiteral("SenderIp")), QStringLiteral("127.0.0.1"));
    // The ProbeMatch arrives only on receivedData and adds nothing to the search answers.
    QCOMPARE(answers.size(), 1);
}

void TestOnvifDeviceSearcher::unusableDatagramsAreDropped()
{
    LoopbackSearcher loopback(true);
    DeviceSearcher &searcher = loopback.searcher;
    QSignalSpy &probes = loopback.probes;
    QSignalSpy &answers = loopback.answers;
    m_port = searcher.localPort();
    // Each ProbeMatch below answers our probe from its own address: only its defect keeps
    // it out.
    const auto answer = [&](const QString &scopes, bool withScopes, const QString &discoveryNs) {
        return Samples::answering(
                   Samples::probeMatch(Samples::match(Samples::Address, scopes, Samples::LoopbackXAddrs, withScopes),
                                       discoveryNs),
                   searcher.lastProbeMessageId())
            .toUtf8();
    };
    const QString wsd2005 = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");

    // Our own search datagram, coming back on loopback, must not count as an answer.
    send(CameraSearch::searchDatagram()); // our own search, looped back
    send(QByteArray(20, '{'));            // 20 bytes: dropped unread
    send(QByteArray(20, '\0') + '{');     // 21 bytes: read as SOAP, no scopes
    send(QByteArray("x"));
    send(answer(Samples::Scopes, false, wsd2005));
    send(answer(QStringLiteral("  "), true, wsd2005));
    // A well-formed match under the 2009 discovery namespace is dropped; only the 2005 namespace
    // is accepted here.
    send(answer(Samples::Scopes, true, QStringLiteral("http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01")));
    send(answer(Samples::Scopes, true, wsd2005).left(300)); // cut short
    QByteArray junk(900, '\0');
    // Each of the 900 bytes is set from its index, masked to a single byte.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) & 0xFF);
    send(junk);
    // Datagrams from one sender arrive in order: once this one is through, so are the rest.
    send(QByteArray(20, '\0') + "{ \"NetWork.NetCommon\" : { \"MAC\" : \"00:12:41:00:00:09\" }\n");
    // This last datagram is a search answer whose header is all zero bytes; its arrival marks the
    // end of the batch.
    QVERIFY(answers.wait(5000));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().first().value<CameraSearchAnswer>().mac(), QStringLiteral("00:12:41:00:00:09"));
    // None of the ProbeMatch variants got through, although each one related to our probe.
    QCOMPARE(probes.size(), 0);
}

void TestOnvifDeviceSearcher::manyAnswersAtOnce()
{
    // All of them are sent before the searcher gets to handle any.
    DeviceSearcher searcher(nullptr, 0);
    searcher.setEntrySource([] { return Entries{}; });
    searcher.sendProbe();
    m_port = searcher.localPort();
    // Every datagram is written before the event loop runs, so they all wait in the socket's
    // receive buffer until the searcher reads them.
    QVERIFY(searcher.receiveBufferSize() > 0);
    QSignalSpy probes(&searcher, &DeviceSearcher::receivedData);
    QSignalSpy answers(&searcher, &DeviceSearcher::receivedDataAllCams);
    // As many cameras as one address may announce: they share loopback.
    const int count = SenderDeviceLimit::DefaultMaxPerSender;
    for (int i = 0; i < count; ++i) {
        // The index is padded to two decimal digits so each endpoint differs, e.g. 7 becomes
        // "...001207".
        const QString ep =
            QStringLiteral("urn:uuid:2419d68a-2dd2-21b2-a205-0012410000%1").arg(i, 2, 10, QLatin1Char('0'));
        send(Samples::answering(Samples::probeMatch(Samples::match(ep, Samples::Scopes, Samples::LoopbackXAddrs)),
                                searcher.lastProbeMessageId())
                 .toUtf8());
        send(CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormB, {{QStringLiteral("SN"), QString::number(i)}}));
    }
    // QTRY_COMPARE_WITH_TIMEOUT keeps the event loop running, for up to 10 s, until the count is
    // reached.
    QTRY_COMPARE_WITH_TIMEOUT(probes.size(), count, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), count, 10000);
    QSet<QString> eps, sns;
    for (const auto &args : qAsConst(probes))
        eps << args.first().value<ONVIF::ProbeMatch>().endpointAddress;
    for (const auto &args : qAsConst(answers))
        sns << args.first().value<CameraSearchAnswer>().serial();
    // Distinct sets of full size show that each answer came exactly once: none lost and none
    // doubled.
    QCOMPARE(eps.size(), count);
    QCOMPARE(sns.size(), count);
}

void TestOnvifDeviceSearcher::answersReadBeforeTheProbeAreHandled()
{
    // Search answers that arrive in the pause before the probe (read while the event
    // loop was held) must still come out even when nothing else arrives afterwards, and
    // only from the event loop.
    DeviceSearcher searcher(nullptr, 0);
    searcher.setEntrySource([] { return Entries{}; }); // the probe goes nowhere
    m_port = searcher.localPort();
    QSignalSpy answers(&searcher, &DeviceSearcher::receivedDataAllCams);
    send(CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormA, {{QStringLiteral("MAC"), QStringLiteral("x")}}));
    // The thread sleeps without an event loop, so the answer is already waiting when sendProbe()
    // runs.
    QThread::msleep(100);
    searcher.sendProbe();
    // Nothing is emitted from inside sendProbe(), even if it reads the waiting datagram.
    QCOMPARE(answers.size(), 0);
    // The answer then has to come out with no further datagram to wake the socket.
    QVERIFY(answers.wait(2000));
    QCOMPARE(answers.size(), 1);
}

void TestOnvifDeviceSearcher::probeMatchKeys()
{
    // readProbeMatch is called directly with a chosen sender address; no socket is involved.
    const ONVIF::ProbeMatch match =
        DeviceSearcher::readProbeMatch(Samples::goodProbeMatch().toUtf8(), a("192.0.2.100"));
    const Record r = match.record();
    const Record expected{{QStringLiteral("ep_address"), Samples::Address},
                          {QStringLiteral("types"), QStringLiteral("tdn:NetworkVideoTransmitter")},
                          {QStringLiteral("device_ip"), Samples::Scopes},
                          {QStringLiteral("device_service_address"), Samples::XAddrs},
                          {QStringLiteral("metadata_version"), QStringLiteral("1")},
                          {QStringLiteral("SenderIp"), QStringLiteral("192.0.2.100")}};
    QCOMPARE(r, expected);
    // Each value under what it holds: the scopes are no address.
    QCOMPARE(match.scopes, Samples::Scopes);
    QCOMPARE(match.xaddrs, Samples::XAddrs);
    QCOMPARE(match.endpointAddress, Samples::Address);
    QCOMPARE(match.senderIp, QStringLiteral("192.0.2.100"));
    QVERIFY(match.isOnvif());
    // Equality compares the scopes too: clearing them alone makes the copy differ.
    ONVIF::ProbeMatch other = match;
    QCOMPARE(other, match);
    other.scopes.clear();
    QVERIFY(other != match);
}

void TestOnvifDeviceSearcher::probeMatchMustAnswerOurProbeAboutItself_data()
{
    // The probe identifiers are stored newest first, so probesBack indexes them directly.
    QTest::addColumn<int>("probesBack"); // which probe it answers: 0 the last, -1 none of ours
    QTest::addColumn<QString>("xaddrs");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("soap11"); // the answer's envelope

    const QString other = QStringLiteral(" http://192.0.2.100/onvif/device_service");
    QTest::newRow("the last probe, its own address") << 0 << Samples::LoopbackXAddrs << true << false;
    // Three searches back is still taken and four is not, so only the four latest probe
    // identifiers are matched.
    QTest::newRow("a probe three searches ago") << 3 << Samples::LoopbackXAddrs << true << false;
    QTest::newRow("a probe four searches ago") << 4 << Samples::LoopbackXAddrs << false << false;
    QTest::newRow("not our probe") << -1 << Samples::LoopbackXAddrs << false << false;
    // Besides relating to our probe, the match must list a service address whose host is the
    // sender itself.
    QTest::newRow("another host's address") << 0 << Samples::XAddrs << false << false;
    QTest::newRow("its own address first, then another") << 0 << Samples::LoopbackXAddrs + other << true << false;
    QTest::newRow("another address first, then its own")
        << 0 << Samples::XAddrs + QLatin1Char(' ') + Samples::LoopbackXAddrs << true << false;
    QTest::newRow("no service address") << 0 << QString() << false << false;
    // A host name is not taken, even one that resolves to the sender.
    QTest::newRow("a name, not an address")
        << 0 << QStringLiteral("http://localhost/onvif/device_service") << false << false;
    QTest::newRow("SOAP 1.1 envelope, the last probe") << 0 << Samples::LoopbackXAddrs << true << true;
    QTest::newRow("SOAP 1.1 envelope, not our probe") << -1 << Samples::LoopbackXAddrs << false << true;
    // The loop adds MaxXAddrs - 1 foreign addresses. With the sender's own address that makes
    // exactly MaxXAddrs, which is taken; the next row adds one more and is refused.
    QString many;
    for (int i = 1; i < DeviceSearcher::MaxXAddrs; ++i)
        many += QStringLiteral("http://192.0.2.%1/ ").arg(i);
    QTest::newRow("its own address among the most there may be")
        << 0 << many + Samples::LoopbackXAddrs << true << false;
    QTest::newRow("its own address among one too many")
        << 0 << many + QStringLiteral("http://192.0.2.99/ ") + Samples::LoopbackXAddrs << false << false;
}

void TestOnvifDeviceSearcher::probeMatchMustAnswerOurProbeAboutItself()
{
    // A forged ProbeMatch could otherwise put any host in the list (and, once picked, get
    // the camera account's digest sent to it), or fill the list with hosts nobody asked.
    QFETCH(int, probesBack);
    QFETCH(QString, xaddrs);
    QFETCH(bool, taken);
    QFETCH(bool, soap11);
    DeviceSearcher searcher(nullptr, 0);
    searcher.setEntrySource([] { return Entries{}; });
    m_port = searcher.localPort();
    QStringList ids;
    // Five probes give identifiers for 0 to 4 searches back.
    for (int i = 0; i < 5; ++i) {
        searcher.sendProbe();
        ids.prepend(searcher.lastProbeMessageId());
    }
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 5); // a new identifier for every probe
    const QString relatesTo =
        probesBack >= 0 ? ids.at(probesBack) : QStringLiteral("uuid:{00000000-0000-0000-0000-000000000000}");
    QSignalSpy probes(&searcher, &DeviceSearcher::receivedData);
    QSignalSpy answers(&searcher, &DeviceSearcher::receivedDataAllCams);
    QString match =
        Samples::answering(Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes, xaddrs)), relatesTo);
    // Swapping the SOAP 1.2 envelope namespace for 1.1 checks that a 1.1 envelope is matched by
    // the same rules.
    if (soap11)
        match.replace(QStringLiteral("http://www.w3.org/2003/05/soap-envelope"),
                      QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    send(match.toUtf8());
    // Same sender, sent later: once this answer arrives, the match has been handled, so a count of
    // zero means it was refused, not still pending.
    send(CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormB, {})); // handled after it
    QVERIFY(answers.wait(5000));
    QCOMPARE(probes.size(), taken ? 1 : 0);
    // The list and the session use the service address that names the camera itself.
    if (taken)
        QCOMPARE(probes.first().first().value<ONVIF::ProbeMatch>().xaddrs, Samples::LoopbackXAddrs);
}

void TestOnvifDeviceSearcher::serviceAddressOf_data()
{
    QTest::addColumn<QString>("xaddrs");
    QTest::addColumn<QString>("sender");
    // The expected result is the first URL, among blank-separated entries, whose host is exactly
    // the sender's address. The scheme and port are kept as written.
    QTest::addColumn<QString>("service"); // empty: not taken

    const QString own = QStringLiteral("http://192.0.2.100/onvif/device_service");
    const QString v6 = QStringLiteral("http://[fe80::212:41ff:fe00:1%25eth0]/onvif/device_service");
    const QString name = QStringLiteral("http://ipc-0012410001.local/onvif/device_service");
    const QString autoconf = QStringLiteral("http://169.254.12.7/onvif/device_service");
    const QString other = QStringLiteral("http://192.0.2.101/onvif/device_service");
    const QString sender = QStringLiteral("192.0.2.100");
    QTest::newRow("only its own") << own << sender << own;
    QTest::newRow("IPv6 link-local first") << v6 + QLatin1Char(' ') + own << sender << own;
    QTest::newRow("host name first") << name + QLatin1Char(' ') + own << sender << own;
    QTest::newRow("169.254 address first") << autoconf + QLatin1Char(' ') + own << sender << own;
    QTest::newRow("all three first") << v6 + QLatin1Char(' ') + name + QLatin1Char(' ') + autoconf + QLatin1Char(' ') +
                                            own
                                     << sender << own;
    QTest::newRow("its own first, then others")
        << own + QLatin1Char(' ') + other + QLatin1Char(' ') + v6 << sender << own;
    // Any white space separates entries: spaces, tabs, CR and LF.
    QTest::newRow("separated by a line break") << v6 + QLatin1Char('\n') + own << sender << own;
    QTest::newRow("separated by tabs and blanks") << name + QStringLiteral(" \t \r\n ") + own << sender << own;
    QTest::newRow("around white space") << QStringLiteral("\n\t") + own + QStringLiteral(" \n") << sender << own;
    QTest::newRow("with a port") << QStringLiteral("http://192.0.2.100:8080/onvif/device_service") << sender
                                 << QStringLiteral("http://192.0.2.100:8080/onvif/device_service");
    QTest::newRow("https") << v6 + QStringLiteral(" https://192.0.2.100/onvif/device_service") << sender
                           << QStringLiteral("https://192.0.2.100/onvif/device_service");
    QTest::newRow("two of its own: the first") << own + QStringLiteral(" http://192.0.2.100:8000/x") << sender << own;
    QTest::newRow("only others") << other + QLatin1Char(' ') + v6 + QLatin1Char(' ') + autoconf << sender << QString();
    QTest::newRow("only a host name") << name << sender << QString();
    // The sender's address counts only as the URL host, not in the path or the user info, and not
    // as a prefix of a longer address.
    QTest::newRow("the sender's address in the path only")
        << QStringLiteral("http://192.0.2.101/192.0.2.100") << sender << QString();
    QTest::newRow("the sender's address as user info")
        << QStringLiteral("http://192.0.2.100@192.0.2.101/") << sender << QString();
    QTest::newRow("an address that only starts the same")
        << QStringLiteral("http://192.0.2.1000/") << sender << QString();
    // A bare address without a scheme is not a URL, so it is not taken.
    QTest::newRow("a bare address, no URL") << sender << sender << QString();
    QTest::newRow("empty") << QString() << sender << QString();
    QTest::newRow("blanks only") << QStringLiteral(" \t\n ") << sender << QString();
}

void TestOnvifDeviceSearcher::serviceAddressOf()
{
    QFETCH(QString, xaddrs);
    QFETCH(QString, sender);
    QFETCH(QString, service);
    QCOMPARE(DeviceSearcher::serviceAddressOf(xaddrs, QHostAddress(sender)), service);
}

void TestOnvifDeviceSearcher::searchAnswersOnlyAfterOurSearch()
{
    // Only the ProbeMatch is matched to our probe by its content; a search answer is
    // taken only for a while after our search went out.
    timings().cameraSearchAnswerWindowMs = 300;
    LoopbackSearcher loopback(false);
    DeviceSearcher &searcher = loopback.searcher;
    QSignalSpy &probes = loopback.probes;
    QSignalSpy &answers = loopback.answers;
    m_port = searcher.localPort();
    const auto answer = [](const char *mac) {
        return CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormA,
                                          {{QStringLiteral("MAC"), QLatin1String(mac)}});
    };
    const auto probeMatch = [&] {
        return Samples::answering(
                   Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes, Samples::LoopbackXAddrs)),
                   searcher.lastProbeMessageId())
            .toUtf8();
    };
    searcher.sendProbe();
    send(answer("00:12:41:00:00:01"));
    // Inside the window, so the first answer comes.
    QVERIFY(answers.wait(5000));
    // Long after the search: a ProbeMatch to our probe still comes (and shows that the
    // answer sent before it has been handled), the answer does not.
    QTest::qWait(400);
    send(answer("00:12:41:00:00:02"));
    send(probeMatch());
    QVERIFY(probes.wait(5000));
    // Sent before the ProbeMatch that has now arrived, the second answer has been handled, and it
    // was dropped.
    QCOMPARE(answers.size(), 1);
    // The next search opens the window again.
    searcher.sendProbe();
    send(answer("00:12:41:00:00:03"));
    QVERIFY(answers.wait(5000));
    QCOMPARE(answers.last().first().value<CameraSearchAnswer>().mac(), QStringLiteral("00:12:41:00:00:03"));
    // Restores default timings; init() does so too before the next test.
    timings() = Timings();
}

void TestOnvifDeviceSearcher::oneSenderAddsFewCameras()
{
    // One host answering with more cameras than an address may hold: the first ones
    // come, by either mechanism, and again when they answer twice; the others do not.
    LoopbackSearcher loopback(true);
    DeviceSearcher &searcher = loopback.searcher;
    QSignalSpy &probes = loopback.probes;
    QSignalSpy &answers = loopback.answers;
    m_port = searcher.localPort();
    const int limit = SenderDeviceLimit::DefaultMaxPerSender;
    // Two hex digits per index keep MACs and endpoints apart, e.g. 10 gives "0a". The limit + 40
    // cameras send a ProbeMatch and a search answer each.
    const auto mac = [](int i) { return QStringLiteral("00:12:41:00:01:%1").arg(i, 2, 16, QLatin1Char('0')); };
    for (int i = 0; i < limit + 40; ++i) {
        send(Samples::answering(
                 Samples::probeMatch(Samples::match(
                     QStringLiteral("urn:uuid:2419d68a-2dd2-21b2-a205-0012410001%1").arg(i, 2, 16, QLatin1Char('0')),
                     Samples::Scopes, Samples::LoopbackXAddrs)),
                 searcher.lastProbeMessageId())
                 .toUtf8());
        send(CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormA, {{QStringLiteral("MAC"), mac(i)}}));
    }
    // The first camera answers again. It already counts against the limit, so this answer is also
    // taken and becomes the limit + 1st.
    send(CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormA, {{QStringLiteral("MAC"), mac(0)}}));
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), limit + 1, 10000);
    // ProbeMatches and search answers share the limit: only the first `limit` cameras come through
    // either path.
    QCOMPARE(probes.size(), limit);
    QCOMPARE(answers.last().first().value<CameraSearchAnswer>().mac(), mac(0));
    QSet<QString> macs;
    for (const auto &args : qAsConst(answers))
        macs << args.first().value<CameraSearchAnswer>().mac();
    // The distinct MACs are exactly `limit`: the extra answer repeats mac(0), and no camera beyond
    // the limit appears.
    QCOMPARE(macs.size(), limit);
}

void TestOnvifDeviceSearcher::oversizedAnswersAreDropped()
{
    LoopbackSearcher loopback(true);
    DeviceSearcher &searcher = loopback.searcher;
    QSignalSpy &probes = loopback.probes;
    QSignalSpy &answers = loopback.answers;
    m_port = searcher.localPort();
    QList<CameraSearch::Field> fields{{QStringLiteral("MAC"), QStringLiteral("00:12:41:00:00:01")}};
    // 2000 extra fields inflate the search answer past the size the searcher accepts, so it is
    // dropped.
    for (int i = 0; i < 2000; ++i)
        fields << CameraSearch::Field{QStringLiteral("F%1").arg(i), QStringLiteral("value")};
    send(CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormA, fields));
    // A ProbeMatch over its limit, with scopes that fill it.
    const QString bigScopes =
        QStringLiteral("onvif://www.onvif.org/name/x ").repeated(DeviceSearcher::MaxProbeMatchBytes / 29 + 1);
    send(Samples::answering(Samples::probeMatch(Samples::match(Samples::Address, bigScopes, Samples::LoopbackXAddrs)),
                            searcher.lastProbeMessageId())
             .toUtf8());
    // One value over its limit in a ProbeMatch of a few kilobytes.
    send(Samples::answering(
             Samples::probeMatch(Samples::match(Samples::Address,
                                                QString(DeviceSearcher::MaxProbeMatchValueChars + 1, QLatin1Char('o')),
                                                Samples::LoopbackXAddrs)),
             searcher.lastProbeMessageId())
             .toUtf8());
    // The last datagram, a small valid answer, marks that the three oversized ones before it have
    // been handled.
    send(CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormB,
                                    {{QStringLiteral("MAC"), QStringLiteral("00:12:41:00:00:02")}}));
    QVERIFY(answers.wait(5000));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().first().value<CameraSearchAnswer>().mac(), QStringLiteral("00:12:41:00:00:02"));
    QCOMPARE(probes.size(), 0);
}

void TestOnvifDeviceSearcher::probeCopiesGoInPairs()
{
    // Four copies of each search, 30 ms apart.
    timings().searchCopies = 4;
    timings().searchGapMs = 30;
    // A loopback address stands in for the subnet broadcast: nothing leaves loopback.
    const QHostAddress camera(QStringLiteral("127.0.0.57"));
    QUdpSocket listener;
    // ShareAddress and ReuseAddressHint let the bind succeed even if another socket on the host
    // holds that port.
    QVERIFY(listener.bind(camera, CameraSearch::ProbePort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    DeviceSearcher searcher(nullptr, 0);
    searcher.setEntrySource([] { return Entries{entry("192.0.2.1", "255.255.255.0", "127.0.0.57")}; });
    m_port = searcher.localPort();
    QElapsedTimer clock;
    clock.start();
    searcher.sendProbe();
    QStringList ids;
    QList<qint64> at;
    // Polls every millisecond, for at most 3 s, recording each probe's MessageID and the time it
    // arrived.
    while (ids.size() < 4 && clock.elapsed() < 3000) {
        QTest::qWait(1);
        while (listener.hasPendingDatagrams()) {
            const QByteArray probe = listener.receiveDatagram().data();
            // "<a:MessageID>" is 13 characters long, so start points at the identifier's first
            // character.
            const int start = probe.indexOf("<a:MessageID>") + 13;
            ids << QString::fromUtf8(probe.mid(start, probe.indexOf("</a:MessageID>") - start));
            at << clock.elapsed();
        }
    }
    // A further 300 ms with nothing pending shows that exactly four copies went out.
    QTest::qWait(300);
    QVERIFY(!listener.hasPendingDatagrams()); // four, no more
    QCOMPARE(ids.size(), 4);
    // A repeat keeps its probe's identifier (a camera that heard it answers once); the
    // second pair asks anew, so a ProbeMatch lost the first time comes again.
    QCOMPARE(ids[1], ids[0]);
    QCOMPARE(ids[3], ids[2]);
    QVERIFY(ids[2] != ids[0]);
    // 43 is the length of an identifier shaped like the one the other test builds: "uuid:" (5)
    // plus a braced UUID (38).
    QCOMPARE(ids[0].size(), 43);
    // The latest identifier is the second pair's, so later matches are checked against it.
    QCOMPARE(searcher.lastProbeMessageId(), ids[2]);
    // Each copy must arrive no earlier than 5 ms before its planned offset from the start of the
    // search.
    const QList<int> due = RepeatedSend::offsetsMs(4, 30);
    for (int i = 1; i < 4; ++i)
        QVERIFY2(at[i] >= due[i] - 5, qPrintable(QStringLiteral("copy %1 at %2 ms").arg(i).arg(at[i])));
    // A ProbeMatch to either pair is this search's.
    QSignalSpy probes(&searcher, &DeviceSearcher::receivedData);
    QSignalSpy answers(&searcher, &DeviceSearcher::receivedDataAllCams);
    // A match for each pair, with the same endpoint. Both are taken, so a repeat from one camera
    // across the pairs still comes twice.
    for (const QString &id : {ids[0], ids[2]})
        send(Samples::answering(
                 Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes, Samples::LoopbackXAddrs)), id)
                 .toUtf8());
    send(CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormB, {})); // handled after them
    QVERIFY(answers.wait(5000));
    QCOMPARE(probes.size(), 2);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, which gives the sockets an event
// loop without a GUI.
QTEST_GUILESS_MAIN(TestOnvifDeviceSearcher)
#include "tst_onvifdevicesearcher.moc"
