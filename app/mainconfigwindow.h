#pragma once

#include "camerasearch/camerasearchcodec.h"
#include "discovery/devicelist.h"
#include "intercom/intercomwriter.h"
#include "intercom/ukdcpframes.h"
#include "onvif/probematch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QIcon>
#include <QItemSelection>
#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QVariant>

#include <functional>

class CameraSession;
class DeviceFilterModel;
class DeviceListModel;
class DeviceSearcherUKDCP;
namespace ONVIF {
class DeviceSearcher;
}
class DialogForWait;
class ListViewDelegate;
class QLabel;
class QLineEdit;
class QTimer;
class QUrl;

namespace Ui {
class MainConfigWindow;
}

// The main window: one list of found devices, the intercom and camera panels, the two
// searches and the wait state around long operations.
class MainConfigWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainConfigWindow(QWidget *parent = nullptr);
    ~MainConfigWindow() override;

    // MAC text of a record in the list's form, six hex pairs joined by "-".
    static QString normaliseMac(const QString &epAddress);
    static QString normaliseBroadcastMac(const QString &mac);

    // What opens a device's web page and what asks where the list is exported to; the
    // desktop's browser and the file dialog unless replaced (tests replace them).
    using UrlOpener = std::function<bool(const QUrl &)>;
    using SaveFileChooser = std::function<QString(QWidget *parent, const QString &caption, const QString &fileName,
                                                  const QString &filters, QString *selectedFilter)>;
    void setUrlOpener(UrlOpener opener);
    void setSaveFileChooser(SaveFileChooser chooser);

    // Sizes the window to `wanted` as far as `available` (a screen's available geometry)
    // has room, lowers its minimum size where the screen is smaller, and moves it inside.
    // The constructor places the window on its screen this way.
    void placeWithin(const QRect &available, const QSize &wanted);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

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
    void addDataFromSearchDeviceAllCams(const CameraSearchAnswer &data);
    void addDataFromSearchDevice(const ONVIF::ProbeMatch &data);
    void addDataFromSearchDeviceUKDCP(const Ukdcp::DeviceRecord &data);

private:
    void setupListModels();
    void setupListTools();
    void setupKeyboard();
    void fitListToRows();
    void makeFormScrollable();
    void placeOnScreen();
    void growToForm();
    void applyRunModeToForm();
    void showSearchStarted();
    // Intercom mode with an empty list, as a search starts.
    void showIntercomMode();
    // What the window says about a row the list has just added.
    void showNewRow(const DeviceList::Outcome &outcome);
    // Either camera search's answer once the list has taken it: a repeat goes to the debug
    // log with the answer's record, a new row to the log pane with its "Device nr" line.
    void showCameraAnswer(const DeviceList::Outcome &outcome, const std::function<QHash<QString, QString>()> &record,
                          const std::function<QString(const DeviceList::Outcome &)> &newRowLine);
    void startListing();
    QModelIndex findRowByMac(const QVariant &mac);
    void applyFilter(const QString &text);
    void updateDeviceCount();
    void showRowMenu(const QPoint &pos);
    void exportList();
    bool confirmSharedAddressLogin(const QModelIndex &row);
    void appendLog(const QString &line);
    void setBusy(bool busy);

    // The intercom write: the writer's signals, and what the window shows of its outcome.
    void connectIntercomWriter();
    void showIntercomWriteOutcome(const IntercomWriter::Result &result);

    // Camera m_session, camera searcher and camera panel: the places where the window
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
    // The row of the camera the window logs in to (the current row when it shows the
    // address in the combo box, else the first row under that address).
    QModelIndex loginRow() const;
    void rememberChosenCamera(const QModelIndex &row);
    // The restarted camera's row: by its MAC, else by its endpoint reference, else at the
    // address a save has just written (when that address holds one device only).
    QModelIndex findPreviousRow();
    // After a login, the MAC the camera itself gave replaces the one the row guessed.
    void takeMacFromCamera();

    static constexpr QSize FormMinimumSize{850, 500};
    static constexpr int ListFormMinimumWidth = 180;

    Ui::MainConfigWindow *m_ui = nullptr;

    // Which panel the window shows (camera list or intercom list).
    enum PanelMode : int { CameraPanel = 1, IntercomPanel = 2 };
    int panelMode = IntercomPanel;
    // The devices of this search (DeviceList: merging, repeats, conflict marks) as a model.
    DeviceListModel *deviceModel = nullptr;
    DeviceFilterModel *proxyModel = nullptr;
    ListViewDelegate *itemDelegate = nullptr;
    bool listUpdating = false;
    DeviceSearcherUKDCP *intercomSearcher = nullptr;
    IntercomWriter *m_intercomWriter = nullptr;
    DialogForWait *waitDialog = nullptr;
    ONVIF::DeviceSearcher *cameraSearcher = nullptr;

    // The camera session (login, logout, reconnection state) and what the window keeps of it.
    CameraSession *m_session = nullptr;
    QVariant lastMac;
    QString m_lastEndpoint;       // endpoint reference of the row chosen last
    QString m_writtenAddress;     // the fixed address a save wrote before the restart
    QElapsedTimer m_sessionEnded; // since the last camera session ended
    QIcon iconConnected;
    QIcon iconDisconnected;
    // A reconnecting search that no camera answers still ends in the look-up.
    QTimer *m_silentSearchTimer = nullptr;
    // Set while the window itself makes a row current, which must not start a login.
    bool m_selectingFoundRow = false;

    // The list as a tool: its filter, the number of devices, the export.
    QLineEdit *m_filterEdit = nullptr;
    QLabel *m_countLabel = nullptr;
    bool m_askingSharedAddress = false;
    // The size the window opens with where the screen has room; placed again once shown.
    QSize m_wantedSize;
    bool m_placedWithFrame = false;
    bool m_growPending = false;
    UrlOpener m_openUrl;
    SaveFileChooser m_chooseSaveFile;
};
