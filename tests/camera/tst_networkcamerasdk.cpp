#include "camera/cameraprotocol.h"
#include "camera/camerasdk.h"
#include "camera/droppedsessionrecord.h"
#include "camera/networkcamerasdk.h"
#include "support/fakecamerasdk.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <cstring>

using namespace CameraProtocol;

namespace {

// A camera on loopback that speaks the protocol from a thread of its own (the SDK calls
// block the test thread), with a few ways of misbehaving.
class LoopbackCamera : public QObject
{
public:
    // NeverAnswer records bytes but answers nothing. SilentAfterLogin answers the login, then
    // turns into NeverAnswer. DropAfterLogin and FloodAfterLogin act only after a successful
    // login. GarbageAfterLogin answers the first request after the login with bytes that form no
    // frame. OversizedReads sends back twice the requested size.
    enum Mode {
        Normal,
        NeverAnswer,
        SilentAfterLogin,
        DropAfterLogin,
        GarbageAfterLogin,
        OversizedReads,
        FloodAfterLogin,
        StrayBeforeEachRead // 900 frames nobody asked for before each read's answer
    };

    // The server is built on the camera thread by a blocking call, so port() is valid once the
    // constructor returns. Port 0 lets the system pick a free one.
    explicit LoopbackCamera(Mode mode)
        : m_mode(mode)
    {
        m_thread.start();
        moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_server = new QTcpServer(this);
                m_server->listen(QHostAddress::LocalHost, 0);
                m_port = m_server->serverPort();
                connect(m_server, &QTcpServer::newConnection, this, [this] { accept(); });
            },
            Qt::BlockingQueuedConnection);
    }
    // The server lives on the camera thread, so it is deleted there by a blocking call before the
    // thread is stopped and joined.
    ~LoopbackCamera() override
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                delete m_server;
                m_server = nullptr;
            },
            Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    static constexpr int FloodFrames = 300000;

    quint16 port() const { return m_port; }
    // m_received is written on the camera thread and read on the test thread, so both sides take
    // the mutex.
    QByteArray received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }
    // Sockets taken from nextPendingConnection are children of the server, so this aborts every
    // open connection. The SDK sees the abort as a drop.
    void dropAll()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                for (QTcpSocket *s : m_server->findChildren<QTcpSocket *>())
                    s->abort();
            },
            Qt::BlockingQueuedConnection);
    }

private:
    // Each connection gets its own heap buffer for partial frames. The buffer is deleted when the
    // socket is destroyed, and a disconnect schedules that destruction.
    void accept()
    {
        while (QTcpSocket *s = m_server->nextPendingConnection()) {
            auto *buffer = new QByteArray;
            connect(s, &QObject::destroyed, [buffer] { delete buffer; });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer] { serve(s, buffer); });
        }
    }

    // Incoming bytes are recorded before the mode is checked, so NeverAnswer still shows what was
    // sent. The loop answers every complete frame in the buffer, echoing the request's sequence
    // number, and returns as soon as a frame is incomplete.
    void serve(QTcpSocket *s, QByteArray *buffer)
    {
        const QByteArray incoming = s->readAll();
        {
            QMutexLocker lock(&m_mutex);
            m_received += incoming;
        }
        if (m_mode == NeverAnswer)
            return;
        *buffer += incoming;
        for (;;) {
            const FrameDecode d = decodeFrame(*buffer);
            if (d.status != FrameDecode::Complete)
                return;
            buffer->remove(0, d.consumed);
            const Frame &f = d.frame;
            if (f.type == LoginRequest) {
                const auto body = decodeLoginRequest(f.payload);
                LoginAnswerBody a;
                // The login succeeds only for user "admin" with exactly this digest; any other
                // login gets -11300.
                a.result = body && body->userName == "admin" && body->passwordDigest == "LkM7s2Ht" ? 1 : -11300;
                QByteArray info(H264_DVR_DEVICEINFO::Size, '\0');
                // sessionRoundTrip reads these seven bytes at offset 224 back through
                // serialNumber().
                info.replace(224, 7, "SN-LOOP");
                a.deviceInfo = info;
                s->write(encodeFrame({LoginAnswer, f.sequence, encodeLoginAnswer(a)}));
                if (m_mode == DropAfterLogin && a.result > 0)
                    s->disconnectFromHost();
                if (m_mode == FloodAfterLogin && a.result > 0) {
                    // Small frames nobody asked for, many of them.
                    const QByteArray one = encodeFrame({ReadAnswer, 0x7FFFFFFF, QByteArray()});
                    QByteArray flood;
                    flood.reserve(one.size() * FloodFrames);
                    for (int i = 0; i < FloodFrames; ++i)
                        flood += one;
                    s->write(flood);
                }
                if (m_mode == SilentAfterLogin)
                    m_mode = NeverAnswer;
                continue;
            }
            if (m_mode == GarbageAfterLogin) {
                s->write("garbage, not a frame at all");
                return;
            }
            if (f.type == ReadRequest) {
                if (m_mode == StrayBeforeEachRead)
                    s->write(encodeFrame({ReadAnswer, 0x7FFFFFFF, QByteArray()}).repeated(900));
                const auto body = decodeReadRequest(f.payload);
                // An undecodable request body gives a size of 0. In OversizedReads a 16-byte
                // request gets 32 bytes back.
                const int size = int(body ? body->bufferSize : 0) * (m_mode == OversizedReads ? 2 : 1);
                s->write(encodeFrame({ReadAnswer, f.sequence, encodeReadAnswer({1, QByteArray(size, 'r')})}));
            } else if (f.type == WriteRequest) {
                // sessionRoundTrip expects SetDevConfig to return CameraSdk::RestartNeeded for
                // this answer.
                s->write(encodeFrame({WriteAnswer, f.sequence, encodeResult(-11401)}));
            } else if (f.type == ControlRequest) {
                s->write(encodeFrame({ControlAnswer, f.sequence, encodeResult(1)}));
                s->disconnectFromHost(); // restarting
                return;
            } else if (f.type == LogoutRequest) {
                s->write(encodeFrame({LogoutAnswer, f.sequence, encodeResult(1)}));
                s->disconnectFromHost();
                return;
            }
        }
    }

    QThread m_thread;
    // m_mode is set in the constructor on the test thread and changed in serve on the camera
    // thread.
    std::atomic<int> m_mode;
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    mutable QMutex m_mutex;
    QByteArray m_received;
};

// g_dropped is never reset between tests, so each test reads the drop count before acting.
DroppedSessionRecord g_dropped;
std::atomic<Qt::HANDLE> g_callbackThread{nullptr};

// The calling thread is stored first, so tests can check that the callback does not run on the
// test thread.
void KDC_SDK_CALL onDisconnect(long loginId, char *ip, long port, unsigned long user)
{
    g_callbackThread.store(QThread::currentThreadId());
    g_dropped.record(loginId, ip, port, user);
}

// This value is passed to H264_DVR_Init and must come back unchanged as the record's userValue.
constexpr unsigned long UserValue = 0x5A5A;

} // namespace

class TestNetworkCameraSdk : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void notInitialised();
    void sessionRoundTrip();
    void passwordNeverSentInClear();
    void wrongPasswordFails();
    void badArguments();
    void refusedConnectionFailsFast();
    void silentCameraLoginTimesOut();
    void callsHonourTheirTimeOut();
    void dropCallsCallbackFromOtherThread();
    void garbageAnswerEndsSession();
    void oversizedAnswerStaysInBuffer();
    void logoutDoesNotReportDrop();
    void floodOfUnsolicitedFramesEndsSession();
    void strayFramesBetweenRequestsAreCountedAfresh();
    void fakeScriptsLoginsAndDrops();

private:
    long loginTo(quint16 port, const char *password = "abc");

    NetworkCameraSdk *m_sdk = nullptr;
    ScopedCameraSdkBackend *m_installed = nullptr;
};

// g_callbackThread is cleared so that a callback from an earlier test cannot pass the thread
// checks.
void TestNetworkCameraSdk::init()
{
    m_sdk = new NetworkCameraSdk;
    m_installed = new ScopedCameraSdkBackend(m_sdk);
    g_callbackThread.store(nullptr);
}

// H264_DVR_Cleanup runs while the backend is still installed, so it reaches this test's
// NetworkCameraSdk.
void TestNetworkCameraSdk::cleanup()
{
    H264_DVR_Cleanup();
    delete m_installed;
    delete m_sdk;
}

long TestNetworkCameraSdk::loginTo(quint16 port, const char *password)
{
    H264_DVR_DEVICEINFO info;
    int error = CameraSdk::LoginErrorPreset;
    return H264_DVR_Login("127.0.0.1", port, "admin", password, &info, &error, 0);
}

// Without H264_DVR_Init the login fails with ErrorNotInitialised and sends no bytes at all.
void TestNetworkCameraSdk::notInitialised()
{
    LoopbackCamera camera(LoopbackCamera::Normal);
    int error = CameraSdk::LoginErrorPreset;
    H264_DVR_DEVICEINFO info;
    QCOMPARE(H264_DVR_Login("127.0.0.1", camera.port(), "admin", "abc", &info, &error, 0), 0L);
    QCOMPARE(error, int(CameraSdk::ErrorNotInitialised));
    QVERIFY(camera.received().isEmpty());
}

void TestNetworkCameraSdk::sessionRoundTrip()
{
    LoopbackCamera camera(LoopbackCamera::Normal);
    QCOMPARE(H264_DVR_Init(onDisconnect, UserValue), 1L);
    H264_DVR_DEVICEINFO info;
    // The info is pre-filled with 0xEE, so the serial check proves that the login wrote the block.
    std::memset(info.bytes, 0xEE, sizeof(info.bytes));
    int error = CameraSdk::LoginErrorPreset;
    const long id = H264_DVR_Login("127.0.0.1", camera.port(), "admin", "abc", &info, &error, 0);
    QVERIFY(id > 0);
    QCOMPARE(error, 0);
    QCOMPARE(info.serialNumber(), QByteArray("SN-LOOP"));

    char block[144];
    unsigned long returned = 0;
    QCOMPARE(H264_DVR_ReadDevConfig(id, 20, 0, block, sizeof(block), &returned, 2000), 1L);
    QCOMPARE(returned, 144UL);
    QCOMPARE(QByteArray(block, 144), QByteArray(144, 'r'));
    QCOMPARE(H264_DVR_SetDevConfig(id, 20, 0, block, sizeof(block), 2000), long(CameraSdk::RestartNeeded));
    QCOMPARE(H264_DVR_LastErrorCode(), long(CameraSdk::RestartNeeded));
    // The camera answers the restart and then closes the connection. The drop must come through
    // the callback, and later calls fail with ErrorConnectionClosed until the logout; after it
    // they fail with ErrorNotLoggedIn.
    QVERIFY(H264_DVR_DeviceControl(id, CameraSdk::ControlRestart, 2000));
    // The camera restarts: the session's connection drops.
    QTRY_COMPARE_WITH_TIMEOUT(g_dropped.last().loginId, id, 5000);
    QCOMPARE(H264_DVR_ReadDevConfig(id, 20, 0, block, sizeof(block), &returned, 2000), 0L);
    QCOMPARE(H264_DVR_LastErrorCode(), long(CameraSdk::ErrorConnectionClosed));
    QCOMPARE(H264_DVR_Logout(id), 1L);
    QCOMPARE(H264_DVR_ReadDevConfig(id, 20, 0, block, sizeof(block), &returned, 2000), 0L);
    QCOMPARE(H264_DVR_LastErrorCode(), long(CameraSdk::ErrorNotLoggedIn));
}

void TestNetworkCameraSdk::passwordNeverSentInClear()
{
    LoopbackCamera camera(LoopbackCamera::Normal);
    H264_DVR_Init(onDisconnect, UserValue);
    const long id = loginTo(camera.port(), "abc");
    QVERIFY(id > 0);
    QVERIFY(H264_DVR_Logout(id) > 0);
    const QByteArray wire = camera.received();
    // Only the digest of "abc" that LoopbackCamera accepts appears on the wire, never the password
    // text.
    QVERIFY(wire.contains("LkM7s2Ht"));
    QVERIFY(!wire.contains("abc"));
}

void TestNetworkCameraSdk::wrongPasswordFails()
{
    LoopbackCamera camera(LoopbackCamera::Normal);
    H264_DVR_Init(onDisconnect, UserValue);
    H264_DVR_DEVICEINFO info;
    int error = CameraSdk::LoginErrorPreset;
    QCOMPARE(H264_DVR_Login("127.0.0.1", camera.port(), "admin", "wrong", &info, &error, 0), 0L);
    // The camera's refusal code reaches the caller unchanged, both through the out-parameter and
    // through H264_DVR_LastErrorCode.
    QCOMPARE(error, -11300);
    QCOMPARE(H264_DVR_LastErrorCode(), -11300L);
}

void TestNetworkCameraSdk::badArguments()
{
    H264_DVR_Init(onDisconnect, UserValue);
    H264_DVR_DEVICEINFO info;
    int error = CameraSdk::LoginErrorPreset;
    QCOMPARE(H264_DVR_Login("not an address", 34567, "admin", "", &info, &error, 0), 0L);
    QCOMPARE(error, int(CameraSdk::ErrorInvalidArgument));
    // returned starts at 7 so the test can see the failed read reset it to 0.
    unsigned long returned = 7;
    char buffer[8];
    QCOMPARE(H264_DVR_ReadDevConfig(12345, 43, 0, buffer, sizeof(buffer), &returned, 100), 0L);
    QCOMPARE(returned, 0UL);
    QCOMPARE(H264_DVR_SetDevConfig(12345, 43, 0, buffer, sizeof(buffer), 100), long(CameraSdk::ErrorNotLoggedIn));
    QVERIFY(!H264_DVR_DeviceControl(12345, 0, 100));
}

void TestNetworkCameraSdk::refusedConnectionFailsFast()
{
    // The probe's port closes when it leaves scope, so the connection is refused rather than left
    // unanswered.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    H264_DVR_Init(onDisconnect, UserValue);
    H264_DVR_SetConnectionTime(3000, 1);
    QElapsedTimer t;
    t.start();
    H264_DVR_DEVICEINFO info;
    int error = CameraSdk::LoginErrorPreset;
    QCOMPARE(H264_DVR_Login("127.0.0.1", closedPort, "admin", "abc", &info, &error, 0), 0L);
    QCOMPARE(error, int(CameraSdk::ErrorConnectFailed));
    // The connection time is 3000 ms, yet a refusal must end the login in under 2000 ms.
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
}

void TestNetworkCameraSdk::silentCameraLoginTimesOut()
{
    LoopbackCamera camera(LoopbackCamera::NeverAnswer);
    H264_DVR_Init(onDisconnect, UserValue);
    H264_DVR_SetConnectionTime(300, 1);
    QElapsedTimer t;
    t.start();
    H264_DVR_DEVICEINFO info;
    int error = CameraSdk::LoginErrorPreset;
    QCOMPARE(H264_DVR_Login("127.0.0.1", camera.port(), "admin", "abc", &info, &error, 0), 0L);
    QCOMPARE(error, int(CameraSdk::ErrorTimeout));
    // SetConnectionTime(300, 1) bounds how long the login waits for the silent camera: between 250
    // and 1300 ms.
    QVERIFY2(t.elapsed() >= 250 && t.elapsed() < 1300, qPrintable(QString::number(t.elapsed())));
}

void TestNetworkCameraSdk::callsHonourTheirTimeOut()
{
    LoopbackCamera camera(LoopbackCamera::SilentAfterLogin);
    H264_DVR_Init(onDisconnect, UserValue);
    const long id = loginTo(camera.port());
    QVERIFY(id > 0);
    char buffer[16];
    unsigned long returned = 0;
    QElapsedTimer t;
    // Each call may end up to 20 ms early and up to 1000 ms late. For example, the 300 ms read
    // must take between 280 and 1299 ms.
    const auto within = [&t](int timeoutMs) { return t.elapsed() >= timeoutMs - 20 && t.elapsed() < timeoutMs + 1000; };
    t.start();
    QCOMPARE(H264_DVR_ReadDevConfig(id, 82, -1, buffer, sizeof(buffer), &returned, 300), 0L);
    QVERIFY2(within(300), qPrintable(QString::number(t.elapsed())));
    QCOMPARE(H264_DVR_LastErrorCode(), long(CameraSdk::ErrorTimeout));
    t.start();
    QCOMPARE(H264_DVR_SetDevConfig(id, 82, -1, buffer, sizeof(buffer), 400), long(CameraSdk::ErrorTimeout));
    QVERIFY2(within(400), qPrintable(QString::number(t.elapsed())));
    t.start();
    QVERIFY(!H264_DVR_DeviceControl(id, CameraSdk::ControlRestart, 200));
    QVERIFY2(within(200), qPrintable(QString::number(t.elapsed())));
}

void TestNetworkCameraSdk::dropCallsCallbackFromOtherThread()
{
    LoopbackCamera camera(LoopbackCamera::Normal);
    H264_DVR_Init(onDisconnect, UserValue);
    const int dropsBefore = g_dropped.last().drops;
    const long id = loginTo(camera.port());
    QVERIFY(id > 0);
    camera.dropAll();
    QTRY_COMPARE_WITH_TIMEOUT(g_dropped.last().drops, dropsBefore + 1, 5000);
    const DroppedSessionRecord::Entry e = g_dropped.last();
    QCOMPARE(e.loginId, id);
    QCOMPARE(e.address, QByteArray("127.0.0.1"));
    // The record holds the address and port of the dropped login, and also the user value given to
    // Init.
    QCOMPARE(e.port, long(camera.port()));
    QCOMPARE(e.userValue, UserValue);
    QVERIFY(g_callbackThread.load() != nullptr);
    QVERIFY(g_callbackThread.load() != QThread::currentThreadId());
    // Calls on the dropped session fail at once instead of waiting for their time-out.
    QElapsedTimer t;
    t.start();
    QCOMPARE(H264_DVR_SetDevConfig(id, 43, 0, "12345678", 8, 5000), long(CameraSdk::ErrorConnectionClosed));
    QVERIFY(t.elapsed() < 1000);
}

void TestNetworkCameraSdk::garbageAnswerEndsSession()
{
    LoopbackCamera camera(LoopbackCamera::GarbageAfterLogin);
    H264_DVR_Init(onDisconnect, UserValue);
    const int dropsBefore = g_dropped.last().drops;
    const long id = loginTo(camera.port());
    QVERIFY(id > 0);
    char buffer[8];
    unsigned long returned = 0;
    QCOMPARE(H264_DVR_ReadDevConfig(id, 43, 0, buffer, sizeof(buffer), &returned, 3000), 0L);
    QCOMPARE(H264_DVR_LastErrorCode(), long(CameraSdk::ErrorConnectionClosed));
    QCOMPARE(returned, 0UL);
    QTRY_COMPARE_WITH_TIMEOUT(g_dropped.last().drops, dropsBefore + 1, 5000);
}

void TestNetworkCameraSdk::oversizedAnswerStaysInBuffer()
{
    LoopbackCamera camera(LoopbackCamera::OversizedReads);
    H264_DVR_Init(onDisconnect, UserValue);
    const long id = loginTo(camera.port());
    QVERIFY(id > 0);
    // The buffer is a heap block of exactly 16 bytes, so a copy of the whole 32-byte answer would
    // go past its end.
    char *exact = static_cast<char *>(std::malloc(16));
    unsigned long returned = 0;
    const long result = H264_DVR_ReadDevConfig(id, 82, -1, exact, 16, &returned, 2000);
    const QByteArray got(exact, 16);
    std::free(exact);
    QCOMPARE(result, 1L);
    QCOMPARE(returned, 32UL); // the caller sees the wrong length and treats the read as failed
    QCOMPARE(got, QByteArray(16, 'r'));
}

void TestNetworkCameraSdk::floodOfUnsolicitedFramesEndsSession()
{
    LoopbackCamera camera(LoopbackCamera::FloodAfterLogin);
    H264_DVR_Init(onDisconnect, UserValue);
    const int dropsBefore = g_dropped.last().drops;
    const long id = loginTo(camera.port());
    QVERIFY(id > 0);
    // The camera sends 300000 frames on its own: the session is dropped, with its callback.
    QTRY_COMPARE_WITH_TIMEOUT(g_dropped.last().drops, dropsBefore + 1, 5000);
    QCOMPARE(g_dropped.last().loginId, id);
    char buffer[8];
    unsigned long returned = 0;
    QCOMPARE(H264_DVR_ReadDevConfig(id, 43, 0, buffer, sizeof(buffer), &returned, 3000), 0L);
    QCOMPARE(H264_DVR_LastErrorCode(), long(CameraSdk::ErrorConnectionClosed));
    QElapsedTimer t;
    t.start();
    H264_DVR_Logout(id);
    // Logging out of the dropped session still returns within the SDK's logout bound plus 500 ms.
    QVERIFY2(t.elapsed() < NetworkCameraSdk::LogoutTimeoutMs + 500, qPrintable(QString::number(t.elapsed())));
}

void TestNetworkCameraSdk::strayFramesBetweenRequestsAreCountedAfresh()
{
    // 900 frames nobody asked for before each answer: under the limit each time, over it
    // for the session as a whole. The session holds.
    LoopbackCamera camera(LoopbackCamera::StrayBeforeEachRead);
    H264_DVR_Init(onDisconnect, UserValue);
    const int dropsBefore = g_dropped.last().drops;
    const long id = loginTo(camera.port());
    QVERIFY(id > 0);
    for (int read = 0; read < 3; ++read) {
        char buffer[8];
        unsigned long returned = 0;
        QCOMPARE(H264_DVR_ReadDevConfig(id, 43, 0, buffer, sizeof(buffer), &returned, 3000), 1L);
        // Each read still gets its own full 8-byte answer, and no drop is recorded.
        QCOMPARE(returned, 8UL);
    }
    QCOMPARE(g_dropped.last().drops, dropsBefore);
    QCOMPARE(H264_DVR_Logout(id), 1L);
}

void TestNetworkCameraSdk::logoutDoesNotReportDrop()
{
    LoopbackCamera camera(LoopbackCamera::Normal);
    H264_DVR_Init(onDisconnect, UserValue);
    const int dropsBefore = g_dropped.last().drops;
    const long id = loginTo(camera.port());
    QVERIFY(id > 0);
    QCOMPARE(H264_DVR_Logout(id), 1L);
    // A logout sets the last error to 0. The camera's close that follows it is not reported as a
    // drop.
    QCOMPARE(H264_DVR_LastErrorCode(), 0L);
    // The camera closes its side after the logout; give the connection thread time to see it.
    QTest::qWait(200);
    QCOMPARE(g_dropped.last().drops, dropsBefore);
}

void TestNetworkCameraSdk::fakeScriptsLoginsAndDrops()
{
    FakeCameraSdk fake;
    ScopedCameraSdkBackend installed(&fake);
    H264_DVR_Init(onDisconnect, UserValue);
    QByteArray info(H264_DVR_DEVICEINFO::Size, '\0');
    // LoopbackCamera reads a device type of 2 back from byte 332 through deviceType().
    info[332] = 2;
    // The queued failure is used by the first login only. The second login gets the result set
    // with setLoginResult.
    fake.queueLoginResult(0, -11300);
    fake.setLoginResult(9, 0, info);
    H264_DVR_DEVICEINFO out;
    int error = CameraSdk::LoginErrorPreset;
    QCOMPARE(H264_DVR_Login("192.0.2.5", 34567, "kvarel", "", &out, &error, 0), 0L);
    QCOMPARE(error, -11300);
    QCOMPARE(H264_DVR_Login("192.0.2.5", 34567, "kvarel", "second", &out, &error, 0), 9L);
    QCOMPARE(out.deviceType(), 2);
    const auto logins = fake.calls(FakeCameraSdk::Op::Login);
    QCOMPARE(logins.size(), 2);
    QCOMPARE(logins[1].password, QByteArray("second"));
    QCOMPARE(logins[1].port, quint16(34567));

    const int dropsBefore = g_dropped.last().drops;
    fake.dropSessionFromOtherThread(9, "192.0.2.5", 34567);
    // The count is checked right after the call returns: the callback has finished by then.
    QCOMPARE(g_dropped.last().drops, dropsBefore + 1);
    QCOMPARE(g_dropped.last().loginId, 9L);
    QCOMPARE(g_dropped.last().address, QByteArray("192.0.2.5"));
    QVERIFY(g_callbackThread.load() != QThread::currentThreadId());
}

QTEST_GUILESS_MAIN(TestNetworkCameraSdk)
#include "tst_networkcamerasdk.moc"
