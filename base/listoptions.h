#pragma once

#include <QString>
#include <QStringList>

// What a "--list" command line asks for: one search on every subnet without a window,
// the devices found printed on standard output. Parsing is a pure function, like the
// window's start options, so every form of the line can be tested without a program.
struct ListOptions
{
    enum class Format { Table, Csv, Json };
    // Why a line is refused; the argument concerned is in `offending`.
    enum class Problem {
        None,
        UnknownOption,
        UnknownFormat,
        BothKinds, // --intercoms and --cameras together
        BadWait,
    };

    bool intercoms = true;
    bool cameras = true;
    Format format = Format::Table;
    int waitMs = 0; // 0: the default of base/timings.h
    bool verbose = false;
    bool help = false;
    QStringList localeActions; // every "-l=" option, as the window takes them
    Problem problem = Problem::None;
    QString offending;

    bool isValid() const { return problem == Problem::None; }
    bool operator==(const ListOptions &o) const;
};

namespace ListMode {

// How a listing ends, for scripts.
enum ExitCode : int {
    Found = 0,
    NothingFound = 1,
    BadArguments = 2,
    CannotSearch = 3, // a search socket could not be opened
    CannotWrite = 4,  // the listing could not be written (standard output closed or full)
};

constexpr int MaxWaitMs = 600000;

// True when the line asks for a listing rather than the window ("--list" anywhere after
// the program's path).
bool requested(const QStringList &arguments);
// The first element is the program's path.
ListOptions parse(const QStringList &arguments);
// The usage text (translated when a translator is installed); defaultWaitMs is the wait
// used without --wait.
QString usage(const QString &program, int defaultWaitMs);
// Why the line was refused, one line.
QString problemText(const ListOptions &options);

} // namespace ListMode
