#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

#include <optional>

// One camera's answer to the search: where it came from and the fields of its
// "NetWork.NetCommon" block, names and values as the camera wrote them (quotes removed;
// numbers and addresses in the camera's notation, an address as a hexadecimal word).
struct CameraSearchAnswer
{
    using Field = QPair<QString, QString>; // name, value

    QString senderIp;    // the datagram's source address, dotted
    QList<Field> fields; // in the order sent; each name once, a later value replacing the earlier

    // The value of a field; empty when the answer has none.
    QString field(const QString &name) const;
    bool hasField(const QString &name) const;
    // The fields the tool reads, by what they hold.
    QString mac() const { return field(QStringLiteral("MAC")); }         // ":" between bytes
    QString hostIp() const { return field(QStringLiteral("HostIP")); }   // its own address, a hex word
    QString netmask() const { return field(QStringLiteral("Submask")); } // a hex word
    QString gateway() const { return field(QStringLiteral("GateWay")); } // a hex word
    QString udpPort() const { return field(QStringLiteral("UDPPort")); } // the camera's search port
    QString serial() const { return field(QStringLiteral("SN")); }
    QString firmware() const { return field(QStringLiteral("SoftWareVersion")); }

    // The answer as one map of texts, as the log shows it: "SenderIp" and every field.
    QHash<QString, QString> record() const;
    // Every value by its name, for the log and QCOMPARE.
    QString toString() const;

    bool operator==(const CameraSearchAnswer &other) const
    {
        return senderIp == other.senderIp && fields == other.fields;
    }
    bool operator!=(const CameraSearchAnswer &other) const { return !(*this == other); }
};
Q_DECLARE_METATYPE(CameraSearchAnswer)

// What QCOMPARE prints.
char *toString(const CameraSearchAnswer &answer);

// The cameras' own search protocol as values: the 20-byte search datagram and the text
// answers that carry the "NetWork.NetCommon" block. Pure functions, no sockets; the
// searcher reads answers with them and the device simulator writes them.
namespace CameraSearch {

constexpr quint16 SearchPort = 34569;
constexpr quint16 ProbePort = 3702;
constexpr int HeaderSize = 20;
constexpr quint16 SearchCommand = 0x05FA; // 1530
constexpr quint16 AnswerCommand = 0x05FB; // what cameras put in their answer header

// The two shapes of the text a camera answers with (after the header).
inline const QString FormAStart = QStringLiteral("{ \"Name\" : \"NetWork.NetCommon\", \"NetWork.NetCommon\" : { ");
inline const QString FormATail = QStringLiteral(" }, Ret : 100, SessionID : 0x00000000 }\n");
inline const QString FormBStart = QStringLiteral("{ \"NetWork.NetCommon\" : { ");
inline const QString FormBTail = QStringLiteral(" }\n");

// FF, 13 zero bytes, the command FA 05, four zero bytes.
QByteArray searchDatagram();
// True for a datagram of exactly the search's 20 bytes.
bool isSearchDatagram(const QByteArray &datagram);

enum class AnswerKind {
    Dropped, // 20 bytes or fewer: a bare header, e.g. our own search looped back
    FormA,
    FormB,
    Soap, // anything else; the WS-Discovery parser decides what it is worth
};

// Text of the datagram from its 21st byte up to its first zero byte (UTF-8).
QString bodyText(const QByteArray &datagram);
// Text of the whole datagram up to its first zero byte (UTF-8).
QString wholeText(const QByteArray &datagram);
AnswerKind classify(const QByteArray &datagram);

// Splits the text of a form A or form B answer into an answer: one field per
// "name : value" pair, quotes removed, values in the camera's notation. The source address
// always stays: a field calling itself "SenderIp" is ignored, so an answer cannot name
// another host as the camera's address.
CameraSearchAnswer splitAnswer(AnswerKind form, const QString &text, const QString &senderIp);

// What a camera's answer can take: a real one is under 1 KB with about fifteen short
// fields. Anything larger is no camera's, and reading it would only cost time and memory.
constexpr int MaxAnswerBytes = 4096;
constexpr int MaxAnswerFields = 64;
constexpr int MaxFieldChars = 256; // a field's name or value

enum class AnswerCheck {
    Ok,
    TooLarge,      // more than MaxAnswerBytes
    TooManyFields, // more than MaxAnswerFields
    FieldTooLong,  // a name or value longer than MaxFieldChars
};
// The answer in a form A or form B datagram (splitAnswer), unless it is over one of the
// limits above; check says which. Nothing, with Ok, for a datagram that is no search
// answer.
std::optional<CameraSearchAnswer> readAnswer(const QByteArray &datagram, const QString &senderIp,
                                             AnswerCheck *check = nullptr);

// --- The camera's side (device simulator) ----------------------------------------------
struct Field
{
    QString name;
    QString value;
    bool quoted = true; // numbers and booleans go out without quotes
};

// A complete answer datagram: 20-byte header (FF 01 .. command FB 05, body length) and the
// text in form A (with the given Ret) or form B, followed by one zero byte.
QByteArray encodeAnswer(AnswerKind form, const QList<Field> &fields, int ret = 100);

// The cameras write IPv4 addresses as one 32-bit word in hexadecimal, the first address
// byte lowest: 192.0.2.100 is "0x640200C0".
QString ipv4ToCameraHex(const QHostAddress &address);
// The reverse; a null address when the text is not such a word.
QHostAddress cameraHexToIpv4(const QString &text);

// The MAC as the device list shows it ("-" between bytes) from the MAC field of an answer.
QString macFromSearchAnswer(const QString &mac);

} // namespace CameraSearch
