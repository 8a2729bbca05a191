/*
 * Checks the WS-Security UsernameToken code against digests computed outside it, against camera
 * clock offsets, and by reading built envelopes back through the SOAP reader. The digest rows pin
 * passwordDigest alone. The clock rows run clockOffsetMs, cameraClock and makeToken in the order a
 * client uses them. The header slots pass a token, or none, to buildEnvelope and inspect the
 * result by namespace. Every token uses the same fixed nonce, so each result can be compared
 * against a fixed value.
 */
#include "onvif/onvifnamespaces.h"
#include "onvif/soapreader.h"
#include "onvif/soaprequest.h"
#include "onvif/wssecurity.h"

#include <QtTest>

using namespace ONVIF;

namespace {
// A 16-byte nonce holding the values 0 to 15, matching the bytes fed to the external commands
// below.
QByteArray fixedNonce()
{
    QByteArray n;
    for (int i = 0; i < 16; ++i)
        n.append(char(i));
    return n;
}
} // namespace

class TestOnvifWsSecurity : public QObject
{
    Q_OBJECT
private slots:
    void digest_data();
    void digest();
    void createdFollowsTheCameraClock_data();
    void createdFollowsTheCameraClock();
    void headerCarriesTheToken();
    void envelopeWithoutTokenHasNoSecurity();
};

void TestOnvifWsSecurity::digest_data()
{
    QTest::addColumn<QByteArray>("nonce");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("expected");

    // Expected values computed apart from this code:
    //   (printf '\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f';
    //    printf '2026-12-13T12:00:00ZSecret-1') | openssl sha1 -binary | base64
    //   python3 -c "import hashlib,base64; print(base64.b64encode(hashlib.sha1(bytes(range(16))
    //       + b'2026-12-13T12:00:00Z' + 'zażółć'.encode()).digest()).decode())"
    QTest::newRow("ASCII password") << fixedNonce() << QStringLiteral("2026-12-13T12:00:00Z")
                                    << QStringLiteral("Secret-1") << QByteArray("GL49Le5a43AJrwo+TccuZwYwhFD=");
    // The second row pins how a non-ASCII password enters the hash: as its UTF-8 bytes.
    QTest::newRow("UTF-8 password") << fixedNonce() << QStringLiteral("2026-12-13T12:00:00Z")
                                    << QStringLiteral("zażółć") << QByteArray("xu+HfjwXuEx5UFDeDkvpzJ8di+M=");
}

void TestOnvifWsSecurity::digest()
{
    QFETCH(QByteArray, nonce);
    QFETCH(QString, created);
    QFETCH(QString, password);
    QFETCH(QByteArray, expected);
    QCOMPARE(WsSecurity::passwordDigest(nonce, created, password), expected);
}

void TestOnvifWsSecurity::createdFollowsTheCameraClock_data()
{
    QTest::addColumn<qint64>("offsetMs");
    QTest::addColumn<QString>("created");
    QTest::newRow("same clock") << qint64(0) << QStringLiteral("2026-12-13T12:00:00Z");
    QTest::newRow("camera 3 h behind") << qint64(-3 * 3600 * 1000) << QStringLiteral("2026-12-13T09:00:00Z");
    // (24 h + 61 s) in milliseconds is 86,461,000, so the camera clock reads 12:01:01 on the
    // following day.
    QTest::newRow("camera a day and a bit ahead")
        << qint64((24 * 3600 + 61) * 1000) << QStringLiteral("2026-12-14T12:01:01Z");
    // An offset of 999 ms still formats as 12:00:00, so Created truncates to whole seconds instead
    // of rounding.
    QTest::newRow("milliseconds dropped") << qint64(999) << QStringLiteral("2026-12-13T12:00:00Z");
}

void TestOnvifWsSecurity::createdFollowsTheCameraClock()
{
    QFETCH(qint64, offsetMs);
    QFETCH(QString, created);
    const QDateTime ours(QDate(2026, 12, 13), QTime(12, 0, 0), Qt::UTC);
    // The offset as the client measures it from the camera's answer.
    const QDateTime cameraSays = ours.addMSecs(offsetMs);
    // clockOffsetMs takes the camera's time first and the local time second and returns camera
    // minus local, so it recovers the row's offset exactly.
    QCOMPARE(WsSecurity::clockOffsetMs(cameraSays, ours), offsetMs);
    const WsSecurity::UsernameToken token = WsSecurity::makeToken(
        QStringLiteral("admin"), QStringLiteral("Secret-1"), fixedNonce(), WsSecurity::cameraClock(ours, offsetMs));
    QCOMPARE(token.created, created);
    // The digest must be built from the same Created string the token carries; a digest over any
    // other text would not check out on the camera.
    QCOMPARE(token.digest, WsSecurity::passwordDigest(fixedNonce(), created, QStringLiteral("Secret-1")));
}

// The header, read back as a camera reads it: by namespace, with the digest type named.
void TestOnvifWsSecurity::headerCarriesTheToken()
{
    // The user name holds < and >, so the comparison below shows it is escaped when written and
    // restored when read back.
    const WsSecurity::UsernameToken token =
        WsSecurity::makeToken(QStringLiteral("ad<min>"), QStringLiteral("Secret-1"), fixedNonce(),
                              QDateTime(QDate(2026, 12, 13), QTime(12, 0, 0), Qt::UTC));
    const QByteArray body = "<tds:GetUsers xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"/>";
    const QByteArray xml = buildEnvelope(body, &token);
    // The plain password must never appear in the envelope; only its digest does.
    QVERIFY(!xml.contains("Secret-1"));

    Status status;
    const XmlElement root = SoapReader::readDocument(xml, &status);
    QVERIFY2(status.ok(), qPrintable(status.toString()));
    QVERIFY(root.is(Ns::Soap12, QStringLiteral("Envelope")));
    const XmlElement security =
        root.child(Ns::Soap12, QStringLiteral("Header")).child(Ns::Wsse, QStringLiteral("Security"));
    QVERIFY(!security.isNull());
    // mustUnderstand must be 1 so the receiver may not skip the header.
    QCOMPARE(security.attribute(QStringLiteral("mustUnderstand")), QStringLiteral("1"));
    const XmlElement ut = security.child(Ns::Wsse, QStringLiteral("UsernameToken"));
    QCOMPARE(ut.childText(Ns::Wsse, QStringLiteral("Username")), QStringLiteral("ad<min>"));
    const XmlElement password = ut.child(Ns::Wsse, QStringLiteral("Password"));
    // Only the end of the Type URI is compared, the part naming the digest form.
    QVERIFY(password.attribute(QStringLiteral("Type")).endsWith(QLatin1String("#PasswordDigest")));
    QCOMPARE(password.text(), QString::fromLatin1(token.digest));
    QCOMPARE(QByteArray::fromBase64(ut.childText(Ns::Wsse, QStringLiteral("Nonce")).toLatin1()), fixedNonce());
    QCOMPARE(ut.childText(Ns::Wsu, QStringLiteral("Created")), QStringLiteral("2026-12-13T12:00:00Z"));
    // The digest checks out from what the header carries, as the camera computes it.
    QCOMPARE(
        WsSecurity::passwordDigest(QByteArray::fromBase64(ut.childText(Ns::Wsse, QStringLiteral("Nonce")).toLatin1()),
                                   ut.childText(Ns::Wsu, QStringLiteral("Created")), QStringLiteral("Secret-1")),
        password.text().toLatin1());
    // After the header is added, the body passed in stays the first child of Body.
    QVERIFY(root.child(Ns::Soap12, QStringLiteral("Body")).firstChild().is(Ns::Device, QStringLiteral("GetUsers")));
}

void TestOnvifWsSecurity::envelopeWithoutTokenHasNoSecurity()
{
    // A null token builds the envelope without any Security header.
    const QByteArray xml =
        buildEnvelope("<tds:GetSystemDateAndTime xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"/>", nullptr);
    const SoapReader::Answer a = SoapReader::readAnswer(xml);
    QVERIFY(a.status.ok());
    QVERIFY(a.payload.is(Ns::Device, QStringLiteral("GetSystemDateAndTime")));
    // These checks are on the raw bytes, so neither a Security element nor a plain-text password
    // type may appear anywhere.
    QVERIFY(!xml.contains("Security"));
    QVERIFY(!xml.contains("PasswordText"));
}

QTEST_GUILESS_MAIN(TestOnvifWsSecurity)
#include "tst_onvifwssecurity.moc"
