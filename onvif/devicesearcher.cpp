#include "onvif/devicesearcher.h"
#include "base/datagramqueue.h"
#include "base/discoverysocket.h"
#include "base/logtext.h"
#include "base/repeatedsend.h"
#include "base/senderdevicelimit.h"
#include "base/timings.h"
#include "onvif/message.h"
#include "onvif/messageparser.h"
#include "onvif/onviflogging.h"

#include <QUrl>

namespace ONVIF {

namespace {

// The largest UDP payload (a ProbeMatch has no fixed size), a larger receive buffer for a
// burst of ProbeMatches (the system caps it: net.core.rmem_max on Linux), the rest as the
// socket's defaults; a flood is still handled in the socket's slices.
const DiscoverySocket::Limits SocketLimits{65507, 8192, 4 * 1024 * 1024, 8 * 1024 * 1024};

// ProbeMatches answering any of the last few probes are taken: a slow camera's answer to
// the search before this one is still a camera of this site. A search uses two message
// identifiers of its own (each sent twice), so this covers the search before it as well.
const int RecentProbes = 4;

} // namespace

DeviceSearcher::DeviceSearcher(QObject *parent, quint16 listenPort)
    : QObject(parent)
    , m_entrySource(localAddressEntries)
{
    // Lets the answers travel through queued connections and signal spies.
    qRegisterMetaType<ProbeMatch>();
    qRegisterMetaType<CameraSearchAnswer>();
    m_socket = new DiscoverySocket(listenPort, SocketLimits, lcOnvif(),
                                   QStringLiteral("ONVIF::DeviceSearcher::readPendingDatagrams"), this);
    m_socket->setHandler(
        [this](const ReceivedDatagram &datagram) { handleDatagram(datagram.data(), datagram.senderAddress()); });
    const QString logName = QStringLiteral("ONVIF::DeviceSearcher");
    m_probeMatchesPerSender = new SenderDeviceLimit(lcOnvif(), logName, QStringLiteral("ProbeMatch"),
                                                    SenderDeviceLimit::DefaultMaxPerSender, this);
    m_searchAnswersPerSender = new SenderDeviceLimit(lcOnvif(), logName, QStringLiteral("NetWork.NetCommon"),
                                                     SenderDeviceLimit::DefaultMaxPerSender, this);
    if (m_socket->isBound())
        qCDebug(lcOnvif) << "ONVIF::DeviceSearcher::DeviceSearcher : receive buffer" << receiveBufferSize();
    m_searchCopies = new RepeatedSend(this);
    m_probeCopies = new RepeatedSend(this);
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
    m_probeCopies->start(timings().searchCopies, timings().searchGapMs, [this](int copy) { sendProbeCopy(copy); });
}

void DeviceSearcher::sendProbeCopy(int copy)
{
    // Copies go in pairs: a repeat keeps its probe's message identifier, so a camera that
    // heard the first answers once (a lost probe is made good); the next pair has a new
    // one, which every camera answers again (a lost ProbeMatch is made good).
    if (copy % 2 == 0 || m_recentProbeIds.isEmpty()) {
        m_recentProbeIds << QStringLiteral("uuid:") + Message::newUuid();
        while (m_recentProbeIds.size() > RecentProbes)
            m_recentProbeIds.removeFirst();
    }
    // Answers are taken for a while after the last request sent, copies included.
    m_sinceSearch.start();
    const QSharedPointer<Message> probe = Message::buildProbe(m_recentProbeIds.last());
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
    m_probeMatchesPerSender->reset();
    m_searchAnswersPerSender->reset();
    // Cameras answer every copy; the list merges the repeats.
    m_searchCopies->start(timings().searchCopies, timings().searchGapMs, [this](int) { sendSearchCopy(); });
}

void DeviceSearcher::sendSearchCopy()
{
    m_sinceSearch.start();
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

ProbeMatch DeviceSearcher::readProbeMatch(const QByteArray &datagram, const QHostAddress &sender, QString *relatesTo)
{
    QHash<QString, QString> namespaces = MessageParser::probeMatchNamespaces();
    // Some cameras answer in a SOAP 1.1 envelope, whatever the probe's was.
    const QString soap11 = QStringLiteral("SOAP-ENV11");
    namespaces.insert(soap11, QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    MessageParser parser(CameraSearch::wholeText(datagram), namespaces);
    const QString path = QStringLiteral("//d:ProbeMatches/d:ProbeMatch/");
    ProbeMatch match;
    match.endpointAddress = parser.queryValue(path + QStringLiteral("wsa:EndpointReference/wsa:Address"));
    match.types = parser.queryValue(path + QStringLiteral("d:Types"));
    match.scopes = parser.queryValue(path + QStringLiteral("d:Scopes"));
    match.xaddrs = parser.queryValue(path + QStringLiteral("d:XAddrs"));
    match.metadataVersion = parser.queryValue(path + QStringLiteral("d:MetadataVersion"));
    match.senderIp = sender.toString();
    if (relatesTo) {
        *relatesTo = parser.queryValue(QStringLiteral("//SOAP-ENV:Header/wsa:RelatesTo"));
        if (relatesTo->isEmpty())
            *relatesTo = parser.queryValue(QStringLiteral("//") + soap11 + QStringLiteral(":Header/wsa:RelatesTo"));
    }
    return match;
}

QString DeviceSearcher::serviceAddressOf(const QString &xaddrs, const QHostAddress &sender)
{
    // Any white space separates them: cameras put line breaks and tabs there as well.
    const QStringList addresses = xaddrs.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &address : addresses) {
        // A camera may list an IPv6 link-local URL, a host name or its 169.254 address first.
        if (QHostAddress(QUrl(address, QUrl::TolerantMode).host()) == sender)
            return address;
    }
    return QString();
}

bool DeviceSearcher::acceptProbeMatch(ProbeMatch &match, const QString &relatesTo, const QHostAddress &sender)
{
    if (!m_recentProbeIds.contains(relatesTo)) {
        if (m_logRate.allow())
            qCWarning(lcOnvif).noquote() << "ONVIF::DeviceSearcher : ERROR - ProbeMatch nie na nasz Probe od:"
                                         << sender.toString() << "RelatesTo:" << printableText(relatesTo);
        return false;
    }
    bool withinLimits = true;
    for (const ProbeMatchKey &key : probeMatchKeys())
        withinLimits = withinLimits && (match.*key.member).size() <= MaxProbeMatchValueChars;
    const QString xaddrs = match.xaddrs;
    if (!withinLimits || xaddrs.simplified().count(QLatin1Char(' ')) >= MaxXAddrs) {
        if (m_logRate.allow())
            qCWarning(lcOnvif).noquote() << "ONVIF::DeviceSearcher : ERROR - za duzy ProbeMatch od:"
                                         << sender.toString();
        return false;
    }
    const QString serviceAddress = serviceAddressOf(xaddrs, sender);
    if (serviceAddress.isEmpty()) {
        if (m_logRate.allow())
            qCWarning(lcOnvif).noquote() << "ONVIF::DeviceSearcher : ERROR - ProbeMatch od:" << sender.toString()
                                         << "podaje adres innego urzadzenia:" << printableText(xaddrs);
        return false;
    }
    match.xaddrs = serviceAddress;
    const QString mac = match.mac().toLower();
    return m_probeMatchesPerSender->admit(sender, mac.toUtf8());
}

void DeviceSearcher::handleSearchAnswer(const QByteArray &datagram, const QHostAddress &sender)
{
    // Cameras answer the search within moments; an answer nobody asked for could pass a
    // host off as a camera of this site.
    if (!m_sinceSearch.isValid() || m_sinceSearch.elapsed() > timings().cameraSearchAnswerWindowMs) {
        if (m_logRate.allow())
            qCWarning(lcOnvif).noquote() << "ONVIF::DeviceSearcher : ERROR - nieoczekiwana odpowiedz kamery od:"
                                         << sender.toString();
        return;
    }
    const std::optional<CameraSearchAnswer> answer = CameraSearch::readAnswer(datagram, sender.toString());
    if (!answer) {
        if (m_logRate.allow())
            qCWarning(lcOnvif).noquote() << "ONVIF::DeviceSearcher : ERROR - za duza odpowiedz kamery od:"
                                         << sender.toString() << "bajtow:" << datagram.size();
        return;
    }
    const QString mac = CameraSearch::macFromSearchAnswer(answer->mac()).toLower();
    if (m_searchAnswersPerSender->admit(sender, mac.toUtf8()))
        emit receivedDataAllCams(*answer);
}

void DeviceSearcher::handleProbeMatch(const QByteArray &datagram, const QHostAddress &sender)
{
    if (datagram.size() > MaxProbeMatchBytes) {
        if (m_logRate.allow())
            qCWarning(lcOnvif).noquote() << "ONVIF::DeviceSearcher : ERROR - za duzy ProbeMatch od:"
                                         << sender.toString() << "bajtow:" << datagram.size();
        return;
    }
    QString relatesTo;
    ProbeMatch match = readProbeMatch(datagram, sender, &relatesTo);
    if (!match.scopes.isEmpty() && acceptProbeMatch(match, relatesTo, sender))
        emit receivedData(match);
}

void DeviceSearcher::handleDatagram(const QByteArray &datagram, const QHostAddress &sender)
{
    // A flood of forged answers writes a few lines a second and a count of the others.
    if (const int heldBack = m_logRate.takeSuppressed())
        qCWarning(lcOnvif) << "ONVIF::DeviceSearcher : zalew datagramow, pominiete linie logu:" << heldBack;
    switch (CameraSearch::classify(datagram)) {
    case CameraSearch::AnswerKind::Dropped:
        return;
    case CameraSearch::AnswerKind::FormA:
    case CameraSearch::AnswerKind::FormB:
        handleSearchAnswer(datagram, sender);
        return;
    case CameraSearch::AnswerKind::Soap:
        handleProbeMatch(datagram, sender);
        return;
    }
}

} // namespace ONVIF
