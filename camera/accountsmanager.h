#pragma once

#include "camera/cameradevicetypes.h"

#include <QList>
#include <QObject>
#include <QString>

class CameraDevice;
class SdkCameraDevice;

// A copy of one logged-in camera's account list and on-screen display settings, and the
// operations that change them on the camera: add an account, rename the current account,
// change its password, write the display flags (restarting the camera when it asks for
// it). It reaches the camera through a CameraDevice: one over the camera SDK of its own
// unless it is given another.
class AccountsManager : public QObject
{
    Q_OBJECT
public:
    explicit AccountsManager(QObject *parent = nullptr);

    // Time-outs of the camera calls.
    static constexpr int AccountTimeoutMs = 1000;
    static constexpr int DisplayTimeoutMs = 10000;

    // The camera the manager talks to (not owned); nullptr goes back to its own.
    void setCameraDevice(CameraDevice *device);
    CameraDevice *cameraDevice() const { return m_device; }

    // Writes the camera's stored form of the zero-terminated password into szMD5 (8
    // characters; the caller clears the buffer first, so the result is terminated).
    static void makePasswordDigest(const char *password, char *szMD5);

    // Whether the copied list has an account of exactly this name.
    bool hasAccount(const QString &name) const;

    long loginId() const { return m_loginId; }
    // Name of the current account (the one the panel is logged in with), as UTF-8.
    QByteArray currentName() const;
    // Stored password of the current account.
    QByteArray currentPassword() const;
    // Stored password of the first account of the list.
    QByteArray firstAccountPassword() const;
    // The copied list and the current account (empty name: none).
    const QList<CameraUser> &users() const { return m_users; }
    int accountCount() const { return m_users.size(); }
    const CameraUser &currentUser() const { return m_current; }

    bool showTime() const { return m_display.showTime; }
    bool showTitle() const { return m_display.showTitle; }
    void setShowTime(bool on)
    {
        m_display.showTime = on;
        m_display.changed |= CameraDisplaySettings::ShowTime;
    }
    void setShowTitle(bool on)
    {
        m_display.showTitle = on;
        m_display.changed |= CameraDisplaySettings::ShowTitle;
    }
    // The channel title text; false (nothing changed) for more than the camera's field holds.
    bool setChannelTitle(const QByteArray &title);
    const CameraDisplaySettings &display() const { return m_display; }

    // Changes the current account's password to newPassword (as typed); the camera's
    // result code, as saveNewPasswordToCamera.
    int changePassword(const QString &newPassword);

signals:
    void reboot();

public slots:
    // Reads the account list and takes the record named userName as the current account;
    // without such a record there is no current account until the next read.
    bool getAllUsersInfo(long loginId, QString userName);
    // Rename and password change act on the current account: without one they send
    // nothing and return CameraSdk::ErrorNotLoggedIn.
    int saveUserToCamera(QString newUName);
    int addUserToCamera(QString newUName, QString password);
    // The new password already in the camera's stored form (cameras over the camera SDK).
    int saveNewPasswordToCamera(char *szMD5);
    bool getGuiInfo(long m_loginID);
    int setGuiSettings();
    void setLoginId(long loginId);

private slots:
    void emitReboot();

private:
    void forgetCurrentAccount();
    // The camera under the given login id (the camera SDK's sessions are named by it).
    CameraDevice *deviceFor(long loginId);
    // After a password change the camera acknowledged.
    void passwordChanged(const QByteArray &name, const QByteArray &stored);

    CameraDevice *m_device = nullptr;
    SdkCameraDevice *m_ownDevice = nullptr;
    long m_loginId = 0;
    QList<CameraUser> m_users;
    CameraUser m_current;
    CameraDisplaySettings m_display;
};
