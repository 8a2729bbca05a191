/*
 * Builds a SOAP envelope as a DOM document in two phases. The constructor makes the envelope,
 * header and body elements but leaves them unattached. The append methods import copies of loose
 * elements into header or body. toXmlString() then declares the prefixes, links the three and
 * writes the text. buildProbe() runs these steps for a discovery Probe whose parts all come from
 * the static scratch document.
 */
#include "onvif/message.h"

#include <QUuid>

namespace ONVIF {

Message::Message(const QHash<QString, QString> &namespaces, QObject *parent)
    : QObject(parent)
    , namespaces(namespaces)
{
    // The declaration goes in first as a processing instruction, so it stays ahead of the
    // envelope, which is appended only when the text is written.
    document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"),
                                                              QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));
    envelope = document.createElementNS(Ns::SoapEnvelope, QStringLiteral("soap:Envelope"));
    header = document.createElement(QStringLiteral("soap:Header"));
    body = document.createElement(QStringLiteral("soap:Body"));
}

void Message::appendToHeader(const QDomElement &element)
{
    // importNode with deep set copies the element with all its children into this document; the
    // element handed in stays in its own document.
    header.appendChild(document.importNode(element, true));
}

void Message::appendToBody(const QDomElement &element)
{
    body.appendChild(document.importNode(element, true));
}

QDomElement Message::makeElement(const QString &qualifiedName, const QString &text)
{
    // The scratch document outlives every element made in it: a node keeps a plain pointer
    // to its owner document, so a scratch document that died with this function would
    // leave the element pointing at freed memory when it is imported into a message.
    static QDomDocument scratch;
    QDomElement element = scratch.createElement(qualifiedName);
    if (!text.isEmpty())
        element.appendChild(scratch.createTextNode(text));
    return element;
}

QString Message::newUuid()
{
    return QUuid::createUuid().toString();
}

QSharedPointer<Message> Message::buildProbe()
{
    return buildProbe(QStringLiteral("uuid:") + newUuid());
}

QSharedPointer<Message> Message::buildProbe(const QString &messageId)
{
    QHash<QString, QString> table;
    table.insert(QStringLiteral("a"), Ns::Addressing);
    table.insert(QStringLiteral("d"), Ns::Discovery);
    table.insert(QStringLiteral("dn"), Ns::NetworkWsdl);

    // No QObject parent: the shared pointer alone decides when the message is freed.
    QSharedPointer<Message> message(new Message(table, nullptr));
    message->appendToHeader(makeElement(QStringLiteral("a:Action"), Ns::Discovery + QStringLiteral("/Probe")));
    message->appendToHeader(makeElement(QStringLiteral("a:MessageID"), messageId));
    message->appendToHeader(makeElement(QStringLiteral("a:To"), Ns::DiscoveryUrn));

    QDomElement probe = makeElement(QStringLiteral("d:Probe"), QString());
    probe.appendChild(makeElement(QStringLiteral("d:Types"), QStringLiteral("dn:NetworkVideoTransmitter")));
    probe.appendChild(makeElement(QStringLiteral("d:Scopes"), QString()));
    message->appendToBody(probe);
    return message;
}

QString Message::toXmlString()
{
    // The prefixes in the element names are declared only here, as xmlns attributes on the
    // envelope, so the written text binds them even though the DOM elements were made without a
    // namespace.
    for (auto it = namespaces.cbegin(); it != namespaces.cend(); ++it)
        envelope.setAttribute(QStringLiteral("xmlns:") + it.key(), it.value());
    envelope.appendChild(header);
    envelope.appendChild(body);
    document.appendChild(envelope);
    return document.toString(1);
}

} // namespace ONVIF
