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
    // Only the roles read from the record unpack it: the list asks for the text and the
    // other roles of every row whenever it sorts, filters or finds.
    const bool keyRole = role >= DeviceListRole::FirstKey && role < DeviceListRole::FirstKey + Ukdcp::RecordKeyCount;
    if (role != DeviceListRole::Mac && role != DeviceListRole::Model && !keyRole)
        return QStandardItem::data(role);
    const Ukdcp::DeviceRecord record = QStandardItem::data(DeviceListRole::Record).value<Ukdcp::DeviceRecord>();
    if (role == DeviceListRole::Mac)
        return Ukdcp::macBytesToText(record.info.mac, QLatin1Char('-'));
    if (role == DeviceListRole::Model)
        return Ukdcp::recordText(record, Ukdcp::RecordKey::Model);
    return Ukdcp::recordText(record, Ukdcp::RecordKey(role - DeviceListRole::FirstKey));
}
