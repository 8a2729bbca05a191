// The main window's camera session against the scripted SDK: a click logs in and fills
// the panel, the toolbar action toggles, the login retries and questions, and the
// reconnection to a restarted camera by its MAC (same address, new address, not found,
// no answer at all, a reset that keeps the address). Judged by the SDK calls made and the
// boxes shown. The window broadcasts as it starts, so it runs in a namespace of its own.

#include "app/dialogforwait.h"
#include "app/mainconfigwindow.h"
#include "base/cameracredentials.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "camera/camerasdk.h"
#include "camera/networkconfigwidget.h"
#include "support/fakecamerasdk.h"
#include "support/modalanswerer.h"
#include "support/rowmenu.h"
#include "support/testtext.h"
#include "tools/netns/netnssite.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>

#include <memory>

using Record = CameraSearchAnswer;
using Op = FakeCameraSdk::Op;
using Records = QList<Record>;
// Lets QTest carry a list of search answers in a data column, which
// restartFoundAtTheWrittenAddress_data and its QFETCH need.
Q_DECLARE_METATYPE(Records)

namespace {

// A search answer as the window receives it: the address plus MAC and UDPPort fields. An empty mac
// gives an answer whose MAC field is empty, as the restart data rows use for a camera that comes
// back without one.
Record cameraAnswer(const QString &ip, const QString &mac)
{
    return Record{ip, {{u("MAC"), mac}, {u("UDPPort"), u("34568")}}};
}

QByteArray networkBlock(const QHostAddress &ip, const QByteArray &mac)
{
    SDK_CONFIG_NET_COMMON block{};
    CameraBlock::addressToOctets(ip, block.hostIp());
    CameraBlock::addressToOctets(QHostAddress(u("255.255.255.0")), block.submask());
    CameraBlock::addressToOctets(QHostAddress(u("192.0.2.1")), block.gateway());
    block.setMacText(mac);
    return QByteArray(reinterpret_cast<const char *>(block.bytes), SDK_CONFIG_NET_COMMON::Size);
}

// Addresses of the Login calls in the order the fake recorded them. The tests compare whole lists,
// so both the count and the order of logins are checked.
QStringList loginAddresses(const FakeCameraSdk &sdk)
{
    QStringList list;
    for (const FakeCameraSdk::Call &c : sdk.calls(Op::Login))
        list << QString::fromLatin1(c.ip);
    return list;
}

} // namespace

class TestCameraSessionWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void clickLogsInAndFillsPanel();
    void sameRowKeepsSessionOtherRowSwitches();
    void actionToggles();
    void normalModeOverwritesCredentials();
    void secondPasswordRetriedOnce();
    void failedLoginSearchesAgainOnTak();
    void restartFoundUnderNewAddress();
    void restartNotFound();
    void restartFoundAtTheWrittenAddress_data();
    void restartFoundAtTheWrittenAddress();
    void restartWithoutAnyAnswer();
    void resetKeepingAddressAsksAfterRetries();
    void closingLogsOutAndCleansUp();
    void sharedAddressLoginAsks();
    void rowMenuCopiesThePanelsLink();

private:
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    NetworkConfigWidget *panel() { return window->findChild<NetworkConfigWidget *>(); }
    QAbstractItemModel *list() { return child<QListView>("listView")->model(); }
    void make();
    void enterCameraModeWith(const QList<Record> &answers);
    void answer(const Record &record);
    void clickRow(const QString &ip);
    // A window in camera mode with `cameras` cameras listed (192.0.2.100 upwards), logged in
    // to the first; the SDK's log starts empty.
    void connectedTo(int cameras);
    bool windowFree();

    std::unique_ptr<NetnsSite> site;
    std::unique_ptr<FakeCameraSdk> sdk;
    std::unique_ptr<ScopedCameraSdkBackend> scope;
    MainConfigWindow *window = nullptr;
};

// Runs once for all tests. The SDK choice is put in the environment before any window is built,
// and the namespace site is brought up and entered before the first window starts and broadcasts.
void TestCameraSessionWindow::initTestCase()
{
    // These cameras are reached over the maker's protocol, whatever else they answer.
    qputenv("KDC_CAMERA_SDK", "network");
    KDC_REQUIRE_NETNS();
    site = std::make_unique<NetnsSite>();
    QVERIFY2(site->up(), qPrintable(site->error()));
    QVERIFY2(site->enterApp(), qPrintable(site->error()));
    setVideoEnabled(false);
    // The delays are shortened so that the tests' own waits outlast them. The 60 ms waits after a
    // restart exceed the 30 ms re-search delay after a reboot and the 40 ms one after a reset, so
    // the new search is under way when answers are fed. The two ukdcp checks are pushed to ten
    // minutes, beyond any test's run.
    Timings &t = timings();
    t.enableActionsMs = 10;
    t.cameraLogoutPauseMs = 5;
    t.cameraResearchAfterRebootMs = 30;
    t.cameraResearchAfterDefaultMs = 40;
    t.cameraResearchSameAddressMs = 20;
    t.cameraLookupShortMs = 20;
    t.cameraLookupLongMs = 30;
    // Longer than the other look-ups, yet far inside the 5000 ms that restartWithoutAnyAnswer
    // waits for its box.
    t.cameraLookupNoAnswerMs = 300;
    t.cameraCloseLogoutWaitMs = 1;
    t.cameraCloseCleanupWaitMs = 1;
    t.panelRebootAfterSaveMs = 1;
    t.panelRebootMs = 1;
    t.panelRebootSlowMs = 1;
    t.ukdcpFirstCheckMs = 600000;
    t.ukdcpCheckIntervalMs = 600000;
}

void TestCameraSessionWindow::cleanupTestCase()
{
    site.reset();
}

// Each test gets run mode 2 and a fresh fake SDK installed as the backend.
// normalModeOverwritesCredentials switches to mode 0 before it builds its window. Login id 17 is
// what the tests later expect as the panel's login id and as the id sent with logout.
void TestCameraSessionWindow::init()
{
    setRunMode(2);
    sdk = std::make_unique<FakeCameraSdk>();
    scope = std::make_unique<ScopedCameraSdkBackend>(sdk.get());
    sdk->setLoginResult(17);
    sdk->setReadReply(CameraSdk::CmdNetCommon, {1, networkBlock(QHostAddress(u("192.0.2.100")), "00:12:41:00:00:01")});
}

// The window goes first so that the logout and cleanup it makes on closing still reach the
// installed fake. The scope is dropped before the fake it was given.
void TestCameraSessionWindow::cleanup()
{
    delete window;
    window = nullptr;
    scope.reset();
    sdk.reset();
}

// Every test builds its window through this after init, so a test can change the run mode first.
void TestCameraSessionWindow::make()
{
    window = new MainConfigWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The actions are enabled a moment after the start (in normal mode they stay hidden).
    QTest::qWait(timings().enableActionsMs + 20);
}

// Feeds one search answer straight into the window's slot. The direct connection means the row
// exists when invokeMethod returns, which enterCameraModeWith relies on when it counts rows right
// afterwards. A QVERIFY failure here returns only from this helper.
void TestCameraSessionWindow::answer(const Record &record)
{
    QVERIFY(QMetaObject::invokeMethod(window, "addDataFromSearchDeviceAllCams", Qt::DirectConnection,
                                      Q_ARG(CameraSearchAnswer, record)));
}

// Triggering the camera action empties the list and starts a search, and the answers are fed after
// that search has begun. The call log is cleared last, so a test sees only the calls its own steps
// cause.
void TestCameraSessionWindow::enterCameraModeWith(const QList<Record> &answers)
{
    child<QAction>("actionKamery")->trigger();
    QTRY_COMPARE(list()->rowCount(), 0);
    QTest::qWait(20); // the search has started
    for (const Record &r : answers)
        answer(r);
    QCOMPARE(list()->rowCount(), answers.size());
    sdk->clearCalls();
}

// Matches the exact display text and takes the first hit, so with two rows on one address it
// always picks the first. sharedAddressLoginAsks therefore matches the MAC in Qt::UserRole
// instead.
void TestCameraSessionWindow::clickRow(const QString &ip)
{
    const QModelIndexList hits = list()->match(list()->index(0, 0), Qt::DisplayRole, ip, 1, Qt::MatchExactly);
    QVERIFY2(!hits.isEmpty(), qPrintable(ip));
    // The switch runs one event-loop turn after the selection changed.
    child<QListView>("listView")->setCurrentIndex(hits.first());
    QTest::qWait(1);
    // The hidden wait dialog is taken as the end of the switch, so once this passes the login and
    // its follow-up have run.
    QTRY_VERIFY(window->findChild<DialogForWait *>()->isHidden());
}

void TestCameraSessionWindow::connectedTo(int cameras)
{
    make();
    QList<Record> answers;
    for (int i = 0; i < cameras; ++i)
        answers << cameraAnswer(QStringLiteral("192.0.2.%1").arg(100 + i),
                                QStringLiteral("00:12:41:00:00:%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    enterCameraModeWith(answers);
    clickRow(u("192.0.2.100"));
    sdk->clearCalls();
}

// The window counts as free only when it, the list and the connect action are all enabled and no
// wait dialog shows. The tests use this to check that no step is still pending.
bool TestCameraSessionWindow::windowFree()
{
    return window->isEnabled() && child<QListView>("listView")->isEnabled() &&
           child<QAction>("action_connect")->isEnabled() && window->findChild<DialogForWait *>()->isHidden();
}

// The answer gives UDPPort 34568, yet the login is expected on 34567. The MAC, given with colons,
// is expected on the panel with dashes.
void TestCameraSessionWindow::clickLogsInAndFillsPanel()
{
    make();
    enterCameraModeWith({cameraAnswer(u("192.0.2.100"), u("00:12:41:00:00:01")),
                         cameraAnswer(u("192.0.2.101"), u("00:12:41:00:00:02"))});
    QSignalSpy ids(window, &MainConfigWindow::loginIdChanged);
    clickRow(u("192.0.2.100"));

    QCOMPARE(loginAddresses(*sdk), QStringList{u("192.0.2.100")});
    QCOMPARE(sdk->calls(Op::Login).first().port, quint16(34567));
    QCOMPARE(ids.size(), 1);
    QCOMPARE(panel()->currentLoginId(), 17L);
    QCOMPARE(panel()->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->text(), u("192.0.2.100"));
    QCOMPARE(panel()->findChild<QLineEdit *>(u("lineEdit_MAC_wholeAddress"))->text(), u("00-12-41-00-00-01"));
    // Only the start of the link is checked: address, port 554 and user. The password part is left
    // open.
    QVERIFY(panel()->rtspLink().startsWith(u("rtsp://192.0.2.100:554/user=admin_password=")));
    QVERIFY(panel()->isEnabled());
    QCOMPARE(child<QAction>("action_connect")->text(), u("Rozłącz"));
    QCOMPARE(child<QAction>("action_connect")->toolTip(), u("Rozłącz z kamerą"));
    QCOMPARE(window->statusBar()->currentMessage(), u("Udało się połączyć z kamerą."));
    QVERIFY(windowFree());
}

void TestCameraSessionWindow::sameRowKeepsSessionOtherRowSwitches()
{
    connectedTo(2);
    // A click on the connected camera's row (the view's clicked signal) changes nothing.
    QVERIFY(QMetaObject::invokeMethod(window, "reconnectToChosenCameraFromListView", Qt::DirectConnection));
    QVERIFY(sdk->calls().isEmpty());
    QVERIFY(windowFree());

    clickRow(u("192.0.2.101"));
    const QList<FakeCameraSdk::Call> calls = sdk->calls();
    // At least a logout of session 17 followed by the login at the new row; any later calls are
    // not checked.
    QVERIFY(calls.size() >= 2);
    QCOMPARE(calls.at(0).op, Op::Logout);
    QCOMPARE(calls.at(0).loginId, 17L);
    QCOMPARE(calls.at(1).op, Op::Login);
    QCOMPARE(QString::fromLatin1(calls.at(1).ip), u("192.0.2.101"));
    QVERIFY(windowFree());
}

void TestCameraSessionWindow::actionToggles()
{
    connectedTo(1);
    QSignalSpy videoClosed(window, &MainConfigWindow::closeVideoTransmision);
    auto *action = child<QAction>("action_connect");
    // With a session open, the first trigger only logs out, closes the video once, and empties and
    // disables the panel. The second trigger logs in again to the same camera.
    action->trigger();
    // Connected: the action only disconnects.
    QCOMPARE(sdk->calls(Op::Logout).size(), 1);
    QVERIFY(sdk->calls(Op::Login).isEmpty());
    QCOMPARE(videoClosed.size(), 1);
    QCOMPARE(action->text(), u("Połącz"));
    QCOMPARE(window->statusBar()->currentMessage(), u("Rozłączono połączenie z kamerą"));
    QVERIFY(!panel()->isEnabled());
    QVERIFY(panel()->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->text().isEmpty());
    QVERIFY(windowFree());
    action->trigger();
    QCOMPARE(loginAddresses(*sdk), QStringList{u("192.0.2.100")});
    QCOMPARE(action->text(), u("Rozłącz"));
    QVERIFY(windowFree());
}

void TestCameraSessionWindow::normalModeOverwritesCredentials()
{
    // In run mode 0 the typed user name and password are expected to be ignored: the login and the
    // panel take the account and default password of CameraCredentials::current().
    setRunMode(0);
    make();
    enterCameraModeWith({cameraAnswer(u("192.0.2.100"), u("00:12:41:00:00:01"))});
    child<QLineEdit>("lineEdit_userName")->setText(u("admin"));
    child<QLineEdit>("lineEdit_pass")->setText(u("typed"));
    clickRow(u("192.0.2.100"));
    const CameraCredentials &c = CameraCredentials::current();
    const FakeCameraSdk::Call login = sdk->calls(Op::Login).first();
    QCOMPARE(QString::fromUtf8(login.userName), c.account);
    QCOMPARE(QString::fromUtf8(login.password), c.defaultPassword);
    QCOMPARE(panel()->storedUserName(), c.account);
}

void TestCameraSessionWindow::secondPasswordRetriedOnce()
{
    make();
    enterCameraModeWith({cameraAnswer(u("192.0.2.100"), u("00:12:41:00:00:01"))});
    // Every login now fails with a password error. With the field empty, the first login goes out
    // with an empty password and a single retry uses the second password. Only then comes one
    // question, answered "Nie", which leaves the window disconnected with the field still empty.
    sdk->setLoginResult(0, CameraSdk::ErrorLoginPassword);
    child<QLineEdit>("lineEdit_pass")->clear();
    ModalAnswerer answerer(u("Nie"));
    clickRow(u("192.0.2.100"));

    const QList<FakeCameraSdk::Call> logins = sdk->calls(Op::Login);
    QCOMPARE(logins.size(), 2);
    QVERIFY(logins.at(0).password.isEmpty());
    QCOMPARE(QString::fromUtf8(logins.at(1).password), CameraCredentials::current().secondPassword);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, u("Błąd połączenia "));
    QVERIFY(answerer.seen().first().text.contains(u("00-12-41-00-00-01")));
    QCOMPARE(answerer.seen().first().buttons, (QStringList{u("Tak"), u("Nie")}));
    QCOMPARE(answerer.seen().first().defaultButton, u("Tak"));
    QCOMPARE(answerer.seen().first().escapeButton, u("Nie"));
    QVERIFY(child<QLineEdit>("lineEdit_pass")->text().isEmpty());
    QCOMPARE(child<QAction>("action_connect")->text(), u("Połącz"));
    QCOMPARE(window->statusBar()->currentMessage(), u("Nie udało się połączyć z kamerą"));
    QVERIFY(windowFree());

    // A typed password is not replaced: one login, then the question.
    sdk->clearCalls();
    child<QLineEdit>("lineEdit_pass")->setText(u("typed"));
    child<QAction>("action_connect")->trigger();
    QCOMPARE(sdk->calls(Op::Login).size(), 1);
    QCOMPARE(answerer.seen().size(), 2);
}

void TestCameraSessionWindow::failedLoginSearchesAgainOnTak()
{
    make();
    enterCameraModeWith({cameraAnswer(u("192.0.2.100"), u("00:12:41:00:00:01"))});
    // Two queued failures cover the first two logins. The third login, at the address found by the
    // new search, is expected to succeed, as the action then reads Rozłącz.
    sdk->queueLoginResult(0, CameraSdk::ErrorConnectFailed);
    sdk->queueLoginResult(0, CameraSdk::ErrorConnectFailed);
    ModalAnswerer answerer(u("Tak"));
    clickRow(u("192.0.2.100"));
    QCOMPARE(answerer.seen().size(), 1);
    // "Tak": the list is searched again and the camera looked for by its MAC.
    QTRY_COMPARE(list()->rowCount(), 0);
    // Longer than the look-up and re-search delays, so the new search is running when the moved
    // camera answers.
    QTest::qWait(60);
    answer(cameraAnswer(u("192.0.2.150"), u("00:12:41:00:00:01")));
    QTRY_COMPARE(loginAddresses(*sdk).size(), 3);
    QCOMPARE(loginAddresses(*sdk).last(), u("192.0.2.150"));
    QTRY_VERIFY(windowFree());
    QCOMPARE(child<QAction>("action_connect")->text(), u("Rozłącz"));
}

void TestCameraSessionWindow::restartFoundUnderNewAddress()
{
    connectedTo(2);
    ModalAnswerer answerer;
    // The reboot signal logs out at once, then empties and disables the list before any search.
    emit panel()->reboot();
    QCOMPARE(sdk->calls(Op::Logout).size(), 1);
    QCOMPARE(list()->rowCount(), 0);
    QVERIFY(!child<QListView>("listView")->isEnabled());
    // A late answer of the earlier search, still under the old address, arrives before the
    // new search: it is not where the camera is looked for.
    answer(cameraAnswer(u("192.0.2.100"), u("00:12:41:00:00:01")));
    // The search starts after the restart delay; other cameras answer first.
    QTest::qWait(60);
    QVERIFY(sdk->calls(Op::Login).isEmpty());
    // Only the answer that carries the connected camera's MAC, 00:12:41:00:00:01, may lead to a
    // login; this other camera's answer is passed over.
    answer(cameraAnswer(u("192.0.2.101"), u("00:12:41:00:00:02")));
    answer(cameraAnswer(u("192.0.2.120"), u("00:12:41:00:00:01")));
    QTRY_COMPARE(sdk->calls(Op::Login).size(), 1);
    // Exactly one login, at the address where the MAC answered.
    QCOMPARE(loginAddresses(*sdk), QStringList{u("192.0.2.120")});
    // One login only: making the found row current starts none of its own.
    QTest::qWait(50);
    QCOMPARE(sdk->calls(Op::Login).size(), 1);
    QCOMPARE(sdk->calls(Op::Logout).size(), 1);
    const QModelIndex current = child<QListView>("listView")->currentIndex();
    QCOMPARE(current.data().toString(), u("192.0.2.120"));
    QCOMPARE(child<QComboBox>("comboBox_ipAddress")->currentText(), u("192.0.2.120"));
    QVERIFY(answerer.seen().isEmpty());
    QTRY_VERIFY(windowFree());

    // Later clicks work as before.
    clickRow(u("192.0.2.101"));
    QCOMPARE(loginAddresses(*sdk).last(), u("192.0.2.101"));
}

void TestCameraSessionWindow::restartFoundAtTheWrittenAddress_data()
{
    QTest::addColumn<Records>("answers");
    QTest::addColumn<bool>("found");
    // The camera comes back without its MAC in its answer: the address just written is
    // where it is, when one device only answers there.
    QTest::newRow("alone at the written address") << Records{cameraAnswer(u("192.0.2.150"), QString())} << true;
    QTest::newRow("two devices there") << Records{cameraAnswer(u("192.0.2.150"), QString()),
                                                  cameraAnswer(u("192.0.2.150"), u("00:12:41:00:00:09"))}
                                       << false;
    QTest::newRow("elsewhere") << Records{cameraAnswer(u("192.0.2.151"), QString())} << false;
}

void TestCameraSessionWindow::restartFoundAtTheWrittenAddress()
{
    QFETCH(Records, answers);
    QFETCH(bool, found);
    connectedTo(2);
    ModalAnswerer answerer;
    // Replies are used in the order queued. In every row two boxes are answered before the search
    // ends. When the camera is not found, the third box, answered "Nie", is the not-found
    // question.
    answerer.queue(u("Tak"));
    answerer.queue(u("OK"));
    answerer.queue(u("Nie"));
    panel()->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->setText(u("192.0.2.150"));
    // Queued: the slot runs from the event loop that the following QTRY spins, so the boxes it
    // opens are answered while the test waits.
    QMetaObject::invokeMethod(panel(), "setNetWorkConfigInfo", Qt::QueuedConnection);
    // The panel must record the address written before the restart. The data rows then decide
    // whether a MAC-less answer there is taken as the camera.
    QTRY_COMPARE(panel()->writtenAddress(), u("192.0.2.150"));
    QTRY_COMPARE(sdk->calls(Op::Logout).size(), 1);
    QTest::qWait(60); // the search after the restart has started
    for (const Record &r : answers)
        answer(r);
    if (found) {
        // Found: the login goes to the written address and no third box appears.
        QTRY_COMPARE(loginAddresses(*sdk), QStringList{u("192.0.2.150")});
        QCOMPARE(answerer.seen().size(), 2);
    } else {
        // Not found: the third box is the not-found question and no login follows.
        QVERIFY(answerer.waitForBoxes(3, 5000));
        QCOMPARE(answerer.seen().at(2).title, u("Nie znaleziono kamery"));
        QVERIFY(sdk->calls(Op::Login).isEmpty());
    }
    QTRY_VERIFY(windowFree());
}

void TestCameraSessionWindow::restartNotFound()
{
    connectedTo(2);
    ModalAnswerer answerer;
    // The first not-found question is answered "Tak", which searches again; the second, "Nie",
    // gives up.
    answerer.queue(u("Tak"));
    answerer.queue(u("Nie"));
    emit panel()->reboot();
    QTest::qWait(60);
    // Only the other camera answers, so MAC 00:12:41:00:00:01 stays unfound and the question comes
    // after the look-up time.
    answer(cameraAnswer(u("192.0.2.101"), u("00:12:41:00:00:02")));
    QVERIFY(answerer.waitForBoxes(1, 5000));
    QCOMPARE(answerer.seen().first().title, u("Nie znaleziono kamery"));
    QCOMPARE(answerer.seen().first().text,
             u("Nie znaleziono kamery o adresie MAC 00-12-41-00-00-01.<br> Spróbować wyszukać kamerę ponownie?"));
    // "Tak" searched again; the camera stays away, "Nie" gives the window back.
    QTest::qWait(60);
    answer(cameraAnswer(u("192.0.2.101"), u("00:12:41:00:00:02")));
    QVERIFY(answerer.waitForBoxes(2, 5000));
    QTRY_VERIFY(windowFree());
    QVERIFY(sdk->calls(Op::Login).isEmpty());
    // Nothing is pending: a click logs in at once.
    clickRow(u("192.0.2.101"));
    QCOMPARE(loginAddresses(*sdk), QStringList{u("192.0.2.101")});
}

void TestCameraSessionWindow::restartWithoutAnyAnswer()
{
    make();
    enterCameraModeWith({cameraAnswer(u("192.0.2.100"), u("00:12:41:00:00:01"))});
    clickRow(u("192.0.2.100"));
    ModalAnswerer answerer(u("Nie"));
    emit panel()->reboot();
    // No camera answers at all: the look-up still ends in the question.
    QVERIFY(answerer.waitForBoxes(1, 5000));
    QCOMPARE(answerer.seen().first().title, u("Nie znaleziono kamery"));
    QTRY_VERIFY(windowFree());
}

void TestCameraSessionWindow::resetKeepingAddressAsksAfterRetries()
{
    connectedTo(1);
    ModalAnswerer answerer(u("Tak"));
    emit panel()->rebootAfterDefault();
    // Every search is answered by the camera under its old address: three more searches,
    // then the question.
    QElapsedTimer clock;
    clock.start();
    // Answers every 15 ms until the first box appears or 5 s pass. 15 ms is shorter than the
    // re-search and look-up delays set in initTestCase, so every search gets the old-address
    // answer.
    while (answerer.seen().isEmpty() && clock.elapsed() < 5000) {
        QTest::qWait(15);
        answer(cameraAnswer(u("192.0.2.100"), u("00:12:41:00:00:01")));
    }
    // The box is expected to be there already; the 100 ms only covers the moment the loop ended.
    QVERIFY(answerer.waitForBoxes(1, 100));
    QCOMPARE(answerer.seen().first().title, u("Kamera "));
    QCOMPARE(answerer.seen().first().text,
             u("Kamera o adresie MAC 00-12-41-00-00-01 nie zmieniła adresu IP<br>Czy połączyć mimo to?"));
    // "Tak" connects anyway, and the user has the window back.
    QTRY_COMPARE(loginAddresses(*sdk), QStringList{u("192.0.2.100")});
    QTRY_VERIFY(windowFree());
    QCOMPARE(child<QAction>("action_connect")->text(), u("Rozłącz"));
}

void TestCameraSessionWindow::closingLogsOutAndCleansUp()
{
    connectedTo(1);
    // Deleting the window directly lets the test read the calls its closing made: exactly a logout
    // of session 17, then the SDK cleanup. cleanup() later deletes a null pointer, which does
    // nothing.
    delete window;
    window = nullptr;
    const QList<FakeCameraSdk::Call> calls = sdk->calls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).op, Op::Logout);
    QCOMPARE(calls.at(0).loginId, 17L);
    QCOMPARE(calls.at(1).op, Op::Cleanup);
}

void TestCameraSessionWindow::sharedAddressLoginAsks()
{
    make();
    enterCameraModeWith({cameraAnswer(u("192.0.2.105"), u("00:12:41:00:00:05")),
                         cameraAnswer(u("192.0.2.105"), u("00:12:41:00:00:06")),
                         cameraAnswer(u("192.0.2.106"), u("00:12:41:00:00:07"))});
    auto *view = child<QListView>("listView");
    const auto chooseMac = [&](const QString &mac) {
        const QModelIndexList hits = list()->match(list()->index(0, 0), Qt::UserRole, mac, 1, Qt::MatchExactly);
        QVERIFY2(!hits.isEmpty(), qPrintable(mac));
        view->setCurrentIndex(hits.first());
        QTest::qWait(1);
        QTRY_VERIFY(windowFree());
    };
    ModalAnswerer answerer;
    answerer.queue(u("Nie"));
    chooseMac(u("00-12-41-00-00-06"));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().title, u("Konflikt adresów"));
    QCOMPARE(answerer.seen().first().icon, QMessageBox::Question);
    QCOMPARE(answerer.seen().first().text,
             u("Urządzeń z adresem IP 192.0.2.105 na liście: 2 (także 00-12-41-00-00-05).<br>Połączenie może trafić "
               "do dowolnego z nich. Czy połączyć mimo to?"));
    QVERIFY(loginAddresses(*sdk).isEmpty());

    // A click: the click itself and the selection change both reach the window; one
    // question, one login.
    answerer.queue(u("Tak"));
    const QModelIndexList other =
        list()->match(list()->index(0, 0), Qt::UserRole, u("00-12-41-00-00-05"), 1, Qt::MatchExactly);
    QVERIFY(!other.isEmpty());
    // Both the selection change and the clicked slot reach the window for this one choice. The
    // queued "Tak" must be used once, giving exactly one login.
    view->setCurrentIndex(other.first());
    QVERIFY(QMetaObject::invokeMethod(window, "reconnectToChosenCameraFromListView", Qt::DirectConnection));
    QTRY_VERIFY(windowFree());
    QTest::qWait(20);
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(loginAddresses(*sdk), QStringList{u("192.0.2.105")});

    // A camera alone on its address is not asked about.
    chooseMac(u("00-12-41-00-00-07"));
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(loginAddresses(*sdk), (QStringList{u("192.0.2.105"), u("192.0.2.106")}));
}

void TestCameraSessionWindow::rowMenuCopiesThePanelsLink()
{
    connectedTo(2);
    auto *view = child<QListView>("listView");
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The camera logged in to: the link exactly as the panel built it.
    QAction *copy = rowMenuAction(window, view, 0, "action_copyRtspLink");
    QVERIFY(copy);
    QCOMPARE(copy->text(), u("Kopiuj link RTSP"));
    QVERIFY(copy->isEnabled());
    QVERIFY(panel()->rtspLink().startsWith(u("rtsp://192.0.2.100:554/")));
    copy->trigger();
    QCOMPARE(clipboard->text(), panel()->rtspLink());
    // Another camera has no link yet: nothing to copy.
    clipboard->clear();
    copy = rowMenuAction(window, view, 1, "action_copyRtspLink");
    QVERIFY(copy);
    QVERIFY(!copy->isEnabled());
    copy->trigger();
    QVERIFY(clipboard->text().isEmpty());
}

QTEST_MAIN(TestCameraSessionWindow)
#include "tst_camerasessionwindow.moc"
