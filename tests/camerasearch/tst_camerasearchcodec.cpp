/*
 * Tests the codec for camera search datagrams. It covers the exact 20-byte search datagram, and
 * how a received datagram is classified by the bytes after its 20-byte header. It checks how form
 * A and form B texts split into name and value fields, with the receiving side's sender address
 * added. It also checks the limits readAnswer applies to an answer's size, field count and field
 * length, the reversed hex form of IPv4 addresses, and field lookup by name. Answers built by
 * encodeAnswer are read back through classify, bodyText and splitAnswer, or through readAnswer in
 * one step.
 */
#include "camerasearch/camerasearchcodec.h"

#include "support/exactbuffer.h"

#include <QtTest>

using namespace CameraSearch;
using Record = QHash<QString, QString>;

// Registering these enums lets them serve as QTest data columns.
Q_DECLARE_METATYPE(CameraSearch::AnswerKind)
Q_DECLARE_METATYPE(CameraSearch::AnswerCheck)

static QByteArray header()
{
    // The header an answer starts with. It differs from the search datagram only at bytes 1 and
    // 14.
    return QByteArray::fromHex("ff 01 00 00 00 00 00 00 00 00 00 00 00 00 fb 05 00 00 00 00");
}

static const QByteArray FormAExample =
    "{ \"Name\" : \"NetWork.NetCommon\", \"NetWork.NetCommon\" : { \"UDPPort\" : \"34568\" }, "
    "\"Ret\" : 100, \"SessionID\" : \"0x00000000\" }\n";

class TestCameraSearchCodec : public QObject
{
    Q_OBJECT
private slots:
    void searchDatagramBytes();
    void classify_data();
    void classify();
    void bodyTextStopsAtZero();
    void split_data();
    void split();
    void encodedAnswersReadBack_data();
    void encodedAnswersReadBack();
    void answerLimits_data();
    void answerLimits();
    void cameraHex_data();
    void cameraHex();
    void namedFields();
};

void TestCameraSearchCodec::searchDatagramBytes()
{
    const QByteArray expected = QByteArray::fromHex("ff 00 00 00 00 00 00 00 00 00 00 00 00 00 fa 05 00 00 00 00");
    QCOMPARE(expected.size(), 20);
    QCOMPARE(searchDatagram(), expected);
    QVERIFY(isSearchDatagram(expected));
    // The length must match exactly; one trailing zero byte is enough to reject it.
    QVERIFY(!isSearchDatagram(expected + '\0'));
    QByteArray other = expected;
    // Changing byte 14 to the answer header's value is also rejected.
    other[14] = char(0xFB);
    QVERIFY(!isSearchDatagram(other));
}

void TestCameraSearchCodec::classify_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<AnswerKind>("kind");
    // A datagram of 20 bytes or fewer is dropped, whatever it holds.
    QTest::newRow("empty") << QByteArray() << AnswerKind::Dropped;
    QTest::newRow("one byte") << QByteArray("{") << AnswerKind::Dropped;
    QTest::newRow("our own search") << searchDatagram() << AnswerKind::Dropped;
    QTest::newRow("20 bytes of text") << QByteArray("{ \"Name\" : \"NetWork.") << AnswerKind::Dropped;
    // Anything longer that matches no form counts as Soap.
    QTest::newRow("21st byte is a brace") << header() + '{' << AnswerKind::Soap;
    QTest::newRow("form A") << header() + FormAExample << AnswerKind::FormA;
    // Only the body's start decides the kind. `{ "Name` marks form A and `{ "Net` marks form B.
    QTest::newRow("form A start only") << header() + "{ \"Name" << AnswerKind::FormA;
    QTest::newRow("form B") << header() + "{ \"NetWork.NetCommon\" : { \"MAC\" : \"00:12:41:00:00:01\" }\n"
                            << AnswerKind::FormB;
    QTest::newRow("form B start only") << header() + "{ \"Net" << AnswerKind::FormB;
    // A start shorter than either prefix, other letter case, or a missing space after the brace
    // all fall back to Soap.
    QTest::newRow("cut inside the start") << header() + "{ \"Na" << AnswerKind::Soap;
    QTest::newRow("other case") << header() + "{ \"name\" : 1 }" << AnswerKind::Soap;
    QTest::newRow("no blank after brace") << header() + "{\"Name\" : 1 }" << AnswerKind::Soap;
    // A zero right after the header is not skipped, so the body has no form prefix.
    QTest::newRow("zero right after header") << header() + QByteArray("\0{ \"Name", 8) << AnswerKind::Soap;
    // Text with no header, if longer than 20 bytes, is Soap too.
    QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>") << AnswerKind::Soap;
    QTest::newRow("bad utf-8") << header() + "\xff\xfe\xc3" << AnswerKind::Soap;
}

void TestCameraSearchCodec::classify()
{
    QFETCH(QByteArray, datagram);
    QFETCH(AnswerKind, kind);
    const ExactBuffer buffer(datagram);
    QCOMPARE(CameraSearch::classify(buffer.bytes()), kind);
    // Reading the texts of any datagram stays inside it.
    bodyText(buffer.bytes());
    wholeText(buffer.bytes());
}

void TestCameraSearchCodec::bodyTextStopsAtZero()
{
    // The body is read after the 20-byte header, up to the first zero byte or up to the end when
    // there is none.
    const ExactBuffer withZero(header() + QByteArray("{ \"Net\0tail", 11));
    QCOMPARE(bodyText(withZero.bytes()), QStringLiteral("{ \"Net"));
    const ExactBuffer noZero(header() + "{ \"Net");
    QCOMPARE(bodyText(noZero.bytes()), QStringLiteral("{ \"Net"));
    // The whole text of a datagram with a header ends at the header's first zero byte.
    QCOMPARE(wholeText(withZero.bytes()), QString::fromUtf8("\xff\x01"));
    // Without a header, the whole text is the datagram.
    QCOMPARE(wholeText(QByteArray("<a/>")), QStringLiteral("<a/>"));
    // A datagram of exactly 20 bytes has an empty body, header or not.
    QCOMPARE(bodyText(QByteArray(20, 'x')), QString());
}

void TestCameraSearchCodec::split_data()
{
    QTest::addColumn<int>("form"); // 0 = A, 1 = B
    QTest::addColumn<QString>("text");
    QTest::addColumn<Record>("expected");
    const QString ip = QStringLiteral("192.168.1.64");
    // Each expected record also holds SenderIp, the address the answer came from.
    auto rec = [&](std::initializer_list<std::pair<const char *, const char *>> pairs) {
        Record r{{QStringLiteral("SenderIp"), ip}};
        for (const auto &p : pairs)
            r.insert(QString::fromUtf8(p.first), QString::fromUtf8(p.second));
        return r;
    };

    // Quotes are removed from names and values, and unquoted numbers become plain text.
    QTest::newRow("A: one field") << 0 << QString::fromUtf8(FormAExample) << rec({{"UDPPort", "34568"}});
    QTest::newRow("A: several fields, hex addresses")
        << 0
        << QStringLiteral("{ \"Name\" : \"NetWork.NetCommon\", \"NetWork.NetCommon\" : { \"GateWay\" : \"0x010200C0\", "
                          "\"HostIP\" : \"0x640200C0\", \"MAC\" : \"00:12:41:00:00:01\", \"TCPPort\" : 34567, "
                          "\"UDPPort\" : 34568 }, \"Ret\" : 100, \"SessionID\" : \"0x00000000\" }\n")
        << rec({{"GateWay", "0x010200C0"},
                {"HostIP", "0x640200C0"},
                {"MAC", "00:12:41:00:00:01"},
                {"TCPPort", "34567"},
                {"UDPPort", "34568"}});
    // The closing "Ret" and "SessionID" tail is dropped only when Ret is 100 and the text ends
    // with the line feed. Otherwise the tail's pieces become fields, so UDPPort keeps " }" and
    // SessionID keeps " }\n".
    QTest::newRow("A: Ret other than 100 keeps the tail")
        << 0
        << QStringLiteral("{ \"Name\" : \"NetWork.NetCommon\", \"NetWork.NetCommon\" : { \"UDPPort\" : \"34568\" }, "
                          "\"Ret\" : 102, \"SessionID\" : \"0x00000000\" }\n")
        << rec({{"UDPPort", "34568 }"}, {"Ret", "102"}, {"SessionID", "0x00000000 }\n"}});
    QTest::newRow("A: no line feed at the end")
        << 0 << QString::fromUtf8(FormAExample).chopped(1)
        << rec({{"UDPPort", "34568 }"}, {"Ret", "100"}, {"SessionID", "0x00000000 }"}});
    // A form A text cut after its start yields one field, "{ Name", as both name and value.
    QTest::newRow("A: start only") << 0 << QStringLiteral("{ \"Name") << rec({{"{ Name", "{ Name"}});
    QTest::newRow("B: fields") << 1
                               << QStringLiteral(
                                      "{ \"NetWork.NetCommon\" : { \"HostIP\" : \"0x640200C0\", \"HttpPort\" : 80, "
                                      "\"SN\" : \"KVC001241000001\" }\n")
                               << rec({{"HostIP", "0x640200C0"}, {"HttpPort", "80"}, {"SN", "KVC001241000001"}});
    // An empty block yields a single field with an empty name and an empty value.
    QTest::newRow("B: empty block") << 1 << QStringLiteral("{ \"NetWork.NetCommon\" : {  }\n") << rec({{"", ""}});
    // A piece without " : " becomes a field whose name and value are both the piece.
    QTest::newRow("part without separator") << 1 << QStringLiteral("{ \"NetWork.NetCommon\" : { \"A\" : 1, lonely }\n")
                                            << rec({{"A", "1"}, {"lonely", "lonely"}});
    // A value containing " : " keeps only its last piece: "a : b : c" gives "c".
    QTest::newRow("value with separator keeps its last piece")
        << 1 << QStringLiteral("{ \"NetWork.NetCommon\" : { \"HostName\" : \"a : b : c\" }\n")
        << rec({{"HostName", "c"}});
    // A comma splits the value, and the second piece becomes a field of its own: "a, b" gives
    // HostName "a" and b "b".
    QTest::newRow("value with comma is split")
        << 1 << QStringLiteral("{ \"NetWork.NetCommon\" : { \"HostName\" : \"a, b\" }\n")
        << rec({{"HostName", "a"}, {"b", "b"}});
    // A SenderIp field in the text is dropped; the record's SenderIp is always the address the
    // answer was received from.
    QTest::newRow("an answer cannot rename its sender")
        << 0
        << QStringLiteral(
               "{ \"Name\" : \"NetWork.NetCommon\", \"NetWork.NetCommon\" : { \"SenderIp\" : \"203.0.113.9\", "
               "\"UDPPort\" : 34568 }, \"Ret\" : 100, \"SessionID\" : \"0x00000000\" }\n")
        << rec({{"UDPPort", "34568"}});
}

void TestCameraSearchCodec::split()
{
    QFETCH(int, form);
    QFETCH(QString, text);
    QFETCH(Record, expected);
    const CameraSearchAnswer answer =
        splitAnswer(form == 0 ? AnswerKind::FormA : AnswerKind::FormB, text, QStringLiteral("192.168.1.64"));
    QCOMPARE(answer.senderIp, QStringLiteral("192.168.1.64"));
    QCOMPARE(answer.record(), expected);
    // Each name once among the fields.
    QCOMPARE(answer.fields.size(), expected.size() - 1);
}

void TestCameraSearchCodec::encodedAnswersReadBack_data()
{
    QTest::addColumn<AnswerKind>("form");
    QTest::newRow("A") << AnswerKind::FormA;
    QTest::newRow("B") << AnswerKind::FormB;
}

void TestCameraSearchCodec::encodedAnswersReadBack()
{
    QFETCH(AnswerKind, form);
    const QList<Field> fields{{QStringLiteral("HostIP"), QStringLiteral("0x640200C0")},
                              {QStringLiteral("MAC"), QStringLiteral("00:12:41:00:00:01")},
                              {QStringLiteral("UDPPort"), QStringLiteral("34568"), false}};
    const ExactBuffer buffer(encodeAnswer(form, fields));
    const QByteArray datagram = buffer.bytes();
    // Encoded answers start with the header's 0xFF byte.
    QCOMPARE(quint8(datagram.at(0)), quint8(0xFF));
    // The encoder's output classifies as the form it was built for.
    QCOMPARE(CameraSearch::classify(datagram), form);
    const Record r = splitAnswer(form, bodyText(datagram), QStringLiteral("192.0.2.100")).record();
    const Record expected{{QStringLiteral("SenderIp"), QStringLiteral("192.0.2.100")},
                          {QStringLiteral("HostIP"), QStringLiteral("0x640200C0")},
                          {QStringLiteral("MAC"), QStringLiteral("00:12:41:00:00:01")},
                          {QStringLiteral("UDPPort"), QStringLiteral("34568")}};
    // All three fields read back with their values, whatever each field's third member was set to.
    QCOMPARE(r, expected);
    // The form A text is exactly the documented shape.
    if (form == AnswerKind::FormA) {
        const QByteArray one = encodeAnswer(form, {{QStringLiteral("UDPPort"), QStringLiteral("34568")}});
        // From byte 20 on, the encoded datagram is the form A example followed by its terminating
        // zero.
        QCOMPARE(one.mid(20), FormAExample + '\0');
    }
}

// An answer of n fields besides the MAC: field names "F<i>", values of valueChars.
static QByteArray answerOf(AnswerKind form, int fields, int valueChars, int nameChars = 2)
{
    // The MAC counts as the first field, so the loop adds fields - 1 more. Names are "F" plus the
    // index zero-padded to nameChars - 1 digits. For example, 15 fields give MAC and F1 to F14,
    // and nameChars of MaxFieldChars + 1 gives "F" followed by MaxFieldChars digits.
    QList<Field> list{{QStringLiteral("MAC"), QStringLiteral("00:12:41:00:00:01")}};
    for (int i = 1; i < fields; ++i)
        list << Field{QStringLiteral("F%1").arg(i, nameChars - 1, 10, QLatin1Char('0')),
                      QString(valueChars, QLatin1Char('v'))};
    return encodeAnswer(form, list);
}

void TestCameraSearchCodec::answerLimits_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<AnswerCheck>("check");
    // A count of 0 means readAnswer is expected to return no answer.
    QTest::addColumn<int>("fields"); // of the record, the sender's address included

    for (AnswerKind form : {AnswerKind::FormA, AnswerKind::FormB}) {
        const char *f = form == AnswerKind::FormA ? "A" : "B";
        // 15 fields plus SenderIp make a record of 16.
        QTest::addRow("%s: a camera's answer", f) << answerOf(form, 15, 10) << AnswerCheck::Ok << 16;
        QTest::addRow("%s: fields at the limit", f)
            << answerOf(form, MaxAnswerFields, 1) << AnswerCheck::Ok << MaxAnswerFields + 1;
        QTest::addRow("%s: one field over", f)
            << answerOf(form, MaxAnswerFields + 1, 1) << AnswerCheck::TooManyFields << 0;
        // Limits are inclusive: a value or name of MaxFieldChars passes, and one more character
        // fails with FieldTooLong.
        QTest::addRow("%s: value at the limit", f) << answerOf(form, 2, MaxFieldChars) << AnswerCheck::Ok << 3;
        QTest::addRow("%s: value one over", f)
            << answerOf(form, 2, MaxFieldChars + 1) << AnswerCheck::FieldTooLong << 0;
        QTest::addRow("%s: name one over", f)
            << answerOf(form, 2, 1, MaxFieldChars + 1) << AnswerCheck::FieldTooLong << 0;
        QByteArray large = answerOf(form, 2, 1);
        // Trailing spaces pad the datagram to exactly MaxAnswerBytes. It still passes, and the
        // spaces add no fields, so the record stays at MAC, F1 and SenderIp.
        large.append(QByteArray(MaxAnswerBytes - large.size(), ' '));
        QTest::addRow("%s: datagram at the limit", f) << large << AnswerCheck::Ok << 3;
        QTest::addRow("%s: datagram one byte over", f) << large + ' ' << AnswerCheck::TooLarge << 0;
        // 2,000 fields of 20 characters are expected to fail as TooLarge.
        QTest::addRow("%s: 58 KB of 2,000 fields", f) << answerOf(form, 2000, 20) << AnswerCheck::TooLarge << 0;
    }
    // A datagram that is no answer, or a bare header, fails no limit but yields no answer either.
    QTest::newRow("not an answer") << header() + "<x/>" << AnswerCheck::Ok << 0;
    QTest::newRow("bare header") << header() << AnswerCheck::Ok << 0;
}

void TestCameraSearchCodec::answerLimits()
{
    QFETCH(QByteArray, datagram);
    QFETCH(AnswerCheck, check);
    QFETCH(int, fields);
    const ExactBuffer buffer(datagram);
    // Starts at Ok, so the rows expecting Ok also show that readAnswer leaves or sets Ok.
    AnswerCheck found = AnswerCheck::Ok;
    const std::optional<CameraSearchAnswer> answer = readAnswer(buffer.bytes(), QStringLiteral("192.0.2.100"), &found);
    QCOMPARE(found, check);
    QCOMPARE(answer.has_value(), fields > 0);
    if (answer) {
        const Record record = answer->record();
        QCOMPARE(record.size(), fields);
        QCOMPARE(record.value(QStringLiteral("SenderIp")), QStringLiteral("192.0.2.100"));
        // Every answer built by answerOf keeps its MAC field.
        QCOMPARE(answer->mac(), QStringLiteral("00:12:41:00:00:01"));
    }
}

void TestCameraSearchCodec::cameraHex_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("hex");
    QTest::newRow("camera") << QStringLiteral("192.0.2.100") << QStringLiteral("0x640200C0");
    QTest::newRow("mask") << QStringLiteral("255.255.255.0") << QStringLiteral("0x00FFFFFF");
    QTest::newRow("large site") << QStringLiteral("198.18.1.5") << QStringLiteral("0x050112C6");
}

void TestCameraSearchCodec::cameraHex()
{
    QFETCH(QString, address);
    QFETCH(QString, hex);
    QCOMPARE(ipv4ToCameraHex(QHostAddress(address)), hex);
    QCOMPARE(cameraHexToIpv4(hex), QHostAddress(address));
    // Dropping the leading "0", ending with a non-hex digit, or putting a sign after "0x" each
    // give a null address.
    QVERIFY(cameraHexToIpv4(hex.mid(1)).isNull());
    QVERIFY(cameraHexToIpv4(hex.left(9) + QLatin1Char('g')).isNull());
    QVERIFY(cameraHexToIpv4(QStringLiteral("0x+1234567")).isNull());
}

// The fields the tool reads come by what they hold; a name sent twice keeps its place
// with the later value, and the answer is equal only to one with the same fields in order.
void TestCameraSearchCodec::namedFields()
{
    // SN is sent twice, and its later value is "CAM0001".
    const QByteArray datagram =
        encodeAnswer(AnswerKind::FormA, {{QStringLiteral("GateWay"), QStringLiteral("0x010200C0")},
                                         {QStringLiteral("HostIP"), QStringLiteral("0x640200C0")},
                                         {QStringLiteral("MAC"), QStringLiteral("00:12:41:00:00:01")},
                                         {QStringLiteral("SN"), QStringLiteral("first")},
                                         {QStringLiteral("SoftWareVersion"), QStringLiteral("V4.03.R11")},
                                         {QStringLiteral("Submask"), QStringLiteral("0x00FFFFFF")},
                                         {QStringLiteral("UDPPort"), QStringLiteral("34568"), false},
                                         {QStringLiteral("SN"), QStringLiteral("CAM0001")}});
    const std::optional<CameraSearchAnswer> answer = readAnswer(datagram, QStringLiteral("192.0.2.100"));
    QVERIFY(answer);
    QCOMPARE(answer->gateway(), QStringLiteral("0x010200C0"));
    QCOMPARE(answer->hostIp(), QStringLiteral("0x640200C0"));
    QCOMPARE(answer->mac(), QStringLiteral("00:12:41:00:00:01"));
    // The duplicate name yields its later value.
    QCOMPARE(answer->serial(), QStringLiteral("CAM0001"));
    QCOMPARE(answer->firmware(), QStringLiteral("V4.03.R11"));
    QCOMPARE(answer->netmask(), QStringLiteral("0x00FFFFFF"));
    QCOMPARE(answer->udpPort(), QStringLiteral("34568"));
    // Eight fields were sent and seven are kept, since the two SN entries make one.
    QCOMPARE(answer->fields.size(), 7);
    // The merged SN stays at index 3, where it first appeared.
    QCOMPARE(answer->fields.at(3), (CameraSearchAnswer::Field{QStringLiteral("SN"), QStringLiteral("CAM0001")}));
    QVERIFY(!answer->hasField(QStringLiteral("HttpPort")));
    // An absent field reads as an empty text.
    QVERIFY(answer->field(QStringLiteral("HttpPort")).isEmpty());

    CameraSearchAnswer same = *answer;
    QCOMPARE(same, *answer);
    // The sender address takes part in equality.
    same.senderIp = QStringLiteral("192.0.2.101");
    QVERIFY(same != *answer);
    CameraSearchAnswer reordered = *answer;
    // Swapping the first two fields makes the answers unequal, so field order counts too.
    reordered.fields.move(0, 1);
    QVERIFY(reordered != *answer);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCameraSearchCodec)
#include "tst_camerasearchcodec.moc"
