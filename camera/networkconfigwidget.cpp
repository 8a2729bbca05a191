#include "camera/networkconfigwidget.h"
#include "ui_networkconfigwidget.h"

#include "base/cameracredentials.h"
#include "base/logging.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "camera/accountsmanager.h"
#include "camera/cameraparametersmanager.h"
#include "camera/camerasdk.h"
#include "camera/changepassworddialog.h"
#include "camera/changeusernamedialog.h"
#include "camera/guichangedialog.h"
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

#include <cstring>

namespace {

// Every call of a save may take this long; the reset's calls are quicker to give up.
constexpr int SaveTimeoutMs = 12000;
constexpr int ResetTimeoutMs = 10000;

// What the reset makes of the camera: fixed public DNS servers, DHCP, our host name
// and channel title.
const unsigned char DefaultPrimaryDns[4] = {8, 8, 8, 8};
const unsigned char DefaultSecondaryDns[4] = {8, 8, 4, 4};
const QByteArray &defaultCameraTitle()
{
    static const QByteArray title = QByteArrayLiteral("Kvarel VKA.IP");
    return title;
}

QString octetsText(const unsigned char *octets)
{
    return CameraBlock::octetsToAddress(octets).toString();
}

// Stores the dotted parts of text into consecutive octets; parts the text does not have
// leave their octets as they were (text typed half-way is saved as far as it goes).
void textIntoOctets(const QString &text, unsigned char *octets)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // setText bypasses the validator, so never write past the four octets.
    const int count = qMin(parts.size(), 4);
    for (int i = 0; i < count; ++i)
        octets[i] = static_cast<unsigned char>(parts.at(i).toInt() & 0xFF);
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
    videoThread = new QThread(this);
    accountsManager = new AccountsManager(this);
    cameraParametersManager = new CameraParametersManager(this);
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
    if (newLoginId != 0)
        loginId = newLoginId;
    emit loginIdChanged(loginId);
}

void NetworkConfigWidget::setNetworkConfigOnWidget(SDK_CONFIG_NET_COMMON *pNetCommon, SDK_NetDNSConfig *pNetDNS,
                                                   SDK_NetDHCPConfigAll *pNetDHCP, SDK_NetOrderConfig *pNetOrder,
                                                   SDK_NetOrderFunction *pNetOrderFunc, H264_DVR_DEVICEINFO *deviceInfo,
                                                   long m_LoginID, const QString &userName, const QString &password)
{
    if (pNetCommon)
        std::memcpy(netCommon.bytes, pNetCommon->bytes, SDK_CONFIG_NET_COMMON::Size);
    if (pNetDNS)
        std::memcpy(netDns.bytes, pNetDNS->bytes, SDK_NetDNSConfig::Size);
    if (pNetDHCP)
        std::memcpy(netDhcp.bytes, pNetDHCP->bytes, SDK_NetDHCPConfigAll::Size);
    if (pNetOrder)
        std::memcpy(netOrder.bytes, pNetOrder->bytes, SDK_NetOrderConfig::Size);
    if (pNetOrderFunc)
        std::memcpy(netOrderFunction.bytes, pNetOrderFunc->bytes, SDK_NetOrderFunction::Size);
    this->userName = userName.trimmed();
    this->password = password;
    this->deviceInfo = deviceInfo;
    loginId = m_LoginID;

    const QString ipText = octetsText(netCommon.hostIp());
    ui->lineEdit_IPAddress->setText(ipText);
    ui->lineEdit_mask->setText(octetsText(netCommon.submask()));
    ui->lineEdit_gate->setText(octetsText(netCommon.gateway()));
    ui->lineEdit_DNS_main->setText(octetsText(netDns.primary()));
    ui->lineEdit_DNS_2->setText(octetsText(netDns.secondary()));

    const QStringList macParts = QString::fromLatin1(netCommon.macText()).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    qCDebug(lcCamera) << "macAddressStrSplitted" << macParts;
    ui->lineEdit_MAC_wholeAddress->setText(macParts.join(QLatin1Char('-')));

    ui->checkBox_enableDHCP->setChecked(netDhcp.dhcpEnabled());
    setFieldsDisabled(false);

    // Refreshes the account copy (and its login handle) for the dialogs and the reset.
    accountsManager->getAllUsersInfo(loginId, userName);

    if (deviceInfo)
        ui->lineEdit_SN->setText(QString::fromLatin1(deviceInfo->serialNumber()));

    buildRtspLink(ipText, userName, password);
}

void NetworkConfigWidget::buildRtspLink(const QString &ip, const QString &userName, const QString &password)
{
    link.clear();
    const QByteArray digest = CameraBlock::passwordDigest(password.toUtf8());
    // In normal mode the tool always logs in with the default account, so the link does too.
    const QString passwordText =
        isNormalMode() ? CameraCredentials::current().defaultPassword : QString::fromLatin1(digest);
    link = QStringLiteral("rtsp://%1:554/user=%2_password=%3_channel=1_stream=0.sdp?real_stream")
               .arg(ip, userName.trimmed(), passwordText);
    ui->lineEdit_accessLink->setText(link);
    emit sendingUrlToInstance(link);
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
    textIntoOctets(ui->lineEdit_IPAddress->text(), netCommon.hostIp());
    textIntoOctets(ui->lineEdit_mask->text(), netCommon.submask());
    textIntoOctets(ui->lineEdit_gate->text(), netCommon.gateway());
    textIntoOctets(ui->lineEdit_DNS_main->text(), netDns.primary());
    textIntoOctets(ui->lineEdit_DNS_2->text(), netDns.secondary());
    netDhcp.setDhcpEnabled(ui->checkBox_enableDHCP->isChecked());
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
        warn(tr("Brak danych"), tr("Nie udało się pobrać danych..."));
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
    bool restartNeeded = false;

    // The camera's own block as it is now: only the bytes the panel owns are replaced.
    SDK_CONFIG_NET_COMMON current;
    std::memset(current.bytes, 0, sizeof(current.bytes));
    unsigned long returned = 0;
    const long readResult =
        H264_DVR_ReadDevConfig(loginId, CameraSdk::CmdNetCommon, 0, reinterpret_cast<char *>(current.bytes),
                               SDK_CONFIG_NET_COMMON::Size, &returned, SaveTimeoutMs);
    if (readResult == 0 || returned != SDK_CONFIG_NET_COMMON::Size) {
        emit hideWaitDialog();
        warn(tr("Błąd"), tr("Wystąpił problem przy wgrywaniu konfiguracji do kamery. Nastąpi próba ponownego "
                            "połączenia z kamerą."));
        QTimer::singleShot(timings().panelRebootSlowMs, this, &NetworkConfigWidget::emitReboot);
        qCDebug(lcCamera) << "NetworkConfigWidget::setNetWorkConfigInfo : błąd w zapisie konf. do kamery : return"
                          << readResult;
        return;
    }

    const unsigned char dhcp = netDhcp.bytes[SDK_NetDHCPConfigAll::EnableOffset];
    const auto writeFailed = [this] {
        qCDebug(lcCamera) << "Error.SetConfigFail"
                          << "OneClick.Prompt";
        emit hideWaitDialog();
        setFieldsDisabled(false);
    };

    long result = H264_DVR_SetDevConfig(loginId, CameraSdk::CmdDhcp, 0, reinterpret_cast<const char *>(netDhcp.bytes),
                                        SDK_NetDHCPConfigAll::Size, SaveTimeoutMs);
    if (result == CameraSdk::RestartNeeded) {
        restartNeeded = true;
    } else if (result < 0) {
        writeFailed();
        return;
    }
    result = H264_DVR_SetDevConfig(loginId, CameraSdk::CmdDns, 0, reinterpret_cast<const char *>(netDns.bytes),
                                   SDK_NetDNSConfig::Size, SaveTimeoutMs);
    if (result == CameraSdk::RestartNeeded) {
        restartNeeded = true;
    } else if (result < 0) {
        writeFailed();
        return;
    }

    if (dhcp == 0) {
        std::memcpy(current.bytes + SDK_CONFIG_NET_COMMON::HostNameOffset,
                    netCommon.bytes + SDK_CONFIG_NET_COMMON::HostNameOffset, SDK_CONFIG_NET_COMMON::HostNameSize);
        std::memcpy(current.hostIp(), netCommon.hostIp(), 4);
        std::memcpy(current.submask(), netCommon.submask(), 4);
        std::memcpy(current.gateway(), netCommon.gateway(), 4);
        current.setTcpPort(netCommon.tcpPort());
        current.setHttpPort(netCommon.httpPort());
        current.setMaxConnections(netCommon.maxConnections());
        current.setTransferMode(netCommon.transferMode());
        std::memcpy(current.bytes + SDK_CONFIG_NET_COMMON::MacOffset,
                    netCommon.bytes + SDK_CONFIG_NET_COMMON::MacOffset, SDK_CONFIG_NET_COMMON::MacSize);
        result =
            H264_DVR_SetDevConfig(loginId, CameraSdk::CmdNetCommon, 0, reinterpret_cast<const char *>(current.bytes),
                                  SDK_CONFIG_NET_COMMON::Size, SaveTimeoutMs);
        if (result == CameraSdk::RestartNeeded)
            restartNeeded = true;
    }
    // A network block the camera refused stays refused: a restart that applies the DHCP
    // and DNS writes must not turn it into a successful save.
    const bool networkRefused =
        dhcp == 0 && result <= 0 && result != CameraSdk::RestartNeeded && result != CameraSdk::ErrorTimeout;
    const long networkResult = result;

    if (restartNeeded) {
        if (H264_DVR_DeviceControl(loginId, CameraSdk::ControlRestart, SaveTimeoutMs)) {
            result = 1;
        } else {
            qCDebug(lcCamera) << "Error.RebootFail";
            result = 0;
        }
    }
    if (networkRefused)
        result = networkResult;

    const auto reconnect = [this, dhcp](int delayMs) {
        if (dhcp == 0)
            QTimer::singleShot(delayMs, this, &NetworkConfigWidget::emitReboot);
        else
            QTimer::singleShot(timings().panelRebootMs, this, &NetworkConfigWidget::emitRebootAfterDefault);
    };
    if (result > 0) {
        emit hideWaitDialog();
        qCDebug(lcCamera) << "SaveSuccess"
                          << "OneClick.Prompt";
        warn(tr("Zapis pomyślny"), tr("Konfiguracja została pomyślnie zapisana do kamery.<br>Nastąpi teraz próba "
                                      "ponownego wyszukania kamery na liście oraz nawiązania połączenia."));
        reconnect(timings().panelRebootAfterSaveMs);
    } else if (result == CameraSdk::ErrorTimeout) {
        emit hideWaitDialog();
        warn(tr("Wysłano dane"), tr("Wysłano dane do kamery.<br>Nastąpi teraz próba ponownego wyszukania kamery na "
                                    "liście oraz nawiązania połączenia."));
        reconnect(timings().panelRebootMs);
    } else {
        // The main window's reconnection takes the wait dialog over from here.
        qCDebug(lcCamera) << "NetworkConfigWidget::setNetWorkConfigInfo : błąd w zapisie konf. do kamery : return"
                          << result;
        QTimer::singleShot(timings().panelRebootMs, this, &NetworkConfigWidget::emitReboot);
    }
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

    if (cameraParametersManager->getCameraParas()) {
        cameraParametersManager->setDefaultIrcutMode();
        cameraParametersManager->setCameraPara();
    }

    if (!accountsManager->getGuiInfo(loginId)) {
        emit hideWaitDialog();
        warn(tr("Błąd"), tr("Nie udało się pobrać danych.<br>Konfiguracja nie została przywrócona."));
        setFieldsDisabled(false);
        return;
    }
    accountsManager->setShowTime(false);
    accountsManager->setShowTitle(false);
    accountsManager->setChannelTitle(defaultCameraTitle());

    const int r = accountsManager->setGuiSettings();
    qCDebug(lcCamera) << "NetworkConfigWidget::setDefaultConfiguration : saveGuiSettingds return =" << r;
    if (r != 1) {
        emit hideWaitDialog();
        warn(tr("Błąd"), tr("Coś poszło nie tak, nie zmieniono danych. Return = %1").arg(r));
        setFieldsDisabled(false);
        return;
    }

    setDefaultNetWorkConfigInfo();
    setFieldsDisabled(false);
}

void NetworkConfigWidget::setDefaultNetWorkConfigInfo()
{
    bool restartNeeded = false;
    const CameraCredentials &credentials = CameraCredentials::current();
    if (!accountsManager->hasAccount(credentials.account)) {
        accountsManager->addUserToCamera(credentials.account, credentials.defaultPassword);
        if (password != credentials.secondPassword) {
            QByteArray digest = CameraBlock::passwordDigest(credentials.secondPassword.toUtf8());
            accountsManager->saveNewPasswordToCamera(digest.data());
        }
    }

    prepareDefaultNetworkConfig();

    const auto restartCamera = [this] {
        const bool accepted = H264_DVR_DeviceControl(loginId, CameraSdk::ControlRestart, ResetTimeoutMs);
        if (accepted)
            qCDebug(lcCamera) << "NetworkConfigWidget::setDefaultNetWorkConfigInfo : Camera rebooted";
        else
            qCDebug(lcCamera) << "Error.RebootFail";
        return accepted;
    };
    const auto failed = [this](long code) {
        emit hideWaitDialog();
        warn(tr("Błąd"), tr("Nie udało się przywrócić ustawień domyślnych kamery. Kod błędu: %1").arg(code));
    };

    long r = H264_DVR_SetDevConfig(loginId, CameraSdk::CmdDns, 0, reinterpret_cast<const char *>(netDns.bytes),
                                   SDK_NetDNSConfig::Size, ResetTimeoutMs);
    if (r == CameraSdk::RestartNeeded) {
        restartNeeded = true;
        restartCamera();
    } else if (r < 0) {
        qCDebug(lcCamera) << "Error.SetConfigFail"
                          << "OneClick.Prompt";
    }

    r = H264_DVR_SetDevConfig(loginId, CameraSdk::CmdDhcp, 0, reinterpret_cast<const char *>(netDhcp.bytes),
                              SDK_NetDHCPConfigAll::Size, ResetTimeoutMs);
    if (r < 0 && r != CameraSdk::RestartNeeded) {
        qCDebug(lcCamera) << "NetworkConfigWidget::setDefaultNetWorkConfigInfo Error.SetDHCPConfigFail";
        failed(r);
        return;
    }
    if (r == CameraSdk::RestartNeeded || restartNeeded)
        r = restartCamera() ? 1 : 0;

    if (r > 0) {
        emit hideWaitDialog();
        warn(tr("Przywrócono pomyślnie"), tr("Domyślna konfigurancja została przywrócona pomyślnie.<br>Nastąpi "
                                             "teraz próba ponownego połączenia z kamerą."));
        QTimer::singleShot(timings().panelRebootSlowMs, this, &NetworkConfigWidget::emitRebootAfterDefault);
    } else {
        failed(r);
    }
}

void NetworkConfigWidget::prepareDefaultNetworkConfig()
{
    std::memcpy(netDns.primary(), DefaultPrimaryDns, sizeof(DefaultPrimaryDns));
    std::memcpy(netDns.secondary(), DefaultSecondaryDns, sizeof(DefaultSecondaryDns));
    netDhcp.setDhcpEnabled(true);
    qCDebug(lcCamera).noquote() << "NetworkConfigWidget::prepareDefaultNetworkConfig : old host name :"
                                << QString::fromUtf8(netCommon.hostName());
    netCommon.setHostName(defaultCameraTitle());
}

bool NetworkConfigWidget::askYesNo(const QString &title, const QString &text)
{
    return ::askYesNo(this, title, text, tr("Tak"), tr("Nie"));
}

void NetworkConfigWidget::warn(const QString &title, const QString &text)
{
    QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this).exec();
}
