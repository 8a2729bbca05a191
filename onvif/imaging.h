#pragma once

#include "onvif/onvifstatus.h"
#include "onvif/soaprequest.h"
#include "onvif/xmlelement.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace ONVIF {
class SoapClient;
}

// The imaging service (timg, version 2.0): the IR-cut filter of a video source.
namespace ONVIF::Imaging {

struct ImagingSettings
{
    QString irCutFilter; // "ON", "OFF", "AUTO"; empty when the camera has none
};

SoapRequest getImagingSettings(const QString &videoSourceToken);
// Writes only the IR-cut filter; the camera keeps every setting the request leaves out.
SoapRequest setIrCutFilter(const QString &videoSourceToken, const QString &mode);

std::optional<ImagingSettings> parseImagingSettings(const XmlElement &payload);
bool parseSetImagingSettings(const XmlElement &payload);

Result<ImagingSettings> callGetImagingSettings(SoapClient &client, const QUrl &imaging,
                                               const QString &videoSourceToken);
Status callSetIrCutFilter(SoapClient &client, const QUrl &imaging, const QString &videoSourceToken,
                          const QString &mode);

} // namespace ONVIF::Imaging
