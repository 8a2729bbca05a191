#pragma once

#include <QString>
#include <QStringList>

class QTranslator;

// Where the English translation is looked for, in order. First the bare file stem, relative
// to the working directory, which is where a program run from its build folder finds it.
// Then the installed copies, in <data dir>/kvarel-device-config/translations/: the one under
// the program's own prefix (<applicationDir>/../share), so a program installed under /opt or
// /usr/local finds its own file before another installation's, then the one under each data
// directory in turn.
QStringList translationCandidates(const QString &applicationDir, const QStringList &dataDirs);

// Loads the first candidate that exists; false when none did (the translator stays empty).
bool loadTranslation(QTranslator &translator, const QString &applicationDir, const QStringList &dataDirs);
