#pragma once

#include "camera/cameradevicetypes.h"

#include <QList>
#include <QObject>

class CameraDevice;
class SdkCameraDevice;

// The camera's per-channel image parameters: read them, set every channel's infrared-cut
// mode to its default, and write them back (part of the reset to defaults). It reaches the
// camera through a CameraDevice: one over the camera SDK of its own unless given another.
class CameraParametersManager : public QObject
{
    Q_OBJECT
public:
    explicit CameraParametersManager(QObject *parent = nullptr);

    static constexpr int TimeoutMs = 10000;
    // The infrared-cut mode the reset writes.
    static constexpr qint32 DefaultIrcutMode = CameraImageSettings::DefaultIrCutMode;

    // The camera the manager talks to (not owned); nullptr goes back to its own.
    void setCameraDevice(CameraDevice *device);

    bool getCameraParas();
    void setDefaultIrcutMode();
    void setCameraPara();

    long loginId() const { return m_loginId; }
    int channelNum() const { return m_channelNum; }
    int typeIPC() const { return m_typeIPC; }
    // Whether the table holds a complete read.
    bool tableRead() const { return m_tableRead; }
    // The settings of one channel of the table (0 <= channel < channels read).
    const CameraImageSettings &channelSettings(int channel) const { return cameraParaAll.at(channel); }

signals:
    void reboot();

public slots:
    void setLoginId(long loginId);
    void setChannelNum(long channelNum);
    void setTypeIPC(int type);

private slots:
    void emitReboot();

private:
    // Channels the table covers: the channel count limited to the table's room.
    int tableChannels() const;
    CameraDevice *device();

    CameraDevice *m_device = nullptr;
    SdkCameraDevice *m_ownDevice = nullptr;
    long m_loginId = 0;
    qint32 m_channelNum = 1;
    qint32 m_typeIPC = 0;
    QList<CameraImageSettings> cameraParaAll;
    bool m_tableRead = false;
};
