/*
 * Stands in for a camera without any protocol. Each override appends a readable line to calls, and
 * where the interface passes a time-out it also appends that to timeouts. It then answers from the
 * public scripting fields that the test set beforehand. Writes of users and display settings
 * change those fields, so a later read returns what was written. Network writes are kept in
 * written, and their answers come from writeResults by part.
 */
#include "support/fakecameradevice.h"

// Names are always emitted in the order Address, Dns, Dhcp, Services, whatever the bit order. For
// example, Dns plus Address gives "Address|Dns", and zero gives an empty string.
QString FakeCameraDevice::partName(int parts)
{
    QStringList names;
    if (parts & CameraNetworkSettings::Address)
        names << QStringLiteral("Address");
    if (parts & CameraNetworkSettings::Dns)
        names << QStringLiteral("Dns");
    if (parts & CameraNetworkSettings::Dhcp)
        names << QStringLiteral("Dhcp");
    if (parts & CameraNetworkSettings::Services)
        names << QStringLiteral("Services");
    return names.join(QLatin1Char('|'));
}

CameraWriteResult FakeCameraDevice::answer(const QString &call, int timeoutMs, const CameraWriteResult &result)
{
    // Every write-style call funnels through here, so calls and timeouts stay the same length for
    // those calls; login and readNetworkSettings keep their own bookkeeping.
    calls << call;
    timeouts << timeoutMs;
    return noted(result);
}

bool FakeCameraDevice::login(const CameraLoginData &data, CameraDeviceInfo *out)
{
    // Login has no time-out parameter, so nothing is appended to timeouts here.
    calls << QStringLiteral("login %1:%2 %3").arg(data.address).arg(data.port).arg(data.user);
    // The logged-in state follows the script even on rejection, so a refused login also leaves
    // isLoggedIn false.
    m_loggedIn = loginAccepted;
    if (!loginAccepted) {
        setLastError(loginFailure, -1);
        return false;
    }
    setLastError(CameraOutcome::Ok, 1);
    // The device info is copied out only on success, and only when the caller asked for it.
    if (out)
        *out = info;
    return true;
}

CameraWriteResult FakeCameraDevice::logout()
{
    // The state is cleared before answering, so a second logout reports NotLoggedIn.
    const bool was = m_loggedIn;
    m_loggedIn = false;
    return answer(QStringLiteral("logout"), 0,
                  was ? CameraWriteResult{} : CameraWriteResult{CameraOutcome::NotLoggedIn, false, -1});
}

bool FakeCameraDevice::readNetworkSettings(CameraNetworkSettings *out, CameraNetworkSettings::Parts parts,
                                           int timeoutMs)
{
    calls << QStringLiteral("read ") + partName(int(parts));
    timeouts << timeoutMs;
    // On failure out is left untouched. On success it is overwritten with the whole scripted
    // settings, whatever parts were asked for; out must be non-null either way.
    if (readFails) {
        setLastError(readFailure, -2);
        return false;
    }
    *out = settings;
    setLastError(CameraOutcome::Ok, 1);
    return true;
}

CameraWriteResult FakeCameraDevice::writeNetworkSettings(const CameraNetworkSettings &s,
                                                         CameraNetworkSettings::Part part, int timeoutMs)
{
    // The settings are recorded even when the scripted answer is a failure, so written counts
    // attempts, not successes.
    written << s;
    // An unscripted part yields a default-constructed CameraWriteResult through QHash::value.
    // partName here always gets a single flag, such as "write Dhcp".
    return answer(QStringLiteral("write ") + partName(part), timeoutMs, writeResults.value(part));
}

CameraWriteResult FakeCameraDevice::restart(int timeoutMs)
{
    return answer(QStringLiteral("restart"), timeoutMs, restartResult);
}

bool FakeCameraDevice::readUsers(QList<CameraUser> *out, int timeoutMs)
{
    // The answer is discarded; reading users never fails in this fake.
    answer(QStringLiteral("readUsers"), timeoutMs, {});
    *out = users;
    return true;
}

CameraWriteResult FakeCameraDevice::addUser(const CameraUser &user, const QString &, int timeoutMs)
{
    // Appending makes the new user visible to a following readUsers. The password argument is
    // ignored.
    users << user;
    return answer(QStringLiteral("addUser ") + user.name, timeoutMs, {});
}

CameraWriteResult FakeCameraDevice::renameUser(const QString &oldName, const QString &newName, int timeoutMs)
{
    // Only logged: the users list keeps the old name.
    return answer(QStringLiteral("renameUser %1 %2").arg(oldName, newName), timeoutMs, {});
}

CameraWriteResult FakeCameraDevice::changePassword(const QString &userName, const QByteArray &, const QString &,
                                                   int timeoutMs)
{
    return answer(QStringLiteral("changePassword ") + userName, timeoutMs, {});
}

bool FakeCameraDevice::readDisplay(CameraDisplaySettings *out, int timeoutMs)
{
    answer(QStringLiteral("readDisplay"), timeoutMs, {});
    *out = display;
    return true;
}

CameraWriteResult FakeCameraDevice::writeDisplay(const CameraDisplaySettings &d, int timeoutMs)
{
    display = d;
    return answer(QStringLiteral("writeDisplay"), timeoutMs, {});
}

bool FakeCameraDevice::readImageSettings(int channelCount, QList<CameraImageSettings> *channels, int timeoutMs)
{
    answer(QStringLiteral("readImage %1").arg(channelCount), timeoutMs, {});
    channels->clear();
    // Channel numbers run from 0, each with an irCutMode of 0. A count of zero or less leaves the
    // list empty.
    for (int i = 0; i < channelCount; ++i)
        channels->append({i, 0});
    return true;
}

CameraWriteResult FakeCameraDevice::writeImageSettings(const CameraImageSettings &channel, int timeoutMs)
{
    return answer(QStringLiteral("writeImage %1=%2").arg(channel.channel).arg(channel.irCutMode), timeoutMs, {});
}

QString FakeCameraDevice::streamLink(const QString &address, const QString &user, const QString &) const
{
    return link + QStringLiteral("?host=%1&user=%2").arg(address, user.trimmed());
}
