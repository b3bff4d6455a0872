// The x264 logic service's dispatch and its rate-control, target-size,
// lookahead, thread, GOP and OpenCL rules, seen on a whole x264Model.
//
// Most cases are snapshot rows: the settings before (set while no service is
// registered, so they are exactly what the rules find), one change made the
// way the tab makes it, and the settings after. Only the fields that matter
// for the row are listed; "field.property" names a property other than the
// value. The rules nest through the model, so a row pins the end state of the
// whole cascade, and with it the order of the steps that lead there.

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/ResourceTables.h"
#include "encoders/x264/X264InternalLogicService.h"
#include "encoders/x264/x264Model.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QtTest>

#include <memory>

namespace {

// These texts are spliced into the settings rows as the value of encodingTyp and are also passed
// to the service as its mode argument, so they have to match the mode names of the model character
// for character. rateControlPerMode additionally compares against them to work out its flags.
const QString kTwoPass = QStringLiteral("specific filesize/bitrate (2-pass)");
const QString kFirstPass = QStringLiteral("specific filesize/bitrate (1st pass)");
const QString kSecondPass = QStringLiteral("specific filesize/bitrate (2nd pass)");
const QString kAverage = QStringLiteral("average bitrate (1-pass)");
const QString kRateFactor = QStringLiteral("constant rate factor (1-pass)");
const QString kQuantizer = QStringLiteral("constant quantizer (1-pass)");

using ModelRuleRows::Setting;
using ModelRuleRows::parseSettings;
using ModelRuleRows::typed;

// Settings of a "before" that the model did not take; a row built on them
// would test something else than it says.
QStringList beforeNotTaken;

// A model in the state "before", with the logic service registered afterwards.
std::unique_ptr<x264Model> modelIn(const QString &before)
{
    // The caller owns the model. It starts without a service, and the registration is the last
    // step, so a contradictory state survives until the test makes its own change; several
    // dispatch rows depend on exactly that to show that no rule ran. Settings are written in the
    // order of the row.
    auto model = std::make_unique<x264Model>(nullptr, nullptr);
    ModelRuleRows::apply(*model, before, beforeNotTaken);
    model->registerService(X264InternalLogicService::instance());
    return model;
}

// Compares only the fields listed in after and reports the first difference. QFAIL leaves this
// helper, not the test that called it, so statements after the call still run;
// bitrateAboveMaximum, for example, goes on to check its report even when the fields were wrong.
void compareAfter(const VidraxModel &model, const QString &after)
{
    const QStringList found = ModelRuleRows::differences(model, after);
    if (!found.isEmpty())
        QFAIL(qPrintable(found.first()));
}

} // namespace

// Qt Test runs the private slots by name: initTestCase once, then init and cleanup around each
// test function and each data row. A slot ending in _data supplies the rows of the slot without
// that ending, so the two have to be renamed together. Two styles of test are mixed here: some
// write a field and let the dispatch find the rule, others call a service step directly to control
// its arguments or read its report.
class TestX264RateRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aNewModelFollowsTheRules();

    void oneChange_data();
    void oneChange();

    void targetSizeAgainstPresetIsPutBackWithAnError();
    void targetSizeIsLeftAloneWhileBitrateLeads();
    void negativeTargetSizeChangesNothing();

    void bitrateAboveMaximum_data();
    void bitrateAboveMaximum();

    void rateControlPerMode_data();
    void rateControlPerMode();
    void quantizerModeReportsWhatItSwitchedOff();
};

void TestX264RateRules::initTestCase()
{
    // The tables are loaded once for the whole run, before the first model is built.
    loadResources();
}

void TestX264RateRules::init()
{
    // The list lives at file scope and outlasts a row. Without this reset one refused setting
    // would also fail the rows that come after it.
    beforeNotTaken.clear();
}

void TestX264RateRules::cleanup()
{
    // Checking here covers all tests that use modelIn, without a line in each of them. The refused
    // settings are joined into one message, so a row with several mistakes shows them together.
    QVERIFY2(beforeNotTaken.isEmpty(), qPrintable(beforeNotTaken.join(QStringLiteral("; "))));
}

// The default constructor is used on purpose: no service is registered here, yet the preference
// has to swing over and the target size has to open. This shows that an ordinary model brings its
// rules along, while modelIn starts from the two-argument constructor to get a model whose rules
// are attached later.
void TestX264RateRules::aNewModelFollowsTheRules()
{
    x264Model model;
    model.setValue(QStringLiteral("preferTargetSize"), true);
    QCOMPARE(model.getBool("preferBitrate"), false);
    QVERIFY(model.isEnabled("targetSize"));
}

// ------------------------------------------------------------- one change

void TestX264RateRules::oneChange_data()
{
    // All three columns hold settings text. before and after may list many settings, change
    // exactly one; oneChange checks that.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");

    // --- which of bitrate and target size leads
    QTest::newRow("2-pass custom: target size leads")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=custom; preferBitrate=true; preferTargetSize=false"
        << "preferTargetSize=true"
        << "preferBitrate=false; preferTargetSize=true; bitrate.enabled=false; targetSize.enabled=true; "
           "preferTargetSize.enabled=true; preferBitrate.enabled=true";
    // The mirror image of the row before. Only preferBitrate is written; the rule has to clear the
    // opposite flag and swap the two value fields, while both preference switches stay usable
    // because a custom size leaves the choice open.
    QTest::newRow("2-pass custom: bitrate leads again")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=custom; preferBitrate=false; preferTargetSize=true; "
           "bitrate.enabled=false; targetSize.enabled=true"
        << "preferBitrate=true"
        << "preferTargetSize=false; bitrate.enabled=true; targetSize.enabled=false; "
           "preferTargetSize.enabled=true; preferBitrate.enabled=true";
    // The requested change is itself undone: preferTargetSize is set to true and ends as false,
    // since a one-pass average has a bitrate but no size to aim at. The switch is locked as well,
    // so the same request cannot be made again from an enabled control.
    QTest::newRow("1-pass ABR forces the bitrate to lead")
        << "encodingTyp=" + kAverage + "; preferBitrate=true; preferTargetSize=false"
        << "preferTargetSize=true"
        << "preferBitrate=true; preferTargetSize=false; bitrate.enabled=true; targetSize.enabled=false; "
           "preferTargetSize.enabled=false; preferBitrate.enabled=true";
    // Here the opposite flag falls as in 2-pass mode, but no value field opens in exchange: all
    // four controls end locked.
    QTest::newRow("CRF: neither bitrate nor size applies")
        << "encodingTyp=" + kRateFactor + "; preferBitrate=true; preferTargetSize=false"
        << "preferTargetSize=true"
        << "preferBitrate=false; bitrate.enabled=false; targetSize.enabled=false; "
           "preferTargetSize.enabled=false; preferBitrate.enabled=false";
    // The same outcome as for the rate factor, reached from the other flag, so both preference
    // rules are covered for modes without a bitrate.
    QTest::newRow("quantizer: neither bitrate nor size applies")
        << "encodingTyp=" + kQuantizer + "; preferBitrate=false; preferTargetSize=true"
        << "preferBitrate=true"
        << "preferTargetSize=false; bitrate.enabled=false; targetSize.enabled=false; "
           "preferTargetSize.enabled=false; preferBitrate.enabled=false";

    // --- size presets
    QTest::newRow("choosing a preset sets its size and locks both values")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=custom; preferBitrate=true; preferTargetSize=false; "
           "targetSize=123.4"
        << "targetSizeMode=1 DVD-5"
        << "preferTargetSize=true; preferBitrate=false; targetSize=4479; bitrate.enabled=false; "
           "targetSize.enabled=false; preferTargetSize.enabled=false; preferBitrate.enabled=false";
    // The 700 of the preset is kept as the starting point for editing, and the target size goes on
    // leading. Only the locks change: size and both preference switches open, and the bitrate
    // stays locked because it does not lead.
    QTest::newRow("back to custom frees the target size")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=1 CD; preferBitrate=false; preferTargetSize=true; "
           "targetSize=700; bitrate.enabled=false; targetSize.enabled=false; preferTargetSize.enabled=false; "
           "preferBitrate.enabled=false"
        << "targetSizeMode=custom"
        << "preferTargetSize=true; preferBitrate=false; targetSize=700; bitrate.enabled=false; "
           "targetSize.enabled=true; preferTargetSize.enabled=true; preferBitrate.enabled=true";
    // With custom there is no fixed size to compare against, so 812.5 is accepted.
    // targetSizeAgainstPresetIsPutBackWithAnError shows the opposite case under a preset.
    QTest::newRow("a size within the custom preset stays")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=custom; preferBitrate=false; preferTargetSize=true"
        << "targetSize=812.5"
        << "targetSize=812.5; targetSize.enabled=true; bitrate.enabled=false";

    // --- constant rate factor and its cap
    QTest::newRow("the rate factor is the cap's minimum")
        << "crfMax=30; crfMax.minimum=0.1"
        << "rateFactor=23.5"
        << "crfMax.minimum=23.5; crfMax=30";
    // The cap cannot lie below the rate factor. Raising the minimum from its old bound to 23.5
    // leaves 18.1 outside the range, so the value has to move with it; in the row before, 30 was
    // already high enough and stayed.
    QTest::newRow("a cap below the new rate factor is raised to it")
        << "crfMax=18.1"
        << "rateFactor=23.5"
        << "crfMax.minimum=23.5; crfMax=23.5";
    // restrictCRF governs whether the cap can be edited. The row checks the lock alone and makes
    // no statement about the value of the cap.
    QTest::newRow("the cap is editable only when restricted")
        << "crfMax.enabled=false"
        << "restrictCRF=true"
        << "crfMax.enabled=true";
    QTest::newRow("switching the cap off locks it")
        << "restrictCRF=true; crfMax.enabled=true"
        << "restrictCRF=false"
        << "crfMax.enabled=false";

    // --- medium restriction
    QTest::newRow("Blu-ray with its own medium rule: medium restriction off")
        << "hardwareValue=Blu-ray/AVCHD; mediumRestrictionForBlurayAVCHD=false; mediumRestriction.enabled=true"
        << "mediumRestrictionForBlurayAVCHD=true"
        << "mediumRestriction.enabled=false";
    // Both Blu-ray rows start from the wrong lock state, so a rule that did nothing would fail
    // them.
    QTest::newRow("Blu-ray without its own medium rule: medium restriction on")
        << "hardwareValue=Blu-ray/AVCHD; mediumRestrictionForBlurayAVCHD=true; mediumRestriction.enabled=false"
        << "mediumRestrictionForBlurayAVCHD=false"
        << "mediumRestriction.enabled=true";
    // The list of hardware values is extended first, so that AVC-Intra can then be selected from
    // it. The change is the same as in the Blu-ray row above, but the result is the opposite: the
    // hardware decides before the Blu-ray switch is considered.
    QTest::newRow("AVC-Intra never takes a medium restriction")
        << "hardwareValue.elements=unrestricted ### DXVA ### Blu-ray/AVCHD ### AVC-Intra; "
           "hardwareValue=AVC-Intra; mediumRestrictionForBlurayAVCHD=true; mediumRestriction.enabled=true"
        << "mediumRestrictionForBlurayAVCHD=false"
        << "mediumRestriction.enabled=false";
    // The mode overrules the switch in the same way: without rate control there is nothing for a
    // medium restriction to limit.
    QTest::newRow("quantizer mode never takes a medium restriction")
        << "encodingTyp=" + kQuantizer + "; mediumRestrictionForBlurayAVCHD=true; mediumRestriction.enabled=true"
        << "mediumRestrictionForBlurayAVCHD=false"
        << "mediumRestriction.enabled=false";

    // --- level minimisation: the higher of what bitrate and macroblock rate need
    QTest::newRow("level follows a bitrate that needs more than the frame rate")
        << "videoWidth=1920; videoHeight=1080; videoFramerate=25; avcProfile=High; bitrate=100000; "
           "avcLevel=4.1"
        << "minimizeLevelForMBPSAndBitrate=true"
        << "avcLevel=5.0; avcLevel.enabled=false; minimizeAvcLevel.enabled=false";
    // A 1920x1080 frame has about 8160 macroblocks, which at 25 frames makes about 204000 per
    // second. That is above the 108000 of level 3.1 and within the 216000 of level 3.2, while 1500
    // kBit/s would fit a far lower level. The result may therefore also lie below the level set
    // before, here 4.1.
    QTest::newRow("level follows a frame rate that needs more than the bitrate")
        << "videoWidth=1920; videoHeight=1080; videoFramerate=25; avcProfile=High; bitrate=1500; "
           "avcLevel=4.1"
        << "minimizeLevelForMBPSAndBitrate=true"
        << "avcLevel=3.2; avcLevel.enabled=false; minimizeAvcLevel.enabled=false";
    // Switching off does not bring an earlier level back: the derived 3.2 remains and merely
    // becomes editable.
    QTest::newRow("switched off, the level is editable again and stays")
        << "minimizeLevelForMBPSAndBitrate=true; minimizeAvcLevel=false; avcLevel=3.2; avcLevel.enabled=false; "
           "minimizeAvcLevel.enabled=false"
        << "minimizeLevelForMBPSAndBitrate=false"
        << "avcLevel=3.2; avcLevel.enabled=true; minimizeAvcLevel.enabled=true";
    // Two switches can hold the lock on avcLevel. Releasing one must not open the field while the
    // other is still on, but the switch of that other minimisation does become usable again.
    QTest::newRow("switched off with the other minimisation on, the level stays locked")
        << "minimizeLevelForMBPSAndBitrate=true; minimizeAvcLevel=true; avcLevel.enabled=false; "
           "minimizeAvcLevel.enabled=false"
        << "minimizeLevelForMBPSAndBitrate=false"
        << "avcLevel.enabled=false; minimizeAvcLevel.enabled=true";
    // In quantizer mode the two locks come apart: the level is freed, but minimizeAvcLevel stays
    // locked because the mode does not offer it, whatever the other switch says.
    QTest::newRow("switched off in quantizer mode, the other minimisation stays locked")
        << "encodingTyp=" + kQuantizer + "; minimizeLevelForMBPSAndBitrate=true; avcLevel.enabled=false; "
           "minimizeAvcLevel.enabled=false"
        << "minimizeLevelForMBPSAndBitrate=false"
        << "avcLevel.enabled=true; minimizeAvcLevel.enabled=false";
    // Covers the path from the preference rule into the level rule. At High profile, level 4.1
    // allows 62500 kBit/s, so a bitrate of 100000 needs 5.0. The level is deliberately stale at
    // 4.1 beforehand, because only a new derivation can move it.
    QTest::newRow("the bitrate preference re-derives the minimised level")
        << "encodingTyp=" + kTwoPass + "; videoWidth=1920; videoHeight=1080; videoFramerate=25; "
           "avcProfile=High; bitrate=100000; avcLevel=4.1; minimizeLevelForMBPSAndBitrate=true; "
           "preferBitrate=false; preferTargetSize=true"
        << "preferBitrate=true"
        << "preferTargetSize=false; avcLevel=5.0; avcLevel.enabled=false";

    // --- sync lookahead
    QTest::newRow("sync minimised: 1.5 threads per processor plus B-frames")
        << "synclookaheadMode=off; threads=0; cpuCount=4; maxBFrames=3; syncLookahead=0"
        << "synclookaheadMode=minimize"
        << "syncLookahead.minimum=9; syncLookahead=9; syncLookahead.enabled=false";
    // threads=0 means that the count is taken from cpuCount. 3 processors give 1.5 * 3 = 4.5
    // threads, cut to 4, and with 3 B-frames the depth is 7. Rounding to the nearest number would
    // give 8.
    QTest::newRow("sync minimised: half a thread is dropped")
        << "synclookaheadMode=off; threads=0; cpuCount=3; maxBFrames=3; syncLookahead=0"
        << "synclookaheadMode=minimize"
        << "syncLookahead.minimum=7; syncLookahead=7; syncLookahead.enabled=false";
    // A fixed thread count is used as it is, without the factor 1.5: 8 threads and no B-frames
    // make 8. In manual mode this becomes the minimum only, so 15 is kept and the field opens.
    QTest::newRow("sync manual: the depth is a lower bound only")
        << "synclookaheadMode=off; threads=8; maxBFrames=0; syncLookahead.minimum=0; syncLookahead=15; "
           "syncLookahead.enabled=false"
        << "synclookaheadMode=manual"
        << "syncLookahead.minimum=8; syncLookahead=15; syncLookahead.enabled=true";
    // 8 threads plus 2 B-frames make 10. The 5 set before falls below that bound and is lifted to
    // it, even though the mode is manual.
    QTest::newRow("sync manual: a value below the depth is raised to it")
        << "synclookaheadMode=off; threads=8; maxBFrames=2; syncLookahead=5"
        << "synclookaheadMode=manual"
        << "syncLookahead.minimum=10; syncLookahead=10; syncLookahead.enabled=true";
    // The minimum has to come down together with the value, since 0 lies outside a range that
    // starts at 9. The field also starts enabled here, against the usual state in minimize mode,
    // so that the lock is seen to be set by this change.
    QTest::newRow("sync off")
        << "synclookaheadMode=minimize; syncLookahead.minimum=9; syncLookahead=9; syncLookahead.enabled=true"
        << "synclookaheadMode=off"
        << "syncLookahead.minimum=0; syncLookahead=0; syncLookahead.enabled=false";
    // One change has to reach two independent results. The sync depth becomes 1.5 * 4 + 3 = 9, and
    // the automatic lookahead threads are derived anew from the larger thread count, going from 1
    // to 2.
    QTest::newRow("more processors: deeper sync and more lookahead threads")
        << "synclookaheadMode=minimize; threads=0; cpuCount=1; maxBFrames=3; videoHeight=1080; "
           "lookaheadThreadsMode=auto; lookaheadThreadValue=1"
        << "cpuCount=4"
        << "syncLookahead=9; lookaheadThreadValue=2; lookaheadThreadValue.enabled=false";
    // Once threads is fixed, the processor count no longer matters: 16 + 3 = 19, not the 9 that 4
    // processors would give. The same change passes through the lookahead thread rule, which must
    // leave a manual value and its open field alone.
    QTest::newRow("fixed threads: the sync depth follows them, manual lookahead threads stay")
        << "synclookaheadMode=minimize; threads=0; cpuCount=4; maxBFrames=3; videoHeight=1080; "
           "lookaheadThreadsMode=manual; lookaheadThreadValue=5; lookaheadThreadValue.enabled=true"
        << "threads=16"
        << "syncLookahead.minimum=19; syncLookahead=19; lookaheadThreadValue=5; "
           "lookaheadThreadValue.enabled=true";
    // The 16 processors would allow more than one thread, but a height of 200 does not. The
    // earlier manual 9 is replaced, so the row also shows that switching to auto derives the value
    // at once.
    QTest::newRow("automatic lookahead threads are capped by the frame height")
        << "threads=0; cpuCount=16; maxBFrames=3; videoHeight=200; lookaheadThreadsMode=manual; "
           "lookaheadThreadValue=9"
        << "lookaheadThreadsMode=auto"
        << "lookaheadThreadValue=1; lookaheadThreadValue.enabled=false";
    // Going to manual derives nothing; the last automatic value becomes the starting point for
    // editing.
    QTest::newRow("manual lookahead threads keep their value")
        << "lookaheadThreadsMode=auto; lookaheadThreadValue=3; lookaheadThreadValue.enabled=false"
        << "lookaheadThreadsMode=manual"
        << "lookaheadThreadValue=3; lookaheadThreadValue.enabled=true";
    // Processors, B-frames and height stay the same, so the step from 4 to 5 comes from the
    // decision mode alone.
    QTest::newRow("optimal B-frame decision changes the automatic lookahead threads")
        << "threads=0; cpuCount=8; maxBFrames=4; videoHeight=1080; adaptiveBFrameDecision=fast; "
           "lookaheadThreadsMode=auto; lookaheadThreadValue=4"
        << "adaptiveBFrameDecision=optimal"
        << "lookaheadThreadValue=5";
    // The guard for the row above: the same change with manual threads must not bring the 5.
    QTest::newRow("B-frame decision leaves manual lookahead threads alone")
        << "threads=0; cpuCount=8; maxBFrames=4; videoHeight=1080; adaptiveBFrameDecision=fast; "
           "lookaheadThreadsMode=manual; lookaheadThreadValue=4"
        << "adaptiveBFrameDecision=optimal"
        << "lookaheadThreadValue=4";

    // --- GOP bounds and the lookahead range
    QTest::newRow("GOP 250: minimum up to 126")
        << "gopMaximum=300; gopMinimum.maximum=151; gopMinimum.enabled=true"
        << "gopMaximum=250"
        << "gopMinimum.maximum=126; gopMinimum.enabled=true";
    // The upper bound for the minimum is half the maximum plus one: 300 gives 151, 250 gives 126.
    // For 0, which stands for an infinite GOP, the same formula gives 1. This pushes the 25 down
    // to 1, and with nothing left to choose the field is locked.
    QTest::newRow("infinite GOP: no minimum to choose")
        << "gopMaximum=250; gopMinimum=25"
        << "gopMaximum=0"
        << "gopMinimum.maximum=1; gopMinimum=1; gopMinimum.enabled=false";
    // 60 / 2 + 1 = 31. Both the bound and the lock have to be renewed, because the infinite GOP
    // had changed both.
    QTest::newRow("a finite GOP again frees the minimum")
        << "gopMaximum=0; gopMinimum.maximum=1; gopMinimum.enabled=false"
        << "gopMaximum=60"
        << "gopMinimum.maximum=31; gopMinimum.enabled=true";
    // The dependency runs the other way too: the minimum is written into the range of the maximum,
    // with no halving. A value of 250 is already above 30 and stays.
    QTest::newRow("the GOP minimum bounds the maximum")
        << "gopMaximum=250; gopMaximum.minimum=0"
        << "gopMinimum=30"
        << "gopMaximum.minimum=30; gopMaximum=250";
    // The lookahead maximum starts at 500 so that a reopened range can be told from one left
    // alone. This row and the next two cover the three triggers of the same step: VBV bitrate, VBV
    // buffer and GOP length.
    QTest::newRow("a VBV change reopens the lookahead range")
        << "rcLookahead.maximum=500; vbvMaxBuffer=20000; videoFramerate=25"
        << "vbvMaxBitrate=30000"
        << "rcLookahead.maximum=10000";
    QTest::newRow("a buffer change reopens the lookahead range")
        << "rcLookahead.maximum=500; videoFramerate=25"
        << "vbvMaxBuffer=30000"
        << "rcLookahead.maximum=10000";
    QTest::newRow("a GOP change reopens the lookahead range")
        << "rcLookahead.maximum=500; videoFramerate=25"
        << "gopMaximum=100"
        << "rcLookahead.maximum=10000";
    // Differs from the first VBV row in the frame rate alone. With a rate of 0 the step gives up
    // before it touches the range, so an input whose rate is not known keeps the range it had.
    QTest::newRow("without a frame rate the lookahead range stays")
        << "rcLookahead.maximum=500; vbvMaxBuffer=20000; videoFramerate=0"
        << "vbvMaxBitrate=30000"
        << "rcLookahead.maximum=500";

    // --- OpenCL lookahead
    QTest::newRow("no OpenCL in this x264: off and locked whatever the lookahead")
        << "x264HasSupportOpenCL=false; useOpenCL=true; useOpenCL.enabled=true; selectOpenCLGPU.enabled=true; "
           "rcLookahead=40"
        << "rcLookahead=60"
        << "useOpenCL=false; useOpenCL.enabled=false; selectOpenCLGPU.enabled=false";
    // Support makes the switch available but does not turn it on; that stays with the user. A
    // lookahead of 40 is part of the condition, as the next row shows.
    QTest::newRow("OpenCL reported: offered while a lookahead runs")
        << "x264HasSupportOpenCL=false; useOpenCL=false; useOpenCL.enabled=false; rcLookahead=40"
        << "x264HasSupportOpenCL=true"
        << "useOpenCL=false; useOpenCL.enabled=true";
    // OpenCL serves the lookahead, so a depth of 0 leaves it nothing to do. The switch is cleared
    // as well as locked, otherwise a locked but active option would remain, and the GPU choice is
    // locked along with it.
    QTest::newRow("OpenCL without lookahead: off and locked")
        << "x264HasSupportOpenCL=true; useOpenCL=true; useOpenCL.enabled=true; selectOpenCLGPU.enabled=true; "
           "rcLookahead=40"
        << "rcLookahead=0"
        << "useOpenCL=false; useOpenCL.enabled=false; selectOpenCLGPU.enabled=false";
    // The way back is not symmetrical: a new lookahead reopens the switch, but an OpenCL choice
    // cleared earlier is not remembered.
    QTest::newRow("a lookahead again offers OpenCL without switching it on")
        << "x264HasSupportOpenCL=true; useOpenCL=false; useOpenCL.enabled=false; rcLookahead=0"
        << "rcLookahead=20"
        << "useOpenCL=false; useOpenCL.enabled=true";
    QTest::newRow("OpenCL on: the GPU can be chosen")
        << "x264HasSupportOpenCL=true; useOpenCL=false; useOpenCL.enabled=true; selectOpenCLGPU.enabled=false"
        << "useOpenCL=true"
        << "selectOpenCLGPU.enabled=true";

    // --- the mode change as the tab makes it (the mode rule hands over to these rules)
    QTest::newRow("mode ABR: bitrate leads, its value caps the VBV")
        << "encodingTyp=" + kTwoPass + "; avcLevel=4.1; bitrate=3000; preferBitrate=false; preferTargetSize=true"
        << "encodingTyp=" + kAverage
        << "preferBitrate=true; preferTargetSize=false; bitrate.enabled=true; preferBitrate.enabled=true; "
           "targetSize.enabled=false; preferTargetSize.enabled=false; vbvMaxBitrate=3000; "
           "vbvMaxBitrate.enabled=false; vbvMaxBuffer.enabled=false; vbvInit.enabled=false; "
           "statisticFile.enabled=false; fast1stPass.enabled=false; targetSizeMode.enabled=false";
    // Leaving 2-pass has to close all rate-related fields in one cascade. That includes the
    // bitrate and target size locks, which belong to the preference rules and not to the rate
    // control step.
    QTest::newRow("mode quantizer: rate control off, quantizer on")
        << "encodingTyp=" + kTwoPass + "; avcLevel=4.1"
        << "encodingTyp=" + kQuantizer
        << "quantizer.enabled=true; rateFactor.enabled=false; datarateFluctuation.enabled=false; "
           "videoBufferVerifier.enabled=false; vbvMaxBitrate.enabled=false; vbvMaxBuffer.enabled=false; "
           "vbvInit.enabled=false; mediumRestriction.enabled=false; bitrate.enabled=false; "
           "targetSize.enabled=false; preferBitrate.enabled=false; preferTargetSize.enabled=false";
    // The level's maximum at 4.1 depends on the profile: 62500 for High, 50000 for Main. The 20000
    // left from the rate factor mode is replaced by it. The bitrate opens because preferBitrate is
    // already true when the mode changes.
    QTest::newRow("mode 2-pass at 4.1: VBV maximum back to the level's")
        << "encodingTyp=" + kRateFactor + "; avcLevel=4.1; avcProfile=High; vbvMaxBitrate=20000; "
           "preferBitrate=true"
        << "encodingTyp=" + kTwoPass
        << "vbvMaxBitrate=62500; vbvMaxBitrate.enabled=true; vbvMaxBuffer.enabled=true; vbvInit.enabled=true; "
           "statisticFile.enabled=true; fast1stPass.enabled=true; targetSizeMode.enabled=true; "
           "bitrate.enabled=true; rateFactor.enabled=false";

    // --- the dispatch: what reaches a rule and what does not
    QTest::newRow("B-frames switched off: the B-frame step runs for the enabled state")
        << "synclookaheadMode=minimize; threads=8; maxBFrames=3; syncLookahead.minimum=11; syncLookahead=11"
        << "maxBFrames.enabled=false"
        << "maxBFrames=0; syncLookahead.minimum=8; syncLookahead=8";
    // The smaller range clips the value from 3 to 2, and the sync depth has to follow: 8 + 2 = 10.
    // B-frames are the exception in the dispatch; for the fields in the rows below, a range or an
    // enabled state sets nothing off.
    QTest::newRow("B-frame maximum: the step runs for the range too")
        << "synclookaheadMode=minimize; threads=8; maxBFrames=3; syncLookahead.minimum=11; syncLookahead=11"
        << "maxBFrames.maximum=2"
        << "maxBFrames=2; syncLookahead.minimum=10; syncLookahead=10";
    // The rate factor of 18 is there as a trap: if the rate factor rule ran by mistake, it would
    // lift the minimum of the cap from 0.1 to 18.
    QTest::newRow("quantizer minimum raises the maximum's minimum and nothing else")
        << "quantizerMaximum.minimum=1; quantizerMaximum=69; rateFactor=18; crfMax.minimum=0.1"
        << "quantizerMinimum=10"
        << "quantizerMaximum.minimum=10; quantizerMaximum=69; crfMax.minimum=0.1";
    // Both preferences are true at once, a state the rules would not leave standing. If a
    // preference rule ran, one of them would fall, so their survival proves that none did.
    QTest::newRow("an enabled state runs no rule")
        << "preferBitrate=true; preferTargetSize=true; bitrate.enabled=false"
        << "preferBitrate.enabled=false"
        << "preferTargetSize=true; bitrate.enabled=false";
    // The value 0 still fits the narrower range and does not move, and the range by itself is no
    // reason to touch the other quantizer field.
    QTest::newRow("a range runs no rule")
        << "quantizerMinimum=0; quantizerMaximum.minimum=1"
        << "quantizerMinimum.maximum=30"
        << "quantizerMaximum.minimum=1";
    // The new list lacks 1 CD, so the value falls back to custom. Choosing custom by hand would
    // open the target size and the bitrate preference, as shown further up; here both have to stay
    // locked.
    QTest::newRow("new elements run no rule, also when they move the value")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=1 CD; preferBitrate=false; preferTargetSize=true; "
           "targetSize.enabled=false; preferBitrate.enabled=false"
        << "targetSizeMode.elements=custom ### 1 DVD-5"
        << "targetSizeMode=custom; preferTargetSize=true; targetSize.enabled=false; "
           "preferBitrate.enabled=false";
    // A new input of the same size may bring other primaries or another
    // transfer: every input colour fact re-derives all three VUI values.
    QTest::newRow("new input primaries re-derive primaries, transfer and matrix")
        << "adjustVUIColorPrimesToInput=true; adjustVUIColorTransferToInput=true; "
           "adjustVUIColorMatrixToInput=true; source_inputColorTransfer=BT.709; "
           "source_inputColorMatrix=BT709; vuiColorPrimesValue=undef; vuiTransferValue=undef; "
           "vuiColorMatrixValue=undef"
        << "source_inputColorPrimes=BT.709"
        << "vuiColorPrimesValue=bt709; vuiTransferValue=bt709; vuiColorMatrixValue=bt709";
    // Only the transfer is new, but the primaries were undef although their input was already
    // stored. They end as smpte170m, which is possible only if the step derives them again and
    // does not stop at the field that changed.
    QTest::newRow("a new input transfer re-derives the primaries too")
        << "adjustVUIColorPrimesToInput=true; adjustVUIColorTransferToInput=true; "
           "source_inputColorPrimes=SMPTE 170M; vuiColorPrimesValue=undef; vuiTransferValue=undef"
        << "source_inputColorTransfer=SMPTE 240M"
        << "vuiColorPrimesValue=smpte170m; vuiTransferValue=smpte240m";
    // With the adjust switches off, the input must not overwrite film and linear. The step still
    // runs for the locks: vuiColorPrimes and vuiTransfer are on, so both value fields end up
    // editable.
    QTest::newRow("input colours leave hand-set values alone")
        << "adjustVUIColorPrimesToInput=false; adjustVUIColorTransferToInput=false; vuiColorPrimes=true; "
           "vuiTransfer=true; vuiColorPrimesValue=film; vuiTransferValue=linear"
        << "source_inputColorPrimes=BT.709"
        << "vuiColorPrimesValue=film; vuiTransferValue=linear; vuiColorPrimesValue.enabled=true; "
           "vuiTransferValue.enabled=true";
    QTest::newRow("a constant frame rate writes no time codes")
        << "forceCfr=false; timecodeOutput=out.txt; timecodeOutput.enabled=true; timecodeOutPush.enabled=true"
        << "forceCfr=true"
        << "timecodeOutput=; timecodeOutput.enabled=false; timecodeOutPush.enabled=false";
    // The contradictory pair again serves as the detector. Writing true over true is not a change,
    // so the rule that would clear preferTargetSize is not reached.
    QTest::newRow("the value a field already has runs no rule")
        << "preferBitrate=true; preferTargetSize=true"
        << "preferBitrate=true"
        << "preferTargetSize=true";
}

// Builds the state, makes one write through the public setter and compares the end state. The
// rules run inside that write, so no event loop or waiting is needed before the checks.
void TestX264RateRules::oneChange()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, after);

    auto model = modelIn(before);
    const QVector<Setting> changes = parseSettings(change);
    // A row with a second change would otherwise be tested only in part, since just the first
    // setting is used below.
    QCOMPARE(changes.size(), 1);
    const Setting &setting = changes.first();
    // Spy and recorder are created after the model is prepared, so signals and messages from
    // building the state are not counted as part of the cascade.
    QSignalSpy announced(model.get(), &VidraxModel::changed);
    MessageRecorder messages;
    // The property is passed along with the field, which lets one test cover values, enabled
    // states, ranges and element lists. typed turns the row's text into the type that this model
    // uses for the setting.
    model->set(setting.field, setting.property, typed(*model, setting));
    // No step of the cascade writes a value its field refuses or reads a field the model lacks.
    QCOMPARE(messages.texts(ERROR), QStringList());
    // However deep the cascade, the tab hears of it once at most.
    QVERIFY(announced.count() <= 1);
    compareAfter(*model, after);
}

// ------------------------------------------------------------- target size

void TestX264RateRules::targetSizeAgainstPresetIsPutBackWithAnError()
{
    // A profile that says "1 CD" and 800 MB at once: the preset wins, and the
    // user learns the profile is inconsistent.
    auto model = modelIn("encodingTyp=" + kTwoPass
                         + "; targetSizeMode=1 CD; preferBitrate=false; preferTargetSize=true; targetSize=700");
    MessageRecorder messages;
    // The rule answers this write with a write of its own to the same field. That nested write of
    // 700 agrees with the preset, so the cascade ends there.
    model->setValue(QStringLiteral("targetSize"), 800.0);
    QCOMPARE(model->getDouble("targetSize"), 700.0);
    // Comparing the whole list also pins the number of messages: the corrective write of 700 must
    // not raise a second error. The text itself, with its line breaks, is part of the expectation.
    QCOMPARE(messages.texts(ERROR),
             QStringList{QStringLiteral("Target size does not match target mode.\r\n"
                                        "Model inconsistency, enforcing 700MB\r\n"
                                        "You should resave your current model/profile.")});
}

// The same preset and the same 800 as in the test above, with only the leading side exchanged.
// While the bitrate leads, the size is not enforced, so the mismatch is neither corrected nor
// reported.
void TestX264RateRules::targetSizeIsLeftAloneWhileBitrateLeads()
{
    auto model = modelIn("encodingTyp=" + kTwoPass
                         + "; targetSizeMode=1 CD; preferBitrate=true; preferTargetSize=false; targetSize=700");
    MessageRecorder messages;
    model->setValue(QStringLiteral("targetSize"), 800.0);
    QCOMPARE(model->getDouble("targetSize"), 800.0);
    QCOMPARE(messages.count(ERROR), 0);
}

void TestX264RateRules::negativeTargetSizeChangesNothing()
{
    // The state is picked so that a working rule would react to it: 800 does not fit 1 CD while
    // the target size leads, and the field is open although a preset locks it.
    auto model = modelIn("encodingTyp=" + kTwoPass
                         + "; targetSizeMode=1 CD; preferBitrate=false; preferTargetSize=true; targetSize=800; "
                           "targetSize.enabled=true");
    MessageRecorder messages;
    // The rule is called directly, because this passes -1 as an argument without storing it in the
    // field. A negative size has to end the rule before it compares or locks anything.
    X264InternalLogicService::instance()->targetSizeChanged(model.get(), -1.0);
    QCOMPARE(model->getDouble("targetSize"), 800.0);
    QVERIFY(model->isEnabled("targetSize"));
    // Asks for messages of all kinds, not only errors, so a mere notice would fail the test too.
    QVERIFY(messages.texts().isEmpty());
}

// ------------------------------------------------------------- bitrate above maximum

void TestX264RateRules::bitrateAboveMaximum_data()
{
    // asked and maximum are the two rates given to the service. They appear in the report, whereas
    // the new bitrate is normally worked out from the one stored in the model. reportLines holds
    // the report split at its line breaks.
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("reportLines");

    // The bitrate can be changed only when it leads and no preset fixes the size, so those two
    // obstacles go first and the report names the steps in that order. The result is 2000 - 1 =
    // 1999: one step down from the current value, not a jump to the maximum of 245760.
    QTest::newRow("size preset: bitrate leads, custom size, one below the current")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=1 CD; preferBitrate=false; preferTargetSize=true; "
           "bitrate=2000"
        << 300000 << 245760
        << "preferBitrate=true; preferTargetSize=false; targetSizeMode=custom; bitrate=1999; "
           "bitrate.enabled=true"
        << QStringList{"<html><b>Warning:</b></html>",
                       "Current setting would result in a bitrate of 300000kBit/s",
                       "This is above the current maximum of 245760kBit/s", " -> adjusting to prefer bitrate",
                       " -> adjusting target mode to custom", " -> adjusting bitrate to 1999"};
    // Steps that are not needed leave no line in the report: preference and mode already fit, so
    // only 5000 - 1 = 4999 is mentioned.
    QTest::newRow("already bitrate-led and custom: only the bitrate moves")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=custom; preferBitrate=true; bitrate=5000"
        << 70000 << 62500 << "preferBitrate=true; targetSizeMode=custom; bitrate=4999"
        << QStringList{"<html><b>Warning:</b></html>", "Current setting would result in a bitrate of 70000kBit/s",
                       "This is above the current maximum of 62500kBit/s", " -> adjusting bitrate to 4999"};
    // The last value that can still be lowered: 17 - 1 = 16 is the bottom of the range and is
    // still accepted.
    QTest::newRow("one above the bottom of the range: down to the bottom")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=custom; preferBitrate=true; bitrate=17"
        << 70000 << 62500 << "bitrate=16"
        << QStringList{"<html><b>Warning:</b></html>", "Current setting would result in a bitrate of 70000kBit/s",
                       "This is above the current maximum of 62500kBit/s", " -> adjusting bitrate to 16"};
    // One below 16 would leave the range, so the rule takes the given maximum instead and the
    // bitrate rises to 62500. Together with the row above this pins both sides of the limit.
    QTest::newRow("at the bottom of the range the maximum is taken")
        << "encodingTyp=" + kTwoPass + "; targetSizeMode=custom; preferBitrate=true; bitrate=16"
        << 70000 << 62500 << "bitrate=62500"
        << QStringList{"<html><b>Warning:</b></html>", "Current setting would result in a bitrate of 70000kBit/s",
                       "This is above the current maximum of 62500kBit/s", " -> adjusting bitrate to 62500"};
}

void TestX264RateRules::bitrateAboveMaximum()
{
    QFETCH(QString, before);
    QFETCH(int, asked);
    QFETCH(int, maximum);
    QFETCH(QString, after);
    QFETCH(QStringList, reportLines);

    auto model = modelIn(before);
    MessageRecorder messages;
    // Called directly, since the two rates are arguments and not fields of the model. The service
    // is registered as well, so the writes to preference, mode and bitrate run their own rules,
    // and the row sees the state after those.
    X264InternalLogicService::instance()->adjustBitrateToMaximum(model.get(), asked, maximum);
    compareAfter(*model, after);
    // Filtering by kind and text keeps other messages of the cascade out of the comparison.
    // Exactly one report is expected, which means that the steps are collected into a single
    // message.
    const QStringList reports = messages.containing(ENCODER, QStringLiteral("Warning:"));
    QCOMPARE(reports.size(), 1);
    QCOMPARE(reports.first().split(QStringLiteral("\r\n")), reportLines);
}

// ------------------------------------------------------------- modes

void TestX264RateRules::rateControlPerMode_data()
{
    // The mode has its own column because it is needed twice: as a setting of the model and as an
    // argument of both service calls.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Opens the listed controls beforehand, so that a false in after must have been brought about
    // by the steps. The text starts with a separator because it is appended to a row's own
    // settings.
    const QString allOn = "; datarateFluctuation.enabled=true; videoBufferVerifier.enabled=true; "
                          "vbvMaxBitrate.enabled=true; vbvMaxBuffer.enabled=true; vbvInit.enabled=true; "
                          "quantizer.enabled=true; rateFactor.enabled=true; mediumRestriction.enabled=true; "
                          "targetSizeMode.enabled=true; statisticFile.enabled=true; fast1stPass.enabled=true";

    QTest::newRow("2-pass at 4.1: VBV reset to the level")
        << kTwoPass << "avcLevel=4.1; avcProfile=High; vbvMaxBitrate=20000; preferBitrate=true" + allOn
        << "vbvMaxBitrate=62500; datarateFluctuation.enabled=true; videoBufferVerifier.enabled=true; "
           "vbvMaxBitrate.enabled=true; vbvMaxBuffer.enabled=true; vbvInit.enabled=true; "
           "quantizer.enabled=false; rateFactor.enabled=false; mediumRestriction.enabled=true; "
           "targetSizeMode.enabled=true; statisticFile.enabled=true; fast1stPass.enabled=true; "
           "bitrate.enabled=true";
    // For Main the maximum at level 4.1 is 50000, which the VBV already has, so it stays.
    QTest::newRow("1st pass: statistics and fast first pass")
        << kFirstPass << "avcLevel=4.1; avcProfile=Main; vbvMaxBitrate=50000"
        << "vbvMaxBitrate=50000; statisticFile.enabled=true; fast1stPass.enabled=true; "
           "targetSizeMode.enabled=true";
    // A second pass reads the statistics of the first, so the file stays available, while the fast
    // first pass no longer applies. It starts enabled here to show that it is really switched off.
    QTest::newRow("2nd pass: statistics without fast first pass")
        << kSecondPass << "avcLevel=4.1; avcProfile=Main; fast1stPass.enabled=true"
        << "statisticFile.enabled=true; fast1stPass.enabled=false; targetSizeMode.enabled=true";
    // Without a level there is no maximum to reset to, and the VBV maximum becomes 0. The minimum
    // is lowered to 0 beforehand so that this value fits the range. The group and the tolerance
    // close, but vbvMaxBitrate itself stays editable.
    QTest::newRow("2-pass unrestricted: no VBV group, no rate tolerance")
        << kTwoPass << "avcLevel=unrestricted; vbvMaxBitrate.minimum=0; vbvMaxBitrate=20000" + allOn
        << "vbvMaxBitrate=0; datarateFluctuation.enabled=false; videoBufferVerifier.enabled=false; "
           "vbvMaxBitrate.enabled=true";
    // The bitrate of 3000 takes the place of the level's 62500, and because it is derived, the
    // three VBV values are locked while their group stays on. preferBitrate starts as false, so
    // the pass options have to switch the lead as well.
    QTest::newRow("ABR: VBV maximum is the bitrate, VBV locked")
        << kAverage << "avcLevel=4.1; bitrate=3000; vbvMaxBitrate=62500; preferBitrate=false" + allOn
        << "vbvMaxBitrate=3000; vbvMaxBitrate.enabled=false; vbvMaxBuffer.enabled=false; vbvInit.enabled=false; "
           "videoBufferVerifier.enabled=true; datarateFluctuation.enabled=true; quantizer.enabled=false; "
           "rateFactor.enabled=false; statisticFile.enabled=false; fast1stPass.enabled=false; "
           "targetSizeMode.enabled=false; preferBitrate=true; bitrate.enabled=true; targetSize.enabled=false; "
           "preferTargetSize.enabled=false; preferBitrate.enabled=true";
    // The VBV stays usable in this mode, since it can still limit peaks; what closes are the
    // fields for a known bitrate or size and for several passes.
    QTest::newRow("CRF: rate factor only")
        << kRateFactor << "avcLevel=4.1; avcProfile=High; vbvMaxBitrate=62500" + allOn
        << "vbvMaxBitrate=62500; vbvMaxBitrate.enabled=true; rateFactor.enabled=true; quantizer.enabled=false; "
           "statisticFile.enabled=false; fast1stPass.enabled=false; targetSizeMode.enabled=false; "
           "bitrate.enabled=false; preferBitrate.enabled=false; mediumRestriction.enabled=true";
    // The VBV value of 20000 is locked but not erased, so it is still there when another mode
    // opens the field again.
    QTest::newRow("quantizer: everything rate-related off")
        << kQuantizer << "avcLevel=4.1; vbvMaxBitrate=20000" + allOn
        << "vbvMaxBitrate=20000; datarateFluctuation.enabled=false; videoBufferVerifier.enabled=false; "
           "vbvMaxBitrate.enabled=false; vbvMaxBuffer.enabled=false; vbvInit.enabled=false; "
           "rateFactor.enabled=false; mediumRestriction.enabled=false; quantizer.enabled=true; "
           "statisticFile.enabled=false; fast1stPass.enabled=false; targetSizeMode.enabled=false; "
           "bitrate.enabled=false";
}

void TestX264RateRules::rateControlPerMode()
{
    QFETCH(QString, mode);
    QFETCH(QString, before);
    QFETCH(QString, after);

    // The mode change itself hands over these two steps; the mode is already stored.
    auto model = modelIn(before + "; encodingTyp=" + mode);
    // The two steps are called without a mode change, in the order in which they depend on each
    // other's locks least visibly: rate control first, pass options second. The mode was appended
    // last to the settings, so the model and the arguments agree.
    X264InternalLogicService *service = X264InternalLogicService::instance();
    const bool quantizer = mode == kQuantizer;
    const bool rateFactor = mode == kRateFactor;
    // The service appends its notes to this text. It is only supplied here because the call needs
    // it; quantizerModeReportsWhatItSwitchedOff checks the wording.
    QString report = QStringLiteral("Changed:");
    // The level is read back from the model, so a row that changes avcLevel also changes this
    // argument. The two flags are derived from the mode and must not contradict it.
    service->adjustRateControlToEncodingType(model.get(), quantizer, model->getString("avcLevel"), rateFactor,
                                             mode, report);
    // This step settles statistics, fast first pass and size presets and also passes through the
    // preference rules, which is why the rows can expect locks on bitrate and target size.
    service->adjustPassOptions(model.get(), mode, quantizer, rateFactor);
    compareAfter(*model, after);
}

// Checks the notes that rate control adds to the report of a mode change. Each note brings its own
// leading line break, so the caller's heading stays intact and a step that changes nothing adds
// nothing.
void TestX264RateRules::quantizerModeReportsWhatItSwitchedOff()
{
    auto model = modelIn("encodingTyp=" + kQuantizer);
    QString report = QStringLiteral("Changed:");
    // The level comes in as an argument, so the row does not need to set avcLevel. Three notes are
    // expected in a fixed order: VBV, luma deadzone, rate control.
    X264InternalLogicService::instance()->adjustRateControlToEncodingType(model.get(), true, "4.1", false,
                                                                          kQuantizer, report);
    QCOMPARE(report, QStringLiteral("Changed:\nDeactivated: vbv support\nDeactivated: luma deadzone support"
                                    "\nDeactivated: rateControl"));

    // A fresh model keeps the locks from the quantizer call out of this case. The report is reset
    // too, since the notes would otherwise add up.
    auto abr = modelIn("encodingTyp=" + kAverage + "; bitrate=3000");
    report = QStringLiteral("Changed:");
    X264InternalLogicService::instance()->adjustRateControlToEncodingType(abr.get(), false, "4.1", false,
                                                                          kAverage, report);
    QCOMPARE(report, QStringLiteral("Changed:\nChanged: vbvMax to current bitrate value"));

    // Starts exactly at the maximum, 62500 for High at 4.1, to show that the note depends on a
    // real change and not on the mode alone.
    auto level = modelIn("encodingTyp=" + kTwoPass + "; avcLevel=4.1; avcProfile=High; vbvMaxBitrate=62500");
    report = QStringLiteral("Changed:");
    X264InternalLogicService::instance()->adjustRateControlToEncodingType(level.get(), false, "4.1", false,
                                                                          kTwoPass, report);
    QCOMPARE(report, QStringLiteral("Changed:")); // already at the level's maximum: nothing reset
    // The same model now lies below the maximum. The report still holds just its heading from the
    // silent call before, so it can be used again without a reset.
    level->setValue(QStringLiteral("vbvMaxBitrate"), 100);
    X264InternalLogicService::instance()->adjustRateControlToEncodingType(level.get(), false, "4.1", false,
                                                                          kTwoPass, report);
    QCOMPARE(report, QStringLiteral("Changed:\nReset: vbvMax to max bitrate value for current level"));
}

// Supplies a main function without a graphical interface, as these tests need models and rules but
// no widgets. The moc file is included after the class because the class with Q_OBJECT is declared
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestX264RateRules)
#include "tst_x264rules_rate.moc"
