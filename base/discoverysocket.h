#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QString>

#include "base/lograte.h"

#include <atomic>
#include <functional>
#include <memory>

class DatagramQueue;
class DatagramReader;
class ReceivedDatagram;
class QLoggingCategory;
class QTimer;

// The UDP socket of a discovery search, shared by the intercom and the camera searcher:
// bound (and checked) on a port of the any-address, with the larger receive buffer asked
// for. A reader thread moves every answer into memory as it arrives; this object hands
// them to the searcher on its own thread in short slices paced by a timer, so that a
// large site or a flood neither overflows the system's buffer nor holds the event loop.
// Answers dropped for want of room are logged, one summary line a second at most.
class DiscoverySocket : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 maxDatagramBytes = 65507;         // longer datagrams are cut to this size
        int maxQueued = 8192;                    // unhandled datagrams kept; more are dropped
        qint64 maxQueuedBytes = 4 * 1024 * 1024; // and their bytes (one sender: an eighth of each)
        int receiveBufferBytes = 4 * 1024 * 1024;
        int sliceMs = 8; // longest stretch of handling before the event loop's turn
    };
    using Handler = std::function<void(const ReceivedDatagram &)>;

    // logName starts the log lines ("DeviceSearcherUKDCP::readPendingDatagrams").
    DiscoverySocket(quint16 port, const Limits &limits, const QLoggingCategory &category, const QString &logName,
                    QObject *parent = nullptr);
    ~DiscoverySocket() override;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // False when the port could not be had, or reception has ended on an error.
    bool isBound() const { return m_bound; }
    quint16 localPort() const;
    int receiveBufferSize() const;
    void setReceiveBufferSize(int bytes);
    qint64 send(const QByteArray &data, const QHostAddress &to, quint16 port);
    // Hands over what has arrived so far from the event loop, even when the socket has
    // nothing new to report (the caller is about to start another burst of answers).
    void drainNow();
    // A new search starts: what is queued or held by the system answers an earlier one
    // (or is a flood) and is thrown away.
    void flush();

    // The IPv4 entries a search broadcasts on, in the system's order: loopback, IPv6 and
    // entries without a broadcast address (point-to-point links) are left out.
    static QList<QNetworkAddressEntry> broadcastEntries(const QList<QNetworkAddressEntry> &entries);

private:
    void arrived(); // on the reader thread
    void handleSlice();
    void logDropped();
    void readerFailed(const QString &error, bool gaveUp);

    std::unique_ptr<DatagramQueue> m_queue;
    std::unique_ptr<DatagramReader> m_reader; // after the queue: stops before it goes
    std::atomic<bool> m_wakePosted{false};
    QTimer *m_sliceTimer = nullptr;
    QTimer *m_dropLogTimer = nullptr;
    Handler m_handler;
    Limits m_limits;
    const QLoggingCategory &m_category;
    QString m_logName;
    bool m_bound = false;
    int m_droppedSinceLog = 0;
    QElapsedTimer m_sinceLog;
    LogRate m_failureLogRate{1};
};
