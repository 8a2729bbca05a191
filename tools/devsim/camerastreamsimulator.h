#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>

class SimCamera;
typedef struct _GstRTSPServer GstRTSPServer;
typedef struct _GstRTSPClient GstRTSPClient;
typedef struct _GstRTSPContext GstRTSPContext;
typedef struct _GstRTSPMedia GstRTSPMedia;
typedef struct _GstRTSPMediaFactory GstRTSPMediaFactory;

// Whether the camera lets an account watch its stream. passwordText is what a link
// carries: either the 8-character digest the camera stores, or the plain password whose
// digest that is. The accounts are the camera's own (SimCamera), so an account added or
// changed through the control protocol plays at once.
bool cameraAcceptsStreamLogin(const SimCamera &camera, const QString &user, const QString &passwordText);

// The RTSP stream of one simulated camera: H.264 of a moving test picture with the
// camera's address and a running clock, served on the camera's address, port 554 (or the
// camera's "rtspPort"), at the path of the tool's access link:
//   rtsp://<ip>:554/user=<account>_password=<digest or password>_channel=1_stream=0.sdp?real_stream
// or, as some cameras hand it out over ONVIF, with "&" between the parts and no query:
//   rtsp://<ip>:554/user=<account>&password=<digest or password>&channel=1&stream=0.sdp
// A wrong account, password, channel or query does not play (401 or 404 to DESCRIBE).
// The picture is 640x360 at 15 frames/s unless the camera's JSON sets "streamWidth",
// "streamHeight" and "streamFps"; "rtspPort" replaces 554 (for cameras on loopback).
// The server goes away while the camera restarts and comes back on its new address.
//
// Fault options, from the camera's "faults" object, else the site-wide one (--fault):
//   "noStreamServer": true   the camera serves no stream at all (nothing listens on its
//                            RTSP port, though ONVIF still hands out the link)
//   "streamEndSeconds": N    every session is closed by the camera N s after PLAY
//   "streamHangSeconds": N   every session stops getting frames N s after PLAY; the
//                            connection stays open (a hung camera)
// Event lines: rtsp-listen ip= port=, rtsp-describe ip= user= status=, rtsp-play ip=,
// rtsp-end ip=, rtsp-hang ip=, rtsp-closed ip=.
class CameraStreamSimulator : public QObject
{
    Q_OBJECT
public:
    CameraStreamSimulator(SimCamera *camera, const QJsonObject &siteFaults, QObject *parent = nullptr);
    ~CameraStreamSimulator() override;

    bool listening() const { return m_sourceId != 0; }

    // Reached from the server's callbacks, on this object's thread.
    void clientConnected(GstRTSPClient *client);
    int describeStatus(GstRTSPContext *ctx);
    void playStarted(GstRTSPClient *client, GstRTSPMedia *media); // takes a reference to each
    void clientClosed(GstRTSPClient *client);                     // takes a reference

private:
    void start();
    void stop();
    double faultSeconds(const QString &key) const;
    QString ipText() const;

    SimCamera *m_camera;
    QJsonObject m_faults;
    int m_port = 554;
    QByteArray m_launch;
    GstRTSPServer *m_server = nullptr;
    GstRTSPMediaFactory *m_factory = nullptr;
    unsigned m_sourceId = 0;
    QSet<GstRTSPClient *> m_clients; // open connections (each holds a reference)
};
