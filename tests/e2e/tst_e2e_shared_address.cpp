// Devices fresh from the factory on one address (tools/devsim/sites/factory-duplicates.json):
// the main window lists every one of them with its conflict mark, a write that reaches
// another device on the address ends in result 2 with nothing changed, and a device that
// leaves the address leaves the others answering there.

#include "app/dialogforwait.h"
#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "discovery/devicelistroles.h"
#include "support/intercomwindowwaits.h"
#include "support/modalanswerer.h"
#include "support/testtext.h"
#include "tools/netns/netnssite.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const QString Shared = QStringLiteral("192.0.2.50");

} // namespace

class TestE2eSharedAddress : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listsEveryDeviceWithItsMark();
    void writeReachingAnotherDeviceChangesNothing();
    void deviceLeavingTheAddressLeavesTheOthers();

private:
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    QAbstractItemModel *list() { return child<QListView>("listView")->model(); }
    bool waitForRows(int count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return list()->rowCount() == count; }, timeoutMs);
    }
    // Address and sorted conflict MACs of every row, keyed by MAC.
    QMap<QString, QPair<QString, QStringList>> rows();
    void chooseMac(const QString &mac);
    // Writes the chosen device to `ip`, answering the boxes with `answers`.
    void save(const QString &ip, const QStringList &answers, ModalAnswerer &answerer);

    std::unique_ptr<NetnsSite> site;
    std::unique_ptr<MainConfigWindow> window;
};

void TestE2eSharedAddress::initTestCase()
{
    // These cameras are reached over the maker's protocol, whatever else they answer.
    qputenv("KDC_CAMERA_SDK", "network");
    KDC_REQUIRE_NETNS();
    QVERIFY(QFile::exists(NetnsSite::binary(QStringLiteral("kvarel-devsim"))));
    QVERIFY(QFile::exists(NetnsSite::siteFile(QStringLiteral("factory-duplicates.json"))));
    setRunMode(2);
    setVideoEnabled(false);
    shortenIntercomWindowWaits();
    timings().cameraLogoutPauseMs = 1; // camera mode is entered too
}

void TestE2eSharedAddress::init()
{
    site = std::make_unique<NetnsSite>();
    QVERIFY2(site->up(), qPrintable(site->error()));
    QVERIFY2(site->startSimulator(
                 {u("--site"), NetnsSite::siteFile(u("factory-duplicates.json")), u("--restart-seconds"), u("0.3")}),
             qPrintable(site->error()));
    QVERIFY2(site->enterApp(), qPrintable(site->error()));
    window = std::make_unique<MainConfigWindow>();
    window->show();
    QVERIFY2(waitForRows(4), qPrintable(site->events().join(QLatin1Char('\n'))));
}

void TestE2eSharedAddress::cleanup()
{
    window.reset(); // its sockets belong to the app namespace: gone before the namespace
    site.reset();
}

QMap<QString, QPair<QString, QStringList>> TestE2eSharedAddress::rows()
{
    QMap<QString, QPair<QString, QStringList>> map;
    for (int r = 0; r < list()->rowCount(); ++r) {
        const QModelIndex row = list()->index(r, 0);
        QStringList conflicts = row.data(DeviceListRole::Conflicts).toStringList();
        conflicts.sort();
        map.insert(row.data(DeviceListRole::Mac).toString(), {row.data().toString(), conflicts});
    }
    return map;
}

void TestE2eSharedAddress::chooseMac(const QString &mac)
{
    const QModelIndexList hits = list()->match(list()->index(0, 0), DeviceListRole::Mac, mac, 1, Qt::MatchExactly);
    QVERIFY2(!hits.isEmpty(), qPrintable(mac));
    child<QListView>("listView")->setCurrentIndex(hits.first());
    QCOMPARE(window->findChild<QLineEdit *>(u("lineEdit_MAC_wholeAddress"))->text(), mac);
}

void TestE2eSharedAddress::save(const QString &ip, const QStringList &answers, ModalAnswerer &answerer)
{
    window->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->setText(ip);
    for (const QString &a : answers)
        answerer.queue(a);
    window->findChild<QPushButton *>(u("pushButton_sendConfig"))->click();
}

void TestE2eSharedAddress::listsEveryDeviceWithItsMark()
{
    using Row = QPair<QString, QStringList>;
    const QMap<QString, Row> intercoms{
        {u("00-1a-2b-fd-00-01"), Row{Shared, {u("00-1a-2b-fd-00-02"), u("00-1a-2b-fd-00-03")}}},
        {u("00-1a-2b-fd-00-02"), Row{Shared, {u("00-1a-2b-fd-00-01"), u("00-1a-2b-fd-00-03")}}},
        {u("00-1a-2b-fd-00-03"), Row{Shared, {u("00-1a-2b-fd-00-01"), u("00-1a-2b-fd-00-02")}}},
        {u("00-1a-2b-3c-4d-01"), Row{u("192.0.2.10"), {}}},
    };
    QCOMPARE(rows(), intercoms);
    QVERIFY(list()->index(1, 0).data(Qt::ToolTipRole).toString().contains(u("00-1a-2b-fd-00-0")));

    // Cameras: each answers both searches and stays one row; the two on one address are
    // marked, the one alone is not.
    child<QAction>("actionKamery")->trigger();
    QVERIFY2(QTest::qWaitFor([&] { return rows().size() == 3 && !rows().contains(u("00-1a-2b-3c-4d-01")); }, 8000),
             qPrintable(QStringList(rows().keys()).join(u(" "))));
    QTest::qWait(300); // late answers of the same cameras add nothing
    const QMap<QString, Row> cameras{
        {u("00-12-41-fd-00-01"), Row{u("192.0.2.150"), {u("00-12-41-fd-00-02")}}},
        {u("00-12-41-fd-00-02"), Row{u("192.0.2.150"), {u("00-12-41-fd-00-01")}}},
        {u("00-12-41-6a-00-01"), Row{u("192.0.2.100"), {}}},
    };
    QCOMPARE(rows(), cameras);
}

void TestE2eSharedAddress::writeReachingAnotherDeviceChangesNothing()
{
    // The frame goes to the shared address and reaches the first device there, whose MAC
    // is not the one in the frame.
    chooseMac(u("00-1a-2b-fd-00-02"));
    ModalAnswerer answerer;
    save(u("192.0.2.78"), {u("OK"), u("Tak"), u("OK")}, answerer);
    QVERIFY2(answerer.waitForBoxes(3, 5000), qPrintable(site->events().join(QLatin1Char('\n'))));
    QVERIFY(answerer.seen().at(0).text.startsWith(u("Urządzeń z adresem IP 192.0.2.50 na liście: 3.")));
    QCOMPARE(answerer.seen().at(2).title, u("Błąd"));
    QCOMPARE(answerer.seen().at(2).text,
             u("Urządzenie odpowiedziało błędem:Nieprawidłowy MAC (MAC adres w ramce SETCONF_REQ, jest inny od MAC "
               "adresu urządzenia)."));
    const QString req = site->waitForEvent(u("setconf-req"), {u("to=192.0.2.50 ")});
    QVERIFY2(req.contains(u("001a2bfd0002")), qPrintable(req));
    QVERIFY(!site->waitForEvent(u("setconf-resp"), {u("ip=192.0.2.50"), u("result=2")}).isEmpty());
    // Nothing restarted; the list, searched again, is the site as it was.
    for (const QString &e : site->events())
        QVERIFY2(!e.startsWith(u("intercom-restart ")), qPrintable(e));
    QVERIFY(QTest::qWaitFor([&] { return rows().size() == 4 && window->isEnabled(); }, 5000));
    for (const auto &row : rows())
        QVERIFY(row.first == Shared || row.first == u("192.0.2.10"));
    QVERIFY(window->findChild<DialogForWait *>()->isHidden());
}

void TestE2eSharedAddress::deviceLeavingTheAddressLeavesTheOthers()
{
    // The device the frame reaches is the one chosen: it restarts under a new address and
    // is found there by its MAC; the other two still answer at the shared one.
    chooseMac(u("00-1a-2b-fd-00-01"));
    ModalAnswerer answerer;
    save(u("192.0.2.78"), {u("OK"), u("Tak"), u("OK")}, answerer);
    QVERIFY(!site->waitForEvent(u("intercom-back"), {u("mac=00:1a:2b:fd:00:01"), u("ip=192.0.2.78")}).isEmpty());
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     return child<QListView>("listView")->currentIndex().data().toString() == u("192.0.2.78") &&
                            window->isEnabled() && rows().size() == 4;
                 },
                 10000),
             qPrintable(site->events().join(QLatin1Char('\n'))));
    QCOMPARE(answerer.seen().size(), 3);
    QCOMPARE(answerer.seen().at(2).title, u("Informacja"));
    using Row = QPair<QString, QStringList>;
    const QMap<QString, Row> after{
        {u("00-1a-2b-fd-00-01"), Row{u("192.0.2.78"), {}}},
        {u("00-1a-2b-fd-00-02"), Row{Shared, {u("00-1a-2b-fd-00-03")}}},
        {u("00-1a-2b-fd-00-03"), Row{Shared, {u("00-1a-2b-fd-00-02")}}},
        {u("00-1a-2b-3c-4d-01"), Row{u("192.0.2.10"), {}}},
    };
    QCOMPARE(rows(), after);
    QVERIFY(site->runInSite({u("ip"), u("-4"), u("addr"), u("show"), u("dev"), u("site0")}).contains(u("192.0.2.50/")));
}

QTEST_MAIN(TestE2eSharedAddress)
#include "tst_e2e_shared_address.moc"
