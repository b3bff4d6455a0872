/*
 * Feeds hand-made job records to JobListRestore and checks what becomes of them: their states, the
 * file on disk, the reason a job is held and the text kept for it. record() makes one step and
 * job() joins three into a whole job, in the folders init() makes anew for each row. What a job
 * can prove comes from a JobFileRecord that a test fills or leaves empty, and this decides whether
 * the job goes on, starts again or waits for the user.
 */
#include "jobs/queue/JobListRestore.h"

#include "ParentJobRun.h"
#include "core/CommandText.h"
#include "core/messaging/ConsoleOutput.h"
#include "jobs/execution/JobFileRecord.h"
#include "support/MessageRecorder.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// What a job of a restored list becomes before the queue takes it in,
// decided from its records and the files on disk alone: a finished or a
// failed job stays as it ended, a running one waits again and what it
// proves it wrote goes, a stopped one goes on only where its record proves
// the files its finished steps left; a job that can't prove what it reads
// outside its folders waits for the user, its row naming those files.
class TestJobListRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void restoredJobKeepsOrResetsItsState_data();
    void restoredJobKeepsOrResetsItsState();
    void jobThatCantProveItsReadsWaitsForTheUser_data();
    void jobThatCantProveItsReadsWaitsForTheUser();
    void readsOutsideFoldersNameEachFileOnce_data();
    void readsOutsideFoldersNameEachFileOnce();
    void keptTextIsTheReadOneWhereNothingChanged_data();
    void keptTextIsTheReadOneWhereNothingChanged();

private:
    Job record(const QString &id, JobState state, const QString &call) const;
    QList<Job> job(JobState video, JobState muxing) const;
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_temp;
    QString m_out;
    // The file the video step writes. init() sets only the path; a test that needs the file on
    // disk writes it itself.
    QString m_video;
};

void TestJobListRestore::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    m_temp = m_root->filePath(QStringLiteral("temp"));
    m_out = m_root->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_temp) && QDir().mkpath(m_out));
    m_video = QDir(m_temp).filePath(QStringLiteral("movie_J1_01.264"));
}

Job TestJobListRestore::record(const QString &id, JobState state, const QString &call) const
{
    Job record;
    record.setId(id);
    // Every state but FINISHED gets "0", also a running or failed step. The test of held jobs
    // builds on this when it expects a progress text beginning with "0 ### ".
    record.setProgress(state == FINISHED ? QStringLiteral("100") : QStringLiteral("0"));
    record.setState(state);
    record.setCall(call);
    record.setTempPath(m_temp);
    record.setOutputFolder(m_out);
    // Each step names the job's result here, even the video step. The file that step really writes
    // appears only in its call.
    record.setOutput(QDir(m_out).filePath(QStringLiteral("movie.mkv")));
    return record;
}

// The steps are tied together by m_video: the first writes it, the second reads it and the third
// names it for the clean-up. FINISHED with CRASHED gives the states FINISHED, CRASHED, WAITING;
// FINISHED with STARTED gives the clean-up STARTED as well.
QList<Job> TestJobListRestore::job(JobState video, JobState muxing) const
{
    const QString result = QDir(m_out).filePath(QStringLiteral("movie.mkv"));
    return {record(QStringLiteral("J1_01_video"), video,
                   QStringLiteral("x264 -o ") + CommandText::quote(m_video) + QStringLiteral(" -")),
            record(QStringLiteral("J1_02_muxing"), muxing,
                   QStringLiteral("mkvmerge -o ") + CommandText::quote(result) + QLatin1Char(' ')
                       + CommandText::quote(m_video)),
            // A failure leaves the clean-up waiting.
            record(QStringLiteral("J1_03_cleanUp"), muxing == CRASHED ? WAITING : muxing, CommandText::quote(m_video))};
}

void TestJobListRestore::restoredJobKeepsOrResetsItsState_data()
{
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("muxing");
    QTest::addColumn<bool>("proven"); // the job's record proves the first step's file its own
    QTest::addColumn<int>("videoAfter");
    QTest::addColumn<int>("muxingAfter");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("fileStays");
    QTest::addColumn<QString>("said"); // why it runs again, as the console is told it; "" for nothing
    QTest::newRow("finished") << int(FINISHED) << int(FINISHED) << true << int(FINISHED) << int(FINISHED) << false
                              << true << "";
    // Not proven, and still not reset: the missing proof matters only for a job that has steps
    // left to run.
    QTest::newRow("failed stays failed")
        << int(FINISHED) << int(CRASHED) << false << int(FINISHED) << int(CRASHED) << false << true << "";
    QTest::newRow("stopped, its file proven: goes on")
        << int(FINISHED) << int(WAITING) << true << int(FINISHED) << int(WAITING) << false << true << "";
    QTest::newRow("stopped, nothing proves its file: from its start, the file left")
        << int(FINISHED) << int(WAITING) << false << int(WAITING) << int(WAITING) << true << true
        << "Job J1 was stopped after steps whose files nothing shows it made";
    // The finished video step must wait again as well, because its file is removed and the mux
    // would have nothing to read.
    QTest::newRow("running: waits again, its own file gone")
        << int(FINISHED) << int(STARTED) << true << int(WAITING) << int(WAITING) << true << false
        << "Job J1 was running when Vidrax ended; it waits to run again. Removed what it had written";
    QTest::newRow("running, nothing proves its file: left")
        << int(FINISHED) << int(STARTED) << false << int(WAITING) << int(WAITING) << true << true
        << "Job J1 was running when Vidrax ended; it waits to run again.";
}

void TestJobListRestore::restoredJobKeepsOrResetsItsState()
{
    QFETCH(int, video);
    QFETCH(int, muxing);
    QFETCH(bool, proven);
    QFETCH(int, videoAfter);
    QFETCH(int, muxingAfter);
    QFETCH(bool, reset);
    QFETCH(bool, fileStays);
    QFETCH(QString, said);
    // Written in every row, so whether it exists afterwards shows what restoredJob() did with it.
    QVERIFY(writeJobFile(m_video, "pictures"));
    JobFileRecord written;
    if (proven)
        written.noteWritten(QStringLiteral("J1_01_video"), m_video, QDateTime::currentMSecsSinceEpoch() - 1000);
    // Made before the call, so that a line restoredJob() itself sent to the console would be
    // caught.
    MessageRecorder messages;
    const JobListRestore::Restored restored =
        JobListRestore::restoredJob(job(JobState(video), JobState(muxing)), written, QStringList(), true);
    QCOMPARE(restored.records.size(), 3);
    QCOMPARE(int(restored.records.at(0).state()), videoAfter);
    QCOMPARE(int(restored.records.at(1).state()), muxingAfter);
    QCOMPARE(restored.reset, reset);
    QCOMPARE(QFileInfo::exists(m_video), fileStays);
    QCOMPARE(restored.heldReason, QString());
    // Said with the list's end, together with the other jobs that run again.
    const QStringList console = messages.texts(CONSOLE);
    QVERIFY2(console.isEmpty(), qPrintable(console.join(QLatin1Char('\n'))));
    // An empty expectation needs its own check: startsWith() is true of any text when given an
    // empty one, so an unwanted message would pass.
    QVERIFY2(said.isEmpty() ? restored.runsAgain.isEmpty() : restored.runsAgain.startsWith(said),
             qPrintable(restored.runsAgain));
    QCOMPARE(restored.interrupted, muxing == int(STARTED));
    QCOMPARE(restored.removedFiles, fileStays ? 0 : 1);
}

void TestJobListRestore::jobThatCantProveItsReadsWaitsForTheUser_data()
{
    QTest::addColumn<bool>("readsRecorded"); // the list records every job's reads
    QTest::addColumn<bool>("readsSealed"); // the job's record names what it reads
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("held");
    QTest::newRow("an older list's job to run") << false << false << int(WAITING) << true;
    QTest::newRow("an older list's postponed job") << false << false << int(POSTPONED) << true;
    // A finished job has nothing left to run, so it is not held although its reads are just as
    // unproven as in the rows above.
    QTest::newRow("an older list's finished job") << false << false << int(FINISHED) << false;
    QTest::newRow("an older list's job, its reads sealed") << false << true << int(WAITING) << false;
    QTest::newRow("a list that records reads") << true << false << int(WAITING) << false;
}

void TestJobListRestore::jobThatCantProveItsReadsWaitsForTheUser()
{
    QFETCH(bool, readsRecorded);
    QFETCH(bool, readsSealed);
    QFETCH(int, state);
    QFETCH(bool, held);
    // This file is never created, so the checks rest on the path named in the call. The space in
    // its name makes the quoting matter.
    const QString source = m_root->filePath(QStringLiteral("films/day one.mkv"));
    const QString result = QDir(m_out).filePath(QStringLiteral("movie.mkv"));
    QList<Job> records{record(QStringLiteral("J1_01_muxing"), JobState(state),
                              QStringLiteral("mkvmerge -o ") + CommandText::quote(result) + QLatin1Char(' ')
                                  + CommandText::quote(source))};
    QCOMPARE(JobListRestore::readsOutsideFolders(records), QStringList{source});
    JobFileRecord written;
    // Reads are noted under the job's id, J1, whereas noteWritten() is given the id of a step,
    // such as J1_01_video.
    if (readsSealed)
        written.noteReads(QStringLiteral("J1"), {source});
    // Has to come before heldReason(), which isn't given readsRecorded: what the list says about
    // its reads can affect the reason only through what is settled here.
    JobListRestore::settleReads(written, records, readsRecorded);
    const QString reason = JobListRestore::heldReason(records, written);
    QCOMPARE(JobListRestore::holdForTheUser(records, reason), held);
    if (!held) {
        QCOMPARE(reason, QString());
        QCOMPARE(int(records.first().state()), state);
        return;
    }
    QVERIFY2(reason.startsWith(JobListRestore::heldWords()) && reason.contains(QDir::toNativeSeparators(source)),
             qPrintable(reason));
    // The row says why it waits; the release finds it by those words.
    QCOMPARE(records.first().state(), POSTPONED);
    // The "0" is the progress record() set. It stays in front and the reason is added behind the
    // separator, so the progress is not lost while the job waits.
    QCOMPARE(records.first().progress(), QStringLiteral("0 ### ") + reason);
}

void TestJobListRestore::readsOutsideFoldersNameEachFileOnce_data()
{
    // Calls of one job's steps: "<A>" and "<B>" stand for files outside its
    // folders, "<T>" for its temporary folder.
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("reads");
    const QString audio = QStringLiteral("ffmpeg -y -i <A> -vn -acodec copy <T>/a.mka");
    // The second step reads only a file in the job's temporary folder, which doesn't count, and
    // the third repeats the first, so one name is left.
    QTest::newRow("a step's call repeated by a later step")
        << QStringList{audio, QStringLiteral("mkvmerge -o <T>/v.mkv <T>/a.mka"), audio} << QStringList{"<A>"};
    // Both calls begin alike and differ in their input, so a step may not be passed over as a
    // repeat because of its tool or options.
    QTest::newRow("the same tool reading another file later")
        << QStringList{audio, QStringLiteral("ffmpeg -y -i <B> -vn -acodec copy <T>/b.mka")}
        << QStringList{"<A>", "<B>"};
    // The "-" inputs and outputs are pipes, not files. The expected order is that of first
    // appearance: <B> from the chain, then <A> from the last step.
    QTest::newRow("a repeated command in a chain and alone")
        << QStringList{QStringLiteral("ffmpeg -y -i <B> -f wav - | ffmpeg -y -i - <T>/b.flac"),
                       QStringLiteral("ffmpeg -y -i <B> -f wav -"), audio}
        << QStringList{"<B>", "<A>"};
    // Below a folder means below its name and a separator.
    QTest::newRow("a file beside the temporary folder, its name beginning with the folder's")
        << QStringList{QStringLiteral("ffmpeg -y -i <T>-side/a.mka -vn -acodec copy <T>/b.mka"), audio}
        << QStringList{"<T>-side/a.mka", "<A>"};
}

void TestJobListRestore::readsOutsideFoldersNameEachFileOnce()
{
    // Read once for the whole job, each command's inputs as reading each
    // step alone finds them.
    QFETCH(QStringList, calls);
    QFETCH(QStringList, reads);
    const QString a = m_root->filePath(QStringLiteral("films/day one.mkv"));
    const QString b = m_root->filePath(QStringLiteral("films/day two.mkv"));
    // The text is taken by value because replace() changes it in place. <A> and <B> are quoted for
    // the spaces in their names; <T> goes in bare, since the calls continue it with a file name
    // such as /a.mka.
    const auto filled = [this, &a, &b](QString text) {
        return text.replace(QStringLiteral("<A>"), CommandText::quote(a))
            .replace(QStringLiteral("<B>"), CommandText::quote(b))
            .replace(QStringLiteral("<T>"), m_temp);
    };
    QList<Job> records;
    // Ids run J1_01_audio, J1_02_audio and so on; the shared J1 makes the steps one job.
    for (int i = 0; i < calls.size(); ++i)
        records << record(QStringLiteral("J1_%1_audio").arg(i + 1, 2, 10, QLatin1Char('0')), WAITING,
                          filled(calls.at(i)));
    QStringList expected;
    // These paths stay unquoted, as the function returns file names and not parts of a command.
    for (QString read : qAsConst(reads))
        expected << read.replace(QStringLiteral("<A>"), a)
                        .replace(QStringLiteral("<B>"), b)
                        .replace(QStringLiteral("<T>"), m_temp);
    QCOMPARE(JobListRestore::readsOutsideFolders(records), expected);
    // Each step read on its own names the same files.
    const JobFiles::Folders folders = JobFiles::Folders::of(records);
    QStringList alone;
    // Works the list out a second way, step by step. In the first row step one gives <A>, step two
    // only a file inside the folders and step three <A> again, which is dropped as already there,
    // leaving <A> alone.
    for (const Job &step : qAsConst(records)) {
        for (const QString &file : JobFiles::filesNamedForReading(step)) {
            if (!folders.contain(file) && !alone.contains(file))
                alone << file;
        }
    }
    QCOMPARE(alone, expected);
}

void TestJobListRestore::keptTextIsTheReadOneWhereNothingChanged_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("reset"); // something else changed the job
    QTest::addColumn<int>("keptState"); // -1: the text as read
    QTest::newRow("waiting") << int(WAITING) << false << -1;
    QTest::newRow("failed") << int(CRASHED) << false << -1;
    QTest::newRow("waiting, reset") << int(WAITING) << true << int(WAITING);
    // Nothing reset this job, yet its text can't stay as read: the running state itself has to be
    // replaced.
    QTest::newRow("running comes back aborted") << int(STARTED) << false << int(ABORTED);
}

void TestJobListRestore::keptTextIsTheReadOneWhereNothingChanged()
{
    QFETCH(int, state);
    QFETCH(bool, reset);
    QFETCH(int, keptState);
    const QList<Job> records = job(FINISHED, JobState(state));
    // Marked so that only the read texts carry it.
    QVector<QByteArray> read;
    for (const Job &record : records)
        read << (record.toString() + QStringLiteral(" ")).toUtf8();
    // Starts as false so that a true result can only come from the call.
    bool allUnchanged = false;
    const QVector<QByteArray> kept = JobListRestore::keptTextsOf(records, read, reset, &allUnchanged);
    QCOMPARE(kept.size(), 3);
    QCOMPARE(allUnchanged, keptState < 0);
    // The first step is FINISHED in every row, so only a reset changes its text. In the running
    // row it keeps the text as read while the second step's is rewritten: the choice is made for
    // each record.
    QCOMPARE(kept.first() == read.first(), !reset);
    if (keptState < 0) {
        QCOMPARE(kept.at(1), read.at(1));
        return;
    }
    QVERIFY(kept.at(1) != read.at(1));
    // The kept text is parsed back into a Job, which shows both that it can be read again and
    // which state it carries.
    QCOMPARE(int(Job(QString::fromUtf8(kept.at(1))).state()), keptState);
}

QTEST_GUILESS_MAIN(TestJobListRestore)
#include "tst_joblistrestore.moc"
