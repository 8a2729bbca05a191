#pragma once

#include "camera/cameradevice.h"
#include "camera/droppedsessionrecord.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

// The one camera session of the main window, without any widget: the protocol's start and
// end, login and logout, the network settings read after a login, a dropped connection,
// and the state of a reconnection after the camera restarted (found again by its MAC,
// since a restart may change its address). The window shows what happens; this class
// decides it, so the flows can be driven against a scripted camera. It reaches the camera
// through a CameraDevice: the camera SDK's unless another is given.
class CameraSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int ReadTimeoutMs = 10000;
    static constexpr int FindRetries = 3;

    explicit CameraSession(QObject *parent = nullptr);
    ~CameraSession() override;

    // The camera the session talks to (owned by the session).
    CameraDevice *device() const { return m_device; }
    // Talks to another camera implementation from now on (taken over; the previous one
    // goes after deviceChanged). Only while no session is open.
    void setDevice(CameraDevice *device);

    // Which protocol a camera gets.
    enum class Protocol {
        Maker, // the maker's protocol over the camera SDK (its library, or our network backend)
        Onvif,
    };
    // What the device list knows of a camera.
    struct Target
    {
        QUrl deviceService;         // the XAddr of its ProbeMatch; empty when it sent none
        bool answersSearch = false; // it answered the 20-byte camera search
    };
    // The maker's library where it is present, for the cameras that answer its search;
    // otherwise ONVIF for a camera with a usable ProbeMatch; the maker's protocol over our
    // own backend for one found by the search alone. KDC_CAMERA_SDK chooses explicitly:
    // "onvif", or "network" / "vendor" for the maker's protocol.
    static Protocol protocolFor(const Target &target, const QString &setting, bool makerLibraryPresent);
    // Talks to the target with the protocol chosen for it (only while no session is open).
    // The session keeps one camera of each protocol, so the SDK's start-up stays valid.
    void useProtocolFor(const Target &target);
    Protocol protocol() const { return m_protocol; }

    // The protocol's start-up (the SDK's with the disconnect callback and the connection time).
    void initNetSDK();
    // Closing: logs out of an open session and cleans the SDK up, letting the given
    // times pass (with the event loop running, user input excluded) after each.
    void shutdown(int waitAfterLogoutMs, int waitAfterCleanupMs);

    // One login call. The session is open afterwards exactly when it returns true; on
    // success loginIdChanged, typeIPC_changed and channelNumChanged are emitted.
    bool login(const QString &ip, const QString &portText, const QString &user, const QString &password);
    // Closes an open session; false when none was open.
    bool logout();
    // Reads the network settings of the open session; false at the first failure.
    bool getDevConfig(CameraNetworkSettings *settings);

    bool isOpen() const { return m_open; }
    long loginId() const { return m_loginId; }
    // Why the last login failed, and the protocol's own code for it.
    CameraOutcome loginOutcome() const { return m_loginOutcome; }
    int loginError() const { return m_loginError; }
    const CameraDeviceInfo &deviceInfo() const { return m_deviceInfo; }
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

    // What the camera SDK's disconnect callback reported last (nothing for other protocols).
    DroppedSessionRecord::Entry dropped() const;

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

signals:
    void loginIdChanged(long);
    void channelNumChanged(long);
    void typeIPC_changed(int);
    // Posted after the SDK reported a dropped connection.
    void sessionDropped(long loginId);
    // The session talks to another camera implementation; whoever holds the previous one
    // lets it go now.
    void deviceChanged(CameraDevice *device);

private:
    void parseLoginDeviceInfo(const CameraDeviceInfo &info);

    void switchTo(CameraDevice *device);

    CameraDevice *m_device = nullptr;
    CameraDevice *m_makerDevice = nullptr; // the SDK's, made at construction (or given)
    class OnvifCameraDevice *m_onvifDevice = nullptr;
    Protocol m_protocol = Protocol::Maker;
    long m_loginId = 0;
    CameraOutcome m_loginOutcome = CameraOutcome::Ok;
    int m_loginError = 0;
    QByteArray m_loginIp;
    QByteArray m_loginUser;
    quint16 m_loginPort = 0;
    CameraDeviceInfo m_deviceInfo;
    bool m_open = false;
    QString m_currentIp;
    QString m_endedIp;
    bool m_reloginPending = false;
    bool m_afterDefaultPending = false;
    bool m_findScheduled = false;
    bool m_reconnectSearchStarted = false;
    int m_findRetries = FindRetries;
    bool m_retriedSecondPassword = false;
};
