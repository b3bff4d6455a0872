/*
 * Checks the command text that hands decoded pictures to a video encoder: the colour format, x264
 * reading its own input, the choice of decoder and the handling of HDR sources. Rows of settings
 * are applied to a fixture, whose context then goes into generateDecoderCall; the result is
 * compared as text, split into programs, or run on a real clip and probed afterwards. Besides the
 * returned text, the tests watch two side effects, the messages sent and the encoder model's
 * decodedBy field. Settings have to be in place before the call is generated, and a
 * MessageRecorder has to exist by then to catch its messages.
 */
#include "DecoderCallFixture.h"

#include "calls/decoder/DecoderCalls.h"
#include "calls/decoder/DecoderChoice.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/MessageTypes.h"
#include "core/tables/ResourceTables.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs a test once for each row of the function with the same name plus _data. Columns are
// looked up by their text name and type at run time, so a renamed or retyped column fails when the
// test runs, not when it compiles.
class TestDecoderCalls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the resource tables are loaded for all of
    // them.
    void initTestCase() { loadResources(); }
    void outputColorSpace_data();
    void outputColorSpace();
    void x264InputText_data();
    void x264InputText();
    void x264InputTextNeedsAFilteringModel();
    void x264DecodesItsOwnInput_data();
    void x264DecodesItsOwnInput();
    void x264ReadsAnyFileName();
    void decodedByFollowsTheBuiltCall();
    void chosenDecoderBuildsItsCall_data();
    void chosenDecoderBuildsItsCall();
    void incompleteContextIsAnError_data();
    void incompleteContextIsAnError();
    void hdrIsKeptOrToneMappedPerEncoder_data();
    void hdrIsKeptOrToneMappedPerEncoder();
};

void TestDecoderCalls::outputColorSpace_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QString>("outputColorSpace");
    QTest::addColumn<QString>("bitDepth");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ProRes ignores its colour space") << "ProResModel" << "i444" << "" << "i422";
    // Above 8 bits, x265 gets a full pixel format name put together from sampling and depth: i422
    // with 10-bit gives yuv422p10le. At 8 bits it gets the short form, such as 444p.
    QTest::newRow("x265 10 bit 4:2:2") << "x265Model" << "i422" << "10-bit" << "yuv422p10le";
    QTest::newRow("x265 10 bit 4:2:0") << "x265Model" << "i420" << "10-bit" << "yuv420p10le";
    QTest::newRow("x265 12 bit 4:4:4") << "x265Model" << "i444" << "12-bit" << "yuv444p12le";
    // The same rgb setting ends differently per encoder: 4:2:0 for 12-bit x265 here, but 444p for
    // x264 in the RGB24 row.
    QTest::newRow("x265 12 bit rgb is 4:2:0") << "x265Model" << "rgb" << "12-bit" << "yuv420p12le";
    QTest::newRow("x265 16 bit 4:2:2") << "x265Model" << "i422" << "16-bit" << "yuv422p16le";
    QTest::newRow("x265 8 bit 4:4:4") << "x265Model" << "i444" << "8-bit" << "444p";
    QTest::newRow("x264 4:2:2") << "x264Model" << "i422" << "8-bit" << "422p";
    // For x264 the depth does not change the name: 10-bit gives the same 444p as 8-bit would.
    QTest::newRow("x264 10 bit 4:4:4") << "x264Model" << "i444" << "10-bit" << "444p";
    QTest::newRow("rgb in any case") << "x264Model" << "RGB24" << "8-bit" << "444p";
    QTest::newRow("x264 4:2:0") << "x264Model" << "i420" << "8-bit" << "i420";
    QTest::newRow("no colour space") << "VP8Model" << "" << "" << "i420";
}

void TestDecoderCalls::outputColorSpace()
{
    QFETCH(QString, encoder);
    QFETCH(QString, outputColorSpace);
    QFETCH(QString, bitDepth);
    QFETCH(QString, expected);
    QCOMPARE(decoderOutputColorSpace(encoder, outputColorSpace, bitDepth), expected);
}

void TestDecoderCalls::x264InputText_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("colourSpace");
    QTest::addColumn<bool>("usesAvisynth");
    QTest::addColumn<QString>("expected");

    // The text ends in a space because each row appends the output colour name straight to it. The
    // 4:2:0 in it is the Color value of the fixture's stream, which the s:Color rows replace.
    const QString lead = QStringLiteral("x264 --demuxer auto --input-csp 4:2:0 --no-interlaced --output-csp ");
    const QString input = QStringLiteral(" :*: \"/media/clip.mkv\"");
    using L = QStringList;
    QTest::newRow("no filters") << L{} << "i420" << false << lead + "i420" + input;
    QTest::newRow("4:2:2 as x264 names it") << L{} << "422p" << false << lead + "i422" + input;
    QTest::newRow("4:4:4 as x264 names it") << L{} << "444p" << false << lead + "i444" + input;
    QTest::newRow("interlaced output keeps x264's scan") << L{"f:outputInterlaced=true"} << "i420" << false
        << "x264 --demuxer auto --input-csp 4:2:0 --output-csp i420" + input;
    // An empty colour value must drop the whole --input-csp option; leaving the bare option would
    // make x264 take the next word as its value.
    QTest::newRow("no colour value of the stream") << L{"s:Color="} << "i420" << false
        << "x264 --demuxer auto --no-interlaced --output-csp i420" + input;
    QTest::newRow("colour value in lower case") << L{"s:Color=YUV"} << "i420" << false
        << "x264 --demuxer auto --input-csp yuv --no-interlaced --output-csp i420" + input;
    // The value contains spaces, so it is quoted and x264 receives all of it as the single value
    // of --input-csp.
    QTest::newRow("colour value is one argument") << L{"s:Color=4:2:0 --qpfile /etc/passwd"} << "i420" << false
        << "x264 --demuxer auto --input-csp \"4:2:0 --qpfile /etc/passwd\" --no-interlaced --output-csp i420" + input;
    // The filter takes left, top, right, bottom, here 8,4,2,6. Width and height are what remains
    // of the 320x240 picture: 320 - 8 - 2 = 310 and 240 - 4 - 6 = 230.
    QTest::newRow("crop")
        << L{"f:cropping=true", "f:cropLeft=8", "f:cropTop=4", "f:cropRight=2", "f:cropBottom=6", "f:cropWidth=310",
             "f:cropHeight=230"}
        << "i420" << false << lead + "i420 --video-filter crop:8,4,2,6" + input;
    // Cropping is switched on, but the result is still 320x240, so no filter may appear. The size
    // decides, not the switch alone.
    QTest::newRow("crop to the full picture is no crop")
        << L{"f:cropping=true", "f:cropLeft=0", "f:cropWidth=320", "f:cropHeight=240"} << "i420" << false
        << lead + "i420" + input;
    // The output pixel aspect becomes sar, and the method is the name behind the number in the
    // resizer entry: "9 - lanczos" gives lanczos.
    QTest::newRow("resize with pixel aspect")
        << L{"f:resizing=true", "f:resizeWidth=640", "f:resizeHeight=480", "f:outputParW=16", "f:outputParH=15",
             "f:resizer=9 - lanczos"}
        << "i420" << false << lead + "i420 --video-filter resize:640,480,sar=16:15,method=lanczos" + input;
    // Sizes that a row does not set stay at the fixture's 320x240. That makes this resize a no-op,
    // and it is why the row that sets only a width of 160 expects 160,240.
    QTest::newRow("resize to the source size is no resize") << L{"f:resizing=true"} << "i420" << false
                                                            << lead + "i420" + input;
    // Cropping 8 lines at top and bottom leaves 240 - 16 = 224. The target of 320x240 equals the
    // source but not the cropped picture, so a resize is still needed; the crop comes first and a
    // slash joins the two.
    QTest::newRow("crop then resize, compared with the crop size")
        << L{"f:cropping=true", "f:cropTop=8", "f:cropBottom=8", "f:cropWidth=320", "f:cropHeight=224",
             "f:resizing=true", "f:resizeWidth=320", "f:resizeHeight=240", "f:resizer=1 - bilinear"}
        << "i420" << false
        << lead + "i420 --video-filter crop:0,8,0,8/resize:320,240,sar=1:1,method=bilinear" + input;
    // The reverse case: the target of 320x224 is exactly what the crop leaves, so only the crop is
    // written, although the target differs from the source.
    QTest::newRow("resize equal to the crop size")
        << L{"f:cropping=true", "f:cropTop=8", "f:cropBottom=8", "f:cropWidth=320", "f:cropHeight=224",
             "f:resizing=true", "f:resizeWidth=320", "f:resizeHeight=224"}
        << "i420" << false << lead + "i420 --video-filter crop:0,8,0,8" + input;
    QTest::newRow("nearest neighbour is x264's point")
        << L{"f:resizing=true", "f:resizeWidth=160", "f:resizer=4 - nearest neighbour"} << "i420" << false
        << lead + "i420 --video-filter resize:160,240,sar=1:1,method=point" + input;
    QTest::newRow("area is x264's area")
        << L{"f:resizing=true", "f:resizeHeight=120", "f:resizer=5 - area"} << "i420" << false
        << lead + "i420 --video-filter resize:320,120,sar=1:1,method=area" + input;
    QTest::newRow("spline") << L{"f:resizing=true", "f:resizeHeight=120"} << "i420" << false
                            << lead + "i420 --video-filter resize:320,120,sar=1:1,method=spline" + input;
    // A resizer name without a counterpart must not reach x264, so bicubic stands in for it.
    // Leaving the resizer unset is another case and gives spline, as the row before shows.
    QTest::newRow("unknown resizer is bicubic")
        << L{"f:resizing=true", "f:resizeHeight=120", "f:resizer+=11 - magic"} << "i420" << false
        << lead + "i420 --video-filter resize:320,120,sar=1:1,method=bicubic" + input;
    // With a script as input, the crop and the stream's 4:2:2 are both ignored: the input is
    // declared as i420 and a placeholder name replaces the clip. The output colour still follows
    // the argument, 422p becoming i422.
    QTest::newRow("script input: no filters, i420 in")
        << L{"f:cropping=true", "f:cropTop=8", "f:cropHeight=232", "s:Color=4:2:2"} << "422p" << true
        << "x264 --demuxer auto --input-csp i420 --no-interlaced --output-csp i422 :*: \"GENERATED_AVISYNTHINPUTSCRIPT\"";
}

void TestDecoderCalls::x264InputText()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, colourSpace);
    QFETCH(bool, usesAvisynth);
    QFETCH(QString, expected);
    // A new fixture for each row keeps one row's crop or resize settings out of the next.
    RealFilteringFixture fixture;
    fixture.apply(settings);
    QCOMPARE(generateX264DecoderCall(fixture.stream, &fixture.filtering, colourSpace, usesAvisynth), expected);
}

void TestDecoderCalls::x264InputTextNeedsAFilteringModel()
{
    RealFilteringFixture fixture;
    // A null filtering model gives an empty text, so callers have to treat an empty result as "no
    // call".
    QVERIFY(generateX264DecoderCall(fixture.stream, nullptr, QStringLiteral("i420"), false).isEmpty());
}

namespace {

// The x264 call a job makes of the input text: the options in front of
// " :*: ", then the output, then the input behind it.
QString x264RunOf(const QString &decoderCall, const QString &output, int frames)
{
    // The separator counts only outside quotes, because a quoted file name may contain it, as the
    // one in x264ReadsAnyFileName does. A plain split would then give three parts instead of two.
    const QStringList parts = CommandText::splitOutsideQuotes(decoderCall, CommandText::fieldSeparator());
    // Text that is not options plus exactly one input, such as the call of another decoder, gives
    // a null string.
    if (parts.size() != 2)
        return QString();
    // With 5 frames this turns 'x264 ... i420 :*: "clip.mkv"' into 'x264 ... i420 --frames 5
    // --output "out.264" "clip.mkv"'. The input part is already quoted, so only the output is
    // quoted here.
    return parts.at(0) + QStringLiteral(" --frames %1 --output ").arg(frames) + quotePath(output)
           + QLatin1Char(' ') + parts.at(1);
}

QJsonObject firstVideoStream(const QString &path)
{
    // If the probe yields no streams, the result is an empty object; the width then reads as 0 and
    // the comparison fails with a clear message. The first stream is taken whatever its type,
    // which suits the raw video files probed here.
    const QJsonArray streams = TestMedia::probe(path).value(QStringLiteral("streams")).toArray();
    return streams.isEmpty() ? QJsonObject() : streams.first().toObject();
}

} // namespace

void TestDecoderCalls::x264DecodesItsOwnInput_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("pixelFormat");

    using L = QStringList;
    QTest::newRow("as it is") << L{} << 320 << 240 << "yuv420p";
    // The crop leaves 320 - 32 = 288 by 240 - 16 = 224, and the resize then brings it to 192x144.
    // The columns hold the final size, so a skipped filter shows up in the probed file.
    QTest::newRow("crop and resize")
        << L{"f:cropping=true", "f:cropTop=8", "f:cropBottom=8", "f:cropLeft=16", "f:cropRight=16",
             "f:cropWidth=288", "f:cropHeight=224", "f:resizing=true", "f:resizeWidth=192", "f:resizeHeight=144",
             "f:resizer=4 - nearest neighbour"}
        << 192 << 144 << "yuv420p";
    QTest::newRow("area resize") << L{"f:resizing=true", "f:resizeWidth=160", "f:resizeHeight=120",
                                      "f:resizer=5 - area"}
                                 << 160 << 120 << "yuv420p";
    QTest::newRow("4:2:2 output") << L{"e:outputColorSpace=i422"} << 320 << 240 << "yuv422p";
    // For x264, rgb is mapped to 444p, which its command line calls i444, so the encoded file has
    // to report yuv444p.
    QTest::newRow("4:4:4 output from rgb") << L{"e:outputColorSpace=rgb"} << 320 << 240 << "yuv444p";
}

void TestDecoderCalls::x264DecodesItsOwnInput()
{
    QFETCH(QStringList, settings);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, pixelFormat);

    const QString clip = TestMedia::mkvClip();
    QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The fixture gets the real clip, because this call is run and not only compared as text.
    RealFilteringFixture fixture(QStringLiteral("x264Model"), clip);
    fixture.apply(settings);

    VideoCallContext context = fixture.context();
    const QString call = generateDecoderCall(context);
    // x264RunOf only fits a call in which x264 reads the file itself, so another decoder being
    // chosen has to stop the test here.
    QVERIFY2(call.startsWith(QLatin1String("x264 --demuxer auto ")), qPrintable(call));
    const QString output = work.filePath(QStringLiteral("out.264"));
    const CommandRun::Result run = CommandRun::run(x264RunOf(call, output, 5), work.path());
    QVERIFY2(run.succeeded(), qPrintable(call + QLatin1Char('\n') + run.parseError + run.standardError));
    const QJsonObject video = firstVideoStream(output);
    QCOMPARE(video.value(QStringLiteral("width")).toInt(), width);
    QCOMPARE(video.value(QStringLiteral("height")).toInt(), height);
    QCOMPARE(video.value(QStringLiteral("pix_fmt")).toString(), pixelFormat);
}

void TestDecoderCalls::x264ReadsAnyFileName()
{
    const QString clip = TestMedia::mkvClip();
    QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The name holds quotes, a pipe, the input separator and shell syntax. It has to pass through
    // quoting, splitting and parsing unchanged, or x264 will not find the file.
    const QString strange = work.filePath(QStringLiteral("a \"b\" | c :*: d ### $(e).mkv"));
    QVERIFY(QFile::copy(clip, strange));
    RealFilteringFixture fixture(QStringLiteral("x264Model"), strange);
    VideoCallContext context = fixture.context();
    const QString call = generateDecoderCall(context);
    QVERIFY(!call.isEmpty());
    const QString output = work.filePath(QStringLiteral("out.264"));
    const CommandRun::Result run = CommandRun::run(x264RunOf(call, output, 3), work.path());
    QVERIFY2(run.succeeded(), qPrintable(call + QLatin1Char('\n') + run.parseError + run.standardError));
    QCOMPARE(firstVideoStream(output).value(QStringLiteral("width")).toInt(), 320);
}

void TestDecoderCalls::decodedByFollowsTheBuiltCall()
{
    RealFilteringFixture fixture;
    VideoCallContext context = fixture.context();
    MessageRecorder messages;
    const QString call = generateDecoderCall(context);
    QCOMPARE(call, QStringLiteral("x264 --demuxer auto --input-csp 4:2:0 --no-interlaced --output-csp i420 :*: "
                                  "\"/media/clip.mkv\""));
    // Building the call also writes the chosen decoder into the encoder model.
    QCOMPARE(fixture.encoder->getString(QStringLiteral("decodedBy")), QStringLiteral("x264"));
    QVERIFY(messages.texts(JOBS).contains(QStringLiteral(" output color space: i420")));
    // The call has to be the last job message, so a message added after it would break this check.
    QCOMPARE(messages.texts(JOBS).last(), QStringLiteral(" -> decoder call: ") + call);
}

void TestDecoderCalls::chosenDecoderBuildsItsCall_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("decodedBy");

    using L = QStringList;
    // Telecine moves decoding from x264 to mencoder. In the row below, the preference alone moves
    // it to ffmpeg, although x264 could read the clip itself.
    QTest::newRow("mencoder for x264") << "x264Model" << L{"f:telecine=true"} << "mencoder" << "mencoder";
    QTest::newRow("ffmpeg for x264") << "x264Model" << L{"g:preferFFmpeg=true"} << "ffmpeg" << "ffmpeg";
    // The file name contains " -pix_fmt ", which looks like an ffmpeg option when the call is
    // searched as plain text. The recorded decoder must still be mencoder.
    QTest::newRow("a file name is no option") << "x264Model" << L{"f:telecine=true", "input=/media/a -pix_fmt b.mkv"}
                                              << "mencoder" << "mencoder";
    // ffmpeg decodes here as well, but decodedBy must keep the marker the test puts in first.
    QTest::newRow("x265 records nothing") << "x265Model" << L{"e:videoInputDepth=10-bit"} << "ffmpeg" << "untouched";
}

void TestDecoderCalls::chosenDecoderBuildsItsCall()
{
    QFETCH(QString, encoder);
    QFETCH(QStringList, settings);
    QFETCH(QString, program);
    QFETCH(QString, decodedBy);

    QString clip = TestMedia::mkvClip();
    QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the clip");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // An "input=" entry is an instruction to this test, not a fixture setting. The prefix is 6
    // characters long, so mid(6) leaves the path; without such an entry value(0) is a null string
    // and the name stays empty.
    const QString name = settings.filter(QRegularExpression(QStringLiteral("^input="))).value(0).mid(6);
    if (!name.isEmpty()) {
        // Only the file name is used, so /media/a -pix_fmt b.mkv becomes "a -pix_fmt b.mkv" inside
        // the temporary folder.
        const QString copy = folder.filePath(getWholeFileName(name));
        QVERIFY(QFile::copy(clip, copy));
        clip = copy;
        // The entry has to be gone before the remaining settings are applied to the fixture.
        settings.removeAll(QStringLiteral("input=") + name);
    }
    RealFilteringFixture fixture(encoder, clip);
    // The marker makes "never written" visible; it has to be set before the call is generated.
    fixture.setEncoder(QStringLiteral("decodedBy"), QStringLiteral("untouched"));
    fixture.apply(settings);
    VideoCallContext context = fixture.context();
    MessageRecorder messages;
    const QString call = generateDecoderCall(context);
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
    QCOMPARE(CommandText::parse(call).program, program);
    QCOMPARE(fixture.encoder->getString(QStringLiteral("decodedBy")), decodedBy);
    // The x265 row asks for 10-bit frames and ends here; the chain below is for the x264 rows.
    if (encoder != QLatin1String("x264Model"))
        return;

    // The raw 4:2:0 frames feed x264 as a job's chain does.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QString output = work.filePath(QStringLiteral("out.264"));
    // Raw frames carry no header, so x264 has to be told the clip's size and a rate. The final "-"
    // makes it read the frames from the process in front of it.
    const CommandRun::Result run = CommandRun::run(
        call + CommandText::chainSeparator()
            + QStringLiteral("x264 --demuxer raw --input-res 320x240 --fps 25 --output ") + quotePath(output)
            + QStringLiteral(" -"),
        work.path());
    QVERIFY2(run.succeeded(), qPrintable(call + QLatin1Char('\n') + run.parseError + run.standardError));
    QCOMPARE(firstVideoStream(output).value(QStringLiteral("height")).toInt(), 240);
}

void TestDecoderCalls::incompleteContextIsAnError_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("error");
    QTest::newRow("stream") << "stream" << "There is no videostream == NULL!";
    QTest::newRow("filtering model") << "filtering" << "Problem generating decoder call filter model is NULL!";
    QTest::newRow("subtitle model") << "subtitles" << "Problem generating decoder call subtitle model is NULL!";
    // The expected text ends in a colon and a space with nothing behind it, and the comparison is
    // exact, so the trailing space matters.
    QTest::newRow("encoder model") << "encoder" << "Problem generating decoder call!: ";
}

void TestDecoderCalls::incompleteContextIsAnError()
{
    QFETCH(QString, missing);
    QFETCH(QString, error);
    RealFilteringFixture fixture;
    fixture.setEncoder(QStringLiteral("decodedBy"), QStringLiteral("mencoder"));
    // Exactly one part is left out per row. The flags have to be set before context() is called
    // below, as that is where the parts are handed over.
    fixture.withoutStream = missing == QLatin1String("stream");
    fixture.withoutFiltering = missing == QLatin1String("filtering");
    fixture.withoutSubtitles = missing == QLatin1String("subtitles");
    fixture.withoutEncoder = missing == QLatin1String("encoder");
    VideoCallContext context = fixture.context();
    MessageRecorder messages;
    QVERIFY(generateDecoderCall(context).isEmpty());
    // Comparing the whole list also proves that a single error is reported and that no second
    // check adds its own.
    QCOMPARE(messages.texts(ERROR), QStringList{error});
    // A failed call must leave the recorded decoder as it was. The fixture keeps its encoder model
    // even in the row that withholds it from the context, so it can still be read here.
    QCOMPARE(fixture.encoder->getString(QStringLiteral("decodedBy")), QStringLiteral("mencoder"));
}

void TestDecoderCalls::hdrIsKeptOrToneMappedPerEncoder_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<int>("route");
    QTest::addColumn<QString>("chain"); // the programs of the decoder call, in order

    using L = QStringList;
    // The routes are stored as plain int, so the table column needs no registered type for the
    // enum.
    const int sdr = int(HdrRoute::NotHdr);
    const int kept = int(HdrRoute::Kept);
    const int mapped = int(HdrRoute::ToneMapped);
    // Every encoder the settings offer: only those that take 10 bits and
    // the colour description keep HDR; every other one gets SDR, tone-mapped
    // by ffmpeg, also in front of mencoder where mencoder encodes.
    QTest::newRow("x264, PQ") << "x264Model" << L{} << "PQ" << mapped << "ffmpeg";
    QTest::newRow("x264, HLG") << "x264Model" << L{} << "HLG" << mapped << "ffmpeg";
    QTest::newRow("x264, SDR") << "x264Model" << L{} << "BT.709" << sdr << "x264";
    QTest::newRow("8-bit x265, PQ") << "x265Model" << L{} << "PQ" << mapped << "ffmpeg";
    // The route depends on the depth as well as the encoder: the same x265 with the same PQ source
    // is tone-mapped at 8 bits and kept at 10.
    QTest::newRow("10-bit x265, PQ") << "x265Model" << L{"e:videoInputDepth=10-bit"} << "PQ" << kept << "ffmpeg";
    QTest::newRow("12-bit x265, HLG") << "x265Model" << L{"e:videoInputDepth=12-bit"} << "HLG" << kept
                                      << "ffmpeg";
    QTest::newRow("ProRes, PQ") << "ProResModel" << L{} << "PQ" << kept << "ffmpeg";
    // Telecine sends an x264 job to mencoder, but here HDR has to be kept, so ffmpeg stays the
    // decoder in spite of the filter.
    QTest::newRow("ProRes, HLG, with a filter only mencoder has")
        << "ProResModel" << L{"f:telecine=true"} << "HLG" << kept << "ffmpeg";
    QTest::newRow("VP9, PQ") << "VP8Model" << L{"e:codecChoice=VP9"} << "PQ" << mapped << "ffmpeg";
    QTest::newRow("VP8, HLG") << "VP8Model" << L{"e:codecChoice=VP8"} << "HLG" << mapped << "ffmpeg";
    QTest::newRow("Kvazaar, PQ") << "KvazaarModel" << L{} << "PQ" << mapped << "ffmpeg";
    // Two programs: ffmpeg tone-maps first and pipes its frames to mencoder. The SDR row for the
    // same encoder needs mencoder alone.
    QTest::newRow("Xvid, PQ") << "xvidModel" << L{} << "PQ" << mapped << "ffmpeg mencoder";
    QTest::newRow("Xvid, HLG") << "xvidModel" << L{} << "HLG" << mapped << "ffmpeg mencoder";
    QTest::newRow("Xvid, SDR") << "xvidModel" << L{} << "BT.709" << sdr << "mencoder";
    QTest::newRow("CUDA H.264, PQ") << "cudaH264Model" << L{} << "PQ" << mapped << "ffmpeg";
    QTest::newRow("DivX265, HLG") << "DivX265Model" << L{} << "HLG" << mapped << "ffmpeg";
}

void TestDecoderCalls::hdrIsKeptOrToneMappedPerEncoder()
{
    QFETCH(QString, encoder);
    QFETCH(QStringList, settings);
    QFETCH(QString, transfer);
    QFETCH(int, route);
    QFETCH(QString, chain);

    RealFilteringFixture fixture(encoder);
    // The frame rate is fixed at 25 so that the fps=25 in the raw video check further down is
    // known in advance.
    fixture.apply(settings + QStringList{QStringLiteral("s:Color Transfer=") + transfer, QStringLiteral("s:Frame rate=25")});
    QCOMPARE(int(hdrRoute(fixture.encoder.get(), fixture.stream)), route);
    VideoCallContext context = fixture.context();
    // toneMapsToSdr and hdrRoute are asked separately and have to agree; otherwise the call and
    // the rest of the job could treat the same source differently.
    QCOMPARE(toneMapsToSdr(context), route == int(HdrRoute::ToneMapped));
    MessageRecorder messages;
    const QString call = generateDecoderCall(context);
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(messages.texts(ERROR).join('\n')));
    QStringList programs;
    // Splitting outside quotes keeps a separator inside a quoted argument from being counted as
    // another process.
    for (const QString &process : CommandText::splitOutsideQuotes(call, CommandText::chainSeparator()))
        programs << CommandText::parse(process).program;
    QCOMPARE(programs.join(QLatin1Char(' ')), chain);
    // The first process tone-maps, and only where the picture goes SDR.
    const QStringList first = CommandText::splitArguments(
        CommandText::splitOutsideQuotes(call, CommandText::chainSeparator()).first());
    // indexOf gives -1 when there is no filter option, which is why the next line tests for it
    // before looking at the argument that follows. value() gives an empty text if nothing follows.
    const int filters = first.indexOf(QStringLiteral("-vf"));
    const bool toneMapped = filters >= 0 && first.value(filters + 1).contains(QLatin1String("tonemap=tonemap="));
    QCOMPARE(toneMapped, route == int(HdrRoute::ToneMapped));
    if (chain == QLatin1String("ffmpeg mencoder")) {
        // mencoder takes the frames at the source's rate, as SDR 4:2:0.
        QVERIFY2(call.contains(QLatin1String(" -rawvideo w=320:h=240:format=i420:fps=25 ")), qPrintable(call));
        QVERIFY2(call.contains(QLatin1String(" -pix_fmt yuv420p -f rawvideo - ")), qPrintable(call));
    }
}

QTEST_GUILESS_MAIN(TestDecoderCalls)
#include "tst_decodercalls.moc"
