// kvarel-bench-ukdcp: how many intercom records reach the searcher, and how fast, when N
// simulated intercoms all answer one WHO at once. Runs the real DeviceSearcherUKDCP in an
// app namespace and kvarel-devsim in a site namespace on the benchmarking range
// 198.18.0.0/15 (devices from 198.18.1.0 upward); needs root for the namespaces.
//
//   kvarel-bench-ukdcp [--counts 250,1000] [--runs 5] [--limits machine|stock|both]
//                      [--rcvbuf BYTES] [--as-user] [--wire-rate 0|100M|1G]
//                      [--diagnostics /dev/null|FILE|/dev/stderr|off] [--line-by-line]
//                      [--raw-sockets N]
//
// The searcher asks for a large receive buffer; the kernel grants at most twice
// net.core.rmem_max. "machine" measures with this machine's limit as it is; "stock" caps
// the searcher's socket at what the kernel's default rmem_max (212992) would grant,
// since a machine may have been tuned (the default runs both). --rcvbuf sets the
// socket's SO_RCVBUF request after the searcher's own instead (106496 leaves it at the
// default rmem_default, as if the searcher asked for nothing). --as-user drops
// CAP_NET_ADMIN first, as an ordinary desktop user runs the program.
//
// Every run is followed by the same WHO from a raw receiver (sockets that only count what
// arrives: as many as the searcher reads the port with, each with the same receive
// buffer), so that losses can be told apart: those of the searcher, and those of the
// system and the simulator. Its last datagram is the yardstick of the searcher's last
// record; a receiver with fewer buffers than the searcher would lose the tail of a burst
// that the searcher keeps, and end earlier than the burst (--raw-sockets 1 shows it).

#include "base/datagramreader.h"
#include "base/discoverysocket.h"
#include "base/logoutput.h"
#include "base/repeatedsend.h"
#include "base/timings.h"
#include "benchsupport.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/ukdcpframes.h"
#include "tools/netns/netnssite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void dropMessage(QtMsgType, const QMessageLogContext &, const QString &)
{
}

using Bench::out;

QString readTrimmed(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).trimmed();
}

// The "Udp:" counters of the calling thread's namespace.
QHash<QString, qint64> udpCounters(const QString &snmpText)
{
    QHash<QString, qint64> counters;
    QStringList names;
    const QStringList lines = snmpText.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("Udp: ")))
            continue;
        const QStringList fields = line.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (names.isEmpty()) {
            names = fields;
        } else {
            for (int i = 0; i < fields.size() && i < names.size(); ++i)
                counters.insert(names.at(i), fields.at(i).toLongLong());
            break;
        }
    }
    return counters;
}

QHash<QString, qint64> appCounters()
{
    QFile f(QStringLiteral("/proc/thread-self/net/snmp"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return udpCounters(QString::fromLatin1(f.readAll()));
}

struct Run
{
    int records = 0;
    int unique = 0;
    double lastMs = 0;
    double firstMs = 0;
    double whoMs = 0;
    double stallMs = 0;
    double cpuMs = 0;       // the process's CPU time, all threads, during the search
    double stolenMs = 0;    // during the searcher's run
    double rawStolenMs = 0; // during the raw receiver's
    double rawCpuMs = 0;    // the process's CPU time while the raw receiver reads
    qint64 rcvbufErrors = 0;
    int sent = -1;
    Bench::RawReceiver::Result raw;
};

// After the search's last copy, the time its answers take to arrive and be handled.
constexpr int SettleMs = 1000;

template <typename T> T median(QList<T> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? T() : v.at(v.size() / 2);
}

void benchCount(int count, int runs, int rcvbuf, bool asUser, const QString &wireRate, int rawSockets,
                QList<Run> *results)
{
    NetnsSite site({QStringLiteral("198.18.0.0/15")});
    if (!site.up()) {
        out(QStringLiteral("cannot make the namespaces: ") + site.error());
        return;
    }
    if (!site.startSimulator({QStringLiteral("--intercoms"), QString::number(count), QStringLiteral("--intercom-base"),
                              QStringLiteral("198.18.1.0"), QStringLiteral("--wire-rate"), wireRate},
                             120000)) {
        out(QStringLiteral("simulator: ") + site.error());
        return;
    }
    if (!site.enterApp()) {
        out(site.error());
        return;
    }
    if (asUser && !Bench::actAsOrdinaryUser()) {
        out(QStringLiteral("cannot drop CAP_NET_ADMIN"));
        return;
    }

    {
        DeviceSearcherUKDCP searcher(nullptr);
        auto *socket = searcher.findChild<DiscoverySocket *>();
        if (!socket) {
            out(QStringLiteral("the searcher has no socket"));
            return;
        }
        if (rcvbuf > 0)
            socket->setReceiveBufferSize(rcvbuf);
        out(QStringLiteral(
                "N=%1: searcher socket SO_RCVBUF=%2 bytes, %3 sockets on the port; the raw receiver the same")
                .arg(count)
                .arg(socket->receiveBufferSize())
                .arg(DatagramReader::groupSize()));

        const int lastCopyMs = RepeatedSend::offsetsMs(timings().searchCopies, timings().searchGapMs).last();
        QSet<QByteArray> macs;
        int records = 0;
        qint64 lastNs = 0;
        qint64 firstNs = 0;
        double cpuAtStart = 0;
        QElapsedTimer clock;
        QEventLoop loop;
        QTimer idle;
        idle.setSingleShot(true);
        idle.setInterval(1000);
        QObject::connect(&idle, &QTimer::timeout, &loop, &QEventLoop::quit);
        QTimer limit;
        limit.setSingleShot(true);
        limit.setInterval(15000);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        Bench::StallMeter stalls;
        bool measuring = false;
        QObject::connect(&searcher, &DeviceSearcherUKDCP::receivedData, [&](const Ukdcp::DeviceRecord &r) {
            if (!measuring)
                return;
            lastNs = clock.nsecsElapsed();
            if (records == 0)
                firstNs = lastNs;
            ++records;
            macs.insert(r.info.mac);
            if (macs.size() == count)
                loop.quit();
            else
                idle.start();
        });

        for (int i = 1; i <= runs; ++i) {
            macs.clear();
            records = 0;
            lastNs = 0;
            firstNs = 0;
            const auto before = appCounters();
            const double stolenBefore = Bench::stolenMs();
            measuring = true;
            cpuAtStart = Bench::processCpuMs();
            clock.start();
            searcher.sendWhoBroadcast(Ukdcp::AllDeviceTypes);
            const qint64 whoNs = clock.nsecsElapsed();
            stalls.start();
            idle.start();
            limit.start();
            loop.exec();
            // The loop ends at the last record when every intercom came, else a second
            // after the last one, when little more is used.
            const double cpuAtEnd = Bench::processCpuMs();
            idle.stop();
            limit.stop();
            stalls.stop();
            measuring = false;
            // The search's later copies bring the same answers again, up to a little after
            // the last copy; they are handled before the raw receiver's burst and the next
            // run, which neither compete with them nor count them.
            {
                QEventLoop settle;
                QTimer::singleShot(qMax(qint64(0), lastCopyMs + SettleMs - clock.elapsed()), &settle,
                                   &QEventLoop::quit);
                settle.exec();
            }

            Run run;
            run.records = records;
            run.unique = macs.size();
            run.lastMs = lastNs / 1e6;
            run.firstMs = firstNs / 1e6;
            run.whoMs = whoNs / 1e6;
            run.stallMs = stalls.longestMs();
            run.cpuMs = cpuAtEnd - cpuAtStart;
            run.stolenMs = Bench::stolenMs() - stolenBefore;
            const auto after = appCounters();
            run.rcvbufErrors =
                after.value(QStringLiteral("RcvbufErrors")) - before.value(QStringLiteral("RcvbufErrors"));
            const QString who = site.waitForEvent(QStringLiteral("who"), {}, 2000);
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("answers=(\\d+)")).match(who);
            if (m.hasMatch())
                run.sent = m.captured(1).toInt();

            // The same burst into sockets that only count: as many as the searcher reads
            // the port with, each with the searcher's buffer.
            {
                Bench::RawReceiver raw(socket->receiveBufferSize() / 2, rawSockets);
                const double rawStolenBefore = Bench::stolenMs();
                const QByteArray who = Ukdcp::encodeWho(Ukdcp::AllDeviceTypes);
                for (const QHostAddress &target : searcher.whoTargets())
                    raw.send(who, target, Ukdcp::Port);
                const double rawCpuBefore = Bench::processCpuMs();
                run.raw = raw.receive(count);
                run.rawCpuMs = Bench::processCpuMs() - rawCpuBefore;
                run.rawStolenMs = Bench::stolenMs() - rawStolenBefore;
                site.waitForEvent(QStringLiteral("who"), {}, 2000);
            }
            // The WHO call's own time (interfaces listed, queue flushed) is inside the first
            // and the last record's times; the raw receiver's clock starts at its send.
            out(QStringLiteral(
                    "N=%1 run=%2 sent=%3 records=%4 unique=%5 who_call_ms=%6 first_record_ms=%7 "
                    "last_record_ms=%8 stall_ms=%9 rcvbuf_errors=%10 stolen_ms=%11 cpu_ms=%16 | raw receiver: senders=%12 "
                    "first_datagram_ms=%13 last_datagram_ms=%14 stolen_ms=%15 cpu_ms=%17")
                    .arg(count)
                    .arg(i)
                    .arg(run.sent)
                    .arg(run.records)
                    .arg(run.unique)
                    .arg(run.whoMs, 0, 'f', 2)
                    .arg(run.firstMs, 0, 'f', 1)
                    .arg(run.lastMs, 0, 'f', 1)
                    .arg(run.stallMs, 0, 'f', 1)
                    .arg(run.rcvbufErrors)
                    .arg(run.stolenMs, 0, 'f', 0)
                    .arg(run.raw.senders)
                    .arg(run.raw.firstMs, 0, 'f', 1)
                    .arg(run.raw.lastMs, 0, 'f', 1)
                    .arg(run.rawStolenMs, 0, 'f', 0)
                    .arg(run.cpuMs, 0, 'f', 1)
                    .arg(run.rawCpuMs, 0, 'f', 1));
            results->append(run);
        }
    }
    site.leaveApp();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("UKDCP search benchmark against simulated intercoms."));
    parser.addHelpOption();
    const QCommandLineOption countsOpt(QStringLiteral("counts"),
                                       QStringLiteral("Numbers of intercoms (comma-separated)."),
                                       QStringLiteral("list"), QStringLiteral("250,1000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Searches per number."),
                                     QStringLiteral("n"), QStringLiteral("5"));
    const QCommandLineOption rcvbufOpt(QStringLiteral("rcvbuf"),
                                       QStringLiteral("SO_RCVBUF request after the searcher's own."),
                                       QStringLiteral("bytes"), QStringLiteral("0"));
    const QCommandLineOption limitsOpt(QStringLiteral("limits"), QStringLiteral("machine, stock or both."),
                                       QStringLiteral("which"), QStringLiteral("both"));
    const QCommandLineOption diagnosticsOpt(
        QStringLiteral("diagnostics"),
        QStringLiteral("Where the searcher's diagnostics go, through the program's own log output: a file "
                       "(/dev/null, a file on disk, /dev/stderr), or \"off\" to format them and drop them "
                       "(default: /dev/null)."),
        QStringLiteral("path"), QStringLiteral("/dev/null"));
    const QCommandLineOption lineByLineOpt(QStringLiteral("line-by-line"),
                                           QStringLiteral("Diagnostics through Qt's own handler, one write per line, "
                                                          "for comparison."));
    const QCommandLineOption asUserOpt(QStringLiteral("as-user"),
                                       QStringLiteral("Without CAP_NET_ADMIN, as an ordinary desktop user runs it."));
    const QCommandLineOption wireRateOpt(QStringLiteral("wire-rate"),
                                         QStringLiteral("The simulator's answers paced as a switch port of this rate "
                                                        "delivers them: 100M, 1G, or 0 for unpaced (the default)."),
                                         QStringLiteral("rate"), QStringLiteral("0"));
    const QCommandLineOption policyOpt(QStringLiteral("reader-policy"),
                                       QStringLiteral("The reader thread as a batch thread or an ordinary one: batch, "
                                                      "other (default: the program's)."),
                                       QStringLiteral("policy"));
    const QCommandLineOption rawSocketsOpt(
        QStringLiteral("raw-sockets"),
        QStringLiteral(
            "Sockets the raw receiver reads the port with, each with the searcher's buffer (default: as many "
            "as the searcher; 1 was the benchmark's yardstick before, and loses a burst's tail the "
            "searcher keeps)."),
        QStringLiteral("n"));
    parser.addOptions({countsOpt, runsOpt, limitsOpt, rcvbufOpt, diagnosticsOpt, lineByLineOpt, asUserOpt, wireRateOpt,
                       policyOpt, rawSocketsOpt});
    parser.process(app);
    if (parser.isSet(policyOpt))
        DatagramReader::setThreadPolicy(parser.value(policyOpt) == QLatin1String("batch")
                                            ? DatagramReader::ThreadPolicy::Batch
                                            : DatagramReader::ThreadPolicy::Normal);
    // The program writes its diagnostics to stderr, and users send them to a terminal, a
    // file or nowhere; the searcher runs here with the same output.
    const QString diagnostics = parser.value(diagnosticsOpt);
    if (diagnostics == QLatin1String("off")) {
        qInstallMessageHandler(dropMessage);
    } else {
        if (diagnostics != QLatin1String("/dev/stderr") &&
            !std::freopen(QFile::encodeName(diagnostics).constData(), "w", stderr)) {
            out(QStringLiteral("kvarel-bench-ukdcp: cannot write the diagnostics to ") + diagnostics);
            return 2;
        }
        if (!parser.isSet(lineByLineOpt))
            LogOutput::install();
    }

    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty()) {
        out(QStringLiteral("kvarel-bench-ukdcp needs network namespaces: ") + reason);
        return 2;
    }
    const int runs = qMax(1, parser.value(runsOpt).toInt());
    using Bench::StockRmemMax;
    QList<QPair<QString, int>> configurations;
    if (parser.isSet(rcvbufOpt)) {
        configurations << qMakePair(
            QStringLiteral("SO_RCVBUF request %1 after the searcher's").arg(parser.value(rcvbufOpt)),
            parser.value(rcvbufOpt).toInt());
    } else {
        const QString limits = parser.value(limitsOpt);
        if (limits == QLatin1String("machine") || limits == QLatin1String("both"))
            configurations << qMakePair(QStringLiteral("this machine's limits"), 0);
        if (limits == QLatin1String("stock") || limits == QLatin1String("both"))
            configurations << qMakePair(QStringLiteral("stock limits (rmem_max %1)").arg(StockRmemMax), StockRmemMax);
    }
    out(QStringLiteral("UKDCP search burst: kernel rmem_default=%1 rmem_max=%2 netdev_max_backlog=%3")
            .arg(readTrimmed(QStringLiteral("/proc/sys/net/core/rmem_default")),
                 readTrimmed(QStringLiteral("/proc/sys/net/core/rmem_max")),
                 readTrimmed(QStringLiteral("/proc/sys/net/core/netdev_max_backlog"))));

    out(QStringLiteral("diagnostics: ") + diagnostics +
        (parser.isSet(lineByLineOpt) ? QStringLiteral(", a write per line") : QString()));
    bool allRan = true;
    QStringList summary;
    const QStringList counts = parser.value(countsOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const auto &configuration : qAsConst(configurations)) {
        out(QStringLiteral("-- ") + configuration.first);
        for (const QString &c : counts) {
            const int count = c.toInt();
            if (count <= 0)
                continue;
            QList<Run> results;
            const int rawSockets = parser.isSet(rawSocketsOpt) ? qMax(1, parser.value(rawSocketsOpt).toInt())
                                                               : DatagramReader::groupSize();
            benchCount(count, runs, configuration.second, parser.isSet(asUserOpt), parser.value(wireRateOpt),
                       rawSockets, &results);
            allRan = allRan && results.size() == runs;
            QList<int> unique;
            QList<double> times, stalls, rawTimes, cpu, rawCpu;
            int full = 0, asManyAsRaw = 0, withinTwiceRaw = 0, rawFull = 0;
            for (const Run &r : qAsConst(results)) {
                unique << r.unique;
                times << r.lastMs;
                stalls << r.stallMs;
                rawTimes << r.raw.lastMs;
                cpu << r.cpuMs;
                rawCpu << r.rawCpuMs;
                full += r.unique == count ? 1 : 0;
                rawFull += r.raw.senders == count ? 1 : 0;
                asManyAsRaw += r.unique >= r.raw.senders ? 1 : 0;
                withinTwiceRaw += r.lastMs <= 2 * r.raw.lastMs ? 1 : 0;
            }
            if (results.isEmpty()) {
                summary << QStringLiteral("%1, N=%2: no result").arg(configuration.first).arg(count);
                continue;
            }
            summary
                << QStringLiteral(
                       "%1%13, N=%2: complete in %3 of %4 runs; records min %5 median %6 max %7; "
                       "WHO to last record min %8 ms median %9 ms max %10 ms; longest stall %11 ms; "
                       "raw receiver's last datagram median %12 ms; as many as the raw receiver in "
                       "%14 of %4 runs; last record within twice the raw receiver's last datagram "
                       "in %15 of %4 runs; the raw receiver heard every intercom in %16 of %4 runs; the process's CPU time from the WHO to the end of the search median %17 ms, the raw receiver's %18 ms")
                       .arg(configuration.first)
                       .arg(count)
                       .arg(full)
                       .arg(results.size())
                       .arg(*std::min_element(unique.begin(), unique.end()))
                       .arg(median(unique))
                       .arg(*std::max_element(unique.begin(), unique.end()))
                       .arg(*std::min_element(times.begin(), times.end()), 0, 'f', 1)
                       .arg(median(times), 0, 'f', 1)
                       .arg(*std::max_element(times.begin(), times.end()), 0, 'f', 1)
                       .arg(*std::max_element(stalls.begin(), stalls.end()), 0, 'f', 1)
                       .arg(median(rawTimes), 0, 'f', 1)
                       .arg((parser.isSet(asUserOpt) ? QStringLiteral(", ordinary user") : QString()) +
                            (parser.value(wireRateOpt) != QLatin1String("0")
                                 ? QStringLiteral(", paced at ") + parser.value(wireRateOpt)
                                 : QStringLiteral(", unpaced")))
                       .arg(asManyAsRaw)
                       .arg(withinTwiceRaw)
                       .arg(rawFull)
                       .arg(median(cpu), 0, 'f', 1)
                       .arg(median(rawCpu), 0, 'f', 1);
        }
    }
    for (const QString &s : qAsConst(summary))
        out(s);
    // Missing records are a finding, shown above; only a benchmark that could not run fails.
    return allRan ? 0 : 1;
}
