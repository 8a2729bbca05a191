#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

class QLoggingCategory;
class QTimer;

// How many devices one sender address may announce in one search. Devices fresh from
// the factory share an address, and each of them is a row to show; a host that answers
// with thousands of made-up devices is a fault or an attack, and what it sends beyond the
// limit is dropped and summed up in one log line a second at most.
class SenderDeviceLimit : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultMaxPerSender = 32;
    // Senders followed in one search: beyond a site's worth, new ones are refused too.
    static constexpr int MaxSenders = 8192;

    // logName starts the summary line ("DeviceSearcherUKDCP"); what names the answers in
    // it ("WHO_RESP").
    SenderDeviceLimit(const QLoggingCategory &category, const QString &logName, const QString &what,
                      int maxPerSender = DefaultMaxPerSender, QObject *parent = nullptr);

    // A new search: every sender starts again from nothing.
    void reset();
    // True when the device (a key that tells devices apart, e.g. the MAC) may be listed
    // from this sender: it was let through before in this search, or the sender has room.
    bool admit(const QHostAddress &sender, const QByteArray &device);
    // Answers refused since the last summary line.
    int refusedSinceLog() const { return m_refused; }

private:
    void logRefused();

    const QLoggingCategory &m_category;
    QString m_logName;
    QString m_what;
    int m_maxPerSender;
    // The devices let through from one sender. Nearly every sender is one device: it is
    // kept in the entry itself, without a set of its own.
    struct Devices
    {
        QByteArray first;
        QSet<QByteArray> others;
    };
    QHash<quint32, Devices> m_devices;
    QHash<quint32, int> m_refusedBySender;
    int m_refused = 0;
    QTimer *m_logTimer = nullptr;
};
