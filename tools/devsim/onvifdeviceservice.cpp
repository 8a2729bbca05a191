// The device management service of a simulated camera: identity, clock, capabilities,
// service addresses, host name, reboot; the network settings and the users are in
// onvifdevicenetwork.cpp and onvifdeviceusers.cpp.

#include "camerablockstore.h"
#include "cameracontrolsimulator.h"
#include "onvifservices.h"
#include "simcamera.h"

#include "camera/camerablocks.h"
#include "camera/cameraprotocol.h"

#include <QDateTime>

using namespace CameraSdk;
using Soap::el;

namespace OnvifDeviceService {
namespace {

// Answers the device service's own operations and routes every device-service call. handle() looks
// a name up in its own table, then in the network table, then in the users table, and replies not
// supported when none of them has it. Replies are built as SOAP body text from the call's camera,
// control simulator, quirks and service root. Of the handlers here, only systemReboot acts on the
// camera.
const QString Tds = Soap::DeviceNs;

// Writes a time and then a date under the element named qname, with unpadded numbers, so 9:05:07
// gives Hour 9, Minute 5 and Second 7.
QString dateTimeXml(const QString &qname, const QDateTime &t)
{
    return QStringLiteral("<%1><tt:Time><tt:Hour>%2</tt:Hour><tt:Minute>%3</tt:Minute><tt:Second>%4</tt:Second>"
                          "</tt:Time><tt:Date><tt:Year>%5</tt:Year><tt:Month>%6</tt:Month><tt:Day>%7</tt:Day>"
                          "</tt:Date></%1>")
        .arg(qname)
        .arg(t.time().hour())
        .arg(t.time().minute())
        .arg(t.time().second())
        .arg(t.date().year())
        .arg(t.date().month())
        .arg(t.date().day());
}

OnvifReply getSystemDateAndTime(const OnvifCall &call)
{
    // The quirk's offset shifts the reported clock; 3600, for example, puts it one hour ahead of
    // real UTC. The same time is sent as both UTC and local time, since the time zone given is
    // UTC0.
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(call.quirks->clockOffsetSeconds);
    return OnvifReply::ok(QStringLiteral("<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime>"
                                         "<tt:DateTimeType>Manual</tt:DateTimeType>"
                                         "<tt:DaylightSavings>false</tt:DaylightSavings>"
                                         "<tt:TimeZone><tt:TZ>UTC0</tt:TZ></tt:TimeZone>") +
                          dateTimeXml(QStringLiteral("tt:UTCDateTime"), now) +
                          dateTimeXml(QStringLiteral("tt:LocalDateTime"), now) +
                          QStringLiteral("</tds:SystemDateAndTime></tds:GetSystemDateAndTimeResponse>"));
}

OnvifReply getDeviceInformation(const OnvifCall &call)
{
    const QJsonObject &json = call.camera->spec().json;
    // The spec JSON may name a serial. Otherwise the serial is a fixed prefix followed by the MAC
    // bytes in uppercase hex, two digits per byte.
    const QString serial =
        json.value(QStringLiteral("serial"))
            .toString(QStringLiteral("KVC") + QString::fromLatin1(call.camera->mac().toHex().toUpper()));
    // Each field falls back to a built-in value when the spec JSON lacks its key or holds a
    // non-string there.
    return OnvifReply::ok(
        QStringLiteral("<tds:GetDeviceInformationResponse>") +
        el(QStringLiteral("tds:Manufacturer"),
           json.value(QStringLiteral("manufacturer")).toString(QStringLiteral("Kvarel"))) +
        el(QStringLiteral("tds:Model"), json.value(QStringLiteral("model")).toString(QStringLiteral("IPC"))) +
        el(QStringLiteral("tds:FirmwareVersion"),
           json.value(QStringLiteral("firmware")).toString(QStringLiteral("V4.03.R11.KDCSIM"))) +
        el(QStringLiteral("tds:SerialNumber"), serial) +
        el(QStringLiteral("tds:HardwareId"), QStringLiteral("KDCSIM-1")) +
        QStringLiteral("</tds:GetDeviceInformationResponse>"));
}

QString deviceCapabilities(const OnvifCall &call)
{
    // Advertises the device service address under the service root and reports version 2.40.
    return QStringLiteral("<tt:Device>") +
           el(QStringLiteral("tt:XAddr"), call.serviceRoot + QStringLiteral("/onvif/device_service")) +
           QStringLiteral(
               "<tt:Network><tt:IPFilter>false</tt:IPFilter><tt:ZeroConfiguration>false</tt:ZeroConfiguration>"
               "<tt:IPVersion6>false</tt:IPVersion6><tt:DynDNS>false</tt:DynDNS></tt:Network>"
               "<tt:System><tt:DiscoveryResolve>false</tt:DiscoveryResolve><tt:DiscoveryBye>true</tt:DiscoveryBye>"
               "<tt:RemoteDiscovery>false</tt:RemoteDiscovery><tt:SystemBackup>false</tt:SystemBackup>"
               "<tt:SystemLogging>false</tt:SystemLogging><tt:FirmwareUpgrade>false</tt:FirmwareUpgrade>"
               "<tt:SupportedVersions><tt:Major>2</tt:Major><tt:Minor>40</tt:Minor></tt:SupportedVersions>"
               "</tt:System></tt:Device>");
}

OnvifReply getCapabilities(const OnvifCall &call)
{
    QStringList categories;
    for (const Soap::Element *c : call.operation->childrenNamed(Tds, QStringLiteral("Category")))
        categories << c->text;
    // No Category, or a Category of All, selects every section; otherwise only the named sections
    // are selected.
    const auto wants = [&categories](const char *name) {
        return categories.isEmpty() || categories.contains(QStringLiteral("All")) ||
               categories.contains(QLatin1String(name));
    };
    // Every requested category is checked before any output is built. One unknown name, or Imaging
    // on a camera with the noImaging quirk, faults the whole request.
    for (const QString &c : qAsConst(categories)) {
        static const QStringList known{QStringLiteral("All"), QStringLiteral("Device"), QStringLiteral("Media"),
                                       QStringLiteral("Imaging")};
        if (!known.contains(c) || (c == QLatin1String("Imaging") && call.quirks->noImaging))
            return OnvifReply::receiverFault(QStringLiteral("ter:ActionNotSupported"),
                                             QStringLiteral("No such service: ") + c);
    }
    QString body = QStringLiteral("<tds:GetCapabilitiesResponse><tds:Capabilities>");
    if (wants("Device"))
        body += deviceCapabilities(call);
    // The quirk is tested again because All, or an empty request, passes the check above but must
    // still leave Imaging out.
    if (wants("Imaging") && !call.quirks->noImaging)
        body += QStringLiteral("<tt:Imaging>") +
                el(QStringLiteral("tt:XAddr"), call.serviceRoot + QStringLiteral("/onvif/imaging_service")) +
                QStringLiteral("</tt:Imaging>");
    if (wants("Media"))
        body += QStringLiteral("<tt:Media>") +
                el(QStringLiteral("tt:XAddr"), call.serviceRoot + QStringLiteral("/onvif/media_service")) +
                QStringLiteral(
                    "<tt:StreamingCapabilities><tt:RTPMulticast>false</tt:RTPMulticast><tt:RTP_TCP>true</tt:RTP_TCP>"
                    "<tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP></tt:StreamingCapabilities></tt:Media>");
    return OnvifReply::ok(body + QStringLiteral("</tds:Capabilities></tds:GetCapabilitiesResponse>"));
}

OnvifReply getServices(const OnvifCall &call)
{
    // Each entry gives a namespace, the path appended to the service root and the version
    // reported.
    struct Service
    {
        QString ns;
        QString path;
        int major, minor;
    };
    QList<Service> services{{Soap::DeviceNs, QStringLiteral("/onvif/device_service"), 2, 40},
                            {Soap::MediaNs, QStringLiteral("/onvif/media_service"), 2, 40}};
    // Imaging is listed only when the noImaging quirk is off, which matches getCapabilities.
    if (!call.quirks->noImaging)
        services << Service{Soap::ImagingNs, QStringLiteral("/onvif/imaging_service"), 2, 40};
    QString body = QStringLiteral("<tds:GetServicesResponse>");
    for (const Service &s : services)
        body +=
            QStringLiteral("<tds:Service>") + el(QStringLiteral("tds:Namespace"), s.ns) +
            el(QStringLiteral("tds:XAddr"), call.serviceRoot + s.path) +
            QStringLiteral("<tds:Version><tt:Major>%1</tt:Major><tt:Minor>%2</tt:Minor></tds:Version></tds:Service>")
                .arg(s.major)
                .arg(s.minor);
    return OnvifReply::ok(body + QStringLiteral("</tds:GetServicesResponse>"));
}

OnvifReply getHostname(const OnvifCall &call)
{
    // The host name is the camera's bytes decoded as UTF-8, and FromDHCP is always reported false.
    return OnvifReply::ok(
        QStringLiteral("<tds:GetHostnameResponse><tds:HostnameInformation><tt:FromDHCP>false</tt:FromDHCP>") +
        el(QStringLiteral("tt:Name"), QString::fromUtf8(call.camera->hostName())) +
        QStringLiteral("</tds:HostnameInformation></tds:GetHostnameResponse>"));
}

OnvifReply systemReboot(const OnvifCall &call)
{
    // Only a return of 1 from requestRestart counts as accepted; any other value becomes a
    // receiver fault.
    if (call.control->requestRestart(call.camera, QStringLiteral("onvif")) != 1)
        return OnvifReply::receiverFault(QStringLiteral("ter:Action"), QStringLiteral("The camera refused to restart"));
    // The delay shown is the restart time in whole seconds, rounded down but at least 1, so 2500
    // ms reads as 2 and 400 ms as 1.
    return OnvifReply::ok(QStringLiteral("<tds:SystemRebootResponse><tds:Message>Rebooting in %1 seconds</tds:Message>"
                                         "</tds:SystemRebootResponse>")
                              .arg(qMax(1, call.control->restartMs(call.camera) / 1000)));
}

} // namespace

OnvifReply handle(const OnvifCall &call)
{
    static const QHash<QString, OnvifHandler> handlers{
        {QStringLiteral("GetSystemDateAndTime"), getSystemDateAndTime},
        {QStringLiteral("GetDeviceInformation"), getDeviceInformation},
        {QStringLiteral("GetCapabilities"), getCapabilities},
        {QStringLiteral("GetServices"), getServices},
        {QStringLiteral("GetHostname"), getHostname},
        {QStringLiteral("SystemReboot"), systemReboot},
    };
    const QString &name = call.operation->name;
    // The lookup tries this file's table first, then network, then users; on a name clash the
    // first table wins. A name none of them holds yields an empty handler, which is answered as
    // not supported. All three lookups run on every call, because the fallbacks are passed as
    // default values.
    const OnvifHandler h =
        handlers.value(name, OnvifDeviceNetwork::operations().value(name, OnvifDeviceUsers::operations().value(name)));
    return h ? h(call) : OnvifReply::notSupported();
}

} // namespace OnvifDeviceService
