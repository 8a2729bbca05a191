// The device list of a search, as the window and the listing without one both take it:
// each answer as a row of its own (the intercom record, the cameras' own search answer,
// the ProbeMatch), and the list that merges them by device.

#include "camerasearch/camerasearchcodec.h"
#include "discovery/devicelist.h"
#include "onvif/devicesearcher.h"
#include "onvif/probematchsamples.h"
#include "support/deviceanswers.h"
#include "support/testtext.h"

#include <QSignalSpy>
#include <QtTest>

using Mode = ListedDevice::Mode;
using Mechanism = ListedDevice::Mechanism;
using Added = DeviceList::Added;
using Answer = DeviceAnswer;

namespace {

// The fields a row is checked by, one text.
QString fields(const ListedDevice &d)
{
    // Mechanism goes in as its integer and the conflict MACs are left out, so hand-written rows
    // such as the probeMatch table's "camera|2||…" name the mechanism by number and carry exactly
    // nine fields.
    return QStringList{DeviceListing::modeName(d.mode),
                       QString::number(int(d.mechanism)),
                       d.model,
                       d.address,
                       d.mask,
                       d.gateway,
                       d.mac,
                       d.serial,
                       d.firmware}
        .join(QLatin1Char('|'));
}

// Builds the same mode|mechanism prefix that fields() writes, so a table gives only the rest,
// starting at the model; a leading "|" in that rest means an empty model.
QString expected(Mode mode, Mechanism mechanism, const char *rest)
{
    return DeviceListing::modeName(mode) + QLatin1Char('|') + QString::number(int(mechanism)) + QLatin1Char('|') +
           u(rest);
}

// Encodes the fields into a datagram and reads it back through classify, bodyText and splitAnswer,
// so each table row runs the codec's decoding as well as fromCameraSearch; sender is the address
// the answer came from.
CameraSearchAnswer searchAnswer(CameraSearch::AnswerKind form, const QList<CameraSearch::Field> &answerFields,
                                const char *sender)
{
    const QByteArray datagram = CameraSearch::encodeAnswer(form, answerFields);
    return CameraSearch::splitAnswer(CameraSearch::classify(datagram), CameraSearch::bodyText(datagram), u(sender));
}

// A name/value pair for the camera search codec, kept short so the tables stay readable.
CameraSearch::Field f(const char *name, const char *value)
{
    return {u(name), u(value)};
}

// A row as the listing prints it, conflict mark included.
QString listed(const ListedDevice &d)
{
    // Unlike fields(), drops the mechanism and ends with the conflict MACs joined by spaces, so a
    // row in the merge table that ends in "|" has no conflict.
    return QStringList{
        DeviceListing::modeName(d.mode),      d.model, d.address, d.mask, d.gateway, d.mac, d.serial, d.firmware,
        d.conflictMacs.join(QLatin1Char(' '))}
        .join(QLatin1Char('|'));
}

} // namespace

class TestDeviceList : public QObject
{
    Q_OBJECT
private slots:
    void intercom_data();
    void intercom();
    void cameraSearchAnswer_data();
    void cameraSearchAnswer();
    void probeMatch_data();
    void probeMatch();
    void merge_data();
    void merge();
    void cameraRowLearnsFromTheOtherSearch();
    void macFromTheCameraMovesConflictMarks();
    void newSearchStartsAfresh();
};

// All three senders expect the same row, so the sender never changes what the intercom row shows.
void TestDeviceList::intercom_data()
{
    QTest::addColumn<QString>("sender");
    QTest::newRow("answered from its address") << QStringLiteral("192.168.1.20");
    QTest::newRow("answered from another address") << QStringLiteral("192.168.1.99");
    QTest::newRow("sender unknown") << QString();
}

void TestDeviceList::intercom()
{
    QFETCH(QString, sender);
    Ukdcp::DeviceRecord record;
    record.info = sampleIntercom();
    // Only a non-empty sender is set; the unknown case leaves record.sender as a default
    // QHostAddress.
    if (!sender.isEmpty())
        record.sender = QHostAddress(sender);
    // The row: the address the device gives, the MAC in pairs joined by "-".
    QCOMPARE(fields(DeviceList::fromIntercom(record)),
             expected(Mode::Intercom, Mechanism::Ukdcp,
                      "VKA.IP R4|192.168.1.20|255.255.255.0|192.168.1.1|00-1a-2b-3c-4d-5e|SN123|1.02.7"));
}

void TestDeviceList::cameraSearchAnswer_data()
{
    QTest::addColumn<CameraSearchAnswer>("answer");
    QTest::addColumn<QString>("row");
    // The answer every row starts from; only SoftWareVersion is missing, so the firmware column
    // stays empty unless a row adds it.
    const QList<CameraSearch::Field> full{f("GateWay", "0x010200C0"), f("HostIP", "0x640200C0"),
                                          f("MAC", "00:12:41:6a:00:01"), f("SN", "CAM0001"),
                                          f("Submask", "0x00FFFFFF")};
    const QString row = expected(Mode::Camera, Mechanism::CameraSearch,
                                 "|192.0.2.100|255.255.255.0|192.0.2.1|00-12-41-6a-00-01|CAM0001|");
    // Both answer forms carry the same fields and must give the same row, so the form never
    // reaches the row.
    QTest::newRow("form A") << searchAnswer(CameraSearch::AnswerKind::FormA, full, "192.0.2.100") << row;
    QTest::newRow("form B") << searchAnswer(CameraSearch::AnswerKind::FormB, full, "192.0.2.100") << row;
    QTest::newRow("with firmware") << searchAnswer(CameraSearch::AnswerKind::FormA,
                                                   full + QList<CameraSearch::Field>{f("SoftWareVersion", "V4.03.R11")},
                                                   "192.0.2.100")
                                   << expected(
                                          Mode::Camera, Mechanism::CameraSearch,
                                          "|192.0.2.100|255.255.255.0|192.0.2.1|00-12-41-6a-00-01|CAM0001|V4.03.R11");
    // The camera is listed where the answer came from, not where it says it is.
    QTest::newRow("answer names another address")
        << searchAnswer(CameraSearch::AnswerKind::FormA, full, "192.0.2.150")
        << expected(Mode::Camera, Mechanism::CameraSearch,
                    "|192.0.2.150|255.255.255.0|192.0.2.1|00-12-41-6a-00-01|CAM0001|");
    QTest::newRow("sender unknown: the answer's address")
        << CameraSearchAnswer{QString(), {{u("HostIP"), u("0x650200C0")}, {u("MAC"), u("00:12:41:6a:00:02")}}}
        << expected(Mode::Camera, Mechanism::CameraSearch, "|192.0.2.101|||00-12-41-6a-00-02||");
    // A dotted GateWay and the non-hex Submask "0xZZ" are not address words, so both come out
    // empty instead of failing the answer; the address still comes from the sender.
    QTest::newRow("fields missing or not address words")
        << searchAnswer(CameraSearch::AnswerKind::FormA,
                        {f("GateWay", "192.0.2.1"), f("MAC", "00:12:41:6a:00:03"), f("Submask", "0xZZ")}, "192.0.2.102")
        << expected(Mode::Camera, Mechanism::CameraSearch, "|192.0.2.102|||00-12-41-6a-00-03||");
}

void TestDeviceList::cameraSearchAnswer()
{
    QFETCH(CameraSearchAnswer, answer);
    QFETCH(QString, row);
    QCOMPARE(fields(DeviceList::fromCameraSearch(answer)), row);
}

// The template is a camera row with mechanism 2, no model, mask, gateway, serial or firmware, and
// only the MAC put in by arg().
void TestDeviceList::probeMatch_data()
{
    QTest::addColumn<QString>("match");
    QTest::addColumn<QString>("row"); // empty: not listed
    const QString camera = QStringLiteral("camera|2||192.0.2.100|||%1||");
    QTest::newRow("MAC at the end of the endpoint")
        << Samples::match(Samples::Address, Samples::Scopes, Samples::XAddrs)
        << camera.arg(QLatin1String("00-12-41-00-00-01"));
    // A tail whose bytes are joined by colons is read as well and still listed with dashes.
    QTest::newRow("MAC with colons") << Samples::match(
                                            QStringLiteral("urn:uuid:2419d68a-2dd2-21b2-a205-00:12:41:00:00:02"),
                                            Samples::Scopes, Samples::XAddrs)
                                     << camera.arg(QLatin1String("00-12-41-00-00-02"));
    // Only the first service address is used; the listed address has neither the port 8080 nor the
    // IPv6 address of the second one.
    QTest::newRow("first of several service addresses, port dropped")
        << Samples::match(Samples::Address, Samples::Scopes,
                          QStringLiteral("http://192.0.2.100:8080/onvif/device_service http://[2001:db8::1]/onvif"))
        << camera.arg(QLatin1String("00-12-41-00-00-01"));
    // No ONVIF scope: the empty row expects fromProbeMatch to return nothing.
    QTest::newRow("no onvif scope") << Samples::match(Samples::Address, QStringLiteral("urn:kvarel:type:camera"),
                                                      Samples::XAddrs)
                                    << QString();
}

void TestDeviceList::probeMatch()
{
    QFETCH(QString, match);
    QFETCH(QString, row);
    const ONVIF::ProbeMatch parsed = ONVIF::DeviceSearcher::readProbeMatch(Samples::probeMatch(match).toUtf8(),
                                                                           QHostAddress(QStringLiteral("192.0.2.100")));
    const std::optional<ListedDevice> device = DeviceList::fromProbeMatch(parsed);
    if (row.isEmpty()) {
        QVERIFY(!device);
        return;
    }
    QVERIFY(device);
    QCOMPARE(fields(*device), row);
}

void TestDeviceList::merge_data()
{
    QTest::addColumn<QList<Answer>>("answers");
    // Outcomes are kept as ints so that QCOMPARE on QList<int> can print both lists when they
    // differ.
    QTest::addColumn<QList<int>>("outcomes"); // Added, one an answer
    // Counts run apart for intercoms and cameras and a repeat gets 0: in the sorting row the
    // answers number 1, 2, 1, 2, 3, 3.
    QTest::addColumn<QList<int>>("numbers");  // the answer's number among its kind
    QTest::addColumn<QStringList>("rows");    // devices(): the listing's order

    const int repeat = int(Added::Repeat), notListed = int(Added::NotListed), merged = int(Added::Merged),
              newRow = int(Added::NewRow);
    // r4 is the start of every intercom row from anIntercom; block is the mask and gateway every
    // search answer carries.
    const QString r4 = u("intercom|VKA.IP R4|");
    const QString block = u("|255.255.255.0|192.0.2.1|");

    QTest::newRow("an intercom answering again")
        << QList<Answer>{anIntercom("192.0.2.10", "001a2b000001"), anIntercom("192.0.2.10", "001a2b000001")}
        << QList<int>{newRow, repeat} << QList<int>{1, 0}
        << QStringList{r4 + u("192.0.2.10|255.255.255.0|192.168.1.1|00-1a-2b-00-00-01|SN123|1.02.7|")};
    // The first answer of a device stands: its second, other one changes nothing.
    QTest::newRow("the first answer stands")
        << QList<Answer>{anIntercom("192.0.2.10", "001a2b000001"),
                         anIntercom("192.0.2.10", "001a2b000001", Ukdcp::ModelLrbIpM1)}
        << QList<int>{newRow, repeat} << QList<int>{1, 0}
        << QStringList{r4 + u("192.0.2.10|255.255.255.0|192.168.1.1|00-1a-2b-00-00-01|SN123|1.02.7|")};
    QTest::newRow("devices sharing an address, each marked")
        << QList<Answer>{anIntercom("192.0.2.50", "001a2b0000a1"), anIntercom("192.0.2.50", "001a2b0000a2"),
                         anIntercom("192.0.2.11", "001a2b0000b1"), anIntercom("192.0.2.50", "001a2b0000a1"),
                         anIntercom("192.0.2.50", "001a2b0000a3")}
        << QList<int>{newRow, newRow, newRow, repeat, newRow} << QList<int>{1, 2, 3, 0, 4}
        << QStringList{r4 + u("192.0.2.11|255.255.255.0|192.168.1.1|00-1a-2b-00-00-b1|SN123|1.02.7|"),
                       r4 + u("192.0.2.50|255.255.255.0|192.168.1.1|00-1a-2b-00-00-a1|SN123|1.02.7|00-1a-2b-00-00-a2 "
                              "00-1a-2b-00-00-a3"),
                       r4 + u("192.0.2.50|255.255.255.0|192.168.1.1|00-1a-2b-00-00-a2|SN123|1.02.7|00-1a-2b-00-00-a1 "
                              "00-1a-2b-00-00-a3"),
                       r4 + u("192.0.2.50|255.255.255.0|192.168.1.1|00-1a-2b-00-00-a3|SN123|1.02.7|00-1a-2b-00-00-a1 "
                              "00-1a-2b-00-00-a2")};
    // A camera that answers both searches is one row; the search answer fills in what the
    // ProbeMatch lacks, whichever came first.
    QTest::newRow("camera: probe, then search")
        << QList<Answer>{aProbe("192.0.2.100", "urn:uuid:x-001241000001"), aSearch("192.0.2.100", "00:12:41:00:00:01")}
        << QList<int>{newRow, merged} << QList<int>{1, 1}
        << QStringList{u("camera||192.0.2.100") + block + u("00-12-41-00-00-01|CAM0001|V4|")};
    // Same device from the other side: the row keeps the search answer's MAC, written with colons
    // and turned to dashes, and comes out as in the row before.
    QTest::newRow("camera: search, then probe")
        << QList<Answer>{aSearch("192.0.2.100", "00:12:41:00:00:01"), aProbe("192.0.2.100", "urn:uuid:x-001241000001")}
        << QList<int>{newRow, merged} << QList<int>{1, 1}
        << QStringList{u("camera||192.0.2.100") + block + u("00:12:41:00:00:01|CAM0001|V4|").replace(u(":"), u("-"))};
    // The endpoint's short tail is no full MAC, so the search answer at the same address merges
    // into the probe's row and its MAC replaces the tail.
    QTest::newRow("camera: endpoint without a MAC")
        << QList<Answer>{aProbe("192.0.2.100", "urn:uuid:2419d68a-2dd2-21b2-a205-0012"),
                         aSearch("192.0.2.100", "00:12:41:00:00:05")}
        << QList<int>{newRow, merged} << QList<int>{1, 1}
        << QStringList{u("camera||192.0.2.100") + block + u("00-12-41-00-00-05|CAM0001|V4|")};
    // Two full MACs at one address are two devices: the probe's row has only address and MAC, and
    // each row marks the other.
    QTest::newRow("camera: another MAC is another device")
        << QList<Answer>{aSearch("192.0.2.105", "00:12:41:00:00:05"), aProbe("192.0.2.105", "urn:uuid:x-0012410000aa")}
        << QList<int>{newRow, newRow} << QList<int>{1, 1}
        << QStringList{u("camera||192.0.2.105") + block + u("00-12-41-00-00-05|CAM0001|V4|00-12-41-00-00-aa"),
                       u("camera||192.0.2.105|||00-12-41-00-00-aa|||00-12-41-00-00-05")};
    // The second search answer, with serial "X", is a repeat and changes nothing; the probe merges
    // with number 1, and its second copy is a repeat.
    QTest::newRow("camera: repeats by address and MAC")
        << QList<Answer>{aSearch("192.0.2.100", "00:12:41:00:00:01"), aSearch("192.0.2.100", "00:12:41:00:00:01", "X"),
                         aProbe("192.0.2.100", "urn:uuid:x-001241000001"),
                         aProbe("192.0.2.100", "urn:uuid:x-001241000001")}
        << QList<int>{newRow, repeat, merged, repeat} << QList<int>{1, 0, 1, 0}
        << QStringList{u("camera||192.0.2.100") + block + u("00-12-41-00-00-01|CAM0001|V4|")};
    // Only a ProbeMatch that names ONVIF among its scopes is listed; it counts among the
    // answers all the same.
    QTest::newRow("scope filter") << QList<Answer>{aProbe("192.0.2.102", "urn:uuid:x-001241000002", "ONVIF://other"),
                                                   aProbe("192.0.2.102", "urn:uuid:x-001241000002"),
                                                   aProbe("192.0.2.103", "urn:uuid:x-001241000003")}
                                  << QList<int>{notListed, repeat, newRow} << QList<int>{1, 0, 2}
                                  << QStringList{u("camera||192.0.2.103|||00-12-41-00-00-03|||")};
    // With an empty sender the row's address comes from HostIP 0x650200C0, that is 192.0.2.101.
    QTest::newRow("address fallback: the answer's own address")
        << QList<Answer>{aSearch("", "00:12:41:00:00:07", "CAM7", "0x650200C0")} << QList<int>{newRow} << QList<int>{1}
        << QStringList{u("camera||192.0.2.101") + block + u("00-12-41-00-00-07|CAM7|V4|")};
    // An intercom and a camera on one address are a conflict as well; the marks name the
    // others in the order they answered.
    QTest::newRow("sorted by address as a number, intercoms first, then by MAC")
        << QList<Answer>{aSearch("192.0.2.100", "00:12:41:00:00:64"), aSearch("192.0.2.20", "00:12:41:00:00:14"),
                         anIntercom("192.0.2.100", "001a2b000002"),   anIntercom("192.0.2.3", "001a2b000001"),
                         aSearch("192.0.2.3", "00:12:41:00:00:03"),   anIntercom("192.0.2.100", "001a2b000001")}
        << QList<int>{newRow, newRow, newRow, newRow, newRow, newRow} << QList<int>{1, 2, 1, 2, 3, 3}
        << QStringList{r4 + u("192.0.2.3|255.255.255.0|192.168.1.1|00-1a-2b-00-00-01|SN123|1.02.7|00-12-41-00-00-03"),
                       r4 + u("192.0.2.100|255.255.255.0|192.168.1.1|00-1a-2b-00-00-01|SN123|1.02.7|00-12-41-00-00-64 "
                              "00-1a-2b-00-00-02"),
                       r4 + u("192.0.2.100|255.255.255.0|192.168.1.1|00-1a-2b-00-00-02|SN123|1.02.7|00-12-41-00-00-64 "
                              "00-1a-2b-00-00-01"),
                       u("camera||192.0.2.3") + block + u("00-12-41-00-00-03|CAM0001|V4|00-1a-2b-00-00-01"),
                       u("camera||192.0.2.20") + block + u("00-12-41-00-00-14|CAM0001|V4|"),
                       u("camera||192.0.2.100") + block +
                           u("00-12-41-00-00-64|CAM0001|V4|00-1a-2b-00-00-02 00-1a-2b-00-00-01")};
}

void TestDeviceList::merge()
{
    QFETCH(QList<Answer>, answers);
    QFETCH(QList<int>, outcomes);
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, rows);
    DeviceList list;
    // A fixed moment with a one-hour offset; each listed row must carry exactly this value.
    const QDateTime searchTime(QDate(2026, 12, 13), QTime(10, 0), Qt::OffsetFromUTC, 3600);
    // clear() comes before the spy, so rowAdded counts only the rows that the answers add.
    list.clear(searchTime);
    QSignalSpy added(&list, &DeviceList::rowAdded);
    QList<int> got;
    QList<int> gotNumbers;
    for (const Answer &a : qAsConst(answers)) {
        const DeviceList::Outcome outcome = a.addTo(list);
        got << int(outcome.added);
        gotNumbers << outcome.number;
        // Only NewRow and Merged name a row, so only they are checked against the range 0 to
        // count-1.
        if (outcome.added == Added::NewRow || outcome.added == Added::Merged)
            QVERIFY(outcome.row >= 0 && outcome.row < list.count());
    }
    QCOMPARE(got, outcomes);
    QCOMPARE(gotNumbers, numbers);
    // One rowAdded for each final row: Merged, Repeat and NotListed never emit it.
    QCOMPARE(added.count(), rows.size());
    QCOMPARE(list.count(), rows.size());
    QStringList listedRows;
    const QList<ListedDevice> devices = list.devices();
    for (const ListedDevice &d : devices) {
        listedRows << listed(d);
        QCOMPARE(d.searchTime, searchTime);
    }
    QCOMPARE(listedRows, rows);
}

// What a camera row knows besides its listed fields: the device service and endpoint of
// its ProbeMatch, whether it answered the search, where its MAC came from.
void TestDeviceList::cameraRowLearnsFromTheOtherSearch()
{
    DeviceList list;
    QSignalSpy changed(&list, &DeviceList::rowChanged);
    // No clear() first: a fresh list takes answers as they are. A search answer gives a row with
    // MAC origin SearchAnswer and no service address yet.
    QCOMPARE(int(list.addCameraSearchAnswer(aSearch("192.0.2.100", "00:12:41:00:00:01").search).added),
             int(Added::NewRow));
    QCOMPARE(list.entry(0).macOrigin, DeviceListEntry::MacOrigin::SearchAnswer);
    QVERIFY(list.entry(0).answersSearch);
    QVERIFY(list.entry(0).serviceAddress.isEmpty());
    // The probe merges into row 0, adding its service address and endpoint, while the MAC stays
    // the one from the search answer.
    list.addProbeMatch(aProbe("192.0.2.100", "urn:uuid:x-001241000001").probe);
    QCOMPARE(list.entry(0).serviceAddress, u("http://192.0.2.100:8899/onvif/device_service"));
    QCOMPARE(list.entry(0).endpoint, u("urn:uuid:x-001241000001"));
    QCOMPARE(list.entry(0).macOrigin, DeviceListEntry::MacOrigin::SearchAnswer);
    QVERIFY(changed.count() >= 1);
    // rowChanged carries the changed row's index as its first argument.
    QCOMPARE(changed.last().first().toInt(), 0);

    // A row found by the probe takes the MAC of the search answer: the endpoint reference
    // need not hold it.
    DeviceList other;
    // The endpoint's tail "0012" is taken as MAC "00-12", marked as coming from the endpoint.
    other.addProbeMatch(aProbe("192.0.2.101", "urn:uuid:2419d68a-2dd2-21b2-a205-0012").probe);
    QCOMPARE(other.entry(0).device.mac, u("00-12"));
    QCOMPARE(other.entry(0).macOrigin, DeviceListEntry::MacOrigin::Endpoint);
    QVERIFY(!other.entry(0).answersSearch);
    // The search answer at the same address replaces the guessed MAC and its origin, but keeps the
    // probe's endpoint.
    other.addCameraSearchAnswer(aSearch("192.0.2.101", "00:12:41:00:00:05").search);
    QCOMPARE(other.entry(0).device.mac, u("00-12-41-00-00-05"));
    QCOMPARE(other.entry(0).macOrigin, DeviceListEntry::MacOrigin::SearchAnswer);
    QVERIFY(other.entry(0).answersSearch);
    QCOMPARE(other.entry(0).endpoint, u("urn:uuid:2419d68a-2dd2-21b2-a205-0012"));
}

// After a login the camera's own MAC replaces the guessed one, and the rows sharing its
// address name it from then on.
void TestDeviceList::macFromTheCameraMovesConflictMarks()
{
    DeviceList list;
    list.addProbeMatch(aProbe("192.0.2.100", "urn:uuid:x-0000000000aa").probe);
    // The second probe at the same address names both MACs sharing it, in the order they answered.
    const DeviceList::Outcome second = list.addProbeMatch(aProbe("192.0.2.100", "urn:uuid:x-0000000000bb").probe);
    QCOMPARE(second.sharedAddressMacs, (QStringList{u("00-00-00-00-00-aa"), u("00-00-00-00-00-bb")}));
    // Row 1's conflict mark now names the new MAC instead of …aa, while row 0 still names …bb.
    list.setCameraMac(0, u("00-12-41-00-00-01"));
    QCOMPARE(list.entry(0).device.mac, u("00-12-41-00-00-01"));
    QCOMPARE(list.entry(0).macOrigin, DeviceListEntry::MacOrigin::Camera);
    QCOMPARE(list.entry(1).device.conflictMacs, QStringList{u("00-12-41-00-00-01")});
    QCOMPARE(list.entry(0).device.conflictMacs, QStringList{u("00-00-00-00-00-bb")});
    // An index with no row is ignored, without error and without adding a row.
    list.setCameraMac(7, u("00-12-41-00-00-02")); // no such row: nothing happens
    QCOMPARE(list.count(), 2);
}

void TestDeviceList::newSearchStartsAfresh()
{
    DeviceList list;
    QSignalSpy aboutToClear(&list, &DeviceList::aboutToClear);
    QSignalSpy cleared(&list, &DeviceList::cleared);
    const Answer a = anIntercom("192.0.2.10", "001a2b000001");
    QCOMPARE(int(a.addTo(list).added), int(Added::NewRow));
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    // clear() emits aboutToClear and cleared once each, empties the list and takes the new search
    // time.
    list.clear(later);
    QCOMPARE(aboutToClear.count(), 1);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.searchTime(), later);
    // The repeat of the last search is a new answer of this one.
    const DeviceList::Outcome again = a.addTo(list);
    QCOMPARE(int(again.added), int(Added::NewRow));
    QCOMPARE(again.number, 1);
    QCOMPARE(list.devices().first().searchTime, later);
}

QTEST_GUILESS_MAIN(TestDeviceList)
#include "tst_devicelist.moc"
