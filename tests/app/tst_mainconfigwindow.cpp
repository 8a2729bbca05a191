/*
 * Drives MainConfigWindow from outside inside a private network namespace. Intercom answers are
 * emitted on the window's DeviceSearcherUKDCP child. Camera answers are delivered by invoking the
 * window's record slots by name. Write progress and results come from its IntercomWriter child's
 * signals. The tests then check the list model's rows and roles, sorting, the filter, the
 * configuration panel, the row menu, export files and message boxes. initTestCase sets up the
 * environment, the namespace and shortened timings once; init sets run mode 2 with video off
 * before every test; make replaces the window and cleanup deletes it. Message boxes are answered
 * by ModalAnswerer, and the file dialog and URL opening are replaced through the window's setters.
 */
#include "app/dialogforwait.h"
#include "app/mainconfigwindow.h"
#include "base/cameracredentials.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "discovery/devicelistroles.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/intercomwriter.h"
#include "intercom/ukdcpframes.h"
#include "intercom/vkaconfigwidget.h"
#include "support/fakecamerasdk.h"
#include "support/formcheck.h"
#include "support/modalanswerer.h"
#include "support/rowmenu.h"
#include "support/testtext.h"
#include "support/ukdcpsample.h"
#include "tools/netns/netnssite.h"

#include <QAction>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QValidator>
#include <QtTest>

// Registering the two enums lets them serve as QTest data columns and be read with QFETCH in
// writeOutcomeShown.
Q_DECLARE_METATYPE(IntercomWriter::Outcome)
Q_DECLARE_METATYPE(IntercomWriter::Notice)

#include <memory>

namespace {

// An intercom's answer as the searcher hands it over; the MAC as twelve hex digits.
Ukdcp::DeviceRecord intercomRecord(const QString &ip, const char *mac, quint8 model = Ukdcp::ModelVkaIpR1)
{
    Ukdcp::DeviceInfo d = sampleIntercom();
    d.mac = QByteArray::fromHex(mac);
    d.model = model;
    d.ip = Ukdcp::ipv4TextToBytes(ip);
    return Ukdcp::DeviceRecord{d, QHostAddress()};
}

// The service address is built from host with port 8899, which shows up in the "dev_service_adr"
// log lines. The default scope contains "onvif", so the answer makes a row unless the test passes
// other scopes.
ONVIF::ProbeMatch probeRecord(const QString &host, const QString &endpoint,
                              const QString &scopes = u("onvif://www.onvif.org/type/video_encoder"))
{
    ONVIF::ProbeMatch match;
    match.endpointAddress = endpoint;
    match.scopes = scopes;
    match.xaddrs = u("http://") + host + u(":8899/onvif/device_service");
    match.types = u("dn:NetworkVideoTransmitter");
    match.metadataVersion = u("1");
    match.senderIp = host;
    return match;
}

// A broadcast camera answer as a key-value map. The UDPPort value is the port printed in its log
// line.
CameraSearchAnswer broadcastRecord(const QString &ip, const QString &mac)
{
    return CameraSearchAnswer{ip, {{u("MAC"), mac}, {u("UDPPort"), u("34568")}, {u("HostIP"), u("0x0A02000A")}}};
}

// DirectConnection runs the slot before invokeMethod returns, so the caller can check the list
// right away. A failed QVERIFY here returns only from this helper: the test is marked failed while
// the caller carries on.
void invokeRecordSlot(MainConfigWindow *w, const char *slot, const ONVIF::ProbeMatch &match)
{
    QVERIFY(QMetaObject::invokeMethod(w, slot, Qt::DirectConnection, Q_ARG(ONVIF::ProbeMatch, match)));
}

void invokeRecordSlot(MainConfigWindow *w, const char *slot, const CameraSearchAnswer &answer)
{
    QVERIFY(QMetaObject::invokeMethod(w, slot, Qt::DirectConnection, Q_ARG(CameraSearchAnswer, answer)));
}

} // namespace

class TestMainConfigWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void formTree_data();
    void formTree();
    void formLayout();
    void runModes_data();
    void runModes();
    void startsInIntercomMode();
    void normaliseMac_data();
    void normaliseMac();
    void intercomRows();
    void rowsSortByAddress();
    void cameraRows();
    void cameraRowFromBothMechanisms_data();
    void cameraRowFromBothMechanisms();
    void sharedAddressIntercoms();
    void sharedAddressWriteWarns();
    void filter_data();
    void filter();
    void filterKeepsSelectionAndRefind();
    void filterChoosesNoCamera();
    void rowMenu();
    void exportList_data();
    void exportList();
    void exportFailureSaysWhy();
    void exportedCamerasAsListed();
    void deviceTextCannotForgeLogLines();
    void intercomAnsweringFromAnotherAddressIsLogged();
    void otherModeAnswersIgnored();
    void selectionFillsPanel();
    void lookForChangedDevice();
    void waitStateDoesNotNest();
    void errorDialog_data();
    void errorDialog();
    void writeNoticeShown();
    void writeOutcomeShown_data();
    void writeOutcomeShown();

private:
    MainConfigWindow *make();
    // Looks a child up by object name and returns null when no child of that class has the name.
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    QAbstractItemModel *list() { return child<QListView>("listView")->model(); }
    DeviceSearcherUKDCP *searcher() { return window->findChild<DeviceSearcherUKDCP *>(); }
    IntercomWriter *writer() { return window->findChild<IntercomWriter *>(); }
    void enterCameraMode();
    QStringList rowTexts();
    QStringList rowMacs();
    int rowOfMac(const QString &mac);
    // Three intercoms fresh from the factory on 192.0.2.50 and one on its own address.
    void listSharedAddressSite();
    QAction *rowAction(int row, const char *name);

    // Created once in initTestCase and held until cleanupTestCase, so every test runs inside the
    // same namespace.
    std::unique_ptr<NetnsSite> site;
    // Owned here. make and cleanup delete it, and setting it back to nullptr lets either run again
    // without a double delete.
    MainConfigWindow *window = nullptr;
};

// Order matters here. The camera backend variable is set before any window exists, the namespace
// is entered before the first window sends its broadcast, and the timings are shortened before
// make builds anything that reads them.
void TestMainConfigWindow::initTestCase()
{
    // These cameras are reached over the maker's protocol, whatever else they answer.
    qputenv("KDC_CAMERA_SDK", "network");
    // The window sends a WHO broadcast as it starts: only inside a namespace of our own.
    KDC_REQUIRE_NETNS();
    site = std::make_unique<NetnsSite>();
    // A failure in either step stops the test case and prints the site's own error text.
    QVERIFY2(site->up(), qPrintable(site->error()));
    QVERIFY2(site->enterApp(), qPrintable(site->error()));
    timings().enableActionsMs = 50;
    timings().cameraLogoutPauseMs = 1;
    // Closing the window waits after the logout and the SDK clean-up; not here.
    timings().cameraCloseLogoutWaitMs = 1;
    timings().cameraCloseCleanupWaitMs = 1;
    // Keep the searcher's look-for-device loop from running on its own during these tests.
    timings().ukdcpFirstCheckMs = 600000;
    timings().ukdcpCheckIntervalMs = 600000;
    // The window title in formLayout is built from this version.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.00.016"));
}

void TestMainConfigWindow::cleanupTestCase()
{
    site.reset();
}

void TestMainConfigWindow::init()
{
    // Run mode 2 shows the full options; runModes_data pairs mode 2 with fullOptions true. Tests
    // that need another mode set it before make.
    setRunMode(2);
    setVideoEnabled(false);
}

void TestMainConfigWindow::cleanup()
{
    delete window;
    window = nullptr;
}

// Deletes any earlier window first, so a helper that calls make can follow one that already made a
// window.
MainConfigWindow *TestMainConfigWindow::make()
{
    delete window;
    window = new MainConfigWindow;
    return window;
}

// Reads the view's model, so the result lists only the rows the filter leaves visible, in their
// shown order.
QStringList TestMainConfigWindow::rowTexts()
{
    QStringList texts;
    for (int r = 0; r < list()->rowCount(); ++r)
        texts << list()->index(r, 0).data().toString();
    return texts;
}

QStringList TestMainConfigWindow::rowMacs()
{
    QStringList macs;
    for (int r = 0; r < list()->rowCount(); ++r)
        macs << list()->index(r, 0).data(DeviceListRole::Mac).toString();
    return macs;
}

int TestMainConfigWindow::rowOfMac(const QString &mac)
{
    // Returns -1 when no shown row has that MAC. list()->index(-1, 0) is then an invalid index.
    return rowMacs().indexOf(mac);
}

// The answers arrive in the order a1, a2, b1, a3, with a2 from the other model. The rows sort by
// address and then by MAC, so b1 on the lower address comes first, then a1, a2, a3. filter_data
// lists its MACs in that order.
void TestMainConfigWindow::listSharedAddressSite()
{
    make();
    emit searcher()->receivedData(intercomRecord(u("192.0.2.50"), "001a2b0000a1"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.50"), "001a2b0000a2", Ukdcp::ModelLrbIpM1));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b0000b1"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.50"), "001a2b0000a3"));
}

QAction *TestMainConfigWindow::rowAction(int row, const char *name)
{
    return rowMenuAction(window, child<QListView>("listView"), row, name);
}

// QTRY_COMPARE passes at once if the list is already empty. Tests therefore list an intercom row
// before calling this, so the wait lasts until the camera search has really cleared it. The short
// qWait then lets follow-up events from the switch run.
void TestMainConfigWindow::enterCameraMode()
{
    child<QAction>("actionKamery")->trigger();
    // The camera search runs one event-loop turn later and empties the list.
    QTRY_COMPARE(list()->rowCount(), 0);
    QTest::qWait(5);
}

// One row per expected child: object name, class and, where given, the strings FormCheck compares
// against that child.
void TestMainConfigWindow::formTree_data()
{
    using FormCheck::addElement;
    FormCheck::addElementColumns();
    addElement("action_connect", "QAction", "Połącz", "Połącz z wybraną kamerą", "Połącz z kamerą");
    addElement("action_findCameras", "QAction", "Szukaj", "Wyszukaj kamery w sieci lokalnej",
               "Wyszukaj kamery w sieci lokalnej");
    addElement("actionKamery", "QAction", "Kamery", "Wyszukaj kamery");
    addElement("actionVKA_IP", "QAction", "VKA.IP/LRB.IP", "Wyszukaj VKA.IP i LRB.IP");
    addElement("centralWidget", "QWidget");
    addElement("listView", "QListView");
    addElement("pushButton_refresh", "QPushButton", "Odśwież", "Odśwież listę urządzeń", "Odśwież listę urządzeń");
    addElement("widget_connectOptions", "QWidget");
    addElement("label_ipAddress", "QLabel", "IP");
    addElement("comboBox_ipAddress", "QComboBox");
    addElement("label_port", "QLabel", "Port");
    addElement("lineEdit_port", "QLineEdit", "34567");
    addElement("label_userName", "QLabel", "Użytkownik");
    addElement("lineEdit_userName", "QLineEdit", "admin");
    addElement("label_pass", "QLabel", "Hasło");
    addElement("lineEdit_pass", "QLineEdit");
    addElement("vkaConfigWidget", "VkaConfigWidget");
    addElement("netConfigWidget", "NetworkConfigWidget");
    addElement("plainTextEdit_log", "QPlainTextEdit");
    addElement("menuBar", "QMenuBar");
    addElement("mainToolBar", "QToolBar");
    addElement("statusBar", "QStatusBar");
}

void TestMainConfigWindow::formTree()
{
    // In run mode 2, init's default, the form's user name and password are not kept as the form
    // has them (runModes_data).
    setRunMode(1); // service mode keeps the form's own user name and password
    make();
    FormCheck::checkElement(window);
}

// Checks the window's fixed layout: sizes, the toolbar order, the layout stretches, the list's
// view settings, the combo's validator and the widths of the port field.
void TestMainConfigWindow::formLayout()
{
    make();
    QCOMPARE(window->objectName(), QStringLiteral("MainConfigWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Kvarel Device Config v.2.00.016"));
    // 850 × 500 where the screen has room (the test screen is 800 pixels wide).
    QCOMPARE(window->minimumSize(), QSize(850, 500).boundedTo(window->screen()->availableGeometry().size()));
    QVERIFY(!window->windowIcon().isNull());
    QCOMPARE(window->dockOptions(), QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    // Toolbar: the two mode actions and the search on the left, a stretching spacer, then connect.
    const QList<QAction *> actions = child<QToolBar>("mainToolBar")->actions();
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions.at(0)->objectName(), QStringLiteral("actionVKA_IP"));
    QCOMPARE(actions.at(1)->objectName(), QStringLiteral("actionKamery"));
    QCOMPARE(actions.at(2)->objectName(), QStringLiteral("action_findCameras"));
    // Index 3 is the action that wraps the expanding spacer widget, which pushes connect to the
    // right edge.
    QWidget *spacer = child<QToolBar>("mainToolBar")->widgetForAction(actions.at(3));
    QVERIFY(spacer);
    QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(actions.at(4)->objectName(), QStringLiteral("action_connect"));
    QVERIFY(child<QAction>("actionKamery")->isCheckable());
    QVERIFY(child<QAction>("actionVKA_IP")->isCheckable());
    QVERIFY(!child<QAction>("action_connect")->isCheckable());
    for (const char *name : {"action_connect", "action_findCameras", "actionKamery", "actionVKA_IP"})
        QVERIFY2(!child<QAction>(name)->icon().isNull(), name);
    QCOMPARE(child<QToolBar>("mainToolBar")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCOMPARE(window->toolBarArea(child<QToolBar>("mainToolBar")), Qt::TopToolBarArea);

    auto *outer = qobject_cast<QHBoxLayout *>(child<QWidget>("centralWidget")->layout());
    QVERIFY(outer);
    QCOMPARE(outer->spacing(), 4);
    QCOMPARE(outer->contentsMargins(), QMargins(4, 4, 4, 0));
    QCOMPARE(outer->stretch(0), 1);
    // With stretches of 1 and 1000, almost all extra width goes to the right-hand pane.
    QCOMPARE(outer->stretch(1), 1000);
    auto *right = window->findChild<QVBoxLayout *>(QStringLiteral("verticalLayout_2"));
    QVERIFY(right);
    QCOMPARE(right->stretch(0), 1);
    QCOMPARE(right->stretch(2), 1);

    auto *view = child<QListView>("listView");
    // At least the form's 180, wider where a row's MAC needs it (tst_formfit checks the rows).
    QVERIFY(view->minimumWidth() >= 180);
    QCOMPARE(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(view->alternatingRowColors());
    QCOMPARE(view->spacing(), 2);
    QVERIFY(!view->uniformItemSizes());
    QCOMPARE(child<QPushButton>("pushButton_refresh")->toolTipDuration(), 5000);

    auto *combo = child<QComboBox>("comboBox_ipAddress");
    QVERIFY(combo->isEditable());
    // A fixed width: 110, or what the widest address needs in the desktop's font.
    QCOMPARE(combo->minimumWidth(), combo->maximumWidth());
    QVERIFY(combo->minimumWidth() >= 110);
    QVERIFY(combo->validator());
    // The validator accepts dotted quads with every part from 0 to 255, and rejects a part over
    // 255, a missing part and letters.
    for (const char *good : {"192.0.2.1", "255.255.255.255", "0.0.0.0"}) {
        QString s = u(good);
        int pos = 0;
        QCOMPARE(combo->validator()->validate(s, pos), QValidator::Acceptable);
    }
    for (const char *bad : {"256.0.0.1", "192.0.2", "a.b.c.d"}) {
        QString s = u(bad);
        int pos = 0;
        QVERIFY2(combo->validator()->validate(s, pos) != QValidator::Acceptable, bad);
    }
    // 46 × 24, wider where "65535" needs it in the desktop's font.
    auto *port = child<QLineEdit>("lineEdit_port");
    QCOMPARE(port->maximumHeight(), 24);
    QVERIFY(port->maximumWidth() >= 46);
    // Both sides are true or both are false: either the field is at most 46 wide with a maximum of
    // exactly 46, or the font needs more and both limits are widened past 46.
    QCOMPARE(port->maximumWidth() == 46, port->minimumWidth() <= 46);
    QCOMPARE(child<QLabel>("label_port")->buddy(), child<QWidget>("lineEdit_port"));
    QCOMPARE(child<QLabel>("label_userName")->buddy(), child<QWidget>("lineEdit_userName"));
    QCOMPARE(child<QLabel>("label_pass")->buddy(), child<QWidget>("lineEdit_pass"));
    QCOMPARE(child<QLineEdit>("lineEdit_pass")->echoMode(), QLineEdit::Password);
    // The list and the combo box share one model, so filtering or clearing the list also changes
    // the combo's entries.
    QCOMPARE(child<QListView>("listView")->model(), combo->model());
}

// Mode 0 takes the user and password from CameraCredentials::current(). Modes 1 and 2 keep the
// form's fixed user and an empty password.
void TestMainConfigWindow::runModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("fullOptions");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    const CameraCredentials &c = CameraCredentials::current();
    QTest::newRow("normal") << 0 << false << c.account << c.defaultPassword;
    QTest::newRow("service") << 1 << false << "admin"
                             << "";
    QTest::newRow("full options") << 2 << true << "admin"
                                  << "";
}

void TestMainConfigWindow::runModes()
{
    QFETCH(int, mode);
    QFETCH(bool, fullOptions);
    setRunMode(mode);
    make();
    // isVisible is only true once the window is shown, so the test waits for it to be exposed
    // before checking which parts are visible.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(child<QWidget>("plainTextEdit_log")->isVisible(), fullOptions);
    QCOMPARE(child<QWidget>("widget_connectOptions")->isVisible(), fullOptions);
    QCOMPARE(child<QAction>("action_connect")->isVisible(), fullOptions);
    QCOMPARE(child<QAction>("action_findCameras")->isVisible(), fullOptions);
    QVERIFY(child<QToolBar>("mainToolBar")->isVisible());
    QVERIFY(child<QAction>("actionKamery")->isVisible());
    QVERIFY(child<QAction>("actionVKA_IP")->isVisible());
    // Nothing starts squeezed below what its layout needs, also with the log pane shown:
    // what the screen has no room for is reached by scrolling.
    auto *form = child<QWidget>("centralWidget");
    QVERIFY(form->height() >= form->minimumSizeHint().height());
    QVERIFY(form->width() >= form->minimumSizeHint().width());
    const QRect available = window->screen()->availableGeometry();
    const int frame = window->frameGeometry().width() - window->width();
    // The window must be at least 1010 wide, or as wide as the screen allows once the frame is
    // subtracted, and its whole frame must lie inside the available area.
    QVERIFY(window->width() >= qMin(1010, available.width() - frame));
    QVERIFY(available.contains(window->frameGeometry()));
    QTEST(child<QLineEdit>("lineEdit_userName")->text(), "user");
    QTEST(child<QLineEdit>("lineEdit_pass")->text(), "password");
}

void TestMainConfigWindow::startsInIntercomMode()
{
    make();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(child<QAction>("actionVKA_IP")->isChecked());
    QVERIFY(!child<QAction>("actionKamery")->isChecked());
    QVERIFY(child<QWidget>("vkaConfigWidget")->isVisible());
    QVERIFY(!child<QWidget>("netConfigWidget")->isVisible());
    QCOMPARE(child<QStatusBar>("statusBar")->currentMessage(), u("Rozpoczęto szukanie urządzeń..."));
    QVERIFY(child<QPlainTextEdit>("plainTextEdit_log")->toPlainText().contains(u("Rozpoczęto szukanie urządzeń...")));
    // The panel starts empty and locked.
    QVERIFY(!child<QWidget>("pushButton_sendConfig")->isEnabled());
    QVERIFY(window->findChild<DialogForWait *>()->isHidden());
    // Connect and search wait a moment after start.
    QVERIFY(!child<QAction>("action_connect")->isEnabled());
    QVERIFY(!child<QAction>("action_findCameras")->isEnabled());
    // The actions are enabled after enableActionsMs (50 in initTestCase); QTRY_VERIFY polls until
    // that happens.
    QTRY_VERIFY(child<QAction>("action_connect")->isEnabled());
    QVERIFY(child<QAction>("action_findCameras")->isEnabled());
}

// The rows show that the part after the last '-' is taken, colons are dropped, and the rest is
// split into pairs joined by '-'. So a uuid ending "-001122334455" gives 00-11-22-33-44-55,
// "uuid-" gives an empty string, and "12345" gives "12-34-5" with a short last pair.
void TestMainConfigWindow::normaliseMac_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("mac");
    QTest::newRow("colons") << "00:1a:2b:3c:4d:5e"
                            << "00-1a-2b-3c-4d-5e";
    QTest::newRow("endpoint, bare hex") << "urn:uuid:2419d68a-2dd2-21b2-a205-001122334455"
                                        << "00-11-22-33-44-55";
    QTest::newRow("endpoint, colons") << "urn:uuid:2419d68a-2dd2-21b2-a205-00:11:22:33:44:55"
                                      << "00-11-22-33-44-55";
    QTest::newRow("trailing dash") << "uuid-"
                                   << "";
    QTest::newRow("odd length") << "12345"
                                << "12-34-5";
}

void TestMainConfigWindow::normaliseMac()
{
    QFETCH(QString, input);
    QTEST(MainConfigWindow::normaliseMac(input), "mac");
}

// A row keeps the full record it came from. Each key role holds a string equal to what recordMap
// gives for that key.
void TestMainConfigWindow::intercomRows()
{
    make();
    Ukdcp::DeviceRecord record = intercomRecord(u("192.0.2.10"), "001a2b3c4d5e");
    record.sender = QHostAddress(u("192.0.2.10"));
    emit searcher()->receivedData(record);
    QCOMPARE(list()->rowCount(), 1);
    const QModelIndex row = list()->index(0, 0);
    QCOMPARE(row.data().toString(), u("192.0.2.10"));
    QCOMPARE(row.data(DeviceListRole::Mac).toString(), u("00-1a-2b-3c-4d-5e"));
    QCOMPARE(row.data(DeviceListRole::Model).toString(), u("VKA.IP R1"));
    // The row gives back the record it was made of, and one role a key with the key's text.
    QCOMPARE(row.data(DeviceListRole::Record).value<Ukdcp::DeviceRecord>(), record);
    const QHash<QString, QString> map = Ukdcp::recordMap(record);
    for (const Ukdcp::RecordKeyName &k : Ukdcp::recordKeys()) {
        const QVariant v = row.data(DeviceListRole::key(k.key));
        QCOMPARE(v.type(), QVariant::String);
        QCOMPARE(v.toString(), map.value(QLatin1String(k.name)));
    }

    // A second answer of the same device from the same address, even a different one, adds
    // nothing (another device there gets its own row: sharedAddressIntercoms).
    const Ukdcp::DeviceRecord again = intercomRecord(u("192.0.2.10"), "001a2b3c4d5e", Ukdcp::ModelLrbIpM1);
    // The same MAC answering from the same address keeps its first row; the later answer's model
    // is not taken.
    emit searcher()->receivedData(again);
    QCOMPARE(list()->rowCount(), 1);
    QCOMPARE(list()->index(0, 0).data(DeviceListRole::Model).toString(), u("VKA.IP R1"));
    QVERIFY(list()->index(0, 0).data(DeviceListRole::Conflicts).toStringList().isEmpty());
    // Built now and sent only after the refresh, to show that an empty list takes a device it has
    // never seen.
    const Ukdcp::DeviceRecord other = intercomRecord(u("192.0.2.10"), "001a2b3c4dff", Ukdcp::ModelLrbIpM1);

    // A new search starts the list afresh.
    child<QPushButton>("pushButton_refresh")->click();
    // The refresh empties the list at once, with no wait on the event loop.
    QCOMPARE(list()->rowCount(), 0);
    emit searcher()->receivedData(other);
    QCOMPARE(list()->index(0, 0).data(DeviceListRole::Mac).toString(), u("00-1a-2b-3c-4d-ff"));
    QCOMPARE(list()->index(0, 0).data(DeviceListRole::Model).toString(), u("LRB.IP M1"));
}

// By address as a number, as the listing without a window sorts them; one address by MAC.
void TestMainConfigWindow::rowsSortByAddress()
{
    make();
    for (const char *ip : {"192.0.2.20", "192.0.2.100", "192.0.2.3", "192.0.2.25"})
        emit searcher()->receivedData(intercomRecord(u(ip), "000000000002"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.20"), "000000000001"));
    QCOMPARE(rowTexts(),
             (QStringList{u("192.0.2.3"), u("192.0.2.20"), u("192.0.2.20"), u("192.0.2.25"), u("192.0.2.100")}));
    QCOMPARE(rowMacs().mid(1, 2), (QStringList{u("00-00-00-00-00-01"), u("00-00-00-00-00-02")}));
    // The combo box shares the list's model, so its first entry is the lowest address too.
    QCOMPARE(child<QComboBox>("comboBox_ipAddress")->itemText(0), u("192.0.2.3"));
}

void TestMainConfigWindow::cameraRows()
{
    make();
    // An intercom row that the camera search must clear, so enterCameraMode waits until that
    // search has run.
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    enterCameraMode();
    QVERIFY(!child<QAction>("actionVKA_IP")->isChecked());
    QVERIFY(child<QAction>("actionKamery")->isChecked());
    QVERIFY(child<QWidget>("vkaConfigWidget")->isHidden());
    QVERIFY(!child<QWidget>("netConfigWidget")->isHidden());
    auto *log = child<QPlainTextEdit>("plainTextEdit_log");
    log->clear();
    // Every switch of camera session starts with a logout, which closes the video.
    QSignalSpy sessionSwitches(window, &MainConfigWindow::closeVideoTransmision);

    const ONVIF::ProbeMatch first = probeRecord(u("192.0.2.101"), u("urn:uuid:2419d68a-2dd2-21b2-a205-001122334455"));
    invokeRecordSlot(window, "addDataFromSearchDevice", first);
    QCOMPARE(rowTexts(), QStringList{u("192.0.2.101")});
    // The first device of a search is number 1.
    QCOMPARE(list()->index(0, 0).data(Qt::UserRole).toString(), u("00-11-22-33-44-55"));
    // The log line shows the answer's number, its service host and port, and then its scopes.
    QCOMPARE(log->toPlainText(), u("Device nr 1 dev_service_adr 192.0.2.101 : 8899 device_ip ") + first.scopes);
    // The first row selects the combo entry without starting a login.
    QCOMPARE(child<QComboBox>("comboBox_ipAddress")->currentIndex(), 0);
    QCOMPARE(sessionSwitches.count(), 0);
    QVERIFY(window->isEnabled());
    QVERIFY(window->findChild<DialogForWait *>()->isHidden());

    // The same answer again is dropped, and so is another answer of the same device on
    // the same address (repeats are found by address and MAC); a scope list without
    // "onvif" adds no row.
    invokeRecordSlot(window, "addDataFromSearchDevice", first);
    ONVIF::ProbeMatch again = first;
    again.metadataVersion = u("7");
    invokeRecordSlot(window, "addDataFromSearchDevice", again);
    // Besides an unchanged answer and a copy that differs only in metadataVersion, this third
    // answer also makes no row, even though its scopes contain the word in upper case.
    invokeRecordSlot(window, "addDataFromSearchDevice",
                     probeRecord(u("192.0.2.102"), u("urn:uuid:x-001122334466"), u("ONVIF://other")));
    QCOMPARE(rowTexts(), QStringList{u("192.0.2.101")});
    // Numbering counts every distinct answer of the search from 1, also the one without a
    // row.
    invokeRecordSlot(window, "addDataFromSearchDevice",
                     probeRecord(u("192.0.2.103"), u("urn:uuid:x-00:11:22:33:44:77")));
    QCOMPARE(rowTexts(), (QStringList{u("192.0.2.101"), u("192.0.2.103")}));
    QVERIFY(log->toPlainText().endsWith(u("Device nr 3 dev_service_adr 192.0.2.103 : 8899 device_ip ") + first.scopes));
    QCOMPARE(list()->index(1, 0).data(Qt::UserRole).toString(), u("00-11-22-33-44-77"));
    // A camera row carries only its address and MAC.
    QVERIFY(!list()->index(1, 0).data(Qt::UserRole + 2).isValid());

    // Broadcast answers are counted on their own, so the first of them is logged as number 1 while
    // the probe count is already at 3.
    invokeRecordSlot(window, "addDataFromSearchDeviceAllCams",
                     broadcastRecord(u("192.0.2.104"), u("00:12:41:00:00:04")));
    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(list()->index(2, 0).data(Qt::UserRole).toString(), u("00-12-41-00-00-04"));
    QVERIFY(log->toPlainText().endsWith(u("Device nr 1 ip 192.0.2.104 : 34568 MAC 00-12-41-00-00-04")));

    // Choosing a row switches the session to that camera (from the event loop) and leaves
    // the window usable.
    FakeCameraSdk sdk;
    ScopedCameraSdkBackend scope(&sdk);
    child<QListView>("listView")->setCurrentIndex(list()->index(1, 0));
    QTRY_VERIFY(sessionSwitches.count() >= 1);
    QTRY_COMPARE(sdk.calls(FakeCameraSdk::Op::Login).size(), 1);
    QCOMPARE(sdk.calls(FakeCameraSdk::Op::Login).first().ip, QByteArray("192.0.2.103"));
    QCOMPARE(child<QComboBox>("comboBox_ipAddress")->currentText(), u("192.0.2.103"));
    QVERIFY(window->isEnabled());
    QVERIFY(child<QListView>("listView")->isEnabled());
    QVERIFY(window->findChild<DialogForWait *>()->isHidden());

    // The next search clears the list.
    child<QPushButton>("pushButton_refresh")->click();
    QCOMPARE(list()->rowCount(), 0);
    // The window ends its session on the SDK that opened it.
    delete window;
    window = nullptr;
}

// A newline in the scopes and a carriage return in the MAC must come out as backslash escapes, so
// the log keeps exactly one line per answer.
void TestMainConfigWindow::deviceTextCannotForgeLogLines()
{
    make();
    enterCameraMode();
    auto *log = child<QPlainTextEdit>("plainTextEdit_log");
    log->clear();
    invokeRecordSlot(window, "addDataFromSearchDevice",
                     probeRecord(u("192.0.2.120"), u("urn:uuid:x-001122334499"), u("onvif://x\nERROR forged")));
    invokeRecordSlot(window, "addDataFromSearchDeviceAllCams",
                     broadcastRecord(u("192.0.2.121"), u("00:12:41:00:00:21\rERROR forged too")));
    const QStringList lines = log->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines.at(0).endsWith(u("device_ip onvif://x\\nERROR forged")), qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(u("\\rERROR forged too")), qPrintable(lines.at(1)));
}

// An answer whose sender matches its reported address logs nothing. One from another sender is
// logged with both addresses, and still gets a row under the address it reports.
void TestMainConfigWindow::intercomAnsweringFromAnotherAddressIsLogged()
{
    make();
    auto *log = child<QPlainTextEdit>("plainTextEdit_log");
    log->clear();
    Ukdcp::DeviceRecord honest = intercomRecord(u("192.0.2.10"), "001a2b3c4d5e");
    honest.sender = QHostAddress(u("192.0.2.10"));
    emit searcher()->receivedData(honest);
    QVERIFY(log->toPlainText().isEmpty());
    Ukdcp::DeviceRecord other = intercomRecord(u("192.0.2.11"), "001a2b3c4d5f");
    other.sender = QHostAddress(u("198.51.100.9"));
    emit searcher()->receivedData(other);
    QCOMPARE(log->toPlainText(),
             u("Urządzenie 00-1a-2b-3c-4d-5f podaje adres 192.0.2.11, a odpowiedziało z adresu 198.51.100.9."));
    QCOMPARE(rowTexts(), (QStringList{u("192.0.2.10"), u("192.0.2.11")}));
}

// The broadcast answer comes first. A probe whose endpoint gives the same MAC, or too few digits
// to give any MAC, merges into its row. A different full MAC makes a second row on the same
// address.
void TestMainConfigWindow::cameraRowFromBothMechanisms_data()
{
    QTest::addColumn<QString>("endpoint");
    QTest::addColumn<QStringList>("macs");
    // One camera answering both searches: one row with the MAC of the first answer.
    QTest::newRow("same MAC, other form") << u("urn:uuid:x-001241000005") << QStringList{u("00-12-41-00-00-05")};
    QTest::newRow("endpoint without a MAC")
        << u("urn:uuid:2419d68a-2dd2-21b2-a205-0012") << QStringList{u("00-12-41-00-00-05")};
    // Two well-formed MACs that differ are two devices on one address.
    QTest::newRow("another MAC") << u("urn:uuid:x-0012410000aa")
                                 << QStringList{u("00-12-41-00-00-05"), u("00-12-41-00-00-aa")};
}

void TestMainConfigWindow::cameraRowFromBothMechanisms()
{
    QFETCH(QString, endpoint);
    QFETCH(QStringList, macs);
    make();
    enterCameraMode();
    invokeRecordSlot(window, "addDataFromSearchDeviceAllCams",
                     broadcastRecord(u("192.0.2.105"), u("00:12:41:00:00:05")));
    invokeRecordSlot(window, "addDataFromSearchDevice", probeRecord(u("192.0.2.105"), endpoint));
    QStringList listed;
    for (int r = 0; r < list()->rowCount(); ++r) {
        QCOMPARE(list()->index(r, 0).data().toString(), u("192.0.2.105"));
        listed << list()->index(r, 0).data(Qt::UserRole).toString();
        // With two rows, each lists the other's MAC as a conflict. A single row lists none.
        QCOMPARE(list()->index(r, 0).data(DeviceListRole::Conflicts).toStringList().size(), macs.size() - 1);
    }
    // Sorted before comparing, because the expected MACs are given in ascending order.
    listed.sort();
    QCOMPARE(listed, macs);
}

void TestMainConfigWindow::sharedAddressIntercoms()
{
    listSharedAddressSite();
    auto *log = child<QPlainTextEdit>("plainTextEdit_log");
    // Every device is listed, those sharing 192.0.2.50 each marked with the others' MACs.
    QCOMPARE(list()->rowCount(), 4);
    const QStringList shared{u("00-1a-2b-00-00-a1"), u("00-1a-2b-00-00-a2"), u("00-1a-2b-00-00-a3")};
    for (const QString &mac : shared) {
        const QModelIndex row = list()->index(rowOfMac(mac), 0);
        QCOMPARE(row.data().toString(), u("192.0.2.50"));
        QStringList others = shared;
        others.removeOne(mac);
        // The conflicts list the other MACs in ascending order: the full shared list with this
        // row's own MAC removed.
        QCOMPARE(row.data(DeviceListRole::Conflicts).toStringList(), others);
        for (const QString &other : others)
            QVERIFY2(row.data(Qt::ToolTipRole).toString().contains(other),
                     qPrintable(row.data(Qt::ToolTipRole).toString()));
    }
    const QModelIndex alone = list()->index(rowOfMac(u("00-1a-2b-00-00-b1")), 0);
    QVERIFY(alone.data(DeviceListRole::Conflicts).toStringList().isEmpty());
    QVERIFY(!alone.data(Qt::ToolTipRole).isValid());
    QVERIFY2(log->toPlainText().contains(u(
                 "Konflikt adresów: ten sam adres IP 192.0.2.50 mają urządzenia 00-1a-2b-00-00-a1, 00-1a-2b-00-00-a2, "
                 "00-1a-2b-00-00-a3.")),
             qPrintable(log->toPlainText()));
    // An answer repeated by one of them adds nothing.
    emit searcher()->receivedData(intercomRecord(u("192.0.2.50"), "001a2b0000a2"));
    QCOMPARE(list()->rowCount(), 4);

    // Choosing a row fills the panel from that device's own record.
    auto *view = child<QListView>("listView");
    auto *panel = child<VkaConfigWidget>("vkaConfigWidget");
    auto field = [panel](const char *name) { return panel->findChild<QLineEdit *>(u(name))->text(); };
    // The rows are chosen out of list order, so each panel value has to come from the chosen row
    // and not from the last one filled.
    for (const QString &mac : {shared.at(1), shared.at(0), shared.at(2)}) {
        view->setCurrentIndex(list()->index(rowOfMac(mac), 0));
        QCOMPARE(field("lineEdit_MAC_wholeAddress"), mac);
    }
    view->setCurrentIndex(list()->index(rowOfMac(shared.at(1)), 0));

    // Found again by its MAC, not by the address it shares.
    QSignalSpy found(window, &MainConfigWindow::UKDCPfoundSignal);
    child<QPushButton>("pushButton_refresh")->click();
    // After the refresh the three answers arrive in a different order, so the chosen device's row
    // has moved. Finding it again must go by MAC, since all three share the address.
    emit searcher()->receivedData(intercomRecord(u("192.0.2.50"), "001a2b0000a1"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.50"), "001a2b0000a3"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.50"), "001a2b0000a2", Ukdcp::ModelLrbIpM1));
    window->oncheckForLastChangedUKDCP(); // the writer found the device again
    QCOMPARE(found.count(), 1);
    QCOMPARE(view->currentIndex().data(DeviceListRole::Mac).toString(), shared.at(1));
    QCOMPARE(field("lineEdit_MAC_wholeAddress"), shared.at(1));
}

void TestMainConfigWindow::sharedAddressWriteWarns()
{
    listSharedAddressSite();
    auto *view = child<QListView>("listView");
    QSignalSpy frames(window->findChild<VkaConfigWidget *>(), &VkaConfigWidget::sendConfigFrame);
    auto save = [this] { window->findChild<QPushButton *>(u("pushButton_sendConfig"))->click(); };

    // A device alone on its address (chosen after one that shares its address): the
    // question only.
    view->setCurrentIndex(list()->index(rowOfMac(u("00-1a-2b-00-00-a1")), 0));
    view->setCurrentIndex(list()->index(rowOfMac(u("00-1a-2b-00-00-b1")), 0));
    {
        ModalAnswerer answerer;
        // Answering "Nie" to the question sends no frame; frames is checked just after this block.
        answerer.queue(u("Nie"));
        save();
        QCOMPARE(answerer.seen().size(), 1);
        QVERIFY(answerer.seen().at(0).text.startsWith(u("Wybranie tej opcji")));
    }
    QCOMPARE(frames.count(), 0);

    // A shared address: the warning first, then the usual question; the frame names the
    // chosen device's MAC and goes to the address.
    view->setCurrentIndex(list()->index(rowOfMac(u("00-1a-2b-00-00-a3")), 0));
    ModalAnswerer answerer;
    answerer.queue(u("OK"));
    answerer.queue(u("Tak"));
    save();
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, u("Zapis ustawień"));
    QCOMPARE(answerer.seen().at(0).icon, QMessageBox::Warning);
    QVERIFY2(answerer.seen().at(0).text.startsWith(u("Urządzeń z adresem IP 192.0.2.50 na liście: 3.")),
             qPrintable(answerer.seen().at(0).text));
    QVERIFY(answerer.seen().at(1).text.startsWith(u("Wybranie tej opcji")));
    // One frame after the warning and a "Tak": it carries the chosen device's MAC and is sent to
    // the address the three share.
    QCOMPARE(frames.count(), 1);
    const auto request = frames.first().first().value<Ukdcp::WriteRequest>();
    QCOMPARE(request.mac, QByteArray::fromHex("001a2b0000a3"));
    QCOMPARE(request.target, QHostAddress(u("192.0.2.50")));
}

// Matching is on the address text, on the MAC in any case (with colons read as dashes), and on the
// model in any case with the filter trimmed. The count label gives "shown z total" while a filter
// is set. showsNew tells whether a device added later, at .77 with MAC c1 and the first model,
// passes the same filter; only the empty filter and the model-word filter let it through.
void TestMainConfigWindow::filter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("macs");
    QTest::addColumn<QString>("count");
    QTest::addColumn<bool>("showsNew"); // a VKA.IP R1 at 192.0.2.77, MAC 00-1a-2b-00-00-c1
    const QStringList all{u("00-1a-2b-00-00-b1"), u("00-1a-2b-00-00-a1"), u("00-1a-2b-00-00-a2"),
                          u("00-1a-2b-00-00-a3")};
    QTest::newRow("none") << "" << all << u("Urządzenia: 4") << true;
    QTest::newRow("address") << "2.50" << QStringList(all.mid(1)) << u("Urządzenia: 3 z 4") << false;
    QTest::newRow("MAC, list form") << "00-00-B1" << QStringList(all.mid(0, 1)) << u("Urządzenia: 1 z 4") << false;
    QTest::newRow("MAC, colons") << "00:a2" << QStringList(all.mid(2, 1)) << u("Urządzenia: 1 z 4") << false;
    QTest::newRow("model, any case") << "lrb.ip" << QStringList(all.mid(2, 1)) << u("Urządzenia: 1 z 4") << false;
    QTest::newRow("model, shared word") << " vka.IP " << (QStringList{all.at(0), all.at(1), all.at(3)})
                                        << u("Urządzenia: 3 z 4") << true;
    QTest::newRow("nothing") << "zzz" << QStringList() << u("Urządzenia: 0 z 4") << false;
}

void TestMainConfigWindow::filter()
{
    QFETCH(QString, text);
    listSharedAddressSite();
    auto *edit = child<QLineEdit>("lineEdit_filter");
    QVERIFY(edit);
    // Above the list, in the list's column.
    auto *column = window->findChild<QVBoxLayout *>(u("verticalLayout_3"));
    QVERIFY(column);
    QCOMPARE(column->indexOf(edit), 0);
    QCOMPARE(column->indexOf(child<QListView>("listView")), 1);
    // keyClicks types one character at a time, so the filter is applied after every keystroke;
    // only the final result is checked.
    QTest::keyClicks(edit, text);
    QTEST(rowMacs(), "macs");
    QTEST(child<QLabel>("label_deviceCount")->text(), "count");
    // The combo box shows the same rows.
    QCOMPARE(child<QComboBox>("comboBox_ipAddress")->count(), list()->rowCount());
    // Answers arriving under a filter are filtered too, and counted.
    emit searcher()->receivedData(intercomRecord(u("192.0.2.77"), "001a2b0000c1"));
    QTEST(rowMacs().contains(u("00-1a-2b-00-00-c1")), "showsNew");
    QCOMPARE(child<QLabel>("label_deviceCount")->text(),
             text.isEmpty() ? u("Urządzenia: 5") : QStringLiteral("Urządzenia: %1 z 5").arg(list()->rowCount()));
    edit->clear();
    QCOMPARE(list()->rowCount(), 5);
    QCOMPARE(child<QLabel>("label_deviceCount")->text(), u("Urządzenia: 5"));
}

void TestMainConfigWindow::filterKeepsSelectionAndRefind()
{
    listSharedAddressSite();
    auto *view = child<QListView>("listView");
    auto *edit = child<QLineEdit>("lineEdit_filter");
    auto *panel = child<VkaConfigWidget>("vkaConfigWidget");
    auto field = [panel](const char *name) { return panel->findChild<QLineEdit *>(u(name))->text(); };
    // This text matches only the a2 MAC, leaving one row.
    edit->setText(u("a2"));
    QCOMPARE(list()->rowCount(), 1);
    view->setCurrentIndex(list()->index(0, 0));
    QCOMPARE(field("lineEdit_MAC_wholeAddress"), u("00-1a-2b-00-00-a2"));
    // Widening the filter keeps the chosen row chosen.
    edit->setText(u("2.50"));
    QCOMPARE(view->currentIndex().data(DeviceListRole::Mac).toString(), u("00-1a-2b-00-00-a2"));

    // After the write the device is looked for by MAC; a filter that would hide it under
    // its new address is cleared.
    edit->setText(u("192.0.2.50"));
    QSignalSpy found(window, &MainConfigWindow::UKDCPfoundSignal);
    child<QPushButton>("pushButton_refresh")->click();
    emit searcher()->receivedData(intercomRecord(u("192.0.2.50"), "001a2b0000a1"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.61"), "001a2b0000a2"));
    QCOMPARE(list()->rowCount(), 1);
    // Finding a2 again has to clear the filter, because otherwise its new row would stay hidden.
    window->oncheckForLastChangedUKDCP(); // the writer found the device again
    QCOMPARE(found.count(), 1);
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(view->currentIndex().data().toString(), u("192.0.2.61"));
    QCOMPARE(field("lineEdit_IPAddress"), u("192.0.2.61"));
}

void TestMainConfigWindow::filterChoosesNoCamera()
{
    make();
    // A row that the camera search clears tells when that search has run.
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    enterCameraMode();
    for (const char *ip : {"192.0.2.101", "192.0.2.102", "192.0.2.103"})
        invokeRecordSlot(window, "addDataFromSearchDeviceAllCams",
                         broadcastRecord(u(ip), u("00:12:41:00:01:") + u(ip).right(2)));
    auto *combo = child<QComboBox>("comboBox_ipAddress");
    // A typed address that is not in the list. It must still be in the combo after the filter has
    // hidden and restored rows.
    combo->setEditText(u("192.0.2.9"));
    QSignalSpy sessionSwitches(window, &MainConfigWindow::closeVideoTransmision);
    FakeCameraSdk sdk;
    ScopedCameraSdkBackend scope(&sdk);
    // Hiding the combo box's current row moves its index; that must not log in anywhere.
    child<QLineEdit>("lineEdit_filter")->setText(u("103"));
    QCOMPARE(rowTexts(), QStringList{u("192.0.2.103")});
    child<QLineEdit>("lineEdit_filter")->clear();
    // Gives any queued login from the combo's index change time to run, so the count of zero means
    // none was started.
    QTest::qWait(20);
    QCOMPARE(sdk.calls(FakeCameraSdk::Op::Login).size(), 0);
    QCOMPARE(sessionSwitches.count(), 0);
    QCOMPARE(combo->currentText(), u("192.0.2.9"));
    QVERIFY(window->isEnabled());
}

void TestMainConfigWindow::rowMenu()
{
    listSharedAddressSite();
    QList<QUrl> opened;
    // The replaced opener records the URL and reports success, so no browser is started.
    window->setUrlOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    // The row menu is built for a shown window, so the test waits until it is exposed.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const int row = rowOfMac(u("00-1a-2b-00-00-a2"));
    QClipboard *clipboard = QGuiApplication::clipboard();

    QAction *copyAddress = rowAction(row, "action_copyAddress");
    QVERIFY(copyAddress);
    QCOMPARE(copyAddress->text(), u("Kopiuj adres IP"));
    copyAddress->trigger();
    QCOMPARE(clipboard->text(), u("192.0.2.50"));
    rowAction(row, "action_copyMac")->trigger();
    QCOMPARE(clipboard->text(), u("00-1a-2b-00-00-a2"));
    rowAction(row, "action_openWebPage")->trigger();
    QCOMPARE(opened, QList<QUrl>{QUrl(u("http://192.0.2.50/"))});
    // An intercom has no RTSP link; every row offers the export.
    QVERIFY(!rowAction(row, "action_copyRtspLink"));
    QVERIFY(rowAction(row, "action_exportList"));
    // Outside the rows there is no menu.
    const int menus = window->findChildren<QMenu *>(u("menu_deviceRow")).size();
    emit child<QListView>("listView")->customContextMenuRequested(QPoint(5, 2000));
    QCOMPARE(window->findChildren<QMenu *>(u("menu_deviceRow")).size(), menus);
}

// A .csv or .json extension chooses the format in any case, whatever filter was picked. A name
// without an extension takes the format of the chosen filter.
void TestMainConfigWindow::exportList_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("selectedFilter");
    QTest::addColumn<bool>("json");
    QTest::newRow("csv by name") << "list.csv" << u("Plik JSON (*.json)") << false;
    QTest::newRow("json by name") << "list.JSON" << u("Plik CSV (*.csv)") << true;
    QTest::newRow("json by filter") << "list" << u("Plik JSON (*.json)") << true;
    QTest::newRow("csv by filter") << "list" << u("Plik CSV (*.csv)") << false;
}

void TestMainConfigWindow::exportList()
{
    QFETCH(QString, fileName);
    QFETCH(QString, selectedFilter);
    QFETCH(bool, json);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(fileName);
    listSharedAddressSite();
    // Only the three shown rows go into the export.
    child<QLineEdit>("lineEdit_filter")->setText(u("2.50")); // the list as shown: three rows
    QString offered;
    window->setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &filters, QString *selected) {
            offered = filters;
            *selected = selectedFilter;
            return path;
        });
    // One second earlier, because the ISO text drops milliseconds and the search may have started
    // in the same second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ModalAnswerer answerer;
    child<QPushButton>("pushButton_exportList")->click();
    // A successful export shows no message box.
    QCOMPARE(answerer.seen().size(), 0);
    QCOMPARE(offered, u("Plik CSV (*.csv);;Plik JSON (*.json)"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QStringList macs;
    QStringList conflicts;
    QStringList models;
    QDateTime searchTime;
    if (json) {
        const QJsonArray rows = QJsonDocument::fromJson(data).array();
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            QCOMPARE(o.value(u("mode")).toString(), u("intercom"));
            QCOMPARE(o.value(u("address")).toString(), u("192.0.2.50"));
            QCOMPARE(o.value(u("mask")).toString(), u("255.255.255.0"));
            QCOMPARE(o.value(u("serial")).toString(), u("SN123"));
            macs << o.value(u("mac")).toString();
            models << o.value(u("model")).toString();
            // Conflicts are joined with spaces so the JSON array and the CSV field can be compared
            // against the same strings.
            conflicts << o.value(u("conflict")).toVariant().toStringList().join(QLatin1Char(' '));
            searchTime = QDateTime::fromString(o.value(u("searchTime")).toString(), Qt::ISODate);
        }
    } else {
        // The CSV starts with a UTF-8 byte order mark, uses CRLF line ends and ';' between fields,
        // and has a ten-field header.
        QVERIFY(data.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(data.mid(3)).split(u("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.takeFirst(), u("mode;model;address;mask;gateway;mac;serial;firmware;conflict;searchTime"));
        for (const QString &line : lines) {
            const QStringList f = line.split(QLatin1Char(';'));
            QCOMPARE(f.size(), 10);
            QCOMPARE(f.at(2), u("192.0.2.50"));
            models << f.at(1);
            macs << f.at(5);
            conflicts << f.at(8);
            searchTime = QDateTime::fromString(f.at(9), Qt::ISODate);
        }
    }
    QCOMPARE(macs, (QStringList{u("00-1a-2b-00-00-a1"), u("00-1a-2b-00-00-a2"), u("00-1a-2b-00-00-a3")}));
    QCOMPARE(models, (QStringList{u("VKA.IP R1"), u("LRB.IP M1"), u("VKA.IP R1")}));
    QCOMPARE(conflicts, (QStringList{u("00-1a-2b-00-00-a2 00-1a-2b-00-00-a3"), u("00-1a-2b-00-00-a1 00-1a-2b-00-00-a3"),
                                     u("00-1a-2b-00-00-a1 00-1a-2b-00-00-a2")}));
    QVERIFY2(searchTime >= before && searchTime <= QDateTime::currentDateTime(), qPrintable(searchTime.toString()));
}

// A camera that answered both searches leaves the window with every field its answers
// gave, as the listing without a window prints it.
void TestMainConfigWindow::exportedCamerasAsListed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u("cameras.csv"));
    make();
    // An intercom row that the camera search must clear, so enterCameraMode waits for that search.
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    enterCameraMode();
    const ONVIF::ProbeMatch probe = probeRecord(u("192.0.2.100"), u("urn:uuid:x-001241000001"));
    const CameraSearchAnswer answer{u("192.0.2.100"),
                                    {{u("GateWay"), u("0x010200C0")},
                                     {u("HostIP"), u("0x640200C0")},
                                     {u("MAC"), u("00:12:41:00:00:01")},
                                     {u("SN"), u("CAM0001")},
                                     {u("SoftWareVersion"), u("V4.03.R11")},
                                     {u("Submask"), u("0x00FFFFFF")}}};
    const CameraSearchAnswer other = broadcastRecord(u("192.0.2.20"), u("00:12:41:00:00:02"));
    invokeRecordSlot(window, "addDataFromSearchDevice", probe);
    invokeRecordSlot(window, "addDataFromSearchDeviceAllCams", answer);
    invokeRecordSlot(window, "addDataFromSearchDeviceAllCams", other);
    window->setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &, QString *) { return path; });
    child<QPushButton>("pushButton_exportList")->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(file.readAll().mid(3)).split(u("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const QDateTime searchTime = QDateTime::fromString(lines.at(1).section(QLatin1Char(';'), 9), Qt::ISODate);
    QVERIFY(searchTime.isValid());

    // The same answers as the listing takes them.
    DeviceList listing;
    // Uses the time read back from the export, so the searchTime column of both outputs agrees.
    listing.clear(searchTime);
    listing.addProbeMatch(probe);
    listing.addCameraSearchAnswer(answer);
    listing.addCameraSearchAnswer(other);
    QStringList listed =
        QString::fromUtf8(DeviceListing::toCsv(listing.devices()).mid(3)).split(u("\r\n"), Qt::SkipEmptyParts);
    // The window's export must match, row for row, the CSV that DeviceListing::toCsv makes from
    // the same answers.
    QCOMPARE(lines, listed);
    // The probe and the broadcast answer for the same camera make one line: model and conflict
    // empty, the other fields from the broadcast answer, and searchTime compared as read back.
    QCOMPARE(lines.at(2), u("camera;;192.0.2.100;255.255.255.0;192.0.2.1;00-12-41-00-00-01;CAM0001;V4.03.R11;;") +
                              lines.at(2).section(QLatin1Char(';'), 9));
}

void TestMainConfigWindow::exportFailureSaysWhy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    listSharedAddressSite();
    // A folder where the file should be: nothing can be written there.
    const QString path = dir.filePath(u("taken.csv"));
    // A directory at the target path makes the write fail.
    QVERIFY(QDir().mkpath(path));
    window->setSaveFileChooser(
        [&](QWidget *, const QString &, const QString &, const QString &, QString *) { return path; });
    ModalAnswerer answerer;
    child<QPushButton>("pushButton_exportList")->click();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, u("Eksport listy"));
    QCOMPARE(answerer.seen().first().icon, QMessageBox::Warning);
    QVERIFY2(answerer.seen().first().text.startsWith(u("Nie udało się zapisać listy urządzeń do pliku ") + path +
                                                     u(":<br>")),
             qPrintable(answerer.seen().first().text));
    // The text must go on past the fixed prefix, so the box also gives the reason the write
    // failed.
    QVERIFY(answerer.seen().first().text.size() >
            (u("Nie udało się zapisać listy urządzeń do pliku ") + path + u(":<br>")).size());
    // The failed write leaves the directory in place.
    QVERIFY(QFileInfo(path).isDir());

    // A cancelled dialog writes nothing and says nothing.
    window->setSaveFileChooser(
        [](QWidget *, const QString &, const QString &, const QString &, QString *) { return QString(); });
    child<QPushButton>("pushButton_exportList")->click();
    QCOMPARE(answerer.seen().size(), 1);
}

void TestMainConfigWindow::otherModeAnswersIgnored()
{
    // The window starts in intercom mode, so both camera slots return without adding a row.
    make();
    // Intercom mode: late camera answers make no row.
    invokeRecordSlot(window, "addDataFromSearchDevice", probeRecord(u("192.0.2.101"), u("urn:uuid:x-001122334455")));
    invokeRecordSlot(window, "addDataFromSearchDeviceAllCams",
                     broadcastRecord(u("192.0.2.104"), u("00:12:41:00:00:04")));
    QCOMPARE(list()->rowCount(), 0);

    enterCameraMode();
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    QCOMPARE(list()->rowCount(), 0);

    // Back in intercom mode the camera rows go and intercom answers count again.
    invokeRecordSlot(window, "addDataFromSearchDevice", probeRecord(u("192.0.2.101"), u("urn:uuid:x-001122334455")));
    QCOMPARE(list()->rowCount(), 1);
    // Switching back to intercom mode drops the camera row, and intercom answers are taken again.
    child<QAction>("actionVKA_IP")->trigger();
    QCOMPARE(list()->rowCount(), 0);
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    QCOMPARE(list()->rowCount(), 1);
}

void TestMainConfigWindow::selectionFillsPanel()
{
    make();
    const Ukdcp::DeviceRecord a = intercomRecord(u("192.0.2.10"), "001a2b3c4d5e");
    Ukdcp::DeviceRecord b = intercomRecord(u("192.0.2.11"), "001a2b3c4d5f", Ukdcp::ModelLrbIpM1);
    // Writing is locked and the hardware field is 7; the hardware field turns up after the version
    // in the SN field checked below.
    b.info.writeUnlock = 0;
    b.info.hardware = 7;
    emit searcher()->receivedData(a);
    emit searcher()->receivedData(b);
    auto *view = child<QListView>("listView");
    auto *panel = child<VkaConfigWidget>("vkaConfigWidget");
    auto field = [panel](const char *name) { return panel->findChild<QLineEdit *>(u(name))->text(); };

    view->setCurrentIndex(list()->index(1, 0));
    QCOMPARE(field("lineEdit_IPAddress"), u("192.0.2.11"));
    QCOMPARE(field("lineEdit_MAC_wholeAddress"), u("00-1a-2b-3c-4d-5f"));
    QCOMPARE(field("lineEdit_SN"), u("SN123 / 1.02.7-7"));
    QCOMPARE(field("lineEdit_PBX"), u("pbx.example"));
    QVERIFY(!panel->findChild<QPushButton *>(u("pushButton_sendConfig"))->isEnabled());
    // Model 8 with writing locked: the push-button message.
    QVERIFY(panel->findChild<QLabel *>(u("label_sendConfig"))->text().contains(u("przycisku SETUP")));

    view->setCurrentIndex(list()->index(0, 0));
    QCOMPARE(field("lineEdit_IPAddress"), u("192.0.2.10"));
    // The first device's record unlocks writing, so choosing it enables the send button.
    QVERIFY(panel->findChild<QPushButton *>(u("pushButton_sendConfig"))->isEnabled());

    // A new search empties the panel.
    child<QPushButton>("pushButton_refresh")->click();
    QVERIFY(field("lineEdit_IPAddress").isEmpty());
}

void TestMainConfigWindow::lookForChangedDevice()
{
    make();
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.11"), "001a2b3c4d5f"));
    auto *view = child<QListView>("listView");
    view->setCurrentIndex(list()->index(1, 0)); // 192.0.2.11 is the device being configured

    // The window reports through these two signals whether the device just configured was found
    // again after a search.
    QSignalSpy found(window, &MainConfigWindow::UKDCPfoundSignal);
    QSignalSpy notFound(window, &MainConfigWindow::UKDCPnotFoundSignal);

    // After the restart the device answers from a new address.
    child<QPushButton>("pushButton_refresh")->click();
    // The MAC comes back in upper case and still matches the chosen row, so the comparison ignores
    // case.
    emit searcher()->receivedData(intercomRecord(u("192.0.2.5"), "001A2B3C4D5F"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    window->oncheckForLastChangedUKDCP(); // the writer found the device again
    QCOMPARE(found.count(), 1);
    QCOMPARE(notFound.count(), 0);
    QCOMPARE(view->currentIndex().data().toString(), u("192.0.2.5"));
    auto *panel = child<VkaConfigWidget>("vkaConfigWidget");
    QCOMPARE(panel->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->text(), u("192.0.2.5"));

    // Not in the list: the searcher is told so.
    child<QPushButton>("pushButton_refresh")->click();
    // Only the other device answers, so the one being looked for is missing and notFound fires.
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    window->oncheckForLastChangedUKDCP(); // the writer found the device again
    QCOMPARE(found.count(), 1);
    QCOMPARE(notFound.count(), 1);
}

void TestMainConfigWindow::waitStateDoesNotNest()
{
    make();
    auto *dialog = window->findChild<DialogForWait *>();
    // Waits until connect is enabled, so that hiding the dialog can be seen to enable it again.
    QTRY_VERIFY(child<QAction>("action_connect")->isEnabled());
    emit writer()->showWaitDialog();
    // A second show must not need a second hide: the single hide below fully restores the window,
    // the list and the actions.
    emit writer()->showWaitDialog();
    QVERIFY(!window->isEnabled());
    QVERIFY(!child<QListView>("listView")->isEnabled());
    QVERIFY(!child<QAction>("action_connect")->isEnabled());
    QVERIFY(dialog->isVisible());
    emit writer()->hideWaitDialog();
    QVERIFY(window->isEnabled());
    QVERIFY(child<QListView>("listView")->isEnabled());
    QVERIFY(child<QAction>("action_connect")->isEnabled());
    QVERIFY(dialog->isHidden());
}

// Codes 0 and 8 show no box. For code 2 the param is appended straight after the colon, with no
// space.
void TestMainConfigWindow::errorDialog_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("1") << 1 << "" << u("Błąd") << u("Urządzenie nie potwierdziło zmiany ustawień. Spróbuj ponownie.");
    QTest::newRow("2") << 2 << u("Błąd zapisu do pamięci.") << u("Błąd")
                       << u("Urządzenie odpowiedziało błędem:Błąd zapisu do pamięci.");
    QTest::newRow("3") << 3 << "" << u("Informacja")
                       << u("Konfiguracja została pomyślnie zapisana do urządzenia.<br>Nastąpi teraz próba ponownego "
                            "wyszukania urządzenia na liście oraz nawiązania połączenia.");
    QTest::newRow("4") << 4 << "" << u("Informacja")
                       << u("Nie udało się nawiązać połączenia z ostatnio konfigurowanym urządzeniem.\nNie musi "
                            "oznaczać to błędu jeśli urządzenie zostało skonfigurowane do pracy w innej sieci.");
    QTest::newRow("0: none") << 0 << ""
                             << ""
                             << "";
    QTest::newRow("5") << 5 << "" << u("Informacja")
                       << u("Urządzenie nie potwierdziło zapisu, ale odpowiada już z nowymi ustawieniami: konfiguracja "
                            "została zapisana.");
    QTest::newRow("6") << 6 << "" << u("Błąd")
                       << u("Urządzenie nie potwierdziło zapisu i odpowiada z dotychczasowymi ustawieniami: nic nie "
                            "zostało zmienione. Spróbuj ponownie.");
    QTest::newRow("7") << 7 << "" << u("Informacja")
                       << u("Urządzenie nie potwierdziło zapisu i nie odpowiada. Mogło przyjąć nowe ustawienia i "
                            "uruchamiać się ponownie.<br>Nastąpi teraz dalsze wyszukiwanie urządzenia na liście.");
    QTest::newRow("8: none") << 8 << ""
                             << ""
                             << "";
}

void TestMainConfigWindow::errorDialog()
{
    QFETCH(int, error);
    QFETCH(QString, param);
    QFETCH(QString, title);
    make();
    // The answerer presses OK on each box it sees; seen() records the title, text, icon and
    // buttons of every box.
    ModalAnswerer answerer(QStringLiteral("OK"));
    window->onShowErrorDialog(error, param);
    if (title.isEmpty()) {
        QCOMPARE(answerer.seen().size(), 0);
        return;
    }
    QCOMPARE(answerer.seen().size(), 1);
    const ModalAnswerer::Seen &box = answerer.seen().first();
    QCOMPARE(box.title, title);
    QTEST(box.text, "text");
    // Even the informational titles use the warning icon, and every box has OK as its only button.
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.buttons, QStringList{QStringLiteral("OK")});
}

void TestMainConfigWindow::writeNoticeShown()
{
    make();
    ModalAnswerer answerer(QStringLiteral("OK"));
    emit writer()->notice(IntercomWriter::Notice::StillLooking);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, u("Informacja"));
    QVERIFY(answerer.seen().first().text.startsWith(u("Urządzenie nie potwierdziło zapisu i nie odpowiada.")));
}

// foundAt is the address the writer found the device at; empty means it was not found. The refused
// row takes its device text from Ukdcp::resultMessage(3).
void TestMainConfigWindow::writeOutcomeShown_data()
{
    using O = IntercomWriter::Outcome;
    using N = IntercomWriter::Notice;
    QTest::addColumn<IntercomWriter::Outcome>("outcome");
    QTest::addColumn<IntercomWriter::Notice>("notice");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("foundAt"); // where the writer found the device; empty: not found
    QTest::addColumn<QString>("title");   // the message box; empty: none
    QTest::addColumn<QString>("text");
    QTest::newRow("confirmed") << O::Confirmed << N::None << QString() << u("192.0.2.5") << QString() << QString();
    QTest::newRow("took effect") << O::TookEffect << N::TookEffect << QString() << u("192.0.2.5") << u("Informacja")
                                 << u("Urządzenie nie potwierdziło zapisu, ale odpowiada już z nowymi ustawieniami: "
                                      "konfiguracja została zapisana.");
    QTest::newRow("nothing changed")
        << O::NothingChanged << N::NothingChanged << QString() << u("192.0.2.11") << u("Błąd")
        << u("Urządzenie nie potwierdziło zapisu i odpowiada z dotychczasowymi ustawieniami: nic nie zostało "
             "zmienione. Spróbuj ponownie.");
    QTest::newRow("not found again")
        << O::ConfirmedNotFound << N::NotFoundAgain << QString() << QString() << u("Informacja")
        << u("Nie udało się nawiązać połączenia z ostatnio konfigurowanym urządzeniem.\nNie musi oznaczać to błędu "
             "jeśli urządzenie zostało skonfigurowane do pracy w innej sieci.");
    QTest::newRow("refused") << O::Refused << N::DeviceError << Ukdcp::resultMessage(3) << QString() << u("Błąd")
                             << u("Urządzenie odpowiedziało błędem:Urządzenie nie ma odblokowanego trybu zapisu "
                                  "konfiguracji.");
}

void TestMainConfigWindow::writeOutcomeShown()
{
    QFETCH(IntercomWriter::Outcome, outcome);
    QFETCH(IntercomWriter::Notice, notice);
    QFETCH(QString, message);
    QFETCH(QString, foundAt);
    QFETCH(QString, title);
    make();
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    emit searcher()->receivedData(intercomRecord(u("192.0.2.11"), "001a2b3c4d5f"));
    auto *view = child<QListView>("listView");
    view->setCurrentIndex(list()->index(1, 0)); // 192.0.2.11 is the device being written
    auto *panel = child<VkaConfigWidget>("vkaConfigWidget");
    auto address = [panel] { return panel->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->text(); };
    QCOMPARE(address(), u("192.0.2.11"));

    // The writer's search: the list and the panel are emptied for its answers.
    emit writer()->showWaitDialog();
    emit writer()->refreshListDevicesUKDCP();
    QCOMPARE(list()->rowCount(), 0);
    QVERIFY(address().isEmpty());
    emit searcher()->receivedData(intercomRecord(u("192.0.2.10"), "001a2b3c4d5e"));
    if (!foundAt.isEmpty())
        emit searcher()->receivedData(intercomRecord(foundAt, "001a2b3c4d5f"));

    IntercomWriter::Result result;
    result.outcome = outcome;
    result.notice = notice;
    result.message = message;
    if (!foundAt.isEmpty())
        result.device = intercomRecord(foundAt, "001A2B3C4D5F");
    ModalAnswerer answerer(QStringLiteral("OK"));
    // The dialog is hidden before finished, as the writer would do it, so the window is enabled
    // when the result is handled.
    emit writer()->hideWaitDialog();
    emit writer()->finished(result);
    QVERIFY(window->isEnabled());
    // Found again: its row is the chosen one, and the panel shows it.
    if (foundAt.isEmpty()) {
        QVERIFY(address().isEmpty());
    } else {
        // Found again: the row at its new address is chosen by MAC and the panel shows it. Not
        // found: the panel stays empty.
        QCOMPARE(view->currentIndex().data().toString(), foundAt);
        QCOMPARE(view->currentIndex().data(DeviceListRole::Mac).toString(), u("00-1a-2b-3c-4d-5f"));
        QCOMPARE(address(), foundAt);
    }
    if (title.isEmpty()) {
        QCOMPARE(answerer.seen().size(), 0);
        return;
    }
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, title);
    QTEST(answerer.seen().first().text, "text");
    QCOMPARE(answerer.seen().first().icon, QMessageBox::Warning);
}

QTEST_MAIN(TestMainConfigWindow)
#include "tst_mainconfigwindow.moc"
