#include "app/screenshot.h"

#include "app/applogging.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int SettleMs = 500; // a chosen row fills the panel; let it paint before the grab

void grabAndQuit(QWidget *window, const QString &path)
{
    // On X the picture comes from the screen, so the live video (drawn by the player into
    // a window of its own) is in it; a widget grab would leave the video area empty.
    const QPixmap picture = QGuiApplication::platformName() == QLatin1String("xcb") && window->screen()
                                ? window->screen()->grabWindow(window->winId())
                                : window->grab();
    const bool saved = picture.save(path, "PNG");
    qCDebug(lcApp).noquote() << "screenshot :" << path << (saved ? "saved" : "NOT saved");
    QCoreApplication::exit(saved ? 0 : 1);
}
} // namespace

void scheduleScreenshotFromEnvironment(QWidget *window)
{
    const QString path = qEnvironmentVariable("KDC_SCREENSHOT");
    if (path.isEmpty())
        return;
    bool ok = false;
    int delay = qEnvironmentVariableIntValue("KDC_SCREENSHOT_DELAY_MS", &ok);
    if (!ok)
        delay = 3000;
    const int row = qEnvironmentVariableIntValue("KDC_SCREENSHOT_SELECT_ROW", &ok);
    const bool selectRow = ok;
    // A camera row logs in and starts the picture: KDC_SCREENSHOT_SETTLE_MS gives it time.
    int settle = qEnvironmentVariableIntValue("KDC_SCREENSHOT_SETTLE_MS", &ok);
    if (!ok)
        settle = SettleMs;
    // KDC_SCREENSHOT_CAMERAS=1 switches to camera mode as soon as the actions are enabled.
    if (qEnvironmentVariableIntValue("KDC_SCREENSHOT_CAMERAS") == 1) {
        QTimer::singleShot(delay / 2, window, [window] {
            if (auto *cameras = window->findChild<QAction *>(QStringLiteral("actionKamery")))
                cameras->trigger();
        });
    }
    QTimer::singleShot(delay, window, [window, path, row, selectRow, settle] {
        auto *list = window->findChild<QListView *>(QStringLiteral("listView"));
        if (selectRow && list && list->model() && row < list->model()->rowCount()) {
            list->setCurrentIndex(list->model()->index(row, 0));
            QTimer::singleShot(settle, window, [window, path] { grabAndQuit(window, path); });
            return;
        }
        grabAndQuit(window, path);
    });
}
