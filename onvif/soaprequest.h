#pragma once

#include "onvif/wssecurity.h"
#include "onvif/xmlelement.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

#include <memory>

namespace ONVIF {

// One operation to send: its SOAP action and the element that goes into the Body, with its
// namespaces declared on it. Built by the services' pure request builders.
struct SoapRequest
{
    QString action;
    QByteArray body;
};

// Writes a request's body element: the operation in its service's namespace, children in
// that namespace or in the ONVIF schema's (tt). Values are escaped by QXmlStreamWriter.
class SoapBodyWriter
{
public:
    SoapBodyWriter(const QString &serviceNamespace, const QString &operation);

    void start(const QString &namespaceUri, const QString &name);
    void end();
    void text(const QString &namespaceUri, const QString &name, const QString &value);
    void attribute(const QString &name, const QString &value);
    // Writes an element the camera sent, as it was (namespaces, attributes, text,
    // children), for settings a write must give back unchanged.
    void copy(const XmlElement &element);
    // Closes what is open and gives the request.
    SoapRequest finish();

private:
    QString m_action;
    QByteArray m_bytes;
    std::unique_ptr<QXmlStreamWriter> m_writer;
};

// The whole SOAP 1.2 envelope around a body; with a token, its WS-Security header.
QByteArray buildEnvelope(const QByteArray &body, const WsSecurity::UsernameToken *token);

QString boolText(bool value);
// xs:boolean: "true"/"1" or "false"/"0"; anything else is not a boolean.
bool parseBool(const QString &text, bool *ok = nullptr);

} // namespace ONVIF
