/*
 * Checks that one change to an x265Model brings its dependent settings along: enabled states,
 * choice lists, limits, and the minimum profile, tier and level. A table slot supplies rows of
 * text, and the matching test replays each row on a new model: starting settings, then the change,
 * then the comparison with the expected state. Two further tests set the model directly, one to
 * count change signals and one to see how unfamiliar mode texts are handled. No widget takes part.
 */
#include "core/messaging/Messaging.h"
#include "encoders/x265/x265Model.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QSignalSpy>
#include <QtTest>

// Each row: settings before, one change as the tab makes it, the settings
// that must hold afterwards.
class TestX265Rules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before rules() because of the _data suffix, then runs rules() once per
    // row. Rows share no model, so a row that needs a certain starting point has to bring it about
    // in its first column.
    void rules_data()
    {
        // Settings are separated by semicolons. A bare name stands for the field's value, a suffix
        // such as .enabled, .elements, .minimum or .maximum for another property of it, and ###
        // parts the entries of a list.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after");

        // rate control
        QTest::newRow("quantizer mode")
            << "encodingTyp=constant rate factor (1-pass); videoWidth=1920; videoHeight=1080; bitrate=1500"
            << "encodingTyp=constant quantizer (1-pass)"
            << "bitrate.enabled=false; rateFactor.enabled=false; quantizer.enabled=true; encodeModeStack=0; "
               "adaptiveQuantizationMode.enabled=false; minLevel=4.0; minTier=Main; minProfile=Main";
        QTest::newRow("average bitrate mode") << "" << "encodingTyp=average bitrate (1-pass)"
            << "bitrate.enabled=true; quantizer.enabled=false; encodeModeStack=1; adaptiveQuantizationMode.enabled=true";
        QTest::newRow("rate factor mode") << "" << "encodingTyp=constant rate factor (1-pass)"
            << "rateFactor.enabled=true; quantizer.enabled=false; encodeModeStack=2";
        // minimum profile, tier and level
        QTest::newRow("bit rate raises the level")
            << "videoWidth=1920; videoHeight=1080; videoFramerate=25; hevcTier=Main" << "bitrate=25000"
            << "minLevel=5.0; minTier=Main; minProfile=Main";
        // The same 25000 at 1920x1080 and 25 frames needs level 5.0 in the Main tier but 4.0 in
        // High, which allows more bit rate at a level. The two rows also trigger the calculation
        // from different fields.
        QTest::newRow("High tier lowers the level")
            << "videoWidth=1920; videoHeight=1080; videoFramerate=25; bitrate=25000" << "hevcTier=High"
            << "minLevel=4.0; minTier=High";
        // Level 4 allows 66846720 luma samples a second. 32 frames of 1920x1080 make 66355200 and
        // fit; 32.5 would make 67392000 and not fit, so 4.0 holds because the fraction is dropped.
        QTest::newRow("frame rate counts whole frames")
            << "videoWidth=1920; videoHeight=1080; bitrate=1000" << "videoFramerate=32.5"
            << "minLevel=4.0";
        QTest::newRow("10-bit input: Main 10, high precision only")
            << "videoWidth=640" << "videoInputDepth=10-bit"
            << "minProfile=Main 10; internalBitDepth=16-bit; internalBitDepth.elements=16-bit; "
               "internalBitDepth.enabled=false";
        // Starts at 12-bit so that the list has to grow back to two entries and the field has to
        // become enabled again.
        QTest::newRow("back to 8-bit") << "videoInputDepth=12-bit" << "videoInputDepth=8-bit"
            << "internalBitDepth.elements=8-bit ### 16-bit; internalBitDepth.enabled=true; minProfile=Main";
        // coding tree
        QTest::newRow("width 48 offers every CTU") << "videoWidth=1920" << "videoWidth=48"
            << "maxCuSize.elements=16x16 ### 32x32 ### 64x64";
        // The list does not simply grow with the width: 48 offers all three sizes, 100 and 200
        // just 16x16, 300 adds 32x32 and 1920 also 64x64. The selected value must follow the
        // shortened list.
        QTest::newRow("width 100 offers the smallest CTU") << "" << "videoWidth=100"
            << "maxCuSize.elements=16x16; maxCuSize=16x16";
        QTest::newRow("width 200") << "" << "videoWidth=200" << "maxCuSize.elements=16x16";
        QTest::newRow("width 300") << "" << "videoWidth=300" << "maxCuSize.elements=16x16 ### 32x32";
        QTest::newRow("width 1920") << "" << "videoWidth=1920" << "maxCuSize.elements=16x16 ### 32x32 ### 64x64";
        // The stored intra depth of 3 lies above the new maximum, so it has to come down to 2
        // together with the limit.
        QTest::newRow("32x32 CTU limits the TU depths") << "maxTuDepthIntra=3" << "maxCuSize=32x32"
            << "maxTuDepthIntra.maximum=2; maxTuDepthInter.maximum=2; maxTuDepthIntra=2";
        // B-frames
        QTest::newRow("two B-frames with trellis") << "bframes=4" << "bframes=2" << "bPyramid.enabled=true";
        // With two B-frames the pyramid depends on the decision method: enabled with trellis,
        // disabled with fast. With four it stays enabled even for none, while the lookahead is
        // disabled there.
        QTest::newRow("two B-frames, fast decision") << "bframes=2" << "bAdapt=fast"
            << "bPyramid.enabled=false; lookahead.enabled=true";
        QTest::newRow("four B-frames, any decision") << "bAdapt=none" << "bframes=4"
            << "bPyramid.enabled=true; lookahead.enabled=false";
        QTest::newRow("GOP of one frame") << "videoWidth=640" << "gopMax=1"
            << "bframes.enabled=false; advancedBFrameSettings.enabled=false; minProfile=Main";
        // Raising the minimum to 100 must also lift the stored maximum of 50, or the range would
        // be inverted.
        QTest::newRow("GOP minimum bounds the maximum") << "gopMax=50" << "gopMin=100"
            << "gopMax.minimum=100; gopMax=100";
        // partitions and intra
        QTest::newRow("no rectangular partitions") << "" << "rectMoPart=false" << "asynMoPart.enabled=false";
        QTest::newRow("transform skip") << "" << "transformSkip=true" << "fastTransformSkip.enabled=true";
        QTest::newRow("no adaptive quantisation")
            << "encodingTyp=constant rate factor (1-pass); adaptiveQuantizationMode=normal"
            << "adaptiveQuantizationMode=none"
            << "adaptiveQuantizationStrength.enabled=false; cuTree.enabled=false";
        // level and tier choice
        QTest::newRow("level 3.1 leaves Main") << "" << "hevcLevel=3.1" << "hevcTier.elements=Main; hevcTier=Main";
        // Level 3.1 has removed High from the list beforehand, so this row shows that the entry
        // returns.
        QTest::newRow("level 4.0 offers both") << "hevcLevel=3.1" << "hevcLevel=4.0"
            << "hevcTier.elements=High ### Main";
        QTest::newRow("unrestricted offers both") << "hevcLevel=3.1" << "hevcLevel=unrestricted"
            << "hevcTier.elements=High ### Main";
        // loop filters
        QTest::newRow("one frame thread offers both SAO optimisations") << "" << "frameThreads=1"
            << "saoLcuopt.elements=SAO picture-based optimization ### SAO LCU-based optimization";
        QTest::newRow("two frame threads") << "frameThreads=1" << "frameThreads=2"
            << "saoLcuopt.elements=SAO LCU-based optimization";
        QTest::newRow("loop filter off") << "" << "loopFilter=false"
            << "saoLoopFilter.enabled=false; saoLcuBounds.enabled=false; saoLcuopt.enabled=false";
        // The SAO switch itself stays enabled, otherwise it could not be turned on again; its
        // dependent field is disabled.
        QTest::newRow("SAO off") << "" << "saoLoopFilter=false"
            << "saoLoopFilter.enabled=true; saoLcuBounds.enabled=false";
        // medium restrictions
        QTest::newRow("medium limits on") << "" << "mediumCompatibility=true"
            << "vbvMaxBitrate.enabled=false; vbvMaxBuffer.enabled=false; mediumVBV.enabled=true; "
               "mediumVBV.elements=unrestricted ### BD 25/50 - x2 ### BD 25/50 - x1 ### DVD/BD (5/9) ### CD; "
               "vbvMaxBitrate=0; vbvMaxBuffer=0";
        // Leaving the mode removes the unrestricted entry again, and both limits go from 0 to
        // 40000 and 30000.
        QTest::newRow("medium limits off") << "mediumCompatibility=true" << "mediumCompatibility=false"
            << "vbvMaxBitrate.enabled=true; mediumVBV.enabled=false; "
               "mediumVBV.elements=BD 25/50 - x2 ### BD 25/50 - x1 ### DVD/BD (5/9) ### CD; "
               "vbvMaxBitrate=40000; vbvMaxBuffer=30000";
        QTest::newRow("CD") << "mediumCompatibility=true" << "mediumVBV=CD" << "vbvMaxBitrate=16000; vbvMaxBuffer=16000";
        QTest::newRow("DVD") << "mediumCompatibility=true" << "mediumVBV=DVD/BD (5/9)"
            << "vbvMaxBitrate=24000; vbvMaxBuffer=24000";
    }
    void rules()
    {
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(QString, after);
        x265Model model;
        QStringList notTaken;
        ModelRuleRows::apply(model, before, notTaken);
        QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join('\n')));
        // Applied separately from the starting settings, so the rules react to this change on a
        // model that is already settled. The list of refused settings is still empty here, since
        // the check before it ends the test otherwise.
        ModelRuleRows::apply(model, change, notTaken);
        QVERIFY2(notTaken.isEmpty(), qPrintable(notTaken.join('\n')));
        const QStringList differences = ModelRuleRows::differences(model, after);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    }

    // One user action, one notice, whatever the rules changed meanwhile.
    void oneChangeSignalPerAction()
    {
        x265Model model;
        QSignalSpy changed(&model, &VidraxModel::changed);
        model.setValue("encodingTyp", QStringLiteral("average bitrate (1-pass)"));
        // This check also protects the next line: a failed QCOMPARE leaves the function, so
        // first() is not called on an empty list.
        QCOMPARE(changed.count(), 1);
        // The second signal argument carries the names of the changed fields. The three looked for
        // were not set by the caller; the rules changed them in response to the mode.
        const auto names = changed.first().at(1).value<QSet<QString>>();
        QVERIFY(names.contains("bitrate") && names.contains("encodeModeStack") && names.contains("minLevel"));
    }

    // The mode is matched by containment, the way the rule reads the text.
    void modeFoundByContainment()
    {
        x265Model model;
        // The short text "bitrate" is not a full mode name, yet it must select the average bitrate
        // page, number 1.
        model.setElements("encodingTyp", QStringList{"xyz", "bitrate"});
        MessageRecorder messages;
        model.setValue("encodingTyp", QStringLiteral("bitrate"));
        QCOMPARE(model.getInt("encodeModeStack"), 1);
        QVERIFY(model.isEnabled("bitrate"));
        // A text that matches no mode is reported as an error and leaves the page at 1 from the
        // step before.
        model.setValue("encodingTyp", QStringLiteral("xyz"));
        QVERIFY(messages.contains(ERROR, "Unknown mode 'xyz' in x265"));
        QCOMPARE(model.getInt("encodeModeStack"), 1);
    }
};

// Runs with a QCoreApplication, so tests added here must not create widgets.
QTEST_GUILESS_MAIN(TestX265Rules)
#include "tst_x265rules.moc"
