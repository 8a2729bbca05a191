#include "app/devicefiltermodel.h"

#include "discovery/devicelistroles.h"

DeviceFilterModel::DeviceFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // The list's own order: by address as a number, so 192.0.2.20 comes before .100.
    setSortRole(DeviceListRole::SortKey);
}

void DeviceFilterModel::setFilterText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed == m_filter)
        return;
    m_filter = trimmed;
    m_macFilter = trimmed;
    m_macFilter.replace(QLatin1Char(':'), QLatin1Char('-'));
    // One layout change for the whole list rather than a removal or insertion for every run
    // of rows the filter hides or shows: a filter that hides every other row of a long,
    // laid-out list would have the view rework its layout once per run.
    invalidate();
}

QVariant DeviceFilterModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::AccessibleTextRole)
        return QSortFilterProxyModel::data(index, role);
    QString model = QSortFilterProxyModel::data(index, DeviceListRole::Model).toString();
    if (model.isEmpty())
        model = tr("Kamera");
    return tr("%1, adres %2, MAC %3")
        .arg(model, QSortFilterProxyModel::data(index, Qt::DisplayRole).toString(),
             QSortFilterProxyModel::data(index, DeviceListRole::Mac).toString());
}

bool DeviceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_filter.isEmpty())
        return true;
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    return row.data(Qt::DisplayRole).toString().contains(m_filter, Qt::CaseInsensitive) ||
           row.data(DeviceListRole::Mac).toString().contains(m_macFilter, Qt::CaseInsensitive) ||
           row.data(DeviceListRole::Model).toString().contains(m_filter, Qt::CaseInsensitive);
}
