#include "app/devicelister.h"

#include "base/timings.h"
#include "intercom/devicesearcherukdcp.h"
#include "onvif/camerasearchcodec.h"
#include "onvif/devicesearcher.h"

#include <QHostAddress>
#include <QTimer>

#include <algorithm>

namespace {

QString field(const QHash<QString, QString> &record, const char *key)
{
    return record.value(QString::fromLatin1(key));
}

// A camera's address word as dotted text; empty when the answer has none or it is not one.
QString cameraAddress(const QString &hex)
{
    const QHostAddress address = ONVIF::CameraSearch::cameraHexToIpv4(hex);
    return address.isNull() ? QString() : address.toString();
}

} // namespace

DeviceLister::DeviceLister(QObject *parent)
    : QObject(parent)
{
    m_collectTimer = new QTimer(this);
    m_collectTimer->setSingleShot(true);
    m_collectTimer->setTimerType(Qt::PreciseTimer);
    connect(m_collectTimer, &QTimer::timeout, this, &DeviceLister::finished);
}

DeviceLister::~DeviceLister() = default;

bool DeviceLister::open(bool intercoms, bool cameras)
{
    if (intercoms && !m_intercomSearcher) {
        m_intercomSearcher = new DeviceSearcherUKDCP(this);
        if (m_intercomSearcher->localPort() == 0) {
            m_error = tr("Nie można otworzyć portu UDP %1 wyszukiwania domofonów.").arg(Ukdcp::Port);
            return false;
        }
        connect(m_intercomSearcher, &DeviceSearcherUKDCP::receivedData, this,
                [this](const Ukdcp::DeviceRecord &record) { take(fromIntercom(record)); });
    }
    if (cameras && !m_cameraSearcher) {
        m_cameraSearcher = new ONVIF::DeviceSearcher(this);
        if (m_cameraSearcher->localPort() == 0) {
            m_error = tr("Nie można otworzyć portu UDP %1 wyszukiwania kamer.").arg(ONVIF::CameraSearch::SearchPort);
            return false;
        }
        connect(m_cameraSearcher, &ONVIF::DeviceSearcher::receivedDataAllCams, this,
                [this](const QHash<QString, QString> &record) { take(fromCameraSearch(record)); });
        connect(m_cameraSearcher, &ONVIF::DeviceSearcher::receivedData, this,
                [this](const QHash<QString, QString> &record) {
                    if (const std::optional<ListedDevice> device = fromProbeMatch(record))
                        take(*device);
                });
    }
    return true;
}

void DeviceLister::start(int waitMs)
{
    m_answers.clear();
    m_searchTime = QDateTime::currentDateTime();
    if (m_intercomSearcher)
        m_intercomSearcher->sendWhoBroadcast(Ukdcp::AllDeviceTypes);
    if (m_cameraSearcher) {
        m_cameraSearcher->sendNetCommonSearch();
        // The same pause before the probe as the window's search, from the event loop.
        QTimer::singleShot(timings().probeAfterSearchMs, m_cameraSearcher, &ONVIF::DeviceSearcher::sendProbe);
    }
    m_collectTimer->start(waitMs);
}

void DeviceLister::take(ListedDevice answer)
{
    answer.searchTime = m_searchTime;
    m_answers << answer;
}

QList<ListedDevice> DeviceLister::devices() const
{
    QList<ListedDevice> rows = DeviceListing::mergeAnswers(m_answers);
    // A listing that scripts compare should not depend on which answer came first.
    std::stable_sort(rows.begin(), rows.end(), [](const ListedDevice &a, const ListedDevice &b) {
        if (a.mode != b.mode)
            return a.mode == ListedDevice::Mode::Intercom;
        const quint32 addressA = QHostAddress(a.address).toIPv4Address();
        const quint32 addressB = QHostAddress(b.address).toIPv4Address();
        if (addressA != addressB)
            return addressA < addressB;
        return a.mac < b.mac;
    });
    return rows;
}

ListedDevice DeviceLister::fromIntercom(const Ukdcp::DeviceRecord &record)
{
    using Ukdcp::RecordKey;
    ListedDevice d;
    d.mode = ListedDevice::Mode::Intercom;
    d.mechanism = ListedDevice::Mechanism::Ukdcp;
    d.model = Ukdcp::recordText(record, RecordKey::Model);
    // The list's row is the address the device gives, whatever address it answered from.
    d.address = Ukdcp::recordText(record, RecordKey::Ip);
    d.mask = Ukdcp::recordText(record, RecordKey::Netmask);
    d.gateway = Ukdcp::recordText(record, RecordKey::Gateway);
    d.mac = Ukdcp::macBytesToText(record.info.mac, QLatin1Char('-'));
    d.serial = Ukdcp::recordText(record, RecordKey::Serial);
    d.firmware = Ukdcp::recordText(record, RecordKey::Firmware);
    return d;
}

ListedDevice DeviceLister::fromCameraSearch(const QHash<QString, QString> &record)
{
    ListedDevice d;
    d.mode = ListedDevice::Mode::Camera;
    d.mechanism = ListedDevice::Mechanism::CameraSearch;
    // The window lists the camera where its answer came from; the address it writes in
    // the answer stands in only when the sender is unknown.
    d.address = field(record, "SenderIp");
    if (d.address.isEmpty())
        d.address = cameraAddress(field(record, "HostIP"));
    d.mask = cameraAddress(field(record, "Submask"));
    d.gateway = cameraAddress(field(record, "GateWay"));
    d.mac = ONVIF::CameraSearch::macFromSearchAnswer(field(record, "MAC"));
    d.serial = field(record, "SN");
    d.firmware = field(record, "SoftWareVersion");
    return d;
}

std::optional<ListedDevice> DeviceLister::fromProbeMatch(const QHash<QString, QString> &record)
{
    if (!field(record, "device_ip").contains(QLatin1String("onvif")))
        return std::nullopt;
    ListedDevice d;
    d.mode = ListedDevice::Mode::Camera;
    d.mechanism = ListedDevice::Mechanism::WsDiscovery;
    // The host of the service address; the searcher keeps the one that names the sender.
    const QString xaddrs = field(record, "device_service_address");
    d.address = ONVIF::CameraSearch::serviceUrl(xaddrs).host();
    d.mac = ONVIF::CameraSearch::macFromEndpoint(field(record, "ep_address"));
    return d;
}
