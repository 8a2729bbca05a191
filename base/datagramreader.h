#pragma once

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

class DatagramQueue;

// A UDP socket of the any-address whose datagrams are read by a thread of its own, as
// fast as the wire brings them, into a DatagramQueue; the owner's thread only parses.
// A burst of answers thus never waits in the system's receive buffer (which an ordinary
// user cannot make larger than net.core.rmem_max) for parsing or painting to end.
//
// The socket shares its port (SO_REUSEADDR, as devices and tests on one host need) and
// may broadcast. Sending is done from the owner's thread, on the same socket, so that
// answers come back to the port the reader listens on.
//
// The port is read through a small group of sockets (SO_REUSEPORT): the system spreads
// the unicast answers over the group by their sender's address and port, so a burst
// fills several receive buffers instead of one, and one sender's datagrams all land on
// one socket, in order. Broadcast and multicast reach every socket of the group: only
// the first keeps them.
class DatagramReader
{
public:
    // Datagrams longer than maxDatagramBytes are cut to it. `arrived` is called on the
    // reader thread after each batch that put something into the queue; `failed` there
    // too, with the system's error text, when waiting or reading fails. The reader tries
    // again after a pause that grows to a second, unless the socket itself is gone: then
    // `failed` is told so (gaveUp) and the thread ends.
    using Failed = std::function<void(const QString &error, bool gaveUp)>;
    DatagramReader(DatagramQueue &queue, qint64 maxDatagramBytes, std::function<void()> arrived,
                   Failed failed = nullptr);
    ~DatagramReader(); // stops the thread and closes the socket
    DatagramReader(const DatagramReader &) = delete;
    DatagramReader &operator=(const DatagramReader &) = delete;

    // Binds to the port (0: a free one) and starts reading; false with errorString() set
    // when the port cannot be had or the reader cannot be started (the socket is closed
    // again then).
    // The group's extra sockets are a help, not a condition: when they cannot be had,
    // reading goes on with one socket and groupError() says why.
    bool bind(quint16 port);
    QString errorString() const { return m_error; }
    QString groupError() const { return m_groupError; }
    // Sockets reading the port: the group's size, 1 after a fallback, 0 before bind().
    int socketCount() const { return int(m_fds.size()); }
    // 0 without a socket.
    quint16 localPort() const;
    // False once the reader thread has ended on an error.
    bool isReading() const { return m_thread.joinable() && !m_gaveUp; }

    // Tests put a failing wait in place of poll(2); set before bind().
    using Poll = std::function<int(pollfd *fds, nfds_t count, int timeoutMs)>;
    void setPoll(Poll poll) { m_poll = std::move(poll); }

    // Asks for a larger receive buffer on each socket of the group: beyond the system's
    // limit where the process may (Linux with CAP_NET_ADMIN), else capped at the limit.
    void setReceiveBufferSize(int bytes);
    int receiveBufferSize() const; // of one socket

    // How many sockets the readers bound from here on read their port with (at least 1);
    // tests and benchmarks compare group sizes.
    static void setGroupSize(int sockets);
    static int groupSize();

    // Sends from the socket's port; -1 on failure.
    qint64 send(const QByteArray &data, const QHostAddress &to, quint16 port);

    // Throws away what the queue and the system hold now (of the latter, a few thousand
    // datagrams at most). Waits for a read under way, so that nothing read before lands in
    // the queue afterwards, and nothing read afterwards is taken for an earlier answer.
    void flush();

    // Reads what the system holds now, unless the reader thread is at it. The owner calls
    // it while it is busy handling: on a machine whose cores are all taken (by the owner's
    // parsing among others) the reader thread may wait milliseconds for its turn, and a
    // burst would overflow the system's buffer meanwhile.
    void readIfIdle();

    // How the reader threads started from here on are scheduled; benchmarks compare them.
    enum class ThreadPolicy {
        Batch,  // SCHED_BATCH: no wake-up preemption
        Normal, // SCHED_OTHER, the default nice value (the default)
    };
    static void setThreadPolicy(ThreadPolicy policy);
    static ThreadPolicy threadPolicy();

private:
    void run();
    void openGroup(quint16 port);
    // Moves the datagrams pending on the group's socket `index` into the queue, at most
    // maxBatches system calls' worth, so that under a flood the owner hears of them and a
    // busy owner is not held; true when one was queued. Called with m_readMutex held: one
    // reader at a time keeps each sender's datagrams in order.
    bool readPending(size_t index, int maxBatches, int *error = nullptr);
    void discardPending();
    void closeSockets();

    DatagramQueue &m_queue;
    const qint64 m_maxDatagramBytes;
    std::function<void()> m_arrived;
    Failed m_failed;
    Poll m_poll;
    std::atomic<bool> m_gaveUp{false};
    std::vector<int> m_fds; // the group; the first also sends and keeps broadcasts
    int m_stopFd = -1;      // written once to stop the thread
    QString m_error;
    QString m_groupError;
    std::mutex m_readMutex; // guards the batch buffers below and the order of reading
    std::vector<QByteArray> m_buffers;
    std::vector<iovec> m_vectors;
    std::vector<sockaddr_in> m_senders;
    std::vector<mmsghdr> m_messages;
    std::vector<QByteArray> m_controls; // each datagram's destination (IP_PKTINFO)
    std::thread m_thread;
};
