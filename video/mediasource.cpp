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
        return QByteArrayLiteral("rtsp://") + QUrl::toPercentEncoding(m.captured(1), ":[]") +
               QByteArrayLiteral("/user=") + QUrl::toPercentEncoding(m.captured(2), literal) +
               QByteArrayLiteral("_password=") + QUrl::toPercentEncoding(m.captured(3), literal) +
               QByteArrayLiteral("_channel=") + m.captured(4).toLatin1() + QByteArrayLiteral("_stream=") +
               m.captured(5).toLatin1() + QByteArrayLiteral(".sdp?real_stream");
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
    static const QRegularExpression password(QStringLiteral("(password=)(?:\\S*(?=_channel=)|\\S*)"));
    return text.replace(password, QStringLiteral("\\1***"));
}
