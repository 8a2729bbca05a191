#pragma once

#include "camera/cameraprotocol.h"
#include "camera/camerasdk.h"

#include <QHash>
#include <QMutex>
#include <QSharedPointer>

#include <atomic>
#include <memory>
#include <optional>

class QThread;
class QTcpSocket;

namespace CameraSdkNet {
struct SessionState;
}

// The built-in backend: the camera control protocol (docs/camera-protocol.md) over TCP to
// the camera's address and login port. Each login keeps one connection open. The calling
// thread creates the connection and waits for each answer at most the call's time-out;
// after the login the connection is served by a thread of the backend's own, which also
// notices a dropped connection and calls the disconnect callback from there.
class NetworkCameraSdk : public CameraSdkBackend
{
public:
    NetworkCameraSdk();
    ~NetworkCameraSdk() override;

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

    // Wait per attempt when no connection time was set.
    static constexpr int DefaultConnectWaitMs = 5000;
    // Time-out used for a call that passes none (0 or below).
    static constexpr int DefaultCallTimeoutMs = 5000;
    // How long a logout waits for the camera's confirmation; the session ends either way.
    static constexpr int LogoutTimeoutMs = 1000;

private:
    using SessionPtr = QSharedPointer<CameraSdkNet::SessionState>;

    SessionPtr session(long loginId);
    // Sends a request on a session and waits for its answer; on failure the result code.
    std::optional<CameraProtocol::Frame> exchange(const SessionPtr &s, quint8 type, const QByteArray &payload,
                                                  int timeoutMs, long *failure);
    void closeSession(const SessionPtr &s);
    // Hands a logged-in connection to the connection thread as a new session; its login id,
    // or 0 when the backend was cleaned up meanwhile.
    long startSession(const char *ip, quint16 port, std::unique_ptr<QTcpSocket> socket);
    QThread *ensureThread();
    long fail(long code);
    // Records code as the last error and gives back what the failed call answers.
    template <typename T> T failWith(long code, T answer)
    {
        fail(code);
        return answer;
    }
    void succeed();

    QMutex m_mutex;
    bool m_initialised = false;
    fDisConnect m_callback = nullptr;
    unsigned long m_userValue = 0;
    int m_connectWaitMs = DefaultConnectWaitMs;
    int m_connectTries = 1;
    long m_nextLoginId = 1;
    QHash<long, SessionPtr> m_sessions;
    QThread *m_thread = nullptr;
    std::atomic<long> m_lastError{0};
};
