/*
 * Simulates a set of intercoms on one shared UDP socket speaking the Ukdcp protocol. WHO
 * broadcasts get one answer from each device that is online, hears the destination and matches the
 * type mask. A SETCONF request, once accepted, takes its device offline and brings it back after
 * restartMs with the new settings and address. Every answer passes through the device's delay and
 * jitter, the optional wire pacer and link loss. Answers then join an ordered queue that flush
 * sends from the device's own address. Per-device fault options, read once at construction, alter
 * or suppress frames at each step. start() must run before any datagram is handled, since it
 * creates the socket.
 */
#include "intercomsimulator.h"
#include "addressmanager.h"
#include "faultoverlay.h"
#include "linkloss.h"
#include "reception.h"
#include "sendfrom.h"
#include "simlog.h"
#include "wirepacer.h"

#include <QJsonValue>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>

#include <cerrno>
#include <cstring>

namespace {

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QString endpoint(const QHostAddress &a, quint16 port)
{
    return a.toString() + QLatin1Char(':') + QString::number(port);
}

// A device only ever takes addresses of the documentation and benchmarking ranges; one
// told to move anywhere else is treated as gone to a network the tool cannot reach.
bool inTestRanges(const QHostAddress &a)
{
    // Parsed once on first use: the three documentation ranges and the benchmarking range.
    static const QList<QPair<QHostAddress, int>> ranges = {
        QHostAddress::parseSubnet(QStringLiteral("192.0.2.0/24")),
        QHostAddress::parseSubnet(QStringLiteral("198.51.100.0/24")),
        QHostAddress::parseSubnet(QStringLiteral("203.0.113.0/24")),
        QHostAddress::parseSubnet(QStringLiteral("198.18.0.0/15")),
    };
    for (const auto &r : ranges) {
        if (a.isInSubnet(r))
            return true;
    }
    return false;
}

// Bools read as 1/0 and numbers via toInt. Strings must parse fully as decimal, so "12" gives 12
// and "12ms" the fallback. Null, arrays, objects and missing keys give the fallback.
int intValue(const QJsonValue &v, int fallback)
{
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    if (v.isDouble())
        return v.toInt();
    if (v.isString()) {
        bool ok = false;
        const int n = v.toString().toInt(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

// Missing and null keep the fallback. Everything else goes through intValue, so "0" is false and
// "yes", which does not parse, falls back.
bool boolValue(const QJsonValue &v, bool fallback)
{
    if (v.isUndefined() || v.isNull())
        return fallback;
    return intValue(v, fallback ? 1 : 0) != 0;
}

} // namespace

// Each option is clamped to a usable range. dropPercent stays within 0..100, and delays, byte
// counts and lost counters cannot go negative.
IntercomSimulator::Faults IntercomSimulator::readFaults(const QJsonObject &faults)
{
    Faults f;
    f.dropPercent = qBound(0, intValue(faults.value(QStringLiteral("dropPercent")), 0), 100);
    f.delayMs = qMax(0, intValue(faults.value(QStringLiteral("delayMs")), 0));
    f.jitterMs = qMax(0, intValue(faults.value(QStringLiteral("jitterMs")), 0));
    const QJsonValue shortFrame = faults.value(QStringLiteral("shortFrame"));
    // A JSON true gives -1, which applyFrameFaults reads as "cut to the frame's default length". A
    // number gives the byte count to cut to, with negatives as 0.
    if (shortFrame.isBool() || shortFrame.toString() == QLatin1String("true"))
        f.shortFrame = boolValue(shortFrame, false) ? -1 : 0;
    else
        f.shortFrame = qMax(0, intValue(shortFrame, 0));
    f.badTag = boolValue(faults.value(QStringLiteral("badTag")), false);
    const QJsonValue badVersion = faults.value(QStringLiteral("badVersion"));
    // A JSON true picks version byte 2; a number is used as the byte itself.
    if (badVersion.isBool())
        f.badVersion = badVersion.toBool() ? 2 : 0;
    else
        f.badVersion = intValue(badVersion, 0);
    // Sending the real version would not be a fault, so that value turns the option off.
    if (f.badVersion == Ukdcp::Version)
        f.badVersion = 0;
    f.ignoreMask = boolValue(faults.value(QStringLiteral("ignoreMask")), false);
    f.ignoreSetconf = boolValue(faults.value(QStringLiteral("ignoreSetconf")), false);
    f.setconfResult = intValue(faults.value(QStringLiteral("setconfResult")), 0);
    const QString forge = faults.value(QStringLiteral("forgeSetconfRespFrom")).toString();
    // A string that does not parse leaves forgeFrom null, and nothing is forged.
    if (!forge.isEmpty())
        f.forgeFrom = QHostAddress(forge);
    f.lostSetconfReqs = qMax(0, intValue(faults.value(QStringLiteral("lostSetconfReqs")), 0));
    f.lostSetconfResps = qMax(0, intValue(faults.value(QStringLiteral("lostSetconfResps")), 0));
    return f;
}

IntercomSimulator::IntercomSimulator(const SiteSpec &site, AddressManager *addresses, WirePacer *pacer, QObject *parent)
    : QObject(parent)
    , m_site(site)
    , m_addresses(addresses)
    , m_pacer(pacer)
{
    const QJsonObject siteFaults = site.faults();
    const QJsonObject defaults = site.json.value(QStringLiteral("intercomDefaults")).toObject();
    // Devices are only added here, so indices stay valid for deviceAt and the restart timers.
    m_devices.reserve(size_t(site.intercoms.size()));
    for (const DeviceSpec &spec : site.intercoms) {
        // intercomDefaults apply to every intercom; keys in the device's own JSON replace them one
        // by one.
        const QJsonObject o = overlaid(defaults, spec.json);

        Device d;
        d.mac = spec.mac;
        d.type = quint8(intValue(o.value(QStringLiteral("type")), 1));
        // Model defaults to 6 for type 2 and to 1 for any other type.
        d.model = quint8(intValue(o.value(QStringLiteral("model")), d.type == 2 ? 6 : 1));
        // Without a serial, the MAC without its first two bytes, in upper-case hex, is used; a
        // 6-byte MAC gives 8 characters.
        d.serial = o.contains(QStringLiteral("serial")) ? o.value(QStringLiteral("serial")).toString().toUtf8()
                                                        : spec.mac.mid(2).toHex().toUpper();
        d.firmware = o.value(QStringLiteral("firmware")).toString(QStringLiteral("2.14")).toUtf8();
        d.hardware = quint8(intValue(o.value(QStringLiteral("hardware")), 3));
        d.pbxState = quint8(intValue(o.value(QStringLiteral("pbxState")), 1));
        d.writeUnlock = boolValue(o.value(QStringLiteral("writeUnlock")), true);
        d.dhcp = spec.dhcp;
        d.ip = spec.ip;
        d.mask = spec.mask;
        d.gateway = spec.gateway;
        d.dns = spec.dns;
        d.pbxAutoSearch = boolValue(o.value(QStringLiteral("pbxAutoSearch")), false);
        d.server = o.value(QStringLiteral("server"))
                       .toString(d.pbxAutoSearch ? QString() : QStringLiteral("pbx.example.net"))
                       .toUtf8();
        // restartSeconds 2.5 gives 2500 ms; without it the site's restart time applies.
        d.restartMs = o.contains(QStringLiteral("restartSeconds"))
                          ? int(o.value(QStringLiteral("restartSeconds")).toDouble() * 1000)
                          : site.restartMs;
        // Site faults are overlaid with the faults object of the merged JSON, so intercomDefaults
        // can carry faults too.
        d.faults = readFaults(faultOverlay(siteFaults, o));
        m_devices.push_back(d);
    }
    m_nextLease = site.dhcpPoolStart.toIPv4Address();

    m_retry = new QTimer(this);
    // Single-shot, 1 ms: flush runs again just after a full send buffer, and only while queued
    // answers wait.
    m_retry->setSingleShot(true);
    m_retry->setInterval(1);
    connect(m_retry, &QTimer::timeout, this, &IntercomSimulator::flush);
}

bool IntercomSimulator::start()
{
    m_socket = new QUdpSocket(this);
    // Shared and reuse options let other programs on this host bind the same port too.
    if (!m_socket->bind(QHostAddress::AnyIPv4, Ukdcp::Port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        SimLog::info(QStringLiteral("devsim: intercoms cannot bind port 5536: ") + m_socket->errorString());
        return false;
    }
    // A burst of a thousand WHOs' worth of answers must not be lost on our side.
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
    // With an address manager in use, WHO is answered only when it arrives on that manager's
    // interface (see handleWho); otherwise the index stays 0 and any interface counts.
    if (m_addresses && m_addresses->enabled())
        m_ifaceIndex = QNetworkInterface::interfaceIndexFromName(m_addresses->interfaceName());
    connect(m_socket, &QUdpSocket::readyRead, this, &IntercomSimulator::readPending);
    return true;
}

int IntercomSimulator::deviceAt(const QHostAddress &ip) const
{
    // Only online devices are found, so a device mid-restart neither takes SETCONF nor blocks its
    // address from being leased.
    const quint32 v = ip.toIPv4Address();
    for (size_t i = 0; i < m_devices.size(); ++i) {
        if (m_devices[i].online && m_devices[i].ip.toIPv4Address() == v)
            return int(i);
    }
    return -1;
}

void IntercomSimulator::readPending()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        // An invalid datagram means none is left to read, so the loop stops.
        if (!datagram.isValid())
            break;
        // A request lost to simulated link loss vanishes without a log line.
        if (LinkLoss::instance().loseRequest())
            continue;
        const QByteArray data = datagram.data();
        if (Ukdcp::checkHeader(data) != Ukdcp::HeaderCheck::Ok) {
            SimLog::event(QStringLiteral("frame-ignored"),
                          {QStringLiteral("from=") + endpoint(datagram.senderAddress(), quint16(datagram.senderPort())),
                           QStringLiteral("to=") + datagram.destinationAddress().toString(),
                           QStringLiteral("bytes=") + hex(data), QStringLiteral("reason=header")});
            continue;
        }
        switch (Ukdcp::frameType(data)) {
        case Ukdcp::Who:
            handleWho(datagram);
            break;
        case Ukdcp::SetConfReq:
            handleSetConfReq(datagram);
            break;
        default:
            // Answers of other (simulated or real) devices on the segment are not ours.
            break;
        }
    }
}

bool IntercomSimulator::dropped(const Faults &f) const
{
    // bounded(100) yields 0..99; with dropPercent 30 the values 0..29 drop, that is 30 in 100.
    return f.dropPercent > 0 && int(QRandomGenerator::global()->bounded(100)) < f.dropPercent;
}

// The frame is a copy, so the encoded frame the caller passed is never altered. truncate to a
// length at or above the size leaves the frame whole.
QByteArray IntercomSimulator::applyFrameFaults(QByteArray frame, const Faults &f, int defaultCut) const
{
    // Overwrites byte 4 with a wrong byte.
    if (f.badTag)
        frame[4] = 'Q';
    // Byte 5 gets the configured version byte.
    if (f.badVersion != 0)
        frame[5] = char(f.badVersion);
    if (f.shortFrame == -1)
        frame.truncate(defaultCut);
    else if (f.shortFrame > 0)
        frame.truncate(f.shortFrame);
    return frame;
}

QByteArray IntercomSimulator::whoResp(const Device &d) const
{
    Ukdcp::DeviceInfo info;
    info.mac = d.mac;
    info.type = d.type;
    info.model = d.model;
    info.serial = d.serial;
    info.firmware = d.firmware;
    info.hardware = d.hardware;
    info.pbxState = d.pbxState;
    info.writeUnlock = d.writeUnlock ? 1 : 0;
    info.dhcp = d.dhcp ? 1 : 0;
    info.ip = Ukdcp::ipv4Bytes(d.ip);
    info.netmask = Ukdcp::ipv4Bytes(d.mask);
    info.gateway = Ukdcp::ipv4Bytes(d.gateway);
    info.dns = Ukdcp::ipv4Bytes(d.dns);
    info.usrp = d.pbxAutoSearch ? 1 : 0;
    info.server = d.server;
    return Ukdcp::encodeWhoResp(info);
}

void IntercomSimulator::handleWho(const QNetworkDatagram &datagram)
{
    const QByteArray data = datagram.data();
    const QHostAddress from = datagram.senderAddress();
    const quint16 port = quint16(datagram.senderPort());
    const std::optional<quint8> mask = Ukdcp::decodeWho(data);
    if (!mask) {
        SimLog::event(QStringLiteral("frame-ignored"),
                      {QStringLiteral("from=") + endpoint(from, port),
                       QStringLiteral("to=") + datagram.destinationAddress().toString(),
                       QStringLiteral("bytes=") + hex(data), QStringLiteral("reason=short-who")});
        return;
    }
    // When an interface was chosen in start(), a WHO from any other interface is logged but
    // answered by no device.
    const bool onSegment = m_ifaceIndex == 0 || datagram.interfaceIndex() == uint(m_ifaceIndex);
    int answers = 0;
    int lost = 0;
    if (onSegment) {
        for (const Device &d : m_devices) {
            // A device answers only if it is online, hearsDatagramTo accepts the destination for
            // its address and mask, and its type shares a bit with the mask. Type 2 under mask 1
            // stays silent, while under mask 3 it answers. ignoreMask skips the type test.
            if (!d.online || !hearsDatagramTo(datagram.destinationAddress(), d.ip, d.mask) ||
                (!(d.type & *mask) && !d.faults.ignoreMask))
                continue;
            if (dropped(d.faults)) {
                ++lost;
                continue;
            }
            ++answers;
            // A short-frame fault defaults to one byte less than a full WHO answer. Answers are
            // paced, so a large burst reaches the wire in turn.
            sendAnswer(d, applyFrameFaults(whoResp(d), d.faults, Ukdcp::WhoRespSize - 1), from, port, Delivery::Paced);
        }
    }
    // Interface index 0 means unknown and logs as "-".
    const QString iface = datagram.interfaceIndex()
                              ? QNetworkInterface::interfaceNameFromIndex(int(datagram.interfaceIndex()))
                              : QStringLiteral("-");
    SimLog::event(QStringLiteral("who"),
                  {QStringLiteral("from=") + endpoint(from, port),
                   QStringLiteral("to=") + datagram.destinationAddress().toString(), QStringLiteral("iface=") + iface,
                   QStringLiteral("mask=%1").arg(*mask), QStringLiteral("bytes=") + hex(data),
                   QStringLiteral("answers=%1").arg(answers), QStringLiteral("dropped=%1").arg(lost)});
}

void IntercomSimulator::handleSetConfReq(const QNetworkDatagram &datagram)
{
    const QByteArray data = datagram.data();
    const QHostAddress to = datagram.destinationAddress();
    const QHostAddress from = datagram.senderAddress();
    const quint16 port = quint16(datagram.senderPort());
    SimLog::event(QStringLiteral("setconf-req"),
                  {QStringLiteral("to=") + to.toString(), QStringLiteral("from=") + endpoint(from, port),
                   QStringLiteral("bytes=") + hex(data)});
    // The request is matched by its destination address, so it must be sent to the device's
    // current IP.
    const int index = deviceAt(to);
    if (index < 0) {
        SimLog::event(QStringLiteral("setconf-ignored"),
                      {QStringLiteral("to=") + to.toString(), QStringLiteral("reason=no-device")});
        return;
    }
    const std::optional<Ukdcp::SetConfRequest> request = Ukdcp::decodeSetConfReq(data);
    if (!request) {
        SimLog::event(QStringLiteral("setconf-ignored"),
                      {QStringLiteral("to=") + to.toString(), QStringLiteral("reason=bad-frame")});
        return;
    }
    Device &d = m_devices[size_t(index)];
    // The first lostSetconfReqs valid requests to each device are ignored; the counter then stays
    // put and later ones are handled.
    if (d.faults.lostSetconfReqs > d.setconfReqsLost) {
        ++d.setconfReqsLost;
        SimLog::event(QStringLiteral("setconf-ignored"),
                      {QStringLiteral("to=") + to.toString(), QStringLiteral("reason=lost")});
        return;
    }
    // The forged success goes out from another address before anything else, even when the device
    // then ignores the request.
    if (!d.faults.forgeFrom.isNull()) {
        Outgoing forged;
        forged.data = Ukdcp::encodeSetConfResp(1);
        forged.from = d.faults.forgeFrom;
        forged.to = from;
        forged.port = port;
        queue(forged);
        SimLog::event(QStringLiteral("setconf-resp"), {QStringLiteral("ip=") + d.faults.forgeFrom.toString(),
                                                       QStringLiteral("result=1"), QStringLiteral("forged=1")});
    }
    if (d.faults.ignoreSetconf) {
        SimLog::event(QStringLiteral("setconf-ignored"),
                      {QStringLiteral("to=") + to.toString(), QStringLiteral("reason=fault")});
        return;
    }
    // 1 accepts; a MAC other than the device's gives 2, and a device without writeUnlock gives 3.
    // A configured setconfResult replaces whichever applies, even over a wrong MAC.
    int result = 1;
    if (request->mac != d.mac)
        result = 2;
    else if (!d.writeUnlock)
        result = 3;
    if (d.faults.setconfResult != 0)
        result = d.faults.setconfResult;

    QStringList fields{QStringLiteral("ip=") + d.ip.toString(), QStringLiteral("result=%1").arg(result)};
    // The first lostSetconfResps accepted requests lose their answer; the device still restarts
    // when the result is 1.
    const bool lost = d.faults.lostSetconfResps > d.setconfRespsLost;
    if (lost)
        ++d.setconfRespsLost;
    if (lost || dropped(d.faults))
        fields << QStringLiteral("dropped=1");
    else
        sendAnswer(d, applyFrameFaults(Ukdcp::encodeSetConfResp(qint8(result)), d.faults, Ukdcp::HeaderSize), from,
                   port);
    SimLog::event(QStringLiteral("setconf-resp"), fields);
    // Only result 1 restarts the device, whether or not its answer was sent.
    if (result == 1)
        restart(index, *request);
}

void IntercomSimulator::sendAnswer(const Device &d, const QByteArray &frame, const QHostAddress &to, quint16 port,
                                   Delivery delivery)
{
    // The device's own address is the source, so the answer seems to come from that intercom.
    Outgoing o;
    o.data = frame;
    o.from = d.ip;
    o.to = to;
    o.port = port;
    // The device's own delay comes first; then the answer waits for its turn on the wire.
    const auto leave = [this, o, delivery] {
        if (delivery == Delivery::Paced && m_pacer)
            m_pacer->schedule(this, o.to, o.data.size(), [this, o] { queue(o); });
        else
            queue(o);
    };
    // The wait is delayMs plus 0..jitterMs inclusive, so delay 100 and jitter 50 give 100..150 ms.
    const int wait = d.faults.delayMs +
                     (d.faults.jitterMs > 0 ? int(QRandomGenerator::global()->bounded(d.faults.jitterMs + 1)) : 0);
    if (wait > 0)
        QTimer::singleShot(wait, this, leave);
    else
        leave();
}

void IntercomSimulator::queue(const Outgoing &o)
{
    // An answer lost to simulated link loss is dropped before it is queued.
    if (LinkLoss::instance().loseAnswer())
        return;
    m_outgoing.append(o);
    // While the retry timer runs, a flush is already due; sending now would pass the frames
    // waiting before this one.
    if (!m_retry->isActive())
        flush();
}

void IntercomSimulator::flush()
{
    while (!m_outgoing.isEmpty()) {
        const Outgoing &o = m_outgoing.first();
        // Always the front frame, removed only after it is sent or fails for good, which keeps the
        // order.
        const int error = sendDatagramFrom(int(m_socket->socketDescriptor()), o.data, o.from, o.to, o.port);
        if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR) {
            // Send buffer full: the rest goes out a moment later, in order.
            m_retry->start();
            return;
        }
        // Other errors are logged and that frame is dropped, so one bad destination does not block
        // the queue.
        if (error != 0) {
            SimLog::info(
                QStringLiteral("devsim: intercom %1 cannot send to %2: %3")
                    .arg(o.from.toString(), endpoint(o.to, o.port), QString::fromLocal8Bit(std::strerror(error))));
        }
        m_outgoing.removeFirst();
    }
}

// Walks upward from the pool start. Each call moves past the address it returns, and addresses
// held by an online device are skipped.
QHostAddress IntercomSimulator::takeDhcpAddress()
{
    for (;;) {
        const QHostAddress candidate(m_nextLease++);
        if (deviceAt(candidate) < 0)
            return candidate;
    }
}

void IntercomSimulator::restart(int index, const Ukdcp::SetConfRequest &settings)
{
    Device &d = m_devices[size_t(index)];
    // Offline at once, so the device stops answering WHO and SETCONF until the timer brings it
    // back.
    d.online = false;
    SimLog::event(QStringLiteral("intercom-restart"),
                  {QStringLiteral("mac=") + Ukdcp::macBytesToText(d.mac), QStringLiteral("ip=") + d.ip.toString()});
    // settings are copied into the lambda, as the request is gone when the timer fires; the index
    // stays valid because m_devices never grows after construction.
    QTimer::singleShot(d.restartMs, this, [this, index, settings] {
        Device &d = m_devices[size_t(index)];
        QHostAddress ip, mask, gateway, dns;
        const bool dhcp = settings.dhcp != 0;
        if (dhcp) {
            // A device already on DHCP keeps its address; one moving to DHCP takes the next free
            // lease. Gateway and DNS both become the site's default gateway.
            ip = d.dhcp ? d.ip : takeDhcpAddress();
            mask = m_site.netmask();
            gateway = m_site.defaultGateway();
            dns = m_site.defaultGateway();
        } else {
            ip = QHostAddress(Ukdcp::ipv4BytesToText(settings.ip));
            mask = QHostAddress(Ukdcp::ipv4BytesToText(settings.netmask));
            gateway = QHostAddress(Ukdcp::ipv4BytesToText(settings.gateway));
            dns = QHostAddress(Ukdcp::ipv4BytesToText(settings.dns));
        }
        d.dhcp = dhcp;
        d.pbxAutoSearch = settings.usrp != 0;
        d.server = settings.server;
        // Outside the test ranges, the old address is given up and the device stays offline. Only
        // its recorded IP changes.
        if (!inTestRanges(ip)) {
            // Off to a network we do not simulate: the device never answers here again.
            if (m_addresses)
                m_addresses->remove({d.ip});
            SimLog::event(QStringLiteral("intercom-lost"), {QStringLiteral("mac=") + Ukdcp::macBytesToText(d.mac),
                                                            QStringLiteral("ip=") + ip.toString()});
            d.ip = ip;
            return;
        }
        // A failed move is logged, but the device still comes back on the new address.
        if (m_addresses && !m_addresses->move(d.ip, ip))
            SimLog::info(QStringLiteral("devsim: intercom %1 cannot move to %2")
                             .arg(Ukdcp::macBytesToText(d.mac), ip.toString()));
        d.ip = ip;
        d.mask = mask;
        d.gateway = gateway;
        d.dns = dns;
        d.online = true;
        SimLog::event(QStringLiteral("intercom-back"),
                      {QStringLiteral("mac=") + Ukdcp::macBytesToText(d.mac), QStringLiteral("ip=") + d.ip.toString(),
                       QStringLiteral("dhcp=%1").arg(d.dhcp ? 1 : 0)});
    });
}
