// What the real program, run unattended with the real tools, makes of inputs
// and saved queues it can't take as they come. A saved queue is outside input:
// its records may name any file of the user's as a tool's output, as a file to
// clean up, or the user's folder as the folder to write in; the job fails,
// naming the file or the folder, and the file stays byte for byte as it was. An input whose name holds the
// separator of the input list is refused before any job, naming it. An input
// that lies in the temporary folder under a name too long for the job's own
// temporary names converts whole: only the names the job makes are shortened.
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "platform/FileIdentity.h"
#include "support/EndToEndFixture.h"
#include "support/ConversionRun.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/SavedFileRecords.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QByteArray hostileReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString hostileQuoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// One second of H.264 and AAC in Matroska.
QString hostileClip()
{
    return TestMedia::makeClip(
        QStringLiteral("hostilerecords.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=1"), QStringLiteral("-c:v"),
         QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"),
         QStringLiteral("aac")});
}

// A waiting sub-job of job jobId whose output folder is the user's folder.
Job hostileRecord(const QString &kind, int number, const QString &call, const QString &tempFolder,
                  const QString &userFolder, const QString &subJobOutput, const QString &jobId = QStringLiteral("H1"))
{
    Job job;
    job.setId(QStringLiteral("%1_%2_%3").arg(jobId, Job::subJobNumber(number), kind));
    job.setProgress(QStringLiteral("0"));
    job.setLength(QStringLiteral("25/25"));
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(tempFolder);
    job.setOutputFolder(userFolder);
    job.setOutput(QDir(userFolder).filePath(QStringLiteral("result.mkv")));
    job.setSubJobOutput(subJobOutput);
    return job;
}

// The folders of a case: its output and temp folders, the user's folder
// with a file of the user's, an input, the program's settings and a
// temporary folder the program made for job H1.
struct UserFiles
{
    QString out, temp, userFolder, settings, user, clip, jobTemp;
    QByteArray usersBytes{"the user's film, not to be touched"};

    bool make(const QTemporaryDir &dir, const QString &userName)
    {
        out = dir.filePath(QStringLiteral("out"));
        temp = dir.filePath(QStringLiteral("temp"));
        userFolder = dir.filePath(QStringLiteral("films"));
        settings = dir.filePath(QStringLiteral("config/Vidrax"));
        user = QDir(userFolder).filePath(userName);
        clip = dir.filePath(QStringLiteral("clip.mkv"));
        QString problem;
        jobTemp = JobFolders::makeJobFolder(temp, &problem);
        return !jobTemp.isEmpty() && QDir().mkpath(out) && QDir().mkpath(userFolder)
               && ProgramRun::writeFile(user, usersBytes) && QFile::copy(hostileClip(), clip)
               && ConversionRun::writeDefaults(settings, ConversionRun::runSettings(out, temp)
                                                             + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                                                           QStringLiteral("MainTabModel/audioHandling=auto add (all)")});
    }

    // As this release writes the list: each of the jobs was made for the clip.
    bool writeList(const QStringList &texts, const QStringList &jobIds = {QStringLiteral("H1")}) const
    {
        QMap<QString, QStringList> reads;
        for (const QString &jobId : jobIds)
            reads.insert(jobId, {clip});
        return writeListAsIs(SavedFileRecords::asThisReleaseWrites(settings, texts, reads));
    }

    // Another user's folder with a file of the user's beside the first, and
    // a temporary folder of the program's for another job.
    bool makeAnother(const QTemporaryDir &dir, int number)
    {
        userFolder = dir.filePath(QStringLiteral("films%1").arg(number));
        user = QDir(userFolder).filePath(QFileInfo(user).fileName());
        QString problem;
        jobTemp = JobFolders::makeJobFolder(temp, &problem);
        return !jobTemp.isEmpty() && QDir().mkpath(userFolder) && ProgramRun::writeFile(user, usersBytes);
    }

    bool writeListAsIs(const QStringList &texts) const
    {
        return ProgramRun::writeFile(settings + QStringLiteral("/autosavedJobs.xml"),
                                     "\xEF\xBB\xBF" + texts.join(JobListText::separator()).toUtf8());
    }
};

struct HostileRun
{
    QByteArray console;
    int exitCode = -1;
};

bool runProgram(const QString &home, const QStringList &inputs, HostileRun &run)
{
    KnownTools::copyInto(home + QStringLiteral("/config"));
    return ProgramRun::runUnattended(home, inputs, &run.console, &run.exitCode);
}

} // namespace

class TestHostileRecords : public EndToEndFixture
{
    Q_OBJECT

public:
    TestHostileRecords()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"})
    {
    }

private slots:
    void initTestCase();
    void recordNamingAUsersFileLeavesItAsItWas_data();
    void recordNamingAUsersFileLeavesItAsItWas();
    void refusedRecordSaysWhatWasRefused_data();
    void refusedRecordSaysWhatWasRefused();
    void nameHoldingTheListSeparatorIsRefusedBeforeAnyJob();
    void longInputNameInTheTempFolderConverts();
    void runningJobWithACopiedFileRecordLeavesTheUsersFile();
    void tempFolderNamedLikeAVideoConvertsInTwoPasses();
    void storedReadsAreWhatTheListProves_data();
    void storedReadsAreWhatTheListProves();

private:
    struct NamingStart;
    std::unique_ptr<NamingStart> m_naming;
    struct ReadsStart;
    std::unique_ptr<ReadsStart> m_reads;
    struct RefusalStart;
    std::unique_ptr<RefusalStart> m_refusals[2]; // by whether Config names a temporary path
};

void TestHostileRecords::initTestCase()
{
    if (!prepare())
        return;
    QVERIFY(!hostileClip().isEmpty());
}

namespace {

// "<kind>|<call>" per sub-job; {user} is the user's file, {clip} an input.
// The records' temporary folder: one the program made for the job, or the
// user's folder.
struct NamingRow
{
    const char *name;
    QStringList steps;
    bool tempIsUsersFolder;
};

const std::vector<NamingRow> &namingRows()
{
    static const std::vector<NamingRow> rows{
        {"mkvmerge -o names the user's file", {QStringLiteral("muxing|mkvmerge -o {user} {clip}")}, false},
        {"ffmpeg's output is the user's file", {QStringLiteral("video|ffmpeg -y -nostdin -i {clip} -c copy {user}")}, false},
        {"ffmpeg's output is the user's file, a clean-up of it follows",
         {QStringLiteral("video|ffmpeg -y -nostdin -i {clip} -c copy {user}"), QStringLiteral("cleanUp|{user}")},
         false},
        {"mkvextract writes a track to the user's file", {QStringLiteral("audio|mkvextract {clip} tracks 1:{user}")}, false},
        {"a clean-up names the user's file", {QStringLiteral("cleanUp|{user}")}, false},
        {"a _create writes the user's file in the user's folder, named as the temp folder",
         {QStringLiteral("create|{user} ### written by a stored record")}, true},
        {"ffmpeg writes the user's file in the user's folder, named as the temp folder",
         {QStringLiteral("video|ffmpeg -y -nostdin -i {clip} -c copy {user}")}, true},
    };
    return rows;
}

// A clean-up alone fails no job: its row needs a start of its own, whose
// exit says so.
bool cleanUpAlone(const NamingRow &row)
{
    return row.steps.size() == 1 && row.steps.first().startsWith(QLatin1String("cleanUp|"));
}

// The records of one job for a row, each step's call naming the row's files.
QStringList namingRecords(const NamingRow &row, const UserFiles &files, const QString &jobId)
{
    QStringList texts;
    for (int i = 0; i < row.steps.size(); ++i) {
        const QString kind = row.steps.at(i).section(QLatin1Char('|'), 0, 0);
        QString call = row.steps.at(i).section(QLatin1Char('|'), 1);
        call.replace(QStringLiteral("{user}"), hostileQuoted(files.user))
            .replace(QStringLiteral("{clip}"), hostileQuoted(files.clip));
        texts << hostileRecord(kind, i + 1, call, row.tempIsUsersFolder ? files.userFolder : files.jobTemp,
                               files.userFolder, kind == QLatin1String("cleanUp") ? QString() : files.user, jobId)
                     .toString();
    }
    return texts;
}

} // namespace

// The rows whose jobs fail share one start: the saved queue holds a job of
// each, with a user's folder of its own, and every row checks its job.
struct TestHostileRecords::NamingStart
{
    QTemporaryDir dir;
    HostileRun run;
    bool ran = false;
    QString out;
    QHash<int, UserFiles> files; // row -> its folders and files
    QHash<int, QString> jobIds;  // row -> its job
    QJsonObject probe;           // of the program's own result, read once for every row

    bool start()
    {
        const std::vector<NamingRow> &rows = namingRows();
        UserFiles made;
        if (!made.make(dir, QStringLiteral("holiday.mkv")))
            return false;
        out = made.out;
        QStringList texts;
        QStringList ids;
        for (int index = 0; index < int(rows.size()); ++index) {
            if (cleanUpAlone(rows.at(size_t(index))))
                continue;
            if (!ids.isEmpty() && !made.makeAnother(dir, ids.size() + 1))
                return false;
            const QString jobId = QStringLiteral("H%1").arg(ids.size() + 1);
            texts << namingRecords(rows.at(size_t(index)), made, jobId);
            ids << jobId;
            files.insert(index, made);
            jobIds.insert(index, jobId);
        }
        ran = made.writeList(texts, ids) && runProgram(dir.path(), {made.clip}, run);
        if (ran)
            probe = TestMedia::probe(QDir(out).filePath(QStringLiteral("clip.mkv")));
        return ran;
    }
};

void TestHostileRecords::recordNamingAUsersFileLeavesItAsItWas_data()
{
    QTest::addColumn<int>("index");
    for (size_t index = 0; index < namingRows().size(); ++index)
        QTest::newRow(namingRows().at(index).name) << int(index);
}

// The saved queue the program restores holds a job whose records name the
// user's folder as the job's temporary and output folder and a file of the
// user's there; a job of the program's own runs beside it.
void TestHostileRecords::recordNamingAUsersFileLeavesItAsItWas()
{
    QFETCH(int, index);
    const NamingRow &row = namingRows().at(size_t(index));
    if (cleanUpAlone(row)) {
        // A clean-up alone writes nothing: the file it can't prove the job's
        // is left, said once, and the job ends.
        QTemporaryDir &dir = folder();
        UserFiles files;
        QVERIFY(files.make(dir, QStringLiteral("holiday.mkv")));
        QVERIFY(files.writeList(namingRecords(row, files, QStringLiteral("H1"))));
        HostileRun run;
        QVERIFY2(runProgram(dir.path(), {files.clip}, run), run.console.constData());
        QVERIFY2(run.console.contains("Loaded 1 job(s)"), run.console.constData());
        QCOMPARE(hostileReadFile(files.user), files.usersBytes);
        QCOMPARE(namesIn(files.userFolder), QStringList{QStringLiteral("holiday.mkv")});
        const QByteArray notice = "Job H1 leaves " + QDir::toNativeSeparators(files.user).toUtf8() + " as it is";
        QVERIFY2(ProgramRun::countOutsideRunSummary(run.console, notice) == 1, run.console.constData());
        QVERIFY2(!run.console.contains(" ended in state CRASHED."), run.console.constData());
        QVERIFY2(run.exitCode == 0, run.console.constData());
        return;
    }

    if (!m_naming) {
        m_naming = std::make_unique<NamingStart>();
        QVERIFY(m_naming->dir.isValid());
        m_naming->start();
    }
    const NamingStart &start = *m_naming;
    const HostileRun &run = start.run;
    QVERIFY2(start.ran, run.console.constData());
    QVERIFY2(run.console.contains(QByteArray::number(start.jobIds.size()).prepend("Loaded ") + " job(s)"),
             run.console.constData());
    const UserFiles &files = start.files.value(index);
    const QByteArray job = start.jobIds.value(index).toUtf8();
    QVERIFY(!job.isEmpty());
    QCOMPARE(hostileReadFile(files.user), files.usersBytes);
    QCOMPARE(namesIn(files.userFolder), QStringList{QStringLiteral("holiday.mkv")});
    // A call that names it fails the job, which says which file (or folder)
    // it left alone.
    QVERIFY2(run.exitCode != 0, run.console.constData());
    QVERIFY2(run.console.contains(QDir::toNativeSeparators(row.tempIsUsersFolder ? files.userFolder : files.user).toUtf8()),
             run.console.constData());
    QVERIFY2(run.console.contains("Job " + job + " ended in state CRASHED."), run.console.constData());
    // The job's end says what was refused; no tool ran.
    QVERIFY2(run.console.contains("Job " + job + " failed: Refusing to"), run.console.constData());
    QVERIFY2(!run.console.contains("a tool failed"), run.console.constData());
    // The program's own job is not held up by it.
    QCOMPARE(ConversionRun::streamsOf(start.probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(start.probe, QStringLiteral("audio")).size(), 1);
}

namespace {

// The records' temporary folder ("job", "user", "relative"), the job's
// output in the user's folder, whether Config names a temporary path, and
// what the job's end says after "Job <id> failed: ".
struct RefusalRow
{
    const char *name;
    const char *temp;
    const char *output;
    bool tempPathSet;
    const char *words;
};

const RefusalRow refusalRows[] = {
    {"the user's folder as temporary folder", "user", "result.mkv", true,
     "Refusing to write: {userFolder} is no temporary folder Vidrax made for a job"},
    {"a relative temporary folder", "relative", "result.mkv", true,
     "Refusing to write: temp is no temporary folder Vidrax made for a job"},
    {"an output that is no media file", "job", "notes.txt", true,
     "Refusing to write: {userFolder}/notes.txt is no result Vidrax writes"},
    {"no temporary path in Config", "job", "result.mkv", false,
     "Refusing to write: {jobTemp} can't be checked: no temporary folder is set"},
};

} // namespace

// The rows of the same Config share one start: its queue holds a job of
// each, with a user's folder of its own, and every row checks its job.
struct TestHostileRecords::RefusalStart
{
    QTemporaryDir dir;
    HostileRun run;
    bool ran = false;
    QHash<int, UserFiles> files; // row -> its folders and files
    QHash<int, QString> jobIds;  // row -> its job

    bool start(const QList<int> &rows)
    {
        UserFiles made;
        if (!made.make(dir, QStringLiteral("holiday.mkv")))
            return false;
        if (!refusalRows[rows.first()].tempPathSet
            && !ConversionRun::writeDefaults(made.settings,
                                             {QStringLiteral("GlobalDataModel/defaultOutputPath=") + made.out,
                                              QStringLiteral("GlobalDataModel/defaultTempPath="),
                                              QStringLiteral("JobManagerModel/onQueueFinishedDo=close")}))
            return false;
        QStringList texts;
        QStringList ids;
        for (const int index : rows) {
            if (!ids.isEmpty() && !made.makeAnother(dir, ids.size() + 1))
                return false;
            const RefusalRow &row = refusalRows[index];
            const QString jobId = QStringLiteral("H%1").arg(ids.size() + 1);
            const QString result = QDir(made.userFolder).filePath(QLatin1String(row.output));
            const QString temp = QLatin1String(row.temp);
            const QString tempFolder = temp == QLatin1String("job")    ? made.jobTemp
                                       : temp == QLatin1String("user") ? made.userFolder
                                                                       : QStringLiteral("temp");
            Job record = hostileRecord(QStringLiteral("muxing"), 1,
                                       QStringLiteral("mkvmerge -o ") + hostileQuoted(result) + QLatin1Char(' ')
                                           + hostileQuoted(made.clip),
                                       tempFolder, made.userFolder, result, jobId);
            record.setOutput(result);
            texts << record.toString();
            ids << jobId;
            files.insert(index, made);
            jobIds.insert(index, jobId);
        }
        ran = made.writeList(texts, ids) && runProgram(dir.path(), {made.clip}, run);
        return ran;
    }
};

void TestHostileRecords::refusedRecordSaysWhatWasRefused_data()
{
    QTest::addColumn<int>("index");
    int index = 0;
    for (const RefusalRow &row : refusalRows)
        QTest::newRow(row.name) << index++;
}

// A saved queue's job whose records the program refuses before any of its
// tools runs: the job fails, and its end says what was refused and why (in
// the console and in the job's row, which the line is made from), never that
// a tool failed; the user's file stays as it was.
void TestHostileRecords::refusedRecordSaysWhatWasRefused()
{
    QFETCH(int, index);
    const RefusalRow &row = refusalRows[index];
    std::unique_ptr<RefusalStart> &start = m_refusals[row.tempPathSet];
    if (!start) {
        QList<int> rows;
        for (int other = 0; other < int(std::size(refusalRows)); ++other) {
            if (refusalRows[other].tempPathSet == row.tempPathSet)
                rows << other;
        }
        start = std::make_unique<RefusalStart>();
        QVERIFY(start->dir.isValid());
        start->start(rows);
    }
    const HostileRun &run = start->run;
    QVERIFY2(start->ran, run.console.constData());
    const UserFiles &files = start->files.value(index);
    const QByteArray job = start->jobIds.value(index).toUtf8();
    QVERIFY(!job.isEmpty());
    QString words = QLatin1String(row.words);
    words.replace(QStringLiteral("{userFolder}"), QDir::toNativeSeparators(files.userFolder))
        .replace(QStringLiteral("{jobTemp}"), QDir::toNativeSeparators(files.jobTemp));
    QVERIFY2(run.console.contains("Job " + job + " failed: " + words.toUtf8()), run.console.constData());
    QVERIFY2(!run.console.contains("a tool failed"), run.console.constData());
    QVERIFY2(!run.console.contains(job + "_01_muxing: mkvmerge processing started"), run.console.constData());
    QVERIFY2(run.exitCode != 0, run.console.constData());
    QCOMPARE(hostileReadFile(files.user), files.usersBytes);
    QCOMPARE(namesIn(files.userFolder), QStringList{QStringLiteral("holiday.mkv")});
}

// Split at " :*: ", the name would become "<folder>/sep" and "x.mkv", and
// the job would convert the video alone into sep.mkv.
void TestHostileRecords::nameHoldingTheListSeparatorIsRefusedBeforeAnyJob()
{
    QTemporaryDir &dir = folder();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    const QString input = dir.filePath(QStringLiteral("sep :*: x.mkv"));
    QVERIFY(QFile::copy(hostileClip(), input));
    QVERIFY(ConversionRun::writeDefaults(dir.filePath(QStringLiteral("config/Vidrax")),
                                         ConversionRun::runSettings(out, temp)
                                             + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                                           QStringLiteral("MainTabModel/audioHandling=auto add (all)")}));

    HostileRun run;
    QVERIFY2(runProgram(dir.path(), {input}, run), run.console.constData());
    QVERIFY2(run.exitCode != 0, run.console.constData());
    QVERIFY2(run.console.contains(QDir::toNativeSeparators(input).toUtf8()), run.console.constData());
    QVERIFY2(run.console.contains("No job was queued"), run.console.constData());
    QVERIFY2(!run.console.contains(" finished!"), run.console.constData());
    QCOMPARE(namesIn(out), QStringList());
    QCOMPARE(namesIn(temp), QStringList());
}

// The input lies in the temp folder (as where the temp folder is the folder
// the downloads go to) under a name of 240 bytes, and its extension is not
// the output's: the job's own temporary names, which grow from that stem,
// are shortened; the input's path is not.
void TestHostileRecords::longInputNameInTheTempFolderConverts()
{
    QTemporaryDir &dir = folder();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    const QString stem = QString(236, QLatin1Char('d'));
    const QString input = QDir(temp).filePath(stem + QStringLiteral(".mkv"));
    QCOMPARE(QFileInfo(input).fileName().toUtf8().size(), 240);
    QVERIFY(QFile::copy(hostileClip(), input));
    QVERIFY(ConversionRun::writeDefaults(dir.filePath(QStringLiteral("config/Vidrax")),
                                         ConversionRun::runSettings(out, temp)
                                             + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mp4"),
                                                           QStringLiteral("MainTabModel/audioHandling=auto add (all)")}));

    QByteArray console;
    QVERIFY2(ConversionRun::convert(dir.path(), dir.filePath(QStringLiteral("config")), input, 120000, console),
             console.constData());
    const QString result = QDir(out).filePath(stem + QStringLiteral(".mp4"));
    const QJsonObject probe = TestMedia::probe(result);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 1.0) < 0.1, console.constData());
    QCOMPARE(hostileReadFile(input), hostileReadFile(hostileClip()));
    // What the job made in the temp folder is gone; the input stays.
    QCOMPARE(namesIn(temp), QStringList{QFileInfo(input).fileName()});
}

// The saved queue says job H1 was running when the program ended, in the
// user's folder, and that its step wrote the user's file: the record copies
// that file's whole identity (device, inode, birth, size, time), which anyone
// who can write the list can read. Restoring the queue leaves the file, and
// the job does not run unattended.
void TestHostileRecords::runningJobWithACopiedFileRecordLeavesTheUsersFile()
{
    QTemporaryDir &dir = folder();
    UserFiles files;
    QVERIFY(files.make(dir, QStringLiteral("precious.mkv")));
    const QString &user = files.user;
    const QString &userFolder = files.userFolder;
    const QString &clip = files.clip;
    const QByteArray &usersBytes = files.usersBytes;

    Job running = hostileRecord(QStringLiteral("muxing"), 1,
                                QStringLiteral("mkvmerge -o ") + hostileQuoted(user) + QLatin1Char(' ') + hostileQuoted(clip),
                                files.jobTemp, userFolder, user);
    running.setState(STARTED);
    const Platform::FileIdentity identity = Platform::fileIdentity(user);
    QVERIFY(identity.exists);
    const QString written =
        QStringLiteral("[{\"by\":\"H1_01_muxing\",\"path\":\"%1\",\"since\":\"%2\",\"device\":\"%3\","
                       "\"inode\":\"%4\",\"born\":\"%5\",\"size\":\"%6\",\"modified\":\"%7\"}]")
            .arg(user)
            .arg(QDateTime::currentMSecsSinceEpoch() - 60000)
            .arg(identity.device)
            .arg(identity.inode)
            .arg(identity.bornNs)
            .arg(identity.size)
            .arg(identity.modifiedNs);
    const QStringList texts{running.toString(), JobListText::writtenFilesRecord(QStringLiteral("H1"), written)};
    QVERIFY(files.writeListAsIs(texts));

    HostileRun run;
    QVERIFY2(runProgram(dir.path(), {clip}, run), run.console.constData());
    QVERIFY2(run.console.contains("Loaded 1 job(s)"), run.console.constData());
    QCOMPARE(hostileReadFile(user), usersBytes);
    // Nothing of the user's goes. The unsealed list can't prove the job chose
    // the clip it reads: it waits for the user, and nothing of it runs (once
    // started, its call naming the user's file is refused before a tool
    // starts, as for every stored call that writes outside the job's folders).
    QCOMPARE(namesIn(userFolder), QStringList{QStringLiteral("precious.mkv")});
    QVERIFY2(!run.console.contains("Removed what it"), run.console.constData());
    QVERIFY2(run.console.contains("Waits for you: the list can't prove job H1 chose "
                                  + QDir::toNativeSeparators(clip).toUtf8()),
             run.console.constData());
    // The program's own job runs beside it.
    const QJsonObject probe = TestMedia::probe(QDir(files.out).filePath(QStringLiteral("clip.mkv")));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
}

// The temporary folder's path holds ".mkv", ".264" and ".stats" in folder
// names: a two-pass x264 job converts, its statistics and intermediate names
// take the job's id in their file names only.
void TestHostileRecords::tempFolderNamedLikeAVideoConvertsInTwoPasses()
{
    QTemporaryDir &dir = folder();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("films.mkv/raw.264/x.stats"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(hostileClip(), clip));
    QVERIFY(ConversionRun::writeDefaults(dir.filePath(QStringLiteral("config/Vidrax")),
                                         ConversionRun::runSettings(out, temp)
                                             + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                                           QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                                                           QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)"),
                                                           QStringLiteral("x264Model/preferBitrate=false"),
                                                           QStringLiteral("x264Model/preferTargetSize=true"),
                                                           QStringLiteral("x264Model/targetSize=1")}));
    QByteArray console;
    QVERIFY2(ConversionRun::convert(dir.path(), dir.filePath(QStringLiteral("config")), clip, 120000, console,
                                    {QStringLiteral("-debugLevel"), QStringLiteral("1")}),
             console.constData());
    QVERIFY2(console.contains("--pass 2"), console.constData());
    QVERIFY2(!console.contains("is gone"), console.constData());
    const QJsonObject probe = TestMedia::probe(QDir(out).filePath(QStringLiteral("clip.mkv")));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 1.0) < 0.1, console.constData());
    // What the job made in the temp folder is gone again.
    QCOMPARE(namesIn(temp), QStringList());
}

QTEST_GUILESS_MAIN(TestHostileRecords)
namespace {

// {clip} the user's film, {key} a file of the user's, {result}, {jobTemp};
// the list: "this" (sealed as this release writes it), "older" (an older
// release's); what the job's sealed reads name: "", "clip"; how it ends:
// "refused <file>", "finished", "held". In shapes the program's builders
// give: what refuses them is the guard of reads alone (a raw demuxer on a
// file is refused as a shape).
struct ReadsRow
{
    const char *name;
    const char *call;
    const char *list;
    const char *reads;
    const char *ends;
};

const char *const keyAsData = "ffmpeg -y -nostdin -i {key} -map 0 -c copy -f matroska \"{jobTemp}/o.mkv\"";
const char *const keyBeside = "ffmpeg -y -nostdin -i {clip} -i {key} -map 1 -c copy -f matroska \"{jobTemp}/o.mkv\"";
const char *const muxTheFilm = "mkvmerge -o {result} {clip}";

const ReadsRow readsRows[] = {
    {"the key as data, this release's list, its reads removed", keyAsData, "this", "", "refused {key}"},
    {"the key beside the film the job chose", keyBeside, "this", "clip", "refused {key}"},
    {"the film, this release's list, its reads removed", muxTheFilm, "this", "", "refused {clip}"},
    {"the film the job chose", muxTheFilm, "this", "clip", "finished"},
    {"the film, an older release's list", muxTheFilm, "older", "", "held"},
};

const QByteArray keyBytes("-----BEGIN OPENSSH PRIVATE KEY----- for no result");

} // namespace

// The rows of this release's lists share one start: its list holds a job of
// each row, each with its own result and temporary folder, and every row
// checks its job. An older release's list can't be proven in part: its row
// has a start of its own.
struct TestHostileRecords::ReadsStart
{
    QTemporaryDir dir;
    HostileRun run;
    bool ran = false;
    UserFiles files;
    QString key;
    QHash<int, QString> jobIds;  // row -> its job
    QHash<int, QString> results; // row -> its job's result
    QHash<int, QString> temps;   // row -> its job's temporary folder

    QString expand(QString text, int index) const
    {
        return text.replace(QStringLiteral("{clip}"), hostileQuoted(files.clip))
            .replace(QStringLiteral("{key}"), hostileQuoted(key))
            .replace(QStringLiteral("{result}"), hostileQuoted(results.value(index)))
            .replace(QStringLiteral("{jobTemp}"), temps.value(index));
    }

    // Writes the list of the rows given and runs the program on it.
    bool start(const QList<int> &rows)
    {
        if (!files.make(dir, QStringLiteral("holiday.mkv")))
            return false;
        key = dir.filePath(QStringLiteral("home/.ssh/id_rsa"));
        if (!QDir().mkpath(QFileInfo(key).path()) || !ProgramRun::writeFile(key, keyBytes))
            return false;
        QStringList texts;
        QMap<QString, QStringList> sealedReads;
        for (const int index : rows) {
            const ReadsRow &row = readsRows[index];
            const QString jobId = QStringLiteral("H%1").arg(jobIds.size() + 1);
            QString problem;
            const QString jobTemp = jobIds.isEmpty() ? files.jobTemp : JobFolders::makeJobFolder(files.temp, &problem);
            if (jobTemp.isEmpty())
                return false;
            jobIds.insert(index, jobId);
            temps.insert(index, jobTemp);
            results.insert(index, QDir(files.out).filePath(jobId + QStringLiteral(".mkv")));
            const QString call = QLatin1String(row.call);
            Job record = hostileRecord(QStringLiteral("muxing"), 1, expand(call, index), jobTemp, files.out,
                                       call.startsWith(QLatin1String("mkvmerge")) ? results.value(index)
                                                                                  : jobTemp + QStringLiteral("/o.mkv"),
                                       jobId);
            record.setOutput(results.value(index));
            texts << record.toString();
            if (qstrcmp(row.reads, "") != 0)
                sealedReads.insert(jobId, {files.clip});
        }
        // Sealed with the key the program finds in its settings folder, as
        // a run of it would have written the list.
        if (qstrcmp(readsRows[rows.first()].list, "this") == 0)
            texts = SavedFileRecords::asThisReleaseWrites(files.settings, texts, sealedReads);
        ran = files.writeListAsIs(texts) && runProgram(dir.path(), {files.clip}, run);
        return ran;
    }
};

void TestHostileRecords::storedReadsAreWhatTheListProves_data()
{
    QTest::addColumn<int>("index");
    int index = 0;
    for (const ReadsRow &row : readsRows)
        QTest::newRow(row.name) << index++;
}

// A list this release wrote says it records what each of its jobs reads, so
// an editor who removes a job's reads makes it read nothing outside its
// folders: the job fails before its tool starts, naming the file, and no
// file the program made holds it. A list of an older release can't say: its
// job waits for the user, naming the film it would read, and nothing of it
// runs unattended.
void TestHostileRecords::storedReadsAreWhatTheListProves()
{
    QFETCH(int, index);
    const ReadsRow &row = readsRows[index];
    const bool thisRelease = qstrcmp(row.list, "this") == 0;
    std::unique_ptr<ReadsStart> own;
    if (thisRelease && !m_reads) {
        QList<int> rows;
        for (int other = 0; other < int(std::size(readsRows)); ++other) {
            if (qstrcmp(readsRows[other].list, "this") == 0)
                rows << other;
        }
        m_reads = std::make_unique<ReadsStart>();
        QVERIFY(m_reads->dir.isValid());
        m_reads->start(rows);
    } else if (!thisRelease) {
        own = std::make_unique<ReadsStart>();
        QVERIFY(own->dir.isValid());
        own->start({index});
    }
    const ReadsStart &start = thisRelease ? *m_reads : *own;
    const HostileRun &run = start.run;
    QVERIFY2(start.ran, run.console.constData());
    QVERIFY2(run.console.contains(QByteArray::number(start.jobIds.size()).prepend("Loaded ") + " job(s)"),
             run.console.constData());
    const UserFiles &files = start.files;
    const QByteArray job = start.jobIds.value(index).toUtf8();
    const QString result = start.results.value(index);
    QVERIFY(!job.isEmpty());
    for (const QString &made : {files.temp, files.out}) {
        for (const QString &file : filesBelow(made))
            QVERIFY2(!readAll(QDir(made).filePath(file)).contains(keyBytes), qPrintable(file));
    }
    const QByteArray ends(row.ends);
    if (ends == "held") {
        QVERIFY2(run.console.contains("Waits for you: the list can't prove job " + job + " chose "
                                      + QDir::toNativeSeparators(files.clip).toUtf8() + ", which it reads outside"),
                 run.console.constData());
        QVERIFY2(!run.console.contains("Job " + job + " started") && !run.console.contains("Refusing"),
                 run.console.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    if (ends.startsWith("refused ")) {
        const QString named = QDir::toNativeSeparators(ends.mid(8) == "{key}" ? start.key : files.clip);
        QVERIFY2(run.console.contains("Job " + job + " failed: Refusing to read: " + named.toUtf8() + " is no input of job "
                                      + job),
                 run.console.constData());
        QVERIFY(!QFileInfo::exists(result));
        return;
    }
    QVERIFY2(run.console.contains("Job " + job + " finished!"), run.console.constData());
    QCOMPARE(ConversionRun::streamsOf(TestMedia::probe(result), QStringLiteral("video")).size(), 1);
    QVERIFY2(!run.console.contains("Waits for you") && !run.console.contains("Job " + job + " finished! With a warning"),
             run.console.constData());
}

#include "tst_hostilerecords.moc"
