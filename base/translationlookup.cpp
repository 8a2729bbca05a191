/*
 * Builds the ordered list of places for the translation file and tries them with a QTranslator
 * until one loads.
 */
#include "base/translationlookup.h"

#include "base/startoptions.h"

#include <QDir>
#include <QTranslator>

namespace {
// The installed program's data folder has the program's name (see the install rules).
QString installedTranslation(const QString &dataDir)
{
    // cleanPath folds "<dir>/bin/../share" into "<dir>/share". A folder reached through the
    // program's prefix and through a data directory then gives the same string, which
    // removeDuplicates can drop.
    return QDir::cleanPath(dataDir + QStringLiteral("/kvarel-device-config/translations/") + translationFileName());
}
} // namespace

QStringList translationCandidates(const QString &applicationDir, const QStringList &dataDirs)
{
    QStringList candidates{translationFileName()};
    // An empty directory is skipped, so it never becomes a path starting at the root.
    if (!applicationDir.isEmpty())
        candidates << installedTranslation(applicationDir + QStringLiteral("/../share"));
    for (const QString &dir : dataDirs) {
        if (!dir.isEmpty())
            candidates << installedTranslation(dir);
    }
    // The first occurrence is kept, so the search order stays as built.
    candidates.removeDuplicates();
    return candidates;
}

bool loadTranslation(QTranslator &translator, const QString &applicationDir, const QStringList &dataDirs)
{
    const QStringList candidates = translationCandidates(applicationDir, dataDirs);
    for (const QString &candidate : candidates) {
        // The first file that loads wins; later candidates are not tried.
        if (translator.load(candidate))
            return true;
    }
    return false;
}
