#pragma once

#include "camera/cameradevicetypes.h"

class CameraDevice;

// The save of the camera panel: reads the camera's current network settings, writes the
// DHCP switch, the DNS servers and (with fixed addresses) the address, restarts the
// camera when a write asks for it, and says how it ended: which notice the user gets and
// how the camera is to be found again. Nothing here asks or shows anything.
class CameraSaveFlow
{
public:
    // Every call of a save may take this long.
    static constexpr int TimeoutMs = 12000;

    enum class Result {
        Saved,       // written (and restarted where asked)
        Sent,        // written, the camera did not confirm in time
        Failed,      // the camera turned the change down, or its restart
        ReadFailed,  // the current settings could not be read: nothing was written
        WriteFailed, // the DHCP or DNS write failed: nothing more was written
    };

    struct Outcome
    {
        Result result = Result::Saved;
        // The named outcome and the protocol's code of the call that decided.
        CameraOutcome error = CameraOutcome::Ok;
        long code = 1;
        bool dhcp = false;
        CameraNetworkSettings::Parts written;
        bool restartRequested = false;
        bool restarted = false;
        CameraReconnect reconnect = CameraReconnect::None;
        int reconnectDelayMs = 0;

        QString toString() const;
    };

    explicit CameraSaveFlow(CameraDevice *device);

    Outcome run(const CameraNetworkSettings &settings);

private:
    CameraDevice *m_device;
};
