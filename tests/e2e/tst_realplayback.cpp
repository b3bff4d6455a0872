#include "support/EndToEndFixture.h"
#include "support/InputComparison.h"
#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QtTest>

#include <cmath>

// Inputs whose pictures are not what their packets or their container say
// at first sight, converted by the real program as a user starts it
// ("-autoAdd addStart", offscreen, audio "auto add (all)"): the result
// lasts what players play and is in sync at every marker. VP8 as vpxenc
// writes it (an alt-ref frame, never shown, is a packet of its own) and
// VP9, coded into webm with and without Opus sound, and VP8 with such
// packets passed through into mkv: every picture keeps its time.
class TestRealPlayback : public EndToEndFixture
{
    Q_OBJECT

public:
    TestRealPlayback()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "vpxenc", "opusenc", "sox", "mkvmerge", "mkvextract",
                           "mediainfo", "mplayer", "mencoder"})
    {
    }

private slots:
    void initTestCase();
    void playsAsTheSourcePlays_data();
    void playsAsTheSourcePlays();

private:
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
    int audioTracks;
    const char *settings = "";
};

const char *const vp8 = "MainTabModel/videoHandling=VP8/9";
const char *const vp8Opus = "MainTabModel/videoHandling=VP8/9; AudioModel/reencodeAudio=true; "
                            "AudioModel/audioTargetFormat=opus";
const char *const vp9 = "MainTabModel/videoHandling=VP8/9; VP8Model/codec=vp9; VP8Model/codecChoice=VP9";
const char *const vp9Opus = "MainTabModel/videoHandling=VP8/9; VP8Model/codec=vp9; VP8Model/codecChoice=VP9; "
                            "AudioModel/reencodeAudio=true; AudioModel/audioTargetFormat=opus";
const char *const passthrough = "MainTabModel/videoHandling=passthrough";

const Row rows[] = {
    {"VP8 with Opus into webm", "marked.mkv", "webm", 1, vp8Opus},
    {"VP8 without sound into webm", "silent.mkv", "webm", 0, vp8},
    {"VP9 with Opus into webm", "marked.mkv", "webm", 1, vp9Opus},
    {"VP9 without sound into webm", "silent.mkv", "webm", 0, vp9},
    {"VP8 from vpxenc with its alt-ref packets, passed through into mkv", "vpxenc.webm", "mkv", 1, passthrough},
};

constexpr double clipSeconds = 6;

QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// How many pictures a file's first video stream decodes to.
int decodedPictures(const QString &path)
{
    return InputComparison::toolOutput(QStringLiteral("ffprobe"),
                                       {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                        QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                        QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_frames"),
                                        QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
        .trimmed()
        .toInt();
}

} // namespace

QString TestRealPlayback::makeInput(const QString &name)
{
    const QStringList marked = lavfi(SyncMarkers::video(QStringLiteral("320x240"), QStringLiteral("25"), clipSeconds))
                               + lavfi(SyncMarkers::beeps(48000, clipSeconds));
    if (name == QLatin1String("marked.mkv"))
        return TestMedia::makeClip(QStringLiteral("realplayback-marked.mkv"),
                                   marked + split("-c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac"));
    if (name == QLatin1String("silent.mkv"))
        return TestMedia::makeClip(QStringLiteral("realplayback-silent.mkv"),
                                   marked + split("-map 0:v -c:v libx264 -preset veryfast -pix_fmt yuv420p"));
    if (name == QLatin1String("vpxenc.webm")) {
        // vpxenc's own WebM (two passes give it alt-ref frames, packets of
        // their own), with Opus sound muxed beside it.
        const QString pictures = TestMedia::makeClip(QStringLiteral("realplayback-marked.y4m"),
                                                     marked + split("-map 0:v -pix_fmt yuv420p -f yuv4mpegpipe"));
        const QString sound = TestMedia::makeClip(QStringLiteral("realplayback-marked.opus"),
                                                  marked + split("-map 1:a -c:a libopus"));
        if (pictures.isEmpty() || sound.isEmpty())
            return QString();
        const QString coded = QDir(m_table.inputs.path()).filePath(QStringLiteral("vpxenc.vp8"));
        const QString muxed = QDir(m_table.inputs.path()).filePath(QStringLiteral("vpxenc.webm"));
        if (!runTool(QStringLiteral("vpxenc"),
                     split("--codec=vp8 --good --cpu-used=3 --lag-in-frames=25 --auto-alt-ref=1 --target-bitrate=800 "
                           "--passes=2 -q -o")
                         + QStringList{coded, pictures})
            || !runTool(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), muxed, coded, sound}))
            return QString();
        return muxed;
    }
    qWarning("no recipe for %s", qPrintable(name));
    return QString();
}

void TestRealPlayback::initTestCase()
{
    if (!prepare())
        return;
    const QString problem = m_table.makeInputs(rows, [this](const QString &name) { return makeInput(name); });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (const Row &row : rows)
        m_table.addRun(row.name, row.input, row.container, row.settings);
    m_table.runAll();
}

void TestRealPlayback::playsAsTheSourcePlays_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("inputName");
    QTest::addColumn<int>("audioTracks");
    int index = 0;
    for (const Row &row : rows)
        QTest::newRow(row.name) << index++ << QString::fromLatin1(row.input) << row.audioTracks;
}

void TestRealPlayback::playsAsTheSourcePlays()
{
    QFETCH(int, index);
    QFETCH(QString, inputName);
    QFETCH(int, audioTracks);
    QVERIFY(size_t(index) < m_table.runs.size());
    const RealInputRuns::Run &run = *m_table.runs.at(size_t(index));
    QVERIFY2(run.closed() && run.console.contains(" finished!"), run.console.right(3000).constData());
    QVERIFY2(!run.console.contains("With a warning"), run.console.right(3000).constData());
    const QString output = run.output();
    QVERIFY2(!output.isEmpty(), run.console.right(3000).constData());

    const QString reference = m_table.references.value(inputName, run.input);
    const InputComparison::MediaFacts expected = InputComparison::read(reference);
    const InputComparison::MediaFacts result = InputComparison::read(output);
    QVERIFY2(result.valid(), qPrintable(result.problem));
    QCOMPARE(result.ofType(QStringLiteral("video")).size(), 1);
    QCOMPARE(int(result.ofType(QStringLiteral("audio")).size()), audioTracks);
    // As long as what players play, every picture kept, in sync at every
    // marker.
    QVERIFY2(std::abs(result.duration - expected.duration) <= 0.2,
             qPrintable(QStringLiteral("%1 s, played %2 s").arg(result.duration).arg(expected.duration)));
    QCOMPARE(decodedPictures(output), decodedPictures(reference));
    const QStringList differences = RealInputRuns::markedResultDifferences(expected, result);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QStringLiteral("\n"))));
}

QTEST_GUILESS_MAIN(TestRealPlayback)
#include "tst_realplayback.moc"
