#pragma once

#include <QLoggingCategory>
#include <QString>

// The program's diagnostics reach stderr line by line, formatted as Qt's own handler
// formats them (QT_MESSAGE_PATTERN included), but written by a thread of their own that
// gathers them. A burst of a thousand answers logs fourteen thousand lines within
// milliseconds; one write and one flush per line on the thread that reads the answers
// would slow the search to a fraction of the rate they arrive at.
namespace LogOutput {

// Installs the handler and starts the writer; call once, early in main(). Whatever is
// gathered is written at exit.
void install();
// Writes what has been gathered so far and returns once it is written.
void flush();

// Lines held at most this long before they are written.
constexpr int GatherMs = 10;
// What may wait for a stream that does not take it (a pipe nobody reads); lines beyond it
// are dropped and counted, rather than holding up the program.
constexpr int MaxPendingBytes = 4 << 20;

} // namespace LogOutput

// One debug line of `category`, the same as qCDebug(category) writes for this text,
// without the text stream a QDebug builds for each line: the searchers write a dozen lines
// for every answer they receive.
void logLine(const QLoggingCategory &category, const QString &line);

// The debug lines one event writes (a searcher: a datagram and a dozen fields for every
// answer), each the same as logLine() writes, handed to the output together when the
// object goes. While the program's log output is the message handler and Qt's default
// pattern is in use, they are formatted straight into what waits to be written, under one
// lock, in one piece; otherwise each goes through the message handler in turn, at once.
class LogLines
{
public:
    explicit LogLines(const QLoggingCategory &category);
    ~LogLines();
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    // False while the category's debug lines are off: add() then writes nothing, and the
    // caller need not build the texts.
    bool isEnabled() const { return m_enabled; }
    // The line `prefix` followed by `text`.
    void add(QLatin1String prefix, const QString &text);
    // The line "name: value".
    void addField(QLatin1String name, const QString &value);
    // The line `prefix` followed by the bytes as quotedBytes() writes them.
    void addQuotedBytes(QLatin1String prefix, const QByteArray &bytes);

private:
    void append(QLatin1String prefix, QLatin1String separator, const QString &text);
    void startLine(QLatin1String prefix, QLatin1String separator);

    const QLoggingCategory &m_category;
    bool m_enabled;
    bool m_direct = false;
    QByteArray m_bytes;     // the lines as written, when direct
    QByteArray m_lineStart; // "category: ", as the handler writes it
    int m_lines = 0;
};
