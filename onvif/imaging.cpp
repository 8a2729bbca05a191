/*
 * Builds and reads imaging service calls for one video source's IR-cut filter. Each call* function
 * pairs a request builder with its response parser through callService or callWithoutResult.
 */
#include "onvif/imaging.h"

#include "onvif/onvifnamespaces.h"
#include "onvif/soapclient.h"

namespace ONVIF::Imaging {

namespace {
const QString &timg = Ns::Imaging;
const QString &tt = Ns::Schema;
} // namespace

SoapRequest getImagingSettings(const QString &videoSourceToken)
{
    SoapBodyWriter w(timg, QStringLiteral("GetImagingSettings"));
    w.text(timg, QStringLiteral("VideoSourceToken"), videoSourceToken);
    return w.finish();
}

SoapRequest setIrCutFilter(const QString &videoSourceToken, const QString &mode)
{
    SoapBodyWriter w(timg, QStringLiteral("SetImagingSettings"));
    w.text(timg, QStringLiteral("VideoSourceToken"), videoSourceToken);
    // Only IrCutFilter goes inside ImagingSettings, so no other setting is written.
    w.start(timg, QStringLiteral("ImagingSettings"));
    w.text(tt, QStringLiteral("IrCutFilter"), mode);
    w.end();
    // ForcePersistence is always sent as true.
    w.text(timg, QStringLiteral("ForcePersistence"), boolText(true));
    return w.finish();
}

std::optional<ImagingSettings> parseImagingSettings(const XmlElement &payload)
{
    if (!payload.is(timg, QStringLiteral("GetImagingSettingsResponse")))
        return std::nullopt;
    const XmlElement settings = payload.child(timg, QStringLiteral("ImagingSettings"));
    if (settings.isNull())
        return std::nullopt;
    // A settings element without IrCutFilter still gives a result, with an empty mode.
    return ImagingSettings{settings.childText(tt, QStringLiteral("IrCutFilter"))};
}

bool parseSetImagingSettings(const XmlElement &payload)
{
    // Success is judged only by the response element's name; the body is not read.
    return payload.is(timg, QStringLiteral("SetImagingSettingsResponse"));
}

Result<ImagingSettings> callGetImagingSettings(SoapClient &client, const QUrl &imaging, const QString &videoSourceToken)
{
    return callService<ImagingSettings>(client, imaging, getImagingSettings(videoSourceToken), &parseImagingSettings);
}

Status callSetIrCutFilter(SoapClient &client, const QUrl &imaging, const QString &videoSourceToken, const QString &mode)
{
    return callWithoutResult(client, imaging, setIrCutFilter(videoSourceToken, mode), &parseSetImagingSettings);
}

} // namespace ONVIF::Imaging
