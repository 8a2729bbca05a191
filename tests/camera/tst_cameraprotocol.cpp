/*
 * Checks CameraProtocol's frame codec and its payload codecs. Frames are encoded and decoded back,
 * decoded from every prefix and from offsets in a stream of several frames, and fed forged or
 * malformed headers. decodeFrame must answer Complete with the bytes consumed, NeedMore while a
 * valid frame could still arrive, or Invalid with an error text. Each payload body is
 * round-tripped, and its decoder must refuse every truncation, a trailing byte, and length
 * prefixes that exceed the data or a limit. All decoding reads the bytes handed out by
 * ExactBuffer.
 */
#include "camera/cameraprotocol.h"

#include "support/exactbuffer.h"

#include <QtTest>

#include <functional>

using namespace CameraProtocol;

// Registered as metatypes so Frame and the decode status can serve as test-data columns.
Q_DECLARE_METATYPE(CameraProtocol::Frame)
Q_DECLARE_METATYPE(CameraProtocol::FrameDecode::Status)

namespace QTest {
// Lets QCOMPARE print a Frame on mismatch; QTest frees the returned string with delete[], hence
// qstrdup.
template <> char *toString(const CameraProtocol::Frame &f)
{
    return qstrdup(f.toString().toUtf8().constData());
}
} // namespace QTest

namespace {

// Forges a raw 16-byte header: 4-byte tag, version, type, two zero bytes, then sequence and length
// as 4 bytes each, most significant first, so a length of 100 becomes 00 00 00 64. Used for
// headers encodeFrame would never produce.
QByteArray header(const char *magic, quint8 version, quint8 type, quint32 sequence, quint32 length)
{
    QByteArray h(magic, 4);
    h.append(char(version)).append(char(type)).append(2, '\0');
    for (int shift = 24; shift >= 0; shift -= 8)
        h.append(char((sequence >> shift) & 0xFF));
    for (int shift = 24; shift >= 0; shift -= 8)
        h.append(char((length >> shift) & 0xFF));
    return h;
}

} // namespace

class TestCameraProtocol : public QObject
{
    Q_OBJECT
private slots:
    void frameRoundTrip_data();
    void frameRoundTrip();
    void framePrefixesNeedMore();
    void badFrames_data();
    void badFrames();
    void framesBackToBack();
    void payloadRoundTrips();
    void truncatedPayloadsAreRefused_data();
    void truncatedPayloadsAreRefused();
    void oversizedLengthPrefixes_data();
    void oversizedLengthPrefixes();
    void answerTypes();
};

void TestCameraProtocol::frameRoundTrip_data()
{
    QTest::addColumn<Frame>("frame");
    // Rows cover an empty payload, the largest 32-bit sequence number, and a payload of exactly
    // MaxPayload, the largest the decoder accepts.
    QTest::newRow("empty payload") << Frame{LogoutRequest, 7, QByteArray()};
    QTest::newRow("small") << Frame{WriteAnswer, 0xFFFFFFFF, QByteArray("\x00\x00\x00\x01", 4)};
    QTest::newRow("account list") << Frame{ReadAnswer, 2, QByteArray(721972 + 8, 'a')};
    QTest::newRow("largest") << Frame{ReadAnswer, 3, QByteArray(int(MaxPayload), 'z')};
}

void TestCameraProtocol::frameRoundTrip()
{
    QFETCH(Frame, frame);
    const QByteArray encoded = encodeFrame(frame);
    // The encoding is the header plus the payload with nothing else, and decoding must consume
    // exactly that many bytes.
    QCOMPARE(encoded.size(), HeaderSize + frame.payload.size());
    ExactBuffer exact(encoded);
    const FrameDecode d = decodeFrame(exact.bytes());
    QCOMPARE(d.status, FrameDecode::Complete);
    QCOMPARE(d.consumed, encoded.size());
    QCOMPARE(d.frame, frame);
}

void TestCameraProtocol::framePrefixesNeedMore()
{
    const QByteArray encoded = encodeFrame({ReadRequest, 42, encodeReadRequest({20, 0, 144, 10000})});
    // Every strict prefix, from zero bytes to one short of the whole frame, must be NeedMore and
    // never Invalid.
    for (int n = 0; n < encoded.size(); ++n) {
        ExactBuffer exact(encoded.left(n));
        const FrameDecode d = decodeFrame(exact.bytes());
        QVERIFY2(d.status == FrameDecode::NeedMore, qPrintable(QStringLiteral("prefix of %1 bytes").arg(n)));
    }
}

void TestCameraProtocol::badFrames_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<FrameDecode::Status>("status");
    QTest::newRow("garbage") << QByteArray("GET / HTTP/1.1\r\n\r\n") << FrameDecode::Invalid;
    QTest::newRow("one wrong byte") << QByteArray("X") << FrameDecode::Invalid;
    // "KC" could still grow into the "KCSP" tag, so it waits; "KCSX" already differs in its fourth
    // byte.
    QTest::newRow("tag prefix") << QByteArray("KC") << FrameDecode::NeedMore;
    QTest::newRow("tag wrong late") << QByteArray("KCSX") << FrameDecode::Invalid;
    QTest::newRow("version 2") << header("KCSP", 2, ReadAnswer, 1, 0) << FrameDecode::Invalid;
    // Five bytes already show a wrong version, so the frame is refused before the rest of the
    // header arrives.
    QTest::newRow("version 0, short") << QByteArray("KCSP\x00", 5) << FrameDecode::Invalid;
    // Lengths beyond MaxPayload are refused from the header alone, without waiting for the
    // promised bytes.
    QTest::newRow("payload too large") << header("KCSP", 1, ReadAnswer, 1, MaxPayload + 1) << FrameDecode::Invalid;
    QTest::newRow("length 0xffffffff") << header("KCSP", 1, ReadAnswer, 1, 0xFFFFFFFF) << FrameDecode::Invalid;
    // A declared length of 100 with only 99 bytes behind the header is a frame still arriving, not
    // an error.
    QTest::newRow("length promises more")
        << header("KCSP", 1, ReadAnswer, 1, 100) + QByteArray(99, 'x') << FrameDecode::NeedMore;
    QTest::newRow("all zero header") << QByteArray(16, '\0') << FrameDecode::Invalid;
}

void TestCameraProtocol::badFrames()
{
    QFETCH(QByteArray, bytes);
    QFETCH(FrameDecode::Status, status);
    ExactBuffer exact(bytes);
    const FrameDecode d = decodeFrame(exact.bytes());
    QCOMPARE(d.status, status);
    // An Invalid result must always carry a non-empty error text.
    if (status == FrameDecode::Invalid)
        QVERIFY(!d.error.isEmpty());
}

void TestCameraProtocol::framesBackToBack()
{
    const Frame first{LoginAnswer, 1, encodeLoginAnswer({1, QByteArray(512, 'i')})};
    const Frame second{WriteAnswer, 2, encodeResult(-11401)};
    // Two whole frames followed by the first 5 bytes of a third; each decode takes one frame, and
    // the partial tail is left as NeedMore.
    const QByteArray stream = encodeFrame(first) + encodeFrame(second) + encodeFrame(first).left(5);
    ExactBuffer exact(stream);
    QByteArray rest = exact.bytes();
    FrameDecode d = decodeFrame(rest);
    QCOMPARE(d.status, FrameDecode::Complete);
    QCOMPARE(d.frame, first);
    rest = rest.mid(d.consumed);
    d = decodeFrame(rest);
    QCOMPARE(d.status, FrameDecode::Complete);
    QCOMPARE(d.frame, second);
    rest = rest.mid(d.consumed);
    QCOMPARE(decodeFrame(rest).status, FrameDecode::NeedMore);

    // The same stream read from offsets, as the connection reader takes it.
    const QByteArray all = exact.bytes();
    int offset = 0;
    for (const Frame &expected : {first, second}) {
        // The offset form decodes from a position inside the buffer, so a reader can advance by
        // consumed instead of slicing; an offset at the very end gives NeedMore.
        d = decodeFrame(all, offset);
        QCOMPARE(d.status, FrameDecode::Complete);
        QCOMPARE(d.frame, expected);
        offset += d.consumed;
    }
    QCOMPARE(decodeFrame(all, offset).status, FrameDecode::NeedMore);
    QCOMPARE(decodeFrame(all, all.size()).status, FrameDecode::NeedMore);
    // Garbage behind a good frame is found at its offset.
    const QByteArray bad = encodeFrame(second) + QByteArray("not a frame, not at all");
    ExactBuffer exactBad(bad);
    const FrameDecode good = decodeFrame(exactBad.bytes(), 0);
    QCOMPARE(good.status, FrameDecode::Complete);
    // The bytes behind the good frame carry no valid tag, so decoding at that offset is Invalid,
    // not NeedMore.
    QCOMPARE(decodeFrame(exactBad.bytes(), good.consumed).status, FrameDecode::Invalid);
}

void TestCameraProtocol::payloadRoundTrips()
{
    const LoginRequestBody login{QByteArray("jan kowalski"), QByteArray("LkM7s2Ht")};
    // Cases include empty login fields, a negative result code, channel -1 and data much larger
    // than one record.
    QCOMPARE(decodeLoginRequest(encodeLoginRequest(login)), std::optional<LoginRequestBody>(login));
    const LoginRequestBody emptyLogin{QByteArray(), QByteArray()};
    QCOMPARE(decodeLoginRequest(encodeLoginRequest(emptyLogin)), std::optional<LoginRequestBody>(emptyLogin));
    const LoginAnswerBody loginAnswer{-11300, QByteArray()};
    QCOMPARE(decodeLoginAnswer(encodeLoginAnswer(loginAnswer)), std::optional<LoginAnswerBody>(loginAnswer));
    const ReadRequestBody read{94, 63, 84, 10000};
    QCOMPARE(decodeReadRequest(encodeReadRequest(read)), std::optional<ReadRequestBody>(read));
    const ReadRequestBody negativeChannel{1, -1, 721972, 1000};
    QCOMPARE(decodeReadRequest(encodeReadRequest(negativeChannel)), std::optional<ReadRequestBody>(negativeChannel));
    const ReadAnswerBody readAnswer{1, QByteArray(23040, '\x05')};
    QCOMPARE(decodeReadAnswer(encodeReadAnswer(readAnswer)), std::optional<ReadAnswerBody>(readAnswer));
    const WriteRequestBody write{30, -1, 10000, QByteArray(23040, '\x01')};
    QCOMPARE(decodeWriteRequest(encodeWriteRequest(write)), std::optional<WriteRequestBody>(write));
    const ControlRequestBody control{0, 10000};
    QCOMPARE(decodeControlRequest(encodeControlRequest(control)), std::optional<ControlRequestBody>(control));
    QCOMPARE(decodeResult(encodeResult(-11401)), std::optional<qint32>(-11401));
}

using PayloadCheck = std::function<bool(const QByteArray &)>;
// PayloadCheck wraps each body decoder as a yes/no test, so one data table covers every payload
// type; the metatype makes it usable as a column.
Q_DECLARE_METATYPE(PayloadCheck)

void TestCameraProtocol::truncatedPayloadsAreRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<PayloadCheck>("decodes");
    QTest::newRow("login request") << encodeLoginRequest({QByteArray("admin"), QByteArray("tlJwpbo6")})
                                   << PayloadCheck([](const QByteArray &p) { return bool(decodeLoginRequest(p)); });
    QTest::newRow("login answer") << encodeLoginAnswer({5, QByteArray(512, 'd')})
                                  << PayloadCheck([](const QByteArray &p) { return bool(decodeLoginAnswer(p)); });
    QTest::newRow("read request") << encodeReadRequest({20, 0, 144, 10000})
                                  << PayloadCheck([](const QByteArray &p) { return bool(decodeReadRequest(p)); });
    QTest::newRow("read answer") << encodeReadAnswer({1, QByteArray(144, 'n')})
                                 << PayloadCheck([](const QByteArray &p) { return bool(decodeReadAnswer(p)); });
    QTest::newRow("write request") << encodeWriteRequest({8, 0, 1000, QByteArray(96, 'p')})
                                   << PayloadCheck([](const QByteArray &p) { return bool(decodeWriteRequest(p)); });
    QTest::newRow("control request") << encodeControlRequest({0, 10000})
                                     << PayloadCheck([](const QByteArray &p) { return bool(decodeControlRequest(p)); });
    QTest::newRow("result") << encodeResult(1)
                            << PayloadCheck([](const QByteArray &p) { return bool(decodeResult(p)); });
}

void TestCameraProtocol::truncatedPayloadsAreRefused()
{
    QFETCH(QByteArray, payload);
    QFETCH(PayloadCheck, decodes);
    {
        ExactBuffer whole(payload);
        QVERIFY(decodes(whole.bytes()));
    }
    // Every shorter cut, down to zero bytes, is refused, and so is one extra byte at the end: each
    // decoder demands the exact length.
    for (int n = 0; n < payload.size(); ++n) {
        ExactBuffer cut(payload.left(n));
        QVERIFY2(!decodes(cut.bytes()),
                 qPrintable(QStringLiteral("accepted %1 of %2 bytes").arg(n).arg(payload.size())));
    }
    ExactBuffer longer(payload + '\x00');
    QVERIFY2(!decodes(longer.bytes()), "accepted a trailing byte");
}

void TestCameraProtocol::oversizedLengthPrefixes_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<PayloadCheck>("decodes");
    // A 4-byte length prefix far larger than the bytes that follow it in any row below.
    const QByteArray huge("\xFF\xFF\xFF\xF0", 4);
    // A result of 1, then the huge data length with only 8 bytes of data behind it.
    QTest::newRow("read answer data") << QByteArray("\x00\x00\x00\x01", 4) + huge + QByteArray(8, 'x')
                                      << PayloadCheck([](const QByteArray &p) { return bool(decodeReadAnswer(p)); });
    QTest::newRow("login answer info") << QByteArray("\x00\x00\x00\x01", 4) + huge
                                       << PayloadCheck([](const QByteArray &p) { return bool(decodeLoginAnswer(p)); });
    // Twelve zero bytes precede the data length, which claims the huge size with only 3 bytes
    // behind it.
    QTest::newRow("write data") << QByteArray(12, '\0') + huge + QByteArray(3, 'x')
                                << PayloadCheck([](const QByteArray &p) { return bool(decodeWriteRequest(p)); });
    // A name length of 300 with all 300 bytes present and an empty password still fails, so a name
    // limit rejects it, not a lack of bytes.
    QTest::newRow("login name over limit")
        << QByteArray("\x01\x2C", 2) + QByteArray(300, 'n') + QByteArray(2, '\0')
        << PayloadCheck([](const QByteArray &p) { return bool(decodeLoginRequest(p)); });
    // The name length claims 32 bytes, but only 5 follow.
    QTest::newRow("login name longer than payload")
        << QByteArray("\x00\x20", 2) + QByteArray(5, 'n')
        << PayloadCheck([](const QByteArray &p) { return bool(decodeLoginRequest(p)); });
}

void TestCameraProtocol::oversizedLengthPrefixes()
{
    QFETCH(QByteArray, payload);
    QFETCH(PayloadCheck, decodes);
    ExactBuffer exact(payload);
    QVERIFY(!decodes(exact.bytes()));
}

void TestCameraProtocol::answerTypes()
{
    // Each request type maps to its answer type; an answer type or an unknown type such as 0x42
    // maps to 0.
    QCOMPARE(answerTypeFor(LoginRequest), quint8(LoginAnswer));
    QCOMPARE(answerTypeFor(ControlRequest), quint8(ControlAnswer));
    QCOMPARE(answerTypeFor(ReadAnswer), quint8(0));
    QCOMPARE(answerTypeFor(0x42), quint8(0));
}

QTEST_GUILESS_MAIN(TestCameraProtocol)
#include "tst_cameraprotocol.moc"
