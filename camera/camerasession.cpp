/*
 * Drives one camera session through a CameraDevice. Construction installs an SdkCameraDevice as
 * the maker device. useProtocolFor may point m_device at an ONVIF device made on first use, while
 * m_makerDevice stays the one started by initNetSDK and cleaned up by shutdown. login, logout and
 * shutdown track whether a session is open in m_open, and a device switch is refused while one is
 * open. The reconnect members form a small state machine: beginReconnect, then searchStarted,
 * takeFirstAnswer and findResult, ending in reconnectDone or abandonReconnect.
 */
#include "camera/camerasession.h"

#include "base/eventloopwait.h"
#include "camera/cameralogging.h"
#include "camera/camerasdk.h"
#include "camera/onvifcameradevice.h"
#include "camera/sdkcameradevice.h"

namespace {

// Shown in place of a password in the log.
const char *const PasswordMask = "********";

} // namespace

CameraSession::CameraSession(QObject *parent)
    : QObject(parent)
{
    // setDevice makes this device both the current and the maker device and connects its
    // sessionDropped, so the constructor needs no separate wiring.
    setDevice(new SdkCameraDevice(this));
}

// The explicit setting wins. Without it, a camera that answered the search goes to Maker when the
// library is present; otherwise the probe's address decides. Example: library absent,
// answersSearch true, deviceService set gives Onvif; the same camera with an empty deviceService
// gives Maker. Any other setting text, empty included, falls through to the automatic rules.
CameraSession::Protocol CameraSession::protocolFor(const Target &target, const QString &setting,
                                                   bool makerLibraryPresent)
{
    if (setting == QLatin1String("onvif"))
        return Protocol::Onvif;
    if (setting == QLatin1String("network") || setting == QLatin1String("vendor"))
        return Protocol::Maker;
    if (makerLibraryPresent && target.answersSearch)
        return Protocol::Maker;
    // No real camera speaks our own backend's protocol: whatever answers the probe is ONVIF.
    return target.deviceService.isEmpty() ? Protocol::Maker : Protocol::Onvif;
}

void CameraSession::useProtocolFor(const Target &target)
{
    // A session open on one device cannot move to another, so the choice waits until it is closed.
    if (m_open)
        return;
    const Protocol protocol =
        protocolFor(target, qEnvironmentVariable("KDC_CAMERA_SDK"), cameraSdkMakerLibraryPresent());
    if (protocol == Protocol::Onvif) {
        // Made once and reused, with its sessionDropped forwarded like the maker device's; later
        // ONVIF targets only get a new service URL.
        if (!m_onvifDevice) {
            m_onvifDevice = new OnvifCameraDevice(this);
            connect(m_onvifDevice, &CameraDevice::sessionDropped, this, &CameraSession::sessionDropped);
        }
        m_onvifDevice->setDeviceServiceUrl(target.deviceService);
        switchTo(m_onvifDevice);
    } else {
        // Maker targets go back to m_makerDevice, the device initNetSDK started.
        switchTo(m_makerDevice);
    }
    // Logged only when the protocol actually changes, so repeated cameras of the same kind stay
    // quiet.
    if (m_protocol != protocol)
        qCDebug(lcSession) << "MainConfigWindow::loginToCamera : protocol"
                           << (protocol == Protocol::Onvif ? "ONVIF" : "maker");
    m_protocol = protocol;
}

void CameraSession::switchTo(CameraDevice *device)
{
    // Null or the already current device changes nothing and emits no deviceChanged.
    if (m_device == device || !device)
        return;
    m_device = device;
    emit deviceChanged(m_device);
}

CameraSession::~CameraSession() = default;

void CameraSession::setDevice(CameraDevice *device)
{
    Q_ASSERT(device && !m_open);
    if (m_device == device)
        return;
    // The old maker device is deleted only after deviceChanged has told its holders to let it go;
    // an ONVIF device is left as it is.
    CameraDevice *previousMaker = m_makerDevice;
    m_device = device;
    // A camera given from outside stands for the maker's protocol from now on.
    m_makerDevice = device;
    // The given device is now current and maker device alike, so the protocol reads Maker even if
    // ONVIF was in use.
    m_protocol = Protocol::Maker;
    m_device->setParent(this);
    connect(m_device, &CameraDevice::sessionDropped, this, &CameraSession::sessionDropped);
    emit deviceChanged(m_device);
    if (previousMaker && previousMaker != device)
        delete previousMaker;
}

DroppedSessionRecord::Entry CameraSession::dropped() const
{
    // The record comes from the maker device even while ONVIF is current; any other class in that
    // slot yields a default entry.
    if (const auto *sdk = qobject_cast<const SdkCameraDevice *>(m_makerDevice))
        return sdk->dropped();
    return {};
}

void CameraSession::initNetSDK()
{
    // Started on the maker device whichever protocol is current, which is why shutdown cleans up
    // that same device.
    m_makerDevice->startUp();
}

void CameraSession::shutdown(int waitAfterLogoutMs, int waitAfterCleanupMs)
{
    const DroppedSessionRecord::Entry entry = dropped();
    qCDebug(lcSession).noquote() << "MainConfigWindow::~MainWindow :" << m_loginId << QString::fromLatin1(entry.address)
                                 << entry.port << entry.userValue;
    if (m_open) {
        const CameraWriteResult result = m_device->logout();
        // m_open is cleared before the wait, so code run by the event loop during the wait sees no
        // open session.
        m_open = false;
        qCDebug(lcSession) << "MainConfigWindow::~MainWindow : H264_DVR_Logout " << result.code;
        waitWithoutUserInput(waitAfterLogoutMs);
    } else {
        qCDebug(lcSession) << "MainConfigWindow::~MainWindow : H264_DVR_Logout : no need for disconnecting";
    }
    // The SDK was started once, whichever protocol the last camera spoke.
    const bool cleaned = m_makerDevice->cleanUp();
    qCDebug(lcSession) << "MainConfigWindow::~MainWindow : H264_DVR_Cleanup " << cleaned;
    waitWithoutUserInput(waitAfterCleanupMs);
}

bool CameraSession::login(const QString &ip, const QString &portText, const QString &user, const QString &password)
{
    m_loginIp = ip.toUtf8();
    m_currentIp = ip;
    bool portOk = false;
    const uint port = portText.toUInt(&portOk, 10);
    // Text that is not a decimal number up to 65535 becomes port 0, which is passed to the device
    // as it is. Example: "8080" gives 8080; "70000" or "abc" gives 0.
    m_loginPort = portOk && port <= 0xFFFF ? quint16(port) : 0;
    m_loginUser = user.toUtf8();
    qCDebug(lcSession).noquote() << "user: " << QString::fromUtf8(m_loginUser);
    qCDebug(lcSession).noquote() << "login data: IP:" << QString::fromUtf8(m_loginIp) << "port:" << m_loginPort
                                 << "user:" << QString::fromUtf8(m_loginUser) << "pass:" << PasswordMask;

    CameraDeviceInfo info;
    const bool loggedIn = m_device->login({ip, m_loginPort, user, password}, &info);
    // Outcome and code are kept for failure and success alike; on success the code is then reset
    // to 0.
    m_loginOutcome = m_device->lastError();
    m_loginError = int(m_device->lastErrorCode());
    if (!loggedIn) {
        // On failure the login id goes to 0, which also makes getDevConfig refuse.
        m_open = false;
        m_loginId = 0;
        return false;
    }
    m_open = true;
    m_loginError = 0;
    m_loginId = info.sessionId;
    m_deviceInfo = info;
    // Emitted after m_loginId and m_deviceInfo are set, so handlers can read both through the
    // getters.
    emit loginIdChanged(m_loginId);
    if (m_deviceInfo.deviceType == CameraDeviceInfo::SpecialCameraType)
        emit typeIPC_changed(1);
    parseLoginDeviceInfo(m_deviceInfo);
    return true;
}

void CameraSession::parseLoginDeviceInfo(const CameraDeviceInfo &info)
{
    emit channelNumChanged(info.totalChannels());
    if (info.deviceType == CameraDeviceInfo::SpecialCameraType)
        emit typeIPC_changed(1);
    qCDebug(lcSession) << "void MainConfigWindow::parseLoginDeviceInfo " << info.channelCount << info.extraChannelCount
                       << info.deviceType << info.buildNumber;
}

bool CameraSession::logout()
{
    // Returns false without calling the device when no session is open.
    if (!m_open) {
        qCDebug(lcSession) << "MainConfigWindow::logoutFromCamera : H264_DVR_Logout : no need for disconnecting";
        return false;
    }
    // The address moves to m_endedIp before being cleared, so findResult can later tell a camera
    // that came back under the same address.
    m_endedIp = m_currentIp;
    m_currentIp.clear();
    // The session counts as closed before the device call; a failing device logout still returns
    // true, with its code only logged.
    m_open = false;
    const CameraWriteResult result = m_device->logout();
    qCDebug(lcSession) << "MainConfigWindow::logoutFromCamera : H264_DVR_Logout " << result.code;
    return true;
}

bool CameraSession::getDevConfig(CameraNetworkSettings *settings)
{
    // Gated on the login id, which a failed login sets to 0. The read covers all parts within
    // ReadTimeoutMs, 10 s.
    if (m_loginId == 0)
        return false;
    return m_device->readNetworkSettings(settings, CameraNetworkSettings::AllParts, ReadTimeoutMs);
}

void CameraSession::beginReconnect(bool afterDefault)
{
    m_reloginPending = true;
    // Answers to a search begun before the restart must not count; only the next searchStarted
    // arms takeFirstAnswer.
    m_reconnectSearchStarted = false;
    if (afterDefault)
        m_afterDefaultPending = true;
}

bool CameraSession::takeFirstAnswer()
{
    // One answer per reconnecting search passes. It needs a pending relogin whose search has
    // begun, and m_findScheduled then blocks later answers until searchStarted or a SearchAgain
    // clears it.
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
    // An unchanged address matters only after a reset to defaults. Example with FindRetries 3: the
    // first three finds at the ended address return SearchAgain, re-arm the relogin and leave 2,
    // 1, then 0 retries; the fourth returns AskKeepsAddress. An empty m_endedIp never matches, so
    // such a camera is logged in to.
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
    // Resets the look-up and restores the retry budget for the next reconnection; m_reloginPending
    // and m_reconnectSearchStarted are left as they are.
    m_findScheduled = false;
    m_afterDefaultPending = false;
    m_findRetries = FindRetries;
}

void CameraSession::abandonReconnect()
{
    // Unlike reconnectDone it also clears the pending relogin and the search flag, so
    // reconnecting() turns false at once.
    m_reloginPending = false;
    m_reconnectSearchStarted = false;
    m_afterDefaultPending = false;
    m_findScheduled = false;
    m_findRetries = FindRetries;
}
