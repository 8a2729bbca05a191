#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QString>

// A simulated site as read from a JSON description file and the command line.
//
// {
//   "network": "192.0.2.0/24",          // where the devices live (prefix for their addresses)
//   "restartSeconds": 5,                // silence after a device restarts
//   "dhcpPool": "192.0.2.200",          // first address handed out to devices switched to DHCP
//   "wireRate": "100M",                 // answers to a broadcast paced at this rate: "100M",
//                                       // "1G", bits per second, or 0 (default: all at once)
//   "intercoms": [ { "mac": "00:1a:2b:3c:4d:01", "ip": "192.0.2.10", ... } ],
//   "cameras":   [ { "mac": "00:12:41:00:00:01", "ip": "192.0.2.100", ... } ],
//   "generate":  { "intercoms": 200, "intercomBase": "192.0.2.10",
//                  "cameras": 0, "cameraBase": "192.0.2.100" }
// }
//
// Each device keeps its whole JSON object: every simulator module reads the keys it
// owns from there (see the module's header for its keys), so modules can grow without
// changing this file.
struct DeviceSpec
{
    QByteArray mac; // 6 bytes
    QHostAddress ip;
    QHostAddress mask;
    QHostAddress gateway;
    QHostAddress dns;
    bool dhcp = false;
    QJsonObject json; // the device's object as given (generated devices get theirs too)
};

struct SiteSpec
{
    QHostAddress networkAddress;
    int prefixLength = 24;
    int restartMs = 5000;
    QHostAddress dhcpPoolStart;
    qint64 wireRateBps = 0; // 0: answers to a broadcast leave at once (see wirepacer.h)
    QList<DeviceSpec> intercoms;
    QList<DeviceSpec> cameras;
    QJsonObject json; // the whole description, for site-wide module options

    // The site-wide fault options ("faults", with --fault on top); see faultoverlay.h.
    QJsonObject faults() const { return json.value(QStringLiteral("faults")).toObject(); }
    QHostAddress netmask() const;
    QHostAddress defaultGateway() const; // first host address of the network
};

// Reads a description; an empty path gives an empty site. Returns false with a message
// when the file cannot be read or is not valid.
bool loadSiteSpec(const QString &path, SiteSpec *site, QString *error);
// Adds generated devices: count devices from base upwards, MACs derived from prefix.
void generateDevices(QList<DeviceSpec> *list, int count, const QHostAddress &base, const QByteArray &macPrefix3,
                     const SiteSpec &site, const QJsonObject &defaults);

QByteArray parseMac(const QString &text); // "00:1a:..." or "00-1A-..." or 12 hex digits; empty if bad
