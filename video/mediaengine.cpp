// GLib's headers use "signals" as a name; they come before Qt makes it a keyword.
#include <gst/gst.h>

#include "video/mediaengine.h"
#include "video/videologging.h"

#include <QGuiApplication>

MediaEngine::MediaEngine(const QStringList &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
{
    // GStreamer itself starts with the first stream (ensureInitialised): reading its plugin
    // registry is most of what the preview costs a program that has not shown a picture yet.
    const QString cachingPrefix = QStringLiteral("--network-caching=");
    for (const QString &option : options) {
        if (option == QLatin1String("--rtsp-tcp")) {
            m_rtspOverTcp = true;
        } else if (option.startsWith(cachingPrefix)) {
            bool ok = false;
            const int ms = option.mid(cachingPrefix.size()).toInt(&ok);
            if (ok && ms >= 0)
                m_latencyMs = ms;
            else
                m_ignored << option;
        } else if (option == QLatin1String("--no-audio")) {
            m_audio = false;
        } else if (option == QLatin1String("--drop-late-frames")) {
            m_dropLateFrames = true;
        } else {
            m_ignored << option;
        }
    }
}

MediaEngine::~MediaEngine() = default;

bool MediaEngine::ensureInitialised()
{
    if (gst_is_initialized())
        return true;
    GError *err = nullptr;
    if (!gst_init_check(nullptr, nullptr, &err)) {
        qCWarning(lcVideo) << "MediaEngine::ensureInitialised : gst_init" << (err ? err->message : "");
        g_clear_error(&err);
        return false;
    }
    return true;
}

QString MediaEngine::videoSinkName() const
{
    if (!m_sinkName.isEmpty())
        return m_sinkName;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        m_sinkName = QStringLiteral("fakesink");
        qCDebug(lcVideo) << "MediaEngine::videoSinkName : no X11 windows on" << QGuiApplication::platformName()
                         << ", frames are decoded but not drawn";
        return m_sinkName;
    }
    m_sinkName = QStringLiteral("ximagesink");
    ensureInitialised();
    if (GstElement *xv = gst_element_factory_make("xvimagesink", nullptr)) {
        // Opening the display tells whether the server has a usable Xv port.
        gst_object_ref_sink(xv);
        if (gst_element_set_state(xv, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE)
            m_sinkName = QStringLiteral("xvimagesink");
        gst_element_set_state(xv, GST_STATE_NULL);
        gst_object_unref(xv);
    }
    return m_sinkName;
}
