/*
 * Checks credentials for the simulated cameras in two ways: a WS-Security UsernameToken with
 * PasswordDigest, and an HTTP Digest answer that is first split into fields from its Authorization
 * header and then checked. Both take a PasswordLookup callback, so the accounts stay with the
 * caller, and both report an Outcome that outcomeName turns into text for the event lines.
 */
#include "onvifauth.h"

#include <QCryptographicHash>

namespace OnvifAuth {

QByteArray tokenDigest(const QByteArray &nonce, const QString &created, const QString &password)
{
    // Bytes are joined in the order nonce, Created text, password; the 20-byte SHA-1 becomes 28
    // Base64 characters.
    return QCryptographicHash::hash(nonce + created.toUtf8() + password.toUtf8(), QCryptographicHash::Sha1).toBase64();
}

QString outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Ok:
        return QStringLiteral("ok");
    case Outcome::UnknownUser:
        return QStringLiteral("unknown-user");
    case Outcome::WrongPassword:
        return QStringLiteral("wrong-password");
    case Outcome::PasswordText:
        return QStringLiteral("password-text");
    case Outcome::BadCreated:
        return QStringLiteral("bad-created");
    case Outcome::StaleCreated:
        return QStringLiteral("stale-created");
    case Outcome::NoCredentials:
        return QStringLiteral("no-credentials");
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

Outcome checkToken(const Soap::UsernameToken &token, const QDateTime &cameraNow, int toleranceSeconds,
                   const PasswordLookup &passwordOf)
{
    // A Password without a Type is PasswordText; a camera on plain HTTP takes no clear text.
    if (token.passwordType != PasswordDigestType)
        return Outcome::PasswordText;
    // The checks run in a fixed order, so a stale token reports StaleCreated even when its
    // password is also wrong.
    const QDateTime created = QDateTime::fromString(token.created, Qt::ISODateWithMs);
    // A time without a zone would be local time, which a camera cannot know.
    if (!created.isValid() || created.timeSpec() == Qt::LocalTime || token.nonce.isEmpty())
        return Outcome::BadCreated;
    // qAbs refuses a Created too far ahead as well as too far behind: with a tolerance of 300, one
    // that is 6 minutes ahead is stale.
    if (qAbs(created.secsTo(cameraNow)) > toleranceSeconds)
        return Outcome::StaleCreated;
    const std::optional<QString> password = passwordOf(token.username);
    if (!password)
        return Outcome::UnknownUser;
    // Compares Base64 text exactly, so the case of each character matters.
    if (tokenDigest(token.nonce, token.created, *password) != token.password.toLatin1())
        return Outcome::WrongPassword;
    return Outcome::Ok;
}

QHash<QString, QString> parseDigestAuthorization(const QByteArray &header)
{
    QHash<QString, QString> fields;
    const QByteArray trimmed = header.trimmed();
    // Only these two spellings are accepted; "DIGEST " gives no fields.
    if (!trimmed.startsWith("Digest ") && !trimmed.startsWith("digest "))
        return fields;
    const QByteArray rest = trimmed.mid(7);
    int i = 0;
    const int n = rest.size();
    // At most 32 fields are read; the rest of the header is ignored.
    while (i < n && fields.size() < 32) {
        while (i < n && (rest.at(i) == ' ' || rest.at(i) == ','))
            ++i;
        const int eq = rest.indexOf('=', i);
        if (eq < 0)
            break;
        // Keys are trimmed and lowercased; values keep their case.
        const QString key = QString::fromLatin1(rest.mid(i, eq - i)).trimmed().toLower();
        i = eq + 1;
        QByteArray value;
        if (i < n && rest.at(i) == '"') {
            ++i;
            while (i < n && rest.at(i) != '"') {
                // A backslash takes the next character as it is: "a\"b" gives a"b.
                if (rest.at(i) == '\\' && i + 1 < n)
                    ++i;
                value += rest.at(i++);
            }
            // With no closing quote, i ends past the text and the loop stops.
            ++i; // the closing quote
        } else {
            while (i < n && rest.at(i) != ',')
                value += rest.at(i++);
            value = value.trimmed();
        }
        fields.insert(key, QString::fromUtf8(value));
    }
    return fields;
}

namespace {

QByteArray md5Hex(const QByteArray &text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

} // namespace

Outcome checkHttpDigest(const QHash<QString, QString> &fields, const QByteArray &method, const QString &realm,
                        const PasswordLookup &passwordOf)
{
    // Without a username, a matching realm or a response, no account is looked up.
    const QString user = fields.value(QStringLiteral("username"));
    if (user.isEmpty() || fields.value(QStringLiteral("realm")) != realm ||
        !fields.contains(QStringLiteral("response")))
        return Outcome::NoCredentials;
    const std::optional<QString> password = passwordOf(user);
    if (!password)
        return Outcome::UnknownUser;
    // HA1 = MD5 hex of user:realm:password, HA2 = MD5 hex of method:uri, both in lower-case hex.
    const QByteArray ha1 = md5Hex(user.toUtf8() + ':' + realm.toUtf8() + ':' + password->toUtf8());
    const QByteArray ha2 = md5Hex(method + ':' + fields.value(QStringLiteral("uri")).toUtf8());
    const QByteArray nonce = fields.value(QStringLiteral("nonce")).toUtf8();
    const QString qop = fields.value(QStringLiteral("qop"));
    QByteArray expected;
    // No qop is the older form without nc and cnonce; "auth" adds them; any other qop, such as
    // "auth-int", is refused as NoCredentials.
    if (qop.isEmpty())
        expected = md5Hex(ha1 + ':' + nonce + ':' + ha2);
    else if (qop == QLatin1String("auth"))
        expected = md5Hex(ha1 + ':' + nonce + ':' + fields.value(QStringLiteral("nc")).toUtf8() + ':' +
                          fields.value(QStringLiteral("cnonce")).toUtf8() + ":auth:" + ha2);
    else
        return Outcome::NoCredentials;
    // The expected answer is lower-case hex, so a response sent in upper case counts as a wrong
    // password.
    return expected == fields.value(QStringLiteral("response")).toLatin1() ? Outcome::Ok : Outcome::WrongPassword;
}

} // namespace OnvifAuth
