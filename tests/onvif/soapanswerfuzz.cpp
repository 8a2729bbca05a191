/*
 * Feeds one fuzz input, copied into an ExactBuffer, to the SOAP reader twice: once under default
 * limits and once under a tight set of limits. It then hands the parsed payload to the listed
 * device-management, media and imaging response parsers, and gives the raw bytes to the HTTP
 * digest challenge parser. Parser results are ignored. The one exception is OSD: each parsed OSD
 * is turned back into a set request, and that request must read again or the process aborts.
 */
#include "soapanswerfuzz.h"

#include "exactbuffer.h"
#include "onvif/devicemgmt.h"
#include "onvif/httpdigest.h"
#include "onvif/imaging.h"
#include "onvif/media.h"
#include "onvif/soapreader.h"

#include <QUrl>

#include <cstdlib>

using namespace ONVIF;

int fuzzSoapAnswer(const uint8_t *data, size_t size)
{
    // Inputs over twice the default byte cap are skipped with 0, which still leaves inputs
    // somewhat over the cap to exercise that limit.
    if (size > size_t(2 * SoapReader::Limits().maxBytes))
        return 0;
    const ExactBuffer exact(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    const SoapReader::Answer answer = SoapReader::readAnswer(exact.bytes());
    // A small cap as well, so that the limits' own edges are reached.
    SoapReader::Limits small;
    small.maxBytes = 512;
    small.maxDepth = 6;
    small.maxElements = 40;
    SoapReader::readAnswer(exact.bytes(), small);

    const XmlElement &p = answer.payload;
    // A fixed device address, given to the two parsers that take one alongside the payload.
    const QUrl device(QStringLiteral("http://192.0.2.10/onvif/device_service"));
    DeviceMgmt::parseSystemDateAndTime(p);
    DeviceMgmt::parseDeviceInformation(p);
    DeviceMgmt::parseCapabilities(p, device);
    DeviceMgmt::parseServices(p, device);
    DeviceMgmt::parseNetworkInterfaces(p);
    DeviceMgmt::parseNetworkDefaultGateway(p);
    DeviceMgmt::parseDns(p);
    DeviceMgmt::parseNetworkProtocols(p);
    DeviceMgmt::parseSetNetworkInterfaces(p);
    DeviceMgmt::parseSystemReboot(p);
    DeviceMgmt::parseUsers(p);
    Media::parseProfiles(p);
    // The credential step runs only when a stream URI actually parsed, so it sees only URIs the
    // parser accepted.
    if (const auto uri = Media::parseStreamUri(p))
        Media::streamUriWithCredentials(*uri, QStringLiteral("admin"), QStringLiteral("p@ss"));
    // An OSD read is written back (colours copied as sent); the request must read again.
    if (const auto osds = Media::parseOsds(p)) {
        for (const Media::Osd &osd : *osds) {
            Status status;
            SoapReader::readDocument(Media::setOsd(osd).body, &status);
            // abort() turns an unreadable set-OSD request into a crash the fuzzer records.
            if (!status.ok())
                abort();
        }
    }
    Imaging::parseImagingSettings(p);
    // The same bytes as a 401's challenge.
    if (const auto c = HttpDigest::parseChallenge({exact.bytes()}))
        HttpDigest::authorization(*c, "admin", "pw", "POST", "/onvif/device_service", "0a4f113b");
    return 0;
}
