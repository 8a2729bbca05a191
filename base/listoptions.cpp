/*
 * Parses the arguments of a command-line listing into a ListOptions value and writes the usage and
 * refusal texts. Parsing walks the arguments once, after the program's path, and sets a field for
 * each known option. Only the first problem found is recorded, with its argument. The two kind
 * flags are resolved at the end into the intercoms and cameras fields. problemText() turns a
 * recorded problem into one translated line.
 */
#include "base/listoptions.h"

#include "base/startoptions.h"

#include <QCoreApplication>

namespace {

const QLatin1String ListOption("--list");
const QLatin1String FormatPrefix("--format=");
const QLatin1String WaitPrefix("--wait=");

} // namespace

// Compares every field, the recorded problem and its offending argument included.
bool ListOptions::operator==(const ListOptions &o) const
{
    return intercoms == o.intercoms && cameras == o.cameras && format == o.format && waitMs == o.waitMs &&
           verbose == o.verbose && help == o.help && localeActions == o.localeActions && problem == o.problem &&
           offending == o.offending;
}

namespace ListMode {

bool requested(const QStringList &arguments)
{
    // The search starts at index 1, so the program's path never counts. Any hit is therefore at 1
    // or above, and a miss gives -1.
    return arguments.indexOf(ListOption, 1) > 0;
}

ListOptions parse(const QStringList &arguments)
{
    ListOptions options;
    // The "-l=" options are read from the same line by the start-option parser, so they reach the
    // listing as they would reach the window.
    options.localeActions = parseStartOptions(arguments).localeActions;
    bool onlyIntercoms = false;
    bool onlyCameras = false;
    // Keeps only the first problem. For "--foo --format=xml", the result is UnknownOption with
    // "--foo".
    auto refuse = [&options](ListOptions::Problem problem, const QString &argument) {
        if (options.problem == ListOptions::Problem::None) {
            options.problem = problem;
            options.offending = argument;
        }
    };
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        // "--list" itself, and the "-l=" options already taken above, are skipped here rather than
        // refused.
        if (arg == ListOption || arg.startsWith(QLatin1String("-l="))) {
            continue;
        } else if (arg == QLatin1String("--intercoms")) {
            onlyIntercoms = true;
        } else if (arg == QLatin1String("--cameras")) {
            onlyCameras = true;
        } else if (arg == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            options.help = true;
        } else if (arg.startsWith(FormatPrefix)) {
            // A later --format replaces an earlier one. "--format=" with nothing after it falls
            // through to UnknownFormat.
            const QString name = arg.mid(FormatPrefix.size());
            if (name == QLatin1String("table"))
                options.format = ListOptions::Format::Table;
            else if (name == QLatin1String("csv"))
                options.format = ListOptions::Format::Csv;
            else if (name == QLatin1String("json"))
                options.format = ListOptions::Format::Json;
            else
                refuse(ListOptions::Problem::UnknownFormat, arg);
        } else if (arg.startsWith(WaitPrefix)) {
            bool ok = false;
            const int ms = arg.mid(WaitPrefix.size()).toInt(&ok);
            // toInt fails on text that is not a number. "--wait=0", "--wait=abc" and
            // "--wait=600001" are all refused as BadWait.
            if (ok && ms >= 1 && ms <= MaxWaitMs)
                options.waitMs = ms;
            else
                refuse(ListOptions::Problem::BadWait, arg);
        } else {
            refuse(ListOptions::Problem::UnknownOption, arg);
        }
    }
    // Both flags together record BothKinds with no offending argument. Both fields below then
    // become false.
    if (onlyIntercoms && onlyCameras)
        refuse(ListOptions::Problem::BothKinds, QString());
    // With neither flag given, both kinds are listed.
    options.intercoms = !onlyCameras;
    options.cameras = !onlyIntercoms;
    return options;
}

QString usage(const QString &program, int defaultWaitMs)
{
    // arg() fills the lowest-numbered marker first, not the first in the text. So %1 is the
    // program, %2 the default wait and %3 MaxWaitMs, even though %3 appears before %2.
    return QCoreApplication::translate(
               "ListMode",
               "Użycie: %1 --list [--intercoms|--cameras] [--format=table|csv|json] [--wait=ms] [--verbose]\n"
               "Wyszukuje urządzenia we wszystkich podsieciach, wypisuje je i kończy pracę.\n"
               "  --intercoms      tylko domofony\n"
               "  --cameras        tylko kamery\n"
               "  --format=FORMAT  table (domyślnie), csv albo json\n"
               "  --wait=MS        jak długo zbierać odpowiedzi, od 1 do %3 ms (domyślnie %2)\n"
               "  --verbose        komunikaty diagnostyczne na standardowe wyjście błędów\n"
               "  -l=pl, -l=en     język komunikatów\n"
               "  --help           ten opis\n"
               "Kod wyjścia: 0 znaleziono urządzenia, 1 nic nie znaleziono, 2 błędne argumenty,\n"
               "3 nie można otworzyć portu wyszukiwania, 4 nie można zapisać listy.\n")
        .arg(program)
        .arg(defaultWaitMs)
        .arg(MaxWaitMs);
}

QString problemText(const ListOptions &options)
{
    // None, the valid case, gives an empty string.
    switch (options.problem) {
    case ListOptions::Problem::None:
        break;
    case ListOptions::Problem::UnknownOption:
        return QCoreApplication::translate("ListMode", "Nieznana opcja: %1").arg(options.offending);
    case ListOptions::Problem::UnknownFormat:
        return QCoreApplication::translate("ListMode", "Nieznany format: %1 (dozwolone: table, csv, json)")
            .arg(options.offending);
    case ListOptions::Problem::BothKinds:
        return QCoreApplication::translate("ListMode", "Opcje --intercoms i --cameras wykluczają się.");
    case ListOptions::Problem::BadWait:
        return QCoreApplication::translate("ListMode", "Nieprawidłowy czas oczekiwania: %1").arg(options.offending);
    }
    return QString();
}

} // namespace ListMode
