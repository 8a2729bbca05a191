#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>

#include <functional>
#include <optional>

class QTcpSocket;

struct HttpRequest
{
    QByteArray method;
    QByteArray target;                     // the request target as sent ("/onvif/device_service")
    QHash<QByteArray, QByteArray> headers; // names in lower case; a repeated header keeps its last value
    QByteArray body;
    QHostAddress local; // the address the client connected to: which camera it is for
    QHostAddress peer;
};

struct HttpResponse
{
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

// A small HTTP/1.1 server for the simulated cameras: one listening socket on the
// any-address, requests with a Content-Length body, one answer per connection (the
// answer says "Connection: close"). A request line or header section that cannot be read,
// more than MaxHeaders headers or MaxHeaderBytes of them, a body over MaxBodyBytes, or a
// chunked body closes the connection without an answer. A connection that sends nothing
// complete within IdleMs is closed, and so is every connection beyond MaxConnections.
class SimHttpServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int MaxHeaderBytes = 16 * 1024;
    static constexpr int MaxHeaders = 64;
    static constexpr int MaxBodyBytes = 256 * 1024;
    static constexpr int IdleMs = 15000;
    static constexpr int HeldMs = 120000;
    static constexpr int MaxConnections = 512; // more are closed at once

    enum class Admission { Serve, Hold, Refuse };
    // Decides what becomes of a new connection to an address: served, held (read and never
    // answered, as a camera that is away), or refused (closed at once).
    using Admit = std::function<Admission(const QHostAddress &local)>;
    // The answer to a request; nothing holds the connection unanswered.
    using Handler = std::function<std::optional<HttpResponse>(const HttpRequest &)>;

    SimHttpServer(quint16 port, Admit admit, Handler handler, QObject *parent = nullptr);
    ~SimHttpServer() override;

    bool listen();
    quint16 port() const { return m_port; }
    QString errorString() const { return m_server.errorString(); }
    // Closes every connection to the address (a camera going away or coming back).
    void abortConnectionsTo(const QHostAddress &local);

    static QByteArray statusText(int status);

private:
    struct Connection;
    void accept();
    void readFrom(Connection *c);
    // Parses the header section; false closes the connection.
    bool parseHead(Connection *c, int headEnd);
    // False as soon as the start of a request cannot be HTTP.
    static bool plausibleStart(const QByteArray &buffer);
    void answer(Connection *c, const HttpResponse &response);

    quint16 m_port;
    Admit m_admit;
    Handler m_handler;
    QHash<QTcpSocket *, Connection *> m_connections;
    QTcpServer m_server; // last: its sockets go first, each taking its Connection with it
};
