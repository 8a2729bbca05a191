// GLib's headers use "signals" as a name; they come before Qt makes it a keyword.
#include <gst/gst.h>
#include <gst/video/videooverlay.h>

#include "video/mediaengine.h"
#include "video/mediaplayer.h"
#include "video/mediasource.h"
#include "video/videologging.h"
#include "video/videosurface.h"

#include <atomic>

namespace {

bool hasProperty(gpointer object, const char *name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(object), name) != nullptr;
}

QByteArray capsName(GstPad *pad)
{
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    QByteArray name;
    if (caps && gst_caps_get_size(caps) > 0) {
        const GstStructure *s = gst_caps_get_structure(caps, 0);
        name = gst_structure_get_name(s);
        if (const char *media = gst_structure_get_string(s, "media"))
            name += QByteArray("/media=") + media;
    }
    if (caps)
        gst_caps_unref(caps);
    return name;
}

} // namespace

// One stream being played: the pipeline and what its threads share with the player. It is
// deleted only after the pipeline is back in the NULL state, when no thread of the engine
// can reach it any more.
struct MediaSession
{
    MediaPlayer *player = nullptr;
    quint64 id = 0;
    bool audio = true;
    guintptr window = 0;
    GstElement *pipeline = nullptr;
    GstElement *decoder = nullptr;
    GstElement *videoOut = nullptr;
    GstElement *sink = nullptr;
    GstElement *sizeFilter = nullptr; // set when the picture is scaled before the sink
    GstElement *source = nullptr;     // these two, like the others, belong to the pipeline once built
    GstElement *convert = nullptr;
    std::atomic<int> frames{0};
    std::atomic<qint64> lastFrameUs{0};
    std::atomic<bool> videoLinked{false};
    std::atomic<bool> sourceLinked{false};

    void post(MediaPlayer::Report what, const QString &text = QString())
    {
        MediaPlayer *p = player;
        const quint64 session = id;
        QMetaObject::invokeMethod(
            p, [p, session, what, text] { p->report(session, what, text); }, Qt::QueuedConnection);
    }

    // The source for the location, the pipeline and the elements of the video output;
    // false, with the failure reported, when one of them cannot be made.
    bool makeElements(const QByteArray &location, const QString &sinkName)
    {
        GError *err = nullptr;
        source = gst_element_make_from_uri(GST_URI_SRC, location.constData(), "source", &err);
        if (!source) {
            post(MediaPlayer::Report::Failure, QString::fromUtf8(err ? err->message : "no source for this location"));
            g_clear_error(&err);
            return false;
        }
        pipeline = gst_pipeline_new("preview");
        decoder = gst_element_factory_make("decodebin", "decoder");
        sink = gst_element_factory_make(sinkName.toLatin1().constData(), "videosink");
        convert = gst_element_factory_make("videoconvert", nullptr);
        videoOut = gst_bin_new("videoout");
        if (decoder && sink && convert)
            return true;
        for (GstElement *e : {source, convert, decoder, sink, videoOut})
            if (e)
                gst_object_unref(gst_object_ref_sink(e));
        source = convert = decoder = sink = videoOut = nullptr;
        post(MediaPlayer::Report::Failure,
             QStringLiteral("missing GStreamer elements (decodebin, videoconvert, ") + sinkName + QLatin1Char(')'));
        return false;
    }

    // [videoscale ! capsfilter !] videoconvert ! sink, in the video output bin behind its
    // "sink" pad; every frame that reaches the sink is counted.
    void buildVideoOutput(const QString &sinkName, bool dropLateFrames)
    {
        GstElement *first = convert;
        if (sinkName == QLatin1String("ximagesink")) {
            GstElement *scale = gst_element_factory_make("videoscale", nullptr);
            sizeFilter = gst_element_factory_make("capsfilter", nullptr);
            g_object_set(scale, "add-borders", TRUE, nullptr);
            gst_bin_add_many(GST_BIN(videoOut), scale, sizeFilter, convert, sink, nullptr);
            gst_element_link_many(scale, sizeFilter, convert, sink, nullptr);
            first = scale;
        } else {
            gst_bin_add_many(GST_BIN(videoOut), convert, sink, nullptr);
            gst_element_link(convert, sink);
        }
        GstPad *firstPad = gst_element_get_static_pad(first, "sink");
        gst_element_add_pad(videoOut, gst_ghost_pad_new("sink", firstPad));
        gst_object_unref(firstPad);

        g_object_set(sink, "qos", TRUE, "max-lateness", gint64(dropLateFrames ? 20 * GST_MSECOND : -1), nullptr);
        if (hasProperty(sink, "handle-events"))
            g_object_set(sink, "handle-events", FALSE, nullptr);
        if (hasProperty(sink, "force-aspect-ratio"))
            g_object_set(sink, "force-aspect-ratio", TRUE, nullptr);
        GstPad *sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(sinkPad, GST_PAD_PROBE_TYPE_BUFFER, &MediaSession::frameArrived, this, nullptr);
        gst_object_unref(sinkPad);
    }

    // What the engine's options ask of the source: RTSP over TCP, its latency, and which
    // streams it delivers.
    void configureSource(const MediaEngine &engine)
    {
        if (hasProperty(source, "protocols") && engine.rtspOverTcp())
            gst_util_set_object_arg(G_OBJECT(source), "protocols", "tcp");
        if (hasProperty(source, "latency") && engine.networkLatencyMs() >= 0)
            g_object_set(source, "latency", guint(engine.networkLatencyMs()), nullptr);
        if (g_signal_lookup("select-stream", G_OBJECT_TYPE(source)))
            g_signal_connect(source, "select-stream", G_CALLBACK(&MediaSession::selectStream), this);
    }

    // Source, decoder and video output into the pipeline, linked now where the pads exist
    // and as they appear otherwise.
    void assemble()
    {
        gst_bin_add_many(GST_BIN(pipeline), source, decoder, videoOut, nullptr);
        if (GstPad *always = gst_element_get_static_pad(source, "src")) {
            gst_object_unref(always);
            gst_element_link(source, decoder);
        } else {
            g_signal_connect(source, "pad-added", G_CALLBACK(&MediaSession::sourcePadAdded), this);
        }
        g_signal_connect(decoder, "pad-added", G_CALLBACK(&MediaSession::decodedPadAdded), this);
    }

    // Every bus message is handled on the thread that posts it; then the stream starts.
    void start()
    {
        GstBus *bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, &MediaSession::busMessage, this, nullptr);
        gst_object_unref(bus);
        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            post(MediaPlayer::Report::Failure, QStringLiteral("the stream cannot be started"));
    }

    void linkToDiscard(GstPad *pad)
    {
        GstElement *discard = gst_element_factory_make("fakesink", nullptr);
        g_object_set(discard, "async", FALSE, "sync", FALSE, nullptr);
        gst_bin_add(GST_BIN(pipeline), discard);
        gst_element_sync_state_with_parent(discard);
        GstPad *sinkPad = gst_element_get_static_pad(discard, "sink");
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }

    static gboolean selectStream(GstElement *, guint, GstCaps *caps, gpointer data)
    {
        auto *s = static_cast<MediaSession *>(data);
        if (s->audio || !caps || gst_caps_get_size(caps) == 0)
            return TRUE;
        const char *media = gst_structure_get_string(gst_caps_get_structure(caps, 0), "media");
        return !(media && g_strcmp0(media, "audio") == 0);
    }

    static void sourcePadAdded(GstElement *, GstPad *pad, gpointer data)
    {
        auto *s = static_cast<MediaSession *>(data);
        const QByteArray name = capsName(pad);
        const bool wanted = !name.contains("media=audio") || s->audio;
        if (wanted && !s->sourceLinked.exchange(true)) {
            GstPad *decoderPad = gst_element_get_static_pad(s->decoder, "sink");
            if (gst_pad_link(pad, decoderPad) != GST_PAD_LINK_OK)
                s->post(MediaPlayer::Report::Failure,
                        QStringLiteral("source pad not linked: ") + QString::fromLatin1(name));
            gst_object_unref(decoderPad);
            return;
        }
        s->linkToDiscard(pad);
    }

    static void decodedPadAdded(GstElement *, GstPad *pad, gpointer data)
    {
        auto *s = static_cast<MediaSession *>(data);
        if (capsName(pad).startsWith("video/") && !s->videoLinked.exchange(true)) {
            GstPad *outPad = gst_element_get_static_pad(s->videoOut, "sink");
            if (gst_pad_link(pad, outPad) != GST_PAD_LINK_OK)
                s->post(MediaPlayer::Report::Failure, QStringLiteral("video not linked"));
            gst_object_unref(outPad);
            return;
        }
        s->linkToDiscard(pad);
    }

    static GstPadProbeReturn frameArrived(GstPad *, GstPadProbeInfo *, gpointer data)
    {
        auto *s = static_cast<MediaSession *>(data);
        s->lastFrameUs = g_get_monotonic_time();
        // The sink draws in the thread that delivers the frames: when the second frame
        // arrives, the first one has been drawn.
        if (s->frames.fetch_add(1) + 1 == 2)
            s->post(MediaPlayer::Report::FirstFrame);
        return GST_PAD_PROBE_OK;
    }

    static GstBusSyncReply busMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *s = static_cast<MediaSession *>(data);
        if (gst_is_video_overlay_prepare_window_handle_message(message)) {
            if (s->window)
                gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(GST_MESSAGE_SRC(message)), s->window);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
            GError *err = nullptr;
            gst_message_parse_error(message, &err, nullptr);
            s->post(MediaPlayer::Report::Failure, QString::fromUtf8(err ? err->message : "error"));
            g_clear_error(&err);
        } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
            s->post(MediaPlayer::Report::EndOfStream);
        }
        // Nobody pops the bus: every message is handled here and dropped.
        return GST_BUS_DROP;
    }
};

MediaPlayer::MediaPlayer(MediaEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    connect(&m_stallTimer, &QTimer::timeout, this, &MediaPlayer::checkStall);
}

MediaPlayer::~MediaPlayer()
{
    teardown();
}

void MediaPlayer::setVideoWidget(VideoSurface *surface)
{
    if (m_surface)
        disconnect(m_surface, nullptr, this, nullptr);
    m_surface = surface;
    if (surface) {
        connect(surface, &VideoSurface::exposed, this, &MediaPlayer::exposeSurface);
        connect(surface, &VideoSurface::resized, this, &MediaPlayer::resizeOutput);
    }
}

int MediaPlayer::framesShown() const
{
    return m_session ? m_session->frames.load() : 0;
}

void MediaPlayer::open(MediaSource *source)
{
    teardown();
    if (!source)
        return;
    MediaEngine::ensureInitialised();
    auto *s = new MediaSession;
    s->player = this;
    s->id = ++m_sessionCounter;
    s->audio = m_engine->audioEnabled();
    m_session = s;
    setState(Opening);
    s->post(Report::Opening);

    QString sinkName = m_engine->videoSinkName();
    if (!m_surface)
        sinkName = QStringLiteral("fakesink");
    if (!s->makeElements(source->location(), sinkName))
        return;
    s->buildVideoOutput(sinkName, m_engine->dropLateFrames());
    s->configureSource(*m_engine);
    s->assemble();
    if (m_surface && sinkName != QLatin1String("fakesink")) {
        s->window = guintptr(m_surface->winId());
        m_surface->setOverlayActive(true);
        resizeOutput(m_surface->size() * m_surface->devicePixelRatioF());
    }
    s->start();
}

void MediaPlayer::stop()
{
    const bool wasActive = m_session != nullptr || m_state == Playing || m_state == Opening;
    teardown();
    if (wasActive)
        setState(Stopped);
}

void MediaPlayer::teardown()
{
    m_stallTimer.stop();
    MediaSession *s = m_session;
    m_session = nullptr;
    if (s) {
        if (s->pipeline) {
            // Joins the engine's threads; after this no callback can see the session.
            gst_element_set_state(s->pipeline, GST_STATE_NULL);
            GstBus *bus = gst_element_get_bus(s->pipeline);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_object_unref(s->pipeline);
        }
        delete s;
    }
    if (m_surface)
        m_surface->setOverlayActive(false);
}

void MediaPlayer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void MediaPlayer::report(quint64 session, Report what, const QString &text)
{
    if (!m_session || m_session->id != session)
        return; // from a stream that was stopped or replaced since
    switch (what) {
    case Report::Opening:
        emit opening();
        break;
    case Report::FirstFrame:
        if (m_state != Opening)
            break;
        setState(Playing);
        m_stallTimer.start(qBound(50, m_stallLimitMs / 4, 1000));
        emit playing();
        break;
    case Report::EndOfStream:
        qCDebug(lcVideo) << "MediaPlayer::report : end of stream";
        teardown();
        setState(Ended);
        emit end();
        break;
    case Report::Failure:
        // Error texts of the engine may quote the link; its password never reaches the log.
        m_lastError = MediaSource::withoutSecrets(text);
        qCWarning(lcVideo).noquote() << "MediaPlayer::report : ERROR" << m_lastError;
        teardown();
        setState(Error);
        emit error();
        break;
    }
}

void MediaPlayer::checkStall()
{
    if (!m_session || m_state != Playing)
        return;
    const qint64 silentMs = (g_get_monotonic_time() - m_session->lastFrameUs.load()) / 1000;
    if (silentMs < m_stallLimitMs)
        return;
    // A live stream that stays open without frames (camera hung, cable pulled) would
    // freeze the picture for good; it counts as ended so the caller can reopen it.
    qCWarning(lcVideo) << "MediaPlayer::checkStall : no frame for" << silentMs << "ms, the stream counts as ended";
    teardown();
    setState(Ended);
    emit end();
}

void MediaPlayer::exposeSurface()
{
    if (m_session && m_session->sink && GST_IS_VIDEO_OVERLAY(m_session->sink))
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_session->sink));
}

void MediaPlayer::resizeOutput(const QSize &pixels)
{
    if (!m_session)
        return;
    if (m_session->sizeFilter && pixels.width() > 1 && pixels.height() > 1) {
        GstCaps *caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, pixels.width(), "height", G_TYPE_INT,
                                            pixels.height(), "pixel-aspect-ratio", GST_TYPE_FRACTION, 1, 1, nullptr);
        g_object_set(m_session->sizeFilter, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
    exposeSurface();
}
