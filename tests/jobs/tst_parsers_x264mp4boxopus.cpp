/*
 * Runs output parsers against real x264 and opusenc processes, a scripted MP4Box and hand-fed
 * text, and checks the progress, failures, bitrates and chunks they signal. For the process tests,
 * runTool wires a ToolProcess to a parser, gathers the parser's signals and the recorded LOG and
 * REPORT messages into a ParserRun, and hands that back for the test to judge. The opusenc
 * progress test skips the process and calls the parser directly, so that it decides where the
 * output is cut. Parser and caller share a ToolOutputState, which supplies the length or frame
 * count that progress is measured against.
 */
#include "core/CommandText.h"
#include "core/process/ToolProcess.h"
#include "jobs/parsers/ToolOutputParser.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Tool = ToolOutputParser::Tool;
using Channel = ToolOutputParser::Channel;

namespace {

// Expected at the start of log and report lines. Some tests paste it unescaped into a regular
// expression, where its dot matches any character; adding brackets, a plus or similar characters
// would change what those patterns match.
const QString prefix = QStringLiteral("J1_04_video ### /out/movie.mkv ### ");

// What the parser made of one run of a tool.
struct ParserRun
{
    // Taken from the process outcome, not from what the parser signalled. It stays false when the
    // tool can't be started or runs out of time.
    bool succeeded = false;
    QStringList updates;
    QStringList failures;
    QList<int> bitrates;
    QStringList chunks;
    QStringList log;    // LOG messages
    QStringList report; // REPORT messages
};

// Runs the tool to its end in a temporary folder, so relative outputs such as out.264 vanish with
// it. If the start fails or 60 seconds pass, the result holds the signals gathered so far, but log
// and report stay empty. A caller should therefore check succeeded before reading anything into an
// empty list.
ParserRun runTool(Tool tool, const QString &program, const QStringList &arguments, const QString &call,
                  double length = 0, double frames = 0)
{
    ParserRun run;
    QTemporaryDir folder;
    ToolOutputState state;
    state.reportPrefix = prefix;
    state.currentCall = call;
    state.currentLength = length;
    state.currentFrameCount = frames;
    std::unique_ptr<ToolOutputParser> parser(ToolOutputParser::create(tool, state));
    // The handlers write into run by reference and are connected before the process starts, so
    // early output isn't lost. run and state are declared before the parser and so outlive it.
    QObject::connect(parser.get(), &ToolOutputParser::update, [&](const QString &text) { run.updates << text; });
    QObject::connect(parser.get(), &ToolOutputParser::failed, [&](const QString &text) { run.failures << text; });
    QObject::connect(parser.get(), &ToolOutputParser::bitrateReported, [&](int kbps) { run.bitrates << kbps; });
    QObject::connect(parser.get(), &ToolOutputParser::chunkReported, [&](const QString &text) { run.chunks << text; });
    MessageRecorder messages;
    ToolProcess process;
    process.setCommand(program, arguments);
    process.setWorkingDirectory(folder.path());
    // The tool writes its output into the test's folder.
    process.setWriteConfinement({folder.path()}, {});
    QObject::connect(&process, &ToolProcess::linesRead, parser.get(), &ToolOutputParser::addLines);
    QSignalSpy finished(&process, &ToolProcess::finished);
    if (!process.start() || !finished.wait(TestTimeouts::ms(60000)))
        return run;
    // Must come after the process has ended and before the messages are read, so that whatever the
    // parser still emits or logs at the end is part of the result.
    parser->finish();
    run.succeeded = process.outcome().succeeded();
    run.log = messages.texts(LOG);
    run.report = messages.texts(REPORT);
    return run;
}

} // namespace

class TestParsersX264MP4BoxOpus : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row.
    void x264ConstantQualityHandsOnItsBitrate_data()
    {
        QTest::addColumn<QStringList>("rate");
        QTest::addColumn<bool>("handsOn");
        QTest::newRow("constant quality") << QStringList{"--crf", "20"} << true;
        QTest::newRow("bitrate") << QStringList{"--bitrate", "300"} << false;
    }

    void x264ConstantQualityHandsOnItsBitrate()
    {
        QFETCH(QStringList, rate);
        QFETCH(bool, handsOn);
        // The 50 frames must agree with the frame count given to runTool below, because the
        // percentages are measured against it.
        const QString clip = TestMedia::makeClip(QStringLiteral("moving.y4m"),
                                                 {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-frames:v",
                                                  "50", "-pix_fmt", "yuv420p"});
        QVERIFY(!clip.isEmpty());
        const QString x264 = QStandardPaths::findExecutable(QStringLiteral("x264"));
        QVERIFY(!x264.isEmpty());
        const QStringList arguments = QStringList{"--preset", "ultrafast"} + rate + QStringList{"-o", "out.264", clip};
        const ParserRun run = runTool(Tool::X264, x264, arguments, CommandText::join(QStringList{"x264"} + arguments), 0, 50);
        QVERIFY(run.succeeded);
        QVERIFY(run.failures.isEmpty());
        // Its information lines reach the log and the job report.
        const QStringList information = run.report.filter(QRegularExpression("^" + prefix + "(y4m|x264) \\[info\\]: "));
        QVERIFY2(information.size() >= 3, qPrintable(run.report.join('\n')));
        QCOMPARE(run.log.filter(QRegularExpression("^" + prefix + "x264 \\[info\\]: kb/s:")).size(), 1);
        // The first status line of a known length: "[2.0%] 1/50 frames ...",
        // shown with one percent sign.
        QVERIFY2(!run.updates.isEmpty(), "no progress");
        QVERIFY2(run.updates.first().contains(QRegularExpression("^[0-9.]+ ### [0-9.]+% at [0-9.]+fps processed, "
                                                                 "rest time: [0-9:]+ \\(x264\\)$")),
                 qPrintable(run.updates.first()));
        for (const QString &update : run.updates)
            QVERIFY2(!update.contains(QLatin1String("%%")), qPrintable(update));
        // With a requested bitrate x264 still prints its kb/s line, as the log check above demands
        // for both rows, but the parser must not signal a bitrate.
        if (!handsOn) {
            QVERIFY(run.bitrates.isEmpty());
            return;
        }
        // The integer part of what x264 printed.
        QString printed = run.report.filter("kb/s:").first();
        // The last colon is the one after kb/s, past the one that follows [info]. A line ending in
        // "kb/s:123.45" gives "123.45", and the part before the dot is 123.
        printed = printed.mid(printed.lastIndexOf(':') + 1).section('.', 0, 0);
        QCOMPARE(run.bitrates, QList<int>{printed.toInt()});
        QVERIFY(run.bitrates.first() > 0);
    }

    void x264RefusedOptionEndsTheSubJob()
    {
        const QString x264 = QStandardPaths::findExecutable(QStringLiteral("x264"));
        QVERIFY(!x264.isEmpty());
        const ParserRun run = runTool(Tool::X264, x264, {"--no-such-option", "3", "-o", "out.264", TestMedia::y4mClip()},
                                      QStringLiteral("x264 --no-such-option 3"));
        QVERIFY(!run.succeeded);
        // One refused option must give exactly one failure. Its text starts with the progress
        // value 0 and carries no prefix, while the report line does.
        QCOMPARE(run.failures.size(), 1);
        QVERIFY2(run.failures.first().startsWith("0 ### THE OPTION \"--no-such-option\" IS NOT SUPPORTED"),
                 qPrintable(run.failures.first()));
        QVERIFY(run.report.filter("IS NOT SUPPORTED").first().startsWith(prefix));
        QVERIFY(run.updates.isEmpty());
    }

    void opusencEndsWithItsSummary()
    {
        const QString opusenc = QStandardPaths::findExecutable(QStringLiteral("opusenc"));
        QVERIFY(!opusenc.isEmpty());
        const QString wav = TestMedia::wavClip();
        QVERIFY(!wav.isEmpty());
        const ParserRun run = runTool(Tool::Opusenc, opusenc, {wav, "out.opus"}, QStringLiteral("opusenc"), 1.0);
        QVERIFY(run.succeeded);
        // At least one percentage and the closing message are needed for the first and last checks
        // below to look at different updates.
        QVERIFY2(run.updates.size() >= 2, qPrintable(run.updates.join('\n')));
        QVERIFY2(run.updates.first().contains(QRegularExpression("^[0-9]+ ### [0-9]+% processed \\(opus\\)$")),
                 qPrintable(run.updates.first()));
        QCOMPARE(run.updates.last(), QStringLiteral("100 ### finished (opus)"));
        // The summary goes to the job report only.
        QVERIFY2(!run.report.filter(QRegularExpression("^" + prefix + "Encoded: ")).isEmpty(),
                 qPrintable(run.report.join('\n')));
        QVERIFY(run.log.filter("Encoded: ").isEmpty());
    }

    void opusencShowsChangedProgressOnly()
    {
        // Output from a pipe has no percentage: the position in the length.
        ToolOutputState state;
        state.currentLength = 300;
        std::unique_ptr<ToolOutputParser> parser(ToolOutputParser::create(Tool::Opusenc, state));
        QStringList updates;
        connect(parser.get(), &ToolOutputParser::update, [&](const QString &text) { updates << text; });
        // 00:01:30.00 is 90 of 300 seconds, so 30%. The second status is cut after "30." and
        // completed by the next call; at 90.20 seconds it is still 30% and gives no new update.
        parser->addOutput(Channel::StandardError, "[|] 00:01:30.00 45.1x realtime, 128kbit/s\r[/] 00:01:30.");
        parser->addOutput(Channel::StandardError, "20 45.1x realtime, 128kbit/s\r[-] 00:01:33.00 4");
        QCOMPARE(updates, QStringList{"30 ### 30% processed (opus)"});
        // The status at 00:01:33.00 counts only once its "\r" arrives: 93 of 300 seconds is 31%.
        parser->addOutput(Channel::StandardError, "5x realtime, 128kbit/s\r");
        QCOMPARE(updates, (QStringList{"30 ### 30% processed (opus)", "31 ### 31% processed (opus)"}));

        // The parser already exists, so this relies on it seeing later changes to the caller's
        // state. Without a length no percentage can be worked out, and the same status line that
        // gave 30% must now give nothing.
        state.currentLength = 0;
        updates.clear();
        parser->reset();
        parser->addOutput(Channel::StandardError, "[|] 00:01:30.00 45.1x realtime, 128kbit/s\r");
        QVERIFY(updates.isEmpty());
    }

    // The pauses split "(20/100)" after the 2 and "ISO File Writing" inside its last word. A
    // parser that didn't join the pieces would miss the 20% or misread the name of the step.
    void mp4BoxFakeProgressChunkAndError()
    {
        // Status lines end with "\r" and arrive cut anywhere.
        FakeTool mp4box(QStringLiteral("MP4Box"),
                        QStringLiteral("errraw Importing AVC-H264: |==        | (2\n"
                                       "pause 30\n"
                                       "errraw 0/100)\\rImporting AVC-H264: |==        | (20/100)\\r\n"
                                       "errraw ISO File Writing: |=====     | (50/100)\\rISO File Wri\n"
                                       "pause 30\n"
                                       "errraw ting: |==========| (100/100)\\r\\n\n"
                                       "err Extracting chunk /out/movie_30_60.mp4 - duration 30.0s\n"
                                       "err [iso file] Error: box truncated (50/100)\n"
                                       "exit 0\n"));
        VERIFY_FAKE_TOOL(mp4box);
        const ParserRun run = runTool(Tool::MP4Box, mp4box.path(), {"-splitx", "30:60", "/out/movie.mp4"},
                                      QStringLiteral("MP4Box -splitx 30:60 /out/movie.mp4"));
        // The script exits with 0, so the run succeeds even though an error line was printed.
        QVERIFY(run.succeeded);
        QCOMPARE(run.updates, (QStringList{"20 ### 20% (MP4Box importing avc-h264)",
                                           "50 ### 50% (MP4Box iso file writing)",
                                           "100 ### 100% (MP4Box iso file writing)"}));
        // The chunk line is passed on whole, without the prefix. The exact comparisons below also
        // show that it reaches neither log nor report.
        QCOMPARE(run.chunks, QStringList{"Extracting chunk /out/movie_30_60.mp4 - duration 30.0s"});
        // An error is logged and reported, never read as progress.
        QCOMPARE(run.log, QStringList{prefix + "[iso file] Error: box truncated (50/100)"});
        QCOMPARE(run.report, run.log);
    }
};

QTEST_GUILESS_MAIN(TestParsersX264MP4BoxOpus)
#include "tst_parsers_x264mp4boxopus.moc"
