// The device list as it leaves the program: which answers are one device, and the CSV,
// JSON and table forms (merging and conflict marks: tst_devicelist).

#include "discovery/devicelisting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

using Mode = ListedDevice::Mode;
using Mechanism = ListedDevice::Mechanism;
Q_DECLARE_METATYPE(Mechanism)

namespace {

// Ukdcp answers are intercoms and all other mechanisms cameras; address, MAC and serial are read
// as Latin-1, and every other field stays default.
ListedDevice answer(Mechanism mechanism, const char *address, const char *mac, const char *serial = "")
{
    ListedDevice d;
    d.mode = mechanism == Mechanism::Ukdcp ? Mode::Intercom : Mode::Camera;
    d.mechanism = mechanism;
    d.address = QString::fromLatin1(address);
    d.mac = QString::fromLatin1(mac);
    d.serial = QString::fromLatin1(serial);
    return d;
}

} // namespace

class TestDeviceListing : public QObject
{
    Q_OBJECT
private slots:
    void canonicalMac_data();
    void canonicalMac();
    void differentDevices_data();
    void differentDevices();
    void csvForASpreadsheet();
    void jsonCarriesEveryField();
    void tableIsAligned();
};

// The canonical form is six lowercase byte pairs joined by colons; surrounding blanks are dropped,
// and anything else, with fewer bytes or non-hex digits, gives an empty string instead of an
// error.
void TestDeviceListing::canonicalMac_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mac");
    QTest::newRow("colons") << "00:12:41:AB:cd:09"
                            << "00:12:41:ab:cd:09";
    QTest::newRow("dashes") << "00-1A-2B-00-00-01"
                            << "00:1a:2b:00:00:01";
    QTest::newRow("bare hex") << "001241abcd09"
                              << "00:12:41:ab:cd:09";
    QTest::newRow("blanks around") << " 00:12:41:00:00:01 "
                                   << "00:12:41:00:00:01";
    QTest::newRow("endpoint address") << "urn:uuid:2419d68a-2dd2-21b2-a205"
                                      << "";
    QTest::newRow("five bytes") << "00:12:41:00:00"
                                << "";
    // Colons and dashes may be mixed within one MAC and still give the colon form.
    QTest::newRow("mixed separators are a MAC") << "00:12-41:00-00:01"
                                                << "00:12:41:00:00:01";
    QTest::newRow("not hex") << "00:12:41:00:00:0g"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDeviceListing::canonicalMac()
{
    QFETCH(QString, text);
    QFETCH(QString, mac);
    QCOMPARE(DeviceListing::canonicalMac(text), mac);
}

void TestDeviceListing::differentDevices_data()
{
    QTest::addColumn<Mechanism>("mechanismA");
    QTest::addColumn<QString>("macA");
    QTest::addColumn<Mechanism>("mechanismB");
    QTest::addColumn<QString>("macB");
    QTest::addColumn<bool>("different");

    // One-letter names keep each table row on one line.
    const Mechanism u = Mechanism::Ukdcp, s = Mechanism::CameraSearch, w = Mechanism::WsDiscovery;
    QTest::newRow("two intercoms") << u << "00:1a:2b:00:00:01" << u << "00:1a:2b:00:00:02" << true;
    // Same MAC in another case and with dashes: after canonicalMac they are equal, so one device.
    QTest::newRow("one intercom twice") << u << "00:1a:2b:00:00:01" << u << "00-1A-2B-00-00-01" << false;
    QTest::newRow("two search answers") << s << "00:12:41:00:00:01" << s << "00:12:41:00:00:02" << true;
    // Neither endpoint is a MAC, yet two probe matches are still two devices when their texts
    // differ.
    QTest::newRow("two probe matches, odd endpoints") << w << "uuid-a" << w << "uuid-b" << true;
    QTest::newRow("one camera, both mechanisms") << s << "00:12:41:00:00:01" << w << "00-12-41-00-00-01" << false;
    // Across the two camera mechanisms an endpoint without a MAC does not separate, so the search
    // answer and the probe are one device.
    QTest::newRow("both mechanisms, endpoint without a MAC") << s << "00:12:41:00:00:01" << w << "uuid-a" << false;
    QTest::newRow("both mechanisms, two MACs") << s << "00:12:41:00:00:01" << w << "00-12-41-00-00-02" << true;
}

void TestDeviceListing::differentDevices()
{
    QFETCH(Mechanism, mechanismA);
    QFETCH(QString, macA);
    QFETCH(Mechanism, mechanismB);
    QFETCH(QString, macB);
    QFETCH(bool, different);
    ListedDevice a = answer(mechanismA, "192.0.2.10", "");
    // Both answers share one address so that only mechanism and MAC decide; the MACs are set
    // afterwards, unchanged by answer().
    ListedDevice b = answer(mechanismB, "192.0.2.10", "");
    a.mac = macA;
    b.mac = macB;
    QCOMPARE(DeviceListing::differentDevices(a, b), different);
    // Checked in both orders, since the result must not depend on which answer came first.
    QCOMPARE(DeviceListing::differentDevices(b, a), different);
}

void TestDeviceListing::csvForASpreadsheet()
{
    ListedDevice d = answer(Mechanism::Ukdcp, "192.0.2.10", "00:1a:2b:00:00:01", "R1");
    d.model = QStringLiteral("VKA.IP; \"wejście\" główne");
    d.conflictMacs = QStringList{QStringLiteral("00:1a:2b:00:00:02"), QStringLiteral("00:1a:2b:00:00:03")};
    d.searchTime = QDateTime(QDate(2026, 12, 13), QTime(7, 30, 0), Qt::UTC);
    const QByteArray csv = DeviceListing::toCsv({d});
    // The file opens with the UTF-8 byte order mark, so a spreadsheet reads "ą" and "ó" right,
    // then a header with ";" between fields and CRLF line ends.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                           "mode;model;address;mask;gateway;mac;serial;firmware;conflict;searchTime\r\n"));
    // mid(3) skips the three-byte mark; part 1 is the first data line, after the header.
    const QString line = QString::fromUtf8(csv.mid(3)).split(QStringLiteral("\r\n")).at(1);
    // The model holds ";" and quotes, so it is quoted with its quotes doubled; empty mask, gateway
    // and firmware stay empty, conflict MACs are joined by a space, and UTC is written with "Z".
    QCOMPARE(line, QString::fromUtf8("intercom;\"VKA.IP; \"\"wejście\"\" główne\";192.0.2.10;;;00:1a:2b:00:00:01;R1;;"
                                     "00:1a:2b:00:00:02 00:1a:2b:00:00:03;2026-12-13T07:30:00Z"));
    QVERIFY(csv.endsWith("\r\n"));

    // The window and the listing take the time of the search as local time: it is written
    // with its offset, so that the file names the moment wherever it is read.
    d.searchTime = QDateTime(QDate(2026, 12, 13), QTime(8, 30, 0), Qt::LocalTime);
    // section(-1) takes the last field, the search time.
    const QString written = QString::fromUtf8(DeviceListing::toCsv({d}).mid(3))
                                .split(QStringLiteral("\r\n"))
                                .at(1)
                                .section(QLatin1Char(';'), -1);
    // The hour is left open because the offset depends on the time zone of the machine running the
    // test.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^2026-12-13T\\d\\d:30:00([+-]\\d\\d:\\d\\d|Z)$")).match(written).hasMatch(),
        qPrintable(written));
    // Reading the text back must give the same moment as the local time written.
    QCOMPARE(QDateTime::fromString(written, Qt::ISODate), d.searchTime);
}

void TestDeviceListing::jsonCarriesEveryField()
{
    ListedDevice d = answer(Mechanism::CameraSearch, "192.0.2.100", "00:12:41:00:00:01", "SN1");
    d.mask = QStringLiteral("255.255.255.0");
    d.gateway = QStringLiteral("192.0.2.1");
    d.firmware = QStringLiteral("V5.00");
    d.conflictMacs = QStringList{QStringLiteral("00:12:41:00:00:02")};
    // A default ListedDevice is serialised too, so a device with no conflicts still gets a
    // "conflict" key holding an empty array.
    const QJsonArray array = QJsonDocument::fromJson(DeviceListing::toJson({d, ListedDevice()})).array();
    QCOMPARE(array.size(), 2);
    const QJsonObject o = array.first().toObject();
    QCOMPARE(o.value(QStringLiteral("mode")).toString(), QStringLiteral("camera"));
    QCOMPARE(o.value(QStringLiteral("address")).toString(), QStringLiteral("192.0.2.100"));
    QCOMPARE(o.value(QStringLiteral("mask")).toString(), QStringLiteral("255.255.255.0"));
    QCOMPARE(o.value(QStringLiteral("gateway")).toString(), QStringLiteral("192.0.2.1"));
    QCOMPARE(o.value(QStringLiteral("mac")).toString(), QStringLiteral("00:12:41:00:00:01"));
    QCOMPARE(o.value(QStringLiteral("serial")).toString(), QStringLiteral("SN1"));
    QCOMPARE(o.value(QStringLiteral("firmware")).toString(), QStringLiteral("V5.00"));
    QCOMPARE(o.value(QStringLiteral("conflict")).toArray(), QJsonArray{QStringLiteral("00:12:41:00:00:02")});
    QVERIFY(array.at(1).toObject().value(QStringLiteral("conflict")).toArray().isEmpty());
}

void TestDeviceListing::tableIsAligned()
{
    const QString table = DeviceListing::toTable({answer(Mechanism::Ukdcp, "192.0.2.10", "00:1a:2b:00:00:01"),
                                                  answer(Mechanism::WsDiscovery, "198.51.100.200", "x")});
    // SkipEmptyParts drops the empty part after the final newline, leaving the header and the two
    // rows.
    const QStringList lines = table.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].startsWith(QStringLiteral("MODE")));
    // Every row's address starts in the same column as the header's.
    const int column = lines[0].indexOf(QStringLiteral("ADDRESS"));
    // The addresses differ in length (10 and 14 characters), so equal columns show that the table
    // is padded.
    QCOMPARE(lines[1].indexOf(QStringLiteral("192.0.2.10")), column);
    QCOMPARE(lines[2].indexOf(QStringLiteral("198.51.100.200")), column);
}

QTEST_GUILESS_MAIN(TestDeviceListing)
#include "tst_devicelisting.moc"
