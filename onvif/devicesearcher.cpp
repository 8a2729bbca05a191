#include "onvif/devicesearcher.h"
#include "base/discoverysocket.h"
#include "base/logging.h"
#include "base/logtext.h"
#include "onvif/camerasearchcodec.h"
#include "onvif/message.h"
#include "onvif/messageparser.h"

#include <QNetworkDatagram>
#include <QUrl>

namespace ONVIF {

namespace {

// The largest UDP payload (a ProbeMatch has no fixed size), a larger receive buffer for a
// burst of ProbeMatches (the system caps it: net.core.rmem_max on Linux), the rest as the
// socket's defaults; a flood is still handled in the socket's slices.
const DiscoverySocket::Limits SocketLimits{65507, 8192, 4 * 1024 * 1024, 8 * 1024 * 1024};

// ProbeMatches answering any of the last few probes are taken: a slow camera's answer to
// the search before this one is still a camera of this site.
const int RecentProbes = 4;

} // namespace

DeviceSearcher::DeviceSearcher(QObject *parent, quint16 listenPort)
    : QObject(parent)
    , m_entrySource(localAddressEntries)
{
    // Lets the records travel through queued connections and signal spies.
    qRegisterMetaType<QHash<QString, QString>>("QHash<QString,QString>");
    m_socket = new DiscoverySocket(listenPort, SocketLimits, lcOnvif(),
                                   QStringLiteral("ONVIF::DeviceSearcher::readPendingDatagrams"), this);
    m_socket->setHandler(
        [this](const QNetworkDatagram &datagram) { handleDatagram(datagram.data(), datagram.senderAddress()); });
    if (m_socket->isBound())
        qCDebug(lcOnvif) << "ONVIF::DeviceSearcher::DeviceSearcher : receive buffer" << receiveBufferSize();
}

DeviceSearcher::~DeviceSearcher() = default;

void DeviceSearcher::setEntrySource(EntrySource source)
{
    m_entrySource = source ? std::move(source) : EntrySource(localAddressEntries);
}

quint16 DeviceSearcher::localPort() const
{
    return m_socket->localPort();
}

int DeviceSearcher::receiveBufferSize() const
{
    return m_socket->receiveBufferSize();
}

QList<QHostAddress> DeviceSearcher::subnetBroadcasts(const char *caller) const
{
    QList<QHostAddress> targets;
    const QList<QNetworkAddressEntry> entries = DiscoverySocket::broadcastEntries(m_entrySource());
    for (const QNetworkAddressEntry &entry : entries) {
        qCDebug(lcOnvif).noquote() << QStringLiteral("ONVIF::DeviceSearcher::%1 :").arg(QLatin1String(caller))
                                   << entry.ip().toString() << entry.netmask().toString()
                                   << entry.netmask().toIPv4Address() << entry.broadcast().toString()
                                   << entry.broadcast().toIPv4Address();
        targets << entry.broadcast();
    }
    return targets;
}

QList<QHostAddress> DeviceSearcher::probeTargets() const
{
    return subnetBroadcasts("sendProbe");
}

QList<QHostAddress> DeviceSearcher::searchTargets() const
{
    return QList<QHostAddress>{QHostAddress(QHostAddress::Broadcast)} + subnetBroadcasts("sendNetCommonSearch");
}

void DeviceSearcher::sendProbe()
{
    // The search answers already read (the caller pauses between the two sends) are
    // handed over before the burst of ProbeMatches comes in behind them.
    m_socket->drainNow();
    const QString messageId = QStringLiteral("uuid:") + Message::newUuid();
    m_recentProbeIds << messageId;
    while (m_recentProbeIds.size() > RecentProbes)
        m_recentProbeIds.removeFirst();
    const QSharedPointer<Message> probe = Message::buildProbe(messageId);
    const QString xml = probe->toXmlString();
    qCDebug(lcOnvif).noquote() << "ONVIF::DeviceSearcher::sendProbe :" << xml;
    const QByteArray bytes = xml.toUtf8();
    const QList<QHostAddress> targets = probeTargets();
    for (const QHostAddress &target : targets)
        m_socket->send(bytes, target, CameraSearch::ProbePort);
}

void DeviceSearcher::sendNetCommonSearch()
{
    m_socket->flush();
    const QByteArray search = CameraSearch::searchDatagram();
    const QList<QHostAddress> targets = searchTargets();
    for (const QHostAddress &target : targets)
        m_socket->send(search, target, CameraSearch::SearchPort);
}

void DeviceSearcher::readPendingDatagrams()
{
    m_socket->drainNow();
}

QString DeviceSearcher::lastProbeMessageId() const
{
    return m_recentProbeIds.isEmpty() ? QString() : m_recentProbeIds.last();
}

QHash<QString, QString> DeviceSearcher::probeMatchRecord(const QByteArray &datagram, const QHostAddress &sender,
                                                         QString *relatesTo)
{
    MessageParser parser(CameraSearch::wholeText(datagram), MessageParser::probeMatchNamespaces());
    const QString match = QStringLiteral("//d:ProbeMatches/d:ProbeMatch/");
    QHash<QString, QString> record;
    record.insert(QStringLiteral("ep_address"),
                  parser.queryValue(match + QStringLiteral("wsa:EndpointReference/wsa:Address")));
    record.insert(QStringLiteral("types"), parser.queryValue(match + QStringLiteral("d:Types")));
    record.insert(QStringLiteral("device_ip"), parser.queryValue(match + QStringLiteral("d:Scopes")));
    record.insert(QStringLiteral("device_service_address"), parser.queryValue(match + QStringLiteral("d:XAddrs")));
    record.insert(QStringLiteral("metadata_version"), parser.queryValue(match + QStringLiteral("d:MetadataVersion")));
    record.insert(QStringLiteral("SenderIp"), sender.toString());
    if (relatesTo)
        *relatesTo = parser.queryValue(QStringLiteral("//SOAP-ENV:Header/wsa:RelatesTo"));
    return record;
}

bool DeviceSearcher::acceptProbeMatch(const QHash<QString, QString> &record, const QString &relatesTo,
                                      const QHostAddress &sender)
{
    if (!m_recentProbeIds.contains(relatesTo)) {
        if (m_logRate.allow())
            qCDebug(lcOnvif).noquote() << "ONVIF::DeviceSearcher : ERROR - ProbeMatch nie na nasz Probe od:"
                                       << sender.toString() << "RelatesTo:" << printableText(relatesTo);
        return false;
    }
    // The list shows the host of the service address, so that is the one to compare.
    const QString xaddrs = record.value(QStringLiteral("device_service_address"));
    const QString host = CameraSearch::serviceUrl(xaddrs).host();
    if (QHostAddress(host) != sender) {
        if (m_logRate.allow())
            qCDebug(lcOnvif).noquote() << "ONVIF::DeviceSearcher : ERROR - ProbeMatch od:" << sender.toString()
                                       << "podaje adres innego urzadzenia:" << printableText(xaddrs);
        return false;
    }
    return true;
}

void DeviceSearcher::handleDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    // A flood of forged answers writes a few lines a second and a count of the others.
    if (const int heldBack = m_logRate.takeSuppressed())
        qCDebug(lcOnvif) << "ONVIF::DeviceSearcher : zalew datagramow, pominiete linie logu:" << heldBack;
    const CameraSearch::AnswerKind kind = CameraSearch::classify(datagram);
    switch (kind) {
    case CameraSearch::AnswerKind::Dropped:
        return;
    case CameraSearch::AnswerKind::FormA:
    case CameraSearch::AnswerKind::FormB:
        emit receivedDataAllCams(CameraSearch::splitAnswer(kind, CameraSearch::bodyText(datagram), sender.toString()));
        return;
    case CameraSearch::AnswerKind::Soap: {
        QString relatesTo;
        const QHash<QString, QString> record = probeMatchRecord(datagram, sender, &relatesTo);
        if (!record.value(QStringLiteral("device_ip")).isEmpty() && acceptProbeMatch(record, relatesTo, sender))
            emit receivedData(record);
        return;
    }
    }
}

} // namespace ONVIF
