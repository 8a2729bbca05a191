#pragma once

#include "camera/camerablocks.h"
#include "camera/cameraprotocol.h"

#include <QtGlobal>

// The camera SDK as this tool calls it: start-up and clean-up, login and logout, last
// error, connection time, configuration read and write by command number, and device
// control. Every call blocks the calling thread for at most its own time-out.
//
// The calls go to one backend: the built-in network backend (our own protocol over TCP,
// docs/camera-protocol.md), the maker's library on Windows, or a scripted fake in tests.

#if defined(Q_OS_WIN) && !defined(Q_OS_WIN64)
#define KDC_SDK_CALL __stdcall
#else
#define KDC_SDK_CALL
#endif

// Called when a session's connection drops; may run on a thread of the SDK's own.
typedef void(KDC_SDK_CALL *fDisConnect)(long lLoginID, char *pchDVRIP, long nDVRPort, unsigned long dwUser);

// The operations a backend provides; the free functions below forward to the current one.
class CameraSdkBackend
{
public:
    virtual ~CameraSdkBackend();

    virtual long init(fDisConnect callback, unsigned long userValue) = 0;
    virtual bool cleanup() = 0;
    virtual long lastError() = 0;
    virtual bool setConnectionTime(long waitMs, long tries) = 0;
    virtual long login(const char *ip, quint16 port, const char *userName, const char *password,
                       H264_DVR_DEVICEINFO *deviceInfo, int *error, int socketType) = 0;
    virtual long logout(long loginId) = 0;
    virtual long readConfig(long loginId, unsigned long command, int channel, char *outBuffer, unsigned long bufferSize,
                            unsigned long *bytesReturned, int timeoutMs) = 0;
    virtual long writeConfig(long loginId, unsigned long command, int channel, const char *inBuffer,
                             unsigned long bufferSize, int timeoutMs) = 0;
    virtual bool deviceControl(long loginId, int action, int timeoutMs) = 0;
};

// The backend the free functions use. By default: on Windows the maker's library when
// it loads, otherwise (and everywhere else) the built-in network backend; the environment
// variable KDC_CAMERA_SDK ("network" or "vendor") chooses explicitly. (Its third value,
// "onvif", is the camera session's: it puts every camera on ONVIF instead of this SDK.)
CameraSdkBackend *cameraSdkBackend();
// Replaces the backend (not owned; nullptr restores the default). Tests install a fake.
void setCameraSdkBackend(CameraSdkBackend *backend);
// Whether the maker's own library answers the calls (on Windows, where it loads; or a
// backend installed in its place), rather than our network backend.
bool cameraSdkMakerLibraryPresent();

// Start-up: remembers the disconnect callback and its user value.
long H264_DVR_Init(fDisConnect cbDisConnect, unsigned long dwUser);
bool H264_DVR_Cleanup();
// The code of the last failure (0 after a call that succeeded).
long H264_DVR_LastErrorCode();
// Connection wait per attempt (ms) and number of attempts for logins.
bool H264_DVR_SetConnectionTime(long nWaitTime, long nTryTimes);
// Login id > 0 on success; otherwise 0 (or below) with *error set.
long H264_DVR_Login(const char *sDVRIP, unsigned short wDVRPort, const char *sUserName, const char *sPassword,
                    H264_DVR_DEVICEINFO *lpDeviceInfo, int *error, int socketType);
long H264_DVR_Logout(long lLoginID);
// Non-zero on success; *lpBytesReturned is the length the camera sent, which may differ
// from the buffer size (never more than the buffer is written).
long H264_DVR_ReadDevConfig(long lLoginID, unsigned long dwCommand, int nChannelNO, char *lpOutBuffer,
                            unsigned long dwOutBufferSize, unsigned long *lpBytesReturned, int waittime);
// > 0 success; CameraSdk::RestartNeeded accepted, applies after a restart; else failure.
long H264_DVR_SetDevConfig(long lLoginID, unsigned long dwCommand, int nChannelNO, const char *lpInBuffer,
                           unsigned long dwInBufferSize, int waittime);
// True when the camera accepted the action (CameraSdk::ControlRestart).
bool H264_DVR_DeviceControl(long lLoginID, int type, int waittime);
