#pragma once

#include "camera/cameradevicetypes.h"

class AccountsManager;
class CameraDevice;
class CameraParametersManager;

// The reset of a camera to the tool's defaults ("Zapisz domyślne"): the infrared-cut mode
// of every channel, the display without clock and channel title and with our title, the
// default account present, public DNS servers and DHCP on; then the camera restarts and
// is found again under its MAC. Says how it ended; nothing here asks or shows anything.
class CameraResetFlow
{
public:
    // Every network call of a reset may take this long.
    static constexpr int TimeoutMs = 10000;

    enum class Result {
        Restored,           // all written, the camera restarts
        DisplayReadFailed,  // the display settings could not be read: nothing more was done
        DisplayWriteFailed, // the display settings were not taken: nothing more was done
        NetworkFailed,      // the DHCP switch or the restart failed
    };

    struct Outcome
    {
        Result result = Result::Restored;
        CameraOutcome error = CameraOutcome::Ok;
        long code = 1; // the protocol's code of the call that decided
        bool imageDefaultsWritten = false;
        // Passed over because the camera does not offer them (the user is told).
        bool imageNotSupported = false;
        bool displayNotSupported = false;
        bool accountAdded = false;
        bool passwordChanged = false;
        int restartRequests = 0;
        CameraReconnect reconnect = CameraReconnect::None;
        int reconnectDelayMs = 0;

        QString toString() const;
    };

    CameraResetFlow(CameraDevice *device, AccountsManager *accounts, CameraParametersManager *parameters, long loginId);

    // The whole reset: display and image first, then the network.
    Outcome run(CameraNetworkSettings *settings, const QString &loginPassword);
    // The image defaults and the display; Restored (with no reconnection) when the network
    // part may follow.
    Outcome resetDisplayAndImage();
    // The account, DNS and DHCP; settings become the defaults (host name included, which
    // reaches the camera only with a later save). loginPassword is the password of the
    // session's account.
    Outcome resetNetwork(CameraNetworkSettings *settings, const QString &loginPassword);

    // DNS 8.8.8.8 and 8.8.4.4, DHCP on, our host name.
    static void prepareDefaultNetworkConfig(CameraNetworkSettings *settings);
    static QString defaultTitle();

private:
    bool restartCamera(Outcome *out);

    CameraDevice *m_device;
    AccountsManager *m_accounts;
    CameraParametersManager *m_parameters;
    long m_loginId;
};
