#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QTest>
#include <QWidget>

// Checks of a form's elements as the form tests see them: each element found by its object
// name, with its class, texts and the sizes the form gives it. The element tables are QtTest
// data tables, one row an element, named after the object.
namespace FormCheck {

// A text as a person reads it: the mnemonic marks taken out ("Zmień &hasło" reads "Zmień
// hasło"), a doubled mark read as one.
inline QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// Columns of an element table: object name, class name, text, tool tip, status tip.
inline void addElementColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("statusTip");
}

inline void addElement(const char *name, const char *className, const QString &text, const QString &toolTip = QString(),
                       const QString &statusTip = QString())
{
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(className) << text << toolTip << statusTip;
}

// The same with the texts as UTF-8 literals; an element without a text and tips needs
// only its name and class.
inline void addElement(const char *name, const char *className, const char *text = "", const char *toolTip = "",
                       const char *statusTip = "")
{
    addElement(name, className, QString::fromUtf8(text), QString::fromUtf8(toolTip), QString::fromUtf8(statusTip));
}

// The element of the current row, below root: its class, its text where it has one (as it
// reads, mnemonic marks aside; an editable combo box's text is what the user types, not the
// form's), tool tip and status tip.
inline void checkElement(const QObject *root)
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, statusTip);
    const QObject *object = root->findChild<QObject *>(name);
    QVERIFY2(object, qPrintable(name));
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    if (object->metaObject()->indexOfProperty("text") >= 0 && !qobject_cast<const QComboBox *>(object))
        QCOMPARE(withoutMnemonic(object->property("text").toString()), text);
    QCOMPARE(object->property("toolTip").toString(), toolTip);
    QCOMPARE(object->property("statusTip").toString(), statusTip);
}

// A width the form fixes: minimum and maximum the same.
inline void checkFixedWidth(const QWidget *widget, int width)
{
    QVERIFY(widget);
    QCOMPARE(widget->minimumWidth(), width);
    QCOMPARE(widget->maximumWidth(), width);
}

// A row of the address column: the label at least 120 × 22, right-aligned and vertically
// centred, its field exactly 120 pixels wide.
inline void checkAddressRow(const QLabel *label, const QLineEdit *field)
{
    QVERIFY(label && field);
    QCOMPARE(label->minimumSize(), QSize(120, 22));
    QCOMPARE(label->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask),
             Qt::AlignRight | Qt::AlignVCenter);
    checkFixedWidth(field, 120);
}

} // namespace FormCheck
