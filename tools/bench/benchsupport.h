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
#include <unistd.h>
#include <vector>

#include <linux/capability.h>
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

inline QString summary(QList<double> v)
{
    if (v.isEmpty())
        return QStringLiteral("n/a");
    std::sort(v.begin(), v.end());
    return QStringLiteral("median %1 ms, min %2, max %3 (%4 runs)")
        .arg(v.at(v.size() / 2), 0, 'f', 0)
        .arg(v.first(), 0, 'f', 0)
        .arg(v.last(), 0, 'f', 0)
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

} // namespace Bench
