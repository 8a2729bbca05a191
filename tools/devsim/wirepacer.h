#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>

// Paces the answers to a broadcast as the searcher's switch port would hand them over:
// one frame after the other at the port's rate, instead of all at the same instant. Each
// answer is sent when its frame would have arrived: behind the frames already on their
// way to the same receiver, one frame time later. Sending is driven by a precise timer of
// millisecond resolution, so an answer never leaves before its time and at most about a
// millisecond after it.
//
// Frame time of a UDP payload of n bytes: IPv4 fragments of at most 1480 bytes of UDP
// datagram each (an MTU of 1500), every fragment with its 20-byte IP header, an Ethernet
// payload of at least 46 bytes, and per frame 14 bytes of header, 4 of FCS, 8 of preamble
// and start delimiter and 12 of inter-frame gap; times 8 bits, over the rate.
//
// A rate of 0 sends everything at once (the simulator's default).
class WirePacer : public QObject
{
    Q_OBJECT
public:
    explicit WirePacer(qint64 bitsPerSecond, QObject *parent = nullptr);

    qint64 bitsPerSecond() const { return m_bitsPerSecond; }
    bool paced() const { return m_bitsPerSecond > 0; }

    // "0", "100M", "1G", "250k" or bits per second as a plain number; nothing when the
    // text is none of these.
    static std::optional<qint64> parseRate(const QString &text);
    static int wireBytes(int udpPayload); // bytes a datagram occupies on the wire, gaps included
    static qint64 frameNanoseconds(int udpPayload, qint64 bitsPerSecond);

    // Calls send now when unpaced, otherwise when the datagram of udpPayload bytes would
    // have reached to. Nothing is called once context is gone.
    void schedule(QObject *context, const QHostAddress &to, int udpPayload, std::function<void()> send);

private:
    struct Pending
    {
        QPointer<QObject> context;
        std::function<void()> send;
    };

    void sendDue();
    void arm();

    qint64 m_bitsPerSecond;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QHash<quint32, qint64> m_busyUntilNs;     // receiver -> when its port is free again
    std::multimap<qint64, Pending> m_pending; // due time (ns) -> send; equal times in order
};
