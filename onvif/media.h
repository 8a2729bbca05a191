#pragma once

#include "onvif/onvifstatus.h"
#include "onvif/soaprequest.h"
#include "onvif/xmlelement.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QUrl>

#include <optional>

namespace ONVIF {
class SoapClient;
}

// The media service (trt, version 1.0): profiles, the stream link and the on-screen display.
namespace ONVIF::Media {

struct Profile
{
    QString token;
    QString name;
    QString videoSourceConfigurationToken; // VideoSourceConfiguration's token (what OSDs refer to)
    QString videoSourceToken;              // its SourceToken (what the imaging service takes)
};

// One on-screen display element; what SetOSD writes back is what GetOSDs gave, changed.
struct Osd
{
    QString token;
    QString videoSourceConfigurationToken;
    QString type;                    // "Text", "Image", "Extended"
    QString positionType;            // "UpperLeft", ..., "Custom"
    std::optional<QPointF> position; // for Custom
    QString textType;                // "Plain", "Date", "Time", "DateAndTime"
    QString dateFormat;
    QString timeFormat;
    std::optional<int> fontSize;
    QString plainText;
    // Written back as the camera sent them: this tool does not change them.
    XmlElement fontColor;
    XmlElement backgroundColor;
    QString isPersistentText; // the TextString's attribute, empty when absent

    // Compares the typed fields; the colours by their presence.
    bool operator==(const Osd &o) const;
};

SoapRequest getProfiles();
// RTP unicast over RTSP for the profile.
SoapRequest getStreamUri(const QString &profileToken);
// configurationToken empty: every OSD of the camera.
SoapRequest getOsds(const QString &configurationToken = QString());
SoapRequest setOsd(const Osd &osd);
// A new OSD (the camera names it; the token given is only a suggestion).
SoapRequest createOsd(const Osd &osd);
SoapRequest deleteOsd(const QString &osdToken);

std::optional<QList<Profile>> parseProfiles(const XmlElement &payload);
// The URI exactly as the camera wrote it (cameras put parameters after "&" with no "?").
std::optional<QString> parseStreamUri(const XmlElement &payload);
std::optional<QList<Osd>> parseOsds(const XmlElement &payload);
// One OSD element (GetOSDs' OSDs, SetOSD's OSD); nothing without a token.
std::optional<Osd> parseOsd(const XmlElement &element);
bool parseSetOsd(const XmlElement &payload);
// The token the camera gave the new OSD.
std::optional<QString> parseCreateOsd(const XmlElement &payload);
bool parseDeleteOsd(const XmlElement &payload);

// The stream URI with the account for the player, inserted as "user:password@" after the
// scheme and percent-encoded; everything else stays as the camera wrote it.
QString streamUriWithCredentials(const QString &uri, const QString &username, const QString &password);

Result<QList<Profile>> callGetProfiles(SoapClient &client, const QUrl &media);
Result<QString> callGetStreamUri(SoapClient &client, const QUrl &media, const QString &profileToken);
Result<QList<Osd>> callGetOsds(SoapClient &client, const QUrl &media);
Status callSetOsd(SoapClient &client, const QUrl &media, const Osd &osd);
Result<QString> callCreateOsd(SoapClient &client, const QUrl &media, const Osd &osd);
Status callDeleteOsd(SoapClient &client, const QUrl &media, const QString &osdToken);

} // namespace ONVIF::Media
