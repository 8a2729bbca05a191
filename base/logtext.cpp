#include "base/logtext.h"

#include <algorithm>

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
