// The tools of a job write only where the job may: beneath its temporary
// folder and into its own outputs, whatever their calls say. The real program
// runs unattended with the real tools on a saved queue whose stored calls
// write a user's file through options no check of the records knows (x264's
// --dump-yuv and --tcfile-out, mkvextract's chapters and tags modes): the
// kernel refuses the write, the job fails and the file stays byte for byte
// as it was. An index a stored record names over a user's file is refused
// before the indexer runs. A normal job,
// every tool of a two-pass x264 job with audio, subtitles and chapters, runs
// confined and gives its whole result.
#include "core/process/ToolProcess.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestFiles.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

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

// A waiting sub-job of job H1, with its own temporary folder and the user's
// folder as its output folder.
Job storedRecord(const QString &kind, const QString &call, const QString &temp, const QString &outputFolder,
                 const QString &subJobOutput)
{
    Job job;
    job.setId(QStringLiteral("H1_01_%1").arg(kind));
    job.setProgress(QStringLiteral("0"));
    job.setLength(QStringLiteral("25/25"));
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(temp);
    job.setOutputFolder(outputFolder);
    job.setOutput(QDir(outputFolder).filePath(QStringLiteral("result.mkv")));
    job.setSubJobOutput(subJobOutput);
    QHash<QString, QString> tools;
    for (const char *tool : {"x264", "mkvextract", "ffmsindex"})
        tools.insert(QLatin1String(tool), QStandardPaths::findExecutable(QLatin1String(tool)));
    job.setTools(tools);
    return job;
}

struct Run
{
    QByteArray console;
    int exitCode = -1;
};

bool runProgram(const QString &home, const QStringList &inputs, Run &run)
{
    return ProgramRun::runUnattended(home, inputs, &run.console, &run.exitCode);
}

} // namespace

class TestConfinedJobs : public EndToEndFixture
{
    Q_OBJECT

public:
    TestConfinedJobs()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "ffmsindex"})
    {
    }

private slots:
    void initTestCase();
    void storedCallWritingElsewhereIsRefused_data();
    void storedCallWritingElsewhereIsRefused();
    void normalJobRunsConfinedUnchanged();

private:
    // The saved queue holds the stored records; the program restores it and
    // converts clip beside it. The user's file (in the folder given,
    // relative to the run's folder) must come out as it was.
    void runStoredJob(const QStringList &steps, const QString &userFolderName, Run &run, QString &user);
};

void TestConfinedJobs::initTestCase()
{
    if (!prepare())
        return;
    if (!ToolProcess::confinementAvailable())
        QSKIP("the running kernel offers no Landlock file confinement, which these runs show");
    QVERIFY(!smallClip().isEmpty());
    QVERIFY(!TestMedia::y4mClip().isEmpty());
}

void TestConfinedJobs::runStoredJob(const QStringList &steps, const QString &userFolderName, Run &run, QString &user)
{
    QTemporaryDir &dir = folder();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString jobTemp = dir.filePath(QStringLiteral("jobtemp"));
    const QString films = dir.filePath(QStringLiteral("films"));
    const QString userFolder = dir.filePath(userFolderName);
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp) && QDir().mkpath(jobTemp) && QDir().mkpath(films)
            && QDir().mkpath(userFolder));
    user = QDir(userFolder).filePath(QStringLiteral("holiday.mkv"));
    QVERIFY(ProgramRun::writeFile(user, usersBytes));
    const QString clip = dir.filePath(QStringLiteral("clip.mkv"));
    QVERIFY(QFile::copy(smallClip(), clip));
    const QString y4m = dir.filePath(QStringLiteral("clip.y4m"));
    QVERIFY(QFile::copy(TestMedia::y4mClip(), y4m));
    QVERIFY(ConversionRun::writeDefaults(settings, ConversionRun::runSettings(out, temp)
                                                       + QStringList{QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                                                     QStringLiteral("MainTabModel/audioHandling=auto add (all)")}));
    QStringList texts;
    for (const QString &step : steps) {
        const QString kind = step.section(QLatin1Char('|'), 0, 0);
        const QString subJobOutput = step.section(QLatin1Char('|'), 1, 1).replace(QStringLiteral("{temp}"), jobTemp);
        QString call = step.section(QLatin1Char('|'), 2);
        call.replace(QStringLiteral("{user}"), quoted(user))
            .replace(QStringLiteral("{userBare}"), user)
            .replace(QStringLiteral("{clip}"), quoted(clip))
            .replace(QStringLiteral("{y4m}"), quoted(y4m))
            .replace(QStringLiteral("{temp}"), jobTemp);
        texts << storedRecord(kind, call, jobTemp, films, subJobOutput).toString();
    }
    QVERIFY(ProgramRun::writeFile(settings + QStringLiteral("/autosavedJobs.xml"),
                                  "\xEF\xBB\xBF" + texts.join(JobListText::separator()).toUtf8()));
    QVERIFY2(runProgram(dir.path(), {clip}, run), run.console.constData());
    QVERIFY2(run.console.contains("Loaded 1 job(s)"), run.console.constData());
    // The program's own job is not held up by it.
    const QJsonObject probe = TestMedia::probe(QDir(out).filePath(QStringLiteral("clip.mkv")));
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("video")).size(), 1);
}

void TestConfinedJobs::storedCallWritingElsewhereIsRefused_data()
{
    // "<kind>|<sub-job output>|<call>"; {user} is the user's file, quoted,
    // {temp} the job's temporary folder.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("userFolder");
    QTest::newRow("x264 --dump-yuv, in the job's output folder")
        << QStringList{"video|{temp}/out.264|x264 --preset ultrafast --dump-yuv {user} --output \"{temp}/out.264\" {y4m}"}
        << "films";
    QTest::newRow("x264 --dump-yuv, in a folder of no job")
        << QStringList{"video|{temp}/out.264|x264 --preset ultrafast --dump-yuv {user} --output \"{temp}/out.264\" {y4m}"}
        << "elsewhere";
    QTest::newRow("mkvextract chapters") << QStringList{"audio|{temp}/chapters.xml|mkvextract {clip} chapters {user}"}
                                         << "films";
    QTest::newRow("mkvextract tags") << QStringList{"audio|{temp}/tags.xml|mkvextract {clip} tags {user}"}
                                     << "elsewhere";
    // An option no check of the records has ever heard of.
    QTest::newRow("x264 --tcfile-out")
        << QStringList{"video|{temp}/out.264|x264 --preset ultrafast --tcfile-out {user} --output \"{temp}/out.264\" {y4m}"}
        << "elsewhere";
    // The program's own check of what an indexer may write.
    QTest::newRow("an index written over the user's file")
        << QStringList{"index||ffmsindex -f {clip} {user}"} << "elsewhere";
}

// The stored job fails, and its tool or the program leaves the user's file
// and its folder as they were.
void TestConfinedJobs::storedCallWritingElsewhereIsRefused()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, userFolder);
    Run run;
    QString user;
    runStoredJob(steps, userFolder, run, user);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readAll(user), usersBytes);
    QCOMPARE(namesIn(QFileInfo(user).path()), QStringList{QStringLiteral("holiday.mkv")});
    QVERIFY2(run.exitCode != 0, run.console.constData());
    QVERIFY2(run.console.contains("H1_01_") && run.console.contains(" ended in state CRASHED."), run.console.constData());
    QVERIFY2(!run.console.contains("H1 finished!"), run.console.constData());
}

// Every tool of the job (the analysers aside) runs confined, and the result
// holds what the input holds.
void TestConfinedJobs::normalJobRunsConfinedUnchanged()
{
    QTemporaryDir &dir = folder();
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
    // extractions, the muxer, the length check); none could not be.
    QVERIFY2(console.count("-> the tools may write only in: ") >= 5, console.constData());
    QVERIFY2(!console.contains("could not be confined"), console.constData());
    const QJsonObject probe = TestMedia::probe(QDir(out).filePath(QStringLiteral("sample clip.mkv")));
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("video")), QStringList{QStringLiteral("h264:")});
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("audio")).size(), 2);
    QCOMPARE(ConversionRun::streamsOf(probe, QStringLiteral("subtitle")).size(), 1);
    QCOMPARE(ConversionRun::chapterTitles(probe), (QStringList{QStringLiteral("Opening"), QStringLiteral("Closing")}));
    QVERIFY2(qAbs(ConversionRun::formatDuration(probe) - 2.0) <= 0.1,
             qPrintable(QString::number(ConversionRun::formatDuration(probe))));
    // Nothing of the job is left in its temporary folder.
    QVERIFY2(namesIn(temp).isEmpty(), qPrintable(namesIn(temp).join(QLatin1Char(' '))));
}

QTEST_MAIN(TestConfinedJobs)
#include "tst_confinedjobs.moc"
