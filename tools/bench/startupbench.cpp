// Start-up of the program beside a hello-world Qt Widgets program built with the same flags
// (kvarel-bench-hellowindow): the time from starting the process to its window being mapped,
// and the program's resident memory and threads once it is idle. Both run as an ordinary
// user (nobody) on a virtual X display of their own, each in a network namespace of its own
// with nothing but a loopback that is down, so the program's first search reaches no one.
// The runs of the two programs alternate, and the machine's load is printed beside the
// figures: on a busy machine both slow down alike, and the ratio is what counts.
//
//   kvarel-bench-startup [--runs N] [--idle-ms MS] [--user NAME] [-- PROGRAM ARGS...]
//
// Needs root (namespaces, changing user) and Xvfb.

#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Program
{
    QString name;
    QStringList command; // program and arguments
    QList<double> mappedMs;
    QList<double> cpuMs;
    QList<double> rssMb;
    QList<double> threads;
};

struct Launch
{
    double mappedMs = -1;
    double cpuMs = -1;
    double rssMb = -1;
    int threads = -1;
};

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// Processor time a running process has used so far, all its threads (the scheduler's own
// account, in nanoseconds): less swayed by other work on the machine than the time on the
// clock.
double cpuMs(pid_t pid)
{
    double total = 0;
    const QStringList threads =
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        QFile f(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(thread));
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().split(' ').value(0).toDouble();
    }
    return threads.isEmpty() ? -1 : total / 1e6;
}

// VmRSS in MB and the thread count of a running process.
void readStatus(pid_t pid, double *rssMb, int *threads)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList parts = line.simplified().split(QLatin1Char(' '));
        if (parts.size() >= 2 && parts.first() == QLatin1String("VmRSS:"))
            *rssMb = parts.at(1).toDouble() / 1024.0;
        else if (parts.size() >= 2 && parts.first() == QLatin1String("Threads:"))
            *threads = parts.at(1).toInt();
    }
}

class VirtualDisplay
{
public:
    ~VirtualDisplay()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }

    // Xvfb on the first free display number, without access control (only local
    // processes of this machine reach it), and a connection that sees every window mapped.
    bool start()
    {
        for (int number = 70; number < 100; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_name = QStringLiteral(":%1").arg(number);
            m_server = fork();
            if (m_server == 0) {
                const int null = open("/dev/null", O_RDWR);
                dup2(null, 1);
                dup2(null, 2);
                const QByteArray display = m_name.toLatin1();
                execlp("Xvfb", "Xvfb", display.constData(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-ac",
                       static_cast<char *>(nullptr));
                _exit(127);
            }
            for (int i = 0; i < 100 && !m_connection; ++i) {
                Bench::waitMs(50);
                xcb_connection_t *c = xcb_connect(m_name.toLatin1().constData(), nullptr);
                if (xcb_connection_has_error(c))
                    xcb_disconnect(c);
                else
                    m_connection = c;
            }
            if (!m_connection)
                return false;
            xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
            const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(m_connection, screen->root, XCB_CW_EVENT_MASK, &mask);
            xcb_flush(m_connection);
            return true;
        }
        return false;
    }

    QString name() const { return m_name; }

    void drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_connection))
            free(e);
    }

    // Waits for a top-level window (not a menu or tool tip) to be mapped; false on time-out.
    bool waitForMap(int timeoutMs)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd pfd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (Clock::now() < end) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_connection)) {
                const bool mapped = (e->response_type & 0x7f) == XCB_MAP_NOTIFY &&
                                    !reinterpret_cast<xcb_map_notify_event_t *>(e)->override_redirect;
                free(e);
                if (mapped)
                    return true;
            }
            const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            poll(&pfd, 1, qMax(1, left));
        }
        return false;
    }

private:
    QString m_name;
    pid_t m_server = -1;
    xcb_connection_t *m_connection = nullptr;
};

Launch launch(VirtualDisplay &display, const Program &program, const passwd *user, const QString &home, int idleMs)
{
    Launch result;
    display.drain();
    // The command: a network namespace of its own, then the ordinary user without any
    // capability, then the program.
    QStringList args{QStringLiteral("unshare"),
                     QStringLiteral("-n"),
                     QStringLiteral("--"),
                     QStringLiteral("setpriv"),
                     QStringLiteral("--reuid=%1").arg(user->pw_uid),
                     QStringLiteral("--regid=%1").arg(user->pw_gid),
                     QStringLiteral("--clear-groups"),
                     QStringLiteral("--inh-caps=-all"),
                     QStringLiteral("--")};
    args += program.command;
    std::vector<QByteArray> storage;
    for (const QString &a : qAsConst(args))
        storage.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const QByteArray displayName = display.name().toLatin1();
    const QByteArray homeDir = home.toLocal8Bit();
    const QByteArray workDir = QFileInfo(program.command.first()).absolutePath().toLocal8Bit();

    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(workDir.constData()) != 0)
            _exit(126);
        clearenv();
        setenv("DISPLAY", displayName.constData(), 1);
        setenv("HOME", homeDir.constData(), 1);
        setenv("XDG_RUNTIME_DIR", homeDir.constData(), 1);
        setenv("PATH", "/usr/bin:/bin:/usr/sbin:/sbin", 1);
        setenv("LANG", "C.UTF-8", 1);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return result;
    if (display.waitForMap(20000)) {
        result.mappedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        result.cpuMs = cpuMs(pid);
        // Idle: the start-up's own timers have run, nothing else happens.
        Bench::waitMs(idleMs);
        readStatus(pid, &result.rssMb, &result.threads);
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return result;
        Bench::waitMs(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

QString figures(const QList<double> &values, const QString &unit, int decimals)
{
    QList<double> v = values;
    if (v.isEmpty())
        return QStringLiteral("n/a");
    std::sort(v.begin(), v.end());
    return QStringLiteral("median %1 %4 (%2 to %3)")
        .arg(v.at(v.size() / 2), 0, 'f', decimals)
        .arg(v.first(), 0, 'f', decimals)
        .arg(v.last(), 0, 'f', decimals)
        .arg(unit);
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int runs = 9;
    int idleMs = 2000;
    QString userName = QStringLiteral("nobody");
    const QString bin = QCoreApplication::applicationDirPath();
    QStringList programCommand{bin + QStringLiteral("/kvarel-device-config")};
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(1, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--idle-ms") && i + 1 < args.size())
            idleMs = qMax(0, args.at(++i).toInt());
        else if (args.at(i) == QLatin1String("--user") && i + 1 < args.size())
            userName = args.at(++i);
        else if (args.at(i) == QLatin1String("--")) {
            programCommand = args.mid(i + 1);
            break;
        }
    }
    if (geteuid() != 0) {
        Bench::out(QStringLiteral("startup: needs root (network namespaces, an ordinary user to run as)"));
        return 1;
    }
    const passwd *user = getpwnam(userName.toLocal8Bit().constData());
    if (!user) {
        Bench::out(QStringLiteral("startup: no user %1").arg(userName));
        return 1;
    }
    QTemporaryDir home;
    if (!home.isValid() || chown(QFile::encodeName(home.path()).constData(), user->pw_uid, user->pw_gid) != 0) {
        Bench::out(QStringLiteral("startup: cannot make a home folder for %1").arg(userName));
        return 1;
    }
    VirtualDisplay display;
    if (!display.start()) {
        Bench::out(QStringLiteral("startup: Xvfb did not start"));
        return 1;
    }

    Program hello{QStringLiteral("hello-world"), {bin + QStringLiteral("/kvarel-bench-hellowindow")}, {}, {}, {}, {}};
    Program program{QStringLiteral("kvarel-device-config"), programCommand, {}, {}, {}, {}};
    Bench::out(QStringLiteral("startup: %1 runs each as %2 on Xvfb %3 (1280x1024), interleaved; load before %4")
                   .arg(runs)
                   .arg(userName, display.name(), loadAverage()));
    // One run each first, not counted: the file caches are warm for both.
    launch(display, hello, user, home.path(), 200);
    launch(display, program, user, home.path(), 200);
    for (int run = 0; run < runs; ++run) {
        // Alternate which goes first, so neither always follows the other.
        Program *order[2] = {&hello, &program};
        if (run % 2)
            std::swap(order[0], order[1]);
        for (Program *p : order) {
            const Launch l = launch(display, *p, user, home.path(), idleMs);
            if (l.mappedMs < 0) {
                Bench::out(QStringLiteral("startup: %1 showed no window").arg(p->name));
                continue;
            }
            p->mappedMs << l.mappedMs;
            p->cpuMs << l.cpuMs;
            p->rssMb << l.rssMb;
            p->threads << l.threads;
        }
    }
    for (const Program *p : {&hello, &program})
        Bench::out(QStringLiteral("startup: %1: mapped %2; processor time until then %3; idle RSS %4; threads %5")
                       .arg(p->name, figures(p->mappedMs, QStringLiteral("ms"), 1),
                            figures(p->cpuMs, QStringLiteral("ms"), 1), figures(p->rssMb, QStringLiteral("MB"), 1),
                            figures(p->threads, QString(), 0)));
    const double ratio = median(hello.mappedMs) > 0 ? median(program.mappedMs) / median(hello.mappedMs) : 0;
    const double cpuRatio = median(hello.cpuMs) > 0 ? median(program.cpuMs) / median(hello.cpuMs) : 0;
    const double extraRss = median(program.rssMb) - median(hello.rssMb);
    Bench::out(QStringLiteral("startup: time to the mapped window %1x the hello-world's (goal at most 1.3x), "
                              "processor time %2x; idle RSS %3 MB above it (goal at most 10 MB); load after %4")
                   .arg(ratio, 0, 'f', 2)
                   .arg(cpuRatio, 0, 'f', 2)
                   .arg(extraRss, 0, 'f', 1)
                   .arg(loadAverage()));
    return 0;
}
