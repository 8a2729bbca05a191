/*
 * Feeds the SOAP reader hostile, truncated, fault and namespace-shuffled answers and checks the
 * outcome it names for each. Each data function builds rows of bytes and expected values. Its
 * paired slot fetches a row, passes the bytes to readAnswer through an ExactBuffer, and compares
 * the returned Answer's status, fault flag, fault parts or payload. The two helpers in the
 * anonymous namespace build inputs: a SOAP 1.2 envelope around a body, and a chain of nested
 * elements. The last slot sets Limits by hand to pin exactly where the byte and element caps fall.
 */
#include "exactbuffer.h"
#include "onvif/onvifnamespaces.h"
#include "onvif/soapreader.h"
#include "onvifresponsefixtures.h"

#include <QTextCodec>
#include <QtTest>

using namespace ONVIF;
using SoapReader::readAnswer;

// Registers Outcome with the meta-type system so it can be a QTest column and be read back by
// QFETCH.
Q_DECLARE_METATYPE(ONVIF::Outcome)

namespace {

// Wraps body in a SOAP 1.2 Envelope and Body under the prefix e, with no Header; an empty body
// gives an empty Body element.
QByteArray envelope(const QByteArray &body)
{
    return "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body>" + body + "</e:Body></e:Envelope>";
}

// Builds depth nested elements, each named a in namespace urn:t and each declaring it again; depth
// 2 gives two opening tags then two closing ones, and depth 0 gives an empty array.
QByteArray nested(int depth)
{
    QByteArray open;
    QByteArray close;
    for (int i = 0; i < depth; ++i) {
        open += "<x:a xmlns:x=\"urn:t\">";
        // Closing tags are prepended so the innermost element closes first and the nesting stays
        // balanced.
        close.prepend("</x:a>");
    }
    return open + close;
}

} // namespace

class TestOnvifSoapReader : public QObject
{
    Q_OBJECT
private slots:
    void hostileInput_data();
    void hostileInput();
    void everyTruncationIsRefused_data();
    void everyTruncationIsRefused();
    void faults_data();
    void faults();
    void matchesNamespacesNotPrefixes();
    void limitsAreExact();
};

void TestOnvifSoapReader::hostileInput_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Outcome>("outcome");

    // The reference answer, one element with text 1 inside the Body; several rows below cut,
    // double or extend it.
    const QByteArray ok = envelope("<t:R xmlns:t=\"urn:t\">1</t:R>");
    QTest::newRow("plain answer") << ok << Outcome::Ok;
    QTest::newRow("empty") << QByteArray() << Outcome::Malformed;
    QTest::newRow("white space only") << QByteArray("  \n ") << Outcome::Malformed;
    QTest::newRow("not XML") << QByteArray("HTTP/1.1 200 OK") << Outcome::Malformed;
    QTest::newRow("HTML error page") << QByteArray("<html><body>401</body></html>") << Outcome::Malformed;
    // Dropping the last five bytes leaves the document cut inside the closing Envelope tag.
    QTest::newRow("cut in a tag") << ok.left(ok.size() - 5) << Outcome::Malformed;
    QByteArray withNul = ok;
    // The NUL byte goes just before the text 1, inside otherwise well-formed markup.
    withNul.insert(withNul.indexOf("1</t:R>"), '\0');
    QTest::newRow("NUL inside") << withNul << Outcome::Malformed;
    QTest::newRow("invalid UTF-8") << envelope("<t:R xmlns:t=\"urn:t\">\xff\xfe\xfd</t:R>") << Outcome::Malformed;
    QTest::newRow("two roots") << ok + ok << Outcome::Malformed;
    QTest::newRow("text after root") << ok + "trailing" << Outcome::Malformed;
    // Each entity expands to ten of the one before, so &c; would grow to 1000 characters; the
    // expected Refused means the DTD is turned down instead of expanded.
    QTest::newRow("billion laughs") << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
                                                  "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                                  "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>") +
                                           envelope("<t:R xmlns:t=\"urn:t\">&c;</t:R>")
                                    << Outcome::Refused;
    QTest::newRow("external entity") << QByteArray("<!DOCTYPE e [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>") +
                                            envelope("<t:R xmlns:t=\"urn:t\">&x;</t:R>")
                                     << Outcome::Refused;
    // Even a DOCTYPE with no entities is Refused, so the refusal rests on the DTD itself, not on
    // what it declares.
    QTest::newRow("DTD without entities") << QByteArray("<!DOCTYPE e>") + ok << Outcome::Refused;
    // Without a DTD an unknown entity reference is a syntax fault, Malformed rather than Refused.
    QTest::newRow("undeclared entity") << envelope("<t:R xmlns:t=\"urn:t\">&x;</t:R>") << Outcome::Malformed;
    // Predefined entities and numeric character references still read as Ok.
    QTest::newRow("predefined entities") << envelope("<t:R xmlns:t=\"urn:t\">&lt;&amp;&#65;</t:R>") << Outcome::Ok;
    // These two rows pin the depth limit between 30 and 31 nested elements inside the Body.
    QTest::newRow("too deep") << envelope(nested(31)) << Outcome::Malformed;
    QTest::newRow("deep but allowed") << envelope(nested(30)) << Outcome::Ok;
    // 20,000 empty elements make about 80,000 bytes, far below the 1 MiB body of the next row, so
    // this row hits the element count; that overflow reports Malformed, while the byte cap reports
    // TooLarge.
    QTest::newRow("too many elements") << envelope("<t:R xmlns:t=\"urn:t\">" + QByteArray("<a/>").repeated(20000) +
                                                   "</t:R>")
                                       << Outcome::Malformed;
    QTest::newRow("over the size cap") << envelope("<t:R xmlns:t=\"urn:t\">" + QByteArray(1024 * 1024, 'a') + "</t:R>")
                                       << Outcome::TooLarge;
    // Element names alone are not enough: without the SOAP envelope namespace, or under another
    // one, the document is Malformed.
    QTest::newRow("not an envelope") << QByteArray("<Envelope><Body><R/></Body></Envelope>") << Outcome::Malformed;
    QTest::newRow("envelope of another namespace")
        << QByteArray("<e:Envelope xmlns:e=\"urn:not-soap\"><e:Body><R/></e:Body></e:Envelope>") << Outcome::Malformed;
    QTest::newRow("no body")
        << QByteArray("<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Header/></e:Envelope>")
        << Outcome::Malformed;
    // An empty Body is still a valid answer.
    QTest::newRow("empty body") << envelope("") << Outcome::Ok;
    // The prefix t is never declared, so the element cannot be resolved and the document is
    // Malformed.
    QTest::newRow("undeclared prefix") << envelope("<t:R>1</t:R>") << Outcome::Malformed;
    // Both the SOAP 1.2 namespace used by envelope and the SOAP 1.1 one are accepted.
    QTest::newRow("SOAP 1.1 envelope") << QByteArray(
                                              "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                              "<s:Body><R/></s:Body></s:Envelope>")
                                       << Outcome::Ok;
    // The reference answer is re-encoded as UTF-16 behind a declaration naming that encoding; the
    // reader must honour it and still read Ok.
    QTest::newRow("UTF-16") << QTextCodec::codecForName("UTF-16")->fromUnicode(
                                   QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") +
                                   QString::fromUtf8(ok))
                            << Outcome::Ok;
}

// Whatever arrives, the reader gives a named outcome and reads only the bytes it was given.
void TestOnvifSoapReader::hostileInput()
{
    QFETCH(QByteArray, data);
    QFETCH(Outcome, outcome);
    const ExactBuffer exact(data);
    const SoapReader::Answer answer = readAnswer(exact.bytes());
    QCOMPARE(answer.status.outcome, outcome);
    // None of these rows is a SOAP fault, so isFault must stay false whatever the outcome.
    QVERIFY(!answer.isFault);
    // Any refusal must come with a null payload, so a caller cannot read a partial tree after a
    // failure.
    if (outcome != Outcome::Ok)
        QVERIFY(answer.payload.isNull());
}

void TestOnvifSoapReader::everyTruncationIsRefused_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("device information") << OnvifFixtures::DeviceInformation;
    QTest::newRow("fault") << OnvifFixtures::FaultNotAuthorized;
    QTest::newRow("profiles") << OnvifFixtures::Profiles;
}

// An answer cut anywhere (a connection dropped mid-transfer) is never taken for a shorter
// valid one, and never for a fault.
void TestOnvifSoapReader::everyTruncationIsRefused()
{
    QFETCH(QByteArray, data);
    // Trailing white space is trimmed first; otherwise a cut that drops only that white space
    // would leave a complete document that rightly reads Ok.
    const QByteArray whole = data.trimmed();
    // The whole fixture must itself read as Ok or as a fault, so every failure below comes from
    // the cut.
    QCOMPARE(readAnswer(whole).status.outcome == Outcome::Ok || readAnswer(whole).isFault, true);
    // Cuts run from 0, the empty array, to one byte short of the whole: for a fixture of n bytes
    // that is n prefixes, each of which must be Malformed, not Ok, a fault, TooLarge or Refused.
    for (int cut = 0; cut < whole.size(); ++cut) {
        const ExactBuffer exact(whole.left(cut));
        const SoapReader::Answer answer = readAnswer(exact.bytes());
        // The failure message names the cut position and the status the reader gave, so the
        // failing prefix can be rebuilt.
        if (answer.status.outcome != Outcome::Malformed)
            QFAIL(qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(answer.status.toString())));
    }
}

void TestOnvifSoapReader::faults_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QString>("codeNamespace");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("subcodes");
    QTest::addColumn<QString>("reason");

    // Each row gives the expected Outcome, the fault code's namespace and local name, the subcode
    // names outermost first, and the reason text.
    QTest::newRow("NotAuthorized") << OnvifFixtures::FaultNotAuthorized << Outcome::NotAuthorized << Ns::Soap12
                                   << QStringLiteral("Sender") << QStringList{QStringLiteral("NotAuthorized")}
                                   << QStringLiteral("Sender not Authorized");
    QTest::newRow("ActionNotSupported, prefix declared on the value")
        << OnvifFixtures::FaultActionNotSupported << Outcome::NotSupported << Ns::Soap12 << QStringLiteral("Receiver")
        << QStringList{QStringLiteral("ActionNotSupported")} << QStringLiteral("Optional Action Not Implemented");
    QTest::newRow("InvalidArgVal, nested subcodes")
        << OnvifFixtures::FaultInvalidArgVal << Outcome::InvalidArgument << Ns::Soap12 << QStringLiteral("Sender")
        << QStringList{QStringLiteral("InvalidArgVal"), QStringLiteral("InvalidIPv4Address")}
        << QStringLiteral("The suggested IPv4 address is invalid");
    // A SOAP 1.1 fault carries its code in the Ns::Error namespace with no subcodes, yet still
    // maps to NotAuthorized.
    QTest::newRow("SOAP 1.1") << OnvifFixtures::FaultSoap11NotAuthorized << Outcome::NotAuthorized << Ns::Error
                              << QStringLiteral("NotAuthorized") << QStringList()
                              << QStringLiteral("Authentication failed");
    QTest::newRow("WS-Security failure") << OnvifFixtures::FaultWsseFailed << Outcome::NotAuthorized << Ns::Soap12
                                         << QStringLiteral("Sender")
                                         << QStringList{QStringLiteral("FailedAuthentication")}
                                         << QStringLiteral(
                                                "The security token could not be authenticated or authorized");
    // The row name stands as given; its fixture uses an undeclared prefix, and the reader must
    // still reach NotAuthorized with the Sender code.
    QTest::newRow("ter undeclared") << OnvifFixtures::FaultUndeclaredPrefix << Outcome::NotAuthorized << Ns::Soap12
                                    << QStringLiteral("Sender") << QStringList{QStringLiteral("NotAuthorized")}
                                    << QStringLiteral("Not authorized");
    // A subcode named NotAuthorized in a foreign namespace gives only the generic Fault, so the
    // mapping goes by namespace and local name together.
    QTest::newRow("NotAuthorized of another namespace")
        << OnvifFixtures::FaultForeignNotAuthorized << Outcome::Fault << Ns::Soap12 << QStringLiteral("Receiver")
        << QStringList{QStringLiteral("NotAuthorized")} << QStringLiteral("Vendor licence missing");
}

void TestOnvifSoapReader::faults()
{
    QFETCH(QByteArray, data);
    QFETCH(Outcome, outcome);
    QFETCH(QString, codeNamespace);
    QFETCH(QString, code);
    QFETCH(QStringList, subcodes);
    QFETCH(QString, reason);

    const ExactBuffer exact(data);
    const SoapReader::Answer answer = readAnswer(exact.bytes());
    QVERIFY(answer.isFault);
    QCOMPARE(answer.status.outcome, outcome);
    QCOMPARE(answer.fault.code.namespaceUri, codeNamespace);
    QCOMPARE(answer.fault.code.name, code);
    // Only the subcode names are compared here; their namespaces are not checked.
    QStringList names;
    for (const auto &s : answer.fault.subcodes)
        names.append(s.name);
    QCOMPARE(names, subcodes);
    QCOMPARE(answer.fault.reason, reason);
    // The status detail must include the fault reason, so the reason reaches whoever prints the
    // status.
    QVERIFY(answer.status.detail.contains(reason));
}

void TestOnvifSoapReader::matchesNamespacesNotPrefixes()
{
    // The same answer under three sets of prefixes, one with a default namespace.
    const QList<QByteArray> variants = {
        envelope("<tds:R xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\"><tds:V>1</tds:V></tds:R>"),
        envelope("<ns9:R xmlns:ns9=\"http://www.onvif.org/ver10/device/wsdl\"><ns9:V>1</ns9:V></ns9:R>"),
        envelope("<R xmlns=\"http://www.onvif.org/ver10/device/wsdl\"><V>1</V></R>"),
    };
    // Each prefix variant must resolve to the same element R in Ns::Device, and so must its child
    // V with text 1.
    for (const QByteArray &v : variants) {
        const SoapReader::Answer a = readAnswer(v);
        QVERIFY(a.status.ok());
        QVERIFY(a.payload.is(Ns::Device, QStringLiteral("R")));
        QCOMPARE(a.payload.childText(Ns::Device, QStringLiteral("V")), QStringLiteral("1"));
    }
    // The usual prefix bound to another namespace is another element.
    const SoapReader::Answer foreign =
        readAnswer(envelope("<tds:R xmlns:tds=\"urn:example:vendor\"><tds:V>1</tds:V></tds:R>"));
    // The foreign answer still reads Ok; only its elements fail to match the device namespace, and
    // child gives a null element for the miss.
    QVERIFY(foreign.status.ok());
    QVERIFY(!foreign.payload.is(Ns::Device, QStringLiteral("R")));
    QVERIFY(foreign.payload.child(Ns::Device, QStringLiteral("V")).isNull());
}

void TestOnvifSoapReader::limitsAreExact()
{
    SoapReader::Limits limits;
    // With a 200-byte cap, the document is built to exactly 200 bytes: the count of a characters
    // is 200 minus the size of the same envelope with an empty R.
    limits.maxBytes = 200;
    const QByteArray exact = envelope(
        "<t:R xmlns:t=\"urn:t\">" + QByteArray(200 - envelope("<t:R xmlns:t=\"urn:t\"></t:R>").size(), 'a') + "</t:R>");
    QCOMPARE(exact.size(), 200);
    QCOMPARE(readAnswer(exact, limits).status.outcome, Outcome::Ok);
    // One more byte, 201 in all, is TooLarge, so a document of exactly maxBytes passes and the cap
    // is inclusive.
    QCOMPARE(readAnswer(exact + ' ', limits).status.outcome, Outcome::TooLarge);

    // Limits are reset so the byte cap set above cannot affect the element rows.
    limits = SoapReader::Limits();
    limits.maxElements = 4; // Envelope, Body, R and one child
    // Four elements pass and five are Malformed, so maxElements counts inclusively and includes
    // Envelope and Body.
    QCOMPARE(readAnswer(envelope("<t:R xmlns:t=\"urn:t\"><t:a/></t:R>"), limits).status.outcome, Outcome::Ok);
    QCOMPARE(readAnswer(envelope("<t:R xmlns:t=\"urn:t\"><t:a/><t:b/></t:R>"), limits).status.outcome,
             Outcome::Malformed);
}

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(TestOnvifSoapReader)
#include "tst_onvifsoapreader.moc"
