#include "base/repeatedsend.h"
#include "base/senderdevicelimit.h"
#include "base/timings.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/ukdcpframes.h"
#include "support/ukdcpsample.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

Q_DECLARE_METATYPE(Ukdcp::DeviceInfo)

// The searcher on loopback: it listens on a free port of the any-address, and a fake
// device socket on 127.0.0.2 answers from the address the request went to. Nothing here
// is broadcast: the WHO targets are checked through the entry seam.
namespace {

QNetworkAddressEntry entry(const QString &ip, const QString &mask, const QString &broadcast)
{
    QNetworkAddressEntry e;
    e.setIp(QHostAddress(ip));
    e.setNetmask(QHostAddress(mask));
    if (!broadcast.isEmpty())
        e.setBroadcast(QHostAddress(broadcast));
    return e;
}

quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    return probe.localPort();
}

Ukdcp::DeviceInfo device(int n, quint8 type = 1)
{
    Ukdcp::DeviceInfo d;
    d.mac = QByteArray::fromHex("001a2b3c4d00");
    d.mac[5] = char(n);
    d.type = type;
    d.model = 1;
    d.ip = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.%1").arg(n));
    return d;
}

// A write with DHCP and auto-search on, to the fake device.
Ukdcp::WriteRequest writeToFakeDevice()
{
    Ukdcp::WriteRequest request;
    request.target = QHostAddress(QStringLiteral("127.0.0.2"));
    request.mac = QByteArray(6, '\1');
    request.dhcp = true;
    request.usrp = true;
    return request;
}

// Records the searcher's outcome signals in order, as "name" or "name(args)".
class Recorder : public QObject
{
public:
    explicit Recorder(DeviceSearcherUKDCP *s)
    {
        connect(s, &DeviceSearcherUKDCP::showWaitDialog, this, [this] { log << QStringLiteral("show"); });
        connect(s, &DeviceSearcherUKDCP::hideWaitDialog, this, [this] { log << QStringLiteral("hide"); });
        connect(s, &DeviceSearcherUKDCP::showErrorDialog, this,
                [this](int e, const QString &p) { log << QStringLiteral("error(%1,%2)").arg(e).arg(p); });
        connect(s, &DeviceSearcherUKDCP::refreshListDevicesUKDCP, this, [this] { log << QStringLiteral("refresh"); });
        connect(s, &DeviceSearcherUKDCP::checkForLastChangedUKDCP, this, [this] { log << QStringLiteral("check"); });
        connect(s, &DeviceSearcherUKDCP::receivedData, this, [this](const Ukdcp::DeviceRecord &r) {
            records << Ukdcp::recordText(r, Ukdcp::RecordKey::Mac);
            senders << Ukdcp::recordText(r, Ukdcp::RecordKey::SenderIp);
        });
    }
    QStringList log;
    QStringList records;
    QStringList senders;
};

} // namespace

class TestDeviceSearcherUKDCP : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void whoTargets_data();
    void whoTargets();
    void badDatagramsDoNotHideTheAnswersBehindThem();
    void answersOnlyWhileAWhoIsRecent();
    void floodOfBadDatagramsWritesFewLines();
    void oneSenderAddsFewDevices();
    void acceptedAnswerLogsItsFields();
    void writeSendsExactFrameToTheDevice();
    void writeAccepted();
    void writeRefused_data();
    void writeRefused();
    void whoCopiesAreSpacedOut();
    void writeCopiesWhileNoAnswer_data();
    void writeCopiesWhileNoAnswer();
    void noAnswer();
    void unconfirmedWriteOutcome_data();
    void unconfirmedWriteOutcome();
    void carriesSettings_data();
    void carriesSettings();
    void answersFromOtherSendersAreIgnored();
    void lookForDeviceGivesUpAfterThreeSearches();
    void foundDeviceEndsTheLoop();

private:
    void makeSearcher();
    void answer(const QByteArray &frame, const QString &from);

    quint16 m_port = 0;
    std::unique_ptr<DeviceSearcherUKDCP> m_searcher;
    std::unique_ptr<QUdpSocket> m_device; // the fake device at 127.0.0.2
    std::unique_ptr<Recorder> m_rec;
};

void TestDeviceSearcherUKDCP::init()
{
    timings() = Timings();
    timings().ukdcpAnswerMs = 200;
    timings().ukdcpFirstCheckMs = 100;
    timings().ukdcpCheckIntervalMs = 50;
    // Copies of a WHO and of a write close together, so that the waits below stay short.
    timings().searchGapMs = 5;
    timings().ukdcpWriteGapMs = 30;
    m_rec.reset();
    m_searcher.reset();
    m_device.reset();
}

void TestDeviceSearcherUKDCP::makeSearcher()
{
    m_port = freePort();
    m_searcher = std::make_unique<DeviceSearcherUKDCP>(nullptr, m_port);
    m_searcher->setEntrySource([] { return QList<QNetworkAddressEntry>(); });
    m_searcher->sendWhoBroadcast(3); // no entries: only sets the mask
    m_rec = std::make_unique<Recorder>(m_searcher.get());
    m_device = std::make_unique<QUdpSocket>();
    QVERIFY(m_device->bind(QHostAddress(QStringLiteral("127.0.0.2")), m_port,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
}

void TestDeviceSearcherUKDCP::answer(const QByteArray &frame, const QString &from)
{
    QUdpSocket sender;
    if (from == QLatin1String("127.0.0.2")) {
        m_device->writeDatagram(frame, QHostAddress(QStringLiteral("127.0.0.1")), m_port);
        return;
    }
    sender.bind(QHostAddress(from), 0);
    sender.writeDatagram(frame, QHostAddress(QStringLiteral("127.0.0.1")), m_port);
}

void TestDeviceSearcherUKDCP::whoTargets_data()
{
    QTest::addColumn<QList<QNetworkAddressEntry>>("entries");
    QTest::addColumn<QStringList>("targets");
    const auto lo = entry(QStringLiteral("127.0.0.1"), QStringLiteral("255.0.0.0"), QString());
    const auto v6 = entry(QStringLiteral("2001:db8::5"), QStringLiteral("ffff:ffff:ffff:ffff::"), QString());
    QTest::newRow("loopback and IPv6 only") << QList<QNetworkAddressEntry>{lo, v6} << QStringList();
    QTest::newRow("two subnets, in order")
        << QList<QNetworkAddressEntry>{lo,
                                       entry(QStringLiteral("192.0.2.1"), QStringLiteral("255.255.255.0"),
                                             QStringLiteral("192.0.2.255")),
                                       v6,
                                       entry(QStringLiteral("198.51.100.7"), QStringLiteral("255.255.254.0"),
                                             QStringLiteral("198.51.101.255"))}
        << QStringList{QStringLiteral("192.0.2.255"), QStringLiteral("198.51.101.255")};
    QTest::newRow("two cards in one subnet send twice")
        << QList<QNetworkAddressEntry>{entry(QStringLiteral("192.0.2.1"), QStringLiteral("255.255.255.0"),
                                             QStringLiteral("192.0.2.255")),
                                       entry(QStringLiteral("192.0.2.9"), QStringLiteral("255.255.255.0"),
                                             QStringLiteral("192.0.2.255"))}
        << QStringList{QStringLiteral("192.0.2.255"), QStringLiteral("192.0.2.255")};
}

void TestDeviceSearcherUKDCP::whoTargets()
{
    QFETCH(QList<QNetworkAddressEntry>, entries);
    QFETCH(QStringList, targets);
    DeviceSearcherUKDCP searcher(nullptr, freePort());
    searcher.setEntrySource([entries] { return entries; });
    QStringList actual;
    for (const QHostAddress &a : searcher.whoTargets())
        actual << a.toString();
    QCOMPARE(actual, targets);
    QVERIFY(!actual.contains(QStringLiteral("255.255.255.255")));
}

void TestDeviceSearcherUKDCP::badDatagramsDoNotHideTheAnswersBehindThem()
{
    makeSearcher();
    m_searcher->setEntrySource([] { return QList<QNetworkAddressEntry>(); });
    m_searcher->sendWhoBroadcast(1);
    QByteArray badVersion = Ukdcp::encodeWhoResp(device(2));
    badVersion[5] = 2;
    const QByteArray truncated = Ukdcp::encodeWhoResp(device(5)).left(50);
    // All sent before the searcher gets to read, so they queue up in one notification.
    const QList<QByteArray> burst = {QByteArray("garbage"),
                                     Ukdcp::encodeWhoResp(device(1)),
                                     badVersion,
                                     Ukdcp::encodeWhoResp(device(3, 2)), // a type outside mask 1
                                     Ukdcp::encodeWho(1),                // our own WHO coming back
                                     truncated,
                                     QByteArray("UKDCP"),
                                     Ukdcp::encodeWhoResp(device(4, 3)), // type 3 shares bit 0
                                     Ukdcp::encodeWhoResp(device(6))};
    for (const QByteArray &d : burst)
        answer(d, QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->records.size(), 3);
    QCOMPARE(m_rec->records, (QStringList{QStringLiteral("00:1a:2b:3c:4d:01"), QStringLiteral("00:1a:2b:3c:4d:04"),
                                          QStringLiteral("00:1a:2b:3c:4d:06")}));
    QVERIFY(m_rec->log.isEmpty());
}

void TestDeviceSearcherUKDCP::answersOnlyWhileAWhoIsRecent()
{
    timings().ukdcpWhoAnswerWindowMs = 300;
    m_port = freePort();
    m_searcher = std::make_unique<DeviceSearcherUKDCP>(nullptr, m_port);
    m_searcher->setEntrySource([] { return QList<QNetworkAddressEntry>(); });
    m_rec = std::make_unique<Recorder>(m_searcher.get());
    m_device = std::make_unique<QUdpSocket>();
    QVERIFY(m_device->bind(QHostAddress(QStringLiteral("127.0.0.2")), m_port,
                           QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    // Before any WHO: nobody asked, so nothing is listed.
    answer(Ukdcp::encodeWhoResp(device(1)), QStringLiteral("127.0.0.2"));
    QTest::qWait(100);
    QVERIFY(m_rec->records.isEmpty());
    // After a WHO the answer is taken, with the address it came from beside the one the
    // device reports (192.0.2.2).
    m_searcher->sendWhoBroadcast(3);
    answer(Ukdcp::encodeWhoResp(device(2)), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->records, QStringList{QStringLiteral("00:1a:2b:3c:4d:02")});
    QCOMPARE(m_rec->senders, QStringList{QStringLiteral("127.0.0.2")});
    // Long after it, an answer is again one nobody asked for.
    QTest::qWait(400);
    answer(Ukdcp::encodeWhoResp(device(3)), QStringLiteral("127.0.0.2"));
    QTest::qWait(100);
    QCOMPARE(m_rec->records.size(), 1);
}

namespace {
QStringList g_lines;
void collectLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_lines << text;
}
} // namespace

void TestDeviceSearcherUKDCP::floodOfBadDatagramsWritesFewLines()
{
    makeSearcher();
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLine);
    for (int i = 0; i < 300; ++i)
        answer(QByteArray("garbage, not UKDCP"), QStringLiteral("127.0.0.2"));
    // The good answer behind the flood is still taken.
    answer(Ukdcp::encodeWhoResp(device(7)), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->records.size(), 1);
    const int errorLines = g_lines.filter(QStringLiteral("ERROR - bledna ramka UKDCP:")).size();
    // One more bad datagram a second later brings the count of the lines held back.
    QTest::qWait(1100);
    answer(QByteArray("garbage, not UKDCP"), QStringLiteral("127.0.0.2"));
    QTest::qWait(100);
    qInstallMessageHandler(previous);
    QCOMPARE(errorLines, 20);
    const QStringList summary = g_lines.filter(QStringLiteral("zalew datagramow, pominiete linie logu:"));
    QCOMPARE(summary.size(), 1);
    QVERIFY2(summary.first().endsWith(QStringLiteral(" 280")), qPrintable(summary.first()));
}

void TestDeviceSearcherUKDCP::oneSenderAddsFewDevices()
{
    // A few devices on one address are fresh from the factory and each is listed; a host
    // answering with thousands of made-up ones gets as many rows as the limit, and one
    // line in the log says how many more it sent.
    makeSearcher();
    m_searcher->sendWhoBroadcast(3);
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLine);
    const int limit = SenderDeviceLimit::DefaultMaxPerSender;
    for (int n = 1; n <= limit + 100; ++n)
        answer(Ukdcp::encodeWhoResp(device(n)), QStringLiteral("127.0.0.2"));
    answer(Ukdcp::encodeWhoResp(device(1)), QStringLiteral("127.0.0.2")); // a device already listed answers again
    // One sender's answers are handled in order, but two senders' may reach different
    // sockets of the port and be read in either order: the other address answers last.
    QTRY_COMPARE(m_rec->records.size(), limit + 1);
    answer(Ukdcp::encodeWhoResp(device(250)), QStringLiteral("127.0.0.3")); // another address has room of its own
    QTRY_VERIFY(m_rec->senders.contains(QStringLiteral("127.0.0.3")));
    QCOMPARE(m_rec->records.size(), limit + 2);
    QCOMPARE(QSet<QString>(m_rec->records.begin(), m_rec->records.end()).size(), limit + 1);
    QCOMPARE(m_rec->records.at(limit), m_rec->records.first());
    QTRY_VERIFY_WITH_TIMEOUT(!g_lines.filter(QStringLiteral("zbyt wiele urzadzen")).isEmpty(), 3000);
    // A new search starts every address afresh.
    m_searcher->sendWhoBroadcast(3);
    answer(Ukdcp::encodeWhoResp(device(limit + 50)), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->records.size(), limit + 3);
    qInstallMessageHandler(previous);
    const QStringList summary = g_lines.filter(QStringLiteral("zbyt wiele urzadzen"));
    QCOMPARE(summary.size(), 1);
    QVERIFY2(summary.first().contains(QStringLiteral("pominiete 100 od 1 adresow, najwiecej od 127.0.0.2: 100")),
             qPrintable(summary.first()));
}

void TestDeviceSearcherUKDCP::acceptedAnswerLogsItsFields()
{
    makeSearcher();
    Ukdcp::DeviceInfo d = sampleIntercom();
    d.server = "pbx\nERROR forged";
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLine);
    answer(Ukdcp::encodeWhoResp(d), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->records.size(), 1);
    qInstallMessageHandler(previous);
    // One line a field, the device's text escaped so that it cannot start a line of its own.
    const QStringList expected = {QStringLiteral("device_model: VKA.IP R4"),
                                  QStringLiteral("device_serial: SN123"),
                                  QStringLiteral("device_fmwVer: 1.02.7"),
                                  QStringLiteral("device_hdwVer: 3"),
                                  QStringLiteral("device_PBXconnection: 1"),
                                  QStringLiteral("device_writeUnlock: 1"),
                                  QStringLiteral("DHCP: 0"),
                                  QStringLiteral("device_ip: 192.168.1.20"),
                                  QStringLiteral("device_mask: 255.255.255.0"),
                                  QStringLiteral("device_gateway: 192.168.1.1"),
                                  QStringLiteral("device_DNS: 8.8.8.8"),
                                  QStringLiteral("USRP: 0"),
                                  QStringLiteral("device_serverPBX: pbx\\nERROR forged")};
    QStringList fieldLines;
    for (const QString &line : qAsConst(g_lines))
        if (!line.startsWith(QLatin1String("datagram :")))
            fieldLines << line;
    QCOMPARE(fieldLines, expected);
}

void TestDeviceSearcherUKDCP::writeSendsExactFrameToTheDevice()
{
    makeSearcher();
    Ukdcp::WriteRequest request = writeToFakeDevice();
    request.mac = QByteArray::fromHex("001a2b3c4d5e");
    request.dhcp = false;
    request.ip = QHostAddress(QStringLiteral("192.0.2.77"));
    request.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
    request.gateway = QHostAddress(QStringLiteral("192.0.2.1"));
    request.dns = QHostAddress(QStringLiteral("192.0.2.2"));
    request.usrp = false;
    request.server = QStringLiteral("pbx.local");
    m_searcher->sendNewConfig(request);
    QCOMPARE(m_rec->log, QStringList{QStringLiteral("show")});
    QTRY_VERIFY(m_device->hasPendingDatagrams());
    const QNetworkDatagram d = m_device->receiveDatagram();
    const QByteArray expected = QByteArray("UKDCP\x01\x39\x02", 8) + QByteArray::fromHex("001a2b3c4d5e") + '\0' +
                                QByteArray::fromHex("c000024d ffffff00 c0000201 c0000202") + '\0' +
                                QByteArray("pbx.local") + QByteArray(23, '\0');
    QCOMPARE(d.data().toHex(), expected.toHex());
}

void TestDeviceSearcherUKDCP::writeAccepted()
{
    makeSearcher();
    m_searcher->sendNewConfig(writeToFakeDevice());
    answer(Ukdcp::encodeSetConfResp(1), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->log.size(), 4);
    QCOMPARE(m_rec->log, (QStringList{QStringLiteral("show"), QStringLiteral("hide"), QStringLiteral("error(3,)"),
                                      QStringLiteral("show")}));
    // The first re-search follows the first-check delay, then the look in the list.
    QTRY_COMPARE(m_rec->log.size(), 6);
    QCOMPARE(m_rec->log.mid(4), (QStringList{QStringLiteral("refresh"), QStringLiteral("check")}));
    // The answer time-out no longer fires once the answer came.
    QTest::qWait(timings().ukdcpAnswerMs + 50);
    QVERIFY(!m_rec->log.contains(QStringLiteral("error(1,)")));
}

void TestDeviceSearcherUKDCP::writeRefused_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong MAC") << 2 << Ukdcp::resultMessage(2);
    QTest::newRow("write locked") << 3 << Ukdcp::resultMessage(3);
    QTest::newRow("unknown") << -7 << QStringLiteral("Nieznany błąd.");
}

void TestDeviceSearcherUKDCP::writeRefused()
{
    QFETCH(int, result);
    QFETCH(QString, message);
    makeSearcher();
    m_searcher->sendNewConfig(writeToFakeDevice());
    answer(Ukdcp::encodeSetConfResp(qint8(result)), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->log.size(), 4);
    QCOMPARE(m_rec->log, (QStringList{QStringLiteral("show"), QStringLiteral("hide"),
                                      QStringLiteral("error(2,%1)").arg(message), QStringLiteral("refresh")}));
    QTest::qWait(timings().ukdcpAnswerMs + 50);
    QCOMPARE(m_rec->log.size(), 4);
}

void TestDeviceSearcherUKDCP::whoCopiesAreSpacedOut()
{
    timings().searchCopies = 4;
    timings().searchGapMs = 40;
    makeSearcher();
    // The fake device's address stands in for a subnet broadcast: nothing leaves loopback.
    m_searcher->setEntrySource(
        [] { return QList<QNetworkAddressEntry>{entry(QStringLiteral("192.0.2.1"), QStringLiteral("255.255.255.0"),
                                                      QStringLiteral("127.0.0.2"))}; });
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLine);
    QElapsedTimer clock;
    clock.start();
    m_searcher->sendWhoBroadcast(3);
    QList<qint64> arrivals;
    while (arrivals.size() < 4 && clock.elapsed() < 3000) {
        QTest::qWait(1);
        while (m_device->hasPendingDatagrams()) {
            QCOMPARE(m_device->receiveDatagram().data(), Ukdcp::encodeWho(3));
            arrivals << clock.elapsed();
        }
    }
    QTest::qWait(400); // nothing more follows
    qInstallMessageHandler(previous);
    QCOMPARE(arrivals.size(), 4);
    QVERIFY(!m_device->hasPendingDatagrams());
    // 0, 40, 120, 280 ms: each gap twice the one before. The copies are timed from the
    // first, so a copy that leaves a little late shortens the gap to the next one: each
    // copy is checked against its own time from the first.
    const QList<qint64> due{0, 40, 120, 280};
    for (int i = 1; i < 4; ++i)
        QVERIFY2(arrivals[i] - arrivals[0] >= due[i] - 5,
                 qPrintable(QStringLiteral("copy %1 at %2 ms, the first at %3 ms").arg(i).arg(arrivals[i]).arg(arrivals[0])));
    // Each copy logs as a single WHO does: its target, once per datagram sent.
    QCOMPARE(g_lines.filter(QStringLiteral("UKDCP: WHO do ip 127.0.0.2")).size(), 4);

    // A new search replaces the copies still due from the last one.
    timings().searchGapMs = 100;
    m_searcher->sendWhoBroadcast(3);
    QTRY_VERIFY(m_device->hasPendingDatagrams());
    m_device->receiveDatagram();
    timings().searchCopies = 1;
    m_searcher->sendWhoBroadcast(1);
    QTest::qWait(400);
    int whos = 0;
    while (m_device->hasPendingDatagrams()) {
        QCOMPARE(m_device->receiveDatagram().data(), Ukdcp::encodeWho(1));
        ++whos;
    }
    QCOMPARE(whos, 1);
}

void TestDeviceSearcherUKDCP::writeCopiesWhileNoAnswer_data()
{
    QTest::addColumn<int>("answerAfter"); // copies received before the device answers; 0: never
    QTest::addColumn<int>("copiesSeen");
    QTest::newRow("no answer: every copy") << 0 << 3;
    QTest::newRow("answered after the first") << 1 << 1;
    QTest::newRow("answered after the second") << 2 << 2;
}

void TestDeviceSearcherUKDCP::writeCopiesWhileNoAnswer()
{
    QFETCH(int, answerAfter);
    QFETCH(int, copiesSeen);
    timings().ukdcpWriteCopies = 3;
    timings().ukdcpWriteGapMs = 40;
    timings().ukdcpAnswerMs = 400;
    makeSearcher();
    const QByteArray frame = Ukdcp::encodeSetConfReq(writeToFakeDevice());
    m_searcher->sendNewConfig(writeToFakeDevice());
    int copies = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 350) {
        QTest::qWait(1);
        while (m_device->hasPendingDatagrams()) {
            // The same frame every time: the same MAC and the same settings.
            QCOMPARE(m_device->receiveDatagram().data().toHex(), frame.toHex());
            if (++copies == answerAfter)
                answer(Ukdcp::encodeSetConfResp(1), QStringLiteral("127.0.0.2"));
        }
    }
    QCOMPARE(copies, copiesSeen);
    // Every copy left within the time the device has to answer the first.
    QVERIFY(RepeatedSend::offsetsMs(timings().ukdcpWriteCopies, timings().ukdcpWriteGapMs).last() <
            timings().ukdcpAnswerMs);
    if (answerAfter > 0)
        QTRY_VERIFY(m_rec->log.contains(QStringLiteral("error(3,)")));
}

void TestDeviceSearcherUKDCP::noAnswer()
{
    makeSearcher();
    QElapsedTimer clock;
    clock.start();
    m_searcher->sendNewConfig(writeToFakeDevice());
    // No message yet: the device is looked for first, with the wait dialog still up.
    QTRY_COMPARE(m_rec->log.size(), 2);
    QVERIFY(clock.elapsed() >= timings().ukdcpAnswerMs - 5);
    QCOMPARE(m_rec->log, (QStringList{QStringLiteral("show"), QStringLiteral("refresh")}));
    // A late answer is no longer an answer to anything.
    answer(Ukdcp::encodeSetConfResp(1), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->log.size(), 3);
    QCOMPARE(m_rec->log.last(), QStringLiteral("check"));
    QVERIFY(!m_rec->log.join(QLatin1Char(' ')).contains(QStringLiteral("error")));
}

void TestDeviceSearcherUKDCP::unconfirmedWriteOutcome_data()
{
    // What the device answers to each look after the write went unanswered: "new" (the
    // settings written), "old" (its settings before) or "-" (silent); and what the user
    // is told, in order.
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("new settings") << QStringList{QStringLiteral("new")} << QStringList{QStringLiteral("error(5,)")};
    QTest::newRow("old settings") << QStringList{QStringLiteral("old")} << QStringList{QStringLiteral("error(6,)")};
    QTest::newRow("restarting, then new settings")
        << QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("new")}
        << QStringList{QStringLiteral("error(7,)"), QStringLiteral("error(5,)")};
    QTest::newRow("restarting, then old settings")
        << QStringList{QStringLiteral("-"), QStringLiteral("old")}
        << QStringList{QStringLiteral("error(7,)"), QStringLiteral("error(6,)")};
    QTest::newRow("never again") << QStringList{QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                                                QStringLiteral("-")}
                                 << QStringList{QStringLiteral("error(7,)"), QStringLiteral("error(4,)")};
}

void TestDeviceSearcherUKDCP::unconfirmedWriteOutcome()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, notices);
    makeSearcher();
    Ukdcp::WriteRequest write = writeToFakeDevice();
    write.dhcp = false;
    write.usrp = false;
    write.ip = QHostAddress(QStringLiteral("192.0.2.50"));
    write.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
    write.gateway = QHostAddress(QStringLiteral("192.0.2.1"));
    write.dns = QHostAddress(QStringLiteral("192.0.2.1"));
    write.server = QStringLiteral("pbx.example.net");
    Ukdcp::DeviceInfo old = device(9);
    old.mac = write.mac;
    old.netmask = Ukdcp::ipv4TextToBytes(QStringLiteral("255.255.255.0"));
    old.server = "pbx.example.net";
    Ukdcp::DeviceInfo written = old;
    written.ip = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.50"));
    written.gateway = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.1"));
    written.dns = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.1"));

    // The main window's part: a look is a new WHO (the device answers it as the row
    // says) and, a moment later, the list checked for the MAC.
    int look = 0;
    bool listed = false;
    connect(m_searcher.get(), &DeviceSearcherUKDCP::refreshListDevicesUKDCP, this, [&] {
        m_searcher->sendWhoBroadcast(3);
        const QString what = answers.value(look++, QStringLiteral("-"));
        listed = what != QLatin1String("-");
        // Another device answers every look: its answer is no outcome.
        answer(Ukdcp::encodeWhoResp(device(4)), QStringLiteral("127.0.0.2"));
        if (listed)
            answer(Ukdcp::encodeWhoResp(what == QLatin1String("new") ? written : old), QStringLiteral("127.0.0.2"));
    });
    connect(m_searcher.get(), &DeviceSearcherUKDCP::checkForLastChangedUKDCP, this, [&] {
        if (listed)
            m_searcher->abortCheckResult();
        else
            m_searcher->sendNewConfigCheckResult();
    });
    m_searcher->sendNewConfig(write);
    QStringList shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown = m_rec->log.filter(QStringLiteral("error"))).size() >= notices.size(), 10000);
    QTest::qWait(timings().ukdcpFirstCheckMs + 3 * timings().ukdcpCheckIntervalMs);
    shown = m_rec->log.filter(QStringLiteral("error"));
    QCOMPARE(shown, notices);
    // Never a confirmation the device did not give, and the wait ends with the outcome.
    QVERIFY(!m_rec->log.contains(QStringLiteral("error(3,)")));
    QCOMPARE(m_rec->log.last(), notices.last());
    QCOMPARE(m_rec->log.at(m_rec->log.size() - 2), QStringLiteral("hide"));
    QCOMPARE(look, answers.size());
}

void TestDeviceSearcherUKDCP::carriesSettings_data()
{
    QTest::addColumn<Ukdcp::DeviceInfo>("device");
    QTest::addColumn<Ukdcp::WriteRequest>("request");
    QTest::addColumn<bool>("carries");

    Ukdcp::WriteRequest fixed;
    fixed.mac = QByteArray::fromHex("001a2b3c4d5e");
    fixed.ip = QHostAddress(QStringLiteral("192.0.2.50"));
    fixed.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
    fixed.gateway = QHostAddress(QStringLiteral("192.0.2.1"));
    fixed.dns = QHostAddress(QStringLiteral("192.0.2.2"));
    fixed.server = QStringLiteral("pbx.local");
    Ukdcp::DeviceInfo same;
    same.mac = fixed.mac;
    same.ip = Ukdcp::ipv4Bytes(fixed.ip);
    same.netmask = Ukdcp::ipv4Bytes(fixed.netmask);
    same.gateway = Ukdcp::ipv4Bytes(fixed.gateway);
    same.dns = Ukdcp::ipv4Bytes(fixed.dns);
    same.server = "pbx.local";
    QTest::newRow("fixed addresses, all as written") << same << fixed << true;
    Ukdcp::DeviceInfo d = same;
    d.ip = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.10"));
    QTest::newRow("another address") << d << fixed << false;
    d = same;
    d.dns = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.1"));
    QTest::newRow("another DNS") << d << fixed << false;
    d = same;
    d.server = "pbx.old";
    QTest::newRow("another server") << d << fixed << false;
    d = same;
    d.dhcp = 1;
    QTest::newRow("DHCP on, fixed written") << d << fixed << false;

    Ukdcp::WriteRequest dhcp = fixed;
    dhcp.dhcp = true;
    dhcp.usrp = true;
    dhcp.server.clear();
    d = same;
    d.dhcp = 1;
    d.usrp = 1;
    d.ip = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.201"));
    d.server = "found.by.search";
    QTest::newRow("DHCP and auto-search: any address, any server") << d << dhcp << true;
    d.usrp = 0;
    QTest::newRow("DHCP, auto-search off") << d << dhcp << false;
}

void TestDeviceSearcherUKDCP::carriesSettings()
{
    QFETCH(Ukdcp::DeviceInfo, device);
    QFETCH(Ukdcp::WriteRequest, request);
    QFETCH(bool, carries);
    QCOMPARE(DeviceSearcherUKDCP::carriesSettings(device, request), carries);
}

void TestDeviceSearcherUKDCP::answersFromOtherSendersAreIgnored()
{
    makeSearcher();
    // Unsolicited: no request outstanding.
    answer(Ukdcp::encodeSetConfResp(1), QStringLiteral("127.0.0.2"));
    QTest::qWait(50);
    QVERIFY(m_rec->log.isEmpty());

    m_searcher->sendNewConfig(writeToFakeDevice());
    answer(Ukdcp::encodeSetConfResp(1), QStringLiteral("127.0.0.3")); // forged, another host
    QTest::qWait(50);
    QCOMPARE(m_rec->log, QStringList{QStringLiteral("show")});
    answer(Ukdcp::encodeSetConfResp(3), QStringLiteral("127.0.0.2")); // the device itself
    QTRY_COMPARE(m_rec->log.size(), 4);
    QCOMPARE(m_rec->log.at(2), QStringLiteral("error(2,%1)").arg(Ukdcp::resultMessage(3)));
}

void TestDeviceSearcherUKDCP::lookForDeviceGivesUpAfterThreeSearches()
{
    makeSearcher();
    // The main window's part: never finds the device.
    connect(m_searcher.get(), &DeviceSearcherUKDCP::checkForLastChangedUKDCP, m_searcher.get(),
            &DeviceSearcherUKDCP::sendNewConfigCheckResult);
    m_searcher->sendNewConfig(writeToFakeDevice());
    answer(Ukdcp::encodeSetConfResp(1), QStringLiteral("127.0.0.2"));
    QTRY_VERIFY(m_rec->log.contains(QStringLiteral("error(4,)")));
    QCOMPARE(m_rec->log.count(QStringLiteral("refresh")), 3);
    QCOMPARE(m_rec->log.count(QStringLiteral("check")), 3);
    QCOMPARE(m_rec->log.mid(m_rec->log.size() - 2), (QStringList{QStringLiteral("hide"), QStringLiteral("error(4,)")}));
    QCOMPARE(m_rec->log.at(2), QStringLiteral("error(3,)"));
}

void TestDeviceSearcherUKDCP::foundDeviceEndsTheLoop()
{
    makeSearcher();
    connect(m_searcher.get(), &DeviceSearcherUKDCP::checkForLastChangedUKDCP, m_searcher.get(),
            &DeviceSearcherUKDCP::abortCheckResult);
    m_searcher->sendNewConfig(writeToFakeDevice());
    answer(Ukdcp::encodeSetConfResp(1), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->log.size(), 7);
    QCOMPARE(m_rec->log.mid(4),
             (QStringList{QStringLiteral("refresh"), QStringLiteral("check"), QStringLiteral("hide")}));
    QTest::qWait(timings().ukdcpCheckIntervalMs * 3);
    QCOMPARE(m_rec->log.size(), 7);
}

QTEST_GUILESS_MAIN(TestDeviceSearcherUKDCP)
#include "tst_devicesearcherukdcp.moc"
