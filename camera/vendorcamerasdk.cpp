#include "camera/vendorcamerasdk.h"

#ifdef Q_OS_WIN

#include "camera/cameralogging.h"

#include <QByteArray>

#include <cstring>
#include <vector>

#include <windows.h>

namespace {

// Ordinals of the library's exports.
enum Ordinal : WORD {
    OrdInit = 1,
    OrdCleanup = 2,
    OrdLastError = 3,
    OrdConnectTime = 4,
    OrdLogin = 5,
    OrdLogout = 7,
    OrdRead = 11,
    OrdWrite = 12,
    OrdControl = 39,
};

// The library fills its own device-information record, whose full size is not ours to
// know; it writes into a generous scratch area and the tool keeps the bytes it uses.
constexpr size_t DeviceInfoScratch = 16384;

template <typename Fn> Fn resolve(HMODULE module, WORD ordinal)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void *>(::GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

} // namespace

VendorCameraSdk::VendorCameraSdk()
{
    HMODULE module = ::LoadLibraryW(L"NetSDK.dll");
    if (!module) {
        qCWarning(lcCamera) << "VendorCameraSdk : NetSDK.dll not loaded, error" << ::GetLastError();
        return;
    }
    m_init = resolve<InitFn>(module, OrdInit);
    m_cleanup = resolve<CleanupFn>(module, OrdCleanup);
    m_lastError = resolve<LastErrorFn>(module, OrdLastError);
    m_connectTime = resolve<ConnectTimeFn>(module, OrdConnectTime);
    m_login = resolve<LoginFn>(module, OrdLogin);
    m_logout = resolve<LogoutFn>(module, OrdLogout);
    m_read = resolve<ReadFn>(module, OrdRead);
    m_write = resolve<WriteFn>(module, OrdWrite);
    m_control = resolve<ControlFn>(module, OrdControl);
    if (!m_init || !m_cleanup || !m_lastError || !m_connectTime || !m_login || !m_logout || !m_read || !m_write ||
        !m_control) {
        qCWarning(lcCamera) << "VendorCameraSdk : NetSDK.dll lacks an export the tool needs";
        ::FreeLibrary(module);
        return;
    }
    m_module = module;
    m_loaded = true;
}

VendorCameraSdk::~VendorCameraSdk()
{
    // The library may still run threads of its own; it stays loaded until the process
    // ends rather than being unloaded under them.
}

long VendorCameraSdk::init(fDisConnect callback, unsigned long userValue)
{
    return m_loaded ? m_init(callback, userValue) : CameraSdk::ErrorNotInitialised;
}

bool VendorCameraSdk::cleanup()
{
    return m_loaded && m_cleanup();
}

long VendorCameraSdk::lastError()
{
    return m_loaded ? m_lastError() : CameraSdk::ErrorNotInitialised;
}

bool VendorCameraSdk::setConnectionTime(long waitMs, long tries)
{
    return m_loaded && m_connectTime(waitMs, tries);
}

long VendorCameraSdk::login(const char *ip, quint16 port, const char *userName, const char *password,
                            H264_DVR_DEVICEINFO *deviceInfo, int *error, int socketType)
{
    if (!m_loaded || !ip || !userName || !password) {
        if (error)
            *error = CameraSdk::ErrorNotInitialised;
        return 0;
    }
    // Writable copies: the library's prototypes take non-const text.
    QByteArray ipCopy(ip), userCopy(userName), passwordCopy(password);
    std::vector<unsigned char> scratch(DeviceInfoScratch, 0);
    const long id =
        m_login(ipCopy.data(), port, userCopy.data(), passwordCopy.data(), scratch.data(), error, socketType);
    if (deviceInfo)
        std::memcpy(deviceInfo->bytes, scratch.data(), sizeof(deviceInfo->bytes));
    return id;
}

long VendorCameraSdk::logout(long loginId)
{
    return m_loaded ? m_logout(loginId) : 0;
}

long VendorCameraSdk::readConfig(long loginId, unsigned long command, int channel, char *outBuffer,
                                 unsigned long bufferSize, unsigned long *bytesReturned, int timeoutMs)
{
    if (!m_loaded)
        return 0;
    unsigned long returned = 0;
    const long result = m_read(loginId, command, channel, outBuffer, bufferSize, &returned, timeoutMs);
    if (bytesReturned)
        *bytesReturned = returned;
    return result;
}

long VendorCameraSdk::writeConfig(long loginId, unsigned long command, int channel, const char *inBuffer,
                                  unsigned long bufferSize, int timeoutMs)
{
    if (!m_loaded)
        return CameraSdk::ErrorNotInitialised;
    // The library does not write into the buffer; its prototype is simply not const.
    return m_write(loginId, command, channel, const_cast<char *>(inBuffer), bufferSize, timeoutMs);
}

bool VendorCameraSdk::deviceControl(long loginId, int action, int timeoutMs)
{
    return m_loaded && m_control(loginId, action, timeoutMs);
}

#endif // Q_OS_WIN
