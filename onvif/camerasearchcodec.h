#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The cameras' own search protocol as values: the 20-byte search datagram and the text
// answers that carry the "NetWork.NetCommon" block. Pure functions, no sockets; the
// searcher reads answers with them and the device simulator writes them.
namespace ONVIF::CameraSearch {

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

// Splits the text of a form A or form B answer into a device record: "SenderIp" and one
// entry per "name : value" pair, quotes removed, values in the camera's notation.
// The source address always stays: a field calling itself "SenderIp" is ignored, so an
// answer cannot name another host as the camera's address.
QHash<QString, QString> splitAnswer(AnswerKind form, const QString &text, const QString &senderIp);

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
// The record of a form A or form B answer datagram (splitAnswer), unless the answer is
// over one of the limits above; check says which. Nothing, with Ok, for a datagram that
// is no search answer.
std::optional<QHash<QString, QString>> readAnswer(const QByteArray &datagram, const QString &senderIp,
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

// The first of a ProbeMatch's service addresses (XAddrs: space-separated URLs), the one
// the list shows and a session connects to.
QUrl serviceUrl(const QString &xaddrs);

// The MAC as the device list shows it ("-" between bytes): from a ProbeMatch's endpoint
// address (its last "-"-separated part, with ":" or without separators) and from the MAC
// field of a search answer.
QString macFromEndpoint(const QString &epAddress);
QString macFromSearchAnswer(const QString &mac);

} // namespace ONVIF::CameraSearch
