/*
 * Runs scripted fake tools, and in one test real ffmpegs, through ToolProcess and checks the
 * lines, texts and end signal a caller gets. The usual path is: a FakeTool receives its scenario,
 * the ToolProcess its command and limits, a RunRecord is connected, and only then start() is
 * called; the event loop then delivers output and end. The record has to be there before the event
 * loop runs, or signals are missed. Running children are counted in one registry shared by all
 * tools, so cleanup() waits until it is empty before the next test. One test feeds a
 * ToolOutputReader directly, without a process.
 */
#include "core/process/ToolOutputReader.h"
#include "core/process/ToolProcess.h"
#include "support/FakeTool.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "platform/ProcessControl.h"

// Lets a Result stand in the test tables, whose cells are kept as meta types and fetched again by
// QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(ToolProcess::Result)

namespace {

// Lines and end signals of one run, as a caller sees them.
struct RunRecord
{
    // Create the record before the event loop can deliver anything from the tool. Both lambdas
    // hold a pointer to this record, so it must stay where it was made and outlive the signals the
    // tool sends.
    explicit RunRecord(ToolProcess &tool)
        : finished(&tool, &ToolProcess::finished)
    {
        QObject::connect(&tool, &ToolProcess::linesRead, &tool,
                         [this](ToolProcess::Channel channel, const QStringList &lines) {
                             (channel == ToolProcess::Channel::StandardOutput ? out : err) << lines;
                         });
        // Keeps the text as it came, in chunks and with its line ends, so that it can be compared
        // with the tool's collected text. Chunks of the error channel are ignored here.
        QObject::connect(&tool, &ToolProcess::outputRead, &tool,
                         [this](ToolProcess::Channel channel, const QString &text) {
                             if (channel == ToolProcess::Channel::StandardOutput)
                                 outText += text;
                         });
    }

    // The count is asked first because QSignalSpy::wait() only notices a new signal: for a run
    // that ended during an earlier wait it would sit out the whole time and return false.
    bool waitForEnd(int ms = 20000) { return finished.count() > 0 || finished.wait(TestTimeouts::ms(ms)); }
    // Reads the first end signal, so one must have come: call it after waitForEnd() has returned
    // true. When the same tool runs twice, the second outcome is at index 1 of the spy.
    ToolProcess::Outcome outcome() const { return finished.at(0).at(0).value<ToolProcess::Outcome>(); }
    // No second end signal turns up afterwards.
    bool endedOnce()
    {
        if (finished.count() != 1)
            return false;
        // qWait() keeps the event loop turning, so a second signal still queued or caused by a
        // late event has the chance to arrive and be counted.
        QTest::qWait(TestTimeouts::ms(100));
        return finished.count() == 1;
    }

    // Output and end signals add up over all runs of the tool; nothing here is reset when it is
    // started again.
    QSignalSpy finished;
    QStringList out;
    QStringList err;
    QString outText;
};

QString ffmpegPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

} // namespace

class TestToolProcess : public QObject
{
    Q_OBJECT
private slots:
    // A failure here makes QtTest skip the test functions, so a missing fake tool is reported once
    // and not as a failure of each test.
    void initTestCase()
    {
        QVERIFY2(!FakeTool::binaryPath().isEmpty(), "the fake tool is not built");
    }

    void cleanup()
    {
        // Nothing of a test function may leave a child behind for the next.
        auto *registry = ToolProcessRegistry::instance();
        // Asked before waiting, as a spy made now can't see a signal already sent and the wait
        // would run out. This function runs after each data row too, not just after each test
        // function.
        if (!registry->isAllReaped()) {
            QSignalSpy reaped(registry, &ToolProcessRegistry::allReaped);
            QVERIFY(reaped.wait(TestTimeouts::ms(10000)));
        }
    }

    void outcomes_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<ToolProcess::Result>("result");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("textPart");

        QTest::newRow("exit 0") << "out fine\nexit 0\n" << ToolProcess::Result::Finished << 0 << "finished";
        QTest::newRow("exit 3") << "out half\nexit 3\n" << ToolProcess::Result::NonZeroExit << 3 << "code 3";
        // A process that dies of a signal has no exit code of its own; the table expects -1 in its
        // place.
        QTest::newRow("segfault") << "out before\ncrash SEGV\n" << ToolProcess::Result::Crashed << -1 << "crashed";
        // The kill comes from the scenario and not from stop(), so it counts as a crash. A tool
        // killed because of stop() ends as Stopped, see stopKillsAfterGracePeriod.
        QTest::newRow("killed") << "crash KILL\n" << ToolProcess::Result::Crashed << -1 << "crashed";
    }

    void outcomes()
    {
        QFETCH(QString, scenario);
        QFETCH(ToolProcess::Result, result);
        QFETCH(int, exitCode);
        QFETCH(QString, textPart);
        FakeTool fake(QStringLiteral("sometool"), scenario);
        VERIFY_FAKE_TOOL(fake);

        ToolProcess tool;
        tool.setCommand(fake.path(), {QStringLiteral("--go")});
        RunRecord record(tool);
        QVERIFY(tool.start());
        // Holds even for a tool that exits at once: no event loop has run since start(), so its
        // end has not been handled yet.
        QVERIFY(tool.isRunning());
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        const ToolProcess::Outcome outcome = record.outcome();
        QCOMPARE(outcome.result, result);
        QCOMPARE(outcome.exitCode, exitCode);
        QVERIFY2(outcome.text.contains(textPart), qPrintable(outcome.text));
        QVERIFY(outcome.text.contains(QLatin1String("sometool")));
        QCOMPARE(outcome.succeeded(), result == ToolProcess::Result::Finished);
        QVERIFY(!tool.isRunning());
        // The fake keeps a record of its calls. Exactly one shows that the tool was not started
        // twice, and the arguments that they arrived unchanged.
        QCOMPARE(fake.invocations().size(), 1);
        QCOMPARE(fake.invocations().at(0).arguments, QStringList{QStringLiteral("--go")});
    }

    void failsToStart_data()
    {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/folder/sometool");
        QTest::newRow("empty program") << QString();
        // A file that exists but normally has no execute permission, so the failure comes from
        // running it and not from finding it.
        QTest::newRow("not executable") << QStringLiteral("/etc/hostname");
    }

    void failsToStart()
    {
        QFETCH(QString, program);
        ToolProcess tool;
        tool.setCommand(program, {});
        RunRecord record(tool);
        // start() returns true even for a program that can't be run; the failure comes later as an
        // outcome, so a caller has one place to handle ends. False is the answer to a start during
        // a run, see secondStartWhileRunningIsRefused.
        QVERIFY(tool.start());
        // Never inside start(): the caller has connected and returned first.
        QCOMPARE(record.finished.count(), 0);
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        QCOMPARE(record.outcome().result, ToolProcess::Result::FailedToStart);
        QVERIFY(!record.outcome().text.isEmpty());
    }

    void silenceEndsHungTool()
    {
        FakeTool fake(QStringLiteral("hanger"), QStringLiteral("out started\nhang\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        // Short enough to keep the test quick. The fake prints one line and then nothing more, and
        // that line must still be delivered although the run ends by the timeout.
        tool.setSilenceTimeout(TestTimeouts::ms(300));
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        QCOMPARE(record.outcome().result, ToolProcess::Result::TimedOut);
        QCOMPARE(record.out, QStringList{QStringLiteral("started")});
    }

    void silenceNoticeDoesNotEndTheRun()
    {
        // Each pause lasts four notice intervals. A notice at every interval would give about four
        // per pause, eight in all; the test expects one per pause, two in all, so the line printed
        // between the pauses must make the next notice possible.
        const int notice = TestTimeouts::ms(100);
        const QString pause = QString::number(notice * 4);
        // Two silent stretches, each long enough for one notice only.
        FakeTool fake(QStringLiteral("quiet"), QStringLiteral("pause %1\nout one\npause %1\nout two\n").arg(pause));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        tool.setSilenceNoticeInterval(notice);
        // Far longer than both pauses together, so that only the notice can fire and the run ends
        // by itself.
        tool.setSilenceTimeout(TestTimeouts::ms(20000));
        QSignalSpy notices(&tool, &ToolProcess::silentFor);
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Finished);
        QCOMPARE(record.out, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        QCOMPARE(notices.count(), 2);
        QCOMPARE(ToolProcess::silenceNoticeText(QStringLiteral("x264"), 30),
                 QStringLiteral("x264 has printed nothing for 30 s"));
    }

    void stopEndsHungTool()
    {
        FakeTool fake(QStringLiteral("hanger"), QStringLiteral("out started\nhang\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        RunRecord record(tool);
        QVERIFY(tool.start());
        // Waits for the first line, so that stop() meets a tool that is up and hanging and not one
        // that is still starting.
        QTRY_COMPARE_WITH_TIMEOUT(record.out.size(), 1, TestTimeouts::ms(10000));
        QElapsedTimer clock;
        clock.start();
        tool.stop();
        // stop() only asks: the end comes later, from the event loop.
        QVERIFY(clock.elapsed() < TestTimeouts::ms(500));
        // No event loop has run since stop(), so an end signal counted here could only have been
        // sent from inside stop() itself.
        QCOMPARE(record.finished.count(), 0);
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Stopped);
    }

    // A tool that does not react to SIGTERM (here: suspended) is killed once
    // the grace period is over.
    void stopKillsAfterGracePeriod()
    {
        FakeTool fake(QStringLiteral("stubborn"), QStringLiteral("out started\nhang\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        tool.setStopGracePeriod(TestTimeouts::ms(200));
        RunRecord record(tool);
        QVERIFY(tool.start());
        QTRY_COMPARE_WITH_TIMEOUT(record.out.size(), 1, TestTimeouts::ms(10000));
        // A suspended process does not act on SIGTERM until it is continued, while SIGKILL ends it
        // even so. The suspension has to follow the first line: a fake suspended earlier would
        // never print it and the wait above would fail.
        QVERIFY(Platform::suspendProcess(tool.processId()));
        tool.stop();
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        // The result tells who ended the run, not how: a tool that had to be killed after stop()
        // is still Stopped and not Crashed.
        QCOMPARE(record.outcome().result, ToolProcess::Result::Stopped);
    }

    void stopDuringOutput()
    {
        QString scenario;
        // 200 lines with a pause of 5 ms after each take at least a second, which leaves plenty of
        // output still to come when the first line triggers the stop.
        for (int i = 0; i < 200; ++i)
            scenario += QStringLiteral("out line %1\npause 5\n").arg(i);
        FakeTool fake(QStringLiteral("chatty"), scenario);
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        RunRecord record(tool);
        int linesAfterStop = 0;
        bool stopped = false;
        // Connected after the record, so the record has already stored the first lines when this
        // stops the tool. Stopping from within the tool's own signal is the hard case: it is still
        // in the middle of handing out output.
        connect(&tool, &ToolProcess::linesRead, this, [&](ToolProcess::Channel, const QStringList &) {
            if (stopped) {
                ++linesAfterStop;
                return;
            }
            // Set before the call, so that lines sent from inside stop() would be counted as well.
            stopped = true;
            tool.stop(); // from inside an output signal
        });
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Stopped);
        QCOMPARE(linesAfterStop, 0);
        // Fewer than 200 lines show that the stop cut the output short and the fake did not simply
        // come to its end.
        QVERIFY(record.out.size() < 200);
    }

    void decodesUtf8AcrossReads_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QStringList>("lines");

        // The pause puts the two bytes of one character into separate reads. C3 has to be held
        // back until A9 arrives; decoded read by read, each would turn into a replacement
        // character.
        QTest::newRow("character split between reads")
            << "outraw caf\\xC3\npause 50\nout \\xA9 ok\n" << QStringList{QString::fromUtf8("caf\xC3\xA9 ok")};
        // The same over three reads: F0 9F, then 8E, then AC. The incomplete start has to be
        // carried over more than once.
        QTest::newRow("four-byte character in three reads")
            << "outraw \\xF0\\x9F\npause 50\noutraw \\x8E\npause 50\nout \\xAC!\n"
            << QStringList{QString::fromUtf8("\xF0\x9F\x8E\xAC!")};
        // FF occurs nowhere in valid UTF-8, so it must not be held back as the start of a
        // character: it becomes one U+FFFD, and the b of the next read follows unharmed.
        QTest::newRow("invalid bytes become replacement characters")
            << "outraw a\\xFF\npause 50\nout b\n" << QStringList{QStringLiteral("a") + QChar(0xFFFD) + QStringLiteral("b")};
        QTest::newRow("NUL dropped") << "out a\\x00b\n" << QStringList{QStringLiteral("ab")};
    }

    void decodesUtf8AcrossReads()
    {
        QFETCH(QString, scenario);
        QFETCH(QStringList, lines);
        FakeTool fake(QStringLiteral("speaker"), scenario);
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Finished);
        QCOMPARE(record.out, lines);
    }

    void garbageOutput()
    {
        FakeTool fake(QStringLiteral("noisy"), QStringLiteral("garbage 200000\nerr done\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        // Without this the collected texts compared below would not be kept; it is set before the
        // start so that they hold the output from its first byte.
        tool.setCollectOutput(true);
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Finished);
        const QString &text = tool.collectedText(ToolProcess::Channel::StandardOutput);
        QVERIFY(!text.isEmpty());
        QVERIFY(!text.contains(QChar(0)));
        QCOMPARE(text, record.outText); // the chunks make up the whole text
        for (const QString &line : qAsConst(record.out)) {
            // Random bytes contain line ends in a row; these must not give empty lines. Both \n
            // and \r end a line, so neither may be left inside one.
            QVERIFY(!line.isEmpty());
            QVERIFY(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
        }
        QCOMPARE(record.err, QStringList{QStringLiteral("done")});
        // The collected text keeps the line end that the line signal leaves out: "done\n" here
        // against "done" above.
        QCOMPARE(tool.collectedText(ToolProcess::Channel::StandardError), QStringLiteral("done\n"));
        // Taking hands the text over and leaves that channel's store empty, whereas
        // collectedText() leaves it in place.
        const QString taken = tool.takeCollectedText(ToolProcess::Channel::StandardError);
        QCOMPARE(taken, QStringLiteral("done\n"));
        QVERIFY(tool.collectedText(ToolProcess::Channel::StandardError).isEmpty());
    }

    // Decoded samples or pictures come as the bytes the tool wrote, NULs
    // and line ends included, and never as text.
    void binaryStandardOutput()
    {
        FakeTool fake(QStringLiteral("noisy"), QStringLiteral("garbage 200000\nerr done\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        // Concerns standard output alone: its bytes come through bytesRead and no text or line
        // signal is sent for them, while standard error is still split into lines.
        tool.setBinaryStandardOutput(true);
        tool.setCollectRawOutput(true);
        QByteArray received;
        QObject::connect(&tool, &ToolProcess::bytesRead, &tool, [&received](const QByteArray &bytes) { received += bytes; });
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Finished);
        // The exact count shows that no byte was dropped or replaced; as text, NULs would be
        // removed and invalid bytes turned into U+FFFD.
        QCOMPARE(received.size(), 200000);
        QCOMPARE(received, tool.rawOutput(ToolProcess::Channel::StandardOutput));
        QVERIFY(record.outText.isEmpty());
        QVERIFY(record.out.isEmpty());
        QCOMPARE(record.err, QStringList{QStringLiteral("done")});
    }

    void partialAndProgressLines()
    {
        // Traced: \r ends "10%" and "20%"; "30" waits for the "%" of the next write and is ended
        // by \r, and the \r\n behind it adds no empty line. "hal" waits in the same way for "f
        // line". On the error channel "no end" has no line end at all and is delivered when the
        // output closes.
        FakeTool fake(QStringLiteral("progress"),
                      QStringLiteral("outraw 10%\\r\npause 30\noutraw 20%\\r30\npause 30\noutraw %\\r\\r\\nhal\n"
                                     "pause 30\noutraw f line\\nlast\nerrraw warn\\r\\nno end\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.out, (QStringList{QStringLiteral("10%"), QStringLiteral("20%"), QStringLiteral("30%"),
                                          QStringLiteral("half line"), QStringLiteral("last")}));
        QCOMPARE(record.err, (QStringList{QStringLiteral("warn"), QStringLiteral("no end")}));
    }

    void readerIsLinearInLineLength()
    {
        ToolOutputReader reader;
        const QByteArray chunk(4096, 'x');
        // 2 MiB in pieces of 4096 bytes make 512 calls without a line end. A reader that went over
        // its whole buffer at each call would handle about 512 * 513 / 2 pieces, some 538 million
        // bytes, instead of 2 million.
        const int chunks = 2 * 1024 * 1024 / chunk.size();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < chunks; ++i)
            QVERIFY(reader.add(chunk).isEmpty());
        // The pair \r\n has to count as one line end: one line comes back, not a second, empty
        // one.
        const QStringList lines = reader.add(QByteArrayLiteral("\r\n"));
        // Taken before the comparisons, so that the limit judges the reader alone.
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).size(), chunks * chunk.size());
        QVERIFY2(elapsed < TestTimeouts::ms(250), qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }

    void longLineThroughAProcess()
    {
        const QString longLine(2 * 1024 * 1024, QLatin1Char('y'));
        // outraw writes the long text without a line end; the empty out behind it adds just that,
        // so one line of full length is expected.
        FakeTool fake(QStringLiteral("longliner"), QStringLiteral("outraw ") + longLine + QStringLiteral("\nout \n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        RunRecord record(tool);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Finished);
        QCOMPARE(record.out.size(), 1);
        QCOMPARE(record.out.at(0).size(), longLine.size());
        QVERIFY2(clock.elapsed() < TestTimeouts::ms(3000), qPrintable(QString::number(clock.elapsed())));
    }

    void stdinIsTheNullDevice()
    {
        // The fake reads its input to the end before it prints. Input that is not fed ends at
        // once, hence 0 bytes.
        FakeTool fake(QStringLiteral("reader"), QStringLiteral("stdin\nout read {stdinbytes}\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        tool.setSilenceTimeout(TestTimeouts::ms(5000)); // an open stdin would hang the fake
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Finished);
        QCOMPARE(record.out, QStringList{QStringLiteral("read 0")});
    }

    void fedInput()
    {
        FakeTool fake(QStringLiteral("reader"), QStringLiteral("stdin\nout read {stdinbytes}\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        // Has to be set before start(); by default the tool's input is the null device, as the
        // test above shows.
        tool.setFeedsInput(true);
        RunRecord record(tool);
        QVERIFY(tool.start());
        QCOMPARE(tool.write(QByteArrayLiteral("12345")), qint64(5));
        // The fake counts until its input ends, so without closing it would wait for more and the
        // run would not finish.
        tool.closeInput();
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.out, QStringList{QStringLiteral("read 5")});
    }

    void priorityIsApplied()
    {
        FakeTool fake(QStringLiteral("idler"), QStringLiteral("out started\nhang\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        tool.setPriority(Platform::ProcessPriority::Idle);
        RunRecord record(tool);
        QVERIFY(tool.start());
        QTRY_COMPARE_WITH_TIMEOUT(record.out.size(), 1, TestTimeouts::ms(10000));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(tool.processId()));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const QByteArray line = stat.readAll();
        // Field 19 is the nice value; fields after the parenthesised name.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // The split begins behind the last ')', since the name itself may hold spaces or brackets.
        // Its first part is field 3, so index 16 is field 19 (3 + 16). 19 is the highest nice
        // value, the lowest priority. Were the field missing, value() would give an empty text and
        // the check would fail with 0.
        QCOMPARE(fields.value(16).toInt(), 19);
        tool.stop();
        QVERIFY(record.waitForEnd());
    }

    void chainOfFakes()
    {
        FakeTool first(QStringLiteral("first"), QStringLiteral("out 0123456789\nerr first says hi\n"));
        FakeTool second(QStringLiteral("second"), QStringLiteral("stdin\nout got {stdinbytes}\nerr second done\n"));
        VERIFY_FAKE_TOOL(first);
        VERIFY_FAKE_TOOL(second);
        ToolProcess tool;
        tool.setChain({{first.path(), {}}, {second.path(), {}}});
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Finished);
        // The first fake's standard output is the second one's input: ten digits and the line end
        // make 11 bytes. Only the last tool's output reaches the caller, but the error lines of
        // both do.
        QCOMPARE(record.out, QStringList{QStringLiteral("got 11")});
        QVERIFY(record.err.contains(QStringLiteral("first says hi")));
        QVERIFY(record.err.contains(QStringLiteral("second done")));
    }

    void chainFirstFailureWins_data()
    {
        QTest::addColumn<QString>("firstScenario");
        QTest::addColumn<QString>("secondScenario");
        QTest::addColumn<ToolProcess::Result>("result");
        QTest::addColumn<int>("processIndex");

        QTest::newRow("first exits non-zero") << "out x\nexit 4\n" << "stdin\nout done\n"
                                              << ToolProcess::Result::NonZeroExit << 0;
        // The first would hang for good, so the run can only end if the failure of the second ends
        // it too. What is reported is the crash that came first, not the forced end of the other
        // tool.
        QTest::newRow("second crashes, first hangs") << "out x\nhang\n" << "crash ABRT\n"
                                                     << ToolProcess::Result::Crashed << 1;
        // The second is gone while the first still pauses; whatever then happens to the first, the
        // earlier failure has to stay the outcome.
        QTest::newRow("second fails while first writes") << "out x\npause 300\nout y\nexit 0\n" << "exit 2\n"
                                                         << ToolProcess::Result::NonZeroExit << 1;
        // A writer dies of a broken pipe once the tool it feeds has gone;
        // the two are often reaped together, the writer first. The tool
        // that went says why: its failure decides, not the writer's crash.
        QTest::newRow("first dies of a broken pipe, then second fails") << "crash PIPE\n" << "pause 300\nexit 3\n"
                                                                        << ToolProcess::Result::NonZeroExit << 1;
        QTest::newRow("first dies of a broken pipe, then second crashes") << "crash PIPE\n" << "pause 300\ncrash ABRT\n"
                                                                          << ToolProcess::Result::Crashed << 1;
        // A tool that stopped reading on purpose and ends well leaves the
        // writer's crash as the run's end, as any crash of the writer.
        QTest::newRow("first dies of a broken pipe, second ends well") << "crash PIPE\n" << "pause 300\nexit 0\n"
                                                                       << ToolProcess::Result::Crashed << 0;
        // The counterpart of the broken pipe rows: a crash by another signal decides at once. The
        // second tool never ends by itself, so waiting for its verdict would not end either.
        QTest::newRow("first crashes otherwise while second runs") << "crash SEGV\n" << "hang\n"
                                                                   << ToolProcess::Result::Crashed << 0;
    }

    void chainFirstFailureWins()
    {
        QFETCH(QString, firstScenario);
        QFETCH(QString, secondScenario);
        QFETCH(ToolProcess::Result, result);
        QFETCH(int, processIndex);
        FakeTool first(QStringLiteral("first"), firstScenario);
        FakeTool second(QStringLiteral("second"), secondScenario);
        VERIFY_FAKE_TOOL(first);
        VERIFY_FAKE_TOOL(second);
        ToolProcess tool;
        tool.setChain({{first.path(), {}}, {second.path(), {}}});
        // Some rows leave the other tool hanging, and it has to be ended before the run is over.
        // This bounds the time one that does not react can take.
        tool.setStopGracePeriod(TestTimeouts::ms(500));
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        QCOMPARE(record.outcome().result, result);
        QCOMPARE(record.outcome().processIndex, processIndex);
    }

    void stoppingAChainStopsAll()
    {
        // Both report on standard error, as the first one's standard output goes into the second
        // and would not be seen. Two error lines thus mean that both are up.
        FakeTool first(QStringLiteral("first"), QStringLiteral("err up\nhang\n"));
        FakeTool second(QStringLiteral("second"), QStringLiteral("err up\nhang\n"));
        VERIFY_FAKE_TOOL(first);
        VERIFY_FAKE_TOOL(second);
        ToolProcess tool;
        tool.setChain({{first.path(), {}}, {second.path(), {}}});
        RunRecord record(tool);
        QVERIFY(tool.start());
        QTRY_COMPARE_WITH_TIMEOUT(record.err.size(), 2, TestTimeouts::ms(10000));
        // The registry counts child processes, not ToolProcess objects: this one object has two.
        // The exact number relies on cleanup() having left none from earlier tests.
        QCOMPARE(ToolProcessRegistry::instance()->runningCount(), 2);
        tool.stop();
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Stopped);
        QCOMPARE(ToolProcessRegistry::instance()->runningCount(), 0);
    }

    void chainOfRealFfmpegs()
    {
        const QString ffmpeg = ffmpegPath();
        REQUIRE_TOOLS("ffmpeg");
        ToolProcess tool;
        tool.setChain({{ffmpeg,
                        {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-f"),
                         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=25"),
                         QStringLiteral("-frames:v"), QStringLiteral("7"), QStringLiteral("-pix_fmt"),
                         QStringLiteral("yuv420p"), QStringLiteral("-f"),
                         QStringLiteral("yuv4mpegpipe"), QStringLiteral("-")}},
                       {ffmpeg,
                        {QStringLiteral("-hide_banner"), QStringLiteral("-f"), QStringLiteral("yuv4mpegpipe"),
                         QStringLiteral("-i"), QStringLiteral("-"), QStringLiteral("-f"),
                         QStringLiteral("framemd5"), QStringLiteral("-")}}});
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd(60000));
        QVERIFY(record.endedOnce());
        QCOMPARE(record.outcome().result, ToolProcess::Result::Finished);
        int frames = 0;
        // framemd5 writes one line per frame, and header lines that begin with '#'. Counting only
        // the others gives the frames that came through the pipe, and 7 were asked for.
        for (const QString &line : qAsConst(record.out))
            frames += line.startsWith(QLatin1Char('#')) ? 0 : 1;
        QCOMPARE(frames, 7);
    }

    void tooLongChainIsRefused()
    {
        const CommandText::Command command{QStringLiteral("/bin/true"), {}};
        ToolProcess tool;
        // Four commands are too many. As with a program that can't be run, start() still returns
        // true and the refusal comes as the outcome.
        tool.setChain({command, command, command, command});
        RunRecord record(tool);
        QVERIFY(tool.start());
        QVERIFY(record.waitForEnd());
        QCOMPARE(record.outcome().result, ToolProcess::Result::FailedToStart);
    }

    void secondStartWhileRunningIsRefused()
    {
        FakeTool fake(QStringLiteral("hanger"), QStringLiteral("hang\n"));
        VERIFY_FAKE_TOOL(fake);
        ToolProcess tool;
        tool.setCommand(fake.path(), {});
        RunRecord record(tool);
        QVERIFY(tool.start());
        // The refused start must leave the running tool alone: it is stopped afterwards and gives
        // exactly one end signal.
        QVERIFY(!tool.start());
        tool.stop();
        QVERIFY(record.waitForEnd());
        QVERIFY(record.endedOnce());
        // And a finished one starts again.
        FakeTool quick(QStringLiteral("quick"), QStringLiteral("out again\n"));
        VERIFY_FAKE_TOOL(quick);
        tool.setCommand(quick.path(), {});
        QVERIFY(tool.start());
        // waitForEnd() would return at once here, since the spy still holds the end of the first
        // run; so the count itself has to reach 2.
        QTRY_COMPARE_WITH_TIMEOUT(record.finished.count(), 2, TestTimeouts::ms(20000));
        QCOMPARE(record.finished.at(1).at(0).value<ToolProcess::Outcome>().result, ToolProcess::Result::Finished);
        // The record keeps lines over both runs, but the first fake printed nothing.
        QCOMPARE(record.out, QStringList{QStringLiteral("again")});
    }

    void stopAllAndReaping()
    {
        FakeTool fake(QStringLiteral("hanger"), QStringLiteral("err up\nhang\n"));
        VERIFY_FAKE_TOOL(fake);
        auto *registry = ToolProcessRegistry::instance();
        // A baseline, so that the checks depend only on the objects made here. liveCount() goes by
        // ToolProcess objects, running or not, while runningCount() goes by children.
        const int liveBefore = ToolProcess::liveCount();
        ToolProcess one;
        ToolProcess two;
        QCOMPARE(ToolProcess::liveCount(), liveBefore + 2);
        RunRecord recordOne(one);
        RunRecord recordTwo(two);
        for (ToolProcess *tool : {&one, &two}) {
            tool->setCommand(fake.path(), {});
            QVERIFY(tool->start());
        }
        // A third one is destroyed while its tool runs: the registry reaps it.
        auto *orphan = new ToolProcess;
        orphan->setCommand(fake.path(), {});
        orphan->setStopGracePeriod(TestTimeouts::ms(200));
        QSignalSpy orphanLines(orphan, &ToolProcess::linesRead);
        QVERIFY(orphan->start());
        // The orphan's part is a number of signals, not lines; as each fake prints a single line,
        // both are 1 and the sum is 1 + 1 + 1 = 3. All three children are then surely up.
        QTRY_COMPARE_WITH_TIMEOUT(recordOne.err.size() + recordTwo.err.size() + orphanLines.count(), 3,
                                  TestTimeouts::ms(10000));
        QCOMPARE(registry->runningCount(), 3);
        // The object goes at once, but its child may still be ending, so only the number of
        // objects is checked next. No end signal can come from it any more; the registry has to
        // tell when its child is gone.
        delete orphan;
        QCOMPARE(ToolProcess::liveCount(), liveBefore + 2);

        QSignalSpy reaped(registry, &ToolProcessRegistry::allReaped);
        ToolProcess::stopAll();
        QVERIFY(recordOne.waitForEnd());
        QVERIFY(recordTwo.waitForEnd());
        QCOMPARE(recordOne.outcome().result, ToolProcess::Result::Stopped);
        QCOMPARE(recordTwo.outcome().result, ToolProcess::Result::Stopped);
        // The signal may have come during the two waits above, hence the count first. It may also
        // come later, as the orphan's child can outlast the other two.
        QVERIFY(reaped.count() == 1 || reaped.wait(TestTimeouts::ms(10000)));
        QVERIFY(registry->isAllReaped());
    }
};

QTEST_MAIN(TestToolProcess)
#include "tst_toolprocess.moc"
