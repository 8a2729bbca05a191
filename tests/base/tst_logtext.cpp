// Network text made safe for log lines and the log pane.

#include "base/logtext.h"

#include <QRandomGenerator>
#include <QtTest>

class TestLogText : public QObject
{
    Q_OBJECT
private slots:
    void printable_data();
    void printable();
    void quotedBytes_data();
    void quotedBytes();
    void quotedBytesAsTheDebugStream();
};

void TestLogText::printable_data()
{
    // Each row gives text, a length limit and the expected printableText result.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("pbx.example.net") << 512 << QStringLiteral("pbx.example.net");
    QTest::newRow("Polish letters stay") << QStringLiteral("Łódź centrala") << 512 << QStringLiteral("Łódź centrala");
    // A newline in network text is written as \n, so it cannot start a forged log line.
    QTest::newRow("forged line") << QStringLiteral("pbx\nERROR - forged") << 512
                                 << QStringLiteral("pbx\\nERROR - forged");
    QTest::newRow("carriage return and tab") << QStringLiteral("a\rb\tc") << 512 << QStringLiteral("a\\rb\\tc");
    QTest::newRow("escape sequence") << QStringLiteral("\x1b[31mred") << 512 << QStringLiteral("\\x1b[31mred");
    // DEL (0x7F) and the C1 control 0x85 become \x followed by two lowercase hex digits.
    QTest::newRow("DEL and C1") << QString(QChar(0x7F)) + QChar(0x85) << 512 << QStringLiteral("\\x7f\\x85");
    // The Unicode line separator is escaped too, as \x with four hex digits.
    QTest::newRow("unicode line separator")
        << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") << 512 << QStringLiteral("a\\x2028b");
    QTest::newRow("backslash doubled, so escapes cannot be faked")
        << QStringLiteral("a\\nb") << 512 << QStringLiteral("a\\\\nb");
    // Text longer than the limit keeps its first maxLength characters and gains "...". Here 20 x
    // with a limit of 8 gives 8 x and the dots.
    QTest::newRow("cut") << QString(20, QLatin1Char('x')) << 8 << QStringLiteral("xxxxxxxx...");
    // Text exactly at the limit is left whole, with no dots added.
    QTest::newRow("exactly the limit") << QString(8, QLatin1Char('x')) << 8 << QString(8, QLatin1Char('x'));
    QTest::newRow("empty") << QString() << 8 << QString();
}

void TestLogText::printable()
{
    QFETCH(QString, text);
    QFETCH(int, maxLength);
    QFETCH(QString, expected);
    QCOMPARE(printableText(text, maxLength), expected);
}

void TestLogText::quotedBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // Even empty bytes give a pair of quotes.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("\"\"");
    QTest::newRow("printable") << QByteArray("UKDCP 1.0") << QStringLiteral("\"UKDCP 1.0\"");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QStringLiteral("\"a\\\"b\\\\c\"");
    QTest::newRow("named escapes") << QByteArray("\b\f\n\r\t") << QStringLiteral("\"\\b\\f\\n\\r\\t\"");
    // quotedBytes writes hex escapes in capitals, unlike printableText's lowercase.
    QTest::newRow("hex in capitals") << QByteArray::fromHex("00c5ff7f") << QStringLiteral("\"\\x00\\xC5\\xFF\\x7F\"");
    // Without the break, "\x012" would read as one escape of three digits.
    QTest::newRow("hex digit after a hex escape")
        << QByteArray::fromHex("01") + "2B" << QStringLiteral("\"\\x01\"\"2B\"");
    // G is not a hex digit, so it cannot extend the escape and needs no break.
    QTest::newRow("other letter after a hex escape") << QByteArray::fromHex("01") + "G" << QStringLiteral("\"\\x01G\"");
    // A named escape cannot absorb a following digit, so no break is needed after it.
    QTest::newRow("named escape then a digit") << QByteArray("\n1") << QStringLiteral("\"\\n1\"");
    // Every byte at its longest, over and over: the room made for the text must hold it.
    QTest::newRow("long, escapes and breaks throughout")
        << QByteArray::fromHex("01").append('A').repeated(2000)
        << QStringLiteral("\"") + QStringLiteral("\\x01\"\"A").repeated(2000) + QStringLiteral("\"");
}

void TestLogText::quotedBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QCOMPARE(::quotedBytes(bytes), expected);
    // Appended after what a line already holds, which stays as it was.
    QByteArray line("datagram : ");
    // The quoted form is ASCII only, so comparing it with expected.toLatin1() is exact.
    appendQuotedBytes(line, bytes);
    QCOMPARE(line, QByteArray("datagram : ") + expected.toLatin1());
}

// The datagram lines must read exactly as the debug stream wrote them: random bytes, rich
// in hex digits, control characters and bytes above 0x7E.
void TestLogText::quotedBytesAsTheDebugStream()
{
    // A fixed seed of 17 makes any failure repeat with the same bytes.
    QRandomGenerator random(17);
    static const char picks[] = "0123456789abcdefABCDEFgG\"\\ ";
    for (int i = 0; i < 5000; ++i) {
        QByteArray bytes;
        const int length = random.bounded(0, 48);
        for (int k = 0; k < length; ++k) {
            // Four kinds of byte are mixed: any byte; a hex digit, G, quote, backslash or space; a
            // control byte below 32; and a byte from 0x7E to 0x81 at the edge of the printable
            // range.
            switch (random.bounded(4)) {
            case 0:
                bytes += char(random.bounded(256));
                break;
            case 1:
                // One is taken off sizeof so the string's terminating NUL is never picked.
                bytes += picks[random.bounded(int(sizeof picks) - 1)];
                break;
            case 2:
                bytes += char(random.bounded(32));
                break;
            default:
                bytes += char(0x7E + random.bounded(4));
            }
        }
        QString stream;
        // QDebug with nospace writes a QByteArray quoted and escaped, and that text is the
        // reference.
        QDebug(&stream).nospace() << bytes;
        QCOMPARE(::quotedBytes(bytes), stream);
    }
}

QTEST_GUILESS_MAIN(TestLogText)
#include "tst_logtext.moc"
