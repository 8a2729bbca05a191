/*
 * Produces the WS-Security UsernameToken. makeToken formats the Created time and hashes the nonce,
 * Created and password into the digest, and writeSecurityHeader writes the Security element with
 * the username, digest, base64 nonce and Created. cameraClock and clockOffsetMs convert between
 * our clock and the camera's so that Created is in camera time; newNonce draws the random bytes.
 */
#include "onvif/wssecurity.h"

#include "onvif/onvifnamespaces.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QXmlStreamWriter>

namespace ONVIF::WsSecurity {

namespace {
const QString PasswordDigestType =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#PasswordDigest");
const QString Base64BinaryType =
    QStringLiteral("http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary");
} // namespace

QByteArray passwordDigest(const QByteArray &nonce, const QString &created, const QString &password)
{
    // The digest is Base64 of SHA-1 over the raw nonce bytes, then the Created text, then the
    // password, both as UTF-8; the order must stay as it is.
    QCryptographicHash sha1(QCryptographicHash::Sha1);
    sha1.addData(nonce);
    sha1.addData(created.toUtf8());
    sha1.addData(password.toUtf8());
    return sha1.result().toBase64();
}

QString createdText(const QDateTime &time)
{
    QDateTime utc = time.toUTC();
    // Milliseconds are dropped, so Created carries whole seconds; the same string goes into both
    // the digest and the header.
    utc.setTime(QTime(utc.time().hour(), utc.time().minute(), utc.time().second()));
    return utc.toString(Qt::ISODate);
}

QDateTime cameraClock(const QDateTime &ourUtc, qint64 offsetMs)
{
    // For example, 12:00:00 with offset -5000 gives 11:59:55.
    return ourUtc.toUTC().addMSecs(offsetMs);
}

qint64 clockOffsetMs(const QDateTime &cameraUtc, const QDateTime &ourUtc)
{
    // Positive when the camera is ahead: camera at 12:00:30 and ours at 12:00:00 gives 30000.
    return ourUtc.msecsTo(cameraUtc);
}

UsernameToken makeToken(const QString &username, const QString &password, const QByteArray &nonce,
                        const QDateTime &cameraUtc)
{
    UsernameToken token;
    token.username = username;
    token.nonce = nonce;
    // Computed once and used for both the digest and the header, so the two always agree.
    token.created = createdText(cameraUtc);
    token.digest = passwordDigest(nonce, token.created, password);
    return token;
}

QByteArray newNonce()
{
    QByteArray nonce(NonceBytes, Qt::Uninitialized);
    // NonceBytes bytes, each drawn from the system generator in the range 0 to 255.
    for (int i = 0; i < NonceBytes; ++i)
        nonce[i] = char(QRandomGenerator::system()->bounded(256));
    return nonce;
}

void writeSecurityHeader(QXmlStreamWriter &writer, const UsernameToken &token, const QString &envelopeNamespace)
{
    writer.writeNamespace(Ns::Wsse, QStringLiteral("wsse"));
    writer.writeNamespace(Ns::Wsu, QStringLiteral("wsu"));
    writer.writeStartElement(Ns::Wsse, QStringLiteral("Security"));
    // mustUnderstand is written in the envelope's own namespace.
    writer.writeAttribute(envelopeNamespace, QStringLiteral("mustUnderstand"), QStringLiteral("1"));
    writer.writeStartElement(Ns::Wsse, QStringLiteral("UsernameToken"));
    writer.writeTextElement(Ns::Wsse, QStringLiteral("Username"), token.username);
    writer.writeStartElement(Ns::Wsse, QStringLiteral("Password"));
    writer.writeAttribute(QStringLiteral("Type"), PasswordDigestType);
    // The digest is already Base64, so it is written as it is; the nonce is encoded on the next
    // lines.
    writer.writeCharacters(QString::fromLatin1(token.digest));
    writer.writeEndElement();
    writer.writeStartElement(Ns::Wsse, QStringLiteral("Nonce"));
    writer.writeAttribute(QStringLiteral("EncodingType"), Base64BinaryType);
    writer.writeCharacters(QString::fromLatin1(token.nonce.toBase64()));
    writer.writeEndElement();
    writer.writeTextElement(Ns::Wsu, QStringLiteral("Created"), token.created);
    writer.writeEndElement(); // UsernameToken
    writer.writeEndElement(); // Security
}

} // namespace ONVIF::WsSecurity
