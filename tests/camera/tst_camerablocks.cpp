/*
 * Tests the byte layouts of camera blocks: the password digest, bounded text fields, field offsets
 * in the network, device information and account record blocks, and the block size of each SDK
 * command. ExactBlock places each block in a heap area of exactly its size, so a sanitizer build
 * reports any access past its end. Values are set through the accessors and checked as raw bytes
 * at fixed offsets, or the other way round.
 */
#include "camera/accountsmanager.h"
#include "camera/camerablocks.h"
#include "camera/camerasdk.h"

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A block in a heap area of exactly its size, so that the address sanitizer sees any
// access past its end.
template <typename Block> struct ExactBlock
{
    // calloc zero-fills the block, so fields that are never set read as zero or empty text.
    ExactBlock()
        : p(static_cast<Block *>(std::calloc(1, sizeof(Block))))
    {
    }
    ~ExactBlock() { std::free(p); }
    Block *operator->() { return p; }
    Block *p;
};

} // namespace

class TestCameraBlocks : public QObject
{
    Q_OBJECT
private slots:
    void passwordDigest_data();
    void passwordDigest();
    void makePasswordDigestIsTerminated();
    void textFieldsStayInside();
    void networkBlockOffsets();
    void deviceInformationOffsets();
    void accountRecordLayout();
    void accountRightsCountIsBounded();
    void blockSizes();
};

void TestCameraBlocks::passwordDigest_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("digest");
    // MD5 90 01 50 98 3c d2 4f b0 ...: pair sums 145, 232, ... modulo 62.
    QTest::newRow("abc") << QByteArray("abc") << QByteArray("LkM7s2Ht");
    // MD5 d4 1d 8c d9 8f 00 b2 04 e9 80 09 98 ec f8 42 7e: 241, 357, 143, 182, 361, 161, 484, 192.
    QTest::newRow("empty") << QByteArray() << QByteArray("tlJwpbo6");
}

void TestCameraBlocks::passwordDigest()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, digest);
    QCOMPARE(CameraBlock::passwordDigest(password), digest);
}

void TestCameraBlocks::makePasswordDigestIsTerminated()
{
    char out[100];
    std::memset(out, 0, sizeof(out));
    AccountsManager::makePasswordDigest("abc", out);
    QCOMPARE(QByteArray(out), QByteArray("LkM7s2Ht"));
    // Only the 8 characters are written; the caller's zeros stay.
    std::memset(out, 'x', sizeof(out));
    AccountsManager::makePasswordDigest("", out);
    // Reading nine bytes shows the ninth is still 'x': no terminator is written, so the output
    // buffer must already hold zeros.
    QCOMPARE(QByteArray(out, 9), QByteArray("tlJwpbo6x"));
}

void TestCameraBlocks::textFieldsStayInside()
{
    auto field =
        std::unique_ptr<unsigned char, decltype(&std::free)>(static_cast<unsigned char *>(std::malloc(32)), &std::free);
    std::memset(field.get(), 'a', 32);
    // No terminating zero inside the field: the text is the whole field, nothing beyond.
    QCOMPARE(CameraBlock::textField(field.get(), 32), QByteArray(32, 'a'));

    // 32 bytes leave no room for the terminator, so the setter returns false and leaves the field
    // as it was.
    QVERIFY(!CameraBlock::setTextField(field.get(), 32, QByteArray(32, 'b')));
    QCOMPARE(CameraBlock::textField(field.get(), 32), QByteArray(32, 'a')); // refused: untouched
    QVERIFY(CameraBlock::setTextField(field.get(), 32, QByteArray(31, 'c')));
    QCOMPARE(CameraBlock::textField(field.get(), 32), QByteArray(31, 'c'));
    // 31 bytes of text fill positions 0 to 30, and the terminator goes at index 31.
    QCOMPARE(field.get()[31], static_cast<unsigned char>(0));
    QVERIFY(CameraBlock::setTextField(field.get(), 32, QByteArray("ab")));
    QCOMPARE(CameraBlock::textField(field.get(), 32), QByteArray("ab"));
    // Byte 5 held 'c' from the previous write; it reads 0 now because the setter clears the whole
    // tail, not just one terminator.
    QCOMPARE(field.get()[5], static_cast<unsigned char>(0)); // the rest is cleared
}

void TestCameraBlocks::networkBlockOffsets()
{
    ExactBlock<SDK_CONFIG_NET_COMMON> b;
    CameraBlock::addressToOctets(QHostAddress(QStringLiteral("192.168.1.10")), b->hostIp());
    CameraBlock::addressToOctets(QHostAddress(QStringLiteral("255.255.255.0")), b->submask());
    CameraBlock::addressToOctets(QHostAddress(QStringLiteral("192.168.1.1")), b->gateway());
    QVERIFY(b->setMacText("00:12:ab:34:cd:56"));
    QVERIFY(b->setHostName(QByteArray(63, 'h')));
    b->setTcpPort(34567);
    b->setTransferMode(7);
    const auto *raw = b->bytes;
    // Host address, netmask and gateway are four bytes each at offsets 64, 68 and 72, in dotted
    // order.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 64), 12),
             QByteArray("\xC0\xA8\x01\x0A\xFF\xFF\xFF\x00\xC0\xA8\x01\x01", 12));
    // The MAC address is kept as text, starting at byte 109.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 109)), QByteArray("00:12:ab:34:cd:56"));
    // The TCP port is a 32-bit little-endian value at byte 76: 34567 is 0x8707, stored as 07 87 00
    // 00.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 76), 4), QByteArray("\x07\x87\x00\x00", 4));
    // The transfer mode is the single byte at offset 108.
    QCOMPARE(raw[108], static_cast<unsigned char>(7));
    QCOMPARE(b->hostIpAddress(), QHostAddress(QStringLiteral("192.168.1.10")));
    QCOMPARE(b->gatewayAddress(), QHostAddress(QStringLiteral("192.168.1.1")));
    QVERIFY(!b->setMacText(QByteArray(32, 'm'))); // would run into the block's end
}

void TestCameraBlocks::deviceInformationOffsets()
{
    ExactBlock<H264_DVR_DEVICEINFO> info;
    // Eight bytes at offset 224 copy the serial number together with its terminator.
    std::memcpy(info->bytes + 224, "SN-1234", 8);
    info->bytes[288] = 2;
    info->bytes[324] = 1;
    // Byte 332 holds the device type, and the value 2 reads as SpecialCameraType.
    info->bytes[332] = 2;
    info->bytes[424] = 9;
    QCOMPARE(info->serialNumber(), QByteArray("SN-1234"));
    QCOMPARE(info->channelCount(), 2);
    QCOMPARE(info->extraChannelCount(), 1);
    QCOMPARE(info->deviceType(), H264_DVR_DEVICEINFO::SpecialCameraType);
    QCOMPARE(info->buildNumber(), 9);
}

void TestCameraBlocks::accountRecordLayout()
{
    ExactBlock<CameraAccountRecord> r;
    QVERIFY(r->setRights({QByteArray("NetConfig"), QByteArray("Monitor_01")}));
    QVERIFY(r->setName("jan"));
    QVERIFY(r->setPassword("LkM7s2Ht"));
    QVERIFY(r->setGroup("user"));
    QVERIFY(r->setMemo("Uzytkownik kamery"));
    const auto *raw = r->bytes;
    // The rights count is a 32-bit value at byte 0, and right names are 32-byte fields from byte
    // 4, so the second starts at 36. Group, memo, name and password are 32-byte fields at 6404,
    // 6436, 6468 and 6500.
    QCOMPARE(CameraBlock::int32At(raw, 0), 2);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 4)), QByteArray("NetConfig"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 36)), QByteArray("Monitor_01"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 6404)), QByteArray("user"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 6436)), QByteArray("Uzytkownik kamery"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 6468)), QByteArray("jan"));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(raw + 6500)), QByteArray("LkM7s2Ht"));
}

void TestCameraBlocks::accountRightsCountIsBounded()
{
    ExactBlock<CameraAccountRecord> r;
    // Filling with 'r' leaves no terminator anywhere, so every right name runs to the end of its
    // field.
    std::memset(r->bytes, 'r', sizeof(r->bytes));
    CameraBlock::setInt32At(r->bytes, 0, 1000000);
    // A count of 1000000 is limited to MaxRights, and a negative count gives an empty list.
    QCOMPARE(r->rights().size(), CameraAccountRecord::MaxRights);
    CameraBlock::setInt32At(r->bytes, 0, -5);
    QVERIFY(r->rights().isEmpty());
}

void TestCameraBlocks::blockSizes()
{
    // Rename is a 32-byte name followed by the 6536-byte record, giving 6568. Password change is
    // three 32-byte fields, giving 96. A command with no listed size, such as 5, gives 0.
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdAccounts), 721972);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdAddAccount), 6536);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdRenameAccount), 6568);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdChangePassword), 96);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdNetCommon), 144);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdDisplay), 23040);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdDhcp), 132);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdDns), 8);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdDisplayShort), 16);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdCameraParams), 84);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdCameraParamHeader), 176);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdNetOrder), 64);
    QCOMPARE(CameraSdk::blockSize(CameraSdk::CmdNetOrderFunction), 1);
    QCOMPARE(CameraSdk::blockSize(5), 0);
}

QTEST_GUILESS_MAIN(TestCameraBlocks)
#include "tst_camerablocks.moc"
