#pragma once

#include <QMainWindow>

class DeviceSearcherUKDCP;

// The main window. For now it only owns the intercom searcher and sends the first WHO;
// the form, the list and the panels come on top of it.
class MainConfigWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainConfigWindow(QWidget *parent = nullptr);
    ~MainConfigWindow() override;

private:
    DeviceSearcherUKDCP *searcherUKDCP = nullptr;
};
