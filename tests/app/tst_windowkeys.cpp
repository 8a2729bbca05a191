// The window with the keyboard alone: F5 searches again, Ctrl+F goes to the filter, Enter
// on a row does what a click does, Esc closes the dialogs, and the panels' mnemonics reach
// their buttons and fields, each letter once per panel, in both languages.

#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "camera/changepassworddialog.h"
#include "camera/changeusernamedialog.h"
#include "camera/guichangedialog.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/vkaconfigwidget.h"
#include "support/testtext.h"
#include "support/ukdcpsample.h"
#include "support/windowsite.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTranslator>
#include <QtTest>

#include <memory>

// Drives MainConfigWindow by keyboard alone and checks where focus, rows and dialogs end up.
// initTestCase enters a network site held in m_site for the whole run; init builds, shows and
// activates a fresh window before each test, and cleanup deletes it. listTwoIntercoms pushes two
// sample answers straight into the window's searcher through its receivedData signal, so rows
// exist without any network reply. Widgets are found by object name, so a renamed widget in the
// form makes these tests fail rather than skip.
class TestWindowKeys : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void f5SearchesAgain();
    void f5WaitsWhileTheWindowIsBusy();
    void ctrlFGoesToTheFilter();
    void enterOnARowDoesWhatAClickDoes();
    void escClosesDialogs_data();
    void escClosesDialogs();
    void mnemonics_data();
    void mnemonics();
    void mnemonicReachesItsField();

private:
    void listTwoIntercoms();
    QListView *list() { return m_window->findChild<QListView *>(u("listView")); }
    // No object name is given, so this is whichever DeviceSearcherUKDCP child findChild meets
    // first.
    DeviceSearcherUKDCP *searcher() { return m_window->findChild<DeviceSearcherUKDCP *>(); }

    // Lives across every test and is released only in cleanupTestCase.
    std::unique_ptr<NetnsSite> m_site;
    // Owned here and null between tests; mnemonics may swap it for a new window, and cleanup
    // deletes whichever one is current.
    MainConfigWindow *m_window = nullptr;
};

void TestWindowKeys::initTestCase()
{
    // The window sends a WHO broadcast as it starts: only inside a namespace of our own.
    KDC_REQUIRE_NETNS();
    // A failure here stops the whole test case, so no window is ever built outside the site.
    QVERIFY(enterWindowSite(&m_site));
}

void TestWindowKeys::cleanupTestCase()
{
    m_site.reset();
}

void TestWindowKeys::init()
{
    setRunMode(2);
    setVideoEnabled(false);
    m_window = new MainConfigWindow;
    m_window->show();
    // Key clicks and QApplication::focusWidget only behave as for a user once the window is really
    // active, hence the wait below.
    QApplication::setActiveWindow(m_window);
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestWindowKeys::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestWindowKeys::listTwoIntercoms()
{
    emit searcher()->receivedData(sampleIntercomAt("192.0.2.20", "001a2b3c4d01"));
    emit searcher()->receivedData(sampleIntercomAt("192.0.2.30", "001a2b3c4d02"));
    QCOMPARE(list()->model()->rowCount(), 2);
}

void TestWindowKeys::f5SearchesAgain()
{
    listTwoIntercoms();
    // A search starts the list afresh; the answers to it come back from the network.
    QTest::keyClick(m_window, Qt::Key_F5);
    // Right after F5 the count must be 0: the two rows came from emitted signals, and no network
    // reply can arrive before this line.
    QCOMPARE(list()->model()->rowCount(), 0);
}

void TestWindowKeys::f5WaitsWhileTheWindowIsBusy()
{
    listTwoIntercoms();
    // Called by name, so the slot must stay a meta-method; invokeMethod returns false otherwise
    // and the QVERIFY fails.
    QVERIFY(QMetaObject::invokeMethod(m_window, "onShowWaitDialog"));
    QTest::keyClick(m_window, Qt::Key_F5);
    QCOMPARE(list()->model()->rowCount(), 2);
    // Puts the window back out of its busy state before cleanup deletes it.
    QVERIFY(QMetaObject::invokeMethod(m_window, "onHideWaitDialog"));
}

void TestWindowKeys::ctrlFGoesToTheFilter()
{
    list()->setFocus();
    auto *filter = m_window->findChild<QLineEdit *>(u("lineEdit_filter"));
    // The preset text is what Ctrl+F must select: if focus arrived without selecting it, typing
    // would give "1924d02".
    filter->setText(u("192"));
    QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), filter);
    // Typing replaces the filter at once.
    QTest::keyClicks(QApplication::focusWidget(), u("4d02"));
    QCOMPARE(filter->text(), u("4d02"));
}

void TestWindowKeys::enterOnARowDoesWhatAClickDoes()
{
    listTwoIntercoms();
    auto *ip = m_window->findChild<QWidget *>(u("vkaConfigWidget"))->findChild<QLineEdit *>(u("lineEdit_IPAddress"));
    // The same panel found again, typed this time so clearDeviceData can be called.
    auto *panel = m_window->findChild<VkaConfigWidget *>(u("vkaConfigWidget"));
    list()->setFocus();
    for (int row : {0, 1}) {
        list()->setCurrentIndex(list()->model()->index(row, 0));
        // The row's display text is its IP address, as the comparison with the panel's field
        // requires.
        const QString address = list()->currentIndex().data().toString();
        QCOMPARE(ip->text(), address);
        // Emptying the field makes the next check prove that the key refilled it, not the earlier
        // selection change.
        panel->clearDeviceData();
        QCOMPARE(ip->text(), QString());
        // Enter on the row fills the panel again, as a click on it would; so does the
        // keypad's Enter.
        if (row == 0)
            QTest::keyClick(list(), Qt::Key_Return);
        else
            QTest::keyClick(list(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(ip->text(), address);
    }
}

void TestWindowKeys::escClosesDialogs_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("password") << u("ChangePasswordDialog");
    QTest::newRow("user name") << u("ChangeUserNameDialog");
    QTest::newRow("display") << u("GuiChangeDialog");
}

void TestWindowKeys::escClosesDialogs()
{
    QFETCH(QString, dialog);
    QDialog *shown = nullptr;
    // Dialogs must already exist as the window's children; they are matched by their class name,
    // and the last match wins.
    for (QDialog *d : m_window->findChildren<QDialog *>())
        if (QString::fromLatin1(d->metaObject()->className()) == dialog)
            shown = d;
    QVERIFY(shown);
    QSignalSpy rejected(shown, &QDialog::rejected);
    QSignalSpy accepted(shown, &QDialog::accepted);
    shown->show();
    QApplication::setActiveWindow(shown);
    QVERIFY(QTest::qWaitForWindowActive(shown));
    // A dialog with no focusable child leaves focusWidget null, so the key then goes to the dialog
    // itself.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown, Qt::Key_Escape);
    QVERIFY(!shown->isVisible());
    // Esc must reject exactly once and never accept.
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(accepted.count(), 0);
}

void TestWindowKeys::mnemonics_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QStringList>("widgets");
    const QStringList camera{u("checkBox_enableDHCP"),
                             u("label_IPAddress"),
                             u("label_mask"),
                             u("label_gate"),
                             u("label_DNS_main"),
                             u("label_DNS_2"),
                             u("pushButton_sendConfig"),
                             u("pushButton_changePassword"),
                             u("pushButton_osdOff"),
                             u("pushButton_changeUserName"),
                             u("pushButton_defaultConfig")};
    const QStringList intercom{u("checkBox_enableDHCP"), u("label_IPAddress"),      u("label_mask"),
                               u("label_gate"),          u("label_DNS_main"),       u("checkBox_usrp"),
                               u("label_PBX"),           u("pushButton_sendConfig")};
    // Only "en" loads a translator; the "pl" rows check the texts the widgets carry without one.
    for (const char *language : {"pl", "en"}) {
        QTest::addRow("camera panel, %s", language) << u(language) << u("netConfigWidget") << camera;
        QTest::addRow("intercom panel, %s", language) << u(language) << u("vkaConfigWidget") << intercom;
    }
}

// Each of the panel's buttons, boxes and address labels has a letter of its own.
void TestWindowKeys::mnemonics()
{
    QFETCH(QString, language);
    QFETCH(QString, panel);
    QFETCH(QStringList, widgets);
    QTranslator translator;
    if (language == QLatin1String("en")) {
        QVERIFY(translator.load(u("vkaip-camera-config_en"), qEnvironmentVariable("KDC_BIN_DIR")));
        QCoreApplication::installTranslator(&translator);
        // Rebuilt so its texts come from the translator just installed; the new window is neither
        // shown nor activated, which reading texts does not need.
        delete m_window;
        m_window = new MainConfigWindow;
    }
    QWidget *root = m_window->findChild<QWidget *>(panel);
    QVERIFY(root);
    QHash<QString, QString> owners;
    for (const QString &name : widgets) {
        QObject *w = root->findChild<QObject *>(name);
        QVERIFY2(w, qPrintable(name));
        // Labels, check boxes and buttons all go through the generic "text" property; an object
        // without one gives an empty string and fails the check below.
        const QString text = w->property("text").toString();
        // The ampersand marks the letter: "&Brama" gives Alt+B, and a text without one gives an
        // empty sequence.
        const QKeySequence key = QKeySequence::mnemonic(text);
        QVERIFY2(!key.isEmpty(), qPrintable(name + u(": ") + text));
        // mnemonic upper-cases the letter, so "&b" and "&B" clash here.
        const QString letter = key.toString();
        QVERIFY2(!owners.contains(letter),
                 qPrintable(letter + u(" for both ") + owners.value(letter) + u(" and ") + name));
        owners.insert(letter, name);
    }
    QCoreApplication::removeTranslator(&translator);
}

void TestWindowKeys::mnemonicReachesItsField()
{
    listTwoIntercoms();
    // A row is chosen first, so the panel holds a device when the key is pressed.
    list()->setCurrentIndex(list()->model()->index(0, 0));
    auto *panel = m_window->findChild<QWidget *>(u("vkaConfigWidget"));
    auto *label = panel->findChild<QLabel *>(u("label_gate"));
    // The letter is read from the label, but focus must land on lineEdit_gate, the label's buddy.
    const QKeySequence key = QKeySequence::mnemonic(label->text());
    QVERIFY(!key.isEmpty());
    // Sent to the window rather than the panel, so the window has to resolve the shortcut.
    QTest::keySequence(m_window, key);
    QCOMPARE(QApplication::focusWidget(), panel->findChild<QWidget *>(u("lineEdit_gate")));
}

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
