#pragma once

#include "camerasearch/camerasearchcodec.h"
#include "discovery/devicelist.h"
#include "onvif/probematch.h"
#include "support/ukdcpsample.h"

#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>

// Answers of every kind as the searchers hand them to the device list, for the list's
// tables: an intercom's record, a camera's search answer, a ProbeMatch.
struct DeviceAnswer
{
    enum Kind { Intercom, Search, Probe } kind = Intercom;
    Ukdcp::DeviceRecord intercom;
    CameraSearchAnswer search;
    ONVIF::ProbeMatch probe;

    DeviceList::Outcome addTo(DeviceList &list) const
    {
        switch (kind) {
        case Intercom:
            return list.addIntercom(intercom);
        case Search:
            return list.addCameraSearchAnswer(search);
        case Probe:
            return list.addProbeMatch(probe);
        }
        return {};
    }
};
Q_DECLARE_METATYPE(DeviceAnswer)

// The sample intercom (VKA.IP R4) at an address, MAC as twelve hex digits.
inline DeviceAnswer anIntercom(const char *ip, const char *mac, quint8 model = Ukdcp::ModelVkaIpR4)
{
    DeviceAnswer a;
    a.intercom = sampleIntercomAt(ip, mac);
    a.intercom.info.model = model;
    return a;
}

// A camera's search answer with its network block (gateway 192.0.2.1, mask /24, firmware
// "V4"); the address it writes in it is the one it answers from unless hostIp says
// otherwise. An empty sender: not known.
inline DeviceAnswer aSearch(const char *sender, const char *mac, const char *serial = "CAM0001",
                            const char *hostIp = nullptr)
{
    DeviceAnswer a;
    a.kind = DeviceAnswer::Search;
    const QString sent = QString::fromLatin1(sender);
    a.search.senderIp = sent;
    const QString host = hostIp ? QString::fromLatin1(hostIp) : CameraSearch::ipv4ToCameraHex(QHostAddress(sent));
    const auto field = [](const char *name, const QString &value) {
        return CameraSearchAnswer::Field{QString::fromLatin1(name), value};
    };
    a.search.fields = {field("GateWay", QStringLiteral("0x010200C0")), field("HostIP", host),
                       field("MAC", QString::fromLatin1(mac)),         field("SN", QString::fromLatin1(serial)),
                       field("SoftWareVersion", QStringLiteral("V4")), field("Submask", QStringLiteral("0x00FFFFFF")),
                       field("UDPPort", QStringLiteral("34568"))};
    return a;
}

// A ProbeMatch of a camera at host, its device service on port 8899.
inline DeviceAnswer aProbe(const char *host, const char *endpoint,
                           const char *scopes = "onvif://www.onvif.org/type/video_encoder")
{
    DeviceAnswer a;
    a.kind = DeviceAnswer::Probe;
    a.probe.endpointAddress = QString::fromLatin1(endpoint);
    a.probe.types = QStringLiteral("dn:NetworkVideoTransmitter");
    a.probe.scopes = QString::fromLatin1(scopes);
    a.probe.xaddrs =
        QStringLiteral("http://") + QString::fromLatin1(host) + QStringLiteral(":8899/onvif/device_service");
    a.probe.metadataVersion = QStringLiteral("1");
    a.probe.senderIp = QString::fromLatin1(host);
    return a;
}
