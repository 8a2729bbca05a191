#pragma once

#include <QJsonObject>

// Fault options hold site-wide (the site's "faults" object, --fault key=value on top) and
// per device (the device's own "faults" object). A key the device sets is the device's;
// every other key is the site's. Each module reads its fault keys from the result, so all
// devices of all modules follow one rule.
QJsonObject faultOverlay(const QJsonObject &siteFaults, const QJsonObject &deviceJson);

// top laid over base key by key: a key of top replaces the same key of base, as a whole.
QJsonObject overlaid(QJsonObject base, const QJsonObject &top);
