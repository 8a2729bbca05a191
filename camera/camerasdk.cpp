/*
 * Routes every H264_DVR_* call to one backend: the one installed with setCameraSdkBackend, or else
 * a default chosen once per process. On Windows the default is the vendor backend when it loaded
 * and KDC_CAMERA_SDK is not "network"; otherwise it is the built-in network backend. The free
 * functions keep no state of their own, so swapping the backend takes effect on the next call.
 */
#include "camera/camerasdk.h"
#include "camera/networkcamerasdk.h"
#ifdef Q_OS_WIN
#include "camera/vendorcamerasdk.h"
#endif

#include <QString>

#include <atomic>

CameraSdkBackend::~CameraSdkBackend() = default;

namespace {

// The installed backend, not owned; null means the default is used. It is atomic so that a store
// on one thread is seen by loads on others.
std::atomic<CameraSdkBackend *> g_installed{nullptr};

CameraSdkBackend *defaultBackend()
{
    // The lambda runs once, in a thread-safe static initialiser, so the environment is read once
    // and later changes to KDC_CAMERA_SDK have no effect. The function-local backends live until
    // the program exits.
    static CameraSdkBackend *const chosen = []() -> CameraSdkBackend * {
        static NetworkCameraSdk network;
#ifdef Q_OS_WIN
        const QString wanted = qEnvironmentVariable("KDC_CAMERA_SDK");
        if (wanted != QLatin1String("network")) {
            // Constructed only when the choice gets this far. If it does not load, the network
            // backend is used instead.
            static VendorCameraSdk vendor;
            if (vendor.isLoaded())
                return &vendor;
        }
#endif
        return &network;
    }();
    return chosen;
}

} // namespace

CameraSdkBackend *cameraSdkBackend()
{
    CameraSdkBackend *b = g_installed.load();
    return b ? b : defaultBackend();
}

void setCameraSdkBackend(CameraSdkBackend *backend)
{
    g_installed.store(backend);
}

// An installed backend always counts as the maker's library. Otherwise the result is true only
// when the default is not the network backend.
bool cameraSdkMakerLibraryPresent()
{
    if (g_installed.load())
        return true;
    return dynamic_cast<NetworkCameraSdk *>(defaultBackend()) == nullptr;
}

long H264_DVR_Init(fDisConnect cbDisConnect, unsigned long dwUser)
{
    return cameraSdkBackend()->init(cbDisConnect, dwUser);
}

bool H264_DVR_Cleanup()
{
    return cameraSdkBackend()->cleanup();
}

long H264_DVR_LastErrorCode()
{
    return cameraSdkBackend()->lastError();
}

bool H264_DVR_SetConnectionTime(long nWaitTime, long nTryTimes)
{
    return cameraSdkBackend()->setConnectionTime(nWaitTime, nTryTimes);
}

long H264_DVR_Login(const char *sDVRIP, unsigned short wDVRPort, const char *sUserName, const char *sPassword,
                    H264_DVR_DEVICEINFO *lpDeviceInfo, int *error, int socketType)
{
    return cameraSdkBackend()->login(sDVRIP, wDVRPort, sUserName, sPassword, lpDeviceInfo, error, socketType);
}

long H264_DVR_Logout(long lLoginID)
{
    return cameraSdkBackend()->logout(lLoginID);
}

long H264_DVR_ReadDevConfig(long lLoginID, unsigned long dwCommand, int nChannelNO, char *lpOutBuffer,
                            unsigned long dwOutBufferSize, unsigned long *lpBytesReturned, int waittime)
{
    return cameraSdkBackend()->readConfig(lLoginID, dwCommand, nChannelNO, lpOutBuffer, dwOutBufferSize,
                                          lpBytesReturned, waittime);
}

long H264_DVR_SetDevConfig(long lLoginID, unsigned long dwCommand, int nChannelNO, const char *lpInBuffer,
                           unsigned long dwInBufferSize, int waittime)
{
    return cameraSdkBackend()->writeConfig(lLoginID, dwCommand, nChannelNO, lpInBuffer, dwInBufferSize, waittime);
}

bool H264_DVR_DeviceControl(long lLoginID, int type, int waittime)
{
    return cameraSdkBackend()->deviceControl(lLoginID, type, waittime);
}
