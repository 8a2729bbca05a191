/*
 * Bounded, mutex-guarded FIFO of received datagrams. put admits a datagram only while the total
 * count, the total bytes and its sender's share all stay within limits; take returns datagrams in
 * order and releases their charge; flush empties everything and raises a generation, so a put
 * carrying an older generation is refused. Callers read generation() first and pass it to put.
 */
#include "base/datagramqueue.h"

// Example: maxDatagramBytes 1500, maxQueued 64, maxBytes 65536 gives per-source limits of 8192
// bytes and 8 datagrams, and a minimum cost of 65536/64 = 1024.
DatagramQueue::DatagramQueue(qint64 maxDatagramBytes, int maxQueued, qint64 maxBytes)
    : m_maxQueued(maxQueued)
    , m_maxBytes(maxBytes)
    , m_maxBytesPerSource(qMax(maxBytes / 8, maxDatagramBytes))
    , m_maxQueuedPerSource(qMax(maxQueued / 8, 1))
    , m_minimumCost(qBound<qint64>(1, maxBytes / qMax(maxQueued, 1), maxDatagramBytes))
{
}

qint64 DatagramQueue::cost(const ReceivedDatagram &datagram) const
{
    // Tiny datagrams are charged at least the average slot, so they use up the byte limits as fast
    // as the count limit; take computes the same cost to undo put's charge.
    return qMax<qint64>(datagram.data().size(), m_minimumCost);
}

quint64 DatagramQueue::generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

bool DatagramQueue::put(ReceivedDatagram datagram, quint64 generation)
{
    const qint64 bytes = cost(datagram);
    const quint32 source = datagram.senderIpv4();
    std::lock_guard<std::mutex> lock(m_mutex);
    // A datagram from before the last flush is refused without being counted as dropped.
    if (generation != m_generation)
        return false;
    const Share held = m_bySource.value(source);
    // Hitting any one limit drops the datagram and counts it for takeDropped.
    if (int(m_queue.size()) >= m_maxQueued || m_queuedBytes + bytes > m_maxBytes ||
        held.bytes + bytes > m_maxBytesPerSource || held.datagrams >= m_maxQueuedPerSource) {
        ++m_dropped;
        return false;
    }
    m_queuedBytes += bytes;
    Share &share = m_bySource[source];
    share.bytes += bytes;
    ++share.datagrams;
    m_queue.push_back(std::move(datagram));
    return true;
}

bool DatagramQueue::take(ReceivedDatagram *datagram)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_queue.empty())
        return false;
    *datagram = std::move(m_queue.front());
    m_queue.pop_front();
    const qint64 bytes = cost(*datagram);
    m_queuedBytes -= bytes;
    const quint32 source = datagram->senderIpv4();
    Share &share = m_bySource[source];
    share.bytes -= bytes;
    // Senders with nothing queued are removed, so m_bySource holds only senders with datagrams
    // waiting.
    if (--share.datagrams <= 0)
        m_bySource.remove(source);
    return true;
}

void DatagramQueue::flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_generation;
    m_queue.clear();
    m_bySource.clear();
    m_queuedBytes = 0;
    m_dropped = 0;
}

int DatagramQueue::takeDropped()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reading and resetting under one lock means no drop is counted twice or lost between calls.
    const int dropped = m_dropped;
    m_dropped = 0;
    return dropped;
}

bool DatagramQueue::isEmpty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.empty();
}

int DatagramQueue::size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_queue.size());
}

qint64 DatagramQueue::queuedBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queuedBytes;
}
