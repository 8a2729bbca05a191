// kvarel-bench-loss: searches on a link that loses datagrams. A site of 60 intercoms and
// 20 cameras on two subnets (192.0.2.0/24 and 198.51.100.0/24, both on the one link the
// simulator loses the given share of requests and of answers on); the built program run
// as "--list --wait=3000" in the app namespace by an ordinary user (nobody), as a script would.
// Reports, for each loss level, the share of devices found in each run and the runs that
// found every one, and checks that nothing is listed twice. At 0 % loss it also times the
// last new device of a search in this process, with the copies the program sends and with
// one request of each kind (as before the copies), interleaved. Needs root.
//
//   kvarel-bench-loss [--runs 10 (20 at 5 %)] [--levels 0,0.05,0.1,0.2] [--wait 3000] [--timing-runs 10]

#include "base/timings.h"
#include "benchsupport.h"
#include "intercom/devicesearcherukdcp.h"
#include "onvif/devicesearcher.h"
#include "tools/netns/netnssite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

using Bench::out;

namespace {

const int IntercomsPerSubnet = 30;
const int CamerasPerSubnet = 10;
const int Devices = 2 * (IntercomsPerSubnet + CamerasPerSubnet);
const QString FirstNetwork = QStringLiteral("192.0.2.0/24");
const QString SecondNetwork = QStringLiteral("198.51.100.0/24");

// Both subnets' devices, half of each kind on each.
bool writeSite(const QString &path)
{
    QJsonArray intercoms, cameras;
    int n = 0;
    for (const char *net : {"192.0.2.", "198.51.100."}) {
        ++n;
        for (int i = 0; i < IntercomsPerSubnet; ++i)
            intercoms << QJsonObject{
                {QStringLiteral("ip"), QString(QLatin1String(net) + QString::number(10 + i))},
                {QStringLiteral("gateway"), QString(QLatin1String(net) + QStringLiteral("1"))},
                {QStringLiteral("mac"),
                 QStringLiteral("00:1a:2b:%1:00:%2").arg(n, 2, 10, QLatin1Char('0')).arg(i, 2, 16, QLatin1Char('0'))}};
        for (int i = 0; i < CamerasPerSubnet; ++i)
            cameras << QJsonObject{
                {QStringLiteral("ip"), QString(QLatin1String(net) + QString::number(100 + i))},
                {QStringLiteral("gateway"), QString(QLatin1String(net) + QStringLiteral("1"))},
                {QStringLiteral("mac"),
                 QStringLiteral("00:12:41:%1:00:%2").arg(n, 2, 10, QLatin1Char('0')).arg(i, 2, 16, QLatin1Char('0'))}};
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("network"), FirstNetwork},
                                      {QStringLiteral("intercoms"), intercoms},
                                      {QStringLiteral("cameras"), cameras}})
                .toJson());
    return true;
}

// The second subnet on the same link: an address in it on each side.
bool addSecondSubnet(const NetnsSite &site)
{
    for (const QStringList &args :
         {QStringList{QStringLiteral("-n"), site.name() + QStringLiteral("-app"), QStringLiteral("addr"),
                      QStringLiteral("add"), QStringLiteral("198.51.100.1/24"), QStringLiteral("brd"),
                      QStringLiteral("+"), QStringLiteral("dev"), QStringLiteral("app0")},
          QStringList{QStringLiteral("-n"), site.name() + QStringLiteral("-site"), QStringLiteral("addr"),
                      QStringLiteral("add"), QStringLiteral("198.51.100.254/24"), QStringLiteral("brd"),
                      QStringLiteral("+"), QStringLiteral("dev"), QStringLiteral("site0")}}) {
        if (QProcess::execute(QStringLiteral("ip"), args) != 0)
            return false;
    }
    return true;
}

struct Listing
{
    int exitCode = -1;
    int rows = 0;
    int devices = 0; // distinct (mode, MAC)
    int intercoms = 0;
    int cameras = 0;
};

Listing listOnce(const NetnsSite &site, int waitMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    QProcess p;
    p.setProcessEnvironment(env);
    // As an installer runs it: an ordinary user without any capability, so no receive
    // buffer beyond the system's limit.
    p.start(NetnsSite::script(),
            {QStringLiteral("exec-app"), site.name(), QStringLiteral("setpriv"), QStringLiteral("--reuid=nobody"),
             QStringLiteral("--regid=nogroup"), QStringLiteral("--clear-groups"), QStringLiteral("--inh-caps=-all"),
             QStringLiteral("--"), NetnsSite::binary(QStringLiteral("kvarel-device-config")), QStringLiteral("--list"),
             QStringLiteral("--format=json"), QStringLiteral("--wait=%1").arg(waitMs)});
    Listing l;
    // The event loop runs meanwhile: the simulator's event lines are read as they come,
    // or its output pipe would fill and stop it.
    QElapsedTimer clock;
    clock.start();
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(20)) {
        QCoreApplication::processEvents();
        if (clock.elapsed() > waitMs + 60000)
            return l;
    }
    l.exitCode = p.exitCode();
    if (l.exitCode != 0)
        out(QStringLiteral("  --list ended with %1: %2")
                .arg(l.exitCode)
                .arg(QString::fromLocal8Bit(p.readAllStandardError()).simplified().left(300)));
    QSet<QString> seen;
    const QJsonArray rows = QJsonDocument::fromJson(p.readAllStandardOutput()).array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString mode = row.value(QStringLiteral("mode")).toString();
        seen << mode + QLatin1Char('/') + row.value(QStringLiteral("mac")).toString().toLower();
        ++(mode == QLatin1String("intercom") ? l.intercoms : l.cameras);
    }
    l.rows = rows.size();
    l.devices = seen.size();
    return l;
}

// One search of both kinds in this process (app namespace); the time from the first
// request to the first answer of the last device heard, or -1 if not all were heard.
double lastNewDeviceMs(int waitMs)
{
    DeviceSearcherUKDCP intercoms(nullptr);
    ONVIF::DeviceSearcher cameras;
    QSet<QString> heard;
    QElapsedTimer clock;
    double last = 0;
    const auto take = [&](const QString &key) {
        if (heard.contains(key))
            return;
        heard << key;
        last = double(clock.nsecsElapsed()) / 1e6;
    };
    QObject::connect(&intercoms, &DeviceSearcherUKDCP::receivedData, [&](const Ukdcp::DeviceRecord &r) {
        take(QStringLiteral("i/") + Ukdcp::recordText(r, Ukdcp::RecordKey::SenderIp));
    });
    QObject::connect(&cameras, &ONVIF::DeviceSearcher::receivedData,
                     [&](const ONVIF::ProbeMatch &r) { take(QStringLiteral("c/") + r.senderIp); });
    QObject::connect(&cameras, &ONVIF::DeviceSearcher::receivedDataAllCams,
                     [&](const CameraSearchAnswer &r) { take(QStringLiteral("c/") + r.senderIp); });
    clock.start();
    intercoms.sendWhoBroadcast(Ukdcp::AllDeviceTypes);
    cameras.sendNetCommonSearch();
    QTimer::singleShot(timings().probeAfterSearchMs, &cameras, &ONVIF::DeviceSearcher::sendProbe);
    while (heard.size() < Devices && clock.elapsed() < waitMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    // Let the copies still due go out before the searchers go.
    Bench::waitMs(800);
    return heard.size() == Devices ? last : -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Searches on a lossy link: found of 80 devices."));
    parser.addHelpOption();
    const QCommandLineOption runsOpt(QStringLiteral("runs"),
                                     QStringLiteral("Listings per loss level (default 10; twice as many at 5 %, whose "
                                                    "goal counts 20)."),
                                     QStringLiteral("N"), QStringLiteral("10"));
    const QCommandLineOption levelsOpt(QStringLiteral("levels"),
                                       QStringLiteral("Loss each way, shares (default 0,0.05,0.1,0.2)."),
                                       QStringLiteral("list"), QStringLiteral("0,0.05,0.1,0.2"));
    const QCommandLineOption waitOpt(QStringLiteral("wait"), QStringLiteral("--wait of the listing (default 3000)."),
                                     QStringLiteral("ms"), QStringLiteral("3000"));
    const QCommandLineOption timingOpt(
        QStringLiteral("timing-runs"),
        QStringLiteral("Timed searches at 0 % loss, of each kind (default 10; 0: none)."), QStringLiteral("N"),
        QStringLiteral("10"));
    parser.addOptions({runsOpt, levelsOpt, waitOpt, timingOpt});
    parser.process(app);
    QLoggingCategory::setFilterRules(QStringLiteral("kdc.*.debug=false"));
    const int runs = parser.value(runsOpt).toInt();
    const int waitMs = parser.value(waitOpt).toInt();
    const int timingRuns = parser.value(timingOpt).toInt();

    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty()) {
        out(QStringLiteral("kvarel-bench-loss: needs network namespaces: ") + reason);
        return 1;
    }
    QTemporaryDir dir;
    const QString sitePath = dir.filePath(QStringLiteral("site.json"));
    if (!writeSite(sitePath))
        return 1;
    out(QStringLiteral("site: %1 intercoms and %2 cameras on each of %3 and %4; kvarel-device-config --list "
                       "--wait=%5; %6 runs per level")
            .arg(IntercomsPerSubnet)
            .arg(CamerasPerSubnet)
            .arg(FirstNetwork, SecondNetwork)
            .arg(waitMs)
            .arg(runs));

    int status = 0;
    int seed = 1;
    for (const QString &levelText : parser.value(levelsOpt).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const double level = levelText.toDouble();
        // A site of its own for each level: the simulator leaves its addresses behind.
        NetnsSite site({FirstNetwork});
        if (!site.up() || !addSecondSubnet(site) ||
            !site.startSimulator({QStringLiteral("--site"), sitePath, QStringLiteral("--loss"), levelText,
                                  QStringLiteral("--loss-seed"), QString::number(seed++)})) {
            out(QStringLiteral("kvarel-bench-loss: the site did not start: ") + site.error().left(300));
            return 1;
        }
        if (level == 0 && timingRuns > 0) {
            // The copies against one request of each kind, on the same site, interleaved.
            if (!site.enterApp())
                return 1;
            const int copies = timings().searchCopies;
            QList<double> withCopies, single;
            int incomplete = 0;
            for (int run = 0; run < timingRuns; ++run) {
                for (int n : {copies, 1}) {
                    timings().searchCopies = n;
                    const double ms = lastNewDeviceMs(waitMs);
                    if (ms < 0)
                        ++incomplete;
                    else
                        (n == 1 ? single : withCopies) << ms;
                }
            }
            timings().searchCopies = copies;
            site.leaveApp();
            out(QStringLiteral("0 %: last new device, %1 copies: %2 | one request of each kind: %3%4; load %5")
                    .arg(copies)
                    .arg(Bench::summary(withCopies, 1), Bench::summary(single, 1))
                    .arg(incomplete ? QStringLiteral(" (%1 searches did not hear every device)").arg(incomplete)
                                    : QString())
                    .arg(Bench::loadAverage()));
        }
        int complete = 0;
        int twice = 0;
        double shareSum = 0;
        double worst = 1;
        QStringList shares;
        const int levelRuns = level > 0.04 && level < 0.06 ? 2 * runs : runs;
        for (int run = 1; run <= levelRuns; ++run) {
            const Listing l = listOnce(site, waitMs);
            const double share = double(l.devices) / Devices;
            shareSum += share;
            worst = qMin(worst, share);
            complete += l.devices == Devices ? 1 : 0;
            twice += l.rows - l.devices;
            shares << QString::number(l.devices);
        }
        const double mean = shareSum / qMax(1, levelRuns);
        out(QStringLiteral("loss %1 each way: mean share %2, lowest %3, every device in %4 of %5 runs; rows listed "
                           "twice %6; found per run: %7; load %8")
                .arg(QStringLiteral("%1 %").arg(level * 100, 0, 'f', 0), 5)
                .arg(mean, 0, 'f', 4)
                .arg(worst, 0, 'f', 3)
                .arg(complete)
                .arg(levelRuns)
                .arg(twice)
                .arg(shares.join(QLatin1Char(' ')))
                .arg(Bench::loadAverage()));
        // Goals: 5 % every device in 19 of 20 runs; 10 % a mean share of 0.998; 20 % 0.98.
        if (twice > 0 || (level == 0 && complete < runs) ||
            (level > 0.04 && level < 0.06 && complete * 20 < levelRuns * 19) ||
            (level > 0.09 && level < 0.11 && mean < 0.998) || (level > 0.19 && level < 0.21 && mean < 0.98))
            status = 2;
    }
    return status;
}
