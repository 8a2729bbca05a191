#pragma once

#include <QElapsedTimer>

// Keeps a flood of bad datagrams from flooding the log: at most `perSecond` lines of one
// kind are written each second; the rest are counted and reported in one summary line.
class LogRate
{
public:
    explicit LogRate(int perSecond = 20)
        : m_perSecond(perSecond)
    {
    }

    // True when this line may be written now; otherwise it is counted.
    bool allow();
    // The lines held back in a second that has ended, once; 0 while the second runs or
    // when none were held back.
    int takeSuppressed();

private:
    void roll();

    int m_perSecond;
    int m_written = 0;
    int m_heldBack = 0; // in the running second
    int m_toReport = 0; // of seconds that have ended
    QElapsedTimer m_second;
};
