/*
 * Reception check: the destination is compared with the limited broadcast, the device's own
 * address and its subnet broadcast.
 */
#include "reception.h"

bool hearsDatagramTo(const QHostAddress &destination, const QHostAddress &deviceIp, const QHostAddress &deviceMask)
{
    if (destination.isNull())
        return true;
    const quint32 to = destination.toIPv4Address();
    const quint32 ip = deviceIp.toIPv4Address();
    return to == 0xFFFFFFFFu || to == ip || to == (ip | ~deviceMask.toIPv4Address());
}
