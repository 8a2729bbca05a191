#pragma once

#include <QString>
#include <QStringList>

// Event lines on standard output, one per line, flushed at once, so tests and scripts
// can follow what the simulated devices saw and did:
//   event <kind> key=value key=value ...
// Values never contain blanks (hex for bytes, dotted text for addresses).
namespace SimLog {
void event(const QString &kind, const QStringList &fields = {});
void info(const QString &text); // human-readable, on standard error
} // namespace SimLog
