// The program's style hands out the dialog buttons' and the clear button's icons as
// placeholders that look themselves up when first drawn: drawn, they are the desktop
// style's own icons; other icons come straight from it.

#include "widgets/deferredicons.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStyleFactory>
#include <QtTest>

// Placeholder icons from the style must give the same size and pixels as the base style's own
// icons.
class TestDeferredIcons : public QObject
{
    Q_OBJECT
private slots:
    void drawnAsTheDesktopStyleDrawsThem_data();
    void drawnAsTheDesktopStyleDrawsThem();
    void dialogButtonsHaveTheirIcons();
};

// Four rows: the three icons the style defers and one it passes straight through, so both paths
// through standardIcon are covered.
void TestDeferredIcons::drawnAsTheDesktopStyleDrawsThem_data()
{
    QTest::addColumn<int>("icon");
    QTest::newRow("OK") << int(QStyle::SP_DialogOkButton);
    QTest::newRow("Cancel") << int(QStyle::SP_DialogCancelButton);
    QTest::newRow("clear") << int(QStyle::SP_LineEditClearButton);
    QTest::newRow("warning, not deferred") << int(QStyle::SP_MessageBoxWarning);
}

// Drawing the deferred icon makes the placeholder look up its real icon. The test then compares it
// with the base style's icon at 16 and 32 pixels, first the size each would pick and then the
// pixels.
void TestDeferredIcons::drawnAsTheDesktopStyleDrawsThem()
{
    QFETCH(int, icon);
    const auto which = QStyle::StandardPixmap(icon);
    DeferredDialogIconStyle style;
    const QIcon deferred = style.standardIcon(which);
    const QIcon direct = style.baseStyle()->standardIcon(which);
    QVERIFY(!direct.isNull());
    QVERIFY(!deferred.isNull());
    for (int side : {16, 32}) {
        QCOMPARE(deferred.actualSize(QSize(side, side)), direct.actualSize(QSize(side, side)));
        QCOMPARE(deferred.pixmap(side).toImage(), direct.pixmap(side).toImage());
    }
}

void TestDeferredIcons::dialogButtonsHaveTheirIcons()
{
    // Made with new because QApplication::setStyle takes the style over.
    auto *style = new DeferredDialogIconStyle;
    QApplication::setStyle(style);
    // On a desktop whose dialog buttons carry no icons the box shows none, so there is nothing to
    // compare.
    if (!style->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons))
        QSKIP("this desktop shows no icons on dialog buttons");
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    const QIcon ok = box.button(QDialogButtonBox::Ok)->icon();
    QVERIFY(!ok.isNull());
    // The OK button's icon, drawn at 16 pixels, must be the base style's OK icon pixel for pixel.
    QCOMPARE(ok.pixmap(16).toImage(), style->baseStyle()->standardIcon(QStyle::SP_DialogOkButton).pixmap(16).toImage());
}

QTEST_MAIN(TestDeferredIcons)
#include "tst_deferredicons.moc"
