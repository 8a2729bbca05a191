// The window's export and the listing without a window, for the same answers: the window
// shows the device list through its model and the filter proxy and exports the rows it
// shows; the listing prints the list itself. With no filter set the two are the same bytes.

#include "app/devicefiltermodel.h"
#include "discovery/devicelist.h"
#include "discovery/devicelisting.h"
#include "discovery/devicelistmodel.h"
#include "discovery/devicelistroles.h"
#include "support/deviceanswers.h"

#include <QtTest>

class TestDeviceListExport : public QObject
{
    Q_OBJECT
private slots:
    void sameAsListing_data();
    void sameAsListing();
    void filteredExportHoldsTheRowsShown();
};

// The sets hold repeated addresses, one intercom answer given twice, cameras reported by both
// probe and search in either order, and a search answer with no sender. Merging, conflicts and
// sorting are therefore exercised in both paths.
void TestDeviceListExport::sameAsListing_data()
{
    QTest::addColumn<QList<DeviceAnswer>>("answers");
    QTest::newRow("intercoms sharing an address")
        << QList<DeviceAnswer>{anIntercom("192.0.2.50", "001a2b0000a2", Ukdcp::ModelLrbIpM1),
                               anIntercom("192.0.2.100", "001a2b0000c1"), anIntercom("192.0.2.9", "001a2b0000b1"),
                               anIntercom("192.0.2.50", "001a2b0000a1"), anIntercom("192.0.2.50", "001a2b0000a2")};
    QTest::newRow("cameras found both ways")
        << QList<DeviceAnswer>{aProbe("192.0.2.100", "urn:uuid:x-001241000001"),
                               aSearch("192.0.2.20", "00:12:41:00:00:02"),
                               aSearch("192.0.2.100", "00:12:41:00:00:01"),
                               aProbe("192.0.2.3", "urn:uuid:2419d68a-2dd2-21b2-a205-0012"),
                               aSearch("192.0.2.3", "00:12:41:00:00:03"),
                               aProbe("192.0.2.20", "urn:uuid:x-0012410000aa"),
                               aProbe("192.0.2.7", "urn:uuid:x-001241000007", "urn:other")};
    QTest::newRow("cameras, search first, one without its sender") << QList<DeviceAnswer>{
        aSearch("192.0.2.100", "00:12:41:00:00:01"), aProbe("192.0.2.100", "urn:uuid:x-001241000001"),
        aSearch("", "00:12:41:00:00:09", "CAM9", "0x090200C0")};
}

void TestDeviceListExport::sameAsListing()
{
    QFETCH(QList<DeviceAnswer>, answers);
    const QDateTime searchTime = QDateTime::currentDateTime();

    // Both lists are cleared with the same search time, so nothing in the output depends on when
    // each one was started.
    DeviceList listing;
    listing.clear(searchTime);
    DeviceListModel model;
    model.list()->clear(searchTime);
    DeviceFilterModel shown;
    shown.setSourceModel(&model);
    // The proxy sorts on column 0 in ascending order, as the window does. Its rows must then come
    // in the order listing.devices() returns, as the loop below checks row by row.
    shown.sort(0, Qt::AscendingOrder);
    // Each answer goes into both lists in the same order, so duplicates are merged alike in both.
    for (const DeviceAnswer &a : qAsConst(answers)) {
        a.addTo(listing);
        a.addTo(*model.list());
    }
    QCOMPARE(shown.rowCount(), listing.count());

    const QList<ListedDevice> printed = listing.devices();
    // listedDevices reads the rows through the proxy, so the export follows the proxy's order and
    // filter.
    const QList<ListedDevice> exported = DeviceListModel::listedDevices(&shown);
    QCOMPARE(DeviceListing::toCsv(exported), DeviceListing::toCsv(printed));
    QCOMPARE(DeviceListing::toJson(exported), DeviceListing::toJson(printed));
    QCOMPARE(DeviceListing::toTable(exported), DeviceListing::toTable(printed));
    // And the rows the window draws are the rows it exports.
    for (int r = 0; r < shown.rowCount(); ++r) {
        const QModelIndex row = shown.index(r, 0);
        QCOMPARE(row.data().toString(), printed.at(r).address);
        QCOMPARE(row.data(DeviceListRole::Mac).toString(), printed.at(r).mac);
        QCOMPARE(row.data(DeviceListRole::Conflicts).toStringList(), printed.at(r).conflictMacs);
    }
}

// The model's list isn't cleared first; it is used as the model starts it.
void TestDeviceListExport::filteredExportHoldsTheRowsShown()
{
    DeviceListModel model;
    DeviceFilterModel shown;
    shown.setSourceModel(&model);
    shown.sort(0, Qt::AscendingOrder);
    for (const DeviceAnswer &a : {anIntercom("192.0.2.50", "001a2b0000a1"), anIntercom("192.0.2.10", "001a2b0000b1"),
                                  anIntercom("192.0.2.50", "001a2b0000a2")})
        a.addTo(*model.list());
    shown.setFilterText(QStringLiteral("2.50"));
    const QList<ListedDevice> exported = DeviceListModel::listedDevices(&shown);
    QCOMPARE(exported.size(), 2);
    QList<ListedDevice> expected = model.list()->devices();
    expected.removeAt(0); // 192.0.2.10
    QCOMPARE(DeviceListing::toCsv(exported), DeviceListing::toCsv(expected));
}

QTEST_GUILESS_MAIN(TestDeviceListExport)
#include "tst_devicelistexport.moc"
