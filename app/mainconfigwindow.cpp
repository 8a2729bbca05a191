#include "app/mainconfigwindow.h"

#include "app/applogging.h"
#include "app/devicefiltermodel.h"
#include "app/dialogforwait.h"
#include "app/listviewdelegate.h"
#include "base/cameracredentials.h"
#include "base/eventloopwait.h"
#include "base/logtext.h"
#include "base/runmode.h"
#include "base/timings.h"
#include "camera/camerasession.h"
#include "camera/networkconfigwidget.h"
#include "discovery/devicelistmodel.h"
#include "discovery/devicelistroles.h"
#include "intercom/devicesearcherukdcp.h"
#include "intercom/intercomwriter.h"
#include "intercom/ukdcpframes.h"
#include "intercom/vkaconfigwidget.h"
#include "onvif/devicesearcher.h"
#include "ui_mainconfigwindow.h"
#include "widgets/ipv4validator.h"
#include "widgets/questionbox.h"
#include "widgets/resourceinit.h"
#include "widgets/textfit.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QWindow>

MainConfigWindow::MainConfigWindow(QWidget *parent)
    : QMainWindow(parent)
{
    kdcInitResources();
    deviceModel = new DeviceListModel(this);
    proxyModel = new DeviceFilterModel(this);
    itemDelegate = new ListViewDelegate(this);
    waitDialog = new DialogForWait(this);
    // Hidden by choice, not only by default: once the dialog has a native window, showing
    // the main window would otherwise count it as shown.
    waitDialog->hide();
    iconConnected = QIcon(QStringLiteral(":/icons/connect_green_128.png"));
    // Read when first drawn: the window starts without a camera session.
    for (QIcon::Mode mode : {QIcon::Active, QIcon::Selected})
        for (QIcon::State state : {QIcon::On, QIcon::Off})
            iconConnected.addFile(QStringLiteral(":/icons/disconnect_128.png"), QSize(), mode, state);
    iconDisconnected = QIcon(QStringLiteral(":/icons/connect_128.png"));
    // The camera searcher (its socket and reader thread) is made with the first camera
    // search: the window starts in intercom mode and shows without it.
    m_session = new CameraSession(this);
    m_silentSearchTimer = new QTimer(this);
    m_silentSearchTimer->setSingleShot(true);
    connect(m_silentSearchTimer, &QTimer::timeout, this, &MainConfigWindow::lookUpAfterSilentSearch);
    intercomSearcher = new DeviceSearcherUKDCP(this);
    m_intercomWriter = new IntercomWriter(intercomSearcher, this);
    m_openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_chooseSaveFile = [](QWidget *parent, const QString &caption, const QString &fileName, const QString &filters,
                          QString *selectedFilter) {
        return QFileDialog::getSaveFileName(parent, caption, fileName, filters, selectedFilter);
    };
    qCDebug(lcApp) << "MainConfigWindow::MainWindow";

    m_ui = new Ui::MainConfigWindow;
    m_ui->setupUi(this);
    setWindowTitle(QStringLiteral("Kvarel Device Config v.") + QCoreApplication::applicationVersion());

    setupListModels();
    setupListTools();

    applyRunModeToForm();
    m_ui->action_connect->setEnabled(false);
    m_ui->action_findCameras->setEnabled(false);
    m_ui->actionKamery->setChecked(true);
    panelMode = IntercomPanel;
    m_ui->vkaConfigWidget->hide();
    m_ui->lineEdit_pass->setEchoMode(QLineEdit::Password);
    qCDebug(lcApp) << "MainConfigWindow::MainWindow : m_ui->setupUi(this);";

    connect(m_ui->action_connect, &QAction::triggered, this, &MainConfigWindow::loginToCamera);
    connect(m_ui->action_findCameras, &QAction::triggered, this, &MainConfigWindow::searchForDevices);
    connect(m_ui->pushButton_refresh, &QPushButton::released, this, &MainConfigWindow::searchForDevices);
    connect(m_ui->actionVKA_IP, &QAction::triggered, this, &MainConfigWindow::setWindowToVKAconfiguration);
    connect(m_ui->actionKamery, &QAction::triggered, this, &MainConfigWindow::setWindowToCamConfiguration);

    initNetSDK();
    qCDebug(lcApp) << "MainConfigWindow::MainWindow : initNetSDK();";
    QTimer::singleShot(timings().enableActionsMs, this, &MainConfigWindow::enableUiInteraction);

    connectCameraPanelRestarts();
    connect(intercomSearcher, &DeviceSearcherUKDCP::receivedData, this,
            &MainConfigWindow::addDataFromSearchDeviceUKDCP);
    connect(m_ui->comboBox_ipAddress, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainConfigWindow::reconnectToChosenCameraFromCombo);
    connect(m_ui->listView, &QListView::clicked, this, &MainConfigWindow::reconnectToChosenCameraFromListView);
    connectCameraPanel();
    connectIntercomWriter();
    connect(m_ui->listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainConfigWindow::handleSelectionChanged);

    setupKeyboard();
    setMinimumSize(FormMinimumSize);

    setWindowToVKAconfiguration();
    // The form's widths come from a narrower font than a Linux desktop's: what is shown now
    // is widened where its text would be cut, the camera panel and the dialogs when they
    // are first shown.
    fitWidthsToText(this);
    fitListToRows();
    // In full-options mode the connection row and the log pane need more height than the
    // form's initial size gives; start large enough that no panel is squeezed, as far as
    // the screen has room. What the screen cannot show is reached by scrolling.
    m_wantedSize = size().expandedTo(sizeHint());
    makeFormScrollable();
    placeOnScreen();
}

void MainConfigWindow::placeOnScreen()
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    placeWithin(screen ? screen->availableGeometry() : QRect(QPoint(0, 0), m_wantedSize), m_wantedSize);
}

void MainConfigWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The frame around the window is known once it is shown: place it again with it.
    if (!m_placedWithFrame && !event->spontaneous()) {
        m_placedWithFrame = true;
        placeOnScreen();
    }
}

MainConfigWindow::~MainConfigWindow()
{
    m_silentSearchTimer->stop();
    // The video stops before its session ends.
    emit closeVideoTransmision();
    m_session->shutdown(timings().cameraCloseLogoutWaitMs, timings().cameraCloseCleanupWaitMs);
    delete m_ui;
    m_ui = nullptr;
    // Leaves a running event loop; after the loop has ended (the usual way out) there is
    // nothing to leave, and asking anyway would make every later loop return at once.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    qCDebug(lcApp) << "MainConfigWindow::~MainWindow : delete ui";
}

// The keyboard reaches what the mouse does: F5 searches again, Ctrl+F goes to the filter,
// Enter on a row does what a click does, and Tab walks the list before the panel.
void MainConfigWindow::setupKeyboard()
{
    auto *searchAgain = new QShortcut(QKeySequence(Qt::Key_F5), this);
    searchAgain->setObjectName(QStringLiteral("shortcut_searchAgain"));
    connect(searchAgain, &QShortcut::activated, this, [this] {
        if (isEnabled() && m_ui->pushButton_refresh->isEnabled())
            searchForDevices();
    });
    auto *find = new QShortcut(QKeySequence::Find, this);
    find->setObjectName(QStringLiteral("shortcut_filter"));
    connect(find, &QShortcut::activated, this, [this] {
        m_filterEdit->setFocus(Qt::ShortcutFocusReason);
        m_filterEdit->selectAll();
    });
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *choose = new QShortcut(QKeySequence(key), m_ui->listView);
        choose->setContext(Qt::WidgetShortcut);
        connect(choose, &QShortcut::activated, this, [this] {
            if (m_ui->listView->currentIndex().isValid())
                reconnectToChosenCameraFromListView();
        });
    }
    QWidget *exportButton = findChild<QWidget *>(QStringLiteral("pushButton_exportList"));
    QWidget::setTabOrder(m_filterEdit, m_ui->listView);
    QWidget::setTabOrder(m_ui->listView, m_ui->pushButton_refresh);
    QWidget::setTabOrder(m_ui->pushButton_refresh, exportButton);
    QWidget::setTabOrder(exportButton, m_ui->comboBox_ipAddress);
}

// Each row keeps its address and its MAC on one line: the list is at least as wide as the
// widest such line, with room for the scroll bar that a long list shows.
void MainConfigWindow::fitListToRows()
{
    QListView *view = m_ui->listView;
    const int rows = ListViewDelegate::widestLineWidth(view->font()) + ListViewDelegate::RowWidthReserve;
    const int chrome = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar()) +
                       2 * view->frameWidth() + 2 * view->spacing();
    view->setMinimumWidth(qMax(ListFormMinimumWidth, rows + chrome));
}

void MainConfigWindow::makeFormScrollable()
{
    QWidget *form = takeCentralWidget();
    // A form that comes to need more room (a longer text, the other panel) makes the window
    // grow as far as the screen allows; beyond that it scrolls.
    form->installEventFilter(this);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea_form"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(form);
    setCentralWidget(scroll);
}

void MainConfigWindow::placeWithin(const QRect &available, const QSize &wanted)
{
    // Title bar and borders are known once the window exists (and the window manager has
    // framed it); before that the window is placed as if it had none.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize decoration(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize room = (available.size() - decoration).expandedTo(QSize(1, 1));
    setMinimumSize(FormMinimumSize.boundedTo(room));
    resize(wanted.expandedTo(minimumSize()).boundedTo(room));
    const QSize outer = size() + decoration;
    const QPoint at = pos(); // the frame's top-left corner
    const int x = qBound(available.left(), at.x(), available.right() + 1 - outer.width());
    const int y = qBound(available.top(), at.y(), available.bottom() + 1 - outer.height());
    move(x, y);
}

bool MainConfigWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest && watched == m_ui->centralWidget && !m_growPending) {
        m_growPending = true;
        QTimer::singleShot(0, this, &MainConfigWindow::growToForm);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainConfigWindow::growToForm()
{
    m_growPending = false;
    auto *scroll = qobject_cast<QScrollArea *>(centralWidget());
    if (!scroll || !isVisible() || isMaximized() || isFullScreen())
        return;
    const QWidget *form = scroll->widget();
    const QSize room = scroll->maximumViewportSize();
    QSize need = form->minimumSizeHint();
    if (form->layout() && form->layout()->hasHeightForWidth())
        need.setHeight(qMax(need.height(), form->layout()->totalHeightForWidth(qMax(room.width(), need.width()))));
    const QSize missing = (need - room).expandedTo(QSize(0, 0));
    if (missing.width() <= 0 && missing.height() <= 0)
        return;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen)
        placeWithin(screen->availableGeometry(), size() + missing);
}

void MainConfigWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_ui)
        fitListToRows();
}

void MainConfigWindow::setupListModels()
{
    proxyModel->setSourceModel(deviceModel);
    proxyModel->sort(0, Qt::AscendingOrder);
    m_ui->comboBox_ipAddress->setModel(proxyModel);
    m_ui->listView->setModel(proxyModel);
    m_ui->listView->setItemDelegate(itemDelegate);
}

void MainConfigWindow::setupListTools()
{
    // Above the list: a filter on address, MAC and model; the number of devices sits in the
    // status bar, the export below the refresh button.
    m_filterEdit = new QLineEdit(m_ui->centralWidget);
    m_filterEdit->setObjectName(QStringLiteral("lineEdit_filter"));
    m_filterEdit->setPlaceholderText(tr("Filtr: adres, MAC, model"));
    m_filterEdit->setToolTip(tr("Pokazuje tylko urządzenia, których adres IP, adres MAC lub model zawiera wpisany "
                                "tekst"));
    m_filterEdit->setClearButtonEnabled(true);
    m_filterEdit->setAccessibleName(tr("Filtr listy urządzeń"));
    m_ui->verticalLayout_3->insertWidget(0, m_filterEdit);
    connect(m_filterEdit, &QLineEdit::textChanged, this, &MainConfigWindow::applyFilter);

    auto *exportButton = new QPushButton(tr("Eksportuj listę…"), m_ui->centralWidget);
    exportButton->setObjectName(QStringLiteral("pushButton_exportList"));
    exportButton->setToolTip(tr("Zapisuje listę urządzeń do pliku CSV lub JSON"));
    m_ui->verticalLayout_3->addWidget(exportButton);
    connect(exportButton, &QPushButton::clicked, this, &MainConfigWindow::exportList);

    m_countLabel = new QLabel(m_ui->statusBar);
    m_countLabel->setObjectName(QStringLiteral("label_deviceCount"));
    m_ui->statusBar->addPermanentWidget(m_countLabel);
    // A row the filter hides changes only the list's own count; a row it shows, both.
    for (QAbstractItemModel *model :
         {static_cast<QAbstractItemModel *>(deviceModel), static_cast<QAbstractItemModel *>(proxyModel)}) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, &MainConfigWindow::updateDeviceCount);
        connect(model, &QAbstractItemModel::modelReset, this, &MainConfigWindow::updateDeviceCount);
    }
    connect(proxyModel, &QAbstractItemModel::layoutChanged, this, &MainConfigWindow::updateDeviceCount);
    updateDeviceCount();

    // Rows differ in height, so every row is measured when the list is laid out again;
    // measured in batches, a keystroke in the filter shows the first rows at once and the
    // rest follow while the window keeps taking input.
    m_ui->listView->setLayoutMode(QListView::Batched);
    m_ui->listView->setBatchSize(100);

    m_ui->listView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_ui->listView, &QWidget::customContextMenuRequested, this, &MainConfigWindow::showRowMenu);
}

void MainConfigWindow::setUrlOpener(UrlOpener opener)
{
    m_openUrl = std::move(opener);
}

void MainConfigWindow::setSaveFileChooser(SaveFileChooser chooser)
{
    m_chooseSaveFile = std::move(chooser);
}

void MainConfigWindow::applyRunModeToForm()
{
    // The spacer pushes the connect action to the right end of the toolbar.
    auto *spacer = new QWidget(m_ui->mainToolBar);
    spacer->setAutoFillBackground(false);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_ui->mainToolBar->insertWidget(m_ui->action_connect, spacer);

    m_ui->comboBox_ipAddress->setValidator(makeIpv4Validator(m_ui->comboBox_ipAddress));

    const bool fullOptions = !isNormalMode() && !isServiceMode();
    m_ui->plainTextEdit_log->setVisible(fullOptions);
    m_ui->widget_connectOptions->setVisible(fullOptions);
    m_ui->action_connect->setVisible(fullOptions);
    m_ui->action_findCameras->setVisible(fullOptions);
    m_ui->mainToolBar->show();

    if (isNormalMode()) {
        const CameraCredentials &credentials = CameraCredentials::current();
        m_ui->lineEdit_userName->setText(credentials.account);
        m_ui->lineEdit_pass->setText(credentials.defaultPassword);
    }
}

void MainConfigWindow::enableUiInteraction()
{
    qCDebug(lcApp) << "łolaboga";
    m_ui->action_connect->setEnabled(true);
    m_ui->action_findCameras->setEnabled(true);
}

void MainConfigWindow::showSearchStarted()
{
    const QString text = tr("Rozpoczęto szukanie urządzeń...");
    m_ui->statusBar->showMessage(text, 2000);
    appendLog(text);
}

void MainConfigWindow::appendLog(const QString &line)
{
    // Lines carry what devices sent: a line break in it must not start a line of its own.
    m_ui->plainTextEdit_log->appendPlainText(printableText(line, 4096));
}

// Devices fresh from the factory share one address: each gets its row, and every row
// under that address is marked with the others' MACs.
void MainConfigWindow::showNewRow(const DeviceList::Outcome &outcome)
{
    const QStringList &macs = outcome.sharedAddressMacs;
    if (macs.isEmpty())
        return;
    const QString address = deviceModel->list()->entry(outcome.row).device.address;
    qCDebug(lcApp) << "MainConfigWindow::appendDeviceRow : address conflict" << address << macs;
    appendLog(
        tr("Konflikt adresów: ten sam adres IP %1 mają urządzenia %2.").arg(address, macs.join(QStringLiteral(", "))));
    const QModelIndex current = m_ui->listView->currentIndex();
    if (panelMode == IntercomPanel && current.isValid() && current.data().toString() == address)
        m_ui->vkaConfigWidget->setSharedAddressDevices(macs.size());
}

// Every search starts the list afresh.
void MainConfigWindow::startListing()
{
    deviceModel->list()->clear(QDateTime::currentDateTime());
}

// The row of a device by its MAC, in the list's order. A filter that hides it is cleared:
// the device the window chooses by itself must be in sight.
QModelIndex MainConfigWindow::findRowByMac(const QVariant &mac)
{
    const auto find = [this, &mac] {
        const QModelIndexList hits = proxyModel->match(proxyModel->index(0, 0), DeviceListRole::Mac, mac, 1,
                                                       Qt::MatchStartsWith | Qt::MatchWrap);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    };
    const QModelIndex hit = find();
    if (hit.isValid() || m_filterEdit->text().isEmpty())
        return hit;
    const QModelIndexList hidden =
        deviceModel->match(deviceModel->index(0, 0), DeviceListRole::Mac, mac, 1, Qt::MatchStartsWith | Qt::MatchWrap);
    if (hidden.isEmpty())
        return QModelIndex();
    m_filterEdit->clear();
    return find();
}

void MainConfigWindow::applyFilter(const QString &text)
{
    // The combo box shows the same rows; the filter must not choose a camera through it,
    // nor change the address typed into it.
    const bool wasUpdating = listUpdating;
    const QString typed = m_ui->comboBox_ipAddress->currentText();
    listUpdating = true;
    proxyModel->setFilterText(text);
    listUpdating = wasUpdating;
    if (m_ui->comboBox_ipAddress->currentText() != typed)
        m_ui->comboBox_ipAddress->setEditText(typed);
    updateDeviceCount();
}

void MainConfigWindow::updateDeviceCount()
{
    const int shown = proxyModel->rowCount();
    const int all = deviceModel->rowCount();
    m_countLabel->setText(shown == all ? tr("Urządzenia: %1").arg(all) : tr("Urządzenia: %1 z %2").arg(shown).arg(all));
}

void MainConfigWindow::showRowMenu(const QPoint &pos)
{
    const QModelIndex row = m_ui->listView->indexAt(pos);
    if (!row.isValid())
        return;
    const QString address = row.data().toString();
    const QString mac = row.data(DeviceListRole::Mac).toString();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menu_deviceRow"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [menu](const char *name, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    connect(add("action_copyAddress", tr("Kopiuj adres IP")), &QAction::triggered, this,
            [address] { QGuiApplication::clipboard()->setText(address); });
    connect(add("action_copyMac", tr("Kopiuj adres MAC")), &QAction::triggered, this,
            [mac] { QGuiApplication::clipboard()->setText(mac); });
    QUrl page;
    page.setScheme(QStringLiteral("http"));
    page.setHost(address);
    page.setPath(QStringLiteral("/"));
    QAction *open = add("action_openWebPage", tr("Otwórz stronę urządzenia w przeglądarce"));
    open->setEnabled(page.isValid() && !address.isEmpty());
    connect(open, &QAction::triggered, this, [this, page] {
        if (!m_openUrl(page))
            m_ui->statusBar->showMessage(tr("Nie udało się otworzyć strony %1").arg(page.toString()), 3000);
    });
    if (!row.data(DeviceListRole::Record).isValid()) {
        // The link as the camera panel built it for the camera logged in to, credentials as
        // they are in it; another camera has no link until the tool logs in to it.
        const QString link =
            m_session->isOpen() && m_session->currentIp() == address ? m_ui->netConfigWidget->rtspLink() : QString();
        QAction *copyLink = add("action_copyRtspLink", tr("Kopiuj link RTSP"));
        copyLink->setEnabled(!link.isEmpty());
        connect(copyLink, &QAction::triggered, this, [link] { QGuiApplication::clipboard()->setText(link); });
    }
    menu->addSeparator();
    connect(add("action_exportList", tr("Eksportuj listę…")), &QAction::triggered, this, &MainConfigWindow::exportList);
    menu->popup(m_ui->listView->viewport()->mapToGlobal(pos));
}

void MainConfigWindow::exportList()
{
    const QString csvFilter = tr("Plik CSV (*.csv)");
    const QString jsonFilter = tr("Plik JSON (*.json)");
    QString selected = csvFilter;
    const QString path = m_chooseSaveFile(this, tr("Eksportuj listę urządzeń"), QStringLiteral("urzadzenia.csv"),
                                          csvFilter + QStringLiteral(";;") + jsonFilter, &selected);
    if (path.isEmpty())
        return;
    const bool asJson = path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ||
                        (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && selected == jsonFilter);
    // The rows as the list shows them: sorted, and filtered when a filter is set.
    const QList<ListedDevice> devices = DeviceListModel::listedDevices(proxyModel);
    const QByteArray data = asJson ? DeviceListing::toJson(devices) : DeviceListing::toCsv(devices);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qCWarning(lcApp) << "MainConfigWindow::exportList : cannot write" << path << file.errorString();
        QMessageBox box(QMessageBox::Warning, tr("Eksport listy"),
                        tr("Nie udało się zapisać listy urządzeń do pliku %1:<br>%2")
                            .arg(path.toHtmlEscaped(), file.errorString().toHtmlEscaped()),
                        QMessageBox::Ok, this);
        box.exec();
        return;
    }
    m_ui->statusBar->showMessage(tr("Zapisano listę urządzeń do pliku %1").arg(path), 3000);
}

// A camera row that shares its address with other devices: the session goes to the
// address, and whichever of them answers there is the one logged in to.
bool MainConfigWindow::confirmSharedAddressLogin(const QModelIndex &row)
{
    const QStringList others = row.data(DeviceListRole::Conflicts).toStringList();
    if (others.isEmpty() || listUpdating || m_session->reconnecting())
        return true;
    const QString ip = row.data().toString();
    if (ip == m_session->currentIp() && m_session->isOpen())
        return true;
    // A click reaches here twice (the click and the selection change); the second comes
    // while the question is open and leaves the login to the first.
    if (m_askingSharedAddress)
        return false;
    const QScopedValueRollback<bool> asking(m_askingSharedAddress, true);
    return askYesNo(this, tr("Konflikt adresów"),
                    tr("Urządzeń z adresem IP %1 na liście: %2 (także %3).<br>Połączenie może trafić do "
                       "dowolnego z nich. Czy połączyć mimo to?")
                        .arg(ip)
                        .arg(others.size() + 1)
                        .arg(others.join(QStringLiteral(", "))),
                    tr("Tak"), tr("Nie"));
}

void MainConfigWindow::setWindowToVKAconfiguration()
{
    showIntercomMode();
    intercomSearcher->sendWhoBroadcast(Ukdcp::AllDeviceTypes);
    m_ui->vkaConfigWidget->clearDeviceData();
}

void MainConfigWindow::showIntercomMode()
{
    panelMode = IntercomPanel;
    m_ui->actionVKA_IP->setChecked(true);
    m_ui->actionKamery->setChecked(false);
    listUpdating = true;
    startListing();
    logoutFromCamera();
    m_ui->netConfigWidget->hide();
    m_ui->vkaConfigWidget->show();
    showSearchStarted();
}

void MainConfigWindow::setWindowToCamConfiguration()
{
    panelMode = CameraPanel;
    m_ui->actionVKA_IP->setChecked(false);
    m_ui->actionKamery->setChecked(true);
    m_ui->netConfigWidget->show();
    m_ui->vkaConfigWidget->hide();
    listUpdating = true;
    setupListModels();
    showSearchStarted();
    // The search itself runs from the event loop, through the search action.
    QTimer::singleShot(1, m_ui->action_findCameras, &QAction::trigger);
}

void MainConfigWindow::searchForDevices()
{
    if (panelMode == IntercomPanel) {
        m_ui->vkaConfigWidget->clearDeviceData();
        startListing();
        intercomSearcher->sendWhoBroadcast(Ukdcp::AllDeviceTypes);
    } else if (panelMode == CameraPanel) {
        listUpdating = true;
        m_session->searchStarted();
        // While a reconnect is pending the session is kept; the list is emptied either way,
        // since rows that came in after a restart answer an earlier search and the camera
        // is looked for only among the answers to this one.
        if (!m_session->reloginPending()) {
            m_silentSearchTimer->stop();
            logoutFromCamera();
        } else {
            m_silentSearchTimer->start(timings().cameraLookupNoAnswerMs);
        }
        startListing();
        sendCameraDiscovery();
        listUpdating = false;
    }
}

// A search of the intercom writer: the window shows the list afresh for its answers (a
// full intercom refresh, the camera logout included); the writer sends the WHO itself.
void MainConfigWindow::onRefreshListDevicesUKDCP()
{
    showIntercomMode();
    m_ui->vkaConfigWidget->clearDeviceData();
}

QString MainConfigWindow::normaliseMac(const QString &epAddress)
{
    return ONVIF::macFromEndpoint(epAddress);
}

QString MainConfigWindow::normaliseBroadcastMac(const QString &mac)
{
    return CameraSearch::macFromSearchAnswer(mac);
}

void MainConfigWindow::addDataFromSearchDevice(const ONVIF::ProbeMatch &data)
{
    if (panelMode == IntercomPanel)
        return;
    listUpdating = true;
    if (m_session->takeFirstAnswer())
        scheduleCameraLookup(timings().cameraLookupShortMs);
    showCameraAnswer(
        deviceModel->list()->addProbeMatch(data), [&data] { return data.record(); },
        [&data](const DeviceList::Outcome &outcome) -> QString {
            const QUrl url = data.serviceUrl();
            return QStringLiteral("Device nr ") + QString::number(outcome.number) +
                   QStringLiteral(" dev_service_adr ") + url.host() + QStringLiteral(" : ") +
                   QString::number(url.port()) + QStringLiteral(" device_ip ") + data.scopes;
        });
    listUpdating = false;
}

void MainConfigWindow::addDataFromSearchDeviceAllCams(const CameraSearchAnswer &data)
{
    if (panelMode == IntercomPanel)
        return;
    listUpdating = true;
    if (m_session->takeFirstAnswer())
        scheduleCameraLookup(timings().cameraLookupLongMs);
    showCameraAnswer(
        deviceModel->list()->addCameraSearchAnswer(data), [&data] { return data.record(); },
        [this, &data](const DeviceList::Outcome &outcome) -> QString {
            const ListedDevice &row = deviceModel->list()->entry(outcome.row).device;
            return QStringLiteral("Device nr ") + QString::number(outcome.number) + QStringLiteral(" ip ") +
                   row.address + QStringLiteral(" : ") + data.udpPort() + QStringLiteral(" MAC ") + row.mac;
        });
    listUpdating = false;
}

void MainConfigWindow::showCameraAnswer(const DeviceList::Outcome &outcome,
                                        const std::function<QHash<QString, QString>()> &record,
                                        const std::function<QString(const DeviceList::Outcome &)> &newRowLine)
{
    if (outcome.added == DeviceList::Added::Repeat) {
        qCDebug(lcApp) << "  -*- MainConfigWindow::addDataFromSearchDevice : device allready on list " << record();
    } else if (outcome.added == DeviceList::Added::NewRow) {
        showNewRow(outcome);
        m_ui->comboBox_ipAddress->setCurrentIndex(0);
        appendLog(newRowLine(outcome));
    }
}

void MainConfigWindow::addDataFromSearchDeviceUKDCP(const Ukdcp::DeviceRecord &data)
{
    if (panelMode == CameraPanel)
        return;
    qCDebug(lcApp) << "kbum this device : " << Ukdcp::recordMap(data);
    const QString ip = Ukdcp::recordText(data, Ukdcp::RecordKey::Ip);
    const QString sender = Ukdcp::recordText(data, Ukdcp::RecordKey::SenderIp);
    const QString mac = Ukdcp::macBytesToText(data.info.mac, QLatin1Char('-'));
    if (!sender.isEmpty() && sender != ip)
        appendLog(tr("Urządzenie %1 podaje adres %2, a odpowiedziało z adresu %3.").arg(mac, ip, sender));
    // The first answer of a device stands until the next search; another device on the
    // same address gets a row of its own.
    const DeviceList::Outcome outcome = deviceModel->list()->addIntercom(data);
    if (outcome.added != DeviceList::Added::NewRow)
        return;
    qCDebug(lcApp) << "append";
    showNewRow(outcome);
}

void MainConfigWindow::handleSelectionChanged(QItemSelection selection)
{
    if (m_selectingFoundRow)
        return; // the window chose the row itself and logs in on its own
    if (selection.indexes().isEmpty())
        return;
    if (panelMode == CameraPanel) {
        // Rows the program merges may move the selection; only a user's choice switches.
        if (listUpdating)
            return;
        // A camera switch runs from the event loop, after the selection model has finished
        // its change: a failed login may empty the list for a new search, which must not
        // happen under the selection model's feet.
        QMetaObject::invokeMethod(this, &MainConfigWindow::reconnectToChosenCameraFromListView, Qt::QueuedConnection);
        return;
    }
    reconnectToChosenCameraFromListView();
}

void MainConfigWindow::reconnectToChosenCameraFromListView()
{
    if (panelMode == CameraPanel) {
        if (!confirmSharedAddressLogin(m_ui->listView->currentIndex()))
            return;
        setBusy(true);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

        // Read after the events: answers merged meanwhile may have moved the rows.
        const QModelIndex current = m_ui->listView->currentIndex();
        const QString ip = current.data(Qt::DisplayRole).toString();
        // While the program changes the list or a restarted camera is looked for, no other
        // session starts and the MAC being looked for stays.
        const bool mayStart = !listUpdating && !m_session->reconnecting();
        if (mayStart)
            rememberChosenCamera(current);
        const bool noSession = !m_session->isOpen();
        if ((ip != m_session->currentIp() || noSession) && mayStart) {
            m_ui->comboBox_ipAddress->setEditText(ip);
            reconnectToChosenCameraFromCombo();
            m_session->setCurrentIp(ip);
        } else {
            // The same camera, or a moment when no new session may start: nothing to do,
            // and the window must not stay disabled.
            setBusy(false);
        }
        m_ui->listView->setEnabled(true);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    } else if (panelMode == IntercomPanel) {
        const QModelIndex current = m_ui->listView->currentIndex();
        rememberChosenCamera(current);
        const QVariant record = current.data(DeviceListRole::Record);
        if (record.canConvert<Ukdcp::DeviceRecord>()) {
            m_ui->vkaConfigWidget->setDeviceData(record.value<Ukdcp::DeviceRecord>());
            const int others = current.data(DeviceListRole::Conflicts).toStringList().size();
            m_ui->vkaConfigWidget->setSharedAddressDevices(others + 1);
        } else {
            m_ui->vkaConfigWidget->clearDeviceData(); // no row chosen
        }
    }
}

// The device just written is back: its row (found by MAC, whatever its address now)
// becomes the chosen one.
void MainConfigWindow::oncheckForLastChangedUKDCP()
{
    const QModelIndex hit = findRowByMac(lastMac);
    if (!hit.isValid()) {
        emit UKDCPnotFoundSignal();
        return;
    }
    qCDebug(lcApp) << "MainConfigWindow::oncheckForLastChangedUKDCP : found" << hit.data().toString()
                   << hit.data(DeviceListRole::Mac).toString();
    m_ui->listView->setCurrentIndex(hit);
    reconnectToChosenCameraFromListView();
    emit UKDCPfoundSignal();
}

// --- The intercom write ---------------------------------------------------------------
// The write, its confirmation and the search for the device after it are the writer's;
// the window shows its wait, its notices and where the device was found again.

void MainConfigWindow::connectIntercomWriter()
{
    connect(m_intercomWriter, &IntercomWriter::showWaitDialog, this, &MainConfigWindow::onShowWaitDialog);
    connect(m_intercomWriter, &IntercomWriter::hideWaitDialog, this, &MainConfigWindow::onHideWaitDialog);
    connect(m_intercomWriter, &IntercomWriter::notice, this,
            [this](IntercomWriter::Notice notice) { onShowErrorDialog(int(notice), QString()); });
    connect(m_intercomWriter, &IntercomWriter::refreshListDevicesUKDCP, this,
            &MainConfigWindow::onRefreshListDevicesUKDCP);
    connect(m_intercomWriter, &IntercomWriter::finished, this, &MainConfigWindow::showIntercomWriteOutcome);
    connect(m_ui->vkaConfigWidget, &VkaConfigWidget::sendConfigFrame, m_intercomWriter, &IntercomWriter::sendNewConfig);
}

void MainConfigWindow::showIntercomWriteOutcome(const IntercomWriter::Result &result)
{
    // Found again: its row becomes the chosen one and fills the panel anew.
    if (result.device) {
        lastMac = Ukdcp::macBytesToText(result.device->info.mac, QLatin1Char('-'));
        oncheckForLastChangedUKDCP();
    }
    if (result.notice != IntercomWriter::Notice::None)
        onShowErrorDialog(int(result.notice), result.message);
}

void MainConfigWindow::setBusy(bool busy)
{
    m_ui->action_connect->setEnabled(!busy);
    m_ui->listView->setEnabled(!busy);
    setEnabled(!busy);
    waitDialog->setVisible(busy);
}

void MainConfigWindow::onShowWaitDialog()
{
    setBusy(true);
}

void MainConfigWindow::onHideWaitDialog()
{
    setBusy(false);
}

void MainConfigWindow::onShowErrorDialog(int error, QString paramStr)
{
    QString title;
    QString text;
    switch (IntercomWriter::Notice(error)) {
    case IntercomWriter::Notice::NotConfirmed:
        title = tr("Błąd");
        text = tr("Urządzenie nie potwierdziło zmiany ustawień. Spróbuj ponownie.");
        break;
    case IntercomWriter::Notice::DeviceError: {
        title = tr("Błąd");
        // The writer hands over the device's Polish result message; it is translated only here,
        // for the dialog, so the log keeps the original.
        const QByteArray source = paramStr.toUtf8();
        text = tr("Urządzenie odpowiedziało błędem:") + QCoreApplication::translate("Ukdcp", source.constData());
        break;
    }
    case IntercomWriter::Notice::Saved:
        title = tr("Informacja");
        text = tr("Konfiguracja została pomyślnie zapisana do urządzenia.<br>Nastąpi teraz próba ponownego "
                  "wyszukania urządzenia na liście oraz nawiązania połączenia.");
        break;
    case IntercomWriter::Notice::NotFoundAgain:
        title = tr("Informacja");
        text = tr("Nie udało się nawiązać połączenia z ostatnio konfigurowanym urządzeniem.\nNie musi oznaczać to "
                  "błędu jeśli urządzenie zostało skonfigurowane do pracy w innej sieci.");
        break;
    case IntercomWriter::Notice::TookEffect:
        title = tr("Informacja");
        text = tr("Urządzenie nie potwierdziło zapisu, ale odpowiada już z nowymi ustawieniami: konfiguracja "
                  "została zapisana.");
        break;
    case IntercomWriter::Notice::NothingChanged:
        title = tr("Błąd");
        text = tr("Urządzenie nie potwierdziło zapisu i odpowiada z dotychczasowymi ustawieniami: nic nie zostało "
                  "zmienione. Spróbuj ponownie.");
        break;
    case IntercomWriter::Notice::StillLooking:
        title = tr("Informacja");
        text = tr("Urządzenie nie potwierdziło zapisu i nie odpowiada. Mogło przyjąć nowe ustawienia i uruchamiać "
                  "się ponownie.<br>Nastąpi teraz dalsze wyszukiwanie urządzenia na liście.");
        break;
    default:
        return;
    }
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.exec();
}

void MainConfigWindow::reconnectToChosenCameraFromCombo()
{
    if (panelMode != CameraPanel || listUpdating || m_session->reconnecting())
        return;
    onShowWaitDialog();
    // One second between the end of the old session and the new login. Without a session
    // open now only what is left of it since the last one ended: a first click is not kept
    // waiting for a session that never was.
    if (!logoutFromCamera()) {
        const qint64 since = m_sessionEnded.isValid() ? m_sessionEnded.elapsed() : timings().cameraLogoutPauseMs;
        if (since < timings().cameraLogoutPauseMs)
            waitWithoutUserInput(int(timings().cameraLogoutPauseMs - since));
    }
    loginToCamera();
    onHideWaitDialog();
}

// --- Camera m_session, camera searcher and camera panel --------------------------------
// The window reaches the camera side only through the functions below; the session
// itself (SDK calls, reconnection state) is CameraSession.

void MainConfigWindow::createCameraSearcher()
{
    cameraSearcher = new ONVIF::DeviceSearcher(this);
}

void MainConfigWindow::connectCameraSearcher()
{
    connect(cameraSearcher, &ONVIF::DeviceSearcher::receivedData, this, &MainConfigWindow::addDataFromSearchDevice);
    connect(cameraSearcher, &ONVIF::DeviceSearcher::receivedDataAllCams, this,
            &MainConfigWindow::addDataFromSearchDeviceAllCams);
}

void MainConfigWindow::connectCameraPanelRestarts()
{
    connect(m_ui->netConfigWidget, &NetworkConfigWidget::reboot, this, &MainConfigWindow::reLoginToCamera);
    connect(m_ui->netConfigWidget, &NetworkConfigWidget::rebootAfterDefault, this,
            &MainConfigWindow::reLoginToCameraAfterDefault);
}

void MainConfigWindow::connectCameraPanel()
{
    NetworkConfigWidget *panel = m_ui->netConfigWidget;
    // The panel's saves and resets go to the session's camera.
    panel->setCameraDevice(m_session->device());
    connect(m_session, &CameraSession::deviceChanged, panel, &NetworkConfigWidget::setCameraDevice);
    connect(this, &MainConfigWindow::loginIdChanged, panel, &NetworkConfigWidget::updateLoginId);
    connect(this, &MainConfigWindow::channelNumChanged, panel, &NetworkConfigWidget::channelNumChanged);
    connect(this, &MainConfigWindow::typeIPC_changed, panel, &NetworkConfigWidget::typeIPC_changed);
    connect(this, &MainConfigWindow::closeVideoTransmision, panel, &NetworkConfigWidget::closeVideoTransmision);
    connect(panel, &NetworkConfigWidget::showWaitDialog, this, &MainConfigWindow::onShowWaitDialog);
    connect(panel, &NetworkConfigWidget::hideWaitDialog, this, &MainConfigWindow::onHideWaitDialog);
    // The session announces what a login found; the window passes it on under its own names.
    connect(m_session, &CameraSession::loginIdChanged, this, &MainConfigWindow::loginIdChanged);
    connect(m_session, &CameraSession::channelNumChanged, this, &MainConfigWindow::channelNumChanged);
    connect(m_session, &CameraSession::typeIPC_changed, this, &MainConfigWindow::typeIPC_changed);
}

void MainConfigWindow::initNetSDK()
{
    m_session->initNetSDK();
}

void MainConfigWindow::sendCameraDiscovery()
{
    if (!cameraSearcher) {
        createCameraSearcher();
        connectCameraSearcher();
    }
    cameraSearcher->sendNetCommonSearch();
    // The probe follows a moment later from the event loop rather than after a sleep:
    // a blocked GUI thread cannot read the search answers, and a large site's answers
    // overflow the socket buffer within those milliseconds.
    QTimer::singleShot(timings().probeAfterSearchMs, cameraSearcher, &ONVIF::DeviceSearcher::sendProbe);
}

void MainConfigWindow::showSessionState(bool connected)
{
    if (connected) {
        m_ui->action_connect->setText(tr("Rozłącz"));
        m_ui->action_connect->setToolTip(tr("Rozłącz z kamerą"));
        m_ui->action_connect->setIcon(iconConnected);
    } else {
        m_ui->action_connect->setText(tr("Połącz"));
        m_ui->action_connect->setToolTip(tr("Połącz z kamerą"));
        m_ui->action_connect->setIcon(iconDisconnected);
    }
}

// Closes the video first in every case; closing an open SDK session returns true.
bool MainConfigWindow::logoutFromCamera()
{
    emit closeVideoTransmision();
    const bool actionWasEnabled = m_ui->action_connect->isEnabled();
    if (actionWasEnabled)
        m_ui->action_connect->setEnabled(false);
    if (!m_session->logout()) {
        if (actionWasEnabled)
            m_ui->action_connect->setEnabled(true);
        return false;
    }
    m_sessionEnded.start();
    showSessionState(false);
    m_ui->statusBar->showMessage(tr("Rozłączono połączenie z kamerą"), 3000);
    m_ui->netConfigWidget->setEnabled(false);
    m_ui->netConfigWidget->clearFields();
    waitWithoutUserInput(timings().cameraLogoutPauseMs);
    if (actionWasEnabled)
        m_ui->action_connect->setEnabled(true);
    return true;
}

void MainConfigWindow::loginToCamera()
{
    const bool waitWasHidden = waitDialog->isHidden();
    if (m_ui->action_connect->isEnabled())
        m_ui->action_connect->setEnabled(false);

    if (m_session->isOpen()) {
        // The toolbar action toggles: with a session open it only disconnects.
        logoutFromCamera();
        setBusy(false);
        return;
    }
    if (waitWasHidden)
        setBusy(true);

    const CameraCredentials &credentials = CameraCredentials::current();
    if (isNormalMode()) {
        m_ui->lineEdit_userName->setText(credentials.account);
        m_ui->lineEdit_pass->setText(credentials.defaultPassword);
    } else if (!m_session->retriedSecondPassword() && m_ui->lineEdit_pass->text() == credentials.secondPassword) {
        m_ui->lineEdit_pass->clear();
    }
    const QString user = isNormalMode() ? credentials.account : m_ui->lineEdit_userName->text();
    const QModelIndex row = loginRow();
    m_session->useProtocolFor(
        {QUrl(row.data(DeviceListRole::ServiceAddress).toString()), row.data(DeviceListRole::AnswersSearch).toBool()});
    if (m_session->login(m_ui->comboBox_ipAddress->currentText(), m_ui->lineEdit_port->text(), user,
                         m_ui->lineEdit_pass->text())) {
        takeMacFromCamera();
        getDevConfig();
        m_ui->statusBar->showMessage(tr("Udało się połączyć z kamerą."), 3000);
        showSessionState(true);
        m_ui->netConfigWidget->setEnabled(true);
        m_session->setRetriedSecondPassword(false);
    } else {
        if (!isNormalMode() && m_ui->lineEdit_pass->text().isEmpty() && !m_session->retriedSecondPassword()) {
            // One silent retry with the cameras' second password.
            m_ui->lineEdit_pass->setText(credentials.secondPassword);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            m_session->setRetriedSecondPassword(true);
            qCDebug(lcApp) << "++++++++++++"
                           << "MainConfigWindow::loginToCamera" << 316;
            loginToCamera();
            return;
        }
        onHideWaitDialog();
        m_ui->statusBar->showMessage(tr("Nie udało się połączyć z kamerą"), 3000);
        showSessionState(false);
        m_ui->netConfigWidget->setEnabled(false);
        m_ui->netConfigWidget->clearFields();
        m_session->setRetriedSecondPassword(false);
        m_ui->lineEdit_pass->clear();

        if (askYesNo(this, tr("Błąd połączenia "),
                     tr("Nie udało się połączyć z kamerą o adresie MAC %1<br>Czy spróbować ponownie wyszukać "
                        "kamerę na liście i połączyć się z nią.")
                         .arg(lastMac.toString()),
                     tr("Tak"), tr("Nie")))
            reLoginToCamera();
        else
            onHideWaitDialog();
    }
    setBusy(false);
}

void MainConfigWindow::getDevConfig()
{
    CameraNetworkSettings settings;
    if (!m_session->getDevConfig(&settings))
        return; // the panel keeps what it shows
    m_ui->netConfigWidget->setNetworkConfigOnWidget(settings, m_session->deviceInfo(), m_ui->lineEdit_userName->text(),
                                                    m_ui->lineEdit_pass->text());
}

void MainConfigWindow::reLoginToCamera()
{
    m_writtenAddress = m_ui->netConfigWidget->writtenAddress();
    m_session->beginReconnect(false);
    m_ui->listView->setEnabled(false);
    startListing();
    logoutFromCamera();
    QTimer::singleShot(timings().cameraResearchAfterRebootMs, this, &MainConfigWindow::searchForDevices);
}

void MainConfigWindow::reLoginToCameraAfterDefault()
{
    m_writtenAddress.clear();
    m_session->beginReconnect(true);
    m_ui->listView->setEnabled(false);
    startListing();
    logoutFromCamera();
    QTimer::singleShot(timings().cameraResearchAfterDefaultMs, this, &MainConfigWindow::searchForDevices);
}

void MainConfigWindow::scheduleCameraLookup(int delayMs)
{
    m_silentSearchTimer->stop();
    QTimer::singleShot(delayMs, this, &MainConfigWindow::findPreviousCamera);
}

// No camera answered the reconnecting search at all (a site with that one camera, still
// restarting): without this the window would wait for an answer forever.
void MainConfigWindow::lookUpAfterSilentSearch()
{
    if (panelMode == CameraPanel && m_session->takeFirstAnswer())
        findPreviousCamera();
}

void MainConfigWindow::selectFoundRow(const QModelIndex &hit)
{
    m_selectingFoundRow = true;
    m_ui->listView->setCurrentIndex(hit);
    m_selectingFoundRow = false;
    m_ui->comboBox_ipAddress->setEditText(hit.data().toString());
}

void MainConfigWindow::findPreviousCamera()
{
    qCDebug(lcApp) << "MainConfigWindow::findPreviousCamera : currentMAC" << lastMac;
    const QModelIndex hit = findPreviousRow();
    switch (m_session->findResult(hit.isValid(), hit.data().toString())) {
    case CameraSession::FindResult::NotFound: {
        if (askYesNo(this, tr("Nie znaleziono kamery"),
                     tr("Nie znaleziono kamery o adresie MAC %1.<br> Spróbować wyszukać kamerę ponownie?")
                         .arg(lastMac.toString()),
                     tr("Tak"), tr("Nie"))) {
            reLoginToCamera();
        } else {
            // The user gives up: a later restart must not inherit this one's state.
            m_session->abandonReconnect();
            setBusy(false);
        }
        return;
    }
    case CameraSession::FindResult::SearchAgain:
        QTimer::singleShot(timings().cameraResearchSameAddressMs, this, &MainConfigWindow::searchForDevices);
        return;
    case CameraSession::FindResult::AskKeepsAddress: {
        const bool connectAnyway = askYesNo(
            this, tr("Kamera "),
            tr("Kamera o adresie MAC %1 nie zmieniła adresu IP<br>Czy połączyć mimo to?").arg(lastMac.toString()),
            tr("Tak"), tr("Nie"));
        m_session->abandonReconnect();
        if (connectAnyway) {
            selectFoundRow(hit);
            loginToCamera();
        }
        setBusy(false);
        return;
    }
    case CameraSession::FindResult::Login:
        selectFoundRow(hit);
        // The action toggles: with this camera's session already open it would end it.
        if (!m_session->isOpen() || m_session->currentIp() != hit.data().toString())
            loginToCamera();
        m_session->reconnectDone();
        return;
    }
}

QModelIndex MainConfigWindow::loginRow() const
{
    const QString address = m_ui->comboBox_ipAddress->currentText();
    const QModelIndex current = m_ui->listView->currentIndex();
    if (current.isValid() && current.data().toString() == address)
        return current;
    const QModelIndexList hits =
        proxyModel->match(proxyModel->index(0, 0), Qt::DisplayRole, address, 1, Qt::MatchExactly);
    return hits.isEmpty() ? QModelIndex() : hits.first();
}

void MainConfigWindow::rememberChosenCamera(const QModelIndex &row)
{
    lastMac = row.data(DeviceListRole::Mac);
    m_lastEndpoint = row.data(DeviceListRole::Endpoint).toString();
}

QModelIndex MainConfigWindow::findPreviousRow()
{
    const QModelIndex byMac = findRowByMac(lastMac);
    if (byMac.isValid())
        return byMac;
    if (!m_lastEndpoint.isEmpty()) {
        const QModelIndexList hits = proxyModel->match(proxyModel->index(0, 0), DeviceListRole::Endpoint,
                                                       m_lastEndpoint, 1, Qt::MatchFixedString | Qt::MatchWrap);
        if (!hits.isEmpty()) {
            qCDebug(lcApp) << "MainConfigWindow::findPreviousCamera : found by endpoint" << m_lastEndpoint;
            return hits.first();
        }
    }
    if (!m_writtenAddress.isEmpty()) {
        const QModelIndexList hits =
            proxyModel->match(proxyModel->index(0, 0), Qt::DisplayRole, m_writtenAddress, 2, Qt::MatchExactly);
        if (hits.size() == 1) {
            qCDebug(lcApp) << "MainConfigWindow::findPreviousCamera : found at the written address" << m_writtenAddress;
            return hits.first();
        }
    }
    return QModelIndex();
}

void MainConfigWindow::takeMacFromCamera()
{
    const QString mac = CameraSearch::macFromSearchAnswer(m_session->deviceInfo().mac);
    if (mac.isEmpty())
        return;
    const QModelIndex row = loginRow();
    if (row.isValid())
        deviceModel->list()->setCameraMac(proxyModel->mapToSource(row).row(), mac);
    lastMac = mac;
}
