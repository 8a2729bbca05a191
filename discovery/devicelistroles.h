#pragma once

#include "discovery/devicelist.h"
#include "intercom/ukdcpframes.h"

#include <Qt>

// Roles of a row of the device list (DeviceListModel); its display role is the device's
// IPv4 address. A camera row carries its MAC and how it was found; an intercom row holds
// its whole record and gives every record key its own role.
namespace DeviceListRole {
enum : int {
    Mac = Qt::UserRole,                 // six hex pairs joined by "-": what a restarted device is found by
    Model = Qt::UserRole + 2,           // model name; a camera row has none
    Conflicts = Qt::UserRole + 24,      // QStringList: MACs of the other devices listed under the same address
    Mechanism = Qt::UserRole + 25,      // int, ListedDevice::Mechanism: how the row's first answer came
    ServiceAddress = Qt::UserRole + 26, // camera: the device service of its ProbeMatch (empty without one)
    Endpoint = Qt::UserRole + 27,       // camera: its WS-Discovery endpoint reference, kept across restarts
    AnswersSearch = Qt::UserRole + 28,  // camera: bool, it answered the 20-byte camera search
    MacSource = Qt::UserRole + 29,      // camera: int, MacOrigin: where the row's MAC came from
    SortKey = Qt::UserRole + 30,        // the list's order (DeviceList::sortKey): by address as a number
    Device = Qt::UserRole + 31,         // ListedDevice: the row as it is exported
    Record = Qt::UserRole + 32,         // the intercom's Ukdcp::DeviceRecord
    FirstKey,                           // one role a record key, in the key table's order: the key's text
};

using MacOrigin = DeviceListEntry::MacOrigin;

constexpr int key(Ukdcp::RecordKey key)
{
    return FirstKey + int(key);
}
} // namespace DeviceListRole
