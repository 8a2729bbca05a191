#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// HTTP Digest access authentication (RFC 7616, RFC 2617's MD5 included) for cameras that
// answer a SOAP call with 401. Pure functions: the client gives the challenge it received
// and the client nonce. Basic is not offered here: it would send the password as it is.
namespace ONVIF::HttpDigest {

struct Challenge
{
    QByteArray realm;
    QByteArray nonce;
    QByteArray opaque;
    QByteArray algorithm = "MD5"; // "MD5", "MD5-sess", "SHA-256", "SHA-256-sess"
    bool qopAuth = false;         // the server offers qop=auth (else the old RFC 2069 form)
    bool stale = false;
};

// The Digest challenge among the WWW-Authenticate values of a 401 (a camera may send
// Basic and Digest, in one header or several); nothing when there is none we can answer.
std::optional<Challenge> parseChallenge(const QList<QByteArray> &wwwAuthenticate);

// The Authorization header value for one request.
QByteArray authorization(const Challenge &challenge, const QByteArray &username, const QByteArray &password,
                         const QByteArray &method, const QByteArray &uri, const QByteArray &cnonce,
                         quint32 nonceCount = 1);

} // namespace ONVIF::HttpDigest
