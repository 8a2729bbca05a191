#include "intercom/devicesearcherukdcp.h"

#include "base/discoverysocket.h"
#include "base/localnetwork.h"
#include "base/logging.h"
#include "base/logoutput.h"
#include "base/lograte.h"
#include "base/logtext.h"
#include "base/repeatedsend.h"
#include "base/senderdevicelimit.h"
#include "base/timings.h"
#include "intercom/ukdcpframes.h"

#include <QNetworkDatagram>
#include <QTimer>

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
    , port(port)
    , entrySource(localAddressEntries)
{
    waitingForConfigAnswer = false;
    socket = new DiscoverySocket(port, SocketLimits, lcIntercom(),
                                 QStringLiteral("DeviceSearcherUKDCP::readPendingDatagrams"), this);
    socket->setHandler(
        [this](const QNetworkDatagram &datagram) { handleDatagram(datagram.data(), datagram.senderAddress()); });

    m_devicesPerSender =
        new SenderDeviceLimit(lcIntercom(), QStringLiteral("DeviceSearcherUKDCP"), QStringLiteral("WHO_RESP"),
                              SenderDeviceLimit::DefaultMaxPerSender, this);

    configAnswerTimer = new QTimer(this);
    configAnswerTimer->setSingleShot(true);
    connect(configAnswerTimer, &QTimer::timeout, this, &DeviceSearcherUKDCP::onConfigAnswerTimeout);
    m_whoCopies = new RepeatedSend(this);
    m_writeCopies = new RepeatedSend(this);
}

DeviceSearcherUKDCP::~DeviceSearcherUKDCP() = default;

void DeviceSearcherUKDCP::setEntrySource(EntrySource source)
{
    entrySource = std::move(source);
}

quint16 DeviceSearcherUKDCP::localPort() const
{
    return socket->localPort();
}

QList<QHostAddress> DeviceSearcherUKDCP::whoTargets() const
{
    QList<QHostAddress> targets;
    const QList<QNetworkAddressEntry> entries = DiscoverySocket::broadcastEntries(entrySource());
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
    m_whoCopies->start(timings().searchCopies, timings().searchGapMs,
                       [this, frame](int) { sendWhoCopy(frame); });
}

void DeviceSearcherUKDCP::sendWhoCopy(const QByteArray &frame)
{
    sinceWho.start();
    const QList<QHostAddress> targets = whoTargets();
    for (const QHostAddress &target : targets) {
        socket->send(frame, target, port);
        qCDebug(lcIntercom).noquote() << "UKDCP: WHO do ip" << target.toString();
    }
}

void DeviceSearcherUKDCP::handleDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    // A flood of datagrams writes a few lines a second and a count of the others.
    if (const int heldBack = logRate.takeSuppressed() + traceRate.takeSuppressed())
        qCDebug(lcIntercom) << "DeviceSearcherUKDCP : zalew datagramow, pominiete linie logu:" << heldBack;
    if (lcIntercom().isDebugEnabled() && traceRate.allow())
        logLine(lcIntercom(), QStringLiteral("datagram : ") + quotedBytes(datagram));
    // A bad datagram is logged and skipped; the answers queued behind it are still read.
    switch (Ukdcp::checkHeader(datagram)) {
    case Ukdcp::HeaderCheck::BadTag:
        if (logRate.allow())
            qCDebug(lcIntercom) << "ERROR - bledna ramka UKDCP:" << datagram;
        return;
    case Ukdcp::HeaderCheck::BadVersion:
        if (logRate.allow())
            qCDebug(lcIntercom).nospace()
                << "ERROR - niezgodna wersja protokolu UKDCP: oczekiwana:" << int(Ukdcp::Version)
                << " otrzymana:" << int(quint8(datagram.at(5)));
        return;
    case Ukdcp::HeaderCheck::TooShort:
        if (logRate.allow())
            qCDebug(lcIntercom) << "ERROR - za krotka ramka UKDCP:" << datagram;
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
    if (!sinceWho.isValid() || sinceWho.elapsed() > timings().ukdcpWhoAnswerWindowMs) {
        if (logRate.allow())
            qCDebug(lcIntercom).noquote() << "ERROR - nieoczekiwana odpowiedz WHO_RESP od:" << sender.toString();
        return;
    }
    const std::optional<Ukdcp::DeviceInfo> info = Ukdcp::decodeWhoResp(datagram);
    if (!info) {
        if (logRate.allow())
            qCDebug(lcIntercom) << "ERROR - za krotka ramka UKDCP:" << datagram;
        return;
    }
    if ((info->type & deviceTypeMask) == 0) {
        if (logRate.allow())
            qCDebug(lcIntercom).nospace()
                << "ERROR - odpowiedzialo zle urzadzenie UKDCP: oczekiwane:" << int(deviceTypeMask)
                << " otrzymane:" << int(info->type);
        return;
    }
    // A few devices on one address are fresh from the factory; thousands are made up.
    if (!m_devicesPerSender->admit(sender, QString::fromLatin1(info->mac.toHex())))
        return;
    // Where the answer came from, beside the address the device reports for itself.
    const Ukdcp::DeviceRecord record{*info, QHostAddress(sender.toIPv4Address())};
    for (const Ukdcp::RecordKeyName &key : Ukdcp::recordKeys())
        if (key.logged)
            logLine(lcIntercom(), QLatin1String(key.name) + QLatin1String(": ")
                                      + printableText(Ukdcp::recordText(record, key.key)));
    emit receivedData(record);
    // After a write nobody confirmed, the device's own answer tells what became of it.
    if (m_unconfirmed && m_write && info->mac == m_write->mac)
        m_lookupAnswer = *info;
}

void DeviceSearcherUKDCP::handleSetConfResp(const QByteArray &datagram, const QHostAddress &sender)
{
    const std::optional<qint8> result = Ukdcp::decodeSetConfResp(datagram);
    if (!result) {
        if (logRate.allow())
            qCDebug(lcIntercom) << "ERROR - za krotka ramka UKDCP:" << datagram;
        return;
    }
    // Only the device the request went to, and only while the request is outstanding, may
    // answer it: anything else on the LAN could otherwise report a write as done.
    if (!waitingForConfigAnswer || sender.toIPv4Address() != configTarget.toIPv4Address()) {
        if (logRate.allow())
            qCDebug(lcIntercom).noquote() << "ERROR - nieoczekiwana odpowiedz SETCONF_RESP od:" << sender.toString();
        return;
    }
    waitingForConfigAnswer = false;
    configAnswerTimer->stop();
    m_writeCopies->stop();
    if (*result == 1) {
        emit hideWaitDialog();
        emit showErrorDialog(NoticeSaved, QString());
        emit showWaitDialog();
        checkCounter = 0;
        QTimer::singleShot(timings().ukdcpFirstCheckMs, this, &DeviceSearcherUKDCP::sendNewConfigCheckResult);
    } else {
        const QString message = Ukdcp::resultMessage(*result);
        emit hideWaitDialog();
        emit showErrorDialog(NoticeDeviceError, message);
        QTimer::singleShot(timings().ukdcpRefreshAfterErrorMs, this, &DeviceSearcherUKDCP::refreshListDevicesUKDCP);
        qCDebug(lcIntercom).noquote() << QStringLiteral("ERROR: Urzadzenie UKDCP odpowiedzialo bledem: \"") + message +
                                             QStringLiteral("\" na ramke konfiguracyjna");
        endWrite();
    }
}

void DeviceSearcherUKDCP::sendNewConfig(const Ukdcp::WriteRequest &request)
{
    configTarget = request.target;
    m_write = request;
    m_unconfirmed = false;
    m_stillLookingShown = false;
    m_lookupAnswer.reset();
    waitingForConfigAnswer = true;
    // The request or its answer may be lost: the same frame goes again while no answer has
    // come. It names the device's MAC and carries the same settings, so a copy that
    // reaches it again changes nothing more; every copy leaves well before a device that
    // took the first could be back from its restart.
    const QByteArray frame = Ukdcp::encodeSetConfReq(request);
    m_writeCopies->start(timings().ukdcpWriteCopies, timings().ukdcpWriteGapMs, [this, frame](int copy) {
        socket->send(frame, configTarget, port);
        if (copy > 0)
            qCDebug(lcIntercom).noquote() << "UKDCP: SETCONF_REQ ponownie do ip" << configTarget.toString();
    });
    emit showWaitDialog();
    configAnswerTimer->start(timings().ukdcpAnswerMs);
}

void DeviceSearcherUKDCP::onConfigAnswerTimeout()
{
    if (!waitingForConfigAnswer)
        return;
    waitingForConfigAnswer = false;
    m_writeCopies->stop();
    // Whether the write took effect is unknown: the device is looked for by its MAC, and
    // the settings it answers with tell. The wait dialog stays up meanwhile.
    qCDebug(lcIntercom).noquote() << "UKDCP: brak odpowiedzi SETCONF_RESP od" << configTarget.toString()
                                  << "- szukanie urzadzenia po MAC";
    m_unconfirmed = true;
    checkCounter = 0;
    sendNewConfigCheckResult();
}

void DeviceSearcherUKDCP::sendNewConfigCheckResult()
{
    if (m_unconfirmed && checkCounter == 1 && !m_stillLookingShown) {
        // Silent at the first look: it may be restarting with the new settings, so it is
        // looked for as after a confirmed write.
        m_stillLookingShown = true;
        emit hideWaitDialog();
        emit showErrorDialog(NoticeStillLooking, QString());
        emit showWaitDialog();
        checkCounter = 0;
        QTimer::singleShot(timings().ukdcpFirstCheckMs, this, &DeviceSearcherUKDCP::sendNewConfigCheckResult);
        return;
    }
    if (checkCounter >= 3) {
        emit hideWaitDialog();
        emit showErrorDialog(NoticeNotFoundAgain, QString());
        checkCounter = 0;
        endWrite();
        return;
    }
    ++checkCounter;
    m_lookupAnswer.reset();
    emit refreshListDevicesUKDCP();
    QTimer::singleShot(timings().ukdcpCheckIntervalMs, this, &DeviceSearcherUKDCP::checkForLastChangedUKDCP);
}

void DeviceSearcherUKDCP::abortCheckResult()
{
    if (m_unconfirmed) {
        if (!m_lookupAnswer) {
            // Listed, but not among the answers to this look: no outcome to tell yet.
            sendNewConfigCheckResult();
            return;
        }
        const bool tookEffect = carriesSettings(*m_lookupAnswer, *m_write);
        qCDebug(lcIntercom).noquote() << "UKDCP: urzadzenie" << Ukdcp::macBytesToText(m_write->mac)
                                      << (tookEffect ? "ma nowe ustawienia" : "ma dotychczasowe ustawienia");
        endWrite();
        emit hideWaitDialog();
        emit showErrorDialog(tookEffect ? NoticeTookEffect : NoticeNothingChanged, QString());
        checkCounter = 0;
        return;
    }
    endWrite();
    emit hideWaitDialog();
    checkCounter = 0;
}

void DeviceSearcherUKDCP::endWrite()
{
    m_write.reset();
    m_unconfirmed = false;
    m_lookupAnswer.reset();
}

bool DeviceSearcherUKDCP::carriesSettings(const Ukdcp::DeviceInfo &device, const Ukdcp::WriteRequest &request)
{
    const Ukdcp::SetConfRequest asked = Ukdcp::setConfRequest(request);
    if (device.dhcp != asked.dhcp || device.usrp != asked.usrp)
        return false;
    if (!asked.usrp && device.server != asked.server)
        return false;
    if (!asked.dhcp &&
        (device.ip != asked.ip || device.netmask != asked.netmask || device.gateway != asked.gateway ||
         device.dns != asked.dns))
        return false;
    return true;
}
