// The media service of a simulated camera: one profile over the camera's one video
// source, the link of the RTSP stream the simulator serves, and the two on-screen texts
// of the camera's display block (the title and the clock).

#include "camerablockstore.h"
#include "cameracontrolsimulator.h"
#include "onvifservices.h"
#include "simcamera.h"

#include "camera/camerablocks.h"
#include "camera/cameraprotocol.h"

#include <QUrl>

using namespace CameraSdk;
using Soap::el;

namespace OnvifMediaService {
namespace {

// Arguments of an operation are looked up in the media namespace and the fields nested inside them
// in the schema namespace.
const QString Trt = Soap::MediaNs;
const QString Tt = Soap::SchemaNs;
// These are the only tokens the service knows: one profile, one video source configuration and the
// two OSDs; a request naming any other token is refused.
const QString ProfileToken = QStringLiteral("Profile_1");
const QString SourceConfigToken = QStringLiteral("VideoSourceConfig_1");
const QString TitleOsd = QStringLiteral("OSD_Title");
const QString ClockOsd = QStringLiteral("OSD_DateTime");

// This answer is shared by every operation that names a profile other than Profile_1; as a sender
// fault it goes out with HTTP 400.
OnvifReply noProfile()
{
    return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("The profile does not exist"));
}

// Builds the one profile from the camera's spec, clamping each value, so a missing key gives
// 640x360 at 15 fps and a streamWidth of 5000 becomes 3840. The caller passes the element name
// because GetProfiles and GetProfile name it differently.
QString profileXml(const OnvifCall &call, const QString &element)
{
    const QJsonObject &json = call.camera->spec().json;
    const int width = qBound(64, json.value(QStringLiteral("streamWidth")).toInt(640), 3840);
    const int height = qBound(64, json.value(QStringLiteral("streamHeight")).toInt(360), 2160);
    const int fps = qBound(1, json.value(QStringLiteral("streamFps")).toInt(15), 60);
    // The first arg() fills %1 to %3, then the next three calls fill %4, %5 and %6 in turn; each
    // fills every place its number appears, so the encoder resolution equals the source bounds and
    // GovLength equals the frame rate.
    return QStringLiteral(
               "<%1 token=\"%2\" fixed=\"true\"><tt:Name>MainStream</tt:Name>"
               "<tt:VideoSourceConfiguration token=\"%3\"><tt:Name>VideoSource_1</tt:Name>"
               "<tt:UseCount>1</tt:UseCount><tt:SourceToken>VideoSource_1</tt:SourceToken>"
               "<tt:Bounds x=\"0\" y=\"0\" width=\"%4\" height=\"%5\"/></tt:VideoSourceConfiguration>"
               "<tt:VideoEncoderConfiguration token=\"VideoEncoder_1\"><tt:Name>VideoEncoder_1</tt:Name>"
               "<tt:UseCount>1</tt:UseCount><tt:Encoding>H264</tt:Encoding>"
               "<tt:Resolution><tt:Width>%4</tt:Width><tt:Height>%5</tt:Height></tt:Resolution>"
               "<tt:Quality>4</tt:Quality><tt:RateControl><tt:FrameRateLimit>%6</tt:FrameRateLimit>"
               "<tt:EncodingInterval>1</tt:EncodingInterval><tt:BitrateLimit>1024</tt:BitrateLimit>"
               "</tt:RateControl><tt:H264><tt:GovLength>%6</tt:GovLength><tt:H264Profile>Main</tt:H264Profile>"
               "</tt:H264><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>0.0.0.0</tt:IPv4Address>"
               "</tt:Address><tt:Port>0</tt:Port><tt:TTL>0</tt:TTL><tt:AutoStart>false</tt:AutoStart>"
               "</tt:Multicast><tt:SessionTimeout>PT60S</tt:SessionTimeout></tt:VideoEncoderConfiguration>"
               "</%1>")
        .arg(element, ProfileToken, SourceConfigToken)
        .arg(width)
        .arg(height)
        .arg(fps);
}

// Always answers with the single profile, whatever the request holds.
OnvifReply getProfiles(const OnvifCall &call)
{
    return OnvifReply::ok(QStringLiteral("<trt:GetProfilesResponse>") +
                          profileXml(call, QStringLiteral("trt:Profiles")) +
                          QStringLiteral("</trt:GetProfilesResponse>"));
}

// Only the exact token Profile_1 is found.
OnvifReply getProfile(const OnvifCall &call)
{
    if (call.operation->childText(Trt, QStringLiteral("ProfileToken")) != ProfileToken)
        return noProfile();
    return OnvifReply::ok(QStringLiteral("<trt:GetProfileResponse>") + profileXml(call, QStringLiteral("trt:Profile")) +
                          QStringLiteral("</trt:GetProfileResponse>"));
}

// Gives a link only for RTP-Unicast with a Transport whose Protocol is RTSP, UDP or TCP; all three
// get the same link.
OnvifReply getStreamUri(const OnvifCall &call)
{
    const Soap::Element &op = *call.operation;
    if (op.childText(Trt, QStringLiteral("ProfileToken")) != ProfileToken)
        return noProfile();
    // transport stays null when StreamSetup is missing, and the check below refuses either case
    // before transport is dereferenced.
    const Soap::Element *setup = op.child(Trt, QStringLiteral("StreamSetup"));
    const Soap::Element *transport = setup ? setup->child(Tt, QStringLiteral("Transport")) : nullptr;
    if (!setup || setup->childText(Tt, QStringLiteral("Stream")) != QLatin1String("RTP-Unicast") || !transport)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Unsupported stream setup"));
    static const QStringList protocols{QStringLiteral("RTSP"), QStringLiteral("UDP"), QStringLiteral("TCP")};
    if (!protocols.contains(transport->childText(Tt, QStringLiteral("Protocol"))))
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Unsupported transport"));
    // The camera's own link form, with the asking account and its stored password in it,
    // as the stream server takes it.
    const QString user = QString::fromLatin1(QUrl::toPercentEncoding(call.user));
    // The password part is the account digest read as UTF-8 and percent-encoded like the user, so
    // separators such as '&', '/' or ':' inside either are escaped.
    const QString password =
        QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(call.camera->accountDigest(call.user))));
    const QString form = call.quirks->streamUriAmpersand
                             ? QStringLiteral("rtsp://%1:%2/user=%3&password=%4&channel=1&stream=0.sdp")
                             : QStringLiteral("rtsp://%1:%2/user=%3_password=%4_channel=1_stream=0.sdp?real_stream");
    // The user and password go in last and in one arg() call, because percent-encoded text such as
    // "%2F" would otherwise be taken as a placeholder by a later arg().
    const QString uri = form.arg(call.camera->ip().toString()).arg(call.rtspPort).arg(user, password);
    return OnvifReply::ok(QStringLiteral("<trt:GetStreamUriResponse><trt:MediaUri>") +
                          el(QStringLiteral("tt:Uri"), uri) +
                          QStringLiteral("<tt:InvalidAfterConnect>false</tt:InvalidAfterConnect>"
                                         "<tt:InvalidAfterReboot>false</tt:InvalidAfterReboot>"
                                         "<tt:Timeout>PT0S</tt:Timeout></trt:MediaUri></trt:GetStreamUriResponse>"));
}

// Wraps the raw display block so the OSD handlers read and change its show flags and title in
// place; a nonzero flag byte means shown.
struct Display
{
    QByteArray block; // command 30, as the next restart makes it
    bool showTitle() const { return block.at(CameraDisplay::ShowTitleOffset) != 0; }
    bool showTime() const { return block.at(CameraDisplay::ShowTimeOffset) != 0; }
    QByteArray title() const
    {
        // Reads the TitleSize-byte field that starts at TitleOffset.
        return CameraBlock::textField(reinterpret_cast<const unsigned char *>(block.constData()) +
                                          CameraDisplay::TitleOffset,
                                      CameraDisplay::TitleSize);
    }
};

// Reads the block any later write builds on, so an OSD change still waiting for a restart is seen
// by GetOSDs and kept by further edits; channel -1 matches what writeDisplay writes.
Display display(const OnvifCall &call)
{
    return {call.store->readPendingOrCurrent(CmdDisplay, -1).data};
}

// Builds one OSD element: the clock at UpperRight as DateAndTime with fixed formats, or the title
// at LowerLeft as plain text, both on the one video source configuration.
QString osdXml(const QString &element, const QString &token, bool clock, const QString &title)
{
    const QString text =
        clock ? QStringLiteral("<tt:TextString><tt:Type>DateAndTime</tt:Type>"
                               "<tt:DateFormat>yyyy-MM-dd</tt:DateFormat><tt:TimeFormat>HH:mm:ss</tt:TimeFormat>"
                               "</tt:TextString>")
              : QStringLiteral("<tt:TextString><tt:Type>Plain</tt:Type>") + el(QStringLiteral("tt:PlainText"), title) +
                    QStringLiteral("</tt:TextString>");
    // The text and the closing tag are appended after arg(), so the title is never scanned for
    // %-placeholders.
    return QStringLiteral("<%1 token=\"%2\"><tt:VideoSourceConfigurationToken>%3</tt:VideoSourceConfigurationToken>"
                          "<tt:Type>Text</tt:Type><tt:Position><tt:Type>%4</tt:Type></tt:Position>")
               .arg(element, token, SourceConfigToken,
                    clock ? QStringLiteral("UpperRight") : QStringLiteral("LowerLeft")) +
           text + QStringLiteral("</%1>").arg(element);
}

// An OSD is listed only while its flag is set, so the reply may hold none, one or both. A hidden
// title keeps its text in the block but is not reported.
OnvifReply getOsds(const OnvifCall &call)
{
    const Display d = display(call);
    QString body = QStringLiteral("<trt:GetOSDsResponse>");
    if (d.showTitle())
        body += osdXml(QStringLiteral("trt:OSDs"), TitleOsd, false, QString::fromUtf8(d.title()));
    if (d.showTime())
        body += osdXml(QStringLiteral("trt:OSDs"), ClockOsd, true, QString());
    return OnvifReply::ok(body + QStringLiteral("</trt:GetOSDsResponse>"));
}

// Writes the changed block and, on success, answers with an empty element named after the
// operation, for example <trt:DeleteOSDResponse/>; a refusal from writeCameraBlock is returned
// unchanged.
OnvifReply writeDisplay(const OnvifCall &call, const Display &d)
{
    if (const std::optional<OnvifReply> refused = writeCameraBlock(call, CmdDisplay, -1, d.block))
        return *refused;
    return OnvifReply::ok(QStringLiteral("<trt:%1Response/>").arg(call.operation->name));
}

// The OSD an element describes: the clock for a DateAndTime text, else the title; and
// the title text, when it has one.
bool readOsd(const Soap::Element *osd, bool *clock, QString *title)
{
    // A missing OSD element, or any Type other than Text, is refused.
    if (!osd || osd->childText(Tt, QStringLiteral("Type")) != QLatin1String("Text"))
        return false;
    const Soap::Element *text = osd->child(Tt, QStringLiteral("TextString"));
    // Date or Time alone also count as the clock, though GetOSDs reports it back as DateAndTime.
    const QString type = text ? text->childText(Tt, QStringLiteral("Type")) : QString();
    *clock = type == QLatin1String("DateAndTime") || type == QLatin1String("Date") || type == QLatin1String("Time");
    // An empty or unknown text type returns here, which also covers a missing TextString, so text
    // is non-null on the next line.
    if (!*clock && type != QLatin1String("Plain"))
        return false;
    *title = text->childText(Tt, QStringLiteral("PlainText"));
    // A title must take strictly fewer than TitleSize bytes in UTF-8. The clock's text is read but
    // neither checked nor used.
    return !*clock ? title->toUtf8().size() < CameraDisplay::TitleSize : true;
}

// Serves both SetOSD and CreateOSD. SetOSD must name the token of the kind the body describes,
// while CreateOSD ignores any token and answers with the fixed one. Creating an OSD that is
// already shown just sets its flag again, and a title always replaces the stored text.
OnvifReply setOrCreateOsd(const OnvifCall &call)
{
    const Soap::Element *osd = call.operation->child(Trt, QStringLiteral("OSD"));
    bool clock = false;
    QString title;
    if (!readOsd(osd, &clock, &title))
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("Unsupported OSD"));
    const QString token = osd->attributes.value(QStringLiteral("token"));
    if (call.operation->name == QLatin1String("SetOSD") && token != (clock ? ClockOsd : TitleOsd))
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No such OSD"));
    Display d = display(call);
    if (clock) {
        // Only the flag and, for the title, its text change; every other byte is written back as
        // it was read.
        d.block[CameraDisplay::ShowTimeOffset] = 1;
    } else {
        d.block[CameraDisplay::ShowTitleOffset] = 1;
        CameraBlock::setTextField(reinterpret_cast<unsigned char *>(d.block.data()) + CameraDisplay::TitleOffset,
                                  CameraDisplay::TitleSize, title.toUtf8());
    }
    // CreateOSD's reply must carry the token, so the empty reply from writeDisplay is dropped once
    // its status shows the write went through.
    if (call.operation->name == QLatin1String("CreateOSD")) {
        const OnvifReply r = writeDisplay(call, d);
        if (r.status != 200)
            return r;
        return OnvifReply::ok(QStringLiteral("<trt:CreateOSDResponse>") +
                              el(QStringLiteral("trt:OSDToken"), clock ? ClockOsd : TitleOsd) +
                              QStringLiteral("</trt:CreateOSDResponse>"));
    }
    return writeDisplay(call, d);
}

// Hides an OSD by clearing its flag; the title text is left in the block.
OnvifReply deleteOsd(const OnvifCall &call)
{
    const QString token = call.operation->childText(Trt, QStringLiteral("OSDToken"));
    if (token != TitleOsd && token != ClockOsd)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No such OSD"));
    Display d = display(call);
    d.block[token == ClockOsd ? CameraDisplay::ShowTimeOffset : CameraDisplay::ShowTitleOffset] = 0;
    return writeDisplay(call, d);
}

} // namespace

// Dispatches by operation name through a table built once; a name not in the table answers
// ActionNotSupported.
OnvifReply handle(const OnvifCall &call)
{
    static const QHash<QString, OnvifHandler> handlers{
        {QStringLiteral("GetProfiles"), getProfiles},   {QStringLiteral("GetProfile"), getProfile},
        {QStringLiteral("GetStreamUri"), getStreamUri}, {QStringLiteral("GetOSDs"), getOsds},
        {QStringLiteral("SetOSD"), setOrCreateOsd},     {QStringLiteral("CreateOSD"), setOrCreateOsd},
        {QStringLiteral("DeleteOSD"), deleteOsd},
    };
    const OnvifHandler h = handlers.value(call.operation->name);
    return h ? h(call) : OnvifReply::notSupported();
}

} // namespace OnvifMediaService
