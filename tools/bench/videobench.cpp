// kvarel-bench-video: how fast the preview shows a camera's first frame after openUrl and
// how much CPU it takes while playing, next to gst-launch-1.0 playing the same link with
// the same transport, latency and sink. A simulated camera (kvarel-devsim) serves the
// stream in a site namespace; the player runs in the app namespace on an X display (a
// virtual one through xvfb-run when none is set). Needs root for the namespaces.
//
//   kvarel-bench-video [--runs 5] [--seconds 10] [--stream 640x360@15] [--no-gst-launch]

#include "benchsupport.h"
#include "tools/netns/netnssite.h"
#include "video/instancewrapforvlc.h"
#include "video/mediaengine.h"
#include "video/mediaplayer.h"
#include "video/mediasource.h"
#include "video/videosurface.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace {

// Adds the seconds and nanoseconds into one double, so the difference of two calls is the CPU time
// this whole process, all its threads, spent in between.
double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// utime + stime of another process, in seconds.
double cpuSecondsOf(qint64 pid)
{
    // Returns -1 when the process's stat file cannot be read or has too few fields.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // The command name in stat sits in parentheses and may itself contain spaces, so the split
    // starts two bytes after the last ')'. That makes the state field index 0, and utime and stime
    // (stat's fields 14 and 15) indices 11 and 12.
    const int close = line.lastIndexOf(')');
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // The fields count clock ticks: with 100 ticks per second, utime 180 plus stime 70 gives 2.5
    // s.
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

} // namespace

using namespace Bench;

int main(int argc, char *argv[])
{
    // Runs before QApplication is built, since QApplication needs an X display from the start.
    ensureDisplay(argc, argv);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Opens to time."), QStringLiteral("n"),
                                     QStringLiteral("5"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Playing time for the CPU share."),
                                        QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption noGstOpt(QStringLiteral("no-gst-launch"),
                                      QStringLiteral("Skip the gst-launch-1.0 comparison."));
    const QCommandLineOption streamOpt(QStringLiteral("stream"), QStringLiteral("Camera picture, WIDTHxHEIGHT@FPS."),
                                       QStringLiteral("size"), QStringLiteral("640x360@15"));
    parser.addHelpOption();
    parser.addOptions({runsOpt, secondsOpt, streamOpt, noGstOpt});
    parser.process(app);
    // Zero, negative or non-numeric values (toInt gives 0) are raised to 1, so at least one open
    // is timed and one second of playing is measured.
    const int runs = qMax(1, parser.value(runsOpt).toInt());
    const int seconds = qMax(1, parser.value(secondsOpt).toInt());

    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty()) {
        out(QStringLiteral("kvarel-bench-video: needs network namespaces: ") + reason);
        return 1;
    }
    // The pattern is anchored at both ends, so "640x360@15" captures 640, 360 and 15, while
    // trailing text fails. A bad form exits with 2, environment failures with 1.
    static const QRegularExpression streamForm(QStringLiteral("^(\\d+)x(\\d+)@(\\d+)$"));
    const QRegularExpressionMatch stream = streamForm.match(parser.value(streamOpt));
    if (!stream.hasMatch()) {
        out(QStringLiteral("kvarel-bench-video: --stream wants WIDTHxHEIGHT@FPS"));
        return 2;
    }
    // The site file lives in a temporary directory that is removed when main returns, so it exists
    // for as long as the simulator can read it.
    QTemporaryDir dir;
    QFile siteFile(dir.filePath(QStringLiteral("site.json")));
    if (!siteFile.open(QIODevice::WriteOnly))
        return 1;
    siteFile.write(QStringLiteral("{\"cameras\": [{\"mac\": \"00:12:41:00:00:01\", \"ip\": \"192.0.2.100\", "
                                  "\"streamWidth\": %1, \"streamHeight\": %2, \"streamFps\": %3}]}")
                       .arg(stream.captured(1), stream.captured(2), stream.captured(3))
                       .toUtf8());
    siteFile.close();
    NetnsSite site;
    // Each step runs only if the one before it succeeded, so error() describes the first step that
    // failed.
    if (!site.up() || !site.startSimulator({QStringLiteral("--site"), siteFile.fileName()}) || !site.enterApp()) {
        out(QStringLiteral("kvarel-bench-video: ") + site.error());
        return 1;
    }
    // The simulated camera's account is "admin" with the empty password; tlJwpbo6 is its digest.
    const QString url =
        QStringLiteral("rtsp://192.0.2.100:554/user=admin_password=tlJwpbo6_channel=1_stream=0.sdp?real_stream");
    out(QStringLiteral("stream: H.264 %1x%2, %3 frames/s from the simulated camera; latency 900 ms (--network-caching)")
            .arg(stream.captured(1), stream.captured(2), stream.captured(3)));

    // The window is shown and given 300 ms before the player is made, so the surface has its
    // laid-out size when that size is printed and reused for scaling in the gst-launch pipeline.
    QWidget window;
    window.resize(640, 400);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *surface = new VideoSurface(&window);
    layout->addWidget(surface);
    window.show();
    waitMs(300);

    auto *wrap = new InstanceWrapForVLC(&window, surface);
    MediaPlayer *player = wrap->mediaPlayer();
    // An engine is built with the wrapper's own options only to learn which video sink the preview
    // uses, so gst-launch can be given the same one.
    MediaEngine engine(InstanceWrapForVLC::engineOptions());
    const QString sink = engine.videoSinkName();
    out(QStringLiteral("video sink: %1, surface %2x%3").arg(sink).arg(surface->width()).arg(surface->height()));

    QList<double> firstFrame;
    // Each run times from openUrl to the Playing state; the first run with no picture within 15 s
    // ends the program with 1. Closing and pausing 300 ms after each run makes the next open start
    // from a closed player.
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        wrap->openUrl(url);
        if (!waitFor([player] { return player->state() == MediaPlayer::Playing; }, 15000)) {
            out(QStringLiteral("run %1: no picture within 15 s (%2)").arg(i + 1).arg(player->lastError()));
            return 1;
        }
        firstFrame << double(t.elapsed());
        wrap->closeTransmission();
        waitMs(300);
    }
    out(QStringLiteral("kvarel preview, openUrl to first frame on screen: ") + summary(firstFrame));

    wrap->openUrl(url);
    if (!waitFor([player] { return player->state() == MediaPlayer::Playing; }, 15000))
        return 1;
    // The first second of playing is skipped so start-up work stays out of the CPU share. Then 1.5
    // CPU seconds over 10 wall seconds gives 0.15, printed as 15.0 %.
    waitMs(1000);
    const double cpu0 = processCpuSeconds();
    const int frames0 = player->framesShown();
    QElapsedTimer wall;
    wall.start();
    waitMs(seconds * 1000);
    const double cpuShare = (processCpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
    const double fps = double(player->framesShown() - frames0) / (double(wall.elapsed()) / 1000.0);
    out(QStringLiteral("kvarel preview, CPU while playing: %1 % of one core (%2 frames/s, whole process)")
            .arg(cpuShare * 100, 0, 'f', 1)
            .arg(fps, 0, 'f', 1));
    wrap->closeTransmission();

    if (parser.isSet(noGstOpt))
        return 0;

    // The same link through gst-launch-1.0 with the same transport, latency and sink. A
    // fakesink beside the video sink, synchronised to the same clock, prints when the
    // first frame is due on screen.
    const QByteArray location = MediaSource::encodedLocation(url);
    // The pipeline is split on spaces into gst-launch's arguments, so each element and property
    // must be one space-free word. The tee feeds both branches the same decoded frames. With -v
    // and silent=false, the synchronised fakesink prints a last-message for each buffer as it
    // becomes due.
    QString launch =
        QStringLiteral("-v rtspsrc location=%1 protocols=tcp latency=900 ! decodebin ! videoconvert ! tee name=t "
                       "t. ! queue ! fakesink name=mark sync=true silent=false t. ! queue ! ")
            .arg(QString::fromUtf8(location));
    // With ximagesink the frames are first scaled to the surface's size, so gst-launch draws the
    // same picture size as the preview.
    if (sink == QLatin1String("ximagesink"))
        launch += QStringLiteral("videoscale ! video/x-raw,width=%1,height=%2 ! ")
                      .arg(surface->width())
                      .arg(surface->height());
    launch += sink;
    const QStringList pipeline = launch.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QList<double> gstFirst;
    double gstShare = -1;
    // The loop runs runs+1 times. With runs=5, passes 0 to 4 time the first frame and pass 5
    // measures the CPU share instead.
    for (int i = 0; i <= runs; ++i) {
        QProcess gst;
        gst.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer t;
        t.start();
        gst.start(QStringLiteral("gst-launch-1.0"), pipeline);
        QByteArray seen;
        // Output is merged and accumulated in seen, because the marker may arrive split across
        // reads or on either channel.
        const bool ok = waitFor(
            [&] {
                seen += gst.readAll();
                return seen.contains("mark: last-message = chain");
            },
            15000);
        if (!ok) {
            out(QStringLiteral("gst-launch-1.0: no frame within 15 s: ") + QString::fromLocal8Bit(seen.right(400)));
            return 1;
        }
        if (i < runs) {
            gstFirst << double(t.elapsed());
        } else {
            // Keep its output drained so it never blocks on the pipe.
            QObject::connect(&gst, &QProcess::readyRead, [&gst] { gst.readAll(); });
            // As with the preview, the first second is skipped before the process's own utime and
            // stime are sampled through /proc.
            waitMs(1000);
            const double c0 = cpuSecondsOf(gst.processId());
            QElapsedTimer w;
            w.start();
            waitMs(seconds * 1000);
            gstShare = (cpuSecondsOf(gst.processId()) - c0) / (double(w.elapsed()) / 1000.0);
        }
        // Termination is asked for first; if the process has not finished within 3 s it is killed,
        // and the second wait collects it after the kill.
        gst.terminate();
        if (!gst.waitForFinished(3000))
            gst.kill();
        gst.waitForFinished(3000);
        waitMs(300);
    }
    out(QStringLiteral("gst-launch-1.0, start to first frame due on screen: ") + summary(gstFirst));
    out(QStringLiteral("gst-launch-1.0, CPU while playing: %1 % of one core (its fakesink prints every frame)")
            .arg(gstShare * 100, 0, 'f', 1));
    return 0;
}
