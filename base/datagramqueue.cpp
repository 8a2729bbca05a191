#include "base/datagramqueue.h"

#include <QElapsedTimer>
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

void DatagramQueue::enlargeReceiveBuffer(QUdpSocket *socket, int bytes)
{
#ifdef Q_OS_LINUX
    if (::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) == 0)
        return;
#endif
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, bytes);
}

void DatagramQueue::drain()
{
    for (;;) {
        QNetworkDatagram datagram = m_socket->receiveDatagram(m_maxDatagramBytes);
        if (!datagram.isValid())
            break;
        if (int(m_queue.size()) >= m_maxQueued) {
            ++m_dropped;
            continue;
        }
        // The read buffer has room for the largest datagram; keep only what arrived.
        const QByteArray data = datagram.data();
        datagram.setData(QByteArray(data.constData(), data.size()));
        m_queue.push_back(std::move(datagram));
    }
}

bool DatagramQueue::handleFor(int sliceMs, const std::function<void(const QNetworkDatagram &)> &handle)
{
    QElapsedTimer slice;
    slice.start();
    drain();
    while (!m_queue.empty()) {
        if (slice.elapsed() >= sliceMs)
            return true;
        const QNetworkDatagram datagram = std::move(m_queue.front());
        m_queue.pop_front();
        handle(datagram);
        drain();
    }
    return false;
}

int DatagramQueue::takeDropped()
{
    const int dropped = m_dropped;
    m_dropped = 0;
    return dropped;
}
