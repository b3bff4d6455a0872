// The filter rules seen on a whole FilteringModel: what an input with given
// properties makes of the automatic deinterlacer, the output frame rate and
// count and the colour matrix, and the rules of the deinterlacer list, the
// frame-rate targets, the trims and mencoder's own filters.

#include "FilteringTestInput.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include "calls/mencoder/MplayerFilterFragments.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "filtering/FilterInternalLogicService.h"
#include "filtering/FilteringModel.h"

#include <QtTest>

#include <memory>

namespace {

// The rules' inputs: 720x576 in Matroska.
struct RulesInput : FilteringTestInput {
    // Takes the arguments in the order of the table columns and hands them to the base in its own
    // order, where the interlacing comes before the rate. Three of the four are strings, so a
    // swapped pair would still compile.
    RulesInput(const QString &rate, int frames, const QString &interlacing, const QString &matrix)
        : FilteringTestInput(QStringLiteral("/media/clip.mkv"), interlacing, rate, frames, matrix,
                             QStringLiteral("720"), QStringLiteral("576"))
    {
    }
};

// The caller alone owns the model, so every test starts from fresh settings; only the services
// installed on the class are shared between tests.
std::unique_ptr<FilteringModel> newModel(bool avisynth)
{
    return std::make_unique<FilteringModel>(nullptr, avisynth);
}

// Puts each failure on its own line, so that one failed QVERIFY2 reports every mismatch of a row
// and not just the first.
QString rulesFailures(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// QtTest runs the private slots in the order they are declared and calls a test once per row of
// the slot with the same name plus _data. A renamed test must therefore take its _data slot with
// it. initTestCase and cleanupTestCase frame the whole run, not each test.
class TestFilterRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void inputDecidesTheOutput_data();
    void inputDecidesTheOutput();
    void settingChanges_data();
    void settingChanges();
    void logLines_data();
    void logLines();
    void frameRateLabel_data();
    void frameRateLabel();
    void deinterlacerList_data();
    void deinterlacerList();
    void frameRateTargets_data();
    void frameRateTargets();
    void trimRangesCount_data();
    void trimRangesCount();
    void progressiveToInterlacedHalvesTheCount();
    void speedChangeAndSelection();
    void passthroughCopiesTheRate();
    void frameCountOfAnotherModelRecalculates();
    void scanOrderRunsTheAutomaticChoiceTwice();
    void onlyValueChangesRunRules();
    void filterMenusFollowAvisynth();
    void mencoderFilterTexts();
};

// Runs once before the first test. The rules are installed on the class and not on a model, so
// this must happen before any model is built whose values a test expects the rules to change.
void TestFilterRules::initTestCase()
{
    loadResources();
    FilterInternalLogicService::install();
    // The four text functions are matched by position: denoise, sharpen, gradfun, colour. The
    // rules for mencoder's own filters get their option strings from them, which the
    // denoisingLabel and unsharpenLabel checks read back.
    FilterInternalLogicService::setMencoderFilterTexts(
        {mencoderDenoiseFilter, mencoderSharpenFilter, mencoderGradfunFilter, mencoderColorFilter});
}

// Undoes initTestCase by hand, one hook at a time. The hooks are static and would otherwise
// outlive the tests.
void TestFilterRules::cleanupTestCase()
{
    FilteringModel::installLogicService(FilteringModel::FilterService, nullptr);
    FilteringModel::installOutputFrameRateCalculator(nullptr);
    FilterInternalLogicService::setMencoderFilterTexts({});
}

// Each row must stream its values in the order and with the types of the columns. The expected
// text is a list of name=value pairs; a suffix such as .enabled or .elements checks that property
// instead of the value, and nothing after the equals sign means an empty value. Properties that a
// row leaves out are not checked. Counts can lose a fraction at each step: in the NTSC from PAL
// row 300 * 14.371 / 29.97 = 143.85 becomes 143, and 143 * 25 / 14.371 = 248.8 becomes 248, where
// a single step would give 250.
void TestFilterRules::inputDecidesTheOutput_data()
{
    QTest::addColumn<bool>("avisynth");
    QTest::addColumn<QString>("settings"); // the user's settings before the input arrives
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("interlacing"); // as the analysers report it
    QTest::addColumn<QString>("scan");        // the check's scan order; empty: none
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<QString>("expected");

    // Shared by the progressive rows: the automatic choice leaves the preselected deinterlacer
    // alone and keeps both matching switches off. The QString(...) around the joined texts makes
    // sure that << gets a real QString, even where + yields a string builder.
    const QString progressiveKeeps = "deinterlacer=QTGMC (Avisynth); useoTFM=false; fieldMatch=false; ";
    QTest::newRow("PAL progressive")
        << true << "" << "25" << 250 << "progressive" << "" << "BT.601"
        << QString(progressiveKeeps + "outputFramerateLabel=25 fps; outputFramecount=250; outputColorMatrix=bt601; "
                              "colorMatrixFrom=Rec.601; progressive2Interlaced.enabled=true");
    QTest::newRow("film progressive")
        << true << "" << "23.976" << 240 << "progressive" << "" << "BT.709"
        << QString(progressiveKeeps + "outputFramerateLabel=23.976 fps; outputFramecount=240; outputColorMatrix=bt709");
    // TFF arrives as the scan order "top field first" and sets the field order of QTGMC and Yadif
    // to 1; BFF in the next row gives 0. Without bobbing, deinterlacing keeps rate and count.
    QTest::newRow("PAL interlaced TFF")
        << true << "" << "25" << 250 << "TFF" << "" << "BT.709"
        << "scanorder=top field first; deinterlacer=QTGMC (Avisynth); qtgmcOrder=1; yadifOrder=1; "
           "outputFramerateLabel=25 fps; outputFramecount=250; progressive2Interlaced.enabled=false";
    // Bobbing makes a frame of each field, so 25 fps become 50 and 250 frames become 500. The
    // user's qtgmcBob survives because QTGMC is already the selected deinterlacer and the choice
    // has nothing to replace.
    QTest::newRow("PAL interlaced BFF, bobbed")
        << true << "qtgmcBob=true" << "25" << 250 << "BFF" << "" << "BT.709"
        << "scanorder=bottom field first; deinterlacer=QTGMC (Avisynth); qtgmcOrder=0; "
           "outputFramerateLabel=50 fps; outputFramecount=500";
    // Differs from the row above in that the choice has to move from TIVTC to QTGMC. That move
    // resets qtgmcBob, so the output stays at 25 fps and 250 frames although the user had bobbing
    // on.
    QTest::newRow("PAL interlaced after inverse telecine, bob switched off")
        << true << "deinterlacer=TIVTC (Avisynth); qtgmcBob=true" << "25" << 250 << "TFF" << "" << "BT.709"
        << "deinterlacer=QTGMC (Avisynth); qtgmcBob=false; outputFramerateLabel=25 fps; outputFramecount=250";
    // Without AviSynth the choice falls to Yadif, and the output matrix stays empty although the
    // input names BT.601.
    QTest::newRow("PAL interlaced BFF without AviSynth")
        << false << "" << "25" << 250 << "BFF" << "" << "BT.601"
        << "deinterlacer=Yadif - fast; outputFramerateLabel=25 fps; outputFramecount=250; outputColorMatrix=";
    // 29.97 fps alone is no proof of telecine. With plain interlaced material the inverse telecine
    // must go, or it would drop frames that are not repeats. The label also loses the trailing
    // zero of "29.970".
    QTest::newRow("NTSC interlaced without AviSynth replaces inverse telecine")
        << false << "deinterlacer=ivtc - filmdint" << "29.970" << 300 << "TFF" << "" << "BT.601"
        << "deinterlacer=Yadif - fast; outputFramerateLabel=29.97 fps; outputFramecount=300";
    // Inverse telecine drops one frame in each cycle of five: 29.97 * 4 / 5 = 23.976 fps and 300 *
    // 4 / 5 = 240 frames. tdecimateCycleR=1 and tdecimateCycle=5 state that same ratio.
    QTest::newRow("NTSC telecine")
        << true << "" << "29.970" << 300 << "TFF" << "telecine" << "BT.601"
        << "deinterlacer=TIVTC (Avisynth); tdecimateCycle=5; tdecimateCycleR=1; "
           "outputFramerateLabel=23.976 fps; outputFramecount=240";
    // The same ratio as with TIVTC, now reached by mencoder's filmdint. The two stack values check
    // that the settings page follows the chosen deinterlacer.
    QTest::newRow("NTSC telecine without AviSynth")
        << false << "" << "29.970" << 300 << "TFF" << "telecine" << "BT.601"
        << "deinterlacer=ivtc - filmdint; ivtcMethod=filmdint; normaleDeinterlaceStack=2; "
           "customDeinterlacerStack=7; outputFramerateLabel=23.976 fps; outputFramecount=240";
    // Soft telecine is only flagged in the stream, so nothing is decimated and the rate and all
    // 300 frames stay. With AviSynth pullUp is off; the next row expects it on without AviSynth.
    QTest::newRow("NTSC soft telecine")
        << true << "" << "29.970" << 300 << "progressive" << "telecine (soft)" << "BT.601"
        << "deinterlacer=none; pullUp=false; outputFramerateLabel=29.97 fps; outputFramecount=300";
    QTest::newRow("NTSC soft telecine without AviSynth")
        << false << "" << "29.970" << 300 << "progressive" << "telecine (soft)" << "BT.601"
        << "deinterlacer=none; pullUp=true; outputFramerateLabel=29.97 fps; outputFramecount=300";
    // Mixed material at an NTSC rate is decimated like telecine, one frame in five, but by Decomb
    // and with telecideGuide=1.
    QTest::newRow("NTSC mixed")
        << true << "" << "29.970" << 300 << "TFF" << "mixed" << "BT.601"
        << "deinterlacer=Decomb (Avisynth); telecideGuide=1; decimateCycle=5; "
           "outputFramerateLabel=23.976 fps; outputFramecount=240";
    QTest::newRow("NTSC mixed without AviSynth")
        << false << "" << "29.970" << 300 << "TFF" << "mixed" << "BT.601"
        << "deinterlacer=ivtc - filmdint; ivtcMethod=softpulldown + detc; normaleDeinterlaceStack=1; "
           "outputFramerateLabel=23.976 fps; outputFramecount=240";
    // At 25 fps the same "mixed" verdict must not decimate. TDeint is chosen with a full set of
    // its own values, and all 250 frames remain.
    QTest::newRow("PAL mixed")
        << true << "" << "25" << 250 << "TFF" << "mixed" << "BT.601"
        << "deinterlacer=TDeint (Avisynth); tDeintEDeint=QTGMC; tDeintEDeintMask=TMM; tDeintSpeed=slowest; "
           "tDeintMI=80; tDeintCombedThresh=9; tDeintFull=false; tDeintChroma=true; customDeinterlacerStack=10; "
           "outputFramerateLabel=25 fps; outputFramecount=250";
    QTest::newRow("PAL mixed without AviSynth")
        << false << "deinterlacer=ivtc - filmdint" << "25" << 250 << "TFF" << "mixed" << "BT.601"
        << "deinterlacer=Yadif - fast; outputFramerateLabel=25 fps; outputFramecount=250";
    // Blended fields are matched, not deinterlaced, so the deinterlacer is "none" while the two
    // matching switches go on. useRestore stays off because the scan order does not say which
    // standard the material came from.
    QTest::newRow("field-blended")
        << true << "" << "25" << 250 << "TFF" << "field-blended" << "BT.601"
        << "deinterlacer=none; useoTFM=true; fieldMatch=true; useRestore=false; outputFramecount=250";
    // Field matching here needs AviSynth; without it pullUp stands in and fieldMatch stays off.
    QTest::newRow("field-blended without AviSynth")
        << false << "" << "25" << 250 << "TFF" << "field-blended" << "BT.601"
        << "deinterlacer=none; pullUp=true; fieldMatch=false; outputFramerateLabel=25 fps; outputFramecount=250";
    // Restoring to 25 fps: omode 6 first thins 29.97 to 14.371 (143 frames),
    // then the restore rate brings 248 frames at 25 fps.
    QTest::newRow("field-blended NTSC from PAL")
        << true << "" << "29.970" << 300 << "TFF" << "field-blended (NTSC <- PAL)" << "BT.601"
        << "deinterlacer=none; useRestore=true; useoTFM=true; fieldMatch=true; sRestoreAdjustFrameRate=true; "
           "sRestoreFrate=25; sRestoreOmode=6; outputFramerateLabel=25 fps; outputFramecount=248";
    // Restoring within 25 fps changes neither rate nor count, unlike the row above, where the
    // restore rate replaces the input's.
    QTest::newRow("field-blended PAL from NTSC")
        << true << "" << "25" << 250 << "TFF" << "field-blended (PAL <- NTSC)" << "BT.601"
        << "deinterlacer=none; useRestore=true; fieldMatch=true; sRestoreMode=1; sRestoreOmode=3; "
           "outputFramerateLabel=25 fps; outputFramecount=250";
    // Restoring needs AviSynth, so the verdict is handled like interlaced material: Yadif replaces
    // inverse telecine and all 300 frames stay.
    QTest::newRow("field-blended NTSC from PAL without AviSynth")
        << false << "deinterlacer=ivtc - filmdint" << "29.970" << 300 << "TFF" << "field-blended (NTSC <- PAL)"
        << "BT.601" << "deinterlacer=Yadif - fast; useRestore=false; outputFramecount=300";
    // With the automatic choice off a telecine verdict must leave the user's "bob" alone.
    // Selecting it does not double the output either, since deinterlace is not switched on; the
    // next row switches it on and gets 50 fps and 500 frames, even from a progressive input.
    QTest::newRow("automatic choice off")
        << true << "autoDeinterlace=false; deinterlacer=bob" << "25" << 250 << "TFF" << "telecine" << "BT.601"
        << "deinterlacer=bob; outputFramerateLabel=25 fps; outputFramecount=250";
    QTest::newRow("always deinterlace, bob")
        << true << "autoDeinterlace=false; deinterlace=true; deinterlacer=bob" << "25" << 250 << "progressive"
        << "" << "BT.601" << "deinterlacer=bob; outputFramerateLabel=50 fps; outputFramecount=500";
    QTest::newRow("interlaced output keeps the fields")
        << true << "outputInterlaced=true" << "25" << 250 << "TFF" << "" << "BT.601"
        << "outputFramerateLabel=25 fps; outputFramecount=250";
    // Telecine works the other way round and adds one frame to every four: 23.976 * 5 / 4 = 29.97
    // fps and 1000 * 5 / 4 = 1250 frames.
    QTest::newRow("telecine applied to film")
        << true << "telecine=true" << "23.976" << 1000 << "progressive" << "" << "BT.601"
        << "outputFramerateLabel=29.97 fps; outputFramecount=1250";
    // A conversion makes the target matrix the output matrix, while colorMatrixFrom still names
    // the input's. The target cannot be edited here; the next row switches
    // adjustColorMatrixOutByOutputRes off, and there it can.
    QTest::newRow("colour matrix converted")
        << true << "useColorMatrix=true; colorMatrixTo=Rec.709" << "25" << 250 << "progressive" << ""
        << "BT.601" << "outputColorMatrix=bt709; colorMatrixFrom=Rec.601; colorMatrixTo.enabled=false";
    QTest::newRow("colour matrix SMPTE 240M")
        << true << "useColorMatrix=true; adjustColorMatrixOutByOutputRes=false; colorMatrixTo=SMPTE 240M" << "25"
        << 250 << "progressive" << "" << "SMPTE 240M"
        << "outputColorMatrix=smpte240m; colorMatrixFrom=SMPTE 240M; colorMatrixTo.enabled=true";
    // A matrix outside the named ones still reaches the output, in lower case, while
    // colorMatrixFrom shows Rec.601.
    QTest::newRow("colour matrix of an unnamed input")
        << true << "" << "25" << 250 << "progressive" << "" << "YCgCo"
        << "outputColorMatrix=ycgco; colorMatrixFrom=Rec.601";
    // Blu-ray/AVCHD: only the disc rates remain as targets.
    QTest::newRow("Blu-ray restriction, scaled to 50 fps")
        << true
        << "hardware_value=Blu-ray/AVCHD; hardware_restriction=true; scaleFramerate=true; "
           "scaleFramerateValue=50 fps"
        << "25" << 250 << "progressive" << "" << "BT.709"
        << "scaleFramerateValue.elements=10 fps ### 11.988 fps ### 12 fps ### 12.5 fps ### 14.985 fps ### "
           "15 fps ### 50 fps ### 59.94 fps; ignoreHardwareRestriction.enabled=true; "
           "allowAVCCHDFramerates.enabled=true; outputFramerateLabel=50 fps; outputFramecount=500";
    // allowAVCCHDFramerates stands before scaleFramerateValue because the pairs take effect from
    // left to right and 24 fps is a target only once these rates are allowed. Scaling keeps the
    // duration: 300 * 24 / 29.97 = 240.2, so 240 frames.
    QTest::newRow("Blu-ray restriction with AVCHD rates, scaled to 24 fps")
        << true
        << "hardware_value=Blu-ray/AVCHD; hardware_restriction=true; scaleFramerate=true; "
           "allowAVCCHDFramerates=true; scaleFramerateValue=24 fps"
        << "29.970" << 300 << "progressive" << "" << "BT.709"
        << "scaleFramerateValue.elements=10 fps ### 11.988 fps ### 12 fps ### 12.5 fps ### 14.985 fps ### "
           "15 fps ### 23.976 fps ### 24 fps ### 25 fps ### 50 fps ### 59.94 fps ### 60 fps; "
           "outputFramerateLabel=24 fps; outputFramecount=240";
    // Ignoring the restriction brings back targets such as 100 fps, and 250 * 100 / 25 = 1000
    // frames. It also sets allowAVCCHDFramerates and locks it, since the narrower permission no
    // longer matters.
    QTest::newRow("Blu-ray restriction ignored")
        << true
        << "hardware_value=Blu-ray/AVCHD; hardware_restriction=true; scaleFramerate=true; "
           "ignoreHardwareRestriction=true; scaleFramerateValue=100 fps"
        << "25" << 250 << "progressive" << "" << "BT.709"
        << "allowAVCCHDFramerates=true; allowAVCCHDFramerates.enabled=false; outputFramerateLabel=100 fps; "
           "outputFramecount=1000";
}

// Follows the order of real use: the user's settings, then the input, then the scan check's
// verdict. Each step runs the rules on what the earlier ones left, so another order could give
// other results.
void TestFilterRules::inputDecidesTheOutput()
{
    QFETCH(bool, avisynth);
    QFETCH(QString, settings);
    QFETCH(QString, rate);
    QFETCH(int, frames);
    QFETCH(QString, interlacing);
    QFETCH(QString, scan);
    QFETCH(QString, matrix);
    QFETCH(QString, expected);

    // Created before the model, so that errors raised while building it, applying the settings or
    // taking the input all fail the row.
    MessageRecorder messages;
    auto model = newModel(avisynth);
    QStringList notTaken;
    // Settings the model did not take are collected and fail the row at once; otherwise a misspelt
    // name would leave the defaults in place and the row would test something else.
    ModelRuleRows::apply(*model, settings, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(rulesFailures(notTaken)));
    RulesInput input(rate, frames, interlacing, matrix);
    model->setInputVideo(input.stream);
    // Must follow setInputVideo, which sets a scan order itself from the input's interlacing, as
    // the TFF row shows. An empty column keeps that one.
    if (!scan.isEmpty())
        model->setValue(QStringLiteral("scanorder"), scan);
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(rulesFailures(messages.texts(ERROR))));
    const QStringList found = ModelRuleRows::differences(*model, expected);
    QVERIFY2(found.isEmpty(), qPrintable(rulesFailures(found)));
}

// "before" prepares the model and "change" is the step under test. No input is set, so rates come
// from the model's own starting values.
void TestFilterRules::settingChanges_data()
{
    QTest::addColumn<bool>("avisynth");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");

    // decimate starts switched off, so the row shows that telecide going off switches it on rather
    // than just finding it on.
    QTest::newRow("telecide off switches decimate on")
        << true << "decimate=false" << "telecide=false"
        << "decimate=true; decimateCycle.enabled=true; telecideGuide.enabled=false";
    // Both limits move to 5, so the 7 can no longer stand and is pulled to 5 with them.
    QTest::newRow("decimate mode 3 pins the cycle")
        << true << "decimateCycle=7" << "decimateMode=3"
        << "decimateCycle=5; decimateCycle.minimum=5; decimateCycle.maximum=5";
    // Only the range opens again, to 2 through 25. The value stays at 5; no earlier cycle is
    // brought back.
    QTest::newRow("decimate mode back widens the cycle")
        << true << "decimateMode=3" << "decimateMode=0"
        << "decimateCycle=5; decimateCycle.minimum=2; decimateCycle.maximum=25";
    QTest::newRow("TDeint edge deinterlacer enables the mask")
        << true << "tDeintEDeintMask=TMM" << "tDeintEDeint=QTGMC"
        << "tDeintEDeintMask.enabled=true; tDeintMotionL.enabled=false";
    QTest::newRow("TDeint bob mode disables the field")
        << true << "" << "tDeintMode=1" << "tDeintField.enabled=false";
    QTest::newRow("DGDecNV mode 2 clears frame indication")
        << true << "dgdecFrameIndication=true" << "dgdecDeinterlaceMode=2"
        << "dgdecFrameIndication=false; dgdecFrameIndication.enabled=false";
    QTest::newRow("deinterlacer off, automatic off")
        << true << "autoDeinterlace=false; deinterlace=true" << "deinterlace=false"
        << "deinterlacer.enabled=false; customDeinterlacerStack.enabled=false";
    // deinterlace is off, yet the list must stay usable: either of the two switches is enough to
    // enable it. The row above has both off and expects it disabled.
    QTest::newRow("automatic on keeps the deinterlacer enabled")
        << true << "deinterlace=false; autoDeinterlace=false" << "autoDeinterlace=true"
        << "deinterlacer.enabled=true";
    QTest::newRow("AviSynth page without AviSynth")
        << false << "" << "deinterlacer=mcdeint - custom" << "customDeinterlacerStack=2";
    // yadifMode=1 is enough for the doubled rate here because deinterlace is already on. The 50
    // fps are twice the model's own starting rate.
    QTest::newRow("Yadif custom bob doubles")
        << true << "deinterlace=true; deinterlacer=Yadif - custom (Avisynth)" << "yadifMode=1"
        << "customDeinterlacerStack=3; outputFramerateLabel=50 fps";
    // Shows a chain of rules: the switch copies the override into scanorder, and that change runs
    // the automatic choice, which selects TIVTC.
    QTest::newRow("overwrite scan type")
        << true << "overwriteScantypValue=telecine" << "overwriteScantyp=true"
        << "scanorder=telecine; interlaceButton.enabled=false; overwriteScantypValue.enabled=true; "
           "deinterlacer=TIVTC (Avisynth)";
    // scanType keeps the scan order found earlier while the override is active, so it can return
    // to scanorder on release.
    QTest::newRow("overwrite scan type released")
        << true << "scanType=bottom field first; overwriteScantypValue=telecine; overwriteScantyp=true"
        << "overwriteScantyp=false" << "scanorder=bottom field first; interlaceButton.enabled=true";
    // The "x" is a marker no rule would write. If it is still there afterwards, the conversion
    // rule did not touch the output matrix.
    QTest::newRow("colour conversion without AviSynth changes nothing")
        << false << "outputColorMatrix=x" << "colorMatrixTo=Rec.709" << "outputColorMatrix=x";
    QTest::newRow("colour conversion off keeps the input's matrix")
        << true << "inputColorMatrix=bt709; useColorMatrix=true" << "useColorMatrix=false"
        << "outputColorMatrix=bt709; colorMatrixFrom=Rec.709; colorMatrixClippingMode.enabled=false";
    // A change of codec reaches several rules: the disc restriction is ignored, avcCodec goes off,
    // and outputInterlaced now follows Xvid's own interlacing switch, which was set beforehand.
    QTest::newRow("Xvid ignores the disc restriction")
        << true << "xvidInterlaced=true" << "codec=Xvid"
        << "ignoreHardwareRestriction=true; videoRestrictions=1; avcCodec=false; outputInterlaced=true";
    QTest::newRow("pulldown switches scaling off")
        << true << "scaleFramerate=true" << "x264PullDown=32"
        << "scaleFramerate=false; scaleFramerate.enabled=false";
    // Each threshold must be at least one above the one before. With tnT1=2 the minimum of tnT2
    // becomes 3 and lifts its value to 3, which in turn gives tnT3 the minimum and value 4.
    QTest::newRow("temporal thresholds stay ordered")
        << true << "tempDenoise=true" << "tnT1=2"
        << "tnT2=3; tnT2.minimum=3; tnT3=4; tnT3.minimum=4; vfTemporalDenoise=tn=2/3/4; postprocessing=true";
    // tnT1=3 asks for at least 4 from tnT2. Its value of 5 already meets that, so only the minimum
    // moves and tnT3 keeps its 9.
    QTest::newRow("a distant threshold only moves its minimum")
        << true << "tempDenoise=true; tnT3=9; tnT2=5" << "tnT1=3"
        << "tnT2=5; tnT2.minimum=4; vfTemporalDenoise=tn=3/5/9";
    QTest::newRow("auto levels full range")
        << true << "alFullRange=true" << "autoLevels=true" << "vfAutoLevels=al=fl; postprocessing=true";
    // postprocessing is on as long as one of its filters is. Switching off the last must clear
    // both the filter's text and the common switch.
    QTest::newRow("post-processing off with its last switch")
        << true << "deringing=true" << "deringing=false" << "vfDeringing=; postprocessing=false";
    // The text gives hbDiff first and hbFlat second, so the new 40 must appear after the colon.
    QTest::newRow("deblocking text")
        << true << "horizontalDeblocking=true" << "hbFlat=40"
        << "vfHorizontalDeblocking=hb=32:40; hbDiff.enabled=true";
    // The preset writes all four parameters, 5, 4, 7 and 6, which reach the text in that order.
    // They are locked while a preset is active.
    QTest::newRow("denoise preset")
        << true << "denoise=true; denoiser=hqdn3D - slow" << "denoisePresets=strong"
        << "denoisePar1=5; denoisePar2=4; denoisePar3=7; denoisePar4=6; denoisePar1.enabled=false; "
           "denoisingLabel=hqdn3d=5:4:7:6";
    // "custom" only unlocks the fields. The values of the last preset remain as a starting point.
    QTest::newRow("custom denoise keeps the values")
        << true << "denoise=true; denoisePresets=medium" << "denoisePresets=custom"
        << "denoisePar1=3; denoisePar3=5; denoisePar1.enabled=true; denoiseLabel.enabled=true";
    // The filters are not treated alike: sharpen and colorMod are switched off and lose their
    // texts, while deringing keeps its switch and its text and only the common postprocessing
    // switch goes off.
    QTest::newRow("ffmpeg decoding switches mencoder filters off")
        << true << "sharpen=true; colorMod=true; deringing=true" << "enforceFFmpegAsDecoder=true"
        << "sharpen=false; sharpen.enabled=false; colorMod=false; postprocessing=false; deringing=true; "
           "vfDeringing=deringing; unsharpenLabel=; colorAdjustLabel=";
    QTest::newRow("trim support off clears the ranges")
        << true << "avsCutSupport=true; avsCustomTrimming=0-9" << "avsCutSupport=false" << "avsCustomTrimming=";
    // The stream label has no space before "fps", but changeSpeedValue must get the spelling of
    // the rate list, "23.976 fps". The speed switch is locked because it now follows the stream.
    QTest::newRow("speed to the stream's rate")
        << true << "streamFpsLabel=23.976fps; containerFpsLabel=25 fps" << "adjustSpeedToStream=true"
        << "changeSpeed=true; changeSpeedValue=23.976 fps; changeSpeed.enabled=false; "
           "outputFramerateLabel=23.976 fps";
    // The counterpart of the next row: going to progressive clears the matching switches only
    // while the automatic choice is on. Here the user's two switches must survive.
    QTest::newRow("automatic choice off touches no switch")
        << true << "autoDeinterlace=false; useoTFM=true; fieldMatch=true; scanorder=top field first"
        << "scanorder=progressive" << "useoTFM=true; fieldMatch=true";
    QTest::newRow("progressive clears the matching switches")
        << true << "scanorder=field-blended" << "scanorder=progressive"
        << "useoTFM=false; fieldMatch=false; useRestore=false; pullUp=false; deinterlacer=none";
    QTest::newRow("deblocker placement")
        << true << "" << "useDeblocker=true" << "avisynthDeblockBeforeDeinterlace.enabled=true";
    QTest::newRow("libav source")
        << true << "" << "useLibAvInsteadOfFFmpegSource=true"
        << "preferFFmpegSource.enabled=false; forceFFMpegSourceSingleThread.enabled=false";
}

// Applies the two texts to one model and checks only the state after the second.
void TestFilterRules::settingChanges()
{
    QFETCH(bool, avisynth);
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, expected);

    auto model = newModel(avisynth);
    QStringList notTaken;
    ModelRuleRows::apply(*model, before, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(rulesFailures(notTaken)));
    // Created only after the preparation, so just errors raised by the change itself count.
    MessageRecorder messages;
    ModelRuleRows::apply(*model, change, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(rulesFailures(notTaken)));
    QVERIFY2(messages.texts(ERROR).isEmpty(), qPrintable(rulesFailures(messages.texts(ERROR))));
    const QStringList found = ModelRuleRows::differences(*model, expected);
    QVERIFY2(found.isEmpty(), qPrintable(rulesFailures(found)));
}

// A row counts how often a text appears, so it catches a rule that runs too often as well as one
// that does not run.
void TestFilterRules::logLines_data()
{
    QTest::addColumn<bool>("withInput");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("count");

    // No line is expected because TIVTC is already selected; the rule reports a change only if it
    // makes one.
    QTest::newRow("telecine settings already right")
        << false << "deinterlacer=TIVTC (Avisynth)" << "scanorder=telecine" << "adjusting deinterlacer" << 0;
    // A new scan order runs the automatic choice twice: once with the scan
    // order's own rule, once as a change of the choice's inputs.
    QTest::newRow("field-blended writes none again")
        << false << "deinterlacer=none" << "scanorder=field-blended" << "adjusting deinterlacer to none" << 2;
    // The rate decides whether the missing telecine verdict is worth a line. At 29.97 fps both
    // runs of the choice write it; at 25 fps, in the next row, neither does.
    QTest::newRow("NTSC interlaced without a telecine verdict")
        << false << "framerate=29.97" << "scanorder=top field first"
        << "Detected interlaced Material with 29,../59,.. fps, but didn't detect the material to be telecine." << 2;
    QTest::newRow("PAL interlaced") << false << "framerate=25" << "scanorder=top field first"
                                    << "Detected interlaced Material" << 0;
    const QString disc = QStringLiteral("hardware_value=Blu-ray/AVCHD; hardware_restriction=true");
    // The same change is reported only once there is an input. This row and the next differ in
    // nothing else.
    QTest::newRow("disc restriction ignored without input")
        << false << disc << "ignoreHardwareRestriction=true" << "Ignoring Blu-ray restrictions" << 0;
    QTest::newRow("disc restriction ignored with input")
        << true << disc << "ignoreHardwareRestriction=true" << "Ignoring Blu-ray restrictions" << 1;
}

// An input, if wanted, arrives before the settings and before the recorder, so its own log lines
// are not counted.
void TestFilterRules::logLines()
{
    QFETCH(bool, withInput);
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, line);
    QFETCH(int, count);

    auto model = newModel(true);
    RulesInput input(QStringLiteral("25"), 250, QStringLiteral("progressive"), QStringLiteral("BT.601"));
    if (withInput)
        model->setInputVideo(input.stream);
    QStringList notTaken;
    ModelRuleRows::apply(*model, before, notTaken);
    MessageRecorder messages;
    ModelRuleRows::apply(*model, change, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(rulesFailures(notTaken)));
    QCOMPARE(messages.containing(LOG, line).size(), count);
}

// Rates are given as exact fractions: 30000 / 1001 = 29.97003 must read "29.97 fps" and 24000 /
// 1001 = 23.97602 "23.976 fps". A rate that is too low to be meant shows a question mark.
void TestFilterRules::frameRateLabel_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("label");

    QTest::newRow("NTSC") << 30000.0 / 1001 << "29.97 fps";
    QTest::newRow("film") << 24000.0 / 1001 << "23.976 fps";
    QTest::newRow("PAL bobbed") << 50.0 << "50 fps";
    QTest::newRow("too low") << 1.5 << "?";
}

void TestFilterRules::frameRateLabel()
{
    QFETCH(double, rate);
    QFETCH(QString, label);

    auto model = newModel(true);
    // Writes the computed rate directly, so the label's own rule is tested without an input or a
    // calculation.
    model->setValue(QStringLiteral("outputFramerate"), rate);
    QCOMPARE(model->getString(QStringLiteral("outputFramerateLabel")), label);
}

// The list has 12 entries without AviSynth and 19 with it; DGDecNV adds the twentieth when its
// tools are there and both format and container suit it.
void TestFilterRules::deinterlacerList_data()
{
    QTest::addColumn<bool>("avisynth");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("dgDecNv");
    QTest::addColumn<QString>("deinterlacer");

    QTest::newRow("without AviSynth") << false << "inputFormat=x" << 12 << false << "Yadif - fast";
    QTest::newRow("AviSynth, no DGDecNV") << true << "inputFormat=x" << 19 << false << "QTGMC (Avisynth)";
    QTest::newRow("DGDecNV, AVC in Matroska")
        << true << "dgvdecnvAvailable=true; supportDGIndexNV=true; inputContainer=mkv; inputFormat=AVC" << 20
        << true << "QTGMC (Avisynth)";
    QTest::newRow("DGDecNV, MPEG-2 in capitals")
        << true << "dgvdecnvAvailable=true; supportDGIndexNV=true; inputContainer=mkv; inputFormat=MPEG-2" << 19
        << false << "QTGMC (Avisynth)";
    // Only the container differs from the accepted AVC row, so MOV alone is what keeps DGDecNV
    // out.
    QTest::newRow("DGDecNV, MOV container")
        << true << "dgvdecnvAvailable=true; supportDGIndexNV=true; inputFormat=AVC; inputContainer=MOV" << 19
        << false << "QTGMC (Avisynth)";
    // dgvdecnvAvailable appears twice on purpose: the pairs take effect in order, so DGDecNV can
    // be selected first and then lose its entry. The selection then falls back to Yadif, although
    // QTGMC is still in the list.
    QTest::newRow("DGDecNV tools gone")
        << true
        << "dgvdecnvAvailable=true; supportDGIndexNV=true; inputContainer=mkv; inputFormat=AVC; "
           "deinterlacer=DGDecNV (Avisynth); dgvdecnvAvailable=false"
        << 19 << false << "Yadif - fast";
    // A DVD input counts as having no AviSynth unless enableAvisynthForDVD is set, so the list
    // shrinks to 12 entries and the selected TDeint must give way.
    QTest::newRow("DVD without AviSynth for DVDs")
        << true << "deinterlacer=TDeint (Avisynth); inputTyp=DVD" << 12 << false << "Yadif - fast";
    QTest::newRow("DVD with AviSynth for DVDs")
        << true << "enableAvisynthForDVD=true; inputTyp=DVD" << 19 << false << "QTGMC (Avisynth)";
}

void TestFilterRules::deinterlacerList()
{
    QFETCH(bool, avisynth);
    QFETCH(QString, settings);
    QFETCH(int, entries);
    QFETCH(bool, dgDecNv);
    QFETCH(QString, deinterlacer);

    auto model = newModel(avisynth);
    QStringList notTaken;
    ModelRuleRows::apply(*model, settings, notTaken);
    const QStringList list = model->getElements(QStringLiteral("deinterlacer"));
    QCOMPARE(list.size(), entries);
    // The first and last names belong to every variant of the list, so entries may only drop out
    // between them.
    QCOMPARE(list.first(), deinterlacerNames.first());
    QCOMPARE(list.last(), deinterlacerNames.last());
    QCOMPARE(list.contains(QStringLiteral("DGDecNV (Avisynth)")), dgDecNv);
    QCOMPARE(model->getString(QStringLiteral("deinterlacer")), deinterlacer);
    // Holds for all rows: whatever happens to the list, the selection must still be one of its
    // entries.
    QVERIFY(list.contains(model->getString(QStringLiteral("deinterlacer"))));
}

void TestFilterRules::frameRateTargets_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("extra"); // after the six low rates

    const QString disc = QStringLiteral("hardware_value=Blu-ray/AVCHD; hardware_restriction=true; ");
    // hardware_restriction alone limits nothing as long as no restricting hardware is named, so
    // all rates after the first six remain.
    QTest::newRow("unrestricted") << "hardware_restriction=true" << QStringList(frameRateNames.mid(6));
    QTest::newRow("disc, other pixel aspect") << disc << QStringList{"50 fps", "59.94 fps"};
    // Square pixels add 23.976 and 24 fps to the disc rates. The pixel aspect is set before the
    // disc, so the list is already right when the restriction arrives.
    QTest::newRow("disc, square pixels")
        << QString("forceOutputParValue=Square Pixel (1:1); " + disc)
        << QStringList{"23.976 fps", "24 fps", "50 fps", "59.94 fps"};
    QTest::newRow("disc, AVCHD rates allowed")
        << QString(disc + "allowAVCCHDFramerates=true")
        << QStringList{"23.976 fps", "24 fps", "25 fps", "50 fps", "59.94 fps", "60 fps"};
    QTest::newRow("disc, ignored") << QString(disc + "ignoreHardwareRestriction=true") << QStringList(frameRateNames.mid(6));
    QTest::newRow("disc, not AVC") << QString(disc + "avcCodec=false") << QStringList(frameRateNames.mid(6));
    // An empty "extra" means that only the six low rates, up to 15 fps, are left.
    QTest::newRow("Xvid at 176x144")
        << "codec=Xvid; XvidResolutionRestriction=176x144; hardware_restriction=true" << QStringList{};
}

void TestFilterRules::frameRateTargets()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, extra);

    auto model = newModel(true);
    QStringList notTaken;
    ModelRuleRows::apply(*model, settings, notTaken);
    // Compares the whole list, so the order of the rates counts as well as their number.
    QCOMPARE(model->getElements(QStringLiteral("scaleFramerateValue")), frameRateNames.mid(0, 6) + extra);
}

// A range holds last - first + 1 frames: 0100-0200 gives 101 and 0350-0400 gives 51, together 152.
// Leading zeros are plain padding. -1 marks a text that cannot be read as ranges.
void TestFilterRules::trimRangesCount_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<int>("frames");

    // Both ends of a range are kept frames.
    QTest::newRow("two padded ranges") << "0100-0200#0350-0400" << 152;
    QTest::newRow("from zero") << "0-100#200-300" << 202;
    QTest::newRow("one frame") << "7-7" << 1;
    // An empty piece after the last separator is ignored, so a text that is still being typed
    // keeps its count of 10.
    QTest::newRow("trailing separator") << "0-9#" << 10;
    QTest::newRow("reversed") << "20-10" << -1;
    // Frame 10 would be in both ranges. A range must start after the end of the one before, which
    // also rules out the next row.
    QTest::newRow("overlapping") << "0-10#10-20" << -1;
    QTest::newRow("out of order") << "50-60#0-10" << -1;
    QTest::newRow("not numbers") << "a-b" << -1;
    // One unreadable part spoils the whole text, even though it begins with a valid 0-10.
    QTest::newRow("script text") << "0-10)#Import(\"x" << -1;
}

// Checks the counting function by itself first and then the same text through the model, so a
// failure shows whether the counting or the rule around it is wrong.
void TestFilterRules::trimRangesCount()
{
    QFETCH(QString, ranges);
    QFETCH(int, frames);

    QCOMPARE(FilterInternalLogicService::framesInTrimRanges(ranges), frames);
    auto model = newModel(true);
    RulesInput input(QStringLiteral("25"), 1000, QStringLiteral("progressive"), QStringLiteral("BT.601"));
    model->setInputVideo(input.stream);
    model->setValue(QStringLiteral("avsCutSupport"), true);
    model->setValue(QStringLiteral("avsCustomTrimming"), ranges);
    // Ranges that cannot be read leave the count as it was.
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), frames < 0 ? 1000 : frames);
    // A new rate runs the calculation again. The trimmed count must come out the same and not fall
    // back to the input's 1000.
    model->setValue(QStringLiteral("framerate"), 30.0);
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), frames < 0 ? 1000 : frames);
}

void TestFilterRules::progressiveToInterlacedHalvesTheCount()
{
    // SeparateFields().SelectEvery(4, 0, 3).Weave() makes one frame of two.
    auto model = newModel(true);
    // The odd count shows what happens to the half frame: 2001 / 2 = 1000.5 gives 1000.
    RulesInput input(QStringLiteral("50"), 2001, QStringLiteral("progressive"), QStringLiteral("BT.709"));
    model->setInputVideo(input.stream);
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 2001);
    model->setValue(QStringLiteral("progressive2Interlaced"), true);
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 1000);
    QCOMPARE(model->getString(QStringLiteral("outputFramerateLabel")), QStringLiteral("25 fps"));
    QCOMPARE(model->getString(QStringLiteral("outputFramecountLabel")), QStringLiteral("1000"));
    // Frames are numbered from 0, so the last of 1000 output frames is 999.
    QCOMPARE(model->getMaximum(QStringLiteral("logoEndFrame")), 999.0);
}

void TestFilterRules::speedChangeAndSelection()
{
    auto model = newModel(true);
    RulesInput input(QStringLiteral("25"), 1000, QStringLiteral("progressive"), QStringLiteral("BT.709"));
    model->setInputVideo(input.stream);
    // 10.5 s from 2 s at 25 fps: 262.5 frames, rounded.
    model->setValue(QStringLiteral("selectionStartTime"), 2.0);
    // Both ends are needed for the count: (12.5 - 2) * 25 = 262.5, and the half is rounded up,
    // unlike in the halving of interlaced output.
    model->setValue(QStringLiteral("selectionEndTime"), 12.5);
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 263);
    // A range longer than the input counts the input's frames.
    model->setValue(QStringLiteral("selectionEndTime"), 500.0);
    // From 2 s to 500 s would be 498 * 25 = 12450 frames, more than the input has, so the count
    // stops at 1000.
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 1000);
    // The input's own rate counts, not a changed "framerate".
    model->setValue(QStringLiteral("framerate"), 50.0);
    QCOMPARE(model->getString(QStringLiteral("outputFramerateLabel")), QStringLiteral("25 fps"));
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 1000);
    // A speed change plays the same frames at another rate.
    model->setValue(QStringLiteral("changeSpeedValue"), QStringLiteral("24 fps"));
    // The target is chosen before the switch goes on, so the calculation finds it ready when
    // changeSpeed runs the rule.
    model->setValue(QStringLiteral("changeSpeed"), true);
    QCOMPARE(model->getString(QStringLiteral("outputFramerateLabel")), QStringLiteral("24 fps"));
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 1000);
    QCOMPARE(model->getString(QStringLiteral("inputFramecountLabel")), QStringLiteral("1000"));
}

// Bobbing is set up first so that the output differs from the input: 1000 frames against 500. Only
// then does the change to passthrough show that the filters no longer count.
void TestFilterRules::passthroughCopiesTheRate()
{
    auto model = newModel(true);
    model->setValue(QStringLiteral("qtgmcBob"), true);
    RulesInput input(QStringLiteral("25"), 500, QStringLiteral("TFF"), QStringLiteral("BT.709"));
    model->setInputVideo(input.stream);
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 1000);
    model->setValue(QStringLiteral("codec"), QStringLiteral("passthrough"));
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 500);
    QCOMPARE(model->getDouble(QStringLiteral("outputFramerate")), 25.0);

    // Without input nothing is computed for copied video; with another
    // encoder the count label shows "?".
    auto empty = newModel(true);
    empty->setValue(QStringLiteral("codec"), QStringLiteral("passthrough"));
    QCOMPARE(empty->getInt(QStringLiteral("outputFramecount")), 0);
    empty->setValue(QStringLiteral("codec"), QStringLiteral("x264"));
    QCOMPARE(empty->getString(QStringLiteral("outputFramecountLabel")), QStringLiteral("?"));
    // With no frame count there is no last frame to take as the limit, so the logo fields keep a
    // fixed large maximum.
    QCOMPARE(empty->getMaximum(QStringLiteral("logoStartFrame")), 20735999.0);
}

// The wrong count of 5 is written by hand, so that the 750 can only come from a new calculation.
// The change of "frameCount" in a model named MainTabModel must start it.
void TestFilterRules::frameCountOfAnotherModelRecalculates()
{
    auto model = newModel(true);
    RulesInput input(QStringLiteral("25"), 750, QStringLiteral("progressive"), QStringLiteral("BT.709"));
    model->setInputVideo(input.stream);
    model->setValue(QStringLiteral("outputFramecount"), 5);
    GenericModel main(QStringLiteral("MainTabModel"));
    model->update(&main, {QStringLiteral("frameCount")});
    QCOMPARE(model->getInt(QStringLiteral("outputFramecount")), 750);
    QCOMPARE(model->getString(QStringLiteral("outputFramecountLabel")), QStringLiteral("750"));
}

// Counts the log lines of the automatic choice. The recorder starts after the model is built, so
// runs during construction are left out.
void TestFilterRules::scanOrderRunsTheAutomaticChoiceTwice()
{
    auto model = newModel(true);
    MessageRecorder messages;
    model->setValue(QStringLiteral("scanorder"), QStringLiteral("top field first"));
    QCOMPARE(messages.containing(FILTERING, QStringLiteral("adjusting auto-deinterlacer,...")).size(), 2);
    // A crop change runs the choice again.
    messages.clear();
    model->setValue(QStringLiteral("cropWidth"), 700);
    QCOMPARE(messages.containing(FILTERING, QStringLiteral("adjusting auto-deinterlacer,...")).size(), 1);
}

// Enabling an entry, replacing a list or moving a limit also changes the model, but none of it is
// a new value. If such changes ran the rules, a rule that adjusts lists and limits would start
// others or itself again.
void TestFilterRules::onlyValueChangesRunRules()
{
    auto model = newModel(true);
    MessageRecorder messages;
    model->setEnabled(QStringLiteral("scanorder"), true);
    model->setElements(QStringLiteral("deinterlacer"), deinterlacerNames);
    model->setMaximum(QStringLiteral("tnT2"), 200);
    QVERIFY(messages.containing(FILTERING, QStringLiteral("auto-deinterlacer")).isEmpty());
    QVERIFY(messages.containing(FILTERING, QStringLiteral("calculateOutputFrameRate")).isEmpty());
}

// A DVD input without AviSynth for DVDs leaves four menus. Page 4, counted from 0, is then gone,
// so filterStack must return to 0, and the preview page goes back with it.
void TestFilterRules::filterMenusFollowAvisynth()
{
    auto model = newModel(true);
    model->setValue(QStringLiteral("filterStack"), 4);
    model->setValue(QStringLiteral("inputTyp"), QStringLiteral("DVD"));
    QCOMPARE(model->getElements(QStringLiteral("filterMenus")).size(), 4);
    QCOMPARE(model->getInt(QStringLiteral("filterStack")), 0);
    QCOMPARE(model->getInt(QStringLiteral("avisynthPreviewStack")), 0);
    model->setValue(QStringLiteral("enableAvisynthForDVD"), true);
    // Allowing AviSynth for DVDs brings its menu back at the end of the list, so the positions of
    // the other pages do not shift.
    QCOMPARE(model->getElements(QStringLiteral("filterMenus")).last(), QStringLiteral("Avisynth"));
    QCOMPARE(model->getInt(QStringLiteral("avisynthPreviewStack")), 1);
    // Switching AviSynth on runs the list before the automatic choice sees it.
    auto plain = newModel(false);
    // Without AviSynth telecine selects filmdint. Had the choice run on the old list after the
    // switch below, TIVTC would not have been there to select.
    plain->setValue(QStringLiteral("scanorder"), QStringLiteral("telecine"));
    QCOMPARE(plain->getString(QStringLiteral("deinterlacer")), QStringLiteral("ivtc - filmdint"));
    plain->setValue(QStringLiteral("avisynth"), true);
    QCOMPARE(plain->getString(QStringLiteral("deinterlacer")), QStringLiteral("TIVTC (Avisynth)"));
    QCOMPARE(plain->getInt(QStringLiteral("customDeinterlacerStack")), 6);
}

// Follows one filter from on to off and checks that its text and its controls change together.
void TestFilterRules::mencoderFilterTexts()
{
    auto model = newModel(true);
    model->setValue(QStringLiteral("sharpenRadius"), QStringLiteral("medium (7x7)"));
    model->setValue(QStringLiteral("sharpen"), true);
    // The 7x7 of the radius goes into both the luma and the chroma part, each with the strength
    // still at 0.
    QCOMPARE(model->getString(QStringLiteral("unsharpenLabel")), QStringLiteral("unsharp=l7x7:0:c7x7:0"));
    QVERIFY(model->isEnabled(QStringLiteral("sharpenStrength")));
    model->setValue(QStringLiteral("gradFun"), true);
    // Only the start of the text is fixed here; what follows the colon is left open.
    QVERIFY(model->getString(QStringLiteral("gradFunLabel")).startsWith(QStringLiteral("gradfun=1.2:")));
    model->setValue(QStringLiteral("sharpen"), false);
    // Switching off must leave no text behind, since the label carries the filter's option string.
    // QCOMPARE treats a null and an empty QString as equal.
    QCOMPARE(model->getString(QStringLiteral("unsharpenLabel")), QString());
    QVERIFY(!model->isEnabled(QStringLiteral("sharpenStrength")));
}

// Starts a QCoreApplication and no GUI, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestFilterRules)
#include "tst_filterrules.moc"
