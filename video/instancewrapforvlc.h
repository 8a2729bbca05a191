#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class MediaEngine;
class MediaPlayer;
class QTimer;
class VideoSurface;

// Plays the camera's RTSP link in the camera panel's video area: opens a link on request,
// gives up when opening takes too long, reopens a stream that ended, and stops on request
// or on a player error.
class InstanceWrapForVLC : public QObject
{
    Q_OBJECT
public:
    InstanceWrapForVLC(QObject *parent, VideoSurface *videoOutput);
    ~InstanceWrapForVLC() override;

    // The engine's option list, in the order it is handed over.
    static QStringList engineOptions();

    MediaPlayer *mediaPlayer() const { return player; }
    QString url() const { return currentUrl; }
    bool isOpenTimerActive() const;
    bool isRestartTimerActive() const;

signals:
    void playerStoped();

public slots:
    void openUrl(QString url);
    void closeTransmission();
    void startRestartTimer();

private slots:
    void restartTransmisionInWidget();
    void setPlayerActive();
    void setPlayerInactive();
    void setPlayerOpening();
    void setPlayerError();
    void stopTimers();

private:
    MediaEngine *instance;
    MediaPlayer *player;
    VideoSurface *m_videoOutput;
    QTimer *openTimer;
    QTimer *restartTimer;
    QString currentUrl;
};
