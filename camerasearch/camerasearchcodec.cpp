/*
 * Turns the cameras' search protocol into values and back, with no sockets or shared state. On the
 * reading side, readAnswer sizes up a datagram, classify picks its shape from the body's first
 * characters, and splitAnswer turns the text after the 20-byte header into name and value pairs
 * that readAnswer then holds to the size limits. On the writing side, encodeAnswer builds a full
 * header and body for the simulator. The address helpers convert between dotted IPv4 and the
 * cameras' byte-swapped hexadecimal word.
 */
#include "camerasearch/camerasearchcodec.h"

#include <QtEndian>

// A linear scan that returns the first field with this name.
QString CameraSearchAnswer::field(const QString &name) const
{
    for (const Field &f : fields) {
        if (f.first == name)
            return f.second;
    }
    return QString();
}

bool CameraSearchAnswer::hasField(const QString &name) const
{
    for (const Field &f : fields) {
        if (f.first == name)
            return true;
    }
    return false;
}

QHash<QString, QString> CameraSearchAnswer::record() const
{
    QHash<QString, QString> map;
    // Inserted before the fields, so a field named SenderIp would replace it; splitAnswer never
    // keeps such a field.
    map.insert(QStringLiteral("SenderIp"), senderIp);
    for (const Field &f : fields)
        map.insert(f.first, f.second);
    return map;
}

QString CameraSearchAnswer::toString() const
{
    QStringList parts{QStringLiteral("SenderIp=") + senderIp};
    for (const Field &f : fields)
        parts << f.first + QLatin1Char('=') + f.second;
    return QStringLiteral("CameraSearchAnswer(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

char *toString(const CameraSearchAnswer &answer)
{
    // qstrdup allocates with new[], and QTest deletes what toString returns.
    return qstrdup(answer.toString().toUtf8().constData());
}

namespace CameraSearch {

QByteArray searchDatagram()
{
    QByteArray datagram(HeaderSize, '\0');
    datagram[0] = char(0xFF);
    // Little-endian at offsets 14 and 15, so 0x05FA goes out as FA 05.
    qToLittleEndian<quint16>(SearchCommand, datagram.data() + 14);
    return datagram;
}

bool isSearchDatagram(const QByteArray &datagram)
{
    // Whole-array equality: only the exact 20 search bytes match, not a longer datagram with that
    // header.
    return datagram == searchDatagram();
}

static QString textUpToZero(const QByteArray &bytes)
{
    const int zero = bytes.indexOf('\0');
    // With no zero byte, every byte is decoded.
    return QString::fromUtf8(bytes.constData(), zero < 0 ? bytes.size() : zero);
}

QString bodyText(const QByteArray &datagram)
{
    if (datagram.size() <= HeaderSize)
        return QString();
    return textUpToZero(datagram.mid(HeaderSize));
}

QString wholeText(const QByteArray &datagram)
{
    return textUpToZero(datagram);
}

AnswerKind classify(const QByteArray &datagram)
{
    // Checked before any text is read, so our own looped-back search is dropped.
    if (datagram.size() <= HeaderSize)
        return AnswerKind::Dropped;
    const QString text = bodyText(datagram);
    if (text.startsWith(QLatin1String("{ \"Name")))
        return AnswerKind::FormA;
    if (text.startsWith(QLatin1String("{ \"Net")))
        return AnswerKind::FormB;
    return AnswerKind::Soap;
}

CameraSearchAnswer splitAnswer(AnswerKind form, const QString &text, const QString &senderIp)
{
    const bool formA = form == AnswerKind::FormA;
    QString rest = text;
    // Quotes go before the tail because FormATail is written without them: a body ending in "Ret"
    // : 100, "SessionID" : "0x00000000" matches it only once its quotes are gone, and only when
    // Ret is 100.
    rest.remove(formA ? FormAStart : FormBStart);
    rest.remove(QLatin1Char('"'));
    rest.remove(formA ? FormATail : FormBTail);

    CameraSearchAnswer answer;
    answer.senderIp = senderIp;
    // Where each name sits: a name sent twice keeps its place and takes the later value.
    QHash<QString, int> position;
    const QStringList parts = rest.split(QStringLiteral(", "));
    for (const QString &part : parts) {
        // "MAC : 00:11" gives name MAC and value 00:11; a part without " : " becomes both name and
        // value.
        const QStringList pieces = part.split(QStringLiteral(" : "));
        if (pieces.first() == QLatin1String("SenderIp"))
            continue;
        const auto at = position.constFind(pieces.first());
        if (at != position.cend()) {
            answer.fields[*at].second = pieces.last();
        } else {
            position.insert(pieces.first(), answer.fields.size());
            answer.fields << CameraSearchAnswer::Field{pieces.first(), pieces.last()};
        }
    }
    return answer;
}

std::optional<CameraSearchAnswer> readAnswer(const QByteArray &datagram, const QString &senderIp, AnswerCheck *check)
{
    AnswerCheck result = AnswerCheck::Ok;
    std::optional<CameraSearchAnswer> record;
    const AnswerKind kind = classify(datagram);
    // Size is checked first, whatever the kind; Dropped and Soap datagrams within the limit give
    // nothing, with Ok.
    if (datagram.size() > MaxAnswerBytes) {
        result = AnswerCheck::TooLarge;
    } else if (kind == AnswerKind::FormA || kind == AnswerKind::FormB) {
        record = splitAnswer(kind, bodyText(datagram), senderIp);
        if (record->fields.size() > MaxAnswerFields)
            result = AnswerCheck::TooManyFields;
        // The loop runs only while the result is Ok, so too many fields wins over a long field.
        for (auto field = record->fields.cbegin(); result == AnswerCheck::Ok && field != record->fields.cend();
             ++field) {
            if (field->first.size() > MaxFieldChars || field->second.size() > MaxFieldChars)
                result = AnswerCheck::FieldTooLong;
        }
        if (result != AnswerCheck::Ok)
            record.reset();
    }
    if (check)
        *check = result;
    return record;
}

QByteArray encodeAnswer(AnswerKind form, const QList<Field> &fields, int ret)
{
    QStringList pairs;
    for (const Field &f : fields) {
        // Unquoted values carry numbers and booleans as bare text.
        const QString value = f.quoted ? QLatin1Char('"') + f.value + QLatin1Char('"') : f.value;
        pairs << QLatin1Char('"') + f.name + QStringLiteral("\" : ") + value;
    }
    QString text;
    if (form == AnswerKind::FormB) {
        text = FormBStart + pairs.join(QStringLiteral(", ")) + FormBTail;
    } else {
        // Form A writes its own quoted tail carrying the given Ret, not FormATail.
        text = FormAStart + pairs.join(QStringLiteral(", ")) +
               QStringLiteral(" }, \"Ret\" : %1, \"SessionID\" : \"0x00000000\" }\n").arg(ret);
    }
    QByteArray body = text.toUtf8();
    body.append('\0');

    QByteArray datagram(HeaderSize, '\0');
    datagram[0] = char(0xFF);
    // Byte 1 is 0x01 in answers but zero in the search datagram.
    datagram[1] = char(0x01);
    qToLittleEndian<quint16>(AnswerCommand, datagram.data() + 14);
    // The length counts the trailing zero: a body "ab" is recorded as 3.
    qToLittleEndian<quint32>(quint32(body.size()), datagram.data() + 16);
    return datagram + body;
}

QString ipv4ToCameraHex(const QHostAddress &address)
{
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(qbswap(address.toIPv4Address()), 8, 16, QLatin1Char('0')).toUpper();
}

QHostAddress cameraHexToIpv4(const QString &text)
{
    if (!text.startsWith(QLatin1String("0x")) || text.size() != 10)
        return QHostAddress();
    // This check rejects signs, spaces and other text that toUInt might otherwise take.
    for (int i = 2; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return QHostAddress();
    }
    bool ok = false;
    const quint32 word = text.midRef(2).toUInt(&ok, 16);
    return ok ? QHostAddress(qbswap(word)) : QHostAddress();
}

QString macFromSearchAnswer(const QString &mac)
{
    QString result = mac;
    return result.replace(QLatin1Char(':'), QLatin1Char('-'));
}

} // namespace CameraSearch
