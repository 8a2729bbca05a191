/*
 * Turns network text and raw bytes into single-line, escaped log text. printableText() escapes and
 * cuts a QString. appendQuotedBytes() writes a quoted, escaped byte string into a buffer, and
 * quotedBytes() wraps it into a QString.
 */
#include "base/logtext.h"

#include <algorithm>
#include <cctype>

namespace {

bool needsEscape(QChar c)
{
    const ushort u = c.unicode();
    // Escapes the backslash itself, the C0 controls, DEL, the C1 controls and the Unicode line and
    // paragraph separators.
    return u == '\\' || u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029;
}

} // namespace

QString printableText(const QString &text, int maxLength)
{
    // Most texts are clean and short: they go out as they are, without a copy.
    if (text.size() <= maxLength && std::none_of(text.cbegin(), text.cend(), needsEscape))
        return text;
    QString out;
    out.reserve(qMin(text.size(), maxLength) + 8);
    for (const QChar c : text) {
        // The check runs before each character, against the escaped output's length. With
        // maxLength 3, "abcd" gives "abc...".
        if (out.size() >= maxLength) {
            out += QStringLiteral("...");
            break;
        }
        const ushort u = c.unicode();
        if (!needsEscape(c)) {
            out += c;
        } else if (u == '\\') {
            out += QStringLiteral("\\\\");
        } else if (u == '\n') {
            out += QStringLiteral("\\n");
        } else if (u == '\r') {
            out += QStringLiteral("\\r");
        } else if (u == '\t') {
            out += QStringLiteral("\\t");
        } else {
            // The field is at least two hex digits wide. A separator such as U+2028 comes out as
            // "\x2028".
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

void appendQuotedBytes(QByteArray &out, const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    // A byte takes at most six characters ("" and an escape \xHH); the text is written
    // into room made once, then cut to its length.
    const int at = out.size();
    // A byte can take up to six characters: the "" splitter plus a four-character \xHH. Two more
    // are added for the enclosing quotes.
    out.resize(at + 6 * bytes.size() + 2);
    char *o = out.data() + at;
    *o++ = '"';
    bool afterHexEscape = false;
    for (const char c : bytes) {
        const uchar u = uchar(c);
        // A hex digit right after \xHH would read as part of that escape. So the literal is closed
        // and reopened: bytes 0x01 then 'a' give "\x01""a".
        if (afterHexEscape && std::isxdigit(u)) {
            *o++ = '"';
            *o++ = '"';
        }
        afterHexEscape = false;
        if (u >= 0x20 && u < 0x7F && c != '\\' && c != '"') {
            *o++ = c;
            continue;
        }
        *o++ = '\\';
        switch (c) {
        case '"':
        case '\\':
            *o++ = c;
            break;
        case '\b':
            *o++ = 'b';
            break;
        case '\f':
            *o++ = 'f';
            break;
        case '\n':
            *o++ = 'n';
            break;
        case '\r':
            *o++ = 'r';
            break;
        case '\t':
            *o++ = 't';
            break;
        default:
            *o++ = 'x';
            *o++ = digits[u >> 4];
            *o++ = digits[u & 0x0F];
            afterHexEscape = true;
        }
    }
    *o++ = '"';
    // Cuts the room made above down to what was actually written.
    out.resize(int(o - out.constData()));
}

QString quotedBytes(const QByteArray &bytes)
{
    QByteArray out;
    appendQuotedBytes(out, bytes);
    // The text is pure ASCII, so Latin-1 decoding keeps it unchanged.
    return QString::fromLatin1(out);
}
