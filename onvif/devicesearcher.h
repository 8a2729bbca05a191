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
#include "camerasearch/camerasearchcodec.h"
#include "onvif/probematch.h"

#include <QElapsedTimer>

class DiscoverySocket;
class RepeatedSend;
class SenderDeviceLimit;

namespace ONVIF {

// Finds cameras by two broadcasts sent from one socket: the cameras' own 20-byte search
// (answered with a "NetWork.NetCommon" text block) and the WS-Discovery Probe (answered
// with a ProbeMatch). Every answer is emitted as a value (CameraSearchAnswer,
// ProbeMatch); duplicates are the receiver's business.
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

    // What a ProbeMatch can take: a camera's is a few kilobytes with a handful of
    // addresses. Anything larger is no camera's and is dropped.
    static constexpr int MaxProbeMatchBytes = 32 * 1024;
    static constexpr int MaxProbeMatchValueChars = 4096; // each of the match's values
    static constexpr int MaxXAddrs = 16;                 // service addresses in one ProbeMatch

    // The ProbeMatch in one datagram; its scopes are empty when the datagram is not a
    // usable ProbeMatch. relatesTo, when given, receives the message identifier the
    // ProbeMatch answers (from a SOAP 1.2 or a SOAP 1.1 envelope).
    static ProbeMatch readProbeMatch(const QByteArray &datagram, const QHostAddress &sender,
                                     QString *relatesTo = nullptr);
    // The one of the space-separated service addresses (XAddrs) whose host is the sender,
    // the first such; empty when none is.
    static QString serviceAddressOf(const QString &xaddrs, const QHostAddress &sender);
    // The identifier of the last probe sent ("uuid:{...}"); empty before the first.
    QString lastProbeMessageId() const;

signals:
    void receivedData(const ONVIF::ProbeMatch &data);
    void receivedDataAllCams(const CameraSearchAnswer &data);

public slots:
    void readPendingDatagrams();

private:
    QList<QHostAddress> subnetBroadcasts(const char *caller) const;
    void sendProbeCopy(int copy);
    void sendSearchCopy();
    void handleDatagram(const QByteArray &datagram, const QHostAddress &sender);
    void handleSearchAnswer(const QByteArray &datagram, const QHostAddress &sender);
    void handleProbeMatch(const QByteArray &datagram, const QHostAddress &sender);
    // A ProbeMatch is taken only as the answer of a camera to one of our recent probes,
    // about itself: it must relate to a probe we sent, and one of the service addresses
    // it gives must be the address it came from. That one becomes the match's service
    // address (the one the list and the session use).
    bool acceptProbeMatch(ProbeMatch &match, const QString &relatesTo, const QHostAddress &sender);

    DiscoverySocket *m_socket = nullptr;
    RepeatedSend *m_searchCopies = nullptr;
    RepeatedSend *m_probeCopies = nullptr;
    EntrySource m_entrySource;
    QStringList m_recentProbeIds; // the newest last
    QElapsedTimer m_sinceSearch;  // since the last camera search went out
    SenderDeviceLimit *m_probeMatchesPerSender = nullptr;
    SenderDeviceLimit *m_searchAnswersPerSender = nullptr;
    LogRate m_logRate;
};

} // namespace ONVIF
