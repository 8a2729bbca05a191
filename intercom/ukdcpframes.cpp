/*
 * Builds and parses the UKDCP frames and turns their fields into text. Every frame is a header
 * (tag, version, length byte, type) followed by fixed-width fields at the offsets below. Encoders
 * cut or zero-pad each field to its width. Decoders first reject, through hasType(), any frame
 * that is too short, has a bad header or has another type, and only then read fields.
 * setConfRequest() links the two sides: the searcher encodes its result, and the writer compares
 * it with what the device reports.
 */
#include "intercom/ukdcpframes.h"

#include <QHostAddress>
#include <QStringList>

namespace Ukdcp {

namespace {

// Field offsets of the frames.
constexpr int OffVersion = 5;
// The length byte counts the bytes after it. For WHO those are the type and the mask, so the
// length is 2.
constexpr int OffLength = 6;
constexpr int OffType = 7;

// Request layout: a 6-byte MAC, the DHCP flag, four 4-byte addresses (bytes 15 to 30), the USRP
// flag, then the server name.
constexpr int ReqMac = 8;
constexpr int ReqDhcp = 14;
constexpr int ReqIp = 15;
constexpr int ReqMask = 19;
constexpr int ReqGateway = 23;
constexpr int ReqDns = 27;
constexpr int ReqUsrp = 31;
constexpr int ReqServer = 32;

// Answer layout: the MAC, the type and model bytes, two zero-padded text fields, four status
// bytes, then the same address, USRP and server block as the request, shifted by 23.
constexpr int RespMac = 8;
constexpr int RespType = 14;
constexpr int RespModel = 15;
constexpr int RespSerial = 16;
constexpr int RespSerialSize = 8;
constexpr int RespFirmware = 24;
constexpr int RespFirmwareSize = 10;
constexpr int RespHardware = 34;
constexpr int RespPbx = 35;
constexpr int RespUnlock = 36;
constexpr int RespDhcp = 37;
constexpr int RespIp = 38;
constexpr int RespMask = 42;
constexpr int RespGateway = 46;
constexpr int RespDns = 50;
constexpr int RespUsrp = 54;
constexpr int RespServer = 55;

// The one byte after the header in SETCONF_RESP.
constexpr int ConfResult = 8;

QByteArray header(quint8 length, FrameType type)
{
    QByteArray h(Tag, TagSize);
    h.append(char(Version)).append(char(length)).append(char(type));
    return h;
}

// Exactly `width` bytes: the value cut or zero-padded.
QByteArray fixed(const QByteArray &value, int width)
{
    QByteArray out = value.left(width);
    // Example: "ab" at width 4 gives "ab\0\0", and a 6-byte value at width 4 keeps its first 4
    // bytes.
    out.append(QByteArray(width - out.size(), '\0'));
    return out;
}

quint8 byteAt(const QByteArray &frame, int offset)
{
    // frame.at() needs an in-range offset; decoders reach this only after hasType() has checked
    // the full size.
    return quint8(frame.at(offset));
}

// A zero-padded text field: its content up to the first zero byte or the field's end.
QByteArray textField(const QByteArray &frame, int offset, int width)
{
    const QByteArray field = frame.mid(offset, width);
    const int zero = field.indexOf('\0');
    // Example: "abc\0\0" gives "abc"; a field with no zero byte is returned whole.
    return zero < 0 ? field : field.left(zero);
}

bool hasType(const QByteArray &frame, FrameType type, int minimumSize)
{
    // The size check comes first, so a header-valid but short frame is still rejected.
    return frame.size() >= minimumSize && checkHeader(frame) == HeaderCheck::Ok && frameType(frame) == type;
}

} // namespace

HeaderCheck checkHeader(const QByteArray &frame)
{
    // Checked in order: the tag, then the version as soon as its byte exists, then the full
    // header. So a short frame with a wrong version reports BadVersion rather than TooShort.
    if (frame.size() < TagSize || !frame.startsWith(QByteArray::fromRawData(Tag, TagSize)))
        return HeaderCheck::BadTag;
    if (frame.size() <= OffVersion)
        return HeaderCheck::TooShort;
    if (byteAt(frame, OffVersion) != Version)
        return HeaderCheck::BadVersion;
    if (frame.size() < HeaderSize)
        return HeaderCheck::TooShort;
    return HeaderCheck::Ok;
}

quint8 frameType(const QByteArray &frame)
{
    // Frames too short to carry a type read as type 0.
    return frame.size() > OffType ? byteAt(frame, OffType) : 0;
}

QByteArray encodeWho(quint8 deviceTypeMask)
{
    return header(2, Who).append(char(deviceTypeMask));
}

std::optional<quint8> decodeWho(const QByteArray &frame)
{
    // The mask is the byte right after the header.
    if (!hasType(frame, Who, WhoSize))
        return std::nullopt;
    return byteAt(frame, HeaderSize);
}

bool SetConfRequest::operator==(const SetConfRequest &o) const
{
    return mac == o.mac && dhcp == o.dhcp && ip == o.ip && netmask == o.netmask && gateway == o.gateway &&
           dns == o.dns && usrp == o.usrp && server == o.server;
}

QByteArray encodeSetConfReq(const SetConfRequest &r)
{
    // The length byte is the frame size minus the bytes up to and including the length byte
    // itself.
    QByteArray frame = header(SetConfReqSize - OffLength - 1, SetConfReq);
    frame += fixed(r.mac, 6);
    frame.append(char(r.dhcp));
    frame += fixed(r.ip, 4);
    frame += fixed(r.netmask, 4);
    frame += fixed(r.gateway, 4);
    frame += fixed(r.dns, 4);
    frame.append(char(r.usrp));
    frame += fixed(r.server, ServerFieldSize);
    // The field widths must add up to the declared frame size.
    Q_ASSERT(frame.size() == SetConfReqSize);
    return frame;
}

std::optional<SetConfRequest> decodeSetConfReq(const QByteArray &frame)
{
    if (!hasType(frame, SetConfReq, SetConfReqSize))
        return std::nullopt;
    SetConfRequest r;
    r.mac = frame.mid(ReqMac, 6);
    r.dhcp = byteAt(frame, ReqDhcp);
    r.ip = frame.mid(ReqIp, 4);
    r.netmask = frame.mid(ReqMask, 4);
    r.gateway = frame.mid(ReqGateway, 4);
    r.dns = frame.mid(ReqDns, 4);
    r.usrp = byteAt(frame, ReqUsrp);
    // The server name is cut at its first zero byte, so padding does not reach callers.
    r.server = textField(frame, ReqServer, ServerFieldSize);
    return r;
}

bool DeviceInfo::operator==(const DeviceInfo &o) const
{
    return mac == o.mac && type == o.type && model == o.model && serial == o.serial && firmware == o.firmware &&
           hardware == o.hardware && pbxState == o.pbxState && writeUnlock == o.writeUnlock && dhcp == o.dhcp &&
           ip == o.ip && netmask == o.netmask && gateway == o.gateway && dns == o.dns && usrp == o.usrp &&
           server == o.server;
}

QByteArray encodeWhoResp(const DeviceInfo &d)
{
    // The same length rule as the request: the bytes after the length byte.
    QByteArray frame = header(WhoRespSize - OffLength - 1, WhoResp);
    frame += fixed(d.mac, 6);
    frame.append(char(d.type)).append(char(d.model));
    frame += fixed(d.serial, RespSerialSize);
    frame += fixed(d.firmware, RespFirmwareSize);
    frame.append(char(d.hardware)).append(char(d.pbxState)).append(char(d.writeUnlock)).append(char(d.dhcp));
    frame += fixed(d.ip, 4);
    frame += fixed(d.netmask, 4);
    frame += fixed(d.gateway, 4);
    frame += fixed(d.dns, 4);
    frame.append(char(d.usrp));
    frame += fixed(d.server, ServerFieldSize);
    Q_ASSERT(frame.size() == WhoRespSize);
    return frame;
}

std::optional<DeviceInfo> decodeWhoResp(const QByteArray &frame)
{
    if (!hasType(frame, WhoResp, WhoRespSize))
        return std::nullopt;
    DeviceInfo d;
    d.mac = frame.mid(RespMac, 6);
    d.type = byteAt(frame, RespType);
    d.model = byteAt(frame, RespModel);
    d.serial = textField(frame, RespSerial, RespSerialSize);
    d.firmware = textField(frame, RespFirmware, RespFirmwareSize);
    d.hardware = byteAt(frame, RespHardware);
    d.pbxState = byteAt(frame, RespPbx);
    d.writeUnlock = byteAt(frame, RespUnlock);
    d.dhcp = byteAt(frame, RespDhcp);
    d.ip = frame.mid(RespIp, 4);
    d.netmask = frame.mid(RespMask, 4);
    d.gateway = frame.mid(RespGateway, 4);
    d.dns = frame.mid(RespDns, 4);
    d.usrp = byteAt(frame, RespUsrp);
    d.server = textField(frame, RespServer, ServerFieldSize);
    return d;
}

QByteArray encodeSetConfResp(qint8 result)
{
    return header(2, SetConfResp).append(char(result));
}

std::optional<qint8> decodeSetConfResp(const QByteArray &frame)
{
    if (!hasType(frame, SetConfResp, SetConfRespSize))
        return std::nullopt;
    // The result is read as signed, so negative codes stay negative.
    return qint8(frame.at(ConfResult));
}

QString typeName(quint8 code)
{
    switch (code) {
    case TypeVkaIp:
        return QStringLiteral("VKA.IP");
    case TypeLorboIp:
        return QStringLiteral("LORBO.IP");
    default:
        return QStringLiteral("UNKNOWN DEVICE");
    }
}

QString modelName(quint8 number)
{
    // The byte is compared as a signed value against the model constants.
    switch (qint8(number)) {
    case ModelVkaIpR1:
        return QStringLiteral("VKA.IP R1");
    case ModelVkaIpR4:
        return QStringLiteral("VKA.IP R4");
    case ModelVkaIpR16:
        return QStringLiteral("VKA.IP R16");
    case ModelVkaIpC0:
        return QStringLiteral("VKA.IP C0");
    case ModelVkaIpB2:
        return QStringLiteral("VKA.IP B2");
    case ModelLrbIpA10:
        return QStringLiteral("LRB.IP A10");
    case ModelVkaIpB2S:
        return QStringLiteral("VKA.IP B2 S");
    case ModelLrbIpM1:
        return QStringLiteral("LRB.IP M1");
    case ModelLrbIpD1:
        return QStringLiteral("LRB.IP D1");
    default:
        return QStringLiteral("UNKNOWN MODEL");
    }
}

// The messages are marked for translation in context "Ukdcp" (QT_TRANSLATE_NOOP, no lookup
// here): the searcher logs them in Polish, the panels translate them for display.
QString resultMessage(int code)
{
    switch (code) {
    // Code 1 is acceptance and carries no message; IntercomWriter treats 1 as success.
    case 1:
        return QString();
    case 2:
        return QString::fromUtf8(QT_TRANSLATE_NOOP(
            "Ukdcp", "Nieprawidłowy MAC (MAC adres w ramce SETCONF_REQ, jest inny od MAC adresu urządzenia)."));
    case 3:
        return QString::fromUtf8(
            QT_TRANSLATE_NOOP("Ukdcp", "Urządzenie nie ma odblokowanego trybu zapisu konfiguracji."));
    // Every other code, negative ones included, gives the generic message.
    default:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("Ukdcp", "Nieznany błąd."));
    }
}

QString pbxStateMessage(int state)
{
    switch (state) {
    case 1:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("Ukdcp", "Połączono z centralą."));
    case 2:
        return QString::fromUtf8(
            QT_TRANSLATE_NOOP("Ukdcp", "Trwa nawiązywanie połączenia... odśwież za kilka sekund."));
    case 3:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("Ukdcp", "Oczekiwanie na autoryzację w centrali."));
    case 4:
        return QString::fromUtf8(
            QT_TRANSLATE_NOOP("Ukdcp", "Brak odpowiedzi z serwera DNS -  sprawdź ustawienia sieciowe"));
    case 5:
        return QString::fromUtf8(
            QT_TRANSLATE_NOOP("Ukdcp", "Serwer DNS nie rozwiązał nazwy - sprawdź popraność wpisanego adresu."));
    case 6:
        return QString::fromUtf8(
            QT_TRANSLATE_NOOP("Ukdcp", "Niezgodny firmware w centrali - centrala nie obsługuje tego urządzenia."));
    case 7:
        return QString::fromUtf8(QT_TRANSLATE_NOOP("Ukdcp", "Brak odpowiedzi z centrali - sprawdź adres centrali."));
    default:
        // Unknown states are not marked for translation and carry their number, for example
        // "Nieznany błąd(9)".
        return QStringLiteral("Nieznany błąd(") + QString::number(state) + QLatin1Char(')');
    }
}

bool pbxLoggedIn(int state)
{
    // Only state 1 counts as logged in; every other state is a waiting or error state.
    return state == 1;
}

QByteArray ipv4Bytes(const QHostAddress &address)
{
    const quint32 value = address.protocol() == QAbstractSocket::IPv4Protocol ? address.toIPv4Address() : 0;
    QByteArray out(4, '\0');
    out[0] = char((value >> 24) & 0xFF);
    out[1] = char((value >> 16) & 0xFF);
    out[2] = char((value >> 8) & 0xFF);
    out[3] = char(value & 0xFF);
    return out;
}

QByteArray ipv4TextToBytes(const QString &text)
{
    return ipv4Bytes(QHostAddress(text));
}

QString ipv4BytesToText(const QByteArray &bytes)
{
    // Written out by hand: four fields of every answer go through here, and the searcher
    // logs each of them.
    char text[16];
    int length = 0;
    for (int i = 0; i < 4; ++i) {
        const int octet = i < bytes.size() ? quint8(bytes.at(i)) : 0;
        if (i > 0)
            text[length++] = '.';
        if (octet >= 100)
            text[length++] = char('0' + octet / 100);
        // The % 10 keeps the tens digit right: 205 gives '2', then 20 % 10 = '0', then '5'.
        if (octet >= 10)
            text[length++] = char('0' + octet / 10 % 10);
        text[length++] = char('0' + octet % 10);
    }
    return QString::fromLatin1(text, length);
}

QByteArray macTextToBytes(const QString &text)
{
    QString hex = text;
    // Only '-' separators are removed. Hex digits are taken in pairs, up to 6 bytes; an odd last
    // digit is dropped, and a pair that is not hex becomes 0.
    hex.remove(QLatin1Char('-'));
    QByteArray out;
    for (int i = 0; i + 1 < hex.size() && out.size() < 6; i += 2)
        out.append(char(hex.midRef(i, 2).toUInt(nullptr, 16)));
    return out;
}

QString macBytesToText(const QByteArray &mac, QChar separator)
{
    // Lower-case digits, with the separator between bytes only; an empty MAC gives an empty
    // string.
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(mac.size() * 3);
    for (int i = 0; i < mac.size(); ++i) {
        if (i > 0)
            text += separator;
        const quint8 byte = quint8(mac.at(i));
        text += QLatin1Char(digits[byte >> 4]);
        text += QLatin1Char(digits[byte & 0x0F]);
    }
    return text;
}

QByteArray serverNameToField(const QString &name)
{
    // UTF-8, then cut or zero-padded to the field width.
    return fixed(name.toUtf8(), ServerFieldSize);
}

bool DeviceRecord::operator==(const DeviceRecord &o) const
{
    // The sender is part of equality, so the same device heard from two addresses gives two
    // unequal records.
    return info == o.info && sender == o.sender;
}

const std::array<RecordKeyName, RecordKeyCount> &recordKeys()
{
    // The names are the keys recordMap() writes, in this order, one per RecordKey.
    static const std::array<RecordKeyName, RecordKeyCount> keys = {{
        {RecordKey::Mac, "ep_address", false},
        {RecordKey::Type, "device_type", false},
        {RecordKey::Model, "device_model", true},
        {RecordKey::ModelNumber, "device_model_int", false},
        {RecordKey::Serial, "device_serial", true},
        {RecordKey::Firmware, "device_fmwVer", true},
        {RecordKey::Hardware, "device_hdwVer", true},
        {RecordKey::PbxState, "device_PBXconnection", true},
        {RecordKey::WriteUnlock, "device_writeUnlock", true},
        {RecordKey::Dhcp, "DHCP", true},
        {RecordKey::Ip, "device_ip", true},
        {RecordKey::Netmask, "device_mask", true},
        {RecordKey::Gateway, "device_gateway", true},
        {RecordKey::Dns, "device_DNS", true},
        {RecordKey::Usrp, "USRP", true},
        {RecordKey::Server, "device_serverPBX", true},
        {RecordKey::SenderIp, "SenderIp", false},
    }};
    return keys;
}

QString recordText(const DeviceRecord &record, RecordKey key)
{
    const DeviceInfo &d = record.info;
    switch (key) {
    case RecordKey::Mac:
        return macBytesToText(d.mac);
    case RecordKey::Type:
        return typeName(d.type);
    case RecordKey::Model:
        return modelName(d.model);
    case RecordKey::ModelNumber:
        return QString::number(d.model);
    case RecordKey::Serial:
        return QString::fromUtf8(d.serial);
    case RecordKey::Firmware:
        return QString::fromUtf8(d.firmware);
    case RecordKey::Hardware:
        return QString::number(d.hardware);
    case RecordKey::PbxState:
        return QString::number(d.pbxState);
    case RecordKey::WriteUnlock:
        return QString::number(d.writeUnlock);
    case RecordKey::Dhcp:
        return QString::number(d.dhcp);
    case RecordKey::Ip:
        return ipv4BytesToText(d.ip);
    case RecordKey::Netmask:
        return ipv4BytesToText(d.netmask);
    case RecordKey::Gateway:
        return ipv4BytesToText(d.gateway);
    case RecordKey::Dns:
        return ipv4BytesToText(d.dns);
    case RecordKey::Usrp:
        return QString::number(d.usrp);
    case RecordKey::Server:
        return QString::fromUtf8(d.server);
    case RecordKey::SenderIp:
        // A record with no sender address gives an empty string, not the text of a null address.
        return record.sender.isNull() ? QString() : record.sender.toString();
    }
    // Reached only for a value outside the enum.
    return QString();
}

QHash<QString, QString> recordMap(const DeviceRecord &record)
{
    QHash<QString, QString> map;
    // Each key gets an entry even when its text is empty.
    for (const RecordKeyName &k : recordKeys())
        map.insert(QLatin1String(k.name), recordText(record, k.key));
    return map;
}

bool WriteRequest::operator==(const WriteRequest &o) const
{
    return target == o.target && mac == o.mac && dhcp == o.dhcp && ip == o.ip && netmask == o.netmask &&
           gateway == o.gateway && dns == o.dns && usrp == o.usrp && server == o.server;
}

SetConfRequest setConfRequest(const WriteRequest &w)
{
    SetConfRequest r;
    r.mac = w.mac;
    // Flags become 0/1, and addresses go through ipv4Bytes(), so a non-IPv4 address becomes zeros.
    // The server stays raw UTF-8 here; padding happens when the frame is encoded.
    r.dhcp = w.dhcp ? 1 : 0;
    r.ip = ipv4Bytes(w.ip);
    r.netmask = ipv4Bytes(w.netmask);
    r.gateway = ipv4Bytes(w.gateway);
    r.dns = ipv4Bytes(w.dns);
    r.usrp = w.usrp ? 1 : 0;
    r.server = w.server.toUtf8();
    return r;
}

QByteArray encodeSetConfReq(const WriteRequest &request)
{
    // The frame the searcher sends for a write.
    return encodeSetConfReq(setConfRequest(request));
}

} // namespace Ukdcp
