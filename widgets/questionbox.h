#pragma once

#include <QString>

class QWidget;

// Asks a question in a modal box, parent `parent`, with the buttons yesText (first,
// default) and noText (escape); true when the first was pressed. The callers pass their
// own translations of "Tak" and "Nie".
bool askYesNo(QWidget *parent, const QString &title, const QString &text, const QString &yesText,
              const QString &noText);
