/*
 * Checks ONVIF::HttpDigest with Qt data-driven tests: parsing a Digest challenge out of
 * authentication header values, and building the Authorization header from it. challenge() passes
 * each row's list of header values to parseChallenge. It then checks whether a usable challenge
 * came back and, only if one did, its realm, nonce and qop flag. rfcExamples() parses one
 * challenge and builds a header for GET /dir/index.html with a fixed client nonce. It then checks
 * the response digest, the user name, the nonce count, the echoed opaque value and that the
 * password never shows in plain text.
 */
#include "onvif/httpdigest.h"

#include <QtTest>

using namespace ONVIF;

class TestOnvifHttpDigest : public QObject
{
    Q_OBJECT
private slots:
    void challenge_data();
    void challenge();
    void rfcExamples_data();
    void rfcExamples();
};

void TestOnvifHttpDigest::challenge_data()
{
    QTest::addColumn<QList<QByteArray>>("headers");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("realm");
    QTest::addColumn<QByteArray>("nonce");
    QTest::addColumn<bool>("qopAuth");

    // A plain Digest challenge with qop=auth and MD5 is accepted as it stands.
    QTest::newRow("usual") << QList<QByteArray>{"Digest realm=\"cam\", qop=\"auth\", nonce=\"n1\", algorithm=MD5"}
                           << true << QByteArray("cam") << QByteArray("n1") << true;
    // A header with only the Basic scheme yields no challenge, so every expected field stays
    // empty.
    QTest::newRow("Basic only") << QList<QByteArray>{"Basic realm=\"cam\""} << false << QByteArray() << QByteArray()
                                << false;
    // The comma inside Basic's quoted realm must not end the Basic parameters early, and the
    // Digest scheme later in the same value must still be found. A qop list that contains auth
    // sets qopAuth.
    QTest::newRow("Basic, then Digest in one header")
        << QList<QByteArray>{"Basic realm=\"a, b\", Digest realm=\"cam\", nonce=\"n2\", qop=\"auth,auth-int\""} << true
        << QByteArray("cam") << QByteArray("n2") << true;
    // Each header value is searched. The scheme name matches in lower case, the escaped quote in
    // the realm decodes to c"m, and an unquoted nonce is read as is. With no qop the challenge is
    // still accepted, with qopAuth false.
    QTest::newRow("Digest in the second header")
        << QList<QByteArray>{"Basic realm=\"cam\"", "digest realm=\"c\\\"m\", nonce=n3"} << true << QByteArray("c\"m")
        << QByteArray("n3") << false;
    // A qop list offering only auth-int is refused as a whole, not accepted with qopAuth false.
    QTest::newRow("auth-int only") << QList<QByteArray>{"Digest realm=\"cam\", nonce=\"n\", qop=\"auth-int\""} << false
                                   << QByteArray() << QByteArray() << false;
    // A challenge without a nonce is refused.
    QTest::newRow("no nonce") << QList<QByteArray>{"Digest realm=\"cam\", qop=\"auth\""} << false << QByteArray()
                              << QByteArray() << false;
    // An algorithm other than those the rows accept (MD5 and SHA-256) refuses the whole challenge.
    QTest::newRow("unknown algorithm") << QList<QByteArray>{"Digest realm=\"cam\", nonce=\"n\", algorithm=SHA-512-256"}
                                       << false << QByteArray() << QByteArray() << false;
    // The scheme must match as a whole token, so a longer name that starts with Digest does not
    // count.
    QTest::newRow("DigestX is no Digest")
        << QList<QByteArray>{"DigestX realm=\"cam\", nonce=\"n\""} << false << QByteArray() << QByteArray() << false;
    // A quoted value that never closes refuses the challenge instead of giving part of it.
    QTest::newRow("unterminated quote") << QList<QByteArray>{"Digest realm=\"cam, nonce=\"n"} << false << QByteArray()
                                        << QByteArray() << false;
    QTest::newRow("empty") << QList<QByteArray>{} << false << QByteArray() << QByteArray() << false;
}

void TestOnvifHttpDigest::challenge()
{
    QFETCH(QList<QByteArray>, headers);
    QFETCH(bool, found);
    QFETCH(QByteArray, realm);
    QFETCH(QByteArray, nonce);
    QFETCH(bool, qopAuth);
    const auto c = HttpDigest::parseChallenge(headers);
    // The result tests false when no usable challenge was found, so its fields are read only when
    // it tests true.
    QCOMPARE(bool(c), found);
    if (c) {
        QCOMPARE(c->realm, realm);
        QCOMPARE(c->nonce, nonce);
        QCOMPARE(c->qopAuth, qopAuth);
    }
}

void TestOnvifHttpDigest::rfcExamples_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("cnonce");
    QTest::addColumn<QByteArray>("response");
    // RFC 2617, 3.5 (MD5) and RFC 7616, 3.9.1 (SHA-256): the responses the RFCs print.
    QTest::newRow("RFC 2617 MD5") << QByteArray("Digest realm=\"testrealm@host.com\", qop=\"auth,auth-int\", "
                                                "nonce=\"dcd98b7102dd2f0e8b11d0f600bfb0c093\", "
                                                "opaque=\"5ccc069c403ebaf9f0171e9517f40e41\"")
                                  << QByteArray("Mufasa") << QByteArray("Circle Of Life") << QByteArray("0a4f113b")
                                  << QByteArray("6629fae49393a05397450978507c4ef1");
    QTest::newRow("RFC 7616 SHA-256")
        << QByteArray("Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=SHA-256, "
                      "nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
                      "opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"")
        << QByteArray("Mufasa") << QByteArray("Circle of Life")
        << QByteArray("f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ")
        << QByteArray("753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1");
}

void TestOnvifHttpDigest::rfcExamples()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, cnonce);
    QFETCH(QByteArray, response);
    const auto c = HttpDigest::parseChallenge({header});
    QVERIFY(c);
    // The fixed client nonce makes the response digest repeatable, so it can be compared with the
    // printed value.
    const QByteArray auth = HttpDigest::authorization(*c, user, password, "GET", "/dir/index.html", cnonce);
    QVERIFY2(auth.contains("response=\"" + response + '"'), auth.constData());
    QVERIFY(auth.startsWith("Digest username=\"Mufasa\""));
    // The first use of a nonce is counted as 1, written as eight hex digits.
    QVERIFY(auth.contains("nc=00000001"));
    QVERIFY(auth.contains("opaque=\"" + c->opaque + '"'));
    // Only a hash of the password may go into the header, never the password itself.
    QVERIFY(!auth.contains(password));
}

QTEST_GUILESS_MAIN(TestOnvifHttpDigest)
#include "tst_onvifhttpdigest.moc"
