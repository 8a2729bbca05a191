#pragma once

#include "camera/cameradevice.h"
#include "onvif/devicemgmt.h"
#include "onvif/media.h"
#include "onvif/onvifstatus.h"

#include <QUrl>

namespace ONVIF {
class SoapClient;
}

// A camera over ONVIF: the device service the camera announced in its ProbeMatch, and the
// media and imaging services it names there. A login reads the camera's clock first (the
// UsernameToken's time follows it), then its services, identity, network interface (its
// MAC) and the stream link of its first profile; it never opens the stream itself.
//
// ONVIF has no sessions: "logged in" means the camera took our credentials on the calls of
// the login. What the camera does not offer (an ActionNotSupported fault, a service it does
// not list) is the NotSupported outcome; nothing is left out silently.
class OnvifCameraDevice : public CameraDevice
{
    Q_OBJECT
public:
    // Account calls get at least this long: an ONVIF change takes several HTTP exchanges.
    static constexpr int MinCallTimeoutMs = 3000;

    explicit OnvifCameraDevice(QObject *parent = nullptr);
    ~OnvifCameraDevice() override;

    // The device service the next login goes to. Without one a login uses the camera's
    // address with the usual path (http://address/onvif/device_service).
    void setDeviceServiceUrl(const QUrl &url) { m_deviceService = url; }
    QUrl deviceServiceUrl() const { return m_deviceService; }

    // How long a login keeps asking a camera that refuses connections (one that has just
    // restarted may need several seconds before it serves HTTP again).
    void setLoginRetryMs(int ms) { m_loginRetryMs = ms; }

    void startUp() override;
    bool cleanUp() override;
    bool login(const CameraLoginData &data, CameraDeviceInfo *info) override;
    CameraWriteResult logout() override;
    bool isLoggedIn() const override { return m_loggedIn; }
    CameraDeviceInfo deviceInfo() const override { return m_info; }

    bool readNetworkSettings(CameraNetworkSettings *settings, CameraNetworkSettings::Parts parts,
                             int timeoutMs) override;
    CameraWriteResult writeNetworkSettings(const CameraNetworkSettings &settings, CameraNetworkSettings::Part part,
                                           int timeoutMs) override;
    CameraWriteResult restart(int timeoutMs) override;

    bool readUsers(QList<CameraUser> *users, int timeoutMs) override;
    CameraWriteResult addUser(const CameraUser &user, const QString &password, int timeoutMs) override;
    CameraWriteResult renameUser(const QString &oldName, const QString &newName, int timeoutMs) override;
    CameraWriteResult changePassword(const QString &userName, const QByteArray &storedPassword,
                                     const QString &newPassword, int timeoutMs) override;

    bool readDisplay(CameraDisplaySettings *display, int timeoutMs) override;
    CameraWriteResult writeDisplay(const CameraDisplaySettings &display, int timeoutMs) override;

    bool readImageSettings(int channelCount, QList<CameraImageSettings> *channels, int timeoutMs) override;
    CameraWriteResult writeImageSettings(const CameraImageSettings &channel, int timeoutMs) override;

    // The camera's stream URI as GetStreamUri gave it at login (the panel shows it).
    QString streamLink(const QString &address, const QString &user, const QString &password) const override;
    // The same URI with the account in it, for the player.
    QString playerLink(const QString &address, const QString &user, const QString &password) const override;

    // The service addresses the login found (empty URL: the camera has no such service).
    QUrl mediaServiceUrl() const { return m_media; }
    QUrl imagingServiceUrl() const { return m_imaging; }

    // The outcome an ONVIF call's status stands for, and the code the "Return = %1" texts
    // show for it (1 for Ok, a negative number per outcome otherwise).
    static CameraOutcome outcomeOf(ONVIF::Outcome outcome);
    static long codeOf(ONVIF::Outcome outcome);

    // The IR-cut filter mode the image settings' number stands for (1 = AUTO, the reset's).
    static QString irCutFilterText(int mode);
    static int irCutFilterMode(const QString &text);

    ONVIF::SoapClient *client() const { return m_client; }

private:
    // Notes the call's status as the last error; true when it is Ok.
    bool noteStatus(const ONVIF::Status &status);
    CameraWriteResult writeResult(const ONVIF::Status &status, bool restartNeeded = false);
    void useTimeout(int timeoutMs);
    bool readInterface();
    bool readOsds(QList<ONVIF::Media::Osd> *osds);
    // Asks for the stream link again after the session's account changed.
    void refreshStreamUri();

    ONVIF::SoapClient *m_client;
    QUrl m_deviceService; // as given for the next login
    QUrl m_device;        // the session's device service
    QUrl m_media;
    QUrl m_imaging;
    int m_loginRetryMs = 8000;
    bool m_loggedIn = false;
    long m_nextSessionId = 1;
    CameraDeviceInfo m_info;
    ONVIF::DeviceMgmt::NetworkInterface m_interface; // the interface the panel shows
    ONVIF::DeviceMgmt::IPv4Change m_lastInterfaceWrite;
    bool m_interfaceWritten = false;
    bool m_interfaceRestartNeeded = false;
    QString m_streamUri;
    QString m_profileToken; // the profile whose stream link the panel shows
    QString m_videoSourceToken;
    QString m_videoSourceConfigurationToken;
};
