/*
 * Accepts TCP connections and gives each one a Connection with its own buffer and idle timer, then
 * feeds incoming bytes through readFrom. The request line is screened as soon as it arrives, the
 * head is parsed once a blank line ends it, and the handler is called when the whole body is
 * buffered. A Connection sits in m_connections from accept until its socket is destroyed, and the
 * socket's destruction also deletes it. A response is written once with Connection: close, after
 * which the socket closes. A handler that returns nothing turns the connection into a held one,
 * which reads and discards until its timer aborts it.
 */
#include "simhttpserver.h"

#include <QTcpSocket>
#include <QTimer>

// Per-connection state, reached through m_connections and deleted when its socket is destroyed.
struct SimHttpServer::Connection
{
    QTcpSocket *socket = nullptr;
    // On timeout it aborts the socket. It runs with IdleMs or HeldMs and stops once a whole
    // request has been read.
    QTimer idle;
    QByteArray buffer;
    HttpRequest request;
    int bodyLength = -1; // known once the header section is read
    // Set by Admission::Hold or by a handler that returns nothing; from then on bytes are read and
    // discarded.
    bool held = false;
    // Set when the response is written, so bytes arriving while the socket closes are ignored.
    bool answered = false;
};

SimHttpServer::SimHttpServer(quint16 port, Admit admit, Handler handler, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_admit(std::move(admit))
    , m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &SimHttpServer::accept);
}

SimHttpServer::~SimHttpServer()
{
    // Iterates a copy of the keys, because aborting can lead to entries leaving the hash.
    const QList<QTcpSocket *> sockets = m_connections.keys();
    for (QTcpSocket *s : sockets)
        s->abort();
}

bool SimHttpServer::listen()
{
    // Lets up to 256 connections wait in the queue before accept drains them.
    m_server.setMaxPendingConnections(256);
    return m_server.listen(QHostAddress::AnyIPv4, m_port);
}

QByteArray SimHttpServer::statusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 500:
        return "Internal Server Error";
    }
    // Any other code gets the phrase "Status", so 403 yields "HTTP/1.1 403 Status".
    return "Status";
}

void SimHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Rebuilt from the IPv4 value, so the admit callback and abortConnectionsTo compare plain
        // IPv4 addresses.
        const QHostAddress local(socket->localAddress().toIPv4Address());
        const Admission admission = m_admit(local);
        // Refused or over MaxConnections means closed without reading: with 512 open, the next one
        // is aborted.
        if (admission == Admission::Refuse || m_connections.size() >= MaxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *c = new Connection;
        c->socket = socket;
        c->held = admission == Admission::Hold;
        c->request.local = local;
        c->request.peer = QHostAddress(socket->peerAddress().toIPv4Address());
        m_connections.insert(socket, c);
        c->idle.setSingleShot(true);
        // A timeout aborts the socket, which then takes the same disconnected and destroyed path
        // as any other close.
        connect(&c->idle, &QTimer::timeout, socket, &QTcpSocket::abort);
        c->idle.start(c->held ? HeldMs : IdleMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { readFrom(c); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Cleanup is tied to the socket's destruction, so whether the socket was aborted, closed
        // by the peer or closed after an answer, its Connection leaves the hash and is deleted
        // here.
        connect(socket, &QObject::destroyed, this, [this, socket, c] {
            m_connections.remove(socket);
            delete c;
        });
    }
}

void SimHttpServer::abortConnectionsTo(const QHostAddress &local)
{
    // Works on a copy of the values, because aborting can lead to entries being removed.
    const QList<Connection *> connections = m_connections.values();
    for (Connection *c : connections) {
        if (c->request.local == local)
            c->socket->abort();
    }
}

bool SimHttpServer::parseHead(Connection *c, int headEnd)
{
    // Lines are split on LF only and trimmed removes any CR, so heads ending lines with CRLF or
    // with bare LF both parse.
    const QList<QByteArray> lines = c->buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Needs exactly three parts, as in "GET /onvif/device_service HTTP/1.1". A double space makes
    // an empty extra part and fails.
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/1.") || !requestLine.at(1).startsWith('/'))
        return false;
    // Every line after the request line counts against MaxHeaders, blank ones included.
    if (lines.size() - 1 > MaxHeaders)
        return false;
    c->request.method = requestLine.at(0);
    c->request.target = requestLine.at(1);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        c->request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // Any Transfer-Encoding is refused, because bodies are read only by Content-Length.
    if (c->request.headers.contains("transfer-encoding"))
        return false;
    bool ok = true;
    // A missing Content-Length means an empty body. A non-number, a negative value or a value
    // above MaxBodyBytes rejects the request.
    const QByteArray length = c->request.headers.value("content-length", "0");
    c->bodyLength = length.toInt(&ok);
    return ok && c->bodyLength >= 0 && c->bodyLength <= MaxBodyBytes;
}

bool SimHttpServer::plausibleStart(const QByteArray &buffer)
{
    // A method of capital letters, a space, and (once the line is complete) a whole
    // request line.
    const int space = buffer.indexOf(' ');
    // The method is everything before the first space, or the whole buffer while no space has
    // arrived. More than 16 characters or a leading space fails at once.
    const int methodEnd = space < 0 ? buffer.size() : space;
    if (methodEnd > 16 || space == 0)
        return false;
    for (int i = 0; i < methodEnd; ++i) {
        if (buffer.at(i) < 'A' || buffer.at(i) > 'Z')
            return false;
    }
    const int lineEnd = buffer.indexOf('\n');
    // Before the first newline only the size is limited, so a partial start such as "GE" still
    // passes.
    if (lineEnd < 0)
        return buffer.size() <= MaxHeaderBytes;
    const QList<QByteArray> parts = buffer.left(lineEnd).trimmed().split(' ');
    return parts.size() == 3 && parts.at(1).startsWith('/') && parts.at(2).startsWith("HTTP/1.");
}

void SimHttpServer::readFrom(Connection *c)
{
    const QByteArray incoming = c->socket->readAll();
    // Bytes are always drained from the socket; held or answered connections throw them away.
    if (c->held || c->answered)
        return; // a camera that is away reads and never answers
    c->buffer += incoming;
    // Screening runs on every read until the head is parsed, so a client sending non-HTTP bytes is
    // aborted at its first ones.
    if (c->bodyLength < 0 && !plausibleStart(c->buffer)) {
        c->socket->abort(); // not HTTP: no need to wait for the rest of it
        return;
    }
    if (c->bodyLength < 0) {
        // CRLF CRLF is searched first and bare LF LF only when it is absent. separator records how
        // many bytes to strip after the head.
        int headEnd = c->buffer.indexOf("\r\n\r\n");
        int separator = 4;
        if (headEnd < 0) {
            headEnd = c->buffer.indexOf("\n\n");
            separator = 2;
        }
        // With no end of head yet, the code waits for more, unless the head already exceeds
        // MaxHeaderBytes.
        if (headEnd < 0) {
            if (c->buffer.size() > MaxHeaderBytes)
                c->socket->abort();
            return;
        }
        if (headEnd > MaxHeaderBytes || !parseHead(c, headEnd)) {
            c->socket->abort();
            return;
        }
        // From here the buffer holds only body bytes, and bodyLength >= 0 marks the head as
        // parsed, so later reads go straight to the body check.
        c->buffer.remove(0, headEnd + separator);
    }
    // Waits for bodyLength bytes; anything beyond them is dropped by the clear below.
    if (c->buffer.size() < c->bodyLength)
        return;
    c->request.body = c->buffer.left(c->bodyLength);
    c->buffer.clear();
    // The idle timer stops before the handler runs; afterwards the connection is either answered
    // or held.
    c->idle.stop();
    const std::optional<HttpResponse> response = m_handler(c->request);
    // With no response, the connection is held for HeldMs and every later byte is discarded.
    if (!response) {
        c->held = true;
        c->idle.start(HeldMs);
        return;
    }
    answer(c, *response);
}

void SimHttpServer::answer(Connection *c, const HttpResponse &response)
{
    // The status line comes from the handler's code, so 404 gives "HTTP/1.1 404 Not Found".
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + statusText(response.status) + "\r\n";
    for (const auto &h : response.headers)
        out += h.first + ": " + h.second + "\r\n";
    // Content-Length is always computed here, after the handler's own headers, and every answer
    // ends the connection.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += response.body;
    c->answered = true;
    c->socket->write(out);
    // disconnectFromHost closes only after the queued response is written, and disconnected then
    // deletes the socket.
    c->socket->disconnectFromHost();
}
