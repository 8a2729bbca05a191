/*
 * Checks ListViewDelegate by painting single rows of a QStandardItemModel onto a paint device
 * whose engine records what is drawn: text runs with their boldness, the colour of each rectangle
 * fill, and the target rectangle of each pixmap. init rebuilds five sample rows and clears the
 * recordings before every test. paint builds a style option at a chosen width and state and
 * returns the one shared engine, so a test that paints twice must clear the lists it reads in
 * between. The size-hint tests call the delegate directly with options taken from the view, and
 * resize the view to change the width the delegate sees.
 */
#include "app/listviewdelegate.h"

#include "discovery/devicelistroles.h"

#include <QListView>
#include <QPaintEngine>
#include <QPainter>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// A paint device that keeps what is drawn on it: text runs (with their font) and the
// colours of filled rectangles.
class RecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating operations through other primitives, so
    // the delegate's calls reach these overrides directly.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Only the brush is tracked. Each fill records the brush that was current when drawRects ran,
    // not the brush at any later point.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyBrush)
            brush = state.brush();
    }
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override { pixmaps << r; }
    // Both overloads add one colour per call, whatever the rectangle count, so fills has one entry
    // per drawRects call and not per rectangle.
    void drawRects(const QRectF *, int) override { fills << brush.color(); }
    void drawRects(const QRect *, int) override { fills << brush.color(); }
    // Polygon fills are dropped, so only rectangle fills show up in fills.
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    // One entry per text run. texts and bold grow together and stay index-aligned, which
    // longModelWraps relies on to pick out the leading bold runs.
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        texts << item.text();
        bold << item.font().bold();
    }
    Type type() const override { return QPaintEngine::User; }

    // Holds a default QBrush until the first state update that carries DirtyBrush.
    QBrush brush;
    QList<QColor> fills;
    QStringList texts;
    QList<bool> bold;
    QList<QRectF> pixmaps;
};

// A 1000 × 1000 device at 96 dpi with a pixel ratio of 1, so text layout does not depend on the
// real screen.
class RecordingDevice : public QPaintDevice
{
public:
    // The engine is mutable so this const accessor can hand it out. Because the same engine is
    // reused for every QPainter on this device, its lists keep growing until a test clears them.
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 1000;
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is the ratio times the scale factor; with a ratio of 1 that is the
            // factor itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            // Every metric not listed reports 0.
            return 0;
        }
    }
    mutable RecordingEngine engine;
};

// Builds a row whose display text is the address. The MAC goes into Qt::UserRole and the model
// into Qt::UserRole + 2 only when the argument is not null, so passing QString() leaves that role
// unset rather than empty.
QStandardItem *row(const QString &ip, const QString &mac, const QString &model = QString())
{
    auto *item = new QStandardItem(ip);
    if (!mac.isNull())
        item->setData(mac, Qt::UserRole);
    if (!model.isNull())
        item->setData(model, Qt::UserRole + 2);
    return item;
}

} // namespace

class TestListViewDelegate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void lines_data();
    void lines();
    void background_data();
    void background();
    void longModelWraps();
    void sizeHintFollowsListWidth();
    void sizeHintFollowsTextAndFont();
    void conflictBadge_data();
    void conflictBadge();

private:
    RecordingEngine &paint(int row, int width, QStyle::State state = QStyle::State_Enabled);

    QStandardItemModel model;
    QListView view;
    ListViewDelegate delegate;
    RecordingDevice device;
};

// The rows are, in order: no model, a model, a null MAC, markup in the MAC and model, and a long
// model name. The tests address them by these row numbers.
void TestListViewDelegate::init()
{
    model.clear();
    model.appendRow(row(QStringLiteral("192.0.2.101"), QStringLiteral("00-11-22-33-44-55")));
    model.appendRow(row(QStringLiteral("192.0.2.10"), QStringLiteral("00-1a-2b-3c-4d-5e"), QStringLiteral("VKA.IP 2")));
    model.appendRow(row(QStringLiteral("192.0.2.11"), QString()));
    model.appendRow(row(QStringLiteral("192.0.2.12"), QStringLiteral("<i>x</i>"), QStringLiteral("a<b>c")));
    model.appendRow(row(QStringLiteral("192.0.2.13"), QStringLiteral("00-1a-2b-3c-4d-5f"),
                        QStringLiteral("Bardzo długa nazwa modelu urządzenia domofonowego")));
    view.setModel(&model);
    view.setItemDelegate(&delegate);
    // sizeHintFollowsListWidth expects a hint width of 280 at this size.
    view.resize(300, 400);
    // The device and its engine live as long as the test object, so recordings from the previous
    // test would otherwise carry over.
    device.engine.fills.clear();
    device.engine.texts.clear();
    device.engine.bold.clear();
    device.engine.pixmaps.clear();
}

// Paints one row into a rect 80 pixels tall and width pixels wide. option.widget points at the
// view so the delegate can read the view's style and palette.
RecordingEngine &TestListViewDelegate::paint(int r, int width, QStyle::State state)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = QRect(0, 0, width, 80);
    option.state = state;
    option.widget = &view;
    // The painter is destroyed when this function returns, which ends painting before the caller
    // reads the engine.
    QPainter painter(&device);
    delegate.paint(&painter, option, model.index(r, 0));
    return device.engine;
}

// Each row gives the three expected runs: the model, or a fixed fallback label when the row has no
// model, then the address, then the MAC after its prefix. The "no MAC" row shows that an unset MAC
// still prints the prefix with nothing after it.
void TestListViewDelegate::lines_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("camera") << 0
                            << QStringList{QStringLiteral("Kamera"), QStringLiteral("192.0.2.101"),
                                           QStringLiteral("MAC: 00-11-22-33-44-55")};
    QTest::newRow("intercom") << 1
                              << QStringList{QStringLiteral("VKA.IP 2"), QStringLiteral("192.0.2.10"),
                                             QStringLiteral("MAC: 00-1a-2b-3c-4d-5e")};
    QTest::newRow("no MAC") << 2
                            << QStringList{QStringLiteral("Kamera"), QStringLiteral("192.0.2.11"),
                                           QStringLiteral("MAC: ")};
    // Values from the network are shown as text, never taken as markup.
    QTest::newRow("markup in values") << 3
                                      << QStringList{QStringLiteral("a<b>c"), QStringLiteral("192.0.2.12"),
                                                     QStringLiteral("MAC: <i>x</i>")};
}

void TestListViewDelegate::lines()
{
    QFETCH(int, row);
    QFETCH(QStringList, lines);
    RecordingEngine &e = paint(row, 400);
    QCOMPARE(e.texts.size(), 3);
    QCOMPARE(e.texts.at(0), lines.at(0));
    QCOMPARE(e.texts.at(1), lines.at(1));
    QCOMPARE(e.texts.at(2), lines.at(2));
    // Only the first of the three runs is bold.
    QCOMPARE(e.bold, (QList<bool>{true, false, false}));
}

// state is stored as an int because QStyle::State is a flag type. An invalid QColor means no fill
// is expected. Selection in an active view, selection in an inactive view without focus, and hover
// each have their own colour; hover uses alpha 0.2 and selection 0.4. A selected row in an
// inactive view that has focus gets no fill unless the mouse is over it.
void TestListViewDelegate::background_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("fill");
    const QColor none;
    QTest::newRow("selected, active view")
        << int(QStyle::State_Selected | QStyle::State_Active | QStyle::State_HasFocus)
        << QColor::fromRgbF(0.6, 0.6, 1.0, 0.4);
    QTest::newRow("selected, inactive, no focus")
        << int(QStyle::State_Selected) << QColor::fromRgbF(0.5, 0.7, 1.0, 0.4);
    QTest::newRow("selected, inactive, focus") << int(QStyle::State_Selected | QStyle::State_HasFocus) << none;
    QTest::newRow("selected, inactive, focus, mouse over")
        << int(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver)
        << QColor::fromRgbF(0.5, 0.7, 1.0, 0.2);
    QTest::newRow("mouse over") << int(QStyle::State_MouseOver | QStyle::State_Active)
                                << QColor::fromRgbF(0.5, 0.7, 1.0, 0.2);
    QTest::newRow("plain") << int(QStyle::State_Enabled | QStyle::State_Active) << none;
}

void TestListViewDelegate::background()
{
    QFETCH(int, state);
    QFETCH(QColor, fill);
    // State_Enabled is always added, so the data rows only list the flags that choose the
    // background.
    RecordingEngine &e = paint(1, 300, QStyle::State(state) | QStyle::State_Enabled);
    if (!fill.isValid()) {
        QVERIFY(e.fills.isEmpty());
        return;
    }
    QVERIFY(!e.fills.isEmpty());
    // Comparing rgba() checks the alpha as well as the colour. Only the first fill is checked, so
    // later fills drawn by the delegate do not matter.
    QCOMPARE(e.fills.first().rgba(), fill.rgba());
}

// Paints the long-model row at 1000 and then at 90 pixels. The narrow layout must split the name
// into more runs, and must keep every character.
void TestListViewDelegate::longModelWraps()
{
    const QString name = QStringLiteral("Bardzo długa nazwa modelu urządzenia domofonowego");
    RecordingEngine &wide = paint(4, 1000);
    QCOMPARE(wide.texts.first(), name);
    const int wideRuns = wide.texts.size();
    // The second paint reuses the same engine, so texts and bold are emptied first to count only
    // the narrow runs.
    wide.texts.clear();
    wide.bold.clear();
    RecordingEngine &narrow = paint(4, 90);
    QVERIFY2(narrow.texts.size() > wideRuns, qPrintable(narrow.texts.join(QLatin1Char('|'))));
    QString modelLines;
    // bold.value(i) returns false past the end, so the loop stops at the first non-bold run or at
    // the end of the list.
    for (int i = 0; i < narrow.texts.size() && narrow.bold.value(i); ++i)
        modelLines += narrow.texts.at(i);
    // Spaces are removed before comparing, because wrapping may drop or move the spaces at line
    // breaks.
    QCOMPARE(modelLines.simplified().remove(QLatin1Char(' ')), QString(name).remove(QLatin1Char(' ')));
}

// The hint width follows the view's width minus 20 (300 gives 280, 260 gives 240), not any rect in
// the option. The height stays the same while all three lines fit, and grows once the bold top
// line has to wrap.
void TestListViewDelegate::sizeHintFollowsListWidth()
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    const QFontMetrics fm(option.font);

    view.resize(300, 400);
    const QSize wide = delegate.sizeHint(option, model.index(1, 0));
    QCOMPARE(wide.width(), 280);
    // Three lines need at least three font heights; staying under five line spacings shows that no
    // extra line was laid out.
    QVERIFY2(wide.height() >= 3 * fm.height() && wide.height() < 5 * fm.lineSpacing(),
             qPrintable(QString::number(wide.height())));

    view.resize(260, 400);
    const QSize narrower = delegate.sizeHint(option, model.index(1, 0));
    QCOMPARE(narrower.width(), 240);
    QCOMPARE(narrower.height(), wide.height());

    // So narrow that the bold address no longer fits on one line: the row grows.
    view.resize(60, 400);
    QVERIFY(delegate.sizeHint(option, model.index(1, 0)).height() > wide.height());
}

// Heights are remembered between layouts: a row whose text changes, or a list whose font
// changes, is measured anew.
void TestListViewDelegate::sizeHintFollowsTextAndFont()
{
    view.resize(160, 400);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    const QModelIndex index = model.index(1, 0);
    // The second call must return the same height, showing that a remembered height is reused.
    const int oneLine = delegate.sizeHint(option, index).height();
    QCOMPARE(delegate.sizeHint(option, index).height(), oneLine);

    // An address that no longer fits on one line at this width.
    model.item(1)->setData(QStringLiteral("192.0.2.10 192.0.2.10 192.0.2.10 192.0.2.10"), Qt::DisplayRole);
    // Changing the display text must drop the remembered height; otherwise the old one-line height
    // would come back.
    const int wrapped = delegate.sizeHint(option, index).height();
    QVERIFY2(wrapped > oneLine, qPrintable(QStringLiteral("%1 vs %2").arg(wrapped).arg(oneLine)));

    model.item(1)->setData(QStringLiteral("192.0.2.10"), Qt::DisplayRole);
    // Setting the short text back must give the original height again.
    QCOMPARE(delegate.sizeHint(option, index).height(), oneLine);

    QFont large = option.font;
    // Doubling the point size must give a taller row, so a remembered height must not outlive a
    // font change.
    large.setPointSizeF(large.pointSizeF() * 2);
    option.font = large;
    QVERIFY(delegate.sizeHint(option, index).height() > oneLine);
}

void TestListViewDelegate::conflictBadge_data()
{
    QTest::addColumn<QStringList>("others");
    QTest::newRow("alone") << QStringList();
    QTest::newRow("shared address") << QStringList{QStringLiteral("00-1a-2b-3c-4d-60")};
}

// A row whose address other devices share carries a badge in its top right corner; the
// three lines stay as they are.
void TestListViewDelegate::conflictBadge()
{
    QFETCH(QStringList, others);
    // An empty list in DeviceListRole::Conflicts stands for a device alone on its address.
    model.item(1)->setData(others, DeviceListRole::Conflicts);
    const int width = 300;
    RecordingEngine &e = paint(1, width);
    // The badge must not add or change any text run.
    QCOMPARE(e.texts, (QStringList{QStringLiteral("VKA.IP 2"), QStringLiteral("192.0.2.10"),
                                   QStringLiteral("MAC: 00-1a-2b-3c-4d-5e")}));
    if (others.isEmpty()) {
        QVERIFY(e.pixmaps.isEmpty());
        return;
    }
    QCOMPARE(e.pixmaps.size(), 1);
    const QRectF badge = e.pixmaps.first();
    // The badge must be the only pixmap, lie in the right half of the 300-pixel row, and sit
    // within the top 40 of the row's 80 pixels.
    QVERIFY2(
        badge.right() <= width && badge.left() > width / 2 && badge.top() >= 0 && badge.bottom() < 40,
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(badge.x()).arg(badge.y()).arg(badge.width()).arg(badge.height())));
}

// QTEST_MAIN creates the application object that the view and fonts need, and then runs every
// private slot.
QTEST_MAIN(TestListViewDelegate)
#include "tst_listviewdelegate.moc"
