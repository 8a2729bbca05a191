/*
 * Encodes and decodes the framed protocol the camera calls travel over. A frame carries a fixed
 * header (tag, version, type, a two-byte zero field, sequence number, payload length) and then a
 * payload. Every multi-byte number is big-endian. Each encode function builds a body with the put
 * helpers, and its decode function reads it back with Reader, giving nullopt unless the payload is
 * consumed exactly. decodeFrame works on a receive buffer that grows: NeedMore until a whole frame
 * is there, Invalid on a bad tag, version or length, otherwise the frame and the bytes it used.
 * blockSize gives the fixed data-block size of each SDK command.
 */
#include "camera/cameraprotocol.h"
#include "camera/camerablocks.h"

#include <QtEndian>

#include <cstring>

namespace CameraSdk {

// The size comes from each block type's Size constant; a command not listed gives 0.
int blockSize(int command)
{
    switch (command) {
    case CmdAccounts:
        return CameraAccounts::BlockSize;
    case CmdAddAccount:
        return CameraAccountRecord::Size;
    case CmdRenameAccount:
        return CameraRenameRequest::Size;
    case CmdChangePassword:
        return CameraPasswordChange::Size;
    case CmdNetCommon:
        return SDK_CONFIG_NET_COMMON::Size;
    case CmdDisplay:
        return CameraDisplay::SizeB;
    case CmdDhcp:
        return SDK_NetDHCPConfigAll::Size;
    case CmdDns:
        return SDK_NetDNSConfig::Size;
    case CmdDisplayShort:
        return CameraDisplay::SizeA;
    case CmdCameraParams:
        return CameraParams::RecordSize;
    case CmdCameraParamHeader:
        return CameraParams::HeaderSize;
    case CmdNetOrder:
        return SDK_NetOrderConfig::Size;
    case CmdNetOrderFunction:
        return SDK_NetOrderFunction::Size;
    }
    return 0;
}

} // namespace CameraSdk

namespace CameraProtocol {

namespace {

// Big-endian, the order Reader and decodeFrame read back: 0x1234 becomes the bytes 12 34.
void putU16(QByteArray *out, quint16 v)
{
    uchar b[2];
    qToBigEndian(v, b);
    out->append(reinterpret_cast<const char *>(b), 2);
}

void putU32(QByteArray *out, quint32 v)
{
    uchar b[4];
    qToBigEndian(v, b);
    out->append(reinterpret_cast<const char *>(b), 4);
}

// The signed value's bit pattern goes out unchanged, so -1 is sent as FF FF FF FF and Reader::i32
// turns it back into -1.
void putI32(QByteArray *out, qint32 v)
{
    putU32(out, quint32(v));
}

// Bounds-checked reading of a payload: every read fails once the data runs out, and
// nothing is read past the end.
class Reader
{
public:
    // Keeps a reference, not a copy, so the payload must outlive the Reader; each decoder here
    // reads its own parameter within the call.
    explicit Reader(const QByteArray &data)
        : m_data(data)
    {
    }

    bool u16(quint16 *v)
    {
        if (remaining() < 2)
            return fail();
        *v = qFromBigEndian<quint16>(m_data.constData() + m_pos);
        m_pos += 2;
        return true;
    }
    bool u32(quint32 *v)
    {
        if (remaining() < 4)
            return fail();
        *v = qFromBigEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool i32(qint32 *v)
    {
        quint32 u = 0;
        if (!u32(&u))
            return false;
        *v = qint32(u);
        return true;
    }
    // A negative count fails just like one past the end, so a length field can never move the
    // position backwards.
    bool bytes(int count, QByteArray *out)
    {
        if (count < 0 || remaining() < count)
            return fail();
        *out = m_data.mid(m_pos, count);
        m_pos += count;
        return true;
    }
    // A 16-bit length, then that many bytes. A length above limit fails even when the bytes are
    // there, so a decoded field is never longer than the encoder would write.
    bool shortString(int limit, QByteArray *out)
    {
        quint16 n = 0;
        if (!u16(&n) || n > limit)
            return fail();
        return bytes(n, out);
    }
    // The 32-bit length is checked against MaxPayload before it is cast to int for bytes().
    bool longBytes(QByteArray *out)
    {
        quint32 n = 0;
        if (!u32(&n) || n > MaxPayload)
            return fail();
        return bytes(int(n), out);
    }
    // True when every read succeeded and the payload held nothing more.
    bool finished() const { return m_ok && m_pos == m_data.size(); }

private:
    int remaining() const { return m_data.size() - m_pos; }
    // Failure is sticky: a later read may still succeed on its own, but finished() stays false.
    // This is why the decoders can call each read without checking it.
    bool fail()
    {
        m_ok = false;
        return false;
    }

    const QByteArray &m_data;
    int m_pos = 0;
    bool m_ok = true;
};

} // namespace

bool Frame::operator==(const Frame &o) const
{
    return type == o.type && sequence == o.sequence && payload == o.payload;
}

// The type shows as two zero-padded hex digits: type 10 prints as type=0x0a.
QString Frame::toString() const
{
    return QStringLiteral("type=0x%1 seq=%2 payload=%3 bytes")
        .arg(type, 2, 16, QLatin1Char('0'))
        .arg(sequence)
        .arg(payload.size());
}

// Writes the header in the order decodeFrame reads it: tag, version byte, type byte, two zero
// bytes, sequence, payload length, then the payload.
QByteArray encodeFrame(const Frame &frame)
{
    QByteArray out;
    out.reserve(HeaderSize + frame.payload.size());
    out.append(Magic, MagicSize);
    out.append(char(Version));
    out.append(char(frame.type));
    // Two bytes that decodeFrame skips; always sent as zero.
    putU16(&out, 0);
    putU32(&out, frame.sequence);
    putU32(&out, quint32(frame.payload.size()));
    out.append(frame.payload);
    return out;
}

FrameDecode decodeFrame(const QByteArray &buffer)
{
    return decodeFrame(buffer, 0);
}

// Looks at the bytes from offset on, so a caller can walk a buffer frame by frame without copying.
FrameDecode decodeFrame(const QByteArray &buffer, int offset)
{
    FrameDecode d;
    Q_ASSERT(offset >= 0 && offset <= buffer.size());
    const char *data = buffer.constData() + offset;
    const int have = buffer.size() - offset;
    // Only as much of the tag as has arrived is compared. A buffer holding a correct start of the
    // tag, or nothing at all, is not rejected and ends in NeedMore.
    const int magicBytes = qMin(have, MagicSize);
    if (std::memcmp(data, Magic, size_t(magicBytes)) != 0) {
        d.status = FrameDecode::Invalid;
        d.error = QStringLiteral("no frame tag");
        return d;
    }
    // The version is checked as soon as its byte is there, so a foreign stream is refused before a
    // whole header has arrived.
    if (have > MagicSize && quint8(data[MagicSize]) != Version) {
        d.status = FrameDecode::Invalid;
        d.error = QStringLiteral("unknown version %1").arg(quint8(data[MagicSize]));
        return d;
    }
    if (have < HeaderSize) {
        d.status = FrameDecode::NeedMore;
        return d;
    }
    // The length is read at offset 12, after the sequence at 8. Its limit is checked before the
    // wait for the payload, so an oversized length is refused at once instead of being waited for.
    const quint32 length = qFromBigEndian<quint32>(data + 12);
    if (length > MaxPayload) {
        d.status = FrameDecode::Invalid;
        d.error = QStringLiteral("payload of %1 bytes is too large").arg(length);
        return d;
    }
    // have is at least HeaderSize here, so the difference is never negative. A length of 20 with
    // 12 payload bytes present gives NeedMore.
    if (quint32(have - HeaderSize) < length) {
        d.status = FrameDecode::NeedMore;
        return d;
    }
    d.status = FrameDecode::Complete;
    d.frame.type = quint8(data[5]);
    d.frame.sequence = qFromBigEndian<quint32>(data + 8);
    d.frame.payload = QByteArray(data + HeaderSize, int(length));
    // The caller drops this many bytes, or decodes the next frame at offset plus consumed.
    d.consumed = HeaderSize + int(length);
    return d;
}

bool LoginRequestBody::operator==(const LoginRequestBody &o) const
{
    return userName == o.userName && passwordDigest == o.passwordDigest;
}

// Each field is cut to MaxLoginField bytes so its length fits the 16-bit field and
// decodeLoginRequest, which refuses longer fields, accepts it.
QByteArray encodeLoginRequest(const LoginRequestBody &body)
{
    QByteArray out;
    const QByteArray user = body.userName.left(MaxLoginField);
    const QByteArray digest = body.passwordDigest.left(MaxLoginField);
    putU16(&out, quint16(user.size()));
    out.append(user);
    putU16(&out, quint16(digest.size()));
    out.append(digest);
    return out;
}

// A failed read or any trailing byte leaves finished() false and gives nullopt.
std::optional<LoginRequestBody> decodeLoginRequest(const QByteArray &payload)
{
    Reader r(payload);
    LoginRequestBody b;
    r.shortString(MaxLoginField, &b.userName);
    r.shortString(MaxLoginField, &b.passwordDigest);
    if (!r.finished())
        return std::nullopt;
    return b;
}

bool LoginAnswerBody::operator==(const LoginAnswerBody &o) const
{
    return result == o.result && deviceInfo == o.deviceInfo;
}

// The result code, then the device info as a 32-bit length and its bytes, read back by longBytes.
QByteArray encodeLoginAnswer(const LoginAnswerBody &body)
{
    QByteArray out;
    putI32(&out, body.result);
    putU32(&out, quint32(body.deviceInfo.size()));
    out.append(body.deviceInfo);
    return out;
}

std::optional<LoginAnswerBody> decodeLoginAnswer(const QByteArray &payload)
{
    Reader r(payload);
    LoginAnswerBody b;
    r.i32(&b.result);
    r.longBytes(&b.deviceInfo);
    if (!r.finished())
        return std::nullopt;
    return b;
}

bool ReadRequestBody::operator==(const ReadRequestBody &o) const
{
    return command == o.command && channel == o.channel && bufferSize == o.bufferSize && timeoutMs == o.timeoutMs;
}

// Always 16 bytes: command, channel, buffer size and time-out, four bytes each.
QByteArray encodeReadRequest(const ReadRequestBody &body)
{
    QByteArray out;
    putI32(&out, body.command);
    putI32(&out, body.channel);
    putU32(&out, body.bufferSize);
    putU32(&out, body.timeoutMs);
    return out;
}

std::optional<ReadRequestBody> decodeReadRequest(const QByteArray &payload)
{
    Reader r(payload);
    ReadRequestBody b;
    r.i32(&b.command);
    r.i32(&b.channel);
    r.u32(&b.bufferSize);
    r.u32(&b.timeoutMs);
    if (!r.finished())
        return std::nullopt;
    return b;
}

bool ReadAnswerBody::operator==(const ReadAnswerBody &o) const
{
    return result == o.result && data == o.data;
}

QByteArray encodeReadAnswer(const ReadAnswerBody &body)
{
    QByteArray out;
    putI32(&out, body.result);
    putU32(&out, quint32(body.data.size()));
    out.append(body.data);
    return out;
}

std::optional<ReadAnswerBody> decodeReadAnswer(const QByteArray &payload)
{
    Reader r(payload);
    ReadAnswerBody b;
    r.i32(&b.result);
    r.longBytes(&b.data);
    if (!r.finished())
        return std::nullopt;
    return b;
}

bool WriteRequestBody::operator==(const WriteRequestBody &o) const
{
    return command == o.command && channel == o.channel && timeoutMs == o.timeoutMs && data == o.data;
}

// The data goes last, after its 32-bit length, in the same order decodeWriteRequest reads.
QByteArray encodeWriteRequest(const WriteRequestBody &body)
{
    QByteArray out;
    putI32(&out, body.command);
    putI32(&out, body.channel);
    putU32(&out, body.timeoutMs);
    putU32(&out, quint32(body.data.size()));
    out.append(body.data);
    return out;
}

std::optional<WriteRequestBody> decodeWriteRequest(const QByteArray &payload)
{
    Reader r(payload);
    WriteRequestBody b;
    r.i32(&b.command);
    r.i32(&b.channel);
    r.u32(&b.timeoutMs);
    r.longBytes(&b.data);
    if (!r.finished())
        return std::nullopt;
    return b;
}

bool ControlRequestBody::operator==(const ControlRequestBody &o) const
{
    return action == o.action && timeoutMs == o.timeoutMs;
}

// Always 8 bytes: the action, then the time-out.
QByteArray encodeControlRequest(const ControlRequestBody &body)
{
    QByteArray out;
    putI32(&out, body.action);
    putU32(&out, body.timeoutMs);
    return out;
}

std::optional<ControlRequestBody> decodeControlRequest(const QByteArray &payload)
{
    Reader r(payload);
    ControlRequestBody b;
    r.i32(&b.action);
    r.u32(&b.timeoutMs);
    if (!r.finished())
        return std::nullopt;
    return b;
}

// A payload of only the four-byte result code.
QByteArray encodeResult(qint32 result)
{
    QByteArray out;
    putI32(&out, result);
    return out;
}

// Any payload other than exactly four bytes gives nullopt.
std::optional<qint32> decodeResult(const QByteArray &payload)
{
    Reader r(payload);
    qint32 v = 0;
    r.i32(&v);
    if (!r.finished())
        return std::nullopt;
    return v;
}

// An answer carries its request's type with the top bit set, so a type of 0x03 would give 0x83. A
// type that is not one of the five requests gives 0.
quint8 answerTypeFor(quint8 requestType)
{
    switch (requestType) {
    case LoginRequest:
    case LogoutRequest:
    case ReadRequest:
    case WriteRequest:
    case ControlRequest:
        return quint8(requestType | 0x80);
    }
    return 0;
}

} // namespace CameraProtocol
