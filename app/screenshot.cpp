#include "app/screenshot.h"

#include "app/logging.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QListView>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

namespace {
constexpr int SettleMs = 500; // a chosen row fills the panel; let it paint before the grab

void grabAndQuit(QWidget *window, const QString &path)
{
    const bool saved = window->grab().save(path, "PNG");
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
    // KDC_SCREENSHOT_CAMERAS=1 switches to camera mode as soon as the actions are enabled.
    if (qEnvironmentVariableIntValue("KDC_SCREENSHOT_CAMERAS") == 1) {
        QTimer::singleShot(delay / 2, window, [window] {
            if (auto *cameras = window->findChild<QAction *>(QStringLiteral("actionKamery")))
                cameras->trigger();
        });
    }
    QTimer::singleShot(delay, window, [window, path, row, selectRow] {
        auto *list = window->findChild<QListView *>(QStringLiteral("listView"));
        if (selectRow && list && list->model() && row < list->model()->rowCount()) {
            list->setCurrentIndex(list->model()->index(row, 0));
            QTimer::singleShot(SettleMs, window, [window, path] { grabAndQuit(window, path); });
            return;
        }
        grabAndQuit(window, path);
    });
}
