/*
 * Sends SOAP requests to a camera through a private QNetworkAccessManager and delivers one
 * SoapReply per call. post creates a Pending record that is shared by the call's timer, by its
 * reply's signal handlers and by m_pending, which is keyed by reply. send issues the HTTP POST
 * with a freshly built envelope. finish takes the record out of the map, decides the outcome and
 * calls done. A 401 can lead from finish through retryWithDigest back into send once, reusing the
 * same record and timer; call wraps post in a local event-loop wait.
 */
#include "onvif/soapclient.h"

#include "base/eventloopwait.h"
#include "onvif/httpdigest.h"
#include "onvif/onviflogging.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace ONVIF {

// One call's state across its one or two HTTP sends: a Digest retry replaces reply and clears body
// but keeps the timer, the flags and the callback.
struct SoapClient::Pending
{
    QUrl url;
    SoapRequest request;
    // Fixed in post: true when the caller asked for Anonymous or no username is set, which keeps
    // out both the token and a Digest retry.
    bool anonymous = false;
    // Guarded pointer: once its object is destroyed, or the destructor clears it, finish skips
    // done.
    QPointer<QObject> context;
    Done done;
    QTimer timer; // the whole call, a Digest round included
    // The current send's reply, nulled in finish so that a later timeout cannot abort a reply that
    // is being deleted.
    QNetworkReply *reply = nullptr;
    QByteArray body;
    // Set before the retry is sent, so a second 401 ends the call.
    bool digestTried = false;
    bool timedOut = false;
    bool tooLarge = false;
};

namespace {

QString logUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo);
}

// Keeps the text after the last '/', e.g. "ns/GetDeviceInformation" gives "GetDeviceInformation";
// with no '/' the index is -1 and the whole action is kept.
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
    // A camera on the LAN is reached directly, never through a proxy of the system.
    m_manager->setProxy(QNetworkProxy::NoProxy);
    // authenticationRequired stays unanswered: a 401 ends the reply, and the client answers
    // the challenge itself, where it can see which schemes the camera offers.
}

SoapClient::~SoapClient()
{
    // Calls still running end without calling anyone back, and their replies go while the
    // client is still whole.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it)
        it.value()->context.clear();
    delete m_manager;
    m_manager = nullptr;
}

void SoapClient::setCredentials(const QString &username, const QString &password)
{
    m_username = username;
    m_password = password;
}

QByteArray SoapClient::envelopeFor(const SoapRequest &request, Auth auth) const
{
    // Without a username, even a WithCredentials request gets an envelope with an empty header.
    if (auth == Auth::Anonymous || !hasCredentials())
        return buildEnvelope(request.body, nullptr);
    // Created is our UTC moved by the offset, e.g. 12:00:00 with offset 30000 gives 12:00:30, so a
    // camera whose clock runs ahead accepts the time.
    const WsSecurity::UsernameToken token = WsSecurity::makeToken(m_username, m_password, m_nonceSource(),
                                                                  WsSecurity::cameraClock(m_clock(), m_clockOffsetMs));
    return buildEnvelope(request.body, &token);
}

void SoapClient::post(const QUrl &url, const SoapRequest &request, Auth auth, QObject *context, Done done)
{
    auto pending = std::make_shared<Pending>();
    pending->url = url;
    pending->request = request;
    pending->anonymous = auth == Auth::Anonymous || !hasCredentials();
    pending->context = context;
    pending->done = std::move(done);
    pending->timer.setSingleShot(true);
    // Precise: a coarse timer may end the call up to 5 % before its time.
    pending->timer.setTimerType(Qt::PreciseTimer);
    // A strong pointer captured by a slot on the record's own timer would keep the record alive by
    // itself.
    std::weak_ptr<Pending> weak = pending;
    // The abort makes the reply emit finished, and finish then reports TimedOut instead of the
    // reply's network error.
    connect(&pending->timer, &QTimer::timeout, this, [weak] {
        if (const auto p = weak.lock()) {
            p->timedOut = true;
            if (p->reply)
                p->reply->abort();
        }
    });
    // Started once per call and never restarted by the Digest send, so both rounds share this one
    // time-out.
    pending->timer.start(m_timeoutMs);
    qCDebug(lcOnvif).noquote() << "SoapClient::post :" << operationName(request.action) << "->" << logUrl(url);
    send(pending, QByteArray());
}

void SoapClient::send(const std::shared_ptr<Pending> &pending, const QByteArray &authorization)
{
    QNetworkRequest http(pending->url);
    http.setHeader(QNetworkRequest::ContentTypeHeader,
                   QStringLiteral("application/soap+xml; charset=utf-8; action=\"%1\"").arg(pending->request.action));
    // A 3xx is not followed; it reaches finish and becomes HttpError.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (!authorization.isEmpty())
        http.setRawHeader("Authorization", authorization);

    // A fresh token for every send: cameras refuse a nonce they have seen.
    QNetworkReply *reply = m_manager->post(
        http, envelopeFor(pending->request, pending->anonymous ? Auth::Anonymous : Auth::WithCredentials));
    pending->reply = reply;
    pending->body.clear();
    m_pending.insert(reply, pending);

    const int cap = m_maxBodyBytes;
    // Runs on headers and on every chunk. A declared Content-Length over the cap stops the
    // transfer before any body is read; otherwise the total so far plus the waiting bytes is
    // checked, e.g. cap 1048576 with 1048000 read and 1000 waiting aborts. Once tooLarge is set,
    // later signals do nothing.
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

bool SoapClient::retryWithDigest(const std::shared_ptr<Pending> &pending, QNetworkReply *reply)
{
    if (pending->anonymous || pending->digestTried || pending->timedOut)
        return false;
    QList<QByteArray> challenges;
    // Every WWW-Authenticate header is collected, since a camera may offer several challenges.
    for (const auto &header : reply->rawHeaderPairs()) {
        if (header.first.compare("WWW-Authenticate", Qt::CaseInsensitive) == 0)
            challenges.append(header.second);
    }
    const auto challenge = HttpDigest::parseChallenge(challenges);
    // Without a parsable Digest challenge the password is never sent; the warning appears only
    // when some other challenge, such as Basic, was offered.
    if (!challenge) {
        if (!challenges.isEmpty())
            qCWarning(lcOnvif).noquote()
                << "SoapClient::finish : no Digest in the camera's challenge, password not sent to"
                << logUrl(pending->url);
        return false;
    }
    pending->digestTried = true;
    // The Digest uri is the percent-encoded path and query as sent: path "/onvif/device_service"
    // with query "a=1" gives "/onvif/device_service?a=1", and an empty path becomes "/".
    QByteArray uri = pending->url.path(QUrl::FullyEncoded).toLatin1();
    if (uri.isEmpty())
        uri = "/";
    if (pending->url.hasQuery())
        uri += '?' + pending->url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray cnonce = m_nonceSource().toHex();
    // The same record goes out again; the new reply becomes its key in m_pending.
    send(pending, HttpDigest::authorization(*challenge, m_username.toUtf8(), m_password.toUtf8(), "POST", uri, cnonce));
    return true;
}

void SoapClient::finish(QNetworkReply *reply)
{
    const std::shared_ptr<Pending> pending = m_pending.take(reply);
    // Deleted later because this runs from the reply's own finished signal.
    reply->deleteLater();
    if (!pending)
        return;
    pending->reply = nullptr;
    // Reads the bytes still waiting after the last readyRead, under the same cap.
    if (!pending->tooLarge && !pending->timedOut) {
        if (pending->body.size() + reply->bytesAvailable() > m_maxBodyBytes)
            pending->tooLarge = true;
        else
            pending->body += reply->readAll();
    }

    SoapReply result;
    // 0 when no HTTP response arrived, as after a failed connection or an abort.
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The order matters: a timer abort also yields status 0, but it must be reported as TimedOut,
    // not NoConnection.
    if (pending->timedOut) {
        result.status = Status::fail(Outcome::TimedOut, QStringLiteral("%1 ms").arg(m_timeoutMs));
    } else if (pending->tooLarge) {
        result.status = Status::fail(Outcome::TooLarge, QStringLiteral("over %1 bytes").arg(m_maxBodyBytes));
    } else if (result.httpStatus == 401 && retryWithDigest(pending, reply)) {
        return; // the same call goes on with the answer to the challenge
    } else {
        result.answer = SoapReader::readAnswer(pending->body, SoapReader::Limits{m_maxBodyBytes});
        if (result.answer.isFault) {
            // A fault says more than its HTTP status: cameras send NotAuthorized in 400 and 500.
            result.status = result.answer.status;
        } else if (result.httpStatus == 401) {
            result.status = Status::fail(Outcome::NotAuthorized, QStringLiteral("HTTP 401"));
        } else if (result.httpStatus == 0) {
            result.status = Status::fail(Outcome::NoConnection, reply->errorString());
        } else if (result.httpStatus < 200 || result.httpStatus >= 300) {
            result.status = Status::fail(Outcome::HttpError, QStringLiteral("HTTP %1").arg(result.httpStatus));
        } else {
            result.status = result.answer.status;
        }
    }
    // Stopped before done, so the time-out cannot fire after the result is delivered.
    pending->timer.stop();
    qCDebug(lcOnvif).noquote() << "SoapClient::finish :" << operationName(pending->request.action) << "->"
                               << result.status.toString();
    if (pending->context && pending->done)
        pending->done(result);
}

SoapReply SoapClient::call(const QUrl &url, const SoapRequest &request, Auth auth)
{
    bool done = false;
    SoapReply result;
    // When call returns, this object is destroyed, so a late finish finds context null and cannot
    // write to the returned locals.
    QObject context;
    post(url, request, auth, &context, [&](const SoapReply &reply) {
        result = reply;
        done = true;
    });
    // The call's own timer ends it; the margin only guards against a stopped event loop.
    if (!waitWithoutUserInputUntil([&] { return done; }, m_timeoutMs + 2000)) {
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it.value()->context == &context) {
                QNetworkReply *stuck = it.key();
                it.value()->timedOut = true;
                // The abort runs finish at once and changes m_pending, so the loop must stop here.
                stuck->abort(); // finishes it, which changes m_pending
                break;
            }
        }
        // If that finish already ran, it has delivered a TimedOut result; otherwise the result is
        // set here.
        if (!done)
            result.status = Status::fail(Outcome::TimedOut, QStringLiteral("%1 ms").arg(m_timeoutMs));
    }
    return result;
}

} // namespace ONVIF
