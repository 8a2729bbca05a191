#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include <cstring>

// The configuration blocks the camera SDK transfers, as plain byte areas of fixed size
// with named accessors for the bytes this tool reads or changes. Every other byte is the
// camera's and passes through unchanged (read, the named bytes changed, written back).
// 32-bit values inside the blocks are little-endian, as the camera keeps them; addresses
// are four octets in text order (the first byte holds the first number of the dotted text).
// Text fields are zero-terminated within their width.

namespace CameraBlock {

// The bytes of a text field up to its first zero (all of them when it has none).
QByteArray textField(const unsigned char *field, int size);
// Zero-fills the field and copies text into it. Refuses (returns false, writes nothing)
// text that would leave no room for the terminating zero.
bool setTextField(unsigned char *field, int size, const QByteArray &text);
qint32 int32At(const unsigned char *block, int offset);
void setInt32At(unsigned char *block, int offset, qint32 value);
// Four octets in text order <-> address. A non-IPv4 address gives 0.0.0.0.
QHostAddress octetsToAddress(const unsigned char *octets);
void addressToOctets(const QHostAddress &address, unsigned char *octets);

// The camera's stored form of a password: 8 characters from the MD5 digest of the
// password's bytes (each pair of digest bytes summed, modulo 62, mapped to 0-9A-Za-z).
QByteArray passwordDigest(const QByteArray &password);

// Width of every name and password field of the account formats: 31 bytes of UTF-8 and
// the terminating zero.
constexpr int NameFieldSize = 32;

// A whole block from the bytes of a transfer (as many as the block holds; the caller
// checks the size) and back.
template <typename Block> Block fromBytes(const QByteArray &bytes)
{
    Block b;
    std::memcpy(b.bytes, bytes.constData(), sizeof(b.bytes));
    return b;
}
template <typename Block> QByteArray toBytes(const Block &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.bytes), int(sizeof(b.bytes)));
}

} // namespace CameraBlock

// Network settings, command 20.
struct SDK_CONFIG_NET_COMMON
{
    static constexpr int Size = 144;
    static constexpr int HostNameOffset = 0;
    static constexpr int HostNameSize = 64;
    static constexpr int HostIpOffset = 64;
    static constexpr int SubmaskOffset = 68;
    static constexpr int GatewayOffset = 72;
    static constexpr int TcpPortOffset = 76;
    static constexpr int HttpPortOffset = 80;
    static constexpr int MaxConnectionsOffset = 104;
    static constexpr int TransferModeOffset = 108;
    static constexpr int MacOffset = 109;
    static constexpr int MacSize = 32;

    unsigned char bytes[Size];

    QByteArray hostName() const { return CameraBlock::textField(bytes + HostNameOffset, HostNameSize); }
    bool setHostName(const QByteArray &name)
    {
        return CameraBlock::setTextField(bytes + HostNameOffset, HostNameSize, name);
    }
    unsigned char *hostIp() { return bytes + HostIpOffset; }
    const unsigned char *hostIp() const { return bytes + HostIpOffset; }
    unsigned char *submask() { return bytes + SubmaskOffset; }
    const unsigned char *submask() const { return bytes + SubmaskOffset; }
    unsigned char *gateway() { return bytes + GatewayOffset; }
    const unsigned char *gateway() const { return bytes + GatewayOffset; }
    QHostAddress hostIpAddress() const { return CameraBlock::octetsToAddress(hostIp()); }
    QHostAddress submaskAddress() const { return CameraBlock::octetsToAddress(submask()); }
    QHostAddress gatewayAddress() const { return CameraBlock::octetsToAddress(gateway()); }
    qint32 tcpPort() const { return CameraBlock::int32At(bytes, TcpPortOffset); }
    void setTcpPort(qint32 v) { CameraBlock::setInt32At(bytes, TcpPortOffset, v); }
    qint32 httpPort() const { return CameraBlock::int32At(bytes, HttpPortOffset); }
    void setHttpPort(qint32 v) { CameraBlock::setInt32At(bytes, HttpPortOffset, v); }
    qint32 maxConnections() const { return CameraBlock::int32At(bytes, MaxConnectionsOffset); }
    void setMaxConnections(qint32 v) { CameraBlock::setInt32At(bytes, MaxConnectionsOffset, v); }
    quint8 transferMode() const { return bytes[TransferModeOffset]; }
    void setTransferMode(quint8 v) { bytes[TransferModeOffset] = v; }
    // MAC text, parts separated by ":".
    QByteArray macText() const { return CameraBlock::textField(bytes + MacOffset, MacSize); }
    bool setMacText(const QByteArray &mac) { return CameraBlock::setTextField(bytes + MacOffset, MacSize, mac); }
};

// DNS servers, command 43.
struct SDK_NetDNSConfig
{
    static constexpr int Size = 8;
    static constexpr int PrimaryOffset = 0;
    static constexpr int SecondaryOffset = 4;

    unsigned char bytes[Size];

    unsigned char *primary() { return bytes + PrimaryOffset; }
    const unsigned char *primary() const { return bytes + PrimaryOffset; }
    unsigned char *secondary() { return bytes + SecondaryOffset; }
    const unsigned char *secondary() const { return bytes + SecondaryOffset; }
};

// DHCP of every interface, command 37; byte 0 switches it for the camera's interface.
struct SDK_NetDHCPConfigAll
{
    static constexpr int Size = 132;
    static constexpr int EnableOffset = 0;

    unsigned char bytes[Size];

    bool dhcpEnabled() const { return bytes[EnableOffset] != 0; }
    void setDhcpEnabled(bool on) { bytes[EnableOffset] = on ? 1 : 0; }
};

// Network service order, command 107 (kept, passed through).
struct SDK_NetOrderConfig
{
    static constexpr int Size = 64;
    unsigned char bytes[Size];
};

// Network order function, command 108 (kept, passed through).
struct SDK_NetOrderFunction
{
    static constexpr int Size = 1;
    unsigned char bytes[Size];
};

// What a login reports about the camera.
struct H264_DVR_DEVICEINFO
{
    static constexpr int Size = 512;
    static constexpr int FirmwareOffset = 0;
    static constexpr int FirmwareSize = 64;
    static constexpr int SerialOffset = 224;
    static constexpr int SerialSize = 64;
    static constexpr int ChannelCountOffset = 288;
    static constexpr int ExtraChannelCountOffset = 324;
    static constexpr int DeviceTypeOffset = 332;
    static constexpr int BuildNumberOffset = 424;
    // Device type of the cameras the panel treats as the special kind.
    static constexpr qint32 SpecialCameraType = 2;

    unsigned char bytes[Size];

    QByteArray firmware() const { return CameraBlock::textField(bytes + FirmwareOffset, FirmwareSize); }
    bool setFirmware(const QByteArray &t) { return CameraBlock::setTextField(bytes + FirmwareOffset, FirmwareSize, t); }
    QByteArray serialNumber() const { return CameraBlock::textField(bytes + SerialOffset, SerialSize); }
    bool setSerialNumber(const QByteArray &t) { return CameraBlock::setTextField(bytes + SerialOffset, SerialSize, t); }
    qint32 channelCount() const { return CameraBlock::int32At(bytes, ChannelCountOffset); }
    void setChannelCount(qint32 v) { CameraBlock::setInt32At(bytes, ChannelCountOffset, v); }
    qint32 extraChannelCount() const { return CameraBlock::int32At(bytes, ExtraChannelCountOffset); }
    void setExtraChannelCount(qint32 v) { CameraBlock::setInt32At(bytes, ExtraChannelCountOffset, v); }
    qint32 deviceType() const { return CameraBlock::int32At(bytes, DeviceTypeOffset); }
    void setDeviceType(qint32 v) { CameraBlock::setInt32At(bytes, DeviceTypeOffset, v); }
    qint32 buildNumber() const { return CameraBlock::int32At(bytes, BuildNumberOffset); }
    void setBuildNumber(qint32 v) { CameraBlock::setInt32At(bytes, BuildNumberOffset, v); }
};

// One account, 6536 bytes: rights, group, memo, name, stored password, two flags.
struct CameraAccountRecord
{
    static constexpr int Size = 6536;
    static constexpr int RightsCountOffset = 0;
    static constexpr int RightsOffset = 4;
    static constexpr int RightSize = 32;
    static constexpr int MaxRights = 200;
    static constexpr int GroupOffset = 6404;
    static constexpr int MemoOffset = 6436;
    static constexpr int NameOffset = 6468;
    static constexpr int PasswordOffset = 6500;
    static constexpr int FirstFlagOffset = 6532;
    static constexpr int SecondFlagOffset = 6533;

    unsigned char bytes[Size];

    qint32 rightsCount() const { return CameraBlock::int32At(bytes, RightsCountOffset); }
    // The right names, at most MaxRights however large the stored count is.
    QList<QByteArray> rights() const;
    // Sets count and names; false when there are too many or a name does not fit.
    bool setRights(const QList<QByteArray> &names);
    QByteArray group() const { return CameraBlock::textField(bytes + GroupOffset, CameraBlock::NameFieldSize); }
    bool setGroup(const QByteArray &t)
    {
        return CameraBlock::setTextField(bytes + GroupOffset, CameraBlock::NameFieldSize, t);
    }
    QByteArray memo() const { return CameraBlock::textField(bytes + MemoOffset, CameraBlock::NameFieldSize); }
    bool setMemo(const QByteArray &t)
    {
        return CameraBlock::setTextField(bytes + MemoOffset, CameraBlock::NameFieldSize, t);
    }
    QByteArray name() const { return CameraBlock::textField(bytes + NameOffset, CameraBlock::NameFieldSize); }
    bool setName(const QByteArray &t)
    {
        return CameraBlock::setTextField(bytes + NameOffset, CameraBlock::NameFieldSize, t);
    }
    QByteArray password() const { return CameraBlock::textField(bytes + PasswordOffset, CameraBlock::NameFieldSize); }
    bool setPassword(const QByteArray &t)
    {
        return CameraBlock::setTextField(bytes + PasswordOffset, CameraBlock::NameFieldSize, t);
    }
};

// The account list of command 1: a count at 329808 and room for 60 records after it.
// The bytes before the count are the camera's and are not interpreted.
namespace CameraAccounts {
constexpr int BlockSize = 721972;
constexpr int CountOffset = 329808;
constexpr int RecordsOffset = 329812;
constexpr int MaxRecords = 60;
constexpr int recordOffset(int index)
{
    return RecordsOffset + index * CameraAccountRecord::Size;
}
static_assert(recordOffset(MaxRecords) == BlockSize, "account records fill the block");
} // namespace CameraAccounts

// Rename request, command 3: the new name, then the whole account record.
namespace CameraRenameRequest {
constexpr int NameOffset = 0;
constexpr int RecordOffset = 32;
constexpr int Size = 6568;
} // namespace CameraRenameRequest

// Password change, command 8: account name, old and new password in stored form.
namespace CameraPasswordChange {
constexpr int NameOffset = 0;
constexpr int OldPasswordOffset = 32;
constexpr int NewPasswordOffset = 64;
constexpr int Size = 96;
} // namespace CameraPasswordChange

// On-screen display: block A (command 82) is passed through; block B (command 30) holds
// the two flags and the channel title.
namespace CameraDisplay {
constexpr int SizeA = 16;
constexpr int SizeB = 23040;
constexpr int ShowTitleOffset = 249;
constexpr int ShowTimeOffset = 277;
constexpr int TitleOffset = 280;
constexpr int TitleSize = 64;
} // namespace CameraDisplay

// Image parameters: a header (command 95) and one record per channel (command 94).
namespace CameraParams {
constexpr int HeaderSize = 176;
constexpr int RecordSize = 84;
constexpr int IrcutModeOffset = 56;
constexpr int MaxChannels = 64;
} // namespace CameraParams

// One channel's image parameters, command 94.
struct vCameraParamAll
{
    unsigned char bytes[CameraParams::RecordSize];

    qint32 ircut_mode() const { return CameraBlock::int32At(bytes, CameraParams::IrcutModeOffset); }
    void setIrcut_mode(qint32 v) { CameraBlock::setInt32At(bytes, CameraParams::IrcutModeOffset, v); }
};

static_assert(sizeof(SDK_CONFIG_NET_COMMON) == 144, "network block size");
static_assert(sizeof(SDK_NetDNSConfig) == 8, "DNS block size");
static_assert(sizeof(SDK_NetDHCPConfigAll) == 132, "DHCP block size");
static_assert(sizeof(SDK_NetOrderConfig) == 64, "order block size");
static_assert(sizeof(SDK_NetOrderFunction) == 1, "order function size");
static_assert(sizeof(H264_DVR_DEVICEINFO) == H264_DVR_DEVICEINFO::Size, "device information size");
static_assert(sizeof(CameraAccountRecord) == 6536, "account record size");
static_assert(sizeof(vCameraParamAll) == 84, "camera parameter record size");
