#pragma once

#include <QString>

// Namespace names of the ONVIF services and of the envelopes and headers around them.
// Elements are matched by namespace name and local name: cameras use any prefixes.
namespace ONVIF::Ns {

inline const QString Soap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
inline const QString Soap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString Error = QStringLiteral("http://www.onvif.org/ver10/error");
inline const QString Schema = QStringLiteral("http://www.onvif.org/ver10/schema");
inline const QString Device = QStringLiteral("http://www.onvif.org/ver10/device/wsdl");
inline const QString Media = QStringLiteral("http://www.onvif.org/ver10/media/wsdl");
inline const QString Imaging = QStringLiteral("http://www.onvif.org/ver20/imaging/wsdl");
inline const QString Wsse =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd");
inline const QString Wsu =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd");

} // namespace ONVIF::Ns
