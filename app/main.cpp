#include "app/applogging.h"
#include "app/listmode.h"
#include "app/mainconfigwindow.h"
#include "app/screenshot.h"
#include "base/listoptions.h"
#include "base/logoutput.h"
#include "base/runmode.h"
#include "base/startoptions.h"
#include "base/translationlookup.h"
#include "widgets/deferredicons.h"

#include "kdcversion.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <QTranslator>

#ifdef Q_OS_WIN
// shellapi.h needs the declarations of windows.h before it.
#include <windows.h>

#include <shellapi.h>
#include <vector>
#endif

namespace {
void applyLocale(const QString &locale, QTranslator &translator)
{
    QLocale::setDefault(QLocale(locale));
    if (locale == QLatin1String("en_US")) {
        // A missing file leaves the Polish source texts in effect; not reported.
        loadTranslation(translator, QCoreApplication::applicationDirPath(),
                        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
        QCoreApplication::installTranslator(&translator);
    }
}

// The "-l=" options in order; without any, the system's language decides.
void applyLanguage(const QStringList &localeActions, QTranslator &translator)
{
    for (const QString &locale : localeActions)
        applyLocale(locale, translator);
    if (localeActions.isEmpty())
        applyLocale(localeForSystemLanguage(QLocale::languageToString(QLocale::system().language())), translator);
}

void setApplicationIdentity()
{
    QCoreApplication::setApplicationName(QStringLiteral("Kvarel Device Config"));
    QCoreApplication::setOrganizationName(QStringLiteral("Kvarel"));
    QCoreApplication::setApplicationVersion(kdcApplicationVersion());
}

// "--list": no window and no display, so no QApplication either.
int listDevices(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    setApplicationIdentity();
    const ListOptions options = ListMode::parse(QCoreApplication::arguments());
    routeListingDiagnostics(options.verbose);
    QTranslator translator;
    applyLanguage(options.localeActions, translator);
    return runDeviceListing(options);
}

bool listRequested(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return ListMode::requested(arguments);
}
} // namespace

int main(int argc, char *argv[])
{
    if (listRequested(argc, argv))
        return listDevices(argc, argv);
    LogOutput::install();
    qCDebug(lcApp) << "Entering main()";
    // Icons and pictures drawn with the screen's pixels on a scaled screen (QT_SCALE_FACTOR).
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The video area has a window of its own for the picture; the widgets beside it need
    // none (each is one more window to make and map as the program starts).
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    QApplication app(argc, argv);
    // The desktop's style; the dialogs' button icons come from the icon theme when first drawn.
    QApplication::setStyle(new DeferredDialogIconStyle);
    qCDebug(lcApp) << "Application created";

    QTranslator translator;
    setApplicationIdentity();

    setRunMode(RunMode::Normal);
    const StartOptions options = parseStartOptions(QCoreApplication::arguments());
    if (QCoreApplication::arguments().size() >= 2) {
        setRunMode(options.runMode);
        setVideoEnabled(options.videoEnabled);
    }
    applyLanguage(options.localeActions, translator);

    int result = 0;
    {
        MainConfigWindow window;
        qCDebug(lcApp) << "MainWindow created";
        window.show();
        qCDebug(lcApp) << "MainWindow shown";
        scheduleScreenshotFromEnvironment(&window);
        result = app.exec();
    }
    return result;
}

#ifdef Q_OS_WIN
// GUI entry: split the wide command line, convert every argument to the ANSI code page
// and hand them to main.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    int argc = 0;
    LPWSTR *wideArgv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!wideArgv)
        return -1;
    std::vector<std::vector<char>> storage(argc);
    std::vector<char *> argv(argc + 1, nullptr);
    for (int i = 0; i < argc; ++i) {
        const int size = WideCharToMultiByte(CP_ACP, 0, wideArgv[i], -1, nullptr, 0, nullptr, nullptr);
        storage[i].resize(size > 0 ? size : 1, '\0');
        if (size > 0)
            WideCharToMultiByte(CP_ACP, 0, wideArgv[i], -1, storage[i].data(), size, nullptr, nullptr);
        argv[i] = storage[i].data();
    }
    LocalFree(wideArgv);
    return main(argc, argv.data());
}
#endif
