#include "simcamera.h"
#include "addressmanager.h"
#include "simlog.h"

#include <QTimer>

SimCamera::SimCamera(const DeviceSpec &spec, QObject *parent)
    : QObject(parent)
    , m_spec(spec)
    , m_ip(spec.ip)
    , m_mask(spec.mask)
    , m_gateway(spec.gateway)
    , m_pendingIp(spec.ip)
    , m_pendingMask(spec.mask)
    , m_pendingGateway(spec.gateway)
{
}

void SimCamera::setPendingAddress(const QHostAddress &ip, const QHostAddress &mask, const QHostAddress &gateway)
{
    m_pendingIp = ip;
    m_pendingMask = mask;
    m_pendingGateway = gateway;
}

void SimCamera::restart(int restartMs, AddressManager *addresses)
{
    if (!m_online)
        return;
    m_online = false;
    SimLog::event(QStringLiteral("camera-restart"), {QStringLiteral("mac=") + macToText(m_spec.mac),
                                                      QStringLiteral("ip=") + m_ip.toString()});
    emit wentOffline();
    QTimer::singleShot(restartMs, this, [this, addresses] {
        if (addresses && m_pendingIp != m_ip)
            addresses->move(m_ip, m_pendingIp);
        m_ip = m_pendingIp;
        m_mask = m_pendingMask;
        m_gateway = m_pendingGateway;
        m_online = true;
        SimLog::event(QStringLiteral("camera-back"), {QStringLiteral("mac=") + macToText(m_spec.mac),
                                                       QStringLiteral("ip=") + m_ip.toString()});
        emit cameBack();
    });
}
