#include "base/logoutput.h"

#include "base/logtext.h"

#include <QTextCodec>

#include <algorithm>
#include <atomic>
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
    std::atomic<bool> live{false}; // running, read without the lock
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
    // The two buffers trade places batch after batch and keep their storage: a burst is
    // gathered into memory already in use, not into pages fresh from the system each time
    // (a QByteArray emptied without reserved capacity gives its storage back).
    QByteArray batch;
    batch.reserve(64 * 1024);
    w.pending.reserve(64 * 1024);
    for (;;) {
        w.wake.wait(lock, [&w] { return w.stopping || !w.pending.isEmpty(); });
        // Let a burst gather, so that it goes out in a few writes.
        if (!w.stopping && !w.flushNow)
            w.wake.wait_for(lock, std::chrono::milliseconds(LogOutput::GatherMs),
                            [&w] { return w.stopping || w.flushNow; });
        // The emptied buffer of the last batch, its storage kept, takes the next lines.
        batch.swap(w.pending);
        const quint64 upTo = w.appended;
        const int dropped = w.dropped;
        w.dropped = 0;
        w.flushNow = false;
        lock.unlock();
        writeOut(batch);
        batch.resize(0);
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

// Text as the handler writes it: in the locale's encoding (UTF-8 nearly always); ASCII
// goes in without a conversion of its own.
void appendText(QByteArray &out, const QString &text)
{
    const QChar *chars = text.constData();
    const int length = text.size();
    const bool ascii = std::all_of(chars, chars + length, [](QChar c) { return c.unicode() < 0x80; });
    if (ascii) {
        const int at = out.size();
        out.resize(at + length);
        char *bytes = out.data() + at;
        for (int i = 0; i < length; ++i)
            bytes[i] = char(chars[i].unicode());
    } else {
        out += g_utf8Locale ? text.toUtf8() : text.toLocal8Bit();
    }
}

void appendLatin1(QByteArray &out, QLatin1String text)
{
    const char *bytes = text.data();
    if (std::all_of(bytes, bytes + text.size(), [](char c) { return uchar(c) < 0x80; }))
        out.append(bytes, text.size());
    else
        appendText(out, QString(text));
}

void appendCategory(QByteArray &out, const char *category)
{
    if (category && std::strcmp(category, "default") != 0) {
        out += category;
        out += ": ";
    }
}

// Appends the line as Qt's handler would write it, with its line break. Qt's default
// pattern, "%{if-category}%{category}: %{endif}%{message}", is written out here without
// parsing it for every line.
void appendFormatted(QByteArray &out, QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!g_defaultPattern) {
        out += qFormatLogMessage(type, context, message).toLocal8Bit();
        out += '\n';
        return;
    }
    appendCategory(out, context.category);
    appendText(out, message);
    out += '\n';
}

// The most a line can take: a character is at most three bytes of UTF-8.
int boundOfLine(const QMessageLogContext &context, const QString &message)
{
    return (context.category ? int(std::strlen(context.category)) : 0) + 3 + 3 * message.size();
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The default pattern is written straight into the waiting lines; a pattern of the
    // user's own is parsed outside the lock.
    const bool direct = g_defaultPattern && type != QtFatalMsg;
    QByteArray line;
    if (!direct)
        appendFormatted(line, type, context, message);
    Writer &w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (!w.running || type == QtFatalMsg) {
        // Before the writer starts, after it stops, and before the program aborts: at once.
        QByteArray out;
        out.swap(w.pending);
        lock.unlock();
        if (direct)
            appendFormatted(out, type, context, message);
        else
            out += line;
        writeOut(out);
        return;
    }
    if (w.pending.size() + (direct ? boundOfLine(context, message) : line.size()) > LogOutput::MaxPendingBytes) {
        ++w.dropped;
        return;
    }
    const bool wasEmpty = w.pending.isEmpty();
    if (direct)
        appendFormatted(w.pending, type, context, message);
    else
        w.pending += line;
    ++w.appended;
    if (wasEmpty)
        w.wake.notify_one();
}

// Whether lines may be formatted here and put straight into the waiting ones: the output
// is running, Qt's default pattern is in use, and this output's handler is the one
// installed (a test may have put its own in place since).
bool takesLinesDirectly()
{
    if (!g_defaultPattern || !writer().live.load(std::memory_order_relaxed))
        return false;
    // Qt offers no way to read the handler without setting one: setting ours where ours is
    // already set changes nothing; anything else is put back at once.
    const QtMessageHandler current = qInstallMessageHandler(handler);
    if (current == handler)
        return true;
    qInstallMessageHandler(current);
    return false;
}

// Lines already formatted, handed over in one piece.
void appendLines(const QByteArray &bytes, int lines)
{
    Writer &w = writer();
    std::unique_lock<std::mutex> lock(w.mutex);
    if (!w.running) {
        QByteArray out;
        out.swap(w.pending);
        lock.unlock();
        out += bytes;
        writeOut(out);
        return;
    }
    if (w.pending.size() + bytes.size() > LogOutput::MaxPendingBytes) {
        w.dropped += lines;
        return;
    }
    const bool wasEmpty = w.pending.isEmpty();
    w.pending += bytes;
    w.appended += quint64(lines);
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
    w.live = false;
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
        w.live = true;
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

LogLines::LogLines(const QLoggingCategory &category)
    : m_category(category)
    , m_enabled(category.isDebugEnabled())
{
    m_direct = m_enabled && takesLinesDirectly();
    if (m_direct) {
        m_bytes.reserve(1024);
        appendCategory(m_lineStart, m_category.categoryName());
    }
}

LogLines::~LogLines()
{
    if (m_direct && m_lines > 0)
        appendLines(m_bytes, m_lines);
}

void LogLines::add(QLatin1String prefix, const QString &text)
{
    append(prefix, QLatin1String(), text);
}

void LogLines::addField(QLatin1String name, const QString &value)
{
    append(name, QLatin1String(": "), value);
}

void LogLines::addQuotedBytes(QLatin1String prefix, const QByteArray &bytes)
{
    if (!m_enabled)
        return;
    if (!m_direct) {
        logLine(m_category, prefix + quotedBytes(bytes));
        return;
    }
    startLine(prefix, QLatin1String());
    appendQuotedBytes(m_bytes, bytes);
    m_bytes += '\n';
    ++m_lines;
}

void LogLines::startLine(QLatin1String prefix, QLatin1String separator)
{
    m_bytes += m_lineStart;
    appendLatin1(m_bytes, prefix);
    appendLatin1(m_bytes, separator);
}

void LogLines::append(QLatin1String prefix, QLatin1String separator, const QString &text)
{
    if (!m_enabled)
        return;
    if (!m_direct) {
        logLine(m_category, prefix + separator + text);
        return;
    }
    startLine(prefix, separator);
    appendText(m_bytes, text);
    m_bytes += '\n';
    ++m_lines;
}
