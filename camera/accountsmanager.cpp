#include "camera/accountsmanager.h"

#include "base/logging.h"
#include "base/timings.h"
#include "camera/camerasdk.h"

#include <QTimer>

#include <cstring>

namespace {

const QList<QByteArray> &newAccountRights()
{
    static const QList<QByteArray> rights{QByteArrayLiteral("NetConfig"), QByteArrayLiteral("Monitor_01")};
    return rights;
}

bool fitsNameField(const QByteArray &text)
{
    return text.size() <= CameraBlock::NameFieldSize - 1;
}

} // namespace

AccountsManager::AccountsManager(QObject *parent)
    : QObject(parent)
{
    std::memset(m_accounts, 0, sizeof(m_accounts));
    std::memset(m_currentName, 0, sizeof(m_currentName));
    std::memset(m_currentRecord.bytes, 0, sizeof(m_currentRecord.bytes));
    std::memset(m_displayA, 0, sizeof(m_displayA));
    std::memset(m_displayB, 0, sizeof(m_displayB));
}

void AccountsManager::makePasswordDigest(const char *password, char *szMD5)
{
    const QByteArray digest = CameraBlock::passwordDigest(QByteArray(password));
    std::memcpy(szMD5, digest.constData(), size_t(digest.size()));
}

int AccountsManager::storedCount() const
{
    // The count comes from the camera: never trust it beyond the room of the block.
    return qBound(0, CameraBlock::int32At(m_accounts, CameraAccounts::CountOffset), CameraAccounts::MaxRecords);
}

int AccountsManager::accountCount() const
{
    return storedCount();
}

CameraAccountRecord *AccountsManager::recordAt(int i)
{
    return reinterpret_cast<CameraAccountRecord *>(m_accounts + CameraAccounts::recordOffset(i));
}

const CameraAccountRecord &AccountsManager::account(int i) const
{
    Q_ASSERT(i >= 0 && i < CameraAccounts::MaxRecords);
    return *reinterpret_cast<const CameraAccountRecord *>(m_accounts + CameraAccounts::recordOffset(i));
}

const CameraAccountRecord &AccountsManager::currentRecord() const
{
    return m_currentRecord;
}

QByteArray AccountsManager::currentName() const
{
    return CameraBlock::textField(m_currentName, CameraBlock::NameFieldSize);
}

QByteArray AccountsManager::currentPassword() const
{
    return m_currentRecord.password();
}

QByteArray AccountsManager::firstAccountPassword() const
{
    return account(0).password();
}

bool AccountsManager::hasAccount(const QString &name) const
{
    const QByteArray wanted = name.toUtf8();
    const int count = storedCount();
    for (int i = 0; i < count; ++i) {
        if (account(i).name() == wanted)
            return true;
    }
    return false;
}

bool AccountsManager::showTime() const
{
    return m_displayB[CameraDisplay::ShowTimeOffset] != 0;
}

bool AccountsManager::showTitle() const
{
    return m_displayB[CameraDisplay::ShowTitleOffset] != 0;
}

void AccountsManager::setShowTime(bool on)
{
    m_displayB[CameraDisplay::ShowTimeOffset] = on ? 1 : 0;
}

void AccountsManager::setShowTitle(bool on)
{
    m_displayB[CameraDisplay::ShowTitleOffset] = on ? 1 : 0;
}

bool AccountsManager::setChannelTitle(const QByteArray &title)
{
    // Only the text and its terminating zero are written; the rest of the block goes back
    // to the camera as it was read.
    if (title.size() > CameraDisplay::TitleSize - 1)
        return false;
    std::memcpy(m_displayB + CameraDisplay::TitleOffset, title.constData(), size_t(title.size()));
    m_displayB[CameraDisplay::TitleOffset + title.size()] = 0;
    return true;
}

void AccountsManager::setLoginId(long loginId)
{
    m_loginId = loginId;
}

void AccountsManager::forgetCurrentAccount()
{
    std::memset(m_currentName, 0, sizeof(m_currentName));
    std::memset(m_currentRecord.bytes, 0, sizeof(m_currentRecord.bytes));
}

bool AccountsManager::getAllUsersInfo(long loginId, QString userName)
{
    // The current account belongs to the camera read last: a read that does not find it
    // (another camera, a failed read) must not leave an earlier camera's account and
    // stored password behind for the next rename or password change.
    forgetCurrentAccount();
    m_loginId = loginId;
    if (loginId == 0)
        return false;
    unsigned long returned = 0;
    // A camera that sends less than the whole block must not leave the previous camera's
    // accounts behind in it.
    std::memset(m_accounts, 0, CameraAccounts::BlockSize);
    const long result =
        H264_DVR_ReadDevConfig(loginId, CameraSdk::CmdAccounts, -1, reinterpret_cast<char *>(m_accounts),
                               CameraAccounts::BlockSize, &returned, AccountTimeoutMs);
    if (result == 0)
        return false;
    const QByteArray wanted = userName.toUtf8();
    const int count = storedCount();
    for (int i = 0; i < count; ++i) {
        const CameraAccountRecord &record = account(i);
        const QByteArray name = record.name();
        qCDebug(lcCamera).noquote() << "AccountsManager::getAllUsersInfo : nr" << i
                                    << "userName:" << QString::fromUtf8(name);
        if (name == wanted) {
            std::memcpy(m_currentName, record.bytes + CameraAccountRecord::NameOffset, sizeof(m_currentName));
            std::memcpy(m_currentRecord.bytes, record.bytes, sizeof(m_currentRecord.bytes));
            qCDebug(lcCamera).noquote() << "AccountsManager::getAllUsersInfo : match : nr" << i
                                        << "userName:" << QString::fromUtf8(name);
        }
    }
    return true;
}

int AccountsManager::addUserToCamera(QString newUName, QString password)
{
    const QByteArray name = newUName.toUtf8();
    const QByteArray plain = password.toUtf8();
    if (!fitsNameField(name) || !fitsNameField(plain)) {
        qCDebug(lcCamera) << "AccountsManager::addUserToCamera : ERROR : nazwa lub haslo dluzsze niz 31 bajtow";
        return CameraSdk::ErrorInvalidArgument;
    }
    CameraAccountRecord record;
    std::memset(record.bytes, 0, sizeof(record.bytes));
    record.setRights(newAccountRights());
    std::memcpy(record.bytes + CameraAccountRecord::GroupOffset, account(0).bytes + CameraAccountRecord::GroupOffset,
                CameraBlock::NameFieldSize);
    record.setMemo(QByteArrayLiteral("Uzytkownik kamery"));
    record.setName(name);
    // The camera takes a new account's password as typed and stores its digest itself.
    record.setPassword(plain);
    const int result =
        int(H264_DVR_SetDevConfig(m_loginId, CameraSdk::CmdAddAccount, 0, reinterpret_cast<const char *>(record.bytes),
                                  CameraAccountRecord::Size, AccountTimeoutMs));
    if (result > 0) {
        const qint32 count = CameraBlock::int32At(m_accounts, CameraAccounts::CountOffset);
        if (count >= 0 && count < CameraAccounts::MaxRecords) {
            std::memcpy(recordAt(count)->bytes, record.bytes, sizeof(record.bytes));
            CameraBlock::setInt32At(m_accounts, CameraAccounts::CountOffset, count + 1);
        } else {
            // No room in the copy: the camera has the account, so take its list again.
            getAllUsersInfo(m_loginId, QString::fromUtf8(currentName()));
        }
    }
    return result;
}

int AccountsManager::saveUserToCamera(QString newUName)
{
    if (currentName().isEmpty()) {
        qCDebug(lcCamera) << "AccountsManager::saveUserToCamera : ERROR : brak biezacego konta";
        return CameraSdk::ErrorNotLoggedIn;
    }
    const QByteArray name = newUName.toUtf8();
    if (!fitsNameField(name)) {
        qCDebug(lcCamera) << "AccountsManager::saveUserToCamera : ERROR : nazwa dluzsza niz 31 bajtow";
        return CameraSdk::ErrorInvalidArgument;
    }
    unsigned char request[CameraRenameRequest::Size];
    std::memset(request, 0, sizeof(request));
    CameraBlock::setTextField(request + CameraRenameRequest::NameOffset, CameraBlock::NameFieldSize, name);
    auto *record = reinterpret_cast<CameraAccountRecord *>(request + CameraRenameRequest::RecordOffset);
    std::memcpy(record->bytes, m_currentRecord.bytes, sizeof(record->bytes));
    record->setName(name);
    const int result =
        int(H264_DVR_SetDevConfig(m_loginId, CameraSdk::CmdRenameAccount, 0, reinterpret_cast<const char *>(request),
                                  CameraRenameRequest::Size, AccountTimeoutMs));
    if (result > 0) {
        const QByteArray oldName = currentName();
        const int count = storedCount();
        for (int i = 0; i < count && !oldName.isEmpty(); ++i) {
            if (recordAt(i)->name() == oldName) {
                recordAt(i)->setName(name);
                break;
            }
        }
        CameraBlock::setTextField(m_currentName, CameraBlock::NameFieldSize, name);
        m_currentRecord.setName(name);
    }
    return result;
}

int AccountsManager::saveNewPasswordToCamera(char *szMD5)
{
    if (currentName().isEmpty()) {
        qCDebug(lcCamera) << "AccountsManager::saveNewPasswordToCamera : ERROR : brak biezacego konta";
        return CameraSdk::ErrorNotLoggedIn;
    }
    const QByteArray newPassword =
        szMD5 ? QByteArray(szMD5, int(qstrnlen(szMD5, CameraBlock::NameFieldSize))) : QByteArray();
    if (!szMD5 || !fitsNameField(newPassword)) {
        qCDebug(lcCamera) << "AccountsManager::saveNewPasswordToCamera : ERROR : haslo nie miesci sie w polu";
        return CameraSdk::ErrorInvalidArgument;
    }
    unsigned char request[CameraPasswordChange::Size];
    std::memset(request, 0, sizeof(request));
    std::memcpy(request + CameraPasswordChange::NameOffset, m_currentRecord.bytes + CameraAccountRecord::NameOffset,
                CameraBlock::NameFieldSize);
    std::memcpy(request + CameraPasswordChange::OldPasswordOffset,
                m_currentRecord.bytes + CameraAccountRecord::PasswordOffset, CameraBlock::NameFieldSize);
    CameraBlock::setTextField(request + CameraPasswordChange::NewPasswordOffset, CameraBlock::NameFieldSize,
                              newPassword);
    const int result =
        int(H264_DVR_SetDevConfig(m_loginId, CameraSdk::CmdChangePassword, 0, reinterpret_cast<const char *>(request),
                                  CameraPasswordChange::Size, AccountTimeoutMs));
    if (result >= 1) {
        const QByteArray name =
            CameraBlock::textField(request + CameraPasswordChange::NameOffset, CameraBlock::NameFieldSize);
        const int count = storedCount();
        for (int i = 0; i < count; ++i) {
            if (recordAt(i)->name() == name)
                recordAt(i)->setPassword(newPassword);
        }
        // The current record is a copy of that account too; a second change in the same
        // session must name the new password as the old one.
        if (m_currentRecord.name() == name)
            m_currentRecord.setPassword(newPassword);
    }
    return result;
}

bool AccountsManager::getGuiInfo(long m_loginID)
{
    unsigned long returned = 0;
    long result =
        H264_DVR_ReadDevConfig(m_loginID, CameraSdk::CmdDisplayShort, -1, reinterpret_cast<char *>(m_displayA),
                               CameraDisplay::SizeA, &returned, DisplayTimeoutMs);
    if (!(result == 1 && returned == CameraDisplay::SizeA)) {
        qCDebug(lcCamera) << "GuiChangeDialog::getDevConfig : ERROR : nie pobrano danych : return =" << result;
        return false;
    }
    returned = 0;
    result = H264_DVR_ReadDevConfig(m_loginID, CameraSdk::CmdDisplay, -1, reinterpret_cast<char *>(m_displayB),
                                    CameraDisplay::SizeB, &returned, DisplayTimeoutMs);
    return result == 1 && returned == CameraDisplay::SizeB;
}

int AccountsManager::setGuiSettings()
{
    const int first =
        int(H264_DVR_SetDevConfig(m_loginId, CameraSdk::CmdDisplayShort, -1, reinterpret_cast<const char *>(m_displayA),
                                  CameraDisplay::SizeA, DisplayTimeoutMs));
    if (first != 0)
        qCDebug(lcCamera) << "AccountsManager::setGuiSettings : H264_DVR_SetDevConfig : success =" << first;
    else
        qCDebug(lcCamera) << "AccountsManager::setGuiSettings : H264_DVR_SetDevConfig : fail =" << 0;
    H264_DVR_SetDevConfig(m_loginId, CameraSdk::CmdDisplay, -1, reinterpret_cast<const char *>(m_displayB),
                          CameraDisplay::SizeB, DisplayTimeoutMs);
    if (first == CameraSdk::RestartNeeded) {
        if (H264_DVR_DeviceControl(m_loginId, CameraSdk::ControlRestart, DisplayTimeoutMs)) {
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
