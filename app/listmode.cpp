/*
 * Runs the command-line listing. It checks the options, opens the searches through DeviceLister
 * and runs a local event loop until finished(). It then prints the devices in the chosen format
 * and maps each outcome to an exit code. Log messages go only to standard error, and every write
 * is checked so that a short or failed write shows in the exit code.
 */
#include "app/listmode.h"

#include "app/devicelister.h"
#include "base/timings.h"
#include "discovery/devicelisting.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Set by routeListingDiagnostics and read by the handler for every message.
bool g_verbose = false;

void listModeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages are dropped unless verbose; warnings, critical and fatal messages
    // always reach standard error.
    if (!g_verbose && (type == QtDebugMsg || type == QtInfoMsg))
        return;
    // The message is formatted with Qt's message pattern and flushed at once.
    std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
    std::fflush(stderr);
}

// False when the bytes did not all reach the stream (closed, full, a broken pipe).
bool write(FILE *stream, const QByteArray &bytes)
{
    const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // The flush is checked as well: a reader that has closed the pipe shows up only when buffered
    // bytes are actually written.
    return std::fflush(stream) == 0 && written == size_t(bytes.size()) && !std::ferror(stream);
}

QByteArray listing(const QList<ListedDevice> &devices, ListOptions::Format format)
{
    switch (format) {
    case ListOptions::Format::Csv:
        return DeviceListing::toCsv(devices);
    case ListOptions::Format::Json:
        return DeviceListing::toJson(devices);
    case ListOptions::Format::Table:
        break;
    }
    // Table is reached after the switch; only this text form needs converting to UTF-8.
    return DeviceListing::toTable(devices).toUtf8();
}

} // namespace

void routeListingDiagnostics(bool verbose)
{
    g_verbose = verbose;
    qInstallMessageHandler(listModeMessage);
}

int runDeviceListing(const ListOptions &options)
{
    const int defaultWaitMs = timings().listWaitMs;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (options.help) {
        write(stdout, ListMode::usage(program, defaultWaitMs).toLocal8Bit());
        // Help is not an error, so it exits with Found.
        return ListMode::Found;
    }
    if (!options.isValid()) {
        write(stderr, (ListMode::problemText(options) + QLatin1Char('\n') + ListMode::usage(program, defaultWaitMs))
                          .toLocal8Bit());
        return ListMode::BadArguments;
    }

    DeviceLister lister;
    if (!lister.open(options.intercoms, options.cameras)) {
        write(stderr, (lister.error() + QLatin1Char('\n')).toLocal8Bit());
        return ListMode::CannotSearch;
    }
    QEventLoop loop;
    QObject::connect(&lister, &DeviceLister::finished, &loop, &QEventLoop::quit);
    // A wait of zero or less means the default from the timings.
    lister.start(options.waitMs > 0 ? options.waitMs : defaultWaitMs);
    loop.exec();

    // An empty listing is printed as well (a header, an empty array): a script reads the
    // same shape either way and learns from the exit code that nothing answered.
    const QList<ListedDevice> devices = lister.devices();
    if (!write(stdout, listing(devices, options.format))) {
        // errno is read straight after the failed write, before any other call can change it.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        write(stderr,
              (QCoreApplication::translate("ListMode", "Nie można zapisać listy: %1").arg(reason) + QLatin1Char('\n'))
                  .toLocal8Bit());
        return ListMode::CannotWrite;
    }
    // The listing is printed even when empty; the exit code alone says that nothing answered.
    return devices.isEmpty() ? ListMode::NothingFound : ListMode::Found;
}
