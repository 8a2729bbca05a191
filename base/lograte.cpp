/*
 * Counts lines in one-second windows. The window is restarted lazily by roll() on the next call,
 * and held-back counts move to the report once their second ends.
 */
#include "base/lograte.h"

void LogRate::roll()
{
    if (!m_second.isValid()) {
        m_second.start();
        return;
    }
    // Inside the running second nothing changes.
    if (m_second.elapsed() < 1000)
        return;
    m_toReport += m_heldBack;
    m_heldBack = 0;
    m_written = 0;
    m_second.start();
}

bool LogRate::allow()
{
    roll();
    if (m_written < m_perSecond) {
        ++m_written;
        return true;
    }
    ++m_heldBack;
    return false;
}

int LogRate::takeSuppressed()
{
    roll();
    const int n = m_toReport;
    m_toReport = 0;
    return n;
}
