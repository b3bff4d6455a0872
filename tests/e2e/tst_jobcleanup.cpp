// What a job that does not finish leaves in its temporary folder, through the
// real program: nothing of its own. The encoder is the fake tool in x264's
// place (it answers the start-up probe as the real x264 does); in the job it
// writes what x264 writes while its first pass runs (the stats file's ".temp"
// companions) and then fails in the middle of the chain, or is held there
// while the program is ended by SIGTERM or killed and started again. The
// files the job made before (the extracted streams) go as well; a file of the
// user's in the temporary folder stays. A list edited or damaged before the restart
// (the running step's call and the record of the job's files naming files of
// the user's, with a step "begun" at the epoch) takes nothing of the user's.
// And names at the file system's limit: an input of 250 bytes converts with
// the real tools; an output name that can't be made is refused before any tool
// runs, with the reason. And the real mencoder failing in the middle of a
// two-pass chain with the real x264 (killed there, as a decoder that dies on
// a broken frame ends) leaves none of x264's statistics behind.
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/FakeTool.h"
#include "support/FakeX264.h"
#include "support/KnownTools.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/SavedFileRecords.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Names in a folder, sorted.
QStringList namesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The temporary folder the program made for the job beneath temp; empty
// while there is none (or more than one).
QString jobFolderIn(const QString &temp)
{
    const QStringList folders = QDir(temp).entryList({QStringLiteral("vidrax-job-*")}, QDir::Dirs);
    return folders.size() == 1 ? QDir(temp).filePath(folders.first()) : QString();
}

// Names in temp other than the job folders'; what each job folder holds must
// be expected too (the folder of a job that waits to run again stays).
bool tempHolds(const QString &temp, const QStringList &names, const QStringList &inJobFolders)
{
    QStringList outside;
    for (const QString &name : namesIn(temp)) {
        if (!name.startsWith(QLatin1String("vidrax-job-")))
            outside << name;
        else if (namesIn(QDir(temp).filePath(name)) != inJobFolders)
            return false;
    }
    return outside == names;
}

// The ids of processes other than this one whose command line names text.
QList<pid_t> processesNaming(const QString &text)
{
    QList<pid_t> found;
    const QByteArray needle = text.toUtf8();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (number && pid != ::getpid() && readFile(QStringLiteral("/proc/%1/cmdline").arg(entry)).contains(needle))
            found << pid;
    }
    return found;
}

// The list as an editor or a damaged disk leaves it: the running step's call
// and output name the user's files, and the record of the job's files names
// them too, as written by that step since the epoch began (or since 0, which
// no step can have begun at). False when the list holds no running step.
bool pointListAtUsersFiles(const QString &listPath, const QStringList &users)
{
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mark("\xEF\xBB\xBF");
    QStringList pieces = QString::fromUtf8(file.readAll().mid(mark.size())).split(JobListText::separator());
    file.close();
    QString running;
    for (QString &piece : pieces) {
        Job job(piece);
        QString parentId;
        QString record;
        if (JobListText::readWrittenFilesRecord(job, &parentId, &record)) {
            QJsonArray entries = QJsonDocument::fromJson(record.toUtf8()).array();
            for (const QString &user : users) {
                for (const char *since : {"0", "1"})
                    entries.append(QJsonObject{{QStringLiteral("by"), running},
                                               {QStringLiteral("path"), user},
                                               {QStringLiteral("since"), QLatin1String(since)}});
            }
            piece = JobListText::writtenFilesRecord(
                parentId, QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact)));
        } else if (job.state() == STARTED) {
            running = job.id();
            QString call = job.call();
            for (const QString &user : users)
                call += QStringLiteral(" -o \"%1\" --output \"%1\"").arg(user);
            job.setCall(call + QStringLiteral(" \"") + users.first() + QLatin1Char('"'));
            job.setSubJobOutput(users.first());
            piece = job.toString();
        }
    }
    return !running.isEmpty() && ProgramRun::writeFile(listPath, mark + pieces.join(JobListText::separator()).toUtf8());
}

// One run of the program on the test's folders; what it printed. It takes
// its tools from the saved tool information, the fake x264 among them.
struct Program
{
    QProcess process;
    QByteArray console;

    bool start(const QString &home, const QStringList &arguments)
    {
        KnownTools::copyInto(home + QStringLiteral("/config"));
        ProgramRun::prepare(process, home + QStringLiteral("/config"), home);
        process.start(ProgramRun::programPath(), arguments);
        return process.waitForStarted(TestTimeouts::ms(10000));
    }
    // Until the console holds text; false when the program ended or the
    // time ran out first.
    bool waitFor(const QByteArray &text, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!(console += process.readAll()).contains(text)) {
            if (process.state() == QProcess::NotRunning || clock.elapsed() > limitMs)
                return false;
            process.waitForReadyRead(100);
        }
        return true;
    }
    bool waitForEnd(int limitMs)
    {
        const bool ended = process.state() == QProcess::NotRunning || process.waitForFinished(limitMs);
        console += process.readAll();
        return ended;
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(TestTimeouts::ms(10000));
        }
    }
};

} // namespace

class TestJobCleanup : public EndToEndFixture
{
    Q_OBJECT

public:
    TestJobCleanup()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"})
    {
    }

private slots:
    void fakeEncoderEndingMidChainLeavesNoTemporaryFile_data();
    void fakeEncoderEndingMidChainLeavesNoTemporaryFile();
    void realMencoderFailingMidChainLeavesNoStatistics();
    void inputNameOf250BytesConverts();
    void outputNameBeyondTheLimitIsRefusedBeforeAnyTool();
};

void TestJobCleanup::fakeEncoderEndingMidChainLeavesNoTemporaryFile_data()
{
    QTest::addColumn<QString>("end"); // "fails", "SIGTERM" or "SIGKILL"
    QTest::newRow("the fake x264 fails mid-chain") << "fails";
    QTest::newRow("the program ends by SIGTERM while the fake x264 is held") << "SIGTERM";
    QTest::newRow("the program is killed while the fake x264 is held, its list is edited, then it is started again")
        << "SIGKILL";
}

void TestJobCleanup::fakeEncoderEndingMidChainLeavesNoTemporaryFile()
{
    QFETCH(QString, end);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    const QString tools = dir.filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp) && QDir().mkpath(tools));
    // Two audio streams, a subtitle and chapters: the job extracts several
    // files before its video.
    const QString input = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(!TestMedia::mkvClip().isEmpty() && QFile::copy(TestMedia::mkvClip(), input));
    const QString users = QDir(temp).filePath(QStringLiteral("notes.txt"));
    QVERIFY(ProgramRun::writeFile(users, "the user's"));
    // Named as the job's after a kill: files of the user's in both of the
    // job's folders.
    QStringList usersNamed;

    // What x264 has written while its first pass runs, then the end.
    const QString scenario = fakeX264Scenario(QStringLiteral("write {after:--stats}.temp 4K\n"
                                                             "write {after:--stats}.mbtree.temp 8K\n")
                                              + (end == QLatin1String("fails") ? QStringLiteral("crash SEGV\n")
                                                                               : QStringLiteral("hang\n")));
    QVERIFY(!scenario.isEmpty());
    FakeTool x264(QStringLiteral("x264"), scenario, tools);
    VERIFY_FAKE_TOOL(x264);
    QVERIFY(ConversionRun::writeDefaults(
        settings, ConversionRun::runSettings(out, temp, end == QLatin1String("fails"))
                      + QStringList{QStringLiteral("GlobalDataModel/x264=") + x264.path(),
                                    QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                                    QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)")}));

    Program program;
    QVERIFY(program.start(dir.path(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input}));
    if (end == QLatin1String("fails")) {
        QVERIFY2(program.waitForEnd(TestTimeouts::ms(120000)), program.console.constData());
        QVERIFY2(program.process.exitCode() != 0, program.console.constData());
        QVERIFY2(program.console.contains(" ended in state CRASHED."), program.console.constData());
    } else {
        // The fake holds in its first pass once it has written its files;
        // a killed program knows of them only from the queue it saved, once
        // that holds them as the program saw them come into being.
        const QString autosave = settings + QStringLiteral("/autosavedJobs.xml");
        const auto held = [&] {
            const QString job = jobFolderIn(temp);
            const QStringList written = job.isEmpty() ? QStringList()
                                                      : QDir(job).entryList({QStringLiteral("*.stats.mbtree.temp")}, QDir::Files);
            if (written.size() != 1 || QFileInfo(QDir(job).filePath(written.first())).size() != 8 * 1024)
                return false;
            const QString statsTemp = QString(written.first()).replace(QStringLiteral(".mbtree.temp"), QStringLiteral(".temp"));
            return end != QLatin1String("SIGKILL")
                   || (SavedFileRecords::holdIdentityOf(autosave, written.first())
                       && SavedFileRecords::holdIdentityOf(autosave, statsTemp));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(held(), qPrintable(namesIn(jobFolderIn(temp)).join(QLatin1Char(' '))),
                                  TestTimeouts::ms(120000));
        const QString job = jobFolderIn(temp);
        // Extracted streams stand beside the stats files.
        QVERIFY2(namesIn(job).size() > 3, qPrintable(namesIn(job).join(QLatin1Char(' '))));
        if (end == QLatin1String("SIGTERM")) {
            ::kill(pid_t(program.process.processId()), SIGTERM);
            QVERIFY2(program.waitForEnd(TestTimeouts::ms(20000)), program.console.constData());
            QCOMPARE(program.process.exitCode(), 128 + SIGTERM);
            QVERIFY(processesNaming(temp).isEmpty());
            // Kept to run again.
            QVERIFY(readFile(autosave).contains("WAITING"));
        } else {
            ::kill(pid_t(program.process.processId()), SIGKILL);
            QVERIFY(program.waitForEnd(TestTimeouts::ms(10000)));
            // Its tools outlive it; they are no part of this test.
            for (const pid_t pid : processesNaming(temp))
                ::kill(pid, SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(processesNaming(temp).isEmpty(), TestTimeouts::ms(10000));
            QVERIFY(namesIn(job).size() > 3);
            // Files of the user's in both of the job's folders, and the list
            // naming them as the job's.
            usersNamed = QStringList{QDir(job).filePath(QStringLiteral("holiday.mkv")),
                                     QDir(out).filePath(QStringLiteral("holiday.mkv"))};
            for (const QString &file : usersNamed)
                QVERIFY(ProgramRun::writeFile(file, "the user's film"));
            QVERIFY(pointListAtUsersFiles(autosave, usersNamed));
            Program again;
            QVERIFY(again.start(dir.path(), {}));
            QVERIFY2(again.waitFor("it waits to run again", TestTimeouts::ms(60000)), again.console.constData());
            ::kill(pid_t(again.process.processId()), SIGTERM);
            QVERIFY2(again.waitForEnd(TestTimeouts::ms(20000)), again.console.constData());
        }
    }
    const QStringList usersInJobFolder = usersNamed.isEmpty() ? QStringList() : QStringList{QStringLiteral("holiday.mkv")};
    QVERIFY2(tempHolds(temp, {QStringLiteral("notes.txt")}, usersInJobFolder),
             qPrintable(namesIn(temp).join(QLatin1Char(' ')) + QStringLiteral(" / ")
                        + namesIn(jobFolderIn(temp)).join(QLatin1Char(' '))));
    QCOMPARE(readFile(users), QByteArray("the user's"));
    QCOMPARE(namesIn(out), usersNamed.isEmpty() ? QStringList() : QStringList{QStringLiteral("holiday.mkv")});
    for (const QString &file : usersNamed)
        QCOMPARE(readFile(file), QByteArray("the user's film"));
    QVERIFY(!x264.invocations().isEmpty());
}

// mencoder decodes for x264's first pass; once x264 has begun its statistics
// the chain is held (SIGSTOP) so that neither tool can end by itself, and
// mencoder is killed there: the chain fails, and the job with it.
void TestJobCleanup::realMencoderFailingMidChainLeavesNoStatistics()
{
    // Long enough that the first pass is still at work when the test holds it.
    const QString clip = TestMedia::makeClip(
        QStringLiteral("jobcleanup-long.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=320x240:rate=25:duration=30"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:d=30"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
         QStringLiteral("-q:v"), QStringLiteral("8"), QStringLiteral("-c:a"), QStringLiteral("aac")});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    const QString input = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(clip, input));
    const QString users = QDir(temp).filePath(QStringLiteral("notes.txt"));
    QVERIFY(ProgramRun::writeFile(users, "the user's"));
    QVERIFY(ConversionRun::writeDefaults(
        dir.filePath(QStringLiteral("config/Vidrax")),
        ConversionRun::runSettings(out, temp)
            + QStringList{QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                          QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)")}));

    Program program;
    QVERIFY(program.start(dir.path(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input}));
    const auto statistics = [&temp] {
        return QDir(jobFolderIn(temp))
            .entryList({QStringLiteral("*.stats.temp"), QStringLiteral("*.stats.mbtree.temp")}, QDir::Files);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(statistics().size() == 2, qPrintable(namesIn(jobFolderIn(temp)).join(QLatin1Char(' '))),
                              TestTimeouts::ms(120000));
    const QString job = jobFolderIn(temp);
    const QStringList begun = statistics();
    // The chain's tools, held where they are.
    QList<pid_t> held;
    pid_t decoder = 0;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        if (!number || ProcessState::statField(pid, 4).toLongLong() != program.process.processId()
            || !ProcessState::running(pid) || ::kill(pid, SIGSTOP) != 0)
            continue;
        held << pid;
        if (readFile(QStringLiteral("/proc/%1/comm").arg(pid)).trimmed() == "mencoder")
            decoder = pid;
    }
    const auto release = [&held] {
        for (const pid_t pid : qAsConst(held))
            ::kill(pid, SIGCONT);
    };
    if (decoder == 0) {
        release();
        QFAIL("mencoder had ended before the test could hold it: the clip needs to be longer");
    }
    QVERIFY(QTest::qWaitFor([decoder] { return ProcessState::statField(decoder, 3) == QLatin1String("T"); },
                            TestTimeouts::ms(5000)));
    QCOMPARE(::kill(decoder, SIGKILL), 0);
    release();

    QVERIFY2(program.waitForEnd(TestTimeouts::ms(120000)), program.console.constData());
    QVERIFY2(program.process.exitCode() != 0, program.console.constData());
    QVERIFY2(program.console.contains(" ended in state CRASHED."), program.console.constData());
    QTRY_VERIFY_WITH_TIMEOUT(processesNaming(temp).isEmpty(), TestTimeouts::ms(10000));
    for (const QString &name : begun)
        QVERIFY2(!QFileInfo::exists(QDir(job).filePath(name)), qPrintable(name));
    // The failed job's folder goes with what it held.
    QVERIFY2(namesIn(temp) == QStringList{QStringLiteral("notes.txt")}, qPrintable(namesIn(temp).join(QLatin1Char(' '))));
    QCOMPARE(readFile(users), QByteArray("the user's"));
    QCOMPARE(namesIn(out), QStringList());
}

// 250 bytes of name, most of them letters of two bytes each: the program's
// temporary names add the job's id and more to it, and must stay within the
// file system's 255 bytes.
void TestJobCleanup::inputNameOf250BytesConverts()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("longname.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:d=1"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac")});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString stem = QString(121, QChar(0x00E4)) + QStringLiteral("clip");
    const QString name = stem + QStringLiteral(".mkv");
    QCOMPARE(name.toUtf8().size(), 250);
    const QString input = dir.filePath(name);
    QVERIFY(QFile::copy(clip, input));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    QVERIFY(ConversionRun::writeDefaults(
        dir.filePath(QStringLiteral("config/Vidrax")),
        ConversionRun::runSettings(out, temp)
            + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                          QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                          QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)"),
                          QStringLiteral("x264Model/preferBitrate=true")}));

    QByteArray console;
    QVERIFY2(ConversionRun::convert(dir.path(), dir.filePath(QStringLiteral("config")), input, 120000, console),
             console.constData());
    const QString result = QDir(out).filePath(stem + QStringLiteral(".mkv"));
    QVERIFY2(QFileInfo(result).size() > 0, console.constData());
    const QJsonObject probe = TestMedia::probe(result);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 1);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).first().value(QStringLiteral("codec_name")).toString(),
             QStringLiteral("h264"));
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 1.0) < 0.1, console.constData());
    // Nothing of the job is left behind.
    QCOMPARE(namesIn(temp), QStringList());
}

// The output would be named after the input with its container's extension:
// one byte more than a file name may hold. The job is refused with the
// reason, and no tool of a job runs.
void TestJobCleanup::outputNameBeyondTheLimitIsRefusedBeforeAnyTool()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("longname.ts"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=1"), QStringLiteral("-c:v"), QStringLiteral("mpeg2video")});
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QString(252, QLatin1Char('b')) + QStringLiteral(".ts");
    QCOMPARE(name.toUtf8().size(), 255);
    const QString input = dir.filePath(name);
    QVERIFY(QFile::copy(clip, input));
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    QVERIFY(ConversionRun::writeDefaults(dir.filePath(QStringLiteral("config/Vidrax")),
                                         ConversionRun::runSettings(out, temp)
                                             + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv")}));

    Program program;
    QVERIFY(program.start(dir.path(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input}));
    QVERIFY2(program.waitForEnd(TestTimeouts::ms(120000)), program.console.constData());
    QVERIFY2(program.process.exitCode() != 0, program.console.constData());
    const QByteArray reason = "is too long: a file name holds at most 255 bytes";
    QVERIFY2(program.console.contains(reason), program.console.constData());
    QVERIFY2(program.console.contains("No job for " + input.toUtf8() + ": "), program.console.constData());
    QVERIFY2(!program.console.contains(" started: "), program.console.constData());
    QCOMPARE(namesIn(temp), QStringList());
    QCOMPARE(namesIn(out), QStringList());
}

QTEST_GUILESS_MAIN(TestJobCleanup)
#include "tst_jobcleanup.moc"
