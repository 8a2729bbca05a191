/*
 * Drives CameraParametersManager against a FakeCameraSdk installed as the SDK backend, then checks
 * the calls the fake recorded: operation, command, channel, size, timeout, login id and data. Each
 * test sets a login id and channel count, reads the table with getCameraParas, may change it with
 * setDefaultIrcutMode, and writes it back with setCameraPara. Read replies and write results are
 * scripted per command, either as one fixed reply or as a queue, to steer the manager into
 * failure, restart and limit paths. init builds a fresh fake, backend and manager for every test,
 * so recorded calls never carry over.
 */
#include "camera/cameraparametersmanager.h"
#include "camera/camerasdk.h"
#include "support/fakecamerasdk.h"

#include <QtTest>

#include <memory>

namespace {

// Builds one channel's record: each byte gets (i * 3 + channel) & 0xFF, so records differ per
// channel (byte 2 is 6 for channel 0, 7 for channel 1), then the IR-cut mode is written at its
// offset. Comparing a written record with paramRecord(i, 1) thus proves only that field changed.
QByteArray paramRecord(int channel, qint32 ircut)
{
    QByteArray r(CameraParams::RecordSize, '\0');
    for (int i = 0; i < r.size(); ++i)
        r[i] = char((i * 3 + channel) & 0xFF);
    CameraBlock::setInt32At(reinterpret_cast<unsigned char *>(r.data()), CameraParams::IrcutModeOffset, ircut);
    return r;
}

} // namespace

class TestCameraParametersManager : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void noLoginMakesNoCall();
    void readsHeaderThenEveryChannel();
    void headerFailure_data();
    void headerFailure();
    void channelReadFailure_data();
    void channelReadFailure();
    void resetWritesIrcutModeOnly();
    void restartNeededAsksOnce();
    void zeroResultStopsTheWrites();
    void channelCountIsLimitedToTheTable();
    void nothingWrittenWithoutRead();

private:
    std::unique_ptr<FakeCameraSdk> m_sdk;
    std::unique_ptr<ScopedCameraSdkBackend> m_installed;
    std::unique_ptr<CameraParametersManager> m_manager;
};

void TestCameraParametersManager::init()
{
    m_sdk = std::make_unique<FakeCameraSdk>();
    m_installed = std::make_unique<ScopedCameraSdkBackend>(m_sdk.get());
    m_manager = std::make_unique<CameraParametersManager>();
}

void TestCameraParametersManager::cleanup()
{
    // Torn down in reverse order of init: manager first, then the scoped backend, which was given
    // a raw pointer to the fake, and the fake last.
    m_manager.reset();
    m_installed.reset();
    m_sdk.reset();
}

// With no login id set, getCameraParas fails and neither the reset nor the write reaches the SDK.
void TestCameraParametersManager::noLoginMakesNoCall()
{
    QVERIFY(!m_manager->getCameraParas());
    m_manager->setDefaultIrcutMode();
    m_manager->setCameraPara();
    QVERIFY(m_sdk->calls().isEmpty());
}

void TestCameraParametersManager::readsHeaderThenEveryChannel()
{
    m_manager->setLoginId(11);
    m_manager->setChannelNum(3);
    QVERIFY(m_manager->getCameraParas());
    const auto calls = m_sdk->calls();
    // One header read on channel -1, then one read per channel: 1 + 3 = 4 calls, all with the
    // given login id.
    QCOMPARE(calls.size(), 4);
    QCOMPARE(calls[0].command, 95);
    QCOMPARE(calls[0].channel, -1);
    QCOMPARE(calls[0].size, 176UL);
    QCOMPARE(calls[0].timeoutMs, 10000);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(calls[1 + i].op, FakeCameraSdk::Op::Read);
        QCOMPARE(calls[1 + i].command, 94);
        QCOMPARE(calls[1 + i].channel, i);
        QCOMPARE(calls[1 + i].size, 84UL);
        QCOMPARE(calls[1 + i].timeoutMs, 10000);
        QCOMPARE(calls[1 + i].loginId, 11L);
    }
}

void TestCameraParametersManager::headerFailure_data()
{
    QTest::addColumn<long>("result");
    QTest::addColumn<qint64>("length");
    // A zero result fails, and so does a successful result whose length is one below or above the
    // 176 bytes expected.
    QTest::newRow("failed") << 0L << qint64(176);
    QTest::newRow("short") << 1L << qint64(175);
    QTest::newRow("long") << 1L << qint64(177);
}

void TestCameraParametersManager::headerFailure()
{
    QFETCH(long, result);
    QFETCH(qint64, length);
    m_manager->setLoginId(1);
    m_sdk->setReadReply(CameraSdk::CmdCameraParamHeader, {result, QByteArray(176, 'h'), length});
    QVERIFY(!m_manager->getCameraParas());
    // A bad header stops the manager before any channel is read.
    QCOMPARE(m_sdk->calls().size(), 1);
}

void TestCameraParametersManager::channelReadFailure_data()
{
    QTest::addColumn<long>("result");
    QTest::addColumn<qint64>("length");
    QTest::newRow("failed") << 0L << qint64(84);
    QTest::newRow("wrong length") << 1L << qint64(80);
}

void TestCameraParametersManager::channelReadFailure()
{
    QFETCH(long, result);
    QFETCH(qint64, length);
    m_manager->setLoginId(1);
    m_manager->setChannelNum(3);
    m_sdk->queueReadReply(CameraSdk::CmdCameraParams, {1, paramRecord(0, 0)});
    // Channel 0 answers well and channel 1 fails by result or by length; the failed read ends the
    // loop before channel 2 is asked for.
    m_sdk->queueReadReply(CameraSdk::CmdCameraParams, {result, paramRecord(1, 5), length});
    QTest::ignoreMessage(QtWarningMsg, "CameraParametersManager::getCameraParas : Error ?");
    // A table that did not arrive whole is never written back.
    QVERIFY(!m_manager->getCameraParas());
    QCOMPARE(m_sdk->calls(FakeCameraSdk::Op::Read).size(), 3); // header, channel 0, channel 1
    m_manager->setDefaultIrcutMode();
    m_manager->setCameraPara();
    QVERIFY(m_sdk->calls(FakeCameraSdk::Op::Write).isEmpty());
}

void TestCameraParametersManager::resetWritesIrcutModeOnly()
{
    m_manager->setLoginId(6);
    m_manager->setChannelNum(2);
    m_sdk->queueReadReply(CameraSdk::CmdCameraParams, {1, paramRecord(0, 0)});
    m_sdk->queueReadReply(CameraSdk::CmdCameraParams, {1, paramRecord(1, 2)});
    QVERIFY(m_manager->getCameraParas());
    m_manager->setDefaultIrcutMode();
    QTest::ignoreMessage(QtDebugMsg, "CameraParametersManager::setCameraPara : SaveSuccess");
    m_manager->setCameraPara();
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QCOMPARE(writes.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(writes[i].command, 94);
        QCOMPARE(writes[i].channel, i);
        QCOMPARE(writes[i].size, 84UL);
        QCOMPARE(writes[i].timeoutMs, 10000);
        QCOMPARE(writes[i].loginId, 6L);
        // Each written record is the one read for that channel with only the IR-cut field set to
        // 1.
        QCOMPARE(writes[i].data, paramRecord(i, 1));
    }
    QVERIFY(m_sdk->calls(FakeCameraSdk::Op::Control).isEmpty());
}

void TestCameraParametersManager::restartNeededAsksOnce()
{
    m_manager->setLoginId(6);
    m_manager->setChannelNum(1);
    // setReadReply answers every read of this command with the same record, unlike the queued
    // replies above.
    m_sdk->setReadReply(CameraSdk::CmdCameraParams, {1, paramRecord(0, 0)});
    QVERIFY(m_manager->getCameraParas());
    QCOMPARE(m_sdk->calls(FakeCameraSdk::Op::Read).size(), 2);
    m_manager->setDefaultIrcutMode();
    QCOMPARE(m_manager->channelSettings(0).irCutMode, 1);
    // A RestartNeeded write result makes the manager send exactly one restart control, with the
    // same 10000 ms timeout.
    m_sdk->setWriteResult(CameraSdk::CmdCameraParams, CameraSdk::RestartNeeded);
    m_manager->setCameraPara();
    QCOMPARE(m_sdk->calls(FakeCameraSdk::Op::Write).size(), 1);
    const auto controls = m_sdk->calls(FakeCameraSdk::Op::Control);
    QCOMPARE(controls.size(), 1);
    QCOMPARE(controls[0].command, int(CameraSdk::ControlRestart));
    QCOMPARE(controls[0].timeoutMs, 10000);
}

void TestCameraParametersManager::zeroResultStopsTheWrites()
{
    m_manager->setLoginId(6);
    m_manager->setChannelNum(3);
    QVERIFY(m_manager->getCameraParas());
    // Reads use the fake's unscripted replies; the first of three writes returns 0, which ends the
    // loop after one write and sends no restart.
    m_sdk->queueWriteResult(CameraSdk::CmdCameraParams, 0);
    QTest::ignoreMessage(QtWarningMsg, "CameraParametersManager::setCameraPara : SetConfigFail");
    m_manager->setCameraPara();
    QCOMPARE(m_sdk->calls(FakeCameraSdk::Op::Write).size(), 1);
    QVERIFY(m_sdk->calls(FakeCameraSdk::Op::Control).isEmpty());
}

void TestCameraParametersManager::channelCountIsLimitedToTheTable()
{
    m_manager->setLoginId(6);
    // A count of 1000 is clipped to the 64-entry table: 1 + 64 reads, 64 writes, the last on
    // channel 63.
    m_manager->setChannelNum(1000);
    QVERIFY(m_manager->getCameraParas());
    QCOMPARE(m_sdk->calls(FakeCameraSdk::Op::Read).size(), 1 + 64);
    m_manager->setDefaultIrcutMode();
    m_manager->setCameraPara();
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QCOMPARE(writes.size(), 64);
    QCOMPARE(writes.last().channel, 63);
}

void TestCameraParametersManager::nothingWrittenWithoutRead()
{
    // A login id alone is not enough: without a successful getCameraParas, the reset and write
    // make no SDK call.
    m_manager->setLoginId(6);
    m_manager->setDefaultIrcutMode();
    m_manager->setCameraPara();
    QVERIFY(m_sdk->calls().isEmpty());
}

QTEST_GUILESS_MAIN(TestCameraParametersManager)
#include "tst_cameraparametersmanager.moc"
