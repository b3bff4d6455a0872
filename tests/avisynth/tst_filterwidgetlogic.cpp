/*
 * Checks the AviSynth filter rules on the model alone, without a tab or mediator. Most cases are
 * text rows: rules() builds a fresh model, applies the settings before, makes the change and
 * compares the fields named in the last column. Separate tests cover what a row cannot express,
 * such as which calls run no rule, how many change signals one edit gives and how two services
 * work together. The service is installed once for the whole run, ahead of the first model.
 */
#include "avisynth/AvisynthFilterLogic.h"
#include "core/tables/ResourceTables.h"
#include "filtering/FilterInternalLogicService.h"
#include "filtering/FilteringModel.h"

#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QSignalSpy>
#include <QtTest>

// The AviSynth filter rules on a filtering model with AviSynth available and
// only this service registered: each row sets the settings before, makes one
// change the way the tab makes it, and compares the settings after.
class TestFilterWidgetLogic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void rules_data();
    void rules();
    void onlyValueChangesRunRules();
    void hdragcSwitchWritesStackOnEveryChange();
    void oneUserChangeIsOneNotice();
    void outputMatrixFollowsTheSizeWithTheFilterRules_data();
    void outputMatrixFollowsTheSizeWithTheFilterRules();
};

void TestFilterWidgetLogic::initTestCase()
{
    loadResources();
    // Installed in a static slot, so the models built in the tests find it without being handed
    // it.
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, AvisynthFilterLogic::instance());
}

void TestFilterWidgetLogic::cleanupTestCase()
{
    FilteringModel::installLogicService(FilteringModel::AvisynthFilterService, nullptr);
}

// Each cell is a list of settings separated by semicolons. A bare name means the value of the
// field, while .enabled, .minimum, .maximum and .elements address its other properties. An empty
// first cell means the model as built, and fields not named in the last cell are not compared.
void TestFilterWidgetLogic::rules_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("after");

    // page selection
    QTest::newRow("DeGrainMedian shows its page") << "" << "grainHandling=DeGrainMedian" << "avsGrainStack=5";
    // Starts from another type so that choosing daa is a real change, because a value written
    // again unchanged runs no rule.
    QTest::newRow("daa shows the empty page") << "antiAliasingTyp=maa2" << "antiAliasingTyp=daa"
                                              << "antiAliasingStack=0";
    QTest::newRow("Flash3k deband") << "" << "deBandFilter=Flash3k deband" << "deBandStack=0";
    QTest::newRow("FineSharp") << "" << "avsSharpener=FineSharp" << "sharpenStack=1";
    QTest::newRow("Deathray") << "" << "avsDenoiser=Deathray" << "avsDenoiseStack=6";
    QTest::newRow("HQDering") << "" << "deringFilter=HQDering" << "avsDeRingingStack=1";
    QTest::newRow("Undot") << "" << "deringFilter=Undot" << "avsDeRingingStack=2";
    QTest::newRow("FastLineDarken") << "" << "lineDarken=FastLineDarken" << "lineDarkenStack=1";
    QTest::newRow("InterFrame") << "" << "avsMotionTyp=InterFrame" << "avsMotionStack=2";
    QTest::newRow("Unblock") << "" << "deblocker=Unblock" << "deblockerStack=2";
    QTest::newRow("BlindDeHalo") << "" << "deHaloFilter=BlindDeHalo" << "deHaloStack=1";
    QTest::newRow("NoiseGenerator") << "" << "noiseGenerationFilter=NoiseGenerator" << "noiseGenerationStack=0";

    // enabling
    QTest::newRow("denoiser on") << ""
                                 << "useAvsDenoiser=true"
                                 << "avsDenoiser.enabled=true; avsDenoiseStack.enabled=true; "
                                    "denoiseBeforeRestore.enabled=true; denoiseBeforeSharpening.enabled=true; "
                                    "avisynthDenoiseBeforeDeinterlace.enabled=true; denoiseOnlyDark.enabled=true; "
                                    "denoiseBefore.enabled=true; avsDenoiseStack=1";
    // The page is set to 0 by hand after Deen was chosen, since choosing Deen would overwrite it.
    // Page 5 coming back shows that switching off also selects the page, not only switching on.
    QTest::newRow("denoiser off writes the page again") << "useAvsDenoiser=true; avsDenoiser=Deen; avsDenoiseStack=0"
                                                        << "useAvsDenoiser=false"
                                                        << "avsDenoiser.enabled=false; denoiseBefore.enabled=false; "
                                                           "avsDenoiseStack=5";
    // The same idea for switching on: the page was moved to 0, and handleGrain alone has to bring
    // back page 2 for SPresso.
    QTest::newRow("grain on") << "grainHandling=SPresso; avsGrainStack=0" << "handleGrain=true"
                              << "grainHandling.enabled=true; avsGrainStack.enabled=true; avsGrainStack=2";
    // The field is disabled and still written: page 1 is selected even though the filter was just
    // switched off.
    QTest::newRow("HDR AGC off still shows its page") << "useHdragc=true; hdragcStack=0" << "useHdragc=false"
                                                      << "hdragcStack.enabled=false; hdragcStack=1";
    QTest::newRow("logo") << "" << "addLogo=true" << "logoMethod.enabled=true; logoStack.enabled=true";
    QTest::newRow("levels container") << "" << "useLevels=true" << "levelsWidget.enabled=true";
    QTest::newRow("fft3d sigma3 box") << "" << "fft3dSigma3=true" << "fft3dSigma3Value.enabled=true";
    // The first cell sets the opposite value explicitly, so the row holds whatever the default of
    // the switch is.
    QTest::newRow("fineSharp auto disables") << "fineSharpEqualAuto=false" << "fineSharpEqualAuto=true"
                                             << "fineSharpEqual.enabled=false";
    QTest::newRow("disable MT") << "" << "disableMT=true"
                                << "mtModeThreads.enabled=false; disableDistributor.enabled=false";
    // The high-quality switch takes away the settings of the other way of denoising, including the
    // label, which has an enabled state of its own.
    QTest::newRow("TemporalDegrain HQ") << "temporalDegrainHQDenoise=false" << "temporalDegrainHQDenoise=true"
                                        << "temporalDegrainGpu.enabled=false; temporalDegrainSigma.enabled=false; "
                                           "tempDegrainFft3dlabel.enabled=false";
    // The first cell disables the field directly, so only the rule for Screen can have enabled it
    // again.
    QTest::newRow("blend Screen enables chroma") << "logoDisplayChroma.enabled=false" << "logoBlendMode=Screen"
                                                 << "logoDisplayChroma.enabled=true";
    QTest::newRow("blend Watermark disables chroma") << "logoBlendMode=Multiply" << "logoBlendMode=Watermark"
                                                     << "logoDisplayChroma.enabled=false";
    QTest::newRow("fft3dgpu block mode 2") << "" << "fft3dGpuBlockMode=2" << "fft3dGpuBorderSize.enabled=true";
    // Counterpart of the row above: the border size is available in block mode 2 and is taken away
    // again on leaving it.
    QTest::newRow("fft3dgpu block mode 1") << "fft3dGpuBlockMode=2" << "fft3dGpuBlockMode=1"
                                           << "fft3dGpuBorderSize.enabled=false";

    // exclusions
    QTest::newRow("before sharpening clears the other two")
        << "denoiseBeforeRestore=true; avisynthDenoiseBeforeDeinterlace=true" << "denoiseBeforeSharpening=true"
        << "denoiseBeforeSharpening=true; denoiseBeforeRestore=false; avisynthDenoiseBeforeDeinterlace=false";
    // The exclusion works from the other side too: choosing one of the two that sharpening clears
    // in turn clears sharpening.
    QTest::newRow("before deinterlace clears sharpening") << "denoiseBeforeSharpening=true"
                                                          << "avisynthDenoiseBeforeDeinterlace=true"
                                                          << "denoiseBeforeSharpening=false";
    // Only switching on excludes others. Switching off must not hand the choice over to another
    // position, so denoiseBeforeRestore stays false.
    QTest::newRow("switching one off changes nothing else") << "denoiseBeforeSharpening=true"
                                                            << "denoiseBeforeSharpening=false"
                                                            << "denoiseBeforeRestore=false";
    // With strength 0 the value can be edited, but there is no noise to shape yet, so the preset
    // stays disabled. The next row raises the strength to 0.5 and the preset becomes available.
    QTest::newRow("ezd with strength 0") << "qtgmcEzdValue=0" << "qtgmcUseEzd=true"
                                         << "qtgmcEzdValue.enabled=true; qtgmcNoisePreset.enabled=false";
    QTest::newRow("ezd strength enables the preset") << "qtgmcEzdValue=0; qtgmcUseEzd=true" << "qtgmcEzdValue=0.5"
                                                     << "qtgmcNoisePreset.enabled=true";
    // The two noise switches exclude each other. The ezk strength is 1, not 0, which is why the
    // preset ends up enabled here although ezd was switched off.
    QTest::newRow("ezk clears ezd") << "qtgmcUseEzd=true; qtgmcEzkValue=1" << "qtgmcUseEzk=true"
                                    << "qtgmcUseEzd=false; qtgmcEzdValue.enabled=false; qtgmcEzkValue.enabled=true; "
                                       "qtgmcNoisePreset.enabled=true";

    // QTGMC presets
    QTest::newRow("Very Slow preset")
        << "qtgmcTr2=0; qtgmcSharpness=0.2; qtgmcInputTyp=1; qtgmcSourceMatch=off" << "qtgmcPreset=Very Slow"
        << "qtgmcCPreset=Very Slow; qtgmcTr2=2; qtgmcSourceMatch=off; qtgmcSharpness=1; qtgmcNoisePreset=Fast; "
           "qtgmcLossless=off; qtgmcInputTyp=0; qtgmcCustomStack.enabled=false";
    // The first cell sets the preset before qtgmcTr2, because the preset writes that field itself.
    // Custom then opens its page and leaves both as they were, so the user continues from the last
    // preset.
    QTest::newRow("Custom only enables its page") << "qtgmcCPreset=Fast; qtgmcTr2=3" << "qtgmcPreset=Custom"
                                                  << "qtgmcCustomStack.enabled=true; qtgmcCPreset=Fast; qtgmcTr2=3";
    // Here the second preset field is changed directly, which shows that the values hang on
    // qtgmcCPreset and that qtgmcPreset merely passes its choice on.
    QTest::newRow("Medium preset") << "" << "qtgmcCPreset=Medium" << "qtgmcTr2=1";
    // Starts from 3 so that the expected 0 has to be written by the preset.
    QTest::newRow("Draft preset") << "qtgmcTr2=3" << "qtgmcCPreset=Draft" << "qtgmcTr2=0";
    QTest::newRow("source match lowers sharpness") << "qtgmcSharpness=1" << "qtgmcSourceMatch=refined"
                                                   << "qtgmcSharpness=0.2";

    // values that follow others, and limits
    QTest::newRow("fft3d sigma follows where off") << "fft3dSigma3=true; fft3dSigma3Value=7" << "fft3dSigma=3.5"
                                                   << "fft3dSigma2Value=3.5; fft3dSigma3Value=7; fft3dSigma4Value=3.5";
    // A sigma with its own switch on keeps its value, here 1, while the third one is off and takes
    // over the 5.5.
    QTest::newRow("fft3dgpu sigma follows") << "fft3dGpuSigma2=true; fft3dGpuSigma2Value=1" << "fft3dGpuSigma=5.5"
                                            << "fft3dGpuSigma2Value=1; fft3dGpuSigma3Value=5.5";
    // The same pattern for the chroma planes: V has its own mode and keeps 4, U follows the main
    // mode to 17.
    QTest::newRow("removegrain chroma follows") << "useRemovegrainV=true; removegrainV=4" << "removegrainMode=17"
                                                << "removegrainU=17; removegrainV=4";
    // The overlap is limited to half the block size: 16 allows 8.
    QTest::newRow("block size 16") << "" << "temporalDegrainBlockSize=16" << "temporalDegrainBlockOverlap.maximum=8";
    // Lowering the limit also pulls the value down: block size 4 allows an overlap of 2, so the 4
    // set before becomes 2.
    QTest::newRow("block size 4 lowers the overlap") << "temporalDegrainBlockOverlap=4"
                                                     << "temporalDegrainBlockSize=4"
                                                     << "temporalDegrainBlockOverlap.maximum=2; "
                                                        "temporalDegrainBlockOverlap=2";
    // The limit for cycleR is one below the cycle, so a cycle of 5 allows 4.
    QTest::newRow("tdecimate cycle 5") << "tdecimateCycle=10" << "tdecimateCycle=5" << "tdecimateCycleR.maximum=4";
    // Mode 2 works from a rate, so the cycle settings are disabled and the rate takes their place.
    QTest::newRow("tdecimate mode 2")
        << "" << "tdecimateMode=2"
        << "tdecimateCycle.enabled=false; tdecimateCycleR.enabled=false; tdecimateVidrax.enabled=false; "
           "tdecimateRate.enabled=true";
    // Any effect on tdecimateVidrax comes from cycleR alone here: 2 disables it, and the next row
    // shows that going back to 1 enables it again. cycleR itself must stay editable, or there
    // would be no way back.
    QTest::newRow("tdecimate cycleR 2") << "tdecimateCycle=5" << "tdecimateCycleR=2"
                                        << "tdecimateVidrax.enabled=false; tdecimateCycleR.enabled=true";
    QTest::newRow("tdecimate cycleR back to 1") << "tdecimateCycle=5; tdecimateCycleR=2" << "tdecimateCycleR=1"
                                                << "tdecimateVidrax.enabled=true";
    // The old mode 4 lies outside the new range 0 to 1. The expected result is the lower end 0,
    // not the nearest allowed value 1.
    QTest::newRow("deen c3d") << "deenMode=4" << "deenMethod=c3d"
                              << "deenMode.minimum=0; deenMode.maximum=1; deenMode=0; "
                                 "deenTemporalInfluence.enabled=true";
    // For m2d the range starts at 1, so the mode moves with it and lands on 1.
    QTest::newRow("deen m2d") << "deenMethod=a3d" << "deenMethod=m2d"
                              << "deenMode.minimum=1; deenMode.maximum=7; deenMode=1; "
                                 "deenTemporalInfluence.enabled=false";
    // The two sharpen modes use the strength on different scales, so limit and value change
    // together: 160 of 8196 here, 100 of 100 after going back to Sharpen in the next row.
    QTest::newRow("UnsharpMask") << "" << "lsSharpenMode=UnsharpMask"
                                 << "lssharpStrength.maximum=8196; lssharpStrength=160; "
                                    "lsharpUnsharpRadius.enabled=true";
    QTest::newRow("Sharpen") << "lsSharpenMode=UnsharpMask" << "lsSharpenMode=Sharpen"
                             << "lssharpStrength.maximum=100; lssharpStrength=100; lsharpUnsharpRadius.enabled=false";
    QTest::newRow("yadifmod double rate") << "nnediField=1" << "yadifmodMode=3"
                                          << "nnediField.elements=-2 ### 2 ### 3; nnediField=-2";
    // Mode 1 is a double-rate mode like 3. The value 3 is in its list and is kept, whereas the 1
    // in the row above was not and fell back to the first entry, -2.
    QTest::newRow("yadifmod double rate keeps 3") << "nnediField=3" << "yadifmodMode=1" << "nnediField=3";
    // The list is exchanged for -1, 0 and 1. The old 2 is not among them, so the first entry -1 is
    // taken.
    QTest::newRow("yadifmod single rate") << "yadifmodMode=1; nnediField=2" << "yadifmodMode=0"
                                          << "nnediField.elements=-1 ### 0 ### 1; nnediField=-1";

    // colour matrix and output size
    QTest::newRow("720x576 is Rec.601") << "outputWidth=1280; outputHeight=576; colorMatrixTo=Rec.709"
                                        << "outputWidth=720" << "colorMatrixTo=Rec.601";
    // Two lines above the limit of 576 already count as Rec.709. The same change of height also
    // moves the limit of the vertical logo offset to 578.
    QTest::newRow("720x578 is Rec.709") << "outputWidth=720; outputHeight=576" << "outputHeight=578"
                                        << "colorMatrixTo=Rec.709; logoYOffset.maximum=578";
    // At 1280x720 the automatic choice would be Rec.709. Rec.601 is set after the size, and
    // turning the automatic off must keep it and open the field for editing.
    QTest::newRow("manual matrix keeps its value")
        << "outputWidth=1280; outputHeight=720; useColorMatrix=true; colorMatrixTo=Rec.601"
        << "adjustColorMatrixOutByOutputRes=false" << "colorMatrixTo=Rec.601; colorMatrixTo.enabled=true";
    QTest::newRow("automatic matrix disables the choice") << "useColorMatrix=true; adjustColorMatrixOutByOutputRes=false"
                                                          << "adjustColorMatrixOutByOutputRes=true"
                                                          << "colorMatrixTo.enabled=false";
    QTest::newRow("logo offsets follow the width") << "outputWidth=720" << "outputWidth=1280"
                                                   << "logoXOffset.maximum=1280";
    // A width of 48 does not become the new limit; the 720 from the earlier width stays in force.
    QTest::newRow("48 leaves the offset limit") << "outputWidth=720" << "outputWidth=48" << "logoXOffset.maximum=720";

    // flash3kyuu deband
    QTest::newRow("no dither") << "" << "flash3kdbSMode=no dither"
                               << "flash3kdbDitherY.enabled=false; flash3kdbPrecision.enabled=false; "
                                  "flash3kdbYthresh.enabled=false; flash3kdbCrthresh.enabled=false";
    // Low precision keeps chroma dithering but disables a chroma threshold, unlike the row above,
    // where no dither also takes the precision away.
    QTest::newRow("low precision") << "" << "flash3kdbPrecision=Low precision"
                                   << "flash3kdbDitherC.enabled=true; flash3kdbCbthresh.enabled=false";
    QTest::newRow("dither back on") << "flash3kdbSMode=no dither" << "flash3kdbSMode=2px dither"
                                    << "flash3kdbDynDitherNoise.enabled=true; flash3kdbYthresh.enabled=true";

    // input type
    QTest::newRow("DVD with AviSynth writes nothing") << "customDeinterlacerStack=3" << "inputTyp=DVD"
                                                      << "customDeinterlacerStack=3";
    // Without AviSynth a DVD input sets the deinterlacer page back to 0. The rows around it show
    // that both conditions are needed: with AviSynth, or with a plain file, page 3 stays.
    QTest::newRow("DVD without AviSynth") << "avisynth=false; customDeinterlacerStack=3" << "inputTyp=DVD"
                                          << "customDeinterlacerStack=0";
    QTest::newRow("file without AviSynth") << "avisynth=false; customDeinterlacerStack=3" << "inputTyp=File"
                                           << "customDeinterlacerStack=3";
}

void TestFilterWidgetLogic::rules()
{
    QFETCH(QString, before);
    QFETCH(QString, change);
    QFETCH(QString, after);

    // A new model for each row, so no row sees settings left by another.
    FilteringModel model(nullptr, true);
    QStringList notTaken;
    // The settings are applied in the order written, and the rules already run on them. A row can
    // therefore set a field by hand after the setting whose rule writes it.
    ModelRuleRows::apply(model, before, notTaken);
    // Settings the model did not take fail the row here, so a mistyped name or value cannot pass
    // as a rule that does nothing.
    QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join('\n')));
    // Recording begins after the preparation, so only errors caused by the change itself count.
    MessageRecorder messages;
    ModelRuleRows::apply(model, change, notTaken);
    QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join('\n')));
    const QStringList differences = ModelRuleRows::differences(model, after);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    QVERIFY(messages.texts(ERROR).isEmpty());
}

void TestFilterWidgetLogic::onlyValueChangesRunRules()
{
    FilteringModel model(nullptr, true);
    // A page number placed by hand works as a marker: a rule that ran on the calls below would
    // overwrite it.
    model.setValue("avsGrainStack", 3);
    model.setEnabled("grainHandling", true);
    model.setElements("grainHandling", QStringList{"Removegrain", "DeGrainMedian"});
    // Disabling a switch is not the same as switching it off, so no rule runs for this either.
    model.setEnabled("useAvsDenoiser", false);
    QCOMPARE(model.getInt("avsGrainStack"), 3);
    QVERIFY(!model.isEnabled("avsDenoiser"));
    // A value that does not change runs nothing either.
    model.setValue("avsDenoiseStack", 4);
    // Writes the current value back. The rule of this field selects the denoiser page, so the 4
    // surviving shows that it did not run.
    model.setValue("avsDenoiser", model.getString("avsDenoiser"));
    QCOMPARE(model.getInt("avsDenoiseStack"), 4);
}

// Complements the table row for switching off: switching on also selects page 1, even after the
// page was moved to 0.
void TestFilterWidgetLogic::hdragcSwitchWritesStackOnEveryChange()
{
    FilteringModel model(nullptr, true);
    model.setValue("hdragcStack", 0);
    model.setValue("useHdragc", true);
    QCOMPARE(model.getInt("hdragcStack"), 1);
    QVERIFY(model.isEnabled("hdragcStack"));
}

// One edit sets off a chain: qtgmcPreset sets qtgmcCPreset, whose rule sets qtgmcTr2 to 3.
// Listeners must get a single signal for all of it, or they would see states in between.
void TestFilterWidgetLogic::oneUserChangeIsOneNotice()
{
    FilteringModel model(nullptr, true);
    QSignalSpy changes(&model, &VidraxModel::changed);
    model.setValue("qtgmcPreset", QString("Placebo"));
    QCOMPARE(changes.count(), 1);
    // The second argument of the signal carries the names of the changed fields. The fields
    // written by rules have to be in it along with the one that was edited.
    const auto fields = changes.first().at(1).value<QSet<QString>>();
    for (const char *field : {"qtgmcPreset", "qtgmcCPreset", "qtgmcTr2"})
        QVERIFY2(fields.contains(field), field);
    QCOMPARE(model.getInt("qtgmcTr2"), 3);
}

void TestFilterWidgetLogic::outputMatrixFollowsTheSizeWithTheFilterRules_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("matrix");
    QTest::addColumn<QString>("code");

    QTest::newRow("HD") << 1280 << 720 << "Rec.709" << "bt709";
    QTest::newRow("PAL") << 720 << 576 << "Rec.601" << "bt601";
}

// The size decides the matrix, and the matrix decides the output code, across two services. For
// 1280x720 this gives Rec.709 and bt709, for 720x576 Rec.601 and bt601.
void TestFilterWidgetLogic::outputMatrixFollowsTheSizeWithTheFilterRules()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, matrix);
    QFETCH(QString, code);

    // Both services as the program registers them: the filter rules take the
    // output code from "colorMatrixTo", which this service writes afterwards.
    FilterInternalLogicService::install();
    FilteringModel model(nullptr, true);
    model.setValue("useColorMatrix", true);
    // Sets the size of the opposite case first, so that both final writes are real changes and run
    // the rules even if the model started with the wanted size. The HD row goes from 720x576 to
    // 1280x720.
    model.setValue("outputWidth", width == 1280 ? 720 : 1280);
    model.setValue("outputHeight", height == 720 ? 576 : 720);
    model.setValue("outputWidth", width);
    model.setValue("outputHeight", height);
    // Both hooks are removed before the comparisons, because a failing QCOMPARE returns at once
    // and would leave them installed for the tests that follow.
    FilteringModel::installLogicService(FilteringModel::FilterService, nullptr);
    FilteringModel::installOutputFrameRateCalculator(nullptr);
    QCOMPARE(model.getString("colorMatrixTo"), matrix);
    QCOMPARE(model.getString("outputColorMatrix"), code);
    // The matrix is chosen automatically from the size, so the field is closed to the user
    // although useColorMatrix is on.
    QVERIFY(!model.isEnabled("colorMatrixTo"));
}

QTEST_MAIN(TestFilterWidgetLogic)
#include "tst_filterwidgetlogic.moc"
