#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// A simulated site for end-to-end tests and benchmarks: an app namespace and a site
// namespace joined by veth pairs (tools/netns/kdc-netns), the device simulator running in the
// site namespace, and the calling thread moved into the app namespace while the test talks
// to it.
// Everything is undone by the destructor, so a failing test leaves no namespace behind.
//
//   KDC_REQUIRE_NETNS();
//   NetnsSite site;                               // 192.0.2.0/24; pass more networks for more pairs
//   QVERIFY2(site.up(), qPrintable(site.error()));
//   QVERIFY2(site.startSimulator({"--intercoms", "5"}), qPrintable(site.error()));
//   QVERIFY(site.enterApp());                     // sockets made from here on are in the app namespace
//   ...
class NetnsSite
{
public:
    explicit NetnsSite(const QStringList &networks = {QStringLiteral("192.0.2.0/24")});
    ~NetnsSite();
    NetnsSite(const NetnsSite &) = delete;
    NetnsSite &operator=(const NetnsSite &) = delete;

    // Empty when namespaces can be made here; otherwise why not (not root, no ip, ...).
    static QString unavailableReason();

    bool up();
    // Writes a site description for --site: the devices on 192.0.2.0/24. False when the
    // file cannot be written.
    static bool writeSiteFile(const QString &path, const QJsonArray &intercoms, const QJsonArray &cameras);
    // Writes a whole site description (site-wide keys too). False when it cannot be written.
    static bool writeSiteDescription(const QString &path, const QJsonObject &site);
    // Starts kvarel-devsim in the site namespace with --iface site0 --network <first network>
    // and the given arguments, and waits for its "ready" event.
    bool startSimulator(const QStringList &args, int readyTimeoutMs = 30000);
    void stopSimulator();
    // Waits (running the event loop) for an event line "event <kind> ..." that contains
    // every one of the given texts; returns the line, or an empty string on time-out.
    // Lines already seen count too, unless they were consumed by an earlier wait.
    QString waitForEvent(const QString &kind, const QStringList &contains = {}, int timeoutMs = 10000);
    QStringList events() const { return m_events; }
    void clearEvents()
    {
        m_events.clear();
        m_consumed = 0;
    }

    bool enterApp();
    void leaveApp();
    // Moves the calling thread into the site namespace for the rest of its life: for a
    // thread of the test that plays a host of the site (a flood sender, say).
    bool enterSiteForThisThread();
    // Runs a command in the site namespace (for example "ip addr") and returns its output.
    QString runInSite(const QStringList &command);

    QString name() const { return m_name; }
    QString error() const { return m_error; }
    QStringList networks() const { return m_networks; }
    static QString script();
    // A site description of the simulator's own (tools/devsim/sites/<name>).
    static QString siteFile(const QString &name);
    static QString binary(const QString &program);

private:
    bool enterNamespace(const QString &side);
    void readSimulatorOutput();
    bool runScript(const QStringList &args);

    QString m_name;
    QStringList m_networks;
    QString m_error;
    bool m_up = false;
    int m_originalNs = -1;
    QProcess *m_sim = nullptr;
    QByteArray m_partial;
    QStringList m_events;
    int m_consumed = 0;
};

// In a QtTest program: skips the test, saying why, where namespaces cannot be made.
#define KDC_REQUIRE_NETNS()                                                                                            \
    do {                                                                                                               \
        const QString kdcNetnsReason = NetnsSite::unavailableReason();                                                 \
        if (!kdcNetnsReason.isEmpty())                                                                                 \
            QSKIP(qPrintable(QStringLiteral("needs network namespaces, skipped: ") + kdcNetnsReason));                 \
    } while (0)
