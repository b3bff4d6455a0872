/*
 * Checks what presets and tunes do to the fields of an x265Model when x265ModelGuiMediator applies
 * them. A typical test builds a model, binds a mediator to it without a widget, moves the fields
 * away from their defaults, applies a preset or tune and compares the fields with a settings text.
 * A preset first puts the defaults back and then lays its own values on top, so a tune has to come
 * after it. The last test goes further: it turns the resulting model into a command line and runs
 * x265 with it.
 */
#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x265/X265CommandLine.h"
#include "encoders/x265/x265Model.h"
#include "encoders/x265/x265ModelGuiMediator.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"
#include "tests/encoders/X265TestRuns.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace X265TestRuns;

namespace {

// Settings far from every preset, so that a preset's defaults show.
const QString awayFromDefaults = QStringLiteral(
    "frameThreads=3; threads=5; wavefrontPP=false; maxCuSize=16x16; bframes=2; bframeBoost=7; bAdapt=fast; "
    "lookahead=99; constrainedIntraPrediction=true; intraSmoothing=false; motionEstimation=umh; "
    "subMe=6: rate distortion optimization on I-/P-frames; meRange=100; maxMerge=5; weigthedP=false; "
    "earlySkip=true; fastCbf=true; rectMoPart=false; rateDo=5: no info available; rdoSignBithide=false; "
    "transformSkip=true; fastTransformSkip=false; references=9; loopFilter=false; saoLcuBounds=non-deblocked "
    "pixels are used; chromaCbOffset=2; chromaCrOffset=-2; rdPenality=maximum; gopMin=10; gopMax=300; "
    "encodingTyp=constant rate factor (1-pass); adaptiveQuantizationMode=auto; adaptiveQuantizationStrength=2; "
    "cuTree=false");

// These equal the values of a fresh x265Model, which the model test lists in its field table, so a
// changed default has to be changed in both places. The rate mode, encodingTyp, is left out, so no
// comparison with this text says anything about it.
const QString defaultValues = QStringLiteral(
    "videoInputDepth=8-bit; frameThreads=0; threads=0; wavefrontPP=true; maxCuSize=64x64; maxTuDepthIntra=1; "
    "maxTuDepthInter=1; opengop=true; bframes=4; bframeBoost=0; bAdapt=trellis; bPyramid=true; lookahead=20; "
    "constrainedIntraPrediction=false; intraSmoothing=true; motionEstimation=hex; "
    "subMe=2: satd + 2pass quarterpixel; meRange=57; maxMerge=2; weigthedP=true; earlySkip=false; fastCbf=false; "
    "rectMoPart=true; asynMoPart=true; rateDo=3: no info available; rdoSignBithide=true; transformSkip=false; "
    "fastTransformSkip=true; references=3; loopFilter=true; saoLoopFilter=true; "
    "saoLcuBounds=right/bottom boundary areas skipped; saoLcuopt=SAO LCU-based optimization; "
    "adaptiveQuantizationMode=none; adaptiveQuantizationStrength=1; chromaCbOffset=0; chromaCrOffset=0; "
    "rdPenality=disabled; gopMin=0; gopMax=250; cuTree=true");

// Gives an empty text when the named fields hold the expected values, and otherwise one difference
// per line, ready to be the failure message. A row can name just the fields it is about.
QString mediatorDifferences(const VidraxModel &model, const QString &expected)
{
    return ModelRuleRows::differences(model, expected).join('\n');
}

} // namespace

class TestX265Mediator : public QObject
{
    Q_OBJECT

private slots:
    void noPresetChangesNothing()
    {
        // x265Presets is not set here or in the settings text, so the mediator finds the model's
        // default, none.
        x265Model model;
        x265ModelGuiMediator mediator(nullptr, &model);
        QStringList notTaken;
        ModelRuleRows::apply(model, awayFromDefaults, notTaken);
        // A setting the model refused would otherwise show up below as if the preset had changed
        // it.
        QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join('\n')));
        // The recorder starts only now, so that messages caused by the settings above do not get
        // into the exact comparison at the end.
        MessageRecorder messages;
        mediator.applySelectedPreset();
        QVERIFY2(mediatorDifferences(model, awayFromDefaults).isEmpty(), qPrintable(mediatorDifferences(model, awayFromDefaults)));
        QCOMPARE(messages.texts(ENCODER), QStringList{"adjusting to preset"});
    }

    void mediumRestoresTheDefaults()
    {
        x265Model model;
        x265ModelGuiMediator mediator(nullptr, &model);
        QStringList notTaken;
        ModelRuleRows::apply(model, awayFromDefaults, notTaken);
        // This test goes through the model's field, which applySelectedPreset reads, whereas
        // presets() hands the name straight to applyPreset.
        model.setValue("x265Presets", QStringLiteral("medium"));
        mediator.applySelectedPreset();
        QVERIFY2(mediatorDifferences(model, defaultValues).isEmpty(), qPrintable(mediatorDifferences(model, defaultValues)));
    }

    void presets_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("expected");
        // The rows list a preset's own values together with some it leaves at the default. For
        // fast, references has to go from 9 back to the default 3, while lookahead goes from 99 to
        // the preset's own 15.
        QTest::newRow("ultrafast")
            << "ultrafast"
            << "lookahead=10; maxCuSize=32x32; meRange=25; bAdapt=none; subMe=0: fullpel motion estimation only; "
               "motionEstimation=dia; rectMoPart=false; asynMoPart=false; earlySkip=true; saoLoopFilter=false; "
               "rdoSignBithide=false; weigthedP=true; references=1; adaptiveQuantizationStrength=0; cuTree=false";
        QTest::newRow("superfast") << "superfast" << "meRange=44; subMe=1: sad + 1pass quarterpixel; weigthedP=false";
        QTest::newRow("fast") << "fast" << "lookahead=15; rectMoPart=false; bAdapt=trellis; references=3";
        QTest::newRow("slow") << "slow"
                              << "lookahead=25; rateDo=4: no info available; maxMerge=3; motionEstimation=star";
        QTest::newRow("veryslow") << "veryslow"
                                  << "bframes=8; maxTuDepthIntra=3; maxTuDepthInter=3; references=5; "
                                     "subMe=4: always quarterpixel";
        // The TU depths stay at most 3: the fields refuse 4.
        QTest::newRow("placebo") << "placebo"
                                 << "meRange=92; maxTuDepthIntra=1; maxTuDepthInter=1; transformSkip=true; "
                                    "subMe=5: quarterpixel + bidirectional motion estimation";
        // With a name that matches no preset, the defaults are still put back and nothing is laid
        // on top. This row therefore shows the first half of applyPreset on its own.
        QTest::newRow("unknown name: the defaults only") << "turbo" << defaultValues;
    }
    void presets()
    {
        QFETCH(QString, preset);
        QFETCH(QString, expected);
        x265Model model;
        x265ModelGuiMediator mediator(nullptr, &model);
        QStringList notTaken;
        ModelRuleRows::apply(model, awayFromDefaults, notTaken);
        // Passing the name directly lets a row use one that the x265Presets list does not have to
        // offer.
        mediator.applyPreset(preset);
        QVERIFY2(mediatorDifferences(model, expected).isEmpty(), qPrintable(mediatorDifferences(model, expected)));
    }

    void tunes_data()
    {
        QTest::addColumn<QString>("tune");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zerolatency: the lookahead keeps its minimum") << "zerolatency" << "bframes=0; lookahead=20";
        QTest::newRow("ssim") << "ssim" << "adaptiveQuantizationMode=normal";
        QTest::newRow("psnr") << "psnr" << "adaptiveQuantizationMode=none";
        // The test starts with the mode auto, which is neither what ssim nor what psnr sets.
        // Finding auto and the default 4 B-frames afterwards shows that the tune none touches
        // neither field.
        QTest::newRow("none") << "none" << "bframes=4; adaptiveQuantizationMode=auto";
    }
    void tunes()
    {
        QFETCH(QString, tune);
        QFETCH(QString, expected);
        x265Model model;
        x265ModelGuiMediator mediator(nullptr, &model);
        QStringList notTaken;
        // In the default constant quantizer mode adaptiveQuantizationMode is disabled, so the
        // start state switches to constant rate factor as well.
        ModelRuleRows::apply(model, "encodingTyp=constant rate factor (1-pass); adaptiveQuantizationMode=auto",
                             notTaken);
        model.setValue("x265Tune", tune);
        mediator.applySelectedTune();
        QVERIFY2(mediatorDifferences(model, expected).isEmpty(), qPrintable(mediatorDifferences(model, expected)));
    }

    void presetAfterTuneUndoesIt()
    {
        x265Model model;
        x265ModelGuiMediator mediator(nullptr, &model);
        model.setValue("encodingTyp", QStringLiteral("constant rate factor (1-pass)"));
        // The ssim tune sets the mode to normal, and the defaults that ultrafast puts back turn it
        // into none. Calling the two the other way round would keep the tune's value, which is the
        // order the encoding test below uses.
        mediator.applyTune("ssim");
        mediator.applyPreset("ultrafast");
        QCOMPARE(model.getString("adaptiveQuantizationMode"), QString("none"));
    }

    // Every preset, in every rate mode, applied to a model of the clip, gives
    // a call the installed x265 runs; the shortened call names the preset
    // x265 knows where the fields match its fragments.
    void presetCallsRunWithX265_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("tune");
        const QStringList modes{"constant quantizer (1-pass)", "constant rate factor (1-pass)",
                                "average bitrate (1-pass)"};
        int row = 0;
        // The first entry of encoderPresets is left out. Each remaining preset gets one row.
        for (const QString &preset : encoderPresets.mid(1)) {
            // Modes repeat after three rows and tunes after four, so a pair comes back only after
            // twelve. Row 0 is constant quantizer with none, row 3 constant quantizer with psnr,
            // and row 4 constant rate factor with none.
            const QString mode = modes.at(row % modes.size());
            const QString tune = QStringList{"none", "ssim", "zerolatency", "psnr"}.at(row % 4);
            QTest::addRow("%s, %s, tune %s", qPrintable(preset), qPrintable(mode), qPrintable(tune))
                << preset << mode << tune;
            ++row;
        }
    }
    void presetCallsRunWithX265()
    {
        QFETCH(QString, preset);
        QFETCH(QString, mode);
        QFETCH(QString, tune);
        x265Model model;
        x265ModelGuiMediator mediator(nullptr, &model);
        // The bit rate of 200 is given in all three modes, though it matters for the average
        // bitrate rows.
        setUp(model, "encodingTyp=" + mode + "; bitrate=200");
        mediator.applyPreset(preset);
        mediator.applyTune(tune);
        // The directory is deleted with its contents when this object goes out of scope, so it has
        // to outlive the encode below.
        QTemporaryDir dir;
        const QStringList lines = generateX265CommandLine(&model, dir.filePath("out.mkv"), dir.path(), false);
        // The modes used here are all 1-pass, so exactly one call is expected. The check also
        // guards the first() that follows, which must not be used on an empty list.
        QCOMPARE(lines.size(), 1);
        const Encode run = encode(CommandText::splitArguments(lines.first()), QStringLiteral("yuv420p"));
        QVERIFY2(run.ok, qPrintable(run.report));
    }
};

// The guiless main creates no widget application, which is enough because the mediator gets a null
// widget.
QTEST_GUILESS_MAIN(TestX265Mediator)
#include "tst_x265mediator.moc"
