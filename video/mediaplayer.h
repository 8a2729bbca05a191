#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>

class MediaEngine;
class MediaSource;
class VideoSurface;
struct MediaSession;

// Plays one source at a time into a VideoSurface. The engine reports on its own threads;
// every report reaches this object as a queued call on its thread and is dropped when it
// belongs to a stream that has been stopped or replaced since.
//
// Events: opening() when a source starts opening, playing() when its first frame is on
// screen, end() when the stream ended (closed by the peer, or a live stream that delivered
// no frame for stallLimitMs()), error() when it failed.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    // Numbered as the player states of libVLC, which callers compare against.
    enum State { Idle = 0, Opening = 1, Buffering = 2, Playing = 3, Paused = 4, Stopped = 5, Ended = 6, Error = 7 };
    Q_ENUM(State)

    explicit MediaPlayer(MediaEngine *engine, QObject *parent = nullptr);
    ~MediaPlayer() override;

    void setVideoWidget(VideoSurface *surface);
    VideoSurface *videoWidget() const { return m_surface; }

    // Stops what plays and starts playing source (not owned; only read here, not kept).
    void open(MediaSource *source);
    void stop();
    State state() const { return m_state; }

    void setStallLimitMs(int ms) { m_stallLimitMs = ms; }
    int stallLimitMs() const { return m_stallLimitMs; }
    QString lastError() const { return m_lastError; }
    int framesShown() const; // of the current stream

signals:
    void opening();
    void playing();
    void end();
    void error();
    void stateChanged(MediaPlayer::State state);

private:
    friend struct MediaSession;
    enum class Report { Opening, FirstFrame, EndOfStream, Failure };
    void report(quint64 session, Report what, const QString &text);
    void teardown();
    void setState(State state);
    void checkStall();
    void exposeSurface();
    void resizeOutput(const QSize &pixels);

    MediaEngine *m_engine;
    QPointer<VideoSurface> m_surface;
    MediaSession *m_session = nullptr;
    quint64 m_sessionCounter = 0;
    State m_state = Idle;
    int m_stallLimitMs = 4000;
    QTimer m_stallTimer;
    QString m_lastError;
};
