/*
 * Serves the ONVIF HTTP endpoints of every camera whose discovery mode is not "search", all from
 * one HTTP server that picks the camera by the local address a client reached. The constructor
 * reads each camera's quirks and follows the camera going offline and coming back. admit decides
 * whether a connection is served, held or refused. handle then routes by path, parses the SOAP
 * body, checks credentials through refusal and passes the call to the device, media or imaging
 * service. Each request read ends in one onvif-request line, and logins are logged through
 * logLogin.
 */
#include "onvifsimulator.h"
#include "cameracontrolsimulator.h"
#include "faultoverlay.h"
#include "onvifauth.h"
#include "simcamera.h"
#include "simlog.h"

#include "camera/cameraprotocol.h"
#include "intercom/ukdcpframes.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrl>

namespace {

// A WS-Security Created more than 300 s off the camera's clock is refused. Digest nonces stay
// valid for 300 s after issue, and only the 64 newest are kept per camera.
constexpr int ClockToleranceSeconds = 300;
constexpr int DigestNonceSeconds = 300;
constexpr int DigestNonces = 64;
const QString Realm = QStringLiteral("kvarel-devsim");

// Paths are matched without their query; any other path answers 404.
const QString DevicePath = QStringLiteral("/onvif/device_service");
const QString MediaPath = QStringLiteral("/onvif/media_service");
const QString ImagingPath = QStringLiteral("/onvif/imaging_service");

// The user is percent-encoded so that a space or '=' in a name cannot split the event's fields.
QString userField(const QString &user)
{
    return QStringLiteral("user=") + QString::fromLatin1(QUrl::toPercentEncoding(user));
}

// Every SOAP reply, fault or not, goes out with the SOAP 1.2 content type.
HttpResponse soapResponse(int status, const QByteArray &body)
{
    HttpResponse r;
    r.status = status;
    r.headers << qMakePair(QByteArray("Content-Type"), QByteArray("application/soap+xml; charset=utf-8"));
    r.body = body;
    return r;
}

} // namespace

// The port is 80 unless the site's onvifPort sets it; admission and handling are routed to this
// object's admit and handle.
OnvifSimulator::OnvifSimulator(const SiteSpec &site, const QList<SimCamera *> &cameras, CameraControlSimulator *control,
                               QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_server(
          quint16(site.json.value(QStringLiteral("onvifPort")).toInt(80)),
          [this](const QHostAddress &local) { return admit(local); },
          [this](const HttpRequest &request) { return handle(request); })
{
    // Only cameras passing servesOnvif get state. Each camera's own faults are overlaid on the
    // site faults before its quirks are read.
    const QJsonObject siteFaults = site.faults();
    for (SimCamera *camera : cameras) {
        if (!servesOnvif(camera))
            continue;
        m_cameras << camera;
        CameraState state;
        state.quirks = readQuirks(faultOverlay(siteFaults, camera->spec().json));
        m_states.insert(camera, state);
        // The address is kept on going offline because connections held meanwhile are on that
        // address, which may differ from the one the camera comes back on.
        connect(camera, &SimCamera::wentOffline, this, [this, camera] { m_states[camera].addressLeft = camera->ip(); });
        connect(camera, &SimCamera::cameBack, this, [this, camera] {
            CameraState &s = m_states[camera];
            // After a restart each client's next successful login is logged again.
            s.loggedIn.clear();
            // HTTP stays closed for httpLateSeconds after the camera returns; for example, 2.5 s
            // gives 2500 ms.
            s.httpBackAt = QDateTime::currentDateTimeUtc().addMSecs(qint64(s.quirks.httpLateSeconds * 1000));
            // Requests held while it was away get a closed connection, as from a camera
            // that lost them.
            m_server.abortConnectionsTo(s.addressLeft);
            m_server.abortConnectionsTo(camera->ip());
        });
    }
}

bool OnvifSimulator::servesOnvif(const SimCamera *camera)
{
    // Any value other than "search", a missing discovery key included, makes the camera serve
    // ONVIF.
    return camera->spec().json.value(QStringLiteral("discovery")).toString() != QLatin1String("search");
}

QString OnvifSimulator::serviceRoot(const QHostAddress &ip, quint16 port)
{
    return QStringLiteral("http://") + ip.toString() + (port == 80 ? QString() : QStringLiteral(":%1").arg(port));
}

bool OnvifSimulator::listen()
{
    // With no ONVIF camera the port is never opened, and that counts as success.
    if (m_cameras.isEmpty())
        return true;
    if (!m_server.listen()) {
        SimLog::info(QStringLiteral("kvarel-devsim: ONVIF cannot listen on port %1: %2")
                         .arg(m_server.port())
                         .arg(m_server.errorString()));
        return false;
    }
    return true;
}

OnvifQuirks OnvifSimulator::readQuirks(const QJsonObject &faults)
{
    OnvifQuirks q;
    q.clockOffsetSeconds = faults.value(QStringLiteral("clockOffsetSeconds")).toInt(0);
    q.httpDigestOnly = faults.value(QStringLiteral("onvifHttpDigestOnly")).toBool(false);
    const int status = faults.value(QStringLiteral("onvifAuthFailStatus")).toInt(400);
    // Only 401 and 500 are taken; 403 or any other value falls back to 400.
    q.authFailStatus = (status == 401 || status == 500) ? status : 400;
    q.deviceInfoNoAuth = faults.value(QStringLiteral("onvifDeviceInfoNoAuth")).toBool(false);
    // onvifMissing may be an array of names or a single name; any other type leaves the set empty.
    const QJsonValue missing = faults.value(QStringLiteral("onvifMissing"));
    for (const QJsonValue &v : missing.toArray())
        q.missing.insert(v.toString());
    if (missing.isString())
        q.missing.insert(missing.toString());
    q.noImaging = faults.value(QStringLiteral("onvifNoImaging")).toBool(false);
    q.lenientNamespaces = faults.value(QStringLiteral("onvifLenient")).toBool(false);
    q.streamUriAmpersand = faults.value(QStringLiteral("onvifStreamUriAmpersand")).toBool(false);
    // Clamped to 0..600 s, so a negative value means no delay.
    q.httpLateSeconds = qBound(0.0, faults.value(QStringLiteral("onvifHttpLateSeconds")).toDouble(0), 600.0);
    return q;
}

// Linear search; the first camera with that address wins, and null means no ONVIF camera is there.
SimCamera *OnvifSimulator::cameraAt(const QHostAddress &ip) const
{
    for (SimCamera *camera : m_cameras) {
        if (camera->ip() == ip)
            return camera;
    }
    return nullptr;
}

QDateTime OnvifSimulator::cameraNow(const CameraState &state) const
{
    return QDateTime::currentDateTimeUtc().addSecs(state.quirks.clockOffsetSeconds);
}

// An unknown address is refused. For an offline camera the connection is held until cameBack
// aborts it. During the late window after a restart the connection is refused even though the
// camera is online.
SimHttpServer::Admission OnvifSimulator::admit(const QHostAddress &local)
{
    SimCamera *camera = cameraAt(local);
    if (!camera)
        return SimHttpServer::Admission::Refuse;
    if (!camera->online())
        return SimHttpServer::Admission::Hold;
    const QDateTime backAt = m_states.value(camera).httpBackAt;
    if (backAt.isValid() && QDateTime::currentDateTimeUtc() < backAt)
        return SimHttpServer::Admission::Refuse;
    return SimHttpServer::Admission::Serve;
}

void OnvifSimulator::logLogin(SimCamera *camera, CameraState &state, const HttpRequest &request, const QString &user,
                              qint32 result, const QString &reason)
{
    // A success is logged once per client address and account until the next restart. Once 1000
    // keys are stored, new pairs are no longer remembered, so each of their logins is logged
    // again.
    if (result == 1) {
        const QString key = request.peer.toString() + QLatin1Char(' ') + user;
        if (state.loggedIn.contains(key))
            return;
        if (state.loggedIn.size() < 1000)
            state.loggedIn.insert(key);
        m_control->logLogin(camera, user, result, QStringLiteral("onvif"));
        return;
    }
    // Failures are logged every time, straight to the event log with their reason rather than
    // through the control simulator.
    SimLog::event(QStringLiteral("camera-login"), {QStringLiteral("mac=") + Ukdcp::macBytesToText(camera->mac()),
                                                   userField(user), QStringLiteral("result=%1").arg(result),
                                                   QStringLiteral("proto=onvif"), QStringLiteral("reason=") + reason});
}

// Issues a fresh nonce made of two random 64-bit numbers in hex and records its issue time. Once
// more than 64 are held the oldest is dropped, so many challenges can push out a nonce that is
// still within its 300 s.
HttpResponse OnvifSimulator::digestChallenge(CameraState &state, const QByteArray &body)
{
    const QByteArray nonce = QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                             QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    state.digestNonces << qMakePair(nonce, QDateTime::currentSecsSinceEpoch());
    while (state.digestNonces.size() > DigestNonces)
        state.digestNonces.removeFirst();
    HttpResponse r = soapResponse(401, body);
    r.headers << qMakePair(QByteArray("WWW-Authenticate"), "Digest realm=\"" + Realm.toUtf8() +
                                                               "\", qop=\"auth\", algorithm=MD5, nonce=\"" + nonce +
                                                               "\"");
    return r;
}

std::optional<HttpResponse> OnvifSimulator::refusal(SimCamera *camera, CameraState &state, const HttpRequest &request,
                                                    const Soap::Request &soap, QString *user)
{
    // Both checks get passwords from the camera's accounts by name.
    const auto passwordOf = [camera](const QString &name) { return camera->plainPassword(name); };
    const QByteArray notAuthorized = Soap::fault(QStringLiteral("env:Sender"), QStringLiteral("ter:NotAuthorized"),
                                                 QStringLiteral("Sender not Authorized"));
    OnvifAuth::Outcome outcome = OnvifAuth::Outcome::NoCredentials;
    // With the quirk, HTTP Digest is checked; otherwise the WS-Security UsernameToken in the SOAP
    // header is checked.
    if (state.quirks.httpDigestOnly) {
        const QHash<QString, QString> fields =
            OnvifAuth::parseDigestAuthorization(request.headers.value("authorization"));
        *user = fields.value(QStringLiteral("username"));
        bool knownNonce = false;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A nonce counts only if it was issued here and is at most 300 s old; the loop has no
        // break, so the whole list is scanned.
        for (const auto &n : qAsConst(state.digestNonces))
            knownNonce = knownNonce || (n.first == fields.value(QStringLiteral("nonce")).toLatin1() &&
                                        now - n.second <= DigestNonceSeconds);
        if (fields.isEmpty())
            return digestChallenge(state, notAuthorized); // the usual first round: no login tried
        // An unknown or expired nonce becomes StaleCreated, and a uri differing from the request
        // target becomes NoCredentials, both before any password is checked.
        if (!knownNonce)
            outcome = OnvifAuth::Outcome::StaleCreated;
        else if (fields.value(QStringLiteral("uri")).toUtf8() != request.target)
            outcome = OnvifAuth::Outcome::NoCredentials; // an answer computed for another request
        else
            outcome = OnvifAuth::checkHttpDigest(fields, request.method, Realm, passwordOf);
        // Any failure is logged as a login failure, counted as a user error only for UnknownUser,
        // and answered with a new challenge so the client can retry.
        if (outcome != OnvifAuth::Outcome::Ok) {
            logLogin(camera, state, request, *user,
                     outcome == OnvifAuth::Outcome::UnknownUser ? CameraSdk::ErrorLoginUser
                                                                : CameraSdk::ErrorLoginPassword,
                     OnvifAuth::outcomeName(outcome));
            return digestChallenge(state, notAuthorized);
        }
    } else {
        if (!soap.token) // no login tried: refused, but nothing to log as a login
            return soapResponse(state.quirks.authFailStatus, notAuthorized);
        *user = soap.token->username;
        // Created is compared with the camera's clock, which runs clockOffsetSeconds away from
        // real time.
        outcome = OnvifAuth::checkToken(*soap.token, cameraNow(state), ClockToleranceSeconds, passwordOf);
        if (outcome != OnvifAuth::Outcome::Ok) {
            logLogin(camera, state, request, *user,
                     outcome == OnvifAuth::Outcome::UnknownUser ? CameraSdk::ErrorLoginUser
                                                                : CameraSdk::ErrorLoginPassword,
                     OnvifAuth::outcomeName(outcome));
            // The NotAuthorized fault takes the quirk's status, 400 by default.
            return soapResponse(state.quirks.authFailStatus, notAuthorized);
        }
    }
    // Reached only when a check has passed.
    logLogin(camera, state, request, *user, 1, QString());
    return std::nullopt;
}

std::optional<HttpResponse> OnvifSimulator::handle(const HttpRequest &request)
{
    SimCamera *camera = cameraAt(request.local);
    // No response means the server never answers this request.
    if (!camera || !camera->online())
        return std::nullopt; // went down while the request came in: never answered
    CameraState &state = m_states[camera];
    // The query is dropped, so /onvif/media_service?x=1 still reaches media.
    const QString path = QString::fromUtf8(request.target).section(QLatin1Char('?'), 0, 0);
    QString serviceNs;
    // With noImaging the imaging path matches nothing and answers 404.
    if (path == DevicePath)
        serviceNs = Soap::DeviceNs;
    else if (path == MediaPath)
        serviceNs = Soap::MediaNs;
    else if (path == ImagingPath && !state.quirks.noImaging)
        serviceNs = Soap::ImagingNs;
    const QString mac = QStringLiteral("mac=") + Ukdcp::macBytesToText(camera->mac());
    // An unknown path gives 404 and a known path with another method gives 405; both have no body
    // and are logged with op=-.
    if (serviceNs.isEmpty() || request.method != "POST") {
        const int status = serviceNs.isEmpty() ? 404 : 405;
        SimLog::event(QStringLiteral("onvif-request"),
                      {mac, QStringLiteral("op=-"), QStringLiteral("status=%1").arg(status)});
        HttpResponse r;
        r.status = status;
        return r;
    }
    QString error;
    std::optional<Soap::Request> soap = Soap::parseRequest(request.body, &error);
    if (!soap) {
        SimLog::event(QStringLiteral("onvif-request"), {mac, QStringLiteral("op=-"), QStringLiteral("status=400")});
        // A body that cannot be parsed as a SOAP request answers 400 with ter:WellFormed and the
        // parser's message.
        return soapResponse(400, Soap::fault(QStringLiteral("env:Sender"), QStringLiteral("ter:WellFormed"), error));
    }
    // Only the operation's direct children in the schema namespace are moved into the service's
    // namespace, so tt:ProfileToken is read as trt:ProfileToken; deeper elements are left
    // unchanged.
    if (state.quirks.lenientNamespaces) {
        for (Soap::Element &child : soap->operation.children) {
            if (child.ns == Soap::SchemaNs)
                child.ns = serviceNs;
        }
    }
    const QString op = soap->operation.name;
    // Device GetSystemDateAndTime never needs a login, and GetDeviceInformation needs none only
    // with deviceInfoNoAuth; for these, user stays empty.
    const bool open = soap->operation.ns == Soap::DeviceNs &&
                      (op == QLatin1String("GetSystemDateAndTime") ||
                       (op == QLatin1String("GetDeviceInformation") && state.quirks.deviceInfoNoAuth));
    QString user;
    std::optional<HttpResponse> response;
    if (!open)
        response = refusal(camera, state, request, *soap, &user);
    if (!response) {
        OnvifCall call;
        call.camera = camera;
        call.store = m_control->store(camera);
        call.control = m_control;
        call.quirks = &state.quirks;
        call.extra = &state.extra;
        call.user = user;
        call.serviceRoot = serviceRoot(camera->ip(), m_server.port());
        // The RTSP port comes from the camera's spec and is 554 when unset.
        call.rtspPort = camera->spec().json.value(QStringLiteral("rtspPort")).toInt(554);
        call.operation = &soap->operation;
        OnvifReply reply;
        // An operation in another namespace than the path's service, or one listed as missing,
        // answers ActionNotSupported before any service sees it.
        if (soap->operation.ns != serviceNs || state.quirks.missing.contains(op))
            reply = OnvifReply::notSupported();
        else if (serviceNs == Soap::DeviceNs)
            reply = OnvifDeviceService::handle(call);
        else if (serviceNs == Soap::MediaNs)
            reply = OnvifMediaService::handle(call);
        else
            reply = OnvifImagingService::handle(call);
        response = soapResponse(reply.status, reply.body);
    }
    // Every request that got past parsing is logged here with its final status, refusals included,
    // and with user= empty when no name was read.
    SimLog::event(QStringLiteral("onvif-request"),
                  {mac, QStringLiteral("op=") + QString::fromLatin1(QUrl::toPercentEncoding(op)),
                   QStringLiteral("status=%1").arg(response->status), userField(user)});
    return response;
}
