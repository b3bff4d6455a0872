// The mplayer/mencoder filter elements and the mencoder -vf chain: exact
// texts in tables, refusals of settings that would reach the chain as free
// text, and the elements run through the real mencoder.
#include "MencoderFixtures.h"

#include "calls/mencoder/MencoderFilterChain.h"
#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/CommandText.h"
#include "core/messaging/MessageTypes.h"
#include "support/CommandRun.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace MencoderFixtures;

namespace {

using Fragment = std::function<QString(const VidraxModel *)>;

// Table rows can hold only plain data, so a row names its builder and this lookup turns the name
// into the call. A name that is not in the table yields an empty std::function, and calling that
// throws std::bad_function_call, so a new builder must be entered here before a row can use it.
Fragment fragmentNamed(const QString &name)
{
    // Built once, on first use. Builders that need more than the model are wrapped in lambdas that
    // fix the extra arguments, so all share one signature. Those fixed values show up in the
    // expected texts: 160 and 120 in the "scale" rows, 320 and 240 in the "scaleTo" rows.
    static const QHash<QString, Fragment> fragments = {
        {"pp", mencoderPostprocessingFilter},
        {"crop", [](const VidraxModel *m) { return mencoderCropFilter(m, false); }},
        {"rectangle", [](const VidraxModel *m) { return mencoderCropFilter(m, true); }},
        {"rotate", mencoderRotateFilter},
        {"scale", [](const VidraxModel *m) { return mencoderScaleFilter(m, "160", "120"); }},
        {"sws", mencoderSwsOption},
        {"scaleTo", [](const VidraxModel *m) { return mencoderScaleToOptions(m, 320, 240); }},
        {"denoise", mencoderDenoiseFilter},
        {"sharpen", mencoderSharpenFilter},
        {"gradfun", mencoderGradfunFilter},
        {"color", mencoderColorFilter}};
    return fragments.value(name);
}

// Frames of 320x240 4:2:0 raw video in a file of that size.
qint64 rawFrames(const QString &path, int width = 320, int height = 240)
{
    // 4:2:0 stores one byte of luma per pixel plus two chroma planes of a quarter size each, so
    // 320x240 takes 115200 bytes a frame. The division drops an incomplete last frame, and a file
    // that does not exist has size 0 and counts as no frames.
    return QFileInfo(path).size() / (width * height * 3 / 2);
}

} // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". The two names must stay in step, and the column names must match the QFETCH
// variables, or the test aborts at run time.
class TestMencoderFilters : public QObject
{
    Q_OBJECT

private slots:
    // A row lists just the settings that matter to it. Numbers in an expected text that the row
    // does not give, such as 200:100:10:20 for the crop, do not come from the table, so changing
    // the fixture values changes many rows here.
    void fragments_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QVariantHash>("settings");
        QTest::addColumn<QString>("expected");

        // The sub-filter is on but the main switch is not, and the main switch wins: the result is
        // empty rather than "pp=dr".
        QTest::newRow("pp off") << "pp" << QVariantHash{{"deringing", true}} << "";
        // With the main switch on and no sub-filter chosen the element is still written, as a bare
        // "pp=". The "pp alone" row further down checks that mencoder takes it.
        QTest::newRow("pp without sub-filters") << "pp" << QVariantHash{{"postprocessing", true}} << "pp=";
        QTest::newRow("pp full-range levels")
            << "pp" << QVariantHash{{"postprocessing", true}, {"autoLevels", true}, {"alFullRange", true}} << "pp=al:f";
        QTest::newRow("pp deblock and dering")
            << "pp" << QVariantHash{{"postprocessing", true}, {"horizontalDeblocking", true}, {"deringing", true}}
            << "pp=hb:32:39/dr";
        // QVariantHash has no order, so the sequence hb, vb, dr, tn, al is the builder's own.
        // Sub-filters are parted by slashes and their parameters by colons, which keeps the whole
        // group a single element of the comma-separated chain.
        QTest::newRow("pp all five")
            << "pp"
            << QVariantHash{{"postprocessing", true}, {"horizontalDeblocking", true}, {"verticalDeblocking", true},
                            {"deringing", true}, {"tempDenoise", true}, {"autoLevels", true}}
            << "pp=hb:32:39/vb:16:20/dr/tn:1:2:3/al";
        QTest::newRow("crop") << "crop" << QVariantHash{{"cropping", true}} << "crop=200:100:10:20";
        // Same four numbers as the crop row; the second argument of mencoderCropFilter changes
        // nothing but the filter name.
        QTest::newRow("crop area") << "rectangle" << QVariantHash{{"cropping", true}} << "rectangle=200:100:10:20";
        QTest::newRow("crop off") << "crop" << QVariantHash{} << "";
        QTest::newRow("rotate cw") << "rotate" << QVariantHash{{"rotate", true}, {"rotateValue", "90cw"}} << "rotate=1";
        QTest::newRow("rotate ccw") << "rotate" << QVariantHash{{"rotate", true}, {"rotateValue", "90ccw"}}
                                    << "rotate=2";
        // A half turn is two clockwise quarter turns. The comma makes this two filters in the
        // chain, so a caller must not take a fragment to be exactly one filter.
        QTest::newRow("half turn") << "rotate" << QVariantHash{{"rotate", true}, {"rotateValue", "180"}}
                                   << "rotate=1,rotate=1";
        QTest::newRow("rotate off") << "rotate" << QVariantHash{{"rotateValue", "90cw"}} << "";
        QTest::newRow("scale") << "scale" << QVariantHash{{"resizing", true}} << "scale=160:120";
        // Flipping swaps the two arguments: width 160 and height 120 come out as 120:160.
        QTest::newRow("scale flipped")
            << "scale" << QVariantHash{{"resizing", true}, {"flipHeightAndWidth", true}} << "scale=120:160";
        QTest::newRow("scale off") << "scale" << QVariantHash{} << "";
        // This one is a separate command line option, not a chain element, hence the leading
        // space: it is appended after the -vf argument and never joined to it with a comma.
        QTest::newRow("sws lanczos") << "sws" << QVariantHash{{"resizing", true}} << " -sws 9";
        QTest::newRow("sws bicubic spline")
            << "sws" << QVariantHash{{"resizing", true}, {"resizer", "10 - bicubic spline"}} << " -sws 10";
        // The text starts with a usable number, yet nothing is written: the number is not simply
        // cut from the front of the setting. An unknown resizer leaves the option out and reports
        // no error.
        QTest::newRow("sws unknown resizer")
            << "sws" << QVariantHash{{"resizing", true}, {"resizer", "9 - Lanczos"}} << "";
        QTest::newRow("sws off") << "sws" << QVariantHash{} << "";
        // The same resizing setting that adds the -sws option in the rows above adds it here,
        // behind the finished -vf argument. Without resizing, as in the next row, the chain stays
        // the same and the option is dropped.
        QTest::newRow("scale back with sws")
            << "scaleTo" << QVariantHash{{"resizing", true}} << " -vf scale,format=i420,scale=320:240 -sws 9";
        QTest::newRow("scale back without sws") << "scaleTo" << QVariantHash{} << " -vf scale,format=i420,scale=320:240";
        QTest::newRow("hqdn3d") << "denoise" << QVariantHash{{"denoise", true}} << "hqdn3d=4:3:6:5";
        QTest::newRow("denoise3d")
            << "denoise" << QVariantHash{{"denoise", true}, {"denoiser", "denoise3D - fast"}} << "denoise3d=4:3:6:5";
        QTest::newRow("unknown denoiser")
            << "denoise" << QVariantHash{{"denoise", true}, {"denoiser", "other"}} << "4:3:6:5";
        QTest::newRow("sharpen small") << "sharpen" << QVariantHash{{"sharpen", true}} << "unsharp=l3x3:0.8:c3x3:0.8";
        // The size is taken out of the descriptive label, so "large (13x11)" gives 13x11, and it
        // is used for luma (l) and chroma (c) alike, as is the strength. The next row shows that a
        // bare "5x5" works as well.
        QTest::newRow("sharpen large")
            << "sharpen" << QVariantHash{{"sharpen", true}, {"sharpenRadius", "large (13x11)"}}
            << "unsharp=l13x11:0.8:c13x11:0.8";
        QTest::newRow("sharpen other size")
            << "sharpen" << QVariantHash{{"sharpen", true}, {"sharpenRadius", "5x5"}} << "unsharp=l5x5:0.8:c5x5:0.8";
        QTest::newRow("gradfun") << "gradfun" << QVariantHash{{"gradFun", true}} << "gradfun=1.2:16";
        QTest::newRow("eq2") << "color" << QVariantHash{{"colorMod", true}} << "eq2=1.2:1:0.1:1.5:1:1:1:1";
        QTest::newRow("eq2 off") << "color" << QVariantHash{} << "";
    }
    // An empty result has two meanings: the filter is off, or a setting was refused. The check for
    // recorded errors is what tells them apart, so the "off" rows pass only if the builder was
    // also silent.
    void fragments()
    {
        QFETCH(QString, fragment);
        QFETCH(QVariantHash, settings);
        QFETCH(QString, expected);
        GenericModel model("FilteringModel");
        fillFilteringModel(model, settings);
        // Must exist before the builder is called, since the messages it should see are sent
        // during that call.
        MessageRecorder messages;
        QCOMPARE(fragmentNamed(fragment)(&model), expected);
        QVERIFY(messages.texts(ERROR).isEmpty());
    }

    // A setting that is no number (or no known size) would put its text into
    // the one -vf argument and could add filters of its own.
    void settingsThatAreNoNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QVariantHash>("settings");

        // A comma ends a filter in the chain, so "32,flip" would close the pp element and append a
        // flip filter.
        QTest::newRow("pp deblock")
            << "pp" << QVariantHash{{"postprocessing", true}, {"horizontalDeblocking", true}, {"hbDiff", "32,flip"}};
        // No comma is needed here: within pp a slash starts the next sub-filter, so "3/lb" would
        // add one.
        QTest::newRow("pp denoise")
            << "pp" << QVariantHash{{"postprocessing", true}, {"tempDenoise", true}, {"tnT3", "3/lb"}};
        // A valid number, but crop sizes count pixels, so a fraction is refused too.
        QTest::newRow("crop fraction") << "crop" << QVariantHash{{"cropping", true}, {"cropWidth", "200.5"}};
        QTest::newRow("crop filter") << "crop" << QVariantHash{{"cropping", true}, {"cropYpos", "2,rotate=1"}};
        QTest::newRow("denoise") << "denoise" << QVariantHash{{"denoise", true}, {"denoisePar2", "3:4:5:6,flip"}};
        // "nan" is accepted by Qt's text to double conversion, so a successful conversion is not
        // enough; the value has to be finite as well.
        QTest::newRow("sharpen strength") << "sharpen" << QVariantHash{{"sharpen", true}, {"sharpenStrength", "nan"}};
        // Begins with a known size, so a check of the first characters alone would let the rest
        // through. The whole text has to match.
        QTest::newRow("sharpen size")
            << "sharpen" << QVariantHash{{"sharpen", true}, {"sharpenRadius", "3x3:9,flip"}};
        // Here the danger is the space: it would end the argument and let the remainder be read as
        // a second -vf option.
        QTest::newRow("gradfun") << "gradfun" << QVariantHash{{"gradFun", true}, {"gradFunRadius", "16 -vf flip"}};
        QTest::newRow("eq2") << "color" << QVariantHash{{"colorMod", true}, {"gammaWeightValue", "1,flip"}};
    }
    // Counterpart of fragments(): a refusal returns an empty text and reports exactly one error.
    // QString() compares equal to any empty string, so null and empty are not told apart.
    void settingsThatAreNoNumbersAreRefused()
    {
        QFETCH(QString, fragment);
        QFETCH(QVariantHash, settings);
        GenericModel model("FilteringModel");
        fillFilteringModel(model, settings);
        MessageRecorder messages;
        QCOMPARE(fragmentNamed(fragment)(&model), QString());
        QCOMPARE(messages.texts(ERROR).size(), 1);
    }

    // The sizes reach mencoderScaleFilter as arguments, not through the model, and fragmentNamed()
    // fixes them to valid numbers. This case therefore cannot be a row of the table above and
    // calls the builder directly.
    void scaleSizesMustBeWholeNumbers()
    {
        GenericModel model("FilteringModel");
        fillFilteringModel(model, {{"resizing", true}});
        MessageRecorder messages;
        QCOMPARE(mencoderScaleFilter(&model, "160", "120:flip"), QString());
        QVERIFY(messages.contains(ERROR, "scale"));
    }

    void mplayerOptionSets()
    {
        // The path contains spaces and double quotes, so it has to be quoted and its inner quotes
        // escaped. The second check goes the other way: splitting the command must give back the
        // original path as one last argument.
        QCOMPARE(mplayerDumpAudioOptions("/tmp/a b/audio \"1\".ac3"),
                 QStringLiteral(" -dumpaudio -dumpfile \"/tmp/a b/audio \\\"1\\\".ac3\""));
        QCOMPARE(CommandText::splitArguments("mplayer" + mplayerDumpAudioOptions("/tmp/a b/audio \"1\".ac3")).last(),
                 QStringLiteral("/tmp/a b/audio \"1\".ac3"));
        // An empty path is not quoted, so the text ends in a space after -dumpfile.
        QCOMPARE(mplayerDumpAudioOptions(QString()), QStringLiteral(" -dumpaudio -dumpfile "));
        // Unlike the dump options this text has no leading space, so whoever appends it to a
        // command must supply one.
        QCOMPARE(mplayerNoVideoOptions(), QStringLiteral("-mc 0 -vc dummy -nocorrect-pts -noconsolecontrols "
                                                         "-nocorrect-pts -vc null -vo null -nocache -hardframedrop"));
    }

    // Each element, as the chain carries it, is taken by the installed
    // mencoder: it opens the filter (no "errors in postprocess string", which
    // mencoder only warns about before dropping the filter) and writes frames.
    void elementsRunWithTheRealMencoder_data()
    {
        QTest::addColumn<QString>("fragment");
        QTest::addColumn<QVariantHash>("settings");
        // Width and height are those of the frames written, after the filter: the crop gives
        // 200x100, a quarter turn swaps the sides to 240x320, and a half turn restores 320x240.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");

        QTest::newRow("pp all five")
            << "pp"
            << QVariantHash{{"postprocessing", true}, {"horizontalDeblocking", true}, {"verticalDeblocking", true},
                            {"deringing", true}, {"tempDenoise", true}, {"autoLevels", true}, {"alFullRange", true}}
            << 320 << 240;
        QTest::newRow("pp alone") << "pp" << QVariantHash{{"postprocessing", true}} << 320 << 240;
        QTest::newRow("crop") << "crop" << QVariantHash{{"cropping", true}} << 200 << 100;
        QTest::newRow("half turn") << "rotate" << QVariantHash{{"rotate", true}, {"rotateValue", "180"}} << 320 << 240;
        QTest::newRow("rotate cw") << "rotate" << QVariantHash{{"rotate", true}, {"rotateValue", "90cw"}} << 240 << 320;
        QTest::newRow("scale") << "scale" << QVariantHash{{"resizing", true}} << 160 << 120;
        QTest::newRow("denoise3d")
            << "denoise" << QVariantHash{{"denoise", true}, {"denoiser", "denoise3D - fast"}} << 320 << 240;
        QTest::newRow("sharpen large")
            << "sharpen" << QVariantHash{{"sharpen", true}, {"sharpenRadius", "large (13x11)"}} << 320 << 240;
        QTest::newRow("gradfun") << "gradfun" << QVariantHash{{"gradFun", true}} << 320 << 240;
        QTest::newRow("eq2") << "color" << QVariantHash{{"colorMod", true}} << 320 << 240;
    }
    // Builds the element from the model as fragments() does, places it between two conversions to
    // i420, as raw output of known layout, and encodes three frames. Exit status, log and file
    // size are then checked in turn, because mencoder can succeed after dropping a filter.
    void elementsRunWithTheRealMencoder()
    {
        QFETCH(QString, fragment);
        QFETCH(QVariantHash, settings);
        QFETCH(int, width);
        QFETCH(int, height);
        const QString clip = TestMedia::mkvClip();
        QVERIFY(!clip.isEmpty());
        // Holds the output and serves as the working directory of the run; it is deleted with
        // everything in it when the test function ends.
        QTemporaryDir folder;
        const QString output = folder.filePath("out.yuv");
        GenericModel model("FilteringModel");
        fillFilteringModel(model, settings);
        const QString element = fragmentNamed(fragment)(&model);
        // An empty element would leave two commas in a row in the chain below, and the run would
        // say nothing about the filter.
        QVERIFY(!element.isEmpty());
        // Not quiet, so that mencoder's complaints about a filter show.
        const QString command = CommandText::join({"mencoder", clip, "-nosound", "-demuxer", "lavf", "-vfm", "ffmpeg",
                                                   "-frames", "3", "-ovc", "raw", "-of", "rawvideo", "-vf",
                                                   "scale,format=i420," + element + ",scale,format=i420", "-o",
                                                   output});
        const CommandRun::Result result = CommandRun::run(command, folder.path());
        QVERIFY2(result.succeeded(), qPrintable(result.standardError));
        // Both streams are searched together, so the checks do not depend on which one mencoder
        // uses for a given complaint.
        const QString log = result.standardOutput + result.standardError;
        QVERIFY2(!log.contains("Couldn't open video filter"), qPrintable(log));
        QVERIFY2(!log.contains("errors in postprocess string"), qPrintable(log));
        // Also shows that a size-changing filter really ran. If the crop were dropped, three
        // frames of 320x240 would make 345600 bytes, which read as 200x100 frames of 30000 bytes
        // count as 11, not 3.
        QCOMPARE(rawFrames(output, width, height), qint64(3));
        // rawFrames() rounds down, so three and a half frames would still count as 3; the
        // remainder has to be zero too.
        QCOMPARE(QFileInfo(output).size() % (width * height * 3 / 2), qint64(0));
    }

    // Each row fills three separate places: "settings" goes to the filtering model, "stream" to
    // the video stream, and "inputs" to the MencoderFilterInputs fields and the script generator.
    // Keys left out of "inputs" get the defaults written in chain(). The expected text leaves out
    // the " -ovc raw" that chain() puts in front.
    void chain_data()
    {
        QTest::addColumn<QVariantHash>("settings");
        QTest::addColumn<QVariantHash>("stream");
        QTest::addColumn<QVariantHash>("inputs");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("framerateChanged");

        QTest::newRow("nothing on") << QVariantHash{} << QVariantHash{} << QVariantHash{} << " -vf scale,format=i420"
                                    << false;
        // The working format comes first and the output format last. A closing conversion is added
        // here because 444p differs from i420; the row above, where both are i420, has none.
        QTest::newRow("to 4:4:4") << QVariantHash{} << QVariantHash{} << QVariantHash{{"outputColorSpace", "444p"}}
                                  << " -vf scale,format=i420,scale,format=444p" << false;
        QTest::newRow("to 4:2:2 as mencoder names it")
            << QVariantHash{} << QVariantHash{} << QVariantHash{{"outputColorSpace", "i422"}}
            << " -vf scale,format=i420,scale,format=422p" << false;
        // The ffmpeg style name loses its "yuv" prefix: yuv420p10le becomes 420p10le.
        QTest::newRow("10-bit ffmpeg format")
            << QVariantHash{} << QVariantHash{} << QVariantHash{{"outputColorSpace", "yuv420p10le"}}
            << " -vf scale,format=i420,scale,format=420p10le" << false;
        // The source decides the working format. A 4:2:2 stream starts in 422p, which already is
        // the requested output, so one conversion is enough.
        QTest::newRow("4:2:2 source") << QVariantHash{} << QVariantHash{{"Color", "4:2:2"}}
                                      << QVariantHash{{"outputColorSpace", "422p"}} << " -vf scale,format=422p"
                                      << false;
        // Bottom field first gives -field-dominance 1, and top field first gives -1 in the next
        // row. Once a deinterlacer is in the chain the closing conversion is written even though
        // the output is i420 again. Bob turns each field into a frame, so the frame rate is
        // reported as changed.
        QTest::newRow("bob bottom field first")
            << QVariantHash{{"deinterlacer", "bob"}} << QVariantHash{}
            << QVariantHash{{"deinterlace", true}, {"scanOrder", "bottom field first"}}
            << " -field-dominance 1 -vf scale,format=i420,yadif=1,scale,format=i420" << true;
        QTest::newRow("kerneldeint")
            << QVariantHash{{"deinterlacer", "kerneldeint - fast"}} << QVariantHash{}
            << QVariantHash{{"deinterlace", true}, {"scanOrder", "top field first"}}
            << " -field-dominance -1 -vf scale,format=i420,scale,kerndeint,scale,format=i420" << false;
        QTest::newRow("yadif custom")
            << QVariantHash{{"deinterlacer", "Yadif - custom"}, {"yadifMode", "1"}, {"yadifOrder", "0"}}
            << QVariantHash{} << QVariantHash{{"deinterlace", true}}
            << " -field-dominance -1 -vf scale,format=i420,yadif=1:0,scale,format=i420" << false;
        QTest::newRow("MPEG-2 in a transport stream")
            << QVariantHash{{"deinterlacer", "Yadif - fast"}} << QVariantHash{}
            << QVariantHash{{"deinterlace", true}, {"format", "MPEG Video"}, {"isTsInput", true}}
            << " -field-dominance -1 -vf scale,format=i420,yadif=0,scale,format=i420" << false;
        // The script generator already deinterlaces, so neither yadif nor the closing conversion
        // is written. The field dominance option stays, since it depends on the deinterlace input
        // and not on the filter.
        QTest::newRow("script deinterlaces")
            << QVariantHash{{"deinterlacer", "bob"}} << QVariantHash{}
            << QVariantHash{{"deinterlace", true}, {"scriptDeinterlaces", true}}
            << " -field-dominance -1 -vf scale,format=i420" << false;
        QTest::newRow("avisynth deinterlacer")
            << QVariantHash{{"deinterlacer", "QTGMC (Avisynth)"}} << QVariantHash{}
            << QVariantHash{{"deinterlace", true}} << " -field-dominance -1 -vf scale,format=i420,scale,format=i420"
            << false;
        // The yuy2 step must stand before the working format. In the next row the script generator
        // does the filtering and the step is left out.
        QTest::newRow("needs yuy2") << QVariantHash{} << QVariantHash{{"Needs YUY2", "true"}} << QVariantHash{}
                                    << " -vf format=yuy2,scale,format=i420" << false;
        QTest::newRow("yuy2 left to the script")
            << QVariantHash{} << QVariantHash{{"Needs YUY2", "true"}} << QVariantHash{{"scriptFilters", true}}
            << " -vf scale,format=i420" << false;
        QTest::newRow("filmdint defaults")
            << QVariantHash{{"deinterlacer", "ivtc - filmdint"}} << QVariantHash{}
            << QVariantHash{{"deinterlace", true}}
            << " -field-dominance -1 -vf scale,format=i420,filmdint,scale,format=i420" << true;
        // Just the changed thresholds are written, joined by slashes as filmdint's option
        // separator. With none changed, as in the row above, the filter name stands alone without
        // "=".
        QTest::newRow("filmdint thresholds")
            << QVariantHash{{"deinterlacer", "ivtc - filmdint"}, {"filmDeintDeintThresh", "4"},
                            {"filmDeintDiffThresh", "100"}}
            << QVariantHash{} << QVariantHash{{"deinterlace", true}}
            << " -field-dominance -1 -vf scale,format=i420,filmdint=dint_thres=4/diff_thres=100,scale,format=i420"
            << true;
        // One method name can stand for several filters: the two parts of the setting become two
        // chain elements, and detc carries its dr value.
        QTest::newRow("detc")
            << QVariantHash{{"deinterlacer", "ivtc - filmdint"}, {"ivtcMethod", "softpulldown + detc"}}
            << QVariantHash{} << QVariantHash{{"deinterlace", true}}
            << " -field-dominance -1 -vf scale,format=i420,softpulldown,detc=dr=1,scale,format=i420" << true;
        QTest::newRow("unknown ivtc on avc")
            << QVariantHash{{"deinterlacer", "ivtc - filmdint"}, {"ivtcMethod", "other"}} << QVariantHash{}
            << QVariantHash{{"deinterlace", true}, {"format", "AVC"}}
            << " -field-dominance -1 -vf scale,format=i420,pullup,softskip,scale,format=i420" << true;
        QTest::newRow("telecine") << QVariantHash{{"telecine", true}} << QVariantHash{} << QVariantHash{}
                                  << " -vf scale,format=i420,telecine,scale,format=i420" << true;
        // The io option reads "from:to", here 29.97 to 23.976. Lowering the rate is followed by
        // softskip, raising it in the next row by harddup. A conversion to the output colour space
        // comes before filmdint as well as after it, which the 422p in the next row makes visible.
        QTest::newRow("lower 29.97 to 23.976")
            << QVariantHash{{"scaleFramerate", true}, {"deinterlaceFramerate", "29.97"}} << QVariantHash{}
            << QVariantHash{{"lowerWithFilmdint", true}, {"scaleRate", 23.976}}
            << " -vf scale,format=i420,scale,format=i420,filmdint=io=29.97:23.976,softskip,scale,format=i420"
            << false;
        QTest::newRow("raise 23.976 to 25")
            << QVariantHash{{"scaleFramerate", true}, {"deinterlaceFramerate", "23.976"}} << QVariantHash{}
            << QVariantHash{{"lowerWithFilmdint", true}, {"scaleRate", 25.0}, {"outputColorSpace", "i422"}}
            << " -vf scale,format=i420,scale,format=422p,filmdint=io=23.976:25,harddup,scale,format=422p" << false;
        // From 25 to 25 there is nothing to do, so the whole group is left out, including its
        // conversions.
        QTest::newRow("equal rates")
            << QVariantHash{{"scaleFramerate", true}, {"deinterlaceFramerate", "25"}} << QVariantHash{}
            << QVariantHash{{"lowerWithFilmdint", true}, {"scaleRate", 25.0}} << " -vf scale,format=i420" << false;
        // An RGB stream has no chroma subsampling to name, so its Color is empty and the chain
        // works in 444p. The flip is the very last element, after the closing conversion; the next
        // row switches off just that.
        QTest::newRow("rgb flipped") << QVariantHash{} << QVariantHash{{"Format", "RGB"}, {"Color", QString()}}
                                     << QVariantHash{} << " -vf scale,format=444p,scale,format=i420,flip" << false;
        QTest::newRow("rgb not flipped")
            << QVariantHash{{"flipRGB", false}} << QVariantHash{{"Format", "RGB"}, {"Color", QString()}}
            << QVariantHash{} << " -vf scale,format=444p,scale,format=i420" << false;
        QTest::newRow("interlace") << QVariantHash{{"progressive2Interlaced", true}} << QVariantHash{}
                                   << QVariantHash{} << " -vf scale,format=i420,tinterlace=1,phase,scale,format=i420"
                                   << false;
        QTest::newRow("interlace left to the script")
            << QVariantHash{{"progressive2Interlaced", true}} << QVariantHash{} << QVariantHash{{"scriptFilters", true}}
            << " -vf scale,format=i420" << false;
        // Read this together with the next row. The inputs are the same, but a resize on its own
        // gets an extra conversion in front of the scale, while adding the denoiser removes it.
        QTest::newRow("resize a DVD")
            << QVariantHash{{"resizing", true}} << QVariantHash{}
            << QVariantHash{{"resizing", true}, {"resizeWidth", "640"}, {"resizeHeight", "360"}, {"dvdInput", true},
                            {"threadsPositive", true}}
            << " -vf scale,format=i420,scale,format=i420,scale=640:360,scale,format=i420" << false;
        QTest::newRow("resize a DVD with denoising")
            << QVariantHash{{"resizing", true}, {"denoise", true}} << QVariantHash{}
            << QVariantHash{{"resizing", true}, {"resizeWidth", "640"}, {"resizeHeight", "360"}, {"dvdInput", true},
                            {"threadsPositive", true}}
            << " -vf scale,format=i420,scale=640:360,hqdn3d=4:3:6:5,scale,format=i420" << false;
        // For this format the scale comes before the crop, the reverse of the order in the
        // "everything" row. The row gives no resize size, so 320:240 comes from the defaults in
        // chain().
        QTest::newRow("realvideo in one chain")
            << QVariantHash{{"cropping", true}, {"resizing", true}} << QVariantHash{{"Format", "RealVideo 4"}}
            << QVariantHash{{"format", "RealVideo 4"}, {"cropping", true}}
            << " -vf scale,format=i420,scale,format=i420,scale=320:240,crop=200:100:10:20,scale,format=i420" << false;
        // Fixes the order of the steps when many are on at once. Colour correction runs before the
        // first conversion, and the crop and rotation before the picture is scaled. Note that
        // 160x120 is written unswapped although the picture is rotated, and that the conversion to
        // 444p appears both before the scale and at the end.
        QTest::newRow("everything")
            << QVariantHash{{"colorMod", true}, {"cropping", true}, {"rotate", true}, {"rotateValue", "90cw"},
                            {"resizing", true}, {"expand", true}, {"denoise", true}, {"sharpen", true},
                            {"postprocessing", true}, {"deringing", true}, {"gradFun", true}}
            << QVariantHash{}
            << QVariantHash{{"cropping", true}, {"rotated", true}, {"resizing", true}, {"resizeWidth", "160"},
                            {"resizeHeight", "120"}, {"needsAss", true}, {"outputColorSpace", "444p"}}
            << " -vf eq2=1.2:1:0.1:1.5:1:1:1:1,scale,format=i420,crop=200:100:10:20,rotate=1,scale,format=444p,"
               "scale=160:120,expand=400:300,hqdn3d=4:3:6:5,unsharp=l3x3:0.8:c3x3:0.8,ass,pp=dr,gradfun=1.2:16,"
               "scale,format=444p"
            << false;
        // Expanding 160x120 to 160x120 would add no border, so the element is dropped. The row
        // above, with 400x300 around the same picture, keeps it.
        QTest::newRow("expand to the resize size is none")
            << QVariantHash{{"expand", true}, {"expandWidth", "160"}, {"expandHeight", "120"}, {"resizing", true}}
            << QVariantHash{}
            << QVariantHash{{"resizing", true}, {"resizeWidth", "160"}, {"resizeHeight", "120"}}
            << " -vf scale,format=i420,scale=160:120,scale,format=i420" << false;
    }
    // Builds the model, the generator and the stream from the row, runs buildMencoderVF() once,
    // then checks the text, the frame rate flag and the absence of errors.
    void chain()
    {
        QFETCH(QVariantHash, settings);
        QFETCH(QVariantHash, stream);
        QFETCH(QVariantHash, inputs);
        QFETCH(QString, expected);
        QFETCH(bool, framerateChanged);
        GenericModel model("FilteringModel");
        fillFilteringModel(model, settings);
        QObject parent;
        // The inputs keep a pointer to this generator and to the model, so both must be set up
        // first and live until buildMencoderVF() has returned.
        AvisynthFileGenerator generator;
        generator.setDeinterlaceNeeded(inputs.value("scriptDeinterlaces").toBool());
        generator.setFilterNeeded(inputs.value("scriptFilters").toBool());
        MencoderFilterInputs in;
        in.stream = videoStream(&parent, "/media/in.mkv", stream);
        in.filteringModel = &model;
        in.deinterlaceWithDecoder = inputs.value("deinterlace").toBool();
        // These second arguments are the baseline of the table: top field first, 320x240, AVC, 25
        // frames per second and i420 output. Changing one alters the meaning of each row that does
        // not name the key.
        in.scanOrder = inputs.value("scanOrder", "top field first").toString();
        in.resizing = inputs.value("resizing").toBool();
        in.resizeWidth = inputs.value("resizeWidth", "320").toString();
        in.resizeHeight = inputs.value("resizeHeight", "240").toString();
        in.cropping = inputs.value("cropping").toBool();
        in.format = inputs.value("format", "AVC").toString();
        in.isTsInput = inputs.value("isTsInput").toBool();
        in.lowerWithFilmdint = inputs.value("lowerWithFilmdint").toBool();
        in.scaleRate = inputs.value("scaleRate", 25.0).toDouble();
        in.dvdInput = inputs.value("dvdInput").toBool();
        in.threadsPositive = inputs.value("threadsPositive").toBool();
        in.rotated = inputs.value("rotated").toBool();
        in.outputColorSpace = inputs.value("outputColorSpace", "i420").toString();
        in.needsAss = inputs.value("needsAss").toBool();
        in.scriptGenerator = &generator;
        MessageRecorder messages;
        // Starts with some text to prove that the chain is appended to the options and does not
        // replace them.
        QString options = " -ovc raw";
        bool changed = false;
        QVERIFY(buildMencoderVF(in, options, changed));
        QCOMPARE(options, " -ovc raw" + expected);
        QCOMPARE(changed, framerateChanged);
        QVERIFY(messages.texts(ERROR).isEmpty());
        // The chain is one argument.
        const QStringList arguments = CommandText::splitArguments("mencoder" + options);
        // Skips the four characters of "-vf " in the expected text. With " -field-dominance 1 -vf
        // scale" the match is at 20, so the comparison starts at 24, on "scale". This relies on
        // -vf being the last option; a space inside the chain would split it and leave a shorter
        // last argument.
        QCOMPARE(arguments.last(), expected.mid(expected.indexOf("-vf ") + 4));
    }

    // The last column is a piece of the expected message, mostly the name of the offending
    // setting, so that a row cannot pass because something else was refused.
    void chainRefusals_data()
    {
        QTest::addColumn<QVariantHash>("settings");
        QTest::addColumn<QString>("outputColorSpace");
        QTest::addColumn<QString>("error");

        QTest::newRow("yadif mode") << QVariantHash{{"deinterlacer", "Yadif - custom"}, {"yadifMode", "0,flip"}}
                                    << "i420" << "yadifMode";
        QTest::newRow("detc value") << QVariantHash{{"deinterlacer", "ivtc - filmdint"}, {"ivtcMethod", "detc"},
                                                    {"detcDrValue", "1,flip"}}
                                    << "i420" << "detcDrValue";
        // A slash separates filmdint options, so "1/io=1:2" would smuggle in a rate conversion
        // without any comma.
        QTest::newRow("filmdint threshold")
            << QVariantHash{{"deinterlacer", "ivtc - filmdint"}, {"filmdeintCombThresh", "1/io=1:2"}} << "i420"
            << "filmdeintCombThresh";
        // The chain refuses mcdeint even with valid settings. Its text is therefore tested apart
        // from the chain, in mcdeintText().
        QTest::newRow("mcdeint is not in this mencoder")
            << QVariantHash{{"deinterlacer", "mcdeint - custom"}} << "i420" << "mcdeint";
        QTest::newRow("mcdeint inverse telecine")
            << QVariantHash{{"deinterlacer", "ivtc - filmdint"}, {"ivtcMethod", "yadif + deint + filmdint"}} << "i420"
            << "mcdeint";
        // The colour space comes from the inputs and not from the model, which is why it has a
        // column of its own.
        QTest::newRow("unknown colour space") << QVariantHash{} << "i420,flip" << "colour space";
        QTest::newRow("frame rate") << QVariantHash{{"scaleFramerate", true}, {"deinterlaceFramerate", "29.97:1,x"}}
                                    << "i420" << "deinterlaceFramerate";
        QTest::newRow("expand size") << QVariantHash{{"expand", true}, {"expandWidth", "400,flip"}} << "i420"
                                     << "expand";
        // When a single element builder refuses, the whole chain fails; the element is not just
        // left out.
        QTest::newRow("refused element") << QVariantHash{{"gradFun", true}, {"gradFunStrength", "x"}} << "i420"
                                         << "gradfun";
    }
    void chainRefusals()
    {
        QFETCH(QVariantHash, settings);
        QFETCH(QString, outputColorSpace);
        QFETCH(QString, error);
        GenericModel model("FilteringModel");
        fillFilteringModel(model, settings);
        QObject parent;
        MencoderFilterInputs in;
        in.stream = videoStream(&parent, "/media/in.mkv");
        in.filteringModel = &model;
        // Both branches are switched on for all rows, since a setting is checked only where it is
        // used. Without this the yadif and filmdint rows would build a chain and pass unrefused;
        // the frame rate row needs the next two lines in the same way.
        in.deinterlaceWithDecoder = true;
        in.lowerWithFilmdint = true;
        in.scaleRate = 23.976;
        in.outputColorSpace = outputColorSpace;
        MessageRecorder messages;
        QString options;
        bool changed = false;
        // A refusal is the false return value. What the options hold afterwards is not checked, so
        // callers should not use them.
        QVERIFY(!buildMencoderVF(in, options, changed));
        QVERIFY2(messages.contains(ERROR, error), qPrintable(messages.texts(ERROR).join('\n')));
    }

    void mcdeintText_data()
    {
        QTest::addColumn<QVariantHash>("settings");
        QTest::addColumn<QString>("expected");
        // "extra slow" becomes mode 3, followed by order 1 and quantizer 10. The yadif=1 in front
        // comes from the field setting, which this row leaves alone. A frame step of one adds
        // nothing, while the next row's step of 2 appends framestep=2.
        QTest::newRow("extra slow, one step")
            << QVariantHash{{"mcdeintMode", "extra slow"}, {"mcdeintOrder", "1"}, {"mcdeintQuant", "10"}}
            << "yadif=1,mcdeint=3:1:10";
        QTest::newRow("two steps") << QVariantHash{{"mcdeintField", "tfields=1"}, {"mcdeintFramestep", "2"}}
                                   << "tfields=1,mcdeint=0:0:10,framestep=2";
        QTest::newRow("unknown field and mode")
            << QVariantHash{{"mcdeintField", "other"}, {"mcdeintMode", "other"}} << "mcdeint=:0:10";
    }
    // Calls the text builder directly, because buildMencoderVF() would refuse these settings
    // before any text could be compared.
    void mcdeintText()
    {
        QFETCH(QVariantHash, settings);
        QFETCH(QString, expected);
        GenericModel model("FilteringModel");
        fillFilteringModel(model, settings);
        QCOMPARE(mencoderSetMCDeintCustom(&model), expected);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestMencoderFilters)
#include "tst_mencoderfilters.moc"
