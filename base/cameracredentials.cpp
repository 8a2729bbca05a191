/*
 * Finds and reads the camera account and passwords: settingsFilePath picks the INI file, load
 * reads group camera from it and lets each environment variable replace its key, and current keeps
 * one load for the whole process.
 */
#include "base/cameracredentials.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {
QString envOr(const char *name, const QString &fallback)
{
    // A variable that is set but empty still wins over the fallback, so an empty
    // KDC_CAMERA_PASSWORD gives an empty password.
    if (qEnvironmentVariableIsSet(name))
        return qEnvironmentVariable(name);
    return fallback;
}
} // namespace

QString CameraCredentials::settingsFilePath()
{
    if (qEnvironmentVariableIsSet("KDC_SETTINGS"))
        return qEnvironmentVariable("KDC_SETTINGS");
    const QString name = QStringLiteral("kvarel-device-config.ini");
    // Without an application object applicationDirPath cannot be asked, so the working directory
    // is used instead.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString besideProgram = QDir(dir).filePath(name);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    // An installed program lives in a folder nobody writes to: the user's configuration
    // folder (then the system's, /etc/xdg) holds the file instead.
    const QString configured = QStandardPaths::locate(QStandardPaths::ConfigLocation, name);
    // When no file exists anywhere, the path beside the program comes back; QSettings then finds
    // nothing and load uses its built-in defaults.
    return configured.isEmpty() ? besideProgram : configured;
}

CameraCredentials CameraCredentials::load()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("camera"));
    CameraCredentials c;
    c.account =
        envOr("KDC_CAMERA_ACCOUNT", settings.value(QStringLiteral("account"), QStringLiteral("kvarel")).toString());
    c.defaultPassword = envOr("KDC_CAMERA_PASSWORD",
                              settings.value(QStringLiteral("defaultPassword"), QStringLiteral("%Tz8!m")).toString());
    c.secondPassword = envOr("KDC_CAMERA_SECOND_PASSWORD",
                             settings.value(QStringLiteral("secondPassword"), QStringLiteral("K_4?w}")).toString());
    return c;
}

const CameraCredentials &CameraCredentials::current()
{
    // Initialised once, on the first call, so later changes to the file or environment take effect
    // only in a new process.
    static const CameraCredentials credentials = load();
    return credentials;
}
