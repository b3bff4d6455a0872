/*
 * Drives TsMuxeRAnalyser with a fake tsMuxeR and checks the values, messages and failure state it
 * leaves behind. A test writes a scenario for FakeTool, gives the fake's path to the analyser,
 * starts it through runAnalyser and reads the results once finished has been emitted. Two ways of
 * working are covered: describing one audio track of one input, and mode 10, which runs the tool
 * once per playlist and joins the descriptions. The tests share the folder m_work, and files made
 * there stay for later tests, so clips meant to be missing are listed under /nonexistent.
 */
#include "input/AnalyserTestKit.h"
#include "support/TestTimeouts.h"
#include "input/ToolScenario.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/TsMuxeRAnalyser.h"
#include "support/FakeTool.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// tsMuxeR is not shipped by Debian: a fake prints the listings tsMuxeR gives.

namespace {

// A stream listing of a transport stream with several audio tracks.
QString streamListing(const QString &clipPath)
{
    // The clip path replaces %1 in the File line. The rows of the audio test depend on details
    // here: id 170 contains 17, the first track is video, the marks are spread over two lines, and
    // the duration of 45 minutes differs from the last mark at 40.
    return QStringLiteral(
               "Network Optix tsMuxeR.  Version 2.6.12. http://www.networkoptix.com\n"
               "Track ID:    4113\n"
               "Stream type: H.264\n"
               "Stream ID:   V_MPEG4/ISO/AVC\n"
               "Stream info: Profile: High@4.1  Resolution: 1920:1080p  Frame rate: 23.976\n"
               "Stream lang: \n"
               "Track ID:    4352\n"
               "Stream type: AC3\n"
               "Stream ID:   A_AC3\n"
               "Stream info: Bitrate: 640Kbps Sample Rate: 48KHz Channels: 5.1\n"
               "Stream lang: deu\n"
               "Track ID:    4353\n"
               "Stream type: DTS-HD\n"
               "Stream ID:   A_DTS\n"
               "Stream info: Peak bitrate: 1509Kbps Sample Rate: 48KHz Channels: 2 (stereo)\n"
               "Stream lang: eng\n"
               "Track ID:    4354\n"
               "Stream type: MPEG-Audio\n"
               "Stream ID:   A_MP3\n"
               "Stream info: Bitrate: 192Kbps Sample Rate: 48KHz Channels: 2 Layer 2\n"
               "Stream lang: fra\n"
               "Track ID:    4355\n"
               "Stream type: AC3 core+TRUE-HD\n"
               "Stream ID:   A_TRUEHD\n"
               "Stream info: Bitrate: 4000Kbps Sample Rate: 44.1KHz Channels: 7.1\n"
               "Stream lang: spa\n"
               "Track ID:    4356\n"
               "Stream type: LPCM\n"
               "Stream ID:   A_LPCM\n"
               "Stream info: Bitrate: 4608Kbps Sample Rate: 96KHz Channels: 4.1\n"
               "Stream lang: ita\n"
               "Track ID:    170\n"
               "Stream type: AC3\n"
               "Stream ID:   A_AC3\n"
               "Stream info: Bitrate: 192Kbps Sample Rate: 48KHz Channels: 2\n"
               "Stream lang: nld\n"
               "Track ID:    4608\n"
               "Stream type: PGS\n"
               "Stream ID:   S_HDMV/PGS\n"
               "Stream lang: eng\n"
               "Marks: 00:00:00.000 00:20:00.000\n"
               "Marks: 00:30:00.000 00:40:00.000\n"
               "File #00 name=%1\n"
               "Duration: 00:45:00.000")
        .arg(clipPath);
}

// What a run left behind once it ended. Tests expect finishedCount to be exactly 1, for failed
// runs too, since a second signal would make a caller handle the same run twice.
struct TsRun
{
    int finishedCount = 0;
    bool failed = false;
};

TsRun runAnalyser(TsMuxeRAnalyser &analyser, const QString &input)
{
    // The spy is connected before start(), so a finished signal emitted inside start() itself is
    // counted as well.
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(input);
    TsRun run;
    run.finishedCount = waitForFinished(finished);
    // Read only after the wait, because the run has no outcome before that.
    run.failed = analyser.runFailed();
    return run;
}

bool makeSizedFile(const QString &path, qint64 size)
{
    QFile file(path);
    // resize() gives the file its length without any content being written. The folder has to
    // exist already, and a file of the same name is emptied first, so rows can reuse one path.
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

} // namespace

class TestTsMuxeRAnalyser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void audioStreamAnalysisFakeTool_data();
    void audioStreamAnalysisFakeTool();
    void chaptersAndLengthFromMarksFakeTool();
    void lengthWithoutMarksFakeTool_data();
    void lengthWithoutMarksFakeTool();
    void inputTravelsAsOneArgumentFakeTool_data();
    void inputTravelsAsOneArgumentFakeTool();
    void playlistModeDescribesEachPlaylistFakeTool();
    void playlistModeWithoutAnyDescriptionFailsFakeTool();
    void failedAudioRunsEndOnceFakeTool_data();
    void failedAudioRunsEndOnceFakeTool();
    void missingToolEndsTheRun();
    void secondStartWhileRunningDoesNothingFakeTool();

private:
    // Removed with its content when the test object is destroyed. Many inputs below are only names
    // inside it and are never created, as the fake tool answers without them.
    QTemporaryDir m_work;
};

void TestTsMuxeRAnalyser::initTestCase()
{
    // QtTest calls this slot once before the other tests, and a failure here keeps them from
    // running.
    loadResources();
    QVERIFY(m_work.isValid());
}

void TestTsMuxeRAnalyser::audioStreamAnalysisFakeTool_data()
{
    QTest::addColumn<QString>("audioId");
    QTest::addColumn<QStringList>("expected"); // key=value; "key=" means the key is not set

    // The units are converted: 48KHz becomes 48000, and 5.1 channels are added up to 6. The
    // language changes from deu to ger, while the rate in Kbps keeps its number.
    QTest::newRow("ac3 5.1 deu") << "4352"
                                 << QStringList{"audioID=4352", "audio_format=ac3", "audio_bitrate=640",
                                                "audio_samplerate=48000", "audio_channels=6", "audio_language=ger"};
    // "Peak bitrate" counts as the bitrate too, and the word after the channel number is ignored.
    QTest::newRow("dts-hd peak bitrate") << "4353"
                                         << QStringList{"audio_format=dts-hd", "audio_bitrate=1509",
                                                        "audio_samplerate=48000", "audio_channels=2",
                                                        "audio_language=eng"};
    // Layer 2 turns the format into mp2 although the stream id says A_MP3. Bitrate, sample rate
    // and channels stay unset, even though the listing has them.
    QTest::newRow("mpeg audio layer 2") << "4354"
                                        << QStringList{"audio_format=mp2", "audio_bitrate=", "audio_samplerate=",
                                                       "audio_channels=", "audio_language=fra"};
    // The type "AC3 core+TRUE-HD" has to give true-hd and not ac3. The decimal rate 44.1KHz
    // becomes 44100, and 7.1 becomes 8 channels.
    QTest::newRow("true-hd 7.1 at 44.1") << "4355"
                                         << QStringList{"audio_format=true-hd", "audio_samplerate=44100",
                                                        "audio_channels=8", "audio_bitrate=4000"};
    QTest::newRow("lpcm 4.1") << "4356" << QStringList{"audio_format=lpcm", "audio_samplerate=96000", "audio_channels=5"};
    // Ids are matched whole: 17 must not take track 170.
    QTest::newRow("no substring match") << "17"
                                        << QStringList{"audioID=17", "audio_format=", "audio_language=",
                                                       "Length=00:40:00.000"};
    QTest::newRow("exact id 170") << "170" << QStringList{"audioID=170", "audio_language=nld", "audio_bitrate=192"};
    // The first track listed is the video 4113, so it is passed over for 4352.
    QTest::newRow("no id takes the first audio track") << ""
                                                       << QStringList{"audioID=4352", "audio_format=ac3"};
}

void TestTsMuxeRAnalyser::audioStreamAnalysisFakeTool()
{
    QFETCH(QString, audioId);
    QFETCH(QStringList, expected);
    const QString clip = m_work.filePath(QStringLiteral("00001.m2ts"));
    // 3 << 20 is 3145728 bytes, exactly 3 MiB, which makes the expected Size a whole number.
    QVERIFY(makeSizedFile(clip, 3 << 20));
    FakeTool tool(QStringLiteral("tsMuxeR"), printedLines(streamListing(clip)));
    VERIFY_FAKE_TOOL(tool);

    TsMuxeRAnalyser analyser;
    // The object name is spelled with a z, while the messages looked for in other tests have an s.
    // Both are compared as literal text.
    QCOMPARE(analyser.objectName(), QStringLiteral("tsMuxeRAnalyzer"));
    analyser.setToolPath(QStringLiteral("tsMuxeR"), tool.path());
    analyser.setAudioID(audioId);
    const MessageRecorder messages;
    const TsRun run = runAnalyser(analyser, clip);
    QCOMPARE(run.finishedCount, 1);
    QVERIFY(!run.failed);
    for (const QString &pair : expected) {
        // "audio_bitrate=640" splits into the key and 640. "audio_bitrate=" leaves an empty text,
        // which equals the value of a key that is not set.
        const QString key = pair.section(QLatin1Char('='), 0, 0);
        QCOMPARE(analyser.value(key), pair.section(QLatin1Char('='), 1));
    }
    QCOMPARE(analyser.value(QStringLiteral("Size")), QStringLiteral("3"));
    // One popup appears when the analyser has to choose the track itself, and none when an id was
    // given, not even for id 17, which matches nothing.
    QCOMPARE(messages.texts(POPUP).size(), audioId.isEmpty() ? 1 : 0);
}

void TestTsMuxeRAnalyser::chaptersAndLengthFromMarksFakeTool()
{
    FakeTool tool(QStringLiteral("tsMuxeR"), printedLines(streamListing(QStringLiteral("/nonexistent/00001.m2ts"))));
    VERIFY_FAKE_TOOL(tool);
    TsMuxeRAnalyser analyser;
    analyser.setToolPath(QStringLiteral("tsMuxeR"), tool.path());
    analyser.setAudioID(QStringLiteral("4352"));
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("movie.m2ts"))).finishedCount, 1);
    // Both Marks lines are read as one list: two marks each make four chapters. The names count
    // from 1, while the selection starts at 0.
    QCOMPARE(analyser.value(QStringLiteral("Chapter count")), QStringLiteral("4"));
    QCOMPARE(analyser.value(QStringLiteral("Chapter selection")), QStringLiteral("0-4"));
    QCOMPARE(analyser.value(QStringLiteral("chapters")),
             QStringLiteral("00:00:00.000 :*: Chapter 1 ### 00:20:00.000 :*: Chapter 2 ### "
                            "00:30:00.000 :*: Chapter 3 ### 00:40:00.000 :*: Chapter 4"));
    // The last mark wins over the listed duration; a missing clip has no size.
    QCOMPARE(analyser.value(QStringLiteral("Length")), QStringLiteral("00:40:00.000"));
    QCOMPARE(analyser.value(QStringLiteral("Size")), QStringLiteral("0"));
}

void TestTsMuxeRAnalyser::lengthWithoutMarksFakeTool_data()
{
    QTest::addColumn<QString>("listing");
    QTest::addColumn<QString>("length");
    QTest::newRow("duration of the clip") << "Track ID:    4352\nStream type: AC3\nStream ID:   A_AC3\n"
                                             "File #00 name=/nonexistent/00001.m2ts\nDuration: 00:10:00.500"
                                          << "00:10:00.500";
    // With nothing to go by, the length is a zero without milliseconds, unlike the lengths copied
    // from a listing.
    QTest::newRow("neither marks nor duration") << "Track ID:    4352\nStream type: AC3\nStream ID:   A_AC3"
                                                << "00:00:00";
}

void TestTsMuxeRAnalyser::lengthWithoutMarksFakeTool()
{
    QFETCH(QString, listing);
    QFETCH(QString, length);
    FakeTool tool(QStringLiteral("tsMuxeR"), printedLines(listing));
    VERIFY_FAKE_TOOL(tool);
    TsMuxeRAnalyser analyser;
    analyser.setToolPath(QStringLiteral("tsMuxeR"), tool.path());
    analyser.setAudioID(QStringLiteral("4352"));
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("movie.m2ts"))).finishedCount, 1);
    QCOMPARE(analyser.value(QStringLiteral("Length")), length);
    // A duration alone makes no chapters, so the key stays unset instead of being 0.
    QCOMPARE(analyser.value(QStringLiteral("Chapter count")), QString());
}

void TestTsMuxeRAnalyser::inputTravelsAsOneArgumentFakeTool_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    // Blanks, quotes, a dollar sign and a pipe in one name: passed through a shell or split at
    // blanks, it would not reach the tool as a single unchanged argument.
    const QString odd = m_work.filePath(QStringLiteral("my \"movie\" $(rm -rf x) | y.m2ts"));
    QTest::newRow("plain") << odd << odd;
    // Blanks around the input are dropped, those inside the name are kept.
    QTest::newRow("blanks around") << QStringLiteral("  ") + odd + QStringLiteral(" ") << odd;
    QTest::newRow("quoted") << quotePath(odd) << odd;
    // Made absolute, the name starts with a slash, so the tool cannot read its leading dash as an
    // option.
    QTest::newRow("relative") << "-option.m2ts" << QDir::current().absoluteFilePath(QStringLiteral("-option.m2ts"));
}

void TestTsMuxeRAnalyser::inputTravelsAsOneArgumentFakeTool()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    FakeTool tool(QStringLiteral("tsMuxeR"), printedLines(QStringLiteral("Track ID:    1")));
    VERIFY_FAKE_TOOL(tool);
    TsMuxeRAnalyser analyser;
    analyser.setToolPath(QStringLiteral("tsMuxeR"), tool.path());
    // Only the way to the tool matters here, so the test does not look at whether this short
    // listing is enough for a successful run.
    QCOMPARE(runAnalyser(analyser, given).finishedCount, 1);
    const auto runs = tool.invocations();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs.at(0).arguments, QStringList{path});
}

void TestTsMuxeRAnalyser::playlistModeDescribesEachPlaylistFakeTool()
{
    // The folder name contains " :*: ", the text that also separates the playlists of one input.
    // Only the quotes put around each path below keep the input from being split inside this name.
    const QString disc = m_work.filePath(QStringLiteral("Disc \"one\" :*: x"));
    // Only the STREAM folder is made, for the clip. The playlists never exist on disk, since the
    // fake chooses its answer by their names.
    QVERIFY(QDir().mkpath(disc + QStringLiteral("/BDMV/STREAM")));
    const QString clip = disc + QStringLiteral("/BDMV/STREAM/00001.m2ts");
    QVERIFY(makeSizedFile(clip, 3 << 20));
    const QString first = disc + QStringLiteral("/BDMV/PLAYLIST/00800.mpls");
    const QString second = disc + QStringLiteral("/BDMV/PLAYLIST/00801.mpls");
    const QString third = disc + QStringLiteral("/BDMV/PLAYLIST/00802.mpls");

    // Holds two video tracks of different size, and the summary names the second one, 1920x1080p,
    // with vCount 2.
    const QString firstListing = QStringLiteral(
                                     "Track ID:    4113\nStream type: H.264\nStream ID:   V_MPEG4/ISO/AVC\n"
                                     "Stream info: Profile: High@4.1  Resolution: 1280:720p  Frame rate: 23.976\n"
                                     "Track ID:    4114\nStream type: H.264\nStream ID:   V_MPEG4/ISO/AVC\n"
                                     "Stream info: Profile: High@4.1  Resolution: 1920:1080p  Frame rate: 23.976\n"
                                     "Track ID:    4352\nStream type: AC3\nStream ID:   A_AC3\nStream lang: deu\n"
                                     "Track ID:    4353\nStream type: DTS-HD\nStream ID:   A_DTS\nStream lang: eng\n"
                                     "Track ID:    4608\nStream type: PGS\nStream ID:   S_HDMV/PGS\nStream lang: eng\n"
                                     "Marks: 00:00:00.000 00:20:00.000\nMarks: 00:30:00.000 00:40:00.000\n"
                                     "File #00 name=%1\nDuration: 00:45:00.000")
                                     .arg(clip);
    // Has neither marks nor an existing clip, so its length comes from the duration and its size
    // is 0MB.
    const QString thirdListing = QStringLiteral(
        "Track ID:    4113\nStream type: MPEG-2\nStream ID:   V_MPEG-2\n"
        "Stream info: Resolution: 720:576i  Frame rate: 25\n"
        "Track ID:    4352\nStream type: AC3\nStream ID:   A_AC3\nStream lang: eng\n"
        "File #00 name=/nonexistent/00002.m2ts\nDuration: 00:10:00.000");
    // Each section answers the call whose argument contains the given name. The middle playlist
    // writes to the error output and crashes, between two that work.
    const QString scenario = QStringLiteral("[match 00800.mpls]\n") + printedLines(firstListing)
                             + QStringLiteral("[match 00801.mpls]\nerr broken disc\ncrash SEGV\n")
                             + QStringLiteral("[match 00802.mpls]\n") + printedLines(thirdListing);
    FakeTool tool(QStringLiteral("tsMuxeR"), scenario);
    VERIFY_FAKE_TOOL(tool);

    TsMuxeRAnalyser analyser;
    analyser.setToolPath(QStringLiteral("tsMuxeR"), tool.path());
    analyser.setMode(10);
    const QString input = CommandText::joinParts({quotePath(first), quotePath(second), quotePath(third)},
                                                 CommandText::fieldSeparator());
    // An empty result of joining would start the analyser with no playlists at all, so it is ruled
    // out first.
    QVERIFY(!input.isEmpty());
    const MessageRecorder messages;
    const TsRun run = runAnalyser(analyser, input);
    QCOMPARE(run.finishedCount, 1);
    // One crashed playlist out of three does not make the whole run fail.
    QVERIFY(!run.failed);

    const auto runs = tool.invocations();
    // Three calls in the order of the input, one path each: the crash of the second does not keep
    // the third from being run.
    QCOMPARE(runs.size(), 3);
    QCOMPARE(runs.at(0).arguments, QStringList{first});
    QCOMPARE(runs.at(1).arguments, QStringList{second});
    QCOMPARE(runs.at(2).arguments, QStringList{third});
    QCOMPARE(messages.containing(LOG, QStringLiteral("  analyzing: ")),
             (QStringList{"  analyzing: 00800", "  analyzing: 00801", "  analyzing: 00802"}));
    // Just the crashed call is reported, and its report carries what the tool wrote to the error
    // output.
    QCOMPARE(messages.containing(TOOLS, QStringLiteral("tsMuxeRAnalyser reported and error!")).size(), 1);
    QVERIFY(messages.containing(TOOLS, QStringLiteral("tsMuxeRAnalyser reported and error!"))
                .constFirst()
                .contains(QLatin1String("errData: broken disc")));

    // The crashed 00801 is left out. Four marks are shown as "Chapters: 3" here, a playlist
    // without marks as "Chapters: 1", and the language stays deu, where the audio test expects
    // ger. The 3MB come from the clip named in the File line, since the playlist itself does not
    // exist.
    QCOMPARE(analyser.value(QStringLiteral("SelectInfo")),
             QStringLiteral("00800.mpls - 00:40:00.000 - Video: 1920x1080p/H.264; Chapters: 3; Subtitle: 1; "
                            "vCount: 2; aCount: 2; Audio: deu/AC3, eng/DTS-HD; size: 3MB :*: "
                            "00802.mpls - 00:10:00.000 - Video: 720x576i/MPEG-2; Chapters: 1; Subtitle: 0; "
                            "vCount: 1; aCount: 1; Audio: eng/AC3; size: 0MB"));
    // The last playlist's own values.
    QCOMPARE(analyser.value(QStringLiteral("Length")), QStringLiteral("00:10:00.000"));
}

void TestTsMuxeRAnalyser::playlistModeWithoutAnyDescriptionFailsFakeTool()
{
    // Both calls exit with 0, one after useless output and one after none, so the failure has to
    // come from the missing descriptions and not from the exit code.
    FakeTool tool(QStringLiteral("tsMuxeR"), QStringLiteral("[match a.mpls]\ngarbage 4000\nexit 0\n"
                                                            "[default]\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    TsMuxeRAnalyser analyser;
    analyser.setToolPath(QStringLiteral("tsMuxeR"), tool.path());
    analyser.setMode(10);
    const TsRun run = runAnalyser(analyser, m_work.filePath(QStringLiteral("a.mpls")) + QStringLiteral(" :*: ")
                                              + m_work.filePath(QStringLiteral("b.mpls")));
    QCOMPARE(run.finishedCount, 1);
    QVERIFY(run.failed);
    // The second playlist is tried even though the first gave nothing.
    QCOMPARE(tool.invocations().size(), 2);
    QCOMPARE(analyser.value(QStringLiteral("SelectInfo")), QString());
}

void TestTsMuxeRAnalyser::failedAudioRunsEndOnceFakeTool_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("toolsMessagePart");
    // Only the hanging tool is meant to meet the time limit; the others get
    // one that a slow start of the tool on a loaded machine cannot reach.
    QTest::addColumn<int>("timeoutMs");
    // Status 1 is QProcess's crash exit, reported with -1 as the code. The printed line brings its
    // own "\n", which is why "\n\r\n" follows it in the message.
    QTest::newRow("crash") << "out Track ID:    4352\nerr dying\ncrash SEGV"
                           << "Error code: -1, status: 1\r\noutData: Track ID:    4352\n\r\nerrData: dying\n\r\n" << 5000;
    // Status 0 means that the tool ended by itself, so its real exit code 2 is shown.
    QTest::newRow("error exit") << "out Track ID:    4352\nexit 2" << "Error code: 2, status: 0" << 5000;
    // A tool stopped at the time limit is reported just like a crash.
    QTest::newRow("hang") << "out Track ID:    4352\nhang" << "Error code: -1, status: 1" << 300;
    // Exit code 0 without any output is a failure too. The empty text tells the test not to look
    // for a report of the tool's output.
    QTest::newRow("silent") << "exit 0" << "" << 5000;
}

void TestTsMuxeRAnalyser::failedAudioRunsEndOnceFakeTool()
{
    QFETCH(QString, scenario);
    QFETCH(QString, toolsMessagePart);
    QFETCH(int, timeoutMs);
    // The added line break ends the last command of the scenario, as the rows are written without
    // one.
    FakeTool tool(QStringLiteral("tsMuxeR"), scenario + QLatin1Char('\n'));
    VERIFY_FAKE_TOOL(tool);
    TsMuxeRAnalyser analyser;
    analyser.setToolPath(QStringLiteral("tsMuxeR"), tool.path());
    analyser.setAudioID(QStringLiteral("4352"));
    analyser.setTimeout(TestTimeouts::ms(timeoutMs));
    const MessageRecorder messages;
    const TsRun run = runAnalyser(analyser, m_work.filePath(QStringLiteral("movie.m2ts")));
    QCOMPARE(run.finishedCount, 1);
    QVERIFY(run.failed);
    QVERIFY(!analyser.failureReason().isEmpty());
    // Three of the four scenarios print the line of the wanted track before they fail, and still
    // no value may be left from it.
    QCOMPARE(analyser.value(QStringLiteral("audioID")), QString());
    QCOMPARE(analyser.value(QStringLiteral("Length")), QString());
    QVERIFY(!messages.texts(ERROR).isEmpty());
    // Without this check the silent run would need a report as well, since the count of 1 is
    // compared before the text.
    if (!toolsMessagePart.isEmpty()) {
        const QStringList reports = messages.containing(TOOLS, QStringLiteral("tsMuxeRAnalyser reported and error!"));
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.constFirst().contains(toolsMessagePart), qPrintable(reports.constFirst()));
    }
}

void TestTsMuxeRAnalyser::missingToolEndsTheRun()
{
    // No tool path is set here. Both modes have to end the run with one finished signal and one
    // error, or a caller waiting for the signal would hang. A new analyser for each mode keeps the
    // first result out of the second.
    for (int mode : {0, 10}) {
        TsMuxeRAnalyser analyser;
        analyser.setMode(mode);
        const MessageRecorder messages;
        const TsRun run = runAnalyser(analyser, m_work.filePath(QStringLiteral("a.mpls")));
        QCOMPARE(run.finishedCount, 1);
        QVERIFY(run.failed);
        QCOMPARE(messages.containing(ERROR, QStringLiteral("Couldn't find an absolute path for tsMuxer!")).size(), 1);
    }
    TsMuxeRAnalyser analyser;
    // A path that is set but leads nowhere gives a different error from no path at all.
    analyser.setToolPath(QStringLiteral("tsMuxeR"), m_work.filePath(QStringLiteral("nothing/tsMuxeR")));
    const MessageRecorder messages;
    QCOMPARE(runAnalyser(analyser, m_work.filePath(QStringLiteral("a.m2ts"))).finishedCount, 1);
    QCOMPARE(messages.containing(ERROR, QStringLiteral("TsMuxeRAnalyser: tsMuxeR does not exist at ")).size(), 1);
}

void TestTsMuxeRAnalyser::secondStartWhileRunningDoesNothingFakeTool()
{
    // The pause keeps the first run busy while the second start is made.
    FakeTool tool(QStringLiteral("tsMuxeR"), QStringLiteral("pause 200\nout Track ID:    1\nexit 0\n"));
    VERIFY_FAKE_TOOL(tool);
    TsMuxeRAnalyser analyser;
    analyser.setToolPath(QStringLiteral("tsMuxeR"), tool.path());
    // runAnalyser would wait for the end of the first run, so the spy and the start are written
    // out here.
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(m_work.filePath(QStringLiteral("a.m2ts")));
    // Created after the first start, so that only messages of the second one are recorded. They
    // are checked before the wait, which lets the first run go on and log again.
    const MessageRecorder messages;
    analyser.start(m_work.filePath(QStringLiteral("b.m2ts")));
    QCOMPARE(messages.texts(ERROR | INFO | LOG | TOOLS).size(), 0);
    // One signal and one call of the tool show that the second input was neither run nor queued.
    QCOMPARE(waitForFinished(finished), 1);
    QCOMPARE(tool.invocations().size(), 1);
}

QTEST_GUILESS_MAIN(TestTsMuxeRAnalyser)
#include "tst_tsmuxeranalyser.moc"
