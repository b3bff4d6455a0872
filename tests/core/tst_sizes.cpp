/*
 * Checks the arithmetic that links file size, bitrate, duration and frame count, the table of
 * named target sizes, the thread limit for x264 and the labels of the audio stream list. The
 * calculations are plain function calls, so most cases are tables of input and expected result.
 * The last two groups read their input from a model or a container tree that the test builds
 * first, and the audio tests also check the messages sent on the way.
 */
#include "core/helpers/Sizes.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include "support/MessageRecorder.h"
#include "support/GenericModel.h"

#include <QSignalSpy>
#include <QtTest>

// Slots ending in _data supply the rows for the slot of the same name.
class TestSizes : public QObject
{
    Q_OBJECT
private slots:
    void conversions();
    void bitrateFromFramesEqualsFromSeconds();
    void zeroDurationGivesZero();
    void roundTrips_data();
    void roundTrips();

    void targetSizes_data();
    void targetSizes();

    void threadLimit_data();
    void threadLimit();
    void threadLimitOfOtherModels();

    void audioElements();
    void audioElementsWithoutStreams();
};

// Builds an audio stream as a small tree of data nodes and adds it to the container. A null
// language leaves the Language node out altogether, while a blank one adds the node with a blank
// value; callers use both to cover the two ways a language can be absent.
static StreamNode *addAudioStream(ContainerNode &container, const QString &language)
{
    auto *stream = new StreamNode(&container, "/media/film.mkv");
    auto *info = new DataNode("Audio");
    // The child gets its parent in the constructor, so its pointer is not kept here.
    new DataNode("Format", "AC-3", info);
    if (!language.isNull())
        new DataNode("Language", language, info);
    stream->setData("Audio", info);
    container.addStream(stream);
    return stream;
}

void TestSizes::conversions()
{
    QCOMPARE(bytesToMB(1048576), 1.0);
    QCOMPARE(bytesToMB(0), 0.0);
    // One MB is 1024 * 1024 bytes here, so 1.5 gives 1572864. Negative sizes keep their sign.
    QCOMPARE(mbToBytes(1.5), qint64(1572864));
    QCOMPARE(mbToBytes(-1.5), qint64(-1572864));
    // Bitrates count 1000 bits per kbit: 1000000 bytes * 8 bits / 8 seconds / 1000 = 1000.
    QCOMPARE(bitrateForSize(1000000, 8), 1000);
    QCOMPARE(sizeForBitrate(1000, 8), qint64(1000000));
    // Halves round up: 1062.5 kbit/s.
    QCOMPARE(bitrateForSize(1062500, 8), 1063);
    QCOMPARE(bitrateForSize(1062499, 8), 1062);
    // 200 frames at 25 frames per second last 8 seconds, so this equals the case in seconds above.
    // The order is frames, then rate, while bitrateForFrames takes the rate first; as both are
    // numbers, the compiler does not notice a swap.
    QCOMPARE(sizeForBitrateFrames(1000, 200, 25), qint64(1000000));
    // Large files stay 64-bit: 40 GiB.
    QCOMPARE(mbToBytes(40960), qint64(42949672960LL));
    QCOMPARE(sizeForBitrate(40000, 7200), qint64(36000000000LL));
}

void TestSizes::bitrateFromFramesEqualsFromSeconds()
{
    // 25 frames per second and 200 frames are 8 seconds. The values cover a result that rounds to
    // 0 (1 byte), one that rounds up (999999 bytes give 1000) and a size beyond a signed 32-bit
    // integer.
    for (qint64 bytes : {qint64(1), qint64(999999), qint64(123456789), qint64(4000000000LL)})
        QCOMPARE(bitrateForFrames(bytes, 25, 200), bitrateForSize(bytes, 8));
}

void TestSizes::zeroDurationGivesZero()
{
    // A missing duration, frame count or frame rate gives 0, so callers need no check of their own
    // before the division.
    QCOMPARE(bitrateForSize(1000000, 0), 0);
    QCOMPARE(bitrateForFrames(1000000, 25, 0), 0);
    QCOMPARE(bitrateForFrames(1000000, 0, 200), 0);
    QCOMPARE(sizeForBitrateFrames(1000, 200, 0), qint64(0));
}

void TestSizes::roundTrips_data()
{
    QTest::addColumn<int>("kbit");
    QTest::addColumn<double>("seconds");
    QTest::newRow("short") << 128 << 1.0;
    QTest::newRow("film") << 5000 << 5400.5;
    // 777 kbit/s for 13.37 seconds are 1298561.25 bytes. Cutting that to whole bytes loses a
    // little, and rounding the bitrate must bring back exactly 777.
    QTest::newRow("odd") << 777 << 13.37;
}

void TestSizes::roundTrips()
{
    QFETCH(int, kbit);
    QFETCH(double, seconds);
    // The size passes through whole bytes, so the way back has to round to the nearest kbit to
    // return the input.
    QCOMPARE(bitrateForSize(sizeForBitrate(kbit, seconds), seconds), kbit);
}

void TestSizes::targetSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("kib");
    QTest::addColumn<double>("mb");
    QTest::newRow("custom") << "custom" << qint64(716800) << 700.0;
    QTest::newRow("1 CD") << "1 CD" << qint64(716800) << 700.0;
    // A quarter of the 716800 KiB of a full CD: 179200 KiB, and 179200 / 1024 = 175 MB.
    QTest::newRow("1/4 CD") << "1/4 CD" << qint64(179200) << 175.0;
    QTest::newRow("1 DVD-9") << "1 DVD-9" << qint64(8333760) << 8138.4375;
    QTest::newRow("1 BD 50") << "1 BD 50" << qint64(48865280) << 47720.0;
    // Part of a known name is not enough. An unknown name gives 0 in both units.
    QTest::newRow("whole text only") << "1 BD" << qint64(0) << 0.0;
    QTest::newRow("case-sensitive") << "Custom" << qint64(0) << 0.0;
    // The open bracket would make an invalid regular expression, so this row shows that such a
    // name just counts as unknown.
    QTest::newRow("broken pattern") << "1/4 CD(" << qint64(0) << 0.0;
}

void TestSizes::targetSizes()
{
    QFETCH(QString, name);
    QFETCH(qint64, kib);
    QFETCH(double, mb);
    QCOMPARE(targetSizeInKiB(name), kib);
    QCOMPARE(targetSizeInMB(name), mb);
}

// The limit is the smaller of (threads + B-frames) / divisor and height / 128, both in whole
// numbers. The divisor comes from a table whose row depends on the subpixel mode and whose column
// depends on the number of B-frames.
void TestSizes::threadLimit_data()
{
    QTest::addColumn<int>("bFrames");
    QTest::addColumn<QString>("decision");
    QTest::addColumn<int>("subpixel");
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("cpus");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("limit");
    // t = 4 * 1.5 = 6; row 3, not optimal: divisor 6; (6 + 3) / 6 = 1.
    QTest::newRow("auto threads, row 3") << 3 << "fast" << 7 << 0 << 4 << 1080 << 1;
    // 120 / 128 is 0 in whole numbers, so the height alone brings the limit down to 0.
    QTest::newRow("height below 128") << 3 << "fast" << 7 << 0 << 4 << 120 << 0;
    // Row 0 (subpixel 1), optimal column 0: divisor 3; (16 + 2) / 3 = 6.
    QTest::newRow("optimal row 0 column 0") << 2 << "optimal" << 1 << 16 << 1 << 1080 << 6;
    // Row 1 (subpixel 2), optimal column 1 (b = 4): divisor 1; min(20, 1080/128 = 8).
    QTest::newRow("limited by height") << 4 << "optimal" << 2 << 16 << 1 << 1080 << 8;
    // Row 4 (subpixel 11), optimal column 3 (b = 16): divisor 4; (48 + 16) / 4 = 16.
    QTest::newRow("optimal row 4 column 3") << 16 << "optimal" << 11 << 48 << 1 << 2160 << 16;
    // Row 2 (subpixel 4), not optimal: divisor 4; (12 + 0) / 4 = 3.
    QTest::newRow("no B-frames is never optimal") << 0 << "optimal" << 4 << 12 << 1 << 1080 << 3;
    // Unknown subpixel mode counts as row 0: divisor 6; (12 + 6) / 6 = 3.
    QTest::newRow("unknown subpixel mode") << 6 << "fast" << -1 << 12 << 1 << 1080 << 3;
}

void TestSizes::threadLimit()
{
    QFETCH(int, bFrames);
    QFETCH(QString, decision);
    QFETCH(int, subpixel);
    QFETCH(int, threads);
    QFETCH(int, cpus);
    QFETCH(int, height);
    QFETCH(int, limit);
    // The name decides whether a limit is calculated at all; a model with another name gets 1, as
    // the next test shows.
    GenericModel model("x264Model");
    model.addRangeField("maxBFrames", bFrames, 0, 16, 1);
    model.addListField("adaptiveBFrameDecision", decision, {"fast", "optimal"});
    // The table gives the subpixel mode as an index, but the model holds its text. -1 stands for a
    // text that is not among the known modes, so that text is added to the allowed values as well.
    model.addListField("subPixelPrecision", subpixel < 0 ? QStringLiteral("none") : x264SubpixelModes.at(subpixel),
                       x264SubpixelModes + QStringList{"none"});
    model.addRangeField("threads", threads, 0, 128, 1);
    model.addRangeField("cpuCount", cpus, 1, 128, 1);
    model.addRangeField("videoHeight", height, 0, 8196, 1);
    QCOMPARE(ModelHelper::maxX264Threads(&model), limit);
}

void TestSizes::threadLimitOfOtherModels()
{
    GenericModel model("x265Model");
    model.addRangeField("threads", 16, 0, 128, 1);
    model.addRangeField("videoHeight", 1080, 0, 8196, 1);
    // The height of 1080 would allow 8 threads, so the 1 comes from the model's name and not from
    // its values.
    QCOMPARE(ModelHelper::maxX264Threads(&model), 1);
    QCOMPARE(ModelHelper::maxX264Threads(nullptr), 1);
}

void TestSizes::audioElements()
{
    ContainerNode container;
    // The container lists its newest stream first.
    addAudioStream(container, "English");
    addAudioStream(container, " ");
    addAudioStream(container, QString());
    MessageRecorder spy;
    const QStringList elements = ModelHelper::audioComboElementsFor(&container);
    // Numbers follow the container's order, so the English stream, added first, comes last as 3.
    // The null and the blank language both give a bare number without a dash.
    QCOMPARE(elements, QStringList({"1", "2", "3 - English"}));
    QVERIFY(spy.texts(PROCESSING).contains(" audioCount: 3"));
    QCOMPARE(spy.texts(TOOLS).last(), QString("-> elements:\r\n 1\r\n 2\r\n 3 - English"));
}

void TestSizes::audioElementsWithoutStreams()
{
    MessageRecorder spy;
    // A null container is allowed: it gives an empty list and a message of its own, different from
    // that of a container without audio.
    QVERIFY(ModelHelper::audioComboElementsFor(nullptr).isEmpty());
    QCOMPARE(spy.texts(PROCESSING),
             QStringList({"calling ModelHelper::audioComboElementsFor,...", " -> audioComboElementsFor empty container,.."}));
    spy.clear();
    ContainerNode videoOnly;
    auto *video = new StreamNode(&videoOnly, "/media/film.mkv");
    video->setData("Video", new DataNode("Video"));
    videoOnly.addStream(video);
    QVERIFY(ModelHelper::audioComboElementsFor(&videoOnly).isEmpty());
    // The first message just announces the call and was checked above, so it is skipped here.
    QCOMPARE(spy.texts(PROCESSING).mid(1),
             QStringList({" audioCount: 0", " -> reset elements"}));
}

// No widgets are used, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestSizes)
#include "tst_sizes.moc"
