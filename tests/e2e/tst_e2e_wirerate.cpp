// The simulator's wire rate: answers to one broadcast (WHO_RESPs, camera search answers,
// ProbeMatches) reach the searcher one frame time after the other, as a switch port of
// that rate hands them over; without a rate they all come at once. A plain socket in the
// app namespace broadcasts the request and notes when each answer arrives.

#include "camerasearch/camerasearchcodec.h"
#include "intercom/ukdcpframes.h"
#include "onvif/message.h"
#include "tools/netns/netnssite.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr int Intercoms = 80;
constexpr int Cameras = 30;
const QHostAddress SiteBroadcast(QStringLiteral("192.0.2.255"));

// Time a datagram of payload bytes holds a port of the rate: UDP 8, IPv4 20, Ethernet
// payload at least 46, header 14, FCS 4, preamble 8, gap 12 bytes.
double wireMs(int payload, double bitsPerSecond)
{
    const int frameBytes = qMax(46, payload + 8 + 20) + 14 + 4 + 8 + 12;
    return frameBytes * 8 * 1000.0 / bitsPerSecond;
}

struct Request
{
    QByteArray bytes;
    quint16 port = 0;
    int answers = 0;
};

Request requestFor(const QString &kind)
{
    if (kind == QLatin1String("who"))
        return {Ukdcp::encodeWho(Ukdcp::AllDeviceTypes), Ukdcp::Port, Intercoms};
    if (kind == QLatin1String("search"))
        return {CameraSearch::searchDatagram(), CameraSearch::SearchPort, Cameras};
    return {ONVIF::Message::buildProbe()->toXmlString().toUtf8(), CameraSearch::ProbePort, Cameras};
}

bool isAnswer(const QString &kind, const QByteArray &data)
{
    if (kind == QLatin1String("who"))
        return Ukdcp::checkHeader(data) == Ukdcp::HeaderCheck::Ok && Ukdcp::frameType(data) == Ukdcp::WhoResp;
    return !data.isEmpty();
}

// The generated site, the wire rate given in the file instead of on the command line.
QString writeSite(const QTemporaryDir &dir, const QString &rate)
{
    const QString path = dir.filePath(QStringLiteral("site.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    const QJsonObject generate{{QStringLiteral("intercoms"), Intercoms},
                               {QStringLiteral("intercomBase"), QStringLiteral("192.0.2.10")},
                               {QStringLiteral("cameras"), Cameras},
                               {QStringLiteral("cameraBase"), QStringLiteral("192.0.2.100")}};
    const QJsonObject root{{QStringLiteral("network"), QStringLiteral("192.0.2.0/24")},
                           {QStringLiteral("wireRate"), rate},
                           {QStringLiteral("generate"), generate}};
    f.write(QJsonDocument(root).toJson());
    return path;
}

} // namespace

class TestE2eWireRate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void answersComeAtTheWireRate_data();
    void answersComeAtTheWireRate();

private:
    std::unique_ptr<NetnsSite> m_site;
    QTemporaryDir m_dir;
};

void TestE2eWireRate::initTestCase()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(QFile::exists(NetnsSite::binary(QStringLiteral("kvarel-devsim"))));
    QVERIFY(m_dir.isValid());
}

void TestE2eWireRate::cleanup()
{
    m_site.reset();
}

void TestE2eWireRate::answersComeAtTheWireRate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("rate");         // as given to the simulator; empty: not given
    QTest::addColumn<bool>("inSiteFile");      // in the site file rather than on the command line
    QTest::addColumn<double>("bitsPerSecond"); // 0: unpaced

    QTest::newRow("WHO_RESPs at 1 Mbit/s") << "who"
                                           << "1M" << false << 1e6;
    QTest::newRow("WHO_RESPs at 1 Mbit/s, site file") << "who"
                                                      << "1M" << true << 1e6;
    QTest::newRow("search answers at 2 Mbit/s") << "search"
                                                << "2M" << false << 2e6;
    QTest::newRow("ProbeMatches at 4 Mbit/s") << "probe"
                                              << "4000k" << false << 4e6;
    QTest::newRow("WHO_RESPs at 100 Mbit/s") << "who"
                                             << "100M" << false << 1e8;
    QTest::newRow("ProbeMatches at 1 Gbit/s, site file") << "probe"
                                                         << "1G" << true << 1e9;
    QTest::newRow("WHO_RESPs unpaced by default") << "who"
                                                  << "" << false << 0.0;
    QTest::newRow("search answers unpaced") << "search"
                                            << "0" << false << 0.0;
    QTest::newRow("ProbeMatches unpaced") << "probe"
                                          << "0" << true << 0.0;
}

void TestE2eWireRate::answersComeAtTheWireRate()
{
    QFETCH(QString, kind);
    QFETCH(QString, rate);
    QFETCH(bool, inSiteFile);
    QFETCH(double, bitsPerSecond);

    QStringList args;
    if (inSiteFile) {
        const QString site = writeSite(m_dir, rate);
        QVERIFY(!site.isEmpty());
        args << QStringLiteral("--site") << site;
    } else {
        args << QStringLiteral("--intercoms") << QString::number(Intercoms) << QStringLiteral("--cameras")
             << QString::number(Cameras) << QStringLiteral("--camera-base") << QStringLiteral("192.0.2.100");
        if (!rate.isEmpty())
            args << QStringLiteral("--wire-rate") << rate;
    }
    m_site = std::make_unique<NetnsSite>();
    QVERIFY2(m_site->up(), qPrintable(m_site->error()));
    QVERIFY2(m_site->startSimulator(args), qPrintable(m_site->error()));
    QVERIFY2(m_site->enterApp(), qPrintable(m_site->error()));

    QUdpSocket socket;
    QVERIFY(socket.bind(QHostAddress(QHostAddress::AnyIPv4), 0));
    socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 * 1024 * 1024);
    QList<qint64> arrivalsNs;
    QList<int> sizes;
    QElapsedTimer clock;
    QObject::connect(&socket, &QUdpSocket::readyRead, [&] {
        while (socket.hasPendingDatagrams()) {
            const QNetworkDatagram d = socket.receiveDatagram();
            if (!isAnswer(kind, d.data()))
                continue;
            arrivalsNs << clock.nsecsElapsed();
            sizes << d.data().size();
        }
    });

    const Request request = requestFor(kind);
    clock.start();
    QCOMPARE(socket.writeDatagram(request.bytes, SiteBroadcast, request.port), qint64(request.bytes.size()));
    // Each arrival is noted as soon as the socket reports it: the spy's event loop waits
    // for the socket, not for a polling step.
    QSignalSpy readable(&socket, &QUdpSocket::readyRead);
    while (sizes.size() < request.answers)
        QVERIFY2(readable.wait(10000),
                 qPrintable(QStringLiteral("%1 answers of %2").arg(sizes.size()).arg(request.answers)));
    QCOMPARE(sizes.size(), request.answers);

    const double lastMs = arrivalsNs.last() / 1e6;
    const double spanMs = (arrivalsNs.last() - arrivalsNs.first()) / 1e6;
    if (bitsPerSecond > 0) {
        double totalMs = 0;
        for (int size : qAsConst(sizes)) {
            QVERIFY2(size <= 1472, "an answer that needs IP fragments: the sum below does not hold");
            totalMs += wireMs(size, bitsPerSecond);
        }
        // None of them can be here before its frames have passed the port.
        QVERIFY2(lastMs >= totalMs,
                 qPrintable(QStringLiteral("last answer after %1 ms, wire time %2 ms").arg(lastMs).arg(totalMs)));
        // And they came one after the other, not held back and then sent together.
        if (totalMs >= 50) {
            QVERIFY2(spanMs >= totalMs / 2,
                     qPrintable(QStringLiteral("answers spread over %1 ms, wire time %2 ms").arg(spanMs).arg(totalMs)));
        }
    } else {
        // Unpaced: all of them well within what half a megabit per second would take.
        double slowMs = 0;
        for (int size : qAsConst(sizes))
            slowMs += wireMs(size, 5e5);
        QVERIFY2(lastMs < slowMs / 2,
                 qPrintable(QStringLiteral("last answer after %1 ms, unpaced should be far below %2 ms")
                                .arg(lastMs)
                                .arg(slowMs / 2)));
    }
}

QTEST_GUILESS_MAIN(TestE2eWireRate)
#include "tst_e2e_wirerate.moc"
