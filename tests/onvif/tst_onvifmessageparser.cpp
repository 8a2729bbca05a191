/*
 * Checks ONVIF::MessageParser. The parser takes a whole ProbeMatch document and a table of
 * prefixes to namespace URIs, and queryValue answers a path such as
 * //d:ProbeMatches/d:ProbeMatch/d:Scopes with the text found there. The tables of rows cover path
 * syntax, how text is gathered and trimmed, matching names by namespace URI instead of prefix,
 * several matches joined by blanks, and refusal of document types. They also cover damaged,
 * cut-short and oversized input, and the limits on attributes and elements. A refused or
 * ill-formed document gives an empty string for every path. The last test compares the parser with
 * a QDom-based reading over generated variants of the message.
 */
#include "onvif/messageparser.h"
#include "probematchsamples.h"
#include "probematchvariants.h"

#include <QDomDocument>
#include <QXmlStreamReader>
#include <QtTest>

using ONVIF::MessageParser;

class TestOnvifMessageParser : public QObject
{
    Q_OBJECT
private slots:
    void queryValue_data();
    void queryValue();
    void probeMatchPathsAllEmptyInOtherNamespace();
    void namespaceTable();
    void severalQueriesOnOneParser();
    void damagedDatagramsHaveNoValues_data();
    void damagedDatagramsHaveNoValues();
    void cutShortHasNoValues_data();
    void cutShortHasNoValues();
    void limits_data();
    void limits();
    void variantsAgreeWithDomReading_data();
    void variantsAgreeWithDomReading();
};

// The shared start of the searcher's paths; appending an element step gives a full path, and on
// its own it is an invalid path ending in a slash.
static const QString M = QStringLiteral("//d:ProbeMatches/d:ProbeMatch/");

static QStringList searcherPaths()
{
    // The five paths the searcher asks about. Scopes is at index 2, which cutShortHasNoValues
    // checks on.
    return {M + QStringLiteral("wsa:EndpointReference/wsa:Address"), M + QStringLiteral("d:Types"),
            M + QStringLiteral("d:Scopes"), M + QStringLiteral("d:XAddrs"), M + QStringLiteral("d:MetadataVersion")};
}

// A ProbeMatches document whose one match carries the given Scopes content as written.
static QString withScopes(const QString &scopesXml, const QString &prolog = QString())
{
    // The prolog goes before the envelope, so a row can try an XML declaration or a document type.
    // The x prefix is declared for inner elements placed in Scopes.
    return prolog +
           QStringLiteral(
               "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:x=\"urn:x\" xmlns:d=\"") +
           Variants::Wsd2005 + QStringLiteral("\"><e:Body><d:ProbeMatches><d:ProbeMatch><d:Scopes>") + scopesXml +
           QStringLiteral("</d:Scopes></d:ProbeMatch></d:ProbeMatches></e:Body></e:Envelope>");
}

void TestOnvifMessageParser::queryValue_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QString good = Samples::goodProbeMatch();
    QTest::newRow("address") << good << M + QStringLiteral("wsa:EndpointReference/wsa:Address") << Samples::Address;
    // wsa5 maps to the same URI as wsa (see namespaceTable), so either prefix finds the same
    // element.
    QTest::newRow("address through wsa5")
        << good << M + QStringLiteral("wsa5:EndpointReference/wsa5:Address") << Samples::Address;
    QTest::newRow("types") << good << M + QStringLiteral("d:Types") << QStringLiteral("tdn:NetworkVideoTransmitter");
    QTest::newRow("scopes") << good << M + QStringLiteral("d:Scopes") << Samples::Scopes;
    QTest::newRow("metadata") << good << M + QStringLiteral("d:MetadataVersion") << QStringLiteral("1");
    // Leading and trailing blanks, line feeds, carriage returns and tabs are trimmed off the
    // value.
    QTest::newRow("xaddrs trimmed") << Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes,
                                                                          QStringLiteral("\n   ") + Samples::XAddrs +
                                                                              QStringLiteral(" \r\n\t ")))
                                    << M + QStringLiteral("d:XAddrs") << Samples::XAddrs;
    QTest::newRow("missing scopes") << Samples::probeMatch(
                                           Samples::match(Samples::Address, Samples::Scopes, Samples::XAddrs, false))
                                    << M + QStringLiteral("d:Scopes") << QString();
    QTest::newRow("empty scopes") << Samples::probeMatch(Samples::match(Samples::Address, QString(), Samples::XAddrs))
                                  << M + QStringLiteral("d:Scopes") << QString();
    // A prefix missing from the table gives an empty value, not an error.
    QTest::newRow("undeclared prefix") << good << QStringLiteral("//zz:ProbeMatches/zz:ProbeMatch/zz:Scopes")
                                       << QString();
    QTest::newRow("declared prefix, no match")
        << good << QStringLiteral("//tds:GetDeviceInformationResponse") << QString();
    // The rows down to the wildcard pin the accepted syntax: a leading // and then name steps
    // joined by slashes. Brackets, a trailing slash, a missing // and wildcards all give an empty
    // value.
    QTest::newRow("path with a bracket") << good << QStringLiteral("//d:ProbeMatches[") << QString();
    QTest::newRow("path ending in a slash") << good << M << QString();
    QTest::newRow("path without the leading slashes")
        << good << QStringLiteral("d:ProbeMatches/d:ProbeMatch/d:Scopes") << QString();
    QTest::newRow("path with a wildcard") << good << QStringLiteral("//d:ProbeMatches/d:ProbeMatch/*") << QString();
    // Half a document is not well-formed, so even values fully inside that half are not returned.
    QTest::newRow("not well-formed") << good.left(good.size() / 2) << M + QStringLiteral("d:Types") << QString();
    QTest::newRow("not xml") << QStringLiteral("\xff\x01 garbage { \"Name") << M + QStringLiteral("d:Types")
                             << QString();
    QTest::newRow("empty") << QString() << M + QStringLiteral("d:Types") << QString();
    QTest::newRow("entity in text") << Samples::probeMatch(Samples::match(
                                           Samples::Address, QStringLiteral("onvif://a&amp;b"), Samples::XAddrs))
                                    << M + QStringLiteral("d:Scopes") << QStringLiteral("onvif://a&b");

    // How text is read: everything inside the element, in document order.
    const QString scopes = M + QStringLiteral("d:Scopes");
    // The value is the text of every descendant, joined in document order with nothing between.
    QTest::newRow("text of inner elements")
        << withScopes(QStringLiteral("a<x:b>mid<x:c>dle</x:c></x:b>z")) << scopes << QStringLiteral("amiddlez");
    // A blank text node between inner elements is kept, unlike in QDom (see DomReading).
    QTest::newRow("blank between inner elements kept")
        << withScopes(QStringLiteral("a<x:b/> <x:c/>b")) << scopes << QStringLiteral("a b");
    QTest::newRow("cdata") << withScopes(QStringLiteral("a<![CDATA[ <&> ]]>b")) << scopes << QStringLiteral("a <&> b");
    QTest::newRow("comments and processing instructions left out")
        << withScopes(QStringLiteral("a<!-- no -->b<?pi no?>c")) << scopes << QStringLiteral("abc");
    // XML line-end handling turns CR LF and a lone CR into a line feed.
    QTest::newRow("line ends read as line feeds")
        << withScopes(QStringLiteral("a\r\nb\rc")) << scopes << QStringLiteral("a\nb\nc");
    // A character reference is not normalised: &#13; stays a carriage return, and a character
    // outside the BMP comes out as one code point.
    QTest::newRow("character references")
        << withScopes(QStringLiteral("&#x41;&#13;&#233;&#x1F600;")) << scopes << QStringLiteral("A\r\u00e9\U0001F600");
    // Trimming uses Unicode white space, so the no-break space and the em space at the ends are
    // removed.
    QTest::newRow("unicode blanks trimmed")
        << withScopes(QStringLiteral("\u00a0a b\u2003")) << scopes << QStringLiteral("a b");
    // Any document type is refused, even one with only an internal subset, so its entity is never
    // expanded.
    QTest::newRow("entity declared in the document: refused")
        << withScopes(QStringLiteral("x&dev;"),
                      QStringLiteral("<!DOCTYPE e:Envelope [<!ENTITY dev \"-y &#38;#38; z\">]>"))
        << scopes << QString();
    QTest::newRow("document type without entities: refused")
        << withScopes(QStringLiteral("x"), QStringLiteral("<!DOCTYPE e:Envelope>")) << scopes << QString();
    QTest::newRow("document type naming an outside file: refused")
        << withScopes(QStringLiteral("x"), QStringLiteral("<!DOCTYPE e:Envelope SYSTEM \"file:///etc/passwd\">"))
        << scopes << QString();
    // Inside a comment the document-type text is plain comment content, so the document is read
    // and the comment is left out of the value.
    QTest::newRow("document type text inside a comment is only text")
        << withScopes(QStringLiteral("x<!-- <!DOCTYPE e:Envelope> -->")) << scopes << QStringLiteral("x");
    // An entity that nothing declares makes the document ill-formed.
    QTest::newRow("undeclared entity") << withScopes(QStringLiteral("x&nbsp;")) << scopes << QString();
    // The string is turned into UTF-8 bytes and then decoded as declared. é becomes the bytes C3
    // A9, and read as ISO-8859-1 those are Ã and ©.
    QTest::newRow("encoding named in the declaration applies to the bytes")
        << withScopes(QStringLiteral("n\u00e9"), QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"))
        << scopes << QStringLiteral("n\u00c3\u00a9");
    // An XML 1.1 declaration is refused.
    QTest::newRow("xml 1.1") << withScopes(QStringLiteral("x"), QStringLiteral("<?xml version=\"1.1\"?>")) << scopes
                             << QString();
    // The outer Scopes matches and its text takes in the inner one, giving one value, inout, not
    // the inner one as a second value.
    QTest::newRow("same name one level down: the outer one only")
        << withScopes(QStringLiteral("<d:Scopes>in</d:Scopes>out")) << scopes << QStringLiteral("inout");
    // Text after the root element makes the document ill-formed.
    QTest::newRow("content after the root")
        << withScopes(QStringLiteral("x")) + QStringLiteral("tail") << scopes << QString();

    // How names are read: by namespace, whatever the prefix.
    const QString wsd = Variants::Wsd2005;
    // A default namespace with the discovery URI matches the d: steps, because names are compared
    // by URI.
    QTest::newRow("default namespace") << QStringLiteral("<ProbeMatches xmlns=\"") + wsd +
                                              QStringLiteral(
                                                  "\"><ProbeMatch><Scopes>s</Scopes></ProbeMatch></ProbeMatches>")
                                       << scopes << QStringLiteral("s");
    QTest::newRow("one namespace, three prefixes")
        << QStringLiteral("<a:ProbeMatches xmlns:a=\"") + wsd + QStringLiteral("\"><b:ProbeMatch xmlns:b=\"") + wsd +
               QStringLiteral("\"><Scopes xmlns=\"") + wsd +
               QStringLiteral("\">s</Scopes></b:ProbeMatch></a:ProbeMatches>")
        << scopes << QStringLiteral("s");
    // Rebinding d to urn:x on Scopes moves that element out of the discovery namespace, so it no
    // longer matches.
    QTest::newRow("prefix bound again to another namespace")
        << QStringLiteral("<d:ProbeMatches xmlns:d=\"") + wsd +
               QStringLiteral("\"><d:ProbeMatch><d:Scopes xmlns:d=\"urn:x\">s</d:Scopes>") +
               QStringLiteral("</d:ProbeMatch></d:ProbeMatches>")
        << scopes << QString();
    // xmlns="" takes the first Scopes out of the namespace, so only the second one, t, matches.
    QTest::newRow("default namespace taken back")
        << QStringLiteral("<ProbeMatches xmlns=\"") + wsd +
               QStringLiteral(
                   "\"><ProbeMatch><Scopes xmlns=\"\">s</Scopes><Scopes>t</Scopes></ProbeMatch></ProbeMatches>")
        << scopes << QStringLiteral("t");
    // A step without a prefix means no namespace. The second Scopes is in the discovery namespace
    // and the first one's parents are too, so neither matches.
    QTest::newRow("bare name: no namespace")
        << QStringLiteral("<ProbeMatches xmlns=\"") + wsd +
               QStringLiteral(
                   "\"><ProbeMatch><Scopes xmlns=\"\">s</Scopes><Scopes>t</Scopes></ProbeMatch></ProbeMatches>")
        << QStringLiteral("//ProbeMatch/Scopes") << QString();
    QTest::newRow("bare name in no namespace")
        << QStringLiteral("<ProbeMatches><ProbeMatch><Scopes>s</Scopes></ProbeMatch></ProbeMatches>")
        << QStringLiteral("//ProbeMatches/ProbeMatch/Scopes") << QStringLiteral("s");
    // A prefix that the document never declares makes it ill-formed.
    QTest::newRow("undeclared prefix in the document") << QStringLiteral("<d:ProbeMatches/>") << scopes << QString();

    // Several matches: document order, joined by blanks, empty ones included.
    auto matches = [&](const QStringList &values) -> QString {
        QString body;
        for (const QString &v : values)
            body += QStringLiteral("<d:ProbeMatch><d:Scopes>") + v + QStringLiteral("</d:Scopes></d:ProbeMatch>");
        return QStringLiteral("<d:ProbeMatches xmlns:d=\"") + wsd + QStringLiteral("\">") + body +
               QStringLiteral("</d:ProbeMatches>");
    };
    // Values are joined with one blank each, so x, an empty value and y give x, blank, blank, y.
    QTest::newRow("empty match in between")
        << matches({QStringLiteral("x"), QString(), QStringLiteral("y")}) << scopes << QStringLiteral("x  y");
    // x, a single blank and y joined with blanks give three blanks in a row, since the blank value
    // is not trimmed before joining.
    QTest::newRow("blank match in between") << matches({QStringLiteral("x"), QStringLiteral(" "), QStringLiteral("y")})
                                            << scopes << QStringLiteral("x   y");
    // The joined result " y" is trimmed as a whole, so an empty first match leaves no leading
    // blank.
    QTest::newRow("empty first match") << matches({QString(), QStringLiteral("y")}) << scopes << QStringLiteral("y");
    // With // the path matches at any depth. The outer Scopes 1 and 3 and the nested Scopes 2 all
    // match, and they come out in the order their start tags appear.
    QTest::newRow("a match inside a match")
        << QStringLiteral("<d:ProbeMatches xmlns:d=\"") + wsd +
               QStringLiteral(
                   "\"><d:ProbeMatch><d:Scopes>1</d:Scopes><d:ProbeMatches><d:ProbeMatch><d:Scopes>2</d:Scopes>"
                   "</d:ProbeMatch></d:ProbeMatches><d:Scopes>3</d:Scopes></d:ProbeMatch></d:ProbeMatches>")
        << scopes << QStringLiteral("1 2 3");
    // A path may end on an element that has children, and its value is all the text inside it.
    QTest::newRow("a whole match") << matches({QStringLiteral("x")}) << QStringLiteral("//d:ProbeMatches/d:ProbeMatch")
                                   << QStringLiteral("x");
}

void TestOnvifMessageParser::queryValue()
{
    QFETCH(QString, document);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const MessageParser parser(document, MessageParser::probeMatchNamespaces());
    QCOMPARE(parser.queryValue(path), expected);
}

void TestOnvifMessageParser::probeMatchPathsAllEmptyInOtherNamespace()
{
    // A 2009 WS-Discovery answer (with the 2005/08 addressing that goes with it).
    const QString doc = Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes, Samples::XAddrs),
                                            QStringLiteral("http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01"),
                                            QStringLiteral("http://www.w3.org/2005/08/addressing"));
    MessageParser parser(doc, MessageParser::probeMatchNamespaces());
    // In the 2009 namespaces none of the paths match, because their prefixes map to the 2005 and
    // 2004 URIs.
    for (const char *p : {"wsa:EndpointReference/wsa:Address", "d:Types", "d:Scopes", "d:XAddrs", "d:MetadataVersion"})
        QCOMPARE(parser.queryValue(M + QLatin1String(p)), QString());
    // The same document in the expected namespace reads fine (the paths are right).
    MessageParser good(Samples::goodProbeMatch(), MessageParser::probeMatchNamespaces());
    QCOMPARE(good.queryValue(M + QStringLiteral("d:XAddrs")), Samples::XAddrs);
}

void TestOnvifMessageParser::namespaceTable()
{
    const QHash<QString, QString> t = MessageParser::probeMatchNamespaces();
    // The table holds exactly 49 prefixes. Some prefixes share one URI, as the next lines show.
    QCOMPARE(t.size(), 49);
    QCOMPARE(t.value(QStringLiteral("d")), QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery"));
    QCOMPARE(t.value(QStringLiteral("wsa")), QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing"));
    QCOMPARE(t.value(QStringLiteral("wsa5")), t.value(QStringLiteral("wsa")));
    QCOMPARE(t.value(QStringLiteral("tns1")), t.value(QStringLiteral("tt")));
    QCOMPARE(t.value(QStringLiteral("SOAP-ENV")), QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
    QCOMPARE(t.value(QStringLiteral("dn")), QStringLiteral("http://www.onvif.org/ver10/network/wsdl"));
    // Every prefix of the table works in a path: it finds an element of its namespace,
    // written with a prefix of the message's own choosing.
    for (auto it = t.cbegin(); it != t.cend(); ++it) {
        // The URI is escaped so that any & or quote in it still makes a valid attribute value. The
        // document always uses the prefix m, whatever the table's prefix is.
        const QString doc = QStringLiteral("<m:Outer xmlns:m=\"") + it.value().toHtmlEscaped() +
                            QStringLiteral("\"><m:Probe>found</m:Probe></m:Outer>");
        MessageParser parser(doc, t);
        QCOMPARE(parser.queryValue(QStringLiteral("//") + it.key() + QStringLiteral(":Outer/") + it.key() +
                                   QStringLiteral(":Probe")),
                 QStringLiteral("found"));
        // A name that is not in the document gives an empty value, even with a known prefix.
        QCOMPARE(parser.queryValue(QStringLiteral("//") + it.key() + QStringLiteral(":Nothing")), QString());
    }
}

void TestOnvifMessageParser::severalQueriesOnOneParser()
{
    // The searcher asks one parser five times; the message is read once, the answers stay.
    MessageParser parser(Samples::goodProbeMatch(), MessageParser::probeMatchNamespaces());
    // Two rounds of the same queries must give the same answers, so an earlier query changes
    // nothing a later one sees.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(parser.queryValue(M + QStringLiteral("d:Scopes")), Samples::Scopes);
        QCOMPARE(parser.queryValue(M + QStringLiteral("d:XAddrs")), Samples::XAddrs);
        QCOMPARE(parser.queryValue(M + QStringLiteral("wsa:EndpointReference/wsa:Address")), Samples::Address);
    }
    // Two matches in one datagram: both values come out, in document order.
    MessageParser two(
        Samples::probeMatch(
            Samples::match(QStringLiteral("urn:a"), QStringLiteral("onvif://x"), QStringLiteral("http://h1/")) +
            Samples::match(QStringLiteral("urn:b"), QStringLiteral("onvif://y"), QStringLiteral("http://h2/"))),
        MessageParser::probeMatchNamespaces());
    QCOMPARE(two.queryValue(M + QStringLiteral("d:XAddrs")), QStringLiteral("http://h1/ http://h2/"));
}

void TestOnvifMessageParser::damagedDatagramsHaveNoValues_data()
{
    // What the searcher makes of damaged datagrams: their text up to the first zero byte.
    QTest::addColumn<QByteArray>("datagram");
    // A linear congruential generator: each step updates the state, and the byte kept is the
    // state's top eight bits. A fixed seed gives the same bytes every run.
    auto lcg = [](int size, quint32 x) {
        QByteArray bytes(size, '\0');
        for (char &c : bytes) {
            x = x * 1103515245u + 12345u;
            c = char(x >> 24);
        }
        return bytes;
    };
    QByteArray junk(900, '\0');
    // Fills 900 bytes in a fixed stepped pattern instead of from the generator.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) & 0xFF);
    QTest::newRow("stepped bytes") << junk;
    QTest::newRow("random bytes 1") << lcg(96, 0xC0000273u);
    QTest::newRow("random bytes 2") << lcg(96, 0xC6336433u);
    QTest::newRow("random bytes 3") << lcg(1400, 0x5EEDu);
    // A zero byte comes first, so after the cut at the first zero byte the parser gets an empty
    // string.
    QTest::newRow("header and a brace") << QByteArray(20, '\0') + '{';
    QTest::newRow("one letter") << QByteArray("x");
    QTest::newRow("cut at 300 bytes") << Samples::goodProbeMatch().toUtf8().left(300);
    // The zero byte stands where the closing envelope tag was, so the text ends before the root is
    // closed.
    QTest::newRow("zero byte inside") << Samples::goodProbeMatch().toUtf8().replace("</SOAP-ENV:Envelope>",
                                                                                    QByteArray("\0", 1));
    // Every ASCII character in UTF-16 has a zero byte, so the cut leaves at most one character.
    QTest::newRow("utf-16") << QByteArray(reinterpret_cast<const char *>(Samples::goodProbeMatch().utf16()),
                                          Samples::goodProbeMatch().size() * 2);
    // The 20 zero bytes in front leave nothing once the text is cut at the first zero byte.
    QTest::newRow("search answer") << QByteArray(20, '\0') +
                                          "{ \"NetWork.NetCommon\" : { \"MAC\" : \"00:12:41:00:00:09\" }\n";
    // Two whole messages in a row give content after the first root, which is ill-formed.
    QTest::newRow("two roots") << (Samples::goodProbeMatch() + Samples::goodProbeMatch()).toUtf8();
}

void TestOnvifMessageParser::damagedDatagramsHaveNoValues()
{
    QFETCH(QByteArray, datagram);
    // Copies what the searcher does: cut at the first zero byte, if any, and then decode the rest
    // as UTF-8.
    const int zero = datagram.indexOf('\0');
    const MessageParser parser(QString::fromUtf8(zero < 0 ? datagram : datagram.left(zero)),
                               MessageParser::probeMatchNamespaces());
    for (const QString &path : searcherPaths())
        QCOMPARE(parser.queryValue(path), QString());
}

void TestOnvifMessageParser::cutShortHasNoValues_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("sample") << Samples::goodProbeMatch();
    QTest::newRow("two matches") << Samples::probeMatch(
        Samples::match(QStringLiteral("urn:a"), QStringLiteral("onvif://x"), QStringLiteral("h1")) +
        Samples::match(QStringLiteral("urn:b"), QStringLiteral("onvif://y"), QStringLiteral("h2")));
    QTest::newRow("cdata, references, comments") << Samples::probeMatch(
        Samples::match(QStringLiteral("urn:<![CDATA[a]]>"), QStringLiteral("onvif://&#120;<!-- c -->&amp;y"),
                       QStringLiteral("<?p?>h&lt;1")));
}

void TestOnvifMessageParser::cutShortHasNoValues()
{
    // Cut anywhere before the end of the root, a message has no values; from there on
    // (only the closing line feed missing) it has all of them.
    QFETCH(QString, document);
    // The index just past the last >, so any prefix at least this long holds the whole root
    // element.
    const int rootEnd = document.lastIndexOf(QLatin1Char('>')) + 1;
    const QHash<QString, QString> ns = MessageParser::probeMatchNamespaces();
    const MessageParser whole(document, ns);
    const QStringList paths = searcherPaths();
    QStringList full;
    for (const QString &path : paths)
        full << whole.queryValue(path);
    // The whole document must have a Scopes value, or the empty values expected for short cuts
    // would prove nothing.
    QVERIFY(!full.at(2).isEmpty());
    // Tries every cut length from 0 (an empty string) to the full length.
    for (int n = 0; n <= document.size(); ++n) {
        const MessageParser parser(document.left(n), ns);
        for (int p = 0; p < paths.size(); ++p)
            QCOMPARE(parser.queryValue(paths.at(p)), n < rootEnd ? QString() : full.at(p));
    }
}

void TestOnvifMessageParser::limits_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QString scopes = M + QStringLiteral("d:Scopes");
    const QString small = withScopes(QStringLiteral("s"));
    // fill is chosen so that the document plus the 7 bytes of comment markers plus fill letters is
    // exactly MaxMessageBytes in UTF-8.
    const int fill = MessageParser::MaxMessageBytes - small.toUtf8().size() - 7; // "<!---->"
    QTest::newRow("message at the size limit")
        << small + QStringLiteral("<!--") + QString(fill, QLatin1Char('c')) + QStringLiteral("-->") << scopes
        << QStringLiteral("s");
    QTest::newRow("message one byte over")
        << small + QStringLiteral("<!--") + QString(fill + 1, QLatin1Char('c')) + QStringLiteral("-->") << scopes
        << QString();
    // é takes two bytes in UTF-8, so fill/2+1 of them is fill+1 or fill+2 bytes. With fill 100
    // that is 51 é, 102 bytes, over the limit although the string is shorter.
    QTest::newRow("message over, counted in UTF-8")
        << small + QStringLiteral("<!--") + QString(fill / 2 + 1, QChar(0xE9)) + QStringLiteral("-->") << scopes
        << QString();

    // Entities of the sender's never grow a value: the document type is refused before
    // any of them is read.
    const QString dtd = QStringLiteral("<!DOCTYPE e:Envelope [<!ENTITY k \"") + QString(4000, QLatin1Char('k')) +
                        QStringLiteral("\">]>");
    // Expanded, this would be 20,000 times 4,000 characters, but the document type is refused
    // before any reference is read.
    QTest::newRow("an entity referenced 20,000 times: refused")
        << withScopes(QStringLiteral("&k;").repeated(20000), dtd) << scopes << QString();
    QTest::newRow("an entity referenced once: refused")
        << withScopes(QStringLiteral("&k;"), dtd) << scopes << QString();

    // Attributes of one tag, and elements of the message.
    auto attributes = [](int count) {
        QString list;
        // Each attribute has the value =, so the counting must go by attributes and not by equals
        // signs.
        for (int i = 0; i < count; ++i)
            list += QStringLiteral(" a%1='='").arg(i);
        return list;
    };
    const QString wsd = QStringLiteral("<d:ProbeMatches xmlns:d=\"") + Variants::Wsd2005 + QLatin1Char('"');
    const QString matchWithin = QStringLiteral("><d:ProbeMatch><d:Scopes>s</d:Scopes></d:ProbeMatch></d:ProbeMatches>");
    // The namespace declaration counts as one of them.
    QTest::newRow("attributes at the limit")
        << wsd + attributes(MessageParser::MaxAttributes - 1) + matchWithin << scopes << QStringLiteral("s");
    // MaxAttributes attributes plus the namespace declaration is one over the limit.
    QTest::newRow("one attribute over the limit: refused")
        << wsd + attributes(MessageParser::MaxAttributes) + matchWithin << scopes << QString();
    QTest::newRow("7,600 attributes on one tag: refused")
        << wsd + attributes(7600) + matchWithin << scopes << QString();
    const auto tag = [&](int count) -> QString {
        // An unprefixed x element with the given number of attributes, so a limit can be tried on
        // a tag other than the root.
        return QStringLiteral("<x") + attributes(count) + QStringLiteral("/>");
    };
    const QString matchThen = QStringLiteral("><d:ProbeMatch><d:Scopes>s</d:Scopes></d:ProbeMatch>");
    // The limit per tag holds for every tag, not only the first.
    QTest::newRow("another tag over the limit: refused")
        << wsd + matchThen + tag(MessageParser::MaxAttributes + 1) + QStringLiteral("</d:ProbeMatches>") << scopes
        << QString();
    // rest is chosen so that the namespace declaration, one full tag and the rest add up to
    // exactly MaxAttributesInMessage.
    const int rest = MessageParser::MaxAttributesInMessage - 1 - MessageParser::MaxAttributes;
    QTest::newRow("attributes in the message at the limit")
        << wsd + matchThen + tag(MessageParser::MaxAttributes) + tag(rest) + QStringLiteral("</d:ProbeMatches>")
        << scopes << QStringLiteral("s");
    QTest::newRow("one attribute over in the message: refused")
        << wsd + matchThen + tag(MessageParser::MaxAttributes) + tag(rest) + tag(1) +
               QStringLiteral("</d:ProbeMatches>")
        << scopes << QString();
    // All these equals signs sit inside one quoted value, so the tag has only two attributes.
    QTest::newRow("equals signs in quoted values are no attributes")
        << wsd + QStringLiteral(" a='") + QString(2 * MessageParser::MaxAttributes, QLatin1Char('=')) +
               QStringLiteral("'") + matchWithin
        << scopes << QStringLiteral("s");
    const QString fewer = QStringLiteral("<x/>").repeated(MessageParser::MaxElements - 3); // and the three above
    QTest::newRow("elements at the limit") << wsd + QStringLiteral("><d:ProbeMatch><d:Scopes>s</d:Scopes>") + fewer +
                                                  QStringLiteral("</d:ProbeMatch></d:ProbeMatches>")
                                           << scopes << QStringLiteral("s");
    // One more empty element than the limit allows refuses the document, matches and all.
    QTest::newRow("one element over the limit: refused")
        << wsd + QStringLiteral("><d:ProbeMatch><d:Scopes>s</d:Scopes>") + fewer + QStringLiteral("<x/>") +
               QStringLiteral("</d:ProbeMatch></d:ProbeMatches>")
        << scopes << QString();

    // Depth costs nothing but memory: 1000 levels are read.
    QString open, close;
    // 1000 nested w elements, opened and then closed in turn.
    for (int i = 0; i < 1000; ++i) {
        open += QStringLiteral("<w>");
        close += QStringLiteral("</w>");
    }
    // A match 1000 levels down is still found, because // matches at any depth.
    QTest::newRow("match below 1000 levels")
        << QStringLiteral("<d:ProbeMatches xmlns:d=\"") + Variants::Wsd2005 + QStringLiteral("\">") + open +
               QStringLiteral(
                   "<d:ProbeMatches><d:ProbeMatch><d:Scopes>deep</d:Scopes></d:ProbeMatch></d:ProbeMatches>") +
               close + QStringLiteral("</d:ProbeMatches>")
        << scopes << QStringLiteral("deep");
    // Text split across 1000 levels is still joined into one value.
    QTest::newRow("value holding 1000 levels")
        << withScopes(QStringLiteral("a") + open + QStringLiteral("b") + close + QStringLiteral("c")) << scopes
        << QStringLiteral("abc");
}

void TestOnvifMessageParser::limits()
{
    QFETCH(QString, document);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const MessageParser parser(document, MessageParser::probeMatchNamespaces());
    QCOMPARE(parser.queryValue(path), expected);
}

namespace {

// The same paths read another way, for the generated variants: the message as a QDom
// tree with namespaces, walked element by element. QDom leaves out every text node that
// is only white space (between inner elements, comments or CDATA sections, or alone in
// an element), and nothing else. So the parser's value must be this reading with, at
// most, white space added (the table of queryValue pins that white space down).
class DomReading
{
public:
    explicit DomReading(const QString &document)
    {
        // Giving the reader UTF-8 bytes lets it follow an encoding declaration, as the ISO-8859-1
        // row expects of the parser.
        QXmlStreamReader reader(document.toUtf8());
        // The parser refuses a document type whatever it holds.
        m_wellFormed = m_doc.setContent(&reader, true) && m_doc.doctype().name().isEmpty();
    }

    bool wellFormed() const { return m_wellFormed; }

    QString value(const QString &path, const QHash<QString, QString> &ns) const
    {
        // A refused or ill-formed document gives an empty value, as it does with the parser.
        if (!m_wellFormed)
            return QString();
        QVector<QPair<QString, QString>> steps;
        // mid(2) drops the leading //. Each step becomes a namespace URI and a local name, and a
        // step without a colon gets an empty URI.
        for (const QString &step : path.mid(2).split(QLatin1Char('/'))) {
            const int colon = step.indexOf(QLatin1Char(':'));
            steps.append({colon < 0 ? QString() : ns.value(step.left(colon)), step.mid(colon + 1)});
        }
        QStringList values;
        QDomNode node = m_doc.documentElement();
        // Walks every node of the tree in document order, depth first.
        while (!node.isNull()) {
            if (node.isElement()) {
                QDomNode up = node;
                int s = steps.size() - 1;
                // Climbs from the node while it matches the steps from the last one back. If every
                // step matched, the node ends the path, wherever the first step sits.
                while (s >= 0 && up.isElement() && up.namespaceURI() == steps.at(s).first &&
                       up.localName() == steps.at(s).second) {
                    up = up.parentNode();
                    --s;
                }
                if (s < 0)
                    values << node.toElement().text();
            }
            if (!node.firstChild().isNull()) {
                node = node.firstChild();
                continue;
            }
            // With no child, climbs until a node has a next sibling. Reaching the null parent of
            // the document ends the walk.
            while (!node.isNull() && node.nextSibling().isNull())
                node = node.parentNode();
            if (!node.isNull())
                node = node.nextSibling();
        }
        // Joined with one blank and trimmed, like the parser's value.
        return values.join(QLatin1Char(' ')).trimmed();
    }

private:
    QDomDocument m_doc;
    bool m_wellFormed = false;
};

// Whether value is reading with nothing but white space added.
bool isReadingPlusWhiteSpace(const QString &value, const QString &reading)
{
    // Goes through value one character at a time. A character equal to the next one still
    // unmatched in reading moves forward in reading, and any other character must be white space.
    // For example " a b" against "ab" passes, and "a a" against "a" fails on the second a.
    int r = 0;
    for (const QChar c : value) {
        if (r < reading.size() && c == reading.at(r))
            ++r;
        else if (!c.isSpace())
            return false;
    }
    // All of reading must have been matched, so a value that leaves part of it out fails.
    return r == reading.size();
}

} // namespace

void TestOnvifMessageParser::variantsAgreeWithDomReading_data()
{
    QTest::addColumn<quint32>("seed");
    // Four fixed seeds, so each run gets the same rows.
    for (quint32 seed : {1u, 2u, 3u, 4u})
        QTest::addRow("seed %u", seed) << seed;
}

void TestOnvifMessageParser::variantsAgreeWithDomReading()
{
    QFETCH(quint32, seed);
    const QHash<QString, QString> ns = MessageParser::probeMatchNamespaces();
    const QStringList paths = Variants::paths();
    Variants::Generator generator(seed);
    int read = 0, withScopes = 0;
    for (int i = 0; i < 600; ++i) {
        const QString document = generator.next();
        const MessageParser parser(document, ns);
        const DomReading dom(document);
        // Counts the documents that DomReading accepts as well-formed.
        read += dom.wellFormed() ? 1 : 0;
        for (const QString &path : paths) {
            const QString value = parser.queryValue(path);
            const QString reading = dom.value(path, ns);
            const bool same = isReadingPlusWhiteSpace(value, reading);
            if (!same)
                qWarning().noquote() << "document" << i << ":" << document;
            QVERIFY2(same, qPrintable(path + QStringLiteral(": [") + value + QStringLiteral("] read as [") + reading +
                                      QLatin1Char(']')));
        }
        // Counts the documents with a non-empty Scopes value at the searcher's path.
        withScopes += parser.queryValue(M + QStringLiteral("d:Scopes")).isEmpty() ? 0 : 1;
    }
    // The variants are mostly well-formed, and many have scopes where the searcher looks.
    QVERIFY2(read > 300 && withScopes > 150,
             qPrintable(QStringLiteral("%1 read, %2 with scopes").arg(read).arg(withScopes)));
}

QTEST_GUILESS_MAIN(TestOnvifMessageParser)
#include "tst_onvifmessageparser.moc"
