#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/KnownTools.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVector>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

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
    // One program start on the inputs of several rows of the same settings.
    struct SoundRun
    {
        Run run;
        QStringList settings;
        QStringList inputs;
        std::unique_ptr<QProcess> process;
        bool closed = false; // by itself, in time
        QByteArray console;
    };
    void convertSoundRows();
    bool m_soundRunsMade = false;
    // Each row's made clip, by row name: rows of the same input read it once.
    QHash<QString, QString> m_clipOfRow;
    // The inputs of mp4TakesOpusAndFlac, converted by one program start.
    void convertMp4Rows();
    bool m_mp4RunMade = false;
    Run m_mp4Run;
    QStringList m_mp4Inputs;
    bool m_mp4Closed = false; // by itself, in time
    QByteArray m_mp4Console;
    std::vector<std::unique_ptr<SoundRun>> m_soundRuns;
    QHash<QString, SoundRun *> m_soundRunOfRow; // by row name
    // signalledSbrIsKept's input: AAC whose SBR mkvmerge signals.
    // recipes: those of the sound rows, whose run writes its parts too.
    QString makeSignalledSbrClip(QList<QPair<QString, QStringList>> &recipes);
    QTemporaryDir m_signalledFolder;
    // The start that converts signalledSbrIsKept's input beside the rows of
    // its settings; none when the input could not be made.
    SoundRun *m_signalledRun = nullptr;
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

// The recipe reading two SRT tracks of one cue from half a second on
// beside its sources, which it writes only where it maps them: clips with
// and without them come from one ffmpeg run.
QStringList withSubtitleInputs(QStringList recipe)
{
    const QString srt = TestMedia::auxiliaryFile(QStringLiteral("realaudio.srt"),
                                                 "1\n00:00:00,500 --> 00:00:01,500\nHello\n\n");
    const int maps = recipe.indexOf(QStringLiteral("-map"));
    recipe.insert(maps, QStringLiteral("-i"));
    recipe.insert(maps + 1, srt);
    recipe.insert(maps + 2, QStringLiteral("-i"));
    recipe.insert(maps + 3, srt);
    return recipe;
}

// The recipe with those two SRT tracks.
QStringList withTwoSubtitles(const QStringList &recipe)
{
    return withSubtitleInputs(recipe)
           + QStringList{QStringLiteral("-map"), QStringLiteral("2:s"), QStringLiteral("-map"), QStringLiteral("3:s"),
                         QStringLiteral("-c:s"), QStringLiteral("srt")};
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

namespace {

// One row of firstSoundWhereTheInputHasIt.
struct SoundRow
{
    QString name;
    QString inputName;
    QStringList audio;    // ffmpeg's audio arguments for the input
    QStringList settings; // beyond the run's own
    QString codec;        // of the result's audio
    bool sameHeader;      // passed through: rate and channels as the input's
};

QVector<SoundRow> soundRows()
{
    QVector<SoundRow> rows;
    // ffmpeg's AAC encoder primes with 1024 samples: at 8 kHz the sound
    // starts 128 ms into the stream, which starts 128 ms before the video.
    rows.push_back({QStringLiteral("8 kHz mono AAC-LC passed into mkv"), QStringLiteral("lowrate.mkv"),
                    audioArguments("aac", 8000, "mono"),
                    container("mkv") + passthrough, QStringLiteral("aac"), true});
    rows.push_back({QStringLiteral("8 kHz mono AAC-LC passed into mp4"), QStringLiteral("lowrate.mkv"),
                    audioArguments("aac", 8000, "mono"),
                    container("mp4") + passthrough, QStringLiteral("aac"), true});
    rows.push_back({QStringLiteral("44.1 kHz mono AAC from mov passed into mp4"), QStringLiteral("camera.mov"),
                    audioArguments("aac", 44100, "mono"),
                    container("mp4") + passthrough, QStringLiteral("aac"), true});
    rows.push_back({QStringLiteral("22.05 kHz stereo AAC from mp4 passed into mkv"), QStringLiteral("phone.mp4"),
                    audioArguments("aac", 22050, "stereo"),
                    container("mkv") + passthrough, QStringLiteral("aac"), true});
    // Taken out by ffmpeg.
    rows.push_back({QStringLiteral("44.1 kHz stereo MP3 from avi passed into mkv"), QStringLiteral("music.avi"),
                    audioArguments("libmp3lame", 44100, "stereo"),
                    container("mkv") + passthrough, QStringLiteral("mp3"), true});
    rows.push_back({QStringLiteral("48 kHz 5.1 AC-3 from ts passed into mp4"), QStringLiteral("broadcast.ts"),
                    audioArguments("ac3", 48000, "5.1"),
                    container("mp4") + passthrough, QStringLiteral("ac3"), true});
    rows.push_back({QStringLiteral("48 kHz stereo AAC to aac in mp4"), QStringLiteral("film.mkv"),
                    audioArguments("aac", 48000, "stereo"),
                    container("mp4") + reencode("aac"), QStringLiteral("aac"), false});
    rows.push_back({QStringLiteral("22.05 kHz mono FLAC to mp3 by lame in mkv"), QStringLiteral("speech.mkv"),
                    audioArguments("flac", 22050, "mono"),
                    container("mkv") + reencode("mp3", {QStringLiteral("AudioModel/useLame=true")}),
                    QStringLiteral("mp3"), false});
    rows.push_back({QStringLiteral("48 kHz stereo AC-3 to mp3 by ffmpeg in mp4"), QStringLiteral("film.mkv"),
                    audioArguments("ac3", 48000, "stereo"),
                    container("mp4") + reencode("mp3"), QStringLiteral("mp3"), false});
    rows.push_back({QStringLiteral("96 kHz 7.1 FLAC to flac in mkv"), QStringLiteral("studio.mkv"),
                    audioArguments("flac", 96000, "7.1"),
                    container("mkv") + reencode("flac"), QStringLiteral("flac"), false});
    rows.push_back({QStringLiteral("44.1 kHz stereo AAC to opus in mkv"), QStringLiteral("music.mkv"),
                    audioArguments("aac", 44100, "stereo"),
                    container("mkv") + reencode("opus"), QStringLiteral("opus"), false});
    rows.push_back({QStringLiteral("48 kHz 5.1 AAC to ac3 in mp4"), QStringLiteral("surround.mkv"),
                    audioArguments("aac", 48000, "5.1"),
                    container("mp4") + reencode("ac3"), QStringLiteral("ac3"), false});

    // Re-encoded at 48 kHz into mkv as well: the sound stays where it was in
    // the input, where an encoder's delay (12 ms for AAC, 26 ms for mp3, 27 ms
    // for AC-3) would put it out of sync.
    rows.push_back({QStringLiteral("48 kHz stereo AAC to aac in mkv"), QStringLiteral("film.mkv"),
                    audioArguments("aac", 48000, "stereo"),
                    container("mkv") + reencode("aac"), QStringLiteral("aac"), false});
    rows.push_back({QStringLiteral("48 kHz stereo AC-3 to mp3 by ffmpeg in mkv"), QStringLiteral("film.mkv"),
                    audioArguments("ac3", 48000, "stereo"),
                    container("mkv") + reencode("mp3"), QStringLiteral("mp3"), false});
    rows.push_back({QStringLiteral("48 kHz 5.1 AAC to ac3 in mkv"), QStringLiteral("surround.mkv"),
                    audioArguments("aac", 48000, "5.1"),
                    container("mkv") + reencode("ac3"), QStringLiteral("ac3"), false});

    // Studio rates and 7.1 other than FLAC.
    rows.push_back({QStringLiteral("96 kHz stereo AAC passed into mp4"), QStringLiteral("studio.mkv"),
                    audioArguments("aac", 96000, "stereo"),
                    container("mp4") + passthrough, QStringLiteral("aac"), true});
    rows.push_back({QStringLiteral("96 kHz stereo FLAC to aac in mp4"), QStringLiteral("studio.mkv"),
                    audioArguments("flac", 96000, "stereo"),
                    container("mp4") + reencode("aac"), QStringLiteral("aac"), false});
    rows.push_back({QStringLiteral("48 kHz 7.1 PCM to aac in mkv"), QStringLiteral("camera.mkv"),
                    audioArguments("pcm_s16le", 48000, "7.1"),
                    container("mkv") + reencode("aac"), QStringLiteral("aac"), false});

    return rows;
}

} // namespace

void TestRealAudio::firstSoundWhereTheInputHasIt_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<bool>("sameHeader");
    for (const SoundRow &row : soundRows())
        QTest::newRow(qPrintable(row.name)) << row.inputName << row.audio << row.settings << row.codec
                                            << row.sameHeader;
}

// The rows' inputs converted by as few program starts as their settings
// allow: one start takes the inputs of every row of the same settings (a
// name once), as a user hands several files to one unattended run, and a
// start costs the sanitized program more than a two-second job. A few
// starts run at a time.
void TestRealAudio::convertSoundRows()
{
    m_soundRunsMade = true;
    // Every row's input from one ffmpeg run: the same picture and tone, each
    // with its own audio and video codec, under a name that tells the
    // recipes apart (one input name holds different audio in some rows).
    QList<QPair<QString, QStringList>> recipes;
    QHash<QString, QString> clipNameOfRow;
    for (const SoundRow &row : soundRows()) {
        // avi as people have it: MPEG-4 video as Xvid writes it (H.264 in avi
        // carries no picture times).
        const QString videoCodec =
            row.inputName.endsWith(QLatin1String(".avi")) ? QStringLiteral("mpeg4") : QStringLiteral("libx264");
        const QString clipName = QStringLiteral("realaudio_%1_%2_%3_%4")
                                     .arg(row.audio.value(1), row.audio.value(3),
                                          row.audio.value(5).section(QLatin1Char('='), -1), row.inputName);
        const QStringList recipe = clipRecipe(row.audio, 2, videoCodec);
        if (std::none_of(recipes.cbegin(), recipes.cend(), [&clipName](const auto &made) { return made.first == clipName; }))
            recipes.append({clipName, recipe});
        clipNameOfRow.insert(row.name, clipName);
    }
    const QString signalled = makeSignalledSbrClip(recipes);
    for (const SoundRow &row : soundRows()) {
        SoundRun *group = nullptr;
        for (const std::unique_ptr<SoundRun> &each : m_soundRuns) {
            if (each->settings == row.settings && !each->inputs.contains(each->run.dir.filePath(row.inputName)))
                group = each.get();
        }
        const QString clip = TestMedia::makeClipAmong(recipes, clipNameOfRow.value(row.name));
        m_clipOfRow.insert(row.name, clip);
        if (!group) {
            m_soundRuns.push_back(std::make_unique<SoundRun>());
            group = m_soundRuns.back().get();
            group->settings = row.settings;
            if (!prepare(group->run, clip, row.inputName, row.settings + onePass)) {
                m_soundRuns.pop_back();
                continue;
            }
            KnownTools::copyInto(group->run.config);
            group->inputs << group->run.input;
        } else if (!clip.isEmpty() && QFile::copy(clip, group->run.dir.filePath(row.inputName))) {
            group->inputs << group->run.dir.filePath(row.inputName);
        }
        m_soundRunOfRow.insert(row.name, group);
    }
    // signalledSbrIsKept's input, passed through into mkv as those rows are.
    const QStringList signalledSettings = container("mkv") + passthrough;
    for (const std::unique_ptr<SoundRun> &each : m_soundRuns) {
        const QString input = each->run.dir.filePath(QStringLiteral("signalled.mkv"));
        if (!m_signalledRun && !signalled.isEmpty() && each->settings == signalledSettings
            && QFile::copy(signalled, input)) {
            each->inputs << input;
            m_signalledRun = each.get();
        }
    }
    const size_t parallel = 2;
    size_t next = 0;
    std::vector<SoundRun *> running;
    while (next < m_soundRuns.size() || !running.empty()) {
        while (next < m_soundRuns.size() && running.size() < parallel) {
            SoundRun &group = *m_soundRuns.at(next++);
            group.process = std::make_unique<QProcess>();
            ProgramRun::prepare(*group.process, group.run.config, group.run.dir.path());
            const QStringList options{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--")};
            group.process->start(ProgramRun::programPath(), options + group.inputs);
            group.process->waitForStarted(TestTimeouts::ms(10000));
            running.push_back(&group);
        }
        SoundRun &group = *running.front();
        running.erase(running.begin());
        group.closed = group.process->waitForFinished(TestTimeouts::ms(240000));
        if (!group.closed) {
            group.process->kill();
            group.process->waitForFinished(TestTimeouts::ms(10000));
        }
        group.console = group.process->readAll();
        group.process.reset();
    }
}

void TestRealAudio::firstSoundWhereTheInputHasIt()
{
    QFETCH(QString, inputName);
    QFETCH(QStringList, audio);
    QFETCH(QStringList, settings);
    QFETCH(QString, codec);
    QFETCH(bool, sameHeader);

    Q_UNUSED(audio)
    if (!m_soundRunsMade)
        convertSoundRows();
    const SoundRun *group = m_soundRunOfRow.value(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY(group);
    const Run &run = group->run;
    const QString input = run.dir.filePath(inputName);
    QVERIFY2(group->inputs.contains(input), qPrintable(input));
    const QString mp4 = settings.contains(QStringLiteral("GlobalDataModel/defaultContainer=mp4"))
                            ? QStringLiteral(".mp4")
                            : QStringLiteral(".mkv");
    const QString output = QDir(run.output).filePath(QFileInfo(inputName).completeBaseName() + mp4);
    // The run closed by itself, and this input's own job finished.
    QVERIFY2(group->closed && RealInputRuns::jobFinished(group->console, QFileInfo(output).fileName()),
             group->console.right(3000).constData());
    // The input as made: the copy the run converted holds the same bytes.
    const QString clip = m_clipOfRow.value(QString::fromUtf8(QTest::currentDataTag()));
    QVERIFY2(!clip.isEmpty() && QFileInfo(clip).size() == QFileInfo(input).size(), qPrintable(clip));
    const InputComparison::MediaFacts in = InputComparison::read(clip);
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
QString TestRealAudio::makeSignalledSbrClip(QList<QPair<QString, QStringList>> &recipes)
{
    // The rows' picture alone, and their tone as ADTS at 24 kHz.
    const QStringList sources = clipRecipe({}).mid(0, clipRecipe({}).indexOf(QStringLiteral("-map")));
    const QString videoName = QStringLiteral("realaudio_sbrvideo.mkv");
    const QString adtsName = QStringLiteral("realaudio_sbr.aac");
    recipes.append({videoName, sources + QStringList{QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-c:v"),
                                                     QStringLiteral("libx264"), QStringLiteral("-preset"),
                                                     QStringLiteral("ultrafast")}});
    recipes.append({adtsName, sources + QStringList{QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-ar"),
                                                    QStringLiteral("24000"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                                                    QStringLiteral("-f"), QStringLiteral("adts")}});
    const QString video = TestMedia::makeClipAmong(recipes, videoName);
    const QString adts = TestMedia::makeClipAmong(recipes, adtsName);
    if (video.isEmpty() || adts.isEmpty() || !m_signalledFolder.isValid())
        return QString();
    const QString clip = m_signalledFolder.filePath(QStringLiteral("signalled.mkv"));
    return RealInputRuns::runTool(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), clip, video,
                                                               QStringLiteral("--aac-is-sbr"), QStringLiteral("0:1"), adts})
               ? clip
               : QString();
}

// Converted by the start of the sound rows of its settings.
void TestRealAudio::signalledSbrIsKept()
{
    if (!m_soundRunsMade)
        convertSoundRows();
    QVERIFY2(m_signalledRun, "no input with signalled SBR, or no start of its settings");
    const SoundRun &group = *m_signalledRun;
    const Run &run = group.run;
    // The run closed by itself, and this input's own job finished.
    QVERIFY2(group.closed && RealInputRuns::jobFinished(group.console, QStringLiteral("signalled.mkv")),
             group.console.right(3000).constData());
    const InputComparison::MediaFacts input = InputComparison::read(run.dir.filePath(QStringLiteral("signalled.mkv")));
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

namespace {

// One row of mp4TakesOpusAndFlac.
struct Mp4SoundRow
{
    QString name;
    QString inputName;
    QStringList recipe;
    QString codec; // of the result's audio
};

QVector<Mp4SoundRow> mp4SoundRows()
{
    return {{QStringLiteral("webm with VP9 and Opus"), QStringLiteral("phone.webm"),
             withSubtitleInputs(
                 clipRecipe({QStringLiteral("-c:a"), QStringLiteral("libopus")}, 2, QStringLiteral("libvpx-vp9"))),
             QStringLiteral("opus")},
            // As the input was found: with two subtitle tracks, which go
            // beside the mp4.
            {QStringLiteral("mkv with FLAC and two subtitles"), QStringLiteral("record.mkv"),
             withTwoSubtitles(clipRecipe({QStringLiteral("-c:a"), QStringLiteral("flac")})), QStringLiteral("flac")}};
}

} // namespace

void TestRealAudio::mp4TakesOpusAndFlac_data()
{
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QString>("codec");
    for (const Mp4SoundRow &row : mp4SoundRows())
        QTest::newRow(qPrintable(row.name)) << row.inputName << row.codec;
}

namespace {

// pcmIntoMp4IsRefusedWithNothingWritten's input, with the subtitles whose
// extraction the refusal must forestall.
const QString pcmInputName = QStringLiteral("pcm.mkv");

QStringList pcmRecipe()
{
    return withTwoSubtitles(clipRecipe({QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}));
}

} // namespace

// Both rows' inputs, and the refused one of
// pcmIntoMp4IsRefusedWithNothingWritten, in one start of the same settings,
// as a user hands several files to one unattended run; the inputs made by
// one ffmpeg run.
void TestRealAudio::convertMp4Rows()
{
    m_mp4RunMade = true;
    QVector<Mp4SoundRow> rows = mp4SoundRows();
    rows.push_back({QString(), pcmInputName, pcmRecipe(), QString()});
    QList<QPair<QString, QStringList>> recipes;
    for (const Mp4SoundRow &row : rows)
        recipes.append({QStringLiteral("realaudio_") + row.inputName, row.recipe});
    for (const Mp4SoundRow &row : rows) {
        const QString clip = TestMedia::makeClipAmong(recipes, QStringLiteral("realaudio_") + row.inputName);
        if (m_mp4Inputs.isEmpty()) {
            if (!prepare(m_mp4Run, clip, row.inputName,
                         container("mp4") + passthrough + onePass + QStringList{subtitlesPassedThrough}))
                return;
            m_mp4Inputs << m_mp4Run.input;
        } else if (!clip.isEmpty() && QFile::copy(clip, m_mp4Run.dir.filePath(row.inputName))) {
            m_mp4Inputs << m_mp4Run.dir.filePath(row.inputName);
        }
    }
    m_mp4Closed = ConversionRun::convertAll(m_mp4Run.dir.path(), m_mp4Run.config, m_mp4Inputs,
                                            120000 * int(m_mp4Inputs.size()), m_mp4Console);
}

// ffmpeg muxes the mp4 here (no MP4Box), and its mp4 muxer takes both.
void TestRealAudio::mp4TakesOpusAndFlac()
{
    QFETCH(QString, inputName);
    QFETCH(QString, codec);
    if (!m_mp4RunMade)
        convertMp4Rows();
    const QString input = m_mp4Run.dir.filePath(inputName);
    QVERIFY2(m_mp4Inputs.contains(input), qPrintable(input));
    const QString output =
        QDir(m_mp4Run.output).filePath(QFileInfo(inputName).completeBaseName() + QStringLiteral(".mp4"));
    // The run closed by itself, and this input's own job finished.
    QVERIFY2(m_mp4Closed && RealInputRuns::jobFinished(m_mp4Console, QFileInfo(output).fileName()),
             m_mp4Console.right(3000).constData());
    const InputComparison::MediaFacts result = InputComparison::read(output);
    QCOMPARE(onlyStream(result, QStringLiteral("audio")).codec, codec);
    QCOMPARE(onlyStream(result, QStringLiteral("video")).codec, QStringLiteral("h264"));
    const QString differ = differences(InputComparison::read(input), result);
    QVERIFY2(differ.isEmpty(), qPrintable(differ));
}

// A refused request writes nothing: the refusal names the stream and what
// to choose, no job of it starts, and nothing in the output folder is of
// it (no extracted subtitles of a job that never came to be): all there is
// of the other inputs of the run, the mp4 rows'.
void TestRealAudio::pcmIntoMp4IsRefusedWithNothingWritten()
{
    if (!m_mp4RunMade)
        convertMp4Rows();
    const QString input = m_mp4Run.dir.filePath(pcmInputName);
    QVERIFY2(m_mp4Inputs.contains(input), qPrintable(input));
    QVERIFY2(m_mp4Closed, m_mp4Console.right(3000).constData());
    const QString text = QString::fromUtf8(m_mp4Console);
    QVERIFY2(text.contains(QLatin1String("can't go into an mp4 file")) && text.contains(QLatin1String("Re-encode")),
             m_mp4Console.constData());
    QVERIFY2(text.contains(QLatin1String("pcm")), m_mp4Console.constData());
    QVERIFY2(text.contains(QLatin1String("No job for ") + input + QLatin1String(": "))
                 && !text.contains(QLatin1String(" started: ") + QDir(m_mp4Run.output).filePath(QStringLiteral("pcm"))),
             m_mp4Console.constData());
    QStringList others;
    for (const Mp4SoundRow &row : mp4SoundRows())
        others << QFileInfo(row.inputName).completeBaseName();
    QStringList written;
    QDirIterator files(m_mp4Run.output, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(m_mp4Run.output).relativeFilePath(path);
        if (!std::any_of(others.cbegin(), others.cend(), [&relative](const QString &other) {
                return relative.startsWith(other + QLatin1Char('.'));
            }))
            written << path;
    }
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

    // The first pass: an x264 with "--pass 1" started by the program, found
    // among the children of its threads rather than by reading every process.
    const auto firstPass = [&program]() -> qint64 {
        QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(program.processId()), QDir::Dirs | QDir::NoDotAndDotDot);
        while (tasks.hasNext()) {
            QFile children(tasks.next() + QStringLiteral("/children"));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &child : children.readAll().simplified().split(' ')) {
                QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(child)));
                if (child.isEmpty() || !commandLine.open(QIODevice::ReadOnly))
                    continue;
                const QList<QByteArray> arguments = commandLine.readAll().split('\0');
                if (arguments.first().endsWith("x264") && arguments.contains("1") && arguments.contains("--pass"))
                    return child.toLongLong();
            }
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
