/*
 * Runs the packet-list reader, the time code grabber and the ffmpeg analyser against fixed texts
 * and against small clips made on the spot. Fixed packet lists and generated frame times pin down
 * the exact conversions, while the clip tests drive the real tools and wait for the finished
 * signal of the run. In those tests the tools are required first, the clip is made next, and the
 * signal spy is attached before the run starts. Files derived from the clips go to one temporary
 * folder that the tests share.
 */
#include "input/AnalyserTestKit.h"

#include "core/helpers/FrameRates.h"
#include "core/helpers/TextHelpers.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/TimeCodeConversion.h"
#include "input/analysers/TimeCodeGrabber.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// What the analysis learns of phone and camera files with the real ffmpeg
// and mkvmerge: the frame times of a variable-rate stream in any container
// (ffmpeg lists the packets; the times come out in showing order), and the
// turn a track asks for when shown (a Matroska roll or an mp4 display
// matrix), as clockwise degrees.
class TestVfrAndTurns : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test pairs these by name: the slot ending in _data fills the table, then the slot without
    // the suffix runs once for each row. Renaming one without the other leaves the test without
    // its rows.
    void packetListGivesShowingTimes_data();
    void packetListGivesShowingTimes();
    void realFfmpegGivesFrameTimesOfAnyContainer_data();
    void realFfmpegGivesFrameTimesOfAnyContainer();
    void topRateOfFrameTimes_data();
    void topRateOfFrameTimes();
    void streamNumberMustBeANumber();
    void realFfmpegReportsTheTurn_data();
    void realFfmpegReportsTheTurn();

private:
    // Shared by the test functions for output folders and remuxed files, so names in it have to
    // differ between tests. The folder is removed together with the test object.
    QTemporaryDir m_work;
};

namespace {

// Gives an empty path when the tool is not on the search path, which is why the tests call
// REQUIRE_TOOLS before they use the result.
QString turnsTool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// 1 s at 25 fps, then 1 s at 60 fps, in one H.264 stream with B-frames,
// so packets come in decoding order.
QString vfrClip(const QString &extension)
{
    // The clip has 25 + 60 = 85 frames. Passing the frames through as vfr keeps their own times; a
    // constant output rate would duplicate or drop frames and remove the change of rate that the
    // tests look for.
    return TestMedia::makeClip(QStringLiteral("vfr.") + extension,
                               {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                                "testsrc2=size=160x120:rate=60:duration=1", "-filter_complex",
                                "[0:v][1:v]concat=n=2:v=1:a=0[v]", "-map", "[v]", "-fps_mode", "vfr", "-c:v",
                                "libx264", "-preset", "veryfast", "-bf", "2"});
}

// True when mkvmerge ended by itself with code 0 or 1. Code 1 means that the file was written with
// warnings, 2 is an error. The exit status is checked first because the exit code of a crashed
// process means nothing.
bool runMkvmerge(const QStringList &arguments)
{
    QProcess process;
    process.start(turnsTool("mkvmerge"), arguments);
    return process.waitForFinished(TestTimeouts::ms(30000)) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() <= 1;
}

} // namespace

// A failure here keeps Qt Test from running the other test functions, so they can rely on the
// temporary folder being there.
void TestVfrAndTurns::initTestCase()
{
    loadResources();
    QVERIFY(m_work.isValid());
}

void TestVfrAndTurns::packetListGivesShowingTimes_data()
{
    QTest::addColumn<QString>("packets");
    QTest::addColumn<QString>("expected");
    const QString header = QStringLiteral("#software: Lavf59.27.100\n#tb 0: 1/1000000\n#media_type 0: video\n");
    // The third column is the presentation time: 0, 160000, 80000, 40000 and 120000 microseconds,
    // which sort to 0, 40, 80, 120 and 160 ms. The second column, the decoding time, starts at
    // -80000 and must not leak into the result. Lines with and without the trailing flags field
    // both count.
    QTest::newRow("decoding order to showing order")
        << header + "0,     -80000,          0,    40000,     5173, 0x3f79ae3a\n"
                    "0,     -40000,     160000,    40000,     2477, 0x9870d926, F=0x0\n"
                    "0,          0,      80000,    40000,     1399, 0xb1a4b4e9, F=0x0\n"
                    "0,      40000,      40000,    40000,      987, 0x5692f8c8, F=0x0\n"
                    "0,      80000,     120000,    40000,     1002, 0x5281f49b, F=0x0\n"
        << "# timecode format v2\n0\n40\n80\n120\n160";
    // 3003 ticks are 33.37 ms, 6006 are 66.73 and 9009 are 100.1. Cutting off the fraction would
    // give 66 for the second, so the row tells rounding from truncation. It also shows that times
    // are not moved to start at 0.
    QTest::newRow("90 kHz ticks, rounded to milliseconds")
        << "#tb 0: 1/90000\n0, 0, 3003, 3003, 10, 0x1\n0, 3003, 6006, 3003, 10, 0x1\n0, 6006, 9009, 3003, 10, 0x1\n"
        << "# timecode format v2\n33\n67\n100";
    // The smallest 64-bit number is ffmpeg's mark for a time that is not set. The second packet
    // therefore takes its decoding time, 40, instead of sorting to the front with a huge negative
    // time.
    QTest::newRow("a packet without presentation time is shown when decoded")
        << "#tb 0: 1/1000\n0, 0, 0, 40, 10, 0x1\n0, 40, -9223372036854775808, 40, 10, 0x1\n0, 80, 80, 40, 10, 0x1\n"
        << "# timecode format v2\n0\n40\n80";
    // Ticks cannot be turned into milliseconds without a time base. This row and the two after it
    // expect an empty text, not a version line without times, so a caller can tell that nothing
    // was found.
    QTest::newRow("no time base") << "0, 0, 0, 40, 10, 0x1\n" << QString();
    QTest::newRow("no packets") << header << QString();
    QTest::newRow("nothing") << QString() << QString();
}

void TestVfrAndTurns::packetListGivesShowingTimes()
{
    QFETCH(QString, packets);
    QFETCH(QString, expected);
    QCOMPARE(timecodesFromPacketList(packets), expected);
}

void TestVfrAndTurns::realFfmpegGivesFrameTimesOfAnyContainer_data()
{
    QTest::addColumn<QString>("extension");
    QTest::newRow("mp4") << "mp4";
    QTest::newRow("mov") << "mov";
    QTest::newRow("ts") << "ts";
    QTest::newRow("mkv") << "mkv";
}

void TestVfrAndTurns::realFfmpegGivesFrameTimesOfAnyContainer()
{
    QFETCH(QString, extension);
    REQUIRE_TOOLS("ffmpeg");
    const QString clip = vfrClip(extension);
    QVERIFY(!clip.isEmpty());
    // One new folder per container, empty before the run, so that the listing at the end shows
    // just what the grabber left behind.
    const QString folder = m_work.filePath(extension);
    QVERIFY(QDir().mkpath(folder));

    TimeCodeGrabber grabber(nullptr, turnsTool("ffmpeg"));
    grabber.setReadsAnyContainer(true);
    // The spy has to be connected before the run starts; a signal emitted earlier would go
    // unrecorded and the wait would run into its timeout.
    QSignalSpy finished(&grabber, &TimeCodeGrabber::finished);
    grabber.grabTimeCodes(clip, QStringLiteral("video-1"), QString(), folder);
    QCOMPARE(waitForFinished(finished), 1);
    // The first argument of the signal carries the error text; empty means that the run succeeded.
    QCOMPARE(finished.constFirst().constFirst().toString(), QString());

    const QStringList lines = grabber.timeCodesText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("# timecode format v2"));
    // The header and one time per frame: 25 and 60 frames.
    QCOMPARE(grabber.timeCodeCount(), 86);
    QVector<qint64> times;
    // Starts at 1 to skip the version line.
    for (int i = 1; i < lines.size(); ++i)
        times << lines.at(i).toLongLong();
    // Strictly rising times rule out both packets left in decoding order and two frames sharing
    // one time.
    for (int i = 1; i < times.size(); ++i)
        QVERIFY2(times.at(i) > times.at(i - 1), qPrintable(lines.join(QLatin1Char(' '))));
    // 40 ms between the first frames, about 17 between the last, 1 s apart.
    QCOMPARE(times.at(1) - times.at(0), 40);
    // A frame at 60 fps lasts 16.67 ms, so in whole milliseconds the gap is 16 or 17.
    QVERIFY(qAbs(times.last() - times.at(times.size() - 2) - 17) <= 1);
    // Index 25 is the first frame of the 60 fps part, after 25 frames of 40 ms.
    QVERIFY(qAbs(times.at(25) - times.at(0) - 1000) <= 1);
    QVERIFY(isVfrTimecodes(grabber.timeCodesText()));
    // A constant rate that drops none of them: 60 fps over the 2 s.
    QCOMPARE(topFrameRate(grabber.timeCodesText()), 60.0);
    // The last frame starts at about 1.983 s; the span reaches 2 s only because the time that this
    // frame is shown is counted too.
    QVERIFY(qAbs(timecodesSpan(grabber.timeCodesText()) - 2.0) < 0.02);
    // The run's folder is gone with the packet list.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

namespace {

// A version 2 text of frames at the given durations in milliseconds, from 0.
QString framesLasting(const QList<QPair<int, double>> &runs)
{
    QString text = QStringLiteral("# timecode format v2");
    // The sum stays unrounded and only the printed value is rounded, so errors don't add up.
    // Frames of 16.67 ms come out as 0, 17, 33, 50; adding a rounded 17 each time would stretch 60
    // frames from 1000 to 1020 ms.
    double time = 0;
    for (const auto &run : runs) {
        for (int i = 0; i < run.first; ++i) {
            text += QLatin1Char('\n') + QString::number(qint64(std::floor(time + 0.5)));
            time += run.second;
        }
    }
    return text;
}

} // namespace

void TestVfrAndTurns::topRateOfFrameTimes_data()
{
    QTest::addColumn<QString>("timecodes");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("span");
    QTest::newRow("camera switching 25 to 60 fps")
        << framesLasting({{25, 40}, {60, 1000.0 / 60}}) << 60.0 << 2.0;
    QTest::newRow("phone dropping 30 to 15 fps") << framesLasting({{30, 1000.0 / 30}, {15, 1000.0 / 15}}) << 30.0
                                                 << 2.0;
    // The rate must not be taken for 30 fps. The last of the 60 frames starts at 59 * 33.367 =
    // 1969 ms, where 30 fps would give 1967, so the two differ by just 2 ms over the whole text.
    QTest::newRow("NTSC in whole milliseconds")
        << framesLasting({{60, 1001.0 / 30}}) << 30000.0 / 1001 << 60 * 1.001 / 30;
    // Frames only where the screen changed: every third frame of 30 fps,
    // and a burst of every frame.
    QTest::newRow("screen recording")
        << framesLasting({{10, 100}, {16, 1000.0 / 30}, {10, 100}}) << 30.0 << 10 * 0.1 + 16 / 30.0 + 10 * 0.1;
    // The gaps around 115 are 35 and 45 ms. Taking the shortest gap as the rate would give 28.57
    // fps. The span is the last time, 440, plus one more frame of 40 ms.
    QTest::newRow("a frame shown a little early is no faster rate")
        << QStringLiteral("# timecode format v2\n0\n40\n80\n115\n160\n200\n240\n280\n320\n360\n400\n440")
        << 25.0 << 0.48;
    // 1000 / 133 is 7.518797, and the check allows a difference of only 1e-6, so the expected
    // value fixes a result rounded to three decimals.
    QTest::newRow("no common rate") << framesLasting({{10, 133}, {5, 266}}) << 7.519 << 10 * 0.133 + 5 * 0.266;
    // A single gap is too little for a rate, which is then 0, but the span still counts both
    // frames: 40 + 40 ms.
    QTest::newRow("two frames") << QStringLiteral("# timecode format v2\n0\n40") << 0.0 << 0.08;
    QTest::newRow("no times") << QStringLiteral("# timecode format v2") << 0.0 << 0.0;
}

void TestVfrAndTurns::topRateOfFrameTimes()
{
    QFETCH(QString, timecodes);
    QFETCH(double, rate);
    QFETCH(double, span);
    QVERIFY2(qAbs(topFrameRate(timecodes) - rate) < 1e-6,
             qPrintable(QString::number(topFrameRate(timecodes), 'f', 6)));
    // Whole milliseconds: the span is off by up to one.
    QVERIFY2(qAbs(timecodesSpan(timecodes) - span) <= 0.0015, qPrintable(QString::number(timecodesSpan(timecodes))));
}

void TestVfrAndTurns::streamNumberMustBeANumber()
{
    REQUIRE_TOOLS("ffmpeg");
    const QString clip = vfrClip(QStringLiteral("mp4"));
    QVERIFY(!clip.isEmpty());
    TimeCodeGrabber grabber(nullptr, turnsTool("ffmpeg"));
    grabber.setReadsAnyContainer(true);
    QSignalSpy finished(&grabber, &TimeCodeGrabber::finished);
    // The third argument is the stream number. An empty one is accepted, as the container test
    // shows, but "0 -f" is refused although it begins with a digit: the whole text has to be a
    // number.
    grabber.grabTimeCodes(clip, QStringLiteral("video-1"), QStringLiteral("0 -f"), m_work.path());
    // The refusal arrives through the finished signal as well, so a caller waiting for the end of
    // a run is not left hanging.
    QCOMPARE(waitForFinished(finished), 1);
    QVERIFY(finished.constFirst().constFirst().toString().contains(QLatin1String("no usable stream number")));
    QCOMPARE(grabber.timeCodeCount(), 0);
}

void TestVfrAndTurns::realFfmpegReportsTheTurn_data()
{
    QTest::addColumn<QString>("roll"); // Matroska's roll, counter-clockwise; empty: none
    QTest::addColumn<bool>("mp4");     // the same track copied into mp4 by ffmpeg
    QTest::addColumn<QString>("turn"); // clockwise; empty: shown as stored
    // The expected turn is the roll with its direction reversed, brought into 0 to 359: a roll of
    // 90 gives 360 - 90 = 270, -90 gives 90, and 180 stays 180.
    QTest::newRow("none") << QString() << false << QString();
    QTest::newRow("roll 90") << "90" << false << "270";
    QTest::newRow("roll -90, as phones are held") << "-90" << false << "90";
    QTest::newRow("roll 180") << "180" << false << "180";
    QTest::newRow("display matrix of a phone") << "-90" << true << "90";
    QTest::newRow("display matrix the other way") << "90" << true << "270";
}

void TestVfrAndTurns::realFfmpegReportsTheTurn()
{
    QFETCH(QString, roll);
    QFETCH(bool, mp4);
    QFETCH(QString, turn);
    REQUIRE_TOOLS("ffmpeg", "mkvmerge");
    // Audio first, so the video's side data follows another stream's lines.
    const QString stored = TestMedia::makeClip(
        QStringLiteral("stored.mkv"), {"-f", "lavfi", "-i", "sine=duration=1", "-f", "lavfi", "-i",
                                       "testsrc2=size=160x120:rate=25:duration=1", "-map", "0:a", "-map", "1:v",
                                       "-c:a", "aac", "-c:v", "libx264", "-preset", "ultrafast"});
    QVERIFY(!stored.isEmpty());
    // The clip passes through up to two steps, each reading the result of the one before: the
    // stored file, a Matroska copy with the roll, then an mp4 copy of that.
    QString clip = stored;
    if (!roll.isEmpty()) {
        clip = m_work.filePath(QStringLiteral("turned %1.mkv").arg(roll));
        // The leading 1 is mkvmerge's track number of the video, since the audio was mapped first
        // as track 0.
        QVERIFY(runMkvmerge({QStringLiteral("-q"), QStringLiteral("-o"), clip, QStringLiteral("--projection-pose-roll"),
                             QStringLiteral("1:") + roll, stored}));
    }
    if (mp4) {
        const QString copy = m_work.filePath(QStringLiteral("turned %1.mp4").arg(roll));
        QProcess ffmpeg;
        // Copying the streams matters here: re-encoding would let ffmpeg turn the pictures
        // themselves, and no display matrix would be left to report.
        ffmpeg.start(turnsTool("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                           QStringLiteral("-i"), clip, QStringLiteral("-c"), QStringLiteral("copy"), copy});
        QVERIFY(ffmpeg.waitForFinished(TestTimeouts::ms(30000)) && ffmpeg.exitCode() == 0);
        clip = copy;
    }

    FfmpegAnalyser analyser;
    analyser.setToolPath(QStringLiteral("ffmpeg"), turnsTool("ffmpeg"));
    analyser.setMode(3);
    QSignalSpy finished(&analyser, &Analyser::finished);
    analyser.start(clip);
    QCOMPARE(waitForFinished(finished), 1);
    QVERIFY(!analyser.runFailed());
    // The mp4 muxer puts the video first.
    const QString id = mp4 ? QStringLiteral("0") : QStringLiteral("1");
    // The key is the stream's number within the whole file, the value its number among the video
    // streams. Only the key changes with the container.
    QCOMPARE(analyser.videoIndexMapping(), (QHash<QString, QString>{{id, QStringLiteral("0")}}));
    const QHash<QString, QString> expected =
        turn.isEmpty() ? QHash<QString, QString>() : QHash<QString, QString>{{id, turn}};
    // A video shown as stored has no entry at all, rather than one with 0 degrees.
    QCOMPARE(analyser.videoRotations(), expected);
}

QTEST_MAIN(TestVfrAndTurns)
#include "tst_vfrandturns.moc"
