#pragma once

#include "camera/camerablocks.h"
#include "camera/camerasdk.h"
#include "camera/droppedsessionrecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// The five network blocks a camera is read for after a login.
struct CameraNetworkConfig
{
    SDK_CONFIG_NET_COMMON netCommon{};
    SDK_NetDNSConfig dns{};
    SDK_NetDHCPConfigAll dhcp{};
    SDK_NetOrderConfig order{};
    SDK_NetOrderFunction orderFunction{};
};

// The one camera session of the main window, without any widget: the SDK's start and
// end, login and logout, the configuration read after a login, the disconnect callback,
// and the state of a reconnection after the camera restarted (found again by its MAC,
// since a restart may change its address). The window shows what happens; this class
// decides it, so the flows can be driven against a scripted SDK.
class CameraSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReadTimeoutMs = 10000;
    static constexpr int FindRetries = 3;

    explicit CameraSession(QObject *parent = nullptr);
    ~CameraSession() override;

    // SDK start-up with the disconnect callback, then the connection-time setting.
    void initNetSDK();
    // Closing: logs out of an open session and cleans the SDK up, letting the given
    // times pass (with the event loop running, user input excluded) after each.
    void shutdown(int waitAfterLogoutMs, int waitAfterCleanupMs);

    // One login call. The session is open afterwards exactly when it returns true; on
    // success loginIdChanged, typeIPC_changed and channelNumChanged are emitted.
    bool login(const QString &ip, const QString &portText, const QString &user, const QString &password);
    // Closes an open session; false when none was open.
    bool logout();
    // Reads the five network blocks of the open session; false at the first failure.
    bool getDevConfig(CameraNetworkConfig *config);

    bool isOpen() const { return m_open; }
    long loginId() const { return m_loginId; }
    int loginError() const { return m_loginError; }
    H264_DVR_DEVICEINFO *deviceInfo() { return &m_deviceInfo; }
    QByteArray loginIp() const { return m_loginIp; }
    QByteArray loginUser() const { return m_loginUser; }
    quint16 loginPort() const { return m_loginPort; }

    // Address of the camera of the open session (cleared by a logout) and of the session
    // a logout ended last (kept to tell whether a camera came back under the same address).
    QString currentIp() const { return m_currentIp; }
    void setCurrentIp(const QString &ip) { m_currentIp = ip; }
    QString endedSessionIp() const { return m_endedIp; }

    bool retriedSecondPassword() const { return m_retriedSecondPassword; }
    void setRetriedSecondPassword(bool retried) { m_retriedSecondPassword = retried; }

    // What the disconnect callback reported last.
    DroppedSessionRecord::Entry dropped() const { return m_dropped.last(); }

    // --- Reconnection after a restart ---------------------------------------------
    enum class FindResult {
        NotFound,        // no row with the MAC
        Login,           // log in to the row found
        SearchAgain,     // after a reset the camera still has its old address: search again
        AskKeepsAddress, // ... and no searches are left: ask whether to connect anyway
    };

    // The camera was restarted (after a reset to defaults when afterDefault is true):
    // the next search looks for it again.
    void beginReconnect(bool afterDefault);
    bool reloginPending() const { return m_reloginPending; }
    // From a restart until the camera was looked for: no other session may start meanwhile.
    bool reconnecting() const { return m_reloginPending || m_findScheduled; }
    bool afterDefaultPending() const { return m_afterDefaultPending; }
    bool findScheduled() const { return m_findScheduled; }
    int findRetriesLeft() const { return m_findRetries; }
    // A camera search starts.
    void searchStarted()
    {
        m_findScheduled = false;
        m_reconnectSearchStarted = m_reloginPending;
    }
    // A camera answered the search: true when this is the first answer of a reconnecting
    // search, so the look-up for the camera is to be scheduled now. Answers that arrive
    // before that search has started (late answers of an earlier one) do not count.
    bool takeFirstAnswer();
    // The look-up: whether a row with the camera's MAC was found, and its address.
    FindResult findResult(bool found, const QString &foundIp);
    // The camera was found and logged in to (or the user decided): the reconnection is over.
    void reconnectDone();
    // The user gave up on the reconnection, or decided after the same-address question.
    void abandonReconnect();

    // The disconnect callback handed to the SDK. It may run on a thread of the SDK's own:
    // it records the drop and posts it to this object's thread, and never waits for it.
    static void KDC_SDK_CALL DisConnectBackCallFunc(long lLoginID, char *pchDVRIP, long nDVRPort, unsigned long dwUser);

signals:
    void loginIdChanged(long);
    void channelNumChanged(long);
    void typeIPC_changed(int);
    // Posted after the SDK reported a dropped connection.
    void sessionDropped(long loginId);

private:
    void parseLoginDeviceInfo(H264_DVR_DEVICEINFO *info);
    void onDropped(long loginId);

    long m_loginId = 0;
    int m_loginError = 0;
    QByteArray m_loginIp;
    QByteArray m_loginUser;
    QByteArray m_loginPassword;
    quint16 m_loginPort = 0;
    H264_DVR_DEVICEINFO m_deviceInfo{};
    bool m_open = false;
    QString m_currentIp;
    QString m_endedIp;
    bool m_reloginPending = false;
    bool m_afterDefaultPending = false;
    bool m_findScheduled = false;
    bool m_reconnectSearchStarted = false;
    int m_findRetries = FindRetries;
    bool m_retriedSecondPassword = false;
    unsigned long m_callbackKey = 0;
    DroppedSessionRecord m_dropped;
};
