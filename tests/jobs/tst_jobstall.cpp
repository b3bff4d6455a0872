// A job's tool that stalls (the fake tool waits without a word): the row and
// the log say so, naming the tool; a watched run leaves the decision to the
// user and says when the tool works again, a run nobody watches stops the
// tool and fails the job with that reason.
#include "jobs/execution/JobHandler.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/ProcessState.h"
#include "support/TestTimeouts.h"

#include <QSignalSpy>
#include <QtTest>

class TestJobStall : public QObject
{
    Q_OBJECT
private slots:
    void stalledToolOfAJob_data();
    void stalledToolOfAJob();
};

void TestJobStall::stalledToolOfAJob_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::newRow("watched run") << false;
    QTest::newRow("run nobody watches") << true;
}

void TestJobStall::stalledToolOfAJob()
{
    QFETCH(bool, unattended);
    const int limitMs = TestTimeouts::ms(400);
    // Quiet for three stall times, a word, then quiet for good.
    FakeTool tool(QStringLiteral("vidraxstall"),
                  QStringLiteral("err started\npause %1\nerr back again\nhang\n").arg(3 * limitMs));
    VERIFY_FAKE_TOOL(tool);
    QList<Job> jobs;
    for (const QString &kind : {QStringLiteral("video"), QStringLiteral("audio")}) {
        Job job;
        job.setId(QStringLiteral("P_%1_%2").arg(Job::subJobNumber(jobs.size() + 1), kind));
        job.setCall(QStringLiteral("vidraxstall -x"));
        job.setState(JobState::WAITING);
        job.setOutput(QStringLiteral("/out/P.mkv"));
        job.setTools({{QStringLiteral("vidraxstall"), tool.path()}});
        jobs << job;
    }

    MessageRecorder messages;
    JobHandler handler(nullptr, QStringLiteral("#ffffff"), false);
    handler.setStallLimit(limitMs, unattended);
    QStringList rows;
    QList<JobState> states;
    QObject::connect(&handler, &JobHandler::update, &handler,
                     [&rows, &states](const QString &id, const QString &text, JobState state) {
                         if (id == QLatin1String("P_01_video")) {
                             rows << text;
                             states << state;
                         }
                     });
    QSignalSpy finished(&handler, &JobHandler::finished);
    handler.setJob(jobs);
    handler.start();
    const QString stalled = QStringLiteral("vidraxstall stalled: no output and no CPU time for ");

    const QRegularExpression stallRow(QStringLiteral("^-1 ### ") + stalled + QStringLiteral("\\d+ s(, stopped)?$"));
    if (unattended) {
        QVERIFY(finished.wait(TestTimeouts::ms(20000)));
        const int stall = rows.indexOf(stallRow);
        QVERIFY2(stall >= 0 && rows.at(stall).endsWith(QStringLiteral(", stopped")), qPrintable(rows.join('\n')));
        QCOMPARE(states.at(stall), JobState::CRASHED);
        QCOMPARE(messages.containing(REPORT, stalled).size(), 1);
        QCOMPARE(tool.invocations().size(), 1); // the next sub-job never ran
    } else {
        const QString again = QStringLiteral("-1 ### vidraxstall is working again");
        QTRY_VERIFY_WITH_TIMEOUT(rows.contains(again), TestTimeouts::ms(20000));
        const int stall = rows.indexOf(stallRow);
        QVERIFY2(stall >= 0 && stall < rows.indexOf(again), qPrintable(rows.join('\n')));
        QCOMPARE(states.at(stall), JobState::STARTED);
        QVERIFY(!rows.at(stall).endsWith(QStringLiteral(", stopped")));
        QVERIFY(!messages.containing(LOG, stalled).isEmpty());
        QVERIFY(!messages.containing(LOG, QStringLiteral("vidraxstall is working again")).isEmpty());
        // Told, never stopped: the tool still runs until the user decides.
        QVERIFY(finished.isEmpty());
        const qint64 pid = handler.mainProcess()->processId(0);
        QVERIFY(ProcessState::running(pid));
        handler.stop();
        QCOMPARE(states.last(), JobState::STOPPED);
    }
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
}

QTEST_MAIN(TestJobStall)
#include "tst_jobstall.moc"
