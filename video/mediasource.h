#pragma once

#include <QObject>
#include <QString>

class MediaEngine;

// A network location to play. The text is kept as given; location() is the form handed to
// the engine, with characters a URL cannot carry literally percent-encoded, so a password
// such as "%Tz8!m" in a camera link still reaches the camera instead of making the link
// unreadable. It has no Qt parent: whoever makes it owns it.
class MediaSource : public QObject
{
    Q_OBJECT
public:
    MediaSource(const QString &location, MediaEngine *engine);

    QString text() const { return m_text; }
    QByteArray location() const { return m_location; }
    MediaEngine *engine() const { return m_engine; }

    // The form handed to the engine. A camera link (rtsp://host/user=U_password=P_channel=C
    // _stream=S.sdp?real_stream) is rebuilt from its parts, the user name and password each
    // percent-encoded, so "?", "#", "/", blanks, "%" and non-ASCII letters in them stay
    // part of the name or password; other links are encoded as a whole.
    static QByteArray encodedLocation(const QString &text);
    // The text with the password of any link in it replaced by "***", in any case of
    // "password=": up to the line's last "_channel=" (blanks in the password included)
    // or, without one, to the end of the word; and the password of a link's user
    // information ("rtsp://user:password@host").
    static QString withoutSecrets(QString text);

private:
    QString m_text;
    QByteArray m_location;
    MediaEngine *m_engine;
};
