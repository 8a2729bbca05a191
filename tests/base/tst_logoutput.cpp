// The program's log output: lines as Qt's own handler writes them, gathered by a writer
// thread, never holding up the program on a stream that does not take them.

#include "base/logoutput.h"
#include "base/logtext.h"
#include "support/stderrto.h"

#include <QTemporaryFile>
#include <QtTest>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTestOn, "kdc.test")
Q_LOGGING_CATEGORY(lcTestOff, "kdc.quiet", QtInfoMsg)

namespace {

struct Captured
{
    QtMsgType type;
    QString category;
    QString text;
};
QList<Captured> g_captured;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    g_captured.append({type, QString::fromLatin1(context.category), text});
}

} // namespace

class TestLogOutput : public QObject
{
    Q_OBJECT
private slots:
    void logLineAsQDebug_data();
    void logLineAsQDebug();
    void logLineQuietCategory();
    void linesReachStderrWhole();
    void streamThatTakesNothing();
    void linesTogetherAsOneByOne_data();
    void linesTogetherAsOneByOne();
    void linesTogetherReachAnotherHandler();
    void linesTogetherQuietCategory();
};

void TestLogOutput::logLineAsQDebug_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("device_ip:") << QStringLiteral("192.0.2.17");
    QTest::newRow("empty value") << QStringLiteral("device_server:") << QString();
    QTest::newRow("value ends in a space") << QStringLiteral("device_server:") << QStringLiteral("pbx ");
    QTest::newRow("Polish letters") << QStringLiteral("device_model:") << QStringLiteral("Łódź");
}

// The per-field lines the searchers write keep the text the debug stream gave them.
void TestLogOutput::logLineAsQDebug()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    g_captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    qCDebug(lcTestOn).noquote() << key << value;
    logLine(lcTestOn(), key + QLatin1Char(' ') + value);
    qInstallMessageHandler(previous);
    QCOMPARE(g_captured.size(), 2);
    QCOMPARE(g_captured.at(1).text, g_captured.at(0).text);
    QCOMPARE(g_captured.at(1).category, QStringLiteral("kdc.test"));
    QCOMPARE(g_captured.at(1).type, QtDebugMsg);
}

void TestLogOutput::logLineQuietCategory()
{
    g_captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    logLine(lcTestOff(), QStringLiteral("not written"));
    qInstallMessageHandler(previous);
    QVERIFY(g_captured.isEmpty());
}

// Two threads log at once; every line arrives once, whole, in each thread's order, with the
// category in front as Qt's default pattern puts it.
void TestLogOutput::linesReachStderrWhole()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    constexpr int PerThread = 20000;
    {
        const StderrTo redirect(file.handle());
        LogOutput::install();
        auto write = [](char thread) {
            for (int i = 0; i < PerThread; ++i)
                logLine(lcTestOn(), QStringLiteral("%1 %2").arg(QLatin1Char(thread)).arg(i));
        };
        std::thread other(write, 'b');
        write('a');
        other.join();
        qDebug("no category");
        qCWarning(lcTestOn, "a warning");
        LogOutput::flush();
    }
    file.seek(0);
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 2 * PerThread + 3); // the last is empty, after the final '\n'
    int next[2] = {0, 0};
    for (int i = 0; i < 2 * PerThread; ++i) {
        const QByteArray &line = lines.at(i);
        QVERIFY2(line.startsWith("kdc.test: a ") || line.startsWith("kdc.test: b "), line.constData());
        const int thread = line.at(10) == 'a' ? 0 : 1;
        QCOMPARE(line.mid(12).toInt(), next[thread]);
        ++next[thread];
    }
    QCOMPARE(lines.at(2 * PerThread), QByteArray("no category"));
    QCOMPARE(lines.at(2 * PerThread + 1), QByteArray("kdc.test: a warning"));
}

// stderr is a pipe that nobody reads: logging goes on without waiting for it, what does not
// fit is dropped and counted, and the count is written once the pipe drains.
void TestLogOutput::streamThatTakesNothing()
{
    int pipeFds[2];
    QVERIFY(::pipe(pipeFds) == 0);
    const QByteArray line(200, 'x');
    const int lines = 2 * LogOutput::MaxPendingBytes / line.size();
    QElapsedTimer elapsed;
    std::atomic<bool> logged{false};
    QByteArray drained;
    {
        const StderrTo redirect(pipeFds[1]);
        LogOutput::install();
        elapsed.start();
        for (int i = 0; i < lines; ++i)
            logLine(lcTestOn(), QString::fromLatin1(line));
        logged = true;
        const qint64 loggingMs = elapsed.elapsed();
        // Without the bound the loop above would wait for the pipe for ever.
        QVERIFY2(loggingMs < 5000, QByteArray::number(loggingMs).constData());
        std::thread reader([&] {
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
                drained.append(buffer, int(n));
        });
        LogOutput::flush();
        logLine(lcTestOn(), QStringLiteral("after the drain"));
        LogOutput::flush();
        ::close(pipeFds[1]);
        // The redirect still holds the pipe's write end as stderr; end it before joining.
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        ::close(devNull);
        reader.join();
    }
    ::close(pipeFds[0]);
    QVERIFY(logged);
    QVERIFY(drained.contains(" log lines dropped: stderr did not take them\n"));
    QVERIFY(drained.endsWith("kdc.test: after the drain\n"));
    QVERIFY(drained.size() < lines * (line.size() + 11));
}

void TestLogOutput::linesTogetherAsOneByOne_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("Qt's default pattern") << QString();
    QTest::newRow("a pattern of the user's own") << QStringLiteral("[%{type}] %{category}: %{message}");
}

// The lines of one answer, handed over together, read byte for byte as the same lines
// written one by one: the category in front, the text as UTF-8, the datagram quoted.
void TestLogOutput::linesTogetherAsOneByOne()
{
    QFETCH(QString, pattern);
    const QByteArray datagram = QByteArray("UKDCP\x01P") + QByteArray::fromHex("00c5ff0a") + "2B\"q";
    const QString polish = QStringLiteral("Zażółć gęślą jaźń");
    const QLatin1String latin1Prefix("pr\xf3g: "); // a Latin-1 letter beyond ASCII
    QTemporaryFile file;
    QVERIFY(file.open());
    {
        const StderrTo redirect(file.handle());
        LogOutput::install();
        if (!pattern.isEmpty())
            qSetMessagePattern(pattern);
        auto restorePattern = qScopeGuard([] { qSetMessagePattern(QString()); });
        logLine(lcTestOn(), QStringLiteral("datagram : ") + quotedBytes(datagram));
        logLine(lcTestOn(), QStringLiteral("device_model: ") + polish);
        logLine(lcTestOn(), QStringLiteral("device_serverPBX: "));
        logLine(lcTestOn(), latin1Prefix + QStringLiteral("x"));
        qDebug("-- together --");
        {
            LogLines lines(lcTestOn());
            QVERIFY(lines.isEnabled());
            lines.addQuotedBytes(QLatin1String("datagram : "), datagram);
            lines.addField(QLatin1String("device_model"), polish);
            lines.addField(QLatin1String("device_serverPBX"), QString());
            lines.add(latin1Prefix, QStringLiteral("x"));
        }
        LogOutput::flush();
    }
    file.seek(0);
    const QByteArray written = file.readAll();
    const int cut = written.indexOf("-- together --\n");
    QVERIFY(cut > 0);
    const QByteArray oneByOne = written.left(cut);
    const QByteArray together = written.mid(cut + int(qstrlen("-- together --\n")));
    QCOMPARE(together, oneByOne);
    QCOMPARE(oneByOne.count('\n'), 4);
    QVERIFY(oneByOne.contains(polish.toUtf8()));
    if (pattern.isEmpty())
        QVERIFY(oneByOne.startsWith("kdc.test: datagram : \"UKDCP\\x01P\\x00\\xC5\\xFF\\n2B\\\"q\"\n"));
}

// A handler set after the program's own (a test's, say) still gets every line, one by
// one, and stays set.
void TestLogOutput::linesTogetherReachAnotherHandler()
{
    LogOutput::install();
    g_captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    {
        LogLines lines(lcTestOn());
        lines.addField(QLatin1String("device_ip"), QStringLiteral("192.0.2.17"));
        lines.addQuotedBytes(QLatin1String("datagram : "), QByteArray("a\nb"));
    }
    qCDebug(lcTestOn, "after");
    qInstallMessageHandler(previous);
    QCOMPARE(g_captured.size(), 3);
    QCOMPARE(g_captured.at(0).text, QStringLiteral("device_ip: 192.0.2.17"));
    QCOMPARE(g_captured.at(0).category, QStringLiteral("kdc.test"));
    QCOMPARE(g_captured.at(0).type, QtDebugMsg);
    QCOMPARE(g_captured.at(1).text, QStringLiteral("datagram : \"a\\nb\""));
    QCOMPARE(g_captured.at(2).text, QStringLiteral("after"));
}

void TestLogOutput::linesTogetherQuietCategory()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    {
        const StderrTo redirect(file.handle());
        LogOutput::install();
        {
            LogLines lines(lcTestOff());
            QVERIFY(!lines.isEnabled());
            lines.addField(QLatin1String("device_ip"), QStringLiteral("192.0.2.17"));
            lines.addQuotedBytes(QLatin1String("datagram : "), QByteArray("x"));
        }
        LogOutput::flush();
    }
    file.seek(0);
    QCOMPARE(file.readAll(), QByteArray());
}

QTEST_GUILESS_MAIN(TestLogOutput)
#include "tst_logoutput.moc"
