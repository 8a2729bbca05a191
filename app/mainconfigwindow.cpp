#include "app/mainconfigwindow.h"

#include "intercom/devicesearcherukdcp.h"

#include <QCoreApplication>

MainConfigWindow::MainConfigWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Kvarel Device Config v.") + QCoreApplication::applicationVersion());
    resize(800, 500);
    searcherUKDCP = new DeviceSearcherUKDCP(this);
    searcherUKDCP->sendWhoBroadcast(3);
}

MainConfigWindow::~MainConfigWindow() = default;
