/*
 * Implements the camera SDK's calls over plain TCP. login connects and authenticates in the
 * calling thread, then hands the socket to a SessionLink moved to one shared connection thread.
 * Each later call encodes a request with a fresh sequence number, registers it in the
 * SessionState's waiting set, queues the send to the link and sleeps on the wait condition. It
 * wakes when the link stores the matching answer, when the session drops, or when the deadline
 * passes. Drops are reported once through init's callback unless a logout or cleanup marked the
 * session closing; cleanup closes all sessions and stops the thread.
 */
#include "camera/networkcamerasdk.h"

#include "camera/cameralogging.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QMutexLocker>
#include <QSemaphore>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <QWaitCondition>

#include <cstring>
#include <memory>

using namespace CameraProtocol;

namespace CameraSdkNet {

class SessionLink;

// What the calling threads and the connection thread share about one session. Every
// field below the mutex is guarded by it.
struct SessionState
{
    // The fields above the mutex are set in startSession before the link starts and are only read
    // afterwards.
    long loginId = 0;
    QByteArray ip;
    quint16 port = 0;
    fDisConnect callback = nullptr;
    unsigned long userValue = 0;

    QMutex mutex;
    QWaitCondition answered;
    SessionLink *link = nullptr; // lives in the connection thread; null once closed
    quint32 nextSequence = 2;    // 1 was the login
    // Sequences whose callers still wait; an answer with any other sequence counts as unsolicited
    // and is discarded.
    QSet<quint32> waiting;
    // Holds answers until their caller takes them; only waited-for sequences are inserted.
    QHash<quint32, Frame> answers;
    bool dropped = false;
    bool closing = false; // a logout or clean-up is under way: a drop is expected
};

// Serves one session's connection in the connection thread: sends requests, hands answers
// to the waiting callers and reports a drop.
class SessionLink : public QObject
{
public:
    // Parenting the socket to the link makes it follow the link through moveToThread and be
    // deleted with it.
    SessionLink(const QSharedPointer<SessionState> &state, QTcpSocket *socket)
        : m_state(state)
        , m_socket(socket)
    {
        m_socket->setParent(this);
    }

    void start()
    {
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { readAnswers(); });
        connect(m_socket, &QTcpSocket::disconnected, this, [this] { dropped(); });
        connect(m_socket, &QAbstractSocket::errorOccurred, this, [this] { dropped(); });
        // Reads once at once, since data may have arrived before the signals were connected. A
        // socket already disconnected is treated as a drop, because no disconnected signal will
        // come any more.
        readAnswers();
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            dropped();
    }

    void send(const QByteArray &frame)
    {
        // The limit on frames nobody asked for counts from one request to the next: a
        // camera that sends a few between answers stays connected however long the session.
        m_unsolicitedFrames = 0;
        m_unsolicitedBytes = 0;
        // A request to a socket that is no longer connected is not written; its caller then waits
        // for the drop or its deadline.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->write(frame);
    }

    void close()
    {
        // Signals are disconnected first so that aborting the socket does not run dropped.
        m_socket->disconnect(this);
        m_socket->abort();
        // Deleted through the event loop, which also deletes the socket as its child.
        deleteLater();
    }

private:
    void readAnswers()
    {
        m_buffer += m_socket->readAll();
        // Frames are taken from a read offset and the buffer is compacted once per read:
        // removing each frame from the front would copy the rest every time.
        int offset = 0;
        for (;;) {
            const FrameDecode d = decodeFrame(m_buffer, offset);
            if (d.status == FrameDecode::NeedMore)
                break;
            if (d.status == FrameDecode::Invalid) {
                qCWarning(lcCamera) << "NetworkCameraSdk : ERROR : bledna odpowiedz kamery :" << d.error;
                giveUp();
                return;
            }
            // Example: complete frames of 40 and 60 bytes followed by 10 bytes of a third leave
            // offset 100, and the 10 bytes wait for the next read.
            offset += d.consumed;
            bool expected = false;
            {
                QMutexLocker lock(&m_state->mutex);
                // Only awaited answers are stored, so a late answer to a caller that already timed
                // out cannot pile up in answers.
                expected = m_state->waiting.contains(d.frame.sequence);
                if (expected) {
                    m_state->answers.insert(d.frame.sequence, d.frame);
                    m_state->answered.wakeAll();
                }
            }
            if (!expected) {
                // The camera only answers requests; one that keeps sending on its own is
                // dropped before it can hold the connection thread or the memory.
                ++m_unsolicitedFrames;
                m_unsolicitedBytes += d.consumed;
                // At most 1000 unexpected frames or 1 MiB of them are allowed between two sends;
                // the 1001st frame, or one that takes the total above 1048576 bytes, ends the
                // connection.
                if (m_unsolicitedFrames > MaxUnsolicitedFrames || m_unsolicitedBytes > MaxUnsolicitedBytes) {
                    qCWarning(lcCamera) << "NetworkCameraSdk : ERROR : kamera wysyla niezamowione ramki :"
                                        << m_unsolicitedFrames << m_unsolicitedBytes;
                    giveUp();
                    return;
                }
            }
        }
        m_buffer.remove(0, offset);
    }

    // Clears the buffer and aborts so nothing more is decoded, then reports a drop as for a lost
    // connection.
    void giveUp()
    {
        m_buffer.clear();
        m_socket->abort();
        dropped();
    }

    void dropped()
    {
        bool notify = false;
        {
            QMutexLocker lock(&m_state->mutex);
            // A second report for the same session, such as errorOccurred followed by
            // disconnected, returns here, so the callback runs at most once.
            if (m_state->dropped)
                return;
            m_state->dropped = true;
            notify = !m_state->closing;
            // Wakes every waiting caller so it fails with ErrorConnectionClosed instead of
            // sleeping until its deadline.
            m_state->answered.wakeAll();
        }
        // The callback runs after the state's mutex is released, so the lock is not held while
        // outside code runs.
        if (notify && m_state->callback) {
            // The copy gives the callback a writable char buffer that lives until it returns.
            QByteArray ip = m_state->ip;
            m_state->callback(m_state->loginId, ip.data(), long(m_state->port), m_state->userValue);
        }
    }

    static constexpr int MaxUnsolicitedFrames = 1000;
    static constexpr qint64 MaxUnsolicitedBytes = 1024 * 1024;

    QSharedPointer<SessionState> m_state;
    QTcpSocket *m_socket;
    QByteArray m_buffer;
    int m_unsolicitedFrames = 0;
    qint64 m_unsolicitedBytes = 0;
};

} // namespace CameraSdkNet

using CameraSdkNet::SessionLink;
using CameraSdkNet::SessionState;

namespace {

int effectiveTimeout(int timeoutMs)
{
    // A zero or negative timeout means DefaultCallTimeoutMs.
    return timeoutMs > 0 ? timeoutMs : NetworkCameraSdk::DefaultCallTimeoutMs;
}

// Reads one frame from a socket owned by the calling thread, within the deadline.
std::optional<Frame> readFrameBlocking(QTcpSocket *socket, QDeadlineTimer deadline, long *failure)
{
    QByteArray buffer;
    for (;;) {
        buffer += socket->readAll();
        // The buffer is decoded from its start on every pass, and only the first complete frame is
        // returned.
        const FrameDecode d = decodeFrame(buffer);
        if (d.status == FrameDecode::Complete)
            return d.frame;
        if (d.status == FrameDecode::Invalid) {
            *failure = CameraSdk::ErrorBadAnswer;
            return std::nullopt;
        }
        if (socket->state() != QAbstractSocket::ConnectedState) {
            *failure = CameraSdk::ErrorConnectionClosed;
            return std::nullopt;
        }
        const qint64 left = deadline.remainingTime();
        if (left == 0 || !socket->waitForReadyRead(int(left))) {
            // When the wait fails but bytes are already buffered, they are decoded first.
            // Otherwise an expired deadline means ErrorTimeout and anything else
            // ErrorConnectionClosed.
            if (socket->bytesAvailable() > 0)
                continue;
            *failure = deadline.hasExpired() ? CameraSdk::ErrorTimeout : CameraSdk::ErrorConnectionClosed;
            return std::nullopt;
        }
    }
}

// Made in the calling thread so that it belongs to the caller's network. Each of the tries
// waits waitMs; the deadline of the attempt that connected then bounds the login's answer.
std::unique_ptr<QTcpSocket> connectToCamera(const QHostAddress &address, quint16 port, int waitMs, int tries,
                                            QDeadlineTimer *deadline)
{
    auto socket = std::make_unique<QTcpSocket>();
    for (int attempt = 0; attempt < tries; ++attempt) {
        *deadline = QDeadlineTimer(waitMs);
        socket->connectToHost(address, port);
        if (socket->waitForConnected(waitMs))
            return socket;
        // Aborting resets the socket so the next try can connect again.
        socket->abort();
    }
    return nullptr;
}

// Sends the login and reads its answer. The answer's body when the camera accepted the
// login; otherwise nothing, with the failure in *failure.
std::optional<LoginAnswerBody> exchangeLogin(QTcpSocket *socket, QDeadlineTimer deadline, const char *userName,
                                             const char *password, long *failure)
{
    LoginRequestBody request;
    request.userName = QByteArray(userName);
    // The request carries the password's digest, not its text.
    request.passwordDigest = CameraBlock::passwordDigest(QByteArray(password));
    socket->write(encodeFrame({LoginRequest, 1, encodeLoginRequest(request)}));
    const std::optional<Frame> answer = readFrameBlocking(socket, deadline, failure);
    if (!answer)
        return std::nullopt;
    std::optional<LoginAnswerBody> body;
    // The answer must carry sequence 1 and the login answer type; anything else is a bad answer,
    // even if it would decode.
    if (answer->sequence == 1 && answer->type == LoginAnswer)
        body = decodeLoginAnswer(answer->payload);
    if (!body) {
        *failure = CameraSdk::ErrorBadAnswer;
        return std::nullopt;
    }
    // Result 0 becomes ErrorGeneral; a negative result is passed on as the failure code, e.g. -5
    // is reported as -5.
    if (body->result <= 0) {
        *failure = body->result < 0 ? body->result : CameraSdk::ErrorGeneral;
        return std::nullopt;
    }
    return body;
}

// The device information of the login answer into the caller's record (if any), zero-filled
// past what the camera sent.
void copyDeviceInfo(const QByteArray &answer, H264_DVR_DEVICEINFO *deviceInfo)
{
    if (!deviceInfo)
        return;
    // Example: a 20-byte answer fills the record's first 20 bytes and zeroes the rest; a longer
    // answer is cut to the record's size.
    std::memset(deviceInfo->bytes, 0, sizeof(deviceInfo->bytes));
    std::memcpy(deviceInfo->bytes, answer.constData(), size_t(qMin<int>(answer.size(), sizeof(deviceInfo->bytes))));
}

} // namespace

NetworkCameraSdk::NetworkCameraSdk() = default;

NetworkCameraSdk::~NetworkCameraSdk()
{
    // Closes any sessions still open and stops the connection thread.
    cleanup();
}

long NetworkCameraSdk::fail(long code)
{
    m_lastError.store(code);
    return code;
}

void NetworkCameraSdk::succeed()
{
    m_lastError.store(CameraSdk::Ok);
}

long NetworkCameraSdk::init(fDisConnect callback, unsigned long userValue)
{
    QMutexLocker lock(&m_mutex);
    // Each session copies the callback when it starts, so this call affects only sessions started
    // afterwards.
    m_callback = callback;
    m_userValue = userValue;
    m_initialised = true;
    succeed();
    return 1;
}

bool NetworkCameraSdk::cleanup()
{
    // Sessions and thread are taken out under the lock and closed after it is released, so
    // closeSession's wait on the connection thread never happens while m_mutex is held.
    QList<SessionPtr> sessions;
    QThread *thread = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        sessions = m_sessions.values();
        m_sessions.clear();
        thread = m_thread;
        m_thread = nullptr;
        // From here on, login refuses with ErrorNotInitialised until init is called again.
        m_initialised = false;
        m_callback = nullptr;
    }
    for (const SessionPtr &s : qAsConst(sessions))
        closeSession(s);
    if (thread) {
        thread->quit();
        // The thread has ended before it is deleted.
        thread->wait();
        delete thread;
    }
    succeed();
    return true;
}

long NetworkCameraSdk::lastError()
{
    return m_lastError.load();
}

bool NetworkCameraSdk::setConnectionTime(long waitMs, long tries)
{
    QMutexLocker lock(&m_mutex);
    // Example: waitMs 0 gives DefaultConnectWaitMs and 900000 is capped at 600000; tries 0 becomes
    // 1 and 25 becomes 10.
    m_connectWaitMs = waitMs > 0 ? int(qMin<long>(waitMs, 600000)) : DefaultConnectWaitMs;
    m_connectTries = int(qBound<long>(1, tries, 10));
    succeed();
    return true;
}

QThread *NetworkCameraSdk::ensureThread()
{
    // Called with m_mutex held. The thread only serves sockets made by the callers, so
    // it may start in any network namespace.
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("Camera SDK connections"));
        m_thread->start();
    }
    return m_thread;
}

long NetworkCameraSdk::login(const char *ip, quint16 port, const char *userName, const char *password,
                             H264_DVR_DEVICEINFO *deviceInfo, int *error, int socketType)
{
    Q_UNUSED(socketType);
    const auto refuse = [&](long code) {
        if (error)
            *error = int(code);
        fail(code);
        return 0L;
    };
    int waitMs = 0;
    int tries = 0;
    {
        QMutexLocker lock(&m_mutex);
        // The settings are copied under the lock so that the slow connect runs without m_mutex
        // held.
        if (!m_initialised)
            return refuse(CameraSdk::ErrorNotInitialised);
        waitMs = m_connectWaitMs;
        tries = m_connectTries;
    }
    if (!ip || !userName || !password)
        return refuse(CameraSdk::ErrorInvalidArgument);
    const QHostAddress address(QString::fromUtf8(ip));
    // Only IPv4 literals with a nonzero port are accepted; a host name or an IPv6 address is
    // refused without connecting.
    if (address.protocol() != QAbstractSocket::IPv4Protocol || port == 0)
        return refuse(CameraSdk::ErrorInvalidArgument);

    QDeadlineTimer deadline;
    std::unique_ptr<QTcpSocket> socket = connectToCamera(address, port, waitMs, tries, &deadline);
    if (!socket)
        return refuse(CameraSdk::ErrorConnectFailed);
    long failure = CameraSdk::ErrorGeneral;
    const std::optional<LoginAnswerBody> body = exchangeLogin(socket.get(), deadline, userName, password, &failure);
    if (!body)
        return refuse(failure);
    copyDeviceInfo(body->deviceInfo, deviceInfo);

    // startSession checks initialisation again, because cleanup may have run while this thread was
    // connecting; in that case the socket is destroyed there and ErrorNotInitialised is reported.
    const long loginId = startSession(ip, port, std::move(socket));
    if (loginId == 0)
        return refuse(CameraSdk::ErrorNotInitialised);
    if (error)
        *error = 0;
    succeed();
    return loginId;
}

long NetworkCameraSdk::startSession(const char *ip, quint16 port, std::unique_ptr<QTcpSocket> socket)
{
    auto state = SessionPtr::create();
    state->ip = QByteArray(ip);
    state->port = port;
    QMutexLocker lock(&m_mutex);
    if (!m_initialised)
        return 0;
    // After 0x7FFFFFFF has been handed out, the counter restarts at 1.
    const long loginId = m_nextLoginId++;
    if (m_nextLoginId > 0x7FFFFFFF)
        m_nextLoginId = 1;
    state->loginId = loginId;
    state->callback = m_callback;
    state->userValue = m_userValue;
    auto *link = new SessionLink(state, socket.release());
    state->link = link;
    // The link moves to the connection thread before start is queued, so start and every socket
    // signal run there.
    link->moveToThread(ensureThread());
    QMetaObject::invokeMethod(
        link, [link] { link->start(); }, Qt::QueuedConnection);
    m_sessions.insert(loginId, state);
    return loginId;
}

NetworkCameraSdk::SessionPtr NetworkCameraSdk::session(long loginId)
{
    QMutexLocker lock(&m_mutex);
    // An unknown id gives a null pointer, which callers turn into ErrorNotLoggedIn.
    return m_sessions.value(loginId);
}

std::optional<Frame> NetworkCameraSdk::exchange(const SessionPtr &s, quint8 type, const QByteArray &payload,
                                                int timeoutMs, long *failure)
{
    // The deadline starts before the lock is taken, so time spent waiting for the mutex counts
    // against the call.
    const QDeadlineTimer deadline(effectiveTimeout(timeoutMs));
    QMutexLocker lock(&s->mutex);
    if (s->dropped || !s->link) {
        *failure = CameraSdk::ErrorConnectionClosed;
        return std::nullopt;
    }
    // Sequence numbers wrap from 0xFFFFFFFF back to 2, skipping 0 and the login's 1.
    const quint32 sequence = s->nextSequence++;
    if (s->nextSequence == 0)
        s->nextSequence = 2;
    // Registered before the send is queued, so an answer cannot arrive before the sequence is
    // known as awaited.
    s->waiting.insert(sequence);
    SessionLink *link = s->link;
    const QByteArray frame = encodeFrame({type, sequence, payload});
    QMetaObject::invokeMethod(
        link, [link, frame] { link->send(frame); }, Qt::QueuedConnection);
    while (!s->answers.contains(sequence) && !s->dropped) {
        // wait releases the mutex while sleeping, which lets the link store answers; false means
        // the deadline passed. The loop re-checks after each wake-up.
        if (!s->answered.wait(&s->mutex, deadline))
            break;
    }
    // Once the sequence is removed, any later answer to it counts as unsolicited.
    s->waiting.remove(sequence);
    if (s->answers.contains(sequence))
        return s->answers.take(sequence);
    *failure = s->dropped ? CameraSdk::ErrorConnectionClosed : CameraSdk::ErrorTimeout;
    return std::nullopt;
}

void NetworkCameraSdk::closeSession(const SessionPtr &s)
{
    SessionLink *link = nullptr;
    {
        QMutexLocker lock(&s->mutex);
        // Setting closing and detaching the link under the lock means a drop caused by the close
        // raises no callback and new exchanges fail at once.
        s->closing = true;
        link = s->link;
        s->link = nullptr;
        s->answered.wakeAll();
    }
    if (!link)
        return;
    // On the connection thread itself the link is closed directly; a queued call followed by a
    // wait would block the thread that has to run it.
    if (QThread::currentThread() == link->thread()) {
        link->close();
        return;
    }
    // The connection thread closes the link; the caller waits for that only within the
    // logout's limit, so a thread kept busy by another camera cannot hold it longer. The
    // session's state no longer points at the link, so a late close changes nothing here.
    const auto closed = QSharedPointer<QSemaphore>::create();
    QMetaObject::invokeMethod(
        link,
        [link, closed] {
            link->close();
            closed->release();
        },
        Qt::QueuedConnection);
    if (!closed->tryAcquire(1, LogoutTimeoutMs))
        qCWarning(lcCamera) << "NetworkCameraSdk::closeSession : the connection thread is busy; closed later";
}

long NetworkCameraSdk::logout(long loginId)
{
    SessionPtr s;
    {
        QMutexLocker lock(&m_mutex);
        // Taken out of the map first, so other calls with this id fail with ErrorNotLoggedIn from
        // here on.
        s = m_sessions.take(loginId);
    }
    if (!s)
        return failWith(CameraSdk::ErrorNotLoggedIn, 0L);
    {
        QMutexLocker lock(&s->mutex);
        // Marked closing before the logout request, so the camera hanging up after it answers
        // raises no callback.
        s->closing = true;
    }
    long failure = CameraSdk::ErrorGeneral;
    const auto answer = exchange(s, LogoutRequest, QByteArray(), LogoutTimeoutMs, &failure);
    closeSession(s);
    // The session is gone either way; a camera that did not confirm is only noted.
    if (answer)
        succeed();
    else
        fail(failure);
    return 1;
}

long NetworkCameraSdk::readConfig(long loginId, unsigned long command, int channel, char *outBuffer,
                                  unsigned long bufferSize, unsigned long *bytesReturned, int timeoutMs)
{
    if (bytesReturned)
        *bytesReturned = 0;
    const SessionPtr s = session(loginId);
    if (!s)
        return failWith(CameraSdk::ErrorNotLoggedIn, 0L);
    // A null buffer, bufferSize 0 or bufferSize above MaxPayload is refused before anything is
    // sent.
    if (!outBuffer || bufferSize == 0 || bufferSize > MaxPayload)
        return failWith(CameraSdk::ErrorInvalidArgument, 0L);
    ReadRequestBody request;
    request.command = qint32(command);
    request.channel = channel;
    request.bufferSize = quint32(bufferSize);
    // The camera is told the same limit the caller waits for; 0 maps to DefaultCallTimeoutMs in
    // both places.
    request.timeoutMs = quint32(effectiveTimeout(timeoutMs));
    long failure = CameraSdk::ErrorGeneral;
    const auto answer = exchange(s, ReadRequest, encodeReadRequest(request), timeoutMs, &failure);
    if (!answer)
        return failWith(failure, 0L);
    if (answer->type == ErrorAnswer) {
        const auto code = decodeResult(answer->payload);
        // An error answer's own negative code is passed on; a missing or non-negative code counts
        // as ErrorBadAnswer.
        return failWith(code && *code < 0 ? *code : CameraSdk::ErrorBadAnswer, 0L);
    }
    const auto body = answer->type == ReadAnswer ? decodeReadAnswer(answer->payload) : std::nullopt;
    if (!body)
        return failWith(CameraSdk::ErrorBadAnswer, 0L);
    if (body->result <= 0)
        return failWith(body->result < 0 ? body->result : CameraSdk::ErrorReadFailed, 0L);
    // At most bufferSize bytes are copied, but the full answer size is reported. Example: a
    // 300-byte reply into a 256-byte buffer copies 256 and returns 300.
    std::memcpy(outBuffer, body->data.constData(), size_t(qMin<qint64>(body->data.size(), qint64(bufferSize))));
    if (bytesReturned)
        *bytesReturned = (unsigned long)body->data.size();
    succeed();
    return 1;
}

long NetworkCameraSdk::writeConfig(long loginId, unsigned long command, int channel, const char *inBuffer,
                                   unsigned long bufferSize, int timeoutMs)
{
    const SessionPtr s = session(loginId);
    if (!s)
        return fail(CameraSdk::ErrorNotLoggedIn);
    // The data may use at most MaxPayload - 64 bytes; unlike readConfig, bufferSize 0 is accepted.
    if (!inBuffer || bufferSize > MaxPayload - 64)
        return fail(CameraSdk::ErrorInvalidArgument);
    WriteRequestBody request;
    request.command = qint32(command);
    request.channel = channel;
    request.timeoutMs = quint32(effectiveTimeout(timeoutMs));
    request.data = QByteArray(inBuffer, int(bufferSize));
    long failure = CameraSdk::ErrorGeneral;
    const auto answer = exchange(s, WriteRequest, encodeWriteRequest(request), timeoutMs, &failure);
    if (!answer)
        return fail(failure);
    // Write and error answers both carry a plain result; any other answer type counts as a bad
    // answer.
    const auto result =
        (answer->type == WriteAnswer || answer->type == ErrorAnswer) ? decodeResult(answer->payload) : std::nullopt;
    if (!result)
        return fail(CameraSdk::ErrorBadAnswer);
    if (*result > 0)
        succeed();
    else
        fail(*result == 0 ? CameraSdk::ErrorGeneral : *result);
    // The camera's result is returned as it is: positive means success, while 0 records
    // ErrorGeneral and a negative value records itself.
    return *result;
}

bool NetworkCameraSdk::deviceControl(long loginId, int action, int timeoutMs)
{
    const SessionPtr s = session(loginId);
    if (!s)
        return failWith(CameraSdk::ErrorNotLoggedIn, false);
    ControlRequestBody request;
    request.action = action;
    request.timeoutMs = quint32(effectiveTimeout(timeoutMs));
    long failure = CameraSdk::ErrorGeneral;
    const auto answer = exchange(s, ControlRequest, encodeControlRequest(request), timeoutMs, &failure);
    if (!answer)
        return failWith(failure, false);
    const auto result =
        (answer->type == ControlAnswer || answer->type == ErrorAnswer) ? decodeResult(answer->payload) : std::nullopt;
    if (!result)
        return failWith(CameraSdk::ErrorBadAnswer, false);
    // Only a positive result gives true; 0 is recorded as ErrorGeneral and a negative result as
    // itself.
    if (*result > 0) {
        succeed();
        return true;
    }
    fail(*result == 0 ? CameraSdk::ErrorGeneral : *result);
    return false;
}
