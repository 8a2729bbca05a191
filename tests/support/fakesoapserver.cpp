/*
 * Serves HTTP on a loopback port chosen by the OS, so SOAP clients can be tested without a camera.
 * Incoming bytes are buffered per socket and cut into complete requests by Content-Length. Each
 * request is recorded, checked against the Basic or Digest credentials if requireAuth set them,
 * and then answered. The answer comes from m_responder if it yields one, otherwise from the
 * scripted reply list. Reply modes let a test get a normal answer, silence, a half-sent body, or a
 * body streamed without end or past a declared size.
 */
#include "fakesoapserver.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QXmlStreamReader>

#include <memory>

namespace {

QByteArray md5Hex(const QByteArray &data)
{
    // Gives lowercase hex, which is the form digest responses use.
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

QHash<QByteArray, QByteArray> digestParameters(const QByteArray &header)
{
    QHash<QByteArray, QByteArray> params;
    // A value is either quoted, which may contain commas and spaces, or bare up to the next comma
    // or space.
    static const QRegularExpression re(QStringLiteral("(\\w+)=(\"([^\"]*)\"|([^,\\s]*))"));
    // The scheme word is skipped. For example, "Digest username=\"u\", qop=auth" yields username=u
    // and qop=auth, with keys lowercased.
    auto it = re.globalMatch(QString::fromLatin1(header.mid(header.indexOf(' ') + 1)));
    while (it.hasNext()) {
        const auto m = it.next();
        params.insert(m.captured(1).toLatin1().toLower(),
                      (m.captured(3).isNull() ? m.captured(4) : m.captured(3)).toLatin1());
    }
    return params;
}

const char *reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 500:
        return "Internal Server Error";
    default:
        // Any other status still gets a non-empty reason phrase, so the status line stays well
        // formed.
        return "Status";
    }
}

} // namespace

FakeSoapServer::FakeSoapServer(QObject *parent)
    : QObject(parent)
    , m_nonce(QByteArrayLiteral("4a1b2c3d4e5f60718293a4b5c6d7e8f9"))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeSoapServer::onConnection);
}

bool FakeSoapServer::listen()
{
    // Port 0 lets the OS pick a free port; url reads it back from serverPort.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl FakeSoapServer::url(const QString &path) const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    // This matches the LocalHost address that listen binds.
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(m_server.serverPort());
    u.setPath(path);
    return u;
}

void FakeSoapServer::requireAuth(Auth auth, const QByteArray &user, const QByteArray &password)
{
    m_auth = auth;
    m_user = user;
    m_password = password;
}

void FakeSoapServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Parenting to the server ties the socket's lifetime to it if no disconnect arrives.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The partial-request buffer is dropped with the socket so a later socket at the same
            // address starts empty.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeSoapServer::onReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // The loop handles several requests that arrive in one read, and it returns whenever the next
    // request is incomplete.
    for (;;) {
        const int headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        // A missing or unparsable Content-Length counts as an empty body. For example, with the
        // header ending at offset 100 and a length of 20, the request needs 124 buffered bytes.
        const int length = request.headers.value("content-length").toInt();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        // Only the consumed request is removed, so bytes of the next pipelined request stay
        // buffered.
        buffer.remove(0, headerEnd + 4 + length);
        handle(socket, request);
    }
}

bool FakeSoapServer::authorized(const Request &request) const
{
    const QByteArray header = request.headers.value("authorization");
    // Basic must match exactly "Basic " followed by base64 of user:password.
    if (m_auth == Auth::Basic)
        return header == QByteArray("Basic ") + QByteArray(m_user + ':' + m_password).toBase64();
    if (!header.startsWith("Digest "))
        return false;
    const auto p = digestParameters(header);
    // The realm is taken from the client's header and not compared with the challenged "camera".
    const QByteArray ha1 = md5Hex(p.value("username") + ':' + p.value("realm") + ':' + m_password);
    const QByteArray ha2 = md5Hex(request.method + ':' + p.value("uri"));
    // Without qop the response is MD5(HA1:nonce:HA2). With qop, the client's nc, cnonce and qop
    // are folded in as well.
    const QByteArray expected = p.value("qop").isEmpty()
                                    ? md5Hex(ha1 + ':' + p.value("nonce") + ':' + ha2)
                                    : md5Hex(ha1 + ':' + p.value("nonce") + ':' + p.value("nc") + ':' +
                                             p.value("cnonce") + ':' + p.value("qop") + ':' + ha2);
    return p.value("username") == m_user && p.value("nonce") == m_nonce && p.value("response") == expected;
}

void FakeSoapServer::handle(QTcpSocket *socket, const Request &request)
{
    // Every request is recorded before the auth check, so rejected ones also appear in
    // operations().
    m_requests.append(request);
    if (m_auth != Auth::None) {
        if (!authorized(request)) {
            ++m_unauthorized;
            const QByteArray challenge =
                m_auth == Auth::Digest
                    ? QByteArray("WWW-Authenticate: Digest realm=\"camera\", qop=\"auth\", nonce=\"" + m_nonce +
                                 "\", algorithm=MD5\r\n")
                    : QByteArray("WWW-Authenticate: Basic realm=\"camera\"\r\n");
            send(socket, 401, "<html>401 Unauthorized</html>", challenge);
            return;
        }
        ++m_authorized;
    }
    // A responder returning nullopt falls back to the scripted list. m_next advances only when
    // that list is used.
    std::optional<Reply> answered = m_responder ? m_responder(request) : std::nullopt;
    if (!answered) {
        // The index sticks at the last scripted reply. For example, with two replies the third
        // request gets the second. With none, a default Reply is used.
        answered = m_replies.isEmpty() ? Reply() : m_replies.at(qMin(m_next, m_replies.size() - 1));
        ++m_next;
    }
    const Reply reply = *answered;
    switch (reply.mode) {
    case Mode::Answer:
        send(socket, reply.status, reply.body);
        break;
    case Mode::Never:
        break;
    case Mode::Stall:
        // The full length is declared but only half the body is sent. A 10-byte body sends 5,
        // leaving the client waiting for the rest.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body.left(reply.body.size() / 2));
        break;
    case Mode::Endless:
    case Mode::Oversized: {
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/soap+xml; charset=utf-8\r\n";
        // Oversized declares bodyBytes as its length. Endless declares none and says Connection:
        // close, so its body ends only when the connection closes.
        head += reply.mode == Mode::Oversized
                    ? QByteArray("Content-Length: " + QByteArray::number(reply.bodyBytes) + "\r\n")
                    : QByteArray("Connection: close\r\n");
        socket->write(head + "\r\n<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>");
        // Feed the body in pieces as the client takes them, until it hangs up.
        auto sent = std::make_shared<qint64>(0);
        auto feed = [socket, sent, reply] {
            // Writing pauses while more than 256 KiB is still queued, and each bytesWritten signal
            // tries again. Memory stays bounded while the client reads slowly.
            if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 256 * 1024)
                return;
            // Oversized stops once at least bodyBytes of filler has been queued. Endless keeps
            // going until the socket disconnects.
            if (reply.mode == Mode::Oversized && *sent >= reply.bodyBytes)
                return;
            const QByteArray chunk(64 * 1024, 'a');
            socket->write(chunk);
            *sent += chunk.size();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        feed();
        break;
    }
    }
}

void FakeSoapServer::send(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &extraHeaders)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Type: application/soap+xml; charset=utf-8\r\n";
    // Each extra header must already end in CRLF, because the Content-Length line follows
    // directly.
    out += extraHeaders;
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    out += body;
    socket->write(out);
}

QString FakeSoapServer::operation(const Request &request)
{
    // Returns the local name of the first element after the Body start, with the prefix ignored.
    // For example, an Envelope whose Body holds GetDeviceInformation gives "GetDeviceInformation".
    // If none is found, it returns an empty string.
    QXmlStreamReader xml(request.body);
    bool inBody = false;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (inBody)
            return xml.name().toString();
        inBody = xml.name() == QLatin1String("Body");
    }
    return QString();
}

QStringList FakeSoapServer::operations() const
{
    QStringList ops;
    // There is one entry per recorded request, including requests rejected with 401.
    for (const Request &r : m_requests)
        ops << operation(r);
    return ops;
}
