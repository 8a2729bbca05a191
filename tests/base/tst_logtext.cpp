// Network text made safe for log lines and the log pane.

#include "base/logtext.h"

#include <QtTest>

class TestLogText : public QObject
{
    Q_OBJECT
private slots:
    void printable_data();
    void printable();
};

void TestLogText::printable_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("pbx.example.net") << 512 << QStringLiteral("pbx.example.net");
    QTest::newRow("Polish letters stay") << QStringLiteral("Łódź centrala") << 512 << QStringLiteral("Łódź centrala");
    QTest::newRow("forged line") << QStringLiteral("pbx\nERROR - forged") << 512
                                 << QStringLiteral("pbx\\nERROR - forged");
    QTest::newRow("carriage return and tab") << QStringLiteral("a\rb\tc") << 512 << QStringLiteral("a\\rb\\tc");
    QTest::newRow("escape sequence") << QStringLiteral("\x1b[31mred") << 512 << QStringLiteral("\\x1b[31mred");
    QTest::newRow("DEL and C1") << QString(QChar(0x7F)) + QChar(0x85) << 512 << QStringLiteral("\\x7f\\x85");
    QTest::newRow("unicode line separator")
        << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") << 512 << QStringLiteral("a\\x2028b");
    QTest::newRow("backslash doubled, so escapes cannot be faked")
        << QStringLiteral("a\\nb") << 512 << QStringLiteral("a\\\\nb");
    QTest::newRow("cut") << QString(20, QLatin1Char('x')) << 8 << QStringLiteral("xxxxxxxx...");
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

QTEST_GUILESS_MAIN(TestLogText)
#include "tst_logtext.moc"
