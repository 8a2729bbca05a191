/*
 * Turns ListedDevice values into CSV, JSON or an aligned table, and decides when two MAC texts
 * name the same device. One Columns table, each entry pairing a name with a function that gives
 * the field's text, drives all three writers. A column added there appears in every form in the
 * same order. canonicalMac normalizes MAC text, and differentDevices uses it to judge two answers
 * found at one address.
 */
#include "discovery/devicelisting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace DeviceListing {

namespace {

struct Column
{
    const char *name;
    QString (*value)(const ListedDevice &);
};

// The order here is the column order of the header and of every line.
const Column Columns[] = {
    {"mode", [](const ListedDevice &d) { return modeName(d.mode); }},
    {"model", [](const ListedDevice &d) { return d.model; }},
    {"address", [](const ListedDevice &d) { return d.address; }},
    {"mask", [](const ListedDevice &d) { return d.mask; }},
    {"gateway", [](const ListedDevice &d) { return d.gateway; }},
    {"mac", [](const ListedDevice &d) { return d.mac; }},
    {"serial", [](const ListedDevice &d) { return d.serial; }},
    {"firmware", [](const ListedDevice &d) { return d.firmware; }},
    {"conflict", [](const ListedDevice &d) { return d.conflictMacs.join(QLatin1Char(' ')); }},
    // With its offset from UTC, so that a listing read elsewhere names the moment
    // unambiguously (a local time alone prints without one).
    {"searchTime",
     [](const ListedDevice &d) {
         QDateTime t = d.searchTime;
         // A local time becomes the same moment with a fixed offset, so the ISO text carries its
         // offset, such as +02:00.
         if (t.timeSpec() == Qt::LocalTime)
             t = t.toOffsetFromUtc(t.offsetFromUtc());
         // A search time that was never set gives an empty field.
         return t.isValid() ? t.toString(Qt::ISODate) : QString();
     }},
};

QString csvField(const QString &text)
{
    // A field is quoted only when it holds the separator, a quote or a line break. For example,
    // a"b;c becomes "a""b;c".
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString modeName(ListedDevice::Mode mode)
{
    return mode == ListedDevice::Mode::Intercom ? QStringLiteral("intercom") : QStringLiteral("camera");
}

QString canonicalMac(const QString &text)
{
    // The patterns are static, so they are built once. Each separator position accepts ":" or "-"
    // independently, so mixed separators also match.
    static const QRegularExpression separated(
        QStringLiteral("^([0-9A-Fa-f]{2})[:-]([0-9A-Fa-f]{2})[:-]([0-9A-Fa-f]{2})[:-]([0-9A-Fa-f]{2})[:-]"
                       "([0-9A-Fa-f]{2})[:-]([0-9A-Fa-f]{2})$"));
    static const QRegularExpression bare(QStringLiteral("^[0-9A-Fa-f]{12}$"));
    // Surrounding whitespace is allowed.
    const QString trimmed = text.trimmed();
    QString hex;
    const QRegularExpressionMatch m = separated.match(trimmed);
    if (m.hasMatch()) {
        for (int i = 1; i <= 6; ++i)
            hex += m.captured(i);
    } else if (bare.match(trimmed).hasMatch()) {
        hex = trimmed;
    } else {
        return QString();
    }
    // For example, "AA-BB-CC-DD-EE-FF" and "AABBCCDDEEFF" both become "aa:bb:cc:dd:ee:ff".
    hex = hex.toLower();
    QString mac;
    for (int i = 0; i < 12; i += 2)
        mac += (i ? QStringLiteral(":") : QString()) + hex.mid(i, 2);
    return mac;
}

bool differentDevices(const ListedDevice &a, const ListedDevice &b)
{
    const QString macA = canonicalMac(a.mac);
    const QString macB = canonicalMac(b.mac);
    // Within one mechanism, a text that is not a MAC is compared as it stands, so two endpoint
    // texts must match exactly, and two empty MACs count as the same device.
    if (a.mechanism == b.mechanism)
        return (macA.isEmpty() ? a.mac : macA) != (macB.isEmpty() ? b.mac : macB);
    // Across mechanisms, a MAC that is not well-formed on either side counts as the same device.
    return !macA.isEmpty() && !macB.isEmpty() && macA != macB;
}

QByteArray toCsv(const QList<ListedDevice> &devices)
{
    QStringList lines;
    QStringList header;
    for (const Column &c : Columns)
        header << QLatin1String(c.name);
    lines << header.join(QLatin1Char(';'));
    for (const ListedDevice &d : devices) {
        QStringList fields;
        for (const Column &c : Columns)
            fields << csvField(c.value(d));
        lines << fields.join(QLatin1Char(';'));
    }
    // The last line also ends with CRLF.
    return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

QByteArray toJson(const QList<ListedDevice> &devices)
{
    QJsonArray array;
    for (const ListedDevice &d : devices) {
        QJsonObject o;
        for (const Column &c : Columns)
            o.insert(QLatin1String(c.name), c.value(d));
        // The conflict column's space-joined text is replaced here by a JSON array of the MACs.
        o.insert(QStringLiteral("conflict"), QJsonArray::fromStringList(d.conflictMacs));
        array << o;
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

QString toTable(const QList<ListedDevice> &devices)
{
    QList<QStringList> cells;
    QStringList header;
    for (const Column &c : Columns)
        header << QString::fromLatin1(c.name).toUpper();
    cells << header;
    for (const ListedDevice &d : devices) {
        QStringList row;
        // Line breaks become spaces so that each device stays on one line.
        for (const Column &c : Columns)
            row << c.value(d).replace(QLatin1Char('\n'), QLatin1Char(' '));
        cells << row;
    }
    QVector<int> widths(header.size(), 0);
    for (const QStringList &row : qAsConst(cells)) {
        // Each width is the longest cell in its column, header included.
        for (int i = 0; i < row.size(); ++i)
            widths[i] = qMax(widths[i], row.at(i).size());
    }
    QString text;
    for (const QStringList &row : qAsConst(cells)) {
        QString line;
        for (int i = 0; i < row.size(); ++i)
            line += i + 1 < row.size() ? row.at(i).leftJustified(widths[i] + 2) : row.at(i);
        // Trimming drops the padding left when the trailing cells are empty.
        text += line.trimmed() + QLatin1Char('\n');
    }
    return text;
}

} // namespace DeviceListing
