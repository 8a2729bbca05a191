#include "base/discoverysocket.h"

#include "base/datagramqueue.h"

#include <QLoggingCategory>
#include <QTimer>
#include <QUdpSocket>

DiscoverySocket::DiscoverySocket(quint16 port, const Limits &limits, const QLoggingCategory &category,
                                 const QString &logName, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_category(category)
    , m_logName(logName)
{
    m_socket = new QUdpSocket(this);
    m_queue =
        std::make_unique<DatagramQueue>(m_socket, limits.maxDatagramBytes, limits.maxQueued, limits.maxQueuedBytes);
    m_bound = m_socket->bind(QHostAddress::AnyIPv4, port, QUdpSocket::ShareAddress);
    if (m_bound) {
        // Asked for after binding: before it there is no descriptor to apply it to.
        DatagramQueue::enlargeReceiveBuffer(m_socket, limits.receiveBufferBytes);
    } else {
        qCDebug(m_category).noquote() << m_logName << ": ERROR : nie mozna otworzyc portu" << port
                                      << m_socket->errorString();
    }
    m_socket->setSocketOption(QAbstractSocket::MulticastLoopbackOption, 1);
    // A timer object, not a posted call, re-arms the next slice: timers and repaints get
    // their turn between slices.
    m_sliceTimer = new QTimer(this);
    m_sliceTimer->setSingleShot(true);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &DiscoverySocket::handleSlice);
    connect(m_socket, &QUdpSocket::readyRead, this, &DiscoverySocket::handleSlice);
}

DiscoverySocket::~DiscoverySocket() = default;

quint16 DiscoverySocket::localPort() const
{
    return m_socket->localPort();
}

int DiscoverySocket::receiveBufferSize() const
{
    return m_socket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
}

qint64 DiscoverySocket::send(const QByteArray &data, const QHostAddress &to, quint16 port)
{
    return m_socket->writeDatagram(data, to, port);
}

void DiscoverySocket::drainNow()
{
    m_queue->drain();
    logDropped();
    // The socket no longer reports these as readable: their handling is scheduled here.
    if (!m_queue->isEmpty())
        m_sliceTimer->start();
}

void DiscoverySocket::flush()
{
    m_sliceTimer->stop();
    m_queue->flush();
}

void DiscoverySocket::handleSlice()
{
    const bool more = m_queue->handleFor(m_limits.sliceMs, [this](const QNetworkDatagram &datagram) {
        if (m_handler)
            m_handler(datagram);
    });
    logDropped();
    if (more)
        m_sliceTimer->start();
}

void DiscoverySocket::logDropped()
{
    // One summary line a second at most: a flood must not flood the log too.
    m_droppedSinceLog += m_queue->takeDropped();
    if (m_droppedSinceLog == 0 || (m_sinceLog.isValid() && m_sinceLog.elapsed() < 1000))
        return;
    qCDebug(m_category).noquote() << m_logName << ": too many answers at once, dropped" << m_droppedSinceLog;
    m_droppedSinceLog = 0;
    m_sinceLog.start();
}

QList<QNetworkAddressEntry> DiscoverySocket::broadcastEntries(const QList<QNetworkAddressEntry> &entries)
{
    QList<QNetworkAddressEntry> result;
    for (const QNetworkAddressEntry &entry : entries) {
        const QHostAddress ip = entry.ip();
        if (ip.isLoopback() || ip.protocol() != QAbstractSocket::IPv4Protocol || entry.broadcast().isNull())
            continue;
        result << entry;
    }
    return result;
}
