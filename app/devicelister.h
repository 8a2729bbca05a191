#pragma once

#include "base/devicelisting.h"
#include "intercom/ukdcpframes.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class DeviceSearcherUKDCP;
class QTimer;
namespace ONVIF {
class DeviceSearcher;
}

// One search on every subnet without a window: the intercoms' WHO and the cameras' search
// followed by the probe, with the searchers the window uses, answers collected for a
// while, then one row per device. The rows are taken from the records as the window's
// list takes them (address and MAC form included).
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

    static ListedDevice fromIntercom(const Ukdcp::DeviceRecord &record);
    // The cameras' own search answer ("NetWork.NetCommon" fields).
    static ListedDevice fromCameraSearch(const QHash<QString, QString> &record);
    // Nothing for a ProbeMatch the window would not list (no "onvif" scope).
    static std::optional<ListedDevice> fromProbeMatch(const QHash<QString, QString> &record);

signals:
    void finished();

private:
    void take(ListedDevice answer);

    DeviceSearcherUKDCP *m_intercomSearcher = nullptr;
    ONVIF::DeviceSearcher *m_cameraSearcher = nullptr;
    QTimer *m_collectTimer = nullptr;
    QList<ListedDevice> m_answers;
    QDateTime m_searchTime;
    QString m_error;
};
