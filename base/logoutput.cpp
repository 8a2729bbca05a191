#include "base/logoutput.h"

#include <QTextCodec>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

struct Writer
{
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable written;
    QByteArray pending;
    quint64 appended = 0; // lines handed over so far
    quint64 done = 0;     // of those, lines written
    int dropped = 0;
    bool flushNow = false;
    bool stopping = false;
    bool running = false;
    std::thread thread;
};

Writer &writer()
{
    static Writer w;
    return w;
}

void writeOut(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

QByteArray droppedLine(int dropped)
{
    return "kdc: " + QByteArray::number(dropped) + " log lines dropped: stderr did not take them\n";
}

void writerLoop()
{
    Writer &w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    for (;;) {
        w.wake.wait(lock, [&w] { return w.stopping || !w.pending.isEmpty(); });
        // Let a burst gather, so that it goes out in a few writes.
        if (!w.stopping && !w.flushNow)
            w.wake.wait_for(lock, std::chrono::milliseconds(LogOutput::GatherMs),
                            [&w] { return w.stopping || w.flushNow; });
        QByteArray batch;
        batch.swap(w.pending);
        const quint64 upTo = w.appended;
        const int dropped = w.dropped;
        w.dropped = 0;
        w.flushNow = false;
        lock.unlock();
        writeOut(batch);
        if (dropped > 0)
            writeOut(droppedLine(dropped));
        lock.lock();
        w.done = upTo;
        w.written.notify_all();
        if (w.stopping && w.pending.isEmpty())
            return;
    }
}

// Set once, when the handler is installed.
bool g_defaultPattern = true;
bool g_utf8Locale = true;

QByteArray formatted(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!g_defaultPattern)
        return qFormatLogMessage(type, context, message).toLocal8Bit();
    // Qt's default pattern, "%{if-category}%{category}: %{endif}%{message}", without
    // parsing it for every line.
    QByteArray line;
    if (context.category && std::strcmp(context.category, "default") != 0) {
        line.reserve(message.size() + 32);
        line += context.category;
        line += ": ";
    }
    line += g_utf8Locale ? message.toUtf8() : message.toLocal8Bit();
    return line;
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QByteArray line = formatted(type, context, message);
    line += '\n';
    Writer &w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (!w.running || type == QtFatalMsg) {
        // Before the writer starts, after it stops, and before the program aborts: at once.
        QByteArray before;
        before.swap(w.pending);
        lock.unlock();
        writeOut(before + line);
        return;
    }
    if (w.pending.size() + line.size() > LogOutput::MaxPendingBytes) {
        ++w.dropped;
        return;
    }
    const bool wasEmpty = w.pending.isEmpty();
    w.pending += line;
    ++w.appended;
    if (wasEmpty)
        w.wake.notify_one();
}

void stop()
{
    Writer &w = writer();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (!w.running)
            return;
        w.stopping = true;
    }
    w.wake.notify_one();
    w.thread.join();
    std::lock_guard<std::mutex> lock(w.mutex);
    w.running = false;
    writeOut(w.pending);
    w.pending.clear();
}

} // namespace

namespace LogOutput {

void install()
{
    Writer &w = writer();
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        if (w.running)
            return;
        w.running = true;
        w.stopping = false;
        w.thread = std::thread(writerLoop);
    }
    g_defaultPattern = qEnvironmentVariableIsEmpty("QT_MESSAGE_PATTERN");
    g_utf8Locale = QTextCodec::codecForLocale()->mibEnum() == 106;
    qInstallMessageHandler(handler);
    std::atexit(stop);
}

void flush()
{
    Writer &w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (!w.running)
        return;
    const quint64 target = w.appended;
    w.flushNow = true;
    w.wake.notify_one();
    w.written.wait(lock, [&w, target] { return w.done >= target || !w.running; });
}

} // namespace LogOutput

void logLine(const QLoggingCategory &category, const QString &line)
{
    if (!category.isDebugEnabled())
        return;
    const QMessageLogContext context(nullptr, 0, nullptr, category.categoryName());
    qt_message_output(QtDebugMsg, context, line);
}
