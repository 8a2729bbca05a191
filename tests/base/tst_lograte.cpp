// The log rate of the discovery searchers: a few lines a second, the rest counted.

#include "base/lograte.h"

#include <QtTest>

class TestLogRate : public QObject
{
    Q_OBJECT
private slots:
    void floodIsCountedNotWritten();
    void quietSecondsReportNothing();
};

void TestLogRate::floodIsCountedNotWritten()
{
    LogRate rate(5);
    int written = 0;
    for (int i = 0; i < 100; ++i)
        written += rate.allow() ? 1 : 0;
    QCOMPARE(written, 5);
    // Reported once the second has ended, and only once.
    QCOMPARE(rate.takeSuppressed(), 0);
    QTest::qWait(1050);
    QCOMPARE(rate.takeSuppressed(), 95);
    QCOMPARE(rate.takeSuppressed(), 0);
    // A new second writes again.
    QVERIFY(rate.allow());
}

void TestLogRate::quietSecondsReportNothing()
{
    LogRate rate(5);
    for (int i = 0; i < 5; ++i)
        QVERIFY(rate.allow());
    QTest::qWait(1050);
    QCOMPARE(rate.takeSuppressed(), 0);
}

QTEST_GUILESS_MAIN(TestLogRate)
#include "tst_lograte.moc"
