#pragma once

#include "onvif/onvifstatus.h"
#include "onvif/soaprequest.h"
#include "onvif/xmlelement.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace ONVIF {
class SoapClient;
}

// The device management service (tds): clock, identity, service addresses, network
// settings, restart and users. Pure request builders and response parsers, then the calls.
// A parser gives nothing when the payload is not the operation's response.
namespace ONVIF::DeviceMgmt {

struct SystemDateTime
{
    QDateTime utc;        // invalid when the camera sent no UTC time
    QString dateTimeType; // "Manual" or "NTP"
};

struct DeviceInformation
{
    QString manufacturer;
    QString model;
    QString firmwareVersion;
    QString serialNumber;
    QString hardwareId;
};

// Where the camera's services are; an empty URL for a service it does not have.
struct ServiceAddresses
{
    QUrl device;
    QUrl media;
    QUrl imaging;
};

struct PrefixedIPv4
{
    QString address;
    int prefixLength = 0;
    bool operator==(const PrefixedIPv4 &o) const { return address == o.address && prefixLength == o.prefixLength; }
};

struct NetworkInterface
{
    QString token;
    bool enabled = false;
    QString name;
    QString hwAddress; // the MAC as the camera writes it
    bool ipv4Enabled = false;
    bool dhcp = false;
    QList<PrefixedIPv4> manual;
    std::optional<PrefixedIPv4> fromDhcp;
    std::optional<PrefixedIPv4> linkLocal;

    // The address in use: the DHCP lease with DHCP on, else the first manual one.
    std::optional<PrefixedIPv4> currentIPv4() const;
};

struct DnsInformation
{
    bool fromDhcp = false;
    QStringList searchDomains;
    QStringList dnsFromDhcp; // IPv4 addresses
    QStringList dnsManual;   // IPv4 addresses
};

struct NetworkProtocol
{
    QString name; // "HTTP", "HTTPS", "RTSP"
    bool enabled = false;
    QList<int> ports;
};

// What SetNetworkInterfaces changes on one interface's IPv4 side.
struct IPv4Change
{
    QString interfaceToken;
    bool dhcp = false;
    QList<PrefixedIPv4> manual; // written only with DHCP off
};

struct User
{
    QString username;
    QString password;  // only sent, never read: GetUsers does not return passwords
    QString userLevel; // "Administrator", "Operator", "User", "Anonymous", "Extended"
};

// Requests.
SoapRequest getSystemDateAndTime();
SoapRequest getDeviceInformation();
SoapRequest getCapabilities();
SoapRequest getServices();
SoapRequest getNetworkInterfaces();
SoapRequest getNetworkDefaultGateway();
SoapRequest getDns();
SoapRequest getNetworkProtocols();
SoapRequest setNetworkInterfaces(const IPv4Change &change);
SoapRequest setNetworkDefaultGateway(const QStringList &ipv4Addresses);
SoapRequest setDns(bool fromDhcp, const QStringList &ipv4Servers);
SoapRequest systemReboot();
SoapRequest getUsers();
SoapRequest createUsers(const QList<User> &users);
SoapRequest setUser(const QList<User> &users);
SoapRequest deleteUsers(const QStringList &usernames);

// Responses.
std::optional<SystemDateTime> parseSystemDateAndTime(const XmlElement &payload);
std::optional<DeviceInformation> parseDeviceInformation(const XmlElement &payload);
// deviceUrl is the address the request went to: service addresses whose host differs
// (another address of the camera, 0.0.0.0, a link-local IPv6) are moved onto its host.
std::optional<ServiceAddresses> parseCapabilities(const XmlElement &payload, const QUrl &deviceUrl);
std::optional<ServiceAddresses> parseServices(const XmlElement &payload, const QUrl &deviceUrl);
std::optional<QList<NetworkInterface>> parseNetworkInterfaces(const XmlElement &payload);
std::optional<QStringList> parseNetworkDefaultGateway(const XmlElement &payload);
std::optional<DnsInformation> parseDns(const XmlElement &payload);
std::optional<QList<NetworkProtocol>> parseNetworkProtocols(const XmlElement &payload);
// RebootNeeded.
std::optional<bool> parseSetNetworkInterfaces(const XmlElement &payload);
std::optional<QString> parseSystemReboot(const XmlElement &payload);
std::optional<QList<User>> parseUsers(const XmlElement &payload);
// The empty answer of a write operation (SetNetworkDefaultGateway, SetDNS, CreateUsers,
// SetUser, DeleteUsers): true when the payload is responseName in the device namespace.
bool isEmptyResponse(const XmlElement &payload, const QString &responseName);

// The device service among a ProbeMatch's XAddrs (space-separated URLs): the one whose host
// is the address the ProbeMatch came from; else the first http(s) one, moved onto that
// address (cameras list IPv6, link-local or stale addresses first). Empty when none is usable.
QUrl deviceServiceFromXAddrs(const QString &xaddrs, const QString &senderIp);

// PrefixLength and the dotted mask the panel shows: 24 is "255.255.255.0". A mask that is
// not a run of ones followed by zeros has no prefix length.
QString prefixToMask(int prefixLength);
std::optional<int> maskToPrefix(const QString &mask);

// A service address moved onto the host the device was reached at, when the camera named
// another host; scheme, port and path are the camera's.
QUrl onDeviceHost(const QUrl &serviceUrl, const QUrl &deviceUrl);

// The calls. GetSystemDateAndTime goes without credentials (a camera answers it before
// any login, so that the client can set its clock offset; one that refuses it anonymously
// is asked again with them); the others with them.
Result<SystemDateTime> callGetSystemDateAndTime(SoapClient &client, const QUrl &device);
// Reads the camera's clock and sets the client's offset to it, so that the tokens that follow
// carry the camera's time. A camera without a UTC time leaves the offset at 0 (Ok all the same).
Result<SystemDateTime> syncClock(SoapClient &client, const QUrl &device);
Result<DeviceInformation> callGetDeviceInformation(SoapClient &client, const QUrl &device);
// GetServices, and GetCapabilities where the camera lacks GetServices.
Result<ServiceAddresses> callFindServices(SoapClient &client, const QUrl &device);
Result<QList<NetworkInterface>> callGetNetworkInterfaces(SoapClient &client, const QUrl &device);
Result<QStringList> callGetNetworkDefaultGateway(SoapClient &client, const QUrl &device);
Result<DnsInformation> callGetDns(SoapClient &client, const QUrl &device);
Result<QList<NetworkProtocol>> callGetNetworkProtocols(SoapClient &client, const QUrl &device);
Result<bool> callSetNetworkInterfaces(SoapClient &client, const QUrl &device, const IPv4Change &change);
Status callSetNetworkDefaultGateway(SoapClient &client, const QUrl &device, const QStringList &ipv4Addresses);
Status callSetDns(SoapClient &client, const QUrl &device, bool fromDhcp, const QStringList &ipv4Servers);
Result<QString> callSystemReboot(SoapClient &client, const QUrl &device);
Result<QList<User>> callGetUsers(SoapClient &client, const QUrl &device);
Status callCreateUsers(SoapClient &client, const QUrl &device, const QList<User> &users);
Status callSetUser(SoapClient &client, const QUrl &device, const QList<User> &users);
Status callDeleteUsers(SoapClient &client, const QUrl &device, const QStringList &usernames);

// A user's new password (SetUser keeps the user's level, read first with GetUsers). When it
// is the client's own user, the client goes on with the new password.
Status changePassword(SoapClient &client, const QUrl &device, const QString &username, const QString &newPassword);
// ONVIF has no rename: the new name is created with the old one's level and the given
// password, the client moves to it when it was its own user and checks that it can log in
// with it, and only then is the old name deleted. Any failure before the delete leaves the
// old user as it was, so the camera never loses the administrator it had.
Status renameUser(SoapClient &client, const QUrl &device, const QString &oldName, const QString &newName,
                  const QString &password);

} // namespace ONVIF::DeviceMgmt
