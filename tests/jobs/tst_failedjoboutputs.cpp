// What a parent job leaves when it does not finish: no file under an output's
// name unless the job made it whole, none of its temporary files (unless it
// keeps them), and never a file that was there before. The tools are played
// by the fake tool, which writes its output and then fails on cue; a folder
// the job may not write stops it before any tool runs.
#include "ParentJobRun.h"
#include "core/helpers/ProgramFiles.h"
#include "core/process/ToolProcess.h"
#include "core/tables/ResourceTables.h"
#include "jobs/execution/JobHandler.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/ScratchFileSystem.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

const QString writer = QStringLiteral("vidraxwriter");

// Temp and output folder of parent job "P", and the fake writer tool.
struct Folders
{
    QTemporaryDir root;
    QString temp = root.filePath(QStringLiteral("temp"));
    QString out = root.filePath(QStringLiteral("out"));
    QString result = QDir(out).filePath(QStringLiteral("P.mkv"));
    QString video = QDir(temp).filePath(QStringLiteral("P.264"));
    bool make() { return root.isValid() && QDir().mkpath(temp) && QDir().mkpath(out); }
};

// A step of the fake writer that writes file.
Job &addStep(ParentJobRun &run, const QString &kind, const QString &file, const QString &result)
{
    Job &job = run.add(kind, writer + QStringLiteral(" --out ") + quoted(file));
    job.setSubJobOutput(file);
    job.setOutput(result);
    return job;
}

Job &addCleanUp(ParentJobRun &run, const QString &file, const QString &result)
{
    Job &job = run.add(QStringLiteral("cleanUp"), quoted(file));
    job.setOutput(result);
    return job;
}

} // namespace

class TestFailedJobOutputs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { loadResources(); }
    void fakeFailedStepLeavesNoOutput_data();
    void fakeFailedStepLeavesNoOutput();
    void fakeFailedJobTakesItsTemporaryFiles_data();
    void fakeFailedJobTakesItsTemporaryFiles();
    void fakeFailedJobKeepsTheExtractedSubtitlePairForARetry();
    void fakeStoppedStepLeavesNoOutputAndResumes();
    void fakeToolSlowToStopLeavesTheNextRunsResult();
    void fakeReadOnlyFolderStopsTheJobBeforeAnyTool_data();
    void fakeReadOnlyFolderStopsTheJobBeforeAnyTool();
};

void TestFailedJobOutputs::fakeFailedStepLeavesNoOutput_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("usersFile"); // a file of the user's stood under the output's name
    QTest::addColumn<bool>("remains");

    QTest::newRow("crashes after writing") << "write {after:--out} 40K\ncrash SEGV\n" << false << false;
    QTest::newRow("killed after writing") << "write {after:--out} 40K\ncrash KILL\n" << false << false;
    QTest::newRow("fails after writing") << "write {after:--out} 40K\nerr disk full\nexit 2\n" << false << false;
    QTest::newRow("writes an empty output") << "write {after:--out} 0\n" << false << false;
    QTest::newRow("user's file under the name stays") << "write {after:--out} 40K\ncrash SEGV\n" << true << true;
}

void TestFailedJobOutputs::fakeFailedStepLeavesNoOutput()
{
    QFETCH(QString, scenario);
    QFETCH(bool, usersFile);
    QFETCH(bool, remains);
    Folders folders;
    QVERIFY(folders.make());
    FakeTool tool(writer, scenario);
    VERIFY_FAKE_TOOL(tool);
    if (usersFile) {
        QVERIFY(writeJobFile(folders.result, "the user's own"));
        QFile file(folders.result);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }

    ParentJobRun run(folders.temp, folders.out, {{writer, tool.path()}});
    addStep(run, QStringLiteral("muxing"), folders.result, folders.result);
    MessageRecorder messages;
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_muxing")), CRASHED);
    QCOMPARE(tool.invocations().size(), 1);
    QCOMPARE(QFileInfo::exists(folders.result), remains);
    // What the tool wrote went, said as the result it was to become, and so
    // did the working folder it was written in.
    if (!remains)
        QCOMPARE(messages.texts(LOG).filter(QStringLiteral("Removed %1").arg(folders.result)).size(), 1);
    QCOMPARE(QDir(folders.out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             remains ? QStringList{QStringLiteral("P.mkv")} : QStringList());
}

void TestFailedJobOutputs::fakeFailedJobTakesItsTemporaryFiles_data()
{
    QTest::addColumn<bool>("keepIntermediate"); // then the job has no clean-up step
    QTest::addColumn<bool>("muxingFails");      // else a step after the muxing fails

    QTest::newRow("muxing fails") << false << true;
    QTest::newRow("muxing fails, intermediate files kept") << true << true;
    QTest::newRow("step after the muxing fails") << false << false;
}

void TestFailedJobOutputs::fakeFailedJobTakesItsTemporaryFiles()
{
    QFETCH(bool, keepIntermediate);
    QFETCH(bool, muxingFails);
    Folders folders;
    QVERIFY(folders.make());
    const QString tags = QDir(folders.temp).filePath(QStringLiteral("P_tags.xml"));
    FakeTool tool(writer, QStringLiteral("[match P.264]\nwrite {after:--out} 10K\n"
                                         "[match P.mkv]\nwrite {after:--out} 30K\n%1"
                                         "[match P_tags]\ncrash SEGV\n")
                              .arg(muxingFails ? QStringLiteral("crash SEGV\n") : QString()));
    VERIFY_FAKE_TOOL(tool);
    // The user's files in both folders.
    const QString usersTemp = QDir(folders.temp).filePath(QStringLiteral("notes.txt"));
    const QString usersOut = QDir(folders.out).filePath(QStringLiteral("notes.txt"));
    QVERIFY(writeJobFile(usersOut, "mine"));

    ParentJobRun run(folders.temp, folders.out, {{writer, tool.path()}});
    addStep(run, QStringLiteral("video"), folders.video, folders.result);
    addStep(run, QStringLiteral("muxing"), folders.result, folders.result);
    addStep(run, QStringLiteral("tags"), tags, folders.result);
    if (!keepIntermediate)
        addCleanUp(run, folders.video, folders.result);
    QVERIFY(writeJobFile(usersTemp, "mine too"));
    QVERIFY(run.run());

    QCOMPARE(run.lastState(muxingFails ? QStringLiteral("P_02_muxing") : QStringLiteral("P_03_tags")), CRASHED);
    QCOMPARE(tool.invocations().size(), muxingFails ? 2 : 3);
    // The result of a job that did not finish is absent, also once its
    // muxing had ended well.
    QVERIFY(!QFileInfo::exists(folders.result));
    QCOMPARE(QFileInfo::exists(folders.video), keepIntermediate);
    QVERIFY(QFileInfo::exists(usersTemp));
    QVERIFY(QFileInfo::exists(usersOut));
}

// The DVD subtitle pair the program extracted from the input before the job
// ran is no step's: a job whose muxing fails keeps both files for the job run
// again, and says so, naming each.
void TestFailedJobOutputs::fakeFailedJobKeepsTheExtractedSubtitlePairForARetry()
{
    Folders folders;
    QVERIFY(folders.make());
    const QString index = QDir(folders.temp).filePath(QStringLiteral("P_sub_1.idx"));
    const QString pictures = QDir(folders.temp).filePath(QStringLiteral("P_sub_1.sub"));
    QVERIFY(writeJobFile(index, "# VobSub index file, v7\n") && writeJobFile(pictures, QByteArray(2048, '\1')));
    ProgramFiles::add(index);
    ProgramFiles::add(pictures);
    FakeTool tool(writer, QStringLiteral("write {after:--out} 30K\ncrash SEGV\n"));
    VERIFY_FAKE_TOOL(tool);
    ParentJobRun run(folders.temp, folders.out, {{writer, tool.path()}});
    addStep(run, QStringLiteral("muxing"), folders.result, folders.result);
    addCleanUp(run, index, folders.result);
    addCleanUp(run, pictures, folders.result);
    MessageRecorder messages;
    QVERIFY(run.run());
    QCOMPARE(run.lastState(QStringLiteral("P_01_muxing")), CRASHED);
    QVERIFY(!QFileInfo::exists(folders.result));
    QVERIFY(QFileInfo::exists(index) && QFileInfo::exists(pictures));
    const QStringList said = messages.containing(LOG, QStringLiteral("Kept for a retry of job P: "));
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(index) && said.first().contains(pictures), qPrintable(said.first()));
    ProgramFiles::remove(index);
    ProgramFiles::remove(pictures);
}

// Stopped while it writes, the step's output goes once the tool is gone; the
// files of the steps before stay, for the job goes on from the stopped step.
void TestFailedJobOutputs::fakeStoppedStepLeavesNoOutputAndResumes()
{
    Folders folders;
    QVERIFY(folders.make());
    FakeTool tool(writer,
                  QStringLiteral("[match P.264]\nwrite {after:--out} 10K\n[match P.mkv]\nwrite {after:--out} 30K\nhang\n"));
    VERIFY_FAKE_TOOL(tool);
    ParentJobRun run(folders.temp, folders.out, {{writer, tool.path()}});
    addStep(run, QStringLiteral("video"), folders.video, folders.result);
    addStep(run, QStringLiteral("muxing"), folders.result, folders.result);
    run.startOnly();
    // The result is written under a name of its own until the step ends.
    QTRY_VERIFY_WITH_TIMEOUT(tool.invocations().size() == 2 && QFileInfo::exists(workingFileOf(folders.result)),
                             TestTimeouts::ms(20000));
    QVERIFY(!QFileInfo::exists(folders.result));

    run.handler.stop();
    QTRY_VERIFY_WITH_TIMEOUT(workingFileOf(folders.result).isEmpty(), TestTimeouts::ms(20000));
    QVERIFY(!QFileInfo::exists(folders.result));
    QCOMPARE(run.lastState(QStringLiteral("P_02_muxing")), STOPPED);
    QVERIFY(QFileInfo::exists(folders.video));
    QCOMPARE(run.finished.count(), 0);

    QVERIFY(tool.setScenario(QStringLiteral("write {after:--out} 30K\n")));
    run.handler.start();
    QVERIFY(run.finished.wait(TestTimeouts::ms(20000)));
    // Finished; the fake's bytes are no media the result check can read,
    // which its row says as a warning.
    QCOMPARE(run.lastState(QStringLiteral("P_02_muxing")), WARNING);
    QCOMPARE(QFileInfo(folders.result).size(), 30 * 1024);
    QCOMPARE(tool.invocations().size(), 3);
}

// A stopped tool that ignores the request to end is killed only after its
// grace period; a job started again meanwhile writes the same names anew, and
// the late clean-up of the stopped tool must leave that result alone.
void TestFailedJobOutputs::fakeToolSlowToStopLeavesTheNextRunsResult()
{
    Folders folders;
    QVERIFY(folders.make());
    FakeTool tool(writer, QStringLiteral("[match P.264]\nwrite {after:--out} 10K\n[match P.mkv]\nignore TERM\n"
                                         "write {after:--out} 30K\nhang\n"));
    VERIFY_FAKE_TOOL(tool);
    ParentJobRun run(folders.temp, folders.out, {{writer, tool.path()}});
    addStep(run, QStringLiteral("video"), folders.video, folders.result);
    addStep(run, QStringLiteral("muxing"), folders.result, folders.result);
    run.startOnly();
    QTRY_VERIFY_WITH_TIMEOUT(tool.invocations().size() == 2
                                 && QFileInfo(workingFileOf(folders.result)).size() == 30 * 1024,
                             TestTimeouts::ms(20000));

    run.handler.stop();
    QVERIFY(!ToolProcessRegistry::instance()->isAllReaped());
    QVERIFY(tool.setScenario(QStringLiteral("write {after:--out} 20K\n")));
    run.handler.start();
    QVERIFY(run.finished.wait(TestTimeouts::ms(20000)));
    // Finished; the fake's bytes are no media the result check can read,
    // which its row says as a warning.
    QCOMPARE(run.lastState(QStringLiteral("P_02_muxing")), WARNING);
    // The stopped tool is killed at the end of its grace period.
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(20000));
    QCoreApplication::processEvents();
    QCOMPARE(QFileInfo(folders.result).size(), 20 * 1024);
}

void TestFailedJobOutputs::fakeReadOnlyFolderStopsTheJobBeforeAnyTool_data()
{
    QTest::addColumn<bool>("outputFolder"); // else the temp folder
    QTest::newRow("read-only output folder") << true;
    QTest::newRow("read-only temp folder") << false;
}

// A job queued while its folders took files, started once one of them takes
// none: it ends with the reason before any of its tools runs.
void TestFailedJobOutputs::fakeReadOnlyFolderStopsTheJobBeforeAnyTool()
{
    QFETCH(bool, outputFolder);
    Folders folders;
    QVERIFY(folders.make());
    const QString locked = outputFolder ? folders.out : folders.temp;
    // Read-only for this process: a read-only file system for root, the
    // folder's write bits for anybody else.
    std::unique_ptr<ScratchFileSystem> readOnly;
    if (::geteuid() == 0) {
        readOnly = std::make_unique<ScratchFileSystem>(locked, 64, ScratchFileSystem::Access::ReadOnly);
        if (!readOnly->isMounted())
            QSKIP(qPrintable(readOnly->errorString()));
    } else {
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    FakeTool tool(writer, QStringLiteral("write {after:--out} 10K\n"));
    VERIFY_FAKE_TOOL(tool);
    ParentJobRun run(folders.temp, folders.out, {{writer, tool.path()}});
    addStep(run, QStringLiteral("video"), folders.video, folders.result);
    addStep(run, QStringLiteral("muxing"), folders.result, folders.result);
    MessageRecorder messages;
    QVERIFY(run.run());
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(tool.invocations().size(), 0);
    QCOMPARE(run.lastState(QStringLiteral("P_01_video")), CRASHED);
    const QString reason = QStringLiteral("Job P can't start: Vidrax has no write access to %1")
                               .arg(QFileInfo(locked).canonicalFilePath());
    QCOMPARE(messages.texts(ERROR), QStringList{reason});
    QCOMPARE(run.textsOf(QStringLiteral("P_01_video")).last(), QStringLiteral("-1 ### ") + reason);
}

QTEST_GUILESS_MAIN(TestFailedJobOutputs)
#include "tst_failedjoboutputs.moc"
