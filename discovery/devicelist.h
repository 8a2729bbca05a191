#pragma once

#include "camerasearch/camerasearchcodec.h"
#include "discovery/devicelisting.h"
#include "intercom/ukdcpframes.h"
#include "onvif/probematch.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// One row of the device list: the device as it is shown and exported, and what the window
// needs besides to reach it.
struct DeviceListEntry
{
    // Where a camera row's MAC came from: an endpoint reference need not hold the MAC.
    enum class MacOrigin : int { Endpoint, SearchAnswer, Camera };

    ListedDevice device;                       // its conflict mark and search time kept current
    std::optional<Ukdcp::DeviceRecord> record; // an intercom: its first answer in this search
    QString serviceAddress;                    // a camera: the device service of its ProbeMatch
    QString endpoint;                          // a camera: its WS-Discovery endpoint reference
    bool answersSearch = false;                // a camera: it answered the 20-byte search
    MacOrigin macOrigin = MacOrigin::Endpoint; // a camera
    QString sortKey;                           // DeviceList::sortKey of the device
};

// The devices one search found, for the window and for the listing without one. It takes
// the searchers' answers as they come, one row a device: answers of a device already
// listed (a repeat, or the other of a camera's two searches) fill what its row lacks;
// devices that share an address (fresh from the factory) get a row each, told apart by
// MAC and marked with the others' MACs.
class DeviceList : public QObject
{
    Q_OBJECT
public:
    enum class Added {
        Repeat,    // this device answered this way from this address before in this search
        NotListed, // an answer the list does not show: a ProbeMatch without the "onvif" scope
        Merged,    // a device already listed: its row took what it lacked
        NewRow,
    };
    struct Outcome
    {
        Added added = Added::Repeat;
        int row = -1;                  // the row it went to (Merged, NewRow)
        int number = 0;                // the distinct answers of this kind in this search, this one included
        QStringList sharedAddressMacs; // NewRow at an address other rows have: every row's MAC there
    };

    explicit DeviceList(QObject *parent = nullptr);

    // A new search: no rows, no answers seen; searchTime is its start.
    void clear(const QDateTime &searchTime = QDateTime::currentDateTime());
    QDateTime searchTime() const { return m_searchTime; }

    Outcome addIntercom(const Ukdcp::DeviceRecord &record);
    Outcome addCameraSearchAnswer(const CameraSearchAnswer &answer);
    Outcome addProbeMatch(const ONVIF::ProbeMatch &match);
    // The MAC a camera gave after a login replaces the one its row guessed.
    void setCameraMac(int row, const QString &mac);

    int count() const { return m_rows.size(); }
    const DeviceListEntry &entry(int row) const { return m_rows.at(row); }
    // Every row as it leaves the program, in the list's order: intercoms first, each kind by
    // address as a number, then by MAC.
    QList<ListedDevice> devices() const;

    // The list's order as one text that sorts the same way.
    static QString sortKey(const ListedDevice &device);

    // An answer as a row of its own. A camera's search answer is listed at the address it
    // came from, else at the one it writes in the answer; nothing for a ProbeMatch the list
    // does not show.
    static ListedDevice fromIntercom(const Ukdcp::DeviceRecord &record);
    static ListedDevice fromCameraSearch(const CameraSearchAnswer &answer);
    static std::optional<ListedDevice> fromProbeMatch(const ONVIF::ProbeMatch &match);

signals:
    void rowAboutToBeAdded(int row);
    void rowAdded(int row);
    void rowChanged(int row);
    void aboutToClear();
    void cleared();

private:
    using AnswerKey = QPair<QString, QString>; // address, MAC
    // True when this answer came before (by mechanism, address and MAC); remembers it
    // otherwise and gives its number.
    bool seenBefore(const ListedDevice &answer, int *number);
    // An answer of any kind; listed false for one the list does not show.
    Outcome take(const ListedDevice &answer, const DeviceListEntry &extras, bool listed);
    Outcome place(const ListedDevice &answer, const DeviceListEntry &extras);
    void merge(DeviceListEntry &row, const ListedDevice &answer, const DeviceListEntry &extras);
    void setMac(DeviceListEntry &row, const QString &mac, DeviceListEntry::MacOrigin origin);
    // Gives every row under the address the others' MACs; the MACs of all of them.
    QStringList markConflicts(const QString &address);

    QVector<DeviceListEntry> m_rows;
    QHash<QString, QList<int>> m_rowsByAddress;
    QSet<AnswerKey> m_seen[3]; // by mechanism
    QDateTime m_searchTime;
};
