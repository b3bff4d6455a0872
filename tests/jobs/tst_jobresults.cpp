/*
 * Checks how a sub-job's result is judged: which file a call must leave behind, what is deleted
 * before the run, how length and crash are reported, and when an index call may run at all. One
 * group of tests feeds strings straight to ResultRules or to a bare JobHandler and compares what
 * comes back. The other group queues calls in a ParentJob, runs them with real or fake programs
 * named in a tool table, and then reads the states, texts and expected output the handler ended
 * with. Tests share no state: the handler, temp folder and message recorder are made anew inside
 * the test that needs them. Most come as a pair, where the rows of the _data slot are fed one by
 * one to the slot of the same name.
 */
#include "ParentJobRun.h"
#include "calls/calculator/ContainerOverheads.h"
#include "core/CommandText.h"
#include "jobs/execution/JobHandler.h"
#include "jobs/execution/ResultRules.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One parent job "P" on one handler, every update kept; each record names
// its own temp folder.
struct ParentJob : ParentJobRun
{
    // The table maps the name a call begins with to the program started for it, such as "ffmpeg"
    // to its full path. Left out, it is empty.
    explicit ParentJob(const QHash<QString, QString> &toolTable = {})
        : ParentJobRun(QString(), QString(), toolTable)
    {
    }

    // Hides the base's add so that the temp folder can be given in the same step. The qualified
    // call inside is needed: a plain add would find this one first. Records get ids in the order
    // they are added, so the first one of kind "muxing" is "P_01_muxing".
    void add(const QString &kind, const QString &call, const QString &tempPath = QString())
    {
        ParentJobRun::add(kind, call).setTempPath(tempPath);
    }

    // True does not mean that the job succeeded: tests whose sub-job ends CRASHED also require it.
    // Check lastState for the outcome.
    bool run(int timeoutMs = 60000) { return ParentJobRun::run(timeoutMs); }
};

// Paths here hold spaces, a bar and even a double quote, so they have to go through this before
// they are put into a call, or one path would be read as several arguments.
QString resultsQ(const QString &path)
{
    return CommandText::quote(path);
}

// Replaces an existing file. True needs both the open and a write of the full count. The file is
// closed when the function returns, so its size on disk is right for the caller.
bool writeJobFile(const QString &path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(bytes, 'v')) == bytes;
}

// Looks in the PATH and gives an empty string when the program is not found, so tests with a real
// program also name it in REQUIRE_TOOLS before they use the path.
QString tool(const char *name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

} // namespace

// Qt Test finds the tests through the meta-object, so a new one has to be declared under private
// slots to run. A _data slot must carry the exact name of its test, and its columns must match the
// QFETCH names and types there.
class TestJobResults : public QObject
{
    Q_OBJECT

private slots:
    void lengthOfASubJob_data();
    void lengthOfASubJob();
    void firstSplitFile_data();
    void firstSplitFile();
    void splitsOptionRemoved_data();
    void splitsOptionRemoved();
    void staleOutputsBeforeTheRun_data();
    void staleOutputsBeforeTheRun();
    void imageSequenceCheckedByFirstPicture_data();
    void imageSequenceCheckedByFirstPicture();
    void crashReport();
    void videoOverheadPerContainer_data();
    void videoOverheadPerContainer();
    void unusableRuleResultsAreRepaired_data();
    void unusableRuleResultsAreRepaired();
    void realFFmpegSampleSubJobFindsItsOutput();
    void indexOutputOfCall_data();
    void indexOutputOfCall();
    void realFfmsindexSubJobFinishes();
    void fakeDGIndexersRunFromTheToolTable_data();
    void fakeDGIndexersRunFromTheToolTable();
    void indexCallsOutsideTheToolTableNeverRun_data();
    void indexCallsOutsideTheToolTableNeverRun();
    void realMkvmergeSplitPassesByFirstPart();
    void fakeMP4BoxSplitIsJudgedByItsFirstPart_data();
    void fakeMP4BoxSplitIsJudgedByItsFirstPart();
};

// The field is either "frames/rate" or plain seconds. 90000/25 gives 3600 s and 90000 frames,
// while "12.5" gives 12.5 s and leaves the frame count at 0.
void TestJobResults::lengthOfASubJob_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<double>("frames");
    QTest::addColumn<bool>("error");

    QTest::newRow("frames and rate") << "90000/25" << 3600.0 << 90000.0 << false;
    // The blanks around the field belong to the case: they must not keep it from being read.
    QTest::newRow("ntsc rate") << " 2997/29.97 " << 100.0 << 2997.0 << false;
    QTest::newRow("seconds") << "12.5" << 12.5 << 0.0 << false;
    QTest::newRow("empty") << "" << 0.0 << 0.0 << false;
    QTest::newRow("not a number") << "abc" << 0.0 << 0.0 << false;
    // A frame count of 0 is the one case here that logs an error. An empty or unreadable field
    // also ends with 0 frames, but silently.
    QTest::newRow("no frames") << "0/25" << 0.0 << 0.0 << true;
    // The frame count survives a rate of 0. Just the length stays 0, as there is nothing to divide
    // by.
    QTest::newRow("rate 0 gives no length") << "100/0" << 0.0 << 100.0 << false;
}

void TestJobResults::lengthOfASubJob()
{
    QFETCH(QString, field);
    QFETCH(double, seconds);
    QFETCH(double, frames);
    QFETCH(bool, error);

    JobHandler handler(nullptr, QStringLiteral("#ffffff"), false);
    handler.currentJob().setLength(field);
    // Made before the call under test, since the messages it logs are compared below.
    MessageRecorder messages;
    handler.setCurrentLengthAndFrameCount();

    // 29.97 has no exact binary form, so the quotient may miss 100 by a tiny amount. An absolute
    // bound also works for the rows that expect 0.
    QVERIFY(qAbs(handler.currentLength() - seconds) < 1e-9);
    QCOMPARE(handler.currentFrameCount(), frames);
    // The whole list is compared, so an unexpected error fails the rows that expect none. The
    // message quotes the field without its outer blanks.
    QCOMPARE(messages.texts(ERROR),
             error ? QStringList{QStringLiteral("Current Frame count == 0, current job length: %1").arg(field.trimmed())}
                   : QStringList());
}

// The part number goes before the last suffix, in the form that belongs to the container:
// "a.b.mkv" keeps its inner dot and becomes "a.b-001.mkv", while mp4 takes an underscore and m2ts
// ".split.1".
void TestJobResults::firstSplitFile_data()
{
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("first");
    QTest::newRow("mkv") << "/t/a.b.mkv" << "/t/a.b-001.mkv";
    QTest::newRow("webm") << "/t/a.webm" << "/t/a-001.webm";
    QTest::newRow("mp4") << "/t/a.mp4" << "/t/a_001.mp4";
    QTest::newRow("m2ts") << "/t/a.m2ts" << "/t/a.split.1.m2ts";
    // An unknown suffix returns the name as it is, and suffixes are compared with their case, so
    // "MKV" counts as unknown.
    QTest::newRow("case matters") << "/t/a.MKV" << "/t/a.MKV";
    QTest::newRow("avi") << "/t/a.avi" << "/t/a.avi";
}

void TestJobResults::firstSplitFile()
{
    QFETCH(QString, expected);
    QFETCH(QString, first);
    QCOMPARE(ResultRules::firstSplitFile(expected), first);
}

// The option goes together with its value and one blank, so the rest of the call must match to the
// character.
void TestJobResults::splitsOptionRemoved_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("shortened");
    QTest::newRow("before -new") << "MP4Box -add \"a.264\" -splits 4000 -new \"b.mp4\""
                                 << "MP4Box -add \"a.264\" -new \"b.mp4\"";
    // The file it was to split stays its file.
    QTest::newRow("at the end") << "MP4Box -splits 4000 \"a.mp4\"" << "MP4Box \"a.mp4\"";
    // Here "-splits 4000" is part of a quoted argument and not an option. A plain text replacement
    // would damage the track name.
    QTest::newRow("named in a track's name") << "MP4Box -add \"a.264\" -name \"1=-splits 4000\" -new \"b.mp4\""
                                           << "MP4Box -add \"a.264\" -name \"1=-splits 4000\" -new \"b.mp4\"";
    QTest::newRow("MP4Box by its path") << "/opt/gpac/bin/MP4Box -add \"/t/a b.264\" -splits 4000 -new \"/t/b.mp4\""
                                        << "/opt/gpac/bin/MP4Box -add \"/t/a b.264\" -new \"/t/b.mp4\"";
    QTest::newRow("none") << "MP4Box -add \"a.264\" -new \"b.mp4\"" << "MP4Box -add \"a.264\" -new \"b.mp4\"";
}

void TestJobResults::splitsOptionRemoved()
{
    QFETCH(QString, call);
    QFETCH(QString, shortened);
    QCOMPARE(ResultRules::withoutSplitsOption(call), shortened);
}

// A leftover file could pass for the result of a run that wrote nothing, so it is deleted first.
// That holds only if it lies in the job's temp folder and the command does not read it; otherwise
// the run would lose its own input or a file of the user's output folder.
void TestJobResults::staleOutputsBeforeTheRun_data()
{
    QTest::addColumn<QString>("name");      // of the stale file
    QTest::addColumn<bool>("inTempFolder"); // else beside it, in the output folder
    QTest::addColumn<QString>("mainCall");  // %1 the stale file, %2 another file
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("checked"); // name of the file the run is judged by; "" the stale one

    QTest::newRow("intermediate output") << "v.264" << true << "ffmpeg -i %2 -y %1" << true << "";
    QTest::newRow("outside the temp folder") << "v.264" << false << "ffmpeg -i %2 -y %1" << false << "";
    // The file is both input and output here. Being read wins, so it stays.
    QTest::newRow("input of the command") << "v.mkv" << true << "ffmpeg -i %1 -y %1" << false << "";
    // Without -new, MP4Box reads the named file and writes numbered parts beside it. The file must
    // survive, and the run is judged by "m_001.mp4" instead.
    QTest::newRow("MP4Box split input") << "m.mp4" << true << "MP4Box -splits 4000 %1" << false << "m_001.mp4";
    QTest::newRow("MP4Box split input outside") << "m.mp4" << false << "MP4Box -splits 4000 %1" << false << "m_001.mp4";
    // Hinting works on the named file itself, so that file is input and result at once. The -flat
    // row below is the same case.
    QTest::newRow("MP4Box hint") << "m.mp4" << true << "MP4Box -hint %1" << false << "";
    QTest::newRow("MP4Box new") << "m.mp4" << true << "MP4Box -add %2 -new %1" << true << "";
    QTest::newRow("MP4Box add") << "m.mp4" << true << "MP4Box -add %1 -new %2" << false << "";
    QTest::newRow("MP4Box flat") << "m.mp4" << true << "MP4Box -flat %1" << false << "";
    QTest::newRow("MP4Box by its path, split input")
        << "m.mp4" << true << "/opt/gpac/bin/MP4Box -splits 4000 %1" << false << "m_001.mp4";
    // With -new the named file is an output again and may go. The expected name stays the unsplit
    // one at this stage, as in the mkvmerge row below; the real mkvmerge run further down ends
    // with the first part's name.
    QTest::newRow("MP4Box split output") << "m.mp4" << true << "MP4Box -add %2 -splits 4000 -new %1" << true << "";
    QTest::newRow("mkvmerge split output") << "m.mkv" << true << "mkvmerge -o %1 --split size:1M %2" << true << "";
    // The "file:" prefix must not hide that the argument names the same file.
    QTest::newRow("ffmpeg input named file:") << "v.mkv" << true << "ffmpeg -i file:%1 -y %2" << false << "";
    // mkvmerge takes its sources without an option, so a bare path after the output has to count
    // as input. The x264 row checks the same for its source.
    QTest::newRow("mkvmerge source") << "a.mka" << true << "mkvmerge -o %2 %1" << false << "";
    QTest::newRow("x264 input") << "v.y4m" << true << "x264 -o %2 %1" << false << "";
}

void TestJobResults::staleOutputsBeforeTheRun()
{
    QFETCH(QString, name);
    QFETCH(bool, inTempFolder);
    QFETCH(QString, mainCall);
    QFETCH(bool, deleted);
    QFETCH(QString, checked);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    // The blank in the folder's name makes every row depend on correct quoting.
    QDir(root.path()).mkdir(QStringLiteral("temp folder"));
    const QString temp = root.filePath(QStringLiteral("temp folder"));
    const QString stale = QDir(inTempFolder ? temp : root.path()).filePath(name);
    QVERIFY(writeJobFile(stale, 10));
    // Both paths are filled in by one arg call, so a percent sign in the first could not be taken
    // for a place of the second. "other.bin" is never created; just its name matters.
    const QString call = mainCall.arg(resultsQ(stale), resultsQ(QDir(temp).filePath(QStringLiteral("other.bin"))));

    JobHandler handler(nullptr, QStringLiteral("#ffffff"), false);
    // Has to be set before prepareOutputFile, which decides by this folder whether the stale file
    // may be deleted.
    handler.currentJob().setTempPath(temp);
    // Passed by reference: it goes in quoted and comes back as the bare path the run will be
    // judged by.
    QString expected = resultsQ(stale);
    handler.prepareOutputFile(expected, call);

    QCOMPARE(expected, checked.isEmpty() ? stale : QFileInfo(stale).dir().filePath(checked));
    QCOMPARE(!QFileInfo::exists(stale), deleted);
}

// A picture sequence has no file of the name the call gives, so the number pattern is replaced by
// 1. This takes a lower-case picture suffix at the very end; other names stay untouched.
void TestJobResults::imageSequenceCheckedByFirstPicture_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("checked");
    QTest::newRow("png") << "\"/t/shot %d.png\"" << "/t/shot 1.png";
    // The folder's pattern is replaced as well as the file's: "/t/%d/img%d.jpg" becomes
    // "/t/1/img1.jpg".
    QTest::newRow("jpg, every %d") << "/t/%d/img%d.jpg" << "/t/1/img1.jpg";
    QTest::newRow("case matters") << "/t/img%d.PNG" << "/t/img%d.PNG";
    QTest::newRow("not at the end") << "/t/img%d.png.txt" << "/t/img%d.png.txt";
}

void TestJobResults::imageSequenceCheckedByFirstPicture()
{
    QFETCH(QString, entry);
    QFETCH(QString, checked);
    JobHandler handler(nullptr, QStringLiteral("#ffffff"), false);
    MessageRecorder messages;
    // The call text is put together from the entry before prepareOutputFile changes it, so the
    // command still holds the pattern.
    handler.prepareOutputFile(entry, QStringLiteral("ffmpeg -i \"/s/a.mkv\" -vframes 3 ") + resultsQ(entry));
    QCOMPARE(entry, checked);
    QVERIFY(messages.contains(INFO, QStringLiteral(" -> should be there after processing: ") + checked));
}

void TestJobResults::crashReport()
{
    JobHandler handler(nullptr, QStringLiteral("#ffffff"), false);
    QVector<ParentJobRun::Update> updates;
    // Handler and receiver live in the same thread, so the lambda runs during the emit and the
    // list is complete as soon as reportCrash returns.
    QObject::connect(&handler, &JobHandler::update, &handler,
                     [&updates](const QString &id, const QString &text, JobState state) {
                         updates.append({id, text, state});
                     });
    MessageRecorder messages;
    handler.reportCrash(QProcess::CrashExit, QStringLiteral("/out/P.mkv"));

    QVERIFY(handler.isCrashed());
    // Also guards the first() calls below, which must not be used on an empty list.
    QCOMPARE(updates.size(), 1);
    // Without a tool of its own the handler still says how it ended.
    QCOMPARE(updates.first().text, QStringLiteral("-1 ### The tool crashed."));
    // The state goes out with the same update as the text, so a row showing the crash also turns
    // CRASHED.
    QCOMPARE(updates.first().state, CRASHED);
    QVERIFY(messages.contains(REPORT, QStringLiteral("The tool crashed.")));
}

// The expected sizes come from the calculators themselves. The rows therefore check which
// calculator a container name leads to and how the arguments are handed on, not the formulas. The
// numbers must stay the same as those in the test's own call.
void TestJobResults::videoOverheadPerContainer_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<qint64>("overhead");
    QTest::newRow("avi") << "avi" << qint64(0);
    QTest::newRow("raw") << "raw" << qint64(0);
    QTest::newRow("mkv") << "mkv" << mkvVideoOverhead(2500, 25, true);
    QTest::newRow("webm") << "webm" << mkvVideoOverhead(2500, 25, true);
    QTest::newRow("mp4") << "mp4" << mp4VideoOverhead(2500, true);
    QTest::newRow("mov counts as mp4") << "mov" << mp4VideoOverhead(2500, true);
    QTest::newRow("m2ts") << "m2ts" << m2tsVideoOverheadMuxed(50000000, 2500, QString(), 2);
}

void TestJobResults::videoOverheadPerContainer()
{
    QFETCH(QString, container);
    QFETCH(qint64, overhead);
    JobHandler handler(nullptr, QStringLiteral("#ffffff"), false);
    QCOMPARE(handler.videoOverhead(container, 2500, 25, 2, 50000000), overhead);
    // Without this, a calculator returning 0 would agree with a handler that knows nothing of the
    // container, and the comparison would still pass.
    if (container != QLatin1String("avi") && container != QLatin1String("raw"))
        QVERIFY(overhead > 0);
}

// An entry containing a quote is a piece of a command and not a file name. For an ffmpeg call it
// is replaced by the output the call names, otherwise by the sub-job's recorded output if that is
// a single one. If neither helps, the result is empty.
void TestJobResults::unusableRuleResultsAreRepaired_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("mainCall");
    QTest::addColumn<QString>("subJobOutput");
    QTest::addColumn<QString>("repaired");

    const QString sample = QStringLiteral(
        "ffmpeg -y -i \"/t/out.avi\" -vcodec copy -aspect 4:3 -ss 60 -t 60 -metadata \"copyright=Vidrax 1\" \"/t/out_sample.avi\"");
    QTest::newRow("ffmpeg cut at the metadata") << "Vidrax 1\" \"/t/out_sample.avi" << sample << "" << "/t/out_sample.avi";
    QTest::newRow("whole command, recorded output")
        << "MP4Box -splitz 60:120 \"/t/a.mp4" << "MP4Box -splitz 60:120 \"/t/a.mp4\"" << "\"/t/b.mp4\"" << "/t/b.mp4";
    QTest::newRow("whole command, nothing recorded")
        << "MP4Box -splitz 60:120 \"/t/a.mp4" << "MP4Box -splitz 60:120 \"/t/a.mp4\"" << "" << "";
    // " ### " separates two recorded files. Neither can be preferred, so the result is empty and
    // not a guess.
    QTest::newRow("several recorded outputs are no repair")
        << "x \" y" << "sox \"a\" \"b\"" << "/t/a.wav ### /t/b.wav" << "";
    // A usable entry wins even though the record names another file.
    QTest::newRow("a plain name stays") << "/t/v.264" << "x264 --output \"/t/v.264\" -" << "/t/other" << "/t/v.264";
    const QString byPath = QStringLiteral("/usr/bin/ffmpeg -y -i \"/t/a.mkv\" -c copy \"/t/b.mkv\"");
    QTest::newRow("ffmpeg by its path") << byPath << byPath << "" << "/t/b.mkv";
    // Into the null device ffmpeg makes no file to wait for.
    const QString nothing = QStringLiteral("ffmpeg -y -i \"/t/a.mkv\" -f null /dev/null");
    QTest::newRow("ffmpeg making nothing") << nothing << nothing << "" << "";
}

void TestJobResults::unusableRuleResultsAreRepaired()
{
    QFETCH(QString, entry);
    QFETCH(QString, mainCall);
    QFETCH(QString, subJobOutput);
    QFETCH(QString, repaired);
    QCOMPARE(ResultRules::repairedExpectedOutput(entry, mainCall, subJobOutput), repaired);
}

// Runs the case of the cut metadata for real: the title holds an equals sign and a blank, and the
// handler must still wait for the right file.
void TestJobResults::realFFmpegSampleSubJobFindsItsOutput()
{
    const QString ffmpeg = tool("ffmpeg");
    REQUIRE_TOOLS("ffmpeg");
    // Two seconds of test picture, so that the cut below, starting at 1 s and lasting 1 s, has
    // something to copy.
    const QString clip = TestMedia::makeClip(QStringLiteral("sample.avi"),
                                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("testsrc=size=160x120:rate=25:duration=2"),
                                              QStringLiteral("-c:v"), QStringLiteral("mpeg4")});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString sample = temp.filePath(QStringLiteral("out_sample.avi"));

    // The form of the sample call the muxing step writes.
    ParentJob job({{QStringLiteral("ffmpeg"), ffmpeg}});
    job.add(QStringLiteral("muxing"),
            QStringLiteral("ffmpeg -y -i %1 -vcodec copy -vtag xvid -aspect 4:3 -ss 1 -t 1 -metadata %2 %3")
                .arg(resultsQ(clip), resultsQ(QStringLiteral("copyright=Vidrax 1.0")), resultsQ(sample)),
            temp.path());
    QVERIFY(job.run());

    QCOMPARE(job.lastState(QStringLiteral("P_01_muxing")), FINISHED);
    QCOMPARE(job.handler.expectedOutput(), sample);
    // The size of a missing file is 0, so this covers both existence and content.
    QVERIFY(QFileInfo(sample).size() > 0);
}

// Indexers name their output in different ways. DGIndex adds ".d2v" to its -o value, DGIndexNV
// takes the value as it is, and ffmsindex uses its last argument or, with just a source given, the
// source's name plus ".ffindex".
void TestJobResults::indexOutputOfCall_data()
{
    QTest::addColumn<QString>("call");
    // Kept as int, because a test column needs a type known to Qt's meta-type system. The enum is
    // cast in the rows and again in the comparison.
    QTest::addColumn<int>("indexer");
    QTest::addColumn<QString>("output");
    using I = ResultRules::Indexer;
    // The project name contains "-hide", which must stay part of the quoted value and not end it.
    QTest::newRow("DGIndex project gets .d2v")
        << "DGIndex -i \"/s/a b.mpg\" -o \"/t/a -hide x\" -hide -exit" << int(I::DGIndex) << "/t/a -hide x.d2v";
    QTest::newRow("DGIndexNV exactly the path")
        << "/opt/dg/DGIndexNV.exe -i \"/s/a.mkv\" -o \"/t/a.dgi\" -h" << int(I::DGIndexNV) << "/t/a.dgi";
    QTest::newRow("ffmsindex last argument") << "ffmsindex -f \"/s/a.mkv\" \"/t/a.ffindex\"" << int(I::FFMSIndex)
                                             << "/t/a.ffindex";
    // The -1 belongs to -t, so the call has a single file argument, and that is the source.
    QTest::newRow("ffmsindex default name") << "ffmsindex -t -1 \"/s/a.mkv\"" << int(I::FFMSIndex)
                                            << "/s/a.mkv.ffindex";
    QTest::newRow("not an indexer") << "rm -rf \"/t\"" << int(I::None) << "";
    // The first word decides. An indexer's name further back does not make the call an index call.
    QTest::newRow("indexer name inside") << "sh -c ffmsindex" << int(I::None) << "";
    QTest::newRow("case matters") << "FFMSIndex \"/s/a.mkv\" \"/t/a.ffindex\"" << int(I::None) << "";
}

void TestJobResults::indexOutputOfCall()
{
    QFETCH(QString, call);
    QFETCH(int, indexer);
    QFETCH(QString, output);
    const ResultRules::Indexer found = ResultRules::indexerOf(call);
    QCOMPARE(int(found), indexer);
    // Also called when no indexer was found; the output must then be empty.
    QCOMPARE(ResultRules::indexOutput(call, found), output);
}

void TestJobResults::realFfmsindexSubJobFinishes()
{
    const QString ffmsindex = tool("ffmsindex");
    REQUIRE_TOOLS("ffmsindex");
    const QString clip = TestMedia::makeClip(QStringLiteral("index.mkv"),
                                             {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                              QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
                                              QStringLiteral("-c:v"), QStringLiteral("libx264")});
    QVERIFY(!clip.isEmpty());
    // A blank and a double quote in the folder's name, and a bar in the file's name below, would
    // break the call if its quoting or splitting were wrong. The X's must stay at the end, where
    // QTemporaryDir replaces them.
    QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/index job \"XXXXXX"));
    QVERIFY(temp.isValid());
    const QString index = temp.filePath(QStringLiteral("a | b.ffindex"));

    ParentJob job({{QStringLiteral("ffmsindex"), ffmsindex}});
    job.add(QStringLiteral("index"), QStringLiteral("ffmsindex -f %1 %2").arg(resultsQ(clip), resultsQ(index)), temp.path());
    QVERIFY(job.run());

    QCOMPARE(job.lastState(QStringLiteral("P_01_index")), FINISHED);
    // The updates of this one sub-job in the order they came, with the start first.
    const QStringList texts = job.textsOf(QStringLiteral("P_01_index"));
    QVERIFY(texts.first().startsWith(QLatin1String("STARTED ")));
    // ffmsindex's own progress came through its parser.
    QVERIFY2(texts.contains(QStringLiteral("100 ### Indexing, please wait... 100%")), qPrintable(texts.join('|')));
    QVERIFY(QFileInfo(index).size() > 0);
    QCOMPARE(job.handler.expectedOutput(), index);
}

// The call names "p q" in all rows; the rows differ in the file the fake really writes. DGIndex
// must leave "p q.d2v", so a bare "p q" does not count for it, while for DGIndexNV it is exactly
// right.
void TestJobResults::fakeDGIndexersRunFromTheToolTable_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("call");     // %1 the source, %2 the -o argument
    QTest::addColumn<QString>("target");   // what the fake writes, relative to the temp folder
    QTest::addColumn<QString>("progress"); // an update the parser makes of "57"
    QTest::addColumn<bool>("finished");

    QTest::newRow("DGIndex adds .d2v") << "DGIndex" << "DGIndex -i %1 -o %2 -hide -exit" << "p q.d2v"
                                       << "57 ### indexing,..." << true;
    QTest::newRow("DGIndex without its .d2v") << "DGIndex" << "DGIndex -i %1 -o %2 -hide -exit" << "p q"
                                              << "57 ### indexing,..." << false;
    QTest::newRow("DGIndexNV exact name") << "DGIndexNV" << "DGIndexNV -i %1 -o %2 -h" << "p q"
                                          << "57 ### building DGDecodeNV index - 57%" << true;
}

void TestJobResults::fakeDGIndexersRunFromTheToolTable()
{
    QFETCH(QString, tool);
    QFETCH(QString, call);
    QFETCH(QString, target);
    QFETCH(QString, progress);
    QFETCH(bool, finished);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString written = temp.filePath(target);
    // The fake prints 57 for the progress parser, writes its file and exits with 0. So the row
    // that must not finish fails for its missing output and not for an exit code.
    FakeTool indexer(tool, QStringLiteral("out 57\nwrite %1 2K\nexit 0\n").arg(written));
    QVERIFY2(indexer.isValid(), qPrintable(indexer.errorString()));

    ParentJob job({{tool, indexer.path()}});
    job.add(QStringLiteral("index"), call.arg(resultsQ(QStringLiteral("/s/a.mpg")), resultsQ(temp.filePath(QStringLiteral("p q")))),
            temp.path());
    QVERIFY(job.run());

    QCOMPARE(indexer.invocations().size(), 1);
    // The arguments are -i, source, -o, path, so index 3 is the path. It has to arrive as one
    // argument despite its blank.
    QCOMPARE(indexer.invocations().first().arguments.at(3), temp.filePath(QStringLiteral("p q")));
    QVERIFY2(job.textsOf(QStringLiteral("P_01_index")).contains(progress),
             qPrintable(job.textsOf(QStringLiteral("P_01_index")).join('|')));
    // The false row accepts any state but FINISHED.
    QCOMPARE(job.lastState(QStringLiteral("P_01_index")) == FINISHED, finished);
}

// An index sub-job may start nothing but a known indexer found in the tool table. The calls here
// would create the marker file if they ran, so its absence shows that nothing was started.
void TestJobResults::indexCallsOutsideTheToolTableNeverRun_data()
{
    QTest::addColumn<QString>("call");     // %1: a file whose creation shows a run
    QTest::addColumn<bool>("toolInTable"); // ffmsindex in the tool table

    QTest::newRow("no indexer") << "touch %1" << true;
    QTest::newRow("indexer named in an argument") << "touch %1 ffmsindex" << true;
    QTest::newRow("path to another program") << "/usr/bin/touch %1" << true;
    QTest::newRow("indexer missing from the table") << "ffmsindex %1 %1" << false;
}

void TestJobResults::indexCallsOutsideTheToolTableNeverRun()
{
    QFETCH(QString, call);
    QFETCH(bool, toolInTable);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString marker = temp.filePath(QStringLiteral("ran"));

    // touch itself is in the table, so its calls are not refused for lack of a program but because
    // touch is no indexer.
    QHash<QString, QString> tools{{QStringLiteral("touch"), tool("touch")}};
    if (toolInTable)
        tools.insert(QStringLiteral("ffmsindex"), tool("touch"));
    ParentJob job(tools);
    job.add(QStringLiteral("index"), call.arg(resultsQ(marker)), temp.path());
    // A second sub-job that would succeed by itself. Its file must be missing, as a refused index
    // call ends the whole job.
    job.add(QStringLiteral("video"), QStringLiteral("touch %1").arg(resultsQ(temp.filePath(QStringLiteral("next")))));
    QVERIFY(job.run());

    QCOMPARE(job.lastState(QStringLiteral("P_01_index")), CRASHED);
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("next"))));
}

// Split by duration, mkvmerge writes numbered files and none of the name in the call. Waiting for
// that name would fail a good run, so the expected output must have moved on to "out put-001.mkv".
void TestJobResults::realMkvmergeSplitPassesByFirstPart()
{
    const QString mkvmerge = tool("mkvmerge");
    REQUIRE_TOOLS("mkvmerge");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString output = temp.filePath(QStringLiteral("out put.mkv"));

    ParentJob job({{QStringLiteral("mkvmerge"), mkvmerge}});
    job.add(QStringLiteral("muxing"), QStringLiteral("mkvmerge --ui-language en_US -o %1 --split duration:00:00:01 %2")
                                          .arg(resultsQ(output), resultsQ(clip)),
            temp.path());
    QVERIFY(job.run());

    QVERIFY(!QFileInfo::exists(output));
    QCOMPARE(job.lastState(QStringLiteral("P_01_muxing")), FINISHED);
    QCOMPARE(job.handler.expectedOutput(), temp.filePath(QStringLiteral("out put-001.mkv")));
}

void TestJobResults::fakeMP4BoxSplitIsJudgedByItsFirstPart_data()
{
    QTest::addColumn<QString>("scenario"); // %1: the first part
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("changed"); // the record's call lost its split
    QTest::newRow("parts written") << "write %1 80K\nexit 0\n" << true << false;
    // The fake exits with 0 although it made no part, so the exit code alone would pass the run.
    // The message leads to a call without the split in the record, but this run still does not
    // count as finished.
    QTest::newRow("cannot split") << "out Cannot split file (Not enough sync samples, duration too large or size too "
                                     "big)\nexit 0\n"
                                  << false << true;
    // An ordinary failure leaves the call as it was.
    QTest::newRow("fails") << "err Error: no such option\nexit 1\n" << false << false;
}

void TestJobResults::fakeMP4BoxSplitIsJudgedByItsFirstPart()
{
    QFETCH(QString, scenario);
    QFETCH(bool, finished);
    QFETCH(bool, changed);
    MessageRecorder messages;
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString muxed = temp.filePath(QStringLiteral("m.mp4"));
    // Stands for the file muxed earlier, which the split reads. Its size is compared at the end to
    // show that it was neither deleted nor rewritten.
    QVERIFY(writeJobFile(muxed, 60000));
    FakeTool mp4box(QStringLiteral("MP4Box"), scenario.arg(temp.filePath(QStringLiteral("m_001.mp4"))));
    QVERIFY2(mp4box.isValid(), qPrintable(mp4box.errorString()));

    ParentJob job({{QStringLiteral("MP4Box"), mp4box.path()}});
    job.add(QStringLiteral("muxing"), QStringLiteral("MP4Box -splits 4000 %1").arg(resultsQ(muxed)), temp.path());
    QVERIFY(job.run());

    QCOMPARE(job.lastState(QStringLiteral("P_01_muxing")) == FINISHED, finished);
    // Checked in all rows: taking the split out of the call does not start the tool a second time
    // within this run.
    QCOMPARE(mp4box.invocations().size(), 1);
    QCOMPARE(messages.contains(REPORT, QStringLiteral("Changed muxing command to MP4Box %1.").arg(resultsQ(muxed))), changed);
    // Its own input survives, whatever the run did.
    QCOMPARE(QFileInfo(muxed).size(), qint64(60000));
}

// The tests need an event loop for processes and signals but no windows, so this main works
// without a display.
QTEST_GUILESS_MAIN(TestJobResults)
#include "tst_jobresults.moc"
