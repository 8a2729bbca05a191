#include "onvif/soapclient.h"

#include "base/eventloopwait.h"
#include "base/logging.h"

#include <QAuthenticator>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace ONVIF {

struct SoapClient::Pending
{
    QString action;
    QPointer<QObject> context;
    Done done;
    QTimer *timer = nullptr;
    QByteArray body;
    bool anonymous = false;
    bool authAnswered = false;
    bool timedOut = false;
    bool tooLarge = false;
};

namespace {

QString logUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo);
}

QString operationName(const QString &action)
{
    return action.mid(action.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

SoapClient::SoapClient(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
    , m_nonceSource(&WsSecurity::newNonce)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // Our own proxy-free view of the camera: a system proxy must not see the camera's traffic.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    connect(m_manager, &QNetworkAccessManager::authenticationRequired, this, &SoapClient::onAuthenticationRequired);
}

SoapClient::~SoapClient()
{
    // Replies still running end without calling anyone back.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        it.value()->context.clear();
}

void SoapClient::setCredentials(const QString &username, const QString &password)
{
    m_username = username;
    m_password = password;
    // Qt keeps HTTP credentials per host; a new password must not meet the old one there.
    m_manager->clearAccessCache();
}

QByteArray SoapClient::envelopeFor(const SoapRequest &request, Auth auth) const
{
    if (auth == Auth::Anonymous || !hasCredentials())
        return buildEnvelope(request.body, nullptr);
    const WsSecurity::UsernameToken token = WsSecurity::makeToken(
        m_username, m_password, m_nonceSource(), WsSecurity::cameraClock(m_clock(), m_clockOffsetMs));
    return buildEnvelope(request.body, &token);
}

void SoapClient::post(const QUrl &url, const SoapRequest &request, Auth auth, QObject *context, Done done)
{
    QNetworkRequest http(url);
    http.setHeader(QNetworkRequest::ContentTypeHeader,
                   QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(request.action));
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setMaximumRedirectsAllowed(0);

    auto pending = std::make_shared<Pending>();
    pending->action = request.action;
    pending->context = context;
    pending->done = std::move(done);
    pending->anonymous = auth == Auth::Anonymous || !hasCredentials();

    qCDebug(lcOnvif).noquote() << "SoapClient::post :" << operationName(request.action) << "->" << logUrl(url);
    QNetworkReply *reply = m_manager->post(http, envelopeFor(request, auth));
    m_pending.insert(reply, pending);

    pending->timer = new QTimer(reply);
    pending->timer->setSingleShot(true);
    connect(pending->timer, &QTimer::timeout, reply, [pending, reply] {
        pending->timedOut = true;
        reply->abort();
    });
    pending->timer->start(m_timeoutMs);

    const int cap = m_maxBodyBytes;
    auto take = [pending, reply, cap] {
        if (pending->tooLarge)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((length.isValid() && length.toLongLong() > cap) || pending->body.size() + reply->bytesAvailable() > cap) {
            pending->tooLarge = true;
            reply->abort();
            return;
        }
        pending->body += reply->readAll();
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, take);
    connect(reply, &QIODevice::readyRead, this, take);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
}

void SoapClient::onAuthenticationRequired(QNetworkReply *reply, QAuthenticator *authenticator)
{
    const auto pending = m_pending.value(reply);
    if (!pending || pending->anonymous)
        return; // left unanswered: the reply ends with 401
    if (pending->authAnswered) {
        // Our credentials were refused once already: a second try would only repeat them.
        qCDebug(lcOnvif).noquote() << "SoapClient::authenticate : credentials refused for"
                                   << operationName(pending->action);
        return;
    }
    // Basic would put the password on a plain connection; only Digest is answered there.
    const QByteArray challenge = reply->rawHeader("WWW-Authenticate").toLower();
    if (reply->url().scheme() == QLatin1String("http") && !challenge.isEmpty() && !challenge.contains("digest")) {
        qCWarning(lcOnvif).noquote() << "SoapClient::authenticate : refused to send a password in clear to"
                                     << logUrl(reply->url());
        return;
    }
    pending->authAnswered = true;
    authenticator->setUser(m_username);
    authenticator->setPassword(m_password);
}

void SoapClient::finish(QNetworkReply *reply)
{
    const std::shared_ptr<Pending> pending = m_pending.take(reply);
    reply->deleteLater();
    if (!pending)
        return;
    pending->timer->stop();
    if (!pending->tooLarge && !pending->timedOut) {
        if (pending->body.size() + reply->bytesAvailable() > m_maxBodyBytes)
            pending->tooLarge = true;
        else
            pending->body += reply->readAll();
    }

    SoapReply result;
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (pending->timedOut) {
        result.status = Status::fail(Outcome::TimedOut, QStringLiteral("%1 ms").arg(m_timeoutMs));
    } else if (pending->tooLarge) {
        result.status = Status::fail(Outcome::TooLarge, QStringLiteral("over %1 bytes").arg(m_maxBodyBytes));
    } else {
        result.answer = SoapReader::readAnswer(pending->body, SoapReader::Limits{m_maxBodyBytes});
        const bool soap = result.answer.status.ok() || result.answer.isFault;
        if (result.answer.isFault) {
            // A fault says more than its HTTP status: cameras send NotAuthorized in 400 and 500.
            result.status = result.answer.status;
        } else if (result.httpStatus == 401 || reply->error() == QNetworkReply::AuthenticationRequiredError) {
            result.status = Status::fail(Outcome::NotAuthorized, QStringLiteral("HTTP 401"));
        } else if (result.httpStatus == 0) {
            result.status = Status::fail(Outcome::NoConnection, reply->errorString());
        } else if (result.httpStatus < 200 || result.httpStatus >= 300) {
            result.status = Status::fail(Outcome::HttpError, QStringLiteral("HTTP %1").arg(result.httpStatus));
        } else if (!soap) {
            result.status = result.answer.status;
        } else {
            result.status = Status();
        }
    }
    qCDebug(lcOnvif).noquote() << "SoapClient::finish :" << operationName(pending->action) << "->"
                               << result.status.toString();
    if (pending->context && pending->done)
        pending->done(result);
}

SoapReply SoapClient::call(const QUrl &url, const SoapRequest &request, Auth auth)
{
    bool done = false;
    SoapReply result;
    QObject context;
    post(url, request, auth, &context, [&](const SoapReply &reply) {
        result = reply;
        done = true;
    });
    // The call's own timer ends it; the margin only guards against a stopped event loop.
    if (!waitWithoutUserInputUntil([&] { return done; }, m_timeoutMs + 2000)) {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it.value()->context == &context) {
                it.value()->timedOut = true;
                it.key()->abort();
                break;
            }
        }
        if (!done)
            result.status = Status::fail(Outcome::TimedOut, QStringLiteral("%1 ms").arg(m_timeoutMs));
    }
    return result;
}

} // namespace ONVIF
