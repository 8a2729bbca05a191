#pragma once

#include <QHostAddress>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class DatagramQueue;

// A UDP socket of the any-address whose datagrams are read by a thread of its own, as
// fast as the wire brings them, into a DatagramQueue; the owner's thread only parses.
// A burst of answers thus never waits in the system's receive buffer (which an ordinary
// user cannot make larger than net.core.rmem_max) for parsing or painting to end.
//
// The socket shares its port (SO_REUSEADDR, as devices and tests on one host need) and
// may broadcast. Sending is done from the owner's thread, on the same socket, so that
// answers come back to the port the reader listens on.
class DatagramReader
{
public:
    // Datagrams longer than maxDatagramBytes are cut to it. `arrived` is called on the
    // reader thread after each batch that put something into the queue.
    DatagramReader(DatagramQueue &queue, qint64 maxDatagramBytes, std::function<void()> arrived);
    ~DatagramReader(); // stops the thread and closes the socket
    DatagramReader(const DatagramReader &) = delete;
    DatagramReader &operator=(const DatagramReader &) = delete;

    // Binds to the port (0: a free one) and starts reading; false with errorString() set
    // when the port cannot be had.
    bool bind(quint16 port);
    QString errorString() const { return m_error; }
    quint16 localPort() const;

    // Asks for a larger receive buffer: beyond the system's limit where the process may
    // (Linux with CAP_NET_ADMIN), else capped at the limit.
    void setReceiveBufferSize(int bytes);
    int receiveBufferSize() const;

    // Sends from the socket's port; -1 on failure.
    qint64 send(const QByteArray &data, const QHostAddress &to, quint16 port);

    // Throws away what the system holds for the socket now, without waiting.
    void discardPending();

private:
    void run();

    DatagramQueue &m_queue;
    const qint64 m_maxDatagramBytes;
    std::function<void()> m_arrived;
    int m_fd = -1;
    int m_stopFd = -1; // written once to stop the thread
    QString m_error;
    std::thread m_thread;
};
