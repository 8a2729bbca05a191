/*
 * Drives a camera through the vendor SDK's H264_DVR_* calls: login and logout, byte-block reads
 * and writes of network, account, display and image settings, restart, and an RTSP link. Each read
 * keeps the blocks it got (m_net, m_cameraNet, m_dns, m_dhcp, m_accounts, m_displayA/B,
 * m_imageRecords), and the matching write starts from that copy, so bytes the panel does not own
 * go back as the camera sent them; each write therefore relies on an earlier read of its block.
 * Outcomes are mapped by outcomeOf and recorded through setLastError or noted. A process-wide
 * table of small keys lets the SDK's disconnect callback, on the SDK's thread, find its device and
 * queue onDropped onto the device's thread.
 */
#include "camera/sdkcameradevice.h"

#include "base/cameracredentials.h"
#include "base/runmode.h"
#include "camera/cameralogging.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>

namespace {

// The SDK hands the callback's user value back as an unsigned long, which cannot hold a
// pointer on every platform: devices are registered under a small key instead.
QMutex g_devicesLock;
// Key to device. The constructor adds entries and the destructor removes them, both under
// g_devicesLock, and the callback looks devices up under the same lock, so a lookup never sees a
// device half-registered or half-removed.
QHash<unsigned long, SdkCameraDevice *> g_devices;
// Starts at 1 so no device gets key 0, which the callback takes as an invalid user value.
unsigned long g_nextKey = 1;

// The rights every account made by addUser gets. The function-local static is built once, on first
// use.
const QList<QByteArray> &newAccountRights()
{
    static const QList<QByteArray> rights{QByteArrayLiteral("NetConfig"), QByteArrayLiteral("Monitor_01")};
    return rights;
}

// A name field holds the text and its terminating zero, so a field of N bytes takes at most N - 1
// bytes of text. The size counted is the UTF-8 byte count, so a name of fewer characters can still
// fail when it has multi-byte characters.
bool fitsNameField(const QByteArray &text)
{
    return text.size() <= CameraBlock::NameFieldSize - 1;
}

// -1 marks a port outside 0..65535. writeNetworkSettings takes a negative port as "keep the
// block's value", so an out-of-range port read from the camera is left as it was on a later write.
int boundedPort(int value)
{
    return value >= 0 && value <= 0xFFFF ? value : -1;
}

} // namespace

// Registers this device under a fresh key; the key stays the same for the device's lifetime and is
// the user value the SDK hands back to the callback.
SdkCameraDevice::SdkCameraDevice(QObject *parent)
    : CameraDevice(parent)
{
    QMutexLocker lock(&g_devicesLock);
    m_callbackKey = g_nextKey++;
    g_devices.insert(m_callbackKey, this);
}

// Once removed, a later callback carrying this key finds no device and does nothing.
SdkCameraDevice::~SdkCameraDevice()
{
    QMutexLocker lock(&g_devicesLock);
    g_devices.remove(m_callbackKey);
}

// Positive codes are successes, 0 is an answer that confirms nothing, and known negative codes map
// to their category; any unlisted code is Refused. For example 1 gives Ok, ErrorLoginUser gives
// AuthFailed, ErrorUnknownCommand gives NotSupported.
CameraOutcome SdkCameraDevice::outcomeOf(long code)
{
    // RestartNeeded is tested before the switch because it is an accepted write; writeResult flags
    // the restart separately.
    if (code > 0 || code == CameraSdk::RestartNeeded)
        return CameraOutcome::Ok;
    switch (code) {
    case 0:
        return CameraOutcome::Unconfirmed;
    case CameraSdk::ErrorTimeout:
        return CameraOutcome::Timeout;
    case CameraSdk::ErrorConnectFailed:
        return CameraOutcome::Unreachable;
    case CameraSdk::ErrorNotInitialised:
    case CameraSdk::ErrorNotLoggedIn:
    case CameraSdk::ErrorConnectionClosed:
        return CameraOutcome::NotLoggedIn;
    case CameraSdk::ErrorBadAnswer:
        return CameraOutcome::Malformed;
    case CameraSdk::ErrorLoginPassword:
    case CameraSdk::ErrorLoginUser:
        return CameraOutcome::AuthFailed;
    case CameraSdk::ErrorInvalidArgument:
    case CameraSdk::ErrorBlockSize:
    case CameraSdk::ErrorChannel:
        return CameraOutcome::InvalidArgument;
    case CameraSdk::ErrorUnknownCommand:
        return CameraOutcome::NotSupported;
    default:
        return CameraOutcome::Refused;
    }
}

// Keeps the raw code beside its outcome; restartNeeded is set only for exactly
// CameraSdk::RestartNeeded, which outcomeOf also counts as Ok.
CameraWriteResult SdkCameraDevice::writeResult(long code)
{
    CameraWriteResult r;
    r.outcome = outcomeOf(code);
    r.restartNeeded = code == CameraSdk::RestartNeeded;
    r.code = code;
    return noted(r);
}

// Writes with m_loginId, the id adoptLoginId may have switched to, not necessarily the id of the
// login itself.
CameraWriteResult SdkCameraDevice::writeBlock(int command, int channel, const unsigned char *bytes, int size,
                                              int timeoutMs)
{
    return writeResult(
        H264_DVR_SetDevConfig(m_loginId, command, channel, reinterpret_cast<const char *>(bytes), size, timeoutMs));
}

// Reads one block into bytes and sets the last error on every path. A zero answer is Refused. With
// lengthMustMatch, a reply of any other length than size is Malformed: a 100-byte block answered
// with 96 bytes fails. result, when given, receives the raw answer for callers that check it
// themselves.
bool SdkCameraDevice::readBlock(int command, int channel, unsigned char *bytes, int size, bool lengthMustMatch,
                                int timeoutMs, long *result)
{
    // Starts at 0, so if the SDK reports no length a block of nonzero size fails the length check.
    unsigned long returned = 0;
    const long r = H264_DVR_ReadDevConfig(m_loginId, command, channel, reinterpret_cast<char *>(bytes),
                                          static_cast<unsigned long>(size), &returned, timeoutMs);
    if (result)
        *result = r;
    // The SDK keeps the reason of a failed read in its last error; the tool does not ask
    // for it here, so the calls made stay the ones the camera flows always made.
    if (r == 0) {
        setLastError(CameraOutcome::Refused, r);
        return false;
    }
    if (lengthMustMatch && returned != static_cast<unsigned long>(size)) {
        setLastError(CameraOutcome::Malformed, r);
        return false;
    }
    setLastError(CameraOutcome::Ok, r);
    return true;
}

// --- Start, end, login ------------------------------------------------------------------

void SdkCameraDevice::startUp()
{
    // Registers the disconnect callback with this device's key as the user value that comes back
    // as dwUser; this must run before login for drops to reach the device.
    const long result = H264_DVR_Init(&SdkCameraDevice::DisConnectBackCallFunc, m_callbackKey);
    qCDebug(lcSession) << "H264_DVR_Init((fDisConnect)DisConnectBackCallFunc" << result;
    qCDebug(lcSession) << "last Error " << H264_DVR_LastErrorCode();
    H264_DVR_SetConnectionTime(2000, 1);
}

bool SdkCameraDevice::cleanUp()
{
    // Returns the SDK's cleanup answer taken as a bool.
    return H264_DVR_Cleanup();
}

bool SdkCameraDevice::login(const CameraLoginData &data, CameraDeviceInfo *info)
{
    // Preset so that an error output the SDK leaves untouched can be told apart from one it filled
    // in.
    m_loginError = CameraSdk::LoginErrorPreset;
    const QByteArray ip = data.address.toUtf8();
    const QByteArray user = data.user.toUtf8();
    QByteArray password = data.password.toUtf8();
    // Cleared so that a failed or partial fill cannot leave a previous camera's serial number or
    // firmware in the info block.
    std::memset(m_rawInfo.bytes, 0, sizeof(m_rawInfo.bytes));
    m_loginId =
        H264_DVR_Login(ip.constData(), data.port, user.constData(), password.constData(), &m_rawInfo, &m_loginError, 0);
    // The password is not kept beyond the call.
    password.fill('\0');
    password.clear();
    qCDebug(lcSession) << "loginID " << m_loginId;
    qCDebug(lcSession) << "last Error " << H264_DVR_LastErrorCode();

    // Login ids below 1 are failures.
    if (m_loginId < 1) {
        m_loggedIn = false;
        qCWarning(lcSession) << "H264_DVR_Login : error loging in" << m_loginId << m_loginError;
        // An error output the SDK left as preset, or one that names no failure, still is one.
        const CameraOutcome outcome = outcomeOf(m_loginError);
        // The preset value, a positive code (Ok) and 0 (Unconfirmed) name no failure and all
        // become Refused; ErrorLoginPassword, for example, stays AuthFailed.
        const bool named = m_loginError != CameraSdk::LoginErrorPreset && outcome != CameraOutcome::Ok &&
                           outcome != CameraOutcome::Unconfirmed;
        setLastError(named ? outcome : CameraOutcome::Refused, m_loginError);
        return false;
    }
    m_loggedIn = true;
    // Kept apart from m_loginId so logout ends this login even after adoptLoginId has moved the
    // other calls to another id.
    m_sessionLoginId = m_loginId;
    setLastError(CameraOutcome::Ok, m_loginId);
    m_info = infoFromBlock(m_rawInfo, m_loginId);
    qCDebug(lcSession).noquote() << "H264_DVR_Login" << m_loginId << m_loginError
                                 << "sn: " << QString::fromLatin1(m_rawInfo.serialNumber());
    if (info)
        *info = m_info;
    return true;
}

CameraWriteResult SdkCameraDevice::logout()
{
    // Without a session the SDK is not called at all.
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, CameraSdk::ErrorNotLoggedIn});
    // Cleared before the call, so isLoggedIn is false whether or not the logout succeeds.
    m_loggedIn = false;
    // The id of the login, whatever id the account and display calls went with since.
    const long result = H264_DVR_Logout(m_sessionLoginId);
    // The session is over whatever the camera answered.
    return noted({result > 0 ? CameraOutcome::Ok : outcomeOf(result), false, result});
}

// Takes over a session opened elsewhere together with the blocks read for it. A null pointer
// leaves the held block as it was; loginId 0 means not logged in. The network block becomes both
// the baseline (m_net) and the camera's latest block (m_cameraNet), as a full read would make it.
// m_info is rebuilt from m_rawInfo, the previous one when info is null.
void SdkCameraDevice::adoptSession(long loginId, const SDK_CONFIG_NET_COMMON *net, const SDK_NetDNSConfig *dns,
                                   const SDK_NetDHCPConfigAll *dhcp, const SDK_NetOrderConfig *order,
                                   const SDK_NetOrderFunction *orderFunction, const H264_DVR_DEVICEINFO *info)
{
    m_loginId = loginId;
    m_sessionLoginId = loginId;
    m_loggedIn = loginId != 0;
    if (net) {
        m_net = *net;
        m_cameraNet = *net;
    }
    if (dns)
        m_dns = *dns;
    if (dhcp)
        m_dhcp = *dhcp;
    if (order)
        m_order = *order;
    if (orderFunction)
        m_orderFunction = *orderFunction;
    if (info)
        m_rawInfo = *info;
    m_info = infoFromBlock(m_rawInfo, loginId);
}

// Moves later calls to another id while m_sessionLoginId, and so logout, stays with the original
// login; 0 is ignored.
void SdkCameraDevice::adoptLoginId(long loginId)
{
    if (loginId == 0)
        return;
    m_loginId = loginId;
    m_info.sessionId = loginId;
}

// Converts the SDK's info block into the tool's info; the text fields are read as Latin-1.
CameraDeviceInfo SdkCameraDevice::infoFromBlock(const H264_DVR_DEVICEINFO &raw, long loginId)
{
    CameraDeviceInfo info;
    info.sessionId = loginId;
    info.serialNumber = QString::fromLatin1(raw.serialNumber());
    info.firmware = QString::fromLatin1(raw.firmware());
    info.channelCount = raw.channelCount();
    info.extraChannelCount = raw.extraChannelCount();
    info.deviceType = raw.deviceType();
    info.buildNumber = raw.buildNumber();
    return info;
}

// Builds the panel's view from the three blocks; ports pass through boundedPort and DNS octets
// become address text.
CameraNetworkSettings SdkCameraDevice::settingsFromBlocks(const SDK_CONFIG_NET_COMMON &net, const SDK_NetDNSConfig &dns,
                                                          const SDK_NetDHCPConfigAll &dhcp)
{
    CameraNetworkSettings s;
    s.hostName = QString::fromUtf8(net.hostName());
    s.address = net.hostIpAddress();
    s.mask = net.submaskAddress();
    s.gateway = net.gatewayAddress();
    s.primaryDns = CameraBlock::octetsToAddress(dns.primary());
    s.secondaryDns = CameraBlock::octetsToAddress(dns.secondary());
    s.dhcp = dhcp.dhcpEnabled();
    s.mac = QString::fromLatin1(net.macText());
    s.tcpPort = boundedPort(net.tcpPort());
    s.httpPort = boundedPort(net.httpPort());
    s.maxConnections = net.maxConnections();
    s.transferMode = net.transferMode();
    return s;
}

// --- Network settings ---------------------------------------------------------------------

bool SdkCameraDevice::readNetworkSettings(CameraNetworkSettings *settings, CameraNetworkSettings::Parts parts,
                                          int timeoutMs)
{
    // Every part needs a login id; without one nothing is read.
    if (m_loginId == 0) {
        setLastError(CameraOutcome::NotLoggedIn, CameraSdk::ErrorNotLoggedIn);
        return false;
    }
    // The login's read takes all five blocks, in the camera's order, and they become what
    // later writes start from; a read of the address alone only refreshes the camera's
    // network block, which an address write puts the typed values into.
    if (parts == CameraNetworkSettings::AllParts) {
        SDK_CONFIG_NET_COMMON net{};
        SDK_NetDNSConfig dns{};
        SDK_NetDHCPConfigAll dhcp{};
        SDK_NetOrderConfig order{};
        SDK_NetOrderFunction orderFunction{};
        // The blocks are read in this order and the || stops at the first failure; the two order
        // blocks may arrive shorter or longer than their size. All go into locals first, so a
        // failure part-way leaves every held block from the previous read untouched.
        if (!readBlock(CameraSdk::CmdNetCommon, 0, net.bytes, SDK_CONFIG_NET_COMMON::Size, true, timeoutMs) ||
            !readBlock(CameraSdk::CmdDns, 0, dns.bytes, SDK_NetDNSConfig::Size, true, timeoutMs) ||
            !readBlock(CameraSdk::CmdDhcp, 0, dhcp.bytes, SDK_NetDHCPConfigAll::Size, true, timeoutMs) ||
            !readBlock(CameraSdk::CmdNetOrder, 0, order.bytes, SDK_NetOrderConfig::Size, false, timeoutMs) ||
            !readBlock(CameraSdk::CmdNetOrderFunction, 0, orderFunction.bytes, SDK_NetOrderFunction::Size, false,
                       timeoutMs))
            return false;
        // m_net stays the login's baseline for the hostname and MAC comparisons in
        // writeNetworkSettings; m_cameraNet is the block an address write starts from.
        m_net = net;
        m_cameraNet = net;
        m_dns = dns;
        m_dhcp = dhcp;
        m_order = order;
        m_orderFunction = orderFunction;
        *settings = settingsFromBlocks(net, dns, dhcp);
        return true;
    }
    // Address and Services share the network block. Only m_cameraNet is refreshed; m_dns and
    // m_dhcp fill the rest of the temporary settings, but only the requested fields are copied
    // out, and every other field of *settings keeps what the caller had.
    if (parts & (CameraNetworkSettings::Address | CameraNetworkSettings::Services)) {
        SDK_CONFIG_NET_COMMON net;
        std::memset(net.bytes, 0, sizeof(net.bytes));
        if (!readBlock(CameraSdk::CmdNetCommon, 0, net.bytes, SDK_CONFIG_NET_COMMON::Size, true, timeoutMs))
            return false;
        m_cameraNet = net;
        const CameraNetworkSettings read = settingsFromBlocks(net, m_dns, m_dhcp);
        if (parts & CameraNetworkSettings::Address) {
            settings->hostName = read.hostName;
            settings->address = read.address;
            settings->mask = read.mask;
            settings->gateway = read.gateway;
            settings->mac = read.mac;
        }
        if (parts & CameraNetworkSettings::Services) {
            settings->tcpPort = read.tcpPort;
            settings->httpPort = read.httpPort;
            settings->maxConnections = read.maxConnections;
            settings->transferMode = read.transferMode;
        }
    }
    // Each requested part is read on its own; if one fails the method returns false, though fields
    // of parts read before it are already set in *settings.
    if (parts & CameraNetworkSettings::Dns) {
        SDK_NetDNSConfig dns{};
        if (!readBlock(CameraSdk::CmdDns, 0, dns.bytes, SDK_NetDNSConfig::Size, true, timeoutMs))
            return false;
        m_dns = dns;
        settings->primaryDns = CameraBlock::octetsToAddress(dns.primary());
        settings->secondaryDns = CameraBlock::octetsToAddress(dns.secondary());
    }
    if (parts & CameraNetworkSettings::Dhcp) {
        SDK_NetDHCPConfigAll dhcp{};
        if (!readBlock(CameraSdk::CmdDhcp, 0, dhcp.bytes, SDK_NetDHCPConfigAll::Size, true, timeoutMs))
            return false;
        m_dhcp = dhcp;
        settings->dhcp = dhcp.dhcpEnabled();
    }
    return true;
}

// Writes one part per call from the held blocks. Dhcp changes just the enable flag, Dns just the
// two addresses, and Address and Services both send the whole network block; AllParts or any other
// value is InvalidArgument with nothing sent.
CameraWriteResult SdkCameraDevice::writeNetworkSettings(const CameraNetworkSettings &settings,
                                                        CameraNetworkSettings::Part part, int timeoutMs)
{
    switch (part) {
    case CameraNetworkSettings::Dhcp: {
        m_dhcp.setDhcpEnabled(settings.dhcp);
        return writeBlock(CameraSdk::CmdDhcp, 0, m_dhcp.bytes, SDK_NetDHCPConfigAll::Size, timeoutMs);
    }
    case CameraNetworkSettings::Dns: {
        CameraBlock::addressToOctets(settings.primaryDns, m_dns.primary());
        CameraBlock::addressToOctets(settings.secondaryDns, m_dns.secondary());
        return writeBlock(CameraSdk::CmdDns, 0, m_dns.bytes, SDK_NetDNSConfig::Size, timeoutMs);
    }
    case CameraNetworkSettings::Address:
    case CameraNetworkSettings::Services: {
        // The camera's block as read last; the values the panel owns go in, every other
        // byte stays as the camera sent it. Texts unchanged since the login's read go
        // back byte for byte.
        SDK_CONFIG_NET_COMMON out = m_cameraNet;
        // Compared with the login's baseline; when unchanged, the whole field, bytes after the
        // terminator included, is copied from m_net. A changed name that setHostName refuses ends
        // the write before anything is sent.
        if (settings.hostName == QString::fromUtf8(m_net.hostName())) {
            std::memcpy(out.bytes + SDK_CONFIG_NET_COMMON::HostNameOffset,
                        m_net.bytes + SDK_CONFIG_NET_COMMON::HostNameOffset, SDK_CONFIG_NET_COMMON::HostNameSize);
        } else if (!out.setHostName(settings.hostName.toUtf8())) {
            return noted({CameraOutcome::InvalidArgument, false, CameraSdk::ErrorInvalidArgument});
        }
        CameraBlock::addressToOctets(settings.address, out.hostIp());
        CameraBlock::addressToOctets(settings.mask, out.submask());
        CameraBlock::addressToOctets(settings.gateway, out.gateway());
        // A negative value means keep the login's value; a port read as -1 by boundedPort
        // therefore goes back as m_net holds it.
        out.setTcpPort(settings.tcpPort >= 0 ? settings.tcpPort : m_net.tcpPort());
        out.setHttpPort(settings.httpPort >= 0 ? settings.httpPort : m_net.httpPort());
        out.setMaxConnections(settings.maxConnections >= 0 ? settings.maxConnections : m_net.maxConnections());
        out.setTransferMode(settings.transferMode >= 0 ? quint8(settings.transferMode) : m_net.transferMode());
        // The MAC follows the same rule as the hostname: unchanged text restores the login's raw
        // bytes, and text setMacText refuses ends the write.
        if (settings.mac == QString::fromLatin1(m_net.macText())) {
            std::memcpy(out.bytes + SDK_CONFIG_NET_COMMON::MacOffset, m_net.bytes + SDK_CONFIG_NET_COMMON::MacOffset,
                        SDK_CONFIG_NET_COMMON::MacSize);
        } else if (!out.setMacText(settings.mac.toLatin1())) {
            return noted({CameraOutcome::InvalidArgument, false, CameraSdk::ErrorInvalidArgument});
        }
        return writeBlock(CameraSdk::CmdNetCommon, 0, out.bytes, SDK_CONFIG_NET_COMMON::Size, timeoutMs);
    }
    case CameraNetworkSettings::AllParts:
        break;
    }
    return noted({CameraOutcome::InvalidArgument, false, CameraSdk::ErrorInvalidArgument});
}

CameraWriteResult SdkCameraDevice::restart(int timeoutMs)
{
    // The SDK's answer counts only as true or false; Ok carries code 1 and a refusal code 0, and
    // the SDK's last error is not asked for.
    if (H264_DVR_DeviceControl(m_loginId, CameraSdk::ControlRestart, timeoutMs))
        return noted({CameraOutcome::Ok, false, 1});
    return noted({CameraOutcome::Refused, false, 0});
}

// --- Accounts -----------------------------------------------------------------------------

int SdkCameraDevice::accountCount() const
{
    // Before the first readUsers the block is empty, so there are no accounts. The bound keeps a
    // count from the camera inside the block: 1000 gives MaxRecords, -5 gives 0.
    if (m_accounts.size() != CameraAccounts::BlockSize)
        return 0;
    // The count comes from the camera: never trust it beyond the room of the block.
    return qBound(0,
                  CameraBlock::int32At(reinterpret_cast<const unsigned char *>(m_accounts.constData()),
                                       CameraAccounts::CountOffset),
                  CameraAccounts::MaxRecords);
}

CameraAccountRecord *SdkCameraDevice::accountRecord(int i)
{
    // No bounds check: callers pass an index below accountCount, or, in addUser, a count already
    // checked against MaxRecords.
    return reinterpret_cast<CameraAccountRecord *>(m_accounts.data() + CameraAccounts::recordOffset(i));
}

// Names are compared as raw bytes; -1 when no record has the name.
int SdkCameraDevice::findAccount(const QByteArray &name) const
{
    // The last record of that name, as the account list is read (later records win).
    for (int i = accountCount() - 1; i >= 0; --i) {
        const auto *r =
            reinterpret_cast<const CameraAccountRecord *>(m_accounts.constData() + CameraAccounts::recordOffset(i));
        if (r->name() == name)
            return i;
    }
    return -1;
}

bool SdkCameraDevice::readUsers(QList<CameraUser> *users, int timeoutMs)
{
    // A camera that sends less than the whole block must not leave the previous camera's
    // accounts behind in it.
    m_accounts = QByteArray(CameraAccounts::BlockSize, '\0');
    if (m_loginId == 0) {
        setLastError(CameraOutcome::NotLoggedIn, CameraSdk::ErrorNotLoggedIn);
        return false;
    }
    // Channel -1 and any reply length are taken; the zero-filled block makes missing bytes read as
    // empty records.
    if (!readBlock(CameraSdk::CmdAccounts, -1, reinterpret_cast<unsigned char *>(m_accounts.data()),
                   CameraAccounts::BlockSize, false, timeoutMs))
        return false;
    // Cleared only after a successful read, so on failure the caller's list stays as it was. The
    // password given out is the record's stored bytes, which changePassword later expects back as
    // storedPassword.
    users->clear();
    const int count = accountCount();
    for (int i = 0; i < count; ++i) {
        const CameraAccountRecord *r = accountRecord(i);
        QStringList rights;
        for (const QByteArray &right : r->rights())
            rights << QString::fromUtf8(right);
        users->append({QString::fromUtf8(r->name()), QString::fromUtf8(r->group()), r->password(), rights});
    }
    return true;
}

CameraWriteResult SdkCameraDevice::addUser(const CameraUser &user, const QString &password, int timeoutMs)
{
    const QByteArray name = user.name.toUtf8();
    const QByteArray plain = password.toUtf8();
    const QByteArray group = user.group.toUtf8();
    // Name, password and group must each fit a name field; otherwise nothing is sent.
    if (!fitsNameField(name) || !fitsNameField(plain) || !fitsNameField(group))
        return noted({CameraOutcome::InvalidArgument, false, CameraSdk::ErrorInvalidArgument});
    CameraAccountRecord record;
    std::memset(record.bytes, 0, sizeof(record.bytes));
    record.setRights(newAccountRights());
    // The group field of the account it is copied from goes over byte for byte.
    if (accountCount() > 0 && accountRecord(0)->group() == group)
        std::memcpy(record.bytes + CameraAccountRecord::GroupOffset,
                    accountRecord(0)->bytes + CameraAccountRecord::GroupOffset, CameraBlock::NameFieldSize);
    else
        record.setGroup(group);
    record.setMemo(QByteArrayLiteral("Uzytkownik kamery"));
    record.setName(name);
    // The camera takes a new account's password as typed and stores its digest itself.
    record.setPassword(plain);
    const CameraWriteResult result =
        writeBlock(CameraSdk::CmdAddAccount, 0, record.bytes, CameraAccountRecord::Size, timeoutMs);
    // On a positive answer the record is appended to the held list, if it was read and has room,
    // so rename and password change find the new account without another read.
    if (result.code > 0 && m_accounts.size() == CameraAccounts::BlockSize) {
        auto *block = reinterpret_cast<unsigned char *>(m_accounts.data());
        const qint32 count = CameraBlock::int32At(block, CameraAccounts::CountOffset);
        // The raw count is checked here directly, since accountRecord does not bound its index; a
        // full list is left as it is.
        if (count >= 0 && count < CameraAccounts::MaxRecords) {
            std::memcpy(accountRecord(count)->bytes, record.bytes, sizeof(record.bytes));
            CameraBlock::setInt32At(block, CameraAccounts::CountOffset, count + 1);
        }
    }
    return result;
}

CameraWriteResult SdkCameraDevice::renameUser(const QString &oldName, const QString &newName, int timeoutMs)
{
    // The last record of that name; an empty or unknown old name is answered with the NotLoggedIn
    // outcome and nothing is sent.
    const int index = findAccount(oldName.toUtf8());
    if (oldName.isEmpty() || index < 0)
        return noted({CameraOutcome::NotLoggedIn, false, CameraSdk::ErrorNotLoggedIn});
    const QByteArray name = newName.toUtf8();
    if (!fitsNameField(name))
        return noted({CameraOutcome::InvalidArgument, false, CameraSdk::ErrorInvalidArgument});
    // The request carries the new name field followed by a full copy of the account's record with
    // its name replaced.
    unsigned char request[CameraRenameRequest::Size];
    std::memset(request, 0, sizeof(request));
    CameraBlock::setTextField(request + CameraRenameRequest::NameOffset, CameraBlock::NameFieldSize, name);
    auto *record = reinterpret_cast<CameraAccountRecord *>(request + CameraRenameRequest::RecordOffset);
    std::memcpy(record->bytes, accountRecord(index)->bytes, sizeof(record->bytes));
    record->setName(name);
    const CameraWriteResult result =
        writeBlock(CameraSdk::CmdRenameAccount, 0, request, CameraRenameRequest::Size, timeoutMs);
    // The held record is renamed only on a positive answer, so the list keeps matching the camera.
    if (result.code > 0)
        accountRecord(index)->setName(name);
    return result;
}

CameraWriteResult SdkCameraDevice::changePassword(const QString &userName, const QByteArray &storedPassword,
                                                  const QString &newPassword, int timeoutMs)
{
    // The new password goes as its digest; storedPassword is the stored bytes readUsers gave for
    // the account.
    return changeStoredPassword(userName, storedPassword, CameraBlock::passwordDigest(newPassword.toUtf8()), timeoutMs);
}

CameraWriteResult SdkCameraDevice::changeStoredPassword(const QString &userName, const QByteArray &storedPassword,
                                                        const QByteArray &newDigest, int timeoutMs)
{
    const QByteArray name = userName.toUtf8();
    // An empty name is answered with the NotLoggedIn outcome, like an unknown name in renameUser.
    if (name.isEmpty())
        return noted({CameraOutcome::NotLoggedIn, false, CameraSdk::ErrorNotLoggedIn});
    if (!fitsNameField(name) || !fitsNameField(storedPassword) || !fitsNameField(newDigest))
        return noted({CameraOutcome::InvalidArgument, false, CameraSdk::ErrorInvalidArgument});
    unsigned char request[CameraPasswordChange::Size];
    std::memset(request, 0, sizeof(request));
    const int index = findAccount(name);
    // The account's own fields go over byte for byte where the list holds them.
    if (index >= 0 && accountRecord(index)->password() == storedPassword) {
        std::memcpy(request + CameraPasswordChange::NameOffset,
                    accountRecord(index)->bytes + CameraAccountRecord::NameOffset, CameraBlock::NameFieldSize);
        std::memcpy(request + CameraPasswordChange::OldPasswordOffset,
                    accountRecord(index)->bytes + CameraAccountRecord::PasswordOffset, CameraBlock::NameFieldSize);
    } else {
        CameraBlock::setTextField(request + CameraPasswordChange::NameOffset, CameraBlock::NameFieldSize, name);
        CameraBlock::setTextField(request + CameraPasswordChange::OldPasswordOffset, CameraBlock::NameFieldSize,
                                  storedPassword);
    }
    CameraBlock::setTextField(request + CameraPasswordChange::NewPasswordOffset, CameraBlock::NameFieldSize, newDigest);
    const CameraWriteResult result =
        writeBlock(CameraSdk::CmdChangePassword, 0, request, CameraPasswordChange::Size, timeoutMs);
    // On success every held record of that name gets the new digest, not only the last one
    // findAccount would pick.
    if (result.code >= 1) {
        const int count = accountCount();
        for (int i = 0; i < count; ++i) {
            if (accountRecord(i)->name() == name)
                accountRecord(i)->setPassword(newDigest);
        }
    }
    return result;
}

// --- Display and image --------------------------------------------------------------------

bool SdkCameraDevice::readDisplay(CameraDisplaySettings *display, int timeoutMs)
{
    // Both blocks must arrive at full length and answer exactly 1. A read that passed readBlock
    // with another answer becomes Malformed here; a failed readBlock has already set the last
    // error.
    long result = 0;
    const bool aRead =
        readBlock(CameraSdk::CmdDisplayShort, -1, m_displayA, CameraDisplay::SizeA, true, timeoutMs, &result);
    if (!aRead || result != 1) {
        qCWarning(lcCamera) << "GuiChangeDialog::getDevConfig : ERROR : nie pobrano danych : return =" << result;
        if (aRead)
            setLastError(CameraOutcome::Malformed, result);
        return false;
    }
    const bool bRead = readBlock(CameraSdk::CmdDisplay, -1, m_displayB, CameraDisplay::SizeB, true, timeoutMs, &result);
    if (!bRead || result != 1) {
        if (bRead)
            setLastError(CameraOutcome::Malformed, result);
        return false;
    }
    const unsigned char *b = m_displayB;
    display->showTime = b[CameraDisplay::ShowTimeOffset] != 0;
    display->showTitle = b[CameraDisplay::ShowTitleOffset] != 0;
    // The title field is read as text up to its terminator within TitleSize bytes.
    display->title =
        QString::fromUtf8(CameraBlock::textField(b + CameraDisplay::TitleOffset, CameraDisplay::TitleSize));
    // Cleared so that a later write sends only the fields the caller then marks as changed.
    display->changed = {};
    return true;
}

CameraWriteResult SdkCameraDevice::writeDisplay(const CameraDisplaySettings &display, int timeoutMs)
{
    // Only the fields set go into the block; every other byte goes back to the camera as
    // it was read.
    unsigned char *b = m_displayB;
    if (display.changed & CameraDisplaySettings::Title) {
        const QByteArray title = display.title.toUtf8();
        if (title.size() > CameraDisplay::TitleSize - 1)
            return noted({CameraOutcome::InvalidArgument, false, CameraSdk::ErrorInvalidArgument});
        // The text and its terminating zero; the bytes after it stay.
        std::memcpy(b + CameraDisplay::TitleOffset, title.constData(), size_t(title.size()));
        // For a 4-byte title the text fills TitleOffset..TitleOffset+3 and the zero goes at
        // TitleOffset+4.
        b[CameraDisplay::TitleOffset + title.size()] = 0;
    }
    if (display.changed & CameraDisplaySettings::ShowTime)
        b[CameraDisplay::ShowTimeOffset] = display.showTime ? 1 : 0;
    if (display.changed & CameraDisplaySettings::ShowTitle)
        b[CameraDisplay::ShowTitleOffset] = display.showTitle ? 1 : 0;
    // m_displayA goes back exactly as readDisplay got it.
    const CameraWriteResult first =
        writeBlock(CameraSdk::CmdDisplayShort, -1, m_displayA, CameraDisplay::SizeA, timeoutMs);
    // The first block's answer is the one that counts; the second's is not looked at.
    H264_DVR_SetDevConfig(m_loginId, CameraSdk::CmdDisplay, -1, reinterpret_cast<const char *>(m_displayB),
                          CameraDisplay::SizeB, timeoutMs);
    return noted(first);
}

bool SdkCameraDevice::readImageSettings(int channelCount, QList<CameraImageSettings> *channels, int timeoutMs)
{
    // Cleared first, so every failure below hands back an empty list.
    channels->clear();
    if (m_loginId == 0) {
        setLastError(CameraOutcome::NotLoggedIn, CameraSdk::ErrorNotLoggedIn);
        return false;
    }
    // The header is kept in m_imageHeader only when it arrived whole.
    QByteArray header(CameraParams::HeaderSize, '\0');
    if (!readBlock(CameraSdk::CmdCameraParamHeader, -1, reinterpret_cast<unsigned char *>(header.data()),
                   CameraParams::HeaderSize, true, timeoutMs))
        return false;
    m_imageHeader = header;
    // The caller's count is bounded to 0..MaxChannels, so a negative count reads no records.
    const int count = qBound(0, channelCount, CameraParams::MaxChannels);
    QList<QByteArray> records;
    // Starts as the header read's answer, so with no channels to read that answer alone decides
    // the result.
    long last = lastErrorCode();
    for (int i = 0; i < count; ++i) {
        vCameraParamAll record;
        std::memset(record.bytes, 0, sizeof(record.bytes));
        const bool read =
            readBlock(CameraSdk::CmdCameraParams, i, record.bytes, CameraParams::RecordSize, true, timeoutMs, &last);
        if (!read) {
            qCDebug(lcCamera) << "CameraParametersManager::getCameraParas : if : cameraParaAll.vCameraParamAll[" << i
                              << "].ircut_mode" << record.ircut_mode();
            qCWarning(lcCamera) << "CameraParametersManager::getCameraParas : Error ?";
            // A record that did not arrive whole must never be written back: the read fails.
            return false;
        }
        qCDebug(lcCamera) << "CameraParametersManager::getCameraParas : else : cameraParaAll.vCameraParamAll[" << i
                          << "].ircut_mode" << record.ircut_mode();
        qCWarning(lcCamera) << "CameraParametersManager::getCameraParas : Error.EquipmentParametersToFail";
        records << QByteArray(reinterpret_cast<const char *>(record.bytes), CameraParams::RecordSize);
        channels->append({i, record.ircut_mode()});
    }
    // Replaces the held records only after every channel arrived whole; writeImageSettings writes
    // back only channels held here.
    m_imageRecords = records;
    // The camera's last answer decides, as for every read: only a positive one counts.
    if (last <= 0) {
        channels->clear();
        setLastError(CameraOutcome::Refused, last);
        return false;
    }
    return true;
}

CameraWriteResult SdkCameraDevice::writeImageSettings(const CameraImageSettings &channel, int timeoutMs)
{
    // Only channels held from the last successful readImageSettings can be written.
    if (channel.channel < 0 || channel.channel >= m_imageRecords.size())
        return noted({CameraOutcome::InvalidArgument, false, CameraSdk::ErrorInvalidArgument});
    QByteArray &bytes = m_imageRecords[channel.channel];
    // Only the IR-cut mode changes; every other byte of the record goes back as read. The held
    // record keeps the new mode even if the camera then refuses it.
    CameraBlock::setInt32At(reinterpret_cast<unsigned char *>(bytes.data()), CameraParams::IrcutModeOffset,
                            channel.irCutMode);
    return writeBlock(CameraSdk::CmdCameraParams, channel.channel,
                      reinterpret_cast<const unsigned char *>(bytes.constData()), CameraParams::RecordSize, timeoutMs);
}

QString SdkCameraDevice::streamLink(const QString &address, const QString &user, const QString &password) const
{
    // Port 554 and the path are fixed and the user is trimmed, so " admin " goes in as "admin".
    // Outside normal mode the password goes as its digest; in normal mode the password passed in
    // is not used.
    const QByteArray digest = CameraBlock::passwordDigest(password.toUtf8());
    // In normal mode the tool always logs in with the default account, so the link does too.
    const QString passwordText =
        isNormalMode() ? CameraCredentials::current().defaultPassword : QString::fromLatin1(digest);
    return QStringLiteral("rtsp://%1:554/user=%2_password=%3_channel=1_stream=0.sdp?real_stream")
        .arg(address, user.trimmed(), passwordText);
}

// --- The disconnect callback --------------------------------------------------------------

void SdkCameraDevice::DisConnectBackCallFunc(long lLoginID, char *pchDVRIP, long nDVRPort, unsigned long dwUser)
{
    // Runs on the SDK's thread. Key 0 is never given out, so it names no device.
    if (dwUser == 0) {
        qCWarning(lcSession) << "__stdcall DisConnectBackCallFunc : Error";
        return;
    }
    qCDebug(lcSession) << "!!!!!!!!!!!!!!!!! lLoginID" << lLoginID;
    // The lock is held until the call is queued, so the destructor cannot remove the device in the
    // middle of it.
    QMutexLocker lock(&g_devicesLock);
    SdkCameraDevice *device = g_devices.value(dwUser);
    if (!device)
        return;
    device->m_dropped.record(lLoginID, pchDVRIP, nDVRPort, dwUser);
    // Queued: the GUI thread may itself be waiting in a call into the SDK's thread.
    QMetaObject::invokeMethod(
        device, [device, lLoginID] { device->onDropped(lLoginID); }, Qt::QueuedConnection);
}

// Runs on the device's thread, queued by the callback; it logs the recorded drop and emits
// sessionDropped with the dropped login id.
void SdkCameraDevice::onDropped(long loginId)
{
    const DroppedSessionRecord::Entry entry = m_dropped.last();
    qCWarning(lcSession).noquote() << "MainConfigWindow::DisConnectBackCallFunc : dropped" << loginId
                                   << QString::fromLatin1(entry.address) << entry.port;
    emit sessionDropped(loginId);
}
