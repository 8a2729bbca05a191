// The intercom searcher and writer against simulated intercoms: an app namespace where
// they run and a site namespace with kvarel-devsim, joined by veth pairs. The test plays
// the main window's part (the list emptied on refreshListDevicesUKDCP, the outcome shown)
// without any widget.

#include "base/timings.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/intercomwriter.h"
#include "tools/netns/netnssite.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString who3Hex = QStringLiteral("554b44435001020103");
const QString wrongMacMessage =
    QStringLiteral("Nieprawidłowy MAC (MAC adres w ramce SETCONF_REQ, jest inny od MAC adresu urządzenia).");
const QString lockedMessage = QStringLiteral("Urządzenie nie ma odblokowanego trybu zapisu konfiguracji.");

// The main window's side of the searcher and the writer, reduced to what the flows need:
// the list, the wait, the notices ("showErrorDialog(code,text)", as the window shows them)
// and the outcome.
struct Window
{
    Window(DeviceSearcherUKDCP *s, IntercomWriter *w)
    {
        QObject::connect(s, &DeviceSearcherUKDCP::receivedData, [this](const Ukdcp::DeviceRecord &r) {
            records << Ukdcp::recordMap(r);
            allRecords << Ukdcp::recordMap(r);
        });
        QObject::connect(w, &IntercomWriter::showWaitDialog, [this] { steps << QStringLiteral("showWaitDialog"); });
        QObject::connect(w, &IntercomWriter::hideWaitDialog, [this] { steps << QStringLiteral("hideWaitDialog"); });
        QObject::connect(w, &IntercomWriter::notice, [this](IntercomWriter::Notice notice) {
            steps << QStringLiteral("showErrorDialog(%1,)").arg(int(notice));
        });
        // The writer sends the WHO of its search; the window empties its list for it.
        QObject::connect(w, &IntercomWriter::refreshListDevicesUKDCP, [this] {
            steps << QStringLiteral("refreshListDevicesUKDCP");
            records.clear();
        });
        QObject::connect(w, &IntercomWriter::finished, [this](const IntercomWriter::Result &r) {
            steps << QStringLiteral("finished(%1)").arg(IntercomWriter::outcomeName(r.outcome));
            if (r.notice != IntercomWriter::Notice::None)
                steps << QStringLiteral("showErrorDialog(%1,%2)").arg(int(r.notice)).arg(r.message);
            results << r;
        });
    }

    const QHash<QString, QString> *find(const QString &mac) const
    {
        for (const auto &r : records) {
            if (r.value(QStringLiteral("ep_address")) == mac)
                return &r;
        }
        return nullptr;
    }

    QSet<QString> macs() const
    {
        QSet<QString> set;
        for (const auto &r : records)
            set.insert(r.value(QStringLiteral("ep_address")));
        return set;
    }

    QList<QHash<QString, QString>> records;    // since the last refresh
    QList<QHash<QString, QString>> allRecords; // since the start
    QStringList steps;
    QList<IntercomWriter::Result> results;
};

QString genMac(int n)
{
    return QStringLiteral("00:1a:2b:00:00:%1").arg(n, 2, 16, QLatin1Char('0'));
}

// A write of fixed addresses with the PBX named, as the panel asks for it.
Ukdcp::WriteRequest staticWrite(const QString &target, const QByteArray &mac, const char *ip, const char *gateway,
                                const QString &server = QStringLiteral("pbx.example.net"))
{
    Ukdcp::WriteRequest request;
    request.target = QHostAddress(target);
    request.mac = mac;
    request.ip = QHostAddress(QLatin1String(ip));
    request.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
    request.gateway = QHostAddress(QLatin1String(gateway));
    request.dns = request.gateway;
    request.server = server;
    return request;
}

// A site description with the given intercoms, written where the simulator can read it.
QString writeSite(const QTemporaryDir &dir, const QJsonArray &intercoms)
{
    const QString path = dir.filePath(QStringLiteral("site.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    QJsonObject root{{QStringLiteral("network"), QStringLiteral("192.0.2.0/24")},
                     {QStringLiteral("intercoms"), intercoms},
                     {QStringLiteral("cameras"), QJsonArray()}};
    f.write(QJsonDocument(root).toJson());
    return path;
}

QJsonObject intercom(int n, const QJsonObject &extra = {})
{
    QJsonObject o{{QStringLiteral("mac"), genMac(n)}, {QStringLiteral("ip"), QStringLiteral("192.0.2.%1").arg(9 + n)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

class TestE2eUkdcp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void whoGoesToEverySubnet();
    void everyOneOfManyIntercomsReported();
    void badAnswerSkippedOthersReported_data();
    void badAnswerSkippedOthersReported();
    void writeSucceedsAndDeviceReappears_data();
    void writeSucceedsAndDeviceReappears();
    void writtenIntoAnotherNetwork();
    void writeRefusedByDevice_data();
    void writeRefusedByDevice();
    void writeOutcomeWhateverIsLost_data();
    void writeOutcomeWhateverIsLost();
    void answerNotFromTheDeviceIgnored_data();
    void answerNotFromTheDeviceIgnored();

private:
    // Namespaces up, simulator started with args, test thread in the app namespace,
    // searcher and window made there.
    bool startSite(const QStringList &simArgs, const QStringList &networks = {QStringLiteral("192.0.2.0/24")});

    std::unique_ptr<NetnsSite> site;
    std::unique_ptr<DeviceSearcherUKDCP> searcher;
    std::unique_ptr<IntercomWriter> writer;
    std::unique_ptr<Window> window;
    QTemporaryDir dir;
};

void TestE2eUkdcp::initTestCase()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(QFile::exists(NetnsSite::binary(QStringLiteral("kvarel-devsim"))));
    QVERIFY(dir.isValid());
    // Real waits, shortened; the simulated devices restart in 1 s.
    timings().ukdcpAnswerMs = 800;
    timings().ukdcpFirstCheckMs = 2000;
    timings().ukdcpCheckIntervalMs = 500;
    timings().ukdcpRefreshAfterErrorMs = 10;
    // Every copy of a write goes out within the answer time.
    timings().ukdcpWriteGapMs = 200;
    // The flows here count the answers to one WHO; the copies of a WHO and what they make
    // good on a lossy link are tst_e2e_loss's.
    timings().searchCopies = 1;
}

void TestE2eUkdcp::init()
{
    site.reset();
}

void TestE2eUkdcp::cleanup()
{
    window.reset();
    writer.reset();
    searcher.reset();
    site.reset();
}

bool TestE2eUkdcp::startSite(const QStringList &simArgs, const QStringList &networks)
{
    site = std::make_unique<NetnsSite>(networks);
    if (!site->up()) {
        qWarning() << site->error();
        return false;
    }
    if (!site->startSimulator(QStringList{QStringLiteral("--restart-seconds"), QStringLiteral("1")} + simArgs)) {
        qWarning() << site->error();
        return false;
    }
    if (!site->enterApp()) {
        qWarning() << site->error();
        return false;
    }
    searcher = std::make_unique<DeviceSearcherUKDCP>(nullptr);
    writer = std::make_unique<IntercomWriter>(searcher.get());
    window = std::make_unique<Window>(searcher.get(), writer.get());
    return true;
}

void TestE2eUkdcp::whoGoesToEverySubnet()
{
    QVERIFY(startSite({QStringLiteral("--intercoms"), QStringLiteral("2")},
                      {QStringLiteral("192.0.2.0/24"), QStringLiteral("198.51.100.0/24")}));
    searcher->sendWhoBroadcast(3);

    const QString first = site->waitForEvent(QStringLiteral("who"), {QStringLiteral("to=192.0.2.255 ")});
    QVERIFY2(!first.isEmpty(), qPrintable(site->events().join(QLatin1Char('\n'))));
    QVERIFY2(first.contains(QStringLiteral("from=192.0.2.1:5536 ")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("bytes=") + who3Hex + QLatin1Char(' ')), qPrintable(first));
    const QString second = site->waitForEvent(QStringLiteral("who"), {QStringLiteral("to=198.51.100.255 ")});
    QVERIFY2(!second.isEmpty(), qPrintable(site->events().join(QLatin1Char('\n'))));
    QVERIFY2(second.contains(QStringLiteral("from=198.51.100.1:5536 ")), qPrintable(second));
    QVERIFY2(second.contains(QStringLiteral("bytes=") + who3Hex + QLatin1Char(' ')), qPrintable(second));

    // The devices live on the first segment only, so the two of them answer once each.
    QVERIFY(QTest::qWaitFor([&] { return window->records.size() >= 2; }, 5000));
    QCOMPARE(window->macs(), (QSet<QString>{genMac(1), genMac(2)}));
    int whoEvents = 0;
    for (const QString &e : site->events())
        whoEvents += e.startsWith(QLatin1String("who ")) ? 1 : 0;
    QCOMPARE(whoEvents, 2);
}

void TestE2eUkdcp::everyOneOfManyIntercomsReported()
{
    const int count = 200;
    // Fifteen debug lines per record would bury the test's own output.
    QLoggingCategory::setFilterRules(QStringLiteral("kdc.intercom.debug=false"));
    const auto restoreLogging = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QVERIFY(startSite({QStringLiteral("--intercoms"), QString::number(count)}));
    searcher->sendWhoBroadcast(3);
    QVERIFY(!site->waitForEvent(QStringLiteral("who"), {QStringLiteral("answers=200 ")}).isEmpty());
    (void)QTest::qWaitFor([&] { return window->records.size() >= count; }, 10000);

    QCOMPARE(window->records.size(), count);
    QCOMPARE(window->macs().size(), count);
    for (const auto &r : qAsConst(window->records)) {
        const int n = r.value(QStringLiteral("ep_address")).rightRef(2).toInt(nullptr, 16);
        QCOMPARE(r.value(QStringLiteral("device_ip")), QStringLiteral("192.0.2.%1").arg(9 + n));
    }
    // One record whole, as the simulator's defaults make it.
    const auto *r = window->find(genMac(1));
    QVERIFY(r);
    const QHash<QString, QString> expected{
        {QStringLiteral("ep_address"), genMac(1)},
        {QStringLiteral("device_type"), QStringLiteral("VKA.IP")},
        {QStringLiteral("device_model"), QStringLiteral("VKA.IP R1")},
        {QStringLiteral("device_model_int"), QStringLiteral("1")},
        {QStringLiteral("device_serial"), QStringLiteral("2B000001")},
        {QStringLiteral("device_fmwVer"), QStringLiteral("2.14")},
        {QStringLiteral("device_hdwVer"), QStringLiteral("3")},
        {QStringLiteral("device_PBXconnection"), QStringLiteral("1")},
        {QStringLiteral("device_writeUnlock"), QStringLiteral("1")},
        {QStringLiteral("DHCP"), QStringLiteral("0")},
        {QStringLiteral("device_ip"), QStringLiteral("192.0.2.10")},
        {QStringLiteral("device_mask"), QStringLiteral("255.255.255.0")},
        {QStringLiteral("device_gateway"), QStringLiteral("192.0.2.1")},
        {QStringLiteral("device_DNS"), QStringLiteral("192.0.2.1")},
        {QStringLiteral("USRP"), QStringLiteral("0")},
        {QStringLiteral("device_serverPBX"), QStringLiteral("pbx.example.net")},
        // The address the answer came from: each simulated device answers from its own.
        {QStringLiteral("SenderIp"), QStringLiteral("192.0.2.10")},
    };
    QCOMPARE(*r, expected);
}

void TestE2eUkdcp::badAnswerSkippedOthersReported_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QJsonObject>("bad");

    const QJsonObject anyMask{{QStringLiteral("ignoreMask"), true}};
    QTest::newRow("type 2 to mask 1") << 1
                                      << QJsonObject{{QStringLiteral("type"), 2}, {QStringLiteral("faults"), anyMask}};
    QTest::newRow("type 4 to mask 3") << 3
                                      << QJsonObject{{QStringLiteral("type"), 4}, {QStringLiteral("faults"), anyMask}};
    QTest::newRow("short frame") << 3
                                 << QJsonObject{
                                        {QStringLiteral("faults"), QJsonObject{{QStringLiteral("shortFrame"), true}}}};
    QTest::newRow("header only") << 3
                                 << QJsonObject{
                                        {QStringLiteral("faults"), QJsonObject{{QStringLiteral("shortFrame"), 8}}}};
    QTest::newRow("bad tag") << 3
                             << QJsonObject{{QStringLiteral("faults"), QJsonObject{{QStringLiteral("badTag"), true}}}};
    QTest::newRow("bad version") << 3
                                 << QJsonObject{
                                        {QStringLiteral("faults"), QJsonObject{{QStringLiteral("badVersion"), 2}}}};
}

void TestE2eUkdcp::badAnswerSkippedOthersReported()
{
    QFETCH(int, mask);
    QFETCH(QJsonObject, bad);

    // The bad answer goes out first, the good ones right behind it.
    QJsonArray devices{intercom(1, bad)};
    for (int n = 2; n <= 6; ++n)
        devices << intercom(n);
    const QString path = writeSite(dir, devices);
    QVERIFY(startSite({QStringLiteral("--site"), path}));

    searcher->sendWhoBroadcast(quint8(mask));
    QVERIFY(!site->waitForEvent(QStringLiteral("who"), {QStringLiteral("answers=6 ")}).isEmpty());
    QVERIFY2(QTest::qWaitFor([&] { return window->records.size() >= 5; }, 5000),
             qPrintable(QStringList(window->macs().values()).join(QLatin1Char(' '))));
    QCOMPARE(window->macs(), (QSet<QString>{genMac(2), genMac(3), genMac(4), genMac(5), genMac(6)}));
    QCOMPARE(window->records.size(), 5);
}

void TestE2eUkdcp::writeSucceedsAndDeviceReappears_data()
{
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("usrp");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("requestHex");
    QTest::addColumn<QString>("newIp");

    const QString header = QStringLiteral("554b444350013902") + QStringLiteral("001a2b000001");
    QTest::newRow("static address") << false << QStringLiteral("192.0.2.77") << false
                                    << QStringLiteral("pbx2.example.net")
                                    << header + QStringLiteral("00") + QStringLiteral("c000024d") +
                                           QStringLiteral("ffffff00") + QStringLiteral("c0000201") +
                                           QStringLiteral("c0000205") + QStringLiteral("00") +
                                           QString::fromLatin1(QByteArray("pbx2.example.net").toHex()) +
                                           QString(32, QLatin1Char('0'))
                                    << QStringLiteral("192.0.2.77");
    QTest::newRow("dhcp and auto-search") << true << QString() << true << QString()
                                          << header + QStringLiteral("01") + QString(32, QLatin1Char('0')) +
                                                 QStringLiteral("01") + QString(64, QLatin1Char('0'))
                                          << QStringLiteral("192.0.2.200");
}

void TestE2eUkdcp::writeSucceedsAndDeviceReappears()
{
    QFETCH(bool, dhcp);
    QFETCH(QString, ip);
    QFETCH(bool, usrp);
    QFETCH(QString, server);
    QFETCH(QString, requestHex);
    QFETCH(QString, newIp);

    QVERIFY(startSite({QStringLiteral("--intercoms"), QStringLiteral("2")}));
    searcher->sendWhoBroadcast(3);
    QVERIFY(QTest::qWaitFor([&] { return window->records.size() >= 2; }, 5000));

    const bool staticAddress = !dhcp;
    Ukdcp::WriteRequest request;
    request.target = QHostAddress(QStringLiteral("192.0.2.10"));
    request.mac = QByteArray::fromHex("001a2b000001");
    request.dhcp = dhcp;
    if (staticAddress) {
        request.ip = QHostAddress(ip);
        request.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
        request.gateway = QHostAddress(QStringLiteral("192.0.2.1"));
        request.dns = QHostAddress(QStringLiteral("192.0.2.5"));
    }
    request.usrp = usrp;
    request.server = server;
    writer->sendNewConfig(request);

    const QString req = site->waitForEvent(QStringLiteral("setconf-req"));
    QVERIFY(!req.isEmpty());
    QCOMPARE(req, QStringLiteral("setconf-req to=192.0.2.10 from=192.0.2.1:5536 bytes=") + requestHex);
    QVERIFY(!site->waitForEvent(QStringLiteral("setconf-resp"), {QStringLiteral("result=1")}).isEmpty());

    const QStringList expected{
        QStringLiteral("showWaitDialog"),          QStringLiteral("hideWaitDialog"),
        QStringLiteral("showErrorDialog(3,)"),     QStringLiteral("showWaitDialog"),
        QStringLiteral("refreshListDevicesUKDCP"), QStringLiteral("hideWaitDialog"),
        QStringLiteral("finished(Confirmed)"),
    };
    QVERIFY2(QTest::qWaitFor([&] { return window->steps.size() >= expected.size(); }, 10000),
             qPrintable(window->steps.join(QLatin1Char(' '))));
    QCOMPARE(window->steps, expected);
    QVERIFY(
        !site->waitForEvent(QStringLiteral("intercom-back"), {QStringLiteral("ip=") + newIp + QLatin1Char(' ')}, 100)
             .isEmpty());

    const auto *r = window->find(genMac(1));
    QVERIFY(r);
    QCOMPARE(r->value(QStringLiteral("device_ip")), newIp);
    // The outcome carries the device as the search found it.
    QCOMPARE(window->results.size(), 1);
    QVERIFY(window->results.constFirst().device.has_value());
    QCOMPARE(Ukdcp::recordMap(*window->results.constFirst().device), *r);
    QCOMPARE(r->value(QStringLiteral("DHCP")), QString::number(dhcp ? 1 : 0));
    QCOMPARE(r->value(QStringLiteral("USRP")), QString::number(usrp ? 1 : 0));
    QCOMPARE(r->value(QStringLiteral("device_serverPBX")), server);
    if (staticAddress)
        QCOMPARE(r->value(QStringLiteral("device_DNS")), QStringLiteral("192.0.2.5"));
    // The other device is untouched.
    QVERIFY(window->find(genMac(2)));
    QCOMPARE(window->find(genMac(2))->value(QStringLiteral("device_ip")), QStringLiteral("192.0.2.11"));
}

void TestE2eUkdcp::writtenIntoAnotherNetwork()
{
    QVERIFY(startSite({QStringLiteral("--intercoms"), QStringLiteral("2")}));
    writer->sendNewConfig(staticWrite(QStringLiteral("192.0.2.10"), QByteArray::fromHex("001a2b000001"),
                                      "198.51.100.20", "198.51.100.1"));
    // Accepted, then three searches that do not find it, then the last message.
    const QStringList expected{
        QStringLiteral("showWaitDialog"),
        QStringLiteral("hideWaitDialog"),
        QStringLiteral("showErrorDialog(3,)"),
        QStringLiteral("showWaitDialog"),
        QStringLiteral("refreshListDevicesUKDCP"),
        QStringLiteral("refreshListDevicesUKDCP"),
        QStringLiteral("refreshListDevicesUKDCP"),
        QStringLiteral("hideWaitDialog"),
        QStringLiteral("finished(ConfirmedNotFound)"),
        QStringLiteral("showErrorDialog(4,)"),
    };
    QVERIFY2(QTest::qWaitFor([&] { return window->steps.size() >= expected.size(); }, 10000),
             qPrintable(window->steps.join(QLatin1Char(' '))));
    QCOMPARE(window->steps, expected);
    QVERIFY(!site->waitForEvent(QStringLiteral("intercom-back"), {QStringLiteral("ip=198.51.100.20 ")}, 0).isEmpty());
    // The searches themselves worked: the other device answered the last one.
    QCOMPARE(window->macs(), QSet<QString>{genMac(2)});
}

void TestE2eUkdcp::writeRefusedByDevice_data()
{
    QTest::addColumn<QJsonObject>("device");
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");

    const QByteArray own = QByteArray::fromHex("001a2b000001");
    QTest::newRow("other MAC") << QJsonObject() << QByteArray::fromHex("001a2b000002") << 2 << wrongMacMessage;
    QTest::newRow("write locked") << QJsonObject{{QStringLiteral("model"), 8}, {QStringLiteral("writeUnlock"), false}}
                                  << own << 3 << lockedMessage;
    QTest::newRow("unknown result") << QJsonObject{{QStringLiteral("faults"),
                                                    QJsonObject{{QStringLiteral("setconfResult"), -5}}}}
                                    << own << -5 << QStringLiteral("Nieznany błąd.");
}

void TestE2eUkdcp::writeRefusedByDevice()
{
    QFETCH(QJsonObject, device);
    QFETCH(QByteArray, mac);
    QFETCH(int, result);
    QFETCH(QString, message);

    QVERIFY(startSite({QStringLiteral("--site"), writeSite(dir, {intercom(1, device)})}));
    writer->sendNewConfig(staticWrite(QStringLiteral("192.0.2.10"), mac, "192.0.2.77", "192.0.2.1"));
    QVERIFY(!site->waitForEvent(QStringLiteral("setconf-resp"),
                                {QStringLiteral("ip=192.0.2.10 "), QStringLiteral("result=%1").arg(result)})
                 .isEmpty());
    const QStringList expected{
        QStringLiteral("showWaitDialog"), QStringLiteral("hideWaitDialog"), QStringLiteral("finished(Refused)"),
        QStringLiteral("showErrorDialog(2,%1)").arg(message), QStringLiteral("refreshListDevicesUKDCP")};
    QVERIFY2(QTest::qWaitFor([&] { return window->steps.size() >= expected.size(); }, 5000),
             qPrintable(window->steps.join(QLatin1Char(' '))));
    QCOMPARE(window->steps, expected);
    // The device keeps its address: the new search finds it where it was.
    QVERIFY(QTest::qWaitFor([&] { return window->find(genMac(1)) != nullptr; }, 5000));
    QCOMPARE(window->find(genMac(1))->value(QStringLiteral("device_ip")), QStringLiteral("192.0.2.10"));
}

void TestE2eUkdcp::writeOutcomeWhateverIsLost_data()
{
    QTest::addColumn<QStringList>("simArgs");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("requests"); // copies of the request that reached the site
    QTest::addColumn<bool>("deviceRestarts");
    QTest::addColumn<QStringList>("expected");

    const QStringList one{QStringLiteral("--intercoms"), QStringLiteral("1")};
    const auto fault = [&](const char *keyValue) {
        return one + QStringList{QStringLiteral("--fault"), QLatin1String(keyValue)};
    };
    const int copies = 3; // timings().ukdcpWriteCopies, as initTestCase leaves it
    const QStringList unchanged{QStringLiteral("showWaitDialog"), QStringLiteral("refreshListDevicesUKDCP"),
                                QStringLiteral("hideWaitDialog"), QStringLiteral("finished(NothingChanged)"),
                                QStringLiteral("showErrorDialog(6,)")};
    // Silent at the first look while it restarts, then found with the new settings.
    const QStringList tookEffect{QStringLiteral("showWaitDialog"),     QStringLiteral("refreshListDevicesUKDCP"),
                                 QStringLiteral("hideWaitDialog"),     QStringLiteral("showErrorDialog(7,)"),
                                 QStringLiteral("showWaitDialog"),     QStringLiteral("refreshListDevicesUKDCP"),
                                 QStringLiteral("hideWaitDialog"),     QStringLiteral("finished(TookEffect)"),
                                 QStringLiteral("showErrorDialog(5,)")};
    const QStringList confirmed{QStringLiteral("showWaitDialog"),          QStringLiteral("hideWaitDialog"),
                                QStringLiteral("showErrorDialog(3,)"),     QStringLiteral("showWaitDialog"),
                                QStringLiteral("refreshListDevicesUKDCP"), QStringLiteral("hideWaitDialog"),
                                QStringLiteral("finished(Confirmed)")};
    // Every copy reaches it, none is answered: found again with its old settings.
    QTest::newRow("device ignores the request")
        << fault("ignoreSetconf=true") << QStringLiteral("192.0.2.10") << copies << false << unchanged;
    // The device takes the first copy, but its answer is lost; the copies after it find
    // nobody there while it restarts.
    QTest::newRow("answer lost") << fault("lostSetconfResps=1") << QStringLiteral("192.0.2.10") << copies << true
                                 << tookEffect;
    // The first copy is lost; the second is taken and answered, and no third goes.
    QTest::newRow("request lost") << fault("lostSetconfReqs=1") << QStringLiteral("192.0.2.10") << 2 << true
                                  << confirmed;
    QTest::newRow("every request lost") << fault("lostSetconfReqs=3") << QStringLiteral("192.0.2.10") << copies << false
                                        << unchanged;
    // The first copy lost, the answer to the second lost as well.
    QTest::newRow("request and answer lost")
        << one + QStringList{QStringLiteral("--fault"), QStringLiteral("lostSetconfReqs=1"), QStringLiteral("--fault"),
                             QStringLiteral("lostSetconfResps=1")}
        << QStringLiteral("192.0.2.10") << copies << true << tookEffect;
    // The device is where the list had it before; the request went elsewhere.
    QTest::newRow("nobody at the address") << one << QStringLiteral("192.0.2.99") << 0 << false << unchanged;
}

void TestE2eUkdcp::writeOutcomeWhateverIsLost()
{
    QFETCH(QStringList, simArgs);
    QFETCH(QString, target);
    QFETCH(int, requests);
    QFETCH(bool, deviceRestarts);
    QFETCH(QStringList, expected);

    QCOMPARE(timings().ukdcpWriteCopies, 3);
    QVERIFY(startSite(simArgs));
    QElapsedTimer clock;
    clock.start();
    writer->sendNewConfig(staticWrite(target, QByteArray::fromHex("001a2b000001"), "192.0.2.77", "192.0.2.1"));
    QVERIFY2(QTest::qWaitFor([&] { return window->steps.size() >= 2; }, 5000),
             qPrintable(window->steps.join(QLatin1Char(' '))));
    // Without an answer, nothing happens before the answer time is over.
    if (!expected.contains(QStringLiteral("showErrorDialog(3,)")))
        QVERIFY(clock.elapsed() >= timings().ukdcpAnswerMs - 50);
    QVERIFY2(QTest::qWaitFor([&] { return window->steps.size() >= expected.size(); }, 10000),
             qPrintable(window->steps.join(QLatin1Char(' '))));
    QTest::qWait(100);
    QCOMPARE(window->steps, expected);
    // The copies went out only while no answer had come.
    QCOMPARE(site->events().filter(QRegularExpression(QStringLiteral("^setconf-req "))).size(), requests);
    // Never more than one restart: copies that follow the one taken find no device there.
    QCOMPARE(site->events().filter(QRegularExpression(QStringLiteral("^intercom-restart "))).size(),
             deviceRestarts ? 1 : 0);
    // The device is listed once, with what it has now.
    QCOMPARE(window->macs(), (QSet<QString>{genMac(1)}));
    QCOMPARE(window->records.size(), 1);
    QCOMPARE(window->find(genMac(1))->value(QStringLiteral("device_ip")),
             deviceRestarts ? QStringLiteral("192.0.2.77") : QStringLiteral("192.0.2.10"));
}

void TestE2eUkdcp::answerNotFromTheDeviceIgnored_data()
{
    QTest::addColumn<QJsonArray>("devices");
    QTest::addColumn<QStringList>("expected");

    const QJsonObject forge{{QStringLiteral("forgeSetconfRespFrom"), QStringLiteral("192.0.2.254")}};
    const QJsonObject forgeAndIgnore{{QStringLiteral("forgeSetconfRespFrom"), QStringLiteral("192.0.2.11")},
                                     {QStringLiteral("ignoreSetconf"), true}};
    const QJsonObject late{{QStringLiteral("delayMs"), 1300}};
    // No answer from the device: it is looked for by its MAC; silent at the first look.
    const QStringList timedOut{QStringLiteral("showWaitDialog"), QStringLiteral("refreshListDevicesUKDCP")};

    // The forged success comes first; the device itself refuses.
    QTest::newRow("forged, device refuses")
        << QJsonArray{intercom(1, {{QStringLiteral("writeUnlock"), false}, {QStringLiteral("faults"), forge}}),
                      intercom(2)}
        << QStringList{QStringLiteral("showWaitDialog"), QStringLiteral("hideWaitDialog"),
                       QStringLiteral("finished(Refused)"), QStringLiteral("showErrorDialog(2,%1)").arg(lockedMessage),
                       QStringLiteral("refreshListDevicesUKDCP")};
    // From another intercom's address while the device stays silent.
    QTest::newRow("forged, device silent")
        << QJsonArray{intercom(1, {{QStringLiteral("faults"), forgeAndIgnore}}), intercom(2)}
        << timedOut + QStringList{QStringLiteral("hideWaitDialog"), QStringLiteral("finished(NothingChanged)"),
                                  QStringLiteral("showErrorDialog(6,)")};
    // A success that comes after the answer time is over. The second device answers the
    // new search as late, so its record shows that the late answer has been read.
    QTest::newRow("late answer") << QJsonArray{intercom(1, {{QStringLiteral("faults"), late}}),
                                               intercom(2, {{QStringLiteral("faults"), late}})}
                                 << timedOut;
}

void TestE2eUkdcp::answerNotFromTheDeviceIgnored()
{
    QFETCH(QJsonArray, devices);
    QFETCH(QStringList, expected);

    QVERIFY(startSite({QStringLiteral("--site"), writeSite(dir, devices)}));
    writer->sendNewConfig(
        staticWrite(QStringLiteral("192.0.2.10"), QByteArray::fromHex("001a2b000001"), "192.0.2.77", "192.0.2.1"));
    QVERIFY2(QTest::qWaitFor([&] { return window->steps.size() >= expected.size(); }, 5000),
             qPrintable(window->steps.join(QLatin1Char(' '))));
    // Whatever was sent after the request has been read once the second device's record
    // from the new search is in.
    QVERIFY(QTest::qWaitFor([&] { return window->find(genMac(2)) != nullptr; }, 5000));
    // The late device goes on being looked for; what counts is that nothing it or anyone
    // else sent was taken as the device's confirmation.
    QCOMPARE(window->steps.mid(0, expected.size()), expected);
    QVERIFY(!window->steps.contains(QStringLiteral("showErrorDialog(3,)")));
}

QTEST_GUILESS_MAIN(TestE2eUkdcp)
#include "tst_e2e_ukdcp.moc"
