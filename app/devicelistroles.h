#pragma once

#include "intercom/ukdcpframes.h"

#include <Qt>

// Roles of a row of the device list; its display role is the device's IPv4 address. A
// camera row carries its MAC besides; an intercom row holds its whole record and derives
// every other role from it (IntercomListItem).
namespace DeviceListRole {
enum : int {
    Mac = Qt::UserRole,            // six hex pairs joined by "-": what a restarted device is found by
    Model = Qt::UserRole + 2,      // model name; a camera row has none
    Conflicts = Qt::UserRole + 24, // QStringList: MACs of the other devices listed under the same address
    Mechanism = Qt::UserRole + 25, // int, ListedDevice::Mechanism: how the row's first answer came
    Record = Qt::UserRole + 32,    // the intercom's Ukdcp::DeviceRecord
    FirstKey,                      // one role a record key, in the key table's order: the key's text
};

constexpr int key(Ukdcp::RecordKey key)
{
    return FirstKey + int(key);
}
} // namespace DeviceListRole
