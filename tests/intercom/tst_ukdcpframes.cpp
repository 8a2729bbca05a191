/*
 * Tests the UKDCP frame codec: building and reading WHO, WHO_RESP, SETCONF_REQ and SETCONF_RESP
 * frames at fixed byte offsets, the header check, the record map made from a decoded answer, the
 * message and model-name tables, and the address and MAC conversions. Expected frames are built by
 * hand from hdr plus field bytes, so every offset and field size is pinned down by the test data.
 * Most frames are wrapped in ExactBuffer before decoding. writeRequest_data reuses the rows of
 * setConfReq_data, so the typed WriteRequest path and the raw SetConfRequest path must produce
 * byte-identical frames.
 */
#include "intercom/ukdcpframes.h"

#include "support/exactbuffer.h"
#include "support/ukdcpsample.h"

#include <QHostAddress>
#include <QtEndian>
#include <QtTest>

using namespace Ukdcp;

namespace {

// Builds the 8-byte header: the five-byte tag, version 1, a length byte and a type byte. The
// length counts the type byte and everything after it. A WHO has 2 (type plus mask). A SETCONF_REQ
// has 57 (type, 6 MAC, 1 DHCP, 16 addresses, 1 auto-search, 32 server). A SETCONF_RESP has 2 (type
// plus result).
QByteArray hdr(quint8 length, quint8 type)
{
    // The char casts keep the bit pattern for values above 127, so type 0xF2 still lands as byte
    // f2.
    return QByteArray("UKDCP\x01", 6) + char(length) + char(type);
}
} // namespace

class TestUkdcpFrames : public QObject
{
    Q_OBJECT
private slots:
    void who_data();
    void who();
    void setConfReq_data();
    void setConfReq();
    void setConfReqRoundTrip();
    void writeRequest_data();
    void writeRequest();
    void writeRequestAddresses_data();
    void writeRequestAddresses();
    void whoRespRecord();
    void keyTable();
    void whoRespFields_data();
    void whoRespFields();
    void headerCheck_data();
    void headerCheck();
    void truncatedFramesAreRejected();
    void setConfResp_data();
    void setConfResp();
    void tables_data();
    void tables();
    void conversions();
};

void TestUkdcpFrames::who_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QByteArray>("bytes");
    // Header with length 2 and type 1, then the mask as the ninth and last byte.
    QTest::newRow("both types") << 3 << QByteArray("UKDCP\x01\x02\x01\x03", 9);
    QTest::newRow("intercoms only") << 1 << QByteArray("UKDCP\x01\x02\x01\x01", 9);
}

void TestUkdcpFrames::who()
{
    QFETCH(int, mask);
    QFETCH(QByteArray, bytes);
    // Round trip both ways: the encoder must give these exact 9 bytes, and decodeWho must give
    // back the same mask.
    QCOMPARE(encodeWho(quint8(mask)), bytes);
    QCOMPARE(decodeWho(bytes), std::optional<quint8>(quint8(mask)));
}

void TestUkdcpFrames::setConfReq_data()
{
    QTest::addColumn<QByteArray>("dhcp");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray mac = QByteArray::fromHex("001a2b3c4d5e");
    // Header, MAC, DHCP byte, four zeroed addresses, auto-search byte, then 32 zero bytes for the
    // empty server: 8 + 6 + 1 + 16 + 1 + 32 = 64 bytes.
    QTest::newRow("dhcp and auto-search")
        << QByteArray("\x01\x01", 2) << QString() << QString()
        << hdr(57, 2) + mac + '\x01' + QByteArray(16, '\0') + '\x01' + QByteArray(32, '\0');
    QTest::newRow("static with server") << QByteArray("\x00\x00", 2) << QStringLiteral("192.0.2.20")
                                        << QStringLiteral("pbx")
                                        << hdr(57, 2) + mac + '\x00' +
                                               QByteArray::fromHex("c00002 14 ffffff00 c0000201 c0000201") + '\x00' +
                                               QByteArray("pbx") + QByteArray(29, '\0');
    const QString name32 = QString(32, QLatin1Char('s'));
    // A name of exactly 32 bytes fills the field, so no zero byte follows it inside the frame.
    QTest::newRow("server of exactly 32 bytes has no terminator")
        << QByteArray("\x00\x00", 2) << QStringLiteral("192.0.2.20") << name32
        << hdr(57, 2) + mac + '\x00' + QByteArray::fromHex("c0000214ffffff00c0000201c0000201") + '\x00' +
               name32.toUtf8();
    // A 35-character name gives the same frame as the 32-character one: only the first 32 bytes
    // are written and the frame stays 64 bytes.
    QTest::newRow("longer server is cut, never overflows")
        << QByteArray("\x00\x00", 2) << QStringLiteral("192.0.2.20") << name32 + QStringLiteral("xyz")
        << hdr(57, 2) + mac + '\x00' + QByteArray::fromHex("c0000214ffffff00c0000201c0000201") + '\x00' +
               name32.toUtf8();
}

void TestUkdcpFrames::setConfReq()
{
    QFETCH(QByteArray, dhcp);
    QFETCH(QString, ip);
    QFETCH(QString, server);
    QFETCH(QByteArray, expected);
    SetConfRequest r;
    // Dashed, upper-case MAC text must convert to the same six bytes as the lower-case hex in the
    // expected frames.
    r.mac = macTextToBytes(QStringLiteral("00-1A-2B-3C-4D-5E"));
    r.dhcp = quint8(dhcp.at(0));
    r.usrp = quint8(dhcp.at(1));
    // With DHCP on, the address texts are empty, and empty text converts to four zero bytes, which
    // matches the zeroed address block.
    const bool dhcpOn = r.dhcp == 1;
    r.ip = ipv4TextToBytes(dhcpOn ? QString() : ip);
    r.netmask = ipv4TextToBytes(dhcpOn ? QString() : QStringLiteral("255.255.255.0"));
    r.gateway = ipv4TextToBytes(dhcpOn ? QString() : QStringLiteral("192.0.2.1"));
    r.dns = ipv4TextToBytes(dhcpOn ? QString() : QStringLiteral("192.0.2.1"));
    r.server = server.toUtf8();
    const QByteArray frame = encodeSetConfReq(r);
    // The size is checked on its own, so a frame of the wrong length fails here before the
    // byte-by-byte comparison.
    QCOMPARE(frame.size(), SetConfReqSize);
    QCOMPARE(frame.toHex(), expected.toHex());
}

void TestUkdcpFrames::setConfReqRoundTrip()
{
    SetConfRequest r;
    r.mac = QByteArray::fromHex("a0b1c2d3e4f5");
    r.ip = ipv4TextToBytes(QStringLiteral("203.0.113.9"));
    r.netmask = ipv4TextToBytes(QStringLiteral("255.255.255.0"));
    r.gateway = ipv4TextToBytes(QStringLiteral("203.0.113.1"));
    r.dns = ipv4TextToBytes(QStringLiteral("203.0.113.2"));
    // A server name with multi-byte UTF-8 letters must survive encoding and decoding unchanged.
    r.server = QStringLiteral("centrala-żółw").toUtf8();
    const ExactBuffer buffer(encodeSetConfReq(r));
    // Each field of the decoded request, including the raw server bytes, must equal the one that
    // was encoded.
    QCOMPARE(decodeSetConfReq(buffer.bytes()), std::optional<SetConfRequest>(r));
}

// The panel's typed request makes the same frames as the byte values above.
void TestUkdcpFrames::writeRequest_data()
{
    // Same rows and columns, so both request types are held to one set of expected bytes.
    setConfReq_data();
}

void TestUkdcpFrames::writeRequest()
{
    QFETCH(QByteArray, dhcp);
    QFETCH(QString, ip);
    QFETCH(QString, server);
    QFETCH(QByteArray, expected);
    WriteRequest w;
    // The target is where the frame is sent, not part of it: no expected frame contains the bytes
    // of 192.0.2.10.
    w.target = QHostAddress(QStringLiteral("192.0.2.10"));
    w.mac = QByteArray::fromHex("001a2b3c4d5e");
    w.dhcp = dhcp.at(0) == 1;
    w.usrp = dhcp.at(1) == 1;
    // In DHCP rows the addresses stay default QHostAddress values and must encode to zeros, just
    // as empty text does.
    if (!w.dhcp) {
        w.ip = QHostAddress(ip);
        w.netmask = QHostAddress(QStringLiteral("255.255.255.0"));
        w.gateway = QHostAddress(QStringLiteral("192.0.2.1"));
        w.dns = QHostAddress(QStringLiteral("192.0.2.1"));
    }
    w.server = server;
    QCOMPARE(encodeSetConfReq(w).toHex(), expected.toHex());
}

void TestUkdcpFrames::writeRequestAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("address") << QStringLiteral("203.0.113.9") << QByteArray::fromHex("cb007109");
    QTest::newRow("empty") << QString() << QByteArray(4, '\0');
    QTest::newRow("partial") << QStringLiteral("192.0.") << QByteArray(4, '\0');
    QTest::newRow("octet too large") << QStringLiteral("300.1.1.1") << QByteArray(4, '\0');
    QTest::newRow("IPv6") << QStringLiteral("::1") << QByteArray(4, '\0');
    // Even an IPv4-mapped IPv6 address gives zeros: only a plain IPv4 address is carried.
    QTest::newRow("IPv4-mapped IPv6") << QStringLiteral("::ffff:192.0.2.1") << QByteArray(4, '\0');
}

// Each address field of the request as text typed into the panel: the frame carries what
// the conversion of that text gives, 0.0.0.0 for anything that is not an IPv4 address.
void TestUkdcpFrames::writeRequestAddresses()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ipv4TextToBytes(text), bytes);
    WriteRequest w;
    w.mac = QByteArray::fromHex("001a2b3c4d5e");
    // The same text goes into all four fields, so a single row covers every address field.
    w.ip = w.netmask = w.gateway = w.dns = QHostAddress(text);
    const SetConfRequest r = setConfRequest(w);
    QCOMPARE(r.ip, bytes);
    QCOMPARE(r.netmask, bytes);
    QCOMPARE(r.gateway, bytes);
    QCOMPARE(r.dns, bytes);
    // Offset 15 is where the address block starts, after the 8-byte header, the 6-byte MAC and the
    // DHCP byte; the block spans 16 bytes.
    QCOMPARE(encodeSetConfReq(w).mid(15, 16), bytes + bytes + bytes + bytes);
}

void TestUkdcpFrames::whoRespRecord()
{
    const ExactBuffer buffer(encodeWhoResp(sampleIntercom()));
    // The encoder must produce exactly WhoRespSize bytes, the length the decoder requires.
    QCOMPARE(buffer.bytes().size(), WhoRespSize);
    const auto decoded = decodeWhoResp(buffer.bytes());
    QVERIFY(decoded);
    QCOMPARE(*decoded, sampleIntercom());

    // The sixteen keys of the answer and where it came from.
    const QHash<QString, QString> r = recordMap(DeviceRecord{*decoded, QHostAddress(QStringLiteral("192.0.2.9"))});
    // 17 entries: the sixteen answer keys plus SenderIp, which comes from the source address and
    // not from the frame.
    QCOMPARE(r.size(), 17);
    QSet<QString> names;
    for (const RecordKeyName &k : recordKeys())
        names.insert(QLatin1String(k.name));
    // The map's keys must equal the key table's names, so no table entry is missing and no extra
    // key appears.
    QCOMPARE(QSet<QString>(r.keyBegin(), r.keyEnd()), names);
    QCOMPARE(r.value(QStringLiteral("ep_address")), QStringLiteral("00:1a:2b:3c:4d:5e"));
    QCOMPARE(r.value(QStringLiteral("device_type")), QStringLiteral("VKA.IP"));
    QCOMPARE(r.value(QStringLiteral("device_model")), QStringLiteral("VKA.IP R4"));
    // The model is kept twice: by name and as its plain number.
    QCOMPARE(r.value(QStringLiteral("device_model_int")), QStringLiteral("2"));
    QCOMPARE(r.value(QStringLiteral("device_serial")), QStringLiteral("SN123"));
    QCOMPARE(r.value(QStringLiteral("device_fmwVer")), QStringLiteral("1.02.7"));
    QCOMPARE(r.value(QStringLiteral("device_hdwVer")), QStringLiteral("3"));
    QCOMPARE(r.value(QStringLiteral("device_PBXconnection")), QStringLiteral("1"));
    QCOMPARE(r.value(QStringLiteral("device_writeUnlock")), QStringLiteral("1"));
    QCOMPARE(r.value(QStringLiteral("DHCP")), QStringLiteral("0"));
    QCOMPARE(r.value(QStringLiteral("device_ip")), QStringLiteral("192.168.1.20"));
    QCOMPARE(r.value(QStringLiteral("device_mask")), QStringLiteral("255.255.255.0"));
    QCOMPARE(r.value(QStringLiteral("device_gateway")), QStringLiteral("192.168.1.1"));
    QCOMPARE(r.value(QStringLiteral("device_DNS")), QStringLiteral("8.8.8.8"));
    QCOMPARE(r.value(QStringLiteral("USRP")), QStringLiteral("0"));
    QCOMPARE(r.value(QStringLiteral("device_serverPBX")), QStringLiteral("pbx.example"));
    QCOMPARE(r.value(QStringLiteral("SenderIp")), QStringLiteral("192.0.2.9"));
    // A well-formed answer produces no device_error entry.
    QVERIFY(!r.contains(QStringLiteral("device_error")));

    // A record whose source is not known has an empty sender.
    QCOMPARE(recordMap(DeviceRecord{*decoded, QHostAddress()}).value(QStringLiteral("SenderIp")), QString());
}

// Every key stands once, at the place of its number: the device list numbers its roles
// after it.
void TestUkdcpFrames::keyTable()
{
    QSet<QString> names;
    // Walks every index up to RecordKeyCount and reads the table entry at that place.
    for (int i = 0; i < RecordKeyCount; ++i) {
        const RecordKeyName &k = recordKeys().at(size_t(i));
        QCOMPARE(int(k.key), i);
        // On a duplicate, the failure message is the repeated name itself.
        QVERIFY2(!names.contains(QLatin1String(k.name)), k.name);
        names.insert(QLatin1String(k.name));
    }
}

void TestUkdcpFrames::whoRespFields_data()
{
    // Offset into the sample WHO_RESP; the row's bytes overwrite the frame there before it is
    // decoded.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // The offsets trace the answer layout: 14 type, 15 model, 16 serial (8 bytes), 24 firmware
    // (10), 34 hardware, 36 write unlock, 55 server (32).
    QTest::newRow("type 3 is unknown") << 14 << QByteArray("\x03") << QStringLiteral("device_type")
                                       << QStringLiteral("UNKNOWN DEVICE");
    QTest::newRow("type 2") << 14 << QByteArray("\x02") << QStringLiteral("device_type") << QStringLiteral("LORBO.IP");
    QTest::newRow("model 0") << 15 << QByteArray("\x00", 1) << QStringLiteral("device_model")
                             << QStringLiteral("UNKNOWN MODEL");
    // Models outside the named range all read as UNKNOWN MODEL, while device_model_int still shows
    // the raw number, as the 200 rows show.
    QTest::newRow("model 10") << 15 << QByteArray("\x0a") << QStringLiteral("device_model")
                              << QStringLiteral("UNKNOWN MODEL");
    QTest::newRow("model 200 name") << 15 << QByteArray("\xc8") << QStringLiteral("device_model")
                                    << QStringLiteral("UNKNOWN MODEL");
    QTest::newRow("model 200 number") << 15 << QByteArray("\xc8") << QStringLiteral("device_model_int")
                                      << QStringLiteral("200");
    QTest::newRow("model 9") << 15 << QByteArray("\x09") << QStringLiteral("device_model")
                             << QStringLiteral("LRB.IP D1");
    QTest::newRow("serial fills 8 bytes")
        << 16 << QByteArray("ABCDEFGH") << QStringLiteral("device_serial") << QStringLiteral("ABCDEFGH");
    // Text fields end at the first zero byte; a field filled to its last byte is read whole, with
    // no terminator.
    QTest::newRow("serial stops at zero")
        << 16 << QByteArray("AB\0DEFGH", 8) << QStringLiteral("device_serial") << QStringLiteral("AB");
    QTest::newRow("firmware fills 10 bytes")
        << 24 << QByteArray("0123456789") << QStringLiteral("device_fmwVer") << QStringLiteral("0123456789");
    QTest::newRow("server of 32 bytes") << 55 << QByteArray(32, 'n') << QStringLiteral("device_serverPBX")
                                        << QString(32, QLatin1Char('n'));
    // The server field is decoded as UTF-8, and the zero padding after the name ends it.
    QTest::newRow("server utf-8") << 55 << QStringLiteral("żuraw").toUtf8() + QByteArray(32 - 7, '\0')
                                  << QStringLiteral("device_serverPBX") << QStringLiteral("żuraw");
    QTest::newRow("hardware 255") << 34 << QByteArray("\xff") << QStringLiteral("device_hdwVer")
                                  << QStringLiteral("255");
    QTest::newRow("unlock other value") << 36 << QByteArray("\x07") << QStringLiteral("device_writeUnlock")
                                        << QStringLiteral("7");
}

void TestUkdcpFrames::whoRespFields()
{
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QByteArray frame = encodeWhoResp(sampleIntercom());
    // As many bytes are replaced as are inserted, so the frame keeps its full size and only the
    // chosen field changes.
    frame.replace(offset, bytes.size(), bytes);
    const ExactBuffer buffer(frame);
    const auto decoded = decodeWhoResp(buffer.bytes());
    QVERIFY(decoded);
    QCOMPARE(recordMap(DeviceRecord{*decoded, QHostAddress()}).value(key), value);
}

void TestUkdcpFrames::headerCheck_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("result");
    // A valid WHO_RESP that the damaged rows below are derived from.
    const QByteArray good = encodeWhoResp(sampleIntercom());
    QTest::newRow("good") << good << int(HeaderCheck::Ok);
    // The rows fix the order of checks. The tag comes first: empty or 3-byte input is BadTag, not
    // TooShort. The tag must match exactly, in upper case, at offset 0. Next, 5 bytes is TooShort.
    // Then the version must be 1. Finally, 8 bytes are needed to hold the type.
    QTest::newRow("empty") << QByteArray() << int(HeaderCheck::BadTag);
    QTest::newRow("tag cut") << QByteArray("UKD") << int(HeaderCheck::BadTag);
    QTest::newRow("wrong tag") << QByteArray("UKDCQ") + good.mid(5) << int(HeaderCheck::BadTag);
    QTest::newRow("lower-case tag") << QByteArray("ukdcp") + good.mid(5) << int(HeaderCheck::BadTag);
    QTest::newRow("tag later than offset 0") << QByteArray("x") + good << int(HeaderCheck::BadTag);
    QTest::newRow("tag only") << QByteArray("UKDCP") << int(HeaderCheck::TooShort);
    QTest::newRow("version 2") << QByteArray("UKDCP\x02", 6) + good.mid(6) << int(HeaderCheck::BadVersion);
    QTest::newRow("version 0") << QByteArray("UKDCP\x00", 6) + good.mid(6) << int(HeaderCheck::BadVersion);
    QTest::newRow("no type byte") << QByteArray("UKDCP\x01\x02", 7) << int(HeaderCheck::TooShort);
    // Eight bytes pass even though the length byte promises more, so checkHeader does not compare
    // the length byte with the size.
    QTest::newRow("header only") << QByteArray("UKDCP\x01\x02\xf1", 8) << int(HeaderCheck::Ok);
}

void TestUkdcpFrames::headerCheck()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, result);
    const ExactBuffer buffer(frame);
    QCOMPARE(int(checkHeader(buffer.bytes())), result);
}

void TestUkdcpFrames::truncatedFramesAreRejected()
{
    const QByteArray whoResp = encodeWhoResp(sampleIntercom());
    // Every prefix shorter than a full answer must be refused, from the empty one up to one byte
    // short.
    for (int size = 0; size < WhoRespSize; ++size) {
        const ExactBuffer buffer(whoResp.left(size));
        QVERIFY2(!decodeWhoResp(buffer.bytes()), qPrintable(QString::number(size)));
        // The results of these two calls are not checked: they are run on each short prefix only
        // to exercise them on it.
        checkHeader(buffer.bytes());
        frameType(buffer.bytes());
    }
    // A default request still encodes to full size, which gives decodeSetConfReq a full set of
    // prefixes to refuse.
    const QByteArray req = encodeSetConfReq(SetConfRequest{});
    for (int size = 0; size < SetConfReqSize; ++size) {
        const ExactBuffer buffer(req.left(size));
        QVERIFY(!decodeSetConfReq(buffer.bytes()));
    }
    for (int size = 0; size < WhoSize; ++size) {
        const ExactBuffer buffer(encodeWho(3).left(size));
        QVERIFY(!decodeWho(buffer.bytes()));
    }
    // A longer datagram is fine: only the fixed layout is read.
    const ExactBuffer longer(whoResp + QByteArray(20, 'x'));
    QCOMPARE(*decodeWhoResp(longer.bytes()), sampleIntercom());
    // The wrong type is not taken for a WHO_RESP.
    QByteArray other = whoResp;
    // Byte 7 is the type. With SetConfResp written there, decodeWhoResp refuses a frame of the
    // right size.
    other[7] = char(SetConfResp);
    QVERIFY(!decodeWhoResp(other));
}

void TestUkdcpFrames::setConfResp_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("result"); // 1000: rejected
    // The result is the byte at offset 8, right after a header whose type is 0xF2.
    QTest::newRow("result 1") << hdr(2, 0xF2) + '\x01' << 1;
    QTest::newRow("result 3") << hdr(2, 0xF2) + '\x03' << 3;
    // The result byte is read as signed: 0xff gives -1.
    QTest::newRow("signed") << hdr(2, 0xF2) + '\xff' << -1;
    // A length byte of 99 is not checked against the real size.
    QTest::newRow("length byte ignored") << hdr(99, 0xF2) + '\x02' << 2;
    QTest::newRow("longer frame") << hdr(2, 0xF2) + QByteArray("\x02zzzz") << 2;
    // A header without its result byte is refused, and so is type 0xF1 even when a result byte is
    // present.
    QTest::newRow("no result byte") << hdr(2, 0xF2) << 1000;
    QTest::newRow("a WHO_RESP") << hdr(2, 0xF1) + '\x01' << 1000;
}

void TestUkdcpFrames::setConfResp()
{
    QFETCH(QByteArray, frame);
    QFETCH(int, result);
    const ExactBuffer buffer(frame);
    const auto decoded = decodeSetConfResp(buffer.bytes());
    if (result == 1000) {
        QVERIFY(!decoded);
    } else {
        QVERIFY(decoded);
        QCOMPARE(int(*decoded), result);
    }
    // The encoder always writes length 2 in front of the result byte.
    QCOMPARE(encodeSetConfResp(2), hdr(2, 0xF2) + '\x02');
}

void TestUkdcpFrames::tables_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // Result 1 maps to an empty message. Every unlisted result code, such as -5, shares a single
    // text.
    QTest::newRow("result 1 has no message") << resultMessage(1) << QString();
    QTest::newRow("result 2")
        << resultMessage(2)
        << QStringLiteral("Nieprawidłowy MAC (MAC adres w ramce SETCONF_REQ, jest inny od MAC adresu urządzenia).");
    QTest::newRow("result 3") << resultMessage(3)
                              << QStringLiteral("Urządzenie nie ma odblokowanego trybu zapisu konfiguracji.");
    QTest::newRow("result -5") << resultMessage(-5) << QStringLiteral("Nieznany błąd.");
    QTest::newRow("pbx 1") << pbxStateMessage(1) << QStringLiteral("Połączono z centralą.");
    // The messages are compared verbatim, including the double blank in state 4.
    QTest::newRow("pbx 4 two blanks") << pbxStateMessage(4)
                                      << QStringLiteral("Brak odpowiedzi z serwera DNS -  sprawdź ustawienia sieciowe");
    QTest::newRow("pbx 7") << pbxStateMessage(7)
                           << QStringLiteral("Brak odpowiedzi z centrali - sprawdź adres centrali.");
    // Unknown PBX states append their number in parentheses, for example 0 and 200.
    QTest::newRow("pbx 0") << pbxStateMessage(0) << QStringLiteral("Nieznany błąd(0)");
    QTest::newRow("pbx 200") << pbxStateMessage(200) << QStringLiteral("Nieznany błąd(200)");
    QTest::newRow("model 7") << modelName(7) << QStringLiteral("VKA.IP B2 S");
    // 130 lies outside the named models and gives UNKNOWN MODEL.
    QTest::newRow("model 130 is negative") << modelName(130) << QStringLiteral("UNKNOWN MODEL");
}

void TestUkdcpFrames::tables()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
    // Of the two states checked, only 1 counts as logged in.
    QVERIFY(pbxLoggedIn(1));
    QVERIFY(!pbxLoggedIn(2));
}

void TestUkdcpFrames::conversions()
{
    QCOMPARE(ipv4TextToBytes(QStringLiteral("192.168.1.20")), QByteArray::fromHex("c0a80114"));
    QCOMPARE(ipv4TextToBytes(QStringLiteral("300.1.1.1")), QByteArray(4, '\0'));
    QCOMPARE(ipv4TextToBytes(QStringLiteral("abc")), QByteArray(4, '\0'));
    QCOMPARE(ipv4TextToBytes(QStringLiteral("::1")), QByteArray(4, '\0'));
    QCOMPARE(ipv4BytesToText(QByteArray::fromHex("00ff0a01")), QStringLiteral("0.255.10.1"));
    QCOMPARE(macTextToBytes(QStringLiteral("00-1A-2b-3C-4d-5E")), QByteArray::fromHex("001a2b3c4d5e"));
    QCOMPARE(macBytesToText(QByteArray::fromHex("00AB0C0D0E0F")), QStringLiteral("00:ab:0c:0d:0e:0f"));
    // The server field is always 32 bytes: "a" followed by 31 zeros.
    QCOMPARE(serverNameToField(QStringLiteral("a")), QByteArray("a") + QByteArray(31, '\0'));
    // Only two bytes are given: the missing octets read as zero, giving 192.0.0.0.
    QCOMPARE(ipv4BytesToText(QByteArray::fromHex("c000")), QStringLiteral("192.0.0.0"));
    // The separator is a parameter, and the text has only as many groups as there are bytes.
    QCOMPARE(macBytesToText(QByteArray::fromHex("00AB0C"), QLatin1Char('-')), QStringLiteral("00-ab-0c"));
    QCOMPARE(macBytesToText(QByteArray()), QString());
    // Every octet in every place, against the address's own text.
    for (int octet = 0; octet < 256; ++octet) {
        for (int place = 0; place < 4; ++place) {
            QByteArray bytes = QByteArray::fromHex("0a141e28");
            bytes[place] = char(octet);
            QCOMPARE(ipv4BytesToText(bytes), QHostAddress(qFromBigEndian<quint32>(bytes.constData())).toString());
        }
        const QByteArray mac = QByteArray(1, char(octet)) + QByteArray::fromHex("0102030405");
        // MAC text must equal lower-case hex joined by colons, for every value of the first byte.
        QCOMPARE(macBytesToText(mac), QString::fromLatin1(mac.toHex(':')));
    }
}

QTEST_GUILESS_MAIN(TestUkdcpFrames)
#include "tst_ukdcpframes.moc"
