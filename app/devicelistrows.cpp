/*
 * Converts rows of the device list model to ListedDevice values and finds the row a new answer
 * belongs to. listedRow looks among the rows whose display text equals the answer's address and
 * returns the first one that DeviceListing::differentDevices does not tell apart from the answer;
 * isListed tests that result. markConflicts stores the other rows' MACs on every row that shares
 * an address.
 */
#include "app/devicelistrows.h"

#include "app/devicelister.h"
#include "app/devicelistroles.h"
#include "intercom/ukdcpframes.h"

#include <QCoreApplication>
#include <QStandardItemModel>

namespace DeviceListRows {

ListedDevice listedDevice(const QModelIndex &row, const QDateTime &searchTime)
{
    // An intercom row holds its whole record; a camera row only what the list shows.
    const QVariant record = row.data(DeviceListRole::Record);
    ListedDevice d;
    if (record.isValid()) {
        // For an intercom, fromIntercom fills every field from the record; the conflicts and
        // search time set below apply to both kinds of row.
        d = DeviceLister::fromIntercom(record.value<Ukdcp::DeviceRecord>());
    } else {
        d.mode = ListedDevice::Mode::Camera;
        d.mechanism = ListedDevice::Mechanism(row.data(DeviceListRole::Mechanism).toInt());
        d.address = row.data(Qt::DisplayRole).toString();
        d.mac = row.data(DeviceListRole::Mac).toString();
        d.model = row.data(DeviceListRole::Model).toString();
    }
    // This is an empty list when no other row shares the address.
    d.conflictMacs = row.data(DeviceListRole::Conflicts).toStringList();
    d.searchTime = searchTime;
    return d;
}

QList<ListedDevice> listedDevices(const QAbstractItemModel *model, const QDateTime &searchTime)
{
    QList<ListedDevice> devices;
    for (int r = 0; r < model->rowCount(); ++r)
        devices << listedDevice(model->index(r, 0), searchTime);
    return devices;
}

bool isListed(const QStandardItemModel *model, const ListedDevice &answer)
{
    return listedRow(model, answer) != nullptr;
}

QStandardItem *listedRow(const QStandardItemModel *model, const ListedDevice &answer)
{
    // Only exact matches in column 0 are candidates, and each is read back without a search time.
    const QList<QStandardItem *> rows = model->findItems(answer.address, Qt::MatchExactly, 0);
    for (QStandardItem *row : rows) {
        if (!DeviceListing::differentDevices(listedDevice(row->index()), answer))
            return row;
    }
    return nullptr;
}

QStringList markConflicts(QStandardItemModel *model, const QString &address)
{
    const QList<QStandardItem *> rows = model->findItems(address, Qt::MatchExactly, 0);
    // With a single row or none there is no conflict, and any mark already on the row is left as
    // it is.
    if (rows.size() < 2)
        return {};
    QStringList macs;
    for (const QStandardItem *row : rows)
        macs << row->data(DeviceListRole::Mac).toString();
    for (int i = 0; i < rows.size(); ++i) {
        // Example: rows A, B and C share an address; row B gets [A, C], and its tool tip lists "A,
        // C".
        QStringList others = macs;
        others.removeAt(i);
        rows.at(i)->setData(others, DeviceListRole::Conflicts);
        rows.at(i)->setData(QCoreApplication::translate("DeviceListRows", "Ten sam adres IP mają też urządzenia: %1")
                                .arg(others.join(QStringLiteral(", "))),
                            Qt::ToolTipRole);
    }
    // The returned list holds every MAC, each row's own included.
    return macs;
}

} // namespace DeviceListRows
