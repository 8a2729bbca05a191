/*
 * Resets a camera to the tool's defaults in two stages and reports the result as an Outcome,
 * without asking or showing anything. run calls resetDisplayAndImage first and goes on to
 * resetNetwork only when that stage reports Restored. Both stages work through the CameraDevice,
 * AccountsManager and CameraParametersManager given to the constructor. After a call fails, they
 * read the device's last error straight away, so no other device call may come in between. Each
 * restart request goes through restartCamera, which counts it in restartRequests.
 */
#include "camera/cameraresetflow.h"

#include "base/cameracredentials.h"
#include "base/timings.h"
#include "camera/accountsmanager.h"
#include "camera/cameradevice.h"
#include "camera/cameralogging.h"
#include "camera/cameraparametersmanager.h"

namespace {

// Maps each Result to its enumerator name for the log line. The empty string after the switch is
// reached only for a value outside the enum.
QString resultName(CameraResetFlow::Result r)
{
    switch (r) {
    case CameraResetFlow::Result::Restored:
        return QStringLiteral("Restored");
    case CameraResetFlow::Result::DisplayReadFailed:
        return QStringLiteral("DisplayReadFailed");
    case CameraResetFlow::Result::DisplayWriteFailed:
        return QStringLiteral("DisplayWriteFailed");
    case CameraResetFlow::Result::NetworkFailed:
        return QStringLiteral("NetworkFailed");
    }
    return QString();
}

} // namespace

QString CameraResetFlow::Outcome::toString() const
{
    // Builds one log line: both names, the deciding code, the flags as 0 or 1, the restart count,
    // and the reconnect mode as its integer value. The first arg fills %1 and %2 together; the
    // rest fill %3 to %9 in order.
    return QStringLiteral("%1 %2 (%3) image %4 account %5 password %6 restarts %7 reconnect %8 after %9 ms")
        .arg(resultName(result), cameraOutcomeName(error))
        .arg(code)
        .arg(imageDefaultsWritten ? 1 : 0)
        .arg(accountAdded ? 1 : 0)
        .arg(passwordChanged ? 1 : 0)
        .arg(restartRequests)
        .arg(int(reconnect))
        .arg(reconnectDelayMs);
}

// Stores the pointers as given. Each stage dereferences them without a check, so they must be
// non-null and must outlive the flow.
CameraResetFlow::CameraResetFlow(CameraDevice *device, AccountsManager *accounts, CameraParametersManager *parameters,
                                 long loginId)
    : m_device(device)
    , m_accounts(accounts)
    , m_parameters(parameters)
    , m_loginId(loginId)
{
}

QString CameraResetFlow::defaultTitle()
{
    return QStringLiteral("Kvarel VKA.IP");
}

// Changes only the local settings object; nothing reaches the camera here. The old host name is
// logged before defaultTitle() replaces it.
void CameraResetFlow::prepareDefaultNetworkConfig(CameraNetworkSettings *settings)
{
    settings->primaryDns = QHostAddress(QStringLiteral("8.8.8.8"));
    settings->secondaryDns = QHostAddress(QStringLiteral("8.8.4.4"));
    settings->dhcp = true;
    qCDebug(lcCamera).noquote() << "NetworkConfigWidget::prepareDefaultNetworkConfig : old host name :"
                                << settings->hostName;
    settings->hostName = defaultTitle();
}

// A stage that stops returns its outcome unchanged, so a failed display step never touches
// accounts or the network. resetNetwork starts from a fresh Outcome, so the three image and
// display flags of the first stage are copied into it.
CameraResetFlow::Outcome CameraResetFlow::run(CameraNetworkSettings *settings, const QString &loginPassword)
{
    const Outcome first = resetDisplayAndImage();
    if (first.result != Result::Restored)
        return first;
    Outcome out = resetNetwork(settings, loginPassword);
    out.imageDefaultsWritten = first.imageDefaultsWritten;
    out.imageNotSupported = first.imageNotSupported;
    out.displayNotSupported = first.displayNotSupported;
    return out;
}

CameraResetFlow::Outcome CameraResetFlow::resetDisplayAndImage()
{
    Outcome out;
    // Image defaults are written only when the current camera parameters could be read. A
    // NotSupported read is recorded; any other failed read sets no flag, and the reset goes on
    // either way.
    if (m_parameters->getCameraParas()) {
        m_parameters->setDefaultIrcutMode();
        m_parameters->setCameraPara();
        out.imageDefaultsWritten = true;
    } else if (m_device->lastError() == CameraOutcome::NotSupported) {
        out.imageNotSupported = true;
    }

    // lastError is checked right after the failed read, before any other device call could replace
    // it.
    if (!m_accounts->getGuiInfo(m_loginId)) {
        // A camera without a display to set is reset all the same; the outcome says so.
        if (m_device->lastError() == CameraOutcome::NotSupported) {
            out.displayNotSupported = true;
            return out;
        }
        out.result = Result::DisplayReadFailed;
        out.error = m_device->lastError();
        out.code = m_device->lastErrorCode();
        return out;
    }
    m_accounts->setShowTime(false);
    m_accounts->setShowTitle(false);
    m_accounts->setChannelTitle(defaultTitle().toUtf8());
    // Only a return of exactly 1 counts as success. For example, 0 with a last error other than
    // NotSupported gives DisplayWriteFailed with Unconfirmed and code 0, while any other value
    // gives Refused with that value as the code.
    const int r = m_accounts->setGuiSettings();
    qCDebug(lcCamera) << "NetworkConfigWidget::setDefaultConfiguration : saveGuiSettingds return =" << r;
    if (r != 1 && m_device->lastError() == CameraOutcome::NotSupported) {
        out.displayNotSupported = true;
    } else if (r != 1) {
        out.result = Result::DisplayWriteFailed;
        out.error = r == 0 ? CameraOutcome::Unconfirmed : CameraOutcome::Refused;
        out.code = r;
    }
    // Result is still the default Restored here and reconnect is still None, which tells run that
    // the network part may follow.
    return out;
}

// Counts the request before sending it, so a refused restart still shows in restartRequests. The
// return only says whether the camera accepted; the caller decides what that means.
bool CameraResetFlow::restartCamera(Outcome *out)
{
    ++out->restartRequests;
    const bool accepted = m_device->restart(TimeoutMs).ok();
    if (accepted)
        qCDebug(lcCamera) << "NetworkConfigWidget::setDefaultNetWorkConfigInfo : Camera rebooted";
    else
        qCWarning(lcCamera) << "Error.RebootFail";
    return accepted;
}

CameraResetFlow::Outcome CameraResetFlow::resetNetwork(CameraNetworkSettings *settings, const QString &loginPassword)
{
    Outcome out;
    const CameraCredentials &credentials = CameraCredentials::current();
    // The default account is what the tool logs in with in normal mode; a camera that has
    // it keeps its accounts and passwords as they are.
    if (!m_accounts->hasAccount(credentials.account)) {
        // The flags record that these calls were made, whatever the camera answered to them.
        m_accounts->addUserToCamera(credentials.account, credentials.defaultPassword);
        out.accountAdded = true;
        // The session's account gets the second password (its stored form on the wire).
        if (loginPassword != credentials.secondPassword) {
            m_accounts->changePassword(credentials.secondPassword);
            out.passwordChanged = true;
        }
    }

    // From here the settings object holds the defaults that the two writes below send.
    prepareDefaultNetworkConfig(settings);

    bool restartNeeded = false;
    // When the DNS write asks for a restart, one is requested at once. restartNeeded also stays
    // set, so another restart is requested after the DHCP write.
    CameraWriteResult r = m_device->writeNetworkSettings(*settings, CameraNetworkSettings::Dns, TimeoutMs);
    if (r.restartNeeded) {
        restartNeeded = true;
        restartCamera(&out);
    } else if (!r.notRefused()) {
        // The DNS servers are not worth stopping for: the reset goes on.
        qCWarning(lcCamera) << "Error.SetConfigFail"
                            << "OneClick.Prompt";
    }

    r = m_device->writeNetworkSettings(*settings, CameraNetworkSettings::Dhcp, TimeoutMs);
    // Only a DHCP write refused without a restart request ends the reset as NetworkFailed; a
    // restart request counts as accepted.
    if (!r.notRefused() && !r.restartNeeded) {
        qCWarning(lcCamera) << "NetworkConfigWidget::setDefaultNetWorkConfigInfo Error.SetDHCPConfigFail";
        out.result = Result::NetworkFailed;
        out.error = r.outcome;
        out.code = r.code;
        return out;
    }
    // If either write asked for a restart, the result now rests on the restart alone and replaces
    // the DHCP write's result. Accepted becomes Ok with code 1; refused becomes Refused with code
    // 0.
    if (r.restartNeeded || restartNeeded) {
        if (restartCamera(&out))
            r = {CameraOutcome::Ok, false, 1};
        else
            r = {CameraOutcome::Refused, false, 0};
    }

    // Reconnect and its delay are set only on success, so a failed reset leaves reconnect as None.
    out.error = r.outcome;
    out.code = r.code;
    if (r.ok()) {
        out.result = Result::Restored;
        out.reconnect = CameraReconnect::AfterDefault;
        out.reconnectDelayMs = timings().panelRebootSlowMs;
    } else {
        out.result = Result::NetworkFailed;
    }
    return out;
}
