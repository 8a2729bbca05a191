// The camera control path end to end: the built-in SDK backend in the app namespace
// talking to the simulated cameras of kvarel-devsim in the site namespace.

#include "base/cameracredentials.h"
#include "base/timings.h"
#include "camera/accountsmanager.h"
#include "camera/camerasdk.h"
#include "camera/droppedsessionrecord.h"
#include "tools/netns/netnssite.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Each drop the SDK reports lands here through onDisconnect. Tests read last().drops before an
// action that restarts a camera, then wait for it to grow by one.
DroppedSessionRecord g_dropped;

// H264_DVR_Init registers this as the SDK's disconnect callback. All four arguments are stored as
// they come, so tests can check the login id, address, port and the user value passed at init.
void KDC_SDK_CALL onDisconnect(long loginId, char *ip, long port, unsigned long user)
{
    g_dropped.record(loginId, ip, port, user);
}

// Handed to H264_DVR_Init, and expected back unchanged as the dropped record's userValue.
constexpr unsigned long UserValue = 0xCAFE;
// The simulator is told to stay away for 0.5 s on each restart. The display test uses this, less
// 50 ms of slack, as the least time a restart may take.
constexpr int RestartMs = 500;

// For example, camera(6) gives mac 00:12:41:00:00:06 and ip 192.0.2.106. The mac and ip set here
// replace any given in extra.
QJsonObject camera(int n, const QJsonObject &extra = {})
{
    QJsonObject o = extra;
    o.insert(QStringLiteral("mac"), QStringLiteral("00:12:41:00:00:%1").arg(n, 2, 10, QLatin1Char('0')));
    o.insert(QStringLiteral("ip"), QStringLiteral("192.0.2.%1").arg(100 + n));
    return o;
}

// err starts at LoginErrorPreset so a path that leaves it unwritten gives a known value. The
// device info goes to scratch when the caller doesn't want it. Tests treat an id above 0 as
// success and 0 as failure.
long login(const char *ip, const char *user, const char *password, int *error = nullptr,
           H264_DVR_DEVICEINFO *info = nullptr)
{
    H264_DVR_DEVICEINFO scratch;
    int err = CameraSdk::LoginErrorPreset;
    const long id = H264_DVR_Login(ip, CameraSdk::DefaultPort, user, password, info ? info : &scratch, &err, 0);
    if (error)
        *error = err;
    return id;
}

// Reads channel 0 with a 10 s timeout. The read counts only if the call returns non-zero and
// exactly the block's size came back, so a shortened answer fails like a refused one.
template <typename Block> bool readBlock(long id, int command, Block *block)
{
    unsigned long returned = 0;
    const long r = H264_DVR_ReadDevConfig(id, command, 0, reinterpret_cast<char *>(block->bytes), sizeof(block->bytes),
                                          &returned, 10000);
    return r != 0 && returned == sizeof(block->bytes);
}

} // namespace

// The slots share one site set up in initTestCase. Each test works on its own camera, so changed
// accounts, display settings and addresses don't leak into the others.
class TestCameraControlE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void loginAndTheFiveReads();
    void wrongCredentialsFail_data();
    void wrongCredentialsFail();
    void accountsAddRenameAndPassword();
    void displayChangeRestartsTheCamera();
    void networkSettingsApplyAtRestart_data();
    void networkSettingsApplyAtRestart();
    void silentCamerasFailWithinTheirTimeOuts();
    void injectedFaults();

private:
    // Owns the namespaces and the simulator for the whole run.
    std::unique_ptr<NetnsSite> m_site;
    // Keeps site.json on disk while the simulator runs from it.
    QTemporaryDir m_dir;
};

void TestCameraControlE2e::initTestCase()
{
    KDC_REQUIRE_NETNS();
    // Set once for the whole run, before any AccountsManager exists.
    timings().accountsRebootDelayMs = 100;
    // Fault set for camera 6, keyed by command number. It gives one write a fixed result, fails
    // one read and cuts another read's answer to 12 bytes. injectedFaults checks each.
    QJsonObject faultsG;
    faultsG.insert(QStringLiteral("cameraWriteResult"), QJsonObject{{QStringLiteral("43"), -10005}});
    faultsG.insert(QStringLiteral("cameraReadFail"), QJsonArray{37});
    faultsG.insert(QStringLiteral("cameraReadLength"), QJsonObject{{QStringLiteral("82"), 12}});
    // Index n puts a camera at 192.0.2.(100+n). Camera 2 never answers after the connection is
    // made. Camera 3 answers the login and then goes silent.
    const QJsonArray cameras{
        camera(0),                                             // reads, accounts
        camera(1, {{QStringLiteral("displayRestart"), true}}), // display
        camera(2, {{QStringLiteral("faults"), QJsonObject{{QStringLiteral("cameraSilent"), true}}}}),
        camera(3, {{QStringLiteral("faults"), QJsonObject{{QStringLiteral("cameraSilentAfterLogin"), true}}}}),
        camera(4), // fixed address
        camera(5), // DHCP
        camera(6, {{QStringLiteral("faults"), faultsG}}),
    };
    // An intercom holds the first pool address: a camera switched to DHCP must not take it.
    const QJsonArray intercoms{QJsonObject{{QStringLiteral("mac"), QStringLiteral("00:1a:2b:3c:4d:01")},
                                           {QStringLiteral("ip"), QStringLiteral("192.0.2.200")}}};
    QJsonObject site{{QStringLiteral("cameras"), cameras},
                     {QStringLiteral("intercoms"), intercoms},
                     {QStringLiteral("restartSeconds"), RestartMs / 1000.0},
                     {QStringLiteral("dhcpPool"), QStringLiteral("192.0.2.200")}};
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(QStringLiteral("site.json"));
    QVERIFY(NetnsSite::writeSiteDescription(path, site));

    // The order matters: bring up the namespaces, start the simulator in the site from the file
    // written above, then move this process into the app namespace.
    m_site = std::make_unique<NetnsSite>();
    QVERIFY2(m_site->up(), qPrintable(m_site->error()));
    QVERIFY2(m_site->startSimulator({QStringLiteral("--site"), path}), qPrintable(m_site->error()));
    QVERIFY2(m_site->enterApp(), qPrintable(m_site->error()));
    // Runs after enterApp, from inside the app namespace.
    QCOMPARE(H264_DVR_Init(onDisconnect, UserValue), 1L);
    // 2000 ms with one try. silentCamerasFailWithinTheirTimeOuts lowers this and restores the same
    // values.
    H264_DVR_SetConnectionTime(2000, 1);
}

void TestCameraControlE2e::cleanupTestCase()
{
    // The SDK is cleaned up first, while the site still exists; only then is the site torn down.
    H264_DVR_Cleanup();
    m_site.reset();
}

void TestCameraControlE2e::loginAndTheFiveReads()
{
    H264_DVR_DEVICEINFO info;
    int error = 0;
    // A fresh camera's admin account has an empty password.
    const long id = login("192.0.2.100", "admin", "", &error, &info);
    QVERIFY2(id > 0, qPrintable(QString::number(error)));
    QCOMPARE(error, 0);
    QCOMPARE(info.serialNumber(), QByteArray("KVC001241000000"));
    QCOMPARE(info.channelCount() + info.extraChannelCount(), 1);
    // The simulator's own log must show the same login as successful.
    QVERIFY(
        !m_site
             ->waitForEvent(QStringLiteral("camera-login"), {QStringLiteral("user=admin"), QStringLiteral("result=1")})
             .isEmpty());

    SDK_CONFIG_NET_COMMON net;
    SDK_NetDNSConfig dns;
    SDK_NetDHCPConfigAll dhcp;
    SDK_NetOrderConfig order;
    SDK_NetOrderFunction orderFunction;
    // All five reads must return full blocks.
    QVERIFY(readBlock(id, CameraSdk::CmdNetCommon, &net));
    QVERIFY(readBlock(id, CameraSdk::CmdDns, &dns));
    QVERIFY(readBlock(id, CameraSdk::CmdDhcp, &dhcp));
    QVERIFY(readBlock(id, CameraSdk::CmdNetOrder, &order));
    QVERIFY(readBlock(id, CameraSdk::CmdNetOrderFunction, &orderFunction));
    // What the camera tells discovery, it tells the configuration read too.
    QCOMPARE(net.hostIpAddress(), QHostAddress(QStringLiteral("192.0.2.100")));
    QCOMPARE(net.submaskAddress(), QHostAddress(QStringLiteral("255.255.255.0")));
    QCOMPARE(net.gatewayAddress(), QHostAddress(QStringLiteral("192.0.2.1")));
    QCOMPARE(net.macText(), QByteArray("00:12:41:00:00:00"));
    // Camera 0 has a fixed address, so DHCP reads as off.
    QVERIFY(!dhcp.dhcpEnabled());
    QCOMPARE(CameraBlock::octetsToAddress(dns.primary()), QHostAddress(QStringLiteral("192.0.2.1")));
    QVERIFY(H264_DVR_Logout(id) > 0);

    // The tool's own account exists from the start.
    const CameraCredentials &tool = CameraCredentials::current();
    // The tool's own account must work with its default password without any setup.
    const long toolId =
        login("192.0.2.100", tool.account.toUtf8().constData(), tool.defaultPassword.toUtf8().constData());
    QVERIFY(toolId > 0);
    QVERIFY(H264_DVR_Logout(toolId) > 0);
}

void TestCameraControlE2e::wrongCredentialsFail_data()
{
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<int>("error");
    QTest::newRow("wrong password") << QByteArray("admin") << QByteArray("x") << int(CameraSdk::ErrorLoginPassword);
    QTest::newRow("unknown account") << QByteArray("nobody") << QByteArray("") << int(CameraSdk::ErrorLoginUser);
    // The stored digest of the empty password is rejected as a password, so login compares against
    // what the user types, not the digest.
    QTest::newRow("the digest is not the password")
        << QByteArray("admin") << CameraBlock::passwordDigest("") << int(CameraSdk::ErrorLoginPassword);
}

void TestCameraControlE2e::wrongCredentialsFail()
{
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(int, error);
    int got = 0;
    QCOMPARE(login("192.0.2.100", user.constData(), password.constData(), &got), 0L);
    QCOMPARE(got, error);
    // The error is reported twice: through the login's out-parameter and through
    // H264_DVR_LastErrorCode, and both must agree.
    QCOMPARE(H264_DVR_LastErrorCode(), long(error));
}

void TestCameraControlE2e::accountsAddRenameAndPassword()
{
    const long adminId = login("192.0.2.100", "admin", "");
    QVERIFY(adminId > 0);
    AccountsManager admin;
    // Loads the camera's accounts and makes the named one current. This test runs after the read
    // and credential tests on the same camera, which need admin with an empty password and no jan.
    QVERIFY(admin.getAllUsersInfo(adminId, QStringLiteral("admin")));
    QVERIFY(admin.hasAccount(QStringLiteral("admin")));
    QVERIFY(admin.hasAccount(CameraCredentials::current().account));
    QCOMPARE(admin.addUserToCamera(QStringLiteral("jan"), QStringLiteral("tajne1")), 1);
    // A second add under the same name is refused even with a different password.
    QCOMPARE(admin.addUserToCamera(QStringLiteral("jan"), QStringLiteral("inne")), int(CameraSdk::ErrorAccountExists));

    const long janId = login("192.0.2.100", "jan", "tajne1");
    QVERIFY(janId > 0);
    AccountsManager jan;
    QVERIFY(jan.getAllUsersInfo(janId, QStringLiteral("jan")));
    QCOMPARE(jan.currentName(), QByteArray("jan"));
    QCOMPARE(jan.currentPassword(), CameraBlock::passwordDigest("tajne1")); // stored as its digest
    // After the rename, the old name fails with ErrorLoginUser and the new name works with the
    // unchanged password.
    QCOMPARE(jan.saveUserToCamera(QStringLiteral("janek")), 1);
    int error = 0;
    QCOMPARE(login("192.0.2.100", "jan", "tajne1", &error), 0L);
    QCOMPARE(error, int(CameraSdk::ErrorLoginUser));
    const long janekId = login("192.0.2.100", "janek", "tajne1");
    QVERIFY(janekId > 0);
    QVERIFY(H264_DVR_Logout(janekId) > 0);

    // The 100-byte buffer is zeroed first, then filled by makePasswordDigest.
    char digest[100];
    std::memset(digest, 0, sizeof(digest));
    AccountsManager::makePasswordDigest("nowe2", digest);
    // jan's manager still works after the rename, and the new password replaces tajne1 for janek.
    QCOMPARE(jan.saveNewPasswordToCamera(digest), 1);
    QCOMPARE(login("192.0.2.100", "janek", "tajne1", &error), 0L);
    QCOMPARE(error, int(CameraSdk::ErrorLoginPassword));
    const long newId = login("192.0.2.100", "janek", "nowe2");
    QVERIFY(newId > 0);

    // A change that names a wrong old password is refused.
    QByteArray request(CameraPasswordChange::Size, '\0');
    // A zero-filled request of CameraPasswordChange::Size bytes with the name at offset 0 and a
    // wrong old password at offset 32. The camera answers ErrorOldPassword.
    request.replace(0, 5, "janek");
    request.replace(32, 8, "wrongold");
    request.replace(64, 8, "abcdefgh");
    QCOMPARE(H264_DVR_SetDevConfig(newId, CameraSdk::CmdChangePassword, 0, request.constData(), request.size(), 1000),
             long(CameraSdk::ErrorOldPassword));

    // The rename kept the account's rights.
    QVERIFY(admin.getAllUsersInfo(adminId, QStringLiteral("janek")));
    QCOMPARE(admin.currentUser().rights, (QStringList{QStringLiteral("NetConfig"), QStringLiteral("Monitor_01")}));
    QCOMPARE(admin.currentPassword(), CameraBlock::passwordDigest("nowe2"));
    QVERIFY(!admin.hasAccount(QStringLiteral("jan")));
    // janekId was already logged out. janId still logs out cleanly after its account was renamed.
    for (long id : {adminId, janId, newId})
        QVERIFY(H264_DVR_Logout(id) > 0);
}

void TestCameraControlE2e::displayChangeRestartsTheCamera()
{
    const long id = login("192.0.2.101", "admin", "");
    QVERIFY(id > 0);
    AccountsManager manager;
    // setGuiSettings takes no id, so the manager gets it here. getGuiInfo takes it directly.
    manager.setLoginId(id);
    QVERIFY(manager.getGuiInfo(id));
    QVERIFY(manager.showTime());
    QVERIFY(manager.showTitle());
    // Only show-time changes. Show-title staying on after the restart shows that only the written
    // field changed.
    manager.setShowTime(false);
    // Created before the write so an early reboot signal isn't missed.
    QSignalSpy reboot(&manager, &AccountsManager::reboot);
    const int dropsBefore = g_dropped.last().drops;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(manager.setGuiSettings(), 1); // written with "restart needed", restart accepted
    QVERIFY(!m_site->waitForEvent(QStringLiteral("camera-restart"), {QStringLiteral("ip=192.0.2.101")}).isEmpty());
    // The restart drops this session, and onDisconnect raises the count within 5 s.
    QTRY_COMPARE_WITH_TIMEOUT(g_dropped.last().drops, dropsBefore + 1, 5000);
    QCOMPARE(g_dropped.last().loginId, id);
    QCOMPARE(g_dropped.last().address, QByteArray("192.0.2.101"));
    QCOMPARE(g_dropped.last().port, long(CameraSdk::DefaultPort));
    QCOMPARE(g_dropped.last().userValue, UserValue);
    // The signal may already have fired; otherwise wait up to 2 s for it.
    QVERIFY(reboot.count() == 1 || reboot.wait(2000));
    QVERIFY(!m_site->waitForEvent(QStringLiteral("camera-back"), {QStringLiteral("ip=192.0.2.101")}).isEmpty());
    // The camera is away for RestartMs, so less than 450 ms since the write means no real restart
    // happened.
    QVERIFY2(clock.elapsed() >= RestartMs - 50, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(H264_DVR_Logout(id) > 0);

    const long again = login("192.0.2.101", "admin", "");
    QVERIFY(again > 0);
    AccountsManager after;
    QVERIFY(after.getGuiInfo(again));
    QVERIFY(!after.showTime());
    QVERIFY(after.showTitle());
    // The new session's reads caused no second reboot signal.
    QCOMPARE(reboot.count(), 1);
    QVERIFY(H264_DVR_Logout(again) > 0);
}

void TestCameraControlE2e::networkSettingsApplyAtRestart_data()
{
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QByteArray>("newIp");
    QTest::newRow("fixed address") << QByteArray("192.0.2.104") << false << QByteArray("192.0.2.150");
    // Camera 5 should come back at .201 because the intercom holds .200.
    QTest::newRow("DHCP") << QByteArray("192.0.2.105") << true << QByteArray("192.0.2.201");
}

void TestCameraControlE2e::networkSettingsApplyAtRestart()
{
    QFETCH(QByteArray, ip);
    QFETCH(bool, dhcp);
    QFETCH(QByteArray, newIp);
    const long id = login(ip.constData(), "admin", "");
    QVERIFY(id > 0);
    SDK_CONFIG_NET_COMMON net;
    SDK_NetDHCPConfigAll dhcpBlock;
    QVERIFY(readBlock(id, CameraSdk::CmdNetCommon, &net));
    QVERIFY(readBlock(id, CameraSdk::CmdDhcp, &dhcpBlock));
    // Either write is accepted with RestartNeeded rather than applied at once.
    if (dhcp) {
        dhcpBlock.setDhcpEnabled(true);
        QCOMPARE(H264_DVR_SetDevConfig(id, CameraSdk::CmdDhcp, 0, reinterpret_cast<const char *>(dhcpBlock.bytes),
                                       sizeof(dhcpBlock.bytes), 12000),
                 long(CameraSdk::RestartNeeded));
    } else {
        // Writes the new address into the read block's host IP field, leaving every other field as
        // read.
        CameraBlock::addressToOctets(QHostAddress(QString::fromLatin1(newIp)), net.hostIp());
        QVERIFY(net.setHostName("Kvarel VKA.IP"));
        QCOMPARE(H264_DVR_SetDevConfig(id, CameraSdk::CmdNetCommon, 0, reinterpret_cast<const char *>(net.bytes),
                                       sizeof(net.bytes), 12000),
                 long(CameraSdk::RestartNeeded));
    }
    // Written, not applied yet.
    SDK_CONFIG_NET_COMMON before;
    // Read back before the restart, the camera still reports its old address.
    QVERIFY(readBlock(id, CameraSdk::CmdNetCommon, &before));
    QCOMPARE(before.hostIpAddress(), QHostAddress(QString::fromLatin1(ip)));

    const int dropsBefore = g_dropped.last().drops;
    // Restart the camera directly, then wait for the dropped session and for the camera to
    // reappear at its new address.
    QVERIFY(H264_DVR_DeviceControl(id, CameraSdk::ControlRestart, 10000));
    QTRY_COMPARE_WITH_TIMEOUT(g_dropped.last().drops, dropsBefore + 1, 5000);
    QCOMPARE(g_dropped.last().loginId, id);
    QVERIFY(!m_site->waitForEvent(QStringLiteral("camera-back"), {QStringLiteral("ip=") + QString::fromLatin1(newIp)})
                 .isEmpty());
    QVERIFY(H264_DVR_Logout(id) > 0);

    // The old session died in the restart, so a new login at the new address is needed.
    const long again = login(newIp.constData(), "admin", "");
    QVERIFY(again > 0);
    SDK_CONFIG_NET_COMMON after;
    SDK_NetDHCPConfigAll dhcpAfter;
    QVERIFY(readBlock(again, CameraSdk::CmdNetCommon, &after));
    QVERIFY(readBlock(again, CameraSdk::CmdDhcp, &dhcpAfter));
    QCOMPARE(after.hostIpAddress(), QHostAddress(QString::fromLatin1(newIp)));
    QCOMPARE(dhcpAfter.dhcpEnabled(), dhcp);
    if (!dhcp)
        QCOMPARE(after.hostName(), QByteArray("Kvarel VKA.IP"));
    QVERIFY(H264_DVR_Logout(again) > 0);
}

void TestCameraControlE2e::silentCamerasFailWithinTheirTimeOuts()
{
    // 500 ms keeps both failed logins under 1500 ms. The 2000 ms setting is restored afterwards
    // for the remaining logins.
    H264_DVR_SetConnectionTime(500, 1);
    QElapsedTimer t;
    int error = 0;
    t.start();
    // Camera 2 accepts the connection but never answers, giving ErrorTimeout.
    QCOMPARE(login("192.0.2.102", "admin", "", &error), 0L); // connects, never answers
    QCOMPARE(error, int(CameraSdk::ErrorTimeout));
    QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    t.start();
    // No device has this address, so the connection fails instead of timing out.
    QCOMPARE(login("192.0.2.77", "admin", "", &error), 0L); // nobody there
    QCOMPARE(error, int(CameraSdk::ErrorConnectFailed));
    QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    H264_DVR_SetConnectionTime(2000, 1);

    const long id = login("192.0.2.103", "admin", "");
    QVERIFY(id > 0);
    // For example, a 300 ms timeout passes from 280 ms up to just under 1300 ms.
    const auto within = [&t](int timeoutMs) { return t.elapsed() >= timeoutMs - 20 && t.elapsed() < timeoutMs + 1000; };
    char buffer[CameraDisplay::SizeA];
    unsigned long returned = 0;
    t.start();
    // The read returns 0 and leaves the timeout in LastErrorCode. SetDevConfig below returns the
    // error code itself.
    QCOMPARE(H264_DVR_ReadDevConfig(id, CameraSdk::CmdDisplayShort, -1, buffer, sizeof(buffer), &returned, 300), 0L);
    QVERIFY2(within(300), qPrintable(QString::number(t.elapsed())));
    QCOMPARE(H264_DVR_LastErrorCode(), long(CameraSdk::ErrorTimeout));
    t.start();
    QCOMPARE(H264_DVR_SetDevConfig(id, CameraSdk::CmdDisplayShort, -1, buffer, sizeof(buffer), 400),
             long(CameraSdk::ErrorTimeout));
    QVERIFY2(within(400), qPrintable(QString::number(t.elapsed())));
    t.start();
    QVERIFY(!H264_DVR_DeviceControl(id, CameraSdk::ControlRestart, 300));
    QVERIFY2(within(300), qPrintable(QString::number(t.elapsed())));
    t.start();
    // The result is ignored; the logout must only finish within 2 s.
    H264_DVR_Logout(id);
    QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
}

void TestCameraControlE2e::injectedFaults()
{
    const long id = login("192.0.2.106", "admin", "");
    QVERIFY(id > 0);
    SDK_NetDNSConfig dns;
    QVERIFY(readBlock(id, CameraSdk::CmdDns, &dns));
    // The block is written back unchanged from the read, yet the injected result makes the write
    // fail with ErrorTimeout.
    QCOMPARE(H264_DVR_SetDevConfig(id, CameraSdk::CmdDns, 0, reinterpret_cast<const char *>(dns.bytes),
                                   sizeof(dns.bytes), 12000),
             long(CameraSdk::ErrorTimeout));
    SDK_NetDHCPConfigAll dhcp;
    QVERIFY(!readBlock(id, CameraSdk::CmdDhcp, &dhcp));
    AccountsManager manager;
    // Registered before the call, with the exact text of the warning, so the expected warning does
    // not fail the test.
    QTest::ignoreMessage(QtWarningMsg, "GuiChangeDialog::getDevConfig : ERROR : nie pobrano danych : return = 1");
    QVERIFY(!manager.getGuiInfo(id)); // 12 bytes instead of 16
    SDK_CONFIG_NET_COMMON net;
    // The faults hit single commands only: the session survives and other reads still work.
    QVERIFY(readBlock(id, CameraSdk::CmdNetCommon, &net));
    QVERIFY(H264_DVR_Logout(id) > 0);
}

QTEST_GUILESS_MAIN(TestCameraControlE2e)
#include "tst_e2e_cameracontrol.moc"
