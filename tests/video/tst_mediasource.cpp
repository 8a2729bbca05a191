// The link the player hands to the engine, and the password mask of its log lines.

#include "video/mediasource.h"

#include <QUrl>
#include <QtTest>

class TestMediaSource : public QObject
{
    Q_OBJECT
private slots:
    void cameraLinkFromParts_data();
    void cameraLinkFromParts();
    void otherLinksAsAWhole();
    void passwordMasked_data();
    void passwordMasked();
};

namespace {
QString link(const QString &user, const QString &password)
{
    return QStringLiteral("rtsp://192.0.2.100:554/user=") + user + QStringLiteral("_password=") + password +
           QStringLiteral("_channel=1_stream=0.sdp?real_stream");
}
} // namespace

void TestMediaSource::cameraLinkFromParts_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("encodedPassword");
    QTest::newRow("digest") << QStringLiteral("admin") << QStringLiteral("tlJwpbo6") << QByteArray("tlJwpbo6");
    QTest::newRow("stray percent") << QStringLiteral("kvarel") << QStringLiteral("%Tz8!m") << QByteArray("%25Tz8!m");
    QTest::newRow("valid escape stays text")
        << QStringLiteral("jan") << QStringLiteral("%41bc") << QByteArray("%2541bc");
    QTest::newRow("question mark") << QStringLiteral("admin") << QStringLiteral("K_4?w}") << QByteArray("K_4%3Fw%7D");
    QTest::newRow("hash, slash, blank") << QStringLiteral("admin") << QStringLiteral("a#b/c d")
                                        << QByteArray("a%23b%2Fc%20d");
    QTest::newRow("ampersand and equals stay")
        << QStringLiteral("admin") << QStringLiteral("a&b=c") << QByteArray("a&b=c");
    QTest::newRow("non-ASCII") << QStringLiteral("Łucja") << QStringLiteral("zażółć")
                               << QByteArray("za%C5%BC%C3%B3%C5%82%C4%87");
    QTest::newRow("field name inside the password")
        << QStringLiteral("admin") << QStringLiteral("x_channel=9") << QByteArray("x_channel=9");
}

void TestMediaSource::cameraLinkFromParts()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QByteArray, encodedPassword);
    const QByteArray encoded = MediaSource::encodedLocation(link(user, password));
    QCOMPARE(encoded, QByteArrayLiteral("rtsp://192.0.2.100:554/user=") +
                          QUrl::toPercentEncoding(user, "!$&'()*+,;=:@") + QByteArrayLiteral("_password=") +
                          encodedPassword + QByteArrayLiteral("_channel=1_stream=0.sdp?real_stream"));
    // Decoded as the camera reads it, every part comes back as typed.
    const QUrl url(QString::fromLatin1(encoded), QUrl::StrictMode);
    QVERIFY2(url.isValid(), encoded.constData());
    QCOMPARE(url.host(), QStringLiteral("192.0.2.100"));
    QCOMPARE(url.port(), 554);
    QCOMPARE(url.query(), QStringLiteral("real_stream"));
    const QString path = url.path(QUrl::FullyDecoded);
    QCOMPARE(path, QStringLiteral("/user=") + user + QStringLiteral("_password=") + password +
                       QStringLiteral("_channel=1_stream=0.sdp"));
}

void TestMediaSource::otherLinksAsAWhole()
{
    QCOMPARE(MediaSource::encodedLocation(QStringLiteral("rtsp://192.0.2.7/live/main")),
             QByteArray("rtsp://192.0.2.7/live/main"));
    QCOMPARE(MediaSource::encodedLocation(QStringLiteral("rtsp://192.0.2.7/a b")),
             QByteArray("rtsp://192.0.2.7/a%20b"));
    // A camera's own link form with the player's account before the host (an ONVIF camera
    // hands out its link, the player adds the account, already percent-encoded).
    QCOMPARE(
        MediaSource::encodedLocation(
            QStringLiteral("rtsp://admin:%25Tz8%21m@192.0.2.7:554/user=admin_password=x_channel=1_stream=0.sdp"
                           "?real_stream")),
        QByteArray("rtsp://admin:%25Tz8%21m@192.0.2.7:554/user=admin_password=x_channel=1_stream=0.sdp?real_stream"));
}

void TestMediaSource::passwordMasked_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("masked");
    QTest::newRow("digest") << QStringLiteral("Could not open rtsp://h/user=a_password=tlJwpbo6_channel=1_stream=0.sdp")
                            << QStringLiteral("Could not open rtsp://h/user=a_password=***_channel=1_stream=0.sdp");
    QTest::newRow("underscore in the password")
        << QStringLiteral("401 rtsp://h/user=a_password=K_4%3Fw%7D_channel=1_stream=0.sdp?real_stream")
        << QStringLiteral("401 rtsp://h/user=a_password=***_channel=1_stream=0.sdp?real_stream");
    QTest::newRow("no channel field") << QStringLiteral("password=se_cret rest") << QStringLiteral("password=*** rest");
    QTest::newRow("nothing to mask") << QStringLiteral("end of stream") << QStringLiteral("end of stream");
    QTest::newRow("blanks in the password")
        << QStringLiteral("Could not open rtsp://h/user=a_password=se cret pass_channel=1_stream=0.sdp?real_stream")
        << QStringLiteral("Could not open rtsp://h/user=a_password=***_channel=1_stream=0.sdp?real_stream");
    QTest::newRow("upper case") << QStringLiteral("rtsp://h/user=a_PASSWORD=Secret_CHANNEL=1_stream=0.sdp")
                                << QStringLiteral("rtsp://h/user=a_PASSWORD=***_CHANNEL=1_stream=0.sdp");
    QTest::newRow("mixed case, blanks")
        << QStringLiteral("rtsp://h/user=a_Password=a b c_Channel=1_stream=0.sdp: not found")
        << QStringLiteral("rtsp://h/user=a_Password=***_Channel=1_stream=0.sdp: not found");
    QTest::newRow("\"_channel=\" inside the password: up to the last")
        << QStringLiteral("rtsp://h/user=a_password=x_channel=y_channel=1_stream=0.sdp")
        << QStringLiteral("rtsp://h/user=a_password=***_channel=1_stream=0.sdp");
    QTest::newRow("two lines, each its own") << QStringLiteral("a password=p q_channel=1\nb password=r s_channel=2")
                                             << QStringLiteral("a password=***_channel=1\nb password=***_channel=2");
    QTest::newRow("user information") << QStringLiteral("401 for rtsp://admin:S3cr%20t@192.0.2.7:554/live")
                                      << QStringLiteral("401 for rtsp://admin:***@192.0.2.7:554/live");
    QTest::newRow("a port is no password")
        << QStringLiteral("rtsp://192.0.2.7:554/live") << QStringLiteral("rtsp://192.0.2.7:554/live");
}

void TestMediaSource::passwordMasked()
{
    QFETCH(QString, text);
    QFETCH(QString, masked);
    QCOMPARE(MediaSource::withoutSecrets(text), masked);
}

QTEST_MAIN(TestMediaSource)
#include "tst_mediasource.moc"
