#pragma once

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QString>

// Puts the simulated devices' addresses on the site interface (and takes them off when a
// device restarts under another address). Without an interface (--iface not given) it
// does nothing and the caller is expected to use addresses that already exist, such as
// 127.0.0.0/8 on loopback.
class AddressManager : public QObject
{
    Q_OBJECT
public:
    AddressManager(const QString &interfaceName, int prefixLength, QObject *parent = nullptr);

    bool enabled() const { return !m_interface.isEmpty(); }
    QString interfaceName() const { return m_interface; }
    // Adds all addresses in one call of "ip -batch"; true when they are all there. Each
    // entry counts as one device on that address: devices fresh from the factory share one.
    bool add(const QList<QHostAddress> &addresses);
    // One device leaves each address; the address leaves the interface with its last device.
    bool remove(const QList<QHostAddress> &addresses);
    bool move(const QHostAddress &from, const QHostAddress &to);

private:
    bool runBatch(const QStringList &commands);

    QString m_interface;
    int m_prefix;
    QHash<quint32, int> m_present; // address: devices on it
};
