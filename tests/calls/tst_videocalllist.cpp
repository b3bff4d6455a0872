/*
 * Checks the functions that turn a source and its settings into the list of entries for one video
 * encode: an information entry first, then decoder and encoder command lines, and for x264 the QP
 * data and output names. A test fills a Source, turns it into a context, passes that to a builder
 * and compares the returned texts; some tests then run the commands in list order with the real
 * tools and probe the result. Settings have to be in place before the context is made, and a
 * MessageRecorder has to exist before the builder runs. A refused setting shows as an empty list,
 * in several tests together with a recorded message.
 */
#include "DecoderCallFixture.h"

#include "calls/video/VideoCallList.h"
#include "calls/video/XvidProResCalls.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ResourceTables.h"
#include "core/helpers/AspectRatios.h"
#include "core/tables/Vocabularies.h"
#include "encoders/OtherEncoderCommandLines.h"
#include "encoders/RealModelFields.h"
#include "encoders/X264TestSettings.h"
#include "encoders/prores/ProResModel.h"
#include "encoders/xvid/XvidModel.h"
#include "encoders/x264/x264Model.h"
#include "encoders/x265/x265Model.h"
#include "platform/Paths.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A source as job generation hands it to the video call builders, with the
// models the decoder fixture leaves out.
struct Source : DecoderCallFixture
{
    // The stream described here is 50 frames at 25 fps, two seconds long, and tests override
    // single values afterwards. VideoID and mp4ID differ on purpose, so a test can tell which of
    // the two ended up in the entry.
    explicit Source(const QString &encoderName = QStringLiteral("x264Model"),
                    const QString &input = QStringLiteral("/media/clip.mkv"))
        : DecoderCallFixture(encoderName, input)
    {
        setStream(QStringLiteral("VideoID"), QStringLiteral("0"));
        setStream(QStringLiteral("mp4ID"), QStringLiteral("1"));
        setStream(QStringLiteral("Frame rate"), QStringLiteral("25"));
        setStream(QStringLiteral("Frame count"), QStringLiteral("50"));
        setStream(QStringLiteral("Aspect ratio"), QStringLiteral("1.333"));
        main.currentSourceTitle = QStringLiteral("1");
        main.videoHandling = QStringLiteral("x264");
        main.mkvmergeVersion = QStringLiteral("74.0.0");
        main.tsMuxeRVersion = QStringLiteral("2.6.12");
        misc.mpeg4fourcc = QStringLiteral("XVID");
    }

    // The context points at the chapter and muxing models of this object, so the Source has to
    // outlive it. The switch withMuxing is read here; setting it later has no effect on a context
    // already made.
    VideoCallContext make()
    {
        VideoCallContext result = context();
        result.chapterModel = &chapters;
        // Without the switch the builders get a null muxing model, which is the ordinary case in
        // these tests.
        result.muxingModel = withMuxing ? &muxing : nullptr;
        result.audioQueue = audioQueue;
        return result;
    }

    // Makes a new context on each call, so a test can change a model and ask the same Source
    // again. An empty list means that the entry was refused.
    QStringList infos()
    {
        VideoCallContext c = make();
        return generateCallInfos(c, encoderCalls);
    }

    GenericModel chapters{QStringLiteral("ChapterModel")};
    GenericModel muxing{QStringLiteral("MuxingModel")};
    bool withMuxing = false;
    QString audioQueue;
    // Finished encoder command lines. The information entry reads them to find out whether the
    // encode has two passes.
    QStringList encoderCalls;
};

QStringList fieldsOf(const QString &entry)
{
    return splitCallInfos(entry);
}

} // namespace

class TestVideoCallList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadResources(); // the file-type lists
    }

    // ---- information entry

    void informationFields_data()
    {
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QStringList>("expected"); // "<field>=<text>"
        // The number is the position in the entry. Size, rate and count come from the stream here:
        // 320, 240 and 50/25, although the test also sets an output width of 704 and a rate of
        // 23.976. Without an encoder those output settings don't apply.
        QTest::newRow("passthrough")
            << false
            << QStringList{"0=PASSTHROUGH", "1=1.333", "2=25", "3=Source_1", "4=0", "5=320", "6=240", "7=50/25",
                           "9=mkv", "12=passthrough", "14=1-3", "16=", "18=", "19=", "21=74.0.0", "23=",
                           "24=", /* the format, which is empty without a model */ "26=XVID", "28=2.6.12",
                           "29=extract"};
        // With an encoder the same settings do apply: the pixel aspect 64:45 replaces 1.333, and
        // the count of 1000 joins the output rate as 1000/23.976.
        QTest::newRow("encoding")
            << true
            << QStringList{"0=CUSTOM", "1=64:45", "2=23.976", "5=704", "7=1000/23.976", "12=700", "23=AVC",
                           "24=AVC", "29=x264Model"};
    }
    void informationFields()
    {
        QFETCH(bool, withModel);
        QFETCH(QStringList, expected);
        Source source;
        source.withoutEncoder = !withModel;
        source.main.videoHandling = QStringLiteral("passthrough");
        source.setStream(QStringLiteral("Chapter selection"), QStringLiteral("1-3"));
        source.apply({QStringLiteral("f:outputFramerate=23.976"), QStringLiteral("f:outputPar=64:45"),
                      QStringLiteral("f:outputWidth=704"), QStringLiteral("e:targetSize=700")});
        if (withModel)
            source.setFiltering(QStringLiteral("outputFramecount"), QStringLiteral("1000"));
        const QStringList infos = source.infos();
        QCOMPARE(infos.size(), int(CallInfo::Count));
        for (const QString &field : expected) {
            const int index = field.section(QLatin1Char('='), 0, 0).toInt();
            // The text after the first "=" is compared whole, so "16=" demands an empty field. The
            // size check before the loop is what makes reading by index valid.
            QCOMPARE(infos.at(index), field.section(QLatin1Char('='), 1));
        }
    }

    // A name holding both separators still reads back as one field.
    void pathsSurviveTheEntry()
    {
        // The name holds the list separator, the field separator and quotes. If quoting failed,
        // the entry would split into more fields than went in and every later position would
        // shift.
        Source source(QStringLiteral("x264Model"), QStringLiteral("/media/a ### b :*: \"c\".mkv"));
        source.withoutEncoder = true;
        const QStringList infos = source.infos();
        const QStringList back = fieldsOf(joinCallInfos(infos));
        QCOMPARE(back, infos);
        // Paths stand quoted in the entry, so a reader has to unquote them to get the file name
        // back.
        QCOMPARE(unquotePath(back.at(CallInfo::Input)), QStringLiteral("/media/a ### b :*: \"c\".mkv"));
        QCOMPARE(unquotePath(back.at(CallInfo::Output)), QStringLiteral("/out/film.mkv"));
    }

    void mp4IdOnlyForMpeg4FromMp4IntoMatroska_data()
    {
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("id");
        // Only this row meets all conditions and takes the mp4 ID 1. The rows after it change one
        // thing each, the input, the output, the format or the presence of an encoder, and fall
        // back to the video ID 0.
        QTest::newRow("mp4 MPEG-4 to mkv") << false << "/m/a.mp4" << "MPEG-4 Visual" << "/o/a.mkv" << "1";
        QTest::newRow("mkv input") << false << "/m/a.mkv" << "MPEG-4 Visual" << "/o/a.mkv" << "0";
        QTest::newRow("mp4 output") << false << "/m/a.mp4" << "MPEG-4 Visual" << "/o/a.mp4" << "0";
        QTest::newRow("AVC") << false << "/m/a.mp4" << "AVC" << "/o/a.mkv" << "0";
        QTest::newRow("lower case is another format") << false << "/m/a.mp4" << "mpeg-4" << "/o/a.mkv" << "0";
        QTest::newRow("encoding") << true << "/m/a.mp4" << "MPEG-4 Visual" << "/o/a.mkv" << "0";
    }
    void mp4IdOnlyForMpeg4FromMp4IntoMatroska()
    {
        QFETCH(bool, withModel);
        QFETCH(QString, input);
        QFETCH(QString, format);
        QFETCH(QString, output);
        QFETCH(QString, id);
        Source source(QStringLiteral("x264Model"), input);
        source.withoutEncoder = !withModel;
        source.setStream(QStringLiteral("Format"), format);
        source.output = output;
        QCOMPARE(source.infos().value(CallInfo::VideoId), id);
    }

    void frameRateField_data()
    {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("field");
        QTest::newRow("film") << "23.976" << "1000/23.976";
        QTest::newRow("whole") << "30" << "1000/30";
        // The rate is written with six significant digits and without trailing zeros: 29.97002997
        // rounds to 29.9700 and reads 29.97.
        QTest::newRow("six digits") << "29.97002997" << "1000/29.97";
    }
    void frameRateField()
    {
        QFETCH(QString, rate);
        QFETCH(QString, field);
        Source source;
        source.setFiltering(QStringLiteral("outputFramerate"), rate);
        source.setFiltering(QStringLiteral("outputFramecount"), QStringLiteral("1000"));
        QCOMPARE(source.infos().value(CallInfo::FrameCountAndRate), field);
    }

    void missingFrameCountGivesNoInformation_data()
    {
        QTest::addColumn<bool>("withModel");
        QTest::addColumn<QString>("streamCount");
        QTest::addColumn<QString>("outputCount");
        QTest::addColumn<bool>("built");
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("message");
        QTest::newRow("no counts") << false << "" << "" << false << int(JOBS)
                                   << "build info could not find frameCount in current video stream!";
        QTest::newRow("zero counts") << false << "0" << "0" << false << int(JOBS)
                                     << "build info could not find frameCount in current video stream!";
        // A known stream count gets past the first check, so the missing output count is what is
        // reported, and as an error instead of a job message.
        QTest::newRow("stream count, no output count")
            << false << "50" << "" << false << int(ERROR) << "Output frame count returned zero!";
        // The stream's own count is not required when the output count is there. The category
        // stays 0 because the test looks at messages only for refused entries.
        QTest::newRow("output count only") << false << "" << "50" << true << 0 << "";
        QTest::newRow("encoding with zero") << true << "50" << "0" << false << int(ERROR)
                                            << "Output frame count returned zero!";
        // Text that is not wholly a number counts as zero. Taking the leading 50 would hide a
        // broken setting.
        QTest::newRow("not a number") << true << "50" << "50 frames" << false << int(ERROR)
                                      << "Output frame count returned zero!";
    }
    void missingFrameCountGivesNoInformation()
    {
        QFETCH(bool, withModel);
        QFETCH(QString, streamCount);
        QFETCH(QString, outputCount);
        QFETCH(bool, built);
        QFETCH(int, category);
        QFETCH(QString, message);
        Source source;
        source.withoutEncoder = !withModel;
        source.setStream(QStringLiteral("Frame count"), streamCount);
        source.setFiltering(QStringLiteral("outputFramecount"), outputCount);
        // Has to be created before the entry is built, or the message would be missed.
        MessageRecorder messages;
        const QStringList infos = source.infos();
        QCOMPARE(infos.isEmpty(), !built);
        if (!built)
            QVERIFY2(messages.contains(MessageTypes(category), message), qPrintable(messages.texts().join('\n')));
    }

    void targetSizeTwoPassFlag_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("audioQueue");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("preferTargetSize");
        QTest::addColumn<QString>("flag");
        const QStringList twoPasses{"x264 --pass 1 --bitrate 900 -", "x264 --pass 2 --bitrate 900 -"};
        // The flag needs everything at once: audio in the queue, two encoder calls and the
        // preference for a target size. The next three rows take away one of these each.
        QTest::newRow("two passes with audio") << "x264Model" << "audio" << twoPasses << true << "true";
        QTest::newRow("not preferred") << "x264Model" << "audio" << twoPasses << false << "false";
        QTest::newRow("no audio") << "x264Model" << "" << twoPasses << true << "false";
        QTest::newRow("one pass") << "x264Model" << "audio" << QStringList{twoPasses.first()} << true << "false";
        // With a constant quality in the second pass x264 does not aim at a size, so two calls
        // alone are not enough.
        QTest::newRow("x264 crf second call") << "x264Model" << "audio"
                                              << QStringList{"x264 --pass 1 -", "x264 --pass 2 --crf 20 -"} << true
                                              << "false";
        // The same option in a vpxenc call leaves the flag set, as the check for it belongs to
        // x264.
        QTest::newRow("crf only matters for x264") << "VP8Model" << "audio"
                                                   << QStringList{"vpxenc --pass=1", "vpxenc --pass=2 --crf 20 -"}
                                                   << true << "true";
    }
    void targetSizeTwoPassFlag()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, audioQueue);
        QFETCH(QStringList, calls);
        QFETCH(bool, preferTargetSize);
        QFETCH(QString, flag);
        Source source(encoder);
        source.setEncoder(QStringLiteral("preferTargetSize"), preferTargetSize);
        source.audioQueue = audioQueue;
        source.encoderCalls = calls;
        QCOMPARE(source.infos().value(CallInfo::TargetSizeTwoPass), flag);
    }

    void bFramesAndTargetSizePerEncoder_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("bFrames");
        QTest::addColumn<QString>("expectedBFrames");
        QTest::addColumn<QString>("expectedTargetSize");
        // The B-frame flag follows the setting for Xvid alone: 0 gives false and 2 gives true.
        // x264 gets 3 below and still reports false.
        QTest::newRow("xvid none") << "xvidModel" << "0" << "false" << "700";
        QTest::newRow("xvid two") << "xvidModel" << "2" << "true" << "700";
        QTest::newRow("x264 never") << "x264Model" << "3" << "false" << "700";
        // A target size is set in the model for this row and the two after it too, yet the field
        // stays empty for these encoders.
        QTest::newRow("ProRes has no size") << "ProResModel" << "2" << "false" << "";
        QTest::newRow("DivX265 has no size") << "DivX265Model" << "2" << "false" << "";
        QTest::newRow("Kvazaar has no size") << "KvazaarModel" << "2" << "false" << "";
        QTest::newRow("VP8") << "VP8Model" << "2" << "false" << "700";
    }
    void bFramesAndTargetSizePerEncoder()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, bFrames);
        QFETCH(QString, expectedBFrames);
        QFETCH(QString, expectedTargetSize);
        Source source(encoder);
        // Both values are set for each encoder, so an unexpected "true" or size cannot be excused
        // by a missing field.
        source.setEncoder(QStringLiteral("maxBFrames"), bFrames);
        source.setEncoder(QStringLiteral("targetSize"), QStringLiteral("700"));
        const QStringList infos = source.infos();
        QCOMPARE(infos.value(CallInfo::BFrames), expectedBFrames);
        QCOMPARE(infos.value(CallInfo::TargetSize), expectedTargetSize);
        QCOMPARE(infos.value(CallInfo::Encoder), encoder);
    }

    void interlacedOutputFlag_data()
    {
        QTest::addColumn<QString>("encoder"); // empty: passthrough
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("flag");
        // Nothing is known about the scan here, and the stream then counts as interlaced.
        QTest::newRow("passthrough unknown scan") << "" << QStringList{} << "true";
        QTest::newRow("passthrough progressive") << "" << QStringList{"s:Interlacing=progressive"} << "false";
        // The result of the analysis outranks what the stream says about itself: progressive in
        // the stream and top field first in the analysis give true.
        QTest::newRow("passthrough analysis wins")
            << "" << QStringList{"s:Interlacing=progressive", "s:interlacedAnalyseResult=top field first"} << "true";
        QTest::newRow("passthrough telecine") << "" << QStringList{"s:interlacedAnalyseResult=telecine"} << "false";
        QTest::newRow("passthrough mixed") << "" << QStringList{"s:Interlacing=mixed"} << "false";
        QTest::newRow("x264 progressive") << "x264Model" << QStringList{} << "false";
        QTest::newRow("x264 interlaced") << "x264Model" << QStringList{"e:interlaced=true"} << "true";
        QTest::newRow("x264 fake interlaced") << "x264Model" << QStringList{"e:fakeInterlaced=true"} << "true";
        QTest::newRow("filter interlaced") << "VP8Model" << QStringList{"f:outputInterlaced=true"} << "true";
        QTest::newRow("xvid interlaced") << "xvidModel" << QStringList{"e:xvidInterlaced=true"} << "true";
        // The field name belongs to x264. Reading it for another encoder would mark the output as
        // interlaced because of a setting that encoder never sees.
        QTest::newRow("x264's field means nothing to VP8") << "VP8Model" << QStringList{"e:interlaced=true"}
                                                           << "false";
    }
    void interlacedOutputFlag()
    {
        QFETCH(QString, encoder);
        QFETCH(QStringList, settings);
        QFETCH(QString, flag);
        // A Source can't be made without an encoder name, so passthrough rows borrow one and then
        // switch the encoder off.
        Source source(encoder.isEmpty() ? QStringLiteral("x264Model") : encoder);
        source.withoutEncoder = encoder.isEmpty();
        source.apply(settings);
        QCOMPARE(source.infos().value(CallInfo::InterlacedOutput), flag);
    }

    void interlacedAvcFlag_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("scan");
        QTest::addColumn<QString>("flag");
        QTest::newRow("tff") << "AVC" << "top field first" << "true";
        // The format is compared without regard to case here, unlike in the choice of the mp4 ID,
        // where "mpeg-4" is another format. Either field order counts as interlaced.
        QTest::newRow("bff lower case format") << "avc" << "bottom field first" << "true";
        QTest::newRow("progressive") << "AVC" << "progressive" << "false";
        QTest::newRow("MPEG-2 tff") << "MPEG Video" << "top field first" << "false";
    }
    void interlacedAvcFlag()
    {
        QFETCH(QString, format);
        QFETCH(QString, scan);
        QFETCH(QString, flag);
        Source source;
        source.setStream(QStringLiteral("Format"), format);
        source.setStream(QStringLiteral("Interlacing"), scan);
        QCOMPARE(source.infos().value(CallInfo::InterlacedAvc), flag);
    }

    void stretchFactor_data()
    {
        QTest::addColumn<bool>("withMuxing");
        QTest::addColumn<bool>("useStretch");
        QTest::addColumn<QString>("handling");
        QTest::addColumn<QString>("speedUp");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<bool>("complaint");
        // "1/1" means no stretching. It is the answer without a muxing model, with stretching
        // switched off and with the handling "ignore", whatever the speed-up says.
        QTest::newRow("no muxing model") << false << true << "manual" << "25/24" << "1/1" << false;
        QTest::newRow("stretch off") << true << false << "pass-through inverted" << "25/24" << "1/1" << false;
        QTest::newRow("ignore") << true << true << "ignore" << "25/24" << "1/1" << false;
        // Inverting swaps the two parts of the fraction: a speed-up of 25/24 becomes a stretch of
        // 24/25.
        QTest::newRow("inverted") << true << true << "pass-through inverted" << "25/24" << "24/25" << false;
        // Without a slash there are no two parts to swap, so the text is handed on unchanged and
        // an error names it. The empty text in the next row passes without one.
        QTest::newRow("inverted, one part") << true << true << "pass-through inverted" << "25" << "25" << true;
        QTest::newRow("inverted, empty") << true << true << "pass-through inverted" << "" << "" << false;
        QTest::newRow("pass-through") << true << true << "pass-through" << "25/24" << "25/24" << false;
    }
    void stretchFactor()
    {
        QFETCH(bool, withMuxing);
        QFETCH(bool, useStretch);
        QFETCH(QString, handling);
        QFETCH(QString, speedUp);
        QFETCH(QString, factor);
        QFETCH(bool, complaint);
        Source source;
        source.withMuxing = withMuxing;
        // The fields are filled even when the context will carry no muxing model, so the first row
        // shows that they are not consulted then.
        source.muxing.addBoolField(QStringLiteral("useMkvStretch"), useStretch);
        source.muxing.addStringField(QStringLiteral("stretchHandling"), handling);
        source.muxing.addStringField(QStringLiteral("speedUp"), speedUp);
        MessageRecorder messages;
        QCOMPARE(source.infos().value(CallInfo::Stretch), factor);
        QCOMPARE(messages.contains(ERROR, QStringLiteral("handle this properly: 25")), complaint);
    }

    void manualStretchIsAFraction()
    {
        Source source;
        source.withMuxing = true;
        source.muxing.addBoolField(QStringLiteral("useMkvStretch"), true);
        source.muxing.addStringField(QStringLiteral("stretchHandling"), QStringLiteral("manual"));
        source.muxing.addStringField(QStringLiteral("mkvStretch"), QStringLiteral("0.5"));
        const QString factor = source.infos().value(CallInfo::Stretch);
        // Only the form and the value are fixed, not the parts: 1/2 and 500/1000 would both do for
        // 0.5.
        QVERIFY2(factor.contains(QLatin1Char('/')), qPrintable(factor));
        QCOMPARE(fractionToDouble(factor), 0.5);
    }

    void timecodesIgnoredForPassthrough()
    {
        // The steps are 40, 60, 20 and 80 ms, so the times are uneven and can't be expressed as
        // one constant rate.
        const QString vfr = QStringLiteral("# timecode format v2\n0\n40\n100\n120\n200\n");
        Source source;
        source.withoutEncoder = true;
        source.setStream(QStringLiteral("timecode"), vfr);
        source.withMuxing = true;
        source.muxing.addBoolField(QStringLiteral("ignoreTimecodes"), true);
        QCOMPARE(source.infos().value(CallInfo::Timecodes), QString());
        // The same Source is asked twice. Clearing the switch and getting the times back proves
        // that the switch emptied the field, and not a lack of usable times.
        source.muxing.set(QStringLiteral("ignoreTimecodes"), QStringLiteral("value"), false);
        QVERIFY(!source.infos().value(CallInfo::Timecodes).isEmpty());
    }

    // A variable rate: where the output keeps frame times, the entry hands
    // the source's times on; elsewhere the decoder makes the rate constant,
    // and the encoder counts the frames the times span at the output rate
    // (1 s at 25 fps and 1 s at 60 fps: 85 frames, 120 at 60 fps).
    void variableRateByOutput_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<bool>("timesKept");
        QTest::addColumn<QString>("frames");
        const QString x264 = QStringLiteral("x264Model");
        QTest::newRow("mkv keeps the times") << x264 << "/o/a.mkv" << QStringList() << true << "85/60";
        QTest::newRow("webm keeps the times") << "VP8Model" << "/o/a.webm" << QStringList() << true << "85/60";
        QTest::newRow("mp4 keeps the times") << x264 << "/o/a.mp4" << QStringList() << true << "85/60";
        QTest::newRow("mov keeps the times") << x264 << "/o/a.mov" << QStringList() << true << "85/60";
        // Clearing the tsMuxeR version stands for a missing tool. The m2ts file then keeps its
        // times, while the next row, with the tool present, does not.
        QTest::newRow("m2ts through ffmpeg keeps the times")
            << x264 << "/o/a.m2ts" << QStringList{"noTsMuxeR"} << true << "85/60";
        QTest::newRow("m2ts through tsMuxeR is constant") << x264 << "/o/a.m2ts" << QStringList() << false
                                                         << "120/60";
        QTest::newRow("avi is constant") << "xvidModel" << "/o/a.avi" << QStringList() << false << "120/60";
        QTest::newRow("a raw stream is constant") << x264 << "/o/a.264" << QStringList() << false << "120/60";
        QTest::newRow("ProRes is constant") << "ProResModel" << "/o/a.mov" << QStringList() << false << "120/60";
        // The container could keep the times, but the decoder is told to deliver a constant rate,
        // so the frames are counted as for the outputs above.
        QTest::newRow("a forced constant decoder rate")
            << x264 << "/o/a.mkv" << QStringList{"forceDecoderCFR"} << false << "120/60";
        // Without times the span of the stream can't be computed, so the count stays at 85
        // although no times are handed on.
        QTest::newRow("times unknown") << x264 << "/o/a.mkv" << QStringList{"noTimes"} << false << "85/60";
    }
    void variableRateByOutput()
    {
        QFETCH(QString, encoder);
        QFETCH(QString, output);
        QFETCH(QStringList, changes);
        QFETCH(bool, timesKept);
        Source source(encoder);
        QString timecodes = QStringLiteral("# timecode format v2");
        // Frames 0 to 24 start 40 ms apart, the last at 960. Frame 25 starts at 1000 and frame 84
        // at 1000 + 59 x 1000 / 60, rounded to 1983. With the last frame's own duration the stream
        // spans two seconds, which at 60 fps takes 120 frames.
        for (int i = 0; i < 85; ++i)
            timecodes += QLatin1Char('\n') + QString::number(i < 25 ? i * 40 : 1000 + qRound((i - 25) * 1000.0 / 60));
        source.setStream(QStringLiteral("Frame rate mode"), QStringLiteral("VFR"));
        source.setStream(QStringLiteral("Frame rate"), QStringLiteral("60"));
        if (!changes.contains(QStringLiteral("noTimes")))
            source.setStream(QStringLiteral("timecode"), timecodes);
        source.apply({QStringLiteral("f:outputFramerate=60"), QStringLiteral("f:outputFramecount=85")});
        if (changes.contains(QStringLiteral("noTsMuxeR")))
            source.main.tsMuxeRVersion.clear();
        source.misc.forceDecoderCFR = changes.contains(QStringLiteral("forceDecoderCFR"));
        source.output = output;
        const QStringList infos = source.infos();
        QCOMPARE(!infos.value(CallInfo::Timecodes).isEmpty(), timesKept);
        // QTEST fetches the "frames" column itself, which is why it is not among the fetched
        // values at the top.
        QTEST(infos.value(CallInfo::FrameCountAndRate), "frames");
    }

    // x264 told to read the source's times takes the constant rate instead
    // where the output can't keep them; without --fps it would take 25.
    void x264TakesTheConstantRate_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("rateOption");
        QTest::newRow("mkv") << "/out/film.mkv" << "--tcfile-in INPUTTIMECODES";
        // 60 fps appears as 60000/1000 in x264's option.
        QTest::newRow("avi") << "/out/film.avi" << "--fps 60000/1000";
    }
    void x264TakesTheConstantRate()
    {
        QFETCH(QString, output);
        QFETCH(QString, rateOption);
        Source source;
        source.setStream(QStringLiteral("Frame rate mode"), QStringLiteral("VFR"));
        source.setStream(QStringLiteral("Frame rate"), QStringLiteral("60"));
        source.setStream(QStringLiteral("timecode"), QStringLiteral("# timecode format v2\n0\n40\n80\n97\n113\n130"));
        source.apply({QStringLiteral("f:outputFramerate=60")});
        source.output = output;
        x264Model model;
        x264Defaults(model);
        // The times are only wanted from the option if x264 is asked to take them from the input,
        // and its internal decoder is switched off so that the pictures come from another program.
        applyX264Settings(model, {{"timeCodesFromInput", true}, {"preferX264sInternalDecoder", false}});
        VideoCallContext context = source.make();
        // Replaces the generic model the Source made for itself by the real one. The model has to
        // stay alive as long as the context that points to it.
        context.model = &model;
        bool flag = true;
        const QStringList list = generateX264Call(context, flag);
        QVERIFY(list.size() >= 4);
        // Entries 0 and 1 are the information and the decoder, entries 2 and 3 the two passes. The
        // size check before makes both passes certain to be there, so the loop can't pass by
        // having nothing to look at.
        for (const QString &pass : list.mid(2, 2)) {
            QVERIFY2(pass.contains(QStringLiteral(" ") + rateOption + QStringLiteral(" ")), qPrintable(pass));
            // The two options contradict each other, one naming a constant rate and one a file of
            // times, so a pass may carry only one of them.
            QVERIFY2(!pass.contains(QLatin1String(" --fps ")) || !pass.contains(QLatin1String(" --tcfile-in ")),
                     qPrintable(pass));
        }
    }

    void scriptHookFillsItsFields_data()
    {
        QTest::addColumn<bool>("keepIntermediate");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("format");
        // The folder for the index files is the temporary one, unless intermediate files are kept;
        // then it is the folder of the output.
        QTest::newRow("temporary folder") << false << "V_MPEG4/ISO/AVC" << "/work/temp" << "AVC";
        QTest::newRow("beside the output") << true << "V_MPEG4/ISO/AVC" << "/out" << "AVC";
        // For this codec the generator is told the codec's own name as the format, where the
        // Matroska name in the rows above leads to AVC.
        QTest::newRow("screen codec") << false << "mss2" << "/work/temp" << "mss2";
    }
    void scriptHookFillsItsFields()
    {
        QFETCH(bool, keepIntermediate);
        QFETCH(QString, codec);
        QFETCH(QString, folder);
        QFETCH(QString, format);
        Source source;
        source.useGenerator = true;
        source.misc.keepIntermediate = keepIntermediate;
        source.setStream(QStringLiteral("Codec"), codec);
        source.generator.setScript(QStringLiteral("LoadPlugin(x)"));
        source.generator.setFilesToIndex({QStringLiteral("/m/a b.mkv"), QStringLiteral("/m/c.mkv")});
        source.generator.setTimecodeFile(QStringLiteral("/work/temp/t c.txt"));
        // The context is kept in a variable here instead of using infos(), because the builder
        // writes the generated script back into it and the test reads it there.
        VideoCallContext context = source.make();
        const QStringList infos = generateCallInfos(context, {});
        QCOMPARE(source.generator.calls, 1);
        QCOMPARE(source.generator.arguments.value(0), folder);
        QCOMPARE(source.generator.arguments.value(2), format);
        // The sixth argument is a marker text that the generator has to receive as it stands.
        QCOMPARE(source.generator.arguments.value(5), QStringLiteral("SCRIPTID_:_"));
        QCOMPARE(context.script, QStringLiteral("LoadPlugin(x)"));
        QCOMPARE(infos.value(CallInfo::Script), QStringLiteral("LoadPlugin(x)"));
        QCOMPARE(infos.value(CallInfo::Format), format);
        // The field holds a list of its own, with a separator that differs from those of the
        // entry. Each part is a quoted path.
        const QStringList indexed = infos.value(CallInfo::FilesToIndex).split(QStringLiteral(" ?=? "));
        QCOMPARE(indexed.size(), 2);
        QCOMPARE(unquotePath(indexed.first()), QStringLiteral("/m/a b.mkv"));
        QCOMPARE(unquotePath(infos.value(CallInfo::TimecodeFile)), QStringLiteral("/work/temp/t c.txt"));
    }

    // ---- chapters

    void chaptersOfSourceCompareTheSourceExactly_data()
    {
        QTest::addColumn<QString>("sourceId");
        QTest::addColumn<QString>("expected");
        // A lone quote in a name must not hold the following entries together.
        QTest::newRow("one") << "1" << chapterEntries().at(0) + " ### " + chapterEntries().at(3);
        // Source 1 must not collect this entry, nor the one of source 12. A comparison by the
        // beginning of the name would give "Source_1" all of them.
        QTest::newRow("ten") << "10" << chapterEntries().at(1);
        QTest::newRow("twelve") << "12" << chapterEntries().at(2);
        // A source without chapters gives an empty text and no stray separator.
        QTest::newRow("none") << "3" << "";
    }
    void chaptersOfSourceCompareTheSourceExactly()
    {
        QFETCH(QString, sourceId);
        QFETCH(QString, expected);
        Source source;
        source.sourceId = sourceId;
        source.chapters.addStringField(QStringLiteral("chapters"), chapterEntries().join(QStringLiteral(" ### ")));
        QCOMPARE(chaptersOfSource(source.make()), expected);
    }

    // ---- the x264 list

    // Two passes with chapters: information, decoder, both passes, the QP
    // entry and last the output with the QP file; "decodedBy" is cleared.
    void x264ListWithQpFile()
    {
        Source source;
        x264Model model;
        x264Defaults(model);
        source.setStream(QStringLiteral("Chapter selection"), QStringLiteral("1-2"));
        // Two chapters belong to source 1, at 0 and 1 second. The one of source 10 at half a
        // second lies between them and must not leave a key frame behind.
        source.chapters.addStringField(QStringLiteral("chapters"),
                                       QStringLiteral("Source_1 :*: 00:00:00.000 :*: a :*: x ### Source_10 :*: "
                                                      "00:00:00.500 :*: b :*: x ### Source_1 :*: 00:00:01.000 :*: "
                                                      "c :*: x"));
        VideoCallContext context = source.make();
        context.model = &model;
        bool flag = true;
        const QStringList list = generateX264Call(context, flag);
        QCOMPARE(list.size(), 6);
        QCOMPARE(fieldsOf(list.at(0)).value(CallInfo::Encoder), QStringLiteral("x264Model"));
        // The defaults prefer x264's internal decoder, so the decoder entry is itself an x264
        // call.
        QVERIFY2(list.at(1).startsWith(QLatin1String("x264 ")), qPrintable(list.at(1)));
        QVERIFY2(list.at(2).contains(QLatin1String("--pass 1")), qPrintable(list.at(2)));
        QVERIFY2(list.at(2).contains(QLatin1String("--qpfile GENERATED_QP_FILE")), qPrintable(list.at(2)));
        QVERIFY2(list.at(3).contains(QLatin1String("--pass 2")), qPrintable(list.at(3)));
        // The chapter at 1 second falls on frame 25 at 25 fps. Each chapter start becomes "frame I
        // -1", a forced I-frame with the quantizer left to x264. The text in front is the marker
        // that the passes carry as their QP file.
        QCOMPARE(list.at(4), QStringLiteral("GENERATED_QP_FILE:0 I -1 :*: 25 I -1"));
        QCOMPARE(list.at(5), QStringLiteral("\"/out/film.mkv\" :*: \"/work/temp/film.qp\""));
        // The builder may note the decoder in the model while it works. A note left behind would
        // carry over into the next list built from the same model.
        QCOMPARE(model.getString(QStringLiteral("decodedBy")), QString());
        QVERIFY(flag);
    }

    void x264ListWithoutChapters()
    {
        Source source;
        x264Model model;
        x264Defaults(model);
        VideoCallContext context = source.make();
        context.model = &model;
        bool flag = true;
        const QStringList list = generateX264Call(context, flag);
        QCOMPARE(list.size(), 5);
        // The defaults ask for a QP file, but without chapters there is nothing to write, so the
        // marker may appear in neither pass and the QP entry is left out: five entries instead of
        // six.
        for (const QString &call : list.mid(2, 2))
            QVERIFY2(!call.contains(QLatin1String("GENERATED_QP_FILE")), qPrintable(call));
        QCOMPARE(list.last(), QStringLiteral("\"/out/film.mkv\""));
    }

    void x264OutputChecks_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("flagAfter");
        // 319 can't be halved for the chroma planes of 4:2:0. With one input the flag is cleared
        // as well; with several, as in the next row, it stays set and only this list is empty.
        QTest::newRow("odd width, one input") << QStringList{"f:outputWidth=319"} << "/media/clip.mkv"
                                              << "would be encoded at 319x240" << false;
        QTest::newRow("odd width, several inputs") << QStringList{"f:outputWidth=319"}
                                                   << "/media/clip.mkv :*: /media/two.mkv"
                                                   << "would be encoded at 319x240" << true;
        // A device's level is kept: the level the picture needs is refused.
        QTest::newRow("level too low for the device")
            << QStringList{"e:avcLevel=1.0", "e:hardwareRestriction=true", "e:videoWidth=1920",
                           "e:videoHeight=1080"}
            << "/media/clip.mkv" << "Current avc level needs to be at least: " << true;
        QTest::newRow("8K at 60 fps, beyond every level")
            << QStringList{"e:videoWidth=7680", "e:videoHeight=4320", "e:videoFramerate=60"} << "/media/clip.mkv"
            << "No H.264 level holds 7680x4320 at 60 fps" << true;
        // The rate is as low as 1 fps, so the frame size alone decides: 8192 / 16 = 512, and 512 x
        // 512 makes 262144 macroblocks.
        QTest::newRow("a frame beyond every level")
            << QStringList{"e:videoWidth=8192", "e:videoHeight=8192", "e:videoFramerate=1"} << "/media/clip.mkv"
            << "No H.264 level holds 8192x8192 at 1 fps" << true;
    }
    void x264OutputChecks()
    {
        QFETCH(QStringList, settings);
        QFETCH(QString, input);
        QFETCH(QString, message);
        QFETCH(bool, flagAfter);
        Source source;
        x264Model model;
        x264Defaults(model);
        for (const QString &setting : settings) {
            // Encoder settings have to go to the real model, because the context is pointed at it
            // below. The prefix "e:" would otherwise set them in the Source's generic model, which
            // the builder doesn't see here.
            if (setting.startsWith(QLatin1String("e:")))
                applyX264Settings(model, {{setting.mid(2).section('=', 0, 0), setting.section('=', 1)}});
            else
                source.apply({setting});
        }
        // Set directly after the settings so that a row can give several inputs in one text,
        // joined by the field separator.
        source.main.input = input;
        VideoCallContext context = source.make();
        context.model = &model;
        bool flag = true;
        MessageRecorder messages;
        QVERIFY(generateX264Call(context, flag).isEmpty());
        QVERIFY2(messages.contains(ERROR | INFO, message), qPrintable(messages.texts(ERROR).join('\n')));
        // Asking the recorder for ERROR | INFO does not show that one message carried both types.
        // The loop looks for a single message with both bits set.
        bool both = false;
        for (const MessageRecorder::Message &m : messages.entries())
            both = both || (m.text.contains(message) && (m.types & ERROR) && (m.types & INFO));
        QVERIFY(both);
        QCOMPARE(flag, flagAfter);
    }

    // The level x264 declares follows the picture's size and rate where the
    // set one is too low, and the console names both; a set level that holds
    // the picture is kept.
    void x264LevelFollowsPicture_data()
    {
        QTest::addColumn<QString>("setLevel");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("declared");
        // A 1080p picture is 120 x 68 = 8160 macroblocks, so 50 fps needs 408000 a second. Level
        // 4.1 allows 245760 and 4.2 allows 522240. At 25 fps it is 204000, which 4.1 holds, so
        // that row keeps its level.
        QTest::newRow("1080p50 at 4.1") << "4.1" << 1920 << 1080 << "50" << "4.2";
        // 240 x 135 = 32400 macroblocks, 972000 a second at 30 fps, just fits level 5.1 with its
        // 983040. Twice the rate in the next row needs 5.2.
        QTest::newRow("2160p30 at 4.1") << "4.1" << 3840 << 2160 << "30" << "5.1";
        QTest::newRow("2160p60 at 4.1") << "4.1" << 3840 << 2160 << "60" << "5.2";
        QTest::newRow("1080p25 at 4.1 kept") << "4.1" << 1920 << 1080 << "25" << "4.1";
        QTest::newRow("1080p50 at 5.1 kept") << "5.1" << 1920 << 1080 << "50" << "5.1";
    }
    void x264LevelFollowsPicture()
    {
        QFETCH(QString, setLevel);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, rate);
        QFETCH(QString, declared);
        Source source;
        x264Model model;
        x264Defaults(model);
        applyX264Settings(model, {{"avcLevel", setLevel}, {"videoWidth", width}, {"videoHeight", height},
                                  {"videoFramerate", rate}});
        // Makes sure that the model accepted the low level. If it had been raised on setting, the
        // checks below would not show what the builder does.
        QCOMPARE(model.getString(QStringLiteral("avcLevel")), setLevel);
        VideoCallContext context = source.make();
        context.model = &model;
        bool flag = true;
        MessageRecorder messages;
        const QStringList list = generateX264Call(context, flag);
        QVERIFY2(list.size() >= 3, qPrintable(messages.texts(ERROR).join('\n')));
        // The list may end with entries that are not commands, so only those that start with the
        // program's name are checked. The space after the level keeps a longer number from
        // matching.
        for (const QString &call : list.mid(2)) {
            if (call.startsWith(QLatin1String("x264 ")))
                QVERIFY2(call.contains(QLatin1String("--level ") + declared + QLatin1Char(' ')), qPrintable(call));
        }
        // The setting itself stays as the user left it.
        QCOMPARE(model.getString(QStringLiteral("avcLevel")), setLevel);
        const QString said = QStringLiteral("x264 declares level %1 instead of the set level %2").arg(declared, setLevel);
        // The console speaks up exactly when the declared level differs from the set one. A
        // message for a kept level would be as wrong as a missing one for a changed level.
        QCOMPARE(messages.contains(CONSOLE, said), declared != setLevel);
        QVERIFY(flag);
    }

    // The list of a Matroska source decoded by ffmpeg: each pass runs as
    // job creation runs it (decoder | x264, the QP file written from its
    // entry) with the real ffmpeg and x264.
    void x264ListRunsWithFFmpegAndX264()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        Source source(QStringLiteral("x264Model"), clip);
        x264Model model;
        x264Defaults(model);
        // Both settings are needed to get ffmpeg: this one takes the decoding away from x264
        // itself, the preference below picks ffmpeg among the other decoders.
        applyX264Settings(model, {{"preferX264sInternalDecoder", false}});
        source.apply({QStringLiteral("g:preferFFmpeg=true")});
        source.setStream(QStringLiteral("Chapter selection"), QStringLiteral("1-2"));
        source.chapters.addStringField(QStringLiteral("chapters"),
                                       QStringLiteral("Source_1 :*: 00:00:00.000 :*: Opening :*: x ### Source_1 :*: "
                                                      "00:00:01.000 :*: Closing :*: x"));
        source.output = work.filePath(QStringLiteral("film.mkv"));
        source.tempFolder = work.path();
        source.misc.defaultTempPath = work.path();
        VideoCallContext context = source.make();
        context.model = &model;
        bool flag = true;
        const QStringList list = generateX264Call(context, flag);
        // Information, decoder, two passes, QP data and output. The indexes used below rest on
        // this count.
        QVERIFY2(list.size() == 6, qPrintable(list.join('\n')));
        const QString decoder = list.at(1);
        QVERIFY2(decoder.startsWith(QLatin1String("ffmpeg ")), qPrintable(decoder));

        // The last entry holds the quoted output and the quoted path of the QP file, joined by the
        // field separator.
        const QStringList qpFile = list.last().split(CommandText::fieldSeparator());
        QCOMPARE(qpFile.size(), 2);
        const QString qpPath = unquotePath(qpFile.at(1));
        // The QP file belongs into the temporary folder, which is the same folder as the output's
        // here.
        QCOMPARE(QFileInfo(qpPath).absolutePath(), QFileInfo(work.path()).absoluteFilePath());
        QFile qp(qpPath);
        QVERIFY(qp.open(QIODevice::WriteOnly));
        // Drops the marker and its colon and puts each frame on a line of its own: "0 I -1 :*: 25
        // I -1" becomes the lines "0 I -1" and "25 I -1", the form x264 reads.
        qp.write(list.at(4).mid(QStringLiteral("GENERATED_QP_FILE:").size()).replace(" :*: ", "\n").toUtf8());
        // The file has to be closed, and so written out, before x264 opens it.
        qp.close();

        // The loop copies each call because the marker in it is replaced by the real, quoted path.
        // The first pass has to run first, since the second reads the statistics it writes.
        for (QString call : list.mid(2, 2)) {
            call.replace(QStringLiteral("GENERATED_QP_FILE"), quotePath(qpPath));
            const QString chain = decoder + CommandText::chainSeparator() + call;
            const CommandRun::Result run = CommandRun::run(chain, work.path());
            QVERIFY2(run.succeeded(), qPrintable(chain + QLatin1Char('\n') + run.standardError + run.parseError));
        }
        // The passes write a raw stream named after the output. Packing it into the Matroska file
        // is not part of this list, so film.mkv itself is not looked for.
        const QString encoded = work.filePath(QStringLiteral("film.264"));
        const QJsonObject video = TestMedia::probe(encoded).value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 320);
    }

    // The x265 list: decoder | x265 runs with the real ffmpeg and x265 and
    // writes the raw stream beside the output's name in the temporary folder.
    void x265ListRunsWithFFmpegAndX265()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        Source source(QStringLiteral("x265Model"), clip);
        source.output = work.filePath(QStringLiteral("film.mkv"));
        source.tempFolder = work.path();
        source.misc.defaultTempPath = work.path();
        x265Model model;
        // Takes the picture's properties from the filter settings into the encoder model, which
        // the call is then built from.
        model.adjustToModel(&source.filtering);
        VideoCallContext context = source.make();
        context.model = &model;
        bool flag = true;
        const QStringList list = generateX265Call(context, flag);
        // Information, decoder and a single encoder call, so one chain is the whole encode.
        QVERIFY2(list.size() == 3, qPrintable(list.join('\n')));
        QVERIFY2(list.at(2).startsWith(QLatin1String("x265 ")), qPrintable(list.at(2)));
        const QString chain = list.at(1) + CommandText::chainSeparator() + list.at(2);
        const CommandRun::Result run = CommandRun::run(chain, work.path());
        QVERIFY2(run.succeeded(), qPrintable(chain + QLatin1Char('\n') + run.standardError + run.parseError));
        const QJsonObject video = TestMedia::probe(work.filePath(QStringLiteral("film.265")))
                                      .value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("hevc"));
        // Compared with the width the model took over, not with a fixed number, so the check
        // covers the way from the filter settings to the encoded stream.
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), model.getInt(QStringLiteral("videoWidth")));
    }

    // The whole Xvid list, with the decoder the program chooses, runs pass by
    // pass through the real tools.
    void xvidListRuns_data()
    {
        QTest::addColumn<bool>("preferFFmpeg");
        QTest::addColumn<QString>("output");
        // The file probed at the end is movie.avi in both rows: for the Matroska output mencoder
        // writes an AVI too, which leaves the packing to a later step.
        QTest::newRow("avi") << false << "movie.avi";
        QTest::newRow("mkv") << false << "movie.mkv";
    }
    void xvidListRuns()
    {
        QFETCH(bool, preferFFmpeg);
        QFETCH(QString, output);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        Source source(QStringLiteral("xvidModel"), clip);
        // Has to come before the settings of the test, because the defaults set discard1stPass to
        // false.
        xvidDefaults(source);
        source.setEncoder(QStringLiteral("discard1stPass"), true);
        source.misc.preferFFmpeg = preferFFmpeg;
        source.output = work.filePath(output);
        source.tempFolder = work.path();
        source.misc.defaultTempPath = work.path();
        VideoCallContext context = source.make();
        bool flag = true;
        const QStringList list = generateXvidCall(context, flag);
        // Information and two passes. There is no entry for the decoder, as it is merged into each
        // pass.
        QVERIFY2(list.size() == 3, qPrintable(list.join('\n')));
        // True because the defaults set two B-frames.
        QCOMPARE(fieldsOf(list.first()).value(CallInfo::BFrames), QStringLiteral("true"));
        QVERIFY2(list.at(1).endsWith(QLatin1String(" -o \"/dev/null\"")), qPrintable(list.at(1)));
        // The order matters: the second pass needs the statistics file that the first one leaves
        // in the temporary folder, even though its pictures go to /dev/null.
        for (const QString &call : list.mid(1)) {
            const CommandRun::Result run = CommandRun::run(call, work.path());
            QVERIFY2(run.succeeded(), qPrintable(call + QLatin1Char('\n') + run.standardError + run.parseError));
        }
        const QString written = work.filePath(QStringLiteral("movie.avi"));
        const QJsonObject video = TestMedia::probe(written).value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mpeg4"));
    }

    // The ProRes list with the decoder the program chooses: no audio, so the
    // call writes the output itself.
    void proResListRuns()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        Source source(QStringLiteral("ProResModel"), clip);
        // The encoder has to be named before the call is generated, as an unknown name gives no
        // call. The remaining fields come from the real ProRes model.
        source.encoder->addStringField(QStringLiteral("proresEncoder"), QStringLiteral("tessel"));
        addRealModelFields<ProResModel>(*source.encoder);
        source.output = work.filePath(QStringLiteral("film.mov"));
        source.tempFolder = work.path();
        VideoCallContext context = source.make();
        bool flag = true;
        const QStringList list = generateProResCall(context, flag);
        QVERIFY2(list.size() == 3, qPrintable(list.join('\n')));
        // The decoder entry is empty when ffmpeg decodes and encodes in one call. Joining it
        // anyway would put a pipe without a first command in front.
        const QString chain =
            list.at(1).isEmpty() ? list.at(2) : list.at(1) + CommandText::chainSeparator() + list.at(2);
        const CommandRun::Result run = CommandRun::run(chain, work.path());
        QVERIFY2(run.succeeded(), qPrintable(chain + QLatin1Char('\n') + run.standardError + run.parseError));
        const QJsonObject video =
            TestMedia::probe(source.output).value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("prores"));
    }

    // A list that cannot be complete is no list at all.
    void x264IncompleteListIsEmpty_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("message");
        // This one fails in the information entry, before any call is complete, and the whole list
        // is dropped with it.
        QTest::newRow("no output frame count") << "f:outputFramecount=0" << "Output frame count returned zero!";
        // The zones text goes on with an option of its own. Put into the command as it stands, it
        // would redirect the output, so it is refused and the list stays empty.
        QTest::newRow("refused zones") << "e:zones=0,10,crf=20 --output /tmp/x" << "";
    }
    void x264IncompleteListIsEmpty()
    {
        QFETCH(QString, setting);
        QFETCH(QString, message);
        Source source;
        x264Model model;
        x264Defaults(model);
        if (setting.startsWith(QLatin1String("e:")))
            applyX264Settings(model, {{setting.mid(2).section('=', 0, 0), setting.section('=', 1)}});
        else
            source.apply({setting});
        VideoCallContext context = source.make();
        context.model = &model;
        bool flag = true;
        MessageRecorder messages;
        QVERIFY(generateX264Call(context, flag).isEmpty());
        // The second row fixes no wording, so this line is what demands an error there.
        QVERIFY(!messages.texts(ERROR).isEmpty());
        QVERIFY(messages.contains(ERROR, message));
        QVERIFY(flag);
    }

    // ---- builders without a call

    void encodersWithoutCallsGiveEmptyLists_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::newRow("Kvazaar") << "KvazaarModel";
        QTest::newRow("DivX265") << "DivX265Model";
        QTest::newRow("VP8") << "VP8Model";
        QTest::newRow("CUDA") << "cudaH264Model";
    }
    void encodersWithoutCallsGiveEmptyLists()
    {
        QFETCH(QString, encoder);
        using Builder = QStringList (*)(VideoCallContext &, bool &);
        // The builders share one signature and can be picked by name. A name that is not in the
        // table would give a null function pointer and crash the call below, so a new row needs an
        // entry here too.
        const QHash<QString, Builder> builders{{"KvazaarModel", generateKvazaarCall},
                                               {"DivX265Model", generateDivX265Call},
                                               {"VP8Model", generateVP8Call},
                                               {"cudaH264Model", generateCudaH264Call}};
        Source source(encoder);
        // x264 reads the source itself here, so a decoder call exists.
        VideoCallContext context = source.make();
        bool flag = true;
        QVERIFY(builders.value(encoder)(context, flag).isEmpty());
        // An empty list from these encoders is no failure, so the flag has to stay as it was.
        QVERIFY(flag);
    }

    // ---- the other encoders' generators

    void proResCall_data()
    {
        QTest::addColumn<QString>("encoder");
        QTest::addColumn<bool>("old");
        QTest::addColumn<bool>("noMuxAndSplit");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("call");
        // The file takes the base name of the output with the ending .mov, whatever the output's
        // own ending is: /v/clip.mkv becomes /t/clip.mov in the temporary folder. In the next row
        // it stays in /v.
        QTest::newRow("default") << "morrow" << false << false << "/v/clip.mkv"
                                 << "ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov \"/t/clip.mov\"";
        QTest::newRow("beside the output") << "morrow" << false << true << "/v/clip.mkv"
                                           << "ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov \"/v/clip.mov\"";
        // The switch for old ffmpeg builds is on here and changes nothing, as this encoder's name
        // is the same either way.
        QTest::newRow("standard") << "standard" << true << false << "/v/clip.mkv"
                                  << "ffmpeg -y -i - -vcodec prores -profile:v 0 -f mov \"/t/clip.mov\"";
        QTest::newRow("tessel") << "tessel" << false << false << "/v/clip.mkv"
                                << "ffmpeg -y -i - -vcodec prores_ks -profile:v 0 -f mov \"/t/clip.mov\"";
        // The same choice as in the row before, but the older ffmpeg knows this encoder under
        // another name.
        QTest::newRow("tessel before 2013") << "tessel" << true << false << "/v/clip.mkv"
                                            << "ffmpeg -y -i - -vcodec prores_kostya -profile:v 0 -f mov \"/t/clip.mov\"";
        // Without an output there is no name to derive, so an unquoted placeholder stands where
        // the path would go.
        QTest::newRow("no output yet") << "morrow" << false << false << ""
                                       << "ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov OUTPUTFILE";
        // Quotes in the name are escaped with a backslash, so the path remains one argument of the
        // command.
        QTest::newRow("quote in the name") << "morrow" << false << false << "/v/a \"b\".mkv"
                                           << "ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov \"/t/a \\\"b\\\".mov\"";
        // "-vcodec" without its value would take "-f" as the encoder.
        QTest::newRow("unknown encoder") << "other" << false << false << "/v/clip.mkv" << "";
    }
    void proResCall()
    {
        QFETCH(QString, encoder);
        QFETCH(bool, old);
        QFETCH(bool, noMuxAndSplit);
        QFETCH(QString, output);
        QFETCH(QString, call);
        GenericModel model(QStringLiteral("ProResModel"));
        model.addStringField(QStringLiteral("proresEncoder"), encoder);
        model.addBoolField(QStringLiteral("ffmpegBeforeApril2013"), old);
        addRealModelFields<ProResModel>(model);
        // An empty expected text stands for no call at all. A list with one empty string would be
        // a different result and fail the comparison.
        QCOMPARE(generateProResCommandLine(&model, output, QStringLiteral("/t"), noMuxAndSplit),
                 call.isEmpty() ? QStringList() : QStringList{call});
    }

    void xvidOptionTexts_data()
    {
        QTest::addColumn<QStringList>("settings");
        QTest::addColumn<QStringList>("texts");
        // The option texts are put together from pieces, because the modes differ only in which
        // pieces they use. Their order counts, as the whole text is compared.
        const QString me = QStringLiteral(":me_quality=6");
        // Appears only in the average bitrate mode, which steers the rate while it encodes and has
        // no statistics to go by.
        const QString rc = QStringLiteral(":rc_reaction_delay_factor=100:rc_averaging_period=16:rc_buffer=100");
        const QString quant = QStringLiteral(":quant_type=h263:min_iquant=1:max_iquant=31:min_pquant=1:max_pquant=31"
                                             ":min_bquant=1:max_bquant=31:max_key_interval=250");
        // Appears only with the two-pass modes, alone or together. The average and constant rows
        // leave it out.
        const QString keys = QStringLiteral(":keyframe_boost=10:kfthreshold=1:kfreduction=20");
        const QString bFrames = QStringLiteral(":max_bframes=2:bquant_ratio=150:bquant_offset=100:bf_threshold=0"
                                               ":vhq=2:bvhq=1");
        const QString curve = QStringLiteral(":curve_compression_high=0:curve_compression_low=0"
                                             ":overflow_control_strength=10:max_overflow_improvement=10"
                                             ":max_overflow_degradation=10:trellis:noqpel:nogmc:nocartoon"
                                             ":chroma_opt:chroma_me");
        // The defaults set threads to 0 and cpuCount to 1, and the text then asks for one thread.
        const QString tail = QStringLiteral(":nointerlacing:par=ext:par_width=1:par_height=1:closed_gop:nopacked"
                                            ":threads=1");
        const QString rest = me + quant + keys + bFrames + curve + tail;
        // The name follows the output /o/movie.avi, the folder is the temporary one. Both passes
        // must name the same file, or the second would find no statistics.
        const QString stats = QStringLiteral(" -passlogfile \"/t/movie.stats\"");
        // The passes differ in two ways only: the number, and "turbo", which speeds up the first
        // one and comes from the setting fast1stPass.
        QTest::newRow("two passes") << QStringList{}
                                    << QStringList{"pass=1:turbo:bitrate=1500" + rest + stats,
                                                   "pass=2:bitrate=1500" + rest + stats};
        QTest::newRow("first pass") << QStringList{"encodingTyp=" + xvidRateControlModes.at(1)}
                                    << QStringList{"pass=1:turbo:bitrate=1500" + rest + stats};
        QTest::newRow("second pass has no turbo") << QStringList{"encodingTyp=" + xvidRateControlModes.at(2)}
                                                  << QStringList{"pass=2:bitrate=1500" + rest + stats};
        // A single encode without "pass=", so it has no statistics file and no key frame options
        // either.
        QTest::newRow("average") << QStringList{"encodingTyp=" + xvidRateControlModes.at(3)}
                                 << QStringList{"bitrate=1500" + me + rc + quant + bFrames + curve + tail};
        // The quantizer 4 of the defaults takes the place of the bitrate.
        QTest::newRow("constant") << QStringList{"encodingTyp=" + xvidRateControlModes.at(4)}
                                  << QStringList{"fixed_quant=4" + me + quant + bFrames + curve + tail};
        // With max_bframes=0 the options that shape B-frames drop out, bvhq among them, while vhq
        // stays. The aspect 16:11 is split into par_width and par_height.
        QTest::newRow("anamorphic, interlaced")
            << QStringList{"encodingTyp=" + xvidRateControlModes.at(3), "pixelAspectRatio=16:11",
                           "xvidInterlaced=true", "maxBFrames=0", "threads=3"}
            << QStringList{"bitrate=1500" + me + rc + quant + ":max_bframes=0:vhq=2" + curve
                           + ":interlacing:par=ext:par_width=16:par_height=11:closed_gop:nopacked:threads=3"};
        // A path set by the user replaces the one derived from the output. It holds a space and
        // therefore has to be quoted.
        QTest::newRow("own statistics file") << QStringList{"encodingTyp=" + xvidRateControlModes.at(1),
                                                            "statsFile=/s/my stats.stats"}
                                             << QStringList{"pass=1:turbo:bitrate=1500" + rest
                                                            + " -passlogfile \"/s/my stats.stats\""};
        // A colon separates the options of this text, so "1500:pass=3" would add an option. The
        // value is refused as a whole and not cut down to 1500.
        QTest::newRow("bitrate not a number")
            << QStringList{"bitrate=1500:pass=3"} << QStringList{};
        QTest::newRow("unknown mode") << QStringList{"encodingTyp=lossless"} << QStringList{};
    }
    void xvidOptionTexts()
    {
        QFETCH(QStringList, settings);
        QFETCH(QStringList, texts);
        Source source(QStringLiteral("xvidModel"));
        xvidDefaults(source);
        // Applied on top of the defaults, so a row only lists what it changes.
        for (const QString &setting : settings)
            source.apply({QStringLiteral("e:") + setting});
        QCOMPARE(generateXvidCommandLine(source.encoder.get(), QStringLiteral("/o/movie.avi"), QStringLiteral("/t"),
                                         false),
                 texts);
    }

    // ---- Xvid pass assembly

    void xvidPassCalls_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("discard");
        QTest::addColumn<QStringList>("calls");
        // The input name contains "-ovc raw", the very text that is replaced when a decoder call
        // becomes an encoder call. Only the option outside the quotes may change.
        const QString mencoder =
            QStringLiteral("mencoder -really-quiet \"/m/a -ovc raw.mkv\" -nosound -vf scale,format=i420 -ovc raw "
                           "-of rawvideo -o -");
        // What remains of the decoder call in front of the Xvid options: "-really-quiet" and the
        // raw output are gone, the input and the filters are kept.
        const QString encoding = QStringLiteral("mencoder \"/m/a -ovc raw.mkv\" -nosound -vf scale,format=i420 -ovc "
                                                "xvid -xvidencopts ");
        // A discarded first pass writes to /dev/null and needs neither a container nor an aspect.
        // The aspect of the second follows from the test's settings: 720 x 64 / 45 = 1024, and
        // 1024 / 576 = 1.77778.
        QTest::newRow("mencoder, first pass discarded")
            << mencoder << "/o/movie.mkv" << true
            << QStringList{encoding + "pass=1:bitrate=900 -o \"/dev/null\"",
                           encoding + "pass=2:bitrate=900 -force-avi-aspect 1.77778 -of avi -o \"/t/movie.avi\""};
        // Nothing is discarded here, so both passes write the same file and the second replaces
        // what the first wrote.
        QTest::newRow("mencoder, avi from mp4 output")
            << mencoder << "/o/movie.mp4" << false
            << QStringList{encoding + "pass=1:bitrate=900 -force-avi-aspect 1.77778 -of avi -o \"/t/movie.avi\"",
                           encoding + "pass=2:bitrate=900 -force-avi-aspect 1.77778 -of avi -o \"/t/movie.avi\""};
        // A raw stream has no place for an aspect ratio, so that option is left out and the
        // container becomes rawvideo. The file name keeps its .avi ending all the same.
        QTest::newRow("raw output") << mencoder << "/o/movie.264" << true
                                    << QStringList{encoding + "pass=1:bitrate=900 -o \"/dev/null\"",
                                                   encoding + "pass=2:bitrate=900 -of rawvideo -o \"/t/movie.avi\""};
        // The marker stands twice, once in the input's name and once as the value to fill in. Only
        // the second may be replaced, or ffmpeg would look for a file that doesn't exist.
        const QString ffmpeg = QStringLiteral("ffmpeg -v -10 -threads 1 -i \"/m/!XVIDENCOPTS!.mkv\" -f yuv4mpegpipe - | "
                                              "mencoder - -ovc xvid -xvidencopts !XVIDENCOPTS!");
        QTest::newRow("ffmpeg decodes, each pass its own options")
            << ffmpeg << "/o/movie.mkv" << false
            << QStringList{"ffmpeg -v -10 -threads 1 -i \"/m/!XVIDENCOPTS!.mkv\" -f yuv4mpegpipe - | mencoder - -ovc "
                           "xvid -xvidencopts pass=1:bitrate=900 -force-avi-aspect 1.77778 -of avi -o \"/t/movie.avi\"",
                           "ffmpeg -v -10 -threads 1 -i \"/m/!XVIDENCOPTS!.mkv\" -f yuv4mpegpipe - | mencoder - -ovc "
                           "xvid -xvidencopts pass=2:bitrate=900 -force-avi-aspect 1.77778 -of avi -o \"/t/movie.avi\""};
        // The quoted name holds the beginning of an ffmpeg decoder call and the marker. The call
        // still has to be treated as a mencoder call, so the decision can't rest on a search
        // through the whole text.
        QTest::newRow("a name that reads like ffmpeg")
            << QStringLiteral("mencoder \"/m/ffmpeg -v -10 -threads !XVIDENCOPTS!.mkv\" -ovc raw -of rawvideo -o -")
            << "/o/movie.264" << false
            << QStringList{"mencoder \"/m/ffmpeg -v -10 -threads !XVIDENCOPTS!.mkv\" -ovc xvid -xvidencopts "
                           "pass=1:bitrate=900 -of rawvideo -o \"/t/movie.avi\"",
                           "mencoder \"/m/ffmpeg -v -10 -threads !XVIDENCOPTS!.mkv\" -ovc xvid -xvidencopts "
                           "pass=2:bitrate=900 -of rawvideo -o \"/t/movie.avi\""};
        // ffmpeg in front makes a variable rate constant; mencoder still
        // encodes.
        const QString front = QStringLiteral("ffmpeg -v error -threads 1 -i \"/m/a.mkv\" -an -sn -vf fps=60000/1000"
                                             " -pix_fmt yuv420p -f rawvideo - | mencoder -cache 102400 -demuxer"
                                             " rawvideo -rawvideo w=320:h=240:format=i420:fps=60");
        // The raw output options in the middle give way to the Xvid options at the same place, and
        // the container and file follow at the end. The "-" before them stays, because it is
        // mencoder's input from the pipe.
        QTest::newRow("ffmpeg makes the rate constant in front of mencoder")
            << front + " -really-quiet -of rawvideo -o - -ovc raw -noskip -vf scale,format=i420 -nosound - "
            << "/o/movie.avi" << false
            << QStringList{front + " -ovc xvid -xvidencopts pass=1:bitrate=900 -noskip -vf scale,format=i420 -nosound"
                                   " -  -force-avi-aspect 1.77778 -of avi -o \"/t/movie.avi\"",
                           front + " -ovc xvid -xvidencopts pass=2:bitrate=900 -noskip -vf scale,format=i420 -nosound"
                                   " -  -force-avi-aspect 1.77778 -of avi -o \"/t/movie.avi\""};
        // Xvid is encoded by mencoder, so an ffmpeg call that ends in raw video offers no place
        // for the options. The assembly reports failure and adds no call.
        QTest::newRow("ffmpeg without a mencoder stage")
            << QStringLiteral("ffmpeg -y -v error -i \"/m/a.mkv\" -f rawvideo -") << "/o/movie.mkv" << false
            << QStringList{};
        // There is no "-ovc raw" to replace. Running the call as it stands would not encode with
        // Xvid, so it is refused.
        QTest::newRow("decoder without raw output") << QStringLiteral("mencoder \"/m/a.mkv\" -o -") << "/o/movie.mkv"
                                                    << false << QStringList{};
    }
    void xvidPassCalls()
    {
        QFETCH(QString, decoder);
        QFETCH(QString, output);
        QFETCH(bool, discard);
        QFETCH(QStringList, calls);
        Source source(QStringLiteral("xvidModel"));
        xvidDefaults(source);
        source.setEncoder(QStringLiteral("discard1stPass"), discard);
        // Written with a slash here and with a colon in the defaults; the expected aspect of
        // 1.77778 shows that this form is understood.
        source.setEncoder(QStringLiteral("pixelAspectRatio"), QStringLiteral("64/45"));
        source.setEncoder(QStringLiteral("videoWidth"), QStringLiteral("720"));
        source.setEncoder(QStringLiteral("videoHeight"), QStringLiteral("576"));
        source.output = output;
        source.tempFolder = QStringLiteral("/t");
        const VideoCallContext context = source.make();
        const QStringList options{QStringLiteral("pass=1:bitrate=900"), QStringLiteral("pass=2:bitrate=900")};
        QStringList built;
        bool ok = true;
        // Each turn appends one call and picks its own options by the number of the pass. The loop
        // ends at the first refusal, so a failed row is not asked for its second pass.
        for (int pass = 0; pass < 2 && ok; ++pass)
            ok = appendXvidPassCall(options, pass, decoder, containerForExtension(output), false, 2, context, built);
        // An empty list of expected calls marks the rows that have to be refused.
        QCOMPARE(ok, !calls.isEmpty());
        if (ok)
            QCOMPARE(built, calls);
    }

    void loneFirstPassIsDiscardedOnlyWhenItIsOne_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("discarded");
        // Discarding is switched on for both rows. Only a text that says "pass=1" makes statistics
        // for a later pass; a plain bitrate encode is the result itself, and sending it to
        // /dev/null would lose it.
        QTest::newRow("first pass") << "pass=1:bitrate=900" << true;
        QTest::newRow("one-pass bitrate") << "bitrate=900" << false;
    }
    void loneFirstPassIsDiscardedOnlyWhenItIsOne()
    {
        QFETCH(QString, options);
        QFETCH(bool, discarded);
        Source source(QStringLiteral("xvidModel"));
        xvidDefaults(source);
        source.setEncoder(QStringLiteral("discard1stPass"), true);
        QStringList calls;
        QVERIFY(appendXvidPassCall({options}, 0, QStringLiteral("mencoder \"/m/a.mkv\" -ovc raw -of rawvideo -o -"),
                                   QStringLiteral("mkv"), false, 1, source.make(), calls));
        QCOMPARE(calls.value(0).endsWith(QStringLiteral(" -o \"/dev/null\"")), discarded);
    }

    void xvidOutputFiles_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("temp");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("file");
        // mencoder's Matroska writer gives B-frames wrong times: an AVI goes
        // to mkvmerge, which orders the pictures.
        QTest::newRow("mkv from an AVI") << "/o/movie.mkv" << false << "/t" << "/m/a.mkv" << "/t/movie.avi";
        QTest::newRow("temporary folder") << "/o/movie.mp4" << false << "/t" << "/m/a.mkv" << "/t/movie.avi";
        // The folder has a dot in its name. The ending must be cut from the file name alone, or
        // "/o.d/movie.mp4" would lose part of its folder.
        QTest::newRow("kept beside the output") << "/o.d/movie.mp4" << true << "/t" << "/m/a.mkv" << "/o.d/movie.avi";
        // With no folder given the name stands alone and is relative to where the call runs.
        QTest::newRow("no temporary folder") << "/o/movie.avi" << false << "" << "/m/a.mkv" << "movie.avi";
        // The derived name /m/movie.avi would be the input, which mencoder would overwrite while
        // reading it. "_temp" before the ending keeps the two apart.
        QTest::newRow("never the input") << "/o/movie.avi" << false << "/m" << "/m/movie.avi" << "/m/movie_temp.avi";
    }
    void xvidOutputFiles()
    {
        QFETCH(QString, output);
        QFETCH(bool, keep);
        QFETCH(QString, temp);
        QFETCH(QString, input);
        QFETCH(QString, file);
        QObject parent;
        // Carries the input's path into the function, which needs it to see whether the output
        // would hit the input.
        StreamNode stream(&parent, input);
        QCOMPARE(xvidOutputFile(output, keep, temp, &stream), file);
    }

    // Both passes of a two-pass Xvid encode, assembled from a mencoder decoding
    // call, run through the real mencoder.
    void xvidPassesRunWithMencoder()
    {
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        Source source(QStringLiteral("xvidModel"), clip);
        xvidDefaults(source);
        source.setEncoder(QStringLiteral("discard1stPass"), true);
        source.output = work.filePath(QStringLiteral("movie.avi"));
        source.tempFolder = work.path();
        const VideoCallContext context = source.make();
        // The generated option texts are used here, not short ones written by hand, so mencoder
        // itself judges whether it accepts them all.
        const QStringList options =
            generateXvidCommandLine(source.encoder.get(), source.output, source.tempFolder, false);
        QCOMPARE(options.size(), 2);
        // The decoder call is fixed in the test, which keeps the choice of a decoder out of it. It
        // ends in the raw output options that the assembly replaces.
        const QString decoder = QStringLiteral("mencoder -really-quiet ") + quotePath(clip)
                                + QStringLiteral(" -nosound -vf scale=320:240,format=i420 -ovc raw -of rawvideo -o -");
        QStringList calls;
        for (int pass = 0; pass < 2; ++pass)
            QVERIFY(appendXvidPassCall(options, pass, decoder, QStringLiteral("avi"), false, 2, context, calls));
        // Both calls exist before the first one runs; they only have to run in order, because pass
        // 2 reads what pass 1 wrote.
        for (const QString &call : calls) {
            const CommandRun::Result run = CommandRun::run(call, work.path());
            QVERIFY2(run.succeeded(), qPrintable(call + QLatin1Char('\n') + run.standardError + run.parseError));
        }
        // With the first pass's pictures discarded, this file is its only product.
        QVERIFY(QFileInfo(work.filePath(QStringLiteral("movie.stats"))).size() > 0);
        const QJsonObject probe = TestMedia::probe(work.filePath(QStringLiteral("movie.avi")));
        const QJsonObject video = probe.value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mpeg4"));
        // ffprobe reports the count as text. All 50 frames have to be there, so neither the pipe
        // options nor the B-frames may cost any.
        QCOMPARE(video.value(QStringLiteral("nb_frames")).toString(), QStringLiteral("50"));
    }

    // ---- ProRes assembly

    void proResMergesWithAnFFmpegDecoder()
    {
        Source source(QStringLiteral("ProResModel"));
        source.audioQueue = QStringLiteral("audio");
        // The input's name holds "-f rawvideo -", the text that is cut from the decoder call's
        // end. It has to survive inside the quotes.
        QString decoder = QStringLiteral("ffmpeg -v -10 -threads 1 -i \"/m/a -f rawvideo -.mkv\" -an -sn -pix_fmt "
                                         "yuv422p -f rawvideo -");
        const QString call = assembleProResCall(QStringLiteral("ffmpeg -y -i - -vcodec prores_aw -profile:v 0 -f mov \"/t/a.mov\""),
                                                decoder, source.make(), false);
        // One ffmpeg does both jobs: the raw output and the encoder's "-i -" vanish, and the pixel
        // format becomes the 10-bit yuv422p10le. Because audio is queued, the encoder keeps
        // writing to its own file /t/a.mov.
        QCOMPARE(call, QStringLiteral("ffmpeg -y -threads 1 -i \"/m/a -f rawvideo -.mkv\" -an -sn -pix_fmt "
                                      "yuv422p10le  -vcodec prores_aw -profile:v 0 -f mov \"/t/a.mov\""));
        // The function empties the decoder text through the reference to tell the caller that no
        // pipe is needed. Keeping the text would decode the input twice.
        QVERIFY(decoder.isEmpty());
    }

    void proResPipeInput_data()
    {
        QTest::addColumn<QString>("decoder");
        QTest::addColumn<bool>("lavThreads");
        QTest::addColumn<QString>("input");
        // Raw frames in a pipe say nothing about themselves, so format, size and rate are spelled
        // out from the decoder call and the source. "-r 25" is the source's rate, 320x240 its
        // size.
        QTest::newRow("i420") << "mencoder \"/m/a.mkv\" -vf scale,format=i420 -ovc raw -of rawvideo -o -" << false
                              << "ffmpeg -y -pix_fmt yuv420p -s 320x240 -f rawvideo -i - -threads 1 -r 25";
        // The filter chain names two formats, and the later one is what leaves mencoder. Its
        // chroma planes arrive in the other order, hence swapuv. This row also uses the set number
        // of threads, where the others get 1.
        QTest::newRow("422 swapped") << "mencoder \"/m/a.mkv\" -vf scale,format=i420,scale,format=422p -o -" << true
                                     << "ffmpeg -y -pix_fmt yuv422p -s 320x240 -f rawvideo -i - -threads 4 -vf "
                                        "swapuv -r 25";
        QTest::newRow("444") << "mencoder \"/m/a.mkv\" -vf scale -o -" << false
                             << "ffmpeg -y -pix_fmt yuv444p -s 320x240 -f rawvideo -i - -threads 1 -r 25";
    }
    void proResPipeInput()
    {
        QFETCH(QString, decoder);
        QFETCH(bool, lavThreads);
        QFETCH(QString, input);
        Source source(QStringLiteral("ProResModel"));
        source.audioQueue = QStringLiteral("audio");
        source.misc.lavThreads = lavThreads;
        source.misc.lavThreadsValue = QStringLiteral("4");
        QString decoderCall = decoder;
        const QString call = assembleProResCall(QStringLiteral("ffmpeg -y -i - -vcodec prores -f mov \"/t/a.mov\""),
                                                decoderCall, source.make(), false);
        QCOMPARE(call, input + QStringLiteral(" -vcodec prores -f mov \"/t/a.mov\""));
        // The decoder stays a command of its own in front of the pipe, so its text must come back
        // untouched.
        QCOMPARE(decoderCall, decoder);
    }

    void proResWithoutAudioWritesTheOutput()
    {
        Source source(QStringLiteral("ProResModel"));
        source.output = QStringLiteral("/o/my film.mov");
        QString decoder = QStringLiteral("mencoder \"/m/a.mkv\" -vf format=i420 -o -");
        // Nothing has to be muxed without audio, so the file named in the encoder call is replaced
        // by the final output, quoted because of its space.
        QCOMPARE(assembleProResCall(QStringLiteral("ffmpeg -y -i - -vcodec prores -f mov \"/t/a.mov\""), decoder,
                                    source.make(), true),
                 QStringLiteral("ffmpeg -y -pix_fmt yuv444p -s 320x240 -f rawvideo -i - -threads 1 -r 25 -vcodec "
                                "prores -f mov \"/o/my film.mov\""));
        MessageRecorder messages;
        // This call lacks "-f mov" in front of its file. The place to put the output can't be
        // found, so there is an error and no call that would write elsewhere.
        QVERIFY(assembleProResCall(QStringLiteral("ffmpeg -y -i - -vcodec prores \"/t/a.mov\""), decoder,
                                   source.make(), true)
                    .isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("mov output")));
    }

    void proResRefusesNonNumericPipeSettings()
    {
        Source source(QStringLiteral("ProResModel"));
        source.misc.lavThreads = true;
        // The value goes into the command line as text. Its space would end the number of threads
        // and add an input file, so anything that is not a number stops the call.
        source.misc.lavThreadsValue = QStringLiteral("2 -i /etc/passwd");
        QString decoder = QStringLiteral("mencoder \"/m/a.mkv\" -vf format=i420 -o -");
        MessageRecorder messages;
        QVERIFY(assembleProResCall(QStringLiteral("ffmpeg -y -i - -vcodec prores -f mov \"/t/a.mov\""), decoder,
                                   source.make(), false)
                    .isEmpty());
        QVERIFY(messages.contains(ERROR, QStringLiteral("not a number")));
    }

    // Merged with an ffmpeg decoder, and fed by a mencoder pipe: both run with
    // the real tools and write ProRes.
    void proResRunsWithFFmpeg_data()
    {
        QTest::addColumn<bool>("ffmpegDecodes");
        QTest::newRow("one ffmpeg call") << true;
        QTest::newRow("mencoder pipe") << false;
    }
    void proResRunsWithFFmpeg()
    {
        QFETCH(bool, ffmpegDecodes);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        QTemporaryDir work;
        QVERIFY(work.isValid());
        Source source(QStringLiteral("ProResModel"), clip);
        source.encoder->addStringField(QStringLiteral("proresEncoder"), QStringLiteral("morrow"));
        addRealModelFields<ProResModel>(*source.encoder);
        source.output = work.filePath(QStringLiteral("film.mov"));
        source.tempFolder = work.path();
        // The list has one call, as ProRes is encoded in a single pass. It names a file in the
        // temporary folder; with no audio queued the assembly turns that into the output.
        const QStringList generated = generateProResCommandLine(source.encoder.get(), source.output, work.path(), false);
        QCOMPARE(generated.size(), 1);
        // The first form can be merged into the encoder call, the second can only feed it through
        // a pipe. Both end in raw video on standard output.
        QString decoder = ffmpegDecodes
                              ? QStringLiteral("ffmpeg -v -10 -threads 1 -i ") + quotePath(clip)
                                    + QStringLiteral(" -an -sn -pix_fmt yuv422p -f rawvideo -")
                              : QStringLiteral("mencoder -really-quiet ") + quotePath(clip)
                                    + QStringLiteral(" -nosound -vf scale=320:240,format=i420 -ovc raw -of rawvideo -o -");
        const QString encoder = assembleProResCall(generated.first(), decoder, source.make(), true);
        QVERIFY(!encoder.isEmpty());
        // Confirms that each row really took its own way: merged for ffmpeg, piped for mencoder.
        QCOMPARE(decoder.isEmpty(), ffmpegDecodes);
        const QString chain = decoder.isEmpty() ? encoder : decoder + CommandText::chainSeparator() + encoder;
        const CommandRun::Result run = CommandRun::run(chain, work.path());
        QVERIFY2(run.succeeded(), qPrintable(chain + QLatin1Char('\n') + run.standardError + run.parseError));
        const QJsonObject video =
            TestMedia::probe(source.output).value(QStringLiteral("streams")).toArray().first().toObject();
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("prores"));
        QCOMPARE(video.value(QStringLiteral("width")).toInt(), 320);
    }

private:
    static QStringList chapterEntries()
    {
        // The first entry has a quote without a partner, and the last has "Source_12" as its title
        // although it belongs to source 1. A search through the whole entry, not only its first
        // field, would give it to source 12.
        return {QStringLiteral("Source_1 :*: 00:00:00.000 :*: a \"lone :*: x"),
                QStringLiteral("Source_10 :*: 00:01:00.000 :*: b :*: x"),
                QStringLiteral("Source_12 :*: 00:02:00.000 :*: c :*: x"),
                QStringLiteral("Source_1 :*: 00:05:00.000 :*: Source_12 :*: x")};
    }

    static void x264Defaults(x264Model &model)
    {
        // The first rate control mode leads to two passes. Tests call this before their own
        // settings, since later values replace these. Size and rate match the stream of the
        // Source, so the information and the call speak of the same picture.
        applyX264Settings(model, {{"encodingTyp", x264RateControlModes.at(0)},
                                  {"bitrate", 300},
                                  {"createQpFile", true},
                                  {"preferX264sInternalDecoder", true},
                                  {"videoWidth", "320"},
                                  {"videoHeight", "240"},
                                  {"videoFramerate", "25"}});
    }

    static void xvidDefaults(Source &source)
    {
        // Brings in the fields of the real Xvid model first, so the settings below change values
        // that the generator reads along with the model's own defaults.
        addRealModelFields<XvidModel>(*source.encoder);
        // The first mode is the two-pass one. Fixing cpuCount keeps the expected thread option
        // independent of the machine, and the statistics file is left blank so that its name is
        // derived from the output.
        source.apply({QStringLiteral("e:encodingTyp=") + xvidRateControlModes.at(0), QStringLiteral("e:bitrate=1500"),
                      QStringLiteral("e:quantizer=4"), QStringLiteral("e:fast1stPass=true"),
                      QStringLiteral("e:maxBFrames=2"), QStringLiteral("e:xvidInterlaced=false"),
                      QStringLiteral("e:pixelAspectRatio=1:1"), QStringLiteral("e:threads=0"),
                      QStringLiteral("e:cpuCount=1"), QStringLiteral("e:statsFile="),
                      QStringLiteral("e:discard1stPass=false"), QStringLiteral("e:videoWidth=320"),
                      QStringLiteral("e:videoHeight=240")});
    }
};

QTEST_GUILESS_MAIN(TestVideoCallList)
#include "tst_videocalllist.moc"
