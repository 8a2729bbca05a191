#pragma once

#include <QHostAddress>

// Which datagrams a simulated device hears, like a device's IP stack: those sent to the
// limited broadcast 255.255.255.255, to the broadcast address of its own subnet (from its
// address and mask) or to its own address. A device moved into another subnet no longer
// hears the tool's broadcast there. A datagram whose destination is unknown counts as
// heard. Every responder of the simulator asks this before it answers.
bool hearsDatagramTo(const QHostAddress &destination, const QHostAddress &deviceIp, const QHostAddress &deviceMask);
