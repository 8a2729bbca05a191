#pragma once

#include "camera/camerablocks.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QVector>

#include <optional>

class SimCamera;

// The configuration blocks of one simulated camera, answering the SDK's reads and writes
// by command and channel. Network, DNS, DHCP and display writes are accepted with
// "restart needed" and become current only at the next restart (applyPending); accounts,
// image parameters and the order blocks change at once. The address fields of the
// network block always show the camera's live address (as discovery does).
//
// Device JSON keys read here (all optional):
//   "serial": "KVC0012410001"    serial number text (default from the MAC)
//   "firmware": "V4.03.R11"      firmware text of the device information
//   "hostName": "IPC"            host name of the network block
//   "channels": 1                image channels (records of command 94), 1 to 64
//   "deviceType": 0              device type of the device information (2: special kind)
//   "title": "CAM01"             channel title of the display block
//   "showTime": true, "showTitle": true   display flags
//   "displayRestart": false      display writes answer "restart needed" and apply at the
//                                next restart (default: they apply at once)
class CameraBlockStore
{
public:
    CameraBlockStore(SimCamera *camera, const QJsonObject &json, quint16 loginPort);

    struct ReadResult
    {
        qint32 result = 1; // 1, or a CameraSdk error code
        QByteArray data;
    };

    ReadResult read(int command, int channel) const;
    // The block as the next restart will make it: the one written since the last restart,
    // else the current one (for a client that changes one field of it at a time).
    ReadResult readPendingOrCurrent(int command, int channel) const;
    // Writes a block. sessionUser is the session's account, renamed along with it.
    qint32 write(int command, int channel, const QByteArray &data, QString *sessionUser);

    QByteArray deviceInfo() const;
    bool hasPending() const;
    // Makes the settings written since the last restart current.
    void applyPending();
    bool dhcpEnabled() const;
    // The fixed address the network block asks for (current settings).
    QHostAddress staticIp() const { return m_staticIp; }
    QHostAddress staticMask() const { return m_staticMask; }
    QHostAddress staticGateway() const { return m_staticGateway; }
    // Called when the camera runs under an address it got itself (DHCP), so that a later
    // switch to fixed addresses starts from it, as the network block shows it.
    void setStaticFromLive();

    bool showTime() const;
    bool showTitle() const;
    QByteArray title() const;

private:
    // Hands the settings other modules show (host name, DHCP) to the SimCamera.
    void publish();
    static bool channelAllowed(int command, int channel, int channels);
    qint32 writeAccount(const QByteArray &data);
    qint32 renameAccount(const QByteArray &data, QString *sessionUser);
    qint32 changePassword(const QByteArray &data);
    QByteArray networkBlock(const SDK_CONFIG_NET_COMMON &stored) const;

    SimCamera *m_camera;
    SDK_CONFIG_NET_COMMON m_net;
    SDK_NetDNSConfig m_dns;
    SDK_NetDHCPConfigAll m_dhcp;
    SDK_NetOrderConfig m_order;
    SDK_NetOrderFunction m_orderFunction;
    H264_DVR_DEVICEINFO m_deviceInfo;
    QByteArray m_displayA;
    QByteArray m_displayB;
    QByteArray m_paramHeader;
    QVector<vCameraParamAll> m_params;
    QHostAddress m_staticIp, m_staticMask, m_staticGateway;

    std::optional<SDK_CONFIG_NET_COMMON> m_pendingNet;
    std::optional<SDK_NetDNSConfig> m_pendingDns;
    std::optional<SDK_NetDHCPConfigAll> m_pendingDhcp;
    std::optional<QByteArray> m_pendingDisplayA;
    std::optional<QByteArray> m_pendingDisplayB;
    bool m_displayRestart = false;
};
