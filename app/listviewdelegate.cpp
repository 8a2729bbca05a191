/*
 * Paints each device row itself as a QTextDocument of three HTML lines, with selection and hover
 * tints. Rows are sized by laying out the same kind of document at the view's width less a
 * scroll-bar reserve. Heights are cached by font, width and text, so the relayout after each
 * filter keystroke reuses them; the cache is emptied whole when it reaches its cap.
 * widestLineWidth gives the width at which the longest address and MAC each fit on one line.
 */
#include "app/listviewdelegate.h"

#include "discovery/devicelistroles.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>

#include <cmath>

namespace {
// Addresses and MACs of cameras come from discovery answers: shown as text, never as markup.
QString plain(const QModelIndex &index, int role)
{
    // Escaping turns characters such as < and & into entities, so device text cannot change the
    // rich-text layout.
    return index.data(role).toString().toHtmlEscaped();
}

// Far more than the rows of a site at two widths; past it the heights are measured anew.
constexpr int MaxKnownHeights = 16384;
} // namespace

ListViewDelegate::ListViewDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

void ListViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // This is a copy, so initStyleOption can fill in the font, state and rect from the index
    // without touching the caller's option.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);

    // save() and restore() bracket the render hints and the translation below.
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);

    const QStyle::State state = opt.state;
    // Selected in the active window gives the strongest tint, selected without focus a lighter
    // blue, and hover alone the same blue at half the alpha.
    if ((state & QStyle::State_Selected) && (state & QStyle::State_Active))
        painter->fillRect(opt.rect, QColor::fromRgbF(0.6, 0.6, 1.0, 0.4));
    else if ((state & QStyle::State_Selected) && !(state & QStyle::State_HasFocus))
        painter->fillRect(opt.rect, QColor::fromRgbF(0.5, 0.7, 1.0, 0.4));
    else if (state & QStyle::State_MouseOver)
        painter->fillRect(opt.rect, QColor::fromRgbF(0.5, 0.7, 1.0, 0.2));

    const QString ip = plain(index, Qt::DisplayRole);
    const QString mac = plain(index, DeviceListRole::Mac);
    QString model = plain(index, DeviceListRole::Model);
    if (model.isEmpty())
        model = tr("Kamera");

    // From here on, the document and the badge are drawn in coordinates relative to the row's
    // top-left corner.
    painter->translate(opt.rect.topLeft());
    QTextDocument doc;
    doc.setDefaultFont(opt.font);
    doc.setTextWidth(opt.rect.width());
    doc.setHtml(QStringLiteral("<b>") + model + QStringLiteral("</b><br>") + ip + QStringLiteral("<br>MAC: ") + mac);
    // The clip rectangle is the laid-out size truncated to whole pixels.
    doc.drawContents(painter, QRectF(0, 0, int(doc.size().width()), int(doc.size().height())));

    // Other devices answer at the same address: a warning badge in the top right corner
    // (the row's tool tip names them).
    if (!index.data(DeviceListRole::Conflicts).toStringList().isEmpty()) {
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        const int side = style->pixelMetric(QStyle::PM_SmallIconSize, &opt, opt.widget);
        const QIcon badge = style->standardIcon(QStyle::SP_MessageBoxWarning, &opt, opt.widget);
        // The badge is placed 2 px in from the row's right and top edges.
        badge.paint(painter, QRect(opt.rect.width() - side - 2, 2, side, side));
    }

    painter->restore();
}

QSize ListViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);

    // The width comes from the whole view widget when there is one, so every row is as wide as the
    // view.
    QRect area = opt.widget ? opt.widget->rect() : opt.rect;
    area.setRight(area.right() - RowWidthReserve);

    // The model is left out of the measured text and the key, so rows that differ only in model
    // share one cached height.
    const QString html = QStringLiteral("<b></b><br><b>") + plain(index, Qt::DisplayRole) +
                         QStringLiteral("</b><br>MAC: ") + plain(index, DeviceListRole::Mac);
    // Example key: the font's key, a newline, 400, a newline and the HTML; the same row at another
    // width is measured anew.
    const QString key = opt.font.key() + QLatin1Char('\n') + QString::number(area.width()) + QLatin1Char('\n') + html;
    auto known = m_heights.constFind(key);
    if (known == m_heights.constEnd()) {
        QTextDocument doc;
        doc.setDefaultFont(opt.font);
        doc.setTextWidth(area.width());
        doc.setHtml(html);
        // Emptying the whole cache at the cap bounds its memory; the rows after it are measured
        // again.
        if (m_heights.size() >= MaxKnownHeights)
            m_heights.clear();
        known = m_heights.insert(key, int(doc.size().height()));
    }
    return QSize(area.width(), *known);
}

int ListViewDelegate::widestLineWidth(const QFont &font)
{
    const QFontMetricsF metrics(font);
    QChar widest = QLatin1Char('0');
    // Finds the hex digit with the greatest advance in this font; on a tie, the earlier digit is
    // kept.
    for (const QChar digit : QStringLiteral("0123456789abcdefABCDEF"))
        if (metrics.horizontalAdvance(digit) > metrics.horizontalAdvance(widest))
            widest = digit;
    // Builds six pairs of that digit joined by "-", for example 88-88-88-88-88-88 when 8 is the
    // widest.
    QString mac = QString(2, widest);
    for (int i = 1; i < 6; ++i)
        mac += QLatin1Char('-') + QString(2, widest);
    QTextDocument doc;
    doc.setDefaultFont(font);
    doc.setHtml(QStringLiteral("<b>255.255.255.255</b><br>MAC: ") + mac);
    // idealWidth leaves out the margins, so both side margins are added; rounding up keeps a
    // fraction of a pixel from wrapping the line.
    return int(std::ceil(doc.idealWidth() + 2 * doc.documentMargin()));
}
