#pragma once

#include <QWidget>

namespace Ui {
class NetworkConfigWidget;
}

// The camera network settings panel. For now it builds its form (network fields, account
// and display buttons, the video area, DeviceID, MAC and link rows); filling it from a
// logged-in camera, saving and the preview come on top of it.
class NetworkConfigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit NetworkConfigWidget(QWidget *parent = nullptr);
    ~NetworkConfigWidget() override;

private:
    Ui::NetworkConfigWidget *ui;
};
