// The camera interface over the camera SDK against the scripted SDK: which outcome each
// SDK result stands for, what a login reports, which blocks a read of some parts fetches,
// and what an address write makes of changed texts.

#include "camera/camerasdk.h"
#include "camera/sdkcameradevice.h"
#include "support/camerafixtures.h"
#include "support/cameravalues.h"
#include "support/fakecamerasdk.h"

#include <QtTest>

#include <cstring>
#include <memory>

using Op = FakeCameraSdk::Op;
using Parts = CameraNetworkSettings::Parts;

// Registering Parts as a metatype lets it serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(CameraNetworkSettings::Parts)

namespace {

// Lists the command numbers of the Read calls only, in the order they were made, separated by
// single spaces. For example, reads of 20 and then 43 give "20 43", and a list with no reads gives
// an empty string.
QString reads(const QList<FakeCameraSdk::Call> &calls)
{
    QStringList parts;
    for (const FakeCameraSdk::Call &c : calls)
        if (c.op == Op::Read)
            parts << QString::number(c.command);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestSdkCameraDevice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void outcomeOfResult_data();
    void outcomeOfResult();
    void loginFailure_data();
    void loginFailure();
    void loginReportsTheDevice();
    void logoutClosesTheLoginsSession();
    void readFetchesOnlyTheParts_data();
    void readFetchesOnlyTheParts();
    void addressWriteOfChangedTexts();
    void renameTakesTheAccountReadLast();

private:
    // Scripted SDK. It answers from the replies each test sets and records every call, so the
    // tests can check what the device sent.
    std::unique_ptr<FakeCameraSdk> m_sdk;
    // Installs m_sdk as the SDK backend for as long as this object lives.
    std::unique_ptr<ScopedCameraSdkBackend> m_installed;
    // The device under test. It is created only once the fake backend is in place.
    std::unique_ptr<SdkCameraDevice> m_device;
};

// Builds a fresh fake, installs it and then creates the device. Each test therefore starts with no
// scripted replies and no recorded calls.
void TestSdkCameraDevice::init()
{
    m_sdk = std::make_unique<FakeCameraSdk>();
    m_installed = std::make_unique<ScopedCameraSdkBackend>(m_sdk.get());
    m_device = std::make_unique<SdkCameraDevice>();
}

// Tears down in reverse order. The device goes while its backend is still installed, and the
// backend is uninstalled before the fake it points at is freed.
void TestSdkCameraDevice::cleanup()
{
    m_device.reset();
    m_installed.reset();
    m_sdk.reset();
}

// Result codes and the outcome each stands for. Every positive code is Ok, with only RestartNeeded
// also setting restartNeeded. Zero is Unconfirmed rather than a failure. A dropped connection and
// an unknown login both give NotLoggedIn, and a wrong old password is Refused like a general
// error.
void TestSdkCameraDevice::outcomeOfResult_data()
{
    QTest::addColumn<long>("code");
    QTest::addColumn<CameraOutcome>("outcome");
    QTest::addColumn<bool>("restartNeeded");
    QTest::newRow("written") << 1L << CameraOutcome::Ok << false;
    QTest::newRow("any positive") << 7L << CameraOutcome::Ok << false;
    QTest::newRow("applies after a restart") << long(CameraSdk::RestartNeeded) << CameraOutcome::Ok << true;
    QTest::newRow("zero") << 0L << CameraOutcome::Unconfirmed << false;
    QTest::newRow("sent, no answer") << long(CameraSdk::ErrorTimeout) << CameraOutcome::Timeout << false;
    QTest::newRow("not reachable") << long(CameraSdk::ErrorConnectFailed) << CameraOutcome::Unreachable << false;
    QTest::newRow("connection dropped") << long(CameraSdk::ErrorConnectionClosed) << CameraOutcome::NotLoggedIn
                                        << false;
    QTest::newRow("unknown login") << long(CameraSdk::ErrorNotLoggedIn) << CameraOutcome::NotLoggedIn << false;
    QTest::newRow("bad answer") << long(CameraSdk::ErrorBadAnswer) << CameraOutcome::Malformed << false;
    QTest::newRow("wrong password") << long(CameraSdk::ErrorLoginPassword) << CameraOutcome::AuthFailed << false;
    QTest::newRow("unknown command") << long(CameraSdk::ErrorUnknownCommand) << CameraOutcome::NotSupported << false;
    QTest::newRow("block size") << long(CameraSdk::ErrorBlockSize) << CameraOutcome::InvalidArgument << false;
    QTest::newRow("old password wrong") << long(CameraSdk::ErrorOldPassword) << CameraOutcome::Refused << false;
    QTest::newRow("general") << long(CameraSdk::ErrorGeneral) << CameraOutcome::Refused << false;
}

void TestSdkCameraDevice::outcomeOfResult()
{
    QFETCH(long, code);
    QFETCH(CameraOutcome, outcome);
    QFETCH(bool, restartNeeded);
    // The static mapping alone, without any SDK call.
    QCOMPARE(SdkCameraDevice::outcomeOf(code), outcome);
    // The same through a write, with the code kept for the log and the texts.
    m_device->adoptLoginId(3);
    m_sdk->setWriteResult(CameraSdk::CmdDns, code);
    // Empty settings with only the DNS part are enough for the scripted code to come back as the
    // result.
    const CameraWriteResult r = m_device->writeNetworkSettings({}, CameraNetworkSettings::Dns, 1000);
    // The result carries the outcome, the restart flag and the raw code together.
    QCOMPARE(r, (CameraWriteResult{outcome, restartNeeded, code}));
    QCOMPARE(m_device->lastError(), outcome);
    QCOMPARE(m_device->lastErrorCode(), code);
    // Every row expects some error text, the successful codes included.
    QVERIFY(!m_device->lastErrorText().isEmpty());
}

// Login errors: the two credential errors give AuthFailed. An error output that stays at its
// preset value, or that is 0, gives Refused.
void TestSdkCameraDevice::loginFailure_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<CameraOutcome>("outcome");
    QTest::newRow("wrong password") << int(CameraSdk::ErrorLoginPassword) << CameraOutcome::AuthFailed;
    QTest::newRow("unknown user") << int(CameraSdk::ErrorLoginUser) << CameraOutcome::AuthFailed;
    QTest::newRow("not reachable") << int(CameraSdk::ErrorConnectFailed) << CameraOutcome::Unreachable;
    QTest::newRow("error output left as preset") << int(CameraSdk::LoginErrorPreset) << CameraOutcome::Refused;
    QTest::newRow("error output naming no failure") << 0 << CameraOutcome::Refused;
}

void TestSdkCameraDevice::loginFailure()
{
    QFETCH(int, error);
    QFETCH(CameraOutcome, outcome);
    // Login id 0 together with the error is how the fake reports a failed login.
    m_sdk->setLoginResult(0, error);
    CameraDeviceInfo info;
    // A marker that shows a failed login leaves the caller's info untouched.
    info.serialNumber = QStringLiteral("untouched");
    QVERIFY(!m_device->login({QStringLiteral("192.0.2.9"), 34567, QStringLiteral("jan"), QStringLiteral("x")}, &info));
    QVERIFY(!m_device->isLoggedIn());
    QCOMPARE(m_device->lastError(), outcome);
    // The raw error is kept as the error code, widened to long.
    QCOMPARE(m_device->lastErrorCode(), long(error));
    QCOMPARE(info.serialNumber, QStringLiteral("untouched"));
    // Nothing to close.
    QCOMPARE(m_device->logout().outcome, CameraOutcome::NotLoggedIn);
    // No Logout call reached the SDK.
    QVERIFY(m_sdk->calls(Op::Logout).isEmpty());
}

void TestSdkCameraDevice::loginReportsTheDevice()
{
    // Builds the SDK's raw device-info block as the login would fill it.
    H264_DVR_DEVICEINFO raw{};
    raw.setSerialNumber("SN-77");
    raw.setFirmware("V4.02");
    raw.setChannelCount(2);
    raw.setExtraChannelCount(1);
    raw.setDeviceType(CameraDeviceInfo::SpecialCameraType);
    raw.setBuildNumber(1234);
    // The raw bytes become the login's output, with the login id set to 12.
    m_sdk->setLoginResult(12, 0, QByteArray(reinterpret_cast<const char *>(raw.bytes), H264_DVR_DEVICEINFO::Size));
    CameraDeviceInfo info;
    QVERIFY(m_device->login({QStringLiteral("192.0.2.9"), 34567, QStringLiteral("jan"), QStringLiteral("x")}, &info));
    // The login id is reported as the session id.
    QCOMPARE(info.sessionId, 12L);
    QCOMPARE(info.serialNumber, QStringLiteral("SN-77"));
    QCOMPARE(info.firmware, QStringLiteral("V4.02"));
    // The total counts both kinds of channel: 2 + 1 = 3.
    QCOMPARE(info.totalChannels(), 3L);
    QCOMPARE(info.deviceType, int(CameraDeviceInfo::SpecialCameraType));
    QCOMPARE(info.buildNumber, qint64(1234));
    // The device keeps what it reported, so a later deviceInfo() matches the login's output.
    QVERIFY(info == m_device->deviceInfo());
    // value(0) gives a default Call when no login was recorded, so the comparisons fail instead of
    // crashing.
    const FakeCameraSdk::Call login = m_sdk->calls(Op::Login).value(0);
    QCOMPARE(login.ip, QByteArray("192.0.2.9"));
    QCOMPARE(login.port, quint16(34567));
    QCOMPARE(login.password, QByteArray("x"));
}

void TestSdkCameraDevice::logoutClosesTheLoginsSession()
{
    // Login id 9. The login below passes no info pointer and an empty password.
    m_sdk->setLoginResult(9);
    QVERIFY(m_device->login({QStringLiteral("192.0.2.9"), 34567, QStringLiteral("jan"), QString()}, nullptr));
    // An account or display call made with another id (0 from a manager that has none)
    // does not change which session the logout closes.
    m_device->setLoginId(0);
    QCOMPARE(m_device->logout().outcome, CameraOutcome::Ok);
    QCOMPARE(m_sdk->calls(Op::Logout).size(), 1);
    // The session the login opened is the one closed, not the id set afterwards.
    QCOMPARE(m_sdk->calls(Op::Logout).first().loginId, 9L);
    // A second logout finds no session, reports NotLoggedIn and sends nothing more.
    QCOMPARE(m_device->logout().outcome, CameraOutcome::NotLoggedIn);
    QCOMPARE(m_sdk->calls(Op::Logout).size(), 1);
}

// Each part maps to one read command: Address 20, DNS 43, DHCP 37. AllParts also reads 107 and
// 108. Combined parts keep the same order, as in "20 43".
void TestSdkCameraDevice::readFetchesOnlyTheParts_data()
{
    QTest::addColumn<CameraNetworkSettings::Parts>("parts");
    QTest::addColumn<QString>("commands");
    QTest::newRow("all: the login's five blocks") << Parts(CameraNetworkSettings::AllParts) << "20 43 37 107 108";
    QTest::newRow("address") << Parts(CameraNetworkSettings::Address) << "20";
    QTest::newRow("DNS") << Parts(CameraNetworkSettings::Dns) << "43";
    QTest::newRow("DHCP") << Parts(CameraNetworkSettings::Dhcp) << "37";
    QTest::newRow("address and DNS") << (CameraNetworkSettings::Address | CameraNetworkSettings::Dns) << "20 43";
}

void TestSdkCameraDevice::readFetchesOnlyTheParts()
{
    QFETCH(CameraNetworkSettings::Parts, parts);
    QFETCH(QString, commands);
    // The common network block carries the host name, the IPv4 address and the MAC text.
    SDK_CONFIG_NET_COMMON net{};
    net.setHostName("kamera");
    net.hostIp()[0] = 198;
    net.hostIp()[1] = 51;
    net.hostIp()[2] = 100;
    net.hostIp()[3] = 4;
    net.setMacText("00:12:ab:34:cd:56");
    // Each reply pairs result 1 with the block's bytes.
    m_sdk->setReadReply(CameraSdk::CmdNetCommon, {1, CameraBlock::toBytes(net)});
    // The test expects the first four bytes of this reply to be the primary DNS server, 8.8.8.8.
    m_sdk->setReadReply(CameraSdk::CmdDns, {1, QByteArray("\x08\x08\x08\x08\x01\x01\x01\x01", 8)});
    // A 132-byte DHCP reply. Only its first byte is non-zero, and the test expects dhcp to read as
    // true.
    m_sdk->setReadReply(CameraSdk::CmdDhcp, {1, QByteArray(1, '\x01') + QByteArray(131, '\0')});
    m_device->adoptLoginId(4);

    CameraNetworkSettings settings;
    // Preset so it is visible that a read without the address part leaves the host name as it was.
    settings.hostName = QStringLiteral("as before");
    QVERIFY(m_device->readNetworkSettings(&settings, parts, 10000));
    // Only the chosen parts were fetched, in the fixed order.
    QCOMPARE(reads(m_sdk->calls()), commands);
    const bool address = parts & CameraNetworkSettings::Address;
    // Fields of parts that were not read keep their earlier or default values.
    QCOMPARE(settings.hostName, address ? QStringLiteral("kamera") : QStringLiteral("as before"));
    QCOMPARE(settings.address, address ? QHostAddress(QStringLiteral("198.51.100.4")) : QHostAddress());
    QCOMPARE(settings.mac, address ? QStringLiteral("00:12:ab:34:cd:56") : QString());
    QCOMPARE(settings.primaryDns,
             parts & CameraNetworkSettings::Dns ? QHostAddress(QStringLiteral("8.8.8.8")) : QHostAddress());
    QCOMPARE(settings.dhcp, bool(parts & CameraNetworkSettings::Dhcp));
}

void TestSdkCameraDevice::addressWriteOfChangedTexts()
{
    SDK_CONFIG_NET_COMMON login{};
    std::memset(login.bytes, 0x5A, sizeof(login.bytes)); // no zero after the texts' ends either
    // The host name "kamera" ends at a zero and is followed by "xyz" and the 0x5A filler.
    std::memcpy(login.bytes, "kamera\0xyz", 10);
    SDK_NetDNSConfig dns{};
    SDK_NetDHCPConfigAll dhcp{};
    // Adopts the login id together with the blocks the login read. The later write starts from the
    // adopted common block.
    m_device->adoptSession(4, &login, &dns, &dhcp, nullptr, nullptr, nullptr);
    // Settings decoded from the same blocks, so nothing has changed yet.
    CameraNetworkSettings settings = SdkCameraDevice::settingsFromBlocks(login, dns, dhcp);

    // Unchanged texts go back byte for byte, bytes after their end included.
    QCOMPARE(m_device->writeNetworkSettings(settings, CameraNetworkSettings::Address, 1000).outcome, CameraOutcome::Ok);
    QByteArray sent = m_sdk->calls(Op::Write).last().data;
    // The whole host-name field, stale "xyz" and filler included, goes out exactly as it was
    // adopted.
    QCOMPARE(sent.left(SDK_CONFIG_NET_COMMON::HostNameSize),
             CameraBlock::toBytes(login).left(SDK_CONFIG_NET_COMMON::HostNameSize));

    // A changed host name is written as a text of its own: zeros after it.
    settings.hostName = QStringLiteral("brama");
    QCOMPARE(m_device->writeNetworkSettings(settings, CameraNetworkSettings::Address, 1000).outcome, CameraOutcome::Ok);
    sent = m_sdk->calls(Op::Write).last().data;
    // After a change the field holds the new name padded with zeros to its full size.
    QCOMPARE(sent.left(SDK_CONFIG_NET_COMMON::HostNameSize),
             QByteArray("brama").leftJustified(SDK_CONFIG_NET_COMMON::HostNameSize, '\0'));

    // One that does not fit is refused before anything is sent.
    m_sdk->clearCalls();
    // 64 characters do not fit the host-name field, so the write is refused with InvalidArgument.
    settings.hostName = QString(64, QLatin1Char('h'));
    const CameraWriteResult refused = m_device->writeNetworkSettings(settings, CameraNetworkSettings::Address, 1000);
    QCOMPARE(refused.outcome, CameraOutcome::InvalidArgument);
    QVERIFY(m_sdk->calls(Op::Write).isEmpty());
}

void TestSdkCameraDevice::renameTakesTheAccountReadLast()
{
    m_device->adoptLoginId(4);
    // Two records with the same name, told apart by password and rights.
    const QList<CameraFixture::AccountRecord> accounts{{"jan", "AAAAAAAA", "user", {"Right0"}},
                                                       {"jan", "BBBBBBBB", "user", {"Right1"}}};
    m_sdk->setReadReply(CameraSdk::CmdAccounts, {1, CameraFixture::accountsBlock(accounts)});
    QList<CameraUser> users;
    // Reading keeps both records of the name.
    QVERIFY(m_device->readUsers(&users, 1000));
    QCOMPARE(users.size(), 2);
    QCOMPARE(users.at(1).rights, QStringList{QStringLiteral("Right1")});
    // The write's code, 1, comes back as the result code.
    QCOMPARE(m_device->renameUser(QStringLiteral("jan"), QStringLiteral("janek"), 1000).code, 1L);
    const QByteArray request = m_sdk->calls(Op::Write).last().data;
    // The test reads the account record from 32 bytes into the request.
    const auto *record = reinterpret_cast<const CameraAccountRecord *>(request.constData() + 32);
    // The later record of a name is the account, as the list is read.
    QCOMPARE(record->password(), QByteArray("BBBBBBBB"));
    QCOMPARE(record->rights(), QList<QByteArray>{"Right1"});
    // No account of that name: nothing is sent.
    m_sdk->clearCalls();
    // A name with no account is reported as NotLoggedIn and writes nothing.
    QCOMPARE(m_device->renameUser(QStringLiteral("ewa"), QStringLiteral("ola"), 1000).outcome,
             CameraOutcome::NotLoggedIn);
    QVERIFY(m_sdk->calls(Op::Write).isEmpty());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSdkCameraDevice)
#include "tst_sdkcameradevice.moc"
