#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/RealInputRuns.h"
#include "support/TimingInputs.h"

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
// together, a few at a time, before the rows are checked; rows of the same
// container and settings on files of different names share one start, each
// checking its own job and result.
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

    RealInputRuns::Table m_table;
};

namespace {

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

} // namespace

void TestRealTiming::initTestCase()
{
    if (!prepare())
        return;
    const QString problem = m_table.makeInputs(rows, [this](const QString &name) { return TimingInputs::make(name, m_table.inputs.path()); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // The rows are not about the encoder's two passes.
    m_table.settings << RealInputRuns::x264OnePass;
    m_table.shareStarts = true;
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
    QVERIFY2(run.closed() && run.jobFinished(), run.console.right(3000).constData());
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
