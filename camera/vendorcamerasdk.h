#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "camera/camerasdk.h"

// The camera maker's library (NetSDK.dll), loaded at run time and called by ordinal.
// Only the operations this tool uses are resolved; if the library or any of them is
// missing, isLoaded() is false and the built-in network backend is used instead.
class VendorCameraSdk : public CameraSdkBackend
{
public:
    VendorCameraSdk();
    ~VendorCameraSdk() override;

    bool isLoaded() const { return m_loaded; }

    long init(fDisConnect callback, unsigned long userValue) override;
    bool cleanup() override;
    long lastError() override;
    bool setConnectionTime(long waitMs, long tries) override;
    long login(const char *ip, quint16 port, const char *userName, const char *password,
               H264_DVR_DEVICEINFO *deviceInfo, int *error, int socketType) override;
    long logout(long loginId) override;
    long readConfig(long loginId, unsigned long command, int channel, char *outBuffer, unsigned long bufferSize,
                    unsigned long *bytesReturned, int timeoutMs) override;
    long writeConfig(long loginId, unsigned long command, int channel, const char *inBuffer, unsigned long bufferSize,
                     int timeoutMs) override;
    bool deviceControl(long loginId, int action, int timeoutMs) override;

private:
    // The library's calling convention is the standard call of Win32; the integer types
    // are those of the Windows ABI (long and unsigned long are 32 bits there).
    using InitFn = long(__stdcall *)(fDisConnect, unsigned long);
    using CleanupFn = bool(__stdcall *)();
    using LastErrorFn = long(__stdcall *)();
    using ConnectTimeFn = bool(__stdcall *)(long, long);
    using LoginFn = long(__stdcall *)(char *, unsigned short, char *, char *, void *, int *, int);
    using LogoutFn = long(__stdcall *)(long);
    using ReadFn = long(__stdcall *)(long, unsigned long, int, char *, unsigned long, unsigned long *, int);
    using WriteFn = long(__stdcall *)(long, unsigned long, int, char *, unsigned long, int);
    using ControlFn = bool(__stdcall *)(long, int, int);

    void *m_module = nullptr;
    bool m_loaded = false;
    InitFn m_init = nullptr;
    CleanupFn m_cleanup = nullptr;
    LastErrorFn m_lastError = nullptr;
    ConnectTimeFn m_connectTime = nullptr;
    LoginFn m_login = nullptr;
    LogoutFn m_logout = nullptr;
    ReadFn m_read = nullptr;
    WriteFn m_write = nullptr;
    ControlFn m_control = nullptr;
};

#endif // Q_OS_WIN
