// The imaging service of a simulated camera: the IR cut filter is the ircut_mode of the
// camera's first image parameter record (command 94, channel 0): 0 ON, 1 AUTO, 2 OFF (any
// other value reads as AUTO). Brightness, saturation, contrast and sharpness are kept
// here only.

#include "camerablockstore.h"
#include "cameracontrolsimulator.h"
#include "onvifservices.h"
#include "simcamera.h"

#include "camera/camerablocks.h"
#include "camera/cameraprotocol.h"

using namespace CameraSdk;
using Soap::el;

namespace OnvifImagingService {
namespace {

// Serves imaging settings for a single video source token. The IR cut mode is read from and
// written to the camera parameter block in the store, while the four level values are kept in
// call.extra->imaging. A set checks every value before it writes anything. The levels are stored
// only after any IR write has succeeded, so a faulted request leaves them as they were.
const QString Timg = Soap::ImagingNs;
const QString Tt = Soap::SchemaNs;
const QString SourceToken = QStringLiteral("VideoSource_1");
// Sharpness is handled apart from these three because the reply places it after the IR cut filter.
const QStringList Levels{QStringLiteral("Brightness"), QStringLiteral("ColorSaturation"), QStringLiteral("Contrast")};

QString ircutText(qint32 mode)
{
    return mode == 0 ? QStringLiteral("ON") : mode == 2 ? QStringLiteral("OFF") : QStringLiteral("AUTO");
}

// The same fault answers a wrong token in every operation.
OnvifReply noSource()
{
    return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No such video source"));
}

OnvifReply getImagingSettings(const OnvifCall &call)
{
    if (call.operation->childText(Timg, QStringLiteral("VideoSourceToken")) != SourceToken)
        return noSource();
    const auto params = CameraBlock::fromBytes<vCameraParamAll>(call.store->read(CmdCameraParams, 0).data);
    QString body = QStringLiteral("<timg:GetImagingSettingsResponse><timg:ImagingSettings>");
    // A level that was never set reads as 0, since QHash::value returns a default-constructed
    // double for a missing key.
    for (const QString &level : Levels)
        body += el(QStringLiteral("tt:") + level, QString::number(call.extra->imaging.value(level)));
    body += el(QStringLiteral("tt:IrCutFilter"), ircutText(params.ircut_mode())) +
            el(QStringLiteral("tt:Sharpness"), QString::number(call.extra->imaging.value(QStringLiteral("Sharpness"))));
    return OnvifReply::ok(body + QStringLiteral("</timg:ImagingSettings></timg:GetImagingSettingsResponse>"));
}

OnvifReply setImagingSettings(const OnvifCall &call)
{
    if (call.operation->childText(Timg, QStringLiteral("VideoSourceToken")) != SourceToken)
        return noSource();
    const Soap::Element *settings = call.operation->child(Timg, QStringLiteral("ImagingSettings"));
    if (!settings)
        return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"), QStringLiteral("No settings"));
    // Changes go into a copy, so a later out-of-range value or a refused write leaves the kept
    // settings unchanged.
    QHash<QString, double> values = call.extra->imaging;
    for (const QString &level : Levels + QStringList{QStringLiteral("Sharpness")}) {
        if (const Soap::Element *e = settings->child(Tt, level)) {
            bool ok = false;
            const double v = e->text.toDouble(&ok);
            // Each level must be numeric and within 0 to 100 inclusive; "150" or "abc" faults.
            if (!ok || v < 0 || v > 100)
                return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                               QStringLiteral("Settings out of range"));
            values.insert(level, v);
        }
    }
    if (const Soap::Element *ircut = settings->child(Tt, QStringLiteral("IrCutFilter"))) {
        static const QHash<QString, qint32> modes{
            {QStringLiteral("ON"), 0}, {QStringLiteral("AUTO"), 1}, {QStringLiteral("OFF"), 2}};
        // The mode text is matched exactly, so a lower-case "auto" faults.
        if (!modes.contains(ircut->text))
            return OnvifReply::senderFault(QStringLiteral("ter:InvalidArgVal"),
                                           QStringLiteral("Unknown IR cut filter mode"));
        // Only ircut_mode changes; the rest of the block is written back as it was read.
        auto params = CameraBlock::fromBytes<vCameraParamAll>(call.store->read(CmdCameraParams, 0).data);
        params.setIrcut_mode(modes.value(ircut->text));
        if (const std::optional<OnvifReply> refused =
                writeCameraBlock(call, CmdCameraParams, 0, CameraBlock::toBytes(params)))
            return *refused;
    }
    call.extra->imaging = values;
    return OnvifReply::ok(QStringLiteral("<timg:SetImagingSettingsResponse/>"));
}

OnvifReply getOptions(const OnvifCall &call)
{
    if (call.operation->childText(Timg, QStringLiteral("VideoSourceToken")) != SourceToken)
        return noSource();
    QString body = QStringLiteral("<timg:GetOptionsResponse><timg:ImagingOptions>");
    for (const QString &level : Levels)
        body += QStringLiteral("<tt:%1><tt:Min>0</tt:Min><tt:Max>100</tt:Max></tt:%1>").arg(level);
    body += QStringLiteral("<tt:IrCutFilterModes>ON</tt:IrCutFilterModes><tt:IrCutFilterModes>OFF</tt:IrCutFilterModes>"
                           "<tt:IrCutFilterModes>AUTO</tt:IrCutFilterModes>"
                           "<tt:Sharpness><tt:Min>0</tt:Min><tt:Max>100</tt:Max></tt:Sharpness>");
    return OnvifReply::ok(body + QStringLiteral("</timg:ImagingOptions></timg:GetOptionsResponse>"));
}

} // namespace

OnvifReply handle(const OnvifCall &call)
{
    static const QHash<QString, OnvifHandler> handlers{
        {QStringLiteral("GetImagingSettings"), getImagingSettings},
        {QStringLiteral("SetImagingSettings"), setImagingSettings},
        {QStringLiteral("GetOptions"), getOptions},
    };
    // Each handler checks the token itself; an unknown operation name gets a not-supported reply.
    const OnvifHandler h = handlers.value(call.operation->name);
    return h ? h(call) : OnvifReply::notSupported();
}

} // namespace OnvifImagingService
