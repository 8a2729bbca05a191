#include "widgets/textfit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QWidget>

namespace {

const char FormMinimumWidth[] = "_kdc_formMinimumWidth";
const char FormMaximumWidth[] = "_kdc_formMaximumWidth";
const char FormMinimumHeight[] = "_kdc_formMinimumHeight";
const char FitOnShow[] = "_kdc_fitOnShow";
const char FitterName[] = "_kdc_textFitter";

QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width a push button needs so that its text stays inside its contents: the text,
// the icon, and the style's frame and margin, without the style's minimum width (a short
// text in a narrow button is fine).
int pushButtonNeed(const QPushButton *button)
{
    const QString text = withoutMnemonic(button->text());
    int width = button->fontMetrics().horizontalAdvance(text);
    if (!button->icon().isNull())
        width += button->iconSize().width() + 4;
    QStyleOptionButton option;
    option.initFrom(button);
    const QStyle *style = button->style();
    int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    if (button->autoDefault() || button->isDefault())
        frame += style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, button);
    return width + style->pixelMetric(QStyle::PM_ButtonMargin, &option, button) + 2 * frame;
}

// Fields name the widest text they are to show whole in the form's dynamic property
// "widestText" (an address field "255.255.255.255"); a line edit keeps two pixels on each
// side of its text and one for the cursor.
int fieldNeed(const QWidget *field, const QString &widest)
{
    const QFontMetrics metrics = field->fontMetrics();
    const int text = metrics.horizontalAdvance(widest) + 2 * 2 + 1;
    const QStyle *style = field->style();
    if (const auto *combo = qobject_cast<const QComboBox *>(field)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        return style->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), combo).width();
    }
    const auto *edit = qobject_cast<const QLineEdit *>(field);
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    const QSize contents(text + margins.left() + margins.right(), metrics.height());
    return style->sizeFromContents(QStyle::CT_LineEdit, &option, contents, edit).width();
}

// 0 for widgets whose width does not follow a one-line text.
int textNeed(const QWidget *widget)
{
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QComboBox *>(widget)) {
        const QString widest = widget->property("widestText").toString();
        return widest.isEmpty() ? 0 : fieldNeed(widget, widest);
    }
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->wordWrap() || label->text().isEmpty())
            return 0;
        return label->sizeHint().width();
    }
    if (const auto *button = qobject_cast<const QPushButton *>(widget))
        return button->text().isEmpty() ? 0 : pushButtonNeed(button);
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget))
        return widget->sizeHint().width();
    return 0;
}

bool isSizedContainer(const QWidget *widget)
{
    return widget->layout() && !widget->isWindow() &&
           (widget->property(FormMinimumWidth).toInt() > 0 || widget->property(FormMinimumHeight).toInt() > 0);
}

void fitContainer(QWidget *widget)
{
    const QSize contents = widget->layout()->totalMinimumSize();
    const QSize form(widget->property(FormMinimumWidth).toInt(), widget->property(FormMinimumHeight).toInt());
    const QSize minimum = form.expandedTo(contents);
    if (widget->minimumSize() != minimum)
        widget->setMinimumSize(minimum);
}

// The widgets shown below root, root first, parents before children. A hidden widget
// (a panel of the other mode, a dialog not open yet) is fitted when it is first shown.
void collectShown(QWidget *widget, QList<QWidget *> *shown, QObject *watcher)
{
    shown->append(widget);
    for (QObject *child : widget->children()) {
        auto *childWidget = qobject_cast<QWidget *>(child);
        if (!childWidget)
            continue;
        // Every widget starts hidden until its window shows; only one hidden on purpose
        // (or a window of its own) waits for its own showing.
        const bool hiddenOnPurpose =
            childWidget->isHidden() && childWidget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        if (childWidget->isWindow() || hiddenOnPurpose) {
            if (watcher) {
                childWidget->setProperty(FitOnShow, true);
                childWidget->installEventFilter(watcher);
            }
            continue;
        }
        collectShown(childWidget, shown, watcher);
    }
}

void fitOnce(QWidget *root, QObject *watcher)
{
    // Sizes as the style will draw them: polished before they are measured.
    root->ensurePolished();
    QList<QWidget *> widgets;
    collectShown(root, &widgets, watcher);
    for (QWidget *widget : qAsConst(widgets)) {
        // Widths as the form gave them, kept from the first fit, so a later fit (a new
        // font) starts again from them.
        QVariant formMin = widget->property(FormMinimumWidth);
        QVariant formMax = widget->property(FormMaximumWidth);
        if (!formMin.isValid()) {
            formMin = widget->minimumWidth();
            formMax = widget->maximumWidth();
            widget->setProperty(FormMinimumHeight, widget->minimumHeight());
            widget->setProperty(FormMinimumWidth, formMin);
            widget->setProperty(FormMaximumWidth, formMax);
        }
        const int minimum = formMin.toInt();
        const int maximum = formMax.toInt();
        // A widget the form gives no width of its own takes its text's width by itself.
        if (minimum <= 0 && maximum >= QWIDGETSIZE_MAX && !widget->property("widestText").isValid())
            continue;
        const int need = textNeed(widget);
        if (need <= 0)
            continue;
        if (maximum < need)
            widget->setMaximumWidth(need);
        else if (widget->maximumWidth() != maximum)
            widget->setMaximumWidth(maximum);
        // A field shows its widest text whole, so a layout must not squeeze it below it.
        if (minimum > 0 || widget->property("widestText").isValid())
            widget->setMinimumWidth(qMax(minimum, need));
    }
    // A panel with a minimum size of its own would be squeezed to it, below what its
    // contents now need: its minimum follows its layout, innermost panels first, and again
    // whenever its contents change (a label filled with a longer text).
    // Labels the form gives one minimum width in one frame (a column of field names) keep
    // one width: the widest text's, so that their fields stay in line.
    QHash<QPair<QObject *, int>, int> columns;
    for (QWidget *widget : qAsConst(widgets)) {
        if (!qobject_cast<QLabel *>(widget) || widget->property(FormMinimumWidth).toInt() <= 0)
            continue;
        const QPair<QObject *, int> column(widget->parentWidget(), widget->property(FormMinimumWidth).toInt());
        columns[column] = qMax(columns.value(column), widget->minimumWidth());
    }
    for (QWidget *widget : qAsConst(widgets)) {
        if (!qobject_cast<QLabel *>(widget) || widget->property(FormMinimumWidth).toInt() <= 0)
            continue;
        const int width = columns.value(
            qMakePair<QObject *, int>(widget->parentWidget(), widget->property(FormMinimumWidth).toInt()));
        widget->setMinimumWidth(width);
        if (widget->maximumWidth() < width)
            widget->setMaximumWidth(width);
    }
    // Before the window first shows, a changed width does not reach the layouts around it
    // by itself: their kept sizes are dropped, so the panels measure their contents afresh.
    for (QWidget *widget : qAsConst(widgets))
        widget->updateGeometry();
    const QList<QLayout *> layouts = root->findChildren<QLayout *>();
    for (QLayout *layout : layouts)
        layout->invalidate();
    QList<QWidget *> containers;
    for (QWidget *widget : qAsConst(widgets))
        if (isSizedContainer(widget))
            containers.prepend(widget);
    for (QWidget *widget : qAsConst(containers)) {
        fitContainer(widget);
        if (watcher)
            widget->installEventFilter(watcher);
    }
}

void fitContainers(QWidget *root)
{
    QList<QWidget *> containers;
    for (QWidget *widget : root->findChildren<QWidget *>())
        if (isSizedContainer(widget))
            containers.prepend(widget);
    for (QWidget *widget : qAsConst(containers))
        fitContainer(widget);
}

// Fits the tree again once a new application font has reached every widget.
class TextFitter : public QObject
{
public:
    explicit TextFitter(QWidget *root)
        : QObject(root)
        , m_root(root)
    {
        setObjectName(QString::fromLatin1(FitterName));
        root->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_root && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (event->type() == QEvent::LayoutRequest && isSizedContainer(widget))
                fitContainer(widget);
            else if (event->type() == QEvent::Show && widget->property(FitOnShow).toBool())
                fitOnce(widget, this);
            return false;
        }
        // Layouts are first worked out as the window shows, with the texts it shows: the
        // panels' minimum sizes follow them from there.
        if (watched == m_root && event->type() == QEvent::Show)
            fitContainers(m_root);
        if (watched == m_root && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) &&
            !m_pending) {
            m_pending = true;
            QTimer::singleShot(0, this, [this] {
                m_pending = false;
                if (m_root)
                    fitOnce(m_root, this);
            });
        }
        return false;
    }

private:
    QPointer<QWidget> m_root;
    bool m_pending = false;
};

} // namespace

void fitWidthsToText(QWidget *root)
{
    if (!root)
        return;
    QObject *fitter = root->findChild<QObject *>(QString::fromLatin1(FitterName), Qt::FindDirectChildrenOnly);
    if (!fitter)
        fitter = new TextFitter(root);
    fitOnce(root, fitter);
}
