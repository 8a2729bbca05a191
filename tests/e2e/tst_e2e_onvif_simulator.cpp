// The simulated cameras' ONVIF service, checked from outside the program: Debian's
// onvif-util (onvif-tools, an independent ONVIF client, run as a separate program) views a
// camera, sets its address, switches DHCP and reboots it; a plain HTTP client written
// here checks refusals and quirks request by request. kvarel-devsim runs in the site
// namespace, the clients in the app namespace.

#include "base/cameracredentials.h"
#include "camera/camerablocks.h"
#include "camera/cameraprotocol.h"
#include "camera/camerasdk.h"
#include "camerasearch/camerasearchcodec.h"
#include "support/rawonvif.h"
#include "support/testtext.h"
#include "tools/netns/netnssite.h"

#include <QAuthenticator>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace CS = CameraSearch;

namespace {

// Written into the site as restartSeconds 0.7, the time that a simulated camera takes to restart.
constexpr int RestartMs = 700;
// The admin password on every camera made by camera(). securityHeader() and onvif-util both log in
// with it.
const QString Password = QStringLiteral("secret");
const QString Device = QStringLiteral("/onvif/device_service");
const QString Media = QStringLiteral("/onvif/media_service");
const QString Imaging = QStringLiteral("/onvif/imaging_service");

QString ipOf(int n)
{
    return QStringLiteral("192.0.2.%1").arg(100 + n);
}

QString macOf(int n)
{
    // n is written as two zero-padded decimal digits; for example, 8 gives 00:12:41:6b:00:08.
    return QStringLiteral("00:12:41:6b:00:%1").arg(n, 2, 10, QLatin1Char('0'));
}

QJsonObject camera(int n, const QJsonObject &faults = {})
{
    // Each camera gets one admin account, and the faults object switches its quirks on by key.
    return QJsonObject{{u("mac"), macOf(n)},
                       {u("ip"), ipOf(n)},
                       {u("accounts"), QJsonArray{QJsonObject{{u("name"), u("admin")}, {u("password"), Password}}}},
                       {u("faults"), faults}};
}

// Digest is a right header. None sends no header, CameraClock shifts Created by a given offset,
// and each other value is wrong in exactly one way.
enum class Auth { None, Digest, WrongPassword, UnknownUser, PasswordText, StaleCreated, NoZone, CameraClock };

// A WS-Security header as a client writes it, right or wrong in one way.
QString securityHeader(Auth auth, qint64 clockOffsetSeconds = 0)
{
    // An empty header text means a request without WS-Security.
    if (auth == Auth::None)
        return QString();
    QDateTime created = QDateTime::currentDateTimeUtc();
    // An hour-old Created time must be refused as stale.
    if (auth == Auth::StaleCreated)
        created = created.addSecs(-3600);
    if (auth == Auth::CameraClock)
        created = created.addSecs(clockOffsetSeconds);
    // Qt writes a UTC time in ISO form with a trailing "Z", which chop(1) removes for NoZone.
    QString createdText = created.toString(Qt::ISODate);
    if (auth == Auth::NoZone)
        createdText.chop(1); // no "Z": local time of nowhere
    const QString user = auth == Auth::UnknownUser ? u("nobody") : u("admin");
    const QString password = auth == Auth::WrongPassword ? u("wrong") : Password;
    // The nonce is fixed, so headers from the same second differ only in what Auth changes. The
    // last argument asks for the password as plain text only for PasswordText.
    return RawOnvif::securityHeader(user, password, createdText,
                                    QByteArray::fromHex("0123456789abcdef0011223344556677"),
                                    auth == Auth::PasswordText);
}

using RawOnvif::envelope;
using RawOnvif::Reply;
using RawOnvif::textOf;

Reply post(QNetworkAccessManager *nam, int camera, const QString &path, const QByteArray &body)
{
    return RawOnvif::post(nam, QUrl(u("http://") + ipOf(camera) + path), body);
}

// A unicast WS-Discovery probe to one camera; returns the answers that arrive within the
// wait, or within a short while after the expected number came in.
QList<QByteArray> probe(const QString &ip, int expected = 1, int waitMs = 3000)
{
    QUdpSocket socket;
    // An ephemeral port on any IPv4 address. A failed bind gives no answers at all.
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return {};
    const QByteArray probeXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:w=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
        "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
        "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"><e:Header>"
        "<w:MessageID>uuid:7d4c6a0e-1b7a-4b8c-9f1e-5c3b2a190001</w:MessageID>"
        "<w:To e:mustUnderstand=\"true\">urn:schemas-xmlsoap-org:ws:2005:04:discovery</w:To>"
        "<w:Action e:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</w:Action>"
        "</e:Header><e:Body><d:Probe><d:Types>dn:NetworkVideoTransmitter</d:Types></d:Probe></e:Body></e:Envelope>";
    // The probe is sent unicast to the camera's WS-Discovery port, not to the group.
    socket.writeDatagram(probeXml, QHostAddress(ip), CS::ProbePort);
    QList<QByteArray> answers;
    QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        // The loop ends when no datagram comes within the remaining time. qMax keeps the wait at 1
        // ms or more.
        if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        while (socket.hasPendingDatagrams())
            answers << socket.receiveDatagram().data();
        // Once the expected number has arrived, only 300 ms remain, which is enough to catch one
        // answer too many and keep the loop short.
        if (answers.size() >= expected && deadline.remainingTime() > 300)
            deadline.setRemainingTime(300); // room for one too many
    }
    return answers;
}

// The camera's answer to the 20-byte search, sent to its address.
QHash<QString, QString> searchAnswer(const QString &ip)
{
    // An empty hash, on a failed bind or on no answer within 3 s, makes any value() lookup empty,
    // so the caller's comparison fails.
    QUdpSocket socket;
    if (!socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return {};
    socket.writeDatagram(CS::searchDatagram(), QHostAddress(ip), CS::SearchPort);
    if (!socket.waitForReadyRead(3000))
        return {};
    const QNetworkDatagram d = socket.receiveDatagram();
    const CS::AnswerKind kind = CS::classify(d.data());
    // The answer is classified and split using the sender's address, and record() gives its fields
    // by name, such as "HostIP".
    return CS::splitAnswer(kind, CS::bodyText(d.data()), d.senderAddress().toString()).record();
}

} // namespace

// All slots share one site created in initTestCase(), so changes persist from test to test. camera
// 1 keeps the user "jan", camera 7 moves to .157, and camera 0 moves to .150 and then to a DHCP
// address.
class TestOnvifSimulatorE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void requestsAndRefusals_data();
    void requestsAndRefusals();
    void hostileHttpIsClosed_data();
    void hostileHttpIsClosed();
    void clockHoursOff();
    void httpDigestOnly();
    void discoveryQuirks();
    void streamLinks();
    void oneAccountListForEveryProtocol();
    void displayAndImageAreTheCameraBlocks();
    void rebootMovesTheCameraAndKeepsItsEndpoint();
    void newEndpointAfterEachRestart();
    void onvifUtilViewsSetsAddressSwitchesDhcpAndReboots();

private:
    // Runs onvif-util against one camera in the app namespace with the given stdin lines and
    // returns its merged output.
    QString runOnvifUtil(const QString &ip, const QString &commands);

    std::unique_ptr<NetnsSite> m_site;
    // Shared by most slots; it is created after enterApp(), so its connections go out from the app
    // namespace.
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QTemporaryDir m_dir;
};

void TestOnvifSimulatorE2e::initTestCase()
{
    KDC_REQUIRE_NETNS();
    // One camera per quirk set, so that each test can pick its own camera by number.
    const QJsonArray cameras{
        camera(0, {{u("onvifLenient"), true}}),           // onvif-util
        camera(1),                                        // the defaults
        camera(2, {{u("clockOffsetSeconds"), 3 * 3600}}), // a clock 3 hours ahead
        camera(3, {{u("onvifHttpDigestOnly"), true}}),    // HTTP Digest only
        camera(4, {{u("onvifAuthFailStatus"), 500},
                   {u("onvifDeviceInfoNoAuth"), true},
                   {u("onvifMissing"), QJsonArray{u("SetOSD")}},
                   {u("onvifNoImaging"), true},
                   {u("noStreamServer"), true}}),
        camera(5, {{u("onvifAuthFailStatus"), 401}, {u("onvifStreamUriAmpersand"), true}}),
        camera(6, {{u("probeTwoMatches"), true}, {u("probeXAddrsLinkLocalFirst"), true}}),
        camera(7, {{u("helloBye"), true}, {u("onvifHttpLateSeconds"), 5}}),
        camera(8, {{u("newEndpointOnRestart"), true}}),
    };
    const QJsonObject site{
        {u("cameras"), cameras}, {u("restartSeconds"), RestartMs / 1000.0}, {u("dhcpPool"), u("192.0.2.200")}};
    QVERIFY(m_dir.isValid());
    const QString path = m_dir.filePath(u("site.json"));
    QVERIFY(NetnsSite::writeSiteDescription(path, site));

    m_site = std::make_unique<NetnsSite>();
    QVERIFY2(m_site->up(), qPrintable(m_site->error()));
    // onvif-util finds a camera by a probe to the WS-Discovery group: the app side needs a
    // route for it (inside the test's own namespace only).
    QProcess ip;
    // Adds a multicast route through app0 in the "<name>-app" namespace. The command must end with
    // code 0 within 10 s.
    ip.start(u("ip"),
             {u("-n"), m_site->name() + u("-app"), u("route"), u("add"), u("224.0.0.0/4"), u("dev"), u("app0")});
    QVERIFY(ip.waitForFinished(10000) && ip.exitCode() == 0);
    // The simulator starts after the route exists.
    QVERIFY2(m_site->startSimulator({u("--site"), path}), qPrintable(m_site->error()));
    // From here on, the test process itself runs in the app namespace.
    QVERIFY2(m_site->enterApp(), qPrintable(m_site->error()));
    m_nam = std::make_unique<QNetworkAccessManager>();
}

void TestOnvifSimulatorE2e::cleanupTestCase()
{
    // The network manager goes before the namespace is left and the site is destroyed.
    m_nam.reset();
    if (m_site)
        m_site->leaveApp();
    m_site.reset();
}

void TestOnvifSimulatorE2e::requestsAndRefusals_data()
{
    QTest::addColumn<int>("camera");
    QTest::addColumn<QString>("path");
    // Auth travels as int, since QTest columns need a type known to Qt's meta-type system; it is
    // cast back in requestsAndRefusals().
    QTest::addColumn<int>("auth");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected"); // a text the answer holds

    const QString info = u("<tds:GetDeviceInformation/>");
    const QString notAuthorized = u("ter:NotAuthorized");
    const QString notSupported = u("ter:ActionNotSupported");
    const auto row = [](const char *name, int camera, const QString &path, Auth auth, const QString &body, int status,
                        const QString &expected) {
        QTest::newRow(name) << camera << path << int(auth) << body << status << expected;
    };
    // Camera 1 has the defaults, under which a refused login is a 400 carrying ter:NotAuthorized.
    // Cameras 4 and 5 refuse with 500 and 401, as set in their faults.
    row("clock without a login", 1, Device, Auth::None, u("<tds:GetSystemDateAndTime/>"), 200, u("UTCDateTime"));
    row("device information needs a login", 1, Device, Auth::None, info, 400, notAuthorized);
    row("digest login", 1, Device, Auth::Digest, info, 200, u("<tds:SerialNumber>KVC00124"));
    row("wrong password", 1, Device, Auth::WrongPassword, info, 400, notAuthorized);
    row("unknown user", 1, Device, Auth::UnknownUser, info, 400, notAuthorized);
    row("PasswordText refused", 1, Device, Auth::PasswordText, info, 400, notAuthorized);
    row("Created an hour old", 1, Device, Auth::StaleCreated, info, 400, notAuthorized);
    row("Created without a zone", 1, Device, Auth::NoZone, info, 400, notAuthorized);
    row("unknown action", 1, Device, Auth::Digest, u("<tds:GetZoomLevel/>"), 500, notSupported);
    row("media action at the device address", 1, Device, Auth::Digest, u("<trt:GetProfiles/>"), 500, notSupported);
    row("profiles", 1, Media, Auth::Digest, u("<trt:GetProfiles/>"), 200, u("token=\"Profile_1\""));
    row("imaging", 1, Imaging, Auth::Digest,
        u("<timg:GetImagingSettings><timg:VideoSourceToken>VideoSource_1</timg:VideoSourceToken></"
          "timg:GetImagingSettings>"),
        200, u("<tt:IrCutFilter>ON</tt:IrCutFilter>"));
    row("arguments in the wrong namespace", 1, Device, Auth::Digest,
        u("<tds:SetNetworkInterfaces><tt:InterfaceToken>eth0</tt:InterfaceToken><tt:NetworkInterface><tt:IPv4>"
          "<tt:DHCP>true</tt:DHCP></tt:IPv4></tt:NetworkInterface></tds:SetNetworkInterfaces>"),
        400, u("ter:InvalidArgVal"));
    // A DTD with an internal entity, otherwise a well-formed request that needs no login.
    row("a DTD", 1, Device, Auth::None, u("<!DOCTYPE s:Envelope [<!ENTITY a \"b\">]>"), 400, u("ter:WellFormed"));
    // Twenty levels of nesting are accepted and a hundred are refused, so the depth limit lies
    // between these two.
    row("nested 20 deep", 1, Device, Auth::None,
        u("<tds:GetSystemDateAndTime>") + u("<tds:x>").repeated(20) + u("</tds:x>").repeated(20) +
            u("</tds:GetSystemDateAndTime>"),
        200, u("UTCDateTime"));
    row("nested 100 deep", 1, Device, Auth::None,
        u("<tds:GetSystemDateAndTime>") + u("<tds:x>").repeated(100) + u("</tds:x>").repeated(100) +
            u("</tds:GetSystemDateAndTime>"),
        400, u("ter:WellFormed"));
    // Three thousand empty elements are refused, even though they are only one level deep.
    row("3000 elements", 1, Device, Auth::None,
        u("<tds:GetSystemDateAndTime>") + u("<tds:x/>").repeated(3000) + u("</tds:GetSystemDateAndTime>"), 400,
        u("ter:WellFormed"));
    // Camera 4 answers device information without a login, as its faults allow.
    row("device information open", 4, Device, Auth::None, info, 200, u("<tds:Model>"));
    row("wrong password as 500", 4, Media, Auth::WrongPassword, u("<trt:GetProfiles/>"), 500, notAuthorized);
    row("wrong password as 401", 5, Device, Auth::WrongPassword, info, 401, notAuthorized);
    row("an operation the camera lacks", 4, Media, Auth::Digest,
        u("<trt:SetOSD><trt:OSD token=\"OSD_Title\"/></trt:SetOSD>"), 500, notSupported);
    // An empty expected text is contained in any answer, so this row checks only the 404.
    row("no imaging service", 4, Imaging, Auth::Digest, u("<timg:GetOptions/>"), 404, QString());
    // The capabilities list the media service. For camera 4, requestsAndRefusals() also requires
    // that no answer mentions imaging_service.
    row("no imaging in the capabilities", 4, Device, Auth::Digest, u("<tds:GetCapabilities/>"), 200,
        u("<tt:Media><tt:XAddr>http://192.0.2.104/onvif/media_service</tt:XAddr>"));
}

void TestOnvifSimulatorE2e::requestsAndRefusals()
{
    QFETCH(int, camera);
    QFETCH(QString, path);
    QFETCH(int, auth);
    QFETCH(QString, body);
    QFETCH(int, status);
    QFETCH(QString, expected);
    // Rows whose body starts with a DOCTYPE are sent without a security header.
    const QByteArray request = body.startsWith(QLatin1String("<!DOCTYPE"))
                                   ? envelope(QString(), u("<tds:GetSystemDateAndTime/>"), body)
                                   : envelope(securityHeader(Auth(auth)), body);
    const Reply r = post(m_nam.get(), camera, path, request);
    QCOMPARE(r.status, status);
    QVERIFY2(QString::fromUtf8(r.body).contains(expected), r.body.constData());
    // Each answer from camera 4, whatever the row, must leave out the imaging service.
    if (camera == 4)
        QVERIFY2(!r.body.contains("imaging_service"), r.body.constData());
}

void TestOnvifSimulatorE2e::hostileHttpIsClosed_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("answered");
    const QByteArray body = envelope(QString(), u("<tds:GetSystemDateAndTime/>"));
    // The head ends without a blank line, and each row adds what its case needs.
    const QByteArray head = "POST /onvif/device_service HTTP/1.1\r\nHost: 192.0.2.101\r\n";
    QTest::newRow("a well-formed request")
        << head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body << true;
    // The start of a TLS hello, as a client that tries https on port 80 sends it.
    QTest::newRow("garbage") << QByteArray::fromHex("160301020001000001fc0303") << false;
    QTest::newRow("a broken request line") << QByteArray("POST\r\n\r\n") << false;
    // The 17 KiB header line never ends with CRLF, so the header section never closes below the
    // limit.
    QTest::newRow("a header section over 16 KiB") << head + "X-Fill: " + QByteArray(17 * 1024, 'a') << false;
    QByteArray many = head;
    for (int i = 0; i < 70; ++i)
        many += "X-" + QByteArray::number(i) + ": 1\r\n";
    // Seventy extra headers, on top of Host.
    QTest::newRow("70 headers") << many + "\r\n" << false;
    // Announces 10 MB but sends a single byte of body.
    QTest::newRow("a body of 10 MB announced") << head + "Content-Length: 10000000\r\n\r\n<" << false;
    QTest::newRow("a chunked body") << head + "Transfer-Encoding: chunked\r\n\r\n5\r\n<a/>\r\n" << false;
    QTest::newRow("a negative length") << head + "Content-Length: -5\r\n\r\n" << false;
}

void TestOnvifSimulatorE2e::hostileHttpIsClosed()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, answered);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(ipOf(1)), 80);
    QVERIFY(socket.waitForConnected(5000));
    socket.write(request);
    QByteArray received;
    QDeadlineTimer deadline(5000);
    // Reads until the camera closes the connection or 5 s pass.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(100);
        received += socket.readAll();
    }
    // A last read picks up bytes that arrived together with the close.
    received += socket.readAll();
    // Answered or not, the camera must close the connection itself within the 5 s.
    QVERIFY2(socket.state() != QAbstractSocket::ConnectedState, "the camera kept the connection open");
    QCOMPARE(received.startsWith("HTTP/1.1 200 OK\r\n"), answered);
    // A refused request gets no bytes at all, not even an error answer.
    if (!answered)
        QVERIFY2(received.isEmpty(), received.constData());
}

void TestOnvifSimulatorE2e::clockHoursOff()
{
    // Camera 2's clock runs 3 hours ahead, and the clock query needs no login.
    const Reply clock = post(m_nam.get(), 2, Device, envelope(QString(), u("<tds:GetSystemDateAndTime/>")));
    QCOMPARE(clock.status, 200);
    const int hour = textOf(clock.body, u("Hour")).toInt();
    const int expected = QDateTime::currentDateTimeUtc().addSecs(3 * 3600).time().hour();
    // The hour may also be one below, when the hour turns between the camera's answer and the
    // local reading. For example, camera 13:59:59 and local 14:00:00 give hour 13 and expected 14,
    // and (13 + 1) % 24 = 14.
    QVERIFY2(hour == expected || (hour + 1) % 24 == expected, clock.body.constData());
    const QString info = u("<tds:GetDeviceInformation/>");
    // A client that ignores the camera's clock is refused; one that follows it is let in.
    QCOMPARE(post(m_nam.get(), 2, Device, envelope(securityHeader(Auth::Digest), info)).status, 400);
    QCOMPARE(post(m_nam.get(), 2, Device, envelope(securityHeader(Auth::CameraClock, 3 * 3600), info)).status, 200);
    // The simulator logs this refusal with the reason stale-created.
    QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=") + macOf(2), u("reason=stale-created")}).isEmpty());
}

void TestOnvifSimulatorE2e::httpDigestOnly()
{
    const QByteArray info = envelope(QString(), u("<tds:GetDeviceInformation/>"));
    // Camera 3 answers a request without any login with a Digest challenge that carries a nonce.
    const Reply challenge = post(m_nam.get(), 3, Device, info);
    QCOMPARE(challenge.status, 401);
    QVERIFY2(challenge.challenge.startsWith("Digest ") && challenge.challenge.contains("nonce="), challenge.challenge);
    // A UsernameToken does not replace HTTP Digest on this camera.
    QCOMPARE(
        post(m_nam.get(), 3, Device, envelope(securityHeader(Auth::Digest), u("<tds:GetDeviceInformation/>"))).status,
        401);
    // The clock stays open, as the client needs it before any login.
    QCOMPARE(post(m_nam.get(), 3, Device, envelope(QString(), u("<tds:GetSystemDateAndTime/>"))).status, 200);

    // A manager of its own, so that no credentials from m_nam take part. The handler counts each
    // request for credentials and always gives the wrong password, so the request ends with 401.
    QNetworkAccessManager nam;
    QString password = u("wrong");
    int asked = 0;
    connect(&nam, &QNetworkAccessManager::authenticationRequired, this,
            [&](QNetworkReply *, QAuthenticator *authenticator) {
                ++asked;
                authenticator->setUser(u("admin"));
                authenticator->setPassword(password);
            });
    const Reply refused = post(&nam, 3, Device, info);
    QCOMPARE(refused.status, 401);
    QVERIFY(asked >= 1);
    QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=") + macOf(3), u("reason=wrong-password")}).isEmpty());

    // A new manager again, so that credentials cached from the refused attempt play no part.
    QNetworkAccessManager fresh;
    connect(&fresh, &QNetworkAccessManager::authenticationRequired, this,
            [](QNetworkReply *, QAuthenticator *authenticator) {
                authenticator->setUser(u("admin"));
                authenticator->setPassword(Password);
            });
    const Reply ok = post(&fresh, 3, Device, info);
    QCOMPARE(ok.status, 200);
    QVERIFY2(ok.body.contains("<tds:SerialNumber>"), ok.body.constData());
    // The successful login is logged with the user, result=1 and the protocol.
    QVERIFY(
        !m_site
             ->waitForEvent(u("camera-login"), {u("mac=") + macOf(3), u("user=admin"), u("result=1"), u("proto=onvif")})
             .isEmpty());
}

void TestOnvifSimulatorE2e::discoveryQuirks()
{
    // Camera 6 sends two ProbeMatches. The first has no XAddrs; the second lists an IPv6
    // link-local address, an IPv4 link-local address and then the camera's own address. Both name
    // the same endpoint.
    const QList<QByteArray> answers = probe(ipOf(6), 2);
    QCOMPARE(answers.size(), 2);
    QCOMPARE(textOf(answers.at(0), u("XAddrs")), QString());
    const QStringList xaddrs = textOf(answers.at(1), u("XAddrs")).split(QLatin1Char(' '));
    QCOMPARE(xaddrs.size(), 3);
    QVERIFY2(xaddrs.at(0).startsWith(QLatin1String("http://[fe80::")), qPrintable(xaddrs.join(u(" "))));
    QVERIFY2(xaddrs.at(1).startsWith(QLatin1String("http://169.254.")), qPrintable(xaddrs.join(u(" "))));
    QCOMPARE(xaddrs.at(2), u("http://192.0.2.106/onvif/device_service"));
    QCOMPARE(textOf(answers.at(0), u("Address")), textOf(answers.at(1), u("Address")));
    // A camera without the quirks: one ProbeMatch, its own address only.
    const QList<QByteArray> plain = probe(ipOf(1));
    QCOMPARE(plain.size(), 1);
    QCOMPARE(textOf(plain.at(0), u("XAddrs")), u("http://192.0.2.101/onvif/device_service"));
}

// The status line of the camera's answer to an RTSP DESCRIBE of the link.
QByteArray describe(const QString &uri)
{
    // Returns an empty array when port 554 of the link's host does not accept a connection within
    // 2 s.
    QTcpSocket rtsp;
    rtsp.connectToHost(QUrl(uri).host(), 554);
    if (!rtsp.waitForConnected(2000))
        return QByteArray();
    rtsp.write("DESCRIBE " + uri.toUtf8() + " RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n\r\n");
    QByteArray answer;
    // Reads until the first CRLF arrives or the camera stays silent for 5 s.
    while (!answer.contains("\r\n") && rtsp.waitForReadyRead(5000))
        answer += rtsp.readAll();
    return answer.left(answer.indexOf("\r\n"));
}

void TestOnvifSimulatorE2e::streamLinks()
{
    const QString uriRequest = u("<trt:GetStreamUri><trt:StreamSetup><tt:Stream>RTP-Unicast</tt:Stream><tt:Transport>"
                                 "<tt:Protocol>RTSP</tt:Protocol></tt:Transport></trt:StreamSetup>"
                                 "<trt:ProfileToken>Profile_1</trt:ProfileToken></trt:GetStreamUri>");
    // True when the camera's port 554 accepts a TCP connection within 2 s.
    const auto reachable = [](int camera) {
        QTcpSocket rtsp;
        rtsp.connectToHost(QHostAddress(ipOf(camera)), 554);
        return rtsp.waitForConnected(2000);
    };
    QStringList links;
    // Camera 1 has the defaults, camera 4 has no stream server and camera 5 joins the link's parts
    // with ampersands. The escaped "&amp;" is turned back into "&" before comparing.
    for (int camera : {1, 4, 5}) {
        const Reply uri = post(m_nam.get(), camera, Media, envelope(securityHeader(Auth::Digest), uriRequest));
        QCOMPARE(uri.status, 200);
        links << textOf(uri.body, u("Uri")).replace(u("&amp;"), u("&"));
    }
    // Camera 4's link is only required to come with a 200; the other two must have their own
    // forms.
    QVERIFY2(links.at(0).startsWith(u("rtsp://192.0.2.101:554/user=admin_password=")) &&
                 links.at(0).endsWith(u("_channel=1_stream=0.sdp?real_stream")),
             qPrintable(links.at(0)));
    QVERIFY2(links.at(2).startsWith(u("rtsp://192.0.2.105:554/user=admin&password=")) &&
                 links.at(2).endsWith(u("&channel=1&stream=0.sdp")),
             qPrintable(links.at(2)));
    // The simulator logs an "rtsp-listen" line for a camera only when its RTSP server is built in.
    if (m_site->events().filter(u("rtsp-listen ip=192.0.2.101")).isEmpty())
        QSKIP("the simulator was built without its RTSP server, skipped");
    // Each link is the stream the camera serves, in either form.
    QCOMPARE(describe(links.at(0)), QByteArray("RTSP/1.0 200 OK"));
    QCOMPARE(describe(links.at(2)), QByteArray("RTSP/1.0 200 OK"));
    QVERIFY(reachable(1));
    // Camera 4 hands out a link although nothing listens on its port 554.
    QVERIFY(!reachable(4));
}

void TestOnvifSimulatorE2e::oneAccountListForEveryProtocol()
{
    // Logs in with RawOnvif's two-argument header for the given user and returns only the status.
    const auto digestLogin = [this](const QString &user, const QString &password) {
        return post(m_nam.get(), 1, Device,
                    envelope(RawOnvif::securityHeader(user, password), u("<tds:GetDeviceInformation/>")))
            .status;
    };
    // The SDK must report 1 from its initialization before any login; H264_DVR_Cleanup() at the
    // end closes it again.
    QCOMPARE(H264_DVR_Init(nullptr, 0), 1L);
    H264_DVR_SetConnectionTime(2000, 1);
    // True when the login to camera 1 gives a positive id; such a session is closed again at once.
    const auto makerLogin = [](const char *user, const char *password) {
        H264_DVR_DEVICEINFO info;
        int error = CameraSdk::LoginErrorPreset;
        const long id = H264_DVR_Login("192.0.2.101", CameraSdk::DefaultPort, user, password, &info, &error, 0);
        if (id > 0)
            H264_DVR_Logout(id);
        return id > 0;
    };
    // An account made over ONVIF logs in over the camera control protocol.
    const Reply created =
        post(m_nam.get(), 1, Device,
             envelope(securityHeader(Auth::Digest),
                      u("<tds:CreateUsers><tds:User><tt:Username>jan</tt:Username><tt:Password>pw1"
                        "</tt:Password><tt:UserLevel>User</tt:UserLevel></tds:User></tds:CreateUsers>")));
    QCOMPARE(created.status, 200);
    // The trailing blank in "cmd=2 " keeps the match from also taking, for example, "cmd=20".
    QVERIFY(
        !m_site->waitForEvent(u("camera-write"), {u("mac=") + macOf(1), u("cmd=2 "), u("result=1"), u("proto=onvif")})
             .isEmpty());
    QVERIFY(makerLogin("jan", "pw1"));
    QCOMPARE(digestLogin(u("jan"), u("pw1")), 200);
    // A password changed over ONVIF is the camera's password for every protocol.
    const Reply changed = post(m_nam.get(), 1, Device,
                               envelope(securityHeader(Auth::Digest),
                                        u("<tds:SetUser><tds:User><tt:Username>jan</tt:Username><tt:Password>pw2"
                                          "</tt:Password><tt:UserLevel>User</tt:UserLevel></tds:User></tds:SetUser>")));
    QCOMPARE(changed.status, 200);
    // After SetUser, the old password fails and the new one works, over both protocols.
    QVERIFY(!makerLogin("jan", "pw1"));
    QVERIFY(makerLogin("jan", "pw2"));
    QCOMPARE(digestLogin(u("jan"), u("pw1")), 400);
    QCOMPARE(digestLogin(u("jan"), u("pw2")), 200);
    const Reply users = post(m_nam.get(), 1, Device, envelope(securityHeader(Auth::Digest), u("<tds:GetUsers/>")));
    QVERIFY2(users.body.contains("<tt:Username>jan</tt:Username>"), users.body.constData());
    // The last administrator stays.
    const Reply lastAdmin = post(m_nam.get(), 1, Device,
                                 envelope(securityHeader(Auth::Digest),
                                          u("<tds:DeleteUsers><tds:Username>admin</tds:Username></tds:DeleteUsers>")));
    // Deleting the only administrator is refused with 400, and admin can still log in.
    QCOMPARE(lastAdmin.status, 400);
    QVERIFY(makerLogin("admin", "secret"));
    H264_DVR_Cleanup();
}

void TestOnvifSimulatorE2e::displayAndImageAreTheCameraBlocks()
{
    const QString auth = securityHeader(Auth::Digest);
    const Reply title =
        post(m_nam.get(), 1, Media,
             envelope(auth, u("<trt:SetOSD><trt:OSD token=\"OSD_Title\"><tt:VideoSourceConfigurationToken>"
                              "VideoSourceConfig_1</tt:VideoSourceConfigurationToken><tt:Type>Text</tt:Type>"
                              "<tt:Position><tt:Type>LowerLeft</tt:Type></tt:Position><tt:TextString>"
                              "<tt:Type>Plain</tt:Type><tt:PlainText>GATE-2</tt:PlainText></tt:TextString>"
                              "</trt:OSD></trt:SetOSD>")));
    QCOMPARE(title.status, 200);
    const Reply clockOff =
        post(m_nam.get(), 1, Media,
             envelope(auth, u("<trt:DeleteOSD><trt:OSDToken>OSD_DateTime</trt:OSDToken></trt:DeleteOSD>")));
    // Deleting the date-time OSD switches the time off in the display block.
    QCOMPARE(clockOff.status, 200);
    const Reply osds = post(m_nam.get(), 1, Media, envelope(auth, u("<trt:GetOSDs/>")));
    QVERIFY2(osds.body.contains("<tt:PlainText>GATE-2</tt:PlainText>") && !osds.body.contains("OSD_DateTime"),
             osds.body.constData());
    const Reply ircut = post(m_nam.get(), 1, Imaging,
                             envelope(auth, u("<timg:SetImagingSettings><timg:VideoSourceToken>VideoSource_1"
                                              "</timg:VideoSourceToken><timg:ImagingSettings><tt:IrCutFilter>AUTO"
                                              "</tt:IrCutFilter></timg:ImagingSettings></timg:SetImagingSettings>")));
    QCOMPARE(ircut.status, 200);

    // The camera control protocol reads the same blocks.
    QCOMPARE(H264_DVR_Init(nullptr, 0), 1L);
    H264_DVR_SetConnectionTime(2000, 1);
    H264_DVR_DEVICEINFO info;
    int error = CameraSdk::LoginErrorPreset;
    const long id = H264_DVR_Login("192.0.2.101", CameraSdk::DefaultPort, "admin", "secret", &info, &error, 0);
    QVERIFY2(id > 0, qPrintable(QString::number(error)));
    // The buffer has the display block's full size, and the read must fill exactly that much.
    QByteArray display(CameraDisplay::SizeB, '\0');
    unsigned long returned = 0;
    QVERIFY(H264_DVR_ReadDevConfig(id, CameraSdk::CmdDisplay, -1, display.data(), ulong(display.size()), &returned,
                                   10000) > 0);
    QCOMPARE(int(returned), CameraDisplay::SizeB);
    // The title set over ONVIF is read back from the block at its offset. The show-title flag is
    // 1, and the show-time flag is 0 because of the DeleteOSD above.
    QCOMPARE(CameraBlock::textField(reinterpret_cast<const unsigned char *>(display.constData()) +
                                        CameraDisplay::TitleOffset,
                                    CameraDisplay::TitleSize),
             QByteArray("GATE-2"));
    QCOMPARE(int(display.at(CameraDisplay::ShowTitleOffset)), 1);
    QCOMPARE(int(display.at(CameraDisplay::ShowTimeOffset)), 0);
    vCameraParamAll params;
    QVERIFY(H264_DVR_ReadDevConfig(id, CameraSdk::CmdCameraParams, 0, reinterpret_cast<char *>(params.bytes),
                                   sizeof(params.bytes), &returned, 10000) > 0);
    QCOMPARE(params.ircut_mode(), 1); // AUTO: the mode the default reset writes
    H264_DVR_Logout(id);
    H264_DVR_Cleanup();
    // The ONVIF writes are logged as camera-write events carrying "cmd=94 ".
    QVERIFY(!m_site->waitForEvent(u("camera-write"), {u("mac=") + macOf(1), u("cmd=94 "), u("proto=onvif")}).isEmpty());
}

void TestOnvifSimulatorE2e::rebootMovesTheCameraAndKeepsItsEndpoint()
{
    // The endpoint is taken before anything changes, and the restart must keep it.
    const QString endpoint = textOf(probe(ipOf(7)).value(0), u("Address"));
    QVERIFY(endpoint.startsWith(QLatin1String("urn:uuid:")));
    // A listener in the WS-Discovery group on the app side hears the Bye and the Hello.
    QUdpSocket group;
    // ShareAddress lets this socket share the WS-Discovery port with other sockets on it. It
    // listens on app0 only.
    QVERIFY(group.bind(QHostAddress(QHostAddress::AnyIPv4), CS::ProbePort, QUdpSocket::ShareAddress));
    QVERIFY(
        group.joinMulticastGroup(QHostAddress(u("239.255.255.250")), QNetworkInterface::interfaceFromName(u("app0"))));
    const QString auth = securityHeader(Auth::Digest);
    const Reply set = post(m_nam.get(), 7, Device,
                           envelope(auth, u("<tds:SetNetworkInterfaces><tds:InterfaceToken>eth0</tds:InterfaceToken>"
                                            "<tds:NetworkInterface><tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Manual>"
                                            "<tt:Address>192.0.2.157</tt:Address><tt:PrefixLength>24</tt:PrefixLength>"
                                            "</tt:Manual><tt:DHCP>false</tt:DHCP></tt:IPv4></tds:NetworkInterface>"
                                            "</tds:SetNetworkInterfaces>")));
    QCOMPARE(set.status, 200);
    QCOMPARE(textOf(set.body, u("RebootNeeded")), u("true"));
    QCOMPARE(
        post(m_nam.get(), 7, Device,
             envelope(auth, u("<tds:SetDNS><tds:FromDHCP>false</tds:FromDHCP><tds:DNSManual><tt:Type>IPv4</tt:Type>"
                              "<tt:IPv4Address>192.0.2.53</tt:IPv4Address></tds:DNSManual></tds:SetDNS>")))
            .status,
        200);
    // Nothing moves before the restart.
    QCOMPARE(searchAnswer(ipOf(7)).value(u("HostIP")), CS::ipv4ToCameraHex(QHostAddress(ipOf(7))));
    QCOMPARE(post(m_nam.get(), 7, Device, envelope(auth, u("<tds:SystemReboot/>"))).status, 200);
    const QString mac = u("mac=") + macOf(7);
    // The simulator's log must show, in turn, the control command, the restart at the old address,
    // the Bye with the kept endpoint and the return at the new address.
    QVERIFY(!m_site->waitForEvent(u("camera-control"), {mac, u("result=1"), u("proto=onvif")}).isEmpty());
    QVERIFY(!m_site->waitForEvent(u("camera-restart"), {mac, u("ip=192.0.2.107")}).isEmpty());
    QVERIFY(!m_site->waitForEvent(u("bye"), {mac, u("endpoint=") + endpoint, u("sent=1")}).isEmpty());
    QVERIFY(!m_site->waitForEvent(u("camera-back"), {mac, u("ip=192.0.2.157")}).isEmpty());
    // Time counts from the camera's return, to measure how late HTTP comes back.
    QElapsedTimer sinceBack;
    sinceBack.start();
    QVERIFY(!m_site->waitForEvent(u("hello"), {mac, u("ip=192.0.2.157"), u("endpoint=") + endpoint}).isEmpty());
    QStringList heard;
    QDeadlineTimer hearing(3000);
    // Collects at most two datagrams within 3 s, each as "kind from sender endpoint XAddrs".
    while (heard.size() < 2 && !hearing.hasExpired()) {
        if (!group.hasPendingDatagrams())
            group.waitForReadyRead(100);
        while (group.hasPendingDatagrams()) {
            const QNetworkDatagram d = group.receiveDatagram();
            const QString kind = d.data().contains("discovery/Hello") ? u("Hello")
                                 : d.data().contains("discovery/Bye") ? u("Bye")
                                                                      : u("?");
            heard << kind + u(" from ") + d.senderAddress().toString() + u(" ") + textOf(d.data(), u("Address")) +
                         u(" ") + textOf(d.data(), u("XAddrs"));
        }
    }
    // The Bye comes from the old address with empty XAddrs, and the Hello comes from the new one.
    QCOMPARE(heard,
             QStringList({u("Bye from 192.0.2.107 ") + endpoint + u(" "),
                          u("Hello from 192.0.2.157 ") + endpoint + u(" http://192.0.2.157/onvif/device_service")}));
    // HTTP comes back later than the rest of the camera.
    QVERIFY(probe(u("192.0.2.157")).size() == 1);
    const QByteArray clock = envelope(QString(), u("<tds:GetSystemDateAndTime/>"));
    const Reply early = post(m_nam.get(), 57, Device, clock);
    // The early request fails at the connection, so the reply carries no HTTP status.
    QVERIFY2(early.status == 0 && early.error != QNetworkReply::NoError, early.body.constData());
    // Asks again until it answers: not before the late seconds (less what the test took to
    // see the camera back), and not much after them.
    int status = 0;
    // Retries every 200 ms for at most 15 s after the return.
    while (status != 200 && sinceBack.elapsed() < 15000) {
        QTest::qWait(200);
        status = post(m_nam.get(), 57, Device, clock).status;
    }
    QCOMPARE(status, 200);
    QVERIFY2(sinceBack.elapsed() > 3000 && sinceBack.elapsed() < 9000,
             qPrintable(QString::number(sinceBack.elapsed())));
    // One state: ONVIF, the search answer and the ProbeMatch all show the new address.
    const Reply iface =
        post(m_nam.get(), 57, Device, envelope(securityHeader(Auth::Digest), u("<tds:GetNetworkInterfaces/>")));
    // Address, MAC, DHCP off and the DNS server set before the reboot all hold afterwards.
    QCOMPARE(textOf(iface.body, u("Address")), u("192.0.2.157"));
    QCOMPARE(textOf(iface.body, u("HwAddress")), macOf(7));
    QCOMPARE(textOf(iface.body, u("DHCP")), u("false"));
    const Reply dns = post(m_nam.get(), 57, Device, envelope(securityHeader(Auth::Digest), u("<tds:GetDNS/>")));
    QCOMPARE(textOf(dns.body, u("IPv4Address")), u("192.0.2.53"));
    QCOMPARE(searchAnswer(u("192.0.2.157")).value(u("HostIP")), CS::ipv4ToCameraHex(QHostAddress(u("192.0.2.157"))));
    const QList<QByteArray> matches = probe(u("192.0.2.157"));
    QCOMPARE(matches.size(), 1);
    // The match keeps the old endpoint and names the new device service address.
    QCOMPARE(textOf(matches.at(0), u("Address")), endpoint);
    QCOMPARE(textOf(matches.at(0), u("XAddrs")), u("http://192.0.2.157/onvif/device_service"));
}

void TestOnvifSimulatorE2e::newEndpointAfterEachRestart()
{
    // Each restart gives the camera a reference of its own, none of them with its MAC.
    const QString mac = u("mac=") + macOf(8);
    // The endpoint before any restart is the first of the three compared below.
    QStringList endpoints{textOf(probe(ipOf(8)).value(0), u("Address"))};
    for (int restart = 1; restart <= 2; ++restart) {
        // Clears the log, so that the wait finds this restart's camera-back and not an earlier
        // one.
        m_site->clearEvents();
        QCOMPARE(post(m_nam.get(), 8, Device, envelope(securityHeader(Auth::Digest), u("<tds:SystemReboot/>"))).status,
                 200);
        QVERIFY(!m_site->waitForEvent(u("camera-back"), {mac, u("ip=") + ipOf(8)}).isEmpty());
        endpoints << textOf(probe(ipOf(8)).value(0), u("Address"));
    }
    for (const QString &endpoint : qAsConst(endpoints)) {
        // All three endpoints must be urn:uuid references, and no two of them may be alike.
        QVERIFY2(endpoint.startsWith(u("urn:uuid:")) && endpoints.count(endpoint) == 1,
                 qPrintable(endpoints.join(u(" "))));
    }
    for (const QString &endpoint : endpoints.mid(1))
        QVERIFY2(!endpoint.endsWith(QString(macOf(8)).remove(QLatin1Char(':'))), qPrintable(endpoint));
}

QString TestOnvifSimulatorE2e::runOnvifUtil(const QString &ip, const QString &commands)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Runs "ip netns exec <name>-app onvif-util -u admin -p <password> <ip>", with standard error
    // merged into standard output.
    p.start(u("ip"), {u("netns"), u("exec"), m_site->name() + u("-app"), u("onvif-util"), u("-u"), u("admin"), u("-p"),
                      Password, ip});
    if (!p.waitForStarted(10000))
        return QString();
    p.write(commands.toUtf8());
    // Closing stdin gives onvif-util the end of its commands.
    p.closeWriteChannel();
    // Waits in the event loop, so that the simulator's event lines keep coming in.
    QDeadlineTimer deadline(30000);
    while (p.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(50);
    // A process still running after 30 s is killed, and whatever it printed is still returned.
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
    return QString::fromLocal8Bit(p.readAll());
}

void TestOnvifSimulatorE2e::onvifUtilViewsSetsAddressSwitchesDhcpAndReboots()
{
    if (QStandardPaths::findExecutable(u("onvif-util")).isEmpty())
        QSKIP("onvif-util (Debian package onvif-tools) is not installed, skipped");
    const QString mac = u("mac=") + macOf(0);
    // The endpoint must stay the same through the address change, the DHCP switch and the reboot.
    const QString endpoint = textOf(probe(ipOf(0)).value(0), u("Address"));
    QVERIFY(!endpoint.isEmpty());

    // View: the camera found by its probe to the group, logged in with a digest.
    const QString view = runOnvifUtil(ipOf(0), u("get network\nget rtsp\nquit\n"));
    QVERIFY2(view.contains(u("found host: 192.0.2.100")), qPrintable(view));
    QVERIFY2(view.contains(u("serial: KVC0012416B0000")), qPrintable(view));
    QVERIFY2(view.contains(QRegularExpression(u("IP Address:\\s+192\\.0\\.2\\.100"))), qPrintable(view));
    QVERIFY2(view.contains(QRegularExpression(u("DHCP:\\s+NO"))), qPrintable(view));
    QVERIFY2(view.contains(u("rtsp://192.0.2.100:554/user=admin_password=")), qPrintable(view));
    QVERIFY(
        !m_site->waitForEvent(u("camera-login"), {mac, u("user=admin"), u("result=1"), u("proto=onvif")}).isEmpty());

    // Set the address: onvif-util reboots the camera itself when it says a reboot is needed.
    const QString set = runOnvifUtil(ipOf(0), u("set ip_address 192.0.2.150\nquit\n"));
    QVERIFY2(set.contains(u("IP Address has been changed")), qPrintable(set));
    // onvif-util's address change is logged as camera-write "cmd=20 ", followed by a restart at
    // the old address and a return at the new one.
    QVERIFY(!m_site->waitForEvent(u("camera-write"), {mac, u("cmd=20 "), u("proto=onvif")}).isEmpty());
    QVERIFY(!m_site->waitForEvent(u("camera-restart"), {mac, u("ip=192.0.2.100")}, 15000).isEmpty());
    QVERIFY(!m_site->waitForEvent(u("camera-back"), {mac, u("ip=192.0.2.150")}, 15000).isEmpty());
    QList<QByteArray> matches = probe(u("192.0.2.150"));
    QCOMPARE(matches.size(), 1);
    QCOMPARE(textOf(matches.at(0), u("Address")), endpoint);
    QCOMPARE(textOf(matches.at(0), u("XAddrs")), u("http://192.0.2.150/onvif/device_service"));
    QCOMPARE(searchAnswer(u("192.0.2.150")).value(u("HostIP")), CS::ipv4ToCameraHex(QHostAddress(u("192.0.2.150"))));

    // DHCP on: the camera comes back under an address from the site's pool.
    const QString dhcp = runOnvifUtil(u("192.0.2.150"), u("set dhcp on\nquit\n"));
    QVERIFY(!m_site->waitForEvent(u("camera-write"), {mac, u("cmd=37 "), u("proto=onvif")}).isEmpty());
    const QString back = m_site->waitForEvent(u("camera-back"), {mac}, 15000);
    QVERIFY2(back.contains(u("ip=192.0.2.20")), qPrintable(back + u("\n") + dhcp));
    // The new address is taken from the "ip=" field of the return event line.
    const QString newIp = QRegularExpression(u("ip=(\\S+)")).match(back).captured(1);
    const QString viewDhcp = runOnvifUtil(newIp, u("get network\nquit\n"));
    QVERIFY2(viewDhcp.contains(QRegularExpression(u("DHCP:\\s+YES"))), qPrintable(viewDhcp));
    matches = probe(newIp);
    QCOMPARE(matches.size(), 1);
    QCOMPARE(textOf(matches.at(0), u("Address")), endpoint);

    // Reboot on its own: the camera restarts and stays where it is.
    const QString reboot = runOnvifUtil(newIp, u("reboot\nyes\nquit\n"));
    QVERIFY2(reboot.contains(u("Camera is rebooting")), qPrintable(reboot));
    QVERIFY(!m_site->waitForEvent(u("camera-control"), {mac, u("result=1"), u("proto=onvif")}).isEmpty());
    QVERIFY(!m_site->waitForEvent(u("camera-restart"), {mac, u("ip=") + newIp}, 15000).isEmpty());
    QVERIFY(!m_site->waitForEvent(u("camera-back"), {mac, u("ip=") + newIp}, 15000).isEmpty());
}

// A QCoreApplication is enough here; the event loop runs through QTest::qWait and the network
// replies.
QTEST_GUILESS_MAIN(TestOnvifSimulatorE2e)
#include "tst_e2e_onvif_simulator.moc"
