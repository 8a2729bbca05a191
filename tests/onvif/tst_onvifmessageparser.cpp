#include "onvif/messageparser.h"
#include "probematchsamples.h"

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
};

static const QString M = QStringLiteral("//d:ProbeMatches/d:ProbeMatch/");

void TestOnvifMessageParser::queryValue_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    const QString good = Samples::goodProbeMatch();
    QTest::newRow("address") << good << M + QStringLiteral("wsa:EndpointReference/wsa:Address") << Samples::Address;
    QTest::newRow("address through wsa5") << good << M + QStringLiteral("wsa5:EndpointReference/wsa5:Address")
                                          << Samples::Address;
    QTest::newRow("types") << good << M + QStringLiteral("d:Types") << QStringLiteral("tdn:NetworkVideoTransmitter");
    QTest::newRow("scopes") << good << M + QStringLiteral("d:Scopes") << Samples::Scopes;
    QTest::newRow("metadata") << good << M + QStringLiteral("d:MetadataVersion") << QStringLiteral("1");
    QTest::newRow("xaddrs trimmed")
        << Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes,
                                              QStringLiteral("\n   ") + Samples::XAddrs + QStringLiteral(" \r\n\t ")))
        << M + QStringLiteral("d:XAddrs") << Samples::XAddrs;
    QTest::newRow("missing scopes") << Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes, Samples::XAddrs, false))
                                    << M + QStringLiteral("d:Scopes") << QString();
    QTest::newRow("empty scopes") << Samples::probeMatch(Samples::match(Samples::Address, QString(), Samples::XAddrs))
                                  << M + QStringLiteral("d:Scopes") << QString();
    QTest::newRow("undeclared prefix") << good << QStringLiteral("//zz:ProbeMatches/zz:ProbeMatch/zz:Scopes") << QString();
    QTest::newRow("declared prefix, no match") << good << QStringLiteral("//tds:GetDeviceInformationResponse") << QString();
    QTest::newRow("query does not compile") << good << QStringLiteral("//d:ProbeMatches[") << QString();
    QTest::newRow("not well-formed") << good.left(good.size() / 2) << M + QStringLiteral("d:Types") << QString();
    QTest::newRow("not xml") << QStringLiteral("\xff\x01 garbage { \"Name") << M + QStringLiteral("d:Types") << QString();
    QTest::newRow("empty") << QString() << M + QStringLiteral("d:Types") << QString();
    QTest::newRow("entity in text") << Samples::probeMatch(Samples::match(Samples::Address, QStringLiteral("onvif://a&amp;b"),
                                                                          Samples::XAddrs))
                                    << M + QStringLiteral("d:Scopes") << QStringLiteral("onvif://a&b");
}

void TestOnvifMessageParser::queryValue()
{
    QFETCH(QString, document);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    MessageParser parser(document, MessageParser::probeMatchNamespaces());
    QCOMPARE(parser.queryValue(path), expected);
}

void TestOnvifMessageParser::probeMatchPathsAllEmptyInOtherNamespace()
{
    // A 2009 WS-Discovery answer (with the 2005/08 addressing that goes with it).
    const QString doc = Samples::probeMatch(Samples::match(Samples::Address, Samples::Scopes, Samples::XAddrs),
                                            QStringLiteral("http://docs.oasis-open.org/ws-dd/ns/discovery/2009/01"),
                                            QStringLiteral("http://www.w3.org/2005/08/addressing"));
    MessageParser parser(doc, MessageParser::probeMatchNamespaces());
    for (const char *p : {"wsa:EndpointReference/wsa:Address", "d:Types", "d:Scopes", "d:XAddrs", "d:MetadataVersion"})
        QCOMPARE(parser.queryValue(M + QLatin1String(p)), QString());
    // The same document in the expected namespace reads fine (the paths are right).
    MessageParser good(Samples::goodProbeMatch(), MessageParser::probeMatchNamespaces());
    QCOMPARE(good.queryValue(M + QStringLiteral("d:XAddrs")), Samples::XAddrs);
}

void TestOnvifMessageParser::namespaceTable()
{
    const QHash<QString, QString> t = MessageParser::probeMatchNamespaces();
    QCOMPARE(t.size(), 49);
    QCOMPARE(t.value(QStringLiteral("d")), QStringLiteral("http://schemas.xmlsoap.org/ws/2005/04/discovery"));
    QCOMPARE(t.value(QStringLiteral("wsa")), QStringLiteral("http://schemas.xmlsoap.org/ws/2004/08/addressing"));
    QCOMPARE(t.value(QStringLiteral("wsa5")), t.value(QStringLiteral("wsa")));
    QCOMPARE(t.value(QStringLiteral("tns1")), t.value(QStringLiteral("tt")));
    QCOMPARE(t.value(QStringLiteral("SOAP-ENV")), QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
    QCOMPARE(t.value(QStringLiteral("dn")), QStringLiteral("http://www.onvif.org/ver10/network/wsdl"));
    // Every declaration compiles: a path through each prefix is a valid query.
    MessageParser parser(Samples::goodProbeMatch(), t);
    for (auto it = t.cbegin(); it != t.cend(); ++it)
        QCOMPARE(parser.queryValue(QStringLiteral("//") + it.key() + QStringLiteral(":Nothing")), QString());
}

void TestOnvifMessageParser::severalQueriesOnOneParser()
{
    // The searcher asks one parser five times; each query reads the document again.
    MessageParser parser(Samples::goodProbeMatch(), MessageParser::probeMatchNamespaces());
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(parser.queryValue(M + QStringLiteral("d:Scopes")), Samples::Scopes);
        QCOMPARE(parser.queryValue(M + QStringLiteral("d:XAddrs")), Samples::XAddrs);
        QCOMPARE(parser.queryValue(M + QStringLiteral("wsa:EndpointReference/wsa:Address")), Samples::Address);
    }
    // Two matches in one datagram: both values come out, in document order.
    MessageParser two(Samples::probeMatch(Samples::match(QStringLiteral("urn:a"), QStringLiteral("onvif://x"), QStringLiteral("http://h1/"))
                                          + Samples::match(QStringLiteral("urn:b"), QStringLiteral("onvif://y"), QStringLiteral("http://h2/"))),
                      MessageParser::probeMatchNamespaces());
    const QString both = two.queryValue(M + QStringLiteral("d:XAddrs"));
    QVERIFY2(both.indexOf(QLatin1String("http://h1/")) == 0 && both.indexOf(QLatin1String("http://h2/")) > 0, qPrintable(both));
}

QTEST_GUILESS_MAIN(TestOnvifMessageParser)
#include "tst_onvifmessageparser.moc"
