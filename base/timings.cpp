/*
 * Scales the millisecond fields of Timings by one factor and holds the single process-wide
 * instance, which takes its factor from KDC_TIME_SCALE once, on the first call of timings().
 */
#include "base/timings.h"

#include <QString>
#include <cmath>

void Timings::scale(double factor)
{
    // Only the fields listed here are scaled. ukdcpWriteCopies and searchCopies are counts and
    // stay out, and a field added to Timings keeps its value under any factor until it is listed.
    int *fields[] = {&enableActionsMs,
                     &ukdcpAnswerMs,
                     &ukdcpWriteGapMs,
                     &ukdcpFirstCheckMs,
                     &ukdcpCheckIntervalMs,
                     &ukdcpRefreshAfterErrorMs,
                     &ukdcpWhoAnswerWindowMs,
                     &probeAfterSearchMs,
                     &cameraSearchAnswerWindowMs,
                     &searchGapMs,
                     &listWaitMs,
                     &cameraResearchAfterRebootMs,
                     &cameraResearchAfterDefaultMs,
                     &cameraLookupShortMs,
                     &cameraLookupLongMs,
                     &cameraLogoutPauseMs,
                     &cameraLookupNoAnswerMs,
                     &cameraResearchSameAddressMs,
                     &cameraCloseLogoutWaitMs,
                     &cameraCloseCleanupWaitMs,
                     &panelRebootAfterSaveMs,
                     &panelRebootMs,
                     &panelRebootSlowMs,
                     &accountsRebootDelayMs,
                     &playerReopenMs,
                     &playerOpenLimitMs,
                     &playerStallMs};
    for (int *f : fields)
        *f = qMax(1, int(std::lround(*f * factor)));
}

Timings &timings()
{
    // The lambda runs once, so the variable is read on the first call only; a later change to it
    // has no effect in this process.
    static Timings t = [] {
        Timings initial;
        bool ok = false;
        const double factor = qEnvironmentVariable("KDC_TIME_SCALE").toDouble(&ok);
        // A missing, non-numeric, zero or negative value leaves every default as it is.
        if (ok && factor > 0)
            initial.scale(factor);
        return initial;
    }();
    return t;
}
