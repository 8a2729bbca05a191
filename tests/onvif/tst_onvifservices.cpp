#include "onvif/devicemgmt.h"
#include "onvif/imaging.h"
#include "onvif/media.h"
#include "onvif/onvifnamespaces.h"
#include "onvif/soapreader.h"
#include "onvifresponsefixtures.h"

#include <QtTest>

using namespace ONVIF;

Q_DECLARE_METATYPE(ONVIF::SoapRequest)

namespace {

// A request's body element, read back by the same checked reader a camera's answer goes
// through, so a builder that writes broken XML fails here.
XmlElement readBack(const SoapRequest &request)
{
    Status status;
    const XmlElement e = SoapReader::readDocument(request.body, &status);
    if (!status.ok())
        qWarning() << status.toString() << request.body;
    return e;
}

XmlElement payloadOf(const QByteArray &answer)
{
    const SoapReader::Answer a = SoapReader::readAnswer(answer);
    if (!a.status.ok())
        qWarning() << a.status.toString();
    return a.payload;
}

QStringList childNames(const XmlElement &e)
{
    QStringList names;
    for (const XmlElement &c : e.children())
        names.append(c.name());
    return names;
}

QStringList L(std::initializer_list<const char *> names)
{
    QStringList list;
    for (const char *n : names)
        list.append(QLatin1String(n));
    return list;
}

const QString tt = Ns::Schema;
const QString tds = Ns::Device;

} // namespace

class TestOnvifServices : public QObject
{
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void setNetworkInterfacesStatic();
    void setNetworkInterfacesDhcp();
    void setDnsAndGateway();
    void userRequestsEscapeTheirValues();
    void streamUriRequest();
    void osdWrittenBackAsRead();
    void irCutFilterRequest();

    void systemDateAndTime();
    void deviceInformation();
    void serviceAddresses();
    void networkInterfaces();
    void gatewayDnsProtocols();
    void writesAndRestart();
    void users();
    void profilesAndStreamUri();
    void osds();
    void imagingSettings();
    void otherResponseIsNotTaken_data();
    void otherResponseIsNotTaken();
    void deviceServiceFromXAddrs_data();
    void deviceServiceFromXAddrs();
    void masks_data();
    void masks();
    void onDeviceHost_data();
    void onDeviceHost();
    void streamUriWithCredentials_data();
    void streamUriWithCredentials();
};

void TestOnvifServices::actions_data()
{
    QTest::addColumn<SoapRequest>("request");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("operation");
    const QString trt = Ns::Media;
    const QString timg = Ns::Imaging;
    QTest::newRow("GetSystemDateAndTime")
        << DeviceMgmt::getSystemDateAndTime() << tds << QStringLiteral("GetSystemDateAndTime");
    QTest::newRow("GetDeviceInformation")
        << DeviceMgmt::getDeviceInformation() << tds << QStringLiteral("GetDeviceInformation");
    QTest::newRow("GetCapabilities") << DeviceMgmt::getCapabilities() << tds << QStringLiteral("GetCapabilities");
    QTest::newRow("GetServices") << DeviceMgmt::getServices() << tds << QStringLiteral("GetServices");
    QTest::newRow("GetNetworkInterfaces")
        << DeviceMgmt::getNetworkInterfaces() << tds << QStringLiteral("GetNetworkInterfaces");
    QTest::newRow("GetNetworkDefaultGateway")
        << DeviceMgmt::getNetworkDefaultGateway() << tds << QStringLiteral("GetNetworkDefaultGateway");
    QTest::newRow("GetDNS") << DeviceMgmt::getDns() << tds << QStringLiteral("GetDNS");
    QTest::newRow("GetNetworkProtocols") << DeviceMgmt::getNetworkProtocols() << tds
                                         << QStringLiteral("GetNetworkProtocols");
    QTest::newRow("SystemReboot") << DeviceMgmt::systemReboot() << tds << QStringLiteral("SystemReboot");
    QTest::newRow("GetUsers") << DeviceMgmt::getUsers() << tds << QStringLiteral("GetUsers");
    QTest::newRow("DeleteUsers") << DeviceMgmt::deleteUsers({QStringLiteral("x")}) << tds
                                 << QStringLiteral("DeleteUsers");
    QTest::newRow("GetProfiles") << Media::getProfiles() << trt << QStringLiteral("GetProfiles");
    QTest::newRow("GetOSDs") << Media::getOsds() << trt << QStringLiteral("GetOSDs");
    QTest::newRow("GetImagingSettings") << Imaging::getImagingSettings(QStringLiteral("V")) << timg
                                        << QStringLiteral("GetImagingSettings");
}

// The action is the operation's name in its service's namespace, and the body's element
// is that operation.
void TestOnvifServices::actions()
{
    QFETCH(SoapRequest, request);
    QFETCH(QString, ns);
    QFETCH(QString, operation);
    QCOMPARE(request.action, ns + QLatin1Char('/') + operation);
    QVERIFY(readBack(request).is(ns, operation));
}

void TestOnvifServices::setNetworkInterfacesStatic()
{
    DeviceMgmt::IPv4Change change;
    change.interfaceToken = QStringLiteral("eth0");
    change.dhcp = false;
    change.manual = {{QStringLiteral("192.0.2.20"), 24}};
    const XmlElement e = readBack(DeviceMgmt::setNetworkInterfaces(change));
    QCOMPARE(childNames(e), L({"InterfaceToken", "NetworkInterface"}));
    QCOMPARE(e.childText(tds, QStringLiteral("InterfaceToken")), QStringLiteral("eth0"));
    QCOMPARE(childNames(e.child(tds, QStringLiteral("NetworkInterface"))), L({"IPv4"}));
    const XmlElement ipv4 = e.child(tds, QStringLiteral("NetworkInterface")).child(tt, QStringLiteral("IPv4"));
    // The schema's order: Enabled, Manual, DHCP.
    QCOMPARE(childNames(ipv4), L({"Enabled", "Manual", "DHCP"}));
    QCOMPARE(ipv4.childText(tt, QStringLiteral("DHCP")), QStringLiteral("false"));
    const XmlElement manual = ipv4.child(tt, QStringLiteral("Manual"));
    QCOMPARE(manual.childText(tt, QStringLiteral("Address")), QStringLiteral("192.0.2.20"));
    QCOMPARE(manual.childText(tt, QStringLiteral("PrefixLength")), QStringLiteral("24"));
}

void TestOnvifServices::setNetworkInterfacesDhcp()
{
    DeviceMgmt::IPv4Change change;
    change.interfaceToken = QStringLiteral("eth0");
    change.dhcp = true;
    change.manual = {{QStringLiteral("192.0.2.20"), 24}}; // the old address is not written with DHCP on
    const XmlElement ipv4 = readBack(DeviceMgmt::setNetworkInterfaces(change))
                                .child(tds, QStringLiteral("NetworkInterface"))
                                .child(tt, QStringLiteral("IPv4"));
    QCOMPARE(childNames(ipv4), L({"Enabled", "DHCP"}));
    QCOMPARE(ipv4.childText(tt, QStringLiteral("DHCP")), QStringLiteral("true"));
}

void TestOnvifServices::setDnsAndGateway()
{
    const XmlElement dns = readBack(DeviceMgmt::setDns(false, {QStringLiteral("8.8.8.8"), QStringLiteral("8.8.4.4")}));
    QCOMPARE(childNames(dns), L({"FromDHCP", "DNSManual", "DNSManual"}));
    QCOMPARE(dns.childText(tds, QStringLiteral("FromDHCP")), QStringLiteral("false"));
    const auto manual = dns.children(tds, QStringLiteral("DNSManual"));
    QCOMPARE(manual.at(0).childText(tt, QStringLiteral("Type")), QStringLiteral("IPv4"));
    QCOMPARE(manual.at(0).childText(tt, QStringLiteral("IPv4Address")), QStringLiteral("8.8.8.8"));
    QCOMPARE(manual.at(1).childText(tt, QStringLiteral("IPv4Address")), QStringLiteral("8.8.4.4"));

    const XmlElement fromDhcp = readBack(DeviceMgmt::setDns(true, {}));
    QCOMPARE(childNames(fromDhcp), L({"FromDHCP"}));
    QCOMPARE(fromDhcp.childText(tds, QStringLiteral("FromDHCP")), QStringLiteral("true"));

    const XmlElement gw = readBack(DeviceMgmt::setNetworkDefaultGateway({QStringLiteral("192.0.2.1")}));
    QCOMPARE(childNames(gw), L({"IPv4Address"}));
    QCOMPARE(gw.childText(tds, QStringLiteral("IPv4Address")), QStringLiteral("192.0.2.1"));
}

void TestOnvifServices::userRequestsEscapeTheirValues()
{
    const DeviceMgmt::User user{QStringLiteral("kvarel"), QStringLiteral("a<b>&\"c'</tt:Password>"),
                                QStringLiteral("Administrator")};
    for (const SoapRequest &r : {DeviceMgmt::createUsers({user}), DeviceMgmt::setUser({user})}) {
        const XmlElement e = readBack(r);
        const auto users = e.children(tds, QStringLiteral("User"));
        QCOMPARE(users.size(), 1);
        QCOMPARE(childNames(users.first()), L({"Username", "Password", "UserLevel"}));
        QCOMPARE(users.first().childText(tt, QStringLiteral("Username")), user.username);
        QCOMPARE(users.first().childText(tt, QStringLiteral("Password")), user.password);
        QCOMPARE(users.first().childText(tt, QStringLiteral("UserLevel")), user.userLevel);
    }
    const XmlElement del = readBack(DeviceMgmt::deleteUsers({QStringLiteral("old"), QStringLiteral("x&y")}));
    QCOMPARE(del.children(tds, QStringLiteral("Username")).size(), 2);
    QCOMPARE(del.children(tds, QStringLiteral("Username")).at(1).text(), QStringLiteral("x&y"));
}

void TestOnvifServices::streamUriRequest()
{
    const XmlElement e = readBack(Media::getStreamUri(QStringLiteral("Profile_1")));
    QCOMPARE(childNames(e), L({"StreamSetup", "ProfileToken"}));
    const XmlElement setup = e.child(Ns::Media, QStringLiteral("StreamSetup"));
    QCOMPARE(setup.childText(tt, QStringLiteral("Stream")), QStringLiteral("RTP-Unicast"));
    QCOMPARE(setup.child(tt, QStringLiteral("Transport")).childText(tt, QStringLiteral("Protocol")),
             QStringLiteral("RTSP"));
    QCOMPARE(e.childText(Ns::Media, QStringLiteral("ProfileToken")), QStringLiteral("Profile_1"));
}

// An OSD read with GetOSDs and written with SetOSD reads back the same, changed fields
// included, in the schema's element order.
void TestOnvifServices::osdWrittenBackAsRead()
{
    const auto osds = Media::parseOsds(payloadOf(OnvifFixtures::Osds));
    QVERIFY(osds && osds->size() == 2);
    for (Media::Osd osd : *osds) {
        osd.plainText = QStringLiteral("Kvarel VKA.IP");
        const XmlElement set = readBack(Media::setOsd(osd));
        const XmlElement written = set.child(Ns::Media, QStringLiteral("OSD"));
        QCOMPARE(childNames(written), L({"VideoSourceConfigurationToken", "Type", "Position", "TextString"}));
        const auto reread = Media::parseOsd(written);
        QVERIFY(reread);
        if (osd.textType != QLatin1String("Plain"))
            osd.plainText.clear(); // only a Plain text carries its text
        QCOMPARE(*reread, osd);
        // What the tool does not change goes back as the camera sent it.
        const XmlElement color = reread->fontColor.child(tt, QStringLiteral("Color"));
        if (osd.token == QLatin1String("OSD_Title")) {
            QCOMPARE(color.attribute(QStringLiteral("X")), QStringLiteral("16"));
            QCOMPARE(color.attribute(QStringLiteral("Colorspace")),
                     QStringLiteral("http://www.onvif.org/ver10/colorspace/YCbCr"));
            QCOMPARE(reread->isPersistentText, QStringLiteral("true"));
            QCOMPARE(childNames(written.child(tt, QStringLiteral("TextString"))),
                     L({"Type", "FontSize", "FontColor", "PlainText"}));
        } else {
            QVERIFY(color.isNull());
        }
    }
}

void TestOnvifServices::irCutFilterRequest()
{
    const XmlElement e = readBack(Imaging::setIrCutFilter(QStringLiteral("VideoSource_1"), QStringLiteral("AUTO")));
    QCOMPARE(childNames(e), L({"VideoSourceToken", "ImagingSettings", "ForcePersistence"}));
    QCOMPARE(e.childText(Ns::Imaging, QStringLiteral("VideoSourceToken")), QStringLiteral("VideoSource_1"));
    const XmlElement settings = e.child(Ns::Imaging, QStringLiteral("ImagingSettings"));
    QCOMPARE(childNames(settings), L({"IrCutFilter"}));
    QCOMPARE(settings.childText(tt, QStringLiteral("IrCutFilter")), QStringLiteral("AUTO"));
}

void TestOnvifServices::systemDateAndTime()
{
    const auto t = DeviceMgmt::parseSystemDateAndTime(payloadOf(OnvifFixtures::SystemDateAndTime));
    QVERIFY(t);
    QCOMPARE(t->utc, QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7), Qt::UTC));
    QCOMPARE(t->dateTimeType, QStringLiteral("Manual"));
    const auto local = DeviceMgmt::parseSystemDateAndTime(payloadOf(OnvifFixtures::SystemDateAndTimeLocalOnly));
    QVERIFY(local);
    QVERIFY(!local->utc.isValid());
}

void TestOnvifServices::deviceInformation()
{
    const auto info = DeviceMgmt::parseDeviceInformation(payloadOf(OnvifFixtures::DeviceInformation));
    QVERIFY(info);
    QCOMPARE(info->manufacturer, QStringLiteral("Example Cameras"));
    QCOMPARE(info->model, QStringLiteral("IPC-200 & Dome"));
    QCOMPARE(info->firmwareVersion, QStringLiteral("V5.00.R02.000529B2.10010"));
    QCOMPARE(info->serialNumber, QStringLiteral("4f2a9c01d77b2c10"));
    QCOMPARE(info->hardwareId, QStringLiteral("00001"));
}

void TestOnvifServices::serviceAddresses()
{
    const QUrl device(QStringLiteral("http://192.0.2.10/onvif/device_service"));
    const auto caps = DeviceMgmt::parseCapabilities(payloadOf(OnvifFixtures::Capabilities), device);
    QVERIFY(caps);
    QCOMPARE(caps->device, device);
    // The media service named on another host is reached on the camera's.
    QCOMPARE(caps->media, QUrl(QStringLiteral("http://192.0.2.10/onvif/media_service")));
    QCOMPARE(caps->imaging, QUrl(QStringLiteral("http://192.0.2.10:8080/onvif/imaging_service")));

    const auto services = DeviceMgmt::parseServices(payloadOf(OnvifFixtures::Services), device);
    QVERIFY(services);
    QCOMPARE(services->device, device);
    QCOMPARE(services->media, QUrl(QStringLiteral("http://192.0.2.10/onvif/Media")));
    QVERIFY(services->imaging.isEmpty()); // not offered: the imaging calls say NotSupported
}

void TestOnvifServices::networkInterfaces()
{
    const auto list = DeviceMgmt::parseNetworkInterfaces(payloadOf(OnvifFixtures::NetworkInterfaces));
    QVERIFY(list && list->size() == 1);
    const DeviceMgmt::NetworkInterface &n = list->first();
    QCOMPARE(n.token, QStringLiteral("eth0"));
    QVERIFY(n.enabled);
    QCOMPARE(n.hwAddress, QStringLiteral("00:12:AB:34:CD:56"));
    QVERIFY(n.ipv4Enabled);
    QVERIFY(!n.dhcp);
    QCOMPARE(n.manual, (QList<DeviceMgmt::PrefixedIPv4>{{QStringLiteral("192.0.2.10"), 24}}));
    QVERIFY(n.linkLocal && n.linkLocal->address == QLatin1String("169.254.3.4"));
    QCOMPARE(*n.currentIPv4(), (DeviceMgmt::PrefixedIPv4{QStringLiteral("192.0.2.10"), 24}));

    const auto dhcp = DeviceMgmt::parseNetworkInterfaces(payloadOf(OnvifFixtures::NetworkInterfacesDhcp));
    QVERIFY(dhcp && dhcp->size() == 1);
    QVERIFY(dhcp->first().dhcp); // "1" is a boolean as well
    QCOMPARE(*dhcp->first().currentIPv4(), (DeviceMgmt::PrefixedIPv4{QStringLiteral("198.51.100.23"), 25}));
}

void TestOnvifServices::gatewayDnsProtocols()
{
    QCOMPARE(*DeviceMgmt::parseNetworkDefaultGateway(payloadOf(OnvifFixtures::NetworkDefaultGateway)),
             QStringList{QStringLiteral("192.0.2.1")});
    const auto dns = DeviceMgmt::parseDns(payloadOf(OnvifFixtures::Dns));
    QVERIFY(dns);
    QVERIFY(!dns->fromDhcp);
    QCOMPARE(dns->searchDomains, QStringList{QStringLiteral("example.net")});
    // The IPv6 server is not an IPv4 address of the panel.
    QCOMPARE(dns->dnsManual, (QStringList{QStringLiteral("192.0.2.53"), QStringLiteral("198.51.100.53")}));
    const auto protocols = DeviceMgmt::parseNetworkProtocols(payloadOf(OnvifFixtures::NetworkProtocols));
    QVERIFY(protocols && protocols->size() == 3);
    QCOMPARE(protocols->at(2).name, QStringLiteral("RTSP"));
    QCOMPARE(protocols->at(2).ports, QList<int>{554}); // 99999 is no port
    QVERIFY(!protocols->at(1).enabled);
}

void TestOnvifServices::writesAndRestart()
{
    QCOMPARE(DeviceMgmt::parseSetNetworkInterfaces(payloadOf(OnvifFixtures::SetNetworkInterfacesReboot)),
             std::optional<bool>(true));
    QCOMPARE(*DeviceMgmt::parseSystemReboot(payloadOf(OnvifFixtures::SystemReboot)),
             QStringLiteral("Rebooting in 30 seconds"));
    QVERIFY(DeviceMgmt::isEmptyResponse(payloadOf(OnvifFixtures::SetDns), QStringLiteral("SetDNSResponse")));
    QVERIFY(!DeviceMgmt::isEmptyResponse(payloadOf(OnvifFixtures::SetDns), QStringLiteral("SetUserResponse")));
}

void TestOnvifServices::users()
{
    const auto users = DeviceMgmt::parseUsers(payloadOf(OnvifFixtures::Users));
    QVERIFY(users && users->size() == 3);
    QCOMPARE(users->at(0).username, QStringLiteral("admin"));
    QCOMPARE(users->at(0).userLevel, QStringLiteral("Administrator"));
    QCOMPARE(users->at(1).username, QStringLiteral("kvarel"));
    QVERIFY(users->at(1).password.isEmpty());
}

void TestOnvifServices::profilesAndStreamUri()
{
    const auto profiles = Media::parseProfiles(payloadOf(OnvifFixtures::Profiles));
    QVERIFY(profiles && profiles->size() == 2);
    QCOMPARE(profiles->at(0).token, QStringLiteral("Profile_1"));
    QCOMPARE(profiles->at(0).name, QStringLiteral("mainStream"));
    QCOMPARE(profiles->at(0).videoSourceConfigurationToken, QStringLiteral("VideoSourceConfig_1"));
    QCOMPARE(profiles->at(0).videoSourceToken, QStringLiteral("VideoSource_1"));
    QCOMPARE(*Media::parseStreamUri(payloadOf(OnvifFixtures::StreamUri)),
             QStringLiteral("rtsp://192.0.2.10:554/live&channel=1&subtype=0"));
}

void TestOnvifServices::osds()
{
    const auto osds = Media::parseOsds(payloadOf(OnvifFixtures::Osds));
    QVERIFY(osds && osds->size() == 2);
    const Media::Osd &title = osds->at(0);
    QCOMPARE(title.token, QStringLiteral("OSD_Title"));
    QCOMPARE(title.type, QStringLiteral("Text"));
    QCOMPARE(title.positionType, QStringLiteral("Custom"));
    QCOMPARE(*title.position, QPointF(-0.9, 0.85));
    QCOMPARE(title.textType, QStringLiteral("Plain"));
    QCOMPARE(*title.fontSize, 32);
    QCOMPARE(title.plainText, QStringLiteral("Brama <wjazd>"));
    const Media::Osd &clock = osds->at(1);
    QCOMPARE(clock.textType, QStringLiteral("DateAndTime"));
    QCOMPARE(clock.dateFormat, QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(clock.timeFormat, QStringLiteral("HH:mm:ss"));
    QVERIFY(!clock.position);
}

void TestOnvifServices::imagingSettings()
{
    const auto s = Imaging::parseImagingSettings(payloadOf(OnvifFixtures::ImagingSettings));
    QVERIFY(s);
    QCOMPARE(s->irCutFilter, QStringLiteral("AUTO"));
}

void TestOnvifServices::otherResponseIsNotTaken_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("users") << OnvifFixtures::Users;
    QTest::newRow("fault") << OnvifFixtures::FaultNotAuthorized;
    QTest::newRow("empty body") << QByteArray(
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>");
    // The right local name in the media namespace is not the device service's answer.
    QTest::newRow("same name, other namespace") << QByteArray(
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>"
        "<m:GetDeviceInformationResponse xmlns:m=\"http://www.onvif.org/ver10/media/wsdl\"/></e:Body></e:Envelope>");
}

void TestOnvifServices::otherResponseIsNotTaken()
{
    QFETCH(QByteArray, answer);
    const XmlElement p = SoapReader::readAnswer(answer).payload;
    QVERIFY(!DeviceMgmt::parseDeviceInformation(p));
    QVERIFY(!DeviceMgmt::parseNetworkInterfaces(p));
    QVERIFY(!DeviceMgmt::parseSetNetworkInterfaces(p));
    QVERIFY(!Media::parseStreamUri(p));
    QVERIFY(!Media::parseProfiles(p));
    QVERIFY(!Imaging::parseImagingSettings(p));
}

void TestOnvifServices::deviceServiceFromXAddrs_data()
{
    QTest::addColumn<QString>("xaddrs");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << QStringLiteral("http://192.0.2.10/onvif/device_service") << QStringLiteral("192.0.2.10")
                         << QStringLiteral("http://192.0.2.10/onvif/device_service");
    QTest::newRow("IPv6 and link-local first")
        << QStringLiteral("http://[fe80::1]/onvif/device_service http://169.254.1.2/onvif/device_service "
                          "http://192.0.2.10:8000/onvif/device_service")
        << QStringLiteral("192.0.2.10") << QStringLiteral("http://192.0.2.10:8000/onvif/device_service");
    QTest::newRow("none on the sender") << QStringLiteral("  http://10.0.0.9/onvif/device_service\n")
                                        << QStringLiteral("192.0.2.10")
                                        << QStringLiteral("http://192.0.2.10/onvif/device_service");
    QTest::newRow("empty") << QString() << QStringLiteral("192.0.2.10") << QString();
    QTest::newRow("nothing usable") << QStringLiteral("urn:x ftp://192.0.2.10/ http:///x")
                                    << QStringLiteral("192.0.2.10") << QString();
}

void TestOnvifServices::deviceServiceFromXAddrs()
{
    QFETCH(QString, xaddrs);
    QFETCH(QString, sender);
    QFETCH(QString, expected);
    QCOMPARE(DeviceMgmt::deviceServiceFromXAddrs(xaddrs.simplified(), sender).toString(), expected);
}

void TestOnvifServices::masks_data()
{
    QTest::addColumn<int>("prefix");
    QTest::addColumn<QString>("mask");
    QTest::newRow("24") << 24 << QStringLiteral("255.255.255.0");
    QTest::newRow("0") << 0 << QStringLiteral("0.0.0.0");
    QTest::newRow("32") << 32 << QStringLiteral("255.255.255.255");
    QTest::newRow("25") << 25 << QStringLiteral("255.255.255.128");
    QTest::newRow("9") << 9 << QStringLiteral("255.128.0.0");
    QTest::newRow("holes") << -1 << QStringLiteral("255.0.255.0");
    QTest::newRow("three parts") << -1 << QStringLiteral("255.255.255");
    QTest::newRow("octet over 255") << -1 << QStringLiteral("255.255.256.0");
    QTest::newRow("sign") << -1 << QStringLiteral("255.255.+255.0");
}

void TestOnvifServices::masks()
{
    QFETCH(int, prefix);
    QFETCH(QString, mask);
    const auto p = DeviceMgmt::maskToPrefix(mask);
    if (prefix < 0) {
        QVERIFY(!p);
        return;
    }
    QCOMPARE(p, std::optional<int>(prefix));
    QCOMPARE(DeviceMgmt::prefixToMask(prefix), mask);
}

void TestOnvifServices::onDeviceHost_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same host") << QStringLiteral("http://192.0.2.10/onvif/media")
                               << QStringLiteral("http://192.0.2.10/onvif/device_service")
                               << QStringLiteral("http://192.0.2.10/onvif/media");
    QTest::newRow("other address") << QStringLiteral("http://10.0.0.5/onvif/media")
                                   << QStringLiteral("http://192.0.2.10/onvif/device_service")
                                   << QStringLiteral("http://192.0.2.10/onvif/media");
    QTest::newRow("own port kept") << QStringLiteral("http://0.0.0.0:8999/onvif/media")
                                   << QStringLiteral("http://192.0.2.10:80/onvif/device_service")
                                   << QStringLiteral("http://192.0.2.10:8999/onvif/media");
    QTest::newRow("link-local IPv6") << QStringLiteral("http://[fe80::1]/onvif/media")
                                     << QStringLiteral("http://192.0.2.10/onvif/device_service")
                                     << QStringLiteral("http://192.0.2.10/onvif/media");
}

void TestOnvifServices::onDeviceHost()
{
    QFETCH(QString, service);
    QFETCH(QString, device);
    QFETCH(QString, expected);
    QCOMPARE(DeviceMgmt::onDeviceHost(QUrl(service), QUrl(device)).toString(), expected);
}

void TestOnvifServices::streamUriWithCredentials_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    QTest::newRow("parameters after & without ?")
        << QStringLiteral("rtsp://192.0.2.10:554/live&channel=1&subtype=0") << QStringLiteral("admin")
        << QStringLiteral("pw") << QStringLiteral("rtsp://admin:pw@192.0.2.10:554/live&channel=1&subtype=0");
    QTest::newRow("query and odd characters kept as sent")
        << QStringLiteral("rtsp://192.0.2.10/Streaming/Channels/101?transportmode=unicast&profile=Profile_1%20a")
        << QStringLiteral("a b") << QStringLiteral("p@ss:/w?")
        << QStringLiteral("rtsp://a%20b:p%40ss%3A%2Fw%3F@192.0.2.10/Streaming/Channels/"
                          "101?transportmode=unicast&profile=Profile_1%20a");
    QTest::newRow("account already in the URI")
        << QStringLiteral("rtsp://u:p@192.0.2.10/live") << QStringLiteral("admin") << QStringLiteral("pw")
        << QStringLiteral("rtsp://u:p@192.0.2.10/live");
    QTest::newRow("@ only in the path") << QStringLiteral("rtsp://192.0.2.10/a@b") << QStringLiteral("admin")
                                        << QStringLiteral("pw") << QStringLiteral("rtsp://admin:pw@192.0.2.10/a@b");
    QTest::newRow("no scheme") << QStringLiteral("192.0.2.10/live") << QStringLiteral("admin") << QStringLiteral("pw")
                               << QStringLiteral("192.0.2.10/live");
}

void TestOnvifServices::streamUriWithCredentials()
{
    QFETCH(QString, uri);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    QCOMPARE(Media::streamUriWithCredentials(uri, user, password), expected);
}

QTEST_GUILESS_MAIN(TestOnvifServices)
#include "tst_onvifservices.moc"
