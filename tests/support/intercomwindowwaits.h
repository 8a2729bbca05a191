#pragma once

#include "base/timings.h"

// The main window's waits for end-to-end tests in intercom mode against the simulator,
// whose intercoms restart in 0.3 s (--restart-seconds 0.3).
inline void shortenIntercomWindowWaits()
{
    Timings &t = timings();
    t.enableActionsMs = 10;
    // Closing the window waits after the logout and the SDK clean-up; not here.
    t.cameraCloseLogoutWaitMs = 1;
    t.cameraCloseCleanupWaitMs = 1;
    t.ukdcpAnswerMs = 800;
    t.ukdcpFirstCheckMs = 300;
    t.ukdcpCheckIntervalMs = 600; // longer than a simulated restart (0.3 s) plus the answers
    t.ukdcpRefreshAfterErrorMs = 10;
    t.ukdcpWriteGapMs = 200; // copies of a write at 0, 200 and 600 ms: all within the answer time
    t.searchGapMs = 50;      // copies of a WHO at 0, 50, 150 and 350 ms: all before the look in the list
}
