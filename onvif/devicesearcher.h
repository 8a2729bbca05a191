#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QObject>
#include <QString>

#include "base/localnetwork.h"
#include "base/lograte.h"

class DiscoverySocket;

namespace ONVIF {

// Finds cameras by two broadcasts sent from one socket: the cameras' own 20-byte search
// (answered with a "NetWork.NetCommon" text block) and the WS-Discovery Probe (answered
// with a ProbeMatch). Every answer becomes one device record; duplicates are the
// receiver's business.
class DeviceSearcher : public QObject
{
    Q_OBJECT
public:
    // listenPort is the cameras' search port; tests pass 0 for a free one.
    explicit DeviceSearcher(QObject *parent = nullptr, quint16 listenPort = 34569);
    ~DeviceSearcher() override;

    void sendNetCommonSearch();
    void sendProbe();

    // Where the local IPv4 entries come from; by default every entry of every interface.
    // Tests replace it to check the target lists without sending anywhere real.
    using EntrySource = AddressEntrySource;
    void setEntrySource(EntrySource source);
    // Destinations of the probe (subnet broadcasts) and of the search (the limited
    // broadcast, then the subnet broadcasts), in sending order.
    QList<QHostAddress> probeTargets() const;
    QList<QHostAddress> searchTargets() const;

    quint16 localPort() const;
    // The receive buffer the system granted (bytes); 0 without a socket.
    int receiveBufferSize() const;

    // The record of one ProbeMatch datagram; "device_ip" (the scopes) is empty when the
    // datagram is not a usable ProbeMatch. relatesTo, when given, receives the message
    // identifier the ProbeMatch answers.
    static QHash<QString, QString> probeMatchRecord(const QByteArray &datagram, const QHostAddress &sender,
                                                    QString *relatesTo = nullptr);
    // The identifier of the last probe sent ("uuid:{...}"); empty before the first.
    QString lastProbeMessageId() const;

signals:
    void receivedData(QHash<QString, QString> data);
    void receivedDataAllCams(QHash<QString, QString> data);

public slots:
    void readPendingDatagrams();

private:
    QList<QHostAddress> subnetBroadcasts(const char *caller) const;
    void handleDatagram(const QByteArray &datagram, const QHostAddress &sender);
    // A ProbeMatch is taken only as the answer of a camera to one of our recent probes,
    // about itself: it must relate to a probe we sent, and the service address it gives
    // (the one the list and the session use) must be the address it came from.
    bool acceptProbeMatch(const QHash<QString, QString> &record, const QString &relatesTo, const QHostAddress &sender);

    DiscoverySocket *m_socket = nullptr;
    EntrySource m_entrySource;
    QStringList m_recentProbeIds; // the newest last
    LogRate m_logRate;
};

} // namespace ONVIF
