// The stream player wrapper against the real engine, drawing into a window on the test's
// X display, with the cameras' RTSP streams served by the device simulator in a site
// namespace.

#include "base/timings.h"
#include "tools/netns/netnssite.h"
#include "video/instancewrapforvlc.h"
#include "video/mediaengine.h"
#include "video/mediaplayer.h"
#include "video/videosurface.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// The three-argument arg() fills all markers in one pass, so a "%" inside a password such as
// kPlainPassword is copied into the link as it stands and is not read as a marker; the user and
// password go into the path unescaped, on port 554, channel 1, stream 0, with the query
// real_stream.
QString link(const QString &ip, const QString &user, const QString &password)
{
    return QStringLiteral("rtsp://%1:554/user=%2_password=%3_channel=1_stream=0.sdp?real_stream")
        .arg(ip, user, password);
}

// "abc" digested as the cameras store passwords.
const QString kAbcDigest = QStringLiteral("LkM7s2Ht");
// A plain password as a link of run mode 0 carries it: its "%" starts no escape.
const QString kPlainPassword = QStringLiteral("50%off!");

const char *const kSite = R"({
  "cameras": [
    {"mac": "00:12:41:00:00:01", "ip": "192.0.2.100", "accounts": [{"name": "admin", "password": "abc"}]},
    {"mac": "00:12:41:00:00:02", "ip": "192.0.2.101", "accounts": [{"name": "jan", "password": "50%off!"}]},
    {"mac": "00:12:41:00:00:03", "ip": "192.0.2.102", "accounts": [{"name": "admin", "digest": "tlJwpbo6"}],
     "faults": {"streamEndSeconds": 2}},
    {"mac": "00:12:41:00:00:04", "ip": "192.0.2.103", "accounts": [{"name": "admin", "digest": "tlJwpbo6"}],
     "faults": {"streamHangSeconds": 2}}
  ]
})";

} // namespace

// The site and the simulator live for the whole run; init and cleanup give each test function a
// fresh window, video surface and wrapper.
class TestInstanceWrapForVLC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void optionsReachTheEngine();
    void closeWithoutMediaStopsTimersAndEmitsOnce();
    void emptyUrlIsIgnored();
    void openPlays_data();
    void openPlays();
    void secondOpenSwitchesStreams();
    void reportsOfAReplacedStreamAreDropped();
    void endedStreamIsReopenedAfterDelay();
    void hungStreamIsReopened();
    void failedOpenStopsOnce_data();
    void failedOpenStopsOnce();

private:
    // True only when initTestCase brought the site up; REQUIRE_SITE skips on false.
    bool siteReady();
    // Makes the simulator's events up to now invisible to later waits.
    void skipOldEvents();
    // Grabs the surface's own window from the screen, so it shows what the engine drew, not what
    // Qt painted.
    QImage grabVideo() const;
    // Judges a picture by the count of distinct colours among sampled pixels.
    static bool isBlank(const QImage &image);

    std::unique_ptr<NetnsSite> m_site;
    // Why namespaces are missing; empty when the site is up, and shown in the skip message.
    QString m_siteError;
    // Holds site.json for the simulator for as long as the test object lives.
    QTemporaryDir m_dir;
    // Owns the surface and the wrapper, so deleting it in cleanup removes all three.
    QWidget *m_window = nullptr;
    VideoSurface *m_surface = nullptr;
    InstanceWrapForVLC *m_wrap = nullptr;
};

void TestInstanceWrapForVLC::initTestCase()
{
    // Screen grabs and the engine's drawing need the X platform; any other platform fails here.
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Shortened waits the tests derive their timeouts from: reopen after 300 ms, a stall detected
    // after 1 s, an open given up after 8 s.
    Timings &t = timings();
    t.playerReopenMs = 300;
    t.playerStallMs = 1000;
    t.playerOpenLimitMs = 8000;

    // Without namespaces only the tests without REQUIRE_SITE run; m_site stays null.
    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty()) {
        m_siteError = reason;
        return;
    }
    QFile site(m_dir.filePath(QStringLiteral("site.json")));
    QVERIFY(site.open(QIODevice::WriteOnly));
    site.write(kSite);
    site.close();
    m_site = std::make_unique<NetnsSite>();
    QVERIFY2(m_site->up(), qPrintable(m_site->error()));
    QVERIFY2(m_site->startSimulator({QStringLiteral("--site"), site.fileName()}), qPrintable(m_site->error()));
    // Each camera's RTSP listener must be reported before any test opens a stream.
    for (const char *ip : {"192.0.2.100", "192.0.2.101", "192.0.2.102", "192.0.2.103"})
        QVERIFY2(!m_site->events().filter(QStringLiteral("rtsp-listen ip=") + QLatin1String(ip)).isEmpty(), ip);
    // The engine's threads connect from the namespace of the thread that makes them.
    QVERIFY2(m_site->enterApp(), qPrintable(m_site->error()));
}

// Releases the site before the test object and its temporary directory go.
void TestInstanceWrapForVLC::cleanupTestCase()
{
    m_site.reset();
}

void TestInstanceWrapForVLC::init()
{
    // No margins, so the surface fills the 400 × 260 window; the window is shown and exposed
    // before the wrapper is made on it.
    m_window = new QWidget;
    m_window->resize(400, 260);
    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_surface = new VideoSurface(m_window);
    layout->addWidget(m_surface);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_wrap = new InstanceWrapForVLC(m_window, m_surface);
    skipOldEvents();
}

// Takes the first word of the last event as its kind and repeats waitForEvent with a zero timeout
// for that kind and line until it returns nothing; each call does the work, so the loop body is
// empty.
void TestInstanceWrapForVLC::skipOldEvents()
{
    // Later waits look only at what the simulator reports from here on.
    if (!m_site || m_site->events().isEmpty())
        return;
    const QString last = m_site->events().last();
    const QString kind = last.section(QLatin1Char(' '), 0, 0);
    while (!m_site->waitForEvent(kind, {last}, 0).isEmpty()) {
    }
}

// Restores the open limit that failedOpenStopsOnce sets per row, so the next test starts from the
// initTestCase value.
void TestInstanceWrapForVLC::cleanup()
{
    delete m_window; // the wrapper goes with it
    m_window = nullptr;
    m_wrap = nullptr;
    timings().playerOpenLimitMs = 8000;
}

bool TestInstanceWrapForVLC::siteReady()
{
    return m_site != nullptr;
}

QImage TestInstanceWrapForVLC::grabVideo() const
{
    return m_surface->screen()->grabWindow(m_surface->winId()).toImage();
}

// Samples every seventh pixel both ways; a 400 × 260 surface gives 58 × 38 = 2204 samples, and
// fewer than 8 colours among them counts as blank.
bool TestInstanceWrapForVLC::isBlank(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    return colours.size() < 8;
}

// The do-while(0) makes the macro one statement, so it stays safe after an if without braces.
#define REQUIRE_SITE()                                                                                                 \
    do {                                                                                                               \
        if (!siteReady())                                                                                              \
            QSKIP(qPrintable(QStringLiteral("needs network namespaces, skipped: ") + m_siteError));                    \
    } while (0)

// Needs no site. The option list is compared in order; the engine then reports what it makes of
// it, --no-osd among the options it ignores, and an engine without options gives the defaults: no
// TCP, latency -1, audio on.
void TestInstanceWrapForVLC::optionsReachTheEngine()
{
    const QStringList options = InstanceWrapForVLC::engineOptions();
    const QStringList expected{QStringLiteral("--intf=dummy"),
                               QStringLiteral("--no-media-library"),
                               QStringLiteral("--no-stats"),
                               QStringLiteral("--no-osd"),
                               QStringLiteral("--no-loop"),
                               QStringLiteral("--no-audio"),
                               QStringLiteral("--rtsp-tcp"),
                               QStringLiteral("--ignore-config"),
                               QStringLiteral("--no-video-title-show"),
                               QStringLiteral("--drop-late-frames"),
                               QStringLiteral("--no-sout-audio"),
                               QStringLiteral("--sout-udp-caching=20"),
                               QStringLiteral("--sout-rtp-proto={dccp,sctp,tcp,udp,udplite}"),
                               QStringLiteral("--network-caching=900")};
    QCOMPARE(options, expected);
    MediaEngine engine(options);
    QCOMPARE(engine.options(), options);
    QVERIFY(engine.rtspOverTcp());
    QCOMPARE(engine.networkLatencyMs(), 900);
    QVERIFY(!engine.audioEnabled());
    QVERIFY(engine.dropLateFrames());
    QVERIFY(engine.ignoredOptions().contains(QStringLiteral("--no-osd")));

    MediaEngine plain({});
    QVERIFY(!plain.rtspOverTcp());
    QCOMPARE(plain.networkLatencyMs(), -1);
    QVERIFY(plain.audioEnabled());
}

// With nothing open, closing still emits exactly one stop and leaves both timers off; no signal
// follows over twice the reopen delay, 600 ms here.
void TestInstanceWrapForVLC::closeWithoutMediaStopsTimersAndEmitsOnce()
{
    QSignalSpy stopped(m_wrap, &InstanceWrapForVLC::playerStoped);
    m_wrap->startRestartTimer();
    QVERIFY(m_wrap->isRestartTimerActive());
    m_wrap->closeTransmission();
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!m_wrap->isRestartTimerActive());
    QVERIFY(!m_wrap->isOpenTimerActive());
    // Nothing fires later either.
    QVERIFY(!stopped.wait(timings().playerReopenMs * 2));
    QCOMPARE(m_wrap->mediaPlayer()->state(), MediaPlayer::Idle);
}

// An empty address starts no open timer, is not stored and leaves the player idle, with no opening
// signal within 200 ms.
void TestInstanceWrapForVLC::emptyUrlIsIgnored()
{
    QSignalSpy opening(m_wrap->mediaPlayer(), &MediaPlayer::opening);
    m_wrap->openUrl(QString());
    QVERIFY(!m_wrap->isOpenTimerActive());
    QVERIFY(m_wrap->url().isEmpty());
    QCOMPARE(m_wrap->mediaPlayer()->state(), MediaPlayer::Idle);
    QVERIFY(!opening.wait(200));
}

// One row per way the cameras hold a password: the stored digest and a plain text with a percent
// sign.
void TestInstanceWrapForVLC::openPlays_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("camera");
    QTest::newRow("password digest") << link(QStringLiteral("192.0.2.100"), QStringLiteral("admin"), kAbcDigest)
                                     << QStringLiteral("192.0.2.100");
    QTest::newRow("plain password") << link(QStringLiteral("192.0.2.101"), QStringLiteral("jan"), kPlainPassword)
                                    << QStringLiteral("192.0.2.101");
}

// The surface must start blank so that the picture checked later comes from the stream.
void TestInstanceWrapForVLC::openPlays()
{
    REQUIRE_SITE();
    QFETCH(QString, url);
    QFETCH(QString, camera);
    QVERIFY(isBlank(grabVideo()));

    QSignalSpy playing(m_wrap->mediaPlayer(), &MediaPlayer::playing);
    QSignalSpy stopped(m_wrap, &InstanceWrapForVLC::playerStoped);
    m_wrap->openUrl(url);
    // The open timer runs from openUrl until the player reports playing.
    QVERIFY(m_wrap->isOpenTimerActive());
    QCOMPARE(m_wrap->mediaPlayer()->state(), MediaPlayer::Opening);
    QVERIFY(playing.wait(8000));
    QCOMPARE(m_wrap->mediaPlayer()->state(), MediaPlayer::Playing);
    QVERIFY(!m_wrap->isOpenTimerActive());
    QVERIFY(!m_wrap->isRestartTimerActive());
    // The simulator must have seen PLAY from this camera, not from another.
    QVERIFY(!m_site->waitForEvent(QStringLiteral("rtsp-play"), {QStringLiteral("ip=") + camera}, 1000).isEmpty());

    const QImage first = grabVideo();
    QVERIFY2(!isBlank(first), "the video area shows no picture");
    // The test picture moves and its clock runs: a later grab differs.
    QTRY_VERIFY_WITH_TIMEOUT(grabVideo() != first, 3000);
    QCOMPARE(stopped.count(), 0);

    // A resized video area keeps playing, filled at its new size.
    m_window->resize(560, 330);
    // More than ten new frames within 3 s after the resize show playback went on.
    const int framesBefore = m_wrap->mediaPlayer()->framesShown();
    QTRY_VERIFY_WITH_TIMEOUT(m_wrap->mediaPlayer()->framesShown() > framesBefore + 10, 3000);
    QCOMPARE(m_wrap->mediaPlayer()->state(), MediaPlayer::Playing);
    const QImage resized = grabVideo();
    // The grab is in device pixels, so its size is the surface's logical size times the pixel
    // ratio.
    QCOMPARE(resized.size(), m_surface->size() * m_surface->devicePixelRatioF());
    // Drawn at the old size the picture would leave the right edge black.
    const QImage edge = resized.copy(QRect(resized.width() - 30, resized.height() / 4, 30, resized.height() / 2));
    // Counts pixels brighter than grey 24; at ratio 1 the 560 × 330 surface gives a 30 × 165 strip
    // of 4950 pixels, of which more than 2475 must be lit.
    int lit = 0;
    for (int y = 0; y < edge.height(); ++y)
        for (int x = 0; x < edge.width(); ++x)
            lit += qGray(edge.pixel(x, y)) > 24 ? 1 : 0;
    QVERIFY2(lit > edge.width() * edge.height() / 2, qPrintable(QString::number(lit)));

    // A close gives one stop, the simulator sees the session closed, and the surface goes blank
    // within 2 s.
    m_wrap->closeTransmission();
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!m_site->waitForEvent(QStringLiteral("rtsp-closed"), {QStringLiteral("ip=") + camera}, 3000).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(isBlank(grabVideo()), 2000);
}

// Opening a second link while one plays replaces the address, restarts the open timer and puts the
// player back to Opening.
void TestInstanceWrapForVLC::secondOpenSwitchesStreams()
{
    REQUIRE_SITE();
    MediaPlayer *player = m_wrap->mediaPlayer();
    QSignalSpy playing(player, &MediaPlayer::playing);
    QSignalSpy stopped(m_wrap, &InstanceWrapForVLC::playerStoped);
    m_wrap->openUrl(link(QStringLiteral("192.0.2.100"), QStringLiteral("admin"), kAbcDigest));
    QVERIFY(playing.wait(8000));
    QVERIFY(!m_site->waitForEvent(QStringLiteral("rtsp-play"), {QStringLiteral("ip=192.0.2.100")}, 1000).isEmpty());

    playing.clear();
    const QString second = link(QStringLiteral("192.0.2.101"), QStringLiteral("jan"), kPlainPassword);
    m_wrap->openUrl(second);
    QCOMPARE(m_wrap->url(), second);
    QVERIFY(m_wrap->isOpenTimerActive());
    QCOMPARE(player->state(), MediaPlayer::Opening);
    // The first camera's session is closed before the second one plays.
    QVERIFY(!m_site->waitForEvent(QStringLiteral("rtsp-closed"), {QStringLiteral("ip=192.0.2.100")}, 3000).isEmpty());
    QVERIFY(playing.wait(8000));
    QVERIFY(!m_site->waitForEvent(QStringLiteral("rtsp-play"), {QStringLiteral("ip=192.0.2.101")}, 1000).isEmpty());
    QVERIFY(!m_wrap->isOpenTimerActive());
    // Reports of the first stream never reach the second one.
    QVERIFY(!playing.wait(500));
    QCOMPARE(playing.count(), 1);
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(player->state(), MediaPlayer::Playing);
}

// The first link points at port 8554, where nothing listens; msleep blocks the GUI thread for 500
// ms so the refusal waits in the queue while the second openUrl runs, and that stale report must
// neither stop nor disturb the new stream.
void TestInstanceWrapForVLC::reportsOfAReplacedStreamAreDropped()
{
    REQUIRE_SITE();
    MediaPlayer *player = m_wrap->mediaPlayer();
    QSignalSpy playing(player, &MediaPlayer::playing);
    QSignalSpy stopped(m_wrap, &InstanceWrapForVLC::playerStoped);
    // The refused connection is reported while the GUI thread is busy; the report waits in
    // the queue until the next link is already opening.
    m_wrap->openUrl(link(QStringLiteral("192.0.2.100"), QStringLiteral("admin"), kAbcDigest)
                        .replace(QStringLiteral(":554/"), QStringLiteral(":8554/")));
    QThread::msleep(500);
    m_wrap->openUrl(link(QStringLiteral("192.0.2.100"), QStringLiteral("admin"), kAbcDigest));
    QVERIFY(playing.wait(8000));
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(player->state(), MediaPlayer::Playing);
}

void TestInstanceWrapForVLC::endedStreamIsReopenedAfterDelay()
{
    REQUIRE_SITE();
    MediaPlayer *player = m_wrap->mediaPlayer();
    QSignalSpy playing(player, &MediaPlayer::playing);
    QSignalSpy ended(player, &MediaPlayer::end);
    QSignalSpy opening(player, &MediaPlayer::opening);
    QSignalSpy stopped(m_wrap, &InstanceWrapForVLC::playerStoped);
    const QString url = link(QStringLiteral("192.0.2.102"), QStringLiteral("admin"), QStringLiteral("tlJwpbo6"));
    m_wrap->openUrl(url);
    QVERIFY(playing.wait(8000));
    // Only the reopen's opening signal is counted from here.
    opening.clear();

    // The camera closes the session two seconds after PLAY.
    QVERIFY(ended.wait(6000));
    QElapsedTimer sinceEnd;
    sinceEnd.start();
    QVERIFY(!m_site->waitForEvent(QStringLiteral("rtsp-end"), {QStringLiteral("ip=192.0.2.102")}, 0).isEmpty());
    QCOMPARE(player->state(), MediaPlayer::Ended);
    // An ended stream arms the restart timer instead of stopping the wrapper.
    QVERIFY(m_wrap->isRestartTimerActive());
    QVERIFY(opening.wait(timings().playerReopenMs + 2000));
    // The reopen may not come early: 300 ms × 95 / 100 = 285 ms at least, allowing for coarse
    // timers.
    QVERIFY2(sinceEnd.elapsed() >= timings().playerReopenMs * 95 / 100,
             qPrintable(QString::number(sinceEnd.elapsed())));
    QCOMPARE(m_wrap->url(), url);
    QVERIFY(playing.wait(8000));
    // One playing for the first open and one for the reopen, with no stop between.
    QCOMPARE(playing.count(), 2);
    QCOMPARE(stopped.count(), 0);
}

void TestInstanceWrapForVLC::hungStreamIsReopened()
{
    REQUIRE_SITE();
    MediaPlayer *player = m_wrap->mediaPlayer();
    QSignalSpy playing(player, &MediaPlayer::playing);
    QSignalSpy ended(player, &MediaPlayer::end);
    QSignalSpy stopped(m_wrap, &InstanceWrapForVLC::playerStoped);
    m_wrap->openUrl(link(QStringLiteral("192.0.2.103"), QStringLiteral("admin"), QStringLiteral("tlJwpbo6")));
    QVERIFY(playing.wait(8000));

    // Frames stop two seconds after PLAY while the session stays open.
    QVERIFY(!m_site->waitForEvent(QStringLiteral("rtsp-hang"), {QStringLiteral("ip=192.0.2.103")}, 6000).isEmpty());
    // The stall must be noticed within the stall time plus 1 s, 2000 ms here; ended is allowed 1 s
    // more before it fails outright.
    QElapsedTimer sinceHang;
    sinceHang.start();
    QVERIFY(ended.wait(timings().playerStallMs + 3000));
    QVERIFY(sinceHang.elapsed() < timings().playerStallMs + 2000);
    // After the stall the wrapper reopens and plays again without a stop.
    QVERIFY(playing.wait(timings().playerReopenMs + 8000));
    QCOMPARE(stopped.count(), 0);
    QCOMPARE(player->state(), MediaPlayer::Playing);
}

// Only the silent row waits for the open limit, set to 1500 ms so the row stays short; the others
// fail by an error well inside 8000 ms.
void TestInstanceWrapForVLC::failedOpenStopsOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("openLimitMs");
    QTest::addColumn<bool>("waitsForLimit");
    QTest::newRow("camera never answers") << QStringLiteral("silent") << 1500 << true;
    QTest::newRow("wrong password") << QStringLiteral("password") << 8000 << false;
    QTest::newRow("unknown account") << QStringLiteral("account") << 8000 << false;
    QTest::newRow("wrong query") << QStringLiteral("query") << 8000 << false;
    QTest::newRow("nothing on the port") << QStringLiteral("refused") << 8000 << false;
}

void TestInstanceWrapForVLC::failedOpenStopsOnce()
{
    REQUIRE_SITE();
    QFETCH(QString, kind);
    QFETCH(int, openLimitMs);
    QFETCH(bool, waitsForLimit);
    // Read by openUrl when it starts the open timer; cleanup puts 8000 back.
    timings().playerOpenLimitMs = openLimitMs;

    // Accepts the connection and never answers, like a camera whose server hangs.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QString url;
    // Wrong password on the admin account; an account the first camera lacks; another query than
    // real_stream; and port 8554, where nothing listens.
    if (kind == QLatin1String("silent"))
        url = QStringLiteral("rtsp://127.0.0.1:%1/user=admin_password=x_channel=1_stream=0.sdp?real_stream")
                  .arg(silent.serverPort());
    else if (kind == QLatin1String("password"))
        url = link(QStringLiteral("192.0.2.100"), QStringLiteral("admin"), QStringLiteral("wrongpwd"));
    else if (kind == QLatin1String("account"))
        url = link(QStringLiteral("192.0.2.100"), QStringLiteral("jan"), kAbcDigest);
    else if (kind == QLatin1String("query"))
        url = link(QStringLiteral("192.0.2.100"), QStringLiteral("admin"), kAbcDigest)
                  .replace(QStringLiteral("real_stream"), QStringLiteral("sub"));
    else
        url = link(QStringLiteral("192.0.2.100"), QStringLiteral("admin"), kAbcDigest)
                  .replace(QStringLiteral(":554/"), QStringLiteral(":8554/"));

    QSignalSpy stopped(m_wrap, &InstanceWrapForVLC::playerStoped);
    QSignalSpy playing(m_wrap->mediaPlayer(), &MediaPlayer::playing);
    QElapsedTimer elapsed;
    elapsed.start();
    m_wrap->openUrl(url);
    // The limit plus 3 s covers both the timer and the error paths.
    QVERIFY(stopped.wait(openLimitMs + 3000));
    // Stopped by the open timer (Qt's coarse timers may fire 5 % early), or by the error.
    if (waitsForLimit) {
        // For the silent row at least 1500 × 95 / 100 = 1425 ms; a stop by the timer leaves
        // Stopped, a stop by the error leaves Error.
        QVERIFY2(elapsed.elapsed() >= openLimitMs * 95 / 100, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(m_wrap->mediaPlayer()->state(), MediaPlayer::Stopped);
    } else {
        QVERIFY2(elapsed.elapsed() < openLimitMs, qPrintable(QString::number(elapsed.elapsed())));
        QCOMPARE(m_wrap->mediaPlayer()->state(), MediaPlayer::Error);
    }
    QVERIFY(!m_wrap->isOpenTimerActive());
    QVERIFY(!m_wrap->isRestartTimerActive());
    // No second stop and no reopening afterwards.
    QVERIFY(!stopped.wait(timings().playerReopenMs * 3));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(playing.count(), 0);
}

// Builds the application object the surface and the screen grabs need, then runs the slots above.
QTEST_MAIN(TestInstanceWrapForVLC)
#include "tst_instancewrapforvlc.moc"
