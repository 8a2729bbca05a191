#include "app/intercomlistitem.h"

#include "app/devicelistroles.h"

// The text is kept as well: every answer looks for its address among all rows.
IntercomListItem::IntercomListItem(const Ukdcp::DeviceRecord &record)
    : QStandardItem(Ukdcp::recordText(record, Ukdcp::RecordKey::Ip))
    , m_mac(Ukdcp::macBytesToText(record.info.mac, QLatin1Char('-')))
    , m_model(Ukdcp::recordText(record, Ukdcp::RecordKey::Model))
{
    setData(QVariant::fromValue(record), DeviceListRole::Record);
}

QVariant IntercomListItem::data(int role) const
{
    // The list asks for the text, MAC and model of every row whenever it sorts, filters,
    // finds or lays itself out: those are ready; only the other key roles unpack the record.
    if (role == DeviceListRole::Mac)
        return m_mac;
    if (role == DeviceListRole::Model)
        return m_model;
    const bool keyRole = role >= DeviceListRole::FirstKey && role < DeviceListRole::FirstKey + Ukdcp::RecordKeyCount;
    if (!keyRole)
        return QStandardItem::data(role);
    const Ukdcp::DeviceRecord record = QStandardItem::data(DeviceListRole::Record).value<Ukdcp::DeviceRecord>();
    return Ukdcp::recordText(record, Ukdcp::RecordKey(role - DeviceListRole::FirstKey));
}
