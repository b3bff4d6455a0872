// Lines written before the main window takes over the console (start-up
// traces, the notice of a termination signal) are the console's own lines:
// a trace stays away at the default level, a line ending of a message text
// is written as every other line's, and a progress line standing on a
// terminal gives way to them and stands again below.
#include "app/startup/StartupOutput.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageConsumers.h"
#include "support/StdoutCapture.h"
#include "support/TerminalCapture.h"

#include <QtTest>

class TestStartupOutput : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void linesFollowTheConsoleRules_data();
    void linesFollowTheConsoleRules();
    void noticeGivesWayToTheProgressLineOnATerminal();
};

void TestStartupOutput::cleanup()
{
    ConsoleConsumer::setTracesShown(true);
    ConsoleOutput::showProgress(QString());
}

void TestStartupOutput::linesFollowTheConsoleRules_data()
{
    QTest::addColumn<bool>("tracesShown");
    QTest::addColumn<bool>("notice");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("trace, traces shown") << true << false << QStringLiteral("Creating application,...")
                                         << QByteArray(" Creating application,...\n");
    QTest::newRow("trace, default level") << false << false << QStringLiteral("Creating application,...")
                                          << QByteArray();
    QTest::newRow("notice, default level")
        << false << true << QStringLiteral("Signal 15 received: stopping 0 running tool(s) and quitting.")
        << QByteArray(" Signal 15 received: stopping 0 running tool(s) and quitting.\n");
    QTest::newRow("notice of two lines") << false << true << QStringLiteral("first\r\nsecond")
                                         << QByteArray(" first\nsecond\n");
}

void TestStartupOutput::linesFollowTheConsoleRules()
{
    QFETCH(bool, tracesShown);
    QFETCH(bool, notice);
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    ConsoleConsumer::setTracesShown(tracesShown);
    StdoutCapture capture;
    notice ? printStartupNotice(text) : printStartupLine(text);
    QCOMPARE(capture.text(), written);
}

void TestStartupOutput::noticeGivesWayToTheProgressLineOnATerminal()
{
    TerminalCapture terminal(40);
    if (!terminal.isOpen())
        QSKIP("no pseudo terminal here");
    QVERIFY(ConsoleOutput::isTerminal());
    ConsoleOutput::showProgress(QStringLiteral("20% processed"));
    printStartupNotice(QStringLiteral("Signal 15 received"));
    ConsoleOutput::showProgress(QString());
    QCOMPARE(terminal.text(), QByteArray("\r20% processed\x1b[K"
                                         "\r\x1b[K Signal 15 received\n\r20% processed\x1b[K"
                                         "\r\x1b[K"));
}

QTEST_GUILESS_MAIN(TestStartupOutput)
#include "tst_startupoutput.moc"
