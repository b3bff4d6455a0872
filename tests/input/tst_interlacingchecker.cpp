// The interlacing and telecine checker: its two mplayer pullup passes on
// clips made at test time, the mplayer command lines it builds, and how every
// check ends (tests named "FakeTool" put the fake tool in mplayer's place to
// inject output and faults).

#include "AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "input/interlacing/InterlacingChecker.h"

#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A container with one video stream, as the input tab hands it over.
struct Source {
    ContainerNode container;
    // Kept as a plain pointer to the node inside the container, so that a test can still change
    // the stream after construction. The DVD test sets a title name through it.
    StreamNode *stream;

    // Container and stream start out with the same input text. A test that needs them to differ
    // changes the container afterwards, and the stream keeps the text given here.
    Source(const QString &input, const QString &length, const QString &type = QStringLiteral("File"))
    {
        container.setType(type);
        container.setInput(input);
        stream = new StreamNode(&container, input);
        auto *info = new DataNode(QStringLiteral("VideoID"), QStringLiteral("0"));
        // Only a null text leaves the node out, which stands for a source of unknown length. An
        // empty but non-null text would still add a Length node with nothing in it.
        if (!length.isNull())
            new DataNode(QStringLiteral("Length"), length, info);
        stream->setData(QStringLiteral("Video"), info);
        container.addStream(stream);
    }
    void add(const QString &name, const QString &value)
    {
        stream->addString(name, value);
    }
};

// The order of the members matters. The spy needs the address of a finished checker, so it comes
// after it, and the global data is declared first so that it outlives the checker that was given a
// pointer to it.
struct Checker {
    GlobalDataModel global;
    InterlacingChecker checker{nullptr};
    QSignalSpy finished{&checker, &InterlacingChecker::finished};
    std::unique_ptr<Source> source;

    // The frame count stays 0 in tests that do not care how much mplayer prints. A positive count
    // is measured against the lines of pass 1 and can end the check early, as
    // tooLittleOutputFakeTool() shows.
    explicit Checker(const QString &mplayer, int frames = 0)
    {
        global.setValue(QStringLiteral("mplayer"), mplayer);
        checker.setGlobalData(&global);
        checker.setFrameRate(25.0);
        checker.setFrameCount(frames);
    }

    // Makes the source the current container.
    Source &watch(const QString &input, const QString &length, const QString &type = QStringLiteral("File"))
    {
        // Assigning destroys the previous source before the checker learns of the new container,
        // so call this only between checks, never while one is running.
        source = std::make_unique<Source>(input, length, type);
        checker.setCurrentContainer(&source->container);
        return *source;
    }

    // Runs one check to its end; the result, or a null text when finished()
    // did not come exactly once.
    QString run(double percentage = 100, const QString &delay = QString(), int timeoutMs = 30000)
    {
        // The spy gathers signals over its whole life. Without this, the second check of a test
        // would see two signals and count as failed.
        finished.clear();
        checker.analyse(percentage, delay);
        // Both conditions belong together: the signal has to arrive once, and the checker has to
        // be idle again by then, so that a following analyse() is not refused.
        if (waitForFinished(finished, timeoutMs) != 1 || checker.isRunning())
            return QString();
        const QString result = finished.at(0).at(0).toString();
        return result.isNull() ? QStringLiteral("") : result;
    }
};

// Searches the PATH and gives an empty text when nothing is found. The callers turn that into a
// failure instead of skipping, so a machine without mplayer does not pass unnoticed.
QString checkerMplayer()
{
    return QStandardPaths::findExecutable(QStringLiteral("mplayer"));
}

// Pullup lines of one pass: `count` field groups with the given affinity.
QString pullupLines(int count, const QString &affinity, const QString &duration = QStringLiteral("2"))
{
    QString lines;
    // Each group is three printed lines: affinity, breaks and duration. The line total is
    // therefore three times `count`, and 20 groups give the 60 that later shows up as the divisor
    // in the report. The word "out" is the fake tool's command to print the rest as one line and
    // does not reach the checker.
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("out affinity: %1\nout breaks:   .0..1..2..3.\nout duration: %2    \n")
                     .arg(affinity, duration);
    return lines;
}

// Pass 1 sees combed fields, pass 2 (behind the blend) clean ones.
QString interlacedScenario()
{
    // Only pass 2 carries "pp=lb,pullup" among its arguments, so it gets the matching section,
    // while pass 1 with its plain "pullup" falls through to the default one. Light affinity on 20
    // of 60 lines, 33%, drops to none, which yields "interlaced (5)".
    return QStringLiteral("[match pp=lb,pullup]\n") + pullupLines(20, QStringLiteral(".0..1..2..3."))
           + QStringLiteral("[default]\n") + pullupLines(20, QStringLiteral(".0+.1..2..3."));
}

// The arguments of pass 1: the fixed ones around the input's own.
QStringList passArguments(const QStringList &inputArguments)
{
    // The filter has to stay the last argument: commandLinesFakeTool() cuts off exactly that one
    // to compare the two passes.
    return QStringList{"-noframedrop", "-lavdopts", "threads=2", "-speed", "100", "-v"} + inputArguments
           + QStringList{"-nosound", "-vo", "null", "-ao", "null", "-nosub", "-vf", "pullup"};
}

} // namespace

// Qt Test pairs a slot with its rows by name, so a test and its "_data" slot have to be renamed
// together. The slots run in the order in which they are declared.
class TestInterlacingChecker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void realMplayerPasses_data();
    void realMplayerPasses();
    void realMplayerOnMissingInput();
    void commandLinesFakeTool_data();
    void commandLinesFakeTool();
    void dvdCommandLinesFakeTool_data();
    void dvdCommandLinesFakeTool();
    void verdictFromBothPassesFakeTool();
    void failuresEndTheCheckFakeTool_data();
    void failuresEndTheCheckFakeTool();
    void mplayerThatCannotStartFakeTool();
    void nameWithLineBreakIsRefusedFakeTool();
    void missingMplayer_data();
    void missingMplayer();
    void withoutContainer();
    void tooLittleOutputFakeTool();
    void stretchWithoutAffinityFakeTool();
    void callWhileRunningFakeTool();
    void linesSplitBetweenReadsFakeTool();
    void progressTitlesFakeTool_data();
    void progressTitlesFakeTool();
};

void TestInterlacingChecker::initTestCase()
{
    loadResources();
}

// The two scrolling clips move at the same speed: 0.01 of the width per picture at 50 pictures a
// second equals 0.02 at 25. They differ in their field structure, so a wrong verdict on one of
// them cannot be put down to faster motion.
void TestInterlacingChecker::realMplayerPasses_data()
{
    QTest::addColumn<QString>("clip");
    // Only the beginning of the verdict is compared, because the checker may add the number of the
    // rule that decided, as in "interlaced (5)". Which rule fires on a real clip is left open
    // here.
    QTest::addColumn<QString>("verdictStart");
    QTest::newRow("progressive") << TestMedia::mkvClip() << "progressive";
    // Each frame woven from two fields 1/50 s apart, the stream stating top
    // field first (mplayer pairs the fields in the order the stream states).
    QTest::newRow("interlaced test clip") << TestMedia::interlacedClip() << "interlaced";
    // Fields 1/50 s apart of a picture that moves as a whole, so that every
    // frame is combed; without "-top 1" this stream states bottom field
    // first, and the combing alone still tells it interlaced.
    QTest::newRow("interlaced") << TestMedia::makeClip(QStringLiteral("interlacedscroll.mkv"),
                                                       {"-f", "lavfi", "-i",
                                                        "testsrc2=size=320x240:rate=50,scroll=h=0.01,"
                                                        "interlace=scan=tff:lowpass=off",
                                                        "-t", "2", "-c:v", "libx264", "-preset", "ultrafast", "-crf",
                                                        "12", "-pix_fmt", "yuv420p", "-g", "25", "-flags",
                                                        "+ildct+ilme", "-x264-params", "tff=1", "-field_order", "tt"})
                                << "interlaced";
    // The same moving picture, progressive.
    QTest::newRow("progressive, moving") << TestMedia::makeClip(QStringLiteral("progressivescroll.mkv"),
                                                                {"-f", "lavfi", "-i",
                                                                 "testsrc2=size=320x240:rate=25,scroll=h=0.02", "-t",
                                                                 "2", "-c:v", "libx264", "-preset", "ultrafast",
                                                                 "-crf", "12", "-pix_fmt", "yuv420p", "-g", "25"})
                                         << "progressive";
}

void TestInterlacingChecker::realMplayerPasses()
{
    QFETCH(QString, clip);
    QFETCH(QString, verdictStart);
    // An empty path means that the clip was not made. Stopping here keeps a missing ffmpeg from
    // looking like a wrong verdict.
    QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
    const QString mplayer = checkerMplayer();
    QVERIFY2(!mplayer.isEmpty(), "mplayer is not installed (scripts/deps.sh installs it)");

    MessageRecorder messages;
    // 50 frames are the clip's 2 seconds at the 25 frames per second set by the Checker
    // constructor. Pass 1 has to print at least half as many lines or the check ends without pass
    // 2.
    Checker check(mplayer, 50);
    check.watch(clip, QStringLiteral("2"));
    const QString result = check.run();
    // On a mismatch the whole calculation is printed along with the verdict, since the bare
    // verdict does not tell which percentage led to it.
    QVERIFY2(result.startsWith(verdictStart),
             qPrintable(result + QStringLiteral("\n") + messages.containing(ANALYSIS, "calculation").join("\n")));
    // One such message belongs to each pass, so two of them prove that the verdict rests on both
    // passes and not on an early end after the first.
    QCOMPARE(messages.containing(LOG, QStringLiteral("interlaced analysis pass")).size(), 2);
    QVERIFY(messages.texts(ERROR).isEmpty());
}

void TestInterlacingChecker::realMplayerOnMissingInput()
{
    const QString mplayer = checkerMplayer();
    QVERIFY2(!mplayer.isEmpty(), "mplayer is not installed (scripts/deps.sh installs it)");
    QTemporaryDir folder;
    // mplayer ends with exit code 0 here too, but prints no filter line: that
    // is no progressive source but a failed check.
    Checker check(mplayer, 50);
    // The folder is new and stays empty, so the file is certain not to exist. Length and frame
    // count are still given, which leaves the unreadable input as the only thing wrong.
    check.watch(folder.filePath(QStringLiteral("missing.mkv")), QStringLiteral("2"));
    MessageRecorder messages;
    QCOMPARE(check.run(), QStringLiteral(""));
    QCOMPARE(messages.containing(ERROR, QStringLiteral("printed no pullup filter line in pass 1")).size(), 1);
}

// The lists hold just the part of the command line that depends on the input; passArguments() puts
// the fixed part around it. None of the paths has to exist, because the fake tool prints its
// scenario whatever it is called with.
void TestInterlacingChecker::commandLinesFakeTool_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("length");
    QTest::addColumn<double>("percentage");
    QTest::addColumn<QString>("delay");
    QTest::addColumn<QStringList>("middle"); // demuxer options before the input
    QTest::addColumn<QStringList>("end");    // options after the input, before "-nosound"

    const QString mkv = QStringLiteral("/media/clip.mkv");
    // Matroska is the one type in this table that needs a further switch besides its demuxer,
    // hence a list shared by all the mkv rows.
    const QStringList mkvDemuxer{"-demuxer", "mkv", "-nocorrect-pts"};
    QTest::newRow("whole input") << mkv << "3600" << 100.0 << "" << mkvDemuxer << QStringList();
    // Half of 3600 s is 1800 s, and the expected end position lies one second behind that.
    QTest::newRow("half an hour") << mkv << "3600" << 50.0 << "" << mkvDemuxer << QStringList{"-endpos", "1801"};
    // The length may come as plain seconds or as a clock time. "01:00:00" has to give the same
    // 1801 as "3600" does.
    QTest::newRow("half an hour, clock length")
        << mkv << "01:00:00" << 50.0 << "" << mkvDemuxer << QStringList{"-endpos", "1801"};
    // A stream that starts late needs a later end position, or less of it would be analysed: the
    // delay "2500" moves the end from 1801 to 1803.
    QTest::newRow("late stream") << mkv << "3600" << 50.0 << "2500" << mkvDemuxer << QStringList{"-endpos", "1803"};
    // A negative delay does not shorten the stretch by its full amount: "-2000" still ends at
    // 1800, half the length, and not two seconds before that.
    QTest::newRow("early stream") << mkv << "3600" << 50.0 << "-2000" << mkvDemuxer
                                  << QStringList{"-endpos", "1800"};
    // 5% of 150 s would be a stretch of 7.5 s. No end position is expected for it, so the whole
    // input is read.
    QTest::newRow("short stretch") << mkv << "150" << 5.0 << "" << mkvDemuxer << QStringList();
    // Here the half would be 50 s, again with no end position. Together with the row before, this
    // holds the rule that a short stretch is widened to the whole input.
    QTest::newRow("short input") << mkv << "100" << 50.0 << "" << mkvDemuxer << QStringList();
    // Zero percent does not mean an empty stretch; the command line is the same as for the whole
    // input.
    QTest::newRow("percentage 0") << mkv << "3600" << 0.0 << "" << mkvDemuxer << QStringList();
    // The capital letters are deliberate, here and in the sfd row: the file extension has to be
    // recognised whatever its case.
    QTest::newRow("mp4") << "/media/clip.MP4" << "10" << 100.0 << "" << QStringList{"-demuxer", "mov"}
                         << QStringList();
    QTest::newRow("ogg") << "/media/clip.ogv" << "10" << 100.0 << "" << QStringList{"-demuxer", "ogg"}
                         << QStringList();
    QTest::newRow("sfd") << "/media/clip.SFD" << "10" << 100.0 << "" << QStringList{"-demuxer", "lavf"}
                         << QStringList();
    // An extension without a demuxer of its own adds no option at all, which leaves the choice to
    // mplayer. The rows below use this to look at the name alone.
    QTest::newRow("avi") << "/media/clip.avi" << "10" << 100.0 << "" << QStringList() << QStringList();
    // A name is one argument whatever it holds; it never reads as an option.
    QTest::newRow("odd name") << "/media/-vf x \"a\" $(b).avi" << "10" << 100.0 << "" << QStringList()
                              << QStringList();
    QTest::newRow("name in quotes") << "/media/\"quoted\"" << "10" << 100.0 << "" << QStringList() << QStringList();
    // "link/.." leads where the link's target lies: the path is not cleaned.
    QTest::newRow("path through a link") << "/media/link/../clip.avi" << "10" << 100.0 << "" << QStringList()
                                         << QStringList();
}

void TestInterlacingChecker::commandLinesFakeTool()
{
    QFETCH(QString, input);
    QFETCH(QString, length);
    QFETCH(double, percentage);
    QFETCH(QString, delay);
    QFETCH(QStringList, middle);
    QFETCH(QStringList, end);

    FakeTool mplayer(QStringLiteral("mplayer"), interlacedScenario());
    VERIFY_FAKE_TOOL(mplayer);
    Checker check(mplayer.path());
    check.watch(input, length);
    // The verdict itself does not matter here. A non-empty one shows that the check ran to its
    // end, so that both command lines are there to be compared.
    QVERIFY(!check.run(percentage, delay).isEmpty());

    const auto calls = mplayer.invocations();
    QCOMPARE(calls.size(), 2);
    // Whole lists are compared, which fixes the order too. The demuxer options have to stand
    // before the input and the end position behind it.
    QCOMPARE(calls.at(0).arguments, passArguments(middle + QStringList{input} + end));
    // Both passes have to read the same stretch in the same way, or differences between their
    // statistics would not come from the blend filter. All but the last argument must therefore
    // match.
    QCOMPARE(calls.at(1).arguments.mid(0, calls.at(1).arguments.size() - 1),
             calls.at(0).arguments.mid(0, calls.at(0).arguments.size() - 1));
    QCOMPARE(calls.at(1).arguments.last(), QStringLiteral("pp=lb,pullup"));
}

void TestInterlacingChecker::dvdCommandLinesFakeTool_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<bool>("dvdNav");
    QTest::addColumn<QStringList>("middle");
    // Angle 1 adds no option, being the one mplayer plays anyway; "-dvdangle" is expected from
    // angle 2 on.
    QTest::newRow("angle 1") << 1 << false << QStringList{"dvd://2", "-dvd-device", "/discs/MOVIE"};
    QTest::newRow("angle 2") << 2 << false
                             << QStringList{"dvd://2", "-dvd-device", "/discs/MOVIE", "-dvdangle", "2"};
    // With dvdnav both the address and the demuxer change and the cache is switched off. The
    // device option stays as it is for plain DVD access.
    QTest::newRow("dvdnav") << 0 << true
                            << QStringList{"-nocache", "-demuxer", "lavf", "dvdnav://2", "-dvd-device",
                                           "/discs/MOVIE"};
}

void TestInterlacingChecker::dvdCommandLinesFakeTool()
{
    QFETCH(int, angle);
    QFETCH(bool, dvdNav);
    QFETCH(QStringList, middle);

    FakeTool mplayer(QStringLiteral("mplayer"), interlacedScenario());
    VERIFY_FAKE_TOOL(mplayer);
    Source source(QStringLiteral("/discs/MOVIE"), QStringLiteral("1200"), QStringLiteral("DVD"));
    // From here on the disc path survives only in the stream. The "-dvd-device" argument therefore
    // has to come from there, while the log message names the container's input, "Title_2".
    source.container.setInput(QStringLiteral("Title_2"));
    source.stream->setTitleName(QStringLiteral("Title_02"));
    Checker check(mplayer.path());
    check.global.setValue(QStringLiteral("currentAngle"), angle);
    check.global.setValue(QStringLiteral("dvdNavInsteadOfDVD"), dvdNav);
    check.checker.setCurrentContainer(&source.container);

    MessageRecorder messages;
    QVERIFY(!check.run().isEmpty());
    const auto calls = mplayer.invocations();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).arguments, passArguments(middle));
    // value(0) gives an empty text when no message matched, so a missing message fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(messages.containing(LOG | TITLE, "starting interlaced analyse").value(0),
             QStringLiteral(" starting interlaced analyse pass 1 (100% <> 1200s) of Title_2"));
}

void TestInterlacingChecker::verdictFromBothPassesFakeTool()
{
    FakeTool mplayer(QStringLiteral("mplayer"), interlacedScenario());
    VERIFY_FAKE_TOOL(mplayer);
    // The 60 lines of the scenario lie well above half of these 40 frames, so pass 2 is run. The
    // report still divides by the 60 printed lines and not by the frame count.
    Checker check(mplayer.path(), 40);
    check.watch(QStringLiteral("/media/clip.mkv"), QStringLiteral("2"));

    MessageRecorder messages;
    // Pass 1: light affinity at 0 on every line; pass 2: none, strong at 0.
    QCOMPARE(check.run(), QStringLiteral("interlaced (5)"));
    // The search text includes the line break behind the heading, so only a message that goes on
    // with the calculation itself is counted.
    const QStringList reports = messages.containing(ANALYSIS, QStringLiteral("Interlacing check calculation:\r\n"));
    QCOMPARE(reports.size(), 1);
    QVERIFY(reports.at(0).contains(QStringLiteral("first light affinity (0+) 0->1 : 20 of 60 (33%)")));
    QVERIFY(reports.at(0).endsWith(QStringLiteral(" => interlaced (5)")));
    QCOMPARE(messages.containing(LOG, QStringLiteral("interlaced analysis pass 2 finished after")).size(), 1);
    // The second check reads the same stream again from the start.
    QCOMPARE(check.run(), QStringLiteral("interlaced (5)"));
    // Two passes for each of the two checks. Statistics left over from the first check would also
    // have changed the second verdict above.
    QCOMPARE(mplayer.invocations().size(), 4);
}

// The calls column tells how far the check came: 1 when pass 1 already failed and pass 2 must not
// start, 2 when the failure came in pass 2. Crashes are reported as LOG messages, the other
// failures as ERROR.
void TestInterlacingChecker::failuresEndTheCheckFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<int>("calls");
    QTest::addColumn<MessageTypes>("type");
    QTest::addColumn<QString>("message");

    // Valid pullup lines, put in front of a failure to show that usable output does not rescue a
    // check that ends badly.
    const QString lines = pullupLines(5, QStringLiteral(".0++1..2+.3."));
    QTest::newRow("crash") << "crash SEGV\n" << 1 << MessageTypes(LOG) << "interlaced checker crashed error code";
    // Pass 1 prints good lines and ends normally here. Its statistics alone must not lead to a
    // verdict.
    QTest::newRow("crash in pass 2") << QStringLiteral("[match pp=lb]\ncrash ABRT\n[default]\n") + lines << 2
                                     << MessageTypes(LOG) << "interlaced checker crashed error code";
    QTest::newRow("hang") << "hang\n" << 1 << MessageTypes(ERROR) << "mplayer printed nothing for %1 seconds";
    // The limit applies to silence, not to the whole run: mplayer has already printed fifteen
    // lines when it stops talking.
    QTest::newRow("hang after output") << lines + QStringLiteral("hang\n") << 1 << MessageTypes(ERROR)
                                       << "mplayer printed nothing for %1 seconds";
    QTest::newRow("garbage") << "garbage 20000\n" << 1 << MessageTypes(ERROR) << "printed no pullup filter line";
    // The exit code counts even though all lines arrived. A code of 0 is no proof of success
    // either, as realMplayerOnMissingInput() shows.
    QTest::newRow("error exit") << lines + QStringLiteral("exit 1\n") << 1 << MessageTypes(ERROR)
                                << "mplayer ended with exit code 1";
}

void TestInterlacingChecker::failuresEndTheCheckFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(int, calls);
    QFETCH(MessageTypes, type);
    QFETCH(QString, message);

    FakeTool mplayer(QStringLiteral("mplayer"), scenario);
    VERIFY_FAKE_TOOL(mplayer);
    Checker check(mplayer.path());
    check.watch(QStringLiteral("/media/clip.mkv"), QStringLiteral("2"));
    // Scaled, or a tool on a loaded machine counts as hung before it speaks.
    const int silenceLimit = TestTimeouts::ms(700);
    check.checker.setTimeout(silenceLimit);
    // Only the hang rows carry the placeholder. The limit is set in milliseconds but reported in
    // seconds, so an unscaled 700 is expected as "0.7".
    if (message.contains(QLatin1String("%1")))
        message = message.arg(QString::number(silenceLimit / 1000.0));

    MessageRecorder messages;
    // A failed check gives no verdict.
    QCOMPARE(check.run(), QStringLiteral(""));
    // Checks that a failure in pass 1 keeps pass 2 from being started.
    QCOMPARE(mplayer.invocations().size(), calls);
    QVERIFY2(!messages.containing(type, message).isEmpty(), qPrintable(messages.texts(ERROR | LOG).join("\n")));
    QCOMPARE(messages.texts(TITLE).last(), QString()); // the title is cleared

    // The next check starts afresh (with room for a slow start on a busy
    // machine: the short limit was only there to end the hang quickly).
    QVERIFY(mplayer.setScenario(interlacedScenario()));
    check.checker.setTimeout(TestTimeouts::ms(30000));
    // Uses the same checker object on purpose: neither half-read output nor partial counts of the
    // failed check may leak into this verdict.
    QCOMPARE(check.run(), QStringLiteral("interlaced (5)"));
}

void TestInterlacingChecker::mplayerThatCannotStartFakeTool()
{
    // An executable file the system cannot run.
    QTemporaryDir folder;
    // The file exists and may be executed, so it gets past a check for a missing tool. The error
    // has to come from the attempt to start it.
    const QString path = folder.filePath(QStringLiteral("mplayer"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x01\x02 not a program");
    // Closing writes the buffered bytes out and releases the file before it is run. A file still
    // open for writing could fail to start for that reason instead.
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    Checker check(path);
    check.watch(QStringLiteral("/media/clip.mkv"), QStringLiteral("2"));
    // Makes sure that the checker is working with the broken file and not with an mplayer found
    // elsewhere, which would make the expected error meaningless.
    QCOMPARE(check.global.getString(QStringLiteral("mplayer")), path);
    MessageRecorder messages;
    QCOMPARE(check.run(), QStringLiteral(""));
    QCOMPARE(messages.containing(ERROR, QStringLiteral("could not start mplayer")).size(), 1);
}

void TestInterlacingChecker::nameWithLineBreakIsRefusedFakeTool()
{
    FakeTool mplayer(QStringLiteral("mplayer"), interlacedScenario());
    VERIFY_FAKE_TOOL(mplayer);
    Checker check(mplayer.path());
    // Unlike the blanks, quotes and dashes of the "odd name" row, a line break in the name is not
    // passed on.
    check.watch(QStringLiteral("/media/one\n-vf x.mkv"), QStringLiteral("2"));
    MessageRecorder messages;
    QCOMPARE(check.run(), QStringLiteral(""));
    // The refusal comes before anything is started, which is also why no title may have been
    // shown.
    QCOMPARE(mplayer.invocations().size(), 0);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("The interlacing check cannot call mplayer: ")).size(), 1);
    QVERIFY(messages.texts(TITLE).isEmpty());
}

void TestInterlacingChecker::missingMplayer_data()
{
    QTest::addColumn<bool>("setButRemoved");
    QTest::addColumn<QString>("message");
    QTest::newRow("not set") << false << "InterlacingChecker was called, but mplayer is missing!";
    QTest::newRow("removed") << true << "MplayerAnalyser: mplayer does not exist at ";
}

void TestInterlacingChecker::missingMplayer()
{
    QFETCH(bool, setButRemoved);
    QFETCH(QString, message);

    // Held by pointer so that the tool can be taken away in the middle of the test, after its path
    // has been handed to the checker.
    auto fake = std::make_unique<FakeTool>(QStringLiteral("mplayer"), interlacedScenario());
    VERIFY_FAKE_TOOL(*fake);
    Checker check(setButRemoved ? fake->path() : QString());
    check.watch(QStringLiteral("/media/clip.mkv"), QStringLiteral("2"));
    // Must come after the checker has been given the path. In the "removed" row the setting now
    // names a file that is gone; in the "not set" row this changes nothing for the checker.
    fake.reset();

    MessageRecorder messages;
    // Called directly and not through run(), because no event loop may be needed: finished() has
    // to be emitted before analyse() returns, and the count is read right after it.
    check.checker.analyse(100, QString());
    // Ends at once, without a pass.
    QCOMPARE(check.finished.count(), 1);
    QCOMPARE(check.finished.at(0).at(0).toString(), QString());
    QVERIFY(!check.checker.isRunning());
    QCOMPARE(messages.containing(ERROR, message).size(), 1);
    QVERIFY(messages.containing(LOG, QStringLiteral("starting interlaced analyse")).isEmpty());
}

void TestInterlacingChecker::withoutContainer()
{
    // The braces are needed. With parentheses, C++ would read this line as the declaration of a
    // function and no checker would be created.
    Checker check{QString()};
    check.checker.analyse(50, QStringLiteral("0"));
    QCOMPARE(check.finished.count(), 1);
    QCOMPARE(check.finished.at(0).at(0).toString(), QString());

    // A container without a video stream cannot be checked either.
    ContainerNode empty;
    check.checker.setCurrentContainer(&empty);
    check.checker.analyse(50, QStringLiteral("0"));
    // The spy is not cleared in between, so 2 stands for one signal from each of the two calls.
    QCOMPARE(check.finished.count(), 2);
}

void TestInterlacingChecker::tooLittleOutputFakeTool()
{
    FakeTool mplayer(QStringLiteral("mplayer"), pullupLines(10, QStringLiteral(".0++1..2+.3.")));
    VERIFY_FAKE_TOOL(mplayer);
    // 30 lines for 100 frames: fewer than half.
    Checker check(mplayer.path(), 100);
    check.watch(QStringLiteral("/media/clip.mkv"), QStringLiteral("20"));
    MessageRecorder messages;
    QCOMPARE(check.run(), QStringLiteral("progressive"));
    // The check stops after pass 1 here and still gives a verdict. This differs from the failures
    // above, which end with an empty text.
    QCOMPARE(mplayer.invocations().size(), 1);
    QCOMPARE(messages.containing(LOG, QStringLiteral("Mplayer had problems analyzing the source")).size(), 1);

    // Enough lines when the frame count is lower.
    check.checker.setFrameCount(60);
    // 30 lines are exactly half of 60 frames, and that is enough: the limit is "fewer than half".
    // Pass 2 runs this time, which brings the total from 1 to 3 calls.
    QCOMPARE(check.run(), QStringLiteral("progressive"));
    QCOMPARE(mplayer.invocations().size(), 3);
}

void TestInterlacingChecker::stretchWithoutAffinityFakeTool()
{
    // Only a stretch is analysed: too few lines do not end the check, and
    // lines without affinity count as empty statistics.
    FakeTool mplayer(QStringLiteral("mplayer"), QStringLiteral("out breaks: .0..1..2..3.\nout duration: 2\n"));
    VERIFY_FAKE_TOOL(mplayer);
    // 90000 frames are the full 3600 s at 25 frames per second. Two printed lines are far below
    // half of that, and even far below half of the 9000 frames in the 10% stretch.
    Checker check(mplayer.path(), 90000);
    check.watch(QStringLiteral("/media/clip.mkv"), QStringLiteral("3600"));
    MessageRecorder messages;
    QCOMPARE(check.run(10), QStringLiteral("progressive"));
    // The second call proves that the comparison with the frame count was left out for a stretch.
    QCOMPARE(mplayer.invocations().size(), 2);
    QVERIFY(messages.containing(ANALYSIS, QStringLiteral("m_firstAffinity.count(): 0")).size() == 1);
}

void TestInterlacingChecker::callWhileRunningFakeTool()
{
    // The pause stands in the default section, so it is pass 1 that takes at least half a second.
    // This leaves time for the second analyse() to fall into a running check.
    FakeTool mplayer(QStringLiteral("mplayer"),
                     QStringLiteral("[match pp=lb,pullup]\n") + pullupLines(20, QStringLiteral(".0..1..2..3."))
                         + QStringLiteral("[default]\npause 500\n") + pullupLines(20, QStringLiteral(".0+.1..2..3.")));
    VERIFY_FAKE_TOOL(mplayer);
    Checker check(mplayer.path());
    check.watch(QStringLiteral("/media/clip.mkv"), QStringLiteral("2"));
    MessageRecorder messages;

    // run() would wait for the end and clear the spy. Here the calls have to overlap, and both
    // signals have to be kept in order.
    check.checker.analyse(100, QString());
    QVERIFY(check.checker.isRunning());
    check.checker.analyse(100, QString());
    // The refused call ends at once; the running check goes on.
    QCOMPARE(check.finished.count(), 1);
    // The refused call reports first, with an empty result. Whoever listens to finished()
    // therefore has to expect a signal that does not belong to the running check.
    QCOMPARE(check.finished.at(0).at(0).toString(), QString());
    QCOMPARE(messages.containing(ERROR, QStringLiteral("Interlaced checker called while running,...")).size(), 1);
    QVERIFY(check.checker.isRunning());
    // Keeps the event loop turning until the real check has ended, which the plain count
    // comparisons above do not do.
    QTRY_COMPARE_WITH_TIMEOUT(check.finished.count(), 2, TestTimeouts::ms(20000));
    QCOMPARE(check.finished.at(1).at(0).toString(), QStringLiteral("interlaced (5)"));
    // wait() returns false when no further signal comes within 200 ms: the refused call must not
    // cause a late third one.
    QVERIFY(!check.finished.wait(200));
}

void TestInterlacingChecker::linesSplitBetweenReadsFakeTool()
{
    // A line may arrive in two parts; it still counts once and whole.
    const QString pass = QStringLiteral("outraw affin\npause 150\nout ity: .0+.1..2..3.\n"
                                        "outraw breaks:   .0..1\npause 150\nout ..2..3.\nout duration: 2\n");
    FakeTool mplayer(QStringLiteral("mplayer"), pass);
    VERIFY_FAKE_TOOL(mplayer);
    Checker check(mplayer.path());
    check.watch(QStringLiteral("/media/clip.mkv"), QStringLiteral("2"));
    MessageRecorder messages;
    QVERIFY(!check.run().isEmpty());
    const QString report = messages.containing(ANALYSIS, QStringLiteral("calculation")).value(0);
    // The divisor is the real test: the output comes in five parts, and counting the parts as
    // lines would give 5 instead of 3.
    QVERIFY2(report.contains(QStringLiteral("first light affinity (0+) 0->1 : 1 of 3")), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("m_firstBreaks.count(): 1")));
    QVERIFY(report.contains(QStringLiteral("breakDiffer: 0(0%)")));
}

void TestInterlacingChecker::progressTitlesFakeTool_data()
{
    QTest::addColumn<QString>("length");
    QTest::addColumn<QStringList>("titles");
    // Only titles of pass 1 are listed. The test filters the others out by the "(1 of 2)" in this
    // text.
    const QString name = QStringLiteral("clip.mkv, interlaced analysis (1 of 2) ");
    // With no length to divide by, the position from the status line is shown as it stands, with
    // its decimal. In the row below, 0.0 of 1000 s is 0% and shows the spinner, 12.3 gives 1%, and
    // 13.0 gives 1% again and so no new title.
    QTest::newRow("length unknown") << QString() << QStringList{name + "at 0.0%", name + "at 12.3%", name + "at 13.0%"};
    // The spinner is shared by all checkers; "*" stands for its character.
    QTest::newRow("1000 s") << "1000" << QStringList{name + "is running *", name + "at 1%"};
}

void TestInterlacingChecker::progressTitlesFakeTool()
{
    QFETCH(QString, length);
    QFETCH(QStringList, titles);

    // mplayer ends its status lines with "\r" and prints the next line right
    // behind; an unchanged status shows no new title.
    const QString status = QStringLiteral("outraw V:  %1  1/  1 25% 42%  0.0% 0 0 100.00x \\e[J\\r\n");
    // The affinity line sits between two status lines on purpose. It follows a "\r" and not a line
    // feed, so it is found only if the output is split at both.
    FakeTool mplayer(QStringLiteral("mplayer"),
                     status.arg("0.0") + status.arg("0.0") + status.arg("12.3") + status.arg("12.3")
                         + QStringLiteral("out affinity: .0+.1..2..3.\n") + status.arg("13.0")
                         + pullupLines(2, QStringLiteral(".0++1..2+.3.")));
    VERIFY_FAKE_TOOL(mplayer);
    Checker check(mplayer.path());
    check.watch(QStringLiteral("/media/clip.mkv"), length);
    MessageRecorder messages;
    QVERIFY(!check.run().isEmpty());

    QStringList shown;
    for (const QString &title : messages.texts(TITLE)) {
        // Drops the titles of pass 2, which prints the same scenario, and the empty title that
        // clears the display at the end.
        if (!title.contains(QStringLiteral("(1 of 2)")))
            continue;
        // Replaces the last character, the spinner, whose state depends on how many titles earlier
        // checks have already shown.
        shown << (title.contains(QStringLiteral("is running ")) ? title.left(title.size() - 1) + QLatin1Char('*')
                                                                 : title);
    }
    // The complete list is compared, so a title repeated for an unchanged status would fail here
    // as well.
    QCOMPARE(shown, titles);
    // The lines behind status lines still count.
    QVERIFY(messages.containing(ANALYSIS, QStringLiteral("m_firstAffinity.count(): 3")).size() == 1);
}

// A core application is enough: the checks need an event loop but no display, so the test also
// runs on a machine without one.
QTEST_GUILESS_MAIN(TestInterlacingChecker)
#include "tst_interlacingchecker.moc"
