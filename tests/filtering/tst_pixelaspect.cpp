// The pixel-aspect and resolution arithmetic of the crop and resize rules,
// on a FilteringModel that runs no rules of its own: the output PAR
// suggested for an input, the automatic side of a resize, the modulus
// rounding and the output size fields.

#include "CropRulesTestModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include "core/tables/ResourceTables.h"
#include "filtering/FilteringModel.h"
#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include <QtTest>

#include <memory>

using CropRulesTestModel::modelWith;
using CropRulesTestModel::service;


// Each data function supplies the rows for the test of the same name. Tests that need a model
// mostly get it from modelWith, which takes the fields as "name=value" text, then call a single
// method of the service directly and compare the returned text or the fields it changed. In many
// rows a side of 48 plays a special part: it stands for a size that is not known, and the rules
// must not calculate with it.
class TestPixelAspect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void sdParForFrame_data();
    void sdParForFrame();
    void suggestedPar_data();
    void suggestedPar();
    void roundToMod_data();
    void roundToMod();
    void resizeMod_data();
    void resizeMod();
    void calculateResolution_data();
    void calculateResolution();
    void autoAdjustEvensTheTargets();
    void resetResolution_data();
    void resetResolution();
    void discAdjustmentNeedsTheGivenSide();
    void forcedOutputPar_data();
    void forcedOutputPar();
    void outputResolution_data();
    void outputResolution();
    void modChoices_data();
    void modChoices();
    void sizeCondition_data();
    void sizeCondition();
    void onlyResizeCheck_data();
    void onlyResizeCheck();
    void parTypes();
};

void TestPixelAspect::initTestCase()
{
    // Only the tables are loaded. No service is installed on the model class, since the tests call
    // the rules themselves through service() or the static functions.
    loadResources();
}

void TestPixelAspect::sdParForFrame_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("fps");
    QTest::addColumn<QString>("par");

    // 720 / 576 = 1.25 is below the 3:2 border, so the frame counts as 4:3, and 25 fps selects the
    // PAL ratio.
    QTest::newRow("PAL 4:3") << 720 << 576 << 25.0 << "12:11";
    QTest::newRow("PAL 50 fps") << 720 << 576 << 50.0 << "12:11";
    QTest::newRow("PAL 100 fps") << 720 << 576 << 100.0 << "12:11";
    QTest::newRow("film rate is NTSC-like") << 720 << 480 << 23.976 << "10:11";
    QTest::newRow("29.97 is NTSC") << 720 << 480 << 29.97 << "10:11";
    QTest::newRow("30 is NTSC") << 720 << 480 << 30.0 << "10:11";
    QTest::newRow("59.94 is NTSC") << 720 << 480 << 59.94 << "10:11";
    // The border lies between 59.94 and 60: only the slightly lower broadcast rate counts as NTSC
    // here, although 30 in the row above still does.
    QTest::newRow("60 itself counts as PAL") << 720 << 480 << 60.0 << "12:11";
    QTest::newRow("119.88 is NTSC") << 720 << 480 << 119.88 << "10:11";
    // 720 / 404 is about 1.78 and thus above 1.5, which selects the wide ratio.
    QTest::newRow("wide PAL") << 720 << 404 << 25.0 << "16:11";
    QTest::newRow("wide NTSC") << 720 << 400 << 29.97 << "40:33";
    // 720 / 480 is exactly 1.5. The comparison is strict, so the border itself gives 12:11 and not
    // 16:11. The 480 lines do not make it NTSC either; the rate of 25 decides.
    QTest::newRow("exactly 3:2 is not wide") << 720 << 480 << 25.0 << "12:11";
    // A height of 0 has no aspect ratio to compare, and the frame then counts as not wide.
    QTest::newRow("no height") << 720 << 0 << 25.0 << "12:11";
}

void TestPixelAspect::sdParForFrame()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, fps);
    QFETCH(QString, par);
    QCOMPARE(CropAndResizeInternalLogicService::sdParForFrame(width, height, fps), par);
}

void TestPixelAspect::suggestedPar_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("par");
    QTest::addColumn<QString>("parTyp");

    // 720 * 16 / 15 = 768, and 768x576 is 4:3. The input's own ratio is replaced by the MP4
    // counterpart for that shape.
    QTest::newRow("MPEG-2 PAL 4:3 input") << "inputParW=16; inputParH=15; inputWidth=720; inputHeight=576"
                                          << "12:11" << "MP4 PAL 4:3 (12/11)";
    // 720 * 64 / 45 = 1024, and 1024x576 is 16:9. The two spaces before the bracket are part of
    // the preset's text and must be kept.
    QTest::newRow("MPEG-2 PAL 16:9 input") << "inputParW=64; inputParH=45; inputWidth=720; inputHeight=576"
                                           << "16:11" << "MP4 PAL 16:9  (16/11)";
    QTest::newRow("MPEG-2 NTSC 4:3 input") << "inputParW=8; inputParH=9; inputWidth=720; inputHeight=480"
                                           << "10:11" << "MP4 NTSC 4:3 (10/11)";
    QTest::newRow("MPEG-2 NTSC 16:9 input") << "inputParW=32; inputParH=27; inputWidth=720; inputHeight=480"
                                            << "40:33" << "MP4 NTSC 16:9 (40/33)";
    // A ratio of 1:1 is not believed at SD size. The suggestion then follows from frame size and
    // rate, which is why these rows also set framerate.
    QTest::newRow("square SD input at 25 fps")
        << "inputParW=1; inputParH=1; inputWidth=720; inputHeight=576; framerate=25" << "12:11"
        << "MP4 PAL 4:3 (12/11)";
    QTest::newRow("square SD input at 29.97 fps")
        << "inputParW=1; inputParH=1; inputWidth=720; inputHeight=480; framerate=29.97" << "10:11"
        << "MP4 NTSC 4:3 (10/11)";
    QTest::newRow("square SD input at 23.976 fps")
        << "inputParW=1; inputParH=1; inputWidth=720; inputHeight=480; framerate=23.976" << "10:11"
        << "MP4 NTSC 4:3 (10/11)";
    QTest::newRow("720p") << "inputParW=1; inputParH=1; inputWidth=1280; inputHeight=720" << "1:1"
                          << "Square Pixel (1:1)";
    // 1440 * 4 / 3 = 1920, so the suggested ratio shows the picture as 1920x1080, although the
    // input claims square pixels.
    QTest::newRow("anamorphic HD 1440 wide") << "inputParW=1; inputParH=1; inputWidth=1440; inputHeight=1080"
                                             << "4:3" << "Blu-ray 4:3 (4/3)";
    QTest::newRow("full HD") << "inputParW=1; inputParH=1; inputWidth=1920; inputHeight=1080" << "1:1"
                             << "Square Pixel (1:1)";
    QTest::newRow("UHD") << "inputParW=1; inputParH=1; inputWidth=3840; inputHeight=2160" << "1:1"
                         << "Square Pixel (1:1)";
}

void TestPixelAspect::suggestedPar()
{
    QFETCH(QString, settings);
    QFETCH(QString, par);
    QFETCH(QString, parTyp);
    auto model = modelWith(settings);
    // Ratio and preset name come from two separate calls on the same model, and a row fails when
    // they do not belong together.
    QCOMPARE(service()->suggestedOutputPar(model.get()), par);
    QCOMPARE(service()->suggestedParTyp(model.get()), parTyp);
}

void TestPixelAspect::roundToMod_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("mod");
    QTest::addColumn<bool>("allowDown");
    QTest::addColumn<int>("rounded");

    // 720 is 45 * 16, so 722 leaves 2, less than half of 16, and goes down.
    QTest::newRow("down to 720") << 722 << 16 << true << 720;
    // 728 leaves exactly 8. The half already belongs to rounding up, so 8 are added.
    QTest::newRow("half the modulus rounds up") << 728 << 16 << true << 736;
    QTest::newRow("above half rounds up") << 730 << 16 << true << 736;
    // With rounding down forbidden the side is left alone, so the result need not be a multiple:
    // 722 stays 722.
    QTest::newRow("down forbidden") << 722 << 16 << false << 722;
    QTest::newRow("up also when down is forbidden") << 730 << 16 << false << 736;
    QTest::newRow("a multiple stays") << 720 << 16 << true << 720;
    // The rest of 1 is half the modulus of 2, so by the same rule an odd side never goes down.
    QTest::newRow("odd at modulus 2 goes up") << 719 << 2 << true << 720;
    QTest::newRow("modulus 1 leaves any side") << 719 << 1 << true << 719;
}

void TestPixelAspect::roundToMod()
{
    QFETCH(int, side);
    QFETCH(int, mod);
    QFETCH(bool, allowDown);
    QFETCH(int, rounded);
    // The function changes side in place, so the row's value is overwritten and the comparison
    // below sees the result.
    CropAndResizeInternalLogicService::roundToMod(side, mod, allowDown);
    QCOMPARE(side, rounded);
}

void TestPixelAspect::resizeMod_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("mod");

    QTest::newRow("2") << "2" << 2;
    QTest::newRow("16") << "16" << 16;
    QTest::newRow("64 is understood though never offered") << "64" << 64;
    // What is not accepted as a modulus becomes 1, which leaves a side as it is; a 0 would be
    // unusable as a divisor.
    QTest::newRow("3 is no modulus") << "3" << 1;
    QTest::newRow("text is no modulus") << "any" << 1;
}

void TestPixelAspect::resizeMod()
{
    QFETCH(QString, choice);
    QFETCH(int, mod);
    auto model = modelWith(QString());
    // The list of choices is replaced by the one under test, since the field could otherwise
    // refuse a text it does not offer. The next line makes sure the choice was taken.
    model->setElements(QStringLiteral("autoAdjustHeightOrWidthMod"), QStringList{choice});
    QCOMPARE(model->getString(QStringLiteral("autoAdjustHeightOrWidthMod")), choice);
    QCOMPARE(service()->resizeMod(model.get()), mod);
}

// With adjustHeight the height is calculated as width * source height / source width * output PAR
// / input PAR; without it the width is calculated the other way round. The result is then rounded
// to the modulus. An empty resolution means that nothing could be calculated.
void TestPixelAspect::calculateResolution_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("adjustHeight");
    QTest::addColumn<double>("targetWidth");
    QTest::addColumn<double>("targetHeight");
    QTest::addColumn<double>("inputPar");
    QTest::addColumn<double>("outputPar");
    QTest::addColumn<QString>("resolution");

    const QString hd43 = "inputWidth=1440; inputHeight=1080; cropping=true; cropWidth=1440; cropHeight=1080; ";
    // 1920 * 1080 / 1440 = 1440, and dividing by the input PAR of 4/3 gives 1080, already a
    // multiple of 8.
    QTest::newRow("anamorphic to square pixels at modulus 8")
        << hd43 + "autoAdjustHeightOrWidthMod=8" << false << true << 1920.0 << 1080.0 << 4.0 / 3 << 1.0
        << "1920x1080";
    // 1080 is no multiple of 16: half the modulus left over rounds up.
    QTest::newRow("anamorphic to square pixels at modulus 16")
        << hd43 + "autoAdjustHeightOrWidthMod=16" << false << true << 1920.0 << 1080.0 << 4.0 / 3 << 1.0
        << "1920x1088";
    // 720 * 1440 / 1080 = 960, times 4/3 gives 1280. The target width of 1440 is the side being
    // calculated, so it does not survive.
    QTest::newRow("width from a height")
        << hd43 + "autoAdjustHeightOrWidthMod=16" << false << false << 1440.0 << 720.0 << 4.0 / 3 << 1.0
        << "1280x720";
    QTest::newRow("a target width of 48 gives nothing")
        << hd43 << false << false << 48.0 << 720.0 << 1.0 << 1.0 << "";
    QTest::newRow("uncropped with unknown input height gives nothing")
        << "inputWidth=1280; inputHeight=48; cropping=false" << false << true << 640.0 << 360.0 << 1.0 << 1.0 << "";
    // A crop side of 48 is replaced by the input's: 640 * 720 / 1280 = 360.
    QTest::newRow("a crop width of 48 means the input width")
        << "inputWidth=1280; inputHeight=720; cropping=true; cropWidth=48; cropHeight=720" << false << true << 640.0
        << 360.0 << 1.0 << 1.0 << "640x360";
    // The crop fields hold a square on purpose: if they were used while cropping is off, the
    // result would be 640x640.
    QTest::newRow("uncropped uses the input size")
        << "inputWidth=1280; inputHeight=720; cropping=false; cropWidth=640; cropHeight=640" << false << true
        << 640.0 << 360.0 << 1.0 << 1.0 << "640x360";
    // The crop of 1080x1920 is taken as 1920x1080, so a width of 1920 gives 1080. Without the swap
    // the height would come to about 3413.
    QTest::newRow("a quarter turn swaps the crop first")
        << "inputWidth=1080; inputHeight=1920; cropping=true; cropWidth=1080; cropHeight=1920; rotate=true; "
           "rotateValue=90ccw"
        << false << true << 1920.0 << 1080.0 << 1.0 << 1.0 << "1920x1080";
    QTest::newRow("half a turn swaps nothing")
        << "inputWidth=1080; inputHeight=1920; cropping=true; cropWidth=1080; cropHeight=1920; rotate=true; "
           "rotateValue=180"
        << false << true << 1080.0 << 1920.0 << 1.0 << 1.0 << "1080x1920";
    // While an input is loading, an odd given width goes up to the next even number, and the
    // height is calculated from 1280.
    QTest::newRow("loading evens an odd given width")
        << "inputWidth=1280; inputHeight=720" << true << true << 1279.0 << 720.0 << 1.0 << 1.0 << "1280x720";
    // 1279 * 720 / 1280 is about 719.4, which ends at 720. Only the calculated side is rounded
    // here; the given one is returned as it came.
    QTest::newRow("outside loading the odd width stays")
        << "inputWidth=1280; inputHeight=720" << false << true << 1279.0 << 720.0 << 1.0 << 1.0 << "1279x720";
    // The height would be 8196 * 8000 / 64 = 1024500, far above the limit of 8196, so the target
    // height of 1000 is returned unchanged.
    QTest::newRow("a calculated side above the range keeps its target")
        << "inputWidth=64; inputHeight=8000; cropping=true; cropWidth=64; cropHeight=8000" << false << true
        << 8196.0 << 1000.0 << 1.0 << 1.0 << "8196x1000";
    // The height would be more than ten thousand million, too much for a 32-bit int, so the range
    // has to be judged before the value becomes one.
    QTest::newRow("a huge multiplier keeps its target too")
        << "inputWidth=50; inputHeight=8196; cropping=true; cropWidth=50; cropHeight=8196" << false << true
        << 8196.0 << 1000.0 << 1.0 << 8000.0 << "8196x1000";
    // 1000 * 64 / 8000 = 8 is too small for a side, so the target of 500 stays.
    QTest::newRow("a calculated side below the range keeps its target")
        << "inputWidth=8000; inputHeight=64; cropping=true; cropWidth=8000; cropHeight=64" << false << true
        << 1000.0 << 500.0 << 1.0 << 1.0 << "1000x500";
    // The height comes to 1074, which leaves 2 at modulus 8 and would normally drop to 1072. Under
    // the restriction it goes up to 1080, the letterbox height.
    QTest::newRow("restricted loading snaps up to the letterbox")
        << "inputWidth=1920; inputHeight=1074; hardware_restriction=true; expandHeight=1080; "
           "autoAdjustHeightOrWidthMod=8"
        << true << true << 1920.0 << 1080.0 << 1.0 << 1.0 << "1920x1080";
    // 1090 leaves 2 at modulus 16. Rounding down to 1088 is ruled out here, and the height stays
    // at 1090 although that is no multiple of 16.
    QTest::newRow("restricted loading never rounds down")
        << "inputWidth=1920; inputHeight=1090; hardware_restriction=true; expandHeight=1080; "
           "autoAdjustHeightOrWidthMod=16"
        << true << true << 1920.0 << 1080.0 << 1.0 << 1.0 << "1920x1090";
    // The same numbers without the restriction: the rest of 2 is simply dropped.
    QTest::newRow("unrestricted loading rounds down")
        << "inputWidth=1920; inputHeight=1090; expandHeight=1080; autoAdjustHeightOrWidthMod=16" << true << true
        << 1920.0 << 1080.0 << 1.0 << 1.0 << "1920x1088";
}

void TestPixelAspect::calculateResolution()
{
    QFETCH(QString, settings);
    QFETCH(bool, loading);
    QFETCH(bool, adjustHeight);
    QFETCH(double, targetWidth);
    QFETCH(double, targetHeight);
    QFETCH(double, inputPar);
    QFETCH(double, outputPar);
    QFETCH(QString, resolution);
    auto model = modelWith(settings, loading);
    // The flag changes how sides are rounded, so the row is only meaningful if modelWith really
    // put the model into this state.
    QCOMPARE(model->inputChangeRunning(), loading);
    QCOMPARE(service()->calculateResolution(model.get(), adjustHeight, targetWidth, targetHeight, inputPar,
                                            outputPar),
             resolution);
}

void TestPixelAspect::autoAdjustEvensTheTargets()
{
    // Overload 1 makes odd targets even before calculating, so even a
    // loading model keeps the given width at 1278.
    auto model = modelWith(QStringLiteral("inputWidth=1280; inputHeight=720"), true);
    // 1279 and 721 go down to 1278 and 720 first. By itself the calculation would have raised a
    // loading model's 1279 to 1280, which tells the two steps apart.
    QCOMPARE(service()->calcWidthHeightForAutoAdjust(model.get(), true, 1279, 721), QStringLiteral("1278x720"));
}

void TestPixelAspect::resetResolution_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("expected");

    // With a square source and square pixels the calculated side equals the given one, which keeps
    // the rows easy to follow. The height limit is lowered to 1080 so that a row can exceed it.
    const QString square = "inputWidth=1000; inputHeight=1000; resizeHeight=720; resizeHeight.maximum=1080; ";
    QTest::newRow("the calculated side is written")
        << square + "resizeWidth=800" << "resizeHeight=800; autoAdjustHeightOrWidthValue=height";
    // A width of 1500 asks for a height of 1500. That is over 1080, so the height is held at its
    // limit and the mode switches to width. The resulting width is not compared in this row.
    QTest::newRow("above its limit the other side is calculated instead")
        << square + "resizeWidth=1500" << "resizeHeight=1080; autoAdjustHeightOrWidthValue=width";
    // In width mode the height of 720 is the given side, and the old width of 640 is overwritten.
    QTest::newRow("width mode writes the width")
        << square + "autoAdjustHeightOrWidthValue=width; resizeWidth=640" << "resizeWidth=720";
    // The input height is not given, so the calculation returns an empty text, and neither field
    // may be touched.
    QTest::newRow("nothing calculable leaves the sides")
        << "inputWidth=1000; resizeWidth=800; resizeHeight=720" << "resizeWidth=800; resizeHeight=720";
}

void TestPixelAspect::resetResolution()
{
    QFETCH(QString, settings);
    QFETCH(QString, expected);
    auto model = modelWith(settings);
    service()->resetResolution(model.get());
    // Only the fields named in expected are compared. The list holds the ones that differ, and it
    // is printed when the test fails.
    const QStringList found = ModelRuleRows::differences(*model, expected);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestPixelAspect::discAdjustmentNeedsTheGivenSide()
{
    // The width is left out on purpose, so it stays at 48, and the disc adjustment has no side to
    // start from.
    auto model = modelWith(QStringLiteral("inputWidth=1920; inputHeight=1080; hardware_restriction=true; "
                                          "hardware_value=Blu-ray/AVCHD; avcCodec=true; resizeHeight=1080"));
    // The recorder has to exist before the call whose message it is meant to catch.
    MessageRecorder messages;
    service()->adjustResolutionForAutoAdjust(model.get());
    QVERIFY(messages.contains(FILTERING, QStringLiteral("aborting since resizeWidth is 48.")));
    // Giving up must leave nothing half done: the letterbox stays off, the sizes stay at 48 and
    // the width keeps its full range.
    const QStringList found = ModelRuleRows::differences(
        *model, QStringLiteral("resizeWidth=48; resizeHeight=1080; expand=false; expandWidth=48; expandHeight=48; "
                               "outputWidth=48; outputHeight=48; resizeWidth.maximum=8196"));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestPixelAspect::forcedOutputPar_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("resolution");

    const QString pal = "inputWidth=720; inputHeight=576; inputParW=16; inputParH=11; ";
    // Without forcing, the output PAR fields are ignored and the ratio cancels out: 704 * 576 /
    // 720 = 563.2, which ends at 564.
    QTest::newRow("not forced keeps the input PAR") << pal + "forceOutputPar=false; outputParW=1; outputParH=1"
                                                    << "704x564";
    // Square pixels have to make up for the input's 16:11: 563.2 * 11 / 16 = 387.2, which ends at
    // 388.
    QTest::newRow("forced square pixels") << pal + "forceOutputPar=true; outputParW=1; outputParH=1"
                                          << "704x388";
}

void TestPixelAspect::forcedOutputPar()
{
    QFETCH(QString, settings);
    QFETCH(QString, resolution);
    auto model = modelWith(settings);
    QCOMPARE(service()->calcWidthHeightForAutoAdjust(model.get(), true, 704, 576), resolution);
}

void TestPixelAspect::outputResolution_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("expected");

    // Each stage has a size of its own, so the result shows which stage was used. The crop borders
    // fit the crop height: 1080 - 140 - 140 = 800.
    const QString input = "inputWidth=1920; inputHeight=1080; cropWidth=1920; cropHeight=800; resizeWidth=1280; "
                          "resizeHeight=544; expandWidth=1280; expandHeight=720; cropTop=140; cropBottom=140; ";
    // Letterbox, resize and crop are all on, and the last stage of the chain wins. Its size is
    // already meant for the turned picture, so the sides are not swapped.
    QTest::newRow("letterbox first, unturned")
        << input + "expand=true; resizing=true; cropping=true; rotate=true; rotateValue=90cw" << false
        << "outputWidth=1280; outputHeight=720; outputWidth.maximum=8196";
    QTest::newRow("resize next, unturned")
        << input + "resizing=true; cropping=true; rotate=true; rotateValue=90cw" << false
        << "outputWidth=1280; outputHeight=544";
    // Crop sizes are given for the picture before the turn, so 1920x800 leaves as 800x1920.
    QTest::newRow("crop next, turned") << input + "cropping=true; rotate=true; rotateValue=90ccw" << false
                                       << "outputWidth=800; outputHeight=1920";
    QTest::newRow("input last, turned") << input + "rotate=true; rotateValue=90cw" << false
                                        << "outputWidth=1080; outputHeight=1920";
    QTest::newRow("input untouched by half a turn") << input + "rotate=true; rotateValue=180" << false
                                                    << "outputWidth=1920; outputHeight=1080";
    // While an input is being applied the method returns without writing, so the fields keep their
    // 48.
    QTest::newRow("not while an input is applied") << input << true << "outputWidth=48; outputHeight=48";
    // One unknown side is enough to hold back both: the known width of 1920 is not written either.
    QTest::newRow("an unknown size is not written") << "inputWidth=1920; inputHeight=48" << false
                                                    << "outputWidth=48; outputHeight=48";
}

void TestPixelAspect::outputResolution()
{
    QFETCH(QString, settings);
    QFETCH(bool, loading);
    QFETCH(QString, expected);
    auto model = modelWith(settings, loading);
    service()->adjustOutputResolution(model.get());
    const QStringList found = ModelRuleRows::differences(*model, expected);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestPixelAspect::modChoices_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("choices");

    QTest::newRow("unrestricted") << "hardware_restriction=false" << "2 ### 4 ### 8 ### 16 ### 32";
    // Under a restriction the small steps 2, 4 and 8 are no longer offered.
    QTest::newRow("restricted") << "hardware_restriction=true; hardware_value=DXVA" << "16 ### 32";
    // The switch alone does not restrict anything; as long as the value reads "unrestricted", the
    // full list remains.
    QTest::newRow("restriction without a value") << "hardware_restriction=true; hardware_value=unrestricted"
                                                 << "2 ### 4 ### 8 ### 16 ### 32";
    QTest::newRow("letterbox lifts the restriction")
        << "hardware_restriction=true; hardware_value=Blu-ray/AVCHD; expand=true" << "2 ### 4 ### 8 ### 16 ### 32";
}

void TestPixelAspect::modChoices()
{
    QFETCH(QString, settings);
    QFETCH(QString, choices);
    auto model = modelWith(settings);
    service()->updateModChoices(model.get());
    // The choices are read as one joined text, so their order is checked along with their number.
    QCOMPARE(model->get(QStringLiteral("autoAdjustHeightOrWidthMod"), QStringLiteral("elements")).toString(),
             choices);
}

void TestPixelAspect::sizeCondition_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("matches");

    QTest::newRow("greater") << 1281 << "greater" << 1280 << true;
    // Both comparisons are strict: a size equal to the limit is neither greater nor smaller.
    QTest::newRow("not greater when equal") << 1280 << "greater" << 1280 << false;
    QTest::newRow("smaller") << 1279 << "smaller" << 1280 << true;
    QTest::newRow("not smaller when equal") << 1280 << "smaller" << 1280 << false;
    QTest::newRow("exact") << 1280 << "exact" << 1280 << true;
    QTest::newRow("not exact") << 1282 << "exact" << 1280 << false;
    // An unknown condition counts as fulfilled, so it cannot keep a picture from being resized.
    QTest::newRow("any other text passes") << 10 << "bigger" << 1280 << true;
}

void TestPixelAspect::sizeCondition()
{
    QFETCH(int, size);
    QFETCH(QString, condition);
    QFETCH(int, limit);
    QFETCH(bool, matches);
    QCOMPARE(CropAndResizeInternalLogicService::matchesSizeCondition(size, condition, limit), matches);
}

void TestPixelAspect::onlyResizeCheck_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("resize");

    // Conditions that are switched off do not count, so with none active the picture is resized.
    QTest::newRow("no condition") << "onlyAutoResizeWidth=false; onlyAutoResizeHeight=false" << true;
    QTest::newRow("width greater holds")
        << "cropWidth=1920; onlyAutoResizeWidth=true; onlyWidthGreaterSmaller=greater; onlyResizeWidth=1280" << true;
    // The crop size is what gets compared, and 1280 is not greater than 1280, so the limit itself
    // is excluded.
    QTest::newRow("width greater fails")
        << "cropWidth=1280; onlyAutoResizeWidth=true; onlyWidthGreaterSmaller=greater; onlyResizeWidth=1280" << false;
    // One active condition that fails is enough to prevent the resize: 1080 is not smaller than
    // 720.
    QTest::newRow("height smaller fails")
        << "cropHeight=1080; onlyAutoResizeHeight=true; onlyHeightGreaterSmaller=smaller; onlyResizeHeight=720"
        << false;
    // Both conditions are active, each with its own comparison: 1920 is greater than 1280, and
    // 1080 is exactly 1080.
    QTest::newRow("both hold")
        << "cropWidth=1920; cropHeight=1080; onlyAutoResizeWidth=true; onlyWidthGreaterSmaller=greater; "
           "onlyResizeWidth=1280; onlyAutoResizeHeight=true; onlyHeightGreaterSmaller=exact; onlyResizeHeight=1080"
        << true;
}

void TestPixelAspect::onlyResizeCheck()
{
    QFETCH(QString, settings);
    QFETCH(bool, resize);
    auto model = modelWith(settings);
    QCOMPARE(service()->checkApplyResizing(model.get()), resize);
}

void TestPixelAspect::parTypes()
{
    // The presets are the choices of the forced output PAR after "Custom".
    FilteringModel model(nullptr, false);
    QStringList choices = model.getElements(QStringLiteral("forceOutputParValue"));
    // takeFirst also removes the entry, so what remains can be compared with the presets item by
    // item, order included.
    QCOMPARE(choices.takeFirst(), QStringLiteral("Custom"));
    QCOMPARE(CropAndResizeInternalLogicService::parTypes(), choices);
    // The preset's text is looked up with its two spaces, and the ratio comes back with a colon
    // instead of the slash.
    QCOMPARE(CropAndResizeInternalLogicService::parOfParTyp(QStringLiteral("MP4 PAL 16:9  (16/11)")),
             QStringLiteral("16:11"));
    // "Custom" is a choice without a ratio of its own, so the answer is an empty text.
    QCOMPARE(CropAndResizeInternalLogicService::parOfParTyp(QStringLiteral("Custom")), QString());
}

QTEST_GUILESS_MAIN(TestPixelAspect)
#include "tst_pixelaspect.moc"
