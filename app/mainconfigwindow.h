#pragma once

#include "intercom/ukdcpframes.h"

#include <QHash>
#include <QIcon>
#include <QItemSelection>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QVariant>

class CameraSession;
class DeviceSearcherUKDCP;
namespace ONVIF {
class DeviceSearcher;
}
class DialogForWait;
class ListViewDelegate;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QTimer;

namespace Ui {
class MainConfigWindow;
}

// The main window: one list of found devices, the intercom and camera panels, the two
// searches and the wait state around long operations.
class MainConfigWindow : public QMainWindow
{
    Q_OBJECT
public:
    using DeviceRecord = QHash<QString, QString>;

    explicit MainConfigWindow(QWidget *parent = nullptr);
    ~MainConfigWindow() override;

    // MAC text of a record in the list's form, six hex pairs joined by "-".
    static QString normaliseMac(const QString &epAddress);
    static QString normaliseBroadcastMac(const QString &mac);

signals:
    void loginIdChanged(long);
    void channelNumChanged(long);
    void typeIPC_changed(int);
    void closeVideoTransmision();
    void UKDCPnotFoundSignal();
    void UKDCPfoundSignal();

public slots:
    void loginToCamera();
    void reLoginToCamera();
    void reLoginToCameraAfterDefault();
    void onShowWaitDialog();
    void onHideWaitDialog();
    void onShowErrorDialog(int error, QString paramStr);
    void searchForDevices();
    void enableUiInteraction();
    void onRefreshListDevicesUKDCP();
    void oncheckForLastChangedUKDCP();
    void setWindowToVKAconfiguration();
    void setWindowToCamConfiguration();
    void handleSelectionChanged(QItemSelection selection);

private slots:
    void reconnectToChosenCameraFromCombo();
    void reconnectToChosenCameraFromListView();
    void findPreviousCamera();
    void addDataFromSearchDeviceAllCams(QHash<QString, QString> data);
    void addDataFromSearchDevice(QHash<QString, QString> data);
    void addDataFromSearchDeviceUKDCP(const Ukdcp::DeviceRecord &data);

private:
    void setupListModels();
    void applyRunModeToForm();
    void showSearchStarted();
    bool hasRowWithText(const QString &text) const;
    void appendLog(const QString &line);
    void setBusy(bool busy);

    // Camera session, camera searcher and camera panel: the places where the window
    // reaches them.
    void createCameraSearcher();
    void connectCameraSearcher();
    void connectCameraPanelRestarts();
    void connectCameraPanel();
    void initNetSDK();
    void sendCameraDiscovery();
    bool logoutFromCamera();
    void getDevConfig();
    void showSessionState(bool connected);
    void scheduleCameraLookup(int delayMs);
    void lookUpAfterSilentSearch();
    void selectFoundRow(const QModelIndex &hit);

    Ui::MainConfigWindow *ui = nullptr;

    // Which panel the window shows (camera list or intercom list).
    enum PanelMode : int { CameraPanel = 1, IntercomPanel = 2 };
    int panelMode = IntercomPanel;
    QStandardItemModel *deviceModel = nullptr;
    QSortFilterProxyModel *proxyModel = nullptr;
    ListViewDelegate *itemDelegate = nullptr;
    QList<DeviceRecord> probeRecords;
    QList<DeviceRecord> broadcastRecords;
    bool listUpdating = false;
    DeviceSearcherUKDCP *intercomSearcher = nullptr;
    DialogForWait *waitDialog = nullptr;
    ONVIF::DeviceSearcher *cameraSearcher = nullptr;

    // The camera session (login, logout, reconnection state) and what the window keeps of it.
    CameraSession *session = nullptr;
    QVariant lastMac;
    QIcon iconConnected;
    QIcon iconDisconnected;
    // A reconnecting search that no camera answers still ends in the look-up.
    QTimer *silentSearchTimer = nullptr;
    // Set while the window itself makes a row current, which must not start a login.
    bool selectingFoundRow = false;
};
