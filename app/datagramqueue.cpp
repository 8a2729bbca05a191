/*
 * Reads every pending datagram from a UDP socket into a bounded first-in, first-out queue. drain()
 * pulls from the socket until it has none left and counts those that arrived while the queue was
 * full, and takeFirst() hands them out oldest first. A static helper enlarges a socket's receive
 * buffer.
 */
#include "app/datagramqueue.h"

#include <QUdpSocket>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

DatagramQueue::DatagramQueue(QUdpSocket *socket, qint64 maxDatagramBytes, int maxQueued)
    : m_socket(socket)
    , m_maxDatagramBytes(maxDatagramBytes)
    , m_maxQueued(maxQueued)
{
}

int DatagramQueue::drain()
{
    int dropped = 0;
    for (;;) {
        QNetworkDatagram datagram = m_socket->receiveDatagram(m_maxDatagramBytes);
        if (!datagram.isValid())
            break;
        // A full queue does not end the read: the rest are still taken off the socket and only
        // counted, so the socket is left empty.
        if (int(m_queue.size()) >= m_maxQueued) {
            ++dropped;
            continue;
        }
        m_queue.push_back(std::move(datagram));
    }
    return dropped;
}

QNetworkDatagram DatagramQueue::takeFirst()
{
    // The caller must make sure the queue holds a datagram before calling this.
    QNetworkDatagram datagram = std::move(m_queue.front());
    m_queue.pop_front();
    return datagram;
}

void DatagramQueue::enlargeReceiveBuffer(QUdpSocket *socket, int bytes)
{
#ifdef Q_OS_LINUX
    // On Linux, SO_RCVBUFFORCE may go past the system's maximum buffer size but needs privilege;
    // when it fails, Qt's option is used instead, which the system may cap.
    if (::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0)
        return;
#endif
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
}
