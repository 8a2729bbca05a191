#pragma once

#include "support/formcheck.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QWidget>

#include <cmath>

// What a person would see cut or miss on a screen reader, in the shown widgets below a
// window: a text wider than the place its widget draws it in, a word broken inside, an
// input field without an accessible name. Each finding is one line naming the widget.
// The measures are taken independently of the widgets' size hints, from the fonts and
// the style's own rectangles.
namespace TextClipCheck {

using FormCheck::withoutMnemonic;

inline QString describe(const QWidget *w)
{
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
             w->window() ? w->window()->objectName() : QString());
}

// Width of a label's text as drawn: rich text laid out by a document, plain text line by line.
inline int labelTextWidth(const QLabel *label, int wrapWidth)
{
    const QString text = label->text();
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(label->font());
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    doc.setDefaultTextOption(option);
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
        doc.setHtml(text);
    else
        doc.setPlainText(withoutMnemonic(text));
    if (label->wordWrap())
        doc.setTextWidth(wrapWidth);
    return int(std::ceil(doc.idealWidth()));
}

inline void checkLabel(const QLabel *label, QStringList *found)
{
    if (label->text().isEmpty())
        return;
    int room = label->contentsRect().width() - 2 * label->margin();
    if (label->indent() > 0)
        room -= label->indent();
    const int width = labelTextWidth(label, room);
    if (width > room)
        *found << QStringLiteral("%1: text %2 px in %3 px").arg(describe(label)).arg(width).arg(room);
}

inline void checkButton(const QAbstractButton *button, QStringList *found)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    int textWidth = button->fontMetrics().horizontalAdvance(withoutMnemonic(button->text()));
    if (const auto *push = qobject_cast<const QPushButton *>(button)) {
        if (push->autoDefault() || push->isDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (!button->icon().isNull())
            textWidth += button->iconSize().width() + 4;
    } else if (qobject_cast<const QCheckBox *>(button)) {
        element = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton *>(button)) {
        element = QStyle::SE_RadioButtonContents;
    } else {
        return; // tool buttons: the tool bar gives them their size hint or moves them to its menu
    }
    const int room = button->style()->subElementRect(element, &option, button).width();
    if (textWidth > room)
        *found << QStringLiteral("%1: text %2 px in %3 px").arg(describe(button)).arg(textWidth).arg(room);
}

inline void checkLineEdit(const QLineEdit *edit, QStringList *found)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal)
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->contentsRect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps two pixels on each side of its text.
    const int room = contents.width() - margins.left() - margins.right() - 4;
    const int width = edit->fontMetrics().horizontalAdvance(edit->text());
    if (width > room)
        *found
            << QStringLiteral("%1: text \"%2\" %3 px in %4 px").arg(describe(edit), edit->text()).arg(width).arg(room);
}

inline void checkGroupBox(const QGroupBox *box, QStringList *found)
{
    const int width = box->fontMetrics().horizontalAdvance(withoutMnemonic(box->title()));
    if (width > box->contentsRect().width())
        *found << QStringLiteral("%1: title %2 px in %3 px").arg(describe(box)).arg(width).arg(box->width());
}

inline bool isInputField(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w)) {
        // The line edit inside a combo or spin box is named through its owner.
        const QWidget *owner = w->parentWidget();
        return !qobject_cast<const QComboBox *>(owner) && !qobject_cast<const QAbstractSpinBox *>(owner);
    }
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w) ||
           qobject_cast<const QAbstractItemView *>(w);
}

// The plain text a label shows: markup and mnemonic marks taken out, a closing colon too.
inline QString plainLabelText(const QLabel *label)
{
    QTextDocument doc;
    if (Qt::mightBeRichText(label->text()))
        doc.setHtml(label->text());
    else
        doc.setPlainText(withoutMnemonic(label->text()));
    QString text = doc.toPlainText().simplified();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

inline QString nameWithoutColon(QString name)
{
    name = name.simplified();
    if (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    return name;
}

// Every input field has a name for screen readers, the text a person reads beside it.
inline void checkAccessibleName(QWidget *field, const QWidget *top, QStringList *found)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(field);
    if (iface && qobject_cast<const QComboBox *>(field)) {
        // On Linux a combo box's name is its current text; screen readers name it by the
        // label it is related to.
        if (iface->relations(QAccessible::Label).isEmpty())
            *found << QStringLiteral("%1: no label related to it").arg(describe(field));
        return;
    }
    const QString name = iface ? iface->text(QAccessible::Name) : QString();
    if (name.trimmed().isEmpty()) {
        *found << QStringLiteral("%1: no accessible name").arg(describe(field));
        return;
    }
    if (name.contains(QLatin1Char('<')))
        *found << QStringLiteral("%1: accessible name is markup: %2").arg(describe(field), name);
    const QList<QLabel *> labels = top->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        if (label->buddy() == field && nameWithoutColon(name) != plainLabelText(label))
            *found << QStringLiteral("%1: accessible name \"%2\" is not its label's \"%3\"")
                          .arg(describe(field), name, plainLabelText(label));
    }
}

// Everything shown below top (top included) that a person could not read whole or a
// screen reader could not name.
inline QStringList findings(QWidget *top)
{
    QStringList found;
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (QWidget *w : qAsConst(widgets)) {
        if (!w->isVisible() || w->window() != top)
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(w))
            checkLabel(label, &found);
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            checkButton(button, &found);
        else if (const auto *box = qobject_cast<const QGroupBox *>(w))
            checkGroupBox(box, &found);
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            checkLineEdit(edit, &found);
        if (isInputField(w))
            checkAccessibleName(w, top, &found);
    }
    return found;
}

} // namespace TextClipCheck
