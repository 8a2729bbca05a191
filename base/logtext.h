#pragma once

#include <QString>

// Text that came from the network, made safe for a log line or the log pane: control
// characters (line breaks among them, which would start a forged line) are shown as
// escapes such as "\n" or "\x1b", and a text longer than maxLength is cut and ends in
// "...".
QString printableText(const QString &text, int maxLength = 512);
