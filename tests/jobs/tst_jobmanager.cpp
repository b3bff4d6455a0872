/*
 * Exercises JobManager from outside: job records go in as text, signals and slots drive them, and
 * the resulting state, signals and messages are compared with expectations. The table tests feed
 * hand-made records and call slots such as handleUpdate and finishedJob by name, so they mostly
 * need no process. The later tests start real ffmpeg processes on generated video and wait in the
 * event loop for signals. Each test builds its own manager through newManager, while the recording
 * power control and the registry behind ProgramFiles outlive a single test. QueueDriver and
 * FakeTab stand in for the user interface that would otherwise answer the manager's signals.
 */
#include "jobs/queue/JobManager.h"

#include "core/CommandText.h"
#include "core/helpers/ProgramFiles.h"
#include "core/messaging/ConsoleOutput.h"
#include "jobs/execution/JobHandler.h"
#include "jobs/execution/LocalClient.h"
#include "jobs/queue/JobListText.h"
#include "platform/RecordingPowerControl.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a record that tests alter and pass to addJob as text. The output path comes from the
// parent part of the id, so "J_01_video" gets "/out/J.mkv", the path finishedSummary expects to
// read back.
Job managerRecord(const QString &id, JobState state, const QString &call = QStringLiteral("ffmpeg -i a.mkv b.mkv"))
{
    Job job;
    job.setId(id);
    // A plain "0" differs from the "0%" that a reset writes, which lets resetOnlyWhereNeeded tell
    // an untouched record from a reset one.
    job.setProgress(QStringLiteral("0"));
    job.setState(state);
    job.setCall(call);
    job.setOutput(QStringLiteral("/out/") + Job::parentIdOf(id) + QStringLiteral(".mkv"));
    return job;
}

// Plays the queue tab's part: offers the waiting jobs whenever a slot frees.
class QueueDriver : public QObject
{
public:
    // The manager is borrowed, not owned, and must outlive the driver's calls. Connections made
    // here run before those a test adds afterwards, so the driver has already noted a finished job
    // when a later spy counts it.
    explicit QueueDriver(JobManager *manager)
        : m_manager(manager)
    {
        // startJobs is overloaded: the form without arguments is the signal that asks for work,
        // the one taking parents does the starting. QOverload<>::of picks the signal.
        connect(manager, QOverload<>::of(&JobManager::startJobs), this, &QueueDriver::offerWaiting);
        // The peak is taken right after the insert, the one moment the set can grow. With two
        // slots and three jobs it should therefore end at 2, however the runs overlap.
        connect(manager, &JobManager::startingClientFor, this, [this](const QString &parent) {
            m_running.insert(parent);
            m_mostRunning = qMax(m_mostRunning, m_running.size());
        });
        connect(manager, &JobManager::jobFinished, this, [this](const QString &parent, const QString &info) {
            m_running.remove(parent);
            m_finished.insert(parent, info);
        });
    }

    // Lists each parent once, however many of its steps wait. A parent that already has a client
    // is left out, because its later steps are still WAITING while an earlier one runs: with P1's
    // first step running, its second must not get P1 offered again.
    QStringList waitingParents() const
    {
        QStringList parents;
        for (const QString &id : m_manager->jobIds()) {
            const QString parent = Job::parentIdOf(id);
            if (m_manager->job(id)->state() == WAITING && m_manager->clientOf(parent).isEmpty()
                && !parents.contains(parent))
                parents << parent;
        }
        return parents;
    }

    void offerWaiting()
    {
        // An empty list must not be passed on: startJobs with no parents emits finishedAll, as
        // emptyStartFinishesQueue shows, and would report the queue as done.
        const QStringList parents = waitingParents();
        if (!parents.isEmpty())
            m_manager->startJobs(parents);
    }

    int mostRunning() const { return m_mostRunning; }
    const QHash<QString, QString> &finished() const { return m_finished; }

private:
    JobManager *m_manager;
    // Parents between startingClientFor and jobFinished. A set keeps a parent from being counted
    // twice if it is announced again.
    QSet<QString> m_running;
    int m_mostRunning = 0;
    QHash<QString, QString> m_finished;
};

// The tab's side of the wiring, with the names and signatures the tab uses.
class FakeTab : public QObject
{
    Q_OBJECT
signals:
    // The manager can't know this local type, so the connections have to go through the
    // meta-object by name and signature. A renamed signal or changed parameter list still compiles
    // and shows up at run time as a "Couldn't connect" message, which tabWiring looks for.
    void start(const QStringList &parentIDs);
    void stop(const QStringList &parentIDs);
    void postpone(const QStringList &parentIDs);
    void abort(const QStringList &parentIDs);
    void removeJobs(const QStringList &parentIDs);
    void resetJobs(const QStringList &parentIDs, bool onlyIfNeeded);
    void parallelLocalJobs(int count);
    void updateAllJobs();
    void pause(bool pause, const QString &parentID);
    void loadJobList(const QString &file);
    void saveJobList(const QString &file);
    void changeJobs(const QString &parentID, const QString &from, const QString &to);
    void changeJobPriority(const QString &parentID, const int level);
    void showSubJobs(const QString &parentID);
    void rowsJoined();

public slots:
    // Keeps the id, not the pointer, so the list stays usable after the manager drops the record.
    void updateJob(Job *job) { updated << job->id(); }
    // The slots with empty bodies are here to be connected to; their presence and signatures
    // matter, not what they do.
    void setLoadingJobs(bool) {}
    void shareRowText(const QString &) {}
    void remove(const QString &parentID) { removed << parentID; }
    void getParallelLocalJobCount() {}
    void startJobs() {}
    void jobEnded(const QString &, JobState) {}
    void jobFinished(const QString &, const QString &) {}
    void startingClientFor(const QString &) {}
    void startEndFor(const QString &, const QString &, const QString &) {}

public:
    QStringList updated;
    QStringList removed;
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills the
// table for its namesake, which then runs once for each row; initTestCase runs once before them
// all and cleanup after each run. Helpers therefore have to stay out of the slots section, or they
// would be taken for tests.
class TestJobManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void addingRecords_data();
    void addingRecords();
    void sameIdReplacesRecord();
    void progressFromClient_data();
    void progressFromClient();
    void warningIsLogged();
    void parentsMatchExactly_data();
    void parentsMatchExactly();
    void needsReset_data();
    void needsReset();
    void resetOnlyWhereNeeded_data();
    void resetOnlyWhereNeeded();
    void finishedSummary_data();
    void finishedSummary();
    void emptyStartFinishesQueue();
    void changingOutput_data();
    void changingOutput();
    void toolPathsFollowSettings();
    void stateNames_data();
    void stateNames();
    void tabWiring();

    void queueRunsInTwoSlots();
    void stopPauseResumeAndAbortRealJob();
    void postponeAndRemoveRunningJob();
    void failedJobIsResetForRestart();
    void stoppedJobReadBackRunsWhenStarted();
    void runningJobEndsWithManager();
    void stoppedJobKeepsOnlyWhatItsStepsStillRead_data();
    void stoppedJobKeepsOnlyWhatItsStepsStillRead();
    void heldJobsOfAListAreSaidOnce_data();
    void heldJobsOfAListAreSaidOnce();

private:
    // Returns sole ownership, so the manager dies at the end of a test or earlier by reset(), as
    // runningJobEndsWithManager needs.
    std::unique_ptr<JobManager> newManager(int slotCount = 2);
    QString ffmpegCall(const QString &source, const QString &output, bool realTime = false) const;
    QHash<QString, QString> ffmpegTools() const;
    // A real ffmpeg run at real-time speed that lasts minutes unless ended.
    void addLongJob(JobManager &manager, const QString &id, const QString &folder) const;
    // Waits until the record reaches the state.
    bool waitForState(JobManager &manager, const QString &id, JobState state);

    // Handed out by address in initTestCase. As a member it lives through the whole run, and tests
    // can ask it whether sleep is still held off.
    Platform::RecordingPowerControl m_power;
};

void TestJobManager::initTestCase()
{
    // Registers the enum under the name used in signal signatures, so that a JobState can be
    // carried as a signal or slot argument by the meta-object system.
    qRegisterMetaType<JobState>("JobState");
    // From here on power requests go to the recorder instead of the real system, so running jobs
    // can't change the sleep behaviour of the machine the tests run on.
    Platform::setPowerControl(&m_power);
}

void TestJobManager::cleanup()
{
    // Objects released with deleteLater wait for an event loop to delete them, and none runs
    // between tests. Sending the deferred deletes here keeps leftovers of one test from being
    // destroyed in the middle of the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<JobManager> TestJobManager::newManager(int slotCount)
{
    // Only the slot count varies between tests; it is what freeSlotCount reports for an idle
    // manager, as queueRunsInTwoSlots checks with 2.
    return std::make_unique<JobManager>(nullptr, QString(), slotCount, true, QString(), false);
}

// Builds a call whose input is an ffmpeg filter source such as "testsrc=...", so no media file has
// to be present. The arguments are joined by CommandText, not by plain blanks, because a temporary
// folder's path may need quoting.
QString TestJobManager::ffmpegCall(const QString &source, const QString &output, bool realTime) const
{
    // With -y ffmpeg overwrites an existing output instead of asking. Steps that share an output,
    // as in parentsMatchExactly, would otherwise stop at the second one.
    QStringList arguments = {QStringLiteral("ffmpeg"), QStringLiteral("-y")};
    // -re is an input option and has to stand before the -i it slows down; after the source it
    // would no longer apply to it.
    if (realTime)
        arguments << QStringLiteral("-re");
    arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << source
              << QStringLiteral("-c:v") << QStringLiteral("ffv1") << output;
    return CommandText::join(arguments);
}

QHash<QString, QString> TestJobManager::ffmpegTools() const
{
    // findExecutable returns an empty string when ffmpeg is not on the search path.
    // queueRunsInTwoSlots checks for that first, so the cause is plain.
    return {{QStringLiteral("ffmpeg"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))}};
}

void TestJobManager::addLongJob(JobManager &manager, const QString &id, const QString &folder) const
{
    // The source yields 5 frames a second for 120 seconds, 600 in all, and real-time reading
    // stretches that to about two minutes. This leaves time to pause, stop or remove the job while
    // it really runs.
    const QString output = QDir(folder).filePath(id + QStringLiteral(".mkv"));
    manager.addJob(
        managerRecord(id, WAITING, ffmpegCall(QStringLiteral("testsrc=size=32x32:rate=5:duration=120"), output, true))
            .toString());
}

// Returns false when the time is up, also for an id that has no record, as a missing record counts
// as a state not yet reached.
bool TestJobManager::waitForState(JobManager &manager, const QString &id, JobState state)
{
    // The spy is set up before the first look at the record, so a change between the look and the
    // wait isn't missed.
    QSignalSpy updates(&manager, &JobManager::updateJob);
    QElapsedTimer clock;
    clock.start();
    while (!(manager.job(id) && manager.job(id)->state() == state)) {
        if (clock.elapsed() > TestTimeouts::ms(20000))
            return false;
        // Waiting runs the event loop, without which the process could report nothing. It ends at
        // the next update of any job or after a second at most; the loop then looks at the record
        // itself, so updates of other jobs do no harm.
        updates.wait(TestTimeouts::ms(1000));
    }
    return true;
}

// ------------------------------------------------------------- records

void TestJobManager::addingRecords_data()
{
    // The state column has two uses: UNINITIALIZED means that addJob must refuse the text, while
    // other values are the state the stored record must have.
    QTest::addColumn<QString>("text");
    QTest::addColumn<JobState>("state");
    QTest::addColumn<QString>("message");
    const QString blank;
    QTest::newRow("blanks only") << "  \r\n " << UNINITIALIZED << "Not adding empty jobs!";
    // Fields 0 to 10 of the separated text are eleven of the twelve a record needs, so the record
    // is one field short and must be refused.
    QTest::newRow("eleven fields") << managerRecord("J_01_video", WAITING).toString().section(" :*: ", 0, 10)
                                   << UNINITIALIZED << "new jobs always have a length of 12";
    QTest::newRow("default id") << Job().toString() << UNINITIALIZED << "Created empty job, which is now ignored!";
    // A record saved as STARTED has no process behind it in a fresh manager, so it must come back
    // as ABORTED and not look as if it were running.
    QTest::newRow("started comes back aborted") << managerRecord("J_01_video", STARTED).toString() << ABORTED << blank;
    // Stopped by the user: it waits for the user, not for Start Queue.
    QTest::newRow("stopped stays stopped") << managerRecord("J_01_video", STOPPED).toString() << STOPPED << blank;
    QTest::newRow("finished stays") << managerRecord("J_01_video", FINISHED).toString() << FINISHED << blank;
    QTest::newRow("crashed stays") << managerRecord("J_01_video", CRASHED).toString() << CRASHED << blank;
}

void TestJobManager::addingRecords()
{
    QFETCH(QString, text);
    QFETCH(JobState, state);
    QFETCH(QString, message);
    auto manager = newManager();
    QSignalSpy updates(manager.get(), &JobManager::updateJob);
    MessageRecorder messages;
    // The marker text shows whether addJob wrote to the argument: for an accepted record the start
    // must become the record's own empty start time, not stay "untouched".
    QString start = QStringLiteral("untouched");
    QString end = QStringLiteral("untouched");
    const bool added = manager->addJob(text, start, end);
    QCOMPARE(added, state != UNINITIALIZED);
    if (!message.isEmpty())
        QVERIFY(messages.contains(MessageRecorder::AnyType, message));
    // A refused record must leave no trace: no id in the manager and no update signal to a view.
    if (!added) {
        QVERIFY(manager->jobIds().isEmpty());
        QVERIFY(updates.isEmpty());
        return;
    }
    const Job *job = manager->job(QStringLiteral("J_01_video"));
    QVERIFY(job);
    QCOMPARE(job->state(), state);
    QCOMPARE(job->progress(), QStringLiteral("0"));
    QCOMPARE(start, QString());
    QCOMPARE(updates.size(), 1);
}

// The id is the key. A second record with the same id takes the place of the first, so there is
// still one id and the later call counts.
void TestJobManager::sameIdReplacesRecord()
{
    auto manager = newManager();
    manager->addJob(managerRecord(QStringLiteral("J_01_video"), WAITING, QStringLiteral("ffmpeg one")).toString());
    manager->addJob(managerRecord(QStringLiteral("J_01_video"), WAITING, QStringLiteral("ffmpeg two")).toString());
    QCOMPARE(manager->jobIds(), QStringList{"J_01_video"});
    QCOMPARE(manager->job(QStringLiteral("J_01_video"))->call(), QStringLiteral("ffmpeg two"));
}

void TestJobManager::progressFromClient_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("startTime");
    QTest::addColumn<QString>("endTime");
    // A message counts as a start or end only if it begins with the upper-case word and a blank.
    // "STARTED 10:00:01.500" sets progress to "0" and the rest becomes the start time; "FINISHED
    // 10:02:00.000" gives "100" and the end time. Other texts become the progress unchanged.
    QTest::newRow("started") << "STARTED 10:00:01.500" << "0" << "10:00:01.500" << "";
    QTest::newRow("finished") << "FINISHED 10:02:00.000" << "100" << "" << "10:02:00.000";
    QTest::newRow("other case is progress") << "Started 10:00" << "Started 10:00" << "" << "";
    QTest::newRow("no blank is progress") << "STARTED" << "STARTED" << "" << "";
    QTest::newRow("percent") << "42 ### encoding" << "42 ### encoding" << "" << "";
}

void TestJobManager::progressFromClient()
{
    QFETCH(QString, message);
    QFETCH(QString, progress);
    QFETCH(QString, startTime);
    QFETCH(QString, endTime);
    auto manager = newManager();
    manager->addJob(managerRecord(QStringLiteral("J_01_video"), WAITING).toString());
    QSignalSpy updates(manager.get(), &JobManager::updateJob);
    // Calling by name reaches the slot without needing access to it in C++, and returns false if
    // name or argument types don't match. Manager and test share a thread, so the call is direct
    // and the record can be read on the next line.
    QVERIFY(QMetaObject::invokeMethod(manager.get(), "handleUpdate", Q_ARG(QString, QStringLiteral("J_01_video")),
                                      Q_ARG(QString, message), Q_ARG(JobState, STARTED)));
    const Job *job = manager->job(QStringLiteral("J_01_video"));
    QCOMPARE(job->progress(), progress);
    QCOMPARE(job->startTime(), startTime);
    QCOMPARE(job->endTime(), endTime);
    // The state comes from the argument, not from the message: even the "FINISHED ..." row ends as
    // STARTED here.
    QCOMPARE(job->state(), STARTED);
    QCOMPARE(updates.size(), 1);
    // Unknown ids change nothing.
    QVERIFY(QMetaObject::invokeMethod(manager.get(), "handleUpdate", Q_ARG(QString, QStringLiteral("J_02_video")),
                                      Q_ARG(QString, message), Q_ARG(JobState, CRASHED)));
    // Still the one update from before; a report for J_02_video, which was not added, must neither
    // create a record nor signal one.
    QCOMPARE(updates.size(), 1);
}

void TestJobManager::warningIsLogged()
{
    // The job is given to no client, so the expected log line has nothing between "client " and
    // the comma.
    auto manager = newManager();
    manager->addJob(managerRecord(QStringLiteral("J_01_video"), WAITING).toString());
    MessageRecorder messages;
    QVERIFY(QMetaObject::invokeMethod(manager.get(), "handleUpdate", Q_ARG(QString, QStringLiteral("J_01_video")),
                                      Q_ARG(QString, QStringLiteral("100 ### odd frame rate")), Q_ARG(JobState, WARNING)));
    // The words of the warning reach the console, without the progress.
    const QStringList logged = messages.texts(LOG);
    QCOMPARE(logged.size(), 2);
    // The text after " ### " is the message proper: "100 ### odd frame rate" must be logged as
    // "odd frame rate", ahead of the line that names the job.
    QCOMPARE(logged.at(0), QStringLiteral("odd frame rate"));
    QVERIFY(messages.contains(CONSOLE, QStringLiteral("odd frame rate")));
    QVERIFY(logged.at(1).startsWith(QStringLiteral("WARNING from client , for job J_01_video")));
}

// ------------------------------------------------------------- parents

void TestJobManager::parentsMatchExactly_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<JobState>("initial");
    // The starting state is chosen so that the operation shows: postponing turns WAITING into
    // POSTPONED, while a reset or a run moves the record visibly away from CRASHED, and the
    // summary for "finished" has CRASHED to report.
    for (const char *operation : {"postpone", "reset", "remove", "change", "start", "finished"})
        QTest::newRow(operation) << QString::fromLatin1(operation)
                                 << (qstrcmp(operation, "postpone") == 0 ? WAITING : CRASHED);
}

void TestJobManager::parentsMatchExactly()
{
    QFETCH(QString, operation);
    QFETCH(JobState, initial);
    QTemporaryDir folder;
    auto manager = newManager();
    manager->setToolPaths(ffmpegTools());
    const QString output = QDir(folder.path()).filePath(QStringLiteral("o.mkv"));
    // Near misses for the parent J1: J10 begins with it, XJ1 contains it, and
    // "J1_01_video_02_audio" belongs to a parent named "J1_01_video". Matching by prefix or
    // substring would catch at least one of them.
    const QStringList others = {"J10_01_video", "J10_02_muxing", "XJ1_01_video", "J1_01_video_02_audio"};
    // All records share one output path, so "change" would also alter the others if the parent
    // were matched loosely.
    for (const QString &id : others + QStringList{"J1_01_video", "J1_02_muxing"})
        manager->addJob(managerRecord(id, initial, ffmpegCall(QStringLiteral("testsrc=duration=0.2:size=32x32"), output))
                            .toString());
    // The whole record is kept as text, so a change to any field that is part of it shows in the
    // final comparison, not just a change of state.
    QHash<QString, QString> before;
    for (const QString &id : others)
        before.insert(id, manager->job(id)->toString());
    QSignalSpy finished(manager.get(), &JobManager::jobFinished);

    if (operation == QLatin1String("postpone")) {
        manager->postponeJobs({QStringLiteral("J1")});
        QCOMPARE(manager->job(QStringLiteral("J1_01_video"))->state(), POSTPONED);
    } else if (operation == QLatin1String("reset")) {
        manager->resetJobs({QStringLiteral("J1")}, false);
        QCOMPARE(manager->job(QStringLiteral("J1_02_muxing"))->state(), WAITING);
    } else if (operation == QLatin1String("remove")) {
        manager->removeJobs(QStringList{QStringLiteral("J1")});
        QCOMPARE(manager->subJobIds(QStringLiteral("J1")), QStringList());
    } else if (operation == QLatin1String("change")) {
        manager->changeJobs(QStringLiteral("J1"), output, output + QStringLiteral(".new.mkv"));
        QCOMPARE(manager->job(QStringLiteral("J1_01_video"))->output(), output + QStringLiteral(".new.mkv"));
    } else if (operation == QLatin1String("start")) {
        // The client is assigned before startJobs returns, whereas the end is reported later
        // through the event loop. That is why clientOf is checked at once and jobFinished is
        // waited for.
        manager->startJobs({QStringLiteral("J1")});
        QCOMPARE(manager->clientOf(QStringLiteral("J1")), manager->localClient()->id());
        QVERIFY(finished.wait(TestTimeouts::ms(30000)));
        QCOMPARE(manager->job(QStringLiteral("J1_02_muxing"))->state(), FINISHED);
    } else {
        QVERIFY(QMetaObject::invokeMethod(manager.get(), "finishedJob", Q_ARG(QString, QStringLiteral("J1"))));
        QCOMPARE(finished.size(), 1);
        QVERIFY(finished.at(0).at(1).toString().contains(QStringLiteral("State: CRASHED")));
    }
    for (const QString &id : others) {
        // Looks for the record first, since the next line reads through the pointer and a wrongly
        // removed record would crash the run instead of failing it.
        QVERIFY2(manager->job(id), qPrintable(id));
        QCOMPARE(manager->job(id)->toString(), before.value(id));
    }
}

void TestJobManager::needsReset_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<bool>("needed");
    // No reset is needed where a job can simply go on: finished steps first, then waiting ones, or
    // steps that were just postponed. It is needed if a finished step follows a waiting one, if a
    // step was aborted or crashed, or if nothing is left to run. An empty list counts as needing
    // one too.
    QTest::newRow("finished then waiting") << QList<int>{FINISHED, WAITING, WAITING} << false;
    QTest::newRow("waiting then finished") << QList<int>{WAITING, FINISHED} << true;
    QTest::newRow("aborted then waiting") << QList<int>{ABORTED, WAITING} << true;
    QTest::newRow("crashed then waiting") << QList<int>{CRASHED, WAITING} << true;
    QTest::newRow("finished only") << QList<int>{FINISHED, FINISHED} << true;
    QTest::newRow("waiting only") << QList<int>{WAITING} << false;
    QTest::newRow("postponed then waiting") << QList<int>{POSTPONED, WAITING} << false;
    QTest::newRow("none") << QList<int>{} << true;
}

void TestJobManager::needsReset()
{
    QFETCH(QList<int>, states);
    QFETCH(bool, needed);
    auto manager = newManager();
    QStringList ids;
    // Given in reverse: the walk is in id order.
    for (int i = states.size() - 1; i >= 0; --i) {
        // For the states FINISHED, WAITING, WAITING the ids arrive as third, second, first. Walked
        // as given, a finished step would follow waiting ones and the answer would be true; sorted
        // by id it is false, as the table expects.
        const QString id = QStringLiteral("J_") + Job::subJobNumber(i + 1) + QStringLiteral("_video");
        manager->addJob(managerRecord(id, JobState(states.at(i))).toString());
        ids << id;
    }
    QCOMPARE(manager->needsReset(ids), needed);
}

void TestJobManager::resetOnlyWhereNeeded_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QList<int>>("after");
    // A reset with onlyIfNeeded covers the whole job or none of it: FINISHED, WAITING, WAITING
    // stays as it is, while WAITING, FINISHED goes back to WAITING for both steps.
    QTest::newRow("finished, waiting, waiting") << QList<int>{FINISHED, WAITING, WAITING}
                                                << QList<int>{FINISHED, WAITING, WAITING};
    QTest::newRow("waiting, finished") << QList<int>{WAITING, FINISHED} << QList<int>{WAITING, WAITING};
    QTest::newRow("aborted, waiting") << QList<int>{ABORTED, WAITING} << QList<int>{WAITING, WAITING};
    QTest::newRow("finished only") << QList<int>{FINISHED} << QList<int>{WAITING};
}

void TestJobManager::resetOnlyWhereNeeded()
{
    QFETCH(QList<int>, states);
    QFETCH(QList<int>, after);
    auto manager = newManager();
    QStringList ids;
    for (int i = 0; i < states.size(); ++i) {
        Job job = managerRecord(QStringLiteral("J_") + Job::subJobNumber(i + 1) + QStringLiteral("_video"),
                                JobState(states.at(i)));
        // Gives every step a start time, so that a reset can be seen to clear it even where the
        // state was WAITING before and after.
        job.setStartTime(QStringLiteral("10:00:00.000"));
        manager->addJob(job.toString());
        ids << job.id();
    }
    manager->resetJobs({QStringLiteral("J")}, true);
    for (int i = 0; i < ids.size(); ++i) {
        const Job *job = manager->job(ids.at(i));
        QCOMPARE(int(job->state()), after.at(i));
        // Compares the whole lists, not step i alone. In the row "waiting, finished" the first
        // step keeps its state, yet it must lose its start time and show "0%" because its job was
        // reset.
        const bool reset = states != after;
        QCOMPARE(job->startTime().isEmpty(), reset);
        QCOMPARE(job->progress(), reset ? QStringLiteral("0%") : QStringLiteral("0"));
    }
}

void TestJobManager::finishedSummary_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QString>("info");
    // The summary names one state for the whole job, and the more serious one wins: CRASHED over
    // WARNING, WARNING over FINISHED. A waiting step left behind a crash doesn't soften it.
    QTest::newRow("all finished") << QList<int>{FINISHED, FINISHED} << "Output: /out/J.mkv\r\nState: FINISHED";
    QTest::newRow("one crashed") << QList<int>{CRASHED, WAITING} << "Output: /out/J.mkv\r\nState: CRASHED";
    // A step's warning (a result that could not be checked) stays the job's
    // when a later step finishes.
    QTest::newRow("a warning, then finished") << QList<int>{WARNING, FINISHED} << "Output: /out/J.mkv\r\nState: WARNING";
    QTest::newRow("a warning, then crashed") << QList<int>{WARNING, CRASHED} << "Output: /out/J.mkv\r\nState: CRASHED";
    QTest::newRow("no records") << QList<int>{} << "";
}

void TestJobManager::finishedSummary()
{
    QFETCH(QList<int>, states);
    QFETCH(QString, info);
    auto manager = newManager();
    for (int i = 0; i < states.size(); ++i)
        manager->addJob(
            managerRecord(QStringLiteral("J_") + Job::subJobNumber(i + 1) + QStringLiteral("_video"), JobState(states.at(i)))
                .toString());
    // A finished record of a similarly named parent. In the row without records for J it must not
    // be taken for J's, so the summary has to stay empty.
    manager->addJob(managerRecord(QStringLiteral("J1_01_video"), FINISHED).toString());
    QSignalSpy finished(manager.get(), &JobManager::jobFinished);
    MessageRecorder messages;
    QVERIFY(QMetaObject::invokeMethod(manager.get(), "finishedJob", Q_ARG(QString, QStringLiteral("J"))));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("J"));
    QCOMPARE(finished.at(0).at(1).toString(), info);
    // Holds both ways: the complaint must appear when there is nothing to sum up and must be
    // absent otherwise. jobFinished is emitted in either case, once, so a listener still hears
    // that the job is over.
    QCOMPARE(messages.contains(JOBS, QStringLiteral("Couldn't find job parent: J")), info.isEmpty());
}

void TestJobManager::emptyStartFinishesQueue()
{
    auto manager = newManager();
    QSignalSpy finishedAll(manager.get(), &JobManager::finishedAll);
    QSignalSpy starting(manager.get(), &JobManager::startingClientFor);
    // With nothing to start, finishedAll is emitted before the call returns, so no waiting is
    // needed, and no client is announced.
    manager->startJobs(QStringList());
    QCOMPARE(finishedAll.size(), 1);
    QVERIFY(starting.isEmpty());
}

void TestJobManager::changingOutput_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("changedCall");
    // An empty changedCall means that the change must be refused. The other rows give the exact
    // call expected after the path was replaced.
    QTest::newRow("quoted path") << "ffmpeg -i in.mkv \"/out/a b.mkv\"" << "/out/a b.mkv" << "/new/c d.mkv"
                                 << "ffmpeg -i in.mkv \"/new/c d.mkv\"";
    // The path is replaced wherever it occurs in the call, also in the title argument.
    QTest::newRow("every occurrence") << "mkvmerge -o \"/out/a.mkv\" --title \"/out/a.mkv\"" << "/out/a.mkv"
                                      << "/new/b.mkv" << "mkvmerge -o \"/new/b.mkv\" --title \"/new/b.mkv\"";
    // Without quotes, "/new/b c.mkv" would fall apart into two arguments, so the change must be
    // refused.
    QTest::newRow("blank into unquoted path") << "ffmpeg -i in.mkv /out/a.mkv" << "/out/a.mkv" << "/new/b c.mkv"
                                              << "";
    // Put in place of the path, this text would close the quotes after "/new/x" and add arguments
    // of its own. A new output may change one argument's text but not the number of arguments.
    QTest::newRow("quote closing the argument") << "ffmpeg -i in.mkv \"/out/a.mkv\"" << "/out/a.mkv"
                                                << "/new/x\" -f null \"y.mkv" << "";
    // The bar would begin a second command in the chain, which a change of output must not do.
    QTest::newRow("new chain command") << "ffmpeg -i in.mkv /out/a.mkv" << "/out/a.mkv" << "b.mkv | sh -c x" << "";
    // Nothing to look for leaves the call as it was, but the record's output and output folder
    // still move to the new path.
    QTest::newRow("empty from") << "ffmpeg -i in.mkv /out/a.mkv" << "" << "/new/b.mkv"
                                << "ffmpeg -i in.mkv /out/a.mkv";
}

void TestJobManager::changingOutput()
{
    QFETCH(QString, call);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, changedCall);
    auto manager = newManager();
    manager->addJob(managerRecord(QStringLiteral("J_01_muxing"), WAITING, call).toString());
    // A copy, not the pointer: changeJobs works on the stored record, and a pointer to it would
    // compare the record with itself.
    const Job before = *manager->job(QStringLiteral("J_01_muxing"));
    MessageRecorder messages;
    manager->changeJobs(QStringLiteral("J"), from, to);
    const Job *after = manager->job(QStringLiteral("J_01_muxing"));
    if (changedCall.isEmpty()) {
        QVERIFY(messages.contains(ERROR, QStringLiteral("Couldn't change the output")));
        // A refusal is all or nothing; not even the output field may have moved while the call
        // stayed.
        QCOMPARE(after->toString(), before.toString());
        return;
    }
    QCOMPARE(after->call(), changedCall);
    QCOMPARE(after->output(), to);
    // The folder follows from the new path: "/new/c d.mkv" gives "/new", so both fields must
    // change together.
    QCOMPARE(after->outputFolder(), QStringLiteral("/new"));
}

void TestJobManager::toolPathsFollowSettings()
{
    // Settings may replace the path of a tool the manager already has, but can't introduce one.
    // ffmpeg was set before and moves to the new path; sh was not and must stay out, although the
    // settings hold a value for it.
    auto manager = newManager();
    manager->setToolPaths({{QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")}});
    GenericModel settings(QStringLiteral("GlobalDataModel"));
    // The blank at the end is deliberate: the path must arrive trimmed, as "/opt/ffmpeg".
    settings.addStringField(QStringLiteral("ffmpeg"), QStringLiteral("/opt/ffmpeg "));
    settings.addStringField(QStringLiteral("sh"), QStringLiteral("/bin/sh"));
    manager->update(&settings, {QStringLiteral("ffmpeg"), QStringLiteral("sh")});
    // Added after the settings changed, so the tools stored in the record show what the manager
    // hands to new jobs.
    manager->addJob(managerRecord(QStringLiteral("J_01_video"), WAITING).toString());
    const QHash<QString, QString> tools = manager->job(QStringLiteral("J_01_video"))->tools();
    QCOMPARE(tools.value(QStringLiteral("ffmpeg")), QStringLiteral("/opt/ffmpeg"));
    QVERIFY(!tools.contains(QStringLiteral("sh")));
}

void TestJobManager::stateNames_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::newRow("started") << int(STARTED) << "STARTED";
    QTest::newRow("paused") << int(PAUSED) << "PAUSED";
    QTest::newRow("uninitialized") << int(UNINITIALIZED) << "UNINITIALIZED";
    // A number outside the enum must still give a name, the same as UNINITIALIZED, and not an
    // empty text.
    QTest::newRow("no state") << 3 << "UNINITIALIZED";
}

void TestJobManager::stateNames()
{
    QFETCH(int, state);
    QFETCH(QString, name);
    QCOMPARE(JobManager::stateName(JobState(state)), name);
}

void TestJobManager::tabWiring()
{
    MessageRecorder messages;
    auto manager = newManager();
    // Covers the connections made while the manager was constructed; those to a tab are checked
    // separately below.
    QCOMPARE(messages.containing(ERROR, QStringLiteral("Couldn't connect")), QStringList());
    manager->connectToTab(nullptr);
    QVERIFY(messages.contains(ERROR, QStringLiteral("JobManager::connectToTab with tab NULL!")));
    messages.clear();
    FakeTab tab;
    manager->connectToTab(&tab);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("Couldn't connect")), QStringList());
    // Runs a few signals both ways, because a connection can be made without error and still lead
    // to the wrong place. They are delivered directly, so each result can be read on the next
    // line.
    manager->addJob(managerRecord(QStringLiteral("J_01_video"), WAITING).toString());
    QCOMPARE(tab.updated, QStringList{"J_01_video"});
    emit tab.postpone({QStringLiteral("J")});
    QCOMPARE(manager->job(QStringLiteral("J_01_video"))->state(), POSTPONED);
    emit tab.removeJobs({QStringLiteral("J")});
    QCOMPARE(tab.removed, QStringList{"J"});
    QVERIFY(manager->jobIds().isEmpty());
}

// ------------------------------------------------------------- real jobs

void TestJobManager::queueRunsInTwoSlots()
{
    // Fails here if ffmpeg is missing, before a long wait for jobs that could not start.
    QVERIFY(!ffmpegTools().value(QStringLiteral("ffmpeg")).isEmpty());
    QTemporaryDir folder;
    auto manager = newManager(2);
    manager->setToolPaths(ffmpegTools());
    QStringList outputs;
    for (const QString &parent : {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}) {
        // Two steps per parent, so that a slot has to stay with its job across steps: P3 may begin
        // only when a whole job is through.
        for (int number = 1; number <= 2; ++number) {
            const QString output = QDir(folder.path()).filePath(parent + QString::number(number) + QStringLiteral(".mkv"));
            Job job = managerRecord(parent + QLatin1Char('_') + Job::subJobNumber(number) + QStringLiteral("_video"), WAITING,
                                    ffmpegCall(QStringLiteral("testsrc=size=32x32:rate=10:duration=0.2"), output));
            job.setTempPath(folder.path());
            job.setOutputFolder(folder.path());
            job.setOutput(output);
            manager->addJob(job.toString());
            outputs << output;
        }
    }
    QueueDriver driver(manager.get());
    QSignalSpy finished(manager.get(), &JobManager::jobFinished);
    // Offers all three parents at once to two slots. P1 and P2 get clients in the order given, and
    // P3 waits until the manager emits startJobs and the driver offers it again.
    manager->startJobs(driver.waitingParents());
    QVERIFY(!manager->clientOf(QStringLiteral("P1")).isEmpty());
    QVERIFY(!manager->clientOf(QStringLiteral("P2")).isEmpty());
    QVERIFY(manager->clientOf(QStringLiteral("P3")).isEmpty());
    QCOMPARE(manager->freeSlotCount(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 3, TestTimeouts::ms(60000));
    // Exactly 2: a 3 would mean that the slot limit was exceeded, a 1 that the jobs ran one after
    // the other.
    QCOMPARE(driver.mostRunning(), 2);
    for (const QString &parent : {QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3")}) {
        QVERIFY2(driver.finished().value(parent).endsWith(QStringLiteral("State: FINISHED")),
                 qPrintable(driver.finished().value(parent)));
        // A finished job must give up its client, or its slot would stay taken and the free count
        // below could not return to 2.
        QVERIFY(manager->clientOf(parent).isEmpty());
    }
    for (const QString &id : manager->jobIds()) {
        const Job *job = manager->job(id);
        QCOMPARE(job->state(), FINISHED);
        QVERIFY(job->progress().startsWith(QStringLiteral("100")));
        QVERIFY(!job->startTime().isEmpty());
        QVERIFY(!job->endTime().isEmpty());
    }
    for (const QString &output : outputs)
        QVERIFY2(QFileInfo(output).size() > 0, qPrintable(output));
    QCOMPARE(manager->freeSlotCount(), 2);
}

void TestJobManager::stopPauseResumeAndAbortRealJob()
{
    // The folder is declared before the manager, so it is destroyed after it. Even if a check
    // fails midway, the directory is removed only once the manager is gone.
    QTemporaryDir folder;
    auto manager = newManager(2);
    manager->setToolPaths(ffmpegTools());
    addLongJob(*manager, QStringLiteral("L_01_video"), folder.path());
    // The second step is there to stay WAITING: it shows at the end that aborting the first step
    // doesn't let the job move on to the next.
    manager->addJob(managerRecord(QStringLiteral("L_02_video"), WAITING,
                                  ffmpegCall(QStringLiteral("testsrc=size=32x32:duration=0.2"),
                                             QDir(folder.path()).filePath(QStringLiteral("short.mkv"))))
                        .toString());
    const QString sub = QStringLiteral("L_01_video");
    manager->startJobs({QStringLiteral("L")});
    QVERIFY(waitForState(*manager, sub, STARTED));
    QCOMPARE(manager->freeSlotCount(), 1);

    // Pause and resume are requests to a running process; the record follows once the change is
    // reported, hence a wait after each.
    manager->pause(true, QStringLiteral("L"));
    QVERIFY(waitForState(*manager, sub, PAUSED));
    manager->pause(false, QStringLiteral("L"));
    QVERIFY(waitForState(*manager, sub, STARTED));
    manager->changeJobPriority(QStringLiteral("L"), -19);
    // The priority is read from the handler, the object that deals with the running job, which
    // shows that the request got through the manager and its client.
    QCOMPARE(manager->localClient()->jobHandler(QStringLiteral("L"))->priority(), -19);

    manager->stopJobs({QStringLiteral("L")});
    QVERIFY(waitForState(*manager, sub, STOPPED));
    QCOMPARE(manager->freeSlotCount(), 2);
    // Stopping frees the slot but keeps the tie to the client. The job can then go on where it is
    // held, and other work may use the slot meanwhile.
    QVERIFY(!manager->clientOf(QStringLiteral("L")).isEmpty());

    // Started again on the client that holds it.
    QSignalSpy starting(manager.get(), &JobManager::startingClientFor);
    manager->startJobs({QStringLiteral("L")});
    QCOMPARE(starting.size(), 1);
    QVERIFY(waitForState(*manager, sub, STARTED));

    QSignalSpy finished(manager.get(), &JobManager::jobFinished);
    manager->abortJobs({QStringLiteral("L")});
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TestTimeouts::ms(20000));
    // A running step aborted by the user ends as CRASHED, and so does the job's summary. ABORTED
    // is what a record saved as STARTED gets when it is read back.
    QCOMPARE(manager->job(sub)->state(), CRASHED);
    QVERIFY(finished.at(0).at(1).toString().endsWith(QStringLiteral("State: CRASHED")));
    QVERIFY(manager->clientOf(QStringLiteral("L")).isEmpty());
    QCOMPARE(manager->job(QStringLiteral("L_02_video"))->state(), WAITING);
}

void TestJobManager::postponeAndRemoveRunningJob()
{
    QTemporaryDir folder;
    auto manager = newManager(2);
    manager->setToolPaths(ffmpegTools());
    addLongJob(*manager, QStringLiteral("R_01_video"), folder.path());
    // A second step is needed because postponing acts on waiting steps; the running one must stay
    // untouched.
    manager->addJob(managerRecord(QStringLiteral("R_02_video"), WAITING).toString());
    manager->startJobs({QStringLiteral("R")});
    QVERIFY(waitForState(*manager, QStringLiteral("R_01_video"), STARTED));
    JobHandler *handler = manager->localClient()->jobHandler(QStringLiteral("R"));
    QVERIFY(handler);

    manager->postponeJobs({QStringLiteral("R")});
    QCOMPARE(manager->job(QStringLiteral("R_02_video"))->state(), POSTPONED);
    QCOMPARE(manager->job(QStringLiteral("R_01_video"))->state(), STARTED);
    // The handler carries a postponed mark of its own, which must go along with the records of the
    // waiting steps.
    QVERIFY(handler->postponed());
    // The same call again takes the postponement back: WAITING to POSTPONED the first time,
    // POSTPONED to WAITING the second.
    manager->postponeJobs({QStringLiteral("R")});
    QCOMPARE(manager->job(QStringLiteral("R_02_video"))->state(), WAITING);
    QVERIFY(!handler->postponed());

    // removeJobs is both a method taking a list and a signal taking one parent; qOverload selects
    // the signal.
    QSignalSpy removed(manager.get(), qOverload<const QString &>(&JobManager::removeJobs));
    QSignalSpy finished(manager.get(), &JobManager::jobFinished);
    // Everything is checked without waiting: records, client and slot must be given up before the
    // call returns, even though the job was running. The handler fetched above must not be used
    // from here on.
    manager->removeJobs(QStringList{QStringLiteral("R")});
    QCOMPARE(removed.size(), 1);
    QCOMPARE(finished.size(), 1);
    QVERIFY(manager->jobIds().isEmpty());
    QVERIFY(manager->clientOf(QStringLiteral("R")).isEmpty());
    QCOMPARE(manager->freeSlotCount(), 2);
}

// A job the user had stopped, read back from a list: no waiting job for the
// queue to start, and started by the user it runs from its first step to
// its end (before, it came back waiting, and Start Queue ran it).
void TestJobManager::stoppedJobReadBackRunsWhenStarted()
{
    QTemporaryDir folder;
    auto manager = newManager(2);
    manager->setToolPaths(ffmpegTools());
    const QString output = QDir(folder.path()).filePath(QStringLiteral("stopped.mkv"));
    Job stopped = managerRecord(QStringLiteral("T_01_video"), STOPPED,
                                ffmpegCall(QStringLiteral("testsrc=size=32x32:rate=10:duration=0.2"), output));
    stopped.setTempPath(folder.path());
    stopped.setOutputFolder(folder.path());
    stopped.setOutput(output);
    // Progress from the earlier run must not survive reading back: the step starts over, so "40"
    // has to become "0".
    stopped.setProgress(QStringLiteral("40"));
    manager->addJob(stopped.toString());
    QCOMPARE(manager->job(QStringLiteral("T_01_video"))->state(), STOPPED);
    QCOMPARE(manager->job(QStringLiteral("T_01_video"))->progress(), QStringLiteral("0"));
    // Start Queue would pick up waiting jobs; a job the user stopped must not be among them.
    QVERIFY(!manager->hasWaitingJobs());

    QSignalSpy finished(manager.get(), &JobManager::jobFinished);
    manager->startJobs({QStringLiteral("T")});
    QVERIFY(finished.wait(TestTimeouts::ms(30000)));
    QVERIFY2(finished.at(0).at(1).toString().endsWith(QStringLiteral("State: FINISHED")),
             qPrintable(finished.at(0).at(1).toString()));
    QVERIFY(QFileInfo(output).size() > 0);
}

void TestJobManager::failedJobIsResetForRestart()
{
    QTemporaryDir folder;
    auto manager = newManager(2);
    manager->setToolPaths(ffmpegTools());
    const QString output = QDir(folder.path()).filePath(QStringLiteral("bad.mkv"));
    // ffmpeg has no filter of this name, so the process starts but fails at once, which gives a
    // real failure without damaged files.
    manager->addJob(managerRecord(QStringLiteral("F_01_video"), WAITING,
                                  ffmpegCall(QStringLiteral("nosuchsource=size=32x32"), output))
                        .toString());
    manager->addJob(managerRecord(QStringLiteral("F_02_video"), WAITING).toString());
    QSignalSpy finished(manager.get(), &JobManager::jobFinished);
    manager->startJobs({QStringLiteral("F")});
    QVERIFY(finished.wait(TestTimeouts::ms(30000)));
    QVERIFY(finished.at(0).at(1).toString().endsWith(QStringLiteral("State: CRASHED")));
    QCOMPARE(manager->job(QStringLiteral("F_01_video"))->state(), CRASHED);
    // The step after the failed one was not run and stays WAITING, so a restart can begin from a
    // known point.
    QCOMPARE(manager->job(QStringLiteral("F_02_video"))->state(), WAITING);

    // Called with onlyIfNeeded, and the crashed first step makes it necessary. Both steps are then
    // reset, also the second, which was already WAITING: its progress becomes "0%".
    manager->resetJobs({QStringLiteral("F")}, true);
    for (const QString &id : manager->jobIds()) {
        QCOMPARE(manager->job(id)->state(), WAITING);
        QCOMPARE(manager->job(id)->progress(), QStringLiteral("0%"));
        QVERIFY(manager->job(id)->startTime().isEmpty());
    }
    QVERIFY(manager->clientOf(QStringLiteral("F")).isEmpty());
}

void TestJobManager::runningJobEndsWithManager()
{
    QTemporaryDir folder;
    auto manager = newManager(2);
    manager->setToolPaths(ffmpegTools());
    addLongJob(*manager, QStringLiteral("D_01_video"), folder.path());
    manager->startJobs({QStringLiteral("D")});
    QVERIFY(waitForState(*manager, QStringLiteral("D_01_video"), STARTED));
    QSignalSpy finished(manager.get(), &JobManager::jobFinished);
    // Listens to the signal form of startJobs, which would otherwise ask a queue tab for work from
    // a manager that is being destroyed.
    QSignalSpy starts(manager.get(), QOverload<>::of(&JobManager::startJobs));
    // Destroys the manager with its job still running. The spies keep what they recorded, so they
    // can be read after their sender is gone.
    manager.reset();
    // Lets objects that were handed to deleteLater during the destruction go now, so that anything
    // they might still emit or release comes before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Gone quietly: nobody is asked to start or show anything of it.
    QVERIFY(finished.isEmpty());
    QVERIFY(starts.isEmpty());
    QVERIFY(!m_power.isSleepInhibited());
}

void TestJobManager::stoppedJobKeepsOnlyWhatItsStepsStillRead_data()
{
    QTest::addColumn<QString>("then"); // what the user does with the stopped job
    QTest::newRow("stopped") << "";
    QTest::newRow("stopped, then reset") << "reset";
    QTest::newRow("stopped, then removed") << "remove";
}

// A job stopped in its third step keeps, of what its first two steps wrote,
// only what a step still to run reads; the subtitle the program made for it
// stays with it. Reset, it runs again from its start and what its steps
// wrote goes; removed, the subtitle goes too.
void TestJobManager::stoppedJobKeepsOnlyWhatItsStepsStillRead()
{
    QFETCH(QString, then);
    QTemporaryDir folder;
    const QString temp = QDir(folder.path()).filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    const QString read = QDir(temp).filePath(QStringLiteral("S_01.mkv"));
    const QString unread = QDir(temp).filePath(QStringLiteral("S_02.mkv"));
    const QString subtitle = QDir(temp).filePath(QStringLiteral("S_id_2_lang_und.srt"));
    QFile file(subtitle);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("1\n00:00:00,000 --> 00:00:01,000\nhi\n") > 0);
    file.close();
    // Marks the subtitle as a file the program made. Without such a mark the test could not tell
    // files the program may delete from the user's own.
    ProgramFiles::add(subtitle);
    auto manager = newManager(1);
    manager->setToolPaths(ffmpegTools());
    // Adds a step whose temp path is the folder with the working files. Start and end times are of
    // no interest here, so one variable takes both.
    const auto add = [&](const QString &id, const QString &call) {
        Job job = managerRecord(id, WAITING, call);
        job.setTempPath(temp);
        job.setOutputFolder(folder.path());
        QString times;
        return manager->addJob(job.toString(), times, times);
    };
    QVERIFY(add(QStringLiteral("S_01_video"), ffmpegCall(QStringLiteral("testsrc=size=32x32:duration=0.2"), read)));
    QVERIFY(add(QStringLiteral("S_02_video"), ffmpegCall(QStringLiteral("testsrc=size=32x32:duration=0.2"), unread)));
    // The third step reads the first step's file while it runs for minutes.
    QVERIFY(add(QStringLiteral("S_03_video"),
                CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-i"), read,
                                   QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=32x32:rate=5:duration=120"), QStringLiteral("-map"),
                                   QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("ffv1"),
                                   QDir(temp).filePath(QStringLiteral("S_03.mkv"))})));
    int step = 4;
    // Adds clean-up steps four to six, one for each file. They also name the files, yet the unread
    // one must still go when the job stops: a step that would merely delete a file doesn't count
    // as reading it.
    for (const QString &used : {read, unread, subtitle})
        QVERIFY(add(QStringLiteral("S_%1_cleanUp").arg(Job::subJobNumber(step++)), CommandText::quote(used)));
    manager->startJobs({QStringLiteral("S")});
    QVERIFY(waitForState(*manager, QStringLiteral("S_03_video"), STARTED));
    // Recording begins after the start, so the messages checked below come from the stop.
    MessageRecorder messages;
    manager->stopJobs({QStringLiteral("S")});
    QVERIFY(waitForState(*manager, QStringLiteral("S_03_video"), STOPPED));
    // The half-written output of the stopped step goes too, but possibly a little after the state
    // has changed, so this waits instead of checking once.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QDir(temp).filePath(QStringLiteral("S_03.mkv"))), TestTimeouts::ms(10000));
    QVERIFY(QFileInfo::exists(read));
    QVERIFY(!QFileInfo::exists(unread));
    QVERIFY(messages.contains(LOG, QStringLiteral("Removed a working file of job S: it was stopped, and no step still "
                                                  "to run reads it.")));
    // The path itself goes to the job messages, while the general log describes the file in words.
    QVERIFY(messages.contains(JOBS, unread));
    // What it keeps is said in words, with how it goes.
    const QStringList kept = messages.containing(LOG, QStringLiteral("Job S is stopped and keeps for its steps still "
                                                                     "to run: "));
    QCOMPARE(kept.size(), 1);
    for (const char *part : {"a working file", "an intermediate subtitle", "Reset or Remove on the Jobs tab deletes them."})
        QVERIFY2(kept.first().contains(QLatin1String(part)), qPrintable(kept.first()));
    // The user's line must not name the files it speaks of; "S_01" would be the kept file's name.
    QVERIFY2(!kept.first().contains(QLatin1String("S_01")), qPrintable(kept.first()));
    QVERIFY(QFileInfo::exists(subtitle));
    if (then == QLatin1String("reset")) {
        manager->resetJobs({QStringLiteral("S")}, false);
        // After a reset the first step writes this file anew, so the old one isn't needed. The
        // subtitle is not written by a step, so deleting it would leave the new run without it.
        QVERIFY(!QFileInfo::exists(read));
        QVERIFY(QFileInfo::exists(subtitle));
        // Still the job's, for its run from the start.
        QVERIFY(manager->jobListText().contains(QStringLiteral("\"madeFor\":\"job\"")));
    } else if (then == QLatin1String("remove")) {
        manager->removeJobs(QStringList{QStringLiteral("S")});
        // Nothing at all may be left in the temp folder, including the subtitle, since no job
        // refers to it any more.
        QCOMPARE(QDir(temp).entryList(QDir::Files), QStringList());
    }
    // The registry isn't part of the manager and would carry the entry into the next row.
    ProgramFiles::remove(subtitle);
}

void TestJobManager::heldJobsOfAListAreSaidOnce_data()
{
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("inSteps");
    QTest::newRow("a few, named one by one") << 2 << false;
    // Five is the largest number still named one by one, twelve is well past it; the check below
    // splits at the same number.
    QTest::newRow("as many as are named") << 5 << false;
    QTest::newRow("a dozen, in one line") << 12 << false;
    // Its jobs are made ahead, short ones together on one thread.
    QTest::newRow("a hundred, loaded in steps") << 100 << true;
}

// The jobs of an older release's list that read files of the user's wait for
// the user, each row naming what its job reads; the console names a few of
// them one by one and many in one line, so that a list of thousands costs no
// line a job. A job reading only in its own folders runs as it is.
void TestJobManager::heldJobsOfAListAreSaidOnce()
{
    QFETCH(int, held);
    QFETCH(bool, inSteps);
    QTemporaryDir folder;
    const QDir root(folder.path());
    QStringList texts;
    // Holds at position number - 1 the file that job H<number> reads. Jobs and files must be added
    // in step, or the reasons checked below would name the wrong file.
    QStringList films;
    // Gives each parent a temp folder of its own, such as "temp/K", and a shared output folder.
    // The call is set after the output because it ends with it.
    const auto record = [&root](const QString &parent, const QString &input) {
        Job job = managerRecord(parent + QStringLiteral("_01_video"), WAITING);
        job.setTempPath(root.filePath(QStringLiteral("temp/") + parent));
        job.setOutputFolder(root.filePath(QStringLiteral("out")));
        job.setOutput(root.filePath(QStringLiteral("out/") + parent + QStringLiteral(".mkv")));
        job.setCall(CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-i"), input, QStringLiteral("-y"),
                                       job.output()}));
        return job.toString();
    };
    // Stops one short of held, as the last H job is added after K. With held = 2 the list reads
    // H1, K, H2, and films holds "films/day 1.mkv" and "temp/K/own.mkv".
    for (int number = 1; number < held; ++number) {
        films << root.filePath(QStringLiteral("films/day %1.mkv").arg(number));
        texts << record(QStringLiteral("H%1").arg(number), films.last());
    }
    // The job after K reads in K's folder, which is none of its own.
    const QString own = root.filePath(QStringLiteral("temp/K/own.mkv"));
    texts << record(QStringLiteral("K"), own);
    films << own;
    // Reads the same file as K, but for this job it lies in another job's folder. The same path
    // must therefore be held here and let through for K.
    texts << record(QStringLiteral("H%1").arg(held), own);
    // As an older release wrote it: no sealed record.
    const QString path = root.filePath(QStringLiteral("older.jobs"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first three bytes are the UTF-8 byte order mark; the loader must skip it, or it would
    // become part of the first record's id.
    file.write("\xEF\xBB\xBF" + texts.join(JobListText::separator()).toUtf8());
    file.close();

    // Set up before the manager and the load, because the messages about held jobs appear while
    // the list is read.
    MessageRecorder messages;
    auto manager = newManager();
    if (inSteps) {
        // This way of loading returns before the list is complete, so the spy must exist before
        // the call. The signal carries the path and whether loading succeeded.
        QSignalSpy loaded(manager.get(), &JobManager::jobListLoaded);
        manager->loadJobListInSteps(path);
        QVERIFY(loaded.wait(TestTimeouts::ms(20000)));
        QCOMPARE(loaded.first(), (QList<QVariant>{path, true}));
    } else {
        QVERIFY(manager->loadJobList(path));
    }
    for (int number = 1; number <= held; ++number) {
        const Job *job = manager->job(QStringLiteral("H%1_01_video").arg(number));
        QVERIFY(job);
        QCOMPARE(job->state(), POSTPONED);
        // Takes everything after the first " ### ", the part of the progress text that is shown as
        // words.
        const QString why = job->progress().section(QStringLiteral(" ### "), 1);
        // The number goes in first and the path last, so a percent sign in a path could not be
        // mistaken for a placeholder.
        QVERIFY2(why.startsWith(QStringLiteral("Waits for you: the list can't prove job H%1 chose %2, which it reads")
                                    .arg(number)
                                    .arg(films.at(number - 1))),
                 qPrintable(why));
    }
    // K reads only in its own temp folder, so it needs no consent and waits for the queue like any
    // other job.
    QCOMPARE(manager->job(QStringLiteral("K_01_video"))->state(), WAITING);
    const QStringList named = messages.containing(CONSOLE, QStringLiteral("Waits for you: "));
    const QStringList together = messages.containing(CONSOLE, QStringLiteral("jobs wait for you"));
    // Either one line for each held job, in list order, or one line for all of them, never both.
    // With 12 or 100 held jobs the single line must give the count, and K is not part of it.
    if (held <= 5) {
        QCOMPARE(named.size(), held);
        QCOMPARE(together, QStringList());
        for (int number = 1; number <= held; ++number)
            QVERIFY2(named.at(number - 1).contains(QStringLiteral("job H%1 chose").arg(number)),
                     qPrintable(named.at(number - 1)));
    } else {
        QCOMPARE(named, QStringList());
        QCOMPARE(together.size(), 1);
        QVERIFY2(together.first().startsWith(QStringLiteral("%1 jobs wait for you").arg(held)),
                 qPrintable(together.first()));
    }
}

// Supplies a main with a QCoreApplication but no GUI, which gives the event loop that processes
// and spies need and runs without a display. The moc output has to be included after it, because
// classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestJobManager)
#include "tst_jobmanager.moc"
