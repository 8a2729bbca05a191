#pragma once

#include <QList>
#include <QNetworkAddressEntry>

#include <functional>

// Every address entry of every network interface of the host, whatever the interface's
// state. The searchers take their broadcast targets from here unless a test gives them
// its own list.
QList<QNetworkAddressEntry> localAddressEntries();

using AddressEntrySource = std::function<QList<QNetworkAddressEntry>()>;
