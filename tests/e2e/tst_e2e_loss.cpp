// Searches on a link that loses datagrams: the simulator's link (--loss) drops requests
// and answers on their own, seeded so that a run loses the same datagrams each time. The
// listing is the one --list makes (DeviceLister), run in the app namespace.
#include "app/devicelister.h"
#include "base/timings.h"
#include "discovery/devicelisting.h"
#include "tools/netns/netnssite.h"

#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const int Intercoms = 30;
const int Cameras = 10;

struct Listing
{
    int intercoms = 0;
    int cameras = 0;
    int rows = 0;
    QSet<QString> addresses;
    QSet<QString> macs;
};

// One listing, as "--list --wait=waitMs" makes it.
Listing list(int waitMs)
{
    Listing result;
    DeviceLister lister;
    if (!lister.open(true, true))
        return result;
    QSignalSpy finished(&lister, &DeviceLister::finished);
    lister.start(waitMs);
    if (!finished.wait(waitMs + 10000))
        return result;
    const QList<ListedDevice> rows = lister.devices();
    for (const ListedDevice &d : rows) {
        ++(d.mode == ListedDevice::Mode::Intercom ? result.intercoms : result.cameras);
        result.addresses << d.address;
        result.macs << d.mac;
    }
    result.rows = rows.size();
    return result;
}

} // namespace

class TestE2eLoss : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneCopyMissesDevices();
    void everyDeviceFoundAtFivePercentLoss_data();
    void everyDeviceFoundAtFivePercentLoss();

private:
    bool startSite(const QString &loss, const QString &seed);
    std::unique_ptr<NetnsSite> m_site;
};

void TestE2eLoss::initTestCase()
{
    KDC_REQUIRE_NETNS();
    QVERIFY(QFile::exists(NetnsSite::binary(QStringLiteral("kvarel-devsim"))));
}

void TestE2eLoss::init()
{
    timings() = Timings();
}

void TestE2eLoss::cleanup()
{
    m_site.reset();
}

bool TestE2eLoss::startSite(const QString &loss, const QString &seed)
{
    m_site = std::make_unique<NetnsSite>();
    if (!m_site->up() ||
        !m_site->startSimulator({QStringLiteral("--intercoms"), QString::number(Intercoms), QStringLiteral("--cameras"),
                                 QString::number(Cameras), QStringLiteral("--loss"), loss,
                                 QStringLiteral("--loss-seed"), seed}) ||
        !m_site->enterApp()) {
        qWarning() << m_site->error();
        return false;
    }
    return true;
}

void TestE2eLoss::oneCopyMissesDevices()
{
    // The link really loses: with one request of each kind (a search as it was before the
    // copies) a fifth of everything lost leaves devices out.
    QVERIFY(startSite(QStringLiteral("0.2"), QStringLiteral("7")));
    timings().searchCopies = 1;
    const Listing once = list(1500);
    QVERIFY2(once.intercoms + once.cameras < Intercoms + Cameras,
             qPrintable(QStringLiteral("%1 intercoms, %2 cameras").arg(once.intercoms).arg(once.cameras)));
}

void TestE2eLoss::everyDeviceFoundAtFivePercentLoss_data()
{
    QTest::addColumn<QString>("seed");
    for (const char *seed : {"1", "2", "3"})
        QTest::newRow(seed) << QString::fromLatin1(seed);
}

void TestE2eLoss::everyDeviceFoundAtFivePercentLoss()
{
    QFETCH(QString, seed);
    QVERIFY(startSite(QStringLiteral("0.05"), seed));
    const Listing l = list(3000);
    QCOMPARE(l.intercoms, Intercoms);
    QCOMPARE(l.cameras, Cameras);
    // Each device once, although most of them answered several copies (cameras both
    // searches as well).
    QCOMPARE(l.rows, Intercoms + Cameras);
    QCOMPARE(l.addresses.size(), Intercoms + Cameras);
    QCOMPARE(l.macs.size(), Intercoms + Cameras);
    // The copies were sent: every WHO the link let through is in the simulator's log.
    int whos = 0;
    for (const QString &e : m_site->events())
        whos += e.startsWith(QLatin1String("who ")) ? 1 : 0;
    QVERIFY2(whos >= 2 && whos <= timings().searchCopies, qPrintable(QString::number(whos)));
}

QTEST_MAIN(TestE2eLoss)
#include "tst_e2e_loss.moc"
