#pragma once

#include "soapmessage.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

class CameraBlockStore;
class CameraControlSimulator;
class SimCamera;

// What the ONVIF quirks of one camera switch (see onvifsimulator.h for their keys).
struct OnvifQuirks
{
    int clockOffsetSeconds = 0;
    bool httpDigestOnly = false;
    int authFailStatus = 400;
    bool deviceInfoNoAuth = false;
    QSet<QString> missing; // operations answered with ActionNotSupported
    bool noImaging = false;
    double httpLateSeconds = 0;      // after a restart, HTTP stays closed this long
    bool lenientNamespaces = false;  // an operation's arguments also taken in the schema namespace
    bool streamUriAmpersand = false; // the stream link's parts joined by "&", without "?"
};

// Settings only ONVIF shows, kept per camera beside its blocks.
struct OnvifExtraSettings
{
    QHash<QString, double> imaging{{QStringLiteral("Brightness"), 50.0},
                                   {QStringLiteral("ColorSaturation"), 50.0},
                                   {QStringLiteral("Contrast"), 50.0},
                                   {QStringLiteral("Sharpness"), 50.0}};
};

// One request as a service sees it, after the camera has checked who asks.
struct OnvifCall
{
    SimCamera *camera = nullptr;
    CameraBlockStore *store = nullptr;
    CameraControlSimulator *control = nullptr;
    const OnvifQuirks *quirks = nullptr;
    OnvifExtraSettings *extra = nullptr;
    QString user;        // the account that asked (empty where no login is needed)
    QString serviceRoot; // "http://192.0.2.100" (with ":port" off port 80)
    int rtspPort = 554;
    const Soap::Element *operation = nullptr;
};

struct OnvifReply
{
    int status = 200;
    QByteArray body; // a whole envelope

    static OnvifReply ok(const QString &bodyXml) { return {200, Soap::envelope(bodyXml)}; }
    // Sender faults answer 400, receiver faults 500 (the SOAP 1.2 HTTP binding).
    static OnvifReply senderFault(const QString &subcode, const QString &reason)
    {
        return {400, Soap::fault(QStringLiteral("env:Sender"), subcode, reason)};
    }
    static OnvifReply receiverFault(const QString &subcode, const QString &reason)
    {
        return {500, Soap::fault(QStringLiteral("env:Receiver"), subcode, reason)};
    }
    static OnvifReply notSupported()
    {
        return receiverFault(QStringLiteral("ter:ActionNotSupported"),
                             QStringLiteral("Optional Action Not Implemented"));
    }
};

using OnvifHandler = OnvifReply (*)(const OnvifCall &);

// Writes one of the camera's blocks for the call's operation, through the camera control
// simulator (its faults, address checks and camera-write line with proto=onvif). Nothing
// when the camera took it (at once or for its next restart), else the fault to answer.
std::optional<OnvifReply> writeCameraBlock(const OnvifCall &call, int command, int channel, const QByteArray &data);

// The three services; each answers ActionNotSupported for an operation it lacks.
namespace OnvifDeviceService {
OnvifReply handle(const OnvifCall &call);
} // namespace OnvifDeviceService
// The device service's network and user operations, by name.
namespace OnvifDeviceNetwork {
const QHash<QString, OnvifHandler> &operations();
} // namespace OnvifDeviceNetwork
namespace OnvifDeviceUsers {
const QHash<QString, OnvifHandler> &operations();
} // namespace OnvifDeviceUsers
namespace OnvifMediaService {
OnvifReply handle(const OnvifCall &call);
} // namespace OnvifMediaService
namespace OnvifImagingService {
OnvifReply handle(const OnvifCall &call);
} // namespace OnvifImagingService
