#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>

#include <deque>
#include <mutex>

// A datagram as a discovery socket received it: its bytes and its IPv4 sender. Lighter
// than a ReceivedDatagram (which allocates a private part and three addresses for each
// datagram): a burst brings a thousand of them in a few milliseconds.
class ReceivedDatagram
{
public:
    ReceivedDatagram() = default;
    ReceivedDatagram(QByteArray data, quint32 senderIpv4, quint16 senderPort)
        : m_data(std::move(data))
        , m_senderIpv4(senderIpv4)
        , m_senderPort(senderPort)
    {
    }
    const QByteArray &data() const { return m_data; }
    quint32 senderIpv4() const { return m_senderIpv4; }
    QHostAddress senderAddress() const { return QHostAddress(m_senderIpv4); }
    quint16 senderPort() const { return m_senderPort; }

private:
    QByteArray m_data;
    quint32 m_senderIpv4 = 0;
    quint16 m_senderPort = 0;
};

// The datagrams a discovery socket has received and its owner has not handled yet. The
// socket's reader thread puts them in as fast as they arrive; the owner's thread takes
// them out one by one. Both sides may run at once: every call takes the queue's lock.
//
// Room is bounded, so a flood cannot eat the memory: beyond maxQueued datagrams or
// maxBytes bytes new ones are dropped (and counted). One sender may hold at most an
// eighth of the datagrams and an eighth of the bytes (never less than one largest
// datagram), so it cannot push the others out. Each datagram is charged at least
// maxBytes / maxQueued bytes (at most one largest datagram): a host sending tiny ones
// runs out of its share of bytes as soon as of its share of slots.
class DatagramQueue
{
public:
    DatagramQueue(qint64 maxDatagramBytes, int maxQueued, qint64 maxBytes = 4 * 1024 * 1024);

    // Which search the datagrams put in now belong to: flush() starts a new one.
    quint64 generation() const;
    // Queues a datagram read while generation() was `generation`. A datagram of an
    // earlier generation (read before a flush, put in after it) is thrown away silently;
    // one that finds no room is dropped and counted. Returns true when it was queued.
    bool put(ReceivedDatagram datagram, quint64 generation);
    // Takes the oldest datagram; false when there is none.
    bool take(ReceivedDatagram *datagram);
    // Throws away what is queued: answers to an earlier search are not mixed into a new
    // one. What a reader has read but not put in yet is thrown away when it comes.
    void flush();
    // Datagrams dropped for want of room since the last call.
    int takeDropped();

    bool isEmpty() const;
    int size() const;
    qint64 queuedBytes() const; // as charged: at least the minimum cost a datagram

private:
    mutable std::mutex m_mutex;
    const int m_maxQueued;
    const qint64 m_maxBytes;
    const qint64 m_maxBytesPerSource;
    const int m_maxQueuedPerSource;
    const qint64 m_minimumCost;
    quint64 m_generation = 0;
    qint64 m_queuedBytes = 0;
    int m_dropped = 0;
    std::deque<ReceivedDatagram> m_queue;
    struct Share
    {
        qint64 bytes = 0; // as charged
        int datagrams = 0;
    };
    qint64 cost(const ReceivedDatagram &datagram) const;
    QHash<quint32, Share> m_bySource; // IPv4 sender -> what it holds
};
