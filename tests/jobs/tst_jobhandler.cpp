/*
 * Runs parent jobs through JobHandler, and in one test through Client, and checks the states,
 * texts and files that result. A test adds sub-jobs to a ParentRun, lets it run, and then asks for
 * the updates by ids such as P_01_video, made of the parent, the position and the kind. The tool
 * map given to the run decides which executable a name in a call stands for: a real tool, or a
 * FakeTool that prints, writes, crashes or hangs by its scenario. Tests of decisions made at the
 * start use startOnly() and look at the handler while nothing has finished.
 */
#include "ParentJobRun.h"
#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobHandler.h"
#include "jobs/execution/LocalClient.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "subtitles/SubtitleExtractor.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Paths are quoted before they go into a call, because temporary folders and several of the file
// names used here may hold spaces, quotes or backslashes.
QString handlerQ(const QString &path)
{
    return quoted(path);
}

// Parent job "P" in one folder, its temp and its output folder.
class ParentRun : public ParentJobRun
{
public:
    // The map leads from the tool name in a call to its executable. It may be empty for sub-jobs
    // the program does itself, such as "create" or the text subtitle conversion.
    ParentRun(const QString &folder, const QHash<QString, QString> &tools)
        : ParentJobRun(folder, folder, tools)
    {
    }
};

} // namespace

// Each test makes its own temporary folder and its own handler or client, so a test can be run or
// changed alone. A slot ending in _data fills the table for the slot of the same name.
class TestJobHandler : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { loadResources(); }
    void listWithNothingToRun();
    void onlyWaitingAndStoppedRecordsRun();
    void outputChecks_data();
    void outputChecks();
    void createdLineTellsRawStreamBitrate();
    void realChainMeasuresEveryOutputOfTheJob_data();
    void realChainMeasuresEveryOutputOfTheJob();
    void passWithoutFramesFailsItsJob_data();
    void passWithoutFramesFailsItsJob();
    void fakeCrashedToolFreesTheClientSlot();
    void fakeDGIndexLogRemovedOnlyWhenTheRunMadeIt_data();
    void fakeDGIndexLogRemovedOnlyWhenTheRunMadeIt();
    void fakeDGIndexFallsBackToBadIndex();
    void fakeMP4BoxSampleChunk_data();
    void fakeMP4BoxSampleChunk();
    void renamedOutputFollowsIntoLaterCalls_data();
    void renamedOutputFollowsIntoLaterCalls();
    void fakeCrfPassSetsBitrateOfLaterPass();
    void textSubtitleConversionNeverEndsAsDone_data();
    void textSubtitleConversionNeverEndsAsDone();
    void textSubtitlesConvertedByTheProgram_data();
    void textSubtitlesConvertedByTheProgram();
    void subtitleTrackExtractedAgainByASubtitleSubJob();
    void streamCopiedIntoMatroskaByASubtitleSubJob();
    void postponedHandlerRunsNothing();
    void fakeToolOutputElsewhereIsTheJobsToCleanUp();
    void fakeMuxerSplitFlag_data();
    void fakeMuxerSplitFlag();
    void fakeTsMuxerSplitFlagFromItsMetaFile_data();
    void fakeTsMuxerSplitFlagFromItsMetaFile();
};

void TestJobHandler::listWithNothingToRun()
{
    QTemporaryDir dir;
    ParentRun run(dir.path(), {});
    run.add(QStringLiteral("video"), QStringLiteral("x -"), JobState::FINISHED);
    run.add(QStringLiteral("muxing"), QStringLiteral("y -"), JobState::FINISHED);
    // An empty list must not report anything yet. The single update counted after run() belongs to
    // the two finished sub-jobs added above.
    run.handler.setJob({});
    QCOMPARE(run.updates.size(), 0);
    QVERIFY(run.run());
    QCOMPARE(run.updates.size(), 1);
    // With nothing left to do, the end is reported once, under the id of the last sub-job in the
    // list.
    QCOMPARE(run.updates.first().id, QStringLiteral("P_02_muxing"));
    QCOMPARE(run.updates.first().text, QStringLiteral("100 ### finished job queue"));
    QCOMPARE(run.updates.first().state, FINISHED);
    // The finished signal carries the id of the last sub-job that ran. None did, so it is empty
    // here; in the next test it is P_04_create.
    QCOMPARE(run.finished.first().first().toString(), QString());
}

void TestJobHandler::onlyWaitingAndStoppedRecordsRun()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    ParentRun run(dir.path(), {});
    // A "create" call is the quoted file, the separator and the text to write, so each file on
    // disk tells whether its sub-job ran.
    run.add(QStringLiteral("create"), handlerQ(folder.filePath("1.txt")) + " ### 1");
    run.add(QStringLiteral("create"), handlerQ(folder.filePath("2.txt")) + " ### 2", JobState::STOPPED);
    run.add(QStringLiteral("create"), handlerQ(folder.filePath("3.txt")) + " ### 3", JobState::FINISHED);
    run.add(QStringLiteral("create"), handlerQ(folder.filePath("4.txt")) + " ### 4");
    QVERIFY(run.run());
    // The ids keep their place in the list: the finished third one leaves a gap, and the queue
    // goes on behind it.
    QCOMPARE(run.ranIds(), (QStringList{"P_01_create", "P_02_create", "P_04_create"}));
    QVERIFY(!QFileInfo::exists(folder.filePath("3.txt")));
    QCOMPARE(run.finished.first().first().toString(), QStringLiteral("P_04_create"));
}

void TestJobHandler::outputChecks_data()
{
    QTest::addColumn<QStringList>("files");      // name:size, size -1 for none
    QTest::addColumn<QString>("expected");       // " ### " list of names
    QTest::addColumn<bool>("passes");
    QTest::addColumn<QString>("abortText");      // %1 the folder

    QTest::newRow("one file") << QStringList{"a.mkv:60000"} << "a.mkv" << true << "";
    QTest::newRow("one empty file") << QStringList{"a.mkv:0"} << "a.mkv" << false
                                    << "ERROR: %1/a.mkv is too small! (byteSize: 0byte)";
    QTest::newRow("one missing") << QStringList{} << "a.mkv" << false << "ERROR: %1/a.mkv was not created!";
    QTest::newRow("small text file") << QStringList{"x.txt:10"} << "x.txt" << true << "";
    QTest::newRow("empty text file") << QStringList{"x.txt:0"} << "x.txt" << false
                                     << "ERROR: %1/x.txt is too small! (byteSize: 0byte)";
    QTest::newRow("two files") << QStringList{"a.mkv:100", "b.mkv:100"} << "a.mkv ### b.mkv" << true << "";
    // With several names a missing file gives this general text, while a single missing file is
    // named. An empty file is named in both cases.
    QTest::newRow("second missing") << QStringList{"a.mkv:100"} << "a.mkv ### b.mkv" << false
                                    << "One or multiple files were not created properly!";
    // Splitting "a.mkv ### " gives "a.mkv" and an empty name. The empty part counts as a file that
    // was not created, so it can't slip through unnoticed.
    QTest::newRow("empty last part") << QStringList{"a.mkv:100"} << "a.mkv ### " << false
                                     << "One or multiple files were not created properly!";
    // Every named file is measured, not only the first.
    QTest::newRow("second empty") << QStringList{"a.mkv:100", "b.mkv:0"} << "a.mkv ### b.mkv" << false
                                  << "ERROR: %1/b.mkv is too small! (byteSize: 0byte)";
}

void TestJobHandler::outputChecks()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QFETCH(bool, passes);
    QFETCH(QString, abortText);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    for (const QString &file : files) {
        const QStringList parts = file.split(QLatin1Char(':'));
        // "a.mkv:60000" becomes a file of 60000 bytes. A missing file is simply left out of the
        // list.
        QVERIFY(writeJobFile(folder.filePath(parts.first()), QByteArray(parts.last().toInt(), 'x')));
    }
    QStringList names = expected.split(CommandText::listSeparator());
    // An empty name has to stay empty. Joined to the folder it would become the folder itself,
    // which exists, and the row would no longer test a missing part.
    for (QString &name : names)
        name = name.isEmpty() ? name : folder.filePath(name);

    ParentRun run(dir.path(), {});
    MessageRecorder messages;
    run.handler.setExpectedOutput(joinExpectedOutputs(names));
    // The check is called directly, with no sub-job started, so the texts and signals below come
    // from the check alone.
    QCOMPARE(run.handler.checkOutputs(), passes);
    // A passing check leaves the parent job open, since more sub-jobs may follow. A failing one
    // ends it, with a single finished signal and a last update in state CRASHED.
    QCOMPARE(run.finished.count(), passes ? 0 : 1);
    if (!passes) {
        QCOMPARE(run.updates.last().text, QStringLiteral("-1 ### ") + abortText.replace(QStringLiteral("%1"), dir.path()));
        QCOMPARE(run.updates.last().state, CRASHED);
    }
}

void TestJobHandler::createdLineTellsRawStreamBitrate()
{
    QTemporaryDir dir;
    const QString stream = QDir(dir.path()).filePath(QStringLiteral("v.264"));
    QVERIFY(writeJobFile(stream, QByteArray(62500, 'x')));
    ParentRun run(dir.path(), {});
    // 50 frames at 25 per second last 2 seconds. 62500 bytes are 500000 bits, hence 250 kBit/s,
    // and 62500 / 1048576 gives the 0.0596046 MB. A raw stream holds no duration of its own, so
    // the length has to come from the job.
    run.handler.currentJob().setLength(QStringLiteral("50/25"));
    run.handler.setExpectedOutput(stream);
    MessageRecorder messages;
    QVERIFY(run.handler.checkOutputs());
    // 62500 bytes in 2 seconds.
    QVERIFY2(messages.contains(REPORT, QStringLiteral("Created %1 (0.0596046 MB ~250kBit/s)").arg(stream)),
             qPrintable(messages.texts(REPORT).join('\n')));
}

void TestJobHandler::realChainMeasuresEveryOutputOfTheJob_data()
{
    QTest::addColumn<QByteArray>("extraContent");
    QTest::addColumn<bool>("finishes");

    // Eight bytes are enough for a text file to pass. In the second row the same file is empty, so
    // the job fails although the encoder did its work.
    QTest::newRow("further output written") << QByteArray("chapters") << true;
    QTest::newRow("further output empty") << QByteArray() << false;
}

// A real ffmpeg | x264 chain: the sub-job's own output passes, and the
// further outputs of the job's output field are measured themselves.
void TestJobHandler::realChainMeasuresEveryOutputOfTheJob()
{
    QFETCH(QByteArray, extraContent);
    QFETCH(bool, finishes);
    QHash<QString, QString> tools;
    REQUIRE_TOOLS("ffmpeg", "x264");
    for (const QString &tool : {QStringLiteral("ffmpeg"), QStringLiteral("x264")}) {
        const QString path = QStandardPaths::findExecutable(tool);
        tools.insert(tool, path);
    }
    const QString clip = TestMedia::y4mClip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    // The space and the quotes have to survive twice: in the piped call and in the joined list of
    // expected outputs.
    const QString video = dir.filePath(QStringLiteral("v \"1\".264"));
    const QString extra = dir.filePath(QStringLiteral("extra.txt"));
    QVERIFY(writeJobFile(extra, extraContent));

    ParentRun run(dir.path(), tools);
    // add() returns the stored sub-job, so what is set on it afterwards still takes part in the
    // run.
    Job &job = run.add(QStringLiteral("video"),
                       QStringLiteral("ffmpeg -v error -i %1 -an -f yuv4mpegpipe -pix_fmt yuv420p - | "
                                      "x264 --preset ultrafast --demuxer y4m --output %2 -")
                           .arg(handlerQ(clip), handlerQ(video)));
    // The sub-job's output is the file this step writes; the job's output lists all files of the
    // parent job. The second list is what brings the extra file into the check.
    job.setSubJobOutput(video);
    job.setOutput(joinExpectedOutputs({video, extra}));
    MessageRecorder messages;
    // True means that the handler came to its end, also when the sub-job crashed. The outcome has
    // to be read from the state.
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_video")), finishes ? FINISHED : CRASHED);
    // The result of a job that did not finish goes with it.
    QCOMPARE(QFileInfo(video).size() > 0, finishes);
    // The size of a missing file is 0 as well, so the line above would accept an empty file left
    // behind. This one asks that there is none.
    QVERIFY(finishes || !QFileInfo::exists(video));
    QVERIFY(messages.contains(JOBS, QStringLiteral("Checking size of: ") + extra));
    if (!finishes)
        QCOMPARE(run.textsOf(QStringLiteral("P_01_video")).last(),
                 QStringLiteral("-1 ### ERROR: %1 is too small! (byteSize: 0byte)").arg(extra));
}

void TestJobHandler::passWithoutFramesFailsItsJob_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QString>("firstPass"); // %1 the stats file
    QTest::addColumn<QString>("secondPass"); // %1 the stats file, %2 the output

    // x264 says nothing of no frames and writes no statistics; x265 says
    // "encoded 0 frames" and writes its statistics all the same.
    QTest::newRow("x264") << "x264"
                          << "x264 --demuxer raw --input-res 160x90 --fps 25 --pass 1 --stats %1 --output "
                             "\"/dev/null\" -"
                          << "x264 --demuxer raw --input-res 160x90 --fps 25 --pass 2 --stats %1 --output %2 -";
    QTest::newRow("x265") << "x265"
                          << "x265 --input - --input-res 160x90 --fps 25 --pass 1 --stats %1 --output \"/dev/null\""
                          << "x265 --input - --input-res 160x90 --fps 25 --pass 2 --stats %1 --output %2";
}

// A decoder that puts out nothing (a kind of picture it can't read) leaves
// the encoder's first pass without frames: the pass fails with that reason,
// and the second pass is never started on statistics that are not there.
void TestJobHandler::passWithoutFramesFailsItsJob()
{
    QFETCH(QString, encoder);
    QFETCH(QString, firstPass);
    QFETCH(QString, secondPass);
    REQUIRE_TOOLS("ffmpeg", encoder);
    QHash<QString, QString> tools;
    for (const QString &tool : {QStringLiteral("ffmpeg"), encoder})
        tools.insert(tool, QStandardPaths::findExecutable(tool));
    QTemporaryDir dir;
    const QString stats = dir.filePath(QStringLiteral("v.stats"));
    const QString video = dir.filePath(QStringLiteral("v.264"));
    // With 0 frames ffmpeg writes nothing at all, as raw video has no header, and the encoder
    // finds an empty pipe. The picture size and rate therefore stand in the encoder calls.
    const QString decoder = QStringLiteral("ffmpeg -v error -f lavfi -i testsrc=size=160x90:rate=25 -frames:v 0 "
                                           "-pix_fmt yuv420p -f rawvideo - | ");
    ParentRun run(dir.path(), tools);
    // The first pass writes to /dev/null and leaves just its statistics, so it gets no expected
    // output. Its failure has to be noticed in some other way than by measuring a file.
    run.add(QStringLiteral("video"), decoder + firstPass.arg(handlerQ(stats)));
    run.add(QStringLiteral("video"), decoder + secondPass.arg(handlerQ(stats), handlerQ(video))).setSubJobOutput(video);
    MessageRecorder messages;
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_video")), CRASHED);
    // The last text of the sub-job is the reason the user sees, so it has to name the encoder that
    // got nothing.
    const QString reason = run.textsOf(QStringLiteral("P_01_video")).last();
    QVERIFY2(reason.contains(encoder + QStringLiteral(" got no frames to encode")), qPrintable(reason));
    QVERIFY(!run.ranIds().contains(QStringLiteral("P_02_video")) || run.lastState(QStringLiteral("P_02_video")) != FINISHED);
    QVERIFY(!QFileInfo::exists(video));
}

// A tool killed by a signal ends its parent job: the client reports it
// finished and frees the slot, so the queue goes on.
void TestJobHandler::fakeCrashedToolFreesTheClientSlot()
{
    QTemporaryDir dir;
    // The tool prints one line and then ends itself with SIGSEGV, so there is no exit code of its
    // own choosing to go by.
    FakeTool tool(QStringLiteral("vidraxcrash"), QStringLiteral("err working\ncrash SEGV\n"));
    VERIFY_FAKE_TOOL(tool);
    Job job;
    job.setId(QStringLiteral("C_01_video"));
    job.setState(JobState::WAITING);
    job.setCall(QStringLiteral("vidraxcrash -o %1").arg(handlerQ(dir.filePath("o.bin"))));
    job.setTempPath(dir.path());
    job.setTools({{QStringLiteral("vidraxcrash"), tool.path()}});
    // The client has a single slot. If a crash kept it, no later parent job could start.
    Client client(nullptr, QString(), 1, true, QString(), false);
    // The spies are set up before the job is added, so no signal sent while it starts can be
    // missed.
    QSignalSpy finished(&client, &Client::finished);
    QSignalSpy freeJobs(&client, &Client::freeJobs);
    QSignalSpy updates(&client, &Client::update);
    client.addJob({job});
    // Jobs are started by the id of the parent, "C", which is the front part of C_01_video.
    client.startJob(QStringLiteral("C"));
    // The one slot is taken as soon as the job is started. The freeJobs signal further down has to
    // bring the count back to 1.
    QCOMPARE(client.freeJobCount(), 0);
    QVERIFY(finished.wait(TestTimeouts::ms(20000)));
    QCOMPARE(finished.first().first().toString(), QStringLiteral("C"));
    QCOMPARE(updates.last().at(2).value<JobState>(), CRASHED);
    QCOMPARE(freeJobs.size(), 1);
    QCOMPARE(freeJobs.first().at(1).toInt(), 1);
    // The client keeps no handler for the ended parent job; asking for it by id gives null.
    QVERIFY(!client.jobHandler(QStringLiteral("C")));
}

void TestJobHandler::fakeDGIndexLogRemovedOnlyWhenTheRunMadeIt_data()
{
    QTest::addColumn<bool>("userLog"); // a movie.log was there before
    QTest::newRow("log of the run") << false;
    QTest::newRow("user's own log") << true;
}

void TestJobHandler::fakeDGIndexLogRemovedOnlyWhenTheRunMadeIt()
{
    QFETCH(bool, userLog);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString input = folder.filePath(QStringLiteral("in put/movie.m2v"));
    const QString log = folder.filePath(QStringLiteral("in put/movie.log"));
    QVERIFY(folder.mkpath(QStringLiteral("in put")));
    QVERIFY(writeJobFile(input, "video"));
    if (userLog)
        QVERIFY(writeJobFile(log, "the user's notes"));
    // This scenario only gets the fake tool set up. It is replaced below, before the tool is used.
    FakeTool indexer(QStringLiteral("DGIndex"),
                     QStringLiteral("out 50\nwrite {after:-o}.d2v 2K\ntext {after:-i}.log indexer\nexit 0\n"));
    VERIFY_FAKE_TOOL(indexer);
    // The fake writes "<input>.log"; DGIndex itself replaces the extension.
    QVERIFY(indexer.setScenario(QStringLiteral("out 50\nwrite {after:-o}.d2v 2K\n") +
                                (userLog ? QString() : QStringLiteral("text %1 indexer\n").arg(QString(log).replace(' ', "\\x20"))) +
                                QStringLiteral("exit 0\n")));
    ParentRun run(dir.path(), {{QStringLiteral("DGIndex"), indexer.path()}});
    run.add(QStringLiteral("index"), QStringLiteral("DGIndex -i %1 -o %2 -hide -exit").arg(handlerQ(input), handlerQ(folder.filePath("x"))));
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_index")), FINISHED);
    // A log the run made is gone afterwards, while one that was there before is kept, and the next
    // check shows its content unchanged.
    QCOMPARE(QFileInfo::exists(log), userLog);
    if (userLog)
        QCOMPARE(readFile(log), QByteArray("the user's notes"));
}

void TestJobHandler::fakeDGIndexFallsBackToBadIndex()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString index = folder.filePath(QStringLiteral("x.d2v"));
    // The tool leaves two files, x.d2v with "good" and x.d2v.bad with "kept". The different
    // contents tell later which of them became the index.
    FakeTool indexer(QStringLiteral("DGIndex"), QStringLiteral("text %1 good\ntext %1.bad kept\nexit 0\n").arg(index));
    VERIFY_FAKE_TOOL(indexer);
    ParentRun run(dir.path(), {{QStringLiteral("DGIndex"), indexer.path()}});
    // The call names the output as "x" and the index is x.d2v beside it. With the option
    // useBadIndex the .bad file takes the place of the index.
    run.add(QStringLiteral("index"), QStringLiteral("DGIndex -i %1 -o %2 -hide -exit").arg(handlerQ("/s/a.m2v"), handlerQ(folder.filePath("x"))))
        .setOptions(QStringLiteral("useBadIndex"));
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_index")), FINISHED);
    QCOMPARE(run.textsOf(QStringLiteral("P_01_index")).last(), QStringLiteral("100"));
    QCOMPARE(readFile(index), QByteArray("kept"));
    // The bad index is moved, not copied, so nothing of that name stays in the folder.
    QVERIFY(!QFileInfo::exists(index + QStringLiteral(".bad")));
}

void TestJobHandler::fakeMP4BoxSampleChunk_data()
{
    QTest::addColumn<QString>("chunk"); // %1 the job folder, %2 a folder of nobody's job
    QTest::addColumn<bool>("accepted");

    QTest::newRow("sample beside the output") << "%1/movie_10_40.mp4" << true;
    QTest::newRow("outside the job's folders") << "%2/movie_10_40.mp4" << false;
    QTest::newRow("another name") << "%1/other.mp4" << false;
    // This path begins with the job's folder and ends in the expected name, yet it leads out of
    // the folder. A comparison of the beginning of the text would accept it.
    QTest::newRow("relative climb") << "%1/../movie_10_40.mp4" << false;
}

// MP4Box names the chunk it wrote; that path decides what gets renamed, so it
// is taken only as the sample the job expects.
void TestJobHandler::fakeMP4BoxSampleChunk()
{
    QFETCH(QString, chunk);
    QFETCH(bool, accepted);
    QTemporaryDir job;
    QTemporaryDir other;
    chunk.replace(QStringLiteral("%1"), job.path()).replace(QStringLiteral("%2"), other.path());
    const QDir folder(job.path());
    // The place where an accepted chunk has to end up: the output's name with "sample" before the
    // extension, so movie.mp4 gives moviesample.mp4.
    const QString sample = folder.filePath(QStringLiteral("moviesample.mp4"));
    // The tool really writes the chunk at the path it names, in the refused rows too, so a refusal
    // can't be explained by a missing file.
    FakeTool mp4box(QStringLiteral("MP4Box"),
                    QStringLiteral("write %1 80K\nerr Extracting chunk %1 - duration 30.0s\nerr Splitting: |====| (100/100)\nexit 0\n")
                        .arg(QString(chunk).replace(' ', "\\x20")));
    VERIFY_FAKE_TOOL(mp4box);
    QVERIFY(writeJobFile(folder.filePath(QStringLiteral("user.mp4")), "user"));
    ParentRun run(job.path(), {{QStringLiteral("MP4Box"), mp4box.path()}});
    // The range 10:40 and the output movie.mp4 together make the expected chunk name
    // movie_10_40.mp4.
    run.add(QStringLiteral("sample"), QStringLiteral("MP4Box -splitx 10:40 %1 -out %2")
                                          .arg(handlerQ(folder.filePath("in.mp4")), handlerQ(folder.filePath("movie.mp4"))));
    run.add(QStringLiteral("rename"), folder.filePath(QStringLiteral("movie%From_To%.mp4")) + QStringLiteral(" ### ")
                                          + folder.filePath(QStringLiteral("unused.mp4")));
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_sample")), accepted ? FINISHED : CRASHED);
    // After a refusal the rename is never started. It has sent no update, which lastState gives as
    // UNINITIALIZED.
    QCOMPARE(run.lastState(QStringLiteral("P_02_rename")), accepted ? FINISHED : UNINITIALIZED);
    QCOMPARE(QFileInfo::exists(sample), accepted);
    if (accepted)
        QVERIFY(!QFileInfo::exists(chunk));
    // Another .mp4 in the same folder has nothing to do with the sample and must come through
    // untouched.
    QCOMPARE(readFile(folder.filePath(QStringLiteral("user.mp4"))), QByteArray("user"));
}

void TestJobHandler::renamedOutputFollowsIntoLaterCalls_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "m.mkv";
    // The new name is put into calls that are already quoted, so quotes and backslashes in it have
    // to be escaped again.
    QTest::newRow("quote and backslash") << "m \"q\" \\.mkv";
}

void TestJobHandler::renamedOutputFollowsIntoLaterCalls()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // A file of the output's name is there before the mux. The muxer must not overwrite it, so its
    // output gets another name.
    QVERIFY(writeJobFile(folder.filePath(name), "older"));
    FakeTool muxer(QStringLiteral("mkvmerge"), QStringLiteral("write {after:-o} 80K\n"));
    VERIFY_FAKE_TOOL(muxer);
    JobHandler handler(nullptr, QString(), true);
    QSignalSpy finished(&handler, &JobHandler::finished);
    MessageRecorder messages;
    QList<Job> jobs;
    const QString output = folder.filePath(name);
    // The copy call names the target first and the source second. Its source is the old output
    // name, which the handler has to replace with the new one before this sub-job starts.
    for (const auto &[id, call] : {std::pair<QString, QString>{"P_01_muxing", QStringLiteral("mkvmerge -o %1 v").arg(handlerQ(output))},
                                   {"P_02_copy", handlerQ(folder.filePath("c.mkv")) + QStringLiteral(" ### ") + handlerQ(output)}}) {
        Job job;
        job.setId(id);
        job.setState(JobState::WAITING);
        job.setCall(call);
        job.setTempPath(dir.path());
        job.setTools({{QStringLiteral("mkvmerge"), muxer.path()}});
        jobs << job;
    }
    handler.setJob(jobs);
    handler.start();
    QVERIFY(finished.wait(TestTimeouts::ms(20000)));
    QVERIFY(messages.contains(LOG, QStringLiteral("Due to renaming:")));
    // 80 KiB is the size of the new mux, while the older file has five bytes. The copy can thus
    // have come from the renamed output alone.
    QCOMPARE(QFileInfo(folder.filePath("c.mkv")).size(), qint64(80 * 1024));
    QCOMPARE(readFile(output), QByteArray("older"));
}

// x264's average bitrate of a constant-quality pass becomes the bitrate of
// the pass still waiting.
void TestJobHandler::fakeCrfPassSetsBitrateOfLaterPass()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The scenario has two parts: a call with --crf prints an average bitrate, and any other call
    // just writes its file. The second pass therefore can't be the source of the number.
    FakeTool x264(QStringLiteral("x264"), QStringLiteral("[match --crf]\nerr x264 [info]: kb/s:2345.67\n"
                                                         "write {after:--output} 80K\nexit 0\n"
                                                         "[default]\nwrite {after:--output} 80K\nexit 0\n"));
    VERIFY_FAKE_TOOL(x264);
    ParentRun run(dir.path(), {{QStringLiteral("x264"), x264.path()}});
    const QString first = folder.filePath(QStringLiteral("1.264"));
    const QString second = folder.filePath(QStringLiteral("2.264"));
    run.add(QStringLiteral("video"), QStringLiteral("x264 --crf 20 --output %1 in.y4m").arg(handlerQ(first))).setSubJobOutput(first);
    run.add(QStringLiteral("video"), QStringLiteral("x264 --pass 2 --bitrate 1000 --output %1 in.y4m").arg(handlerQ(second)))
        .setSubJobOutput(second);
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_02_video")), FINISHED);
    // Counted first, because the next line reads the second call.
    QCOMPARE(x264.invocations().size(), 2);
    const QStringList arguments = x264.invocations().at(1).arguments;
    // The bitrate 1000 from the call has been replaced by the reported 2345.67, cut to whole
    // kBit/s: 2345.
    QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("--bitrate")) + 1), QStringLiteral("2345"));
}

void TestJobHandler::textSubtitleConversionNeverEndsAsDone_data()
{
    QTest::addColumn<QString>("call");      // %1 the folder
    QTest::addColumn<QString>("lastText");  // %1 the folder

    // The call has no ":*,*:" in it, so there is an output but no input to convert.
    QTest::newRow("one part") << "%1/t.ttxt" << "-1 ### ERROR: convertSrt called with not enough parameters!%1/t.ttxt";
    QTest::newRow("missing input") << "%1/t.ttxt:*,*:\"%1/no.srt\""
                                   << "-1 ### ERROR: There exists no file named: %1/no.srt";
    // The input exists here, but the folder "no" does not, so the conversion gets as far as saving
    // and fails there.
    QTest::newRow("converter can't save") << "%1/no/t.ttxt:*,*:%1/in.srt"
                                          << "-1 ### Couldn't save ttxt content to %1/no/t.ttxt";
}

void TestJobHandler::textSubtitleConversionNeverEndsAsDone()
{
    QFETCH(QString, call);
    QFETCH(QString, lastText);
    QTemporaryDir dir;
    QVERIFY(writeJobFile(QDir(dir.path()).filePath(QStringLiteral("in.srt")), "1\n00:00:01,000 --> 00:00:02,000\nhi\n"));
    ParentRun run(dir.path(), {});
    run.add(QStringLiteral("subs"), call.replace(QStringLiteral("%1"), dir.path()));
    const QString next = QDir(dir.path()).filePath(QStringLiteral("next.txt"));
    // This sub-job shows whether the queue went on: its file must not be there after a failed
    // conversion, or a mux would go ahead without its subtitle.
    run.add(QStringLiteral("create"), handlerQ(next) + QStringLiteral(" ### n"));
    QVERIFY(run.run());
    const QStringList texts = run.textsOf(QStringLiteral("P_01_subs"));
    // The start is reported before the call is looked at, so even a call with too few parts gives
    // a STARTED text ahead of its error.
    QVERIFY(texts.first().startsWith(QStringLiteral("STARTED ")));
    QCOMPARE(texts.last(), lastText.replace(QStringLiteral("%1"), dir.path()));
    QCOMPARE(run.lastState(QStringLiteral("P_01_subs")), CRASHED);
    QVERIFY(!QFileInfo::exists(next));
}

void TestJobHandler::textSubtitlesConvertedByTheProgram_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("srt") << "in.srt" << QByteArray("1\n00:00:01,000 --> 00:00:02,000\nhi\n")
                         << ">hi</TextSample>";
    QTest::newRow("ass") << "in.ass"
                         << QByteArray("[Script Info]\nScriptType: v4.00+\n[Events]\n"
                                       "Dialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,hi\n")
                         << "text=\"hi\"";
}

// The sub-job's call is the queue entry with the timed-text file in front and
// the video values job creation appended: width and height stand at 23 and 24.
void TestJobHandler::textSubtitlesConvertedByTheProgram()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString input = QDir(dir.path()).filePath(name);
    QVERIFY(writeJobFile(input, content));
    const QString output = QDir(dir.path()).filePath(QStringLiteral("t.ttxt"));
    QStringList fields{output, input, QStringLiteral("false"), QStringLiteral("UTF-8")};
    // Four fields are set, and empty ones fill the list up to index 22. So 1280 lands at 23, 720
    // at 24 and the frame rate at 25. One field more or less would shift all of them.
    while (fields.size() < 23)
        fields << QString();
    fields << QStringLiteral("1280") << QStringLiteral("720") << QStringLiteral("25") << QStringLiteral("false");
    ParentRun run(dir.path(), {});
    run.add(QStringLiteral("subs"), fields.join(QStringLiteral(":*,*:")));
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_subs")), FINISHED);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(expected), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("height=\"")));
    // A width of 0 would mean that the values were read from the wrong place, as the fields before
    // them are empty.
    QVERIFY(!text.contains(QStringLiteral("width=\"0\"")));
}

// A subtitle the analysis extracted and an earlier job deleted: the job's
// subtitle sub-job runs the extraction itself, the real mkvextract, and the
// queue goes on only when the file is there.
void TestJobHandler::subtitleTrackExtractedAgainByASubtitleSubJob()
{
    const QString mkvextract = QStandardPaths::findExecutable(QStringLiteral("mkvextract"));
    REQUIRE_TOOLS("mkvextract");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    const QString subtitle = QDir(dir.path()).filePath(QStringLiteral("clip_id_3_lang_en.srt"));
    // The call is built by the same function the program uses, for track 3 of the clip, so its
    // form and the handler's reading of it are tested together.
    const QString call = SubtitleExtractor::mkvextractJobCall(clip, QStringLiteral("3"), subtitle);
    QVERIFY(!call.isEmpty());
    ParentRun run(dir.path(), {{QStringLiteral("mkvextract"), mkvextract}});
    run.add(QStringLiteral("subs"), call);
    const QString next = QDir(dir.path()).filePath(QStringLiteral("next.txt"));
    run.add(QStringLiteral("create"), handlerQ(next) + QStringLiteral(" ### n"));
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_subs")), FINISHED);
    // The following sub-job must have run, the opposite of the failed conversions above.
    QVERIFY(QFileInfo::exists(next));
    QFile file(subtitle);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The arrow stands between the times of each SRT cue, so the file holds subtitles and not just
    // some bytes.
    QVERIFY(file.readAll().contains("-->"));
}

// A transport stream's subtitle the job copies as it is: the subtitle
// sub-job runs the real ffmpeg itself (here on the stream of the sound, the
// call being the same) and its Matroska file is there afterwards.
void TestJobHandler::streamCopiedIntoMatroskaByASubtitleSubJob()
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    REQUIRE_TOOLS("ffmpeg", "ffprobe");
    // The video is the first stream and the sound the second. ffmpeg numbers the streams of a
    // transport stream from 256 (0x100), so the sound has the id 257 used below.
    const QString clip = TestMedia::makeClip(
        QStringLiteral("jobhandler-copy.ts"),
        {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=1", "-f", "lavfi", "-i", "sine=duration=1", "-c:v",
         "mpeg2video", "-c:a", "mp2"});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    const QString copy = QDir(dir.path()).filePath(QStringLiteral("clip.track_257_lang_en.mks"));
    const QString call = SubtitleExtractor::streamCopyJobCall(clip, QStringLiteral("257"), copy);
    QVERIFY(!call.isEmpty());
    ParentRun run(dir.path(), {{QStringLiteral("ffmpeg"), ffmpeg}});
    run.add(QStringLiteral("subs"), call);
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_subs")), FINISHED);
    QProcess probe;
    // ffprobe prints one line for each stream. The answer "mp2" alone says both that the sound was
    // copied as it is and that the video was left out.
    probe.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", copy});
    QVERIFY(probe.waitForFinished(TestTimeouts::ms(20000)));
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QStringLiteral("mp2"));
}

void TestJobHandler::postponedHandlerRunsNothing()
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("a.txt"));
    ParentRun run(dir.path(), {});
    run.add(QStringLiteral("create"), handlerQ(file) + QStringLiteral(" ### a"));
    MessageRecorder messages;
    run.handler.setPostpone(true);
    // Does not wait for an end, as a postponed handler sends no finished signal and waiting would
    // run into the time limit.
    run.startOnly();
    QVERIFY(messages.contains(JOBS, QStringLiteral("Skipping: P_01_create")));
    QVERIFY(run.updates.isEmpty());
    QVERIFY(run.finished.isEmpty());
    QVERIFY(!QFileInfo::exists(file));
    // Skipping has left the sub-job waiting, so the same handler can be started again without a
    // new list.
    run.handler.setPostpone(false);
    run.handler.start();
    // A "create" sub-job may be done before start() returns. The count is asked first, because
    // wait() would then stand there for a signal that has already come.
    QVERIFY(run.finished.count() > 0 || run.finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(run.lastState(QStringLiteral("P_01_create")), FINISHED);
}

void TestJobHandler::fakeMuxerSplitFlag_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("call"); // %1 the output
    QTest::addColumn<bool>("split");

    // One range given with "parts:" makes one file under the given name. Splitting by size makes
    // several numbered ones, so the output name itself can't be relied on.
    QTest::newRow("split parts") << "muxing" << "mkvmerge --split parts:00:00:01-00:00:02 -o %1 v" << false;
    QTest::newRow("split by size") << "muxing" << "mkvmerge --split size:1G -o %1 v" << true;
    QTest::newRow("split by size, one argument") << "muxing" << "mkvmerge --split=size:1G -o %1 v" << true;
    // The option's text stands inside the quoted title and is part of one argument. Searching the
    // whole call for it would wrongly find a split.
    QTest::newRow("split named in a title") << "muxing" << "mkvmerge --title \" --split size:1G\" -o %1 v" << false;
    QTest::newRow("MP4Box splits") << "muxing" << "MP4Box -add v -splits 4000 -new %1" << true;
    // The option has to fit the tool: -splits means a split for MP4Box alone.
    QTest::newRow("MP4Box's option given to mkvmerge") << "muxing" << "mkvmerge -splits 4000 -o %1 v" << false;
    QTest::newRow("no split") << "muxing" << "mkvmerge --title x -o %1 v" << false;
    QTest::newRow("not a muxing sub-job") << "video" << "mkvmerge --split size:1G -o %1 v" << false;
}

void TestJobHandler::fakeMuxerSplitFlag()
{
    QFETCH(QString, kind);
    QFETCH(QString, call);
    QFETCH(bool, split);
    QTemporaryDir dir;
    // The first word of the call is the tool, so the fake one takes the name that each row needs.
    const QString tool = call.section(QLatin1Char(' '), 0, 0);
    // The tool never ends by itself. The sub-job is still running when the flag is read, and
    // abort() below ends it.
    FakeTool muxer(tool, QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(muxer);
    ParentRun run(dir.path(), {{tool, muxer.path()}});
    run.add(kind, call.arg(handlerQ(QDir(dir.path()).filePath(tool == QLatin1String("MP4Box") ? "m.mp4" : "m.mkv"))));
    run.startOnly();
    QCOMPARE(run.handler.splitsOutput(), split);
    run.handler.abort(QStringLiteral("P"));
}

// tsMuxeR splits by the MUXOPT line of the meta file the step before wrote;
// the name of a stream it reads says nothing (tsMuxeR is played by the fake
// tool: Debian lacks it).
void TestJobHandler::fakeTsMuxerSplitFlagFromItsMetaFile_data()
{
    QTest::addColumn<QString>("meta");
    QTest::addColumn<bool>("split");
    const QString stream = QStringLiteral("V_MPEG4/ISO/AVC, \"/t/v.264\", fps=25\n");
    QTest::newRow("split by size") << "MUXOPT --no-pcr-on-video-pid --vbr --split-size=700MiB\n" + stream << true;
    // The chapter times form a list, but they only set marks within one output file.
    QTest::newRow("a disc's chapters split nothing")
        << "MUXOPT --vbr --blu-ray --custom-chapters=00:00:00;00:12:31\n" + stream << false;
    QTest::newRow("no split") << "MUXOPT --no-pcr-on-video-pid --vbr --vbv-len=500\n" + stream << false;
    // The option's text stands in the name of a stream on the second line, even with a space in
    // front. A search through the whole meta file would find it, so just the MUXOPT line may
    // count.
    QTest::newRow("a stream named like the option")
        << "MUXOPT --vbr\nV_MPEG4/ISO/AVC, \"/t/ --split-size=700MiB.264\", fps=25\n" << false;
}

void TestJobHandler::fakeTsMuxerSplitFlagFromItsMetaFile()
{
    QFETCH(QString, meta);
    QFETCH(bool, split);
    QTemporaryDir dir;
    const QString metaFile = QDir(dir.path()).filePath(QStringLiteral("m.meta"));
    QFile file(metaFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(meta.toUtf8());
    // Closed before the sub-job starts, so that the whole text is on disk when the meta file is
    // read for the flag.
    file.close();
    FakeTool muxer(QStringLiteral("tsMuxeR"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(muxer);
    ParentRun run(dir.path(), {{QStringLiteral("tsMuxeR"), muxer.path()}});
    run.add(QStringLiteral("muxing"),
            QStringLiteral("tsMuxeR %1 %2").arg(handlerQ(metaFile), handlerQ(QDir(dir.path()).filePath(QStringLiteral("m.m2ts")))));
    run.startOnly();
    QCOMPARE(run.handler.splitsOutput(), split);
    run.handler.abort(QStringLiteral("P"));
}

// An output the job's own tool wrote may be cleaned up wherever it lies; a
// user's file beside it stays.
void TestJobHandler::fakeToolOutputElsewhereIsTheJobsToCleanUp()
{
    QTemporaryDir job;
    // Lies outside the job's temp and output folder, so the place alone gives no right to delete
    // anything here.
    QTemporaryDir elsewhere;
    const QString output = QDir(elsewhere.path()).filePath(QStringLiteral("o u t.bin"));
    const QString users = QDir(elsewhere.path()).filePath(QStringLiteral("user.bin"));
    QVERIFY(writeJobFile(users, "user"));
    QFile file(users);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Dated one day back, so that its time can't be taken for that of a file written during this
    // run.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    file.close();
    FakeTool tool(QStringLiteral("vidraxwrite"), QStringLiteral("write {after:-o} 80K\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    ParentRun run(job.path(), {{QStringLiteral("vidraxwrite"), tool.path()}});
    // Setting the output on the sub-job tells the handler which file the tool is to write, and
    // that makes the file the job's own.
    run.add(QStringLiteral("video"), QStringLiteral("vidraxwrite -o %1").arg(handlerQ(output))).setSubJobOutput(output);
    const QString own = run.add(QStringLiteral("cleanUp"), handlerQ(output)).id();
    const QString user = run.add(QStringLiteral("cleanUp"), handlerQ(users)).id();
    QVERIFY(run.run());
    QCOMPARE(run.lastState(own), FINISHED);
    QVERIFY(!QFileInfo::exists(output));
    // A refused clean-up ends as a warning and not as a crash: the user's file stays, and the work
    // already done is not lost with it.
    QCOMPARE(run.lastState(user), WARNING);
    QCOMPARE(readFile(users), QByteArray("user"));
}

// Runs with a QCoreApplication, so these tests need no display, unlike those started with
// QTEST_MAIN when Qt's GUI module is in use.
QTEST_GUILESS_MAIN(TestJobHandler)
#include "tst_jobhandler.moc"
