/*
 * Checks the commands the muxing builders generate for audio, mostly by searching their text
 * without starting a tool. The information entry, the settings and the extraction of the mkvmerge
 * command come from helpers shared by the tests. One test goes further: it makes short clips, runs
 * the generated mkvmerge command on them and compares the muxed file with its source through
 * ffprobe.
 */
#include "calls/muxing/FFmpegMuxing.h"
#include "calls/muxing/MatroskaMuxing.h"
#include "calls/muxing/MatroskaTracks.h"
#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/tables/ResourceTables.h"
#include "core/helpers/PathHelpers.h"
#include "MuxInformationFixture.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Where the audio tracks of a muxed file start, and what their headers say:
// mkvmerge drops whatever a negative --sync moves before the start, so an
// audio file that starts before the video moves the other tracks later
// instead; an AAC track is SBR exactly when the analysis said so.
class TestAudioTrackTiming : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this slot by its name once before the first test function, so the tables are
    // loaded even when a single test is picked on the command line.
    void initTestCase() { loadResources(); } // the extension lists
    void leadIn_data();
    void leadIn();
    void muxCallMovesTheOtherTracks();
    void sbrSignalling_data();
    void sbrSignalling();
    void realMkvmergeKeepsEveryAudioFrame();
    void flacIntoMp4IsExperimentalForFFmpeg_data();
    void flacIntoMp4IsExperimentalForFFmpeg();
};

namespace {

// What the Matroska muxer reads of the video: 50 frames at 25 fps of x264.
QString timingInfoEntry()
{
    // 50 frames at 25 fps last 2 s, which matches the duration of 2 the tests pass to the mux
    // builders. The two have to be changed together.
    return muxInformation({{CallInfo::AspectRatio, QStringLiteral("1")},
                           {CallInfo::FrameCountAndRate, QStringLiteral("50/25")},
                           {CallInfo::ChapterSelection, QStringLiteral("0-0")},
                           {CallInfo::InterlacedOutput, QStringLiteral("false")},
                           {CallInfo::MkvmergeVersion, QStringLiteral("74.0.0")},
                           {CallInfo::InterlacedAvc, QStringLiteral("false")},
                           {CallInfo::Encoder, QStringLiteral("x264Model")}});
}

// The default folders serve tests that just read the command. A test that runs it has to pass real
// folders.
MiscModelJobElement misc(const QString &temp = QStringLiteral("/t"), const QString &out = QStringLiteral("/o"))
{
    MiscModelJobElement element;
    element.defaultTempPath = temp;
    element.outputDir = out;
    return element;
}

// The mkvmerge call of a list, without its clean-up part, with a job's file
// id in place of the placeholder; the files of its GENERATE records are
// written where the job would write them.
QString mkvmergeCall(const QStringList &calls, bool writeGenerated = false)
{
    QString mkvmerge;
    // Takes a copy of each entry, because the placeholder is replaced in it. The replacement comes
    // before the entry is examined, so a generated file gets the same name on disk as in the
    // mkvmerge command that reads it.
    for (QString call : calls) {
        call.replace(QStringLiteral("_JOBID"), QStringLiteral("_P__01"));
        if (call.startsWith(QLatin1String("mkvmerge"))) {
            // Splitting outside quotes keeps a separator inside a quoted path from cutting the
            // command short. The first part is the command; the clean-up behind it is dropped, so
            // the inputs remain after a run.
            mkvmerge = CommandText::splitOutsideQuotes(call, CommandText::listSeparator()).first();
        } else if (writeGenerated && call.startsWith(QLatin1String("GENERATE"))) {
            // Field 0 is the action, field 1 the file and the rest its lines: with "a" and "b" as
            // fields 2 and 3 the file holds "a", CR LF, "b".
            const QStringList fields = call.split(CommandText::fieldSeparator());
            QFile file(fields.value(1));
            // A file that can't be written gives an empty result, the same as a list without an
            // mkvmerge entry, so callers have to check for an empty string before they use the
            // command.
            if (!file.open(QIODevice::WriteOnly))
                return QString();
            file.write(fields.mid(2).join(QStringLiteral("\r\n")).toUtf8());
        }
    }
    return mkvmerge;
}

} // namespace

void TestAudioTrackTiming::leadIn_data()
{
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<int>("leadIn");

    QTest::newRow("no delays") << QStringList{"/t/a.aac", "/t/b.ac3"} << 0;
    QTest::newRow("later audio moves nothing") << QStringList{"/t/a_DELAY_40ms_1.ac3"} << 0;
    // An AAC frame has 1024 samples; at 8000 Hz that is 0.128 s, hence the 128 ms. The lead-in is
    // the positive amount by which the other tracks move.
    QTest::newRow("AAC priming at 8 kHz") << QStringList{"/t/iId_1_aid_0_DELAY_-128ms_01.aac"} << 128;
    // Of -21, -120 and 300 the lowest counts, which gives 120. The entries also mix prefixes,
    // quotes, a title part and both spellings of the delay, with spaces and with underscores.
    QTest::newRow("the earliest of several")
        << QStringList{"DEFAULT:/t/a_DELAY_-21ms_1.aac ### Audio;Main;eng", "KEEP:\"/t/b DELAY -120ms.ac3\"",
                       "/t/c_DELAY_300ms_2.mp3"}
        << 120;
    // Only the file name may supply a delay; reading the whole path would give 500 here.
    QTest::newRow("a folder named like a delay is no delay") << QStringList{"/t/DELAY_-500ms/a.aac"} << 0;
}

void TestAudioTrackTiming::leadIn()
{
    QFETCH(QStringList, audio);
    QFETCH(int, leadIn);
    QCOMPARE(mkvAudioLeadIn(audio), leadIn);
}

void TestAudioTrackTiming::muxCallMovesTheOtherTracks()
{
    // Created before the call is generated, so that messages raised meanwhile can be shown if no
    // command comes out.
    MessageRecorder messages;
    // The earliest file starts at -128 ms, so the lead-in is 128 and is added to every track:
    // video 0 + 128 = 128, first audio -128 + 128 = 0, second 40 + 128 = 168, third -128 + 128 = 0
    // with its stretch.
    const QString call = mkvmergeCall(generateMkvMuxCall(
        {timingInfoEntry(), QStringLiteral("/t/v.264")},
        {QStringLiteral("/t/a_DELAY_-128ms_1.aac"), QStringLiteral("/t/b_DELAY_40ms_2.ac3"),
         QStringLiteral("/t/c_DELAY_-128ms__VdxMkvStretch_25-24V_3.ac3")},
        {}, QString(), QString(), QString(), QStringLiteral("/o/film.mkv"), misc(), 2));
    QVERIFY2(!call.isEmpty(), qPrintable(messages.texts().join('\n')));
    // Matching both options in one piece ties the shift to the video, since a bare "--sync 0:128"
    // could belong to an audio file.
    QVERIFY2(call.contains(QLatin1String(" --sync 0:128 --default-duration 0:25fps")), qPrintable(call));
    // No audio file moves before the start: the earliest starts with the
    // video's lead-in, the others keep their distance to it.
    QVERIFY2(!call.contains(QLatin1String("--sync 0:-")), qPrintable(call));
    QVERIFY2(call.contains(QLatin1String("--sync 0:168 ")), qPrintable(call));
    // The shift is zero, yet the option has to stay, because it also carries the stretch: "25-24"
    // in the file name becomes 24/25.
    QVERIFY2(call.contains(QLatin1String("--sync 0:0,24/25 ")), qPrintable(call));
    // One each for the video, the second and the third audio file. The first audio file ends up at
    // 0 without a stretch and needs no option.
    QCOMPARE(call.count(QLatin1String("--sync")), 3);
}

void TestAudioTrackTiming::sbrSignalling_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("option"); // empty: no --aac-is-sbr at all

    QTest::newRow("AAC-LC from ADTS") << "/t/a.aac" << " --aac-is-sbr 0:0";
    // Same file name as in the row before; the prefix alone turns 0:0 into 0:1.
    QTest::newRow("HE-AAC by the analysis") << "HE-AAC:/t/a.aac" << " --aac-is-sbr 0:1";
    QTest::newRow("the user's m4a") << "KEEP:/home/u/a.m4a" << " --aac-is-sbr 0:0";
    QTest::newRow("AC-3 knows no SBR") << "/t/a.ac3" << "";
    // No option may appear here, not even 0:0.
    QTest::newRow("Matroska audio keeps its own header") << "/t/a.mka" << "";
}

void TestAudioTrackTiming::sbrSignalling()
{
    QFETCH(QString, audio);
    QFETCH(QString, option);
    QString call;
    QStringList cleanUp;
    const MiscModelJobElement element = misc();
    // The command part is written into call, which starts empty, so whatever is found below comes
    // from this one audio entry.
    QVERIFY(generateMkvAudioPart({audio}, {}, cleanUp, false, call, false, element));
    // The empty case needs its own branch: an empty option plus the blank would be found in nearly
    // any command. Otherwise the option must appear exactly once, and the blank behind it keeps
    // "0:1" from matching a longer number.
    if (option.isEmpty())
        QVERIFY2(!call.contains(QLatin1String("--aac-is-sbr")), qPrintable(call));
    else
        QVERIFY2(call.contains(option + QLatin1Char(' ')) && call.count(QLatin1String("--aac-is-sbr")) == 1,
                 qPrintable(call));
}

// 8 kHz mono AAC-LC as mkvextract gives it (ADTS, its priming frame in front,
// 128 ms before the video): mkvmerge muxes it with the generated call; the
// result says 8 kHz mono, and its first audio frame lies 128 ms before the
// first video frame, as in the input.
void TestAudioTrackTiming::realMkvmergeKeepsEveryAudioFrame()
{
    REQUIRE_TOOLS("mkvmerge", "ffprobe");
    // 2 s at 25 fps make the 50 frames that timingInfoEntry() declares.
    const QString video = TestMedia::makeClip(
        QStringLiteral("timing.264"), {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                       QStringLiteral("testsrc2=size=160x120:rate=25:duration=2"), QStringLiteral("-c:v"),
                                       QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast")});
    const QString adts = TestMedia::makeClip(
        QStringLiteral("timing.aac"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=sample_rate=8000:duration=2"), QStringLiteral("-c:a"), QStringLiteral("aac"),
         QStringLiteral("-f"), QStringLiteral("adts")});
    QVERIFY(!video.isEmpty() && !adts.isEmpty());
    QTemporaryDir work;
    // ADTS holds no timestamps, so the start at -128 ms is known from the file name alone. The
    // clip is therefore copied under a name that states it.
    const QString audio = work.filePath(QStringLiteral("iId_1_aid_0_DELAY_-128ms_01.aac"));
    const QString h264 = work.filePath(QStringLiteral("film_03.264"));
    QVERIFY(QFile::copy(adts, audio) && QFile::copy(video, h264));
    const QString output = work.filePath(QStringLiteral("film.mkv"));
    // Here the generated files are written as well, because mkvmerge really runs and would look
    // for them. Both folders lie in the temporary directory, which is removed at the end of the
    // test.
    const QString call = mkvmergeCall(generateMkvMuxCall({timingInfoEntry(), quotePath(h264)}, {quotePath(audio)}, {},
                                                         QString(), QString(), QString(), output,
                                                         misc(work.path(), work.path()), 2),
                                      true);
    QVERIFY(!call.isEmpty());
    const CommandRun::Result run = CommandRun::run(call, work.path());
    QVERIFY2(run.succeeded(), qPrintable(call + '\n' + run.standardOutput));

    const QJsonObject probe = TestMedia::probe(output);
    const QJsonArray streams = probe.value(QStringLiteral("streams")).toArray();
    QCOMPARE(streams.size(), 2);
    QJsonObject videoStream;
    QJsonObject audioStream;
    for (const QJsonValue &stream : streams) {
        // With exactly two streams, checked above, the one that isn't video must be the audio,
        // whatever their order in the file.
        if (stream.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String("video"))
            videoStream = stream.toObject();
        else
            audioStream = stream.toObject();
    }
    QCOMPARE(audioStream.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("8000"));
    QCOMPARE(audioStream.value(QStringLiteral("channels")).toInt(), 1);
    // ffprobe gives start times as texts in seconds. With the audio at 0 and the video moved to
    // 0.128 the difference is 0.128. The 2 ms of tolerance leave room for Matroska's usual
    // millisecond timestamps.
    const double lead = videoStream.value(QStringLiteral("start_time")).toString().toDouble()
                        - audioStream.value(QStringLiteral("start_time")).toString().toDouble();
    QVERIFY2(qAbs(lead - 0.128) < 0.002, qPrintable(QString::number(lead)));
    // Every frame of the file is there: 2 s plus the priming frame.
    QProcess count;
    // The muxed file also contains video, so the count is limited to audio; the ADTS source has a
    // single stream and needs no selection. "csv=p=0" leaves the bare number, which allows
    // comparing the two outputs as text.
    count.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                            QStringLiteral("a"), QStringLiteral("-count_packets"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=nb_read_packets"), QStringLiteral("-of"),
                                            QStringLiteral("csv=p=0"), output});
    QVERIFY(count.waitForFinished(TestTimeouts::ms(30000)));
    QProcess source;
    source.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
                                             QStringLiteral("-show_entries"), QStringLiteral("stream=nb_read_packets"),
                                             QStringLiteral("-of"), QStringLiteral("csv=p=0"), adts});
    QVERIFY(source.waitForFinished(TestTimeouts::ms(30000)));
    QCOMPARE(count.readAllStandardOutput().trimmed(), source.readAllStandardOutput().trimmed());
}

void TestAudioTrackTiming::flacIntoMp4IsExperimentalForFFmpeg_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("experimental");

    QTest::newRow("FLAC into mp4") << "/t/a.flac" << "/o/film.mp4" << true;
    QTest::newRow("Opus into mp4") << "/t/a.opus" << "/o/film.mp4" << false;
    // Together with the Opus row this shows that neither FLAC nor mp4 alone calls for the option,
    // only the two combined.
    QTest::newRow("FLAC into avi") << "/t/a.flac" << "/o/film.avi" << false;
}

void TestAudioTrackTiming::flacIntoMp4IsExperimentalForFFmpeg()
{
    QFETCH(QString, audio);
    QFETCH(QString, output);
    QFETCH(bool, experimental);
    const QStringList calls = generateFFmpegMuxCall({timingInfoEntry(), QStringLiteral("/t/v.264")}, {audio}, QString(),
                                                    QString(), QString(), output, misc(), 2);
    QString call;
    // Keeps the whole entry, with anything that follows the command, which is enough for a text
    // search.
    for (const QString &entry : calls) {
        if (entry.startsWith(QLatin1String("ffmpeg")))
            call = entry;
    }
    // Has to come before the next check: an empty string lacks the option too, so the rows that
    // expect none would pass without any ffmpeg call.
    QVERIFY(!call.isEmpty());
    // Comparing with the expected flag tests both directions, present when wanted and absent
    // otherwise.
    QVERIFY2(call.contains(QLatin1String(" -strict experimental ")) == experimental, qPrintable(call));
}

// Supplies a main() with a QCoreApplication, so no display is needed. The .moc file is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestAudioTrackTiming)
#include "tst_audiotracktiming.moc"
