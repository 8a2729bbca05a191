#include "base/timings.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/intercomwriter.h"
#include "intercom/ukdcpframes.h"
#include "support/fakeintercom.h"

#include <QUdpSocket>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(Ukdcp::DeviceInfo)
Q_DECLARE_METATYPE(IntercomWriter::Outcome)

// The writer with the real searcher on loopback: the searcher listens on a free port, and
// a fake intercom on 127.0.0.2 takes the requests and answers the searches as its script
// says. The searcher's only address entry names 127.0.0.2 as its broadcast address, so a
// WHO reaches the fake device and nothing else.
namespace {

quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    return probe.localPort();
}

QList<QNetworkAddressEntry> fakeSubnet()
{
    QNetworkAddressEntry e;
    e.setIp(QHostAddress(QStringLiteral("192.0.2.1")));
    e.setNetmask(QHostAddress(QStringLiteral("255.255.255.0")));
    e.setBroadcast(FakeIntercom::address());
    return {e};
}

// The device before the write: fixed addresses, its PBX named.
Ukdcp::DeviceInfo deviceBefore()
{
    Ukdcp::DeviceInfo d;
    d.mac = QByteArray::fromHex("001a2b3c4d09");
    d.type = Ukdcp::TypeVkaIp;
    d.model = Ukdcp::ModelVkaIpR1;
    d.writeUnlock = 1;
    d.ip = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.9"));
    d.netmask = Ukdcp::ipv4TextToBytes(QStringLiteral("255.255.255.0"));
    d.gateway = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.254"));
    d.dns = d.gateway;
    d.server = "pbx.example.net";
    return d;
}

// New fixed addresses for it, sent to where it is now.
Ukdcp::WriteRequest newAddresses()
{
    Ukdcp::WriteRequest request;
    request.target = FakeIntercom::address();
    request.mac = deviceBefore().mac;
    request.ip = QHostAddress(QStringLiteral("192.0.2.50"));
    request.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
    request.gateway = QHostAddress(QStringLiteral("192.0.2.1"));
    request.dns = QHostAddress(QStringLiteral("192.0.2.1"));
    request.server = QStringLiteral("pbx.example.net");
    return request;
}

// The writer's signals in order: "show", "hide", "notice(n)", "refresh", "finished".
class Recorder : public QObject
{
public:
    explicit Recorder(IntercomWriter *w)
    {
        connect(w, &IntercomWriter::showWaitDialog, this, [this] { steps << QStringLiteral("show"); });
        connect(w, &IntercomWriter::hideWaitDialog, this, [this] { steps << QStringLiteral("hide"); });
        connect(w, &IntercomWriter::notice, this, [this](IntercomWriter::Notice n) {
            steps << QStringLiteral("notice(%1)").arg(int(n));
            notices << int(n);
        });
        connect(w, &IntercomWriter::refreshListDevicesUKDCP, this, [this] { steps << QStringLiteral("refresh"); });
        connect(w, &IntercomWriter::finished, this, [this](const IntercomWriter::Result &r) {
            steps << QStringLiteral("finished");
            results << r;
            if (r.notice != IntercomWriter::Notice::None)
                notices << int(r.notice);
        });
    }
    QStringList steps;
    QList<int> notices; // every notice, those said on the way and the closing one
    QList<IntercomWriter::Result> results;
};

QStringList g_lines;
void collectLine(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_lines << text;
}

} // namespace

class TestIntercomWriter : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void outcome_data();
    void outcome();
    void writeCopiesAreTheSameFrame();
    void carriesSettings_data();
    void carriesSettings();

private:
    void start(const FakeIntercom::Script &script);

    quint16 m_port = 0;
    std::unique_ptr<DeviceSearcherUKDCP> m_searcher;
    std::unique_ptr<IntercomWriter> m_writer;
    std::unique_ptr<FakeIntercom> m_device;
    std::unique_ptr<Recorder> m_rec;
};

void TestIntercomWriter::init()
{
    timings() = Timings();
    // Shortened waits: copies of a write at 0, 40 and 120 ms within an answer time of
    // 400 ms; the first search 100 ms after the write, its answers looked at 150 ms later.
    timings().ukdcpAnswerMs = 400;
    timings().ukdcpWriteCopies = 3;
    timings().ukdcpWriteGapMs = 40;
    timings().ukdcpFirstCheckMs = 100;
    timings().ukdcpCheckIntervalMs = 150;
    timings().ukdcpRefreshAfterErrorMs = 10;
    // One WHO a search, so that the fake device counts searches.
    timings().searchCopies = 1;
    m_rec.reset();
    m_writer.reset();
    m_searcher.reset();
    m_device.reset();
}

void TestIntercomWriter::start(const FakeIntercom::Script &script)
{
    m_port = freePort();
    m_searcher = std::make_unique<DeviceSearcherUKDCP>(nullptr, m_port);
    m_searcher->setEntrySource(fakeSubnet);
    m_writer = std::make_unique<IntercomWriter>(m_searcher.get());
    m_rec = std::make_unique<Recorder>(m_writer.get());
    m_device = std::make_unique<FakeIntercom>(m_port, deviceBefore(), script);
    QVERIFY(m_device->bind());
}

void TestIntercomWriter::outcome_data()
{
    QTest::addColumn<int>("result");        // the device's answer to a write; 0: it ignores writes
    QTest::addColumn<int>("lostRequests");  // copies of the request lost on the way
    QTest::addColumn<int>("lostAnswers");   // its answers lost on the way back
    QTest::addColumn<int>("answerDelayMs"); // how late its answers leave
    QTest::addColumn<int>("silentWhos");    // searches it does not answer once a request reached it
    QTest::addColumn<IntercomWriter::Outcome>("outcome");
    QTest::addColumn<QList<int>>("notices");
    QTest::addColumn<int>("requests"); // copies of the request sent
    QTest::addColumn<int>("searches"); // WHOs sent
    QTest::addColumn<bool>("found");   // the result carries the device's answer

    using O = IntercomWriter::Outcome;
    const int never = 1000;
    QTest::newRow("confirmed at once") << 1 << 0 << 0 << 0 << 0 << O::Confirmed << QList<int>{3} << 1 << 1 << true;
    QTest::newRow("answer lost, the copy confirmed")
        << 1 << 0 << 1 << 0 << 0 << O::Confirmed << QList<int>{3} << 2 << 1 << true;
    QTest::newRow("request lost, the copy confirmed")
        << 1 << 1 << 0 << 0 << 0 << O::Confirmed << QList<int>{3} << 2 << 1 << true;
    QTest::newRow("confirmed, restarting a while")
        << 1 << 0 << 0 << 0 << 2 << O::Confirmed << QList<int>{3} << 1 << 3 << true;
    QTest::newRow("confirmed, never found again")
        << 1 << 0 << 0 << 0 << never << O::ConfirmedNotFound << QList<int>{3, 4} << 1 << 3 << false;
    QTest::newRow("refused: another MAC") << 2 << 0 << 0 << 0 << 0 << O::Refused << QList<int>{2} << 1 << 1 << false;
    QTest::newRow("refused: write locked") << 3 << 0 << 0 << 0 << 0 << O::Refused << QList<int>{2} << 1 << 1 << false;
    QTest::newRow("refused: unknown code") << -7 << 0 << 0 << 0 << 0 << O::Refused << QList<int>{2} << 1 << 1 << false;
    QTest::newRow("no answer, the new settings reported")
        << 1 << 0 << 3 << 0 << 0 << O::TookEffect << QList<int>{5} << 3 << 1 << true;
    QTest::newRow("answer after the time is over, the new settings reported")
        << 1 << 0 << 0 << 600 << 0 << O::TookEffect << QList<int>{5} << 3 << 1 << true;
    QTest::newRow("request ignored, the old settings reported")
        << 0 << 0 << 0 << 0 << 0 << O::NothingChanged << QList<int>{6} << 3 << 1 << true;
    QTest::newRow("every request lost, the old settings reported")
        << 1 << 3 << 0 << 0 << 0 << O::NothingChanged << QList<int>{6} << 3 << 1 << true;
    QTest::newRow("no answer, silent, then the new settings")
        << 1 << 0 << 3 << 0 << 2 << O::TookEffect << QList<int>{7, 5} << 3 << 3 << true;
    QTest::newRow("no answer, silent, then the old settings")
        << 2 << 0 << 3 << 0 << 1 << O::NothingChanged << QList<int>{7, 6} << 3 << 2 << true;
    QTest::newRow("no answer, never found again")
        << 1 << 0 << 3 << 0 << never << O::Unknown << QList<int>{7, 4} << 3 << 4 << false;
}

void TestIntercomWriter::outcome()
{
    QFETCH(int, result);
    QFETCH(int, lostRequests);
    QFETCH(int, lostAnswers);
    QFETCH(int, answerDelayMs);
    QFETCH(int, silentWhos);
    QFETCH(IntercomWriter::Outcome, outcome);
    QFETCH(QList<int>, notices);
    QFETCH(int, requests);
    QFETCH(int, searches);
    QFETCH(bool, found);

    start(FakeIntercom::Script{result, lostRequests, lostAnswers, answerDelayMs, silentWhos});
    const Ukdcp::WriteRequest request = newAddresses();
    m_writer->sendNewConfig(request);
    QVERIFY(m_writer->isWriting());
    QTRY_COMPARE_WITH_TIMEOUT(m_rec->results.size(), 1, 10000);
    QVERIFY(!m_writer->isWriting());
    // Whatever comes late (answers to copies, the search after a refusal) has come.
    QTest::qWait(answerDelayMs + 2 * timings().ukdcpCheckIntervalMs);

    const IntercomWriter::Result r = m_rec->results.constFirst();
    QCOMPARE(IntercomWriter::outcomeName(r.outcome), IntercomWriter::outcomeName(outcome));
    QCOMPARE(m_rec->notices, notices);
    QCOMPARE(m_rec->results.size(), 1);
    // Success only where the device took the write: by its own answer, or by what it reports.
    QVERIFY2(!r.tookEffect() || m_device->tookWrite, qPrintable(r.toString()));
    if (outcome == IntercomWriter::Outcome::TookEffect || outcome == IntercomWriter::Outcome::NothingChanged)
        QCOMPARE(r.tookEffect(), m_device->tookWrite);
    // Never a confirmation that the device did not give.
    if (notices.contains(int(IntercomWriter::Notice::Saved)))
        QCOMPARE(result, 1);
    QCOMPARE(r.message, outcome == IntercomWriter::Outcome::Refused ? Ukdcp::resultMessage(result) : QString());

    // The device as it answered the search that found it: the neighbour is no outcome.
    QCOMPARE(r.device.has_value(), found);
    if (found) {
        QCOMPARE(r.device->info.mac, request.mac);
        QCOMPARE(r.device->info, m_device->info);
        QCOMPARE(Ukdcp::ipv4BytesToText(r.device->info.ip),
                 m_device->tookWrite ? QStringLiteral("192.0.2.50") : QStringLiteral("192.0.2.9"));
    }

    // Requests bounded: the copies only while no answer came, one WHO a search, at most
    // three searches after a confirmation and four without one.
    QCOMPARE(m_device->requests, requests);
    QVERIFY(m_device->requests <= timings().ukdcpWriteCopies);
    QCOMPARE(m_device->whos, searches);
    QVERIFY(m_device->whos <= 4 * timings().searchCopies);
    QCOMPARE(m_rec->steps.count(QStringLiteral("refresh")), searches);

    // The wait ends with the outcome, and every wait shown is ended.
    const int end = m_rec->steps.indexOf(QStringLiteral("finished"));
    QCOMPARE(m_rec->steps.first(), QStringLiteral("show"));
    QCOMPARE(m_rec->steps.at(end - 1), QStringLiteral("hide"));
    QCOMPARE(m_rec->steps.count(QStringLiteral("show")), m_rec->steps.count(QStringLiteral("hide")));
    // Only a refusal is followed by anything: the search that shows the device as it is.
    const QStringList after = m_rec->steps.mid(end + 1);
    QCOMPARE(after,
             outcome == IntercomWriter::Outcome::Refused ? QStringList{QStringLiteral("refresh")} : QStringList());
}

void TestIntercomWriter::writeCopiesAreTheSameFrame()
{
    // A device that never answers: every copy leaves within the answer time, each the same
    // frame, and the searcher hands on no answer that comes after it.
    start(FakeIntercom::Script{0, 0, 0, 0, 0});
    QUdpSocket listener;
    QVERIFY(listener.bind(QHostAddress(QStringLiteral("127.0.0.3")), m_port,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
    Ukdcp::WriteRequest request = newAddresses();
    request.target = QHostAddress(QStringLiteral("127.0.0.3"));
    g_lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectLine);
    auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    QElapsedTimer clock;
    clock.start();
    m_writer->sendNewConfig(request);
    QList<qint64> arrivals;
    while (clock.elapsed() < timings().ukdcpAnswerMs - 50) {
        QTest::qWait(1);
        while (listener.hasPendingDatagrams()) {
            QCOMPARE(listener.receiveDatagram().data().toHex(), Ukdcp::encodeSetConfReq(request).toHex());
            arrivals << clock.elapsed();
        }
    }
    QCOMPARE(arrivals.size(), timings().ukdcpWriteCopies);
    QVERIFY(arrivals.last() >= 120 - 5);
    // Nothing is said before the answer time is over; then the device is looked for, with
    // the wait still up.
    QCOMPARE(m_rec->steps, QStringList{QStringLiteral("show")});
    QTRY_VERIFY(m_rec->steps.contains(QStringLiteral("refresh")));
    QVERIFY(clock.elapsed() >= timings().ukdcpAnswerMs - 5);
    QCOMPARE(m_rec->steps, (QStringList{QStringLiteral("show"), QStringLiteral("refresh")}));
    // A success from that address after the time is over is no answer to anything.
    listener.writeDatagram(Ukdcp::encodeSetConfResp(1), QHostAddress(QHostAddress::LocalHost), m_port);
    QTRY_COMPARE_WITH_TIMEOUT(m_rec->results.size(), 1, 10000);
    QVERIFY(!m_rec->notices.contains(int(IntercomWriter::Notice::Saved)));
    QVERIFY(!m_rec->results.constFirst().tookEffect());
    QTest::qWait(100);
    QVERIFY(!listener.hasPendingDatagrams());
    restore.dismiss();
    qInstallMessageHandler(previous);
    // One line for each copy sent again, one for the answer that never came.
    QCOMPARE(g_lines.filter(QStringLiteral("UKDCP: SETCONF_REQ ponownie do ip 127.0.0.3")).size(),
             timings().ukdcpWriteCopies - 1);
    QCOMPARE(
        g_lines.filter(QStringLiteral("UKDCP: brak odpowiedzi SETCONF_RESP od 127.0.0.3 - szukanie urzadzenia po MAC"))
            .size(),
        1);
    QCOMPARE(g_lines.filter(QStringLiteral("UKDCP: urzadzenie 00:1a:2b:3c:4d:09 ma dotychczasowe ustawienia")).size(),
             1);
}

void TestIntercomWriter::carriesSettings_data()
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

void TestIntercomWriter::carriesSettings()
{
    QFETCH(Ukdcp::DeviceInfo, device);
    QFETCH(Ukdcp::WriteRequest, request);
    QFETCH(bool, carries);
    QCOMPARE(IntercomWriter::carriesSettings(device, request), carries);
}

QTEST_GUILESS_MAIN(TestIntercomWriter)
#include "tst_intercomwriter.moc"
