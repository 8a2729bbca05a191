#pragma once

#include "intercom/ukdcpframes.h"

#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

// An intercom on loopback, for the tests of a write: bound to 127.0.0.2 on the searcher's
// port, it answers a WHO with its record and a SETCONF_REQ as its script says, and counts
// what reached it. A searcher whose address entry names 127.0.0.2 as the broadcast address
// reaches it with its WHO; nothing leaves loopback. Each WHO is also answered by a
// neighbour (another MAC), so that a test sees that another device's answer is no outcome.
class FakeIntercom : public QObject
{
public:
    struct Script
    {
        int result = 1;        // its answer to a write: 1 takes it; 0 ignores every request
        int lostRequests = 0;  // the first requests sent to it never arrive
        int lostAnswers = 0;   // the first answers it sends never arrive
        int answerDelayMs = 0; // how long after a request its answer leaves
        int silentWhos = 0;    // WHOs left unanswered once a request reached it (a restart)
    };

    static QHostAddress address() { return QHostAddress(QStringLiteral("127.0.0.2")); }

    FakeIntercom(quint16 port, const Ukdcp::DeviceInfo &device, const Script &script)
        : info(device)
        , neighbour(device)
        , m_port(port)
        , m_script(script)
    {
        neighbour.mac[5] = char(neighbour.mac.at(5) ^ 0x7f);
        neighbour.ip = Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.4"));
        connect(&m_socket, &QUdpSocket::readyRead, this, [this] {
            while (m_socket.hasPendingDatagrams())
                handle(m_socket.receiveDatagram().data());
        });
    }

    bool bind() { return m_socket.bind(address(), m_port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint); }

    Ukdcp::DeviceInfo info; // what it reports now
    Ukdcp::DeviceInfo neighbour;
    int requests = 0;       // SETCONF_REQs sent to it, the lost ones included
    int whos = 0;           // WHOs received
    bool tookWrite = false; // its settings are the ones written

private:
    void handle(const QByteArray &datagram)
    {
        if (Ukdcp::checkHeader(datagram) != Ukdcp::HeaderCheck::Ok)
            return;
        if (Ukdcp::frameType(datagram) == Ukdcp::Who) {
            ++whos;
            send(Ukdcp::encodeWhoResp(neighbour));
            if (m_requestReached && m_silentLeft > 0) {
                --m_silentLeft;
                return;
            }
            send(Ukdcp::encodeWhoResp(info));
        } else if (Ukdcp::frameType(datagram) == Ukdcp::SetConfReq) {
            if (++requests <= m_script.lostRequests || m_script.result == 0)
                return;
            const std::optional<Ukdcp::SetConfRequest> request = Ukdcp::decodeSetConfReq(datagram);
            if (!request)
                return;
            if (!m_requestReached) {
                m_requestReached = true;
                m_silentLeft = m_script.silentWhos;
            }
            if (m_script.result == 1 && !tookWrite)
                take(*request);
            if (++m_answers <= m_script.lostAnswers)
                return;
            const QByteArray answer = Ukdcp::encodeSetConfResp(qint8(m_script.result));
            QTimer::singleShot(m_script.answerDelayMs, this, [this, answer] { send(answer); });
        }
    }

    void take(const Ukdcp::SetConfRequest &request)
    {
        tookWrite = true;
        info.dhcp = request.dhcp;
        // A DHCP server's lease, or the addresses written.
        info.ip = request.dhcp ? Ukdcp::ipv4TextToBytes(QStringLiteral("192.0.2.200")) : request.ip;
        if (!request.dhcp) {
            info.netmask = request.netmask;
            info.gateway = request.gateway;
            info.dns = request.dns;
        }
        info.usrp = request.usrp;
        if (!request.usrp)
            info.server = request.server;
    }

    void send(const QByteArray &frame) { m_socket.writeDatagram(frame, QHostAddress(QHostAddress::LocalHost), m_port); }

    QUdpSocket m_socket;
    quint16 m_port;
    Script m_script;
    bool m_requestReached = false;
    int m_silentLeft = 0;
    int m_answers = 0;
};
