/*
 * Holds one simulated camera's configuration blocks as fixed-size byte records and answers the
 * SDK's reads and writes by command and channel. The constructor fills each block from the device
 * JSON and the DeviceSpec, using pattern bytes for fields nothing here interprets, then publish
 * hands the host name and DHCP state to the SimCamera. A write either changes a block at once or
 * parks it in a pending optional and returns RestartNeeded. applyPending copies the parked blocks
 * over the current ones, refreshes the static address and publishes again. Account records are not
 * kept here: they are read from the SimCamera's list, changed and written back whole.
 */
#include "camerablockstore.h"
#include "simcamera.h"

#include "camera/cameraprotocol.h"

#include <cstring>

using namespace CameraSdk;

namespace {

// Bytes the tool must pass through unchanged get recognisable content instead of zeros.
QByteArray pattern(int size, int seed)
{
    // Byte i is (i * 7 + seed) & 0xFF, so seed 3 gives 3, 10, 17, 24 and so on. Giving each block
    // its own seed keeps the blocks' contents different from one another.
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 7 + seed) & 0xFF);
    return out;
}

// Views the bytes as an account record in place, without copying, so the array must hold at least
// a full record.
const CameraAccountRecord *asRecord(const QByteArray &bytes)
{
    return reinterpret_cast<const CameraAccountRecord *>(bytes.constData());
}

// bytes.data() detaches a shared QByteArray, so changes made through this pointer land only in the
// caller's copy.
CameraAccountRecord *asRecord(QByteArray &bytes)
{
    return reinterpret_cast<CameraAccountRecord *>(bytes.data());
}

// Linear search by record name that returns the first match, or -1 when there is none (also for an
// empty list).
int indexOfAccount(const QList<QByteArray> &records, const QByteArray &name)
{
    for (int i = 0; i < records.size(); ++i) {
        if (asRecord(records.at(i))->name() == name)
            return i;
    }
    return -1;
}

} // namespace

CameraBlockStore::CameraBlockStore(SimCamera *camera, const QJsonObject &json, quint16 loginPort)
    : m_camera(camera)
{
    const DeviceSpec &spec = camera->spec();
    // Zeroes the whole block first, so that any field not set below reads as zero.
    std::memset(m_net.bytes, 0, sizeof(m_net.bytes));
    m_displayRestart = json.value(QStringLiteral("displayRestart")).toBool(false);
    // Every text taken from the JSON is cut to at most 63 bytes before it is stored.
    m_net.setHostName(json.value(QStringLiteral("hostName")).toString(QStringLiteral("IPC")).toUtf8().left(63));
    // The network block reports the control server's own port, which is the port passed in as
    // loginPort.
    m_net.setTcpPort(loginPort);
    m_net.setHttpPort(80);
    m_net.setMaxConnections(10);
    m_net.setTransferMode(1);

    // The primary DNS comes from the spec; the secondary comes from "dns2" and defaults to
    // 0.0.0.0.
    std::memset(m_dns.bytes, 0, sizeof(m_dns.bytes));
    CameraBlock::addressToOctets(spec.dns, m_dns.primary());
    CameraBlock::addressToOctets(QHostAddress(json.value(QStringLiteral("dns2")).toString(QStringLiteral("0.0.0.0"))),
                                 m_dns.secondary());

    // The DHCP and order blocks start as pattern bytes, so a client that writes them back
    // unchanged can be seen to preserve them. Only the DHCP enable flag is set from the spec.
    m_dhcp = CameraBlock::fromBytes<SDK_NetDHCPConfigAll>(pattern(SDK_NetDHCPConfigAll::Size, 3));
    m_dhcp.setDhcpEnabled(spec.dhcp);
    m_order = CameraBlock::fromBytes<SDK_NetOrderConfig>(pattern(SDK_NetOrderConfig::Size, 5));
    m_orderFunction.bytes[0] = 1;

    // The channel count is clamped to 1..MaxChannels, so 0 becomes 1. It sets both the count
    // reported in the device info and the number of parameter records built below.
    const int channels = qBound(1, json.value(QStringLiteral("channels")).toInt(1), CameraParams::MaxChannels);
    std::memset(m_deviceInfo.bytes, 0, sizeof(m_deviceInfo.bytes));
    m_deviceInfo.setFirmware(
        json.value(QStringLiteral("firmware")).toString(QStringLiteral("V4.03.R11.KDCSIM")).toUtf8().left(63));
    // The default serial is "KVC" followed by the MAC in upper-case hex, so the MAC bytes 00 12 41
    // 00 00 01 give KVC001241000001.
    const QString defaultSerial = QStringLiteral("KVC") + QString::fromLatin1(spec.mac.toHex().toUpper());
    m_deviceInfo.setSerialNumber(json.value(QStringLiteral("serial")).toString(defaultSerial).toUtf8().left(63));
    m_deviceInfo.setChannelCount(channels);
    m_deviceInfo.setExtraChannelCount(0);
    m_deviceInfo.setDeviceType(json.value(QStringLiteral("deviceType")).toInt(0));
    m_deviceInfo.setBuildNumber(4031);

    m_displayA = pattern(CameraDisplay::SizeA, 11);
    m_displayB = pattern(CameraDisplay::SizeB, 13);
    // Display block B is pattern-filled, then its two flag bytes and its title field are
    // overwritten at their offsets from the JSON.
    m_displayB[CameraDisplay::ShowTitleOffset] = json.value(QStringLiteral("showTitle")).toBool(true) ? 1 : 0;
    m_displayB[CameraDisplay::ShowTimeOffset] = json.value(QStringLiteral("showTime")).toBool(true) ? 1 : 0;
    CameraBlock::setTextField(reinterpret_cast<unsigned char *>(m_displayB.data()) + CameraDisplay::TitleOffset,
                              CameraDisplay::TitleSize,
                              json.value(QStringLiteral("title")).toString(QStringLiteral("CAM01")).toUtf8().left(63));
    m_paramHeader = pattern(CameraParams::HeaderSize, 17);
    // One parameter record per channel, each with its own seed (19, 20, 21, and so on) and with
    // its Ircut_mode set to 0.
    for (int i = 0; i < channels; ++i) {
        auto record = CameraBlock::fromBytes<vCameraParamAll>(pattern(CameraParams::RecordSize, 19 + i));
        record.setIrcut_mode(0);
        m_params << record;
    }
    // The static address starts as the spec's address. applyPending later replaces it from a
    // written network block, and setStaticFromLive replaces it from the live address.
    m_staticIp = spec.ip;
    m_staticMask = spec.mask;
    m_staticGateway = spec.gateway;
    // Publishing here lets the SimCamera show the host name and DHCP state before any write
    // happens.
    publish();
}

void CameraBlockStore::publish()
{
    m_camera->setHostName(m_net.hostName());
    m_camera->setDhcp(m_dhcp.dhcpEnabled());
}

// Accounts, both display blocks and the parameter header are device-wide and need channel -1.
// Parameter records need 0 <= channel < channels, and every other command needs channel 0. For
// example, with 2 channels, CmdCameraParams accepts 0 and 1 and rejects -1 and 2.
bool CameraBlockStore::channelAllowed(int command, int channel, int channels)
{
    switch (command) {
    case CmdAccounts:
    case CmdDisplay:
    case CmdDisplayShort:
    case CmdCameraParamHeader:
        return channel == -1;
    case CmdCameraParams:
        return channel >= 0 && channel < channels;
    }
    return channel == 0;
}

QByteArray CameraBlockStore::networkBlock(const SDK_CONFIG_NET_COMMON &stored) const
{
    // Works on a copy: the address, mask, gateway and MAC text are replaced by the camera's live
    // values, and every other stored field passes through unchanged.
    SDK_CONFIG_NET_COMMON b = stored;
    CameraBlock::addressToOctets(m_camera->ip(), b.hostIp());
    CameraBlock::addressToOctets(m_camera->mask(), b.submask());
    CameraBlock::addressToOctets(m_camera->gateway(), b.gateway());
    b.setMacText(m_camera->mac().toHex(':'));
    return CameraBlock::toBytes(b);
}

QByteArray CameraBlockStore::deviceInfo() const
{
    return CameraBlock::toBytes(m_deviceInfo);
}

CameraBlockStore::ReadResult CameraBlockStore::read(int command, int channel) const
{
    // Unknown commands fail first, then the channel is checked. The channel check is what keeps
    // m_params.at(channel) below within range.
    if (blockSize(command) == 0)
        return {ErrorUnknownCommand, {}};
    if (!channelAllowed(command, channel, m_params.size()))
        return {ErrorChannel, {}};
    switch (command) {
    case CmdAccounts: {
        // The accounts block is rebuilt on every read. The count goes at CountOffset and at most
        // MaxRecords records go at recordOffset(i); the bytes after the last record stay zero.
        QByteArray block(CameraAccounts::BlockSize, '\0');
        const QList<QByteArray> records = m_camera->accountRecords();
        const int count = qMin(records.size(), CameraAccounts::MaxRecords);
        CameraBlock::setInt32At(reinterpret_cast<unsigned char *>(block.data()), CameraAccounts::CountOffset, count);
        for (int i = 0; i < count; ++i)
            block.replace(CameraAccounts::recordOffset(i), CameraAccountRecord::Size, records.at(i));
        return {1, block};
    }
    case CmdNetCommon:
        return {1, networkBlock(m_net)};
    case CmdDns:
        return {1, CameraBlock::toBytes(m_dns)};
    case CmdDhcp:
        return {1, CameraBlock::toBytes(m_dhcp)};
    case CmdNetOrder:
        return {1, CameraBlock::toBytes(m_order)};
    case CmdNetOrderFunction:
        return {1, CameraBlock::toBytes(m_orderFunction)};
    case CmdDisplayShort:
        return {1, m_displayA};
    case CmdDisplay:
        return {1, m_displayB};
    case CmdCameraParamHeader:
        return {1, m_paramHeader};
    case CmdCameraParams:
        return {1, CameraBlock::toBytes(m_params.at(channel))};
    }
    // Requests (add, rename, password change) cannot be read back.
    return {ErrorUnknownCommand, {}};
}

CameraBlockStore::ReadResult CameraBlockStore::readPendingOrCurrent(int command, int channel) const
{
    // Only the network, DNS, DHCP and display B blocks have pending copies checked here; every
    // other command falls back to read. A pending block is returned exactly as written, without
    // the live address being substituted.
    if (command == CmdNetCommon && m_pendingNet)
        return {1, CameraBlock::toBytes(*m_pendingNet)};
    if (command == CmdDns && m_pendingDns)
        return {1, CameraBlock::toBytes(*m_pendingDns)};
    if (command == CmdDhcp && m_pendingDhcp)
        return {1, CameraBlock::toBytes(*m_pendingDhcp)};
    if (command == CmdDisplay && m_pendingDisplayB)
        return {1, *m_pendingDisplayB};
    return read(command, channel);
}

qint32 CameraBlockStore::write(int command, int channel, const QByteArray &data, QString *sessionUser)
{
    // Checks run in this order: unknown or read-only command (accounts, parameter header), then
    // channel, then exact size. Only then does a handler run, so each handler may rely on
    // data.size() == blockSize(command).
    const int size = blockSize(command);
    if (size == 0 || command == CmdAccounts || command == CmdCameraParamHeader)
        return ErrorUnknownCommand;
    if (!channelAllowed(command, channel, m_params.size()))
        return ErrorChannel;
    if (data.size() != size)
        return ErrorBlockSize;
    switch (command) {
    case CmdAddAccount:
        return writeAccount(data);
    case CmdRenameAccount:
        return renameAccount(data, sessionUser);
    case CmdChangePassword:
        return changePassword(data);
    case CmdNetCommon:
        // Network, DNS and DHCP writes only replace the pending copy, so a second write before the
        // restart overwrites the first one.
        m_pendingNet = CameraBlock::fromBytes<SDK_CONFIG_NET_COMMON>(data);
        return RestartNeeded;
    case CmdDns:
        m_pendingDns = CameraBlock::fromBytes<SDK_NetDNSConfig>(data);
        return RestartNeeded;
    case CmdDhcp:
        m_pendingDhcp = CameraBlock::fromBytes<SDK_NetDHCPConfigAll>(data);
        return RestartNeeded;
    case CmdDisplayShort:
        // Whether a display write applies at once or waits for the restart depends on the
        // "displayRestart" JSON key.
        if (!m_displayRestart) {
            m_displayA = data;
            return 1;
        }
        m_pendingDisplayA = data;
        return RestartNeeded;
    case CmdDisplay:
        if (!m_displayRestart) {
            m_displayB = data;
            return 1;
        }
        m_pendingDisplayB = data;
        return RestartNeeded;
    // The order blocks and the parameter records take effect immediately, and there is no pending
    // copy for them.
    case CmdNetOrder:
        m_order = CameraBlock::fromBytes<SDK_NetOrderConfig>(data);
        return 1;
    case CmdNetOrderFunction:
        m_orderFunction = CameraBlock::fromBytes<SDK_NetOrderFunction>(data);
        return 1;
    case CmdCameraParams:
        m_params[channel] = CameraBlock::fromBytes<vCameraParamAll>(data);
        return 1;
    }
    return ErrorUnknownCommand;
}

qint32 CameraBlockStore::writeAccount(const QByteArray &data)
{
    QByteArray record = data;
    CameraAccountRecord *r = asRecord(record);
    const QByteArray name = r->name();
    // A name must be non-empty and shorter than the name field. The duplicate check runs before
    // the full check, so a duplicate name reports AccountExists even when the list is full.
    if (name.isEmpty() || name.size() >= CameraBlock::NameFieldSize)
        return ErrorInvalidArgument;
    QList<QByteArray> records = m_camera->accountRecords();
    if (indexOfAccount(records, name) >= 0)
        return ErrorAccountExists;
    if (records.size() >= CameraAccounts::MaxRecords)
        return ErrorAccountsFull;
    // A new account arrives with its password as typed; the camera stores its digest (and
    // keeps the clear text for ONVIF's digests).
    m_camera->rememberPassword(QString::fromUtf8(name), QString::fromUtf8(r->password()));
    r->setPassword(CameraBlock::passwordDigest(r->password()));
    records << record;
    m_camera->setAccountRecords(records);
    return 1;
}

qint32 CameraBlockStore::renameAccount(const QByteArray &data, QString *sessionUser)
{
    // Only the new name comes from the request; the account to rename is found by the session's
    // user name.
    const QByteArray newName = CameraBlock::textField(reinterpret_cast<const unsigned char *>(data.constData()) +
                                                          CameraRenameRequest::NameOffset,
                                                      CameraBlock::NameFieldSize);
    if (newName.isEmpty() || newName.size() >= CameraBlock::NameFieldSize)
        return ErrorInvalidArgument;
    // The request renames the account of the session that sends it.
    QList<QByteArray> records = m_camera->accountRecords();
    const int index = indexOfAccount(records, sessionUser->toUtf8());
    if (index < 0)
        return ErrorNoSuchAccount;
    const int clash = indexOfAccount(records, newName);
    // Renaming an account to its own current name is accepted, because the only match is the
    // record itself.
    if (clash >= 0 && clash != index)
        return ErrorAccountExists;
    asRecord(records[index])->setName(newName);
    m_camera->setAccountRecords(records);
    *sessionUser = QString::fromUtf8(newName);
    return 1;
}

qint32 CameraBlockStore::changePassword(const QByteArray &data)
{
    // The request holds the name, the old password and the new password at fixed offsets, each
    // read as a text field of NameFieldSize bytes.
    const auto *bytes = reinterpret_cast<const unsigned char *>(data.constData());
    const QByteArray name =
        CameraBlock::textField(bytes + CameraPasswordChange::NameOffset, CameraBlock::NameFieldSize);
    const QByteArray oldPassword =
        CameraBlock::textField(bytes + CameraPasswordChange::OldPasswordOffset, CameraBlock::NameFieldSize);
    const QByteArray newPassword =
        CameraBlock::textField(bytes + CameraPasswordChange::NewPasswordOffset, CameraBlock::NameFieldSize);
    if (newPassword.size() >= CameraBlock::NameFieldSize)
        return ErrorInvalidArgument;
    QList<QByteArray> records = m_camera->accountRecords();
    const int index = indexOfAccount(records, name);
    if (index < 0)
        return ErrorNoSuchAccount;
    // The stored password field is compared byte for byte with the old password sent, and the new
    // password is stored exactly as received.
    if (asRecord(records.at(index))->password() != oldPassword)
        return ErrorOldPassword;
    asRecord(records[index])->setPassword(newPassword);
    m_camera->setAccountRecords(records);
    return 1;
}

bool CameraBlockStore::hasPending() const
{
    return m_pendingNet || m_pendingDns || m_pendingDhcp || m_pendingDisplayA || m_pendingDisplayB;
}

// The static address is taken from the pending network block, so a switch to fixed addressing uses
// the written address. All five pending copies are cleared after copying, and publish passes any
// host name or DHCP change on to the SimCamera.
void CameraBlockStore::applyPending()
{
    if (m_pendingNet) {
        m_net = *m_pendingNet;
        m_staticIp = m_pendingNet->hostIpAddress();
        m_staticMask = m_pendingNet->submaskAddress();
        m_staticGateway = m_pendingNet->gatewayAddress();
    }
    if (m_pendingDns)
        m_dns = *m_pendingDns;
    if (m_pendingDhcp)
        m_dhcp = *m_pendingDhcp;
    if (m_pendingDisplayA)
        m_displayA = *m_pendingDisplayA;
    if (m_pendingDisplayB)
        m_displayB = *m_pendingDisplayB;
    m_pendingNet.reset();
    m_pendingDns.reset();
    m_pendingDhcp.reset();
    m_pendingDisplayA.reset();
    m_pendingDisplayB.reset();
    publish();
}

bool CameraBlockStore::dhcpEnabled() const
{
    return m_dhcp.dhcpEnabled();
}

void CameraBlockStore::setStaticFromLive()
{
    m_staticIp = m_camera->ip();
    m_staticMask = m_camera->mask();
    m_staticGateway = m_camera->gateway();
}

bool CameraBlockStore::showTime() const
{
    // Reads the current block B, so a display write still waiting for the restart does not show
    // here until applyPending runs.
    return m_displayB.at(CameraDisplay::ShowTimeOffset) != 0;
}

bool CameraBlockStore::showTitle() const
{
    return m_displayB.at(CameraDisplay::ShowTitleOffset) != 0;
}

QByteArray CameraBlockStore::title() const
{
    return CameraBlock::textField(reinterpret_cast<const unsigned char *>(m_displayB.constData()) +
                                      CameraDisplay::TitleOffset,
                                  CameraDisplay::TitleSize);
}
