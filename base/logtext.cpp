#include "base/logtext.h"

#include <algorithm>
#include <cctype>

namespace {

bool needsEscape(QChar c)
{
    const ushort u = c.unicode();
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
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString quotedBytes(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 2 + 2);
    out += '"';
    bool afterHexEscape = false;
    for (const char c : bytes) {
        const uchar u = uchar(c);
        if (afterHexEscape && std::isxdigit(u))
            out += "\"\"";
        afterHexEscape = false;
        if (u >= 0x20 && u < 0x7F && c != '\\' && c != '"') {
            out += c;
            continue;
        }
        out += '\\';
        switch (c) {
        case '"':
        case '\\':
            out += c;
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        default:
            out += 'x';
            out += digits[u >> 4];
            out += digits[u & 0x0F];
            afterHexEscape = true;
        }
    }
    out += '"';
    return QString::fromLatin1(out);
}
