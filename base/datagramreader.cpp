#include "base/datagramreader.h"

#include "base/datagramqueue.h"

#include <QNetworkDatagram>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// What one discard may throw away: more than a full buffer of small answers.
constexpr int MaxDiscarded = 8192;
// System calls the reader thread makes before it tells the owner what came.
constexpr int ReaderBatches = 4;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool setOption(int fd, int level, int name, int value)
{
    return ::setsockopt(fd, level, name, &value, sizeof value) == 0;
}

sockaddr_in socketAddress(quint32 ipv4, quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(ipv4);
    return address;
}

std::atomic<DatagramReader::ThreadPolicy> g_threadPolicy{DatagramReader::ThreadPolicy::Normal};

// Neither policy needs a privilege.
void applyThreadPolicy()
{
    const sched_param none{};
    const bool batch = g_threadPolicy.load() == DatagramReader::ThreadPolicy::Batch;
    pthread_setschedparam(pthread_self(), batch ? SCHED_BATCH : SCHED_OTHER, &none);
}

} // namespace

void DatagramReader::setThreadPolicy(ThreadPolicy policy)
{
    g_threadPolicy = policy;
}

DatagramReader::ThreadPolicy DatagramReader::threadPolicy()
{
    return g_threadPolicy.load();
}

DatagramReader::DatagramReader(DatagramQueue &queue, qint64 maxDatagramBytes, std::function<void()> arrived,
                               Failed failed)
    : m_queue(queue)
    , m_maxDatagramBytes(maxDatagramBytes)
    , m_arrived(std::move(arrived))
    , m_failed(std::move(failed))
    , m_poll(::poll)
{
}

DatagramReader::~DatagramReader()
{
    if (m_thread.joinable()) {
        const quint64 one = 1;
        while (::write(m_stopFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        m_thread.join();
    }
    if (m_stopFd >= 0)
        ::close(m_stopFd);
    if (m_fd >= 0)
        ::close(m_fd);
}

bool DatagramReader::bind(quint16 port)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_fd < 0) {
        m_error = systemError();
        return false;
    }
    setOption(m_fd, SOL_SOCKET, SO_REUSEADDR, 1);
    setOption(m_fd, SOL_SOCKET, SO_BROADCAST, 1);
    setOption(m_fd, IPPROTO_IP, IP_MULTICAST_LOOP, 1);
    const sockaddr_in address = socketAddress(INADDR_ANY, port);
    if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        m_error = systemError();
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) {
        // Without a way to stop it there is no reader thread, and a socket nobody reads
        // would only fill up: it is closed, and the port reported as not had.
        m_error = systemError();
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // One system call takes a batch of datagrams; the buffers are reused for every batch.
    const size_t batch = size_t(qBound<qint64>(1, (1024 * 1024) / m_maxDatagramBytes, 64));
    m_buffers.assign(batch, QByteArray(int(m_maxDatagramBytes), Qt::Uninitialized));
    m_vectors.resize(batch);
    m_senders.resize(batch);
    m_messages.resize(batch);
    m_thread = std::thread([this] { run(); });
    return true;
}

quint16 DatagramReader::localPort() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void DatagramReader::setReceiveBufferSize(int bytes)
{
    if (m_fd < 0)
        return;
    if (!setOption(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, bytes))
        setOption(m_fd, SOL_SOCKET, SO_RCVBUF, bytes);
}

int DatagramReader::receiveBufferSize() const
{
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (m_fd < 0 || ::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0)
        return -1;
    return bytes;
}

qint64 DatagramReader::send(const QByteArray &data, const QHostAddress &to, quint16 port)
{
    if (m_fd < 0)
        return -1;
    const sockaddr_in address = socketAddress(to.toIPv4Address(), port);
    ssize_t sent;
    do {
        sent = ::sendto(m_fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<const sockaddr *>(&address),
                        sizeof address);
    } while (sent < 0 && errno == EINTR);
    return sent;
}

void DatagramReader::flush()
{
    std::lock_guard<std::mutex> lock(m_readMutex);
    m_queue.flush();
    discardPending();
}

void DatagramReader::discardPending()
{
    if (m_fd < 0)
        return;
    // Bounded: under a flood the socket never runs dry, and what arrives from here on is
    // the reader thread's business anyway.
    char byte;
    for (int i = 0; i < MaxDiscarded && ::recv(m_fd, &byte, 1, MSG_DONTWAIT | MSG_TRUNC) >= 0; ++i) {
    }
}

bool DatagramReader::readPending(int maxBatches, int *error)
{
    // A flush waits for this read (both hold m_readMutex), so every batch is put with the
    // queue's current generation.
    bool queued = false;
    for (int round = 0; round < maxBatches; ++round) {
        const quint64 generation = m_queue.generation();
        const size_t batch = m_buffers.size();
        for (size_t i = 0; i < batch; ++i) {
            m_vectors[i] = {m_buffers[i].data(), size_t(m_maxDatagramBytes)};
            m_messages[i] = {};
            m_messages[i].msg_hdr.msg_name = &m_senders[i];
            m_messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            m_messages[i].msg_hdr.msg_iov = &m_vectors[i];
            m_messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int count = ::recvmmsg(m_fd, m_messages.data(), unsigned(batch), MSG_DONTWAIT, nullptr);
        if (count < 0 && error && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            *error = errno;
        if (count <= 0)
            return queued; // nothing left, or an error
        for (size_t i = 0; i < size_t(count); ++i) {
            const sockaddr_in &from = m_senders[i];
            const int length = int(qMin<qint64>(m_messages[i].msg_len, m_maxDatagramBytes));
            QNetworkDatagram datagram(QByteArray(m_buffers[i].constData(), length));
            datagram.setSender(QHostAddress(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port));
            queued |= m_queue.put(std::move(datagram), generation);
        }
        if (size_t(count) < batch)
            return queued;
    }
    return queued; // more is pending: the next poll returns at once
}

void DatagramReader::readIfIdle()
{
    std::unique_lock<std::mutex> lock(m_readMutex, std::try_to_lock);
    if (lock.owns_lock() && m_fd >= 0)
        readPending(1);
}

void DatagramReader::run()
{
    // An ordinary thread, not a batch one: on a PC whose cores are busy with other work a
    // batch thread waits for the next tick while a burst overflows the system's buffer;
    // an ordinary one preempts on its wake-up. (While the handling thread is busy it also
    // reads the socket itself, readIfIdle.)
    applyThreadPolicy();
    pollfd waits[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
    // After a failure the thread waits before it tries again, longer each time in a row:
    // an error that stays must not keep a core busy, nor the log.
    int pauseMs = 0;
    const auto failedOnce = [&](int error) {
        if (m_failed)
            m_failed(QString::fromLocal8Bit(std::strerror(error)), false);
        pauseMs = qBound(10, pauseMs * 2, 1000);
        pollfd stop = {m_stopFd, POLLIN, 0};
        return ::poll(&stop, 1, pauseMs) > 0; // true: asked to stop meanwhile
    };
    for (;;) {
        if (m_poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            if (failedOnce(errno))
                return;
            continue;
        }
        if (waits[1].revents != 0)
            return;
        if ((waits[0].revents & POLLNVAL) != 0) {
            // The socket is gone: nothing more will come on it.
            m_gaveUp = true;
            if (m_failed)
                m_failed(QString::fromLocal8Bit(std::strerror(EBADF)), true);
            return;
        }
        if (waits[0].revents == 0)
            continue;
        bool queued;
        int error = 0;
        {
            std::lock_guard<std::mutex> lock(m_readMutex);
            queued = readPending(ReaderBatches, &error);
        }
        if (queued && m_arrived)
            m_arrived();
        if (error != 0) {
            if (failedOnce(error))
                return;
        } else {
            pauseMs = 0;
        }
    }
}
