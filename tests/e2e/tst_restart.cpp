// A hard stop in the middle of a queue of several real ffmpeg jobs (the main
// window and its queue in a process of their own, killed with SIGKILL), then
// the program's window started again on the same settings: every job comes
// back from the autosave, nothing starts by itself, the finished job is not
// run again, and the interrupted job waits again and runs with the others.
// A job that failed, one the user stopped and one that finished keep their
// states through the program's restart and end: none runs again until the
// user resets or starts it.
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "calls/FFmpegCallFixtures.h"
#include "jobs/queue/JobListAutosave.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobTreeRows.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/execution/JobFolders.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/FedFifo.h"
#include "support/KnownTools.h"
#include "support/RunningProgram.h"
#include "support/ProgramRun.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>

namespace {

// A waiting step of a real ffmpeg call, arguments between "ffmpeg -y
// -nostdin" and what it writes; the job's result is output.
QString ffmpegStep(const QString &id, const QStringList &arguments, const QString &writes, const QString &temp,
                   const QString &output)
{
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setLength(QStringLiteral("1"));
    job.setState(WAITING);
    job.setCall(CommandText::join(QStringList{QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-nostdin")}
                                  + arguments + QStringList{writes}));
    job.setTempPath(temp);
    job.setOutputFolder(QFileInfo(output).path());
    job.setOutput(output);
    job.setSubJobOutput(writes);
    return job.toString();
}

// The saved states of the sub-jobs of the list, by id.
QMap<QString, QString> savedStates(const QString &list)
{
    QFile file(list);
    QMap<QString, QString> states;
    if (!file.open(QIODevice::ReadOnly))
        return states;
    for (const QString &text : QString::fromUtf8(file.readAll()).split(JobListText::separator())) {
        const Job job(text);
        if (job.id() != QLatin1String("UNINITIALIZED"))
            states.insert(job.id(), JobManager::stateName(job.state()));
    }
    return states;
}

const QTreeWidgetItem *parentRow(VidraxMainWindow &window, const QString &parent)
{
    const QList<QTreeWidgetItem *> rows =
        window.jobTab()->jobTree()->findItems(parent, Qt::MatchExactly, JobTreeRows::IdColumn);
    return rows.size() == 1 ? rows.first() : nullptr;
}

QString rowState(VidraxMainWindow &window, const QString &parent)
{
    const QTreeWidgetItem *row = parentRow(window, parent);
    return row ? row->text(JobTreeRows::StateColumn) : QStringLiteral("<no row>");
}

} // namespace

class TestRestart : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRestart() : EndToEndFixture({"ffmpeg"}, Runs::Window) {}

private slots:
    void killedQueueIsRestoredAndRunsEachJobOnce();
    void endedJobsKeepTheirStatesAcrossARestart();

private:
    QTime m_startTime = QTime::currentTime();
};

void TestRestart::killedQueueIsRestoredAndRunsEachJobOnce()
{
    QTemporaryDir &dir = folder();
    const QString outputs = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outputs));
    const int jobCount = 3;

    QProcess queue;
    queue.setProcessEnvironment(ProgramRun::environmentFor(dir.path()));
    queue.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    queue.start(QStringLiteral(VIDRAX_HARNESS), {QStringLiteral("queue"), outputs, QString::number(jobCount)});
    QVERIFY(queue.waitForStarted(TestTimeouts::ms(10000)));
    QStringList queued = ProgramRun::lineStartingWith(queue, QStringLiteral("QUEUED"), TestTimeouts::ms(60000))
                             .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(queued.size(), jobCount);
    queued.sort();
    // Killed while the second job runs, after the first was saved finished.
    QVERIFY(!ProgramRun::lineStartingWith(queue, QStringLiteral("FINISHED job1"), TestTimeouts::ms(60000)).isNull());
    QVERIFY2(!ProgramRun::lineStartingWith(queue, QStringLiteral("SAVED"), TestTimeouts::ms(60000)).isNull(),
             "no autosave after the first job");
    queue.kill();
    QVERIFY(queue.waitForFinished(TestTimeouts::ms(10000)));
    const QString first = QDir(outputs).filePath(QStringLiteral("clip1.mkv"));
    QVERIFY(QFileInfo(first).size() > 0);
    const QDateTime firstWritten = QFileInfo(first).lastModified();

    // The program's window on the same settings folder.
    auto window = makeTestMainWindow(m_startTime, dir.filePath(QStringLiteral("config/Vidrax")));
    // Where the queue made its jobs' folders; a stored job folder is taken
    // only beneath the temporary path set in Config.
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), QDir::tempPath());
    window->loadAutosavedJobs();
    JobManager *manager = window->jobManager();
    QStringList restored = manager->jobIds();
    restored.sort();
    QCOMPARE(restored, queued);
    QCOMPARE(manager->job(queued.at(0))->state(), FINISHED);
    // Nothing runs by itself after the restart.
    QSignalSpy updates(manager, &JobManager::startingClientFor);
    QVERIFY(!updates.wait(TestTimeouts::ms(300)));
    for (const QString &id : queued.mid(1))
        QVERIFY2(manager->job(id)->state() != STARTED, qPrintable(JobManager::stateName(manager->job(id)->state())));

    // The interrupted job waits again by itself, and the queue runs what is left.
    for (const QString &id : queued.mid(1))
        QCOMPARE(manager->job(id)->state(), WAITING);
    window->startJobs();
    for (const QString &id : queued.mid(1))
        QTRY_VERIFY_WITH_TIMEOUT(manager->job(id)->state() == FINISHED, TestTimeouts::ms(60000));
    QCOMPARE(QFileInfo(first).lastModified(), firstWritten);
    for (int n = 1; n <= jobCount; ++n) {
        const double duration = probedDuration(QDir(outputs).filePath(QStringLiteral("clip%1.mkv").arg(n)));
        QVERIFY2(qAbs(duration - 1.2) < 0.05, qPrintable(QString::number(duration)));
    }
    window.reset();
}

// A failed job (its input not there yet, its second step waiting), a job the
// user stopped and a finished job, run in the program's window; the real
// program started on their saved queue and ended: the states stand in the
// list it saved and nothing ran. The window started again shows each as it
// was, the failed one saying it failed in an earlier run and that Reset runs
// it again; the queue's start runs none. Reset, the failed job runs whole;
// started, the stopped one does.
void TestRestart::endedJobsKeepTheirStatesAcrossARestart()
{
    QTemporaryDir &dir = folder();
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    QVERIFY(ConversionRun::writeDefaults(settings, ConversionRun::runSettings(out, temp, false)));
    const QString late = dir.filePath(QStringLiteral("late.mkv"));
    const QString fed = dir.filePath(QStringLiteral("fed.y4m"));
    const QStringList picture{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                              QStringLiteral("testsrc=size=64x48:rate=25"), QStringLiteral("-t"), QStringLiteral("1"),
                              QStringLiteral("-c:v"), QStringLiteral("mpeg4")};
    // A YUV4MPEG2 stream, read as the program's own calls read a file: a
    // restored call may put no raw demuxer on a named file.
    const QStringList fedPicture{QStringLiteral("-i"), fed, QStringLiteral("-c:v"), QStringLiteral("mpeg4")};
    const QString done = QDir(out).filePath(QStringLiteral("done.mkv"));
    const QString failed = QDir(out).filePath(QStringLiteral("failed.mkv"));
    const QString stopped = QDir(out).filePath(QStringLiteral("stopped.mkv"));
    QDateTime doneWritten;
    {
        auto window = makeTestMainWindow(m_startTime, settings);
        window->globalModel()->setValue(QStringLiteral("defaultTempPath"), temp);
        window->loadAutosavedJobs();
        JobManager *manager = window->jobManager();
        QString problem;
        const auto folderOfItsOwn = [&] { return JobFolders::makeJobFolder(temp, &problem); };
        emit window->jobCreator()->newJob(ffmpegStep(QStringLiteral("done_01_video"), picture, done, folderOfItsOwn(), done));
        const QString failedTemp = folderOfItsOwn();
        const QString between = QDir(failedTemp).filePath(QStringLiteral("failed.mkv"));
        emit window->jobCreator()->newJob(ffmpegStep(QStringLiteral("failed_01_video"),
                                                     {QStringLiteral("-i"), late, QStringLiteral("-c:v"),
                                                      QStringLiteral("mpeg4")},
                                                     between, failedTemp, failed));
        emit window->jobCreator()->newJob(ffmpegStep(QStringLiteral("failed_02_video"),
                                                     {QStringLiteral("-i"), between, QStringLiteral("-c"),
                                                      QStringLiteral("copy")},
                                                     failed, failedTemp, failed));
        emit window->jobCreator()->newJob(
            ffmpegStep(QStringLiteral("stopped_01_video"), fedPicture, stopped, folderOfItsOwn(), stopped));
        QCOMPARE(manager->jobIds().size(), 4);
        QSignalSpy ended(manager, &JobManager::jobEnded);
        FedFifo input(fed);
        QVERIFY2(input.isValid(), qPrintable(input.errorString()));
        input.feed(FedFifo::grayY4m(32, 32, 10, 0, 10));
        window->startJobs();
        QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 2, TestTimeouts::ms(60000));
        QCOMPARE(ended.at(0), (QList<QVariant>{QStringLiteral("done"), QVariant::fromValue(FINISHED)}));
        QCOMPARE(ended.at(1), (QList<QVariant>{QStringLiteral("failed"), QVariant::fromValue(CRASHED)}));
        // The stopped job's tool waits for more of its input until it is stopped.
        QTRY_COMPARE_WITH_TIMEOUT(manager->job(QStringLiteral("stopped_01_video"))->state(), STARTED,
                                  TestTimeouts::ms(30000));
        manager->stopJobs({QStringLiteral("stopped")});
        QTRY_COMPARE_WITH_TIMEOUT(manager->job(QStringLiteral("stopped_01_video"))->state(), STOPPED,
                                  TestTimeouts::ms(30000));
        QCOMPARE(manager->job(QStringLiteral("failed_02_video"))->state(), WAITING);
        QVERIFY(window->jobListAutosave()->saveNow());
        doneWritten = QFileInfo(done).lastModified();
    }
    QVERIFY(QFileInfo(done).size() > 0 && !QFileInfo::exists(failed));
    const QMap<QString, QString> states{{QStringLiteral("done_01_video"), QStringLiteral("FINISHED")},
                                        {QStringLiteral("failed_01_video"), QStringLiteral("CRASHED")},
                                        {QStringLiteral("failed_02_video"), QStringLiteral("WAITING")},
                                        {QStringLiteral("stopped_01_video"), QStringLiteral("STOPPED")}};
    const QString autosave = settings + QStringLiteral("/autosavedJobs.xml");
    QCOMPARE(savedStates(autosave), states);

    // The program itself restores the queue, says what became of the failed
    // job and ends as at a logout, saving the queue.
    QVERIFY(KnownTools::copyInto(dir.filePath(QStringLiteral("config"))));
    {
        RunningProgram program(dir.path());
        QVERIFY(program.start());
        QVERIFY2(program.waitFor(QStringLiteral("Job failed failed in an earlier run; it stays failed until you reset "
                                                "or start it: Reset runs it again."),
                                 TestTimeouts::ms(60000)),
                 program.console().constData());
        QVERIFY2(program.waitFor(QStringLiteral("Loaded 3 job(s)"), TestTimeouts::ms(60000)), program.console().constData());
        program.signal(SIGTERM);
        QVERIFY(program.waitForEnd(TestTimeouts::ms(30000)));
        QVERIFY2(!program.console().contains(" started: "), program.console().constData());
    }
    QCOMPARE(savedStates(autosave), states);

    auto window = makeTestMainWindow(m_startTime, settings);
    window->globalModel()->setValue(QStringLiteral("defaultTempPath"), temp);
    JobManager *manager = window->jobManager();
    QSignalSpy loaded(manager, &JobManager::jobListLoaded);
    window->loadAutosavedJobs();
    QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(30000));
    QCOMPARE(rowState(*window, QStringLiteral("done")), QStringLiteral("FINISHED"));
    QCOMPARE(rowState(*window, QStringLiteral("stopped")), QStringLiteral("STOPPED"));
    QCOMPARE(rowState(*window, QStringLiteral("failed")), QStringLiteral("CRASHED"));
    const QString said = parentRow(*window, QStringLiteral("failed"))->text(JobTreeRows::CallColumn);
    QVERIFY2(said.startsWith(QStringLiteral("Failed in an earlier run; Reset runs it again.")), qPrintable(said));
    QSignalSpy starting(manager, &JobManager::startingClientFor);
    window->startJobs();
    QVERIFY(starting.isEmpty());
    QVERIFY(manager->runningParents().isEmpty());

    // Its input there now, the failed job reset runs whole.
    const QString clip = TestMedia::makeClip(QStringLiteral("restart-late.mkv"),
                                             {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-c:v",
                                              "mpeg4"});
    QVERIFY(!clip.isEmpty() && QFile::copy(clip, late));
    QSignalSpy ended(manager, &JobManager::jobEnded);
    QTreeWidget *tree = window->jobTab()->jobTree();
    const auto press = [&](const QString &parent, const char *button) {
        tree->clearSelection();
        const_cast<QTreeWidgetItem *>(parentRow(*window, parent))->setSelected(true);
        window->jobTab()->findChild<QPushButton *>(QLatin1String(button))->click();
    };
    press(QStringLiteral("failed"), "resetToWaitingPushButton");
    QCOMPARE(rowState(*window, QStringLiteral("failed")), QStringLiteral("WAITING"));
    window->startJobs();
    QVERIFY(ended.wait(TestTimeouts::ms(60000)));
    QCOMPARE(ended.last(), (QList<QVariant>{QStringLiteral("failed"), QVariant::fromValue(FINISHED)}));
    QVERIFY2(qAbs(probedDuration(failed) - 1.0) < 0.1, qPrintable(QString::number(probedDuration(failed))));
    QCOMPARE(starting.size(), 1);

    FedFifo input(fed);
    QVERIFY2(input.isValid(), qPrintable(input.errorString()));
    input.feed(FedFifo::grayY4m(32, 32, 10, 0, 20));
    input.end();
    press(QStringLiteral("stopped"), "startJobPushButton");
    QVERIFY(ended.wait(TestTimeouts::ms(60000)));
    QCOMPARE(ended.last(), (QList<QVariant>{QStringLiteral("stopped"), QVariant::fromValue(FINISHED)}));
    QVERIFY2(qAbs(probedDuration(stopped) - 2.0) < 0.15, qPrintable(QString::number(probedDuration(stopped))));
    QCOMPARE(starting.size(), 2);
    QCOMPARE(QFileInfo(done).lastModified(), doneWritten);
    window.reset();
}

QTEST_MAIN(TestRestart)
#include "tst_restart.moc"
