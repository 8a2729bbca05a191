/*
 * Adds and removes IPv4 addresses on one interface by piping addr commands into a single `ip
 * -force -batch -` process per call. m_present counts how many adds hold each address, so a shared
 * address is added once and deleted only when its last holder is removed. Counts change only after
 * the ip run succeeded, and move is a remove followed by an add. When enabled() is false, no
 * command runs, every call reports success, and add leaves the counts unchanged.
 */
#include "addressmanager.h"
#include "simlog.h"

#include <QProcess>
#include <QSet>

AddressManager::AddressManager(const QString &interfaceName, int prefixLength, QObject *parent)
    : QObject(parent)
    , m_interface(interfaceName)
    , m_prefix(prefixLength)
{
}

// With -force, ip runs every command even after one fails and still exits non-zero. An empty list
// starts no process.
bool AddressManager::runBatch(const QStringList &commands)
{
    if (!enabled() || commands.isEmpty())
        return true;
    QProcess ip;
    ip.start(QStringLiteral("ip"), {QStringLiteral("-force"), QStringLiteral("-batch"), QStringLiteral("-")});
    if (!ip.waitForStarted(5000)) {
        SimLog::info(QStringLiteral("devsim: cannot start ip"));
        return false;
    }
    ip.write(commands.join(QLatin1Char('\n')).toUtf8() + '\n');
    ip.closeWriteChannel();
    ip.waitForFinished(60000);
    if (ip.exitStatus() != QProcess::NormalExit || ip.exitCode() != 0) {
        SimLog::info(QStringLiteral("devsim: ip failed: ") + QString::fromLocal8Bit(ip.readAllStandardError()));
        return false;
    }
    return true;
}

bool AddressManager::add(const QList<QHostAddress> &addresses)
{
    QStringList commands;
    QSet<quint32> adding;
    for (const QHostAddress &a : addresses) {
        const quint32 v = a.toIPv4Address();
        // Repeated and already present addresses get no command, but each is still counted below.
        // [A, A] on an empty table runs one "addr add" and leaves A at 2.
        if (m_present.contains(v) || adding.contains(v))
            continue;
        adding.insert(v);
        commands << QStringLiteral("addr add %1/%2 brd + dev %3").arg(a.toString()).arg(m_prefix).arg(m_interface);
    }
    const bool ok = runBatch(commands);
    if (ok && enabled()) {
        for (const QHostAddress &a : addresses)
            ++m_present[a.toIPv4Address()];
    }
    return ok;
}

bool AddressManager::remove(const QList<QHostAddress> &addresses)
{
    // Works on a copy, so a failed ip run leaves the counts as they were. Unknown addresses are
    // skipped.
    QHash<quint32, int> left = m_present;
    QStringList commands;
    for (const QHostAddress &a : addresses) {
        const auto it = left.find(a.toIPv4Address());
        if (it == left.end())
            continue;
        if (--it.value() > 0)
            continue; // other devices still answer there
        left.erase(it);
        commands << QStringLiteral("addr del %1/%2 dev %3").arg(a.toString()).arg(m_prefix).arg(m_interface);
    }
    const bool ok = runBatch(commands);
    if (ok)
        m_present = left;
    return ok;
}

bool AddressManager::move(const QHostAddress &from, const QHostAddress &to)
{
    if (from == to)
        return true;
    // add runs only if remove succeeded.
    return remove({from}) && add({to});
}
