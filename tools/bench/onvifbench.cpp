// kvarel-bench-onvif: a camera search over a large simulated site. Makes its own network
// namespaces (198.18.0.0/15), starts kvarel-devsim with N cameras answering both
// mechanisms, and runs ONVIF::DeviceSearcher in the app namespace the way the main
// window does (search, 10 ms, probe). Reports per round: records received, time from
// the search to the last camera's first record, the longest stall of the event loop, and datagrams the
// system dropped for a full receive buffer; before that, the cost of one ProbeMatch in
// the parser. Needs root.

#include "base/discoverysocket.h"
#include "benchsupport.h"
#include "camerasearch/camerasearchcodec.h"
#include "onvif/devicesearcher.h"
#include "onvif/message.h"
#include "tools/netns/netnssite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace {

using Bench::out;

// A ProbeMatch as the simulated cameras send it.
QByteArray sampleProbeMatch()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" "
        "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
        "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
        "xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\">"
        "<SOAP-ENV:Header><wsa:MessageID>uuid:5c8e6a4e-0d7e-4c2a-9b55-6f6b2d1e0a11</wsa:MessageID>"
        "<wsa:RelatesTo>uuid:{34d5e38e-d80d-4afa-8846-2eedf7ba4d76}</wsa:RelatesTo>"
        "<wsa:To "
        "SOAP-ENV:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
        "<wsa:Action "
        "SOAP-ENV:mustUnderstand=\"true\">http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
        "<d:AppSequence InstanceId=\"1\" MessageNumber=\"1\"/></SOAP-ENV:Header>"
        "<SOAP-ENV:Body><d:ProbeMatches><d:ProbeMatch>"
        "<wsa:EndpointReference><wsa:Address>urn:uuid:2419d68a-2dd2-21b2-a205-001241000001</wsa:Address></"
        "wsa:EndpointReference>"
        "<d:Types>dn:NetworkVideoTransmitter</d:Types>"
        "<d:Scopes>onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/type/audio_encoder "
        "onvif://www.onvif.org/hardware/IPC onvif://www.onvif.org/name/IPC "
        "onvif://www.onvif.org/location/country/poland</d:Scopes>"
        "<d:XAddrs>http://198.18.1.1/onvif/device_service</d:XAddrs><d:MetadataVersion>1</d:MetadataVersion>"
        "</d:ProbeMatch></d:ProbeMatches></SOAP-ENV:Body></SOAP-ENV:Envelope>\n");
}

double parserMicroseconds(int iterations)
{
    const QByteArray sample = sampleProbeMatch();
    const QHostAddress sender(QStringLiteral("198.18.1.1"));
    ONVIF::DeviceSearcher::readProbeMatch(sample, sender); // first use sets the engine up
    QElapsedTimer t;
    t.start();
    int ok = 0;
    for (int i = 0; i < iterations; ++i)
        ok += ONVIF::DeviceSearcher::readProbeMatch(sample, sender).scopes.isEmpty() ? 0 : 1;
    const double us = double(t.nsecsElapsed()) / 1000.0 / iterations;
    if (ok != iterations)
        out(QStringLiteral("parser: only %1 of %2 parses gave scopes").arg(ok).arg(iterations));
    return us;
}

// Datagrams the system dropped because a socket's receive buffer was full, in the
// namespace of the calling thread.
qint64 receiveBufferErrors()
{
    QFile f(QStringLiteral("/proc/thread-self/net/snmp"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("Udp:") || !lines[i + 1].startsWith("Udp:"))
            continue;
        const QList<QByteArray> names = lines[i].simplified().split(' ');
        const QList<QByteArray> values = lines[i + 1].simplified().split(' ');
        const int at = names.indexOf("RcvbufErrors");
        return at >= 0 && at < values.size() ? values[at].toLongLong() : -1;
    }
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Camera search over a large simulated site."));
    parser.addHelpOption();
    const QCommandLineOption camerasOpt(QStringLiteral("cameras"), QStringLiteral("Number of cameras (default 250)."),
                                        QStringLiteral("N"), QStringLiteral("250"));
    const QCommandLineOption roundsOpt(QStringLiteral("rounds"), QStringLiteral("Searches to run (default 3)."),
                                       QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption rcvbufOpt(
        QStringLiteral("rcvbuf"),
        QStringLiteral("Receive buffer to force on the searcher's socket after it asked for its own "
                       "(bytes; 212992 is the kernel's default limit). Default: as the searcher gets it."),
        QStringLiteral("bytes"));
    const QCommandLineOption timerOpt(
        QStringLiteral("timer-pause"),
        QStringLiteral("Wait the 10 ms between search and probe in the event loop (a single-shot "
                       "timer) instead of sleeping as the main window does."));
    const QCommandLineOption asUserOpt(QStringLiteral("as-user"),
                                       QStringLiteral("Without CAP_NET_ADMIN, as an ordinary desktop user runs it."));
    const QCommandLineOption limitsOpt(
        QStringLiteral("limits"),
        QStringLiteral("machine: the receive buffer as this machine's limit grants it (default); stock: what the "
                       "kernel's default limit (rmem_max 212992) would grant."),
        QStringLiteral("which"), QStringLiteral("machine"));
    const QCommandLineOption wireRateOpt(QStringLiteral("wire-rate"),
                                         QStringLiteral("The simulator's answers paced as a switch port of this rate "
                                                        "delivers them: 100M, 1G, or 0 for unpaced (the default)."),
                                         QStringLiteral("rate"), QStringLiteral("0"));
    parser.addOptions({camerasOpt, roundsOpt, rcvbufOpt, timerOpt, asUserOpt, limitsOpt, wireRateOpt});
    parser.process(app);
    const int cameras = parser.value(camerasOpt).toInt();
    const int rounds = parser.value(roundsOpt).toInt();

    const QString reason = NetnsSite::unavailableReason();
    if (!reason.isEmpty()) {
        out(QStringLiteral("kvarel-bench-onvif: needs network namespaces: ") + reason);
        return 1;
    }

    const int iterations = 500;
    const double parseUs = parserMicroseconds(iterations);
    out(QStringLiteral("parser: %1 us per ProbeMatch (five queries, %2 runs)").arg(parseUs, 0, 'f', 0).arg(iterations));

    NetnsSite site({QStringLiteral("198.18.0.0/15")});
    if (!site.up() ||
        !site.startSimulator({QStringLiteral("--cameras"), QString::number(cameras), QStringLiteral("--camera-base"),
                              QStringLiteral("198.18.1.1"), QStringLiteral("--wire-rate"), parser.value(wireRateOpt)},
                             60000) ||
        !site.enterApp()) {
        out(QStringLiteral("kvarel-bench-onvif: ") + site.error());
        return 1;
    }

    if (parser.isSet(asUserOpt) && !Bench::actAsOrdinaryUser()) {
        out(QStringLiteral("kvarel-bench-onvif: cannot drop CAP_NET_ADMIN"));
        return 1;
    }
    ONVIF::DeviceSearcher searcher;
    const bool stock = parser.value(limitsOpt) == QLatin1String("stock");
    if (parser.isSet(rcvbufOpt) || stock) {
        if (auto *socket = searcher.findChild<DiscoverySocket *>())
            socket->setReceiveBufferSize(stock ? Bench::StockRmemMax : parser.value(rcvbufOpt).toInt());
    }
    out(QStringLiteral("site: %1 cameras answering both mechanisms, searcher receive buffer %2 bytes (%3%4)")
            .arg(cameras)
            .arg(searcher.receiveBufferSize())
            .arg(stock ? QStringLiteral("stock limits") : QStringLiteral("this machine's limits"))
            .arg((parser.isSet(asUserOpt) ? QStringLiteral(", ordinary user") : QString()) +
                 (parser.value(wireRateOpt) != QLatin1String("0")
                      ? QStringLiteral(", paced at ") + parser.value(wireRateOpt)
                      : QStringLiteral(", unpaced"))));

    QElapsedTimer clock;
    clock.start();
    qint64 lastRecordNs = 0;
    QSet<QString> probeSenders, searchSenders;
    int probeRecords = 0, searchRecords = 0;
    QObject::connect(&searcher, &ONVIF::DeviceSearcher::receivedData, [&](const ONVIF::ProbeMatch &r) {
        ++probeRecords;
        const QString sender = r.senderIp;
        // The search repeats its requests: the time that counts is when the last camera
        // was first heard, not the last repeat's answer.
        if (!probeSenders.contains(sender) && !searchSenders.contains(sender))
            lastRecordNs = clock.nsecsElapsed();
        probeSenders << sender;
    });
    QObject::connect(&searcher, &ONVIF::DeviceSearcher::receivedDataAllCams, [&](const CameraSearchAnswer &r) {
        ++searchRecords;
        const QString sender = r.senderIp;
        if (!probeSenders.contains(sender) && !searchSenders.contains(sender))
            lastRecordNs = clock.nsecsElapsed();
        searchSenders << sender;
    });

    Bench::StallMeter stalls;

    int status = 0;
    for (int round = 1; round <= rounds; ++round) {
        probeSenders.clear();
        searchSenders.clear();
        probeRecords = searchRecords = 0;
        const qint64 dropsBefore = receiveBufferErrors();

        clock.restart();
        searcher.sendNetCommonSearch();
        if (parser.isSet(timerOpt)) {
            QElapsedTimer pause;
            pause.start();
            while (pause.elapsed() < 10)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        } else {
            QThread::msleep(10);
        }
        searcher.sendProbe();
        // The 10 ms pause above belongs to the search itself; stalls count from here.
        stalls.start();

        QElapsedTimer waited;
        waited.start();
        // Every camera answers the search twice (limited and subnet broadcast) and the
        // probe once; wait for all of it, or give up after 10 s.
        while ((probeSenders.size() < cameras || searchSenders.size() < cameras || searchRecords < 2 * cameras) &&
               waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Anything straggling in after the last expected record.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        stalls.stop();
        const qint64 dropsAfter = receiveBufferErrors();

        // The same search and probe from a socket that only counts, with the same buffer.
        Bench::RawReceiver raw(searcher.receiveBufferSize() / 2);
        for (const QHostAddress &target : searcher.searchTargets())
            raw.send(CameraSearch::searchDatagram(), target, CameraSearch::SearchPort);
        QThread::msleep(10);
        const QByteArray probe = ONVIF::Message::buildProbe()->toXmlString().toUtf8();
        for (const QHostAddress &target : searcher.probeTargets())
            raw.send(probe, target, CameraSearch::ProbePort);
        // Every camera answers both: the search answers alone would end the wait too soon.
        const Bench::RawReceiver::Result rawResult = raw.receive(cameras + 1, 300, 5000);

        QSet<QString> both = probeSenders;
        both.intersect(searchSenders);
        QSet<QString> listed = probeSenders;
        listed.unite(searchSenders);
        out(QStringLiteral(
                "round %1: cameras listed %12/%3 (by probe %2, by search %4, by both %5); records: %6 ProbeMatch, "
                "%7 search answers (of %8); search to the last camera's first record %9 ms; longest event-loop stall %10 ms; "
                "receive-buffer drops %11 | raw receiver: cameras heard %13/%3 (ProbeMatches from %15), last datagram "
                "%14 ms")
                .arg(round)
                .arg(probeSenders.size())
                .arg(cameras)
                .arg(searchSenders.size())
                .arg(both.size())
                .arg(probeRecords)
                .arg(searchRecords)
                .arg(2 * cameras)
                .arg(double(lastRecordNs) / 1e6, 0, 'f', 1)
                .arg(stalls.longestMs(), 0, 'f', 1)
                .arg(dropsBefore < 0 ? QStringLiteral("?") : QString::number(dropsAfter - dropsBefore))
                .arg(listed.size())
                .arg(rawResult.senders)
                .arg(rawResult.lastMs, 0, 'f', 1)
                .arg(rawResult.xmlSenders));
        // Answers lost by one mechanism are a finding, shown above; a camera missing from
        // the list (neither mechanism brought it) fails the benchmark.
        if (listed.size() != cameras)
            status = 2;
    }
    return status;
}
