#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace ONVIF {

// Well-known names of the discovery protocols the searcher speaks.
namespace Ns {
inline const QString SoapEnvelope = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
inline const QString Addressing = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing");
inline const QString Discovery = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery");
inline const QString NetworkWsdl = QStringLiteral("http://www.onvif.org/ver10/network/wsdl");
// Destination of a probe sent without a discovery proxy.
inline const QString DiscoveryUrn = QStringLiteral("urn:schemas-xmlsoap-org:ws:2005:04:discovery");
} // namespace Ns

// A SOAP 1.2 envelope built as a DOM document. The searcher only builds the
// WS-Discovery Probe with it, but header and body take any children.
class Message : public QObject
{
    Q_OBJECT
public:
    Message(const QHash<QString, QString> &namespaces, QObject *parent);

    QDomElement &headerElement() { return header; }
    QDomElement &bodyElement() { return body; }
    // Appends an element made by makeElement() (or any other document) to the header or
    // the body; the element is copied into this message's document.
    void appendToHeader(const QDomElement &element);
    void appendToBody(const QDomElement &element);

    static QDomElement makeElement(const QString &qualifiedName, const QString &text);
    static QString newUuid();
    // A new Probe, with a new message identifier, for every call.
    static QSharedPointer<Message> buildProbe();
    // The same with the message identifier given ("uuid:..."), so that the caller knows
    // which answers relate to it.
    static QSharedPointer<Message> buildProbe(const QString &messageId);

    // The document text; call once per message (it attaches header and body).
    QString toXmlString();

private:
    QDomDocument document;
    QHash<QString, QString> namespaces;
    QDomElement body;
    QDomElement header;
    QDomElement envelope;
};

} // namespace ONVIF
