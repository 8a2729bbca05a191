#pragma once

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QUrl>

#include <memory>

// An ONVIF client written out by hand in a test, independent of the program's own: SOAP
// 1.2 envelopes, the WS-Security UsernameToken a client writes, a blocking POST. What the
// simulator accepts from it is what a camera accepts, not what our client and our
// simulator agree on.
namespace RawOnvif {

// The WS-Security header: Base64(SHA-1(nonce + created + password)) with PasswordDigest,
// or the password itself with passwordText.
inline QString securityHeader(const QString &user, const QString &password, const QString &createdText,
                              const QByteArray &nonce, bool passwordText = false)
{
    const QString value =
        passwordText ? password
                     : QString::fromLatin1(QCryptographicHash::hash(nonce + createdText.toUtf8() + password.toUtf8(),
                                                                    QCryptographicHash::Sha1)
                                               .toBase64());
    const QString type = passwordText ? QStringLiteral("#PasswordText") : QStringLiteral("#PasswordDigest");
    return QStringLiteral("<s:Header><wsse:Security "
                          "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
                          "oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
                          "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/"
                          "oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
                          "<wsse:UsernameToken><wsse:Username>") +
           user.toHtmlEscaped() +
           QStringLiteral("</wsse:Username><wsse:Password Type=\"http://docs.oasis-open.org/wss/2004/01/"
                          "oasis-200401-wss-username-token-profile-1.0") +
           type + QStringLiteral("\">") + value.toHtmlEscaped() +
           QStringLiteral("</wsse:Password><wsse:Nonce EncodingType=\"http://docs.oasis-open.org/wss/2004/01/"
                          "oasis-200401-soap-message-security-1.0#Base64Binary\">") +
           QString::fromLatin1(nonce.toBase64()) + QStringLiteral("</wsse:Nonce><wsu:Created>") + createdText +
           QStringLiteral("</wsu:Created></wsse:UsernameToken></wsse:Security></s:Header>");
}

// The header of an account now, by this machine's clock.
inline QString securityHeader(const QString &user, const QString &password)
{
    return securityHeader(user, password, QDateTime::currentDateTimeUtc().toString(Qt::ISODate),
                          QByteArray::fromHex("0123456789abcdef0011223344556677"));
}

// prolog: what comes between the XML declaration and the envelope.
inline QByteArray envelope(const QString &header, const QString &body, const QString &prolog = QString())
{
    return (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + prolog +
            QStringLiteral("<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
                           "xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\" "
                           "xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\" "
                           "xmlns:timg=\"http://www.onvif.org/ver20/imaging/wsdl\" "
                           "xmlns:tt=\"http://www.onvif.org/ver10/schema\">") +
            header + QStringLiteral("<s:Body>") + body + QStringLiteral("</s:Body></s:Envelope>"))
        .toUtf8();
}

struct Reply
{
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray challenge; // WWW-Authenticate
};

// Posts the envelope and waits (in the event loop) up to 15 s for the answer.
inline Reply post(QNetworkAccessManager *nam, const QUrl &url, const QByteArray &body)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/soap+xml; charset=utf-8"));
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(nam->post(request, body));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(15000);
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error = reply->error();
    r.body = reply->readAll();
    r.challenge = reply->rawHeader("WWW-Authenticate");
    return r;
}

// The text of the first element with this local name, whatever its prefix.
inline QString textOf(const QByteArray &xml, const QString &name)
{
    const QRegularExpression re(QStringLiteral("<(?:\\w+:)?") + name + QStringLiteral("(?:\\s[^>]*)?>([^<]*)</"));
    return re.match(QString::fromUtf8(xml)).captured(1);
}

} // namespace RawOnvif
