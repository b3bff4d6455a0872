#include "jobs/queue/JobListShow.h"

#include "core/messaging/ConsoleOutput.h"
#include "support/MessageRecorder.h"

#include <QtTest>

// What the console says once a job list is in: a few held jobs one by one,
// thousands in one line (their rows name their files); the line about files
// that prove nothing once a run; how many jobs came in; and the jobs a list
// the user loaded left out, as an error, where a restore leaves those to the
// one who restored it.
class TestJobListShow : public QObject
{
    Q_OBJECT

private slots:
    void saidOnceTheListIsIn_data();
    void saidOnceTheListIsIn();
};

void TestJobListShow::saidOnceTheListIsIn_data()
{
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("interrupted"); // jobs that were running, each with a file removed
    QTest::addColumn<int>("stopped"); // jobs stopped after steps that prove nothing
    QTest::addColumn<int>("left"); // of those, how many left a file nothing proves is theirs
    QTest::addColumn<bool>("unprovenThere");
    QTest::addColumn<bool>("unprovenSaid"); // said by an earlier load of this run
    QTest::addColumn<QStringList>("refusals");
    QTest::addColumn<QStringList>("console"); // how its lines begin, in order
    QTest::addColumn<bool>("error");
    QTest::newRow("a plain list") << false << 3 << 0 << 0 << 0 << 0 << false << false << QStringList()
                                  << QStringList{"Loaded 3 job(s)"} << false;
    QTest::newRow("five held: each named")
        << true << 7 << 5 << 0 << 0 << 0 << false << false << QStringList()
        << QStringList{"Waits for you: J0", "Waits for you: J1", "Waits for you: J2", "Waits for you: J3",
                       "Waits for you: J4", "Loaded 7 job(s)"}
        << false;
    QTest::newRow("six held: one line") << true << 6 << 6 << 0 << 0 << 0 << false << false << QStringList()
                                        << QStringList{"6 jobs wait for you", "Loaded 6 job(s)"} << false;
    QTest::newRow("five run again: each named")
        << true << 6 << 0 << 3 << 2 << 5 << false << false << QStringList()
        << QStringList{"Job J0 was running when Vidrax ended", "Job J1 was running when Vidrax ended",
                       "Job J2 was running when Vidrax ended", "Job J3 was stopped after steps",
                       "Job J4 was stopped after steps", "Loaded 6 job(s)"}
        << false;
    QTest::newRow("six run again: one line of each kind")
        << true << 6 << 0 << 4 << 2 << 6 << false << false << QStringList()
        << QStringList{"4 jobs were running when Vidrax ended; they wait to run again. Removed 4 file(s) they had written.",
                       "2 jobs were stopped after steps whose files nothing shows they made; they wait to run again "
                       "from their start.",
                       "Loaded 6 job(s)"}
        << false;
    QTest::newRow("six held and six running: a line each")
        << true << 6 << 6 << 6 << 0 << 0 << false << false << QStringList()
        << QStringList{"6 jobs were running when Vidrax ended", "6 jobs wait for you", "Loaded 6 job(s)"} << false;
    QTest::newRow("files that prove nothing")
        << true << 2 << 0 << 0 << 0 << 0 << true << false << QStringList()
        << QStringList{"Files the saved queue records as made by its jobs prove nothing (the key changed)",
                       "Loaded 2 job(s)"}
        << false;
    QTest::newRow("files that prove nothing, said before")
        << true << 2 << 0 << 0 << 0 << 0 << true << true << QStringList() << QStringList{"Loaded 2 job(s)"} << false;
    QTest::newRow("a loaded list, a job left out")
        << false << 1 << 0 << 0 << 0 << 0 << false << false << QStringList{"job J9: damaged"}
        << QStringList{"Loaded 1 job(s)"}
        << true;
    QTest::newRow("a restored list, a job left out")
        << true << 1 << 0 << 0 << 0 << 0 << false << false << QStringList{"job J9: damaged"}
        << QStringList{"Loaded 1 job(s)"}
        << false;
    QTest::newRow("nothing came in") << false << 0 << 0 << 0 << 0 << 0 << false << false << QStringList{"job J9: damaged"}
                                     << QStringList() << true;
}

void TestJobListShow::saidOnceTheListIsIn()
{
    QFETCH(bool, restoring);
    QFETCH(int, jobs);
    QFETCH(int, held);
    QFETCH(int, interrupted);
    QFETCH(int, stopped);
    QFETCH(int, left);
    QFETCH(bool, unprovenThere);
    QFETCH(bool, unprovenSaid);
    QFETCH(QStringList, refusals);
    QFETCH(QStringList, console);
    QFETCH(bool, error);
    MessageRecorder messages;
    JobListShow show(QStringLiteral("/lists/queue.jobs"), restoring);
    for (int i = 0; i < jobs; ++i) {
        show.filed(QStringLiteral("J%1").arg(i), i < held ? QStringLiteral("Waits for you: J%1").arg(i) : QString());
        const QStringList files = i < left ? QStringList{QStringLiteral("/out/J%1.mkv").arg(i)} : QStringList();
        if (i < interrupted)
            show.runsAgain(QStringLiteral("Job J%1 was running when Vidrax ended; it waits to run again.").arg(i), true, 1,
                           files);
        else if (i < interrupted + stopped)
            show.runsAgain(QStringLiteral("Job J%1 was stopped after steps whose files nothing shows it made.").arg(i),
                           false, 0, files);
    }
    if (unprovenThere)
        show.noteUnprovenThere();
    QCOMPARE(show.filedJobs(), jobs);
    // Its reason is asked for only where the line is due.
    QCOMPARE(show.saysUnproven(unprovenSaid), unprovenThere && !unprovenSaid);
    bool said = unprovenSaid;
    show.sayEnd(refusals, QStringLiteral("the key changed"), &said);
    QCOMPARE(said, unprovenThere || unprovenSaid);
    const QStringList lines = messages.texts(CONSOLE);
    QCOMPARE(lines.size(), console.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).startsWith(console.at(i)), qPrintable(lines.at(i)));
    // The files left are said in the log: a few one by one, more in one line.
    const QStringList refused = messages.containing(LOG, QStringLiteral("Refusing to delete"));
    if (left > 5) {
        QCOMPARE(refused, QStringList{QStringLiteral("Refusing to delete %1 files the restored jobs name as their own "
                                                     "(/out/J0.mkv, /out/J1.mkv, /out/J2.mkv, /out/J3.mkv, /out/J4.mkv "
                                                     "and %2 more): nothing shows this program wrote them, they are "
                                                     "left as they are.")
                                          .arg(left)
                                          .arg(left - 5)});
    } else {
        QCOMPARE(refused.size(), left);
        for (int i = 0; i < left; ++i)
            QVERIFY2(refused.at(i).startsWith(QStringLiteral("Refusing to delete: /out/J%1.mkv: nothing shows").arg(i)),
                     qPrintable(refused.at(i)));
    }
    const QStringList errors = messages.texts(ERROR);
    QCOMPARE(errors.size(), error ? 1 : 0);
    if (error)
        QVERIFY2(errors.first().contains(refusals.first()) && errors.first().contains(QStringLiteral("/lists/queue.jobs")),
                 qPrintable(errors.first()));
}

QTEST_GUILESS_MAIN(TestJobListShow)
#include "tst_joblistshow.moc"
