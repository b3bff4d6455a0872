#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/ProgramRun.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// Audio as users have it, through the real program ("-autoAdd addStart",
// offscreen) and the real tools: passed through or re-encoded at several
// rates and channel layouts into mkv and mp4, each result against its input
// (every stream kept, as long within 0.2 s, the first sound within 40 ms of
// where the input has it, decoding without errors), the track header as the
// analysis found it (no SBR for plain low-rate AAC-LC, kept for a stream
// that signals it); mp4 outputs holding Opus and FLAC (the subtitles
// beside them), a stream that can't go into mp4 refused with nothing
// written; and an input that is cut short while its job runs failing the
// job, into mkv and mp4.
class TestRealAudio : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealAudio()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder",
                           "sox", "lame", "opusenc"})
    {
    }

private slots:
    void firstSoundWhereTheInputHasIt_data();
    void firstSoundWhereTheInputHasIt();
    void signalledSbrIsKept();
    void mp4TakesOpusAndFlac_data();
    void mp4TakesOpusAndFlac();
    void pcmIntoMp4IsRefusedWithNothingWritten();
    void inputCutShortDuringItsJobFails_data();
    void inputCutShortDuringItsJobFails();

private:
    struct Run
    {
        QTemporaryDir dir;
        QString output;
        QString temp;
        QString config;
        QString input;
    };
    // A private folder with the settings (run settings plus extra) and a copy
    // of clip named inputName.
    static bool prepare(Run &run, const QString &clip, const QString &inputName, const QStringList &extra);
    // The one stream of the type; none (index -1) unless there is exactly one.
    static InputComparison::StreamFacts onlyStream(const InputComparison::MediaFacts &facts, const QString &type);
    // Empty when output shows, lasts and sounds as input does.
    static QString differences(const InputComparison::MediaFacts &input, const InputComparison::MediaFacts &output);
};

namespace {

// ffmpeg arguments for a clip of 2 s: 160x120 H.264 video and one audio
// stream made from a sine tone as the audio arguments say.
QStringList clipRecipe(const QStringList &audio, double seconds = 2, const QString &videoCodec = QStringLiteral("libx264"))
{
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=160x120:rate=25:duration=%1").arg(seconds),
                          QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("sine=frequency=440:sample_rate=48000:duration=%1").arg(seconds),
                          QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"),
                          QStringLiteral("-c:v"), videoCodec};
    if (videoCodec == QLatin1String("libx264"))
        arguments << QStringLiteral("-preset") << QStringLiteral("ultrafast");
    else if (videoCodec.startsWith(QLatin1String("libvpx")))
        arguments << QStringLiteral("-deadline") << QStringLiteral("realtime") << QStringLiteral("-cpu-used")
                  << QStringLiteral("8");
    return arguments + audio;
}

QStringList audioArguments(const char *codec, int rate, const char *layout)
{
    return {QStringLiteral("-c:a"), QLatin1String(codec), QStringLiteral("-ar"), QString::number(rate),
            QStringLiteral("-af"), QStringLiteral("aformat=channel_layouts=") + QLatin1String(layout)};
}

const QStringList onePass{QStringLiteral("MainTabModel/videoHandling=x264"),
                          QStringLiteral("x264Model/encodingTyp=constant rate factor (1-pass)")};

QStringList container(const char *name)
{
    return {QStringLiteral("GlobalDataModel/defaultContainer=") + QLatin1String(name)};
}

const QStringList passthrough{QStringLiteral("MainTabModel/audioHandling=passthrough all")};
const QString subtitlesPassedThrough = QStringLiteral("GlobalDataModel/autoPassthroughSubtitle=true");

QStringList reencode(const char *format, const QStringList &more = {})
{
    return QStringList{QStringLiteral("MainTabModel/audioHandling=auto add (all)"),
                       QStringLiteral("AudioModel/reencodeAudio=true"),
                       QStringLiteral("AudioModel/audioTargetFormat=") + QLatin1String(format)}
           + more;
}

// The recipe with two SRT tracks of one cue from half a second on.
QStringList withTwoSubtitles(QStringList recipe)
{
    const QString srt = TestMedia::auxiliaryFile(QStringLiteral("realaudio.srt"),
                                                 "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n");
    const int maps = recipe.indexOf(QStringLiteral("-map"));
    recipe.insert(maps, QStringLiteral("-i"));
    recipe.insert(maps + 1, srt);
    recipe.insert(maps + 2, QStringLiteral("-i"));
    recipe.insert(maps + 3, srt);
    return recipe + QStringList{QStringLiteral("-map"), QStringLiteral("2:s"), QStringLiteral("-map"),
                                QStringLiteral("3:s"), QStringLiteral("-c:s"), QStringLiteral("srt")};
}

} // namespace

bool TestRealAudio::prepare(Run &run, const QString &clip, const QString &inputName, const QStringList &extra)
{
    if (clip.isEmpty() || !run.dir.isValid())
        return false;
    run.output = run.dir.filePath(QStringLiteral("out"));
    run.temp = run.dir.filePath(QStringLiteral("temp"));
    run.config = run.dir.filePath(QStringLiteral("config"));
    run.input = run.dir.filePath(inputName);
    return QDir().mkpath(run.output) && QDir().mkpath(run.temp) && QFile::copy(clip, run.input)
           && ConversionRun::writeDefaults(run.config + QStringLiteral("/Vidrax"),
                                           ConversionRun::runSettings(run.output, run.temp) + extra);
}

QString TestRealAudio::differences(const InputComparison::MediaFacts &input, const InputComparison::MediaFacts &output)
{
    return InputComparison::differences(input, output).join(QStringLiteral("; "));
}

InputComparison::StreamFacts TestRealAudio::onlyStream(const InputComparison::MediaFacts &facts, const QString &type)
{
    const QList<InputComparison::StreamFacts> streams = facts.ofType(type);
    return streams.size() == 1 ? streams.first() : InputComparison::StreamFacts();
}

void TestRealAudio::firstSoundWhereTheInputHasIt_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QStringList>("audio"); // ffmpeg's audio arguments for the input
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("codec");   // of the result's audio
    QTest::addColumn<bool>("sameHeader"); // passed through: rate and channels as the input's

    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
    // ffmpeg's AAC encoder primes with 1024 samples: at 8 kHz the sound
    // starts 128 ms into the stream, which starts 128 ms before the video.
    row("8 kHz mono AAC-LC passed into mkv")
        << "lowrate.mkv" << audioArguments("aac", 8000, "mono") << container("mkv") + passthrough << "aac" << true;
    row("8 kHz mono AAC-LC passed into mp4")
        << "lowrate.mkv" << audioArguments("aac", 8000, "mono") << container("mp4") + passthrough << "aac" << true;
    row("44.1 kHz mono AAC from mov passed into mp4")
        << "camera.mov" << audioArguments("aac", 44100, "mono") << container("mp4") + passthrough << "aac" << true;
    row("22.05 kHz stereo AAC from mp4 passed into mkv")
        << "phone.mp4" << audioArguments("aac", 22050, "stereo") << container("mkv") + passthrough << "aac" << true;
    // Taken out by ffmpeg.
    row("44.1 kHz stereo MP3 from avi passed into mkv")
        << "music.avi" << audioArguments("libmp3lame", 44100, "stereo") << container("mkv") + passthrough << "mp3"
        << true;
    row("48 kHz 5.1 AC-3 from ts passed into mp4")
        << "broadcast.ts" << audioArguments("ac3", 48000, "5.1") << container("mp4") + passthrough << "ac3" << true;
    row("48 kHz stereo AAC to aac in mp4")
        << "film.mkv" << audioArguments("aac", 48000, "stereo") << container("mp4") + reencode("aac") << "aac"
        << false;
    row("22.05 kHz mono FLAC to mp3 by lame in mkv")
        << "speech.mkv" << audioArguments("flac", 22050, "mono")
        << container("mkv") + reencode("mp3", {QStringLiteral("AudioModel/useLame=true")}) << "mp3" << false;
    row("48 kHz stereo AC-3 to mp3 by ffmpeg in mp4")
        << "film.mkv" << audioArguments("ac3", 48000, "stereo") << container("mp4") + reencode("mp3") << "mp3"
        << false;
    row("96 kHz 7.1 FLAC to flac in mkv")
        << "studio.mkv" << audioArguments("flac", 96000, "7.1") << container("mkv") + reencode("flac") << "flac"
        << false;
    row("44.1 kHz stereo AAC to opus in mkv")
        << "music.mkv" << audioArguments("aac", 44100, "stereo") << container("mkv") + reencode("opus") << "opus"
        << false;
    row("48 kHz 5.1 AAC to ac3 in mp4")
        << "surround.mkv" << audioArguments("aac", 48000, "5.1") << container("mp4") + reencode("ac3") << "ac3"
        << false;

    // Re-encoded at 48 kHz into mkv as well: the sound stays where it was in
    // the input, where an encoder's delay (12 ms for AAC, 26 ms for mp3, 27 ms
    // for AC-3) would put it out of sync.
    row("48 kHz stereo AAC to aac in mkv")
        << "film.mkv" << audioArguments("aac", 48000, "stereo") << container("mkv") + reencode("aac") << "aac"
        << false;
    row("48 kHz stereo AC-3 to mp3 by ffmpeg in mkv")
        << "film.mkv" << audioArguments("ac3", 48000, "stereo") << container("mkv") + reencode("mp3") << "mp3"
        << false;
    row("48 kHz 5.1 AAC to ac3 in mkv")
        << "surround.mkv" << audioArguments("aac", 48000, "5.1") << container("mkv") + reencode("ac3") << "ac3"
        << false;

    // Studio rates and 7.1 other than FLAC.
    row("96 kHz stereo AAC passed into mp4")
        << "studio.mkv" << audioArguments("aac", 96000, "stereo") << container("mp4") + passthrough << "aac" << true;
    row("96 kHz stereo FLAC to aac in mp4")
        << "studio.mkv" << audioArguments("flac", 96000, "stereo") << container("mp4") + reencode("aac") << "aac"
        << false;
    row("48 kHz 7.1 PCM to aac in mkv")
        << "camera.mkv" << audioArguments("pcm_s16le", 48000, "7.1") << container("mkv") + reencode("aac") << "aac"
        << false;
}

void TestRealAudio::firstSoundWhereTheInputHasIt()
{
    QFETCH(QString, inputName);
    QFETCH(QStringList, audio);
    QFETCH(QStringList, settings);
    QFETCH(QString, codec);
    QFETCH(bool, sameHeader);

    // avi as people have it: MPEG-4 video as Xvid writes it (H.264 in avi
    // carries no picture times).
    const QString videoCodec =
        inputName.endsWith(QLatin1String(".avi")) ? QStringLiteral("mpeg4") : QStringLiteral("libx264");
    const QString clip =
        TestMedia::makeClip(QStringLiteral("realaudio_") + inputName, clipRecipe(audio, 2, videoCodec));
    Run run;
    QVERIFY(prepare(run, clip, inputName, settings + onePass));
    QByteArray console;
    QVERIFY2(ConversionRun::convert(run.dir.path(), run.config, run.input, 120000, console), console.constData());

    const QString mp4 = settings.contains(QStringLiteral("GlobalDataModel/defaultContainer=mp4"))
                            ? QStringLiteral(".mp4")
                            : QStringLiteral(".mkv");
    const QString output = QDir(run.output).filePath(QFileInfo(inputName).completeBaseName() + mp4);
    const InputComparison::MediaFacts in = InputComparison::read(run.input);
    const InputComparison::MediaFacts out = InputComparison::read(output);
    const InputComparison::StreamFacts inAudio = onlyStream(in, QStringLiteral("audio"));
    const InputComparison::StreamFacts outAudio = onlyStream(out, QStringLiteral("audio"));
    QVERIFY2(outAudio.index >= 0, qPrintable(QDir(run.output).entryList(QDir::Files).join(QStringLiteral(", "))));
    QCOMPARE(outAudio.codec, codec);
    if (sameHeader) {
        // As the input's header says: plain AAC-LC at 8 kHz stays AAC-LC,
        // no SBR stream of 16 kHz stereo.
        QCOMPARE(outAudio.sampleRate, inAudio.sampleRate);
        QCOMPARE(outAudio.channels, inAudio.channels);
        QCOMPARE(outAudio.profile, inAudio.profile);
    }
    const QString differ = differences(in, out);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// ffmpeg 5.1 encodes no HE-AAC; mkvmerge signals SBR for an ADTS stream when
// told to, which is what the analysis then reports ("Format settings, SBR:
// Yes"). The result keeps that signalling, so it decodes as the input does.
void TestRealAudio::signalledSbrIsKept()
{
    const QString video = TestMedia::makeClip(
        QStringLiteral("realaudio_sbrvideo.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=160x120:rate=25:duration=2"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    const QString adts = TestMedia::makeClip(
        QStringLiteral("realaudio_sbr.aac"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=24000:duration=2"), QStringLiteral("-c:a"),
         QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts")});
    QVERIFY(!video.isEmpty() && !adts.isEmpty());
    QTemporaryDir made;
    const QString clip = made.filePath(QStringLiteral("signalled.mkv"));
    QProcess mkvmerge;
    mkvmerge.start(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), clip, video,
                                                QStringLiteral("--aac-is-sbr"), QStringLiteral("0:1"), adts});
    QVERIFY(mkvmerge.waitForFinished(TestTimeouts::ms(30000)) && mkvmerge.exitCode() == 0);

    Run run;
    QVERIFY(prepare(run, clip, QStringLiteral("signalled.mkv"), container("mkv") + passthrough + onePass));
    QByteArray console;
    QVERIFY2(ConversionRun::convert(run.dir.path(), run.config, run.input, 120000, console), console.constData());
    const InputComparison::MediaFacts input = InputComparison::read(run.input);
    const InputComparison::MediaFacts output =
        InputComparison::read(QDir(run.output).filePath(QStringLiteral("signalled.mkv")));
    const InputComparison::StreamFacts in = onlyStream(input, QStringLiteral("audio"));
    const InputComparison::StreamFacts out = onlyStream(output, QStringLiteral("audio"));
    QCOMPARE(in.sampleRate, 48000);
    QCOMPARE(out.sampleRate, in.sampleRate);
    QCOMPARE(out.channels, in.channels);
    const QString differ = differences(input, output);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

void TestRealAudio::mp4TakesOpusAndFlac_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QStringList>("recipe");
    QTest::addColumn<QString>("codec");

    QTest::newRow("webm with VP9 and Opus")
        << "phone.webm"
        << clipRecipe({QStringLiteral("-c:a"), QStringLiteral("libopus")}, 2, QStringLiteral("libvpx-vp9")) << "opus";
    // As the input was found: with two subtitle tracks, which go beside
    // the mp4.
    QTest::newRow("mkv with FLAC and two subtitles")
        << "record.mkv" << withTwoSubtitles(clipRecipe({QStringLiteral("-c:a"), QStringLiteral("flac")})) << "flac";
}

// ffmpeg muxes the mp4 here (no MP4Box), and its mp4 muxer takes both.
void TestRealAudio::mp4TakesOpusAndFlac()
{
    QFETCH(QString, inputName);
    QFETCH(QStringList, recipe);
    QFETCH(QString, codec);
    const QString clip = TestMedia::makeClip(QStringLiteral("realaudio_") + inputName, recipe);
    Run run;
    QVERIFY(prepare(run, clip, inputName,
                    container("mp4") + passthrough + onePass + QStringList{subtitlesPassedThrough}));
    QByteArray console;
    QVERIFY2(ConversionRun::convert(run.dir.path(), run.config, run.input, 120000, console), console.constData());
    const QString output = QDir(run.output).filePath(QFileInfo(inputName).completeBaseName() + QStringLiteral(".mp4"));
    const InputComparison::MediaFacts result = InputComparison::read(output);
    QCOMPARE(onlyStream(result, QStringLiteral("audio")).codec, codec);
    QCOMPARE(onlyStream(result, QStringLiteral("video")).codec, QStringLiteral("h264"));
    const QString differ = differences(InputComparison::read(run.input), result);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// A refused request writes nothing: the refusal names the stream and what
// to choose, and the output folder stays empty (no extracted subtitles of a
// job that never came to be).
void TestRealAudio::pcmIntoMp4IsRefusedWithNothingWritten()
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("realaudio_pcm.mkv"),
        withTwoSubtitles(clipRecipe({QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")})));
    Run run;
    QVERIFY(prepare(run, clip, QStringLiteral("pcm.mkv"),
                    container("mp4") + passthrough + onePass
                        + QStringList{subtitlesPassedThrough}));
    QByteArray console;
    QVERIFY(!ConversionRun::convert(run.dir.path(), run.config, run.input, 120000, console));
    const QString text = QString::fromUtf8(console);
    QVERIFY2(text.contains(QLatin1String("can't go into an mp4 file")) && text.contains(QLatin1String("Re-encode")),
             console.constData());
    QVERIFY2(text.contains(QLatin1String("pcm")), console.constData());
    QStringList written;
    QDirIterator files(run.output, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        written << files.next();
    QVERIFY2(written.isEmpty(), qPrintable(written.join(QStringLiteral(", "))));
}

void TestRealAudio::inputCutShortDuringItsJobFails_data()
{
    QTest::addColumn<QString>("output"); // the container
    QTest::newRow("mkv") << "mkv";
    QTest::newRow("mp4") << "mp4";
}

// 20 s whose file is cut to a quarter while the first x264 pass runs, after
// the audio was taken out whole: the result would hold 5 s of video beside
// 20 s of audio, so the job fails. The pass is held (SIGSTOP) while the file is cut, so the
// second pass reads the shortened file whatever the machine's speed.
void TestRealAudio::inputCutShortDuringItsJobFails()
{
    QFETCH(QString, output);
    QStringList recipe = clipRecipe({QStringLiteral("-c:a"), QStringLiteral("aac")}, 20);
    recipe << QStringLiteral("-b:v") << QStringLiteral("2M");
    const QString clip = TestMedia::makeClip(QStringLiteral("realaudio_long.mkv"), recipe);
    Run run;
    QVERIFY(prepare(run, clip, QStringLiteral("long.mkv"),
                    QStringList{QStringLiteral("GlobalDataModel/defaultContainer=") + output,
                                QStringLiteral("MainTabModel/videoHandling=x264")}
                        + passthrough));

    QProcess program;
    ProgramRun::prepare(program, run.config, run.dir.path());
    program.start(ProgramRun::programPath(), {QStringLiteral("-autoAdd"), QStringLiteral("addStart"),
                                              QStringLiteral("--"), run.input});
    QVERIFY(program.waitForStarted(TestTimeouts::ms(10000)));

    // The first pass: an x264 with "--pass 1" below the program.
    const auto firstPass = [&program]() -> qint64 {
        QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext()) {
            const QString folder = processes.next();
            QFile commandLine(folder + QStringLiteral("/cmdline"));
            QFile status(folder + QStringLiteral("/status"));
            if (!commandLine.open(QIODevice::ReadOnly) || !status.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> arguments = commandLine.readAll().split('\0');
            if (arguments.isEmpty() || !arguments.first().endsWith("x264") || !arguments.contains("1")
                || !arguments.contains("--pass"))
                continue;
            const QByteArray state = status.readAll();
            const int at = state.indexOf("PPid:");
            if (at >= 0 && state.mid(at + 5, state.indexOf('\n', at) - at - 5).trimmed().toLongLong()
                               == program.processId())
                return QFileInfo(folder).fileName().toLongLong();
        }
        return 0;
    };
    qint64 pass = 0;
    QTRY_VERIFY_WITH_TIMEOUT((pass = firstPass()) > 0 || program.state() != QProcess::Running,
                             TestTimeouts::ms(120000));
    QVERIFY2(pass > 0, program.readAll().constData());
    QCOMPARE(::kill(pid_t(pass), SIGSTOP), 0);
    QFile input(run.input);
    const qint64 size = input.size();
    QVERIFY(input.resize(size / 4));
    ::kill(pid_t(pass), SIGCONT);

    QVERIFY(program.waitForFinished(TestTimeouts::ms(180000)));
    const QString console = QString::fromUtf8(program.readAll());
    QVERIFY2(program.exitCode() != 0, qPrintable(console));
    // The second pass would read the shortened file: the job fails at its
    // start, naming the input that changed.
    QVERIFY2(console.contains(QStringLiteral("The input %1 changed while job ").arg(run.input)), qPrintable(console));
    QVERIFY2(!console.contains(QLatin1String(" finished!")), qPrintable(console));
    QVERIFY2(!QFileInfo::exists(QDir(run.output).filePath(QStringLiteral("long.") + output)), qPrintable(console));
}

QTEST_GUILESS_MAIN(TestRealAudio)
#include "tst_realaudio.moc"
