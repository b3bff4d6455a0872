/*
 * Drives MkvInfoAnalyser and MkvAnalyser from start() to finished() and compares what they read
 * out of a tool's output with known values. Part of the tests feed them canned text through a
 * FakeTool, which also records the arguments it was given; the others run the installed mkvinfo
 * and mkvmerge on small clips. Tool path, track number, frame count, frame rate and cache are set
 * before a run starts, and results are read after it has ended. Each test builds its own
 * analysers, so the shared state is the temporary folder and the two tool paths looked up in
 * initTestCase().
 */
#include "input/AnalyserTestKit.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "input/ToolScenario.h"

#include "core/tables/ResourceTables.h"
#include "input/analysers/MkvAnalyser.h"
#include "input/analysers/MkvInfoAnalyser.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using DoubleMap = QMap<int, double>;
using IntMap = QMap<int, int>;
using TextMap = QMap<int, QString>;
using DelayMap = QMap<int, qint64>;
// The macro takes a single argument, and the comma in QMap<int, double> would split it in two.
// That is why each map type gets an alias first.
Q_DECLARE_METATYPE(DoubleMap)
Q_DECLARE_METATYPE(DelayMap)
Q_DECLARE_METATYPE(IntMap)
Q_DECLARE_METATYPE(TextMap)

namespace {

// Starts one analysis and waits for its end. Callers compare the result with 1: a 0 means the
// analyser never reported its end, a 2 that it reported it twice.
int runAnalyser(Analyser &analyser, const QString &input)
{
    // The spy has to exist before start(): a run that cannot begin may send finished() from inside
    // start(), and a spy connected later would miss it.
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(input);
    return waitForFinished(finished);
}

// True when the file could be opened and took the whole content. write() returns the number of
// bytes written or -1, so a short write counts as a failure too. The file closes on return, before
// a caller hands its path to a tool.
bool mkvWriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Runs a real tool to its end (test set-up only).
bool runTool(const QString &program, const QStringList &arguments)
{
    // The process is local, so one that still runs after the timeout is killed when the function
    // returns.
    QProcess process;
    process.start(program, arguments);
    // Also false when the program could not be started at all, for instance with an empty path, so
    // no separate check of the start is needed.
    if (!process.waitForFinished(60000))
        return false;
    // mkvmerge exits with 1 when it only had warnings and with 2 on an error, so 1 still counts as
    // done. The exit status is tested first because the exit code means nothing after a crash.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() > 1) {
        qWarning() << program << arguments << process.readAllStandardError() << process.readAllStandardOutput();
        return false;
    }
    return true;
}

// Absolute tolerance for sums of frame durations. It is tight enough to tell a file's rounded
// 41.708 ms from the exact 1001 / 24 = 41.70833 ms, which lie 0.00033 apart.
bool near(double a, double b)
{
    return qAbs(a - b) < 1e-6;
}

// Compares two maps of doubles by key and by near(). A failing check returns from this helper
// alone: the test is marked as failed, but the caller goes on with its next statement.
void compareMaps(const DoubleMap &actual, const DoubleMap &expected)
{
    // The keys must be compared first: value() gives 0 for a missing key, so an absent track would
    // pass as one with duration 0, and a surplus track would never be looked at. QMap sorts its
    // keys, so the order of insertion plays no part.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(near(actual.value(it.key()), it.value()),
                 qPrintable(QStringLiteral("track %1: %2 instead of %3")
                                .arg(it.key())
                                .arg(actual.value(it.key()), 0, 'g', 10)
                                .arg(it.value(), 0, 'g', 10)));
}

// One listing in mkvinfo's older form and in today's form (mkvtoolnix 74):
// a 23.976 fps video track 1, a DTS track 2, an AAC track 3 without a
// default duration but with codec private data, a text subtitle track 4.
const QString oldListing = QStringLiteral(
    "+ EBML head\n"
    "+ Segment, size 1234\n"
    "|+ Segment tracks\n"
    "| + A track\n"
    "|  + Track number: 1 (track ID for mkvmerge & mkvextract: 0)\n"
    "|  + Codec ID: V_MPEG4/ISO/AVC\n"
    "|  + Default duration: 41.708ms (23.976 frames/fields per second for a video track)\n"
    "|  + CodecPrivate, length 46\n"
    "| + A track\n"
    "|  + Track number: 2 (track ID for mkvmerge & mkvextract: 1)\n"
    "|  + Codec ID: A_DTS\n"
    "| + A track\n"
    "|  + Track number: 3 (track ID for mkvmerge & mkvextract: 2)\n"
    "|  + Codec ID: A_AAC\n"
    "|  + CodecPrivate, length 40\n"
    "| + A track\n"
    "|  + Track number: 4 (track ID for mkvmerge & mkvextract: 3)\n"
    "|  + Codec ID: S_TEXT/UTF8\n"
    "|+ Cluster\n"
    "| + Cluster timecode: 0.000s\n"
    "| + SimpleBlock (key, track number 1, 1 frame(s), timecode 0.000s = 00:00:00.000)\n"
    "|  + Frame with size 100\n"
    "| + SimpleBlock (track number 1, 2 frame(s), timecode 0.042s = 00:00:00.042)\n"
    "|  + Frame with size 100\n"
    "|  + Frame with size 100\n"
    "| + SimpleBlock (key, track number 2, 1 frame(s), timecode 0.000s = 00:00:00.000)\n"
    "|  + Frame with size 2000\n"
    "| + SimpleBlock (track number 3, 3 frame(s), timecode 0.500s = 00:00:00.500)\n"
    "|  + Frame with size 10\n"
    "| + Block group\n"
    "|  + Block (track number 2, 1 frame(s), timecode 1.000s = 00:00:01.000)\n"
    "|   + Frame with size 417\n"
    "|  + Block duration: 33.000ms\n"
    "| + Block group\n"
    "|  + Block (track number 4, 1 frame(s), timecode 2.000s = 00:00:02.000)\n"
    "|   + Frame with size 5\n"
    "|  + Block duration: 2500.000ms\n"
    "| + SimpleBlock (discardable, track number 4, 1 frame(s), timecode 3.000s = 00:00:03.000)\n"
    "|  + Frame with size 5");

// Describes the same tracks, blocks and times as oldListing, so that one table of expected values
// serves both; a change to one listing needs the same change in the other. Times are written as
// hours, minutes, seconds and nanoseconds here: 00:00:00.041708000 is the older form's 41.708ms.
// The private data line has other words as well, which is where the expected results of the two
// forms part.
const QString todaysListing = QStringLiteral(
    "+ EBML head\n"
    "+ Segment: size 1234\n"
    "|+ Tracks\n"
    "| + Track\n"
    "|  + Track number: 1 (track ID for mkvmerge & mkvextract: 0)\n"
    "|  + Codec ID: V_MPEG4/ISO/AVC\n"
    "|  + Default duration: 00:00:00.041708000 (23.976 frames/fields per second for a video track)\n"
    "|  + Codec's private data: size 46 (H.264 profile: High @L4.1)\n"
    "| + Track\n"
    "|  + Track number: 2 (track ID for mkvmerge & mkvextract: 1)\n"
    "|  + Codec ID: A_DTS\n"
    "| + Track\n"
    "|  + Track number: 3 (track ID for mkvmerge & mkvextract: 2)\n"
    "|  + Codec ID: A_AAC\n"
    "|  + Codec's private data: size 40\n"
    "| + Track\n"
    "|  + Track number: 4 (track ID for mkvmerge & mkvextract: 3)\n"
    "|  + Codec ID: S_TEXT/UTF8\n"
    "|+ Cluster\n"
    "| + Cluster timestamp: 00:00:00.000000000\n"
    "| + Simple block: key, track number 1, 1 frame(s), timestamp 00:00:00.000000000\n"
    "|  + Frame with size 100\n"
    "| + Simple block: track number 1, 2 frame(s), timestamp 00:00:00.042000000\n"
    "|  + Frame with size 100\n"
    "|  + Frame with size 100\n"
    "| + Simple block: key, track number 2, 1 frame(s), timestamp 00:00:00.000000000\n"
    "|  + Frame with size 2000\n"
    "| + Simple block: track number 3, 3 frame(s), timestamp 00:00:00.500000000\n"
    "|  + Frame with size 10\n"
    "| + Block group\n"
    "|  + Block: track number 2, 1 frame(s), timestamp 00:00:01.000000000\n"
    "|   + Frame with size 417\n"
    "|  + Block duration: 00:00:00.033000000\n"
    "| + Block group\n"
    "|  + Block: track number 4, 1 frame(s), timestamp 00:00:02.000000000\n"
    "|   + Frame with size 5\n"
    "|  + Block duration: 00:00:02.500000000\n"
    "| + Simple block: discardable, track number 4, 1 frame(s), timestamp 00:00:03.000000000\n"
    "|  + Frame with size 5");

// Input for the JSON tests. Of the nine attachments, 1, 3 and 4 are fonts with a usable base name,
// 2 is no font, and 5 to 9 have names that cannot be used: "..", an empty one, two holding the
// separators of the attachment string, and a bare folder. Two audio tracks, ids 2 and 3, carry the
// default flag, so the result shows that the later one wins. The video track has both flags set
// and must not turn up as an audio or subtitle track.
const QString mkvmergeJson = QStringLiteral(R"({
  "attachments": [
    {"content_type": "application/x-truetype-font", "file_name": "arial.ttf", "id": 1, "size": 51640},
    {"content_type": "application/octet-stream", "file_name": "notes.bin", "id": 2, "size": 3},
    {"content_type": "font/otf", "file_name": "../../fonts/Deja Vu.otf", "id": 3, "size": 10},
    {"content_type": "font/ttf", "file_name": "/abs/olute.ttf", "id": 4, "size": 10},
    {"content_type": "font/ttf", "file_name": "..", "id": 5, "size": 10},
    {"content_type": "font/ttf", "file_name": "", "id": 6, "size": 10},
    {"content_type": "font/ttf", "file_name": "a :*: b.ttf", "id": 7, "size": 10},
    {"content_type": "font/ttf", "file_name": "c:*,*:d.ttf", "id": 8, "size": 10},
    {"content_type": "font/ttf", "file_name": "dir/", "id": 9, "size": 10}
  ],
  "container": {"recognized": true, "supported": true, "type": "Matroska"},
  "errors": [],
  "tracks": [
    {"id": 0, "type": "video", "properties": {"default_track": true, "forced_track": true}},
    {"id": 1, "type": "audio", "properties": {"default_track": false, "forced_track": false}},
    {"id": 2, "type": "audio", "properties": {"default_track": true, "forced_track": false}},
    {"id": 3, "type": "audio", "properties": {"default_track": true, "forced_track": true}},
    {"id": 4, "type": "subtitles", "properties": {"default_track": false, "forced_track": true}}
  ]
})");

} // namespace

// Qt Test calls the private slots in the order of their declaration, initTestCase() before the
// others. A slot whose name ends in _data fills the table for the slot of the same name, which
// then runs once per row.
class TestMkvAnalysers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // mkvinfo
    void snapsTheStreamFps_data();
    void snapsTheStreamFps();
    void readsBothListingFormsFakeTool_data();
    void readsBothListingFormsFakeTool();
    void noProgressWithoutFrameCountFakeTool();
    void realMkvinfoListsTheClip();
    void realMkvinfoRefusesANonMatroskaFile();

    // mkvmerge
    void realMkvmergeGivesFlagsAndAttachments();
    void realMkvmergeGivesCodecDelays_data();
    void realMkvmergeGivesCodecDelays();
    void jsonIdentificationFakeTool_data();
    void jsonIdentificationFakeTool();
    void olderTextIdentificationFakeTool_data();
    void olderTextIdentificationFakeTool();
    void cachedIdentificationIsReadAgainFakeTool();
    void failedIdentificationIsNeitherReadNorCachedFakeTool_data();
    void failedIdentificationIsNeitherReadNorCachedFakeTool();
    void missingToolsEndTheRun();

private:
    // Lives as long as the test object and is removed with its content afterwards. Many tests only
    // build a path in it without creating the file, since a fake tool never opens its input.
    QTemporaryDir m_work;
    // Empty when the tool is not installed. The tests that use this path or m_mkvmerge name their
    // tools in REQUIRE_TOOLS first.
    QString m_mkvinfo;
    QString m_mkvmerge;
};

// A failed check here makes Qt Test skip the remaining tests. A tool that was not found is no
// failure at this point, because the fake tool tests can do without it.
void TestMkvAnalysers::initTestCase()
{
    loadResources();
    QVERIFY(m_work.isValid());
    m_mkvinfo = QStandardPaths::findExecutable(QStringLiteral("mkvinfo"));
    m_mkvmerge = QStandardPaths::findExecutable(QStringLiteral("mkvmerge"));
}

// Rates close to an NTSC rate are expected to become exactly N * 1000 / 1001 fps, which makes a
// frame last 1001 / N ms: 23.99 gives 1001 / 24 = 41.70833 ms. Other rates keep 1000 / fps.
void TestMkvAnalysers::snapsTheStreamFps_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<double>("duration");
    QTest::newRow("23.99") << 23.99 << 1001.0 / 24;
    QTest::newRow("29.97") << 29.97 << 1001.0 / 30;
    QTest::newRow("59.95") << 59.95 << 1001.0 / 60;
    // 12 is 0.012 away from 11.988 and is snapped, giving 83.41667 ms instead of 83.33333 ms.
    QTest::newRow("12 is near 11.988") << 12.0 << 1001.0 / 12;
    QTest::newRow("119.88") << 119.88 << 1001.0 / 120;
    QTest::newRow("14.985") << 14.985 << 1001.0 / 15;
    // Only 0.01 away from 14.985, less than the distance bridged for 12 above, and yet expected to
    // stay at 66.68890 ms. One fixed distance for all rates would not satisfy both rows.
    QTest::newRow("14.995 stays") << 14.995 << 1000 / 14.995;
    // The whole rates 24, 25 and 30 are rates of their own and must not be pulled down to the NTSC
    // rates just below them, such as 23.976 for 24.
    QTest::newRow("24 stays") << 24.0 << 1000.0 / 24;
    QTest::newRow("25 stays") << 25.0 << 40.0;
    QTest::newRow("30 stays") << 30.0 << 1000.0 / 30;
    // A duration of 0 means that no rate was given. It must come out as 0 and not as the result of
    // dividing 1000 by 0.
    QTest::newRow("0 keeps the file's duration") << 0.0 << 0.0;
}

// Needs no tool, because setStreamFps() already settles the frame duration. The message prints 12
// digits, since a miss just above the tolerance of 1e-6 would not show in the default six.
void TestMkvAnalysers::snapsTheStreamFps()
{
    QFETCH(double, fps);
    QFETCH(double, duration);
    MkvInfoAnalyser analyser;
    analyser.setStreamFps(fps);
    QVERIFY2(near(analyser.frameDuration(), duration), qPrintable(QString::number(analyser.frameDuration(), 'g', 12)));
}

// Durations are summed in milliseconds per track, end times are positions in seconds. Both maps
// are keyed by Matroska track number, which starts at 1.
void TestMkvAnalysers::readsBothListingFormsFakeTool_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<DoubleMap>("durations");
    QTest::addColumn<DoubleMap>("endTimes");

    const double frame = 1001.0 / 24; // the snapped frame duration of track 1
    // Track 1 counts its real frame duration; its end uses the file's value.
    // Track 2 (DTS) counts 10.667 ms per frame, then a block with its own
    // duration. The subtitle's block is passed over, its simple block counts
    // without a duration.
    DoubleMap durations{{1, 3 * frame}, {2, 10.667 + 33}};
    // Track 1 has its last block at 0.042 s with 2 frames, so it ends at 0.042 + 2 * 0.041708 =
    // 0.125416 s. Track 2 ends at 1.000 + 0.033 = 1.033 s by its block's own duration. Track 3 has
    // no duration to add and stays at its block's time, 0.5 s.
    DoubleMap endTimes{{1, 0.042 + 2 * 0.041708}, {2, 1.033}, {3, 0.5}, {4, 3.0}};
    // The row stores copies of both maps, so the entries changed below for the older form do not
    // reach back into this one.
    QTest::newRow("today's form") << todaysListing << durations << endTimes;
    // The older form also reads the codec private length of track 3 as its
    // frame duration.
    durations.insert(3, 3 * 40.0);
    // Three frames of 40 ms each, added to the block's time: 0.5 + 3 * 0.040 = 0.62 s. The length
    // of 46 given for track 1 changes nothing there, as its expected end is the same in both rows.
    endTimes.insert(3, 0.62);
    QTest::newRow("older form") << oldListing << durations << endTimes;
}

// Runs one listing through the whole analyser and checks the call as well as every map it fills.
// Track 1 is the one set as the analysed track, and its duration is the one taken from the
// stream's frame rate.
void TestMkvAnalysers::readsBothListingFormsFakeTool()
{
    QFETCH(QString, listing);
    QFETCH(DoubleMap, durations);
    QFETCH(DoubleMap, endTimes);
    FakeTool tool(QStringLiteral("mkvinfo"), printedLines(listing));
    VERIFY_FAKE_TOOL(tool);
    // Blanks and quotes in the name show that the path reaches the tool as a single, unchanged
    // argument.
    const QString input = m_work.filePath(QStringLiteral("a \"b\" c.mkv"));

    MkvInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("mkvinfo"), tool.path());
    analyser.setTrackNumber(QStringLiteral("1"));
    analyser.setFrameCount(3);
    analyser.setStreamFps(23.99);
    // Has to stand before the run, as it collects the messages sent while it exists.
    const MessageRecorder messages;
    QCOMPARE(runAnalyser(analyser, input), 1);
    QVERIFY(!analyser.runFailed());

    // value(0) gives an empty invocation if the tool was never started, so that case ends in a
    // failed comparison instead of an access out of range. The language option keeps mkvinfo's
    // words in English, which is what gets parsed, whatever the locale of the machine.
    QCOMPARE(tool.invocations().value(0).arguments,
             (QStringList{QStringLiteral("--ui-language"), QStringLiteral("en_US"), QStringLiteral("-v"), input}));
    compareMaps(analyser.trackDurations(), durations);
    compareMaps(analyser.trackEndTimes(), endTimes);
    // Maps the track number in the file to the ID that mkvmerge and mkvextract use, here one
    // lower.
    QCOMPARE(analyser.trackIdMap(), (IntMap{{1, 0}, {2, 1}, {3, 2}, {4, 3}}));
    QCOMPARE(analyser.trackBlockInfo(), (TextMap{{1, QStringLiteral("V_MPEG4/ISO/AVC")}, {2, QStringLiteral("A_DTS")},
                                                 {3, QStringLiteral("A_AAC")}, {4, QStringLiteral("S_TEXT/UTF8")}}));
    // The replaced duration is reported once for the track, not once for each of its blocks.
    // 41.7083 is 1001 / 24 with six digits.
    QCOMPARE(messages.containing(ANALYSIS, QStringLiteral("Ignoring 41.708, using 41.7083 for track 1")).size(), 1);
}

// With a frame count of 0 there is no total to measure against, so the run has to finish without a
// single progress signal and still fill its maps.
void TestMkvAnalysers::noProgressWithoutFrameCountFakeTool()
{
    FakeTool tool(QStringLiteral("mkvinfo"), printedLines(todaysListing));
    VERIFY_FAKE_TOOL(tool);
    MkvInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("mkvinfo"), tool.path());
    analyser.setTrackNumber(QStringLiteral("1"));
    analyser.setFrameCount(0);
    // Progress goes through one shared dispatcher instead of the analyser, so the spy is placed
    // there, before the run starts. QOverload selects the signal by its parameter types.
    QSignalSpy progress(ProgressDispatcher::instance(),
                        QOverload<double, const QString &>::of(&ProgressDispatcher::progressSignal));
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("a.mkv"))), 1);
    QCOMPARE(progress.count(), 0);
    // Without a frame rate the file's own default duration counts.
    QVERIFY(near(analyser.trackDurations().value(1), 3 * 41.708));
}

// Checks the same reading against what the installed mkvinfo prints, so a change of its wording
// shows up here even though the canned listings still pass.
void TestMkvAnalysers::realMkvinfoListsTheClip()
{
    REQUIRE_TOOLS("mkvinfo");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    // Declared ahead of the analyser, which gets a pointer to it, and therefore destroyed after
    // it.
    AnalysisCache cache;
    MkvInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("mkvinfo"), m_mkvinfo);
    analyser.setTrackNumber(QStringLiteral("1"));
    analyser.setFrameCount(50);
    analyser.setCache(&cache);
    // 25 fps is not snapped, so a frame counts exactly 40 ms.
    analyser.setStreamFps(25);
    QSignalSpy progress(ProgressDispatcher::instance(),
                        QOverload<double, const QString &>::of(&ProgressDispatcher::progressSignal));
    QCOMPARE(runAnalyser(analyser, clip), 1);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));

    QCOMPARE(analyser.trackIdMap(), (IntMap{{1, 0}, {2, 1}, {3, 2}, {4, 3}}));
    QCOMPARE(analyser.trackBlockInfo(), (TextMap{{1, QStringLiteral("V_MPEG4/ISO/AVC")}, {2, QStringLiteral("A_AAC")},
                                                 {3, QStringLiteral("A_AC3")}, {4, QStringLiteral("S_TEXT/UTF8")}}));
    // 50 frames of 40 ms; the last one starts shortly before 2 s.
    QVERIFY(near(analyser.trackDurations().value(1), 2000));
    // The last of 50 frames starts at about 1.96 s. The window accepts that time with or without
    // the 0.04 s of the frame itself, and leaves room for a small offset from muxing.
    const double end = analyser.trackEndTimes().value(1);
    QVERIFY2(end > 1.8 && end < 2.1, qPrintable(QString::number(end)));
    // The subtitle's block groups are passed over.
    QVERIFY(!analyser.trackEndTimes().contains(4));
    // The counterpart to the test with a frame count of 0: with 50 frames to count against,
    // progress must be reported.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(cache.size(), 1);
}

// A file without a Matroska header has to end as a failed run that leaves nothing behind: no track
// map, and no cache entry that a later run would take for a good result.
void TestMkvAnalysers::realMkvinfoRefusesANonMatroskaFile()
{
    REQUIRE_TOOLS("mkvinfo");
    const QString notMatroska = m_work.filePath(QStringLiteral("not.mkv"));
    // 4096 equal bytes hold no EBML header, so the name's ending is the only thing that speaks for
    // Matroska.
    QVERIFY(mkvWriteFile(notMatroska, QByteArray(4096, 'x')));
    AnalysisCache cache;
    MkvInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("mkvinfo"), m_mkvinfo);
    analyser.setTrackNumber(QStringLiteral("1"));
    analyser.setCache(&cache);
    QCOMPARE(runAnalyser(analyser, notMatroska), 1);
    QVERIFY(analyser.runFailed());
    QVERIFY(cache.isEmpty());
    QVERIFY(analyser.trackIdMap().isEmpty());
}

// Remuxes the clip with known flags and attachments, then reads them back through a real
// identification. The clip's IDs are 0 for the video, 1 and 2 for the sounds and 3 for the
// subtitle.
void TestMkvAnalysers::realMkvmergeGivesFlagsAndAttachments()
{
    REQUIRE_TOOLS("mkvmerge");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    const QString font = m_work.filePath(QStringLiteral("a font.ttf"));
    const QString blob = m_work.filePath(QStringLiteral("blob.bin"));
    QVERIFY(mkvWriteFile(font, "font data"));
    QVERIFY(mkvWriteFile(blob, "bin"));
    const QString flagged = m_work.filePath(QStringLiteral("flagged.mkv"));
    // mkvmerge applies track options to the input file that follows them, so they stand before the
    // clip. Likewise each MIME type and name belongs to the next --attach-file. Track 1 loses its
    // default flag, while 2 and 3 get both the default and the forced flag.
    QVERIFY(runTool(m_mkvmerge,
                    {"-q", "-o", flagged, "--default-track-flag", "1:0", "--default-track-flag", "2:1",
                     "--forced-display-flag", "2:1", "--default-track-flag", "3:1", "--forced-display-flag", "3:1",
                     clip, "--attachment-mime-type", "application/x-truetype-font", "--attach-file", font,
                     "--attachment-mime-type", "application/octet-stream", "--attach-file", blob,
                     "--attachment-mime-type", "font/ttf", "--attachment-name", "../../evil.ttf", "--attach-file",
                     font}));

    AnalysisCache cache;
    // The version passed in decides how IDs become track numbers. From this one on the number is
    // the ID plus one, so sound ID 2 is expected as track 3 and subtitle ID 3 as track 4.
    MkvAnalyser analyser(nullptr, QStringLiteral("74.0.0"));
    analyser.setToolPath(QStringLiteral("mkvmerge"), m_mkvmerge);
    analyser.setCache(&cache);
    QCOMPARE(runAnalyser(analyser, flagged), 1);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    QCOMPARE(analyser.defaultAudioTrack(), 3);
    QCOMPARE(analyser.forcedAudioTrack(), 3);
    QCOMPARE(analyser.defaultSubtitleTrack(), 4);
    QCOMPARE(analyser.forcedSubtitleTrack(), 4);
    // Entries are joined by " :*: ", with ":*,*:" between ID and name. ID 2 is missing because it
    // is no font, the other IDs are not renumbered, and the folders in the third name are cut off.
    QCOMPARE(analyser.attachments(), QStringLiteral("1:*,*:a font.ttf :*: 3:*,*:evil.ttf"));
    QCOMPARE(cache.size(), 1);
}

// The delay is the encoder's pre-skip turned into time at 48 kHz: 312 / 48000 s = 6.5 ms = 6500000
// ns. The key is 2 because the sound is the second track of each clip.
void TestMkvAnalysers::realMkvmergeGivesCodecDelays_data()
{
    QTest::addColumn<QString>("codec");     // ffmpeg's audio encoder
    QTest::addColumn<bool>("remuxed");      // sound made apart and muxed with the picture by mkvmerge
    QTest::addColumn<DelayMap>("expected"); // ns by track number
    // libopus's pre-skip is 312 samples, ffmpeg's own encoder's 120.
    QTest::newRow("libopus by ffmpeg") << "libopus" << false << DelayMap{{2, 6500000}};
    // 120 / 48000 s = 2.5 ms, which differs from libopus's value. A constant delay for the codec
    // would fail one of the two rows.
    QTest::newRow("ffmpeg's Opus encoder") << "opus" << false << DelayMap{{2, 2500000}};
    QTest::newRow("libopus in Ogg muxed by mkvmerge") << "libopus" << true << DelayMap{{2, 6500000}};
    // A codec without a delay is expected to have no entry at all, not an entry of 0.
    QTest::newRow("FLAC names none") << "flac" << false << DelayMap{};
    QTest::newRow("AAC names none") << "aac" << false << DelayMap{};
}

// Builds a one second clip with the given encoder, either in one ffmpeg call or from two parts
// joined by mkvmerge, and reads the delay from the result.
void TestMkvAnalysers::realMkvmergeGivesCodecDelays()
{
    REQUIRE_TOOLS("mkvmerge", "ffmpeg");
    QFETCH(QString, codec);
    QFETCH(bool, remuxed);
    QFETCH(DelayMap, expected);
    const QStringList picture{"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25:duration=1"};
    const QStringList pictureCodec{"-c:v", "libx264", "-preset", "ultrafast"};
    const QStringList sound{"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=1"};
    // -strict -2 allows ffmpeg's experimental encoders, which its own Opus encoder needs.
    const QStringList soundCodec{"-c:a", codec, "-strict", "-2"};
    QString clip;
    if (remuxed) {
        const QString video = TestMedia::makeClip(QStringLiteral("codecdelay-picture.mkv"), picture + pictureCodec);
        const QString audio = TestMedia::makeClip(QStringLiteral("codecdelay-sound.ogg"), sound + soundCodec);
        QVERIFY(!video.isEmpty() && !audio.isEmpty());
        clip = m_work.filePath(QStringLiteral("codecdelay-%1-remuxed.mkv").arg(codec));
        // The picture is named first so that the sound becomes track 2, the key used in the table.
        QVERIFY(runTool(m_mkvmerge, {"-q", "-o", clip, video, audio}));
    } else {
        // ffmpeg ties options to the file named next, so both inputs come first. Placed before an
        // input, -c:v and -c:a would choose decoders instead of encoders.
        clip = TestMedia::makeClip(QStringLiteral("codecdelay-%1.mkv").arg(codec), picture + sound + pictureCodec + soundCodec);
        QVERIFY(!clip.isEmpty());
    }
    MkvAnalyser analyser(nullptr, QStringLiteral("74.0.0"));
    analyser.setToolPath(QStringLiteral("mkvmerge"), m_mkvmerge);
    QCOMPARE(runAnalyser(analyser, clip), 1);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    QCOMPARE(analyser.codecDelays(), expected);
}

// The same JSON is read for each version; what changes is the numbering. IDs 3 and 4 become 4 and
// 5 for the newer versions, and -1 stands for a flag that no track of the kind has.
void TestMkvAnalysers::jsonIdentificationFakeTool_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QList<int>>("tracks"); // default audio, forced audio, default subtitle, forced subtitle
    QTest::newRow("74.0.0") << "74.0.0" << QList<int>{4, 4, -1, 5};
    // A packaged version text has a leading v and a name behind the number, and must be understood
    // as the plain number.
    QTest::newRow("Debian's version text") << "v74.0.0 ('Goblin')" << QList<int>{4, 4, -1, 5};
    // Read without its dots, 6.0 would be 60 and count as older than 5.2.0.
    QTest::newRow("6.0") << "6.0" << QList<int>{4, 4, -1, 5};
    // For this version the IDs are taken as track numbers without adding one: sound 3 and subtitle
    // 4.
    QTest::newRow("5.2.0") << "5.2.0" << QList<int>{3, 3, -1, 4};
}

// Checks the call, the track choice and the attachments of one identification, together with the
// messages that say what was left out.
void TestMkvAnalysers::jsonIdentificationFakeTool()
{
    QFETCH(QString, version);
    QFETCH(QList<int>, tracks);
    FakeTool tool(QStringLiteral("mkvmerge"), printedLines(mkvmergeJson));
    VERIFY_FAKE_TOOL(tool);
    // The name starts with a dash, but the argument starts with the folder's path, so mkvmerge
    // cannot take it for an option.
    const QString input = m_work.filePath(QStringLiteral("-movie.mkv"));
    MkvAnalyser analyser(nullptr, version);
    analyser.setToolPath(QStringLiteral("mkvmerge"), tool.path());
    const MessageRecorder messages;
    QCOMPARE(runAnalyser(analyser, input), 1);
    QVERIFY(!analyser.runFailed());
    QCOMPARE(tool.invocations().value(0).arguments, (QStringList{QStringLiteral("-J"), input}));
    QCOMPARE((QList<int>{analyser.defaultAudioTrack(), analyser.forcedAudioTrack(), analyser.defaultSubtitleTrack(),
                         analyser.forcedSubtitleTrack()}),
             tracks);
    // Base names only; unusable names and plain data are left out.
    QCOMPARE(analyser.attachments(),
             QStringLiteral("1:*,*:arial.ttf :*: 3:*,*:Deja Vu.otf :*: 4:*,*:olute.ttf"));
    // Found once, for notes.bin, which is no font. The colon in the text keeps the messages about
    // unusable names out of this count.
    QCOMPARE(messages.containing(INFO | LOG, QStringLiteral("Ignored attachment: ")).size(), 1);
    // IDs 5 to 9. With the three attachments kept and the one above, all nine are accounted for.
    QCOMPARE(messages.containing(LOG, QStringLiteral("Ignored attachment with an unusable")).size(), 5);
}

// The expected subtitle track is ID 2 itself for 5.2.0 and ID 2 plus one for the later versions.
// The test derives the sound's number from it.
void TestMkvAnalysers::olderTextIdentificationFakeTool_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("subtitleTrack");
    QTest::newRow("5.2.0") << "5.2.0" << 2;
    QTest::newRow("6.9.1") << "6.9.1" << 3;
    QTest::newRow("6.0") << "6.0" << 3;
}

// Feeds the line based identification that came before JSON and expects the same results from it,
// so both forms go through the same rules for flags, numbers and names.
void TestMkvAnalysers::olderTextIdentificationFakeTool()
{
    QFETCH(QString, version);
    QFETCH(int, subtitleTrack);
    // Attachment 3 holds the words "file name '" twice, and the expected real.ttf shows that the
    // text after the last one counts. The subtitle line has no language entry, so its flags must
    // be found without relying on a fixed position.
    const QString identification = QStringLiteral(
        "File 'movie.mkv': container: Matroska [duration:7200000000000]\n"
        "Track ID 0: video (V_MPEG4/ISO/AVC) [language:und default_track:1 forced_track:1]\n"
        "Track ID 1: audio (A_AC3) [language:eng default_track:1 forced_track:0]\n"
        "Track ID 2: subtitles (S_TEXT/UTF8) [default_track:1 forced_track:1]\n"
        "Attachment ID 1: type 'application/x-truetype-font', size 51640 bytes, file name 'arial.ttf'\n"
        "Attachment ID 2: type 'application/octet-stream', size 12 bytes, file name 'x.bin'\n"
        "Attachment ID 3: type 'font/ttf', size 12 bytes, file name 'odd, file name 'real.ttf'\n"
        "Attachment ID 4: type 'font/ttf', size 12 bytes, file name '../../up.ttf'");
    FakeTool tool(QStringLiteral("mkvmerge"), printedLines(identification));
    VERIFY_FAKE_TOOL(tool);
    MkvAnalyser analyser(nullptr, version);
    analyser.setToolPath(QStringLiteral("mkvmerge"), tool.path());
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("movie.mkv"))), 1);
    QCOMPARE(analyser.defaultSubtitleTrack(), subtitleTrack);
    QCOMPARE(analyser.forcedSubtitleTrack(), subtitleTrack);
    // The sound's ID is one below the subtitle's, whichever numbering applies.
    QCOMPARE(analyser.defaultAudioTrack(), subtitleTrack - 1);
    // forced_track:0 is printed for the sound; the entry being there is not enough to count as
    // forced.
    QCOMPARE(analyser.forcedAudioTrack(), -1);
    QCOMPARE(analyser.attachments(), QStringLiteral("1:*,*:arial.ttf :*: 3:*,*:real.ttf :*: 4:*,*:up.ttf"));
}

// A run that ended with warnings is still a good one: exit code 1 and text on standard error must
// neither fail it nor keep it out of the cache.
void TestMkvAnalysers::cachedIdentificationIsReadAgainFakeTool()
{
    FakeTool tool(QStringLiteral("mkvmerge"), printedLines(mkvmergeJson) + QStringLiteral("err a warning\nexit 1\n"));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    const QString input = m_work.filePath(QStringLiteral("cached.mkv"));
    for (int round = 0; round < 2; ++round) {
        // A new analyser in each round, so the values of the second round can only come from the
        // shared cache and not from members left filled by the first.
        MkvAnalyser analyser(nullptr, QStringLiteral("74.0.0"));
        analyser.setToolPath(QStringLiteral("mkvmerge"), tool.path());
        analyser.setCache(&cache);
        QCOMPARE(runAnalyser(analyser, input), 1);
        QVERIFY(!analyser.runFailed());
        QCOMPARE(analyser.defaultAudioTrack(), 4);
        QCOMPARE(analyser.attachments().left(14), QStringLiteral("1:*,*:arial.tt"));
    }
    // One start for two analyses: the second was answered from the cache.
    QCOMPARE(tool.invocations().size(), 1);
}

// Ways to fail, with and without usable output. "error exit" prints the complete JSON, so there
// the exit code alone must condemn the run; "broken json" is the reverse, a clean exit whose text
// breaks off inside the attachment list.
void TestMkvAnalysers::failedIdentificationIsNeitherReadNorCachedFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::newRow("crash") << printedLines(mkvmergeJson.left(300)) + QStringLiteral("crash SEGV");
    QTest::newRow("error exit") << printedLines(mkvmergeJson) + QStringLiteral("exit 2");
    QTest::newRow("broken json") << printedLines(mkvmergeJson.left(300)) + QStringLiteral("exit 0");
    QTest::newRow("hang") << QStringLiteral("hang");
    QTest::newRow("silent") << QStringLiteral("exit 0");
}

// After each failure the getters must still give their start values, and the cache must stay empty
// so that a later analysis asks the tool again.
void TestMkvAnalysers::failedIdentificationIsNeitherReadNorCachedFakeTool()
{
    QFETCH(QString, scenario);
    FakeTool tool(QStringLiteral("mkvmerge"), scenario + QLatin1Char('\n'));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    MkvAnalyser analyser(nullptr, QStringLiteral("74.0.0"));
    analyser.setToolPath(QStringLiteral("mkvmerge"), tool.path());
    analyser.setCache(&cache);
    // Ends the "hang" row, which would otherwise wait for the analyser's normal limit.
    analyser.setTimeout(TestTimeouts::ms(300));
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("movie.mkv"))), 1);
    QVERIFY(analyser.runFailed());
    QVERIFY(cache.isEmpty());
    QCOMPARE(analyser.defaultAudioTrack(), -1);
    QCOMPARE(analyser.attachments(), QString());
}

// Two ways of having no tool: a path that was never set, and one that points nowhere. In both
// cases finished() must still come once, as whoever started the analyser waits for it, and the
// cause must be reported once.
void TestMkvAnalysers::missingToolsEndTheRun()
{
    const MessageRecorder messages;
    MkvAnalyser merge(nullptr, QStringLiteral("74.0.0"));
    QCOMPARE(runAnalyser(merge, m_work.filePath(QStringLiteral("a.mkv"))), 1);
    QVERIFY(merge.runFailed());
    MkvInfoAnalyser info;
    info.setToolPath(QStringLiteral("mkvinfo"), m_work.filePath(QStringLiteral("none/mkvinfo")));
    QCOMPARE(runAnalyser(info, m_work.filePath(QStringLiteral("a.mkv"))), 1);
    QVERIFY(info.runFailed());
    QCOMPARE(messages.containing(ERROR, QStringLiteral("MkvAnalyser: Absolute path for mkvmerge not set!")).size(), 1);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("MkvInfoAnalyser: mkvinfo does not exist at ")).size(), 1);
}

// Gives the tests a QCoreApplication, whose event loop the processes and signals need, without
// asking for a display. The .moc include below belongs to Q_OBJECT in a class defined in a source
// file.
QTEST_GUILESS_MAIN(TestMkvAnalysers)
#include "tst_mkvanalysers.moc"
