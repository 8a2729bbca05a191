#pragma once

#include "camera/camerablocks.h"
#include "camera/cameradevice.h"
#include "camera/camerasdk.h"
#include "camera/droppedsessionrecord.h"

#include <QByteArray>

// A camera over the camera SDK (the maker's protocol): the configuration blocks and
// command numbers of the SDK, through whichever backend the SDK calls go to (the built-in
// network backend, the maker's library, or a scripted fake in tests).
//
// The blocks hold more than the typed values: what a read brought is kept and written
// back unchanged, with only the typed values put in.
class SdkCameraDevice : public CameraDevice
{
    Q_OBJECT
public:
    explicit SdkCameraDevice(QObject *parent = nullptr);
    ~SdkCameraDevice() override;

    void startUp() override;
    bool cleanUp() override;
    bool login(const CameraLoginData &data, CameraDeviceInfo *info) override;
    CameraWriteResult logout() override;
    bool isLoggedIn() const override { return m_loggedIn; }
    CameraDeviceInfo deviceInfo() const override { return m_info; }

    bool readNetworkSettings(CameraNetworkSettings *settings, CameraNetworkSettings::Parts parts,
                             int timeoutMs) override;
    CameraWriteResult writeNetworkSettings(const CameraNetworkSettings &settings, CameraNetworkSettings::Part part,
                                           int timeoutMs) override;
    CameraWriteResult restart(int timeoutMs) override;

    bool readUsers(QList<CameraUser> *users, int timeoutMs) override;
    CameraWriteResult addUser(const CameraUser &user, const QString &password, int timeoutMs) override;
    CameraWriteResult renameUser(const QString &oldName, const QString &newName, int timeoutMs) override;
    CameraWriteResult changePassword(const QString &userName, const QByteArray &storedPassword,
                                     const QString &newPassword, int timeoutMs) override;

    bool readDisplay(CameraDisplaySettings *display, int timeoutMs) override;
    CameraWriteResult writeDisplay(const CameraDisplaySettings &display, int timeoutMs) override;

    bool readImageSettings(int channelCount, QList<CameraImageSettings> *channels, int timeoutMs) override;
    CameraWriteResult writeImageSettings(const CameraImageSettings &channel, int timeoutMs) override;

    QString streamLink(const QString &address, const QString &user, const QString &password) const override;

    // --- The SDK's own terms ----------------------------------------------------------
    // Login id of the session (0 without one) and what the last login call set.
    long loginId() const { return m_loginId; }
    int loginError() const { return m_loginError; }
    const H264_DVR_DEVICEINFO &rawDeviceInfo() const { return m_rawInfo; }
    // The five network blocks of the last read of every part.
    const SDK_CONFIG_NET_COMMON &netBlock() const { return m_net; }
    const SDK_NetDNSConfig &dnsBlock() const { return m_dns; }
    const SDK_NetDHCPConfigAll &dhcpBlock() const { return m_dhcp; }
    const SDK_NetOrderConfig &orderBlock() const { return m_order; }
    const SDK_NetOrderFunction &orderFunctionBlock() const { return m_orderFunction; }

    // Takes over a session opened elsewhere, with the blocks read for it.
    void adoptSession(long loginId, const SDK_CONFIG_NET_COMMON *net, const SDK_NetDNSConfig *dns,
                      const SDK_NetDHCPConfigAll *dhcp, const SDK_NetOrderConfig *order,
                      const SDK_NetOrderFunction *orderFunction, const H264_DVR_DEVICEINFO *info);
    // Takes over a login id alone (0 keeps the present one).
    void adoptLoginId(long loginId);
    // The login id the next calls go with, 0 included (the SDK answers those itself).
    void setLoginId(long loginId) { m_loginId = loginId; }
    // A password change with the new password already in the camera's stored form.
    CameraWriteResult changeStoredPassword(const QString &userName, const QByteArray &storedPassword,
                                           const QByteArray &newStoredPassword, int timeoutMs);

    // The typed values of the blocks.
    static CameraNetworkSettings settingsFromBlocks(const SDK_CONFIG_NET_COMMON &net, const SDK_NetDNSConfig &dns,
                                                    const SDK_NetDHCPConfigAll &dhcp);
    static CameraDeviceInfo infoFromBlock(const H264_DVR_DEVICEINFO &info, long loginId);
    // The outcome an SDK result code stands for.
    static CameraOutcome outcomeOf(long code);

    // What the disconnect callback reported last.
    DroppedSessionRecord::Entry dropped() const { return m_dropped.last(); }

    // The disconnect callback handed to the SDK. It may run on a thread of the SDK's own:
    // it records the drop and posts it to this object's thread, and never waits for it.
    static void KDC_SDK_CALL DisConnectBackCallFunc(long lLoginID, char *pchDVRIP, long nDVRPort, unsigned long dwUser);

private:
    CameraWriteResult writeResult(long code);
    CameraWriteResult writeBlock(int command, int channel, const unsigned char *bytes, int size, int timeoutMs);
    // One configuration read; false (with the reason noted) unless it succeeded and, where
    // asked, brought exactly the block's size.
    bool readBlock(int command, int channel, unsigned char *bytes, int size, bool lengthMustMatch, int timeoutMs,
                   long *result = nullptr);
    void onDropped(long loginId);
    CameraAccountRecord *accountRecord(int i);
    int accountCount() const;
    int findAccount(const QByteArray &name) const;

    long m_loginId = 0;        // what the calls go with
    long m_sessionLoginId = 0; // what the login answered (the logout closes it)
    int m_loginError = 0;
    bool m_loggedIn = false;
    H264_DVR_DEVICEINFO m_rawInfo{};
    CameraDeviceInfo m_info;

    // The blocks of the last read of every part (what the panel shows) and the network
    // block as the camera sent it last (what an address write starts from).
    SDK_CONFIG_NET_COMMON m_net{};
    SDK_CONFIG_NET_COMMON m_cameraNet{};
    SDK_NetDNSConfig m_dns{};
    SDK_NetDHCPConfigAll m_dhcp{};
    SDK_NetOrderConfig m_order{};
    SDK_NetOrderFunction m_orderFunction{};

    QByteArray m_accounts;
    unsigned char m_displayA[CameraDisplay::SizeA] = {};
    unsigned char m_displayB[CameraDisplay::SizeB] = {};
    QByteArray m_imageHeader;
    QList<QByteArray> m_imageRecords;

    unsigned long m_callbackKey = 0;
    DroppedSessionRecord m_dropped;
};
