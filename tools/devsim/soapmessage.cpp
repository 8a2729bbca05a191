/*
 * Reads a SOAP 1.2 request into a tree of Element values and writes answers and faults as plain
 * text. parseRequest walks the whole document with QXmlStreamReader and hands the first start
 * element to readElement, which recurses through the children. A count shared across that walk,
 * together with the depth, holds MaxDepth and MaxElements. The envelope must then be an
 * env:Envelope with exactly one element in its Body, and readToken picks the WS-Security
 * UsernameToken out of the Header when there is one. envelope, fault, el and esc build outgoing
 * XML by string concatenation, escaping only the text that goes through esc.
 */
#include "soapmessage.h"

#include <QXmlStreamReader>

namespace Soap {

// A linear search in document order. The returned pointer points into children, so it is valid
// only while this element's children vector is neither changed nor moved.
const Element *Element::child(const QString &childNs, const QString &childName) const
{
    for (const Element &c : children) {
        if (c.name == childName && c.ns == childNs)
            return &c;
    }
    return nullptr;
}

// Matches exactly as child does, but collects every match in document order; the result is empty
// when nothing matches.
QVector<const Element *> Element::childrenNamed(const QString &childNs, const QString &childName) const
{
    QVector<const Element *> out;
    for (const Element &c : children) {
        if (c.name == childName && c.ns == childNs)
            out << &c;
    }
    return out;
}

// A child that is present but has empty text gives that empty text, not fallback.
QString Element::childText(const QString &childNs, const QString &childName, const QString &fallback) const
{
    const Element *c = child(childNs, childName);
    return c ? c->text : fallback;
}

namespace {

// Reads the element the reader stands on (a StartElement) with everything inside it.
bool readElement(QXmlStreamReader &r, Element *out, int depth, int *count, QString *error)
{
    // The count is shared by the whole tree and the root starts at depth 0. For example, the
    // 2001st element anywhere in the document fails, whatever its depth, as does any element
    // nested more than 24 levels below the root.
    if (depth > MaxDepth || ++*count > MaxElements) {
        *error = QStringLiteral("too deep or too many elements");
        return false;
    }
    out->ns = r.namespaceUri().toString();
    out->name = r.name().toString();
    // Attributes are keyed by local name with the prefix dropped, so two attributes that share a
    // local name in different namespaces leave only the later one.
    for (const QXmlStreamAttribute &a : r.attributes())
        out->attributes.insert(a.name().toString(), a.value().toString());
    // Collects character data from between the child elements as well, so mixed content is joined
    // before trimming: " x <b/> y " gives "x  y".
    QString text;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            Element child;
            if (!readElement(r, &child, depth + 1, count, error))
                return false;
            out->children << child;
            break;
        }
        case QXmlStreamReader::Characters:
            text += r.text();
            break;
        // This is the end tag of this element, because each nested element consumes its own end
        // tag in the recursive call.
        case QXmlStreamReader::EndElement:
            out->text = text.trimmed();
            return true;
        // Documents with a DTD or an entity reference are refused outright rather than read.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            *error = QStringLiteral("a DTD or an entity");
            return false;
        default:
            break;
        }
    }
    *error = r.hasError() ? r.errorString() : QStringLiteral("unexpected end");
    return false;
}

// Looks only for Security/UsernameToken in the WSSE namespace, with Created in the WSU namespace.
// Missing parts give empty values, and a token without Password leaves both password and
// passwordType empty.
std::optional<UsernameToken> readToken(const Element &header)
{
    const Element *security = header.child(WsseNs, QStringLiteral("Security"));
    const Element *token = security ? security->child(WsseNs, QStringLiteral("UsernameToken")) : nullptr;
    if (!token)
        return std::nullopt;
    UsernameToken t;
    t.username = token->childText(WsseNs, QStringLiteral("Username"));
    if (const Element *password = token->child(WsseNs, QStringLiteral("Password"))) {
        t.password = password->text;
        t.passwordType = password->attributes.value(QStringLiteral("Type"));
    }
    t.nonce = QByteArray::fromBase64(token->childText(WsseNs, QStringLiteral("Nonce")).toLatin1());
    t.created = token->childText(WsuNs, QStringLiteral("Created"));
    return t;
}

} // namespace

std::optional<Request> parseRequest(const QByteArray &xml, QString *error)
{
    QXmlStreamReader r(xml);
    Element root;
    int count = 0;
    bool haveRoot = false;
    // Keeps reading after the root, so that a DTD, a second top-level element or trailing
    // malformed input still fails the request.
    while (!r.atEnd()) {
        const QXmlStreamReader::TokenType t = r.readNext();
        // Checked here as well as in readElement, because a DTD in the prolog comes before any
        // start element.
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference) {
            *error = QStringLiteral("a DTD or an entity");
            return std::nullopt;
        }
        if (t == QXmlStreamReader::StartElement) {
            if (haveRoot) {
                *error = QStringLiteral("content after the envelope");
                return std::nullopt;
            }
            if (!readElement(r, &root, 0, &count, error))
                return std::nullopt;
            haveRoot = true;
        }
    }
    // Catches well-formedness errors that the loop above only stops at, such as garbage after the
    // root element.
    if (r.hasError()) {
        *error = r.errorString();
        return std::nullopt;
    }
    if (!haveRoot || root.ns != EnvNs || root.name != QLatin1String("Envelope")) {
        *error = QStringLiteral("not a SOAP 1.2 envelope");
        return std::nullopt;
    }
    const Element *body = root.child(EnvNs, QStringLiteral("Body"));
    // The Body must hold exactly one element, which becomes the operation; text directly inside
    // the Body is not counted.
    if (!body || body->children.size() != 1) {
        *error = QStringLiteral("a Body without exactly one element");
        return std::nullopt;
    }
    Request request;
    request.operation = body->children.first();
    // The Header is optional; without it, or without a UsernameToken in it, token stays empty.
    if (const Element *header = root.child(EnvNs, QStringLiteral("Header")))
        request.token = readToken(*header);
    return request;
}

QString esc(const QString &text)
{
    // QString::toHtmlEscaped replaces <, >, & and the double quote, which covers content and
    // values in double quotes.
    return text.toHtmlEscaped();
}

QString el(const QString &qname, const QString &text)
{
    // Only text is escaped and qname goes in verbatim: el("tt:Name", "a<b") gives
    // <tt:Name>a&lt;b</tt:Name>.
    return QLatin1Char('<') + qname + QLatin1Char('>') + esc(text) + QStringLiteral("</") + qname + QLatin1Char('>');
}

QByteArray envelope(const QString &body)
{
    // body is inserted as given, so the caller passes well-formed XML that is already escaped and
    // uses only the six prefixes declared here.
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<env:Envelope xmlns:env=\"%1\" xmlns:tt=\"%2\" xmlns:tds=\"%3\" "
                                       "xmlns:trt=\"%4\" xmlns:timg=\"%5\" xmlns:ter=\"%6\">"
                                       "<env:Body>")
                            .arg(EnvNs, SchemaNs, DeviceNs, MediaNs, ImagingNs, ErrorNs) +
                        body + QStringLiteral("</env:Body></env:Envelope>\n");
    return xml.toUtf8();
}

QByteArray fault(const QString &code, const QString &subcode, const QString &reason)
{
    // code and subcode are inserted verbatim as prefixed names; only reason is escaped.
    return envelope(QStringLiteral("<env:Fault><env:Code><env:Value>") + code +
                    QStringLiteral("</env:Value><env:Subcode><env:Value>") + subcode +
                    QStringLiteral("</env:Value></env:Subcode></env:Code><env:Reason>"
                                   "<env:Text xml:lang=\"en\">") +
                    esc(reason) + QStringLiteral("</env:Text></env:Reason></env:Fault>"));
}

} // namespace Soap
