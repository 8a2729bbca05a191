#include "video/mediasource.h"
#include "video/mediaengine.h"

#include <QRegularExpression>
#include <QUrl>

MediaSource::MediaSource(const QString &location, MediaEngine *engine)
    : m_text(location)
    , m_location(encodedLocation(location))
    , m_engine(engine)
{
}

QByteArray MediaSource::encodedLocation(const QString &text)
{
    // The user name ends at the first "_password=", the password at the last "_channel=",
    // as the cameras read the link.
    static const QRegularExpression cameraLink(
        QStringLiteral("^rtsp://([^/?#]+)/user=(.*?)_password=(.*)_channel=(\\d+)_stream=(\\d+)\\.sdp\\?real_stream$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = cameraLink.match(text);
    if (m.hasMatch()) {
        // Characters a path may carry literally stay as they are: the cameras compare the
        // text, and "%Tz8!m" must arrive as "%25Tz8!m", not with its "!" encoded too.
        const QByteArray literal("!$&'()*+,;=:@");
        // An account before the host (user:password@) comes percent-encoded already.
        const QString authority = m.captured(1);
        const int at = authority.lastIndexOf(QLatin1Char('@'));
        const QByteArray host = (at >= 0 ? authority.left(at + 1).toUtf8() : QByteArray()) +
                                QUrl::toPercentEncoding(authority.mid(at + 1), ":[]");
        return QByteArrayLiteral("rtsp://") + host + QByteArrayLiteral("/user=") +
               QUrl::toPercentEncoding(m.captured(2), literal) + QByteArrayLiteral("_password=") +
               QUrl::toPercentEncoding(m.captured(3), literal) + QByteArrayLiteral("_channel=") +
               m.captured(4).toLatin1() + QByteArrayLiteral("_stream=") + m.captured(5).toLatin1() +
               QByteArrayLiteral(".sdp?real_stream");
    }
    // Tolerant parsing turns a "%" that starts no escape into "%25" and encodes what a URL
    // cannot hold.
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return text.toUtf8();
    return url.toEncoded();
}

QString MediaSource::withoutSecrets(QString text)
{
    // Up to the last "_channel=" of the line, blanks included, since the camera reads the
    // password up to there; without one, up to the end of the word. Any case: an engine
    // may write the link's parts in its own.
    static const QRegularExpression password(QStringLiteral("(password=)(?:[^\\n]*(?=_channel=)|\\S*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // A link of another form may carry the password as its user information.
    static const QRegularExpression userInfo(QStringLiteral("(://[^/\\s:@]*:)[^/\\s@]*(@)"));
    return text.replace(password, QStringLiteral("\\1***")).replace(userInfo, QStringLiteral("\\1***\\2"));
}
