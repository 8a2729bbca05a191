#pragma once

#include <QByteArray>
#include <QMutex>

// What the camera SDK's disconnect callback reported last. The callback runs on a thread
// of the SDK's own while the GUI thread reads: both go through the mutex.
class DroppedSessionRecord
{
public:
    struct Entry
    {
        long loginId = 0;
        QByteArray address;
        long port = 0;
        unsigned long userValue = 0;
        int drops = 0; // callbacks seen so far
    };

    // Copies the address text (it belongs to the SDK and is gone after the callback).
    void record(long loginId, const char *address, long port, unsigned long userValue);
    Entry last() const;

private:
    mutable QMutex m_mutex;
    Entry m_last;
};
