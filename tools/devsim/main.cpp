// kvarel-devsim: simulated intercoms and cameras for the demo, the end-to-end tests and
// the benchmarks. Run it inside the site namespace made by tools/netns/kdc-netns; with
// --iface it puts every device's address on that interface itself.

#include "addressmanager.h"
#include "cameracontrolsimulator.h"
#ifdef KDC_DEVSIM_RTSP
#include "camerastreamsimulator.h"
#endif
#include "cameradiscoverysimulator.h"
#include "faultoverlay.h"
#include "intercomsimulator.h"
#include "linkloss.h"
#include "onvifsimulator.h"
#include "simcamera.h"
#include "simlog.h"
#include "sitespec.h"
#include "wirepacer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <csignal>
#include <sys/resource.h>

namespace {

void raiseFileLimit()
{
    // One socket per simulated service and client; large sites need more than 1024.
    rlimit rl{};
    // Raises the soft limit only when it can be read and sits below the hard one; a failing
    // setrlimit is not reported, and the run goes on with the old limit.
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur < rl.rlim_max) {
        rl.rlim_cur = rl.rlim_max;
        setrlimit(RLIMIT_NOFILE, &rl);
    }
}

// Numbers win over words: "30" becomes the number 30, "true" and "false" become booleans, and
// anything else stays text, such as an address for forgeSetconfRespFrom; "key=" reaches here as an
// empty text and stays one.
QJsonValue parseFaultValue(const QString &text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (ok)
        return number;
    if (text == QLatin1String("true") || text == QLatin1String("false"))
        return text == QLatin1String("true");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kvarel-devsim"));
    // A write to a socket whose peer has gone then fails with an error instead of ending the
    // process.
    std::signal(SIGPIPE, SIG_IGN);
    raiseFileLimit();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated Kvarel intercoms and IP cameras."));
    parser.addHelpOption();
    const QCommandLineOption siteOpt(QStringLiteral("site"), QStringLiteral("Site description (JSON)."),
                                     QStringLiteral("file"));
    const QCommandLineOption ifaceOpt(
        QStringLiteral("iface"), QStringLiteral("Interface that gets the devices' addresses."), QStringLiteral("name"));
    const QCommandLineOption networkOpt(QStringLiteral("network"),
                                        QStringLiteral("Network of the devices (default 192.0.2.0/24)."),
                                        QStringLiteral("cidr"));
    const QCommandLineOption intercomsOpt(QStringLiteral("intercoms"), QStringLiteral("Generate N intercoms."),
                                          QStringLiteral("N"));
    const QCommandLineOption intercomBaseOpt(QStringLiteral("intercom-base"),
                                             QStringLiteral("First generated intercom address."), QStringLiteral("ip"));
    const QCommandLineOption camerasOpt(QStringLiteral("cameras"), QStringLiteral("Generate N cameras."),
                                        QStringLiteral("N"));
    const QCommandLineOption cameraBaseOpt(QStringLiteral("camera-base"),
                                           QStringLiteral("First generated camera address."), QStringLiteral("ip"));
    const QCommandLineOption restartOpt(QStringLiteral("restart-seconds"), QStringLiteral("Silence after a restart."),
                                        QStringLiteral("s"));
    const QCommandLineOption faultOpt(QStringLiteral("fault"),
                                      QStringLiteral("Site-wide fault option key=value (repeatable; see the modules)."),
                                      QStringLiteral("key=value"));
    const QCommandLineOption wireRateOpt(
        QStringLiteral("wire-rate"),
        QStringLiteral("Answers to a broadcast paced as a switch port of this rate "
                       "delivers them: 100M, 1G, bits per second, or 0 (all at once)."),
        QStringLiteral("rate"));
    const QCommandLineOption lossOpt(
        QStringLiteral("loss"),
        QStringLiteral("Share of datagrams the link loses, 0 to 1: one share for both ways, or "
                       "requests,answers (0.05 or 0.02,0.1); each datagram on its own."),
        QStringLiteral("share"));
    // The default "1" makes parser.value return "1" when the option is absent; text that is not a
    // number gives seed 0 through toUInt.
    const QCommandLineOption lossSeedOpt(
        QStringLiteral("loss-seed"),
        QStringLiteral("Seed of the losses (default 1): the same seed loses the same datagrams."), QStringLiteral("n"),
        QStringLiteral("1"));
    parser.addOptions({siteOpt, ifaceOpt, networkOpt, intercomsOpt, intercomBaseOpt, camerasOpt, cameraBaseOpt,
                       restartOpt, faultOpt, wireRateOpt, lossOpt, lossSeedOpt});
    // Ends the process itself on --help or on an unknown option.
    parser.process(app);

    SiteSpec site;
    // The built-in network is set before the site file is read; --network, if given, replaces
    // whatever is there afterwards.
    site.networkAddress = QHostAddress(QStringLiteral("192.0.2.0"));
    QString error;
    // Exit code 2 covers a bad site file and every bad option below.
    if (!loadSiteSpec(parser.value(siteOpt), &site, &error)) {
        SimLog::info(QStringLiteral("kvarel-devsim: ") + error);
        return 2;
    }
    if (parser.isSet(networkOpt)) {
        const auto subnet = QHostAddress::parseSubnet(parser.value(networkOpt));
        site.networkAddress = subnet.first;
        site.prefixLength = subnet.second;
    }
    if (parser.isSet(restartOpt))
        site.restartMs = int(parser.value(restartOpt).toDouble() * 1000);
    if (parser.isSet(wireRateOpt)) {
        const std::optional<qint64> rate = WirePacer::parseRate(parser.value(wireRateOpt));
        if (!rate) {
            SimLog::info(QStringLiteral("kvarel-devsim: --wire-rate wants 100M, 1G, bits per second or 0, got ") +
                         parser.value(wireRateOpt));
            return 2;
        }
        site.wireRateBps = *rate;
    }
    if (parser.isSet(lossOpt)) {
        const auto shares = LinkLoss::parse(parser.value(lossOpt));
        if (!shares) {
            SimLog::info(QStringLiteral("kvarel-devsim: --loss wants a share from 0 to 1, or two of them, got ") +
                         parser.value(lossOpt));
            return 2;
        }
        // The first share is for requests, the second for answers; without --loss the link stays
        // at zero shares and loses nothing.
        LinkLoss::instance().configure(shares->first, shares->second, parser.value(lossSeedOpt).toUInt());
    }
    if (site.dhcpPoolStart.isNull())
        site.dhcpPoolStart = QHostAddress(site.networkAddress.toIPv4Address() + 200);
    // Command-line faults are laid over the site's own: insert replaces a key that is already
    // there, so a later --fault with the same key wins over an earlier one and over the file.
    QJsonObject faults = site.faults();
    for (const QString &kv : parser.values(faultOpt)) {
        const int eq = kv.indexOf(QLatin1Char('='));
        // Rejects a missing '=' and an empty key such as "=5".
        if (eq <= 0) {
            SimLog::info(QStringLiteral("kvarel-devsim: --fault wants key=value, got ") + kv);
            return 2;
        }
        faults.insert(kv.left(eq), parseFaultValue(kv.mid(eq + 1)));
    }
    // The merged faults go back into site.json, so every module built from site below sees the
    // command-line ones; generation also comes after this, with the merged site.
    site.json.insert(QStringLiteral("faults"), faults);
    const quint32 net = site.networkAddress.toIPv4Address();
    if (parser.isSet(intercomsOpt)) {
        const QHostAddress base =
            parser.isSet(intercomBaseOpt) ? QHostAddress(parser.value(intercomBaseOpt)) : QHostAddress(net + 10);
        generateDevices(&site.intercoms, parser.value(intercomsOpt).toInt(), base, QByteArray::fromHex("001a2b"), site,
                        {});
    }
    if (parser.isSet(camerasOpt)) {
        const QHostAddress base =
            parser.isSet(cameraBaseOpt) ? QHostAddress(parser.value(cameraBaseOpt)) : QHostAddress(net + 100);
        generateDevices(&site.cameras, parser.value(camerasOpt).toInt(), base, QByteArray::fromHex("001241"), site, {});
    }

    // Every intercom and camera address, given in the file or generated, is handed over in one
    // call; exit code 3 when that fails.
    AddressManager addresses(parser.value(ifaceOpt), site.prefixLength);
    QList<QHostAddress> all;
    for (const DeviceSpec &d : qAsConst(site.intercoms))
        all << d.ip;
    for (const DeviceSpec &d : qAsConst(site.cameras))
        all << d.ip;
    if (!addresses.add(all)) {
        SimLog::info(QStringLiteral("kvarel-devsim: cannot add the device addresses"));
        return 3;
    }

    // One pacer for every module: answers of intercoms and cameras to the same searcher
    // share its switch port.
    auto *pacer = new WirePacer(site.wireRateBps, &app);
    // Intercoms (UKDCP).
    auto *intercoms = new IntercomSimulator(site, &addresses, pacer, &app);
    // start prints its own reason on standard error; exit code 4.
    if (!intercoms->start())
        return 4;
    // Cameras: the shared state, then each camera module on top of it.
    QList<SimCamera *> cameras;
    // The SimCamera objects are the state the discovery, control, ONVIF and stream modules all
    // share.
    for (const DeviceSpec &d : qAsConst(site.cameras))
        cameras << new SimCamera(d, &app);
    auto *cameraDiscovery = new CameraDiscoverySimulator(cameras, faults, pacer, &app);
    cameraDiscovery->setSiteInterface(parser.value(ifaceOpt));
    // The site's "onvifPort" is used when present, otherwise 80.
    cameraDiscovery->setOnvifPort(quint16(site.json.value(QStringLiteral("onvifPort")).toInt(80)));
    if (!cameraDiscovery->start())
        return 3;
    auto *cameraControl = new CameraControlSimulator(site, cameras, &addresses, &app);
    // With no cameras the control listener is skipped and that is not an error; the ONVIF listener
    // below is started either way.
    if (!cameras.isEmpty() && !cameraControl->listen())
        return 5;
    auto *onvif = new OnvifSimulator(site, cameras, cameraControl, &app);
    if (!onvif->listen())
        return 6;
#ifdef KDC_DEVSIM_RTSP
    for (SimCamera *camera : qAsConst(cameras)) {
        // A camera whose fault options, from the merged site faults and its own JSON, set
        // noStreamServer gets no stream server; each stream simulator is owned by its camera.
        if (!faultOverlay(faults, camera->spec().json).value(QStringLiteral("noStreamServer")).toBool())
            new CameraStreamSimulator(camera, faults, camera);
    }
#endif

    // Logged only once every module has started, so it marks the point where all listeners are up.
    SimLog::event(QStringLiteral("ready"), {QStringLiteral("intercoms=%1").arg(site.intercoms.size()),
                                            QStringLiteral("cameras=%1").arg(site.cameras.size())});
    // Everything from here on runs from the event loop's signals and timers.
    return app.exec();
}
