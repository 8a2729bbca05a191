/*
 * Drives the kdc-netns script and the simulator process for NetnsSite. up asks the script to build
 * the namespaces for this object's name and networks. startSimulator runs kvarel-devsim inside the
 * site namespace through exec-site and waits for its ready event, and lines starting with "event "
 * in the simulator's stdout pile up in m_events for waitForEvent. enterApp and leaveApp move the
 * calling thread into the app namespace and back with setns, keeping the original in m_originalNs.
 * The destructor undoes all of this in reverse: it moves the thread back, stops the simulator and
 * takes the namespaces down.
 */
#include "tools/netns/netnssite.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {
// Counts the sites made in this process, so that several sites in one process get distinct names.
int g_counter = 0;
}

QString NetnsSite::script()
{
    // KDC_SOURCE_DIR, when set, overrides the default fixed at build time; siteFile and binary
    // (with KDC_BIN_DIR) work the same way.
    const QString src = qEnvironmentVariable("KDC_SOURCE_DIR", QStringLiteral(KDC_SOURCE_DIR_DEFAULT));
    return QDir(src).filePath(QStringLiteral("tools/netns/kdc-netns"));
}

QString NetnsSite::siteFile(const QString &name)
{
    const QString src = qEnvironmentVariable("KDC_SOURCE_DIR", QStringLiteral(KDC_SOURCE_DIR_DEFAULT));
    return QDir(src).filePath(QStringLiteral("tools/devsim/sites/") + name);
}

QString NetnsSite::binary(const QString &program)
{
    const QString bin = qEnvironmentVariable("KDC_BIN_DIR", QStringLiteral(KDC_BIN_DIR_DEFAULT));
    return QDir(bin).filePath(program);
}

QString NetnsSite::unavailableReason()
{
    // The static local runs the check once per process; every later call returns the cached
    // result, even if conditions change.
    static const QString reason = [] {
        QProcess p;
        p.start(script(), {QStringLiteral("check")});
        if (!p.waitForFinished(20000))
            return QStringLiteral("kdc-netns check did not finish");
        if (p.exitCode() == 0)
            return QString();
        // Uses the script's combined output as the reason, falling back to a generic text when it
        // printed nothing.
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
        return out.isEmpty() ? QStringLiteral("kdc-netns check failed") : out;
    }();
    return reason;
}

NetnsSite::NetnsSite(const QStringList &networks)
    : m_networks(networks)
{
    // For example, the first site in process 4242 is named "kdct4242x1".
    m_name = QStringLiteral("kdct%1x%2").arg(QCoreApplication::applicationPid()).arg(++g_counter);
}

NetnsSite::~NetnsSite()
{
    // Moves the thread back first, so that it is out of the app namespace before that namespace is
    // taken down; down runs only after a successful up.
    leaveApp();
    stopSimulator();
    if (m_up)
        runScript({QStringLiteral("down"), m_name});
}

bool NetnsSite::runScript(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script(), args);
    // Fails on a time-out of 60 s, a crash or a nonzero exit, and keeps the script's merged output
    // in m_error.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error =
            QStringLiteral("kdc-netns %1: %2").arg(args.join(QLatin1Char(' ')), QString::fromLocal8Bit(p.readAll()));
        return false;
    }
    return true;
}

bool NetnsSite::up()
{
    if (!runScript(QStringList{QStringLiteral("up"), m_name} + m_networks)) {
        // Tears down whatever the failed up left behind. If this down also fails, m_error holds
        // its message instead.
        runScript({QStringLiteral("down"), m_name});
        return false;
    }
    m_up = true;
    return true;
}

bool NetnsSite::startSimulator(const QStringList &args, int readyTimeoutMs)
{
    stopSimulator();
    m_sim = new QProcess;
    // stderr goes straight to the test's stderr, while stdout is read here for event lines.
    m_sim->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(m_sim, &QProcess::readyReadStandardOutput, [this] { readSimulatorOutput(); });
    // Only the first network is passed to the simulator; with an empty list, value(0) gives an
    // empty string.
    const QStringList command = QStringList{QStringLiteral("exec-site"),
                                            m_name,
                                            binary(QStringLiteral("kvarel-devsim")),
                                            QStringLiteral("--iface"),
                                            QStringLiteral("site0"),
                                            QStringLiteral("--network"),
                                            m_networks.value(0)} +
                                args;
    m_sim->start(script(), command);
    if (!m_sim->waitForStarted(10000)) {
        m_error = QStringLiteral("kvarel-devsim did not start");
        return false;
    }
    // On failure, the events seen so far are appended to the message.
    if (waitForEvent(QStringLiteral("ready"), {}, readyTimeoutMs).isEmpty()) {
        m_error = QStringLiteral("kvarel-devsim did not become ready: ") + m_events.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

void NetnsSite::stopSimulator()
{
    if (!m_sim)
        return;
    // Asks the process to terminate, and kills it if it is still running after 5 s.
    if (m_sim->state() != QProcess::NotRunning) {
        m_sim->terminate();
        if (!m_sim->waitForFinished(5000)) {
            m_sim->kill();
            m_sim->waitForFinished(5000);
        }
    }
    delete m_sim;
    m_sim = nullptr;
}

void NetnsSite::readSimulatorOutput()
{
    // m_partial keeps an unfinished last line until its newline arrives.
    m_partial += m_sim->readAllStandardOutput();
    int nl;
    while ((nl = m_partial.indexOf('\n')) >= 0) {
        const QString line = QString::fromUtf8(m_partial.left(nl));
        m_partial.remove(0, nl + 1);
        // Only "event " lines are kept, with the prefix dropped: "event ready" is stored as
        // "ready".
        if (line.startsWith(QLatin1String("event ")))
            m_events << line.mid(6);
    }
}

QString NetnsSite::waitForEvent(const QString &kind, const QStringList &contains, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Reads synchronously too, so that output arrives even while the signal has not yet been
        // delivered.
        if (m_sim)
            readSimulatorOutput();
        for (int i = m_consumed; i < m_events.size(); ++i) {
            const QString &line = m_events.at(i);
            // kind must be the whole line or be followed by a space, so "ready" does not match
            // "readyx".
            if (!(line == kind || line.startsWith(kind + QLatin1Char(' '))))
                continue;
            bool all = true;
            for (const QString &c : contains)
                all = all && line.contains(c);
            if (all) {
                // Unconsumed lines before the match are skipped as well, so a later wait never
                // sees them.
                m_consumed = i + 1;
                return line;
            }
        }
        // Checked only after a scan, so a time-out of 0 still looks through the events once.
        if (deadline.hasExpired())
            return QString();
        // Spins a local event loop for 20 ms, so that queued signals and timers run between scans.
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

bool NetnsSite::writeSiteFile(const QString &path, const QJsonArray &intercoms, const QJsonArray &cameras)
{
    return writeSiteDescription(path, {{QStringLiteral("network"), QStringLiteral("192.0.2.0/24")},
                                       {QStringLiteral("intercoms"), intercoms},
                                       {QStringLiteral("cameras"), cameras}});
}

bool NetnsSite::writeSiteDescription(const QString &path, const QJsonObject &site)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // False when the file cannot be opened or nothing is written.
    return f.write(QJsonDocument(site).toJson()) > 0;
}

bool NetnsSite::enterApp()
{
    // The thread's namespace is saved only on the first call, so repeated enterApp calls still
    // return the thread to where it started.
    if (m_originalNs < 0)
        m_originalNs = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    return enterNamespace(QStringLiteral("app"));
}

bool NetnsSite::enterSiteForThisThread()
{
    // Saves nothing, so leaveApp cannot bring the thread back from the site namespace.
    return enterNamespace(QStringLiteral("site"));
}

bool NetnsSite::enterNamespace(const QString &side)
{
    // Expects the namespace files under /var/run/netns, named <name>-app and <name>-site.
    const QString path = QStringLiteral("/var/run/netns/%1-%2").arg(m_name, side);
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_error = QStringLiteral("cannot open ") + path;
        return false;
    }
    // setns with CLONE_NEWNET moves only the calling thread; the descriptor is closed whether or
    // not it succeeds.
    const bool ok = ::setns(fd, CLONE_NEWNET) == 0;
    ::close(fd);
    if (!ok)
        m_error = QStringLiteral("setns into %1 failed").arg(path);
    return ok;
}

void NetnsSite::leaveApp()
{
    // Failure to return is ignored; the saved descriptor is closed and forgotten either way.
    if (m_originalNs >= 0) {
        ::setns(m_originalNs, CLONE_NEWNET);
        ::close(m_originalNs);
        m_originalNs = -1;
    }
}

QString NetnsSite::runInSite(const QStringList &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script(), QStringList{QStringLiteral("exec-site"), m_name} + command);
    // Returns whatever was printed within 30 s; the exit code is not checked.
    p.waitForFinished(30000);
    return QString::fromLocal8Bit(p.readAll());
}
