#include "base/logoutput.h"
#include "base/senderdevicelimit.h"
#include "base/timings.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/ukdcpframes.h"
#include "support/stderrto.h"
#include "support/ukdcpsample.h"

#include <QNetworkDatagram>
#include <QTemporaryFile>
#include <QUdpSocket>
#include <QtTest>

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

// Records the answers to writes the searcher hands on, as "answer(result)", and the
// devices it reports.
class Recorder : public QObject
{
public:
    explicit Recorder(DeviceSearcherUKDCP *s)
    {
        connect(s, &DeviceSearcherUKDCP::configAnswerReceived, this,
                [this](qint8 result) { log << QStringLiteral("answer(%1)").arg(int(result)); });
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
    void writeAnswerHandedOn_data();
    void writeAnswerHandedOn();
    void whoCopiesAreSpacedOut();
    void answersFromOtherSendersAreIgnored();
    // Last: it leaves the program's log output installed.
    void linesInOrderThroughTheProgramsOutput();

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
    // Copies of a WHO close together, so that the waits below stay short.
    timings().searchGapMs = 5;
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
    QTRY_VERIFY(m_device->hasPendingDatagrams());
    const QNetworkDatagram d = m_device->receiveDatagram();
    const QByteArray expected = QByteArray("UKDCP\x01\x39\x02", 8) + QByteArray::fromHex("001a2b3c4d5e") + '\0' +
                                QByteArray::fromHex("c000024d ffffff00 c0000201 c0000202") + '\0' +
                                QByteArray("pbx.local") + QByteArray(23, '\0');
    QCOMPARE(d.data().toHex(), expected.toHex());
    // One request, one datagram: the copies are the writer's.
    QTest::qWait(100);
    QVERIFY(!m_device->hasPendingDatagrams());
    QVERIFY(m_rec->log.isEmpty());
}

void TestDeviceSearcherUKDCP::writeAnswerHandedOn_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << 1;
    QTest::newRow("wrong MAC") << 2;
    QTest::newRow("write locked") << 3;
    QTest::newRow("unknown") << -7;
}

void TestDeviceSearcherUKDCP::writeAnswerHandedOn()
{
    QFETCH(int, result);
    makeSearcher();
    // Two copies of the request went out; the device answers both.
    m_searcher->sendNewConfig(writeToFakeDevice());
    m_searcher->sendNewConfig(writeToFakeDevice());
    answer(Ukdcp::encodeSetConfResp(qint8(result)), QStringLiteral("127.0.0.2"));
    answer(Ukdcp::encodeSetConfResp(qint8(result)), QStringLiteral("127.0.0.2"));
    QTRY_COMPARE(m_rec->log.size(), 1);
    QCOMPARE(m_rec->log.first(), QStringLiteral("answer(%1)").arg(result));
    // The second answer is no answer to anything: handed on once.
    QTest::qWait(100);
    QCOMPARE(m_rec->log.size(), 1);
}

void TestDeviceSearcherUKDCP::whoCopiesAreSpacedOut()
{
    timings().searchCopies = 4;
    timings().searchGapMs = 40;
    makeSearcher();
    // The fake device's address stands in for a subnet broadcast: nothing leaves loopback.
    m_searcher->setEntrySource([] {
        return QList<QNetworkAddressEntry>{
            entry(QStringLiteral("192.0.2.1"), QStringLiteral("255.255.255.0"), QStringLiteral("127.0.0.2"))};
    });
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
                 qPrintable(
                     QStringLiteral("copy %1 at %2 ms, the first at %3 ms").arg(i).arg(arrivals[i]).arg(arrivals[0])));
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
    QVERIFY(m_rec->log.isEmpty());
    answer(Ukdcp::encodeSetConfResp(3), QStringLiteral("127.0.0.2")); // the device itself
    QTRY_COMPARE(m_rec->log, QStringList{QStringLiteral("answer(3)")});

    // Once the wait for the answer is over, the device's own late answer is none either.
    m_searcher->sendNewConfig(writeToFakeDevice());
    m_searcher->stopWaitingForConfigAnswer();
    answer(Ukdcp::encodeSetConfResp(1), QStringLiteral("127.0.0.2"));
    QTest::qWait(100);
    QCOMPARE(m_rec->log, QStringList{QStringLiteral("answer(3)")});
}

// Through the program's own log output, which takes an answer's lines together: the
// datagram's line comes before what its handling writes, and the fields before anything
// the record's receivers write.
void TestDeviceSearcherUKDCP::linesInOrderThroughTheProgramsOutput()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    {
        const StderrTo redirect(file.handle());
        LogOutput::install();
        makeSearcher();
        connect(m_searcher.get(), &DeviceSearcherUKDCP::receivedData, this, [] { qDebug("receiver: record taken"); });
        answer("XXXXX bad tag", QStringLiteral("127.0.0.2"));
        answer(Ukdcp::encodeWhoResp(sampleIntercom()), QStringLiteral("127.0.0.2"));
        QTRY_COMPARE(m_rec->records.size(), 1);
        LogOutput::flush();
    }
    file.seek(0);
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const auto at = [&lines](const char *start) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines.at(i).startsWith(QLatin1String(start)))
                return i;
        return -1;
    };
    const int badDatagram = at("kdc.intercom: datagram : \"XXXXX");
    const int badTag = at("kdc.intercom: ERROR - bledna ramka UKDCP");
    const int answerDatagram = at("kdc.intercom: datagram : \"UKDCP");
    const int firstField = at("kdc.intercom: device_model: ");
    const int lastField = at("kdc.intercom: device_serverPBX: ");
    const int receiver = at("receiver: record taken");
    QVERIFY2(badDatagram >= 0 && badTag > badDatagram, qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(answerDatagram > badTag && firstField > answerDatagram, qPrintable(lines.join(QLatin1Char('\n'))));
    QCOMPARE(lastField, firstField + 12);
    QVERIFY2(receiver > lastField, qPrintable(lines.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestDeviceSearcherUKDCP)
#include "tst_devicesearcherukdcp.moc"
