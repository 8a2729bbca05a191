#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class QRegExpValidator;

namespace Ui {
class VkaConfigWidget;
}

// Shows the intercom chosen in the device list and lets the installer change its network
// and PBX settings. Never touches the network: a save ends in sendConfigFrame.
class VkaConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit VkaConfigWidget(QWidget *parent = nullptr);
    ~VkaConfigWidget() override;

    // Empties and locks the panel.
    void clearDeviceData();
    // Fills the panel from one device record; the MAC arrives in the 00-11-22-33-44-55 form.
    void setDeviceData(QString mac, QString deviceType, QString model, QString modelInt, QString serial, QString fmwVer,
                       QString hdwVer, QString pbxConnection, QString writeUnlock, QString dhcp, QString ip,
                       QString mask, QString gateway, QString dns, QString usrp, QString serverPBX,
                       QString deviceError);

signals:
    void sendConfigFrame(QString ip2send, QByteArray mac, char dhcp, QByteArray ip, QByteArray netmask,
                         QByteArray gateway, QByteArray dns, char usrp, QString server);

private slots:
    void setFieldsEnableDHCP(bool enabled);
    void on_checkBox_usrp_toggled(bool checked);
    void on_pushButton_sendConfig_released();

private:
    void copyMacToClipboard();
    void copySerialToClipboard();
    bool serverNameFits();

    Ui::VkaConfigWidget *ui;
    QString deviceIp;
    QRegExpValidator *ipValidator = nullptr;
};
