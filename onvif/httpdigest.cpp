/*
 * Parses HTTP Digest challenges out of WWW-Authenticate values and builds the Authorization value
 * that answers one. parseChallenge finds each standalone "digest" scheme name, reads its
 * parameters with parameters(), and returns the first challenge that has a nonce, a known
 * algorithm and a usable qop. authorization() takes that challenge, hashes HA1, HA2 and the
 * response with the algorithm hashOf picks, and quotes the values with quoted().
 */
#include "onvif/httpdigest.h"

#include <QCryptographicHash>

namespace ONVIF::HttpDigest {

namespace {

// Splits "name=value, name="quoted, value"" into pairs; a quoted value may hold commas and
// escaped characters. Stops at the next scheme's name (a token followed by a blank).
QList<QPair<QByteArray, QByteArray>> parameters(const QByteArray &text, int from)
{
    QList<QPair<QByteArray, QByteArray>> out;
    int i = from;
    const int n = text.size();
    // Each pass skips separators, reads a name (lowercased), then a quoted or bare value; for
    // example realm="a, b", nonce=xyz gives ("realm", "a, b") and ("nonce", "xyz").
    while (i < n) {
        while (i < n && (text.at(i) == ' ' || text.at(i) == ',' || text.at(i) == '\t'))
            ++i;
        const int nameStart = i;
        while (i < n && text.at(i) != '=' && text.at(i) != ' ' && text.at(i) != ',')
            ++i;
        const QByteArray name = text.mid(nameStart, i - nameStart).toLower();
        // A name without '=' after it, such as "Basic" in "…, Basic realm=x", ends the list.
        if (i >= n || text.at(i) != '=')
            break; // the next scheme begins, or the text ends
        ++i;
        QByteArray value;
        if (i < n && text.at(i) == '"') {
            ++i;
            while (i < n && text.at(i) != '"') {
                // A backslash makes the next character literal, so \" stays inside the value.
                if (text.at(i) == '\\' && i + 1 < n)
                    ++i;
                value += text.at(i);
                ++i;
            }
            // If the text ended inside the quote, i passes n here and the outer loop ends with the
            // value read so far.
            ++i; // closing quote
        } else {
            const int valueStart = i;
            while (i < n && text.at(i) != ',' && text.at(i) != ' ')
                ++i;
            value = text.mid(valueStart, i - valueStart);
        }
        // An empty name, as in "=x", is skipped but its value is still consumed.
        if (!name.isEmpty())
            out.append({name, value});
    }
    return out;
}

QCryptographicHash::Algorithm hashOf(const QByteArray &algorithm)
{
    // Anything not starting with SHA-256, including MD5-sess, hashes with MD5; parseChallenge
    // admits only the four known names.
    return algorithm.toUpper().startsWith("SHA-256") ? QCryptographicHash::Sha256 : QCryptographicHash::Md5;
}

QByteArray hexHash(QCryptographicHash::Algorithm a, const QByteArray &data)
{
    return QCryptographicHash::hash(data, a).toHex();
}

QByteArray quoted(const QByteArray &value)
{
    QByteArray v = value;
    // Backslashes are doubled first so the ones added before quotes are not doubled again.
    v.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + v + '"';
}

} // namespace

std::optional<Challenge> parseChallenge(const QList<QByteArray> &wwwAuthenticate)
{
    for (const QByteArray &header : wwwAuthenticate) {
        const QByteArray lower = header.toLower();
        int at = 0;
        // The search runs on a lowercased copy so any case of "Digest" matches, while parameters()
        // reads the original so values keep their case.
        while ((at = lower.indexOf("digest", at)) >= 0) {
            // Only the scheme's name: at the start or after a separator, followed by a blank.
            const bool starts = at == 0 || lower.at(at - 1) == ' ' || lower.at(at - 1) == ',';
            // Rejects "X-Digest", "digestive" and a "digest" at the very end; the index after the
            // name must hold a blank.
            if (!starts || at + 6 >= lower.size() || lower.at(at + 6) != ' ') {
                at += 6;
                continue;
            }
            Challenge c;
            bool qopKnown = false;
            // Parameters start just past "digest " and stop at the next scheme's name.
            for (const auto &p : parameters(header, at + 7)) {
                if (p.first == "realm")
                    c.realm = p.second;
                else if (p.first == "nonce")
                    c.nonce = p.second;
                else if (p.first == "opaque")
                    c.opaque = p.second;
                else if (p.first == "algorithm")
                    c.algorithm = p.second;
                else if (p.first == "stale")
                    c.stale = p.second.toLower() == "true";
                else if (p.first == "qop") {
                    qopKnown = true;
                    // A list such as "auth,auth-int" sets qopAuth; only "auth-int" leaves it
                    // false.
                    for (const QByteArray &q : p.second.split(','))
                        c.qopAuth = c.qopAuth || q.trimmed().toLower() == "auth";
                }
            }
            const QByteArray alg = c.algorithm.toUpper();
            const bool algorithmOk = alg == "MD5" || alg == "MD5-SESS" || alg == "SHA-256" || alg == "SHA-256-SESS";
            // qop offered but only auth-int: a body hash we do not send.
            if (!c.nonce.isEmpty() && algorithmOk && (!qopKnown || c.qopAuth))
                return c;
            // A rejected challenge does not end the search: the rest of this header, then the next
            // headers, are tried.
            at += 6;
        }
    }
    return std::nullopt;
}

QByteArray authorization(const Challenge &c, const QByteArray &username, const QByteArray &password,
                         const QByteArray &method, const QByteArray &uri, const QByteArray &cnonce, quint32 nonceCount)
{
    const QCryptographicHash::Algorithm a = hashOf(c.algorithm);
    QByteArray ha1 = hexHash(a, username + ':' + c.realm + ':' + password);
    // For the -sess algorithms HA1 is rehashed with the server and client nonces.
    if (c.algorithm.toUpper().endsWith("-SESS"))
        ha1 = hexHash(a, ha1 + ':' + c.nonce + ':' + cnonce);
    const QByteArray ha2 = hexHash(a, method + ':' + uri);
    // The nonce count is eight lowercase hex digits: 1 gives "00000001", 26 gives "0000001a".
    const QByteArray nc = QByteArray::number(nonceCount, 16).rightJustified(8, '0');
    // With qop=auth the response also covers nc, cnonce and "auth"; without it, the older form
    // hashes only HA1, nonce and HA2.
    const QByteArray response = c.qopAuth ? hexHash(a, ha1 + ':' + c.nonce + ':' + nc + ':' + cnonce + ":auth:" + ha2)
                                          : hexHash(a, ha1 + ':' + c.nonce + ':' + ha2);

    QByteArray h = "Digest username=" + quoted(username) + ", realm=" + quoted(c.realm) + ", nonce=" + quoted(c.nonce) +
                   ", uri=" + quoted(uri) + ", algorithm=" + c.algorithm + ", response=" + quoted(response);
    // qop, nc and cnonce are sent only when the response was computed with them.
    if (c.qopAuth)
        h += ", qop=auth, nc=" + nc + ", cnonce=" + quoted(cnonce);
    if (!c.opaque.isEmpty())
        h += ", opaque=" + quoted(c.opaque);
    return h;
}

} // namespace ONVIF::HttpDigest
