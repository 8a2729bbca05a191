#pragma once

#include "camera/cameradevice.h"

#include <QHash>
#include <QStringList>

// A camera that speaks no protocol at all: every call answers what the test set up and is
// logged ("login", "read Address|Dns", "write Dhcp", "restart", ...). It shows that the
// session, the flows and the panel need nothing beyond the camera interface.
class FakeCameraDevice : public CameraDevice
{
    Q_OBJECT
public:
    using CameraDevice::CameraDevice;

    // --- Scripting ---------------------------------------------------------------------
    bool loginAccepted = true;
    CameraOutcome loginFailure = CameraOutcome::AuthFailed;
    CameraDeviceInfo info;
    // What reads give; a read fails with readFailure while readFails is set.
    CameraNetworkSettings settings;
    bool readFails = false;
    CameraOutcome readFailure = CameraOutcome::Timeout;
    // Answers of writes by part (unscripted: Ok) and of the restart.
    QHash<int, CameraWriteResult> writeResults;
    CameraWriteResult restartResult;
    QList<CameraUser> users;
    CameraDisplaySettings display;
    QString link = QStringLiteral("rtsp://camera/stream");

    // --- What happened -------------------------------------------------------------------
    QStringList calls;
    QList<CameraNetworkSettings> written; // the settings of each network write
    QList<int> timeouts;                  // of every call that has one

    void startUp() override { calls << QStringLiteral("startUp"); }
    bool cleanUp() override
    {
        calls << QStringLiteral("cleanUp");
        return true;
    }
    bool login(const CameraLoginData &data, CameraDeviceInfo *out) override;
    CameraWriteResult logout() override;
    bool isLoggedIn() const override { return m_loggedIn; }
    CameraDeviceInfo deviceInfo() const override { return info; }
    bool readNetworkSettings(CameraNetworkSettings *out, CameraNetworkSettings::Parts parts, int timeoutMs) override;
    CameraWriteResult writeNetworkSettings(const CameraNetworkSettings &s, CameraNetworkSettings::Part part,
                                           int timeoutMs) override;
    CameraWriteResult restart(int timeoutMs) override;
    bool readUsers(QList<CameraUser> *out, int timeoutMs) override;
    CameraWriteResult addUser(const CameraUser &user, const QString &password, int timeoutMs) override;
    CameraWriteResult renameUser(const QString &oldName, const QString &newName, int timeoutMs) override;
    CameraWriteResult changePassword(const QString &userName, const QByteArray &storedPassword,
                                     const QString &newPassword, int timeoutMs) override;
    bool readDisplay(CameraDisplaySettings *out, int timeoutMs) override;
    CameraWriteResult writeDisplay(const CameraDisplaySettings &d, int timeoutMs) override;
    bool readImageSettings(int channelCount, QList<CameraImageSettings> *channels, int timeoutMs) override;
    CameraWriteResult writeImageSettings(const CameraImageSettings &channel, int timeoutMs) override;
    QString streamLink(const QString &address, const QString &user, const QString &password) const override;

    static QString partName(int parts);

private:
    CameraWriteResult answer(const QString &call, int timeoutMs, const CameraWriteResult &result);

    bool m_loggedIn = false;
};
