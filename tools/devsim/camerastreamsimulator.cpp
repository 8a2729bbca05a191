// GLib's headers use "signals" as a field name; they come before Qt defines it as a keyword.
#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include "camerastreamsimulator.h"
#include "faultoverlay.h"
#include "simcamera.h"
#include "simlog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QJsonArray>
#include <QPair>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

// Each session gets its own encoder (media not shared), so the fault timers act on one
// client's picture only. The valve lets a fault stop the frames with the session open.
QByteArray launchLine(int width, int height, int fps)
{
    // Picks roughly one bit per 4000 pixel-frames, kept within 300..8000 kbit/s. For the default
    // 640x360 at 15 fps that is 640*360*15/4000 = 864 kbit/s.
    const int bitrateKbps = qBound(300, width * height * fps / 4000, 8000);
    // The arguments fill %1..%6 in order: width, height, frame rate, and clock font size
    // (height/20, at least 10, so 18 at 360 lines). Then come the keyframe interval, equal to the
    // frame rate (one keyframe a second), and the bitrate. The %H:%M:%S in the time format are not
    // digit placeholders, so arg() leaves them alone. The valve named valve is the element the
    // hang fault closes.
    return QStringLiteral("( videotestsrc is-live=true pattern=smpte horizontal-speed=3 "
                          "! video/x-raw,width=%1,height=%2,framerate=%3/1 "
                          "! clockoverlay name=clock halignment=left valignment=bottom shaded-background=true "
                          "  time-format=\"%H:%M:%S\" font-desc=\"Sans %4\" "
                          "! valve name=valve drop=false "
                          "! videoconvert "
                          "! x264enc tune=zerolatency speed-preset=ultrafast key-int-max=%5 bitrate=%6 "
                          "! rtph264pay name=pay0 pt=96 config-interval=1 )")
        .arg(width)
        .arg(height)
        .arg(fps)
        .arg(qMax(10, height / 20))
        .arg(fps)
        .arg(bitrateKbps)
        .toLatin1();
}

// Percent-encoding turns blanks and other unsafe characters into %XX, so a user name cannot split
// an event line. An empty name logs as an empty field.
QString fieldValue(const QString &text)
{
    // Event values never hold blanks.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The server accepts on the default GLib context (Qt's event loop) but handles each
// client's requests on a thread of its own; everything that touches the simulator's state
// is carried over to the Qt thread.
void clientConnectedCb(GstRTSPServer *, GstRTSPClient *client, gpointer self)
{
    // Runs on the context the server accepts on, so it can call into the simulator directly.
    static_cast<CameraStreamSimulator *>(self)->clientConnected(client);
}

// DESCRIBE needs its status before the client thread can answer, so this thread waits while the
// check runs on the simulator's thread. On that same thread a blocking queued call would wait on
// itself, hence the direct call there. The status stays 500 unless the lambda runs.
GstRTSPStatusCode preDescribeCb(GstRTSPClient *, GstRTSPContext *ctx, gpointer self)
{
    auto *sim = static_cast<CameraStreamSimulator *>(self);
    int status = GST_RTSP_STS_INTERNAL_SERVER_ERROR;
    QMetaObject::invokeMethod(
        sim, [sim, ctx, &status] { status = sim->describeStatus(ctx); },
        QThread::currentThread() == sim->thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
    return GstRTSPStatusCode(status);
}

// PLAY is only reported, not decided. The client and media get an extra reference each so they
// outlive the queued call, and playStarted drops both.
void playCb(GstRTSPClient *client, GstRTSPContext *ctx, gpointer self)
{
    auto *sim = static_cast<CameraStreamSimulator *>(self);
    g_object_ref(client);
    GstRTSPMedia *media = ctx->media ? GST_RTSP_MEDIA(g_object_ref(ctx->media)) : nullptr;
    QMetaObject::invokeMethod(
        sim, [sim, client, media] { sim->playStarted(client, media); }, Qt::QueuedConnection);
}

// The reference taken here keeps the client alive until clientClosed runs on the Qt thread and
// drops it.
void closedCb(GstRTSPClient *client, gpointer self)
{
    auto *sim = static_cast<CameraStreamSimulator *>(self);
    g_object_ref(client);
    QMetaObject::invokeMethod(
        sim, [sim, client] { sim->clientClosed(client); }, Qt::QueuedConnection);
}

// Qt's event loop on Linux is GLib's and iterates the default context the servers are
// attached to; with another dispatcher (QT_NO_GLIB=1) the context is iterated from a timer.
void ensureGlibContextRuns()
{
    // Only the first simulator decides; every later one relies on that first check and pump.
    static bool checked = false;
    if (checked)
        return;
    checked = true;
    if (QAbstractEventDispatcher::instance()->inherits("QEventDispatcherGlib"))
        return;
    // Parented to the application, so the pump lasts as long as the process. Every 5 ms it
    // dispatches all ready GLib sources without blocking (may_block FALSE).
    auto *pump = new QTimer(QCoreApplication::instance());
    QObject::connect(pump, &QTimer::timeout, [] {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    });
    pump->start(5);
}

// Passed to gst_rtsp_server_client_filter so that every client is taken off the server.
GstRTSPFilterResult removeClient(GstRTSPServer *, GstRTSPClient *, gpointer)
{
    return GST_RTSP_FILTER_REMOVE;
}

} // namespace

// An empty user never plays, whatever the camera's credential check would say.
bool cameraAcceptsStreamLogin(const SimCamera &camera, const QString &user, const QString &passwordText)
{
    return !user.isEmpty() && camera.checkCredentials(user, passwordText);
}

CameraStreamSimulator::CameraStreamSimulator(SimCamera *camera, const QJsonObject &siteFaults, QObject *parent)
    : QObject(parent)
    , m_camera(camera)
    , m_faults(faultOverlay(siteFaults, camera->spec().json))
{
    const QJsonObject json = camera->spec().json;
    // 554 unless the camera's JSON sets another port, as loopback cameras need.
    m_port = json.value(QStringLiteral("rtspPort")).toInt(554);
    // Size is clamped to 64..3840 by 64..2160 and rate to 1..60, so a JSON width of 10000 still
    // builds a 3840-wide stream.
    m_launch = launchLine(qBound(64, json.value(QStringLiteral("streamWidth")).toInt(640), 3840),
                          qBound(64, json.value(QStringLiteral("streamHeight")).toInt(360), 2160),
                          qBound(1, json.value(QStringLiteral("streamFps")).toInt(15), 60));
    // GStreamer is initialised once per process, before any server is built.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    ensureGlibContextRuns();
    // Going offline tears the server down; coming back rebuilds it on the camera's current
    // address.
    connect(camera, &SimCamera::wentOffline, this, &CameraStreamSimulator::stop);
    connect(camera, &SimCamera::cameBack, this, &CameraStreamSimulator::start);
    start();
}

CameraStreamSimulator::~CameraStreamSimulator()
{
    stop();
}

QString CameraStreamSimulator::ipText() const
{
    return m_camera->ip().toString();
}

double CameraStreamSimulator::faultSeconds(const QString &key) const
{
    return m_faults.value(key).toDouble(0);
}

// Always begins with stop(), so a camera back on a new address gets a fresh server bound there. No
// path is mounted here: describeStatus mounts each requested path once its login checks out.
void CameraStreamSimulator::start()
{
    stop();
    m_server = gst_rtsp_server_new();
    const QByteArray address = ipText().toLatin1();
    const QByteArray service = QByteArray::number(m_port);
    gst_rtsp_server_set_address(m_server, address.constData());
    gst_rtsp_server_set_service(m_server, service.constData());

    m_factory = gst_rtsp_media_factory_new();
    gst_rtsp_media_factory_set_launch(m_factory, m_launch.constData());
    gst_rtsp_media_factory_set_shared(m_factory, FALSE);
    // Clients may take RTP over the RTSP connection or over UDP.
    gst_rtsp_media_factory_set_protocols(m_factory,
                                         GstRTSPLowerTrans(GST_RTSP_LOWER_TRANS_TCP | GST_RTSP_LOWER_TRANS_UDP));

    g_signal_connect(m_server, "client-connected", G_CALLBACK(clientConnectedCb), this);
    // The server's sources run on the default GLib context, which Qt's event loop iterates.
    m_sourceId = gst_rtsp_server_attach(m_server, nullptr);
    // attach returns 0 when the server cannot be set up on this address and port. Server and
    // factory are kept until the next stop(), and listening() reports false.
    if (m_sourceId == 0) {
        SimLog::info(QStringLiteral("kvarel-devsim: no RTSP server on %1:%2").arg(ipText()).arg(m_port));
        return;
    }
    SimLog::event(QStringLiteral("rtsp-listen"),
                  {QStringLiteral("ip=") + ipText(), QStringLiteral("port=%1").arg(m_port)});
}

void CameraStreamSimulator::stop()
{
    // Returns at once when there is no server, so calling it twice or before start does nothing
    // more.
    if (!m_server)
        return;
    // A camera that goes away drops its connections with it.
    gst_rtsp_server_client_filter(m_server, removeClient, nullptr);
    // Handlers are disconnected before the reference goes, so no later signal of that client
    // queues work for this object.
    for (GstRTSPClient *client : qAsConst(m_clients)) {
        g_signal_handlers_disconnect_by_data(client, this);
        g_object_unref(client);
    }
    m_clients.clear();
    // Removing the source stops the server from accepting; the factory and server references
    // dropped next are this object's own.
    if (m_sourceId)
        g_source_remove(m_sourceId);
    m_sourceId = 0;
    g_object_unref(m_factory);
    m_factory = nullptr;
    g_object_unref(m_server);
    m_server = nullptr;
}

// Runs on the Qt thread (see clientConnectedCb). The set keeps its own reference, released in
// clientClosed or stop. The handlers carry this as their data, which is how stop and clientClosed
// find them again to disconnect.
void CameraStreamSimulator::clientConnected(GstRTSPClient *client)
{
    m_clients.insert(GST_RTSP_CLIENT(g_object_ref(client)));
    g_signal_connect(client, "pre-describe-request", G_CALLBACK(preDescribeCb), this);
    g_signal_connect(client, "play-request", G_CALLBACK(playCb), this);
    g_signal_connect(client, "closed", G_CALLBACK(closedCb), this);
}

int CameraStreamSimulator::describeStatus(GstRTSPContext *ctx)
{
    // The user part is lazy and the password greedy. So
    // /user=admin_password=a_b_channel=1_stream=0.sdp gives user admin and password a_b: the user
    // ends at the first _password=.
    static const QRegularExpression pathForm(
        QStringLiteral("^/user=(.*?)_password=(.*)_channel=(\\d+)_stream=(\\d+)\\.sdp$"));
    const QString path = QString::fromUtf8(ctx->uri->abspath);
    // A request with no query reads as an empty string, which is what the ampersand form requires.
    const QString query = QString::fromUtf8(ctx->uri->query);
    // The form some cameras hand out over ONVIF: the same parts joined by "&", no query.
    static const QRegularExpression ampersandForm(
        QStringLiteral("^/user=(.*?)&password=(.*)&channel=(\\d+)&stream=(\\d+)\\.sdp$"));
    QRegularExpressionMatch m = pathForm.match(path);
    // The underscore form needs the query to be exactly real_stream. The ampersand form is tried
    // only when that fails, and it needs no query at all.
    bool formOk = m.hasMatch() && query == QLatin1String("real_stream");
    if (!formOk) {
        m = ampersandForm.match(path);
        formOk = m.hasMatch() && query.isEmpty();
    }
    // A path that does not parse, or asks for a channel other than 1 or a stream other than 0 or
    // 1, stays 404. Only a well-formed link with a wrong login gives 401. Parts are compared as
    // text, so channel=01 is also 404.
    int status = GST_RTSP_STS_NOT_FOUND;
    QString user;
    if (formOk && m.captured(3) == QLatin1String("1") &&
        (m.captured(4) == QLatin1String("0") || m.captured(4) == QLatin1String("1"))) {
        // The link's parts arrive percent-encoded where a URL cannot carry them literally.
        user = QUrl::fromPercentEncoding(m.captured(1).toUtf8());
        const QString password = QUrl::fromPercentEncoding(m.captured(2).toUtf8());
        status = cameraAcceptsStreamLogin(*m_camera, user, password) ? GST_RTSP_STS_OK : GST_RTSP_STS_UNAUTHORIZED;
    }
    if (status == GST_RTSP_STS_OK) {
        // The setup requests that follow use this path plus the stream's control part.
        const QByteArray mount = QByteArray(ctx->uri->abspath);
        // Each accepted path gets its own mount sharing the one factory; the mount table keeps the
        // extra reference. If a factory already matches the path, nothing is added, and the
        // reference the match returned is given back.
        GstRTSPMountPoints *mounts = gst_rtsp_server_get_mount_points(m_server);
        GstRTSPMediaFactory *existing = gst_rtsp_mount_points_match(mounts, mount.constData(), nullptr);
        if (existing)
            g_object_unref(existing);
        else
            gst_rtsp_mount_points_add_factory(mounts, mount.constData(),
                                              GST_RTSP_MEDIA_FACTORY(g_object_ref(m_factory)));
        g_object_unref(mounts);
    }
    // Logged for every DESCRIBE, rejected ones included; user is empty when the link did not
    // parse.
    SimLog::event(QStringLiteral("rtsp-describe"),
                  {QStringLiteral("ip=") + ipText(), QStringLiteral("user=") + fieldValue(user),
                   QStringLiteral("status=%1").arg(status)});
    return status;
}

void CameraStreamSimulator::playStarted(GstRTSPClient *client, GstRTSPMedia *media)
{
    // Owns one reference to each; the timers below take their own.
    const auto release = [client, media] {
        if (media)
            g_object_unref(media);
        g_object_unref(client);
    };
    // A client closed, or dropped by stop(), between PLAY and this queued call is no longer
    // tracked and gets no fault timers.
    if (!m_clients.contains(client)) {
        release();
        return;
    }
    SimLog::event(QStringLiteral("rtsp-play"), {QStringLiteral("ip=") + ipText()});
    // A missing or non-number key reads as 0, which leaves the fault off; 2.5 gives a 2500 ms
    // timer.
    const double endAfter = faultSeconds(QStringLiteral("streamEndSeconds"));
    if (endAfter > 0) {
        g_object_ref(client);
        // The timer's context is this object, so it never fires after the simulator is destroyed.
        // The m_clients check skips a client that has closed by then.
        QTimer::singleShot(int(endAfter * 1000), this, [this, client] {
            if (m_clients.contains(client)) {
                SimLog::event(QStringLiteral("rtsp-end"), {QStringLiteral("ip=") + ipText()});
                gst_rtsp_client_close(client);
            }
            g_object_unref(client);
        });
    }
    const double hangAfter = faultSeconds(QStringLiteral("streamHangSeconds"));
    // Skipped when playCb found no media in the context.
    if (hangAfter > 0 && media) {
        g_object_ref(media);
        g_object_ref(client);
        QTimer::singleShot(int(hangAfter * 1000), this, [this, client, media] {
            if (m_clients.contains(client)) {
                // get_element hands back a reference, released below. With drop set, the valve
                // discards every later buffer, so the client keeps its session but sees no new
                // frames.
                GstElement *bin = gst_rtsp_media_get_element(media);
                if (GstElement *valve = gst_bin_get_by_name(GST_BIN(bin), "valve")) {
                    g_object_set(valve, "drop", TRUE, nullptr);
                    gst_object_unref(valve);
                    SimLog::event(QStringLiteral("rtsp-hang"), {QStringLiteral("ip=") + ipText()});
                }
                gst_object_unref(bin);
            }
            g_object_unref(media);
            g_object_unref(client);
        });
    }
    release();
}

void CameraStreamSimulator::clientClosed(GstRTSPClient *client)
{
    // Owns one reference to client.
    if (m_clients.contains(client)) {
        // A client still tracked gives up the set's reference and its handlers here. One already
        // dropped by stop() skips this block.
        m_clients.remove(client);
        g_signal_handlers_disconnect_by_data(client, this);
        SimLog::event(QStringLiteral("rtsp-closed"), {QStringLiteral("ip=") + ipText()});
        g_object_unref(client);
    }
    // Releases the reference closedCb took, whether or not the client was still tracked.
    g_object_unref(client);
}
