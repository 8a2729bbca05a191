// The main window in intercom mode against simulated intercoms: the window, its panel
// and the real searcher run in the app namespace, kvarel-devsim in the site namespace.
// Message boxes are answered as a user would answer them.

#include "app/dialogforwait.h"
#include "app/mainconfigwindow.h"
#include "base/runmode.h"
#include "discovery/devicelistroles.h"
#include "support/intercomwindowwaits.h"
#include "support/modalanswerer.h"
#include "support/testtext.h"
#include "tools/netns/netnssite.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QJsonObject intercom(int n, const QJsonObject &extra = {})
{
    QJsonObject o{{u("mac"), QStringLiteral("00:1a:2b:00:00:%1").arg(n, 2, 10, QLatin1Char('0'))},
                  {u("ip"), QStringLiteral("192.0.2.%1").arg(9 + n)},
                  {u("model"), n},
                  {u("serial"), QStringLiteral("R10000%1").arg(n, 2, 10, QLatin1Char('0'))}};
    // Keys in extra replace the defaults of the same name or add new ones, as findsTheSite does to
    // give the fifth intercom model 8.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return o;
}

} // namespace

// Each test function builds its own site and window through startSite, and cleanup tears both down
// afterwards, so no test depends on another's devices or events.
class TestE2eIntercomWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void findsTheSite();
    void addressChangeFollowedByMac();
    void deviceRefusesTheWrite();
    void deviceNotBackAfterThreeSearches();

private:
    // Returns false on the first failing step and logs the site's error, leaving the test to fail
    // through QVERIFY.
    bool startSite(const QJsonArray &intercoms);
    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    QAbstractItemModel *list() { return child<QListView>("listView")->model(); }
    // True only once the model holds exactly count rows; false once timeoutMs has passed without
    // that.
    bool waitForRows(int count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return list()->rowCount() == count; }, timeoutMs);
    }
    // Scans column 0 for the address text and makes that row current, which fills the window's
    // panel; returns the row, or -1 when the address is not listed and nothing is selected.
    int selectRow(const QString &ip);
    // Counts the simulator's events of one kind.
    int eventCount(const QString &kind) const;

    std::unique_ptr<NetnsSite> site;
    std::unique_ptr<MainConfigWindow> window;
    QTemporaryDir dir;
};

void TestE2eIntercomWindow::initTestCase()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(QFile::exists(NetnsSite::binary(QStringLiteral("kvarel-devsim"))));
    QVERIFY(dir.isValid());
    setRunMode(2);
    shortenIntercomWindowWaits();
}

void TestE2eIntercomWindow::cleanup()
{
    window.reset(); // its socket belongs to the app namespace: gone before the namespace
    // The site goes second, after the window that uses its namespace.
    site.reset();
}

bool TestE2eIntercomWindow::startSite(const QJsonArray &intercoms)
{
    // The file is named after the running test function, so sites written by different tests never
    // share a file in the temporary directory.
    const QString path =
        dir.filePath(QStringLiteral("site-%1.json").arg(QString::fromLatin1(QTest::currentTestFunction())));
    if (!NetnsSite::writeSiteFile(path, intercoms, QJsonArray()))
        return false;
    site = std::make_unique<NetnsSite>();
    // The steps run in order and stop at the first failure: the namespaces come up, then the
    // simulator starts with a 0.3 s restart time, and only then does this thread enter the app
    // namespace.
    if (!site->up() || !site->startSimulator({u("--site"), path, u("--restart-seconds"), u("0.3")}) ||
        !site->enterApp()) {
        qWarning() << site->error();
        return false;
    }
    window = std::make_unique<MainConfigWindow>();
    window->show();
    return true;
}

int TestE2eIntercomWindow::selectRow(const QString &ip)
{
    for (int r = 0; r < list()->rowCount(); ++r) {
        if (list()->index(r, 0).data().toString() == ip) {
            child<QListView>("listView")->setCurrentIndex(list()->index(r, 0));
            return r;
        }
    }
    return -1;
}

int TestE2eIntercomWindow::eventCount(const QString &kind) const
{
    int n = 0;
    // The kind must be followed by a space, so a kind that is a prefix of another kind's name is
    // not counted under it.
    for (const QString &e : site->events())
        n += e.startsWith(kind + QLatin1Char(' ')) ? 1 : 0;
    return n;
}

void TestE2eIntercomWindow::findsTheSite()
{
    QJsonArray intercoms;
    for (int n = 1; n <= 5; ++n)
        intercoms << intercom(n);
    // The fifth intercom becomes the locked device: type 2, model 8 and writeUnlock false, which
    // later shows as type "LORBO.IP" and WriteUnlock "0".
    intercoms[4] = intercom(5, {{u("type"), 2}, {u("model"), 8}, {u("writeUnlock"), false}});
    QVERIFY(startSite(intercoms));

    // The constructor's WHO finds every device; rows sorted as text.
    QVERIFY2(waitForRows(5), qPrintable(site->events().join(QLatin1Char('\n'))));
    QStringList texts;
    for (int r = 0; r < 5; ++r)
        texts << list()->index(r, 0).data().toString();
    // Rows are compared in text order, which here matches address order because every last octet
    // has two digits.
    QCOMPARE(texts, (QStringList{u("192.0.2.10"), u("192.0.2.11"), u("192.0.2.12"), u("192.0.2.13"), u("192.0.2.14")}));
    const QModelIndex last = list()->index(4, 0);
    // The list gives the MAC with dashes, though the site file writes it with colons.
    QCOMPARE(last.data(DeviceListRole::Mac).toString(), u("00-1a-2b-00-00-05"));
    QCOMPARE(last.data(DeviceListRole::key(Ukdcp::RecordKey::Type)).toString(), u("LORBO.IP"));
    QCOMPARE(last.data(DeviceListRole::key(Ukdcp::RecordKey::ModelNumber)).toString(), u("8"));
    QCOMPARE(last.data(DeviceListRole::key(Ukdcp::RecordKey::WriteUnlock)).toString(), u("0"));

    // Choosing the locked device shows it locked; choosing another makes it editable.
    selectRow(u("192.0.2.14"));
    auto *send = window->findChild<QPushButton *>(u("pushButton_sendConfig"));
    QCOMPARE(window->findChild<QLineEdit *>(u("lineEdit_SN"))->text(), u("R1000005 / 2.14-3"));
    QVERIFY(!send->isEnabled());
    selectRow(u("192.0.2.12"));
    QVERIFY(send->isEnabled());
    QCOMPARE(window->findChild<QLineEdit *>(u("lineEdit_MAC_wholeAddress"))->text(), u("00-1a-2b-00-00-03"));

    // The refresh button searches again: the panel empties and the rows come back.
    child<QPushButton>("pushButton_refresh")->click();
    // The panel is cleared at once on refresh, before any answer comes back.
    QVERIFY(window->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->text().isEmpty());
    QVERIFY(waitForRows(5));
}

void TestE2eIntercomWindow::addressChangeFollowedByMac()
{
    QVERIFY(startSite({intercom(1), intercom(2), intercom(3)}));
    QVERIFY(waitForRows(3));
    selectRow(u("192.0.2.11"));
    window->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->setText(u("192.0.2.77"));

    ModalAnswerer answerer;
    // Answers are used in the order the boxes appear: first the confirmation question, then the
    // information box.
    answerer.queue(u("Tak")); // the question
    answerer.queue(u("OK"));  // message 3
    window->findChild<QPushButton *>(u("pushButton_sendConfig"))->click();

    // SETCONF_REQ to the device's current address, with the new one inside.
    const QString req = site->waitForEvent(u("setconf-req"), {u("to=192.0.2.11 ")});
    QVERIFY2(!req.isEmpty(), qPrintable(site->events().join(QLatin1Char('\n'))));
    QVERIFY2(req.contains(u("001a2b000002")) && req.contains(u("c000024d")), qPrintable(req));
    QVERIFY(!site->waitForEvent(u("intercom-back"), {u("ip=192.0.2.77")}).isEmpty());

    // Re-searched and found again by MAC under its new address.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return child<QListView>("listView")->currentIndex().data().toString() == u("192.0.2.77") &&
                   window->isEnabled();
        },
        10000));
    // Exactly two boxes so far: the write question and the success message.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().at(0).title, u("Zapis ustawień"));
    QCOMPARE(answerer.seen().at(1).title, u("Informacja"));
    QVERIFY(answerer.seen().at(1).text.startsWith(u("Konfiguracja została pomyślnie zapisana do urządzenia.")));
    QCOMPARE(window->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->text(), u("192.0.2.77"));
    QCOMPARE(window->findChild<QLineEdit *>(u("lineEdit_MAC_wholeAddress"))->text(), u("00-1a-2b-00-00-02"));
    QVERIFY(window->findChild<DialogForWait *>()->isHidden());
    QVERIFY(child<QListView>("listView")->isEnabled());
    QCOMPARE(list()->rowCount(), 3);
    QCOMPARE(answerer.seen().size(), 2); // no further message
}

void TestE2eIntercomWindow::deviceRefusesTheWrite()
{
    // The simulator's setconfResult fault of 2 makes the first intercom refuse the write, which
    // the window reports as a MAC mismatch.
    QVERIFY(startSite({intercom(1, {{u("faults"), QJsonObject{{u("setconfResult"), 2}}}}), intercom(2)}));
    QVERIFY(waitForRows(2));
    selectRow(u("192.0.2.10"));
    window->findChild<QCheckBox *>(u("checkBox_enableDHCP"))->setChecked(true);

    ModalAnswerer answerer;
    answerer.queue(u("Tak"));
    answerer.queue(u("OK"));
    window->findChild<QPushButton *>(u("pushButton_sendConfig"))->click();
    QVERIFY(answerer.waitForBoxes(2, 5000));
    QCOMPARE(answerer.seen().at(1).title, u("Błąd"));
    QCOMPARE(answerer.seen().at(1).text,
             u("Urządzenie odpowiedziało błędem:Nieprawidłowy MAC (MAC adres w ramce SETCONF_REQ, jest inny od MAC "
               "adresu urządzenia)."));
    QCOMPARE(answerer.seen().at(1).icon, QMessageBox::Warning);
    // The list is searched again at once and the window is usable; the device kept its address.
    QVERIFY(waitForRows(2));
    QVERIFY(window->isEnabled());
    QVERIFY(window->findChild<DialogForWait *>()->isHidden());
    QCOMPARE(list()->index(0, 0).data().toString(), u("192.0.2.10"));
    // No restart event, so the refused write left the device where it was.
    QCOMPARE(eventCount(u("intercom-restart")), 0);
}

void TestE2eIntercomWindow::deviceNotBackAfterThreeSearches()
{
    QVERIFY(startSite({intercom(1), intercom(2)}));
    QVERIFY(waitForRows(2));
    // Every copy of the first search's WHO is out before the write, so that the count
    // below is the later searches' alone.
    QVERIFY(QTest::qWaitFor([&] { return eventCount(u("who")) >= timings().searchCopies; }, 5000));
    selectRow(u("192.0.2.10"));
    // An address in another network: the device restarts there and is out of reach.
    window->findChild<QLineEdit *>(u("lineEdit_IPAddress"))->setText(u("10.20.30.40"));

    ModalAnswerer answerer;
    answerer.queue(u("Tak"));
    answerer.queue(u("OK"));
    answerer.queue(u("OK"));
    window->findChild<QPushButton *>(u("pushButton_sendConfig"))->click();
    // The snapshot is taken only after the device has accepted the write with result 1, so every
    // later WHO belongs to the searches that try to find it again.
    QVERIFY(!site->waitForEvent(u("setconf-resp"), {u("result=1")}).isEmpty());
    const int whoBefore = eventCount(u("who"));
    QVERIFY2(answerer.waitForBoxes(3, 15000), qPrintable(site->events().join(QLatin1Char('\n'))));
    const ModalAnswerer::Seen &last = answerer.seen().at(2);
    QCOMPARE(last.title, u("Informacja"));
    QCOMPARE(last.text, u("Nie udało się nawiązać połączenia z ostatnio konfigurowanym urządzeniem.\nNie musi oznaczać "
                          "to błędu jeśli urządzenie zostało skonfigurowane do pracy w innej sieci."));
    QCOMPARE(last.icon, QMessageBox::Warning);
    // Three searches between message 3 and message 4, each WHO with its copies.
    QCOMPARE(eventCount(u("who")) - whoBefore, 3 * timings().searchCopies);
    QVERIFY(window->isEnabled());
    QVERIFY(window->findChild<DialogForWait *>()->isHidden());
    // Only the untouched intercom is listed; the moved one stays out of reach in its new network.
    QCOMPARE(list()->rowCount(), 1);
}

QTEST_MAIN(TestE2eIntercomWindow)
#include "tst_e2e_intercom_window.moc"
