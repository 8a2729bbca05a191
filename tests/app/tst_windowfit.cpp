// The window on the screen it opens on, at any scale: within the screen's available
// geometry, nothing squeezed below what it needs (what does not fit is reached by
// scrolling), and icons drawn with the screen's pixels. CTest runs this at QT_SCALE_FACTOR
// 1, 1.5 and 2; the placement is also checked against a 1280 × 1024 screen at each scale.

#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "support/testtext.h"
#include "support/windowsite.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

#include <memory>

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void opensWithinItsScreen_data();
    void opensWithinItsScreen();
    void fitsA1280x1024Screen_data();
    void fitsA1280x1024Screen();
    void iconsUseTheScreensPixels();

private:
    void make(int runMode);
    void checkReachable();

    std::unique_ptr<NetnsSite> m_site;
    MainConfigWindow *m_window = nullptr;
};

void TestWindowFit::initTestCase()
{
    // The window sends a WHO broadcast as it starts: only inside a namespace of our own.
    KDC_REQUIRE_NETNS();
    QVERIFY(enterWindowSite(&m_site));
    qInfo("scale %s, screen %dx%d", qgetenv("QT_SCALE_FACTOR").constData(),
          QGuiApplication::primaryScreen()->availableGeometry().width(),
          QGuiApplication::primaryScreen()->availableGeometry().height());
}

void TestWindowFit::cleanupTestCase()
{
    m_site.reset();
}

void TestWindowFit::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void TestWindowFit::make(int runMode)
{
    setRunMode(runMode);
    setVideoEnabled(false);
    m_window = new MainConfigWindow;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// Nothing in the form is below what its layout needs, and where the window is smaller than
// the form, scroll bars reach the rest.
void TestWindowFit::checkReachable()
{
    auto *form = m_window->findChild<QWidget *>(u("centralWidget"));
    auto *scroll = qobject_cast<QScrollArea *>(m_window->centralWidget());
    QVERIFY(form && scroll);
    QCOMPARE(scroll->widget(), form);
    // The form is never below what it needs, and what the viewport cannot show has a
    // scroll bar. Layouts settle from the innermost outwards, one turn of the event loop a
    // level, so the state is awaited.
    const auto reachable = [form, scroll] {
        const QSize need = form->minimumSizeHint();
        const QSize viewport = scroll->viewport()->size();
        return form->width() >= need.width() && form->height() >= need.height() &&
               (form->width() <= viewport.width() || scroll->horizontalScrollBar()->isVisible()) &&
               (form->height() <= viewport.height() || scroll->verticalScrollBar()->isVisible());
    };
    QTRY_VERIFY2(reachable(), qPrintable(QStringLiteral("form %1x%2 (needs %3x%4) in %5x%6")
                                             .arg(form->width())
                                             .arg(form->height())
                                             .arg(form->minimumSizeHint().width())
                                             .arg(form->minimumSizeHint().height())
                                             .arg(scroll->viewport()->width())
                                             .arg(scroll->viewport()->height())));
}

void TestWindowFit::opensWithinItsScreen_data()
{
    QTest::addColumn<int>("runMode");
    QTest::newRow("normal") << 0;
    QTest::newRow("full options") << 2;
}

void TestWindowFit::opensWithinItsScreen()
{
    QFETCH(int, runMode);
    make(runMode);
    const QRect available = m_window->screen()->availableGeometry();
    QVERIFY2(available.contains(m_window->frameGeometry()), qPrintable(QStringLiteral("window %1,%2 %3x%4 on %5x%6")
                                                                           .arg(m_window->frameGeometry().x())
                                                                           .arg(m_window->frameGeometry().y())
                                                                           .arg(m_window->frameGeometry().width())
                                                                           .arg(m_window->frameGeometry().height())
                                                                           .arg(available.width())
                                                                           .arg(available.height())));
    checkReachable();
}

void TestWindowFit::fitsA1280x1024Screen_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("runMode");
    for (double scale : {1.0, 1.25, 1.5, 2.0})
        for (int mode : {0, 2})
            QTest::addRow("scale %.2f, run mode %d", scale, mode) << scale << mode;
}

// A 1280 × 1024 screen with a 32-pixel panel at its top, as seen at each scale.
void TestWindowFit::fitsA1280x1024Screen()
{
    QFETCH(double, scale);
    QFETCH(int, runMode);
    make(runMode);
    const QRect available(0, qRound(32 / scale), qFloor(1280 / scale), qFloor((1024 - 32) / scale));
    m_window->placeWithin(available, QSize(1010, 700));
    QVERIFY(available.contains(m_window->frameGeometry()));
    // The form's minimum size stands wherever the screen has room for it.
    const QMargins frame = m_window->windowHandle()->frameMargins();
    const QSize room = available.size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    QCOMPARE(m_window->minimumSize(), QSize(850, 500).boundedTo(room));
    QCOMPARE(m_window->size(), QSize(1010, 700).boundedTo(room));
    checkReachable();
}

void TestWindowFit::iconsUseTheScreensPixels()
{
    make(2);
    const qreal ratio = m_window->windowHandle()->devicePixelRatio();
    const QSize iconSize = m_window->findChild<QToolBar *>(u("mainToolBar"))->iconSize();
    for (const char *name : {"actionVKA_IP", "actionKamery", "action_findCameras", "action_connect"}) {
        const QPixmap pixmap =
            m_window->findChild<QAction *>(u(name))->icon().pixmap(m_window->windowHandle(), iconSize);
        QVERIFY2(pixmap.width() >= qFloor(iconSize.width() * ratio),
                 qPrintable(QStringLiteral("%1: %2 pixels for %3 at %4")
                                .arg(u(name))
                                .arg(pixmap.width())
                                .arg(iconSize.width())
                                .arg(ratio)));
    }
}

int main(int argc, char *argv[])
{
    // As the program does: pictures with the screen's pixels on a scaled screen.
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    TestWindowFit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
