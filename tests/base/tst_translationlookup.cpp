/*
 * Tests the translation lookup. translationCandidates builds an ordered list of paths from the
 * application directory and the data directories. loadTranslation fills a translator from the
 * first of those paths that holds a file. The table test fixes the order and clean-up of
 * candidates. The file test builds real folders in a temporary directory, copies a compiled
 * translation into some of them, switches the working directory, and checks which copy was loaded.
 * cleanup restores the working directory after each row, because loadOrder changes it.
 */
#include "base/startoptions.h"
#include "base/translationlookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {
// Gives the installed path, without the .qm suffix, below one data directory. Both the expected
// candidate lists and the folders of the file test are built with it, so they always agree.
QString installed(const QString &dataDir)
{
    return dataDir + QStringLiteral("/kvarel-device-config/translations/vkaip-camera-config_en");
}
} // namespace

class TstTranslationLookup : public QObject
{
    Q_OBJECT

private slots:
    void candidates_data();
    void candidates();
    void loadOrder_data();
    void loadOrder();
    void cleanup();

private:
    // Captured when the object is built, before any row changes directory, so cleanup has a
    // directory to return to.
    QString m_startDir = QDir::currentPath();
};

void TstTranslationLookup::candidates_data()
{
    QTest::addColumn<QString>("applicationDir");
    QTest::addColumn<QStringList>("dataDirs");
    QTest::addColumn<QStringList>("expected");

    // The bare file name heads every expected list, so a copy in the working directory is found
    // before any installed one.
    const QString stem = translationFileName();
    // The share folder beside the application's own bin comes before the data directories. Here
    // /usr/bin gives /usr/share first, then the data directories in their given order, and
    // /usr/share is not listed twice.
    QTest::newRow("installed under /usr")
        << QStringLiteral("/usr/bin")
        << QStringList{QStringLiteral("/home/u/.local/share"), QStringLiteral("/usr/local/share"),
                       QStringLiteral("/usr/share")}
        << QStringList{stem, installed(QStringLiteral("/usr/share")), installed(QStringLiteral("/home/u/.local/share")),
                       installed(QStringLiteral("/usr/local/share"))};
    // The own prefix is the parent of the application directory plus share, so /opt/kdc/bin gives
    // /opt/kdc/share.
    QTest::newRow("own prefix before the data directories")
        << QStringLiteral("/opt/kdc/bin") << QStringList{QStringLiteral("/usr/share")}
        << QStringList{stem, installed(QStringLiteral("/opt/kdc/share")), installed(QStringLiteral("/usr/share"))};
    QTest::newRow("build folder, no data directories")
        << QStringLiteral("/src/build/bin") << QStringList{}
        << QStringList{stem, installed(QStringLiteral("/src/build/share"))};
    // With no application directory and no data directories, only the working-directory candidate
    // remains.
    QTest::newRow("nothing known") << QString() << QStringList{} << QStringList{stem};
    // A trailing slash on /usr/bin/ still yields /usr/share. The empty data entry is skipped, and
    // /usr/share/ matches the prefix candidate, so it adds nothing.
    QTest::newRow("empty entries and trailing slashes")
        << QStringLiteral("/usr/bin/") << QStringList{QString(), QStringLiteral("/usr/share/")}
        << QStringList{stem, installed(QStringLiteral("/usr/share"))};
}

void TstTranslationLookup::candidates()
{
    QFETCH(QString, applicationDir);
    QFETCH(QStringList, dataDirs);
    QFETCH(QStringList, expected);

    QCOMPARE(translationCandidates(applicationDir, dataDirs), expected);
}

// A real translation file is put in some of three places; the one loaded must be the first
// of them in the lookup order, and nothing at all must be loaded when none has it.
void TstTranslationLookup::loadOrder_data()
{
    QTest::addColumn<QStringList>("placed");
    QTest::addColumn<QString>("expected");

    const QString work = QStringLiteral("work"), prefix = QStringLiteral("prefix"), data = QStringLiteral("data");
    QTest::newRow("everywhere: working directory") << QStringList{work, prefix, data} << work;
    QTest::newRow("working directory only") << QStringList{work} << work;
    QTest::newRow("installed twice: own prefix") << QStringList{prefix, data} << prefix;
    QTest::newRow("data directory only") << QStringList{data} << data;
    QTest::newRow("nowhere") << QStringList{} << QString();
}

void TstTranslationLookup::loadOrder()
{
    QFETCH(QStringList, placed);
    QFETCH(QString, expected);

    // The compiled translation comes from the folder named by KDC_BIN_DIR, and the test fails when
    // it is absent rather than passing with nothing loaded.
    const QString qm = qEnvironmentVariable("KDC_BIN_DIR") + QStringLiteral("/vkaip-camera-config_en.qm");
    QVERIFY2(QFileInfo::exists(qm), qPrintable(qm));
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // "prefix" is the translations folder under opt/share, beside opt/bin, which is passed as the
    // application directory. "data" is the one under the data directory that is passed in.
    const QHash<QString, QString> folders{
        {QStringLiteral("work"), root.filePath(QStringLiteral("work"))},
        {QStringLiteral("prefix"), QFileInfo(installed(root.filePath(QStringLiteral("opt/share")))).path()},
        {QStringLiteral("data"), QFileInfo(installed(root.filePath(QStringLiteral("data")))).path()},
    };
    for (const QString &folder : folders)
        QVERIFY(QDir().mkpath(folder));
    // The application directory is created as well, so the one passed below is a real folder.
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("opt/bin"))));
    for (const QString &where : placed)
        QVERIFY(QFile::copy(qm, folders.value(where) + QStringLiteral("/vkaip-camera-config_en.qm")));
    // The bare-name candidate is resolved against the working directory, so switching to "work"
    // makes that folder the first place searched.
    QVERIFY(QDir::setCurrent(folders.value(QStringLiteral("work"))));

    QTranslator translator;
    const bool loaded =
        loadTranslation(translator, root.filePath(QStringLiteral("opt/bin")), {root.filePath(QStringLiteral("data"))});
    QCOMPARE(loaded, !expected.isEmpty());
    QCOMPARE(translator.isEmpty(), expected.isEmpty());
    if (expected.isEmpty())
        return;
    // Canonical paths on both sides let a temporary directory reached through a symbolic link
    // still compare equal.
    QCOMPARE(QFileInfo(translator.filePath()).canonicalPath(), QFileInfo(folders.value(expected)).canonicalFilePath());
    // Checks that real content was loaded, not only a file path.
    QCOMPARE(translator.translate("MainConfigWindow", "Kamery"), QStringLiteral("Cameras"));
}

void TstTranslationLookup::cleanup()
{
    QDir::setCurrent(m_startDir);
}

QTEST_GUILESS_MAIN(TstTranslationLookup)
#include "tst_translationlookup.moc"
