/*
 * Reads the camera's image-settings table, resets every channel's infrared-cut mode and writes the
 * table back, through a CameraDevice. The session id and channel count arrive through slots before
 * use. getCameraParas must succeed before the other two calls do anything, and setDefaultIrcutMode
 * is meant to run between the read and setCameraPara.
 */
#include "camera/cameraparametersmanager.h"

#include "camera/cameralogging.h"
#include "camera/sdkcameradevice.h"

CameraParametersManager::CameraParametersManager(QObject *parent)
    : QObject(parent)
{
    // Parented to the manager, so it lives as long as the manager does.
    m_ownDevice = new SdkCameraDevice(this);
    m_device = m_ownDevice;
}

void CameraParametersManager::setCameraDevice(CameraDevice *device)
{
    m_device = device ? device : m_ownDevice;
}

// Hands the current session id to the device before each use, but only when the device is an
// SdkCameraDevice; other devices keep their own session.
CameraDevice *CameraParametersManager::device()
{
    if (auto *sdk = qobject_cast<SdkCameraDevice *>(m_device))
        sdk->setLoginId(m_loginId);
    return m_device;
}

void CameraParametersManager::setLoginId(long loginId)
{
    m_loginId = loginId;
}

void CameraParametersManager::setChannelNum(long channelNum)
{
    // Clamped so a long fits the qint32 field: 5000000000 becomes 2147483647, and anything below
    // -1 becomes -1.
    m_channelNum = qint32(qBound<long>(-1, channelNum, 0x7FFFFFFF));
}

void CameraParametersManager::setTypeIPC(int type)
{
    m_typeIPC = type;
}

void CameraParametersManager::emitReboot()
{
    emit reboot();
}

int CameraParametersManager::tableChannels() const
{
    // A channel count of -1 or 0 gives 0 channels; a count above MaxChannels is cut to
    // MaxChannels.
    return qBound(0, m_channelNum, CameraParams::MaxChannels);
}

bool CameraParametersManager::getCameraParas()
{
    // A login id of 0 means no session, so nothing is read.
    if (m_loginId == 0)
        return false;
    // Cleared first, so a failed read also stops a later write of the previous table.
    m_tableRead = false;
    // A table that did not arrive whole is never written back: the read fails as a whole.
    QList<CameraImageSettings> channels;
    if (!device()->readImageSettings(tableChannels(), &channels, TimeoutMs))
        return false;
    // The stored table is replaced only after a complete read.
    cameraParaAll = channels;
    m_tableRead = true;
    return true;
}

void CameraParametersManager::setDefaultIrcutMode()
{
    if (m_loginId == 0 || !m_tableRead || m_channelNum < 1)
        return;
    for (CameraImageSettings &channel : cameraParaAll)
        channel.irCutMode = DefaultIrcutMode;
}

void CameraParametersManager::setCameraPara()
{
    if (m_loginId == 0 || !m_tableRead)
        return;
    CameraDevice *camera = device();
    // With channelNum 4 and 3 entries read, only 3 channels are written.
    const int channels = qMin(tableChannels(), cameraParaAll.size());
    bool restart = false;
    int written = 0;
    for (; written < channels; ++written) {
        const CameraWriteResult result = camera->writeImageSettings(cameraParaAll.at(written), TimeoutMs);
        // A camera that answers without taking the channel gets no further channels.
        if (result.outcome == CameraOutcome::Unconfirmed)
            break;
        if (result.restartNeeded)
            restart = true;
    }
    // The restart comes once, after the last channel, if any channel asked for one.
    if (written == channels) {
        if (restart)
            camera->restart(TimeoutMs);
        else
            qCDebug(lcCamera) << "CameraParametersManager::setCameraPara : SaveSuccess";
    } else {
        qCWarning(lcCamera) << "CameraParametersManager::setCameraPara : SetConfigFail";
    }
}
