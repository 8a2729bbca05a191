/*
 * Runs one device search without a window. open() creates the intercom and camera searchers asked
 * for and wires their answers into a DeviceList. start() clears the list, sends the broadcasts and
 * arms a single-shot timer whose timeout is finished(); devices() then reads the collected rows.
 * open() must come before start(), and a searcher that was not opened is skipped.
 */
#include "app/devicelister.h"

#include "base/timings.h"
#include "discovery/devicelist.h"
#include "intercom/devicesearcherukdcp.h"
#include "onvif/devicesearcher.h"

#include <QTimer>

DeviceLister::DeviceLister(QObject *parent)
    : QObject(parent)
    , m_list(new DeviceList(this))
{
    m_collectTimer = new QTimer(this);
    m_collectTimer->setSingleShot(true);
    m_collectTimer->setTimerType(Qt::PreciseTimer);
    connect(m_collectTimer, &QTimer::timeout, this, &DeviceLister::finished);
}

DeviceLister::~DeviceLister() = default;

bool DeviceLister::open(bool intercoms, bool cameras)
{
    // Once created, a searcher is not made again by a later open().
    if (intercoms && !m_intercomSearcher) {
        m_intercomSearcher = new DeviceSearcherUKDCP(this);
        // A local port of 0 means the searcher's socket could not be bound.
        if (m_intercomSearcher->localPort() == 0) {
            m_error = tr("Nie można otworzyć portu UDP %1 wyszukiwania domofonów.").arg(Ukdcp::Port);
            return false;
        }
        connect(m_intercomSearcher, &DeviceSearcherUKDCP::receivedData, m_list, &DeviceList::addIntercom);
    }
    if (cameras && !m_cameraSearcher) {
        m_cameraSearcher = new ONVIF::DeviceSearcher(this);
        if (m_cameraSearcher->localPort() == 0) {
            m_error = tr("Nie można otworzyć portu UDP %1 wyszukiwania kamer.").arg(CameraSearch::SearchPort);
            return false;
        }
        connect(m_cameraSearcher, &ONVIF::DeviceSearcher::receivedDataAllCams, m_list,
                &DeviceList::addCameraSearchAnswer);
        connect(m_cameraSearcher, &ONVIF::DeviceSearcher::receivedData, m_list, &DeviceList::addProbeMatch);
    }
    return true;
}

void DeviceLister::start(int waitMs)
{
    // The list is stamped with the time the search started.
    m_list->clear(QDateTime::currentDateTime());
    if (m_intercomSearcher)
        m_intercomSearcher->sendWhoBroadcast(Ukdcp::AllDeviceTypes);
    if (m_cameraSearcher) {
        m_cameraSearcher->sendNetCommonSearch();
        // The same pause before the probe as the window's search, from the event loop.
        QTimer::singleShot(timings().probeAfterSearchMs, m_cameraSearcher, &ONVIF::DeviceSearcher::sendProbe);
    }
    // PreciseTimer keeps the collection window close to waitMs.
    m_collectTimer->start(waitMs);
}

QList<ListedDevice> DeviceLister::devices() const
{
    return m_list->devices();
}
