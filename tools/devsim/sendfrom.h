#pragma once

#include <QByteArray>
#include <QHostAddress>

// Sends one UDP datagram from the socket fd with the given local IPv4 source address, so
// each simulated device answers from its own address although one socket serves them
// all. QNetworkDatagram::setSender cannot do this on Linux: Qt 5 puts the sender into
// in_pktinfo's ipi_addr, which the kernel ignores on sending (it takes ipi_spec_dst), so
// the answer would leave from the interface's primary address.
// Returns 0, or the errno of the failed send (EAGAIN/ENOBUFS: try again later).
int sendDatagramFrom(int fd, const QByteArray &data, const QHostAddress &from, const QHostAddress &to, quint16 port);
