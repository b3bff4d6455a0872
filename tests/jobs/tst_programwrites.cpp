// What the program itself writes or removes for a job of a stored list goes
// through the one rule of which files the job owns: a timed-text conversion
// whose stored output is a user's file, and a grabbed timed text (from
// MP4Box, a fake here: Debian lacks it) whose target is one, leave the file
// as it was: in the job's folder the job writes a fresh name instead and says
// so; a name outside the job's folders fails the job, naming the file.
// A stored call reads outside the job's folders only what the job read when
// it was queued (its sealed record of reads, mkvmerge the real tool): the
// user's own attachment still goes into the result, another file of the
// user's fails the job before the tool starts, naming it, also where the
// record's reads were removed or an older list doesn't say (the queue holds
// such a job for the user, whose start proves its reads). The program's own
// steps (a copy, a timed-text conversion) are held to the same reads.
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobHandler.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"
#include "ParentJobRun.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

const QByteArray usersBytes("the user's own subtitles\n");

// The queue entry of a timed-text conversion: output, input, then the
// entry's fields, with the video's width and height at 23 and 24.
QString conversionCall(const QString &output, const QString &input)
{
    QStringList fields{output, input, QStringLiteral("false"), QStringLiteral("UTF-8")};
    while (fields.size() < 23)
        fields << QString();
    fields << QStringLiteral("320") << QStringLiteral("240") << QStringLiteral("25") << QStringLiteral("false");
    return fields.join(QStringLiteral(":*,*:"));
}

} // namespace

class TestProgramWrites : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { JobFolders::setConfiguredTempPath(QString()); }
    void storedNameThatIsNotTheJobsIsLeftAlone_data();
    void storedNameThatIsNotTheJobsIsLeftAlone();
    void storedCallReadsOnlyWhatItsJobRead_data();
    void storedCallReadsOnlyWhatItsJobRead();
    void programsOwnStepReadsOnlyWhatItsJobRead_data();
    void programsOwnStepReadsOnlyWhatItsJobRead();
    void storedIndexCallRunsOnlyWhole_data();
    void storedIndexCallRunsOnlyWhole();
};

void TestProgramWrites::storedNameThatIsNotTheJobsIsLeftAlone_data()
{
    QTest::addColumn<bool>("grabbed"); // the timed text comes from MP4Box's standard output
    QTest::addColumn<bool>("inJobFolder");
    QTest::addColumn<bool>("userFileThere");
    // Without a temporary path in Config nothing shows where a job's folder
    // may lie: the stored job is refused.
    QTest::addColumn<bool>("tempPathSet");
    QTest::newRow("conversion into a user's file in the job's folder") << false << true << true << true;
    QTest::newRow("conversion into a user's file outside the job's folders") << false << false << true << true;
    QTest::newRow("conversion into a free name outside the job's folders") << false << false << false << true;
    QTest::newRow("grabbed text into a user's file in the job's folder") << true << true << true << true;
    QTest::newRow("grabbed text into a free name outside the job's folders") << true << false << false << true;
    QTest::newRow("conversion in the job's folder, no temporary path set") << false << true << false << false;
}

void TestProgramWrites::storedNameThatIsNotTheJobsIsLeftAlone()
{
    QFETCH(bool, grabbed);
    QFETCH(bool, inJobFolder);
    QFETCH(bool, userFileThere);
    QFETCH(bool, tempPathSet);
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    QVERIFY(base.isValid() && elsewhere.isValid());
    if (tempPathSet)
        JobFolders::setConfiguredTempPath(base.path());
    // The job's temporary folder, one the program made for it.
    QString problem;
    const QString job = JobFolders::makeJobFolder(base.path(), &problem);
    QVERIFY2(!job.isEmpty(), qPrintable(problem));
    const QString input = job + QStringLiteral("/in.srt");
    QVERIFY(writeJobFile(input, "1\n00:00:01,000 --> 00:00:02,000\nhi\n"));
    const QString user = (inJobFolder ? job : elsewhere.path()) + QStringLiteral("/mine.ttxt");
    if (userFileThere)
        QVERIFY(writeJobFile(user, usersBytes));
    const QStringList namesBefore = namesIn(QFileInfo(user).path());

    FakeTool mp4box(QStringLiteral("MP4Box"),
                    QStringLiteral("out <?xml version=\"1.0\"?><TextStream><TextSample>hi</TextSample></TextStream>\n"));
    VERIFY_FAKE_TOOL(mp4box);
    ParentJobRun run(job, job, {{QStringLiteral("MP4Box"), mp4box.path()}});
    run.handler.setRecordsFromList(true);
    const QString call = grabbed ? CommandText::quote(user) + QStringLiteral(" ### MP4Box -ttxt ")
                                       + CommandText::quote(input) + QStringLiteral(" -std")
                                 : conversionCall(user, input);
    run.add(QStringLiteral("subs"), call);
    MessageRecorder messages;
    QVERIFY(run.run());
    if (userFileThere)
        QCOMPARE(readFile(user), usersBytes);
    if (inJobFolder && tempPathSet) {
        // In the job's own folder the job goes on under a fresh name and
        // says which file it left.
        QCOMPARE(run.lastState(QStringLiteral("P_01_subs")), FINISHED);
        const QStringList notices = messages.containing(LOG, QStringLiteral("leaves ") + user + QStringLiteral(" as it is"));
        QCOMPARE(notices.size(), 1);
        const QString fresh = QFileInfo(user).dir().filePath(QStringLiteral("mine_new.ttxt"));
        QVERIFY2(notices.first().contains(QStringLiteral("It writes ") + fresh + QStringLiteral(" instead.")),
                 qPrintable(notices.first()));
        QVERIFY(readFile(fresh).contains("hi"));
        QCOMPARE(namesIn(QFileInfo(user).path()), QStringList(namesBefore) << QStringLiteral("mine_new.ttxt"));
        return;
    }
    QCOMPARE(run.lastState(QStringLiteral("P_01_subs")), CRASHED);
    QVERIFY2(messages.contains(LOG, QStringLiteral("Refusing to write")), qPrintable(messages.texts(LOG).join('\n')));
    if (!tempPathSet)
        QVERIFY2(messages.contains(LOG, QStringLiteral("no temporary folder is set in Config")),
                 qPrintable(messages.texts(LOG).join('\n')));
    QCOMPARE(namesIn(QFileInfo(user).path()), namesBefore);
}

void TestProgramWrites::storedCallReadsOnlyWhatItsJobRead_data()
{
    // The record's: "older" (sealed as a job of an older release's list,
    // which can't say), "removed" (no reads element: a list of this release
    // whose element an editor removed), or the reads sealed with the job:
    // "input", "input+attachment", "nothing".
    QTest::addColumn<QString>("reads");
    QTest::addColumn<bool>("attaches");
    QTest::addColumn<QString>("refused"); // the file the refusal names; empty where the job runs
    // The queue holds such a job until the user starts it, which proves its
    // reads; before, nothing of it reads outside its folders.
    QTest::newRow("older list: the input outside the job's folders is refused") << "older" << false << "input";
    QTest::newRow("older list: an attachment is refused") << "older" << true << "secret";
    QTest::newRow("the user's chosen attachment, sealed with the job") << "input+attachment" << true << QString();
    QTest::newRow("an attachment the job never chose") << "input" << true << "secret";
    QTest::newRow("an input the job never read") << "nothing" << false << "input";
    QTest::newRow("reads element removed: the input is refused") << "removed" << false << "input";
    QTest::newRow("reads element removed: an attachment is refused") << "removed" << true << "secret";
}

void TestProgramWrites::storedCallReadsOnlyWhatItsJobRead()
{
    QFETCH(QString, reads);
    QFETCH(bool, attaches);
    QFETCH(QString, refused);
    const QString mkvmerge = QStandardPaths::findExecutable(QStringLiteral("mkvmerge"));
    if (mkvmerge.isEmpty())
        QSKIP("mkvmerge is not installed");
    QTemporaryDir base;
    QTemporaryDir users;
    QVERIFY(base.isValid() && users.isValid());
    // A restored job runs only in a folder made for it beneath the
    // temporary path set in Config.
    JobFolders::setConfiguredTempPath(base.path());
    QString problem;
    const QString job = JobFolders::makeJobFolder(base.path(), &problem);
    QVERIFY2(!job.isEmpty(), qPrintable(problem));
    const QString out = base.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QString input = JobFiles::resolvedPath(users.filePath(QStringLiteral("in.mkv")));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), input));
    const QByteArray secretBytes("-----BEGIN OPENSSH PRIVATE KEY----- not for any result\n");
    const QString secret = JobFiles::resolvedPath(users.filePath(QStringLiteral("id_rsa")));
    QVERIFY(writeJobFile(secret, secretBytes));

    ParentJobRun run(job, out, {{QStringLiteral("mkvmerge"), mkvmerge}});
    run.handler.setRecordsFromList(true);
    const QString result = job + QStringLiteral("/muxed.mkv");
    QString call = QStringLiteral("mkvmerge -o ") + CommandText::quote(result);
    if (attaches)
        call += QStringLiteral(" --attachment-mime-type text/plain --attach-file ") + CommandText::quote(secret);
    call += QLatin1Char(' ') + CommandText::quote(input);
    run.add(QStringLiteral("mux"), call);
    JobFileRecord record;
    if (reads == QLatin1String("older")) {
        record.noteReadsUnproven(QStringLiteral("P"));
    } else if (reads != QLatin1String("removed")) {
        QStringList files;
        if (reads.startsWith(QLatin1String("input")))
            files << input;
        if (reads.endsWith(QLatin1String("attachment")))
            files << secret;
        record.noteReads(QStringLiteral("P"), files);
    }
    run.handler.takeFileRecord(record.toText());
    MessageRecorder messages;
    QVERIFY(run.run(60000));
    if (refused.isEmpty()) {
        QVERIFY(QFileInfo(result).size() > 0);
        QCOMPARE(readFile(result).contains(secretBytes), attaches);
        QCOMPARE(run.lastState(QStringLiteral("P_01_mux")), FINISHED);
        return;
    }
    QCOMPARE(run.lastState(QStringLiteral("P_01_mux")), CRASHED);
    const QString named = refused == QLatin1String("secret") ? secret : input;
    const QStringList refusals = messages.containing(LOG, QStringLiteral("Refusing to read: ") + named);
    QVERIFY2(!refusals.isEmpty(), qPrintable(messages.texts(LOG).join('\n')));
    QVERIFY2(refusals.first().contains(QStringLiteral("job P")), qPrintable(refusals.first()));
    QVERIFY(!QFileInfo::exists(result));
}

void TestProgramWrites::programsOwnStepReadsOnlyWhatItsJobRead_data()
{
    QTest::addColumn<QString>("step");   // "copy" or "conversion" (timed text)
    QTest::addColumn<QString>("source"); // "job" (in the job's folder), "user" (a file of the user's)
    QTest::addColumn<QString>("reads");  // the record's: "sealed" (the source), "none", "older"
    QTest::addColumn<QString>("ends");   // "finished", "refused"
    for (const char *step : {"copy", "conversion"}) {
        const QString name = QLatin1String(step);
        QTest::newRow(qPrintable(name + ": the job's own file")) << name << "job" << "none" << "finished";
        QTest::newRow(qPrintable(name + ": the user's file the job chose")) << name << "user" << "sealed" << "finished";
        QTest::newRow(qPrintable(name + ": a file of the user's the job never chose")) << name << "user" << "none"
                                                                                        << "refused";
        QTest::newRow(qPrintable(name + ": a file of the user's, older list")) << name << "user" << "older"
                                                                                << "refused";
    }
}

// The program's own steps of a stored job read outside the job's folders
// only what the job read when it was queued, as its tools' calls do: a
// hostile copy or timed-text conversion of a file of the user's fails the job
// before the step, naming the file, and writes nothing; the program's own
// restored step still runs; an older list's step is refused like a hostile
// one until the user starts the job.
void TestProgramWrites::programsOwnStepReadsOnlyWhatItsJobRead()
{
    QFETCH(QString, step);
    QFETCH(QString, source);
    QFETCH(QString, reads);
    QFETCH(QString, ends);
    QTemporaryDir base;
    QTemporaryDir users;
    QVERIFY(base.isValid() && users.isValid());
    JobFolders::setConfiguredTempPath(base.path());
    QString problem;
    const QString job = JobFolders::makeJobFolder(base.path(), &problem);
    QVERIFY2(!job.isEmpty(), qPrintable(problem));
    const QString folder = source == QLatin1String("job") ? job : users.path();
    const QString input = JobFiles::resolvedPath(QDir(folder).filePath(QStringLiteral("notes.srt")));
    QVERIFY(writeJobFile(input, "1\n00:00:01,000 --> 00:00:02,000\nhi\n"));
    const QString target = job + (step == QLatin1String("copy") ? QStringLiteral("/copy.srt") : QStringLiteral("/notes.ttxt"));

    ParentJobRun run(job, job);
    run.handler.setRecordsFromList(true);
    if (step == QLatin1String("copy"))
        run.add(QStringLiteral("copy"), CommandText::quote(target) + QStringLiteral(" ### ") + CommandText::quote(input));
    else
        run.add(QStringLiteral("subs"), conversionCall(target, input));
    const QString id = step == QLatin1String("copy") ? QStringLiteral("P_01_copy") : QStringLiteral("P_01_subs");
    JobFileRecord record;
    if (reads == QLatin1String("older"))
        record.noteReadsUnproven(QStringLiteral("P"));
    else if (reads == QLatin1String("sealed"))
        record.noteReads(QStringLiteral("P"), {input});
    run.handler.takeFileRecord(record.toText());
    MessageRecorder messages;
    QVERIFY(run.run());
    const QString log = messages.texts(LOG).join('\n');
    if (ends == QLatin1String("refused")) {
        QCOMPARE(run.lastState(id), CRASHED);
        const QStringList refusals = messages.containing(LOG, QStringLiteral("Refusing to read: ") + input);
        QVERIFY2(!refusals.isEmpty() && refusals.first().contains(QStringLiteral("job P")), qPrintable(log));
        QVERIFY(!QFileInfo::exists(target));
        return;
    }
    QVERIFY2(readFile(target).contains("hi"), qPrintable(log));
    QVERIFY2(!messages.contains(LOG, QStringLiteral("Refusing")), qPrintable(log));
    QCOMPARE(run.lastState(id), FINISHED);
}

void TestProgramWrites::storedIndexCallRunsOnlyWhole_data()
{
    QTest::addColumn<QString>("options"); // before the input and the index
    QTest::addColumn<QString>("refused"); // what the refusal names; empty where the index is made
    QTest::newRow("as the program calls it") << "-f" << QString();
    QTest::newRow("time codes written beside the index") << "-f -c" << "-c";
    QTest::newRow("an option of no call of the program's") << "-f -k" << "-k";
}

// An index step of a stored job is read as every stored call: the real
// ffmsindex makes the index the call names where the reader places the call
// whole, and starts not at all where it doesn't, naming the argument.
void TestProgramWrites::storedIndexCallRunsOnlyWhole()
{
    QFETCH(QString, options);
    QFETCH(QString, refused);
    const QString ffmsindex = QStandardPaths::findExecutable(QStringLiteral("ffmsindex"));
    if (ffmsindex.isEmpty())
        QSKIP("ffmsindex is not installed");
    QTemporaryDir base;
    QVERIFY(base.isValid());
    JobFolders::setConfiguredTempPath(base.path());
    QString problem;
    const QString job = JobFolders::makeJobFolder(base.path(), &problem);
    QVERIFY2(!job.isEmpty(), qPrintable(problem));
    const QString input = JobFiles::resolvedPath(QDir(job).filePath(QStringLiteral("in.mkv")));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), input));
    const QString index = QDir(job).filePath(QStringLiteral("P.ffindex"));
    ParentJobRun run(job, job, {{QStringLiteral("ffmsindex"), ffmsindex}});
    run.handler.setRecordsFromList(true);
    run.add(QStringLiteral("index"), QStringLiteral("ffmsindex %1 %2 %3")
                                         .arg(options, CommandText::quote(input), CommandText::quote(index)));
    JobFileRecord record;
    record.noteReads(QStringLiteral("P"), {});
    run.handler.takeFileRecord(record.toText());
    MessageRecorder messages;
    QVERIFY(run.run(60000));
    if (refused.isEmpty()) {
        QCOMPARE(run.lastState(QStringLiteral("P_01_index")), FINISHED);
        QVERIFY(QFileInfo(index).size() > 0);
        return;
    }
    QCOMPARE(run.lastState(QStringLiteral("P_01_index")), CRASHED);
    const QStringList refusals = messages.containing(LOG, QStringLiteral("Refusing to run a stored call of job P: ") + refused);
    QVERIFY2(!refusals.isEmpty(), qPrintable(messages.texts(LOG).join('\n')));
    QVERIFY(!QFileInfo::exists(index));
    QCOMPARE(QDir(job).entryList({QStringLiteral("*.txt"), QStringLiteral("*.ffindex")}, QDir::Files), QStringList());
}

QTEST_MAIN(TestProgramWrites)
#include "tst_programwrites.moc"
