#include "base/datagramqueue.h"

#include <QElapsedTimer>
#include <QUdpSocket>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif

DatagramQueue::DatagramQueue(QUdpSocket *socket, qint64 maxDatagramBytes, int maxQueued, qint64 maxBytes)
    : m_socket(socket)
    , m_maxDatagramBytes(maxDatagramBytes)
    , m_maxQueued(maxQueued)
    , m_maxBytes(maxBytes)
    , m_maxBytesPerSource(qMax(maxBytes / 8, maxDatagramBytes))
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
        const QByteArray data = datagram.data();
        const qint64 bytes = data.size();
        const quint32 source = datagram.senderAddress().toIPv4Address();
        if (int(m_queue.size()) >= m_maxQueued || m_queuedBytes + bytes > m_maxBytes ||
            m_bytesBySource.value(source) + bytes > m_maxBytesPerSource) {
            ++m_dropped;
            continue;
        }
        // The read buffer has room for the largest datagram; keep only what arrived.
        datagram.setData(QByteArray(data.constData(), data.size()));
        m_queuedBytes += bytes;
        m_bytesBySource[source] += bytes;
        m_queue.push_back(std::move(datagram));
    }
}

void DatagramQueue::flush()
{
    drain();
    m_queue.clear();
    m_bytesBySource.clear();
    m_queuedBytes = 0;
    m_dropped = 0;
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
        const qint64 bytes = datagram.data().size();
        m_queuedBytes -= bytes;
        const quint32 source = datagram.senderAddress().toIPv4Address();
        if ((m_bytesBySource[source] -= bytes) <= 0)
            m_bytesBySource.remove(source);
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
