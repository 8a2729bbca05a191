// The main window on a simulated site while a host of the site floods the program's
// discovery ports (the intercom port, the cameras' search port and the WS-Discovery port)
// with garbage and with large forged ProbeMatches: every device stays listed or is
// listed again by the next search, memory stays bounded and the event loop keeps its
// pace. Then single hostile datagrams, each costly to read in its own way, and forged
// answers that would each add a row: the window keeps its pace, its memory and its list.

#include "app/mainconfigwindow.h"
#include "base/repeatedsend.h"
#include "base/runmode.h"
#include "base/senderdevicelimit.h"
#include "base/timings.h"
#include "camerasearch/camerasearchcodec.h"
#include "intercom/ukdcpframes.h"
#include "support/intercomwindowwaits.h"
#include "support/testtext.h"
#include "tools/netns/netnssite.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <time.h>

namespace {

const int Intercoms = 5;
const int Cameras = 5;

QStringList intercomAddresses()
{
    QStringList list;
    for (int n = 1; n <= Intercoms; ++n)
        list << QStringLiteral("192.0.2.%1").arg(9 + n);
    return list;
}

QStringList cameraAddresses()
{
    QStringList list;
    for (int n = 1; n <= Cameras; ++n)
        list << QStringLiteral("192.0.2.%1").arg(99 + n);
    return list;
}

// A ProbeMatch of about 60 KB that answers no probe of ours and names another host.
QByteArray largeForgedProbeMatch(int n)
{
    QByteArray scopes;
    while (scopes.size() < 60000)
        scopes += "onvif://www.onvif.org/name/forged" + QByteArray::number(n) + ' ';
    return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Header>"
           "<a:RelatesTo>uuid:forged-" +
           QByteArray::number(n) +
           "</a:RelatesTo></s:Header><s:Body><d:ProbeMatches><d:ProbeMatch>"
           "<a:EndpointReference><a:Address>urn:uuid:forged</a:Address></a:EndpointReference>"
           "<d:Scopes>" +
           scopes +
           "</d:Scopes><d:XAddrs>http://203.0.113.66/onvif/device_service</d:XAddrs>"
           "</d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>";
}

// XML whose one element carries `count` attributes (unique names of three letters, 7
// bytes each: 7,600 make 60 KB): well-formed, no DTD, and answering nothing.
QByteArray manyAttributes(int count)
{
    QByteArray attributes;
    for (int i = 0; i < count; ++i) {
        const char name[] = {char('a' + i % 26), char('a' + i / 26 % 26), char('a' + i / 676 % 26), 0};
        attributes += ' ' + QByteArray(name) + "=''";
    }
    return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\"><s:Body" +
           attributes + "/></s:Envelope>";
}

// An entity of 4000 characters declared in the document and referenced `count` times:
// 20,000 make 80 million characters of text once expanded, from a datagram of 64 KB.
QByteArray entityExpansion(int count)
{
    return "<?xml version=\"1.0\"?><!DOCTYPE s:Envelope [<!ENTITY e \"" + QByteArray(4000, 'x') +
           "\">]><s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"><s:Body><d:ProbeMatches><d:ProbeMatch>"
           "<d:Scopes>" +
           QByteArray("&e;").repeated(count) + "</d:Scopes></d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>";
}

// A camera search answer of about 58 KB: the usual start, a distinct MAC and some 2,000
// made-up fields.
QByteArray largeCameraAnswer(int n)
{
    QList<CameraSearch::Field> fields{{QStringLiteral("MAC"), QStringLiteral("02:00:00:%1:%2:%3")
                                                                  .arg(n >> 16 & 0xff, 2, 16, QLatin1Char('0'))
                                                                  .arg(n >> 8 & 0xff, 2, 16, QLatin1Char('0'))
                                                                  .arg(n & 0xff, 2, 16, QLatin1Char('0'))},
                                      {QStringLiteral("UDPPort"), QStringLiteral("34568"), false}};
    for (int f = 0; fields.size() < 2000; ++f)
        fields << CameraSearch::Field{QStringLiteral("F%1").arg(f), QStringLiteral("v%1x%2").arg(n).arg(f)};
    return CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormA, fields, 100);
}

// A camera search answer of the usual size from a forged camera.
QByteArray forgedCameraAnswer(int n)
{
    const QList<CameraSearch::Field> fields{{QStringLiteral("HostIP"), QStringLiteral("0x0100A8C0")},
                                            {QStringLiteral("MAC"), QStringLiteral("02:00:01:%1:%2:%3")
                                                                        .arg(n >> 16 & 0xff, 2, 16, QLatin1Char('0'))
                                                                        .arg(n >> 8 & 0xff, 2, 16, QLatin1Char('0'))
                                                                        .arg(n & 0xff, 2, 16, QLatin1Char('0'))},
                                            {QStringLiteral("UDPPort"), QStringLiteral("34568"), false}};
    return CameraSearch::encodeAnswer(CameraSearch::AnswerKind::FormA, fields, 100);
}

// A WHO_RESP of a forged intercom: its own MAC, one of 253 addresses.
QByteArray forgedWhoResp(int n)
{
    Ukdcp::DeviceInfo d;
    d.mac = QByteArray::fromHex("020002") + QByteArray::fromHex(QByteArray::number(0x1000000 + n, 16).right(6));
    d.type = Ukdcp::TypeVkaIp;
    d.model = Ukdcp::ModelVkaIpR4;
    d.serial = "F" + QByteArray::number(n);
    d.firmware = "1.0";
    d.ip = QByteArray::fromHex("cb007100");
    d.ip[3] = char(1 + n % 253);
    d.netmask = QByteArray::fromHex("ffffff00");
    d.gateway = QByteArray::fromHex("cb007101");
    d.dns = QByteArray::fromHex("cb007101");
    return Ukdcp::encodeWhoResp(d);
}

// Sends datagrams to one port of the program from a host of the site (a thread of its own
// in the site namespace), one every intervalUs, while the test runs the event loop.
class SiteSender
{
public:
    SiteSender(NetnsSite &site, const QHostAddress &target, quint16 port, QVector<QByteArray> datagrams, int intervalUs)
    {
        m_thread = std::thread([=, &site] {
            if (!site.enterSiteForThisThread())
                return;
            QUdpSocket socket;
            if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
                return;
            for (const QByteArray &datagram : datagrams) {
                if (socket.writeDatagram(datagram, target, port) == datagram.size())
                    ++m_sent;
                if (intervalUs > 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(intervalUs));
            }
            m_done = true;
        });
    }
    ~SiteSender()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool done() const { return m_done; }
    int sent() const { return m_sent; }

private:
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_sent{0};
};

// Sends about ten thousand datagrams a second from the site namespace to the program
// until stopped: nine in ten are garbage of random length, the rest forged XML, some of
// it 60 KB long.
class Flood
{
public:
    Flood(NetnsSite &site, const QHostAddress &target)
    {
        m_thread = std::thread([this, &site, target] { run(site, target); });
    }
    ~Flood() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool started() const { return m_started; }
    qint64 sent() const { return m_sent; }

private:
    void run(NetnsSite &site, const QHostAddress &target)
    {
        if (!site.enterSiteForThisThread())
            return;
        QUdpSocket socket;
        if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
            return;
        m_started = true;
        const quint16 ports[] = {5536, 34569, 3702};
        // Made before the flood: the sender's own work must not take the cores the
        // program under test needs.
        QRandomGenerator random(12345);
        QVector<QByteArray> garbage;
        for (int v = 0; v < 251; ++v) {
            QByteArray g(1 + int(random.bounded(1400)), Qt::Uninitialized);
            for (char &b : g)
                b = char(random.bounded(256));
            garbage << g;
        }
        const QByteArray xml = largeForgedProbeMatch(1);
        QVector<QByteArray> shortForged;
        for (int v = 0; v < 16; ++v)
            shortForged << largeForgedProbeMatch(v).left(2000);
        int n = 0;
        while (!m_stop) {
            for (int i = 0; i < 15; ++i, ++n) {
                const quint16 port = ports[n % 3];
                if (n % 100 == 1) {
                    socket.writeDatagram(xml, target, port);
                } else if (n % 10 == 5) {
                    socket.writeDatagram(shortForged.at(n % shortForged.size()), target, port);
                } else {
                    socket.writeDatagram(garbage.at(n % garbage.size()), target, port);
                }
                ++m_sent;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_started{false};
    std::atomic<qint64> m_sent{0};
};

// The program's diagnostics are formatted as always but not printed: the test harness's
// logger is not what is measured here (the program's own goes to standard error).
QtMessageHandler g_testLogger = nullptr;
std::atomic<int> g_programLines{0};

void programLinesDiscarded(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category).startsWith(QLatin1String("kdc."))) {
        ++g_programLines;
        return;
    }
    g_testLogger(type, context, message);
}

// Processor time this thread has used, in microseconds.
qint64 threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

} // namespace

class TestE2eFlood : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void devicesStayListedUnderFlood();
    void oneHostileDatagramCostsLittle_data();
    void oneHostileDatagramCostsLittle();
    void forgedAnswersAddFewRows();

private:
    void startSite();
    QStringList rows() const;
    // Runs the event loop for ms while measuring the longest stretch without a turn of a
    // 1 ms timer and the largest resident size.
    void watch(int ms);

    std::unique_ptr<NetnsSite> m_site;
    std::unique_ptr<MainConfigWindow> m_window;
    QTemporaryDir m_dir;
    qint64 m_longestStallMs = 0;
    // The most processor time the window's thread spent between two turns of the timer:
    // the stall the program itself causes, whatever else the machine is busy with.
    qint64 m_longestBusyMs = 0;
    QStringList m_longStalls; // for the failure message
    QElapsedTimer m_clock;
    qint64 m_largestRssKiB = 0;
};

void TestE2eFlood::initTestCase()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(m_dir.isValid());
    g_testLogger = qInstallMessageHandler(programLinesDiscarded);
    setRunMode(2);
    shortenIntercomWindowWaits();
}

void TestE2eFlood::cleanupTestCase()
{
    if (g_testLogger)
        qInstallMessageHandler(g_testLogger);
    m_window.reset();
    m_site.reset();
}

QStringList TestE2eFlood::rows() const
{
    const QAbstractItemModel *model = m_window->findChild<QListView *>(u("listView"))->model();
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << model->index(r, 0).data().toString();
    texts.sort();
    return texts;
}

void TestE2eFlood::watch(int ms)
{
    QElapsedTimer sinceTick;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    qint64 cpuAtTick = threadCpuUs();
    connect(&tick, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        const qint64 cpu = threadCpuUs();
        const qint64 busyMs = (cpu - cpuAtTick) / 1000;
        cpuAtTick = cpu;
        if (gap >= 20)
            m_longStalls
                << QStringLiteral("%1 ms (%2 ms of it busy) at %3 ms").arg(gap).arg(busyMs).arg(m_clock.elapsed());
        m_longestStallMs = qMax(m_longestStallMs, gap);
        m_longestBusyMs = qMax(m_longestBusyMs, busyMs);
        if (QRandomGenerator::global()->bounded(50) == 0)
            m_largestRssKiB = qMax(m_largestRssKiB, residentKiB());
    });
    sinceTick.start();
    tick.start();
    QTest::qWait(ms);
    tick.stop();
}

// The site of five intercoms and five cameras, the window in intercom mode with every
// intercom listed.
void TestE2eFlood::startSite()
{
    m_window.reset();
    m_site.reset();
    QJsonArray intercoms, cameras;
    for (int n = 1; n <= Intercoms; ++n)
        intercoms << QJsonObject{{u("mac"), QStringLiteral("00:1a:2b:00:00:%1").arg(n, 2, 10, QLatin1Char('0'))},
                                 {u("ip"), intercomAddresses().at(n - 1)},
                                 {u("model"), n}};
    for (int n = 1; n <= Cameras; ++n)
        cameras << QJsonObject{{u("mac"), QStringLiteral("00:12:41:00:00:%1").arg(n, 2, 10, QLatin1Char('0'))},
                               {u("ip"), cameraAddresses().at(n - 1)},
                               {u("discovery"), n % 2 ? u("both") : u("onvif")}};
    const QString path = m_dir.filePath(u("site.json"));
    QVERIFY(NetnsSite::writeSiteFile(path, intercoms, cameras));
    m_site = std::make_unique<NetnsSite>();
    QVERIFY2(m_site->up(), qPrintable(m_site->error()));
    QVERIFY2(m_site->startSimulator({u("--site"), path}), qPrintable(m_site->error()));
    QVERIFY2(m_site->enterApp(), qPrintable(m_site->error()));

    m_window = std::make_unique<MainConfigWindow>();
    m_window->show();
    auto *refresh = m_window->findChild<QPushButton *>(u("pushButton_refresh"));
    QVERIFY(refresh);
    QTRY_COMPARE_WITH_TIMEOUT(rows(), intercomAddresses(), 5000);
}

void TestE2eFlood::devicesStayListedUnderFlood()
{
    startSite();
    if (QTest::currentTestFailed())
        return;
    auto *refresh = m_window->findChild<QPushButton *>(u("pushButton_refresh"));
    const qint64 rssBefore = residentKiB();

    m_clock.start();
    m_longestStallMs = 0;
    m_longestBusyMs = 0;
    m_largestRssKiB = 0;
    Flood flood(*m_site, QHostAddress(u("192.0.2.1")));
    QTRY_VERIFY(flood.started());
    // Five seconds in intercom mode, five in camera mode; a new search every 2.5 s. After
    // each step the list holds every device of the mode, and nothing else.
    QAction *cameraMode = m_window->findChild<QAction *>(u("actionKamery"));
    const struct
    {
        const char *what;
        std::function<void()> act;
        int watchMs;
        QStringList rows;
    } steps[] = {
        {"flood starts", [] {}, 500, intercomAddresses()},
        {"intercom search", [&] { refresh->click(); }, 2000, intercomAddresses()},
        {"intercom search", [&] { refresh->click(); }, 2500, intercomAddresses()},
        {"camera mode", [&] { cameraMode->trigger(); }, 2500, cameraAddresses()},
        {"camera search", [&] { refresh->click(); }, 2500, cameraAddresses()},
    };
    for (const auto &step : steps) {
        qInfo() << step.what << "at" << m_clock.elapsed() << "ms";
        step.act();
        watch(step.watchMs);
        QCOMPARE(rows(), step.rows);
    }
    flood.stop();
    const qint64 sent = flood.sent();
    qInfo() << "flood: datagrams sent" << sent << "program log lines" << g_programLines.load() << "longest stall ms"
            << m_longestStallMs << "of it busy at most" << m_longestBusyMs << "RSS KiB before" << rssBefore << "largest"
            << m_largestRssKiB;
    QVERIFY2(sent > 60000, "the flood did not run at its rate");

    // The flood is over: the next search lists every camera, nothing forged among them.
    refresh->click();
    QTRY_COMPARE_WITH_TIMEOUT(rows(), cameraAddresses(), 5000);
    QVERIFY2(m_longestStallMs < 50,
             qPrintable(QStringLiteral("stalls of 20 ms or more: ") + m_longStalls.join(u(", "))));
    QVERIFY2(rssBefore > 0 && m_largestRssKiB > 0, "the resident size could not be read");
    QVERIFY2(m_largestRssKiB < 100 * 1024, qPrintable(QStringLiteral("largest RSS %1 KiB").arg(m_largestRssKiB)));
}

void TestE2eFlood::oneHostileDatagramCostsLittle_data()
{
    QTest::addColumn<bool>("cameraMode");
    QTest::addColumn<QVector<QByteArray>>("datagrams");
    QTest::addColumn<int>("stallLimitMs");

    // The goal for one hostile datagram is 50 ms of stall on an idle machine, for a flood
    // 16 ms; the window's own work between two turns of its timer stays within the latter
    // for all of them (a few milliseconds for a slice of answers).
    const int limit = 16;
    // The cameras' socket is open in either mode.
    QTest::newRow("60 KB, 7,600 attributes on one element")
        << false << QVector<QByteArray>{manyAttributes(7600)} << limit;
    QTest::newRow("an entity referenced 20,000 times") << false << QVector<QByteArray>{entityExpansion(20000)} << limit;
    // The same within the size a ProbeMatch may have, so that it is read.
    QTest::newRow("28 KB, 4,000 attributes on one element")
        << false << QVector<QByteArray>{manyAttributes(4000)} << limit;
    QTest::newRow("31 KB, an entity referenced 9,000 times")
        << false << QVector<QByteArray>{entityExpansion(9000)} << limit;
    QVector<QByteArray> answers;
    for (int n = 0; n < 400; ++n)
        answers << largeCameraAnswer(n);
    QTest::newRow("400 distinct 58 KB camera answers after a search") << true << answers << limit;
}

// Each datagram alone, from a host of the site: the window's event loop keeps its pace
// (a 1 ms timer) and its memory, and the list keeps the site's devices only.
void TestE2eFlood::oneHostileDatagramCostsLittle()
{
    QFETCH(bool, cameraMode);
    QFETCH(QVector<QByteArray>, datagrams);
    QFETCH(int, stallLimitMs);
    if (!m_window) {
        startSite();
        if (QTest::currentTestFailed())
            return;
    }
    auto *refresh = m_window->findChild<QPushButton *>(u("pushButton_refresh"));
    const QStringList expected = cameraMode ? cameraAddresses() : intercomAddresses();
    m_window->findChild<QAction *>(cameraMode ? u("actionKamery") : u("actionVKA_IP"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(rows(), expected, 5000);
    refresh->click();
    QTRY_COMPARE_WITH_TIMEOUT(rows(), expected, 5000);

    const qint64 rssBefore = residentKiB();
    m_longestStallMs = 0;
    m_longestBusyMs = 0;
    m_largestRssKiB = 0;
    m_longStalls.clear();
    m_clock.start();
    {
        SiteSender sender(*m_site, QHostAddress(u("192.0.2.1")), CameraSearch::SearchPort, datagrams, 2000);
        watch(1000);
        QTRY_VERIFY_WITH_TIMEOUT(sender.done(), 10000);
        QCOMPARE(sender.sent(), datagrams.size());
    }
    watch(1000);
    m_largestRssKiB = qMax(m_largestRssKiB, residentKiB());
    qInfo() << QTest::currentDataTag() << ": longest stall ms" << m_longestStallMs << "of it busy at most"
            << m_longestBusyMs << "RSS KiB before" << rssBefore << "largest" << m_largestRssKiB;
    QCOMPARE(rows(), expected);
    // Other work on the machine may hold the thread too (a wall-clock stall that is not
    // the program's); what the program spends must stay under the limit.
    QVERIFY2(m_longestBusyMs < stallLimitMs,
             qPrintable(QStringLiteral("stalls of 20 ms or more: ") + m_longStalls.join(u(", "))));
    QVERIFY2(m_largestRssKiB < 100 * 1024, qPrintable(QStringLiteral("largest RSS %1 KiB").arg(m_largestRssKiB)));
}

// One host answers every search with thousands of forged devices, each with a MAC of its
// own: a few rows for that address at most, the site's devices all listed.
void TestE2eFlood::forgedAnswersAddFewRows()
{
    if (!m_window) {
        startSite();
        if (QTest::currentTestFailed())
            return;
    }
    auto *refresh = m_window->findChild<QPushButton *>(u("pushButton_refresh"));
    const int forged = 2000;
    const int mostRowsOfOneSender = SenderDeviceLimit::DefaultMaxPerSender;

    m_window->findChild<QAction *>(u("actionVKA_IP"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(rows(), intercomAddresses(), 5000);
    QVector<QByteArray> whoResps;
    for (int n = 0; n < forged; ++n)
        whoResps << forgedWhoResp(n);
    refresh->click();
    {
        SiteSender sender(*m_site, QHostAddress(u("192.0.2.1")), Ukdcp::Port, whoResps, 200);
        QTRY_VERIFY_WITH_TIMEOUT(sender.done(), 10000);
    }
    QTest::qWait(1000);
    QStringList listed = rows();
    for (const QString &address : intercomAddresses())
        QVERIFY2(listed.contains(address), qPrintable(address));
    QVERIFY2(listed.size() <= Intercoms + mostRowsOfOneSender, qPrintable(QString::number(listed.size())));

    m_window->findChild<QAction *>(u("actionKamery"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(rows(), cameraAddresses(), 5000);
    QVector<QByteArray> answers;
    for (int n = 0; n < forged; ++n)
        answers << forgedCameraAnswer(n);
    {
        SiteSender sender(*m_site, QHostAddress(u("192.0.2.1")), CameraSearch::SearchPort, answers, 200);
        QTRY_VERIFY_WITH_TIMEOUT(sender.done(), 10000);
    }
    QTest::qWait(1000);
    listed = rows();
    for (const QString &address : cameraAddresses())
        QVERIFY2(listed.contains(address), qPrintable(address));
    QVERIFY2(listed.size() <= Cameras + mostRowsOfOneSender, qPrintable(QString::number(listed.size())));

    // Long after the search (a new one: every address starts afresh), forged answers are
    // no answers to it: not one row.
    const int windowMs = timings().cameraSearchAnswerWindowMs;
    timings().cameraSearchAnswerWindowMs = 500;
    refresh->click();
    QTRY_COMPARE_WITH_TIMEOUT(rows(), cameraAddresses(), 5000);
    // The window counts from the last copy of the search's requests.
    QTest::qWait(700 + RepeatedSend::offsetsMs(timings().searchCopies, timings().searchGapMs).last() +
                 timings().probeAfterSearchMs);
    QVector<QByteArray> late;
    for (int n = 0; n < 20; ++n)
        late << forgedCameraAnswer(forged + n);
    {
        SiteSender sender(*m_site, QHostAddress(u("192.0.2.1")), CameraSearch::SearchPort, late, 1000);
        QTRY_VERIFY_WITH_TIMEOUT(sender.done(), 10000);
    }
    QTest::qWait(500);
    timings().cameraSearchAnswerWindowMs = windowMs;
    QCOMPARE(rows(), cameraAddresses());
}

QTEST_MAIN(TestE2eFlood)
#include "tst_e2e_flood.moc"
