#include "onvif/devicesearcher.h"
#include "base/discoverysocket.h"
#include "base/logging.h"
#include "onvif/camerasearchcodec.h"
#include "onvif/message.h"
#include "onvif/messageparser.h"

#include <QNetworkDatagram>

namespace ONVIF {

namespace {

// The largest UDP payload (a ProbeMatch has no fixed size), a larger receive buffer for a
// burst of ProbeMatches (the system caps it: net.core.rmem_max on Linux), the rest as the
// socket's defaults; a flood is still handled in the socket's slices.
const DiscoverySocket::Limits SocketLimits{65507, 8192, 4 * 1024 * 1024, 8 * 1024 * 1024};

} // namespace

DeviceSearcher::DeviceSearcher(QObject *parent, quint16 listenPort)
    : QObject(parent)
    , entrySource(localAddressEntries)
{
    // Lets the records travel through queued connections and signal spies.
    qRegisterMetaType<QHash<QString, QString>>("QHash<QString,QString>");
    socket = new DiscoverySocket(listenPort, SocketLimits, lcOnvif(),
                                 QStringLiteral("ONVIF::DeviceSearcher::readPendingDatagrams"), this);
    socket->setHandler(
        [this](const QNetworkDatagram &datagram) { handleDatagram(datagram.data(), datagram.senderAddress()); });
    if (socket->isBound())
        qCDebug(lcOnvif) << "ONVIF::DeviceSearcher::DeviceSearcher : receive buffer" << receiveBufferSize();
}

DeviceSearcher::~DeviceSearcher() = default;

void DeviceSearcher::setEntrySource(EntrySource source)
{
    entrySource = source ? std::move(source) : EntrySource(localAddressEntries);
}

quint16 DeviceSearcher::localPort() const
{
    return socket->localPort();
}

int DeviceSearcher::receiveBufferSize() const
{
    return socket->receiveBufferSize();
}

QList<QHostAddress> DeviceSearcher::subnetBroadcasts(const char *caller) const
{
    QList<QHostAddress> targets;
    const QList<QNetworkAddressEntry> entries = DiscoverySocket::broadcastEntries(entrySource());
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
    // The search answers that came in since the search went out (the caller pauses
    // between the two sends) are taken out of the system's buffer first, so the burst of
    // ProbeMatches finds it empty.
    socket->drainNow();
    const QSharedPointer<Message> probe = Message::buildProbe();
    const QString xml = probe->toXmlString();
    qCDebug(lcOnvif).noquote() << "ONVIF::DeviceSearcher::sendProbe :" << xml;
    const QByteArray bytes = xml.toUtf8();
    const QList<QHostAddress> targets = probeTargets();
    for (const QHostAddress &target : targets)
        socket->send(bytes, target, CameraSearch::ProbePort);
}

void DeviceSearcher::sendNetCommonSearch()
{
    socket->flush();
    const QByteArray search = CameraSearch::searchDatagram();
    const QList<QHostAddress> targets = searchTargets();
    for (const QHostAddress &target : targets)
        socket->send(search, target, CameraSearch::SearchPort);
}

void DeviceSearcher::readPendingDatagrams()
{
    socket->drainNow();
}

QHash<QString, QString> DeviceSearcher::probeMatchRecord(const QByteArray &datagram, const QHostAddress &sender)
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
    return record;
}

void DeviceSearcher::handleDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    const CameraSearch::AnswerKind kind = CameraSearch::classify(datagram);
    switch (kind) {
    case CameraSearch::AnswerKind::Dropped:
        return;
    case CameraSearch::AnswerKind::FormA:
    case CameraSearch::AnswerKind::FormB:
        emit receivedDataAllCams(CameraSearch::splitAnswer(kind, CameraSearch::bodyText(datagram), sender.toString()));
        return;
    case CameraSearch::AnswerKind::Soap: {
        const QHash<QString, QString> record = probeMatchRecord(datagram, sender);
        if (!record.value(QStringLiteral("device_ip")).isEmpty())
            emit receivedData(record);
        return;
    }
    }
}

} // namespace ONVIF
