/*
 * Encodes and decodes the cameras' search protocol: a fixed 20-byte search datagram and answers
 * whose text after the header is sorted by its opening into form A, form B or anything else.
 * readAnswer combines classify, bodyText and splitAnswer, then checks the result against the size
 * limits. encodeAnswer builds the reverse datagram for the simulator. Helpers convert the camera's
 * hex notation for addresses and its MAC notations.
 */
#include "onvif/camerasearchcodec.h"

#include <QtEndian>

namespace ONVIF::CameraSearch {

QByteArray searchDatagram()
{
    // The datagram is 20 zero bytes with 0xFF first and the command at offsets 14-15, stored as FA
    // 05.
    QByteArray datagram(HeaderSize, '\0');
    datagram[0] = char(0xFF);
    qToLittleEndian<quint16>(SearchCommand, datagram.data() + 14);
    return datagram;
}

bool isSearchDatagram(const QByteArray &datagram)
{
    // The whole content is compared, so any other length or differing byte, such as an answer's 01
    // at offset 1, is not a search.
    return datagram == searchDatagram();
}

static QString textUpToZero(const QByteArray &bytes)
{
    // With no zero byte, the whole array is read as text.
    const int zero = bytes.indexOf('\0');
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
    // This covers an empty datagram and a looped-back search, which is exactly 20 bytes.
    if (datagram.size() <= HeaderSize)
        return AnswerKind::Dropped;
    const QString text = bodyText(datagram);
    if (text.startsWith(QLatin1String("{ \"Name")))
        return AnswerKind::FormA;
    if (text.startsWith(QLatin1String("{ \"Net")))
        return AnswerKind::FormB;
    return AnswerKind::Soap;
}

QHash<QString, QString> splitAnswer(AnswerKind form, const QString &text, const QString &senderIp)
{
    const bool formA = form == AnswerKind::FormA;
    QString rest = text;
    // remove() takes out every occurrence, not only the leading one. Quotes go before the tail, so
    // the unquoted FormATail matches the tail that encodeAnswer writes as "Ret" : 100, "SessionID"
    // : ...
    rest.remove(formA ? FormAStart : FormBStart);
    rest.remove(QLatin1Char('"'));
    rest.remove(formA ? FormATail : FormBTail);

    QHash<QString, QString> record;
    record.insert(QStringLiteral("SenderIp"), senderIp);
    // For example, HostName : cam, HttpPort : 80 gives two entries. A part without " : " gives a
    // name and a value that are both the whole part, and a repeated name keeps its last value.
    const QStringList parts = rest.split(QStringLiteral(", "));
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QStringLiteral(" : "));
        if (pieces.first() == QLatin1String("SenderIp"))
            continue;
        record.insert(pieces.first(), pieces.last());
    }
    return record;
}

std::optional<QHash<QString, QString>> readAnswer(const QByteArray &datagram, const QString &senderIp,
                                                  AnswerCheck *check)
{
    AnswerCheck result = AnswerCheck::Ok;
    std::optional<QHash<QString, QString>> record;
    const AnswerKind kind = classify(datagram);
    // Size is tested before anything is split, so an oversized datagram never reaches splitAnswer.
    if (datagram.size() > MaxAnswerBytes) {
        result = AnswerCheck::TooLarge;
    } else if (kind == AnswerKind::FormA || kind == AnswerKind::FormB) {
        record = splitAnswer(kind, bodyText(datagram), senderIp);
        // This is counted after repeated names have merged; the +1 is the SenderIp entry.
        if (record->size() > MaxAnswerFields + 1) // and the sender's address
            result = AnswerCheck::TooManyFields;
        for (auto field = record->cbegin(); result == AnswerCheck::Ok && field != record->cend(); ++field) {
            if (field.key().size() > MaxFieldChars || field.value().size() > MaxFieldChars)
                result = AnswerCheck::FieldTooLong;
        }
        // Any failed check drops the whole record. Soap and Dropped datagrams reach this point
        // with no record and Ok.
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
        const QString value = f.quoted ? QLatin1Char('"') + f.value + QLatin1Char('"') : f.value;
        pairs << QLatin1Char('"') + f.name + QStringLiteral("\" : ") + value;
    }
    QString text;
    if (form == AnswerKind::FormB) {
        text = FormBStart + pairs.join(QStringLiteral(", ")) + FormBTail;
    } else {
        text = FormAStart + pairs.join(QStringLiteral(", ")) +
               QStringLiteral(" }, \"Ret\" : %1, \"SessionID\" : \"0x00000000\" }\n").arg(ret);
    }
    QByteArray body = text.toUtf8();
    // The zero byte belongs to the body and is counted in the header's length.
    body.append('\0');

    QByteArray datagram(HeaderSize, '\0');
    datagram[0] = char(0xFF);
    // The 01 at offset 1 is what keeps an answer from equalling the search datagram.
    datagram[1] = char(0x01);
    qToLittleEndian<quint16>(AnswerCommand, datagram.data() + 14);
    // The body length, terminator included, goes at offsets 16-19 in little-endian order.
    qToLittleEndian<quint32>(quint32(body.size()), datagram.data() + 16);
    return datagram + body;
}

QString ipv4ToCameraHex(const QHostAddress &address)
{
    // A non-IPv4 address gives 0 and so "0x00000000". Only the digits are upper-cased; "0x" is
    // added afterwards.
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(qbswap(address.toIPv4Address()), 8, 16, QLatin1Char('0')).toUpper();
}

QHostAddress cameraHexToIpv4(const QString &text)
{
    // Accepted text is exactly "0x" followed by eight hex digits of either case.
    if (!text.startsWith(QLatin1String("0x")) || text.size() != 10)
        return QHostAddress();
    for (int i = 2; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return QHostAddress();
    }
    bool ok = false;
    const quint32 word = text.midRef(2).toUInt(&ok, 16);
    // The swap undoes the camera's byte order, the reverse of ipv4ToCameraHex.
    return ok ? QHostAddress(qbswap(word)) : QHostAddress();
}

QUrl serviceUrl(const QString &xaddrs)
{
    // SectionSkipEmpty makes leading or doubled spaces harmless; empty text gives an empty URL.
    return QUrl(xaddrs.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty), QUrl::TolerantMode);
}

QString macFromEndpoint(const QString &epAddress)
{
    // For "urn:uuid:...-001a2b3c4d5e" this takes "001a2b3c4d5e". A colon can only come from the
    // last part itself, as in "00:1a:2b:3c:4d:5e", whose colons simply become dashes.
    QString mac = epAddress.split(QLatin1Char('-')).constLast();
    if (mac.contains(QLatin1Char(':')))
        return mac.replace(QLatin1Char(':'), QLatin1Char('-'));
    // A "-" after every pair, built in one pass: the text comes from the network and may
    // be long.
    QString paired;
    paired.reserve(mac.size() + mac.size() / 2);
    // "001a2b" becomes "00-1a-2b"; an odd length leaves a single character in the last group.
    for (int i = 0; i < mac.size(); ++i) {
        if (i > 0 && i % 2 == 0)
            paired += QLatin1Char('-');
        paired += mac.at(i);
    }
    return paired;
}

QString macFromSearchAnswer(const QString &mac)
{
    // The copy is needed because replace works in place and the parameter is const.
    QString result = mac;
    return result.replace(QLatin1Char(':'), QLatin1Char('-'));
}

} // namespace ONVIF::CameraSearch
