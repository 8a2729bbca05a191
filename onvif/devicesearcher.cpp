#include "onvif/devicesearcher.h"
#include "base/datagramqueue.h"
#include "base/logging.h"
#include "onvif/camerasearchcodec.h"
#include "onvif/message.h"
#include "onvif/messageparser.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace ONVIF {

namespace {

// What the searcher asks for; the system caps it (net.core.rmem_max on Linux).
constexpr int WantedReceiveBuffer = 8 * 1024 * 1024;
// A flood must not eat the memory: beyond this many unhandled datagrams new ones are
// read and dropped.
constexpr int MaxPending = 8192;
// The largest UDP payload: a ProbeMatch has no fixed size.
constexpr qint64 MaxDatagramBytes = 65507;
// Longest stretch of parsing before the event loop gets its turn.
constexpr int HandlingSliceMs = 50;

} // namespace

DeviceSearcher::DeviceSearcher(QObject *parent, quint16 listenPort)
    : QObject(parent)
    , entrySource(localAddressEntries)
{
    // Lets the records travel through queued connections and signal spies.
    qRegisterMetaType<QHash<QString, QString>>("QHash<QString,QString>");
    socket = new QUdpSocket(this);
    pending = std::make_unique<DatagramQueue>(socket, MaxDatagramBytes, MaxPending);
    if (socket->bind(QHostAddress::AnyIPv4, listenPort, QUdpSocket::ShareAddress)) {
        // Asked for after binding: before it there is no descriptor to apply it to.
        DatagramQueue::enlargeReceiveBuffer(socket, WantedReceiveBuffer);
        qCDebug(lcOnvif) << "ONVIF::DeviceSearcher::DeviceSearcher : receive buffer" << receiveBufferSize();
    }
    socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    connect(socket, &QUdpSocket::readyRead, this, &DeviceSearcher::readPendingDatagrams);
}

DeviceSearcher::~DeviceSearcher()
{
    if (socket) {
        socket->close();
        delete socket;
        socket = nullptr;
    }
}

void DeviceSearcher::setEntrySource(EntrySource source)
{
    entrySource = source ? std::move(source) : EntrySource(localAddressEntries);
}

quint16 DeviceSearcher::localPort() const
{
    return socket ? socket->localPort() : 0;
}

int DeviceSearcher::receiveBufferSize() const
{
    return socket ? socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt() : 0;
}

QList<QHostAddress> DeviceSearcher::subnetBroadcasts(const char *caller) const
{
    QList<QHostAddress> targets;
    const QList<QNetworkAddressEntry> entries = entrySource();
    for (const QNetworkAddressEntry &entry : entries) {
        const QHostAddress ip = entry.ip();
        if (ip.isLoopback() || ip.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        qCDebug(lcOnvif).noquote() << QStringLiteral("ONVIF::DeviceSearcher::%1 :").arg(QLatin1String(caller))
                                   << ip.toString() << entry.netmask().toString() << entry.netmask().toIPv4Address()
                                   << entry.broadcast().toString() << entry.broadcast().toIPv4Address();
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
    // ProbeMatches finds it empty. The socket no longer reports them as readable, so
    // their handling is queued here.
    pending->drain();
    logDropped();
    if (!pending->isEmpty())
        QMetaObject::invokeMethod(this, &DeviceSearcher::readPendingDatagrams, Qt::QueuedConnection);
    const QSharedPointer<Message> probe = Message::buildProbe();
    const QString xml = probe->toXmlString();
    qCDebug(lcOnvif).noquote() << "ONVIF::DeviceSearcher::sendProbe :" << xml;
    const QByteArray bytes = xml.toUtf8();
    const QList<QHostAddress> targets = probeTargets();
    for (const QHostAddress &target : targets)
        socket->writeDatagram(bytes, target, CameraSearch::ProbePort);
}

void DeviceSearcher::sendNetCommonSearch()
{
    const QByteArray search = CameraSearch::searchDatagram();
    const QList<QHostAddress> targets = searchTargets();
    for (const QHostAddress &target : targets)
        socket->writeDatagram(search, target, CameraSearch::SearchPort);
}

void DeviceSearcher::logDropped()
{
    const int dropped = pending->takeDropped();
    if (dropped > 0)
        qCDebug(lcOnvif) << "ONVIF::DeviceSearcher::readPendingDatagrams : too many answers at once, dropped"
                         << dropped;
}

void DeviceSearcher::readPendingDatagrams()
{
    // A ProbeMatch takes about a millisecond to parse: a large site's answers are handled
    // in slices, with the socket drained between parses and the event loop run between
    // slices.
    const bool more = pending->handleFor(HandlingSliceMs, [this](const QNetworkDatagram &datagram) {
        handleDatagram(datagram.data(), datagram.senderAddress());
    });
    logDropped();
    // A zero timer rather than a posted call: timers take turns with the other timers
    // and the input, so the window stays responsive between slices.
    if (more)
        QTimer::singleShot(0, this, &DeviceSearcher::readPendingDatagrams);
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
