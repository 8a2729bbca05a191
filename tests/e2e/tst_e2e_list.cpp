// The program run as "--list" on simulated sites: the real binary, started in the app
// namespace by the harness, without a display; its standard output parsed back in each
// form and compared with the site, its exit codes for a found, an empty and a refused
// search, and two intercoms that share an address.

#include "intercom/ukdcpframes.h"
#include "tools/netns/netnssite.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

// Passed to the program as "--wait=1500" on the searching runs below; emptySite's CSV run and
// unwritableOutput pass their own, shorter waits.
const int WaitMs = 1500;

// What one run of the program left behind. The fields keep their defaults when the run did not
// finish within 30 s or did not exit normally, so an exit code of -1 fails every comparison with 0
// to 4.
struct Run
{
    int exitCode = -1;
    // Standard output and standard error as raw bytes, read only after the process has ended.
    QByteArray out;
    QByteArray err;
};

// One row as the test compares it: column name to text; "conflict" holds the other
// MACs joined by blanks.
using Row = QMap<QString, QString>;

// No display of any kind, and no platform chosen either: the listing must not need one.
QProcessEnvironment withoutDisplay()
{
    // Starts from the full environment, so that variables such as the search path still reach the
    // program, and removes only the four display-related names.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// A network namespace of its own without any interface, for a run that must reach nobody
// even if the program searched after all: unshare as root, else in a user namespace.
// Empty when neither is possible here.
QStringList isolatedLauncher()
{
    // Tries "-n" first, which needs root, then "-rn", which maps the caller to root in a new user
    // namespace. The first form under which "unshare ... true" ends normally with code 0 within 5
    // s is returned as {"unshare", flags}.
    for (const QString &flags : {QStringLiteral("-n"), QStringLiteral("-rn")}) {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), {flags, QStringLiteral("true")});
        if (probe.waitForFinished(5000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return {QStringLiteral("unshare"), flags};
    }
    // An empty list means that neither form worked, and each caller skips its test on that.
    return {};
}

// Without a site, the program runs in a namespace of its own (isolated must then be a
// launcher from isolatedLauncher()).
Run runProgram(const QStringList &arguments, const QString &siteName = QString(),
               const QStringList &isolated = QStringList())
{
    // Returns a Run whose fields come from one finished process; callers compare exitCode, out and
    // err.
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    const QString program = NetnsSite::binary(QStringLiteral("kvarel-device-config"));
    // An empty siteName needs a non-empty isolated list, because first() is taken from it. For
    // example, {"unshare", "-rn"} with {"--list"} starts "unshare -rn <program> --list".
    if (siteName.isEmpty())
        p.start(isolated.first(), isolated.mid(1) + QStringList{program} + arguments);
    else
        p.start(NetnsSite::script(), QStringList{QStringLiteral("exec-app"), siteName, program} + arguments);
    Run run;
    // A run that takes longer than 30 s, or that crashes, returns the default Run, with exitCode
    // -1 and empty output.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = p.exitCode();
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

// An array of objects becomes a list of Rows. Text that is not a JSON array gives an empty array
// and so an empty list. Array values are joined with blanks, so {"conflict": ["a", "b"]} becomes
// "a b". Values that are not strings read as empty text through QJsonValue::toString().
QList<Row> fromJson(const QByteArray &text)
{
    QList<Row> rows;
    const QJsonArray array = QJsonDocument::fromJson(text).array();
    for (const QJsonValue &value : array) {
        const QJsonObject o = value.toObject();
        Row row;
        for (auto it = o.begin(); it != o.end(); ++it) {
            QStringList texts;
            if (it.value().isArray()) {
                for (const QJsonValue &v : it.value().toArray())
                    texts << v.toString();
            } else {
                texts << it.value().toString();
            }
            row.insert(it.key(), texts.join(QLatin1Char(' ')));
        }
        rows << row;
    }
    return rows;
}

// Output that does not start with the UTF-8 byte-order mark gives no rows, so a listing without
// the mark fails the comparison. Lines end in CRLF, and SkipEmptyParts drops the empty piece after
// the last one.
QList<Row> fromCsv(QByteArray text)
{
    const QByteArray bom("\xEF\xBB\xBF");
    if (!text.startsWith(bom))
        return {};
    QStringList lines = QString::fromUtf8(text.mid(bom.size())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    // The first line gives the column names. A field that a line lacks reads as empty through
    // value(i), and fields beyond the header are ignored.
    const QStringList header = lines.takeFirst().split(QLatin1Char(';'));
    QList<Row> rows;
    // A file holding only the header gives an empty list, which emptySite relies on.
    for (const QString &line : qAsConst(lines)) {
        // The test's values hold no ";" or quotes, so a plain split reads them.
        const QStringList fields = line.split(QLatin1Char(';'));
        Row row;
        for (int i = 0; i < header.size(); ++i)
            row.insert(header.at(i), fields.value(i));
        rows << row;
    }
    return rows;
}

// Columns start where the header's names start; cells are the text between.
QList<Row> fromTable(const QByteArray &text)
{
    // Blank lines are skipped, so a trailing newline adds no empty row.
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    const QString header = lines.takeFirst();
    QList<int> starts;
    QStringList names;
    // A column starts at each non-blank character that is at position 0 or follows a blank. For
    // "MODE    MODEL" this gives starts {0, 8} and names "mode" and "model". A header name with a
    // blank inside it would therefore be read as two columns.
    for (int i = 0; i < header.size(); ++i) {
        if (header.at(i) != QLatin1Char(' ') && (i == 0 || header.at(i - 1) == QLatin1Char(' '))) {
            starts << i;
            names << header.mid(i).section(QLatin1Char(' '), 0, 0).toLower();
        }
    }
    QList<Row> rows;
    for (const QString &line : qAsConst(lines)) {
        Row row;
        for (int c = 0; c < starts.size(); ++c) {
            // Each cell runs from its column's start to the next column's start, and the last cell
            // runs to the end of its line. Cells are trimmed of padding.
            const int end = c + 1 < starts.size() ? starts.at(c + 1) : line.size();
            // Lower-casing turns the time column's name into "searchtime". It is mapped back to
            // the JSON and CSV key, so that comparable() removes it here too.
            row.insert(names.at(c) == QLatin1String("searchtime") ? QStringLiteral("searchTime") : names.at(c),
                       line.mid(starts.at(c), end - starts.at(c)).trimmed());
        }
        rows << row;
    }
    return rows;
}

// What the site should give, without the time of the search.
QList<Row> comparable(QList<Row> rows)
{
    // The time of the search differs from run to run; without it, rows from any form compare with
    // the expected site.
    for (Row &row : rows)
        row.remove(QStringLiteral("searchTime"));
    return rows;
}

// Builds the row that the listing should show for one simulated intercom. Mask, gateway and
// firmware are fixed to what intercom() and startSite() write into the site: the /24 network, the
// .1 gateway and "2.14". The model text comes from Ukdcp::modelName. Callers pass MACs with
// dashes, while intercom() is given the same MACs with colons.
Row intercomRow(const char *ip, const char *mac, int model, const char *serial, const char *conflict = "")
{
    return Row{{QStringLiteral("mode"), QStringLiteral("intercom")},
               {QStringLiteral("model"), Ukdcp::modelName(quint8(model))},
               {QStringLiteral("address"), QString::fromLatin1(ip)},
               {QStringLiteral("mask"), QStringLiteral("255.255.255.0")},
               {QStringLiteral("gateway"), QStringLiteral("192.0.2.1")},
               {QStringLiteral("mac"), QString::fromLatin1(mac)},
               {QStringLiteral("serial"), QString::fromLatin1(serial)},
               {QStringLiteral("firmware"), QStringLiteral("2.14")},
               {QStringLiteral("conflict"), QString::fromLatin1(conflict)}};
}

// A camera found only by the probe has no mask, gateway or serial in the listing.
Row cameraRow(const char *ip, const char *mac, const char *serial)
{
    // An empty serial marks a camera that was found only by the probe, whose mask and gateway are
    // then expected empty as well.
    const bool searched = *serial != '\0';
    return Row{{QStringLiteral("mode"), QStringLiteral("camera")},
               {QStringLiteral("model"), QString()},
               {QStringLiteral("address"), QString::fromLatin1(ip)},
               {QStringLiteral("mask"), searched ? QStringLiteral("255.255.255.0") : QString()},
               {QStringLiteral("gateway"), searched ? QStringLiteral("192.0.2.1") : QString()},
               {QStringLiteral("mac"), QString::fromLatin1(mac)},
               {QStringLiteral("serial"), QString::fromLatin1(serial)},
               {QStringLiteral("firmware"), QString()},
               {QStringLiteral("conflict"), QString()}};
}

// Builds one intercom entry of the site description that the simulator reads. The gateway and
// firmware must agree with intercomRow().
QJsonObject intercom(const char *ip, const char *mac, int model, const char *serial)
{
    return QJsonObject{{QStringLiteral("mac"), QString::fromLatin1(mac)},
                       {QStringLiteral("ip"), QString::fromLatin1(ip)},
                       {QStringLiteral("gateway"), QStringLiteral("192.0.2.1")},
                       {QStringLiteral("type"), 1},
                       {QStringLiteral("model"), model},
                       {QStringLiteral("serial"), QString::fromLatin1(serial)},
                       {QStringLiteral("firmware"), QStringLiteral("2.14")}};
}

} // namespace

// QtTest runs the slots in declaration order, with init() before and cleanup() after each one.
class TestE2eList : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void refusedLineNeedsNoNetwork_data();
    void refusedLineNeedsNoNetwork();
    void mixedSiteInEveryForm();
    void camerasOnly();
    void emptySite();
    void intercomsSharingAnAddress();
    void searchPortTaken();
    void unwritableOutput();

private:
    bool startSite(const QJsonArray &intercoms, const QJsonArray &cameras);

    // Null until startSite() or searchPortTaken() creates a site; cleanup() drops it after each
    // test.
    std::unique_ptr<NetnsSite> m_site;
    // One directory for the whole test object; each startSite() overwrites its site.json.
    QTemporaryDir m_dir;
};

void TestE2eList::init()
{
    // Every test fails at once when the program under test has not been built.
    QVERIFY(QFile::exists(NetnsSite::binary(QStringLiteral("kvarel-device-config"))));
}

void TestE2eList::cleanup()
{
    m_site.reset();
}

bool TestE2eList::startSite(const QJsonArray &intercoms, const QJsonArray &cameras)
{
    const QString path = m_dir.filePath(QStringLiteral("site.json"));
    QFile f(path);
    // A file that cannot be written makes startSite() return false, and the caller's QVERIFY
    // fails.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("network"), QStringLiteral("192.0.2.0/24")},
                                      {QStringLiteral("intercoms"), intercoms},
                                      {QStringLiteral("cameras"), cameras}})
                .toJson());
    f.close();
    // Replaces any site left from earlier before bringing the new one up.
    m_site = std::make_unique<NetnsSite>();
    // The simulator is started only when up() succeeded, because of the short-circuit. Either
    // failure is logged through the site's error().
    if (!m_site->up() || !m_site->startSimulator({QStringLiteral("--site"), path})) {
        qWarning() << m_site->error();
        return false;
    }
    return true;
}

void TestE2eList::refusedLineNeedsNoNetwork_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    // Each row gives the refused arguments and the text that standard error must name. For "both
    // kinds", the named option is "--intercoms".
    QTest::newRow("unknown format") << QStringList{QStringLiteral("--list"), QStringLiteral("--format=xml")}
                                    << QStringLiteral("--format=xml");
    QTest::newRow("both kinds") << QStringList{QStringLiteral("--list"), QStringLiteral("--intercoms"),
                                               QStringLiteral("--cameras")}
                                << QStringLiteral("--intercoms");
    QTest::newRow("bad wait") << QStringList{QStringLiteral("--list"), QStringLiteral("--wait=soon")}
                              << QStringLiteral("--wait=soon");
}

void TestE2eList::refusedLineNeedsNoNetwork()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    // The program runs without any network, so that a search started by mistake reaches nothing.
    const QStringList isolated = isolatedLauncher();
    if (isolated.isEmpty())
        QSKIP("no network namespace available (needs root or user namespaces): the program is not started");
    // "-l=en" is appended to each row's arguments; the checks below look for English texts.
    const Run run = runProgram(arguments << QStringLiteral("-l=en"), QString(), isolated);
    // Code 2 stands for a refused command line, and such a run prints no listing at all.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.out.isEmpty());
    const QString err = QString::fromLocal8Bit(run.err);
    QVERIFY2(err.contains(named), qPrintable(err));
    // The usage text must follow the error, checked here by its "--list" line.
    QVERIFY2(err.contains(QLatin1String("--list [--intercoms|--cameras]")), qPrintable(err)); // the usage text
}

void TestE2eList::mixedSiteInEveryForm()
{
    KDC_REQUIRE_NETNS();
    // The intercoms are given with .11 before .10, so the expected order below checks that the
    // program sorts them itself. The second camera is described with "discovery" set to "onvif",
    // and its expected row is the probe-only form.
    QVERIFY(startSite(QJsonArray{intercom("192.0.2.11", "00:1a:2b:3c:4d:02", 2, "R4000118"),
                                 intercom("192.0.2.10", "00:1a:2b:3c:4d:01", 1, "R1000231")},
                      QJsonArray{QJsonObject{{QStringLiteral("mac"), QStringLiteral("00:12:41:6a:00:01")},
                                             {QStringLiteral("ip"), QStringLiteral("192.0.2.100")},
                                             {QStringLiteral("gateway"), QStringLiteral("192.0.2.1")},
                                             {QStringLiteral("serial"), QStringLiteral("CAM0001")}},
                                 QJsonObject{{QStringLiteral("mac"), QStringLiteral("00:12:41:6a:00:02")},
                                             {QStringLiteral("ip"), QStringLiteral("192.0.2.101")},
                                             {QStringLiteral("discovery"), QStringLiteral("onvif")},
                                             {QStringLiteral("endpointForm"), QStringLiteral("colon")}},
                                 QJsonObject{{QStringLiteral("mac"), QStringLiteral("00:12:41:6a:00:03")},
                                             {QStringLiteral("ip"), QStringLiteral("192.0.2.102")},
                                             {QStringLiteral("gateway"), QStringLiteral("192.0.2.1")},
                                             {QStringLiteral("discovery"), QStringLiteral("search")},
                                             {QStringLiteral("searchForm"), QStringLiteral("B")},
                                             {QStringLiteral("serial"), QStringLiteral("CAM0003")}}}));
    // Intercoms first, each kind by address, whatever order the answers came in.
    const QList<Row> site{intercomRow("192.0.2.10", "00-1a-2b-3c-4d-01", 1, "R1000231"),
                          intercomRow("192.0.2.11", "00-1a-2b-3c-4d-02", 2, "R4000118"),
                          cameraRow("192.0.2.100", "00-12-41-6a-00-01", "CAM0001"),
                          cameraRow("192.0.2.101", "00-12-41-6a-00-02", ""),
                          cameraRow("192.0.2.102", "00-12-41-6a-00-03", "CAM0003")};
    // For example, "--wait=1500".
    const QString wait = QStringLiteral("--wait=%1").arg(WaitMs);

    // No --format is given, so this run checks the default table form.
    const Run table = runProgram({QStringLiteral("--list"), wait}, m_site->name());
    QCOMPARE(table.exitCode, 0);
    QCOMPARE(comparable(fromTable(table.out)), site);
    // Without --verbose the searchers' diagnostics go nowhere.
    QVERIFY2(table.err.isEmpty(), table.err.constData());

    const Run csv = runProgram({QStringLiteral("--list"), QStringLiteral("--format=csv"), wait}, m_site->name());
    QCOMPARE(csv.exitCode, 0);
    const QList<Row> csvRows = fromCsv(csv.out);
    QCOMPARE(comparable(csvRows), site);

    // With --verbose the diagnostics reach standard error and standard output is still
    // nothing but the listing.
    const Run json = runProgram(
        {QStringLiteral("--list"), QStringLiteral("--format=json"), QStringLiteral("--verbose"), wait}, m_site->name());
    QCOMPARE(json.exitCode, 0);
    // Standard output must parse as one JSON array by itself, so no diagnostic line may have been
    // mixed into it.
    QVERIFY(QJsonDocument::fromJson(json.out).isArray());
    const QList<Row> jsonRows = fromJson(json.out);
    QCOMPARE(comparable(jsonRows), site);
    // On failure, only the first 2000 bytes of standard error are printed.
    QVERIFY2(json.err.contains("UKDCP: WHO do ip"), json.err.left(2000).constData());
    QVERIFY(json.err.contains("ONVIF::DeviceSearcher::sendProbe"));

    // Every row of one listing carries the same time of the search, with its offset.
    const QDateTime searched = QDateTime::fromString(jsonRows.first().value(QStringLiteral("searchTime")), Qt::ISODate);
    QVERIFY(searched.isValid());
    QVERIFY(qAbs(searched.secsTo(QDateTime::currentDateTime())) < 60);
    for (const Row &row : jsonRows)
        QCOMPARE(row.value(QStringLiteral("searchTime")), jsonRows.first().value(QStringLiteral("searchTime")));
}

void TestE2eList::camerasOnly()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(startSite(QJsonArray{intercom("192.0.2.10", "00:1a:2b:3c:4d:01", 1, "R1000231")},
                      QJsonArray{QJsonObject{{QStringLiteral("mac"), QStringLiteral("00:12:41:6a:00:01")},
                                             {QStringLiteral("ip"), QStringLiteral("192.0.2.100")},
                                             {QStringLiteral("gateway"), QStringLiteral("192.0.2.1")},
                                             {QStringLiteral("serial"), QStringLiteral("CAM0001")}}}));
    const Run run = runProgram({QStringLiteral("--list"), QStringLiteral("--cameras"), QStringLiteral("--format=json"),
                                QStringLiteral("--wait=%1").arg(WaitMs)},
                               m_site->name());
    QCOMPARE(run.exitCode, 0);
    // Only the camera is listed, although the site also holds an intercom.
    QCOMPARE(comparable(fromJson(run.out)), QList<Row>{cameraRow("192.0.2.100", "00-12-41-6a-00-01", "CAM0001")});
    // No WHO went out at all.
    QVERIFY(m_site->waitForEvent(QStringLiteral("who"), {}, 200).isEmpty());
    QVERIFY(!m_site->waitForEvent(QStringLiteral("probe"), {}, 200).isEmpty());

    // The reverse run, with --intercoms, lists the intercom alone.
    const Run intercoms = runProgram({QStringLiteral("--list"), QStringLiteral("--intercoms"),
                                      QStringLiteral("--format=json"), QStringLiteral("--wait=%1").arg(WaitMs)},
                                     m_site->name());
    QCOMPARE(intercoms.exitCode, 0);
    QCOMPARE(comparable(fromJson(intercoms.out)),
             QList<Row>{intercomRow("192.0.2.10", "00-1a-2b-3c-4d-01", 1, "R1000231")});
}

void TestE2eList::emptySite()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(startSite(QJsonArray(), QJsonArray()));
    const Run json =
        runProgram({QStringLiteral("--list"), QStringLiteral("--format=json"), QStringLiteral("--wait=%1").arg(WaitMs)},
                   m_site->name());
    // Code 1 stands for a search that found nothing. The JSON output is still a valid, empty
    // array.
    QCOMPARE(json.exitCode, 1);
    QVERIFY(QJsonDocument::fromJson(json.out).isArray());
    QVERIFY(QJsonDocument::fromJson(json.out).array().isEmpty());
    // The searches did go out: nothing was found, not nothing asked.
    QVERIFY(!m_site->waitForEvent(QStringLiteral("who"), {}, 2000).isEmpty());
    QVERIFY(!m_site->waitForEvent(QStringLiteral("probe"), {}, 2000).isEmpty());

    // A shorter wait is enough here, as only the form of an empty listing is checked.
    const Run csv = runProgram({QStringLiteral("--list"), QStringLiteral("--format=csv"), QStringLiteral("--wait=300")},
                               m_site->name());
    QCOMPARE(csv.exitCode, 1);
    // fromCsv() gives no rows for a header-only file, so the next check makes sure the header
    // itself was written.
    QVERIFY(fromCsv(csv.out).isEmpty());
    QVERIFY(csv.out.contains("mode;model;address"));
}

void TestE2eList::intercomsSharingAnAddress()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(startSite(QJsonArray{intercom("192.0.2.10", "00:1a:2b:3c:4d:01", 1, "R1000231"),
                                 intercom("192.0.2.10", "00:1a:2b:3c:4d:07", 1, "R1000777"),
                                 intercom("192.0.2.11", "00:1a:2b:3c:4d:02", 2, "R4000118")},
                      QJsonArray()));
    // Each of the two rows at the shared address names the other's MAC in its conflict column. The
    // third row's conflict stays empty.
    const QList<Row> expected{
        intercomRow("192.0.2.10", "00-1a-2b-3c-4d-01", 1, "R1000231", "00-1a-2b-3c-4d-07"),
        intercomRow("192.0.2.10", "00-1a-2b-3c-4d-07", 1, "R1000777", "00-1a-2b-3c-4d-01"),
        intercomRow("192.0.2.11", "00-1a-2b-3c-4d-02", 2, "R4000118"),
    };
    const Run json =
        runProgram({QStringLiteral("--list"), QStringLiteral("--format=json"), QStringLiteral("--wait=%1").arg(WaitMs)},
                   m_site->name());
    QCOMPARE(json.exitCode, 0);
    QCOMPARE(comparable(fromJson(json.out)), expected);
    // The table form carries the conflict column as well and must parse to the same rows.
    const Run table = runProgram({QStringLiteral("--list"), QStringLiteral("--wait=%1").arg(WaitMs)}, m_site->name());
    QCOMPARE(table.exitCode, 0);
    QCOMPARE(comparable(fromTable(table.out)), expected);
}

void TestE2eList::searchPortTaken()
{
    KDC_REQUIRE_NETNS();
    // In a namespace of its own: should the port not be refused after all, the WHO goes
    // nowhere real.
    m_site = std::make_unique<NetnsSite>();
    QVERIFY2(m_site->up(), qPrintable(m_site->error()));
    // enterApp() puts the test process into the app namespace, so that holder takes the port
    // there, where the program will run.
    QVERIFY(m_site->enterApp());
    QUdpSocket holder; // without address sharing, so the searcher's bind is refused
    // The socket stays bound until the end of this function, so for the whole run of the program.
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, Ukdcp::Port, QUdpSocket::DontShareAddress));
    m_site->leaveApp();
    // No --wait is given here; the program's default applies.
    const Run run =
        runProgram({QStringLiteral("--list"), QStringLiteral("--intercoms"), QStringLiteral("-l=en")}, m_site->name());
    // Code 3 stands for a search that could not start. Standard error must name the port that was
    // refused.
    QCOMPARE(run.exitCode, 3);
    QVERIFY(run.out.isEmpty());
    QVERIFY2(run.err.contains(QByteArray::number(Ukdcp::Port)), run.err.constData());
}

// Standard output that takes nothing (a full disk): the listing says so and ends with its
// own code, never as if it had been printed.
void TestE2eList::unwritableOutput()
{
    // The namespace has no interface, so nothing can be found and only the failed write is tested.
    const QStringList isolated = isolatedLauncher();
    if (isolated.isEmpty())
        QSKIP("no network namespace available (needs root or user namespaces): the program is not started");
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this system");
    QProcess p;
    p.setProcessEnvironment(withoutDisplay());
    // Each write to /dev/full fails with "no space left on device".
    p.setStandardOutputFile(QStringLiteral("/dev/full"));
    // Beside the English translation, as ./kdc run starts the program.
    p.setWorkingDirectory(QFileInfo(NetnsSite::binary(QStringLiteral("kvarel-device-config"))).absolutePath());
    // "--wait=50" keeps the empty search short.
    p.start(isolated.first(), isolated.mid(1) + QStringList{NetnsSite::binary(QStringLiteral("kvarel-device-config")),
                                                            QStringLiteral("--list"), QStringLiteral("--wait=50"),
                                                            QStringLiteral("-l=en")});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    // Code 4 is expected, not the 1 of an empty search: even an empty listing must be written, and
    // writing it fails.
    QCOMPARE(p.exitCode(), 4); // the listing could not be written
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    QVERIFY2(err.contains(QLatin1String("Cannot write the listing: ")), qPrintable(err));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so these tests never need a display.
QTEST_GUILESS_MAIN(TestE2eList)
#include "tst_e2e_list.moc"
