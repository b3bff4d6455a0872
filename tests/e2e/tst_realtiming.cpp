#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Real-shaped files whose streams reach the result only in sync when every
// tool of the chain (decoder, extraction, muxer) places them as the delay
// the program decides says: a broadcast recording cut in the middle of an
// open GOP, a fragmented mp4 whose AAC starts with the encoder's priming,
// Windows Media whose picture starts after its sound, Theora in Ogg, Opus
// and Vorbis that Matroska and WebM start after their picture, and a
// transport stream whose sound drops out for a second. Each is converted by
// the real program as a user starts it ("-autoAdd addStart", offscreen,
// audio "auto add (all)") into mkv and, where the container takes the
// streams as they are (WMA goes into Matroska only), mp4; every result
// holds the input's streams, lasts as long and has beep minus flash within
// 40 ms of the input's at every marker, also after the gap. The runs of all rows start
// together, a few at a time, before the rows are checked.
class TestRealTiming : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealTiming()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer", "mencoder"})
    {
    }

private slots:
    void initTestCase();
    void keepsTime_data();
    void keepsTime();

private:
    using Run = RealInputRuns::Run;

    QString makeInput(const QString &name);

    RealInputRuns::Table m_table;
};

namespace {

using RealInputRuns::lavfi;
using RealInputRuns::runTool;

struct Row
{
    const char *name;
    const char *input;
    const char *container;
    const char *settings = ""; // beyond the run's own, "; "-separated
};

const Row rows[] = {
    {"transport stream cut inside an open GOP, mkv", "cut-open-gop.ts", "mkv"},
    {"transport stream cut inside an open GOP, mp4", "cut-open-gop.ts", "mp4"},
    {"fragmented mp4 with primed AAC, mkv", "fragmented.mp4", "mkv"},
    {"fragmented mp4 with primed AAC, mp4", "fragmented.mp4", "mp4"},
    {"Windows Media with the picture after the sound, mkv", "camera.wmv", "mkv"},
    {"Theora and Vorbis in Ogg, frame times kept, mkv", "marked.ogv", "mkv"},
    {"Theora and Vorbis in Ogg, frame times kept, mp4", "marked.ogv", "mp4"},
    {"Opus started late by Matroska, mkv", "late-opus.mkv", "mkv"},
    {"Opus started late by Matroska, mp4", "late-opus.mkv", "mp4"},
    {"Vorbis started late by WebM, mkv", "late-vorbis.webm", "mkv"},
    {"Vorbis started late by WebM, mp4", "late-vorbis.webm", "mp4"},
    {"transport stream whose sound drops out for a second, mkv", "sound-gap.ts", "mkv"},
    {"transport stream whose sound drops out for a second, mp4", "sound-gap.ts", "mp4"},
    // LAME's encoder delay, which the mp4's edit list skips, counted once.
    {"mp4 with primed MP3, mkv", "mp3.mp4", "mkv"},
    // The same recording kept in Matroska, whose tracks mkvextract would
    // take out as bare streams.
    {"Matroska whose sound drops out for a second, mp4", "sound-gap.mkv", "mp4"},
    // Decoded for the encoder, the gap comes out as silence of its length.
    {"transport stream whose sound drops out for a second, sound made AAC, mkv", "sound-gap.ts", "mkv",
     "AudioModel/reencodeAudio=true; AudioModel/audioTargetFormat=aac"},
};

constexpr double clipSeconds = 6;

QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The marked picture (320x240) and beep track of a clip of the given length.
QStringList markedSources(const QString &rate, int sampleRate, double seconds = clipSeconds)
{
    return lavfi(SyncMarkers::video(QStringLiteral("320x240"), rate, seconds))
           + lavfi(SyncMarkers::beeps(sampleRate, seconds));
}

const char *const h264 = "-c:v libx264 -preset veryfast -pix_fmt yuv420p";

// The file from the first whole transport packet at or after the given
// share of its length on, as a cutter that cuts bytes leaves it.
bool cutTransportStream(const QString &from, const QString &to, double share)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray whole = source.readAll();
    constexpr int packet = 188;
    const int start = int(whole.size() * share) / packet * packet;
    return start > 0 && start < whole.size() && ProgramRun::writeFile(to, whole.mid(start));
}

} // namespace

QString TestRealTiming::makeInput(const QString &name)
{
    const QDir folder(m_table.inputs.path());
    auto clip = [](const QString &file, const QStringList &arguments) { return TestMedia::makeClip(file, arguments); };

    if (name == QLatin1String("cut-open-gop.ts")) {
        // A broadcast recording (open GOPs of 2 s, B-frames) whose first
        // 30 % was cut away: it starts with more than a second of pictures
        // that refer to a key frame that is gone, the first marker among
        // them, and with sound ahead of them.
        const QString whole =
            clip(QStringLiteral("realtiming-opengop.ts"),
                 markedSources(QStringLiteral("25"), 48000, clipSeconds / 0.7) + split(h264)
                     + split("-x264-params open-gop=1:keyint=50:bframes=3:scenecut=0 -c:a ac3"));
        const QString made = folder.filePath(name);
        return !whole.isEmpty() && cutTransportStream(whole, made, 0.3) ? made : QString();
    }
    if (name == QLatin1String("fragmented.mp4")) {
        return clip(QStringLiteral("realtiming-fragmented.mp4"),
                    markedSources(QStringLiteral("30"), 44100) + split(h264)
                        + split("-c:a aac -movflags frag_keyframe+empty_moov+default_base_moof"));
    }
    if (name == QLatin1String("mp3.mp4")) {
        return clip(QStringLiteral("realtiming-mp3.mp4"),
                    markedSources(QStringLiteral("25"), 44100) + split(h264) + split("-c:a libmp3lame -b:a 128k"));
    }
    if (name == QLatin1String("sound-gap.mkv")) {
        const QString recording = makeInput(QStringLiteral("sound-gap.ts"));
        return recording.isEmpty() ? QString()
                                   : clip(QStringLiteral("realtiming-gap.mkv"),
                                          QStringList{QStringLiteral("-i"), recording} + split("-map 0 -c copy"));
    }
    if (name == QLatin1String("camera.wmv")) {
        return clip(QStringLiteral("realtiming-camera.wmv"),
                    markedSources(QStringLiteral("25"), 44100) + split("-c:v wmv2 -b:v 800k -c:a wmav2 -b:a 128k"));
    }
    if (name == QLatin1String("marked.ogv")) {
        return clip(QStringLiteral("realtiming-theora.ogv"),
                    markedSources(QStringLiteral("25"), 48000) + split("-c:v libtheora -q:v 6 -c:a libvorbis"));
    }
    if (name == QLatin1String("late-opus.mkv") || name == QLatin1String("late-vorbis.webm")) {
        // The sound's blocks start 250 ms after the picture's.
        const bool opus = name == QLatin1String("late-opus.mkv");
        const QString plain =
            opus ? clip(QStringLiteral("realtiming-opus.mkv"), markedSources(QStringLiteral("25"), 48000) + split(h264)
                                                                   + split("-c:a libopus"))
                 : clip(QStringLiteral("realtiming-vorbis.webm"),
                        markedSources(QStringLiteral("25"), 48000)
                            + split("-c:v libvpx -b:v 500k -deadline realtime -cpu-used 8 -c:a libvorbis"));
        const QString made = folder.filePath(name);
        QStringList arguments{QStringLiteral("-q"), QStringLiteral("-o"), made, QStringLiteral("--sync"),
                              QStringLiteral("1:250"), plain};
        if (!opus)
            arguments.prepend(QStringLiteral("--webm"));
        return !plain.isEmpty() && runTool(QStringLiteral("mkvmerge"), arguments) ? made : QString();
    }
    if (name == QLatin1String("sound-gap.ts")) {
        // Broadcast MPEG-2 and MP2 whose sound has no packets from 1.5 to
        // 2.5 s while the picture runs on; the markers at 3 and 5 s come
        // after the gap.
        return clip(QStringLiteral("realtiming-gap.ts"),
                    markedSources(QStringLiteral("25"), 48000)
                        + QStringList{QStringLiteral("-af"), QStringLiteral("aselect='not(between(t,1.5,2.5))'")}
                        + split("-c:v mpeg2video -b:v 1000k -c:a mp2"));
    }
    qWarning("no recipe for %s", qPrintable(name));
    return QString();
}

void TestRealTiming::initTestCase()
{
    if (!prepare())
        return;
    const QString problem = m_table.makeInputs(rows, [this](const QString &name) { return makeInput(name); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const Row &row : rows)
        m_table.addRun(row.name, row.input, row.container, row.settings).subtitlesPassedThrough = false;
    m_table.runAll();
}

void TestRealTiming::keepsTime_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("inputName");
    int index = 0;
    for (const Row &row : rows)
        QTest::newRow(row.name) << index++ << QString::fromLatin1(row.input);
}

void TestRealTiming::keepsTime()
{
    QFETCH(int, index);
    QFETCH(QString, inputName);
    QVERIFY(size_t(index) < m_table.runs.size());
    const Run &run = *m_table.runs.at(size_t(index));
    QVERIFY2(run.closed() && run.console.contains(" finished!"), run.console.right(3000).constData());
    const QString output = run.output();
    QVERIFY2(!output.isEmpty(), run.console.right(3000).constData());

    // Every stream, as long as the input's, in sync at every marker, also
    // after the gap.
    const QString reference = m_table.references.value(inputName, run.input);
    const QStringList differences = RealInputRuns::markedResultDifferences(InputComparison::read(reference),
                                                                           InputComparison::read(output));
    QVERIFY2(differences.isEmpty(),
             qPrintable(differences.join(QStringLiteral("\n")) + QStringLiteral("\n") + run.console.right(3000)));
}

QTEST_GUILESS_MAIN(TestRealTiming)
#include "tst_realtiming.moc"
