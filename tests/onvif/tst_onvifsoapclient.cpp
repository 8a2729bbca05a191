/*
 * Tests the ONVIF SOAP client against a local fake camera that records every request and plays
 * back a queued list of replies. Each test queues replies with setReplies, makes one or more calls
 * through SoapClient or the DeviceMgmt and Imaging helpers, then checks the returned Outcome and
 * the recorded requests: headers, operation, security token and body. The helpers in the anonymous
 * namespace build reply bodies and read fields back out of recorded requests. A message handler
 * that both captures and forwards log output lets one test search the client's log for secrets.
 */
#include "fakesoapserver.h"
#include "onvif/devicemgmt.h"
#include "onvif/imaging.h"
#include "onvif/onvifnamespaces.h"
#include "onvif/soapclient.h"
#include "onvif/soapreader.h"
#include "onvifresponsefixtures.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QtTest>

using namespace ONVIF;

// These registrations let QTest data columns and QFETCH carry the outcome, auth and reply types
// used by the data-driven tests.
Q_DECLARE_METATYPE(ONVIF::Outcome)
Q_DECLARE_METATYPE(FakeSoapServer::Auth)
Q_DECLARE_METATYPE(FakeSoapServer::Reply)
Q_DECLARE_METATYPE(QList<FakeSoapServer::Reply>)

namespace {

// The same string is the server's expected password and the client's default one, and it is part
// of the fixed digest checked in requestOnTheWire, so changing it changes that expected value.
const QString Password = QStringLiteral("Secret-1");

// Builds a reply that simply answers with this HTTP status and body.
FakeSoapServer::Reply answer(int status, const QByteArray &body)
{
    FakeSoapServer::Reply r;
    r.status = status;
    r.body = body;
    return r;
}

// Builds a reply whose behaviour comes from the mode rather than a status. The body is a valid
// device-information answer, so a failure can only come from the mode. bytes is stored as
// bodyBytes, which the 2 MiB row sets.
FakeSoapServer::Reply mode(FakeSoapServer::Mode m, qint64 bytes = 0)
{
    FakeSoapServer::Reply r;
    r.mode = m;
    r.body = OnvifFixtures::DeviceInformation;
    r.bodyBytes = bytes;
    return r;
}

// Wraps an empty element of the given name in a SOAP 1.2 envelope in the device namespace, the
// shape a successful write answers with.
QByteArray emptyResponse(const char *name)
{
    return QByteArray("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><d:") + name +
           " xmlns:d=\"http://www.onvif.org/ver10/device/wsdl\"/></e:Body></e:Envelope>";
}

// Builds a GetUsers answer listing the given names in order. "viewer" is given level User and
// every other name Administrator, which the rename and password tests rely on when they check the
// level the client sends back.
QByteArray usersAnswer(const QStringList &names)
{
    QByteArray users;
    for (const QString &n : names)
        users += "<d:User><t:Username>" + n.toUtf8() + "</t:Username><t:UserLevel>" +
                 (n == QLatin1String("viewer") ? "User" : "Administrator") + "</t:UserLevel></d:User>";
    return "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body><d:GetUsersResponse "
           "xmlns:d=\"http://www.onvif.org/ver10/device/wsdl\" xmlns:t=\"http://www.onvif.org/ver10/schema\">" +
           users + "</d:GetUsersResponse></e:Body></e:Envelope>";
}

// The operation of a recorded request and the user its token names.
QString operationOf(const FakeSoapServer::Request &r)
{
    // The operation is the last path segment of the quoted action in the content type. For
    // action="…/device/wsdl/GetUsers" the slash is the last one, and the length size − slash − 2
    // takes the characters after it minus the closing quote, giving GetUsers.
    const QByteArray type = r.headers.value("content-type");
    const int slash = type.lastIndexOf('/');
    return QString::fromLatin1(type.mid(slash + 1, type.size() - slash - 2));
}

// Returns the first element inside the SOAP 1.2 Body of a recorded request, the operation element
// itself. The parse status is ignored, so an unreadable body yields an empty element and the later
// comparisons fail.
XmlElement bodyOf(const FakeSoapServer::Request &r)
{
    Status status;
    return SoapReader::readDocument(r.body, &status).child(Ns::Soap12, QStringLiteral("Body")).firstChild();
}

// Reads the Username of the WS-Security UsernameToken, showing which credentials the client used
// for that request.
QString tokenUser(const FakeSoapServer::Request &r)
{
    Status status;
    return SoapReader::readDocument(r.body, &status)
        .child(Ns::Soap12, QStringLiteral("Header"))
        .child(Ns::Wsse, QStringLiteral("Security"))
        .child(Ns::Wsse, QStringLiteral("UsernameToken"))
        .childText(Ns::Wsse, QStringLiteral("Username"));
}

// Set only while passwordNeverLogged runs; captureMessage appends to it only when it is non-null.
QStringList *capturedLog = nullptr;
QtMessageHandler previousHandler = nullptr;

// Records each message and still passes it on, so the test output stays the same while the log is
// captured.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (capturedLog)
        capturedLog->append(message);
    previousHandler(type, context, message);
}

} // namespace

// Each private slot is one test; a slot with a _data partner runs once per row of that table.
class TestOnvifSoapClient : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void requestOnTheWire();
    void outcomes_data();
    void outcomes();
    void timeOutIsBounded();
    void connectionRefused();
    void passwordNeverLogged();
    void findServicesFallsBackToCapabilities();
    void missingServiceIsNotSupported();
    void unexpectedAnswer();
    void asyncCallsBackOnceAndNotAfterItsContext();
    void clockFollowsTheCamera();
    void renameOwnUser();
    void renameStopsBeforeTheDelete_data();
    void renameStopsBeforeTheDelete();
    void changeOwnPassword();
};

void TestOnvifSoapClient::initTestCase()
{
    // Turns on the client's debug category so calls are actually logged; passwordNeverLogged
    // requires a non-empty log, and would prove nothing without it.
    QLoggingCategory::setFilterRules(QStringLiteral("kdc.onvif.debug=true"));
}

// A call as a camera sees it: a SOAP 1.2 POST with the action in the content type and a
// digest token whose Created is the camera's time.
void TestOnvifSoapClient::requestOnTheWire()
{
    FakeSoapServer server;
    QVERIFY(server.listen());
    server.setReplies({answer(200, OnvifFixtures::DeviceInformation)});
    SoapClient client;
    client.setCredentials(QStringLiteral("admin"), Password);
    // A fixed nonce and a fixed clock make the token digest deterministic, so it can be compared
    // with a value computed outside the client.
    const QByteArray nonce = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    client.setNonceSource([nonce] { return nonce; });
    client.setClock([] { return QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0), Qt::UTC); });
    // Created is the local clock plus this offset: 12:00:00 UTC − 3 h gives the 09:00:00Z checked
    // below.
    client.setClockOffsetMs(-3 * 3600 * 1000); // the camera's clock is 3 h behind

    const auto info = DeviceMgmt::callGetDeviceInformation(client, server.url());
    QVERIFY2(info.ok(), qPrintable(info.status.toString()));
    QCOMPARE(info.value.serialNumber, QStringLiteral("4f2a9c01d77b2c10"));

    QCOMPARE(server.requests().size(), 1);
    const FakeSoapServer::Request &r = server.requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, QByteArray("/onvif/device_service"));
    QCOMPARE(r.headers.value("content-type"),
             QByteArray("application/soap+xml; charset=utf-8; "
                        "action=\"http://www.onvif.org/ver10/device/wsdl/GetDeviceInformation\""));
    // The digest token must replace the password, so the plain password must not appear anywhere
    // in the body.
    QVERIFY(!r.body.contains(Password.toUtf8()));
    Status status;
    const XmlElement root = SoapReader::readDocument(r.body, &status);
    QVERIFY(status.ok());
    const XmlElement token = root.child(Ns::Soap12, QStringLiteral("Header"))
                                 .child(Ns::Wsse, QStringLiteral("Security"))
                                 .child(Ns::Wsse, QStringLiteral("UsernameToken"));
    QCOMPARE(token.childText(Ns::Wsu, QStringLiteral("Created")), QStringLiteral("2026-12-13T09:00:00Z"));
    // python3 -c "import hashlib,base64; print(base64.b64encode(hashlib.sha1(bytes(range(16))
    //     + b'2026-12-13T09:00:00ZSecret-1').digest()).decode())"
    QCOMPARE(token.childText(Ns::Wsse, QStringLiteral("Password")), QStringLiteral("IDXfO1EZwTXbLokg7GhS8Gkyamn="));

    // The clock is read without credentials: no token at all.
    server.setReplies({answer(200, OnvifFixtures::SystemDateAndTime)});
    const auto time = DeviceMgmt::callGetSystemDateAndTime(client, server.url());
    QVERIFY(time.ok());
    QVERIFY(!server.requests().last().body.contains("Security"));
}

void TestOnvifSoapClient::outcomes_data()
{
    QTest::addColumn<FakeSoapServer::Auth>("auth");
    QTest::addColumn<QString>("password");
    QTest::addColumn<FakeSoapServer::Reply>("reply");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("maxRequests");

    using A = FakeSoapServer::Auth;
    using M = FakeSoapServer::Mode;
    // maxRequests is an upper bound. Digest rows allow 2 requests, since HTTP Digest needs a
    // challenge before the authorized retry. Every other row must end after one request, with no
    // retry.
    const auto info = answer(200, OnvifFixtures::DeviceInformation);
    QTest::newRow("200") << A::None << Password << info << Outcome::Ok << 1;
    QTest::newRow("Digest, right password") << A::Digest << Password << info << Outcome::Ok << 2;
    QTest::newRow("Digest, wrong password")
        << A::Digest << QStringLiteral("wrong") << info << Outcome::NotAuthorized << 2;
    // The server asks for Basic auth over plain HTTP, and the client must decline; outcomes() also
    // checks that no request carried a Basic header.
    QTest::newRow("Basic on plain HTTP") << A::Basic << Password << info << Outcome::NotAuthorized << 1;
    // A NotAuthorized fault maps to the same outcome whether it comes with status 400 or 500 and
    // in SOAP 1.2 or 1.1. Non-SOAP bodies map to HttpError on error statuses and to Malformed on
    // 200.
    QTest::newRow("400 NotAuthorized") << A::None << Password << answer(400, OnvifFixtures::FaultNotAuthorized)
                                       << Outcome::NotAuthorized << 1;
    QTest::newRow("500 NotAuthorized") << A::None << Password << answer(500, OnvifFixtures::FaultNotAuthorized)
                                       << Outcome::NotAuthorized << 1;
    QTest::newRow("500 SOAP 1.1 NotAuthorized")
        << A::None << Password << answer(500, OnvifFixtures::FaultSoap11NotAuthorized) << Outcome::NotAuthorized << 1;
    QTest::newRow("500 ActionNotSupported")
        << A::None << Password << answer(500, OnvifFixtures::FaultActionNotSupported) << Outcome::NotSupported << 1;
    QTest::newRow("400 InvalidArgVal") << A::None << Password << answer(400, OnvifFixtures::FaultInvalidArgVal)
                                       << Outcome::InvalidArgument << 1;
    QTest::newRow("500 HTML") << A::None << Password << answer(500, "<html>oops</html>") << Outcome::HttpError << 1;
    QTest::newRow("404 empty") << A::None << Password << answer(404, QByteArray()) << Outcome::HttpError << 1;
    QTest::newRow("200 not SOAP") << A::None << Password << answer(200, "<html>ok</html>") << Outcome::Malformed << 1;
    // The first 39 bytes of the fixture are cut off so the DOCTYPE with an entity declaration
    // comes first. A document with a DTD is rejected as Refused rather than parsed.
    QTest::newRow("200 DTD") << A::None << Password
                             << answer(200,
                                       "<!DOCTYPE x [<!ENTITY a \"b\">]>" + OnvifFixtures::DeviceInformation.mid(39))
                             << Outcome::Refused << 1;
    // Never and Stall must end as TimedOut. Endless and an announced 2 MiB body must end as
    // TooLarge, so neither body is read without limit.
    QTest::newRow("never answers") << A::None << Password << mode(M::Never) << Outcome::TimedOut << 1;
    QTest::newRow("stalls mid-body") << A::None << Password << mode(M::Stall) << Outcome::TimedOut << 1;
    QTest::newRow("endless body") << A::None << Password << mode(M::Endless) << Outcome::TooLarge << 1;
    QTest::newRow("announces 2 MiB") << A::None << Password << mode(M::Oversized, 2 * 1024 * 1024) << Outcome::TooLarge
                                     << 1;
}

void TestOnvifSoapClient::outcomes()
{
    QFETCH(FakeSoapServer::Auth, auth);
    QFETCH(QString, password);
    QFETCH(FakeSoapServer::Reply, reply);
    QFETCH(Outcome, outcome);
    QFETCH(int, maxRequests);

    FakeSoapServer server;
    QVERIFY(server.listen());
    server.requireAuth(auth, "admin", Password.toUtf8());
    server.setReplies({reply});
    SoapClient client;
    // Short only where the time-out is what the row shows; a loaded machine gets its time.
    client.setTimeoutMs(outcome == Outcome::TimedOut ? 500 : 10000);
    client.setCredentials(QStringLiteral("admin"), password);

    const SoapReply r = client.call(server.url(), DeviceMgmt::getDeviceInformation());
    QCOMPARE(r.status.outcome, outcome);
    QVERIFY2(server.requests().size() <= maxRequests, qPrintable(QString::number(server.requests().size())));
    // This holds for every row, not only the Basic one: no request may ever carry Basic
    // credentials.
    for (const auto &request : server.requests())
        QVERIFY(!request.headers.value("authorization").startsWith("Basic"));
    // For Ok the payload must also parse as device information, so the status alone does not pass
    // the row.
    if (outcome == Outcome::Ok)
        QVERIFY(DeviceMgmt::parseDeviceInformation(r.answer.payload));
}

void TestOnvifSoapClient::timeOutIsBounded()
{
    FakeSoapServer server;
    QVERIFY(server.listen());
    server.setReplies({mode(FakeSoapServer::Mode::Never)});
    SoapClient client;
    client.setTimeoutMs(300);
    QElapsedTimer clock;
    clock.start();
    const SoapReply r = client.call(server.url(), DeviceMgmt::getDeviceInformation());
    QCOMPARE(r.status.outcome, Outcome::TimedOut);
    // With a 300 ms limit the call must last at least about that long (10 ms slack) and end well
    // under 2 s, so the limit bounds the whole call.
    QVERIFY(clock.elapsed() >= 290);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestOnvifSoapClient::connectionRefused()
{
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    SoapClient client;
    // The time-out keeps the call short if the port does not refuse at once; only NoConnection
    // passes.
    client.setTimeoutMs(2000);
    const SoapReply r = client.call(QUrl(QStringLiteral("http://127.0.0.1:%1/onvif/device_service").arg(port)),
                                    DeviceMgmt::getDeviceInformation());
    QCOMPARE(r.status.outcome, Outcome::NoConnection);
}

// Neither the password nor the digest that stands for it reaches the log, whether the
// camera takes the password or not.
void TestOnvifSoapClient::passwordNeverLogged()
{
    // The handler is installed before the server and client exist, so every message from all three
    // calls is captured.
    QStringList log;
    capturedLog = &log;
    previousHandler = qInstallMessageHandler(captureMessage);

    FakeSoapServer server;
    QVERIFY(server.listen());
    server.requireAuth(FakeSoapServer::Auth::Digest, "admin", Password.toUtf8());
    server.setReplies({answer(200, OnvifFixtures::DeviceInformation)});
    SoapClient client;
    client.setCredentials(QStringLiteral("admin"), Password);
    QVERIFY(client.call(server.url(), DeviceMgmt::getDeviceInformation()).status.ok());
    client.setCredentials(QStringLiteral("admin"), QStringLiteral("Wrong-2"));
    QCOMPARE(client.call(server.url(), DeviceMgmt::getDeviceInformation()).status.outcome, Outcome::NotAuthorized);
    const DeviceMgmt::User user{QStringLiteral("kvarel"), QStringLiteral("New-3"), QStringLiteral("Operator")};
    client.call(server.url(), DeviceMgmt::createUsers({user}));

    // The previous handler is restored before any QVERIFY below. A failed check returns from the
    // test early and would otherwise leave the handler pointing at the local log.
    qInstallMessageHandler(previousHandler);
    capturedLog = nullptr;
    QVERIFY(!log.isEmpty()); // the calls were logged
    // The secrets are the three passwords plus the digest of every recorded request. A request
    // with no digest fails the test, so each call, the user creation included, must have carried a
    // token.
    QStringList secrets{Password, QStringLiteral("Wrong-2"), QStringLiteral("New-3")};
    for (const auto &request : server.requests()) {
        Status status;
        const XmlElement root = SoapReader::readDocument(request.body, &status);
        const QString digest = root.child(Ns::Soap12, QStringLiteral("Header"))
                                   .child(Ns::Wsse, QStringLiteral("Security"))
                                   .child(Ns::Wsse, QStringLiteral("UsernameToken"))
                                   .childText(Ns::Wsse, QStringLiteral("Password"));
        QVERIFY(!digest.isEmpty());
        secrets.append(digest);
    }
    for (const QString &line : qAsConst(log)) {
        for (const QString &secret : qAsConst(secrets))
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

void TestOnvifSoapClient::findServicesFallsBackToCapabilities()
{
    FakeSoapServer server;
    QVERIFY(server.listen());
    // The first request, GetServices, gets ActionNotSupported, and the client must then ask
    // GetCapabilities; exactly two requests prove one fallback and no more.
    server.setReplies({answer(500, OnvifFixtures::FaultActionNotSupported), answer(200, OnvifFixtures::Capabilities)});
    SoapClient client;
    const QUrl device = server.url();
    const auto found = DeviceMgmt::callFindServices(client, device);
    QVERIFY2(found.ok(), qPrintable(found.status.toString()));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(server.requests().at(0).headers.value("content-type").contains("/GetServices\""));
    QVERIFY(server.requests().at(1).headers.value("content-type").contains("/GetCapabilities\""));
    // Services the camera named on 192.0.2.10 and 10.1.1.7 are reached where the device was.
    QCOMPARE(found.value.media.host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(found.value.imaging.host(), QStringLiteral("127.0.0.1"));
    // The port checked is 8080 while the host is the device's, so only the host of the answer's
    // address is replaced.
    QCOMPARE(found.value.imaging.port(), 8080);

    // A wrong password is not a reason to ask the other way.
    FakeSoapServer refusing;
    QVERIFY(refusing.listen());
    refusing.setReplies({answer(400, OnvifFixtures::FaultNotAuthorized)});
    // One recorded request proves NotAuthorized ends the search without a GetCapabilities attempt.
    QCOMPARE(DeviceMgmt::callFindServices(client, refusing.url()).status.outcome, Outcome::NotAuthorized);
    QCOMPARE(refusing.requests().size(), 1);
}

void TestOnvifSoapClient::missingServiceIsNotSupported()
{
    SoapClient client;
    QElapsedTimer clock;
    clock.start();
    // An empty service address means the camera has no such service, so the call answers
    // NotSupported at once. The 100 ms bound shows no network attempt or time-out took place.
    const auto r = Imaging::callGetImagingSettings(client, QUrl(), QStringLiteral("VideoSource_1"));
    QCOMPARE(r.status.outcome, Outcome::NotSupported);
    QVERIFY(clock.elapsed() < 100);
    QCOMPARE(Imaging::callSetIrCutFilter(client, QUrl(), QStringLiteral("V"), QStringLiteral("AUTO")).outcome,
             Outcome::NotSupported);
}

void TestOnvifSoapClient::unexpectedAnswer()
{
    FakeSoapServer server;
    QVERIFY(server.listen());
    // The camera answers with a GetUsers response to other operations. A read must reject an
    // answer that is not its own response rather than parse nothing from it.
    server.setReplies({answer(200, OnvifFixtures::Users)});
    SoapClient client;
    QCOMPARE(DeviceMgmt::callGetDeviceInformation(client, server.url()).status.outcome, Outcome::UnexpectedAnswer);
    // A write whose answer is not its empty response is no success either.
    QCOMPARE(DeviceMgmt::callSetDns(client, server.url(), true, {}).outcome, Outcome::UnexpectedAnswer);
}

void TestOnvifSoapClient::asyncCallsBackOnceAndNotAfterItsContext()
{
    FakeSoapServer server;
    QVERIFY(server.listen());
    server.setReplies({answer(200, OnvifFixtures::DeviceInformation)});
    SoapClient client;
    int calls = 0;
    Outcome outcome = Outcome::Fault;
    QObject context;
    // The callback is bound to context: it runs on the event loop, which QTRY_COMPARE spins while
    // it polls.
    client.post(server.url(), DeviceMgmt::getDeviceInformation(), SoapClient::Auth::WithCredentials, &context,
                [&](const SoapReply &r) {
                    ++calls;
                    outcome = r.status.outcome;
                });
    QTRY_COMPARE(calls, 1);
    QCOMPARE(outcome, Outcome::Ok);

    int late = 0;
    auto gone = std::make_unique<QObject>();
    client.post(server.url(), DeviceMgmt::getDeviceInformation(), SoapClient::Auth::WithCredentials, gone.get(),
                [&](const SoapReply &) { ++late; });
    // The context is destroyed right after posting, before any reply can arrive. Waiting until the
    // server has the request and then 100 ms more gives a late callback the time to run, so late
    // == 0 shows it was dropped.
    gone.reset();
    QTRY_COMPARE(server.requests().size(), 2);
    QTest::qWait(100);
    QCOMPARE(late, 0);
    QCOMPARE(calls, 1);

    // A client that goes while its call waits for the camera calls nobody back.
    server.setReplies({mode(FakeSoapServer::Mode::Never)});
    auto shortLived = std::make_unique<SoapClient>();
    shortLived->post(server.url(), DeviceMgmt::getDeviceInformation(), SoapClient::Auth::WithCredentials, &context,
                     [&](const SoapReply &) { ++late; });
    QTRY_COMPARE(server.requests().size(), 3);
    // The client is destroyed only after the server has the request, so the call is already
    // waiting for an answer that never comes.
    shortLived.reset();
    QTest::qWait(50);
    QCOMPARE(late, 0);
}

// The camera's clock, hours off ours, sets Created of the tokens that follow; a camera that
// wants credentials even for its clock gets them.
void TestOnvifSoapClient::clockFollowsTheCamera()
{
    FakeSoapServer server;
    QVERIFY(server.listen());
    // The first, tokenless clock request is refused, so syncClock must repeat it with credentials.
    // The third reply serves the later device-information call.
    server.setReplies({answer(400, OnvifFixtures::FaultNotAuthorized), answer(200, OnvifFixtures::SystemDateAndTime),
                       answer(200, OnvifFixtures::DeviceInformation)});
    SoapClient client;
    client.setCredentials(QStringLiteral("admin"), Password);
    const auto time = DeviceMgmt::syncClock(client, server.url());
    QVERIFY2(time.ok(), qPrintable(time.status.toString()));
    QCOMPARE(server.requests().size(), 2);
    QVERIFY(!server.requests().at(0).body.contains("UsernameToken"));
    QVERIFY(server.requests().at(1).body.contains("UsernameToken"));
    QVERIFY(DeviceMgmt::callGetDeviceInformation(client, server.url()).ok());

    Status status;
    const QString created = SoapReader::readDocument(server.requests().at(2).body, &status)
                                .child(Ns::Soap12, QStringLiteral("Header"))
                                .child(Ns::Wsse, QStringLiteral("Security"))
                                .child(Ns::Wsse, QStringLiteral("UsernameToken"))
                                .childText(Ns::Wsu, QStringLiteral("Created"));
    // Created of the third request must be within 5 s of the time the camera reported. The slack
    // covers time passing between the sync and the call, while an hours-long offset would fail.
    const QDateTime cameraSaid(QDate(2026, 12, 13), QTime(9, 5, 7), Qt::UTC);
    const qint64 apart = qAbs(QDateTime::fromString(created, Qt::ISODate).secsTo(cameraSaid));
    QVERIFY2(apart <= 5, qPrintable(created));
}

// The camera keeps an administrator all along: the new name exists and is used by the
// client before the old one is deleted.
void TestOnvifSoapClient::renameOwnUser()
{
    FakeSoapServer server;
    QVERIFY(server.listen());
    // Replies in order: users before, create, users listed by the new name, delete.
    server.setReplies(
        {answer(200, usersAnswer({QStringLiteral("admin"), QStringLiteral("viewer")})),
         answer(200, emptyResponse("CreateUsersResponse")),
         answer(200, usersAnswer({QStringLiteral("admin"), QStringLiteral("kvarel"), QStringLiteral("viewer")})),
         answer(200, emptyResponse("DeleteUsersResponse"))});
    SoapClient client;
    client.setCredentials(QStringLiteral("admin"), Password);
    const Status s =
        DeviceMgmt::renameUser(client, server.url(), QStringLiteral("admin"), QStringLiteral("kvarel"), Password);
    QVERIFY2(s.ok(), qPrintable(s.toString()));
    const auto &r = server.requests();
    QCOMPARE(r.size(), 4);
    QCOMPARE(operationOf(r[0]), QStringLiteral("GetUsers"));
    QCOMPARE(operationOf(r[1]), QStringLiteral("CreateUsers"));
    const XmlElement created = bodyOf(r[1]).child(Ns::Device, QStringLiteral("User"));
    QCOMPARE(created.childText(Ns::Schema, QStringLiteral("Username")), QStringLiteral("kvarel"));
    QCOMPARE(created.childText(Ns::Schema, QStringLiteral("UserLevel")), QStringLiteral("Administrator"));
    QCOMPARE(operationOf(r[2]), QStringLiteral("GetUsers"));
    // The second GetUsers is sent as kvarel, so the new account is proven to log in before the old
    // one is deleted.
    QCOMPARE(tokenUser(r[2]), QStringLiteral("kvarel"));
    QCOMPARE(operationOf(r[3]), QStringLiteral("DeleteUsers"));
    // Only the old name is deleted, and only as the last request. The client keeps the new name
    // afterwards.
    QCOMPARE(bodyOf(r[3]).childText(Ns::Device, QStringLiteral("Username")), QStringLiteral("admin"));
    QCOMPARE(client.username(), QStringLiteral("kvarel"));
}

void TestOnvifSoapClient::renameStopsBeforeTheDelete_data()
{
    QTest::addColumn<QList<FakeSoapServer::Reply>>("replies");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("requests");
    // Each row stops before any delete: create refused (2 requests), the new name refused on login
    // (3), the new name missing from the list (3), or the name already taken (only GetUsers, 1).
    const auto before = answer(200, usersAnswer({QStringLiteral("admin")}));
    QTest::newRow("create refused") << QList<FakeSoapServer::Reply>{before,
                                                                    answer(400, OnvifFixtures::FaultInvalidArgVal)}
                                    << Outcome::InvalidArgument << 2;
    QTest::newRow("new name cannot log in")
        << QList<FakeSoapServer::Reply>{before, answer(200, emptyResponse("CreateUsersResponse")),
                                        answer(400, OnvifFixtures::FaultNotAuthorized)}
        << Outcome::NotAuthorized << 3;
    QTest::newRow("new name not listed")
        << QList<FakeSoapServer::Reply>{before, answer(200, emptyResponse("CreateUsersResponse")), before}
        << Outcome::UnexpectedAnswer << 3;
    QTest::newRow("name taken") << QList<FakeSoapServer::Reply>{answer(
                                       200, usersAnswer({QStringLiteral("admin"), QStringLiteral("kvarel")}))}
                                << Outcome::InvalidArgument << 1;
}

void TestOnvifSoapClient::renameStopsBeforeTheDelete()
{
    QFETCH(QList<FakeSoapServer::Reply>, replies);
    QFETCH(Outcome, outcome);
    QFETCH(int, requests);
    FakeSoapServer server;
    QVERIFY(server.listen());
    // A successful DeleteUsers answer is queued after each row's replies. If the client went on to
    // delete, it would succeed, and the request count and operation check would catch it.
    server.setReplies(replies + QList<FakeSoapServer::Reply>{answer(200, emptyResponse("DeleteUsersResponse"))});
    SoapClient client;
    client.setCredentials(QStringLiteral("admin"), Password);
    QCOMPARE(DeviceMgmt::renameUser(client, server.url(), QStringLiteral("admin"), QStringLiteral("kvarel"), Password)
                 .outcome,
             outcome);
    QCOMPARE(server.requests().size(), requests);
    for (const auto &r : server.requests())
        QVERIFY(operationOf(r) != QLatin1String("DeleteUsers"));
    // On every failure the client keeps its old username and password.
    QCOMPARE(client.username(), QStringLiteral("admin"));
    QCOMPARE(client.password(), Password);
}

void TestOnvifSoapClient::changeOwnPassword()
{
    FakeSoapServer server;
    QVERIFY(server.listen());
    server.setReplies({answer(200, usersAnswer({QStringLiteral("admin"), QStringLiteral("viewer")})),
                       answer(200, emptyResponse("SetUserResponse"))});
    SoapClient client;
    client.setCredentials(QStringLiteral("admin"), Password);
    QVERIFY(DeviceMgmt::changePassword(client, server.url(), QStringLiteral("admin"), QStringLiteral("New-4")).ok());
    // The SetUser request carries the new password and the level the user had in GetUsers, so an
    // administrator is not demoted.
    const XmlElement user = bodyOf(server.requests().at(1)).child(Ns::Device, QStringLiteral("User"));
    QCOMPARE(user.childText(Ns::Schema, QStringLiteral("Password")), QStringLiteral("New-4"));
    QCOMPARE(user.childText(Ns::Schema, QStringLiteral("UserLevel")), QStringLiteral("Administrator"));
    // Changing the client's own user's password also switches the client's stored password.
    QCOMPARE(client.password(), QStringLiteral("New-4"));

    // Another user's password leaves the client's own as it was.
    server.setReplies({answer(200, usersAnswer({QStringLiteral("admin"), QStringLiteral("viewer")})),
                       answer(200, emptyResponse("SetUserResponse"))});
    QVERIFY(DeviceMgmt::changePassword(client, server.url(), QStringLiteral("viewer"), QStringLiteral("Other-5")).ok());
    QCOMPARE(client.password(), QStringLiteral("New-4"));
}

// Runs the tests with a non-GUI application object, whose event loop the network calls and
// asynchronous callbacks need.
QTEST_GUILESS_MAIN(TestOnvifSoapClient)
#include "tst_onvifsoapclient.moc"
