#pragma once

#include "soapmessage.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>

// How a simulated camera checks who is asking: the WS-Security UsernameToken with
// PasswordDigest, and HTTP Digest (RFC 7616, MD5) for the cameras that take only that.
namespace OnvifAuth {

const QString PasswordDigestType =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest");

// Base64(SHA-1(nonce + created + password)).
QByteArray tokenDigest(const QByteArray &nonce, const QString &created, const QString &password);

enum class Outcome { Ok, UnknownUser, WrongPassword, PasswordText, BadCreated, StaleCreated, NoCredentials };
QString outcomeName(Outcome outcome); // for the event lines: "ok", "wrong-password", ...

// The plain password of an account, or nothing when there is no such account (or the
// camera does not know its password in clear).
using PasswordLookup = std::function<std::optional<QString>(const QString &user)>;

// Checks a token against the accounts; cameraNow is the camera's own clock (UTC), and a
// Created more than toleranceSeconds away from it is refused.
Outcome checkToken(const Soap::UsernameToken &token, const QDateTime &cameraNow, int toleranceSeconds,
                   const PasswordLookup &passwordOf);

// The fields of an "Authorization: Digest ..." header; empty when it is not one.
QHash<QString, QString> parseDigestAuthorization(const QByteArray &header);
// Checks an HTTP Digest answer for the method and a nonce this camera handed out.
Outcome checkHttpDigest(const QHash<QString, QString> &fields, const QByteArray &method, const QString &realm,
                        const PasswordLookup &passwordOf);

} // namespace OnvifAuth
