#pragma once

#include "sitespec.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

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

    // Settings the camera control module keeps current (they change at a restart).
    QByteArray hostName() const { return m_hostName; }
    bool dhcp() const { return m_dhcp; }
    void setHostName(const QByteArray &name) { m_hostName = name; }
    void setDhcp(bool on) { m_dhcp = on; }

    // Accounts, as the camera keeps them: 6536-byte records (CameraAccountRecord) whose
    // password field holds the password's stored form (CameraBlock::passwordDigest).
    // Initially "admin" with the empty password and the tool's default account
    // (CameraCredentials), unless the device's JSON has "accounts":
    //   [ {"name": "admin", "password": ""}, {"name": "jan", "digest": "LkM7s2Ht", "group": "admin"} ]
    // (an account given only by its "digest" has no clear password, so no ONVIF login; its
    // "group" is "admin" or "user", by default "admin" for the account named admin only)
    QList<QByteArray> accountRecords() const { return m_accounts; }
    void setAccountRecords(const QList<QByteArray> &records);
    QStringList accountNames() const;
    // The stored password of an account; empty when there is no such account.
    QByteArray accountDigest(const QString &user) const;
    // True when the account exists and passwordOrDigest is its password, or its stored
    // form (a client that never sends the password itself, such as the RTSP link).
    bool checkCredentials(const QString &user, const QString &passwordOrDigest) const;
    // ONVIF's digests need the password in clear: the camera keeps it beside the stored
    // form wherever it was given one (the site file's "password", an account added, a
    // password set over ONVIF). Only a clear password whose stored form is the account's
    // counts, so a password changed through the camera control protocol (which carries
    // only the stored form) leaves the account without one until it is set in clear again.
    std::optional<QString> plainPassword(const QString &user) const;
    // Called before the records that hold the password's stored form are set.
    void rememberPassword(const QString &user, const QString &password) { m_plain.insert(user, password); }

signals:
    void wentOffline();
    void cameBack(); // online again, possibly under a new address
    void accountsChanged();

private:
    DeviceSpec m_spec;
    QHostAddress m_ip, m_mask, m_gateway;
    QHostAddress m_pendingIp, m_pendingMask, m_pendingGateway;
    bool m_online = true;
    QList<QByteArray> m_accounts;
    QHash<QString, QString> m_plain; // account -> its password in clear
    QByteArray m_hostName;
    bool m_dhcp = false;
};
