/*
 * Turns a camera outcome into a name for the log and a translated message for the user. Also gives
 * the text form of a write result and of network settings, and the comparisons of device info and
 * network settings.
 */
#include "camera/cameradevicetypes.h"

#include <QCoreApplication>

// The switch has no default, so an enum value added without a case here can draw a compiler
// warning. A value outside the enum falls through to Unknown.
QString cameraOutcomeName(CameraOutcome outcome)
{
    switch (outcome) {
    case CameraOutcome::Ok:
        return QStringLiteral("Ok");
    case CameraOutcome::Unconfirmed:
        return QStringLiteral("Unconfirmed");
    case CameraOutcome::AuthFailed:
        return QStringLiteral("AuthFailed");
    case CameraOutcome::Unreachable:
        return QStringLiteral("Unreachable");
    case CameraOutcome::Timeout:
        return QStringLiteral("Timeout");
    case CameraOutcome::NotSupported:
        return QStringLiteral("NotSupported");
    case CameraOutcome::Refused:
        return QStringLiteral("Refused");
    case CameraOutcome::Malformed:
        return QStringLiteral("Malformed");
    case CameraOutcome::NotLoggedIn:
        return QStringLiteral("NotLoggedIn");
    case CameraOutcome::InvalidArgument:
        return QStringLiteral("InvalidArgument");
    }
    return QStringLiteral("Unknown");
}

// Texts are looked up under the translation context CameraDevice, the one lastErrorText() reads
// them through. A value outside the enum gives an empty string.
QString cameraOutcomeText(CameraOutcome outcome)
{
    switch (outcome) {
    case CameraOutcome::Ok:
        return QCoreApplication::translate("CameraDevice", "Operacja zakończona pomyślnie.");
    case CameraOutcome::Unconfirmed:
        return QCoreApplication::translate("CameraDevice", "Kamera nie potwierdziła zmiany.");
    case CameraOutcome::AuthFailed:
        return QCoreApplication::translate("CameraDevice", "Kamera odrzuciła nazwę użytkownika lub hasło.");
    case CameraOutcome::Unreachable:
        return QCoreApplication::translate("CameraDevice", "Nie można połączyć się z kamerą.");
    case CameraOutcome::Timeout:
        return QCoreApplication::translate("CameraDevice", "Kamera nie odpowiedziała w wyznaczonym czasie.");
    case CameraOutcome::NotSupported:
        return QCoreApplication::translate("CameraDevice", "Kamera nie obsługuje tej operacji.");
    case CameraOutcome::Refused:
        return QCoreApplication::translate("CameraDevice", "Kamera odmówiła wykonania operacji.");
    case CameraOutcome::Malformed:
        return QCoreApplication::translate("CameraDevice", "Nie można odczytać odpowiedzi kamery.");
    case CameraOutcome::NotLoggedIn:
        return QCoreApplication::translate("CameraDevice", "Brak połączenia z kamerą.");
    case CameraOutcome::InvalidArgument:
        return QCoreApplication::translate("CameraDevice", "Podane dane nie mieszczą się w polach kamery.");
    }
    return QString();
}

// Refused with restartNeeded and code -3 gives "Refused, restart needed (-3)"; Ok with the default
// code gives "Ok (1)".
QString CameraWriteResult::toString() const
{
    return QStringLiteral("%1%2 (%3)")
        .arg(cameraOutcomeName(outcome), restartNeeded ? QStringLiteral(", restart needed") : QString())
        .arg(code);
}

// Every field counts, sessionId included, so the same camera seen in two sessions compares
// unequal.
bool CameraDeviceInfo::operator==(const CameraDeviceInfo &o) const
{
    return sessionId == o.sessionId && serialNumber == o.serialNumber && model == o.model && firmware == o.firmware &&
           mac == o.mac && channelCount == o.channelCount && extraChannelCount == o.extraChannelCount &&
           deviceType == o.deviceType && buildNumber == o.buildNumber;
}

// maxConnections and transferMode count too, so values kept only to be written back still make two
// reads differ.
bool CameraNetworkSettings::operator==(const CameraNetworkSettings &o) const
{
    return hostName == o.hostName && address == o.address && mask == o.mask && gateway == o.gateway &&
           primaryDns == o.primaryDns && secondaryDns == o.secondaryDns && dhcp == o.dhcp && mac == o.mac &&
           tcpPort == o.tcpPort && httpPort == o.httpPort && rtspPort == o.rtspPort &&
           maxConnections == o.maxConnections && transferMode == o.transferMode;
}

// The eight string arguments fill %1 to %8 in one call. Each later arg(int) replaces the lowest
// marker left, so the three ports land in %9 to %11, maxConnections in %12 and transferMode in
// %13. Numbers the protocol did not fill print as -1.
QString CameraNetworkSettings::toString() const
{
    return QStringLiteral("host %1 ip %2 mask %3 gw %4 dns %5/%6 dhcp %7 mac %8 ports %9/%10/%11 %12 %13")
        .arg(hostName, address.toString(), mask.toString(), gateway.toString(), primaryDns.toString(),
             secondaryDns.toString(), dhcp ? QStringLiteral("on") : QStringLiteral("off"), mac)
        .arg(tcpPort)
        .arg(httpPort)
        .arg(rtspPort)
        .arg(maxConnections)
        .arg(transferMode);
}
