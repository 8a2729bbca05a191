#include "soapanswerfuzz.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Replays the fuzzer's seed corpus (and whatever crash inputs were added to it) through the
// fuzzer's own entry under the sanitized core, in every build.
class TestOnvifSoapFuzzCorpus : public QObject
{
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void TestOnvifSoapFuzzCorpus::replay_data()
{
    QTest::addColumn<QString>("path");
    const QDir corpus(QStringLiteral(KDC_FUZZ_CORPUS));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    QVERIFY2(files.size() >= 10, qPrintable(corpus.path()));
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << corpus.filePath(f);
}

void TestOnvifSoapFuzzCorpus::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(fuzzSoapAnswer(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0);
}

QTEST_GUILESS_MAIN(TestOnvifSoapFuzzCorpus)
#include "tst_onvifsoapfuzzcorpus.moc"
