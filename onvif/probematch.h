#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QUrl>

namespace ONVIF {

// One camera's ProbeMatch, each value the trimmed text of its element, and the address it
// came from.
struct ProbeMatch
{
    QString endpointAddress; // wsa:EndpointReference/wsa:Address; a camera keeps it across restarts
    QString types;           // d:Types
    QString scopes;          // d:Scopes: the space-separated scope list
    // d:XAddrs: the service addresses, space-separated; once the searcher has taken the
    // match, the one among them that names the sender (the device service).
    QString xaddrs;
    QString metadataVersion; // d:MetadataVersion
    QString senderIp;        // the datagram's source address, dotted

    // The window and the listing list only a camera that says it speaks ONVIF.
    bool isOnvif() const { return scopes.contains(QLatin1String("onvif")); }
    // The first service address, the one the list shows and a session connects to.
    QUrl serviceUrl() const;
    // The MAC as the list shows it, read from the endpoint address (macFromEndpoint).
    QString mac() const;

    // The match as one map of texts under the keys the log has always shown: "ep_address",
    // "types", "device_ip" (the scopes), "device_service_address", "metadata_version",
    // "SenderIp".
    QHash<QString, QString> record() const;

    // Every value by its key, for the log and QCOMPARE.
    QString toString() const;

    bool operator==(const ProbeMatch &other) const;
    bool operator!=(const ProbeMatch &other) const { return !(*this == other); }
};

// The keys of record(), each with the member that holds its value, in the order the
// searcher reads them.
struct ProbeMatchKey
{
    const char *name;
    QString ProbeMatch::*member;
};
const QList<ProbeMatchKey> &probeMatchKeys();

// What QCOMPARE prints.
char *toString(const ProbeMatch &match);

// The first of the space-separated service addresses (XAddrs).
QUrl serviceUrl(const QString &xaddrs);
// The MAC as the device list shows it ("-" between bytes) from an endpoint address: its
// last "-"-separated part, with ":" or without separators.
QString macFromEndpoint(const QString &endpointAddress);

} // namespace ONVIF

Q_DECLARE_METATYPE(ONVIF::ProbeMatch)
