#pragma once

#include "base/devicelisting.h"

#include <QDateTime>
#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QStandardItem;
class QStandardItemModel;

// The device list's rows as ListedDevice values, and the address-conflict marks on them.
// Rows are told apart by their MAC: devices fresh from the factory share one address.
namespace DeviceListRows {

// The row as it leaves the program; searchTime is the start of the search that found it.
ListedDevice listedDevice(const QModelIndex &row, const QDateTime &searchTime = QDateTime());
// Every row of the model in the model's order (a proxy gives its sorted, filtered rows).
QList<ListedDevice> listedDevices(const QAbstractItemModel *model, const QDateTime &searchTime = QDateTime());

// True when one of the rows under answer.address comes from the same device as the answer
// (DeviceListing::differentDevices): the answer then adds no row.
bool isListed(const QStandardItemModel *model, const ListedDevice &answer);
// The row that answer belongs to, as isListed finds it; nullptr when there is none.
QStandardItem *listedRow(const QStandardItemModel *model, const ListedDevice &answer);

// Gives every row under `address` the MACs of the other rows there (and a tool tip naming
// them); returns the MACs of all of them when there is more than one.
QStringList markConflicts(QStandardItemModel *model, const QString &address);

} // namespace DeviceListRows
