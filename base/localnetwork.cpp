/*
 * Gathers the address entries of all interfaces QNetworkInterface reports into one flat list, in
 * interface order.
 */
#include "base/localnetwork.h"

#include <QNetworkInterface>

QList<QNetworkAddressEntry> localAddressEntries()
{
    QList<QNetworkAddressEntry> entries;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces)
        entries += iface.addressEntries();
    return entries;
}
