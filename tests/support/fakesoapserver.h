#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

// A tiny HTTP/1.1 server on loopback that plays a camera's SOAP endpoint for the client's
// tests: it records every request and answers from a script. It can ask for HTTP Digest
// (and check the answer as a camera would), answer with any status and body, never answer,
// stall halfway through a body, or stream a body without end.
class FakeSoapServer : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Answer,    // status and body
        Never,     // read the request, send nothing
        Stall,     // headers and half the body, then nothing
        Endless,   // a 200 with a body that never ends (no length)
        Oversized, // a 200 announcing bodyBytes bytes and sending them
    };
    struct Reply
    {
        Mode mode = Mode::Answer;
        int status = 200;
        QByteArray body;
        qint64 bodyBytes = 0; // Oversized
    };
    struct Request
    {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    enum class Auth { None, Digest, Basic };

    explicit FakeSoapServer(QObject *parent = nullptr);

    bool listen();
    QUrl url(const QString &path = QStringLiteral("/onvif/device_service")) const;

    // Requests without valid credentials get a 401 with this challenge.
    void requireAuth(Auth auth, const QByteArray &user, const QByteArray &password);
    // Replies are used in order; the last one repeats.
    void setReplies(const QList<Reply> &replies)
    {
        m_replies = replies;
        m_next = 0;
    }

    // Answers by request instead (a camera's services by operation); a request it gives no
    // reply for gets the scripted replies above.
    using Responder = std::function<std::optional<Reply>(const Request &)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    // The operation a request calls: the local name of the first element of its Body.
    static QString operation(const Request &request);
    // The operations of the requests so far, in order.
    QStringList operations() const;

    const QList<Request> &requests() const { return m_requests; }
    int unauthorizedCount() const { return m_unauthorized; }
    int authorizedCount() const { return m_authorized; }

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const Request &request);
    bool authorized(const Request &request) const;
    void send(QTcpSocket *socket, int status, const QByteArray &body, const QByteArray &extraHeaders = QByteArray());

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Reply> m_replies;
    int m_next = 0;
    QList<Request> m_requests;
    Responder m_responder;
    Auth m_auth = Auth::None;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_nonce;
    int m_unauthorized = 0;
    int m_authorized = 0;
};
