/*
 * Collects the answers of the intercom search, the camera search and WS-Discovery into one row per
 * device, and keeps each row's MAC, filled-in fields and conflict mark current. Each add method
 * turns its answer into a ListedDevice plus extras and passes them to take. take drops repeats
 * using one seen set per mechanism, then place either merges the answer into a matching row at the
 * same address or appends a new row. Rows are only appended, and removed only by clear, so the row
 * numbers kept in m_rowsByAddress stay valid. Every change is bracketed by signals so that a model
 * can follow it.
 */
#include "discovery/devicelist.h"

#include <QHostAddress>

#include <algorithm>

namespace {

// A camera's address word as dotted text; empty when the answer has none or it is not one.
QString cameraAddress(const QString &hex)
{
    const QHostAddress address = CameraSearch::cameraHexToIpv4(hex);
    return address.isNull() ? QString() : address.toString();
}

ListedDevice probeMatchDevice(const ONVIF::ProbeMatch &match)
{
    ListedDevice d;
    d.mode = ListedDevice::Mode::Camera;
    d.mechanism = ListedDevice::Mechanism::WsDiscovery;
    // The host of the service address; the searcher keeps the one that names the sender.
    d.address = match.serviceUrl().host();
    // This can be an endpoint-derived text rather than a real MAC; addProbeMatch marks its origin
    // as Endpoint, so a later camera search answer may replace it.
    d.mac = match.mac();
    return d;
}

} // namespace

DeviceList::DeviceList(QObject *parent)
    : QObject(parent)
    , m_searchTime(QDateTime::currentDateTime())
{
}

void DeviceList::clear(const QDateTime &searchTime)
{
    // A model resets between aboutToClear and cleared, so the rows must be emptied only between
    // the two signals.
    emit aboutToClear();
    m_rows.clear();
    m_rowsByAddress.clear();
    // Each mechanism's set is emptied, so the answer numbers start again from 1 in the new search.
    for (QSet<AnswerKey> &seen : m_seen)
        seen.clear();
    m_searchTime = searchTime;
    emit cleared();
}

ListedDevice DeviceList::fromIntercom(const Ukdcp::DeviceRecord &record)
{
    using Ukdcp::RecordKey;
    ListedDevice d;
    d.mode = ListedDevice::Mode::Intercom;
    d.mechanism = ListedDevice::Mechanism::Ukdcp;
    d.model = Ukdcp::recordText(record, RecordKey::Model);
    // The row is the address the device gives, whatever address it answered from.
    d.address = Ukdcp::recordText(record, RecordKey::Ip);
    d.mask = Ukdcp::recordText(record, RecordKey::Netmask);
    d.gateway = Ukdcp::recordText(record, RecordKey::Gateway);
    // The bytes are joined with "-", the form the Mac role describes.
    d.mac = Ukdcp::macBytesToText(record.info.mac, QLatin1Char('-'));
    d.serial = Ukdcp::recordText(record, RecordKey::Serial);
    d.firmware = Ukdcp::recordText(record, RecordKey::Firmware);
    return d;
}

ListedDevice DeviceList::fromCameraSearch(const CameraSearchAnswer &answer)
{
    ListedDevice d;
    d.mode = ListedDevice::Mode::Camera;
    d.mechanism = ListedDevice::Mechanism::CameraSearch;
    // The camera is listed where its answer came from; the address it writes in the answer
    // stands in only when the sender is unknown.
    d.address = answer.senderIp;
    if (d.address.isEmpty())
        d.address = cameraAddress(answer.hostIp());
    // Mask and gateway also pass through cameraAddress, so a word that is not an address leaves
    // the field empty.
    d.mask = cameraAddress(answer.netmask());
    d.gateway = cameraAddress(answer.gateway());
    d.mac = CameraSearch::macFromSearchAnswer(answer.mac());
    d.serial = answer.serial();
    d.firmware = answer.firmware();
    return d;
}

std::optional<ListedDevice> DeviceList::fromProbeMatch(const ONVIF::ProbeMatch &match)
{
    // This is the same test addProbeMatch passes to take as "listed".
    if (!match.isOnvif())
        return std::nullopt;
    return probeMatchDevice(match);
}

QString DeviceList::sortKey(const ListedDevice &device)
{
    // Fixed widths in front, so that comparing the texts compares kind, then address as a
    // number, then MAC.
    const quint32 address = QHostAddress(device.address).toIPv4Address();
    return QLatin1Char(device.mode == ListedDevice::Mode::Intercom ? '0' : '1') +
           QStringLiteral("%1").arg(address, 8, 16, QLatin1Char('0')) + device.mac;
}

bool DeviceList::seenBefore(const ListedDevice &answer, int *number)
{
    // The array is indexed by the Mechanism value; there are three mechanisms and three sets.
    QSet<AnswerKey> &seen = m_seen[int(answer.mechanism)];
    const AnswerKey key{answer.address, answer.mac};
    if (seen.contains(key))
        return true;
    seen.insert(key);
    *number = seen.size();
    return false;
}

DeviceList::Outcome DeviceList::take(const ListedDevice &answer, const DeviceListEntry &extras, bool listed)
{
    // A repeat returns the default Outcome: Repeat, row -1, number 0. An unlisted answer is still
    // recorded as seen, so its later copies also come back as Repeat.
    int number = 0;
    // An answer the list does not show counts among the answers all the same.
    if (seenBefore(answer, &number))
        return {};
    if (!listed)
        return {Added::NotListed, -1, number, {}};
    Outcome outcome = place(answer, extras);
    // place always reports number 0; the count from seenBefore is set here.
    outcome.number = number;
    return outcome;
}

DeviceList::Outcome DeviceList::addIntercom(const Ukdcp::DeviceRecord &record)
{
    DeviceListEntry extras;
    // The record is kept so that the model can serve the intercom's record roles.
    extras.record = record;
    return take(fromIntercom(record), extras, true);
}

DeviceList::Outcome DeviceList::addCameraSearchAnswer(const CameraSearchAnswer &answer)
{
    DeviceListEntry extras;
    extras.answersSearch = true;
    extras.macOrigin = DeviceListEntry::MacOrigin::SearchAnswer;
    return take(fromCameraSearch(answer), extras, true);
}

DeviceList::Outcome DeviceList::addProbeMatch(const ONVIF::ProbeMatch &match)
{
    DeviceListEntry extras;
    extras.serviceAddress = match.serviceUrl().toString();
    extras.endpoint = match.endpointAddress;
    extras.macOrigin = DeviceListEntry::MacOrigin::Endpoint;
    // probeMatchDevice is used instead of fromProbeMatch so that a non-ONVIF match is still
    // counted as seen.
    return take(probeMatchDevice(match), extras, match.isOnvif());
}

DeviceList::Outcome DeviceList::place(const ListedDevice &answer, const DeviceListEntry &extras)
{
    const QList<int> rowsThere = m_rowsByAddress.value(answer.address);
    for (int r : rowsThere) {
        DeviceListEntry &row = m_rows[r];
        // The answer merges into the first row of the same mode that differentDevices does not
        // separate. For example, a camera's search answer with a well-formed MAC and its
        // ProbeMatch whose MAC is not one are treated as the same device.
        if (row.device.mode != answer.mode || DeviceListing::differentDevices(row.device, answer))
            continue;
        const QString macBefore = row.device.mac;
        merge(row, answer, extras);
        emit rowChanged(r);
        // A changed MAC changes what the other rows at this address show as their conflicts.
        if (row.device.mac != macBefore)
            markConflicts(answer.address);
        // A merge reports no shared-address MACs.
        return {Added::Merged, r, 0, {}};
    }
    DeviceListEntry entry = extras;
    entry.device = answer;
    // The row's time is the start of the current search, not the time the answer arrived.
    entry.device.searchTime = m_searchTime;
    entry.sortKey = sortKey(entry.device);
    // The new row's number is the size before the append, matching the beginInsertRows the model
    // makes on rowAboutToBeAdded.
    const int r = m_rows.size();
    emit rowAboutToBeAdded(r);
    m_rows.append(entry);
    m_rowsByAddress[answer.address].append(r);
    emit rowAdded(r);
    // Conflicts are marked after the append, so the new row is included. The MACs come back only
    // when the address now holds more than one row.
    return {Added::NewRow, r, 0, markConflicts(answer.address)};
}

void DeviceList::merge(DeviceListEntry &row, const ListedDevice &answer, const DeviceListEntry &extras)
{
    // A field is filled only while it is empty, so the first answer to give a value keeps it.
    QString ListedDevice::*const fields[] = {&ListedDevice::model, &ListedDevice::mask, &ListedDevice::gateway,
                                             &ListedDevice::serial, &ListedDevice::firmware};
    for (QString ListedDevice::*field : fields) {
        if ((row.device.*field).isEmpty())
            row.device.*field = answer.*field;
    }
    const bool cameraRow = row.device.mode == ListedDevice::Mode::Camera;
    // A camera search answer replaces an Endpoint MAC. Otherwise the answer's MAC is taken only
    // when the row has none, or when the row's MAC is not well-formed and the answer's is.
    if (cameraRow && answer.mechanism == ListedDevice::Mechanism::CameraSearch &&
        row.macOrigin == DeviceListEntry::MacOrigin::Endpoint && !answer.mac.isEmpty()) {
        // The search answer names the camera's own MAC; an endpoint reference may not.
        setMac(row, answer.mac, DeviceListEntry::MacOrigin::SearchAnswer);
    } else if (row.device.mac.isEmpty() || (DeviceListing::canonicalMac(row.device.mac).isEmpty() &&
                                            !DeviceListing::canonicalMac(answer.mac).isEmpty())) {
        // A well-formed MAC from the other mechanism is the better one to show.
        setMac(row, answer.mac, extras.macOrigin);
    }
    // Only the first service address and endpoint a row learns are kept.
    if (row.serviceAddress.isEmpty() && !extras.serviceAddress.isEmpty()) {
        // The camera's search answer came first: the row learns its service too.
        row.serviceAddress = extras.serviceAddress;
        row.endpoint = extras.endpoint;
    }
    // Once a camera has answered the camera search, the flag stays set.
    row.answersSearch = row.answersSearch || extras.answersSearch;
}

void DeviceList::setMac(DeviceListEntry &row, const QString &mac, DeviceListEntry::MacOrigin origin)
{
    row.device.mac = mac;
    row.macOrigin = origin;
    // The sort key includes the MAC, so it must be rebuilt whenever the MAC changes.
    row.sortKey = sortKey(row.device);
}

void DeviceList::setCameraMac(int row, const QString &mac)
{
    // A row number out of range is ignored without a signal.
    if (row < 0 || row >= m_rows.size())
        return;
    DeviceListEntry &entry = m_rows[row];
    setMac(entry, mac, DeviceListEntry::MacOrigin::Camera);
    emit rowChanged(row);
    // Other rows at this address show this row's MAC, so their marks are refreshed.
    markConflicts(entry.device.address);
}

QStringList DeviceList::markConflicts(const QString &address)
{
    const QList<int> rowsThere = m_rowsByAddress.value(address);
    QStringList macs;
    for (int r : rowsThere)
        macs << m_rows.at(r).device.mac;
    for (int i = 0; i < rowsThere.size(); ++i) {
        // Each row gets every MAC at its address except the one at its own position. For example,
        // rows A, B and C give row B the list [A, C].
        QStringList others = macs;
        others.removeAt(i);
        DeviceListEntry &row = m_rows[rowsThere.at(i)];
        // A row whose list is unchanged emits no rowChanged.
        if (row.device.conflictMacs == others)
            continue;
        row.device.conflictMacs = others;
        emit rowChanged(rowsThere.at(i));
    }
    // A single row at an address gets an empty conflict list, and the caller gets an empty list.
    return rowsThere.size() > 1 ? macs : QStringList();
}

QList<ListedDevice> DeviceList::devices() const
{
    // A listing that scripts compare should not depend on which answer came first.
    QVector<const DeviceListEntry *> order;
    // Pointers are sorted instead of copies. stable_sort keeps rows with equal keys in the order
    // they were added.
    order.reserve(m_rows.size());
    for (const DeviceListEntry &row : m_rows)
        order << &row;
    std::stable_sort(order.begin(), order.end(),
                     [](const DeviceListEntry *a, const DeviceListEntry *b) { return a->sortKey < b->sortKey; });
    QList<ListedDevice> devices;
    devices.reserve(order.size());
    for (const DeviceListEntry *row : qAsConst(order))
        devices << row->device;
    return devices;
}
