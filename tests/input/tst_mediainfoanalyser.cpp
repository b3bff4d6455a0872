/*
 * Tests MediaInfoAnalyser at three levels: the installed mediainfo on freshly made clips, the text
 * readers on recorded or hand-written output without a process, and whole runs with a scripted
 * tool that crashes, hangs or records its arguments. A run takes one path: tool path, cache,
 * stream, ids and mode are set first, runAnalysis() then starts it and counts the end signals, and
 * the values are read from the analyser afterwards. MediaInfoReader skips the process and puts the
 * text straight where a run would leave it. Recorded messages, cache contents and leftover files
 * show the side effects.
 */
#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "input/MediaInfoFixtures.h"

#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MediaInfoText.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Values = QHash<QString, QString>;

namespace {

// Reads output texts the way a finished run does, without a process, and
// opens the line readers to the tests.
class MediaInfoReader : public MediaInfoAnalyser
{
public:
    using MediaInfoAnalyser::finishVideoValues;
    using MediaInfoAnalyser::lookForHeaderProblems;
    using MediaInfoAnalyser::readAudioLine;
    using MediaInfoAnalyser::readVideoLine;
    using MediaInfoAnalyser::selectRelevantAVData;
    using MediaInfoAnalyser::selectRelevantData;
    using MediaInfoAnalyser::StreamKind;

    // Analyses one complete output text at once, so the stream number, ids and other options must
    // be set before the call. The error text is emptied so that only the given output counts.
    // Nothing here resets values found by an earlier call, which is why the tests take a fresh
    // reader for each text.
    void read(int mode, const QString &input, const QString &output)
    {
        setMode(mode);
        m_input = input;
        m_outData = output;
        m_errData.clear();
        analyseData();
    }
    // Sets the stage for calling a single reader step directly; nothing is analysed here and the
    // mode stays as it was. The values take the place of what earlier lines or steps would have
    // found, such as the container_length that the reading of an audio duration compares with.
    void prepare(const QString &input, const QString &output, const Values &values)
    {
        m_input = input;
        m_outData = output;
        for (auto it = values.begin(); it != values.end(); ++it)
            setValue(it.key(), it.value());
    }
};

// Looks mediainfo up on the PATH. The result is empty when it is not installed, which
// initTestCase() turns into a failure of the whole program.
QString realMediaInfo()
{
    return QStandardPaths::findExecutable(QStringLiteral("mediainfo"));
}

// Scenario lines that print the text on standard output.
QString printing(const QString &text, const QString &ending = QStringLiteral("exit 0"))
{
    // Splitting keeps blank lines, so the text arrives with its section gaps intact; a text that
    // ends in a newline gives one more blank line. A backslash is written twice in the scenario.
    // With an empty ending the scenario stops after the output, and the caller can append an
    // ending of its own, as failedRunsEndOnceFakeTool_data() does.
    QString scenario;
    for (const QString &line : text.split(QLatin1Char('\n')))
        scenario += QStringLiteral("out ") + QString(line).replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
                    + QLatin1Char('\n');
    return scenario + ending + QLatin1Char('\n');
}

// Counts the end signals of one run. An analysis ends with either finished() or remove(), once, so
// one count should be 1 and the other 0. After a timeout both stay 0, which makes the callers'
// comparisons fail instead of leaving the test hanging.
struct Outcome
{
    int finished = 0;
    int removed = 0;
    QString removedId;
};

// Starts the analysis and waits for its end (finished() or remove()); then
// gives late signals a short chance to show up.
Outcome runAnalysis(MediaInfoAnalyser &analyser, const QString &input, int timeoutMs = 20000)
{
    // The spies exist before start(), because an analysis that fails early can signal its end
    // while start() is still running, and that signal would otherwise be lost.
    QSignalSpy finished(&analyser, &Analyser::finished);
    QSignalSpy removed(&analyser, &Analyser::remove);
    analyser.start(input);
    if (!QTest::qWaitFor([&] { return !finished.isEmpty() || !removed.isEmpty(); }, TestTimeouts::ms(timeoutMs)))
        return Outcome();
    // Waits until another finished() comes or 100 ms are over. The event loop runs meanwhile, so a
    // late remove() is recorded too; a run that ends twice then shows a count of 2 or a 1 in both
    // fields.
    finished.wait(100);
    Outcome outcome;
    outcome.finished = finished.count();
    outcome.removed = removed.count();
    // The second argument of remove() is the id of the stream that was not found.
    if (!removed.isEmpty())
        outcome.removedId = removed.first().at(1).toString();
    return outcome;
}

// A disc folder with playlists whose clips have the given sizes (MiB); a
// size below 0 leaves the clip out.
struct MediaInfoBluray
{
    // The folder goes away with this object, so paths from playlist() lead to files only while the
    // object lives.
    QTemporaryDir root;
    bool ok = false;

    // Entry i makes playlist 800 + i, which links clip i + 1. Sizes {3, 1, -1} give 00800.mpls
    // with a 3 MiB 00001.m2ts, 00801.mpls with a 1 MiB 00002.m2ts, and 00802.mpls naming a 00003
    // that does not exist. A constructor cannot return an error, so ok gathers them and the tests
    // check it before using the disc.
    explicit MediaInfoBluray(const QList<int> &clipSizes)
    {
        QDir dir(root.path());
        ok = root.isValid() && dir.mkpath(QStringLiteral("BDMV/PLAYLIST")) && dir.mkpath(QStringLiteral("BDMV/STREAM"));
        for (int i = 0; i < clipSizes.size(); ++i) {
            const QString clip = QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0'));
            QFile mpls(playlist(i));
            // The clip's name starts at byte 40 (8 + 32) and M2TS follows it directly. Since ok
            // comes first in the chain, nothing more is written after one failure and ok cannot
            // turn true again.
            ok = ok && mpls.open(QIODevice::WriteOnly)
                 && mpls.write(QByteArray("MPLS0200") + QByteArray(32, '\0') + clip.toLatin1() + "M2TS"
                               + QByteArray(16, '\0'))
                        > 0;
            // The playlist is already written at this point, so a negative size leaves a playlist
            // whose link leads nowhere.
            if (clipSizes.at(i) < 0)
                continue;
            QFile m2ts(dir.filePath(QStringLiteral("BDMV/STREAM/") + clip + QStringLiteral(".m2ts")));
            // Shifting by 20 turns MiB into bytes: 3 becomes 3145728. The cast comes before the
            // shift, since a plain int would overflow from 2048 MiB on. resize() sets the length
            // without writing any content, as only the size matters here.
            ok = ok && m2ts.open(QIODevice::WriteOnly) && m2ts.resize(qint64(clipSizes.at(i)) << 20);
        }
    }
    QString playlist(int index) const
    {
        // Pads the number to five digits: index 0 gives 00800.mpls. Only the path is built, so an
        // index beyond the sizes given names a file that was not made.
        return root.filePath(QStringLiteral("BDMV/PLAYLIST/%1.mpls").arg(800 + index, 5, 10, QLatin1Char('0')));
    }
};

QStringList entriesOf(const QString &folder)
{
    // Hidden entries count as well, so a leftover dot file is noticed. A folder that does not
    // exist also gives an empty list; callers that look for leftovers must keep the folder alive
    // until then.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

// Each slot builds its own analyser or reader, so of the members only m_reports carries anything
// from one test to the next. A slot ending in _data fills the rows for the slot of the same name
// without that ending.
class TestMediaInfoAnalyser : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    // the real MediaInfo on clips made now
    void realVideoModeOfMatroskaClip();
    void realAudioMode_data();
    void realAudioMode();
    void realSubtitleMode_data();
    void realSubtitleMode();
    void realSubtitleRecordsOfTheFullReport_data();
    void realSubtitleRecordsOfTheFullReport();
    void realInterlacingMode_data();
    void realInterlacingMode();
    void realVideoModeOfMp4Clip();
    void realVideoModeOfInterlacedClip();
    void realFractionalFrameRate();
    void realVideoModeWithoutVideo();
    void realChapterMode();
    void realUnknownVideoIdIsRemoved();
    void realMissingFileGivesTooLittleData();

    // readers on recorded output of older MediaInfo versions
    void olderFullOutputVideoMode();
    void olderFullOutputAudioMode_data();
    void olderFullOutputAudioMode();
    void videoLines_data();
    void videoLines();
    void audioLines_data();
    void audioLines();
    void videoPostPass_data();
    void videoPostPass();
    void headerCheck_data();
    void headerCheck();
    void sections();
    void audioSectionByContainerId_data();
    void audioSectionByContainerId();
    void mp4Ids();
    void chapters_data();
    void chapters();
    void subtitles_data();
    void subtitles();
    void interlacingAndDvdAspect_data();
    void interlacingAndDvdAspect();
    void videoIds_data();
    void videoIds();
    void unknownModeIsReported();
    void playlistTotals();

    // runs with a fake MediaInfo
    void argumentsTravelExactlyFakeTool_data();
    void argumentsTravelExactlyFakeTool();
    void failedRunsEndOnceFakeTool_data();
    void failedRunsEndOnceFakeTool();
    void toolThatCannotStartFakeTool();
    void missingToolEndsOnce();
    void cacheServesRepeatedCallFakeTool();
    void startWhileRunningIsIgnoredFakeTool();
    void playlistSelectionFakeTool();
    void playlistThatCannotBeCopiedLeavesNoFiles();
    void playlistsWithSameNameFailFakeTool();

private:
    // MediaInfo's reports of the clips made now: every mode reads the same
    // report of a clip, so each clip's report runs once for all of them.
    AnalysisCache m_reports;
};

void TestMediaInfoAnalyser::initTestCase()
{
    // Resources are loaded once, before the first analyser is made. When the check for mediainfo
    // fails here, Qt Test runs no other slot, not even those that need only a reader or the
    // scripted tool.
    loadResources();
    QVERIFY2(!realMediaInfo().isEmpty(), "mediainfo is not installed");
}

// ---------------------------------------------------------------- real tool

void TestMediaInfoAnalyser::realVideoModeOfMatroskaClip()
{
    // The fullest check of a real run: video, container, tag and chapter values must all come out
    // of one report in video mode.
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    // Made before the run, so that messages from its very start are recorded and the comparison
    // with an empty list below covers the whole analysis.
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    analyser.setStreamNumber(0);
    analyser.setVideoID(QStringLiteral("1"));
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    const Outcome outcome = runAnalysis(analyser, clip);
    // Both counts matter: the video id 1 exists in this clip, so the run must finish and must not
    // ask for the stream to be removed.
    QCOMPARE(outcome.finished, 1);
    QCOMPARE(outcome.removed, 0);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    QVERIFY(!analyser.notEnoughData());
    QCOMPARE(messages.texts(ERROR | LOG), QStringList());

    QCOMPARE(analyser.value("video_format"), QStringLiteral("AVC"));
    QCOMPARE(analyser.value("video_width"), QStringLiteral("320"));
    QCOMPARE(analyser.value("video_height"), QStringLiteral("240"));
    QCOMPARE(analyser.value("video_aspectRatio"), QStringLiteral("1"));
    QCOMPARE(analyser.value("video_fps"), QStringLiteral("25"));
    // The rate, count and length have to agree: 25 frames a second for 2 s are 50 frames.
    QCOMPARE(analyser.value("video_framecount"), QStringLiteral("50"));
    QCOMPARE(analyser.value("video_length"), QStringLiteral("00:00:02.000"));
    QCOMPARE(analyser.value("video_interlace"), QStringLiteral("progressive"));
    QCOMPARE(analyser.value("video_colorspace"), QStringLiteral("YUV"));
    QCOMPARE(analyser.value("video_color"), QStringLiteral("4:2:0"));
    QCOMPARE(analyser.value("video_bitDepth"), QStringLiteral("8"));
    QVERIFY(analyser.value("video_libary").startsWith(QLatin1String("x264")));
    QCOMPARE(analyser.value("video_needsYUY2"), QStringLiteral("false"));
    const double containerLength = analyser.value("container_length").toDouble();
    // The container's length is a plain number of seconds and depends on its longest stream, so a
    // range is checked instead of exact digits. A missing value converts to 0 and fails the lower
    // bound.
    QVERIFY2(containerLength > 1.9 && containerLength < 2.2, qPrintable(analyser.value("container_length")));
    QCOMPARE(analyser.value("tag_Title"), QStringLiteral("Vidrax test clip"));
    QVERIFY(analyser.value("parent_application").startsWith(QLatin1String("Lavf")));
    QCOMPARE(analyser.value("Chapter count"), QStringLiteral("2"));
    QCOMPARE(analyser.value("Chapter selection"), QStringLiteral("1-2"));
    // Within a chapter " :*: " parts the time from the title, and " ### " parts one chapter from
    // the next. The count and the selection "1-2" are derived from the same two chapters.
    QCOMPARE(analyser.value("chapters"), QStringLiteral("00:00:00.000 :*: Opening ### 00:00:01.000 :*: Closing"));
}

void TestMediaInfoAnalyser::realAudioMode_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("stream");
    QTest::addColumn<QString>("audioId");
    QTest::addColumn<Values>("expected");
    const Values aac{{"audio_format", "aac"},        {"audio_channels", "2"}, {"audio_samplerate", "48000"},
                     {"audio_language", "en"},       {"audio_delay", "-21"}, {"audio_channelMapping", "2/0/0"}};
    // The two delays are different values: audio_delayOnly is the stream's own delay and
    // audio_delay the one relative to the video, as the "delays" row of audioLines_data() shows.
    const Values ac3{{"audio_format", "ac-3"},   {"audio_channels", "2"},   {"audio_samplerate", "48000"},
                     {"audio_language", "de"},   {"audio_bitrate", "96"},   {"audio_delay", "-5"},
                     {"audio_delayOnly", "16"},  {"audio_dialNorm", "-31"}, {"audio_codec", ""}};
    QTest::newRow("mkv: first stream") << TestMedia::mkvClip() << 0 << "" << aac;
    QTest::newRow("mkv: second stream") << TestMedia::mkvClip() << 1 << "" << ac3;
    Values mp4Ac3 = ac3;
    // Only keys present in the map are compared, so taking out the two delays leaves them
    // unchecked for the mp4 clip. The rest of the AC-3 values must be the same in both containers.
    mp4Ac3.remove("audio_delay");
    mp4Ac3.remove("audio_delayOnly");
    mp4Ac3.insert("mp4ID", "3");
    QTest::newRow("mp4: second stream") << TestMedia::mp4Clip() << 1 << "1" << mp4Ac3;
    QTest::newRow("wav") << TestMedia::wavClip() << 0 << ""
                         << Values{{"audio_format", "pcm"},   {"audio_channels", "2"},  {"audio_samplerate", "48000"},
                                   {"audio_bitrate", "1536"}, {"audio_bitDepth", "16"}, {"audio_length", "1"},
                                   {"audio_delay", "0"},      {"audio_language", ""}};
}

// Compares just the keys a row lists; further values that the analyser sets go unnoticed. The
// stream number counts from 0 among the audio streams, so 1 selects the second.
void TestMediaInfoAnalyser::realAudioMode()
{
    QFETCH(QString, clip);
    QFETCH(int, stream);
    QFETCH(QString, audioId);
    QFETCH(Values, expected);
    QVERIFY(!clip.isEmpty());
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    analyser.setStreamNumber(stream);
    analyser.setAudioID(audioId);
    analyser.setMode(MediaInfoAnalyser::AudioMode);
    QCOMPARE(runAnalysis(analyser, clip).finished, 1);
    QVERIFY2(!analyser.runFailed(), qPrintable(analyser.failureReason()));
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(analyser.value(it.key()), it.value());
    // A coarse check for every row, in seconds: the wav lasts 1 s and the other clips about 2 s.
    // It catches a length left in milliseconds, which would be 1000 or more, and a missing one,
    // which converts to 0.
    const double length = analyser.value("audio_length").toDouble();
    QVERIFY2(length >= 1 && length < 2.1, qPrintable(analyser.value("audio_length")));
}

void TestMediaInfoAnalyser::realSubtitleMode_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("subtitles");
    // A record holds the text stream's number, its language, MediaInfo's ID, the stream order and
    // the codec, joined by commas. Here text stream 0 is English, has ID 4 and is stream 3 of the
    // file.
    QTest::newRow("mkv") << TestMedia::mkvClip() << "1" << "0,en,4,3,S_TEXT/UTF8";
    QTest::newRow("mp4") << TestMedia::mp4Clip() << "1" << "0,en,4,3,tx3g";
    // MediaInfo prints nothing for a file without text streams.
    QTest::newRow("wav") << TestMedia::wavClip() << "" << "";
}

void TestMediaInfoAnalyser::realSubtitleMode()
{
    QFETCH(QString, clip);
    QFETCH(QString, count);
    QFETCH(QString, subtitles);
    QVERIFY(!clip.isEmpty());
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    analyser.setMode(MediaInfoAnalyser::SubtitleMode);
    QCOMPARE(runAnalysis(analyser, clip).finished, 1);
    // Holds for the wav row too: a file without subtitles is an ordinary result and not a failed
    // run.
    QVERIFY(!analyser.runFailed());
    QCOMPARE(analyser.value("Subtitle count"), count);
    QCOMPARE(analyser.value("Subtitles"), subtitles);
}

void TestMediaInfoAnalyser::realSubtitleRecordsOfTheFullReport_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<int>("records");
    // One subtitle file serves both text streams of the two-stream clip: it is given as input
    // twice and written once as srt and once as ass. The codecs and the languages then differ, so
    // swapped or merged records show up in the comparison.
    const QByteArray srt = "1\n00:00:00,000 --> 00:00:00,500\nHello\n";
    const QString subtitles = TestMedia::auxiliaryFile(QStringLiteral("records.srt"), srt);
    QTest::newRow("mkv, one srt") << TestMedia::mkvClip() << 1;
    QTest::newRow("mp4, mov_text") << TestMedia::mp4Clip() << 1;
    QTest::newRow("mkv, srt and ass with languages")
        << TestMedia::makeClip(QStringLiteral("records.mkv"),
                               {"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=1", "-i", subtitles, "-i",
                                subtitles, "-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-preset",
                                "ultrafast", "-c:s:0", "srt", "-c:s:1", "ass", "-metadata:s:s:0", "language=ger",
                                "-metadata:s:s:1", "language=fre"})
        << 2;
    QTest::newRow("no text stream") << TestMedia::wavClip() << 0;
}

void TestMediaInfoAnalyser::realSubtitleRecordsOfTheFullReport()
{
    // The subtitle listing reads MediaInfo's full report: its records must
    // be exactly what MediaInfo's own subtitle template prints.
    QFETCH(QString, clip);
    QFETCH(int, records);
    QVERIFY(!clip.isEmpty());
    // Runs mediainfo directly, past the analyser and its cache. A timeout or another exit code
    // gives a fixed text, so that a failed run can be told from a file without text streams, for
    // which MediaInfo prints nothing.
    const auto run = [&clip](const QString &mode) {
        QProcess process;
        process.start(realMediaInfo(), {QStringLiteral("--Language=en"), mode, clip});
        return process.waitForFinished(TestTimeouts::ms(20000)) && process.exitCode() == 0
                   ? QString::fromUtf8(process.readAllStandardOutput())
                   : QStringLiteral("mediainfo failed");
    };
    // Of three percent signs in a row the first closes a field, the second is printed as the
    // separator and the third opens the next field. A record therefore looks like 0%en%4%3% and so
    // on, up to its ###. Trimming removes the line end after the last record.
    const QString templated = run(QStringLiteral(
        "--Inform=Text;%StreamKindID%%%Language%%%ID%%%StreamOrder%%%Codec%%%CodecID%%%Format%###")).trimmed();
    // Each record ends in one ###, so counting them counts the streams. This guards the comparison
    // below, which two empty texts would also pass.
    QCOMPARE(templated.count(QStringLiteral("###")), records);
    QCOMPARE(MediaInfoText::textStreamRecords(run(QStringLiteral("--Full"))), templated);
}

void TestMediaInfoAnalyser::realInterlacingMode_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("interlace");
    QTest::newRow("progressive") << TestMedia::mkvClip() << "progressive";
    QTest::newRow("top field first") << TestMedia::interlacedClip() << "top field first";
}

// No stream or video id is set here: the interlacing mode is asked about the file as it is.
void TestMediaInfoAnalyser::realInterlacingMode()
{
    QFETCH(QString, clip);
    QFETCH(QString, interlace);
    QVERIFY(!clip.isEmpty());
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    analyser.setMode(MediaInfoAnalyser::InterlacingMode);
    QCOMPARE(runAnalysis(analyser, clip).finished, 1);
    QCOMPARE(analyser.value("video_interlace"), interlace);
    // This mode keeps the ratio the way MediaInfo prints it, 1.000, while the video mode turns the
    // same clip's ratio into 1 (see realVideoModeOfMatroskaClip()).
    QCOMPARE(analyser.value("video_aspectRatio"), QStringLiteral("1.000"));
}

void TestMediaInfoAnalyser::realVideoModeOfMp4Clip()
{
    const QString clip = TestMedia::mp4Clip();
    QVERIFY(!clip.isEmpty());
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    // The id asked for is 0, yet the mp4ID expected below is 1: the caller's number and the track
    // ID in MediaInfo's report are two different things for an mp4.
    analyser.setVideoID(QStringLiteral("0"));
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    QCOMPARE(runAnalysis(analyser, clip).finished, 1);
    QCOMPARE(analyser.value("mp4ID"), QStringLiteral("1"));
    QCOMPARE(analyser.value("video_width"), QStringLiteral("320"));
    QCOMPARE(analyser.value("video_fps"), QStringLiteral("25"));
    QCOMPARE(analyser.value("video_framecount"), QStringLiteral("50"));
    // The encoder decides the actual rate, so only its presence is checked; a missing or
    // unreadable value converts to 0 and fails.
    QCOMPARE(analyser.value("video_bitrate").toInt() > 0, true);
    // Today's MP4 menus list more values after the chapters; they are none.
    QCOMPARE(analyser.value("chapters"), QStringLiteral("00:00:00.000 :*: Opening ### 00:00:01.000 :*: Closing"));
}

void TestMediaInfoAnalyser::realVideoModeOfInterlacedClip()
{
    const QString clip = TestMedia::interlacedClip();
    QVERIFY(!clip.isEmpty());
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    QCOMPARE(runAnalysis(analyser, clip).finished, 1);
    QCOMPARE(analyser.value("video_interlace"), QStringLiteral("top field first"));
    // The rate counts whole frames. Counting the two fields of each frame would give 50.
    QCOMPARE(analyser.value("video_fps"), QStringLiteral("25"));
    // A file without chapters still gets its chapter values: the count is 0 and the selection 0-0,
    // so readers of the values need not handle a missing key.
    QCOMPARE(analyser.value("Chapter count"), QStringLiteral("0"));
    QCOMPARE(analyser.value("Chapter selection"), QStringLiteral("0-0"));
}

void TestMediaInfoAnalyser::realFractionalFrameRate()
{
    // 30000/1001 is 29.97003 and has to come out as 29.97. Fifteen frames last only about half a
    // second (15 x 1001 / 30000 = 0.5005 s), and the count must still be exactly 15 and not one
    // worked out from a rounded length.
    const QString clip = TestMedia::makeClip(
        QStringLiteral("ntsc.mkv"), {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001", "-frames:v", "15",
                                     "-c:v", "libx264", "-preset", "ultrafast"});
    QVERIFY(!clip.isEmpty());
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    QCOMPARE(runAnalysis(analyser, clip).finished, 1);
    QCOMPARE(analyser.value("video_fps"), QStringLiteral("29.97"));
    QCOMPARE(analyser.value("video_framecount"), QStringLiteral("15"));
    QVERIFY(!analyser.notEnoughData());
}

// Keeps two verdicts apart: mediainfo did its work, so the run has not failed, but an audio file
// yields too little for the video mode. The reason is logged once, and the analysis still ends
// with finished().
void TestMediaInfoAnalyser::realVideoModeWithoutVideo()
{
    const QString clip = TestMedia::wavClip();
    QVERIFY(!clip.isEmpty());
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    QCOMPARE(runAnalysis(analyser, clip).finished, 1);
    QVERIFY(analyser.notEnoughData());
    QVERIFY(!analyser.runFailed());
    QCOMPARE(messages.containing(LOG, "Couldn't find any video data with mediainfo!").size(), 1);
    QCOMPARE(analyser.value("video_width"), QString());
}

// Reads the same clip as the video mode does but must take only the chapters: a width would show
// that the video section was read as well.
void TestMediaInfoAnalyser::realChapterMode()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&m_reports);
    analyser.setMode(MediaInfoAnalyser::ChapterMode);
    QCOMPARE(runAnalysis(analyser, clip).finished, 1);
    QCOMPARE(analyser.value("Chapter count"), QStringLiteral("2"));
    QCOMPARE(analyser.value("video_width"), QString());
}

void TestMediaInfoAnalyser::realUnknownVideoIdIsRemoved()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    // A cache of its own instead of m_reports, which may already hold this clip's report from
    // other tests. Only then does the empty cache at the end prove that a run ending in remove()
    // stores nothing.
    AnalysisCache cache;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setCache(&cache);
    analyser.setVideoID(QStringLiteral("no_such_id"));
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    // An id that no stream has ends the analysis with remove() in place of finished(), and the
    // signal hands the id back so that the receiver knows which entry to drop.
    const Outcome outcome = runAnalysis(analyser, clip);
    QCOMPARE(outcome.removed, 1);
    QCOMPARE(outcome.finished, 0);
    QCOMPARE(outcome.removedId, QStringLiteral("no_such_id"));
    QVERIFY(cache.isEmpty());
}

void TestMediaInfoAnalyser::realMissingFileGivesTooLittleData()
{
    // No cache is set, so this also shows that a run works without one. The file's name is inside
    // an existing but empty folder. MediaInfo itself ends normally for it, which makes this a lack
    // of data and not a failed run.
    QTemporaryDir folder;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    QCOMPARE(runAnalysis(analyser, folder.filePath(QStringLiteral("missing.mkv"))).finished, 1);
    QVERIFY(analyser.notEnoughData());
    QVERIFY(!analyser.runFailed());
}

// ------------------------------------------------------------------ readers

void TestMediaInfoAnalyser::olderFullOutputVideoMode()
{
    // One recorded report checked across all its sections. The numbers agree with one another:
    // 01:30:00 is 5400 s, and 5400 x 23.976 is about 129470 frames. The chapter "Start" is in no
    // line of the menu but is added, as the first chapter begins only at 5 s.
    MediaInfoReader reader;
    reader.read(MediaInfoAnalyser::VideoMode, QStringLiteral("/films/movie.mkv"), MediaInfoFixtures::olderFullOutput());
    const Values expected{{"video_format", "AVC"},
                          {"video_width", "1920"},
                          {"video_height", "1080"},
                          {"video_aspectRatio", "1"},
                          {"video_fps", "23.976"},
                          {"video_framecount", "129470"},
                          {"video_length", "01:30:00.000"},
                          {"video_bitrate", "4500"},
                          {"video_interlace", "progressive"},
                          {"video_profile", "High@L4.1"},
                          {"video_frameratemode", "Constant"},
                          {"video_language", "en"},
                          {"video_settings", "cabac=1 / ref=4 / deblock=1:-1:-1"},
                          {"video_libary", "x264 core 120 r2120 0c7dab9"},
                          {"container_length", "5400"},
                          {"tag_Title", "My Movie"},
                          {"tag_ENCODED_BY", "Someone"},
                          {"tag_COMMENT", "one\r\ntwo"},
                          {"parent_application", "mkvmerge v5.0.1 ('Es ist Sommer') built on Nov 28 2011"},
                          {"Chapter count", "3"},
                          {"Chapter selection", "1-3"},
                          {"chapters", "00:00:00 :*: Start ### 00:00:05.000 :*: Intro ### 00:10:00.000 :*: Middle"}};
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(reader.value(it.key()), it.value());
    QVERIFY(!reader.notEnoughData());
}

void TestMediaInfoAnalyser::olderFullOutputAudioMode_data()
{
    QTest::addColumn<int>("stream");
    QTest::addColumn<Values>("expected");
    // The mapping and the channel count must fit: 3/2/2.1 is 3 + 2 + 2 channels and one for low
    // frequencies, so 8; the 3/2/0.1 of the AC-3 stream gives 6 in the same way.
    QTest::newRow("DTS-HD MA") << 0
                               << Values{{"audio_format", "dts-hd"},      {"audio_channels", "8"},
                                         {"audio_channelMapping", "3/2/2.1"}, {"audio_bitrate", "1509"},
                                         {"audio_samplerate", "48000"},   {"audio_bitDepth", "24"},
                                         {"audio_length", "5400"},        {"audio_language", "en"},
                                         {"audio_delay", "0"},            {"audio_delayOnly", "0"}};
    QTest::newRow("AC-3") << 1
                          << Values{{"audio_format", "ac-3"},   {"audio_channels", "6"},     {"audio_bitrate", "640"},
                                    {"audio_delay", "-42"},     {"audio_delayOnly", "0"},    {"audio_title", "Commentary"},
                                    {"audio_language", "de"},   {"audio_dialNorm", "-27"},
                                    {"audio_channelMapping", "3/2/0.1"}};
    // The stream is far shorter than its container: it counts the container.
    QTest::newRow("MPEG audio") << 2
                                << Values{{"audio_format", "mp3"}, {"audio_codec", "mpa1l3"}, {"audio_length", "5400"},
                                          {"audio_language", "fr"}};
}

void TestMediaInfoAnalyser::olderFullOutputAudioMode()
{
    QFETCH(int, stream);
    QFETCH(Values, expected);
    MediaInfoReader reader;
    // Must come before read(), which picks the stream's section and analyses it in one go.
    reader.setStreamNumber(stream);
    reader.read(MediaInfoAnalyser::AudioMode, QStringLiteral("/films/movie.mkv"), MediaInfoFixtures::olderFullOutput());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(reader.value(it.key()), it.value());
    // The report has a video section too; in audio mode none of it may end up in the values.
    QCOMPARE(reader.value("video_width"), QString());
}

// A full report repeats a value on several lines of the same name, first raw and then in readable
// forms. The rows list such lines in the order they are printed, because which of them wins is
// what most of these cases are about. Rows marked "today" show the newer notation of the same
// values.
void TestMediaInfoAnalyser::videoLines_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const auto row = [](const char *name, const QStringList &lines, const char *key, const char *expected) {
        QTest::newRow(name) << lines << QString::fromLatin1(key) << QString::fromLatin1(expected);
    };
    row("width: bare digits, then pixels", {"Width      : 1920", "Width      : 1 920 pixels"}, "video_width", "1920");
    row("width 0 is not claimed", {"Width      : 0"}, "video_width", "");
    row("original height", {"Original height : 576"}, "video_originalheight", "576");
    row("fps 23.976", {"Frame rate : 23.976 (24000/1001) fps"}, "video_fps", "23.976");
    row("fps 25", {"Frame rate : 25.000 fps"}, "video_fps", "25");
    // 60000/1001 is 59.94006, which is 59.9401 at six significant digits. The same rounding leaves
    // 23.976 for 24000/1001 and 29.97 for 30000/1001, so only this rate differs from what
    // MediaInfo prints.
    row("fps 59.94", {"Frame rate : 59.940 fps"}, "video_fps", "59.9401");
    row("fps grouping blank", {"Frame rate : 1 000.000 fps"}, "video_fps", "1000");
    // A rate counts only with its unit behind it. Older reports write fps and newer ones FPS, so
    // the unit must be matched whatever its case; the next row has both a bare and a full line.
    row("raw fps line is not claimed", {"Frame rate : 25.000"}, "video_fps", "");
    row("today: FPS in capitals", {"Frame rate : 25.000", "Frame rate : 25.000 FPS"}, "video_fps", "25");
    row("today: fraction", {"Frame rate : 29.970 (30000/1001) FPS"}, "video_fps", "29.97");
    // This rate keeps the digits as printed, whereas 25.000 in the rows above becomes 25.
    row("today: other fraction", {"Frame rate : 12.500 (25/2) FPS"}, "video_fps", "12.500");
    row("original fps", {"Original frame rate : 25.000 fps"}, "video_orgfps", "25");
    row("frame rate mode first", {"Frame rate mode : CFR", "Frame rate mode : Constant"}, "video_frameratemode", "CFR");
    row("par 1.000", {"Pixel aspect ratio : 1.000"}, "video_aspectRatio", "1");
    row("par with slash", {"Pixel aspect ratio : 16/15"}, "video_aspectRatio", "");
    row("original par", {"Original pixel aspect ratio : 1.067"}, "video_orgaspectRatio", "1.067");
    // Bit rates are kept in thousands of bits a second: 4500000 becomes 4500, and the Kbps line
    // after it must not spoil that. The next row has no raw line, and there the grouping blank
    // stays in the value.
    row("bit rate raw, then Kbps", {"Bit rate : 4500000", "Bit rate : 4 500 Kbps"}, "video_bitrate", "4500");
    row("bit rate Kbps alone", {"Bit rate : 4 500 Kbps"}, "video_bitrate", "4 500");
    // Megabits are brought to the same unit: 25.5 x 1000 is 25500.
    row("bit rate Mbps", {"Bit rate : 25.5 Mbps"}, "video_bitrate", "25500");
    row("today: bit rate kb/s", {"Bit rate : 720 kb/s"}, "video_bitrate", "720");
    row("today: bit rate Mb/s", {"Nominal bit rate : 25.0 Mb/s"}, "video_bitrate", "25000");
    row("bit rate mode", {"Bit rate mode : VBR"}, "video_bitrate", "");
    // The expected number is the largest that a signed 64-bit integer holds. Converting a double
    // beyond that range to an integer is undefined in C++, so the value has to be capped before
    // the conversion.
    row("bit rate out of range", {"Bit rate : 1e300 Mbps"}, "video_bitrate", "9223372036854775807");
    row("variable bit rate", {"Bit rate : Variable / 4 500 Kbps"}, "video_bitrate", "");
    // Of the renderings only the clock form with milliseconds becomes the length. The row after
    // this one adds a fourth form, hours to frames with colons throughout, which must not replace
    // it.
    row("duration: clock rendering", {"Duration : 5400000", "Duration : 1h 30mn", "Duration : 01:30:00.000"},
        "video_length", "01:30:00.000");
    row("today: raw duration is no length",
        {"Duration : 2002.000000", "Duration : 2 s 2 ms", "Duration : 00:00:02.002", "Duration : 00:00:02:00"},
        "video_length", "00:00:02.002");
    // The first line wins for the format, but not without exception: the rows for MPEG, Canopus
    // and DivX below show a later commercial name or codec id replacing a general format with a
    // narrower one.
    row("first format wins", {"Format : AVC", "Format : MPEG-4 Visual"}, "video_format", "AVC");
    // "Format version" begins with the word "Format" as well, so the whole name has to match and
    // not just its start.
    row("format version is no format", {"Format version : Version 2", "Format : MPEG Video"}, "video_format",
        "MPEG Video");
    row("codecs video", {"Codecs Video : V_MPEG2"}, "video_format", "V_MPEG2");
    row("mpeg-2", {"Format : MPEG Video", "Commercial name : MPEG-2 Video"}, "video_format", "mpeg-2");
    row("mpeg-1", {"Format : MPEG Video", "Commercial name : MPEG-1 Video"}, "video_format", "mpeg-1");
    row("canopus lossless", {"Format : Canopus", "Codec ID : CLLC"}, "video_format", "Canopus Lossless");
    // The same two lines as in the row above: the codec id CLLC sets the colour format along with
    // the narrower format name, although no chroma line is present.
    row("canopus lossless colour", {"Format : Canopus", "Codec ID : CLLC"}, "video_color", "422");
    row("canopus hq", {"Format : Canopus", "Codec ID : CLUC"}, "video_format", "Canopus HQ");
    row("divx3", {"Format : MPEG-4 Visual", "Codec ID : DIV3"}, "video_format", "divx3");
    // The scan type comes first and the scan order then refines it. Interlaced takes the field
    // order, and progressive changes to telecine only for pulldown; another order leaves it
    // progressive.
    row("interlaced, top field first", {"Scan type : Interlaced", "Scan order : Top Field First"}, "video_interlace",
        "top field first");
    row("interlaced alone", {"Scan type : Interlaced"}, "video_interlace", "interlaced");
    row("progressive, pulldown", {"Scan type : Progressive", "Scan order : 2:3 Pulldown"}, "video_interlace",
        "telecine");
    row("progressive keeps other orders", {"Scan type : Progressive", "Scan order : TFF"}, "video_interlace",
        "progressive");
    // MBAFF is treated as interlaced, so the field order counts. It is printed twice, in short and
    // in full, and both lines must lead to the same value.
    row("today: MBAFF", {"Scan type : MBAFF", "Scan order : TFF", "Scan order : Top Field First"}, "video_interlace",
        "top field first");
    row("writing library", {"Writing library : x264 core 164"}, "video_libary", "x264 core 164");
    row("writing library with slash", {"Writing library : a / b"}, "video_libary", "");
    row("colour space", {"Color space : YUV"}, "video_colorspace", "YUV");
    row("colour primaries", {"Color primaries : BT.709"}, "video_colorPrimes", "BT.709");
    row("chroma first", {"Chroma subsampling : 4:2:0", "Chroma subsampling : 4:2:2"}, "video_color", "4:2:0");
    row("language first", {"Language : en", "Language : English"}, "video_language", "en");
    row("frame count", {"Frame count : 50"}, "video_framecount", "50");
    // Only the decimal number is kept; the parenthesis repeats it in hexadecimal, 0x1011 being
    // 4113.
    row("video id", {"ID : 4113 (0x1011)"}, "video_id", "4113");
    row("profile first", {"Format profile : High@L4.1", "Format profile : Main"}, "video_profile", "High@L4.1");
    row("audio lines are skipped", {"Audio_Format : 7", "Format : AVC"}, "video_format", "AVC");
    // The file here is an mkv, where the standard changes nothing. For an NTSC VOB the ratio 1.000
    // is replaced, as interlacingAndDvdAspect_data() shows.
    row("standard on a file", {"Pixel aspect ratio : 1.000", "Standard : NTSC"}, "video_aspectRatio", "1");
}

// The lines go through one reader in turn, so what an earlier line set decides how a later one is
// treated. finishVideoValues() is not called, hence no defaults and no calculated values appear in
// the results.
void TestMediaInfoAnalyser::videoLines()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    MediaInfoReader reader;
    reader.prepare(QStringLiteral("/films/movie.mkv"), QString(), {});
    for (const QString &line : lines)
        reader.readVideoLine(line);
    QCOMPARE(reader.value(key), expected);
}

void TestMediaInfoAnalyser::audioLines_data()
{
    QTest::addColumn<QStringList>("lines");
    // Values already known before the lines are read. The length rows need them, since a stream's
    // duration is weighed against the container's.
    QTest::addColumn<Values>("before");
    QTest::addColumn<Values>("expected");
    QTest::newRow("AC-3") << QStringList{"Format       : AC-3"} << Values{} << Values{{"audio_format", "ac-3"}};
    QTest::newRow("MP2 by codec") << QStringList{"Format       : MPEG Audio", "Codec     : MPA1L2"} << Values{}
                                  << Values{{"audio_format", "mp2"}, {"audio_codec", "mpa1l2"}};
    // The layer decides and not the MPEG version: MPA1L2 is mp2 and MPA2L3 is mp3. Newer reports
    // give no such codec line, so the rows marked "today" take the layer from the format profile,
    // where "Format version" must not be mistaken for it.
    QTest::newRow("MP3 of MPEG-2") << QStringList{"Format       : MPEG Audio", "Codec     : MPA2L3"} << Values{}
                                   << Values{{"audio_format", "mp3"}};
    QTest::newRow("numeric codec") << QStringList{"Codec     : 55"} << Values{}
                                   << Values{{"audio_format", ""}, {"audio_codec", "55"}};
    QTest::newRow("today: MPEG audio layer 2")
        << QStringList{"Format       : MPEG Audio", "Format version : Version 1", "Format profile : Layer 2"}
        << Values{} << Values{{"audio_format", "mp2"}};
    QTest::newRow("today: MPEG audio layer 3")
        << QStringList{"Format       : MPEG Audio", "Format version : Version 2", "Format profile : Layer 3"}
        << Values{} << Values{{"audio_format", "mp3"}};
    // "Codec configuration box" begins like the "Codec" line, so a match on the start of the name
    // alone would take "esds" for the codec.
    QTest::newRow("today: codec configuration box is no codec")
        << QStringList{"Format       : AAC", "Codec configuration box : esds"} << Values{}
        << Values{{"audio_format", "aac"}, {"audio_codec", ""}};
    // There is no channel line among the lines given: the count of 2 comes with the recognised
    // HE-AAC profile.
    QTest::newRow("HE-AAC") << QStringList{"Format       : AAC", "Format profile : High efficiency AAC@L2"} << Values{}
                            << Values{{"audio_format", "he-aac"}, {"audio_channels", "2"}};
    QTest::newRow("DTS-ES") << QStringList{"Format       : DTS", "Format profile : ES"} << Values{}
                            << Values{{"audio_format", "dts-es"}};
    // In a pair the first entry describes the full stream and the second its core, so MA makes the
    // format dts-hd and 8 channels win over 6. The sampling rate pair further down follows the
    // same rule.
    QTest::newRow("DTS-HD channels")
        << QStringList{"Format       : DTS", "Format profile : MA / Core", "Channel(s) : 8 channels / 6 channels"}
        << Values{} << Values{{"audio_format", "dts-hd"}, {"audio_channels", "8"}};
    // The positions are printed as words and as numbers; only the numeric form fits
    // audio_channelMapping.
    QTest::newRow("channel layout")
        << QStringList{"Channel positions : Front: L C R, Side: L R, LFE", "Channel positions : 3/2/0.1"} << Values{}
        << Values{{"audio_channelMapping", "3/2/0.1"}};
    QTest::newRow("bit rate Kbps") << QStringList{"Bit rate : 640 Kbps"} << Values{} << Values{{"audio_bitrate", "640"}};
    // Unlike for video, bare digits are not used for the audio bit rate: a value needs a unit that
    // is known. The next row has the same pair of lines as a newer report, and there the second
    // one supplies the 96.
    QTest::newRow("bit rate bare digits") << QStringList{"Bit rate : 640000"} << Values{}
                                          << Values{{"audio_bitrate", ""}};
    QTest::newRow("today: bit rate kb/s") << QStringList{"Bit rate : 96000", "Bit rate : 96.0 kb/s"} << Values{}
                                          << Values{{"audio_bitrate", "96"}};
    QTest::newRow("today: grouped kb/s") << QStringList{"Bit rate : 1 509 kb/s"} << Values{}
                                         << Values{{"audio_bitrate", "1509"}};
    // Below 10 kb/s today's MediaInfo counts in b/s: 9.8 kb/s, not 9837.
    QTest::newRow("today: grouped b/s") << QStringList{"Bit rate : 9837", "Bit rate : 9 837 b/s"} << Values{}
                                        << Values{{"audio_bitrate", "10"}};
    // Bits are turned into whole kilobits: 9837 b/s is 9.837 and gives the 10 of the row above,
    // while 400 b/s gives 1 and does not vanish into 0.
    QTest::newRow("today: b/s below 1 kb/s") << QStringList{"Bit rate : 400 b/s"} << Values{}
                                             << Values{{"audio_bitrate", "1"}};
    QTest::newRow("today: bit rate Mb/s") << QStringList{"Bit rate : 1.5 Mb/s"} << Values{}
                                          << Values{{"audio_bitrate", "1500"}};
    QTest::newRow("bit rate of no known unit") << QStringList{"Bit rate : 9 837 bananas/s"} << Values{}
                                               << Values{{"audio_bitrate", ""}};
    // The raw duration is in milliseconds, so 500000 is 500 s and equals the container's length.
    QTest::newRow("length as long as container") << QStringList{"Duration : 500000"}
                                                  << Values{{"container_length", "500"}}
                                                  << Values{{"audio_length", "500"}};
    // A stream of 500 s in a container of 600 s counts as cut short in the headers, and the
    // container's length is taken. The next row shows a difference that is too small for that:
    // 2.016 s against 2.032 s stays 2.016.
    QTest::newRow("short length takes container") << QStringList{"Duration : 500000"}
                                                   << Values{{"container_length", "600"}}
                                                   << Values{{"audio_length", "600"}};
    QTest::newRow("today: raw length with fraction") << QStringList{"Duration : 2016.000000", "Duration : 2 s 16 ms"}
                                                     << Values{{"container_length", "2.032"}}
                                                     << Values{{"audio_length", "2.016"}};
    // Only a two-letter code is accepted, either alone or in brackets behind the name. A name by
    // itself gives no language, so the line order does not matter here.
    QTest::newRow("two-letter language") << QStringList{"Language : en", "Language : English"} << Values{}
                                         << Values{{"audio_language", "en"}};
    QTest::newRow("language name alone") << QStringList{"Language : English"} << Values{}
                                         << Values{{"audio_language", ""}};
    QTest::newRow("language in brackets") << QStringList{"Language : English [en]"} << Values{}
                                          << Values{{"audio_language", "en"}};
    // The plain delay and the one relative to the video go to separate keys; the shorter name is
    // the start of the longer one and must not catch both lines.
    QTest::newRow("delays") << QStringList{"Delay : 0", "Delay relative to video : -42"} << Values{}
                            << Values{{"audio_delayOnly", "0"}, {"audio_delay", "-42"}};
    QTest::newRow("sampling rate pair") << QStringList{"Sampling rate : 48000 / 24000"} << Values{}
                                        << Values{{"audio_samplerate", "48000"}};
    QTest::newRow("today: dialnorm average") << QStringList{"dialnorm_Average : -31", "dialnorm_Average : -31 dB"}
                                             << Values{} << Values{{"audio_dialNorm", "-31"}};
}

// The known values are put in place before the first line is read, because the duration line
// compares with them at the moment it is read. Only the keys listed as expected are compared.
void TestMediaInfoAnalyser::audioLines()
{
    QFETCH(QStringList, lines);
    QFETCH(Values, before);
    QFETCH(Values, expected);
    MediaInfoReader reader;
    reader.prepare(QStringLiteral("/films/movie.mkv"), QString(), before);
    for (const QString &line : lines)
        reader.readAudioLine(line);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(reader.value(it.key()), it.value());
}

void TestMediaInfoAnalyser::videoPostPass_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<Values>("before");
    QTest::addColumn<Values>("expected");
    QTest::addColumn<bool>("notEnoughData");
    // Width and height are part of all rows, so that notEnoughData turns on the frame data alone
    // and not on a missing picture size.
    const Values full{{"video_width", "720"}, {"video_height", "576"}};
    // Lays a row's values over the picture size. insert() replaces a value that has the same key,
    // so a row could also override the size.
    const auto with = [&full](const Values &values) {
        Values all = full;
        for (auto it = values.begin(); it != values.end(); ++it)
            all.insert(it.key(), it.value());
        return all;
    };
    // A missing scan type is filled in as progressive, even when the length, count and rate are
    // complete.
    QTest::newRow("no scan type") << "/m/a.mkv" << "" << with({{"video_length", "00:01:00.000"}, {"video_framecount", "1500"}, {"video_fps", "25"}})
                                  << Values{{"video_interlace", "progressive"}} << false;
    QTest::newRow("no stream length") << "/m/a.mkv" << "" << with({{"container_length", "5400"}})
                                      << Values{{"video_length", "5400"}} << false;
    // 3600 s is more than twice the stream's 60 s, so the container's length is used and the frame
    // count follows it: 3600 x 25 is 90000. In the row after this one, 100 s is below the 120 s
    // needed, and both values stay.
    QTest::newRow("container far longer")
        << "/m/a.mkv" << ""
        << with({{"video_length", "00:01:00.000"}, {"container_length", "3600"}, {"video_fps", "25"},
                 {"video_framecount", "1500"}})
        << Values{{"video_length", "3600"}, {"video_framecount", "90000"}} << false;
    QTest::newRow("container not twice as long")
        << "/m/a.mkv" << ""
        << with({{"video_length", "00:01:00.000"}, {"container_length", "100"}, {"video_fps", "25"},
                 {"video_framecount", "1500"}})
        << Values{{"video_length", "00:01:00.000"}, {"video_framecount", "1500"}} << false;
    // 60 s at 25 frames a second make 1500 frames. The clock form of the length has to be
    // converted to seconds for this, whereas the next row's plain number is used directly.
    QTest::newRow("frame count calculated")
        << "/m/a.mkv" << "" << with({{"video_length", "00:01:00.000"}, {"video_fps", "25"}})
        << Values{{"video_framecount", "1500"}} << false;
    // A length in plain seconds (the container's) counts as such.
    QTest::newRow("frame count from plain seconds")
        << "/m/a.mkv" << "" << with({{"video_length", "60"}, {"video_fps", "25"}})
        << Values{{"video_framecount", "1500"}} << false;
    // Ten frames cannot fill 60 s at 25 frames a second, so the count in the report is dropped for
    // the calculated 1500.
    QTest::newRow("frame count far too small")
        << "/m/a.mkv" << "" << with({{"video_length", "00:01:00.000"}, {"video_fps", "25"}, {"video_framecount", "10"}})
        << Values{{"video_framecount", "1500"}} << false;
    // 60 x 1e300 lies far outside a 64-bit integer. The calculation must not wrap around or
    // replace the given count, which is already the largest value possible.
    QTest::newRow("huge frame count")
        << "/m/a.mkv" << ""
        << with({{"video_length", "00:01:00.000"}, {"video_fps", "1e300"}, {"video_framecount", "9223372036854775807"}})
        << Values{{"video_framecount", "9223372036854775807"}} << false;
    // The rate is looked up in the General section of the raw output, where "framerate_x" is a
    // similar name that must not match. 29.97 x 10 s is 299.7 and rounds to 300 frames. The
    // extension is in capitals, so it is compared without regard to case.
    QTest::newRow("flv frame rate")
        << "/m/a.FLV" << "General\nframerate_x : 1\n_framerate                 : 29.97\nVideo\n"
        << with({{"video_frameratemode", "VFR"}, {"video_length", "00:00:10.000"}})
        << Values{{"video_fps", "29.97"}, {"video_framecount", "300"}} << false;
    // Rate, count and length agree with one another (1000 x 10 s is 10000), yet in an flv a rate
    // of 1000 is not accepted, and the row ends with too little data.
    QTest::newRow("flv at 1000 fps")
        << "/m/a.flv" << "" << with({{"video_fps", "1000"}, {"video_framecount", "10000"}, {"video_length", "00:00:10.000"}})
        << Values{{"video_fps", ""}, {"video_framecount", ""}} << true;
    // The same gap is judged by format: VP8 without frame data is not enough, while the AVC of the
    // next row passes.
    QTest::newRow("vp8 without frame data") << "/m/a.webm" << "" << with({{"video_format", "VP8"}})
                                            << Values{{"video_framecount", ""}} << true;
    QTest::newRow("other format without frame data") << "/m/a.mkv" << "" << with({{"video_format", "AVC"}})
                                                     << Values{{"video_framecount", ""}} << false;
}

// Runs only the step that follows the line readers, on values set by hand. The output text matters
// for the flv rate, which that step searches for itself.
void TestMediaInfoAnalyser::videoPostPass()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(Values, before);
    QFETCH(Values, expected);
    QFETCH(bool, notEnoughData);
    MediaInfoReader reader;
    reader.prepare(input, output, before);
    reader.finishVideoValues();
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(reader.value(it.key()), it.value());
    // Read after finishVideoValues(), which is where this verdict is reached from the completed
    // values.
    QCOMPARE(reader.notEnoughData(), notEnoughData);
}

void TestMediaInfoAnalyser::headerCheck_data()
{
    QTest::addColumn<QString>("proportion");
    QTest::addColumn<int>("warnings");
    // The proportion is the stream's share of the whole file. A full 1.00000 leaves no room for
    // the container or other streams and is reported; a share only slightly below that is not.
    QTest::newRow("one") << "1.00000" << 1;
    QTest::newRow("just below one") << "0.99998" << 0;
}

void TestMediaInfoAnalyser::headerCheck()
{
    QFETCH(QString, proportion);
    QFETCH(int, warnings);
    MessageRecorder messages;
    MediaInfoReader reader;
    // The line stands between two section headings, as in a real report. The recorder is made
    // before the call, so the count covers just this one check.
    reader.lookForHeaderProblems(QStringLiteral("Video\nProportion of this stream   : ") + proportion
                                 + QStringLiteral("\nAudio\n"));
    QCOMPARE(messages.containing(LOG, "Unusual container headers").size(), warnings);
}

void TestMediaInfoAnalyser::sections()
{
    // The text is full of lines that only look like headings: "Audio codecs", "Menus : 5" and
    // "Muxed in Audio : y" must neither start nor end a section. The three audio sections make
    // sure that the right one is cut out on both sides.
    const QString output = QStringLiteral("General\nAudio codecs : AC-3 / DTS / AAC\nMuxed in Video : x\n\n"
                                          "Video\nID : 1\nFormat : AVC\n\n"
                                          "Audio #1\nID : 2\nFormat : AC-3\n\n"
                                          "Audio #2\nID : 3\nFormat : DTS\nMenus : 5\nMuxed in Audio : y\n\n"
                                          "Audio #3\nID : 4\nFormat : AAC\n\nMenu\n00:00:00.000 : a\n");
    MediaInfoReader reader;
    // Counts from 0, so 1 selects "Audio #2". The section runs up to the next heading without the
    // blank line before it, and its lines are joined by carriage return and line feed.
    reader.setStreamNumber(1);
    QCOMPARE(reader.selectRelevantAVData(output, MediaInfoReader::StreamKind::Audio),
             QStringLiteral("Audio #2\r\nID : 3\r\nFormat : DTS\r\nMenus : 5\r\nMuxed in Audio : y"));
    // The stream number is still 1 here, but there is only one video section, and that is the one
    // returned.
    QCOMPARE(reader.selectRelevantData(output), QStringLiteral("Video\r\nID : 1\r\nFormat : AVC"));

    // A single stream's section is found whatever the stream number says.
    reader.setStreamNumber(5);
    // For a lone audio section the heading is not in the result, which begins with the line break
    // after it. The lone video section above does keep its heading.
    QCOMPARE(reader.selectRelevantAVData(QStringLiteral("General\nAudio\nFormat : PCM\n\nText\n"),
                                         MediaInfoReader::StreamKind::Audio),
             QStringLiteral("\r\nFormat : PCM"));

    // A text section lies between the two videos and must end the first one. "Menu ID : 7" belongs
    // to the second video, while the bare "Menu" after it is a heading and closes the section.
    const QString twoVideos = QStringLiteral("General\nVideo #1\nID : 1\nFormat : AVC\nText #1\nID : 5\n"
                                             "Video #2\nID : 2\nFormat : VC-1\nMenu ID : 7\nMenu\n");
    reader.setStreamNumber(0);
    QCOMPARE(reader.selectRelevantData(twoVideos), QStringLiteral("Video #1\r\nID : 1\r\nFormat : AVC"));
    reader.setStreamNumber(1);
    QCOMPARE(reader.selectRelevantData(twoVideos), QStringLiteral("Video #2\r\nID : 2\r\nFormat : VC-1\r\nMenu ID : 7"));
}

void TestMediaInfoAnalyser::audioSectionByContainerId_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("stream");
    // The id that the container gives the stream; -1 means none is known. When a section's ID
    // matches, it outweighs the stream number, because the two tools may number the streams
    // differently.
    QTest::addColumn<int>("containerId");
    QTest::addColumn<QString>("format");
    // An MPEG-1 system stream as MediaInfo lists it: the MP2 (stream id
    // 0xC0, 0x1c0 for ffmpeg) before the AC-3 (substream 0x80 of 0xBD),
    // which ffmpeg numbers first.
    const QString programStream = QStringLiteral("General\nVideo\nID : 224 (0xE0)\nFormat : MPEG Video\n\n"
                                                 "Audio #1\nID : 192 (0xC0)\nFormat : MPEG Audio\n\n"
                                                 "Audio #2\nID : 189 (0xBD)-128 (0x80)\nFormat : AC-3\n\n");
    // By number the first audio section would be chosen, but 0x80 is the second part of "189
    // (0xBD)-128 (0x80)", so the AC-3 is the one meant.
    QTest::newRow("substream of a program stream") << programStream << 0 << 0x80 << "Format : AC-3";
    // 0x1c0 ends in the byte 0xC0, the 192 that MediaInfo prints for the first audio section. The
    // stream number 1 alone would lead to the AC-3.
    QTest::newRow("stream id as ffmpeg gives it") << programStream << 1 << 0x1c0 << "Format : MPEG Audio";
    const QString transportStream = QStringLiteral("General\nID : 1 (0x1)\n\nVideo\nID : 256 (0x100)\n\n"
                                                   "Audio #1\nID : 257 (0x101)\nFormat : AAC\n\n"
                                                   "Audio #2\nID : 258 (0x102)\nFormat : MPEG Audio\n\n");
    // 0x102 is 258, the ID of the second audio section, although the stream number says the first.
    QTest::newRow("PID of a transport stream") << transportStream << 0 << 0x102 << "Format : MPEG Audio";
    // No section names the id: the numbered one stands.
    QTest::newRow("unnamed id") << transportStream << 0 << 0x1234 << "Format : AAC";
    // Without an id the number decides: 1 is the second section.
    QTest::newRow("no id given") << programStream << 1 << -1 << "Format : AC-3";
}

void TestMediaInfoAnalyser::audioSectionByContainerId()
{
    QFETCH(QString, output);
    QFETCH(int, stream);
    QFETCH(int, containerId);
    QFETCH(QString, format);
    MediaInfoReader reader;
    reader.setStreamNumber(stream);
    reader.setContainerId(containerId);
    const QStringList section =
        reader.selectRelevantAVData(output, MediaInfoReader::StreamKind::Audio).split(QStringLiteral("\r\n"));
    QCOMPARE(section.value(2), format);
}

void TestMediaInfoAnalyser::mp4Ids()
{
    // The tracks are numbered across the whole file: the video is 1, the audio streams are 2 and
    // 3. Audio id 1 therefore has to lead to track ID 3, and the "Audio codecs" line in the
    // General section must not be counted as a stream.
    const QString output = QStringLiteral("General\nAudio codecs : AAC / AC-3\n\nVideo\nID : 1\nFormat : AVC\n\n"
                                          "Audio #1\nID : 2\nFormat : AAC\n\nAudio #2\nID : 3\nFormat : AC-3\n\n"
                                          "Text\nID : 4\n");
    MediaInfoReader audio;
    audio.setAudioID(QStringLiteral("1"));
    audio.read(MediaInfoAnalyser::AudioMode, QStringLiteral("/m/a.mp4"), output);
    QCOMPARE(audio.value("mp4ID"), QStringLiteral("3"));
    MediaInfoReader video;
    // The extension is in capitals and the mode is another one: the track ID is found in both
    // cases, and for the video without an id having been set.
    video.read(MediaInfoAnalyser::InterlacingMode, QStringLiteral("/m/a.MP4"), output);
    QCOMPARE(video.value("mp4ID"), QStringLiteral("1"));
}

void TestMediaInfoAnalyser::chapters_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("chapters");
    // A menu's opening without any chapter. The two position lines carry no clock time in front
    // and so are not chapters, which the row "no chapter lines" checks with just this text.
    const QString menu = QStringLiteral("General\nFormat : Matroska\n\nMenu\nChapters_Pos_Begin : 3\nChapters_Pos_End : 5\n");
    // The language in front of a title is removed, but only that: the colon inside "Middle : of
    // it" belongs to the title and stays.
    QTest::newRow("first chapter at the start")
        << menu + "00:00:00.000 : en:Intro\n00:10:00.000 : en:Middle : of it\n" << "2" << "1-2"
        << "00:00:00.000 :*: Intro ### 00:10:00.000 :*: Middle : of it";
    // Two lines give three chapters: the first begins at 5 s, so a chapter "Start" at 0 is put in
    // front, and both the count and the selection include it.
    QTest::newRow("start chapter added") << menu + "00:00:05.000 : en:Intro\n00:10:00.000 : en:Middle\n" << "3"
                                         << "1-3"
                                         << "00:00:00 :*: Start ### 00:00:05.000 :*: Intro ### 00:10:00.000 :*: Middle";
    // A later menu replaces the chapters of an earlier one; they are not joined, so the count is 1
    // and only "b" is left.
    QTest::newRow("last of several menus")
        << "Menu #1\nChapters_Pos_Begin : 1\nChapters_Pos_End : 2\n00:00:00.000 : a\n\n"
           "Menu #2\nChapters_Pos_Begin : 1\nChapters_Pos_End : 2\n00:00:00.000 : b\n"
        << "1" << "1-1" << "00:00:00.000 :*: b";
    // "Bit rate mode : Constant" has the same form of name and value as a chapter but no time in
    // front, so it must not become a third one.
    QTest::newRow("today: menu values after the chapters")
        << menu + "00:00:00.000 : Opening\n00:00:01.000 : Closing\nBit rate mode : Constant\n" << "2" << "1-2"
        << "00:00:00.000 :*: Opening ### 00:00:01.000 :*: Closing";
    QTest::newRow("no chapter lines") << menu << "0" << "0-0" << "";
    QTest::newRow("no menu") << "General\nFormat : Matroska\n" << "0" << "0-0" << "";
}

void TestMediaInfoAnalyser::chapters()
{
    QFETCH(QString, output);
    QFETCH(QString, count);
    QFETCH(QString, selection);
    QFETCH(QString, chapters);
    MediaInfoReader reader;
    // The chapter mode looks for the menu in the whole output, so rows without a General section
    // work as well.
    reader.read(MediaInfoAnalyser::ChapterMode, QStringLiteral("/m/a.mkv"), output);
    QCOMPARE(reader.value("Chapter count"), count);
    QCOMPARE(reader.value("Chapter selection"), selection);
    QCOMPARE(reader.value("chapters"), chapters);
}

void TestMediaInfoAnalyser::subtitles_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("subtitles");
    // The percent signs between the fields become commas, and the ### that ends a record is not
    // part of the value; it comes back as a separator only between two records.
    QTest::newRow("one stream") << "/m/a.m2ts" << "3%en%4608%4%PGS###\n" << "1" << "3,en,4608,4,PGS";
    // The ID, third in the record, marks a stream: both records have 4608, so the second is
    // dropped although its language and order differ.
    QTest::newRow("same id twice") << "/m/a.m2ts" << "3%en%4608%4%PGS###4%de%4608%5%PGS###" << "1"
                                   << "3,en,4608,4,PGS";
    // Of a language given as a pair only the first half is kept.
    QTest::newRow("language pair") << "/m/a.mkv" << "0%English / English%3%2%S_TEXT/UTF8###" << "1"
                                   << "0,English,3,2,S_TEXT/UTF8";
    // Newer versions leave the fifth field blank and name the codec in the sixth, which then moves
    // up into its place. An older record that fills the fifth field keeps it, as the row "older
    // codec field kept" shows.
    QTest::newRow("today: codec id field") << "/m/a.mkv" << "0%en%4%3%%S_TEXT/UTF8###1%de%5%4%%S_TEXT/ASS###" << "2"
                                           << "0,en,4,3,S_TEXT/UTF8 ### 1,de,5,4,S_TEXT/ASS";
    // A transport stream sends DVB and teletext subtitles alike as private
    // data (6): the format tells them apart; other ids stay as they are.
    QTest::newRow("today: private data named by its format")
        << "/m/a.ts" << "0%en%258%0-2%%6%DVB Subtitle###1%de%259%0-3%%6%Teletext Subtitle###2%en%260%0-4%%144%PGS###"
        << "3" << "0,en,258,0-2,DVB Subtitle ### 1,de,259,0-3,Teletext Subtitle ### 2,en,260,0-4,144";
    // With no format to name it by, the number 6 itself is left standing as the codec.
    QTest::newRow("today: private data without a format") << "/m/a.ts" << "0%en%258%0-2%%6%###" << "1"
                                                          << "0,en,258,0-2,6";
    QTest::newRow("older codec field kept") << "/m/a.mkv" << "0%en%4%3%UTF-8%S_TEXT/UTF8###" << "1"
                                            << "0,en,4,3,UTF-8";
    // A record needs a stream number and at least an ID. The first has no number and the second
    // stops at the language, so both are skipped; the third has its ID and is kept, with the two
    // fields it lacks left blank.
    QTest::newRow("no kind id, no id, short records") << "/m/a.mkv" << "%en%4%3%x###1%en###2%fr%9###" << "1"
                                                      << "2,fr,9,,";
    // A single VOB lists no subtitles in this mode, even though the output has a complete record.
    QTest::newRow("single vob") << "/dvd/VTS_01_1.VOB" << "3%en%4608%4%PGS###" << "0" << "";
}

void TestMediaInfoAnalyser::subtitles()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, count);
    QFETCH(QString, subtitles);
    MediaInfoReader reader;
    // The rows hold records with percent signs, the form that MediaInfoText::textStreamRecords()
    // makes of a full report, and not the report itself.
    reader.read(MediaInfoAnalyser::SubtitleMode, input, output);
    QCOMPARE(reader.value("Subtitle count"), count);
    QCOMPARE(reader.value("Subtitles"), subtitles);
}

void TestMediaInfoAnalyser::interlacingAndDvdAspect_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("interlace");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<int>("warnings");
    // The rules for DVDs depend on this extension together with the standard in the last field.
    // The fields are scan type, scan order, pixel aspect ratio and standard, parted by percent
    // signs.
    const QString vob = QStringLiteral("/dvd/VIDEO_TS/VTS_01_1.VOB");
    QTest::newRow("NTSC VOB, allowed PAR") << vob << "Interlaced%Bottom Field First%0.900%NTSC" << "bottom field first"
                                           << "0.900" << 0;
    // Square pixels do not exist on an NTSC DVD, so 1.000 is replaced by 1.185 and the change is
    // logged once. The 0.900 of the row above is allowed and stays without a message.
    QTest::newRow("NTSC VOB, PAR 1") << vob << "Interlaced%Top Field First%1.000%NTSC" << "top field first" << "1.185"
                                     << 1;
    // Being NTSC makes nothing telecined: only pulldown flags do.
    QTest::newRow("progressive NTSC VOB") << vob << "Progressive%%1.185%NTSC" << "progressive" << "1.185" << 0;
    QTest::newRow("NTSC VOB with pulldown flags") << vob << "Progressive%2:3 Pulldown%1.185%NTSC" << "telecine"
                                                  << "1.185" << 0;
    // An NTSC VOB that is interlaced but names no field order is taken as bottom field first.
    QTest::newRow("interlaced NTSC VOB without scan order") << vob << "Interlaced%%1.185%NTSC"
                                                            << "bottom field first" << "1.185" << 0;
    // The same 1.000 that is replaced for NTSC stays for PAL, and in the next row also for NTSC
    // outside a VOB: both conditions are needed. That row's short "TFF" is read like the long
    // form.
    QTest::newRow("PAL VOB") << vob << "Progressive%%1.000%PAL" << "progressive" << "1.000" << 0;
    QTest::newRow("NTSC, not a VOB") << "/dvd/VTS_01_1.mkv" << "Interlaced%TFF%1.000%NTSC" << "top field first"
                                     << "1.000" << 0;
    QTest::newRow("no record") << "/m/a.mkv" << "MediaInfo failed" << "" << "" << 0;
}

void TestMediaInfoAnalyser::interlacingAndDvdAspect()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    QFETCH(QString, interlace);
    QFETCH(QString, aspect);
    QFETCH(int, warnings);
    MessageRecorder messages;
    MediaInfoReader reader;
    reader.read(MediaInfoAnalyser::InterlacingMode, input, output);
    QCOMPARE(reader.value("video_interlace"), interlace);
    QCOMPARE(reader.value("video_aspectRatio"), aspect);
    // Counts the notices as well as comparing the ratio: a ratio replaced silently, or a warning
    // about an allowed one, would both fail.
    QCOMPARE(messages.containing(LOG, "is not allowed on NTSC DVDs").size(), warnings);
}

void TestMediaInfoAnalyser::videoIds_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("onlyLongest");
    QTest::addColumn<QString>("videoId");
    QTest::addColumn<QString>("videoIds");
    // The General and Audio sections have an ID or a duration too, and neither may be taken for a
    // video's. The longer stream is the second one, so picking simply the first would fail the
    // "longest" row.
    const QString two = QStringLiteral("General\nDuration : 1 h 32 min\n\nVideo #1\nID : 4113 (0x1011)\n"
                                       "Duration : 1 h 30 min\n\nVideo #2\nID : 4114 (0x1012)\nDuration : 1 h 32 min\n"
                                       "\nAudio #1\nID : 4352 (0x1100)\n");
    // A single stream is given under both keys. With several, video_ids lists them parted by " ###
    // ", and video_id is not chosen for the caller.
    QTest::newRow("one stream") << "General\nDuration : 5 s\n\nVideo\nID : 4113 (0x1011)\nFormat : AVC\n" << false
                                << "4113" << "4113";
    // In this mode an ID counts only with its hexadecimal form in parentheses behind it, as a
    // transport stream's has.
    QTest::newRow("id without parenthesis") << "Video\nID : 1\n" << false << "" << "";
    QTest::newRow("two streams") << two << false << "" << "4113 ### 4114";
    QTest::newRow("two streams, longest") << two << true << "" << "4114";
    // Older versions write "mn" for minutes. Both streams have one hour, so the minutes decide: 1
    // h 40 is 100 minutes against 90.
    QTest::newRow("older units, longest")
        << "Video #1\nID : 4113 (0x1011)\nDuration : 1h 40mn\n\nVideo #2\nID : 4114 (0x1012)\nDuration : 1h 30mn\n"
        << true << "" << "4113";
}

void TestMediaInfoAnalyser::videoIds()
{
    QFETCH(QString, output);
    QFETCH(bool, onlyLongest);
    QFETCH(QString, videoId);
    QFETCH(QString, videoIds);
    MediaInfoReader reader;
    // Has to be set before read(), which both collects the ids and narrows them down.
    reader.setOnlyLongestId(onlyLongest);
    reader.read(MediaInfoAnalyser::VideoIdMode, QStringLiteral("/disc/BDMV/STREAM/00001.m2ts"), output);
    QCOMPARE(reader.value("video_id"), videoId);
    QCOMPARE(reader.value("video_ids"), videoIds);
}

void TestMediaInfoAnalyser::unknownModeIsReported()
{
    MessageRecorder messages;
    MediaInfoReader reader;
    // There is no mode 6. The input is an mp4 with a video track, so that an mp4ID would be found
    // if the analysis went on after the error.
    reader.read(6, QStringLiteral("/m/a.mp4"), QStringLiteral("General\nVideo\nID : 1\n"));
    QCOMPARE(messages.texts(ERROR), QStringList{QStringLiteral("Unknown analysis mode 6")});
    QCOMPARE(reader.value("mp4ID"), QString());
}

void TestMediaInfoAnalyser::playlistTotals()
{
    // Opens the end of a playlist run to the test: the output is put in place and
    // playlistFinished() is called with a clean exit, without any process.
    class Totals : public MediaInfoAnalyser
    {
    public:
        void add(int mode, const QString &output)
        {
            setMode(mode);
            m_outData = output;
            playlistFinished(ToolProcess::Outcome()); // a clean exit
        }
    };
    Totals totals;
    QSignalSpy finished(&totals, &Analyser::finished);
    // An output is the frame count and the length. The totals grow from call to call: 100 + 50
    // frames are 150, and 4 s + 2.5 s are 6.5 s. The length may be a clock time or plain seconds,
    // and the second output also ends in a newline.
    totals.add(MediaInfoAnalyser::VideoMode, QStringLiteral("100%00:00:04.000"));
    totals.add(MediaInfoAnalyser::VideoMode, QStringLiteral("50%2.5\n"));
    QCOMPARE(totals.value("video_framecount"), QStringLiteral("150"));
    QCOMPARE(totals.value("video_length"), QStringLiteral("6.5"));
    // In audio mode the output is just a length, and one minute becomes 60. It has its own key, so
    // the video totals before it do not flow in.
    totals.add(MediaInfoAnalyser::AudioMode, QStringLiteral("00:01:00.000"));
    QCOMPARE(totals.value("audio_length"), QStringLiteral("60"));
    // Each call signals its end once, whatever the mode.
    QCOMPARE(finished.count(), 3);
}

// ---------------------------------------------------------------- fake tool

void TestMediaInfoAnalyser::argumentsTravelExactlyFakeTool_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("arguments");
    // Holds what could break a command line: quotes, blanks, shell syntax and the two separators
    // ### and :*: that the program uses between its own fields. It must arrive as one argument
    // with nothing changed.
    const QString odd = QStringLiteral("/m/a \"b\" $(rm -rf x); c|d ### e :*: f.mkv");
    QTest::newRow("odd name") << 0 << odd << QStringList{"--Language=en", "--Full", odd};
    // The quotes around the name are part of the program's notation and are taken off before the
    // call; without that the tool would look for a file with quotes in its name.
    QTest::newRow("quoted name") << 1 << QStringLiteral("\"/m/a b.mkv\"")
                                 << QStringList{"--Language=en", "--Full", "/m/a b.mkv"};
    // The subtitle listing reads the same full report as the stream modes.
    QTest::newRow("subtitle listing") << 3 << QStringLiteral("/m/a.mkv")
                                      << QStringList{"--Language=en", "--Full", "/m/a.mkv"};
    QTest::newRow("video ids: no mode argument") << 11 << QStringLiteral("/m/a.m2ts")
                                                 << QStringList{"--Language=en", "/m/a.m2ts"};
    // A relative name that starts with two hyphens would be read as an option. Made absolute, it
    // starts with the folder and can only be a file.
    QTest::newRow("name like an option") << 5 << QStringLiteral("--Output=x")
                                         << QStringList{"--Language=en", "--Inform=Video;%Source%",
                                                        QDir::current().absoluteFilePath(QStringLiteral("--Output=x"))};
}

void TestMediaInfoAnalyser::argumentsTravelExactlyFakeTool()
{
    QFETCH(int, mode);
    QFETCH(QString, input);
    QFETCH(QStringList, arguments);
    FakeTool tool(QStringLiteral("mediainfo"), printing(QStringLiteral("General\nFormat : Matroska")));
    VERIFY_FAKE_TOOL(tool);
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), tool.path());
    analyser.setMode(mode);
    QCOMPARE(runAnalysis(analyser, input).finished, 1);
    QCOMPARE(tool.invocations().size(), 1);
    // Compares the list as the tool received it, so a missing, an added or a split argument fails
    // as well as a changed one.
    QCOMPARE(tool.invocations().at(0).arguments, arguments);
}

void TestMediaInfoAnalyser::failedRunsEndOnceFakeTool_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("failed");
    // Ends without an exit line; the rows append the way the tool ends. The crash and exit rows
    // thus print a complete and readable report first, and the analyser must still not use it.
    const QString output = printing(MediaInfoFixtures::olderFullOutput(), QString());
    for (int mode : {0, 1, 3, 10}) {
        const QByteArray name = "mode " + QByteArray::number(mode) + ": ";
        // Returns the row by reference, since the caller streams the values into it. Qt copies the
        // tag, so the text joined here may go right after the call.
        const auto row = [&name](const char *what) -> QTestData & {
            return QTest::newRow((name + what).constData());
        };
        row("crash") << mode << output + "crash SEGV" << true;
        row("non-zero exit") << mode << output + "exit 3" << true;
        // Prints the start of a report and then stays silent, so that only the analyser's own
        // timeout can end the run.
        row("hang") << mode << QStringLiteral("out General\nhang") << true;
        // Output that is no MediaInfo answer fails the run like a crash.
        row("garbage") << mode << QStringLiteral("garbage 5000\nexit 0") << true;
        // A clean exit without output is the one case that does not count as failed.
        row("nothing") << mode << QStringLiteral("exit 0") << false;
    }
}

void TestMediaInfoAnalyser::failedRunsEndOnceFakeTool()
{
    QFETCH(int, mode);
    QFETCH(QString, scenario);
    QFETCH(bool, failed);
    FakeTool tool(QStringLiteral("mediainfo"), scenario);
    VERIFY_FAKE_TOOL(tool);
    // Only mode 10 reads playlists from this disc. It is made for every row so that the set-up is
    // the same for all modes.
    MediaInfoBluray disc({1});
    QVERIFY(disc.ok);
    QTemporaryDir temp;
    AnalysisCache cache;
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), tool.path());
    analyser.setToolPath(QStringLiteral("tempPath"), temp.path());
    analyser.setCache(&cache);
    // Far below the 20 s that runAnalysis() waits, so that a hanging tool is ended by the analyser
    // and not by the test giving up.
    analyser.setTimeout(TestTimeouts::ms(500));
    analyser.setVideoID(QStringLiteral("1"));
    analyser.setMode(mode);
    // Mode 10 needs a playlist that exists, as it is copied before the tool runs. For the other
    // modes the scripted tool does not care whether the file is there.
    const QString input = mode == 10 ? QLatin1Char('"') + disc.playlist(0) + QLatin1Char('"') : QStringLiteral("/m/a.mkv");
    const Outcome outcome = runAnalysis(analyser, input);
    // The sum allows either way of ending but only one signal in all, which is what a queue
    // waiting for the analysis relies on.
    QCOMPARE(outcome.finished + outcome.removed, 1);
    QCOMPARE(analyser.runFailed(), failed);
    // A failed run must leave nothing that a later call could take for a result: no cached output,
    // no values, and an error that says so.
    if (failed) {
        QVERIFY(cache.isEmpty());
        QVERIFY(analyser.notEnoughData());
        QVERIFY(!messages.texts(ERROR).isEmpty());
        QCOMPARE(analyser.value("video_width"), QString());
        QCOMPARE(analyser.value("audio_format"), QString());
    }
    // Checked for the rows that succeed as well: the copied playlists have to be gone however the
    // tool ended.
    QCOMPARE(entriesOf(temp.path()), QStringList());
}

void TestMediaInfoAnalyser::toolThatCannotStartFakeTool()
{
    QTemporaryDir folder;
    // The file exists but has no permission to be run, so the failure comes from starting the
    // process and not from the check for a missing tool, which missingToolEndsOnce() covers.
    const QString notExecutable = folder.filePath(QStringLiteral("mediainfo"));
    QFile file(notExecutable);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), notExecutable);
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    QCOMPARE(runAnalysis(analyser, QStringLiteral("/m/a.mkv")).finished, 1);
    QVERIFY(analyser.runFailed());
    QVERIFY(analyser.notEnoughData());
}

void TestMediaInfoAnalyser::missingToolEndsOnce()
{
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    analyser.setMode(MediaInfoAnalyser::VideoMode);
    // No tool path was set at all. The analysis must still signal its end, or a caller waiting for
    // it would hang; the two errors come in this order, first the cause and then the empty call.
    QCOMPARE(runAnalysis(analyser, QStringLiteral("/m/a.mkv")).finished, 1);
    QVERIFY(analyser.runFailed());
    QCOMPARE(messages.texts(ERROR), (QStringList{QStringLiteral("Couldn't find an absolute path for mediainfo!"),
                                                 QStringLiteral("MediaInfoAnalyser created an empty call!")}));

    // This time a path is set, but nothing lies there. The recorder still holds the errors of the
    // first analyser, so the new message is searched for and not compared as a whole list.
    MediaInfoAnalyser elsewhere;
    elsewhere.setToolPath(QStringLiteral("MediaInfo"), QStringLiteral("/nowhere/mediainfo"));
    QCOMPARE(runAnalysis(elsewhere, QStringLiteral("/m/a.mkv")).finished, 1);
    QCOMPARE(messages.containing(ERROR, "mediainfo does not exist at /nowhere/mediainfo!").size(), 1);
}

void TestMediaInfoAnalyser::cacheServesRepeatedCallFakeTool()
{
    FakeTool tool(QStringLiteral("mediainfo"), printing(MediaInfoFixtures::olderFullOutput()));
    VERIFY_FAKE_TOOL(tool);
    AnalysisCache cache;
    // Collects one line for each pass: the width from the video section and the chapters from the
    // menu, so both ends of the cached report are compared.
    QStringList widths;
    for (int i = 0; i < 2; ++i) {
        // A new analyser in every pass, so nothing but the cache can carry the report over.
        MediaInfoAnalyser analyser;
        analyser.setToolPath(QStringLiteral("MediaInfo"), tool.path());
        analyser.setCache(&cache);
        analyser.setVideoID(QStringLiteral("1"));
        analyser.setMode(MediaInfoAnalyser::VideoMode);
        QCOMPARE(runAnalysis(analyser, QStringLiteral("/films/movie.mkv")).finished, 1);
        widths << analyser.value("video_width") + QLatin1Char(' ') + analyser.value("chapters");
    }
    // One call of the tool and one cache entry for two analyses: the second pass neither ran the
    // tool nor stored the output again.
    QCOMPARE(tool.invocations().size(), 1);
    QCOMPARE(cache.size(), 1);
    QCOMPARE(widths.at(1), widths.at(0));
    QVERIFY(widths.at(0).startsWith(QLatin1String("1920 00:00:00 :*: Start")));
}

void TestMediaInfoAnalyser::startWhileRunningIsIgnoredFakeTool()
{
    // The pause keeps the first run going while start() is called a second time.
    FakeTool tool(QStringLiteral("mediainfo"), QStringLiteral("pause 300\nout General\nout Video\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), tool.path());
    analyser.setMode(MediaInfoAnalyser::SubtitleMode);
    // runAnalysis() would wait for the end of the first run, so the spy is set up by hand here.
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(QStringLiteral("/m/a.mkv"));
    // Drops what the first start reported; the empty list checked below then speaks for the second
    // start alone, which is to be ignored without a word.
    messages.clear();
    analyser.start(QStringLiteral("/m/b.mkv"));
    QCOMPARE(messages.texts(ERROR | ANALYSIS | LOG), QStringList());
    QCOMPARE(waitForFinished(finished), 1);
    QCOMPARE(tool.invocations().size(), 1);
}

void TestMediaInfoAnalyser::playlistSelectionFakeTool()
{
    // The third playlist links a clip that does not exist. It is still passed to the tool but must
    // be missing from the result.
    MediaInfoBluray disc({3, 1, -1});
    QVERIFY(disc.ok);
    // The first argument is --Language=en, so arguments 2 to 4 are the copied playlists. Their
    // paths contain a folder made during the run and cannot be written down here, which is why the
    // output refers to them by position.
    FakeTool tool(QStringLiteral("mediainfo"),
                  printing(MediaInfoFixtures::playlistOutput({"{arg2}", "{arg3}", "{arg4}"})));
    VERIFY_FAKE_TOOL(tool);
    QTemporaryDir temp;
    AnalysisCache cache;
    MessageRecorder messages;
    const QString input = QStringList{QLatin1Char('"') + disc.playlist(0) + QLatin1Char('"'),
                                      QLatin1Char('"') + disc.playlist(1) + QLatin1Char('"'),
                                      QLatin1Char('"') + disc.playlist(2) + QLatin1Char('"')}
                              .join(CommandText::fieldSeparator());
    // The sizes come from the linked clips, 3 and 1 MiB, and not from the tool's output. The
    // entries are parted by " :*: ", and 00802 does not appear.
    const QString expected
        = QStringLiteral("00800.mpls - 01:32:00 - Video: 1 920x1 080/AVC; Chapters: 2; Audio: English/DTS, "
                         "German/AC-3; Subtitle: 1; vCount: 1; aCount: 2; size: 3MB :*: "
                         "00801.mpls - 00:02:05 - Video: 1 280x720/AVC; Audio: Japanese/AAC LC; vCount: 1; "
                         "aCount: 1; size: 1MB");
    // The second pass uses a new analyser with the same cache. It must give the same text and
    // leave the temporary folder just as empty.
    for (int run = 0; run < 2; ++run) {
        MediaInfoAnalyser analyser;
        analyser.setToolPath(QStringLiteral("MediaInfo"), tool.path());
        analyser.setToolPath(QStringLiteral("tempPath"), temp.path());
        analyser.setCache(&cache);
        analyser.setMode(MediaInfoAnalyser::PlaylistSelectionMode);
        QCOMPARE(runAnalysis(analyser, input).finished, 1);
        QVERIFY(!analyser.runFailed());
        QCOMPARE(analyser.value("SelectInfo"), expected);
        QCOMPARE(entriesOf(temp.path()), QStringList());
    }
    // The copies sat in a private folder of the run; the second run came
    // from the cache.
    QCOMPARE(tool.invocations().size(), 1);
    const QStringList arguments = tool.invocations().at(0).arguments;
    QCOMPARE(arguments.size(), 4);
    QCOMPARE(arguments.at(0), QStringLiteral("--Language=en"));
    // Starts at 1 to skip the language option. The copies are deleted by now, so only their paths
    // are examined: the file name is kept, and the folder around it lies directly in the temporary
    // folder.
    for (int i = 1; i < 4; ++i) {
        const QFileInfo copy(arguments.at(i));
        QCOMPARE(copy.fileName(), QFileInfo(disc.playlist(i - 1)).fileName());
        QCOMPARE(QFileInfo(copy.path()).path(), temp.path());
        QVERIFY(copy.dir().dirName().startsWith(QLatin1String("VidraxTempPLAYLIST")));
    }
    // Twice, once for each pass: the links are checked again even when the tool's output comes
    // from the cache.
    QCOMPARE(messages.containing(LOG, "ignoring 00802 since it doesn't link to any files.").size(), 2);
}

void TestMediaInfoAnalyser::playlistThatCannotBeCopiedLeavesNoFiles()
{
    MediaInfoBluray disc({1, 1});
    QVERIFY(disc.ok);
    QTemporaryDir temp;
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    // A tool that exists, so that the run can fail only because of the playlist and not for want
    // of a program.
    analyser.setToolPath(QStringLiteral("MediaInfo"), realMediaInfo());
    analyser.setToolPath(QStringLiteral("tempPath"), temp.path());
    analyser.setMode(MediaInfoAnalyser::PlaylistSelectionMode);
    // The second playlist cannot be read: nothing runs, nothing stays.
    const QString input = disc.playlist(0) + CommandText::fieldSeparator() + disc.playlist(0) + QStringLiteral(".gone");
    QCOMPARE(runAnalysis(analyser, input).finished, 1);
    QVERIFY(analyser.runFailed());
    QCOMPARE(messages.containing(ERROR, "in read only mode").size(), 1);
    // The first playlist was copied before the second failed, so the run has to take back its own
    // copy as well as the folder made for it.
    QCOMPARE(entriesOf(temp.path()), QStringList());
}

void TestMediaInfoAnalyser::playlistsWithSameNameFailFakeTool()
{
    // Two discs whose first playlists are both called 00800.mpls. Copied into one folder they
    // would collide, and the second must not replace the first unnoticed.
    MediaInfoBluray first({1});
    MediaInfoBluray second({1});
    QVERIFY(first.ok && second.ok);
    // Would end cleanly if it were called; the invocation count of 0 below then proves that the
    // run stopped at the copying.
    FakeTool tool(QStringLiteral("mediainfo"), QStringLiteral("exit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    QTemporaryDir temp;
    MessageRecorder messages;
    MediaInfoAnalyser analyser;
    analyser.setToolPath(QStringLiteral("MediaInfo"), tool.path());
    analyser.setToolPath(QStringLiteral("tempPath"), temp.path());
    analyser.setMode(MediaInfoAnalyser::PlaylistSelectionMode);
    const QString input = first.playlist(0) + CommandText::fieldSeparator() + second.playlist(0);
    QCOMPARE(runAnalysis(analyser, input).finished, 1);
    QVERIFY(analyser.runFailed());
    QCOMPARE(messages.containing(ERROR, "already exists!").size(), 1);
    QCOMPARE(tool.invocations().size(), 0);
    QCOMPARE(entriesOf(temp.path()), QStringList());
}

QTEST_GUILESS_MAIN(TestMediaInfoAnalyser)
#include "tst_mediainfoanalyser.moc"
