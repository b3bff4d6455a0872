/*
 * Checks the cleaning of timecode texts and their conversion to v2, the change of clock times to
 * seconds, and the verdict on whether sampled frame times vary. QtTest calls each _data slot to
 * fill a table, then the slot of the same name once per row, where QFETCH reads the columns back
 * by name and type. The text functions change their QString in place, so the tests compare that
 * same string afterwards, along with the LOG messages of a MessageRecorder created before the
 * call. Apart from one run of the real mkvextract, the input is built in memory.
 */
#include "input/AnalyserTestKit.h"

#include "core/helpers/FrameRates.h"
#include "input/analysers/FrameTimeSampler.h"
#include "input/analysers/TimeCodeConversion.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTime>
#include <QtTest>

class TestTimecodes : public QObject
{
    Q_OBJECT
private slots:
    void cleaning_data();
    void cleaning();
    void conversion_data();
    void conversion();
    void realMkvextractOutputIsAccepted();
    void clockTimes_data();
    void clockTimes();
    void sampledRunsTellAVaryingRate_data();
    void sampledRunsTellAVaryingRate();
    void samplePlaces_data();
    void samplePlaces();
};

void TestTimecodes::cleaning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("logs");
    // A semicolon splits a line just as a line break does, so "0;40" becomes two times. Blanks
    // around a time, the CR and the comment line all go.
    QTest::newRow("v2 lines") << "# timecode format v2\r\n0;40\r\n  80  \n# comment\n120\n\n"
                              << "# timecode format v2\n0\n40\n80\n120" << QStringList{};
    // Dropping a last comment leaves the line break before it, so this result ends in "40\n",
    // while the row above ends without a break.
    QTest::newRow("comment at the end") << "# timecode format v2\n0\n40\n# end"
                                        << "# timecode format v2\n0\n40\n" << QStringList{};
    QTest::newRow("empty lines stay") << "# timecode format v1\nassume 25\n\n0,9,30"
                                      << "# timecode format v1\nassume 25\n\n0,9,30" << QStringList{};
    QTest::newRow("mkvextract header") << "# timestamp format v2\n0\n33\n"
                                       << "# timecode format v2\n0\n33" << QStringList{};
    // The header has to begin at the very first character: one blank before it makes the whole
    // text invalid, which empties it and logs one message.
    QTest::newRow("blank before header") << " # timecode format v2\n0" << QString()
                                         << QStringList{"Invalid timecode file!"};
    QTest::newRow("no header") << "0\n40\n80" << QString() << QStringList{"Invalid timecode file!"};
}

void TestTimecodes::cleaning()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QStringList, logs);
    MessageRecorder messages;
    cleanTimecodeText(text);
    QCOMPARE(text, expected);
    QCOMPARE(messages.texts(LOG), logs);
}

void TestTimecodes::conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("logs");
    // The converter lists when each frame ends, not when it starts: 1000 / 25 = 40 ms per frame
    // gives 40, 80, 120, with no leading 0.
    QTest::newRow("assume 25") << "# timecode format v1\nassume 25" << 3 << "# timecode format v2\n40\n80\n120"
                               << QStringList{};
    // Without an assume line the rate is 25, hence 40 ms again.
    QTest::newRow("no assume line") << "# timecode format v1\n" << 2 << "# timecode format v2\n40\n80"
                                    << QStringList{};
    // One frame lasts 1000 / 29.970 = 33.367 ms. The sum is kept exact and cut only for output:
    // 66.73 is written as 66, and 100.10 as 100. Adding already cut values would give 99 for the
    // third frame.
    QTest::newRow("NTSC sums are truncated") << "# timecode format v1\nassume 29.970" << 4
                                             << "# timecode format v2\n33\n66\n100\n133" << QStringList{};
    // Neither a zero nor a word replaces the rate of 25, and neither is logged.
    QTest::newRow("assume 0 and a word") << "# timecode format v1\nassume 0\nassume fast" << 1
                                         << "# timecode format v2\n40" << QStringList{};
    // Frames count from 0 and both ends of a range belong to it. Frames 0 and 1 take 40 ms each, 2
    // and 3 take 20 ms, and 4 and 5 fall back to 40 ms.
    QTest::newRow("range with gap and rest") << "# timecode format v1\nassume 25\n2,3,50 # film\n" << 6
                                             << "# timecode format v2\n40\n80\n100\n120\n160\n200" << QStringList{};
    // Frame 1 is in both ranges and keeps the rate of the first: 20, 40. The second range then
    // covers frame 2 alone with 10 ms, giving 50, and frame 3 takes the assumed 40 ms.
    QTest::newRow("overlapping ranges") << "# timecode format v1\nassume 25\n0,1,50\n1,2,100" << 4
                                        << "# timecode format v2\n20\n40\n50\n90" << QStringList{};
    QTest::newRow("range beyond the frame count") << "# timecode format v1\n0,99,50" << 3
                                                  << "# timecode format v2\n20\n40\n60" << QStringList{};
    // The frame count has no say for v2 text: five frames are asked for, and the two times stay
    // two.
    QTest::newRow("v2 is only cleaned") << "# timecode format v2;0;40" << 5 << "# timecode format v2\n0\n40"
                                        << QStringList{};
    // A bad range line stops the conversion but not the cleaning: the v1 text stays as it is and
    // the line is logged.
    QTest::newRow("two fields") << "# timecode format v1\nassume 25\n0,10" << 3
                                << "# timecode format v1\nassume 25\n0,10" << QStringList{"invalid format: 0,10"};
    QTest::newRow("zero rate range") << "# timecode format v1\n0,10,0" << 3 << "# timecode format v1\n0,10,0"
                                     << QStringList{"invalid format: 0,10,0"};
    // Cleaning empties the text and logs first, and the conversion then logs that what is left is
    // not v1.
    QTest::newRow("invalid text") << "frames" << 3 << QString()
                                  << QStringList{"Invalid timecode file!", "Input timecodeInfo is not v1!"};
    QTest::newRow("no frames") << "# timecode format v1\nassume 25" << 0 << QString() << QStringList{};
}

void TestTimecodes::conversion()
{
    QFETCH(QString, text);
    QFETCH(int, frames);
    QFETCH(QString, expected);
    QFETCH(QStringList, logs);
    MessageRecorder messages;
    convertTimecodesV1toV2(text, frames);
    QCOMPARE(text, expected);
    QCOMPARE(messages.texts(LOG), logs);
}

void TestTimecodes::realMkvextractOutputIsAccepted()
{
    const QString mkvextract = QStandardPaths::findExecutable(QStringLiteral("mkvextract"));
    REQUIRE_TOOLS("mkvextract");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("times.txt"));
    QProcess process;
    process.start(mkvextract, {clip, QStringLiteral("timestamps_v2"), QStringLiteral("0:") + target});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    // Taken before the conversion, which overwrites text. trimmed() removes the last line break,
    // which would otherwise add an empty entry, and mid(1) skips the header.
    const QStringList times = text.trimmed().split(QLatin1Char('\n')).mid(1);
    convertTimecodesV1toV2(text, 50);
    // Two empty lists would also compare equal below, so a real number of times is demanded first.
    QVERIFY(times.size() > 40);
    QVERIFY2(text.startsWith(QStringLiteral("# timecode format v2\n")), qPrintable(text.left(60)));
    QCOMPARE(text.split(QLatin1Char('\n')).mid(1), times);
}

void TestTimecodes::clockTimes_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<double>("seconds");
    QTest::newRow("clock") << QTime(1, 2, 3, 450) << 3723.45;
    QTest::newRow("zero") << QTime(0, 0) << 0.0;
    // Each part of an invalid QTime is -1, and the sum goes through unchecked: -3600 - 60 - 1 -
    // 0.001 = -3661.001.
    QTest::newRow("invalid") << QTime() << -3661.001;
}

void TestTimecodes::clockTimes()
{
    QFETCH(QTime, time);
    QFETCH(double, seconds);
    QCOMPARE(timeToSeconds(time), seconds);
}

namespace {

// Times from start, step apart, count of them (milliseconds).
std::vector<double> steps(double start, double step, int count)
{
    // Each time is rounded from its exact place, so errors do not add up: a step of 16.667 gives
    // 0, 17, 33, 50.
    std::vector<double> times;
    for (int i = 0; i < count; ++i)
        times.push_back(std::round(start + i * step));
    return times;
}

} // namespace

// Needed by addColumn and QFETCH for this type, and has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(std::vector<double>)

// Runs read at places apart, as ffprobe lists them (reading order, B-frames
// out of showing order), each made usable: whether the rate varies is told
// within each run and between the runs' steps, never across a seek.
void TestTimecodes::sampledRunsTellAVaryingRate_data()
{
    QTest::addColumn<std::vector<double>>("first");   // the first seconds, to the file's end or cut
    QTest::addColumn<bool>("firstCut");
    QTest::addColumn<std::vector<double>>("further"); // read after a seek, cut before the end
    QTest::addColumn<bool>("variable");

    // Decoding order of a stream with two B-frames: I P B B P B B ...
    std::vector<double> reordered;
    // Each group is 120 ms long and lists its last shown frame first: 120, 40, 80, then 240, 160,
    // 200.
    for (int group = 0; group < 40; ++group) {
        const double base = group * 3 * 40.0;
        reordered.insert(reordered.end(), {base + 120, base + 40, base + 80});
    }
    // A read that stopped early misses frames that come later in decoding order.
    std::vector<double> missing = reordered;
    // Removes 4720 from the last group 4800, 4720, 4760. Sorted, this leaves a step of 80 ms from
    // 4680 to 4760, which must not count as a varying rate in a read that was cut.
    missing.erase(missing.end() - 2);
    QTest::newRow("constant, reordered") << reordered << true << steps(600000, 40, 50) << false;
    QTest::newRow("constant, a read's last frames missing") << missing << true << steps(600000, 40, 50) << false;
    QTest::newRow("constant, read whole") << steps(0, 40, 20) << false << std::vector<double>{} << false;
    std::vector<double> gap = steps(0, 40, 20);
    gap.push_back(2000);
    // The step from 760 to 2000 is real here, because a whole read has no frames missing at its
    // end.
    QTest::newRow("a frame late in a whole read") << gap << false << std::vector<double>{} << true;
    // Each run is constant by itself, and only comparing their steps of 40 and 20 ms shows the
    // change.
    QTest::newRow("a faster rate further in") << steps(0, 40, 250) << true << steps(600000, 20, 100) << true;
    // Rounding makes the steps alternate between 16 and 17 ms, which still has to pass as
    // constant.
    QTest::newRow("60 fps in whole milliseconds") << steps(0, 1000.0 / 60, 600) << true
                                                   << steps(600000, 1000.0 / 60, 120) << false;
}

void TestTimecodes::sampledRunsTellAVaryingRate()
{
    QFETCH(std::vector<double>, first);
    QFETCH(bool, firstCut);
    QFETCH(std::vector<double>, further);
    QFETCH(bool, variable);
    // The first flag tells that the run began after a seek, the second that it was cut before the
    // end.
    std::vector<std::vector<double>> runs{FrameTimeSampler::usableRun(first, false, firstCut)};
    if (!further.empty())
        runs.push_back(FrameTimeSampler::usableRun(further, true, true));
    QCOMPARE(isVariableFrameTimes(runs), variable);
}

void TestTimecodes::samplePlaces_data()
{
    QTest::addColumn<double>("duration");
    QTest::addColumn<QVector<double>>("places");
    QTest::newRow("within the first seconds") << 12.0 << QVector<double>{};
    QTest::newRow("unknown") << 0.0 << QVector<double>{};
    QTest::newRow("half a minute: the end only") << 30.0 << QVector<double>{27};
    QTest::newRow("a minute: the half and the end") << 60.0 << QVector<double>{30, 57};
    // Long files are read at each quarter and 3 seconds before the end: 7200 - 3 = 7197. The
    // shorter rows above leave out the quarters, and at 30 seconds the half as well.
    QTest::newRow("two hours") << 7200.0 << QVector<double>{1800, 3600, 5400, 7197};
}

void TestTimecodes::samplePlaces()
{
    QFETCH(double, duration);
    QFETCH(QVector<double>, places);
    QCOMPARE(FrameTimeSampler::samplePositions(duration), places);
}

QTEST_GUILESS_MAIN(TestTimecodes)
#include "tst_timecodes.moc"
