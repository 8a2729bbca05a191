/*
 * Builds the SOAP bodies for the device management operations, reads their responses into plain
 * structs, and joins the two into calls made through a SoapClient. Each builder returns a finished
 * SoapRequest. Each parser first checks that the payload is the expected response element in the
 * device namespace and returns nullopt when it is not. The calls hand a builder's request and its
 * parser to callService, or, for writes with an empty answer, to callWithoutResult. Service
 * addresses the camera names are accepted only as http(s) URLs and are moved onto the host the
 * device was reached at. The user helpers chain reads, writes and credential switches on the
 * client, so the order of their calls matters.
 */
#include "onvif/devicemgmt.h"

#include "onvif/onvifnamespaces.h"
#include "onvif/soapclient.h"
#include "onvif/wssecurity.h"

namespace ONVIF::DeviceMgmt {

namespace {

// Operation and response elements live in tds, and the schema types nested in them live in tt; a
// lookup in the wrong one finds nothing.
const QString &tds = Ns::Device;
const QString &tt = Ns::Schema;

// For operations without parameters, the body is only the operation's element in the device
// namespace.
SoapRequest bare(const QString &operation)
{
    return SoapBodyWriter(tds, operation).finish();
}

// Only the element's name and namespace are compared, so a fault or another operation's answer
// fails here and the parser gives nullopt.
bool isResponse(const XmlElement &payload, const char *name)
{
    return payload.is(tds, QLatin1String(name));
}

// Reads an Address and PrefixLength pair. A null element, an empty address, a non-numeric prefix
// or one outside 0..32 gives nullopt; for example, PrefixLength "33" drops the entry. The address
// text itself is not checked.
std::optional<PrefixedIPv4> prefixed(const XmlElement &e)
{
    if (e.isNull())
        return std::nullopt;
    bool ok = false;
    const int prefix = e.childText(tt, QStringLiteral("PrefixLength")).toInt(&ok);
    const QString address = e.childText(tt, QStringLiteral("Address"));
    if (address.isEmpty() || !ok || prefix < 0 || prefix > 32)
        return std::nullopt;
    return PrefixedIPv4{address, prefix};
}

// Keeps the IPv4Address text of each entry and skips entries that carry none.
QStringList ipv4Addresses(const QVector<XmlElement> &entries)
{
    QStringList addresses;
    for (const XmlElement &e : entries) {
        const QString address = e.childText(tt, QStringLiteral("IPv4Address"));
        if (!address.isEmpty())
            addresses.append(address);
    }
    return addresses;
}

// An empty password leaves the Password element out rather than sending it empty. UserLevel is
// always written, even when it is empty.
void writeUser(SoapBodyWriter &w, const User &user)
{
    w.start(tds, QStringLiteral("User"));
    w.text(tt, QStringLiteral("Username"), user.username);
    if (!user.password.isEmpty())
        w.text(tt, QStringLiteral("Password"), user.password);
    w.text(tt, QStringLiteral("UserLevel"), user.userLevel);
    w.end();
}

// Empty text, text that fails strict parsing, or a scheme other than http/https gives an empty
// QUrl, which the parsers read as "service not offered". Otherwise the host is moved by
// onDeviceHost.
QUrl serviceUrl(const QString &xaddr, const QUrl &deviceUrl)
{
    if (xaddr.isEmpty())
        return QUrl();
    const QUrl url(xaddr, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return QUrl();
    return onDeviceHost(url, deviceUrl);
}

} // namespace

std::optional<PrefixedIPv4> NetworkInterface::currentIPv4() const
{
    if (dhcp && fromDhcp)
        return fromDhcp;
    if (!manual.isEmpty())
        return manual.first();
    return fromDhcp;
}

SoapRequest getSystemDateAndTime()
{
    return bare(QStringLiteral("GetSystemDateAndTime"));
}

SoapRequest getDeviceInformation()
{
    return bare(QStringLiteral("GetDeviceInformation"));
}

SoapRequest getCapabilities()
{
    SoapBodyWriter w(tds, QStringLiteral("GetCapabilities"));
    // All asks for every capability group at once; parseCapabilities reads only Device, Media and
    // Imaging from the answer.
    w.text(tds, QStringLiteral("Category"), QStringLiteral("All"));
    return w.finish();
}

SoapRequest getServices()
{
    SoapBodyWriter w(tds, QStringLiteral("GetServices"));
    // parseServices reads only Namespace and XAddr, so the per-service capabilities are not asked
    // for.
    w.text(tds, QStringLiteral("IncludeCapability"), boolText(false));
    return w.finish();
}

SoapRequest getNetworkInterfaces()
{
    return bare(QStringLiteral("GetNetworkInterfaces"));
}

SoapRequest getNetworkDefaultGateway()
{
    return bare(QStringLiteral("GetNetworkDefaultGateway"));
}

SoapRequest getDns()
{
    return bare(QStringLiteral("GetDNS"));
}

SoapRequest getNetworkProtocols()
{
    return bare(QStringLiteral("GetNetworkProtocols"));
}

SoapRequest setNetworkInterfaces(const IPv4Change &change)
{
    SoapBodyWriter w(tds, QStringLiteral("SetNetworkInterfaces"));
    // The token must be one that GetNetworkInterfaces returned; parseNetworkInterfaces drops
    // interfaces that have none.
    w.text(tds, QStringLiteral("InterfaceToken"), change.interfaceToken);
    // Only the IPv4 side is written; the interface's other settings stay the camera's.
    w.start(tds, QStringLiteral("NetworkInterface"));
    w.start(tt, QStringLiteral("IPv4"));
    // IPv4 is always sent as enabled, so a change made through this request cannot switch IPv4
    // off.
    w.text(tt, QStringLiteral("Enabled"), boolText(true));
    // With DHCP on, change.manual is ignored even when it is not empty.
    if (!change.dhcp) {
        for (const PrefixedIPv4 &a : change.manual) {
            w.start(tt, QStringLiteral("Manual"));
            w.text(tt, QStringLiteral("Address"), a.address);
            w.text(tt, QStringLiteral("PrefixLength"), QString::number(a.prefixLength));
            w.end();
        }
    }
    w.text(tt, QStringLiteral("DHCP"), boolText(change.dhcp));
    return w.finish();
}

SoapRequest setNetworkDefaultGateway(const QStringList &ipv4Addresses)
{
    SoapBodyWriter w(tds, QStringLiteral("SetNetworkDefaultGateway"));
    // Each gateway becomes its own IPv4Address element. An empty list still sends the operation,
    // with no addresses in it.
    for (const QString &a : ipv4Addresses)
        w.text(tds, QStringLiteral("IPv4Address"), a);
    return w.finish();
}

SoapRequest setDns(bool fromDhcp, const QStringList &ipv4Servers)
{
    SoapBodyWriter w(tds, QStringLiteral("SetDNS"));
    // FromDHCP is always sent. The manual servers are written whatever fromDhcp is, so the caller
    // chooses by passing an empty list or not.
    w.text(tds, QStringLiteral("FromDHCP"), boolText(fromDhcp));
    for (const QString &a : ipv4Servers) {
        w.start(tds, QStringLiteral("DNSManual"));
        // Every server is written with the IPv4 type; this request has no way to send an IPv6
        // server.
        w.text(tt, QStringLiteral("Type"), QStringLiteral("IPv4"));
        w.text(tt, QStringLiteral("IPv4Address"), a);
        w.end();
    }
    return w.finish();
}

SoapRequest systemReboot()
{
    return bare(QStringLiteral("SystemReboot"));
}

SoapRequest getUsers()
{
    return bare(QStringLiteral("GetUsers"));
}

SoapRequest createUsers(const QList<User> &users)
{
    SoapBodyWriter w(tds, QStringLiteral("CreateUsers"));
    // All users go in one request, one User element each.
    for (const User &u : users)
        writeUser(w, u);
    return w.finish();
}

SoapRequest setUser(const QList<User> &users)
{
    SoapBodyWriter w(tds, QStringLiteral("SetUser"));
    for (const User &u : users)
        writeUser(w, u);
    return w.finish();
}

SoapRequest deleteUsers(const QStringList &usernames)
{
    SoapBodyWriter w(tds, QStringLiteral("DeleteUsers"));
    // Only names are sent. An empty list sends a request naming no user.
    for (const QString &name : usernames)
        w.text(tds, QStringLiteral("Username"), name);
    return w.finish();
}

std::optional<SystemDateTime> parseSystemDateAndTime(const XmlElement &payload)
{
    if (!isResponse(payload, "GetSystemDateAndTimeResponse"))
        return std::nullopt;
    // A missing SystemDateAndTime rejects the answer, but a missing or broken UTCDateTime does
    // not.
    const XmlElement sdt = payload.child(tds, QStringLiteral("SystemDateAndTime"));
    if (sdt.isNull())
        return std::nullopt;
    SystemDateTime result;
    result.dateTimeType = sdt.childText(tt, QStringLiteral("DateTimeType"));
    const XmlElement utc = sdt.child(tt, QStringLiteral("UTCDateTime"));
    const XmlElement date = utc.child(tt, QStringLiteral("Date"));
    const XmlElement time = utc.child(tt, QStringLiteral("Time"));
    const QDate d(date.childText(tt, QStringLiteral("Year")).toInt(),
                  date.childText(tt, QStringLiteral("Month")).toInt(),
                  date.childText(tt, QStringLiteral("Day")).toInt());
    const QTime t(time.childText(tt, QStringLiteral("Hour")).toInt(),
                  time.childText(tt, QStringLiteral("Minute")).toInt(),
                  time.childText(tt, QStringLiteral("Second")).toInt());
    // Both parts must be valid before utc is filled; Month 13 or Hour 24 leaves utc invalid. The
    // result is returned either way, with dateTimeType set.
    if (d.isValid() && t.isValid())
        result.utc = QDateTime(d, t, Qt::UTC);
    return result;
}

std::optional<DeviceInformation> parseDeviceInformation(const XmlElement &payload)
{
    if (!isResponse(payload, "GetDeviceInformationResponse"))
        return std::nullopt;
    // No field is required; the struct is returned with whatever fields the answer holds.
    DeviceInformation info;
    info.manufacturer = payload.childText(tds, QStringLiteral("Manufacturer"));
    info.model = payload.childText(tds, QStringLiteral("Model"));
    info.firmwareVersion = payload.childText(tds, QStringLiteral("FirmwareVersion"));
    info.serialNumber = payload.childText(tds, QStringLiteral("SerialNumber"));
    info.hardwareId = payload.childText(tds, QStringLiteral("HardwareId"));
    return info;
}

std::optional<ServiceAddresses> parseCapabilities(const XmlElement &payload, const QUrl &deviceUrl)
{
    if (!isResponse(payload, "GetCapabilitiesResponse"))
        return std::nullopt;
    const XmlElement caps = payload.child(tds, QStringLiteral("Capabilities"));
    if (caps.isNull())
        return std::nullopt;
    ServiceAddresses a;
    // A missing or unusable Device XAddr falls back to the address asked, so device is never
    // empty. Media and imaging stay empty when they are absent.
    a.device = serviceUrl(caps.child(tt, QStringLiteral("Device")).childText(tt, QStringLiteral("XAddr")), deviceUrl);
    if (a.device.isEmpty())
        a.device = deviceUrl;
    a.media = serviceUrl(caps.child(tt, QStringLiteral("Media")).childText(tt, QStringLiteral("XAddr")), deviceUrl);
    a.imaging = serviceUrl(caps.child(tt, QStringLiteral("Imaging")).childText(tt, QStringLiteral("XAddr")), deviceUrl);
    return a;
}

std::optional<ServiceAddresses> parseServices(const XmlElement &payload, const QUrl &deviceUrl)
{
    if (!isResponse(payload, "GetServicesResponse"))
        return std::nullopt;
    ServiceAddresses a;
    // A service with an unusable XAddr is skipped before its namespace is looked at. Namespaces
    // other than the three kept here are ignored.
    for (const XmlElement &service : payload.children(tds, QStringLiteral("Service"))) {
        const QString ns = service.childText(tds, QStringLiteral("Namespace"));
        const QUrl url = serviceUrl(service.childText(tds, QStringLiteral("XAddr")), deviceUrl);
        if (url.isEmpty())
            continue;
        // The first address of each kind counts; a camera lists each service once.
        if (ns == Ns::Device && a.device.isEmpty())
            a.device = url;
        else if (ns == Ns::Media && a.media.isEmpty())
            a.media = url;
        else if (ns == Ns::Imaging && a.imaging.isEmpty())
            a.imaging = url;
    }
    // This is the same fallback as in parseCapabilities, so the result always has a device URL.
    if (a.device.isEmpty())
        a.device = deviceUrl;
    return a;
}

std::optional<QList<NetworkInterface>> parseNetworkInterfaces(const XmlElement &payload)
{
    if (!isResponse(payload, "GetNetworkInterfacesResponse"))
        return std::nullopt;
    QList<NetworkInterface> list;
    for (const XmlElement &e : payload.children(tds, QStringLiteral("NetworkInterfaces"))) {
        NetworkInterface n;
        // The token is an attribute of the NetworkInterfaces element, not a child element.
        n.token = e.attribute(QStringLiteral("token"));
        n.enabled = parseBool(e.childText(tt, QStringLiteral("Enabled")));
        const XmlElement info = e.child(tt, QStringLiteral("Info"));
        n.name = info.childText(tt, QStringLiteral("Name"));
        n.hwAddress = info.childText(tt, QStringLiteral("HwAddress"));
        const XmlElement ipv4 = e.child(tt, QStringLiteral("IPv4"));
        n.ipv4Enabled = parseBool(ipv4.childText(tt, QStringLiteral("Enabled")));
        const XmlElement config = ipv4.child(tt, QStringLiteral("Config"));
        // Malformed manual entries are dropped one by one, and the valid ones are kept.
        for (const XmlElement &m : config.children(tt, QStringLiteral("Manual"))) {
            if (const auto a = prefixed(m))
                n.manual.append(*a);
        }
        // Both are nullopt when the element is absent or fails prefixed's checks.
        n.linkLocal = prefixed(config.child(tt, QStringLiteral("LinkLocal")));
        n.fromDhcp = prefixed(config.child(tt, QStringLiteral("FromDHCP")));
        n.dhcp = parseBool(config.childText(tt, QStringLiteral("DHCP")));
        if (n.token.isEmpty())
            continue; // nothing could address it in a write
        list.append(n);
    }
    return list;
}

std::optional<QStringList> parseNetworkDefaultGateway(const XmlElement &payload)
{
    if (!isResponse(payload, "GetNetworkDefaultGatewayResponse"))
        return std::nullopt;
    QStringList gateways;
    const XmlElement gw = payload.child(tds, QStringLiteral("NetworkGateway"));
    // Entries with empty text are skipped, and only IPv4Address children are read. An empty list
    // is a valid answer and differs from nullopt.
    for (const XmlElement &a : gw.children(tt, QStringLiteral("IPv4Address"))) {
        if (!a.text().isEmpty())
            gateways.append(a.text());
    }
    return gateways;
}

std::optional<DnsInformation> parseDns(const XmlElement &payload)
{
    if (!isResponse(payload, "GetDNSResponse"))
        return std::nullopt;
    // Unlike the gateway answer, a missing DNSInformation rejects the whole answer.
    const XmlElement info = payload.child(tds, QStringLiteral("DNSInformation"));
    if (info.isNull())
        return std::nullopt;
    DnsInformation dns;
    dns.fromDhcp = parseBool(info.childText(tt, QStringLiteral("FromDHCP")));
    // Search domains are kept as sent, empty ones included.
    for (const XmlElement &d : info.children(tt, QStringLiteral("SearchDomain")))
        dns.searchDomains.append(d.text());
    dns.dnsFromDhcp = ipv4Addresses(info.children(tt, QStringLiteral("DNSFromDHCP")));
    dns.dnsManual = ipv4Addresses(info.children(tt, QStringLiteral("DNSManual")));
    return dns;
}

std::optional<QList<NetworkProtocol>> parseNetworkProtocols(const XmlElement &payload)
{
    if (!isResponse(payload, "GetNetworkProtocolsResponse"))
        return std::nullopt;
    QList<NetworkProtocol> list;
    for (const XmlElement &e : payload.children(tds, QStringLiteral("NetworkProtocols"))) {
        NetworkProtocol p;
        p.name = e.childText(tt, QStringLiteral("Name"));
        p.enabled = parseBool(e.childText(tt, QStringLiteral("Enabled")));
        // Non-numeric ports and ports outside 1..65535 are dropped, so "0" or "70000" vanish. The
        // protocol is still listed, possibly with no ports.
        for (const XmlElement &port : e.children(tt, QStringLiteral("Port"))) {
            bool ok = false;
            const int value = port.text().toInt(&ok);
            if (ok && value > 0 && value <= 65535)
                p.ports.append(value);
        }
        list.append(p);
    }
    return list;
}

std::optional<bool> parseSetNetworkInterfaces(const XmlElement &payload)
{
    if (!isResponse(payload, "SetNetworkInterfacesResponse"))
        return std::nullopt;
    // The outer optional only tells whether the payload was the response; the bool inside is the
    // reboot flag.
    bool ok = false;
    const bool needed = parseBool(payload.childText(tds, QStringLiteral("RebootNeeded")), &ok);
    // Without the flag the safe reading is a restart: the new address may not be in use yet.
    return ok ? needed : true;
}

std::optional<QString> parseSystemReboot(const XmlElement &payload)
{
    if (!isResponse(payload, "SystemRebootResponse"))
        return std::nullopt;
    // The Message text is returned as is. An empty message still counts as a successful answer.
    return payload.childText(tds, QStringLiteral("Message"));
}

std::optional<QList<User>> parseUsers(const XmlElement &payload)
{
    if (!isResponse(payload, "GetUsersResponse"))
        return std::nullopt;
    QList<User> users;
    for (const XmlElement &e : payload.children(tds, QStringLiteral("User"))) {
        User u;
        u.username = e.childText(tt, QStringLiteral("Username"));
        u.userLevel = e.childText(tt, QStringLiteral("UserLevel"));
        // Entries without a name are dropped, and password stays empty for every user read.
        if (!u.username.isEmpty())
            users.append(u);
    }
    return users;
}

bool isEmptyResponse(const XmlElement &payload, const QString &responseName)
{
    // Only the element is checked, not anything inside it.
    return payload.is(tds, responseName);
}

QUrl deviceServiceFromXAddrs(const QString &xaddrs, const QString &senderIp)
{
    QUrl fallback;
    for (const QString &text : xaddrs.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty() ||
            (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
            continue;
        if (url.host() == senderIp)
            return url;
        if (fallback.isEmpty())
            fallback = url;
    }
    // With no sender address, the first usable URL keeps the host the camera gave.
    if (fallback.isEmpty() || senderIp.isEmpty())
        return fallback;
    // setHost changes only the host; scheme, port and path stay.
    fallback.setHost(senderIp);
    return fallback;
}

QString prefixToMask(int prefixLength)
{
    const int p = qBound(0, prefixLength, 32);
    const quint32 mask = p == 0 ? 0 : ~quint32(0) << (32 - p);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(mask >> 24)
        .arg((mask >> 16) & 0xff)
        .arg((mask >> 8) & 0xff)
        .arg(mask & 0xff);
}

std::optional<int> maskToPrefix(const QString &mask)
{
    // Surrounding white space is allowed, but the mask must have exactly four dot-separated parts.
    const QStringList parts = mask.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint32 value = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok);
        // The size limit rejects padded parts such as "0255", whose value toUInt would otherwise
        // accept.
        if (!ok || octet > 255 || part.isEmpty() || part.size() > 3)
            return std::nullopt;
        value = (value << 8) | octet;
    }
    int prefix = 0;
    while (prefix < 32 && (value & (quint32(1) << (31 - prefix))))
        ++prefix;
    // Every bit after the ones must be zero.
    if (prefix < 32 && (value << prefix) != 0)
        return std::nullopt;
    return prefix;
}

QUrl onDeviceHost(const QUrl &serviceUrl, const QUrl &deviceUrl)
{
    // Hosts are compared case-insensitively. A device URL with no host leaves the service URL as
    // it is.
    if (serviceUrl.host().compare(deviceUrl.host(), Qt::CaseInsensitive) == 0 || deviceUrl.host().isEmpty())
        return serviceUrl;
    // The camera's own port and scheme for the service stay: only the host it named is
    // one we may not reach.
    QUrl moved = serviceUrl;
    moved.setHost(deviceUrl.host());
    return moved;
}

Result<SystemDateTime> callGetSystemDateAndTime(SoapClient &client, const QUrl &device)
{
    // Only NotAuthorized, and only when the client holds credentials, leads to a second try with
    // the default authentication; any other failure is returned at once.
    Result<SystemDateTime> r = callService<SystemDateTime>(client, device, getSystemDateAndTime(),
                                                           &parseSystemDateAndTime, SoapClient::Auth::Anonymous);
    if (r.status.outcome == Outcome::NotAuthorized && client.hasCredentials())
        r = callService<SystemDateTime>(client, device, getSystemDateAndTime(), &parseSystemDateAndTime);
    return r;
}

Result<SystemDateTime> syncClock(SoapClient &client, const QUrl &device)
{
    // The send time is taken before the call so that the round trip is bracketed on both sides.
    const QDateTime sent = QDateTime::currentDateTimeUtc();
    Result<SystemDateTime> r = callGetSystemDateAndTime(client, device);
    if (!r.ok())
        return r;
    // The camera read its clock somewhere between our send and its answer: take the middle.
    const QDateTime received = QDateTime::currentDateTimeUtc();
    // For example, sent 12:00:00.000 and received 12:00:00.400 give ours 12:00:00.200, and the
    // offset is measured against that time.
    const QDateTime ours = sent.addMSecs(sent.msecsTo(received) / 2);
    // A failed call returns earlier and leaves the previous offset in place. A missing camera time
    // resets the offset to 0 rather than keeping the old one.
    client.setClockOffsetMs(r.value.utc.isValid() ? WsSecurity::clockOffsetMs(r.value.utc, ours) : 0);
    return r;
}

Result<DeviceInformation> callGetDeviceInformation(SoapClient &client, const QUrl &device)
{
    return callService<DeviceInformation>(client, device, getDeviceInformation(), &parseDeviceInformation);
}

Result<ServiceAddresses> callFindServices(SoapClient &client, const QUrl &device)
{
    // Binding device gives the two-argument parsers the one-argument shape that callService takes.
    auto services = [&device](const XmlElement &p) { return parseServices(p, device); };
    Result<ServiceAddresses> r = callService<ServiceAddresses>(client, device, getServices(), services);
    // The GetCapabilities fallback is tried only for outcomes other than success, NotAuthorized,
    // TimedOut and NoConnection.
    if (r.ok() || r.status.outcome == Outcome::NotAuthorized || r.status.outcome == Outcome::TimedOut ||
        r.status.outcome == Outcome::NoConnection)
        return r;
    // Older cameras have only GetCapabilities.
    auto capabilities = [&device](const XmlElement &p) { return parseCapabilities(p, device); };
    return callService<ServiceAddresses>(client, device, getCapabilities(), capabilities);
}

Result<QList<NetworkInterface>> callGetNetworkInterfaces(SoapClient &client, const QUrl &device)
{
    return callService<QList<NetworkInterface>>(client, device, getNetworkInterfaces(), &parseNetworkInterfaces);
}

Result<QStringList> callGetNetworkDefaultGateway(SoapClient &client, const QUrl &device)
{
    return callService<QStringList>(client, device, getNetworkDefaultGateway(), &parseNetworkDefaultGateway);
}

Result<DnsInformation> callGetDns(SoapClient &client, const QUrl &device)
{
    return callService<DnsInformation>(client, device, getDns(), &parseDns);
}

Result<QList<NetworkProtocol>> callGetNetworkProtocols(SoapClient &client, const QUrl &device)
{
    return callService<QList<NetworkProtocol>>(client, device, getNetworkProtocols(), &parseNetworkProtocols);
}

Result<bool> callSetNetworkInterfaces(SoapClient &client, const QUrl &device, const IPv4Change &change)
{
    // The Result's value is the RebootNeeded flag, true when the camera left it out.
    return callService<bool>(client, device, setNetworkInterfaces(change), &parseSetNetworkInterfaces);
}

namespace {
// Shared path for writes whose answer is an empty element. The name is made a QString once, and
// the checking lambda captures it by reference for the call.
Status callEmpty(SoapClient &client, const QUrl &device, const SoapRequest &request, const char *response)
{
    const QString name = QLatin1String(response);
    return callWithoutResult(client, device, request,
                             [&name](const XmlElement &p) { return isEmptyResponse(p, name); });
}
} // namespace

Status callSetNetworkDefaultGateway(SoapClient &client, const QUrl &device, const QStringList &ipv4Addresses)
{
    return callEmpty(client, device, setNetworkDefaultGateway(ipv4Addresses), "SetNetworkDefaultGatewayResponse");
}

Status callSetDns(SoapClient &client, const QUrl &device, bool fromDhcp, const QStringList &ipv4Servers)
{
    return callEmpty(client, device, setDns(fromDhcp, ipv4Servers), "SetDNSResponse");
}

Result<QString> callSystemReboot(SoapClient &client, const QUrl &device)
{
    return callService<QString>(client, device, systemReboot(), &parseSystemReboot);
}

Result<QList<User>> callGetUsers(SoapClient &client, const QUrl &device)
{
    return callService<QList<User>>(client, device, getUsers(), &parseUsers);
}

Status callCreateUsers(SoapClient &client, const QUrl &device, const QList<User> &users)
{
    return callEmpty(client, device, createUsers(users), "CreateUsersResponse");
}

Status callSetUser(SoapClient &client, const QUrl &device, const QList<User> &users)
{
    return callEmpty(client, device, setUser(users), "SetUserResponse");
}

Status callDeleteUsers(SoapClient &client, const QUrl &device, const QStringList &usernames)
{
    return callEmpty(client, device, deleteUsers(usernames), "DeleteUsersResponse");
}

namespace {
std::optional<User> findUser(const QList<User> &users, const QString &name)
{
    for (const User &u : users) {
        if (u.username == name)
            return u;
    }
    return std::nullopt;
}
} // namespace

Status changePassword(SoapClient &client, const QUrl &device, const QString &username, const QString &newPassword)
{
    // SetUser needs the user's level, so the user list is read first. An unknown name fails with
    // InvalidArgument before anything is written.
    const Result<QList<User>> users = callGetUsers(client, device);
    if (!users.ok())
        return users.status;
    std::optional<User> user = findUser(users.value, username);
    if (!user)
        return Status::fail(Outcome::InvalidArgument, QStringLiteral("no such user"));
    user->password = newPassword;
    // Only the one user is sent, with the level read back from the camera.
    const Status set = callSetUser(client, device, {*user});
    // Credentials change only after a successful write and only for the client's own user, so the
    // client's later calls sign with the new password.
    if (set.ok() && client.username() == username)
        client.setCredentials(username, newPassword);
    return set;
}

Status renameUser(SoapClient &client, const QUrl &device, const QString &oldName, const QString &newName,
                  const QString &password)
{
    const Result<QList<User>> users = callGetUsers(client, device);
    if (!users.ok())
        return users.status;
    const std::optional<User> old = findUser(users.value, oldName);
    if (!old)
        return Status::fail(Outcome::InvalidArgument, QStringLiteral("no such user"));
    // This also rejects newName equal to oldName, since oldName was just found in the same list.
    if (findUser(users.value, newName))
        return Status::fail(Outcome::InvalidArgument, QStringLiteral("the new name is taken"));
    const Status created = callCreateUsers(client, device, {User{newName, password, old->userLevel}});
    if (!created.ok())
        return created;

    // The old password is saved before the switch so that a failed check can put the client back
    // as it was.
    const bool own = client.username() == oldName;
    const QString oldPassword = client.password();
    if (own)
        client.setCredentials(newName, password);
    // The new account must work before the old one goes.
    const Result<QList<User>> check = callGetUsers(client, device);
    // For the client's own user, this read is made with the new account; otherwise it only
    // confirms that the new name is listed. On either failure the credentials are restored, and a
    // successful read without the name becomes UnexpectedAnswer.
    if (!check.ok() || !findUser(check.value, newName)) {
        if (own)
            client.setCredentials(oldName, oldPassword);
        return check.ok() ? Status::fail(Outcome::UnexpectedAnswer, QStringLiteral("new user not listed"))
                          : check.status;
    }
    // The delete's status is the result. If it fails, both accounts remain, and the client stays
    // on the new name when it was its own user.
    return callDeleteUsers(client, device, {oldName});
}

} // namespace ONVIF::DeviceMgmt
