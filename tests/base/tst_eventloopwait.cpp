/*
 * Checks that waitWithoutUserInputUntil keeps the event loop running. It returns true as soon as
 * its condition holds, and false once the time limit passes. With a zero limit, a condition that
 * already holds still counts as met.
 */
#include "base/eventloopwait.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

class TestEventLoopWait : public QObject
{
    Q_OBJECT
private slots:
    void untilEndsWhenDone();
    void untilEndsAtItsTime();
};

// Events keep flowing during the wait, and the wait ends with the event that completes it.
void TestEventLoopWait::untilEndsWhenDone()
{
    bool done = false;
    QTimer::singleShot(50, [&done] { done = true; });
    QElapsedTimer clock;
    clock.start();
    QVERIFY(waitWithoutUserInputUntil([&done] { return done; }, 5000));
    // 45 rather than 50 leaves room for timer coarseness. The bound below sits far under the 5000
    // ms limit, which shows the wait ended with the timer's event and not at its limit.
    QVERIFY(clock.elapsed() >= 45);
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
}

void TestEventLoopWait::untilEndsAtItsTime()
{
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!waitWithoutUserInputUntil([] { return false; }, 150));
    QVERIFY(clock.elapsed() >= 150);
    // A zero limit still checks the condition once, so a condition that already holds gives true.
    QVERIFY(waitWithoutUserInputUntil([] { return true; }, 0));
}

QTEST_GUILESS_MAIN(TestEventLoopWait)
#include "tst_eventloopwait.moc"
