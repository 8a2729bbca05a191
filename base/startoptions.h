#pragma once

#include "base/runmode.h"

#include <QString>
#include <QStringList>

// What the command line asks for. Parsing is a pure function so the rules (contains vs.
// starts-with, case, order) can be tested without an application object.
struct StartOptions
{
    int runMode = RunMode::Normal;
    bool videoEnabled = true;
    // Every "-l=" option met, in order: "pl_PL" or "en_US".
    QStringList localeActions;

    bool operator==(const StartOptions &o) const
    {
        return runMode == o.runMode && videoEnabled == o.videoEnabled && localeActions == o.localeActions;
    }
};

// Examines every element (the program path included) only when there are at least two.
StartOptions parseStartOptions(const QStringList &arguments);

// Locale chosen when no language option was given: Polish systems stay Polish,
// everything else gets English.
QString localeForSystemLanguage(const QString &languageName);

// The translation file stem, looked up relative to the working directory first
// (base/translationlookup.h has the whole order).
inline QString translationFileName()
{
    return QStringLiteral("vkaip-camera-config_en");
}
