/*
 * Caps how many distinct device identities one IPv4 sender may announce until the next reset().
 * Each refusal is counted per sender. The counts are reported as one warning, either a second
 * after the first refusal or when reset() is called, whichever comes first.
 */
#include "base/senderdevicelimit.h"

#include <QLoggingCategory>
#include <QTimer>

SenderDeviceLimit::SenderDeviceLimit(const QLoggingCategory &category, const QString &logName, const QString &what,
                                     int maxPerSender, QObject *parent)
    : QObject(parent)
    , m_category(category)
    , m_logName(logName)
    , m_what(what)
    , m_maxPerSender(maxPerSender)
{
    m_logTimer = new QTimer(this);
    m_logTimer->setSingleShot(true);
    m_logTimer->setInterval(1000);
    connect(m_logTimer, &QTimer::timeout, this, &SenderDeviceLimit::logRefused);
}

void SenderDeviceLimit::reset()
{
    // The summary is logged before the device table is cleared, so refusals are reported under the
    // search that caused them.
    logRefused(); // what the last search refused is told before its counts go
    m_devices.clear();
}

bool SenderDeviceLimit::admit(const QHostAddress &sender, const QByteArray &device)
{
    const quint32 address = sender.toIPv4Address();
    auto known = m_devices.find(address);
    if (known == m_devices.end()) {
        // A new sender is admitted only while the table holds fewer than MaxSenders and the limit
        // is positive. Its first device is kept apart from the others.
        if (m_devices.size() < MaxSenders && m_maxPerSender > 0) {
            m_devices.insert(address, Devices{device, {}});
            return true;
        }
    } else if (known->first == device || known->others.contains(device)) {
        return true;
    } else if (1 + known->others.size() < m_maxPerSender) {
        known->others.insert(device);
        return true;
    }
    ++m_refused;
    ++m_refusedBySender[address];
    // The timer is started only when idle, so later refusals do not push the summary back. It
    // comes at most a second after the first refusal.
    if (!m_logTimer->isActive())
        m_logTimer->start();
    return false;
}

void SenderDeviceLimit::logRefused()
{
    m_logTimer->stop();
    if (m_refused == 0)
        return;
    quint32 busiest = 0;
    int most = 0;
    // Finds the sender with the most refusals. Only a strictly larger count replaces the current
    // one, so a tie keeps the sender met first.
    for (auto it = m_refusedBySender.cbegin(); it != m_refusedBySender.cend(); ++it) {
        if (it.value() > most) {
            busiest = it.key();
            most = it.value();
        }
    }
    qCWarning(m_category).noquote().nospace()
        << m_logName << " : ERROR - zbyt wiele urzadzen pod jednym adresem (" << m_what << ", najwyzej "
        << m_maxPerSender << " na adres): pominiete " << m_refused << " od " << m_refusedBySender.size()
        << " adresow, najwiecej od " << QHostAddress(busiest).toString() << ": " << most;
    // Counts start again, so the next summary covers only refusals made after this one.
    m_refused = 0;
    m_refusedBySender.clear();
}
