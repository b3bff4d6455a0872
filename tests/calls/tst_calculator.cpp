// The size calculator: a target size becomes a video bitrate and a bitrate a
// file size, with audio, subtitles and each container's overhead; the
// notices it gives and the results it refuses to store.

#include "calls/calculator/CalculationService.h"
#include "calls/calculator/CalculatorModel.h"
#include "core/messaging/MessageTypes.h"
#include "core/tables/ResourceTables.h"
#include "support/MessageRecorder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fields are separated by semicolons; the fifth says whether the sixth is a bitrate or a
// quality. At 128 kbit/s this track takes 128 * 125 * 100 = 1,600,000 bytes in 100 s.
const QString aac = QStringLiteral("in.mkv;1;aac;2;bitrate;128;ffmpeg aac;;48000");
const QString ac3 = QStringLiteral("in.mkv;2;ac3;6;bitrate;448;aften;;48000");
const QString dts = QStringLiteral("in.mkv;3;dts;6;bitrate;768;dcaenc;;48000");
const QString mp3Quality = QStringLiteral("in.mkv;1;mp3;2;quality;50;lame;;44100");
const QString fhgVbr = QStringLiteral("in.mkv;2;aac;2;bitrate;4;fhgaacenc;vbr;");
const QString ogg = QStringLiteral("in.mkv;1;ogg;2;bitrate;160;oggenc;;");
// The bitrate field is empty, so the calculator has to find a rate for this track by other means.
const QString flacWithoutBitrate = QStringLiteral("in.mkv;1;flac;2;bitrate;;flac;;96000");
const QString trueHd = QStringLiteral("in.mkv;1;truehd;8;bitrate;2400;copy;;48000");

// Lets a test choose the audio size directly: over 100 s each kbit/s adds 12,500 bytes, so
// audioAt(80) takes 1,000,000.
QString audioAt(int kbits)
{
    return QStringLiteral("in.mkv;1;aac;2;bitrate;%1;ffmpeg aac;;48000").arg(kbits);
}

// The encoder's mode that lets both directions run: x265 and CUDA H.264 have
// no two-pass mode.
QString modeFor(const QString &handling)
{
    if (handling == QLatin1String("x265"))
        return QStringLiteral("average bitrate (1-pass)");
    if (handling == QLatin1String("CUDA H.264"))
        return QStringLiteral("variable bitrate minq (1-pass)");
    return QStringLiteral("specific filesize/bitrate (2-pass)");
}

// The model keeps the size in units of 1,048,576 bytes. Rounding after multiplying back removes
// the floating-point remainder, so the tests can compare whole bytes.
qint64 filesizeInBytes(const CalculatorModel &model)
{
    return qRound64(model.getDouble(QStringLiteral("calculatedFilesize")) * 1048576);
}

} // namespace

// The tests talk to one shared calculation service, while each builds its own model. Setting a
// model field is enough to start a recalculation, so the order in which fields are set matters
// throughout.
class TestCalculator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void conversionBothWays_data();
    void conversionBothWays();

    void fileSizeBelowOneMegabyteInBitrateModeIsShownAsItIs();
    void audioBeyondTargetIsTold();
    void impossibleTargetKeepsTheOldBitrate_data();
    void impossibleTargetKeepsTheOldBitrate();

    void directionOfFirstPassAndTargetSizeModes_data();
    void directionOfFirstPassAndTargetSizeModes();
    void nothingToCalculate_data();
    void nothingToCalculate();
    void fieldChangesChooseTheReaction_data();
    void fieldChangesChooseTheReaction();
    void tooFewFramesCopiesTheTargetSize();

private:
    // A calculator set up for one encoder and output; the result fields are
    // left where the setup's recalculations put them.
    void configure(CalculatorModel &model, const QString &handling, int bFrames, const QString &container,
                   const QString &version, const QStringList &audio, const QList<int> &subtitleSizes,
                   int frames, double frameRate);
    QString subtitleQueue(const QList<int> &sizes);

    // The subtitle files live here until the test object is destroyed, so they stay readable
    // during later recalculations.
    QTemporaryDir m_folder;
    // Counts across all rows, so each file gets a new name and no row overwrites the file of
    // another.
    int m_subtitleFiles = 0;
};

// A missing folder would show up later as wrong subtitle sizes, so it is checked at the start.
void TestCalculator::initTestCase()
{
    QVERIFY(m_folder.isValid());
    loadResources();
}

// Qt Test calls this after every test function and every row. The version sits in the shared
// service, not in the model, and would otherwise carry over into the next row.
void TestCalculator::cleanup()
{
    CalculationService::instance()->setTsMuxeRVersion(QString());
}

// Writes real files because the expected results contain their sizes in bytes. Each becomes one
// queue entry; an empty list gives an empty queue. If a file cannot be written the whole queue is
// empty, and the comparison of sizes then fails.
QString TestCalculator::subtitleQueue(const QList<int> &sizes)
{
    QStringList entries;
    for (int size : sizes) {
        const QString path = m_folder.filePath(QStringLiteral("sub%1.srt").arg(++m_subtitleFiles));
        QFile file(path);
        // A short write counts as a failure too, since the file would no longer have the size the
        // row expects.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size)
            return QString();
        QStringList fields = {path, QStringLiteral("false"), QStringLiteral("UTF-8"), QStringLiteral("false"),
                              QStringLiteral("false"), QStringLiteral("in.mkv"), QStringLiteral("false"),
                              QStringLiteral("false")};
        // Fills the entry up to 22 fields, leaving the added ones empty.
        while (fields.size() < 22)
            fields << QString();
        entries << fields.join(QStringLiteral(":*,*:"));
    }
    return entries.join(QStringLiteral(" ### "));
}

void TestCalculator::configure(CalculatorModel &model, const QString &handling, int bFrames,
                               const QString &container, const QString &version, const QStringList &audio,
                               const QList<int> &subtitleSizes, int frames, double frameRate)
{
    // The version goes to the service before any field is set, so the recalculations that follow
    // already use it.
    CalculationService::instance()->setTsMuxeRVersion(version);
    model.setValue(QStringLiteral("main_videoHandling"), handling);
    // The prefix follows from the video handling, so the handling has to be in the model first.
    const QString prefix = CalculationService::activeEncoder(&model);
    model.setValue(prefix + QLatin1String("_encodingTyp"), modeFor(handling));
    model.setValue(QStringLiteral("main_currentContainer"), container);
    model.setValue(QStringLiteral("filter_frameCount"), frames);
    model.setValue(QStringLiteral("filter_frameRate"), frameRate);
    // Another encoder's B-frames must not count, so they differ from the active one's.
    for (const char *other : {"x264", "xvid", "x265"}) {
        const QString field = QLatin1String(other) + QLatin1String("_maxBFrames");
        // With 0 B-frames for the active encoder the others get 5; with any other count they get
        // 0. For x265 with 4, for example, x264 and xvid are set to 0. A handling outside these
        // three matches none of them, so all three then hold the opposite value.
        model.setValue(field, prefix == QLatin1String(other) ? bFrames : (bFrames == 0 ? 5 : 0));
    }
    // The same source name stands in the audio entries and in the subtitle entries.
    model.setValue(QStringLiteral("multiSource"), QStringLiteral("in.mkv"));
    model.setValue(QStringLiteral("audio_queue"), audio.join(QStringLiteral(" ### ")));
    model.setValue(QStringLiteral("subtitle_queue"), subtitleQueue(subtitleSizes));
}

// Each row holds two separate checks: targetMB must give expectedBitrate, and bitrate must give
// expectedBytes. The two halves use different amounts and are not each other's inverse.
void TestCalculator::conversionBothWays_data()
{
    QTest::addColumn<QString>("handling");
    QTest::addColumn<int>("bFrames");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QList<int>>("subtitles");
    QTest::addColumn<int>("frames");
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<double>("targetMB");
    QTest::addColumn<int>("expectedBitrate");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<qint64>("expectedBytes");

    const QStringList noAudio;
    const QList<int> noSubtitles;
    // 700 MB = 734,003,200 bytes; 2500 frames at 25 fps = 100 s = 12,500 bytes per kbit/s.
    QTest::newRow("mkv, x264 without B-frames") << "x264" << 0 << "mkv" << "" << noAudio << noSubtitles << 2500
                                                << 25.0 << 700.0 << 58717 << 5000 << qint64(62539450);
    // The container adds 43,125 bytes here: 150 * 12,500 = 1,875,000, and the sum is 1,918,125.
    // Backwards, 2,097,152 - 43,125 = 2,054,027, and divided by 12,500 that is 164.3, so 164.
    QTest::newRow("mkv, x264 with B-frames") << "x264" << 3 << "mkv" << "" << noAudio << noSubtitles << 2500 << 25.0
                                             << 2.0 << 164 << 150 << qint64(1918125);
    // Without B-frames the overhead drops to 39,450 bytes. That leaves 2,057,702 bytes or 164.6
    // kbit/s, which rounds up to 165. The small target makes the difference of 3,675 bytes visible
    // in the bitrate.
    QTest::newRow("mkv, x264 without B-frames, small") << "x264" << 0 << "mkv" << "" << noAudio << noSubtitles
                                                       << 2500 << 25.0 << 2.0 << 165 << 150 << qint64(1914450);
    // The B-frame fields of the other encoders are 5 in this row, and the result must still match
    // the one without B-frames.
    QTest::newRow("webm, VP8 never counts B-frames") << "VP8/9" << 0 << "webm" << "" << noAudio << noSubtitles
                                                     << 2500 << 25.0 << 2.0 << 165 << 150 << qint64(1914450);
    // bFrames is 0 as in the row before, yet the larger overhead of 43,125 bytes is expected.
    QTest::newRow("mkv, CUDA always counts B-frames") << "CUDA H.264" << 0 << "mkv" << "" << noAudio
                                                      << noSubtitles << 2500 << 25.0 << 2.0 << 164 << 150
                                                      << qint64(1918125);
    // In mp4 B-frames cost more: 26,000 bytes of overhead against 10,750 in the next row.
    QTest::newRow("mp4, x264 with B-frames") << "x264" << 2 << "mp4" << "" << noAudio << noSubtitles << 2500 << 25.0
                                             << 2.0 << 166 << 150 << qint64(1901000);
    QTest::newRow("mp4, x264 without B-frames") << "x264" << 0 << "mp4" << "" << noAudio << noSubtitles << 2500
                                                << 25.0 << 2.0 << 167 << 150 << qint64(1885750);
    // The numbers equal those of mp4 with B-frames, so mov has to share its overhead rules.
    QTest::newRow("mov as mp4, Xvid with B-frames") << "Xvid" << 1 << "mov" << "" << noAudio << noSubtitles << 2500
                                                    << 25.0 << 2.0 << 166 << 150 << qint64(1901000);
    // 2,097,152 / 12,500 = 167.8, so 168, and the file size is the bare 1,875,000 bytes of video.
    QTest::newRow("avi, no video overhead") << "Xvid" << 1 << "avi" << "" << noAudio << noSubtitles << 2500 << 25.0
                                            << 2.0 << 168 << 150 << qint64(1875000);
    QTest::newRow("raw, x265, no video overhead") << "x265" << 4 << "raw" << "" << noAudio << noSubtitles << 2500
                                                  << 25.0 << 2.0 << 168 << 150 << qint64(1875000);
    // This overhead grows with the bitrate: at 5000 kbit/s it is 66,289,565 - 62,500,000 =
    // 3,789,565 bytes, and at 700 MB it costs over 2,500 kbit/s compared with mkv.
    QTest::newRow("m2ts, new tsMuxeR, no audio") << "x264" << 0 << "m2ts" << "2.0.7" << noAudio << noSubtitles
                                                 << 2500 << 25.0 << 700.0 << 56190 << 5000 << qint64(66289565);
    // The same input as the row before; only the version differs, and the overhead at 5000 kbit/s
    // falls to 3,343,478 bytes.
    QTest::newRow("m2ts, older tsMuxeR, no audio") << "x264" << 0 << "m2ts" << "1.10.6" << noAudio << noSubtitles
                                                   << 2500 << 25.0 << 700.0 << 56224 << 5000 << qint64(65843478);
    QTest::newRow("m2ts, x265 with B-frames, new tsMuxeR, ac3")
        << "x265" << 4 << "m2ts" << "2.6.12" << QStringList{ac3} << noSubtitles << 2500 << 25.0 << 100.0 << 7429
        << 6000 << qint64(86222913);
    QTest::newRow("m2ts, older tsMuxeR, dts and aac")
        << "x264" << 3 << "m2ts" << "1.10.6" << QStringList{dts, aac} << noSubtitles << 2500 << 25.0 << 100.0
        << 6442 << 6000 << qint64(99089164);
    QTest::newRow("m2ts, new tsMuxeR, flac without bitrate and truehd")
        << "x264" << 0 << "m2ts" << "2.0.7" << QStringList{flacWithoutBitrate, trueHd} << noSubtitles << 2500 << 25.0
        << 500.0 << 30786 << 8000 << qint64(227079975);
    // Video takes 31,250,000 bytes, the audio 1,600,000 and 5,600,000, and 30% of 150,000 bytes of
    // subtitles 45,000. The remaining 62,213 are overhead, of which 39,450 belong to the video.
    QTest::newRow("mkv, aac and ac3, subtitles lowered to 30%")
        << "x264" << 0 << "mkv" << "" << QStringList{aac, ac3} << QList<int>{100000, 50000} << 2500 << 25.0 << 50.0
        << 3610 << 2500 << qint64(38557213);
    // Here the 150,000 bytes of subtitles count in full, unlike in the mkv row.
    QTest::newRow("webm, ogg, subtitles in full")
        << "VP8/9" << 0 << "webm" << "" << QStringList{ogg} << QList<int>{100000, 50000} << 2500 << 25.0 << 50.0
        << 4017 << 2500 << qint64(33461036);
    // Neither track states a usable bitrate: one gives a quality, the other a VBR level. After
    // 31,250,000 bytes of video, 150,000 of subtitles and 10,750 of overhead, 4,000,000 remain for
    // both, or 320 kbit/s together.
    QTest::newRow("mp4, mp3 by quality and FhG vbr, subtitles")
        << "x264" << 0 << "mp4" << "" << QStringList{mp3Quality, fhgVbr} << QList<int>{100000, 50000} << 2500
        << 25.0 << 50.0 << 3861 << 2500 << qint64(35410750);
    // 1000 / 23.976 = 41.708 s, so one kbit/s is about 5,213.5 bytes. This row would expose a
    // calculation that rounds the duration or the frame rate.
    QTest::newRow("mkv at 23.976 fps, Xvid with B-frames, dts")
        << "Xvid" << 2 << "mkv" << "" << QStringList{dts} << noSubtitles << 1000 << 23.976 << 20.0 << 3250 << 1200
        << qint64(10284882);
}

void TestCalculator::conversionBothWays()
{
    QFETCH(QString, handling);
    QFETCH(int, bFrames);
    QFETCH(QString, container);
    QFETCH(QString, version);
    QFETCH(QStringList, audio);
    QFETCH(QList<int>, subtitles);
    QFETCH(int, frames);
    QFETCH(double, frameRate);
    QFETCH(double, targetMB);
    QFETCH(int, expectedBitrate);
    QFETCH(int, bitrate);
    QFETCH(qint64, expectedBytes);

    CalculatorModel model;
    configure(model, handling, bFrames, container, version, audio, subtitles, frames, frameRate);
    const QString prefix = CalculationService::activeEncoder(&model);

    // A new target size gives the bitrate.
    model.setValue(prefix + QLatin1String("_preferBitrate"), false);
    // No row uses 0.5 as its target, so the next line is sure to change the value and start the
    // calculation. The 16 further down does the same for the bitrate.
    model.setValue(prefix + QLatin1String("_targetSize"), 0.5);
    model.setValue(prefix + QLatin1String("_targetSize"), targetMB);
    QCOMPARE(model.getInt(QStringLiteral("calculatedBitrate")), expectedBitrate);

    // A new bitrate gives the file size.
    model.setValue(prefix + QLatin1String("_preferBitrate"), true);
    model.setValue(prefix + QLatin1String("_bitrate"), 16);
    model.setValue(prefix + QLatin1String("_bitrate"), bitrate);
    QCOMPARE(filesizeInBytes(model), expectedBytes);
}

// In bitrate mode the size only shows what the bitrate gives: a short input
// below 1 MB is shown as small as it is, without a box, and neither the
// bitrate nor anything else is corrected.
void TestCalculator::fileSizeBelowOneMegabyteInBitrateModeIsShownAsItIs()
{
    CalculatorModel model;
    // 100 frames at 25 fps last 4 s, so one kbit/s is only 500 bytes.
    configure(model, QStringLiteral("x264"), 0, QStringLiteral("mp4"), QString(), {}, {}, 100, 25.0);
    model.setValue(QStringLiteral("x264_encodingTyp"), QStringLiteral("average bitrate (1-pass)"));
    // 20,000 * 500 = 10,000,000 bytes, so the later drop below 1 MB is a real change of the
    // result.
    model.setValue(QStringLiteral("x264_bitrate"), 20000); // well above 1 MB to start with
    QVERIFY(model.getDouble(QStringLiteral("calculatedFilesize")) > 1.0);
    // Recording begins after the setup, whose own recalculations may leave messages behind.
    MessageRecorder messages;
    // 16 kbit/s for 4 s: 8,000 bytes of video and 430 of overhead.
    model.setValue(QStringLiteral("x264_bitrate"), 16);
    QVERIFY(messages.texts(CALCULATION).contains(QStringLiteral(" total file size (byte): 8430")));
    QVERIFY(model.getDouble(QStringLiteral("calculatedFilesize")) < 1.0);
    QCOMPARE(model.getInt(QStringLiteral("x264_bitrate")), 16);
    // The same state is calculated again by a direct call and then with 17 kbit/s; neither may
    // open a box.
    CalculationService::instance()->updateBitrateOrSize(&model);
    model.setValue(QStringLiteral("x264_bitrate"), 17);
    QCOMPARE(messages.texts(POPUP), QStringList());
    QVERIFY(model.getDouble(QStringLiteral("calculatedFilesize")) < 1.0);
}

void TestCalculator::audioBeyondTargetIsTold()
{
    CalculatorModel model;
    // 64,000 kbit/s for 100 s: 800,000,000 bytes; avi adds nothing to it.
    configure(model, QStringLiteral("x264"), 0, QStringLiteral("avi"), QString(), {audioAt(64000)}, {}, 2500, 25.0);
    model.setValue(QStringLiteral("x264_preferBitrate"), false);
    model.setValue(QStringLiteral("x264_targetSize"), 0.5);
    // A marker value set after the setup; if it is still there at the end, no bitrate was stored.
    model.setValue(QStringLiteral("calculatedBitrate"), 4321);
    MessageRecorder messages;
    model.setValue(QStringLiteral("x264_targetSize"), 700.0);
    QCOMPARE(messages.texts(POPUP),
             QStringList(QStringLiteral("Current audio size (800000000) > current target size (734003200)\r\n"
                                        "-> calculating target size by audio size")));
    // The new size is the sum of audio and old target, 1,534,003,200 bytes. The target thus
    // becomes the room for everything except the audio.
    QCOMPARE(filesizeInBytes(model), qint64(800000000) + 734003200);
    QCOMPARE(model.getInt(QStringLiteral("calculatedBitrate")), 4321);
}

void TestCalculator::impossibleTargetKeepsTheOldBitrate_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QList<int>>("subtitles");
    QTest::addColumn<qint64>("needed");
    // Targets of 2 MB = 2,097,152 bytes over 100 s.
    QTest::newRow("audio and mkv overhead beyond the target")
        << "mkv" << QStringList{audioAt(165)} << QList<int>() << qint64(2076030 + 39450);
    QTest::newRow("subtitles beyond the target") << "mp4" << QStringList() << QList<int>{2100000}
                                                 << qint64(2100000 + 10750);
    // Audio and subtitles take 2,092,500 bytes, which is below the target. The remaining 4,652 /
    // 12,500 = 0.37 kbit/s round to 0, and a bitrate of 0 is refused like a negative one.
    QTest::newRow("a few bytes left round to 0 kbit/s")
        << "avi" << QStringList{audioAt(167)} << QList<int>{5000} << qint64(2087500 + 5000);
}

void TestCalculator::impossibleTargetKeepsTheOldBitrate()
{
    QFETCH(QString, container);
    QFETCH(QStringList, audio);
    QFETCH(QList<int>, subtitles);
    QFETCH(qint64, needed);
    CalculatorModel model;
    configure(model, QStringLiteral("x264"), 0, container, QString(), audio, subtitles, 2500, 25.0);
    model.setValue(QStringLiteral("x264_preferBitrate"), false);
    model.setValue(QStringLiteral("calculatedBitrate"), 4321);
    // Like 4321 above, 123.0 is a marker that must survive the refused calculation.
    model.setValue(QStringLiteral("calculatedFilesize"), 123.0);
    MessageRecorder messages;
    model.setValue(QStringLiteral("x264_targetSize"), 2.0);
    QCOMPARE(model.getInt(QStringLiteral("calculatedBitrate")), 4321);
    QCOMPARE(model.getDouble(QStringLiteral("calculatedFilesize")), 123.0);
    QCOMPARE(messages.texts(POPUP),
             QStringList(QStringLiteral("Target size (2097152) leaves no room for the video: audio, subtitles and "
                                        "container overhead need %1 bytes.\r\n-> keeping the bitrate at 4321kBit/s")
                             .arg(needed)));
    // The trace with the target bitrate must be missing too, which shows that the calculation
    // stopped before reporting a result.
    QVERIFY(!messages.contains(CALCULATION, QStringLiteral("targetBitrate")));
}

// Both expected columns use -1 for a result that must keep its marker, so a row also proves which
// of the two directions did not run.
void TestCalculator::directionOfFirstPassAndTargetSizeModes_data()
{
    QTest::addColumn<QString>("container");
    QTest::addColumn<QStringList>("audio");
    QTest::addColumn<QString>("targetSizeMode");
    QTest::addColumn<double>("targetMB");
    QTest::addColumn<bool>("preferBitrate");
    QTest::addColumn<int>("expectedBitrate"); // -1: left as it was
    QTest::addColumn<qint64>("expectedBytes"); // -1: left as it was

    // 2500 frames at 25 fps allow at most 7,152.557... MB (600,000 kbit/s);
    // x264_bitrate is 5000 kbit/s.
    QTest::newRow("custom beyond the maximum: size from bitrate")
        << "mkv" << QStringList() << "custom" << 7153.0 << false << -1 << qint64(62539450);
    // The target is above the exact maximum of 7,152.557 MB, but both count as 7152 in whole MB,
    // so it is still accepted. The resulting 600,026 kbit/s are therefore slightly over the
    // 600,000 limit.
    QTest::newRow("custom just below the maximum in whole MB: bitrate for size")
        << "mkv" << QStringList() << "custom" << 7152.9 << false << 600026 << qint64(-1);
    // The audio takes 1,000,000 bytes, and a KiB for each of the 100 s adds 102,400. The target of
    // 1,048,576 is less than this sum, so the size follows from 5000 kbit/s instead.
    QTest::newRow("custom below audio and a KiB per second: size from bitrate")
        << "avi" << QStringList{audioAt(80)} << "custom" << 1.0 << false << -1 << qint64(1000000 + 62500000);
    // 2,097,152 - 1,000,000 = 1,097,152 bytes are left for video, or 87.8 kbit/s, rounded to 88.
    QTest::newRow("custom within range, prefer file size: bitrate for size")
        << "avi" << QStringList{audioAt(80)} << "custom" << 2.0 << false << 88 << qint64(-1);
    QTest::newRow("custom within range, prefer bitrate: size from bitrate")
        << "avi" << QStringList{audioAt(80)} << "custom" << 2.0 << true << -1 << qint64(1000000 + 62500000);
    QTest::newRow("a preset: bitrate for its size") << "mkv" << QStringList() << "1 CD" << 700.0 << false << 58717
                                                    << qint64(-1);
    // Outside custom mode the preference for the bitrate does not switch the direction; it stops
    // the calculation.
    QTest::newRow("a preset while bitrate is preferred: nothing")
        << "mkv" << QStringList() << "1 CD" << 700.0 << true << -1 << qint64(-1);
}

void TestCalculator::directionOfFirstPassAndTargetSizeModes()
{
    QFETCH(QString, container);
    QFETCH(QStringList, audio);
    QFETCH(QString, targetSizeMode);
    QFETCH(double, targetMB);
    QFETCH(bool, preferBitrate);
    QFETCH(int, expectedBitrate);
    QFETCH(qint64, expectedBytes);
    CalculatorModel model;
    configure(model, QStringLiteral("x264"), 0, container, QString(), audio, {}, 2500, 25.0);
    // configure() has set the two-pass mode; this replaces it before the fields that depend on it
    // are set.
    model.setValue(QStringLiteral("x264_encodingTyp"), QStringLiteral("specific filesize/bitrate (1st pass)"));
    model.setValue(QStringLiteral("x264_bitrate"), 5000);
    model.setValue(QStringLiteral("x264_targetSizeMode"), targetSizeMode);
    model.setValue(QStringLiteral("x264_targetSize"), targetMB);
    model.setValue(QStringLiteral("x264_preferBitrate"), preferBitrate);
    // The assignments above may already have started calculations. Both markers are therefore
    // written last, so only the direct call below can replace them.
    model.setValue(QStringLiteral("calculatedBitrate"), 4321);
    model.setValue(QStringLiteral("calculatedFilesize"), 123.0);

    CalculationService::instance()->updateBitrateOrSize(&model);
    QCOMPARE(model.getInt(QStringLiteral("calculatedBitrate")), expectedBitrate < 0 ? 4321 : expectedBitrate);
    if (expectedBytes < 0)
        QCOMPARE(model.getDouble(QStringLiteral("calculatedFilesize")), 123.0);
    else
        QCOMPARE(filesizeInBytes(model), expectedBytes);
}

// An empty mode leaves the encoder's mode field alone, because in those rows the handling alone
// must stop the calculation.
void TestCalculator::nothingToCalculate_data()
{
    QTest::addColumn<QString>("handling");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("frames");
    QTest::newRow("video ignored") << "ignore" << QString() << 2500;
    QTest::newRow("video passed through") << "passthrough" << QString() << 2500;
    QTest::newRow("Kvazaar is not served") << "Kvazaar" << QString() << 2500;
    QTest::newRow("ProRes is not served") << "ProRes" << QString() << 2500;
    QTest::newRow("DivX265 is not served") << "DivX265" << QString() << 2500;
    QTest::newRow("constant rate factor") << "x264" << "constant rate factor (1-pass)" << 2500;
    QTest::newRow("constant quantizer") << "x265" << "constant quantizer (1-pass)" << 2500;
    // The mode is one that would be calculated, so only the missing frames can be the reason for
    // doing nothing.
    QTest::newRow("no frames") << "x264" << "average bitrate (1-pass)" << 0;
}

void TestCalculator::nothingToCalculate()
{
    QFETCH(QString, handling);
    QFETCH(QString, mode);
    QFETCH(int, frames);
    CalculatorModel model;
    model.setValue(QStringLiteral("filter_frameCount"), frames);
    model.setValue(QStringLiteral("main_videoHandling"), handling);
    // Asked for after the handling is set, since the answer depends on it.
    const QString prefix = CalculationService::activeEncoder(&model);
    if (!mode.isEmpty())
        model.setValue(prefix + QLatin1String("_encodingTyp"), mode);
    model.setValue(QStringLiteral("calculatedBitrate"), 4321);
    model.setValue(QStringLiteral("calculatedFilesize"), 123.0);
    QSignalSpy changes(&model, &VidraxModel::changed);
    MessageRecorder messages;

    CalculationService *service = CalculationService::instance();
    // All three entry points are called directly, so each must recognise by itself that there is
    // nothing to do.
    service->updateBitrateOrSize(&model);
    service->setSizeForBitrate(&model);
    service->setBitrateForSize(&model);
    // Adding 1 guarantees a change whatever the default is. Fields of inactive encoders are
    // included, because they also start a reaction.
    for (const char *field : {"x264_bitrate", "x264_targetSize", "x265_bitrate", "xvid_targetSize"})
        model.setValue(QLatin1String(field), model.getDouble(QLatin1String(field)) + 1);

    QCOMPARE(model.getInt(QStringLiteral("calculatedBitrate")), 4321);
    if (frames < 1) // a target size change then names the file size
        QCOMPARE(model.getDouble(QStringLiteral("calculatedFilesize")), model.getDouble(prefix + "_targetSize"));
    else
        QCOMPARE(model.getDouble(QStringLiteral("calculatedFilesize")), 123.0);
    QVERIFY(messages.texts(POPUP).isEmpty());
}

// The reaction is identified by the first trace it writes, so these texts have to match the
// messages of the service exactly.
void TestCalculator::fieldChangesChooseTheReaction_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("reaction"); // empty: none

    const QString update = QStringLiteral("updateBitrateOrSize got triggered,..");
    const QString sizeForBitrate = QStringLiteral("setSizeForBitrate(1),...");
    const QString bitrateForSize = QStringLiteral("setBitrateForSize..");
    QTest::newRow("container") << "main_currentContainer" << QVariant("mkv") << update;
    QTest::newRow("video handling") << "main_videoHandling" << QVariant("x265") << update;
    QTest::newRow("audio handling") << "main_audioHandling" << QVariant("custom") << update;
    QTest::newRow("frame count") << "filter_frameCount" << QVariant(2400) << update;
    QTest::newRow("frame rate") << "filter_frameRate" << QVariant(23.976) << update;
    QTest::newRow("input frame count") << "inputVideoFramecount" << QVariant(2400) << update;
    QTest::newRow("input frame rate") << "inputVideoFramerate" << QVariant(30.0) << update;
    QTest::newRow("audio queue") << "audio_queue" << QVariant(aac) << update;
    QTest::newRow("subtitle queue") << "subtitle_queue" << QVariant("a.srt:*,*:true") << update;
    // The fields of this row and the next two belong to different encoders; the ending of the name
    // decides, whichever encoder is active.
    QTest::newRow("target size mode") << "xvid_targetSizeMode" << QVariant("1 CD") << update;
    QTest::newRow("B-frames") << "x265_maxBFrames" << QVariant(2) << update;
    QTest::newRow("encoding mode") << "vp8_encodingTyp" << QVariant("average bitrate (1-pass)") << update;
    QTest::newRow("a bitrate") << "cuda_bitrate" << QVariant(2000) << sizeForBitrate;
    QTest::newRow("a target size") << "x264_targetSize" << QVariant(350.0) << bitrateForSize;
    // The field name ends in "Bitrate" as well, but must not be treated like the lower-case
    // "_bitrate" fields.
    QTest::newRow("prefer-bitrate is no bitrate") << "x264_preferBitrate" << QVariant(false) << QString();
    // If the results triggered a calculation, storing one would start the next.
    QTest::newRow("the results themselves") << "calculatedBitrate" << QVariant(1000) << QString();
    QTest::newRow("the file size result") << "calculatedFilesize" << QVariant(10.0) << QString();
    QTest::newRow("sources") << "multiSource" << QVariant("a :*: b") << QString();
    QTest::newRow("current input") << "currentInput" << QVariant(2) << QString();
}

void TestCalculator::fieldChangesChooseTheReaction()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, reaction);
    CalculatorModel model;
    MessageRecorder messages;
    model.set(field, QStringLiteral("value"), value);
    const QStringList traces = messages.texts(CALCULATION);
    if (reaction.isEmpty())
        QVERIFY2(traces.isEmpty(), qPrintable(traces.join(QLatin1Char('\n'))));
    else
        QCOMPARE(traces.value(0), reaction);

    // Other properties than the value never recalculate.
    messages.clear();
    // The earlier traces are cleared first, so anything recorded now comes from changing the
    // enabled state.
    model.setEnabled(field, false);
    QVERIFY(messages.texts(CALCULATION).isEmpty());
}

// The frame count is never set, so it is 0 and no duration exists. The target size is then passed
// on as the file size, while the bitrate stays at 0.
void TestCalculator::tooFewFramesCopiesTheTargetSize()
{
    CalculatorModel model;
    model.setValue(QStringLiteral("x264_preferBitrate"), false);
    MessageRecorder messages;
    model.setValue(QStringLiteral("x264_targetSize"), 350.5);
    QVERIFY(messages.texts(CALCULATION).contains(QStringLiteral("Nothing to do, too few frames: 0")));
    QCOMPARE(model.getDouble(QStringLiteral("calculatedFilesize")), 350.5);
    QCOMPARE(model.getInt(QStringLiteral("calculatedBitrate")), 0);
}

QTEST_GUILESS_MAIN(TestCalculator)
#include "tst_calculator.moc"
