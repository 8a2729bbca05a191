#pragma once

// Every user-visible wait of the tool in one place. The defaults are the product's;
// tests assign shorter values before they build the objects under test, and
// KDC_TIME_SCALE (for example 0.1) scales all of them for a whole process, which the
// end-to-end tests and benchmarks use to run the real flows quickly.
struct Timings
{
    int enableActionsMs = 1000;            // main window: connect and search actions enabled
    int ukdcpAnswerMs = 2000;              // SETCONF_RESP awaited, from the first copy of the request
    int ukdcpWriteCopies = 3;              // SETCONF_REQ copies while no answer came (a count, not scaled)
    int ukdcpWriteGapMs = 400;             // between the first two copies (then doubled): 0, 400, 1200 ms
    int ukdcpFirstCheckMs = 10000;         // from a confirmed write to the first re-search
    int ukdcpCheckIntervalMs = 3000;       // from a re-search to the look in the list
    int ukdcpRefreshAfterErrorMs = 10;     // re-search after an error answer
    int ukdcpWhoAnswerWindowMs = 5000;     // WHO_RESPs are taken this long after a WHO
    int probeAfterSearchMs = 10;           // camera search datagram, then the probe
    int cameraSearchAnswerWindowMs = 5000; // camera search answers are taken this long after the search
    int searchCopies = 4;                  // WHO, camera search and probe copies per search (a count, not scaled)
    int searchGapMs = 100;                 // between the first two copies (then doubled): 0, 100, 300, 700 ms
    int listWaitMs = 2000;                 // --list: answers collected this long unless --wait says
    int cameraResearchAfterRebootMs = 2500;
    int cameraResearchAfterDefaultMs = 5000;
    int cameraLookupShortMs = 500;
    int cameraLookupLongMs = 1000;
    int cameraLogoutPauseMs = 1000;         // GUI thread held between a camera logout and the next login
    int cameraResearchSameAddressMs = 1000; // after a reset the camera kept its address: search again
    int cameraLookupNoAnswerMs = 4000;      // re-search without any camera answer: look for the camera anyway
    int cameraCloseLogoutWaitMs = 2000;     // window closing: after the logout
    int cameraCloseCleanupWaitMs = 3000;    // window closing: after the SDK clean-up
    int panelRebootAfterSaveMs = 10;        // camera panel: saved with fixed addresses, then reconnect
    int panelRebootMs = 100;                // camera panel: saved with DHCP, unconfirmed or failed, then reconnect
    int panelRebootSlowMs = 1000;           // camera panel: read failure or default reset, then reconnect
    int accountsRebootDelayMs = 2000;       // accepted display change to reboot
    int playerReopenMs = 2000;              // ended stream reopened
    int playerOpenLimitMs = 10000;          // stream that never plays is stopped
    int playerStallMs = 4000;               // live stream without frames counts as ended

    // Applies a scale factor to every interval (never below 1 ms).
    void scale(double factor);
};

// The process-wide timings; KDC_TIME_SCALE is applied on first use.
Timings &timings();
