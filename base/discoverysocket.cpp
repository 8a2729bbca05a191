#include "base/discoverysocket.h"

#include "base/datagramqueue.h"
#include "base/datagramreader.h"

#include <QLoggingCategory>
#include <QTimer>

namespace {
// How often a busy handling slice reads the socket itself: a burst fills the system's
// buffer of an ordinary user (416 KiB) in a few milliseconds.
constexpr qint64 ReadWhileBusyNs = 250 * 1000;
} // namespace

DiscoverySocket::DiscoverySocket(quint16 port, const Limits &limits, const QLoggingCategory &category,
                                 const QString &logName, QObject *parent)
    : QObject(parent)
    , m_limits(limits)
    , m_category(category)
    , m_logName(logName)
{
    // A timer object, not a posted call, re-arms the next slice: timers and repaints get
    // their turn between slices.
    m_sliceTimer = new QTimer(this);
    m_sliceTimer->setSingleShot(true);
    m_sliceTimer->setInterval(0);
    connect(m_sliceTimer, &QTimer::timeout, this, &DiscoverySocket::handleSlice);
    // The last drops of a flood are logged when the second is over, even if nothing more
    // arrives by then.
    m_dropLogTimer = new QTimer(this);
    m_dropLogTimer->setSingleShot(true);
    m_dropLogTimer->setInterval(1000);
    connect(m_dropLogTimer, &QTimer::timeout, this, &DiscoverySocket::logDropped);

    m_queue = std::make_unique<DatagramQueue>(limits.maxDatagramBytes, limits.maxQueued, limits.maxQueuedBytes);
    m_reader = std::make_unique<DatagramReader>(
        *m_queue, limits.maxDatagramBytes, [this] { arrived(); },
        [this](const QString &error, bool gaveUp) {
            // On the reader thread: the line is written from this object's own thread.
            QMetaObject::invokeMethod(
                this, [this, error, gaveUp] { readerFailed(error, gaveUp); }, Qt::QueuedConnection);
        });
    m_bound = m_reader->bind(port);
    if (m_bound) {
        m_reader->setReceiveBufferSize(limits.receiveBufferBytes);
        if (!m_reader->groupError().isEmpty())
            qCWarning(m_category).noquote() << m_logName << ": receiving on one socket only:" << m_reader->groupError();
    } else {
        qCWarning(m_category).noquote() << m_logName << ": ERROR : nie mozna otworzyc portu" << port
                                        << m_reader->errorString();
    }
}

DiscoverySocket::~DiscoverySocket()
{
    m_reader.reset(); // no more calls from its thread from here on
}

quint16 DiscoverySocket::localPort() const
{
    return m_reader->localPort();
}

int DiscoverySocket::receiveBufferSize() const
{
    return m_reader->receiveBufferSize();
}

void DiscoverySocket::setReceiveBufferSize(int bytes)
{
    m_reader->setReceiveBufferSize(bytes);
}

qint64 DiscoverySocket::send(const QByteArray &data, const QHostAddress &to, quint16 port)
{
    return m_reader->send(data, to, port);
}

void DiscoverySocket::arrived()
{
    // One wake-up on the way at a time; the slice takes whatever came in meanwhile.
    if (!m_wakePosted.exchange(true))
        QMetaObject::invokeMethod(m_sliceTimer, QOverload<>::of(&QTimer::start), Qt::QueuedConnection);
}

void DiscoverySocket::drainNow()
{
    if (!m_queue->isEmpty())
        m_sliceTimer->start();
}

void DiscoverySocket::flush()
{
    // A wake-up on its way, or a slice already due, stays: it finds the queue empty, or the
    // answers to the new search.
    m_reader->flush();
}

void DiscoverySocket::handleSlice()
{
    // Cleared before taking: whatever arrives from here on posts a wake-up of its own.
    m_wakePosted = false;
    QElapsedTimer slice;
    slice.start();
    qint64 lastReadNs = 0;
    ReceivedDatagram datagram;
    while (m_queue->take(&datagram)) {
        if (m_handler)
            m_handler(datagram);
        // While this thread is busy, the reader thread may be waiting for a free core:
        // what has arrived meanwhile is taken from here as well.
        if (slice.nsecsElapsed() - lastReadNs >= ReadWhileBusyNs) {
            m_reader->readIfIdle();
            lastReadNs = slice.nsecsElapsed();
        }
        if (slice.elapsed() >= m_limits.sliceMs) {
            m_sliceTimer->start();
            break;
        }
    }
    logDropped();
}

void DiscoverySocket::readerFailed(const QString &error, bool gaveUp)
{
    if (gaveUp) {
        m_bound = false;
        qCWarning(m_category).noquote() << m_logName << ": ERROR : odbior zakonczony:" << error;
        return;
    }
    // The reader tries again by itself; a lasting error writes a line a second at most.
    if (const int heldBack = m_failureLogRate.takeSuppressed())
        qCWarning(m_category).noquote() << m_logName << ": ERROR : odbior, pominiete linie logu:" << heldBack;
    if (m_failureLogRate.allow())
        qCWarning(m_category).noquote() << m_logName << ": ERROR : odbior nie powiodl sie, ponowna proba:" << error;
}

void DiscoverySocket::logDropped()
{
    // One summary line a second at most: a flood must not flood the log too.
    m_droppedSinceLog += m_queue->takeDropped();
    if (m_droppedSinceLog == 0)
        return;
    if (m_sinceLog.isValid() && m_sinceLog.elapsed() < 1000) {
        if (!m_dropLogTimer->isActive())
            m_dropLogTimer->start(int(1000 - m_sinceLog.elapsed()));
        return;
    }
    qCWarning(m_category).noquote() << m_logName << ": too many answers at once, dropped" << m_droppedSinceLog;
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
