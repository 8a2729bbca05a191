#pragma once

#include <QNetworkDatagram>

#include <deque>
#include <functional>

class QUdpSocket;

// Moves every datagram the system holds for a socket into memory, so a burst of answers
// cannot overflow the socket's receive buffer while the caller handles them one by one
// (building records, parsing XML, logging). Reading until nothing is left costs one
// system call per datagram; the last read of each drain finds the socket empty, which
// the socket reports as an error that nothing here listens to.
class DatagramQueue
{
public:
    // maxDatagramBytes: longer datagrams are cut to this size. maxQueued: beyond this many
    // unhandled datagrams new ones are read and dropped, so a flood cannot eat the memory.
    DatagramQueue(QUdpSocket *socket, qint64 maxDatagramBytes, int maxQueued);

    // Asks for a larger receive buffer; call it after binding (a request made before is
    // lost). Where the process may exceed the system's limit (Linux with CAP_NET_ADMIN) it
    // does; otherwise the system caps the request at its limit.
    static void enlargeReceiveBuffer(QUdpSocket *socket, int bytes);

    // Reads all pending datagrams.
    void drain();
    // Drains, then hands queued datagrams to `handle` one by one, draining again after
    // each, for about sliceMs at most so that the event loop is not held by a flood.
    // Returns true when datagrams are left for another turn of the event loop.
    bool handleFor(int sliceMs, const std::function<void(const QNetworkDatagram &)> &handle);
    bool isEmpty() const { return m_queue.empty(); }
    // Datagrams dropped for want of room since the last call.
    int takeDropped();

private:
    QUdpSocket *m_socket;
    qint64 m_maxDatagramBytes;
    int m_maxQueued;
    int m_dropped = 0;
    std::deque<QNetworkDatagram> m_queue;
};
