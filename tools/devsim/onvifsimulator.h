#pragma once

#include "onvifservices.h"
#include "simhttpserver.h"
#include "sitespec.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>

class CameraControlSimulator;
class SimCamera;

// The cameras' ONVIF services over HTTP: one server on port 80 of the any-address (the
// site key "onvifPort" moves it, for cameras on loopback); the address a client connects
// to tells which camera it is for. Every camera that answers the WS-Discovery probe serves
//   http://<ip>/onvif/device_service    device management (the XAddrs of its ProbeMatch)
//   http://<ip>/onvif/media_service     media (profiles, stream link, OSD)
//   http://<ip>/onvif/imaging_service   imaging (IR cut filter)
// in SOAP 1.2. Every operation but GetSystemDateAndTime needs a WS-Security UsernameToken
// with PasswordDigest of one of the camera's accounts (the same accounts the camera
// control protocol and the stream use); PasswordText is refused, and so is a Created more
// than 5 minutes from the camera's clock. The settings are the camera's blocks
// (CameraBlockStore): a write here is a write there, through CameraControlSimulator, with
// its faults, address checks, restart and event lines (proto=onvif).
//
// Quirks of real cameras, fault options: site-wide in "faults" (or --fault key=value), per
// camera in the camera's "faults" object (which wins):
//   "clockOffsetSeconds": N        the camera's clock runs N s ahead (negative: behind)
//   "onvifHttpDigestOnly": true    HTTP Digest instead of the UsernameToken: 401 with a
//                                  Digest challenge unless the request carries valid
//                                  HTTP Digest credentials
//   "onvifAuthFailStatus": 400     HTTP status of the NotAuthorized fault (400, 401 or 500)
//   "onvifDeviceInfoNoAuth": true  GetDeviceInformation needs no login
//   "onvifMissing": ["SetOSD", ...]  operations the camera lacks (ActionNotSupported)
//   "onvifNoImaging": true         no imaging service (not announced, its address 404)
//   "onvifHttpLateSeconds": N      after a restart HTTP refuses connections N s longer
//                                  than the camera's other services
//   "onvifStreamUriAmpersand": true  the stream link's parts joined by "&" with no "?"
//                                  (rtsp://<ip>:554/user=admin&password=...&channel=1&stream=0.sdp)
//   "onvifLenient": true           an operation's own arguments are also taken in the
//                                  schema namespace (tt:InterfaceToken for
//                                  tds:InterfaceToken), as many cameras take them; by
//                                  default a camera here reads only what the WSDL names
// (See camerastreamsimulator.h for a camera without an RTSP server and
// cameradiscoverysimulator.h for the discovery quirks.)
//
// Events: "onvif-request mac= op= status= user=" for every request read, and the camera
// control events camera-login (once per client and account until a restart, and for every
// refusal), camera-write and camera-control with proto=onvif. A refused login's line ends
// with reason=<why>.
class OnvifSimulator : public QObject
{
    Q_OBJECT
public:
    OnvifSimulator(const SiteSpec &site, const QList<SimCamera *> &cameras, CameraControlSimulator *control,
                   QObject *parent = nullptr);

    bool listen();
    quint16 port() const { return m_server.port(); }

    // The device service address of a camera, as the ProbeMatch announces it.
    static QString serviceRoot(const QHostAddress &ip, quint16 port);
    static bool servesOnvif(const SimCamera *camera);

private:
    struct CameraState
    {
        OnvifQuirks quirks;
        OnvifExtraSettings extra;
        QDateTime httpBackAt;                          // HTTP refuses connections until then (a restart's late server)
        QHostAddress addressLeft;                      // where the camera was before its restart
        QSet<QString> loggedIn;                        // "peer user" seen since the last restart
        QList<QPair<QByteArray, qint64>> digestNonces; // handed out, with when
    };

    SimHttpServer::Admission admit(const QHostAddress &local);
    std::optional<HttpResponse> handle(const HttpRequest &request);
    SimCamera *cameraAt(const QHostAddress &ip) const;
    QDateTime cameraNow(const CameraState &state) const;
    // Checks the request's credentials; an empty optional lets it through with *user set.
    std::optional<HttpResponse> refusal(SimCamera *camera, CameraState &state, const HttpRequest &request,
                                        const Soap::Request &soap, QString *user);
    HttpResponse digestChallenge(CameraState &state, const QByteArray &body);
    void logLogin(SimCamera *camera, CameraState &state, const HttpRequest &request, const QString &user, qint32 result,
                  const QString &reason);
    static OnvifQuirks readQuirks(const QJsonObject &faults);

    QList<SimCamera *> m_cameras;
    CameraControlSimulator *m_control;
    QHash<SimCamera *, CameraState> m_states;
    SimHttpServer m_server;
};
