#pragma once

#include "sitespec.h"

#include "intercom/ukdcpframes.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <vector>

class AddressManager;
class WirePacer;
class QNetworkDatagram;
class QUdpSocket;
class QTimer;

// Simulated UKDCP intercoms. One socket on any-address:5536 serves every device; a
// device answers from its own address, and a SETCONF_REQ is routed to the device whose
// current address it was sent to; of devices that share that address (fresh from the
// factory) it reaches the first in the site, as ARP would settle on one of them. Frames are built and read with the
// tool's own codec.
//
// Keys of an intercom's JSON object (besides "mac", "ip", "mask", "gateway", "dns" and
// "dhcp", which every device has):
//   "type"           device type code, WHO_RESP offset 14 (default 1; 2 is "LORBO.IP";
//                    any other number makes an unknown device)
//   "model"          model number, offset 15 (default 1 for type 1, 6 for type 2)
//   "serial"         serial number text, up to 8 bytes (default from the MAC)
//   "firmware"       firmware version text, up to 10 bytes (default "2.14")
//   "hardware"       hardware version number (default 3)
//   "pbxState"       PBX connection state (default 1, logged in)
//   "writeUnlock"    configuration writing unlocked (default true; false answers
//                    SETCONF_REQ with result 3)
//   "pbxAutoSearch"  PBX auto-search flag (default false)
//   "server"         PBX server name (default "pbx.example.net", empty with auto-search)
//   "restartSeconds" this device's silence after a write (default: the site's)
//   "faults"         per-device fault options, overriding the site-wide ones
// A site-level "intercomDefaults" object gives any of these keys to every intercom
// that does not set them itself (generated ones included).
//
// Fault options (site-wide "faults" object or --fault key=value, and per device):
//   "dropPercent"  share of answers (WHO_RESP and SETCONF_RESP) never sent, 0..100
//   "delayMs"      every answer is sent this much later
//   "jitterMs"     and a further random 0..jitterMs on top
//   "shortFrame"   answers cut short: true cuts WHO_RESP to 86 bytes and SETCONF_RESP to
//                  8 (header only); a number cuts every answer to that many bytes
//   "badTag"       answers carry "UKDCQ" instead of the protocol tag
//   "badVersion"   answers carry this version byte (true means 2)
//   "ignoreMask"   the device answers every WHO, whatever its mask (with a type outside
//                  the mask this is the wrong-device answer)
//   "ignoreSetconf"  the device never answers a SETCONF_REQ (and stays as it is)
//   "setconfResult"  result code sent instead of the real one (the device then keeps
//                    its settings unless the code is 1)
//   "forgeSetconfRespFrom"  an address of the site: whenever a SETCONF_REQ arrives,
//                  a SETCONF_RESP with result 1 is first sent from that address
//   "lostSetconfReqs"   the first N SETCONF_REQs to the device are lost on the way
//   "lostSetconfResps"  the first N SETCONF_RESPs it sends are lost on the way (it
//                  acts on the request all the same)
// The whole link may lose datagrams as well: --loss (see linkloss.h).
//
// Devices hear only WHOs that arrive on the site interface (--iface), their own
// network segment (without --iface, in loopback runs, every WHO counts), and only those
// sent to 255.255.255.255, to their own subnet's broadcast address or to themselves: a
// device written into another subnet is not found again by the tool's search.
//
// Event lines (see simlog.h):
//   who from=<ip>:<port> to=<ip> iface=<name> mask=<n> bytes=<hex> answers=<n> dropped=<n>
//   frame-ignored from=<ip>:<port> to=<ip> bytes=<hex> reason=<text>
//   setconf-req to=<ip> from=<ip>:<port> bytes=<hex>
//   setconf-ignored to=<ip> reason=<text>
//   setconf-resp ip=<ip> result=<n> [forged=1] [dropped=1]
//   intercom-restart mac=<mac> ip=<ip>
//   intercom-back mac=<mac> ip=<ip> dhcp=<0|1>
//   intercom-lost mac=<mac> ip=<ip>     (new address outside the test ranges: it stays away)
class IntercomSimulator : public QObject
{
    Q_OBJECT
public:
    // pacer (may be null) paces the WHO_RESPs to a WHO.
    IntercomSimulator(const SiteSpec &site, AddressManager *addresses, WirePacer *pacer, QObject *parent = nullptr);

    // Binds the shared socket; false (with a message on standard error) when it cannot.
    bool start();
    int deviceCount() const { return int(m_devices.size()); }

private:
    struct Faults
    {
        int dropPercent = 0;
        int delayMs = 0;
        int jitterMs = 0;
        int shortFrame = 0; // bytes to keep; 0 means whole, -1 the default cut
        bool badTag = false;
        int badVersion = 0; // 0: the right version
        bool ignoreMask = false;
        bool ignoreSetconf = false;
        int setconfResult = 0; // 0: the real result
        QHostAddress forgeFrom;
        int lostSetconfReqs = 0;
        int lostSetconfResps = 0;
    };

    struct Device
    {
        QByteArray mac;
        quint8 type = 1;
        quint8 model = 1;
        QByteArray serial;
        QByteArray firmware;
        quint8 hardware = 3;
        quint8 pbxState = 1;
        bool writeUnlock = true;
        bool dhcp = false;
        QHostAddress ip, mask, gateway, dns;
        bool pbxAutoSearch = false;
        QByteArray server;
        int restartMs = 5000;
        bool online = true;
        Faults faults;
        int setconfReqsLost = 0;
        int setconfRespsLost = 0;
    };

    enum class Delivery { AtOnce, Paced };

    struct Outgoing
    {
        QByteArray data;
        QHostAddress from;
        QHostAddress to;
        quint16 port = 0;
    };

    void readPending();
    void handleWho(const QNetworkDatagram &datagram);
    void handleSetConfReq(const QNetworkDatagram &datagram);
    QByteArray whoResp(const Device &d) const;
    QByteArray applyFrameFaults(QByteArray frame, const Faults &f, int defaultCut) const;
    bool dropped(const Faults &f) const;
    void sendAnswer(const Device &d, const QByteArray &frame, const QHostAddress &to, quint16 port,
                    Delivery delivery = Delivery::AtOnce);
    void queue(const Outgoing &o);
    void flush();
    void restart(int index, const Ukdcp::SetConfRequest &settings);
    QHostAddress takeDhcpAddress();
    int deviceAt(const QHostAddress &ip) const;

    static Faults readFaults(const QJsonObject &faults);

    const SiteSpec m_site;
    AddressManager *m_addresses;
    WirePacer *m_pacer;
    QUdpSocket *m_socket = nullptr;
    QTimer *m_retry = nullptr;
    int m_ifaceIndex = 0;
    std::vector<Device> m_devices;
    QList<Outgoing> m_outgoing;
    quint32 m_nextLease = 0;
};
