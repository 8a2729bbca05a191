#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QTimer;

// Sends a request more than once, as discovery over UDP must on a network that loses
// datagrams: the first copy at once, the next after a first gap, each later gap twice the
// one before, never more than five first gaps. Four copies with a gap of 100 ms leave at
// 0, 100, 300 and 700 ms. Starting again ends the copies still due from the last start.
class RepeatedSend : public QObject
{
    Q_OBJECT
public:
    // copy is 0 for the first; the callback sends one copy to every target.
    using Send = std::function<void(int copy)>;

    explicit RepeatedSend(QObject *parent = nullptr);

    // Sends copy 0 before returning; copies below 1 count as 1.
    void start(int copies, int firstGapMs, Send send);
    void stop();
    bool isActive() const;

    // When each copy leaves, in ms from the first.
    static QList<int> offsetsMs(int copies, int firstGapMs);

private:
    void sendNext();

    QTimer *m_timer = nullptr;
    Send m_send;
    QList<int> m_offsets;
    int m_next = 0;
};
