#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QMetaType>
#include <QString>

#include <array>
#include <optional>

// UKDCP frames as values. Pure functions only: no sockets, no timers. Both ends use
// them: the tool builds WHO and SETCONF_REQ and reads WHO_RESP and SETCONF_RESP; the
// device simulator does the opposite.
namespace Ukdcp {

constexpr quint16 Port = 5536;
constexpr char Tag[] = "UKDCP";
constexpr int TagSize = 5;
constexpr quint8 Version = 1;
constexpr int HeaderSize = 8;

enum FrameType : quint8 {
    Who = 0x01,
    SetConfReq = 0x02,
    WhoResp = 0xF1,
    SetConfResp = 0xF2,
};

constexpr int WhoSize = 9;
constexpr int SetConfReqSize = 64;
constexpr int WhoRespSize = 87;
constexpr int SetConfRespSize = 9;
constexpr int ServerFieldSize = 32;

enum class HeaderCheck {
    Ok,
    BadTag,     // shorter than the tag, or the tag is not at offset 0
    BadVersion, // tag right, version byte not 1
    TooShort,   // tag and version right, but no type byte
};

// Examines the common header of a received datagram. Never reads past its end.
HeaderCheck checkHeader(const QByteArray &frame);
// The type byte (offset 7); only meaningful when checkHeader() is Ok.
quint8 frameType(const QByteArray &frame);

// Device type codes of WHO_RESP. Each type is one bit, so a WHO's mask is an OR of them
// and a device answers when its type shares a bit with the mask.
enum DeviceType : quint8 {
    TypeVkaIp = 0x01,   // "VKA.IP"
    TypeLorboIp = 0x02, // "LORBO.IP"
};
constexpr quint8 AllDeviceTypes = TypeVkaIp | TypeLorboIp;

// Model numbers of WHO_RESP (see modelName()).
enum Model : quint8 {
    ModelVkaIpR1 = 1,
    ModelVkaIpR4 = 2,
    ModelVkaIpR16 = 3,
    ModelVkaIpC0 = 4,
    ModelVkaIpB2 = 5,
    ModelLrbIpA10 = 6,
    ModelVkaIpB2S = 7,
    ModelLrbIpM1 = 8,
    ModelLrbIpD1 = 9,
};

// --- WHO ------------------------------------------------------------------------------
QByteArray encodeWho(quint8 deviceTypeMask);
// The mask of a WHO, or nothing if the datagram is not a complete WHO.
std::optional<quint8> decodeWho(const QByteArray &frame);

// --- SETCONF_REQ ----------------------------------------------------------------------
struct SetConfRequest
{
    QByteArray mac; // 6 bytes
    quint8 dhcp = 0;
    QByteArray ip; // 4 bytes each, network byte order
    QByteArray netmask;
    QByteArray gateway;
    QByteArray dns;
    quint8 usrp = 0;   // PBX auto-search
    QByteArray server; // the 32-byte field's content up to its first zero byte

    bool operator==(const SetConfRequest &o) const;
};

// Builds the 64-byte frame. Fields shorter than their width are zero-padded; longer ones
// are cut to their width (the panel refuses a server name that does not fit before it
// gets here).
QByteArray encodeSetConfReq(const SetConfRequest &request);
std::optional<SetConfRequest> decodeSetConfReq(const QByteArray &frame);

// --- WHO_RESP -------------------------------------------------------------------------
struct DeviceInfo
{
    QByteArray mac; // 6 bytes
    quint8 type = 0;
    quint8 model = 0;
    QByteArray serial; // text fields: content up to the first zero byte
    QByteArray firmware;
    quint8 hardware = 0;
    quint8 pbxState = 0;
    quint8 writeUnlock = 0;
    quint8 dhcp = 0;
    QByteArray ip; // 4 bytes each
    QByteArray netmask;
    QByteArray gateway;
    QByteArray dns;
    quint8 usrp = 0;
    QByteArray server;

    bool operator==(const DeviceInfo &o) const;
};

QByteArray encodeWhoResp(const DeviceInfo &info);
// Nothing when the datagram is shorter than 87 bytes or is not a WHO_RESP.
std::optional<DeviceInfo> decodeWhoResp(const QByteArray &frame);

// --- SETCONF_RESP ---------------------------------------------------------------------
QByteArray encodeSetConfResp(qint8 result);
// The signed result code, or nothing when the datagram is shorter than 9 bytes.
std::optional<qint8> decodeSetConfResp(const QByteArray &frame);

// --- Tables and conversions -----------------------------------------------------------
QString typeName(quint8 code);      // "VKA.IP", "LORBO.IP", "UNKNOWN DEVICE"
QString modelName(quint8 number);   // model table, signed reading
QString resultMessage(int code);    // "" for 1
QString pbxStateMessage(int state); // the panel's PBX message
bool pbxLoggedIn(int state);        // only state 1

QByteArray ipv4Bytes(const QHostAddress &address); // anything but an IPv4 address gives 0.0.0.0
QByteArray ipv4TextToBytes(const QString &text);   // invalid text gives 0.0.0.0
QString ipv4BytesToText(const QByteArray &bytes);  // 4 bytes, dotted decimal
QByteArray macTextToBytes(const QString &text);    // "00-1a-..." (dashes removed)
// "00:1a:2b:3c:4d:5e"; the device list and the panels join the pairs with "-".
QString macBytesToText(const QByteArray &mac, QChar separator = QLatin1Char(':'));
QByteArray serverNameToField(const QString &name); // UTF-8, zero-padded to 32 bytes

// --- The device record ----------------------------------------------------------------
// One answering intercom as the program keeps it on its way from the searcher through the
// device list to the panel: what its WHO_RESP says and where the answer came from.
struct DeviceRecord
{
    DeviceInfo info;
    QHostAddress sender; // null when not known

    bool operator==(const DeviceRecord &o) const;
};

// The keys of a device record in the order they are filled: the sixteen of a WHO_RESP,
// then the answer's source.
enum class RecordKey : int {
    Mac,
    Type,
    Model,
    ModelNumber,
    Serial,
    Firmware,
    Hardware,
    PbxState,
    WriteUnlock,
    Dhcp,
    Ip,
    Netmask,
    Gateway,
    Dns,
    Usrp,
    Server,
    SenderIp,
};
constexpr int RecordKeyCount = int(RecordKey::SenderIp) + 1;

// The one table of a record's keys: the name of each in the record map, the log lines and
// the device list's roles, and whether the searcher logs it when it takes an answer.
struct RecordKeyName
{
    RecordKey key;
    const char *name;
    bool logged;
};
const std::array<RecordKeyName, RecordKeyCount> &recordKeys();

// A key's value as text: numbers in decimal, addresses dotted, the MAC as "00:1a:...";
// the sender's address is empty when not known.
QString recordText(const DeviceRecord &record, RecordKey key);
// The record as a map from the key names to their texts.
QHash<QString, QString> recordMap(const DeviceRecord &record);

// --- A configuration write ------------------------------------------------------------
// What the panel asks the searcher to write: to which device and the settings it is to
// take. The searcher makes the SETCONF_REQ of it.
struct WriteRequest
{
    QHostAddress target; // the device's current address, where the frame goes
    QByteArray mac;      // the device's MAC, 6 bytes
    bool dhcp = false;
    QHostAddress ip; // anything but an IPv4 address is written as 0.0.0.0
    QHostAddress netmask;
    QHostAddress gateway;
    QHostAddress dns;
    bool usrp = false; // PBX auto-search
    QString server;    // PBX server name

    bool operator==(const WriteRequest &o) const;
};

SetConfRequest setConfRequest(const WriteRequest &request);
QByteArray encodeSetConfReq(const WriteRequest &request);

} // namespace Ukdcp

Q_DECLARE_METATYPE(Ukdcp::DeviceRecord)
Q_DECLARE_METATYPE(Ukdcp::WriteRequest)
