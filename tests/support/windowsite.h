#pragma once

#include "base/timings.h"
#include "tools/netns/netnssite.h"

#include <QtGlobal>

#include <memory>

// For tests of the main window, which sends a WHO broadcast as it starts: a namespace site
// of the test's own to start it in, and the window's waits cut short (the searcher's own
// look-for-device loop kept from running by itself). Call after KDC_REQUIRE_NETNS().
inline bool enterWindowSite(std::unique_ptr<NetnsSite> *site)
{
    *site = std::make_unique<NetnsSite>();
    if (!(*site)->up() || !(*site)->enterApp()) {
        qWarning("%s", qPrintable((*site)->error()));
        return false;
    }
    timings().enableActionsMs = 1;
    timings().cameraLogoutPauseMs = 1;
    timings().cameraCloseLogoutWaitMs = 1;
    timings().cameraCloseCleanupWaitMs = 1;
    timings().ukdcpFirstCheckMs = 600000;
    timings().ukdcpCheckIntervalMs = 600000;
    return true;
}
