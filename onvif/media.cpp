/*
 * Builds media service requests for profiles, stream URIs and on-screen displays, parses their
 * responses, and joins each pair in a call* helper. An OSD read by parseOsd keeps its colour
 * elements and IsPersistentText as the camera sent them, and writeOsd writes them back, so an OSD
 * fetched with GetOSDs can be edited and returned with SetOSD. streamUriWithCredentials puts a
 * percent-encoded account into a stream URI.
 */
#include "onvif/media.h"

#include "onvif/onvifnamespaces.h"
#include "onvif/soapclient.h"

namespace ONVIF::Media {

namespace {
const QString &trt = Ns::Media;
const QString &tt = Ns::Schema;
} // namespace

// fontColor, backgroundColor and isPersistentText are left out of the comparison.
bool Osd::operator==(const Osd &o) const
{
    return token == o.token && videoSourceConfigurationToken == o.videoSourceConfigurationToken && type == o.type &&
           positionType == o.positionType && position == o.position && textType == o.textType &&
           dateFormat == o.dateFormat && timeFormat == o.timeFormat && fontSize == o.fontSize &&
           plainText == o.plainText;
}

SoapRequest getProfiles()
{
    return SoapBodyWriter(trt, QStringLiteral("GetProfiles")).finish();
}

SoapRequest getStreamUri(const QString &profileToken)
{
    SoapBodyWriter w(trt, QStringLiteral("GetStreamUri"));
    w.start(trt, QStringLiteral("StreamSetup"));
    // Asks for an RTP unicast stream carried over RTSP.
    w.text(tt, QStringLiteral("Stream"), QStringLiteral("RTP-Unicast"));
    w.start(tt, QStringLiteral("Transport"));
    w.text(tt, QStringLiteral("Protocol"), QStringLiteral("RTSP"));
    w.end();
    w.end();
    w.text(trt, QStringLiteral("ProfileToken"), profileToken);
    return w.finish();
}

SoapRequest getOsds(const QString &configurationToken)
{
    SoapBodyWriter w(trt, QStringLiteral("GetOSDs"));
    // With an empty token the ConfigurationToken element is left out of the request.
    if (!configurationToken.isEmpty())
        w.text(trt, QStringLiteral("ConfigurationToken"), configurationToken);
    return w.finish();
}

namespace {
// The OSD element of SetOSD and CreateOSD.
void writeOsd(SoapBodyWriter &w, const Osd &osd)
{
    w.start(trt, QStringLiteral("OSD"));
    w.attribute(QStringLiteral("token"), osd.token);
    w.text(tt, QStringLiteral("VideoSourceConfigurationToken"), osd.videoSourceConfigurationToken);
    w.text(tt, QStringLiteral("Type"), osd.type);
    w.start(tt, QStringLiteral("Position"));
    w.text(tt, QStringLiteral("Type"), osd.positionType);
    // Pos is written only when a position is set; otherwise Position carries its Type alone.
    if (osd.position) {
        w.start(tt, QStringLiteral("Pos"));
        w.attribute(QStringLiteral("x"), QString::number(osd.position->x()));
        w.attribute(QStringLiteral("y"), QString::number(osd.position->y()));
        w.end();
    }
    w.end();
    // Only a Text OSD gets a TextString part; other types end after Position.
    if (osd.type == QLatin1String("Text")) {
        w.start(tt, QStringLiteral("TextString"));
        if (!osd.isPersistentText.isEmpty())
            w.attribute(QStringLiteral("IsPersistentText"), osd.isPersistentText);
        w.text(tt, QStringLiteral("Type"), osd.textType);
        if (!osd.dateFormat.isEmpty())
            w.text(tt, QStringLiteral("DateFormat"), osd.dateFormat);
        if (!osd.timeFormat.isEmpty())
            w.text(tt, QStringLiteral("TimeFormat"), osd.timeFormat);
        if (osd.fontSize)
            w.text(tt, QStringLiteral("FontSize"), QString::number(*osd.fontSize));
        // The colour elements are written back as they were read from the camera.
        w.copy(osd.fontColor);
        w.copy(osd.backgroundColor);
        // PlainText is sent only for the Plain text type.
        if (osd.textType == QLatin1String("Plain"))
            w.text(tt, QStringLiteral("PlainText"), osd.plainText);
        w.end();
    }
}
} // namespace

SoapRequest setOsd(const Osd &osd)
{
    SoapBodyWriter w(trt, QStringLiteral("SetOSD"));
    writeOsd(w, osd);
    return w.finish();
}

SoapRequest createOsd(const Osd &osd)
{
    SoapBodyWriter w(trt, QStringLiteral("CreateOSD"));
    writeOsd(w, osd);
    return w.finish();
}

SoapRequest deleteOsd(const QString &osdToken)
{
    SoapBodyWriter w(trt, QStringLiteral("DeleteOSD"));
    w.text(trt, QStringLiteral("OSDToken"), osdToken);
    return w.finish();
}

std::optional<QList<Profile>> parseProfiles(const XmlElement &payload)
{
    if (!payload.is(trt, QStringLiteral("GetProfilesResponse")))
        return std::nullopt;
    QList<Profile> profiles;
    for (const XmlElement &e : payload.children(trt, QStringLiteral("Profiles"))) {
        Profile p;
        p.token = e.attribute(QStringLiteral("token"));
        p.name = e.childText(tt, QStringLiteral("Name"));
        const XmlElement source = e.child(tt, QStringLiteral("VideoSourceConfiguration"));
        p.videoSourceConfigurationToken = source.attribute(QStringLiteral("token"));
        // A profile without VideoSourceConfiguration gets empty source tokens but is still kept.
        p.videoSourceToken = source.childText(tt, QStringLiteral("SourceToken"));
        // Profiles without a token are dropped, since no later call can name them.
        if (!p.token.isEmpty())
            profiles.append(p);
    }
    return profiles;
}

std::optional<QString> parseStreamUri(const XmlElement &payload)
{
    if (!payload.is(trt, QStringLiteral("GetStreamUriResponse")))
        return std::nullopt;
    const QString uri = payload.child(trt, QStringLiteral("MediaUri")).childText(tt, QStringLiteral("Uri"));
    // An empty Uri counts as a failed parse, so callGetStreamUri never yields an empty string.
    if (uri.isEmpty())
        return std::nullopt;
    return uri;
}

std::optional<Osd> parseOsd(const XmlElement &e)
{
    Osd o;
    o.token = e.attribute(QStringLiteral("token"));
    // An OSD without a token cannot be set or deleted; parseOsds skips it.
    if (o.token.isEmpty())
        return std::nullopt;
    o.videoSourceConfigurationToken = e.childText(tt, QStringLiteral("VideoSourceConfigurationToken"));
    o.type = e.childText(tt, QStringLiteral("Type"));
    const XmlElement position = e.child(tt, QStringLiteral("Position"));
    o.positionType = position.childText(tt, QStringLiteral("Type"));
    const XmlElement pos = position.child(tt, QStringLiteral("Pos"));
    if (!pos.isNull()) {
        bool okX = false;
        bool okY = false;
        const double x = pos.attribute(QStringLiteral("x")).toDouble(&okX);
        const double y = pos.attribute(QStringLiteral("y")).toDouble(&okY);
        // Both coordinates must parse, else position stays unset and writeOsd omits Pos.
        if (okX && okY)
            o.position = QPointF(x, y);
    }
    const XmlElement text = e.child(tt, QStringLiteral("TextString"));
    o.textType = text.childText(tt, QStringLiteral("Type"));
    o.dateFormat = text.childText(tt, QStringLiteral("DateFormat"));
    o.timeFormat = text.childText(tt, QStringLiteral("TimeFormat"));
    bool ok = false;
    const int size = text.childText(tt, QStringLiteral("FontSize")).toInt(&ok);
    // fontSize stays unset when FontSize is missing or not an integer, so writeOsd leaves it out.
    if (ok)
        o.fontSize = size;
    o.plainText = text.childText(tt, QStringLiteral("PlainText"));
    o.fontColor = text.child(tt, QStringLiteral("FontColor"));
    o.backgroundColor = text.child(tt, QStringLiteral("BackgroundColor"));
    o.isPersistentText = text.attribute(QStringLiteral("IsPersistentText"));
    return o;
}

std::optional<QList<Osd>> parseOsds(const XmlElement &payload)
{
    if (!payload.is(trt, QStringLiteral("GetOSDsResponse")))
        return std::nullopt;
    QList<Osd> list;
    for (const XmlElement &e : payload.children(trt, QStringLiteral("OSDs"))) {
        if (const auto osd = parseOsd(e))
            list.append(*osd);
    }
    return list;
}

bool parseSetOsd(const XmlElement &payload)
{
    return payload.is(trt, QStringLiteral("SetOSDResponse"));
}

std::optional<QString> parseCreateOsd(const XmlElement &payload)
{
    if (!payload.is(trt, QStringLiteral("CreateOSDResponse")))
        return std::nullopt;
    // The token may be empty when the response lacks OSDToken.
    return payload.childText(trt, QStringLiteral("OSDToken"));
}

bool parseDeleteOsd(const XmlElement &payload)
{
    return payload.is(trt, QStringLiteral("DeleteOSDResponse"));
}

QString streamUriWithCredentials(const QString &uri, const QString &username, const QString &password)
{
    const int schemeEnd = uri.indexOf(QLatin1String("://"));
    // A URI with no scheme, or one starting with "://", and an empty username both return the URI
    // unchanged.
    if (schemeEnd <= 0 || username.isEmpty())
        return uri;
    const int hostStart = schemeEnd + 3;
    // A URI that already names an account keeps it.
    const int authorityEnd = [&] {
        int end = uri.size();
        for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#'), QLatin1Char('&')}) {
            const int i = uri.indexOf(c, hostStart);
            if (i >= 0 && i < end)
                end = i;
        }
        return end;
    }();
    // An '@' inside the authority means an account is already there.
    if (uri.midRef(hostStart, authorityEnd - hostStart).contains(QLatin1Char('@')))
        return uri;
    const QString userInfo = QString::fromLatin1(QUrl::toPercentEncoding(username)) + QLatin1Char(':') +
                             QString::fromLatin1(QUrl::toPercentEncoding(password)) + QLatin1Char('@');
    return uri.left(hostStart) + userInfo + uri.mid(hostStart);
}

Result<QList<Profile>> callGetProfiles(SoapClient &client, const QUrl &media)
{
    return callService<QList<Profile>>(client, media, getProfiles(), &parseProfiles);
}

Result<QString> callGetStreamUri(SoapClient &client, const QUrl &media, const QString &profileToken)
{
    return callService<QString>(client, media, getStreamUri(profileToken), &parseStreamUri);
}

Result<QList<Osd>> callGetOsds(SoapClient &client, const QUrl &media)
{
    // getOsds() is called with no token here.
    return callService<QList<Osd>>(client, media, getOsds(), &parseOsds);
}

Status callSetOsd(SoapClient &client, const QUrl &media, const Osd &osd)
{
    return callWithoutResult(client, media, setOsd(osd), &parseSetOsd);
}

Result<QString> callCreateOsd(SoapClient &client, const QUrl &media, const Osd &osd)
{
    return callService<QString>(client, media, createOsd(osd), &parseCreateOsd);
}

Status callDeleteOsd(SoapClient &client, const QUrl &media, const QString &osdToken)
{
    return callWithoutResult(client, media, deleteOsd(osdToken), &parseDeleteOsd);
}

} // namespace ONVIF::Media
