// Camera discovery end to end: ONVIF::DeviceSearcher in the app namespace, simulated
// cameras (kvarel-devsim) in the site namespace.

#include "base/timings.h"
#include "camerasearch/camerasearchcodec.h"
#include "onvif/devicesearcher.h"
#include "tools/netns/netnssite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QtTest>

using Record = QHash<QString, QString>;
using ONVIF::DeviceSearcher;
namespace CS = CameraSearch;

namespace {

// The MAC of a record in the list's form (00-12-41-00-00-01), as the main window makes it.
QString normaliseMac(const Record &r, bool fromProbe)
{
    if (!fromProbe)
        return QString(r.value(QStringLiteral("MAC"))).replace(QLatin1Char(':'), QLatin1Char('-'));
    QString last = r.value(QStringLiteral("ep_address")).split(QLatin1Char('-')).last();
    if (last.contains(QLatin1Char(':')))
        return last.replace(QLatin1Char(':'), QLatin1Char('-'));
    for (int pos = 2; pos < last.size(); pos += 3)
        last.insert(pos, QLatin1Char('-'));
    return last;
}

// The camera list the main window would show: address to MAC, first answer per address
// wins; a ProbeMatch counts only with "onvif" in its scopes and is listed under the host
// of its service address.
struct Merged
{
    QMap<QString, QString> rows;
    QString toString() const
    {
        QStringList out;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            out << it.key() + QLatin1Char('=') + it.value();
        return out.join(QLatin1Char(' '));
    }
    void addProbe(const Record &r)
    {
        if (!r.value(QStringLiteral("device_ip")).contains(QLatin1String("onvif")))
            return;
        const QString host = QUrl(r.value(QStringLiteral("device_service_address")), QUrl::TolerantMode).host();
        if (!rows.contains(host))
            rows.insert(host, normaliseMac(r, true));
    }
    void addSearch(const Record &r)
    {
        const QString ip = r.value(QStringLiteral("SenderIp"));
        if (!rows.contains(ip))
            rows.insert(ip, normaliseMac(r, false));
    }
};

// Collects what the searcher emits, in arrival order.
struct Collector
{
    explicit Collector(DeviceSearcher *searcher)
    {
        // Kept as the maps the log shows them, under the keys the log names.
        QObject::connect(searcher, &DeviceSearcher::receivedData, [this](const ONVIF::ProbeMatch &m) {
            const Record r = m.record();
            probes << r;
            merged.addProbe(r);
        });
        QObject::connect(searcher, &DeviceSearcher::receivedDataAllCams, [this](const CameraSearchAnswer &a) {
            const Record r = a.record();
            answers << r;
            merged.addSearch(r);
        });
    }
    QList<Record> from(const QList<Record> &list, const QString &ip) const
    {
        QList<Record> out;
        for (const Record &r : list)
            if (r.value(QStringLiteral("SenderIp")) == ip)
                out << r;
        return out;
    }
    QList<Record> probes, answers;
    Merged merged;
};

// One camera search as the main window runs it.
void search(DeviceSearcher &searcher)
{
    searcher.sendNetCommonSearch();
    QThread::msleep(10);
    searcher.sendProbe();
}

QJsonObject camera(const char *ip, const char *mac, QJsonObject extra = {})
{
    extra.insert(QStringLiteral("ip"), QLatin1String(ip));
    extra.insert(QStringLiteral("mac"), QLatin1String(mac));
    return extra;
}

QString writeSite(const QTemporaryDir &dir, const QJsonArray &cameras)
{
    const QString path = dir.filePath(QStringLiteral("site.json"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(QJsonDocument(QJsonObject{{QStringLiteral("cameras"), cameras}}).toJson());
    return path;
}

} // namespace

class TestE2eCameraDiscovery : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void mixedSiteGivesOneDevicePerCamera();
    void faultyAnswersAreNotAccepted();
    void burstOfCamerasAllListed();
};

void TestE2eCameraDiscovery::init()
{
    // These count the answers to one search and one probe; the copies of both and what
    // they make good on a lossy link are tst_e2e_loss's.
    timings().searchCopies = 1;
}

void TestE2eCameraDiscovery::mixedSiteGivesOneDevicePerCamera()
{
    KDC_REQUIRE_NETNS();
    QTemporaryDir dir;
    const QString d = QStringLiteral("discovery"), f = QStringLiteral("searchForm"), e = QStringLiteral("endpointForm");
    const QString sitePath = writeSite(
        dir, QJsonArray{
                 camera("192.0.2.100", "00:12:41:00:00:01"),
                 camera("192.0.2.101", "00:12:41:00:00:02", {{f, QStringLiteral("B")}, {e, QStringLiteral("colon")}}),
                 camera("192.0.2.102", "00:12:41:00:00:03", {{d, QStringLiteral("onvif")}}),
                 camera("192.0.2.103", "00:12:41:00:00:04", {{d, QStringLiteral("search")}, {f, QStringLiteral("B")}}),
                 camera("192.0.2.104", "00:12:41:00:00:05", {{e, QStringLiteral("colon")}}),
                 camera("192.0.2.105", "00:12:41:00:00:06", {{d, QStringLiteral("search")}}),
             });
    NetnsSite site;
    QVERIFY2(site.up(), qPrintable(site.error()));
    QVERIFY2(site.startSimulator({QStringLiteral("--site"), sitePath}), qPrintable(site.error()));
    QVERIFY2(site.enterApp(), qPrintable(site.error()));

    DeviceSearcher searcher;
    Collector c(&searcher);
    search(searcher);
    // Every search answer comes twice (limited and subnet broadcast).
    QTRY_COMPARE_WITH_TIMEOUT(c.answers.size(), 10, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(c.probes.size(), 4, 10000);

    const QMap<QString, QString> expected{
        {QStringLiteral("192.0.2.100"), QStringLiteral("00-12-41-00-00-01")},
        {QStringLiteral("192.0.2.101"), QStringLiteral("00-12-41-00-00-02")},
        {QStringLiteral("192.0.2.102"), QStringLiteral("00-12-41-00-00-03")},
        {QStringLiteral("192.0.2.103"), QStringLiteral("00-12-41-00-00-04")},
        {QStringLiteral("192.0.2.104"), QStringLiteral("00-12-41-00-00-05")},
        {QStringLiteral("192.0.2.105"), QStringLiteral("00-12-41-00-00-06")},
    };
    QVERIFY2(c.merged.rows == expected, qPrintable(c.merged.toString()));

    // Search answers: from the camera's own address, its settings in its own notation.
    for (int form = 0; form < 2; ++form) {
        const QString ip = form == 0 ? QStringLiteral("192.0.2.100") : QStringLiteral("192.0.2.101");
        const QList<Record> rs = c.from(c.answers, ip);
        QCOMPARE(rs.size(), 2);
        const Record r = rs.first();
        QCOMPARE(r.value(QStringLiteral("HostIP")), CS::ipv4ToCameraHex(QHostAddress(ip)));
        QCOMPARE(CS::cameraHexToIpv4(r.value(QStringLiteral("HostIP"))),
                 QHostAddress(r.value(QStringLiteral("SenderIp"))));
        QCOMPARE(r.value(QStringLiteral("Submask")), QStringLiteral("0x00FFFFFF"));
        QCOMPARE(r.value(QStringLiteral("GateWay")), QStringLiteral("0x010200C0"));
        QCOMPARE(r.value(QStringLiteral("TCPPort")), QStringLiteral("34567"));
        QCOMPARE(r.value(QStringLiteral("UDPPort")), QStringLiteral("34568"));
        QCOMPARE(r.value(QStringLiteral("HttpPort")), QStringLiteral("80"));
        QVERIFY(!r.value(QStringLiteral("SN")).isEmpty());
        QVERIFY(!r.contains(QStringLiteral("Ret"))); // form A's tail removed, form B has none
        QCOMPARE(r.size(), 16);
    }

    // ProbeMatches: the parser's five values and the source address.
    const QList<Record> p = c.from(c.probes, QStringLiteral("192.0.2.101"));
    QCOMPARE(p.size(), 1);
    QCOMPARE(p.first().value(QStringLiteral("device_service_address")),
             QStringLiteral("http://192.0.2.101/onvif/device_service"));
    QVERIFY(p.first().value(QStringLiteral("ep_address")).endsWith(QLatin1String("-00:12:41:00:00:02")));
    QCOMPARE(p.first().value(QStringLiteral("types")), QStringLiteral("dn:NetworkVideoTransmitter"));
    QCOMPARE(p.first().value(QStringLiteral("metadata_version")), QStringLiteral("1"));
    QVERIFY(p.first().value(QStringLiteral("device_ip")).contains(QLatin1String("onvif://www.onvif.org/")));

    // On the wire: the search, byte for byte, first to the limited broadcast; the probe
    // only to the subnet broadcast, both from the cameras' search port.
    const QString hex =
        QStringLiteral("ff") + QString(26, QLatin1Char('0')) + QStringLiteral("fa05") + QString(8, QLatin1Char('0'));
    const QStringList searches = site.events().filter(QRegularExpression(QStringLiteral("^netcommon-search ")));
    QCOMPARE(searches.size(), 2);
    QVERIFY2(searches[0].contains(QLatin1String("to=255.255.255.255")), qPrintable(searches[0]));
    QVERIFY2(searches[1].contains(QLatin1String("to=192.0.2.255")), qPrintable(searches[1]));
    for (const QString &s : searches) {
        QVERIFY2(s.contains(QLatin1String("from=192.0.2.1 port=34569")), qPrintable(s));
        QVERIFY2(s.endsWith(QStringLiteral("bytes=") + hex), qPrintable(s));
    }
    const QStringList probes = site.events().filter(QRegularExpression(QStringLiteral("^probe ")));
    QCOMPARE(probes.size(), 1);
    QVERIFY2(probes[0].contains(QLatin1String("port=34569 to=192.0.2.255")), qPrintable(probes[0]));
    QVERIFY2(probes[0].contains(QLatin1String("valid=1")), qPrintable(probes[0]));
}

void TestE2eCameraDiscovery::faultyAnswersAreNotAccepted()
{
    KDC_REQUIRE_NETNS();
    QTemporaryDir dir;
    const QString d = QStringLiteral("discovery"), onvif = QStringLiteral("onvif");
    auto faults = [](const char *key, QJsonValue v = true) { return QJsonObject{{QLatin1String(key), v}}; };
    const QString sitePath = writeSite(
        dir, QJsonArray{
                 camera("192.0.2.110", "00:12:41:00:01:10",
                        {{d, onvif}, {QStringLiteral("faults"), faults("probeNoOnvifScope")}}),
                 camera("192.0.2.111", "00:12:41:00:01:11",
                        {{d, onvif}, {QStringLiteral("faults"), faults("probeNoScopes")}}),
                 camera("192.0.2.112", "00:12:41:00:01:12",
                        {{d, onvif}, {QStringLiteral("faults"), faults("probeWsd2009")}}),
                 camera("192.0.2.113", "00:12:41:00:01:13",
                        {{d, QStringLiteral("search")}, {QStringLiteral("faults"), faults("searchRet", 102)}}),
                 camera("192.0.2.114", "00:12:41:00:01:14",
                        {{QStringLiteral("faults"), QJsonObject{{QStringLiteral("discoveryGarbage"), true},
                                                                {QStringLiteral("discoveryShort"), true}}}}),
                 camera("192.0.2.120", "00:12:41:00:01:20"),
             });
    NetnsSite site;
    QVERIFY2(site.up(), qPrintable(site.error()));
    QVERIFY2(site.startSimulator({QStringLiteral("--site"), sitePath}), qPrintable(site.error()));
    QVERIFY2(site.enterApp(), qPrintable(site.error()));

    DeviceSearcher searcher;
    Collector c(&searcher);
    search(searcher);
    // The last camera answers last to each request; one socket keeps the order, so once
    // its answers are through, so is everything the others sent.
    const QString last = QStringLiteral("192.0.2.120");
    QTRY_COMPARE_WITH_TIMEOUT(c.from(c.answers, last).size(), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(c.from(c.probes, last).size(), 1, 10000);
    QVERIFY(!site.waitForEvent(QStringLiteral("probe-matches"), {QStringLiteral("sent=5")}).isEmpty());

    // Scopes without onvif: the record comes, the camera is not listed.
    QCOMPARE(c.from(c.probes, QStringLiteral("192.0.2.110")).size(), 1);
    QVERIFY(!c.merged.rows.contains(QStringLiteral("192.0.2.110")));
    // No scopes, or the 2009 namespace: no record at all.
    QCOMPARE(c.from(c.probes, QStringLiteral("192.0.2.111")).size(), 0);
    QCOMPARE(c.from(c.probes, QStringLiteral("192.0.2.112")).size(), 0);
    // Ret other than 100: the tail stays in the values, as sent.
    const QList<Record> ret = c.from(c.answers, QStringLiteral("192.0.2.113"));
    QCOMPARE(ret.size(), 2);
    QCOMPARE(ret.first().value(QStringLiteral("Ret")), QStringLiteral("102"));
    QCOMPARE(ret.first().value(QStringLiteral("SessionID")), QStringLiteral("0x00000000 }\n"));
    QCOMPARE(ret.first().value(QStringLiteral("UseHSDownLoad")), QStringLiteral("false }"));
    QCOMPARE(ret.first().value(QStringLiteral("MAC")), QStringLiteral("00:12:41:00:01:13"));
    // Junk, half a ProbeMatch and short datagrams add nothing; the real answers still count.
    QCOMPARE(c.from(c.probes, QStringLiteral("192.0.2.114")).size(), 1);
    QCOMPARE(c.from(c.answers, QStringLiteral("192.0.2.114")).size(), 2);
    QCOMPARE(c.probes.size(), 3);
    QCOMPARE(c.answers.size(), 6);

    const QMap<QString, QString> expected{
        {QStringLiteral("192.0.2.113"), QStringLiteral("00-12-41-00-01-13")},
        {QStringLiteral("192.0.2.114"), QStringLiteral("00-12-41-00-01-14")},
        {QStringLiteral("192.0.2.120"), QStringLiteral("00-12-41-00-01-20")},
    };
    QVERIFY2(c.merged.rows == expected, qPrintable(c.merged.toString()));
}

void TestE2eCameraDiscovery::burstOfCamerasAllListed()
{
    KDC_REQUIRE_NETNS();
    const int count = 150;
    NetnsSite site({QStringLiteral("198.51.100.0/24")});
    QVERIFY2(site.up(), qPrintable(site.error()));
    QVERIFY2(site.startSimulator({QStringLiteral("--cameras"), QString::number(count), QStringLiteral("--camera-base"),
                                  QStringLiteral("198.51.100.50")}),
             qPrintable(site.error()));
    QVERIFY2(site.enterApp(), qPrintable(site.error()));

    DeviceSearcher searcher;
    Collector c(&searcher);
    search(searcher);
    QTRY_COMPARE_WITH_TIMEOUT(c.merged.rows.size(), count, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(c.probes.size(), count, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(c.answers.size(), 2 * count, 20000);
    // Each row's MAC agrees between the two mechanisms.
    Merged probeOnly, searchOnly;
    for (const Record &r : qAsConst(c.probes))
        probeOnly.addProbe(r);
    for (const Record &r : qAsConst(c.answers))
        searchOnly.addSearch(r);
    QCOMPARE(probeOnly.rows, searchOnly.rows);
    QCOMPARE(probeOnly.rows.size(), count);
}

QTEST_GUILESS_MAIN(TestE2eCameraDiscovery)
#include "tst_e2e_cameradiscovery.moc"
