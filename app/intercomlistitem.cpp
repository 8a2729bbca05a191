#include "app/intercomlistitem.h"

#include "app/devicelistroles.h"

// The text is kept as well: every answer looks for its address among all rows.
IntercomListItem::IntercomListItem(const Ukdcp::DeviceRecord &record)
    : QStandardItem(Ukdcp::recordText(record, Ukdcp::RecordKey::Ip))
{
    setData(QVariant::fromValue(record), DeviceListRole::Record);
}

QVariant IntercomListItem::data(int role) const
{
    const Ukdcp::DeviceRecord record = QStandardItem::data(DeviceListRole::Record).value<Ukdcp::DeviceRecord>();
    switch (role) {
    case DeviceListRole::Mac:
        return Ukdcp::macBytesToText(record.info.mac, QLatin1Char('-'));
    case DeviceListRole::Model:
        return Ukdcp::recordText(record, Ukdcp::RecordKey::Model);
    default:
        break;
    }
    if (role >= DeviceListRole::FirstKey && role < DeviceListRole::FirstKey + Ukdcp::RecordKeyCount)
        return Ukdcp::recordText(record, Ukdcp::RecordKey(role - DeviceListRole::FirstKey));
    return QStandardItem::data(role);
}
