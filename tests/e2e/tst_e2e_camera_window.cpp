// The main window in camera mode against simulated cameras that answer the camera search,
// the WS-Discovery probe, or both: one row per camera, whatever it answers.

#include "app/dialogforwait.h"
#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "support/testtext.h"
#include "tools/netns/netnssite.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
QJsonObject camera(int n, const QString &discovery, const QJsonObject &faults = {})
{
    return QJsonObject{{u("mac"), QStringLiteral("00:12:41:00:00:%1").arg(n, 2, 10, QLatin1Char('0'))},
                       {u("ip"), QStringLiteral("192.0.2.%1").arg(99 + n)},
                       {u("discovery"), discovery},
                       {u("searchForm"), n % 2 ? u("A") : u("B")},
                       {u("faults"), faults}};
}
} // namespace

class TestE2eCameraWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void oneRowPerCamera();

private:
    std::unique_ptr<NetnsSite> m_site;
    std::unique_ptr<MainConfigWindow> m_window;
    QTemporaryDir m_dir;
};

void TestE2eCameraWindow::initTestCase()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(m_dir.isValid());
    setRunMode(2);
    timings().enableActionsMs = 10;
    // Closing the window waits after the logout and the SDK clean-up; not here.
    timings().cameraCloseLogoutWaitMs = 1;
    timings().cameraCloseCleanupWaitMs = 1;
}

void TestE2eCameraWindow::cleanup()
{
    m_window.reset();
    m_site.reset();
}

void TestE2eCameraWindow::oneRowPerCamera()
{
    const QJsonArray cameras{camera(1, u("both")), camera(2, u("onvif")), camera(3, u("search")),
                             camera(4, u("both"), {{u("probeNoOnvifScope"), true}}),
                             camera(5, u("onvif"), {{u("probeNoOnvifScope"), true}})};
    const QJsonArray intercoms{QJsonObject{{u("mac"), u("00:1a:2b:00:00:01")}, {u("ip"), u("192.0.2.10")}}};
    const QString path = m_dir.filePath(u("site.json"));
    QVERIFY(NetnsSite::writeSiteFile(path, intercoms, cameras));
    m_site = std::make_unique<NetnsSite>();
    QVERIFY2(m_site->up(), qPrintable(m_site->error()));
    QVERIFY2(m_site->startSimulator({u("--site"), path}), qPrintable(m_site->error()));
    QVERIFY2(m_site->enterApp(), qPrintable(m_site->error()));

    m_window = std::make_unique<MainConfigWindow>();
    m_window->show();
    auto *list = m_window->findChild<QListView *>(u("listView"));
    // Intercom mode first: the intercom is listed.
    QVERIFY(QTest::qWaitFor([&] { return list->model()->rowCount() == 1; }, 5000));

    m_window->findChild<QAction *>(u("actionKamery"))->trigger();
    // Camera 5 answers only the probe, without "onvif" in its scopes: no row. The others
    // give one row each, whichever mechanism they answered.
    const QStringList expected{u("192.0.2.100"), u("192.0.2.101"), u("192.0.2.102"), u("192.0.2.103")};
    const auto rows = [&] {
        QStringList texts;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            texts << list->model()->index(r, 0).data().toString();
        return texts;
    };
    QVERIFY(QTest::qWaitFor([&] { return rows() == expected; }, 5000));
    QVERIFY(!m_site->waitForEvent(u("probe-matches")).isEmpty());
    QTest::qWait(300); // late answers of both mechanisms must not add rows
    QCOMPARE(rows(), expected);

    QStringList macs;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        macs << list->model()->index(r, 0).data(Qt::UserRole).toString().toLower();
    QCOMPARE(macs, (QStringList{u("00-12-41-00-00-01"), u("00-12-41-00-00-02"), u("00-12-41-00-00-03"),
                                u("00-12-41-00-00-04")}));

    // The log pane shows a "Device nr" line per accepted answer.
    const QString log = m_window->findChild<QPlainTextEdit *>(u("plainTextEdit_log"))->toPlainText();
    QVERIFY2(log.contains(u("Device nr ")), qPrintable(log));
    QVERIFY(log.contains(u(" ip 192.0.2.102 : ")));
    QVERIFY(log.contains(u(" dev_service_adr 192.0.2.101 : ")));

    // The first row put the combo box at index 0 without starting a session.
    QCOMPARE(m_window->findChild<QComboBox *>(u("comboBox_ipAddress"))->currentIndex(), 0);
    QVERIFY(m_window->findChild<DialogForWait *>()->isHidden());
    QVERIFY(m_window->isEnabled());
}

QTEST_MAIN(TestE2eCameraWindow)
#include "tst_e2e_camera_window.moc"
