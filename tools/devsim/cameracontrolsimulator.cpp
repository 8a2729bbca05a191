/*
 * Serves the camera SDK's TCP control protocol for every simulated camera on one port, choosing
 * the camera by the local address each connection arrives on. Each connection decodes frames from
 * its buffer and dispatches them; only login is allowed before a session has logged in. Reads and
 * writes go to the camera's CameraBlockStore, and per-camera faults from the site and device JSON
 * can change results and lengths, or silence the camera. A restart request applies pending blocks
 * after a delay, picks a DHCP lease or the static address, and restarts the camera. The camera
 * going offline closes its sessions, and its return releases held ones.
 */
#include "cameracontrolsimulator.h"
#include "addressmanager.h"
#include "camerablockstore.h"
#include "faultoverlay.h"
#include "simcamera.h"
#include "simlog.h"

#include "camera/cameraprotocol.h"
#include "intercom/ukdcpframes.h"

#include <QJsonArray>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

using namespace CameraProtocol;

namespace {

// A fault value: a number for every command, or an object of command -> number.
QHash<int, qint32> perCommandNumbers(const QJsonValue &v)
{
    // Key -1 stands for every command. A number 5 gives {-1: 5}, and {"52": 0} gives {52: 0}.
    // Object keys that are not numbers become 0 through toInt, and any other value type gives an
    // empty map.
    QHash<int, qint32> out;
    if (v.isDouble()) {
        out.insert(-1, v.toInt());
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key().toInt(), it.value().toInt());
    }
    return out;
}

// A fault switch: true for every command, or a list of commands.
QSet<int> commandSet(const QJsonValue &v)
{
    // true gives {-1}, a list or a single number gives those commands, and false, null or a string
    // give an empty set.
    QSet<int> out;
    if (v.isBool() && v.toBool()) {
        out.insert(-1);
    } else if (v.isArray()) {
        for (const QJsonValue &c : v.toArray())
            out.insert(c.toInt());
    } else if (v.isDouble()) {
        out.insert(v.toInt());
    }
    return out;
}

template <typename Map> bool appliesTo(const Map &m, int command)
{
    // A command matches either its exact entry or the -1 entry that stands for every command.
    return m.contains(command) || m.contains(-1);
}

QString userField(const QString &user)
{
    // The user name is percent-encoded in the log field, so "a b" is written as a%20b.
    return QStringLiteral("user=") + QString::fromLatin1(QUrl::toPercentEncoding(user));
}

} // namespace

CameraControlSimulator::CameraControlSimulator(const SiteSpec &site, const QList<SimCamera *> &cameras,
                                               AddressManager *addresses, QObject *parent)
    : QObject(parent)
    , m_site(site)
    , m_cameras(cameras)
    , m_addresses(addresses)
    , m_port(quint16(site.json.value(QStringLiteral("cameraControlPort")).toInt(CameraSdk::DefaultPort)))
{
    // Each camera's faults combine the site faults with that device's JSON. The store and faults
    // are both keyed by camera pointer.
    const QJsonObject siteFaults = site.faults();
    for (SimCamera *camera : qAsConst(m_cameras)) {
        const QJsonObject &json = camera->spec().json;
        m_stores.insert(camera, new CameraBlockStore(camera, json, m_port));
        m_faults.insert(camera, readFaults(faultOverlay(siteFaults, json)));
        // "restartSeconds" in the device JSON overrides the site value, so 2.5 becomes 2500 ms.
        const int restartMs = json.contains(QStringLiteral("restartSeconds"))
                                  ? int(json.value(QStringLiteral("restartSeconds")).toDouble() * 1000)
                                  : site.restartMs;
        m_restartMs.insert(camera, restartMs);
        // The restart delay is clamped to 0..60000 ms with a default of 300. It comes from the
        // site JSON, so each pass of the loop stores the same value.
        m_restartDelayMs = qBound(0, site.json.value(QStringLiteral("restartDelayMs")).toInt(300), 60000);
        // A DHCP camera's current address is recorded as its lease, so that a restart keeps the
        // camera on that address.
        if (m_stores.value(camera)->dhcpEnabled())
            m_leases.insert(camera, camera->ip());
        connect(camera, &SimCamera::wentOffline, this, [this, camera] { closeSessions(camera); });
        // When the camera returns, held connections are aborted. A DHCP camera also copies its
        // live address into the static one, so that a later switch to fixed addressing starts from
        // it.
        connect(camera, &SimCamera::cameBack, this, [this, camera] {
            releaseHeld(camera);
            if (m_stores.value(camera)->dhcpEnabled())
                m_stores.value(camera)->setStaticFromLive();
        });
    }
    connect(&m_server, &QTcpServer::newConnection, this, &CameraControlSimulator::acceptConnections);
}

CameraControlSimulator::~CameraControlSimulator()
{
    // The stores are owned here; connections are freed when their sockets are destroyed.
    qDeleteAll(m_stores);
}

bool CameraControlSimulator::listen()
{
    m_server.setMaxPendingConnections(256);
    // The server listens on every IPv4 address. Each camera is told apart later by the local
    // address the connection was made to.
    if (!m_server.listen(QHostAddress::AnyIPv4, m_port)) {
        SimLog::info(QStringLiteral("devsim: camera control cannot listen on port %1: %2")
                         .arg(m_port)
                         .arg(m_server.errorString()));
        return false;
    }
    return true;
}

CameraControlSimulator::Faults CameraControlSimulator::readFaults(const QJsonObject &faults)
{
    Faults f;
    f.silent = faults.value(QStringLiteral("cameraSilent")).toBool(false);
    f.silentAfterLogin = faults.value(QStringLiteral("cameraSilentAfterLogin")).toBool(false);
    f.writeResult = perCommandNumbers(faults.value(QStringLiteral("cameraWriteResult")));
    f.readFail = commandSet(faults.value(QStringLiteral("cameraReadFail")));
    const QHash<int, qint32> lengths = perCommandNumbers(faults.value(QStringLiteral("cameraReadLength")));
    for (auto it = lengths.begin(); it != lengths.end(); ++it)
        f.readLength.insert(it.key(), qBound(0, int(it.value()), int(MaxPayload)));
    f.restartRefused = faults.value(QStringLiteral("cameraRestartRefused")).toBool(false);
    return f;
}

QString CameraControlSimulator::macOf(SimCamera *camera)
{
    return QStringLiteral("mac=") + Ukdcp::macBytesToText(camera->mac());
}

void CameraControlSimulator::acceptConnections()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        SimCamera *camera = nullptr;
        // The local address is turned into a plain IPv4 address before it is compared with each
        // camera's address. A connection to an address no camera has is aborted.
        const QHostAddress local(socket->localAddress().toIPv4Address());
        for (SimCamera *candidate : qAsConst(m_cameras)) {
            if (candidate->ip() == local) {
                camera = candidate;
                break;
            }
        }
        if (!camera) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *c = new Connection;
        c->socket = socket;
        c->camera = camera;
        // A held connection has its input read and dropped without any answer. A connection starts
        // held when the camera is offline or has the silent fault.
        c->held = !camera->online() || m_faults.value(camera).silent;
        m_connections.insert(socket, c);
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { readRequests(c); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Logs the session's close only if it was logged in, then clears the flag so the close is
        // not logged twice.
        connect(socket, &QTcpSocket::disconnected, this, [c] {
            if (c->loggedIn)
                SimLog::event(QStringLiteral("camera-session-closed"), {macOf(c->camera), userField(c->user)});
            c->loggedIn = false;
        });
        // The socket deletes itself after it disconnects. Its destruction removes the bookkeeping
        // entry and frees the Connection, so the Connection lives exactly as long as the socket.
        connect(socket, &QObject::destroyed, this, [this, socket, c] {
            m_connections.remove(socket);
            delete c;
        });
    }
}

void CameraControlSimulator::readRequests(Connection *c)
{
    // Input is always drained, even on a held connection, so it does not pile up in the socket.
    const QByteArray incoming = c->socket->readAll();
    if (c->held)
        return;
    c->buffer += incoming;
    // The loop stops when the socket leaves the connected state or becomes held partway through
    // the buffer, for example after a login with silentAfterLogin. Any frames left over are not
    // handled.
    while (c->socket->state() == QAbstractSocket::ConnectedState && !c->held) {
        const FrameDecode d = decodeFrame(c->buffer);
        if (d.status == FrameDecode::NeedMore)
            return;
        // A frame that cannot be decoded ends the connection, since there is no way to find where
        // the next frame starts.
        if (d.status == FrameDecode::Invalid) {
            SimLog::event(QStringLiteral("camera-bad-frame"), {macOf(c->camera)});
            c->buffer.clear();
            c->socket->abort();
            return;
        }
        c->buffer.remove(0, d.consumed);
        handle(c, d.frame);
    }
}

void CameraControlSimulator::answer(Connection *c, quint8 type, quint32 sequence, const QByteArray &payload)
{
    c->socket->write(encodeFrame({type, sequence, payload}));
}

void CameraControlSimulator::handle(Connection *c, const Frame &request)
{
    // A request type with no answer type is rejected before the login check. Login is always
    // allowed, and every other request needs a logged-in session.
    if (answerTypeFor(request.type) == 0) {
        answer(c, ErrorAnswer, request.sequence, encodeResult(CameraSdk::ErrorUnknownCommand));
        return;
    }
    if (request.type == LoginRequest) {
        handleLogin(c, request);
        return;
    }
    if (!c->loggedIn) {
        answer(c, ErrorAnswer, request.sequence, encodeResult(CameraSdk::ErrorNotLoggedIn));
        return;
    }
    switch (request.type) {
    case LogoutRequest:
        handleLogout(c, request);
        return;
    case ReadRequest:
        handleRead(c, request);
        return;
    case WriteRequest:
        handleWrite(c, request);
        return;
    case ControlRequest:
        handleControl(c, request);
        return;
    }
}

template <typename Decode> auto CameraControlSimulator::bodyOf(Connection *c, const Frame &request, Decode decode)
{
    // When decoding fails, this answers InvalidArgument itself, so callers only need to return.
    auto body = decode(request.payload);
    if (!body)
        answer(c, ErrorAnswer, request.sequence, encodeResult(CameraSdk::ErrorInvalidArgument));
    return body;
}

void CameraControlSimulator::handleLogin(Connection *c, const Frame &request)
{
    const auto body = bodyOf(c, request, decodeLoginRequest);
    if (!body)
        return;
    SimCamera *camera = c->camera;
    const QString user = QString::fromUtf8(body->userName);
    qint32 result = 0;
    // An unknown user and a wrong password give different error codes. The password is checked by
    // comparing the stored digest with the digest sent.
    if (!camera->accountNames().contains(user))
        result = CameraSdk::ErrorLoginUser;
    else if (camera->accountDigest(user) != body->passwordDigest)
        result = CameraSdk::ErrorLoginPassword;
    else
        result = 1;
    logLogin(camera, user, result, QStringLiteral("maker"));
    LoginAnswerBody a;
    a.result = result;
    if (result > 0) {
        c->loggedIn = true;
        c->user = user;
        a.deviceInfo = m_stores.value(camera)->deviceInfo();
    }
    answer(c, LoginAnswer, request.sequence, encodeLoginAnswer(a));
    // The login answer is sent first, and only then is the connection held, so the client logs in
    // and then gets no further answers.
    if (result > 0 && m_faults.value(camera).silentAfterLogin)
        c->held = true;
}

void CameraControlSimulator::handleLogout(Connection *c, const Frame &request)
{
    SimLog::event(QStringLiteral("camera-logout"), {macOf(c->camera), userField(c->user)});
    // Logout keeps the connection open; the session just needs to log in again.
    c->loggedIn = false;
    answer(c, LogoutAnswer, request.sequence, encodeResult(1));
}

void CameraControlSimulator::handleRead(Connection *c, const Frame &request)
{
    const auto body = bodyOf(c, request, decodeReadRequest);
    if (!body)
        return;
    SimCamera *camera = c->camera;
    const Faults &faults = m_faults[camera];
    CameraBlockStore::ReadResult r = m_stores.value(camera)->read(body->command, body->channel);
    // Faults only change successful reads. readFail turns the answer into result 0 with no data.
    if (r.result > 0 && appliesTo(faults.readFail, body->command))
        r = {0, QByteArray()};
    if (r.result > 0 && appliesTo(faults.readLength, body->command)) {
        // The per-command length is preferred over the -1 length. leftJustified cuts or pads with
        // zeros, so a length of 10 gives the first 10 bytes of a 20-byte block, or a 4-byte block
        // followed by 6 zeros.
        const int length = faults.readLength.value(body->command, faults.readLength.value(-1));
        r.data = r.data.leftJustified(length, '\0', true);
    }
    SimLog::event(QStringLiteral("camera-read"),
                  {macOf(camera), QStringLiteral("cmd=%1").arg(body->command),
                   QStringLiteral("ch=%1").arg(body->channel), QStringLiteral("result=%1").arg(r.result),
                   QStringLiteral("len=%1").arg(r.data.size())});
    answer(c, ReadAnswer, request.sequence, encodeReadAnswer({r.result, r.data}));
}

void CameraControlSimulator::handleWrite(Connection *c, const Frame &request)
{
    const auto body = bodyOf(c, request, decodeWriteRequest);
    if (!body)
        return;
    const qint32 result =
        writeBlock(c->camera, body->command, body->channel, body->data, &c->user, QStringLiteral("maker"));
    answer(c, WriteAnswer, request.sequence, encodeResult(result));
}

void CameraControlSimulator::logLogin(SimCamera *camera, const QString &user, qint32 result, const QString &proto)
{
    SimLog::event(
        QStringLiteral("camera-login"),
        {macOf(camera), userField(user), QStringLiteral("result=%1").arg(result), QStringLiteral("proto=") + proto});
}

qint32 CameraControlSimulator::writeBlock(SimCamera *camera, int command, int channel, const QByteArray &data,
                                          QString *user, const QString &proto, const QStringList &extra)
{
    const Faults &faults = m_faults[camera];
    qint32 result = 0;
    // A forced write result wins over everything, and the block is then not stored at all. Next, a
    // network block that would move the camera to a disallowed address is rejected. Only otherwise
    // does the store get the write, which may rename *user.
    if (appliesTo(faults.writeResult, command))
        result = faults.writeResult.value(command, faults.writeResult.value(-1));
    else if (movesElsewhere(command, data, camera))
        result = CameraSdk::ErrorInvalidArgument;
    else
        result = m_stores.value(camera)->write(command, channel, data, user);
    logWrite(camera, command, channel, result, proto, extra);
    return result;
}

void CameraControlSimulator::logWrite(SimCamera *camera, int command, int channel, qint32 result, const QString &proto,
                                      const QStringList &extra)
{
    SimLog::event(QStringLiteral("camera-write"),
                  QStringList{macOf(camera), QStringLiteral("cmd=%1").arg(command),
                              QStringLiteral("ch=%1").arg(channel), QStringLiteral("result=%1").arg(result),
                              QStringLiteral("proto=") + proto} +
                      extra);
}

bool CameraControlSimulator::movesElsewhere(int command, const QByteArray &data, SimCamera *camera) const
{
    // Only a network block of the correct size is checked. The requested host address is read from
    // its octets at HostIpOffset.
    if (command != CameraSdk::CmdNetCommon || data.size() != SDK_CONFIG_NET_COMMON::Size)
        return false;
    const auto *block = reinterpret_cast<const unsigned char *>(data.constData());
    return !addressAllowed(CameraBlock::octetsToAddress(block + SDK_CONFIG_NET_COMMON::HostIpOffset), camera);
}

void CameraControlSimulator::handleControl(Connection *c, const Frame &request)
{
    const auto body = bodyOf(c, request, decodeControlRequest);
    if (!body)
        return;
    SimCamera *camera = c->camera;
    qint32 result = 0;
    // Restart is the only action this accepts; any other action is logged and answered with
    // InvalidArgument.
    if (body->action != CameraSdk::ControlRestart) {
        result = CameraSdk::ErrorInvalidArgument;
        SimLog::event(QStringLiteral("camera-control"),
                      {macOf(camera), QStringLiteral("action=%1").arg(body->action),
                       QStringLiteral("result=%1").arg(result), QStringLiteral("proto=maker")});
    } else {
        result = requestRestart(camera, QStringLiteral("maker"));
    }
    answer(c, ControlAnswer, request.sequence, encodeResult(result));
}

qint32 CameraControlSimulator::requestRestart(SimCamera *camera, const QString &proto)
{
    // A refused restart answers 0 and never schedules anything.
    const qint32 result = m_faults.value(camera).restartRefused ? 0 : 1;
    SimLog::event(QStringLiteral("camera-control"),
                  {macOf(camera), QStringLiteral("action=%1").arg(CameraSdk::ControlRestart),
                   QStringLiteral("result=%1").arg(result), QStringLiteral("proto=") + proto});
    if (result == 1) {
        // A camera answers the request and finishes the requests already on their way
        // before it goes down, as the cameras do.
        QTimer::singleShot(m_restartDelayMs, this, [this, camera] { restartCamera(camera); });
    }
    return result;
}

bool CameraControlSimulator::addressAllowed(const QHostAddress &address, SimCamera *camera) const
{
    // The camera's own current address is always allowed.
    if (address == camera->ip())
        return true;
    // The camera stays inside the site's network, on an address no other camera has.
    const quint32 a = address.toIPv4Address();
    const quint32 mask = m_site.netmask().toIPv4Address();
    const quint32 net = m_site.networkAddress.toIPv4Address() & mask;
    if ((a & mask) != net || a == net || a == (net | ~mask))
        return false;
    for (SimCamera *other : m_cameras) {
        if (other != camera && other->ip() == address)
            return false;
    }
    // Every device's address is on the site interface: one there belongs to someone else.
    return !QNetworkInterface::allAddresses().contains(address);
}

QHostAddress CameraControlSimulator::dhcpAddressFor(SimCamera *camera)
{
    if (m_leases.contains(camera))
        return m_leases.value(camera);
    const quint32 first = m_site.dhcpPoolStart.toIPv4Address();
    for (;;) {
        // m_nextPoolOffset is shared by all cameras and never reset, so each search continues from
        // where the previous one stopped. An address is skipped when it is in use, already leased
        // or not allowed.
        const QHostAddress candidate(first + m_nextPoolOffset++);
        bool taken = false;
        for (SimCamera *other : qAsConst(m_cameras))
            taken = taken || other->ip() == candidate;
        for (const QHostAddress &leased : qAsConst(m_leases))
            taken = taken || leased == candidate;
        if (!taken && addressAllowed(candidate, camera)) {
            m_leases.insert(camera, candidate);
            return candidate;
        }
        // After the offset passes 65536 the search gives up and the camera keeps its current
        // address.
        if (m_nextPoolOffset > 65536)
            return camera->ip();
    }
}

void CameraControlSimulator::restartCamera(SimCamera *camera)
{
    CameraBlockStore *store = m_stores.value(camera);
    // Pending blocks are applied first, so dhcpEnabled and the static address below reflect the
    // writes made before the restart.
    store->applyPending();
    if (store->dhcpEnabled()) {
        camera->setPendingAddress(dhcpAddressFor(camera), m_site.netmask(), m_site.defaultGateway());
    } else {
        // Dropping the lease when switching to a static address means a later switch back to DHCP
        // draws a new address from the pool.
        m_leases.remove(camera);
        camera->setPendingAddress(store->staticIp(), store->staticMask(), store->staticGateway());
    }
    camera->restart(m_restartMs.value(camera), m_addresses);
}

void CameraControlSimulator::closeSessions(SimCamera *camera)
{
    const QList<Connection *> connections = m_connections.values();
    for (Connection *c : connections) {
        if (c->camera != camera)
            continue;
        // Sends what is still queued (the restart's answer), then closes.
        c->held = true;
        c->socket->disconnectFromHost();
    }
}

void CameraControlSimulator::releaseHeld(SimCamera *camera)
{
    // A camera with the silent fault keeps its held connections open and unanswered.
    if (m_faults.value(camera).silent)
        return;
    const QList<Connection *> connections = m_connections.values();
    for (Connection *c : connections) {
        // Held connections are aborted here, including ones held after login by the
        // silentAfterLogin fault.
        if (c->camera == camera && c->held)
            c->socket->abort();
    }
}
