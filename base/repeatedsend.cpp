#include "base/repeatedsend.h"

#include <QTimer>

RepeatedSend::RepeatedSend(QObject *parent)
    : QObject(parent)
{
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // A coarse timer may fire up to 5 % early as well as late, which would bring a copy
    // closer to the one before than the schedule says; there are only a few copies.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &RepeatedSend::sendNext);
}

QList<int> RepeatedSend::offsetsMs(int copies, int firstGapMs)
{
    QList<int> offsets{0};
    const int gap = qMax(0, firstGapMs);
    int next = gap;
    for (int copy = 1; copy < copies; ++copy) {
        offsets << offsets.last() + next;
        next = qMin(next * 2, gap * 5);
    }
    return offsets;
}

void RepeatedSend::start(int copies, int firstGapMs, Send send)
{
    m_timer->stop();
    m_send = std::move(send);
    m_offsets = offsetsMs(copies, firstGapMs);
    m_next = 0;
    sendNext();
}

void RepeatedSend::stop()
{
    m_timer->stop();
    m_next = m_offsets.size();
}

bool RepeatedSend::isActive() const
{
    return m_timer->isActive();
}

void RepeatedSend::sendNext()
{
    const int copy = m_next++;
    if (copy >= m_offsets.size())
        return;
    // Armed before the send: a send that starts again replaces this schedule whole.
    if (m_next < m_offsets.size())
        m_timer->start(m_offsets.at(m_next) - m_offsets.at(copy));
    const Send send = m_send;
    send(copy);
}
