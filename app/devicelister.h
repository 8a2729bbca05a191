#pragma once

#include "discovery/devicelisting.h"

#include <QList>
#include <QObject>
#include <QString>

class DeviceList;
class DeviceSearcherUKDCP;
class QTimer;
namespace ONVIF {
class DeviceSearcher;
}

// One search on every subnet without a window: the intercoms' WHO and the cameras' search
// followed by the probe, with the searchers the window uses, answers collected for a
// while, then one row per device: the window's device list, without the window.
class DeviceLister : public QObject
{
    Q_OBJECT
public:
    explicit DeviceLister(QObject *parent = nullptr);
    ~DeviceLister() override;

    // Opens the sockets of the searches asked for; false when one cannot be opened
    // (error() says which).
    bool open(bool intercoms, bool cameras);
    // Sends the searches; finished() follows waitMs later.
    void start(int waitMs);
    QString error() const { return m_error; }
    // The devices found, one row each (conflicts marked), intercoms first, each kind by
    // address.
    QList<ListedDevice> devices() const;

signals:
    void finished();

private:
    DeviceList *m_list = nullptr;
    DeviceSearcherUKDCP *m_intercomSearcher = nullptr;
    ONVIF::DeviceSearcher *m_cameraSearcher = nullptr;
    QTimer *m_collectTimer = nullptr;
    QString m_error;
};
