/*
 * Holds the run mode and the video switch in file-level variables, set through the setters and
 * read by the query functions.
 */
#include "base/runmode.h"

#include <QMutex>
#include <QMutexLocker>

namespace {
int g_runMode = RunMode::Normal;
bool g_videoEnabled = true;
QMutex g_runModeLock;
} // namespace

void setRunMode(const int &mode)
{
    QMutexLocker locker(&g_runModeLock);
    g_runMode = mode;
}

bool isNormalMode()
{
    return g_runMode == RunMode::Normal;
}

bool isServiceMode()
{
    return g_runMode == RunMode::Service;
}

void setVideoEnabled(bool enabled)
{
    g_videoEnabled = enabled;
}

bool isVideoEnabled()
{
    return g_videoEnabled;
}
