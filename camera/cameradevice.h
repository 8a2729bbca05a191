#pragma once

#include "camera/cameradevicetypes.h"

#include <QObject>

// One camera as the tool talks to it, whatever protocol it speaks: log in, read and write
// its network settings, restart it, manage its accounts, its on-screen display and the
// image defaults of a reset, and build the link of its stream. Every call blocks the
// calling thread for at most its time-out. A call that fails leaves the reason in
// lastError() (and the protocol's own code in lastErrorCode()).
//
// An implementation holds at most one session; what the camera keeps beyond the typed
// values (bytes of its own formats) the implementation keeps too and writes back unchanged.
class CameraDevice : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~CameraDevice() override;

    // The protocol's start and end, once per program (before the first login, after the
    // last logout).
    virtual void startUp() = 0;
    // True when the protocol ended cleanly.
    virtual bool cleanUp() = 0;

    // Opens a session; true when it is open. info gets what the camera told about itself.
    virtual bool login(const CameraLoginData &data, CameraDeviceInfo *info) = 0;
    // Closes the open session (nothing is sent without one: NotLoggedIn).
    virtual CameraWriteResult logout() = 0;
    virtual bool isLoggedIn() const = 0;
    virtual CameraDeviceInfo deviceInfo() const = 0;

    // Reads the given parts of the network settings into settings (other members are
    // left as they are). False at the first part that could not be read.
    virtual bool readNetworkSettings(CameraNetworkSettings *settings, CameraNetworkSettings::Parts parts,
                                     int timeoutMs) = 0;
    // Writes one part of the settings.
    virtual CameraWriteResult writeNetworkSettings(const CameraNetworkSettings &settings,
                                                   CameraNetworkSettings::Part part, int timeoutMs) = 0;
    // Asks the camera to restart; Ok when it accepted.
    virtual CameraWriteResult restart(int timeoutMs) = 0;

    virtual bool readUsers(QList<CameraUser> *users, int timeoutMs) = 0;
    // A new account with the password as typed.
    virtual CameraWriteResult addUser(const CameraUser &user, const QString &password, int timeoutMs) = 0;
    // Renames an account (the tool renames the one it is logged in with). A protocol
    // without a rename creates the new name and deletes the old one, and never leaves the
    // camera without an administrator.
    virtual CameraWriteResult renameUser(const QString &oldName, const QString &newName, int timeoutMs) = 0;
    // storedPassword is the account's password as the camera stores it where the protocol
    // needs the old one (read with readUsers); newPassword is the new one as typed.
    virtual CameraWriteResult changePassword(const QString &userName, const QByteArray &storedPassword,
                                             const QString &newPassword, int timeoutMs) = 0;

    virtual bool readDisplay(CameraDisplaySettings *display, int timeoutMs) = 0;
    virtual CameraWriteResult writeDisplay(const CameraDisplaySettings &display, int timeoutMs) = 0;

    // The image settings of channels 0 to channelCount - 1.
    virtual bool readImageSettings(int channelCount, QList<CameraImageSettings> *channels, int timeoutMs) = 0;
    virtual CameraWriteResult writeImageSettings(const CameraImageSettings &channel, int timeoutMs) = 0;

    // The link the player opens for the camera's picture (a protocol that asks the camera
    // for it does so at login; this only builds or returns it and never waits).
    virtual QString streamLink(const QString &address, const QString &user, const QString &password) const = 0;
    // The link the player opens: the shown one, unless the protocol hands the player the
    // account in a form the panel does not show.
    virtual QString playerLink(const QString &address, const QString &user, const QString &password) const
    {
        return streamLink(address, user, password);
    }

    CameraOutcome lastError() const { return m_lastError; }
    long lastErrorCode() const { return m_lastErrorCode; }
    QString lastErrorText() const { return cameraOutcomeText(m_lastError); }

signals:
    // The camera's connection dropped (reported from the protocol's own thread, delivered
    // on this object's thread).
    void sessionDropped(long sessionId);

protected:
    void setLastError(CameraOutcome outcome, long code)
    {
        m_lastError = outcome;
        m_lastErrorCode = code;
    }
    // Records the result's outcome as the last error and gives the result back.
    CameraWriteResult noted(const CameraWriteResult &result)
    {
        setLastError(result.outcome, result.code);
        return result;
    }

private:
    CameraOutcome m_lastError = CameraOutcome::Ok;
    long m_lastErrorCode = 0;
};
