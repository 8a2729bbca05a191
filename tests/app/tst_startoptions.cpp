/*
 * Tests the start-up pieces the program reads before its window opens: command-line parsing into
 * StartOptions, the mapping from a system language name to a locale, camera credential loading
 * with its file and environment overrides, and Timings scaling. parse and systemLanguage are
 * data-driven: each _data method builds rows that the matching slot fetches and compares with
 * QCOMPARE. The credentials tests change environment variables and QStandardPaths test mode and
 * undo those changes at their end, but only when every check before has passed.
 */
#include "base/cameracredentials.h"
#include "base/startoptions.h"
#include "base/timings.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Lets StartOptions be stored in a QTest data column; parse_data keeps its expected results in
// one.
Q_DECLARE_METATYPE(StartOptions)

namespace QTest {
// Gives QCOMPARE a readable text on a mismatch, built from run mode, video flag and the
// comma-joined locale actions; QTest deletes the qstrdup copy it receives.
template <> char *toString(const StartOptions &o)
{
    return qstrdup(QStringLiteral("mode=%1 video=%2 locales=%3")
                       .arg(o.runMode)
                       .arg(o.videoEnabled)
                       .arg(o.localeActions.join(QLatin1Char(',')))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestStartOptions : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void systemLanguage_data();
    void systemLanguage();
    void credentialsDefaultsAndOverrides();
    void credentialsFileOfAnInstalledProgram();
    void timingsScale();
};

// Builds an expected value from the three fields the parse rows check, leaving every other member
// as a default-constructed StartOptions has it.
static StartOptions make(int mode, bool video, QStringList locales = {})
{
    StartOptions o;
    o.runMode = mode;
    o.videoEnabled = video;
    o.localeActions = locales;
    return o;
}

// Each row pairs a full argument list, program path first, with the StartOptions the parser must
// return for it.
void TestStartOptions::parse_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<StartOptions>("expected");
    const QString prog = QStringLiteral("/opt/kdc/kvarel-device-config");
    // Defaults are run mode 0, video on and no locale actions; an empty list, without even a
    // program name, gives the same.
    QTest::newRow("no arguments") << QStringList{prog} << make(0, true);
    QTest::newRow("empty list") << QStringList{} << make(0, true);
    QTest::newRow("upper-case full options") << QStringList{prog, QStringLiteral("-FULLOPTIONSES")} << make(2, true);
    QTest::newRow("contained myversion") << QStringList{prog, QStringLiteral("x-myversion-y")} << make(2, true);
    // Switches match in any case and anywhere inside an element, and the later of the service and
    // full-options switches decides the mode: full then service gives 1, service then full gives
    // 2.
    QTest::newRow("service then") << QStringList{prog, QStringLiteral("-KVAPROD")} << make(1, true);
    QTest::newRow("full then service") << QStringList{prog, QStringLiteral("-fulloptionses"),
                                                      QStringLiteral("-serwisKvarel")}
                                       << make(1, true);
    QTest::newRow("service then full") << QStringList{prog, QStringLiteral("-KvaProd"), QStringLiteral("-myversion")}
                                       << make(2, true);
    QTest::newRow("video off with mode") << QStringList{prog, QStringLiteral("-noVideo"),
                                                        QStringLiteral("-serwisKvarel")}
                                         << make(1, false);
    QTest::newRow("videoOff any case") << QStringList{prog, QStringLiteral("-VIDEOOFF")} << make(0, false);
    // The first switch found ends the element: -myversion-noVideo sets mode 2 and leaves video on,
    // so the -noVideo inside it is not seen.
    QTest::newRow("first group ends the element")
        << QStringList{prog, QStringLiteral("-myversion-noVideo")} << make(2, true);
    // The language option is lower-case -l= at the start of an element only; both -l=english and
    // -l=en give en_US, and each -l= adds one locale action in argument order.
    QTest::newRow("upper-case language is no option") << QStringList{prog, QStringLiteral("-L=en")} << make(0, true);
    QTest::newRow("language prefix") << QStringList{prog, QStringLiteral("-l=english")}
                                     << make(0, true, {QStringLiteral("en_US")});
    QTest::newRow("language must start the element") << QStringList{prog, QStringLiteral("x-l=en")} << make(0, true);
    QTest::newRow("two languages act in order") << QStringList{prog, QStringLiteral("-l=en"), QStringLiteral("-l=pl")}
                                                << make(0, true, {QStringLiteral("en_US"), QStringLiteral("pl_PL")});
    // The first element is examined once anything follows it: -noVideo in the path turns video off
    // here, but not when the path stands alone.
    QTest::newRow("program path is examined")
        << QStringList{QStringLiteral("/home/-noVideo/kdc"), QStringLiteral("unknown")} << make(0, false);
    QTest::newRow("program path alone is not") << QStringList{QStringLiteral("/home/-noVideo/kdc")} << make(0, true);
    QTest::newRow("unknown ignored") << QStringList{prog, QStringLiteral("--help"), QStringLiteral("-x")}
                                     << make(0, true);
}

void TestStartOptions::parse()
{
    QFETCH(QStringList, args);
    QFETCH(StartOptions, expected);
    QCOMPARE(parseStartOptions(args), expected);
}

// Only the exact names Polish and English map to their own locales; any other name, lower-case
// polish included, falls back to en_US.
void TestStartOptions::systemLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("locale");
    QTest::newRow("Polish") << QStringLiteral("Polish") << QStringLiteral("pl_PL");
    QTest::newRow("English") << QStringLiteral("English") << QStringLiteral("en_US");
    QTest::newRow("German") << QStringLiteral("German") << QStringLiteral("en_US");
    QTest::newRow("case-sensitive") << QStringLiteral("polish") << QStringLiteral("en_US");
}

void TestStartOptions::systemLanguage()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);
    QCOMPARE(localeForSystemLanguage(language), locale);
}

// The settings file points into an empty temporary directory and all three camera variables are
// cleared, so the first load shows the built-in defaults. Then the file sets account and default
// password while the environment sets the password: the environment wins for the password, the
// file gives the account, and the second password keeps its default.
void TestStartOptions::credentialsDefaultsAndOverrides()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kdc.ini"));
    qputenv("KDC_SETTINGS", ini.toUtf8());
    qunsetenv("KDC_CAMERA_ACCOUNT");
    qunsetenv("KDC_CAMERA_PASSWORD");
    qunsetenv("KDC_CAMERA_SECOND_PASSWORD");

    CameraCredentials c = CameraCredentials::load();
    QCOMPARE(c.account, QStringLiteral("kvarel"));
    QCOMPARE(c.defaultPassword, QStringLiteral("%Tz8!m"));
    QCOMPARE(c.secondPassword, QStringLiteral("K_4?w}"));

    {
        // Scoped so the QSettings destructor writes the file before load reads it.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue(QStringLiteral("camera/account"), QStringLiteral("installer"));
        s.setValue(QStringLiteral("camera/defaultPassword"), QStringLiteral("fromFile"));
    }
    qputenv("KDC_CAMERA_PASSWORD", "fromEnv");
    c = CameraCredentials::load();
    QCOMPARE(c.account, QStringLiteral("installer"));
    QCOMPARE(c.defaultPassword, QStringLiteral("fromEnv"));
    QCOMPARE(c.secondPassword, QStringLiteral("K_4?w}"));
    qunsetenv("KDC_CAMERA_PASSWORD");
    qunsetenv("KDC_SETTINGS");
}

void TestStartOptions::credentialsFileOfAnInstalledProgram()
{
    // Nothing beside the test program: the file in the user's configuration folder is read.
    qunsetenv("KDC_SETTINGS");
    // Test mode points ConfigLocation at a test-only folder, so the user's real configuration is
    // neither read nor written.
    QStandardPaths::setTestModeEnabled(true);
    const QString besideProgram =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvarel-device-config.ini"));
    QVERIFY(!QFileInfo::exists(besideProgram));
    // With no file beside the program and none in the configuration folder yet, the path reported
    // is the one beside the program.
    QCOMPARE(CameraCredentials::settingsFilePath(), besideProgram);
    const QString configDir = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    QVERIFY(QDir().mkpath(configDir));
    const QString configured = QDir(configDir).filePath(QStringLiteral("kvarel-device-config.ini"));
    {
        // Scoped so the value reaches the file before settingsFilePath looks for it.
        QSettings s(configured, QSettings::IniFormat);
        s.setValue(QStringLiteral("camera/account"), QStringLiteral("fromConfigFolder"));
    }
    QCOMPARE(CameraCredentials::settingsFilePath(), configured);
    QCOMPARE(CameraCredentials::load().account, QStringLiteral("fromConfigFolder"));
    // Removed before test mode ends so later runs start without a configured file.
    QVERIFY(QFile::remove(configured));
    QStandardPaths::setTestModeEnabled(false);
}

// The expected values after scale(0.1) are fixed numbers, so this pins both the defaults and how
// scale rounds or bounds each delay.
void TestStartOptions::timingsScale()
{
    Timings t;
    t.scale(0.1);
    QCOMPARE(t.ukdcpFirstCheckMs, 1000);
    QCOMPARE(t.ukdcpRefreshAfterErrorMs, 1);
    QCOMPARE(t.probeAfterSearchMs, 1);
    QCOMPARE(t.playerOpenLimitMs, 1000);
}

// Runs with a QCoreApplication only; no test here builds a widget.
QTEST_GUILESS_MAIN(TestStartOptions)
#include "tst_startoptions.moc"
