/*
 * Implements the byte-level helpers of the camera blocks: zero-terminated text fields,
 * little-endian 32-bit values, addresses as octets in text order, the 8-character stored password
 * form, and the rights list of an account record, which is a count followed by fixed 32-byte name
 * slots.
 */
#include "camera/camerablocks.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace CameraBlock {

QByteArray textField(const unsigned char *field, int size)
{
    const void *zero = std::memchr(field, 0, size_t(size));
    // For a 5-byte field holding "ab", a zero and "cd", the result is "ab"; a field without a zero
    // gives all 5 bytes.
    const int length = zero ? int(static_cast<const unsigned char *>(zero) - field) : size;
    return QByteArray(reinterpret_cast<const char *>(field), length);
}

bool setTextField(unsigned char *field, int size, const QByteArray &text)
{
    // For a 32-byte field, 31 bytes fit and 32 are refused before anything is written, so the old
    // contents stay.
    if (text.size() > size - 1)
        return false;
    // Zero-filling first removes the tail of a longer earlier value.
    std::memset(field, 0, size_t(size));
    std::memcpy(field, text.constData(), size_t(text.size()));
    return true;
}

qint32 int32At(const unsigned char *block, int offset)
{
    return qFromLittleEndian<qint32>(block + offset);
}

void setInt32At(unsigned char *block, int offset, qint32 value)
{
    qToLittleEndian<qint32>(value, block + offset);
}

QHostAddress octetsToAddress(const unsigned char *octets)
{
    // The first octet becomes the most significant byte: octets 192, 168, 1, 10 give 192.168.1.10.
    return QHostAddress(qFromBigEndian<quint32>(octets));
}

void addressToOctets(const QHostAddress &address, unsigned char *octets)
{
    bool ok = false;
    const quint32 value = address.toIPv4Address(&ok);
    qToBigEndian<quint32>(ok ? value : 0, octets);
}

QByteArray passwordDigest(const QByteArray &password)
{
    const QByteArray md5 = QCryptographicHash::hash(password, QCryptographicHash::Md5);
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i) {
        // The 16 MD5 bytes are summed in pairs (0+1, 2+3, up to 14+15), which gives 8 characters.
        // A sum of 75 leaves 13 modulo 62, which maps to 'A'+3 = 'D'.
        const int sum = quint8(md5.at(2 * i)) + quint8(md5.at(2 * i + 1));
        const int r = sum % 62;
        if (r < 10)
            out[i] = char('0' + r);
        else if (r < 36)
            out[i] = char('A' + (r - 10));
        else
            out[i] = char('a' + (r - 36));
    }
    return out;
}

} // namespace CameraBlock

QList<QByteArray> CameraAccountRecord::rights() const
{
    QList<QByteArray> names;
    // A negative count gives no names, and one above 200 gives 200. Reading therefore stays within
    // 4 + 200 * 32 = 6404 bytes, where the group field begins.
    const int count = qBound(0, rightsCount(), MaxRights);
    for (int i = 0; i < count; ++i)
        names << CameraBlock::textField(bytes + RightsOffset + i * RightSize, RightSize);
    return names;
}

bool CameraAccountRecord::setRights(const QList<QByteArray> &names)
{
    // Every name is checked before anything is written, so a refusal leaves the record unchanged.
    if (names.size() > MaxRights)
        return false;
    for (const QByteArray &n : names) {
        if (n.size() > RightSize - 1)
            return false;
    }
    // All 200 slots are cleared so that names from a longer earlier list do not stay behind.
    std::memset(bytes + RightsOffset, 0, size_t(MaxRights * RightSize));
    for (int i = 0; i < names.size(); ++i)
        CameraBlock::setTextField(bytes + RightsOffset + i * RightSize, RightSize, names.at(i));
    CameraBlock::setInt32At(bytes, RightsCountOffset, names.size());
    return true;
}
