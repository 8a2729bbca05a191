/*
 * Exercises the VKA configuration form with Qt Test: the widget tree and sizes as built, the
 * cleared state, what setDeviceData shows for locked and unlocked devices, how the DHCP and
 * auto-search boxes lock and unlock fields, and what a confirmed save emits. A Device value holds
 * one device's settings as text and small numbers and turns them into the DeviceRecord the widget
 * takes, and each test changes only the fields it needs. Saves are checked by catching
 * sendConfigFrame with a QSignalSpy, while a ModalAnswerer records every message box the click
 * raises so its title, text, icon and buttons can be compared.
 */
#include "intercom/vkaconfigwidget.h"
#include "support/formcheck.h"
#include "support/modalanswerer.h"
#include "support/testtext.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QValidator>
#include <QtTest>

namespace {

// Settings of one device as a test writes them. The defaults give a write-unlocked device with
// static addressing, auto-search off and a server named by host; tests copy it and change single
// fields before showing it.
struct Device
{
    // Dash-separated and lower case; editableStates and copyMac expect the widget to show and copy
    // this exact text, while save expects the frame to carry the six bytes 00 1a 2b 3c 4d 5e.
    QString mac = QStringLiteral("00-1a-2b-3c-4d-5e");
    // Picks the unlock instruction shown when writes are locked: lockedMessages expects buttonText
    // for models 8 and 9 and jumperText for 5 and 200.
    quint8 model = 5;
    // Serial, firmware and hardware end up joined in lineEdit_SN as serial, " / ", firmware, "-",
    // hardware: 00012345, 1.04.07 and 2 give "00012345 / 1.04.07-2".
    QByteArray serial = "00012345";
    QByteArray fmw = "1.04.07";
    quint8 hdw = 2;
    // Login state; 1 and 3 each have their own message in pbxState, while 0 and 255 both get the
    // generic message with the number in parentheses.
    quint8 pbx = 1;
    // 1 allows configuration writes; 0 disables every editable control and puts a model-dependent
    // instruction into label_sendConfig.
    quint8 unlock = 1;
    // 1 turns DHCP on, which disables the four address fields; a save then sends zeros for all
    // four addresses.
    quint8 dhcp = 0;
    // Also becomes the record's host address, and save expects the request to target this address
    // even after the IP field is retyped.
    QString ip = QStringLiteral("192.0.2.10");
    QString mask = QStringLiteral("255.255.255.0");
    QString gateway = QStringLiteral("192.0.2.1");
    QString dns = QStringLiteral("192.0.2.53");
    // 1 turns auto-search on, which disables the server field; a save then sends an empty server
    // name.
    quint8 usrp = 0;
    // Encoded as UTF-8 in the record; a save refuses names over 32 bytes, as serverNameLimit
    // checks.
    QString server = QStringLiteral("pbx.example");

    // Builds the record setDeviceData takes: text addresses go through the Ukdcp text-to-bytes
    // helpers, the server name becomes UTF-8 bytes, the type is fixed to TypeVkaIp, and ip is used
    // a second time as the record's QHostAddress.
    Ukdcp::DeviceRecord record() const
    {
        Ukdcp::DeviceInfo d;
        d.mac = Ukdcp::macTextToBytes(mac);
        d.type = Ukdcp::TypeVkaIp;
        d.model = model;
        d.serial = serial;
        d.firmware = fmw;
        d.hardware = hdw;
        d.pbxState = pbx;
        d.writeUnlock = unlock;
        d.dhcp = dhcp;
        d.ip = Ukdcp::ipv4TextToBytes(ip);
        d.netmask = Ukdcp::ipv4TextToBytes(mask);
        d.gateway = Ukdcp::ipv4TextToBytes(gateway);
        d.dns = Ukdcp::ipv4TextToBytes(dns);
        d.usrp = usrp;
        d.server = server.toUtf8();
        return Ukdcp::DeviceRecord{d, QHostAddress(ip)};
    }

    // Showing again on the same widget replaces what was shown; editableStates relies on this to
    // change flags on a live form.
    void showOn(VkaConfigWidget &w) const { w.setDeviceData(record()); }
};

// Expected label_sendConfig text for a locked device of model 5 or 200, compared in full including
// the HTML and the quoted colour attribute.
const char *const jumperText =
    "<html><head/><body>Zapis konfiguracji <b><font color=\"black\">ZABLOKOWANY</font></b>. Aby zapis konfiguracji "
    "do urządzenia był mozliwy urządzenie nie może być połączone z centralą. W przypadku połączenia z centralą "
    "należy odblokować zapis przy pomocy zworki SETUP. W tym celu umieść zworkę w urządzeniu na około 3 sekundy. "
    "Gdy urządzenie będzie nadawać dźwięk przerywany, wyjmij zworkę.</body></html>";
// Expected text for locked models 8 and 9; it differs from jumperText only in the unlock
// instruction.
const char *const buttonText =
    "<html><head/><body>Zapis konfiguracji <b><font color=\"black\">ZABLOKOWANY</font></b>. Aby zapis konfiguracji "
    "do urządzenia był mozliwy urządzenie nie może być połączone z centralą. W przypadku połączenia z centralą "
    "należy odblokować zapis przy pomocy przycisku SETUP. W tym celu przytrzymaj przycisk przez około 3 sekundy. "
    "Gdy dioda w urządzeniu będzie szybko mrugać, puść przycisk.</body></html>";

} // namespace

// Each private slot is one test; a slot named X_data fills a table and Qt Test runs X once per
// row.
class TestVkaConfigWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void formTree_data();
    void formTree();
    void formSizes();
    void emptyAndLocked();
    void lockedMessages_data();
    void lockedMessages();
    void editableStates();
    void pbxState_data();
    void pbxState();
    void autoSearchToggle();
    void save_data();
    void save();
    void declinedSaveSendsNothing();
    void serverNameLimit_data();
    void serverNameLimit();
    void copyMac();

private:
    // Finds a descendant of w by object name and type; the result is null when either does not
    // match, and callers use it straight away.
    template <typename T> static T *child(QWidget &w, const char *name)
    {
        return w.findChild<T *>(QString::fromLatin1(name));
    }
};

void TestVkaConfigWidget::initTestCase()
{
    // Lets QSignalSpy store the WriteRequest argument of sendConfigFrame so save and
    // serverNameLimit can read it back with value<Ukdcp::WriteRequest>().
    qRegisterMetaType<Ukdcp::WriteRequest>();
}

void TestVkaConfigWidget::formTree_data()
{
    using FormCheck::addElement;
    // Sets up the columns every addElement row fills: the object name, the class name and optional
    // expected strings such as text and tooltips.
    FormCheck::addElementColumns();
    addElement("checkBox_enableDHCP", "QCheckBox", "włącz DHCP", "Zmień czy adres ma być nadawany automatycznie",
               "Zmień czy adres ma być nadawany automatycznie");
    addElement("label_IPAddress", "QLabel", "Adres IP");
    addElement("lineEdit_IPAddress", "QLineEdit");
    addElement("label_mask", "QLabel", "Maska podsieci");
    addElement("lineEdit_mask", "QLineEdit");
    addElement("label_gate", "QLabel", "Brama");
    addElement("lineEdit_gate", "QLineEdit");
    addElement("label_DNS_main", "QLabel", "Główny serwer  DNS");
    addElement("lineEdit_DNS_main", "QLineEdit");
    addElement("checkBox_usrp", "QCheckBox", "Auto szukanie",
               "Wyszukaj centralę automatycznie (tylko w sieci lokalnej).");
    addElement("label_PBX", "QLabel", "Adres centrali");
    addElement("lineEdit_PBX", "QLineEdit", "", "Nazwa hosta lub adres IP");
    addElement("pushButton_sendConfig", "QPushButton", "Zapisz konfigurację", "Zapisz konfigurację do VKA",
               "Zapisz konfigurację do VKA");
    // Generic form names such as label, label_3, frame and widget are listed too, so renaming them
    // in the form fails this test.
    addElement("label", "QLabel", "Stan zalogowania:");
    addElement("label_3", "QLabel", "Zapis konfiguracji:");
    addElement("label_PBXconnection", "QLabel");
    addElement("label_sendConfig", "QLabel", "TextLabel");
    addElement("label_SN", "QLabel", "<html><head/><body><p>Numer seryjny / firmware:</p></body></html>");
    addElement("lineEdit_SN", "QLineEdit");
    addElement("pushButton_SN", "QPushButton", "Kopiuj", "Skopiuj DeviceID", "Skopiuj DeviceID");
    addElement("label_MAC", "QLabel", "<html><head/><body><p>Adres MAC:</p></body></html>");
    addElement("lineEdit_MAC_wholeAddress", "QLineEdit");
    addElement("pushButton_MAC", "QPushButton", "Kopiuj", "Skopiuj adres MAC", "Skopiuj adres MAC");
    addElement("groupBox_moreInfo", "QGroupBox");
    addElement("frame", "QFrame");
    addElement("frame_2", "QFrame");
    addElement("frame_3", "QFrame");
    addElement("widget", "QWidget");
}

void TestVkaConfigWidget::formTree()
{
    VkaConfigWidget w; // form as built, before any device is shown
    // checkElement checks the current row; the QFETCH below reads the same row's name to add
    // line-edit checks.
    FormCheck::checkElement(&w);
    QFETCH(QString, name);
    // Only rows naming a QLineEdit enter this branch: each keeps Qt's default 32767 length limit,
    // normal echo and no input mask, so no field limits typing and the 32-byte server limit is
    // enforced at save time instead.
    if (auto *edit = w.findChild<QLineEdit *>(name)) {
        QCOMPARE(edit->maxLength(), 32767);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QVERIFY(edit->inputMask().isEmpty());
    }
}

void TestVkaConfigWidget::formSizes()
{
    VkaConfigWidget w;
    // Sizes come from the form as built: the starting height 476 is 26 pixels above the 450
    // minimum.
    QCOMPARE(w.windowTitle(), QStringLiteral("VKA Config"));
    QCOMPARE(w.minimumSize(), QSize(700, 450));
    QCOMPARE(w.size(), QSize(700, 476));
    QCOMPARE(child<QGroupBox>(w, "groupBox_moreInfo")->title(), QStringLiteral("Informacje dodatkowe"));
    QCOMPARE(child<QGroupBox>(w, "groupBox_moreInfo")->minimumSize(), QSize(200, 200));
    const std::pair<const char *, const char *> addressRows[] = {{"label_IPAddress", "lineEdit_IPAddress"},
                                                                 {"label_mask", "lineEdit_mask"},
                                                                 {"label_gate", "lineEdit_gate"},
                                                                 {"label_DNS_main", "lineEdit_DNS_main"},
                                                                 {"label_PBX", "lineEdit_PBX"}};
    // checkAddressRow gets each label together with its edit; the server row is checked the same
    // way as the four address rows.
    for (const auto &row : addressRows)
        FormCheck::checkAddressRow(child<QLabel>(w, row.first), child<QLineEdit>(w, row.second));
    QCOMPARE(child<QLabel>(w, "label_mask")->layoutDirection(), Qt::RightToLeft);
    // Four address fields share one validator; the server field takes host names.
    auto *validator = child<QLineEdit>(w, "lineEdit_IPAddress")->validator();
    QVERIFY(validator);
    // Compared by pointer, so the four fields hold one validator object and changing its rules
    // affects all of them.
    for (const char *name : {"lineEdit_mask", "lineEdit_gate", "lineEdit_DNS_main"})
        QCOMPARE(child<QLineEdit>(w, name)->validator(), validator);
    // No validator on the server field, so host names such as pbx.example can be typed.
    QVERIFY(!child<QLineEdit>(w, "lineEdit_PBX")->validator());
    QString s = QStringLiteral("192.0.2.255");
    int pos = 0;
    QCOMPARE(validator->validate(s, pos), QValidator::Acceptable);
    s = QStringLiteral("192.0.2.256");
    // Intermediate and Invalid both pass here, since only Acceptable is ruled out.
    QVERIFY(validator->validate(s, pos) != QValidator::Acceptable);

    auto *send = child<QPushButton>(w, "pushButton_sendConfig");
    // The send button has a fixed width of 136, a minimum height of at least 30 and is
    // autoDefault.
    FormCheck::checkFixedWidth(send, 136);
    QVERIFY(send->minimumHeight() >= 30);
    QVERIFY(send->autoDefault());
    FormCheck::checkFixedWidth(child<QLabel>(w, "label_MAC"), 68);
    QCOMPARE(child<QPushButton>(w, "pushButton_SN")->maximumWidth(), 46);
    QCOMPARE(child<QPushButton>(w, "pushButton_MAC")->maximumWidth(), 46);
    QCOMPARE(child<QLabel>(w, "label_3")->minimumHeight(), 80);
    QCOMPARE(child<QLabel>(w, "label_sendConfig")->minimumHeight(), 80);
    for (const char *name : {"lineEdit_SN", "lineEdit_MAC_wholeAddress"}) {
        QVERIFY(!child<QLineEdit>(w, name)->acceptDrops());
        QCOMPARE(child<QLineEdit>(w, name)->minimumWidth(), 110);
    }
    // The serial copy button exists but starts hidden, while the MAC copy button is visible;
    // copyMac only presses the latter.
    QVERIFY(child<QPushButton>(w, "pushButton_SN")->isHidden());
    QVERIFY(!child<QPushButton>(w, "pushButton_MAC")->isHidden());
}

void TestVkaConfigWidget::emptyAndLocked()
{
    VkaConfigWidget w;
    // A device is shown first so clearDeviceData has values and enabled controls to undo;
    // afterwards every field must be empty and every control disabled.
    Device().showOn(w);
    w.clearDeviceData();
    for (const char *name : {"checkBox_usrp", "checkBox_enableDHCP"}) {
        QVERIFY(!child<QCheckBox>(w, name)->isChecked());
        QVERIFY(!child<QCheckBox>(w, name)->isEnabled());
    }
    for (const char *name : {"lineEdit_IPAddress", "lineEdit_MAC_wholeAddress", "lineEdit_PBX", "lineEdit_gate",
                             "lineEdit_mask", "lineEdit_DNS_main", "lineEdit_SN"}) {
        QVERIFY2(child<QLineEdit>(w, name)->text().isEmpty(), name);
        QVERIFY2(!child<QLineEdit>(w, name)->isEnabled(), name);
    }
    QVERIFY(!child<QPushButton>(w, "pushButton_sendConfig")->isEnabled());
    // Both status labels are emptied as well, not left with the last device's messages.
    QVERIFY(child<QLabel>(w, "label_PBXconnection")->text().isEmpty());
    QVERIFY(child<QLabel>(w, "label_sendConfig")->text().isEmpty());
}

void TestVkaConfigWidget::lockedMessages_data()
{
    // Models are stored as int here and narrowed to quint8 in the test; 200 stands for models well
    // away from 8 and 9.
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("message");
    QTest::newRow("model 8: push button") << 8 << u(buttonText);
    QTest::newRow("model 9: push button") << 9 << u(buttonText);
    QTest::newRow("model 5: jumper") << 5 << u(jumperText);
    QTest::newRow("model 200: jumper") << 200 << u(jumperText);
}

void TestVkaConfigWidget::lockedMessages()
{
    QFETCH(int, model);
    QFETCH(QString, message);
    VkaConfigWidget w;
    // Cleared first so the locked state is reached from an empty form rather than from the form as
    // built.
    w.clearDeviceData();
    Device d;
    // Writes locked; the model alone then chooses which text label_sendConfig gets.
    d.unlock = 0;
    d.model = quint8(model);
    d.showOn(w);
    QCOMPARE(child<QLabel>(w, "label_sendConfig")->text(), message);
    // Filled and locked: values shown, nothing editable.
    QCOMPARE(child<QLineEdit>(w, "lineEdit_IPAddress")->text(), d.ip);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_PBX")->text(), d.server);
    // Fields that show values are disabled too, along with the send button and both boxes.
    for (const char *name :
         {"pushButton_sendConfig", "checkBox_enableDHCP", "checkBox_usrp", "lineEdit_IPAddress", "lineEdit_DNS_main",
          "lineEdit_PBX", "lineEdit_gate", "lineEdit_mask", "lineEdit_MAC_wholeAddress", "lineEdit_SN"})
        QVERIFY2(!child<QWidget>(w, name)->isEnabled(), name);
}

void TestVkaConfigWidget::editableStates()
{
    VkaConfigWidget w;
    w.clearDeviceData();
    Device d;
    // Both flags on: the address and server fields must show the device's values yet stay
    // disabled.
    d.dhcp = 1;
    d.usrp = 1;
    d.showOn(w);
    QCOMPARE(child<QLabel>(w, "label_sendConfig")->text(), QStringLiteral("Zapis konfiguracji ODBLOKOWANY."));
    // Built from serial 00012345, firmware 1.04.07 and hardware 2.
    QCOMPARE(child<QLineEdit>(w, "lineEdit_SN")->text(), QStringLiteral("00012345 / 1.04.07-2"));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_MAC_wholeAddress")->text(), d.mac);
    QVERIFY(child<QPushButton>(w, "pushButton_sendConfig")->isEnabled());
    QVERIFY(child<QCheckBox>(w, "checkBox_enableDHCP")->isEnabled());
    QVERIFY(child<QCheckBox>(w, "checkBox_usrp")->isEnabled());
    // DHCP on: the device's addresses are shown but cannot be edited.
    for (const char *name : {"lineEdit_IPAddress", "lineEdit_mask", "lineEdit_gate", "lineEdit_DNS_main"})
        QVERIFY2(!child<QLineEdit>(w, name)->isEnabled(), name);
    QCOMPARE(child<QLineEdit>(w, "lineEdit_gate")->text(), d.gateway);
    // Auto-search on: the stored name is shown, the field is locked.
    QCOMPARE(child<QLineEdit>(w, "lineEdit_PBX")->text(), d.server);
    QVERIFY(!child<QLineEdit>(w, "lineEdit_PBX")->isEnabled());

    // The same device shown again with DHCP and auto-search off: the fields open up even
    // though the boxes' final state equals a state they passed through.
    d.dhcp = 0;
    d.usrp = 0;
    // The second setDeviceData on the same widget must re-evaluate every field from the new flags.
    d.showOn(w);
    for (const char *name :
         {"lineEdit_IPAddress", "lineEdit_mask", "lineEdit_gate", "lineEdit_DNS_main", "lineEdit_PBX"})
        QVERIFY2(child<QLineEdit>(w, name)->isEnabled(), name);
    // Here the server field keeps the stored name when auto-search goes off, unlike unchecking the
    // box by hand in autoSearchToggle, which empties it.
    QCOMPARE(child<QLineEdit>(w, "lineEdit_PBX")->text(), d.server);
    // Display-only fields stay locked.
    QVERIFY(!child<QLineEdit>(w, "lineEdit_MAC_wholeAddress")->isEnabled());
    QVERIFY(!child<QLineEdit>(w, "lineEdit_SN")->isEnabled());

    // Checking DHCP by hand disables the address fields at once but leaves the text they hold.
    child<QCheckBox>(w, "checkBox_enableDHCP")->setChecked(true);
    QVERIFY(!child<QLineEdit>(w, "lineEdit_mask")->isEnabled());
    QCOMPARE(child<QLineEdit>(w, "lineEdit_mask")->text(), d.mask);
}

void TestVkaConfigWidget::pbxState_data()
{
    QTest::addColumn<int>("state");
    // word is the bold status word and message the sentence after it; the test splices both into
    // the HTML it rebuilds.
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("message");
    QTest::newRow("1") << 1 << "ZALOGOWANY" << u("Połączono z centralą.");
    QTest::newRow("3") << 3 << "NIEZALOGOWANY" << u("Oczekiwanie na autoryzację w centrali.");
    // 0 and 255 are the two ends of the quint8 state; both fall to the generic message with the
    // number written straight after it.
    QTest::newRow("0") << 0 << "NIEZALOGOWANY" << u("Nieznany błąd(0)");
    QTest::newRow("255") << 255 << "NIEZALOGOWANY" << u("Nieznany błąd(255)");
}

void TestVkaConfigWidget::pbxState()
{
    QFETCH(int, state);
    QFETCH(QString, word);
    QFETCH(QString, message);
    VkaConfigWidget w;
    Device d;
    d.pbx = quint8(state);
    d.showOn(w);
    // The whole label text is rebuilt: a paragraph holding the word in a bold span, then the
    // message, inside the html and body tags.
    QCOMPARE(child<QLabel>(w, "label_PBXconnection")->text(),
             QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">") + word +
                 QStringLiteral("</span></p>") + message + QStringLiteral("</body></html>"));
}

// Toggles auto-search by hand: unchecking empties and enables the server field, checking disables
// it but keeps typed text, and a second uncheck empties it again, so checking afterwards shows an
// empty disabled field.
void TestVkaConfigWidget::autoSearchToggle()
{
    VkaConfigWidget w;
    Device d;
    d.usrp = 1;
    d.showOn(w);
    auto *box = child<QCheckBox>(w, "checkBox_usrp");
    auto *server = child<QLineEdit>(w, "lineEdit_PBX");
    box->setChecked(false);
    QVERIFY(server->isEnabled());
    QVERIFY(server->text().isEmpty());
    server->setText(QStringLiteral("typed"));
    box->setChecked(true);
    QVERIFY(!server->isEnabled());
    QCOMPARE(server->text(), QStringLiteral("typed"));
    box->setChecked(false);
    box->setChecked(true);
    QVERIFY(server->text().isEmpty());
    QVERIFY(!server->isEnabled());
}

void TestVkaConfigWidget::save_data()
{
    // Each row gives both box states, what is typed into the IP, gateway and server fields, and
    // the bytes and server name the request must carry; mask and DNS are never typed, so they come
    // from the device.
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<bool>("usrp");
    QTest::addColumn<QString>("typedIp");
    QTest::addColumn<QString>("typedGateway");
    QTest::addColumn<QString>("typedServer");
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<QByteArray>("netmask");
    QTest::addColumn<QByteArray>("gateway");
    QTest::addColumn<QByteArray>("dns");
    QTest::addColumn<QString>("server");
    const QByteArray zero = QByteArray::fromHex("00000000");
    const QByteArray mask = QByteArray::fromHex("ffffff00");
    const QByteArray dns = QByteArray::fromHex("c0000235");
    QTest::newRow("static, named server") << false << false << "192.0.2.77"
                                          << "192.0.2.1"
                                          << "pbx.example" << QByteArray::fromHex("c000024d") << mask
                                          << QByteArray::fromHex("c0000201") << dns << "pbx.example";
    // With DHCP on, all four addresses go out as zeros even though the fields still show values.
    QTest::newRow("dhcp sends zeros whatever is shown")
        << true << false << "192.0.2.77"
        << "192.0.2.1"
        << "pbx.example" << zero << zero << zero << zero << "pbx.example";
    // The server field is not typed into here; it still holds pbx.example from the device, yet the
    // request's server must be empty.
    QTest::newRow("auto-search sends no name")
        << false << true << "192.0.2.77"
        << "192.0.2.1"
        << "" << QByteArray::fromHex("c000024d") << mask << QByteArray::fromHex("c0000201") << dns << "";
    QTest::newRow("empty and partial fields become 0.0.0.0") << false << false << ""
                                                             << "192.0."
                                                             << "10.0.0.1" << zero << mask << zero << dns << "10.0.0.1";
    // 32 ASCII characters are exactly 32 bytes, the largest accepted name; serverNameLimit covers
    // longer ones.
    QTest::newRow("32-byte name is accepted")
        << false << false << "192.0.2.77"
        << "192.0.2.1" << QString(32, QLatin1Char('a')) << QByteArray::fromHex("c000024d") << mask
        << QByteArray::fromHex("c0000201") << dns << QString(32, QLatin1Char('a'));
}

void TestVkaConfigWidget::save()
{
    QFETCH(bool, dhcp);
    QFETCH(bool, usrp);
    QFETCH(QString, typedIp);
    QFETCH(QString, typedGateway);
    QFETCH(QString, typedServer);
    VkaConfigWidget w;
    Device d;
    d.showOn(w);
    // DHCP is set before typing, so the text may go into a disabled edit; setText still changes
    // it.
    child<QCheckBox>(w, "checkBox_enableDHCP")->setChecked(dhcp);
    child<QLineEdit>(w, "lineEdit_IPAddress")->setText(typedIp);
    child<QLineEdit>(w, "lineEdit_gate")->setText(typedGateway);
    // The server is typed only while auto-search is still off, and the box is set last so the
    // auto-search row saves with the device's name left in a disabled field.
    if (!usrp)
        child<QLineEdit>(w, "lineEdit_PBX")->setText(typedServer);
    child<QCheckBox>(w, "checkBox_usrp")->setChecked(usrp);

    // Attached right before the click, so only this save's emissions are counted.
    QSignalSpy spy(&w, &VkaConfigWidget::sendConfigFrame);
    ModalAnswerer answerer(QStringLiteral("Tak"));
    child<QPushButton>(w, "pushButton_sendConfig")->click();
    // Exactly one box, the confirmation question, is recorded before the request is emitted.
    QCOMPARE(answerer.seen().size(), 1);
    const ModalAnswerer::Seen &box = answerer.seen().first();
    QCOMPARE(box.title, u("Zapis ustawień"));
    QCOMPARE(box.text, u("Wybranie tej opcji spowoduje <b>zapis</b> ustawień i <b>ponowne uruchomienie</b> "
                         "urządzenia.<br>Czy chcesz zapisać bieżące ustawienia?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    // Button labels in order, with Tak as the default and Nie as the escape button, so Esc
    // declines.
    QCOMPARE(box.buttons, (QStringList{QStringLiteral("Tak"), QStringLiteral("Nie")}));
    QCOMPARE(box.defaultButton, QStringLiteral("Tak"));
    QCOMPARE(box.escapeButton, QStringLiteral("Nie"));

    QCOMPARE(spy.count(), 1);
    const auto request = spy.first().at(0).value<Ukdcp::WriteRequest>();
    QCOMPARE(request.target, QHostAddress(d.ip)); // the address the device had, not the typed one
    // What goes on the wire for the request.
    const Ukdcp::SetConfRequest frame = Ukdcp::setConfRequest(request);
    QCOMPARE(frame.mac, QByteArray::fromHex("001a2b3c4d5e"));
    QCOMPARE(frame.dhcp, quint8(dhcp ? 1 : 0));
    QTEST(frame.ip, "ip");
    QTEST(frame.netmask, "netmask");
    QTEST(frame.gateway, "gateway");
    QTEST(frame.dns, "dns");
    QCOMPARE(frame.usrp, quint8(usrp ? 1 : 0));
    // The server name is checked on the request rather than on the frame.
    QTEST(request.server, "server");
}

void TestVkaConfigWidget::declinedSaveSendsNothing()
{
    // With the answerer set to Nie the save must stop after the question, with no signal and the
    // shown values untouched.
    VkaConfigWidget w;
    Device().showOn(w);
    QSignalSpy spy(&w, &VkaConfigWidget::sendConfigFrame);
    ModalAnswerer answerer(QStringLiteral("Nie"));
    child<QPushButton>(w, "pushButton_sendConfig")->click();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(spy.count(), 0);
    // Compared with a fresh Device, whose ip equals the shown one.
    QCOMPARE(child<QLineEdit>(w, "lineEdit_IPAddress")->text(), Device().ip);
}

void TestVkaConfigWidget::serverNameLimit_data()
{
    QTest::addColumn<QString>("name");
    // bytes is the UTF-8 length the warning must report next to the 32-byte limit.
    QTest::addColumn<int>("bytes");
    // One byte over the limit with single-byte characters.
    QTest::newRow("33 ASCII bytes") << QString(33, QLatin1Char('p')) << 33;
    // 17 characters, 34 bytes: the limit counts bytes of the frame, not characters.
    QTest::newRow("two-byte characters") << QString(17, QChar(0x017C)) << 34;
}

// A name over 32 bytes stops the save before the question: one warning naming the limit and the
// actual length, no request, and the text left as typed. With auto-search on, the same name is not
// sent and the save goes through.
void TestVkaConfigWidget::serverNameLimit()
{
    QFETCH(QString, name);
    QFETCH(int, bytes);
    VkaConfigWidget w;
    Device().showOn(w);
    child<QLineEdit>(w, "lineEdit_PBX")->setText(name);
    QSignalSpy spy(&w, &VkaConfigWidget::sendConfigFrame);
    ModalAnswerer answerer(QStringLiteral("Tak"));
    child<QPushButton>(w, "pushButton_sendConfig")->click();
    QCOMPARE(spy.count(), 0);
    QCOMPARE(answerer.seen().size(), 1); // the warning only: no question is asked
    const ModalAnswerer::Seen &box = answerer.seen().first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    // Only checks that both numbers appear, so the wording around them can change.
    QVERIFY2(box.text.contains(QStringLiteral("32")) && box.text.contains(QString::number(bytes)),
             qPrintable(box.text));
    QCOMPARE(child<QLineEdit>(w, "lineEdit_PBX")->text(), name); // nothing cut

    // With auto-search on the name is not sent, so its length does not matter.
    child<QCheckBox>(w, "checkBox_usrp")->setChecked(true);
    // Typed again so the field holds the long name whatever the toggle did to it.
    child<QLineEdit>(w, "lineEdit_PBX")->setText(name);
    // The warning from the first click is dropped; the answerer still answers Tak, so this save is
    // confirmed.
    answerer.clear();
    child<QPushButton>(w, "pushButton_sendConfig")->click();
    // One emission in all, since the first click emitted none.
    QCOMPARE(spy.count(), 1);
    // An empty QString, though the field holds a name longer than the limit.
    QCOMPARE(spy.first().at(0).value<Ukdcp::WriteRequest>().server, QString());
}

// Pressing the MAC copy button must put the dash-separated MAC text on the clipboard and leave no
// selection in the MAC field.
void TestVkaConfigWidget::copyMac()
{
    VkaConfigWidget w;
    Device().showOn(w);
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Write-then-read probe: where the clipboard does not keep text the test is skipped rather
    // than failed.
    clipboard->setText(QStringLiteral("before"));
    if (clipboard->text() != QStringLiteral("before"))
        QSKIP("this platform has no clipboard");
    child<QPushButton>(w, "pushButton_MAC")->click();
    QCOMPARE(clipboard->text(), Device().mac);
    QVERIFY(!child<QLineEdit>(w, "lineEdit_MAC_wholeAddress")->hasSelectedText());
}

// Creates the application object the widgets and the clipboard need, then runs every private slot.
QTEST_MAIN(TestVkaConfigWidget)
#include "tst_vkaconfigwidget.moc"
