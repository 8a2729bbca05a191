// The camera network settings panel against the scripted camera SDK: what it shows after a
// login, the link it builds, what a save and a reset send to the camera, the boxes the
// user sees and the reconnection it asks for.

#include "base/cameracredentials.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "camera/accountsmanager.h"
#include "camera/cameraparametersmanager.h"
#include "camera/camerasdk.h"
#include "camera/changepassworddialog.h"
#include "camera/changeusernamedialog.h"
#include "camera/guichangedialog.h"
#include "camera/networkconfigwidget.h"
#include "camera/sdkcameradevice.h"
#include "support/camerafixtures.h"
#include "support/cameravalues.h"
#include "support/fakecameradevice.h"
#include "support/fakecamerasdk.h"
#include "support/modalanswerer.h"
#include "video/instancewrapforvlc.h"
#include "video/mediaplayer.h"
#include "video/videosurface.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

// Drives NetworkConfigWidget against FakeCameraSdk, which is installed as the SDK backend.
// ModalAnswerer answers the panel's boxes and records each one, and the SDK calls are compared as
// a trace string. init builds a fresh fake SDK and a panel in run mode 2 for every test. Most
// tests then call fill, which hands the panel the login blocks and clears the recorded calls so
// that only the test's own calls remain. Save and reset tests script read and write results per
// table row, click a button, and check the trace, the boxes, the widgets and the timed
// reconnection signal.
constexpr long kLoginId = 7;

// Every address field, then every other widget the panel enables and disables.
const char *const kAddressFields[] = {"lineEdit_IPAddress", "lineEdit_mask", "lineEdit_gate", "lineEdit_DNS_main",
                                      "lineEdit_DNS_2"};
// These are enabled by a fill and disabled by setFieldsDisabled, but unlike the address fields
// they do not follow the DHCP check box.
const char *const kOtherFields[] = {"checkBox_enableDHCP",
                                    "pushButton_defaultConfig",
                                    "pushButton_sendConfig",
                                    "lineEdit_MAC_wholeAddress",
                                    "lineEdit_SN",
                                    "lineEdit_accessLink",
                                    "pushButton_changeUserName",
                                    "pushButton_changePassword",
                                    "pushButton_osdOff",
                                    "pushButton_MAC",
                                    "pushButton_SN",
                                    "pushButton_linkToCamera"};

using CameraFixture::lastWrite;
using CameraFixture::loginDhcpBlock;
using CameraFixture::loginDnsBlock;
using CameraFixture::loginNetBlock;
using CameraFixture::pattern;
using CameraFixture::setOctets;
using CameraFixture::trace;

// The blocks as the main window hands them to the panel.
SDK_CONFIG_NET_COMMON panelNetBlock(const QByteArray &mac = "00:12:ab:34:cd:56")
{
    // The default MAC goes into the block's MAC text. macText passes other values to check how the
    // panel shows them.
    return loginNetBlock(mac);
}

// The same camera's block as a save reads it again: other values everywhere.
SDK_CONFIG_NET_COMMON cameraNetBlock()
{
    // Seed 11 gives a byte pattern unlike the login block's. The setters then overwrite the host
    // name, address, ports, connection count, transfer mode and MAC. This way
    // saveWritesPanelBytesOverCameraBlock can tell, byte by byte, whether a written byte came from
    // the camera or from the panel.
    auto b = CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(pattern(SDK_CONFIG_NET_COMMON::Size, 11));
    b.setHostName("camera-own-name");
    setOctets(b.hostIp(), {172, 16, 0, 99});
    b.setTcpPort(1111);
    b.setHttpPort(2222);
    b.setMaxConnections(3);
    b.setTransferMode(9);
    b.setMacText("ff:ff:ff:ff:ff:ff");
    return b;
}

// Same DNS block the login fixture produces. readFieldsIntoConfig_data changes single addresses at
// offsets 0 and 4 of it.
SDK_NetDNSConfig panelDnsBlock()
{
    return loginDnsBlock();
}

// on selects the DHCP-enabled variant. Both variants are compared byte for byte against what save
// and reset write.
SDK_NetDHCPConfigAll panelDhcpBlock(bool on)
{
    return loginDhcpBlock(on);
}

// Element type of the reset table's account column, hence the Q_DECLARE_METATYPE below.
struct Account
{
    QByteArray name;
    QByteArray password; // as typed; the list holds its digest
};

// Builds the camera's account-list reply. Each password is stored as its digest with role "user"
// and an empty last field, as the panel reads it back from the camera.
QByteArray accountsBlock(const QList<Account> &accounts)
{
    QList<CameraFixture::AccountRecord> records;
    for (const Account &a : accounts)
        records.append({a.name, CameraBlock::passwordDigest(a.password), "user", {}});
    return CameraFixture::accountsBlock(records);
}

// Default list for fill: the logged-in user and an administrator with an empty password. The
// default service account is absent, which the reset rows rely on.
QList<Account> janAndAdmin()
{
    return {{"jan", "abc"}, {"admin", ""}};
}

// Reads a 32-byte text field from a raw record written by the panel. It is used to check the name
// and password slots of the add-account and change-password writes.
QByteArray field32(const QByteArray &data, int offset)
{
    return CameraBlock::textField(reinterpret_cast<const unsigned char *>(data.constData()) + offset, 32);
}

// Maps a save row's delay name to the timing the panel waits before asking for reconnection. Any
// name other than the first two means the slow delay.
int delayFor(const QString &name)
{
    if (name == QLatin1String("short"))
        return timings().panelRebootAfterSaveMs;
    if (name == QLatin1String("normal"))
        return timings().panelRebootMs;
    return timings().panelRebootSlowMs;
}

// Exact texts of the question and result boxes. Boxes are compared whole, so any change of wording
// in the panel must be repeated here.
const QString kSaveTitle = QStringLiteral("Zapis ustawień");
const QString kSaveQuestion =
    QStringLiteral("Wybranie tej opcji spowoduje <b>zapis</b> ustawień i <b>ponowne "
                   "uruchomienie</b> kamery.<br>Czy chcesz zapisać bieżące ustawienia kamery?");
const QString kResetTitle = QStringLiteral("Reset ustawień");
const QString kResetQuestion =
    QStringLiteral("Wybranie tej opcji spowoduje uruchomienie ponowne kamery z ustawieniami domyślnymi.<br>Czy "
                   "chcesz przywrócić <b>ustawienia fabryczne</b> kamery?");
const QString kSavedText = QStringLiteral("Konfiguracja została pomyślnie zapisana do kamery.<br>Nastąpi teraz próba "
                                          "ponownego wyszukania kamery na liście oraz nawiązania połączenia.");
const QString kSentText = QStringLiteral("Wysłano dane do kamery.<br>Nastąpi teraz próba ponownego wyszukania kamery "
                                         "na liście oraz nawiązania połączenia.");
const QString kReadFailedText = QStringLiteral(
    "Wystąpił problem przy wgrywaniu konfiguracji do kamery. Nastąpi próba ponownego połączenia z kamerą.");
const QString kRestoredText = QStringLiteral("Domyślna konfigurancja została przywrócona pomyślnie.<br>Nastąpi "
                                             "teraz próba ponownego połączenia z kamerą.");
// %1 is filled with the failure code the reset reports, as the reset rows do with arg().
const QString kResetFailedText = QStringLiteral("Nie udało się przywrócić ustawień domyślnych kamery. Kod błędu: %1");

} // namespace

// Lets QList<Account> serve as a QTest data column in reset_data.
Q_DECLARE_METATYPE(Account)

class TestNetworkConfigWidget : public QObject
{
    Q_OBJECT
private slots:
    // Runs once: sets credentials, turns video off, shortens delays and prepares the shared device
    // information.
    void initTestCase();
    // Runs before each test function and each data row, so every row starts with empty SDK call
    // lists and a new panel.
    void init();
    void cleanup();

    void constructionLeavesEverythingDisabled();
    void runModeShapesThePanel_data();
    void runModeShapesThePanel();
    void playerFollowsThePanelWhenVideoIsOn();

    void fillShowsTheCamera();
    void macText_data();
    void macText();
    void link_data();
    void link();
    void fieldEnabling_data();
    void fieldEnabling();
    void clearFieldsKeepsTheSerialNumber();
    void readFieldsIntoConfig_data();
    void readFieldsIntoConfig();

    void answeringNoChangesNothing_data();
    void answeringNoChangesNothing();
    void save_data();
    void save();
    void saveWritesPanelBytesOverCameraBlock();
    void reset_data();
    void reset();

    void accountButtons_data();
    void accountButtons();
    void dialogChangesReachTheLink_data();
    void dialogChangesReachTheLink();
    void copyButtons_data();
    void copyButtons();
    void loginIdAndChannelAreForwarded();
    void panelWorksWithAnyCamera();

private:
    // Sets the global run mode first, because the constructor shapes the panel from it; cleanup
    // puts the mode back to 2.
    std::unique_ptr<NetworkConfigWidget> makePanel(int runMode);
    // The defaults make a panel for user jan with password abc, the two-account list and the usual
    // MAC. Rows override only what they test.
    void fill(NetworkConfigWidget *panel, bool dhcp, const QString &user = QStringLiteral("jan"),
              const QString &password = QStringLiteral("abc"), const QList<Account> &accounts = janAndAdmin(),
              const QByteArray &mac = "00:12:ab:34:cd:56");
    template <typename W> W *child(const char *name, NetworkConfigWidget *panel = nullptr)
    {
        // Searches the given panel, or the test's own one when none is given. The warning names
        // the object, so a renamed widget shows up in the log.
        W *w = (panel ? panel : m_panel.get())->findChild<W *>(QLatin1String(name));
        if (!w)
            qWarning("no %s", name);
        return w;
    }
    // Waits for reboot or rebootAfterDefault; false when neither came within ms.
    bool waitForReconnect(QSignalSpy &reboot, QSignalSpy &afterDefault, int ms)
    {
        // qWaitFor keeps processing events, so the panel's single-shot timers can fire while the
        // test waits.
        return QTest::qWaitFor([&] { return reboot.count() + afterDefault.count() > 0; }, ms);
    }

    // Owned in this order so that cleanup can tear the panel down before the answerer and the
    // backend it may still use.
    std::unique_ptr<FakeCameraSdk> m_sdk;
    std::unique_ptr<ScopedCameraSdkBackend> m_installed;
    std::unique_ptr<ModalAnswerer> m_answerer;
    std::unique_ptr<NetworkConfigWidget> m_panel;
    // Shared by every test and set once in initTestCase. fill passes its address as the device
    // information.
    H264_DVR_DEVICEINFO m_deviceInfo;
};

void TestNetworkConfigWidget::initTestCase()
{
    // Credentials other than the delivered ones: the panel must take them from the
    // settings source, not from texts of its own.
    qputenv("KDC_SETTINGS", QByteArray("/nonexistent/kdc-test.ini"));
    qputenv("KDC_CAMERA_ACCOUNT", QByteArray("serwis"));
    qputenv("KDC_CAMERA_PASSWORD", QByteArray("Pa55!x"));
    qputenv("KDC_CAMERA_SECOND_PASSWORD", QByteArray("Dr_9?q"));
    // Proves the credentials source read the variable before any panel uses it.
    QCOMPARE(CameraCredentials::current().account, QStringLiteral("serwis"));
    // With video off, panels are built without a player. constructionLeavesEverythingDisabled
    // relies on this, and playerFollowsThePanelWhenVideoIsOn turns it on only for its one
    // construction.
    setVideoEnabled(false);
    // Shortened delays: 1 ms, 250 ms and 600 ms. The save and reset timing bounds are derived from
    // these.
    timings().panelRebootAfterSaveMs = 1;
    timings().panelRebootMs = 250;
    timings().panelRebootSlowMs = 600;
    // Zeroes the whole block so that only the serial number set next carries data.
    std::memset(m_deviceInfo.bytes, 0, sizeof(m_deviceInfo.bytes));
    m_deviceInfo.setSerialNumber("SN0123456789AB");
}

void TestNetworkConfigWidget::init()
{
    // Installs the fake as the backend before the panel exists, so everything the panel builds
    // talks to the fake.
    m_sdk = std::make_unique<FakeCameraSdk>();
    m_installed = std::make_unique<ScopedCameraSdkBackend>(m_sdk.get());
    m_answerer = std::make_unique<ModalAnswerer>();
    m_panel = makePanel(2);
}

void TestNetworkConfigWidget::cleanup()
{
    // Destroys in reverse order of creation: the panel first, while the answerer and the backend
    // are still in place.
    m_panel.reset();
    m_answerer.reset();
    m_installed.reset();
    m_sdk.reset();
    // Restores the run mode that init's panel and the other tests expect after tests that built
    // panels in other modes.
    setRunMode(2);
}

std::unique_ptr<NetworkConfigWidget> TestNetworkConfigWidget::makePanel(int runMode)
{
    setRunMode(runMode);
    return std::make_unique<NetworkConfigWidget>();
}

void TestNetworkConfigWidget::fill(NetworkConfigWidget *panel, bool dhcp, const QString &user, const QString &password,
                                   const QList<Account> &accounts, const QByteArray &mac)
{
    // The panel reads the account list during setNetworkConfigOnWidget. Its reply is queued first
    // so that the read finds the given accounts.
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {1, accountsBlock(accounts)});
    SDK_CONFIG_NET_COMMON net = panelNetBlock(mac);
    SDK_NetDNSConfig dns = panelDnsBlock();
    SDK_NetDHCPConfigAll dhcpBlock = panelDhcpBlock(dhcp);
    // The order and function blocks are only passed through. Seed 3 just fills them with
    // recognisable bytes.
    auto order = CameraBlock::fromBytes<SDK_NetOrderConfig>(pattern(SDK_NetOrderConfig::Size, 3));
    SDK_NetOrderFunction function{{1}};
    // kLoginId is the login every later SDK call is checked against.
    panel->setNetworkConfigOnWidget(&net, &dns, &dhcpBlock, &order, &function, &m_deviceInfo, kLoginId, user, password);
    // As the main window does after a login.
    panel->updateLoginId(kLoginId);
    // Drops the login's own account read, so each test's trace starts with the calls its click
    // caused.
    m_sdk->clearCalls();
}

void TestNetworkConfigWidget::constructionLeavesEverythingDisabled()
{
    // Nothing has been filled yet, so every address field must be disabled and share the one
    // validator.
    for (const char *name : kAddressFields) {
        auto *edit = child<QLineEdit>(name);
        QVERIFY2(!edit->isEnabled(), name);
        // One validator for the five fields: whole dotted addresses only.
        QCOMPARE(edit->validator(), child<QLineEdit>("lineEdit_IPAddress")->validator());
    }
    for (const char *name : kOtherFields)
        QVERIFY2(!child<QWidget>(name)->isEnabled(), name);

    auto *validator = qobject_cast<const QRegExpValidator *>(child<QLineEdit>("lineEdit_IPAddress")->validator());
    QVERIFY(validator);
    // A leading zero in an octet is accepted. Octets over 255, a fifth part and a letter are
    // rejected outright, not just flagged as intermediate.
    for (const char *good : {"192.168.1.255", "0.0.0.0", "10.01.1.9"}) {
        QString text = QString::fromLatin1(good);
        int pos = 0;
        QCOMPARE(validator->validate(text, pos), QValidator::Acceptable);
    }
    for (const char *bad : {"256.1.1.1", "1.2.3.4.5", "1.2.3.a"}) {
        QString text = QString::fromLatin1(bad);
        int pos = 0;
        QCOMPARE(validator->validate(text, pos), QValidator::Invalid);
    }

    // The read-only serial number, MAC and link fields get a transparent background.
    const QString transparent = QStringLiteral("* { background-color: rgba(0, 0, 0, 0); }");
    for (const char *name : {"lineEdit_SN", "lineEdit_MAC_wholeAddress", "lineEdit_accessLink"})
        QCOMPARE(child<QLineEdit>(name)->styleSheet(), transparent);
    // The password dialog exists from construction and is modal. Video is off, so there is no
    // player, and the player thread exists but has not been started.
    QVERIFY(m_panel->findChild<ChangePasswordDialog *>()->isModal());
    QVERIFY(!m_panel->player());
    QVERIFY(!m_panel->findChild<QThread *>()->isRunning());
    QVERIFY(m_panel->rtspLink().isEmpty());
}

void TestNetworkConfigWidget::runModeShapesThePanel_data()
{
    // Run modes 0, 1 and 2. Only mode 2 shows the account and display buttons, and only mode 0
    // hides the serial number row and the reset button.
    QTest::addColumn<int>("runMode");
    QTest::newRow("normal") << 0;
    QTest::newRow("service") << 1;
    QTest::newRow("full options") << 2;
}

void TestNetworkConfigWidget::runModeShapesThePanel()
{
    QFETCH(int, runMode);
    auto panel = makePanel(runMode);
    auto *osd = child<QPushButton>("pushButton_osdOff", panel.get());
    auto *rename = child<QPushButton>("pushButton_changeUserName", panel.get());
    auto *password = child<QPushButton>("pushButton_changePassword", panel.get());
    // In mode 2 the three buttons are shown with narrow maximum widths. In modes 0 and 1 they are
    // hidden with other limits set.
    const bool accountButtons = runMode == 2;
    QCOMPARE(osd->isHidden(), !accountButtons);
    QCOMPARE(rename->isHidden(), !accountButtons);
    QCOMPARE(password->isHidden(), !accountButtons);
    if (accountButtons) {
        QCOMPARE(osd->maximumWidth(), 70);
        QCOMPARE(rename->maximumWidth(), 170);
        QCOMPARE(password->maximumWidth(), 70);
    } else {
        QCOMPARE(osd->maximumWidth(), 160);
        QCOMPARE(osd->minimumWidth(), 60);
        QCOMPARE(rename->maximumWidth(), 160);
        QCOMPARE(rename->minimumWidth(), 60);
        QCOMPARE(password->maximumWidth(), 160);
        QCOMPARE(password->minimumWidth(), 160);
    }

    // Mode 0 hides the serial number row and the default-settings button and also takes the row's
    // widgets out of their layouts, which makes indexOf return -1. In other modes the label sits
    // at index 0 and the button at index 2 of its row.
    const bool normal = runMode == 0;
    auto *labelSN = child<QLabel>("label_SN", panel.get());
    auto *editSN = child<QLineEdit>("lineEdit_SN", panel.get());
    auto *buttonSN = child<QPushButton>("pushButton_SN", panel.get());
    for (QWidget *w : std::initializer_list<QWidget *>{labelSN, editSN, buttonSN,
                                                       child<QPushButton>("pushButton_defaultConfig", panel.get())})
        QCOMPARE(w->isHidden(), normal);
    QCOMPARE(child<QBoxLayout>("horizontalLayout_14", panel.get())->indexOf(labelSN), normal ? -1 : 0);
    auto *snRow = child<QBoxLayout>("horizontalLayout_25", panel.get());
    QCOMPARE(snRow->indexOf(editSN), normal ? -1 : 0);
    QCOMPARE(snRow->indexOf(buttonSN), normal ? -1 : 2);
    auto *rows = child<QBoxLayout>("verticalLayout_2", panel.get());
    auto *frame = child<QFrame>("frame", panel.get());
    // Mode 0 also gives the two rows a stretch of 10 and pins the frame at 63 pixels high. The
    // other modes leave the first stretch at 0 and the frame free.
    if (normal) {
        QCOMPARE(rows->stretch(0), 10);
        QCOMPARE(rows->stretch(1), 10);
        QCOMPARE(frame->minimumHeight(), 63);
        QCOMPARE(frame->maximumHeight(), 63);
    } else {
        QCOMPARE(rows->stretch(0), 0);
        QVERIFY(frame->maximumHeight() != 63);
    }
}

void TestNetworkConfigWidget::playerFollowsThePanelWhenVideoIsOn()
{
    // Video is on only while this panel is built. Turning it off again keeps later panels in this
    // test run without a player.
    setVideoEnabled(true);
    auto panel = makePanel(2);
    setVideoEnabled(false);
    InstanceWrapForVLC *player = panel->player();
    QVERIFY(player);
    // The player belongs to the panel and draws into its video surface. Its thread is named,
    // running and at the highest priority.
    QCOMPARE(player->parent(), panel.get());
    QCOMPARE(player->mediaPlayer()->videoWidget(), child<VideoSurface>("widget_video", panel.get()));
    QThread *thread = panel->findChild<QThread *>(QStringLiteral("Thread for VLC"));
    QVERIFY(thread);
    QVERIFY(thread->isRunning());
    QCOMPARE(thread->priority(), QThread::HighestPriority);

    // A loopback address: the player may try it, nothing leaves the machine.
    panel->buildRtspLink(QStringLiteral("127.0.0.1"), QStringLiteral("jan"), QStringLiteral("abc"));
    QCOMPARE(player->url(), panel->rtspLink());
    QSignalSpy stopped(player, &InstanceWrapForVLC::playerStoped);
    // Emitting the panel's close signal must make the player report a stop at least once.
    emit panel->closeVideoTransmision();
    QVERIFY(stopped.count() >= 1);

    QSignalSpy finished(thread, &QThread::finished);
    // Destroying the panel must finish the player thread exactly once; the thread's finished
    // signal arrives synchronously here.
    panel.reset();
    QCOMPARE(finished.count(), 1);
}

void TestNetworkConfigWidget::fillShowsTheCamera()
{
    // The spy is created before fill, so it counts the link the login builds.
    QSignalSpy url(m_panel.get(), &NetworkConfigWidget::sendingUrlToInstance);
    fill(m_panel.get(), false);
    QCOMPARE(child<QLineEdit>("lineEdit_IPAddress")->text(), QStringLiteral("192.168.1.10"));
    QCOMPARE(child<QLineEdit>("lineEdit_mask")->text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(child<QLineEdit>("lineEdit_gate")->text(), QStringLiteral("192.168.1.1"));
    QCOMPARE(child<QLineEdit>("lineEdit_DNS_main")->text(), QStringLiteral("192.168.1.1"));
    QCOMPARE(child<QLineEdit>("lineEdit_DNS_2")->text(), QStringLiteral("9.9.9.9"));
    QCOMPARE(child<QLineEdit>("lineEdit_SN")->text(), QStringLiteral("SN0123456789AB"));
    QVERIFY(!child<QCheckBox>("checkBox_enableDHCP")->isChecked());
    QCOMPARE(m_panel->currentLoginId(), kLoginId);
    // The settings shown equal those derived from the same three login blocks, so the panel keeps
    // no view of its own apart from them.
    QCOMPARE(m_panel->networkSettings(),
             SdkCameraDevice::settingsFromBlocks(panelNetBlock(), panelDnsBlock(), panelDhcpBlock(false)));
    QCOMPARE(m_panel->networkSettings().hostName, QStringLiteral("cam-01"));
    QCOMPARE(m_panel->networkSettings().mac, QStringLiteral("00:12:ab:34:cd:56"));
    // The panel's camera keeps the blocks whole, for the save to write back.
    auto *sdk = qobject_cast<SdkCameraDevice *>(m_panel->cameraDevice());
    QVERIFY(sdk);
    QCOMPARE(sdk->loginId(), kLoginId);
    QCOMPARE(CameraBlock::toBytes(sdk->netBlock()), CameraBlock::toBytes(panelNetBlock()));
    QCOMPARE(CameraBlock::toBytes(sdk->dnsBlock()), CameraBlock::toBytes(panelDnsBlock()));
    QCOMPARE(CameraBlock::toBytes(sdk->dhcpBlock()), CameraBlock::toBytes(panelDhcpBlock(false)));
    QCOMPARE(url.count(), 1);
    // Run mode 2, so the password part of the link is the digest of abc, not the typed password.
    QCOMPARE(url.at(0).at(0).toString(),
             QStringLiteral("rtsp://192.168.1.10:554/user=jan_password=LkM7s2Ht_channel=1_stream=0.sdp?real_stream"));
    // The account list was read for the login the window made.
    QCOMPARE(m_panel->accounts()->loginId(), kLoginId);
    QCOMPARE(m_panel->accounts()->currentName(), QByteArray("jan"));
}

void TestNetworkConfigWidget::macText_data()
{
    // Colons become dashes and the letter case stays. Empty parts are dropped, so ":00::12:" shows
    // as "00-12". An empty MAC shows nothing.
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("shown");
    QTest::newRow("colons") << QByteArray("00:12:ab:34:cd:56") << QStringLiteral("00-12-ab-34-cd-56");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("letter case kept") << QByteArray("00:1A:bC:34:CD:56") << QStringLiteral("00-1A-bC-34-CD-56");
    QTest::newRow("empty parts dropped") << QByteArray(":00::12:") << QStringLiteral("00-12");
}

void TestNetworkConfigWidget::macText()
{
    QFETCH(QByteArray, mac);
    QFETCH(QString, shown);
    fill(m_panel.get(), false, QStringLiteral("jan"), QStringLiteral("abc"), janAndAdmin(), mac);
    QCOMPARE(child<QLineEdit>("lineEdit_MAC_wholeAddress")->text(), shown);
}

void TestNetworkConfigWidget::link_data()
{
    QTest::addColumn<int>("runMode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QByteArray>("currentAccount");
    // The address comes from the login block. Only the user and password parts change between
    // rows.
    const QString base =
        QStringLiteral("rtsp://192.168.1.10:554/user=%1_password=%2_channel=1_stream=0.sdp?real_stream");
    // Run mode 0 puts the credentials' default password in the link whatever was typed. Modes 1
    // and 2 put the digest of the typed password.
    QTest::newRow("normal mode: default password")
        << 0 << "jan"
        << "abc" << base.arg(QStringLiteral("jan"), CameraCredentials::current().defaultPassword) << QByteArray("jan");
    QTest::newRow("service mode: digest")
        << 1 << "jan"
        << "abc" << base.arg(QStringLiteral("jan"), QStringLiteral("LkM7s2Ht")) << QByteArray("jan");
    QTest::newRow("full options: digest")
        << 2 << "jan"
        << "abc" << base.arg(QStringLiteral("jan"), QStringLiteral("LkM7s2Ht")) << QByteArray("jan");
    // An empty password still yields a digest in the link and is not left out.
    QTest::newRow("empty password is digested too")
        << 1 << "jan"
        << "" << base.arg(QStringLiteral("jan"), QString::fromLatin1(CameraBlock::passwordDigest(QByteArray())))
        << QByteArray("jan");
    // The account list has the name with its blanks: it is found only when the list is
    // searched with the name as received.
    QTest::newRow("blanks around the name")
        << 2 << " jan\t"
        << "abc" << base.arg(QStringLiteral("jan"), QStringLiteral("LkM7s2Ht")) << QByteArray(" jan\t");
}

void TestNetworkConfigWidget::link()
{
    QFETCH(int, runMode);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, link);
    QFETCH(QByteArray, currentAccount);
    auto panel = makePanel(runMode);
    QSignalSpy url(panel.get(), &NetworkConfigWidget::sendingUrlToInstance);
    // The list holds both "jan" and " jan\t", so currentName shows which form of the name the
    // search used.
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {1, accountsBlock({{"jan", "abc"}, {" jan\t", "abc"}})});
    SDK_CONFIG_NET_COMMON net = panelNetBlock();
    SDK_NetDNSConfig dns = panelDnsBlock();
    SDK_NetDHCPConfigAll dhcp = panelDhcpBlock(false);
    SDK_NetOrderConfig order{};
    SDK_NetOrderFunction function{};
    // No device information is passed, which the serial number check at the end relies on.
    panel->setNetworkConfigOnWidget(&net, &dns, &dhcp, &order, &function, nullptr, kLoginId, user, password);

    QCOMPARE(panel->rtspLink(), link);
    QCOMPARE(child<QLineEdit>("lineEdit_accessLink", panel.get())->text(), link);
    QCOMPARE(url.count(), 1);
    QCOMPARE(url.at(0).at(0).toString(), link);
    QCOMPARE(panel->storedUserName(), user.trimmed());
    QCOMPARE(panel->storedPassword(), password);
    // Exactly one SDK read comes from setting the config: the account list, under the given login.
    const auto reads = m_sdk->calls(FakeCameraSdk::Op::Read);
    QCOMPARE(reads.size(), 1);
    QCOMPARE(reads[0].command, int(CameraSdk::CmdAccounts));
    QCOMPARE(reads[0].loginId, kLoginId);
    QCOMPARE(panel->accounts()->currentName(), currentAccount);
    // Without device information the serial number stays as it was.
    QVERIFY(child<QLineEdit>("lineEdit_SN", panel.get())->text().isEmpty());
}

void TestNetworkConfigWidget::fieldEnabling_data()
{
    // Checks the whole enabling rule: the address fields follow both the panel state and the DHCP
    // box, and the other widgets follow only the panel state.
    QTest::addColumn<bool>("dhcp");
    QTest::newRow("fixed addresses") << false;
    QTest::newRow("DHCP") << true;
}

void TestNetworkConfigWidget::fieldEnabling()
{
    QFETCH(bool, dhcp);
    // True only when every address field matches expected, so one odd field fails the check.
    auto addressesEnabled = [this](bool expected) {
        for (const char *name : kAddressFields)
            if (child<QWidget>(name)->isEnabled() != expected)
                return false;
        return true;
    };
    auto othersEnabled = [this](bool expected) {
        for (const char *name : kOtherFields)
            if (child<QWidget>(name)->isEnabled() != expected)
                return false;
        return true;
    };
    fill(m_panel.get(), dhcp);
    QCOMPARE(child<QCheckBox>("checkBox_enableDHCP")->isChecked(), dhcp);
    QVERIFY(addressesEnabled(!dhcp));
    QVERIFY(othersEnabled(true));

    // The boolean argument is passed as true to both calls. Disabling turns everything off
    // whatever the DHCP box says. Enabling brings the DHCP rule back for the addresses.
    m_panel->setFieldsDisabled(true);
    QVERIFY(addressesEnabled(false));
    QVERIFY(othersEnabled(false));
    m_panel->setFieldsEnabled(true);
    QVERIFY(addressesEnabled(!dhcp));
    QVERIFY(othersEnabled(true));

    // The user switching DHCP frees or locks the addresses at once.
    child<QCheckBox>("checkBox_enableDHCP")->click();
    QVERIFY(addressesEnabled(dhcp));
    child<QCheckBox>("checkBox_enableDHCP")->click();
    QVERIFY(addressesEnabled(!dhcp));
}

void TestNetworkConfigWidget::clearFieldsKeepsTheSerialNumber()
{
    fill(m_panel.get(), true);
    // The serial number stays after clearing, while the DHCP box, the addresses, the MAC and the
    // link are emptied.
    m_panel->clearFields();
    QVERIFY(!child<QCheckBox>("checkBox_enableDHCP")->isChecked());
    for (const char *name : kAddressFields)
        QVERIFY2(child<QLineEdit>(name)->text().isEmpty(), name);
    QVERIFY(child<QLineEdit>("lineEdit_MAC_wholeAddress")->text().isEmpty());
    QVERIFY(child<QLineEdit>("lineEdit_accessLink")->text().isEmpty());
    QCOMPARE(child<QLineEdit>("lineEdit_SN")->text(), QStringLiteral("SN0123456789AB"));
}

void TestNetworkConfigWidget::readFieldsIntoConfig_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QByteArray>("net"); // expected network block
    QTest::addColumn<QByteArray>("dns"); // expected DNS block
    QTest::addColumn<QByteArray>("dhcpBytes");
    // Returns the login network block with some octets overwritten at offset. The offsets 64, 68
    // and 72 are used for the address, the mask and the gateway.
    const auto net = [](int offset, std::initializer_list<int> octets) {
        SDK_CONFIG_NET_COMMON b = panelNetBlock();
        setOctets(b.bytes + offset, octets);
        return CameraBlock::toBytes(b);
    };
    // Same for the DNS block, whose main and second servers sit at offsets 0 and 4.
    const auto dns = [](int offset, std::initializer_list<int> octets) {
        SDK_NetDNSConfig b = panelDnsBlock();
        setOctets(b.bytes + offset, octets);
        return CameraBlock::toBytes(b);
    };
    const QByteArray netAsIs = CameraBlock::toBytes(panelNetBlock());
    const QByteArray dnsAsIs = CameraBlock::toBytes(panelDnsBlock());
    const QByteArray dhcpOff = CameraBlock::toBytes(panelDhcpBlock(false));
    QTest::newRow("IP whole") << "lineEdit_IPAddress"
                              << "10.0.0.7" << false << net(64, {10, 0, 0, 7}) << dnsAsIs << dhcpOff;
    QTest::newRow("IP two parts") << "lineEdit_IPAddress"
                                  << "10.1" << false << net(64, {10, 1}) << dnsAsIs << dhcpOff;
    QTest::newRow("IP trailing dot") << "lineEdit_IPAddress"
                                     << "10.1." << false << net(64, {10, 1}) << dnsAsIs << dhcpOff;
    // An empty field writes nothing and leaves the block as the login gave it.
    QTest::newRow("IP empty") << "lineEdit_IPAddress"
                              << "" << false << netAsIs << dnsAsIs << dhcpOff;
    // Octets past the fourth are ignored.
    QTest::newRow("IP past four parts") << "lineEdit_IPAddress"
                                        << "1.2.3.4.5" << false << net(64, {1, 2, 3, 4}) << dnsAsIs << dhcpOff;
    QTest::newRow("mask two parts") << "lineEdit_mask"
                                    << "255.0" << false << net(68, {255, 0}) << dnsAsIs << dhcpOff;
    QTest::newRow("gateway one part") << "lineEdit_gate"
                                      << "10" << false << net(72, {10}) << dnsAsIs << dhcpOff;
    QTest::newRow("DNS main three parts") << "lineEdit_DNS_main"
                                          << "8.8.4" << false << netAsIs << dns(0, {8, 8, 4}) << dhcpOff;
    QTest::newRow("DNS 2 whole") << "lineEdit_DNS_2"
                                 << "1.2.3.4" << false << netAsIs << dns(4, {1, 2, 3, 4}) << dhcpOff;
    // The typed address equals the login's, so only the DHCP block changes when the box is
    // switched on.
    QTest::newRow("DHCP switched on") << "lineEdit_IPAddress"
                                      << "192.168.1.10" << true << netAsIs << dnsAsIs
                                      << CameraBlock::toBytes(panelDhcpBlock(true));
}

void TestNetworkConfigWidget::readFieldsIntoConfig()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, dhcp);
    QFETCH(QByteArray, net);
    QFETCH(QByteArray, dns);
    QFETCH(QByteArray, dhcpBytes);
    fill(m_panel.get(), false);
    // Every row starts from the fixed-address login. The row then sets the box and one field
    // before the panel reads its fields back.
    child<QCheckBox>("checkBox_enableDHCP")->setChecked(dhcp);
    m_panel->findChild<QLineEdit *>(field)->setText(text);
    m_panel->readFieldsIntoConfig();
    // What the fields make of the settings; the save writes them (see save()).
    const CameraNetworkSettings expected = SdkCameraDevice::settingsFromBlocks(
        CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(net), CameraBlock::fromBytes<SDK_NetDNSConfig>(dns),
        CameraBlock::fromBytes<SDK_NetDHCPConfigAll>(dhcpBytes));
    QCOMPARE(m_panel->networkSettings(), expected);
}

// Both buttons ask a question first. Answering no must stop before any SDK call or wait dialog.
void TestNetworkConfigWidget::answeringNoChangesNothing_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("save") << "pushButton_sendConfig" << kSaveTitle << kSaveQuestion
                          << "NetworkConfigWidget::setNetWorkConfigInfo : No was clicked";
    QTest::newRow("reset") << "pushButton_defaultConfig" << kResetTitle << kResetQuestion << "Yes was *not* clicked";
}

void TestNetworkConfigWidget::answeringNoChangesNothing()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, logLine);
    fill(m_panel.get(), false);
    QSignalSpy wait(m_panel.get(), &NetworkConfigWidget::showWaitDialog);
    m_answerer->queue(QStringLiteral("Nie"));
    // The panel must log this debug line. QTest fails the test if an ignored message never
    // arrives.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(logLine));
    m_panel->findChild<QPushButton *>(button)->click();

    QCOMPARE(m_answerer->seen().size(), 1);
    const ModalAnswerer::Seen &q = m_answerer->seen().at(0);
    QCOMPARE(q.title, title);
    QCOMPARE(q.text, text);
    QCOMPARE(q.icon, QMessageBox::Question);
    QCOMPARE(q.buttons, (QStringList{QStringLiteral("Tak"), QStringLiteral("Nie")}));
    QCOMPARE(q.defaultButton, QStringLiteral("Tak"));
    QCOMPARE(q.escapeButton, QStringLiteral("Nie"));
    // The calls were cleared in fill, so any recorded call would come from the refused action.
    QVERIFY(m_sdk->calls().isEmpty());
    QCOMPARE(wait.count(), 0);
    // The panel never disabled its fields, so they stay usable.
    QVERIFY(child<QPushButton>("pushButton_sendConfig")->isEnabled());
    QVERIFY(child<QLineEdit>("lineEdit_IPAddress")->isEnabled());
}

void TestNetworkConfigWidget::save_data()
{
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<long>("readResult");
    // -1 replies with the whole block. 100 replies with fewer bytes than the 144 the panel asks
    // for.
    QTest::addColumn<int>("readLength"); // -1: the whole block
    QTest::addColumn<long>("dhcpResult");
    QTest::addColumn<long>("dnsResult");
    QTest::addColumn<long>("netResult");
    QTest::addColumn<bool>("restartAccepted");
    // The trace of the SDK calls. The first read fetches the camera's network block. The writes
    // then go to DHCP, DNS and, only with fixed addresses, the network block. A control call is
    // the restart.
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("boxTitle"); // empty: no box after the question
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<QString>("signal"); // "reboot", "rebootAfterDefault" or empty
    QTest::addColumn<QString>("delay");  // "short", "normal" or "slow"
    // How many times the wait dialog is hidden. The restart-refused and zero-answer rows hide it 0
    // times.
    QTest::addColumn<int>("hides");
    // True only when a write fails, in which case the panel enables its fields again and asks for
    // no reconnection.
    QTest::addColumn<bool>("fieldsBack");
    QTest::addColumn<QStringList>("log");

    const long restart = CameraSdk::RestartNeeded;
    const QString ok = QStringLiteral("Zapis pomyślny");
    const QString saved = QStringLiteral("SaveSuccess OneClick.Prompt");
    const QString writeFail = QStringLiteral("Error.SetConfigFail OneClick.Prompt");
    const QString failed = QStringLiteral("NetworkConfigWidget::setNetWorkConfigInfo : błąd w zapisie konf. do "
                                          "kamery : return %1");
    const QString all = QStringLiteral("read:20 write:37 write:43 write:20");
    // The plain success: all four calls, a success box, and reboot after the short delay.
    QTest::newRow("fixed addresses") << false << 1L << -1 << 1L << 1L << 1L << true << all << ok << kSavedText
                                     << "reboot"
                                     << "short" << 1 << false << QStringList{saved};
    QTest::newRow("fixed, network block needs a restart")
        << false << 1L << -1 << 1L << 1L << restart << true << all + QStringLiteral(" control") << ok << kSavedText
        << "reboot"
        << "short" << 1 << false << QStringList{saved};
    // A restart request from the first write still gives one control call, after all the writes.
    QTest::newRow("fixed, DHCP needs a restart: one, after every write")
        << false << 1L << -1 << restart << 1L << 1L << true << all + QStringLiteral(" control") << ok << kSavedText
        << "reboot"
        << "short" << 1 << false << QStringList{saved};
    // A refused restart shows no box. The panel logs the failure with return 0 and still asks for
    // reboot after the normal delay.
    QTest::newRow("fixed, restart refused")
        << false << 1L << -1 << 1L << 1L << restart << false << all + QStringLiteral(" control") << QString()
        << QString() << "reboot"
        << "normal" << 0 << false << QStringList{QStringLiteral("Error.RebootFail"), failed.arg(0)};
    // A timeout on the last write is taken as data sent but not confirmed, with its own box and
    // the normal delay.
    QTest::newRow("fixed, unconfirmed") << false << 1L << -1 << 1L << 1L << long(CameraSdk::ErrorTimeout) << true << all
                                        << QStringLiteral("Wysłano dane") << kSentText << "reboot"
                                        << "normal" << 1 << false << QStringList{};
    QTest::newRow("fixed, network block answers 0")
        << false << 1L << -1 << 1L << 1L << 0L << true << all << QString() << QString() << "reboot"
        << "normal" << 0 << false << QStringList{failed.arg(0)};
    // A restart asked for by DHCP does not turn a refused network block into a success. The
    // restart is still sent, but no box appears and the failure is logged.
    QTest::newRow("fixed, network block refused, DHCP needs a restart: not a success")
        << false << 1L << -1 << restart << 1L << long(CameraSdk::ErrorInvalidArgument) << true
        << all + QStringLiteral(" control") << QString() << QString() << "reboot"
        << "normal" << 0 << false << QStringList{failed.arg(long(CameraSdk::ErrorInvalidArgument))};
    // With DHCP on, the network block is not written, and the reconnection uses
    // rebootAfterDefault.
    QTest::newRow("DHCP on") << true << 1L << -1 << 1L << 1L << 1L << true
                             << QStringLiteral("read:20 write:37 write:43") << ok << kSavedText << "rebootAfterDefault"
                             << "normal" << 1 << false << QStringList{saved};
    QTest::newRow("DHCP on, DNS needs a restart")
        << true << 1L << -1 << 1L << restart << 1L << true << QStringLiteral("read:20 write:37 write:43 control") << ok
        << kSavedText << "rebootAfterDefault"
        << "normal" << 1 << false << QStringList{saved};
    QTest::newRow("DHCP on, DNS answers 0")
        << true << 1L << -1 << 1L << 0L << 1L << true << QStringLiteral("read:20 write:37 write:43") << QString()
        << QString() << "reboot"
        << "normal" << 0 << false << QStringList{failed.arg(0)};
    // If the read fails, nothing is written. The failure box appears and the slow delay follows.
    // The logged return is 0 for a failed read and 1 for a short one, which is the read's own
    // result.
    QTest::newRow("read fails") << false << 0L << -1 << 1L << 1L << 1L << true << QStringLiteral("read:20")
                                << QStringLiteral("Błąd") << kReadFailedText << "reboot"
                                << "slow" << 1 << false << QStringList{failed.arg(0)};
    QTest::newRow("read comes short") << false << 1L << 100 << 1L << 1L << 1L << true << QStringLiteral("read:20")
                                      << QStringLiteral("Błąd") << kReadFailedText << "reboot"
                                      << "slow" << 1 << false << QStringList{failed.arg(1)};
    // A failed write stops the save at once, with no box and no reconnection. The fields come back
    // for another try.
    QTest::newRow("DHCP write fails") << false << 1L << -1 << long(CameraSdk::ErrorGeneral) << 1L << 1L << true
                                      << QStringLiteral("read:20 write:37") << QString() << QString() << QString()
                                      << QString() << 1 << true << QStringList{writeFail};
    QTest::newRow("DNS write fails") << true << 1L << -1 << 1L << long(CameraSdk::ErrorTimeout) << 1L << true
                                     << QStringLiteral("read:20 write:37 write:43") << QString() << QString()
                                     << QString() << QString() << 1 << true << QStringList{writeFail};
}

void TestNetworkConfigWidget::save()
{
    QFETCH(bool, dhcp);
    QFETCH(long, readResult);
    QFETCH(int, readLength);
    QFETCH(long, dhcpResult);
    QFETCH(long, dnsResult);
    QFETCH(long, netResult);
    QFETCH(bool, restartAccepted);
    QFETCH(QString, calls);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    QFETCH(QString, signal);
    QFETCH(QString, delay);
    QFETCH(int, hides);
    QFETCH(bool, fieldsBack);
    QFETCH(QStringList, log);

    fill(m_panel.get(), dhcp);
    // The reply carries cameraNetBlock, whose bytes differ from the login block's. Any byte of it
    // kept in the write proves that it came from the camera's read.
    m_sdk->setReadReply(CameraSdk::CmdNetCommon, {readResult, CameraBlock::toBytes(cameraNetBlock()), readLength});
    m_sdk->setWriteResult(CameraSdk::CmdDhcp, dhcpResult);
    m_sdk->setWriteResult(CameraSdk::CmdDns, dnsResult);
    m_sdk->setWriteResult(CameraSdk::CmdNetCommon, netResult);
    m_sdk->setControlResult(restartAccepted);
    QSignalSpy shown(m_panel.get(), &NetworkConfigWidget::showWaitDialog);
    QSignalSpy hidden(m_panel.get(), &NetworkConfigWidget::hideWaitDialog);
    QSignalSpy reboot(m_panel.get(), &NetworkConfigWidget::reboot);
    QSignalSpy afterDefault(m_panel.get(), &NetworkConfigWidget::rebootAfterDefault);
    // The panel logs this debug line on the yes answer. The rows' log lines are registered below.
    QTest::ignoreMessage(QtDebugMsg, "NetworkConfigWidget::setNetWorkConfigInfo : Yes was clicked");
    // The save's success line is progress; every other line of the table reports a failure.
    for (const QString &line : log)
        QTest::ignoreMessage(line.startsWith(QLatin1String("SaveSuccess")) ? QtDebugMsg : QtWarningMsg,
                             qPrintable(line));

    m_answerer->queue(QStringLiteral("Tak"));
    child<QPushButton>("pushButton_sendConfig")->click();
    // Started when click() returns. The modal boxes are answered synchronously, so the timer
    // measures only the panel's reconnection delay.
    QElapsedTimer sinceReturn;
    sinceReturn.start();

    const auto sdkCalls = m_sdk->calls();
    QCOMPARE(trace(sdkCalls), calls);
    for (const FakeCameraSdk::Call &c : sdkCalls) {
        QCOMPARE(c.loginId, kLoginId);
        // Every save call carries the login from fill and a 12-second timeout. Reads and writes go
        // to channel 0, and the control call is always the restart command.
        QCOMPARE(c.timeoutMs, 12000);
        if (c.op != FakeCameraSdk::Op::Control)
            QCOMPARE(c.channel, 0);
        else
            QCOMPARE(c.command, int(CameraSdk::ControlRestart));
    }
    QCOMPARE(shown.count(), 1);
    QCOMPARE(hidden.count(), hides);
    // The question is always box 0. Box 1 exists only when the row names a result box.
    QCOMPARE(m_answerer->seen().size(), boxTitle.isEmpty() ? 1 : 2);
    QCOMPARE(m_answerer->seen().at(0).title, kSaveTitle);
    if (!boxTitle.isEmpty()) {
        const ModalAnswerer::Seen &box = m_answerer->seen().at(1);
        QCOMPARE(box.title, boxTitle);
        QCOMPARE(box.text, boxText);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    }
    QCOMPARE(child<QPushButton>("pushButton_sendConfig")->isEnabled(), fieldsBack);
    QCOMPARE(child<QLineEdit>("lineEdit_IPAddress")->isEnabled(), fieldsBack && !dhcp);
    // Never at once: the reconnection always waits for its timer.
    QCOMPARE(reboot.count() + afterDefault.count(), 0);

    if (signal.isEmpty()) {
        // Waits past the slow delay and proves that no reconnection signal comes.
        QVERIFY(!waitForReconnect(reboot, afterDefault, timings().panelRebootSlowMs + 100));
        return;
    }
    QVERIFY(waitForReconnect(reboot, afterDefault, timings().panelRebootSlowMs + 2000));
    const qint64 elapsed = sinceReturn.elapsed();
    QCOMPARE(reboot.count(), signal == QLatin1String("reboot") ? 1 : 0);
    QCOMPARE(afterDefault.count(), signal == QLatin1String("rebootAfterDefault") ? 1 : 0);
    // Bounds the delay from both sides, with 20 ms of slack below. With the timings from
    // initTestCase, short must fall between about 0 and 200 ms, and normal between 230 and 550 ms.
    // Slow has only a lower bound of 580 ms.
    const int expectedDelay = delayFor(delay);
    QVERIFY2(elapsed >= expectedDelay - 20, qPrintable(QString::number(elapsed)));
    // The next longer delay has not run out: it was this one.
    const int nextDelay = delay == QLatin1String("short") ? timings().panelRebootMs : timings().panelRebootSlowMs;
    if (delay != QLatin1String("slow"))
        QVERIFY2(elapsed < nextDelay - 50, qPrintable(QString::number(elapsed)));
    // reboot clears the fields for the next login; rebootAfterDefault leaves that to the window.
    QCOMPARE(child<QLineEdit>("lineEdit_IPAddress")->text().isEmpty(), signal == QLatin1String("reboot"));
}

void TestNetworkConfigWidget::saveWritesPanelBytesOverCameraBlock()
{
    fill(m_panel.get(), false);
    // Changes one network-block address and one DNS address, so the written blocks must carry
    // both.
    child<QLineEdit>("lineEdit_IPAddress")->setText(QStringLiteral("10.0.0.7"));
    child<QLineEdit>("lineEdit_DNS_2")->setText(QStringLiteral("1.0.0.1"));
    const SDK_CONFIG_NET_COMMON camera = cameraNetBlock();
    m_sdk->setReadReply(CameraSdk::CmdNetCommon, {1, CameraBlock::toBytes(camera)});
    m_answerer->queue(QStringLiteral("Tak"));
    m_panel->findChild<QPushButton *>(QStringLiteral("pushButton_sendConfig"))->click();

    const auto calls = m_sdk->calls();
    const FakeCameraSdk::Call read = calls.value(0);
    QCOMPARE(read.op, FakeCameraSdk::Op::Read);
    // The camera's block is read at its full size of 144 bytes before anything is written.
    QCOMPARE(read.size, 144UL);

    // The camera's block, with the panel's host name, addresses, the four values and the MAC.
    SDK_CONFIG_NET_COMMON panel = panelNetBlock();
    setOctets(panel.hostIp(), {10, 0, 0, 7});
    QByteArray expected = CameraBlock::toBytes(camera);
    const QByteArray ours = CameraBlock::toBytes(panel);
    // Copies from the panel's block the bytes 0 to 75, which hold the host name and the three
    // addresses at 64, 68 and 72, and then the ranges at 76, 80, 104, 108 and 109 to 140. Every
    // other byte must stay as the camera sent it.
    for (auto range : {qMakePair(0, 76), qMakePair(76, 4), qMakePair(80, 4), qMakePair(104, 4), qMakePair(108, 1),
                       qMakePair(109, 32)})
        expected.replace(range.first, range.second, ours.mid(range.first, range.second));
    const FakeCameraSdk::Call net = lastWrite(calls, CameraSdk::CmdNetCommon);
    QCOMPARE(net.size, 144UL);
    QCOMPARE(net.data.toHex(' '), expected.toHex(' '));

    const FakeCameraSdk::Call dns = lastWrite(calls, CameraSdk::CmdDns);
    QCOMPARE(dns.size, 8UL);
    // The 8-byte DNS block holds the main server from the login and the typed second server.
    QCOMPARE(dns.data, QByteArray("\xc0\xa8\x01\x01\x01\x00\x00\x01", 8));
    const FakeCameraSdk::Call dhcp = lastWrite(calls, CameraSdk::CmdDhcp);
    QCOMPARE(dhcp.size, 132UL);
    // DHCP stays off and is written exactly as the login block gave it.
    QCOMPARE(dhcp.data, CameraBlock::toBytes(panelDhcpBlock(false)));
}

void TestNetworkConfigWidget::reset_data()
{
    QTest::addColumn<QList<Account>>("accounts");
    QTest::addColumn<QString>("password");
    QTest::addColumn<long>("displayRead");
    QTest::addColumn<long>("displayWrite");
    QTest::addColumn<long>("dnsResult");
    QTest::addColumn<long>("dhcpResult");
    QTest::addColumn<bool>("restartAccepted");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");
    QTest::addColumn<bool>("reconnects");

    // The account named by the credentials is the default account that the reset adds when it is
    // missing.
    const CameraCredentials &credentials = CameraCredentials::current();
    const QList<Account> without = janAndAdmin();
    const QList<Account> with{{"jan", "abc"}, {"admin", ""}, {credentials.account.toUtf8(), "x"}};
    const long restart = CameraSdk::RestartNeeded;
    // Image parameters, then the display settings.
    const QString before = QStringLiteral("read:95 read:94 write:94 read:82 read:30 write:82 write:30 ");
    const QString done = QStringLiteral("Przywrócono pomyślnie");
    const QString error = QStringLiteral("Błąd");

    // The default account is missing, so it is added, the user's password is changed, and then DNS
    // and DHCP are written.
    QTest::newRow("without the default account")
        << without << "abc" << 1L << 1L << 1L << 1L << true
        << before + QStringLiteral("write:2 write:8 write:43 write:37") << done << kRestoredText << true;
    // The user already has the second password, so the password change is skipped.
    QTest::newRow("without the default account, second password already in use")
        << without << credentials.secondPassword << 1L << 1L << 1L << 1L << true
        << before + QStringLiteral("write:2 write:43 write:37") << done << kRestoredText << true;
    QTest::newRow("with the default account")
        << with << "abc" << 1L << 1L << 1L << 1L << true << before + QStringLiteral("write:43 write:37") << done
        << kRestoredText << true;
    // Once DNS asks for a restart, a restart follows the DNS write and another follows the DHCP
    // write, even though DHCP answered 1.
    QTest::newRow("DNS needs a restart: two restarts")
        << with << "abc" << 1L << 1L << restart << 1L << true
        << before + QStringLiteral("write:43 control write:37 control") << done << kRestoredText << true;
    QTest::newRow("DHCP needs a restart")
        << with << "abc" << 1L << 1L << 1L << restart << true << before + QStringLiteral("write:43 write:37 control")
        << done << kRestoredText << true;
    // A failed DNS write is not reported, and the reset still writes DHCP and succeeds.
    QTest::newRow("DNS write fails, the reset goes on")
        << with << "abc" << 1L << 1L << long(CameraSdk::ErrorGeneral) << 1L << true
        << before + QStringLiteral("write:43 write:37") << done << kRestoredText << true;
    // A failed DHCP write reports the failure code in the error box, and no reconnection follows.
    QTest::newRow("DHCP write fails") << with << "abc" << 1L << 1L << 1L << long(CameraSdk::ErrorGeneral) << true
                                      << before + QStringLiteral("write:43 write:37") << error
                                      << kResetFailedText.arg(-10000) << false;
    QTest::newRow("restart refused") << with << "abc" << 1L << 1L << 1L << restart << false
                                     << before + QStringLiteral("write:43 write:37 control") << error
                                     << kResetFailedText.arg(0) << false;
    // A failed display read stops the reset right after it. A failed or refused display write
    // stops it before the account and network steps.
    QTest::newRow("display settings not read")
        << with << "abc" << 0L << 1L << 1L << 1L << true << QStringLiteral("read:95 read:94 write:94 read:82") << error
        << QStringLiteral("Nie udało się pobrać danych.<br>Konfiguracja nie została przywrócona.") << false;
    QTest::newRow("display settings not written")
        << with << "abc" << 1L << 0L << 1L << 1L << true << before.trimmed() << error
        << QStringLiteral("Coś poszło nie tak, nie zmieniono danych. Return = 0") << false;
    QTest::newRow("display settings need a restart, refused")
        << with << "abc" << 1L << restart << 1L << 1L << false << before + QStringLiteral("control") << error
        << QStringLiteral("Coś poszło nie tak, nie zmieniono danych. Return = 0") << false;
}

void TestNetworkConfigWidget::reset()
{
    QFETCH(QList<Account>, accounts);
    QFETCH(QString, password);
    QFETCH(long, displayRead);
    QFETCH(long, displayWrite);
    QFETCH(long, dnsResult);
    QFETCH(long, dhcpResult);
    QFETCH(bool, restartAccepted);
    QFETCH(QString, calls);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    QFETCH(bool, reconnects);

    // Run mode 1, since mode 0 hides the default-settings button.
    auto panel = makePanel(1);
    // The row's accounts and password decide whether the add-account and change-password steps
    // run.
    fill(panel.get(), false, QStringLiteral("jan"), password, accounts);
    // The title and time flags are set to 1 in the display block, so their clearing can be seen in
    // the write.
    QByteArray displayB = pattern(CameraDisplay::SizeB, 13);
    displayB[CameraDisplay::ShowTitleOffset] = 1;
    displayB[CameraDisplay::ShowTimeOffset] = 1;
    m_sdk->setReadReply(CameraSdk::CmdDisplayShort, {displayRead, pattern(CameraDisplay::SizeA, 17)});
    m_sdk->setReadReply(CameraSdk::CmdDisplay, {1, displayB});
    m_sdk->setWriteResult(CameraSdk::CmdDisplayShort, displayWrite);
    m_sdk->setWriteResult(CameraSdk::CmdDns, dnsResult);
    m_sdk->setWriteResult(CameraSdk::CmdDhcp, dhcpResult);
    m_sdk->setControlResult(restartAccepted);
    QSignalSpy shown(panel.get(), &NetworkConfigWidget::showWaitDialog);
    QSignalSpy hidden(panel.get(), &NetworkConfigWidget::hideWaitDialog);
    QSignalSpy reboot(panel.get(), &NetworkConfigWidget::reboot);
    QSignalSpy afterDefault(panel.get(), &NetworkConfigWidget::rebootAfterDefault);
    // The yes answer's debug line must appear. QTest fails otherwise.
    QTest::ignoreMessage(QtDebugMsg, "Yes was clicked");

    m_answerer->queue(QStringLiteral("Tak"));
    child<QPushButton>("pushButton_defaultConfig", panel.get())->click();
    QElapsedTimer sinceReturn;
    sinceReturn.start();

    const auto sdkCalls = m_sdk->calls();
    QCOMPARE(trace(sdkCalls), calls);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(m_answerer->seen().size(), 2);
    QCOMPARE(m_answerer->seen().at(0).title, kResetTitle);
    const ModalAnswerer::Seen &box = m_answerer->seen().at(1);
    QCOMPARE(box.title, boxTitle);
    QCOMPARE(box.text, boxText);
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
    // Whatever the outcome, the fields come back.
    QVERIFY(child<QPushButton>("pushButton_defaultConfig", panel.get())->isEnabled());
    QVERIFY(child<QPushButton>("pushButton_sendConfig", panel.get())->isEnabled());

    const CameraCredentials &credentials = CameraCredentials::current();
    const QStringList steps = calls.split(QLatin1Char(' '));
    for (const FakeCameraSdk::Call &c : sdkCalls) {
        QCOMPARE(c.loginId, kLoginId);
        // DNS and DHCP writes in the reset use a 10-second timeout on channel 0. No call of the
        // reset touches the network block.
        if (c.command == CameraSdk::CmdDns || c.command == CameraSdk::CmdDhcp) {
            QCOMPARE(c.timeoutMs, 10000);
            QCOMPARE(c.channel, 0);
        }
        QVERIFY2(c.command != CameraSdk::CmdNetCommon, "the reset does not write the network block");
    }
    // The display write clears the two flags and puts a fixed 14-byte text in the title. Every
    // other byte comes from the block that was read.
    if (steps.contains(QLatin1String("write:30"))) {
        QByteArray expected = displayB;
        expected[CameraDisplay::ShowTitleOffset] = 0;
        expected[CameraDisplay::ShowTimeOffset] = 0;
        expected.replace(CameraDisplay::TitleOffset, 14, QByteArray("Kvarel VKA.IP", 14));
        QCOMPARE(lastWrite(sdkCalls, CameraSdk::CmdDisplay).data.toHex(), expected.toHex());
    }
    // The added account carries the credentials' name and their default password as plain text,
    // not as a digest.
    if (steps.contains(QLatin1String("write:2"))) {
        const QByteArray added = lastWrite(sdkCalls, CameraSdk::CmdAddAccount).data;
        QCOMPARE(field32(added, CameraAccountRecord::NameOffset), credentials.account.toUtf8());
        QCOMPARE(field32(added, CameraAccountRecord::PasswordOffset), credentials.defaultPassword.toUtf8());
    }
    // The change sends the user's name, the digest of the old password and the digest of the
    // credentials' second password.
    if (steps.contains(QLatin1String("write:8"))) {
        const QByteArray change = lastWrite(sdkCalls, CameraSdk::CmdChangePassword).data;
        QCOMPARE(field32(change, CameraPasswordChange::NameOffset), QByteArray("jan"));
        QCOMPARE(field32(change, CameraPasswordChange::OldPasswordOffset), CameraBlock::passwordDigest("abc"));
        QCOMPARE(field32(change, CameraPasswordChange::NewPasswordOffset),
                 CameraBlock::passwordDigest(credentials.secondPassword.toUtf8()));
    }
    // The reset writes fixed DNS servers and the DHCP-on block. The panel's settings then show
    // DHCP on, those servers and, as host name, the same text the display title gets.
    if (steps.contains(QLatin1String("write:43"))) {
        QCOMPARE(lastWrite(sdkCalls, CameraSdk::CmdDns).data, QByteArray("\x08\x08\x08\x08\x08\x08\x04\x04", 8));
        QCOMPARE(lastWrite(sdkCalls, CameraSdk::CmdDhcp).data, CameraBlock::toBytes(panelDhcpBlock(true)));
        QCOMPARE(panel->networkSettings().hostName, QStringLiteral("Kvarel VKA.IP"));
        QVERIFY(panel->networkSettings().dhcp);
        QCOMPARE(panel->networkSettings().primaryDns, QHostAddress(QStringLiteral("8.8.8.8")));
        QCOMPARE(panel->networkSettings().secondaryDns, QHostAddress(QStringLiteral("8.8.4.4")));
    }

    // The reset reconnects only through reboot, after the slow delay, and never through
    // rebootAfterDefault.
    QCOMPARE(afterDefault.count(), 0);
    if (!reconnects) {
        QVERIFY(!waitForReconnect(reboot, afterDefault, timings().panelRebootSlowMs + 100));
        return;
    }
    QVERIFY(waitForReconnect(reboot, afterDefault, timings().panelRebootSlowMs + 2000));
    QVERIFY2(sinceReturn.elapsed() >= timings().panelRebootSlowMs - 20,
             qPrintable(QString::number(sinceReturn.elapsed())));
    QCOMPARE(afterDefault.count(), 1);
    QCOMPARE(reboot.count(), 0);
}

void TestNetworkConfigWidget::accountButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("user");
    QTest::addColumn<long>("readResult");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("boxTitle");
    QTest::addColumn<QString>("boxText");
    // Class name of the dialog that must be visible after the click, or empty when none may be.
    QTest::addColumn<QString>("dialog"); // class shown, or empty
    const QString noData = QStringLiteral("Brak danych");
    const QString noUser = QStringLiteral("Nie udało się pobrać danych o użytkowniku...");
    const QString admin = QStringLiteral("Brak możlowości zmiany");
    const QString adminText = QStringLiteral("Nie można zmienić nazwy konta administratora.");
    // Both account buttons first read the account list, and a failed read shows a warning box
    // instead of a dialog.
    QTest::newRow("password: list not read") << "pushButton_changePassword"
                                             << "jan" << 0L << "read:1" << noData << noUser << QString();
    QTest::newRow("password: dialog") << "pushButton_changePassword"
                                      << "jan" << 1L << "read:1" << QString() << QString() << "ChangePasswordDialog";
    // The administrator may change the password but not the name.
    QTest::newRow("password: admin may change it")
        << "pushButton_changePassword"
        << "admin" << 1L << "read:1" << QString() << QString() << "ChangePasswordDialog";
    QTest::newRow("user name: list not read") << "pushButton_changeUserName"
                                              << "jan" << 0L << "read:1" << noData << noUser << QString();
    QTest::newRow("user name: dialog") << "pushButton_changeUserName"
                                       << "jan" << 1L << "read:1" << QString() << QString() << "ChangeUserNameDialog";
    // The administrator's name is refused before any SDK call, also with blanks around the name,
    // so the check compares the trimmed name.
    QTest::newRow("user name: admin") << "pushButton_changeUserName"
                                      << "admin" << 1L << "" << admin << adminText << QString();
    QTest::newRow("user name: admin with blanks") << "pushButton_changeUserName"
                                                  << " admin " << 1L << "" << admin << adminText << QString();
    // The display button reads the short display block and then the full one before opening its
    // dialog. A failed first read stops there with a box.
    QTest::newRow("display: not read") << "pushButton_osdOff"
                                       << "jan" << 0L << "read:82" << noData
                                       << QStringLiteral("Nie udało się pobrać danych...") << QString();
    QTest::newRow("display: dialog") << "pushButton_osdOff"
                                     << "jan" << 1L << "read:82 read:30" << QString() << QString() << "GuiChangeDialog";
}

void TestNetworkConfigWidget::accountButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, user);
    QFETCH(long, readResult);
    QFETCH(QString, calls);
    QFETCH(QString, boxTitle);
    QFETCH(QString, boxText);
    QFETCH(QString, dialog);
    fill(m_panel.get(), false, user, QStringLiteral("abc"));
    // Set after fill, so these replies serve the button's reads rather than the login's.
    m_sdk->setReadReply(CameraSdk::CmdAccounts, {readResult, accountsBlock(janAndAdmin())});
    m_sdk->setReadReply(CameraSdk::CmdDisplayShort, {readResult, QByteArray()});
    m_panel->findChild<QPushButton *>(button)->click();

    const auto sdkCalls = m_sdk->calls();
    QCOMPARE(trace(sdkCalls), calls);
    for (const FakeCameraSdk::Call &c : sdkCalls)
        QCOMPARE(c.loginId, kLoginId);
    QCOMPARE(m_answerer->seen().size(), boxTitle.isEmpty() ? 0 : 1);
    if (!boxTitle.isEmpty()) {
        QCOMPARE(m_answerer->seen().at(0).title, boxTitle);
        QCOMPARE(m_answerer->seen().at(0).text, boxText);
        QCOMPARE(m_answerer->seen().at(0).icon, QMessageBox::Warning);
    }
    // All three dialogs exist from construction. The loop checks that only the expected one is
    // shown, then hides each one.
    const QList<QDialog *> dialogs{m_panel->findChild<ChangePasswordDialog *>(),
                                   m_panel->findChild<ChangeUserNameDialog *>(),
                                   m_panel->findChild<GuiChangeDialog *>()};
    for (QDialog *d : dialogs) {
        QVERIFY(d);
        QCOMPARE(d->isVisible(), dialog == QLatin1String(d->metaObject()->className()));
        d->hide();
    }
    // After a successful list read, the account list has picked the user as given, without
    // trimming.
    if (calls == QLatin1String("read:1") && readResult)
        QCOMPARE(m_panel->accounts()->currentName(), user.toUtf8());
}

void TestNetworkConfigWidget::dialogChangesReachTheLink_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("boxTitle");
    // Each row's link follows from the changed value: the new name with the digest of abc, or jan
    // with the digest of the new password.
    QTest::newRow("rename")
        << "pushButton_changeUserName"
        << "janek"
        << "abc"
        << QStringLiteral("rtsp://192.168.1.10:554/user=janek_password=LkM7s2Ht_channel=1_stream=0.sdp?real_stream")
        << QStringLiteral("Zmieniono nazwę użytkownika");
    QTest::newRow("password") << "pushButton_changePassword"
                              << "jan"
                              << "nowe"
                              << QStringLiteral("rtsp://192.168.1.10:554/user=jan_password=%1_channel=1_stream=0.sdp?"
                                                "real_stream")
                                     .arg(QString::fromLatin1(CameraBlock::passwordDigest("nowe")))
                              << QStringLiteral("Zmieniono hasło");
}

void TestNetworkConfigWidget::dialogChangesReachTheLink()
{
    QFETCH(QString, button);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, link);
    QFETCH(QString, boxTitle);
    fill(m_panel.get(), false);
    // Set after fill, so the button's account read finds the two-account list.
    m_sdk->setReadReply(CameraSdk::CmdAccounts, {1, accountsBlock(janAndAdmin())});
    // Created after fill, so it counts only the link built after the dialog's change.
    QSignalSpy url(m_panel.get(), &NetworkConfigWidget::sendingUrlToInstance);
    m_panel->findChild<QPushButton *>(button)->click();

    QDialog *dialog = nullptr;
    if (button == QLatin1String("pushButton_changeUserName")) {
        dialog = m_panel->findChild<ChangeUserNameDialog *>();
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit"))->setText(user);
    } else {
        dialog = m_panel->findChild<ChangePasswordDialog *>();
        // The old password matches the one fill stored, and the new one is typed twice alike.
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_oldPassword"))->setText(QStringLiteral("abc"));
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_newPassword"))->setText(password);
        dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_newPassword_repeat"))->setText(password);
    }
    QVERIFY(dialog->isVisible());
    // Accepting the dialog must show one result box and update the stored name or password. The
    // link is rebuilt and sent once.
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();

    QCOMPARE(m_answerer->seen().size(), 1);
    QCOMPARE(m_answerer->seen().at(0).title, boxTitle);
    QCOMPARE(m_panel->storedUserName(), user);
    QCOMPARE(m_panel->storedPassword(), password);
    QCOMPARE(m_panel->rtspLink(), link);
    QCOMPARE(child<QLineEdit>("lineEdit_accessLink")->text(), link);
    QCOMPARE(url.count(), 1);
    QCOMPARE(url.at(0).at(0).toString(), link);
}

void TestNetworkConfigWidget::copyButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("box");
    QTest::newRow("serial number") << "pushButton_SN"
                                   << "lineEdit_SN" << false;
    QTest::newRow("MAC") << "pushButton_MAC"
                         << "lineEdit_MAC_wholeAddress" << false;
    QTest::newRow("link") << "pushButton_linkToCamera"
                          << "lineEdit_accessLink" << true;
}

void TestNetworkConfigWidget::copyButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(bool, box);
    fill(m_panel.get(), false);
    // The clipboard is set to other text first, so a match afterwards proves that the button
    // copied.
    QGuiApplication::clipboard()->setText(QStringLiteral("earlier"));
    auto *edit = m_panel->findChild<QLineEdit *>(field);
    QVERIFY(!edit->text().isEmpty());
    m_panel->findChild<QPushButton *>(button)->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), edit->text());
    // The copy leaves no text selected in the field.
    QVERIFY(!edit->hasSelectedText());
    // Only the link copy shows a box, an information box with one OK button.
    QCOMPARE(m_answerer->seen().size(), box ? 1 : 0);
    if (box) {
        const ModalAnswerer::Seen &seen = m_answerer->seen().at(0);
        QCOMPARE(seen.title, QStringLiteral("Skopiowano łącze"));
        QCOMPARE(seen.text, QStringLiteral("Skopiowano łącze do kamery<br>Teraz możesz wkleić je do listy kamer w "
                                           "aplikacji <i>PultWEB</i> lub <i>PultMAN</i>."));
        QCOMPARE(seen.icon, QMessageBox::Information);
        QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    }
}

void TestNetworkConfigWidget::loginIdAndChannelAreForwarded()
{
    QSignalSpy announced(m_panel.get(), &NetworkConfigWidget::loginIdChanged);
    m_panel->updateLoginId(12);
    // A zero id is not taken: the panel still announces and keeps 12, and its account list and
    // camera parameters keep it too.
    m_panel->updateLoginId(0); // the window lost its login: the panel keeps its id
    QCOMPARE(announced.count(), 2);
    QCOMPARE(announced.at(0).at(0).value<long>(), 12L);
    QCOMPARE(announced.at(1).at(0).value<long>(), 12L);
    QCOMPARE(m_panel->currentLoginId(), 12L);
    QCOMPARE(m_panel->accounts()->loginId(), 12L);
    QCOMPARE(m_panel->cameraParameters()->loginId(), 12L);

    // The panel's own signals pass the channel count and the camera type on to its camera
    // parameters.
    emit m_panel->channelNumChanged(4);
    emit m_panel->typeIPC_changed(2);
    QCOMPARE(m_panel->cameraParameters()->channelNum(), 4);
    QCOMPARE(m_panel->cameraParameters()->typeIPC(), 2);
}

void TestNetworkConfigWidget::panelWorksWithAnyCamera()
{
    FakeCameraDevice camera;
    // This camera is not driven through the SDK, so the panel must work through its device
    // interface alone.
    camera.users = {{QStringLiteral("admin"), QStringLiteral("admin"), QByteArray(), {}}};
    m_panel->setCameraDevice(&camera);
    CameraNetworkSettings settings;
    settings.address = QHostAddress(QStringLiteral("198.51.100.20"));
    settings.mask = QHostAddress(QStringLiteral("255.255.255.0"));
    settings.gateway = QHostAddress(QStringLiteral("198.51.100.1"));
    settings.primaryDns = QHostAddress(QStringLiteral("198.51.100.53"));
    settings.secondaryDns = QHostAddress(QStringLiteral("203.0.113.53"));
    settings.mac = QStringLiteral("00:12:ab:34:cd:99");
    CameraDeviceInfo info;
    info.sessionId = 3;
    info.serialNumber = QStringLiteral("ONVIF-1");
    QSignalSpy url(m_panel.get(), &NetworkConfigWidget::sendingUrlToInstance);
    // This variant takes the settings and device information as values, not SDK blocks.
    m_panel->setNetworkConfigOnWidget(settings, info, QStringLiteral("admin"), QStringLiteral("x"));

    QCOMPARE(child<QLineEdit>("lineEdit_IPAddress")->text(), QStringLiteral("198.51.100.20"));
    QCOMPARE(child<QLineEdit>("lineEdit_DNS_2")->text(), QStringLiteral("203.0.113.53"));
    QCOMPARE(child<QLineEdit>("lineEdit_MAC_wholeAddress")->text(), QStringLiteral("00-12-ab-34-cd-99"));
    QCOMPARE(child<QLineEdit>("lineEdit_SN")->text(), QStringLiteral("ONVIF-1"));
    // The link is the camera's own.
    QCOMPARE(url.value(0).value(0).toString(), QStringLiteral("rtsp://camera/stream?host=198.51.100.20&user=admin"));
    QCOMPARE(m_panel->accounts()->currentName(), QByteArray("admin"));

    child<QLineEdit>("lineEdit_gate")->setText(QStringLiteral("198.51.100.254"));
    camera.calls.clear();
    m_answerer->queue(QStringLiteral("Tak"));
    child<QPushButton>("pushButton_sendConfig")->click();
    // The save goes through the device in the same order as the SDK path: read the addresses, then
    // write DHCP, DNS and the addresses. The last write carries the changed gateway.
    QCOMPARE(camera.calls, (QStringList{QStringLiteral("read Address"), QStringLiteral("write Dhcp"),
                                        QStringLiteral("write Dns"), QStringLiteral("write Address")}));
    QCOMPARE(camera.written.last().gateway, QHostAddress(QStringLiteral("198.51.100.254")));
    QCOMPARE(m_answerer->seen().value(1).title, QStringLiteral("Zapis pomyślny"));
    // Nothing went past the interface to the camera SDK.
    QVERIFY(m_sdk->calls().isEmpty());
    // The camera lives on this function's stack, while the panel lives until cleanup. Clearing the
    // device leaves the panel no pointer to a destroyed object.
    m_panel->setCameraDevice(nullptr);
}

QTEST_MAIN(TestNetworkConfigWidget)
#include "tst_networkconfigwidget.moc"
