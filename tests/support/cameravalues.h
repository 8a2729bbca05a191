#pragma once

#include "camera/cameradevicetypes.h"
#include "camera/cameraresetflow.h"
#include "camera/camerasaveflow.h"

#include <QtTest>

// So that QCOMPARE prints the camera values it compares (found by argument lookup).
inline char *toString(const CameraNetworkSettings &s)
{
    return QTest::toString(s.toString());
}
inline char *toString(const CameraWriteResult &r)
{
    return QTest::toString(r.toString());
}
inline char *toString(const CameraOutcome &o)
{
    return QTest::toString(cameraOutcomeName(o));
}
inline char *toString(const CameraSaveFlow::Outcome &o)
{
    return QTest::toString(o.toString());
}
inline char *toString(const CameraResetFlow::Outcome &o)
{
    return QTest::toString(o.toString());
}
