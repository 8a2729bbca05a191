#pragma once

#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

class QUdpSocket;
class QNetworkDatagram;
class SimCamera;
class WirePacer;

// Answers the two camera discovery mechanisms for every simulated camera: the cameras'
// own 20-byte search on UDP 34569 (a "NetWork.NetCommon" text block behind a 20-byte
// header) and the WS-Discovery Probe on UDP 3702 (a 2005/04 ProbeMatch). One socket per
// port, bound to the any-address; each camera answers from its own address. A camera that
// is offline stays silent; the address is read at answer time, so a camera that came
// back under a new address answers from there.
//
// Keys of a camera's JSON object:
//   "discovery":    "both" (default) | "onvif" (Probe only) | "search" (search only)
//   "searchForm":   "A" (default, with Ret and SessionID) | "B" (the bare block)
//   "endpointForm": "hex" (default, endpoint ends in 12 hex digits) | "colon" (00:12:41:..)
//   "endpoint": "urn:uuid:..." (the endpoint reference as given, MAC or not; wins over endpointForm)
//   "serial":       serial number sent as SN (default "KVC" and the MAC's hex digits)
//   "faults":       { fault options below, for this camera only }
//
// Fault options (site-wide "faults" object or --fault key=value; a camera's own "faults"
// override them):
//   probeWsd2009=true       ProbeMatch in the 2009 WS-Discovery namespace (and 2005/08 addressing)
//   probeNoScopes=true      ProbeMatch without a Scopes element
//   probeNoOnvifScope=true  scopes that do not mention onvif
//   searchRet=<n>           form A answers carry Ret <n> instead of 100
//   discoveryGarbage=true   before each answer, junk bytes and a ProbeMatch cut in half
//   discoveryShort=true     before each answer, datagrams of 20 bytes and of 3 bytes
// and quirks of real ONVIF cameras:
//   probeTwoMatches=true    two ProbeMatches to each probe, the first with empty XAddrs
//   probeXAddrsLinkLocalFirst=true  XAddrs list an IPv6 link-local and a 169.254.x.y URL
//                           before the camera's own
//   newEndpointOnRestart=true  a new endpoint reference after each restart (one that holds
//                           no MAC), as cameras that make it up at boot do
//   helloBye=true           a Bye to 239.255.255.250:3702 when the camera goes down for a
//                           restart and a Hello (its new XAddrs, the same endpoint) when it
//                           is back; only with a site interface (--iface), so only inside
//                           the test network's namespace
//
// With a site interface the probe socket joins the WS-Discovery group 239.255.255.250
// there, so a probe sent to the group reaches every camera.
//
// A camera answers a probe's message identifier once from each socket: a repeat of it (a
// searcher that sends each probe twice) is counted as repeat-ignored. The link may lose datagrams
// (--loss, see linkloss.h).
//
// Events: "probe from= port= to= msgid=", "probe-matches sent= repeat-ignored=",
//         "netcommon-search from= port= to= bytes=<hex>", "netcommon-answers sent=",
//         "hello mac= ip= endpoint= sent=", "bye mac= ip= endpoint= sent=".
class CameraDiscoverySimulator : public QObject
{
    Q_OBJECT
public:
    // pacer (may be null) paces the answers to a search or a probe, extras included.
    CameraDiscoverySimulator(const QList<SimCamera *> &cameras, const QJsonObject &siteFaults, WirePacer *pacer,
                             QObject *parent = nullptr);

    // The interface of the site (--iface); call before start.
    void setSiteInterface(const QString &name);
    // The port of the cameras' ONVIF services, for the XAddrs (default 80).
    void setOnvifPort(quint16 port) { m_onvifPort = port; }
    // Binds both sockets; false (with a message on standard error) when one cannot bind.
    bool start();

    // The WS-Discovery endpoint reference of a camera: the same across its restarts, unless
    // it has the newEndpointOnRestart quirk.
    QString endpointOf(const SimCamera *camera) const;

private:
    void readSearches();
    void readProbes();
    QJsonValue fault(const SimCamera *camera, const QString &key) const;
    bool answers(const SimCamera *camera, const QString &mechanism) const;
    QByteArray searchAnswer(const SimCamera *camera) const;
    QByteArray probeMatch(const SimCamera *camera, const QString &relatesTo, bool withXAddrs) const;
    QString xaddrsOf(const SimCamera *camera) const;
    QByteArray helloOrBye(const SimCamera *camera, bool hello);
    void announce(const SimCamera *camera, bool hello);
    void sendFaultExtras(QUdpSocket *socket, const SimCamera *camera, const QNetworkDatagram &request);
    // Sends from the socket's port and the camera's address to the requester.
    bool send(QUdpSocket *socket, const QByteArray &bytes, const SimCamera *camera, const QNetworkDatagram &request);
    // Sends at once, or through the pacer when it paces; true when sent or on its way.
    bool answer(QUdpSocket *socket, const QByteArray &bytes, const SimCamera *camera, const QNetworkDatagram &request);

    QList<SimCamera *> m_cameras;
    WirePacer *m_pacer;
    QHash<const SimCamera *, QJsonObject> m_faults; // each camera's own over the site's
    QUdpSocket *m_searchSocket = nullptr;
    QUdpSocket *m_probeSocket = nullptr;
    quint32 m_messageNumber = 0;
    QString m_interface;
    quint16 m_onvifPort = 80;
    QHash<const SimCamera *, int> m_instance;            // WS-Discovery InstanceId, one up at each restart
    QHash<const SimCamera *, int> m_restarts;            // of the cameras with newEndpointOnRestart
    QHash<const SimCamera *, QStringList> m_heardProbes; // "sender:port identifier" answered, the newest last
};
