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
