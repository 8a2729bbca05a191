#pragma once

#include "intercom/ukdcpframes.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

class QRegExpValidator;

namespace Ui {
class VkaConfigWidget;
}

// Shows the intercom chosen in the device list and lets the installer change its network
// and PBX settings. Never touches the network: a save ends in sendConfigFrame, a request the
// searcher turns into the frame.
class VkaConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VkaConfigWidget(QWidget *parent = nullptr);
    ~VkaConfigWidget() override;

    // Empties and locks the panel.
    void clearDeviceData();
    // Fills the panel from one device record.
    void setDeviceData(const Ukdcp::DeviceRecord &record);
    // How many listed devices answer at this device's address (1: only this one). The write
    // goes to the address and reaches one of them; any other answers with a MAC error and
    // changes nothing, which the save tells the installer before asking. Filling the panel
    // sets it back to 1.
    void setSharedAddressDevices(int count);

signals:
    void sendConfigFrame(const Ukdcp::WriteRequest &request);

private slots:
    void setFieldsEnableDHCP(bool enabled);
    void on_checkBox_usrp_toggled(bool checked);
    void on_pushButton_sendConfig_released();

private:
    void copyMacToClipboard();
    void copySerialToClipboard();
    bool serverNameFits();

    Ui::VkaConfigWidget *m_ui;
    QString deviceIp;
    QByteArray m_deviceMac; // of the device shown: the write is addressed to it
    int m_sharedAddressDevices = 1;
    QRegExpValidator *ipValidator = nullptr;
};
