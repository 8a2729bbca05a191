#pragma once

#include <QHash>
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

    // The width a row needs, in `font`, for the widest address and the widest MAC to stay on
    // one line each (a MAC broken after "MAC: 02-1a-" takes a fourth line).
    static int widestLineWidth(const QFont &font);
    // What sizeHint keeps free of the view's width for a scroll bar.
    static constexpr int RowWidthReserve = 20;

private:
    // Heights of laid-out rows by font, width and text: the filter lays the whole list out
    // again at every keystroke, and laying out rich text is most of that.
    mutable QHash<QString, int> m_heights;
};
