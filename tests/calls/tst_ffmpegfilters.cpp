// The ffmpeg video options built from the filtering settings: the filter
// chain in its fixed order, yadif's parity, pad offsets, postprocessing,
// frame rate, pixel format and scaler; refusal of values that are not
// numbers or choices; and the real ffmpeg applying each option text.

#include "FFmpegCallFixtures.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include "calls/ffmpeg/FFmpegFilterOptions.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/PathHelpers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The filter flags of a case, by name.
struct Flags {
    // Skipping empty parts turns "" into an empty list, so a case without filters has no flag set.
    // Names are split at bare commas with nothing trimmed, so "crop, pp" would hold " pp" and the
    // lookup of "pp" would fail.
    explicit Flags(const QString &names) : set(names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {}
    // Compares whole list entries, so "pp" is not found inside another name. A misspelt flag
    // simply reads as false and its filter stays out of the chain.
    bool operator()(const char *name) const { return set.contains(QLatin1String(name)); }
    QStringList set;
};

// One set of inputs for buildOptions(). The rows fill it by position, so a field added or moved
// here shifts the values of each row below; as nearly all fields are strings, the compiler would
// seldom notice.
struct Case {
    QString flags;
    // Entries of the form "name=value", applied on top of the filter defaults. An empty list
    // leaves the defaults in force, which is where expected texts such as gradfun=1.2:16 get their
    // numbers.
    QStringList changes;
    // The field order reported for the source. The rows expect "top field first" to give parity 0,
    // "bottom field first" parity 1, and "progressive" -1.
    QString interlacing;
    QString deinterlacer;
    QString crop;   // "w:h"
    // The scale size when "expand" is set as well: 720:400 with a pad gives scale=720:400.
    QString resize; // "w:h"
    // The scale size when "resize" is set without "expand": 640:480 gives scale=640:480 while the
    // resize field stays empty.
    QString output; // "w:h"
    QString colourSpace;
};

// Runs the builder for one case and hands back its verdict. On success the builder appends to
// options but replaces sws; on refusal it returns false and both keep their text. The tests start
// them with marker texts to tell these apart.
bool buildOptions(const Case &c, QString &options, QString &sws, const QString &rotate = QStringLiteral("off"))
{
    // Defaults have to be set before the changes, or they would overwrite them. The object is new
    // for each call, so no row sees the settings of another.
    FilterSettings settings;
    settings.setFilterDefaults();
    settings.apply(c.changes);
    // Kept as a named local because its stream member is passed to the builder below and has to
    // outlive that call.
    VideoSource source(QStringLiteral("/media/in.mkv"), {{"Interlacing", c.interlacing}});
    const Flags flag(c.flags);
    // The flags are neighbouring bools, so two swapped arguments would still compile. Sizes are
    // cut at the first colon: "320:240" gives "320" and "240", "640 -f:480" gives "640 -f" and
    // "480", and an empty size gives two empty texts.
    return ffmpegVideoFilterOptions(options, flag("resize"), flag("expand"), flag("crop"), flag("sharpen"),
                                    flag("yadif"), flag("denoise"), flag("rotate"), flag("gradfun"), flag("pp"),
                                    source.stream, &settings, c.deinterlacer, c.crop.section(QLatin1Char(':'), 0, 0),
                                    c.crop.section(QLatin1Char(':'), 1), rotate,
                                    c.output.section(QLatin1Char(':'), 0, 0), c.output.section(QLatin1Char(':'), 1),
                                    c.resize.section(QLatin1Char(':'), 0, 0), c.resize.section(QLatin1Char(':'), 1),
                                    sws, c.colourSpace);
}

// Frames of a YUV4MPEG2 file: each is "FRAME" with its parameters, a line
// break and the picture.
int y4mFrameCount(const QString &path)
{
    QFile file(path);
    // -1 can't equal the frame count of a row, so an output that can't be opened fails the
    // comparison instead of passing for an empty clip.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // Reading the whole file is fine at this size: a 128x96 yuv420p picture takes 128 * 96 * 1.5 =
    // 18432 bytes, so 20 frames stay below 400 KB.
    const QByteArray data = file.readAll();
    // Matches frame headers without parameters, where the line break follows the word directly.
    return data.count("FRAME\n");
}

} // namespace

// Lets QtTest keep a Case in a data column. The macro specialises a Qt template, so it must stand
// outside the unnamed namespace, after the full struct and before the first addColumn<Case>().
Q_DECLARE_METATYPE(Case)

class TestFFmpegFilters : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this once before the first test, so the table is filled before a row asks for a
    // rate such as 23.976 and expects 24000/1001.
    void initTestCase() { buildFrameRateFractionTable(); }

    void separatorRule_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");
        QTest::newRow("first filter") << false << " -vf " << " -vf ";
        QTest::newRow("after a filter") << true << "crop=1:1:0:0" << "crop=1:1:0:0,";
        QTest::newRow("after a comma") << true << "crop=1:1:0:0," << "crop=1:1:0:0,";
    }
    void separatorRule()
    {
        QFETCH(bool, started);
        QFETCH(QString, text);
        // Changes both arguments: the text may gain a comma and started becomes true. These are
        // the local copies made by QFETCH, so the row still holds its expected result.
        filterSeparator(started, text);
        QTEST(text, "result");
        QVERIFY(started);
    }

    void optionTexts_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<QString>("rotate");
        QTest::addColumn<QString>("options_");
        QTest::addColumn<QString>("sws");
        // Ends the options of the rows that keep the frame rate and use i420, with or without a
        // filter chain. 25000/1000 is 25 frames per second.
        const QString tail = QStringLiteral(" -vsync 0 -r 25000/1000 -pix_fmt yuv420p");
        const QString tff = QStringLiteral("top field first");
        const QString bff = QStringLiteral("bottom field first");

        QTest::newRow("no filter") << Case{"", {}, "", "", "", "", "", "i420"} << "off" << tail << "";
        // The flags are named in another order than the expected chain, which shows that the chain
        // follows the builder's order: crop, then scale, then denoise.
        QTest::newRow("crop, resize and denoise in chain order")
            << Case{"denoise,resize,crop", {}, "", "", "320:240", "", "640:480", "i420"} << "off"
            << " -vf crop=320:240:8:4,scale=640:480,hqdn3d=4:3:6:4.5" + tail << " -sws_flags lanczos";
        QTest::newRow("yadif fast, top field first is parity 0")
            << Case{"yadif", {}, tff, "Yadif - fast", "", "", "", "i420"} << "off" << " -vf yadif=0:0" + tail << "";
        QTest::newRow("bob, bottom field first is parity 1")
            << Case{"yadif", {}, bff, "bob", "", "", "", "i420"} << "off" << " -vf yadif=1:1" + tail << "";
        // -1 is yadif's automatic parity, used when the source names no field order.
        QTest::newRow("unknown field order lets yadif decide")
            << Case{"yadif", {}, "progressive", "Yadif - fast", "", "", "", "i420"} << "off"
            << " -vf yadif=0:-1" + tail << "";
        QTest::newRow("yadif custom takes mode and order")
            << Case{"yadif", {"yadifMode=3", "yadifOrder=1"}, bff, "Yadif - custom", "", "", "", "i420"} << "off"
            << " -vf yadif=3:1" + tail << "";
        QTest::newRow("rotate clockwise") << Case{"rotate", {}, "", "", "", "", "", "i420"} << "90cw"
                                          << " -vf transpose=1" + tail << "";
        QTest::newRow("rotate counter-clockwise") << Case{"rotate", {}, "", "", "", "", "", "i420"} << "90ccw"
                                                  << " -vf transpose=2" + tail << "";
        QTest::newRow("rotate half a turn") << Case{"rotate", {}, "", "", "", "", "", "i420"} << "180"
                                            << " -vf hflip,vflip" + tail << "";
        // The picture is centred: (720 - 720) / 2 = 0 across and (576 - 400) / 2 = 88 down.
        QTest::newRow("pad around a resize")
            << Case{"resize,expand", {}, "", "", "", "720:400", "720:576", "i420"} << "off"
            << " -vf scale=720:400,pad=720:576:0:88" + tail << " -sws_flags lanczos";
        // (576 - 402) / 2 is 87, which is lowered to 86. With yuv420p a chroma row covers two luma
        // rows, so an odd offset would not fall on a chroma row.
        QTest::newRow("odd pad offset goes down to even")
            << Case{"resize,expand", {}, "", "", "", "720:402", "720:576", "i420"} << "off"
            << " -vf scale=720:402,pad=720:576:0:86" + tail << " -sws_flags lanczos";
        // The pad height comes from the expandHeight setting: at 400 it equals the scaled height
        // and the pad is dropped, although the output field still says 576.
        QTest::newRow("pad of the resize's size is no pad")
            << Case{"resize,expand", {"expandHeight=400"}, "", "", "", "720:400", "720:576", "i420"} << "off"
            << " -vf scale=720:400" + tail << " -sws_flags lanczos";
        QTest::newRow("flip swaps the scale, not the pad")
            << Case{"resize,expand", {"flipHeightAndWidth=on"}, "", "", "", "640:480", "720:576", "i420"} << "off"
            << " -vf scale=480:640,pad=720:576:40:48" + tail << " -sws_flags lanczos";
        QTest::newRow("unknown resizer scales bicubic")
            << Case{"resize", {"resizer=11 - magic"}, "", "", "", "", "352:288", "i420"} << "off"
            << " -vf scale=352:288" + tail << " -sws_flags bicubic";
        // The size in brackets gives the matrix, written once for luma and once for chroma, each
        // followed by the strength, here the default 0.8.
        QTest::newRow("sharpen large") << Case{"sharpen", {"sharpenRadius=large (13x11)"}, "", "", "", "", "", "i420"}
                                       << "off" << " -vf unsharp=13:11:0.8:13:11:0.8" + tail << "";
        QTest::newRow("sharpen small") << Case{"sharpen", {"sharpenRadius=small (3x3)", "sharpenStrength=-1.5"}, "",
                                               "", "", "", "", "i420"}
                                       << "off" << " -vf unsharp=3:3:-1.5:3:3:-1.5" + tail << "";
        QTest::newRow("gradfun") << Case{"gradfun", {}, "", "", "", "", "", "i420"} << "off"
                                 << " -vf gradfun=1.2:16" + tail << "";
        // Parts are joined by "/" and a part's own values by "|". The quotes belong to the
        // expected option text.
        QTest::newRow("postprocessing alone is a chain of its own")
            << Case{"pp",
                    {"horizontalDeblocking=on", "verticalDeblocking=on", "deringing=on", "tempDenoise=on",
                     "autoLevels=on", "alFullRange=on"},
                    "", "", "", "", "", "i420"}
            << "off" << " -vf \"pp=hb|32|39/vb|20|30/dr/tn|1|2|3/al|f\"" + tail << "";
        QTest::newRow("postprocessing after other filters")
            << Case{"pp,crop", {"deringing=on", "autoLevels=on"}, "", "", "320:240", "", "", "i420"} << "off"
            << " -vf crop=320:240:8:4,pp=dr/al" + tail << "";
        // The flag alone is not enough: with each part off by default there is no -vf at all,
        // since an empty chain would be an error to ffmpeg.
        QTest::newRow("postprocessing with no part adds nothing")
            << Case{"pp", {}, "", "", "", "", "", "i420"} << "off" << tail << "";
        // Here -vsync 0 is gone and the rate is written as an exact fraction: 24000 / 1001 is
        // about 23.976.
        QTest::newRow("scaled frame rate keeps every frame's time")
            << Case{"", {"scaleFramerate=on", "outputFramerate=23.976"}, "", "", "", "", "", "i420"} << "off"
            << " -r 24000/1001 -pix_fmt yuv420p" << "";
        QTest::newRow("10-bit output") << Case{"", {}, "", "", "", "", "", "yuv420p10le"} << "off"
                                       << " -vsync 0 -r 25000/1000 -pix_fmt yuv420p10le" << "";
    }
    void optionTexts()
    {
        QFETCH(Case, c);
        QFETCH(QString, rotate);
        QString options = QStringLiteral("ffmpeg");
        // A leftover that has to vanish even in rows without a resize, where the expected scaler
        // text is empty.
        QString sws = QStringLiteral("stale");
        QVERIFY(buildOptions(c, options, sws, rotate));
        // The trailing underscore keeps the variable that QFETCH declares from clashing with the
        // local options.
        QFETCH(QString, options_);
        QCOMPARE(options, QStringLiteral("ffmpeg") + options_);
        QTEST(sws, "sws");
    }

    void pixelFormats_data()
    {
        QTest::addColumn<QString>("colourSpace");
        QTest::addColumn<QString>("option");
        QTest::newRow("i420") << "i420" << " -pix_fmt yuv420p";
        QTest::newRow("4:2:0") << "4:2:0" << " -pix_fmt yuv420p";
        QTest::newRow("none given") << "" << " -pix_fmt yuv420p";
        QTest::newRow("i422") << "i422" << " -pix_fmt yuv422p";
        QTest::newRow("422p") << "422p" << " -pix_fmt yuv422p";
        QTest::newRow("4:2:2") << "4:2:2" << " -pix_fmt yuv422p";
        QTest::newRow("444p is a format ffmpeg knows") << "444p" << " -pix_fmt yuv444p";
        QTest::newRow("i444") << "i444" << " -pix_fmt yuv444p";
        QTest::newRow("4:4:4") << "4:4:4" << " -pix_fmt yuv444p";
        // Full ffmpeg names with a bit depth come through unchanged, unlike the short forms above,
        // which are mapped.
        QTest::newRow("10-bit 4:2:2") << "yuv422p10le" << " -pix_fmt yuv422p10le";
        QTest::newRow("12-bit 4:4:4") << "yuv444p12le" << " -pix_fmt yuv444p12le";
    }
    void pixelFormats()
    {
        QFETCH(QString, colourSpace);
        QTEST(ffmpegPixelFormatOption(colourSpace), "option");
    }

    void scalerNames_data()
    {
        QTest::addColumn<QString>("resizer");
        QTest::addColumn<QString>("flag");
        QTest::newRow("1") << "1 - bilinear" << "bilinear";
        QTest::newRow("2") << "2 - bicubic" << "bicubic";
        QTest::newRow("3") << "3 - experimental" << "experimental";
        QTest::newRow("4") << "4 - nearest neighbour" << "neighbor";
        QTest::newRow("5") << "5 - area" << "area";
        // The label holds both "bicubic" and "bilinear", so searching it for a scaler's name would
        // not settle the choice.
        QTest::newRow("6") << "6 - luma bicubic, chroma bilinear" << "bicublin";
        QTest::newRow("7") << "7 - gauss" << "gauss";
        QTest::newRow("8") << "8 - sinc" << "sinc";
        QTest::newRow("9") << "9 - lanczos" << "lanczos";
        // Starts with the digit 1 like the bilinear entry, so the whole number has to count.
        QTest::newRow("10") << "10 - bicubic spline" << "spline";
        // A bare name without its number is not recognised and falls back to bicubic, even though
        // lanczos is a valid scaler.
        QTest::newRow("other") << "lanczos" << "bicubic";
    }
    void scalerNames()
    {
        QFETCH(QString, resizer);
        QTEST(ffmpegSwsFlag(resizer), "flag");
    }

    void customYadifOrderAgainstTheSourceIsLogged_data()
    {
        QTest::addColumn<QString>("interlacing");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("warned");
        QTest::newRow("same order") << "top field first" << "0" << false;
        QTest::newRow("other order") << "bottom field first" << "0" << true;
        QTest::newRow("auto against unknown") << "progressive" << "-1" << false;
        QTest::newRow("bottom against unknown") << "progressive" << "1" << true;
    }
    void customYadifOrderAgainstTheSourceIsLogged()
    {
        QFETCH(QString, interlacing);
        QFETCH(QString, order);
        // Created before the builder runs so that it can record the message logged during the
        // call.
        MessageRecorder messages;
        QString options;
        QString sws;
        QVERIFY(buildOptions(Case{"yadif", {"yadifOrder=" + order}, interlacing, "Yadif - custom", "", "", "", ""},
                             options, sws));
        QTEST(messages.contains(LOG, QStringLiteral("Warning, input field order and selected yadif order differ!")),
              "warned");
        // The order given in the settings is used even when the warning is logged. The mode 1
        // comes from the defaults, and the closing blank makes sure the order ends there, so "1"
        // would not match "10".
        QVERIFY(options.contains(QStringLiteral("yadif=1:") + order + QLatin1Char(' ')));
    }

    // A settings value that is no number or no known choice never reaches
    // the chain: the builder refuses and leaves the texts as they were.
    void refusesValuesThatAreNoNumbers_data()
    {
        QTest::addColumn<Case>("c");
        // A comma separates filters in a chain, so this value would bring in a second filter.
        QTest::newRow("denoise value adding a filter")
            << Case{"denoise", {"denoisePar1=4,drawtext=text=x"}, "", "", "", "", "", "i420"};
        QTest::newRow("empty denoise value") << Case{"denoise", {"denoisePar3="}, "", "", "", "", "", "i420"};
        QTest::newRow("crop offset with options") << Case{"crop", {"cropXpos=8:exact=1"}, "", "", "320:240", "", "", "i420"};
        // ffmpeg itself knows iw as the input width, but the builder takes plain numbers here.
        QTest::newRow("crop size not a number") << Case{"crop", {}, "", "", "iw:240", "", "", "i420"};
        QTest::newRow("scale size with blanks")
            << Case{"resize", {}, "", "", "", "", "640 -f:480", "i420"};
        QTest::newRow("pad size") << Case{"resize,expand", {"expandWidth=720x"}, "", "", "", "640:480", "", "i420"};
        QTest::newRow("sharpen radius outside its list")
            << Case{"sharpen", {"sharpenRadius=huge (99x99)"}, "", "", "", "", "", "i420"};
        QTest::newRow("sharpen strength") << Case{"sharpen", {"sharpenStrength=nan"}, "", "", "", "", "", "i420"};
        // The radius has to be a whole number: the default 16 passes and 16.5 does not.
        QTest::newRow("gradfun radius") << Case{"gradfun", {"gradFunRadius=16.5"}, "", "", "", "", "", "i420"};
        // The modes run from 0 to 3; an accepted row above uses 3, so the two rows mark both sides
        // of the limit.
        QTest::newRow("yadif mode beyond yadif's")
            << Case{"yadif", {"yadifMode=4"}, "", "Yadif - custom", "", "", "", "i420"};
        QTest::newRow("yadif order with a filter")
            << Case{"yadif", {"yadifOrder=0,scale=2:2"}, "", "Yadif - custom", "", "", "", "i420"};
        QTest::newRow("postprocessing threshold")
            << Case{"pp", {"horizontalDeblocking=on", "hbFlat=39/dr"}, "", "", "", "", "", "i420"};
        // Begins with a known format and ends in "le" like the names with a bit depth, so the
        // whole name has to be checked, not just its two ends.
        QTest::newRow("pixel format name") << Case{"", {}, "", "", "", "", "", "yuv420p -y /tmp/xle"};
    }
    void refusesValuesThatAreNoNumbers()
    {
        QFETCH(Case, c);
        MessageRecorder messages;
        // Filled beforehand so that the comparisons below would notice a chain that was partly
        // written before the bad value was met.
        QString options = QStringLiteral("ffmpeg -i in");
        QString sws = QStringLiteral("before");
        QVERIFY(!buildOptions(c, options, sws));
        QCOMPARE(options, QStringLiteral("ffmpeg -i in"));
        QCOMPARE(sws, QStringLiteral("before"));
        QVERIFY(messages.count(ERROR) > 0);
    }

    // ffmpeg 5.1 takes every option text and delivers the frames in the
    // size and pixel format asked for.
    void ffmpegAppliesTheOptions_data()
    {
        QTest::addColumn<Case>("c");
        QTest::addColumn<QString>("rotate");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("pixelFormat");
        QTest::addColumn<int>("frames");
        const QString tff = QStringLiteral("top field first");
        // Crop gives 96x64, scale 160x100, and the pad 200x160 with the picture at (200 - 160) / 2
        // = 20 and (160 - 100) / 2 = 30. The pad is last to change the size, so its numbers are
        // the expected ones.
        QTest::newRow("yadif, crop, scale, pad, denoise")
            << Case{"yadif,crop,resize,expand,denoise", {"expandWidth=200", "expandHeight=160"}, tff, "Yadif - fast",
                    "96:64", "160:100", "", "i420"}
            << "off" << 200 << 160 << "yuv420p" << 10;
        // Bob uses yadif mode 1, which puts out one frame per field: 10 frames become 20.
        QTest::newRow("bob doubles the frames")
            << Case{"yadif", {}, tff, "bob", "", "", "", "i420"} << "off" << 128 << 96 << "yuv420p" << 20;
        // A quarter turn swaps the sides, so 128x96 becomes 96x128.
        QTest::newRow("rotate, sharpen large, gradfun, 4:4:4")
            << Case{"rotate,sharpen,gradfun", {"sharpenRadius=large (13x11)"}, "", "", "", "", "", "444p"}
            << "90cw" << 96 << 128 << "yuv444p" << 10;
        QTest::newRow("postprocessing, 10-bit 4:2:2")
            << Case{"pp",
                    {"horizontalDeblocking=on", "verticalDeblocking=on", "deringing=on", "tempDenoise=on",
                     "autoLevels=on", "alFullRange=on"},
                    "", "", "", "", "", "yuv422p10le"}
            << "off" << 128 << 96 << "yuv422p10le" << 10;
        QTest::newRow("crop before postprocessing, 4:2:2")
            << Case{"crop,pp", {"deringing=on"}, "", "", "64:48", "", "", "i422"} << "off" << 64 << 48 << "yuv422p"
            << 10;
    }
    void ffmpegAppliesTheOptions()
    {
        QFETCH(Case, c);
        QFETCH(QString, rotate);
        QString options;
        QString sws;
        QVERIFY(buildOptions(c, options, sws, rotate));
        // 25 frames per second for 0.4 seconds give the 10 frames the rows count on. FFV1 is
        // lossless, so the filters get the generated pictures unaltered.
        const QString clip = TestMedia::makeClip(
            QStringLiteral("filters.mkv"),
            {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
             QStringLiteral("testsrc=size=128x96:rate=25:duration=0.4"), QStringLiteral("-c:v"),
             QStringLiteral("ffv1")});
        QVERIFY(!clip.isEmpty());
        // The folder and the output in it are removed when this object goes out of scope, so
        // probing and counting have to happen within this function.
        QTemporaryDir folder;
        const QString output = folder.filePath(QStringLiteral("out.y4m"));
        // options and sws each start with a blank when they hold text, so they are joined
        // directly. The muxer needs -strict -1 to write formats outside the official YUV4MPEG2
        // set, such as yuv422p10le.
        const QString call = QStringLiteral("ffmpeg -y -v error -i ") + quotePath(clip) + options + sws
                             + QStringLiteral(" -strict -1 -f yuv4mpegpipe ") + quotePath(output);
        const CommandRun::Result run = CommandRun::run(call, folder.path());
        // On failure this prints the full call with ffmpeg's messages and leaves the test, so no
        // missing output is probed.
        QVERIFY2(run.succeeded(), qPrintable(call + QLatin1Char('\n') + run.standardError));
        const QJsonObject stream =
            TestMedia::probe(output).value(QStringLiteral("streams")).toArray().first().toObject();
        QTEST(stream.value(QStringLiteral("width")).toInt(), "width");
        QTEST(stream.value(QStringLiteral("height")).toInt(), "height");
        QTEST(stream.value(QStringLiteral("pix_fmt")).toString(), "pixelFormat");
        // ffprobe's stream data shows size and format; the frames are counted in the file itself,
        // which catches dropped or doubled ones.
        QTEST(y4mFrameCount(output), "frames");
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFFmpegFilters)
#include "tst_ffmpegfilters.moc"
