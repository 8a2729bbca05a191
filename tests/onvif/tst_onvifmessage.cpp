/*
 * Checks ONVIF::Message, which builds SOAP envelopes: the WS-Discovery Probe from buildProbe, and
 * single elements from makeElement. The probe is checked three ways. A stream reader checks the
 * declaration, root and namespace declarations, a namespace-aware DOM checks element order and
 * namespaces, and a split on line feeds checks the exact text. The helpers in the anonymous
 * namespace parse with namespace processing and pull out the MessageID. The MessageID is the one
 * part that changes from one probe to the next, so the tests skip or overwrite it before
 * comparing.
 */
#include "onvif/message.h"

#include <QDomDocument>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtTest>

using ONVIF::Message;

class TestOnvifMessage : public QObject
{
    Q_OBJECT
private slots:
    void probeParsesWithNamespaces();
    void probeElementsInOrder();
    void probeText();
    void messageIdIsNewForEveryProbe();
    void makeElement_data();
    void makeElement();
};

namespace {

QString probeXml()
{
    // Each call builds a new probe, so each call also gets a new MessageID.
    return Message::buildProbe()->toXmlString();
}

QDomDocument parseNs(const QString &xml)
{
    // Namespace processing is on, so namespaceURI and localName are filled in. A parse failure
    // only logs a warning and returns an empty document, and the comparisons that follow then
    // fail.
    QDomDocument doc;
    QString error;
    if (!doc.setContent(xml, true, &error))
        qWarning() << "not well-formed:" << error;
    return doc;
}

QList<QDomElement> childElements(const QDomElement &parent)
{
    // Only element children are kept. Text, comments and other node kinds are skipped.
    QList<QDomElement> out;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out << e;
    return out;
}

QString messageId(const QString &xml)
{
    const QDomDocument doc = parseNs(xml);
    // Walks from the envelope to its first child element, the Header, then to the first MessageID
    // in the addressing namespace. If there is none, at(0) gives a null node and the result is an
    // empty string.
    return doc.documentElement()
        .firstChildElement()
        .elementsByTagNameNS(ONVIF::Ns::Addressing, QStringLiteral("MessageID"))
        .at(0)
        .toElement()
        .text();
}

} // namespace

void TestOnvifMessage::probeParsesWithNamespaces()
{
    const QString xml = probeXml();
    QXmlStreamReader reader(xml);
    // The first token must be the XML declaration, not an element.
    QVERIFY(reader.readNext() == QXmlStreamReader::StartDocument);
    QCOMPARE(reader.documentVersion().toString(), QStringLiteral("1.0"));
    QCOMPARE(reader.documentEncoding().toString(), QStringLiteral("UTF-8"));
    // Skips any tokens between the declaration and the root element.
    while (!reader.atEnd() && reader.tokenType() != QXmlStreamReader::StartElement)
        reader.readNext();
    QCOMPARE(reader.qualifiedName().toString(), QStringLiteral("soap:Envelope"));
    QCOMPARE(reader.namespaceUri().toString(), ONVIF::Ns::SoapEnvelope);

    QHash<QString, QString> declared;
    // Collecting the declarations into a hash makes their order irrelevant, while the hash
    // comparison still demands exactly these four prefixes and no others.
    for (const QXmlStreamNamespaceDeclaration &d : reader.namespaceDeclarations())
        declared.insert(d.prefix().toString(), d.namespaceUri().toString());
    const QHash<QString, QString> expected{{QStringLiteral("soap"), ONVIF::Ns::SoapEnvelope},
                                           {QStringLiteral("a"), ONVIF::Ns::Addressing},
                                           {QStringLiteral("d"), ONVIF::Ns::Discovery},
                                           {QStringLiteral("dn"), ONVIF::Ns::NetworkWsdl}};
    QCOMPARE(declared, expected);
    QCOMPARE(reader.attributes().size(), 0); // nothing but the declarations

    // Reading to the end makes sure the whole probe is well-formed, not just its start.
    while (!reader.atEnd())
        reader.readNext();
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
}

void TestOnvifMessage::probeElementsInOrder()
{
    const QDomDocument doc = parseNs(probeXml());
    const QDomElement envelope = doc.documentElement();
    const QList<QDomElement> top = childElements(envelope);
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0].tagName(), QStringLiteral("Header"));
    QCOMPARE(top[0].namespaceURI(), ONVIF::Ns::SoapEnvelope);
    QCOMPARE(top[1].tagName(), QStringLiteral("Body"));
    QCOMPARE(top[1].namespaceURI(), ONVIF::Ns::SoapEnvelope);

    const QList<QDomElement> header = childElements(top[0]);
    QCOMPARE(header.size(), 3);
    const QStringList headerNames{QStringLiteral("Action"), QStringLiteral("MessageID"), QStringLiteral("To")};
    // The header holds Action, MessageID and To in that order, with no attributes on any of them.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(header[i].tagName(), headerNames[i]);
        QCOMPARE(header[i].namespaceURI(), ONVIF::Ns::Addressing);
        QCOMPARE(header[i].attributes().size(), 0);
    }
    QCOMPARE(header[0].text(), ONVIF::Ns::Discovery + QStringLiteral("/Probe"));
    QCOMPARE(header[2].text(), QStringLiteral("urn:schemas-xmlsoap-org:ws:2005:04:discovery"));

    const QList<QDomElement> body = childElements(top[1]);
    QCOMPARE(body.size(), 1);
    QCOMPARE(body[0].tagName(), QStringLiteral("Probe"));
    QCOMPARE(body[0].namespaceURI(), ONVIF::Ns::Discovery);
    const QList<QDomElement> probe = childElements(body[0]);
    QCOMPARE(probe.size(), 2);
    QCOMPARE(probe[0].tagName(), QStringLiteral("Types"));
    QCOMPARE(probe[0].namespaceURI(), ONVIF::Ns::Discovery);
    QCOMPARE(probe[0].text(), QStringLiteral("dn:NetworkVideoTransmitter"));
    QCOMPARE(probe[1].tagName(), QStringLiteral("Scopes"));
    QCOMPARE(probe[1].namespaceURI(), ONVIF::Ns::Discovery);
    // Scopes is present but empty, so it has no child nodes, not even empty text.
    QVERIFY(!probe[1].hasChildNodes());
}

void TestOnvifMessage::probeText()
{
    // The text as it goes on the wire: declaration line, one blank per level. Only the
    // envelope line (declarations in any order) and the identifier vary.
    const QStringList lines = probeXml().split(QLatin1Char('\n'));
    // The last entry is empty because the text ends with a line feed, and splitting leaves an
    // empty string after it.
    const QStringList expected{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QString(), // envelope
        QStringLiteral(" <soap:Header>"),
        QStringLiteral("  <a:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</a:Action>"),
        QString(), // message identifier
        QStringLiteral("  <a:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</a:To>"),
        QStringLiteral(" </soap:Header>"),
        QStringLiteral(" <soap:Body>"),
        QStringLiteral("  <d:Probe>"),
        QStringLiteral("   <d:Types>dn:NetworkVideoTransmitter</d:Types>"),
        QStringLiteral("   <d:Scopes/>"),
        QStringLiteral("  </d:Probe>"),
        QStringLiteral(" </soap:Body>"),
        QStringLiteral("</soap:Envelope>"),
        QString(),
    };
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        // Entry 1 (the envelope, whose declarations may come in any order) and entry 4 (the
        // MessageID) are checked separately below.
        if (i == 1 || i == 4)
            continue;
        QCOMPARE(lines[i], expected[i]);
    }
    QVERIFY(lines[1].startsWith(QLatin1String("<soap:Envelope ")));
    QVERIFY(lines[1].endsWith(QLatin1Char('>')));
    QVERIFY(lines[1].contains(QLatin1String("xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"")));
    QVERIFY(lines[1].contains(QLatin1String("xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"")));
    QVERIFY(lines[1].contains(QLatin1String("xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"")));
    QVERIFY(lines[1].contains(QLatin1String("xmlns:dn=\"http://www.onvif.org/ver10/network/wsdl\"")));
    // The identifier is uuid: followed by 36 hex digits and dashes inside braces, indented two
    // blanks.
    QVERIFY(QRegularExpression(QStringLiteral("^  <a:MessageID>uuid:\\{[0-9a-f-]{36}\\}</a:MessageID>$"))
                .match(lines[4])
                .hasMatch());
}

void TestOnvifMessage::messageIdIsNewForEveryProbe()
{
    const QString first = probeXml();
    const QString second = probeXml();
    const QString id1 = messageId(first);
    const QString id2 = messageId(second);
    const QRegularExpression form(
        QStringLiteral("^uuid:\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    QVERIFY2(form.match(id1).hasMatch(), qPrintable(id1));
    QVERIFY2(form.match(id2).hasMatch(), qPrintable(id2));
    // 43 is 5 for "uuid:", 2 for the braces and 36 for the identifier.
    QCOMPARE(id1.size(), 43);
    QVERIFY(id1 != id2);

    // Everything else is the same, element for element (declaration order aside).
    QDomDocument a = parseNs(first);
    QDomDocument b = parseNs(second);
    // Both MessageID texts are overwritten with the same value, so the headers can then be
    // compared whole.
    a.documentElement()
        .firstChildElement()
        .elementsByTagNameNS(ONVIF::Ns::Addressing, QStringLiteral("MessageID"))
        .at(0)
        .firstChild()
        .setNodeValue(QStringLiteral("x"));
    b.documentElement()
        .firstChildElement()
        .elementsByTagNameNS(ONVIF::Ns::Addressing, QStringLiteral("MessageID"))
        .at(0)
        .firstChild()
        .setNodeValue(QStringLiteral("x"));
    // The Body elements must have the same text.
    QCOMPARE(a.documentElement().firstChildElement().nextSiblingElement().text(),
             b.documentElement().firstChildElement().nextSiblingElement().text());
    QString ha, hb;
    QTextStream sa(&ha), sb(&hb);
    // Saving each Header with no indent gives a string, and equal strings mean the headers match
    // element for element.
    a.documentElement().firstChildElement().save(sa, 0);
    b.documentElement().firstChildElement().save(sb, 0);
    QCOMPARE(ha, hb);
}

void TestOnvifMessage::makeElement_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // A null text and an empty text must both leave the element without a text node.
    QTest::newRow("no text") << QStringLiteral("d:Scopes") << QString();
    QTest::newRow("empty text") << QStringLiteral("d:Scopes") << QStringLiteral("");
    QTest::newRow("text") << QStringLiteral("d:Types") << QStringLiteral("dn:NetworkVideoTransmitter");
    // Markup characters stay the text node's value, so they must be escaped when written and come
    // back unchanged when read.
    QTest::newRow("markup in text") << QStringLiteral("a:To") << QStringLiteral("<&>");
}

void TestOnvifMessage::makeElement()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QDomElement e = Message::makeElement(name, text);
    QCOMPARE(e.tagName(), name);
    if (text.isEmpty()) {
        QVERIFY(!e.hasChildNodes());
    } else {
        QCOMPARE(e.childNodes().size(), 1);
        QVERIFY(e.firstChild().isText());
        QCOMPARE(e.firstChild().nodeValue(), text);
    }
    // It survives being put into a message and serialised.
    Message message({}, nullptr);
    // The element is added to the body of a message built from empty arguments, which is then
    // serialised.
    message.appendToBody(e);
    QDomDocument doc; // the prefixes are undeclared here, so read it without namespaces
    QVERIFY(doc.setContent(message.toXmlString()));
    // Goes envelope, then Header, then its next sibling Body, then the first element in it. The
    // text read back, including <&>, must equal the text it was made with.
    QCOMPARE(doc.documentElement().firstChildElement().nextSiblingElement().firstChildElement().text(), text);
}

QTEST_GUILESS_MAIN(TestOnvifMessage)
#include "tst_onvifmessage.moc"
