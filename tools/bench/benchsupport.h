#pragma once

// Small helpers the window and video benchmarks share: printing, waiting on the event
// loop, medians, and a virtual display when none is set.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>
#include <vector>

#include <QHostAddress>
#include <QProcess>
#include <QSet>

#include <arpa/inet.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>

namespace Bench {

inline void out(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

inline void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until cond() holds or timeoutMs passes.
template <typename Cond> bool waitFor(Cond cond, int timeoutMs, int stepMs = 5)
{
    QElapsedTimer t;
    t.start();
    while (!cond()) {
        if (t.elapsed() > timeoutMs)
            return false;
        waitMs(stepMs);
    }
    return true;
}

inline QString summary(QList<double> v, int decimals = 0)
{
    if (v.isEmpty())
        return QStringLiteral("n/a");
    std::sort(v.begin(), v.end());
    return QStringLiteral("median %1 ms, min %2, max %3 (%4 runs)")
        .arg(v.at(v.size() / 2), 0, 'f', decimals)
        .arg(v.first(), 0, 'f', decimals)
        .arg(v.last(), 0, 'f', decimals)
        .arg(v.size());
}

// Without a display the program runs itself again under xvfb-run.
inline void ensureDisplay(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("KDC_BENCH_XVFB"))
        return;
    setenv("KDC_BENCH_XVFB", "1", 1);
    std::vector<char *> args{const_cast<char *>("xvfb-run"), const_cast<char *>("-a"), const_cast<char *>("-s"),
                             const_cast<char *>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");
}

// Takes CAP_NET_ADMIN out of this thread's effective capabilities, so the sockets made
// from here on get what an ordinary desktop user's do (no receive buffer beyond the
// system's limit). The permitted set keeps it, so the helper programs that undo the
// namespaces at the end still have it.
inline bool actAsOrdinaryUser()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[CAP_NET_ADMIN / 32].effective &= ~(1u << (CAP_NET_ADMIN % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

// The longest stall of the calling thread's event loop: the longest gap between the
// ticks of a 1 ms timer, from start() to stop().
class StallMeter
{
public:
    StallMeter()
    {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longestNs = qMax(m_longestNs, m_sinceTick.nsecsElapsed());
            m_sinceTick.restart();
        });
    }
    void start()
    {
        m_longestNs = 0;
        m_sinceTick.start();
        m_tick.start();
    }
    void stop() { m_tick.stop(); }
    double longestMs() const { return double(m_longestNs) / 1e6; }

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_longestNs = 0;
};

// Time the hypervisor gave this machine's processors to others ("steal" in /proc/stat),
// in milliseconds since boot, over all processors; 0 on bare metal. A virtual machine
// that loses its processors for milliseconds during a burst loses datagrams whatever
// the receiver does, so the benchmarks report it beside their losses.
inline double stolenMs()
{
    FILE *f = std::fopen("/proc/stat", "r");
    if (!f)
        return 0;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0, irq = 0, softirq = 0, steal = 0;
    const int fields = std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &user, &nice, &system, &idle,
                                   &iowait, &irq, &softirq, &steal);
    std::fclose(f);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    return fields == 8 && ticksPerSecond > 0 ? double(steal) * 1000.0 / double(ticksPerSecond) : 0;
}

// CPU time this process has used so far, all its threads together.
inline double processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The first figure of /proc/loadavg (runnable threads over the last minute), to print
// beside a measurement taken on a machine others use too.
inline QString loadAverage()
{
    FILE *f = std::fopen("/proc/loadavg", "r");
    if (!f)
        return QStringLiteral("?");
    char text[64] = {};
    const size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    return QString::fromLatin1(text, int(n)).section(QLatin1Char(' '), 0, 0);
}

// Processes that keep the processors busy (a shell loop each, bounded by `timeout`), as
// other programs on a desktop PC do, for as long as the object lives.
class BusyProcesses
{
public:
    explicit BusyProcesses(int count, int limitSeconds = 900)
    {
        for (int i = 0; i < count; ++i) {
            auto *p = new QProcess;
            p->start(QStringLiteral("timeout"), {QString::number(limitSeconds), QStringLiteral("sh"),
                                                 QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            p->waitForStarted();
            m_processes << p;
        }
    }
    ~BusyProcesses()
    {
        // SIGTERM, which timeout hands on to its shell; a SIGKILL would leave the shell.
        for (QProcess *p : qAsConst(m_processes)) {
            p->terminate();
            if (!p->waitForFinished(2000)) {
                p->kill();
                p->waitForFinished(2000);
            }
            delete p;
        }
    }
    BusyProcesses(const BusyProcesses &) = delete;
    BusyProcesses &operator=(const BusyProcesses &) = delete;

private:
    QList<QProcess *> m_processes;
};

// The kernel's own default for net.core.rmem_max: what an ordinary user's socket gets
// (twice this) on a machine nobody tuned.
constexpr int StockRmemMax = 212992;

// A receiver that does nothing but take datagrams off its socket (recvmmsg in a loop)
// and count their senders: what any program could get out of the same burst with the
// same receive buffer, for comparison with the searchers.
class RawReceiver
{
public:
    struct Result
    {
        int senders = 0;    // distinct source addresses
        int xmlSenders = 0; // of datagrams that start as XML does ("<"): ProbeMatches
        int datagrams = 0;  // all of them
        double firstMs = 0; // from the first send to the first datagram
        double lastMs = 0;  // and to the last one
    };

    // rcvbuf: SO_RCVBUF request (0: the system's default); as the searchers do, beyond
    // the system's limit where the process may. sockets: how many sockets read the port
    // (SO_REUSEPORT), each with that buffer, as the searchers' readers do: a receiver with
    // fewer buffers than the searcher loses the tail of a burst the searcher keeps, and
    // its last datagram would then be earlier than the burst's last answer.
    explicit RawReceiver(int rcvbuf, int sockets = 1)
    {
        quint16 port = 0;
        for (int i = 0; i < qMax(1, sockets); ++i) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                break;
            const int one = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
            if (sockets > 1)
                ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
            sockaddr_in any{};
            any.sin_family = AF_INET;
            any.sin_port = htons(port);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0) {
                ::close(fd);
                break;
            }
            if (rcvbuf > 0 && ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &rcvbuf, sizeof rcvbuf) != 0)
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
            if (port == 0) {
                sockaddr_in bound{};
                socklen_t length = sizeof bound;
                ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
                port = ntohs(bound.sin_port);
            }
            m_fds.push_back(fd);
        }
        m_fd = m_fds.empty() ? -1 : m_fds.front();
    }
    ~RawReceiver()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    RawReceiver(const RawReceiver &) = delete;
    RawReceiver &operator=(const RawReceiver &) = delete;

    int socketCount() const { return int(m_fds.size()); }

    int receiveBufferSize() const
    {
        int bytes = 0;
        socklen_t length = sizeof bytes;
        ::getsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bytes, &length);
        return bytes;
    }

    void send(const QByteArray &data, const QHostAddress &to, quint16 port)
    {
        if (!m_clock.isValid())
            m_clock.start();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(to.toIPv4Address());
        ::sendto(m_fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<sockaddr *>(&address),
                 sizeof address);
    }

    // Receives until `senders` distinct senders were heard, nothing came for idleMs, or
    // limitMs passed since the first send.
    Result receive(int senders, int idleMs = 1000, int limitMs = 15000)
    {
        constexpr unsigned Batch = 64;
        static char buffers[Batch][2048];
        iovec vectors[Batch];
        sockaddr_in from[Batch];
        mmsghdr messages[Batch];
        QSet<quint32> heard, heardXml;
        Result result;
        if (!m_clock.isValid())
            m_clock.start();
        std::vector<pollfd> polled(m_fds.size());
        while (heard.size() < senders && m_clock.elapsed() < limitMs) {
            for (size_t s = 0; s < m_fds.size(); ++s)
                polled[s] = {m_fds[s], POLLIN, 0};
            if (::poll(polled.data(), nfds_t(polled.size()), idleMs) <= 0)
                break;
            for (const pollfd &p : polled) {
                if (!(p.revents & POLLIN))
                    continue;
                for (unsigned i = 0; i < Batch; ++i) {
                    vectors[i] = {buffers[i], sizeof buffers[i]};
                    messages[i] = {};
                    messages[i].msg_hdr.msg_name = &from[i];
                    messages[i].msg_hdr.msg_namelen = sizeof from[i];
                    messages[i].msg_hdr.msg_iov = &vectors[i];
                    messages[i].msg_hdr.msg_iovlen = 1;
                }
                const int count = ::recvmmsg(p.fd, messages, Batch, MSG_DONTWAIT, nullptr);
                if (count <= 0)
                    continue;
                result.lastMs = double(m_clock.nsecsElapsed()) / 1e6;
                if (result.datagrams == 0)
                    result.firstMs = result.lastMs;
                result.datagrams += count;
                for (int i = 0; i < count; ++i) {
                    heard.insert(ntohl(from[i].sin_addr.s_addr));
                    if (messages[i].msg_len > 0 && buffers[i][0] == '<')
                        heardXml.insert(ntohl(from[i].sin_addr.s_addr));
                }
            }
        }
        result.senders = heard.size();
        result.xmlSenders = heardXml.size();
        return result;
    }

private:
    std::vector<int> m_fds;
    int m_fd = -1; // the first: sends and reports the buffer
    QElapsedTimer m_clock;
};

} // namespace Bench
