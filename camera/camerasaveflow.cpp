/*
 * Saves the panel's network settings to a camera in a fixed order and reports, as an Outcome,
 * which notice to give and how to find the camera again. run first reads the camera's current
 * address settings, then writes DHCP, DNS and, only with fixed addresses, the address, each
 * through CameraDevice with TimeoutMs. Each write that asks for a restart sets one flag, and a
 * single restart is requested after all the writes. A failed read, or a refused DHCP or DNS write,
 * ends the run early.
 */
#include "camera/camerasaveflow.h"

#include "base/timings.h"
#include "camera/cameradevice.h"
#include "camera/cameralogging.h"

namespace {

// Maps each Result to its enumerator name for the log line. The empty string is reached only for a
// value outside the enum.
QString resultName(CameraSaveFlow::Result r)
{
    switch (r) {
    case CameraSaveFlow::Result::Saved:
        return QStringLiteral("Saved");
    case CameraSaveFlow::Result::Sent:
        return QStringLiteral("Sent");
    case CameraSaveFlow::Result::Failed:
        return QStringLiteral("Failed");
    case CameraSaveFlow::Result::ReadFailed:
        return QStringLiteral("ReadFailed");
    case CameraSaveFlow::Result::WriteFailed:
        return QStringLiteral("WriteFailed");
    }
    return QString();
}

// Used both by the failed read and by the final failure, so both log the same line with the
// deciding code.
void logFailedSave(long code)
{
    qCWarning(lcCamera) << "NetworkConfigWidget::setNetWorkConfigInfo : błąd w zapisie konf. do kamery : return"
                        << code;
}

} // namespace

// written prints as the integer value of the parts mask. restart prints as requested/restarted,
// e.g. 1/0 for a refused restart.
QString CameraSaveFlow::Outcome::toString() const
{
    return QStringLiteral("%1 %2 (%3) dhcp %4 written %5 restart %6/%7 reconnect %8 after %9 ms")
        .arg(resultName(result), cameraOutcomeName(error))
        .arg(code)
        .arg(dhcp ? 1 : 0)
        .arg(int(written))
        .arg(restartRequested ? 1 : 0)
        .arg(restarted ? 1 : 0)
        .arg(int(reconnect))
        .arg(reconnectDelayMs);
}

CameraSaveFlow::CameraSaveFlow(CameraDevice *device)
    : m_device(device)
{
}

CameraSaveFlow::Outcome CameraSaveFlow::run(const CameraNetworkSettings &settings)
{
    Outcome out;
    out.dhcp = settings.dhcp;

    // The camera's own settings as they are now: an address write changes only what the
    // panel owns and keeps the rest as the camera has it.
    CameraNetworkSettings current = settings;
    // A failed read stops before any write but still asks for reconnection after a restart, with
    // the slow delay. Error and code come from the device's last error.
    if (!m_device->readNetworkSettings(&current, CameraNetworkSettings::Address, TimeoutMs)) {
        out.result = Result::ReadFailed;
        out.error = m_device->lastError();
        out.code = m_device->lastErrorCode();
        out.reconnect = CameraReconnect::AfterRestart;
        out.reconnectDelayMs = timings().panelRebootSlowMs;
        logFailedSave(out.code);
        return out;
    }

    // Captures out by reference, sets WriteFailed with the write's outcome and code, and returns a
    // copy for the caller to return. written then holds only the parts that went through before
    // the failure.
    const auto writeFailed = [&out](const CameraWriteResult &r) {
        qCWarning(lcCamera) << "Error.SetConfigFail"
                            << "OneClick.Prompt";
        out.result = Result::WriteFailed;
        out.error = r.outcome;
        out.code = r.code;
        return out;
    };

    bool restartNeeded = false;
    CameraWriteResult r = m_device->writeNetworkSettings(settings, CameraNetworkSettings::Dhcp, TimeoutMs);
    if (r.restartNeeded)
        restartNeeded = true;
    else if (!r.notRefused())
        return writeFailed(r);
    // A part counts as written even when its write asked for a restart.
    out.written |= CameraNetworkSettings::Dhcp;
    r = m_device->writeNetworkSettings(settings, CameraNetworkSettings::Dns, TimeoutMs);
    if (r.restartNeeded)
        restartNeeded = true;
    else if (!r.notRefused())
        return writeFailed(r);
    out.written |= CameraNetworkSettings::Dns;

    // With DHCP on the camera takes its address from the DHCP server: only fixed
    // addresses are written.
    if (!settings.dhcp) {
        r = m_device->writeNetworkSettings(settings, CameraNetworkSettings::Address, TimeoutMs);
        // The address is marked written before its result is looked at, so a refused address still
        // appears in written.
        out.written |= CameraNetworkSettings::Address;
        if (r.restartNeeded)
            restartNeeded = true;
    }
    // An address the camera refused stays refused: a restart that applies the DHCP and
    // DNS writes must not turn it into a successful save.
    const bool addressRefused = !settings.dhcp && !r.ok() && r.outcome != CameraOutcome::Timeout;
    // Kept because the restart below overwrites r. With DHCP on, this is the DNS result and goes
    // unused, since addressRefused is then false. A timed-out address is not counted as refused,
    // so the save can still end as Sent.
    const CameraWriteResult addressResult = r;

    // One restart covers every write that asked for it. An accepted restart replaces r, so the
    // save is judged by the restart.
    if (restartNeeded) {
        out.restartRequested = true;
        const CameraWriteResult restart = m_device->restart(TimeoutMs);
        if (restart.ok()) {
            out.restarted = true;
            r = restart;
        } else {
            qCWarning(lcCamera) << "Error.RebootFail";
            // A refused restart is a failed save, whatever the reason the camera gave.
            r = {CameraOutcome::Refused, false, 0};
        }
    }
    // Example: a fixed address is refused while the DNS write asked for a restart. The restart is
    // accepted, yet r goes back to the address result, and the save ends as Failed.
    if (addressRefused)
        r = addressResult;

    out.error = r.outcome;
    out.code = r.code;
    // Saved with DHCP reconnects the default way after panelRebootMs; with a fixed address it
    // reconnects after a restart, after panelRebootAfterSaveMs. Sent makes the same reconnect
    // choice but always waits panelRebootMs. Failed always reconnects after a restart.
    if (r.ok()) {
        qCDebug(lcCamera) << "SaveSuccess"
                          << "OneClick.Prompt";
        out.result = Result::Saved;
        out.reconnect = settings.dhcp ? CameraReconnect::AfterDefault : CameraReconnect::AfterRestart;
        out.reconnectDelayMs = settings.dhcp ? timings().panelRebootMs : timings().panelRebootAfterSaveMs;
    } else if (r.outcome == CameraOutcome::Timeout) {
        out.result = Result::Sent;
        out.reconnect = settings.dhcp ? CameraReconnect::AfterDefault : CameraReconnect::AfterRestart;
        out.reconnectDelayMs = timings().panelRebootMs;
    } else {
        logFailedSave(r.code);
        out.result = Result::Failed;
        out.reconnect = CameraReconnect::AfterRestart;
        out.reconnectDelayMs = timings().panelRebootMs;
    }
    return out;
}
