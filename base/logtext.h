#pragma once

#include <QString>

// Text that came from the network, made safe for a log line or the log pane: control
// characters (line breaks among them, which would start a forged line) are shown as
// escapes such as "\n" or "\x1b", and a text longer than maxLength is cut and ends in
// "...".
QString printableText(const QString &text, int maxLength = 512);

// Bytes as a debug stream quotes a QByteArray: in double quotes, printable ASCII as it is,
// \\ \" \b \f \n \r \t, any other byte as \xHH, and "" after such an escape where the next
// character is a hex digit. Written out here because the searchers log every datagram
// they receive this way, and the stream's own writing costs more than handling the datagram.
QString quotedBytes(const QByteArray &bytes);
// The same text appended to `out` (it is ASCII).
void appendQuotedBytes(QByteArray &out, const QByteArray &bytes);
