/*
 * Shows a camera's network settings in a form and lets the user save them, restore factory
 * defaults, change the account name, password or on-screen display, copy the serial number, MAC or
 * stream link, and watch the stream. One of the setNetworkConfigOnWidget overloads fills
 * m_settings, the credentials and loginId, then the fields. readFieldsIntoConfig merges the typed
 * text back into m_settings before CameraSaveFlow or CameraResetFlow run against m_device. The two
 * account managers share m_device and loginId with the panel. After a save or reset,
 * scheduleReconnect emits reboot or rebootAfterDefault after a delay, and reboot also clears the
 * fields.
 */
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

// Any address that is not IPv4, including a null one, gives an empty string, so its field shows
// blank rather than an unusable text.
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
    // SkipEmptyParts closes gaps: "10..5" gives the parts "10" and "5", which land in octets 0 and
    // 1, not 0 and 2.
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
    , m_ui(new Ui::NetworkConfigWidget)
{
    m_ui->setupUi(this);
    // The panel's own device is kept apart from m_device so that setCameraDevice(nullptr) can fall
    // back to it.
    m_ownDevice = new SdkCameraDevice(this);
    m_device = m_ownDevice;
    m_videoThread = new QThread(this);
    m_accountsManager = new AccountsManager(this);
    m_cameraParametersManager = new CameraParametersManager(this);
    // Both managers must use the same device as the panel, so every camera call for this form goes
    // through one object.
    m_accountsManager->setCameraDevice(m_device);
    m_cameraParametersManager->setCameraDevice(m_device);
    m_changePasswordDialog = new ChangePasswordDialog(this);
    m_changeUserNameDialog = new ChangeUserNameDialog(this);
    m_guiChangeDialog = new GuiChangeDialog(this);

    // One validator is shared by all five address fields.
    m_ipValidator = makeIpv4Validator(this);
    for (QLineEdit *field : addressFields())
        field->setValidator(m_ipValidator);

    applyRunModeToButtons();

    // The form stays disabled until fillFields has data to show and enables it.
    setFieldsDisabled(true);
    m_changePasswordDialog->setModal(true);
    // A transparent background on the three read-only text fields.
    const QString transparent = QStringLiteral("* { background-color: rgba(0, 0, 0, 0); }");
    m_ui->lineEdit_SN->setStyleSheet(transparent);
    m_ui->lineEdit_MAC_wholeAddress->setStyleSheet(transparent);
    m_ui->lineEdit_accessLink->setStyleSheet(transparent);

    connect(m_ui->pushButton_sendConfig, &QPushButton::released, this, &NetworkConfigWidget::setNetWorkConfigInfo);
    // When the camera restarts, the fields empty out instead of showing settings that may no
    // longer hold.
    connect(this, &NetworkConfigWidget::reboot, this, &NetworkConfigWidget::clearFields);
    connect(m_ui->checkBox_enableDHCP, &QCheckBox::toggled, this, &NetworkConfigWidget::setFieldsEnableDHCP);
    connect(m_ui->pushButton_changePassword, &QPushButton::released, this,
            &NetworkConfigWidget::onChangePasswordClicked);
    connect(m_ui->pushButton_changeUserName, &QPushButton::released, this,
            &NetworkConfigWidget::onChangeUserNameClicked);
    connect(m_ui->pushButton_osdOff, &QPushButton::released, this, &NetworkConfigWidget::onChangeGUIClicked);
    // A restart started by either manager passes through the panel's own reboot, so the fields get
    // cleared then too.
    connect(m_accountsManager, &AccountsManager::reboot, this, &NetworkConfigWidget::reboot);
    connect(m_cameraParametersManager, &CameraParametersManager::reboot, this, &NetworkConfigWidget::reboot);
    connect(m_changeUserNameDialog, &ChangeUserNameDialog::userNameChanged, this,
            &NetworkConfigWidget::userNameChcanged);
    connect(m_changePasswordDialog, &ChangePasswordDialog::passwordChanged, this,
            &NetworkConfigWidget::passwordChcanged);
    // After a rename or a password change the stored credentials and the link follow,
    // instead of keeping the old ones until the next login.
    connect(this, &NetworkConfigWidget::userNameChcanged, this, &NetworkConfigWidget::onUserNameChanged);
    connect(this, &NetworkConfigWidget::passwordChcanged, this, &NetworkConfigWidget::onPasswordChanged);
    connect(m_ui->pushButton_SN, &QPushButton::released, this, &NetworkConfigWidget::copySerialNumber);
    connect(m_ui->pushButton_MAC, &QPushButton::released, this, &NetworkConfigWidget::copyMacAddress);
    connect(m_ui->pushButton_linkToCamera, &QPushButton::released, this, &NetworkConfigWidget::copyLinkUrl);
    connect(m_ui->pushButton_defaultConfig, &QPushButton::released, this,
            &NetworkConfigWidget::setDefaultConfiguration);
    // Every updateLoginId call reaches both managers through this signal.
    connect(this, &NetworkConfigWidget::loginIdChanged, m_accountsManager, &AccountsManager::setLoginId);
    connect(this, &NetworkConfigWidget::loginIdChanged, m_cameraParametersManager,
            &CameraParametersManager::setLoginId);
    connect(this, &NetworkConfigWidget::channelNumChanged, m_cameraParametersManager,
            &CameraParametersManager::setChannelNum);
    connect(this, &NetworkConfigWidget::typeIPC_changed, m_cameraParametersManager,
            &CameraParametersManager::setTypeIPC);

    // Normal mode hides the serial number and factory-reset controls and takes them out of their
    // layouts so they leave no empty space. The frame then gets a fixed height of 63.
    if (isNormalMode()) {
        m_ui->label_SN->hide();
        m_ui->pushButton_SN->hide();
        m_ui->lineEdit_SN->hide();
        m_ui->pushButton_defaultConfig->hide();
        m_ui->horizontalLayout_14->removeWidget(m_ui->label_SN);
        m_ui->horizontalLayout_25->removeWidget(m_ui->lineEdit_SN);
        m_ui->horizontalLayout_25->removeWidget(m_ui->pushButton_SN);
        m_ui->verticalLayout_2->setStretch(0, 10);
        m_ui->verticalLayout_2->setStretch(1, 10);
        m_ui->frame->setFixedHeight(63);
    }

    // Without video, m_instanceWrap stays null and the video thread is never started; the
    // destructor checks both.
    if (isVideoEnabled()) {
        m_instanceWrap = new InstanceWrapForVLC(this, m_ui->widget_video);
        connect(this, &NetworkConfigWidget::sendingUrlToInstance, m_instanceWrap, &InstanceWrapForVLC::openUrl);
        connect(this, &NetworkConfigWidget::closeVideoTransmision, m_instanceWrap,
                &InstanceWrapForVLC::closeTransmission);
        m_videoThread->setObjectName(QStringLiteral("Thread for VLC"));
        m_videoThread->start(QThread::HighestPriority);
    }
}

NetworkConfigWidget::~NetworkConfigWidget()
{
    // Waits at most 5000 ms for the video thread to end.
    if (m_videoThread->isRunning()) {
        m_videoThread->quit();
        m_videoThread->wait(5000);
    }
    // The player draws into the form's video area: its stream stops before the form's
    // widgets go. The wrapper itself is a child and goes with the panel's other children.
    if (m_instanceWrap)
        m_instanceWrap->mediaPlayer()->stop();
    delete m_ui;
}

// The five address fields in a fixed order. Validation, enabling and clearing all go through this
// list.
QList<QLineEdit *> NetworkConfigWidget::addressFields() const
{
    return {m_ui->lineEdit_IPAddress, m_ui->lineEdit_mask, m_ui->lineEdit_gate, m_ui->lineEdit_DNS_main,
            m_ui->lineEdit_DNS_2};
}

void NetworkConfigWidget::applyRunModeToButtons()
{
    // Normal and service modes hide the on-screen display, rename and password buttons.
    if (isNormalMode() || isServiceMode()) {
        m_ui->pushButton_osdOff->hide();
        m_ui->pushButton_osdOff->setMaximumWidth(160);
        m_ui->pushButton_osdOff->setMinimumWidth(60);
        m_ui->pushButton_changeUserName->hide();
        m_ui->pushButton_changeUserName->setMaximumWidth(160);
        m_ui->pushButton_changeUserName->setMinimumWidth(60);
        m_ui->pushButton_changePassword->hide();
        m_ui->pushButton_changePassword->setMaximumWidth(160);
        m_ui->pushButton_changePassword->setMinimumWidth(160);
    }
    processPendingEvents();
}

// A login id of 0 keeps the current loginId, but the signal is still emitted, so the managers get
// the current id again. Only a device of the SDK type adopts the new id.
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
    // A null device means the panel's own device.
    m_device = device ? device : m_ownDevice;
    m_accountsManager->setCameraDevice(m_device);
    m_cameraParametersManager->setCameraDevice(m_device);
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
    // Null blocks are replaced by zero-initialised ones, so the settings are built from zeros
    // instead of reading through a null pointer.
    const SDK_CONFIG_NET_COMMON net = pNetCommon ? *pNetCommon : SDK_CONFIG_NET_COMMON{};
    const SDK_NetDNSConfig dns = pNetDNS ? *pNetDNS : SDK_NetDNSConfig{};
    const SDK_NetDHCPConfigAll dhcp = pNetDHCP ? *pNetDHCP : SDK_NetDHCPConfigAll{};
    m_settings = SdkCameraDevice::settingsFromBlocks(net, dns, dhcp);
    this->userName = userName.trimmed();
    this->password = password;
    loginId = m_LoginID;
    // Without device info the serial field is left untouched rather than cleared.
    fillFields(deviceInfo ? QString::fromLatin1(deviceInfo->serialNumber()) : QString(), deviceInfo != nullptr);
    // Untrimmed, as received.
    m_accountsManager->getAllUsersInfo(loginId, userName);
    // The IP is read back from the field fillFields has just filled, so it is blank when the
    // address is not IPv4.
    buildRtspLink(m_ui->lineEdit_IPAddress->text(), userName, password);
}

void NetworkConfigWidget::setNetworkConfigOnWidget(const CameraNetworkSettings &settings,
                                                   const CameraDeviceInfo &deviceInfo, const QString &userName,
                                                   const QString &password)
{
    m_settings = settings;
    this->userName = userName.trimmed();
    this->password = password;
    // In this overload the session id of the device info serves as the login id, and the serial
    // number is always shown.
    loginId = deviceInfo.sessionId;
    fillFields(deviceInfo.serialNumber, true);
    m_accountsManager->getAllUsersInfo(loginId, userName);
    buildRtspLink(m_ui->lineEdit_IPAddress->text(), userName, password);
}

// Fills the form from m_settings. The DHCP box is set before setFieldsDisabled(false) so that this
// call sees the new box state and leaves the address fields disabled when DHCP is on.
void NetworkConfigWidget::fillFields(const QString &serialNumber, bool showSerialNumber)
{
    m_ui->lineEdit_IPAddress->setText(octetsText(m_settings.address));
    m_ui->lineEdit_mask->setText(octetsText(m_settings.mask));
    m_ui->lineEdit_gate->setText(octetsText(m_settings.gateway));
    m_ui->lineEdit_DNS_main->setText(octetsText(m_settings.primaryDns));
    m_ui->lineEdit_DNS_2->setText(octetsText(m_settings.secondaryDns));

    // A MAC of "00:12:AB:34:CD:56" is shown as "00-12-AB-34-CD-56"; an empty MAC gives an empty
    // field.
    const QStringList macParts = m_settings.mac.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    qCDebug(lcCamera) << "macAddressStrSplitted" << macParts;
    m_ui->lineEdit_MAC_wholeAddress->setText(macParts.join(QLatin1Char('-')));

    m_ui->checkBox_enableDHCP->setChecked(m_settings.dhcp);
    setFieldsDisabled(false);

    if (showSerialNumber)
        m_ui->lineEdit_SN->setText(serialNumber);
}

void NetworkConfigWidget::buildRtspLink(const QString &ip, const QString &userName, const QString &password)
{
    // The link shown and copied is the device's stream link. The player is sent the device's
    // player link, and that signal reaches a player only in video mode.
    link = m_device->streamLink(ip, userName, password);
    m_ui->lineEdit_accessLink->setText(link);
    emit sendingUrlToInstance(m_device->playerLink(ip, userName, password));
}

void NetworkConfigWidget::onUserNameChanged(QString newUserName)
{
    // The link is rebuilt from the current IP field with the new name and the password already
    // stored.
    userName = newUserName;
    buildRtspLink(m_ui->lineEdit_IPAddress->text(), userName, password);
}

void NetworkConfigWidget::onPasswordChanged(QString newPassword)
{
    password = newPassword;
    buildRtspLink(m_ui->lineEdit_IPAddress->text(), userName, password);
}

// With DHCP on, the five address fields are disabled; no other control is touched.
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

// The address fields follow disable only while DHCP is off. With DHCP on they stay disabled even
// when the rest of the form is enabled. The other twelve controls always follow disable.
void NetworkConfigWidget::setFieldsDisabled(bool disable)
{
    if (!m_ui->checkBox_enableDHCP->isChecked()) {
        for (QLineEdit *field : addressFields())
            field->setDisabled(disable);
    } else {
        setFieldsEnableDHCP(true);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_ui->checkBox_enableDHCP, m_ui->pushButton_defaultConfig, m_ui->pushButton_sendConfig,
             m_ui->lineEdit_MAC_wholeAddress, m_ui->lineEdit_SN, m_ui->lineEdit_accessLink,
             m_ui->pushButton_changeUserName, m_ui->pushButton_changePassword, m_ui->pushButton_osdOff,
             m_ui->pushButton_MAC, m_ui->pushButton_SN, m_ui->pushButton_linkToCamera})
        w->setDisabled(disable);
    update();
    processPendingEvents();
}

void NetworkConfigWidget::clearFields()
{
    // If the box was checked, unchecking it emits toggled, which enables the address fields again
    // before they are emptied. The serial field keeps its text.
    m_ui->checkBox_enableDHCP->setChecked(false);
    for (QLineEdit *field : addressFields())
        field->clear();
    m_ui->lineEdit_MAC_wholeAddress->clear();
    m_ui->lineEdit_accessLink->clear();
    processPendingEvents();
}

// Only the five addresses and the DHCP flag come from the form; the MAC and all other settings
// keep what the camera sent.
void NetworkConfigWidget::readFieldsIntoConfig()
{
    textIntoAddress(m_ui->lineEdit_IPAddress->text(), &m_settings.address);
    textIntoAddress(m_ui->lineEdit_mask->text(), &m_settings.mask);
    textIntoAddress(m_ui->lineEdit_gate->text(), &m_settings.gateway);
    textIntoAddress(m_ui->lineEdit_DNS_main->text(), &m_settings.primaryDns);
    textIntoAddress(m_ui->lineEdit_DNS_2->text(), &m_settings.secondaryDns);
    m_settings.dhcp = m_ui->checkBox_enableDHCP->isChecked();
}

void NetworkConfigWidget::copyLinkUrl()
{
    copyFieldToClipboard(m_ui->lineEdit_accessLink);
    // After the copy, a message tells the user where the link can be pasted.
    QMessageBox(QMessageBox::Information, tr("Skopiowano łącze"),
                tr("Skopiowano łącze do kamery<br>Teraz możesz wkleić je do listy kamer w aplikacji <i>PultWEB</i> "
                   "lub <i>PultMAN</i>."),
                QMessageBox::Ok, this)
        .exec();
}

void NetworkConfigWidget::copyMacAddress()
{
    copyFieldToClipboard(m_ui->lineEdit_MAC_wholeAddress);
}

void NetworkConfigWidget::copySerialNumber()
{
    copyFieldToClipboard(m_ui->lineEdit_SN);
}

void NetworkConfigWidget::onChangeGUIClicked()
{
    // The current display settings must be read before the dialog opens. A camera without that
    // function gets its own message, taken from the device's last error.
    if (!m_accountsManager->getGuiInfo(loginId)) {
        warn(tr("Brak danych"), m_device->lastError() == CameraOutcome::NotSupported
                                    ? cameraOutcomeText(CameraOutcome::NotSupported)
                                    : tr("Nie udało się pobrać danych..."));
        return;
    }
    m_guiChangeDialog->setAccountsManager(m_accountsManager);
    m_guiChangeDialog->show();
}

void NetworkConfigWidget::onChangePasswordClicked()
{
    // The dialog works on the account data for the current user name, so that data is read first.
    if (!m_accountsManager->getAllUsersInfo(loginId, userName)) {
        warn(tr("Brak danych"), tr("Nie udało się pobrać danych o użytkowniku..."));
        return;
    }
    m_changePasswordDialog->setAccountsManager(m_accountsManager);
    m_changePasswordDialog->show();
}

void NetworkConfigWidget::onChangeUserNameClicked()
{
    // Renaming the admin account is refused before any camera call.
    if (userName == QLatin1String("admin")) {
        warn(tr("Brak możlowości zmiany"), tr("Nie można zmienić nazwy konta administratora."));
        return;
    }
    if (!m_accountsManager->getAllUsersInfo(loginId, userName)) {
        warn(tr("Brak danych"), tr("Nie udało się pobrać danych o użytkowniku..."));
        return;
    }
    m_changeUserNameDialog->setAccountsManager(m_accountsManager);
    m_changeUserNameDialog->show();
}

// Slot wrappers, so that QTimer::singleShot can emit the signals later through a member pointer.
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
    // Nothing happens for None. Otherwise the matching signal is emitted after delayMs. With this
    // panel as the timer's context, Qt drops the call if the panel is destroyed before the timer
    // fires.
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
    // The fields are read only after the form is disabled, so the values sent are the ones on
    // screen when the user answered.
    emit showWaitDialog();
    setFieldsDisabled(true);
    readFieldsIntoConfig();

    // Cleared before the save, so a failed save or one that did not write the address leaves it
    // empty.
    m_writtenAddress.clear();
    const CameraSaveFlow::Outcome outcome = CameraSaveFlow(m_device).run(m_settings);
    // The address counts as written only if the flow reports it among the written fields and the
    // result is Saved or Sent.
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
        // Only a failed write enables the form again; the other results leave it disabled because
        // a reconnection follows.
        setFieldsDisabled(false);
        // A camera without the operation is told, never passed over in silence.
        if (outcome.error == CameraOutcome::NotSupported)
            warn(tr("Błąd"), cameraOutcomeText(outcome.error));
        break;
    }
    // A reconnection is scheduled according to the flow's outcome, whatever the result.
    scheduleReconnect(outcome.reconnect, outcome.reconnectDelayMs);
}

void NetworkConfigWidget::setDefaultConfiguration()
{
    // The form is disabled while the question is open and enabled again if the user declines.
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

    // First stage: display and image settings. A part the camera does not support is skipped and
    // noted, not treated as a failure.
    const CameraResetFlow::Outcome outcome =
        CameraResetFlow(m_device, m_accountsManager, m_cameraParametersManager, loginId).resetDisplayAndImage();
    // Cleared on each reset, so notes from an earlier reset are not shown again.
    m_resetNotes.clear();
    if (outcome.displayNotSupported)
        m_resetNotes << tr("Kamera nie obsługuje napisów na obrazie (OSD); pominięto je.");
    if (outcome.imageNotSupported)
        m_resetNotes << tr("Kamera nie obsługuje ustawień filtra podczerwieni; pominięto je.");
    // A failure to read or write the display settings ends the reset before any network settings
    // are touched.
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

    // Second stage, reached only after the display stage passed; it hides the wait dialog itself.
    setDefaultNetWorkConfigInfo();
    setFieldsDisabled(false);
}

void NetworkConfigWidget::setDefaultNetWorkConfigInfo()
{
    // The flow puts the default network settings into m_settings and is given the current
    // password.
    const CameraResetFlow::Outcome outcome =
        CameraResetFlow(m_device, m_accountsManager, m_cameraParametersManager, loginId)
            .resetNetwork(&m_settings, password);
    emit hideWaitDialog();
    // The skipped-part notes from the first stage are added to the success message only, and a
    // reconnection is scheduled only on success.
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
    // Sets m_settings to the default network values without sending anything to the camera.
    CameraResetFlow::prepareDefaultNetworkConfig(&m_settings);
}

bool NetworkConfigWidget::askYesNo(const QString &title, const QString &text)
{
    // Passes the panel as parent together with translated Yes and No labels.
    return ::askYesNo(this, title, text, tr("Tak"), tr("Nie"));
}

void NetworkConfigWidget::warn(const QString &title, const QString &text)
{
    // Modal: it blocks until OK is pressed, and it is used for success messages too.
    QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this).exec();
}
