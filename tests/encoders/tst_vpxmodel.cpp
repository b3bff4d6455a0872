/*
 * Checks the VP8Model on its own: its defaults, what its profiles store and load, which values it
 * takes from other models, and how a change to one field moves others. The rules behind such
 * changes sit in VP8InternalLogicService and normally run when a value is set on the model. Many
 * of them are tested from text rows, which list settings to apply and the fields to compare
 * afterwards. The bitrate ceiling tests call the service directly, because the field would refuse
 * the value first.
 */
#include "encoders/EncoderAreaTestSupport.h"

#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/vpx/VP8InternalLogicService.h"
#include "encoders/vpx/VP8Model.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace EncoderAreaTest;

namespace {
// These are positions in the shared mode table, so reordering that table changes what the tests
// below mean. Constant quality is offered for VP8 only and lossless for VP9 only.
const QString vpxTwoPass = vp8RateControlModes.at(0);
const QString average = vp8RateControlModes.at(3);
const QString quality = vp8RateControlModes.at(4);
const QString lossless = vp8RateControlModes.at(5);
} // namespace

class TestVpxModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes QtTest skip all the tests, so none of them runs without the
        // temporary folder.
        QVERIFY(m_dir.isValid());
        loadResources();
    }

    void freshModel()
    {
        VP8Model model;
        QCOMPARE(model.objectName(), QStringLiteral("VP8Model"));
        // A new field changes this count, and the loop below expects it to start enabled unless
        // its name is added to the exceptions.
        QCOMPARE(model.fieldNames().size(), 62);
        QCOMPARE(model.getString("encodingTyp"), vpxTwoPass);
        QCOMPARE(model.getElements("encodingTyp"), vp8RateControlModes);
        QCOMPARE(model.getString("tokenParts"), vp8TokenPartitions.at(1));
        QCOMPARE(model.getElements("codecChoice"), (QStringList{"VP8", "VP9"}));
        QCOMPARE(model.getString("codecChoice"), QStringLiteral("VP8"));
        QCOMPARE(model.getInt("cpuUsed"), 3);
        QCOMPARE(model.getMaximum("cpuUsed"), 16.0);
        QCOMPARE(model.getDouble("targetSize"), 700.0);
        QCOMPARE(model.getInt("maximumBitrate"), 15000);
        for (const QString &name : model.fieldNames()) {
            const bool disabled = name == "targetSize" || name == "stereoValue" || name == "adaptiveQuantization";
            QVERIFY2(model.isEnabled(name) != disabled, qPrintable(name));
        }
    }

    void vp9SupportDecidesTheCodecChoices()
    {
        VP8Model model;
        // The codec must be set before the mode, since lossless is not among the VP8 modes.
        // Withdrawing VP9 support then has to undo both.
        model.setValue("codecChoice", "VP9");
        model.setValue("encodingTyp", lossless);
        MessageRecorder log;
        model.setVP9Support(false);
        QVERIFY(log.contains(ENCODER, "setVP9Support: false"));
        QCOMPARE(model.getElements("codecChoice"), QStringList{"VP8"});
        // VP8 with the VP8 rules: no lossless mode, the token page.
        QCOMPARE(model.getString("codecChoice"), QStringLiteral("VP8"));
        QCOMPARE(model.getString("encodingTyp"), vpxTwoPass);
        QCOMPARE(model.getElements("encodingTyp"), VP8InternalLogicService::encodingModesFor("VP8"));
        // Page 0 belongs to VP8 and page 1 to VP9, as the rule rows show.
        QCOMPARE(model.getInt("tokenStack"), 0);
        model.setVP9Support(true);
        QCOMPARE(model.getElements("codecChoice"), (QStringList{"VP8", "VP9"}));
    }

    // The statistics file is a file the encode writes: profiles and defaults
    // files neither store nor set it.
    void profilesNeverChooseTheStatisticsFile()
    {
        VP8Model model;
        model.setValue("firstPassStatsFile", "/home/u/.profile");
        // The bitrate is the control: finding it in the text shows that settings were written, so
        // the missing statistics file means something.
        model.setValue("bitrate", 2000);
        const QString xml = xmlOf(model);
        QVERIFY(xml.contains("bitrate"));
        QVERIFY(!xml.contains("firstPassStatsFile"));
        QVERIFY(!xml.contains(".profile"));

        const QString path = m_dir.filePath("vp8.xml");
        // The file is written by hand because a saved profile would never contain this field. It
        // carries the current model version, and the load must still count as applied: the
        // unwanted entry is passed over and the bitrate is taken.
        QVERIFY(writeFile(path, profileFile("VP8Model", modelVersions.value("VP8Model"),
                                            {{"firstPassStatsFile", "/home/u/.bashrc"}, {"bitrate", "3000"}})));
        VP8Model loaded;
        QCOMPARE(loaded.fromXml(path, true, false), int(ModelXml::Applied));
        QCOMPARE(loaded.getInt("bitrate"), 3000);
        QCOMPARE(loaded.getString("firstPassStatsFile"), QString());
    }

    void followsOtherModels_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("width") << "outputWidth" << QVariant(720) << "videoWidth" << "720";
        QTest::newRow("height") << "outputHeight" << QVariant(576) << "videoHeight" << "576";
        QTest::newRow("frame rate") << "outputFramerate" << QVariant(23.976) << "videoFramerate" << "23.976";
        QTest::newRow("scan order") << "scanorder" << QVariant("top field first") << "video_scanorder"
                                    << "top field first";
        QTest::newRow("to interlaced") << "progressive2Interlaced" << QVariant(true) << "progressiveToInterlace"
                                       << "true";
        QTest::newRow("aspect ratio") << "outputPar" << QVariant("64:45") << "pixelAspectRatio" << "64:45";
        QTest::newRow("calculated bitrate") << "calculatedBitrate" << QVariant(2345) << "bitrate" << "2345";
        // The size starts at 700 and follows only a change of at least one step of 0.1. So 700.05
        // is ignored, while 700.1 and 700.2 are taken.
        QTest::newRow("size 0.05 away") << "calculatedFilesize" << QVariant(700.05) << "targetSize" << "700";
        QTest::newRow("size 0.2 away") << "calculatedFilesize" << QVariant(700.2) << "targetSize" << "700.2";
        QTest::newRow("size one step away") << "calculatedFilesize" << QVariant(700.1) << "targetSize" << "700.1";
        // A name the model does not follow leaves it alone; 48 is the width it starts with.
        QTest::newRow("other names") << "outputColorMatrix" << QVariant("bt709") << "videoWidth" << "48";
    }
    void followsOtherModels()
    {
        QFETCH(QString, sent);
        QFETCH(QVariant, value);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // Whichever model sends the name: only the names count.
        GenericModel other("SomeModel");
        // The value travels as text, so the model has to read numbers and switches from strings
        // such as 23.976 and true.
        other.addStringField(sent, value.toString());
        VP8Model model;
        QSignalSpy changed(&model, &VidraxModel::changed);
        model.update(&other, {sent});
        QCOMPARE(model.getString(field), expected);
        // The values 48 and 700 stand for rows in which nothing changes, and then no signal may be
        // sent. A new row that really changes a field to one of them would need another marker.
        QCOMPARE(changed.isEmpty(), expected == "48" || expected == "700");
    }

    // 0.3 - 0.2 falls a hair short of 0.1 in binary; it is still one step.
    void smallSizesOneStepApart()
    {
        VP8Model model;
        // The small start value is what makes the difference fall short. At 700 the same step
        // comes out slightly above 0.1, so the 700.1 row would pass even with a plain comparison.
        model.setValue("targetSize", 0.2);
        GenericModel calculator("CalculatorModel");
        calculator.addStringField("calculatedFilesize", "0.3");
        model.update(&calculator, {"calculatedFilesize"});
        QCOMPARE(model.getDouble("targetSize"), 0.3);
    }

    // One change as the tab makes it, and the model afterwards.
    void rules_data()
    {
        // Each row starts from a fresh model, applies "before", makes the one change and compares
        // just the fields named in "after". A suffix such as .enabled or .maximum addresses a
        // property of the field instead of its value.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("after");
        // VP9 does not offer constant quality, so the mode falls back to two passes. The
        // encodingStack page follows the mode: 0 for the bitrate modes, 1 for constant quality, 2
        // for lossless.
        QTest::newRow("VP9 leaves constant quality")
            << "encodingTyp=" + quality << "codecChoice=VP9"
            << "encodingTyp=" + vpxTwoPass
                   + "; tokenStack=1; encodingStack=0; frameParallel.enabled=true; adaptiveQuantization.enabled=true";
        // The same fallback in the other direction, which also disables the two settings that the
        // change to VP9 enabled.
        QTest::newRow("VP8 leaves lossless")
            << "codecChoice=VP9; encodingTyp=" + lossless << "codecChoice=VP8"
            << "encodingTyp=" + vpxTwoPass + "; tokenStack=0; frameParallel.enabled=false; "
                                          "adaptiveQuantization.enabled=false";
        QTest::newRow("average bitrate")
            << "" << "encodingTyp=" + average
            << "autoAltRef=false; autoAltRef.enabled=false; arnrMaxFrames.enabled=false; arnrStrength.enabled=false; "
               "preferBitrate=true; encodingStack=0; targetSizeMode=custom; bitrate.enabled=true; "
               "targetSize.enabled=false; laginFrames.enabled=false";
        // A named size had switched the preference to the target size and locked the bitrate.
        // Average bitrate needs the bitrate, so all of that has to be turned round.
        QTest::newRow("average from a named size")
            << "targetSizeMode=1 CD" << "encodingTyp=" + average
            << "targetSizeMode=custom; preferBitrate=true; preferTargetSize=false; bitrate.enabled=true; "
               "targetSize.enabled=false; preferTargetSize.enabled=false";
        QTest::newRow("constant quality")
            << "" << "encodingTyp=" + quality
            << "encodingStack=1; minSection.enabled=false; maxSection.enabled=false; biasCBRorVBR.enabled=false; "
               "minRate.enabled=false; maxRate.enabled=false; laginFrames.enabled=false; "
               "targetSizeMode.enabled=false; preferTargetSize.enabled=false";
        QTest::newRow("VP9 lossless")
            << "codecChoice=VP9" << "encodingTyp=" + lossless
            << "encodingStack=2; minSection.enabled=false; laginFrames.enabled=false; autoAltRef.enabled=false; "
               "targetSizeMode.enabled=false";
        // A named size fixes the number, 700 for one CD, so the size, the bitrate and both
        // preference switches are locked.
        QTest::newRow("named target size")
            << "" << "targetSizeMode=1 CD"
            << "preferTargetSize=true; preferBitrate=false; targetSize=700; bitrate.enabled=false; "
               "targetSize.enabled=false; preferTargetSize.enabled=false; preferBitrate.enabled=false";
        // With a custom size the number stays editable, and the other switch stays enabled so that
        // the user can go back to the bitrate.
        QTest::newRow("prefer target size")
            << "" << "preferTargetSize=true"
            << "preferBitrate=false; bitrate.enabled=false; targetSize.enabled=true; preferBitrate.enabled=true";
        // Value and maximum both drop to 0, which leaves nothing to choose.
        QTest::newRow("best deadline") << "" << "deadLine=best"
                                       << "cpuUsed=0; cpuUsed.maximum=0; cpuUsed.enabled=false";
        // Going back restores the value 3, but with a maximum of 5, not the 16 of a fresh model.
        QTest::newRow("good deadline again")
            << "deadLine=best" << "deadLine=good" << "cpuUsed=3; cpuUsed.maximum=5; cpuUsed.enabled=true";
        // Each quantizer limit bounds the other, so the minimum can never be set above the
        // maximum.
        QTest::newRow("minimum quantizer") << "" << "minRate=10" << "maxRate.minimum=10";
        QTest::newRow("maximum quantizer") << "" << "maxRate=50" << "minRate.maximum=50";
        QTest::newRow("no alternate reference") << "" << "autoAltRef=false"
                                                << "arnrMaxFrames.enabled=false; arnrStrength.enabled=false";
        // The switch is turned on first so that turning it off is a real change and the rule runs.
        QTest::newRow("no spatial resampling")
            << "spatialResampling=true" << "spatialResampling=false"
            << "maxUpResize.enabled=false; maxDownResize.enabled=false";
        QTest::newRow("stereo") << "" << "useStereo=true" << "stereoValue.enabled=true";
    }
    void rules()
    {
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(QString, after);
        VP8Model model;
        QStringList notTaken;
        ModelRuleRows::apply(model, before, notTaken);
        // A setup that was not fully accepted fails here, before it can show up as a misleading
        // difference.
        QCOMPARE(notTaken, QStringList());
        ModelRuleRows::apply(model, change, notTaken);
        const QStringList differences = ModelRuleRows::differences(model, after);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
    }

    void codecDecidesTheOfferedModes()
    {
        VP8Model model;
        model.setValue("codecChoice", "VP9");
        QCOMPARE(model.getElements("encodingTyp"), VP8InternalLogicService::encodingModesFor("VP9"));
        // Both directions are checked with the mode that the other codec lacks, so the test does
        // not rest on the service's own list alone.
        QVERIFY(!model.getElements("encodingTyp").contains(quality));
        QVERIFY(model.getElements("encodingTyp").contains(lossless));
        model.setValue("codecChoice", "VP8");
        QVERIFY(model.getElements("encodingTyp").contains(quality));
        QVERIFY(!model.getElements("encodingTyp").contains(lossless));
    }

    // The field refuses a bitrate above its maximum and runs no rule for it,
    // so the ceiling rule is seen with the value as it was asked for.
    void bitrateCeiling_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QString>("after");
        // The result is one below the bitrate the model holds, not the maximum: 2500 is asked for,
        // 1800 is held, 1799 comes out. The preference moves to the bitrate as well.
        QTest::newRow("bitrate above the maximum")
            << "bitrate.maximum=2000; bitrate=1800; preferTargetSize=true" << 2500
            << "bitrate=1799; preferBitrate=true; preferTargetSize=false";
        // The bitrate held is the default 1500, so it becomes 1499. A named size cannot stay
        // beside a preferred bitrate and turns into custom.
        QTest::newRow("bitrate above the maximum, named size")
            << "targetSizeMode=1 CD; bitrate.maximum=2000" << 2500
            << "bitrate=1499; preferBitrate=true; targetSizeMode=custom";
        // From 16 there is no lower value to step to, so the maximum of 20 is used instead.
        QTest::newRow("bitrate at the bottom drops to the maximum")
            << "bitrate=16; bitrate.maximum=20" << 30 << "bitrate=20";
    }
    void bitrateCeiling()
    {
        QFETCH(QString, before);
        QFETCH(int, asked);
        QFETCH(QString, after);
        VP8Model model;
        QStringList notTaken;
        ModelRuleRows::apply(model, before, notTaken);
        QCOMPARE(notTaken, QStringList());
        MessageRecorder log;
        // The model still holds its old bitrate while the service is told the requested one, which
        // is how the rule can compare the two.
        VP8InternalLogicService::instance()->handleFieldChange(&model, "bitrate", "value", asked);
        QCOMPARE(ModelRuleRows::differences(model, after), QStringList());
        // The message must name the bitrate asked for, not the adjusted one.
        QVERIFY(log.contains(ENCODER, QStringLiteral("a bitrate of %1kBit/s").arg(asked)));
    }

    void bitrateWarning()
    {
        VP8Model model;
        model.setMaximum("bitrate", 2000);
        model.setValue("bitrate", 1800);
        MessageRecorder log;
        VP8InternalLogicService::instance()->handleFieldChange(&model, "bitrate", "value", 2500);
        // The whole text is compared, line ends and markup included. Taking the entry with
        // value(0) gives an empty string when nothing was logged, so the comparison fails instead
        // of reading past the end of the list.
        QCOMPARE(log.containing(ENCODER, "Warning:").value(0),
                 QStringLiteral("<html><b>Warning:</b></html>\r\nCurrent setting would result in a bitrate of "
                                "2500kBit/s\r\nThis is above the current maximum of 2000kBit/s\r\n -> adjusting "
                                "bitrate to 1799"));
        // Within the maximum nothing is reported.
        log.clear();
        // This goes through the model as usual, since 1900 is within the maximum of 2000 and the
        // field accepts it.
        model.setValue("bitrate", 1900);
        QVERIFY(!log.contains(ENCODER, "Warning:"));
    }

    // The stereo switch and the enabled state it gives the stereo mode are
    // announced together, in the one notice of the user's change.
    void stereoChangeIsAnnouncedWhole()
    {
        VP8Model model;
        QSignalSpy changed(&model, &VidraxModel::changed);
        model.setValue("useStereo", true);
        // One signal has to carry both fields; two signals would let a listener see the switch on
        // while the mode is still disabled.
        QCOMPARE(changed.size(), 1);
        // The second argument of the signal is the set of changed field names.
        const QSet<QString> fields = changed.first().at(1).value<QSet<QString>>();
        QVERIFY(fields.contains("useStereo"));
        QVERIFY(fields.contains("stereoValue"));
    }

private:
    QTemporaryDir m_dir;
};

// No widgets are used here, so the core application without a GUI is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestVpxModel)
#include "tst_vpxmodel.moc"
