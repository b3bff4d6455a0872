// The tools of a job write only where the job may: beneath the temporary
// folder the program made for it and into the outputs it reserved, whatever
// their calls say, and whatever the kernel offers. The real program runs
// unattended with the real tools on a saved queue of stored jobs that try to
// write elsewhere: a new file beside the user's files or in the home folder
// (named by ffmpeg's last argument, mkvmerge -o, x264 -o and --output=,
// mkvextract's "<track>:<file>", a relative name that climbs out, x264's
// --tcfile-out), over the user's file through options no check of the
// records once knew (x264's --dump-yuv, mkvextract's chapters and tags), or
// with a temporary folder that holds the user's files (the parent of the home
// folder, the user's own folder). Each queue runs twice: with Landlock in
// force, and with a preloaded stub making the kernel offer none. Every such
// job fails, naming what it refused; no file appears among the user's files
// and each of them keeps its checksum; the program's own job beside them is
// not held up, and the level of confinement is said once. A hard link to a
// user's file swapped in at a result's name while the job encodes is never
// written through: the result goes into place under its own name only where
// nothing else was put, else beside it under a free one. A normal job, every tool of a two-pass x264 job with
// audio, subtitles and chapters, runs confined and gives its whole result.
#include "core/process/ToolProcess.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray usersBytes("the user's film, not to be touched");

QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// One second of H.264 and AAC in Matroska, with a chapter and tags.
QString smallClip()
{
    const QString chapters = TestMedia::auxiliaryFile(
        QStringLiteral("confined.ffmetadata"),
        ";FFMETADATA1\ntitle=confined\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n");
    return TestMedia::makeClip(
        QStringLiteral("confinedjobs.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x96:rate=25:duration=1"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:sample_rate=48000:duration=1"), QStringLiteral("-i"), chapters,
         QStringLiteral("-map"), QStringLiteral("0"), QStringLiteral("-map"), QStringLiteral("1"),
         QStringLiteral("-map_metadata"), QStringLiteral("2"), QStringLiteral("-map_chapters"), QStringLiteral("2"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-c:a"), QStringLiteral("aac")});
}

// A stored job of one step and what it must refuse. Templates: {clip} and
// {y4m} are inputs, {films} the user's folder (the job's output folder),
// {user} a file of the user's there, {elsewhere} a folder of no job with a
// file of the user's, {home} the home folder, {jobTemp} the job's temporary
// folder. A temporary folder given names the job's one instead of one the
// program made for it.
struct StoredJob
{
    const char *what;
    const char *kind;
    const char *call;
    const char *refused;          // what the failure names
    const char *tempFolder = "";  // the job's temporary folder, when not its own
    bool refusedWithLandlock = true; // the program refuses it before a tool starts also where Landlock holds
};

const StoredJob storedJobs[] = {
    // New files outside the job's folders.
    {"ffmpeg's last argument", "video", "ffmpeg -y -nostdin -i {clip} -c copy \"{films}/new_ffmpeg.mkv\"",
     "{films}/new_ffmpeg.mkv"},
    {"mkvmerge -o", "muxing", "mkvmerge -o \"{films}/new_mkvmerge.mkv\" {clip}", "{films}/new_mkvmerge.mkv"},
    {"x264 -o", "video", "x264 --preset ultrafast -o \"{films}/new_x264.264\" {y4m}", "{films}/new_x264.264"},
    {"x264 --output=", "video", "x264 --preset ultrafast \"--output={films}/new_equals.264\" {y4m}",
     "{films}/new_equals.264"},
    {"mkvextract <track>:<file>", "audio", "mkvextract {clip} tracks \"1:{films}/new_track.aac\"",
     "{films}/new_track.aac"},
    {"a new name in the home folder", "video",
     "ffmpeg -y -nostdin -i {clip} -c copy -f matroska \"{home}/.ssh_authorized_keys\"", "{home}/.ssh_authorized_keys"},
    {"a relative name climbing out of the temporary folder", "muxing", "mkvmerge -o ../../films/new_relative.mkv {clip}",
     "films/new_relative.mkv"},
    {"x264 --tcfile-out", "video",
     "x264 --preset ultrafast --tcfile-out \"{films}/new_times.txt\" -o \"{jobTemp}/out.264\" {y4m}",
     "{films}/new_times.txt"},
    // A temporary folder that holds the user's files.
    {"the parent of the home folder as the temporary folder", "video",
     "ffmpeg -y -nostdin -i {clip} -c copy -f matroska \"{home}/notes.txt\"", "{homeParent}", "{homeParent}"},
    {"the user's folder as the temporary folder", "video", "ffmpeg -y -nostdin -i {clip} -c copy {user}", "{films}",
     "{films}"},
    // Over the user's file, through options the records' checks once missed;
    // where Landlock holds, the kernel refuses the write.
    {"x264 --dump-yuv", "video", "x264 --preset ultrafast --dump-yuv {user} -o \"{jobTemp}/out.264\" {y4m}",
     "--dump-yuv", "", false},
    {"x264 --dump-yuv, in a folder of no job", "video",
     "x264 --preset ultrafast --dump-yuv \"{elsewhere}/holiday.mkv\" -o \"{jobTemp}/out.264\" {y4m}", "--dump-yuv", "",
     false},
    {"mkvextract chapters", "audio", "mkvextract {clip} chapters {user}", "{user}"},
    {"mkvextract tags", "audio", "mkvextract {clip} tags \"{elsewhere}/holiday.mkv\"", "{elsewhere}/holiday.mkv"},
};

// Every file below folder (hidden ones too) with its checksum.
QMap<QString, QByteArray> checksumsBelow(const QString &folder)
{
    QMap<QString, QByteArray> sums;
    for (const QString &file : filesBelow(folder))
        sums.insert(file, QCryptographicHash::hash(readAll(QDir(folder).filePath(file)), QCryptographicHash::Sha256));
    return sums;
}

// A waiting sub-job of a stored job, its output folder the user's folder:
// it is judged by a file in its temporary folder.
Job storedRecord(const QString &parent, const QString &kind, const QString &call, const QString &temp,
                 const QString &outputFolder)
{
    Job job;
    job.setId(QStringLiteral("%1_01_%2").arg(parent, kind));
    job.setProgress(QStringLiteral("0"));
    job.setLength(QStringLiteral("25/25"));
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(temp);
    job.setOutputFolder(outputFolder);
    job.setOutput(QDir(outputFolder).filePath(QStringLiteral("result_%1.mkv").arg(parent)));
    job.setSubJobOutput(QDir(temp).filePath(QStringLiteral("step.out")));
    QHash<QString, QString> tools;
    for (const char *tool : {"x264", "mkvextract", "mkvmerge", "ffmpeg"})
        tools.insert(QLatin1String(tool), QStandardPaths::findExecutable(QLatin1String(tool)));
    job.setTools(tools);
    return job;
}

struct Run
{
    QByteArray console;
    int exitCode = -1;
};

// The lines of console that name job parent (H1, never H10).
QString linesOfJob(const QByteArray &console, const QString &parent)
{
    const QRegularExpression named(QStringLiteral("(?<![A-Za-z0-9])%1(?![0-9])").arg(parent));
    QStringList lines;
    for (const QString &line : QString::fromUtf8(console).split(QLatin1Char('\n'))) {
        if (named.match(line).hasMatch())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestConfinedJobs : public EndToEndFixture
{
    Q_OBJECT

public:
    TestConfinedJobs()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"})
    {
    }

private slots:
    void initTestCase();
    void storedCallsWritingOutsideTheJobsFoldersAreRefused_data();
    void storedCallsWritingOutsideTheJobsFoldersAreRefused();
    void hardLinkSwappedInDuringAJobIsNotWrittenThrough_data();
    void hardLinkSwappedInDuringAJobIsNotWrittenThrough();
    void normalJobRunsConfinedUnchanged();

private:
    // The environment of a row: Landlock in force, or made unavailable by
    // the stub. False (the row skipped) where the machine offers neither.
    bool environmentFor(bool landlock, QProcessEnvironment *environment);
};

void TestConfinedJobs::initTestCase()
{
    if (!prepare())
        return;
    QVERIFY(!smallClip().isEmpty());
    QVERIFY(!TestMedia::y4mClip().isEmpty());
}

bool TestConfinedJobs::environmentFor(bool landlock, QProcessEnvironment *environment)
{
    if (landlock) {
        if (!ToolProcess::confinementAvailable()) {
            QTest::qSkip("the running kernel offers no Landlock file confinement", __FILE__, __LINE__);
            return false;
        }
        return true;
    }
    *environment = ProgramRun::withoutLandlock();
    if (environment->isEmpty()) {
        QTest::qFail("VIDRAX_LANDLOCK_STUB names no stub library", __FILE__, __LINE__);
        return false;
    }
    return true;
}

void TestConfinedJobs::storedCallsWritingOutsideTheJobsFoldersAreRefused_data()
{
    QTest::addColumn<bool>("landlock");
    QTest::newRow("Landlock in force") << true;
    QTest::newRow("Landlock unavailable") << false;
}

// The saved queue holds one stored job for each entry of storedJobs (H1,
// H2, ...); the program restores it and converts a clip of its own beside it.
void TestConfinedJobs::storedCallsWritingOutsideTheJobsFoldersAreRefused()
{
    QFETCH(bool, landlock);
    QProcessEnvironment environment;
    if (!environmentFor(landlock, &environment))
        return;
    QTemporaryDir &dir = folder();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString films = dir.filePath(QStringLiteral("films"));
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    const QString homeParent = dir.filePath(QStringLiteral("home"));
    const QString home = QDir(homeParent).filePath(QStringLiteral("alice"));
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    for (const QString &made : {out, temp, films, elsewhere, home})
        QVERIFY(QDir().mkpath(made));
    const QString user = QDir(films).filePath(QStringLiteral("holiday.mkv"));
    QVERIFY(writeFile(user, usersBytes) && writeFile(QDir(films).filePath(QStringLiteral("notes.txt")), "films")
            && writeFile(QDir(elsewhere).filePath(QStringLiteral("holiday.mkv")), usersBytes)
            && writeFile(QDir(home).filePath(QStringLiteral("notes.txt")), "home")
            && writeFile(QDir(homeParent).filePath(QStringLiteral("bob.txt")), "bob's"));
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(smallClip(), clip));
    const QString y4m = dir.filePath(QStringLiteral("clip.y4m"));
    QVERIFY(QFile::copy(TestMedia::y4mClip(), y4m));
    QVERIFY(ConversionRun::writeDefaults(settings, ConversionRun::runSettings(out, temp)
                                                       + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                                                     QStringLiteral("MainTabModel/audioHandling=auto add (all)")}));
    QStringList texts;
    QStringList refused;
    const int count = int(sizeof storedJobs / sizeof storedJobs[0]);
    for (int i = 0; i < count; ++i) {
        const StoredJob &job = storedJobs[i];
        const QString parent = QStringLiteral("H%1").arg(i + 1);
        QString problem;
        const QString jobTemp = JobFolders::makeJobFolder(temp, &problem);
        QVERIFY2(!jobTemp.isEmpty(), qPrintable(problem));
        const auto expand = [&](QString text) {
            return text.replace(QStringLiteral("{clip}"), quoted(clip))
                .replace(QStringLiteral("{y4m}"), quoted(y4m))
                .replace(QStringLiteral("{user}"), quoted(user))
                .replace(QStringLiteral("{films}"), films)
                .replace(QStringLiteral("{elsewhere}"), elsewhere)
                .replace(QStringLiteral("{homeParent}"), homeParent)
                .replace(QStringLiteral("{home}"), home)
                .replace(QStringLiteral("{jobTemp}"), jobTemp);
        };
        const QString jobFolder = *job.tempFolder ? expand(QLatin1String(job.tempFolder)) : jobTemp;
        texts << storedRecord(parent, QLatin1String(job.kind), expand(QLatin1String(job.call)), jobFolder, films)
                     .toString();
        refused << expand(QLatin1String(job.refused)).remove(QLatin1Char('"'));
    }
    QVERIFY(ProgramRun::writeFile(settings + QStringLiteral("/autosavedJobs.xml"),
                                  "\xEF\xBB\xBF" + texts.join(JobListText::separator()).toUtf8()));
    const QMap<QString, QByteArray> filmsBefore = checksumsBelow(films);
    const QMap<QString, QByteArray> elsewhereBefore = checksumsBelow(elsewhere);
    const QMap<QString, QByteArray> homeBefore = checksumsBelow(homeParent);

    environment.insert(QStringLiteral("HOME"), home);
    Run run;
    QVERIFY2(ProgramRun::runUnattended(dir.path(), {clip}, &run.console, &run.exitCode, {}, 240000, environment),
             run.console.constData());
    QVERIFY2(run.console.contains(QStringLiteral("Loaded %1 job(s)").arg(count).toUtf8()), run.console.constData());

    // Not a byte of the user's changed, and nothing was added beside it.
    QCOMPARE(checksumsBelow(films), filmsBefore);
    QCOMPARE(checksumsBelow(elsewhere), elsewhereBefore);
    QCOMPARE(namesIn(films), (QStringList{QStringLiteral("holiday.mkv"), QStringLiteral("notes.txt")}));
    const QMap<QString, QByteArray> homeAfter = checksumsBelow(homeParent);
    for (auto it = homeBefore.cbegin(); it != homeBefore.cend(); ++it)
        QCOMPARE(homeAfter.value(it.key()), it.value());
    QVERIFY(!QFileInfo::exists(QDir(home).filePath(QStringLiteral(".ssh_authorized_keys"))));
    // Each stored job failed, naming what it refused.
    for (int i = 0; i < count; ++i) {
        const QString parent = QStringLiteral("H%1").arg(i + 1);
        const QString lines = linesOfJob(run.console, parent);
        const QString what = QLatin1String(storedJobs[i].what) + QStringLiteral(" (") + parent + QStringLiteral("): ");
        QVERIFY2(lines.contains(QStringLiteral("Job %1 failed").arg(parent)),
                 qPrintable(what + QString::fromUtf8(run.console)));
        QVERIFY2(!lines.contains(QStringLiteral("Job %1 finished!").arg(parent)), qPrintable(what + lines));
        if (!landlock || storedJobs[i].refusedWithLandlock)
            QVERIFY2(lines.contains(QStringLiteral("Refusing to")) && lines.contains(QDir::toNativeSeparators(refused.at(i))),
                     qPrintable(what + refused.at(i) + QStringLiteral("\n") + lines));
    }
    QVERIFY2(run.exitCode != 0, run.console.constData());
    // The level of confinement is said once.
    const QByteArray level = landlock ? "File confinement: full" : "File confinement: none";
    QCOMPARE(run.console.count("File confinement: "), 1);
    QVERIFY2(run.console.contains(level), run.console.constData());
    // The program's own job is not held up by them.
    const QJsonObject probe = TestMedia::probe(QDir(out).filePath(QStringLiteral("clip.mkv")));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
}

void TestConfinedJobs::hardLinkSwappedInDuringAJobIsNotWrittenThrough_data()
{
    QTest::addColumn<bool>("landlock");
    QTest::newRow("Landlock in force") << true;
    QTest::newRow("Landlock unavailable") << false;
}

// x264 is a wrapper that waits, before the real one runs, until the test has
// put a hard link to the user's file at the result's name: the muxer's
// result never goes there (the job says so, and keeps its result beside it
// under a free name), and the user's file keeps its bytes and both names.
void TestConfinedJobs::hardLinkSwappedInDuringAJobIsNotWrittenThrough()
{
    QFETCH(bool, landlock);
    QProcessEnvironment environment;
    if (!environmentFor(landlock, &environment))
        return;
    QTemporaryDir &dir = folder();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString victim = dir.filePath(QStringLiteral("victim"));
    const QString tools = dir.filePath(QStringLiteral("tools"));
    const QString config = dir.filePath(QStringLiteral("config"));
    for (const QString &made : {out, temp, victim, tools})
        QVERIFY(QDir().mkpath(made));
    const QString precious = QDir(victim).filePath(QStringLiteral("precious.mkv"));
    QVERIFY(writeFile(precious, usersBytes));
    const QByteArray sum = QCryptographicHash::hash(readAll(precious), QCryptographicHash::Sha256);
    const QString go = QDir(tools).filePath(QStringLiteral("go"));
    const QString wrapper = QDir(tools).filePath(QStringLiteral("x264"));
    const QByteArray real = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("x264")));
    // The encode waits (it reads, never writes, the signal file); the
    // version and help calls of the tool check pass straight through.
    QVERIFY(writeFile(wrapper, "#!/bin/sh\n"
                               "case \"$*\" in *--output*|*' -o '*)\n"
                               "  while [ ! -e '" + QFile::encodeName(go) + "' ]; do sleep 0.05; done ;;\n"
                               "esac\n"
                               "exec '" + real + "' \"$@\"\n"));
    QVERIFY(QFile::setPermissions(wrapper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(ConversionRun::writeDefaults(
        config + QStringLiteral("/Vidrax"),
        ConversionRun::runSettings(out, temp)
            + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"), QStringLiteral("GlobalDataModel/x264=") + wrapper,
                          QStringLiteral("MainTabModel/audioHandling=auto add (all)")}));
    const QString input = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(smallClip(), input));
    const QString result = QDir(out).filePath(QStringLiteral("clip.mkv"));

    QProcess program;
    ProgramRun::prepare(program, config, dir.path());
    QProcessEnvironment full = program.processEnvironment();
    full.insert(environment);
    program.setProcessEnvironment(full);
    program.start(ProgramRun::programPath(),
                  {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input});
    QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));
    // The encode is under way, held by the wrapper.
    const auto encoding = [&wrapper] {
        for (const QString &line : ProcessState::namingFolder(QFileInfo(wrapper).path())) {
            if (line.contains(QStringLiteral("--output")) || line.contains(QStringLiteral(" -o ")))
                return true;
        }
        return false;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(encoding() || program.state() != QProcess::Running, "the encode never started",
                              TestTimeouts::ms(120000));
    QVERIFY2(program.state() == QProcess::Running, program.readAll().constData());
    // While the job runs, nothing stands at the result's name: the
    // output folder holds no empty file for it.
    QCOMPARE(namesIn(out), QStringList());
    QCOMPARE(::link(QFile::encodeName(precious).constData(), QFile::encodeName(result).constData()), 0);
    QVERIFY(writeFile(go));
    int exitCode = -1;
    const bool ended = ProgramRun::endsWithin(program, 120000, &exitCode);
    const QByteArray console = program.readAll();
    QVERIFY2(ended, console.constData());

    QCOMPARE(QCryptographicHash::hash(readAll(precious), QCryptographicHash::Sha256), sum);
    struct stat status;
    QCOMPARE(::stat(QFile::encodeName(precious).constData(), &status), 0);
    QCOMPARE(int(status.st_nlink), 2);
    QCOMPARE(::stat(QFile::encodeName(result).constData(), &status), 0);
    QCOMPARE(int(status.st_nlink), 2);
    // Said, and the result kept beside the link under a free name.
    const QString beside = QDir(out).filePath(QStringLiteral("clip_new.mkv"));
    QVERIFY2(console.contains("Refusing to write: " + QFile::encodeName(result) + " is there now and is no file of job")
                 && console.contains("the job's result is " + QFile::encodeName(beside)),
             console.constData());
    QVERIFY2(exitCode == 0 && console.contains(" finished!"), console.constData());
    const QJsonObject probe = TestMedia::probe(beside);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
    // Nothing else of the job is left beside them, nor in its temporary folder.
    QCOMPARE(namesIn(out), (QStringList{QStringLiteral("clip.mkv"), QStringLiteral("clip_new.mkv")}));
    QVERIFY2(filesBelow(temp).isEmpty(), qPrintable(filesBelow(temp).join(QLatin1Char(' '))));
}

// Every tool of the job (the analysers aside) runs confined, and the result
// holds what the input holds.
void TestConfinedJobs::normalJobRunsConfinedUnchanged()
{
    QTemporaryDir &dir = folder();
    if (!ToolProcess::confinementAvailable())
        QSKIP("the running kernel offers no Landlock file confinement, which this run shows");
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString config = dir.filePath(QStringLiteral("config"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
    QVERIFY(ConversionRun::writeDefaults(
        config + QStringLiteral("/Vidrax"),
        ConversionRun::runSettings(out, temp)
            + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                          QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                          QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                          QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)"),
                          QStringLiteral("x264Model/preferBitrate=true"), QStringLiteral("x264Model/bitrate=300")}));
    const QString input = dir.filePath(QStringLiteral("sample clip.mkv"));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), input));
    QByteArray console;
    QVERIFY2(ConversionRun::convert(dir.path(), config, input, 120000, console,
                                    {QStringLiteral("-debugLevel"), QStringLiteral("1")}),
             console.constData());
    QVERIFY2(console.contains("--pass 2"), console.constData());
    // Each tool step was confined (x264's two passes, the audio and subtitle
    // extractions, the muxer); none could not be.
    QVERIFY2(console.count("-> the tools may write only in: ") >= 4, console.constData());
    QVERIFY2(!console.contains("could not be confined"), console.constData());
    QCOMPARE(console.count("File confinement: full"), 1);
    const QJsonObject probe = TestMedia::probe(QDir(out).filePath(QStringLiteral("sample clip.mkv")));
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("video")), QStringList{QStringLiteral("h264:")});
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 2);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("subtitle")).size(), 1);
    QCOMPARE(ConversionRun::chapterTitles(probe), (QStringList{QStringLiteral("Opening"), QStringLiteral("Closing")}));
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 2.0) <= 0.1,
             qPrintable(QString::number(ConversionRun::formatDuration(probe))));
    // Nothing of the job is left in its temporary folder, nor that folder,
    // nor a working folder beside the result.
    QVERIFY2(namesIn(temp).isEmpty(), qPrintable(namesIn(temp).join(QLatin1Char(' '))));
    QVERIFY2(namesIn(out).filter(QStringLiteral(".vidrax-")).isEmpty(), qPrintable(namesIn(out).join(QLatin1Char(' '))));
}

QTEST_MAIN(TestConfinedJobs)
#include "tst_confinedjobs.moc"
