#pragma once

#include "camera/camerablocks.h"

#include <QObject>

// The camera's per-channel image parameters: read them, set every channel's infrared-cut
// mode to its default, and write them back (part of the reset to defaults).
class CameraParametersManager : public QObject
{
    Q_OBJECT
public:
    explicit CameraParametersManager(QObject *parent = nullptr);

    static constexpr int TimeoutMs = 10000;
    // The infrared-cut mode the reset writes.
    static constexpr qint32 DefaultIrcutMode = 1;

    bool getCameraParas();
    void setDefaultIrcutMode();
    void setCameraPara();

    long loginId() const { return m_loginId; }
    int channelNum() const { return m_channelNum; }
    int typeIPC() const { return m_typeIPC; }
    // Whether the table holds a complete read.
    bool tableRead() const { return m_tableRead; }
    const vCameraParamAll &record(int channel) const { return cameraParaAll[channel]; }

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

    long m_loginId = 0;
    qint32 m_channelNum = 1;
    qint32 m_typeIPC = 0;
    vCameraParamAll cameraParaAll[CameraParams::MaxChannels];
    unsigned char m_header[CameraParams::HeaderSize];
    bool m_tableRead = false;
};
