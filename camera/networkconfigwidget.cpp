#include "camera/networkconfigwidget.h"
#include "ui_networkconfigwidget.h"

#include "base/runmode.h"
#include "camera/accountsmanager.h"
#include "camera/cameralogging.h"
#include "camera/cameraparametersmanager.h"
#include "camera/cameraresetflow.h"
#include "camera/camerasaveflow.h"
#include "camera/changepassworddialog.h"
#include "camera/changeusernamedialog.h"
#include "camera/guichangedialog.h"
#include "camera/sdkcameradevice.h"
#include "video/instancewrapforvlc.h"
#include "video/mediaplayer.h"
#include "widgets/clipboardcopy.h"
#include "widgets/ipv4validator.h"
#include "widgets/questionbox.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExpValidator>
#include <QThread>
#include <QTimer>

namespace {

QString octetsText(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol ? address.toString() : QString();
}

// Puts the dotted parts of text into consecutive octets of address; parts the text does
// not have leave their octets as they were (text typed half-way is saved as far as it goes).
void textIntoAddress(const QString &text, QHostAddress *address)
{
    unsigned char octets[4];
    CameraBlock::addressToOctets(*address, octets);
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // setText bypasses the validator, so never write past the four octets.
    const int count = qMin(parts.size(), 4);
    for (int i = 0; i < count; ++i)
        octets[i] = static_cast<unsigned char>(parts.at(i).toInt() & 0xFF);
    *address = CameraBlock::octetsToAddress(octets);
}

void processPendingEvents()
{
    // Lets the new enabled state show before the GUI thread blocks in the camera calls,
    // without letting a click reach the panel meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

NetworkConfigWidget::NetworkConfigWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::NetworkConfigWidget)
{
    ui->setupUi(this);
    m_ownDevice = new SdkCameraDevice(this);
    m_device = m_ownDevice;
    videoThread = new QThread(this);
    accountsManager = new AccountsManager(this);
    cameraParametersManager = new CameraParametersManager(this);
    accountsManager->setCameraDevice(m_device);
    cameraParametersManager->setCameraDevice(m_device);
    changePasswordDialog = new ChangePasswordDialog(this);
    changeUserNameDialog = new ChangeUserNameDialog(this);
    guiChangeDialog = new GuiChangeDialog(this);

    ipValidator = makeIpv4Validator(this);
    for (QLineEdit *field : addressFields())
        field->setValidator(ipValidator);

    applyRunModeToButtons();

    setFieldsDisabled(true);
    changePasswordDialog->setModal(true);
    const QString transparent = QStringLiteral("* { background-color: rgba(0, 0, 0, 0); }");
    ui->lineEdit_SN->setStyleSheet(transparent);
    ui->lineEdit_MAC_wholeAddress->setStyleSheet(transparent);
    ui->lineEdit_accessLink->setStyleSheet(transparent);

    connect(ui->pushButton_sendConfig, &QPushButton::released, this, &NetworkConfigWidget::setNetWorkConfigInfo);
    connect(this, &NetworkConfigWidget::reboot, this, &NetworkConfigWidget::clearFields);
    connect(ui->checkBox_enableDHCP, &QCheckBox::toggled, this, &NetworkConfigWidget::setFieldsEnableDHCP);
    connect(ui->pushButton_changePassword, &QPushButton::released, this, &NetworkConfigWidget::onChangePasswordClicked);
    connect(ui->pushButton_changeUserName, &QPushButton::released, this, &NetworkConfigWidget::onChangeUserNameClicked);
    connect(ui->pushButton_osdOff, &QPushButton::released, this, &NetworkConfigWidget::onChangeGUIClicked);
    connect(accountsManager, &AccountsManager::reboot, this, &NetworkConfigWidget::reboot);
    connect(cameraParametersManager, &CameraParametersManager::reboot, this, &NetworkConfigWidget::reboot);
    connect(changeUserNameDialog, &ChangeUserNameDialog::userNameChanged, this, &NetworkConfigWidget::userNameChcanged);
    connect(changePasswordDialog, &ChangePasswordDialog::passwordChanged, this, &NetworkConfigWidget::passwordChcanged);
    // After a rename or a password change the stored credentials and the link follow,
    // instead of keeping the old ones until the next login.
    connect(this, &NetworkConfigWidget::userNameChcanged, this, &NetworkConfigWidget::onUserNameChanged);
    connect(this, &NetworkConfigWidget::passwordChcanged, this, &NetworkConfigWidget::onPasswordChanged);
    connect(ui->pushButton_SN, &QPushButton::released, this, &NetworkConfigWidget::copySerialNumber);
    connect(ui->pushButton_MAC, &QPushButton::released, this, &NetworkConfigWidget::copyMacAddress);
    connect(ui->pushButton_linkToCamera, &QPushButton::released, this, &NetworkConfigWidget::copyLinkUrl);
    connect(ui->pushButton_defaultConfig, &QPushButton::released, this, &NetworkConfigWidget::setDefaultConfiguration);
    connect(this, &NetworkConfigWidget::loginIdChanged, accountsManager, &AccountsManager::setLoginId);
    connect(this, &NetworkConfigWidget::loginIdChanged, cameraParametersManager, &CameraParametersManager::setLoginId);
    connect(this, &NetworkConfigWidget::channelNumChanged, cameraParametersManager,
            &CameraParametersManager::setChannelNum);
    connect(this, &NetworkConfigWidget::typeIPC_changed, cameraParametersManager, &CameraParametersManager::setTypeIPC);

    if (isNormalMode()) {
        ui->label_SN->hide();
        ui->pushButton_SN->hide();
        ui->lineEdit_SN->hide();
        ui->pushButton_defaultConfig->hide();
        ui->horizontalLayout_14->removeWidget(ui->label_SN);
        ui->horizontalLayout_25->removeWidget(ui->lineEdit_SN);
        ui->horizontalLayout_25->removeWidget(ui->pushButton_SN);
        ui->verticalLayout_2->setStretch(0, 10);
        ui->verticalLayout_2->setStretch(1, 10);
        ui->frame->setFixedHeight(63);
    }

    if (isVideoEnabled()) {
        instanceWrap = new InstanceWrapForVLC(this, ui->widget_video);
        connect(this, &NetworkConfigWidget::sendingUrlToInstance, instanceWrap, &InstanceWrapForVLC::openUrl);
        connect(this, &NetworkConfigWidget::closeVideoTransmision, instanceWrap,
                &InstanceWrapForVLC::closeTransmission);
        videoThread->setObjectName(QStringLiteral("Thread for VLC"));
        videoThread->start(QThread::HighestPriority);
    }
}

NetworkConfigWidget::~NetworkConfigWidget()
{
    if (videoThread->isRunning()) {
        videoThread->quit();
        videoThread->wait(5000);
    }
    // The player draws into the form's video area: its stream stops before the form's
    // widgets go. The wrapper itself is a child and goes with the panel's other children.
    if (instanceWrap)
        instanceWrap->mediaPlayer()->stop();
    delete ui;
}

QList<QLineEdit *> NetworkConfigWidget::addressFields() const
{
    return {ui->lineEdit_IPAddress, ui->lineEdit_mask, ui->lineEdit_gate, ui->lineEdit_DNS_main, ui->lineEdit_DNS_2};
}

void NetworkConfigWidget::applyRunModeToButtons()
{
    if (isNormalMode() || isServiceMode()) {
        ui->pushButton_osdOff->hide();
        ui->pushButton_osdOff->setMaximumWidth(160);
        ui->pushButton_osdOff->setMinimumWidth(60);
        ui->pushButton_changeUserName->hide();
        ui->pushButton_changeUserName->setMaximumWidth(160);
        ui->pushButton_changeUserName->setMinimumWidth(60);
        ui->pushButton_changePassword->hide();
        ui->pushButton_changePassword->setMaximumWidth(160);
        ui->pushButton_changePassword->setMinimumWidth(160);
    }
    processPendingEvents();
}

void NetworkConfigWidget::updateLoginId(long newLoginId)
{
    if (newLoginId != 0) {
        loginId = newLoginId;
        if (auto *sdk = qobject_cast<SdkCameraDevice *>(m_device))
            sdk->adoptLoginId(newLoginId);
    }
    emit loginIdChanged(loginId);
}

void NetworkConfigWidget::setCameraDevice(CameraDevice *device)
{
    m_device = device ? device : m_ownDevice;
    accountsManager->setCameraDevice(m_device);
    cameraParametersManager->setCameraDevice(m_device);
}

void NetworkConfigWidget::setNetworkConfigOnWidget(SDK_CONFIG_NET_COMMON *pNetCommon, SDK_NetDNSConfig *pNetDNS,
                                                   SDK_NetDHCPConfigAll *pNetDHCP, SDK_NetOrderConfig *pNetOrder,
                                                   SDK_NetOrderFunction *pNetOrderFunc, H264_DVR_DEVICEINFO *deviceInfo,
                                                   long m_LoginID, const QString &userName, const QString &password)
{
    // The blocks of a session opened over the camera SDK: a device of the SDK takes them
    // over, so that a save writes back what they hold beyond the typed values.
    if (auto *sdk = qobject_cast<SdkCameraDevice *>(m_device))
        sdk->adoptSession(m_LoginID, pNetCommon, pNetDNS, pNetDHCP, pNetOrder, pNetOrderFunc, deviceInfo);
    const SDK_CONFIG_NET_COMMON net = pNetCommon ? *pNetCommon : SDK_CONFIG_NET_COMMON{};
    const SDK_NetDNSConfig dns = pNetDNS ? *pNetDNS : SDK_NetDNSConfig{};
    const SDK_NetDHCPConfigAll dhcp = pNetDHCP ? *pNetDHCP : SDK_NetDHCPConfigAll{};
    m_settings = SdkCameraDevice::settingsFromBlocks(net, dns, dhcp);
    this->userName = userName.trimmed();
    this->password = password;
    loginId = m_LoginID;
    fillFields(deviceInfo ? QString::fromLatin1(deviceInfo->serialNumber()) : QString(), deviceInfo != nullptr);
    // Untrimmed, as received.
    accountsManager->getAllUsersInfo(loginId, userName);
    buildRtspLink(ui->lineEdit_IPAddress->text(), userName, password);
}

void NetworkConfigWidget::setNetworkConfigOnWidget(const CameraNetworkSettings &settings,
                                                   const CameraDeviceInfo &deviceInfo, const QString &userName,
                                                   const QString &password)
{
    m_settings = settings;
    this->userName = userName.trimmed();
    this->password = password;
    loginId = deviceInfo.sessionId;
    fillFields(deviceInfo.serialNumber, true);
    accountsManager->getAllUsersInfo(loginId, userName);
    buildRtspLink(ui->lineEdit_IPAddress->text(), userName, password);
}

void NetworkConfigWidget::fillFields(const QString &serialNumber, bool showSerialNumber)
{
    ui->lineEdit_IPAddress->setText(octetsText(m_settings.address));
    ui->lineEdit_mask->setText(octetsText(m_settings.mask));
    ui->lineEdit_gate->setText(octetsText(m_settings.gateway));
    ui->lineEdit_DNS_main->setText(octetsText(m_settings.primaryDns));
    ui->lineEdit_DNS_2->setText(octetsText(m_settings.secondaryDns));

    const QStringList macParts = m_settings.mac.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    qCDebug(lcCamera) << "macAddressStrSplitted" << macParts;
    ui->lineEdit_MAC_wholeAddress->setText(macParts.join(QLatin1Char('-')));

    ui->checkBox_enableDHCP->setChecked(m_settings.dhcp);
    setFieldsDisabled(false);

    if (showSerialNumber)
        ui->lineEdit_SN->setText(serialNumber);
}

void NetworkConfigWidget::buildRtspLink(const QString &ip, const QString &userName, const QString &password)
{
    link = m_device->streamLink(ip, userName, password);
    ui->lineEdit_accessLink->setText(link);
    emit sendingUrlToInstance(m_device->playerLink(ip, userName, password));
}

void NetworkConfigWidget::onUserNameChanged(QString newUserName)
{
    userName = newUserName;
    buildRtspLink(ui->lineEdit_IPAddress->text(), userName, password);
}

void NetworkConfigWidget::onPasswordChanged(QString newPassword)
{
    password = newPassword;
    buildRtspLink(ui->lineEdit_IPAddress->text(), userName, password);
}

void NetworkConfigWidget::setFieldsEnableDHCP(bool enabled)
{
    for (QLineEdit *field : addressFields())
        field->setDisabled(enabled);
    update();
    processPendingEvents();
}

void NetworkConfigWidget::setFieldsDisableDHCP(bool disabled)
{
    setFieldsEnableDHCP(!disabled);
}

void NetworkConfigWidget::setFieldsEnabled(bool enable)
{
    setFieldsDisabled(!enable);
}

void NetworkConfigWidget::setFieldsDisabled(bool disable)
{
    if (!ui->checkBox_enableDHCP->isChecked()) {
        for (QLineEdit *field : addressFields())
            field->setDisabled(disable);
    } else {
        setFieldsEnableDHCP(true);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{
             ui->checkBox_enableDHCP, ui->pushButton_defaultConfig, ui->pushButton_sendConfig,
             ui->lineEdit_MAC_wholeAddress, ui->lineEdit_SN, ui->lineEdit_accessLink, ui->pushButton_changeUserName,
             ui->pushButton_changePassword, ui->pushButton_osdOff, ui->pushButton_MAC, ui->pushButton_SN,
             ui->pushButton_linkToCamera})
        w->setDisabled(disable);
    update();
    processPendingEvents();
}

void NetworkConfigWidget::clearFields()
{
    ui->checkBox_enableDHCP->setChecked(false);
    for (QLineEdit *field : addressFields())
        field->clear();
    ui->lineEdit_MAC_wholeAddress->clear();
    ui->lineEdit_accessLink->clear();
    processPendingEvents();
}

void NetworkConfigWidget::readFieldsIntoConfig()
{
    textIntoAddress(ui->lineEdit_IPAddress->text(), &m_settings.address);
    textIntoAddress(ui->lineEdit_mask->text(), &m_settings.mask);
    textIntoAddress(ui->lineEdit_gate->text(), &m_settings.gateway);
    textIntoAddress(ui->lineEdit_DNS_main->text(), &m_settings.primaryDns);
    textIntoAddress(ui->lineEdit_DNS_2->text(), &m_settings.secondaryDns);
    m_settings.dhcp = ui->checkBox_enableDHCP->isChecked();
}

void NetworkConfigWidget::copyLinkUrl()
{
    copyFieldToClipboard(ui->lineEdit_accessLink);
    QMessageBox(QMessageBox::Information, tr("Skopiowano łącze"),
                tr("Skopiowano łącze do kamery<br>Teraz możesz wkleić je do listy kamer w aplikacji <i>PultWEB</i> "
                   "lub <i>PultMAN</i>."),
                QMessageBox::Ok, this)
        .exec();
}

void NetworkConfigWidget::copyMacAddress()
{
    copyFieldToClipboard(ui->lineEdit_MAC_wholeAddress);
}

void NetworkConfigWidget::copySerialNumber()
{
    copyFieldToClipboard(ui->lineEdit_SN);
}

void NetworkConfigWidget::onChangeGUIClicked()
{
    if (!accountsManager->getGuiInfo(loginId)) {
        warn(tr("Brak danych"), m_device->lastError() == CameraOutcome::NotSupported
                                    ? cameraOutcomeText(CameraOutcome::NotSupported)
                                    : tr("Nie udało się pobrać danych..."));
        return;
    }
    guiChangeDialog->setAccountsManager(accountsManager);
    guiChangeDialog->show();
}

void NetworkConfigWidget::onChangePasswordClicked()
{
    if (!accountsManager->getAllUsersInfo(loginId, userName)) {
        warn(tr("Brak danych"), tr("Nie udało się pobrać danych o użytkowniku..."));
        return;
    }
    changePasswordDialog->setAccountsManager(accountsManager);
    changePasswordDialog->show();
}

void NetworkConfigWidget::onChangeUserNameClicked()
{
    if (userName == QLatin1String("admin")) {
        warn(tr("Brak możlowości zmiany"), tr("Nie można zmienić nazwy konta administratora."));
        return;
    }
    if (!accountsManager->getAllUsersInfo(loginId, userName)) {
        warn(tr("Brak danych"), tr("Nie udało się pobrać danych o użytkowniku..."));
        return;
    }
    changeUserNameDialog->setAccountsManager(accountsManager);
    changeUserNameDialog->show();
}

void NetworkConfigWidget::emitReboot()
{
    emit reboot();
}

void NetworkConfigWidget::emitRebootAfterDefault()
{
    emit rebootAfterDefault();
}

void NetworkConfigWidget::scheduleReconnect(CameraReconnect reconnect, int delayMs)
{
    switch (reconnect) {
    case CameraReconnect::None:
        return;
    case CameraReconnect::AfterRestart:
        QTimer::singleShot(delayMs, this, &NetworkConfigWidget::emitReboot);
        return;
    case CameraReconnect::AfterDefault:
        QTimer::singleShot(delayMs, this, &NetworkConfigWidget::emitRebootAfterDefault);
        return;
    }
}

void NetworkConfigWidget::setNetWorkConfigInfo()
{
    if (!askYesNo(tr("Zapis ustawień"),
                  tr("Wybranie tej opcji spowoduje <b>zapis</b> ustawień i <b>ponowne "
                     "uruchomienie</b> kamery.<br>Czy chcesz zapisać bieżące ustawienia kamery?"))) {
        qCDebug(lcCamera) << "NetworkConfigWidget::setNetWorkConfigInfo : No was clicked";
        return;
    }
    qCDebug(lcCamera) << "NetworkConfigWidget::setNetWorkConfigInfo : Yes was clicked";
    emit showWaitDialog();
    setFieldsDisabled(true);
    readFieldsIntoConfig();

    m_writtenAddress.clear();
    const CameraSaveFlow::Outcome outcome = CameraSaveFlow(m_device).run(m_settings);
    if ((outcome.written & CameraNetworkSettings::Address) &&
        (outcome.result == CameraSaveFlow::Result::Saved || outcome.result == CameraSaveFlow::Result::Sent))
        m_writtenAddress = m_settings.address.toString();
    switch (outcome.result) {
    case CameraSaveFlow::Result::Saved:
        emit hideWaitDialog();
        warn(tr("Zapis pomyślny"), tr("Konfiguracja została pomyślnie zapisana do kamery.<br>Nastąpi teraz próba "
                                      "ponownego wyszukania kamery na liście oraz nawiązania połączenia."));
        break;
    case CameraSaveFlow::Result::Sent:
        emit hideWaitDialog();
        warn(tr("Wysłano dane"), tr("Wysłano dane do kamery.<br>Nastąpi teraz próba ponownego wyszukania kamery na "
                                    "liście oraz nawiązania połączenia."));
        break;
    case CameraSaveFlow::Result::Failed:
        // The main window's reconnection takes the wait dialog over from here.
        break;
    case CameraSaveFlow::Result::ReadFailed:
        emit hideWaitDialog();
        warn(tr("Błąd"), tr("Wystąpił problem przy wgrywaniu konfiguracji do kamery. Nastąpi próba ponownego "
                            "połączenia z kamerą."));
        break;
    case CameraSaveFlow::Result::WriteFailed:
        emit hideWaitDialog();
        setFieldsDisabled(false);
        // A camera without the operation is told, never passed over in silence.
        if (outcome.error == CameraOutcome::NotSupported)
            warn(tr("Błąd"), cameraOutcomeText(outcome.error));
        break;
    }
    scheduleReconnect(outcome.reconnect, outcome.reconnectDelayMs);
}

void NetworkConfigWidget::setDefaultConfiguration()
{
    setFieldsDisabled(true);
    if (!askYesNo(tr("Reset ustawień"),
                  tr("Wybranie tej opcji spowoduje uruchomienie ponowne kamery z ustawieniami domyślnymi.<br>Czy "
                     "chcesz przywrócić <b>ustawienia fabryczne</b> kamery?"))) {
        qCDebug(lcCamera) << "Yes was *not* clicked";
        setFieldsDisabled(false);
        return;
    }
    qCDebug(lcCamera) << "Yes was clicked";
    emit showWaitDialog();
    setFieldsDisabled(true);

    const CameraResetFlow::Outcome outcome =
        CameraResetFlow(m_device, accountsManager, cameraParametersManager, loginId).resetDisplayAndImage();
    m_resetNotes.clear();
    if (outcome.displayNotSupported)
        m_resetNotes << tr("Kamera nie obsługuje napisów na obrazie (OSD); pominięto je.");
    if (outcome.imageNotSupported)
        m_resetNotes << tr("Kamera nie obsługuje ustawień filtra podczerwieni; pominięto je.");
    if (outcome.result == CameraResetFlow::Result::DisplayReadFailed) {
        emit hideWaitDialog();
        warn(tr("Błąd"), tr("Nie udało się pobrać danych.<br>Konfiguracja nie została przywrócona."));
        setFieldsDisabled(false);
        return;
    }
    if (outcome.result == CameraResetFlow::Result::DisplayWriteFailed) {
        emit hideWaitDialog();
        warn(tr("Błąd"), tr("Coś poszło nie tak, nie zmieniono danych. Return = %1").arg(outcome.code));
        setFieldsDisabled(false);
        return;
    }

    setDefaultNetWorkConfigInfo();
    setFieldsDisabled(false);
}

void NetworkConfigWidget::setDefaultNetWorkConfigInfo()
{
    const CameraResetFlow::Outcome outcome =
        CameraResetFlow(m_device, accountsManager, cameraParametersManager, loginId)
            .resetNetwork(&m_settings, password);
    emit hideWaitDialog();
    if (outcome.result == CameraResetFlow::Result::Restored) {
        QString text = tr("Domyślna konfigurancja została przywrócona pomyślnie.<br>Nastąpi "
                          "teraz próba ponownego połączenia z kamerą.");
        for (const QString &note : qAsConst(m_resetNotes))
            text += QStringLiteral("<br>") + note;
        warn(tr("Przywrócono pomyślnie"), text);
        scheduleReconnect(outcome.reconnect, outcome.reconnectDelayMs);
    } else {
        QString text = tr("Nie udało się przywrócić ustawień domyślnych kamery. Kod błędu: %1").arg(outcome.code);
        if (outcome.error == CameraOutcome::NotSupported)
            text += QStringLiteral("<br>") + cameraOutcomeText(outcome.error);
        warn(tr("Błąd"), text);
    }
}

void NetworkConfigWidget::prepareDefaultNetworkConfig()
{
    CameraResetFlow::prepareDefaultNetworkConfig(&m_settings);
}

bool NetworkConfigWidget::askYesNo(const QString &title, const QString &text)
{
    return ::askYesNo(this, title, text, tr("Tak"), tr("Nie"));
}

void NetworkConfigWidget::warn(const QString &title, const QString &text)
{
    QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this).exec();
}
