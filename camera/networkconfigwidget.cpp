#include "camera/networkconfigwidget.h"
#include "ui_networkconfigwidget.h"

NetworkConfigWidget::NetworkConfigWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::NetworkConfigWidget)
{
    ui->setupUi(this);
}

NetworkConfigWidget::~NetworkConfigWidget()
{
    delete ui;
}
