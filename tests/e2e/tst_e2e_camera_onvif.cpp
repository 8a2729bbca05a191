// The camera road over ONVIF end to end: the main window in camera mode against simulated
// cameras that answer only the WS-Discovery probe, in network namespaces, on the test's X
// display. A click logs in over ONVIF and fills the panel (the MAC from the camera's
// interface, the link from GetStreamUri); a save with a new fixed address, a save with
// DHCP and a reset end with the camera found again (by its endpoint reference where that
// holds no MAC) and logged in anew; a wrong password ends in the failure question with no
// password in any log; a camera that stays away in the "not found" question; and the
// quirks of real cameras, by the requests the simulator saw and what the user sees. The
// panel's account and display buttons over ONVIF are checked by what the camera then takes
// from a client written here; a camera whose endpoint reference changes at its restart is
// found again at the address just written.

#include "app/dialogforwait.h"
#include "app/mainconfigwindow.h"
#include "base/cameracredentials.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "camera/changepassworddialog.h"
#include "camera/changeusernamedialog.h"
#include "camera/guichangedialog.h"
#include "camera/networkconfigwidget.h"
#include "discovery/devicelistroles.h"
#include "support/camerawindowdriver.h"
#include "support/modalanswerer.h"
#include "support/rawonvif.h"
#include "support/testtext.h"
#include "tools/netns/netnssite.h"
#include "video/instancewrapforvlc.h"
#include "video/mediaplayer.h"
#include "video/videosurface.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QMutex>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Camera 1's endpoint reference holds no MAC: it is found again by the reference itself.
const char *const kSite = R"({
  "network": "192.0.2.0/24",
  "restartSeconds": 1,
  "dhcpPool": "192.0.2.200",
  "cameras": [
    {"mac": "00:12:41:6b:00:01", "ip": "192.0.2.100", "discovery": "onvif", "serial": "ONV0001",
     "endpoint": "urn:uuid:5f3c2a10-7b1e-4c2d-9a0b-1c2d3e4f5a6b"},
    {"mac": "00:12:41:6b:00:02", "ip": "192.0.2.101", "discovery": "onvif", "serial": "ONV0002",
     "accounts": [{"name": "admin", "password": ""}]},
    {"mac": "00:12:41:6b:00:03", "ip": "192.0.2.102", "discovery": "onvif", "serial": "ONV0003",
     "restartSeconds": 60},
    {"mac": "00:12:41:6b:00:04", "ip": "192.0.2.103", "discovery": "onvif", "serial": "ONV0004",
     "faults": {"clockOffsetSeconds": 10800, "probeTwoMatches": true, "probeXAddrsLinkLocalFirst": true,
                "onvifMissing": ["GetOSDs", "SetOSD"]}},
    {"mac": "00:12:41:6b:00:05", "ip": "192.0.2.104", "discovery": "onvif", "serial": "ONV0005",
     "faults": {"onvifHttpDigestOnly": true, "onvifStreamUriAmpersand": true, "noStreamServer": true,
                "onvifAuthFailStatus": 500}},
    {"mac": "00:12:41:6b:00:06", "ip": "192.0.2.105", "discovery": "both", "serial": "CAM0006"},
    {"mac": "00:12:41:6b:00:07", "ip": "192.0.2.106", "discovery": "onvif", "serial": "ONV0007",
     "faults": {"onvifHttpLateSeconds": 3}},
    {"mac": "00:12:41:6b:00:08", "ip": "192.0.2.107", "discovery": "onvif", "serial": "ONV0008",
     "faults": {"onvifAuthFailStatus": 500}},
    {"mac": "00:12:41:6b:00:09", "ip": "192.0.2.108", "discovery": "onvif", "serial": "ONV0009",
     "accounts": [{"name": "jan", "password": "Stare-Haslo-4821", "group": "admin"},
                  {"name": "gosc", "password": "Gosc-Haslo-1177"}]},
    {"mac": "00:12:41:6b:00:0a", "ip": "192.0.2.109", "discovery": "onvif", "serial": "ONV0010",
     "endpoint": "urn:uuid:8d2e4b6a-1c3f-4e5d-8a7b-9c0d1e2f3a4b", "faults": {"newEndpointOnRestart": true}}
  ]
})";

const char *const kWrongPassword = "Zle-Haslo-7319";
// Camera 9's only administrator, "jan", and the password the window gives it.
const char *const kJanPassword = "Stare-Haslo-4821";
const char *const kNewPassword = "Nowe-Haslo-5930";

// Every message of the program's debug stream, to look for a password in.
QMutex g_logLock;
QStringList g_log;
QtMessageHandler g_previous = nullptr;

void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&g_logLock);
        g_log << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

class TestE2eCameraOnvif : public QObject, private CameraWindowDriver
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loginOverOnvifFillsPanel();
    void saveNewAddressFindsCameraAgainByEndpoint();
    void saveWithDhcpFindsCameraAgain();
    void resetGivesTheToolsDefaults();
    void wrongPasswordAsksAndLogsNoPassword_data();
    void wrongPasswordAsksAndLogsNoPassword();
    void cameraStayingAwayIsReported();
    void clockHoursOffTwoMatchesLinkLocalFirstAndAMissingOperation();
    void digestOnlyAndNoPictureDoNotHoldThePanel();
    void cameraLateToServeHttpAfterItsRestart();
    void bothProtocolsOnOneCamera_data();
    void bothProtocolsOnOneCamera();
    void accountsManagedInTheWindow();
    void displaySwitchedInTheWindow();
    void foundAgainAtTheWrittenAddress();

private:
    // The operations the simulator saw for a camera, in order.
    QStringList onvifOps(const QString &mac) const;
    // A request of the client written here to a camera's service as this account.
    RawOnvif::Reply ask(const QString &ip, const QString &user, const QString &password, const QString &body,
                        const QString &service = u("device_service"));
    // Fills the visible dialog's fields as typed and presses its OK.
    template <typename Dialog> bool fillAndAccept(const QList<QPair<const char *, QString>> &fields);
    static void clearLog();
    // Whether a password shows in the program's log or the simulator's events.
    bool leaked(const QString &password) const;

    std::unique_ptr<NetnsSite> m_site;
    QTemporaryDir m_dir;
    QNetworkAccessManager m_nam;
};

void TestE2eCameraOnvif::initTestCase()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(m_dir.isValid());
    qunsetenv("KDC_CAMERA_SDK"); // the choice this platform makes by itself
    g_previous = qInstallMessageHandler(keepMessage);
    setRunMode(2);
    setVideoEnabled(true);
    shortenCameraWaits(); // the simulated cameras restart in 1 s
    const QString error = startCameraSite(&m_site, m_dir.filePath(u("site.json")), kSite);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestE2eCameraOnvif::cleanupTestCase()
{
    m_site.reset();
    qInstallMessageHandler(g_previous);
}

void TestE2eCameraOnvif::init()
{
    QVERIFY(openCameraWindow(3));
}

void TestE2eCameraOnvif::cleanup()
{
    closeWindow();
    qunsetenv("KDC_CAMERA_SDK");
}

QStringList TestE2eCameraOnvif::onvifOps(const QString &mac) const
{
    QStringList ops;
    for (const QString &line : m_site->events()) {
        if (line.contains(u("onvif-request")) && line.contains(u("mac=") + mac))
            ops << line.section(u("op="), 1).section(QLatin1Char(' '), 0, 0);
    }
    return ops;
}

void TestE2eCameraOnvif::loginOverOnvifFillsPanel()
{
    // Before a login the row's MAC is the endpoint reference's tail, and says so.
    QVERIFY(QTest::qWaitFor([&] { return row(u("192.0.2.100")).isValid(); }, 5000));
    QCOMPARE(row(u("192.0.2.100")).data(DeviceListRole::Mac).toString(), u("1c-2d-3e-4f-5a-6b"));
    QVERIFY(row(u("192.0.2.100")).data(Qt::ToolTipRole).toString().contains(u("WS-Discovery")));
    m_site->clearEvents();

    QVERIFY(clickRow(u("192.0.2.100")));
    QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=00:12:41:6b:00:01"), u("result=1"), u("proto=onvif")})
                 .isEmpty());
    QTRY_VERIFY(connectedTo(u("192.0.2.100")));
    QCOMPARE(field<QLineEdit>("lineEdit_mask")->text(), u("255.255.255.0"));
    QCOMPARE(field<QLineEdit>("lineEdit_gate")->text(), u("192.0.2.1"));
    QVERIFY(!field<QLineEdit>("lineEdit_DNS_main")->text().isEmpty());
    QVERIFY(!field<QCheckBox>("checkBox_enableDHCP")->isChecked());
    QCOMPARE(field<QLineEdit>("lineEdit_MAC_wholeAddress")->text(), u("00-12-41-6b-00-01"));
    QCOMPARE(field<QLineEdit>("lineEdit_SN")->text(), u("ONV0001"));
    // The camera's own URI, as GetStreamUri gave it, without the account.
    const QString link = field<QLineEdit>("lineEdit_accessLink")->text();
    QVERIFY2(link.startsWith(u("rtsp://192.0.2.100:554/")) && !link.contains(QLatin1Char('@')), qPrintable(link));
    // The row now shows the camera's own MAC.
    QCOMPARE(row(u("192.0.2.100")).data(DeviceListRole::Mac).toString(), u("00-12-41-6b-00-01"));
    QVERIFY(!row(u("192.0.2.100")).data(Qt::ToolTipRole).toString().contains(u("WS-Discovery")));
    QVERIFY(windowFree());

    const QStringList ops = onvifOps(u("00:12:41:6b:00:01"));
    QVERIFY2(!ops.isEmpty() && ops.first() == u("GetSystemDateAndTime"), qPrintable(ops.join(u(" "))));
    for (const char *op :
         {"GetNetworkInterfaces", "GetNetworkDefaultGateway", "GetDNS", "GetProfiles", "GetStreamUri", "GetUsers"})
        QVERIFY2(ops.contains(u(op)), op);
    QVERIFY(!m_site->events().join(u("\n")).contains(u("proto=maker")));
    // The picture plays: the player got the account with the link.
    QTRY_COMPARE_WITH_TIMEOUT(panel()->player()->mediaPlayer()->state(), MediaPlayer::Playing, 10000);
}

void TestE2eCameraOnvif::saveNewAddressFindsCameraAgainByEndpoint()
{
    ModalAnswerer answerer;
    QVERIFY(saveFixedAddress(*m_site, u("192.0.2.100"), u("192.0.2.150"), &answerer));
    QVERIFY(!m_site->waitForEvent(u("camera-restart"), {u("mac=00:12:41:6b:00:01")}, 15000).isEmpty());
    const QStringList ops = onvifOps(u("00:12:41:6b:00:01"));
    QVERIFY2(ops.count(u("SetNetworkInterfaces")) == 1 && ops.contains(u("SystemReboot")) &&
                 !ops.contains(u("SetSystemFactoryDefault")),
             qPrintable(ops.join(u(" "))));
    QVERIFY(!m_site->waitForEvent(u("camera-back"), {u("ip=192.0.2.150")}, 10000).isEmpty());
    // Its endpoint reference holds no MAC: the row after the restart is found by it.
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(u("192.0.2.150")), 20000);
    QCOMPARE(answerer.seen().at(1).title, u("Zapis pomyślny"));
    QCOMPARE(child<QListView>("listView")->currentIndex().data().toString(), u("192.0.2.150"));
    QCOMPARE(field<QLineEdit>("lineEdit_MAC_wholeAddress")->text(), u("00-12-41-6b-00-01"));
    QTRY_VERIFY(windowFree());
}

void TestE2eCameraOnvif::saveWithDhcpFindsCameraAgain()
{
    QString why;
    const QString leased = saveWithDhcpOn(*m_site, u("192.0.2.150"), u("00:12:41:6b:00:01"), &why);
    QVERIFY2(!leased.isEmpty(), qPrintable(why));
    QVERIFY2(leased.startsWith(u("192.0.2.2")), qPrintable(leased));
    const QStringList ops = onvifOps(u("00:12:41:6b:00:01"));
    QVERIFY2(ops.contains(u("SetNetworkInterfaces")) && !ops.contains(u("SetNetworkDefaultGateway")),
             qPrintable(ops.join(u(" "))));
}

void TestE2eCameraOnvif::resetGivesTheToolsDefaults()
{
    // Only "admin" with an empty password: the reset adds the tool's account and gives
    // "admin" the second password, which the next login finds by itself.
    {
        QMutexLocker lock(&g_logLock);
        g_log.clear();
    }
    QString why;
    QVERIFY2(!resetToDefaults(*m_site, u("192.0.2.101"), u("00:12:41:6b:00:02"), &why).isEmpty(), qPrintable(why));
    const QStringList ops = onvifOps(u("00:12:41:6b:00:02"));
    for (const char *op : {"SetImagingSettings", "DeleteOSD", "CreateUsers", "SetUser", "SetDNS",
                           "SetNetworkInterfaces", "SystemReboot"})
        QVERIFY2(ops.contains(u(op)), qPrintable(u(op) + u(": ") + ops.join(u(" "))));
    QVERIFY(!ops.contains(u("SetSystemFactoryDefault")));
    // That password went to the camera and, with the link, to the player: never to the log.
    const QString second = CameraCredentials::current().secondPassword;
    QMutexLocker lock(&g_logLock);
    const QString log = g_log.join(u("\n"));
    QVERIFY(!log.isEmpty());
    QVERIFY(!log.contains(second));
    QVERIFY(!log.contains(QString::fromLatin1(QUrl::toPercentEncoding(second))));
}

void TestE2eCameraOnvif::wrongPasswordAsksAndLogsNoPassword_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mac");
    QTest::newRow("NotAuthorized fault") << u("192.0.2.103") << u("00:12:41:6b:00:04");
    QTest::newRow("HTTP Digest 401") << u("192.0.2.104") << u("00:12:41:6b:00:05");
    QTest::newRow("NotAuthorized fault in a 500") << u("192.0.2.107") << u("00:12:41:6b:00:08");
}

void TestE2eCameraOnvif::wrongPasswordAsksAndLogsNoPassword()
{
    QFETCH(QString, ip);
    QFETCH(QString, mac);
    {
        QMutexLocker lock(&g_logLock);
        g_log.clear();
    }
    m_site->clearEvents();
    child<QLineEdit>("lineEdit_pass")->setText(u(kWrongPassword));
    ModalAnswerer answerer;
    answerer.queue(u("Nie"));
    QVERIFY(clickRow(ip));
    QVERIFY(answerer.waitForBoxes(1, 20000));
    QCOMPARE(answerer.seen().at(0).title, u("Błąd połączenia "));
    QVERIFY(answerer.seen().at(0).text.contains(u("Nie udało się połączyć z kamerą o adresie MAC")));
    QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=") + mac, u("proto=onvif")}).contains(u("result=1")));
    QTRY_VERIFY(windowFree());
    QCOMPARE(child<QAction>("action_connect")->text(), u("Połącz"));
    QMutexLocker lock(&g_logLock);
    QVERIFY(!g_log.isEmpty());
    QVERIFY(!g_log.join(u("\n")).contains(u(kWrongPassword)));
    QVERIFY(!m_site->events().join(u("\n")).contains(u(kWrongPassword)));
}

void TestE2eCameraOnvif::cameraStayingAwayIsReported()
{
    ModalAnswerer answerer;
    QVERIFY(saveFixedAddress(*m_site, u("192.0.2.102"), u("192.0.2.152"), &answerer));
    answerer.queue(u("Nie"));
    QVERIFY(answerer.waitForBoxes(3, 25000));
    QCOMPARE(answerer.seen().at(2).title, u("Nie znaleziono kamery"));
    QTRY_VERIFY(windowFree());
    QCOMPARE(child<QAction>("action_connect")->text(), u("Połącz"));
}

void TestE2eCameraOnvif::clockHoursOffTwoMatchesLinkLocalFirstAndAMissingOperation()
{
    // Two ProbeMatches (one without XAddrs) and link-local XAddrs first: one row, at the
    // camera's own address.
    QTRY_VERIFY(row(u("192.0.2.103")).isValid());
    QTest::qWait(300);
    QCOMPARE(list()->match(list()->index(0, 0), Qt::DisplayRole, u("192.0.2.103"), -1, Qt::MatchExactly).size(), 1);
    QVERIFY(row(u("192.0.2.103")).data(DeviceListRole::ServiceAddress).toString().startsWith(u("http://192.0.2.103")));
    m_site->clearEvents();
    QVERIFY(clickRow(u("192.0.2.103")));
    // Its clock runs three hours ahead: the tokens follow it, and nothing is refused.
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(u("192.0.2.103")), 10000);
    for (const QString &line : m_site->events()) {
        if (line.contains(u("onvif-request")) && line.contains(u("00:12:41:6b:00:04")))
            QVERIFY2(line.contains(u("status=200")), qPrintable(line));
    }
    QVERIFY(m_site->events().join(u("\n")).contains(u("camera-login mac=00:12:41:6b:00:04")));
    // It has no OSDs: the display button says so.
    ModalAnswerer answerer;
    answerer.queue(u("OK"));
    QTest::mouseClick(field<QPushButton>("pushButton_osdOff"), Qt::LeftButton);
    QVERIFY(answerer.waitForBoxes(1, 10000));
    QCOMPARE(answerer.seen().at(0).title, u("Brak danych"));
    QCOMPARE(answerer.seen().at(0).text, u("Kamera nie obsługuje tej operacji."));
    QVERIFY(onvifOps(u("00:12:41:6b:00:04")).contains(u("GetOSDs")));
    QTRY_VERIFY(windowFree());
}

void TestE2eCameraOnvif::digestOnlyAndNoPictureDoNotHoldThePanel()
{
    m_site->clearEvents();
    QElapsedTimer clicked;
    QVERIFY(clickRow(u("192.0.2.104")));
    clicked.start();
    // HTTP Digest only, and no RTSP server behind its link: the panel fills all the same,
    // long before the player gives up on the picture.
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(u("192.0.2.104")), 10000);
    QVERIFY2(clicked.elapsed() < timings().playerOpenLimitMs / 2, qPrintable(QString::number(clicked.elapsed())));
    QVERIFY(panel()->player()->mediaPlayer()->state() != MediaPlayer::Playing);
    QCOMPARE(field<QLineEdit>("lineEdit_MAC_wholeAddress")->text(), u("00-12-41-6b-00-05"));
    // Its link has parameters after "&" with no "?", shown as the camera wrote it.
    const QString link = field<QLineEdit>("lineEdit_accessLink")->text();
    QVERIFY2(link.contains(QLatin1Char('&')) && !link.contains(QLatin1Char('?')), qPrintable(link));
    QVERIFY(m_site->events().join(u("\n")).contains(u("camera-login mac=00:12:41:6b:00:05")));
    QVERIFY(windowFree());
}

void TestE2eCameraOnvif::cameraLateToServeHttpAfterItsRestart()
{
    // Back from its restart it refuses HTTP for 3 s more: the login after the re-find asks
    // again until it serves, and the user never sees the failure question.
    ModalAnswerer answerer;
    QVERIFY(saveFixedAddress(*m_site, u("192.0.2.106"), u("192.0.2.156"), &answerer));
    QVERIFY(!m_site->waitForEvent(u("camera-back"), {u("ip=192.0.2.156")}, 15000).isEmpty());
    QElapsedTimer back;
    back.start();
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(u("192.0.2.156")), 20000);
    QVERIFY2(back.elapsed() >= 2500, qPrintable(QString::number(back.elapsed())));
    QTRY_VERIFY(windowFree());
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, u("Zapis pomyślny"));
}

void TestE2eCameraOnvif::bothProtocolsOnOneCamera_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("proto");
    QTest::newRow("chosen by itself: ONVIF") << QByteArray() << u("proto=onvif");
    QTest::newRow("KDC_CAMERA_SDK=network: the maker's") << QByteArray("network") << u("proto=maker");
    QTest::newRow("KDC_CAMERA_SDK=onvif") << QByteArray("onvif") << u("proto=onvif");
}

void TestE2eCameraOnvif::bothProtocolsOnOneCamera()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, proto);
    if (setting.isEmpty())
        qunsetenv("KDC_CAMERA_SDK");
    else
        qputenv("KDC_CAMERA_SDK", setting);
    m_site->clearEvents();
    QVERIFY(clickRow(u("192.0.2.105")));
    QTRY_VERIFY(connectedTo(u("192.0.2.105")));
    // The simulator names an ONVIF login once per client and account; its requests always.
    const bool onvif = proto == u("proto=onvif");
    QCOMPARE(!onvifOps(u("00:12:41:6b:00:06")).isEmpty(), onvif);
    if (!onvif)
        QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=00:12:41:6b:00:06"), u("result=1"), proto}).isEmpty());
    QTRY_VERIFY(windowFree());
}

RawOnvif::Reply TestE2eCameraOnvif::ask(const QString &ip, const QString &user, const QString &password,
                                        const QString &body, const QString &service)
{
    return RawOnvif::post(&m_nam, QUrl(u("http://") + ip + u("/onvif/") + service),
                          RawOnvif::envelope(RawOnvif::securityHeader(user, password), body));
}

template <typename Dialog> bool TestE2eCameraOnvif::fillAndAccept(const QList<QPair<const char *, QString>> &fields)
{
    Dialog *dialog = panel()->findChild<Dialog *>();
    if (!dialog || !QTest::qWaitFor([&] { return dialog->isVisible(); }, 10000))
        return false;
    for (const auto &f : fields) {
        auto *edit = dialog->template findChild<QLineEdit *>(QString::fromLatin1(f.first));
        if (!edit)
            return false;
        edit->clear();
        QTest::keyClicks(edit, f.second);
    }
    // Returns once the dialog's own message box is answered.
    dialog->template findChild<QDialogButtonBox *>(u("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    return true;
}

void TestE2eCameraOnvif::clearLog()
{
    QMutexLocker lock(&g_logLock);
    g_log.clear();
}

bool TestE2eCameraOnvif::leaked(const QString &password) const
{
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
    QMutexLocker lock(&g_logLock);
    for (const QString &text : {g_log.join(u("\n")), m_site->events().join(u("\n"))}) {
        if (text.contains(password) || text.contains(encoded))
            return true;
    }
    return false;
}

void TestE2eCameraOnvif::accountsManagedInTheWindow()
{
    // "jan" is camera 9's only administrator: the window logs in with it.
    const QString ip = u("192.0.2.108");
    const QString mac = u("00:12:41:6b:00:09");
    clearLog();
    child<QLineEdit>("lineEdit_userName")->setText(u("jan"));
    child<QLineEdit>("lineEdit_pass")->setText(u(kJanPassword));
    QVERIFY(clickRow(ip));
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(ip) && windowFree(), 10000);
    QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=") + mac, u("user=jan"), u("result=1"), u("proto=onvif")})
                 .isEmpty());
    // The picture of the login, before what follows changes the account.
    QVERIFY(
        !m_site->waitForEvent(u("rtsp-describe"), {u("ip=") + ip, u("user=jan"), u("status=200")}, 10000).isEmpty());
    m_site->clearEvents();
    const QString getUsers = u("<tds:GetUsers/>");

    // The password, as a user changes it.
    ModalAnswerer answerer;
    QTest::mouseClick(field<QPushButton>("pushButton_changePassword"), Qt::LeftButton);
    QVERIFY(fillAndAccept<ChangePasswordDialog>({{"lineEdit_oldPassword", u(kJanPassword)},
                                                 {"lineEdit_newPassword", u(kNewPassword)},
                                                 {"lineEdit_newPassword_repeat", u(kNewPassword)}}));
    QVERIFY(answerer.waitForBoxes(1, 10000));
    QCOMPARE(answerer.seen().at(0).title, u("Zmieniono hasło"));
    QVERIFY(onvifOps(mac).contains(u("SetUser")));
    QCOMPARE(ask(ip, u("jan"), u(kNewPassword), getUsers).status, 200);
    const RawOnvif::Reply old = ask(ip, u("jan"), u(kJanPassword), getUsers);
    QVERIFY2(old.status != 200 && old.body.contains("NotAuthorized"), old.body.constData());
    // The picture follows the account: the player asks with the new password.
    QVERIFY2(
        !m_site->waitForEvent(u("rtsp-describe"), {u("ip=") + ip, u("user=jan"), u("status=200")}, 10000).isEmpty(),
        qPrintable(m_site->events().filter(u("rtsp-describe")).join(u("\n"))));

    // The name: the new account first, then the old one goes, and the camera keeps an
    // administrator all along (it refuses to delete its last one).
    m_site->clearEvents();
    QTest::mouseClick(field<QPushButton>("pushButton_changeUserName"), Qt::LeftButton);
    QVERIFY(fillAndAccept<ChangeUserNameDialog>({{"lineEdit", u("janek")}}));
    QVERIFY(answerer.waitForBoxes(2, 10000));
    QCOMPARE(answerer.seen().at(1).title, u("Zmieniono nazwę użytkownika"));
    const QStringList ops = onvifOps(mac);
    QVERIFY2(ops.contains(u("CreateUsers")) && ops.contains(u("DeleteUsers")) &&
                 ops.indexOf(u("CreateUsers")) < ops.indexOf(u("DeleteUsers")),
             qPrintable(ops.join(u(" "))));
    // The old account was deleted by the new one: it worked before the old one went.
    for (const QString &line : m_site->events()) {
        if (line.contains(u("op=DeleteUsers")) && line.contains(u("onvif-request")))
            QVERIFY2(line.contains(u("user=janek")) && line.contains(u("status=200")), qPrintable(line));
    }
    const RawOnvif::Reply users = ask(ip, u("janek"), u(kNewPassword), getUsers);
    QCOMPARE(users.status, 200);
    const QString list = QString::fromUtf8(users.body);
    QVERIFY2(list.contains(QRegularExpression(u("<tt:Username>janek</tt:Username>\\s*<tt:UserLevel>Administrator<"))),
             qPrintable(list));
    QVERIFY2(!list.contains(u(">jan<")) && list.contains(u(">gosc<")), qPrintable(list));
    QVERIFY2(
        !m_site->waitForEvent(u("rtsp-describe"), {u("ip=") + ip, u("user=janek"), u("status=200")}, 10000).isEmpty(),
        qPrintable(m_site->events().filter(u("rtsp-describe")).join(u("\n"))));
    for (const char *password : {kNewPassword, kJanPassword}) {
        const RawOnvif::Reply gone = ask(ip, u("jan"), u(password), getUsers);
        QVERIFY2(gone.status != 200 && gone.body.contains("NotAuthorized"), gone.body.constData());
    }
    QTRY_VERIFY(windowFree());
    QVERIFY(connectedTo(ip));

    // Neither password shows anywhere: the program's log or the camera's events.
    {
        QMutexLocker lock(&g_logLock);
        QVERIFY(g_log.join(u("\n")).contains(u("saveUserToCamera return = 1")));
    }
    QVERIFY(!leaked(u(kJanPassword)));
    QVERIFY(!leaked(u(kNewPassword)));
}

void TestE2eCameraOnvif::displaySwitchedInTheWindow()
{
    // Camera 8 as it started: "admin" with no password, the clock and the title shown.
    const QString ip = u("192.0.2.107");
    const QString mac = u("00:12:41:6b:00:08");
    QVERIFY(clickRow(ip));
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(ip) && windowFree(), 10000);
    const auto osds = [&] {
        const RawOnvif::Reply r = ask(ip, u("admin"), QString(), u("<trt:GetOSDs/>"), u("media_service"));
        return r.status == 200 ? QString::fromUtf8(r.body) : u("status %1").arg(r.status);
    };
    const QString before = osds();
    QVERIFY2(before.contains(u("DateAndTime")), qPrintable(before));
    m_site->clearEvents();
    ModalAnswerer answerer;
    for (const bool on : {false, true}) {
        QTest::mouseClick(field<QPushButton>("pushButton_osdOff"), Qt::LeftButton);
        auto *dialog = panel()->findChild<GuiChangeDialog *>();
        QTRY_VERIFY(dialog->isVisible());
        auto *showTime = dialog->findChild<QCheckBox *>(u("checkBox_showTime"));
        QCOMPARE(showTime->isChecked(), !on);
        showTime->click();
        QCOMPARE(showTime->isChecked(), on);
        dialog->findChild<QDialogButtonBox *>(u("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        QVERIFY(answerer.waitForBoxes(on ? 2 : 1, 10000));
        QCOMPARE(answerer.seen().last().title, u("Zmieniono dane"));
        const QString now = osds();
        QVERIFY2(now.contains(u("DateAndTime")) == on, qPrintable(now));
        QVERIFY2(now.contains(u("Plain")), qPrintable(now)); // the title stays
    }
    const QStringList ops = onvifOps(mac);
    QVERIFY2(ops.contains(u("DeleteOSD")) && ops.contains(u("CreateOSD")), qPrintable(ops.join(u(" "))));
    QTRY_VERIFY(windowFree());
    QVERIFY(connectedTo(ip));
}

void TestE2eCameraOnvif::foundAgainAtTheWrittenAddress()
{
    // Camera 10 makes up a new endpoint reference at each start and gives no MAC in it:
    // after its restart only the address just written leads back to it.
    const QString mac = u("00:12:41:6b:00:0a");
    QVERIFY(QTest::qWaitFor([&] { return row(u("192.0.2.109")).isValid(); }, 5000));
    const QString endpointBefore = row(u("192.0.2.109")).data(DeviceListRole::Endpoint).toString();
    QVERIFY(!endpointBefore.isEmpty());
    clearLog();
    ModalAnswerer answerer;
    QVERIFY(saveFixedAddress(*m_site, u("192.0.2.109"), u("192.0.2.159"), &answerer));
    QVERIFY(!m_site->waitForEvent(u("camera-back"), {u("mac=") + mac, u("ip=192.0.2.159")}, 15000).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(u("192.0.2.159")), 20000);
    QTRY_VERIFY(windowFree());
    // No "not found" question: the save's notice only.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(1).title, u("Zapis pomyślny"));
    const QString endpointAfter = row(u("192.0.2.159")).data(DeviceListRole::Endpoint).toString();
    QVERIFY2(!endpointAfter.isEmpty() && endpointAfter != endpointBefore, qPrintable(endpointAfter));
    QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=") + mac, u("result=1"), u("proto=onvif")}).isEmpty());
    QCOMPARE(field<QLineEdit>("lineEdit_MAC_wholeAddress")->text(), u("00-12-41-6b-00-0a"));
    QCOMPARE(child<QListView>("listView")->currentIndex().data().toString(), u("192.0.2.159"));
    QMutexLocker lock(&g_logLock);
    QVERIFY(g_log.join(u("\n")).contains(u("found at the written address")));
}

QTEST_MAIN(TestE2eCameraOnvif)
#include "tst_e2e_camera_onvif.moc"
