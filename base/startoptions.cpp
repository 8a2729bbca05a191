/*
 * Turns the argument list into a StartOptions value by matching each argument against fixed option
 * spellings, and maps a system language name to a default locale.
 */
#include "base/startoptions.h"

StartOptions parseStartOptions(const QStringList &arguments)
{
    StartOptions options;
    // With fewer than two elements, the defaults come back unchanged.
    if (arguments.size() < 2)
        return options;

    // Each argument takes at most the first branch it matches, so one that contains both a
    // run-mode and a video spelling only sets the run mode. Across arguments, the last run-mode
    // option met wins.
    for (const QString &arg : arguments) {
        if (arg.contains(QLatin1String("-fulloptionses"), Qt::CaseInsensitive) ||
            arg.contains(QLatin1String("-myversion"), Qt::CaseInsensitive)) {
            options.runMode = RunMode::FullOptions;
        } else if (arg.contains(QLatin1String("-serwisKvarel"), Qt::CaseInsensitive) ||
                   arg.contains(QLatin1String("-KvaProd"), Qt::CaseInsensitive)) {
            options.runMode = RunMode::Service;
        } else if (arg.contains(QLatin1String("-noVideo"), Qt::CaseInsensitive) ||
                   arg.contains(QLatin1String("-videoOff"), Qt::CaseInsensitive)) {
            options.videoEnabled = false;
        } else if (arg.startsWith(QLatin1String("-l=pl"))) {
            options.localeActions << QStringLiteral("pl_PL");
        } else if (arg.startsWith(QLatin1String("-l=en"))) {
            options.localeActions << QStringLiteral("en_US");
        }
    }
    return options;
}

QString localeForSystemLanguage(const QString &languageName)
{
    // startsWith is case-sensitive here, so "Polish (Poland)" gives pl_PL but "polish" gives
    // en_US.
    return languageName.startsWith(QLatin1String("Polish")) ? QStringLiteral("pl_PL") : QStringLiteral("en_US");
}
