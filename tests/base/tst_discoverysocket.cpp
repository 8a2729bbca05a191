// The discovery socket on loopback: answers are read while its owner's thread is busy,
// handled in short slices that leave timers their turn, thrown away by a flush, and
// drops are summed up in one log line a second. The port is read by a group of sockets
// that share a burst's answers, keep one copy of a broadcast, and fall back to one socket.

#include "base/datagramqueue.h"
#include "base/datagramreader.h"
#include "base/discoverysocket.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkDatagram>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSocketTest, "kdc.test.socket")

namespace {

// Sends count datagrams of size bytes to port from 127.0.0.2, one every gapUs.
void sendBurst(quint16 port, int count, int size, int gapUs)
{
    QUdpSocket sender;
    if (!sender.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        return;
    for (int i = 0; i < count; ++i) {
        QByteArray payload = QByteArray::number(i).leftJustified(size, '.');
        sender.writeDatagram(payload, QHostAddress::LocalHost, port);
        if (gapUs > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(gapUs));
    }
}

// Sends `each` datagrams of size bytes to port from every one of `senders` sockets of
// their own (127.0.0.2, ports the system picks), sender by sender; a datagram holds its
// sender's number and its own: "s.n.".
void sendFromMany(quint16 port, int senders, int each, int size)
{
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    for (int s = 0; s < senders; ++s) {
        sockets.push_back(std::make_unique<QUdpSocket>());
        if (!sockets.back()->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
            return;
    }
    for (int s = 0; s < senders; ++s) {
        for (int n = 0; n < each; ++n) {
            const QByteArray head = QByteArray::number(s) + '.' + QByteArray::number(n) + '.';
            const QByteArray payload = head.leftJustified(size, '.');
            sockets[size_t(s)]->writeDatagram(payload, QHostAddress::LocalHost, port);
        }
    }
}

// The readers made while it lives read their port with `sockets` sockets.
struct GroupSize
{
    const int previous = DatagramReader::groupSize();
    explicit GroupSize(int sockets) { DatagramReader::setGroupSize(sockets); }
    ~GroupSize() { DatagramReader::setGroupSize(previous); }
};

// A reader of a group of `sockets` whose thread is held before its wait until open(), as a
// thread waiting for a core: what arrives meanwhile stays in the system's buffers.
struct HeldReader
{
    GroupSize group;
    DatagramQueue queue{2048, 4096, 64 * 1024 * 1024};
    DatagramReader reader{queue, 2048, nullptr};
    std::atomic<bool> closed{true};
    explicit HeldReader(int sockets)
        : group(sockets)
    {
        reader.setPoll([this](pollfd *fds, nfds_t count, int timeoutMs) {
            while (closed)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return ::poll(fds, count, timeoutMs);
        });
    }
    ~HeldReader() { open(); } // before the reader waits for its thread to end
    void open() { closed = false; }
};

// Counts the datagrams a socket holds, reading them.
int drain(QUdpSocket &socket)
{
    int count = 0;
    while (socket.hasPendingDatagrams()) {
        socket.receiveDatagram();
        ++count;
    }
    return count;
}

QStringList logLines;

void collect(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QLatin1String(context.category) == QLatin1String("kdc.test.socket"))
        logLines << message;
}

} // namespace

class TestDiscoverySocket : public QObject
{
    Q_OBJECT
private slots:
    void burstWhileTheOwnerIsBusy();
    void timersRunBetweenSlices();
    void flushThrowsAwayWhatArrivedBefore();
    void flushWhileASliceIsDue();
    void dropsAreSummedUpOnceASecond();
    void portInUseIsReported();
    void noReaderWithoutAStopSignal();
    void failedWaitsAreToldAndReadingGoesOn();
    void goneSocketEndsReadingAndIsTold();
    void burstIsSpreadOverTheGroup_data();
    void burstIsSpreadOverTheGroup();
    void broadcastIsKeptOnce_data();
    void broadcastIsKeptOnce();
    void flushEmptiesEverySocket();
    void groupFallsBackToOneSocket();
    void anotherSocketOnThePortTakesAllOrNothing_data();
    void anotherSocketOnThePortTakesAllOrNothing();
};

void TestDiscoverySocket::burstWhileTheOwnerIsBusy()
{
    // The owner's thread does not return to its event loop while a burst many times the
    // socket's receive buffer arrives (as when the first answer's parsing or a repaint
    // holds it): the reader keeps the buffer empty, nothing is lost.
    DiscoverySocket::Limits limits;
    limits.maxDatagramBytes = 2048;
    limits.maxQueuedBytes = 64 * 1024 * 1024;
    limits.maxQueued = 8 * 4096;            // the whole burst comes from one sender, which may hold an eighth
    limits.receiveBufferBytes = 256 * 1024; // the same for root and for an ordinary user
    DiscoverySocket socket(0, limits, lcSocketTest(), QStringLiteral("test"));
    QVERIFY(socket.isBound());
    QVERIFY(socket.receiveBufferSize() <= 512 * 1024);
    QSet<QByteArray> received;
    socket.setHandler([&](const ReceivedDatagram &d) { received.insert(d.data()); });

    const int count = 3000;
    const int size = 1000; // 3 MB: six times the buffer, in 0.3 s
    std::thread sender(sendBurst, socket.localPort(), count, size, 100);
    QThread::msleep(400); // busy, no event loop
    sender.join();
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), count, 10000);
}

void TestDiscoverySocket::timersRunBetweenSlices()
{
    DiscoverySocket::Limits limits;
    limits.maxDatagramBytes = 2048;
    limits.maxQueuedBytes = 64 * 1024 * 1024;
    DiscoverySocket socket(0, limits, lcSocketTest(), QStringLiteral("test"));
    int handled = 0;
    socket.setHandler([&](const ReceivedDatagram &) {
        QThread::usleep(500); // a slow parser
        ++handled;
    });
    // A 1 ms timer on the owner's thread measures the longest stretch without a turn.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
    const int count = 400; // 0.2 s of handling
    sendBurst(socket.localPort(), count, 200, 0);
    sinceTick.start();
    tick.start();
    QTRY_COMPARE_WITH_TIMEOUT(handled, count, 10000);
    tick.stop();
    QVERIFY2(longestGap < 4 * limits.sliceMs, qPrintable(QStringLiteral("longest gap %1 ms").arg(longestGap)));
}

void TestDiscoverySocket::flushThrowsAwayWhatArrivedBefore()
{
    DiscoverySocket socket(0, DiscoverySocket::Limits{2048}, lcSocketTest(), QStringLiteral("test"));
    QList<QByteArray> received;
    socket.setHandler([&](const ReceivedDatagram &d) { received << d.data(); });
    sendBurst(socket.localPort(), 10, 100, 0);
    QThread::msleep(100); // read, not handled yet
    socket.flush();
    sendBurst(socket.localPort(), 3, 50, 0);
    QTRY_COMPARE(received.size(), 3);
    QTest::qWait(100);
    QCOMPARE(received.size(), 3);
    for (const QByteArray &d : qAsConst(received))
        QCOMPARE(d.size(), 50);
}

// A new search starts while the answers of the last one are about to be handled (their
// slice is due): later answers are still handled.
void TestDiscoverySocket::flushWhileASliceIsDue()
{
    DiscoverySocket socket(0, DiscoverySocket::Limits{2048}, lcSocketTest(), QStringLiteral("test"));
    QList<QByteArray> received;
    socket.setHandler([&](const ReceivedDatagram &d) { received << d.data(); });
    sendBurst(socket.localPort(), 1, 100, 0);
    QThread::msleep(100);                           // read, its wake-up posted
    QCoreApplication::sendPostedEvents(nullptr, 0); // the slice is due, not run
    socket.flush();
    QVERIFY(received.isEmpty());
    sendBurst(socket.localPort(), 2, 50, 0);
    QTRY_COMPARE(received.size(), 2);
    QVERIFY(received.first().startsWith("0."));
}

void TestDiscoverySocket::dropsAreSummedUpOnceASecond()
{
    DiscoverySocket::Limits limits;
    limits.maxDatagramBytes = 2048;
    limits.maxQueued = 80; // one sender: 10
    DiscoverySocket socket(0, limits, lcSocketTest(), QStringLiteral("test"));
    int handled = 0;
    socket.setHandler([&](const ReceivedDatagram &) { ++handled; });
    logLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    const int count = 500;
    // Three bursts, each read while the owner is busy: only the first ten of each fit.
    for (int burst = 0; burst < 3; ++burst) {
        sendBurst(socket.localPort(), count, 100, 0);
        QThread::msleep(100);
        QTest::qWait(50);
    }
    QTest::qWait(1300); // the last drops are told when their second is over
    qInstallMessageHandler(previous);

    int dropped = 0;
    for (const QString &line : qAsConst(logLines)) {
        QVERIFY2(line.startsWith(QStringLiteral("test : too many answers at once, dropped ")), qPrintable(line));
        dropped += line.section(QLatin1Char(' '), -1).toInt();
    }
    QCOMPARE(logLines.size(), 2); // one at once, the rest a second later
    QCOMPARE(handled + dropped, 3 * count);
    QCOMPARE(handled, 30);
}

void TestDiscoverySocket::portInUseIsReported()
{
    QUdpSocket holder; // bound without sharing: nobody else gets the port
    QVERIFY(holder.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    logLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    DiscoverySocket socket(holder.localPort(), DiscoverySocket::Limits{2048}, lcSocketTest(), QStringLiteral("test"));
    qInstallMessageHandler(previous);
    QVERIFY(!socket.isBound());
    QCOMPARE(logLines.size(), 1);
    QVERIFY2(logLines.first().startsWith(
                 QStringLiteral("test : ERROR : nie mozna otworzyc portu %1 ").arg(holder.localPort())),
             qPrintable(logLines.first()));
    QCOMPARE(socket.send("x", QHostAddress::LocalHost, holder.localPort()), qint64(-1));
}

void TestDiscoverySocket::noReaderWithoutAStopSignal()
{
    // The descriptors run out between the socket and the signal that stops its reader:
    // the socket is closed again, and no port is reported as had.
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    const rlimit original = limit;
    limit.rlim_cur = qMin<rlim_t>(limit.rlim_cur, 1024); // few to fill
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
    std::vector<int> held;
    int fd;
    while ((fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0)) >= 0)
        held.push_back(fd);
    const int fillError = errno;
    QVERIFY(!held.empty());
    ::close(held.back()); // room for the socket only
    held.pop_back();
    DatagramQueue queue(2048, 16);
    bool bound = true;
    quint16 port = 1;
    QString error;
    {
        DatagramReader reader(queue, 2048, nullptr);
        bound = reader.bind(0);
        port = reader.localPort();
        error = reader.errorString();
    }
    // The socket's descriptor is free again: one more can be had, and no other.
    const int again = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    const int more = ::fcntl(0, F_DUPFD_CLOEXEC, 0);
    for (int h : held)
        ::close(h);
    if (again >= 0)
        ::close(again);
    if (more >= 0)
        ::close(more);
    ::setrlimit(RLIMIT_NOFILE, &original);
    QCOMPARE(fillError, EMFILE);
    QVERIFY(!bound);
    QCOMPARE(port, quint16(0));
    QVERIFY(!error.isEmpty());
    QVERIFY(again >= 0);
    QVERIFY(more < 0);
}

namespace {
// What a reader tells its owner, from the reader's thread.
struct Failures
{
    std::mutex mutex;
    QStringList errors;
    bool gaveUp = false;
    void add(const QString &error, bool end)
    {
        std::lock_guard<std::mutex> lock(mutex);
        errors << error;
        gaveUp = gaveUp || end;
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return errors.size();
    }
};
} // namespace

void TestDiscoverySocket::failedWaitsAreToldAndReadingGoesOn()
{
    DatagramQueue queue(2048, 64);
    Failures failures;
    std::atomic<int> waits{0};
    DatagramReader reader(queue, 2048, nullptr, [&](const QString &e, bool end) { failures.add(e, end); });
    reader.setPoll([&](pollfd *fds, nfds_t count, int timeoutMs) {
        if (++waits <= 3) {
            errno = ENOMEM;
            return -1;
        }
        return ::poll(fds, count, timeoutMs);
    });
    QVERIFY(reader.bind(0));
    sendBurst(reader.localPort(), 5, 100, 0);
    QTRY_COMPARE(queue.size(), 5);
    QCOMPARE(failures.count(), 3);
    QVERIFY(!failures.gaveUp);
    QCOMPARE(failures.errors.first(), QString::fromLocal8Bit(std::strerror(ENOMEM)));
    QVERIFY(reader.isReading());
}

void TestDiscoverySocket::goneSocketEndsReadingAndIsTold()
{
    DatagramQueue queue(2048, 64);
    Failures failures;
    DatagramReader reader(queue, 2048, nullptr, [&](const QString &e, bool end) { failures.add(e, end); });
    reader.setPoll([](pollfd *fds, nfds_t, int) {
        fds[0].revents = POLLNVAL;
        fds[1].revents = 0;
        return 1;
    });
    QVERIFY(reader.bind(0));
    QTRY_VERIFY(!reader.isReading());
    QCOMPARE(failures.count(), 1);
    QVERIFY(failures.gaveUp);
}

void TestDiscoverySocket::burstIsSpreadOverTheGroup_data()
{
    QTest::addColumn<int>("sockets");
    QTest::addColumn<bool>("everyOne");
    // One buffer holds about 100 of these datagrams, the burst is 160: a single socket
    // loses some, a group of four keeps them all.
    QTest::newRow("one socket") << 1 << false;
    QTest::newRow("group of four") << 4 << true;
}

void TestDiscoverySocket::burstIsSpreadOverTheGroup()
{
    QFETCH(int, sockets);
    QFETCH(bool, everyOne);
    const int senders = 32;
    const int each = 5;
    HeldReader held(sockets);
    DatagramReader &reader = held.reader;
    DatagramQueue &queue = held.queue;
    QVERIFY(reader.bind(0));
    QCOMPARE(reader.socketCount(), sockets);
    reader.setReceiveBufferSize(64 * 1024);
    QVERIFY(reader.receiveBufferSize() <= 160 * 1024);
    sendFromMany(reader.localPort(), senders, each, 200); // while the reader waits
    held.open();
    if (everyOne) {
        QTRY_COMPARE(queue.size(), senders * each);
    } else {
        QTRY_VERIFY(queue.size() > 0);
        QTest::qWait(100);
        QVERIFY2(queue.size() < senders * each, qPrintable(QString::number(queue.size())));
    }
    // Each sender's datagrams came in the order they were sent.
    QHash<quint16, int> next;
    ReceivedDatagram datagram;
    while (queue.take(&datagram)) {
        const int n = datagram.data().split('.').value(1).toInt();
        int &expected = next[quint16(datagram.senderPort())];
        QVERIFY2(n >= expected, datagram.data().left(8).constData());
        expected = n + 1;
    }
}

void TestDiscoverySocket::broadcastIsKeptOnce_data()
{
    QTest::addColumn<int>("sockets");
    QTest::newRow("one socket") << 1;
    QTest::newRow("group of four") << 4;
}

// Every socket of the group gets a copy of a broadcast; one is kept. (Loopback's own
// broadcast address: nothing leaves the host.)
void TestDiscoverySocket::broadcastIsKeptOnce()
{
    QFETCH(int, sockets);
    GroupSize group(sockets);
    DatagramQueue queue(2048, 64);
    DatagramReader reader(queue, 2048, nullptr);
    QVERIFY(reader.bind(0));
    QCOMPARE(reader.socketCount(), sockets);
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
    QCOMPARE(sender.writeDatagram("broadcast", QHostAddress(QStringLiteral("127.255.255.255")), reader.localPort()),
             qint64(9));
    QCOMPARE(sender.writeDatagram("unicast", QHostAddress::LocalHost, reader.localPort()), qint64(7));
    QTRY_COMPARE(queue.size(), 2);
    QTest::qWait(100);
    QCOMPARE(queue.size(), 2);
    ReceivedDatagram datagram;
    QStringList received;
    while (queue.take(&datagram))
        received << QString::fromLatin1(datagram.data());
    received.sort();
    QCOMPARE(received, QStringList({QStringLiteral("broadcast"), QStringLiteral("unicast")}));
}

void TestDiscoverySocket::flushEmptiesEverySocket()
{
    // The burst of 48 senders lands on every socket of the group (each misses it with a
    // chance of 10^-6); what the flush leaves behind would be read when the reader runs.
    HeldReader held(4);
    DatagramReader &reader = held.reader;
    DatagramQueue &queue = held.queue;
    QVERIFY(reader.bind(0));
    QCOMPARE(reader.socketCount(), 4);
    sendFromMany(reader.localPort(), 48, 2, 100);
    reader.flush();
    held.open();
    sendBurst(reader.localPort(), 1, 50, 0);
    QTRY_COMPARE(queue.size(), 1);
    QTest::qWait(100);
    QCOMPARE(queue.size(), 1);
    ReceivedDatagram datagram;
    QVERIFY(queue.take(&datagram));
    QCOMPARE(datagram.data().size(), 50);
}

void TestDiscoverySocket::groupFallsBackToOneSocket()
{
    // Room for the first socket and the stop signal only: the group's extra sockets
    // cannot be had, and the port is read by one socket, with one line said about it.
    GroupSize group(4);
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    const rlimit original = limit;
    limit.rlim_cur = qMin<rlim_t>(limit.rlim_cur, 1024);
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
    std::vector<int> held;
    int fd;
    while ((fd = ::fcntl(0, F_DUPFD_CLOEXEC, 0)) >= 0)
        held.push_back(fd);
    QVERIFY(held.size() > 2);
    for (int i = 0; i < 2; ++i) {
        ::close(held.back());
        held.pop_back();
    }
    logLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    auto socket =
        std::make_unique<DiscoverySocket>(0, DiscoverySocket::Limits{2048}, lcSocketTest(), QStringLiteral("test"));
    qInstallMessageHandler(previous);
    for (int h : held)
        ::close(h);
    ::setrlimit(RLIMIT_NOFILE, &original);
    QVERIFY(socket->isBound());
    QVERIFY(socket->localPort() != 0);
    QCOMPARE(logLines.size(), 1);
    QCOMPARE(
        logLines.first(),
        QStringLiteral("test : receiving on one socket only: %1").arg(QString::fromLocal8Bit(std::strerror(EMFILE))));
    QList<QByteArray> received;
    socket->setHandler([&](const ReceivedDatagram &d) { received << d.data(); });
    sendFromMany(socket->localPort(), 8, 2, 100);
    QTRY_COMPARE(received.size(), 16);
}

void TestDiscoverySocket::anotherSocketOnThePortTakesAllOrNothing_data()
{
    // Another program's socket sharing the port: the system gives a port's unicast to the
    // socket bound last, so one of the two gets every answer and the other none, as with
    // single sockets. Neither splits the other's answers.
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("otherFirst");
    QTest::newRow("shared socket bound before") << QStringLiteral("shared") << true;
    QTest::newRow("shared socket bound after") << QStringLiteral("shared") << false;
    QTest::newRow("Qt socket with reuse hint bound after") << QStringLiteral("hint") << false;
    QTest::newRow("second group bound before") << QStringLiteral("group") << true;
    QTest::newRow("second group bound after") << QStringLiteral("group") << false;
}

void TestDiscoverySocket::anotherSocketOnThePortTakesAllOrNothing()
{
    QFETCH(QString, other);
    QFETCH(bool, otherFirst);
    GroupSize group(4);
    DatagramQueue queue(2048, 4096, 64 * 1024 * 1024);
    DatagramQueue otherQueue(2048, 4096, 64 * 1024 * 1024);
    auto ours = std::make_unique<DatagramReader>(queue, 2048, nullptr);
    auto otherReader = std::make_unique<DatagramReader>(otherQueue, 2048, nullptr);
    QUdpSocket otherSocket;
    const auto bindOther = [&](quint16 port) {
        if (other == QLatin1String("group"))
            return otherReader->bind(port);
        const auto mode = other == QLatin1String("hint") ? QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint
                                                         : QUdpSocket::ShareAddress;
        return otherSocket.bind(QHostAddress(QHostAddress::AnyIPv4), port, mode);
    };
    const auto otherPort = [&] {
        return other == QLatin1String("group") ? otherReader->localPort() : otherSocket.localPort();
    };
    quint16 port;
    if (otherFirst) {
        QVERIFY(bindOther(0));
        port = otherPort();
        QVERIFY(ours->bind(port));
    } else {
        QVERIFY(ours->bind(0));
        port = ours->localPort();
        QVERIFY(bindOther(port));
    }
    QCOMPARE(ours->localPort(), port);
    QCOMPARE(otherPort(), port);
    const int count = 48 * 2;
    sendFromMany(port, 48, 2, 100);
    QTest::qWait(200);
    const int otherGot = other == QLatin1String("group") ? otherQueue.size() : drain(otherSocket);
    QCOMPARE(queue.size() + otherGot, count);
    QCOMPARE(queue.size(), otherFirst ? count : 0);
}

QTEST_GUILESS_MAIN(TestDiscoverySocket)
#include "tst_discoverysocket.moc"
