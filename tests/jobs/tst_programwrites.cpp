// What the program itself writes or removes for a job of a stored list goes
// through the one rule of which files the job owns: a timed-text conversion
// whose stored output is a user's file, and a grabbed timed text (from
// MP4Box, a fake here: Debian lacks it) whose target is one, leave the file
// as it was: in the job's folder the job writes a fresh name instead and says
// so; a name outside the job's folders fails the job, naming the file.
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobHandler.h"
#include "support/FakeTool.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"
#include "ParentJobRun.h"

#include <QDir>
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
    QVERIFY(writeFile(input, "1\n00:00:01,000 --> 00:00:02,000\nhi\n"));
    const QString user = (inJobFolder ? job : elsewhere.path()) + QStringLiteral("/mine.ttxt");
    if (userFileThere)
        QVERIFY(writeFile(user, usersBytes));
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

QTEST_MAIN(TestProgramWrites)
#include "tst_programwrites.moc"
