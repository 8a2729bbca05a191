#pragma once

#include <QSortFilterProxyModel>
#include <QString>

// The list's sorting proxy (by address as a number, then MAC) with the installer's filter:
// a row stays when its address, MAC or model contains the filter text, case-insensitive. A
// MAC matches typed with ":" as well as with the list's "-".
class DeviceFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit DeviceFilterModel(QObject *parent = nullptr);

    QString filterText() const { return m_filter; }
    void setFilterText(const QString &text);

    // A screen reader reads a row as it is drawn: model (or "Kamera"), address and MAC.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString m_filter;
    QString m_macFilter; // the filter with ":" read as "-"
};
