#include "intercom/vkaconfigwidget.h"

#include "base/logging.h"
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

bool flagSet(const QString &text)
{
    return text.toInt() != 0;
}

QString pbxStateHtml(const QString &stateText)
{
    bool isNumber = false;
    const int state = stateText.toInt(&isNumber);
    const QString unknownText = isNumber ? QString::number(state) : stateText;
    const QString coreMessage = isNumber ? Ukdcp::pbxStateMessage(state) : QString();
    QString message;
    if (!isNumber || coreMessage == QStringLiteral("Nieznany błąd(%1)").arg(unknownText)) {
        message = QCoreApplication::translate("VkaConfigWidget", "Nieznany błąd(%1)").arg(unknownText);
    } else {
        // The device table's messages are Polish; they are translated for display only.
        const QByteArray source = coreMessage.toUtf8();
        message = QCoreApplication::translate("Ukdcp", source.constData());
    }
    const bool loggedIn = isNumber && Ukdcp::pbxLoggedIn(state);
    return QStringLiteral("<html><head/><body><p><span style=\" font-weight:600;\">") +
           (loggedIn ? QCoreApplication::translate("VkaConfigWidget", "ZALOGOWANY")
                     : QCoreApplication::translate("VkaConfigWidget", "NIEZALOGOWANY")) +
           QStringLiteral("</span></p>") + message.toHtmlEscaped() + QStringLiteral("</body></html>");
}

} // namespace

VkaConfigWidget::VkaConfigWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VkaConfigWidget)
{
    ui->setupUi(this);
    connect(ui->checkBox_enableDHCP, &QCheckBox::toggled, this, &VkaConfigWidget::setFieldsEnableDHCP);
    connect(ui->pushButton_SN, &QPushButton::released, this, &VkaConfigWidget::copySerialToClipboard);
    connect(ui->pushButton_MAC, &QPushButton::released, this, &VkaConfigWidget::copyMacToClipboard);
    ipValidator = makeIpv4Validator(this);
    ui->lineEdit_IPAddress->setValidator(ipValidator);
    ui->lineEdit_mask->setValidator(ipValidator);
    ui->lineEdit_gate->setValidator(ipValidator);
    ui->lineEdit_DNS_main->setValidator(ipValidator);
    ui->pushButton_SN->hide();
}

VkaConfigWidget::~VkaConfigWidget()
{
    delete ui;
}

void VkaConfigWidget::clearDeviceData()
{
    for (QCheckBox *box : {ui->checkBox_usrp, ui->checkBox_enableDHCP}) {
        box->setChecked(false);
        box->setEnabled(false);
    }
    for (QLineEdit *field : {ui->lineEdit_IPAddress, ui->lineEdit_MAC_wholeAddress, ui->lineEdit_PBX, ui->lineEdit_gate,
                             ui->lineEdit_mask, ui->lineEdit_DNS_main, ui->lineEdit_SN}) {
        field->clear();
        field->setEnabled(false);
    }
    ui->pushButton_sendConfig->setEnabled(false);
    ui->label_PBXconnection->clear();
    ui->label_sendConfig->clear();
    repaint();
}

void VkaConfigWidget::setDeviceData(QString mac, QString deviceType, QString model, QString modelInt, QString serial,
                                    QString fmwVer, QString hdwVer, QString pbxConnection, QString writeUnlock,
                                    QString dhcp, QString ip, QString mask, QString gateway, QString dns, QString usrp,
                                    QString serverPBX, QString deviceError)
{
    Q_UNUSED(deviceType)
    Q_UNUSED(model)
    Q_UNUSED(deviceError)

    // Passing through both states makes each box emit toggled at least once, so the
    // fields follow the final state even when it did not change.
    ui->checkBox_enableDHCP->setChecked(false);
    ui->checkBox_enableDHCP->setChecked(true);
    ui->checkBox_enableDHCP->setEnabled(true);
    ui->checkBox_enableDHCP->setChecked(flagSet(dhcp));

    ui->checkBox_usrp->setChecked(false);
    ui->checkBox_usrp->setChecked(true);
    ui->checkBox_usrp->setChecked(flagSet(usrp));
    ui->checkBox_usrp->setEnabled(true);

    deviceIp = ip;
    ui->lineEdit_IPAddress->setText(ip);
    ui->lineEdit_MAC_wholeAddress->setText(mac);
    ui->lineEdit_PBX->setText(serverPBX);
    ui->lineEdit_gate->setText(gateway);
    ui->lineEdit_mask->setText(mask);
    ui->lineEdit_DNS_main->setText(dns);
    ui->lineEdit_SN->setText(serial + QStringLiteral(" / ") + fmwVer + QLatin1Char('-') + hdwVer);

    const bool unlocked = flagSet(writeUnlock);
    ui->pushButton_sendConfig->setEnabled(unlocked);
    ui->label_PBXconnection->setText(pbxStateHtml(pbxConnection));

    if (unlocked) {
        ui->label_sendConfig->setText(tr("Zapis konfiguracji ODBLOKOWANY."));
    } else {
        const int modelNumber = modelInt.toInt();
        if (modelNumber == Ukdcp::ModelLrbIpM1 || modelNumber == Ukdcp::ModelLrbIpD1) {
            ui->label_sendConfig->setText(
                tr("<html><head/><body>Zapis konfiguracji <b><font color=\"black\">ZABLOKOWANY</font></b>. Aby zapis "
                   "konfiguracji do urządzenia był mozliwy urządzenie nie może być połączone z centralą. W przypadku "
                   "połączenia z centralą należy odblokować zapis przy pomocy przycisku SETUP. W tym celu przytrzymaj "
                   "przycisk przez około 3 sekundy. Gdy dioda w urządzeniu będzie szybko mrugać, puść "
                   "przycisk.</body></html>"));
        } else {
            ui->label_sendConfig->setText(
                tr("<html><head/><body>Zapis konfiguracji <b><font color=\"black\">ZABLOKOWANY</font></b>. Aby zapis "
                   "konfiguracji do urządzenia był mozliwy urządzenie nie może być połączone z centralą. W przypadku "
                   "połączenia z centralą należy odblokować zapis przy pomocy zworki SETUP. W tym celu umieść zworkę w "
                   "urządzeniu na około 3 sekundy. Gdy urządzenie będzie nadawać dźwięk przerywany, wyjmij "
                   "zworkę.</body></html>"));
        }
        for (QWidget *w : std::initializer_list<QWidget *>{
                 ui->pushButton_sendConfig, ui->checkBox_enableDHCP, ui->checkBox_usrp, ui->lineEdit_IPAddress,
                 ui->lineEdit_DNS_main, ui->lineEdit_PBX, ui->lineEdit_gate, ui->lineEdit_mask})
            w->setEnabled(false);
    }
    repaint();
}

void VkaConfigWidget::setFieldsEnableDHCP(bool enabled)
{
    for (QLineEdit *field : {ui->lineEdit_IPAddress, ui->lineEdit_DNS_main, ui->lineEdit_gate, ui->lineEdit_mask})
        field->setEnabled(!enabled);
}

void VkaConfigWidget::on_checkBox_usrp_toggled(bool checked)
{
    ui->lineEdit_PBX->setEnabled(!checked);
    if (!checked)
        ui->lineEdit_PBX->clear();
}

// The frame has 32 bytes for the server name; a longer one would be cut short on the
// device and point it at the wrong server, so the save is refused instead.
bool VkaConfigWidget::serverNameFits()
{
    if (ui->checkBox_usrp->isChecked())
        return true;
    const int bytes = ui->lineEdit_PBX->text().toUtf8().size();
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

    if (!askYesNo(this, tr("Zapis ustawień"),
                  tr("Wybranie tej opcji spowoduje <b>zapis</b> ustawień i <b>ponowne uruchomienie</b> "
                     "urządzenia.<br>Czy chcesz zapisać bieżące ustawienia?"),
                  tr("Tak"), tr("Nie")))
        return;

    const QByteArray mac = Ukdcp::macTextToBytes(ui->lineEdit_MAC_wholeAddress->text());
    qCDebug(lcIntercom) << "mac:" << mac.toHex();
    const char dhcp = ui->checkBox_enableDHCP->isChecked() ? 1 : 0;
    QByteArray ip, netmask, gateway, dns;
    if (dhcp == 1) {
        const QByteArray zero = Ukdcp::ipv4TextToBytes(QStringLiteral("0.0.0.0"));
        ip = netmask = gateway = dns = zero;
    } else {
        ip = Ukdcp::ipv4TextToBytes(ui->lineEdit_IPAddress->text());
        netmask = Ukdcp::ipv4TextToBytes(ui->lineEdit_mask->text());
        gateway = Ukdcp::ipv4TextToBytes(ui->lineEdit_gate->text());
        dns = Ukdcp::ipv4TextToBytes(ui->lineEdit_DNS_main->text());
    }
    const char usrp = ui->checkBox_usrp->isChecked() ? 1 : 0;
    const QString server = usrp == 1 ? QString() : ui->lineEdit_PBX->text();
    emit sendConfigFrame(deviceIp, mac, dhcp, ip, netmask, gateway, dns, usrp, server);
}

void VkaConfigWidget::copyMacToClipboard()
{
    copyFieldToClipboard(ui->lineEdit_MAC_wholeAddress);
}

void VkaConfigWidget::copySerialToClipboard()
{
    copyFieldToClipboard(ui->lineEdit_SN);
}
