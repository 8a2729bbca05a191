#pragma once

#include <QStyledItemDelegate>

// Draws a device row as three lines of rich text: model (or "Kamera"), address, MAC; a row
// whose address other devices share carries a warning badge.
class ListViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit ListViewDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
