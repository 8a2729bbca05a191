// The camera road end to end: the main window in camera mode against simulated cameras
// (discovery, camera control and RTSP) in network namespaces, on the test's X display.
// A click logs in, fills the panel and plays the picture; a save with a new fixed address,
// a save with DHCP and a reset each end with the camera found again by its MAC and logged
// in anew; a camera that stays away ends in the "not found" question.

#include "app/dialogforwait.h"
#include "app/mainconfigwindow.h"
#include "base/cameracredentials.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "camera/networkconfigwidget.h"
#include "support/camerawindowdriver.h"
#include "support/modalanswerer.h"
#include "support/testtext.h"
#include "tools/netns/netnssite.h"
#include "video/instancewrapforvlc.h"
#include "video/mediaplayer.h"
#include "video/videosurface.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char *const kSite = R"({
  "network": "192.0.2.0/24",
  "restartSeconds": 1,
  "dhcpPool": "192.0.2.200",
  "cameras": [
    {"mac": "00:12:41:6a:00:01", "ip": "192.0.2.100", "discovery": "both", "serial": "CAM0001"},
    {"mac": "00:12:41:6a:00:02", "ip": "192.0.2.101", "discovery": "search", "serial": "CAM0002",
     "accounts": [{"name": "admin", "password": ""}]},
    {"mac": "00:12:41:6a:00:03", "ip": "192.0.2.102", "discovery": "onvif", "serial": "CAM0003",
     "restartSeconds": 60}
  ]
})";

} // namespace

class TestE2eCameraSession : public QObject, private CameraWindowDriver
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void loginFillsPanelAndPlays();
    void otherRunModesLogIn_data();
    void otherRunModesLogIn();
    void saveNewAddressFindsCameraAgain();
    void saveWithDhcpFindsCameraAgain();
    void resetFindsCameraAgain();
    void cameraStayingAwayIsReported();

private:
    std::unique_ptr<NetnsSite> m_site;
    QTemporaryDir m_dir;
};

void TestE2eCameraSession::initTestCase()
{
    // These cameras are reached over the maker's protocol, whatever else they answer.
    qputenv("KDC_CAMERA_SDK", "network");
    KDC_REQUIRE_NETNS();
    QVERIFY(m_dir.isValid());
    setRunMode(2);
    setVideoEnabled(true);
    shortenCameraWaits(); // the simulated cameras restart in 1 s
    const QString error = startCameraSite(&m_site, m_dir.filePath(u("site.json")), kSite);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestE2eCameraSession::cleanupTestCase()
{
    m_site.reset();
}

void TestE2eCameraSession::init()
{
    QVERIFY(openCameraWindow(2));
}

void TestE2eCameraSession::cleanup()
{
    closeWindow();
}

void TestE2eCameraSession::loginFillsPanelAndPlays()
{
    QVERIFY(clickRow(u("192.0.2.100")));
    QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=00:12:41:6a:00:01")}).isEmpty());
    QTRY_VERIFY(connectedTo(u("192.0.2.100")));
    QCOMPARE(field<QLineEdit>("lineEdit_mask")->text(), u("255.255.255.0"));
    QCOMPARE(field<QLineEdit>("lineEdit_gate")->text(), u("192.0.2.1"));
    QVERIFY(!field<QLineEdit>("lineEdit_DNS_main")->text().isEmpty());
    QVERIFY(!field<QLineEdit>("lineEdit_DNS_2")->text().isEmpty());
    QVERIFY(!field<QCheckBox>("checkBox_enableDHCP")->isChecked());
    QCOMPARE(field<QLineEdit>("lineEdit_MAC_wholeAddress")->text(), u("00-12-41-6a-00-01"));
    QCOMPARE(field<QLineEdit>("lineEdit_SN")->text(), u("CAM0001"));
    QVERIFY2(
        field<QLineEdit>("lineEdit_accessLink")->text().startsWith(u("rtsp://192.0.2.100:554/user=admin_password=")),
        qPrintable(field<QLineEdit>("lineEdit_accessLink")->text()));
    QVERIFY(field<QLineEdit>("lineEdit_IPAddress")->isEnabled());
    QVERIFY(windowFree());
    // The picture plays in the panel.
    InstanceWrapForVLC *player = panel()->player();
    QVERIFY(player);
    QTRY_COMPARE_WITH_TIMEOUT(player->mediaPlayer()->state(), MediaPlayer::Playing, 10000);
    QVERIFY(!m_site->waitForEvent(u("rtsp-play"), {u("ip=192.0.2.100")}, 2000).isEmpty());
}

void TestE2eCameraSession::otherRunModesLogIn_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("user");
    QTest::newRow("normal: the tool's account") << 0 << CameraCredentials::current().account;
    QTest::newRow("service: the form's account") << 1 << u("admin");
}

void TestE2eCameraSession::otherRunModesLogIn()
{
    QFETCH(int, mode);
    QFETCH(QString, user);
    cleanup();
    setRunMode(mode);
    init();
    setRunMode(2);
    QVERIFY(clickRow(u("192.0.2.100")));
    QTRY_VERIFY(connectedTo(u("192.0.2.100")));
    QVERIFY(!m_site->waitForEvent(u("camera-login"), {u("mac=00:12:41:6a:00:01"), u("user=") + user, u("result=1")})
                 .isEmpty());
    QVERIFY(field<QLineEdit>("lineEdit_accessLink")
                ->text()
                .startsWith(u("rtsp://192.0.2.100:554/user=") + user + u("_password=")));
    QTRY_COMPARE_WITH_TIMEOUT(panel()->player()->mediaPlayer()->state(), MediaPlayer::Playing, 10000);
    QVERIFY(windowFree());
}

void TestE2eCameraSession::saveNewAddressFindsCameraAgain()
{
    ModalAnswerer answerer;
    QVERIFY(saveFixedAddress(*m_site, u("192.0.2.100"), u("192.0.2.150"), &answerer));
    QVERIFY(!m_site->waitForEvent(u("camera-restart"), {u("mac=00:12:41:6a:00:01")}, 15000).isEmpty());
    QVERIFY(!m_site->waitForEvent(u("camera-back"), {u("ip=192.0.2.150")}, 10000).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(u("192.0.2.150")), 15000);
    QVERIFY(answerer.seen().size() >= 2);
    QCOMPARE(answerer.seen().at(1).title, u("Zapis pomyślny"));
    QCOMPARE(child<QListView>("listView")->currentIndex().data().toString(), u("192.0.2.150"));
    QTRY_VERIFY(windowFree());
    QTRY_COMPARE_WITH_TIMEOUT(panel()->player()->mediaPlayer()->state(), MediaPlayer::Playing, 10000);
}

void TestE2eCameraSession::saveWithDhcpFindsCameraAgain()
{
    QString why;
    const QString leased = saveWithDhcpOn(*m_site, u("192.0.2.150"), u("00:12:41:6a:00:01"), &why);
    QVERIFY2(!leased.isEmpty(), qPrintable(why));
    QVERIFY2(leased.startsWith(u("192.0.2.2")), qPrintable(leased));
}

void TestE2eCameraSession::resetFindsCameraAgain()
{
    // This camera has only "admin" with an empty password: the reset adds the tool's
    // account and gives "admin" the second password, which the next login finds by itself.
    QString why;
    QVERIFY2(!resetToDefaults(*m_site, u("192.0.2.101"), u("00:12:41:6a:00:02"), &why).isEmpty(), qPrintable(why));
    // The account went over the maker's protocol (command 2, a new account).
    QVERIFY(
        !m_site->events().filter(u("camera-write")).filter(u("mac=00:12:41:6a:00:02")).filter(u("cmd=2 ")).isEmpty());
}

void TestE2eCameraSession::cameraStayingAwayIsReported()
{
    ModalAnswerer answerer;
    QVERIFY(saveFixedAddress(*m_site, u("192.0.2.102"), QString(), &answerer));
    answerer.queue(u("Nie"));
    QVERIFY(answerer.waitForBoxes(3, 20000));
    QCOMPARE(answerer.seen().at(2).title, u("Nie znaleziono kamery"));
    QTRY_VERIFY(windowFree());
    QCOMPARE(child<QAction>("action_connect")->text(), u("Połącz"));
}

QTEST_MAIN(TestE2eCameraSession)
#include "tst_e2e_camera_session.moc"
