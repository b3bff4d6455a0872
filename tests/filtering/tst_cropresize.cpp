// The crop and resize rules seen on a whole FilteringModel: an input of a
// given size and aspect arrives, the user's settings are made, then changes
// are made one by one the way the resize tab makes them, and the crop,
// resize, pixel-aspect, letterbox and output fields must hold the values a
// user expects.

#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilterInternalLogicService.h"
#include "filtering/FilteringModel.h"
#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include <QtTest>

#include <memory>

namespace {

// A file input with one video stream of the given size, aspect and rate.
struct VideoInput
{
    // The struct has to outlive the use of its stream: setInputVideo is handed the bare pointer in
    // stream, and the StreamNode is itself built on the address of this container. Keep the object
    // in the test body, not in a temporary.
    ContainerNode container;
    StreamNode *stream;

    // The aspect argument is the text of a pixel ratio, not a display ratio. For example,
    // 1440x1080 with "4:3" is expected to show up as inputParW=4 and inputParH=3, a picture that
    // displays 1920 wide.
    VideoInput(int width, int height, const QString &aspect, const QString &rate)
    {
        container.setType(QStringLiteral("File"));
        container.setInput(QStringLiteral("/media/clip.mkv"));
        stream = new StreamNode(&container, container.input());
        auto *info = new DataNode(QStringLiteral("Video"));
        // Every value goes in as text, numbers included. Frame count, format and interlacing are
        // the same for every input, so rows differ only in size, aspect and, in one test, the
        // rate.
        const QList<QPair<QString, QString>> values{
            {"width", QString::number(width)}, {"height", QString::number(height)}, {"Aspect ratio", aspect},
            {"Frame rate", rate},              {"Frame count", "50"},              {"Format", "AVC"},
            {"Interlacing", "progressive"}};
        // The nodes are created for their link to info, which is passed as the last argument; the
        // returned pointers are not kept.
        for (const auto &value : values)
            new DataNode(value.first, value.second, info);
        // The data node is filled before the stream gets it, and the stream is complete before it
        // joins the container.
        stream->setData(QStringLiteral("Video"), info);
        container.addStream(stream);
    }
};

// The model with its input applied and the settings made.
std::unique_ptr<FilteringModel> modelFor(VideoInput &input, const QString &settings, QStringList &notTaken)
{
    // The model is returned on the heap so that a test can keep it alive next to the input it was
    // given.
    auto model = std::make_unique<FilteringModel>(nullptr, false);
    // The input goes in before the settings, so the settings act on sizes already derived from it.
    // inputArrives uses the opposite order, and the two orders take different paths through the
    // rules.
    model->setInputVideo(input.stream);
    // Settings that the model did not accept are collected in notTaken. Callers check that it is
    // empty before they go on, so a broken starting state is not mistaken for a wrong rule.
    ModelRuleRows::apply(*model, settings, notTaken);
    return model;
}

// Each change through the model's one entry point, as a tab makes it.
void change(FilteringModel &model, const QString &changes)
{
    // The order of the text is the order of the writes, and each one runs its rules before the
    // next begins. The value is typed against the model as the earlier changes left it, so
    // reordering a row's changes can alter its result.
    for (const ModelRuleRows::Setting &setting : ModelRuleRows::parseSettings(changes))
        model.set(setting.field, setting.property, ModelRuleRows::typed(model, setting));
}

// Puts one line per mismatch into the failure message, so a single run shows all the fields that
// differ.
QString failures(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. The logic services are registered on
// FilteringModel itself and not on one model, so what a slot installs stays in force for those
// that follow.
class TestCropResize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rules_data();
    void rules();
    void inputArrives_data();
    void inputArrives();
    void unchangedWriteRunsNothing();
    void edgesHoldBackWhileCropDetectionRuns();
    void cropWithoutInputOnlyDecidesCropToDar();
    void cropToDarNoticeNeedsAnInput();
    void unknownParTypeStopsTheDiscAdjustment();
    void togetherWithTheFilterRules();
};

void TestCropResize::initTestCase()
{
    // The tables are loaded once, before the service is installed and before the first model
    // exists.
    loadResources();
    // Only the crop and resize rules are installed here. The tests therefore see them without the
    // filter rules, until togetherWithTheFilterRules adds those.
    CropAndResizeInternalLogicService::install();
}

void TestCropResize::cleanupTestCase()
{
    // A null service takes the registration back, so no model can reach the rules after the tests.
    FilteringModel::installLogicService(FilteringModel::CropAndResizeService, nullptr);
    // The filter service is cleared here too, because togetherWithTheFilterRules can return early
    // on a failed check, before its own removal is reached.
    FilteringModel::installLogicService(FilteringModel::FilterService, nullptr);
}

void TestCropResize::rules_data()
{
    // The column order must match the order of the values in each row, and the names must match
    // the QFETCH variables in rules(). Both are checked only at run time.
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("aspect");   // the input's aspect ratio as the analyser gives it
    QTest::addColumn<QString>("settings"); // made after the input arrived
    QTest::addColumn<QString>("changes");  // then made one by one
    // A plain name stands for the field's value, while a suffix such as .enabled, .maximum or
    // .elements stands for one of its properties. Entries of a choice list are separated by ###. A
    // row names just the fields it is about.
    QTest::addColumn<QString>("expected");

    // --- input size and crop
    QTest::newRow("an input sets crop, resize and output size")
        << 1920 << 1080 << "1:1" << "" << ""
        << "cropWidth=1920; cropHeight=1080; cropResolution=(1920x1080); minResolution=1689x540; "
           "inputWidthLabel=1920; inputHeightLabel=1080; resizeWidth=1920; resizeHeight=1080; "
           "outputWidth=1920; outputHeight=1080; outputWidthLabel=1920; outputHeightLabel=1080";
    // The width is narrowed first, because at the full 1920 there is no room for an offset of 60.
    // The right edge is what remains: 1920 - 1800 - 60 = 60.
    QTest::newRow("crop width then offset keep both edges")
        << 1920 << 1080 << "1:1" << "cropping=true" << "cropWidth=1800; cropXpos=60"
        << "cropLeft=60; cropRight=60; cropXpos=60; cropWidth=1800; cropResolution=(1800x1080); "
           "outputWidth=1800; outputHeight=1080";
    // The second pair writes the values already held. The edges must stay at 60 and not be shifted
    // a second time.
    QTest::newRow("the same crop again changes nothing")
        << 1920 << 1080 << "1:1" << "cropping=true" << "cropWidth=1800; cropXpos=60; cropWidth=1800; cropXpos=60"
        << "cropLeft=60; cropRight=60; cropXpos=60; cropWidth=1800";
    // An edge drives both size and offset: 1920 - 10 = 1910. Resize and output width follow the
    // crop although resizing was not switched on.
    QTest::newRow("left edge moves offset and size")
        << 1920 << 1080 << "1:1" << "cropping=true" << "cropLeft=10"
        << "cropWidth=1910; cropXpos=10; cropRight=0; resizeWidth=1910; outputWidth=1910";
    // The second edge must not push the first one away: 1920 - 10 - 20 = 1890, with the offset
    // still at 10.
    QTest::newRow("right edge after left edge")
        << 1920 << 1080 << "1:1" << "cropping=true" << "cropLeft=10; cropRight=20"
        << "cropWidth=1890; cropXpos=10; cropLeft=10; cropRight=20; cropResolution=(1890x1080)";
    // 1080 - 140 - 140 = 800. The output width stays at 1920, so a vertical crop does not scale
    // the picture sideways.
    QTest::newRow("top and bottom edges")
        << 1920 << 1080 << "1:1" << "cropping=true" << "cropTop=140; cropBottom=140"
        << "cropHeight=800; cropYpos=140; cropTop=140; cropBottom=140; resizeHeight=800; outputWidth=1920; "
           "outputHeight=800";
    // Starts from a crop of 1910 and must get back to exactly the input size, with nothing left
    // over on the right edge.
    QTest::newRow("left edge back to 0 crops nothing")
        << 1920 << 1080 << "1:1" << "cropping=true; cropLeft=10" << "cropLeft=0"
        << "cropWidth=1920; cropXpos=0; cropLeft=0; cropRight=0; cropResolution=(1920x1080)";
    // The 24 columns given back on the left go to the width and not to the right edge: 1920 - 16 -
    // 20 = 1884, up from 1860.
    QTest::newRow("left edge lowered keeps the right edge")
        << 1920 << 1080 << "1:1" << "cropping=true; cropLeft=40; cropRight=20" << "cropLeft=16"
        << "cropWidth=1884; cropXpos=16; cropLeft=16; cropRight=20";
    // The vertical twin of the left edge row, with both the offset and the opposite edge back at
    // 0.
    QTest::newRow("top edge back to 0 crops nothing")
        << 1920 << 1080 << "1:1" << "cropping=true; cropTop=140" << "cropTop=0"
        << "cropHeight=1080; cropYpos=0; cropTop=0; cropBottom=0";
    // The offset belongs to the top edge and stays at 140, while the height grows from 800 to 1080
    // - 140 - 100 = 840.
    QTest::newRow("bottom edge lowered keeps the top edge")
        << 1920 << 1080 << "1:1" << "cropping=true; cropTop=140; cropBottom=140" << "cropBottom=100"
        << "cropHeight=840; cropYpos=140; cropTop=140; cropBottom=100";
    // 320 - 280 would leave 40 columns, so the width stays at 320. The row checks the width alone
    // and says nothing about what the edge field shows afterwards.
    QTest::newRow("an edge that leaves less than the minimum is refused")
        << 320 << 240 << "1:1" << "cropping=true" << "cropLeft=280"
        << "cropWidth=320";
    // Both directions start cropped, so the row shows that size and offsets return together. The
    // preview is switched off as well as disabled, since it has nothing to show without a crop.
    QTest::newRow("cropping off returns to the input and disables the crop fields")
        << 1920 << 1080 << "1:1" << "cropping=true; cropPreview=true; cropTop=140; cropLeft=20" << "cropping=false"
        << "cropXpos=0; cropYpos=0; cropWidth=1920; cropHeight=1080; cropPreview=false; "
           "croppingGroup.enabled=false; cropWidth.enabled=false; cropLeft.enabled=false; "
           "autoCropThreshold.enabled=false; cropPreview.enabled=false; outputWidth=1920; outputHeight=1080";
    QTest::newRow("cropping on enables the crop fields")
        << 1920 << 1080 << "1:1" << "" << "cropping=true"
        << "croppingGroup.enabled=true; cropHeight.enabled=true; cropRight.enabled=true; autoCropMod.enabled=true; "
           "cropPreview.enabled=true";
    // The factors apply to the input size: 1920 * 0.5 = 960 and 1080 * 0.25 = 270.
    QTest::newRow("minimum resolution follows its factors")
        << 1920 << 1080 << "1:1" << "" << "minCropWidthMult=0.5; minCropHeightMult=0.25"
        << "minResolution=960x270";
    QTest::newRow("crop style picks the crop view page")
        << 720 << 576 << "1:1" << "" << "cropStyleValue=Avisynth" << "cropView=1";
    // Cropping is switched on and locked, since the crop is to be found for each source. Crop to
    // DAR becomes available although the current crop still equals the input, an exception to the
    // rule that something must be cropped first.
    QTest::newRow("automatic crop of each source forces cropping")
        << 720 << 576 << "1:1" << "" << "autoCropSource=true"
        << "cropping=true; cropping.enabled=false; cropToDar.enabled=true";
    // With the exception gone the ordinary rule applies again: the crop equals the input, so crop
    // to DAR is both cleared and disabled.
    QTest::newRow("automatic crop off again")
        << 720 << 576 << "1:1" << "" << "autoCropSource=true; autoCropSource=false"
        << "cropping=false; cropping.enabled=true; cropToDar=false; cropToDar.enabled=false";
    QTest::newRow("classic scan has no sections")
        << 720 << 576 << "1:1" << "" << "autoCropClassicScan=true" << "autoCropSections.enabled=false";

    // --- crop to display aspect
    QTest::newRow("crop to DAR may be chosen once something is cropped")
        << 1920 << 1080 << "1:1" << "cropping=true" << "cropTop=140"
        << "cropToDar.enabled=true";
    // The start state has a real crop with the mode on. Removing the crop must clear the value as
    // well as disable the field, otherwise the mode would stay on with no way to switch it off.
    QTest::newRow("crop equal to the input turns crop to DAR off")
        << 1920 << 1080 << "1:1" << "cropping=true; cropTop=140; cropToDar=true" << "cropTop=0"
        << "cropToDar=false; cropToDar.enabled=false; cropHeight=1080; cropYpos=0; cropBottom=0";
    // The Blu-ray value is enough by itself here; hardware_restriction is not set in this row.
    QTest::newRow("a Blu-ray value never allows crop to DAR")
        << 1920 << 1080 << "1:1" << "cropping=true; hardware_value=Blu-ray/AVCHD" << "cropTop=140"
        << "cropToDar=false; cropToDar.enabled=false";
    // The crop is 1920x800 and the resize goes back to 1920x1080. Automatic adjustment has to be
    // off, because a height calculated from the width of this crop would be 800 again. The
    // letterbox and the resizing switch are locked while the mode holds the size.
    QTest::newRow("crop to DAR resizes back to the input")
        << 1920 << 1080 << "1:1" << "cropping=true; cropTop=140; cropBottom=140" << "cropToDar=true"
        << "forceOutputPar=false; resizing=true; resizeWidth=1920; resizeHeight=1080; "
           "autoAdjustHeightOrWidth=false; expand=false; expand.enabled=false; maxResOnSourceChange=false; "
           "maxResOnSourceChange.enabled=false; maxLetterBoxOnSourceChange=false; "
           "maxLetterBoxOnSourceChange.enabled=false; resizing.enabled=false; resizer.enabled=true; "
           "outputWidth=1920; outputHeight=1080";
    // The height falls back from 1080 to the 800 of the crop, and the fields the mode had locked
    // are released. Automatic adjustment is switched on again by the rules.
    QTest::newRow("crop to DAR off returns to the crop size")
        << 1920 << 1080 << "1:1" << "cropping=true; cropTop=140; cropBottom=140; cropToDar=true"
        << "cropToDar=false"
        << "resizeWidth=1920; resizeHeight=800; forceOutputPar.enabled=true; resizing.enabled=true; "
           "expand.enabled=true; autoAdjustHeightOrWidth=true";

    // --- resize
    QTest::newRow("resizing takes the crop size")
        << 1920 << 1080 << "1:1" << "cropping=true; cropTop=140; cropBottom=140; autoAdjustHeightOrWidth=false"
        << "resizing=true"
        << "resizeWidth=1920; resizeHeight=800; resizeWidth.enabled=true; resizeHeight.enabled=true; "
           "resizingGroup.enabled=true; resizer.enabled=true; outputWidth=1920; outputHeight=800";
    // At equal pixel aspect the height is 1280 * 1080 / 1920 = 720.
    QTest::newRow("height follows the width")
        << 1920 << 1080 << "1:1" << "autoAdjustHeightOrWidth=true; resizing=true" << "resizeWidth=1280"
        << "resizeHeight=720; outputWidth=1280; outputHeight=720; outputHeightLabel=720";
    // The exact height is 1280 * 800 / 1920 = 533.3, and the nearest multiple of 16 is 33 * 16 =
    // 528. Without the modulus setting the same picture gets 534, as an inputArrives row shows.
    QTest::newRow("height follows the width at modulus 16")
        << 1920 << 800 << "1:1" << "autoAdjustHeightOrWidth=true; resizing=true; autoAdjustHeightOrWidthMod=16"
        << "resizeWidth=1280"
        << "resizeHeight=528; outputHeight=528";
    // The calculation runs the other way: 720 * 1920 / 1080 = 1280. The calculated side is the
    // disabled one, so the user can only type into the side that leads.
    QTest::newRow("width follows the height")
        << 1920 << 1080 << "1:1"
        << "autoAdjustHeightOrWidth=true; resizing=true; autoAdjustHeightOrWidthValue=width"
        << "resizeHeight=720"
        << "resizeWidth=1280; resizeWidth.enabled=false; resizeHeight.enabled=true";
    // 1440 columns at 4:3 display as 1440 * 4 / 3 = 1920 square ones, so a width of 1920 keeps the
    // height at 1080. That is 135 * 8, so the modulus changes nothing.
    QTest::newRow("anamorphic input to square pixels")
        << 1440 << 1080 << "4:3"
        << "autoAdjustHeightOrWidth=true; resizing=true; autoAdjustHeightOrWidthMod=8; forceOutputPar=true; "
           "forceOutputParValue=Square Pixel (1:1)"
        << "resizeWidth=1920"
        << "inputParW=4; inputParH=3; outputParW=1; outputParH=1; outputPar=1:1; resizeHeight=1080";
    // With the pixel aspect unchanged only the stored sizes count: 704 * 576 / 720 = 563.2, which
    // goes to 564, the nearest even number.
    QTest::newRow("PAL wide input keeps its PAR without forcing")
        << 720 << 576 << "16:11" << "autoAdjustHeightOrWidth=true; resizing=true" << "resizeWidth=704"
        << "inputParW=16; inputParH=11; outputParW=16; outputParH=11; outputPar=16:11; resizeHeight=564";
    // The comparison is strict: a crop width of 1280 is not greater than 1280. The settings
    // disable both size fields beforehand, so the row also shows that switching resizing on does
    // not open them while the condition fails.
    QTest::newRow("only resize when the crop is greater: crop not greater")
        << 1280 << 720 << "1:1"
        << "autoAdjustHeightOrWidth=false; onlyAutoResizeWidth=true; onlyWidthGreaterSmaller=greater; "
           "onlyResizeWidth=1280; resizeWidth.enabled=false; resizeHeight.enabled=false"
        << "resizing=true"
        << "resizeWidth=1280; resizeHeight=720; resizeWidth.enabled=false; resizeHeight.enabled=false";
    // The crop width 1920 is greater than the threshold 1280, so the width becomes the target 960
    // and not the threshold. The height follows as 960 * 1080 / 1920 = 540.
    QTest::newRow("only resize when the crop is greater: the target takes the given side")
        << 1920 << 1080 << "1:1"
        << "autoAdjustHeightOrWidth=true; onlyWidthGreaterSmaller=greater; onlyResizeWidth=1280; "
           "onlyResizeTarget=960; resizing=true"
        << "onlyAutoResizeWidth=true"
        << "resizeWidth=960; resizeHeight=540; onlyResizeTarget.enabled=true; onlyResizeWidth.enabled=true";
    // The crop height 800 is not smaller than 720, so the earlier 600 is dropped and the height
    // returns to 800. The width is derived from it: 800 * 1920 / 800 = 1920.
    QTest::newRow("width mode with an only-resize height that fails takes the crop height")
        << 1920 << 1080 << "1:1"
        << "cropping=true; cropTop=140; cropBottom=140; autoAdjustHeightOrWidth=true; resizing=true; "
           "autoAdjustHeightOrWidthValue=width; resizeHeight=600; onlyHeightGreaterSmaller=smaller; "
           "onlyResizeHeight=720"
        << "onlyAutoResizeHeight=true"
        << "resizeHeight=800; resizeWidth=1920; onlyHeightGreaterSmaller.enabled=true; "
           "onlyResizeHeight.enabled=true";
    // The crop stays 1920x1080 in the input's orientation, and the resize is given in the turned
    // one, so width and height change places.
    QTest::newRow("quarter turn exchanges the resize sides")
        << 1920 << 1080 << "1:1" << "autoAdjustHeightOrWidth=false; rotate=true; rotateValue=90cw"
        << "resizing=true"
        << "resizeWidth=1080; resizeHeight=1920; outputWidth=1080; outputHeight=1920";
    // With resizing off the resize fields mirror the crop, unturned, while the output fields still
    // describe the turned picture. The two pairs differ on purpose.
    QTest::newRow("resizing off after a quarter turn keeps the crop orientation")
        << 1920 << 1080 << "1:1" << "autoAdjustHeightOrWidth=false; rotate=true; rotateValue=90cw; resizing=true"
        << "resizing=false"
        << "resizeWidth=1920; resizeHeight=1080; outputWidth=1080; outputHeight=1920";
    QTest::newRow("rotation switch resets the turn")
        << 1920 << 1080 << "1:1" << "rotate=true; rotateValue=180" << "rotate=false"
        << "rotateValue=off; rotateValue.enabled=false";
    // The letterbox fields must not keep the old 1920x1080, because the output size would
    // otherwise still include borders that are no longer added.
    QTest::newRow("letterbox off copies the resize size")
        << 1920 << 1080 << "1:1"
        << "autoAdjustHeightOrWidth=false; resizing=true; resizeWidth=1280; resizeHeight=720; expand=true; "
           "expandWidth=1920; expandHeight=1080"
        << "expand=false"
        << "expandWidth=1280; expandHeight=720; expandGroup.enabled=false; outputWidth=1280; outputHeight=720";
    // The letterbox starts from the resize size, so its width is already 1280. Raising the height
    // from 544 to 720 leaves 176 lines of border.
    QTest::newRow("letterbox sets the output size")
        << 1920 << 1080 << "1:1"
        << "autoAdjustHeightOrWidth=false; resizing=true; resizeWidth=1280; resizeHeight=544"
        << "expand=true; expandHeight=720"
        << "expandWidth=1280; expandHeight=720; expandGroup.enabled=true; outputWidth=1280; outputHeight=720; "
           "maxResOnSourceChange.enabled=true";
    // The crop is 1920 - 320 - 320 = 1280 wide and uncropped in height, and these become the upper
    // limits of the resize fields. The source change option is locked out at the same time.
    QTest::newRow("crop limits the resize")
        << 1920 << 1080 << "1:1" << "cropping=true; cropLeft=320; cropRight=320; maxResOnSourceChange=false"
        << "restrictResizeByCrop=true"
        << "resizeWidth.maximum=1280; resizeHeight.maximum=1080; maxResOnSourceChange=false; "
           "maxResOnSourceChange.enabled=false";
    // Neither calculated side fits the crop limit once rounded to the
    // modulus: the rules stop at the limits instead of handing the
    // calculation back and forth.
    QTest::newRow("crop limit that no modulus reaches")
        << 1920 << 1080 << "1:1"
        << "cropping=true; cropLeft=4; cropRight=4; resizing=true; autoAdjustHeightOrWidth=true; "
           "restrictResizeByCrop=true; autoAdjustHeightOrWidthMod=16"
        << "resizeWidth=1904"
        << "resizeWidth=1912; resizeHeight=1080; resizeWidth.maximum=1912; resizeHeight.maximum=1080; "
           "outputWidth=1912; outputHeight=1080";
    // The same exclusion seen from the other side: the resize is limited either by the crop or by
    // the largest size on a source change.
    QTest::newRow("maximum resolution on source change clears the crop limit")
        << 1920 << 1080 << "1:1" << "restrictResizeByCrop=true; expand=true" << "maxResOnSourceChange=true"
        << "restrictResizeByCrop=false; restrictResizeByCrop.enabled=false";
    QTest::newRow("several sources keep the resize")
        << 1920 << 1080 << "1:1" << "adjustKeepResizeForSource=true" << "MultiSource=true"
        << "keepResize=true; keepResize.enabled=false";

    // --- pixel aspect
    QTest::newRow("input PAR standards offered once the input PAR is read")
        << 720 << 576 << "16:15" << "" << "inputPar=true"
        << "inputParTyp.elements=generic ### ITU 601 ### MPEG-4; inputParTyp=generic; inputParTyp.enabled=true";
    // 16:15 becomes 12:11, the MPEG-4 ratio for the same PAL picture. The output PAR follows
    // because it is not forced.
    QTest::newRow("MPEG-4 standard converts a PAL 4:3 input PAR")
        << 720 << 576 << "16:15" << "inputPar=true" << "inputParTyp=MPEG-4"
        << "inputParW=12; inputParH=11; outputParW=12; outputParH=11; outputPar=12:11";
    // The manual entry returns at the front of the list and is selected, while the list itself is
    // disabled.
    QTest::newRow("input PAR off again offers manual and selects it")
        << 720 << 576 << "16:15" << "inputPar=true" << "inputPar=false"
        << "inputParTyp.elements=manual ### generic ### ITU 601 ### MPEG-4; inputParTyp=manual; "
           "inputParTyp.enabled=false";
    // The earlier choice of 12/11 must not survive being switched off and on. Custom leaves the
    // two ratio fields open for typing, unlike a named type.
    QTest::newRow("forcing the output PAR starts with a free ratio")
        << 720 << 576 << "1:1" << "forceOutputPar=true; forceOutputParValue=MP4 PAL 4:3 (12/11)"
        << "forceOutputPar=false; forceOutputPar=true"
        << "forceOutputParValue=Custom; forceOutputParValue.enabled=true; outputParW.enabled=true; "
           "outputParH.enabled=true";
    // A named type fixes the ratio, so the ratio field is closed. The name has two spaces before
    // its bracket and must match the list entry character for character.
    QTest::newRow("a PAR type sets the output PAR")
        << 720 << 576 << "1:1" << "forceOutputPar=true" << "forceOutputParValue=MP4 PAL 16:9  (16/11)"
        << "outputParW=16; outputParH=11; outputPar=16:11; outputParW.enabled=false";
    // The choice is written, yet the output PAR stays at the input's 1:1 instead of 40:33.
    QTest::newRow("a PAR type without forcing goes back to the input PAR")
        << 720 << 576 << "1:1" << "" << "forceOutputParValue=MP4 NTSC 16:9 (40/33)"
        << "outputParW=1; outputParH=1; outputPar=1:1";
    // The 1:1 set during the restriction differs from the input's 16:11, so the row can tell a
    // copy of the input from a value left alone.
    QTest::newRow("restriction off copies the input PAR")
        << 720 << 576 << "16:11" << "hardware_restriction=true; outputParW=1; outputParH=1"
        << "hardware_restriction=false"
        << "outputParW=16; outputParH=11; outputPar=16:11";

    // --- hardware restriction and disc frames
    QTest::newRow("Blu-ray restriction narrows the choices")
        << 1920 << 1080 << "1:1" << "avcCodec=true; hardware_value=Blu-ray/AVCHD" << "hardware_restriction=true"
        << "forceOutputParValue.elements=Square Pixel (1:1) ### MP4 PAL 4:3 (12/11) ### MP4 NTSC 4:3 (10/11) ### "
           "MP4 PAL 16:9  (16/11) ### MP4 NTSC 16:9 (40/33) ### Blu-ray 4:3 (4/3); "
           "expand.enabled=false; forceOutputPar.enabled=false; onlyAutoResizeWidth=false; "
           "onlyAutoResizeWidth.enabled=false; onlyAutoResizeHeight.enabled=false; "
           "autoAdjustHeightOrWidth=true; autoAdjustHeightOrWidth.enabled=false; resizing=true; "
           "resizing.enabled=false; forceOutputPar=true; autoAdjustHeightOrWidthMod.elements=16 ### 32";
    // Both the Blu-ray value and an AVC encoder are needed for the restriction to bite. Custom and
    // the four MPEG-2 types, absent from the restricted list, are offered here.
    QTest::newRow("Blu-ray value without an AVC encoder is unrestricted")
        << 1920 << 1080 << "1:1" << "avcCodec=false; hardware_value=Blu-ray/AVCHD" << "hardware_restriction=true"
        << "forceOutputPar=false; expand.enabled=true; forceOutputPar.enabled=true; "
           "forceOutputParValue.elements=Custom ### Square Pixel (1:1) ### MP4 PAL 4:3 (12/11) ### "
           "MP4 NTSC 4:3 (10/11) ### MP4 PAL 16:9  (16/11) ### MP4 NTSC 16:9 (40/33) ### MPEG-2 PAL 4:3 (16/15) ### "
           "MPEG-2 NTSC 4:3 (8/9) ### MPEG-2 PAL 16:9  (64/45) ### MPEG-2 NTSC 16:9 (32/27) ### Blu-ray 4:3 (4/3)";
    // The cropped 1920x800 picture keeps its size, and the missing 1080 - 800 = 280 lines become
    // border. The frame is pinned by giving each letterbox field the same minimum and maximum.
    QTest::newRow("Blu-ray: a wide film is letterboxed into the full HD frame")
        << 1920 << 1080 << "1:1"
        << "cropping=true; cropTop=140; cropBottom=140; resizing=true; avcCodec=true; "
           "hardware_value=Blu-ray/AVCHD"
        << "hardware_restriction=true"
        << "resizeWidth=1920; resizeHeight=800; expand=true; expandWidth=1920; expandHeight=1080; "
           "expandWidth.minimum=1920; expandWidth.maximum=1920; expandHeight.minimum=1080; "
           "expandHeight.maximum=1080; forceOutputParValue=Square Pixel (1:1); outputWidth=1920; "
           "outputHeight=1080; expandWidth.enabled=false; expandHeight.enabled=false";
    // Without the restriction this crop would be resized to 1920x1080. Here the picture stays at
    // 1920x800, because the frame already brings it to full height.
    QTest::newRow("Blu-ray: crop to DAR leaves the disc frame alone")
        << 1920 << 1080 << "1:1"
        << "cropping=true; cropTop=140; cropBottom=140; resizing=true; avcCodec=true; "
           "hardware_value=Blu-ray/AVCHD; hardware_restriction=true"
        << "cropToDar=true"
        << "resizeWidth=1920; resizeHeight=800; forceOutputPar=true; resizing.enabled=false";
    // The input's 16:11 selects the PAR type of the same ratio. The picture fills the 720x576
    // frame exactly, so no letterbox is switched on.
    QTest::newRow("Blu-ray: a PAL wide input gets its MP4 PAR type and the PAL frame")
        << 720 << 576 << "16:11" << "resizing=true; avcCodec=true; hardware_value=Blu-ray/AVCHD"
        << "hardware_restriction=true"
        << "forceOutputParValue=MP4 PAL 16:9  (16/11); outputParW=16; outputParH=11; resizeWidth=720; "
           "resizeHeight=576; expandWidth=720; expandHeight=576; expand=false; outputWidth=720; outputHeight=576";
    // 1440 columns at 4/3 display 1920 wide. The stored width stays at 1440 and is not stretched
    // to the square pixel frame.
    QTest::newRow("Blu-ray: a 4:3 HD picture gets the 1440x1080 frame")
        << 1440 << 1080 << "4:3" << "resizing=true; avcCodec=true; hardware_value=Blu-ray/AVCHD"
        << "hardware_restriction=true"
        << "forceOutputParValue=Blu-ray 4:3 (4/3); outputParW=4; outputParH=3; resizeWidth=1440; "
           "resizeHeight=1080; expandWidth=1440; expandHeight=1080; expand=false";
    // The smaller frame that the picture fills is taken, rather than a letterbox up to 1920x1080.
    QTest::newRow("Blu-ray: a small square picture gets the 720p frame")
        << 1280 << 720 << "1:1" << "resizing=true; avcCodec=true; hardware_value=Blu-ray/AVCHD"
        << "hardware_restriction=true"
        << "forceOutputParValue=Square Pixel (1:1); resizeWidth=1280; resizeHeight=720; expandWidth=1280; "
           "expandHeight=720; expand=false; outputWidth=1280; outputHeight=720";
    // The crop is 2560x840, and 1920 * 840 / 2560 = 630. The nearest multiple of 16 is 624, and
    // the border fills up to 1080. The limits, the ratio and the letterbox all write to each other
    // here, so the row also proves that the exchange comes to rest.
    QTest::newRow("Blu-ray: a picture wider than the frame under the largest letterbox ends")
        << 2560 << 1080 << "1:1"
        << "cropping=true; cropTop=120; cropBottom=120; resizing=true; avcCodec=true; "
           "hardware_value=Blu-ray/AVCHD; maxLetterBoxOnSourceChange=true"
        << "hardware_restriction=true"
        << "resizeWidth=1920; resizeHeight=624; expandWidth=1920; expandHeight=1080; expand=true; "
           "forceOutputParValue=Square Pixel (1:1); outputWidth=1920; outputHeight=1080";
}

// Runs one row in three stages: input and settings, a check that the settings held, then the
// changes under test and the comparison.
void TestCropResize::rules()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, aspect);
    QFETCH(QString, settings);
    QFETCH(QString, changes);
    QFETCH(QString, expected);

    // The input is declared before the model. Locals are destroyed in reverse order, so the model
    // goes first and its stream is still alive while it does.
    VideoInput input(width, height, aspect, QStringLiteral("25"));
    QStringList notTaken;
    auto model = modelFor(input, settings, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(failures(notTaken)));
    change(*model, changes);
    // The comparison is made once, after the last change, so values that pass by in between are
    // not checked.
    const QStringList found = ModelRuleRows::differences(*model, expected);
    QVERIFY2(found.isEmpty(), qPrintable(failures(found)));
}

// The settings come first in these rows because they are made first. A new input must then be
// fitted to them, where the rows of rules() fit settings to an input that is already present.
void TestCropResize::inputArrives_data()
{
    QTest::addColumn<QString>("settings"); // made before any input, as after start-up
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("aspect");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain 720p") << "" << 1280 << 720 << "1:1"
                                << "cropWidth=1280; cropHeight=720; resizeWidth=1280; resizeHeight=720; "
                                   "outputWidth=1280; outputHeight=720; inputWidthLabel=1280";
    // The kept width of 1280 is applied to the new shape: 1280 * 800 / 1920 = 533.3, which goes to
    // the even number 534. The output follows the resize and not the source.
    QTest::newRow("kept resize to 720p wide") << "resizing=true; keepResize=true; resizeWidth=1280" << 1920 << 800
                                              << "1:1"
                                              << "resizeWidth=1280; resizeHeight=534; outputWidth=1280; "
                                                 "outputHeight=534";
    // The same end state as the PAL row of rules(), reached in the other order. The restriction
    // must therefore pick the PAR type and the frame again when the source arrives.
    QTest::newRow("PAL wide source under a Blu-ray restriction")
        << "resizing=true; avcCodec=true; hardware_value=Blu-ray/AVCHD; hardware_restriction=true" << 720 << 576
        << "16:11"
        << "forceOutputParValue=MP4 PAL 16:9  (16/11); outputParW=16; outputParH=11; resizeWidth=720; "
           "resizeHeight=576; expandWidth=720; expandHeight=576; outputWidth=720; outputHeight=576; "
           "forceOutputParValue.elements=Square Pixel (1:1) ### MP4 PAL 4:3 (12/11) ### MP4 NTSC 4:3 (10/11) ### "
           "MP4 PAL 16:9  (16/11) ### MP4 NTSC 16:9 (40/33) ### Blu-ray 4:3 (4/3)";
    // Here the 800 lines are the source's own height and nothing is cropped, so the letterbox must
    // follow from the picture size alone.
    QTest::newRow("wide film source under a Blu-ray restriction")
        << "resizing=true; avcCodec=true; hardware_value=Blu-ray/AVCHD; hardware_restriction=true" << 1920 << 800
        << "1:1"
        << "forceOutputParValue=Square Pixel (1:1); resizeWidth=1920; resizeHeight=800; expand=true; "
           "expandWidth=1920; expandHeight=1080; outputWidth=1920; outputHeight=1080";
    // The source is wider than the disc frame, so its width must come down from 2560 to 1920
    // before the border is added. The resize height is left unchecked.
    QTest::newRow("source wider than the largest letterbox")
        << "resizing=true; avcCodec=true; hardware_value=Blu-ray/AVCHD; maxLetterBoxOnSourceChange=true; "
           "hardware_restriction=true"
        << 2560 << 1080 << "1:1"
        << "resizeWidth=1920; expandWidth=1920; expandHeight=1080; outputWidth=1920; outputHeight=1080";
}

void TestCropResize::inputArrives()
{
    QFETCH(QString, settings);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, aspect);
    QFETCH(QString, expected);

    FilteringModel model(nullptr, false);
    // These writes run their rules while the model has no input at all, so they must neither need
    // one nor be lost when it comes.
    change(model, settings);
    VideoInput input(width, height, aspect, QStringLiteral("25"));
    model.setInputVideo(input.stream);
    const QStringList found = ModelRuleRows::differences(model, expected);
    QVERIFY2(found.isEmpty(), qPrintable(failures(found)));
}

void TestCropResize::unchangedWriteRunsNothing()
{
    VideoInput input(1920, 1080, QStringLiteral("1:1"), QStringLiteral("25"));
    QStringList notTaken;
    auto model = modelFor(input, QStringLiteral("cropping=true; cropLeft=10"), notTaken);
    QVERIFY(notTaken.isEmpty());
    QSignalSpy changed(model.get(), &VidraxModel::changed);
    // The recorder is created after the setup, so it hears nothing but the three writes below.
    MessageRecorder messages;
    // The left edge is already 10, so this write carries no new value and must not set off the
    // crop rules.
    model->setValue(QStringLiteral("cropLeft"), 10);
    // Enabling and limits are properties beside the value. Changing them for one field must not
    // run the rules, or cropRight and the others would be switched along with it.
    model->setEnabled(QStringLiteral("cropWidth"), false);
    model->setMaximum(QStringLiteral("cropLeft"), 2000);
    QVERIFY(messages.texts(FILTERING).isEmpty());
    // Still 1920 - 10 = 1910, so neither the repeated edge nor the new maximum has led to another
    // calculation.
    QCOMPARE(model->getInt(QStringLiteral("cropWidth")), 1910);
    QVERIFY(model->isEnabled(QStringLiteral("cropRight")));
}

void TestCropResize::edgesHoldBackWhileCropDetectionRuns()
{
    VideoInput input(1920, 1080, QStringLiteral("1:1"), QStringLiteral("25"));
    QStringList notTaken;
    auto model = modelFor(input, QStringLiteral("cropping=true"), notTaken);
    QVERIFY(notTaken.isEmpty());
    // From here on edge writes are stored without being turned into size and offset.
    model->setAutoCropRunning(true);
    // The detection writes the edges itself: they must not re-derive size and offset.
    model->setValue(QStringLiteral("cropTop"), 140);
    // Outside a detection a top edge of 140 would give a height of 940 and an offset of 140.
    QCOMPARE(model->getInt(QStringLiteral("cropHeight")), 1080);
    QCOMPARE(model->getInt(QStringLiteral("cropYpos")), 0);
    // Its writes of size and offset still apply and set the edges.
    model->setValue(QStringLiteral("cropWidth"), 1800);
    // The right edge comes out as 1920 - 1800 - 60 = 60. This direction has to stay active, or the
    // edges would not show what the detection found.
    model->setValue(QStringLiteral("cropXpos"), 60);
    QCOMPARE(model->getInt(QStringLiteral("cropLeft")), 60);
    QCOMPARE(model->getInt(QStringLiteral("cropRight")), 60);
    QCOMPARE(model->getInt(QStringLiteral("cropWidth")), 1800);
    model->setAutoCropRunning(false);
    // The first edge written after the detection also takes in the top edge of 140 that was stored
    // during it, so both edges count in the height and the offset.
    model->setValue(QStringLiteral("cropBottom"), 100);
    QCOMPARE(model->getInt(QStringLiteral("cropHeight")), 1080 - 140 - 100);
    QCOMPARE(model->getInt(QStringLiteral("cropYpos")), 140);
}

void TestCropResize::cropWithoutInputOnlyDecidesCropToDar()
{
    FilteringModel model(nullptr, false);
    model.setValue(QStringLiteral("autoCropSource"), true);
    // Automatic cropping makes crop to DAR available even with no source, in line with the row for
    // it in rules().
    QVERIFY(model.isEnabled(QStringLiteral("cropToDar")));
    model.setValue(QStringLiteral("hardware_value"), QStringLiteral("Blu-ray/AVCHD"));
    // This is a crop write made after the Blu-ray value is set, so the decision on crop to DAR is
    // taken afresh and goes against it.
    model.setValue(QStringLiteral("cropWidth"), 640);
    QVERIFY(!model.isEnabled(QStringLiteral("cropToDar")));
    // The crop width is stored, but nothing is derived from it: without an input size the edges
    // stay at 0 and the resize does not follow to 640.
    const QStringList found = ModelRuleRows::differences(
        model, QStringLiteral("cropWidth=640; cropLeft=0; cropRight=0; resizeWidth=48; outputWidth=48"));
    QVERIFY2(found.isEmpty(), qPrintable(failures(found)));
}

void TestCropResize::cropToDarNoticeNeedsAnInput()
{
    const QString notice = QStringLiteral("You need to crop the source, otherwise:");
    {
        // The inner block ends the life of this model and its recorder before the second half
        // starts, so the two halves cannot hear each other's messages.
        FilteringModel model(nullptr, false);
        MessageRecorder messages;
        model.setValue(QStringLiteral("cropToDar"), true);
        QVERIFY(!messages.contains(FILTERING, notice));
    }
    VideoInput input(1920, 1080, QStringLiteral("1:1"), QStringLiteral("25"));
    QStringList notTaken;
    auto model = modelFor(input, QString(), notTaken);
    // Nothing is cropped in this model, which is the case the notice is about. The recorder starts
    // after the setup, so the notice can come only from the write below.
    MessageRecorder messages;
    model->setValue(QStringLiteral("cropToDar"), true);
    QVERIFY(messages.contains(FILTERING, notice));
    // The mode still applies.
    QVERIFY(model->getBool(QStringLiteral("resizing")));
    // The notice is a hint and not a refusal: the letterbox is locked just as it is with a real
    // crop.
    QVERIFY(!model->isEnabled(QStringLiteral("expand")));
}

void TestCropResize::unknownParTypeStopsTheDiscAdjustment()
{
    VideoInput input(1920, 1080, QStringLiteral("1:1"), QStringLiteral("25"));
    QStringList notTaken;
    // hardware_restriction is left out, so the disc rules have not adjusted anything yet and the
    // service can be called directly on an untouched letterbox.
    auto model = modelFor(input, QStringLiteral("resizing=true; avcCodec=true; hardware_value=Blu-ray/AVCHD"),
                          notTaken);
    QVERIFY(notTaken.isEmpty());
    // Remembered before the call, so the last check does not depend on a particular number.
    const int expandWidth = model->getInt(QStringLiteral("expandWidth"));
    MessageRecorder messages;
    CropAndResizeInternalLogicService *service = CropAndResizeInternalLogicService::instance();
    int letterboxWidth = 0;
    int letterboxHeight = 0;
    // Custom is a valid entry of the unrestricted list but stands for no fixed ratio, so no disc
    // frame can be derived from it. The method must say so through its result, which callers have
    // to test before using the two sizes.
    QVERIFY(!service->letterboxForParTyp(model.get(), QStringLiteral("Custom"), letterboxWidth, letterboxHeight,
                                         1920));
    QVERIFY(messages.contains(ERROR, QStringLiteral("Unknown PAR typ: Custom")));
    // The failure must not leave a half made change in the model.
    QCOMPARE(model->getInt(QStringLiteral("expandWidth")), expandWidth);
}

void TestCropResize::togetherWithTheFilterRules()
{
    // The program registers all services; a disc restriction then runs the
    // filter rules inside the crop rules' writes and back.
    FilterInternalLogicService::install();
    // The only input with a rate other than 25, since the filter rules now take part as well.
    VideoInput input(1920, 1080, QStringLiteral("1:1"), QStringLiteral("23.976"));
    QStringList notTaken;
    auto model = modelFor(input, QStringLiteral("cropping=true; cropTop=140; cropBottom=140; resizing=true"),
                          notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(failures(notTaken)));
    // Here the encoder is chosen through codec, where the other Blu-ray rows set avcCodec by hand.
    // The restriction comes last, when the values it depends on are in place.
    change(*model, QStringLiteral("codec=x264; x264HardwareRestrictionValue=Blu-ray/AVCHD; "
                                  "hardware_value=Blu-ray/AVCHD; hardware_restriction=true"));
    // The same frame as in the wide film row of rules(), so the filter rules must not disturb what
    // the crop rules work out. The differences are taken while both services are still installed.
    const QStringList found = ModelRuleRows::differences(
        *model, QStringLiteral("resizeWidth=1920; resizeHeight=800; expand=true; expandWidth=1920; "
                               "expandHeight=1080; outputWidth=1920; outputHeight=1080"));
    // The service is removed before the check, because a failing QVERIFY2 returns from the
    // function at once and would leave the filter rules registered for whatever runs next.
    FilteringModel::installLogicService(FilteringModel::FilterService, nullptr);
    QVERIFY2(found.isEmpty(), qPrintable(failures(found)));
}

// Provides a main without a GUI application, so the tests run on a machine with no display.
QTEST_GUILESS_MAIN(TestCropResize)
#include "tst_cropresize.moc"
