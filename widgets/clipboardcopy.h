#pragma once

class QLineEdit;

// Copies the whole text of a field to the clipboard the way a user would (select all,
// copy), and leaves nothing selected.
void copyFieldToClipboard(QLineEdit *field);
