#pragma once

#include "camera/cameraprotocol.h"
#include "sitespec.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTcpServer>

class AddressManager;
class CameraBlockStore;
class QTcpSocket;
class SimCamera;

// The cameras' side of the camera control protocol (docs/camera-protocol.md): one TCP
// server on the login port of the any-address; the local address of a connection tells
// which camera it is for. Each camera keeps its blocks in a CameraBlockStore and its
// accounts in its SimCamera. A device control restart applies the settings written since
// the last restart: sessions drop, the camera is silent for its restart time and comes
// back under its new fixed address or one from the site's DHCP pool.
//
// Site JSON keys: "cameraControlPort" (default 34567), "restartDelayMs" (from an accepted
// restart request to the camera going down, default 300). Device JSON keys: those of
// CameraBlockStore and SimCamera (accounts), "restartSeconds" (overrides the site's).
//
// Faults, site-wide in "faults" (or --fault key=value) and per camera in the device's
// "faults" object (which wins):
//   "cameraSilent": true            accepts connections and never answers
//   "cameraSilentAfterLogin": true  answers the login, then nothing
//   "cameraWriteResult": N | {"20": N, ...}   writes (of all / those commands) are not
//                                   applied and answer N (e.g. -10005)
//   "cameraReadFail": true | [20, 43]         reads answer a failure (result 0)
//   "cameraReadLength": N | {"82": N}         reads return N bytes (a wrong length)
//   "cameraRestartRefused": true    the device control answers 0 and nothing restarts
//
// Events: camera-login, camera-logout, camera-read, camera-write, camera-control,
// camera-session-closed, camera-bad-frame (each with mac=...; restart and return are
// SimCamera's camera-restart / camera-back). camera-login, camera-write and camera-control
// end with proto=maker or proto=onvif: the protocol that reached the camera.
class CameraControlSimulator : public QObject
{
    Q_OBJECT
public:
    CameraControlSimulator(const SiteSpec &site, const QList<SimCamera *> &cameras, AddressManager *addresses,
                           QObject *parent = nullptr);
    ~CameraControlSimulator() override;

    bool listen();
    quint16 port() const { return m_port; }
    CameraBlockStore *store(SimCamera *camera) const { return m_stores.value(camera); }

    // The same camera reached by another protocol (ONVIF): its logins, block writes and
    // restarts go through here, so that the faults, the address checks, the restart and
    // the event lines are the same whichever protocol asked. proto names the protocol in
    // the event lines ("proto=maker" for the camera control protocol).
    void logLogin(SimCamera *camera, const QString &user, qint32 result, const QString &proto);
    // extra: fields added at the end of the camera-write line.
    qint32 writeBlock(SimCamera *camera, int command, int channel, const QByteArray &data, QString *user,
                      const QString &proto, const QStringList &extra = {});
    // The event line of a write that changes the camera without one of its blocks.
    void logWrite(SimCamera *camera, int command, int channel, qint32 result, const QString &proto,
                  const QStringList &extra = {});
    int restartMs(SimCamera *camera) const { return m_restartMs.value(camera); }
    // Answers the restart request: 1 when the camera restarts (after restartDelayMs), 0 when
    // the cameraRestartRefused fault refuses it.
    qint32 requestRestart(SimCamera *camera, const QString &proto);

private:
    struct Faults
    {
        bool silent = false;
        bool silentAfterLogin = false;
        QHash<int, qint32> writeResult; // command (or -1 for all) -> result
        QSet<int> readFail;             // commands (or -1 for all)
        QHash<int, int> readLength;     // command (or -1 for all) -> length
        bool restartRefused = false;
    };

    struct Connection
    {
        QTcpSocket *socket = nullptr;
        SimCamera *camera = nullptr;
        QByteArray buffer;
        QString user;
        bool loggedIn = false;
        bool held = false; // read and never answered: camera away, or a silence fault
    };

    void acceptConnections();
    void readRequests(Connection *c);
    void handle(Connection *c, const CameraProtocol::Frame &request);
    void handleLogin(Connection *c, const CameraProtocol::Frame &request);
    void handleLogout(Connection *c, const CameraProtocol::Frame &request);
    void handleRead(Connection *c, const CameraProtocol::Frame &request);
    void handleWrite(Connection *c, const CameraProtocol::Frame &request);
    void handleControl(Connection *c, const CameraProtocol::Frame &request);
    // The request's body as decode reads it; nothing, and the request refused, when it
    // cannot be read.
    template <typename Decode> auto bodyOf(Connection *c, const CameraProtocol::Frame &request, Decode decode);
    // A network block write that would take the camera off the site or onto an address
    // that is taken.
    bool movesElsewhere(int command, const QByteArray &data, SimCamera *camera) const;
    void answer(Connection *c, quint8 type, quint32 sequence, const QByteArray &payload);
    void closeSessions(SimCamera *camera);
    void releaseHeld(SimCamera *camera);
    void restartCamera(SimCamera *camera);
    bool addressAllowed(const QHostAddress &address, SimCamera *camera) const;
    QHostAddress dhcpAddressFor(SimCamera *camera);
    static Faults readFaults(const QJsonObject &faults);
    static QString macOf(SimCamera *camera);

    SiteSpec m_site;
    QList<SimCamera *> m_cameras;
    AddressManager *m_addresses;
    quint16 m_port;
    QHash<SimCamera *, CameraBlockStore *> m_stores;
    QHash<SimCamera *, Faults> m_faults;
    QHash<SimCamera *, int> m_restartMs;
    QHash<QTcpSocket *, Connection *> m_connections;
    QHash<SimCamera *, QHostAddress> m_leases; // DHCP addresses handed out
    quint32 m_nextPoolOffset = 0;
    int m_restartDelayMs = 300;
    // Last, so it goes first: the connections' sockets are its children, and each one
    // takes its Connection out of m_connections as it goes.
    QTcpServer m_server;
};
