#pragma once

#include "camera/camerablocks.h"

#include <QObject>
#include <QString>

// A copy of one logged-in camera's account list and on-screen display settings, and the
// operations that change them on the camera: add an account, rename the current account,
// change its password, write the display flags (restarting the camera when it asks for
// it). Large (over 740 kB): made on the heap.
class AccountsManager : public QObject
{
    Q_OBJECT
public:
    explicit AccountsManager(QObject *parent = nullptr);

    // Time-outs of the camera calls.
    static constexpr int AccountTimeoutMs = 1000;
    static constexpr int DisplayTimeoutMs = 10000;

    // Writes the camera's stored form of the zero-terminated password into szMD5 (8
    // characters; the caller clears the buffer first, so the result is terminated).
    static void makePasswordDigest(const char *password, char *szMD5);

    // Whether the copied list has an account of exactly this name (UTF-8 bytes).
    bool hasAccount(const QString &name) const;

    long loginId() const { return m_loginId; }
    // Name of the current account (the one the panel is logged in with).
    QByteArray currentName() const;
    // Stored password of the current account.
    QByteArray currentPassword() const;
    // Stored password of the first account of the list.
    QByteArray firstAccountPassword() const;
    // Number of records in the copied list (never above 60).
    int accountCount() const;
    // Record i of the copied list (0 <= i < accountCount()).
    const CameraAccountRecord &account(int i) const;
    const CameraAccountRecord &currentRecord() const;

    bool showTime() const;
    bool showTitle() const;
    void setShowTime(bool on);
    void setShowTitle(bool on);
    // The channel title text of display block B.
    bool setChannelTitle(const QByteArray &title);
    // Display block B as read (for the default reset, which changes more of it).
    unsigned char *displayBlockB() { return m_displayB; }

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
    int saveNewPasswordToCamera(char *szMD5);
    bool getGuiInfo(long m_loginID);
    int setGuiSettings();
    void setLoginId(long loginId);

private slots:
    void emitReboot();

private:
    void forgetCurrentAccount();
    CameraAccountRecord *recordAt(int i);
    int storedCount() const;

    long m_loginId = 0;
    unsigned char m_accounts[CameraAccounts::BlockSize];
    unsigned char m_currentName[CameraBlock::NameFieldSize];
    CameraAccountRecord m_currentRecord;
    unsigned char m_displayA[CameraDisplay::SizeA];
    unsigned char m_displayB[CameraDisplay::SizeB];
};
