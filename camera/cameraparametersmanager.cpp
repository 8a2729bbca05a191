#include "camera/cameraparametersmanager.h"

#include "base/logging.h"
#include "camera/camerasdk.h"

#include <cstring>

CameraParametersManager::CameraParametersManager(QObject *parent)
    : QObject(parent)
{
    std::memset(cameraParaAll, 0, sizeof(cameraParaAll));
    std::memset(m_header, 0, sizeof(m_header));
}

void CameraParametersManager::setLoginId(long loginId)
{
    m_loginId = loginId;
}

void CameraParametersManager::setChannelNum(long channelNum)
{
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
    return qBound(0, m_channelNum, CameraParams::MaxChannels);
}

bool CameraParametersManager::getCameraParas()
{
    if (m_loginId == 0)
        return false;
    m_tableRead = false;
    unsigned long returned = 0;
    long result =
        H264_DVR_ReadDevConfig(m_loginId, CameraSdk::CmdCameraParamHeader, -1, reinterpret_cast<char *>(m_header),
                               CameraParams::HeaderSize, &returned, TimeoutMs);
    if (result == 0 || returned != CameraParams::HeaderSize)
        return false;
    const int channels = tableChannels();
    for (int i = 0; i < channels; ++i) {
        returned = 0;
        result = H264_DVR_ReadDevConfig(m_loginId, CameraSdk::CmdCameraParams, i,
                                        reinterpret_cast<char *>(cameraParaAll[i].bytes), CameraParams::RecordSize,
                                        &returned, TimeoutMs);
        if (result == 0 || returned != CameraParams::RecordSize) {
            qCDebug(lcCamera) << "CameraParametersManager::getCameraParas : if : cameraParaAll.vCameraParamAll[" << i
                              << "].ircut_mode" << cameraParaAll[i].ircut_mode();
            qCDebug(lcCamera) << "CameraParametersManager::getCameraParas : Error ?";
            // A record that did not arrive whole must never be written back: the read fails.
            return false;
        }
        qCDebug(lcCamera) << "CameraParametersManager::getCameraParas : else : cameraParaAll.vCameraParamAll[" << i
                          << "].ircut_mode" << cameraParaAll[i].ircut_mode();
        qCDebug(lcCamera) << "CameraParametersManager::getCameraParas : Error.EquipmentParametersToFail";
    }
    m_tableRead = result > 0;
    return m_tableRead;
}

void CameraParametersManager::setDefaultIrcutMode()
{
    if (m_loginId == 0 || !m_tableRead || m_channelNum < 1)
        return;
    const int channels = tableChannels();
    for (int i = 0; i < channels; ++i)
        cameraParaAll[i].setIrcut_mode(DefaultIrcutMode);
}

void CameraParametersManager::setCameraPara()
{
    if (m_loginId == 0 || !m_tableRead)
        return;
    const int channels = tableChannels();
    bool restart = false;
    int written = 0;
    for (; written < channels; ++written) {
        const long result = H264_DVR_SetDevConfig(m_loginId, CameraSdk::CmdCameraParams, written,
                                                  reinterpret_cast<const char *>(cameraParaAll[written].bytes),
                                                  CameraParams::RecordSize, TimeoutMs);
        if (result == 0)
            break;
        if (result == CameraSdk::RestartNeeded)
            restart = true;
    }
    if (written == channels) {
        if (restart)
            H264_DVR_DeviceControl(m_loginId, CameraSdk::ControlRestart, TimeoutMs);
        else
            qCDebug(lcCamera) << "CameraParametersManager::setCameraPara : SaveSuccess";
    } else {
        qCDebug(lcCamera) << "CameraParametersManager::setCameraPara : SetConfigFail";
    }
}
