// The list's filter as the installer types into it: the main window with 2000 intercoms
// listed (some sharing an address), and the time from each keystroke in the filter field
// until the list has filtered, laid out and painted its rows again. Goal: under 16 ms a
// keystroke (one frame at 60 Hz). The window broadcasts as it starts, so it runs in a
// network namespace of its own (no simulator: the answers are handed to the window as the
// searcher hands them over).

#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/ukdcpframes.h"
#include "tools/netns/netnssite.h"

#include "benchsupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

using namespace Bench;

namespace {

constexpr double GoalMs = 16.0;

Ukdcp::DeviceRecord intercom(int n)
{
    static const quint8 models[] = {Ukdcp::ModelVkaIpR1, Ukdcp::ModelVkaIpR4, Ukdcp::ModelVkaIpB2, Ukdcp::ModelLrbIpA10,
                                    Ukdcp::ModelLrbIpM1};
    Ukdcp::DeviceInfo d;
    d.mac = QByteArray::fromHex("001a2b") + QByteArray::fromHex(QByteArray::number(0x100000 + n, 16).right(6));
    d.type = n % 5 >= 3 ? Ukdcp::TypeLorboIp : Ukdcp::TypeVkaIp;
    d.model = models[n % 5];
    d.serial = "R" + QByteArray::number(1000000 + n);
    d.firmware = "2.14";
    d.hardware = 3;
    d.pbxState = 1;
    d.writeUnlock = 1;
    // Every hundredth device keeps the factory address of the one before it.
    const int host = n % 100 == 99 ? n - 1 : n;
    d.ip = Ukdcp::ipv4TextToBytes(QStringLiteral("198.18.%1.%2").arg(host / 250).arg(host % 250 + 1));
    d.netmask = Ukdcp::ipv4TextToBytes(QStringLiteral("255.254.0.0"));
    d.gateway = Ukdcp::ipv4TextToBytes(QStringLiteral("198.18.0.1"));
    d.dns = d.gateway;
    d.server = "pbx.example.net";
    return Ukdcp::DeviceRecord{d, QHostAddress()};
}

int fail(const char *what)
{
    out(QStringLiteral("kvarel-bench-listfilter: ") + QString::fromLatin1(what));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    ensureDisplay(argc, argv);
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption rowsOpt(QStringLiteral("rows"), QStringLiteral("Devices in the list."),
                                     QStringLiteral("n"), QStringLiteral("2000"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Times the typing is repeated."),
                                     QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption wordsOpt(QStringLiteral("words"), QStringLiteral("Texts typed, comma-separated."),
                                      QStringLiteral("list"), QStringLiteral("198.18.3.1,00:1a:2b:10:0,lrb.ip m"));
    const QCommandLineOption eachOpt(QStringLiteral("each"), QStringLiteral("Print every keystroke's time."));
    parser.addHelpOption();
    parser.addOptions({rowsOpt, runsOpt, wordsOpt, eachOpt});
    parser.process(app);
    const int rows = qMax(1, parser.value(rowsOpt).toInt());
    const int runs = qMax(1, parser.value(runsOpt).toInt());

    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty())
        return fail(qPrintable(QStringLiteral("needs network namespaces: ") + reason));
    NetnsSite site({QStringLiteral("198.18.0.0/15")});
    if (!site.up() || !site.enterApp())
        return fail(qPrintable(site.error()));

    setRunMode(RunMode::FullOptions);
    setVideoEnabled(false);
    MainConfigWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return fail("the window did not show");
    auto *searcher = window.findChild<DeviceSearcherUKDCP *>();
    auto *view = window.findChild<QListView *>(QStringLiteral("listView"));
    auto *filter = window.findChild<QLineEdit *>(QStringLiteral("lineEdit_filter"));
    auto *count = window.findChild<QLabel *>(QStringLiteral("label_deviceCount"));
    if (!searcher || !view || !filter || !count)
        return fail("the window lacks its list, filter or device count");
    waitMs(200); // the start-up search has gone out
    QElapsedTimer fill;
    fill.start();
    for (int n = 0; n < rows; ++n)
        emit searcher->receivedData(intercom(n));
    QCoreApplication::processEvents();
    out(QStringLiteral("%1 devices listed in %2 ms (%3)")
            .arg(view->model()->rowCount())
            .arg(fill.elapsed())
            .arg(count->text()));

    // Typing narrows the list key by key, erasing widens it back to every row (the
    // costlier way: every row is laid out again).
    const QStringList words = parser.value(wordsOpt).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QList<double> all;
    for (const QString &word : words) {
        QList<double> typing;
        QList<double> erasing;
        for (int run = 0; run < runs; ++run) {
            for (int pass = 0; pass < 2; ++pass) {
                for (int i = 0; i < word.size(); ++i) {
                    QElapsedTimer t;
                    t.start();
                    if (pass == 0)
                        QTest::keyClick(filter, word.at(i).toLatin1());
                    else
                        QTest::keyClick(filter, Qt::Key_Backspace);
                    // Filtering, the view's delayed layout and the repaint it asks for.
                    QCoreApplication::processEvents();
                    QCoreApplication::processEvents();
                    view->viewport()->repaint();
                    (pass == 0 ? typing : erasing) << t.nsecsElapsed() / 1e6;
                    if (parser.isSet(eachOpt))
                        out(QStringLiteral("  \"%1\" %2 rows: %3 ms")
                                .arg(filter->text())
                                .arg(view->model()->rowCount())
                                .arg(t.nsecsElapsed() / 1e6, 0, 'f', 2));
                }
            }
        }
        out(QStringLiteral("filter \"%1\": typing %2; erasing %3").arg(word, summary(typing, 2), summary(erasing, 2)));
        all << typing << erasing;
    }
    std::sort(all.begin(), all.end());
    const double median = all.at(all.size() / 2);
    const double p95 = all.at(qMin(all.size() - 1, int(all.size() * 0.95)));
    out(QStringLiteral("per keystroke on %1 rows: median %2 ms, 95th percentile %3 ms, max %4 ms; goal under %5 ms: %6")
            .arg(rows)
            .arg(median, 0, 'f', 2)
            .arg(p95, 0, 'f', 2)
            .arg(all.last(), 0, 'f', 2)
            .arg(GoalMs, 0, 'f', 0)
            .arg(p95 < GoalMs ? QStringLiteral("met") : QStringLiteral("NOT met")));
    return 0;
}
