#include "intercom/devicesearcherukdcp.h"

#include "base/datagramqueue.h"
#include "base/discoverysocket.h"
#include "base/localnetwork.h"
#include "base/logoutput.h"
#include "base/lograte.h"
#include "base/logtext.h"
#include "base/repeatedsend.h"
#include "base/senderdevicelimit.h"
#include "base/timings.h"
#include "intercom/intercomlogging.h"
#include "intercom/ukdcpframes.h"

namespace {
// Far more than any UKDCP frame (only its fixed layout is read); the rest as the socket's
// defaults.
const DiscoverySocket::Limits SocketLimits{2048};
} // namespace

DeviceSearcherUKDCP::DeviceSearcherUKDCP(QObject *parent)
    : DeviceSearcherUKDCP(parent, Ukdcp::Port)
{
}

DeviceSearcherUKDCP::DeviceSearcherUKDCP(QObject *parent, quint16 port)
    : QObject(parent)
    , m_port(port)
    , m_entrySource(localAddressEntries)
{
    waitingForConfigAnswer = false;
    socket = new DiscoverySocket(port, SocketLimits, lcIntercom(),
                                 QStringLiteral("DeviceSearcherUKDCP::readPendingDatagrams"), this);
    socket->setHandler(
        [this](const ReceivedDatagram &datagram) { handleDatagram(datagram.data(), datagram.senderAddress()); });

    m_devicesPerSender =
        new SenderDeviceLimit(lcIntercom(), QStringLiteral("DeviceSearcherUKDCP"), QStringLiteral("WHO_RESP"),
                              SenderDeviceLimit::DefaultMaxPerSender, this);

    m_whoCopies = new RepeatedSend(this);
}

DeviceSearcherUKDCP::~DeviceSearcherUKDCP() = default;

void DeviceSearcherUKDCP::setEntrySource(EntrySource source)
{
    m_entrySource = std::move(source);
}

quint16 DeviceSearcherUKDCP::localPort() const
{
    return socket->localPort();
}

QList<QHostAddress> DeviceSearcherUKDCP::whoTargets() const
{
    QList<QHostAddress> targets;
    const QList<QNetworkAddressEntry> entries = DiscoverySocket::broadcastEntries(m_entrySource());
    for (const QNetworkAddressEntry &entry : entries) {
        qCDebug(lcIntercom).noquote() << entry.ip().toString();
        qCDebug(lcIntercom).noquote() << entry.netmask().toString();
        qCDebug(lcIntercom) << entry.netmask().toIPv4Address();
        qCDebug(lcIntercom).noquote() << entry.broadcast().toString();
        qCDebug(lcIntercom) << entry.broadcast().toIPv4Address();
        targets << entry.broadcast();
    }
    return targets;
}

void DeviceSearcherUKDCP::sendWhoBroadcast(quint8 mask)
{
    const QByteArray frame = Ukdcp::encodeWho(mask);
    deviceTypeMask = mask;
    socket->flush();
    m_devicesPerSender->reset();
    // A WHO or its answer may be lost on the way: the same WHO goes out again, spaced out,
    // and every device answers each copy (the list merges the repeats).
    m_whoCopies->start(timings().searchCopies, timings().searchGapMs, [this, frame](int) { sendWhoCopy(frame); });
}

void DeviceSearcherUKDCP::sendWhoCopy(const QByteArray &frame)
{
    m_sinceWho.start();
    const QList<QHostAddress> targets = whoTargets();
    for (const QHostAddress &target : targets) {
        socket->send(frame, target, m_port);
        qCDebug(lcIntercom).noquote() << "UKDCP: WHO do ip" << target.toString();
    }
}

void DeviceSearcherUKDCP::handleDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    // A flood of datagrams writes a few lines a second and a count of the others.
    if (const int heldBack = m_logRate.takeSuppressed() + m_traceRate.takeSuppressed())
        qCWarning(lcIntercom) << "DeviceSearcherUKDCP : zalew datagramow, pominiete linie logu:" << heldBack;
    if (lcIntercom().isDebugEnabled() && m_traceRate.allow())
        LogLines(lcIntercom()).addQuotedBytes(QLatin1String("datagram : "), datagram);
    // A bad datagram is logged and skipped; the answers queued behind it are still read.
    switch (Ukdcp::checkHeader(datagram)) {
    case Ukdcp::HeaderCheck::BadTag:
        if (m_logRate.allow())
            qCWarning(lcIntercom) << "ERROR - bledna ramka UKDCP:" << datagram;
        return;
    case Ukdcp::HeaderCheck::BadVersion:
        if (m_logRate.allow())
            qCWarning(lcIntercom).nospace()
                << "ERROR - niezgodna wersja protokolu UKDCP: oczekiwana:" << int(Ukdcp::Version)
                << " otrzymana:" << int(quint8(datagram.at(5)));
        return;
    case Ukdcp::HeaderCheck::TooShort:
        if (m_logRate.allow())
            qCWarning(lcIntercom) << "ERROR - za krotka ramka UKDCP:" << datagram;
        return;
    case Ukdcp::HeaderCheck::Ok:
        break;
    }
    switch (Ukdcp::frameType(datagram)) {
    case Ukdcp::WhoResp:
        handleWhoResp(datagram, sender);
        break;
    case Ukdcp::SetConfResp:
        handleSetConfResp(datagram, sender);
        break;
    default:
        break; // our own WHO coming back, or a frame meant for devices
    }
}

void DeviceSearcherUKDCP::handleWhoResp(const QByteArray &datagram, const QHostAddress &sender)
{
    // Devices answer a WHO within milliseconds (a thousand of them within 25 ms); the
    // window leaves room for one busy with its own restart, and ends before anyone could
    // pass off an answer nobody asked for as a device of this site.
    if (!m_sinceWho.isValid() || m_sinceWho.elapsed() > timings().ukdcpWhoAnswerWindowMs) {
        if (m_logRate.allow())
            qCWarning(lcIntercom).noquote() << "ERROR - nieoczekiwana odpowiedz WHO_RESP od:" << sender.toString();
        return;
    }
    const std::optional<Ukdcp::DeviceInfo> info = Ukdcp::decodeWhoResp(datagram);
    if (!info) {
        if (m_logRate.allow())
            qCWarning(lcIntercom) << "ERROR - za krotka ramka UKDCP:" << datagram;
        return;
    }
    if ((info->type & deviceTypeMask) == 0) {
        if (m_logRate.allow())
            qCWarning(lcIntercom).nospace()
                << "ERROR - odpowiedzialo zle urzadzenie UKDCP: oczekiwane:" << int(deviceTypeMask)
                << " otrzymane:" << int(info->type);
        return;
    }
    // A few devices on one address are fresh from the factory; thousands are made up.
    if (!m_devicesPerSender->admit(sender, info->mac))
        return;
    // Where the answer came from, beside the address the device reports for itself.
    const Ukdcp::DeviceRecord record{*info, QHostAddress(sender.toIPv4Address())};
    // The fields' lines go out together, before anything the record's receivers write; their
    // texts are built only when someone reads them.
    if (lcIntercom().isDebugEnabled()) {
        LogLines lines(lcIntercom());
        for (const Ukdcp::RecordKeyName &key : Ukdcp::recordKeys())
            if (key.logged)
                lines.addField(QLatin1String(key.name), printableText(Ukdcp::recordText(record, key.key)));
    }
    emit receivedData(record);
}

void DeviceSearcherUKDCP::handleSetConfResp(const QByteArray &datagram, const QHostAddress &sender)
{
    const std::optional<qint8> result = Ukdcp::decodeSetConfResp(datagram);
    if (!result) {
        if (m_logRate.allow())
            qCWarning(lcIntercom) << "ERROR - za krotka ramka UKDCP:" << datagram;
        return;
    }
    // Only the device the request went to, and only while the request is outstanding, may
    // answer it: anything else on the LAN could otherwise report a write as done.
    if (!waitingForConfigAnswer || sender.toIPv4Address() != m_configTarget.toIPv4Address()) {
        if (m_logRate.allow())
            qCWarning(lcIntercom).noquote() << "ERROR - nieoczekiwana odpowiedz SETCONF_RESP od:" << sender.toString();
        return;
    }
    waitingForConfigAnswer = false;
    emit configAnswerReceived(*result);
}

void DeviceSearcherUKDCP::sendNewConfig(const Ukdcp::WriteRequest &request)
{
    m_configTarget = request.target;
    waitingForConfigAnswer = true;
    socket->send(Ukdcp::encodeSetConfReq(request), m_configTarget, m_port);
}

void DeviceSearcherUKDCP::stopWaitingForConfigAnswer()
{
    waitingForConfigAnswer = false;
}
