// The datagram queue of the discovery sockets: its byte budget, the share one sender may
// hold, the flush at the start of a search, and one reader thread putting in while the
// owner takes out.

#include "base/datagramqueue.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

ReceivedDatagram datagramFrom(const char *from, int size, char fill = 'x')
{
    return ReceivedDatagram(QByteArray(size, fill), QHostAddress(QString::fromLatin1(from)).toIPv4Address(), 5000);
}

// Puts count datagrams of size bytes from `from`; returns how many were queued.
int putFrom(DatagramQueue &queue, const char *from, int count, int size)
{
    int queued = 0;
    for (int i = 0; i < count; ++i)
        queued += queue.put(datagramFrom(from, size), queue.generation()) ? 1 : 0;
    return queued;
}

} // namespace

class TestDatagramQueue : public QObject
{
    Q_OBJECT
private slots:
    void oneSenderCannotPushOthersOut();
    void tinyDatagramsCannotTakeEverySlot_data();
    void tinyDatagramsCannotTakeEverySlot();
    void byteBudgetHolds();
    void countLimitHolds();
    void flushThrowsAwayQueuedAndLateDatagrams();
    void takenDatagramsFreeTheirRoom();
    void readerAndOwnerAtOnce();
};

void TestDatagramQueue::oneSenderCannotPushOthersOut()
{
    // Budget 64 KiB: one sender may hold 8 KiB.
    DatagramQueue queue(2048, 100000, 64 * 1024);
    putFrom(queue, "127.0.0.2", 100, 1000); // a flood: 100 kB from one host
    putFrom(queue, "127.0.0.3", 5, 1000);
    int fromFlood = 0;
    int fromOther = 0;
    ReceivedDatagram d;
    while (queue.take(&d))
        (d.senderAddress() == QHostAddress(QStringLiteral("127.0.0.2")) ? fromFlood : fromOther)++;
    QCOMPARE(fromFlood, 8); // 8 KiB of 1000-byte datagrams
    QCOMPARE(fromOther, 5);
    QCOMPARE(queue.takeDropped(), 92);
    QCOMPARE(queue.takeDropped(), 0);
}

void TestDatagramQueue::tinyDatagramsCannotTakeEverySlot_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("fromFlood"); // what the flooding host gets queued
    // The searchers' queue: 8192 slots, 4 MiB; one host holds 1024 slots or 512 KiB at
    // most, each datagram charged at least 512 bytes.
    QTest::newRow("empty datagrams") << 0 << 1024;
    QTest::newRow("1 byte") << 1 << 1024;
    QTest::newRow("at the minimum cost") << 512 << 1024;
    QTest::newRow("twice the minimum cost") << 1024 << 512;
    QTest::newRow("largest") << 2048 << 256;
}

void TestDatagramQueue::tinyDatagramsCannotTakeEverySlot()
{
    // One host sends small datagrams while the owner is busy (with a login, say): the
    // answers of every other host still find room.
    QFETCH(int, size);
    QFETCH(int, fromFlood);
    DatagramQueue queue(2048, 8192, 4 * 1024 * 1024);
    QCOMPARE(putFrom(queue, "127.0.0.2", 10000, size), fromFlood);
    QCOMPARE(queue.takeDropped(), 10000 - fromFlood);
    for (int host = 3; host < 10; ++host)
        QCOMPARE(putFrom(queue, QByteArray("127.0.0." + QByteArray::number(host)).constData(), 1, 87), 1);
    QCOMPARE(queue.size(), fromFlood + 7);
    QCOMPARE(queue.takeDropped(), 0);
}

void TestDatagramQueue::byteBudgetHolds()
{
    // Budget 16 KiB, one sender 2 KiB (the largest datagram): 16 senders of 2 fill it.
    DatagramQueue queue(2048, 100000, 16 * 1024);
    for (int host = 2; host < 12; ++host) {
        const QByteArray address = "127.0.0." + QByteArray::number(host);
        putFrom(queue, address.constData(), 2, 1000);
    }
    QCOMPARE(queue.size(), 16);
    QVERIFY(queue.queuedBytes() <= 16 * 1024);
    QCOMPARE(queue.takeDropped(), 4);
}

void TestDatagramQueue::countLimitHolds()
{
    DatagramQueue queue(2048, 10, 1024 * 1024);
    for (int host = 2; host < 22; ++host)
        putFrom(queue, QByteArray("127.0.0." + QByteArray::number(host)).constData(), 1, 1);
    QCOMPARE(queue.size(), 10);
    QCOMPARE(queue.takeDropped(), 10);
}

void TestDatagramQueue::flushThrowsAwayQueuedAndLateDatagrams()
{
    DatagramQueue queue(2048, 100000);
    putFrom(queue, "127.0.0.2", 10, 100);
    QCOMPARE(queue.size(), 10);
    // A reader took these before the flush and puts them in after it.
    const quint64 before = queue.generation();
    queue.flush();
    QVERIFY(queue.isEmpty());
    QCOMPARE(queue.queuedBytes(), 0);
    QVERIFY(!queue.put(datagramFrom("127.0.0.2", 100), before));
    QVERIFY(queue.isEmpty());
    QCOMPARE(queue.takeDropped(), 0); // stale, not a flood
    // Answers after the flush are taken as usual.
    QCOMPARE(putFrom(queue, "127.0.0.3", 3, 100), 3);
    QCOMPARE(queue.size(), 3);
}

void TestDatagramQueue::takenDatagramsFreeTheirRoom()
{
    DatagramQueue queue(2048, 100000, 64 * 1024);
    QCOMPARE(putFrom(queue, "127.0.0.2", 9, 1000), 8);
    QCOMPARE(queue.takeDropped(), 1);
    ReceivedDatagram d;
    int taken = 0;
    while (queue.take(&d)) {
        QCOMPARE(d.data().size(), 1000);
        ++taken;
    }
    QCOMPARE(taken, 8);
    QCOMPARE(queue.queuedBytes(), 0);
    // The same sender's share is free again.
    QCOMPARE(putFrom(queue, "127.0.0.2", 8, 1000), 8);
    QCOMPARE(queue.takeDropped(), 0);
}

void TestDatagramQueue::readerAndOwnerAtOnce()
{
    // Every datagram put in is taken out once, in order, whole, while both sides run.
    DatagramQueue queue(2048, 64, 1024 * 1024);
    const int count = 20000;
    std::atomic<int> queued{0};
    std::thread reader([&] {
        for (int i = 0; i < count; ++i) {
            ReceivedDatagram d(QByteArray::number(i).leftJustified(100, '.'),
                               QHostAddress(QStringLiteral("127.0.0.2")).toIPv4Address(), 5000);
            while (!queue.put(d, queue.generation()))
                std::this_thread::yield(); // full: the owner makes room
            ++queued;
        }
    });
    int next = 0;
    int firstWrong = -1;
    ReceivedDatagram d;
    while (next < count) {
        if (!queue.take(&d))
            continue;
        if (firstWrong < 0 && d.data() != QByteArray::number(next).leftJustified(100, '.'))
            firstWrong = next;
        ++next;
    }
    reader.join();
    QCOMPARE(firstWrong, -1);
    QCOMPARE(queued.load(), count);
    QVERIFY(queue.isEmpty());
    QCOMPARE(queue.queuedBytes(), 0);
}

QTEST_GUILESS_MAIN(TestDatagramQueue)
#include "tst_datagramqueue.moc"
