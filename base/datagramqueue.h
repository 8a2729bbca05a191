#pragma once

#include <QHash>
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
    // maxDatagramBytes: longer datagrams are cut to this size. maxQueued and maxBytes:
    // beyond this many unhandled datagrams or bytes new ones are read and dropped, so a
    // flood cannot eat the memory; one sender may hold at most an eighth of the bytes (and
    // never less than one largest datagram), so it cannot push the others out.
    DatagramQueue(QUdpSocket *socket, qint64 maxDatagramBytes, int maxQueued, qint64 maxBytes = 4 * 1024 * 1024);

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
    int size() const { return int(m_queue.size()); }
    qint64 queuedBytes() const { return m_queuedBytes; }
    // Throws away what is queued and what the system holds for the socket: answers to an
    // earlier search are not mixed into a new one.
    void flush();
    // Datagrams dropped for want of room since the last call.
    int takeDropped();

private:
    QUdpSocket *m_socket;
    qint64 m_maxDatagramBytes;
    int m_maxQueued;
    qint64 m_maxBytes;
    qint64 m_maxBytesPerSource;
    qint64 m_queuedBytes = 0;
    int m_dropped = 0;
    std::deque<QNetworkDatagram> m_queue;
    QHash<quint32, qint64> m_bytesBySource; // IPv4 sender -> bytes queued
};
