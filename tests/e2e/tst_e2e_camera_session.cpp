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
#include "support/modalanswerer.h"
#include "support/netnssite.h"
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

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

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

class TestE2eCameraSession : public QObject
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
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    template <typename T> T *field(const char *name) { return panel()->findChild<T *>(QString::fromLatin1(name)); }
    NetworkConfigWidget *panel() { return window->findChild<NetworkConfigWidget *>(); }
    QAbstractItemModel *list() { return child<QListView>("listView")->model(); }
    bool hasRow(const QString &ip);
    bool clickRow(const QString &ip);
    bool connectedTo(const QString &ip);
    bool windowFree();

    std::unique_ptr<NetnsSite> site;
    QTemporaryDir dir;
    MainConfigWindow *window = nullptr;
};

void TestE2eCameraSession::initTestCase()
{
    // These cameras are reached over the maker's protocol, whatever else they answer.
    qputenv("KDC_CAMERA_SDK", "network");
    KDC_REQUIRE_NETNS();
    QVERIFY(dir.isValid());
    setRunMode(2);
    setVideoEnabled(true);
    Timings &t = timings();
    t.enableActionsMs = 10;
    t.cameraLogoutPauseMs = 50;
    t.cameraResearchAfterRebootMs = 1500; // the simulated cameras restart in 1 s
    t.cameraResearchAfterDefaultMs = 1500;
    t.cameraLookupNoAnswerMs = 1500;
    t.cameraCloseLogoutWaitMs = 10;
    t.cameraCloseCleanupWaitMs = 10;
    t.ukdcpFirstCheckMs = 600000;
    QFile f(dir.filePath(u("site.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(kSite);
    f.close();
    site = std::make_unique<NetnsSite>();
    QVERIFY2(site->up(), qPrintable(site->error()));
    QVERIFY2(site->startSimulator({u("--site"), f.fileName()}), qPrintable(site->error()));
    QVERIFY2(site->enterApp(), qPrintable(site->error()));
}

void TestE2eCameraSession::cleanupTestCase()
{
    site.reset();
}

void TestE2eCameraSession::init()
{
    window = new MainConfigWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The actions are enabled a moment after the start (outside full options they are hidden).
    QTest::qWait(timings().enableActionsMs + 50);
    child<QAction>("actionKamery")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(list()->rowCount() >= 2, 5000);
}

void TestE2eCameraSession::cleanup()
{
    delete window;
    window = nullptr;
}

bool TestE2eCameraSession::hasRow(const QString &ip)
{
    return !list()->match(list()->index(0, 0), Qt::DisplayRole, ip, 1, Qt::MatchExactly).isEmpty();
}

bool TestE2eCameraSession::clickRow(const QString &ip)
{
    if (!QTest::qWaitFor([&] { return hasRow(ip); }, 5000))
        return false;
    const QModelIndex hit = list()->match(list()->index(0, 0), Qt::DisplayRole, ip, 1, Qt::MatchExactly).first();
    child<QListView>("listView")->setCurrentIndex(hit);
    return true;
}

bool TestE2eCameraSession::connectedTo(const QString &ip)
{
    return child<QAction>("action_connect")->text() == u("Rozłącz") &&
           field<QLineEdit>("lineEdit_IPAddress")->text() == ip;
}

bool TestE2eCameraSession::windowFree()
{
    return window->isEnabled() && child<QListView>("listView")->isEnabled() &&
           window->findChild<DialogForWait *>()->isHidden();
}

void TestE2eCameraSession::loginFillsPanelAndPlays()
{
    QVERIFY(clickRow(u("192.0.2.100")));
    QVERIFY(!site->waitForEvent(u("camera-login"), {u("mac=00:12:41:6a:00:01")}).isEmpty());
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
    QVERIFY(!site->waitForEvent(u("rtsp-play"), {u("ip=192.0.2.100")}, 2000).isEmpty());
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
    QVERIFY(!site->waitForEvent(u("camera-login"), {u("mac=00:12:41:6a:00:01"), u("user=") + user, u("result=1")})
                 .isEmpty());
    QVERIFY(field<QLineEdit>("lineEdit_accessLink")
                ->text()
                .startsWith(u("rtsp://192.0.2.100:554/user=") + user + u("_password=")));
    QTRY_COMPARE_WITH_TIMEOUT(panel()->player()->mediaPlayer()->state(), MediaPlayer::Playing, 10000);
    QVERIFY(windowFree());
}

void TestE2eCameraSession::saveNewAddressFindsCameraAgain()
{
    QVERIFY(clickRow(u("192.0.2.100")));
    QTRY_VERIFY(connectedTo(u("192.0.2.100")));
    site->clearEvents();
    ModalAnswerer answerer;
    answerer.queue(u("Tak"));
    answerer.queue(u("OK"));
    field<QLineEdit>("lineEdit_IPAddress")->setText(u("192.0.2.150"));
    QTest::mouseClick(field<QPushButton>("pushButton_sendConfig"), Qt::LeftButton);
    QVERIFY(!site->waitForEvent(u("camera-restart"), {u("mac=00:12:41:6a:00:01")}, 15000).isEmpty());
    QVERIFY(!site->waitForEvent(u("camera-back"), {u("ip=192.0.2.150")}, 10000).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(u("192.0.2.150")), 15000);
    QVERIFY(answerer.seen().size() >= 2);
    QCOMPARE(answerer.seen().at(1).title, u("Zapis pomyślny"));
    QCOMPARE(child<QListView>("listView")->currentIndex().data().toString(), u("192.0.2.150"));
    QTRY_VERIFY(windowFree());
    QTRY_COMPARE_WITH_TIMEOUT(panel()->player()->mediaPlayer()->state(), MediaPlayer::Playing, 10000);
}

void TestE2eCameraSession::saveWithDhcpFindsCameraAgain()
{
    QVERIFY(clickRow(u("192.0.2.150")));
    QTRY_VERIFY(connectedTo(u("192.0.2.150")));
    site->clearEvents();
    ModalAnswerer answerer;
    answerer.queue(u("Tak"));
    answerer.queue(u("OK"));
    field<QCheckBox>("checkBox_enableDHCP")->setChecked(true);
    QTest::mouseClick(field<QPushButton>("pushButton_sendConfig"), Qt::LeftButton);
    const QString back = site->waitForEvent(u("camera-back"), {u("mac=00:12:41:6a:00:01")}, 15000);
    QVERIFY(!back.isEmpty());
    const QString leased = back.section(u("ip="), 1).section(QLatin1Char(' '), 0, 0);
    QVERIFY2(leased.startsWith(u("192.0.2.2")), qPrintable(back));
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(leased), 15000);
    QVERIFY(field<QCheckBox>("checkBox_enableDHCP")->isChecked());
    QVERIFY(!field<QLineEdit>("lineEdit_IPAddress")->isEnabled());
    QTRY_VERIFY(windowFree());
}

void TestE2eCameraSession::resetFindsCameraAgain()
{
    // This camera has only "admin" with an empty password: the reset adds the tool's
    // account and gives "admin" the second password, which the next login finds by itself.
    QVERIFY(clickRow(u("192.0.2.101")));
    QTRY_VERIFY(connectedTo(u("192.0.2.101")));
    site->clearEvents();
    ModalAnswerer answerer;
    answerer.queue(u("Tak"));
    answerer.queue(u("OK"));
    QTest::mouseClick(field<QPushButton>("pushButton_defaultConfig"), Qt::LeftButton);
    QVERIFY(!site->waitForEvent(u("camera-write"), {u("mac=00:12:41:6a:00:02"), u("cmd=2 ")}, 15000).isEmpty());
    const QString back = site->waitForEvent(u("camera-back"), {u("mac=00:12:41:6a:00:02")}, 20000);
    QVERIFY(!back.isEmpty());
    const QString leased = back.section(u("ip="), 1).section(QLatin1Char(' '), 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(connectedTo(leased), 20000);
    QVERIFY(answerer.seen().size() >= 2);
    QCOMPARE(answerer.seen().at(1).title, u("Przywrócono pomyślnie"));
    QCOMPARE(field<QLineEdit>("lineEdit_DNS_main")->text(), u("8.8.8.8"));
    QCOMPARE(field<QLineEdit>("lineEdit_DNS_2")->text(), u("8.8.4.4"));
    QVERIFY(field<QCheckBox>("checkBox_enableDHCP")->isChecked());
    QTRY_VERIFY(windowFree());
}

void TestE2eCameraSession::cameraStayingAwayIsReported()
{
    QVERIFY(clickRow(u("192.0.2.102")));
    QTRY_VERIFY(connectedTo(u("192.0.2.102")));
    ModalAnswerer answerer;
    answerer.queue(u("Tak"));
    answerer.queue(u("OK"));
    answerer.queue(u("Nie"));
    QTest::mouseClick(field<QPushButton>("pushButton_sendConfig"), Qt::LeftButton);
    QVERIFY(answerer.waitForBoxes(3, 20000));
    QCOMPARE(answerer.seen().at(2).title, u("Nie znaleziono kamery"));
    QTRY_VERIFY(windowFree());
    QCOMPARE(child<QAction>("action_connect")->text(), u("Połącz"));
}

QTEST_MAIN(TestE2eCameraSession)
#include "tst_e2e_camera_session.moc"
