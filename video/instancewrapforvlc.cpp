/*
 * Wraps a MediaEngine and the MediaPlayer that draws into one VideoSurface, and keeps a stream
 * going with two timers. openUrl stops the player, arms openTimer with the open limit and opens
 * the URL. Reaching the playing state stops both timers, while a player error or an expired
 * openTimer stops everything and emits playerStoped. When the player reports its end, restartTimer
 * starts, and on its timeout the URL is opened again unless the player is already playing.
 * closeTransmission, setPlayerInactive and stopTimers let callers stop with or without the signal
 * and with or without stopping the player.
 */
#include "video/instancewrapforvlc.h"
#include "base/timings.h"
#include "video/mediaengine.h"
#include "video/mediaplayer.h"
#include "video/mediasource.h"
#include "video/videologging.h"
#include "video/videosurface.h"

#include <QTimer>

InstanceWrapForVLC::InstanceWrapForVLC(QObject *parent, VideoSurface *videoOutput)
    : QObject(parent)
    , m_videoOutput(videoOutput)
{
    openTimer = new QTimer(this);
    restartTimer = new QTimer(this);

    instance = new MediaEngine(engineOptions(), this);
    // The player is parented to the engine, so it is deleted together with the engine.
    player = new MediaPlayer(instance, instance);
    player->setVideoWidget(videoOutput);
    player->setStallLimitMs(timings().playerStallMs);

    // openUrl always restarts the open timer with the open limit.
    openTimer->setInterval(8000);
    // The delay between the end of a stream and the next attempt to open it.
    restartTimer->setInterval(timings().playerReopenMs);

    connect(player, &MediaPlayer::end, this, &InstanceWrapForVLC::startRestartTimer);
    connect(restartTimer, &QTimer::timeout, this, &InstanceWrapForVLC::restartTransmisionInWidget);
    connect(player, &MediaPlayer::error, this, &InstanceWrapForVLC::setPlayerError);
    connect(player, &MediaPlayer::opening, this, &InstanceWrapForVLC::setPlayerOpening);
    connect(player, &MediaPlayer::playing, this, &InstanceWrapForVLC::setPlayerActive);
    // An open that does not reach playing within the limit is handled exactly like a player error.
    connect(openTimer, &QTimer::timeout, this, &InstanceWrapForVLC::setPlayerError);
}

InstanceWrapForVLC::~InstanceWrapForVLC()
{
    // The timers and the engine are children of the wrapper, the player a child of the
    // engine: they go with it. The timers stop first, so no late timeout reaches a wrapper
    // on its way out.
    openTimer->stop();
    restartTimer->stop();
}

QStringList InstanceWrapForVLC::engineOptions()
{
    // Options handed to MediaEngine: no interface, no audio, no on-screen text, RTSP over TCP, and
    // 900 ms of network caching, with late frames dropped.
    return {QStringLiteral("--intf=dummy"),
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
}

bool InstanceWrapForVLC::isOpenTimerActive() const
{
    return openTimer->isActive();
}

bool InstanceWrapForVLC::isRestartTimerActive() const
{
    return restartTimer->isActive();
}

void InstanceWrapForVLC::openUrl(QString url)
{
    // An empty URL is ignored and currentUrl is left unchanged, so a later restart reopens the
    // previous stream.
    if (url.isEmpty())
        return;
    currentUrl = url;
    // Stops the player first, so that a running stream is not opened on top of.
    player->stop();
    openTimer->start(timings().playerOpenLimitMs);
    MediaSource media(url, instance); // read by the player as it opens, not kept
    player->open(&media);
}

void InstanceWrapForVLC::setPlayerOpening()
{
}

void InstanceWrapForVLC::setPlayerActive()
{
    openTimer->stop();
    restartTimer->stop();
}

void InstanceWrapForVLC::setPlayerError()
{
    openTimer->stop();
    restartTimer->stop();
    // Stops the player as well, so the stream does not try to go on after an error or a time-out.
    player->stop();
    emit playerStoped();
}

void InstanceWrapForVLC::startRestartTimer()
{
    restartTimer->stop();
    // Restarts the countdown from the full reopen interval each time an end is reported.
    restartTimer->start();
}

void InstanceWrapForVLC::restartTransmisionInWidget()
{
    restartTimer->stop();
    qCDebug(lcVideo) << " ! ! ! - restarting transmision in widget 1";
    // Reopens only when the player is not already playing again, for example after it recovered on
    // its own.
    if (player->state() != MediaPlayer::Playing)
        openUrl(currentUrl);
}

void InstanceWrapForVLC::closeTransmission()
{
    // closeTransmission alone checks for a player before using it; stopping the player here is
    // what sets it apart from setPlayerInactive.
    if (player)
        player->stop();
    openTimer->stop();
    restartTimer->stop();
    emit playerStoped();
}

void InstanceWrapForVLC::setPlayerInactive()
{
    openTimer->stop();
    restartTimer->stop();
    emit playerStoped();
}

void InstanceWrapForVLC::stopTimers()
{
    openTimer->stop();
    restartTimer->stop();
}
