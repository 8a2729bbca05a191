/*
 * Keeps a copy of one logged-in camera's account list, its current account and its display
 * settings, and sends account and display writes through the chosen CameraDevice. The copy is
 * updated only after the camera reports success. getAllUsersInfo has to run first: it stores the
 * login id and picks the current account that the rename and both password changes act on. Every
 * call goes through deviceFor, which gives the SDK device the login id before it is used.
 * setGuiSettings can schedule the reboot signal after a delay.
 */
#include "camera/accountsmanager.h"

#include "base/timings.h"
#include "camera/camerablocks.h"
#include "camera/cameralogging.h"
#include "camera/sdkcameradevice.h"

#include <QTimer>

#include <cstring>

namespace {

bool fitsNameField(const QByteArray &text)
{
    // One byte of the field stays for the terminating zero, and the limit counts UTF-8 bytes.
    // Thirty-one ASCII letters fit, but sixteen two-byte letters make 32 bytes and are refused.
    return text.size() <= CameraBlock::NameFieldSize - 1;
}

} // namespace

AccountsManager::AccountsManager(QObject *parent)
    : QObject(parent)
{
    // The device is a child of the manager, so Qt deletes it with the manager; a device passed to
    // setCameraDevice is not.
    m_ownDevice = new SdkCameraDevice(this);
    m_device = m_ownDevice;
}

void AccountsManager::setCameraDevice(CameraDevice *device)
{
    m_device = device ? device : m_ownDevice;
}

CameraDevice *AccountsManager::deviceFor(long loginId)
{
    // Only the SDK device is told the login id; any other device is used as it is.
    if (auto *sdk = qobject_cast<SdkCameraDevice *>(m_device))
        sdk->setLoginId(loginId);
    return m_device;
}

void AccountsManager::makePasswordDigest(const char *password, char *szMD5)
{
    const QByteArray digest = CameraBlock::passwordDigest(QByteArray(password));
    std::memcpy(szMD5, digest.constData(), size_t(digest.size()));
}

QByteArray AccountsManager::currentName() const
{
    return m_current.name.toUtf8();
}

QByteArray AccountsManager::currentPassword() const
{
    return m_current.storedPassword;
}

QByteArray AccountsManager::firstAccountPassword() const
{
    return m_users.isEmpty() ? QByteArray() : m_users.first().storedPassword;
}

bool AccountsManager::hasAccount(const QString &name) const
{
    for (const CameraUser &user : m_users) {
        if (user.name == name)
            return true;
    }
    return false;
}

bool AccountsManager::setChannelTitle(const QByteArray &title)
{
    // A title of 63 bytes is taken and one of 64 is refused, and then neither the title nor the
    // change flags are touched. The flag is OR-ed in, so flags set earlier stay.
    if (title.size() > CameraDisplay::TitleSize - 1)
        return false;
    m_display.title = QString::fromUtf8(title);
    m_display.changed |= CameraDisplaySettings::Title;
    return true;
}

void AccountsManager::setLoginId(long loginId)
{
    m_loginId = loginId;
}

void AccountsManager::forgetCurrentAccount()
{
    m_current = CameraUser();
}

bool AccountsManager::getAllUsersInfo(long loginId, QString userName)
{
    // The current account belongs to the camera read last: a read that does not find it
    // (another camera, a failed read) must not leave an earlier camera's account and
    // stored password behind for the next rename or password change; nor may the list.
    forgetCurrentAccount();
    // Stored even for id 0 or a failed read, so later writes go to this login.
    m_loginId = loginId;
    if (loginId == 0)
        return false;
    m_users.clear();
    QList<CameraUser> users;
    // Reads into a local list, so m_users stays empty unless the whole read succeeds.
    if (!deviceFor(loginId)->readUsers(&users, AccountTimeoutMs))
        return false;
    m_users = users;
    for (int i = 0; i < m_users.size(); ++i) {
        const CameraUser &user = m_users.at(i);
        qCDebug(lcCamera).noquote() << "AccountsManager::getAllUsersInfo : nr" << i << "userName:" << user.name;
        // Later matches win.
        if (user.name == userName) {
            m_current = user;
            qCDebug(lcCamera).noquote() << "AccountsManager::getAllUsersInfo : match : nr" << i
                                        << "userName:" << user.name;
        }
    }
    return true;
}

int AccountsManager::addUserToCamera(QString newUName, QString password)
{
    // Nothing is sent when either the name or the password exceeds 31 bytes.
    if (!fitsNameField(newUName.toUtf8()) || !fitsNameField(password.toUtf8())) {
        qCWarning(lcCamera) << "AccountsManager::addUserToCamera : ERROR : nazwa lub haslo dluzsze niz 31 bajtow";
        return CameraSdk::ErrorInvalidArgument;
    }
    // The new account joins the group of the first account of the list.
    CameraUser user;
    user.name = newUName;
    // With an empty list the account gets an empty group.
    user.group = m_users.isEmpty() ? QString() : m_users.first().group;
    const CameraWriteResult result = deviceFor(m_loginId)->addUser(user, password, AccountTimeoutMs);
    // A code above zero is success; zero or a negative code leaves the copy alone and is returned
    // as it is.
    if (result.code > 0) {
        // The copy holds at most the block's 60 records. With 60 already copied, the list is read
        // again instead. currentName() is evaluated before that read clears the current account,
        // so the same name is matched again.
        if (m_users.size() < CameraAccounts::MaxRecords) {
            // The camera takes a new account's password as typed and stores its digest itself.
            user.storedPassword = password.toUtf8();
            m_users.append(user);
        } else {
            // No room in the copy: the camera has the account, so take its list again.
            getAllUsersInfo(m_loginId, QString::fromUtf8(currentName()));
        }
    }
    return int(result.code);
}

int AccountsManager::saveUserToCamera(QString newUName)
{
    // Without a current account (no record of the name at the last read), nothing is sent, not
    // even a length check.
    if (m_current.name.isEmpty()) {
        qCWarning(lcCamera) << "AccountsManager::saveUserToCamera : ERROR : brak biezacego konta";
        return CameraSdk::ErrorNotLoggedIn;
    }
    if (!fitsNameField(newUName.toUtf8())) {
        qCWarning(lcCamera) << "AccountsManager::saveUserToCamera : ERROR : nazwa dluzsza niz 31 bajtow";
        return CameraSdk::ErrorInvalidArgument;
    }
    const CameraWriteResult result = deviceFor(m_loginId)->renameUser(m_current.name, newUName, AccountTimeoutMs);
    if (result.code > 0) {
        // Only the first copied record with the old name is renamed. m_current takes the new name
        // so that the next rename or password change names the account as the camera now knows it.
        for (CameraUser &user : m_users) {
            if (user.name == m_current.name) {
                user.name = newUName;
                break;
            }
        }
        m_current.name = newUName;
    }
    return int(result.code);
}

void AccountsManager::passwordChanged(const QByteArray &name, const QByteArray &stored)
{
    const QString account = QString::fromUtf8(name);
    // Every copied record of that name is updated, duplicates included.
    for (CameraUser &user : m_users) {
        if (user.name == account)
            user.storedPassword = stored;
    }
    // The current account is a copy of that account too; a second change in the same
    // session must name the new password as the old one.
    if (m_current.name == account)
        m_current.storedPassword = stored;
}

int AccountsManager::saveNewPasswordToCamera(char *szMD5)
{
    if (m_current.name.isEmpty()) {
        qCWarning(lcCamera) << "AccountsManager::saveNewPasswordToCamera : ERROR : brak biezacego konta";
        return CameraSdk::ErrorNotLoggedIn;
    }
    const QByteArray newPassword =
        szMD5 ? QByteArray(szMD5, int(qstrnlen(szMD5, CameraBlock::NameFieldSize))) : QByteArray();
    if (!szMD5 || !fitsNameField(newPassword)) {
        qCWarning(lcCamera) << "AccountsManager::saveNewPasswordToCamera : ERROR : haslo nie miesci sie w polu";
        return CameraSdk::ErrorInvalidArgument;
    }
    // A password in the stored form means something only to a camera over the camera SDK.
    auto *sdk = qobject_cast<SdkCameraDevice *>(deviceFor(m_loginId));
    // With a device other than the SDK device, nothing is sent.
    if (!sdk)
        return CameraSdk::ErrorUnknownCommand;
    const CameraWriteResult result =
        sdk->changeStoredPassword(m_current.name, m_current.storedPassword, newPassword, AccountTimeoutMs);
    if (result.code >= 1)
        passwordChanged(m_current.name.toUtf8(), newPassword);
    return int(result.code);
}

int AccountsManager::changePassword(const QString &newPassword)
{
    if (m_current.name.isEmpty()) {
        qCWarning(lcCamera) << "AccountsManager::saveNewPasswordToCamera : ERROR : brak biezacego konta";
        return CameraSdk::ErrorNotLoggedIn;
    }
    const CameraWriteResult result =
        deviceFor(m_loginId)->changePassword(m_current.name, m_current.storedPassword, newPassword, AccountTimeoutMs);
    // On success an SDK device gets the digest of the typed password recorded as the stored form;
    // any other device gets an empty one.
    if (result.code >= 1) {
        // The copy shows the stored form where the protocol has one.
        const bool digested = qobject_cast<SdkCameraDevice *>(m_device) != nullptr;
        passwordChanged(m_current.name.toUtf8(),
                        digested ? CameraBlock::passwordDigest(newPassword.toUtf8()) : QByteArray());
    }
    return int(result.code);
}

bool AccountsManager::getGuiInfo(long m_loginID)
{
    // The id reaches the SDK device for this call but is not stored in m_loginId, so
    // setGuiSettings still writes to m_loginId.
    return deviceFor(m_loginID)->readDisplay(&m_display, DisplayTimeoutMs);
}

int AccountsManager::setGuiSettings()
{
    CameraDevice *device = deviceFor(m_loginId);
    const CameraWriteResult written = device->writeDisplay(m_display, DisplayTimeoutMs);
    const int first = int(written.code);
    // Any non-zero code is logged as success and returned; zero is the failure case.
    if (first != 0)
        qCDebug(lcCamera) << "AccountsManager::setGuiSettings : H264_DVR_SetDevConfig : success =" << first;
    else
        qCWarning(lcCamera) << "AccountsManager::setGuiSettings : H264_DVR_SetDevConfig : fail =" << 0;
    // When a restart is asked for, the write's own code is dropped. The result is 1 if the camera
    // accepts the restart and 0 if not.
    if (written.restartNeeded) {
        if (device->restart(DisplayTimeoutMs).ok()) {
            // With the default 2000 ms the reboot signal comes two seconds after the restart was
            // accepted; with this as context, the timer call is dropped if the manager is deleted
            // first.
            QTimer::singleShot(timings().accountsRebootDelayMs, this, &AccountsManager::emitReboot);
            return 1;
        }
        return 0;
    }
    return first;
}

void AccountsManager::emitReboot()
{
    emit reboot();
}
