#pragma once

#include "camera/camerablocks.h"
#include "camera/cameradevicetypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class AccountsManager;
class CameraDevice;
class CameraParametersManager;
class ChangePasswordDialog;
class ChangeUserNameDialog;
class GuiChangeDialog;
class InstanceWrapForVLC;
class QLineEdit;
class QRegExpValidator;
class QThread;
class SdkCameraDevice;

namespace Ui {
class NetworkConfigWidget;
}

// The camera network settings panel: shows and changes the network settings of the camera
// the main window is logged in to (DHCP, address, mask, gateway, two DNS servers), shows
// its DeviceID, MAC and RTSP link with copy buttons, plays its live picture, saves the
// settings, resets the camera to the tool's defaults and opens the account and display
// dialogs. It reaches the camera through a CameraDevice (the main window's session's, or
// one over the camera SDK of its own for the login id it is given); the save and the reset
// themselves are CameraSaveFlow and CameraResetFlow, the panel asks and shows. After every
// change that restarts the camera it asks the window to find it again.
class NetworkConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkConfigWidget(QWidget *parent = nullptr);
    ~NetworkConfigWidget() override;

    void updateLoginId(long loginId);
    void readFieldsIntoConfig();
    void prepareDefaultNetworkConfig();
    void setDefaultNetWorkConfigInfo();
    void buildRtspLink(const QString &ip, const QString &userName, const QString &password);
    void applyRunModeToButtons();

    // The camera the panel talks to (not owned); without one the panel uses its own over
    // the camera SDK.
    void setCameraDevice(CameraDevice *device);
    CameraDevice *cameraDevice() const { return m_device; }

    // Read access for the window and tests.
    QString rtspLink() const { return link; }
    QString storedUserName() const { return userName; }
    QString storedPassword() const { return password; }
    long currentLoginId() const { return loginId; }
    // The settings as the panel holds them (after readFieldsIntoConfig, what a save writes).
    const CameraNetworkSettings &networkSettings() const { return m_settings; }
    // The fixed address the last save wrote (empty when it wrote none): where the camera
    // is to be looked for after its restart, besides its MAC.
    QString writtenAddress() const { return m_writtenAddress; }
    AccountsManager *accounts() const { return m_accountsManager; }
    CameraParametersManager *cameraParameters() const { return m_cameraParametersManager; }
    InstanceWrapForVLC *player() const { return m_instanceWrap; }

signals:
    void reboot();
    void rebootAfterDefault();
    void userNameChcanged(QString);
    void passwordChcanged(QString);
    void sendingUrlToInstance(QString);
    void closeVideoTransmision();
    void showWaitDialog();
    void hideWaitDialog();
    void loginIdChanged(long);
    void channelNumChanged(long);
    void typeIPC_changed(int);

public slots:
    void setNetworkConfigOnWidget(SDK_CONFIG_NET_COMMON *pNetCommon, SDK_NetDNSConfig *pNetDNS,
                                  SDK_NetDHCPConfigAll *pNetDHCP, SDK_NetOrderConfig *pNetOrder,
                                  SDK_NetOrderFunction *pNetOrderFunc, H264_DVR_DEVICEINFO *deviceInfo, long m_LoginID,
                                  const QString &userName, const QString &password);
    // The same with the typed settings and device information of a login.
    void setNetworkConfigOnWidget(const CameraNetworkSettings &settings, const CameraDeviceInfo &deviceInfo,
                                  const QString &userName, const QString &password);
    void setFieldsEnabled(bool enable);
    void setFieldsDisabled(bool disable);
    void clearFields();

private slots:
    void emitReboot();
    void emitRebootAfterDefault();
    void setNetWorkConfigInfo();
    void onChangePasswordClicked();
    void onChangeUserNameClicked();
    void onChangeGUIClicked();
    void onUserNameChanged(QString newUserName);
    void onPasswordChanged(QString newPassword);
    void setFieldsEnableDHCP(bool enabled);
    void setFieldsDisableDHCP(bool disabled);
    void copyLinkUrl();
    void copyMacAddress();
    void copySerialNumber();
    void setDefaultConfiguration();

private:
    // Asks a "Tak" / "Nie" question with the panel as parent; true for "Tak".
    bool askYesNo(const QString &title, const QString &text);
    // IP address, mask, gateway and both DNS servers.
    QList<QLineEdit *> addressFields() const;
    void warn(const QString &title, const QString &text);
    void fillFields(const QString &serialNumber, bool showSerialNumber);
    void scheduleReconnect(CameraReconnect reconnect, int delayMs);

    CameraNetworkSettings m_settings;
    QString m_writtenAddress;
    // What the reset passed over because the camera does not offer it.
    QStringList m_resetNotes;
    CameraDevice *m_device = nullptr;
    SdkCameraDevice *m_ownDevice = nullptr;
    long loginId = 0;
    Ui::NetworkConfigWidget *m_ui = nullptr;
    QString link;
    QString userName;
    QString password;
    QRegExpValidator *m_ipValidator = nullptr;
    QThread *m_videoThread = nullptr;
    AccountsManager *m_accountsManager = nullptr;
    CameraParametersManager *m_cameraParametersManager = nullptr;
    ChangePasswordDialog *m_changePasswordDialog = nullptr;
    ChangeUserNameDialog *m_changeUserNameDialog = nullptr;
    GuiChangeDialog *m_guiChangeDialog = nullptr;
    InstanceWrapForVLC *m_instanceWrap = nullptr;
};
