/*
 * Drives JobHandler through whole sub-job chains and checks what it reports and what it leaves on
 * disk and in the process table. A test collects sub-jobs in a HandlerRun, which hands them to the
 * handler, starts it and records its update signals, while a spy counts the finished signals. Most
 * tools are scripted fakes whose text scenario decides what they write, how they exit or whether
 * they hang. Tests that need a live process read its id from the handler and check it through
 * /proc. Tests that start hanging tools end them with abort or stop and then wait until the
 * process registry has reaped everything, so that no child outlives its test.
 */
#include "core/CommandText.h"
#include "jobs/execution/JobHandler.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One update signal, kept by value in arrival order, so a test can look at the whole history after
// the run and not just at the end state.
struct ChainUpdate
{
    QString id;
    QString text;
    JobState state;
};

// One parent job "P" run by one handler, every update kept.
class HandlerRun
{
public:
    // The connection made here captures this, so the object has to stay where it was built; the
    // tests keep it as a local variable.
    explicit HandlerRun(const QHash<QString, QString> &tools)
        : m_tools(tools)
    {
        // The members below are already built when this body runs, so the first signal finds the
        // updates list ready.
        QObject::connect(&handler, &JobHandler::update, &handler,
                         [this](const QString &id, const QString &text, JobState state) {
                             updates.append({id, text, state});
                         });
    }

    // The order of the add calls is the order of the chain. Nothing reaches the handler until
    // run() or startOnly() passes the collected list on.
    void add(const QString &kind, const QString &call, const QString &subJobOutput = QString(),
             const QString &tempPath = QString())
    {
        Job job;
        job.setTempPath(tempPath);
        // The number is taken before the job is appended, so it starts at 1: a first "video"
        // becomes P_01_video and a second "audio" P_02_audio. Tests look updates up by these exact
        // ids.
        job.setId(QStringLiteral("P_%1_%2").arg(Job::subJobNumber(m_jobs.size() + 1), kind));
        job.setCall(call);
        job.setState(JobState::WAITING);
        // The same parent output for every sub-job; faultEndsSubJob expects this path in its
        // report line. No file is made there by the tests.
        job.setOutput(QStringLiteral("/out/P.mkv"));
        job.setSubJobOutput(subJobOutput);
        job.setTools(m_tools);
        m_jobs.append(job);
    }

    // Starts and waits for the parent job's end.
    bool run(int timeoutMs = 60000)
    {
        // The jobs have to be set before start(), which works on the list the handler holds.
        handler.setJob(m_jobs);
        handler.start();
        // The count is checked first because a chain can end inside start(). wait() only notices
        // signals that arrive after it is called, so on its own it would time out although the job
        // had finished. The result is false only on a timeout.
        return finishedSpy.count() > 0 || finishedSpy.wait(TestTimeouts::ms(timeoutMs));
    }

    // Starts without waiting: the chain's tools are started on return.
    void startOnly()
    {
        handler.setJob(m_jobs);
        handler.start();
    }

    // Compares the whole id, so updates sent under the bare parent id "P" are not among those of
    // P_01_video. The order of arrival is kept, which makes last() the sub-job's final word; with
    // no match the list is empty and last() must not be called on it.
    QList<ChainUpdate> updatesOf(const QString &id) const
    {
        QList<ChainUpdate> found;
        for (const ChainUpdate &update : updates) {
            if (update.id == id)
                found << update;
        }
        return found;
    }

    // True if the state turned up at any time, even if a later update replaced it. Negated, it
    // proves that the sub-job never reported that state since the updates were last cleared.
    bool sawState(const QString &id, JobState state) const
    {
        for (const ChainUpdate &update : updatesOf(id)) {
            if (update.state == state)
                return true;
        }
        return false;
    }

    // The last argument is false here. The two tests about existing targets build their own
    // handler with true, because they need the handler to keep files that are already there.
    JobHandler handler{nullptr, QStringLiteral("#ffffff"), false};
    // Has to stay declared after the handler: members are built in the order of declaration, and
    // the spy connects to the handler as it is built.
    QSignalSpy finishedSpy{&handler, &JobHandler::finished};
    // Public because a test that starts the handler twice clears it in between.
    QList<ChainUpdate> updates;

private:
    QHash<QString, QString> m_tools;
    QList<Job> m_jobs;
};

// Calls are single command lines, so a path has to be quoted before it goes in; otherwise a blank
// or a pipe sign in a file name would be read as part of the command syntax.
QString chainQ(const QString &path)
{
    return CommandText::quote(path);
}

// Field of /proc/<pid>/stat, counted from 1 (3 state, 19 nice).
QString chainProcStatField(qint64 pid, int field)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    // The entry is gone once the process has been reaped. The caller then gets an empty string,
    // which equals no state letter and turns into 0 through toInt().
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromLatin1(file.readAll());
    // The command name may hold blanks; fields are counted after its ")".
    const QStringList rest = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    // The split begins at field 3, hence the offset. For "42 (a b) S 1" the last ")" is at index
    // 7, the text from index 9 is "S 1", and field 3 is entry 0; field 19 is entry 16. A field
    // past the end gives an empty string.
    return rest.value(field - 3);
}

} // namespace

// Qt Test runs the slots in the order declared here and calls a slot once for each row of the
// _data slot that bears its name. The tests share no members; each builds its own handler, tools
// and folders.
class TestJobChain : public QObject
{
    Q_OBJECT
private slots:
    void realChainRunsToFinished();
    void faultEndsSubJob_data();
    void faultEndsSubJob();
    void hangThenAbortEndsCrashed();
    void stopKeepsSubJobForNextStart();
    void priorityFollowsLevel_data();
    void priorityFollowsLevel();
    void pauseSuspendsWholeChain();
    void pauseSingleToolSuspendsMain();
    void pipeStringNeverReachesTool();
    void unknownToolEndsBeforeStart();
    void exitCodeOfMuxer_data();
    void exitCodeOfMuxer();
    void everyCommandOfThreeRuns();
    void splitInputIsNeverDeleted();
    void fileTheHelperReadsIsNeverDeleted();
    void fileSubJobsRunInOrder();
    void renameKeepsExistingTargetWithoutOverwriting();
    void muxingOutputGetsFreeNameWithoutOverwriting_data();
    void muxingOutputGetsFreeNameWithoutOverwriting();
    void pauseAfterHelperEndedSuspendsMain();
};

// The one test with real tools: a decoder piped into an encoder, then a muxer that reads the
// encoder's file. It shows that sub-jobs pass files on and that the handler reads real progress
// output.
void TestJobChain::realChainRunsToFinished()
{
    QHash<QString, QString> tools;
    REQUIRE_TOOLS("ffmpeg", "x264", "mkvmerge");
    for (const QString &tool : {QStringLiteral("ffmpeg"), QStringLiteral("x264"), QStringLiteral("mkvmerge")}) {
        const QString path = QStandardPaths::findExecutable(tool);
        // Calls name the tools by their bare names; this map gives the handler the absolute path
        // for each.
        tools.insert(tool, path);
    }
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    // The folder name holds blanks, the video name double quotes and the muxed name a pipe sign,
    // so the run only succeeds if quoted paths survive the splitting of the call into commands and
    // arguments.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/chain job XXXXXX"));
    const QString video = dir.filePath(QStringLiteral("video \"one\".264"));
    const QString muxed = dir.filePath(QStringLiteral("out | final.mkv"));

    HandlerRun run(tools);
    // The single "-" at the end of each command is the pipe: ffmpeg writes to stdout and x264
    // reads from stdin. The encoder's file is also given as the sub-job output.
    run.add(QStringLiteral("video"),
            QStringLiteral("ffmpeg -v error -i %1 -an -f yuv4mpegpipe -pix_fmt yuv420p - | "
                           "x264 --preset ultrafast --demuxer y4m --output %2 -")
                .arg(chainQ(clip), chainQ(video)),
            video);
    run.add(QStringLiteral("muxing"), QStringLiteral("mkvmerge -o %1 %2").arg(chainQ(muxed), chainQ(video)));
    QVERIFY(run.run());

    // The finished signal carries the id of the sub-job the chain ended with, here the second and
    // last one.
    QCOMPARE(run.finishedSpy.first().first().toString(), QStringLiteral("P_02_muxing"));
    for (const QString &id : {QStringLiteral("P_01_video"), QStringLiteral("P_02_muxing")}) {
        QVERIFY2(run.sawState(id, JobState::FINISHED), qPrintable(id));
        QVERIFY2(!run.sawState(id, JobState::CRASHED), qPrintable(id));
        bool started = false;
        for (const ChainUpdate &update : run.updatesOf(id))
            started = started || update.text.startsWith(QStringLiteral("STARTED "));
        QVERIFY(started);
    }
    QVERIFY(QFileInfo(video).size() > 0);
    // The container holds the whole video stream plus its own headers, so a muxed file that is not
    // larger would mean that the stream did not get in.
    QVERIFY(QFileInfo(muxed).size() > QFileInfo(video).size());
    // The muxer's own progress reached the handler's updates.
    bool progress = false;
    for (const ChainUpdate &update : run.updatesOf(QStringLiteral("P_02_muxing")))
        progress = progress || update.text.endsWith(QStringLiteral("% processed (mkvmerge)"));
    QVERIFY(progress);
    // Newest first.
    QCOMPARE(run.handler.tempFiles().values(QStringLiteral("P")), (QStringList{muxed, video}));
}

// The scenario is the script of the failing tool. executable tells whether that tool can be
// started at all, and asHelper puts it left of the pipe instead of at the end. A %1 in the two
// expected texts stands for the output path, which is known only at run time.
void TestJobChain::faultEndsSubJob_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("asHelper");
    QTest::addColumn<QString>("lastText");
    QTest::addColumn<QString>("reportLine");

    // The row names the tool, how it ended and the last line it printed
    // (the last that reads as an error, where one does).
    QTest::newRow("main crashes") << "err working\ncrash SEGV" << true << false << "-1 ### vidraxbad crashed: working"
                                  << "main send out an error: QProcess::Crashed";
    QTest::newRow("main exits non-zero") << "exit 3" << true << false << "-1 ### vidraxbad exited with code 3."
                                         << "vidraxbad exited with code 3.";
    // Two lines are printed before the exit. The report has to quote the first, which reads as an
    // error, and not the later "cleaning up".
    QTest::newRow("main exits non-zero after an error line")
        << "err vidraxbad [error]: cannot open the input\nerr cleaning up\nexit 3" << true << false
        << "-1 ### vidraxbad exited with code 3: vidraxbad [error]: cannot open the input"
        << "vidraxbad exited with code 3.";
    // The output is complete here, yet the exit code still decides: a full file does not turn a
    // non-zero exit into success.
    QTest::newRow("non-zero exit with a full output") << "write {after:-o} 80K\nexit 2" << true << false
                                                      << "-1 ### vidraxbad exited with code 2."
                                                      << "vidraxbad exited with code 2.";
    QTest::newRow("main never starts") << "exit 0" << false << false
                                       << "-1 ### main send out an error: QProcess::FailedToStart"
                                       << "main send out an error: QProcess::FailedToStart";
    QTest::newRow("helper crashes") << "crash ABRT" << true << true
                                    << "-1 ### helper send out an error: QProcess::Crashed"
                                    << "helper send out an error: QProcess::Crashed";
    QTest::newRow("helper never starts") << "exit 0" << false << true
                                         << "-1 ### helper send out an error: QProcess::FailedToStart"
                                         << "helper send out an error: QProcess::FailedToStart";
    QTest::newRow("helper exits non-zero") << "exit 4" << true << true << "-1 ### vidraxbad exited with code 4."
                                           << "vidraxbad exited with code 4.";
    // The reverse case: the tool exits with 0 but leaves no file, and the missing output alone
    // makes the sub-job fail.
    QTest::newRow("output never written") << "exit 0" << true << false << "-1 ### ERROR: %1 was not created!"
                                          << "%1 was not created!";
}

// The failing tool is "vidraxbad"; "vidraxgood" writes its -o file and ends
// well. A failure ends the sub-job CRASHED with a report line, ends the parent
// job, and the sub-job after it never runs.
void TestJobChain::faultEndsSubJob()
{
    QFETCH(QString, scenario);
    QFETCH(bool, executable);
    QFETCH(bool, asHelper);
    QFETCH(QString, lastText);
    QFETCH(QString, reportLine);

    QTemporaryDir dir;
    FakeTool good(QStringLiteral("vidraxgood"), QStringLiteral("write {after:-o} 80K\nexit 0\n"), dir.path());
    VERIFY_FAKE_TOOL(good);
    // A tool that never starts: a file without the execute bit (never the
    // fake itself: it is a hard link of the shared faketool program).
    std::unique_ptr<FakeTool> fake;
    // Both branches below put a file at this path, so the tool map and the call are the same for
    // every row and only the file differs.
    QString badPath = dir.filePath(QStringLiteral("vidraxbad"));
    if (executable) {
        fake = std::make_unique<FakeTool>(QStringLiteral("vidraxbad"), scenario, dir.path());
        VERIFY_FAKE_TOOL(*fake);
    } else {
        // A file created by QFile has no execute bit, so starting it fails at once and leads to
        // FailedToStart rather than to an exit code.
        QFile file(badPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a program\n");
    }

    const QString output = dir.filePath(QStringLiteral("out.bin"));
    HandlerRun run({{QStringLiteral("vidraxgood"), good.path()}, {QStringLiteral("vidraxbad"), badPath}});
    const QString failing = QStringLiteral("vidraxbad -o %1").arg(chainQ(output));
    // As a helper the failing tool feeds vidraxgood, which writes the output and ends well. The
    // sub-job must fail even so, which shows that the end of the last command is not the only one
    // that counts.
    run.add(QStringLiteral("video"),
            asHelper ? QStringLiteral("%1 | vidraxgood -o %2").arg(failing, chainQ(output)) : failing, output);
    // Exists only to show that it does not run; its file next.bin would give it away.
    run.add(QStringLiteral("audio"), QStringLiteral("vidraxgood -o %1").arg(chainQ(dir.filePath("next.bin"))),
            dir.filePath("next.bin"));
    // Built before the run so that it hears the report lines sent while the chain ends.
    MessageRecorder messages;
    QVERIFY(run.run());

    // Exactly one signal: a failure must not end the parent job twice, for instance once for the
    // helper and once for the main tool.
    QCOMPARE(run.finishedSpy.count(), 1);
    QCOMPARE(run.finishedSpy.first().first().toString(), QStringLiteral("P_01_video"));
    // The sub-job's last word is the failure.
    QCOMPARE(run.updatesOf(QStringLiteral("P_01_video")).last().state, JobState::CRASHED);
    bool sawText = false;
    // Searches all the CRASHED updates, since the text asked for need not be in the last one. Rows
    // without a %1 keep their text unchanged through arg().
    for (const ChainUpdate &update : run.updatesOf(QStringLiteral("P_01_video")))
        sawText = sawText || (update.state == JobState::CRASHED && update.text == lastText.arg(output));
    QVERIFY2(sawText, qPrintable(lastText.arg(output)));
    QVERIFY2(messages.contains(REPORT, QStringLiteral("P_01_video ### /out/P.mkv ### ")
                                           + QString(reportLine).replace(QStringLiteral("%1"), output)),
             qPrintable(messages.texts(REPORT).join('\n')));
    QVERIFY(run.updatesOf(QStringLiteral("P_02_audio")).isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath("next.bin")));
    // Waits for the tools of this row to be gone before the next row starts its own.
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
}

// Aborts a tool that would run forever and checks that the parent job ends at once, that the
// process is really gone and that the second sub-job is not started afterwards.
void TestJobChain::hangThenAbortEndsCrashed()
{
    FakeTool tool(QStringLiteral("vidraxhang"), QStringLiteral("err started\nhang\n"));
    VERIFY_FAKE_TOOL(tool);
    HandlerRun run({{QStringLiteral("vidraxhang"), tool.path()}});
    run.add(QStringLiteral("video"), QStringLiteral("vidraxhang -x"), QStringLiteral("/tmp/none"));
    run.add(QStringLiteral("audio"), QStringLiteral("vidraxhang -y"));
    run.startOnly();
    QVERIFY(run.finishedSpy.isEmpty());
    QVERIFY(run.sawState(QStringLiteral("P_01_video"), JobState::STARTED));
    // Read while the chain is alive, because the id is needed after the abort. Index 0 is the
    // first command of the chain, here the only one.
    const qint64 pid = run.handler.mainProcess()->processId(0);
    QVERIFY(pid > 0);

    run.handler.abort(QStringLiteral("P"));
    // Checked with no waiting in between, so abort() has to send the signal before it returns.
    QCOMPARE(run.finishedSpy.count(), 1);
    const ChainUpdate last = run.updates.last();
    // The closing update is sent under whatever id the handler chose; the test takes the newest of
    // all updates and checks that its text names the parent job.
    QCOMPARE(last.text, QStringLiteral("-1 ### P"));
    QCOMPARE(last.state, JobState::CRASHED);
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
    // Either there is no process entry left or what remains is a zombie, a process that has ended
    // and runs no more code.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/proc/%1/stat").arg(pid))
            || chainProcStatField(pid, 3) == QLatin1String("Z"));
    // An aborted handler only reports its end when started again.
    run.handler.start();
    QCOMPARE(run.finishedSpy.count(), 2);
    QVERIFY(run.updatesOf(QStringLiteral("P_02_audio")).isEmpty());
}

// Unlike an abort, a stop leaves the sub-job waiting in the handler: it reports STOPPED, sends no
// finished signal, and the next start() runs the same sub-job again.
void TestJobChain::stopKeepsSubJobForNextStart()
{
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("o.bin"));
    // Two sections: with --hang among its arguments the tool hangs, otherwise it writes 80K to the
    // path that follows -o.
    FakeTool tool(QStringLiteral("vidraxslow"), QStringLiteral("[match --hang]\nhang\n[default]\nwrite {after:-o} 80K\n"));
    VERIFY_FAKE_TOOL(tool);
    HandlerRun run({{QStringLiteral("vidraxslow"), tool.path()}});
    run.add(QStringLiteral("video"), QStringLiteral("vidraxslow --hang -o %1").arg(chainQ(output)), output);
    run.startOnly();
    QVERIFY(run.finishedSpy.isEmpty());
    run.handler.stop();
    QCOMPARE(run.updates.last().state, JobState::STOPPED);
    QCOMPARE(run.updates.last().text, QStringLiteral("0"));
    // The first process has to be gone before the second start, or the two could meet at the same
    // output file.
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
    QVERIFY(!run.sawState(QStringLiteral("P_01_video"), JobState::CRASHED));
    QVERIFY(run.finishedSpy.isEmpty());

    // Started again, the stopped sub-job runs again (now to its end).
    QVERIFY(tool.setScenario(QStringLiteral("write {after:-o} 80K\n")));
    // Without this the checks below could be met by updates from the first start.
    run.updates.clear();
    run.handler.start();
    QVERIFY(run.finishedSpy.wait(TestTimeouts::ms(30000)));
    QVERIFY(run.sawState(QStringLiteral("P_01_video"), JobState::FINISHED));
    QCOMPARE(QFileInfo(output).size(), qint64(80 * 1024));
}

// Levels are the handler's own numbers and the nice columns are what the kernel should show: -19
// gives nice 19, while 0 and 19 leave the value as it was. The rows only keep or raise the nice
// value, which Linux lets an ordinary user do; lowering it takes extra rights.
void TestJobChain::priorityFollowsLevel_data()
{
    QTest::addColumn<int>("startLevel");
    QTest::addColumn<int>("newLevel");
    QTest::addColumn<int>("mainNice");
    QTest::addColumn<int>("helperNice");

    // Children inherit the nice value of this test process, so the unchanged rows compare with it
    // and not with 0. That keeps them right when the tests themselves run under nice.
    const int own = getpriority(PRIO_PROCESS, 0);
    // The children start at the level, then every process of the chain
    // changes to the new one.
    QTest::newRow("idle at start") << -19 << -19 << 19 << 19;
    QTest::newRow("normal, then idle") << 0 << -19 << 19 << 19;
    QTest::newRow("above normal runs as normal") << 19 << 19 << own << own;
    QTest::newRow("unknown level changes nothing") << 0 << 7 << own << own;
}

// Sets one level before the start and a second one while helper and main tool are running, then
// reads the nice value of both from /proc.
void TestJobChain::priorityFollowsLevel()
{
    QFETCH(int, startLevel);
    QFETCH(int, newLevel);
    QFETCH(int, mainNice);
    QFETCH(int, helperNice);

    QTemporaryDir dir;
    FakeTool helper(QStringLiteral("soxlike"), QStringLiteral("hang\n"), dir.path());
    VERIFY_FAKE_TOOL(helper);
    FakeTool main(QStringLiteral("vidraxmain"), QStringLiteral("err started\nhang\n"), dir.path());
    VERIFY_FAKE_TOOL(main);
    HandlerRun run({{QStringLiteral("soxlike"), helper.path()}, {QStringLiteral("vidraxmain"), main.path()}});
    run.add(QStringLiteral("audio"), QStringLiteral("soxlike -t sox - | vidraxmain -"));
    // Set before the start so that the tools are launched at this level.
    run.handler.setPriority(startLevel);
    run.startOnly();
    QVERIFY(run.finishedSpy.isEmpty());
    ToolProcess *process = run.handler.mainProcess();
    QVERIFY(process);
    // Indexes follow the order of the commands in the call: 0 is the helper left of the pipe, 1 is
    // the main tool.
    const qint64 helperPid = process->processId(0);
    const qint64 mainPid = process->processId(1);
    QVERIFY(helperPid > 0 && mainPid > 0);

    run.handler.setPriority(newLevel);
    // The handler returns the level it was given even if it is an unknown one: for 7 this gives 7
    // while both nice values stay as they were.
    QCOMPARE(run.handler.priority(), newLevel);
    QCOMPARE(chainProcStatField(mainPid, 19).toInt(), mainNice);
    QCOMPARE(chainProcStatField(helperPid, 19).toInt(), helperNice);
    run.handler.abort(QStringLiteral("P"));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
}

// Pausing has to suspend the helper as well as the main tool; if only one were stopped, the other
// would go on until the pipe between them was full or empty.
void TestJobChain::pauseSuspendsWholeChain()
{
    QTemporaryDir dir;
    FakeTool helper(QStringLiteral("vidraxfeed"), QStringLiteral("hang\n"), dir.path());
    VERIFY_FAKE_TOOL(helper);
    FakeTool main(QStringLiteral("vidraxmain"), QStringLiteral("hang\n"), dir.path());
    VERIFY_FAKE_TOOL(main);
    HandlerRun run({{QStringLiteral("vidraxfeed"), helper.path()}, {QStringLiteral("vidraxmain"), main.path()}});
    run.add(QStringLiteral("video"), QStringLiteral("vidraxfeed | vidraxmain -"));
    run.startOnly();
    QVERIFY(run.finishedSpy.isEmpty());
    const qint64 helperPid = run.handler.mainProcess()->processId(0);
    const qint64 mainPid = run.handler.mainProcess()->processId(1);

    run.handler.pause(true);
    // The update goes out before pause() returns, so it can be read directly. The process states
    // below need polling, since the kernel acts on the stop signal a moment later.
    QCOMPARE(run.updates.last().text, QStringLiteral("-1 ### PAUSED"));
    QCOMPARE(run.updates.last().state, JobState::PAUSED);
    QCOMPARE(run.handler.state(), JobState::PAUSED);
    // T is the state letter of a process stopped by a signal.
    QTRY_COMPARE_WITH_TIMEOUT(chainProcStatField(helperPid, 3), QStringLiteral("T"), TestTimeouts::ms(5000));
    QTRY_COMPARE_WITH_TIMEOUT(chainProcStatField(mainPid, 3), QStringLiteral("T"), TestTimeouts::ms(5000));

    run.handler.pause(false);
    QCOMPARE(run.updates.last().text, QStringLiteral("-1 ### STARTED"));
    QCOMPARE(run.handler.state(), JobState::STARTED);
    // A resumed process may be running or sleeping, so the test only asks that it is no longer
    // stopped.
    QTRY_VERIFY_WITH_TIMEOUT(chainProcStatField(helperPid, 3) != QLatin1String("T"), TestTimeouts::ms(5000));
    QTRY_VERIFY_WITH_TIMEOUT(chainProcStatField(mainPid, 3) != QLatin1String("T"), TestTimeouts::ms(5000));
    run.handler.abort(QStringLiteral("P"));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
}

// Covers a pause with no process at all, a pause of a chain with a single command and the refusal
// to signal a foreign process.
void TestJobChain::pauseSingleToolSuspendsMain()
{
    FakeTool tool(QStringLiteral("vidraxmain"), QStringLiteral("hang\n"));
    VERIFY_FAKE_TOOL(tool);
    HandlerRun run({{QStringLiteral("vidraxmain"), tool.path()}});
    run.add(QStringLiteral("video"), QStringLiteral("vidraxmain -"));
    MessageRecorder messages;
    run.handler.pause(true); // nothing runs yet
    QVERIFY(messages.contains(JOBS, QStringLiteral("no helper, no process -> nothing to do,...")));
    // A pause with nothing to act on leaves a message in the job log but sends no update, so no
    // PAUSED shows up for a job that is not running.
    QVERIFY(run.updates.isEmpty());
    run.startOnly();
    QVERIFY(run.finishedSpy.isEmpty());
    const qint64 pid = run.handler.mainProcess()->processId(0);
    run.handler.pause(true);
    QTRY_COMPARE_WITH_TIMEOUT(chainProcStatField(pid, 3), QStringLiteral("T"), TestTimeouts::ms(5000));
    // A process that is not ours is never signalled.
    run.handler.pauseProcesses(true, qint64(getppid()));
    QVERIFY(messages.contains(ERROR, QStringLiteral("couldn't get a process handle,...")));
    run.handler.abort(QStringLiteral("P"));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
}

// The placeholder becomes a FIFO of a private folder; the helper writes into
// it and the main tool reads it, both started as argument lists.
void TestJobChain::pipeStringNeverReachesTool()
{
    QTemporaryDir dir;
    // Neither fake opens the pipe: the writer just exits and the reader only writes its output.
    // The test is about the arguments they receive, not about data passing through.
    FakeTool writer(QStringLiteral("vidraxwriter"), QStringLiteral("exit 0\n"), dir.path());
    VERIFY_FAKE_TOOL(writer);
    FakeTool reader(QStringLiteral("vidraxreader"), QStringLiteral("write {after:-o} 60K\n"), dir.path());
    VERIFY_FAKE_TOOL(reader);
    const QString output = dir.filePath(QStringLiteral("a.m4a"));
    HandlerRun run({{QStringLiteral("vidraxwriter"), writer.path()}, {QStringLiteral("vidraxreader"), reader.path()}});
    // The call has three parts that must become two processes: the word NamedPipe and its options
    // vanish, and the placeholder turns into the same path in both argument lists.
    run.add(QStringLiteral("audio"),
            QStringLiteral("vidraxwriter --to PIPE_PLACEHOLDER | NamedPipe -b 1 PIPE_PLACEHOLDER vidraxreader -if "
                           "PIPE_PLACEHOLDER -o %1")
                .arg(chainQ(output)),
            output);
    QVERIFY(run.run(30000));
    QVERIFY2(run.sawState(QStringLiteral("P_01_audio"), JobState::FINISHED),
             qPrintable(run.updates.last().text));
    // value() gives an empty entry if the reader was not started, so the checks below fail with a
    // message instead of reading past the end of a list.
    const QStringList readerArgs = reader.invocations().value(0).arguments;
    QCOMPARE(readerArgs.value(0), QStringLiteral("-if"));
    const QString pipe = readerArgs.value(1);
    QCOMPARE(writer.invocations().value(0).arguments, (QStringList{QStringLiteral("--to"), pipe}));
    // The output is written under its own name in a working folder of the
    // step's beside it, and is in place once the step has ended.
    QCOMPARE(readerArgs.value(2), QStringLiteral("-o"));
    // The reader was not given the path from the call but one in a working folder next to it. The
    // folder has to be in the target's own directory and gone after the run, with the finished
    // file at the name that was asked for.
    const QFileInfo written(readerArgs.value(3));
    QCOMPARE(written.fileName(), QFileInfo(output).fileName());
    QVERIFY2(QFileInfo(written.path()).fileName().startsWith(QLatin1String(".vidrax-work-")), qPrintable(written.path()));
    QCOMPARE(QFileInfo(written.path()).path(), dir.path());
    QVERIFY(!QFileInfo::exists(written.path()));
    QCOMPARE(QFileInfo(output).size(), 60 * 1024);
    struct stat info;
    // The pipe is looked up after the tools have ended, while the handler still exists, so the
    // handler must not have removed it by then.
    QCOMPARE(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    QVERIFY(S_ISFIFO(info.st_mode));
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // The mask leaves just the read bits of group and others, and an empty result means that
    // neither can list the pipe's folder.
    QCOMPARE(QFileInfo(QFileInfo(pipe).path()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
             QFileDevice::Permissions());
}

// With an empty tool map the command has no absolute path, so the chain must end before any
// process is started and still send finished; otherwise the caller would wait until the timeout.
void TestJobChain::unknownToolEndsBeforeStart()
{
    HandlerRun run({});
    run.add(QStringLiteral("video"), QStringLiteral("vidraxmissing -o \"/tmp/x\""));
    MessageRecorder messages;
    QVERIFY(run.run(5000));
    QCOMPARE(run.updates.last().state, JobState::CRASHED);
    QVERIFY(run.sawState(QStringLiteral("P_01_video"), JobState::CRASHED));
    bool sawText = false;
    // The reason may come before the closing update, so the whole list is searched for it.
    for (const ChainUpdate &update : run.updates)
        sawText = sawText || update.text == QStringLiteral("-1 ### set absolute paths crashed,...");
    QVERIFY(sawText);
    QVERIFY(messages.contains(ERROR, QStringLiteral("Couldn't find an absolute path for vidraxmissing")));
}

// The expected state is passed as an int, and the test casts the state it received in the same way
// to compare the two.
void TestJobChain::exitCodeOfMuxer_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("state");
    // The fake's bytes are no media a result check can read: the job
    // finishes with that warning in its row.
    QTest::newRow("0 finished") << 0 << int(JobState::WARNING);
    // mkvmerge exits with 1 if it wrote the file but had warnings and with 2 on an error, so only
    // 2 may fail the sub-job.
    QTest::newRow("1 only warned") << 1 << int(JobState::WARNING);
    QTest::newRow("2 failed") << 2 << int(JobState::CRASHED);
}

// The muxer is a fake standing in for mkvmerge's exit codes.
void TestJobChain::exitCodeOfMuxer()
{
    QFETCH(int, exitCode);
    QFETCH(int, state);
    // The file is written in every row, so the differences between the rows come from the exit
    // code alone.
    FakeTool muxer(QStringLiteral("mkvmerge"), QStringLiteral("write {after:-o} 80K\nexit %1\n").arg(exitCode));
    VERIFY_FAKE_TOOL(muxer);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("m.mkv"));
    HandlerRun run({{QStringLiteral("mkvmerge"), muxer.path()}});
    run.add(QStringLiteral("muxing"), QStringLiteral("mkvmerge -o %1 %2").arg(chainQ(output), chainQ(dir.filePath("v.264"))));
    MessageRecorder messages;
    QVERIFY(run.run(30000));
    QCOMPARE(int(run.updates.last().state), state);
    // The report tells the code the muxer ended with, also when tolerated.
    QCOMPARE(messages.contains(REPORT, QStringLiteral("with exitCode %1").arg(exitCode)), exitCode != 0);
}

// A middle command is never skipped: all three run, joined stdout to stdin.
void TestJobChain::everyCommandOfThreeRuns()
{
    QTemporaryDir dir;
    FakeTool first(QStringLiteral("vidraxa"), QStringLiteral("out frame\n"), dir.path());
    VERIFY_FAKE_TOOL(first);
    // The middle tool reads its input to the end and passes on the number of bytes instead of the
    // data. If it were left out, the file would hold "frame" and not a number.
    FakeTool middle(QStringLiteral("vidraxb"), QStringLiteral("stdin\nout {stdinbytes}\n"), dir.path());
    VERIFY_FAKE_TOOL(middle);
    FakeTool last(QStringLiteral("vidraxc"), QStringLiteral("stdin {after:-o}\n"), dir.path());
    VERIFY_FAKE_TOOL(last);
    const QString output = dir.filePath(QStringLiteral("piped.txt"));
    HandlerRun run({{QStringLiteral("vidraxa"), first.path()},
                    {QStringLiteral("vidraxb"), middle.path()},
                    {QStringLiteral("vidraxc"), last.path()}});
    run.add(QStringLiteral("audio"), QStringLiteral("vidraxa | vidraxb - | vidraxc -o %1").arg(chainQ(output)), output);
    QVERIFY(run.run(30000));
    QCOMPARE(run.updates.last().state, JobState::FINISHED);
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // "frame\n" is 6 bytes: the middle tool read them and said so.
    QCOMPARE(file.readAll(), QByteArray("6\n"));
}

// The path in this call is an input and the call names no output, so a handler that took the last
// path for a stale output would delete the user's file.
void TestJobChain::splitInputIsNeverDeleted()
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("muxed.mp4"));
    {
        // The block closes the file before the chain runs, so that all bytes are on disk when
        // sizes are compared.
        QFile file(input);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(70000, 'x'));
    }
    FakeTool box(QStringLiteral("MP4Box"), QStringLiteral("exit 0\n"));
    VERIFY_FAKE_TOOL(box);
    HandlerRun run({{QStringLiteral("MP4Box"), box.path()}});
    run.add(QStringLiteral("muxing"), QStringLiteral("MP4Box -splits 700 %1").arg(chainQ(input)));
    QVERIFY(run.run(30000));
    // Proves that the tool did run; an untouched input would mean nothing if the chain had ended
    // before it.
    QCOMPARE(box.invocations().size(), 1);
    QCOMPARE(QFileInfo(input).size(), qint64(70000));
}

// The main tool's rule names the file the helper reads: a stale-output
// clean-up must not delete it before the chain runs.
void TestJobChain::fileTheHelperReadsIsNeverDeleted()
{
    QTemporaryDir dir;
    const QString shared = dir.filePath(QStringLiteral("a.wav"));
    {
        QFile file(shared);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(70000, 'x'));
    }
    FakeTool helper(QStringLiteral("vidraxa"), QStringLiteral("exit 0\n"), dir.path());
    VERIFY_FAKE_TOOL(helper);
    // The fake reads its input but writes no file, so the 70000 bytes checked at the end can only
    // be the original ones.
    FakeTool main(QStringLiteral("oggenc"), QStringLiteral("stdin\nexit 0\n"), dir.path());
    VERIFY_FAKE_TOOL(main);
    HandlerRun run({{QStringLiteral("vidraxa"), helper.path()}, {QStringLiteral("oggenc"), main.path()}});
    // The same path is the helper's input and the main tool's output. The sub-job output is left
    // empty, so the handler can learn of the path only from the call itself.
    run.add(QStringLiteral("audio"), QStringLiteral("vidraxa -i %1 | oggenc -o %1 -").arg(chainQ(shared)), QString(),
            dir.path());
    QVERIFY(run.run(30000));
    QCOMPARE(helper.invocations().value(0).arguments, (QStringList{QStringLiteral("-i"), shared}));
    QCOMPARE(QFileInfo(shared).size(), qint64(70000));
}

// Create, copy, rename and clean-up sub-jobs of one parent job; the clean-up
// deletes what the job made and leaves a user's file alone.
void TestJobChain::fileSubJobsRunInOrder()
{
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made.txt"));
    const QString copied = dir.filePath(QStringLiteral("copied.txt"));
    const QString final = dir.filePath(QStringLiteral("final.txt"));
    const QString users = dir.filePath(QStringLiteral("users.txt"));
    {
        QFile file(users);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    // No tools are needed, because these kinds of sub-job are done without starting a program.
    HandlerRun run({});
    run.add(QStringLiteral("create"), chainQ(made) + QStringLiteral(" ### hello"), QString(), dir.path());
    // Copy names the target first and then the source, while the rename below names the source
    // first. Swapping the two would make the sub-job look for a file that does not exist.
    run.add(QStringLiteral("copy"), chainQ(copied) + QStringLiteral(" ### ") + chainQ(made), QString(), dir.path());
    run.add(QStringLiteral("rename"), chainQ(copied) + QStringLiteral(" ### ") + chainQ(final), QString(), dir.path());
    run.add(QStringLiteral("cleanUp"), chainQ(made), QString(), dir.path());
    run.add(QStringLiteral("cleanUp"), chainQ(users), QString(), dir.path());
    QVERIFY(run.run(10000));

    for (const QString id : {"P_01_create", "P_02_copy", "P_03_rename", "P_04_cleanUp"})
        QVERIFY2(run.sawState(id, JobState::FINISHED), qPrintable(id));
    // The file was not made by this job, so the clean-up refuses it and ends with a warning rather
    // than a crash.
    QCOMPARE(run.updatesOf(QStringLiteral("P_05_cleanUp")).last().state, JobState::WARNING);
    QFile file(final);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The text writer may lead with a byte-order mark.
    QCOMPARE(QString::fromUtf8(file.readAll()).remove(QChar(0xFEFF)), QStringLiteral("hello"));
    QVERIFY(!QFileInfo::exists(made));
    QVERIFY(!QFileInfo::exists(copied));
    QVERIFY(QFileInfo::exists(users));
}

// With a target already in place the rename must still happen, but under a free name: b.mkv stays
// as it is and the source ends up as b_new.mkv.
void TestJobChain::renameKeepsExistingTargetWithoutOverwriting()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.mkv"));
    const QString target = dir.filePath(QStringLiteral("b.mkv"));
    for (const QString &path : {source, target}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Each file holds its own path as content, so reading the target afterwards shows which of
        // the two files it is.
        file.write(path.toUtf8());
    }
    JobHandler handler(nullptr, QStringLiteral("#ffffff"), true);
    QSignalSpy finished(&handler, &JobHandler::finished);
    Job job;
    job.setId(QStringLiteral("P_01_rename"));
    job.setTempPath(dir.path());
    job.setState(JobState::WAITING);
    job.setCall(chainQ(source) + QStringLiteral(" ### ") + chainQ(target));
    handler.setJob({job});
    handler.start();
    QVERIFY(finished.count() > 0 || finished.wait(TestTimeouts::ms(5000)));
    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), target.toUtf8());
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("b_new.mkv"))));
    QVERIFY(!QFileInfo::exists(source));
}

void TestJobChain::muxingOutputGetsFreeNameWithoutOverwriting_data()
{
    // How the muxing's call names its output: the free name goes into that
    // argument, in the form the tool takes it.
    QTest::addColumn<QString>("named");  // the option before the output
    QTest::addColumn<QString>("writes"); // where the fake muxer finds the name
    QTest::newRow("after -o") << "-o" << "{after:-o}";
    QTest::newRow("after --output") << "--output" << "{after:--output}";
}

// The muxer's target already exists, so the handler has to write to movie_new.mkv, put that name
// into the tool's arguments and also into the sub-jobs that follow.
void TestJobChain::muxingOutputGetsFreeNameWithoutOverwriting()
{
    QFETCH(QString, named);
    QFETCH(QString, writes);
    QTemporaryDir dir;
    const QString output = dir.filePath(QStringLiteral("movie.mkv"));
    const QString renamed = dir.filePath(QStringLiteral("movie_new.mkv"));
    const QString copy = dir.filePath(QStringLiteral("copy.mkv"));
    {
        QFile file(output);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five bytes, against the 80K the fake muxer writes, so a size is enough to tell the old
        // file from the new one.
        file.write("older");
    }
    // The fake looks for its target after the same option that the call uses; for the first row
    // the script reads "write {after:-o} 80K".
    FakeTool muxer(QStringLiteral("mkvmerge"), QStringLiteral("write %1 80K\n").arg(writes));
    VERIFY_FAKE_TOOL(muxer);
    JobHandler handler(nullptr, QStringLiteral("#ffffff"), true);
    QSignalSpy finished(&handler, &JobHandler::finished);
    QList<Job> jobs;
    // The copy still names movie.mkv as its source. Taken literally it would copy the 5 bytes of
    // the older file, so a copy of 81920 bytes shows that the handler changed this later call too.
    for (const auto &[id, call] : {std::pair<QString, QString>{"P_01_muxing", QStringLiteral("mkvmerge %1 %2 %3").arg(named, chainQ(output), chainQ(dir.filePath("v.264")))},
                                   {"P_02_copy", chainQ(copy) + QStringLiteral(" ### ") + chainQ(output)}}) {
        Job job;
        job.setId(id);
        job.setState(JobState::WAITING);
        job.setCall(call);
        job.setOutputFolder(dir.path());
        job.setTools({{QStringLiteral("mkvmerge"), muxer.path()}});
        jobs << job;
    }
    MessageRecorder messages;
    handler.setJob(jobs);
    handler.start();
    QVERIFY(finished.wait(TestTimeouts::ms(30000)));
    QCOMPARE(QFileInfo(output).size(), qint64(5));
    QCOMPARE(QFileInfo(renamed).size(), qint64(80 * 1024));
    // The later sub-job follows the new name.
    QCOMPARE(QFileInfo(copy).size(), qint64(80 * 1024));
    QVERIFY(messages.contains(REPORT, QStringLiteral("%1 already existed, renamed it to %2!").arg(output, renamed)));
}

// A helper that has already ended must not keep a pause from reaching the main tool, which is the
// only process of the chain left to suspend.
void TestJobChain::pauseAfterHelperEndedSuspendsMain()
{
    QTemporaryDir dir;
    FakeTool helper(QStringLiteral("vidraxfeed"), QStringLiteral("exit 0\n"), dir.path());
    VERIFY_FAKE_TOOL(helper);
    // The main tool reads until the helper's end closes the pipe and then hangs, so it is still
    // alive when the pause comes.
    FakeTool main(QStringLiteral("vidraxmain"), QStringLiteral("stdin\nerr fed\nhang\n"), dir.path());
    VERIFY_FAKE_TOOL(main);
    HandlerRun run({{QStringLiteral("vidraxfeed"), helper.path()}, {QStringLiteral("vidraxmain"), main.path()}});
    run.add(QStringLiteral("video"), QStringLiteral("vidraxfeed | vidraxmain -"));
    run.startOnly();
    ToolProcess *process = run.handler.mainProcess();
    const qint64 mainPid = process->processId(1);
    // An ended command gives process id 0. Polling keeps the event loop running, which the
    // handler's process needs to notice that the helper has ended.
    QTRY_COMPARE_WITH_TIMEOUT(process->processId(0), qint64(0), TestTimeouts::ms(10000));
    run.handler.pause(true);
    QCOMPARE(run.updates.last().state, JobState::PAUSED);
    QTRY_COMPARE_WITH_TIMEOUT(chainProcStatField(mainPid, 3), QStringLiteral("T"), TestTimeouts::ms(5000));
    run.handler.abort(QStringLiteral("P"));
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
}

// Runs the tests with a QCoreApplication: there is an event loop for signals and processes, but no
// display is needed.
QTEST_GUILESS_MAIN(TestJobChain)
#include "tst_jobchain.moc"
