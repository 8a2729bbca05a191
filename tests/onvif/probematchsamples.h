/*
 * Builds ProbeMatch answers as SOAP envelope strings. probeMatch wraps a match body in an envelope
 * whose header holds a fixed MessageID, a fixed RelatesTo and an Action built from the discovery
 * namespace. match builds one ProbeMatch element. goodProbeMatch joins the two with the Address,
 * Scopes and XAddrs constants. answering puts a probe's message identifier in place of the fixed
 * RelatesTo text.
 */
#pragma once

#include <QString>

// ProbeMatch answers as cameras send them, for the parser and searcher tests.
namespace Samples {

// The multi-argument QString::arg fills %1 with discoveryNs, %2 with addressingNs and %3 with
// matchBody in one pass. %1 appears twice, as the wsdd binding and in the Action, so a different
// discovery namespace changes both. Placeholder-like text inside matchBody is not substituted
// again.
inline QString probeMatch(
    const QString &matchBody,
    const QString &discoveryNs = QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery"),
    const QString &addressingNs = QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
                          "xmlns:wsadis=\"%2\" xmlns:wsdd=\"%1\" xmlns:tdn=\"http://www.onvif.org/ver10/network/wsdl\">"
                          "<SOAP-ENV:Header>"
                          "<wsadis:MessageID>uuid:1419d68a-1dd2-11b2-a105-000000000001</wsadis:MessageID>"
                          "<wsadis:RelatesTo>uuid:{5c8e6a4e-0d7e-4c2a-9b55-6f6b2d1e0a11}</wsadis:RelatesTo>"
                          "<wsadis:Action>%1/ProbeMatches</wsadis:Action>"
                          "</SOAP-ENV:Header>"
                          "<SOAP-ENV:Body><wsdd:ProbeMatches>%3</wsdd:ProbeMatches></SOAP-ENV:Body>"
                          "</SOAP-ENV:Envelope>\n")
        .arg(discoveryNs, addressingNs, matchBody);
}

// With withScopes false, %2 becomes an empty string, so the Scopes element is left out entirely
// instead of being written empty.
inline QString match(const QString &address, const QString &scopes, const QString &xaddrs, bool withScopes = true)
{
    return QStringLiteral("<wsdd:ProbeMatch>"
                          "<wsadis:EndpointReference><wsadis:Address>%1</wsadis:Address></wsadis:EndpointReference>"
                          "<wsdd:Types>tdn:NetworkVideoTransmitter</wsdd:Types>"
                          "%2"
                          "<wsdd:XAddrs>%3</wsdd:XAddrs>"
                          "<wsdd:MetadataVersion>1</wsdd:MetadataVersion>"
                          "</wsdd:ProbeMatch>")
        .arg(address,
             withScopes ? QStringLiteral("<wsdd:Scopes>") + scopes + QStringLiteral("</wsdd:Scopes>") : QString(),
             xaddrs);
}

inline const QString Scopes =
    QStringLiteral("onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/hardware/IPC "
                   "onvif://www.onvif.org/name/Kvarel");
inline const QString Address = QStringLiteral("urn:uuid:2419d68a-2dd2-21b2-a205-001241000001");
inline const QString XAddrs = QStringLiteral("http://192.0.2.100/onvif/device_service");

// The same ProbeMatch answering the probe with the given message identifier.
inline QString answering(QString probeMatchText, const QString &messageId)
{
    // replace works on the by-value copy and changes every occurrence of the fixed RelatesTo text;
    // a document without that text comes back unchanged. The identifier is escaped first, so &, <,
    // > and quotes in it become entity references and the XML stays well-formed.
    return probeMatchText.replace(QStringLiteral("uuid:{5c8e6a4e-0d7e-4c2a-9b55-6f6b2d1e0a11}"),
                                  messageId.toHtmlEscaped());
}

// A service address on loopback, where the searcher tests send from.
inline const QString LoopbackXAddrs = QStringLiteral("http://127.0.0.1/onvif/device_service");

// Uses the default 2005 discovery and 2004 addressing namespaces, with Scopes present.
inline QString goodProbeMatch()
{
    return probeMatch(match(Address, Scopes, XAddrs));
}

} // namespace Samples
