#include "video/mediasource.h"
#include "video/mediaengine.h"

#include <QUrl>

MediaSource::MediaSource(const QString &location, MediaEngine *engine)
    : QObject(engine)
    , m_text(location)
    , m_location(encodedLocation(location))
    , m_engine(engine)
{
}

QByteArray MediaSource::encodedLocation(const QString &text)
{
    // Tolerant parsing turns a "%" that starts no escape into "%25" and encodes what a URL
    // cannot hold; valid escapes and the link's own "=", "_" and "!" stay as they are.
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return text.toUtf8();
    return url.toEncoded();
}
