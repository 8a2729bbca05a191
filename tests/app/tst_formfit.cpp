// Every form as a person sees it on a Linux desktop: in each run mode, in Polish and in
// English, at the desktop's font and a larger one, no text is cut, no word broken, every
// input field has an accessible name, the device list keeps each MAC on one line, and the
// Tab key walks each form in reading order.

#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "camera/changepassworddialog.h"
#include "camera/changeusernamedialog.h"
#include "camera/guichangedialog.h"
#include "discovery/devicelistroles.h"
#include "intercom/devicesearcherukdcp.h"
#include "support/testtext.h"
#include "support/textclipcheck.h"
#include "support/ukdcpsample.h"
#include "support/windowsite.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLayout>
#include <QListView>
#include <QScrollBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// The desktop's font here, and a larger one a person may choose.
constexpr int DesktopPointSize = 9;

// Builds an intercom record from the sample at the given address and MAC, with the chosen model
// and writeUnlock value. Mask and gateway are set to the widest dotted texts, so any field too
// narrow for them is reported as cut.
Ukdcp::DeviceRecord intercom(const char *ip, const char *mac, quint8 model, quint8 writeUnlock)
{
    Ukdcp::DeviceRecord record = sampleIntercomAt(ip, mac);
    Ukdcp::DeviceInfo &d = record.info;
    d.model = model;
    d.writeUnlock = writeUnlock;
    // The widest values the fields show.
    d.netmask = Ukdcp::ipv4TextToBytes(u("255.255.255.255"));
    d.gateway = Ukdcp::ipv4TextToBytes(u("198.151.200.254"));
    return record;
}

// Walks nextInFocusChain from top, keeping only visible, enabled widgets in top's window that take
// Tab focus. The walk stops after 500 steps, so a chain that never comes back to top still ends.
QStringList tabChain(QWidget *top)
{
    // The widgets Tab reaches, in the order it reaches them, from the first one in the chain.
    QStringList names;
    QWidget *w = top;
    for (int i = 0; i < 500; ++i) {
        w = w->nextInFocusChain();
        if (w == top)
            break;
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->window() != top)
            continue;
        // The buttons of a button box have no names of their own; the box stands for them.
        QString name = w->objectName();
        // A button box's unnamed buttons are listed under the box's name. A name equal to the
        // previous one is dropped, so a box with OK and Cancel appears once. Names starting with
        // "qt_" are skipped.
        if (name.isEmpty() && qobject_cast<QDialogButtonBox *>(w->parentWidget()))
            name = w->parentWidget()->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && (names.isEmpty() || names.last() != name))
            names << name;
    }
    return names;
}

} // namespace

class TestFormFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void walk_data();
    void walk();
    void listRowsKeepMacOnOneLine_data();
    void listRowsKeepMacOnOneLine();
    void listRowsExposeTheirText();
    void tabOrder_data();
    void tabOrder();

private:
    void setLanguage(const QString &language);
    void makeWindow(int runMode);
    QWidget *showForm(const QString &form);

    // The network namespace entered in initTestCase, kept for the whole run and released in
    // cleanupTestCase.
    std::unique_ptr<NetnsSite> m_site;
    // The English translator while English is in use; empty for Polish, where none is installed.
    std::unique_ptr<QTranslator> m_translator;
    // The current test's window. cleanup deletes it, so each test builds its own with makeWindow.
    MainConfigWindow *m_window = nullptr;
    // The desktop font, set again after every test so a larger font from one row doesn't carry
    // into the next.
    QFont m_desktopFont;
};

void TestFormFit::initTestCase()
{
    // The window sends a WHO broadcast as it starts: only inside a namespace of our own.
    KDC_REQUIRE_NETNS();
    // enterWindowSite fills m_site; if it fails, no test runs outside the namespace.
    QVERIFY(enterWindowSite(&m_site));
    m_desktopFont = QFont(u("DejaVu Sans"), DesktopPointSize);
    // Every English row loads this file in setLanguage, so a missing file is reported once here
    // rather than in each row.
    QVERIFY2(QFileInfo::exists(qEnvironmentVariable("KDC_BIN_DIR") + u("/vkaip-camera-config_en.qm")),
             "the English translation is built into build/bin");
}

void TestFormFit::cleanupTestCase()
{
    m_site.reset();
}

// Undoes what a test may change: it deletes the window and goes back to Polish, the desktop font
// and run mode 2, in that order.
void TestFormFit::cleanup()
{
    delete m_window;
    m_window = nullptr;
    setLanguage(u("pl"));
    QApplication::setFont(m_desktopFont);
    setRunMode(2);
}

void TestFormFit::setLanguage(const QString &language)
{
    // The old translator is removed before any new one is installed, so at most one is active; for
    // "pl" nothing more is done.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    if (language == QLatin1String("en")) {
        m_translator = std::make_unique<QTranslator>();
        QVERIFY(m_translator->load(u("vkaip-camera-config_en"), qEnvironmentVariable("KDC_BIN_DIR")));
        QCoreApplication::installTranslator(m_translator.get());
    }
}

// Run mode and video are set before the window is built. The window is then shown and waited on
// until exposed, so the sizes measured later are those on screen. A failed wait returns early, so
// m_window may hold a window that isn't exposed.
void TestFormFit::makeWindow(int runMode)
{
    setRunMode(runMode);
    setVideoEnabled(false);
    m_window = new MainConfigWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// Shows one form of the program as the program shows it, filled where it can be, and
// returns its window.
QWidget *TestFormFit::showForm(const QString &form)
{
    // Searcher and list are looked up by type and name; the camera panel uses neither.
    auto *searcher = m_window->findChild<DeviceSearcherUKDCP *>();
    auto *list = m_window->findChild<QListView *>(u("listView"));
    if (form == QLatin1String("camera panel")) {
        // Triggering the camera action switches the window to the camera panel, and the 20 ms wait
        // lets the switch's events run.
        m_window->findChild<QAction *>(u("actionKamery"))->trigger();
        QTest::qWait(20);
        return m_window;
    }
    // An intercom whose writing is locked fills every field and the long locked-write text.
    emit searcher->receivedData(intercom("198.151.200.254", "0a1b2c3d4e5f", Ukdcp::ModelLrbIpM1, 0));
    emit searcher->receivedData(intercom("192.0.2.7", "001a2b3c4d5e", Ukdcp::ModelVkaIpR4, 1));
    // Selecting row 0 fills the intercom panel from that device, and each dialog is then shown
    // over this state.
    list->setCurrentIndex(list->model()->index(0, 0));
    if (form == QLatin1String("intercom panel"))
        return m_window;
    // The dialogs are found among the window's children by type, and the wait dialog by object
    // name. An unknown form name, a dialog that isn't found, or one that is never exposed gives
    // nullptr, which walk reports with the form's name.
    QDialog *dialog = nullptr;
    if (form == QLatin1String("password dialog"))
        dialog = m_window->findChild<ChangePasswordDialog *>();
    else if (form == QLatin1String("user name dialog"))
        dialog = m_window->findChild<ChangeUserNameDialog *>();
    else if (form == QLatin1String("display dialog"))
        dialog = m_window->findChild<GuiChangeDialog *>();
    else if (form == QLatin1String("wait dialog"))
        dialog = m_window->findChild<QDialog *>(u("DialogForWait"));
    if (!dialog)
        return nullptr;
    dialog->show();
    if (!QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    return dialog;
}

void TestFormFit::walk_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("runMode");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("pointSize");
    // Six forms, three run modes, two languages and two sizes give 72 rows, each named like "wait
    // dialog, service, en, 11 pt". The index into modes is the run mode passed to makeWindow.
    const char *forms[] = {"intercom panel",   "camera panel",   "password dialog",
                           "user name dialog", "display dialog", "wait dialog"};
    const char *modes[] = {"normal", "service", "full options"};
    for (const char *form : forms)
        for (int mode = 0; mode < 3; ++mode)
            for (const char *language : {"pl", "en"})
                for (int size : {DesktopPointSize, 11})
                    QTest::addRow("%s, %s, %s, %d pt", form, modes[mode], language, size)
                        << u(form) << mode << u(language) << size;
}

void TestFormFit::walk()
{
    QFETCH(QString, form);
    QFETCH(int, runMode);
    QFETCH(QString, language);
    QFETCH(int, pointSize);
    // Language and font are set before makeWindow, so the window is built with the translated
    // texts and the chosen font.
    setLanguage(language);
    QApplication::setFont(QFont(u("DejaVu Sans"), pointSize));
    makeWindow(runMode);
    QWidget *top = showForm(form);
    QVERIFY2(top, qPrintable(form));
    // Pending layout and paint events run first, so TextClipCheck measures the form as it is
    // shown. Its findings, one per line, become the failure message.
    QCoreApplication::processEvents();
    const QStringList findings = TextClipCheck::findings(top);
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
}

void TestFormFit::listRowsKeepMacOnOneLine_data()
{
    QTest::addColumn<int>("pointSize");
    QTest::addColumn<int>("rows");
    // The row counts sit on either side of the scroll bar, which the test expects only above 10
    // rows.
    QTest::newRow("desktop font, a few rows") << DesktopPointSize << 2;
    QTest::newRow("desktop font, with a scroll bar") << DesktopPointSize << 40;
    QTest::newRow("11 pt, with a scroll bar") << 11 << 40;
}

// Each row reads model, address, "MAC: " and the MAC, the MAC on one line, whether or not the
// list shows a scroll bar.
void TestFormFit::listRowsKeepMacOnOneLine()
{
    QFETCH(int, pointSize);
    QFETCH(int, rows);
    QApplication::setFont(QFont(u("DejaVu Sans"), pointSize));
    makeWindow(0);
    auto *searcher = m_window->findChild<DeviceSearcherUKDCP *>();
    for (int i = 0; i < rows; ++i) {
        const QByteArray ip = "198.151.200." + QByteArray::number(100 + i);
        const QByteArray mac = "0a1b2c3d4e" + QByteArray::number(10 + i);
        emit searcher->receivedData(intercom(ip.constData(), mac.constData(), Ukdcp::ModelVkaIpR4, 1));
    }
    auto *list = m_window->findChild<QListView *>(u("listView"));
    // QTRY_COMPARE polls until the model has taken every row.
    QTRY_COMPARE(list->model()->rowCount(), rows);
    QCoreApplication::processEvents();
    QCOMPARE(list->verticalScrollBar()->isVisible(), rows > 10);
    // Only every seventh row, 0, 7, 14 and so on, is measured.
    for (int r = 0; r < rows; r += 7) {
        const QModelIndex index = list->model()->index(r, 0);
        const QRect rect = list->visualRect(index);
        const QString macLine = u("MAC: ") + index.data(DeviceListRole::Mac).toString();
        // "MAC: " and the MAC, measured in the list's font, must fit the row's width, or the line
        // would wrap or be cut.
        const int macWidth = list->fontMetrics().horizontalAdvance(macLine);
        QVERIFY2(macWidth <= rect.width(), qPrintable(QStringLiteral("row %1: \"%2\" needs %3 px, the row has %4 px")
                                                          .arg(r)
                                                          .arg(macLine)
                                                          .arg(macWidth)
                                                          .arg(rect.width())));
        // The row is as high as its three lines.
        QVERIFY2(rect.height() >= 3 * list->fontMetrics().lineSpacing(), qPrintable(QString::number(rect.height())));
    }
}

void TestFormFit::listRowsExposeTheirText()
{
    makeWindow(0);
    auto *searcher = m_window->findChild<DeviceSearcherUKDCP *>();
    emit searcher->receivedData(intercom("192.0.2.7", "001a2b3c4d5e", Ukdcp::ModelVkaIpR4, 1));
    auto *list = m_window->findChild<QListView *>(u("listView"));
    QTRY_COMPARE(list->model()->rowCount(), 1);
    // The list itself must have an accessible name. Its first row's name must hold the model, the
    // address and the MAC in dashed form.
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    QVERIFY(view);
    QVERIFY(!view->text(QAccessible::Name).isEmpty());
    QAccessibleInterface *row = view->child(0);
    QVERIFY(row);
    const QString text = row->text(QAccessible::Name);
    for (const QString &part : {u("VKA.IP R4"), u("192.0.2.7"), u("00-1a-2b-3c-4d-5e")})
        QVERIFY2(text.contains(part), qPrintable(text));
}

// Each order lists the names Tab must reach, starting from the filter field. The connection fields
// appear only in the run mode 2 rows, and the camera row ends with the log.
void TestFormFit::tabOrder_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<int>("runMode");
    QTest::addColumn<QStringList>("order");
    const QStringList list{u("lineEdit_filter"), u("listView"), u("pushButton_refresh"), u("pushButton_exportList")};
    const QStringList connection{u("comboBox_ipAddress"), u("lineEdit_port"), u("lineEdit_userName"),
                                 u("lineEdit_pass")};
    const QStringList intercom{u("checkBox_enableDHCP"), u("lineEdit_IPAddress"),    u("lineEdit_mask"),
                               u("lineEdit_gate"),       u("lineEdit_DNS_main"),     u("checkBox_usrp"),
                               u("lineEdit_PBX"),        u("pushButton_sendConfig"), u("pushButton_MAC")};
    QTest::newRow("intercom panel, normal") << u("intercom panel") << 0 << list + intercom;
    QTest::newRow("intercom panel, full options")
        << u("intercom panel") << 2 << list + connection + intercom + QStringList{u("plainTextEdit_log")};
    QTest::newRow("camera panel, full options") << u("camera panel") << 2
                                                << list + connection +
                                                       QStringList{u("checkBox_enableDHCP"),
                                                                   u("lineEdit_IPAddress"),
                                                                   u("lineEdit_mask"),
                                                                   u("lineEdit_gate"),
                                                                   u("lineEdit_DNS_main"),
                                                                   u("lineEdit_DNS_2"),
                                                                   u("pushButton_sendConfig"),
                                                                   u("pushButton_changePassword"),
                                                                   u("pushButton_osdOff"),
                                                                   u("pushButton_changeUserName"),
                                                                   u("pushButton_defaultConfig"),
                                                                   u("lineEdit_SN"),
                                                                   u("pushButton_SN"),
                                                                   u("lineEdit_MAC_wholeAddress"),
                                                                   u("pushButton_MAC"),
                                                                   u("lineEdit_accessLink"),
                                                                   u("pushButton_linkToCamera"),
                                                                   u("plainTextEdit_log")};
    QTest::newRow("user name dialog") << u("user name dialog") << 2 << QStringList{u("lineEdit"), u("buttonBox")};
    QTest::newRow("display dialog") << u("display dialog") << 2
                                    << QStringList{u("checkBox_showTime"), u("checkBox_showTitle"), u("buttonBox")};
    QTest::newRow("password dialog") << u("password dialog") << 2
                                     << QStringList{u("lineEdit_oldPassword"), u("lineEdit_newPassword"),
                                                    u("lineEdit_newPassword_repeat"), u("buttonBox")};
}

// Tab walks a form top to bottom and left to right, and reaches every field.
void TestFormFit::tabOrder()
{
    QFETCH(QString, form);
    QFETCH(int, runMode);
    QFETCH(QStringList, order);
    makeWindow(runMode);
    QWidget *top = showForm(form);
    QVERIFY(top);
    // invokeMethod returns false if setFieldsEnabled can't be called by name, which fails the test
    // here rather than at the comparison.
    if (form == QLatin1String("camera panel")) {
        // As after a login: every field of the panel open to the keyboard.
        QWidget *panel = m_window->findChild<QWidget *>(u("netConfigWidget"));
        panel->setEnabled(true);
        QVERIFY(QMetaObject::invokeMethod(panel, "setFieldsEnabled", Q_ARG(bool, true)));
    }
    QStringList chain = tabChain(top);
    // The chain is rotated to start at order's first name and cut to order's length. With a chain
    // [a, b, c, d] and order [c, d, a], first is 2 and the list compared is [c, d, a]; a missing
    // first name fails with the whole chain printed.
    const int first = chain.indexOf(order.first());
    QVERIFY2(first >= 0, qPrintable(chain.join(u(", "))));
    chain = (chain.mid(first) + chain.mid(0, first)).mid(0, order.size());
    QCOMPARE(chain, order);
}

QTEST_MAIN(TestFormFit)
#include "tst_formfit.moc"
