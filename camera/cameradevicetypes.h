#pragma once

#include <QFlags>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The values a camera protocol hands to the rest of the tool: typed, whatever the camera
// speaks. A protocol fills what it knows; numbers it does not know stay at -1.

// How a call to the camera ended.
enum class CameraOutcome {
    Ok,
    Unconfirmed,     // the camera answered without saying that it applied the change
    AuthFailed,      // user name or password refused
    Unreachable,     // no connection to the camera
    Timeout,         // sent, no answer in time: the camera may have applied it
    NotSupported,    // the camera does not offer this operation
    Refused,         // the camera answered with a failure
    Malformed,       // the camera's answer could not be read
    NotLoggedIn,     // no session (never opened, or dropped)
    InvalidArgument, // what was asked for does not fit the camera's fields
};

// Name of an outcome for the log and for test messages ("AuthFailed").
QString cameraOutcomeName(CameraOutcome outcome);
// What the user reads about an outcome (Polish, translated).
QString cameraOutcomeText(CameraOutcome outcome);

// The result of a write, a restart or another change.
struct CameraWriteResult
{
    CameraOutcome outcome = CameraOutcome::Ok;
    // Accepted; the camera applies it only after a restart.
    bool restartNeeded = false;
    // The protocol's own result code, for the log and the "Return = %1" texts.
    long code = 1;

    bool ok() const { return outcome == CameraOutcome::Ok; }
    // A write the camera did not turn down outright (applied, or answered without saying).
    bool notRefused() const { return outcome == CameraOutcome::Ok || outcome == CameraOutcome::Unconfirmed; }
    bool operator==(const CameraWriteResult &o) const
    {
        return outcome == o.outcome && restartNeeded == o.restartNeeded && code == o.code;
    }
    QString toString() const;
};

// How the tool finds a camera again after a change: not at all, after a plain restart
// (under its MAC, usually at the address just written), or after a change that leaves
// its new address unknown (DHCP, a reset to defaults).
enum class CameraReconnect {
    None,
    AfterRestart,
    AfterDefault,
};

// What a login needs.
struct CameraLoginData
{
    QString address;
    quint16 port = 0;
    QString user;
    QString password;
};

// What a login learns about the camera.
struct CameraDeviceInfo
{
    // Device type of the cameras the panel treats as the special kind (the maker's numbering).
    static constexpr int SpecialCameraType = 2;

    long sessionId = 0; // the protocol's handle of the session; 1 or more while it is open
    QString serialNumber;
    QString model;
    QString firmware;
    QString mac; // where the protocol gives it at login; empty otherwise
    int channelCount = 1;
    int extraChannelCount = 0;
    int deviceType = 0;
    qint64 buildNumber = 0;

    long totalChannels() const { return long(channelCount) + long(extraChannelCount); }
    bool operator==(const CameraDeviceInfo &o) const;
};

// The camera's network settings as the panel shows and changes them.
struct CameraNetworkSettings
{
    // The parts a read fetches or a write sends, so that a flow transfers only what it needs.
    enum Part {
        Address = 0x1,  // host name, address, mask, gateway (and what travels with them)
        Dns = 0x2,      // primary and secondary DNS server
        Dhcp = 0x4,     // DHCP on or off
        Services = 0x8, // ports and the other service settings
        AllParts = 0xF,
    };
    Q_DECLARE_FLAGS(Parts, Part)

    QString hostName;
    QHostAddress address;
    QHostAddress mask;
    QHostAddress gateway;
    QHostAddress primaryDns;
    QHostAddress secondaryDns;
    bool dhcp = false;
    QString mac; // as the camera gives it (the maker's cameras: six parts joined by ":")
    int tcpPort = -1;
    int httpPort = -1;
    int rtspPort = -1;
    // Kept for the maker's protocol, which writes them back as they were read.
    int maxConnections = -1;
    int transferMode = -1;

    bool operator==(const CameraNetworkSettings &o) const;
    bool operator!=(const CameraNetworkSettings &o) const { return !(*this == o); }
    QString toString() const;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(CameraNetworkSettings::Parts)

// One account of the camera.
struct CameraUser
{
    QString name;
    QString group;
    // The password in the camera's stored form where the protocol reveals it (the maker's
    // cameras keep a digest, see CameraBlock::passwordDigest); empty otherwise.
    QByteArray storedPassword;
    // What the account may do, in the protocol's own words.
    QStringList rights;

    bool operator==(const CameraUser &o) const
    {
        return name == o.name && group == o.group && storedPassword == o.storedPassword && rights == o.rights;
    }
};

// The on-screen display.
struct CameraDisplaySettings
{
    enum Field {
        ShowTime = 0x1,
        ShowTitle = 0x2,
        Title = 0x4,
    };
    Q_DECLARE_FLAGS(Fields, Field)

    bool showTime = false;
    bool showTitle = false;
    QString title; // the channel title text
    // The fields a write sets; the others stay as the camera has them. A read sets none.
    Fields changed;

    bool operator==(const CameraDisplaySettings &o) const
    {
        return showTime == o.showTime && showTitle == o.showTitle && title == o.title;
    }
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CameraDisplaySettings::Fields)

// The image settings of one video channel that the tool changes.
struct CameraImageSettings
{
    // The infrared-cut mode the reset to defaults writes.
    static constexpr int DefaultIrCutMode = 1;

    int channel = 0;
    int irCutMode = -1;

    bool operator==(const CameraImageSettings &o) const { return channel == o.channel && irCutMode == o.irCutMode; }
};

Q_DECLARE_METATYPE(CameraOutcome)
Q_DECLARE_METATYPE(CameraNetworkSettings)
