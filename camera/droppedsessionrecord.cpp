/*
 * Writes and reads the last disconnect report under one mutex. Each record overwrites every field
 * and adds one to the drop count, and last returns a copy.
 */
#include "camera/droppedsessionrecord.h"

#include <QMutexLocker>

void DroppedSessionRecord::record(long loginId, const char *address, long port, unsigned long userValue)
{
    QMutexLocker lock(&m_mutex);
    m_last.loginId = loginId;
    m_last.address = address ? QByteArray(address) : QByteArray();
    m_last.port = port;
    m_last.userValue = userValue;
    ++m_last.drops;
}

DroppedSessionRecord::Entry DroppedSessionRecord::last() const
{
    QMutexLocker lock(&m_mutex);
    return m_last;
}
