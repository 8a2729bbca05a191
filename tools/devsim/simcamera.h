#pragma once

#include "sitespec.h"

#include <QHostAddress>
#include <QObject>

class AddressManager;

// One simulated camera's live state, shared by the camera modules (discovery, control,
// stream). The control module changes it (settings, restart); the others read it and
// follow its signals.
class SimCamera : public QObject
{
    Q_OBJECT
public:
    SimCamera(const DeviceSpec &spec, QObject *parent = nullptr);

    const DeviceSpec &spec() const { return m_spec; }
    QByteArray mac() const { return m_spec.mac; }
    QHostAddress ip() const { return m_ip; }
    QHostAddress mask() const { return m_mask; }
    QHostAddress gateway() const { return m_gateway; }
    bool online() const { return m_online; }

    // Address the camera will have after its next restart.
    void setPendingAddress(const QHostAddress &ip, const QHostAddress &mask, const QHostAddress &gateway);

    // Goes silent for restartMs, moves to the pending address (through the address
    // manager) and comes back. A restart while one runs is ignored.
    void restart(int restartMs, AddressManager *addresses);

signals:
    void wentOffline();
    void cameBack(); // online again, possibly under a new address

private:
    DeviceSpec m_spec;
    QHostAddress m_ip, m_mask, m_gateway;
    QHostAddress m_pendingIp, m_pendingMask, m_pendingGateway;
    bool m_online = true;
};
