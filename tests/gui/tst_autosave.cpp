#include "jobs/execution/JobRecord.h"
#include "support/ProgramRun.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The queue survives the program being killed: the main window and its job
// manager run in a process of their own (tests/harness), which is killed with
// SIGKILL in the middle of a queue of real ffmpeg jobs and started again.
// Queued jobs are written at once; a finished job is written finished when
// "save after each finished job" is on.
class TestAutosave : public QObject
{
    Q_OBJECT

private:
    static QStringList idsInList(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList ids;
        const QStringList pieces = QString::fromUtf8(file.readAll()).split(QStringLiteral("**:::**"));
        // A record of the default id is no job (a running job's record of
        // the files it wrote travels so).
        for (const QString &piece : pieces) {
            if (Job(piece).id() != QLatin1String("UNINITIALIZED"))
                ids << Job(piece).id();
        }
        return ids;
    }

private slots:
    void killedMidQueueRestoresEveryJob();
};

void TestAutosave::killedMidQueueRestoresEveryJob()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString outputs = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(outputs));
    const QString autosave = dir.filePath(QStringLiteral("config/Vidrax/autosavedJobs.xml"));

    QProcess queue;
    queue.setProcessEnvironment(ProgramRun::environmentFor(dir.path()));
    queue.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    queue.start(QStringLiteral(VIDRAX_HARNESS), {QStringLiteral("queue"), outputs, QStringLiteral("4")});
    QVERIFY(queue.waitForStarted(TestTimeouts::ms(10000)));
    const QStringList queued = ProgramRun::lineStartingWith(queue, QStringLiteral("QUEUED"), TestTimeouts::ms(60000))
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(queued.size(), 4);
    // Queued jobs are on disk at once, before any of them ends.
    QVERIFY2(!ProgramRun::lineStartingWith(queue, QStringLiteral("SAVED"), TestTimeouts::ms(60000)).isNull(),
             "no autosave after queueing");
    QStringList waiting = idsInList(autosave);
    waiting.sort();
    QCOMPARE(waiting, queued);

    // The first job ends and the queue is saved while the next one runs.
    QVERIFY(!ProgramRun::lineStartingWith(queue, QStringLiteral("FINISHED job1"), TestTimeouts::ms(60000)).isNull());
    QVERIFY2(!ProgramRun::lineStartingWith(queue, QStringLiteral("SAVED"), TestTimeouts::ms(60000)).isNull(),
             "no autosave after the first job");
    QCOMPARE(queue.state(), QProcess::Running);
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("out/clip1.mkv"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("out/clip4.mkv"))));
    queue.kill();
    QVERIFY(queue.waitForFinished(TestTimeouts::ms(10000)));
    QCOMPARE(queue.exitStatus(), QProcess::CrashExit);

    // Whole on disk, nothing half-written beside it.
    QStringList saved = idsInList(autosave);
    saved.sort();
    QCOMPARE(saved, queued);
    const QStringList beside = QDir(dir.filePath(QStringLiteral("config/Vidrax")))
                                   .entryList({QStringLiteral("autosavedJobs*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(beside, QStringList{QStringLiteral("autosavedJobs.xml")});

    QProcess restore;
    restore.setProcessEnvironment(ProgramRun::environmentFor(dir.path()));
    restore.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    restore.start(QStringLiteral(VIDRAX_HARNESS), {QStringLiteral("restore")});
    QVERIFY(restore.waitForStarted(TestTimeouts::ms(10000)));
    const QStringList loaded = ProgramRun::lineStartingWith(restore, QStringLiteral("LOADED"), TestTimeouts::ms(60000))
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QStringList states = ProgramRun::lineStartingWith(restore, QStringLiteral("STATES"), TestTimeouts::ms(10000))
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QVERIFY(restore.waitForFinished(TestTimeouts::ms(30000)));
    QCOMPARE(restore.exitStatus(), QProcess::NormalExit);
    QCOMPARE(restore.exitCode(), 0);
    QCOMPARE(loaded, queued);
    // The finished job comes back finished, the others (the interrupted one
    // too) waiting to run.
    QCOMPARE(states.size(), 4);
    QCOMPARE(states.first(), QStringLiteral("FINISHED"));
    for (const QString &state : states.mid(1))
        QCOMPARE(state, QStringLiteral("WAITING"));

    // The program itself takes the same list back at its start.
    const QString program = ProgramRun::programPath();
    REQUIRE_PROGRAM();
    QProcess vidrax;
    vidrax.setProcessEnvironment(ProgramRun::environmentFor(dir.path()));
    vidrax.setWorkingDirectory(dir.path());
    vidrax.setProcessChannelMode(QProcess::MergedChannels);
    vidrax.start(program, {QStringLiteral("-debugLevel"), QStringLiteral("1")});
    QVERIFY(vidrax.waitForStarted(TestTimeouts::ms(10000)));
    QStringList added;
    for (const QString &id : queued) {
        const QString parent = Job::parentIdOf(id);
        const QString line = ProgramRun::lineStartingWith(vidrax, QStringLiteral("Added new job with id ") + parent,
                                              TestTimeouts::ms(60000));
        if (line.isNull())
            break;
        added << parent;
    }
    // Ended by the session (SIGTERM), it saves the queue it holds again.
    QVERIFY(QFile::remove(autosave));
    vidrax.terminate();
    if (!vidrax.waitForFinished(TestTimeouts::ms(10000))) {
        vidrax.kill();
        vidrax.waitForFinished(TestTimeouts::ms(10000));
    }
    QCOMPARE(added.size(), queued.size());
    saved = idsInList(autosave);
    saved.sort();
    QCOMPARE(saved, queued);
}

QTEST_GUILESS_MAIN(TestAutosave)
#include "tst_autosave.moc"
