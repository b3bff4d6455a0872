/*
 * Checks how x264 command lines are built from model settings, edited for a first pass and
 * shortened to presets and tunes. The early tests compare argument lists only. The later ones also
 * feed a tiny generated clip to the real x264 and read back the settings it stored in the stream,
 * so a long and a shortened call can be proved equal. Settings go into a model, the model gives
 * one argument list per pass, and runX264 runs them. Those later tests need x264 on PATH and
 * ffmpeg for the clips.
 */
#include "core/CommandText.h"
#include "core/process/ToolProcess.h"
#include "encoders/EncoderOptions.h"
#include "core/gui/CommandLineUpdater.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxField.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/X264CommandLine.h"
#include "encoders/x264/X264CommandLineShortening.h"
#include "encoders/x264/x264Model.h"
#include "platform/Paths.h"
#include "tests/encoders/X264StreamOptions.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns a readable command line into the item list the tested functions work on. A quoted part
// becomes one item, so --stats "/tmp/a --ref 1.stats" gives two items and not four.
QStringList args(const QString &text)
{
    return CommandText::splitArguments(text);
}

// The way back from args, so that results are compared as one line that can be read in a failure
// report.
QString text(const QStringList &call)
{
    return CommandText::join(call);
}

// A few tiny frames, enough for x264 to run every option.
QString tinyY4m()
{
    // A static local, so the clip is made on the first call and reused by later rows. A failed
    // attempt is kept as well, and the callers check for an empty path before they run anything.
    // The size and rate match the 128, 96 and 25 that generatedCalls gives the model.
    static const QString path = TestMedia::makeClip(
        QStringLiteral("x264calls.y4m"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=128x96:rate=25"), QStringLiteral("-frames:v"), QStringLiteral("6"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-f"), QStringLiteral("yuv4mpegpipe")});
    return path;
}

// The same frames as raw 4:2:0 for calls that read raw input.
QString tinyRaw()
{
    // Raw frames carry no header, so x264 learns their size only from --input-res in the call. The
    // clip must therefore stay at 128x96, the size the expected calls name.
    static const QString path = TestMedia::makeClip(
        QStringLiteral("x264calls.yuv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=128x96:rate=25"), QStringLiteral("-frames:v"), QStringLiteral("6"),
         QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-f"), QStringLiteral("rawvideo")});
    return path;
}

using Settings = QVector<QPair<QString, QVariant>>;

// The settings go in one by one as the tab writes them, so the x264 rules
// run as they do for the user.
void applySettings(VidraxModel &model, const Settings &settings)
{
    // The list order is the order of the user's actions. A rule set off by one entry may change
    // other fields, and a later entry then has the last word, so moving entries can change the
    // generated call.
    for (const auto &setting : settings)
        model.set(setting.first, QStringLiteral("value"), setting.second);
}

// A run counts as failed until x264 has ended well, so each early return only has to fill in the
// reason. The report is filled after a good run as well.
struct X264Run
{
    bool ok = false;
    QString report;
};

// Runs one x264 call as a job would: program and arguments, the frames fed
// on standard input.
X264Run runX264(const QStringList &call, const QString &input)
{
    X264Run run;
    // An empty call gives an empty name here instead of an out-of-range access, and the run ends
    // with a report. The path found takes the place of item 0, so only the items from index 1 are
    // passed on as arguments.
    const QString program = QStandardPaths::findExecutable(call.value(0));
    if (program.isEmpty()) {
        run.report = QStringLiteral("no %1 on PATH").arg(call.value(0));
        return run;
    }
    QFile in(input);
    if (!in.open(QIODevice::ReadOnly)) {
        run.report = QStringLiteral("cannot read %1").arg(input);
        return run;
    }
    ToolProcess tool;
    tool.setCommand(program, call.mid(1));
    // Its output and statistics go into the test's folders.
    tool.setWriteConfinement({QDir::tempPath()}, {});
    // The calls end in "-", with which x264 reads its frames from standard input. Feeding and
    // collecting are chosen before the start, because the pipes are set up with the process.
    tool.setFeedsInput(true);
    tool.setCollectOutput(true);
    // The spy is connected before the start, so it cannot miss the end of a process that stops at
    // once.
    QSignalSpy finished(&tool, &ToolProcess::finished);
    if (!tool.start()) {
        run.report = QStringLiteral("not started");
        return run;
    }
    tool.write(in.readAll());
    // x264 reads until the end of its input. Without this it would wait for more frames and the
    // run would end in the timeout.
    tool.closeInput();
    // After a timeout the process is stopped and given a second, shorter wait, so that it can end
    // before the ToolProcess object goes out of scope.
    if (!finished.wait(TestTimeouts::ms(60000))) {
        tool.stop();
        finished.wait(TestTimeouts::ms(10000));
        run.report = QStringLiteral("x264 did not end");
        return run;
    }
    run.ok = tool.outcome().succeeded();
    // The outcome, the full call and the error output are put together, so a failure can be
    // repeated by hand from the test log.
    run.report = tool.outcome().text + QLatin1Char('\n') + text(call) + QLatin1Char('\n')
                 + tool.collectedText(ToolProcess::Channel::StandardError);
    return run;
}

// Works on its own copy and replaces the item behind the last --output: "--output OUT -" becomes
// "--output /tmp/x/full.264 -". A call without the option, or with nothing behind it, comes back
// unchanged.
QStringList withOutput(QStringList call, const QString &output)
{
    const int at = call.lastIndexOf(QStringLiteral("--output"));
    if (at >= 0 && at + 1 < call.size())
        call[at + 1] = output;
    return call;
}

} // namespace

class TestX264Calls : public QObject
{
    Q_OBJECT

    // Runs every pass of the model's calls; settingsUsed: what x264 wrote
    // into the final stream, empty when no stream is written.
    void runPasses(const VidraxModel &model, const QString &input, bool y4m, QString *settingsUsed);

private slots:
    void initTestCase()
    {
        // The generatedCalls table has a column of this type, and QtTest stores and fetches its
        // cells through the meta-type system.
        qRegisterMetaType<Settings>();
        // Level limits and frame-rate fractions, as at start-up.
        loadResources();
    }

    // ---- option lists, matched as whole items ----

    void countContainedOptions_data()
    {
        // The count column holds -1 when all options are found, which includes an empty list.
        // Otherwise it holds how many were found: with --ref 3 and --subme 7 present and --me umh
        // absent the result is 2, and 0 means none.
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("count");

        QTest::newRow("empty list") << "x264 --ref 3" << QStringList() << -1;
        QTest::newRow("all found") << "x264 --ref 3 --no-psy" << QStringList{" --ref 3", "--no-psy "} << -1;
        QTest::newRow("one missing") << "x264 --ref 3 --subme 7" << QStringList{" --ref 3", " --subme 7", " --me umh"} << 2;
        // A plain text search would find " --ref 1" inside " --ref 16". Matching whole items keeps
        // the two apart, and the blanks around the option texts play no part in the match.
        QTest::newRow("value is a longer number") << "x264 --ref 16 --subme 10" << QStringList{" --ref 1", " --subme 1"} << 0;
        QTest::newRow("value is a longer list")
            << "x264 --partitions i4x4,i8x8,p8x8,b8x8" << QStringList{" --partitions i4x4,i8x8", "--ref 1"} << 0;
        QTest::newRow("option name only as a prefix") << "x264 --rc-lookahead 100" << QStringList{"--rc-lookahead 10", "--psy"} << 0;
        // Numbers are compared by value, also within a list split by colons: 1 equals 1.0, and
        // 2:0.70 equals 2.0:0.7.
        QTest::newRow("same number written differently")
            << "x264 --aq-strength 1 --psy-rd 2:0.70" << QStringList{"--aq-strength 1.0", "--psy-rd 2.0:0.7"} << -1;
        // A 0 does stand in the call, but as the value of --ref. An option and its value only
        // match as neighbours.
        QTest::newRow("value without its option") << "x264 --bframes 3 --ref 0" << QStringList{"--bframes 0"} << 0;
        QTest::newRow("inside a quoted path") << "x264 --stats \"/tmp/a --ref 1.stats\"" << QStringList{"--ref 1"} << 0;
    }

    void countContainedOptions()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, options);
        QFETCH(int, count);
        // The leading colons are needed: inside the class the plain name means this test method,
        // which hides the free function of the same name.
        QCOMPARE(::countContainedOptions(args(call), options), count);
    }

    void removeOptionsAndInsert_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");

        QTest::newRow("longer values stay whole")
            << "x264 --ref 16 --subme 10 --rc-lookahead 100 --partitions i4x4,i8x8,p8x8,b8x8"
            << QStringList{" --ref 1", " --subme 1", " --rc-lookahead 10", " --partitions i4x4,i8x8"} << -1
            << "x264 --ref 16 --subme 10 --rc-lookahead 100 --partitions i4x4,i8x8,p8x8,b8x8";
        // Both --ref 1 pairs and --no-psy go first and leave "x264 --crf 20". The new items then
        // go in at index 1, directly behind the program name.
        QTest::newRow("every occurrence, then the insertion")
            << "x264 --ref 1 --crf 20 --ref 1 --no-psy" << QStringList{" --ref 1", "--no-psy "} << 1
            << "x264 --preset x --crf 20";
        QTest::newRow("no insertion at -1") << "x264 --ref 1 --crf 20" << QStringList{"--ref 1"} << -1 << "x264 --crf 20";
    }

    void removeOptionsAndInsert()
    {
        QFETCH(QString, call);
        QFETCH(QStringList, options);
        QFETCH(int, position);
        QFETCH(QString, expected);
        // The same two items are offered for insertion in each row, so the rows with position -1
        // also prove that nothing is inserted then.
        QCOMPARE(text(::removeOptionsAndInsert(args(call), options, position, {"--preset", "x"})), expected);
    }

    // ---- call generation ----

    void generatedCalls_data();
    void generatedCalls();

    void outputItem_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("noMux");
        QTest::addColumn<QString>("expected");

        // Without an output name a fixed placeholder is returned. Otherwise the suffix becomes
        // .264, and the noMux flag chooses the folder: false gives the temporary folder, true the
        // folder of the output file.
        QTest::newRow("no output yet") << "" << false << "OUTPUTFILE";
        QTest::newRow("into the temporary folder") << "/videos/film.mkv" << false << "/work-temp/film.264";
        QTest::newRow("beside the output") << "/videos/film.mkv" << true << "/videos/film.264";
        // The result is a list item and not shell text, so quotes and blanks in a file name are
        // kept as they are and nothing is split or escaped.
        QTest::newRow("a name with quotes and an option stays one item")
            << "/videos/a \"b\" --output c.mkv" << true << "/videos/a \"b\" --output c.264";
    }

    void outputItem()
    {
        QFETCH(QString, output);
        QFETCH(bool, noMux);
        QFETCH(QString, expected);
        QCOMPARE(x264OutputFile(output, noMux, QStringLiteral("/work-temp/")), expected);
    }

    void firstPassEdits_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected");

        // Both --colorprim options go, each with the value behind it, and so does
        // --vbv-maxrate=900, whose value sits in the same item. --preset slow and --ref 4 keep
        // their values and their order.
        QTest::newRow("the user's own option goes with its value, the builder's too")
            << "x264 --colorprim bt709 --preset slow --ref 4 --colorprim bt470bg --vbv-maxrate=900 --output o -"
            << "x264 --preset slow --ref 4 --output o -";
        QTest::newRow("a path that holds an option text stays")
            << "x264 --stats \"/t/--colorprim x.stats\" --output o -"
            << "x264 --stats \"/t/--colorprim x.stats\" --output o -";
    }

    void firstPassEdits()
    {
        QFETCH(QString, call);
        QFETCH(QString, expected);
        QStringList list = args(call);
        // The list is edited in place, so the comparison afterwards sees the changed items.
        stripX264FirstPassOptions(list);
        QCOMPARE(text(list), expected);
    }

    void fastFirstPass_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("expected");

        // The null device differs between platforms, so the expected texts are put together at run
        // time.
        const QString null = Platform::nullDevice();
        // Shows the whole edit: partitions all becomes none, me umh becomes dia, subme 9 becomes
        // 2, ref 5 becomes 1 and trellis 2 becomes 0. --no-fast-pskip, --merange and --psy-rd
        // disappear, and the output goes to the null device because only the statistics of this
        // pass are wanted.
        QTest::newRow("the transform option is turned where it stands")
            << "x264 --pass 1 --bitrate 900 --partitions all --8x8dct --no-fast-pskip --me umh --merange 24 "
               "--subme 9 --ref 5 --trellis 2 --psy-rd 1:0.15 --output-csp i420 --output /t/f.264 -"
            << "x264 --pass 1 --bitrate 900 --partitions none --no-8x8dct --me dia --subme 2 --ref 1 --trellis 0 "
               "--output-csp i420 --output " + null + " -";
        // Subme is only lowered to 2, never raised, so 1 stays. --no-8x8dct has to be added
        // because the absence of the option would leave x264's default, which is on.
        QTest::newRow("a low subme stays, a missing transform option is added behind the partitions")
            << "x264 --subme 1 --partitions i4x4 --ref 2 --output o -"
            << "x264 --subme 1 --partitions none --no-8x8dct --ref 1 --output " + null + " -";
        // Only the transform option is added here. No --me, --subme or --ref appears, so the edit
        // rewrites those only where the call already has them.
        QTest::newRow("without partitions the transform option follows the tool name")
            << "x264 --crf 20 --output o -" << "x264 --no-8x8dct --crf 20 --output " + null + " -";
        // An option can be one item with an equals sign or two items. Both forms must change,
        // since x264 lets the last one win and a leftover --me=umh would undo the edit.
        QTest::newRow("an added --me=umh item is rewritten too")
            << "x264 --me hex --me=umh --no-8x8dct --output o -"
            << "x264 --me dia --me=dia --no-8x8dct --output " + null + " -";
    }

    void fastFirstPass()
    {
        QFETCH(QString, call);
        QFETCH(QString, expected);
        QStringList list = args(call);
        applyX264FastFirstPass(list);
        QCOMPARE(text(list), expected);
    }

    // The user's addition is split into items before the first pass is
    // edited, so an option of it goes with its own value only.
    void startAdditionInTwoPasses()
    {
        x264Model model;
        // Shortening is off so that the full calls can be searched. With vuiColorPrimes on, the
        // builder writes its own --colorprim besides the one in the user's addition.
        applySettings(model, {{"encodingTyp", x264RateControlModes.at(0)},
                              {"shortenX264CL", false},
                              {"vuiColorPrimes", true},
                              {"commandLineAddition", "--colorprim bt709 --keyint 100"},
                              {"insertClAt", "Start"}});
        const QList<QStringList> calls =
            generateX264Calls(model, nullptr, QStringLiteral("/v/f.mkv"), QStringLiteral("/t"), false, true);
        QCOMPARE(calls.size(), 2);
        QVERIFY2(!calls.at(0).contains(QStringLiteral("--colorprim")), qPrintable(text(calls.at(0))));
        // The expected text has --keyint 100 directly behind the level: --colorprim went together
        // with bt709 and took nothing else from the addition along.
        QVERIFY2(EncoderOptions::containsOption(calls.at(0), QStringLiteral("--bitrate 1500 --profile high --level 4.1 "
                                                                              "--keyint 100")),
                 qPrintable(text(calls.at(0))));
        QVERIFY2(EncoderOptions::containsOption(calls.at(1), QStringLiteral("--level 4.1 --colorprim bt709 --keyint 100")),
                 qPrintable(text(calls.at(1))));
        // The second pass writes the stream and keeps both, the user's option and the builder's.
        QCOMPARE(calls.at(1).count(QStringLiteral("--colorprim")), 2);
    }

    // Without "--slow-firstpass" x264 would make the first pass a fast one
    // although the user switched that off.
    void loneSlowFirstPass()
    {
        // This mode gives a single call with --pass 1. With the fast pass switched off it keeps
        // its real output file and does not go to the null device.
        x264Model model;
        applySettings(model, {{"encodingTyp", x264RateControlModes.at(1)}, {"fast1stPass", false}});
        QVERIFY(model.isEnabled(QStringLiteral("fast1stPass")));
        const QList<QStringList> calls =
            generateX264Calls(model, nullptr, QStringLiteral("/v/f.mkv"), QStringLiteral("/t"), false, true);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().mid(0, 6), (QStringList{"x264", "--pass", "1", "--slow-firstpass", "--bitrate", "1500"}));
        QCOMPARE(calls.first().mid(calls.first().size() - 3), (QStringList{"--output", "/t/f.264", "-"}));
    }

    // A one-pass encode keeps its output even when the fast-first-pass field
    // was left on.
    void fastFirstPassOnlyForFirstPasses()
    {
        x264Model model;
        applySettings(model, {{"encodingTyp", x264RateControlModes.at(4)}});
        // The field is switched on directly and not through applySettings, which makes the odd
        // state on purpose: a one-pass mode with fast1stPass still true. The call must have no
        // --pass and must not send its output to the null device.
        VidraxField *fast = model.field(QStringLiteral("fast1stPass"));
        QVERIFY(fast);
        fast->setEnabled(true);
        QVERIFY(fast->setValue(true));
        const QList<QStringList> calls =
            generateX264Calls(model, nullptr, QStringLiteral("/v/f.mkv"), QStringLiteral("/t"), false, true);
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().mid(calls.first().size() - 3), (QStringList{"--output", "/t/f.264", "-"}));
        QVERIFY(!calls.first().contains(QStringLiteral("--pass")));
    }

    void unknownBitDepthIsReported()
    {
        x264Model model;
        VidraxField *depth = model.field(QStringLiteral("bitDepth"));
        QVERIFY(depth);
        // The list of choices is replaced first, so that 12-bit is one of them when it is set. An
        // unknown depth then leaves the calls untouched and logs one error.
        QVERIFY(depth->setProperty("elements", QStringList{"8-bit", "12-bit"}));
        QVERIFY(depth->setValue(QStringLiteral("12-bit")));
        MessageRecorder messages;
        QList<QStringList> calls{{"x264", "--crf", "20"}};
        x264BinaryForBitDepth(model, calls);
        QCOMPARE(calls, (QList<QStringList>{{"x264", "--crf", "20"}}));
        QCOMPARE(messages.containing(ERROR, QStringLiteral("Unknown x264 bitDepth: 12-bit")).size(), 1);
    }

    void refusedZonesGiveNoCall()
    {
        x264Model model;
        model.set(QStringLiteral("encodingTyp"), QStringLiteral("value"), x264RateControlModes.at(4));
        VidraxField *zones = model.field(QStringLiteral("zones"));
        QVERIFY(zones);
        // The value carries a second option behind the zone. Such a value must stop the whole
        // generation, so both functions return an empty list rather than a call without zones.
        QVERIFY(zones->setValue(QStringLiteral("0,10,crf=20 --output /tmp/x")));
        MessageRecorder messages;
        QVERIFY(generateX264CommandLine(&model, nullptr, QString(), QStringLiteral("/t"), false, false).isEmpty());
        // Counted before the second generator runs, so the one error belongs to
        // generateX264CommandLine alone. The second function is asked for its reason through the
        // refusal text instead.
        QCOMPARE(messages.texts(ERROR).size(), 1);
        QString refusal;
        QVERIFY(generateX264Calls(model, nullptr, QString(), QStringLiteral("/t"), false, false, &refusal).isEmpty());
        QVERIFY(!refusal.isEmpty());
    }

    void previewUsesTheInstalledGenerator()
    {
        // The generator table is shared by the whole process. It is emptied before the test, so
        // that a generator found later must come from the install call, and again at the end, so
        // that later tests do not find it.
        commandLineGenerators() = CommandLineGenerators();
        installX264CommandLineGenerator();
        x264Model model;
        QVERIFY(bool(commandLineGenerators().x264));
        const QStringList calls =
            commandLineGenerators().x264(&model, nullptr, QStringLiteral("/v/f.mkv"), QStringLiteral("/t"), false, false);
        // The installed entry must give the same texts as a direct call with the same arguments.
        // The check for a non-empty list keeps two empty results from passing as equal.
        QCOMPARE(calls, generateX264CommandLine(&model, nullptr, QStringLiteral("/v/f.mkv"), QStringLiteral("/t"), false, false));
        QVERIFY(!calls.isEmpty());
        commandLineGenerators() = CommandLineGenerators();
    }

    // ---- shortening against presets and tunes ----

    void shortening_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<bool>("baseline");
        QTest::addColumn<QString>("expected");

        // Three steps meet here: crf 23, ref 3 and subme 7 are defaults of the medium preset and
        // vanish, while deblock -1:-1 and psy-rd 1:0.15 together are what the film tune sets. New
        // --preset and --tune options go directly behind the program name.
        QTest::newRow("film, the rest medium's defaults")
            << "x264 --crf 23 --ref 3 --deblock -1:-1 --psy-rd 1:0.15 --subme 7 --output out.264 -" << false
            << "x264 --tune film --output out.264 -";
        // x264 accepts one psychovisual tune together with others such as zerolatency, but they
        // must share one --tune option, joined by a comma.
        QTest::newRow("one --tune for a psy tune and zerolatency")
            << "x264 --crf 20 --bframes 0 --rc-lookahead 0 --sync-lookahead 0 --sliced-threads --deblock -1:-1 "
               "--psy-rd 1:0.15 --output out.264 -"
            << false << "x264 --tune film,zerolatency --crf 20 --output out.264 -";
        // The first --aq-mode 0 and --no-psy make up the psnr tune. The later --aq-mode 2 stays in
        // the call and overrides the tune, as it overrode the earlier option before.
        QTest::newRow("psnr and ssim: only one psy tune")
            << "x264 --crf 20 --aq-mode 0 --no-psy --aq-mode 2 --output o -" << false
            << "x264 --tune psnr --crf 20 --aq-mode 2 --output o -";
        // The fastdecode tune also switches off weighted prediction. This call does not do so, and
        // the tune would change the encode, so it stays as it is.
        QTest::newRow("fastdecode needs no B-frame weighting")
            << "x264 --crf 20 --no-deblock --no-cabac --output o -" << false
            << "x264 --crf 20 --no-deblock --no-cabac --output o -";
        // With zero B-frames there is nothing to weight, so --no-weightb need not be written for
        // the tune to match. --bframes 0 stays because fastdecode does not set it.
        QTest::newRow("fastdecode with zero B-frames")
            << "x264 --crf 20 --bframes 0 --no-deblock --no-cabac --weightp 0 --output o -" << false
            << "x264 --tune fastdecode --crf 20 --bframes 0 --output o -";
        // The zerolatency tune forces a constant frame rate, which would make the time codes of
        // --tcfile-in useless. The four settings that match it are therefore left as they are.
        QTest::newRow("zerolatency keeps variable time codes")
            << "x264 --crf 20 --bframes 0 --rc-lookahead 0 --sync-lookahead 0 --sliced-threads --tcfile-in t.txt "
               "--output o -"
            << false
            << "x264 --crf 20 --bframes 0 --rc-lookahead 0 --sync-lookahead 0 --sliced-threads --tcfile-in t.txt "
               "--output o -";
        QTest::newRow("slow, whole")
            << "x264 --crf 20 --b-adapt 1 --me hex --direct auto --rc-lookahead 50 --ref 5 --subme 8 --trellis 2 "
               "--bframes 3 --mbtree --output o -"
            << false << "x264 --preset slow --crf 20 --output o -";
        // rc-lookahead 30, ref 2 and subme 6 match the fast preset, whose weightp is 1. The 2 is
        // medium's default but must stay in the call, because it no longer is the default once the
        // preset is set.
        QTest::newRow("fast, three of four; other values stay")
            << "x264 --crf 20 --rc-lookahead 30 --ref 2 --subme 6 --weightp 2 --me hex --output o -" << false
            << "x264 --preset fast --crf 20 --weightp 2 --output o -";
        QTest::newRow("veryslow is not read as superfast or veryfast")
            << "x264 --crf 20 --b-adapt 2 --bframes 8 --direct auto --me umh --merange 24 --partitions all "
               "--ref 16 --subme 10 --trellis 2 --rc-lookahead 60 --output o -"
            << false << "x264 --preset veryslow --crf 20 --output o -";
        // The superfast preset sets nine options and only four of them stand here, which is too
        // few to choose it. Only ref 3 goes, as a plain default.
        QTest::newRow("four of nine is no preset")
            << "x264 --crf 20 --no-mbtree --me dia --partitions i4x4,i8x8 --subme 1 --ref 3 --output o -" << false
            << "x264 --crf 20 --no-mbtree --me dia --partitions i4x4,i8x8 --subme 1 --output o -";
        // A baseline stream has no B-frames, CABAC, 8x8 transform or weighted prediction. These
        // options say what the profile enforces anyway, so they vanish, and weightp 0 does not
        // keep superfast from matching.
        QTest::newRow("baseline superfast without weightp 1")
            << "x264 --crf 20 --profile baseline --no-mbtree --me dia --no-mixed-refs --partitions i4x4,i8x8 "
               "--rc-lookahead 0 --ref 1 --subme 1 --trellis 0 --weightp 0 --bframes 0 --no-cabac --no-8x8dct "
               "--output o -"
            << true << "x264 --preset superfast --crf 20 --profile baseline --output o -";
        // Although the call holds ultrafast's options, the result is superfast with fastdecode.
        // What those two do not set the same way stays written out, such as subme 0, where
        // superfast would give 1.
        QTest::newRow("ultrafast is never chosen")
            << "x264 --crf 20 --no-8x8dct --aq-mode 0 --b-adapt 0 --bframes 0 --no-cabac --no-deblock --no-mbtree "
               "--me dia --no-mixed-refs --partitions none --rc-lookahead 0 --ref 1 --scenecut 0 --subme 0 "
               "--trellis 0 --no-weightb --weightp 0 --output o -"
            << false
            << "x264 --preset superfast --tune fastdecode --crf 20 --no-8x8dct --aq-mode 0 --b-adapt 0 --bframes 0 "
               "--partitions none --scenecut 0 --subme 0 --output o -";
        // The main profile has no 8x8 transform, so --no-8x8dct says nothing new. It does allow
        // weighted P-frames, and there the 0 is a real choice.
        QTest::newRow("main profile keeps weightp 0")
            << "x264 --crf 20 --profile main --no-8x8dct --weightp 0 --output o -" << false
            << "x264 --crf 20 --profile main --weightp 0 --output o -";
        // x264 itself sets these values in a first pass unless told otherwise, and merange 16 is
        // the default, so all of them can go without changing the pass.
        QTest::newRow("fast first pass loses what x264 forces")
            << "x264 --pass 1 --bitrate 800 --me dia --ref 1 --subme 2 --partitions none --no-8x8dct --trellis 0 "
               "--merange 16 --output /dev/null -"
            << false << "x264 --pass 1 --bitrate 800 --output /dev/null -";
        // --slow-firstpass turns that forcing off. The same --me dia and --ref 1 are then the only
        // source of these values.
        QTest::newRow("slow first pass keeps them")
            << "x264 --pass 1 --slow-firstpass --bitrate 800 --me dia --ref 1 --output o -" << false
            << "x264 --pass 1 --slow-firstpass --bitrate 800 --me dia --ref 1 --output o -";
        // A first pass lowers subme to 2 but does not raise it. Superfast would set 1, so dropping
        // the 2 would change the encode.
        QTest::newRow("first pass keeps subme 2 under superfast")
            << "x264 --pass 1 --bitrate 800 --no-mbtree --me dia --no-mixed-refs --partitions i4x4,i8x8 "
               "--rc-lookahead 0 --ref 1 --subme 2 --trellis 0 --weightp 1 --output o -"
            << false << "x264 --preset superfast --pass 1 --bitrate 800 --subme 2 --output o -";
        // Options that repeat the given preset go, here ref 5, subme 8 and the others that slow
        // sets. The deblock and psy-rd pair would make up the film tune, but grain is already
        // chosen, so the pair stays and overrides it.
        QTest::newRow("the user's own preset and tune win")
            << "x264 --crf 20 --preset slow --tune grain --deblock -1:-1 --psy-rd 1:0.15 --ref 5 --direct auto "
               "--rc-lookahead 50 --subme 8 --trellis 2 --output o -"
            << false << "x264 --crf 20 --preset slow --tune grain --deblock -1:-1 --psy-rd 1:0.15 --output o -";
        // mbtree is on by default, yet zerolatency switches it off. Dropping it as a default would
        // turn it off, so options are weighed against the state after the tune.
        QTest::newRow("a tune's settings are no defaults")
            << "x264 --crf 20 --bframes 0 --rc-lookahead 0 --sync-lookahead 0 --sliced-threads --mbtree --output o -"
            << false << "x264 --tune zerolatency --crf 20 --mbtree --output o -";
    }

    void shortening()
    {
        QFETCH(QString, call);
        QFETCH(bool, baseline);
        QFETCH(QString, expected);
        // The function takes the calls of all passes as a list; one call in must give one call
        // out.
        const QList<QStringList> shortened = shortenX264CommandLine({args(call)}, baseline);
        QCOMPARE(shortened.size(), 1);
        QCOMPARE(text(shortened.first()), expected);
    }

    // The shortened call must make x264 encode with exactly the settings of
    // the long one; x264 writes them into the stream.
    void shortenedCallEncodesAlike_data()
    {
        QTest::addColumn<QString>("call");

        // Shared end of each call. OUT is only a placeholder that withOutput replaces, so the long
        // and the short run write different files, and "-" takes the frames from standard input.
        const QString tail = QStringLiteral(" --demuxer y4m --output OUT -");
        QTest::newRow("medium defaults and film")
            << "x264 --crf 23 --ref 3 --deblock -1:-1 --psy-rd 1:0.15 --subme 7 --me hex --trellis 1 --bframes 3 "
               "--b-adapt 1 --weightp 2 --weightb --mbtree --rc-lookahead 40 --8x8dct --cabac --scenecut 40"
                   + tail;
        QTest::newRow("slow")
            << "x264 --crf 20 --b-adapt 1 --me hex --direct auto --rc-lookahead 50 --ref 5 --subme 8 --trellis 2 "
               "--bframes 3 --mbtree --weightp 2"
                   + tail;
        QTest::newRow("fast partly, explicit weightp")
            << "x264 --crf 20 --rc-lookahead 30 --ref 2 --subme 6 --weightp 2 --me hex" + tail;
        // me hex and trellis 1 are medium's values while superfast sets others. This row fails if
        // they are dropped as defaults after the preset has been chosen; the ultrafast row does
        // the same for weightp and aq-mode.
        QTest::newRow("superfast with medium's trellis and me")
            << "x264 --crf 20 --no-mbtree --me hex --no-mixed-refs --partitions i4x4,i8x8 --rc-lookahead 0 --ref 1 "
               "--subme 1 --trellis 1 --weightp 1"
                   + tail;
        QTest::newRow("ultrafast with medium's weightp and aq")
            << "x264 --crf 20 --no-8x8dct --aq-mode 1 --b-adapt 0 --bframes 0 --no-cabac --no-deblock --no-mbtree "
               "--me dia --no-mixed-refs --partitions none --rc-lookahead 0 --ref 1 --scenecut 0 --subme 0 "
               "--trellis 0 --weightp 2 --weightb"
                   + tail;
        QTest::newRow("ultrafast's own options")
            << "x264 --crf 20 --no-8x8dct --aq-mode 0 --b-adapt 0 --bframes 0 --no-cabac --no-deblock --no-mbtree "
               "--me dia --no-mixed-refs --partitions none --rc-lookahead 0 --ref 1 --scenecut 0 --subme 0 "
               "--trellis 0 --no-weightb --weightp 0"
                   + tail;
        QTest::newRow("grain and veryslow")
            << "x264 --crf 20 --deblock -2:-2 --psy-rd 1:0.25 --no-dct-decimate --ipratio 1.1 --pbratio 1.1 "
               "--aq-strength 0.5 --deadzone-intra 6 --deadzone-inter 6 --qcomp 0.8 --b-adapt 2 --bframes 8 "
               "--direct auto --me umh --merange 24 --partitions all --ref 16 --subme 10 --trellis 2 "
               "--rc-lookahead 60 --weightp 2"
                   + tail;
        // Two tunes at once, with --mbtree going against one of them. The encode matches only if
        // that option outlives the shortening.
        QTest::newRow("fastdecode and zerolatency with mbtree")
            << "x264 --crf 20 --bframes 0 --no-deblock --no-cabac --weightp 0 --rc-lookahead 0 --sync-lookahead 0 "
               "--sliced-threads --mbtree --no-weightb"
                   + tail;
        QTest::newRow("baseline profile")
            << "x264 --crf 20 --profile baseline --no-8x8dct --bframes 0 --no-cabac --weightp 0 --ref 3 --subme 7 "
               "--me hex --trellis 1"
                   + tail;
    }

    void shortenedCallEncodesAlike()
    {
        QFETCH(QString, call);
        const QString input = tinyY4m();
        QVERIFY2(!input.isEmpty(), "ffmpeg could not make the frames");
        QTemporaryDir folder;
        QVERIFY(folder.isValid());

        const QStringList full = withOutput(args(call), folder.filePath(QStringLiteral("full.264")));
        // The baseline flag comes from the word in the call text, so a row for that profile has to
        // spell out "baseline" and the others must not contain it.
        const QStringList shortened =
            withOutput(shortenX264CommandLine({args(call)}, call.contains(QLatin1String("baseline"))).first(),
                       folder.filePath(QStringLiteral("short.264")));
        // Without a shorter call the test would compare an encode with its own twin and prove
        // nothing.
        QVERIFY2(shortened.size() < full.size(), qPrintable(text(shortened)));

        const X264Run fullRun = runX264(full, input);
        QVERIFY2(fullRun.ok, qPrintable(fullRun.report));
        const X264Run shortRun = runX264(shortened, input);
        QVERIFY2(shortRun.ok, qPrintable(shortRun.report));
        const QString expected = x264StreamOptions(folder.filePath(QStringLiteral("full.264")));
        // Two files without readable settings would both give an empty text and pass as equal, so
        // the long one must have some.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(x264StreamOptions(folder.filePath(QStringLiteral("short.264"))), expected);
    }
};

namespace {

// Names for two entries of the mode list, as the rows below use them: index 4 gives one call with
// --crf, index 0 a pair of calls with --pass 1 and --pass 2.
const QString crf = x264RateControlModes.at(4);
const QString twoPass = x264RateControlModes.at(0);

} // namespace

// Each row lists settings, the kind of input and the full expected texts, one string per pass. The
// settings come on top of the 128x96 input at 25 frames per second that generatedCalls enters
// first.
void TestX264Calls::generatedCalls_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<bool>("y4m");
    QTest::addColumn<QStringList>("expected");

    // Put in front of a row's own settings to get the unshortened call. Rows without it show the
    // shortened one, so shortening is on by default in the model.
    const Settings longCalls{{"shortenX264CL", false}};
    QTest::newRow("1-pass crf, long") << longCalls + Settings{{"encodingTyp", crf}} << true
        << QStringList{"x264 --crf 18 --profile high --level 4.1 --ref 3 --keyint 250 --min-keyint 0 --scenecut 40 "
               "--bframes 3 --b-bias 0 --b-pyramid normal --direct auto --b-adapt 1 --sync-lookahead 15 "
               "--cplxblur 20 --qcomp 0.5 --qblur 0.5 --mbtree --rc-lookahead 40 --ipratio 1.4 --pbratio 1.3 "
               "--chroma-qp-offset 0 --qpmin 0 --qpmax 69 --qpstep 4 --partitions i4x4,p8x8,b8x8 --8x8dct "
               "--no-fast-pskip --me hex --merange 16 --mvrange -1 --subme 5 --cabac --trellis 0 --weightp 1 "
               "--aq-mode 2 --aq-strength 1 --vbv-maxrate 62500 --vbv-bufsize 78125 --nr 0 --deadzone-inter 21 --deadzone-intra "
               "11 --cqm flat --threads auto --sar 1:1 --qpfile GENERATED_QP_FILE --deblock 0:0 "
               "--non-deterministic --colormatrix bt470bg --output-csp i420 --fps 25000/1000 --demuxer y4m "
               "--output /work-temp/film.264 -"};
    // The same settings as the row above. ref 3, me hex and bframes 3 go because they are medium's
    // defaults; subme 5, trellis 0 and weightp 1 stay because medium has 7, 1 and 2.
    QTest::newRow("1-pass crf, shortened") << Settings{{"encodingTyp", crf}} << true
        << QStringList{"x264 --crf 18 --profile high --level 4.1 --direct auto --sync-lookahead 15 --qcomp 0.5 "
               "--partitions i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis 0 --weightp 1 --aq-mode 2 "
               "--vbv-maxrate 62500 --vbv-bufsize 78125 --qpfile GENERATED_QP_FILE --non-deterministic "
               "--colormatrix bt470bg --output-csp i420 --fps 25000/1000 --demuxer y4m --output "
               "/work-temp/film.264 -"};
    // The five options that make up slow, with subme 8, ref 5, lookahead 50, trellis 2 and direct
    // auto, fold into the preset. weightp 1 stays since slow keeps medium's 2.
    QTest::newRow("slow preset's settings, shortened")
        << Settings{{"encodingTyp", crf}, {"subPixelPrecision", x264SubpixelModes.at(8)}, {"maxReferences", 5},
                    {"rcLookahead", 50}, {"trellisQuantization", "always"}, {"bFrameMode", "automatic"}}
        << true
        << QStringList{"x264 --preset slow --crf 18 --profile high --level 4.1 --sync-lookahead 15 --qcomp 0.5 "
               "--partitions i4x4,p8x8,b8x8 --no-fast-pskip --psy-rd 0.8:0.2 --weightp 1 --aq-mode 2 "
               "--vbv-maxrate 62500 --vbv-bufsize 78125 --qpfile GENERATED_QP_FILE --non-deterministic "
               "--colormatrix bt470bg --output-csp i420 --fps 25000/1000 --demuxer y4m --output "
               "/work-temp/film.264 -"};
    QTest::newRow("film tune, shortened")
        << Settings{{"encodingTyp", crf}, {"subPixelPrecision", x264SubpixelModes.at(7)}, {"trellisQuantization", "MBs only"},
                    {"deblockingStrength", -1}, {"deblockingThreshold", -1}, {"psychovisualRateDistortion", 1.0},
                    {"psychovisualTrellis", 0.15}}
        << true
        << QStringList{"x264 --tune film --crf 18 --profile high --level 4.1 --direct auto --sync-lookahead 15 --qcomp "
               "0.5 --partitions i4x4,p8x8,b8x8 --no-fast-pskip --weightp 1 --aq-mode 2 --vbv-maxrate 62500 "
               "--vbv-bufsize 78125 --qpfile GENERATED_QP_FILE --non-deterministic --colormatrix bt470bg "
               "--output-csp i420 --fps 25000/1000 --demuxer y4m --output /work-temp/film.264 -"};
    // The passes share one statistics file. The first drops the VBV limits, the colour matrix,
    // --no-fast-pskip and --merange, takes the reduced values that fastFirstPass tests and writes
    // to the null device; the second keeps them all and writes the stream.
    QTest::newRow("2-pass bitrate, fast first pass, long")
        << longCalls + Settings{{"encodingTyp", twoPass}, {"bitrate", 800}, {"fast1stPass", true}} << true
        << QStringList{"x264 --pass 1 --bitrate 800 --profile high --level 4.1 --ref 1 --keyint 250 --min-keyint 0 "
               "--scenecut 40 --bframes 3 --b-bias 0 --b-pyramid normal --direct auto --b-adapt 1 "
               "--sync-lookahead 15 --cplxblur 20 --qcomp 0.5 --qblur 0.5 --mbtree --rc-lookahead 40 --ipratio "
               "1.4 --pbratio 1.3 --chroma-qp-offset 0 --qpmin 0 --qpmax 69 --qpstep 4 --partitions none "
               "--no-8x8dct --me dia --mvrange -1 --subme 2 --cabac --trellis 0 --weightp 1 --aq-mode 2 --aq-strength 1 --nr 0 "
               "--deadzone-inter 21 --deadzone-intra 11 --cqm flat --threads auto --sar 1:1 --qpfile "
               "GENERATED_QP_FILE --deblock 0:0 --non-deterministic --stats /work-temp/film.stats --output-csp "
               "i420 --fps 25000/1000 --demuxer y4m --output /dev/null -",
                           "x264 --pass 2 --bitrate 800 --profile high --level 4.1 --ref 3 --keyint 250 --min-keyint 0 "
               "--scenecut 40 --bframes 3 --b-bias 0 --b-pyramid normal --direct auto --b-adapt 1 "
               "--sync-lookahead 15 --cplxblur 20 --qcomp 0.5 --qblur 0.5 --mbtree --rc-lookahead 40 --ipratio "
               "1.4 --pbratio 1.3 --chroma-qp-offset 0 --qpmin 0 --qpmax 69 --qpstep 4 --partitions "
               "i4x4,p8x8,b8x8 --8x8dct --no-fast-pskip --me hex --merange 16 --mvrange -1 --subme 5 --cabac "
               "--trellis 0 --weightp 1 --aq-mode 2 --aq-strength 1 --vbv-maxrate 62500 --vbv-bufsize 78125 --nr 0 "
               "--deadzone-inter 21 --deadzone-intra 11 --cqm flat --threads auto --sar 1:1 --qpfile "
               "GENERATED_QP_FILE --deblock 0:0 --non-deterministic --colormatrix bt470bg --stats "
               "/work-temp/film.stats --output-csp i420 --fps 25000/1000 --demuxer y4m --output "
               "/work-temp/film.264 -"};
    // A slow first pass keeps partitions, subme 5 and the real output file. It still loses the VBV
    // limits and the colour matrix, so that edit does not depend on the fast pass.
    QTest::newRow("2-pass bitrate, slow first pass, shortened")
        << Settings{{"encodingTyp", twoPass}, {"bitrate", 800}, {"fast1stPass", false}} << true
        << QStringList{"x264 --pass 1 --slow-firstpass --bitrate 800 --profile high --level 4.1 --direct auto "
               "--sync-lookahead 15 --qcomp 0.5 --partitions i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis "
               "0 --weightp 1 --aq-mode 2 --qpfile GENERATED_QP_FILE --non-deterministic --stats "
               "/work-temp/film.stats --output-csp i420 --fps 25000/1000 --demuxer y4m --output "
               "/work-temp/film.264 -",
                           "x264 --pass 2 --bitrate 800 --profile high --level 4.1 --direct auto --sync-lookahead 15 --qcomp "
               "0.5 --partitions i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis 0 --weightp 1 --aq-mode 2 "
               "--vbv-maxrate 62500 --vbv-bufsize 78125 --qpfile GENERATED_QP_FILE --non-deterministic "
               "--colormatrix bt470bg --stats /work-temp/film.stats --output-csp i420 --fps 25000/1000 --demuxer "
               "y4m --output /work-temp/film.264 -"};
    // The bitrate is 1500, the value loneSlowFirstPass also gets without setting one. The row
    // leaves fast1stPass alone, and its first call goes to the null device, so the fast pass is
    // the model's default.
    QTest::newRow("target size")
        << Settings{{"encodingTyp", twoPass}, {"preferTargetSize", true}, {"targetSize", 1.0}} << true
        << QStringList{"x264 --pass 1 --bitrate 1500 --profile high --level 4.1 --direct auto --sync-lookahead 15 "
               "--qcomp 0.5 --weightp 1 --aq-mode 2 --qpfile GENERATED_QP_FILE --non-deterministic --stats "
               "/work-temp/film.stats --output-csp i420 --fps 25000/1000 --demuxer y4m --output /dev/null -",
                           "x264 --pass 2 --bitrate 1500 --profile high --level 4.1 --direct auto --sync-lookahead 15 "
               "--qcomp 0.5 --partitions i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis 0 --weightp 1 "
               "--aq-mode 2 --vbv-maxrate 62500 --vbv-bufsize 78125 --qpfile GENERATED_QP_FILE "
               "--non-deterministic --colormatrix bt470bg --stats /work-temp/film.stats --output-csp i420 --fps "
               "25000/1000 --demuxer y4m --output /work-temp/film.264 -"};
    // Raw input replaces --demuxer y4m by --input-res, since the frames do not tell their own
    // size. Interlacing brings --tff and --nal-hrd vbr and turns weightp to 0.
    QTest::newRow("interlaced, raw input")
        << Settings{{"encodingTyp", crf}, {"interlaced", true}} << false
        << QStringList{"x264 --crf 18 --profile high --level 4.1 --sync-lookahead 15 --qcomp 0.5 --tff --nal-hrd vbr "
               "--partitions i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis 0 --weightp 0 --aq-mode 2 "
               "--vbv-maxrate 62500 --vbv-bufsize 78125 --qpfile GENERATED_QP_FILE --non-deterministic "
               "--colormatrix bt470bg --output-csp i420 --fps 25000/1000 --input-res 128x96 --output "
               "/work-temp/film.264 -"};
    // The device choice tightens the call: keyint 50, strict b-pyramid, four slices, and VBV
    // values of 40000 and 30000 where level 4.1 alone gives 62500 and 78125.
    QTest::newRow("Blu-ray/AVCHD")
        << Settings{{"encodingTyp", crf}, {"hardwareRestriction", true}, {"hardwareValue", "Blu-ray/AVCHD"}}
        << true
        << QStringList{"x264 --crf 18 --profile high --level 4.1 --bluray-compat --keyint 50 --b-pyramid strict --direct "
               "auto --qcomp 0.5 --slices 4 --partitions i4x4,p8x8,b8x8 --no-fast-pskip --mvrange 511 --subme 5 "
               "--trellis 0 --weightp 1 --aq-mode 2 --vbv-maxrate 40000 --vbv-bufsize 30000 --qpfile "
               "GENERATED_QP_FILE --non-deterministic --colorprim undef --transfer undef --colormatrix bt470bg "
               "--output-csp i420 --fps 25000/1000 --demuxer y4m --output /work-temp/film.264 -"};
    // Two more bits raise the highest quantizer by 6 each, from 69 to 81. The VBV values follow
    // the profile: level 4.1 allows 50000, times 1.25 for High is 62500 and times 3 for High10 is
    // 150000.
    QTest::newRow("10 bit, shortened")
        << Settings{{"encodingTyp", crf}, {"avcProfile", "High10"}, {"bitDepth", "10-bit"}} << true
        << QStringList{"x264 --output-depth 10 --crf 18 --profile high10 --level 4.1 --direct auto --sync-lookahead 15 "
               "--qcomp 0.5 --qpmax 81 --partitions i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis 0 "
               "--weightp 1 --aq-mode 2 --vbv-maxrate 150000 --vbv-bufsize 187500 --qpfile GENERATED_QP_FILE "
               "--non-deterministic --colormatrix bt470bg --output-csp i420 --fps 25000/1000 --demuxer y4m "
               "--output /work-temp/film.264 -"};
    QTest::newRow("10 bit, long")
        << longCalls + Settings{{"encodingTyp", crf}, {"avcProfile", "High10"}, {"bitDepth", "10-bit"}} << true
        << QStringList{"x264 --output-depth 10 --crf 18 --profile high10 --level 4.1 --ref 3 --keyint 250 --min-keyint 0 "
               "--scenecut 40 --bframes 3 --b-bias 0 --b-pyramid normal --direct auto --b-adapt 1 "
               "--sync-lookahead 15 --cplxblur 20 --qcomp 0.5 --qblur 0.5 --mbtree --rc-lookahead 40 --ipratio "
               "1.4 --pbratio 1.3 --chroma-qp-offset 0 --qpmin 0 --qpmax 81 --qpstep 4 --partitions "
               "i4x4,p8x8,b8x8 --8x8dct --no-fast-pskip --me hex --merange 16 --mvrange -1 --subme 5 --cabac "
               "--trellis 0 --weightp 1 --aq-mode 2 --aq-strength 1 --vbv-maxrate 150000 --vbv-bufsize 187500 --nr 0 "
               "--deadzone-inter 21 --deadzone-intra 11 --cqm flat --threads auto --sar 1:1 --qpfile "
               "GENERATED_QP_FILE --deblock 0:0 --non-deterministic --colormatrix bt470bg --output-csp i420 "
               "--fps 25000/1000 --demuxer y4m --output /work-temp/film.264 -"};
    QTest::newRow("baseline, level 3.0, average bitrate")
        << Settings{{"encodingTyp", x264RateControlModes.at(3)}, {"avcProfile", "Base"}, {"avcLevel", "3.0"},
                    {"bitrate", 500}}
        << true
        << QStringList{"x264 --bitrate 500 --profile baseline --level 3.0 --ratetol 2 --qcomp 0.5 --partitions "
               "i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis 0 --weightp 1 --aq-mode 2 --vbv-maxrate 500 "
               "--vbv-bufsize 10000 --qpfile GENERATED_QP_FILE --non-deterministic --colormatrix bt470bg "
               "--output-csp i420 --fps 25000/1000 --demuxer y4m --output /work-temp/film.264 -"};
    // With a constant quantizer there is no rate to control, so --qcomp, --aq-mode and the VBV
    // options are not expected. The list has no --level either, although the row sets one.
    QTest::newRow("main, level 4.0, constant quantizer, raw input")
        << Settings{{"encodingTyp", x264RateControlModes.at(5)}, {"avcProfile", "Main"}, {"avcLevel", "4.0"}}
        << false
        << QStringList{"x264 --qp 18 --profile main --direct auto --sync-lookahead 15 --partitions i4x4,p8x8,b8x8 "
               "--no-fast-pskip --subme 5 --trellis 0 --weightp 1 --qpfile GENERATED_QP_FILE --non-deterministic "
               "--colormatrix bt470bg --output-csp i420 --fps 25000/1000 --input-res 128x96 --output "
               "/work-temp/film.264 -"};
    // The addition goes in just before --output. --ref then appears twice, 3 from the model and 16
    // from the user, and x264 takes the last.
    QTest::newRow("additions at the end, long")
        << longCalls + Settings{{"encodingTyp", crf}, {"commandLineAddition", "--colorprim bt709 --ref 16"},
                                {"insertClAt", "End"}}
        << true
        << QStringList{"x264 --crf 18 --profile high --level 4.1 --ref 3 --keyint 250 --min-keyint 0 --scenecut 40 "
               "--bframes 3 --b-bias 0 --b-pyramid normal --direct auto --b-adapt 1 --sync-lookahead 15 "
               "--cplxblur 20 --qcomp 0.5 --qblur 0.5 --mbtree --rc-lookahead 40 --ipratio 1.4 --pbratio 1.3 "
               "--chroma-qp-offset 0 --qpmin 0 --qpmax 69 --qpstep 4 --partitions i4x4,p8x8,b8x8 --8x8dct "
               "--no-fast-pskip --me hex --merange 16 --mvrange -1 --subme 5 --cabac --trellis 0 --weightp 1 "
               "--aq-mode 2 --aq-strength 1 --vbv-maxrate 62500 --vbv-bufsize 78125 --nr 0 --deadzone-inter 21 --deadzone-intra "
               "11 --cqm flat --threads auto --sar 1:1 --qpfile GENERATED_QP_FILE --deblock 0:0 "
               "--non-deterministic --colormatrix bt470bg --output-csp i420 --fps 25000/1000 --demuxer y4m "
               "--colorprim bt709 --ref 16 --output /work-temp/film.264 -"};
    // The small input fits level 2.0, and the VBV values shrink with it: 2000 for the level times
    // 1.25 for the High profile gives 2500.
    QTest::newRow("level minimised for the input")
        << Settings{{"encodingTyp", crf}, {"minimizeAvcLevel", true}} << true
        << QStringList{"x264 --crf 18 --profile high --level 2.0 --direct auto --sync-lookahead 15 --qcomp 0.5 "
               "--partitions i4x4,p8x8,b8x8 --no-fast-pskip --subme 5 --trellis 0 --weightp 1 --aq-mode 2 "
               "--vbv-maxrate 2500 --vbv-bufsize 2500 --qpfile GENERATED_QP_FILE --non-deterministic "
               "--colormatrix bt470bg --output-csp i420 --fps 25000/1000 --demuxer y4m --output "
               "/work-temp/film.264 -"};
    // Without a second pass the only product is the statistics file. This is the case in which
    // runPasses finds no stream to read.
    QTest::newRow("lone first pass")
        << Settings{{"encodingTyp", x264RateControlModes.at(1)}, {"bitrate", 800}} << true
        << QStringList{"x264 --pass 1 --bitrate 800 --profile high --level 4.1 --direct auto --sync-lookahead 15 --qcomp "
               "0.5 --weightp 1 --aq-mode 2 --qpfile GENERATED_QP_FILE --non-deterministic --stats "
               "/work-temp/film.stats --output-csp i420 --fps 25000/1000 --demuxer y4m --output /dev/null -"};
}

// Compares the texts first, with fixed folders, then lets runPasses generate the calls again for a
// real folder and encode. A shortened row is encoded a second time in its long form, and both
// streams must report the same settings.
void TestX264Calls::generatedCalls()
{
    QFETCH(Settings, settings);
    QFETCH(bool, y4m);
    QFETCH(QStringList, expected);

    x264Model model;
    // The input's size and rate go in before the row's own settings, so that rules which depend on
    // them, such as the smallest level, already know the input.
    applySettings(model, Settings{{"videoWidth", "128"}, {"videoHeight", "96"}, {"videoFramerate", "25"}} + settings);
    const QStringList calls = generateX264CommandLine(&model, nullptr, QStringLiteral("/videos/film.mkv"),
                                                      QStringLiteral("/work-temp"), false, y4m);
    // QCOMPARE reports only the first differing entry of two lists, so the whole result is printed
    // as well.
    if (calls != expected)
        qWarning().noquote() << "\n" << calls.join(QLatin1Char('\n'));
    QCOMPARE(calls, expected);

    // The same settings run with the real x264, the placeholders replaced as
    // a job replaces them.
    const QString input = y4m ? tinyY4m() : tinyRaw();
    QVERIFY2(!input.isEmpty(), "ffmpeg could not make the frames");
    QString settingsUsed;
    runPasses(model, input, y4m, &settingsUsed);
    // A failed check inside runPasses only leaves that method. Without this test the code would go
    // on with settings that were never filled in.
    if (QTest::currentTestFailed())
        return;

    // A shortened call makes x264 encode with the very settings of the long one.
    if (model.getBool(QStringLiteral("shortenX264CL")) && !settingsUsed.isEmpty()) {
        // Only this one field changes between the two runs, so any difference in the reported
        // settings comes from the shortening.
        model.set(QStringLiteral("shortenX264CL"), QStringLiteral("value"), false);
        QString longSettings;
        runPasses(model, input, y4m, &longSettings);
        QCOMPARE(settingsUsed, longSettings);
    }
}

void TestX264Calls::runPasses(const VidraxModel &model, const QString &input, bool y4m, QString *settingsUsed)
{
    // Each run gets its own folder, removed at the end. Files of an earlier run, such as old
    // statistics, cannot make a later check pass.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    QFile qp(work.filePath(QStringLiteral("keys.qp")));
    QVERIFY(qp.open(QIODevice::WriteOnly));
    // Asks for I-frames at 0 and 3, both within the six frames of the clip, which are numbered 0
    // to 5.
    qp.write("0 I\n3 I\n");
    // Closing writes the buffered lines to disk before x264 opens the file.
    qp.close();
    const QList<QStringList> runs = generateX264Calls(model, nullptr, work.filePath(QStringLiteral("film.mkv")),
                                                      work.path(), false, y4m);
    QVERIFY(!runs.isEmpty());
    // Each call is a copy, so the list stays as generated for the check below. The order must be
    // kept, because the second pass reads the statistics the first one wrote.
    for (QStringList call : runs) {
        // The pattern is anchored at both ends, so only an item that is exactly the placeholder is
        // replaced, not a path that happens to contain it.
        call.replaceInStrings(QRegularExpression(QStringLiteral("^GENERATED_QP_FILE$")), qp.fileName());
        const X264Run run = runX264(call, input);
        QVERIFY2(run.ok, qPrintable(run.report));
    }
    // A fast lone first pass writes only its statistics.
    if (runs.last().at(runs.last().lastIndexOf(QStringLiteral("--output")) + 1) == Platform::nullDevice()) {
        QVERIFY(QFileInfo(work.filePath(QStringLiteral("film.stats"))).size() > 0);
        // An empty text tells the caller that there is no stream, and generatedCalls then skips
        // the comparison with the long call.
        settingsUsed->clear();
    } else {
        // x264 may end well and still leave nothing useful, so the file must have content before
        // its settings are read.
        QVERIFY(QFileInfo(work.filePath(QStringLiteral("film.264"))).size() > 0);
        *settingsUsed = x264StreamOptions(work.filePath(QStringLiteral("film.264")));
        // An empty text is kept for the case without a stream, so here it has to be a failure;
        // otherwise the caller would silently skip its comparison.
        QVERIFY(!settingsUsed->isEmpty());
    }
}

// No widgets are used, so an application object without a display is enough. It is still needed
// for the event loop that delivers the process signals.
QTEST_GUILESS_MAIN(TestX264Calls)
#include "tst_x264calls.moc"
