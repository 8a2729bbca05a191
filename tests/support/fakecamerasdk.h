#pragma once

#include "camera/camerasdk.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QQueue>
#include <QString>

// A scripted camera SDK for tests: each call answers what the test set up for its
// command, and every call is logged with its command, channel, size and time-out.
// Unscripted reads succeed with a zero-filled full buffer, writes answer 1, the device
// control accepts, a login answers id 1. Thread-safe: the disconnect callback can be
// fired from another thread while the test thread calls the SDK.
class FakeCameraSdk : public CameraSdkBackend
{
public:
    enum class Op { Init, Cleanup, LastError, SetConnectionTime, Login, Logout, Read, Write, Control };

    struct Call
    {
        Call(Op o = Op::Init)
            : op(o)
        {
        }

        Op op;
        long loginId = 0;
        int command = 0; // read/write command, or the control action
        int channel = 0;
        unsigned long size = 0; // buffer size
        int timeoutMs = 0;
        QByteArray data; // the bytes a write sent
        QByteArray ip;   // login: address, port, user, password
        quint16 port = 0;
        QByteArray userName;
        QByteArray password;
        qint64 atMs = 0; // since the fake was made

        QString toString() const;
    };

    struct ReadReply
    {
        long result = 1;
        QByteArray data;            // copied into the buffer (never past it)
        qint64 returnedLength = -1; // reported length; -1: data's size (the buffer size when data is empty)
    };

    FakeCameraSdk();

    // Scripting. "set" gives the standing answer of a command; "queue" answers the next
    // call(s) of that command first, in order.
    void setReadReply(int command, const ReadReply &reply);
    void queueReadReply(int command, const ReadReply &reply);
    void setWriteResult(int command, long result);
    void queueWriteResult(int command, long result);
    void setControlResult(bool accepted);
    void queueControlResult(bool accepted);
    void setLoginResult(long loginId, int error = 0, const QByteArray &deviceInfo = QByteArray());
    void queueLoginResult(long loginId, int error = 0, const QByteArray &deviceInfo = QByteArray());
    void setLastErrorValue(long code);

    QList<Call> calls() const;
    QList<Call> calls(Op op) const;
    void clearCalls();

    // Calls the disconnect callback given to init: on this thread, or on a new one.
    void dropSession(long loginId, const QByteArray &ip, long port);
    void dropSessionFromOtherThread(long loginId, const QByteArray &ip, long port);

    long init(fDisConnect callback, unsigned long userValue) override;
    bool cleanup() override;
    long lastError() override;
    bool setConnectionTime(long waitMs, long tries) override;
    long login(const char *ip, quint16 port, const char *userName, const char *password,
               H264_DVR_DEVICEINFO *deviceInfo, int *error, int socketType) override;
    long logout(long loginId) override;
    long readConfig(long loginId, unsigned long command, int channel, char *outBuffer, unsigned long bufferSize,
                    unsigned long *bytesReturned, int timeoutMs) override;
    long writeConfig(long loginId, unsigned long command, int channel, const char *inBuffer, unsigned long bufferSize,
                     int timeoutMs) override;
    bool deviceControl(long loginId, int action, int timeoutMs) override;

private:
    void log(Call call);

    mutable QMutex m_mutex;
    QElapsedTimer m_clock;
    QList<Call> m_calls;
    QHash<int, ReadReply> m_reads;
    QHash<int, QQueue<ReadReply>> m_queuedReads;
    QHash<int, long> m_writes;
    QHash<int, QQueue<long>> m_queuedWrites;
    bool m_control = true;
    QQueue<bool> m_queuedControls;
    struct LoginReply
    {
        long loginId = 1;
        int error = 0;
        QByteArray deviceInfo;
    };
    LoginReply m_login;
    QQueue<LoginReply> m_queuedLogins;
    long m_lastError = 0;
    fDisConnect m_callback = nullptr;
    unsigned long m_userValue = 0;
};

// Installs a backend for the life of a scope (tests).
class ScopedCameraSdkBackend
{
public:
    explicit ScopedCameraSdkBackend(CameraSdkBackend *backend) { setCameraSdkBackend(backend); }
    ~ScopedCameraSdkBackend() { setCameraSdkBackend(nullptr); }
    ScopedCameraSdkBackend(const ScopedCameraSdkBackend &) = delete;
    ScopedCameraSdkBackend &operator=(const ScopedCameraSdkBackend &) = delete;
};
