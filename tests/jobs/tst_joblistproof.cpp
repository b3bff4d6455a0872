#include "jobs/queue/JobListProof.h"

#include "jobs/execution/JobFileRecord.h"
#include "jobs/queue/JobListText.h"

#include <QtTest>

// What a job list read from disk proves is decided once for the list, from
// its sealed record: a list this program's key sealed proves its seals (and,
// where it says so, its jobs' reads); one of another key, an older release
// or without its sealed record proves nothing, and one that holds sealed
// reads without that record was changed since: all its jobs are refused.
class TestJobListProof : public QObject
{
    Q_OBJECT

private slots:
    void decidedOnceForTheList_data();
    void decidedOnceForTheList();
};

void TestJobListProof::decidedOnceForTheList_data()
{
    QTest::addColumn<QString>("sealed"); // "own", "own without reads", "other key", "none"
    QTest::addColumn<bool>("readsSealed"); // a job's file record holds sealed reads
    QTest::addColumn<bool>("proven");
    QTest::addColumn<bool>("readsRecorded");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("why"); // how the reason why its files prove nothing begins
    QTest::newRow("this program's list") << "own" << true << true << true << false << "their seals don't match";
    QTest::newRow("sealed by a release that didn't record reads")
        << "own without reads" << false << true << false << false << "their seals don't match";
    QTest::newRow("another machine's key") << "other key" << true << false << false << false
                                           << "the saved queue was sealed with another key than /keys/jobFiles.key";
    QTest::newRow("an older release's list") << "none" << false << false << false << false
                                             << "the saved queue names no list its seals were made for";
    QTest::newRow("sealed reads, the list's seal gone")
        << "none" << true << false << false << true << "the saved queue names no list its seals were made for";
}

void TestJobListProof::decidedOnceForTheList()
{
    QFETCH(QString, sealed);
    QFETCH(bool, readsSealed);
    QFETCH(bool, proven);
    QFETCH(bool, readsRecorded);
    QFETCH(bool, refused);
    QFETCH(QString, why);
    Job job;
    job.setId(QStringLiteral("P_01_video"));
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    job.setCall(QStringLiteral("ffmpeg -i /films/day.mkv -y /out/P.mkv"));
    job.setOutput(QStringLiteral("/out/P.mkv"));
    QStringList texts{job.toString()};
    if (readsSealed) {
        JobFileRecord reads;
        reads.noteReads(QStringLiteral("P"), {QStringLiteral("/films/day.mkv")});
        texts << JobListText::writtenFilesRecord(QStringLiteral("P"), reads.toText());
    }
    const QString identity = JobFileRecord::listIdentity();
    if (sealed == QLatin1String("own"))
        texts << JobListText::sealedListRecord();
    else if (sealed == QLatin1String("own without reads"))
        texts << JobListText::sealedListRecord(identity, JobFileRecord::listIdentityCheck(identity));
    // Its reads check is this key's: without the list's own proof it proves
    // nothing either.
    else if (sealed == QLatin1String("other key"))
        texts << JobListText::sealedListRecord(identity, QString(64, QLatin1Char('0')),
                                               JobFileRecord::listReadsCheck(identity));
    const JobListText::Parsed parsed =
        JobListText::parse(texts.join(JobListText::separator()), JobListText::knownToolNames({}));
    QCOMPARE(parsed.jobs.size(), 1);

    const JobListProof proof = JobListProof::of(parsed);
    QCOMPARE(proof.sealedFor, proven ? identity : QString());
    QCOMPARE(proof.readsRecorded, readsRecorded);
    QCOMPARE(proof.refusesEveryJob, refused);
    const QString said = proof.whyUnproven(parsed, QString(), QStringLiteral("/keys/jobFiles.key"));
    QVERIFY2(said.startsWith(why), qPrintable(said));
    // Why the key of the settings folder wasn't used comes first.
    QCOMPARE(proof.whyUnproven(parsed, QStringLiteral("the key was a link"), QString()),
             QStringLiteral("the key was a link"));
}

QTEST_GUILESS_MAIN(TestJobListProof)
#include "tst_joblistproof.moc"
