#pragma once

#include "intercom/ukdcpframes.h"

#include <QStandardItem>

// One intercom row of the device list. The row holds the device record; its text, MAC and
// the role of every record key are read from it (DeviceListRole), so that sorting, finding
// and filtering see the values the panel is filled with.
class IntercomListItem : public QStandardItem
{
public:
    explicit IntercomListItem(const Ukdcp::DeviceRecord &record);

    QVariant data(int role = Qt::UserRole + 1) const override;

private:
    // Read at every keystroke of the filter and every layout of the list: made once.
    const QString m_mac;
    const QString m_model;
};
