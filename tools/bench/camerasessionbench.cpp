// kvarel-bench-camerasession: the camera road as a user meets it, in the real main window
// against a simulated camera (kvarel-devsim in a site namespace; the window in the app
// namespace on an X display, a virtual one through xvfb-run when none is set):
//   - from the click on a camera row to the panel filled, and to the first video frame;
//   - from a click with no session open (the last one ended over a second before) to the
//     panel filled;
//   - from "Tak" on a save with a new address to the panel refilled at that address, with
//     the simulator's restart time and the tool's fixed wait before its search taken off.
// Over the maker's protocol (our network backend) or over ONVIF, as --protocol says.
// Medians over several runs. Needs root for the namespaces.
//
//   kvarel-bench-camerasession [--runs 5] [--protocol maker|onvif]

#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "benchsupport.h"
#include "camera/networkconfigwidget.h"
#include "tools/netns/netnssite.h"
#include "video/instancewrapforvlc.h"
#include "video/mediaplayer.h"
#include "video/videosurface.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int RestartMs = 1000; // the simulated camera's silence after a restart

// A flow that did not finish: says where, for the log.
int fail(const char *what)
{
    Bench::out(QStringLiteral("kvarel-bench-camerasession: stopped: ") + QString::fromUtf8(what));
    return 1;
}

// Presses the button with this text in the next message box, and records when.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    QStringList answers;
    QElapsedTimer *clock = nullptr;
    QList<qint64> pressedAt;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || answers.isEmpty())
            return;
        const QString wanted = answers.takeFirst();
        for (QAbstractButton *b : box->buttons()) {
            if (b->text().remove(QLatin1Char('&')) == wanted) {
                pressedAt << (clock ? clock->elapsed() : 0);
                b->click();
                return;
            }
        }
        box->reject();
    }
    QTimer m_timer;
};

} // namespace

using namespace Bench;

int main(int argc, char *argv[])
{
    ensureDisplay(argc, argv);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Runs of each flow."), QStringLiteral("n"),
                                     QStringLiteral("5"));
    const QCommandLineOption asUserOpt(QStringLiteral("as-user"),
                                       QStringLiteral("Without CAP_NET_ADMIN, as an ordinary desktop user runs it."));
    const QCommandLineOption protocolOpt(QStringLiteral("protocol"),
                                         QStringLiteral("maker (the maker's protocol) or onvif."),
                                         QStringLiteral("name"), QStringLiteral("maker"));
    parser.addHelpOption();
    parser.addOptions({runsOpt, asUserOpt, protocolOpt});
    parser.process(app);
    const int runs = qMax(1, parser.value(runsOpt).toInt());
    const bool onvif = parser.value(protocolOpt) == QLatin1String("onvif");
    // The simulated cameras speak both: the setting decides which one the window uses.
    qputenv("KDC_CAMERA_SDK", onvif ? "onvif" : "network");
    out(QStringLiteral("protocol: ") + (onvif ? QStringLiteral("ONVIF") : QStringLiteral("the maker's")));

    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty()) {
        out(QStringLiteral("kvarel-bench-camerasession: needs network namespaces: ") + reason);
        return 1;
    }
    QTemporaryDir dir;
    QFile siteFile(dir.filePath(QStringLiteral("site.json")));
    if (!siteFile.open(QIODevice::WriteOnly))
        return fail("cannot write the site file");
    siteFile.write(QStringLiteral("{\"restartSeconds\": %1, \"cameras\": ["
                                  "{\"mac\": \"00:12:41:00:00:01\", \"ip\": \"192.0.2.100\", \"serial\": \"B1\"},"
                                  "{\"mac\": \"00:12:41:00:00:02\", \"ip\": \"192.0.2.101\", \"serial\": \"B2\"}]}")
                       .arg(RestartMs / 1000.0)
                       .toUtf8());
    siteFile.close();
    NetnsSite site;
    if (!site.up() || !site.startSimulator({QStringLiteral("--site"), siteFile.fileName()}) || !site.enterApp()) {
        out(QStringLiteral("kvarel-bench-camerasession: ") + site.error());
        return 1;
    }

    if (parser.isSet(asUserOpt)) {
        if (!actAsOrdinaryUser())
            return fail("cannot drop CAP_NET_ADMIN");
        out(QStringLiteral("running without CAP_NET_ADMIN, as an ordinary user"));
    }
    setRunMode(RunMode::FullOptions);
    setVideoEnabled(true);
    // The tool's own fixed waits are the product's, except the re-search after a restart,
    // which only has to outlast the simulated restart; it is taken off the figure below.
    timings().cameraResearchAfterRebootMs = RestartMs + 300;
    MainConfigWindow window;
    window.show();
    auto *list = window.findChild<QListView *>(QStringLiteral("listView"));
    auto *panel = window.findChild<NetworkConfigWidget *>();
    auto *ipField = panel->findChild<QLineEdit *>(QStringLiteral("lineEdit_IPAddress"));
    auto *connect = window.findChild<QAction *>(QStringLiteral("action_connect"));
    const auto rowOf = [list](const QString &ip) {
        const QModelIndexList hits =
            list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, ip, 1, Qt::MatchExactly);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    };
    const auto connectedTo = [&](const QString &ip) {
        return connect->text() == QStringLiteral("Rozłącz") && ipField->text() == ip;
    };
    if (!waitFor([&] { return connect->isEnabled(); }, 5000))
        return fail("the window did not enable its actions");
    window.findChild<QAction *>(QStringLiteral("actionKamery"))->trigger();
    if (!waitFor([&] { return rowOf(QStringLiteral("192.0.2.101")).isValid(); }, 5000)) {
        out(QStringLiteral("kvarel-bench-camerasession: the cameras were not listed"));
        return 1;
    }

    QList<double> toPanel, toFrame, saveToPanel;
    QString cameraIp = QStringLiteral("192.0.2.100");
    for (int i = 0; i < runs; ++i) {
        // Switch between the two cameras, so every click is a new session.
        const QString ip = i % 2 ? QStringLiteral("192.0.2.101") : cameraIp;
        const QModelIndex row = rowOf(ip);
        if (!row.isValid())
            return fail("the camera row is gone");
        QElapsedTimer t;
        t.start();
        list->setCurrentIndex(row);
        if (!waitFor([&] { return connectedTo(ip); }, 15000)) {
            out(QStringLiteral("run %1: no session with %2").arg(i + 1).arg(ip));
            return 1;
        }
        toPanel << double(t.elapsed());
        MediaPlayer *player = panel->player()->mediaPlayer();
        if (!waitFor([&] { return player->state() == MediaPlayer::Playing; }, 15000)) {
            out(QStringLiteral("run %1: no picture").arg(i + 1));
            return 1;
        }
        toFrame << double(t.elapsed());
    }
    out(QStringLiteral("click on a camera row to the panel filled: ") + summary(toPanel));
    out(QStringLiteral("click on a camera row to the first video frame: ") + summary(toFrame));

    // A click with no session open: disconnected, and the pause after it long over.
    QList<double> freshToPanel;
    for (int i = 0; i < runs; ++i) {
        if (connect->text() == QStringLiteral("Rozłącz"))
            connect->trigger();
        if (!waitFor([&] { return connect->text() != QStringLiteral("Rozłącz") && window.isEnabled(); }, 5000))
            return fail("the session did not end");
        QEventLoop pause;
        QTimer::singleShot(timings().cameraLogoutPauseMs + 200, &pause, &QEventLoop::quit);
        pause.exec();
        const QString ip = i % 2 ? QStringLiteral("192.0.2.101") : cameraIp;
        const QModelIndex row = rowOf(ip);
        if (!row.isValid())
            return fail("the camera row is gone");
        // The same row again does not log in: move off it first.
        list->clearSelection();
        list->setCurrentIndex(QModelIndex());
        QElapsedTimer t;
        t.start();
        list->setCurrentIndex(row);
        if (!waitFor([&] { return connectedTo(ip); }, 15000)) {
            out(QStringLiteral("fresh run %1: no session with %2").arg(i + 1).arg(ip));
            return 1;
        }
        freshToPanel << double(t.elapsed());
    }
    out(QStringLiteral("click with no session open to the panel filled (goal 500 ms): ") + summary(freshToPanel));

    for (int i = 0; i < runs; ++i) {
        waitFor([&] { return rowOf(cameraIp).isValid(); }, 5000);
        const QModelIndex row = rowOf(cameraIp);
        if (!row.isValid()) {
            QStringList rows;
            for (int r = 0; r < list->model()->rowCount(); ++r)
                rows << list->model()->index(r, 0).data().toString();
            out(QStringLiteral("rows: ") + rows.join(QLatin1Char(' ')) + QStringLiteral("; looking for ") + cameraIp);
            return fail("the camera row is gone before the save");
        }
        list->setCurrentIndex(row);
        if (!waitFor([&] { return connectedTo(cameraIp); }, 15000))
            return fail("no session before the save");
        const QString next = QStringLiteral("192.0.2.%1").arg(150 + i);
        ipField->setText(next);
        QElapsedTimer clock;
        clock.start();
        BoxAnswerer answerer;
        answerer.clock = &clock;
        answerer.answers = QStringList{QStringLiteral("Tak"), QStringLiteral("OK")};
        int logins = 0;
        const QMetaObject::Connection counting =
            QObject::connect(&window, &MainConfigWindow::loginIdChanged, [&logins] { ++logins; });
        panel->findChild<QPushButton *>(QStringLiteral("pushButton_sendConfig"))->click();
        const bool back = waitFor([&] { return logins > 0 && connectedTo(next); }, 30000);
        QObject::disconnect(counting);
        if (!back || answerer.pressedAt.isEmpty()) {
            out(QStringLiteral("save run %1: the camera was not found again at %2").arg(i + 1).arg(next));
            return 1;
        }
        const double elapsed = double(clock.elapsed() - answerer.pressedAt.first());
        saveToPanel << elapsed - RestartMs;
        cameraIp = next;
        if (!waitFor([&] { return window.isEnabled(); }, 5000))
            return fail("the window stayed disabled after the save");
    }
    out(QStringLiteral("\"Tak\" on save to the panel refilled at the new address, less the %1 ms restart: ")
            .arg(RestartMs) +
        summary(saveToPanel));
    out(QStringLiteral("  (of which the tool waits %1 ms after the logout, %2 ms before it searches again, "
                       "and %3 or %4 ms for late answers after the first one)")
            .arg(timings().cameraLogoutPauseMs)
            .arg(timings().cameraResearchAfterRebootMs)
            .arg(timings().cameraLookupShortMs)
            .arg(timings().cameraLookupLongMs));
    return 0;
}
