/*
 * Checks x265Model by itself: its fields with their kinds, defaults and enabled states, how it
 * follows other models, and how it filters the options a user adds. One text table drives both the
 * test of single fields and the test that no further field exists. Other models are played by
 * GenericModel objects, which hand over values either as a list of changed names through update()
 * or as a whole through adjustToModel(). The resource tables have to be loaded before the first
 * model is made, which initTestCase does.
 */
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x265/x265Model.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/ModelRuleRows.h"

#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// name | kind | default | enabled, in the model's order.
const char *const fieldTable[] = {
    "hevcProfile|ListField|Main|false",
    "hevcLevel|ListField|unrestricted|false",
    "hevcTier|ListField|High|false",
    "internalBitDepth|ListField|8-bit|true",
    "threads|RangeField|0|true",
    "frameThreads|RangeField|0|true",
    "videoInputDepth|ListField|8-bit|true",
    "videoWidth|Field|48|true",
    "videoHeight|Field|48|true",
    "videoFramerate|Field|25|true",
    "x265Presets|ListField|none|true",
    "x265Tune|ListField|none|true",
    "wavefrontPP|BoolField|true|true",
    "maxCuSize|ListField|64x64|true",
    "maxTuDepthIntra|RangeField|1|true",
    "maxTuDepthInter|RangeField|1|true",
    "motionEstimation|ListField|hex|true",
    "subMe|ListField|2: satd + 2pass quarterpixel|true",
    "meRange|RangeField|57|true",
    "rectMoPart|BoolField|true|true",
    "asynMoPart|BoolField|true|true",
    "maxMerge|RangeField|2|true",
    "earlySkip|BoolField|false|true",
    "fastCbf|BoolField|false|true",
    "rdPenality|ListField|disabled|true",
    "transformSkip|BoolField|false|true",
    "fastTransformSkip|BoolField|true|true",
    "intraSmoothing|BoolField|true|true",
    "constrainedIntraPrediction|BoolField|false|true",
    "opengop|BoolField|true|true",
    "gopMin|RangeField|0|true",
    "gopMax|RangeField|250|true",
    "lookahead|RangeField|20|true",
    "bframes|RangeField|4|true",
    "bframeBoost|RangeField|0|true",
    "bAdapt|ListField|trellis|true",
    "bPyramid|BoolField|true|true",
    "references|RangeField|3|true",
    "weigthedP|BoolField|true|true",
    "encodingTyp|ListField|constant quantizer (1-pass)|true",
    "bitrate|RangeField|1500|false",
    "rateFactor|DoubleRangeField|28|false",
    "quantizer|RangeField|32|true",
    "adaptiveQuantizationMode|ListField|none|false",
    "adaptiveQuantizationStrength|DoubleRangeField|1|false",
    "cuTree|BoolField|true|false",
    "chromaCbOffset|RangeField|0|true",
    "chromaCrOffset|RangeField|0|true",
    "rateDo|ListField|3: no info available|true",
    "rdoSignBithide|BoolField|true|true",
    "preferBitrate|BoolField|true|true",
    "preferTargetSize|BoolField|false|false",
    "targetSizeMode|ListField|custom|false",
    "targetSize|DoubleRangeField|700|false",
    "loopFilter|BoolField|true|true",
    "saoLoopFilter|BoolField|true|true",
    "saoLcuBounds|ListField|right/bottom boundary areas skipped|true",
    "saoLcuopt|ListField|SAO LCU-based optimization|true",
    "calculatePSNR|BoolField|true|true",
    "calculateSSIM|BoolField|false|true",
    "video_scanorder|ListField|progressive|true",
    "interlaced|BoolField|false|false",
    "outputColorSpace|ListField|i420|true",
    "progressiveToInterlace|BoolField|false|true",
    "pixelAspectRatio|Field|1:1|true",
    "outputParTyp|Field|manual|true",
    "cpuCount|RangeField|1|true",
    "main_output|Field||true",
    "main_defaultOutput|Field||true",
    "shortenX265CL|BoolField|true|true",
    "encodeModeStack|RangeField|0|true",
    "videoFramecount|RangeField|0|true",
    "advancedBFrameSettings|Field||true",
    "minTier|Field||false",
    "minProfile|Field||false",
    "minLevel|Field||false",
    "customCLAddition|Field||true",
    "useSceneCut|BoolField|true|true",
    "sceneCut|RangeField|40|true",
    "vbvMaxBuffer|RangeField|0|true",
    "vbvMaxBitrate|RangeField|0|true",
    "vbvInit|DoubleRangeField|0.9|true",
    "mediumCompatibility|BoolField|false|true",
    "mediumVBV|ListField|unrestricted|false",
};

// Reads the field through the same rule-row reader as the settings texts, so numbers and flags
// come back in the spelling the table uses, such as 0.9 or true.
QString valueText(const VidraxModel &model, const QString &field)
{
    return ModelRuleRows::actual(model, {field, QStringLiteral("value"), QString()});
}

} // namespace

class TestX265Model : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other tests and runs none of them if it fails.
    void initTestCase()
    {
        // Fills the shared tables, so modelVersions can be read only after it.
        loadResources();
        QCOMPARE(modelVersions.value("x265Model"), QString("140213"));
    }

    void fields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        for (const char *row : fieldTable) {
            // Empty parts are kept by split, so main_output with its empty default still has its
            // enabled flag at index 3. A default must not contain the separator itself.
            const QStringList parts = QString::fromLatin1(row).split('|');
            QTest::newRow(row) << parts.at(0) << parts.at(1) << parts.at(2) << (parts.at(3) == "true");
        }
    }
    void fields()
    {
        QFETCH(QString, field);
        QFETCH(QString, kind);
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        // Each row gets a new model, so the state compared is the one right after construction.
        x265Model model;
        // A failure ends the method here, before the calls below ask for a field that is not
        // there.
        QVERIFY2(model.hasField(field), qPrintable(field));
        QCOMPARE(model.getTyp(field), kind);
        QCOMPARE(valueText(model, field), value);
        QCOMPARE(model.isEnabled(field), enabled);
    }

    // fields() finds a table row without a field; this finds a field without a table row. Both
    // lists are sorted first, so a different order is not reported, but a name listed twice is.
    void holdsExactlyTheTableFields()
    {
        x265Model model;
        QStringList expected;
        for (const char *row : fieldTable)
            expected << QString::fromLatin1(row).section('|', 0, 0);
        QStringList names = model.fieldNames();
        names.sort();
        expected.sort();
        QCOMPARE(names, expected);
    }

    void listChoices()
    {
        x265Model model;
        // The list is copied before unrestricted is appended, so the shared hevcLevels table stays
        // as it was.
        QCOMPARE(model.getElements("hevcLevel"), QStringList(hevcLevels) << "unrestricted");
        QCOMPARE(model.getElements("targetSizeMode"), targetSizeNames);
        QCOMPARE(model.getElements("mediumVBV"), mediumRestrictions);
        QCOMPARE(model.getElements("subMe"), x265SubpixelModes);
        QCOMPARE(model.getElements("x265Presets"), encoderPresets);
        QCOMPARE(model.getMaximum("targetSize"), 419430400.0);
        QCOMPARE(model.getMaximum("bitrate"), 800000.0);
    }

    // ---- following other models ----

    void followsChangedFields_data()
    {
        // A row gives the sender's fields, the names reported as changed and the fields expected
        // in the x265Model. The names differ on the two sides: outputWidth arrives in videoWidth,
        // and forceOutputParValue in outputParTyp.
        QTest::addColumn<QString>("senderSettings");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("width and scan order")
            << "outputWidth=720; scanorder=top field first" << QStringList{"outputWidth", "scanorder"}
            << "videoWidth=720; video_scanorder=top field first";
        QTest::newRow("height, rate and frame count")
            << "outputHeight=576; outputFramerate=23.976; outputFramecount=1234"
            << QStringList{"outputHeight", "outputFramerate", "outputFramecount"}
            << "videoHeight=576; videoFramerate=23.976; videoFramecount=1234";
        QTest::newRow("aspect ratio and its kind")
            << "outputPar=64:45; forceOutputParValue=MPEG-4; progressive2Interlaced=true"
            << QStringList{"outputPar", "forceOutputParValue", "progressive2Interlaced"}
            << "pixelAspectRatio=64:45; outputParTyp=MPEG-4; progressiveToInterlace=true";
        QTest::newRow("output folders") << "outputDir=/o; defaultOutputPath=/d"
                                        << QStringList{"outputDir", "defaultOutputPath"}
                                        << "main_output=/o; main_defaultOutput=/d";
        QTest::newRow("calculated bitrate") << "calculatedBitrate=2345" << QStringList{"calculatedBitrate"}
                                            << "bitrate=2345";
        // The sender holds a width of 720 but does not report it as changed, so videoWidth has to
        // stay at its default 48. The two reported names lead to nothing.
        QTest::newRow("names without a row") << "outputWidth=720" << QStringList{"deinterlacer", "somethingElse"}
                                             << "videoWidth=48";
    }
    void followsChangedFields()
    {
        QFETCH(QString, senderSettings);
        QFETCH(QStringList, changes);
        QFETCH(QString, expected);
        GenericModel sender(QStringLiteral("AnyModel"));
        // The values are all sent as text, so number fields such as bitrate have to take over a
        // text like 2345.
        for (const ModelRuleRows::Setting &setting : ModelRuleRows::parseSettings(senderSettings))
            sender.addStringField(setting.field, setting.value);
        x265Model model;
        // The spy is attached before update(), as it records only signals sent after its creation.
        QSignalSpy changed(&model, &VidraxModel::changed);
        model.update(&sender, QSet<QString>(changes.begin(), changes.end()));
        QVERIFY2(ModelRuleRows::differences(model, expected).isEmpty(),
                 qPrintable(ModelRuleRows::differences(model, expected).join('\n')));
        // The changed signal must be sent in every row but the last. The tag is compared with a
        // QByteArray because comparing two plain C strings would compare their addresses.
        QCOMPARE(changed.isEmpty(), QTest::currentDataTag() == QByteArray("names without a row"));
    }

    // A new restriction on the main tab changes no field value here, so the model asks for one
    // full refresh of the form and does not report itself as changed.
    void restrictionChangeRefreshesTheForm()
    {
        GenericModel mainTab(QStringLiteral("MainTabModel"));
        mainTab.addStringField("restrictValue", "x");
        x265Model model;
        QSignalSpy refresh(&model, &VidraxModel::updateCompleteUI);
        QSignalSpy changed(&model, &VidraxModel::changed);
        model.update(&mainTab, {QStringLiteral("restrictValue")});
        QCOMPARE(refresh.count(), 1);
        QCOMPARE(changed.count(), 0);
    }

    void calculatedTargetSize_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<double>("calculated");
        QTest::addColumn<double>("expected");
        // The target size starts at 700. A calculated 700.05 is only 0.05 away and is ignored,
        // while 700.1 is a whole step of 0.1 away and is taken, as is the much smaller 350.
        QTest::newRow("rounding difference kept") << "custom" << 700.05 << 700.0;
        QTest::newRow("one step taken") << "custom" << 700.1 << 700.1;
        QTest::newRow("smaller size taken") << "custom" << 350.0 << 350.0;
        // With a fixed size chosen, the calculated 350 is ignored and the 700 stays.
        QTest::newRow("fixed target mode") << "1 CD" << 350.0 << 700.0;
    }
    void calculatedTargetSize()
    {
        QFETCH(QString, mode);
        QFETCH(double, calculated);
        QFETCH(double, expected);
        GenericModel calculator(QStringLiteral("CalculatorModel"));
        calculator.addRangeField("calculatedBitrate", 987, 0, 1000000, 1);
        calculator.addDoubleRangeField("calculatedFilesize", calculated, 0, 1e9, 0.01);
        x265Model model;
        model.setValue("targetSizeMode", mode);
        // Makes sure the list field accepted the mode; a refused one would leave custom in place
        // and the row would test the wrong case.
        QCOMPARE(model.getString("targetSizeMode"), mode);
        MessageRecorder messages;
        model.adjustToModel(&calculator);
        // QCOMPARE on doubles allows only a tiny relative tolerance, so it still tells 700.05 from
        // 700.
        QCOMPARE(model.getDouble("targetSize"), expected);
        // The bit rate is taken over in every row, whatever the target mode.
        QCOMPARE(model.getInt("bitrate"), 987);
        QCOMPARE(messages.contains(INTERNALS, "targetSizeMode isn't custom"), mode != "custom");
    }

    void adjustsToWholeModels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The frame count is not part of a whole-model adjustment: the sender has 99 and the model
        // stays at 0. It arrives only when update() reports outputFramecount as changed.
        QTest::newRow("filtering") << "FilteringModel"
                                   << "videoWidth=640; videoHeight=360; videoFramerate=50; video_scanorder=mixed; "
                                      "pixelAspectRatio=4:3; videoFramecount=0";
        QTest::newRow("program-wide") << "GlobalDataModel" << "main_output=/out; main_defaultOutput=/def; videoWidth=48";
        // The folders and picture data are there to be read, but a model with this name is not a
        // source for them, so the defaults stay.
        QTest::newRow("any other") << "MainTabModel" << "videoWidth=48; main_output=; video_scanorder=progressive";
    }
    void adjustsToWholeModels()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The sender carries the same fields in every row, so only its name can decide which of
        // them are taken.
        GenericModel other(name);
        other.addRangeField("outputWidth", 640, 0, 10000, 1);
        other.addRangeField("outputHeight", 360, 0, 10000, 1);
        other.addDoubleRangeField("outputFramerate", 50.0, 0, 1000, 0.001);
        other.addRangeField("outputFramecount", 99, 0, 100000, 1);
        other.addStringField("scanorder", "mixed");
        other.addBoolField("progressive2Interlaced", false);
        other.addStringField("outputPar", "4:3");
        other.addStringField("forceOutputParValue", "manual");
        other.addStringField("outputDir", "/out");
        other.addStringField("defaultOutputPath", "/def");
        x265Model model;
        model.adjustToModel(&other);
        QVERIFY2(ModelRuleRows::differences(model, expected).isEmpty(),
                 qPrintable(ModelRuleRows::differences(model, expected).join('\n')));
    }

    // ---- the user's addition ----

    void additionKeepsNoFileOption_data()
    {
        QTest::addColumn<QString>("addition");
        QTest::addColumn<QString>("kept");
        // The first text is what the user types and the second what the field keeps. An option
        // that names a file goes together with its value, and the rest stays in its order.
        QTest::newRow("plain options stay") << "--aud --qp 20 --zones 0,10,q=20" << "--aud --qp 20 --zones 0,10,q=20";
        QTest::newRow("csv log") << "--aud --csv /home/u/.profile" << "--aud";
        // Here option and value are one argument, so only that one goes and the following --aud
        // must not be taken for the value.
        QTest::newRow("value attached") << "--csv=/tmp/x --aud" << "--aud";
        // A long option may be shortened as long as it stays unambiguous, so a beginning of a name
        // has to be treated like the whole name, including the value after it.
        QTest::newRow("prefix of a file option") << "--recon-y /usr/bin/x --aud" << "--aud";
        QTest::newRow("analysis written") << "--analysis-save a.dat --rd 4" << "--rd 4";
        QTest::newRow("files read") << "--qpfile q.txt --zonefile z --lambda-file l --scaling-list s" << "";
        // In -wr two short options share one dash and the second takes the file name, so the whole
        // argument and y.yuv are dropped.
        QTest::newRow("short output and reconstruction") << "-o x.265 -wr y.yuv -q 20" << "-q 20";
        // The letter after -q is its value, so the o here does not stand for the output option.
        QTest::newRow("short value is no option") << "-qo" << "-qo";
        // Only the two dashes are dropped; the word after them is kept as a plain argument.
        QTest::newRow("the end of options") << "--aud -- /etc/passwd" << "--aud /etc/passwd";
    }
    void additionKeepsNoFileOption()
    {
        QFETCH(QString, addition);
        QFETCH(QString, kept);
        x265Model model;
        MessageRecorder messages;
        model.setValue("customCLAddition", addition);
        QCOMPARE(model.getString("customCLAddition"), kept);
        // An error is reported exactly when something was removed. The comparison is on the text,
        // so an accepted addition has to come back character for character.
        QCOMPARE(messages.contains(ERROR, "x265"), kept != addition);
    }

    void unreadableAdditionIsRefused()
    {
        x265Model model;
        MessageRecorder messages;
        // The quotation mark is never closed, so the text cannot be split into arguments. The
        // whole addition is refused, --aud included, and the field stays empty.
        model.setValue("customCLAddition", QStringLiteral("--aud \"open"));
        QCOMPARE(model.getString("customCLAddition"), QString());
        QVERIFY(messages.contains(ERROR, "cannot be read"));
    }

    // A profile file goes through the same guard.
    void additionFromAFileIsGuarded()
    {
        QTemporaryDir dir;
        x265Model written;
        // Writing to the field itself goes past setValue, which would already have removed
        // --stats, so the option really gets into the file.
        written.field("customCLAddition")->setProperty("value", QStringLiteral("--stats /tmp/s --aud"));
        QDomDocument document;
        written.toXml(QString(), document);
        const QString path = dir.filePath("profile.xml");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ModelXml::xmlText(document).toUtf8());
        // Closing writes out what is still buffered, so that fromXml reads a complete file.
        file.close();
        // A second, untouched model is used, so the --aud found in it can only have come from the
        // file.
        x265Model model;
        MessageRecorder messages;
        model.fromXml(path, false, false);
        QCOMPARE(model.getString("customCLAddition"), QString("--aud"));
        QVERIFY(messages.contains(ERROR, "--stats"));
    }
};

// The tests need an event-loop application but no windows, so the guiless main is enough.
QTEST_GUILESS_MAIN(TestX265Model)
#include "tst_x265model.moc"
