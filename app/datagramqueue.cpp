#include "app/datagramqueue.h"

#include <QUdpSocket>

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
    QNetworkDatagram datagram = std::move(m_queue.front());
    m_queue.pop_front();
    return datagram;
}
