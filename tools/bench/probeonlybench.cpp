// kvarel-bench-probeonly: a burst of cameras that answer only the WS-Discovery Probe (as
// most cameras of other makers do), searched by an ordinary user (no CAP_NET_ADMIN) at
// the kernel's stock receive-buffer limit, on an idle PC and while other processes keep
// every processor busy; the discovery socket's reader thread as a batch thread and as an
// ordinary one, interleaved run by run so that both see the same machine. Each line
// carries the load average beside it. Needs root for the namespaces.
//
//   kvarel-bench-probeonly [--cameras 250] [--runs 10] [--busy 2] [--policies batch,other]
//                          [--loads idle,busy] [--copies N] [--sockets 1,4]
//
// --sockets compares the sockets that read the search's port (the reader's group), also
// interleaved run by run.

#include "base/datagramreader.h"
#include "base/discoverysocket.h"
#include "base/repeatedsend.h"
#include "base/timings.h"
#include "benchsupport.h"
#include "onvif/devicesearcher.h"
#include "tools/netns/netnssite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using Bench::out;

namespace {

struct Outcome
{
    int found = 0;
    // Counted when a sender's first answer arrives, on the clock's whole milliseconds, before
    // secondProbeMs as computed in searchOnce.
    int firstPair = 0; // found before the second probe (its new identifier) went out
    // Time of the first answer from whichever sender was new most recently, in milliseconds with
    // nanosecond resolution; it stays 0 when nobody answers.
    double lastMs = 0;
    // Longest stall the StallMeter saw while the waiting loop ran.
    double stallMs = 0;
};

// One camera search as the window runs it, with a new searcher (and reader thread) made
// under the policy in force; answers are collected for waitMs at most.
Outcome searchOnce(int cameras, int waitMs, int rcvbuf)
{
    ONVIF::DeviceSearcher searcher;
    // Applied only when the searcher has a DiscoverySocket child; otherwise the socket keeps its
    // own buffer size.
    if (auto *socket = searcher.findChild<DiscoverySocket *>())
        socket->setReceiveBufferSize(rcvbuf);
    QElapsedTimer clock;
    QSet<QString> senders;
    Outcome o;
    const QList<int> copies = RepeatedSend::offsetsMs(timings().searchCopies, timings().searchGapMs);
    // The cut-off is the third send offset plus probeAfterSearchMs, e.g. an offset of 80 and a
    // delay of 100 give 180 ms. With two offsets or fewer it is 1 << 30 ms, so every camera counts
    // toward firstPair.
    const qint64 secondProbeMs = copies.size() > 2 ? copies.at(2) + timings().probeAfterSearchMs : 1 << 30;
    // Only a sender address's first answer counts, so repeated probe copies answered twice do not
    // inflate the figures. The lambda captures locals by reference, and the connection ends when
    // the searcher is destroyed at the end of this function.
    QObject::connect(&searcher, &ONVIF::DeviceSearcher::receivedData, [&](const ONVIF::ProbeMatch &r) {
        if (!senders.contains(r.senderIp)) {
            senders << r.senderIp;
            o.lastMs = double(clock.nsecsElapsed()) / 1e6;
            if (clock.elapsed() < secondProbeMs)
                ++o.firstPair;
        }
    });
    Bench::StallMeter stalls;
    // The clock starts before both sends, so lastMs and the firstPair cut-off are measured from
    // the start of the search, not from the Probe.
    clock.start();
    searcher.sendNetCommonSearch();
    QThread::msleep(10);
    searcher.sendProbe();
    stalls.start();
    // Answers reach the lambda only while events are processed here. Each wait lasts at most 20
    // ms, so the waitMs limit is checked at least that often.
    while (senders.size() < cameras && clock.elapsed() < waitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    stalls.stop();
    // The count of distinct sender addresses, at most cameras because the loop stops once that
    // many are seen.
    o.found = senders.size();
    o.stallMs = stalls.longestMs();
    return o;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Probe-only cameras, ordinary user, stock limit, idle and busy."));
    parser.addHelpOption();
    const QCommandLineOption camerasOpt(QStringLiteral("cameras"), QStringLiteral("Cameras (default 250)."),
                                        QStringLiteral("N"), QStringLiteral("250"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs of each kind (default 10)."),
                                     QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption busyOpt(QStringLiteral("busy"), QStringLiteral("Busy processes when busy (default 2)."),
                                     QStringLiteral("N"), QStringLiteral("2"));
    const QCommandLineOption policiesOpt(QStringLiteral("policies"),
                                         QStringLiteral("Reader thread policies to compare: batch, other (default "
                                                        "both)."),
                                         QStringLiteral("list"), QStringLiteral("batch,other"));
    const QCommandLineOption loadsOpt(QStringLiteral("loads"), QStringLiteral("idle, busy (default both)."),
                                      QStringLiteral("list"), QStringLiteral("idle,busy"));
    const QCommandLineOption copiesOpt(QStringLiteral("copies"),
                                       QStringLiteral("Probe copies per search (default: the program's)."),
                                       QStringLiteral("N"));
    const QCommandLineOption rcvbufOpt(QStringLiteral("rcvbuf"),
                                       QStringLiteral("Receive buffer to ask for (default: the stock limit's)."),
                                       QStringLiteral("bytes"), QString::number(Bench::StockRmemMax));
    const QCommandLineOption socketsOpt(QStringLiteral("sockets"),
                                        QStringLiteral("Sockets reading the port to compare (default: the program's)."),
                                        QStringLiteral("list"));
    parser.addOptions({camerasOpt, runsOpt, busyOpt, policiesOpt, loadsOpt, copiesOpt, rcvbufOpt, socketsOpt});
    parser.process(app);
    // The searchers' diagnostics (a line per probe, the probe's text) would bury the figures.
    QLoggingCategory::setFilterRules(QStringLiteral("kdc.*.debug=false"));
    const int cameras = parser.value(camerasOpt).toInt();
    const int runs = parser.value(runsOpt).toInt();
    const int busy = parser.value(busyOpt).toInt();
    const QStringList policies = parser.value(policiesOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QStringList loads = parser.value(loadsOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<int> groups;
    // Each value is raised to at least 1, so "0" or text that is not a number asks for one socket.
    for (const QString &n : parser.value(socketsOpt).split(QLatin1Char(','), Qt::SkipEmptyParts))
        groups << qMax(1, n.toInt());
    // Without --sockets, only the reader's current group size runs, and keys and padding leave the
    // socket count out.
    const bool compareGroups = !groups.isEmpty();
    if (!compareGroups)
        groups << DatagramReader::groupSize();
    // Changes the shared timings before any searcher is made, and so also the offsets that
    // searchOnce uses for the firstPair cut-off.
    if (parser.isSet(copiesOpt))
        timings().searchCopies = parser.value(copiesOpt).toInt();

    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty()) {
        out(QStringLiteral("kvarel-bench-probeonly: needs network namespaces: ") + reason);
        return 1;
    }
    QTemporaryDir dir;
    QJsonArray list;
    for (int i = 0; i < cameras; ++i) {
        const quint32 ip = QHostAddress(QStringLiteral("198.18.1.1")).toIPv4Address() + quint32(i);
        // The MAC's last three bytes are i in hex, e.g. i = 300 gives 00:12:41:00:01:2c.
        list << QJsonObject{{QStringLiteral("ip"), QHostAddress(ip).toString()},
                            {QStringLiteral("mac"), QStringLiteral("00:12:41:%1:%2:%3")
                                                        .arg((i >> 16) & 0xff, 2, 16, QLatin1Char('0'))
                                                        .arg((i >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                                                        .arg(i & 0xff, 2, 16, QLatin1Char('0'))},
                            {QStringLiteral("discovery"), QStringLiteral("onvif")}};
    }
    const QString sitePath = dir.filePath(QStringLiteral("site.json"));
    {
        QFile f(sitePath);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("network"), QStringLiteral("198.18.0.0/15")},
                                          {QStringLiteral("cameras"), list}})
                    .toJson());
    }
    NetnsSite site({QStringLiteral("198.18.0.0/15")});
    // The steps stop at the first failure, and site.error() reports which one failed.
    if (!site.up() || !site.startSimulator({QStringLiteral("--site"), sitePath}, 120000) || !site.enterApp()) {
        out(QStringLiteral("kvarel-bench-probeonly: ") + site.error());
        return 1;
    }
    // Privileges are dropped only after the namespaces and simulator are set up, since those need
    // root.
    if (!Bench::actAsOrdinaryUser()) {
        out(QStringLiteral("kvarel-bench-probeonly: cannot drop CAP_NET_ADMIN"));
        return 1;
    }
    // QString::arg fills the lowest-numbered placeholder first, so the rmem_max figure lands in %5
    // although it appears in the text before %3.
    out(QStringLiteral("site: %1 cameras answering the Probe only; ordinary user, receive buffer asked %2 (stock "
                       "rmem_max %5); %3 probe copies a search; busy: %4 shell loops")
            .arg(cameras)
            .arg(parser.value(rcvbufOpt))
            .arg(timings().searchCopies)
            .arg(busy)
            .arg(Bench::StockRmemMax));

    // Per-key totals across runs; found and firstPair are sums, divided by runs in the summary.
    struct Tally
    {
        int complete = 0;
        int runs = 0;
        double found = 0;
        QList<double> last;
        double worstStall = 0;
        int firstPairComplete = 0;
        double firstPair = 0;
    };
    // A QMap, so the summary lines come out sorted by key: busy before idle.
    QMap<QString, Tally> tallies;
    // The run loop is outermost, so each combination gets one search per run and all of them share
    // the machine's state at about the same time.
    for (int run = 1; run <= runs; ++run) {
        for (const QString &load : loads) {
            // The busy processes live only for this load's searches; the unique_ptr ends them when
            // the iteration ends. The 300 ms sleep lets them get going first.
            std::unique_ptr<Bench::BusyProcesses> burners;
            if (load == QLatin1String("busy")) {
                burners = std::make_unique<Bench::BusyProcesses>(busy);
                QThread::msleep(300);
            }
            for (const QString &policy : policies) {
                for (const int group : groups) {
                    DatagramReader::setGroupSize(group);
                    // Any policy name other than "other" selects Batch.
                    DatagramReader::setThreadPolicy(policy == QLatin1String("other")
                                                        ? DatagramReader::ThreadPolicy::Normal
                                                        : DatagramReader::ThreadPolicy::Batch);
                    // Read before the search, so the search's own work does not raise it.
                    const QString loadBefore = Bench::loadAverage();
                    const Outcome o = searchOnce(cameras, 3000, parser.value(rcvbufOpt).toInt());
                    // The key reads, e.g., "busy/batch" or "busy/batch/4 sockets".
                    const QString key = load + QLatin1Char('/') + policy +
                                        (compareGroups ? QStringLiteral("/%1 sockets").arg(group) : QString());
                    Tally &t = tallies[key];
                    ++t.runs;
                    t.complete += o.found == cameras ? 1 : 0;
                    t.found += o.found;
                    t.last << o.lastMs;
                    t.worstStall = qMax(t.worstStall, o.stallMs);
                    // The negative width pads the key on the right, so the columns line up. The
                    // first-probe count comes last in the arguments but fills %8.
                    out(QStringLiteral(
                            "run %1 %2: found %3/%4 (%8 by the first probe), last camera %5 ms, longest stall "
                            "%6 ms, load %7")
                            .arg(run)
                            .arg(key, compareGroups ? -18 : -10)
                            .arg(o.found)
                            .arg(cameras)
                            .arg(o.lastMs, 0, 'f', 1)
                            .arg(o.stallMs, 0, 'f', 1)
                            .arg(loadBefore)
                            .arg(o.firstPair));
                    // Tallied after the line is printed, from the same outcome.
                    t.firstPairComplete += o.firstPair == cameras ? 1 : 0;
                    t.firstPair += o.firstPair;
                    // A short pause between searches, so the next searcher does not start while
                    // answers from this one may still be coming in.
                    QThread::msleep(200);
                }
            }
        }
    }
    int status = 0;
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it) {
        const Tally &t = it.value();
        out(QStringLiteral("%1: every camera in %2 of %3 runs, mean %4 found; by the first probe alone: every camera "
                           "in %7 runs, mean %8; last camera %5; longest stall %6 ms")
                .arg(it.key(), -10)
                .arg(t.complete)
                .arg(t.runs)
                .arg(t.found / qMax(1, t.runs), 0, 'f', 1)
                .arg(Bench::summary(t.last, 1))
                .arg(t.worstStall, 0, 'f', 1)
                .arg(t.firstPairComplete)
                .arg(t.firstPair / qMax(1, t.runs), 0, 'f', 1));
        // Goals: all of them in every idle run, in at least nine of ten busy ones.
        const bool idle = it.key().startsWith(QLatin1String("idle"));
        // Idle keys fail on any incomplete run. Busy keys fail below 90%: with 10 runs, 9 complete
        // gives 90 < 90, a pass, and 8 gives 80 < 90, a failure.
        if (idle ? t.complete < t.runs : t.complete * 10 < t.runs * 9)
            status = 2;
    }
    // 2 when any key missed its goal, 0 when all met theirs; setup failures returned 1 earlier.
    return status;
}
