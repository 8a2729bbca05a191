/*
 * Tests the password, user-name and display dialogs against a fake camera SDK that is installed as
 * the backend. Each test gets a fresh fake SDK, a scoped backend pointing at it, an accounts
 * manager and a parent panel from init, and cleanup tears them down in reverse order. A test fills
 * the widgets and presses OK through the button box. BoxAnswerer polls for the modal message box
 * the dialog opens, records it and clicks it so the dialog's handler can return. The test then
 * checks the recorded boxes, the writes the fake SDK logged, the signals caught by QSignalSpy and
 * what is left in the fields.
 */
#include "camera/accountsmanager.h"
#include "camera/camerasdk.h"
#include "camera/changepassworddialog.h"
#include "camera/changeusernamedialog.h"
#include "camera/guichangedialog.h"
#include "support/camerafixtures.h"
#include "support/fakecamerasdk.h"
#include "support/formcheck.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Answers message boxes as a user would: waits for the active modal box, notes what it
// says and presses its button.
class BoxAnswerer : public QObject
{
public:
    // A snapshot of one message box, taken before its button is clicked because the box may close
    // or be deleted after that; buttons holds the number of buttons, not their kinds.
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
        QWidget *parent = nullptr;
    };

    // The 10 ms timer fires only while an event loop runs, such as the one inside a message box
    // opened by pressing OK. That nested loop is what lets poll find and close the box, so pressOk
    // returns.
    BoxAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }

    // The answered boxes, in the order they appeared.
    QList<Box> boxes;

private:
    void poll()
    {
        // Only a message box that is the active modal widget counts, so an open dialog that is not
        // a message box is never clicked.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box can stay active for a tick or two after its click, and m_last stops it from being
        // recorded and clicked twice.
        if (!box || box == m_last)
            return;
        m_last = box;
        boxes << Box{box->windowTitle(), box->text(), box->icon(), box->buttons().size(), box->parentWidget()};
        // The default button is preferred, then the first button. A box with no buttons is
        // recorded but left open.
        QAbstractButton *button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
        if (button)
            button->click();
    }

    QTimer m_timer;
    // A QPointer becomes null when its box is deleted, so a later box created at the same address
    // is still seen as new.
    QPointer<QMessageBox> m_last;
};

// Searches the whole tree below parent by object name. Q_ASSERT stops only debug builds, so a
// misspelt name gives a null pointer in release.
template <typename W> W *child(QWidget *parent, const char *name)
{
    W *w = parent->findChild<W *>(QString::fromLatin1(name));
    Q_ASSERT(w);
    return w;
}

// If the dialog's accept path opens a message box, this click returns only after a running
// BoxAnswerer has closed it.
void pressOk(QDialog *dialog)
{
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class TestCameraDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void formsHaveTheirTextsAndSizes();
    void nothingHappensWithoutManager();
    void passwordDialog_data();
    void passwordDialog();
    void userNameDialog_data();
    void userNameDialog();
    void displayDialogShowsFlagsAsRead();
    void displayDialogSave_data();
    void displayDialogSave();

private:
    void loginAs(const QString &user);

    // Declared in the order init creates them; the backend holds a pointer to the fake SDK.
    std::unique_ptr<FakeCameraSdk> m_sdk;
    std::unique_ptr<ScopedCameraSdkBackend> m_installed;
    std::unique_ptr<AccountsManager> m_manager;
    std::unique_ptr<QWidget> m_panel;
};

void TestCameraDialogs::init()
{
    m_sdk = std::make_unique<FakeCameraSdk>();
    m_installed = std::make_unique<ScopedCameraSdkBackend>(m_sdk.get());
    m_manager = std::make_unique<AccountsManager>();
    m_panel = std::make_unique<QWidget>();
}

// Reverse of init, so the manager and the backend are gone before the fake SDK they point at is
// destroyed.
void TestCameraDialogs::cleanup()
{
    m_panel.reset();
    m_manager.reset();
    m_installed.reset();
    m_sdk.reset();
}

// Loads the account list through the manager with login id 3 and marks user as the logged-in
// account. clearCalls then drops that read, so later checks see only the calls the dialog made.
void TestCameraDialogs::loginAs(const QString &user)
{
    // "admin" has the empty password, "jan" has "abc".
    const QByteArray accounts = CameraFixture::accountsBlock({{"admin", CameraBlock::passwordDigest(""), "user", {}},
                                                              {"jan", CameraBlock::passwordDigest("abc"), "user", {}}});
    m_sdk->queueReadReply(CameraSdk::CmdAccounts, {1, accounts});
    QVERIFY(m_manager->getAllUsersInfo(3, user));
    m_sdk->clearCalls();
}

// Checks the designed forms: titles, fixed sizes, window flags, label texts with mnemonics
// removed, masked password fields with a fixed 120 px width, and an OK/Cancel box.
void TestCameraDialogs::formsHaveTheirTextsAndSizes()
{
    ChangePasswordDialog password(m_panel.get());
    QCOMPARE(password.windowTitle(), QStringLiteral("Dialog"));
    QCOMPARE(password.size(), QSize(260, 129));
    QVERIFY(!(password.windowFlags() & Qt::WindowContextHelpButtonHint));
    QVERIFY(password.windowFlags() & Qt::WindowTitleHint);
    QCOMPARE(FormCheck::withoutMnemonic(child<QLabel>(&password, "label_oldPassword")->text()),
             QStringLiteral("Stare hasło"));
    QCOMPARE(FormCheck::withoutMnemonic(child<QLabel>(&password, "label_newPassword")->text()),
             QStringLiteral("Nowe hasło"));
    QCOMPARE(FormCheck::withoutMnemonic(child<QLabel>(&password, "label_newPassword_repeat")->text()),
             QStringLiteral("powtórz nowe hasło"));
    for (const char *name : {"lineEdit_oldPassword", "lineEdit_newPassword", "lineEdit_newPassword_repeat"}) {
        QLineEdit *edit = child<QLineEdit>(&password, name);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(edit->minimumWidth(), 120);
        QCOMPARE(edit->maximumWidth(), 120);
    }
    const auto buttons = child<QDialogButtonBox>(&password, "buttonBox")->standardButtons();
    QCOMPARE(buttons, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    ChangeUserNameDialog name(m_panel.get());
    QCOMPARE(name.size(), QSize(218, 92));
    QCOMPARE(FormCheck::withoutMnemonic(child<QLabel>(&name, "label")->text()),
             QStringLiteral("Nowa nazwa użytkownika:"));
    QCOMPARE(child<QLineEdit>(&name, "lineEdit")->echoMode(), QLineEdit::Normal);

    GuiChangeDialog display(m_panel.get());
    QCOMPARE(display.size(), QSize(186, 112));
    QCOMPARE(FormCheck::withoutMnemonic(child<QCheckBox>(&display, "checkBox_showTime")->text()),
             QStringLiteral("wyświetl zegar"));
    QCOMPARE(FormCheck::withoutMnemonic(child<QCheckBox>(&display, "checkBox_showTitle")->text()),
             QStringLiteral("wyświetl tytuł kanału"));
}

// When no accounts manager is set, OK only hides each dialog. No box appears, no SDK call is made,
// and the display dialog keeps the checkbox the test set because it has nothing to read from.
void TestCameraDialogs::nothingHappensWithoutManager()
{
    BoxAnswerer answerer;
    ChangePasswordDialog password(m_panel.get());
    ChangeUserNameDialog name(m_panel.get());
    GuiChangeDialog display(m_panel.get());
    child<QLineEdit>(&name, "lineEdit")->setText(QStringLiteral("x"));
    child<QCheckBox>(&display, "checkBox_showTime")->setChecked(true);
    // Registered before the loop because the display dialog logs this warning once, when it is
    // shown.
    QTest::ignoreMessage(QtWarningMsg, "GuiChangeDialog::showEvent : accountManager == nullptr");
    for (QDialog *d :
         {static_cast<QDialog *>(&password), static_cast<QDialog *>(&name), static_cast<QDialog *>(&display)}) {
        d->show();
        pressOk(d);
        QVERIFY(d->isHidden());
    }
    // Gives the 10 ms poller several ticks, so a box that came late would still be recorded before
    // the check.
    QTest::qWait(50);
    QVERIFY(answerer.boxes.isEmpty());
    QVERIFY(m_sdk->calls().isEmpty());
    QVERIFY(child<QCheckBox>(&display, "checkBox_showTime")->isChecked());
}

// sent means a change-password write went out, cleared means all three fields were emptied, and
// announced means passwordChanged was emitted and the box is an information box rather than a
// warning.
void TestCameraDialogs::passwordDialog_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<long>("result");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<bool>("announced");
    const QString wrongTitle = QStringLiteral("Niepoprawne hasło");
    const QString wrongText = QStringLiteral("Wpisano niepoprawne hasło. Popraw pole starego hasła.");
    // A wrong old password is rejected before anything is sent, and the fields keep what was
    // typed.
    QTest::newRow("wrong old password") << "jan"
                                        << "abd"
                                        << "n1"
                                        << "n1" << 1L << wrongTitle << wrongText << false << false << false;
    // The first account's password is not the one being changed.
    QTest::newRow("first account's password") << "jan"
                                              << ""
                                              << "n1"
                                              << "n1" << 1L << wrongTitle << wrongText << false << false << false;
    // The new passwords differ only in case, so the comparison is case-sensitive.
    QTest::newRow("new passwords differ")
        << "jan"
        << "abc"
        << "Nowe1"
        << "nowe1" << 1L << QStringLiteral("Błąd w haśle")
        << QStringLiteral("Obydwa pola z nowym hasłem powinny zawierać ten sam ciąg znaków. Popraw pola nowego hasła.")
        << false << false << false;
    QTest::newRow("changed") << "jan"
                             << "abc"
                             << "nowe"
                             << "nowe" << 1L << QStringLiteral("Zmieniono hasło")
                             << QStringLiteral("Hasło zostało zmienione pomyślnie.") << true << true << true;
    // Empty old and new passwords go through for an account whose stored password is empty.
    QTest::newRow("empty passwords") << "admin"
                                     << ""
                                     << ""
                                     << "" << 1L << QStringLiteral("Zmieniono hasło")
                                     << QStringLiteral("Hasło zostało zmienione pomyślnie.") << true << true << true;
    // A refused write still clears the fields but emits nothing. The warning adds the raw result
    // after "Return =".
    QTest::newRow("camera refuses") << "jan"
                                    << "abc"
                                    << "nowe"
                                    << "nowe" << long(CameraSdk::ErrorOldPassword) << QStringLiteral("Błąd")
                                    << QStringLiteral("Coś poszło nie tak, hasła nie zmieniono. Return = -11305")
                                    << true << true << false;
    // Result 2 is handled as a failure like the refusal above. Among the results tried here, only
    // 1 counts as success.
    QTest::newRow("result 2") << "jan"
                              << "abc"
                              << "nowe"
                              << "nowe" << 2L << QStringLiteral("Błąd")
                              << QStringLiteral("Coś poszło nie tak, hasła nie zmieniono. Return = 2") << true << true
                              << false;
}

void TestCameraDialogs::passwordDialog()
{
    QFETCH(QString, user);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repeat);
    QFETCH(long, result);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    QFETCH(bool, cleared);
    QFETCH(bool, announced);
    loginAs(user);
    m_sdk->setWriteResult(CameraSdk::CmdChangePassword, result);
    ChangePasswordDialog dialog(m_panel.get());
    dialog.setAccountsManager(m_manager.get());
    QSignalSpy changed(&dialog, &ChangePasswordDialog::passwordChanged);
    QLineEdit *oldEdit = child<QLineEdit>(&dialog, "lineEdit_oldPassword");
    QLineEdit *newEdit = child<QLineEdit>(&dialog, "lineEdit_newPassword");
    QLineEdit *repeatEdit = child<QLineEdit>(&dialog, "lineEdit_newPassword_repeat");
    oldEdit->setText(oldPassword);
    newEdit->setText(newPassword);
    repeatEdit->setText(repeat);
    dialog.show();

    // Created after show so that its poller is running while the dialog is open. It starts acting
    // once pressOk opens a box's event loop.
    BoxAnswerer answerer;
    pressOk(&dialog);
    // The dialog closes in every row, including the rejected ones.
    QVERIFY(dialog.isHidden());
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, title);
    QCOMPARE(answerer.boxes[0].text, text);
    QCOMPARE(answerer.boxes[0].parent, &dialog);
    QCOMPARE(answerer.boxes[0].buttons, 1);
    QCOMPARE(answerer.boxes[0].icon, announced ? QMessageBox::Information : QMessageBox::Warning);

    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QCOMPARE(writes.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(writes[0].command, 8);
        // The account name fills bytes 0–31 padded with zeros. For "jan" that is 3 bytes and 29
        // zeros.
        QCOMPARE(writes[0].data.mid(0, 32), user.toUtf8().leftJustified(32, '\0'));
        // Bytes 64–95 carry the new password's digest, padded the same way, not the plain text.
        QCOMPARE(writes[0].data.mid(64, 32), CameraBlock::passwordDigest(newPassword.toUtf8()).leftJustified(32, '\0'));
    }
    QCOMPARE(changed.count(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(changed.at(0).at(0).toString(), newPassword);
    QCOMPARE(oldEdit->text(), cleared ? QString() : oldPassword);
    QCOMPARE(newEdit->text(), cleared ? QString() : newPassword);
    QCOMPARE(repeatEdit->text(), cleared ? QString() : repeat);
}

// sent is the expected 32-byte name field, and an empty one means no write at all. left is the
// text the edit should still hold afterwards.
void TestCameraDialogs::userNameDialog_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<long>("result");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("left");
    QTest::addColumn<bool>("announced");
    const QString sameTitle = QStringLiteral("Brak zmian");
    const QString sameText = QStringLiteral("Podana nazwa jest identyczna z poprzednią. Nie dokonano zmian.");
    // Both rows count as no change once spaces and tabs are trimmed, so nothing is written and the
    // edit is cleared.
    QTest::newRow("unchanged") << "jan" << 1L << sameTitle << sameText << QByteArray() << "" << false;
    QTest::newRow("unchanged but for blanks")
        << "  jan \t" << 1L << sameTitle << sameText << QByteArray() << "" << false;
    // The camera gets the trimmed "janek". The edit is cleared and the signal still carries the
    // text as typed.
    QTest::newRow("renamed") << " janek " << 1L << QStringLiteral("Zmieniono nazwę użytkownika")
                             << QStringLiteral("Nazwa użytkownika została zmieniona pomyślnie.") << QByteArray("janek")
                             << "" << true;
    // On a refusal the edit keeps the text exactly as typed, blanks included.
    QTest::newRow("camera refuses") << " janek " << long(CameraSdk::ErrorAccountExists) << QStringLiteral("Błąd")
                                    << QStringLiteral(
                                           "Coś poszło nie tak, nie zmieniono nazwy użytkownika. Return = -11302")
                                    << QByteArray("janek") << " janek " << false;
    // 32 ASCII 'n' make 32 UTF-8 bytes, one over the 31-byte limit the message states, so nothing
    // is sent and the text stays. The limit counts encoded bytes, not characters.
    QTest::newRow("too long for the camera")
        << QString(32, QLatin1Char('n')) << 1L << QStringLiteral("Za długa nazwa")
        << QStringLiteral("Nazwa użytkownika może mieć najwyżej 31 bajtów (polskie "
                          "litery zajmują po 2 bajty). Skróć nazwę i spróbuj ponownie.")
        << QByteArray() << QString(32, QLatin1Char('n')) << false;
}

void TestCameraDialogs::userNameDialog()
{
    QFETCH(QString, typed);
    QFETCH(long, result);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    QFETCH(QString, left);
    QFETCH(bool, announced);
    loginAs(QStringLiteral("jan"));
    m_sdk->setWriteResult(CameraSdk::CmdRenameAccount, result);
    ChangeUserNameDialog dialog(m_panel.get());
    dialog.setAccountsManager(m_manager.get());
    QSignalSpy changed(&dialog, &ChangeUserNameDialog::userNameChanged);
    QLineEdit *edit = child<QLineEdit>(&dialog, "lineEdit");
    edit->setText(typed);
    dialog.show();

    BoxAnswerer answerer;
    pressOk(&dialog);
    // Unlike the password test, this one does not check whether the dialog hid.
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, title);
    QCOMPARE(answerer.boxes[0].text, text);
    QCOMPARE(answerer.boxes[0].parent, &dialog);
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    QCOMPARE(writes.size(), sent.isEmpty() ? 0 : 1);
    if (!sent.isEmpty()) {
        // Only the first 32 bytes, the name field, are compared.
        QCOMPARE(writes[0].command, 3);
        QCOMPARE(writes[0].data.mid(0, 32), sent.leftJustified(32, '\0'));
    }
    QCOMPARE(changed.count(), announced ? 1 : 0);
    if (announced)
        QCOMPARE(changed.at(0).at(0).toString(), typed); // as typed; the camera got it trimmed
    QCOMPARE(edit->text(), left);
}

// The dialog takes its checkboxes from what the manager read, not from their state before show.
// Cancel writes nothing, and the next show puts the read values back.
void TestCameraDialogs::displayDialogShowsFlagsAsRead()
{
    // All zeros except the show-time byte, so show-title reads as off.
    QByteArray b(CameraDisplay::SizeB, '\0');
    b[CameraDisplay::ShowTimeOffset] = 1;
    m_sdk->setReadReply(CameraSdk::CmdDisplay, {1, b});
    QVERIFY(m_manager->getGuiInfo(3));
    GuiChangeDialog dialog(m_panel.get());
    dialog.setAccountsManager(m_manager.get());
    QCheckBox *time = child<QCheckBox>(&dialog, "checkBox_showTime");
    QCheckBox *title = child<QCheckBox>(&dialog, "checkBox_showTitle");
    // Checked before show only to prove that show overwrites it.
    title->setChecked(true);
    dialog.show();
    QVERIFY(time->isChecked());
    QVERIFY(!title->isChecked());
    // A cancelled edit leaves nothing behind for the next showing.
    time->setChecked(false);
    title->setChecked(true);
    child<QDialogButtonBox>(&dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
    QVERIFY(dialog.isHidden());
    QVERIFY(m_sdk->calls(FakeCameraSdk::Op::Write).isEmpty());
    dialog.show();
    QVERIFY(time->isChecked());
    QVERIFY(!title->isChecked());
}

// firstResult is the answer scripted for CmdDisplayShort writes, and restartAccepted is the answer
// to the control request. A refused restart reports "Return = 0" rather than the restart code,
// while a timeout reports its raw negative code.
void TestCameraDialogs::displayDialogSave_data()
{
    QTest::addColumn<long>("firstResult");
    QTest::addColumn<bool>("restartAccepted");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    const QString okTitle = QStringLiteral("Zmieniono dane");
    const QString okText = QStringLiteral("Opcje wyświetlanych danych zmienione pomyślnie.");
    QTest::newRow("written") << 1L << true << okTitle << okText;
    QTest::newRow("restart needed and accepted") << long(CameraSdk::RestartNeeded) << true << okTitle << okText;
    QTest::newRow("restart refused") << long(CameraSdk::RestartNeeded) << false << QStringLiteral("Błąd")
                                     << QStringLiteral("Coś poszło nie tak, nie zmieniono danych. Return = 0");
    QTest::newRow("failed") << long(CameraSdk::ErrorTimeout) << true << QStringLiteral("Błąd")
                            << QStringLiteral("Coś poszło nie tak, nie zmieniono danych. Return = -10005");
}

void TestCameraDialogs::displayDialogSave()
{
    QFETCH(long, firstResult);
    QFETCH(bool, restartAccepted);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // The login id is set directly and no accounts are loaded. The display data comes from
    // whatever the fake replies by default.
    m_manager->setLoginId(3);
    QVERIFY(m_manager->getGuiInfo(3));
    m_sdk->setWriteResult(CameraSdk::CmdDisplayShort, firstResult);
    m_sdk->setControlResult(restartAccepted);
    GuiChangeDialog dialog(m_panel.get());
    dialog.setAccountsManager(m_manager.get());
    dialog.show();
    child<QCheckBox>(&dialog, "checkBox_showTime")->setChecked(true);
    child<QCheckBox>(&dialog, "checkBox_showTitle")->setChecked(false);

    BoxAnswerer answerer;
    pressOk(&dialog);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes[0].title, title);
    QCOMPARE(answerer.boxes[0].text, text);
    const auto writes = m_sdk->calls(FakeCameraSdk::Op::Write);
    // Two writes are expected in every row, whatever the first answer was.
    QCOMPARE(writes.size(), 2);
    // The second write carries the checkbox states at their flag offsets, here time on and title
    // off.
    QCOMPARE(writes[1].command, 30);
    QCOMPARE(int(writes[1].data.at(CameraDisplay::ShowTimeOffset)), 1);
    QCOMPARE(int(writes[1].data.at(CameraDisplay::ShowTitleOffset)), 0);
}

// QTEST_MAIN creates a QApplication, which the widget dialogs need.
QTEST_MAIN(TestCameraDialogs)
#include "tst_cameradialogs.moc"
