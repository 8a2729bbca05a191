// The save and the reset to defaults as core flows, without a window: against the scripted
// camera SDK through the camera interface, what they send, in which order, and the outcome
// each ending maps to (the notice, the reconnection, the named failure).

#include "base/cameracredentials.h"
#include "base/timings.h"
#include "camera/accountsmanager.h"
#include "camera/cameraparametersmanager.h"
#include "camera/cameraresetflow.h"
#include "camera/camerasaveflow.h"
#include "camera/camerasdk.h"
#include "camera/sdkcameradevice.h"
#include "support/camerafixtures.h"
#include "support/cameravalues.h"
#include "support/fakecameradevice.h"
#include "support/fakecamerasdk.h"

#include <QtTest>

#include <cstring>
#include <memory>

using Save = CameraSaveFlow::Result;
using Reset = CameraResetFlow::Result;
using Parts = CameraNetworkSettings::Parts;

// These declarations let the enum and struct types serve as QTest data columns and be read back
// with QFETCH.
Q_DECLARE_METATYPE(CameraSaveFlow::Result)
Q_DECLARE_METATYPE(CameraResetFlow::Result)
Q_DECLARE_METATYPE(CameraReconnect)
Q_DECLARE_METATYPE(CameraNetworkSettings::Parts)
Q_DECLARE_METATYPE(CameraWriteResult)

namespace {

// Every SDK call in these tests is checked to carry this login id.
constexpr long kLoginId = 7;
// A write answer that, in the tables below, makes the flows follow up with a control (restart)
// request.
const long kRestart = CameraSdk::RestartNeeded;

using namespace CameraFixture;

// The account list with these names, each with the stored password of "abc".
QByteArray accountsWith(const QList<QByteArray> &names)
{
    // Each record uses the "user" role and no further fields.
    QList<AccountRecord> records;
    for (const QByteArray &name : names)
        records.append({name, CameraBlock::passwordDigest("abc"), "user", {}});
    return accountsBlock(records);
}

} // namespace

class TestCameraFlows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void save_data();
    void save();
    void saveStaticAddressWritesTheTypedValues();
    void reset_data();
    void reset();
    void resetStopsAtTheDisplay_data();
    void resetStopsAtTheDisplay();
    void saveThroughAnyCamera_data();
    void saveThroughAnyCamera();
    void resetThroughAnyCamera();

private:
    // The settings the panel shows after a login, with DHCP as given.
    CameraNetworkSettings adoptLogin(bool dhcp);

    // Declared in creation order; cleanup drops them in reverse so the device and the backend go
    // before the fake SDK.
    std::unique_ptr<FakeCameraSdk> m_sdk;
    std::unique_ptr<ScopedCameraSdkBackend> m_installed;
    std::unique_ptr<SdkCameraDevice> m_device;
};

// The three reboot delays are given distinct values (11, 222 and 3333), so the reconnectDelayMs in
// each row shows which timing the flow picked.
void TestCameraFlows::initTestCase()
{
    qputenv("KDC_SETTINGS", QByteArray("/nonexistent/kdc-test.ini"));
    timings().panelRebootAfterSaveMs = 11;
    timings().panelRebootMs = 222;
    timings().panelRebootSlowMs = 3333;
}

void TestCameraFlows::init()
{
    m_sdk = std::make_unique<FakeCameraSdk>();
    m_installed = std::make_unique<ScopedCameraSdkBackend>(m_sdk.get());
    m_device = std::make_unique<SdkCameraDevice>();
}

void TestCameraFlows::cleanup()
{
    m_device.reset();
    m_installed.reset();
    m_sdk.reset();
}

// The save traces begin with the flow's own read, so adopting the session logs no SDK call. The
// settings are built from the same three blocks the session was adopted with.
CameraNetworkSettings TestCameraFlows::adoptLogin(bool dhcp)
{
    const SDK_CONFIG_NET_COMMON net = loginNetBlock();
    const SDK_NetDNSConfig dns = loginDnsBlock();
    const SDK_NetDHCPConfigAll dhcpBlock = loginDhcpBlock(dhcp);
    m_device->adoptSession(kLoginId, &net, &dns, &dhcpBlock, nullptr, nullptr, nullptr);
    return SdkCameraDevice::settingsFromBlocks(net, dns, dhcpBlock);
}

// calls is the fake SDK's trace as "op:command". result, error and code are the flow's outcome,
// written is the set of parts that reached the camera, and reconnect and delayMs are what the
// panel is told to do next.
void TestCameraFlows::save_data()
{
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<long>("readResult");
    QTest::addColumn<int>("readLength"); // -1: the whole block
    QTest::addColumn<long>("dhcpResult");
    QTest::addColumn<long>("dnsResult");
    QTest::addColumn<long>("netResult");
    QTest::addColumn<bool>("restartAccepted");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<CameraSaveFlow::Result>("result");
    QTest::addColumn<CameraOutcome>("error");
    QTest::addColumn<long>("code");
    QTest::addColumn<CameraNetworkSettings::Parts>("written");
    QTest::addColumn<CameraReconnect>("reconnect");
    QTest::addColumn<int>("delayMs");

    // From the rows below: the network block is read (20), then DHCP (37), DNS (43) and finally
    // the network block (20) are written. With DHCP on, the last write is dropped.
    const QString all = QStringLiteral("read:20 write:37 write:43 write:20");
    const QString dhcpOnly = QStringLiteral("read:20 write:37 write:43");
    const Parts everything = CameraNetworkSettings::Address | CameraNetworkSettings::Dns | CameraNetworkSettings::Dhcp;
    const Parts noAddress = CameraNetworkSettings::Dns | CameraNetworkSettings::Dhcp;
    const auto restart = CameraReconnect::AfterRestart;
    const auto afterDefault = CameraReconnect::AfterDefault;
    const auto none = CameraReconnect::None;

    // A clean static save reconnects after a restart, using the short after-save delay of 11 ms.
    QTest::newRow("static address") << false << 1L << -1 << 1L << 1L << 1L << true << all << Save::Saved
                                    << CameraOutcome::Ok << 1L << everything << restart << 11;
    // A restart-needed answer from any write adds one trailing control request, and the save still
    // counts as Saved with the 11 ms delay.
    QTest::newRow("static address, restart needed")
        << false << 1L << -1 << 1L << 1L << kRestart << true << all + QStringLiteral(" control") << Save::Saved
        << CameraOutcome::Ok << 1L << everything << restart << 11;
    QTest::newRow("static address, DHCP switch needs a restart")
        << false << 1L << -1 << kRestart << 1L << 1L << true << all + QStringLiteral(" control") << Save::Saved
        << CameraOutcome::Ok << 1L << everything << restart << 11;
    // A refused restart turns the save into Failed/Refused with code 0. The delay becomes the
    // ordinary reboot time of 222.
    QTest::newRow("restart refused") << false << 1L << -1 << 1L << 1L << kRestart << false
                                     << all + QStringLiteral(" control") << Save::Failed << CameraOutcome::Refused << 0L
                                     << everything << restart << 222;
    // A timeout on the final address write gives Sent rather than Failed, with the timeout code
    // kept.
    QTest::newRow("address not confirmed in time")
        << false << 1L << -1 << 1L << 1L << long(CameraSdk::ErrorTimeout) << true << all << Save::Sent
        << CameraOutcome::Timeout << long(CameraSdk::ErrorTimeout) << everything << restart << 222;
    // An answer of 0 to the address write counts as Unconfirmed, not Refused.
    QTest::newRow("address answered 0") << false << 1L << -1 << 1L << 1L << 0L << true << all << Save::Failed
                                        << CameraOutcome::Unconfirmed << 0L << everything << restart << 222;
    // An earlier restart request is still sent after a later refusal, but the result is the
    // refusal.
    QTest::newRow("address refused, DHCP switch needs a restart")
        << false << 1L << -1 << kRestart << 1L << long(CameraSdk::ErrorInvalidArgument) << true
        << all + QStringLiteral(" control") << Save::Failed << CameraOutcome::InvalidArgument
        << long(CameraSdk::ErrorInvalidArgument) << everything << restart << 222;
    // With DHCP on, the address part is neither written nor listed in written, and the reconnect
    // is AfterDefault with 222.
    QTest::newRow("DHCP on") << true << 1L << -1 << 1L << 1L << 1L << true << dhcpOnly << Save::Saved
                             << CameraOutcome::Ok << 1L << noAddress << afterDefault << 222;
    QTest::newRow("DHCP on, restart needed")
        << true << 1L << -1 << 1L << kRestart << 1L << true << dhcpOnly + QStringLiteral(" control") << Save::Saved
        << CameraOutcome::Ok << 1L << noAddress << afterDefault << 222;
    // A DNS answer of 0 under DHCP fails as Unconfirmed and switches the reconnect to
    // AfterRestart.
    QTest::newRow("DHCP on, not confirmed in time")
        << true << 1L << -1 << 1L << 0L << 1L << true << dhcpOnly << Save::Failed << CameraOutcome::Unconfirmed << 0L
        << noAddress << restart << 222;
    // A failed read stops the flow before any write. written is empty and the slow delay of 3333
    // applies.
    QTest::newRow("failed read") << false << 0L << -1 << 1L << 1L << 1L << true << QStringLiteral("read:20")
                                 << Save::ReadFailed << CameraOutcome::Refused << 0L << Parts() << restart << 3333;
    // A read shorter than the block, 100 bytes here, counts as Malformed even though the SDK
    // answered 1.
    QTest::newRow("short read") << false << 1L << 100 << 1L << 1L << 1L << true << QStringLiteral("read:20")
                                << Save::ReadFailed << CameraOutcome::Malformed << 1L << Parts() << restart << 3333;
    // When the first write fails, nothing counts as written and no reconnect is asked for (None, 0
    // ms).
    QTest::newRow("failed DHCP write") << false << 1L << -1 << long(CameraSdk::ErrorGeneral) << 1L << 1L << true
                                       << QStringLiteral("read:20 write:37") << Save::WriteFailed
                                       << CameraOutcome::Refused << long(CameraSdk::ErrorGeneral) << Parts() << none
                                       << 0;
    // A DNS failure after the DHCP write leaves only Dhcp in written. A timeout maps to Timeout
    // and a closed connection to NotLoggedIn.
    QTest::newRow("DNS write timed out") << true << 1L << -1 << 1L << long(CameraSdk::ErrorTimeout) << 1L << true
                                         << dhcpOnly << Save::WriteFailed << CameraOutcome::Timeout
                                         << long(CameraSdk::ErrorTimeout) << Parts(CameraNetworkSettings::Dhcp) << none
                                         << 0;
    QTest::newRow("DNS write on a dropped session")
        << false << 1L << -1 << 1L << long(CameraSdk::ErrorConnectionClosed) << 1L << true << dhcpOnly
        << Save::WriteFailed << CameraOutcome::NotLoggedIn << long(CameraSdk::ErrorConnectionClosed)
        << Parts(CameraNetworkSettings::Dhcp) << none << 0;
}

void TestCameraFlows::save()
{
    QFETCH(bool, dhcp);
    QFETCH(long, readResult);
    QFETCH(int, readLength);
    QFETCH(long, dhcpResult);
    QFETCH(long, dnsResult);
    QFETCH(long, netResult);
    QFETCH(bool, restartAccepted);
    QFETCH(QString, calls);
    QFETCH(CameraSaveFlow::Result, result);
    QFETCH(CameraOutcome, error);
    QFETCH(long, code);
    QFETCH(CameraNetworkSettings::Parts, written);
    QFETCH(CameraReconnect, reconnect);
    QFETCH(int, delayMs);

    const CameraNetworkSettings settings = adoptLogin(dhcp);
    // The read returns a filled block the size of the network block, cut to readLength unless that
    // is -1.
    m_sdk->setReadReply(CameraSdk::CmdNetCommon, {readResult, pattern(SDK_CONFIG_NET_COMMON::Size, 11), readLength});
    m_sdk->setWriteResult(CameraSdk::CmdDhcp, dhcpResult);
    m_sdk->setWriteResult(CameraSdk::CmdDns, dnsResult);
    m_sdk->setWriteResult(CameraSdk::CmdNetCommon, netResult);
    m_sdk->setControlResult(restartAccepted);

    const CameraSaveFlow::Outcome out = CameraSaveFlow(m_device.get()).run(settings);

    QCOMPARE(trace(m_sdk->calls()), calls);
    for (const FakeCameraSdk::Call &c : m_sdk->calls()) {
        QCOMPARE(c.loginId, kLoginId);
        QCOMPARE(c.timeoutMs, CameraSaveFlow::TimeoutMs);
    }
    QCOMPARE(out.result, result);
    QCOMPARE(out.error, error);
    QCOMPARE(out.code, code);
    QCOMPARE(out.written, written);
    QCOMPARE(out.dhcp, dhcp);
    // restartRequested must match exactly the rows whose trace ends in "control", and restarted
    // also needs the camera to accept.
    QCOMPARE(out.restartRequested, calls.endsWith(QLatin1String("control")));
    QCOMPARE(out.restarted, out.restartRequested && restartAccepted);
    QCOMPARE(out.reconnect, reconnect);
    QCOMPARE(out.reconnectDelayMs, delayMs);
    // The DHCP bytes written are the login's DHCP block for the same flag, not anything derived
    // from the read.
    if (written & CameraNetworkSettings::Dhcp)
        QCOMPARE(lastWrite(m_sdk->calls(), CameraSdk::CmdDhcp).data, CameraBlock::toBytes(loginDhcpBlock(dhcp)));
}

// The typed address, mask, gateway and host name must be merged into the block just read from the
// camera, not into the login's block.
void TestCameraFlows::saveStaticAddressWritesTheTypedValues()
{
    CameraNetworkSettings settings = adoptLogin(false);
    settings.address = QHostAddress(QStringLiteral("203.0.113.7"));
    settings.mask = QHostAddress(QStringLiteral("255.255.0.0"));
    settings.gateway = QHostAddress(QStringLiteral("203.0.113.1"));
    settings.secondaryDns = QHostAddress(QStringLiteral("198.51.100.53"));
    settings.hostName = QStringLiteral("wejscie");
    const QByteArray camera = pattern(SDK_CONFIG_NET_COMMON::Size, 11);
    m_sdk->setReadReply(CameraSdk::CmdNetCommon, {1, camera});

    QCOMPARE(CameraSaveFlow(m_device.get()).run(settings).result, Save::Saved);

    // The camera's block as it was read, with the typed values and the login's other
    // values put in; the MAC goes back as the login read it.
    auto expected = CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(camera);
    const SDK_CONFIG_NET_COMMON login = loginNetBlock();
    expected.setHostName("wejscie");
    setOctets(expected.hostIp(), {203, 0, 113, 7});
    setOctets(expected.submask(), {255, 255, 0, 0});
    setOctets(expected.gateway(), {203, 0, 113, 1});
    expected.setTcpPort(login.tcpPort());
    expected.setHttpPort(login.httpPort());
    expected.setMaxConnections(login.maxConnections());
    expected.setTransferMode(login.transferMode());
    std::memcpy(expected.bytes + SDK_CONFIG_NET_COMMON::MacOffset, login.bytes + SDK_CONFIG_NET_COMMON::MacOffset,
                SDK_CONFIG_NET_COMMON::MacSize);
    // Compared as spaced hex so that a failure shows which byte differs.
    QCOMPARE(lastWrite(m_sdk->calls(), CameraSdk::CmdNetCommon).data.toHex(' '),
             CameraBlock::toBytes(expected).toHex(' '));
    QCOMPARE(lastWrite(m_sdk->calls(), CameraSdk::CmdDns).data, QByteArray("\xc0\xa8\x01\x01\xc6\x33\x64\x35", 8));
}

// calls covers only the part of the trace after the fixed image and display steps, and restarts is
// the number of control requests made.
void TestCameraFlows::reset_data()
{
    QTest::addColumn<QList<QByteArray>>("accounts");
    QTest::addColumn<QString>("loginPassword");
    QTest::addColumn<long>("dnsResult");
    QTest::addColumn<long>("dhcpResult");
    QTest::addColumn<bool>("restartAccepted");
    QTest::addColumn<QString>("calls"); // after the image and display steps
    QTest::addColumn<CameraResetFlow::Result>("result");
    QTest::addColumn<CameraOutcome>("error");
    QTest::addColumn<long>("code");
    QTest::addColumn<int>("restarts");

    // The flow's own account comes from the current credentials. with already contains it and
    // without lacks it.
    const QByteArray account = CameraCredentials::current().account.toUtf8();
    const QList<QByteArray> without{"jan", "admin"};
    const QList<QByteArray> with{"jan", "admin", account};
    const QString second = CameraCredentials::current().secondPassword;

    // With the account present, no account is added and only the DNS and DHCP writes follow.
    QTest::newRow("account present") << with << "abc" << 1L << 1L << true << QStringLiteral("write:43 write:37")
                                     << Reset::Restored << CameraOutcome::Ok << 1L << 0;
    // A missing account is added (write:2), and the login's password is changed (write:8) when the
    // login used "abc".
    QTest::newRow("account added, password changed")
        << without << "abc" << 1L << 1L << true << QStringLiteral("write:2 write:8 write:43 write:37")
        << Reset::Restored << CameraOutcome::Ok << 1L << 0;
    // If the login already uses the second password, the account is added but no password change
    // follows.
    QTest::newRow("account added, second password in use")
        << without << second << 1L << 1L << true << QStringLiteral("write:2 write:43 write:37") << Reset::Restored
        << CameraOutcome::Ok << 1L << 0;
    // The trace shows a control after the DNS write and another after the DHCP write, so
    // restartRequests is 2.
    QTest::newRow("DNS needs a restart: two requests")
        << with << "abc" << kRestart << 1L << true << QStringLiteral("write:43 control write:37 control")
        << Reset::Restored << CameraOutcome::Ok << 1L << 2;
    QTest::newRow("DHCP needs a restart")
        << with << "abc" << 1L << kRestart << true << QStringLiteral("write:43 write:37 control") << Reset::Restored
        << CameraOutcome::Ok << 1L << 1;
    // A refused DNS write neither stops the reset nor changes its Ok outcome.
    QTest::newRow("DNS refused, the reset goes on")
        << with << "abc" << long(CameraSdk::ErrorGeneral) << 1L << true << QStringLiteral("write:43 write:37")
        << Reset::Restored << CameraOutcome::Ok << 1L << 0;
    // DHCP failures end in NetworkFailed, with the result mapped as ErrorGeneral to Refused, an
    // unknown command to NotSupported and 0 to Unconfirmed.
    QTest::newRow("DHCP refused") << with << "abc" << 1L << long(CameraSdk::ErrorGeneral) << true
                                  << QStringLiteral("write:43 write:37") << Reset::NetworkFailed
                                  << CameraOutcome::Refused << long(CameraSdk::ErrorGeneral) << 0;
    QTest::newRow("DHCP not supported") << with << "abc" << 1L << long(CameraSdk::ErrorUnknownCommand) << true
                                        << QStringLiteral("write:43 write:37") << Reset::NetworkFailed
                                        << CameraOutcome::NotSupported << long(CameraSdk::ErrorUnknownCommand) << 0;
    QTest::newRow("DHCP answered 0") << with << "abc" << 1L << 0L << true << QStringLiteral("write:43 write:37")
                                     << Reset::NetworkFailed << CameraOutcome::Unconfirmed << 0L << 0;
    // A refused restart after DHCP asked for one also ends in NetworkFailed/Refused, with code 0.
    QTest::newRow("restart refused") << with << "abc" << 1L << kRestart << false
                                     << QStringLiteral("write:43 write:37 control") << Reset::NetworkFailed
                                     << CameraOutcome::Refused << 0L << 1;
}

void TestCameraFlows::reset()
{
    QFETCH(QList<QByteArray>, accounts);
    QFETCH(QString, loginPassword);
    QFETCH(long, dnsResult);
    QFETCH(long, dhcpResult);
    QFETCH(bool, restartAccepted);
    QFETCH(QString, calls);
    QFETCH(CameraResetFlow::Result, result);
    QFETCH(CameraOutcome, error);
    QFETCH(long, code);
    QFETCH(int, restarts);

    CameraNetworkSettings settings = adoptLogin(false);
    // The account list is loaded through the fake with jan logged in, and clearCalls later resets
    // the trace so that it starts at the flow.
    AccountsManager accountsManager;
    CameraParametersManager parameters;
    parameters.setLoginId(kLoginId);
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {1, accountsWith(accounts)});
    QVERIFY(accountsManager.getAllUsersInfo(kLoginId, QStringLiteral("jan")));
    QByteArray displayB = pattern(CameraDisplay::SizeB, 13);
    // Both display flags start set, so that the reset's clearing of them shows in the written
    // block.
    displayB[CameraDisplay::ShowTitleOffset] = 1;
    displayB[CameraDisplay::ShowTimeOffset] = 1;
    m_sdk->setReadReply(CameraSdk::CmdDisplay, {1, displayB});
    m_sdk->setWriteResult(CameraSdk::CmdDns, dnsResult);
    m_sdk->setWriteResult(CameraSdk::CmdDhcp, dhcpResult);
    m_sdk->setControlResult(restartAccepted);
    m_sdk->clearCalls();

    const CameraResetFlow::Outcome out =
        CameraResetFlow(m_device.get(), &accountsManager, &parameters, kLoginId).run(&settings, loginPassword);

    // The fixed start of every full reset: the image read and write steps and the display reads
    // and writes, all before accounts and network.
    const QString before = QStringLiteral("read:95 read:94 write:94 read:82 read:30 write:82 write:30 ");
    QCOMPARE(trace(m_sdk->calls()), before + calls);
    QCOMPARE(out.result, result);
    QCOMPARE(out.error, error);
    QCOMPARE(out.code, code);
    QCOMPARE(out.restartRequests, restarts);
    QVERIFY(out.imageDefaultsWritten);
    QCOMPARE(out.accountAdded, calls.contains(QLatin1String("write:2")));
    QCOMPARE(out.passwordChanged, calls.contains(QLatin1String("write:8")));
    // Only a restored reset asks for a reconnect, AfterDefault with the slow 3333 ms delay.
    QCOMPARE(out.reconnect, result == Reset::Restored ? CameraReconnect::AfterDefault : CameraReconnect::None);
    QCOMPARE(out.reconnectDelayMs, result == Reset::Restored ? 3333 : 0);

    // The defaults, in the settings and on the wire.
    QVERIFY(settings.dhcp);
    QCOMPARE(settings.primaryDns, QHostAddress(QStringLiteral("8.8.8.8")));
    QCOMPARE(settings.secondaryDns, QHostAddress(QStringLiteral("8.8.4.4")));
    QCOMPARE(settings.hostName, QStringLiteral("Kvarel VKA.IP"));
    const QList<FakeCameraSdk::Call> sent = m_sdk->calls();
    QCOMPARE(lastWrite(sent, CameraSdk::CmdDns).data, QByteArray("\x08\x08\x08\x08\x08\x08\x04\x04", 8));
    QCOMPARE(lastWrite(sent, CameraSdk::CmdDhcp).data, CameraBlock::toBytes(loginDhcpBlock(true)));
    QByteArray display = displayB;
    display[CameraDisplay::ShowTitleOffset] = 0;
    display[CameraDisplay::ShowTimeOffset] = 0;
    // 14 bytes are the 13 characters of the default title plus the literal's terminating zero.
    display.replace(CameraDisplay::TitleOffset, 14, QByteArray("Kvarel VKA.IP", 14));
    QCOMPARE(lastWrite(sent, CameraSdk::CmdDisplay).data.toHex(), display.toHex());
    // The IR-cut mode is read as a 32-bit value at its offset in the last camera-parameter write
    // and must equal the default.
    QCOMPARE(CameraBlock::int32At(
                 reinterpret_cast<const unsigned char *>(lastWrite(sent, CameraSdk::CmdCameraParams).data.constData()),
                 CameraParams::IrcutModeOffset),
             qint32(CameraImageSettings::DefaultIrCutMode));
    // Every call carries the login id, and the network block is never written. Only DNS, DHCP and
    // control calls are held to the reset's timeout.
    for (const FakeCameraSdk::Call &c : sent) {
        QCOMPARE(c.loginId, kLoginId);
        QVERIFY2(c.command != CameraSdk::CmdNetCommon || c.op != FakeCameraSdk::Op::Write,
                 "the reset does not write the network block");
        if (c.command == CameraSdk::CmdDns || c.command == CameraSdk::CmdDhcp || c.op == FakeCameraSdk::Op::Control)
            QCOMPARE(c.timeoutMs, CameraResetFlow::TimeoutMs);
    }
}

// Failures in the display step end the reset before any account or network call. A write answer of
// 0, a refusal and a refused restart all give DisplayWriteFailed, and only the refusal keeps its
// raw code.
void TestCameraFlows::resetStopsAtTheDisplay_data()
{
    QTest::addColumn<long>("displayRead");
    QTest::addColumn<long>("displayWrite");
    QTest::addColumn<bool>("restartAccepted");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<CameraResetFlow::Result>("result");
    QTest::addColumn<long>("code");
    QTest::newRow("display not read") << 0L << 1L << true << QStringLiteral("read:95 read:94 write:94 read:82")
                                      << Reset::DisplayReadFailed << 0L;
    QTest::newRow("display not written") << 1L << 0L << true
                                         << QStringLiteral("read:95 read:94 write:94 read:82 read:30 write:82 write:30")
                                         << Reset::DisplayWriteFailed << 0L;
    QTest::newRow("display refused") << 1L << long(CameraSdk::ErrorGeneral) << true
                                     << QStringLiteral("read:95 read:94 write:94 read:82 read:30 write:82 write:30")
                                     << Reset::DisplayWriteFailed << long(CameraSdk::ErrorGeneral);
    QTest::newRow("display needs a restart, refused")
        << 1L << kRestart << false
        << QStringLiteral("read:95 read:94 write:94 read:82 read:30 write:82 write:30 control")
        << Reset::DisplayWriteFailed << 0L;
}

void TestCameraFlows::resetStopsAtTheDisplay()
{
    QFETCH(long, displayRead);
    QFETCH(long, displayWrite);
    QFETCH(bool, restartAccepted);
    QFETCH(QString, calls);
    QFETCH(CameraResetFlow::Result, result);
    QFETCH(long, code);

    CameraNetworkSettings settings = adoptLogin(false);
    const CameraNetworkSettings before = settings;
    AccountsManager accountsManager;
    // No account list is loaded here, since the flow is expected to stop before the account step.
    accountsManager.setLoginId(kLoginId);
    CameraParametersManager parameters;
    parameters.setLoginId(kLoginId);
    m_sdk->setReadReply(CameraSdk::CmdDisplayShort, {displayRead, QByteArray()});
    m_sdk->setWriteResult(CameraSdk::CmdDisplayShort, displayWrite);
    m_sdk->setControlResult(restartAccepted);

    const CameraResetFlow::Outcome out =
        CameraResetFlow(m_device.get(), &accountsManager, &parameters, kLoginId).run(&settings, QStringLiteral("abc"));

    QCOMPARE(trace(m_sdk->calls()), calls);
    QCOMPARE(out.result, result);
    QCOMPARE(out.code, code);
    QCOMPARE(out.reconnect, CameraReconnect::None);
    QVERIFY(!out.accountAdded);
    // Nothing of the network was touched, not even the copy.
    QCOMPARE(settings, before);
}

// Runs the save flow against a fake device whose calls are named by part rather than by SDK
// command. part picks the one part whose write gets answer, and the other parts keep their
// default-constructed results.
void TestCameraFlows::saveThroughAnyCamera_data()
{
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<int>("part"); // the part whose write answers `answer`
    QTest::addColumn<CameraWriteResult>("answer");
    QTest::addColumn<CameraWriteResult>("restartAnswer");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<CameraSaveFlow::Result>("result");
    QTest::addColumn<CameraOutcome>("error");

    const CameraWriteResult ok;
    const CameraWriteResult needsRestart{CameraOutcome::Ok, true, 1};
    const CameraWriteResult refused{CameraOutcome::Refused, false, 0};
    const CameraWriteResult lacking{CameraOutcome::NotSupported, false, -1};
    const QStringList all{QStringLiteral("read Address"), QStringLiteral("write Dhcp"), QStringLiteral("write Dns"),
                          QStringLiteral("write Address")};
    const int address = CameraNetworkSettings::Address;
    const int dns = CameraNetworkSettings::Dns;

    QTest::newRow("static address") << false << false << address << ok << ok << all << Save::Saved << CameraOutcome::Ok;
    QTest::newRow("static address, restart needed")
        << false << false << address << needsRestart << ok << all + QStringList{QStringLiteral("restart")}
        << Save::Saved << CameraOutcome::Ok;
    QTest::newRow("restart refused") << false << false << address << needsRestart << refused
                                     << all + QStringList{QStringLiteral("restart")} << Save::Failed
                                     << CameraOutcome::Refused;
    // With DHCP on, only the read and the DHCP and DNS writes happen.
    QTest::newRow("DHCP on") << true << false << address << ok << ok << QStringList(all.mid(0, 3)) << Save::Saved
                             << CameraOutcome::Ok;
    // A NotSupported answer to the DNS write stops the flow before the address write.
    QTest::newRow("camera without DNS settings") << false << false << dns << lacking << ok << QStringList(all.mid(0, 3))
                                                 << Save::WriteFailed << CameraOutcome::NotSupported;
    // A failing read is reported as ReadFailed with the Timeout outcome, and nothing is written.
    QTest::newRow("camera that stays away") << false << true << address << ok << ok << QStringList(all.mid(0, 1))
                                            << Save::ReadFailed << CameraOutcome::Timeout;
}

void TestCameraFlows::saveThroughAnyCamera()
{
    QFETCH(bool, dhcp);
    QFETCH(bool, readFails);
    QFETCH(int, part);
    QFETCH(CameraWriteResult, answer);
    QFETCH(CameraWriteResult, restartAnswer);
    QFETCH(QStringList, calls);
    QFETCH(CameraSaveFlow::Result, result);
    QFETCH(CameraOutcome, error);

    FakeCameraDevice camera;
    camera.readFails = readFails;
    camera.writeResults.insert(part, answer);
    camera.restartResult = restartAnswer;
    CameraNetworkSettings settings;
    settings.address = QHostAddress(QStringLiteral("203.0.113.7"));
    settings.dhcp = dhcp;

    const CameraSaveFlow::Outcome out = CameraSaveFlow(&camera).run(settings);
    QCOMPARE(camera.calls, calls);
    QCOMPARE(out.result, result);
    QCOMPARE(out.error, error);
    // Each timeout the device saw must be the save flow's own.
    for (int t : camera.timeouts)
        QCOMPARE(t, CameraSaveFlow::TimeoutMs);
    // What is written is what the panel holds, not what the read brought.
    for (const CameraNetworkSettings &w : camera.written)
        QCOMPARE(w, settings);
    QVERIFY(!camera.isLoggedIn()); // the flow neither logs in nor out
}

// The same reset against the fake device: one user, jan, the display with both flags set and a
// title, and image channel 2.
void TestCameraFlows::resetThroughAnyCamera()
{
    FakeCameraDevice camera;
    camera.users = {{QStringLiteral("jan"), QStringLiteral("user"), QByteArray(), {}}};
    camera.display = {true, true, QStringLiteral("Wejście"), {}};
    AccountsManager accountsManager;
    accountsManager.setCameraDevice(&camera);
    CameraParametersManager parameters;
    parameters.setCameraDevice(&camera);
    parameters.setLoginId(kLoginId);
    parameters.setChannelNum(2);
    QVERIFY(accountsManager.getAllUsersInfo(kLoginId, QStringLiteral("jan")));
    camera.calls.clear();
    CameraNetworkSettings settings;
    settings.hostName = QStringLiteral("brama");

    const CameraResetFlow::Outcome out =
        CameraResetFlow(&camera, &accountsManager, &parameters, kLoginId).run(&settings, QStringLiteral("abc"));

    const QString account = CameraCredentials::current().account;
    // Expected order: image read and the two image writes on channel 2, then the display read and
    // write, then the account added and jan's password changed, and last DNS and DHCP.
    QCOMPARE(camera.calls, (QStringList{QStringLiteral("readImage 2"), QStringLiteral("writeImage 0=1"),
                                        QStringLiteral("writeImage 1=1"), QStringLiteral("readDisplay"),
                                        QStringLiteral("writeDisplay"), QStringLiteral("addUser ") + account,
                                        QStringLiteral("changePassword jan"), QStringLiteral("write Dns"),
                                        QStringLiteral("write Dhcp")}));
    QCOMPARE(out.result, Reset::Restored);
    QVERIFY(out.accountAdded);
    QCOMPARE(camera.display.showTime, false);
    QCOMPARE(camera.display.showTitle, false);
    QCOMPARE(camera.display.title, QStringLiteral("Kvarel VKA.IP"));
    // All three display parts are marked as changed, since the flags and the title each differ
    // from what the device held.
    QCOMPARE(camera.display.changed,
             CameraDisplaySettings::ShowTime | CameraDisplaySettings::ShowTitle | CameraDisplaySettings::Title);
    // Two writes, DNS and then DHCP, and the last one carries DHCP on and the default DNS pair.
    QCOMPARE(camera.written.size(), 2);
    QVERIFY(camera.written.last().dhcp);
    QCOMPARE(camera.written.last().primaryDns, QHostAddress(QStringLiteral("8.8.8.8")));
    QCOMPARE(camera.written.last().secondaryDns, QHostAddress(QStringLiteral("8.8.4.4")));
}

// A headless main is enough because no widgets are made in these tests.
QTEST_GUILESS_MAIN(TestCameraFlows)
#include "tst_cameraflows.moc"
