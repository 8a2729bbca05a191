/*
 * Checks RepeatedSend two ways: as a pure schedule through offsetsMs(copies, gap), and live. Live,
 * start sends copy 0 at once and the rest from the event loop. The copies end when all are sent,
 * when start is called again, or when stop is called.
 */
#include "base/repeatedsend.h"

#include <QElapsedTimer>
#include <QtTest>

// The schedule of a request sent more than once: when each copy leaves, that a new start
// replaces the copies still due, and that stop ends them.
class TestRepeatedSend : public QObject
{
    Q_OBJECT
private slots:
    void offsets_data();
    void offsets();
    void copiesLeaveOnSchedule();
    void startAgainReplacesTheCopiesDue();
    void stopEndsTheCopies();
};

void TestRepeatedSend::offsets_data()
{
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QList<int>>("offsets");
    QTest::newRow("one copy") << 1 << 100 << QList<int>{0};
    // Asking for zero copies still sends one.
    QTest::newRow("none asked: still one") << 0 << 100 << QList<int>{0};
    // Each gap doubles the one before: 100, 200, 400, which gives offsets 0, 100, 300, 700.
    QTest::newRow("four, doubling") << 4 << 100 << QList<int>{0, 100, 300, 700};
    // The gap stops growing at 500, five times the first gap, so after 700 come 1200 and 1700.
    QTest::newRow("gap capped at five first gaps") << 6 << 100 << QList<int>{0, 100, 300, 700, 1200, 1700};
    // With a first gap of 400, the gaps are 400 and 800, which gives 0, 400, 1200.
    QTest::newRow("three for a write") << 3 << 400 << QList<int>{0, 400, 1200};
}

void TestRepeatedSend::offsets()
{
    QFETCH(int, copies);
    QFETCH(int, gap);
    QFETCH(QList<int>, offsets);
    QCOMPARE(RepeatedSend::offsetsMs(copies, gap), offsets);
}

void TestRepeatedSend::copiesLeaveOnSchedule()
{
    RepeatedSend send;
    QList<int> copies;
    QList<qint64> at;
    QElapsedTimer clock;
    clock.start();
    send.start(4, 30, [&](int copy) {
        copies << copy;
        at << clock.elapsed();
    });
    // The first copy leaves before start returns.
    QCOMPARE(copies, QList<int>{0});
    QVERIFY(send.isActive());
    QTRY_COMPARE(copies.size(), 4);
    QCOMPARE(copies, (QList<int>{0, 1, 2, 3}));
    const QList<int> due = RepeatedSend::offsetsMs(4, 30);
    for (int i = 1; i < 4; ++i)
        QVERIFY2(at[i] >= due[i] - 3, qPrintable(QStringLiteral("copy %1 at %2 ms").arg(i).arg(at[i])));
    QVERIFY(!send.isActive());
    // Waiting on shows that no copy comes after the fourth.
    QTest::qWait(200);
    QCOMPARE(copies.size(), 4);
}

void TestRepeatedSend::startAgainReplacesTheCopiesDue()
{
    RepeatedSend send;
    QStringList sent;
    send.start(4, 20, [&](int copy) { sent << QStringLiteral("a%1").arg(copy); });
    QTRY_COMPARE(sent.size(), 2);
    // The restart comes once a1 has gone, so a2 and a3 are never sent and only the b copies
    // follow.
    send.start(2, 20, [&](int copy) { sent << QStringLiteral("b%1").arg(copy); });
    QTest::qWait(300);
    QCOMPARE(sent,
             (QStringList{QStringLiteral("a0"), QStringLiteral("a1"), QStringLiteral("b0"), QStringLiteral("b1")}));
}

void TestRepeatedSend::stopEndsTheCopies()
{
    RepeatedSend send;
    int sent = 0;
    send.start(3, 20, [&](int copy) {
        ++sent;
        if (copy == 1)
            send.stop(); // from inside a send, as an answer that arrives does
    });
    QTest::qWait(200);
    // Copy 1 calls stop, so copy 2 of the 3 never leaves.
    QCOMPARE(sent, 2);
    QVERIFY(!send.isActive());
}

QTEST_GUILESS_MAIN(TestRepeatedSend)
#include "tst_repeatedsend.moc"
