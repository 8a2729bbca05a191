/*
 * Shows one intercom's record and turns the installer's edits into a write request. setDeviceData
 * fills the fields from a DeviceRecord and keeps the shown device's reported IP and MAC in
 * deviceIp and m_deviceMac. The DHCP and auto-search boxes drive which fields can be edited, and a
 * zero write-unlock flag locks every editable control. The save button checks the server name's
 * byte length, warns when several listed devices share the address, asks for confirmation and then
 * emits sendConfigFrame. setSharedAddressDevices must be called after each fill, because filling
 * resets the count to 1.
 */
#include "intercom/vkaconfigwidget.h"

#include "intercom/intercomlogging.h"
#include "intercom/ukdcpframes.h"
#include "ui_vkaconfigwidget.h"
#include "widgets/clipboardcopy.h"
#include "widgets/ipv4validator.h"
#include "widgets/questionbox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExpValidator>

namespace {

// Builds the rich text of the PBX label: a bold logged-in or not-logged-in line above the
// HTML-escaped state message.
QString pbxStateHtml(int state)
{
    const QString coreMessage = Ukdcp::pbxStateMessage(state);
    QString message;
    // The table's unknown-state text carries the number, so it is translated with a fixed key and
    // the number is filled in afterwards. Any other message is itself the key under the "Ukdcp"
    // context and shows as it is when no translation exists.
    if (coreMessage == QStringLiteral("Nieznany błąd(%1)").arg(state)) {
        message = QCoreApplication::translate("VkaConfigWidget", "Nieznany błąd(%1)").arg(state);
    } else {
        // The device table's messages are Polish; they are translated for display only.
        const QByteArray source = coreMessage.toUtf8();
        message = QCoreApplication::translate("Ukdcp", source.constData());
    }
    return QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">") +
           (Ukdcp::pbxLoggedIn(state) ? QCoreApplication::translate("VkaConfigWidget", "ZALOGOWANY")
                                      : QCoreApplication::translate("VkaConfigWidget", "NIEZALOGOWANY")) +
           QStringLiteral("</span></p>") + message.toHtmlEscaped() + QStringLiteral("</body></html>");
}

} // namespace

VkaConfigWidget::VkaConfigWidget(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::VkaConfigWidget)
{
    m_ui->setupUi(this);
    // Only the DHCP box is connected by hand; the usrp box and the save button reach their on_
    // slots through the name-based connections that setupUi makes.
    connect(m_ui->checkBox_enableDHCP, &QCheckBox::toggled, this, &VkaConfigWidget::setFieldsEnableDHCP);
    connect(m_ui->pushButton_SN, &QPushButton::released, this, &VkaConfigWidget::copySerialToClipboard);
    connect(m_ui->pushButton_MAC, &QPushButton::released, this, &VkaConfigWidget::copyMacToClipboard);
    // One validator serves all four address fields; this widget is its parent.
    ipValidator = makeIpv4Validator(this);
    m_ui->lineEdit_IPAddress->setValidator(ipValidator);
    m_ui->lineEdit_mask->setValidator(ipValidator);
    m_ui->lineEdit_gate->setValidator(ipValidator);
    m_ui->lineEdit_DNS_main->setValidator(ipValidator);
    m_ui->pushButton_SN->hide();
}

VkaConfigWidget::~VkaConfigWidget()
{
    delete m_ui;
}

void VkaConfigWidget::clearDeviceData()
{
    m_sharedAddressDevices = 1;
    // Unchecking a checked box emits toggled(false), which enables the address fields and the PBX
    // field; the loop below disables them again, so it has to come after.
    for (QCheckBox *box : {m_ui->checkBox_usrp, m_ui->checkBox_enableDHCP}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    for (QLineEdit *field : {m_ui->lineEdit_IPAddress, m_ui->lineEdit_MAC_wholeAddress, m_ui->lineEdit_PBX,
                             m_ui->lineEdit_gate, m_ui->lineEdit_mask, m_ui->lineEdit_DNS_main, m_ui->lineEdit_SN}) {
        field->clear();
        field->setEnabled(false);
    }
    m_ui->pushButton_sendConfig->setEnabled(false);
    m_ui->label_PBXconnection->clear();
    m_ui->label_sendConfig->clear();
    repaint();
}

void VkaConfigWidget::setDeviceData(const Ukdcp::DeviceRecord &record)
{
    // Any count set before this call is lost, so setSharedAddressDevices has to follow it.
    m_sharedAddressDevices = 1;
    const Ukdcp::DeviceInfo &device = record.info;
    auto text = [&record](Ukdcp::RecordKey key) { return Ukdcp::recordText(record, key); };

    // Passing through both states makes each box emit toggled at least once, so the
    // fields follow the final state even when it did not change.
    m_ui->checkBox_enableDHCP->setChecked(false);
    m_ui->checkBox_enableDHCP->setChecked(true);
    m_ui->checkBox_enableDHCP->setEnabled(true);
    m_ui->checkBox_enableDHCP->setChecked(device.dhcp != 0);

    m_ui->checkBox_usrp->setChecked(false);
    m_ui->checkBox_usrp->setChecked(true);
    m_ui->checkBox_usrp->setChecked(device.usrp != 0);
    m_ui->checkBox_usrp->setEnabled(true);

    // This is the address the device reported in its answer, not the sender's. The save sends the
    // write there and names it in the shared-address warning.
    deviceIp = text(Ukdcp::RecordKey::Ip);
    m_deviceMac = device.mac;
    m_ui->lineEdit_IPAddress->setText(deviceIp);
    m_ui->lineEdit_MAC_wholeAddress->setText(Ukdcp::macBytesToText(device.mac, QLatin1Char('-')));
    // The text goes in after the usrp toggles, because turning the box off clears the PBX field.
    // In the other order, a device with auto-search off would show an empty server.
    m_ui->lineEdit_PBX->setText(text(Ukdcp::RecordKey::Server));
    m_ui->lineEdit_gate->setText(text(Ukdcp::RecordKey::Gateway));
    m_ui->lineEdit_mask->setText(text(Ukdcp::RecordKey::Netmask));
    m_ui->lineEdit_DNS_main->setText(text(Ukdcp::RecordKey::Dns));
    // The hardware number is written in decimal, so hardware 3 gives "<serial> / <firmware>-3".
    m_ui->lineEdit_SN->setText(text(Ukdcp::RecordKey::Serial) + QStringLiteral(" / ") +
                               text(Ukdcp::RecordKey::Firmware) + QLatin1Char('-') + text(Ukdcp::RecordKey::Hardware));

    const bool unlocked = device.writeUnlock != 0;
    // Writing is allowed only while the device reports a nonzero write-unlock flag.
    m_ui->pushButton_sendConfig->setEnabled(unlocked);
    m_ui->label_PBXconnection->setText(pbxStateHtml(device.pbxState));

    if (unlocked) {
        m_ui->label_sendConfig->setText(tr("Zapis konfiguracji ODBLOKOWANY."));
    } else {
        // Models M1 and D1 get the instructions for the SETUP button; every other model gets the
        // ones for the SETUP jumper.
        if (device.model == Ukdcp::ModelLrbIpM1 || device.model == Ukdcp::ModelLrbIpD1) {
            m_ui->label_sendConfig->setText(
                tr("<html><head/><body>Zapis konfiguracji <b><font color=\"black\">ZABLOKOWANY</font></b>. Aby zapis "
                   "konfiguracji do urządzenia był mozliwy urządzenie nie może być połączone z centralą. W przypadku "
                   "połączenia z centralą należy odblokować zapis przy pomocy przycisku SETUP. W tym celu przytrzymaj "
                   "przycisk przez około 3 sekundy. Gdy dioda w urządzeniu będzie szybko mrugać, puść "
                   "przycisk.</body></html>"));
        } else {
            m_ui->label_sendConfig->setText(
                tr("<html><head/><body>Zapis konfiguracji <b><font color=\"black\">ZABLOKOWANY</font></b>. Aby zapis "
                   "konfiguracji do urządzenia był mozliwy urządzenie nie może być połączone z centralą. W przypadku "
                   "połączenia z centralą należy odblokować zapis przy pomocy zworki SETUP. W tym celu umieść zworkę w "
                   "urządzeniu na około 3 sekundy. Gdy urządzenie będzie nadawać dźwięk przerywany, wyjmij "
                   "zworkę.</body></html>"));
        }
        // This runs after the box toggles above, whose handlers re-enable the address and PBX
        // fields, so a locked device ends with every editable control disabled.
        for (QWidget *w : std::initializer_list<QWidget *>{
                 m_ui->pushButton_sendConfig, m_ui->checkBox_enableDHCP, m_ui->checkBox_usrp, m_ui->lineEdit_IPAddress,
                 m_ui->lineEdit_DNS_main, m_ui->lineEdit_PBX, m_ui->lineEdit_gate, m_ui->lineEdit_mask})
            w->setEnabled(false);
    }
    repaint();
}

void VkaConfigWidget::setSharedAddressDevices(int count)
{
    // Zero or a negative count becomes 1, so the warning on save appears only for two or more
    // devices.
    m_sharedAddressDevices = qMax(1, count);
}

void VkaConfigWidget::setFieldsEnableDHCP(bool enabled)
{
    // With DHCP on, the manual address fields are locked; with it off, they are editable.
    for (QLineEdit *field :
         {m_ui->lineEdit_IPAddress, m_ui->lineEdit_DNS_main, m_ui->lineEdit_gate, m_ui->lineEdit_mask})
        field->setEnabled(!enabled);
}

void VkaConfigWidget::on_checkBox_usrp_toggled(bool checked)
{
    // With auto-search on, the field is disabled but keeps its text; with it off, the field is
    // enabled and emptied.
    m_ui->lineEdit_PBX->setEnabled(!checked);
    if (!checked)
        m_ui->lineEdit_PBX->clear();
}

// The frame has 32 bytes for the server name; a longer one would be cut short on the
// device and point it at the wrong server, so the save is refused instead.
bool VkaConfigWidget::serverNameFits()
{
    // With auto-search on, the save leaves the server name out of the request, so its length does
    // not matter.
    if (m_ui->checkBox_usrp->isChecked())
        return true;
    // The limit counts bytes, not characters: 20 letters of two UTF-8 bytes each make 40 bytes and
    // are refused.
    const int bytes = m_ui->lineEdit_PBX->text().toUtf8().size();
    if (bytes <= Ukdcp::ServerFieldSize)
        return true;
    QMessageBox box(QMessageBox::Warning, tr("Zapis ustawień"),
                    tr("Adres centrali jest za długi: urządzenie przyjmuje najwyżej %1 bajtów (w kodowaniu UTF-8), "
                       "a wpisany adres ma ich %2.<br>Skróć adres centrali i zapisz ustawienia ponownie.")
                        .arg(Ukdcp::ServerFieldSize)
                        .arg(bytes),
                    QMessageBox::Ok, this);
    box.exec();
    return false;
}

void VkaConfigWidget::on_pushButton_sendConfig_released()
{
    if (!serverNameFits())
        return;

    // This is only a notice: after OK the save goes on to the confirmation.
    if (m_sharedAddressDevices > 1) {
        QMessageBox box(QMessageBox::Warning, tr("Zapis ustawień"),
                        tr("Urządzeń z adresem IP %1 na liście: %2.<br>Zapis trafi do jednego z nich. Jeśli nie "
                           "będzie to wybrane urządzenie, odpowie ono błędem adresu MAC i niczego nie zmieni.")
                            .arg(deviceIp)
                            .arg(m_sharedAddressDevices),
                        QMessageBox::Ok, this);
        box.exec();
    }

    // Answering no ends the save without emitting anything.
    if (!askYesNo(this, tr("Zapis ustawień"),
                  tr("Wybranie tej opcji spowoduje <b>zapis</b> ustawień i <b>ponowne uruchomienie</b> "
                     "urządzenia.<br>Czy chcesz zapisać bieżące ustawienia?"),
                  tr("Tak"), tr("Nie")))
        return;

    Ukdcp::WriteRequest request;
    // The write goes to the reported address but carries the shown device's MAC, so a different
    // device at that address rejects it.
    request.target = QHostAddress(deviceIp);
    request.mac = m_deviceMac;
    qCDebug(lcIntercom) << "mac:" << request.mac.toHex();
    request.dhcp = m_ui->checkBox_enableDHCP->isChecked();
    // With DHCP on the addresses stay empty: the frame then carries 0.0.0.0 whatever is shown.
    if (!request.dhcp) {
        // The values come from the fields as edited, not from the record.
        request.ip = QHostAddress(m_ui->lineEdit_IPAddress->text());
        request.netmask = QHostAddress(m_ui->lineEdit_mask->text());
        request.gateway = QHostAddress(m_ui->lineEdit_gate->text());
        request.dns = QHostAddress(m_ui->lineEdit_DNS_main->text());
    }
    request.usrp = m_ui->checkBox_usrp->isChecked();
    if (!request.usrp)
        request.server = m_ui->lineEdit_PBX->text();
    // The panel's part ends here; the receiver of the signal builds and sends the frame.
    emit sendConfigFrame(request);
}

void VkaConfigWidget::copyMacToClipboard()
{
    copyFieldToClipboard(m_ui->lineEdit_MAC_wholeAddress);
}

void VkaConfigWidget::copySerialToClipboard()
{
    copyFieldToClipboard(m_ui->lineEdit_SN);
}
