/*
 * Builds outgoing SOAP. SoapBodyWriter streams one operation element into a byte buffer through
 * QXmlStreamWriter; callers add children with start, text and end or with copy, and finish closes
 * everything and yields the action and body. buildEnvelope wraps that body in a SOAP 1.2 envelope,
 * with a WS-Security header when a token is given. boolText and parseBool convert xs:boolean
 * values.
 */
#include "onvif/soaprequest.h"

#include "onvif/onvifnamespaces.h"

namespace ONVIF {

// The action is the namespace, '/', and the operation name.
SoapBodyWriter::SoapBodyWriter(const QString &serviceNamespace, const QString &operation)
    : m_action(serviceNamespace + QLatin1Char('/') + operation)
    , m_writer(std::make_unique<QXmlStreamWriter>(&m_bytes))
{
    // The media and imaging namespaces get their own prefixes; any other namespace is written with
    // "tds".
    QString prefix = QStringLiteral("tds");
    if (serviceNamespace == Ns::Media)
        prefix = QStringLiteral("trt");
    else if (serviceNamespace == Ns::Imaging)
        prefix = QStringLiteral("timg");
    m_writer->writeNamespace(serviceNamespace, prefix);
    m_writer->writeNamespace(Ns::Schema, QStringLiteral("tt"));
    m_writer->writeStartElement(serviceNamespace, operation);
}

void SoapBodyWriter::start(const QString &namespaceUri, const QString &name)
{
    m_writer->writeStartElement(namespaceUri, name);
}

void SoapBodyWriter::end()
{
    m_writer->writeEndElement();
}

void SoapBodyWriter::text(const QString &namespaceUri, const QString &name, const QString &value)
{
    m_writer->writeTextElement(namespaceUri, name, value);
}

void SoapBodyWriter::attribute(const QString &name, const QString &value)
{
    m_writer->writeAttribute(name, value);
}

void SoapBodyWriter::copy(const XmlElement &element)
{
    if (element.isNull())
        return;
    // The reader's depth cap bounds the recursion.
    m_writer->writeStartElement(element.namespaceUri(), element.name());
    for (const XmlElement::Attribute &a : element.attributes()) {
        if (a.namespaceUri.isEmpty())
            m_writer->writeAttribute(a.name, a.value);
        else
            m_writer->writeAttribute(a.namespaceUri, a.name, a.value);
    }
    const QVector<XmlElement> children = element.children();
    // Text is written only for an element without children; text that stands beside children is
    // not copied.
    if (children.isEmpty() && !element.text().isEmpty())
        m_writer->writeCharacters(element.text());
    for (const XmlElement &c : children)
        copy(c);
    m_writer->writeEndElement();
}

SoapRequest SoapBodyWriter::finish()
{
    // No start document was written, so the body has no XML declaration and can go straight into
    // the envelope.
    m_writer->writeEndDocument(); // closes every open element
    return {m_action, m_bytes};
}

QByteArray buildEnvelope(const QByteArray &body, const WsSecurity::UsernameToken *token)
{
    QByteArray header;
    if (token) {
        // This writer declares the same "s" prefix that the literal envelope text uses, so the
        // header's mustUnderstand attribute is written under it.
        QXmlStreamWriter writer(&header);
        writer.writeNamespace(Ns::Soap12, QStringLiteral("s"));
        WsSecurity::writeSecurityHeader(writer, *token, Ns::Soap12);
    }
    QByteArray envelope;
    envelope.reserve(body.size() + header.size() + 256);
    envelope += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<s:Envelope xmlns:s=\"";
    envelope += Ns::Soap12.toUtf8();
    // Without a token the Header element is still written, but empty.
    envelope += "\"><s:Header>";
    envelope += header;
    envelope += "</s:Header><s:Body>";
    // The body is inserted as raw bytes, not escaped again.
    envelope += body;
    envelope += "</s:Body></s:Envelope>";
    return envelope;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Returns false both for "false" and for unrecognised text; only ok tells them apart, e.g. " TRUE
// " gives false with ok false because matching is case-sensitive.
bool parseBool(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    const bool isTrue = t == QLatin1String("true") || t == QLatin1String("1");
    const bool isFalse = t == QLatin1String("false") || t == QLatin1String("0");
    if (ok)
        *ok = isTrue || isFalse;
    return isTrue;
}

} // namespace ONVIF
