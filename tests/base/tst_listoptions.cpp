// The "--list" command line: which lines ask for a listing, every valid form, every
// refused one with the reason and the argument named, and the default wait.

#include "base/listoptions.h"
#include "base/timings.h"

#include <QtTest>

using Format = ListOptions::Format;
using Problem = ListOptions::Problem;
Q_DECLARE_METATYPE(ListOptions)

namespace QTest {
// QTest prints both sides with this when a QCOMPARE of two ListOptions fails. The string is copied
// with qstrdup because QTest takes the returned buffer and frees it.
template <> char *toString(const ListOptions &o)
{
    return qstrdup(QStringLiteral("intercoms=%1 cameras=%2 format=%3 wait=%4 verbose=%5 help=%6 locales=%7 "
                                  "problem=%8 offending=%9")
                       .arg(o.intercoms)
                       .arg(o.cameras)
                       .arg(int(o.format))
                       .arg(o.waitMs)
                       .arg(o.verbose)
                       .arg(o.help)
                       .arg(o.localeActions.join(QLatin1Char(',')))
                       .arg(int(o.problem))
                       .arg(o.offending)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

namespace {

// Every test line starts with this path, as a real command line does. requested and parse look
// only at the arguments after it.
const QString Program = QStringLiteral("/usr/bin/kvarel-device-config");

QStringList line(const char *arguments)
{
    // Splitting on spaces with empty parts skipped means line("") yields just the program path.
    return QStringList{Program} + QString::fromLatin1(arguments).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// A line without --wait is expected to parse with waitMs 0, as the "defaults" row shows. The
// default wait itself comes from Timings, not from parse.
ListOptions listing(bool intercoms = true, bool cameras = true, Format format = Format::Table, int waitMs = 0)
{
    ListOptions o;
    o.intercoms = intercoms;
    o.cameras = cameras;
    o.format = format;
    o.waitMs = waitMs;
    return o;
}

// Only the problem and the offending argument are set, because parse() compares nothing else for a
// refused line.
ListOptions refused(Problem problem, const char *offending)
{
    ListOptions o;
    o.problem = problem;
    o.offending = QString::fromLatin1(offending);
    return o;
}

} // namespace

class TestListOptions : public QObject
{
    Q_OBJECT
private slots:
    void requested_data();
    void requested();
    void parse_data();
    void parse();
    void refusalNamesTheArgument();
    void usageNamesEveryOptionAndTheExitCodes();
    void defaultWaitFollowsTheTimeScale();
};

void TestListOptions::requested_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("asked");
    QTest::newRow("list") << line("--list") << true;
    QTest::newRow("list after other options") << line("-l=en --cameras --list") << true;
    QTest::newRow("window") << line("-fulloptionses") << false;
    QTest::newRow("no arguments") << line("") << false;
    // Without a program path in front, "--list" is the first element and is taken as the path, so
    // no listing is asked for.
    QTest::newRow("program path is no option") << QStringList{QStringLiteral("--list")} << false;
    // Only the exact, case-sensitive word "--list" asks for a listing.
    QTest::newRow("only the exact word") << line("--listing -list --LIST") << false;
    QTest::newRow("list options without list") << line("--cameras --format=csv") << false;
}

void TestListOptions::requested()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, asked);
    QCOMPARE(ListMode::requested(arguments), asked);
}

void TestListOptions::parse_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<ListOptions>("expected");

    QTest::newRow("defaults") << line("--list") << listing();
    // Naming one kind turns the other off. Naming the same kind twice is accepted, but naming both
    // kinds is refused further down.
    QTest::newRow("intercoms only") << line("--list --intercoms") << listing(true, false);
    QTest::newRow("cameras only") << line("--cameras --list") << listing(false, true);
    QTest::newRow("the same kind twice") << line("--list --cameras --cameras") << listing(false, true);
    QTest::newRow("table") << line("--list --format=table") << listing();
    QTest::newRow("csv") << line("--list --format=csv") << listing(true, true, Format::Csv);
    QTest::newRow("json") << line("--list --format=json") << listing(true, true, Format::Json);
    QTest::newRow("the last format counts")
        << line("--list --format=csv --format=json") << listing(true, true, Format::Json);
    // Waits from 1 to 600000 ms are accepted. Zero, negative, 600001 and values past the range of
    // int are refused below.
    QTest::newRow("wait") << line("--list --wait=500") << listing(true, true, Format::Table, 500);
    QTest::newRow("shortest wait") << line("--list --wait=1") << listing(true, true, Format::Table, 1);
    QTest::newRow("longest wait") << line("--list --wait=600000") << listing(true, true, Format::Table, 600000);
    QTest::newRow("everything") << line("--format=json --wait=3000 --intercoms --list")
                                << listing(true, false, Format::Json, 3000);
    ListOptions verbose = listing();
    verbose.verbose = true;
    QTest::newRow("verbose") << line("--list --verbose") << verbose;
    ListOptions english = listing(false, true);
    english.localeActions = QStringList{QStringLiteral("en_US")};
    // -l=en belongs to the window, yet a listing accepts it too and records it as the locale
    // action en_US.
    QTest::newRow("language as the window takes it") << line("--list -l=en --cameras") << english;
    ListOptions help = listing();
    help.help = true;
    QTest::newRow("help") << line("--list --help") << help;

    QTest::newRow("unknown format") << line("--list --format=xml") << refused(Problem::UnknownFormat, "--format=xml");
    QTest::newRow("format in capitals") << line("--list --format=CSV")
                                        << refused(Problem::UnknownFormat, "--format=CSV");
    QTest::newRow("empty format") << line("--list --format=") << refused(Problem::UnknownFormat, "--format=");
    // Without "=", "--format" itself is the unknown option, so it alone is named and "csv" is
    // never examined.
    QTest::newRow("format without =") << line("--list --format csv") << refused(Problem::UnknownOption, "--format");
    // Two arguments together cause this refusal, so no single offending argument is recorded.
    // problemText names both instead.
    QTest::newRow("both kinds") << line("--list --intercoms --cameras") << refused(Problem::BothKinds, "");
    QTest::newRow("wait not a number") << line("--list --wait=abc") << refused(Problem::BadWait, "--wait=abc");
    QTest::newRow("wait with a unit") << line("--list --wait=2s") << refused(Problem::BadWait, "--wait=2s");
    QTest::newRow("wait empty") << line("--list --wait=") << refused(Problem::BadWait, "--wait=");
    QTest::newRow("wait zero") << line("--list --wait=0") << refused(Problem::BadWait, "--wait=0");
    QTest::newRow("wait negative") << line("--list --wait=-5") << refused(Problem::BadWait, "--wait=-5");
    QTest::newRow("wait too long") << line("--list --wait=600001") << refused(Problem::BadWait, "--wait=600001");
    QTest::newRow("wait beyond int") << line("--list --wait=99999999999")
                                     << refused(Problem::BadWait, "--wait=99999999999");
    QTest::newRow("window option") << line("--list -fulloptionses")
                                   << refused(Problem::UnknownOption, "-fulloptionses");
    QTest::newRow("unknown option") << line("--list --all") << refused(Problem::UnknownOption, "--all");
    // Problems are reported in argument order: the bad wait comes before the bad format and before
    // the clash of both kinds, so only the wait is named.
    QTest::newRow("the first problem is reported")
        << line("--list --wait=x --format=y --intercoms --cameras") << refused(Problem::BadWait, "--wait=x");
}

void TestListOptions::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(ListOptions, expected);
    const ListOptions options = ListMode::parse(arguments);
    // A row built with refused() has a problem set, so isValid() is false and only the refusal is
    // compared.
    if (!expected.isValid()) {
        // What a refused line would otherwise have asked for does not matter.
        QCOMPARE(int(options.problem), int(expected.problem));
        QCOMPARE(options.offending, expected.offending);
        return;
    }
    // A valid line must match on every field, which needs ListOptions to have an operator==.
    QCOMPARE(options, expected);
}

void TestListOptions::refusalNamesTheArgument()
{
    // Each of these refusals has a single offending argument, and its problemText must quote that
    // argument.
    for (const char *arguments : {"--list --format=xml", "--list --wait=2s", "--list --all"}) {
        const ListOptions options = ListMode::parse(line(arguments));
        QVERIFY(!options.isValid());
        QVERIFY2(ListMode::problemText(options).contains(options.offending), arguments);
    }
    const ListOptions both = ListMode::parse(line("--list --cameras --intercoms"));
    QVERIFY(ListMode::problemText(both).contains(QLatin1String("--intercoms")));
    QVERIFY(ListMode::problemText(both).contains(QLatin1String("--cameras")));
    // A valid line has no problem, so its problemText is empty.
    QVERIFY(ListMode::problemText(ListMode::parse(line("--list"))).isEmpty());
}

void TestListOptions::usageNamesEveryOptionAndTheExitCodes()
{
    // 1234 stands in for the default wait, so the usage text must print the value it is given,
    // along with the 600000 maximum. The exit codes 0 to 4 are looked for as a digit followed by a
    // space.
    const QString text = ListMode::usage(QStringLiteral("kvarel-device-config"), 1234);
    for (const char *part : {"kvarel-device-config --list", "--intercoms", "--cameras", "--format=", "table", "csv",
                             "json", "--wait=", "1234", "600000", "--verbose", "0 ", "1 ", "2 ", "3 ", "4 "})
        QVERIFY2(text.contains(QLatin1String(part)), part);
}

void TestListOptions::defaultWaitFollowsTheTimeScale()
{
    // The default list wait is 2000 ms, and scale(0.1) brings it to 200 ms.
    Timings t;
    QCOMPARE(t.listWaitMs, 2000);
    t.scale(0.1);
    QCOMPARE(t.listWaitMs, 200);
}

QTEST_GUILESS_MAIN(TestListOptions)
#include "tst_listoptions.moc"
