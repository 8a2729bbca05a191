// The main window on a simulated site while a host of the site floods the program's
// discovery ports (the intercom port, the cameras' search port and the WS-Discovery port)
// with garbage and with large forged ProbeMatches: every device stays listed or is
// listed again by the next search, memory stays bounded and the event loop keeps its
// pace.

#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "support/intercomwindowwaits.h"
#include "support/netnssite.h"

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

namespace {

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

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

private:
    QStringList rows() const;
    // Runs the event loop for ms while measuring the longest stretch without a turn of a
    // 1 ms timer and the largest resident size.
    void watch(int ms);

    std::unique_ptr<NetnsSite> m_site;
    std::unique_ptr<MainConfigWindow> m_window;
    QTemporaryDir m_dir;
    qint64 m_longestStallMs = 0;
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
    connect(&tick, &QTimer::timeout, [&] {
        const qint64 gap = sinceTick.restart();
        if (gap >= 20)
            m_longStalls << QStringLiteral("%1 ms at %2 ms").arg(gap).arg(m_clock.elapsed());
        m_longestStallMs = qMax(m_longestStallMs, gap);
        if (QRandomGenerator::global()->bounded(50) == 0)
            m_largestRssKiB = qMax(m_largestRssKiB, residentKiB());
    });
    sinceTick.start();
    tick.start();
    QTest::qWait(ms);
    tick.stop();
}

void TestE2eFlood::devicesStayListedUnderFlood()
{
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
    const qint64 rssBefore = residentKiB();

    m_clock.start();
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
            << m_longestStallMs << "RSS KiB before" << rssBefore << "largest" << m_largestRssKiB;
    QVERIFY2(sent > 60000, "the flood did not run at its rate");

    // The flood is over: the next search lists every camera, nothing forged among them.
    refresh->click();
    QTRY_COMPARE_WITH_TIMEOUT(rows(), cameraAddresses(), 5000);
    QVERIFY2(m_longestStallMs < 50,
             qPrintable(QStringLiteral("stalls of 20 ms or more: ") + m_longStalls.join(u(", "))));
    QVERIFY2(rssBefore > 0 && m_largestRssKiB > 0, "the resident size could not be read");
    QVERIFY2(m_largestRssKiB < 100 * 1024, qPrintable(QStringLiteral("largest RSS %1 KiB").arg(m_largestRssKiB)));
}

QTEST_MAIN(TestE2eFlood)
#include "tst_e2e_flood.moc"
