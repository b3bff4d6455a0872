/*
 * Checks how XvidModel behaves without any window: its starting values, what it stores in a
 * profile, what it takes over from other models and how one changed field moves the rest. Most
 * tests are tables in which a row names a starting state, one event and the fields expected
 * afterwards, written as "field=value" texts that ModelRuleRows applies and compares. Each row
 * works on a fresh model. The resource tables are loaded once at the start, and one temporary
 * folder serves the whole class.
 */
#include "encoders/EncoderAreaTestSupport.h"

#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/xvid/XvidInternalLogicService.h"
#include "encoders/xvid/XvidModel.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace EncoderAreaTest;

namespace {
// Taken from the vocabulary by index, so the rows below stay right when the wording of a mode
// changes.
const QString xvidAverage = xvidRateControlModes.at(3);
const QString constant = xvidRateControlModes.at(4);
} // namespace

class TestXvidModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of all other slots. When a check fails here, Qt Test does not go on to the
    // tests, which would otherwise fail for want of a folder or tables.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        loadResources();
    }

    void freshModel()
    {
        XvidModel model;
        QCOMPARE(model.objectName(), QStringLiteral("xvidModel"));
        // A field added or dropped changes this number, a reminder that the list of disabled
        // fields below and the profile rules may need a look as well.
        QCOMPARE(model.fieldNames().size(), 80);
        // What a fresh model switches off: the profile and the three VBV values wait for
        // respectVBV, the size for a size-driven encode and the matrix file for the custom
        // quantizer type.
        const QSet<QString> disabled{"ProfileLevel", "vbvMaxBuffer", "vbvMaxBitrate", "vbvPeak", "targetSize",
                                     "customQuantizerMatrix"};
        // "Unequal" works in both directions: an enabled field must be missing from the set and a
        // disabled one must be in it, so each slip is reported with the field's name.
        for (const QString &name : model.fieldNames())
            QVERIFY2(model.isEnabled(name) != disabled.contains(name), qPrintable(name));
        QCOMPARE(model.getString("ProfileLevel"), QStringLiteral("unrestricted"));
        // All three are 0 while no profile limits the stream.
        QCOMPARE(model.getInt("vbvMaxBuffer") + model.getInt("vbvMaxBitrate") + model.getInt("vbvPeak"), 0);
        QCOMPARE(model.getDouble("targetSize"), 700.0);
        QCOMPARE(model.getString("resolutionRestriction"), QStringLiteral("8196x8196"));
        QCOMPARE(model.getString("fullPixelPrecision"), QStringLiteral("Ultra High"));
        QCOMPARE(model.getString("VHQ"), QStringLiteral("Limited Search"));
        // Just two types at first. "misc" joins them once the rules for a rate control mode have
        // run, as the rows further down show.
        QCOMPARE(model.getElements("zoneType"), (QStringList{"fixed quantizer", "bitrate modifier"}));
    }

    // Files an encode writes are never chosen by a profile or defaults file;
    // the input's own state is not stored either.
    void profilesKeepPathsOut()
    {
        XvidModel model;
        model.setValue("statsFile", "/home/u/.profile");
        model.setValue("hintedMeFile", "/home/u/.bashrc");
        // An ordinary field as a control: without it, a profile that stored nothing whatsoever
        // would pass the two checks for missing paths.
        model.setValue("keyBoost", 20);
        QString xml = xmlOf(model);
        QVERIFY(xml.contains("keyBoost"));
        QVERIFY(!xml.contains("statsFile"));
        QVERIFY(!xml.contains("hintedMeFile"));

        const QString path = m_dir.filePath("xvid.xml");
        // Saving leaves the paths out, so a file that has them must be written by hand. It carries
        // the current model version, which keeps the version from being what decides the result.
        QVERIFY(writeFile(path, profileFile("xvidModel", modelVersions.value("xvidModel"),
                                            {{"statsFile", "/home/u/.bashrc"},
                                             {"hintedMeFile", "/home/u/.bashrc"},
                                             {"keyBoost", "30"}})));
        XvidModel loaded;
        // The profile counts as applied although two of its fields are passed over: unwanted paths
        // are ignored and do not make the file fail.
        QCOMPARE(loaded.fromXml(path, true, false), int(ModelXml::Applied));
        QCOMPARE(loaded.getInt("keyBoost"), 30);
        QCOMPARE(loaded.getString("statsFile"), QString());
        QCOMPARE(loaded.getString("hintedMeFile"), QString());
    }

    void followsOtherModels_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The sender's field name and the receiving one differ, so each row also pins the mapping
        // between the two.
        QTest::newRow("width") << "outputWidth" << QVariant(720) << "videoWidth" << "720";
        QTest::newRow("frame rate") << "outputFramerate" << QVariant(29.97) << "videoFramerate" << "29.97";
        QTest::newRow("aspect ratio") << "outputPar" << QVariant("16:11") << "pixelAspectRatio" << "16:11";
        QTest::newRow("calculated bitrate") << "calculatedBitrate" << QVariant(999) << "bitrate" << "999";
        // Sizes move in steps of 0.1. A difference of 0.05 is below one step and leaves 700 alone,
        // which keeps rounding in the calculator from changing the field.
        QTest::newRow("size 0.05 away") << "calculatedFilesize" << QVariant(700.05) << "targetSize" << "700";
        QTest::newRow("size 0.2 away") << "calculatedFilesize" << QVariant(700.2) << "targetSize" << "700.2";
        // The edge of that rule: a full step does count. Neither 700.1 nor 0.1 has an exact binary
        // form, so the comparison has to cope with a distance that is not quite 0.1.
        QTest::newRow("size one step away") << "calculatedFilesize" << QVariant(700.1) << "targetSize" << "700.1";
    }
    void followsOtherModels()
    {
        QFETCH(QString, sent);
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // The generic model stands in for the main tab by its object name and offers just the one
        // field, as text, so converting to the target's type is up to the receiver.
        GenericModel other("MainTabModel");
        other.addStringField(sent, value.toString());
        XvidModel model;
        model.update(&other, {sent});
        QCOMPARE(model.getString(field), expected);
    }

    void adjustsToTheFilteringModel()
    {
        // Unlike an update for single named fields, adjusting reads everything of interest from
        // the other model in one go.
        GenericModel filtering("FilteringModel");
        // Three of the names change on the way: scanorder becomes video_scanorder,
        // progressive2Interlaced becomes progressiveToInterlace and outputPar becomes
        // pixelAspectRatio.
        filtering.addStringField("scanorder", "top field first");
        filtering.addBoolField("progressive2Interlaced", true);
        filtering.addStringField("outputPar", "64:45");
        filtering.addStringField("outputWidth", "704");
        filtering.addStringField("outputHeight", "576");
        filtering.addStringField("outputFramerate", "25");
        XvidModel model;
        model.adjustToModel(&filtering);
        QCOMPARE(ModelRuleRows::differences(model, "video_scanorder=top field first; progressiveToInterlace=true; "
                                                   "pixelAspectRatio=64:45; videoWidth=704; videoHeight=576; "
                                                   "videoFramerate=25"),
                 QStringList());
    }

    void adjustsToTheCalculator_data()
    {
        QTest::addColumn<QString>("targetSizeMode");
        QTest::addColumn<double>("targetSize");
        QTest::newRow("custom") << "custom" << 512.5;
        // The calculator offers 512.5 here too, but a named size is the user's fixed choice and
        // its 700 has to stay.
        QTest::newRow("a named size keeps its size") << "1 CD" << 700.0;
    }
    void adjustsToTheCalculator()
    {
        QFETCH(QString, targetSizeMode);
        QFETCH(double, targetSize);
        GenericModel calculator("CalculatorModel");
        calculator.addStringField("calculatedBitrate", "1234");
        calculator.addStringField("calculatedFilesize", "512.5");
        XvidModel model;
        model.setValue("targetSizeMode", targetSizeMode);
        // Created after the size mode was set, so the messages it holds come from the adjusting
        // alone.
        MessageRecorder log;
        model.adjustToModel(&calculator);
        // The bitrate is taken over in both rows; the size mode protects the size and nothing
        // else.
        QCOMPARE(model.getInt("bitrate"), 1234);
        QCOMPARE(model.getDouble("targetSize"), targetSize);
        // Checked both ways: the message must appear when the size was ignored and must be missing
        // when it was taken.
        QCOMPARE(log.contains(INTERNALS, "ignoring target size change since targetSizeMode isn't custom"),
                 targetSizeMode != "custom");
    }

    // One change as the tab makes it, and the model afterwards.
    void rules_data()
    {
        // A plain name in these texts means the field's value; endings such as .enabled, .maximum
        // and .elements address its other properties.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after");
        // The four tools are switched on beforehand to show that the profile turns them off and
        // locks them. The bitrate falls from 1500 to the new maximum of 64, which the VBV field
        // holds in bit/s as 64 * 1000 = 64000.
        QTest::newRow("respecting VBV starts at the lowest profile")
            << "quarterPixel=true; gmc=true; adaptiveQuantization=true; xvidInterlaced=true" << "respectVBV=true"
            << "ProfileLevel=Simple Profile Level 0; ProfileLevel.enabled=true; vbvMaxBuffer=163680; "
               "vbvMaxBitrate=64000; bitrate.maximum=64; bitrate=64; resolutionRestriction=176x144; maxBFrames=0; "
               "maxBFrames.enabled=false; quantizerType=H.263; quantizerType.elements=H.263; "
               "adaptiveQuantization=false; adaptiveQuantization.enabled=false; xvidInterlaced=false; "
               "xvidInterlaced.enabled=false; quarterPixel=false; quarterPixel.enabled=false; gmc=false; "
               "gmc.enabled=false; bframeRatio.enabled=false; minBQuant.enabled=false";
        // The limits are imposed first, so the row proves that they are lifted again and not
        // merely that they were never there.
        QTest::newRow("not respecting VBV")
            << "respectVBV=true" << "respectVBV=false"
            << "ProfileLevel=unrestricted; ProfileLevel.enabled=false; vbvMaxBuffer=0; vbvMaxBitrate=0; "
               "bitrate.maximum=245760; resolutionRestriction=8196x8196; maxBFrames.enabled=true; "
               "maxBFrames.maximum=16; quantizerType.elements=H.263 ### MPEG ### Custom; "
               "xvidInterlaced.enabled=true; gmc.enabled=true";
        // The peak may be at most three times the bitrate: 3 * 1400 * 1000 = 4200000. This profile
        // asks for more, so the peak is 0. The second B-frame is cut to the one allowed.
        QTest::newRow("Portable PAL: one B-frame, no interlacing, peak above three times the bitrate")
            << "bitrate=1400; respectVBV=true; ProfileLevel=Advanced Simple Profile Level 5; maxBFrames=2; "
               "xvidInterlaced=true"
            << "ProfileLevel=DivXNetworks Portable PAL"
            << "maxBFrames=1; maxBFrames.maximum=1; xvidInterlaced=false; xvidInterlaced.enabled=false; "
               "vbvPeak=0; vbvPeak.maximum=4200000; bitrate.maximum=4854; resolutionRestriction=352x288";
        // The counterpart to the row above: 3 * 3000 * 1000 = 9000000 leaves room for the
        // profile's peak of 8000000, so that value is entered.
        QTest::newRow("Home Theater PAL takes its peak")
            << "bitrate=3000; respectVBV=true; ProfileLevel=Advanced Simple Profile Level 5"
            << "ProfileLevel=DivXNetworks Home Theater PAL"
            << "vbvPeak=8000000; vbvPeak.maximum=9000000; xvidInterlaced.enabled=true; maxBFrames.maximum=1; "
               "quarterPixel.enabled=false";
        QTest::newRow("HDTV: two B-frames and interlacing")
            << "respectVBV=true; ProfileLevel=Advanced Simple Profile Level 5; maxBFrames=2"
            << "ProfileLevel=DivXNetworks HDTV"
            << "maxBFrames=2; maxBFrames.maximum=2; maxBFrames.enabled=true; xvidInterlaced.enabled=true; "
               "resolutionRestriction=1280x720";
        // The start is the lowest profile, so this row shows limits being widened: the maximum
        // bitrate climbs from 64 to 768, and MPEG and Custom return to the quantizer types.
        QTest::newRow("Advanced Simple level 3 is CIF")
            << "respectVBV=true" << "ProfileLevel=Advanced Simple Profile Level 3"
            << "resolutionRestriction=352x288; bitrate.maximum=768; maxBFrames.enabled=true; "
               "quantizerType.elements=H.263 ### MPEG ### Custom";
        QTest::newRow("Advanced Simple level 4 is twice as high")
            << "respectVBV=true" << "ProfileLevel=Advanced Simple Profile Level 4"
            << "resolutionRestriction=352x576; bitrate.maximum=3000; vbvMaxBuffer=1309440";
        // The custom type is no longer among the choices, so the field falls back to H.263, and
        // the matrix file is locked along with it.
        QTest::newRow("a simple profile takes the custom matrix away")
            << "quantizerType=Custom; customQuantizerMatrix=/m/a.cqm" << "respectVBV=true"
            << "quantizerType=H.263; customQuantizerMatrix.enabled=false";
        // Without a target bitrate there is nothing for VBV, quantizer limits, overflow control or
        // statistics to act on, and a zone that scales the bitrate loses its meaning, so that type
        // leaves the list.
        QTest::newRow("constant quantizer")
            << "adaptiveQuantization=true" << "encodingTyp=" + constant
            << "respectVBV=false; respectVBV.enabled=false; adaptiveQuantization=false; minIQuant.enabled=false; "
               "maxIQuant.enabled=false; minPQuant.enabled=false; maxPQuant.enabled=false; minBQuant.enabled=false; "
               "maxBQuant.enabled=false; zoneTab.enabled=false; encodeModeStack=0; ratecontrol.enabled=false; "
               "fast1stPass.enabled=false; overflow.enabled=false; statsFile.enabled=false; "
               "zoneType.elements=fixed quantizer ### misc";
        // A named size settles both the size and what drives the encode, so the two preference
        // fields are locked as well as the values.
        QTest::newRow("a named size")
            << "" << "targetSizeMode=1 CD"
            << "preferTargetSize=true; preferBitrate=false; targetSize=700; bitrate.enabled=false; "
               "targetSize.enabled=false; preferTargetSize.enabled=false; preferBitrate.enabled=false";
        // The locks come off, but the size still drives the encode from before, which is why the
        // bitrate stays disabled.
        QTest::newRow("back to a custom size")
            << "targetSizeMode=1 CD" << "targetSizeMode=custom"
            << "targetSize.enabled=true; preferTargetSize.enabled=true; preferBitrate.enabled=true; "
               "bitrate.enabled=false";
        // Starting from a preferred size shows the switch back: one pass cannot aim at a size
        // here, so the bitrate takes over and the size choice is locked.
        QTest::newRow("average bitrate")
            << "preferTargetSize=true" << "encodingTyp=" + xvidAverage
            << "preferBitrate=true; preferTargetSize.enabled=false; fast1stPass.enabled=false; "
               "discard1stPass.enabled=false; overflow.enabled=false; statsFile.enabled=false; ratecontrolStack=1; "
               "zoneType.elements=fixed quantizer ### bitrate modifier ### misc";
        // The same arithmetic without a profile: 2000 becomes 2000 * 1000 = 2000000 bit/s, and the
        // peak may reach three times that, 6000000.
        QTest::newRow("average bitrate in bit/s for the VBV")
            << "encodingTyp=" + xvidAverage << "bitrate=2000" << "vbvMaxBitrate=2000000; vbvPeak.maximum=6000000";
        // The field just changed wins: the maximum of 10 is pushed up to the new minimum of 20,
        // and it cannot be set lower from then on.
        QTest::newRow("minimum above the maximum") << "maxIQuant=10" << "minIQuant=20"
                                                   << "maxIQuant=20; maxIQuant.minimum=20";
        QTest::newRow("custom matrix") << "" << "quantizerType=Custom" << "customQuantizerMatrix.enabled=true";
        QTest::newRow("MPEG matrix") << "quantizerType=Custom" << "quantizerType=MPEG"
                                     << "customQuantizerMatrix.enabled=false";
        QTest::newRow("bitrate zones") << "" << "zoneType=bitrate modifier" << "zoneStack=1";
        // The dependent fields are locked, and the row makes no claim about their values.
        QTest::newRow("no B-frames")
            << "" << "maxBFrames=0"
            << "bframeRatio.enabled=false; bframeOffset.enabled=false; packedBitstream.enabled=false; "
               "minBQuant.enabled=false; maxBQuant.enabled=false";
    }
    void rules()
    {
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(QString, after);
        XvidModel model;
        QStringList notTaken;
        ModelRuleRows::apply(model, before, notTaken);
        // The starting state must be complete, otherwise the change would be judged against a
        // state the row does not describe.
        QCOMPARE(notTaken, QStringList());
        ModelRuleRows::apply(model, change, notTaken);
        // Compares the fields named in the row and no others, so a side effect on a further field
        // goes unnoticed unless a row lists it.
        const QStringList differences = ModelRuleRows::differences(model, after);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    }

    void limitsOfEveryProfile()
    {
        for (const QString &profile : xvidProfiles) {
            const XvidProfileLimits limits = XvidInternalLogicService::limitsOf(profile);
            // A profile added to the vocabulary without limits of its own fails here by name.
            QVERIFY2(!limits.resolution.isEmpty(), qPrintable(profile));
        }
        // An unknown name yields an empty resolution, and that is the sign the loop above relies
        // on to spot a profile without limits.
        QCOMPARE(XvidInternalLogicService::limitsOf("no profile").resolution, QString());
    }

private:
    // Lives as long as the test object and takes the profile written into it along when it goes.
    QTemporaryDir m_dir;
};

// The model and its logic need no widgets, so no GUI application is started.
QTEST_GUILESS_MAIN(TestXvidModel)
#include "tst_xvidmodel.moc"
