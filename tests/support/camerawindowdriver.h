#pragma once

#include "app/dialogforwait.h"
#include "app/mainconfigwindow.h"
#include "base/timings.h"
#include "camera/networkconfigwidget.h"

#include "support/modalanswerer.h"
#include "tools/netns/netnssite.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <memory>

// What a test does with the main window in camera mode as a user would: open it, find and
// click a camera row, see whether the window is connected to a camera and free again. The
// end-to-end tests of the camera road over each protocol share it.
class CameraWindowDriver
{
public:
    // The waits of a site whose cameras restart in 1 s, shortened for a test.
    static void shortenCameraWaits()
    {
        Timings &t = timings();
        t.enableActionsMs = 10;
        t.cameraLogoutPauseMs = 50;
        t.cameraResearchAfterRebootMs = 1500;
        t.cameraResearchAfterDefaultMs = 1500;
        t.cameraLookupNoAnswerMs = 1500;
        t.cameraCloseLogoutWaitMs = 10;
        t.cameraCloseCleanupWaitMs = 10;
        t.ukdcpFirstCheckMs = 600000;
    }

    // A site of simulated cameras from its description, the simulator running in it and
    // this thread in its app namespace; empty, or why not.
    static QString startCameraSite(std::unique_ptr<NetnsSite> *site, const QString &path, const char *description)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(description) < 0)
            return QStringLiteral("cannot write ") + path;
        f.close();
        *site = std::make_unique<NetnsSite>();
        if (!(*site)->up() || !(*site)->startSimulator({QStringLiteral("--site"), path}) || !(*site)->enterApp())
            return (*site)->error();
        return QString();
    }

    // The address of a simulator event line ("... ip=192.0.2.201 ...").
    static QString addressIn(const QString &eventLine)
    {
        return eventLine.section(QStringLiteral("ip="), 1).section(QLatin1Char(' '), 0, 0);
    }

    // Opens the window, switches it to camera mode and waits for at least minRows rows.
    bool openCameraWindow(int minRows)
    {
        window = new MainConfigWindow;
        window->show();
        if (!QTest::qWaitForWindowExposed(window))
            return false;
        // The actions are enabled a moment after the start (outside full options they are hidden).
        QTest::qWait(timings().enableActionsMs + 50);
        child<QAction>("actionKamery")->trigger();
        return QTest::qWaitFor([&] { return list()->rowCount() >= minRows; }, 5000);
    }
    void closeWindow()
    {
        delete window;
        window = nullptr;
    }

    template <typename T> T *child(const char *name) { return window->findChild<T *>(QString::fromLatin1(name)); }
    template <typename T> T *field(const char *name) { return panel()->findChild<T *>(QString::fromLatin1(name)); }
    NetworkConfigWidget *panel() { return window->findChild<NetworkConfigWidget *>(); }
    QAbstractItemModel *list() { return child<QListView>("listView")->model(); }

    QModelIndex row(const QString &ip)
    {
        const QModelIndexList hits = list()->match(list()->index(0, 0), Qt::DisplayRole, ip, 1, Qt::MatchExactly);
        return hits.isEmpty() ? QModelIndex() : hits.first();
    }
    bool hasRow(const QString &ip) { return row(ip).isValid(); }
    // Waits up to 5 s for the row, then makes it current as a click does.
    bool clickRow(const QString &ip)
    {
        if (!QTest::qWaitFor([&] { return hasRow(ip); }, 5000))
            return false;
        child<QListView>("listView")->setCurrentIndex(row(ip));
        return true;
    }
    bool connectedTo(const QString &ip)
    {
        return child<QAction>("action_connect")->text() == QStringLiteral("Rozłącz") &&
               field<QLineEdit>("lineEdit_IPAddress")->text() == ip;
    }
    bool windowFree()
    {
        return window->isEnabled() && child<QListView>("listView")->isEnabled() &&
               window->findChild<DialogForWait *>()->isHidden();
    }

    // The flows whose outcome is the same over every protocol. Each logs in to the camera
    // at ip, runs the flow with "Tak" and OK and waits until the window is logged in to the
    // camera where it came back; it gives that address, or nothing with the reason in *why.

    // Logs in to the camera at ip and saves newAddress as its fixed address (an empty one:
    // the address it has), answering "Tak" and OK on answerer. False when no session came up.
    bool saveFixedAddress(NetnsSite &site, const QString &ip, const QString &newAddress, ModalAnswerer *answerer)
    {
        QString why;
        if (!logInTo(ip, &why))
            return false;
        site.clearEvents();
        answerer->queue(QStringLiteral("Tak"));
        answerer->queue(QStringLiteral("OK"));
        if (!newAddress.isEmpty())
            field<QLineEdit>("lineEdit_IPAddress")->setText(newAddress);
        QTest::mouseClick(field<QPushButton>("pushButton_sendConfig"), Qt::LeftButton);
        return true;
    }

    // DHCP switched on and saved: the camera comes back with a lease.
    QString saveWithDhcpOn(NetnsSite &site, const QString &ip, const QString &mac, QString *why)
    {
        if (!logInTo(ip, why))
            return QString();
        site.clearEvents();
        ModalAnswerer answerer;
        answerer.queue(QStringLiteral("Tak"));
        answerer.queue(QStringLiteral("OK"));
        field<QCheckBox>("checkBox_enableDHCP")->setChecked(true);
        QTest::mouseClick(field<QPushButton>("pushButton_sendConfig"), Qt::LeftButton);
        const QString leased = comeBack(site, mac, why);
        if (leased.isEmpty())
            return QString();
        if (!field<QCheckBox>("checkBox_enableDHCP")->isChecked() ||
            field<QLineEdit>("lineEdit_IPAddress")->isEnabled())
            return failed(why, QStringLiteral("the panel does not show DHCP on"));
        return leased;
    }

    // "Zapisz domyślne": the camera comes back with DHCP on and the public DNS servers.
    // *seen gets the boxes the user saw.
    QString resetToDefaults(NetnsSite &site, const QString &ip, const QString &mac, QString *why,
                            QList<ModalAnswerer::Seen> *seen = nullptr)
    {
        if (!logInTo(ip, why))
            return QString();
        site.clearEvents();
        ModalAnswerer answerer;
        answerer.queue(QStringLiteral("Tak"));
        answerer.queue(QStringLiteral("OK"));
        QTest::mouseClick(field<QPushButton>("pushButton_defaultConfig"), Qt::LeftButton);
        const QString leased = comeBack(site, mac, why);
        if (seen)
            *seen = answerer.seen();
        if (leased.isEmpty())
            return QString();
        if (answerer.seen().size() < 2 || answerer.seen().at(1).title != QStringLiteral("Przywrócono pomyślnie"))
            return failed(why, QStringLiteral("no \"Przywrócono pomyślnie\" notice"));
        if (field<QLineEdit>("lineEdit_DNS_main")->text() != QStringLiteral("8.8.8.8") ||
            field<QLineEdit>("lineEdit_DNS_2")->text() != QStringLiteral("8.8.4.4") ||
            !field<QCheckBox>("checkBox_enableDHCP")->isChecked())
            return failed(why, QStringLiteral("the panel does not show the defaults"));
        return leased;
    }

    MainConfigWindow *window = nullptr;

private:
    static QString failed(QString *why, const QString &reason)
    {
        *why = reason;
        return QString();
    }
    bool logInTo(const QString &ip, QString *why)
    {
        if (clickRow(ip) && QTest::qWaitFor([&] { return connectedTo(ip); }, 10000))
            return true;
        *why = QStringLiteral("no session with ") + ip;
        return false;
    }
    // The camera's restart, and the window logged in to it where it came back.
    QString comeBack(NetnsSite &site, const QString &mac, QString *why)
    {
        const QString back = site.waitForEvent(QStringLiteral("camera-back"), {QStringLiteral("mac=") + mac}, 20000);
        if (back.isEmpty())
            return failed(why, QStringLiteral("the camera did not come back"));
        const QString address = addressIn(back);
        if (!QTest::qWaitFor([&] { return connectedTo(address) && windowFree(); }, 20000))
            return failed(why, QStringLiteral("not logged in again at ") + address);
        return address;
    }
};
