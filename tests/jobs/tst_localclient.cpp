/*
 * Drives a Client and the JobHandlers it owns through the life of a job (filing, starting,
 * pausing, stopping, aborting and ending by itself) and checks slot counts, signals, messages and
 * stored settings. Jobs come from record() and mostly call a fake tool that hangs until it is
 * killed, so a started job keeps running for as long as a test needs it. The fake tool and the
 * table of tool paths are made anew before each test row, while one power recorder is shared by
 * the whole run. Clients are locals of the tests, so they are gone before cleanup() removes the
 * tool their handlers ran.
 */
#include "jobs/execution/LocalClient.h"

#include "core/CommandText.h"
#include "core/messaging/ConsoleOutput.h"
#include "jobs/execution/JobHandler.h"
#include "platform/Paths.h"
#include "platform/RecordingPowerControl.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fake that runs until it is killed; every start is logged.
const char *hangingScenario = "out working\nhang\n";

// Builds a waiting sub-job whose id is parent, number and kind: parent "X_1" with number 1 gives
// "X_1_01_video". The parent may hold underscores itself, since it is what remains once the last
// two parts are cut off. The tools table maps the first word of the call to the program to run.
Job record(const QString &parentId, int number, const QString &call, const QHash<QString, QString> &tools,
           const QString &kind = QStringLiteral("_video"))
{
    Job job;
    job.setId(parentId + QLatin1Char('_') + Job::subJobNumber(number) + kind);
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    job.setCall(call);
    job.setTools(tools);
    return job;
}

// State of the handler of a parent job (UNINITIALIZED when none is filed).
JobState stateOf(const Client &client, const QString &parentId)
{
    // A dropped job has no handler; testing for null turns that into a failed state comparison
    // instead of a crash.
    const JobHandler *handler = client.jobHandler(parentId);
    return handler ? handler->state() : UNINITIALIZED;
}

} // namespace

// QtTest runs the private slots in the order of their declaration. A slot with a partner ending in
// _data runs once per row of that table, and init() and cleanup() surround each row, not just each
// slot.
class TestLocalClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runningAndPausedJobsTakeTheSlots();
    void onlyRunningJobsOccupySlots();
    void freeCountIsNeverNegative();
    void jobFinishedUninitializedDoesNothing();
    void jobFinishedWithoutHandlerOnlyReportsFinished();
    void unknownParentIds_data();
    void unknownParentIds();
    void pauseAndPriorityIgnoreUnknownParents();
    void priorityNames_data();
    void priorityNames();
    void refusesJobWithUnreadableRecord();
    void refusesSecondJobForFiledParent();
    void parentIdsMatchExactly();
    void emptyListIsReportedAndNotFiled();
    void stopThenStartRunsSameHandlerAgain();
    void abortDropsHandlerAndFreesSlot();
    void keepAwakeUntilLastJobEnds();
    void refusedKeepAwakeIsSaidOnce();
    void missingSystemBusGoesToTheDebugFileOnce();
    void handlerWithNothingToRunIsDropped();
    void realToolRunEndsJob_data();
    void realToolRunEndsJob();
    void postponeAndTsMuxeRVersionReachHandlers();
    void nonLocalClientWritesSettings();
    void settingsWithoutKeys();
    void settingsFolderFollowsXdg_data();
    void settingsFolderFollowsXdg();

private:
    // Registered by address in initTestCase(), so it has to live as long as the test object. Tests
    // that make it refuse requests switch that off again at their end, because the tests after
    // them use the same recorder.
    Platform::RecordingPowerControl m_power;
    // Replaced for each row, so the list of logged starts begins empty and a count such as
    // invocations().size() covers the current row alone.
    std::unique_ptr<FakeTool> m_fake;
    // Refilled together with m_fake, because the path in it belongs to that one tool.
    QHash<QString, QString> m_tools;
};

void TestLocalClient::initTestCase()
{
    // QSignalSpy keeps signal arguments as QVariant. The type has to be known under this name
    // before a spy is made, or the state in an update signal could not be read back as a JobState.
    qRegisterMetaType<JobState>("JobState");
    Platform::setPowerControl(&m_power);
}

void TestLocalClient::init()
{
    // Without this, calls from an earlier row would show up in checks such as
    // m_power.calls().isEmpty().
    m_power.clearCalls();
    m_fake = std::make_unique<FakeTool>(QStringLiteral("sleeper"), QString::fromLatin1(hangingScenario));
    // A failure here makes QtTest skip the test function, so no job is started with a tool that
    // could not be set up.
    QVERIFY2(m_fake->isValid(), qPrintable(m_fake->errorString()));
    m_tools = {{QStringLiteral("sleeper"), m_fake->path()}};
}

void TestLocalClient::cleanup()
{
    // Handlers end with their client; their tools end with them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Comes after the deferred deletions, so that handlers still waiting to be destroyed go before
    // the tool they may be running.
    m_fake.reset();
}

void TestLocalClient::runningAndPausedJobsTakeTheSlots()
{
    // The third argument is the number of slots, here 2. The fourth makes the client a local one;
    // passing false there selects the kind that keeps a settings file.
    Client client(nullptr, QString(), 2, true, QStringLiteral("00FF00FF"), false);
    QSignalSpy errors(&client, qOverload<const QString &>(&Client::error));
    QSignalSpy updates(&client, &Client::update);
    for (const QString &parent : {QStringLiteral("P_a"), QStringLiteral("P_b")}) {
        client.addJob({record(parent, 1, QStringLiteral("sleeper run"), m_tools)});
        client.startJob(parent);
    }
    // Tools start asynchronously. Waiting for two logged starts makes sure both processes exist
    // before one of them is paused.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->invocations().size(), 2, TestTimeouts::ms(10000));
    QCOMPARE(stateOf(client, "P_a"), STARTED);
    client.pause(true, QStringLiteral("P_b"));
    QCOMPARE(stateOf(client, "P_b"), PAUSED);
    // One job is STARTED and one PAUSED, and both count: 2 slots - 2 jobs = 0.
    QCOMPARE(client.freeJobCount(), 0);

    // With no slot left, addJob() reports an error and files nothing, so no handler exists for P_c
    // afterwards.
    client.addJob({record(QStringLiteral("P_c"), 1, QStringLiteral("sleeper run"), m_tools)});
    QCOMPARE(errors.last().at(0).toString(), QStringLiteral("Client local got no free slots!"));
    QVERIFY(!client.jobHandler(QStringLiteral("P_c")));

    client.pause(false, QStringLiteral("P_b"));
    QCOMPARE(stateOf(client, "P_b"), STARTED);
    client.abortJob(QStringLiteral("P_a"));
    client.abortJob(QStringLiteral("P_b"));
    // An abort takes effect at once: both handlers are gone when the calls return, so 2 - 0 = 2
    // without waiting for the event loop.
    QCOMPARE(client.freeJobCount(), 2);
}

// The counterpart to the test above: handlers that are waiting or stopped stay filed but take no
// slot. That is how two jobs can be filed at a client with a single slot.
void TestLocalClient::onlyRunningJobsOccupySlots()
{
    Client client(nullptr, QString(), 1, true, QStringLiteral("00FF00FF"), false);
    // Filed but never started.
    client.addJob({record(QStringLiteral("Q_waiting"), 1, QStringLiteral("sleeper run"), m_tools)});
    // 1 slot - 0 running = 1, which also lets the second job below be accepted.
    QCOMPARE(client.freeJobCount(), 1);
    // Stopped.
    client.addJob({record(QStringLiteral("Q_stopped"), 1, QStringLiteral("sleeper run"), m_tools)});
    client.startJob(QStringLiteral("Q_stopped"));
    // Two handlers are filed, but one of them runs: 1 - 1 = 0.
    QCOMPARE(client.freeJobCount(), 0);
    client.stopJob(QStringLiteral("Q_stopped"));
    QCOMPARE(stateOf(client, "Q_stopped"), STOPPED);
    QCOMPARE(client.freeJobCount(), 1);
}

void TestLocalClient::freeCountIsNeverNegative()
{
    Client client(nullptr, QString(), 2, true, QString(), false);
    for (const QString &parent : {QStringLiteral("R_a"), QStringLiteral("R_b")}) {
        client.addJob({record(parent, 1, QStringLiteral("sleeper run"), m_tools)});
        client.startJob(parent);
    }
    // Lowering the limit does not end running jobs. Two of them now face one slot, so the plain
    // difference is 1 - 2 = -1; the message shows that value while the caller gets 0.
    client.setParallelCount(1);
    // Made after the starts, so the two "occupies one slot" messages checked below come from the
    // single freeJobCount() call, one for each running job.
    MessageRecorder messages;
    QCOMPARE(client.freeJobCount(), 0);
    QVERIFY(messages.contains(JOBS, QStringLiteral("-> free job count of client (local): -1")));
    QCOMPARE(messages.containing(JOBS, QStringLiteral("occupies one slot")).size(), 2);
}

// The word UNINITIALIZED given as an id stands for no job at all: neither signal is sent, even
// though a job was added under that very parent id.
void TestLocalClient::jobFinishedUninitializedDoesNothing()
{
    Client client(nullptr, QString(), 1, true, QString(), false);
    client.addJob({record(QStringLiteral("UNINITIALIZED"), 1, QStringLiteral("sleeper run"), m_tools)});
    QSignalSpy finished(&client, &Client::finished);
    QSignalSpy freeJobs(&client, &Client::freeJobs);
    client.jobFinished(QStringLiteral("UNINITIALIZED"));
    QVERIFY(finished.isEmpty());
    QVERIFY(freeJobs.isEmpty());
}

void TestLocalClient::jobFinishedWithoutHandlerOnlyReportsFinished()
{
    Client client(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy finished(&client, &Client::finished);
    QSignalSpy freeJobs(&client, &Client::freeJobs);
    // A sub-job id is accepted here and cut to its parent: dropping "_07" and "_audio" leaves
    // "10_11_12_34T 1". No handler was dropped, so no freed slot is announced.
    client.jobFinished(QStringLiteral("10_11_12_34T 1_07_audio"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("10_11_12_34T 1"));
    QVERIFY(freeJobs.isEmpty());
}

void TestLocalClient::unknownParentIds_data()
{
    // The numbers select the branch in unknownParentIds(): 0 starts, 1 stops and 2 aborts.
    QTest::addColumn<int>("action");
    QTest::newRow("start") << 0;
    QTest::newRow("stop") << 1;
    QTest::newRow("abort") << 2;
}

void TestLocalClient::unknownParentIds()
{
    QFETCH(int, action);
    Client client(nullptr, QString(), 1, true, QString(), false);
    client.addJob({record(QStringLiteral("S_1"), 1, QStringLiteral("sleeper run"), m_tools)});
    QSignalSpy errors(&client, qOverload<const QString &>(&Client::error));
    // "S" is the beginning of the filed parent "S_1". A lookup that compared beginnings would act
    // on that job instead of reporting the error.
    const QString unknown = QStringLiteral("S");
    if (action == 0)
        client.startJob(unknown);
    else if (action == 1)
        client.stopJob(unknown);
    else
        client.abortJob(unknown);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("Client local got no parent job with id S"));
    QVERIFY(m_fake->invocations().isEmpty());
    QVERIFY(client.jobHandler(QStringLiteral("S_1")));
    // Neither filing a job nor a refused command may ask the system to stay awake.
    QVERIFY(m_power.calls().isEmpty());
}

// Unlike start, stop and abort, these two calls pass over an unknown parent in silence: no error
// signal, and no log line claiming a priority change.
void TestLocalClient::pauseAndPriorityIgnoreUnknownParents()
{
    Client client(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy errors(&client, qOverload<const QString &>(&Client::error));
    MessageRecorder messages;
    client.pause(true, QStringLiteral("nope"));
    client.changeJobPriority(QStringLiteral("nope"), 19);
    QVERIFY(errors.isEmpty());
    QVERIFY(!messages.contains(LOG, QStringLiteral("Changing process priority")));
}

void TestLocalClient::priorityNames_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("name");
    QTest::newRow("idle") << -19 << "idle";
    QTest::newRow("normal") << 0 << "normal";
    QTest::newRow("above normal") << 19 << "above normal";
    // A level without a name of its own, such as 5, is reported as "normal".
    QTest::newRow("other") << 5 << "normal";
}

void TestLocalClient::priorityNames()
{
    QFETCH(int, level);
    QFETCH(QString, name);
    Client client(nullptr, QString(), 1, true, QString(), false);
    client.addJob({record(QStringLiteral("T_1"), 1, QStringLiteral("sleeper run"), m_tools)});
    MessageRecorder messages;
    client.changeJobPriority(QStringLiteral("T_1"), level);
    QVERIFY(messages.contains(LOG, QStringLiteral("Changing process priority for job to: ") + name));
    // The level stored in the handler is compared for -19 and 0; the rows with 19 and 5 check the
    // message alone.
    if (level == -19 || level == 0)
        QCOMPARE(client.jobHandler(QStringLiteral("T_1"))->priority(), level);
}

// One unreadable record refuses the whole list. The first record is fine by itself, yet nothing is
// filed for U_1, so a job can't run with some of its steps missing.
void TestLocalClient::refusesJobWithUnreadableRecord()
{
    Client client(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy errors(&client, qOverload<const QString &>(&Client::error));
    const QList<Job> records = {record(QStringLiteral("U_1"), 1, QStringLiteral("sleeper run"), m_tools),
                                Job(QStringLiteral("U_1_02_muxing :*: broken"))};
    client.addJob(records);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.at(0).at(0).toString().startsWith(QStringLiteral("Client local refused a job")));
    QVERIFY(!client.jobHandler(QStringLiteral("U_1")));
    // Handlers are children of the client, so this also finds one that was made but not filed.
    // Deferred deletions have not been run yet, so a handler merely marked for deletion would
    // still be counted.
    QCOMPARE(client.findChildren<JobHandler *>().size(), 0);
}

void TestLocalClient::refusesSecondJobForFiledParent()
{
    Client client(nullptr, QString(), 2, true, QString(), false);
    client.addJob({record(QStringLiteral("V_1"), 1, QStringLiteral("sleeper first"), m_tools)});
    client.startJob(QStringLiteral("V_1"));
    // Kept to compare addresses later: the second addJob() must leave the running handler in place
    // instead of replacing it.
    JobHandler *first = client.jobHandler(QStringLiteral("V_1"));
    QSignalSpy errors(&client, qOverload<const QString &>(&Client::error));
    client.addJob({record(QStringLiteral("V_1"), 1, QStringLiteral("sleeper second"), m_tools)});
    QCOMPARE(errors.size(), 1);
    QCOMPARE(client.jobHandler(QStringLiteral("V_1")), first);
    QCOMPARE(client.findChildren<JobHandler *>().size(), 1);
    // The refused job takes no slot: 2 slots - 1 running = 1.
    QCOMPARE(client.freeJobCount(), 1);
}

// "J1" is the beginning of "J10", and both are filed. Ending J10 has to name J10 in the signal and
// leave J1 alone, which holds as long as ids are compared whole.
void TestLocalClient::parentIdsMatchExactly()
{
    Client client(nullptr, QString(), 3, true, QString(), false);
    client.addJob({record(QStringLiteral("J1"), 1, QStringLiteral("sleeper a"), m_tools)});
    client.addJob({record(QStringLiteral("J10"), 1, QStringLiteral("sleeper b"), m_tools)});
    client.startJob(QStringLiteral("J10"));
    QSignalSpy finished(&client, &Client::finished);
    client.abortJob(QStringLiteral("J10"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("J10"));
    QVERIFY(client.jobHandler(QStringLiteral("J1")));
    QVERIFY(!client.jobHandler(QStringLiteral("J10")));
}

void TestLocalClient::emptyListIsReportedAndNotFiled()
{
    Client client(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy errors(&client, qOverload<const QString &>(&Client::error));
    client.addJob({});
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("SetJob was called with an empty processList!"));
    // A handler made for the empty list may still be waiting for its deferred deletion, so those
    // are carried out before the children are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(client.findChildren<JobHandler *>().size(), 0);
}

void TestLocalClient::stopThenStartRunsSameHandlerAgain()
{
    Client client(nullptr, QString(), 1, true, QString(), false);
    client.addJob({record(QStringLiteral("W_1"), 1, QStringLiteral("sleeper again"), m_tools)});
    JobHandler *handler = client.jobHandler(QStringLiteral("W_1"));
    client.startJob(QStringLiteral("W_1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->invocations().size(), 1, TestTimeouts::ms(10000));
    client.stopJob(QStringLiteral("W_1"));
    QCOMPARE(client.jobHandler(QStringLiteral("W_1")), handler);
    // Stopping keeps the handler filed, and the request to stay awake is kept with it; ending the
    // last job is what gives it up.
    QVERIFY(m_power.isSleepInhibited());
    client.startJob(QStringLiteral("W_1"));
    // The count going from 1 to 2 shows that the second start launches the tool anew; the killed
    // process is not resumed.
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->invocations().size(), 2, TestTimeouts::ms(10000));
    // Starts are logged in order, so index 1 is the second one. The arguments leave out the tool
    // name: "sleeper again" gives just "again".
    QCOMPARE(m_fake->invocations().at(1).arguments, QStringList{QStringLiteral("again")});
    QCOMPARE(client.jobHandler(QStringLiteral("W_1")), handler);
    QCOMPARE(stateOf(client, "W_1"), STARTED);
}

void TestLocalClient::abortDropsHandlerAndFreesSlot()
{
    Client client(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy updates(&client, &Client::update);
    QSignalSpy finished(&client, &Client::finished);
    QSignalSpy freeJobs(&client, &Client::freeJobs);
    // Both records share the parent X_1 and so end up in one handler, which runs them one after
    // the other. The second must not start once the job is aborted.
    client.addJob({record(QStringLiteral("X_1"), 1, QStringLiteral("sleeper run"), m_tools),
                   record(QStringLiteral("X_1"), 2, QStringLiteral("sleeper never"), m_tools)});
    client.startJob(QStringLiteral("X_1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->invocations().size(), 1, TestTimeouts::ms(10000));
    // QPointer turns null when the object is destroyed, which lets the test tell a handler that is
    // no longer filed from one that is really gone.
    QPointer<JobHandler> handler = client.jobHandler(QStringLiteral("X_1"));
    client.abortJob(QStringLiteral("X_1"));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("X_1"));
    QCOMPARE(freeJobs.size(), 1);
    QCOMPARE(freeJobs.at(0).at(0).toString(), QStringLiteral("local"));
    // The signal carries the client id and the new number of free slots: 1 - 0 = 1.
    QCOMPARE(freeJobs.at(0).at(1).toInt(), 1);
    QVERIFY(!client.jobHandler(QStringLiteral("X_1")));
    // An update carries the sub-job id first and the state third. The sub-job that was killed has
    // to be reported as CRASHED.
    bool crashedReported = false;
    for (const QList<QVariant> &update : updates)
        crashedReported = crashedReported
                          || (update.at(0).toString() == QStringLiteral("X_1_01_video")
                              && update.at(2).value<JobState>() == CRASHED);
    QVERIFY(crashedReported);
    // Destroyed only once control is back in the event loop.
    QVERIFY(handler);
    QTRY_VERIFY_WITH_TIMEOUT(!handler, TestTimeouts::ms(5000));
    // Leaves time for a wrongly started second sub-job to log itself before the starts are counted
    // again.
    QTest::qWait(50);
    QCOMPARE(m_fake->invocations().size(), 1);
}

void TestLocalClient::keepAwakeUntilLastJobEnds()
{
    // Ends by itself with exit code 0, while the sleeper hangs. Y_short is therefore the job that
    // finishes first, whichever tool gets going sooner.
    FakeTool quick(QStringLiteral("quick"), QStringLiteral("out done\nexit 0\n"));
    VERIFY_FAKE_TOOL(quick);
    QHash<QString, QString> tools = m_tools;
    tools.insert(QStringLiteral("quick"), quick.path());

    Client client(nullptr, QString(), 2, true, QString(), false);
    QSignalSpy finished(&client, &Client::finished);
    client.addJob({record(QStringLiteral("Y_short"), 1, QStringLiteral("quick run"), tools)});
    client.addJob({record(QStringLiteral("Y_long"), 1, QStringLiteral("sleeper run"), tools)});
    client.startJob(QStringLiteral("Y_short"));
    client.startJob(QStringLiteral("Y_long"));
    QVERIFY(m_power.isSleepInhibited());

    QVERIFY(finished.wait(TestTimeouts::ms(10000)));
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("Y_short"));
    QVERIFY(m_power.isSleepInhibited());
    // The end of one job must not let the system sleep while another still runs.
    QVERIFY(!m_power.calls().contains(QStringLiteral("releaseSleep")));

    client.abortJob(QStringLiteral("Y_long"));
    QVERIFY(!m_power.isSleepInhibited());
    QCOMPARE(m_power.calls().last(), QStringLiteral("releaseSleep"));
    // Two jobs lead to a single release, given when the last of them ends.
    QCOMPARE(m_power.calls().count(QStringLiteral("releaseSleep")), 1);
}

// A machine without a system bus refuses every request; the user hears it
// once, not at every job, and again only when the reason changes.
void TestLocalClient::refusedKeepAwakeIsSaidOnce()
{
    m_power.setRefusing(true, QStringLiteral("No system bus"));
    Client client(nullptr, QString(), 3, true, QString(), false);
    MessageRecorder messages;
    for (const char *parent : {"W_1", "W_2"}) {
        client.addJob({record(QLatin1String(parent), 1, QStringLiteral("sleeper run"), m_tools)});
        client.startJob(QLatin1String(parent));
    }
    QCOMPARE(messages.texts().filter(QStringLiteral("Couldn't keep the system awake: No system bus")).size(), 1);
    m_power.setRefusing(true, QStringLiteral("Access denied"));
    client.addJob({record(QStringLiteral("W_3"), 1, QStringLiteral("sleeper run"), m_tools)});
    client.startJob(QStringLiteral("W_3"));
    // The recorder still holds the first message, so the new reason brings the count to 1 + 1 = 2.
    QCOMPARE(messages.texts().filter(QStringLiteral("Couldn't keep the system awake")).size(), 2);
    // Done before the aborts, and needed for later tests, since init() clears the recorded calls
    // but does not touch this switch.
    m_power.setRefusing(false);
    for (const char *parent : {"W_1", "W_2", "W_3"})
        client.abortJob(QLatin1String(parent));
}

// Where no system bus is expected (a container, a server), keeping the
// system awake can't work and nothing is amiss: the debug file hears it
// once; the log and the console don't.
void TestLocalClient::missingSystemBusGoesToTheDebugFileOnce()
{
    m_power.setRefusing(true, QStringLiteral("No system bus to reach logind: no bus"));
    // Both switches matter: refusing makes the request fail, and this one marks the failure as
    // expected, which moves the message from the log to INTERNALS.
    m_power.setServiceMissing(true);
    Client client(nullptr, QString(), 3, true, QString(), false);
    MessageRecorder messages;
    for (const char *parent : {"V_1", "V_2"}) {
        client.addJob({record(QLatin1String(parent), 1, QStringLiteral("sleeper run"), m_tools)});
        client.startJob(QLatin1String(parent));
    }
    const QString said = QStringLiteral("Couldn't keep the system awake: No system bus");
    QCOMPARE(messages.containing(INTERNALS, said).size(), 1);
    // The message kinds are flags, so one call covers the log and the console together.
    QCOMPARE(messages.containing(LOG | CONSOLE, said), QStringList());
    m_power.setServiceMissing(false);
    m_power.setRefusing(false);
    for (const char *parent : {"V_1", "V_2"})
        client.abortJob(QLatin1String(parent));
}

void TestLocalClient::handlerWithNothingToRunIsDropped()
{
    Client client(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy finished(&client, &Client::finished);
    Job done = record(QStringLiteral("Z_1"), 1, QStringLiteral("sleeper run"), m_tools);
    // The one sub-job is already done, so starting the handler finds nothing to run. The job must
    // still report its end and give up its slot and the stay-awake request, without launching the
    // tool.
    done.setState(FINISHED);
    client.addJob({done});
    client.startJob(QStringLiteral("Z_1"));
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), TestTimeouts::ms(5000));
    QVERIFY(!client.jobHandler(QStringLiteral("Z_1")));
    QVERIFY(!m_power.isSleepInhibited());
    QVERIFY(m_fake->invocations().isEmpty());
}

void TestLocalClient::realToolRunEndsJob_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("finishes") << "testsrc=size=64x48:rate=10:duration=0.5" << true;
    // ffmpeg knows no source of this name and exits with an error, so the job ends without an
    // output file.
    QTest::newRow("tool fails") << "nosuchsource=size=64x48" << false;
}

// Runs ffmpeg from the search path and fails if it isn't installed. Both rows have to finish the
// job and free its slot; they differ in the CRASHED update and in the output file.
void TestLocalClient::realToolRunEndsJob()
{
    QFETCH(QString, source);
    QFETCH(bool, succeeds);
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY(!ffmpeg.isEmpty());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The blank in the name shows that the path survives being joined into one call text and split
    // again for the run.
    const QString output = QDir(folder.path()).filePath(QStringLiteral("out clip.mkv"));
    const QString call = CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-f"),
                                            QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                                            QStringLiteral("-c:v"), QStringLiteral("ffv1"), output});
    Job job = record(QStringLiteral("real_1"), 1, call, {{QStringLiteral("ffmpeg"), ffmpeg}});
    job.setTempPath(folder.path());
    job.setOutputFolder(folder.path());
    job.setOutput(output);

    Client client(nullptr, QString(), 1, true, QString(), false);
    QSignalSpy finished(&client, &Client::finished);
    QSignalSpy updates(&client, &Client::update);
    QSignalSpy freeJobs(&client, &Client::freeJobs);
    client.addJob({job});
    client.startJob(QStringLiteral("real_1"));
    QVERIFY(finished.wait(TestTimeouts::ms(30000)));
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("real_1"));
    bool crashed = false;
    for (const QList<QVariant> &update : updates)
        crashed = crashed || update.at(2).value<JobState>() == CRASHED;
    QCOMPARE(crashed, !succeeds);
    // QFileInfo gives size 0 for a missing file, so one comparison serves both rows.
    QCOMPARE(QFileInfo(output).size() > 0, succeeds);
    QCOMPARE(freeJobs.size(), 1);
    QCOMPARE(freeJobs.at(0).at(1).toInt(), 1);
    QVERIFY(!client.jobHandler(QStringLiteral("real_1")));
    QVERIFY(!m_power.isSleepInhibited());
}

void TestLocalClient::postponeAndTsMuxeRVersionReachHandlers()
{
    Client client(nullptr, QString(), 2, true, QString(), false);
    client.setTsMuxeRVersion(QStringLiteral("2.6.12"));
    client.addJob({record(QStringLiteral("A_1"), 1, QStringLiteral("sleeper run"), m_tools)});
    QCOMPARE(client.jobHandler(QStringLiteral("A_1"))->tsMuxeRVersion(), QStringLiteral("2.6.12"));
    // The first value is handed over when the job is filed. This change comes later and has to
    // reach the handler that already exists.
    client.setTsMuxeRVersion(QStringLiteral("2.7.0"));
    QCOMPARE(client.jobHandler(QStringLiteral("A_1"))->tsMuxeRVersion(), QStringLiteral("2.7.0"));

    MessageRecorder messages;
    client.setPostpone(true);
    QVERIFY(client.jobHandler(QStringLiteral("A_1"))->postponed());
    QVERIFY(messages.contains(JOBS, QStringLiteral("JobHandler set postpone: true")));
}

void TestLocalClient::nonLocalClientWritesSettings()
{
    const QString path = QDir(clientSettingsFolder()).filePath(QStringLiteral("vidrax/ClientSettings.ini"));
    // A file left from an earlier run would be read instead of created, and its id and count would
    // win over the 3 passed below.
    QFile::remove(path);
    MessageRecorder messages;
    Client client(nullptr, QStringLiteral("/unused"), 3, false, QString(), false);
    QVERIFY(messages.contains(ERROR, QStringLiteral("NetworkEncode NYI")));
    QCOMPARE(client.settingsFilePath(false), path);
    QVERIFY(QFileInfo::exists(path));
    QVERIFY(!client.id().isEmpty());
    QVERIFY(!client.id().contains(QLatin1Char(':')));
    QSettings settings(path, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("id")).toString(), client.id());
    QCOMPARE(settings.value(QStringLiteral("parallelCount")).toInt(), 3);

    // A second client reads them back; a changed count is saved.
    client.setParallelCount(5);
    // The constructor is given 1, but the stored count wins, so the client reports 5.
    Client again(nullptr, QString(), 1, false, QString(), false);
    QCOMPARE(again.id(), client.id());
    QCOMPARE(again.parallelCount(), 5);
}

void TestLocalClient::settingsWithoutKeys()
{
    const QString path = QDir(clientSettingsFolder()).filePath(QStringLiteral("vidrax/ClientSettings.ini"));
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file exists but has neither an id nor a parallelCount. The client then takes an empty id
    // and the count 0, not the 4 given to its constructor.
    file.write("[General]\nother=1\n");
    file.close();
    Client client(nullptr, QString(), 4, false, QString(), false);
    QVERIFY(client.id().isEmpty());
    QCOMPARE(client.parallelCount(), 0);
    // Left in place, this file would give the next client that reads it an empty id and no slots.
    QFile::remove(path);
}

void TestLocalClient::settingsFolderFollowsXdg_data()
{
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("folder");
    QTest::newRow("set") << "/srv/cfg" << "/srv/cfg";
    // The XDG rules accept absolute paths alone, so "cfg" is passed over in favour of .config in
    // the home folder.
    QTest::newRow("relative is ignored") << "cfg" << QDir::homePath() + "/.config";
    QTest::newRow("unset") << "" << QDir::homePath() + "/.config";
}

void TestLocalClient::settingsFolderFollowsXdg()
{
    QFETCH(QString, xdg);
    QFETCH(QString, folder);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", xdg.toUtf8());
    const QString result = clientSettingsFolder();
    Client client(nullptr, QString(), 1, true, QString(), false);
    const QString path = client.settingsFilePath(false);
    // The variable belongs to the whole process. Both results are fetched first and the old value
    // is put back before the comparisons, because a failing QCOMPARE leaves the function at once.
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(result, folder);
    QCOMPARE(path, folder + QStringLiteral("/vidrax/ClientSettings.ini"));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestLocalClient)
#include "tst_localclient.moc"
