#include "camera/camerasession.h"

#include "base/eventloopwait.h"
#include "base/logging.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

// The SDK hands the callback's user value back as an unsigned long, which cannot hold a
// pointer on every platform: sessions are registered under a small key instead.
QMutex g_sessionsLock;
QHash<unsigned long, CameraSession *> g_sessions;
unsigned long g_nextKey = 1;

// Shown in place of a password in the log.
const char *const PasswordMask = "********";

} // namespace

CameraSession::CameraSession(QObject *parent)
    : QObject(parent)
{
    QMutexLocker lock(&g_sessionsLock);
    m_callbackKey = g_nextKey++;
    g_sessions.insert(m_callbackKey, this);
}

CameraSession::~CameraSession()
{
    QMutexLocker lock(&g_sessionsLock);
    g_sessions.remove(m_callbackKey);
}

void CameraSession::DisConnectBackCallFunc(long lLoginID, char *pchDVRIP, long nDVRPort, unsigned long dwUser)
{
    if (dwUser == 0) {
        qCDebug(lcApp) << "__stdcall DisConnectBackCallFunc : Error";
        return;
    }
    qCDebug(lcApp) << "!!!!!!!!!!!!!!!!! lLoginID" << lLoginID;
    QMutexLocker lock(&g_sessionsLock);
    CameraSession *session = g_sessions.value(dwUser);
    if (!session)
        return;
    session->m_dropped.record(lLoginID, pchDVRIP, nDVRPort, dwUser);
    // Queued: the GUI thread may itself be waiting in a call into the SDK's thread.
    QMetaObject::invokeMethod(
        session, [session, lLoginID] { session->onDropped(lLoginID); }, Qt::QueuedConnection);
}

void CameraSession::onDropped(long loginId)
{
    const DroppedSessionRecord::Entry entry = m_dropped.last();
    qCDebug(lcApp).noquote() << "MainConfigWindow::DisConnectBackCallFunc : dropped" << loginId
                             << QString::fromLatin1(entry.address) << entry.port;
    emit sessionDropped(loginId);
}

void CameraSession::initNetSDK()
{
    const long result = H264_DVR_Init(&CameraSession::DisConnectBackCallFunc, m_callbackKey);
    qCDebug(lcApp) << "H264_DVR_Init((fDisConnect)DisConnectBackCallFunc" << result;
    qCDebug(lcApp) << "last Error " << H264_DVR_LastErrorCode();
    H264_DVR_SetConnectionTime(2000, 1);
}

void CameraSession::shutdown(int waitAfterLogoutMs, int waitAfterCleanupMs)
{
    const DroppedSessionRecord::Entry entry = m_dropped.last();
    qCDebug(lcApp).noquote() << "MainConfigWindow::~MainWindow :" << m_loginId << QString::fromLatin1(entry.address)
                             << entry.port << entry.userValue;
    if (m_open) {
        const long result = H264_DVR_Logout(m_loginId);
        m_open = false;
        qCDebug(lcApp) << "MainConfigWindow::~MainWindow : H264_DVR_Logout " << result;
        waitWithoutUserInput(waitAfterLogoutMs);
    } else {
        qCDebug(lcApp) << "MainConfigWindow::~MainWindow : H264_DVR_Logout : no need for disconnecting";
    }
    const bool cleaned = H264_DVR_Cleanup();
    qCDebug(lcApp) << "MainConfigWindow::~MainWindow : H264_DVR_Cleanup " << cleaned;
    waitWithoutUserInput(waitAfterCleanupMs);
}

bool CameraSession::login(const QString &ip, const QString &portText, const QString &user, const QString &password)
{
    m_loginError = CameraSdk::LoginErrorPreset;
    m_loginIp = ip.toUtf8();
    m_currentIp = ip;
    bool portOk = false;
    const uint port = portText.toUInt(&portOk, 10);
    m_loginPort = portOk && port <= 0xFFFF ? quint16(port) : 0;
    m_loginUser = user.toUtf8();
    qCDebug(lcApp).noquote() << "user: " << QString::fromUtf8(m_loginUser);
    m_loginPassword = password.toUtf8();
    qCDebug(lcApp).noquote() << "login data: IP:" << QString::fromUtf8(m_loginIp) << "port:" << m_loginPort
                             << "user:" << QString::fromUtf8(m_loginUser) << "pass:" << PasswordMask;

    m_loginId = H264_DVR_Login(m_loginIp.constData(), m_loginPort, m_loginUser.constData(), m_loginPassword.constData(),
                               &m_deviceInfo, &m_loginError, 0);
    // The password is not kept beyond the call.
    m_loginPassword.fill('\0');
    m_loginPassword.clear();
    qCDebug(lcApp) << "loginID " << m_loginId;
    qCDebug(lcApp) << "last Error " << H264_DVR_LastErrorCode();

    if (m_loginId < 1) {
        m_open = false;
        qCDebug(lcApp) << "H264_DVR_Login : error loging in" << m_loginId << m_loginError;
        return false;
    }
    m_open = true;
    emit loginIdChanged(m_loginId);
    qCDebug(lcApp).noquote() << "H264_DVR_Login" << m_loginId << m_loginError
                             << "sn: " << QString::fromLatin1(m_deviceInfo.serialNumber());
    if (m_deviceInfo.deviceType() == H264_DVR_DEVICEINFO::SpecialCameraType)
        emit typeIPC_changed(1);
    parseLoginDeviceInfo(&m_deviceInfo);
    return true;
}

void CameraSession::parseLoginDeviceInfo(H264_DVR_DEVICEINFO *info)
{
    emit channelNumChanged(long(info->channelCount()) + long(info->extraChannelCount()));
    if (info->deviceType() == H264_DVR_DEVICEINFO::SpecialCameraType)
        emit typeIPC_changed(1);
    qCDebug(lcApp) << "void MainConfigWindow::parseLoginDeviceInfo " << info->channelCount()
                   << info->extraChannelCount() << info->deviceType() << info->buildNumber();
}

bool CameraSession::logout()
{
    if (!m_open) {
        qCDebug(lcApp) << "MainConfigWindow::logoutFromCamera : H264_DVR_Logout : no need for disconnecting";
        return false;
    }
    m_endedIp = m_currentIp;
    m_currentIp.clear();
    m_open = false;
    const long result = H264_DVR_Logout(m_loginId);
    qCDebug(lcApp) << "MainConfigWindow::logoutFromCamera : H264_DVR_Logout " << result;
    return true;
}

bool CameraSession::getDevConfig(CameraNetworkConfig *config)
{
    if (m_loginId == 0)
        return false;
    struct Read
    {
        int command;
        unsigned char *buffer;
        unsigned long size;
        bool lengthMustMatch;
    };
    const Read reads[] = {
        {CameraSdk::CmdNetCommon, config->netCommon.bytes, SDK_CONFIG_NET_COMMON::Size, true},
        {CameraSdk::CmdDns, config->dns.bytes, SDK_NetDNSConfig::Size, true},
        {CameraSdk::CmdDhcp, config->dhcp.bytes, SDK_NetDHCPConfigAll::Size, true},
        {CameraSdk::CmdNetOrder, config->order.bytes, SDK_NetOrderConfig::Size, false},
        {CameraSdk::CmdNetOrderFunction, config->orderFunction.bytes, SDK_NetOrderFunction::Size, false},
    };
    for (const Read &r : reads) {
        unsigned long returned = 0;
        const long result = H264_DVR_ReadDevConfig(m_loginId, r.command, 0, reinterpret_cast<char *>(r.buffer), r.size,
                                                   &returned, ReadTimeoutMs);
        if (result == 0 || (r.lengthMustMatch && returned != r.size))
            return false;
    }
    return true;
}

void CameraSession::beginReconnect(bool afterDefault)
{
    m_reloginPending = true;
    m_reconnectSearchStarted = false;
    if (afterDefault)
        m_afterDefaultPending = true;
}

bool CameraSession::takeFirstAnswer()
{
    if (m_findScheduled || !m_reloginPending || !m_reconnectSearchStarted)
        return false;
    m_findScheduled = true;
    m_reloginPending = false;
    return true;
}

CameraSession::FindResult CameraSession::findResult(bool found, const QString &foundIp)
{
    if (!found)
        return FindResult::NotFound;
    if (m_afterDefaultPending && !m_endedIp.isEmpty() && foundIp == m_endedIp) {
        if (m_findRetries > 0) {
            --m_findRetries;
            m_findScheduled = false;
            m_reloginPending = true;
            m_reconnectSearchStarted = false;
            return FindResult::SearchAgain;
        }
        return FindResult::AskKeepsAddress;
    }
    return FindResult::Login;
}

void CameraSession::reconnectDone()
{
    m_findScheduled = false;
    m_afterDefaultPending = false;
    m_findRetries = FindRetries;
}

void CameraSession::abandonReconnect()
{
    m_reloginPending = false;
    m_reconnectSearchStarted = false;
    m_afterDefaultPending = false;
    m_findScheduled = false;
    m_findRetries = FindRetries;
}
