#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class QXmlStreamWriter;

// The WS-Security UsernameToken that ONVIF cameras check on every call, always with a
// password digest: Base64(SHA-1(nonce + created + password)). The password itself never
// leaves the program in a SOAP header. Pure functions: a test gives the nonce and the time.
namespace ONVIF::WsSecurity {

struct UsernameToken
{
    QString username;
    QByteArray nonce;  // raw bytes; Base64 on the wire
    QString created;   // the camera's time, e.g. "2026-12-13T12:00:00Z"
    QByteArray digest; // Base64 text

    bool operator==(const UsernameToken &o) const
    {
        return username == o.username && nonce == o.nonce && created == o.created && digest == o.digest;
    }
};

constexpr int NonceBytes = 16;

// Base64(SHA-1(nonce + UTF-8(created) + UTF-8(password))).
QByteArray passwordDigest(const QByteArray &nonce, const QString &created, const QString &password);

// The time as the token's Created: UTC, whole seconds, "Z".
QString createdText(const QDateTime &time);

// A camera refuses a token whose Created is far from its own clock, and cameras' clocks
// are often hours off: Created is our UTC moved by the offset read from the camera.
QDateTime cameraClock(const QDateTime &ourUtc, qint64 offsetMs);
// How far the camera's clock runs ahead of ours (negative: behind).
qint64 clockOffsetMs(const QDateTime &cameraUtc, const QDateTime &ourUtc);

UsernameToken makeToken(const QString &username, const QString &password, const QByteArray &nonce,
                        const QDateTime &cameraUtc);

// NonceBytes from the system's random source.
QByteArray newNonce();

// Writes the wsse:Security element (with its namespaces) for the SOAP header.
void writeSecurityHeader(QXmlStreamWriter &writer, const UsernameToken &token, const QString &envelopeNamespace);

} // namespace ONVIF::WsSecurity
