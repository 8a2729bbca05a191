// The camera session without a window: login and logout against the scripted SDK, the
// configuration read after a login, the disconnect callback, and the decisions of a
// reconnection after the camera restarted.

#include "camera/camerasdk.h"
#include "camera/camerasession.h"
#include "camera/onvifcameradevice.h"
#include "camera/sdkcameradevice.h"
#include "support/cameravalues.h"
#include "support/fakecameradevice.h"
#include "support/fakecamerasdk.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Op = FakeCameraSdk::Op;
using Find = CameraSession::FindResult;

// Lets FindResult values be held in a QVariant through Qt's meta-type system.
Q_DECLARE_METATYPE(CameraSession::FindResult)

namespace {

// Starts from a zeroed device-info block, so any field not set here is 0. It returns the raw bytes
// that FakeCameraSdk hands back on login.
QByteArray deviceInfo(qint32 channels, qint32 extraChannels, qint32 type, const QByteArray &serial = "SN0001")
{
    H264_DVR_DEVICEINFO info{};
    info.setChannelCount(channels);
    info.setExtraChannelCount(extraChannels);
    info.setDeviceType(type);
    info.setSerialNumber(serial);
    return QByteArray(reinterpret_cast<const char *>(info.bytes), H264_DVR_DEVICEINFO::Size);
}

// Collects what the session writes to the debug stream while it lives.
class LogCapture
{
public:
    // s_lines is static and shared, so the constructor drops lines left by an earlier capture. The
    // previous handler is kept so the destructor can restore it.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QString all() { return s_lines.join(QLatin1Char('\n')); }

private:
    // Type and context are ignored, so messages of every level are captured as plain text.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text) { s_lines << text; }
    static QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
QStringList LogCapture::s_lines;

} // namespace

// init gives each test a new FakeCameraSdk, installs it as the backend and builds a CameraSession.
// Calls the session makes to the SDK can then be read back from the fake.
class TestCameraSession : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void protocolPerCamera_data();
    void protocolPerCamera();
    void switchingProtocolKeepsEachCamera();

    void initStartsSdkWithCallback();
    void loginPassesArgumentsAndAnnounces_data();
    void loginPassesArgumentsAndAnnounces();
    void loginFailureLeavesSessionClosed();
    void portText_data();
    void portText();
    void passwordNeverLogged();
    void logoutOnlyWhenOpen();
    void devConfigReadsFiveBlocks();
    void devConfigStopsAtFirstFailure_data();
    void devConfigStopsAtFirstFailure();
    void droppedSessionPostedNotAwaited();
    void shutdownLogsOutAndCleansUp();
    void sessionWorksWithAnyCamera();

    void plainRebootReconnects();
    void firstAnswerSchedulesOnce();
    void resetKeepingAddressSearchesThenAsks();
    void resetWithNewAddressLogsIn();
    void abandonedReconnectLeavesNothing();

private:
    std::unique_ptr<FakeCameraSdk> m_sdk;
    std::unique_ptr<ScopedCameraSdkBackend> m_scope;
    std::unique_ptr<CameraSession> m_session;
};

// The backend is installed before the session is built, so whatever the session does on
// construction reaches this test's fake.
void TestCameraSession::init()
{
    m_sdk = std::make_unique<FakeCameraSdk>();
    m_scope = std::make_unique<ScopedCameraSdkBackend>(m_sdk.get());
    m_session = std::make_unique<CameraSession>();
}

// The session goes first, so calls made while it is destroyed still reach the installed fake. The
// backend is uninstalled before the fake it points to is deleted.
void TestCameraSession::cleanup()
{
    m_session.reset();
    m_scope.reset();
    m_sdk.reset();
}

void TestCameraSession::initStartsSdkWithCallback()
{
    m_session->initNetSDK();
    const QList<FakeCameraSdk::Call> calls = m_sdk->calls();
    // initNetSDK makes exactly three SDK calls, in this order.
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(0).op, Op::Init);
    QCOMPARE(calls.at(1).op, Op::LastError);
    QCOMPARE(calls.at(2).op, Op::SetConnectionTime);
    // The callback reaches this session.
    QSignalSpy dropped(m_session.get(), &CameraSession::sessionDropped);
    // The drop is delivered as a queued signal, so the spy must wait for the event loop.
    m_sdk->dropSession(7, "192.0.2.100", 34567);
    QVERIFY(dropped.wait(1000));
    QCOMPARE(dropped.first().first().toLongLong(), 7LL);
}

void TestCameraSession::loginPassesArgumentsAndAnnounces_data()
{
    QTest::addColumn<qint32>("deviceType");
    QTest::addColumn<int>("typeSignals");
    // Only device type 2 emits typeIPC_changed, twice and with 1 each time. Types 0 and 3 emit
    // nothing.
    QTest::newRow("ordinary camera") << 0 << 0;
    QTest::newRow("camera of the special kind") << 2 << 2;
    QTest::newRow("other type") << 3 << 0;
}

void TestCameraSession::loginPassesArgumentsAndAnnounces()
{
    QFETCH(qint32, deviceType);
    QFETCH(int, typeSignals);
    // One channel plus two extra ones: the session announces 3, the sum.
    m_sdk->setLoginResult(42, 0, deviceInfo(1, 2, deviceType));
    QSignalSpy ids(m_session.get(), &CameraSession::loginIdChanged);
    QSignalSpy channels(m_session.get(), &CameraSession::channelNumChanged);
    QSignalSpy types(m_session.get(), &CameraSession::typeIPC_changed);

    // The port text "34567" reaches the SDK as the number 34567, and the user name and password
    // arrive as bytes.
    QVERIFY(m_session->login(QStringLiteral("192.0.2.100"), QStringLiteral("34567"), QStringLiteral("jan"),
                             QStringLiteral("tajne")));
    QVERIFY(m_session->isOpen());
    QCOMPARE(m_session->loginId(), 42L);
    QCOMPARE(m_session->currentIp(), QStringLiteral("192.0.2.100"));
    const QList<FakeCameraSdk::Call> logins = m_sdk->calls(Op::Login);
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.first().ip, QByteArray("192.0.2.100"));
    QCOMPARE(logins.first().port, quint16(34567));
    QCOMPARE(logins.first().userName, QByteArray("jan"));
    QCOMPARE(logins.first().password, QByteArray("tajne"));
    QCOMPARE(ids.size(), 1);
    QCOMPARE(ids.first().first().toLongLong(), 42LL);
    QCOMPARE(channels.size(), 1);
    QCOMPARE(channels.first().first().toLongLong(), 3LL);
    QCOMPARE(types.size(), typeSignals);
    for (const QList<QVariant> &args : types)
        QCOMPARE(args.first().toInt(), 1);
    QCOMPARE(m_session->deviceInfo().serialNumber, QStringLiteral("SN0001"));
    QCOMPARE(m_session->deviceInfo().sessionId, 42L);
    QCOMPARE(m_session->device()->deviceInfo().deviceType, deviceType);
}

void TestCameraSession::loginFailureLeavesSessionClosed()
{
    // Login id 0 with the password error stands for a refused login.
    m_sdk->setLoginResult(0, CameraSdk::ErrorLoginPassword);
    QSignalSpy ids(m_session.get(), &CameraSession::loginIdChanged);
    QSignalSpy channels(m_session.get(), &CameraSession::channelNumChanged);
    QVERIFY(!m_session->login(QStringLiteral("192.0.2.100"), QStringLiteral("34567"), QStringLiteral("jan"),
                              QStringLiteral("zle")));
    QVERIFY(!m_session->isOpen());
    QCOMPARE(m_session->loginError(), int(CameraSdk::ErrorLoginPassword));
    // The raw error code is kept, and it is also mapped to CameraOutcome::AuthFailed.
    QCOMPARE(m_session->loginOutcome(), CameraOutcome::AuthFailed);
    QVERIFY(!m_session->device()->isLoggedIn());
    QVERIFY(ids.isEmpty());
    QVERIFY(channels.isEmpty());
    // Nothing to close.
    QVERIFY(!m_session->logout());
    QVERIFY(m_sdk->calls(Op::Logout).isEmpty());
}

void TestCameraSession::portText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("port");
    QTest::newRow("default") << QStringLiteral("34567") << 34567;
    QTest::newRow("highest") << QStringLiteral("65535") << 65535;
    // Text that is not a whole number from 0 to 65535 gives port 0. For example, "65536" and "-1"
    // both give 0.
    QTest::newRow("too large") << QStringLiteral("65536") << 0;
    QTest::newRow("not a number") << QStringLiteral("port") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("negative") << QStringLiteral("-1") << 0;
}

void TestCameraSession::portText()
{
    QFETCH(QString, text);
    QFETCH(int, port);
    // The result is ignored: even a login with an invalid port text is passed to the SDK, with
    // port 0, and loginPort reports the same value.
    m_session->login(QStringLiteral("192.0.2.100"), text, QStringLiteral("jan"), QString());
    QCOMPARE(int(m_sdk->calls(Op::Login).first().port), port);
    QCOMPARE(int(m_session->loginPort()), port);
}

void TestCameraSession::passwordNeverLogged()
{
    const QString password = QStringLiteral("S3kr3t-Haslo");
    {
        LogCapture capture;
        // The queued failure is used by the first login only. The second falls back to the fake's
        // default result.
        m_sdk->queueLoginResult(0, CameraSdk::ErrorLoginPassword);
        m_session->login(QStringLiteral("192.0.2.100"), QStringLiteral("34567"), QStringLiteral("jan"), password);
        m_session->login(QStringLiteral("192.0.2.100"), QStringLiteral("34567"), QStringLiteral("jan"), password);
        m_session->logout();
        const QString log = LogCapture::all();
        // The log line shows IP, port and user, and stops at "pass:" without the value.
        QVERIFY2(log.contains(QStringLiteral("login data: IP: 192.0.2.100 port: 34567 user: jan pass:")),
                 qPrintable(log));
        QVERIFY2(!log.contains(password), qPrintable(log));
    }
    // After the capture ends, the SDK must still have received the password itself, as UTF-8.
    QCOMPARE(m_sdk->calls(Op::Login).size(), 2);
    QCOMPARE(m_sdk->calls(Op::Login).last().password, password.toUtf8());
}

void TestCameraSession::logoutOnlyWhenOpen()
{
    m_sdk->setLoginResult(9);
    QVERIFY(m_session->login(QStringLiteral("192.0.2.100"), QStringLiteral("34567"), QStringLiteral("jan"), QString()));
    QVERIFY(m_session->logout());
    QVERIFY(!m_session->isOpen());
    QVERIFY(m_session->currentIp().isEmpty());
    // The logout clears currentIp but keeps the address of the ended session in endedSessionIp.
    QCOMPARE(m_session->endedSessionIp(), QStringLiteral("192.0.2.100"));
    QCOMPARE(m_sdk->calls(Op::Logout).size(), 1);
    QCOMPARE(m_sdk->calls(Op::Logout).first().loginId, 9L);
    // A second logout finds no open session and makes no further SDK call.
    QVERIFY(!m_session->logout());
    QCOMPARE(m_sdk->calls(Op::Logout).size(), 1);
}

void TestCameraSession::devConfigReadsFiveBlocks()
{
    QByteArray net(SDK_CONFIG_NET_COMMON::Size, '\0');
    net[64] = char(192);
    net[65] = 0;
    net[66] = 2;
    net[67] = 7;
    m_sdk->setReadReply(CameraSdk::CmdNetCommon, {1, net});
    m_sdk->setReadReply(CameraSdk::CmdDns, {1, QByteArray("\x08\x08\x08\x08\x08\x08\x04\x04", 8)});
    m_sdk->setLoginResult(5);
    QVERIFY(m_session->login(QStringLiteral("192.0.2.7"), QStringLiteral("34567"), QStringLiteral("jan"), QString()));
    // The calls made by the login are dropped, so only the configuration reads are counted.
    m_sdk->clearCalls();

    CameraNetworkSettings config;
    QVERIFY(m_session->getDevConfig(&config));
    const QList<FakeCameraSdk::Call> reads = m_sdk->calls(Op::Read);
    // Each pair is a command and its buffer size. The five reads must come in this order, each on
    // channel 0, with a 10000 ms timeout and the current login id.
    const QList<QPair<int, int>> expected{{20, 144}, {43, 8}, {37, 132}, {107, 64}, {108, 1}};
    QCOMPARE(reads.size(), expected.size());
    for (int i = 0; i < reads.size(); ++i) {
        QCOMPARE(reads.at(i).command, expected.at(i).first);
        QCOMPARE(int(reads.at(i).size), expected.at(i).second);
        QCOMPARE(reads.at(i).channel, 0);
        QCOMPARE(reads.at(i).timeoutMs, 10000);
        QCOMPARE(reads.at(i).loginId, 5L);
    }
    QCOMPARE(config.address, QHostAddress(QStringLiteral("192.0.2.7")));
    QCOMPARE(config.primaryDns, QHostAddress(QStringLiteral("8.8.8.8")));
    QCOMPARE(config.secondaryDns, QHostAddress(QStringLiteral("8.8.4.4")));
}

void TestCameraSession::devConfigStopsAtFirstFailure_data()
{
    // Reads stop at the first failure. A result of 0 fails at any step, and so does a wrong length
    // for the first two blocks. The last two lengths are not checked. readsMade counts the failed
    // read too: a 9-byte answer to the 8-byte block fails at the second read.
    QTest::addColumn<int>("command");
    QTest::addColumn<long>("result");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<int>("readsMade");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("network read fails") << 20 << 0L << qint64(-1) << 1 << false;
    QTest::newRow("network block short") << 20 << 1L << qint64(140) << 1 << false;
    QTest::newRow("DNS block long") << 43 << 1L << qint64(9) << 2 << false;
    QTest::newRow("DHCP read fails") << 37 << 0L << qint64(-1) << 3 << false;
    QTest::newRow("order read fails") << 107 << 0L << qint64(-1) << 4 << false;
    QTest::newRow("order length not checked") << 107 << 1L << qint64(10) << 5 << true;
    QTest::newRow("order function length not checked") << 108 << 1L << qint64(0) << 5 << true;
    QTest::newRow("order function fails") << 108 << 0L << qint64(-1) << 5 << false;
}

void TestCameraSession::devConfigStopsAtFirstFailure()
{
    QFETCH(int, command);
    QFETCH(long, result);
    QFETCH(qint64, length);
    QFETCH(int, readsMade);
    QFETCH(bool, succeeds);
    FakeCameraSdk::ReadReply reply;
    reply.result = result;
    reply.returnedLength = length;
    m_sdk->setReadReply(command, reply);
    CameraNetworkSettings config;
    // Without a login id nothing is read.
    QVERIFY(!m_session->getDevConfig(&config));
    QVERIFY(m_sdk->calls(Op::Read).isEmpty());

    // The login's result is not checked; only the reads after it are compared with the row.
    m_session->login(QStringLiteral("192.0.2.7"), QStringLiteral("34567"), QStringLiteral("jan"), QString());
    QCOMPARE(m_session->getDevConfig(&config), succeeds);
    QCOMPARE(m_sdk->calls(Op::Read).size(), readsMade);
}

void TestCameraSession::droppedSessionPostedNotAwaited()
{
    m_session->initNetSDK();
    QSignalSpy dropped(m_session.get(), &CameraSession::sessionDropped);
    // The SDK's thread calls back while this thread waits for that thread to end: a
    // callback that waited for this thread would never return.
    QElapsedTimer clock;
    clock.start();
    m_sdk->dropSessionFromOtherThread(11, "192.0.2.101", 34567);
    // dropSessionFromOtherThread must return within a second, which shows the callback did not
    // block waiting for this thread.
    QVERIFY(clock.elapsed() < 1000);
    // The record is written inside the callback itself, so it can be read before any event is
    // processed.
    const DroppedSessionRecord::Entry entry = m_session->dropped();
    QCOMPARE(entry.loginId, 11L);
    QCOMPARE(entry.address, QByteArray("192.0.2.101"));
    QCOMPARE(entry.port, 34567L);
    QCOMPARE(entry.drops, 1);
    QVERIFY(dropped.isEmpty()); // posted, delivered by the event loop
    QVERIFY(dropped.wait(1000));
    QCOMPARE(dropped.first().first().toLongLong(), 11LL);
}

void TestCameraSession::shutdownLogsOutAndCleansUp()
{
    m_session->initNetSDK();
    m_sdk->setLoginResult(3);
    m_session->login(QStringLiteral("192.0.2.7"), QStringLiteral("34567"), QStringLiteral("jan"), QString());
    m_sdk->clearCalls();
    QElapsedTimer clock;
    clock.start();
    m_session->shutdown(30, 40);
    // shutdown(30, 40) waits at least 30 ms between the logout and Cleanup, and takes at least 70
    // ms in all.
    QVERIFY(clock.elapsed() >= 70);
    const QList<FakeCameraSdk::Call> calls = m_sdk->calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).op, Op::Logout);
    QCOMPARE(calls.at(0).loginId, 3L);
    QCOMPARE(calls.at(1).op, Op::Cleanup);
    QVERIFY(calls.at(1).atMs - calls.at(0).atMs >= 30);

    // Without a session only the clean-up.
    CameraSession other;
    m_sdk->clearCalls();
    other.shutdown(0, 0);
    QCOMPARE(m_sdk->calls().size(), 1);
    QCOMPARE(m_sdk->calls().first().op, Op::Cleanup);
}

void TestCameraSession::sessionWorksWithAnyCamera()
{
    auto *camera = new FakeCameraDevice;
    camera->info.sessionId = 21;
    camera->info.serialNumber = QStringLiteral("ONVIF-1");
    camera->info.channelCount = 2;
    camera->info.deviceType = CameraDeviceInfo::SpecialCameraType;
    camera->settings.address = QHostAddress(QStringLiteral("198.51.100.20"));
    QPointer<CameraDevice> previous = m_session->device();
    QSignalSpy changed(m_session.get(), &CameraSession::deviceChanged);
    // setDevice emits deviceChanged once with the new device and deletes the old one; the QPointer
    // then reads null.
    m_session->setDevice(camera);
    QCOMPARE(m_session->device(), camera);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<CameraDevice *>(), camera);
    QVERIFY(previous.isNull()); // let go once its holders were told
    QSignalSpy ids(m_session.get(), &CameraSession::loginIdChanged);
    QSignalSpy channels(m_session.get(), &CameraSession::channelNumChanged);
    QSignalSpy types(m_session.get(), &CameraSession::typeIPC_changed);

    m_session->initNetSDK();
    QVERIFY(m_session->login(QStringLiteral("198.51.100.20"), QStringLiteral("80"), QStringLiteral("admin"),
                             QStringLiteral("x")));
    QCOMPARE(ids.value(0).value(0).toLongLong(), 21LL);
    QCOMPARE(channels.value(0).value(0).toLongLong(), 2LL);
    // SpecialCameraType gives two typeIPC_changed signals, like device type 2 on the SDK path.
    QCOMPARE(types.size(), 2);
    QCOMPARE(m_session->deviceInfo().serialNumber, QStringLiteral("ONVIF-1"));
    CameraNetworkSettings settings;
    QVERIFY(m_session->getDevConfig(&settings));
    QCOMPARE(settings.address, QHostAddress(QStringLiteral("198.51.100.20")));
    QVERIFY(m_session->logout());
    m_session->shutdown(0, 0);
    // Each session call reaches the installed device once, in call order, from startUp to cleanUp.
    QCOMPARE(camera->calls, (QStringList{QStringLiteral("startUp"), QStringLiteral("login 198.51.100.20:80 admin"),
                                         QStringLiteral("read Address|Dns|Dhcp|Services"), QStringLiteral("logout"),
                                         QStringLiteral("cleanUp")}));
    // Nothing reached the camera SDK.
    QVERIFY(m_sdk->calls().isEmpty());

    // A refused login keeps its reason.
    camera->loginAccepted = false;
    camera->loginFailure = CameraOutcome::Unreachable;
    QVERIFY(
        !m_session->login(QStringLiteral("198.51.100.20"), QStringLiteral("80"), QStringLiteral("admin"), QString()));
    QCOMPARE(m_session->loginOutcome(), CameraOutcome::Unreachable);
}

void TestCameraSession::plainRebootReconnects()
{
    m_session->login(QStringLiteral("192.0.2.7"), QStringLiteral("34567"), QStringLiteral("jan"), QString());
    m_session->logout();
    // false starts a reconnect after a plain restart. The relogin stays pending until a search has
    // started and its first answer is taken.
    m_session->beginReconnect(false);
    QVERIFY(m_session->reloginPending());
    m_session->searchStarted();
    QVERIFY(m_session->takeFirstAnswer());
    QVERIFY(!m_session->reloginPending());
    // A plain restart back under the same address is logged in to without a question.
    QCOMPARE(m_session->findResult(true, QStringLiteral("192.0.2.7")), Find::Login);
    m_session->reconnectDone();
    QVERIFY(!m_session->afterDefaultPending());
    // With no reconnect pending, a missed search gives NotFound.
    QCOMPARE(m_session->findResult(false, QString()), Find::NotFound);
}

void TestCameraSession::firstAnswerSchedulesOnce()
{
    // Without a pending reconnect answers schedule nothing.
    QVERIFY(!m_session->takeFirstAnswer());
    m_session->beginReconnect(false);
    // Late answers of an earlier search, before the reconnecting search started, neither.
    QVERIFY(!m_session->takeFirstAnswer());
    QVERIFY(m_session->reloginPending());
    m_session->searchStarted();
    QVERIFY(m_session->takeFirstAnswer());
    QVERIFY(m_session->findScheduled());
    QVERIFY(!m_session->takeFirstAnswer());
    // A new search alone does not start another look-up: the reconnect was taken.
    m_session->searchStarted();
    QVERIFY(!m_session->findScheduled());
    QVERIFY(!m_session->takeFirstAnswer());
}

void TestCameraSession::resetKeepingAddressSearchesThenAsks()
{
    m_session->login(QStringLiteral("192.0.2.7"), QStringLiteral("34567"), QStringLiteral("jan"), QString());
    m_session->logout();
    // true starts a reconnect after a reset that may change the camera's address.
    m_session->beginReconnect(true);
    for (int retry = 0; retry < CameraSession::FindRetries; ++retry) {
        m_session->searchStarted();
        QVERIFY(m_session->takeFirstAnswer());
        // While the camera is found at its old address, each search before the last gives
        // SearchAgain, and the relogin stays pending. findRetriesLeft falls by one each time.
        QCOMPARE(m_session->findResult(true, QStringLiteral("192.0.2.7")), Find::SearchAgain);
        QVERIFY(m_session->reloginPending());
        QCOMPARE(m_session->findRetriesLeft(), CameraSession::FindRetries - retry - 1);
    }
    m_session->searchStarted();
    QVERIFY(m_session->takeFirstAnswer());
    // Once the retries are used up, the old address leads to asking whether the camera kept it.
    QCOMPARE(m_session->findResult(true, QStringLiteral("192.0.2.7")), Find::AskKeepsAddress);
    // Abandoning clears both pending flags and restores the full retry count.
    m_session->abandonReconnect();
    QVERIFY(!m_session->reloginPending());
    QVERIFY(!m_session->afterDefaultPending());
    QCOMPARE(m_session->findRetriesLeft(), CameraSession::FindRetries);
}

void TestCameraSession::resetWithNewAddressLogsIn()
{
    m_session->login(QStringLiteral("192.0.2.7"), QStringLiteral("34567"), QStringLiteral("jan"), QString());
    m_session->logout();
    m_session->beginReconnect(true);
    m_session->searchStarted();
    QVERIFY(m_session->takeFirstAnswer());
    // After a reset, a camera found at a new address is logged in to at once, without retries.
    QCOMPARE(m_session->findResult(true, QStringLiteral("192.0.2.201")), Find::Login);
    m_session->reconnectDone();
    QVERIFY(!m_session->afterDefaultPending());
}

void TestCameraSession::abandonedReconnectLeavesNothing()
{
    m_session->login(QStringLiteral("192.0.2.7"), QStringLiteral("34567"), QStringLiteral("jan"), QString());
    m_session->logout();
    m_session->beginReconnect(true);
    m_session->searchStarted();
    m_session->takeFirstAnswer();
    QCOMPARE(m_session->findResult(false, QString()), Find::NotFound);
    m_session->abandonReconnect();
    // A later plain restart of the same camera is not taken for a reset.
    m_session->beginReconnect(false);
    m_session->searchStarted();
    QVERIFY(m_session->takeFirstAnswer());
    // The reset flag of the abandoned reconnect is gone, so the same address gives Login, not
    // SearchAgain.
    QCOMPARE(m_session->findResult(true, QStringLiteral("192.0.2.7")), Find::Login);
}

void TestCameraSession::protocolPerCamera_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("makerLibrary");
    QTest::addColumn<bool>("probeMatch");
    QTest::addColumn<bool>("answersSearch");
    QTest::addColumn<bool>("onvif");
    // A non-empty deviceService stands for a ProbeMatch. With no setting and no maker library,
    // ONVIF is chosen whenever there is a ProbeMatch. With the maker library, ONVIF is chosen only
    // when there is a ProbeMatch without a search answer. "onvif" forces ONVIF; "network" and
    // "vendor" never pick it. An unknown setting acts as none.
    QTest::newRow("Linux: ProbeMatch and search") << QString() << false << true << true << true;
    QTest::newRow("Linux: ProbeMatch only") << QString() << false << true << false << true;
    QTest::newRow("Linux: search only: our backend") << QString() << false << false << true << false;
    QTest::newRow("maker's library: its search") << QString() << true << true << true << false;
    QTest::newRow("maker's library: ProbeMatch only") << QString() << true << true << false << true;
    QTest::newRow("onvif chosen, search only") << QStringLiteral("onvif") << true << false << true << true;
    QTest::newRow("network chosen, ProbeMatch") << QStringLiteral("network") << false << true << false << false;
    QTest::newRow("vendor chosen, ProbeMatch") << QStringLiteral("vendor") << false << true << true << false;
    QTest::newRow("unknown setting: as unset") << QStringLiteral("gsoap") << false << true << false << true;
}

void TestCameraSession::protocolPerCamera()
{
    QFETCH(QString, setting);
    QFETCH(bool, makerLibrary);
    QFETCH(bool, probeMatch);
    QFETCH(bool, answersSearch);
    QFETCH(bool, onvif);
    CameraSession::Target target;
    if (probeMatch)
        target.deviceService = QUrl(QStringLiteral("http://192.0.2.10/onvif/device_service"));
    target.answersSearch = answersSearch;
    QCOMPARE(CameraSession::protocolFor(target, setting, makerLibrary) == CameraSession::Protocol::Onvif, onvif);
}

void TestCameraSession::switchingProtocolKeepsEachCamera()
{
    qputenv("KDC_CAMERA_SDK", "");
    CameraSession session;
    CameraDevice *maker = session.device();
    // The session starts with an SdkCameraDevice.
    QVERIFY(qobject_cast<SdkCameraDevice *>(maker));
    QSignalSpy changed(&session, &CameraSession::deviceChanged);
    const QUrl service(QStringLiteral("http://192.0.2.10/onvif/device_service"));
    // The fake SDK stands for the maker's library here: a camera that answers its search
    // keeps the maker's protocol, one found by its ProbeMatch alone gets ONVIF.
    session.useProtocolFor({service, true});
    QCOMPARE(session.device(), maker);
    QCOMPARE(changed.count(), 0);
    session.useProtocolFor({service, false});
    auto *onvif = qobject_cast<OnvifCameraDevice *>(session.device());
    QVERIFY(onvif);
    QCOMPARE(onvif->deviceServiceUrl(), service);
    QCOMPARE(session.protocol(), CameraSession::Protocol::Onvif);
    QCOMPARE(changed.count(), 1);
    // An empty service URL with a search answer brings back the same maker device object that the
    // session started with.
    session.useProtocolFor({QUrl(), true});
    QCOMPARE(session.device(), maker);
    session.useProtocolFor({QUrl(QStringLiteral("http://192.0.2.11/onvif/device_service")), false});
    QCOMPARE(session.device(), onvif); // the same object, its address the new one
    QCOMPARE(onvif->deviceServiceUrl().host(), QStringLiteral("192.0.2.11"));
    // Each of the three switches (to ONVIF, back to the maker's device, to ONVIF again) emitted
    // deviceChanged once.
    QCOMPARE(changed.count(), 3);
}

QTEST_GUILESS_MAIN(TestCameraSession)
#include "tst_camerasession.moc"
