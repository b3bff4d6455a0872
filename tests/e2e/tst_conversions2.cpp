#include "app/startup/MainWindowStartUp.h"
#include "app/startup/StartUp.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/JobManager.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

// More conversions by the real program, started as a user starts it
// ("-autoAdd addStart", offscreen, saved defaults of its own): mp4 output
// without MP4Box, a two-pass x264 job aiming at a file size, the main
// title of a DVD folder, and a cut range set on the main tab. Each result is
// read back with ffprobe.
class TestConversions2 : public EndToEndFixture
{
    Q_OBJECT

public:
    TestConversions2()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder"})
    {
    }

private:
    // A run folder with the input copied in (a folder is used where it is),
    // output and temporary folders and the defaults; the program's console
    // lands in console.
    struct Run
    {
        QTemporaryDir dir;
        QString outputFolder;
        QString configFolder;
        QByteArray console;
    };

    // Output, temporary and settings folders of the run with the defaults
    // written; the input is copied in (a folder is used where it is). The
    // input the program is to take, or an empty text.
    static QString prepare(Run &run, const QString &input, const QStringList &settings, bool closeWhenDone)
    {
        if (!run.dir.isValid())
            return QString();
        run.outputFolder = run.dir.filePath(QStringLiteral("out"));
        run.configFolder = run.dir.filePath(QStringLiteral("config"));
        const QString tempFolder = run.dir.filePath(QStringLiteral("temp"));
        if (!QDir().mkpath(run.outputFolder) || !QDir().mkpath(tempFolder)
            || !ConversionRun::writeDefaults(
                run.configFolder + QStringLiteral("/Vidrax"),
                settings + ConversionRun::runSettings(run.outputFolder, tempFolder, closeWhenDone)))
            return QString();
        if (!QFileInfo(input).isFile())
            return input;
        const QString source = run.dir.filePath(QStringLiteral("sample clip.") + QFileInfo(input).suffix());
        return QFile::copy(input, source) ? source : QString();
    }

    // The single file with the extension in the run's output folder, or an empty text.
    static QString singleOutput(const Run &run, const QString &extension)
    {
        const QStringList outputs =
            QDir(run.outputFolder).entryList({QStringLiteral("*.") + extension}, QDir::Files);
        return outputs.size() == 1 ? QDir(run.outputFolder).filePath(outputs.first()) : QString();
    }

    // The program, started on its own, converts input with the settings;
    // the file it wrote, or an empty text. The tools' calls are traces on the
    // console: a debug level shows them.
    static QString convert(Run &run, const QString &input, const QStringList &settings, const QString &extension)
    {
        const QString source = prepare(run, input, settings, true);
        if (source.isEmpty()
            || !ConversionRun::convert(run.dir.path(), run.configFolder, source, 60000, run.console,
                                       {QStringLiteral("-debugLevel"), QStringLiteral("1")}))
            return QString();
        return singleOutput(run, extension);
    }

    // One x264 pass where the size does not matter, to keep the runs short.
    static QString onePass() { return QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)"); }

    static double streamDuration(const QJsonObject &stream)
    {
        bool ok = false;
        const double duration = stream.value(QStringLiteral("duration")).toString().toDouble(&ok);
        if (ok)
            return duration;
        // Matroska keeps it as a tag "hh:mm:ss.nnnnnnnnn".
        const QStringList parts = stream.value(QStringLiteral("tags"))
                                      .toObject()
                                      .value(QStringLiteral("DURATION"))
                                      .toString()
                                      .split(QLatin1Char(':'));
        if (parts.size() != 3)
            return -1;
        return parts.at(0).toDouble() * 3600 + parts.at(1).toDouble() * 60 + parts.at(2).toDouble();
    }

    // A DVD folder with one title of the clip and its audio in English.
    static QString makeDvd(const QString &folder, const QString &vob)
    {
        const QString xml = QDir(folder).filePath(QStringLiteral("dvd.xml"));
        const QString dvd = QDir(folder).filePath(QStringLiteral("disc"));
        const QByteArray text = "<dvdauthor dest=\"" + dvd.toHtmlEscaped().toUtf8()
                                + "\"><vmgm/><titleset><titles><audio lang=\"en\"/><pgc><vob file=\""
                                + vob.toHtmlEscaped().toUtf8() + "\"/></pgc></titles></titleset></dvdauthor>\n";
        if (!ProgramRun::writeFile(xml, text))
            return QString();
        QProcess dvdauthor;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VIDEO_FORMAT"), QStringLiteral("PAL"));
        dvdauthor.setProcessEnvironment(environment);
        dvdauthor.setProcessChannelMode(QProcess::MergedChannels);
        dvdauthor.start(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), xml});
        if (!dvdauthor.waitForFinished(TestTimeouts::ms(30000)) || dvdauthor.exitCode() != 0) {
            qWarning("dvdauthor: %s", dvdauthor.readAll().constData());
            return QString();
        }
        return QFileInfo::exists(dvd + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")) ? dvd : QString();
    }

private slots:
    void mp4ThroughFFmpeg();
    void twoPassTargetSize();
    void dvdMainTitle();
    void cutRange();
};

// Debian has no MP4Box: ffmpeg muxes the mp4. It takes video and audio with
// their languages, the SubRip subtitle as timed text with its language, and
// the chapters.
void TestConversions2::mp4ThroughFFmpeg()
{
    const QString sample = TestMedia::mkvClip();
    QVERIFY(!sample.isEmpty());
    Run run;
    const QString output = convert(run, sample,
                                   {QStringLiteral("GlobalDataModel/defaultContainer=mp4"),
                                    QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true"),
                                    QStringLiteral("MainTabModel/audioHandling=passthrough all"), onePass()},
                                   QStringLiteral("mp4"));
    QVERIFY2(!output.isEmpty(), run.console.constData());
    QVERIFY2(run.console.contains("\"/usr/bin/ffmpeg\" -y"), run.console.constData());
    const QJsonObject probe = TestMedia::probe(output);
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("video")), QStringList{QStringLiteral("h264:und")});
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")),
             (QStringList{QStringLiteral("aac:eng"), QStringLiteral("ac3:ger")}));
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("subtitle")), QStringList{QStringLiteral("mov_text:eng")});
    QCOMPARE(ConversionRun::chapterTitles(probe), (QStringList{QStringLiteral("Opening"), QStringLiteral("Closing")}));
    // Nothing beside the output; the extracted file went with the job.
    const QStringList besides = QDir(run.outputFolder).entryList({QStringLiteral("*.srt")}, QDir::Files);
    QVERIFY2(besides.isEmpty(), qPrintable(besides.join(", ")));
    QDirIterator leftOver(run.dir.path(), {QStringLiteral("*.ttxt")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!leftOver.hasNext(), qPrintable(leftOver.next()));
    // Every frame of the 2 s clip, in its place.
    const QJsonObject video = ConversionRun::streamsOf(probe, QStringLiteral("video")).first();
    QVERIFY2(qAbs(streamDuration(video) - 2.0) <= 0.04 + 1e-6, qPrintable(QString::number(streamDuration(video))));
    QCOMPARE(video.value(QStringLiteral("nb_frames")).toString(), QStringLiteral("50"));
    // Each audio stream sounds where it does in the clip: ffmpeg keeps each
    // stream's own start (an edit list skips the AAC priming).
    const InputComparison::MediaFacts input = InputComparison::read(sample);
    const InputComparison::MediaFacts result = InputComparison::read(output);
    for (int stream = 0; stream < 2; ++stream) {
        const double before = InputComparison::firstSound(input, stream);
        const double after = InputComparison::firstSound(result, stream);
        QVERIFY2(qAbs(after - before) < 0.005, qPrintable(QStringLiteral("%1 / %2").arg(after).arg(before)));
    }
}

// A noisy 12 s clip asks for more than the target allows, so both passes
// work for the size: 1.5 MB including the audio, which is passed through.
void TestConversions2::twoPassTargetSize()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("noisy.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=320x240:rate=25,noise=alls=30:allf=t+u"), QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=f=440:d=12"), QStringLiteral("-t"),
         QStringLiteral("12"), QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
         QStringLiteral("ultrafast"), QStringLiteral("-qp"), QStringLiteral("8"), QStringLiteral("-pix_fmt"),
         QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
         QStringLiteral("96k"), QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng")});
    QVERIFY(!clip.isEmpty());
    Run run;
    const double megabytes = 1.5;
    const QString output =
        convert(run, clip,
                {QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                 QStringLiteral("MainTabModel/audioHandling=passthrough all"),
                 QStringLiteral("x264Model/encodingTyp=specific filesize/bitrate (2-pass)"),
                 QStringLiteral("x264Model/preferBitrate=false"), QStringLiteral("x264Model/preferTargetSize=true"),
                 QStringLiteral("x264Model/targetSize=") + QString::number(megabytes)},
                QStringLiteral("mkv"));
    QVERIFY2(!output.isEmpty(), run.console.constData());
    QVERIFY2(run.console.contains("--pass 2"), run.console.constData());
    const double target = megabytes * 1024 * 1024;
    const double size = QFileInfo(output).size();
    QVERIFY2(qAbs(size - target) <= 0.02 * target,
             qPrintable(QStringLiteral("%1 bytes for a target of %2").arg(size).arg(target)));
    const QJsonObject probe = TestMedia::probe(output);
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")), QStringList{QStringLiteral("aac:eng")});
    const double duration = ConversionRun::formatDuration(probe);
    QVERIFY2(qAbs(duration - 12.0) <= 0.04 + 1e-6, qPrintable(QString::number(duration)));
}

// A DVD-compliant title (MPEG-2 with AC-3 at 25 frames per second; titles
// shorter than 20 s count as menus) authored into a VIDEO_TS folder; the
// program converts its main title to x264 in Matroska with the audio.
void TestConversions2::dvdMainTitle()
{
    REQUIRE_TOOLS("dvdauthor", "lsdvd");
    const QString vob = TestMedia::makeClip(
        QStringLiteral("title.mpg"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=352x288:rate=25"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:d=21"), QStringLiteral("-t"), QStringLiteral("21"),
         QStringLiteral("-target"), QStringLiteral("pal-dvd"), QStringLiteral("-s"), QStringLiteral("352x288"),
         QStringLiteral("-aspect"), QStringLiteral("4:3"), QStringLiteral("-b:v"), QStringLiteral("1000k"),
         QStringLiteral("-c:a"), QStringLiteral("ac3"), QStringLiteral("-ar"), QStringLiteral("48000"),
         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k")});
    QVERIFY(!vob.isEmpty());
    QTemporaryDir discFolder;
    QVERIFY(discFolder.isValid());
    const QString dvd = makeDvd(discFolder.path(), vob);
    QVERIFY(!dvd.isEmpty());

    Run run;
    const QString output = convert(run, dvd,
                                   {QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                    QStringLiteral("GlobalDataModel/dvdTitleMinimumLength=0"),
                                    QStringLiteral("MainTabModel/audioHandling=passthrough all"), onePass()},
                                   QStringLiteral("mkv"));
    QVERIFY2(!output.isEmpty(), run.console.constData());
    QVERIFY2(run.console.contains("dvd://1"), run.console.constData());
    const QJsonObject probe = TestMedia::probe(output);
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("video")), QStringList{QStringLiteral("h264:")});
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")), QStringList{QStringLiteral("ac3:eng")});
    const QJsonObject video = ConversionRun::streamsOf(probe, QStringLiteral("video")).first();
    QCOMPARE(video.value(QStringLiteral("display_aspect_ratio")).toString(), QStringLiteral("4:3"));
    QVERIFY2(qAbs(streamDuration(video) - 21.0) <= 0.04 + 1e-6, qPrintable(QString::number(streamDuration(video))));
    // AC-3 comes in frames of 32 ms. mplayer 1.5 reading the title as
    // "dvd://" hands out a few frames at its start twice (its dump holds 660
    // frames where the VOB holds 657), so the audio may run up to 0.1 s long.
    const QJsonObject audio = ConversionRun::streamsOf(probe, QStringLiteral("audio")).first();
    QVERIFY2(qAbs(streamDuration(audio) - 21.0) <= 0.12 + 1e-6, qPrintable(QString::number(streamDuration(audio))));
}

// A cut is no saved setting: it is set as a user sets it. The program's
// start-up runs in this process, and once the clip is analysed the times go
// into the main tab's time edits before the queue is started.
void TestConversions2::cutRange()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("cut.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=320x240:rate=25"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=f=440:d=4"), QStringLiteral("-t"), QStringLiteral("4"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
         QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-metadata:s:a:0"),
         QStringLiteral("language=eng")});
    QVERIFY(!clip.isEmpty());
    Run run;
    const QString source = prepare(run,
                                   clip,
                                   {QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                    QStringLiteral("GlobalDataModel/cutSupport=true"),
                                    QStringLiteral("MainTabModel/audioHandling=passthrough all")},
                                   false);
    QVERIFY(!source.isEmpty());
    // The cut is the point here, not the tool check: the tools are known
    // from an earlier start.
    KnownTools::copyInto(run.configFolder);

    // As the program's main does before anything else.
    loadResources();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(run.configFolder));
    setupApplicationFolders(QCoreApplication::applicationFilePath());
    CommandLineResults commandLine;
    commandLine.inputs = QStringList{source};
    QTime startTime = QTime::currentTime();
    auto window = std::make_unique<VidraxMainWindow>(nullptr, startTime);
    (new MainWindowStartUp(window.get(), collectStartUpSettings(commandLine)))->run();
    qputenv("XDG_CONFIG_HOME", configHome);
    QVERIFY(window->mainTab() && window->jobManager());
    QSignalSpy analysed(window->mainTab(), SIGNAL(finishedAnalyzing()));
    QVERIFY(analysed.wait(TestTimeouts::ms(30000)));

    auto *start = window->mainTab()->findChild<QTimeEdit *>(QStringLiteral("startTimeEdit"));
    auto *end = window->mainTab()->findChild<QTimeEdit *>(QStringLiteral("endTimeEdit"));
    QVERIFY(start && end);
    start->setTime(QTime(0, 0, 1));
    end->setTime(QTime(0, 0, 3));
    QSignalSpy done(window->jobManager(), &JobManager::jobFinished);
    // The queue's start button: the queue is empty, so the jobs are made first.
    window->startJobs();
    QVERIFY(done.wait(TestTimeouts::ms(30000)));

    const QString output = singleOutput(run, QStringLiteral("mkv"));
    QVERIFY(!output.isEmpty());
    const QJsonObject probe = TestMedia::probe(output);
    QCOMPARE(ConversionRun::describe(probe, QStringLiteral("audio")), QStringList{QStringLiteral("aac:eng")});
    // Seconds 1 to 3 of the clip, within one frame.
    const QJsonObject video = ConversionRun::streamsOf(probe, QStringLiteral("video")).first();
    QVERIFY2(qAbs(streamDuration(video) - 2.0) <= 0.04 + 1e-6, qPrintable(QString::number(streamDuration(video))));
    // The audio keeps its first frame, which may start before the video's
    // first: up to one AAC frame (23 ms at 44.1 kHz) more.
    const double duration = ConversionRun::formatDuration(probe);
    QVERIFY2(qAbs(duration - 2.0) <= 0.04 + 0.024 + 1e-6, qPrintable(QString::number(duration)));
}

QTEST_MAIN(TestConversions2)
#include "tst_conversions2.moc"
