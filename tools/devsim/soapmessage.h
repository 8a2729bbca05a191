#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVector>

#include <optional>

// The simulated cameras' side of SOAP 1.2: a request read into a small element tree, and
// answers and faults written as text. Written for the simulator alone, so that the tool's
// ONVIF client and the cameras cannot share a misreading of the schemas.
namespace Soap {

const QString EnvNs = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
const QString DeviceNs = QStringLiteral("http://www.onvif.org/ver10/device/wsdl");
const QString MediaNs = QStringLiteral("http://www.onvif.org/ver10/media/wsdl");
const QString ImagingNs = QStringLiteral("http://www.onvif.org/ver20/imaging/wsdl");
const QString SchemaNs = QStringLiteral("http://www.onvif.org/ver10/schema");
const QString ErrorNs = QStringLiteral("http://www.onvif.org/ver10/error");
const QString WsseNs =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
const QString WsuNs =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");

// Limits on what a request may hold; the HTTP layer bounds its size.
constexpr int MaxDepth = 24;
constexpr int MaxElements = 2000;

struct Element
{
    QString ns;
    QString name;
    QString text;                       // the element's own character data, trimmed
    QHash<QString, QString> attributes; // by local name
    QVector<Element> children;

    // The first child with this namespace and local name; null when there is none.
    const Element *child(const QString &ns, const QString &name) const;
    QVector<const Element *> childrenNamed(const QString &ns, const QString &name) const;
    // The text of the child, or fallback when it is missing.
    QString childText(const QString &ns, const QString &name, const QString &fallback = QString()) const;
};

struct UsernameToken
{
    QString username;
    QString password;
    QString passwordType; // the Type attribute as sent; empty when absent (PasswordText)
    QByteArray nonce;     // decoded
    QString created;
};

struct Request
{
    std::optional<UsernameToken> token;
    Element operation; // the Body's element
};

// Reads an envelope; nothing (with a reason) for anything that is not a well-formed SOAP
// 1.2 envelope with one element in its Body, for a DTD, and past the limits above.
std::optional<Request> parseRequest(const QByteArray &xml, QString *error);

// A whole envelope around body (elements in the prefixes env, tt, tds, trt, timg, ter).
QByteArray envelope(const QString &body);
// A SOAP 1.2 fault: code "env:Sender" or "env:Receiver", subcode such as "ter:NotAuthorized".
QByteArray fault(const QString &code, const QString &subcode, const QString &reason);

// Escapes text for element content and attribute values.
QString esc(const QString &text);
// <prefix:name>text</prefix:name>, escaped.
QString el(const QString &qname, const QString &text);

} // namespace Soap
