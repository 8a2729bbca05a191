/*
 * Writes each line as one UTF-8 buffer and flushes it at once. Events go to standard output as
 * "event", the kind and the fields joined by single spaces; info text goes to standard error.
 */
#include "simlog.h"

#include <cstdio>

namespace SimLog {

void event(const QString &kind, const QStringList &fields)
{
    QString line = QStringLiteral("event ") + kind;
    for (const QString &f : fields)
        line += QLatin1Char(' ') + f;
    line += QLatin1Char('\n');
    const QByteArray bytes = line.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

void info(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    fflush(stderr);
}

} // namespace SimLog
