// Output names held by the program from the moment a job is queued with
// them, with nothing on disk: how a name is taken, that the job's own
// sub-jobs write it, that the job's result stands there only once its step
// has ended, and that a job done with a name lets it go.

#include "ParentJobRun.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/queue/JobManager.h"
#include "platform/Power.h"
#include "platform/RecordingPowerControl.h"
#include "support/MainWindowTestJobs.h"
#include "support/MessageRecorder.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestOutputReservations : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void reserveTakesTheFirstFreeName_data();
    void reserveTakesTheFirstFreeName();
    void releaseFreesTheNamesOfTheJob();
    void listOfAnEarlierVersionLosesItsEmptyFiles();
    void renameOntoTheHeldName_data();
    void renameOntoTheHeldName();
    void muxerOutputHeldForTheJobStays();
    void queueEndsTheHold_data();
    void queueEndsTheHold();
    void stoppedWhileWritingLeavesNothingAtTheHeldName();
    void foldersResolvedOnceStillSeeOneNameThroughLinks();

private:
    Platform::RecordingPowerControl m_power;
};

void TestOutputReservations::initTestCase()
{
    qRegisterMetaType<JobState>("JobState");
    Platform::setPowerControl(&m_power);
}

void TestOutputReservations::cleanupTestCase()
{
    Platform::setPowerControl(nullptr);
}

void TestOutputReservations::cleanup()
{
    OutputReservations::releaseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestOutputReservations::reserveTakesTheFirstFreeName_data()
{
    QTest::addColumn<QStringList>("files");    // on disk before: "name" or "name->link target"
    QTest::addColumn<QStringList>("queued");   // outputs of queued jobs
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("expected");     // empty: returned as it is, nothing held
    QTest::newRow("free") << QStringList{} << QStringList{} << "a.mkv" << "a.mkv";
    QTest::newRow("a file there") << QStringList{"a.mkv"} << QStringList{} << "a.mkv" << "a_new.mkv";
    QTest::newRow("two files there") << QStringList{"a.mkv", "a_new.mkv"} << QStringList{} << "a.mkv"
                                     << "a_new_2.mkv";
    // A link is never followed: its target is not created.
    QTest::newRow("dangling link there") << QStringList{"a.mkv->gone.mkv"} << QStringList{} << "a.mkv" << "a_new.mkv";
    QTest::newRow("a queued job's output") << QStringList{} << QStringList{"a.mkv"} << "a.mkv" << "a_new.mkv";
    QTest::newRow("name without extension") << QStringList{"movie"} << QStringList{} << "movie" << "movie_new";
    QTest::newRow("folder missing") << QStringList{} << QStringList{} << "missing/a.mkv" << QString();
}

void TestOutputReservations::reserveTakesTheFirstFreeName()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, queued);
    QFETCH(QString, wanted);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QDir folder(dir.path());
    for (const QString &file : files) {
        const QStringList parts = file.split(QStringLiteral("->"));
        if (parts.size() == 2)
            QVERIFY(QFile::link(folder.filePath(parts.at(1)), folder.filePath(parts.at(0))));
        else
            QVERIFY(writeJobFile(folder.filePath(file), "the user's"));
    }
    QSet<QString> taken;
    for (const QString &name : queued)
        taken.insert(folder.filePath(name));

    const QString reserved = OutputReservations::reserve(folder.filePath(wanted), QString(), taken);
    if (expected.isEmpty()) {
        QCOMPARE(reserved, folder.filePath(wanted));
        QVERIFY(!OutputReservations::isReservedFor(reserved, {reserved}));
        return;
    }
    QCOMPARE(reserved, folder.filePath(expected));
    // Held by the program only: nothing stands in the folder for it.
    QVERIFY(!QFileInfo::exists(reserved) && !QFileInfo(reserved).isSymLink());
    QVERIFY(OutputReservations::isReservedFor(reserved, {reserved}));
    // What was there is as it was.
    for (const QString &file : files) {
        const QStringList parts = file.split(QStringLiteral("->"));
        if (parts.size() == 2)
            QVERIFY(!QFileInfo::exists(folder.filePath(parts.at(1))));
        else
            QCOMPARE(readFile(folder.filePath(file)), QByteArray("the user's"));
    }
    // Held: the same name is not given again.
    QCOMPARE(OutputReservations::reserve(folder.filePath(wanted), QString(), taken),
             withNewBeforeExtension(reserved));
}

void TestOutputReservations::releaseFreesTheNamesOfTheJob()
{
    QTemporaryDir dir;
    QDir folder(dir.path());
    const QString job = folder.filePath(QStringLiteral("film.mkv"));
    const QString audio = folder.filePath(QStringLiteral("film.ac3"));
    const QString other = folder.filePath(QStringLiteral("other.mkv"));
    QCOMPARE(OutputReservations::reserve(job), job);
    QCOMPARE(OutputReservations::reserve(audio, job), audio);
    QCOMPARE(OutputReservations::reserve(other), other);
    QVERIFY(OutputReservations::isReservedFor(audio, {job}));
    QVERIFY(!OutputReservations::isReservedFor(other, {job}));
    // Another job's name is never this one's.
    QVERIFY(!OutputReservations::holdAgain(other, job));
    // The job wrote its video; its audio never came.
    QVERIFY(writeJobFile(job, "result"));

    OutputReservations::releaseJob(job);
    QCOMPARE(readFile(job), QByteArray("result"));
    QVERIFY(!QFileInfo::exists(audio));
    QVERIFY(!OutputReservations::isReservedFor(audio, {job}));
    // Free again: another job may take it.
    QCOMPARE(OutputReservations::reserve(audio), audio);
    // Another job's name stays held.
    QVERIFY(OutputReservations::isReservedFor(other, {other}));
    OutputReservations::releaseAll();
    QVERIFY(OutputReservations::isEmpty());
}

// An earlier version held names with empty files and listed them in the
// settings folder. The files still as it made them go; a listed file written
// since, one the list gives another time, and a link stay whatever the list
// says, and the list goes.
void TestOutputReservations::listOfAnEarlierVersionLosesItsEmptyFiles()
{
    QTemporaryDir dir;
    QDir folder(dir.path());
    const QString held = folder.filePath(QStringLiteral("held.mkv"));
    const QString written = folder.filePath(QStringLiteral("written.mkv"));
    const QString otherTime = folder.filePath(QStringLiteral("other time.mkv"));
    const QString link = folder.filePath(QStringLiteral("link.mkv"));
    QVERIFY(writeJobFile(held, QByteArray()) && writeJobFile(otherTime, QByteArray()));
    QVERIFY(writeJobFile(written, "result"));
    QVERIFY(QFile::link(held, link));
    QJsonArray entries;
    for (const QString &path : {held, written, otherTime, link}) {
        qint64 made = QFileInfo(path).lastModified().toMSecsSinceEpoch();
        if (path == otherTime)
            made -= 1000;
        entries.append(QJsonObject{{QStringLiteral("path"), path},
                                   {QStringLiteral("job"), held},
                                   {QStringLiteral("made"), double(made)}});
    }
    const QString list = folder.filePath(QStringLiteral("held.json"));
    QVERIFY(writeJobFile(list, QJsonDocument(entries).toJson()));

    OutputReservations::removeFilesListedIn(list);
    QVERIFY(!QFileInfo::exists(held));
    QCOMPARE(readFile(written), QByteArray("result"));
    QVERIFY(QFileInfo::exists(otherTime));
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(!QFileInfo::exists(list));
    QVERIFY(OutputReservations::isEmpty());
}

void TestOutputReservations::renameOntoTheHeldName_data()
{
    QTest::addColumn<bool>("noOverwriting");
    QTest::newRow("writing over allowed") << false;
    QTest::newRow("never writing over") << true;
}

// The produced stream goes to the name held for it, never to a "_new" name
// beside an empty file.
void TestOutputReservations::renameOntoTheHeldName()
{
    QFETCH(bool, noOverwriting);
    QTemporaryDir dir;
    QDir folder(dir.path());
    const QString produced = folder.filePath(QStringLiteral("P_01.ac3"));
    const QString held = OutputReservations::reserve(folder.filePath(QStringLiteral("film.ac3")));
    QCOMPARE(held, folder.filePath(QStringLiteral("film.ac3")));
    QVERIFY(writeJobFile(produced, "stream"));

    ParentJobRun run(dir.path(), dir.path(), {}, noOverwriting);
    MessageRecorder messages;
    const QString id = run.add(QStringLiteral("rename"), produced + QStringLiteral(" ### ") + held).id();
    QVERIFY(run.run());
    QCOMPARE(run.lastState(id), FINISHED);
    QCOMPARE(readFile(held), QByteArray("stream"));
    QCOMPARE(folder.entryList(QDir::Files), QStringList{QStringLiteral("film.ac3")});
    QVERIFY(!messages.contains(MessageRecorder::AnyType, QStringLiteral("already exist")));
}

void TestOutputReservations::muxerOutputHeldForTheJobStays()
{
    QTemporaryDir dir;
    QDir folder(dir.path());
    const QString held = OutputReservations::reserve(folder.filePath(QStringLiteral("m.mkv")));
    JobHandler handler(nullptr, QStringLiteral("#ffffff"), true);
    QString call = QStringLiteral("mkvmerge --ui-language en -o %1 %2")
                       .arg(CommandText::quote(held), CommandText::quote(folder.filePath(QStringLiteral("v.264"))));
    const QString before = call;
    handler.renameForNoOverwriting(call);
    QCOMPARE(call, before);
}

void TestOutputReservations::queueEndsTheHold_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("resultKept");
    QTest::newRow("job finished") << "finished" << true;
    QTest::newRow("job failed before writing") << "failed" << false;
    QTest::newRow("job removed from the queue") << "removed" << false;
}

// Whichever way a job leaves, its name goes with it; its result stays.
void TestOutputReservations::queueEndsTheHold()
{
    QFETCH(QString, how);
    QFETCH(bool, resultKept);
    REQUIRE_TOOLS("ffmpeg");
    QTemporaryDir dir;
    const QString output = OutputReservations::reserve(QDir(dir.path()).filePath(QStringLiteral("J.avi")));
    QVERIFY(OutputReservations::isReservedFor(output, {output}));
    QVERIFY(!QFileInfo::exists(output));
    JobManager manager(nullptr, QString(), 1, true, QString(), false);
    manager.setToolPaths({{QStringLiteral("ffmpeg"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))}});
    Job job(quickJob(QStringLiteral("J"), output));
    if (how == QLatin1String("failed"))
        job.setCall(QStringLiteral("ffmpeg -nostdin -i ") + CommandText::quote(dir.filePath(QStringLiteral("none.mkv")))
                    + QLatin1Char(' ') + CommandText::quote(output));
    manager.addJob(job.toString());
    QCOMPARE(manager.queuedOutputs(), QSet<QString>{output});

    if (how == QLatin1String("removed")) {
        manager.removeJobs(QStringList{QStringLiteral("J")});
    } else {
        QSignalSpy finished(&manager, &JobManager::jobFinished);
        manager.startJobs({QStringLiteral("J")});
        QVERIFY(finished.wait(TestTimeouts::ms(30000)));
    }
    QCOMPARE(QFileInfo::exists(output), resultKept);
    if (resultKept)
        QVERIFY(QFileInfo(output).size() > 0);
    QVERIFY(OutputReservations::isEmpty());
}

// While ffmpeg writes the job's result, it writes it under a name of the
// program's own, in a working folder of its own beside the name held (made
// fresh, open to nobody else): nothing stands at the name until the step has
// ended. Stopped then, the job takes away what it wrote, and its working
// folder.
void TestOutputReservations::stoppedWhileWritingLeavesNothingAtTheHeldName()
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    REQUIRE_TOOLS("ffmpeg");
    QTemporaryDir dir;
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    const QString held = OutputReservations::reserve(dir.filePath(QStringLiteral("P.mkv")));
    ParentJobRun run(temp, dir.path(), {{QStringLiteral("ffmpeg"), ffmpeg}});
    // A source that runs until it is stopped, written out as it comes: the
    // step is seen writing, never racing its end.
    Job &job = run.add(QStringLiteral("video"),
                       CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-nostdin"),
                                          QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                          QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=25"),
                                          QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                                          QStringLiteral("-flush_packets"), QStringLiteral("1"), held}));
    job.setSubJobOutput(held);
    job.setOutput(held);
    run.startOnly();
    const auto working = [&dir] {
        const QStringList folders =
            QDir(dir.path()).entryList({QStringLiteral(".vidrax-work-*")}, QDir::Dirs | QDir::Hidden);
        return folders.size() == 1 ? QDir(dir.path()).filePath(folders.first()) : QString();
    };
    QTRY_VERIFY_WITH_TIMEOUT(!working().isEmpty() && QFileInfo(working() + QStringLiteral("/P.mkv")).size() > 0,
                             TestTimeouts::ms(20000));
    QVERIFY(!QFileInfo::exists(held));
    QCOMPARE(QFile::permissions(working()) & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup
                                              | QFileDevice::WriteGroup),
             QFileDevice::Permissions());

    run.handler.stop();
    QTRY_VERIFY_WITH_TIMEOUT(working().isEmpty(), TestTimeouts::ms(20000));
    QCOMPARE(run.lastState(QStringLiteral("P_01_video")), STOPPED);
    QVERIFY(!QFileInfo::exists(held));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("temp")});
}

// While the folders are resolved once, a name reached through a linked
// folder is still the one name; a later piece of work sees the link as it
// is by then.
void TestOutputReservations::foldersResolvedOnceStillSeeOneNameThroughLinks()
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    QVERIFY(root.mkpath(QStringLiteral("real")));
    QVERIFY(root.mkpath(QStringLiteral("other")));
    const QString link = root.filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("real")), link));
    const QString viaLink = QDir(link).filePath(QStringLiteral("film.mkv"));
    const QString viaReal = root.filePath(QStringLiteral("real/film.mkv"));
    {
        const OutputReservations::FoldersResolvedOnce once;
        QVERIFY(OutputReservations::holdAgain(viaLink));
        QVERIFY(!OutputReservations::holdAgain(viaReal, root.filePath(QStringLiteral("real/other.mkv"))));
        QVERIFY(OutputReservations::holdAgain(viaReal, viaLink));
        QVERIFY(OutputReservations::isReservedFor(viaReal, {viaLink}));
    }
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(root.filePath(QStringLiteral("other")), link));
    {
        const OutputReservations::FoldersResolvedOnce once;
        QVERIFY(!OutputReservations::isReservedFor(viaLink, {viaLink}));
        QVERIFY(OutputReservations::holdAgain(viaLink));
        QVERIFY(OutputReservations::isReservedFor(viaReal, {viaReal}));
    }
}

QTEST_GUILESS_MAIN(TestOutputReservations)
#include "tst_outputreservations.moc"
