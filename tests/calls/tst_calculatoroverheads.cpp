// The container size models: what mkv, mp4 and m2ts add to a video or an
// audio stream. The job handler calls the same functions for its second-pass
// bitrate, so the numbers are pinned exactly.

#include "calls/calculator/CalculationService.h"
#include "calls/calculator/CalculatorModel.h"
#include "calls/calculator/ContainerOverheads.h"
#include "core/messaging/MessageTypes.h"
#include "support/MessageRecorder.h"

#include <QtTest>

// Checks the size arithmetic on two levels. The free functions get plain numbers and must return
// exact byte counts, some of them with the messages they log; then the service's functions get a
// CalculatorModel and must arrive at the same figures from its fields. The tables use round
// inputs, mostly 1000 or 2500 frames at 25 fps, so that results can be followed by hand. The
// tsMuxeR version sits in the shared service and is cleared after each run, which the model-based
// tables depend on.
class TestCalculatorOverheads : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void mp4VideoOverhead_data();
    void mp4VideoOverhead();
    void mkvVideoOverhead_data();
    void mkvVideoOverhead();
    void m2tsFrameOverhead_data();
    void m2tsFrameOverhead();
    void m2tsVideoOverheads_data();
    void m2tsVideoOverheads();
    void mkvAudioOverhead_data();
    void mkvAudioOverhead();
    void m2tsAudioOverhead_data();
    void m2tsAudioOverhead();
    void trueHdGuessWarnsThreeTimes();
    void dtsMagicSteps_data();
    void dtsMagicSteps();
    void undefinedInputsStayDefined();

    void modelOverloadsFollowTheActiveEncoder_data();
    void modelOverloadsFollowTheActiveEncoder();
    void m2tsVideoOverheadOfTheCalculatorAddsTsMuxeRSecondsOnlyWithoutAudio();
    void muxedAudioCorrection_data();
    void muxedAudioCorrection();
};

void TestCalculatorOverheads::cleanup()
{
    CalculationService::instance()->setTsMuxeRVersion(QString());
}

void TestCalculatorOverheads::mp4VideoOverhead_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<bool>("bFrames");
    QTest::addColumn<qint64>("overhead");
    // The rows fit 10.4 bytes a frame with B-frames and 4.3 without: 1000 x 10.4 = 10,400 and 2500
    // x 4.3 = 10,750.
    QTest::newRow("1000 frames with B-frames") << 1000 << true << qint64(10400);
    QTest::newRow("1000 frames without") << 1000 << false << qint64(4300);
    QTest::newRow("2500 frames with B-frames") << 2500 << true << qint64(26000);
    QTest::newRow("2500 frames without") << 2500 << false << qint64(10750);
    QTest::newRow("rounded half up") << 5 << false << qint64(22); // 21.5
    QTest::newRow("no frames") << 0 << true << qint64(0);
}

void TestCalculatorOverheads::mp4VideoOverhead()
{
    QFETCH(int, frames);
    QFETCH(bool, bFrames);
    QFETCH(qint64, overhead);
    // The leading :: is needed, since inside this class the bare name means the test slot itself
    // and not the function under test.
    QCOMPARE(::mp4VideoOverhead(frames, bFrames), overhead);
}

void TestCalculatorOverheads::mkvVideoOverhead_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<bool>("bFrames");
    QTest::addColumn<qint64>("overhead");
    // Of the 39,450 bytes, 5700 are the fixed head seen in the last row, and the other 33,750 come
    // with the frames and their duration.
    QTest::newRow("2500 at 25 without B-frames") << 2500 << 25.0 << false << qint64(39450);
    QTest::newRow("2500 at 25 with B-frames") << 2500 << 25.0 << true << qint64(43125);
    QTest::newRow("1000 at 23.976 without") << 1000 << 23.976 << false << qint64(19223);
    QTest::newRow("1000 at 23.976 with") << 1000 << 23.976 << true << qint64(20690);
    // B-frames are switched on here, yet they add nothing when there are no frames to apply them
    // to.
    QTest::newRow("no frames: the fixed head only") << 0 << 25.0 << true << qint64(5700);
}

void TestCalculatorOverheads::mkvVideoOverhead()
{
    QFETCH(int, frames);
    QFETCH(double, frameRate);
    QFETCH(bool, bFrames);
    QFETCH(qint64, overhead);
    MessageRecorder messages;
    QCOMPARE(::mkvVideoOverhead(frames, frameRate, bFrames), overhead);
    // Rebuilds the logged call, for example "  mkvVideoOverhead(2500, 25, 0)": the rate has up to
    // six significant digits and the flag is written as 1 or 0. Whole texts are compared, so the
    // leading spaces count too.
    const QString call = QStringLiteral("  mkvVideoOverhead(%1, %2, %3)")
                             .arg(frames)
                             .arg(QString::number(frameRate, 'g', 6))
                             .arg(bFrames ? 1 : 0);
    QVERIFY(messages.texts(CALCULATION).contains(call));
    QVERIFY(messages.texts(CALCULATION).contains(QStringLiteral(" mkvVideoOverhead: %1").arg(overhead)));
}

void TestCalculatorOverheads::m2tsFrameOverhead_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("bFrameCount");
    QTest::addColumn<qint64>("overhead");
    // Divided by the 1000 frames of each call, the rows give 240 and 324 bytes a frame for older
    // versions, and 411 and 747 for new ones. The change comes between 2.0.6 and 2.0.7.
    QTest::newRow("older, no B-frames") << QString() << 0 << qint64(240000);
    QTest::newRow("older, B-frames") << QStringLiteral("1.10.6") << 2 << qint64(324000);
    QTest::newRow("new, no B-frames") << QStringLiteral("2.0.7") << 0 << qint64(411000);
    // The number of B-frames acts as a yes or no: 5 give the same 747 a frame here as 2 do in the
    // muxed table below.
    QTest::newRow("new, B-frames") << QStringLiteral("2.6.12") << 5 << qint64(747000);
    QTest::newRow("2.0.6 is older") << QStringLiteral("2.0.6") << 0 << qint64(240000);
}

void TestCalculatorOverheads::m2tsFrameOverhead()
{
    QFETCH(QString, version);
    QFETCH(int, bFrameCount);
    QFETCH(qint64, overhead);
    QCOMPARE(::m2tsFrameOverhead(1000, bFrameCount, version), overhead);
}

void TestCalculatorOverheads::m2tsVideoOverheads_data()
{
    QTest::addColumn<bool>("muxed");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("bFrameCount");
    QTest::addColumn<qint64>("overhead");
    // 10,000,000 / 24 is 416,667, and 1000 frames at 240 bytes add 240,000, which makes 656,667.
    QTest::newRow("in a muxed size") << true << qint64(10000000) << QString() << 0 << qint64(656667);
    // Without rounding, 10,050,000 / 24 would give 2083 bytes more. The equal result shows that
    // the size is rounded down before it is used.
    QTest::newRow("in a muxed size, rounded down first")
        << true << qint64(10050000) << QString() << 0 << qint64(656667);
    QTest::newRow("in a muxed size, new tsMuxeR and B-frames")
        << true << qint64(10000000) << QStringLiteral("2.0.7") << 2 << qint64(1163667);
    QTest::newRow("in a muxed size, older tsMuxeR and B-frames")
        << true << qint64(10000000) << QStringLiteral("2.0.6") << 2 << qint64(740667);
    // The same sum as in a muxed size, taken times 24/23: 656,666.67 becomes 685,217 once the
    // decimals are dropped. The two functions are therefore not interchangeable.
    QTest::newRow("added to a raw size") << false << qint64(10000000) << QString() << 0 << qint64(685217);
    QTest::newRow("added to a raw size, rounded down first")
        << false << qint64(10099999) << QString() << 0 << qint64(685217);
    QTest::newRow("added to a raw size, new tsMuxeR and a B-frame")
        << false << qint64(10000000) << QStringLiteral("2.6.12") << 1 << qint64(1214260);
}

void TestCalculatorOverheads::m2tsVideoOverheads()
{
    QFETCH(bool, muxed);
    QFETCH(qint64, size);
    QFETCH(QString, version);
    QFETCH(int, bFrameCount);
    QFETCH(qint64, overhead);
    // Both take the version before the B-frame count, the other way round from
    // m2tsFrameOverhead(). The frame count is 1000 throughout, so the per-frame figures above
    // apply.
    const qint64 result = muxed ? ::m2tsVideoOverheadMuxed(size, 1000, version, bFrameCount)
                                : ::m2tsVideoOverhead(size, 1000, version, bFrameCount);
    QCOMPARE(result, overhead);
}

void TestCalculatorOverheads::mkvAudioOverhead_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<int>("overhead");
    // An AAC frame holds 1024 samples, an MP3 frame 1152 and an AC-3 frame 1536, so 100 seconds at
    // 48 kHz are 4687.5, 4166.7 and 3125 frames. The overheads of the three rows fall in the same
    // order.
    QTest::newRow("aac") << 100.0 << QStringLiteral("aac") << 48000 << 13530;
    QTest::newRow("mp3") << 100.0 << QStringLiteral("mp3") << 48000 << 12098;
    QTest::newRow("ac3") << 100.0 << QStringLiteral("ac3") << 48000 << 9233;
    QTest::newRow("truehd as ac3") << 100.0 << QStringLiteral("truehd") << 48000 << 9233;
    QTest::newRow("ogg with its codec head") << 100.0 << QStringLiteral("ogg") << 48000 << 21586;
    QTest::newRow("dts as any other") << 100.0 << QStringLiteral("dts") << 48000 << 9233;
    QTest::newRow("aac at 44.1 kHz") << 41.7 << QStringLiteral("aac") << 44100 << 5287;
}

void TestCalculatorOverheads::mkvAudioOverhead()
{
    QFETCH(double, length);
    QFETCH(QString, format);
    QFETCH(int, sampleRate);
    QFETCH(int, overhead);
    QCOMPARE(::mkvAudioOverhead(length, format, sampleRate), overhead);
}

void TestCalculatorOverheads::m2tsAudioOverhead_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("rawSize");
    QTest::addColumn<int>("overhead");
    // 2500 frames at 25 fps; every result holds tsMuxeR's 16,695 bytes for 100 s.
    QTest::newRow("ac3") << QStringLiteral("ac3") << qint64(5600000) << 413348;
    QTest::newRow("dts") << QStringLiteral("dts") << qint64(19200000) << 3039927;
    QTest::newRow("DTS in capitals is dts") << QStringLiteral("DTS") << qint64(19200000) << 3039927;
    QTest::newRow("AC3 in capitals is not ac3") << QStringLiteral("AC3") << qint64(5600000) << 291227;
    // The general formula grows with the raw size: from the aac row to this one, 8,400,000 more
    // bytes add 382,999, or about 4.6 percent.
    QTest::newRow("flac by the general formula") << QStringLiteral("flac") << qint64(10000000) << 491846;
    QTest::newRow("aac by the general formula") << QStringLiteral("aac") << qint64(1600000) << 108847;
    // The sum of 996,485 for the core, 88,937,948 for the guess and the 16,695 for tsMuxeR. The
    // first two are checked separately in trueHdGuessWarnsThreeTimes().
    QTest::newRow("truehd: ac3 core plus a guess") << QStringLiteral("truehd") << qint64(30000000) << 89951128;
}

void TestCalculatorOverheads::m2tsAudioOverhead()
{
    QFETCH(QString, format);
    QFETCH(qint64, rawSize);
    QFETCH(int, overhead);
    // The function gets frames and a frame rate and not a length; 2500 / 25 gives the 100 seconds.
    QCOMPARE(::m2tsAudioOverhead(format, rawSize, 2500, 25.0, QString()), overhead);
    // The audio side does not depend on the tsMuxeR version.
    QCOMPARE(::m2tsAudioOverhead(format, rawSize, 2500, 25.0, QStringLiteral("2.6.12")), overhead);
}

void TestCalculatorOverheads::trueHdGuessWarnsThreeTimes()
{
    MessageRecorder messages;
    // The 16,695 bytes for tsMuxeR are not part of this function's result; m2tsAudioOverhead() has
    // them on top.
    QCOMPARE(::m2tsAc3AudioOverhead(100.0, 300001, 30000000), qint64(996485 + 88937948));
    const QStringList logs = messages.texts(LOG);
    // The whole list is compared, so the three warnings must come in this order, with no other
    // entry in that log.
    QCOMPARE(logs, QStringList({QStringLiteral("<html><b>Warning: TrueHD audio overhead is known to be buggy,...</b></html>"),
                                QStringLiteral(" Can't come up with a good formula, due to missing specs..."),
                                QStringLiteral(" ... and/or missing samples,..")}));
    QVERIFY(messages.texts(CALCULATION).contains(QStringLiteral("guessing HD-overhead to be: 88937948")));

    // Plain AC-3 warns of nothing.
    messages.clear();
    // The recorder was emptied first, so the TrueHD warnings can't be mistaken for new ones. With
    // the 16,695 for tsMuxeR added, 396,653 becomes the 413,348 of the ac3 row.
    QCOMPARE(::m2tsAc3AudioOverhead(100.0, 56001, 5600000), qint64(396653));
    QVERIFY(messages.texts(LOG).isEmpty());
}

// The function returns one fixed number per range of its input. The rows stand on both sides of
// the borders, as an off-by-one comparison shows nowhere else: 48,999 still gives 302, while
// 49,000 gives 395.
void TestCalculatorOverheads::dtsMagicSteps_data()
{
    QTest::addColumn<int>("stuffed");
    QTest::addColumn<int>("magic");
    QTest::newRow("lowest") << 0 << 302;
    QTest::newRow("48,999") << 48999 << 302;
    QTest::newRow("49,000") << 49000 << 395;
    QTest::newRow("190,500") << 190500 << 1146;
    QTest::newRow("380,999") << 380999 << 2214;
    // The result drops here from 2214 to 2177, so it does not rise steadily with the input and
    // can't be replaced by a smooth curve or checked for growth.
    QTest::newRow("381,000 takes the last row") << 381000 << 2177;
    QTest::newRow("384,999") << 384999 << 2177;
    QTest::newRow("385,000 second table") << 385000 << 2984;
    QTest::newRow("546,999") << 546999 << 3121;
    QTest::newRow("547,000") << 547000 << 3184;
    QTest::newRow("560,999") << 560999 << 3184;
    QTest::newRow("561,000 third table") << 561000 << 3252;
    QTest::newRow("661,999") << 661999 << 3746;
    QTest::newRow("662,000") << 662000 << 4173;
}

void TestCalculatorOverheads::dtsMagicSteps()
{
    QFETCH(int, stuffed);
    QFETCH(int, magic);
    QCOMPARE(::m2tsDtsMagic(stuffed), magic);
}

// No result is compared: the test passes when the calls return. The inputs aim at divisions by
// zero, at converting an infinite length to an integer, which C++ leaves undefined, and at sums
// beyond the range of qint64.
void TestCalculatorOverheads::undefinedInputsStayDefined()
{
    // The job handler passes its own values; a zero length or frame rate must
    // neither crash nor trip the sanitizers.
    ::mkvVideoOverhead(100, 0.0, true);
    ::mkvAudioOverhead(qInf(), QStringLiteral("aac"), 48000);
    ::m2tsAudioOverhead(QStringLiteral("ac3"), 5600000, 0, 25.0, QString());
    ::m2tsAudioOverhead(QStringLiteral("dts"), 0, 0, 0.0, QString());
    ::m2tsAudioOverhead(QStringLiteral("flac"), 1000, 0, 25.0, QString());
    ::m2tsAudioOverhead(QStringLiteral("truehd"), qint64(1) << 60, 1, 25.0, QString());
    ::m2tsVideoOverhead(std::numeric_limits<qint64>::max(), 20736000, QString(), 16);
}

void TestCalculatorOverheads::modelOverloadsFollowTheActiveEncoder_data()
{
    QTest::addColumn<QString>("handling");
    // Empty for encoders whose B-frame count the calculator has no field for; the test then sets
    // none and relies on the encoder's fixed answer.
    QTest::addColumn<QString>("bFramesField");
    QTest::addColumn<int>("bFrames");
    QTest::addColumn<qint64>("mkv");
    QTest::addColumn<qint64>("mp4");
    QTest::addColumn<qint64>("m2ts");
    // 2500 frames at 25 fps, 5000 kbit/s: 62,500,000 bytes of raw video.
    QTest::newRow("x264 without B-frames") << QStringLiteral("x264") << QStringLiteral("x264_maxBFrames") << 0
                                           << qint64(39450) << qint64(10750) << qint64(3343478);
    // 62,500,000 / 24 plus 2500 x 324 is 3,414,167, and times 24/23 that is 3,562,608. This is the
    // sum of m2tsVideoOverheads() with the older version's rate.
    QTest::newRow("x264 with B-frames") << QStringLiteral("x264") << QStringLiteral("x264_maxBFrames") << 3
                                        << qint64(43125) << qint64(26000) << qint64(3562608);
    // One B-frame gives the same three figures as x264's three, so again just their presence
    // counts.
    QTest::newRow("Xvid with B-frames") << QStringLiteral("Xvid") << QStringLiteral("xvid_maxBFrames") << 1
                                        << qint64(43125) << qint64(26000) << qint64(3562608);
    QTest::newRow("x265 with B-frames") << QStringLiteral("x265") << QStringLiteral("x265_maxBFrames") << 4
                                        << qint64(43125) << qint64(26000) << qint64(3562608);
    QTest::newRow("CUDA always with B-frames") << QStringLiteral("CUDA H.264") << QString() << 0
                                               << qint64(43125) << qint64(26000) << qint64(3562608);
    QTest::newRow("VP8 never with B-frames") << QStringLiteral("VP8/9") << QString() << 0 << qint64(39450)
                                             << qint64(10750) << qint64(3343478);
}

void TestCalculatorOverheads::modelOverloadsFollowTheActiveEncoder()
{
    QFETCH(QString, handling);
    QFETCH(QString, bFramesField);
    QFETCH(int, bFrames);
    QFETCH(qint64, mkv);
    QFETCH(qint64, mp4);
    QFETCH(qint64, m2ts);
    CalculatorModel model;
    model.setValue(QStringLiteral("main_videoHandling"), handling);
    // Reads the video handling set one line earlier, so the order matters. The prefix then leads
    // to that encoder's own bitrate field.
    const QString prefix = CalculationService::activeEncoder(&model);
    // An empty prefix would build the name "_bitrate", and the active encoder would keep its
    // starting 1500.
    QVERIFY(!prefix.isEmpty());
    model.setValue(prefix + QLatin1String("_bitrate"), 5000);
    if (!bFramesField.isEmpty())
        model.setValue(bFramesField, bFrames);
    model.setValue(QStringLiteral("filter_frameCount"), 2500);
    model.setValue(QStringLiteral("filter_frameRate"), 25.0);
    const CalculationService *service = CalculationService::instance();
    // 5000 kbit/s for 100 seconds are 500,000,000 bits. Checking this first tells a wrong raw size
    // apart from a wrong overhead.
    QCOMPARE(service->getRawVideoSize(&model), qint64(62500000));
    QCOMPARE(service->mkvVideoOverhead(&model), mkv);
    QCOMPARE(service->mp4VideoOverhead(&model), mp4);
    QCOMPARE(service->m2tsVideoOverhead(&model), m2ts);

    // webm shares the figure of mkv and mov that of mp4, while avi and raw add nothing to the
    // stream.
    const QList<QPair<QString, qint64>> containers = {{QStringLiteral("mkv"), mkv}, {QStringLiteral("webm"), mkv},
                                                      {QStringLiteral("mp4"), mp4}, {QStringLiteral("mov"), mp4},
                                                      {QStringLiteral("m2ts"), m2ts}, {QStringLiteral("avi"), 0},
                                                      {QStringLiteral("raw"), 0}};
    for (const auto &container : containers) {
        model.setValue(QStringLiteral("main_currentContainer"), container.first);
        // A value the field refused would leave the previous container in place, and the size
        // below would be compared for the wrong one.
        QCOMPARE(model.getString(QStringLiteral("main_currentContainer")), container.first);
        QCOMPARE(service->videoSizeWithOverhead(&model), 62500000 + container.second);
    }
}

void TestCalculatorOverheads::m2tsVideoOverheadOfTheCalculatorAddsTsMuxeRSecondsOnlyWithoutAudio()
{
    CalculatorModel model;
    model.setValue(QStringLiteral("filter_frameCount"), 2500);
    model.setValue(QStringLiteral("filter_frameRate"), 25.0);
    const CalculationService *service = CalculationService::instance();
    const qint64 inMuxed = ::m2tsVideoOverheadMuxed(10000000, 2500, QString(), 0);
    // The overhead is handed back through this variable. It starts at -1, which is no valid
    // result, to show that the call has written it.
    qint64 overhead = -1;
    service->addM2tsVideoOverhead(&model, QStringLiteral("x264"), overhead, 10000000, 0, 2500);
    // 2500 frames at 25 fps are 100 seconds, and one more is counted: 101 x 166.95 gives 16,862.
    // The audio functions charge 100 seconds, hence their 16,695.
    QCOMPARE(overhead, inMuxed + 16862); // 101 s of tsMuxeR's per-second part
    // The variable still holds the first result, so getting plain inMuxed shows that the function
    // sets the value and does not add to it. With one audio entry, the part per second is left to
    // the audio side.
    service->addM2tsVideoOverhead(&model, QStringLiteral("x264"), overhead, 10000000, 1, 2500);
    QCOMPARE(overhead, inMuxed);
}

void TestCalculatorOverheads::muxedAudioCorrection_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("entries");
    QTest::addColumn<qint64>("total");
    // 320,000 bytes over 2500 frames are 128 a frame. The next row has two entries and loses the
    // same amount, so the correction does not grow with their number.
    QTest::newRow("m2ts, older tsMuxeR") << QStringLiteral("m2ts") << QStringLiteral("1.10.6") << 1
                                         << qint64(1000000 - 320000);
    QTest::newRow("m2ts, unknown tsMuxeR") << QStringLiteral("m2ts") << QString() << 2 << qint64(1000000 - 320000);
    // 2.0.6 gets no correction, although m2tsFrameOverhead() still treats it as older. The two
    // rules draw their line at different versions and should not be merged into one check.
    QTest::newRow("m2ts, tsMuxeR 2") << QStringLiteral("m2ts") << QStringLiteral("2.0.6") << 1 << qint64(1000000);
    QTest::newRow("m2ts without audio") << QStringLiteral("m2ts") << QString() << 0 << qint64(1000000);
    QTest::newRow("mkv") << QStringLiteral("mkv") << QString() << 1 << qint64(1000000);
}

void TestCalculatorOverheads::muxedAudioCorrection()
{
    QFETCH(QString, container);
    QFETCH(QString, version);
    QFETCH(int, entries);
    QFETCH(qint64, total);
    CalculatorModel model;
    model.setValue(QStringLiteral("filter_frameCount"), 2500);
    // The correction gets no version as an argument and reads it from the service, so it has to be
    // set before the call.
    CalculationService::instance()->setTsMuxeRVersion(version);
    MessageRecorder messages;
    // Passed in and changed in place: 1,000,000 goes in, and 680,000 comes back where the
    // correction applies.
    qint64 running = 1000000;
    CalculationService::instance()->muxedAudioCorrection(&model, container, entries, running);
    QCOMPARE(running, total);
    // The message must appear exactly when something was taken off. 320,000 / 1,048,576 is the
    // 0.305176 MB in its text.
    QCOMPARE(messages.contains(CALCULATION, QStringLiteral(" removed 0.305176MB overhead since audio&video get muxed,...")),
             running != 1000000);

    // An estimate of saved bytes never takes more than the audio had.
    running = 1000;
    CalculationService::instance()->muxedAudioCorrection(&model, container, entries, running);
    // 1000 is less than the 320,000 to be taken, so the result stops at 0 and does not turn
    // negative. Rows without a correction, recognised by their unchanged total, keep the 1000.
    QCOMPARE(running, total == 1000000 ? qint64(1000) : qint64(0));
}

// Needs no GUI, as models and service work without widgets here.
QTEST_GUILESS_MAIN(TestCalculatorOverheads)
#include "tst_calculatoroverheads.moc"
