/*
 * Merges fault options key by key, so that a device's own "faults" entries override the site-wide
 * ones.
 */
#include "faultoverlay.h"

QJsonObject overlaid(QJsonObject base, const QJsonObject &top)
{
    for (auto it = top.begin(); it != top.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

QJsonObject faultOverlay(const QJsonObject &siteFaults, const QJsonObject &deviceJson)
{
    return overlaid(siteFaults, deviceJson.value(QStringLiteral("faults")).toObject());
}
