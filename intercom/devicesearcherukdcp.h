#pragma once

#include "base/localnetwork.h"
#include "base/lograte.h"
#include "intercom/ukdcpframes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QString>

#include <optional>

class DiscoverySocket;
class RepeatedSend;
class QTimer;
class SenderDeviceLimit;

// The one object that speaks UKDCP: sends WHO to every local IPv4 subnet, turns answers
// into device records, turns the panel's write requests into SETCONF_REQ and runs the
// look-for-device loop that follows a write.
class DeviceSearcherUKDCP : public QObject
{
    Q_OBJECT
public:
    explicit DeviceSearcherUKDCP(QObject *parent);
    // The port is fixed at 5536 on the wire; tests on loopback pick another one.
    DeviceSearcherUKDCP(QObject *parent, quint16 port);
    ~DeviceSearcherUKDCP() override;

    // What showErrorDialog reports; the signal carries the value as a plain int.
    enum ErrorNotice : int {
        NoticeNotConfirmed = 1,  // no SETCONF_RESP before the time-out
        NoticeDeviceError = 2,   // the device refused the write; the text comes along
        NoticeSaved = 3,         // the write was accepted; the look-for-device loop follows
        NoticeNotFoundAgain = 4, // the device was not found again after the write
        // No SETCONF_RESP came to any copy of the request; the device was looked for by its MAC:
        NoticeTookEffect = 5,     // it answers with the new settings: written, though not confirmed
        NoticeNothingChanged = 6, // it answers with its old settings: the write did not reach it
        NoticeStillLooking = 7,   // it does not answer: it may be restarting, so it is looked for further
    };

    void sendWhoBroadcast(quint8 mask);

    // Where the local IPv4 entries come from; by default every entry of every interface.
    // Tests replace it to check the target list without sending anywhere real.
    using EntrySource = AddressEntrySource;
    void setEntrySource(EntrySource source);
    // The broadcast addresses a WHO goes to, in sending order.
    QList<QHostAddress> whoTargets() const;
    // The port the socket is bound to; 0 when it could not be opened.
    quint16 localPort() const;

    // Whether a device's answer shows the settings a write asked for (the addresses only
    // when the write gave fixed ones, the server name only without PBX auto-search).
    static bool carriesSettings(const Ukdcp::DeviceInfo &device, const Ukdcp::WriteRequest &request);

signals:
    void receivedData(const Ukdcp::DeviceRecord &data);
    void receivedDataAllCams(QHash<QString, QString> data);
    void showWaitDialog();
    void hideWaitDialog();
    void showErrorDialog(int error, QString paramStr);
    void refreshListDevicesUKDCP();
    void checkForLastChangedUKDCP();

public slots:
    void sendNewConfig(const Ukdcp::WriteRequest &request);
    void sendNewConfigCheckResult();
    void abortCheckResult();

private:
    void onConfigAnswerTimeout();
    void sendWhoCopy(const QByteArray &frame);
    void endWrite();
    void handleDatagram(const QByteArray &datagram, const QHostAddress &sender);
    void handleWhoResp(const QByteArray &datagram, const QHostAddress &sender);
    void handleSetConfResp(const QByteArray &datagram, const QHostAddress &sender);

    DiscoverySocket *socket = nullptr;
    QTimer *configAnswerTimer = nullptr;
    RepeatedSend *m_whoCopies = nullptr;
    RepeatedSend *m_writeCopies = nullptr;
    // The write in hand, from the request until its device is found again or given up.
    std::optional<Ukdcp::WriteRequest> m_write;
    bool m_unconfirmed = false;       // no answer came: what the device does decides the outcome
    bool m_stillLookingShown = false; // the device was silent at the first look
    std::optional<Ukdcp::DeviceInfo> m_lookupAnswer; // its answer to the latest look, if any
    quint16 port;
    quint8 deviceTypeMask = 0;
    bool waitingForConfigAnswer = false;
    int checkCounter = 0;
    QHostAddress configTarget;
    QElapsedTimer sinceWho;  // since the last WHO went out
    LogRate logRate;         // lines about bad datagrams
    LogRate traceRate{1000}; // the line every datagram writes
    SenderDeviceLimit *m_devicesPerSender = nullptr;
    EntrySource entrySource;
};
