/*
 * Answers both camera discovery mechanisms for the simulated cameras. Datagrams on the search port
 * go through readSearches, which builds a NetCommon field block for each online camera that hears
 * them. Probes on the probe port go through readProbes, which parses the SOAP Probe and builds one
 * ProbeMatch per camera. Every reply goes through answer, which may count it lost, hand it to the
 * pacer, or call send to write it from the camera's own address. Faults are merged per camera
 * once, in the constructor; setSiteInterface must come before start. m_messageNumber is shared by
 * ProbeMatches, Hello and Bye.
 */
#include "cameradiscoverysimulator.h"
#include "faultoverlay.h"
#include "linkloss.h"
#include "onvifsimulator.h"
#include "reception.h"
#include "sendfrom.h"
#include "simcamera.h"
#include "simlog.h"
#include "wirepacer.h"

#include "camerasearch/camerasearchcodec.h"
#include "intercom/ukdcpframes.h"

#include <QDomDocument>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

using namespace CameraSearch;

namespace {

const QString Wsd2005 = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");
const QString Wsa2004 = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");
const QString Wsd2009 = QStringLiteral("http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01");
const QString Wsa2005 = QStringLiteral("http://www.w3.org/2005/08/addressing");
const QString MulticastGroup = QStringLiteral("239.255.255.250");

// Keeps a message identifier one token in an event line: runs of whitespace collapse to one space,
// then spaces become underscores, so " a  b " gives "a_b".
QString noBlanks(QString text)
{
    return text.simplified().replace(QLatin1Char(' '), QLatin1Char('_'));
}

// At most 64 bytes are shown, as 128 hex digits; a 100-byte datagram logs its first 128 digits
// followed by "...".
QString hexOf(const QByteArray &bytes)
{
    const int shown = 64;
    return QString::fromLatin1(bytes.left(shown).toHex()) + (bytes.size() > shown ? QStringLiteral("...") : QString());
}

} // namespace

// Faults are merged here, once, so each camera's "faults" object overrides the site's for the
// simulator's whole life.
CameraDiscoverySimulator::CameraDiscoverySimulator(const QList<SimCamera *> &cameras, const QJsonObject &siteFaults,
                                                   WirePacer *pacer, QObject *parent)
    : QObject(parent)
    , m_cameras(cameras)
    , m_pacer(pacer)
{
    // This connection to cameBack is made in the constructor because Qt calls slots in the order
    // they were connected. That puts it ahead of the Hello slot that start connects, so announce
    // already sees the raised restart count.
    for (const SimCamera *camera : cameras) {
        m_faults.insert(camera, faultOverlay(siteFaults, camera->spec().json));
        // Before any Hello is sent for the restart, so that it names the new reference.
        if (fault(camera, QStringLiteral("newEndpointOnRestart")).toBool())
            connect(camera, &SimCamera::cameBack, this, [this, camera] { ++m_restarts[camera]; });
    }
}

void CameraDiscoverySimulator::setSiteInterface(const QString &name)
{
    m_interface = name;
}

bool CameraDiscoverySimulator::start()
{
    m_searchSocket = new QUdpSocket(this);
    m_probeSocket = new QUdpSocket(this);
    // ShareAddress with the reuse hint lets other sockets on the host bind the same discovery
    // ports alongside these.
    const auto mode = QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint;
    if (!m_searchSocket->bind(QHostAddress::AnyIPv4, SearchPort, mode) ||
        !m_probeSocket->bind(QHostAddress::AnyIPv4, ProbePort, mode)) {
        SimLog::info(QStringLiteral("kvarel-devsim: camera discovery cannot bind: ") + m_searchSocket->errorString() +
                     QStringLiteral(" / ") + m_probeSocket->errorString());
        return false;
    }
    // A site of hundreds of cameras answers one broadcast with hundreds of datagrams.
    for (QUdpSocket *s : {m_searchSocket, m_probeSocket})
        s->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 4 * 1024 * 1024);
    // Without a site interface, no group is joined and no Hello/Bye slot is connected, so the
    // helloBye fault has no effect.
    if (!m_interface.isEmpty()) {
        // Only on the site's own interface (a namespace of the test network): the group's
        // probes come in there, and Hello and Bye go out there.
        const QNetworkInterface iface = QNetworkInterface::interfaceFromName(m_interface);
        if (!m_probeSocket->joinMulticastGroup(QHostAddress(MulticastGroup), iface))
            SimLog::info(QStringLiteral("kvarel-devsim: cannot join the WS-Discovery group on ") + m_interface);
        // This is set even when the join failed, so the Hello and Bye datagrams still leave
        // through the site's interface.
        m_probeSocket->setMulticastInterface(iface);
        for (SimCamera *camera : qAsConst(m_cameras)) {
            // Only cameras that both have helloBye and answer ONVIF announce themselves; a camera
            // with "discovery": "search" never sends Hello or Bye.
            if (!fault(camera, QStringLiteral("helloBye")).toBool() || !answers(camera, QStringLiteral("onvif")))
                continue;
            connect(camera, &SimCamera::wentOffline, this, [this, camera] { announce(camera, false); });
            connect(camera, &SimCamera::cameBack, this, [this, camera] { announce(camera, true); });
        }
    }
    // A camera that restarts remembers no probe it answered before.
    for (SimCamera *camera : qAsConst(m_cameras))
        connect(camera, &SimCamera::wentOffline, this, [this, camera] { m_heardProbes.remove(camera); });
    // The readyRead slots are connected last, once faults, the group and the restart hooks are in
    // place.
    connect(m_searchSocket, &QUdpSocket::readyRead, this, &CameraDiscoverySimulator::readSearches);
    connect(m_probeSocket, &QUdpSocket::readyRead, this, &CameraDiscoverySimulator::readProbes);
    return true;
}

// An unknown camera or key yields an undefined QJsonValue, whose toBool() is false, so an absent
// fault reads as switched off.
QJsonValue CameraDiscoverySimulator::fault(const SimCamera *camera, const QString &key) const
{
    return m_faults.value(camera).value(key);
}

// The default is "both". Any other value answers only the mechanism of the same name, so "onvif"
// refuses "search", and an unrecognised value refuses both.
bool CameraDiscoverySimulator::answers(const SimCamera *camera, const QString &mechanism) const
{
    const QString discovery = camera->spec().json.value(QStringLiteral("discovery")).toString(QStringLiteral("both"));
    return discovery == QLatin1String("both") || discovery == mechanism;
}

// The result is treated as an errno value, with 0 meaning sent. Only a full buffer (EAGAIN,
// EWOULDBLOCK, ENOBUFS) is retried: up to 50 attempts, each waiting up to 20 ms for POLLOUT. That
// can block the event loop for about a second; any other error stops at once.
bool CameraDiscoverySimulator::send(QUdpSocket *socket, const QByteArray &bytes, const SimCamera *camera,
                                    const QNetworkDatagram &request)
{
    int error = 0;
    for (int attempt = 0; attempt < 50; ++attempt) {
        error = sendDatagramFrom(int(socket->socketDescriptor()), bytes, camera->ip(), request.senderAddress(),
                                 quint16(request.senderPort()));
        if (error == 0)
            return true;
        if (error != EAGAIN && error != EWOULDBLOCK && error != ENOBUFS)
            break;
        // The send buffer is full while a burst of answers is on its way: wait until it
        // drains rather than lose an answer.
        pollfd p{int(socket->socketDescriptor()), POLLOUT, 0};
        ::poll(&p, 1, 20);
    }
    // The last error seen is the one reported, whether the loop stopped on a hard error or ran out
    // of attempts.
    SimLog::info(QStringLiteral("kvarel-devsim: answer from %1 not sent: %2")
                     .arg(camera->ip().toString(), QString::fromLocal8Bit(std::strerror(error))));
    return false;
}

// A false result comes only from a direct send that failed. A lost answer and a paced one both
// count as sent.
bool CameraDiscoverySimulator::answer(QUdpSocket *socket, const QByteArray &bytes, const SimCamera *camera,
                                      const QNetworkDatagram &request)
{
    // Lost on the link: as good as sent, for the camera.
    if (LinkLoss::instance().loseAnswer())
        return true;
    if (!m_pacer || !m_pacer->paced())
        return send(socket, bytes, camera, request);
    // The lambda captures bytes and request by value, and socket and camera as pointers, so both
    // must still exist when the pacer runs it.
    m_pacer->schedule(this, request.senderAddress(), bytes.size(),
                      [this, socket, bytes, camera, request] { send(socket, bytes, camera, request); });
    return true;
}

void CameraDiscoverySimulator::sendFaultExtras(QUdpSocket *socket, const SimCamera *camera,
                                               const QNetworkDatagram &request)
{
    // The first datagram is only the header of an empty form B answer, cut to HeaderSize bytes;
    // the second is three bytes of an unfinished JSON object. Both go out before the camera's real
    // answer.
    if (fault(camera, QStringLiteral("discoveryShort")).toBool()) {
        answer(socket, encodeAnswer(AnswerKind::FormB, {}).left(HeaderSize), camera, request);
        answer(socket, QByteArray("{ \"", 3), camera, request);
    }
    if (fault(camera, QStringLiteral("discoveryGarbage")).toBool()) {
        QByteArray junk(96, '\0');
        quint32 x = quint32(camera->ip().toIPv4Address()) | 1u;
        for (char &c : junk) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        answer(socket, junk, camera, request);
        // The half ProbeMatch is sent on whichever socket the request came in on, so a search on
        // the search port receives one too. Being cut at half its length, it never parses as XML.
        const QByteArray match = probeMatch(camera, QStringLiteral("uuid:garbage"), true);
        answer(socket, match.left(match.size() / 2), camera, request);
    }
}

QByteArray CameraDiscoverySimulator::searchAnswer(const SimCamera *camera) const
{
    const QJsonObject json = camera->spec().json;
    const QString mac = Ukdcp::macBytesToText(camera->mac());
    // Without a "serial" key, the SN is "KVC" followed by the MAC in upper-case hex, e.g. MAC
    // 00:11:22:33:44:55 gives "KVC001122334455".
    const QString serial = json.value(QStringLiteral("serial"))
                               .toString(QStringLiteral("KVC") + QString::fromLatin1(camera->mac().toHex().toUpper()));
    // Gateway, address and mask are read from the camera at answer time, so a camera back under a
    // new address reports that address.
    const QList<Field> fields{
        {QStringLiteral("GateWay"), ipv4ToCameraHex(camera->gateway())},
        {QStringLiteral("HostIP"), ipv4ToCameraHex(camera->ip())},
        {QStringLiteral("HostName"), QStringLiteral("IPC")},
        {QStringLiteral("HttpPort"), QStringLiteral("80"), false},
        {QStringLiteral("MAC"), mac},
        {QStringLiteral("MaxBps"), QStringLiteral("0"), false},
        {QStringLiteral("MonMode"), QStringLiteral("TCP")},
        {QStringLiteral("SN"), serial},
        {QStringLiteral("SSLPort"), QStringLiteral("8443"), false},
        {QStringLiteral("Submask"), ipv4ToCameraHex(camera->mask())},
        {QStringLiteral("TCPMaxConn"), QStringLiteral("10"), false},
        {QStringLiteral("TCPPort"), QStringLiteral("34567"), false},
        {QStringLiteral("TransferPlan"), QStringLiteral("Quality")},
        {QStringLiteral("UDPPort"), QStringLiteral("34568"), false},
        {QStringLiteral("UseHSDownLoad"), QStringLiteral("false"), false},
    };
    // Any searchForm other than exactly "B" gives form A.
    const bool formB = json.value(QStringLiteral("searchForm")).toString() == QLatin1String("B");
    const QJsonValue ret = fault(camera, QStringLiteral("searchRet"));
    // searchRet is used only when it is a JSON number; a string or a boolean leaves Ret at 100.
    return encodeAnswer(formB ? AnswerKind::FormB : AnswerKind::FormA, fields, ret.isDouble() ? ret.toInt() : 100);
}

QString CameraDiscoverySimulator::endpointOf(const SimCamera *camera) const
{
    // Many cameras' endpoint references do not hold their MAC: the site may name one.
    QString endpoint = camera->spec().json.value(QStringLiteral("endpoint")).toString();
    // Without an "endpoint" key, the MAC is appended to a fixed prefix, either as 12 lower-case
    // hex digits or, with endpointForm "colon", in the colon text form.
    if (endpoint.isEmpty()) {
        const QString macHex = QString::fromLatin1(camera->mac().toHex());
        const bool colon =
            camera->spec().json.value(QStringLiteral("endpointForm")).toString() == QLatin1String("colon");
        endpoint = QStringLiteral("urn:uuid:2419d68a-2dd2-21b2-a205-") +
                   (colon ? Ukdcp::macBytesToText(camera->mac()) : macHex);
    }
    // m_restarts rises only for cameras with newEndpointOnRestart, so every other camera keeps its
    // base reference across restarts.
    const int restarts = m_restarts.value(camera);
    if (restarts == 0)
        return endpoint;
    // A name-based UUID of the first reference and the restart: new each time, and no MAC in it.
    static const QUuid space(QStringLiteral("6c1f0f4e-6f1a-4f3b-9d55-0b8e2a7c1d3e"));
    // A version-5 UUID is deterministic. The same base and count give the same reference, so Bye,
    // ProbeMatch and Hello agree until the next restart; for example, "<base>/2" stands for the
    // second return.
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(space, endpoint + QLatin1Char('/') + QString::number(restarts))
               .toString(QUuid::WithoutBraces);
}

QString CameraDiscoverySimulator::xaddrsOf(const SimCamera *camera) const
{
    const QString path = QStringLiteral("/onvif/device_service");
    const QString own = OnvifSimulator::serviceRoot(camera->ip(), m_onvifPort) + path;
    // Without the fault, XAddrs is the single service URL on the camera's current address and the
    // ONVIF port.
    if (!fault(camera, QStringLiteral("probeXAddrsLinkLocalFirst")).toBool())
        return own;
    // Addresses the tool cannot reach first, as cameras with IPv6 or a zeroconf address
    // announce them.
    const QByteArray mac = camera->mac();
    // The interface identifier made from the MAC (EUI-64: the universal/local bit flipped,
    // ff:fe in the middle).
    QByteArray eui = mac.left(3) + QByteArray::fromHex("fffe") + mac.mid(3);
    // This flips bit 0x02 of the first byte. For MAC 00:11:22:33:44:55 the identifier becomes 02
    // 11 22 ff fe 33 44 55, and the groups come out as 211:22ff:fe33:4455, since base 16 drops
    // leading zeros.
    eui[0] = char(eui.at(0) ^ 0x02);
    QStringList groups;
    for (int i = 0; i < 8; i += 2)
        groups << QString::number(quint8(eui.at(i)) << 8 | quint8(eui.at(i + 1)), 16);
    const QString ipv6 = QStringLiteral("http://[fe80::") + groups.join(QLatin1Char(':')) + QLatin1Char(']') + path;
    // The last two MAC bytes give the link-local host part, e.g. 0x44 and 0x55 give 169.254.68.85.
    // This assumes the MAC has at least six bytes.
    const QString linkLocal =
        QStringLiteral("http://169.254.%1.%2%3").arg(quint8(mac.at(4))).arg(quint8(mac.at(5))).arg(path);
    return ipv6 + QLatin1Char(' ') + linkLocal + QLatin1Char(' ') + own;
}

QByteArray CameraDiscoverySimulator::probeMatch(const SimCamera *camera, const QString &relatesTo,
                                                bool withXAddrs) const
{
    // probeWsd2009 switches both namespaces together: 2009 discovery with 2005/08 addressing,
    // instead of 2005/04 with 2004/08.
    const bool wsd2009 = fault(camera, QStringLiteral("probeWsd2009")).toBool();
    const QString discoveryNs = wsd2009 ? Wsd2009 : Wsd2005;
    const QString addressingNs = wsd2009 ? Wsa2005 : Wsa2004;
    const QString endpoint = endpointOf(camera);

    QString scopes;
    // probeNoScopes wins over probeNoOnvifScope: with both set, no Scopes element is written at
    // all.
    if (!fault(camera, QStringLiteral("probeNoScopes")).toBool()) {
        const QString list =
            fault(camera, QStringLiteral("probeNoOnvifScope")).toBool()
                ? QStringLiteral("urn:kvarel:type:video_encoder urn:kvarel:hardware:IPC urn:kvarel:name:camera")
                : QStringLiteral("onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/type/audio_encoder "
                                 "onvif://www.onvif.org/hardware/IPC onvif://www.onvif.org/name/IPC "
                                 "onvif://www.onvif.org/location/country/poland");
        scopes = QStringLiteral("<d:Scopes>") + list + QStringLiteral("</d:Scopes>");
    }
    // m_messageNumber is not raised here, since readProbes raises it once per probe; every
    // ProbeMatch to one probe, extras included, carries the same MessageNumber. With withXAddrs
    // false, the XAddrs element is present but empty.
    const QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
                       "xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" xmlns:wsa=\"%1\" xmlns:d=\"%2\" "
                       "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
                       "<SOAP-ENV:Header>"
                       "<wsa:MessageID>uuid:%3</wsa:MessageID>"
                       "<wsa:RelatesTo>%4</wsa:RelatesTo>"
                       "<wsa:To SOAP-ENV:mustUnderstand=\"true\">%1/role/anonymous</wsa:To>"
                       "<wsa:Action SOAP-ENV:mustUnderstand=\"true\">%2/ProbeMatches</wsa:Action>"
                       "<d:AppSequence InstanceId=\"1\" MessageNumber=\"%5\"/>"
                       "</SOAP-ENV:Header>"
                       "<SOAP-ENV:Body><d:ProbeMatches><d:ProbeMatch>"
                       "<wsa:EndpointReference><wsa:Address>%6</wsa:Address></wsa:EndpointReference>"
                       "<d:Types>dn:NetworkVideoTransmitter</d:Types>"
                       "%7"
                       "<d:XAddrs>%8</d:XAddrs>"
                       "<d:MetadataVersion>1</d:MetadataVersion>"
                       "</d:ProbeMatch></d:ProbeMatches></SOAP-ENV:Body>"
                       "</SOAP-ENV:Envelope>\n")
            .arg(addressingNs, discoveryNs, QUuid::createUuid().toString(QUuid::WithoutBraces),
                 relatesTo.toHtmlEscaped(), QString::number(m_messageNumber), endpoint, scopes,
                 withXAddrs ? xaddrsOf(camera) : QString());
    return xml.toUtf8();
}

// Hello and Bye always use the 2005/04 discovery and 2004/08 addressing namespaces, whatever
// probeWsd2009 says. Hello carries fixed ONVIF scopes regardless of the scope faults; Bye carries
// only the endpoint reference.
QByteArray CameraDiscoverySimulator::helloOrBye(const SimCamera *camera, bool hello)
{
    const QString kind = hello ? QStringLiteral("Hello") : QStringLiteral("Bye");
    const QString details =
        hello ? QStringLiteral("<d:Types>dn:NetworkVideoTransmitter</d:Types>"
                               "<d:Scopes>onvif://www.onvif.org/type/video_encoder "
                               "onvif://www.onvif.org/hardware/IPC onvif://www.onvif.org/name/IPC</d:Scopes>"
                               "<d:XAddrs>") +
                    xaddrsOf(camera) + QStringLiteral("</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion>")
              : QString();
    const QString xml =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:wsa=\"%1\" "
            "xmlns:d=\"%2\" xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
            "<SOAP-ENV:Header>"
            "<wsa:MessageID>uuid:%3</wsa:MessageID>"
            "<wsa:To SOAP-ENV:mustUnderstand=\"true\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
            "<wsa:Action SOAP-ENV:mustUnderstand=\"true\">%2/%4</wsa:Action>"
            "<d:AppSequence InstanceId=\"%5\" MessageNumber=\"%6\"/>"
            "</SOAP-ENV:Header>"
            "<SOAP-ENV:Body><d:%4><wsa:EndpointReference><wsa:Address>%7</wsa:Address></wsa:EndpointReference>"
            "%8</d:%4></SOAP-ENV:Body></SOAP-ENV:Envelope>\n")
            .arg(Wsa2004, Wsd2005, QUuid::createUuid().toString(QUuid::WithoutBraces), kind)
            .arg(m_instance.value(camera, 1))
            .arg(++m_messageNumber)
            .arg(endpointOf(camera), details);
    return xml.toUtf8();
}

// Each Hello raises the instance first, so the first Hello after start carries InstanceId 2 and
// the third carries 4. A Bye carries the current value.
void CameraDiscoverySimulator::announce(const SimCamera *camera, bool hello)
{
    if (hello)
        m_instance[camera] = m_instance.value(camera, 1) + 1; // a new instance after each restart
    // Announcements bypass answer: no link loss, no pacing and no retry. A failed send shows only
    // as sent=0 in the event line.
    const int error = sendDatagramFrom(int(m_probeSocket->socketDescriptor()), helloOrBye(camera, hello), camera->ip(),
                                       QHostAddress(MulticastGroup), ProbePort);
    SimLog::event(hello ? QStringLiteral("hello") : QStringLiteral("bye"),
                  {QStringLiteral("mac=") + Ukdcp::macBytesToText(camera->mac()),
                   QStringLiteral("ip=") + camera->ip().toString(), QStringLiteral("endpoint=") + endpointOf(camera),
                   QStringLiteral("sent=%1").arg(error == 0 ? 1 : 0)});
}

void CameraDiscoverySimulator::readSearches()
{
    // All queued datagrams are drained in one call; an invalid datagram ends the loop, and the
    // rest wait for the next readyRead.
    while (m_searchSocket->hasPendingDatagrams()) {
        const QNetworkDatagram request = m_searchSocket->receiveDatagram();
        if (!request.isValid())
            break;
        if (LinkLoss::instance().loseRequest())
            continue;
        const QHostAddress to = request.destinationAddress();
        // Every datagram is logged before it is checked, so a stray one shows up as
        // netcommon-search with no netcommon-answers line after it.
        SimLog::event(QStringLiteral("netcommon-search"),
                      {QStringLiteral("from=") + request.senderAddress().toString(),
                       QStringLiteral("port=%1").arg(request.senderPort()), QStringLiteral("to=") + to.toString(),
                       QStringLiteral("bytes=") + hexOf(request.data())});
        if (!isSearchDatagram(request.data()))
            continue;
        int sent = 0;
        // A camera answers only while online and only when the datagram's destination passes
        // hearsDatagramTo against the camera's own address and mask.
        for (SimCamera *camera : qAsConst(m_cameras)) {
            if (!camera->online() || !answers(camera, QStringLiteral("search")) ||
                !hearsDatagramTo(to, camera->ip(), camera->mask()))
                continue;
            sendFaultExtras(m_searchSocket, camera, request);
            // sent counts only the real answers, not the fault extras sent before them.
            if (answer(m_searchSocket, searchAnswer(camera), camera, request))
                ++sent;
        }
        SimLog::event(QStringLiteral("netcommon-answers"),
                      {QStringLiteral("sent=%1").arg(sent), QStringLiteral("to=") + to.toString()});
    }
}

void CameraDiscoverySimulator::readProbes()
{
    while (m_probeSocket->hasPendingDatagrams()) {
        const QNetworkDatagram request = m_probeSocket->receiveDatagram();
        if (!request.isValid())
            break;
        if (LinkLoss::instance().loseRequest())
            continue;
        QDomDocument doc;
        // The parse is namespace-aware, which the NS lookups below need. On bad XML the document
        // stays empty, so the message identifier is empty and the probe is invalid.
        const bool xml = doc.setContent(request.data(), true);
        // The identifier is looked up only in the 2004/08 addressing namespace. A probe using
        // other addressing has an empty msgid and is never treated as a repeat.
        const QString messageId =
            doc.elementsByTagNameNS(Wsa2004, QStringLiteral("MessageID")).at(0).toElement().text();
        // A valid probe has exactly one Probe element in the 2005/04 discovery namespace; a 2009
        // probe is logged with valid=0 and gets no answer.
        const bool isProbe = xml && doc.elementsByTagNameNS(Wsd2005, QStringLiteral("Probe")).size() == 1;
        SimLog::event(QStringLiteral("probe"),
                      {QStringLiteral("from=") + request.senderAddress().toString(),
                       QStringLiteral("port=%1").arg(request.senderPort()),
                       QStringLiteral("to=") + request.destinationAddress().toString(),
                       QStringLiteral("msgid=") + (messageId.isEmpty() ? QStringLiteral("-") : noBlanks(messageId)),
                       QStringLiteral("valid=%1").arg(isProbe ? 1 : 0)});
        if (!isProbe)
            continue;
        // The number rises once per valid probe, even when no camera answers it.
        ++m_messageNumber;
        int sent = 0;
        // Every camera of the site's one link is in the WS-Discovery group.
        const bool toGroup = request.destinationAddress() == QHostAddress(MulticastGroup);
        int repeats = 0;
        for (SimCamera *camera : qAsConst(m_cameras)) {
            if (!camera->online() || !answers(camera, QStringLiteral("onvif")) ||
                (!toGroup && !hearsDatagramTo(request.destinationAddress(), camera->ip(), camera->mask())))
                continue;
            // A repeat of a probe this camera has answered (the same message identifier from
            // the same socket) is not answered again, as WS-Discovery devices do. The socket
            // is part of the key: some clients reuse their identifiers process after process.
            QStringList &heard = m_heardProbes[camera];
            const QString repeatKey = request.senderAddress().toString() + QLatin1Char(':') +
                                      QString::number(request.senderPort()) + QLatin1Char(' ') + messageId;
            if (!messageId.isEmpty() && heard.contains(repeatKey)) {
                ++repeats;
                continue;
            }
            if (!messageId.isEmpty()) {
                heard << repeatKey;
                // Each camera remembers at most 16 probes, dropping the oldest. A repeat that
                // arrives after 16 newer probes is answered again, as is any repeat after the
                // camera went offline.
                if (heard.size() > 16)
                    heard.removeFirst();
            }
            sendFaultExtras(m_probeSocket, camera, request);
            // The extra match has empty XAddrs and is not counted in sent.
            if (fault(camera, QStringLiteral("probeTwoMatches")).toBool())
                answer(m_probeSocket, probeMatch(camera, messageId, false), camera, request);
            if (answer(m_probeSocket, probeMatch(camera, messageId, true), camera, request))
                ++sent;
        }
        // sent is the number of cameras whose full ProbeMatch was sent, scheduled or lost on the
        // link; repeat-ignored counts the cameras that skipped this probe as a repeat.
        SimLog::event(QStringLiteral("probe-matches"),
                      {QStringLiteral("sent=%1").arg(sent), QStringLiteral("repeat-ignored=%1").arg(repeats)});
    }
}
