// A hard stop in the middle of a queue of several real ffmpeg jobs (the main
// window and its queue in a process of their own, killed with SIGKILL), then
// the program's window started again on the same settings: every job comes
// back from the autosave, nothing starts by itself, the finished job is not
// run again, and the interrupted job waits again and runs with the others.
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "calls/FFmpegCallFixtures.h"
#include "support/EndToEndFixture.h"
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
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestRestart : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRestart() : EndToEndFixture({"ffmpeg"}, Runs::Window) {}

private slots:
    void killedQueueIsRestoredAndRunsEachJobOnce();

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

QTEST_MAIN(TestRestart)
#include "tst_restart.moc"
