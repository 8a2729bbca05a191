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
class SenderDeviceLimit;

// The one object that speaks UKDCP: sends WHO to every local IPv4 subnet, turns answers
// into device records, sends a write's SETCONF_REQ and hands on the answer of the device
// it went to. What a write does beyond the frame (copies, waits, the search for the
// device after it) is IntercomWriter's.
class DeviceSearcherUKDCP : public QObject
{
    Q_OBJECT
public:
    explicit DeviceSearcherUKDCP(QObject *parent);
    // The port is fixed at 5536 on the wire; tests on loopback pick another one.
    DeviceSearcherUKDCP(QObject *parent, quint16 port);
    ~DeviceSearcherUKDCP() override;

    void sendWhoBroadcast(quint8 mask);

    // Where the local IPv4 entries come from; by default every entry of every interface.
    // Tests replace it to check the target list without sending anywhere real.
    using EntrySource = AddressEntrySource;
    void setEntrySource(EntrySource source);
    // The broadcast addresses a WHO goes to, in sending order.
    QList<QHostAddress> whoTargets() const;
    // The port the socket is bound to; 0 when it could not be opened.
    quint16 localPort() const;

    // Ends the wait for the answer to the last SETCONF_REQ: a SETCONF_RESP from now on
    // answers nothing.
    void stopWaitingForConfigAnswer();

signals:
    void receivedData(const Ukdcp::DeviceRecord &data);
    // The device the last SETCONF_REQ went to answered it with this result code (once,
    // whatever copies of the request went).
    void configAnswerReceived(qint8 result);

public slots:
    // Sends one SETCONF_REQ to the request's target; the first SETCONF_RESP from that
    // address is its answer, until stopWaitingForConfigAnswer().
    void sendNewConfig(const Ukdcp::WriteRequest &request);

private:
    void sendWhoCopy(const QByteArray &frame);
    void handleDatagram(const QByteArray &datagram, const QHostAddress &sender);
    void handleWhoResp(const QByteArray &datagram, const QHostAddress &sender);
    void handleSetConfResp(const QByteArray &datagram, const QHostAddress &sender);

    DiscoverySocket *socket = nullptr;
    RepeatedSend *m_whoCopies = nullptr;
    quint16 m_port;
    quint8 deviceTypeMask = 0;
    bool waitingForConfigAnswer = false;
    QHostAddress m_configTarget;
    QElapsedTimer m_sinceWho;  // since the last WHO went out
    LogRate m_logRate;         // lines about bad datagrams
    LogRate m_traceRate{1000}; // the line every datagram writes
    SenderDeviceLimit *m_devicesPerSender = nullptr;
    EntrySource m_entrySource;
};
