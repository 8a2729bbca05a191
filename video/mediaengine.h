#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The media engine the preview plays through (GStreamer). It is made from the same kind of
// option list a player of network streams takes ("--rtsp-tcp", "--network-caching=900",
// ...) and applies the options it has an equivalent for; the others are kept but have no
// effect here.
class MediaEngine : public QObject
{
    Q_OBJECT
public:
    explicit MediaEngine(const QStringList &options, QObject *parent = nullptr);
    ~MediaEngine() override;

    // Starts GStreamer the first time a stream needs it, not when the engine is made: the
    // window shows without waiting for the media framework. False when it cannot start.
    static bool ensureInitialised();

    QStringList options() const { return m_options; }
    QStringList ignoredOptions() const { return m_ignored; }

    // What the options set.
    bool rtspOverTcp() const { return m_rtspOverTcp; }
    int networkLatencyMs() const { return m_latencyMs; } // -1: the engine's default
    bool audioEnabled() const { return m_audio; }
    bool dropLateFrames() const { return m_dropLateFrames; }

    // Name of the video sink element used to draw into a native window: "xvimagesink" when
    // the display offers an Xv port, else "ximagesink" (scaled by us); "fakesink" when the
    // platform has no X11 windows (offscreen tests, other window systems).
    QString videoSinkName() const;

private:
    QStringList m_options;
    QStringList m_ignored;
    bool m_rtspOverTcp = false;
    int m_latencyMs = -1;
    bool m_audio = true;
    bool m_dropLateFrames = false;
    mutable QString m_sinkName;
};
