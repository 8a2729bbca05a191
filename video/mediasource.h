#pragma once

#include <QObject>
#include <QString>

class MediaEngine;

// A network location to play. The text is kept as given; location() is the form handed to
// the engine, with characters a URL cannot carry literally (a stray "%", braces, blanks)
// percent-encoded, so a password such as "%Tz8!m" in a camera link still reaches the
// camera instead of making the link unreadable.
class MediaSource : public QObject
{
    Q_OBJECT
public:
    MediaSource(const QString &location, MediaEngine *engine);

    QString text() const { return m_text; }
    QByteArray location() const { return m_location; }
    MediaEngine *engine() const { return m_engine; }

    static QByteArray encodedLocation(const QString &text);

private:
    QString m_text;
    QByteArray m_location;
    MediaEngine *m_engine;
};
