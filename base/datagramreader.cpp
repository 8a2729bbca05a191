#include "base/datagramreader.h"

#include "base/datagramqueue.h"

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
// Sockets that read one port. An ordinary user's buffer is net.core.rmem_max at most
// (416 KiB at the stock limit), which holds about 184 of a burst of 250 ProbeMatches
// that arrive while the reader waits for a core; the group spreads such a burst over
// four buffers (each sender to one of them), room for four times as many, at four
// descriptors and no privilege.
constexpr int DefaultGroupSize = 4;
// Room for the destination of one datagram (IP_PKTINFO).
constexpr int ControlBytes = int(CMSG_SPACE(sizeof(in_pktinfo)));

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
std::atomic<int> g_groupSize{DefaultGroupSize};

// Whether a datagram was sent to one of this host's own addresses, not broadcast or
// multicast. For such a datagram the system gives its destination as the local address
// to answer from; for any other it names an address of the receiving interface there.
// Without the information the datagram is kept: losing answers is worse than a copy.
bool addressedToUs(const msghdr &header)
{
    for (cmsghdr *c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(const_cast<msghdr *>(&header), c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO || c->cmsg_len < CMSG_LEN(sizeof(in_pktinfo)))
            continue;
        in_pktinfo info;
        std::memcpy(&info, CMSG_DATA(c), sizeof info);
        return info.ipi_addr.s_addr == info.ipi_spec_dst.s_addr && !IN_MULTICAST(ntohl(info.ipi_addr.s_addr));
    }
    return true;
}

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

void DatagramReader::setGroupSize(int sockets)
{
    g_groupSize = qMax(1, sockets);
}

int DatagramReader::groupSize()
{
    return g_groupSize.load();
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
    closeSockets();
}

void DatagramReader::closeSockets()
{
    for (int fd : m_fds)
        ::close(fd);
    m_fds.clear();
}

bool DatagramReader::bind(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        m_error = systemError();
        return false;
    }
    m_fds.push_back(fd);
    setOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
    setOption(fd, SOL_SOCKET, SO_BROADCAST, 1);
    setOption(fd, IPPROTO_IP, IP_MULTICAST_LOOP, 1);
    const sockaddr_in address = socketAddress(INADDR_ANY, port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        m_error = systemError();
        closeSockets();
        return false;
    }
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    if (m_stopFd < 0) {
        // Without a way to stop it there is no reader thread, and a socket nobody reads
        // would only fill up: it is closed, and the port reported as not had.
        m_error = systemError();
        closeSockets();
        return false;
    }
    openGroup(localPort());
    // One system call takes a batch of datagrams; the buffers are reused for every batch.
    const size_t batch = size_t(qBound<qint64>(1, (1024 * 1024) / m_maxDatagramBytes, 64));
    m_buffers.assign(batch, QByteArray(int(m_maxDatagramBytes), Qt::Uninitialized));
    m_vectors.resize(batch);
    m_senders.resize(batch);
    m_messages.resize(batch);
    m_controls.assign(batch, QByteArray(ControlBytes, Qt::Uninitialized));
    m_thread = std::thread([this] { run(); });
    return true;
}

void DatagramReader::openGroup(quint16 port)
{
    // The first socket was bound without SO_REUSEPORT, so that it never joins a group
    // another process of this user holds on the port; it takes the option only now, and
    // the sockets bound next find it first (the newest binding) and form a group with it.
    // A socket bound later without SO_REUSEPORT (another program sharing the port by
    // SO_REUSEADDR) takes the port's unicast from the whole group, as it would from a
    // single socket.
    const int wanted = g_groupSize.load();
    if (wanted <= 1)
        return;
    const int first = m_fds.front();
    QString error;
    if (!setOption(first, SOL_SOCKET, SO_REUSEPORT, 1))
        error = systemError();
    const sockaddr_in address = socketAddress(INADDR_ANY, port);
    while (error.isEmpty() && int(m_fds.size()) < wanted) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error = systemError();
            break;
        }
        // The destination tells a broadcast's or a multicast's copy, which the first
        // socket keeps, from an answer to us.
        if (!setOption(fd, SOL_SOCKET, SO_REUSEADDR, 1) || !setOption(fd, SOL_SOCKET, SO_REUSEPORT, 1) ||
            !setOption(fd, IPPROTO_IP, IP_PKTINFO, 1) ||
            ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            error = systemError();
            ::close(fd);
            break;
        }
        m_fds.push_back(fd);
    }
    if (error.isEmpty())
        return;
    // Without the whole group the first socket reads alone, as a single socket does.
    for (size_t i = 1; i < m_fds.size(); ++i)
        ::close(m_fds[i]);
    m_fds.resize(1);
    setOption(first, SOL_SOCKET, SO_REUSEPORT, 0);
    m_groupError = error;
}

quint16 DatagramReader::localPort() const
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_fds.empty() || ::getsockname(m_fds.front(), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    return ntohs(address.sin_port);
}

void DatagramReader::setReceiveBufferSize(int bytes)
{
    for (int fd : m_fds) {
        if (!setOption(fd, SOL_SOCKET, SO_RCVBUFFORCE, bytes))
            setOption(fd, SOL_SOCKET, SO_RCVBUF, bytes);
    }
}

int DatagramReader::receiveBufferSize() const
{
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (m_fds.empty() || ::getsockopt(m_fds.front(), SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0)
        return -1;
    return bytes;
}

qint64 DatagramReader::send(const QByteArray &data, const QHostAddress &to, quint16 port)
{
    if (m_fds.empty())
        return -1;
    const sockaddr_in address = socketAddress(to.toIPv4Address(), port);
    ssize_t sent;
    do {
        sent = ::sendto(m_fds.front(), data.constData(), size_t(data.size()), 0,
                        reinterpret_cast<const sockaddr *>(&address), sizeof address);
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
    // Bounded: under a flood the socket never runs dry, and what arrives from here on is
    // the reader thread's business anyway.
    char byte;
    for (int fd : m_fds) {
        for (int i = 0; i < MaxDiscarded && ::recv(fd, &byte, 1, MSG_DONTWAIT | MSG_TRUNC) >= 0; ++i) {
        }
    }
}

bool DatagramReader::readPending(size_t index, int maxBatches, int *error)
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
            m_messages[i].msg_hdr.msg_control = m_controls[i].data();
            m_messages[i].msg_hdr.msg_controllen = size_t(m_controls[i].size());
        }
        const int count = ::recvmmsg(m_fds[index], m_messages.data(), unsigned(batch), MSG_DONTWAIT, nullptr);
        if (count < 0 && error && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            *error = errno;
        if (count <= 0)
            return queued; // nothing left, or an error
        for (size_t i = 0; i < size_t(count); ++i) {
            if (index > 0 && !addressedToUs(m_messages[i].msg_hdr))
                continue; // the first socket has its copy
            const sockaddr_in &from = m_senders[i];
            const int length = int(qMin<qint64>(m_messages[i].msg_len, m_maxDatagramBytes));
            queued |= m_queue.put(ReceivedDatagram(QByteArray(m_buffers[i].constData(), length),
                                                   ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)),
                                  generation);
        }
        if (size_t(count) < batch)
            return queued;
    }
    return queued; // more is pending: the next poll returns at once
}

void DatagramReader::readIfIdle()
{
    std::unique_lock<std::mutex> lock(m_readMutex, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    for (size_t i = 0; i < m_fds.size(); ++i)
        readPending(i, 1);
}

void DatagramReader::run()
{
    // An ordinary thread, not a batch one: on a PC whose cores are busy with other work a
    // batch thread waits for the next tick while a burst overflows the system's buffer;
    // an ordinary one preempts on its wake-up. (While the handling thread is busy it also
    // reads the socket itself, readIfIdle.)
    applyThreadPolicy();
    // The group's sockets, then the stop signal.
    std::vector<pollfd> waits;
    for (int fd : m_fds)
        waits.push_back({fd, POLLIN, 0});
    waits.push_back({m_stopFd, POLLIN, 0});
    const size_t sockets = m_fds.size();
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
        if (m_poll(waits.data(), nfds_t(waits.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            if (failedOnce(errno))
                return;
            continue;
        }
        if (waits[sockets].revents != 0)
            return;
        for (size_t i = 0; i < sockets; ++i) {
            if ((waits[i].revents & POLLNVAL) != 0) {
                // A socket is gone: nothing more will come on it.
                m_gaveUp = true;
                if (m_failed)
                    m_failed(QString::fromLocal8Bit(std::strerror(EBADF)), true);
                return;
            }
        }
        bool queued = false;
        int error = 0;
        {
            std::lock_guard<std::mutex> lock(m_readMutex);
            for (size_t i = 0; i < sockets; ++i) {
                if (waits[i].revents != 0)
                    queued |= readPending(i, ReaderBatches, &error);
            }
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
