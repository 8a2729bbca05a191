// The device management service of a simulated camera: identity, clock, capabilities,
// network settings, users, reboot. Network writes become the camera's network, DHCP and
// DNS blocks and apply at its next restart, as through the camera control protocol.

#include "camerablockstore.h"
#include "cameracontrolsimulator.h"
#include "onvifservices.h"
#include "simcamera.h"

#include "camera/camerablocks.h"
#include "camera/cameraprotocol.h"
#include "intercom/ukdcpframes.h"

#include <QDateTime>

#include <cstring>

using namespace CameraSdk;
using Soap::el;

namespace OnvifDeviceService {
namespace {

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

QHostAddress ipv4(const QString &text)
{
    const QHostAddress a(text);
    return a.protocol() == QAbstractSocket::IPv4Protocol ? a : QHostAddress();
}

QString dateTimeXml(const QString &qname, const QDateTime &t)
{
    return QStringLiteral("<%1><tt:Time><tt:Hour>%2</tt:Hour><tt:Minute>%3</tt:Minute><tt:Second>%4</tt:Second>"
                          "</tt:Time><tt:Date><tt:Year>%5</tt:Year><tt:Month>%6</tt:Month><tt:Day>%7</tt:Day>"
                          "</tt:Date></%1>")
        .arg(qname)
        .arg(t.time().hour())
        .arg(t.time().minute())
        .arg(t.time().second())
        .arg(t.date().year())
        .arg(t.date().month())
        .arg(t.date().day());
}

// A write answered by the blocks: accepted (now or at the next restart), or refused.
bool accepted(qint32 result)
{
    return result > 0 || result == RestartNeeded;
}

OnvifReply writeRefused(qint32 result)
{
    if (result == ErrorInvalidArgument)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid value"));
    return OnvifReply::receiverFault(QStringLiteral("ter:Action"),
                                     QStringLiteral("The camera refused the change (%1)").arg(result));
}

qint32 writeBlock(const OnvifCall &call, int command, int channel, const QByteArray &data)
{
    QString user = call.user;
    return call.control->writeBlock(call.camera, command, channel, data, &user, QStringLiteral("onvif"),
                                    {QStringLiteral("op=") + call.operation->name});
}

QString userLevel(const CameraAccountRecord &record)
{
    return record.group() == "admin" ? QStringLiteral("Administrator") : QStringLiteral("User");
}

const CameraAccountRecord *asRecord(const QByteArray &bytes)
{
    return reinterpret_cast<const CameraAccountRecord *>(bytes.constData());
}

int administrators(const QList<QByteArray> &records)
{
    int n = 0;
    for (const QByteArray &r : records)
        n += asRecord(r)->group() == "admin" ? 1 : 0;
    return n;
}

OnvifReply getSystemDateAndTime(const OnvifCall &call)
{
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(call.quirks->clockOffsetSeconds);
    return OnvifReply::ok(QStringLiteral("<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime>"
                                         "<tt:DateTimeType>Manual</tt:DateTimeType>"
                                         "<tt:DaylightSavings>false</tt:DaylightSavings>"
                                         "<tt:TimeZone><tt:TZ>UTC0</tt:TZ></tt:TimeZone>") +
                          dateTimeXml(QStringLiteral("tt:UTCDateTime"), now) +
                          dateTimeXml(QStringLiteral("tt:LocalDateTime"), now) +
                          QStringLiteral("</tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>"));
}

OnvifReply getDeviceInformation(const OnvifCall &call)
{
    const QJsonObject &json = call.camera->spec().json;
    const QString serial =
        json.value(QStringLiteral("serial"))
            .toString(QStringLiteral("KVC") + QString::fromLatin1(call.camera->mac().toHex().toUpper()));
    return OnvifReply::ok(
        QStringLiteral("<tds:GetDeviceInformationResponse>") +
        el(QStringLiteral("tds:Manufacturer"),
           json.value(QStringLiteral("manufacturer")).toString(QStringLiteral("Kvarel"))) +
        el(QStringLiteral("tds:Model"), json.value(QStringLiteral("model")).toString(QStringLiteral("IPC"))) +
        el(QStringLiteral("tds:FirmwareVersion"),
           json.value(QStringLiteral("firmware")).toString(QStringLiteral("V4.03.R11.KDCSIM"))) +
        el(QStringLiteral("tds:SerialNumber"), serial) +
        el(QStringLiteral("tds:HardwareId"), QStringLiteral("KDCSIM-1")) +
        QStringLiteral("</tds:GetDeviceInformationResponse>"));
}

QString deviceCapabilities(const OnvifCall &call)
{
    return QStringLiteral("<tt:Device>") +
           el(QStringLiteral("tt:XAddr"), call.serviceRoot + QStringLiteral("/onvif/device_service")) +
           QStringLiteral(
               "<tt:Network><tt:IPFilter>false</tt:IPFilter><tt:ZeroConfiguration>false</tt:ZeroConfiguration>"
               "<tt:IPVersion6>false</tt:IPVersion6><tt:DynDNS>false</tt:DynDNS></tt:Network>"
               "<tt:System><tt:DiscoveryResolve>false</tt:DiscoveryResolve><tt:DiscoveryBye>true</tt:DiscoveryBye>"
               "<tt:RemoteDiscovery>false</tt:RemoteDiscovery><tt:SystemBackup>false</tt:SystemBackup>"
               "<tt:SystemLogging>false</tt:SystemLogging><tt:FirmwareUpgrade>false</tt:FirmwareUpgrade>"
               "<tt:SupportedVersions><tt:Major>2</tt:Major><tt:Minor>40</tt:Minor></tt:SupportedVersions>"
               "</tt:System></tt:Device>");
}

OnvifReply getCapabilities(const OnvifCall &call)
{
    QStringList categories;
    for (const Soap::Element *c : call.operation->childrenNamed(Tds, QStringLiteral("Category")))
        categories << c->text;
    const auto wants = [&categories](const char *name) {
        return categories.isEmpty() || categories.contains(QStringLiteral("All")) ||
               categories.contains(QLatin1String(name));
    };
    for (const QString &c : qAsConst(categories)) {
        static const QStringList known{QStringLiteral("All"), QStringLiteral("Device"), QStringLiteral("Media"),
                                       QStringLiteral("Imaging")};
        if (!known.contains(c) || (c == QLatin1String("Imaging") && call.quirks->noImaging))
            return OnvifReply::receiverFault(QStringLiteral("ter:ActionNotSupported"),
                                             QStringLiteral("No such service: ") + c);
    }
    QString body = QStringLiteral("<tds:GetCapabilitiesResponse><tds:Capabilities>");
    if (wants("Device"))
        body += deviceCapabilities(call);
    if (wants("Imaging") && !call.quirks->noImaging)
        body += QStringLiteral("<tt:Imaging>") +
                el(QStringLiteral("tt:XAddr"), call.serviceRoot + QStringLiteral("/onvif/imaging_service")) +
                QStringLiteral("</tt:Imaging>");
    if (wants("Media"))
        body += QStringLiteral("<tt:Media>") +
                el(QStringLiteral("tt:XAddr"), call.serviceRoot + QStringLiteral("/onvif/media_service")) +
                QStringLiteral(
                    "<tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast><tt:RTP_TCP>true</tt:RTP_TCP>"
                    "<tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP></tt:StreamingCapabilities></tt:Media>");
    return OnvifReply::ok(body + QStringLiteral("</tds:Capabilities></tds:GetCapabilitiesResponse>"));
}

OnvifReply getServices(const OnvifCall &call)
{
    struct Service
    {
        QString ns;
        QString path;
        int major, minor;
    };
    QList<Service> services{{Soap::DeviceNs, QStringLiteral("/onvif/device_service"), 2, 40},
                            {Soap::MediaNs, QStringLiteral("/onvif/media_service"), 2, 40}};
    if (!call.quirks->noImaging)
        services << Service{Soap::ImagingNs, QStringLiteral("/onvif/imaging_service"), 2, 40};
    QString body = QStringLiteral("<tds:GetServicesResponse>");
    for (const Service &s : services)
        body +=
            QStringLiteral("<tds:Service>") + el(QStringLiteral("tds:Namespace"), s.ns) +
            el(QStringLiteral("tds:XAddr"), call.serviceRoot + s.path) +
            QStringLiteral("<tds:Version><tt:Major>%1</tt:Major><tt:Minor>%2</tt:Minor></tds:Version></tds:Service>")
                .arg(s.major)
                .arg(s.minor);
    return OnvifReply::ok(body + QStringLiteral("</tds:GetServicesResponse>"));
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
    if (op.childText(Tds, QStringLiteral("InterfaceToken")) != InterfaceToken || !iface)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                       QStringLiteral("No such network interface"));
    const Soap::Element *ipv4Element = iface->child(Tt, QStringLiteral("IPv4"));
    if (!ipv4Element) // nothing this camera can change
        return OnvifReply::ok(
            QStringLiteral("<tds:SetNetworkInterfacesResponse><tds:RebootNeeded>false</tds:RebootNeeded>"
                           "</tds:SetNetworkInterfacesResponse>"));
    bool dhcp = call.store->dhcpEnabled();
    const Soap::Element *dhcpElement = ipv4Element->child(Tt, QStringLiteral("DHCP"));
    if (dhcpElement && !parseBool(dhcpElement->text, &dhcp))
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("DHCP is not a boolean"));
    const QVector<const Soap::Element *> manual = ipv4Element->childrenNamed(Tt, QStringLiteral("Manual"));
    if (manual.size() > 1)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("One IPv4 address only"));
    if (!manual.isEmpty()) {
        const QHostAddress address = ipv4(manual.first()->childText(Tt, QStringLiteral("Address")));
        bool ok = false;
        const int prefix = manual.first()->childText(Tt, QStringLiteral("PrefixLength")).toInt(&ok);
        if (address.isNull() || !ok || prefix < 1 || prefix > 30)
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid IPv4 address"));
        auto net =
            CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(call.store->readPendingOrCurrent(CmdNetCommon, 0).data);
        CameraBlock::addressToOctets(address, net.hostIp());
        CameraBlock::addressToOctets(maskOf(prefix), net.submask());
        const qint32 result = writeBlock(call, CmdNetCommon, 0, CameraBlock::toBytes(net));
        if (!accepted(result))
            return writeRefused(result);
    }
    auto dhcpBlock = CameraBlock::fromBytes<SDK_NetDHCPConfigAll>(call.store->readPendingOrCurrent(CmdDhcp, 0).data);
    if (dhcpBlock.dhcpEnabled() != dhcp) {
        dhcpBlock.setDhcpEnabled(dhcp);
        const qint32 result = writeBlock(call, CmdDhcp, 0, CameraBlock::toBytes(dhcpBlock));
        if (!accepted(result))
            return writeRefused(result);
    }
    return OnvifReply::ok(QStringLiteral("<tds:SetNetworkInterfacesResponse><tds:RebootNeeded>true</tds:RebootNeeded>"
                                         "</tds:SetNetworkInterfacesResponse>"));
}

OnvifReply getNetworkDefaultGateway(const OnvifCall &call)
{
    return OnvifReply::ok(QStringLiteral("<tds:GetNetworkDefaultGatewayResponse><tds:NetworkGateway>") +
                          el(QStringLiteral("tt:IPv4Address"), call.camera->gateway().toString()) +
                          QStringLiteral("</tds:NetworkGateway></tds:GetNetworkDefaultGatewayResponse>"));
}

OnvifReply setNetworkDefaultGateway(const OnvifCall &call)
{
    const QVector<const Soap::Element *> addresses = call.operation->childrenNamed(Tds, QStringLiteral("IPv4Address"));
    if (addresses.size() != 1 || ipv4(addresses.first()->text).isNull())
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                       QStringLiteral("One IPv4 gateway expected"));
    auto net = CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(call.store->readPendingOrCurrent(CmdNetCommon, 0).data);
    CameraBlock::addressToOctets(ipv4(addresses.first()->text), net.gateway());
    const qint32 result = writeBlock(call, CmdNetCommon, 0, CameraBlock::toBytes(net));
    if (!accepted(result))
        return writeRefused(result);
    return OnvifReply::ok(QStringLiteral("<tds:SetNetworkDefaultGatewayResponse/>"));
}

OnvifReply getDns(const OnvifCall &call)
{
    const auto dns = CameraBlock::fromBytes<SDK_NetDNSConfig>(call.store->read(CmdDns, 0).data);
    QString servers;
    for (const QHostAddress &a :
         {CameraBlock::octetsToAddress(dns.primary()), CameraBlock::octetsToAddress(dns.secondary())}) {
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
        if (m->childText(Tt, QStringLiteral("Type")) != QLatin1String("IPv4") || a.isNull())
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid DNS server"));
        servers << a;
    }
    bool fromDhcp = false;
    if (!parseBool(call.operation->childText(Tds, QStringLiteral("FromDHCP"), QStringLiteral("false")), &fromDhcp))
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                       QStringLiteral("FromDHCP is not a boolean"));
    if (servers.size() > 2)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Two DNS servers at most"));
    if (servers.isEmpty()) // the camera's DNS servers are always its own: nothing to change
        return OnvifReply::ok(QStringLiteral("<tds:SetDNSResponse/>"));
    SDK_NetDNSConfig dns;
    std::memset(dns.bytes, 0, sizeof(dns.bytes));
    CameraBlock::addressToOctets(servers.value(0), dns.primary());
    CameraBlock::addressToOctets(servers.size() > 1 ? servers.at(1) : QHostAddress(quint32(0)), dns.secondary());
    const qint32 result = writeBlock(call, CmdDns, 0, CameraBlock::toBytes(dns));
    if (!accepted(result))
        return writeRefused(result);
    return OnvifReply::ok(QStringLiteral("<tds:SetDNSResponse/>"));
}

OnvifReply getNetworkProtocols(const OnvifCall &call)
{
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

OnvifReply getHostname(const OnvifCall &call)
{
    return OnvifReply::ok(
        QStringLiteral("<tds:GetHostnameResponse><tds:HostnameInformation><tt:FromDHCP>false</tt:FromDHCP>") +
        el(QStringLiteral("tt:Name"), QString::fromUtf8(call.camera->hostName())) +
        QStringLiteral("</tds:HostnameInformation></tds:GetHostnameResponse>"));
}

OnvifReply systemReboot(const OnvifCall &call)
{
    if (call.control->requestRestart(call.camera, QStringLiteral("onvif")) != 1)
        return OnvifReply::receiverFault(QStringLiteral("ter:Action"), QStringLiteral("The camera refused to restart"));
    return OnvifReply::ok(QStringLiteral("<tds:SystemRebootResponse><tds:Message>Rebooting in %1 seconds</tds:Message>"
                                         "</tds:SystemRebootResponse>")
                              .arg(qMax(1, call.control->restartMs(call.camera) / 1000)));
}

OnvifReply getUsers(const OnvifCall &call)
{
    QString body = QStringLiteral("<tds:GetUsersResponse>");
    for (const QByteArray &r : call.camera->accountRecords())
        body += QStringLiteral("<tds:User>") +
                el(QStringLiteral("tt:Username"), QString::fromUtf8(asRecord(r)->name())) +
                el(QStringLiteral("tt:UserLevel"), userLevel(*asRecord(r))) + QStringLiteral("</tds:User>");
    return OnvifReply::ok(body + QStringLiteral("</tds:GetUsersResponse>"));
}

struct UserArgs
{
    QString name, password, level;
    bool hasPassword = false;
};

std::optional<UserArgs> readUser(const Soap::Element *user)
{
    UserArgs u;
    u.name = user->childText(Tt, QStringLiteral("Username"));
    u.level = user->childText(Tt, QStringLiteral("UserLevel"));
    const Soap::Element *password = user->child(Tt, QStringLiteral("Password"));
    u.hasPassword = password != nullptr;
    u.password = password ? password->text : QString();
    static const QStringList levels{QStringLiteral("Administrator"), QStringLiteral("Operator"),
                                    QStringLiteral("User")};
    if (u.name.isEmpty() || !levels.contains(u.level))
        return std::nullopt;
    return u;
}

OnvifReply createUsers(const OnvifCall &call)
{
    static const QList<QByteArray> adminRights{QByteArrayLiteral("ShutDown"), QByteArrayLiteral("NetConfig"),
                                               QByteArrayLiteral("Account"), QByteArrayLiteral("Monitor_01")};
    static const QList<QByteArray> userRights{QByteArrayLiteral("NetConfig"), QByteArrayLiteral("Monitor_01")};
    QList<UserArgs> users;
    for (const Soap::Element *e : call.operation->childrenNamed(Tds, QStringLiteral("User"))) {
        const std::optional<UserArgs> u = readUser(e);
        if (!u || u->name.toUtf8().size() >= CameraBlock::NameFieldSize ||
            u->password.toUtf8().size() >= CameraBlock::NameFieldSize)
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid user"));
        if (call.camera->accountNames().contains(u->name))
            return OnvifReply::senderFault(QStringLiteral("ter:OperationProhibited"),
                                           QStringLiteral("Username exists"));
        users << *u;
    }
    if (users.isEmpty())
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No user"));
    for (const UserArgs &u : qAsConst(users)) {
        CameraAccountRecord r;
        std::memset(r.bytes, 0, sizeof(r.bytes));
        const bool admin = u.level == QLatin1String("Administrator");
        r.setRights(admin ? adminRights : userRights);
        r.setGroup(admin ? QByteArrayLiteral("admin") : QByteArrayLiteral("user"));
        r.setName(u.name.toUtf8());
        r.setPassword(u.password.toUtf8()); // in clear, as an add carries it; the camera stores its digest
        const qint32 result = writeBlock(
            call, CmdAddAccount, 0, QByteArray(reinterpret_cast<const char *>(r.bytes), CameraAccountRecord::Size));
        if (!accepted(result))
            return writeRefused(result);
    }
    return OnvifReply::ok(QStringLiteral("<tds:CreateUsersResponse/>"));
}

OnvifReply setUser(const OnvifCall &call)
{
    const QVector<const Soap::Element *> elements = call.operation->childrenNamed(Tds, QStringLiteral("User"));
    if (elements.isEmpty())
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No user"));
    for (const Soap::Element *e : elements) {
        const std::optional<UserArgs> u = readUser(e);
        if (!u || u->password.toUtf8().size() >= CameraBlock::NameFieldSize)
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Invalid user"));
        if (!call.camera->accountNames().contains(u->name))
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                           QStringLiteral("Username not recognized"));
        if (!u->hasPassword)
            continue; // the level stays the account's group: the camera has no other levels
        QByteArray change(CameraPasswordChange::Size, '\0');
        auto *bytes = reinterpret_cast<unsigned char *>(change.data());
        CameraBlock::setTextField(bytes + CameraPasswordChange::NameOffset, CameraBlock::NameFieldSize,
                                  u->name.toUtf8());
        CameraBlock::setTextField(bytes + CameraPasswordChange::OldPasswordOffset, CameraBlock::NameFieldSize,
                                  call.camera->accountDigest(u->name));
        CameraBlock::setTextField(bytes + CameraPasswordChange::NewPasswordOffset, CameraBlock::NameFieldSize,
                                  CameraBlock::passwordDigest(u->password.toUtf8()));
        call.camera->rememberPassword(u->name, u->password);
        const qint32 result = writeBlock(call, CmdChangePassword, 0, change);
        if (!accepted(result))
            return writeRefused(result);
    }
    return OnvifReply::ok(QStringLiteral("<tds:SetUserResponse/>"));
}

OnvifReply deleteUsers(const OnvifCall &call)
{
    QList<QByteArray> records = call.camera->accountRecords();
    QStringList names;
    for (const Soap::Element *e : call.operation->childrenNamed(Tds, QStringLiteral("Username")))
        names << e->text;
    if (names.isEmpty())
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No user"));
    for (const QString &name : qAsConst(names)) {
        int index = -1;
        for (int i = 0; i < records.size() && index < 0; ++i)
            index = asRecord(records.at(i))->name() == name.toUtf8() ? i : -1;
        if (index < 0)
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                           QStringLiteral("Username not recognized"));
        records.removeAt(index);
    }
    // A camera never lets itself be left without an administrator.
    if (administrators(records) == 0)
        return OnvifReply::senderFault(QStringLiteral("ter:OperationProhibited"), QStringLiteral("Fixed user"));
    call.camera->setAccountRecords(records);
    call.control->logWrite(call.camera, CmdAccounts, -1, 1, QStringLiteral("onvif"),
                           {QStringLiteral("op=DeleteUsers")});
    return OnvifReply::ok(QStringLiteral("<tds:DeleteUsersResponse/>"));
}

} // namespace

OnvifReply handle(const OnvifCall &call)
{
    using Handler = OnvifReply (*)(const OnvifCall &);
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("GetSystemDateAndTime"), getSystemDateAndTime},
        {QStringLiteral("GetDeviceInformation"), getDeviceInformation},
        {QStringLiteral("GetCapabilities"), getCapabilities},
        {QStringLiteral("GetServices"), getServices},
        {QStringLiteral("GetNetworkInterfaces"), getNetworkInterfaces},
        {QStringLiteral("SetNetworkInterfaces"), setNetworkInterfaces},
        {QStringLiteral("GetNetworkDefaultGateway"), getNetworkDefaultGateway},
        {QStringLiteral("SetNetworkDefaultGateway"), setNetworkDefaultGateway},
        {QStringLiteral("GetDNS"), getDns},
        {QStringLiteral("SetDNS"), setDns},
        {QStringLiteral("GetNetworkProtocols"), getNetworkProtocols},
        {QStringLiteral("GetHostname"), getHostname},
        {QStringLiteral("SystemReboot"), systemReboot},
        {QStringLiteral("GetUsers"), getUsers},
        {QStringLiteral("CreateUsers"), createUsers},
        {QStringLiteral("SetUser"), setUser},
        {QStringLiteral("DeleteUsers"), deleteUsers},
    };
    const Handler h = handlers.value(call.operation->name);
    return h ? h(call) : OnvifReply::notSupported();
}

} // namespace OnvifDeviceService
