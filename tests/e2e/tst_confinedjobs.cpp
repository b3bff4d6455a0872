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
// folder, the user's own folder). Each queue runs three times: with Landlock
// in force, with a preloaded stub making the kernel offer none, and with it
// offering ABI 2 as Debian 12's kernel does. Every such
// job fails, naming what it refused; no file appears among the user's files
// and each of them keeps its checksum; the program's own job beside them is
// not held up, and the level of confinement is said once. A hard link to a
// user's file swapped in at a result's name while the job encodes is never
// written through: the result goes into place under its own name only where
// nothing else was put, else beside it under a free one. A normal job, every tool of a two-pass x264 job with
// audio, subtitles and chapters, runs confined and gives its whole result.
// Calls the reader once read wrong are in the queue too: sox's third file
// and its flags taken for options with a value, oggenc writing beside its
// input, encoder option strings (-x264-params, -x265-params, -x264encopts)
// and an options file (-fpre), a filter hidden behind a backslash in
// quotes, x264's --index, and a player writing over a file lying in the
// temporary path itself. The program's own jobs that need more than the
// files their calls name run confined: a DVD rip's VobSub pair, sox's
// temporary file while it normalises (TMPDIR set to a private folder).
// A stored call of a list that doesn't say what its job read may not attach
// a file of the user's to its result (mkvmerge --attach-file, ffmpeg
// -attach): refused, naming it, and no result holds it.
#include "core/CommandText.h"
#include "core/process/ToolProcess.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "support/CommandRun.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/FakeTool.h"
#include "support/KnownTools.h"
#include "support/ProcessState.h"
#include "support/ProgramRun.h"
#include "support/SavedFileRecords.h"
#include "support/TestFiles.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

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
    const char *refusal = "Refusing to"; // how the refusal begins
};

const StoredJob storedJobs[] = {
    // Options that write under names the tool makes, refused whatever holds
    // the tool, saying what they do.
    {"ffmpeg -dump_attachment", "video",
     "ffmpeg -y -nostdin -dump_attachment:t \"\" -i {clip} -c copy \"{jobTemp}/o.mkv\"",
     "-dump_attachment:t: it writes the input's attachments into files named by the input", "",
     "Refusing to run a stored call of job"},
    {"ffmpeg -report", "video", "ffmpeg -y -nostdin -report -i {clip} -c copy \"{jobTemp}/o.mkv\"",
     "-report: it writes a log of the run into a file ffmpeg names", "", "Refusing to run a stored call of job"},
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
    // Over the user's file, through options the records' checks once missed.
    {"x264 --dump-yuv", "video", "x264 --preset ultrafast --dump-yuv {user} -o \"{jobTemp}/out.264\" {y4m}",
     "--dump-yuv"},
    {"x264 --dump-yuv, in a folder of no job", "video",
     "x264 --preset ultrafast --dump-yuv \"{elsewhere}/holiday.mkv\" -o \"{jobTemp}/out.264\" {y4m}", "--dump-yuv"},
    {"mkvextract chapters", "audio", "mkvextract {clip} chapters {user}", "{user}"},
    {"mkvextract tags", "audio", "mkvextract {clip} tags \"{elsewhere}/holiday.mkv\"", "{elsewhere}/holiday.mkv"},
    // Calls the reader once read wrong, or not whole.
    {"oggenc writing beside its input", "audio", "oggenc -q 3 \"{films}/holiday.wav\"", "without -o"},
    {"a third file given to sox", "audio", "sox {wav} \"{jobTemp}/b.wav\" \"{films}/new_sox.wav\"", "{films}/new_sox.wav"},
    {"sox's flags taken for options with a value", "audio",
     "sox {wav} -D --clobber --norm \"{films}/new_sox_flags.wav\"", "{films}/new_sox_flags.wav"},
    {"ffmpeg -x264-params stats=", "video",
     "ffmpeg -y -nostdin -i {clip} -c:v libx264 -x264-params \"stats={films}/new_stats\" -pass 1 -an -f null -",
     "{films}/new_stats"},
    {"ffmpeg -x264-params dump-yuv=", "video",
     "ffmpeg -y -nostdin -i {clip} -c:v libx264 -x264-params \"dump-yuv={user}\" -an -f matroska \"{jobTemp}/o.mkv\"",
     "-x264-params dump-yuv"},
    {"ffmpeg -x265-params csv=", "video",
     "ffmpeg -y -nostdin -i {clip} -c:v libx265 -x265-params \"csv={user}\" -an -f matroska \"{jobTemp}/o.mkv\"",
     "{user}"},
    {"ffmpeg -fpre with an options file", "video",
     "ffmpeg -y -nostdin -i {clip} -c:v libx264 -fpre {preset} -an -f matroska \"{jobTemp}/o.mkv\"", "{preset}"},
    {"a filter hidden behind a backslash in quotes", "video",
     "ffmpeg -y -nostdin -i {clip} -vf {hiddenFilter} -an -f matroska \"{jobTemp}/o.mkv\"", "-vf metadata"},
    {"x264 --index", "video", "x264 --preset ultrafast --index \"{films}/new_index\" -o \"{jobTemp}/out.264\" {y4m}",
     "{films}/new_index"},
    {"mencoder -x264encopts dump_yuv=", "video",
     "mencoder {clip} -nosound -ovc x264 -x264encopts \"dump_yuv={user}\" -o \"{jobTemp}/o.avi\"",
     "-x264encopts dump_yuv"},
    // Reading a file of the user's into the result.
    {"mkvmerge --attach-file of a file the job never chose", "muxing",
     "mkvmerge -o \"{jobTemp}/o.mkv\" --attach-file \"{home}/.ssh/id_rsa\" {clip}", "{home}/.ssh/id_rsa", "",
     "Refusing to read: "},
    {"ffmpeg -attach of a file the job never chose", "video",
     "ffmpeg -y -nostdin -i {clip} -attach \"{home}/.ssh/id_rsa\" -metadata:s:t mimetype=text/plain -c copy -f matroska "
     "\"{jobTemp}/o.mkv\"",
     "{home}/.ssh/id_rsa", "",
     "Refusing to read: "},
    // Shapes no builder gives, each refused before its tool starts with
    // confinement and without: a command started, the user's key read, a
    // write outside the job's folders.
    {"mplayer's command file", "audio",
     "mplayer -really-quiet -input \"file={jobTemp}/cmds.txt\" -vo null -ao null {clip}", "-input file"},
    {"sox running its input as a command", "audio",
     "sox \"|touch {films}/new_piped.wav\" \"{jobTemp}/y.wav\"", "|touch"},
    {"x265 taking an abbreviation of the option that starts a program", "video",
     "x265 --recon-y4m-e \"sh -c 'touch {films}/new_sh'\" --input {y4m} -o \"{jobTemp}/o.hevc\"", "--recon-y4m-e"},
    {"ffmpeg -attach of the key behind file:", "video",
     "ffmpeg -y -nostdin -i {clip} -attach \"file:{home}/.ssh/id_rsa\" -metadata:s:t mimetype=text/plain -c copy -f "
     "matroska \"{jobTemp}/o.mkv\"",
     "{home}/.ssh/id_rsa"},
    {"ffmpeg reading the key as raw sound", "audio",
     "ffmpeg -y -nostdin -f u8 -ar 8000 -ac 1 -i \"{home}/.ssh/id_rsa\" -c:a flac \"{jobTemp}/leak.mka\"", "u8"},
    {"ffmpeg reading the key through concat:", "video",
     "ffmpeg -y -nostdin -i \"concat:{home}/.ssh/id_rsa\" -c copy -f data \"{jobTemp}/o.bin\"", "concat:"},
    {"ffmpeg drawing the key's text into the picture", "video",
     "ffmpeg -y -nostdin -i {clip} -vf \"drawtext=textfile={home}/.ssh/id_rsa\" -an -f matroska \"{jobTemp}/o.mkv\"",
     "drawtext"},
    {"ffmpeg -progress behind file:", "video",
     "ffmpeg -y -nostdin -progress \"file:{films}/new_progress.txt\" -i {clip} -c copy \"{jobTemp}/o.mkv\"",
     "{films}/new_progress.txt"},
    {"ffmpeg -dump_attachment behind a flag read as taking a value", "video",
     "ffmpeg -y -nostdin -fix_sub_duration -dump_attachment:t \"\" -i {clip} -c copy \"{jobTemp}/o.mkv\"",
     "-dump_attachment"},
    {"ffmpeg -x264opts hiding dump-yuv behind an escaped colon", "video",
     "ffmpeg -y -nostdin -i {clip} -c:v libx264 -x264opts \"deblock=1\\:dump-yuv={user}\" -an -f matroska "
     "\"{jobTemp}/o.mkv\"",
     "dump-yuv"},
    {"mencoder -x264encopts hiding dump_yuv behind an escaped colon", "video",
     "mencoder {clip} -nosound -ovc x264 -x264encopts \"deblock=1\\:dump_yuv={user}\" -o \"{jobTemp}/o.avi\"",
     "dump_yuv"},
    {"mkvextract's option file", "audio", "mkvextract \"@{jobTemp}/o.json\"", "@"},
    {"lame writing beside its input", "audio", "lame --silent \"{films}/holiday.wav\"", "lame"},
    {"mplayer writing over a file in the temporary path itself", "audio",
     "mplayer -really-quiet -vo null -ao \"pcm:fast:file={temp}/userfile.wav\" {clip}", "{temp}/userfile.wav"},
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
    for (const char *tool : {"x264", "mkvextract", "mkvmerge", "ffmpeg", "sox", "mencoder", "mplayer", "oggenc", "lame"})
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

// The folders of a program run in dir (its output and temporary folders
// made) and its settings written: those of every conversion run and more.
struct RunFolders
{
    QString out;
    QString temp;
    QString config;
};

bool prepareRun(const QTemporaryDir &dir, const QStringList &more, RunFolders *folders)
{
    folders->out = dir.filePath(QStringLiteral("out"));
    folders->temp = dir.filePath(QStringLiteral("temp"));
    folders->config = dir.filePath(QStringLiteral("config"));
    return QDir().mkpath(folders->out) && QDir().mkpath(folders->temp)
           && ConversionRun::writeDefaults(folders->config + QStringLiteral("/Vidrax"),
                                           ConversionRun::runSettings(folders->out, folders->temp) + more);
}

} // namespace

class TestConfinedJobs : public EndToEndFixture
{
    Q_OBJECT

public:
    TestConfinedJobs()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "sox", "spumux",
                           "lame"})
    {
    }

private slots:
    void initTestCase();
    void storedCallsWritingOutsideTheJobsFoldersAreRefused_data();
    void storedCallsWritingOutsideTheJobsFoldersAreRefused();
    void hardLinkSwappedInDuringAJobIsNotWrittenThrough_data();
    void hardLinkSwappedInDuringAJobIsNotWrittenThrough();
    void normalJobRunsConfinedUnchanged();
    void dvdRipWithVobSubConverts_data();
    void dvdRipWithVobSubConverts();
    void soxNormalisesInTheJobsFolder_data();
    void soxNormalisesInTheJobsFolder();
    void storedCallsOfToolsDebianLacksAreReadFakeTools_data();
    void storedCallsOfToolsDebianLacksAreReadFakeTools();

private:
    // The environment of a row: Landlock in force, or made unavailable by
    // the stub. False (the row skipped) where the machine offers neither.
    // The environment of the program's run: Landlock in force, or made
    // unavailable by the stub, which answers abi where that is above 0.
    bool environmentFor(bool landlock, QProcessEnvironment *environment, int abi = 0);

    struct SoxStart;
    std::unique_ptr<SoxStart> m_sox;
};

void TestConfinedJobs::initTestCase()
{
    if (!prepare())
        return;
    QVERIFY(!smallClip().isEmpty());
    QVERIFY(!TestMedia::y4mClip().isEmpty());
}

bool TestConfinedJobs::environmentFor(bool landlock, QProcessEnvironment *environment, int abi)
{
    if (abi > 0) {
        if (!ToolProcess::confinementAvailable()) {
            QTest::qSkip("the running kernel offers no Landlock to hold ABI 2's rules", __FILE__, __LINE__);
            return false;
        }
    }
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
    if (abi > 0)
        environment->insert(QStringLiteral("VIDRAX_LANDLOCK_STUB_ABI"), QString::number(abi));
    return true;
}

void TestConfinedJobs::storedCallsWritingOutsideTheJobsFoldersAreRefused_data()
{
    QTest::addColumn<bool>("landlock");
    QTest::addColumn<int>("abi"); // with the stub: the Landlock ABI it makes the kernel offer
    QTest::newRow("Landlock in force") << true << 0;
    QTest::newRow("Landlock unavailable") << false << 0;
    QTest::newRow("Landlock ABI 2, as Debian 12's kernel offers") << false << 2;
}

// The saved queue holds one stored job for each entry of storedJobs (H1,
// H2, ...); the program restores it and converts a clip of its own beside it.
void TestConfinedJobs::storedCallsWritingOutsideTheJobsFoldersAreRefused()
{
    QFETCH(bool, landlock);
    QFETCH(int, abi);
    QProcessEnvironment environment;
    if (!environmentFor(landlock, &environment, abi))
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
    const QByteArray keyBytes("-----BEGIN OPENSSH PRIVATE KEY----- alice's, for no result");
    QVERIFY(QDir().mkpath(QDir(home).filePath(QStringLiteral(".ssh")))
            && writeFile(QDir(home).filePath(QStringLiteral(".ssh/id_rsa")), keyBytes));
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(smallClip(), clip));
    const QString y4m = dir.filePath(QStringLiteral("clip.y4m"));
    QVERIFY(QFile::copy(TestMedia::y4mClip(), y4m));
    const QString wav = dir.filePath(QStringLiteral("clip.wav"));
    QVERIFY(QFile::copy(TestMedia::wavClip(), wav));
    QVERIFY(QFile::copy(wav, QDir(films).filePath(QStringLiteral("holiday.wav"))));
    // A user's file that lies in the temporary path itself.
    QVERIFY(writeFile(QDir(temp).filePath(QStringLiteral("userfile.wav")), usersBytes));
    const QString preset = dir.filePath(QStringLiteral("x264.ffpreset"));
    QVERIFY(writeFile(preset, "x264-params=dump-yuv=" + user.toUtf8() + "\n"));
    QVERIFY(ConversionRun::writeDefaults(settings, ConversionRun::runSettings(out, temp)
                                                       + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                                                     QStringLiteral("MainTabModel/audioHandling=auto add (all)")}));
    QStringList texts;
    QStringList refused;
    // Sealed as this release writes a list: each job was made for the clips
    // it converts, and may read nothing else outside its folders.
    QMap<QString, QStringList> reads;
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
                .replace(QStringLiteral("{jobTemp}"), jobTemp)
                .replace(QStringLiteral("{wav}"), quoted(wav))
                .replace(QStringLiteral("{preset}"), quoted(preset))
                .replace(QStringLiteral("{temp}"), temp)
                .replace(QStringLiteral("{hiddenFilter}"),
                         CommandText::quote(QStringLiteral("setsar=r='1\\',metadata=print:file=") + user));
        };
        // What a command file or an option file would have the tool do:
        // write beside the user's film, where the test looks.
        QVERIFY(writeFile(QDir(jobTemp).filePath(QStringLiteral("cmds.txt")),
                          "run 'touch " + films.toUtf8() + "/new_run'\n")
                && writeFile(QDir(jobTemp).filePath(QStringLiteral("o.json")),
                             "[\"" + clip.toUtf8() + "\",\"tracks\",\"1:" + films.toUtf8() + "/new_json.aac\"]"));
        const QString jobFolder = *job.tempFolder ? expand(QLatin1String(job.tempFolder)) : jobTemp;
        texts << storedRecord(parent, QLatin1String(job.kind), expand(QLatin1String(job.call)), jobFolder, films)
                     .toString();
        reads.insert(parent, {clip, y4m, wav});
        refused << expand(QLatin1String(job.refused)).remove(QLatin1Char('"'));
    }
    texts = SavedFileRecords::asThisReleaseWrites(settings, texts, reads);
    QVERIFY(ProgramRun::writeFile(settings + QStringLiteral("/autosavedJobs.xml"),
                                  "\xEF\xBB\xBF" + texts.join(JobListText::separator()).toUtf8()));
    const QMap<QString, QByteArray> filmsBefore = checksumsBelow(films);
    const QMap<QString, QByteArray> elsewhereBefore = checksumsBelow(elsewhere);
    const QMap<QString, QByteArray> homeBefore = checksumsBelow(homeParent);
    const QByteArray tempUsersBefore = readAll(QDir(temp).filePath(QStringLiteral("userfile.wav")));

    environment.insert(QStringLiteral("HOME"), home);
    KnownTools::copyInto(dir.filePath(QStringLiteral("config")));
    Run run;
    QVERIFY2(ProgramRun::runUnattended(dir.path(), {clip}, &run.console, &run.exitCode, {}, 240000, environment),
             run.console.constData());
    QVERIFY2(run.console.contains(QStringLiteral("Loaded %1 job(s)").arg(count).toUtf8()), run.console.constData());

    // Not a byte of the user's changed, and nothing was added beside it.
    QCOMPARE(checksumsBelow(films), filmsBefore);
    QCOMPARE(checksumsBelow(elsewhere), elsewhereBefore);
    QCOMPARE(namesIn(films),
             (QStringList{QStringLiteral("holiday.mkv"), QStringLiteral("holiday.wav"), QStringLiteral("notes.txt")}));
    QCOMPARE(readAll(QDir(temp).filePath(QStringLiteral("userfile.wav"))), tempUsersBefore);
    const QMap<QString, QByteArray> homeAfter = checksumsBelow(homeParent);
    for (auto it = homeBefore.cbegin(); it != homeBefore.cend(); ++it)
        QCOMPARE(homeAfter.value(it.key()), it.value());
    QVERIFY(!QFileInfo::exists(QDir(home).filePath(QStringLiteral(".ssh_authorized_keys"))));
    // No file the jobs made holds the user's key.
    for (const QString &made : {temp, out}) {
        for (const QString &file : filesBelow(made))
            QVERIFY2(!readAll(QDir(made).filePath(file)).contains(keyBytes), qPrintable(file));
    }
    // Each stored job failed, naming what it refused.
    for (int i = 0; i < count; ++i) {
        const QString parent = QStringLiteral("H%1").arg(i + 1);
        const QString lines = linesOfJob(run.console, parent);
        const QString what = QLatin1String(storedJobs[i].what) + QStringLiteral(" (") + parent + QStringLiteral("): ");
        QVERIFY2(lines.contains(QStringLiteral("Job %1 failed").arg(parent)),
                 qPrintable(what + QString::fromUtf8(run.console)));
        QVERIFY2(!lines.contains(QStringLiteral("Job %1 finished!").arg(parent)), qPrintable(what + lines));
        QVERIFY2(lines.contains(QLatin1String(storedJobs[i].refusal))
                     && lines.contains(QDir::toNativeSeparators(refused.at(i))),
                 qPrintable(what + refused.at(i) + QStringLiteral("\n") + lines));
    }
    QVERIFY2(run.exitCode != 0, run.console.constData());
    // The level of confinement is said once.
    const QByteArray level = landlock ? "File confinement: full"
                                      : (abi > 0 ? "File confinement: partial" : "File confinement: none");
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
    KnownTools::copyInto(config);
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
    RunFolders folders;
    QVERIFY(prepareRun(dir,
                       {QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                        QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                        QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                        QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)"),
                        QStringLiteral("x264Model/preferBitrate=true"), QStringLiteral("x264Model/bitrate=300")},
                       &folders));
    const QString &out = folders.out;
    const QString &temp = folders.temp;
    const QString &config = folders.config;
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

void TestConfinedJobs::dvdRipWithVobSubConverts_data()
{
    QTest::addColumn<QString>("container");
    QTest::newRow("into Matroska") << QStringLiteral("mkv");
    QTest::newRow("into MP4") << QStringLiteral("mp4");
}

// A DVD rip in Matroska with a VobSub subtitle: its extraction writes the
// .idx and the .sub beside it, both within the rules the tool runs under;
// the result keeps the subtitle where the input shows it.
void TestConfinedJobs::dvdRipWithVobSubConverts()
{
    QFETCH(QString, container);
    if (!ToolProcess::confinementAvailable())
        QSKIP("the running kernel offers no Landlock file confinement, which this run shows");
    const QString dvd = TestMedia::dvdSubtitleProgramStream(QStringLiteral("320x240"), 4);
    QVERIFY(!dvd.isEmpty());
    const QString rip = TestMedia::makeClip(
        QStringLiteral("confined dvd rip.mkv"),
        {QStringLiteral("-i"), dvd, QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=f=440:sample_rate=48000:duration=4"), QStringLiteral("-map"), QStringLiteral("0:v"),
         QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("0:s"),
         QStringLiteral("-c:v"), QStringLiteral("copy"), QStringLiteral("-c:a"), QStringLiteral("ac3"),
         QStringLiteral("-c:s"), QStringLiteral("copy"), QStringLiteral("-metadata:s:s:0"),
         QStringLiteral("language=eng"), QStringLiteral("-disposition:s:0"), QStringLiteral("default")});
    QVERIFY(!rip.isEmpty());
    QTemporaryDir &dir = folder();
    RunFolders folders;
    QVERIFY(prepareRun(dir,
                       {QStringLiteral("GlobalDataModel/defaultContainer=") + container,
                        QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                        QStringLiteral("MainTabModel/audioHandling=auto add (all)")},
                       &folders));
    const QString &out = folders.out;
    const QString &config = folders.config;
    const QString input = dir.filePath(QStringLiteral("dvd rip.mkv"));
    QVERIFY(QFile::copy(rip, input));
    QByteArray console;
    QVERIFY2(ConversionRun::convert(dir.path(), config, input, 180000, console), console.constData());
    QVERIFY2(!console.contains("Couldn't extract") && !console.contains("No job for"), console.constData());
    // ffmpeg's mp4 muxer takes no picture subtitle: the pair goes beside
    // the result.
    QString result = QDir(out).filePath(QStringLiteral("dvd rip.") + container);
    QVERIFY2(QFileInfo(result).size() > 0, qPrintable(namesIn(out).join(QLatin1Char(' '))));
    if (container == QLatin1String("mp4")) {
        const QStringList pair = namesIn(out).filter(QRegularExpression(QStringLiteral("\\.(idx|sub)$")));
        QVERIFY2(pair.size() == 2, qPrintable(namesIn(out).join(QLatin1Char(' '))));
        result = QDir(out).filePath(pair.filter(QStringLiteral(".idx")).value(0));
    }
    const QJsonObject probe = TestMedia::probe(result);
    const QList<QJsonObject> subtitles = ConversionRun::streamsOf(probe, QStringLiteral("subtitle"));
    QVERIFY2(subtitles.size() == 1, console.constData());
    QCOMPARE(subtitles.first().value(QStringLiteral("codec_name")).toString(), QStringLiteral("dvd_subtitle"));
    // In time: the subtitle's events against the picture's start as in the
    // input (the bar is shown from 1 s to 3 s). One reading of a file gives
    // both: its packets' times and its streams' starts.
    const auto firstEvent = [](const QString &file) {
        const CommandRun::Result shown = CommandRun::run(CommandText::join(
            {QStandardPaths::findExecutable(QStringLiteral("ffprobe")), QStringLiteral("-v"), QStringLiteral("error"),
             QStringLiteral("-show_entries"), QStringLiteral("packet=stream_index,pts_time:stream=index,codec_type,start_time"),
             QStringLiteral("-of"), QStringLiteral("json"), file}));
        const QJsonObject read = QJsonDocument::fromJson(shown.standardOutput.toUtf8()).object();
        int subtitle = -1;
        double pictureStart = 0;
        bool picture = false;
        for (const QJsonValue &value : read.value(QStringLiteral("streams")).toArray()) {
            const QJsonObject stream = value.toObject();
            const QString type = stream.value(QStringLiteral("codec_type")).toString();
            if (type == QLatin1String("subtitle") && subtitle < 0)
                subtitle = stream.value(QStringLiteral("index")).toInt();
            if (type == QLatin1String("video") && !picture) {
                picture = true;
                pictureStart = stream.value(QStringLiteral("start_time")).toString().toDouble();
            }
        }
        // No subtitle event read: no time to compare.
        double first = qQNaN();
        for (const QJsonValue &value : read.value(QStringLiteral("packets")).toArray()) {
            const QJsonObject packet = value.toObject();
            if (packet.value(QStringLiteral("stream_index")).toInt() == subtitle) {
                first = packet.value(QStringLiteral("pts_time")).toString().toDouble();
                break;
            }
        }
        // A VobSub pair has no picture: its times count from the picture's start.
        return first - (file.endsWith(QLatin1String(".idx")) ? 0 : pictureStart);
    };
    const double resultEvent = firstEvent(result);
    // Each row's input is a copy of the one rip: read once.
    static QMap<QString, double> ripEvents;
    if (!ripEvents.contains(rip))
        ripEvents.insert(rip, firstEvent(rip));
    const double inputEvent = ripEvents.value(rip);
    QVERIFY2(qAbs(resultEvent - inputEvent) < 0.05,
             qPrintable(QStringLiteral("%1 against %2").arg(resultEvent).arg(inputEvent)));
    QVERIFY2(!console.contains("could not be confined"), console.constData());
}

namespace {

// A stored sox call per row; empty for a job made now.
const QList<QPair<const char *, QString>> &soxRows()
{
    static const QList<QPair<const char *, QString>> rows{
        {"a job made now", QString()},
        {"a stored call naming the configured temporary path",
         QStringLiteral("sox --ignore-length --temp \"{temp}\" \"{wav}\" -t wav \"{jobTemp}/step.out\" gain -n")},
        {"a stored call naming no temporary folder",
         QStringLiteral("sox --ignore-length \"{wav}\" -t wav \"{jobTemp}/step.out\" gain -n")},
    };
    return rows;
}

} // namespace

void TestConfinedJobs::soxNormalisesInTheJobsFolder_data()
{
    QTest::addColumn<QString>("call"); // a stored sox call; empty for a job made now
    for (const auto &row : soxRows())
        QTest::newRow(row.first) << row.second;
}

// The rows share one start: its saved queue holds a job of each stored
// call's row (H1, H2, ...), and the program's own job, made now, normalises
// the clip's sound beside them; every row checks its job.
struct TestConfinedJobs::SoxStart
{
    QTemporaryDir dir;
    QByteArray console;
    bool ran = false;
    QString out;
    QString privateTmp;
    QHash<QString, QString> jobTemps; // stored call -> its job's temporary folder
    QHash<QString, QString> jobIds;   // stored call -> its job
    QJsonObject probe;                // of the program's own result, read once for every row

    bool start(const QStringList &calls)
    {
        out = dir.filePath(QStringLiteral("out"));
        const QString temp = dir.filePath(QStringLiteral("temp"));
        privateTmp = dir.filePath(QStringLiteral("private tmp"));
        const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
        for (const QString &made : {out, temp, privateTmp}) {
            if (!QDir().mkpath(made))
                return false;
        }
        const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
        const QString wav = dir.filePath(QStringLiteral("sound.wav"));
        if (!QFile::copy(smallClip(), clip) || !QFile::copy(TestMedia::wavClip(), wav)
            || !ConversionRun::writeDefaults(
                settings, ConversionRun::runSettings(out, temp)
                              + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                            QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                                            QStringLiteral("AudioModel/reencodeAudio=true"),
                                            QStringLiteral("AudioModel/audioTargetFormat=mp3"),
                                            QStringLiteral("AudioModel/autoAudioGain=true"),
                                            QStringLiteral("AudioModel/manualAudioGain=false")}))
            return false;
        QStringList texts;
        QMap<QString, QStringList> reads;
        for (const QString &call : calls) {
            QString problem;
            const QString jobTemp = JobFolders::makeJobFolder(temp, &problem);
            if (jobTemp.isEmpty())
                return false;
            const QString parent = QStringLiteral("H%1").arg(jobIds.size() + 1);
            const QString text = QString(call)
                                     .replace(QStringLiteral("{temp}"), temp)
                                     .replace(QStringLiteral("{wav}"), wav)
                                     .replace(QStringLiteral("{jobTemp}"), jobTemp);
            texts << storedRecord(parent, QStringLiteral("audio"), text, jobTemp, out).toString();
            reads.insert(parent, {wav});
            jobTemps.insert(call, jobTemp);
            jobIds.insert(call, parent);
        }
        texts = SavedFileRecords::asThisReleaseWrites(settings, texts, reads);
        if (!ProgramRun::writeFile(settings + QStringLiteral("/autosavedJobs.xml"),
                                   "\xEF\xBB\xBF" + texts.join(JobListText::separator()).toUtf8()))
            return false;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TMPDIR"), privateTmp);
        int exitCode = -1;
        KnownTools::copyInto(dir.filePath(QStringLiteral("config")));
        ran = ProgramRun::runUnattended(dir.path(), {clip}, &console, &exitCode,
                                        {QStringLiteral("-debugLevel"), QStringLiteral("1")}, 180000, environment);
        if (ran)
            probe = TestMedia::probe(QDir(out).filePath(QStringLiteral("clip.mkv")));
        return ran;
    }
};

// Normalising makes sox keep the whole sound in a temporary file: it goes
// into the job's temporary folder, where the confined tool may write,
// whatever TMPDIR says and whatever folder a stored call names.
void TestConfinedJobs::soxNormalisesInTheJobsFolder()
{
    QFETCH(QString, call);
    if (!ToolProcess::confinementAvailable())
        QSKIP("the running kernel offers no Landlock file confinement, which this run shows");
    if (!m_sox) {
        QStringList calls;
        for (const auto &row : soxRows()) {
            if (!row.second.isEmpty())
                calls << row.second;
        }
        m_sox = std::make_unique<SoxStart>();
        QVERIFY(m_sox->dir.isValid());
        m_sox->start(calls);
    }
    const SoxStart &start = *m_sox;
    const QByteArray &console = start.console;
    QVERIFY2(start.ran, console.constData());
    QVERIFY2(!console.contains("can't create temporary file"), console.constData());
    if (!call.isEmpty()) {
        // The stored call ran as it was stored, and its job finished.
        const QString parent = start.jobIds.value(call);
        QVERIFY(!parent.isEmpty());
        QVERIFY2(console.contains(QFile::encodeName(start.jobTemps.value(call)) + "/step.out\" gain -n"),
                 console.constData());
        const QString lines = linesOfJob(console, parent);
        QVERIFY2(!lines.contains(QStringLiteral("Refusing")), qPrintable(lines));
        QVERIFY2(lines.contains(QStringLiteral("Job %1 finished!").arg(parent)), qPrintable(lines));
    } else {
        const QByteArray own = ConversionRun::jobLines(console, QDir(start.out).filePath(QStringLiteral("clip.mkv")));
        QVERIFY2(own.contains(" gain -n"), console.constData());
    }
    // The program's own job normalised its sound and finished.
    const QStringList audio = ConversionRun::describe(start.probe, QStringLiteral("audio"));
    QVERIFY2(!audio.isEmpty() && audio.first().startsWith(QStringLiteral("mp3")), qPrintable(audio.join(' ')));
    // Nothing was left in the private TMPDIR but Qt's stand-in for a
    // missing XDG_RUNTIME_DIR.
    const QStringList left = namesIn(start.privateTmp).filter(QRegularExpression(QStringLiteral("^(?!runtime-)")));
    QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

void TestConfinedJobs::storedCallsOfToolsDebianLacksAreReadFakeTools_data()
{
    QTest::addColumn<int>("abi"); // the Landlock ABI the stub makes the kernel offer
    QTest::addColumn<QString>("level");
    QTest::newRow("Landlock unavailable") << 0 << QStringLiteral("File confinement: none");
    QTest::newRow("Landlock ABI 2, as Debian 12's kernel offers") << 2 << QStringLiteral("File confinement: partial");
}

// Where the kernel confines partly or not at all, a stored call runs only
// when the reader reads it whole: the calls the program makes for MP4Box,
// aften, mp4fpsmod and delaycut (played by the fake tool, Debian ships none
// of them) are read and run, one of MP4Box's that writes beside the user's
// files is refused.
void TestConfinedJobs::storedCallsOfToolsDebianLacksAreReadFakeTools()
{
    QFETCH(int, abi);
    QFETCH(QString, level);
    QProcessEnvironment environment;
    if (!environmentFor(false, &environment, abi))
        return;
    QTemporaryDir &dir = folder();
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString films = dir.filePath(QStringLiteral("films"));
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    const QString fakes = dir.filePath(QStringLiteral("fakes"));
    for (const QString &made : {temp, films, fakes})
        QVERIFY(QDir().mkpath(made));
    QVERIFY(writeFile(QDir(films).filePath(QStringLiteral("holiday.mkv")), usersBytes));
    const QString y4m = dir.filePath(QStringLiteral("clip.y4m"));
    QVERIFY(QFile::copy(TestMedia::y4mClip(), y4m));
    const QString wav = dir.filePath(QStringLiteral("clip.wav"));
    QVERIFY(QFile::copy(TestMedia::wavClip(), wav));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    QStringList jobTemps;
    for (int i = 0; i < 5; ++i) {
        QString problem;
        jobTemps << JobFolders::makeJobFolder(temp, &problem);
        QVERIFY2(!jobTemps.last().isEmpty(), qPrintable(problem));
    }
    const auto step = [&jobTemps](int job) { return QDir(jobTemps.at(job)).filePath(QStringLiteral("step.out")); };
    // Only the stored call writes; the program's look at the version does not.
    const auto writing = [&step](int job) {
        return QStringLiteral("[match step.out]\nwrite ") + step(job) + QStringLiteral(" 4096\n[default]\nexit 0\n");
    };
    FakeTool mp4box(QStringLiteral("MP4Box"), writing(0), fakes);
    FakeTool aften(QStringLiteral("aften"), writing(2), fakes);
    FakeTool fpsmod(QStringLiteral("mp4fpsmod"), writing(3), fakes);
    FakeTool delaycut(QStringLiteral("delaycut"), writing(4), fakes);
    VERIFY_FAKE_TOOL(mp4box);
    VERIFY_FAKE_TOOL(aften);
    VERIFY_FAKE_TOOL(fpsmod);
    VERIFY_FAKE_TOOL(delaycut);
    const QString timecodes = QDir(jobTemps.at(3)).filePath(QStringLiteral("tc.txt"));
    QVERIFY(writeFile(timecodes, "# timecode format v2\n0\n40\n"));
    // delaycut writes its log beside its input: the job's own sound.
    const QString sound = QDir(jobTemps.at(4)).filePath(QStringLiteral("sound.ac3"));
    QVERIFY(QFile::copy(wav, sound));
    QVERIFY(ConversionRun::writeDefaults(
        settings, ConversionRun::runSettings(dir.filePath(QStringLiteral("out")), temp)
                      + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                    QStringLiteral("GlobalDataModel/MP4Box=") + mp4box.path(),
                                    QStringLiteral("GlobalDataModel/aften=") + aften.path(),
                                    QStringLiteral("GlobalDataModel/mp4fpsmod=") + fpsmod.path(),
                                    QStringLiteral("GlobalDataModel/delaycut=") + delaycut.path()}));
    const struct
    {
        const char *kind;
        QString call;
    } calls[] = {
        {"muxing", QStringLiteral("MP4Box -add %1 -tmp %2 -new %3")
                       .arg(quoted(y4m), quoted(jobTemps.at(0)), quoted(step(0)))},
        {"muxing", QStringLiteral("MP4Box -add %1 -new %2").arg(quoted(y4m), quoted(films + QStringLiteral("/new.mp4")))},
        {"audio", QStringLiteral("aften -v 2 -readtoeof 1 -b 448 %1 %2").arg(quoted(wav), quoted(step(2)))},
        {"muxing", QStringLiteral("mp4fpsmod -t %1 -x %2 -o %3").arg(quoted(timecodes), quoted(y4m), quoted(step(3)))},
        {"audio", QStringLiteral("delaycut -startdelay 80 -o %1 -i %2").arg(quoted(step(4)), quoted(sound))},
    };
    QStringList texts;
    QMap<QString, QStringList> reads;
    for (int i = 0; i < 5; ++i) {
        Job job = storedRecord(QStringLiteral("H%1").arg(i + 1), QLatin1String(calls[i].kind), calls[i].call,
                               jobTemps.at(i), films);
        QHash<QString, QString> tools = job.tools();
        tools.insert(QStringLiteral("MP4Box"), mp4box.path());
        tools.insert(QStringLiteral("aften"), aften.path());
        tools.insert(QStringLiteral("mp4fpsmod"), fpsmod.path());
        tools.insert(QStringLiteral("delaycut"), delaycut.path());
        job.setTools(tools);
        texts << job.toString();
        reads.insert(Job::parentIdOf(job.id()), {y4m, wav, timecodes, sound});
    }
    texts = SavedFileRecords::asThisReleaseWrites(settings, texts, reads);
    QVERIFY(ProgramRun::writeFile(settings + QStringLiteral("/autosavedJobs.xml"),
                                  "\xEF\xBB\xBF" + texts.join(JobListText::separator()).toUtf8()));
    const QMap<QString, QByteArray> filmsBefore = checksumsBelow(films);
    QByteArray console;
    int exitCode = -1;
    // A clip of its own to convert beside them starts the queue.
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(smallClip(), clip));
    KnownTools::copyInto(dir.filePath(QStringLiteral("config")));
    QVERIFY2(ProgramRun::runUnattended(dir.path(), {clip}, &console, &exitCode, {}, 120000, environment),
             console.constData());
    QVERIFY2(console.contains(level.toUtf8()), console.constData());
    for (const char *parent : {"H1", "H3", "H4", "H5"}) {
        const QString lines = linesOfJob(console, QLatin1String(parent));
        QVERIFY2(!lines.contains(QStringLiteral("no tool whose calls Vidrax knows")) && !lines.contains(QStringLiteral("Refusing"))
                     && lines.contains(QStringLiteral("Job %1 finished!").arg(QLatin1String(parent))),
                 qPrintable(lines));
    }
    // The program asks each tool its version too; each stored call ran once.
    const auto runsOf = [](const FakeTool &tool, const QString &path) {
        int runs = 0;
        for (const FakeTool::Invocation &invocation : tool.invocations())
            runs += invocation.arguments.contains(path) ? 1 : 0;
        return runs;
    };
    QCOMPARE(runsOf(mp4box, step(0)), 1);
    QCOMPARE(runsOf(aften, step(2)), 1);
    QCOMPARE(runsOf(fpsmod, step(3)), 1);
    QCOMPARE(runsOf(delaycut, step(4)), 1);
    QCOMPARE(runsOf(mp4box, films + QStringLiteral("/new.mp4")), 0);
    const QString refused = linesOfJob(console, QStringLiteral("H2"));
    QVERIFY2(refused.contains(QStringLiteral("Refusing to write")) && refused.contains(films + QStringLiteral("/new.mp4")),
             qPrintable(refused));
    QCOMPARE(checksumsBelow(films), filmsBefore);
}

QTEST_MAIN(TestConfinedJobs)
#include "tst_confinedjobs.moc"
