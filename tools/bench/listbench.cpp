// kvarel-bench-list: the program run as "--list" on a large simulated site, 1000 intercoms
// and 250 cameras by default, on the benchmarking range 198.18.0.0/15 (intercoms from
// 198.18.1.0, cameras from 198.18.8.1 upward). The built program is started in the app
// namespace as a script would start it, without a display; every run must list every
// device, once and without a conflict. Reports the wall time of each run (the listing's
// collection time included), then, for the choice of the default wait, which shorter
// waits would still have found every device (one run each); needs root for the
// namespaces.
//
//   kvarel-bench-list [--intercoms 1000] [--cameras 250] [--runs 5] [--wait MS]
//                     [--wire-rate RATE]

#include "benchsupport.h"
#include "tools/netns/netnssite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>

using Bench::out;

namespace {

// What one run of the program yielded: the counts come from its JSON output, and the list lambda
// fills in the wall time and exit code. The exit code stays -1 when the process did not finish in
// time.
struct Listing
{
    double ms = 0;
    int exitCode = -1;
    int intercoms = 0;
    int cameras = 0;
    int distinctAddresses = 0;
    int conflicts = 0;
};

// Reads the output as a JSON array of rows. Output that is not an array, such as an empty or
// cut-off one, gives no rows, so every count stays 0 and allFound fails. Each row whose mode is
// not "intercom" counts as a camera, rows without a mode included. A device listed twice raises
// its kind's count but not distinctAddresses. For example, a camera listed twice on the default
// site gives 1000 intercoms and 251 cameras over 1250 addresses.
Listing count(const QByteArray &json)
{
    Listing c;
    QSet<QString> addresses;
    const QJsonArray rows = QJsonDocument::fromJson(json).array();
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        if (row.value(QStringLiteral("mode")).toString() == QLatin1String("intercom"))
            ++c.intercoms;
        else
            ++c.cameras;
        addresses << row.value(QStringLiteral("address")).toString();
        // A row is a conflict when its "conflict" array holds anything; a row without that key
        // yields an empty array and is no conflict.
        if (!row.value(QStringLiteral("conflict")).toArray().isEmpty())
            ++c.conflicts;
    }
    c.distinctAddresses = addresses.size();
    return c;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The --list mode over a large simulated site."));
    parser.addHelpOption();
    const QCommandLineOption intercomsOpt(QStringLiteral("intercoms"), QStringLiteral("Intercoms (default 1000)."),
                                          QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption camerasOpt(QStringLiteral("cameras"), QStringLiteral("Cameras (default 250)."),
                                        QStringLiteral("N"), QStringLiteral("250"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Listings to run (default 5)."),
                                     QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption waitOpt(QStringLiteral("wait"),
                                     QStringLiteral("--wait given to the program (default: none, its own default)."),
                                     QStringLiteral("ms"));
    const QCommandLineOption wireRateOpt(
        QStringLiteral("wire-rate"), QStringLiteral("The simulator's answers paced at this rate (default 0: unpaced)."),
        QStringLiteral("rate"), QStringLiteral("0"));
    parser.addOptions({intercomsOpt, camerasOpt, runsOpt, waitOpt, wireRateOpt});
    parser.process(app);
    // A value that is not a number becomes 0. With --runs 0 no timed run happens, summary prints
    // "n/a" and the status stays 0.
    const int intercoms = parser.value(intercomsOpt).toInt();
    const int cameras = parser.value(camerasOpt).toInt();
    const int runs = parser.value(runsOpt).toInt();

    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty()) {
        out(QStringLiteral("kvarel-bench-list: needs network namespaces: ") + reason);
        return 1;
    }
    // The site covers the range that both simulator bases below lie in.
    NetnsSite site({QStringLiteral("198.18.0.0/15")});
    if (!site.up() ||
        !site.startSimulator({QStringLiteral("--intercoms"), QString::number(intercoms),
                              QStringLiteral("--intercom-base"), QStringLiteral("198.18.1.0"),
                              QStringLiteral("--cameras"), QString::number(cameras), QStringLiteral("--camera-base"),
                              QStringLiteral("198.18.8.1"), QStringLiteral("--wire-rate"), parser.value(wireRateOpt)},
                             120000)) {
        out(QStringLiteral("kvarel-bench-list: ") + site.error());
        return 1;
    }

    // The child gets no display variables, so it runs the way a script would start it without a
    // display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Runs the program in the app namespace through the namespace script's exec-app and waits up
    // to 120 s. It then counts whatever the program wrote to stdout. The measured time therefore
    // includes starting the script and the process. After a timeout the counts still come from the
    // partial output, and the exit code is -1.
    const auto list = [&](const QStringList &extra) {
        QProcess p;
        p.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        p.start(NetnsSite::script(), QStringList{QStringLiteral("exec-app"), site.name(),
                                                 NetnsSite::binary(QStringLiteral("kvarel-device-config")),
                                                 QStringLiteral("--list"), QStringLiteral("--format=json")} +
                                         extra);
        const bool finished = p.waitForFinished(120000);
        Listing listing = count(p.readAllStandardOutput());
        listing.ms = double(clock.nsecsElapsed()) / 1e6;
        listing.exitCode = finished ? p.exitCode() : -1;
        return listing;
    };
    // Requires exact figures: exit 0, each kind's count equal to the site's, one distinct address
    // per device, and no conflict. With the defaults that means 1000 intercoms, 250 cameras and
    // 1250 addresses.
    const auto allFound = [&](const Listing &l) {
        return l.exitCode == 0 && l.intercoms == intercoms && l.cameras == cameras &&
               l.distinctAddresses == intercoms + cameras && l.conflicts == 0;
    };
    const auto describe = [](const Listing &l) {
        return QStringLiteral("%1 ms, exit %2, %3 intercoms, %4 cameras, %5 conflicts")
            .arg(l.ms, 0, 'f', 0)
            .arg(l.exitCode)
            .arg(l.intercoms)
            .arg(l.cameras)
            .arg(l.conflicts);
    };

    // Without --wait nothing is passed, so the program uses its own default wait, and the header
    // line says so.
    const QStringList wait =
        parser.isSet(waitOpt) ? QStringList{QStringLiteral("--wait=") + parser.value(waitOpt)} : QStringList();
    out(QStringLiteral("site: %1 intercoms, %2 cameras, wire rate %3; kvarel-device-config --list --format=json %4, "
                       "no display")
            .arg(intercoms)
            .arg(cameras)
            .arg(parser.value(wireRateOpt))
            .arg(wait.isEmpty() ? QStringLiteral("(default wait)") : wait.first()));
    QList<double> wall;
    int status = 0;
    // A run that misses anything sets the tool's exit status to 1, but the remaining runs still
    // go, and every run's time enters the summary.
    for (int run = 1; run <= runs; ++run) {
        const Listing l = list(wait);
        const bool all = allFound(l);
        out(QStringLiteral("run %1: %2%3")
                .arg(run)
                .arg(describe(l), all ? QString() : QStringLiteral("  NOT ALL FOUND")));
        wall << l.ms;
        if (!all)
            status = 1;
    }
    out(QStringLiteral("wall time: %1; every device in every run: %2")
            .arg(Bench::summary(wall))
            .arg(status == 0 ? QStringLiteral("yes") : QStringLiteral("no")));

    // Not part of the verdict: how much of the default wait is headroom.
    for (int ms : {25, 50, 100, 200}) {
        // Each shorter wait is tried once, after the timed runs. Its result is only printed and
        // never changes the status.
        const Listing l = list({QStringLiteral("--wait=%1").arg(ms)});
        out(QStringLiteral("headroom, --wait=%1: %2, %3")
                .arg(ms)
                .arg(describe(l), allFound(l) ? QStringLiteral("all found") : QStringLiteral("not all found")));
    }
    // Returns 0 only when every timed run found every device.
    return status;
}
