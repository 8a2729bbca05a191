/*
 * Loads the site description from a JSON file into a SiteSpec: first network and timing settings,
 * then the listed intercoms and cameras, then any generated devices appended after them. Each
 * device keeps its own JSON object beside the parsed MAC, addresses and DHCP flag. A missing mask,
 * gateway or DNS falls back to values derived from the site's network. Any error stops loading and
 * leaves a message in error.
 */
#include "sitespec.h"
#include "wirepacer.h"

#include "intercom/ukdcpframes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

QHostAddress SiteSpec::netmask() const
{
    // A prefix of 0 is handled apart, because shifting a 32-bit value by 32 is undefined. A prefix
    // of 24 gives 255.255.255.0.
    const quint32 mask = prefixLength == 0 ? 0 : (0xFFFFFFFFu << (32 - prefixLength));
    return QHostAddress(mask);
}

QHostAddress SiteSpec::defaultGateway() const
{
    return QHostAddress(networkAddress.toIPv4Address() + 1);
}

// Colons and hyphens are removed, then exactly 12 hex digits are required, so "00:12:41:AB:CD:EF"
// gives six bytes and anything else gives an empty array.
QByteArray parseMac(const QString &text)
{
    QString hex = text;
    hex.remove(QRegularExpression(QStringLiteral("[:\\-]")));
    if (!QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{12}$")).match(hex).hasMatch())
        return {};
    return QByteArray::fromHex(hex.toLatin1());
}

// The MAC is checked first and then the IP, and either failure fails the device. Mask, gateway and
// DNS use the site's values when their key is absent or empty.
static bool readDevice(const QJsonObject &o, const SiteSpec &site, DeviceSpec *d, QString *error)
{
    d->json = o;
    d->mac = parseMac(o.value(QStringLiteral("mac")).toString());
    if (d->mac.size() != 6) {
        *error = QStringLiteral("device without a valid \"mac\": ") +
                 QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        return false;
    }
    d->ip = QHostAddress(o.value(QStringLiteral("ip")).toString());
    if (d->ip.protocol() != QAbstractSocket::IPv4Protocol) {
        *error = QStringLiteral("device without a valid \"ip\": ") + Ukdcp::macBytesToText(d->mac);
        return false;
    }
    const auto addr = [&](const char *key, const QHostAddress &fallback) {
        const QString v = o.value(QLatin1String(key)).toString();
        return v.isEmpty() ? fallback : QHostAddress(v);
    };
    d->mask = addr("mask", site.netmask());
    d->gateway = addr("gateway", site.defaultGateway());
    // DNS defaults to the same address as the gateway.
    d->dns = addr("dns", site.defaultGateway());
    d->dhcp = o.value(QStringLiteral("dhcp")).toBool(false);
    return true;
}

void generateDevices(QList<DeviceSpec> *list, int count, const QHostAddress &base, const QByteArray &macPrefix3,
                     const SiteSpec &site, const QJsonObject &defaults)
{
    const quint32 first = base.toIPv4Address();
    for (int i = 0; i < count; ++i) {
        DeviceSpec d;
        d.json = defaults;
        d.mac = macPrefix3;
        // The MAC suffix counts from the list's current size, so numbering continues after the
        // listed devices: with two cameras listed, the first generated one ends in 00:00:03.
        const quint32 n = quint32(list->size() + 1);
        d.mac.append(char((n >> 16) & 0xFF)).append(char((n >> 8) & 0xFF)).append(char(n & 0xFF));
        // Addresses run upward from the base, one per device, whatever the list already holds.
        d.ip = QHostAddress(first + quint32(i));
        d.mask = site.netmask();
        d.gateway = site.defaultGateway();
        d.dns = site.defaultGateway();
        // The JSON gets the generated mac and ip, so code that reads the device's JSON sees the
        // same values as the parsed fields.
        d.json.insert(QStringLiteral("mac"), Ukdcp::macBytesToText(d.mac));
        d.json.insert(QStringLiteral("ip"), d.ip.toString());
        list->append(d);
    }
}

bool loadSiteSpec(const QString &path, SiteSpec *site, QString *error)
{
    // An empty path keeps the SiteSpec's existing values and succeeds.
    if (path.isEmpty())
        return true;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    if (!doc.isObject()) {
        *error = path + QStringLiteral(": ") + pe.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    site->json = root;
    const QString network = root.value(QStringLiteral("network")).toString();
    // Network is read before the devices, because their fallback mask and gateway come from it.
    if (!network.isEmpty()) {
        const auto subnet = QHostAddress::parseSubnet(network);
        if (subnet.first.protocol() != QAbstractSocket::IPv4Protocol) {
            *error = QStringLiteral("bad \"network\": ") + network;
            return false;
        }
        site->networkAddress = subnet.first;
        site->prefixLength = subnet.second;
    }
    if (root.contains(QStringLiteral("restartSeconds")))
        site->restartMs = int(root.value(QStringLiteral("restartSeconds")).toDouble() * 1000);
    if (root.contains(QStringLiteral("dhcpPool")))
        site->dhcpPoolStart = QHostAddress(root.value(QStringLiteral("dhcpPool")).toString());
    if (root.contains(QStringLiteral("wireRate"))) {
        const QJsonValue v = root.value(QStringLiteral("wireRate"));
        const std::optional<qint64> rate =
            WirePacer::parseRate(v.isDouble() ? QString::number(v.toDouble(), 'f', 0) : v.toString());
        if (!rate) {
            *error = QStringLiteral("bad \"wireRate\" (100M, 1G, bits per second or 0)");
            return false;
        }
        site->wireRateBps = *rate;
    }

    // Listed devices are read in order, and the first invalid one ends the load with its error.
    const QJsonArray intercoms = root.value(QStringLiteral("intercoms")).toArray();
    for (const QJsonValue &v : intercoms) {
        DeviceSpec d;
        if (!readDevice(v.toObject(), *site, &d, error))
            return false;
        site->intercoms << d;
    }
    const QJsonArray cameras = root.value(QStringLiteral("cameras")).toArray();
    for (const QJsonValue &v : cameras) {
        DeviceSpec d;
        if (!readDevice(v.toObject(), *site, &d, error))
            return false;
        site->cameras << d;
    }
    const QJsonObject gen = root.value(QStringLiteral("generate")).toObject();
    // Generated intercoms are appended after the listed ones with a fixed three-byte MAC prefix,
    // and generated cameras below use another.
    if (gen.value(QStringLiteral("intercoms")).toInt() > 0)
        generateDevices(&site->intercoms, gen.value(QStringLiteral("intercoms")).toInt(),
                        QHostAddress(gen.value(QStringLiteral("intercomBase")).toString()),
                        QByteArray::fromHex("001a2b"), *site, gen.value(QStringLiteral("intercomDefaults")).toObject());
    if (gen.value(QStringLiteral("cameras")).toInt() > 0)
        generateDevices(&site->cameras, gen.value(QStringLiteral("cameras")).toInt(),
                        QHostAddress(gen.value(QStringLiteral("cameraBase")).toString()), QByteArray::fromHex("001241"),
                        *site, gen.value(QStringLiteral("cameraDefaults")).toObject());
    return true;
}
