// The queue's two writers, the manager's saves and the program's autosave,
// racing for one file: whichever asked last, its queue is the one on disk.
// The older write is held on the writing thread, just before it would
// replace the file, until the newer one has been written.
#include "core/CommandText.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListAutosave.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobListWriter.h"
#include "jobs/queue/JobManager.h"
#include "platform/RecordingPowerControl.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/TestTimeouts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

QString waitingRecord(const QString &id)
{
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    job.setCall(CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-i"),
                                   QStringLiteral("in.mkv"), QStringLiteral("out.mkv")}));
    job.setTempPath(QStringLiteral("/tmp/vidrax-jobs"));
    job.setOutputFolder(QStringLiteral("/tmp/vidrax-out"));
    job.setOutput(QStringLiteral("/tmp/vidrax-out/movie.mkv"));
    return job.toString();
}

QStringList writerIds(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList ids;
    // The records that carry what the jobs wrote and read are no jobs.
    for (const QString &text : QString::fromUtf8(file.readAll().mid(3)).split(JobListText::separator())) {
        if (Job(text).id() != QLatin1String("UNINITIALIZED"))
            ids << Job(text).id();
    }
    return ids;
}

// Holds every background write of the list at the point where it would
// replace its file, until the test lets it go; writes on the test's own
// thread pass.
class WriteHold
{
public:
    explicit WriteHold(const QString &path)
    {
        JobListWriter::setBeforeReplaceHook([this, path](const QString &written) {
            if (written != path || QThread::currentThread() == QCoreApplication::instance()->thread()
                || m_open.load())
                return;
            m_arrived.release();
            m_release.acquire();
        });
    }
    ~WriteHold()
    {
        m_open = true;
        m_release.release(1000);
        JobListWriter::finishBackgroundWrites();
        JobListWriter::setBeforeReplaceHook({});
    }
    bool arrived() { return m_arrived.tryAcquire(); }
    void releaseOne() { m_release.release(); }

private:
    QSemaphore m_arrived;
    QSemaphore m_release;
    std::atomic<bool> m_open{false};
};

// A waiting job of one step: ffmpeg writes a fifth of a second of pictures
// to output.
Job shortVideoJob(const QString &output)
{
    Job job;
    job.setId(QStringLiteral("J1_01_video"));
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    job.setCall(CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-f"),
                                   QStringLiteral("lavfi"), QStringLiteral("-i"),
                                   QStringLiteral("testsrc=size=32x32:rate=10:duration=0.2"), QStringLiteral("-c:v"),
                                   QStringLiteral("ffv1"), output}));
    return job;
}

} // namespace

class TestQueueWriters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newerQueueWinsWhoeverWroteIt_data();
    void newerQueueWinsWhoeverWroteIt();
    void stepWritesOnlyOnceItsClaimIsOnDisk();
    void resultIsCheckedOnlyOnceItsPlaceIsOnDisk();

private:
    Platform::RecordingPowerControl m_power;
};

void TestQueueWriters::initTestCase()
{
    qRegisterMetaType<JobState>("JobState");
    Platform::setPowerControl(&m_power);
}

void TestQueueWriters::newerQueueWinsWhoeverWroteIt_data()
{
    QTest::addColumn<bool>("autosaveHeld");
    QTest::newRow("autosave held, the manager saves the newer queue") << true;
    QTest::newRow("manager's save held, the autosave writes the newer queue at the end") << false;
}

void TestQueueWriters::newerQueueWinsWhoeverWroteIt()
{
    QFETCH(bool, autosaveHeld);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    JobManager manager(nullptr, QString(), 2, true, QString(), false);
    JobListAutosave autosave(&manager, path);
    QSignalSpy autosaved(&autosave, &JobListAutosave::saved);
    QSignalSpy managerSaved(&manager, &JobManager::jobListSaved);
    WriteHold hold(path);

    manager.addJob(waitingRecord(QStringLiteral("J1_01_video")));
    if (autosaveHeld)
        autosave.saveSoon();
    else
        manager.saveJobListInBackground(path);
    // The older queue is written and waits to replace the file.
    bool held = false;
    QTRY_VERIFY_WITH_TIMEOUT(held || (held = hold.arrived()), TestTimeouts::ms(10000));

    manager.addJob(waitingRecord(QStringLiteral("J2_01_video")));
    const QStringList newer{QStringLiteral("J1_01_video"), QStringLiteral("J2_01_video")};
    QVERIFY(autosaveHeld ? manager.saveJobList(path) : autosave.saveNow());
    QCOMPARE(writerIds(path), newer);

    // The older write ends after the newer one and leaves its file alone.
    hold.releaseOne();
    QSignalSpy &heldEnd = autosaveHeld ? autosaved : managerSaved;
    QVERIFY(!heldEnd.isEmpty() || heldEnd.wait(TestTimeouts::ms(10000)));
    QCOMPARE(heldEnd.first().last().toBool(), true);
    QCOMPARE(writerIds(path), newer);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"autosavedJobs.xml"});
}

// A step's tool starts only once the queue on disk holds the step's claim
// of the name it writes: whenever the program dies after that, the list
// shows the file as the job's. Every write of the autosave is held until the
// test has looked at the output and the list as they stand.
void TestQueueWriters::stepWritesOnlyOnceItsClaimIsOnDisk()
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    QVERIFY(!ffmpeg.isEmpty());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("autosavedJobs.xml"));
    const QString output = QDir(folder.path()).filePath(QStringLiteral("J1.mkv"));
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    manager.setToolPaths({{QStringLiteral("ffmpeg"), ffmpeg}});
    JobListAutosave autosave(&manager, path);
    Job job = shortVideoJob(output);
    job.setTempPath(folder.path());
    job.setOutputFolder(folder.path());
    job.setOutput(output);
    QSignalSpy finished(&manager, &JobManager::jobFinished);
    WriteHold hold(path);
    manager.addJob(job.toString());
    manager.startJobs(QStringList{QStringLiteral("J1")});
    const QByteArray claim = "\"path\":\"" + output.toUtf8() + "\",\"seal\":\"";
    bool claimOnDisk = true;
    int held = 0;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        if (!finished.isEmpty())
            return true;
        QFile list(path);
        const QByteArray onDisk = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
        // The empty file that holds the name stands from the start.
        if (QFileInfo(output).size() > 0 && !onDisk.contains(claim))
            claimOnDisk = false;
        if (hold.arrived()) {
            ++held;
            // A tool free to write while the list waits would write now.
            if (QTest::qWaitFor([&output] { return QFileInfo(output).size() > 0; }, 300) && !onDisk.contains(claim))
                claimOnDisk = false;
            hold.releaseOne();
        }
        return false;
    }(), TestTimeouts::ms(60000));
    QVERIFY(claimOnDisk);
    QVERIFY(held > 0);
    QVERIFY(QFileInfo(output).size() > 0);
    QCOMPARE(manager.job(QStringLiteral("J1_01_video"))->state(), FINISHED);
}

// A result written under a name of its own goes into place and is checked
// there: the check looks at it only once the queue on disk holds the job's
// record of it under its place, so that a crash during the check leaves a
// list that proves the result is the job's. Every write of the autosave is
// held a while; a check's tool that names the place lingers a moment, so
// the test sees it run.
void TestQueueWriters::resultIsCheckedOnlyOnceItsPlaceIsOnDisk()
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    QVERIFY(!ffmpeg.isEmpty() && !ffprobe.isEmpty());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir root(folder.path());
    QVERIFY(root.mkpath(QStringLiteral("temp")) && root.mkpath(QStringLiteral("out")) && root.mkpath(QStringLiteral("tools")));
    const QString path = root.filePath(QStringLiteral("autosavedJobs.xml"));
    const QString output = root.filePath(QStringLiteral("out/J1.mkv"));
    const QByteArray record = "\"path\":\"" + output.toUtf8() + "\",\"seal\":\"";
    // The job's own call names the result's working name; only a check
    // names its place.
    for (const QString &real : {ffmpeg, ffprobe}) {
        const QString wrapper = root.filePath(QStringLiteral("tools/") + QFileInfo(real).fileName());
        QVERIFY(ProgramRun::writeFile(wrapper, "#!/bin/sh\ncase \" $* \" in *'" + output.toUtf8()
                                                   + "'*) sleep 0.3 ;;\nesac\nexec '" + real.toUtf8() + "' \"$@\"\n"));
        QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    // Found first on the search path, by the job and by the check alike.
    const QByteArray searchPath = qgetenv("PATH");
    const auto restorePath = qScopeGuard([searchPath] { qputenv("PATH", searchPath); });
    qputenv("PATH", QFile::encodeName(root.filePath(QStringLiteral("tools"))) + ':' + searchPath);
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    manager.setToolPaths({{QStringLiteral("ffmpeg"), root.filePath(QStringLiteral("tools/ffmpeg"))}});
    JobListAutosave autosave(&manager, path);
    Job job = shortVideoJob(output);
    job.setTempPath(root.filePath(QStringLiteral("temp")));
    job.setOutputFolder(root.filePath(QStringLiteral("out")));
    job.setOutput(output);
    QSignalSpy finished(&manager, &JobManager::jobFinished);
    WriteHold hold(path);
    manager.addJob(job.toString());
    manager.startJobs(QStringList{QStringLiteral("J1")});
    int checks = 0;
    int unkept = 0;
    const auto look = [&] {
        if (ProcessState::descendantsNaming(QCoreApplication::applicationPid(), output).isEmpty())
            return;
        ++checks;
        QFile list(path);
        if (!list.open(QIODevice::ReadOnly) || !list.readAll().contains(record))
            ++unkept;
    };
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        look();
        if (!finished.isEmpty())
            return true;
        if (hold.arrived()) {
            // A check free to start while the list waits would start now.
            QTest::qWaitFor([&] {
                look();
                return false;
            }, 400);
            hold.releaseOne();
        }
        return false;
    }(), TestTimeouts::ms(60000));
    QCOMPARE(manager.job(QStringLiteral("J1_01_video"))->state(), FINISHED);
    QVERIFY(QFileInfo(output).size() > 0);
    QVERIFY2(checks > 0, "no check looked at the result");
    QCOMPARE(unkept, 0);
}

QTEST_GUILESS_MAIN(TestQueueWriters)
#include "tst_queuewriters.moc"
