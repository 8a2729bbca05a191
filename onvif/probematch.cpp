/*
 * Describes a discovered device through one table of key names and member pointers, from which the
 * record map, equality and the text form are all derived. Two helpers pick the first service
 * address from XAddrs and reshape the MAC part of an endpoint address.
 */
#include "onvif/probematch.h"

#include <QList>
#include <QStringList>

namespace ONVIF {

const QList<ProbeMatchKey> &probeMatchKeys()
{
    // A field added to this table appears in record(), operator== and toString() at once; the
    // names here are the record's keys.
    static const QList<ProbeMatchKey> keys{
        {"ep_address", &ProbeMatch::endpointAddress},
        {"types", &ProbeMatch::types},
        {"device_ip", &ProbeMatch::scopes},
        {"device_service_address", &ProbeMatch::xaddrs},
        {"metadata_version", &ProbeMatch::metadataVersion},
        {"SenderIp", &ProbeMatch::senderIp},
    };
    return keys;
}

QUrl ProbeMatch::serviceUrl() const
{
    return ONVIF::serviceUrl(xaddrs);
}

QString ProbeMatch::mac() const
{
    return macFromEndpoint(endpointAddress);
}

QHash<QString, QString> ProbeMatch::record() const
{
    QHash<QString, QString> map;
    for (const ProbeMatchKey &key : probeMatchKeys())
        map.insert(QLatin1String(key.name), this->*key.member);
    return map;
}

bool ProbeMatch::operator==(const ProbeMatch &other) const
{
    for (const ProbeMatchKey &key : probeMatchKeys()) {
        if (this->*key.member != other.*key.member)
            return false;
    }
    return true;
}

QString ProbeMatch::toString() const
{
    QStringList parts;
    for (const ProbeMatchKey &key : probeMatchKeys())
        parts << QLatin1String(key.name) + QLatin1Char('=') + this->*key.member;
    return QStringLiteral("ProbeMatch(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

char *toString(const ProbeMatch &match)
{
    // qstrdup allocates the copy with new[]; whoever takes the pointer frees it with delete[].
    return qstrdup(match.toString().toUtf8().constData());
}

QUrl serviceUrl(const QString &xaddrs)
{
    return QUrl(xaddrs.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty), QUrl::TolerantMode);
}

QString macFromEndpoint(const QString &endpointAddress)
{
    // This is the last "-"-separated part, or the whole address when it holds no "-". "a1:b2:c3"
    // becomes "a1-b2-c3", "a1b2c3" is paired below into the same, and an odd length leaves one
    // digit at the end, so "abc" gives "ab-c".
    QString mac = endpointAddress.split(QLatin1Char('-')).constLast();
    if (mac.contains(QLatin1Char(':')))
        return mac.replace(QLatin1Char(':'), QLatin1Char('-'));
    // A "-" after every pair, built in one pass: the text comes from the network and may
    // be long.
    QString paired;
    // Room for one separator per pair, so appending never regrows the string.
    paired.reserve(mac.size() + mac.size() / 2);
    for (int i = 0; i < mac.size(); ++i) {
        if (i > 0 && i % 2 == 0)
            paired += QLatin1Char('-');
        paired += mac.at(i);
    }
    return paired;
}

} // namespace ONVIF
