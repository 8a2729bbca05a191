/*
 * Builds the wait dialog and checks it against the form it must match: object name, size, title,
 * the nesting of its layouts, the frame's look, and the picture and text labels with their sizes
 * and text. It then checks that the dialog opens over a parent as a frameless, top-most dialog
 * that bypasses the window manager, with its picture loaded at 64 pixels wide. Widgets are found
 * by object name, so renaming one in the dialog breaks this test.
 */
#include "app/dialogforwait.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QtTest>

class TestDialogForWait : public QObject
{
    Q_OBJECT
private slots:
    void form();
    void windowAndPicture();
};

void TestDialogForWait::form()
{
    DialogForWait dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("DialogForWait"));
    QCOMPARE(dialog.size(), QSize(220, 82));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Dialog"));
    QVERIFY(!dialog.isSizeGripEnabled());
    QVERIFY(!dialog.isModal());

    // The outer vertical layout has no spacing and no margins, so its first item, the frame, fills
    // the dialog.
    auto *outer = qobject_cast<QVBoxLayout *>(dialog.layout());
    QVERIFY(outer);
    QCOMPARE(outer->objectName(), QStringLiteral("verticalLayout"));
    QCOMPARE(outer->spacing(), 0);
    QCOMPARE(outer->contentsMargins(), QMargins(0, 0, 0, 0));

    auto *frame = dialog.findChild<QFrame *>(QStringLiteral("frame"));
    QVERIFY(frame);
    QCOMPARE(outer->itemAt(0)->widget(), frame);
    QCOMPARE(frame->frameShape(), QFrame::Box);
    QCOMPARE(frame->frameShadow(), QFrame::Raised);
    QCOMPARE(frame->lineWidth(), 0);
    QCOMPARE(frame->midLineWidth(), 1);
    // The frame's horizontal row holds the picture label first and the text label second.
    auto *row = qobject_cast<QHBoxLayout *>(frame->layout());
    QVERIFY(row);
    QCOMPARE(row->objectName(), QStringLiteral("horizontalLayout"));

    auto *pixmap = dialog.findChild<QLabel *>(QStringLiteral("label_pixmap"));
    auto *text = dialog.findChild<QLabel *>(QStringLiteral("label_text"));
    QVERIFY(pixmap && text);
    QCOMPARE(row->itemAt(0)->widget(), pixmap);
    QCOMPARE(row->itemAt(1)->widget(), text);
    // The picture label is 64 pixels wide, between 1 and 64 high, and scales its pixmap to fit.
    QCOMPARE(pixmap->minimumSize(), QSize(64, 1));
    QCOMPARE(pixmap->maximumSize(), QSize(64, 64));
    QVERIFY(pixmap->hasScaledContents());
    QCOMPARE(pixmap->alignment(), Qt::AlignCenter);
    QVERIFY(pixmap->text().isEmpty());
    QCOMPARE(text->alignment(), Qt::AlignCenter);
    QCOMPARE(text->text(), QString::fromUtf8("<html><head/><body><p><span style=\" font-size:10pt; font-weight:600;\">"
                                             "Proszę czekać...</span></p></body></html>"));
}

void TestDialogForWait::windowAndPicture()
{
    QWidget parent;
    // Made with new; the parent on the stack deletes it when the test ends.
    auto *dialog = new DialogForWait(&parent);
    QCOMPARE(dialog->parentWidget(), &parent);
    const Qt::WindowFlags flags = dialog->windowFlags();
    // WindowType_Mask separates the window type from the hint flags, so the type must be exactly
    // Qt::Dialog while the hints are tested bit by bit.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(flags & Qt::FramelessWindowHint);
    QVERIFY(flags & Qt::X11BypassWindowManagerHint);
    QVERIFY(flags & Qt::WindowStaysOnTopHint);
    // The picture comes from the compiled-in resources, scaled to 64 pixels wide.
    const QPixmap picture = dialog->findChild<QLabel *>(QStringLiteral("label_pixmap"))->pixmap(Qt::ReturnByValue);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.width(), 64);
    QVERIFY(dialog->isHidden());
    // A second show on a visible dialog must leave it visible, and hide must then hide it.
    dialog->show();
    dialog->show();
    QVERIFY(dialog->isVisible());
    dialog->hide();
    QVERIFY(dialog->isHidden());
}

QTEST_MAIN(TestDialogForWait)
#include "tst_dialogforwait.moc"
