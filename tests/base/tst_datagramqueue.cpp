// The datagram queue of the discovery sockets on loopback: its byte budget, the share one
// sender may hold, and the flush at the start of a search.

#include "base/datagramqueue.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

class TestDatagramQueue : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void oneSenderCannotPushOthersOut();
    void byteBudgetHolds();
    void flushThrowsAwayQueuedAndWaiting();
    void handledDatagramsFreeTheirRoom();

private:
    // Sends count datagrams of size bytes from a socket bound to `from` and waits until
    // the system has them for the receiver.
    void sendFrom(const char *from, int count, int size);

    QUdpSocket *receiver = nullptr;
};

void TestDatagramQueue::init()
{
    receiver = new QUdpSocket;
    QVERIFY(receiver->bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    DatagramQueue::enlargeReceiveBuffer(receiver, 4 * 1024 * 1024);
}

void TestDatagramQueue::cleanup()
{
    delete receiver;
    receiver = nullptr;
}

void TestDatagramQueue::sendFrom(const char *from, int count, int size)
{
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(QString::fromLatin1(from)), 0));
    const QByteArray payload(size, 'x');
    for (int i = 0; i < count; ++i)
        QCOMPARE(sender.writeDatagram(payload, QHostAddress(QStringLiteral("127.0.0.1")), receiver->localPort()),
                 qint64(size));
    QTest::qWait(50);
}

void TestDatagramQueue::oneSenderCannotPushOthersOut()
{
    // Budget 64 KiB: one sender may hold 8 KiB.
    DatagramQueue queue(receiver, 2048, 100000, 64 * 1024);
    sendFrom("127.0.0.2", 100, 1000); // a flood: 100 kB from one host
    sendFrom("127.0.0.3", 5, 1000);
    queue.drain();
    int fromFlood = 0;
    int fromOther = 0;
    queue.handleFor(1000, [&](const QNetworkDatagram &d) {
        (d.senderAddress() == QHostAddress(QStringLiteral("127.0.0.2")) ? fromFlood : fromOther)++;
    });
    QCOMPARE(fromFlood, 8); // 8 KiB of 1000-byte datagrams
    QCOMPARE(fromOther, 5);
    QCOMPARE(queue.takeDropped(), 92);
}

void TestDatagramQueue::byteBudgetHolds()
{
    // Budget 16 KiB, one sender 2 KiB (the largest datagram): 16 senders of 2 fill it.
    DatagramQueue queue(receiver, 2048, 100000, 16 * 1024);
    for (int host = 2; host < 12; ++host) {
        const QByteArray address = "127.0.0." + QByteArray::number(host);
        sendFrom(address.constData(), 2, 1000);
    }
    queue.drain();
    QCOMPARE(queue.size(), 16);
    QVERIFY(queue.queuedBytes() <= 16 * 1024);
    QCOMPARE(queue.takeDropped(), 4);
}

void TestDatagramQueue::flushThrowsAwayQueuedAndWaiting()
{
    DatagramQueue queue(receiver, 2048, 100000);
    sendFrom("127.0.0.2", 10, 100);
    queue.drain();
    QCOMPARE(queue.size(), 10);
    sendFrom("127.0.0.2", 7, 100); // waiting in the system's buffer
    queue.flush();
    QVERIFY(queue.isEmpty());
    QCOMPARE(queue.queuedBytes(), 0);
    queue.drain();
    QVERIFY(queue.isEmpty());
    // Answers after the flush are taken as usual.
    sendFrom("127.0.0.3", 3, 100);
    queue.drain();
    QCOMPARE(queue.size(), 3);
}

void TestDatagramQueue::handledDatagramsFreeTheirRoom()
{
    DatagramQueue queue(receiver, 2048, 100000, 64 * 1024);
    sendFrom("127.0.0.2", 8, 1000);
    queue.drain();
    QCOMPARE(queue.size(), 8);
    int handled = 0;
    queue.handleFor(1000, [&](const QNetworkDatagram &) { ++handled; });
    QCOMPARE(handled, 8);
    QCOMPARE(queue.queuedBytes(), 0);
    // The same sender's share is free again.
    sendFrom("127.0.0.2", 8, 1000);
    queue.drain();
    QCOMPARE(queue.size(), 8);
    QCOMPARE(queue.takeDropped(), 0);
}

QTEST_GUILESS_MAIN(TestDatagramQueue)
#include "tst_datagramqueue.moc"
