// The camera interface over ONVIF against a loopback camera that answers by operation:
// the calls of a login and their order, how outcomes map, reads, the save and the reset
// by the requests they make, the rename's order, and what a camera does not offer.

#include "base/cameracredentials.h"
#include "camera/accountsmanager.h"
#include "camera/camerablocks.h"
#include "camera/cameraparametersmanager.h"
#include "camera/cameraresetflow.h"
#include "camera/camerasaveflow.h"
#include "camera/onvifcameradevice.h"
#include "fakesoapserver.h"
#include "onvif/onvifresponsefixtures.h"
#include "onvif/soapclient.h"

#include <QtTest>

using Reply = FakeSoapServer::Reply;

namespace {

QByteArray envelope(const QByteArray &ns, const QByteArray &body)
{
    return "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:x=\"" + ns +
           "\" xmlns:tt=\"http://www.onvif.org/ver10/schema\"><env:Body>" + body + "</env:Body></env:Envelope>";
}

const QByteArray Tds = "http://www.onvif.org/ver10/device/wsdl";
const QByteArray Trt = "http://www.onvif.org/ver10/media/wsdl";
const QByteArray Timg = "http://www.onvif.org/ver20/imaging/wsdl";

// Every service on the one loopback server (the addresses are moved onto its host; PORT
// becomes its port).
const QByteArray ServicesAll =
    envelope(Tds, "<x:GetServicesResponse>"
                  "<x:Service><x:Namespace>http://www.onvif.org/ver10/device/wsdl</x:Namespace>"
                  "<x:XAddr>http://192.0.2.10:PORT/onvif/device_service</x:XAddr></x:Service>"
                  "<x:Service><x:Namespace>http://www.onvif.org/ver10/media/wsdl</x:Namespace>"
                  "<x:XAddr>http://192.0.2.10:PORT/onvif/media_service</x:XAddr></x:Service>"
                  "<x:Service><x:Namespace>http://www.onvif.org/ver20/imaging/wsdl</x:Namespace>"
                  "<x:XAddr>http://192.0.2.10:PORT/onvif/imaging_service</x:XAddr></x:Service>"
                  "</x:GetServicesResponse>");

const QByteArray UsersWithoutKvarel =
    envelope(Tds, "<x:GetUsersResponse><x:User><tt:Username>admin</tt:Username><tt:UserLevel>Administrator</"
                  "tt:UserLevel></x:User></x:GetUsersResponse>");

// A camera's answers by operation; a test changes the ones it is about.
QHash<QString, Reply> cameraAnswers(int port)
{
    using namespace OnvifFixtures;
    const auto ok = [](const QByteArray &body) { return Reply{FakeSoapServer::Mode::Answer, 200, body, 0}; };
    const auto empty = [&ok](const QByteArray &ns, const char *name) {
        return ok(envelope(ns, "<x:" + QByteArray(name) + "/>"));
    };
    return {
        {QStringLiteral("GetSystemDateAndTime"), ok(SystemDateAndTime)},
        {QStringLiteral("GetServices"), ok(QByteArray(ServicesAll).replace("PORT", QByteArray::number(port)))},
        {QStringLiteral("GetCapabilities"), ok(Capabilities)},
        {QStringLiteral("GetDeviceInformation"), ok(DeviceInformation)},
        {QStringLiteral("GetNetworkInterfaces"), ok(NetworkInterfaces)},
        {QStringLiteral("GetNetworkDefaultGateway"), ok(NetworkDefaultGateway)},
        {QStringLiteral("GetDNS"), ok(Dns)},
        {QStringLiteral("GetNetworkProtocols"), ok(NetworkProtocols)},
        {QStringLiteral("SetNetworkInterfaces"), ok(SetNetworkInterfacesReboot)},
        {QStringLiteral("SetNetworkDefaultGateway"), empty(Tds, "SetNetworkDefaultGatewayResponse")},
        {QStringLiteral("SetDNS"), ok(SetDns)},
        {QStringLiteral("SystemReboot"), ok(SystemReboot)},
        {QStringLiteral("GetUsers"), ok(Users)},
        {QStringLiteral("CreateUsers"), empty(Tds, "CreateUsersResponse")},
        {QStringLiteral("SetUser"), empty(Tds, "SetUserResponse")},
        {QStringLiteral("DeleteUsers"), empty(Tds, "DeleteUsersResponse")},
        {QStringLiteral("GetProfiles"), ok(Profiles)},
        {QStringLiteral("GetStreamUri"), ok(StreamUri)},
        {QStringLiteral("GetOSDs"), ok(Osds)},
        {QStringLiteral("SetOSD"), empty(Trt, "SetOSDResponse")},
        {QStringLiteral("CreateOSD"),
         ok(envelope(Trt, "<x:CreateOSDResponse><x:OSDToken>OSD_9</x:OSDToken></x:CreateOSDResponse>"))},
        {QStringLiteral("DeleteOSD"), empty(Trt, "DeleteOSDResponse")},
        {QStringLiteral("GetImagingSettings"), ok(ImagingSettings)},
        {QStringLiteral("SetImagingSettings"), empty(Timg, "SetImagingSettingsResponse")},
    };
}

Reply fault(int status, const QByteArray &body)
{
    return Reply{FakeSoapServer::Mode::Answer, status, body, 0};
}

} // namespace

class TestOnvifCameraDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginAsksTheClockFirstThenFindsServicesIdentityMacAndLink();
    void loginOutcomes_data();
    void loginOutcomes();
    void loginToACameraThatIsGone();
    void readShowsTheInterfaceGatewayDnsAndPorts();
    void saveWithFixedAddressWritesTheInterfaceOnceThenRestarts();
    void saveWithDhcpWritesDhcpAndDnsOnly();
    void resetGivesTheToolsDefaultsWithoutFactoryReset_data();
    void resetGivesTheToolsDefaultsWithoutFactoryReset();
    void passwordChangeKeepsTheLevelAndTheSessionGoesOn();
    void renameCreatesTheNewNameBeforeDeletingTheOld();
    void renameThatCannotCreateLeavesTheOldAccount();
    void whatTheCameraDoesNotOfferIsNotSupported_data();
    void whatTheCameraDoesNotOfferIsNotSupported();
    void displayFlagsCreateAndDeleteOsds();

private:
    bool login(const QString &user = QStringLiteral("admin"), const QString &password = QStringLiteral("pass"));
    QList<FakeSoapServer::Request> requestsFor(const QString &operation) const;
    QStringList operationsAfterLogin() const;

    std::unique_ptr<FakeSoapServer> m_server;
    std::unique_ptr<OnvifCameraDevice> m_device;
    QHash<QString, Reply> m_answers;
    int m_loginRequests = 0;
};

void TestOnvifCameraDevice::init()
{
    m_server = std::make_unique<FakeSoapServer>();
    QVERIFY(m_server->listen());
    m_answers = cameraAnswers(m_server->url().port());
    m_server->setResponder([this](const FakeSoapServer::Request &r) -> std::optional<Reply> {
        const QString op = FakeSoapServer::operation(r);
        if (m_answers.contains(op))
            return m_answers.value(op);
        return fault(400, OnvifFixtures::FaultActionNotSupported);
    });
    m_device = std::make_unique<OnvifCameraDevice>();
    m_device->setDeviceServiceUrl(m_server->url());
    m_device->setLoginRetryMs(0);
}

void TestOnvifCameraDevice::cleanup()
{
    m_device.reset();
    m_server.reset();
}

bool TestOnvifCameraDevice::login(const QString &user, const QString &password)
{
    const bool ok = m_device->login({QStringLiteral("127.0.0.1"), 34567, user, password}, nullptr);
    m_loginRequests = m_server->requests().size();
    return ok;
}

QList<FakeSoapServer::Request> TestOnvifCameraDevice::requestsFor(const QString &operation) const
{
    QList<FakeSoapServer::Request> found;
    for (const FakeSoapServer::Request &r : m_server->requests()) {
        if (FakeSoapServer::operation(r) == operation)
            found << r;
    }
    return found;
}

QStringList TestOnvifCameraDevice::operationsAfterLogin() const
{
    return m_server->operations().mid(m_loginRequests);
}

void TestOnvifCameraDevice::loginAsksTheClockFirstThenFindsServicesIdentityMacAndLink()
{
    CameraDeviceInfo info;
    QVERIFY(m_device->login({QStringLiteral("127.0.0.1"), 34567, QStringLiteral("admin"), QStringLiteral("p@ss:1")},
                            &info));
    QCOMPARE(m_server->operations(),
             QStringList({QStringLiteral("GetSystemDateAndTime"), QStringLiteral("GetServices"),
                          QStringLiteral("GetDeviceInformation"), QStringLiteral("GetNetworkInterfaces"),
                          QStringLiteral("GetProfiles"), QStringLiteral("GetStreamUri")}));
    // The clock goes without credentials; everything after it with a digest token.
    QVERIFY(!m_server->requests().first().body.contains("UsernameToken"));
    for (int i = 1; i < m_server->requests().size(); ++i) {
        const QByteArray body = m_server->requests().at(i).body;
        QVERIFY(body.contains("PasswordDigest"));
        QVERIFY(!body.contains("p@ss:1"));
    }
    QVERIFY(m_device->isLoggedIn());
    QVERIFY(info.sessionId >= 1);
    QCOMPARE(info.mac, QStringLiteral("00:12:AB:34:CD:56"));
    QCOMPARE(info.serialNumber, QStringLiteral("4f2a9c01d77b2c10"));
    QCOMPARE(info.model, QStringLiteral("IPC-200 & Dome"));
    // The panel shows the camera's URI as it wrote it; the player gets the account in it.
    QCOMPARE(m_device->streamLink(QStringLiteral("127.0.0.1"), QStringLiteral("admin"), QStringLiteral("p@ss:1")),
             QStringLiteral("rtsp://192.0.2.10:554/live&channel=1&subtype=0"));
    QCOMPARE(m_device->playerLink(QStringLiteral("127.0.0.1"), QStringLiteral("admin"), QStringLiteral("p@ss:1")),
             QStringLiteral("rtsp://admin:p%40ss%3A1@192.0.2.10:554/live&channel=1&subtype=0"));
    QCOMPARE(m_device->mediaServiceUrl().host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(m_device->imagingServiceUrl().port(), m_server->url().port());
}

void TestOnvifCameraDevice::loginOutcomes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<CameraOutcome>("outcome");
    QTest::addColumn<QString>("alsoAsked");

    using namespace OnvifFixtures;
    QTest::newRow("wrong password as 400 NotAuthorized")
        << "GetServices" << 400 << FaultNotAuthorized << false << CameraOutcome::AuthFailed << QString();
    QTest::newRow("wrong password as 500 NotAuthorized")
        << "GetNetworkInterfaces" << 500 << FaultNotAuthorized << false << CameraOutcome::AuthFailed << QString();
    QTest::newRow("wrong password as a SOAP 1.1 fault")
        << "GetDeviceInformation" << 400 << FaultSoap11NotAuthorized << false << CameraOutcome::AuthFailed << QString();
    QTest::newRow("clock refused: garbage") << "GetSystemDateAndTime" << 200 << QByteArray("<html>no</html>") << false
                                            << CameraOutcome::Malformed << QString();
    QTest::newRow("no GetServices: GetCapabilities") << "GetServices" << 400 << FaultActionNotSupported << true
                                                     << CameraOutcome::Ok << QStringLiteral("GetCapabilities");
    QTest::newRow("no identity: the login stands")
        << "GetDeviceInformation" << 400 << FaultActionNotSupported << true << CameraOutcome::Ok << QString();
    QTest::newRow("no profiles: the login stands without a link")
        << "GetProfiles" << 400 << FaultActionNotSupported << true << CameraOutcome::Ok << QString();
    QTest::newRow("no interface: no login") << "GetNetworkInterfaces" << 400 << FaultActionNotSupported << false
                                            << CameraOutcome::NotSupported << QString();
}

void TestOnvifCameraDevice::loginOutcomes()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, loggedIn);
    QFETCH(CameraOutcome, outcome);
    QFETCH(QString, alsoAsked);

    m_answers.insert(operation, fault(status, body));
    QCOMPARE(login(), loggedIn);
    QCOMPARE(m_device->isLoggedIn(), loggedIn);
    QCOMPARE(cameraOutcomeName(m_device->lastError()), cameraOutcomeName(outcome));
    QCOMPARE(m_device->lastErrorCode() > 0, loggedIn);
    if (!alsoAsked.isEmpty())
        QVERIFY(m_server->operations().contains(alsoAsked));
    if (operation == QLatin1String("GetProfiles"))
        QVERIFY(m_device->streamLink(QString(), QString(), QString()).isEmpty());
}

void TestOnvifCameraDevice::loginToACameraThatIsGone()
{
    const QUrl url = m_server->url();
    m_server.reset(); // nothing listens there any more
    m_device->setLoginRetryMs(1200);
    QElapsedTimer t;
    t.start();
    QVERIFY(!m_device->login({QStringLiteral("127.0.0.1"), 0, QStringLiteral("admin"), QStringLiteral("x")}, nullptr));
    QCOMPARE(m_device->lastError(), CameraOutcome::Unreachable);
    // A refused connection is asked again for the retry time, and no longer.
    QVERIFY2(t.elapsed() >= 500 && t.elapsed() < 5000, qPrintable(QString::number(t.elapsed())));
    Q_UNUSED(url)
}

void TestOnvifCameraDevice::readShowsTheInterfaceGatewayDnsAndPorts()
{
    QVERIFY(login());
    CameraNetworkSettings s;
    QVERIFY(m_device->readNetworkSettings(&s, CameraNetworkSettings::AllParts, 10000));
    QCOMPARE(s.address, QHostAddress(QStringLiteral("192.0.2.10")));
    QCOMPARE(s.mask, QHostAddress(QStringLiteral("255.255.255.0")));
    QCOMPARE(s.gateway, QHostAddress(QStringLiteral("192.0.2.1")));
    QCOMPARE(s.primaryDns, QHostAddress(QStringLiteral("192.0.2.53")));
    QCOMPARE(s.secondaryDns, QHostAddress(QStringLiteral("198.51.100.53")));
    QCOMPARE(s.dhcp, false);
    QCOMPARE(s.mac, QStringLiteral("00:12:AB:34:CD:56"));
    QCOMPARE(s.httpPort, 80);
    QCOMPARE(s.rtspPort, 554);
    QCOMPARE(operationsAfterLogin(),
             QStringList({QStringLiteral("GetNetworkInterfaces"), QStringLiteral("GetNetworkDefaultGateway"),
                          QStringLiteral("GetDNS"), QStringLiteral("GetNetworkProtocols")}));

    // With DHCP on the address is the lease, and the DNS servers the DHCP server's.
    m_answers.insert(QStringLiteral("GetNetworkInterfaces"),
                     Reply{FakeSoapServer::Mode::Answer, 200, OnvifFixtures::NetworkInterfacesDhcp, 0});
    CameraNetworkSettings d;
    QVERIFY(m_device->readNetworkSettings(&d, CameraNetworkSettings::Address | CameraNetworkSettings::Dhcp, 10000));
    QCOMPARE(d.dhcp, true);
    QCOMPARE(d.address, QHostAddress(QStringLiteral("198.51.100.23")));
    QCOMPARE(d.mask, QHostAddress(QStringLiteral("255.255.255.128")));
    QCOMPARE(d.mac, QStringLiteral("e0:50:8b:01:02:03"));
}

void TestOnvifCameraDevice::saveWithFixedAddressWritesTheInterfaceOnceThenRestarts()
{
    QVERIFY(login());
    CameraNetworkSettings s;
    QVERIFY(m_device->readNetworkSettings(&s, CameraNetworkSettings::AllParts, 10000));
    m_loginRequests = m_server->requests().size();
    s.address = QHostAddress(QStringLiteral("192.0.2.77"));
    s.mask = QHostAddress(QStringLiteral("255.255.0.0"));
    s.gateway = QHostAddress(QStringLiteral("192.0.2.254"));
    s.primaryDns = QHostAddress(QStringLiteral("198.51.100.1"));
    s.secondaryDns = QHostAddress(QStringLiteral("0.0.0.0"));

    const CameraSaveFlow::Outcome out = CameraSaveFlow(m_device.get()).run(s);
    QCOMPARE(out.result, CameraSaveFlow::Result::Saved);
    QVERIFY(out.restarted);
    QCOMPARE(out.reconnect, CameraReconnect::AfterRestart);
    QCOMPARE(operationsAfterLogin(),
             QStringList({QStringLiteral("GetNetworkInterfaces"), QStringLiteral("GetNetworkDefaultGateway"),
                          QStringLiteral("SetNetworkInterfaces"), QStringLiteral("SetDNS"),
                          QStringLiteral("SetNetworkDefaultGateway"), QStringLiteral("SystemReboot")}));
    const QByteArray iface = requestsFor(QStringLiteral("SetNetworkInterfaces")).first().body;
    QVERIFY(iface.contains("<tt:Address>192.0.2.77</tt:Address>"));
    QVERIFY(iface.contains("<tt:PrefixLength>16</tt:PrefixLength>"));
    QVERIFY(iface.contains("<tt:DHCP>false</tt:DHCP>"));
    QVERIFY(iface.contains(">eth0<"));
    const QByteArray dns = requestsFor(QStringLiteral("SetDNS")).first().body;
    QVERIFY(dns.contains("198.51.100.1"));
    QVERIFY(!dns.contains("0.0.0.0"));
    QVERIFY(requestsFor(QStringLiteral("SetNetworkDefaultGateway")).first().body.contains("192.0.2.254"));
}

void TestOnvifCameraDevice::saveWithDhcpWritesDhcpAndDnsOnly()
{
    QVERIFY(login());
    CameraNetworkSettings s;
    QVERIFY(m_device->readNetworkSettings(&s, CameraNetworkSettings::AllParts, 10000));
    m_loginRequests = m_server->requests().size();
    s.dhcp = true;
    const CameraSaveFlow::Outcome out = CameraSaveFlow(m_device.get()).run(s);
    QCOMPARE(out.result, CameraSaveFlow::Result::Saved);
    QCOMPARE(out.reconnect, CameraReconnect::AfterDefault);
    QCOMPARE(operationsAfterLogin(),
             QStringList({QStringLiteral("GetNetworkInterfaces"), QStringLiteral("GetNetworkDefaultGateway"),
                          QStringLiteral("SetNetworkInterfaces"), QStringLiteral("SetDNS"),
                          QStringLiteral("SystemReboot")}));
    const QByteArray iface = requestsFor(QStringLiteral("SetNetworkInterfaces")).first().body;
    QVERIFY(iface.contains("<tt:DHCP>true</tt:DHCP>"));
    QVERIFY(!iface.contains("<tt:Manual>"));

    // A camera that takes the interface without a restart is not restarted.
    m_answers.insert(QStringLiteral("SetNetworkInterfaces"),
                     Reply{FakeSoapServer::Mode::Answer, 200,
                           envelope(Tds, "<x:SetNetworkInterfacesResponse><x:RebootNeeded>false</x:RebootNeeded></"
                                         "x:SetNetworkInterfacesResponse>"),
                           0});
    OnvifCameraDevice second;
    second.setDeviceServiceUrl(m_server->url());
    QVERIFY(second.login({QStringLiteral("127.0.0.1"), 0, QStringLiteral("admin"), QStringLiteral("pass")}, nullptr));
    const int before = requestsFor(QStringLiteral("SystemReboot")).size();
    QCOMPARE(CameraSaveFlow(&second).run(s).restartRequested, false);
    QCOMPARE(requestsFor(QStringLiteral("SystemReboot")).size(), before);
}

void TestOnvifCameraDevice::resetGivesTheToolsDefaultsWithoutFactoryReset_data()
{
    QTest::addColumn<bool>("kvarelPresent");
    QTest::newRow("kvarel present") << true;
    QTest::newRow("kvarel missing") << false;
}

void TestOnvifCameraDevice::resetGivesTheToolsDefaultsWithoutFactoryReset()
{
    QFETCH(bool, kvarelPresent);
    if (!kvarelPresent)
        m_answers.insert(QStringLiteral("GetUsers"), Reply{FakeSoapServer::Mode::Answer, 200, UsersWithoutKvarel, 0});
    QVERIFY(login());
    AccountsManager accounts;
    accounts.setCameraDevice(m_device.get());
    CameraParametersManager parameters;
    parameters.setCameraDevice(m_device.get());
    parameters.setLoginId(m_device->deviceInfo().sessionId);
    parameters.setChannelNum(1);
    QVERIFY(accounts.getAllUsersInfo(m_device->deviceInfo().sessionId, QStringLiteral("admin")));
    m_loginRequests = m_server->requests().size();

    CameraNetworkSettings settings;
    const CameraResetFlow::Outcome out =
        CameraResetFlow(m_device.get(), &accounts, &parameters, m_device->deviceInfo().sessionId)
            .run(&settings, QStringLiteral("pass"));
    QCOMPARE(out.result, CameraResetFlow::Result::Restored);
    QCOMPARE(out.restartRequests, 1);
    QVERIFY(out.imageDefaultsWritten);
    QCOMPARE(out.accountAdded, !kvarelPresent);

    const QStringList ops = operationsAfterLogin();
    QVERIFY(!ops.contains(QStringLiteral("SetSystemFactoryDefault")));
    QCOMPARE(ops.last(), QStringLiteral("SystemReboot"));
    QCOMPARE(ops.count(QStringLiteral("SystemReboot")), 1);
    // The IR-cut filter to AUTO, both texts off the picture.
    QVERIFY(requestsFor(QStringLiteral("SetImagingSettings")).first().body.contains(">AUTO<"));
    QCOMPARE(requestsFor(QStringLiteral("DeleteOSD")).size(), 2);
    // DNS 8.8.8.8 and 8.8.4.4 by hand, DHCP on.
    const QByteArray dns = requestsFor(QStringLiteral("SetDNS")).first().body;
    QVERIFY(dns.contains("8.8.8.8"));
    QVERIFY(dns.contains("8.8.4.4"));
    QVERIFY(dns.contains("<tds:FromDHCP>false</tds:FromDHCP>") || dns.contains("FromDHCP>false<"));
    QVERIFY(requestsFor(QStringLiteral("SetNetworkInterfaces")).first().body.contains("<tt:DHCP>true</tt:DHCP>"));
    QVERIFY(ops.indexOf(QStringLiteral("SetNetworkInterfaces")) < ops.indexOf(QStringLiteral("SystemReboot")));

    const CameraCredentials &credentials = CameraCredentials::current();
    const QList<FakeSoapServer::Request> created = requestsFor(QStringLiteral("CreateUsers"));
    const QList<FakeSoapServer::Request> setUser = requestsFor(QStringLiteral("SetUser"));
    if (kvarelPresent) {
        QVERIFY(created.isEmpty());
        QVERIFY(setUser.isEmpty());
    } else {
        QCOMPARE(created.size(), 1);
        QVERIFY(created.first().body.contains(">" + credentials.account.toUtf8() + "<"));
        QVERIFY(created.first().body.contains(">Administrator<"));
        // The session's account gets the second password, as over the maker's protocol.
        QCOMPARE(setUser.size(), 1);
        QVERIFY(setUser.first().body.contains(">admin<"));
    }
}

void TestOnvifCameraDevice::passwordChangeKeepsTheLevelAndTheSessionGoesOn()
{
    QVERIFY(login(QStringLiteral("kvarel"), QStringLiteral("stare")));
    // The session's own account carries its password's digest, for the dialog's check of
    // the old one; the camera reveals no other.
    QList<CameraUser> users;
    QVERIFY(m_device->readUsers(&users, 1000));
    QCOMPARE(users.size(), 3);
    QCOMPARE(users.at(1).name, QStringLiteral("kvarel"));
    QCOMPARE(users.at(1).storedPassword, CameraBlock::passwordDigest("stare"));
    QVERIFY(users.at(0).storedPassword.isEmpty());

    const CameraWriteResult r =
        m_device->changePassword(QStringLiteral("kvarel"), QByteArray(), QStringLiteral("nowe-hasło"), 1000);
    QVERIFY2(r.ok(), qPrintable(r.toString()));
    QCOMPARE(r.code, 1L);
    const QByteArray set = requestsFor(QStringLiteral("SetUser")).first().body;
    QVERIFY(set.contains(">kvarel<"));
    QVERIFY(set.contains(">Operator<")); // the level it had
    QVERIFY(set.contains(QStringLiteral("nowe-hasło").toUtf8()));
    // The calls that follow go with the new password, the stream link asked again first.
    QCOMPARE(operationsAfterLogin().mid(1),
             QStringList({QStringLiteral("GetUsers"), QStringLiteral("SetUser"), QStringLiteral("GetStreamUri")}));
    QCOMPARE(m_device->client()->password(), QStringLiteral("nowe-hasło"));
    QVERIFY(m_device->readUsers(&users, 1000));
    QCOMPARE(users.at(1).storedPassword, CameraBlock::passwordDigest(QStringLiteral("nowe-hasło").toUtf8()));
}

void TestOnvifCameraDevice::renameCreatesTheNewNameBeforeDeletingTheOld()
{
    QVERIFY(login(QStringLiteral("kvarel"), QStringLiteral("pw")));
    // After the create, the camera lists the new name.
    const QByteArray after = envelope(
        Tds, "<x:GetUsersResponse><x:User><tt:Username>admin</tt:Username><tt:UserLevel>Administrator</tt:UserLevel>"
             "</x:User><x:User><tt:Username>kvarel</tt:Username><tt:UserLevel>Operator</tt:UserLevel></x:User>"
             "<x:User><tt:Username>serwis</tt:Username><tt:UserLevel>Operator</tt:UserLevel></x:User>"
             "</x:GetUsersResponse>");
    int getUsers = 0;
    m_server->setResponder([this, &getUsers, after](const FakeSoapServer::Request &r) -> std::optional<Reply> {
        const QString op = FakeSoapServer::operation(r);
        if (op == QLatin1String("GetUsers") && getUsers++ > 0)
            return Reply{FakeSoapServer::Mode::Answer, 200, after, 0};
        return m_answers.value(op, fault(400, OnvifFixtures::FaultActionNotSupported));
    });
    const CameraWriteResult r = m_device->renameUser(QStringLiteral("kvarel"), QStringLiteral("serwis"), 1000);
    QVERIFY2(r.ok(), qPrintable(r.toString()));
    // Then the stream link again: many cameras write the asking account into it.
    QCOMPARE(operationsAfterLogin(),
             QStringList({QStringLiteral("GetUsers"), QStringLiteral("CreateUsers"), QStringLiteral("GetUsers"),
                          QStringLiteral("DeleteUsers"), QStringLiteral("GetStreamUri")}));
    const QByteArray create = requestsFor(QStringLiteral("CreateUsers")).first().body;
    QVERIFY(create.contains(">serwis<"));
    QVERIFY(create.contains(">Operator<")); // the old account's level
    // The check that the new account works goes with it; the delete too.
    const QList<FakeSoapServer::Request> all = m_server->requests();
    QVERIFY(all.at(all.size() - 3).body.contains(">serwis<"));
    QVERIFY(all.last().body.contains(">serwis<"));
    QVERIFY(requestsFor(QStringLiteral("DeleteUsers")).first().body.contains(">kvarel<"));
    QCOMPARE(m_device->client()->username(), QStringLiteral("serwis"));
}

void TestOnvifCameraDevice::renameThatCannotCreateLeavesTheOldAccount()
{
    QVERIFY(login(QStringLiteral("kvarel"), QStringLiteral("pw")));
    m_answers.insert(QStringLiteral("CreateUsers"), fault(400, OnvifFixtures::FaultInvalidArgVal));
    const CameraWriteResult r = m_device->renameUser(QStringLiteral("kvarel"), QStringLiteral("serwis"), 1000);
    QCOMPARE(r.outcome, CameraOutcome::InvalidArgument);
    QVERIFY(r.code <= 0);
    QVERIFY(requestsFor(QStringLiteral("DeleteUsers")).isEmpty());
    QCOMPARE(m_device->client()->username(), QStringLiteral("kvarel"));
    // Another account than the session's: its password is unknown, nothing is sent.
    const int before = m_server->requests().size();
    QCOMPARE(m_device->renameUser(QStringLiteral("admin"), QStringLiteral("boss"), 1000).outcome,
             CameraOutcome::InvalidArgument);
    QCOMPARE(m_server->requests().size(), before);
}

void TestOnvifCameraDevice::whatTheCameraDoesNotOfferIsNotSupported_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("call");
    QTest::newRow("GetOSDs") << "GetOSDs"
                             << "readDisplay";
    QTest::newRow("SetOSD") << "SetOSD"
                            << "writeDisplay";
    QTest::newRow("no imaging service") << "GetServices:noImaging"
                                        << "readImageSettings";
    QTest::newRow("SetImagingSettings") << "SetImagingSettings"
                                        << "writeImageSettings";
    QTest::newRow("CreateUsers") << "CreateUsers"
                                 << "addUser";
    QTest::newRow("SetDNS") << "SetDNS"
                            << "writeDns";
}

void TestOnvifCameraDevice::whatTheCameraDoesNotOfferIsNotSupported()
{
    QFETCH(QString, missing);
    QFETCH(QString, call);
    if (missing == QLatin1String("GetServices:noImaging"))
        m_answers.insert(QStringLiteral("GetServices"),
                         Reply{FakeSoapServer::Mode::Answer, 200, OnvifFixtures::Services, 0});
    else
        m_answers.remove(missing);
    QVERIFY(login());
    const int before = m_server->requests().size();

    bool ok = true;
    CameraWriteResult written;
    if (call == QLatin1String("readDisplay")) {
        CameraDisplaySettings d;
        ok = m_device->readDisplay(&d, 10000);
    } else if (call == QLatin1String("writeDisplay")) {
        CameraDisplaySettings d;
        d.title = QStringLiteral("Brama");
        d.changed = CameraDisplaySettings::Title;
        written = m_device->writeDisplay(d, 10000);
        ok = written.ok();
    } else if (call == QLatin1String("readImageSettings")) {
        QList<CameraImageSettings> channels;
        ok = m_device->readImageSettings(1, &channels, 10000);
        // No imaging service: nothing is asked.
        QCOMPARE(m_server->requests().size(), before);
    } else if (call == QLatin1String("writeImageSettings")) {
        written = m_device->writeImageSettings({0, 1}, 10000);
        ok = written.ok();
    } else if (call == QLatin1String("addUser")) {
        written = m_device->addUser({QStringLiteral("nowy"), QString(), {}, {}}, QStringLiteral("pw"), 1000);
        ok = written.ok();
    } else if (call == QLatin1String("writeDns")) {
        CameraNetworkSettings s;
        s.primaryDns = QHostAddress(QStringLiteral("192.0.2.53"));
        written = m_device->writeNetworkSettings(s, CameraNetworkSettings::Dns, 10000);
        ok = written.ok();
        // A refused write is not one a save may pass over.
        QVERIFY(!written.notRefused());
    }
    QVERIFY(!ok);
    QCOMPARE(m_device->lastError(), CameraOutcome::NotSupported);
    QCOMPARE(m_device->lastErrorText(), cameraOutcomeText(CameraOutcome::NotSupported));
    if (call.startsWith(QLatin1String("write")) || call == QLatin1String("addUser")) {
        QCOMPARE(written.outcome, CameraOutcome::NotSupported);
        QVERIFY(written.code <= 0);
    }
}

void TestOnvifCameraDevice::displayFlagsCreateAndDeleteOsds()
{
    QVERIFY(login());
    CameraDisplaySettings d;
    QVERIFY(m_device->readDisplay(&d, 10000));
    QCOMPARE(d.showTime, true);
    QCOMPARE(d.showTitle, true);
    QCOMPARE(d.title, QStringLiteral("Brama <wjazd>"));

    // Clock off: its OSD goes; the title's new text goes back into its own OSD.
    d.showTime = false;
    d.title = QStringLiteral("Wjazd");
    d.changed = CameraDisplaySettings::ShowTime | CameraDisplaySettings::Title;
    m_loginRequests = m_server->requests().size();
    QVERIFY(m_device->writeDisplay(d, 10000).ok());
    QCOMPARE(operationsAfterLogin(),
             QStringList({QStringLiteral("GetOSDs"), QStringLiteral("DeleteOSD"), QStringLiteral("SetOSD")}));
    QVERIFY(requestsFor(QStringLiteral("DeleteOSD")).first().body.contains(">OSD_Clock<"));
    const QByteArray set = requestsFor(QStringLiteral("SetOSD")).first().body;
    QVERIFY(set.contains("token=\"OSD_Title\""));
    QVERIFY(set.contains(">Wjazd<"));
    QVERIFY(set.contains("Colorspace=")); // the camera's colours go back as they were

    // A camera without OSDs: switching both on creates them.
    m_answers.insert(QStringLiteral("GetOSDs"),
                     Reply{FakeSoapServer::Mode::Answer, 200, envelope(Trt, "<x:GetOSDsResponse/>"), 0});
    d.showTime = true;
    d.showTitle = true;
    d.changed = CameraDisplaySettings::ShowTime | CameraDisplaySettings::ShowTitle | CameraDisplaySettings::Title;
    m_loginRequests = m_server->requests().size();
    QVERIFY(m_device->writeDisplay(d, 10000).ok());
    QCOMPARE(operationsAfterLogin(),
             QStringList({QStringLiteral("GetOSDs"), QStringLiteral("CreateOSD"), QStringLiteral("CreateOSD")}));
    const QList<FakeSoapServer::Request> created = requestsFor(QStringLiteral("CreateOSD"));
    QVERIFY(created.at(0).body.contains(">DateAndTime<"));
    QVERIFY(created.at(1).body.contains(">Plain<"));
    QVERIFY(created.at(1).body.contains(">Wjazd<"));
    QVERIFY(created.at(1).body.contains(">VideoSourceConfig_1<"));
}

QTEST_GUILESS_MAIN(TestOnvifCameraDevice)
#include "tst_onvifcameradevice.moc"
