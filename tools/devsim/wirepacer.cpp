/*
 * Carries out the pacing described in the header. Each scheduled send gets a due time in
 * nanoseconds on a QElapsedTimer, chained per receiver address so that frames to one receiver
 * queue behind each other. The send then waits in a multimap ordered by that time. arm keeps one
 * single-shot timer set for the earliest entry, and sendDue runs everything that has come due and
 * arms again. The static helpers turn a payload size into wire bytes and frame time, and rate text
 * into bits per second.
 */
#include "wirepacer.h"

#include <QRegularExpression>

namespace {

constexpr int MaxIpPayload = 1480; // an MTU of 1500 less the IPv4 header
constexpr int IpHeader = 20;
constexpr int UdpHeader = 8;
constexpr int MinEthernetPayload = 46;
constexpr int EthernetFraming = 14 + 4 + 8 + 12; // header, FCS, preamble and SFD, inter-frame gap

} // namespace

// A negative rate is clamped to 0, which means unpaced.
WirePacer::WirePacer(qint64 bitsPerSecond, QObject *parent)
    : QObject(parent)
    , m_bitsPerSecond(qMax<qint64>(0, bitsPerSecond))
{
    m_clock.start();
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WirePacer::sendDue);
}

std::optional<qint64> WirePacer::parseRate(const QString &text)
{
    // Accepts an unsigned number with an optional fraction and at most one unit letter, after
    // trimming; a sign, spaces inside or "b/s" fail the match.
    static const QRegularExpression rate(QStringLiteral("^(\\d+(?:\\.\\d+)?)([kKmMgG]?)$"));
    const QRegularExpressionMatch m = rate.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QString unit = m.captured(2).toLower();
    const double scale = unit == QLatin1String("k")   ? 1e3
                         : unit == QLatin1String("m") ? 1e6
                         : unit == QLatin1String("g") ? 1e9
                                                      : 1.0;
    // "1.5k" gives 1500; the fraction is truncated by the conversion below, so "0.5" gives 0,
    // which is unpaced.
    const double value = m.captured(1).toDouble() * scale;
    if (value > 1e12)
        return std::nullopt;
    return qint64(value);
}

int WirePacer::wireBytes(int udpPayload)
{
    // For a payload of 2000 the datagram is 2008 bytes. The first fragment of 1480 gives
    // 1500+38=1538 bytes, the remaining 528 give 548+38=586, and the total is 2124. An empty
    // payload gives 46+38=84.
    int datagram = qMax(0, udpPayload) + UdpHeader;
    int bytes = 0;
    do {
        const int part = qMin(datagram, MaxIpPayload);
        bytes += qMax(MinEthernetPayload, IpHeader + part) + EthernetFraming;
        datagram -= part;
    } while (datagram > 0);
    return bytes;
}

qint64 WirePacer::frameNanoseconds(int udpPayload, qint64 bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return 0;
    // Rounded up: an answer may come a nanosecond late, never early.
    const qint64 bits = qint64(wireBytes(udpPayload)) * 8;
    // At 100M an 84-byte frame is 672 bits, which gives 672e9/1e8 = 6720 ns.
    return (bits * 1000000000 + bitsPerSecond - 1) / bitsPerSecond;
}

void WirePacer::schedule(QObject *context, const QHostAddress &to, int udpPayload, std::function<void()> send)
{
    if (!paced()) {
        send();
        return;
    }
    const qint64 now = m_clock.nsecsElapsed();
    // operator[] starts an unseen receiver at 0. toIPv4Address gives 0 for an address that is not
    // IPv4.
    qint64 &busyUntil = m_busyUntilNs[to.toIPv4Address()];
    // An idle port is due at now plus one frame time, a busy one a frame time after its last
    // frame. Two 84-byte answers at 100M scheduled together are due at now+6720 and now+13440 ns.
    busyUntil = qMax(busyUntil, now) + frameNanoseconds(udpPayload, m_bitsPerSecond);
    m_pending.emplace(busyUntil, Pending{context, std::move(send)});
    arm();
}

void WirePacer::arm()
{
    if (m_pending.empty()) {
        m_timer.stop();
        return;
    }
    // A wait of 6720 ns becomes a 1 ms timer.
    const qint64 wait = m_pending.begin()->first - m_clock.nsecsElapsed();
    // Whole milliseconds, rounded up, so nothing leaves before its time.
    m_timer.start(wait <= 0 ? 0 : int((wait + 999999) / 1000000));
}

void WirePacer::sendDue()
{
    while (!m_pending.empty() && m_pending.begin()->first <= m_clock.nsecsElapsed()) {
        // The entry is copied and erased before send runs, so a send that calls schedule again can
        // change the map safely.
        const Pending p = m_pending.begin()->second;
        m_pending.erase(m_pending.begin());
        if (p.context)
            p.send();
    }
    arm();
}
