/*
 * Builds a two-step job, a video encode and the mux that reads its file, and checks which folder
 * its records name once JobListFolders has treated them. For each data row init() makes fresh
 * folders and sets the configured temporary path, a setting held outside the test object that
 * cleanup() empties again. Both tests take their records from job(), ask mayMoveFolders() first
 * and then call the function that moves. One covers a job working directly in the configured path,
 * the other a job folder beneath another path.
 */
#include "jobs/queue/JobListFolders.h"

#include "ParentJobRun.h"
#include "core/CommandText.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobFolders.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

// Where a loaded job works, against the temporary path set in Config now:
// a job an earlier release queued in that path itself gets a folder of its
// own beneath it; a job whose folder was made beneath another path keeps it
// only where its record proves files of its own in it, and otherwise moves
// to a fresh folder beneath the path set now, the empty old one removed. A
// job that ended stays where it ended.
class TestJobListFolders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { JobFolders::setConfiguredTempPath(QString()); }
    void jobInTheTempPathItselfGetsItsOwnFolder_data();
    void jobInTheTempPathItselfGetsItsOwnFolder();
    void jobFolderBeneathAnEarlierPathMovesUnlessProven_data();
    void jobFolderBeneathAnEarlierPathMovesUnlessProven();

private:
    QList<Job> job(const QString &folder, JobState video, JobState muxing) const;
    // Owns the whole tree on disk: replacing it in init() deletes the previous row's folders, so
    // no row sees files another one left.
    std::unique_ptr<QTemporaryDir> m_root;
    QString m_temp;
    QString m_out;
};

void TestJobListFolders::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    // A failed check in init() makes QtTest skip the test function for that row, so no test runs
    // on folders that could not be made.
    QVERIFY(m_root->isValid());
    m_temp = m_root->filePath(QStringLiteral("temp"));
    m_out = m_root->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(m_temp) && QDir().mkpath(m_out));
    JobFolders::setConfiguredTempPath(m_temp);
}

QList<Job> TestJobListFolders::job(const QString &folder, JobState video, JobState muxing) const
{
    // The first call writes this file and the second reads it, so a move has to change the path in
    // both. The result lies in m_out and must not change with it.
    const QString file = QDir(folder).filePath(QStringLiteral("movie_J1_01.264"));
    const QString result = QDir(m_out).filePath(QStringLiteral("movie.mkv"));
    const QStringList calls{QStringLiteral("x264 -o ") + CommandText::quote(file) + QStringLiteral(" -"),
                            QStringLiteral("mkvmerge -o ") + CommandText::quote(result) + QLatin1Char(' ')
                                + CommandText::quote(file)};
    const QStringList ids{QStringLiteral("J1_01_video"), QStringLiteral("J1_02_muxing")};
    const QList<JobState> states{video, muxing};
    QList<Job> records;
    for (int i = 0; i < 2; ++i) {
        Job record;
        record.setId(ids.at(i));
        record.setProgress(states.at(i) == FINISHED ? QStringLiteral("100") : QStringLiteral("0"));
        record.setState(states.at(i));
        record.setCall(calls.at(i));
        record.setTempPath(folder);
        record.setOutputFolder(m_out);
        record.setOutput(result);
        records << record;
    }
    return records;
}

void TestJobListFolders::jobInTheTempPathItselfGetsItsOwnFolder_data()
{
    QTest::addColumn<int>("video");
    QTest::addColumn<int>("muxing");
    QTest::addColumn<bool>("moved");
    QTest::newRow("queued") << int(WAITING) << int(WAITING) << true;
    QTest::newRow("stopped after its first step: from its start") << int(FINISHED) << int(WAITING) << true;
    QTest::newRow("ended") << int(FINISHED) << int(FINISHED) << false;
}

void TestJobListFolders::jobInTheTempPathItselfGetsItsOwnFolder()
{
    QFETCH(int, video);
    QFETCH(int, muxing);
    QFETCH(bool, moved);
    const QList<Job> before = job(m_temp, JobState(video), JobState(muxing));
    // True for the ended row too, although nothing moves there: the answer only says that a move
    // is possible. Whether it took place is told by what moveIntoOwnFolder() returns.
    QVERIFY(JobListFolders::mayMoveFolders(before, m_temp));
    QList<Job> records = before;
    QCOMPARE(JobListFolders::moveIntoOwnFolder(records), moved);
    if (!moved) {
        QCOMPARE(records.first().toString(), before.first().toString());
        QCOMPARE(records.last().toString(), before.last().toString());
        return;
    }
    const QString folder = records.first().tempPath();
    QVERIFY2(JobFolders::isJobFolderName(QFileInfo(folder).fileName()), qPrintable(folder));
    // The new folder must lie directly in m_temp. Canonical paths are compared because a temporary
    // directory can be reached through a symbolic link, which gives one folder two spellings.
    QCOMPARE(QFileInfo(QFileInfo(folder).path()).canonicalFilePath(), QFileInfo(m_temp).canonicalFilePath());
    const QString file = QDir(folder).filePath(QStringLiteral("movie_J1_01.264"));
    for (const Job &record : qAsConst(records)) {
        QCOMPARE(record.tempPath(), folder);
        QCOMPARE(record.state(), WAITING);
        QVERIFY2(record.call().contains(CommandText::quote(file)), qPrintable(record.call()));
    }
    // Its result keeps its name.
    QVERIFY(records.last().call().contains(CommandText::quote(QDir(m_out).filePath(QStringLiteral("movie.mkv")))));
    // Once in a folder of its own, there is nothing more to move.
    QVERIFY(!JobListFolders::mayMoveFolders(records, m_temp));
}

void TestJobListFolders::jobFolderBeneathAnEarlierPathMovesUnlessProven_data()
{
    QTest::addColumn<bool>("proven"); // the record proves the first step's file in the old folder the job's
    QTest::addColumn<bool>("ended");
    QTest::newRow("nothing of its own there: moves") << false << false;
    QTest::newRow("its own file there: stays") << true << false;
    QTest::newRow("ended: stays") << false << true;
}

void TestJobListFolders::jobFolderBeneathAnEarlierPathMovesUnlessProven()
{
    QFETCH(bool, proven);
    QFETCH(bool, ended);
    QString problem;
    const QString old = JobFolders::makeJobFolder(m_root->filePath(QStringLiteral("earlier")), &problem);
    QVERIFY2(!old.isEmpty(), qPrintable(problem));
    const QString file = QDir(old).filePath(QStringLiteral("movie_J1_01.264"));
    JobFileRecord written;
    if (proven) {
        QVERIFY(writeJobFile(file, "pictures"));
        // The time lies one second back so that it comes before the write just above; the current
        // time would come after it.
        written.noteWritten(QStringLiteral("J1_01_video"), file, QDateTime::currentMSecsSinceEpoch() - 1000);
    }
    QList<Job> records = job(old, FINISHED, ended ? FINISHED : WAITING);
    // Holds in all three rows: this question is asked without the file record, so proof can only
    // count in followTempPathChange().
    QVERIFY(JobListFolders::mayMoveFolders(records, m_temp));
    const bool moves = !proven && !ended;
    // No target is passed here; the new folder is expected beneath the path init() configured.
    QCOMPARE(JobListFolders::followTempPathChange(records, written), moves);
    if (!moves) {
        QCOMPARE(records.first().tempPath(), old);
        QVERIFY(QFileInfo(old).isDir());
        return;
    }
    const QString fresh = records.first().tempPath();
    QCOMPARE(QFileInfo(QFileInfo(fresh).path()).canonicalFilePath(), QFileInfo(m_temp).canonicalFilePath());
    for (const Job &record : qAsConst(records)) {
        QCOMPARE(record.tempPath(), fresh);
        QVERIFY2(!record.call().contains(old), qPrintable(record.call()));
    }
    QVERIFY(records.last().call().contains(QDir(fresh).filePath(QStringLiteral("movie_J1_01.264"))));
    // Nothing was written into the old folder in the row that moves, so it is empty and has to be
    // gone.
    QVERIFY(!QFileInfo::exists(old));
}

QTEST_GUILESS_MAIN(TestJobListFolders)
#include "tst_joblistfolders.moc"
