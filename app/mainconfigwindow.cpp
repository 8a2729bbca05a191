#include "app/mainconfigwindow.h"

#include <QCoreApplication>

MainConfigWindow::MainConfigWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Kvarel Device Config v.") + QCoreApplication::applicationVersion());
    resize(800, 500);
}

MainConfigWindow::~MainConfigWindow() = default;
