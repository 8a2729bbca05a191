/*
 * Implements a CameraDevice that talks to an ONVIF camera through SOAP calls made by a SoapClient
 * it owns. login must succeed before almost every other call, which otherwise refuses with
 * NotLoggedIn. It clears the state of any earlier session, matches the camera's clock (retrying
 * while the camera refuses connections), finds the media and imaging service addresses, reads the
 * identity and network interface, and keeps the first media profile's tokens and stream link. Each
 * later call sets the client time-out and turns the ONVIF Status into a CameraOutcome and a
 * numeric code, which are recorded as the device's last error. Interface writes remember the last
 * change sent, display writes add, change or delete OSDs, and account changes refresh the stream
 * link.
 */
#include "camera/onvifcameradevice.h"

#include "camera/camerablocks.h"
#include "camera/cameralogging.h"
#include "onvif/imaging.h"
#include "onvif/soapclient.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

using namespace ONVIF;

namespace {

// Pause between two login attempts at a camera that refuses connections.
constexpr int LoginRetryPauseMs = 500;
// The time-out of the calls of a login.
constexpr int LoginCallTimeoutMs = 5000;

// Built once, on the first call. addUser passes a group through only when it appears in this list.
const QStringList &userLevels()
{
    static const QStringList levels{QStringLiteral("Administrator"), QStringLiteral("Operator"),
                                    QStringLiteral("User")};
    return levels;
}

bool isClockText(const QString &textType)
{
    return textType == QLatin1String("DateAndTime") || textType == QLatin1String("Date") ||
           textType == QLatin1String("Time");
}

// Any Text OSD that shows the date, the time or both counts as the clock.
bool isClockOsd(const Media::Osd &osd)
{
    return osd.type == QLatin1String("Text") && isClockText(osd.textType);
}

// A Plain text OSD is read as the title. readDisplay and writeDisplay both use only the first one
// they meet.
bool isTitleOsd(const Media::Osd &osd)
{
    return osd.type == QLatin1String("Text") && osd.textType == QLatin1String("Plain");
}

// The MAC as the panel and the list take it: hex pairs joined by ":", as the camera wrote them.
QString macText(const QString &hwAddress)
{
    QString mac = hwAddress.trimmed();
    mac.replace(QLatin1Char('-'), QLatin1Char(':'));
    // Dashes become colons first. A bare 12-character string is then split into pairs, so
    // "0012AB34CD56" gives "00:12:AB:34:CD:56". Any other form is returned trimmed and otherwise
    // unchanged.
    if (!mac.contains(QLatin1Char(':')) && mac.size() == 12) {
        QStringList parts;
        for (int i = 0; i < 12; i += 2)
            parts << mac.mid(i, 2);
        mac = parts.join(QLatin1Char(':'));
    }
    return mac;
}

bool usableIPv4(const QHostAddress &address)
{
    // Rejects anything that is not IPv4, which includes a null QHostAddress, and rejects 0.0.0.0.
    // Writes use this to leave out unset addresses.
    return address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress::AnyIPv4;
}

void pauseMs(int ms)
{
    // A nested event loop keeps timers and socket events running during the pause. User input is
    // held back, so the window cannot be operated while login waits.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// The client is a QObject child of the device, so Qt deletes it with the device.
OnvifCameraDevice::OnvifCameraDevice(QObject *parent)
    : CameraDevice(parent)
    , m_client(new SoapClient(this))
{
}

OnvifCameraDevice::~OnvifCameraDevice() = default;

CameraOutcome OnvifCameraDevice::outcomeOf(Outcome outcome)
{
    // HTTP errors and SOAP faults from the camera map to Refused, while the client's own Refused
    // outcome maps to Malformed. The return after the switch covers values outside the listed
    // enumerators.
    switch (outcome) {
    case Outcome::Ok:
        return CameraOutcome::Ok;
    case Outcome::NotAuthorized:
        return CameraOutcome::AuthFailed;
    case Outcome::NotSupported:
        return CameraOutcome::NotSupported;
    case Outcome::InvalidArgument:
        return CameraOutcome::InvalidArgument;
    case Outcome::Fault:
    case Outcome::HttpError:
        return CameraOutcome::Refused;
    case Outcome::TimedOut:
        return CameraOutcome::Timeout;
    case Outcome::NoConnection:
        return CameraOutcome::Unreachable;
    case Outcome::TooLarge:
    case Outcome::Refused:
    case Outcome::Malformed:
    case Outcome::UnexpectedAnswer:
        return CameraOutcome::Malformed;
    }
    return CameraOutcome::Refused;
}

long OnvifCameraDevice::codeOf(Outcome outcome)
{
    // Success is always 1, and any other outcome gives its enum value negated. For example, an
    // outcome whose value is 3 gives -3.
    return outcome == Outcome::Ok ? 1 : -long(outcome);
}

QString OnvifCameraDevice::irCutFilterText(int mode)
{
    // Mode 0 is ON and 2 is OFF; every other mode, 1 included, is written as AUTO. irCutFilterMode
    // below is the reverse, and it gives -1 for any text it does not know.
    return mode == 0 ? QStringLiteral("ON") : mode == 2 ? QStringLiteral("OFF") : QStringLiteral("AUTO");
}

int OnvifCameraDevice::irCutFilterMode(const QString &text)
{
    if (text == QLatin1String("ON"))
        return 0;
    if (text == QLatin1String("OFF"))
        return 2;
    if (text == QLatin1String("AUTO"))
        return 1;
    return -1;
}

bool OnvifCameraDevice::noteStatus(const Status &status)
{
    // The outcome is recorded on success too, so the last error always describes the most recent
    // call.
    setLastError(outcomeOf(status.outcome), codeOf(status.outcome));
    if (!status.ok())
        qCWarning(lcCamera).noquote() << "OnvifCameraDevice : ERROR :" << status.toString();
    return status.ok();
}

CameraWriteResult OnvifCameraDevice::writeResult(const Status &status, bool restartNeeded)
{
    noteStatus(status);
    // A restart is reported as needed only when the call succeeded and the caller said the change
    // needs one.
    return {outcomeOf(status.outcome), status.ok() && restartNeeded, codeOf(status.outcome)};
}

void OnvifCameraDevice::useTimeout(int timeoutMs)
{
    // The time-out never drops below MinCallTimeoutMs, so a time-out of 0 becomes
    // MinCallTimeoutMs.
    m_client->setTimeoutMs(qMax(timeoutMs, MinCallTimeoutMs));
}

// --- Start, end, login --------------------------------------------------------------------

void OnvifCameraDevice::startUp()
{
}

bool OnvifCameraDevice::cleanUp()
{
    // No connection or session is kept open outside the calls, so there is nothing to release.
    return true;
}

bool OnvifCameraDevice::login(const CameraLoginData &data, CameraDeviceInfo *info)
{
    // Everything from an earlier session is cleared first. A failed login therefore leaves
    // m_loggedIn false and no tokens or link from another camera.
    m_loggedIn = false;
    m_info = CameraDeviceInfo();
    m_interface = DeviceMgmt::NetworkInterface();
    m_interfaceWritten = false;
    m_streamUri.clear();
    m_profileToken.clear();
    m_videoSourceToken.clear();
    m_videoSourceConfigurationToken.clear();
    m_media.clear();
    m_imaging.clear();
    // A device service address already in m_deviceService wins. Otherwise the address is built
    // from the login address with the usual /onvif/device_service path.
    m_device = m_deviceService;
    if (m_device.isEmpty()) {
        m_device.setScheme(QStringLiteral("http"));
        m_device.setHost(data.address);
        m_device.setPath(QStringLiteral("/onvif/device_service"));
    }
    m_client->setCredentials(data.user, data.password);
    m_client->setTimeoutMs(LoginCallTimeoutMs);
    qCDebug(lcCamera).noquote() << "OnvifCameraDevice::login :" << m_device.toString() << "user:" << data.user;

    // The camera's clock first: every token that follows carries its time. A camera that
    // has just restarted may refuse connections for a few seconds.
    QElapsedTimer since;
    since.start();
    Result<DeviceMgmt::SystemDateTime> clock = DeviceMgmt::syncClock(*m_client, m_device);
    // Only NoConnection is retried, and the next pause must still end within m_loginRetryMs. For
    // example, with m_loginRetryMs at 3000 a retry starts only while less than 2500 ms have
    // passed. Any other failure ends the login at once.
    while (clock.status.outcome == Outcome::NoConnection && since.elapsed() + LoginRetryPauseMs < m_loginRetryMs) {
        pauseMs(LoginRetryPauseMs);
        clock = DeviceMgmt::syncClock(*m_client, m_device);
    }
    if (!noteStatus(clock.status))
        return false;
    qCDebug(lcCamera) << "OnvifCameraDevice::login : clock offset ms" << m_client->clockOffsetMs();

    const Result<DeviceMgmt::ServiceAddresses> services = DeviceMgmt::callFindServices(*m_client, m_device);
    // Failures other than these three are tolerated. The media and imaging addresses then stay
    // empty, as login cleared them.
    if (services.ok()) {
        m_media = services.value.media;
        m_imaging = services.value.imaging;
    } else if (services.status.outcome == Outcome::NotAuthorized || services.status.outcome == Outcome::TimedOut ||
               services.status.outcome == Outcome::NoConnection) {
        noteStatus(services.status);
        return false;
    }

    const Result<DeviceMgmt::DeviceInformation> identity = DeviceMgmt::callGetDeviceInformation(*m_client, m_device);
    // A camera without GetDeviceInformation still logs in, with no serial number, model or
    // firmware.
    if (identity.ok()) {
        m_info.serialNumber = identity.value.serialNumber;
        m_info.model = identity.value.model;
        m_info.firmware = identity.value.firmwareVersion;
    } else if (identity.status.outcome != Outcome::NotSupported) {
        noteStatus(identity.status);
        return false;
    }

    // The interface needs the account on every camera: it is what tells that the
    // credentials were taken, and it brings the MAC.
    if (!readInterface())
        return false;

    // The stream link; a camera without media has none, and the login stands.
    const Result<QList<Media::Profile>> profiles = Media::callGetProfiles(*m_client, m_media);
    // Only the first profile is used. Its tokens serve the imaging, display and link calls below.
    if (profiles.ok() && !profiles.value.isEmpty()) {
        const Media::Profile &first = profiles.value.first();
        m_videoSourceToken = first.videoSourceToken;
        m_videoSourceConfigurationToken = first.videoSourceConfigurationToken;
        m_profileToken = first.token;
        const Result<QString> uri = Media::callGetStreamUri(*m_client, m_media, first.token);
        if (uri.ok())
            m_streamUri = uri.value;
        else
            qCWarning(lcCamera).noquote() << "OnvifCameraDevice::login : no stream link :" << uri.status.toString();
    } else {
        qCWarning(lcCamera).noquote() << "OnvifCameraDevice::login : no profiles :" << profiles.status.toString();
    }

    m_loggedIn = true;
    // Session ids come from a counter on this object, so each successful login gets a new one. The
    // id is also the code recorded for the successful login.
    m_info.sessionId = m_nextSessionId++;
    m_info.mac = macText(m_interface.hwAddress);
    setLastError(CameraOutcome::Ok, m_info.sessionId);
    qCDebug(lcCamera).noquote() << "OnvifCameraDevice::login : logged in, sn:" << m_info.serialNumber
                                << "mac:" << m_info.mac;
    // The caller may pass no info pointer and read nothing back.
    if (info)
        *info = m_info;
    return true;
}

bool OnvifCameraDevice::readInterface()
{
    const Result<QList<DeviceMgmt::NetworkInterface>> interfaces =
        DeviceMgmt::callGetNetworkInterfaces(*m_client, m_device);
    if (!noteStatus(interfaces.status))
        return false;
    // An empty interface list counts as a malformed answer, not as success.
    if (interfaces.value.isEmpty()) {
        setLastError(CameraOutcome::Malformed, codeOf(Outcome::UnexpectedAnswer));
        return false;
    }
    // The interface that carries IPv4; the first one otherwise.
    m_interface = interfaces.value.first();
    // The first interface that is enabled and has IPv4 enabled replaces the default taken just
    // above.
    for (const DeviceMgmt::NetworkInterface &i : interfaces.value) {
        if (i.enabled && i.ipv4Enabled) {
            m_interface = i;
            break;
        }
    }
    return true;
}

CameraWriteResult OnvifCameraDevice::logout()
{
    // A refusal for want of a login carries code 0 here, as in every other method.
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, 0});
    // ONVIF keeps no session on the camera: nothing to send.
    m_loggedIn = false;
    return noted({CameraOutcome::Ok, false, 1});
}

// --- Network settings ---------------------------------------------------------------------

bool OnvifCameraDevice::readNetworkSettings(CameraNetworkSettings *settings, CameraNetworkSettings::Parts parts,
                                            int timeoutMs)
{
    if (!m_loggedIn) {
        setLastError(CameraOutcome::NotLoggedIn, 0);
        return false;
    }
    useTimeout(timeoutMs);
    // Parts is a flag set. The address and the DHCP switch both come from the interface, and both
    // fill dhcp and mac.
    if (parts & (CameraNetworkSettings::Address | CameraNetworkSettings::Dhcp)) {
        if (!readInterface())
            return false;
        const std::optional<DeviceMgmt::PrefixedIPv4> current = m_interface.currentIPv4();
        settings->dhcp = m_interface.dhcp;
        settings->mac = macText(m_interface.hwAddress);
        if (parts & CameraNetworkSettings::Address) {
            // With no current IPv4 the address and mask are left null. The gateway is the first
            // one the camera lists.
            settings->address = current ? QHostAddress(current->address) : QHostAddress();
            settings->mask = current ? QHostAddress(DeviceMgmt::prefixToMask(current->prefixLength)) : QHostAddress();
            const Result<QStringList> gateway = DeviceMgmt::callGetNetworkDefaultGateway(*m_client, m_device);
            if (!noteStatus(gateway.status))
                return false;
            settings->gateway = gateway.value.isEmpty() ? QHostAddress() : QHostAddress(gateway.value.first());
        }
    }
    if (parts & CameraNetworkSettings::Dns) {
        const Result<DeviceMgmt::DnsInformation> dns = DeviceMgmt::callGetDns(*m_client, m_device);
        if (!noteStatus(dns.status))
            return false;
        // Only the list that is in effect is read, the DHCP-given one or the manual one. At most
        // its first two entries are used, and missing entries become null addresses.
        const QStringList servers = dns.value.fromDhcp ? dns.value.dnsFromDhcp : dns.value.dnsManual;
        settings->primaryDns = servers.size() > 0 ? QHostAddress(servers.at(0)) : QHostAddress();
        settings->secondaryDns = servers.size() > 1 ? QHostAddress(servers.at(1)) : QHostAddress();
    }
    if (parts & CameraNetworkSettings::Services) {
        // The ports are shown nowhere the panel needs them: a camera without the call keeps
        // them unknown and the rest of the read stands.
        const Result<QList<DeviceMgmt::NetworkProtocol>> protocols =
            DeviceMgmt::callGetNetworkProtocols(*m_client, m_device);
        if (protocols.ok()) {
            for (const DeviceMgmt::NetworkProtocol &p : protocols.value) {
                // A protocol with no port gives -1. Protocols other than HTTP and RTSP are
                // ignored, and ports the answer does not name keep the caller's values.
                const int port = p.ports.isEmpty() ? -1 : p.ports.first();
                if (p.name == QLatin1String("HTTP"))
                    settings->httpPort = port;
                else if (p.name == QLatin1String("RTSP"))
                    settings->rtspPort = port;
            }
        } else if (protocols.status.outcome != Outcome::NotSupported) {
            // Returns false after recording the failure.
            return noteStatus(protocols.status);
        }
    }
    // A read ends with Ok and code 1, whatever parts were asked for.
    setLastError(CameraOutcome::Ok, 1);
    return true;
}

CameraWriteResult OnvifCameraDevice::writeNetworkSettings(const CameraNetworkSettings &settings,
                                                          CameraNetworkSettings::Part part, int timeoutMs)
{
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, 0});
    useTimeout(timeoutMs);

    // Gives nothing when the address is not a usable IPv4 address or the mask cannot be turned
    // into a prefix length.
    const auto fixedAddress = [&settings]() -> std::optional<DeviceMgmt::PrefixedIPv4> {
        const std::optional<int> prefix = DeviceMgmt::maskToPrefix(settings.mask.toString());
        if (!usableIPv4(settings.address) || !prefix)
            return std::nullopt;
        return DeviceMgmt::PrefixedIPv4{settings.address.toString(), *prefix};
    };
    // SetNetworkInterfaces, once for the same change: with fixed addresses the DHCP switch
    // and the address go in one request.
    const auto writeInterface = [this](const DeviceMgmt::IPv4Change &change) -> CameraWriteResult {
        // A change equal to the last one written in this session is not sent again. For example,
        // the Dhcp part with DHCP off followed by the Address part with the same address sends one
        // request. The earlier restart flag is reported again.
        if (m_interfaceWritten && m_lastInterfaceWrite.dhcp == change.dhcp &&
            m_lastInterfaceWrite.manual == change.manual)
            return noted({CameraOutcome::Ok, m_interfaceRestartNeeded, 1});
        const Result<bool> r = DeviceMgmt::callSetNetworkInterfaces(*m_client, m_device, change);
        if (r.ok()) {
            m_interfaceWritten = true;
            m_lastInterfaceWrite = change;
            // The camera's answer says whether the change needs a restart, and repeats report the
            // same flag.
            m_interfaceRestartNeeded = r.value;
        }
        return writeResult(r.status, r.value);
    };

    switch (part) {
    case CameraNetworkSettings::Dhcp: {
        DeviceMgmt::IPv4Change change;
        change.interfaceToken = m_interface.token;
        change.dhcp = settings.dhcp;
        // Switching DHCP off needs a fixed address in the same request, so a bad address or mask
        // fails before anything is sent.
        if (!settings.dhcp) {
            const std::optional<DeviceMgmt::PrefixedIPv4> fixed = fixedAddress();
            if (!fixed)
                return noted({CameraOutcome::InvalidArgument, false, codeOf(Outcome::InvalidArgument)});
            change.manual = {*fixed};
        }
        return writeInterface(change);
    }
    case CameraNetworkSettings::Address: {
        const std::optional<DeviceMgmt::PrefixedIPv4> fixed = fixedAddress();
        if (!fixed)
            return noted({CameraOutcome::InvalidArgument, false, codeOf(Outcome::InvalidArgument)});
        // The Address part always writes DHCP off along with the fixed address.
        const CameraWriteResult address = writeInterface({m_interface.token, false, {*fixed}});
        if (!address.ok() || !usableIPv4(settings.gateway))
            return address;
        const Status gateway =
            DeviceMgmt::callSetNetworkDefaultGateway(*m_client, m_device, {settings.gateway.toString()});
        if (!gateway.ok())
            return writeResult(gateway);
        // When the gateway write succeeds, the result of the address write is returned, including
        // its restart flag.
        return noted(address);
    }
    case CameraNetworkSettings::Dns: {
        QStringList servers;
        // Unusable entries are dropped, so two null servers send an empty list. The list goes with
        // the flag argument false.
        for (const QHostAddress &a : {settings.primaryDns, settings.secondaryDns}) {
            if (usableIPv4(a))
                servers << a.toString();
        }
        return writeResult(DeviceMgmt::callSetDns(*m_client, m_device, false, servers));
    }
    // These parts cannot be written here, so they end in InvalidArgument after the switch.
    case CameraNetworkSettings::Services:
    case CameraNetworkSettings::AllParts:
        break;
    }
    return noted({CameraOutcome::InvalidArgument, false, codeOf(Outcome::InvalidArgument)});
}

CameraWriteResult OnvifCameraDevice::restart(int timeoutMs)
{
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, 0});
    useTimeout(timeoutMs);
    const Result<QString> r = DeviceMgmt::callSystemReboot(*m_client, m_device);
    // The camera's reboot message is only logged.
    if (r.ok())
        qCDebug(lcCamera).noquote() << "OnvifCameraDevice::restart :" << r.value;
    return writeResult(r.status);
}

// --- Accounts -----------------------------------------------------------------------------

bool OnvifCameraDevice::readUsers(QList<CameraUser> *users, int timeoutMs)
{
    if (!m_loggedIn) {
        setLastError(CameraOutcome::NotLoggedIn, 0);
        return false;
    }
    useTimeout(timeoutMs);
    const Result<QList<DeviceMgmt::User>> r = DeviceMgmt::callGetUsers(*m_client, m_device);
    if (!noteStatus(r.status))
        return false;
    // The caller's list is replaced only after the camera answered.
    users->clear();
    for (const DeviceMgmt::User &u : r.value) {
        CameraUser user;
        user.name = u.username;
        user.group = u.userLevel;
        // The rights hold nothing but the user level.
        user.rights = QStringList{u.userLevel};
        // ONVIF never reveals a password. The account of the session is known to have the
        // session's password: its digest lets the password dialog check the old one.
        if (u.username == m_client->username())
            user.storedPassword = CameraBlock::passwordDigest(m_client->password().toUtf8());
        users->append(user);
    }
    return true;
}

CameraWriteResult OnvifCameraDevice::addUser(const CameraUser &user, const QString &password, int timeoutMs)
{
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, 0});
    useTimeout(timeoutMs);
    // The tool's accounts configure the camera: an unknown group gets the level that may.
    const QString level = userLevels().contains(user.group) ? user.group : QStringLiteral("Administrator");
    return writeResult(
        DeviceMgmt::callCreateUsers(*m_client, m_device, {DeviceMgmt::User{user.name, password, level}}));
}

CameraWriteResult OnvifCameraDevice::renameUser(const QString &oldName, const QString &newName, int timeoutMs)
{
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, 0});
    // The new name gets the old one's password, which the tool knows only for its own account.
    if (oldName != m_client->username())
        return noted({CameraOutcome::InvalidArgument, false, codeOf(Outcome::InvalidArgument)});
    useTimeout(timeoutMs);
    const CameraWriteResult result =
        writeResult(DeviceMgmt::renameUser(*m_client, m_device, oldName, newName, m_client->password()));
    // The stream link is fetched again after the rename, as the rename changes the account the
    // link may name.
    if (result.ok())
        refreshStreamUri();
    return result;
}

CameraWriteResult OnvifCameraDevice::changePassword(const QString &userName, const QByteArray &storedPassword,
                                                    const QString &newPassword, int timeoutMs)
{
    Q_UNUSED(storedPassword) // the camera needs no old password: the session's account proves it
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, 0});
    useTimeout(timeoutMs);
    const CameraWriteResult result =
        writeResult(DeviceMgmt::changePassword(*m_client, m_device, userName, newPassword));
    // Only a change to the session's own account can touch the stream link.
    if (result.ok() && userName == m_client->username())
        refreshStreamUri();
    return result;
}

void OnvifCameraDevice::refreshStreamUri()
{
    // Many cameras write the asking account into the stream link: the one the login got
    // names the old name or password, which the stream server now refuses.
    if (m_profileToken.isEmpty() || m_streamUri.isEmpty())
        return;
    const Result<QString> uri = Media::callGetStreamUri(*m_client, m_media, m_profileToken);
    if (uri.ok())
        m_streamUri = uri.value;
    else
        qCWarning(lcCamera).noquote() << "OnvifCameraDevice::refreshStreamUri : the link stays :"
                                      << uri.status.toString();
}

// --- Display and image --------------------------------------------------------------------

bool OnvifCameraDevice::readOsds(QList<Media::Osd> *osds)
{
    // Checks no login, as its callers do that. The caller's list is overwritten only on success.
    const Result<QList<Media::Osd>> r = Media::callGetOsds(*m_client, m_media);
    if (!noteStatus(r.status))
        return false;
    *osds = r.value;
    return true;
}

bool OnvifCameraDevice::readDisplay(CameraDisplaySettings *display, int timeoutMs)
{
    if (!m_loggedIn) {
        setLastError(CameraOutcome::NotLoggedIn, 0);
        return false;
    }
    useTimeout(timeoutMs);
    QList<Media::Osd> osds;
    if (!readOsds(&osds))
        return false;
    // Flags start off, so a camera without OSDs reads as showing neither clock nor title.
    display->showTime = false;
    display->showTitle = false;
    display->title.clear();
    for (const Media::Osd &osd : osds) {
        if (isClockOsd(osd)) {
            display->showTime = true;
        } else if (isTitleOsd(osd) && !display->showTitle) {
            display->showTitle = true;
            display->title = osd.plainText;
        }
    }
    // The change mask is cleared, so writing back what was read changes nothing.
    display->changed = {};
    return true;
}

CameraWriteResult OnvifCameraDevice::writeDisplay(const CameraDisplaySettings &display, int timeoutMs)
{
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, 0});
    useTimeout(timeoutMs);
    // ONVIF shows a text by having an OSD for it: a flag switched on creates one, a flag
    // switched off deletes it; the others go back as the camera has them.
    QList<Media::Osd> osds;
    if (!readOsds(&osds))
        return noted({lastError(), false, lastErrorCode()});
    std::optional<Media::Osd> clock;
    std::optional<Media::Osd> title;
    for (const Media::Osd &osd : osds) {
        if (isClockOsd(osd) && !clock)
            clock = osd;
        else if (isTitleOsd(osd) && !title)
            title = osd;
    }
    QString sourceConfiguration = m_videoSourceConfigurationToken;
    // The token from login is preferred. Otherwise the first existing OSD's video source
    // configuration is used.
    if (sourceConfiguration.isEmpty() && !osds.isEmpty())
        sourceConfiguration = osds.first().videoSourceConfigurationToken;
    const auto newText = [&sourceConfiguration](const QString &textType, const QString &position) {
        Media::Osd osd;
        osd.videoSourceConfigurationToken = sourceConfiguration;
        osd.type = QStringLiteral("Text");
        osd.positionType = position;
        osd.textType = textType;
        return osd;
    };

    // The clock is touched only when ShowTime is in the change mask. Asking for a clock that
    // already exists, or removing one that is absent, sends nothing.
    if (display.changed & CameraDisplaySettings::ShowTime) {
        if (display.showTime && !clock) {
            Media::Osd osd = newText(QStringLiteral("DateAndTime"), QStringLiteral("UpperRight"));
            osd.dateFormat = QStringLiteral("yyyy-MM-dd");
            osd.timeFormat = QStringLiteral("HH:mm:ss");
            const Result<QString> r = Media::callCreateOsd(*m_client, m_media, osd);
            if (!r.ok())
                return writeResult(r.status);
        } else if (!display.showTime && clock) {
            const Status r = Media::callDeleteOsd(*m_client, m_media, clock->token);
            if (!r.ok())
                return writeResult(r);
        }
    }

    // Without ShowTitle in the mask, the title stays as shown as it is now. For example, with mask
    // {Title}, an existing title "A" and display.title "B", an update to "B" is sent. With mask
    // {ShowTitle}, showTitle false and a title present, the title is deleted.
    const bool titleShown = display.changed & CameraDisplaySettings::ShowTitle ? display.showTitle : bool(title);
    const bool titleChanged = display.changed & CameraDisplaySettings::Title;
    if (titleShown && title) {
        if (titleChanged && title->plainText != display.title) {
            Media::Osd osd = *title;
            osd.plainText = display.title;
            const Status r = Media::callSetOsd(*m_client, m_media, osd);
            if (!r.ok())
                return writeResult(r);
        }
    } else if (titleShown) {
        Media::Osd osd = newText(QStringLiteral("Plain"), QStringLiteral("LowerLeft"));
        osd.plainText = display.title;
        const Result<QString> r = Media::callCreateOsd(*m_client, m_media, osd);
        if (!r.ok())
            return writeResult(r.status);
    } else if (title) {
        const Status r = Media::callDeleteOsd(*m_client, m_media, title->token);
        if (!r.ok())
            return writeResult(r);
    }
    // Each step stops at the first failure, and steps already done stay on the camera. No display
    // change asks for a restart.
    return noted({CameraOutcome::Ok, false, 1});
}

bool OnvifCameraDevice::readImageSettings(int channelCount, QList<CameraImageSettings> *channels, int timeoutMs)
{
    // The list is emptied first, so a failed read leaves it empty.
    channels->clear();
    if (!m_loggedIn) {
        setLastError(CameraOutcome::NotLoggedIn, 0);
        return false;
    }
    // A count below 1 gives an empty list and succeeds without a call. Any other count gives the
    // one channel 0.
    if (channelCount < 1) {
        setLastError(CameraOutcome::Ok, 1);
        return true;
    }
    useTimeout(timeoutMs);
    // The video source of the profile the stream comes from: one channel.
    const Result<Imaging::ImagingSettings> r =
        Imaging::callGetImagingSettings(*m_client, m_imaging, m_videoSourceToken);
    if (!noteStatus(r.status))
        return false;
    // A camera that reports no IR-cut filter reads as NotSupported.
    if (r.value.irCutFilter.isEmpty()) {
        setLastError(CameraOutcome::NotSupported, codeOf(Outcome::NotSupported));
        return false;
    }
    // Text the mapping does not know gives mode -1.
    channels->append({0, irCutFilterMode(r.value.irCutFilter)});
    return true;
}

CameraWriteResult OnvifCameraDevice::writeImageSettings(const CameraImageSettings &channel, int timeoutMs)
{
    if (!m_loggedIn)
        return noted({CameraOutcome::NotLoggedIn, false, 0});
    // Only channel 0 exists here, since readImageSettings reports just that one.
    if (channel.channel != 0)
        return noted({CameraOutcome::InvalidArgument, false, codeOf(Outcome::InvalidArgument)});
    useTimeout(timeoutMs);
    return writeResult(
        Imaging::callSetIrCutFilter(*m_client, m_imaging, m_videoSourceToken, irCutFilterText(channel.irCutMode)));
}

QString OnvifCameraDevice::streamLink(const QString &address, const QString &user, const QString &password) const
{
    // The arguments are ignored. The link is the one from login or the last refresh, and it is
    // empty when there was none.
    Q_UNUSED(address)
    Q_UNUSED(user)
    Q_UNUSED(password)
    return m_streamUri;
}

QString OnvifCameraDevice::playerLink(const QString &address, const QString &user, const QString &password) const
{
    Q_UNUSED(address)
    if (m_streamUri.isEmpty())
        return QString();
    // The account of the session, whatever the panel was handed: the camera took these.
    Q_UNUSED(user)
    Q_UNUSED(password)
    return Media::streamUriWithCredentials(m_streamUri, m_client->username(), m_client->password());
}
