// The network settings of a simulated camera's device service. Writes become the
// camera's network, DHCP and DNS blocks and apply at its next restart, as through the
// camera control protocol.

#include "camerablockstore.h"
#include "cameracontrolsimulator.h"
#include "onvifservices.h"
#include "simcamera.h"

#include "camera/camerablocks.h"
#include "camera/cameraprotocol.h"
#include "intercom/ukdcpframes.h"

#include <QUrl>

#include <cstring>

using namespace CameraSdk;
using Soap::el;

namespace OnvifDeviceNetwork {
namespace {

// Serves the network operations of the simulated camera's device service. Reads come from the
// camera's running values or from its block store, and changes are written as network, DHCP and
// DNS blocks through writeCameraBlock. Setters read a block with readPendingOrCurrent, change only
// their own fields and write the whole block back, so edits not yet applied by a restart are kept
// and stack up. Each setter checks its request before its first write and returns any refusal from
// a write as its reply. The handlers are reached by name through operations(), which the device
// service's handle() consults after its own table.
const QString Tds = Soap::DeviceNs;
const QString Tt = Soap::SchemaNs;
const QString InterfaceToken = QStringLiteral("eth0");

QString boolText(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

int prefixOf(const QHostAddress &mask)
{
    const quint32 m = mask.toIPv4Address();
    int bits = 0;
    while (bits < 32 && (m & (0x80000000u >> bits)))
        ++bits;
    return bits;
}

QHostAddress maskOf(int prefix)
{
    return QHostAddress(prefix <= 0 ? 0u : (0xFFFFFFFFu << (32 - prefix)));
}

// Accepts the four spellings of an XML schema boolean. On any other text it leaves *value as it
// was and returns false, which callers turn into a fault.
bool parseBool(const QString &text, bool *value)
{
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        *value = true;
    else if (text == QLatin1String("false") || text == QLatin1String("0"))
        *value = false;
    else
        return false;
    return true;
}

// Returns a null address for IPv6 or unparsable text, so callers only need to test isNull().
QHostAddress ipv4(const QString &text)
{
    const QHostAddress a(text);
    return a.protocol() == QAbstractSocket::IPv4Protocol ? a : QHostAddress();
}

OnvifReply getNetworkInterfaces(const OnvifCall &call)
{
    const bool dhcp = call.store->dhcpEnabled();
    QString config;
    if (!dhcp)
        config += QStringLiteral("<tt:Manual>") + el(QStringLiteral("tt:Address"), call.store->staticIp().toString()) +
                  el(QStringLiteral("tt:PrefixLength"), QString::number(prefixOf(call.store->staticMask()))) +
                  QStringLiteral("</tt:Manual>");
    else
        config += QStringLiteral("<tt:FromDHCP>") + el(QStringLiteral("tt:Address"), call.camera->ip().toString()) +
                  el(QStringLiteral("tt:PrefixLength"), QString::number(prefixOf(call.camera->mask()))) +
                  QStringLiteral("</tt:FromDHCP>");
    config += el(QStringLiteral("tt:DHCP"), boolText(dhcp));
    // The interface token doubles as its name, and the MAC text is built from the camera's MAC
    // bytes.
    return OnvifReply::ok(
        QStringLiteral("<tds:GetNetworkInterfacesResponse><tds:NetworkInterfaces token=\"%1\">"
                       "<tt:Enabled>true</tt:Enabled><tt:Info><tt:Name>%1</tt:Name>")
            .arg(InterfaceToken) +
        el(QStringLiteral("tt:HwAddress"), Ukdcp::macBytesToText(call.camera->mac())) +
        QStringLiteral("<tt:MTU>1500</tt:MTU></tt:Info><tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>") + config +
        QStringLiteral("</tt:Config></tt:IPv4></tds:NetworkInterfaces></tds:GetNetworkInterfacesResponse>"));
}

OnvifReply setNetworkInterfaces(const OnvifCall &call)
{
    const Soap::Element &op = *call.operation;
    const Soap::Element *iface = op.child(Tds, QStringLiteral("NetworkInterface"));
    // Only the one interface token is known, and a missing NetworkInterface element is refused the
    // same way.
    if (op.childText(Tds, QStringLiteral("InterfaceToken")) != InterfaceToken || !iface)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                       QStringLiteral("No such network interface"));
    const Soap::Element *ipv4Element = iface->child(Tt, QStringLiteral("IPv4"));
    if (!ipv4Element) // nothing this camera can change
        return OnvifReply::ok(
            QStringLiteral("<tds:SetNetworkInterfacesResponse><tds:RebootNeeded>false</tds:RebootNeeded>"
                           "</tds:SetNetworkInterfacesResponse>"));
    // Starts from the stored DHCP flag, so a request without a DHCP element leaves that flag as it
    // is.
    bool dhcp = call.store->dhcpEnabled();
    const Soap::Element *dhcpElement = ipv4Element->child(Tt, QStringLiteral("DHCP"));
    if (dhcpElement && !parseBool(dhcpElement->text, &dhcp))
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("DHCP is not a boolean"));
    const QVector<const Soap::Element *> manual = ipv4Element->childrenNamed(Tt, QStringLiteral("Manual"));
    // More than one Manual address is refused; no Manual element leaves the address and mask
    // untouched.
    if (manual.size() > 1)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("One IPv4 address only"));
    if (!manual.isEmpty()) {
        const QHostAddress address = ipv4(manual.first()->childText(Tt, QStringLiteral("Address")));
        bool ok = false;
        const int prefix = manual.first()->childText(Tt, QStringLiteral("PrefixLength")).toInt(&ok);
        // The prefix must be 1 to 30 inclusive, so 24 passes while 0 or 31 faults. Non-numeric
        // text fails toInt and faults too.
        if (address.isNull() || !ok || prefix < 1 || prefix > 30)
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid IPv4 address"));
        // Building on the pending block keeps a gateway that was set earlier but not yet applied,
        // since only the host address and mask fields are overwritten.
        auto net =
            CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(call.store->readPendingOrCurrent(CmdNetCommon, 0).data);
        CameraBlock::addressToOctets(address, net.hostIp());
        CameraBlock::addressToOctets(maskOf(prefix), net.submask());
        if (const std::optional<OnvifReply> refused =
                writeCameraBlock(call, CmdNetCommon, 0, CameraBlock::toBytes(net)))
            return *refused;
    }
    auto dhcpBlock = CameraBlock::fromBytes<SDK_NetDHCPConfigAll>(call.store->readPendingOrCurrent(CmdDhcp, 0).data);
    // The DHCP block is written only when the flag changes, so repeating the current setting adds
    // no write.
    if (dhcpBlock.dhcpEnabled() != dhcp) {
        dhcpBlock.setDhcpEnabled(dhcp);
        if (const std::optional<OnvifReply> refused =
                writeCameraBlock(call, CmdDhcp, 0, CameraBlock::toBytes(dhcpBlock)))
            return *refused;
    }
    // Reports that a reboot is needed whenever an IPv4 element was given, since the written blocks
    // take effect at the camera's next restart.
    return OnvifReply::ok(QStringLiteral("<tds:SetNetworkInterfacesResponse><tds:RebootNeeded>true</tds:RebootNeeded>"
                                         "</tds:SetNetworkInterfacesResponse>"));
}

OnvifReply getNetworkDefaultGateway(const OnvifCall &call)
{
    // Reads the gateway from the camera rather than from the store, so a gateway that was set but
    // not yet applied is not shown here.
    return OnvifReply::ok(QStringLiteral("<tds:GetNetworkDefaultGatewayResponse><tds:NetworkGateway>") +
                          el(QStringLiteral("tt:IPv4Address"), call.camera->gateway().toString()) +
                          QStringLiteral("</tds:NetworkGateway></tds:GetNetworkDefaultGatewayResponse>"));
}

OnvifReply setNetworkDefaultGateway(const OnvifCall &call)
{
    const QVector<const Soap::Element *> addresses = call.operation->childrenNamed(Tds, QStringLiteral("IPv4Address"));
    // Exactly one IPv4Address is required and it must parse as IPv4; zero or two addresses both
    // fault.
    if (addresses.size() != 1 || ipv4(addresses.first()->text).isNull())
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                       QStringLiteral("One IPv4 gateway expected"));
    // As in setNetworkInterfaces, the pending block is the base, so an unapplied address or mask
    // change survives this write.
    auto net = CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(call.store->readPendingOrCurrent(CmdNetCommon, 0).data);
    CameraBlock::addressToOctets(ipv4(addresses.first()->text), net.gateway());
    if (const std::optional<OnvifReply> refused = writeCameraBlock(call, CmdNetCommon, 0, CameraBlock::toBytes(net)))
        return *refused;
    return OnvifReply::ok(QStringLiteral("<tds:SetNetworkDefaultGatewayResponse/>"));
}

OnvifReply getDns(const OnvifCall &call)
{
    // Uses read() rather than the readPendingOrCurrent() that the setters use.
    const auto dns = CameraBlock::fromBytes<SDK_NetDNSConfig>(call.store->read(CmdDns, 0).data);
    QString servers;
    for (const QHostAddress &a :
         {CameraBlock::octetsToAddress(dns.primary()), CameraBlock::octetsToAddress(dns.secondary())}) {
        // A zero address marks an empty slot and is left out. A block with only a primary lists
        // one server, and an all-zero block lists none.
        if (a.toIPv4Address() != 0)
            servers += QStringLiteral("<tt:DNSManual><tt:Type>IPv4</tt:Type>") +
                       el(QStringLiteral("tt:IPv4Address"), a.toString()) + QStringLiteral("</tt:DNSManual>");
    }
    return OnvifReply::ok(QStringLiteral("<tds:GetDNSResponse><tds:DNSInformation><tt:FromDHCP>false</tt:FromDHCP>") +
                          servers + QStringLiteral("</tds:DNSInformation></tds:GetDNSResponse>"));
}

OnvifReply setDns(const OnvifCall &call)
{
    QList<QHostAddress> servers;
    for (const Soap::Element *m : call.operation->childrenNamed(Tds, QStringLiteral("DNSManual"))) {
        const QHostAddress a = ipv4(m->childText(Tt, QStringLiteral("IPv4Address")));
        // Every DNSManual must be of Type IPv4 with an IPv4 address. A single bad entry faults the
        // whole request before anything is written.
        if (m->childText(Tt, QStringLiteral("Type")) != QLatin1String("IPv4") || a.isNull())
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid DNS server"));
        servers << a;
    }
    bool fromDhcp = false;
    // A missing FromDHCP element reads as "false"; text that is present but not a boolean faults.
    if (!parseBool(call.operation->childText(Tds, QStringLiteral("FromDHCP"), QStringLiteral("false")), &fromDhcp))
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                       QStringLiteral("FromDHCP is not a boolean"));
    // The block has only a primary and a secondary slot.
    if (servers.size() > 2)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Two DNS servers at most"));
    if (servers.isEmpty()) // the camera's DNS servers are always its own: nothing to change
        return OnvifReply::ok(QStringLiteral("<tds:SetDNSResponse/>"));
    SDK_NetDNSConfig dns;
    std::memset(dns.bytes, 0, sizeof(dns.bytes));
    // servers holds one or two entries here, so value(0) is the first server.
    CameraBlock::addressToOctets(servers.value(0), dns.primary());
    CameraBlock::addressToOctets(servers.size() > 1 ? servers.at(1) : QHostAddress(quint32(0)), dns.secondary());
    if (const std::optional<OnvifReply> refused = writeCameraBlock(call, CmdDns, 0, CameraBlock::toBytes(dns)))
        return *refused;
    return OnvifReply::ok(QStringLiteral("<tds:SetDNSResponse/>"));
}

OnvifReply getNetworkProtocols(const OnvifCall &call)
{
    // The HTTP port is the one in the service root URL, or 80 when the URL names none. The RTSP
    // port comes from the call.
    const int httpPort = QUrl(call.serviceRoot).port(80);
    return OnvifReply::ok(QStringLiteral("<tds:GetNetworkProtocolsResponse>"
                                         "<tds:NetworkProtocols><tt:Name>HTTP</tt:Name><tt:Enabled>true</tt:Enabled>"
                                         "<tt:Port>%1</tt:Port></tds:NetworkProtocols>"
                                         "<tds:NetworkProtocols><tt:Name>RTSP</tt:Name><tt:Enabled>true</tt:Enabled>"
                                         "<tt:Port>%2</tt:Port></tds:NetworkProtocols>"
                                         "</tds:GetNetworkProtocolsResponse>")
                              .arg(httpPort)
                              .arg(call.rtspPort));
}

} // namespace

// Built once on first use. The device service's handle() looks operation names up here after its
// own table.
const QHash<QString, OnvifHandler> &operations()
{
    static const QHash<QString, OnvifHandler> handlers{
        {QStringLiteral("GetNetworkInterfaces"), getNetworkInterfaces},
        {QStringLiteral("SetNetworkInterfaces"), setNetworkInterfaces},
        {QStringLiteral("GetNetworkDefaultGateway"), getNetworkDefaultGateway},
        {QStringLiteral("SetNetworkDefaultGateway"), setNetworkDefaultGateway},
        {QStringLiteral("GetDNS"), getDns},
        {QStringLiteral("SetDNS"), setDns},
        {QStringLiteral("GetNetworkProtocols"), getNetworkProtocols},
    };
    return handlers;
}

} // namespace OnvifDeviceNetwork
