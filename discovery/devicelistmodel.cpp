/*
 * Presents a DeviceList it owns as a flat Qt list model. The list's signals are relayed as insert,
 * dataChanged and reset notifications, and data() reads each role straight from the row's entry.
 * Roles shared by every row are answered first. Camera-only roles then come from the entry's
 * camera fields, and intercom roles from its stored record. listedDevices reads the Device role
 * back through any model, so a proxy's order and filter decide what is exported.
 */
#include "discovery/devicelistmodel.h"

#include "discovery/devicelist.h"
#include "discovery/devicelistroles.h"

DeviceListModel::DeviceListModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_list(new DeviceList(this))
{
    // DeviceList emits this before appending, and rowAdded after, so each begin is matched by an
    // end.
    connect(m_list, &DeviceList::rowAboutToBeAdded, this, [this](int row) { beginInsertRows({}, row, row); });
    connect(m_list, &DeviceList::rowAdded, this, [this] { endInsertRows(); });
    connect(m_list, &DeviceList::rowChanged, this, [this](int row) {
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed);
    });
    connect(m_list, &DeviceList::aboutToClear, this, [this] { beginResetModel(); });
    connect(m_list, &DeviceList::cleared, this, [this] { endResetModel(); });
}

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list has no children under a valid index.
    return parent.isValid() ? 0 : m_list->count();
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range rows return an empty value.
    if (!index.isValid() || index.row() >= m_list->count())
        return QVariant();
    const DeviceListEntry &row = m_list->entry(index.row());
    const ListedDevice &d = row.device;
    const bool camera = d.mode == ListedDevice::Mode::Camera;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return d.address;
    case DeviceListRole::Mac:
        return d.mac;
    case DeviceListRole::Model:
        // A camera row has no model; the delegate shows "Kamera" instead.
        return camera && d.model.isEmpty() ? QVariant() : QVariant(d.model);
    case DeviceListRole::Conflicts:
        // A null value when there is no conflict lets a delegate test for a conflict directly.
        return d.conflictMacs.isEmpty() ? QVariant() : QVariant(d.conflictMacs);
    case Qt::ToolTipRole:
        // The conflict tooltip takes precedence over the MAC-origin tooltip.
        if (d.hasConflict())
            return tr("Ten sam adres IP mają też urządzenia: %1").arg(d.conflictMacs.join(QStringLiteral(", ")));
        if (!camera)
            return QVariant();
        switch (row.macOrigin) {
        case DeviceListEntry::MacOrigin::Endpoint:
            return tr("Adres MAC odczytany z identyfikatora urządzenia (WS-Discovery); może nie być adresem "
                      "MAC kamery. Po połączeniu z kamerą pokazany zostanie adres podany przez kamerę.");
        case DeviceListEntry::MacOrigin::SearchAnswer:
            return tr("Adres MAC z odpowiedzi kamery na wyszukiwanie.");
        case DeviceListEntry::MacOrigin::Camera:
            return tr("Adres MAC podany przez kamerę po połączeniu.");
        }
        return QVariant();
    case DeviceListRole::Mechanism:
        return int(d.mechanism);
    case DeviceListRole::SortKey:
        return row.sortKey;
    case DeviceListRole::Device:
        return QVariant::fromValue(d);
    default:
        break;
    }
    // Any other role on a camera row is empty, so record roles never reach a camera.
    if (camera) {
        switch (role) {
        case DeviceListRole::ServiceAddress:
            return row.serviceAddress;
        case DeviceListRole::Endpoint:
            return row.endpoint;
        case DeviceListRole::AnswersSearch:
            return row.answersSearch;
        case DeviceListRole::MacSource:
            return int(row.macOrigin);
        default:
            return QVariant();
        }
    }
    // An intercom row without a stored record answers no record roles.
    if (!row.record)
        return QVariant();
    if (role == DeviceListRole::Record)
        return QVariant::fromValue(*row.record);
    // Role FirstKey + k reads record key k; for example, FirstKey + 2 gives RecordKey(2).
    if (role >= DeviceListRole::FirstKey && role < DeviceListRole::FirstKey + Ukdcp::RecordKeyCount)
        return Ukdcp::recordText(*row.record, Ukdcp::RecordKey(role - DeviceListRole::FirstKey));
    return QVariant();
}

QList<ListedDevice> DeviceListModel::listedDevices(const QAbstractItemModel *model)
{
    QList<ListedDevice> devices;
    // Only the root's rows in column 0 are read.
    for (int r = 0; r < model->rowCount(); ++r)
        devices << model->index(r, 0).data(DeviceListRole::Device).value<ListedDevice>();
    return devices;
}
