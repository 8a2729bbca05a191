#pragma once

#include "onvif/onvifstatus.h"
#include "onvif/soapreader.h"
#include "onvif/soaprequest.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace ONVIF {

struct SoapReply
{
    Status status;
    int httpStatus = 0;
    SoapReader::Answer answer; // its payload is the operation's response when status is Ok
};

// SOAP 1.2 over HTTP to one camera's services. Every call carries a WS-Security
// UsernameToken with a password digest whose Created follows the camera's clock, answers a
// 401 with HTTP Digest (once per call: a wrong password ends the call, it cannot loop; a
// camera that offers only Basic is refused, Basic would send the password as it is), is
// bounded by a time-out as a whole and reads at most MaxBodyBytes of answer (the transfer
// is stopped past it). A wrong password is recognised whether it comes as 401 or as a
// NotAuthorized fault in a 400 or 500. Neither the password nor a digest is logged.
class SoapClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultTimeoutMs = 10000;
    static constexpr int MaxBodyBytes = 1024 * 1024;

    enum class Auth { WithCredentials, Anonymous };
    using Done = std::function<void(const SoapReply &)>;

    explicit SoapClient(QObject *parent = nullptr);
    ~SoapClient() override;

    void setCredentials(const QString &username, const QString &password);
    QString username() const { return m_username; }
    QString password() const { return m_password; }
    bool hasCredentials() const { return !m_username.isEmpty(); }

    // How far the camera's clock runs ahead of ours, from its GetSystemDateAndTime.
    void setClockOffsetMs(qint64 offsetMs) { m_clockOffsetMs = offsetMs; }
    qint64 clockOffsetMs() const { return m_clockOffsetMs; }

    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }
    void setMaxBodyBytes(int bytes) { m_maxBodyBytes = bytes; }

    // What varies in a token, for tests: where nonces (WS-Security's and HTTP Digest's
    // client nonce) and our UTC come from.
    void setNonceSource(std::function<QByteArray()> source) { m_nonceSource = std::move(source); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The request as it goes on the wire (envelope and header included).
    QByteArray envelopeFor(const SoapRequest &request, Auth auth) const;

    // Sends and calls done once with the outcome, unless context is gone by then.
    void post(const QUrl &url, const SoapRequest &request, Auth auth, QObject *context, Done done);
    // Sends and waits for the outcome with the event loop running, user input excluded.
    SoapReply call(const QUrl &url, const SoapRequest &request, Auth auth = Auth::WithCredentials);

private:
    struct Pending;
    void send(const std::shared_ptr<Pending> &pending, const QByteArray &authorization);
    void finish(QNetworkReply *reply);
    bool retryWithDigest(const std::shared_ptr<Pending> &pending, QNetworkReply *reply);

    QNetworkAccessManager *m_manager;
    QString m_username;
    QString m_password;
    qint64 m_clockOffsetMs = 0;
    int m_timeoutMs = DefaultTimeoutMs;
    int m_maxBodyBytes = MaxBodyBytes;
    std::function<QByteArray()> m_nonceSource;
    std::function<QDateTime()> m_clock;
    QHash<QNetworkReply *, std::shared_ptr<Pending>> m_pending;
};

// Sends the request to a service and reads the answer with parse; a service the camera
// does not have (an empty address) is NotSupported without a call, an answer parse cannot
// use is UnexpectedAnswer.
template <typename T, typename Parse>
Result<T> callService(SoapClient &client, const QUrl &service, const SoapRequest &request, Parse parse,
                      SoapClient::Auth auth = SoapClient::Auth::WithCredentials)
{
    Result<T> result;
    if (service.isEmpty()) {
        result.status = Status::fail(Outcome::NotSupported, QStringLiteral("no service for ") + request.action);
        return result;
    }
    const SoapReply reply = client.call(service, request, auth);
    result.status = reply.status;
    if (!reply.status.ok())
        return result;
    std::optional<T> value = parse(reply.answer.payload);
    if (!value) {
        result.status = Status::fail(Outcome::UnexpectedAnswer, reply.answer.payload.name());
        return result;
    }
    result.value = std::move(*value);
    return result;
}

// A write whose answer is an empty element: Ok only when isResponse(payload) says it is.
template <typename IsResponse>
Status callWithoutResult(SoapClient &client, const QUrl &service, const SoapRequest &request, IsResponse isResponse)
{
    auto parse = [&isResponse](const XmlElement &payload) -> std::optional<bool> {
        if (!isResponse(payload))
            return std::nullopt;
        return true;
    };
    return callService<bool>(client, service, request, parse).status;
}

} // namespace ONVIF
