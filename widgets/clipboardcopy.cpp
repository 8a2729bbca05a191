#include "widgets/clipboardcopy.h"

#include <QLineEdit>

void copyFieldToClipboard(QLineEdit *field)
{
    field->selectAll();
    field->copy();
    field->deselect();
}
