#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QtTest>

// Real-shaped files whose codec or form one of the tools can't take as it
// is, converted by the real program as a user starts it ("-autoAdd
// addStart", offscreen, audio "auto add (all)"): a RealMedia download
// (RealVideo 2 and AC-3, which mencoder's own reader names by its Real
// tag), a raw H.264 stream with no container and no frame count, AAC in
// LATM in a transport stream (as DVB-T2 sends it), sound beside MP2 that
// mplayer does not find (LATM in a transport stream, AC-3 in an MPEG-1
// system stream, also alone), Vorbis, which mp4 does not define, and a
// 1080p50 picture above the x264 level the settings name. Each input
// carries sync markers (a white flash and a beep at 1 and 3 s): each result
// holds the streams it should, lasts as long as its input and has beep
// minus flash within 40 ms of the input's at every marker. The runs of all
// rows start together, a few at a time, before the rows are checked; rows of
// the same container on files of different names share one start, each
// checking its own job and result and what is said naming its input (a
// text that names no file is counted in a console of its own).
class TestRealCodecs : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealCodecs()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mkvinfo", "mediainfo", "mplayer",
                           "mencoder"})
    {
    }

private slots:
    void initTestCase();
    void comesOutInSync_data();
    void comesOutInSync();

private:
    using Run = RealInputRuns::Run;

    QString makeInput(const QString &name);

    RealInputRuns::Table m_table;
};

namespace {

using RealInputRuns::lavfi;
using RealInputRuns::runTool;

// One row: the input, the output container, the audio codecs the result
// holds in order (empty: as the input), and a text the console must hold
// once (empty: none).
struct CodecRow
{
    const char *name;
    const char *input;
    const char *container;
    const char *audioCodecs;
    const char *said;
};

const CodecRow codecRows[] = {
    {"RealMedia with RealVideo 2 and AC-3, mkv", "download.rm", "mkv", "ac3", ""},
    {"RealMedia with RealVideo 2 and AC-3, mp4", "download.rm", "mp4", "ac3", ""},
    {"raw H.264 stream, mkv", "camera.264", "mkv", "", ""},
    {"raw H.264 stream, mp4", "camera.264", "mp4", "", ""},
    {"AAC in LATM in a transport stream, mkv", "dvbt2.ts", "mkv", "aac", "is AAC in LATM"},
    {"AAC in LATM in a transport stream, mp4", "dvbt2.ts", "mp4", "aac", "is AAC in LATM"},
    // mplayer finds only the MP2 beside them: ffmpeg takes out both (MP2
    // into mp4 is coded as MP3, as it is where mplayer finds it).
    {"AAC in LATM beside MP2 in a transport stream, mkv", "dvbt2-two.ts", "mkv", "aac mp2",
     "are taken out by ffmpeg: mplayer, which reads the sound for a job, finds 1 of its 2 sound streams"},
    {"AAC in LATM beside MP2 in a transport stream, mp4", "dvbt2-two.ts", "mp4", "aac mp3",
     "are taken out by ffmpeg: mplayer, which reads the sound for a job, finds 1 of its 2 sound streams"},
    {"AC-3 beside MP2 in an MPEG-1 system stream, mkv", "two-sounds.mpg", "mkv", "ac3 mp2",
     "are taken out by ffmpeg: mplayer, which reads the sound for a job, finds 1 of its 2 sound streams"},
    {"AC-3 beside MP2 in an MPEG-1 system stream, mp4", "two-sounds.mpg", "mp4", "ac3 mp3",
     "are taken out by ffmpeg: mplayer, which reads the sound for a job, finds 1 of its 2 sound streams"},
    // mplayer finds no sound there: ffmpeg takes it out.
    {"AC-3 in an MPEG-1 system stream, mkv", "ac3.mpg", "mkv", "ac3",
     "is taken out by ffmpeg: mplayer, which reads the sound for a job, finds no sound in the file"},
    {"AC-3 in an MPEG-1 system stream, mp4", "ac3.mpg", "mp4", "ac3",
     "is taken out by ffmpeg: mplayer, which reads the sound for a job, finds no sound in the file"},
    {"Vorbis in Matroska, mkv", "vorbis.mkv", "mkv", "vorbis", ""},
    {"Vorbis in Matroska, mp4", "vorbis.mkv", "mp4", "aac", "is Vorbis, which mp4 files do not define"},
    {"1080p50 above the set x264 level, mkv", "p50.mkv", "mkv", "", "x264 declares level 4.2 instead of the set level 4.1"},
    {"1080p50 above the set x264 level, mp4", "p50.mkv", "mp4", "", "x264 declares level 4.2 instead of the set level 4.1"},
};

// Inputs whose said text names the encoder's picture, not the file: the
// row counts it in a console of its own. The others' texts name their
// input, so their rows share starts and count the lines naming theirs.
const char *const saidOfTheEncoder[] = {"p50.mkv"};

constexpr double clipSeconds = 4;

QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList marked(const QString &size, const QString &rate = QStringLiteral("25"), double seconds = clipSeconds)
{
    return lavfi(SyncMarkers::video(size, rate, seconds)) + lavfi(SyncMarkers::beeps(48000, seconds));
}

} // namespace

QString TestRealCodecs::makeInput(const QString &name)
{
    const QDir folder(m_table.inputs.path());
    auto clip = [](const QString &file, const QStringList &arguments) { return TestMedia::makeClip(file, arguments); };
    if (name == QLatin1String("download.rm")) {
        // RealVideo 2 wants sizes in fours.
        return clip(QStringLiteral("realcodecs-download.rm"),
                    marked(QStringLiteral("176x144")) + split("-c:v rv20 -b:v 300k -c:a ac3 -b:a 96k -f rm"));
    }
    if (name == QLatin1String("camera.264")) {
        // No container: the stream alone, 25 fps in its SPS, with B-frames;
        // the result is held against the same stream in Matroska.
        const QString made = clip(QStringLiteral("realcodecs-camera.264"),
                                  lavfi(SyncMarkers::video(QStringLiteral("160x90"), QStringLiteral("25"), clipSeconds))
                                      + split("-c:v libx264 -preset veryfast -pix_fmt yuv420p -f h264"));
        const QString reference = folder.filePath(QStringLiteral("camera-reference.mkv"));
        if (made.isEmpty()
            || !runTool(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), reference,
                                                     QStringLiteral("--default-duration"), QStringLiteral("0:25fps"),
                                                     made}))
            return QString();
        m_table.references.insert(name, reference);
        return made;
    }
    // The inputs of the same marked picture and sound come from one ffmpeg
    // run, and so do the two with a second sound.
    const QStringList mpeg2 = split("-c:v mpeg2video -b:v 800k");
    const QList<QPair<QString, QStringList>> oneSound{
        // MPEG-2 with its AAC written as LATM.
        {QStringLiteral("realcodecs-dvbt2.ts"),
         marked(QStringLiteral("160x90")) + mpeg2 + split("-c:a aac -mpegts_flags latm")},
        {QStringLiteral("realcodecs-ac3.mpg"), marked(QStringLiteral("160x90")) + mpeg2 + split("-c:a ac3")},
        {QStringLiteral("realcodecs-vorbis.mkv"),
         marked(QStringLiteral("160x90")) + split("-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a libvorbis")},
    };
    // Both sounds marked, the first in stereo and the second in mono, so
    // that each result track shows which source stream it holds.
    const QStringList twoSounds = marked(QStringLiteral("160x90")) + lavfi(SyncMarkers::beeps(48000, clipSeconds))
                                  + split("-map 0:v -map 1:a -map 2:a -c:a:1 mp2 -ac:a:0 2 -ac:a:1 1") + mpeg2;
    const QList<QPair<QString, QStringList>> secondSound{
        {QStringLiteral("realcodecs-dvbt2-two.ts"), twoSounds + split("-c:a:0 aac -mpegts_flags latm")},
        {QStringLiteral("realcodecs-two-sounds.mpg"), twoSounds + split("-c:a:0 ac3")},
    };
    for (const auto &recipes : {oneSound, secondSound}) {
        for (const auto &recipe : recipes) {
            if (recipe.first == QStringLiteral("realcodecs-") + name)
                return TestMedia::makeClipAmong(recipes, recipe.first);
        }
    }
    if (name == QLatin1String("p50.mkv")) {
        // HEVC 1080p50, short: the x264 defaults name level 4.1, which holds
        // 1080p only up to 30 fps.
        return clip(QStringLiteral("realcodecs-p50.mkv"),
                    marked(QStringLiteral("1920x1080"), QStringLiteral("50"), 2)
                        + split("-c:v libx265 -preset ultrafast -x265-params log-level=error -pix_fmt yuv420p "
                                "-c:a aac"));
    }
    qWarning("no recipe for %s", qPrintable(name));
    return QString();
}

void TestRealCodecs::initTestCase()
{
    if (!prepare())
        return;
    const QString problem = m_table.makeInputs(codecRows, [this](const QString &name) { return makeInput(name); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The rows are not about the encoder's two passes.
    m_table.settings << RealInputRuns::x264OnePass;
    for (const CodecRow &row : codecRows) {
        Run &run = m_table.addRun(row.name, row.input, row.container, "");
        run.subtitlesPassedThrough = false;
        run.ownConsole = *row.said != '\0' && RealInputRuns::isOneOf(row.input, saidOfTheEncoder);
    }
    m_table.shareStarts = true;
    m_table.runAll();
}

void TestRealCodecs::comesOutInSync_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<QString>("audioCodecs");
    QTest::addColumn<QString>("said");
    int index = 0;
    for (const CodecRow &row : codecRows)
        QTest::newRow(row.name) << index++ << QString::fromLatin1(row.input) << QString::fromLatin1(row.audioCodecs)
                                << QString::fromLatin1(row.said);
}

void TestRealCodecs::comesOutInSync()
{
    QFETCH(int, index);
    QFETCH(QString, inputName);
    QFETCH(QString, audioCodecs);
    QFETCH(QString, said);
    QVERIFY(size_t(index) < m_table.runs.size());
    const Run &run = *m_table.runs.at(size_t(index));
    QVERIFY2(run.closed() && run.jobFinished(), run.console.right(3000).constData());
    const QString output = run.output();
    QVERIFY2(!output.isEmpty(), run.console.right(3000).constData());

    const QString reference = m_table.references.value(inputName, run.input);
    const InputComparison::MediaFacts expected = InputComparison::read(reference);
    const InputComparison::MediaFacts result = InputComparison::read(output);
    const QStringList differences = RealInputRuns::markedResultDifferences(expected, result);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
    // Every picture kept at the stream's rate.
    QCOMPARE(result.ofType(QStringLiteral("video")).value(0).packets,
             expected.ofType(QStringLiteral("video")).value(0).packets);

    // Each sound is its source stream's, at its place.
    const QList<InputComparison::StreamFacts> soundsIn = expected.ofType(QStringLiteral("audio"));
    const QList<InputComparison::StreamFacts> soundsOut = result.ofType(QStringLiteral("audio"));
    for (int track = 0; track < std::min(soundsIn.size(), soundsOut.size()); ++track)
        QCOMPARE(soundsOut.at(track).channels, soundsIn.at(track).channels);
    if (!audioCodecs.isEmpty()) {
        QStringList codecs;
        for (const InputComparison::StreamFacts &audio : result.ofType(QStringLiteral("audio")))
            codecs << audio.codec;
        QCOMPARE(codecs.join(QLatin1Char(' ')), audioCodecs);
    }
    if (!said.isEmpty())
        QVERIFY2(run.saidOf(said.toUtf8()) == 1, run.console.right(3000).constData());
}

QTEST_GUILESS_MAIN(TestRealCodecs)
#include "tst_realcodecs.moc"
