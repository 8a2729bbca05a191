#pragma once

#include "discovery/devicelisting.h"

#include <QAbstractListModel>
#include <QList>

class DeviceList;

// The device list as the window shows it: one row a device, in the order found (a proxy
// sorts it), its values under the roles of DeviceListRole.
class DeviceListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit DeviceListModel(QObject *parent = nullptr);

    DeviceList *list() const { return m_list; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The rows of a view of this model (a proxy gives its sorted, filtered rows) as they
    // leave the program.
    static QList<ListedDevice> listedDevices(const QAbstractItemModel *model);

private:
    DeviceList *m_list = nullptr;
};
