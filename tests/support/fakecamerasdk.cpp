/*
 * Implements the camera SDK backend by script instead of a device. Each SDK entry point locks
 * m_mutex, logs a Call stamped with milliseconds since construction, and then answers. A
 * per-command queue is consumed first, and the standing answer is used once that queue is empty.
 * The disconnect callback stored by init can be fired later by dropSession, either on the calling
 * thread or on a separate one. That path exercises the client's handling of a callback arriving
 * off the main thread.
 */
#include "support/fakecamerasdk.h"

#include <QMutexLocker>

#include <cstring>
#include <thread>

namespace {

const char *opName(FakeCameraSdk::Op op)
{
    // Gives the text used by Call::toString; a value outside the enum falls through to "?".
    switch (op) {
    case FakeCameraSdk::Op::Init:
        return "init";
    case FakeCameraSdk::Op::Cleanup:
        return "cleanup";
    case FakeCameraSdk::Op::LastError:
        return "lastError";
    case FakeCameraSdk::Op::SetConnectionTime:
        return "setConnectionTime";
    case FakeCameraSdk::Op::Login:
        return "login";
    case FakeCameraSdk::Op::Logout:
        return "logout";
    case FakeCameraSdk::Op::Read:
        return "read";
    case FakeCameraSdk::Op::Write:
        return "write";
    case FakeCameraSdk::Op::Control:
        return "control";
    }
    return "?";
}

} // namespace

QString FakeCameraSdk::Call::toString() const
{
    // For example, a read of command 1042 on channel 0 with a 64-byte buffer and a 3000 ms
    // time-out prints "read login=1 cmd=1042 ch=0 size=64 timeout=3000".
    return QStringLiteral("%1 login=%2 cmd=%3 ch=%4 size=%5 timeout=%6")
        .arg(QLatin1String(opName(op)))
        .arg(loginId)
        .arg(command)
        .arg(channel)
        .arg(size)
        .arg(timeoutMs);
}

FakeCameraSdk::FakeCameraSdk()
{
    // Started here so that each Call::atMs measures from construction, letting tests check the
    // spacing between calls.
    m_clock.start();
}

void FakeCameraSdk::log(Call call)
{
    // The caller must already hold m_mutex; every SDK entry point locks it before logging.
    call.atMs = m_clock.elapsed();
    m_calls << call;
}

void FakeCameraSdk::setReadReply(int command, const ReadReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_reads.insert(command, reply);
}

void FakeCameraSdk::queueReadReply(int command, const ReadReply &reply)
{
    QMutexLocker lock(&m_mutex);
    m_queuedReads[command].enqueue(reply);
}

void FakeCameraSdk::setWriteResult(int command, long result)
{
    QMutexLocker lock(&m_mutex);
    m_writes.insert(command, result);
}

void FakeCameraSdk::queueWriteResult(int command, long result)
{
    QMutexLocker lock(&m_mutex);
    m_queuedWrites[command].enqueue(result);
}

void FakeCameraSdk::setControlResult(bool accepted)
{
    QMutexLocker lock(&m_mutex);
    m_control = accepted;
}

void FakeCameraSdk::queueControlResult(bool accepted)
{
    QMutexLocker lock(&m_mutex);
    m_queuedControls.enqueue(accepted);
}

void FakeCameraSdk::setLoginResult(long loginId, int error, const QByteArray &deviceInfo)
{
    QMutexLocker lock(&m_mutex);
    m_login = {loginId, error, deviceInfo};
}

void FakeCameraSdk::queueLoginResult(long loginId, int error, const QByteArray &deviceInfo)
{
    QMutexLocker lock(&m_mutex);
    m_queuedLogins.enqueue({loginId, error, deviceInfo});
}

void FakeCameraSdk::setLastErrorValue(long code)
{
    QMutexLocker lock(&m_mutex);
    m_lastError = code;
}

QList<FakeCameraSdk::Call> FakeCameraSdk::calls() const
{
    QMutexLocker lock(&m_mutex);
    // Returns a copy taken under the lock, so the test can inspect it while another thread keeps
    // calling.
    return m_calls;
}

QList<FakeCameraSdk::Call> FakeCameraSdk::calls(Op op) const
{
    QMutexLocker lock(&m_mutex);
    QList<Call> out;
    for (const Call &c : m_calls) {
        if (c.op == op)
            out << c;
    }
    return out;
}

void FakeCameraSdk::clearCalls()
{
    QMutexLocker lock(&m_mutex);
    m_calls.clear();
}

void FakeCameraSdk::dropSession(long loginId, const QByteArray &ip, long port)
{
    // The callback and user value are copied under the lock, and the lock is released before the
    // call. A callback that calls back into this object therefore does not block on the
    // non-recursive mutex. Before init stores a callback, this does nothing.
    fDisConnect callback = nullptr;
    unsigned long user = 0;
    {
        QMutexLocker lock(&m_mutex);
        callback = m_callback;
        user = m_userValue;
    }
    if (callback) {
        // The callback takes a mutable char pointer, so the address is copied into a local array
        // that it may write into.
        QByteArray address = ip;
        callback(loginId, address.data(), port, user);
    }
}

void FakeCameraSdk::dropSessionFromOtherThread(long loginId, const QByteArray &ip, long port)
{
    // Joining makes the call synchronous: on return the callback has finished, but it ran on
    // another thread.
    std::thread t([this, loginId, ip, port] { dropSession(loginId, ip, port); });
    t.join();
}

long FakeCameraSdk::init(fDisConnect callback, unsigned long userValue)
{
    QMutexLocker lock(&m_mutex);
    m_callback = callback;
    m_userValue = userValue;
    log({Op::Init});
    return 1;
}

bool FakeCameraSdk::cleanup()
{
    QMutexLocker lock(&m_mutex);
    log({Op::Cleanup});
    return true;
}

long FakeCameraSdk::lastError()
{
    QMutexLocker lock(&m_mutex);
    log({Op::LastError});
    return m_lastError;
}

bool FakeCameraSdk::setConnectionTime(long waitMs, long tries)
{
    QMutexLocker lock(&m_mutex);
    Call c{Op::SetConnectionTime};
    c.timeoutMs = int(waitMs);
    // The Call has no fields of its own for these, so the wait goes into timeoutMs and the try
    // count into command.
    c.command = int(tries);
    log(c);
    return true;
}

long FakeCameraSdk::login(const char *ip, quint16 port, const char *userName, const char *password,
                          H264_DVR_DEVICEINFO *deviceInfo, int *error, int socketType)
{
    QMutexLocker lock(&m_mutex);
    Call c{Op::Login};
    c.ip = QByteArray(ip);
    c.port = port;
    c.userName = QByteArray(userName);
    c.password = QByteArray(password);
    // The socket type is recorded in the channel field.
    c.channel = socketType;
    log(c);
    // A queued reply wins, and the standing m_login is used once the queue is empty.
    const LoginReply reply = m_queuedLogins.isEmpty() ? m_login : m_queuedLogins.dequeue();
    if (error)
        *error = reply.error;
    // The device info is filled only for a positive login id. The struct is zeroed first, and
    // scripted bytes beyond its size are dropped.
    if (deviceInfo && reply.loginId > 0) {
        std::memset(deviceInfo->bytes, 0, sizeof(deviceInfo->bytes));
        std::memcpy(deviceInfo->bytes, reply.deviceInfo.constData(),
                    size_t(qMin<int>(reply.deviceInfo.size(), sizeof(deviceInfo->bytes))));
    }
    return reply.loginId;
}

long FakeCameraSdk::logout(long loginId)
{
    QMutexLocker lock(&m_mutex);
    Call c{Op::Logout};
    c.loginId = loginId;
    log(c);
    return 1;
}

long FakeCameraSdk::readConfig(long loginId, unsigned long command, int channel, char *outBuffer,
                               unsigned long bufferSize, unsigned long *bytesReturned, int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    Call c{Op::Read};
    c.loginId = loginId;
    c.command = int(command);
    c.channel = channel;
    c.size = bufferSize;
    c.timeoutMs = timeoutMs;
    log(c);
    ReadReply reply;
    // Precedence is the command's queue, then its standing reply, then a default ReadReply (result
    // 1, no data).
    auto queued = m_queuedReads.find(int(command));
    if (queued != m_queuedReads.end() && !queued->isEmpty())
        reply = queued->dequeue();
    else
        reply = m_reads.value(int(command), ReadReply());
    unsigned long reported = 0;
    // With no scripted data, the whole buffer is zeroed and reported as fully returned.
    if (reply.data.isEmpty()) {
        std::memset(outBuffer, 0, bufferSize);
        reported = bufferSize;
    } else {
        // The copy never exceeds the buffer, but the reported length is the data's full size. For
        // example, 100 bytes of data into a 64-byte buffer copy 64 and report 100.
        std::memcpy(outBuffer, reply.data.constData(), size_t(qMin<qint64>(reply.data.size(), qint64(bufferSize))));
        reported = (unsigned long)reply.data.size();
    }
    // A non-negative returnedLength overrides both cases, so a test can report any length
    // regardless of what was copied.
    if (reply.returnedLength >= 0)
        reported = (unsigned long)reply.returnedLength;
    if (bytesReturned)
        *bytesReturned = reported;
    return reply.result;
}

long FakeCameraSdk::writeConfig(long loginId, unsigned long command, int channel, const char *inBuffer,
                                unsigned long bufferSize, int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    Call c{Op::Write};
    c.loginId = loginId;
    c.command = int(command);
    c.channel = channel;
    c.size = bufferSize;
    c.timeoutMs = timeoutMs;
    // The sent bytes are kept so a test can decode what the client wrote.
    c.data = QByteArray(inBuffer, int(bufferSize));
    log(c);
    auto queued = m_queuedWrites.find(int(command));
    if (queued != m_queuedWrites.end() && !queued->isEmpty())
        return queued->dequeue();
    // An unscripted command answers 1.
    return m_writes.value(int(command), 1);
}

bool FakeCameraSdk::deviceControl(long loginId, int action, int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    Call c{Op::Control};
    c.loginId = loginId;
    // The action number is recorded in the command field.
    c.command = action;
    c.timeoutMs = timeoutMs;
    log(c);
    if (!m_queuedControls.isEmpty())
        return m_queuedControls.dequeue();
    return m_control;
}
