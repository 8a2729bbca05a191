/*
 * Builds a validator that accepts only four octets joined by literal dots, anchored at both ends.
 */
#include "widgets/ipv4validator.h"

#include <QRegExpValidator>

QRegExpValidator *makeIpv4Validator(QObject *parent)
{
    // The branches cover 0–199 (leading zeros allowed, so "007" passes), 200–249 and 250–255.
    const QString octet = QStringLiteral("(?:[0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString pattern = QStringLiteral("^%1\\.%1\\.%1\\.%1$").arg(octet);
    return new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), parent);
}
