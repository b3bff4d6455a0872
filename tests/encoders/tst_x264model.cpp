/*
 * Checks the x264Model settings model and the AVCLevel calculator against fixed expectations, run
 * by Qt Test. Cases build fresh models, change fields directly, through an XML profile or through
 * the changed signal of another model, and then compare values, ranges, enabled states and
 * recorded messages. initTestCase has to come first, since it loads the resources and confirms the
 * model version that the written profiles carry. The level cases run the calculator without the
 * x264 rules, so that its own figures and writes show, while the last case runs it with the rules
 * in place. Tests that need files share one temporary directory and use file names of their own.
 */
#include "core/helpers/TextFiles.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/AVCLevel.h"
#include "encoders/x264/x264Model.h"
#include "gui/VidraxMainWindow.h"
#include "core/models/GlobalDataModel.h"
#include "support/GenericModel.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test calls the private slots in the order of their declaration. A slot whose name ends in
// _data is no test of its own: it fills the table for the slot named before the suffix, which then
// runs once for each row. Renaming one of such a pair without the other leaves the test without
// rows, so its QFETCH calls fail.
class TestX264Model : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. If a check in it fails, Qt Test skips the rest, so later
    // tests can rely on the directory and the resources.
    void initTestCase();

    void fieldTable_data();
    void fieldTable();
    void holdsExactlyTheTableFields();
    void levelDefaultsAreTheHighProfileLimitsOfLevel41();

    void xmlRoundTripKeepsEveryValue();
    void defaultsProfileLoadsBackEqual_data();
    void defaultsProfileLoadsBackEqual();
    void profileAdditionLosesFileOptions();
    void fileOptionsAreRemovedWithTheirValues_data();
    void fileOptionsAreRemovedWithTheirValues();
    void unsplittableAdditionFromAFileIsDropped();

    void levelOrder_data();
    void levelOrder();
    void higherLevel_data();
    void higherLevel();
    void levelForBitrate_data();
    void levelForBitrate();
    void frameFigures();
    void requiredLevel_data();
    void requiredLevel();
    void levelLimits_data();
    void levelLimits();

    void adjustToLevel_data();
    void adjustToLevel();
    void impossibleReferencesAreReported();
    void cudaModelGetsOnlyBitrateBounds();

    void followsFilteringModelAsAWhole();
    void followsChangedFieldsOfAnyModel_data();
    void followsChangedFieldsOfAnyModel();
    void calculatorSizeNeedsARealChange_data();
    void calculatorSizeNeedsARealChange();
    void bluRayStructure_data();
    void bluRayStructure();
    void unknownModelChangesNothing();
    void mainWindowOwnsOneFollowingModel();
    void minimisedLevelIsOneTheStreamKeeps_data();
    void minimisedLevelIsOneTheStreamKeeps();

private:
    // Removed with its content when the test object is destroyed. The tests that write here must
    // keep to different file names, because files stay in place from one test to the next.
    QTemporaryDir m_dir;
};

void TestX264Model::initTestCase()
{
    // A QTemporaryDir that could not be created gives no error until it is used; without this
    // check the XML tests would fail later with misleading messages.
    QVERIFY(m_dir.isValid());
    loadResources();
    // profileWithAddition() writes the same number into its hand-made profile and
    // xmlRoundTripKeepsEveryValue() looks for it in the saved file, so a new model version has to
    // be entered in all three places.
    QCOMPARE(modelVersions.value("x264Model"), QString("131118"));
}

// ------------------------------------------------------------- field table

namespace {

// One expected field. The limits and the step count only for the two range classes and the choices
// only for VidraxListField; in other rows they are fillers that fieldTable() does not compare. The
// char pointers refer to string literals and so need no owner.
struct FieldRow {
    // Serves as the data tag too, from which fieldTable() takes the field name back. It must
    // therefore match the registered name exactly, including the blank in "Encoding settings".
    const char *name;
    // Compared with the exact class name from the meta object. A field of a class derived from the
    // expected one does not pass.
    const char *kind;
    const char *value;
    double minimum;
    double maximum;
    double step;
    QStringList choices;
    // The state right after construction, before a rule has reacted to a change. Several value
    // fields start disabled next to a switch that is off, such as vuiRangeValue beside vuiRange.
    bool enabled;
};

// Every field as registered: kind (field class), default, range, choices and
// enabled state. The installed x264 has no --fade-compensate, so that
// capability starts as "not supported".
const QVector<FieldRow> &fieldRows()
{
    // Built on the first call, which comes from fieldTable_data() and so after initTestCase().
    // Several rows copy shared lists such as avcLevels or encoderPresets at that moment; a table
    // at namespace scope would be built before main() and thus before loadResources(). The
    // avcLevel row appends "unrestricted" to a copy, so the shared list stays as it is.
    static const QVector<FieldRow> rows{
        {"avcProfile", "VidraxListField", "High", 0.0, 0.0, 0.0, QStringList{"Base", "Main", "High", "High10", "High4:2:2", "High4:4:4", "None"}, true},
        {"avcLevel", "VidraxListField", "4.1", 0.0, 0.0, 0.0, (QStringList(avcLevels) << "unrestricted"), true},
        {"hardwareRestriction", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"hardwareValue", "VidraxListField", "unrestricted", 0.0, 0.0, 0.0, QStringList{"unrestricted", "DXVA", "Blu-ray/AVCHD"}, false},
        {"aud", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"disableAssembler", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"alwaysAllowP4x4", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"pulldown", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), false},
        {"pulldownValue", "VidraxListField", "off", 0.0, 0.0, 0.0, QStringList{"off", "22", "32", "64", "double", "triple", "euro"}, false},
        {"spsPps", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"spsPpsValue", "VidraxRangeField", "0", 0.0, 50000.0, 1.0, QStringList(), false},
        {"encodingTyp", "VidraxListField", "specific filesize/bitrate (2-pass)", 0.0, 0.0, 0.0, x264RateControlModes, true},
        {"preferBitrate", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"preferTargetSize", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"targetSizeMode", "VidraxListField", "custom", 0.0, 0.0, 0.0, targetSizeNames, true},
        {"fast1stPass", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"targetSize", "VidraxDoubleRangeField", "700.0", 0.2, 419430400.0, 0.1, QStringList(), false},
        {"bitrate", "VidraxRangeField", "1500", 16.0, 245760.0, 1.0, QStringList(), true},
        {"quantizer", "VidraxRangeField", "18", 1.0, 51.0, 1.0, QStringList(), false},
        {"lossless", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), false},
        {"rateFactor", "VidraxDoubleRangeField", "18.0", 1.0, 51.0, 0.01, QStringList(), true},
        {"restrictCRF", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), false},
        {"crfMax", "VidraxDoubleRangeField", "18.1", 0.1, 51.0, 0.01, QStringList(), false},
        {"deblocking", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"deblockingStrength", "VidraxRangeField", "0", -6.0, 6.0, 1.0, QStringList(), true},
        {"deblockingThreshold", "VidraxRangeField", "0", -6.0, 6.0, 1.0, QStringList(), true},
        {"avcProfileAndLevel", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"minimizeAvcLevel", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"videoBufferVerifier", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"vbvMaxBuffer", "VidraxRangeField", "78125", 1.0, 78125.0, 1.0, QStringList(), true},
        {"vbvMaxBitrate", "VidraxRangeField", "62500", 1.0, 62500.0, 1.0, QStringList(), true},
        {"vbvInit", "VidraxDoubleRangeField", "0.9", 0.1, 100.0, 0.1, QStringList(), true},
        {"mediumRestriction", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"mediumValue", "VidraxListField", "unrestricted", 0.0, 0.0, 0.0, mediumRestrictions, false},
        {"generalFrameSettings", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"maxReferences", "VidraxRangeField", "3", 1.0, 16.0, 1.0, QStringList(), true},
        {"mixedReferences", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"fastP-skip", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"weightedP", "VidraxListField", "refs", 0.0, 0.0, 0.0, QStringList{"disabled", "refs", "refs+dupl"}, true},
        {"sceneChange", "VidraxRangeField", "40", 0.0, 100.0, 1.0, QStringList(), true},
        {"gopSize", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"gopMinimum", "VidraxRangeField", "0", 0.0, 10000.0, 1.0, QStringList(), true},
        {"gopMaximum", "VidraxRangeField", "250", 0.0, 10000.0, 1.0, QStringList(), true},
        {"bFrameSettings", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"maxBFrames", "VidraxRangeField", "3", 0.0, 16.0, 1.0, QStringList(), true},
        {"adaptiveBFrameDecision", "VidraxListField", "fast", 0.0, 0.0, 0.0, QStringList{"fast", "optimal", "disabled"}, true},
        {"advancedBFrameSettings", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"bFramePyramid", "VidraxListField", "normal", 0.0, 0.0, 0.0, QStringList{"disabled", "strict", "normal"}, true},
        {"weightedReferences", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"bFrameMode", "VidraxListField", "automatic", 0.0, 0.0, 0.0, QStringList{"automatic", "temporal", "spatial", "disabled"}, true},
        {"boostBFrameFrequency", "VidraxRangeField", "0", 0.0, 100.0, 1.0, QStringList(), true},
        {"quantization", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"customQuantizerMatrix", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), false},
        {"quantizerFrameAssignement", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"createQpFile", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"quantizationSettings", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"quantizerMinimum", "VidraxRangeField", "0", 0.0, 69.0, 1.0, QStringList(), true},
        {"quantizerMaximum", "VidraxRangeField", "69", 1.0, 69.0, 1.0, QStringList(), true},
        {"quantizerDelta", "VidraxRangeField", "4", 1.0, 50.0, 1.0, QStringList(), true},
        {"ipFactor", "VidraxDoubleRangeField", "1.4", 1.0, 10.0, 0.1, QStringList(), true},
        {"pbFactor", "VidraxDoubleRangeField", "1.3", 1.0, 10.0, 0.1, QStringList(), true},
        {"chromaBoost", "VidraxRangeField", "0", 0.0, 12.0, 1.0, QStringList(), true},
        {"trellisQuantization", "VidraxListField", "disabled", 0.0, 0.0, 0.0, QStringList{"disabled", "MBs only", "always"}, true},
        {"adaptiveQuantization", "VidraxListField", "automatic", 0.0, 0.0, 0.0, QStringList{"disabled", "manual", "automatic", "automatic2"}, true},
        {"adaptiveQuantizationStrength", "VidraxDoubleRangeField", "1.0", 0.0, 2.0, 0.1, QStringList(), true},
        {"deadzone", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"deadzoneInter", "VidraxRangeField", "21", 1.0, 51.0, 1.0, QStringList(), true},
        {"deadzoneIntra", "VidraxRangeField", "11", 1.0, 51.0, 1.0, QStringList(), true},
        {"rateControlSettings", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"statisticFile", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"datarateFluctuation", "VidraxDoubleRangeField", "2.0", 0.0, 100.0, 0.1, QStringList(), true},
        {"quantizerSmoothing", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"preCC", "VidraxDoubleRangeField", "20.0", 0.0, 100.0, 0.1, QStringList(), true},
        {"curveCompression", "VidraxDoubleRangeField", "0.5", 0.0, 1.0, 0.1, QStringList(), true},
        {"postCC", "VidraxDoubleRangeField", "0.5", 0.0, 100.0, 0.1, QStringList(), true},
        {"mbTree", "VidraxListField", "activated", 0.0, 0.0, 0.0, QStringList{"disabled", "activated"}, true},
        {"rcLookahead", "VidraxRangeField", "40", 0.0, 10000.0, 1.0, QStringList(), true},
        {"psychovisualEnhancements", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), false},
        {"psychovisualRateDistortion", "VidraxDoubleRangeField", "0.8", 0.0, 10.0, 0.01, QStringList(), false},
        {"psychovisualTrellis", "VidraxDoubleRangeField", "0.2", 0.0, 10.0, 0.01, QStringList(), false},
        {"macroblockSettings", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"fastDctCalculation", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"adaptiveDctCalculation", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"i8x8", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"p8x8", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"p4x4", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), false},
        {"i4x4", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"b8x8", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"commandLineAddition", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"motionEstimationSettings", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"fullPixelPrecision", "VidraxListField", "hexagonal", 0.0, 0.0, 0.0, QStringList{"diamond", "hexagonal", "multi-hexagonal", "exhaustive", "hadamard"}, true},
        {"motionEstimationRange", "VidraxDoubleRangeField", "16.0", 4.0, 1024.0, 1.0, QStringList(), true},
        {"motionVectorRange", "VidraxListField", "automatic", 0.0, 0.0, 0.0, QStringList{"automatic", "64 (level 1,1b)", "128 (level 1.1-2)", "256 (level 2.1-3)", "512 (level 3.1-5.1)"}, true},
        {"subPixelPrecision", "VidraxListField", "5: quarterpixel + bidirectional motion estimation", 0.0, 0.0, 0.0, x264SubpixelModes, true},
        {"chromaMotionEstimation", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"zones", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"entropyCoding", "VidraxListField", "CABAC", 0.0, 0.0, 0.0, QStringList{"CABAC", "CAVLC"}, true},
        {"forceBff", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"video_scanorder", "VidraxListField", "progressive", 0.0, 0.0, 0.0, scanTypes, true},
        {"interlaced", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"fakeInterlaced", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"showMbTypes", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"noiseReduction", "VidraxRangeField", "0", 0.0, 10000.0, 1.0, QStringList(), true},
        {"threads", "VidraxRangeField", "0", 0.0, 128.0, 1.0, QStringList(), true},
        {"slicedThreads", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"nonDeterministic", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"calculatePSNR", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"calculateSSIM", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"videoUsabilityInformation", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiOverscan", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"pixelAspectRatio", "VidraxField", "1:1", 0.0, 0.0, 0.0, QStringList(), true},
        {"outputParTyp", "VidraxField", "manual", 0.0, 0.0, 0.0, QStringList(), true},
        {"videoFramerate", "VidraxField", "25", 0.0, 0.0, 0.0, QStringList(), true},
        {"videoWidth", "VidraxField", "48", 0.0, 0.0, 0.0, QStringList(), true},
        {"videoHeight", "VidraxField", "48", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiOverscanValue", "VidraxListField", "undef", 0.0, 0.0, 0.0, QStringList{"undef", "show", "crop"}, false},
        {"vuiVideoFormat", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiVideoFormatValue", "VidraxListField", "undef", 0.0, 0.0, 0.0, QStringList{"undef", "component", "pal", "ntsc", "secam", "mac"}, false},
        {"vuiRange", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiRangeValue", "VidraxListField", "auto", 0.0, 0.0, 0.0, QStringList{"auto", "tv", "pc"}, false},
        {"vuiColorPrimes", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiColorPrimesValue", "VidraxListField", "undef", 0.0, 0.0, 0.0, QStringList{"undef", "bt709", "bt470m", "bt470bg", "smpte170m", "smpte240m", "film", "bt2020", "smpte428", "smpte431", "smpte432"}, false},
        {"vuiTransfer", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiTransferValue", "VidraxListField", "undef", 0.0, 0.0, 0.0, QStringList{"undef", "bt709", "bt470m", "bt470bg", "linear", "log100", "log316", "smpte170m", "smpte240m", "iec61966-2-4", "bt1361e", "iec61966-2-1", "bt2020-10", "bt2020-12", "smpte2084", "smpte428", "arib-std-b67"}, false},
        {"vuiColorMatrix", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiColorMatrixValue", "VidraxListField", "undef", 0.0, 0.0, 0.0, QStringList{"undef", "bt709", "fcc", "bt470bg", "smpte170m", "smpte240m", "GBR", "YCgCo", "bt2020nc", "bt2020c", "smpte2085", "chroma-derived-nc", "chroma-derived-c", "ICtCp"}, false},
        {"vuiChromaLocation", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiChromaLocationValue", "VidraxRangeField", "0", 0.0, 5.0, 1.0, QStringList(), false},
        {"sliceLimit", "VidraxListField", "disabled", 0.0, 0.0, 0.0, QStringList{"disabled", "restricted by slices per frame", "restricted by macroblocks per slice", "restricted by slice size (byte)"}, true},
        {"stackedSliceLimit", "VidraxRangeField", "0", 0.0, 3.0, 1.0, QStringList(), true},
        {"slicePerFrame", "VidraxRangeField", "4", 4.0, 1024.0, 1.0, QStringList(), true},
        {"sliceMBCount", "VidraxRangeField", "8", 8.0, 65536.0, 1.0, QStringList(), true},
        {"sliceSize", "VidraxRangeField", "64", 64.0, 1024.0, 1.0, QStringList(), true},
        {"synclookaheadMode", "VidraxListField", "minimize", 0.0, 0.0, 0.0, QStringList{"off", "minimize", "manual"}, true},
        {"syncLookahead", "VidraxRangeField", "15", 0.0, 250.0, 1.0, QStringList(), false},
        {"cpuCount", "VidraxRangeField", "1", 1.0, 250.0, 1.0, QStringList(), true},
        {"minimizeSync", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"main_output", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"main_defaultOutput", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"shortenX264CL", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"noPsychoVisualEnhancements", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"x264Presets", "VidraxListField", "none", 0.0, 0.0, 0.0, encoderPresets, true},
        {"x264Tune", "VidraxListField", "none", 0.0, 0.0, 0.0, x264Tunes, true},
        {"constrainIntra", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"weightedPLabel", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"adaptiveBFrameDecisionLabel", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"bFrameModeLabel", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"bFramePyramidLabel", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"trellisLabel", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"keepVBV", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"insertClAt", "VidraxListField", "Start", 0.0, 0.0, 0.0, QStringList{"Start", "End"}, true},
        {"preferX264sInternalDecoder", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"cbrHD", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"picStruct", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"intraRefresh", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), false},
        {"timecodeOutput", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"timecodeInput", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"miscStacked", "VidraxRangeField", "0", 0.0, 3.0, 1.0, QStringList(), true},
        {"timecodeOutPush", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"forceCfr", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"openGop", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"bitDepth", "VidraxListField", "8-bit", 0.0, 0.0, 0.0, QStringList{"8-bit"}, true},
        {"stereoscopic", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"stereoscopicValue", "VidraxListField", "none", 0.0, 0.0, 0.0, QStringList{"none", "checkerboard", "column alternation", "row alternation", "side by side", "top bottom", "frame alternation"}, false},
        {"simpleMode", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"quantMatrix", "VidraxListField", "flat", 0.0, 0.0, 0.0, QStringList{"jvt", "flat", "custom"}, true},
        {"decodedBy", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"outputColorSpace", "VidraxListField", "i420", 0.0, 0.0, 0.0, QStringList{"i420"}, true},
        {"adjustVUIColorMatrixToInput", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"adjustVUIColorTransferToInput", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"adjustVUIColorPrimesToInput", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"inputColorMatrix", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"timeCodesFromInput", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"progressiveToInterlace", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"menus", "VidraxListField", "Main", 0.0, 0.0, 0.0, QStringList{"Main", "Timecodes", "Imports/Additions"}, true},
        {"lookaheadThreadsMode", "VidraxListField", "auto", 0.0, 0.0, 0.0, QStringList{"auto", "manual"}, true},
        {"lookaheadThreadValue", "VidraxRangeField", "1", 0.0, 16.0, 1.0, QStringList(), false},
        {"Encoding settings", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"useOpenCL", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), false},
        {"selectOpenCLGPU", "VidraxRangeField", "0", 0.0, 6.0, 1.0, QStringList(), false},
        {"x264HasSupportOpenCL", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"minimizeLevelForMBPSAndBitrate", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"stitchable", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"limitThreadsByHeight", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"x264SupportAdaptive3", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"x264SupportFadeCompensate", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"fadeCompensateStack", "VidraxRangeField", "1", 0.0, 1.0, 1.0, QStringList(), true},
        {"fadeCompensation", "VidraxDoubleRangeField", "0.0", 0.0, 1.0, 0.001, QStringList(), true},
        {"source_inputColorMatrix", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"source_inputColorPrimes", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"source_inputColorTransfer", "VidraxField", "", 0.0, 0.0, 0.0, QStringList(), true},
        {"setInputRange", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"inputrange", "VidraxListField", "tv", 0.0, 0.0, 0.0, QStringList{"tv", "pc"}, false},
        {"mediumRestrictionForBlurayAVCHD", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
    };
    // The reference stays valid until the program ends, because the table is a static local and is
    // not changed after it is built.
    return rows;
}

} // namespace

// Turns the rows into test data, one per field. The order of the columns must match the order of
// the values streamed in below, and each column type must match the QFETCH in fieldTable().
void TestX264Model::fieldTable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("step");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<bool>("enabled");
    for (const FieldRow &row : fieldRows())
        QTest::newRow(row.name) << QString(row.kind) << QString(row.value) << row.minimum << row.maximum << row.step
                                << row.choices << row.enabled;
}

// Builds a new model for each row, so that no earlier row can influence the state compared here.
void TestX264Model::fieldTable()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(QStringList, choices);
    QFETCH(bool, enabled);
    // The row name is the field name, which saves a separate column.
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    x264Model model;
    // Has to come before the next check: QVERIFY leaves the function on failure, so a field that
    // is not registered is reported here and not dereferenced below.
    QVERIFY(model.hasField(name));
    QCOMPARE(QString::fromLatin1(model.field(name)->metaObject()->className()), kind);
    QCOMPARE(model.isEnabled(name), enabled);
    // Range fields are compared as numbers, because the text form of a number may differ from the
    // one in the table. QCOMPARE compares doubles with a tolerance, which steps such as 0.1 or
    // 0.001 need.
    if (kind == "VidraxRangeField" || kind == "VidraxDoubleRangeField") {
        QCOMPARE(model.getDouble(name), value.toDouble());
        QCOMPARE(model.getMinimum(name), minimum);
        QCOMPARE(model.getMaximum(name), maximum);
        QCOMPARE(model.getStepping(name), step);
    } else {
        // Switches are covered here as well, as the texts "true" and "false".
        QCOMPARE(model.getString(name), value);
    }
    // List comparison includes the order, so a choice that has only moved to another place fails
    // too.
    if (kind == "VidraxListField")
        QCOMPARE(model.getElements(name), choices);
}

// Covers what fieldTable() cannot see: that test asks only for fields in the table, so a field
// registered in addition would go unnoticed there. Here the complete name lists must agree, and a
// name entered twice in the table fails as well.
void TestX264Model::holdsExactlyTheTableFields()
{
    x264Model model;
    QCOMPARE(model.objectName(), QString("x264Model"));
    QStringList names = model.fieldNames();
    // Both lists are sorted before the comparison, which makes the order of registration
    // irrelevant.
    names.sort();
    QStringList expected;
    for (const FieldRow &row : fieldRows())
        expected << QString::fromLatin1(row.name);
    expected.sort();
    QCOMPARE(names, expected);
}

// Reads an untouched model, so the limits must already fit the default level and profile without a
// first adjustment. Both figures are also the maxima of the two fields in the table, so the
// defaults sit at the upper end of their ranges.
void TestX264Model::levelDefaultsAreTheHighProfileLimitsOfLevel41()
{
    x264Model model;
    QCOMPARE(model.getString("avcLevel"), QString("4.1"));
    QCOMPARE(model.getString("avcProfile"), QString("High"));
    // High profile: 1.25 times the level's baseline limits (50000 and 62500).
    QCOMPARE(model.getInt("vbvMaxBitrate"), 62500);
    // 62500 * 1.25 = 78125. The baseline buffer of 4.1 is the same number as the High profile
    // bitrate, 62500, so forgetting the factor here would give a figure that looks plausible.
    QCOMPARE(model.getInt("vbvMaxBuffer"), 78125);
}

// --------------------------------------------------------------- XML form

namespace {

// Writes the model's XML form to the path and returns what the file then holds. A failed write
// gives a null string, which callers notice as an empty text or as missing content.
QString saveModel(VidraxModel &model, const QString &path)
{
    QDomDocument document;
    model.toXml(QString(), document);
    if (saveTextTo(ModelXml::xmlText(document), path) != 0)
        return QString();
    // Read back from disk and not taken from the document, so that a comparison of two results
    // covers the text as it was stored, encoding included.
    return QString::fromUtf8(readAll(path));
}

// A profile as someone else might hand it over: one x264 model element.
QByteArray profileWithAddition(const QString &addition)
{
    QDomDocument document;
    QDomElement root = document.createElement("VidraxModel");
    root.setAttribute("name", "x264Model");
    // The version that initTestCase() has confirmed; the file thus counts as one of the current
    // model version.
    root.setAttribute("version", "131118");
    document.appendChild(root);
    // A list of pairs keeps this order, which a map would not. The addition stands between two
    // ordinary values, so a test can see that the entries before and after it are applied although
    // part of the addition is refused.
    const QList<QPair<QString, QString>> data{{"bitrate", "3000"},
                                              {"commandLineAddition", addition},
                                              {"avcProfile", "Main"}};
    for (const auto &entry : data) {
        QDomElement element = document.createElement("VidraxData");
        element.setAttribute("name", entry.first);
        // QDom escapes quotes when it writes the attribute, so an addition with quotes, even an
        // unclosed one, still gives well-formed XML and reaches the model unchanged.
        element.setAttribute("value", entry.second);
        root.appendChild(element);
    }
    return document.toByteArray(1);
}

} // namespace

// Saves a changed model, loads the file into a new one and saves that again. Equal values show
// that loading is complete; equal file texts also cover what is stored besides the values.
void TestX264Model::xmlRoundTripKeepsEveryValue()
{
    x264Model model;
    // The values differ from the defaults, so that a field lost on the way shows up as a default
    // in the copy. They cover list choices, whole and fractional numbers, a negative number at the
    // lower limit, a switch, and texts with blanks, quotes, slashes and equals signs.
    model.setValue("avcProfile", "Main");
    model.setValue("avcLevel", "unrestricted");
    model.setValue("bitrate", 4321);
    model.setValue("rateFactor", 21.25);
    // Index 9 needs a list of at least ten modes; at() does not accept an index beyond the end.
    model.setValue("subPixelPrecision", x264SubpixelModes.at(9));
    model.setValue("Encoding settings", "cabac=1 / ref=3 / deblock=1:0:0");
    // Holds only options that pass the check for file options: --tcfile-in reads a file and is
    // kept, while --tcfile-out would be removed as soon as the value is set.
    model.setValue("commandLineAddition", "--no-asm --qp 20 --tcfile-in \"a b.txt\"");
    model.setValue("statisticFile", "/tmp/stats file.log");
    model.setValue("deblockingStrength", -6);
    model.setValue("x264SupportFadeCompensate", true);
    // The field starts disabled. The loop over the values further down does not look at enabled
    // states.
    model.setEnabled("quantizer", true);
    const QString first = m_dir.filePath("roundtrip.xml");
    const QString firstText = saveModel(model, first);
    QVERIFY(firstText.contains("version=\"131118\""));
    QVERIFY(firstText.contains("name=\"x264Model\""));

    x264Model copy;
    // Created just before the load, so that it records the messages of this call and none from the
    // preparation above.
    MessageRecorder log;
    // The cast gives both sides of QCOMPARE the same type, which its template requires.
    QCOMPARE(copy.fromXml(first, true, false), int(ModelXml::Applied));
    QCOMPARE(log.texts(ERROR), QStringList());
    // Takes the names from the source model, so a newly registered field is covered without a
    // change here.
    for (const QString &name : model.fieldNames())
        QCOMPARE(copy.getString(name), model.getString(name));
    // The stored form reproduces byte for byte.
    QCOMPARE(saveModel(copy, m_dir.filePath("again.xml")), firstText);
}

// A profile of the built-in defaults, loaded into a model whose rate-control
// choices were changed, gives the defaults back: the rules that tie adaptive
// quantization and the macroblock tree together keep them as they are.
void TestX264Model::defaultsProfileLoadsBackEqual_data()
{
    // Each row starts from another value of one of the tied fields. The defaults to get back are
    // "automatic" for adaptiveQuantization and "activated" for mbTree.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::newRow("adaptive quantization manual") << "adaptiveQuantization" << "manual";
    QTest::newRow("adaptive quantization off") << "adaptiveQuantization" << "disabled";
    QTest::newRow("macroblock tree off") << "mbTree" << "disabled";
}

// Stores an untouched model as the profile and loads it into a model that differs in one field.
// While the values are applied one after another, a rule may react to a state that is only half
// loaded; the final comparison shows whether such a reaction has left a trace.
void TestX264Model::defaultsProfileLoadsBackEqual()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    x264Model defaults;
    const QString path = m_dir.filePath("freshDefaults.xml");
    // The file is written again for each row under the same name, so the rows do not depend on
    // each other. An empty result means that the write failed.
    QVERIFY(!saveModel(defaults, path).isEmpty());
    x264Model model;
    model.setValue(field, value);
    // Makes sure that the start value was accepted. If the model had refused it, the load would
    // have nothing to restore and the test would pass without testing.
    QCOMPARE(model.getString(field), value);
    QCOMPARE(model.fromXml(path, true, false), int(ModelXml::Applied));
    // Looks at all fields and not only at the changed one, since the tie between the fields may
    // have altered others. The message names the field, which a plain comparison in a loop would
    // not.
    for (const QString &name : defaults.fieldNames())
        QVERIFY2(model.getString(name) == defaults.getString(name),
                 qPrintable(name + ": " + model.getString(name) + " instead of " + defaults.getString(name)));
}

// Follows the check for file options along the ways by which an addition reaches the model: a
// loaded profile, a reset to the default, and a value that is set directly.
void TestX264Model::profileAdditionLosesFileOptions()
{
    const QString path = m_dir.filePath(x264Model::defaultsFileName());
    // Mixes the spellings: value as the next word, value attached by "=", and the shortened
    // --outp. Harmless options stand between them, and --opencl precedes --opencl-clbin, of which
    // it is the beginning.
    QVERIFY(writeFile(path, profileWithAddition("--no-asm --output /home/u/.bashrc --stats=/tmp/s.log "
                                                "--qp 20 --opencl --opencl-clbin k.bin --dump-yuv d.yuv "
                                                "--tcfile-out t.txt --outp x.264")));
    // This load passes true as the last argument where the other tests pass false. getDefault()
    // further down has to give the addition from the file, which it is then used to restore.
    x264Model model;
    MessageRecorder log;
    QCOMPARE(model.fromXml(path, true, true), int(ModelXml::Applied));
    // Six options go together with their values, for example "--dump-yuv d.yuv". What stays is
    // --no-asm, --qp with its value 20, and --opencl, which is an exact option name and so does
    // not count as a short form of --opencl-clbin.
    QCOMPARE(model.getString("commandLineAddition"), QString("--no-asm --qp 20 --opencl"));
    // Everything else of the file is applied.
    QCOMPARE(model.getInt("bitrate"), 3000);
    QCOMPARE(model.getString("avcProfile"), QString("Main"));
    const QStringList errors = log.texts(ERROR);
    // One message for the whole addition and not one per option, so a profile with many refused
    // options reports only once.
    QCOMPARE(errors.size(), 1);
    // The message must name the refused options as the file spells them, including the attached
    // value of --stats, so that users can find them in their profile.
    for (const char *option : {"--output", "--stats=/tmp/s.log", "--opencl-clbin", "--dump-yuv", "--tcfile-out",
                               "--outp"})
        QVERIFY2(errors.first().contains(option), qPrintable(errors.first()));

    // A reset to the stored default goes through the same check.
    model.setValue("commandLineAddition", QString());
    // The field was emptied in the line before; otherwise the expected text could simply be left
    // over from the load.
    model.setValue("commandLineAddition", model.getDefault("commandLineAddition").toString());
    QCOMPARE(model.getString("commandLineAddition"), QString("--no-asm --qp 20 --opencl"));

    // So does text typed into the tab, and a clean text stays as written.
    model.setValue("commandLineAddition", "--aud -o /tmp/x.264");
    QCOMPARE(model.getString("commandLineAddition"), QString("--aud"));
    // Two blanks separate the options here. They must survive, which shows that a text with
    // nothing to remove is not split and put together again.
    model.setValue("commandLineAddition", "--zones \"0,10,q=20\"  --tcfile-in \"a b.txt\"");
    QCOMPARE(model.getString("commandLineAddition"), QString("--zones \"0,10,q=20\"  --tcfile-in \"a b.txt\""));
}

// Pairs of an addition and the text that must remain. The rows cover the ways in which a command
// line can spell an option that names an output or index file, followed by texts that only look
// similar.
void TestX264Model::fileOptionsAreRemovedWithTheirValues_data()
{
    QTest::addColumn<QString>("addition");
    QTest::addColumn<QString>("kept");

    QTest::newRow("nothing to remove keeps the text as written")
        << "--no-asm  --deblock -1:-1 --zones \"0,10,q=20\"" << "--no-asm  --deblock -1:-1 --zones \"0,10,q=20\"";
    QTest::newRow("output with its value") << "--output a.mkv --no-asm" << "--no-asm";
    QTest::newRow("value attached by =") << "--stats=x.log --no-asm" << "--no-asm";
    // --tcfile-o can only be completed to --tcfile-out, because the other option of that family
    // goes on with an i. A shortened name has to be recognised just like the full one.
    QTest::newRow("unambiguous prefix") << "--tcfile-o t.txt --aud" << "--aud";
    QTest::newRow("index file") << "--index i.ffindex --aud" << "--aud";
    QTest::newRow("short -o with value") << "-o out.264 --aud" << "--aud";
    // With a short option the value may follow without a blank: everything after the o is the file
    // name, and the next word is an option again.
    QTest::newRow("short -o value attached") << "-oout.264 --aud" << "--aud";
    // In "-8o" the last letter of the run takes the next word as its value. The whole word is
    // removed, which drops the 8 along with it.
    QTest::newRow("short flags run together") << "-8o out.264 --aud" << "--aud";
    QTest::newRow("quoted value with blanks") << "--output \"a b.mkv\" --aud" << "--aud";
    // --qp is also the beginning of --qpfile, and --opencl that of --opencl-clbin. An exact match
    // must win over the search for a longer name, or these options would be treated as short
    // forms.
    QTest::newRow("own options that are prefixes stay") << "--qp 20 --opencl --qpfile q.txt"
                                                        << "--qp 20 --opencl --qpfile q.txt";
    // "-1:-1" and "-2" begin with a dash but are the values of the options before them, so they
    // must not be read as runs of short flags.
    QTest::newRow("negative values stay") << "--deblock -1:-1 --chroma-qp-offset -2"
                                          << "--deblock -1:-1 --chroma-qp-offset -2";
    // Once something is removed, the rest is put together again from single words. A word with a
    // blank must get its quotes back, or x264 would see two arguments.
    QTest::newRow("kept value needing quotes") << "--tcfile-in \"a b.txt\" --dump-yuv d" << "--tcfile-in \"a b.txt\"";
    // The option expects a value but the text ends. It is still removed, and the search for its
    // value must stop at the end of the words.
    QTest::newRow("option at the end without value") << "--aud --output" << "--aud";
    // The "--" itself does not remain, while the words after it do.
    QTest::newRow("end of options") << "--aud -- --qp 20" << "--aud --qp 20";
}

// Calls the static functions directly, so neither a model nor a profile takes part.
void TestX264Model::fileOptionsAreRemovedWithTheirValues()
{
    QFETCH(QString, addition);
    QFETCH(QString, kept);
    QCOMPARE(x264Model::withoutFileOptions(addition), kept);
    // A second look at the expected text finds nothing more to remove. This holds each row to a
    // result that would pass the check itself.
    QCOMPARE(x264Model::fileOptionsIn(kept), QStringList());
}

// The addition opens a quote and never closes it, so it cannot be divided into options and values,
// and whether --output is an option or part of a text is undecidable. The addition is dropped as a
// whole, with one error, while loading the profile still counts as applied.
void TestX264Model::unsplittableAdditionFromAFileIsDropped()
{
    const QString path = m_dir.filePath("open-quote.xml");
    QVERIFY(writeFile(path, profileWithAddition("--aud \"--output x")));
    x264Model model;
    MessageRecorder log;
    QCOMPARE(model.fromXml(path, true, false), int(ModelXml::Applied));
    QCOMPARE(model.getString("commandLineAddition"), QString());
    QCOMPARE(log.texts(ERROR).size(), 1);
}

// ------------------------------------------------------------ level limits

namespace {

// The level calculator as a logic service with no rules of its own, so that
// a test sees exactly what the adjustment writes.
class LevelOnlyService : public AVCLevel
{
public:
    // Does nothing when a field changes. The writes of adjustToLevel() therefore set off no
    // further writes through this service, and a test can attribute a changed property to the
    // adjustment.
    void handleFieldChange(VidraxModel *, const QString &, const QString &, const QVariant &) override {}
};

// Applies "field" (value) or "field.property" entries, in key order.
void applyEntries(VidraxModel &model, const QVariantMap &entries)
{
    // A QVariantMap runs through its keys in ascending order, however the entries were listed.
    // "p4x4" thus comes before "p4x4.enabled", and "avcLevel" before "videoWidth"; the order
    // matters as soon as a service reacts to single changes.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        const QStringList parts = it.key().split('.');
        // A key without a dot sets the value: "bitrate" becomes the field bitrate with the
        // property value, and "p4x4.enabled" the field p4x4 with the property enabled. A field
        // whose name contains a dot cannot be addressed this way.
        model.set(parts.at(0), parts.size() > 1 ? parts.at(1) : QString("value"), it.value());
    }
}

// The entries whose model property differs from the expected text.
QStringList differences(const VidraxModel &model, const QVariantMap &expected)
{
    // Collects all deviations before returning, so that a failing row shows the full picture and
    // not only its first wrong entry. An empty list means that everything matches.
    QStringList wrong;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QStringList parts = it.key().split('.');
        const QString actual = model.get(parts.at(0), parts.size() > 1 ? parts.at(1) : QString("value"))
                                   .toString();
        // Compared as text, so the type need not agree: a whole number 4 and a double 4.0 both
        // read "4", and a switch matches either true or "true".
        if (actual != it.value().toString())
            wrong << QString("%1 is %2, expected %3").arg(it.key(), actual, it.value().toString());
    }
    return wrong;
}

// The size most level cases build on. 1080 lines are not a multiple of 16 and take 68 macroblock
// rows, so a frame counts as 1920 x 1088.
const QVariantMap fullHd{{"videoWidth", "1920"}, {"videoHeight", "1080"}};

// Takes the base by value, so shared maps such as fullHd stay as they are. An entry in the second
// map replaces one of the same key: a base with 25 frames per second plus {"videoFramerate", "50"}
// gives 50.
QVariantMap with(QVariantMap base, const QVariantMap &more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

} // namespace

// The column "lower" says whether a lies strictly below b, so equal levels give false whichever
// side they stand on.
void TestX264Model::levelOrder_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("lower");
    QTest::newRow("4 vs 3.0") << "4" << "3.0" << false;
    // "3.0" and "3" mean the same level. A comparison of the texts would call one of them lower.
    QTest::newRow("same level, two spellings") << "3.0" << "3" << false;
    QTest::newRow("same text") << "4.1" << "4.1" << false;
    QTest::newRow("2.1 vs 3") << "2.1" << "3" << true;
    // As a level to declare, "unrestricted" stands above every number. higherLevel() treats the
    // same word the other way round, as a requirement of nothing.
    QTest::newRow("any level below unrestricted") << "4.1" << "unrestricted" << true;
    QTest::newRow("unrestricted above 5.2") << "unrestricted" << "5.2" << false;
    // 1b has no place in a numeric order; it must be looked up as the level just below 1.1.
    QTest::newRow("1b below 1.1") << "1b" << "1.1" << true;
    QTest::newRow("1.1 above 1b") << "1.1" << "1b" << false;
    // A text that is no level counts as lower than even 1.0, so it never satisfies a required
    // level.
    QTest::newRow("text outside the order") << "auto" << "1.0" << true;
}

void TestX264Model::levelOrder()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, lower);
    QCOMPARE(isLowerLevel(a, b), lower);
}

// Combines two requirements into the one that satisfies both. Words that name no numbered level
// add no requirement, and the result is spelled in the long form.
void TestX264Model::higherLevel_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("higher");
    QTest::newRow("unrestricted requires nothing") << "unrestricted" << "3.1" << "3.1";
    // The result is "4.0" and not the "4" that was passed in, so callers can compare it with the
    // entries of the level list.
    QTest::newRow("short spelling comes back long") << "4" << "3.1" << "4.0";
    QTest::newRow("nothing required") << "unrestricted" << "unrestricted" << "unrestricted";
    QTest::newRow("an error requires nothing") << "ERROR" << "2.0" << "2.0";
    QTest::newRow("1.1 above 1b") << "1b" << "1.1" << "1.1";
    // With no usable level on either side the answer is "unrestricted", the same as when nothing
    // is required.
    QTest::newRow("unknown texts") << "auto" << "x" << "unrestricted";
}

void TestX264Model::higherLevel()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, higher);
    QCOMPARE(AVCLevel::higherLevel(a, b), higher);
    // The swapped call must give the same result, so callers need not care which requirement they
    // pass first.
    QCOMPARE(AVCLevel::higherLevel(b, a), higher);
}

// Each bound is tested at the limit and one above it, since the limit itself still belongs to the
// level. "unrestricted" is the answer when no level is high enough.
void TestX264Model::levelForBitrate_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<QString>("level");
    QTest::newRow("Main at the 3.0 bound") << "Main" << 10000 << "3.0";
    QTest::newRow("Main just above it") << "Main" << 10001 << "3.1";
    // The High profile may use 1.25 times the bitrate: 10000 * 1.25 = 12500 for level 3.0.
    QTest::newRow("High at the 3.0 bound") << "High" << 12500 << "3.0";
    QTest::newRow("High just above it") << "High" << 12501 << "3.1";
    // 3.2 and 4.0 share the bound of 20000, so 20001 exceeds both and the next level that fits is
    // 4.1. For the same reason a bitrate alone does not lead to 4.0.
    QTest::newRow("Main above 3.2 skips 4.0") << "Main" << 20001 << "4.1";
    // The factor for High10 is three: 240000 * 3 = 720000 is the most that 5.1 allows, and one
    // more finds no level.
    QTest::newRow("High10 at the top") << "High10" << 720000 << "5.1";
    QTest::newRow("High10 above every level") << "High10" << 720001 << "unrestricted";
    // 50000 * 3 = 150000, exactly the bound of level 4.1 for this profile.
    QTest::newRow("High4:4:4 factor three") << "High4:4:4" << 150000 << "4.1";
    QTest::newRow("Base above every level") << "Base" << 240001 << "unrestricted";
    // The profile "None" has no limits to search, so even a tiny bitrate gives no level.
    QTest::newRow("no profile, no level") << "None" << 100 << "unrestricted";
    QTest::newRow("zero") << "Main" << 0 << "1.0";
}

void TestX264Model::levelForBitrate()
{
    QFETCH(QString, profile);
    QFETCH(int, bitrate);
    QFETCH(QString, level);
    x264Model model;
    model.setValue("avcProfile", profile);
    // The leading :: is needed, because inside the class the plain name means the test slot of the
    // same name, which hides the free function.
    QCOMPARE(::levelForBitrate(&model, bitrate), level);
}

// Covers the basic figures from which the level decisions are made, from the macroblock count up
// to the memory for reference frames.
void TestX264Model::frameFigures()
{
    QCOMPARE(macroblockCount(0), 0);
    QCOMPARE(macroblockCount(16), 1);
    // Counts are rounded up: 16 pixels fill one macroblock, and a 17th needs a second one.
    QCOMPARE(macroblockCount(17), 2);
    // The height is taken as 68 * 16 = 1088 lines. With 1.5 bytes per pixel a frame has 1920 *
    // 1088 * 1.5 = 3133440 bytes.
    QCOMPARE(frameBytesFor(1920, 1080, "i420"), 1920.0 * 1088 * 1.5);
    // RGB needs three bytes per pixel and so twice the i420 figure; i422 below needs two, and nv12
    // the same as i420.
    QCOMPARE(frameBytesFor(1920, 1080, "rgb"), 2 * 1920.0 * 1088 * 1.5);
    QCOMPARE(frameBytesFor(1920, 1080, "i422"), 1920.0 * 1088 * 2);
    QCOMPARE(frameBytesFor(1920, 1080, "nv12"), 1920.0 * 1088 * 1.5);

    x264Model model;
    applyEntries(model, with(fullHd, {{"videoFramerate", "25"}, {"maxReferences", 4}}));
    // 1920 / 16 = 120 columns times 68 rows gives 8160 macroblocks.
    QCOMPARE(macroblocksPerFrame(&model), 8160.0);
    // 8160 * 25 = 204000 macroblocks per second, which is too much for level 3.1 and fits 3.2.
    QCOMPARE(macroblocksPerSecond(&model), 204000);
    QCOMPARE(levelForMacroblockRate(&model), QString("3.2"));
    // Four references, three B-frames as a pyramid: six frames to hold.
    QCOMPARE(AVCLevel::referenceBytes(&model, AVCLevel::frameBytes(&model)), 6 * 1920.0 * 1088 * 1.5);
    QCOMPARE(AVCLevel::levelForBuffer(&model), QString("3.2"));
    // The bound is inclusive: 170 still fits level 1.0, one more leads to 1.1 without stopping at
    // 1b, and 240001 is beyond the highest level.
    QCOMPARE(levelForBufferSize(170), QString("1.0"));
    QCOMPARE(levelForBufferSize(171), QString("1.1"));
    QCOMPARE(levelForBufferSize(240001), QString("unrestricted"));

    // The memory for reference frames in bytes. At 1080p, 12582912 / 3133440 gives a little over
    // four, which is where the limit of four references in adjustToLevel_data() comes from.
    QCOMPARE(AVCLevel::maxDpbForLevel("4.1"), 12582912);
    // Without a level the figure is no real limit: 45 frames of 1080p would fit, far more than the
    // 16 references the field accepts.
    QCOMPARE(AVCLevel::maxDpbForLevel("unrestricted"), 141557760);
    // Other models hold no reference frames for the level logic.
    GenericModel other("cudaH264Model");
    QCOMPARE(AVCLevel::referenceBytes(&other, 1000.0), 0.0);
}

// An empty expectation means that the declared level is sufficient; otherwise the column holds the
// level the settings need. Entries not listed keep their defaults, among them the 48 x 48 picture,
// the High profile and a bitrate of 1500.
void TestX264Model::requiredLevel_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("required");

    const QVariantMap p50 = with(fullHd, {{"videoFramerate", "50"}});
    const QVariantMap p25 = with(fullHd, {{"videoFramerate", "25"}});
    // 8160 * 50 = 408000 macroblocks per second are too many for 4.1, although the frame size and
    // the bitrate would fit.
    QTest::newRow("1080p50 at 4.1 needs 4.2") << with(p50, {{"avcLevel", "4.1"}}) << "4.2";
    QTest::newRow("1080p50 at 5.1") << with(p50, {{"avcLevel", "5.1"}}) << "";
    // Declaring no level leaves nothing to violate, so nothing is required.
    QTest::newRow("1080p50 unrestricted") << with(p50, {{"avcLevel", "unrestricted"}}) << "";
    QTest::newRow("1080p25 at 4.1") << with(p25, {{"avcLevel", "4.1"}}) << "";
    QTest::newRow("1080p25 at 3.1 needs 3.2") << with(p25, {{"avcLevel", "3.1"}}) << "3.2";
    // 80 * 45 = 3600 macroblocks, times 60 gives 216000 per second. The smaller picture at a high
    // frame rate thus ends at the same level as 1080p25.
    QTest::newRow("720p60 at 3.1 needs 3.2")
        << QVariantMap{{"videoWidth", "1280"}, {"videoHeight", "720"}, {"videoFramerate", "60"}, {"avcLevel", "3.1"}}
        << "3.2";
    // 45 * 36 * 25 = 40500 macroblocks per second, which level 3.0 just accepts; a comparison that
    // excludes the bound would fail here.
    QTest::newRow("576p25 needs exactly 3.0")
        << QVariantMap{{"videoWidth", "720"}, {"videoHeight", "576"}, {"videoFramerate", "25"}, {"avcLevel", "3.0"}}
        << "";
    QTest::newRow("High bitrate within 4.1") << QVariantMap{{"bitrate", 62500}, {"avcLevel", "4.1"}} << "";
    // One above 50000 * 1.25 = 62500. The result is 5.0 and not 4.2, because 4.2 allows no higher
    // bitrate than 4.1.
    QTest::newRow("High bitrate beyond 4.1") << QVariantMap{{"bitrate", 62501}, {"avcLevel", "4.1"}} << "5.0";
    // The tiny default picture would be content with 2.1. The requirement comes from the Blu-ray
    // restriction alone, which asks for 3.0 with the Main profile and for 4.0 with High, as other
    // cases show.
    QTest::newRow("Blu-ray Main needs 3.0")
        << QVariantMap{{"avcProfile", "Main"}, {"hardwareRestriction", true}, {"hardwareValue", "Blu-ray/AVCHD"},
                       {"avcLevel", "2.1"}}
        << "3.0";
    // With the profile "None" the default bitrate of 1500 requires no level, and a frame rate of 0
    // gives no macroblock rate, so even 1b is enough.
    QTest::newRow("small input within 1b")
        << QVariantMap{{"avcProfile", "None"}, {"videoFramerate", "0"}, {"avcLevel", "1b"}} << "";
}

void TestX264Model::requiredLevel()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, required);
    x264Model model(nullptr, nullptr); // the level figures alone, without the rules
    // The level under test is part of the settings here, unlike in levelLimits(), where it is
    // passed to the functions separately.
    applyEntries(model, settings);
    QCOMPARE(requiredAvcLevel(&model), required);
}

// The last two columns are the highest bitrate and the largest buffer. Zero stands for "no limit",
// so callers must not use it as a bound to clamp to.
void TestX264Model::levelLimits_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<int>("buffer");

    const QVariantMap main{{"avcProfile", "Main"}};
    // The medium counts only while its switch is on; the row "medium off" gives the same value
    // without the switch and gets the plain limits of the level.
    const QVariantMap cd{{"avcProfile", "Main"}, {"mediumRestriction", true}, {"mediumValue", "CD"}};
    QTest::newRow("High 4.1") << QVariantMap() << "4.1" << 62500 << 78125;
    QTest::newRow("Main 4.1") << main << "4.1" << 50000 << 62500;
    // Three times the baseline: 50000 * 3 = 150000 and 62500 * 3 = 187500.
    QTest::newRow("High10 4.1") << QVariantMap{{"avcProfile", "High10"}} << "4.1" << 150000 << 187500;
    QTest::newRow("High4:2:2 3.0") << QVariantMap{{"avcProfile", "High4:2:2"}} << "3.0" << 30000 << 30000;
    QTest::newRow("short spelling") << main << "3" << 10000 << 10000;
    QTest::newRow("no level") << main << "unrestricted" << 0 << 0;
    // A medium lowers what the level allows and never raises it.
    QTest::newRow("CD at 3.0 keeps the level's limits") << cd << "3.0" << 10000 << 10000;
    // The smaller figure wins for each limit by itself: 14000 against 50000 for the bitrate and
    // 14500 against 62500 for the buffer. At 3.0 in the row above, the level's 10000 is smaller
    // than both.
    QTest::newRow("CD at 4.1") << cd << "4.1" << 14000 << 14500;
    QTest::newRow("CD at 5.1") << cd << "5.1" << 14000 << 14500;
    QTest::newRow("CD without level") << cd << "unrestricted" << 14000 << 14500;
    // The medium gives 40000 and 30000, both below the 62500 and 78125 of High 4.1. Here the
    // buffer is smaller than the bitrate, so the two must not be mixed up.
    QTest::newRow("BD x2 at High 4.1")
        << QVariantMap{{"mediumRestriction", true}, {"mediumValue", "BD 25/50 - x2"}} << "4.1" << 40000 << 30000;
    QTest::newRow("unrestricted medium at 3.0")
        << with(main, {{"mediumRestriction", true}, {"mediumValue", "unrestricted"}}) << "3.0" << 10000 << 10000;
    // Differs from "no level" above: with the medium switch on, the figure for the medium
    // "unrestricted" is returned, a large number and not zero.
    QTest::newRow("unrestricted medium without level")
        << with(main, {{"mediumRestriction", true}, {"mediumValue", "unrestricted"}}) << "unrestricted" << 720000
        << 720000;
    QTest::newRow("medium off") << with(main, {{"mediumValue", "CD"}}) << "5.1" << 240000 << 240000;
    // When the level follows the input it is a result and not a limit, so it must not restrict the
    // settings from which it is worked out.
    QTest::newRow("minimised level sets no limit") << QVariantMap{{"minimizeAvcLevel", true}} << "4.1" << 0 << 0;
}

void TestX264Model::levelLimits()
{
    QFETCH(QVariantMap, settings);
    QFETCH(QString, level);
    QFETCH(int, bitrate);
    QFETCH(int, buffer);
    x264Model model(nullptr, nullptr); // the level figures alone, without the rules
    applyEntries(model, settings);
    QCOMPARE(AVCLevel::maxBitrateForLevel(&model, level), bitrate);
    QCOMPARE(AVCLevel::maxBufferForLevel(&model, level), buffer);
}

// ------------------------------------------------------- level adjustment

void TestX264Model::adjustToLevel_data()
{
    QTest::addColumn<QVariantMap>("before");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QVariantMap>("after");

    // Both VBV values start at 1000 and are raised to their new maxima, so the adjustment sets the
    // values and not only the bounds. The 48 x 48 picture leaves all 16 references possible.
    QTest::newRow("High 4.1: the level's bounds")
        << QVariantMap{{"avcLevel", "4.1"}, {"vbvMaxBitrate", 1000}, {"vbvMaxBuffer", 1000}} << "4.1"
        << QVariantMap{{"bitrate.maximum", 62500}, {"vbvMaxBitrate.maximum", 62500}, {"vbvMaxBitrate", 62500},
                       {"vbvMaxBuffer.maximum", 78125}, {"vbvMaxBuffer", 78125}, {"maxReferences.maximum", 16},
                       {"p4x4.enabled", false}, {"avcLevel", "4.1"}};
    // Only the bounds move to the 240000 of Main 5.1. The values stay at their defaults 62500 and
    // 78125; without keepVBV they would follow the bounds, as in the row above.
    QTest::newRow("keepVBV keeps the values")
        << QVariantMap{{"avcProfile", "Main"}, {"keepVBV", true}, {"avcLevel", "5.1"}} << "5.1"
        << QVariantMap{{"bitrate.maximum", 240000}, {"vbvMaxBitrate.maximum", 240000}, {"vbvMaxBitrate", 62500},
                       {"vbvMaxBuffer.maximum", 240000}, {"vbvMaxBuffer", 78125}};
    // In this mode the VBV bitrate is tied to the bitrate of 8000, and keepVBV does not prevent
    // that. The buffer still gets the bound of High 4.1.
    QTest::newRow("1-pass average bitrate: VBV rate is the bitrate")
        << QVariantMap{{"encodingTyp", "average bitrate (1-pass)"}, {"bitrate", 8000}, {"keepVBV", true}}
        << "4.1"
        << QVariantMap{{"vbvMaxBitrate.maximum", 8000}, {"vbvMaxBitrate", 8000}, {"vbvMaxBuffer.maximum", 78125}};
    QTest::newRow("1080p at 4.1: four references") << with(fullHd, {{"avcLevel", "4.1"}}) << "4.1"
                                                   << QVariantMap{{"maxReferences.maximum", 4}};
    // The small picture would allow 16 references at this level, so the six come from the Blu-ray
    // restriction.
    QTest::newRow("Blu-ray: at most six references")
        << QVariantMap{{"hardwareRestriction", true}, {"hardwareValue", "Blu-ray/AVCHD"}} << "4.1"
        << QVariantMap{{"maxReferences.maximum", 6}};
    // The zero for the two VBV maxima again means that there is no limit, while the bitrate gets a
    // large number as its upper bound.
    QTest::newRow("no level: lifted bounds")
        << QVariantMap{{"avcLevel", "unrestricted"}} << "unrestricted"
        << QVariantMap{{"bitrate.maximum", 7500000}, {"vbvMaxBitrate.maximum", 0}, {"vbvMaxBuffer.maximum", 0},
                       {"maxReferences.maximum", 16}, {"p4x4.enabled", true}};
    QTest::newRow("CD at 3.0 keeps the level's bounds")
        << QVariantMap{{"avcProfile", "Main"}, {"mediumRestriction", true}, {"mediumValue", "CD"},
                       {"avcLevel", "3.0"}}
        << "3.0" << QVariantMap{{"bitrate.maximum", 10000}, {"vbvMaxBitrate.maximum", 10000},
                                {"vbvMaxBuffer.maximum", 10000}};
    QTest::newRow("CD without level")
        << QVariantMap{{"avcProfile", "Main"}, {"mediumRestriction", true}, {"mediumValue", "CD"},
                       {"avcLevel", "unrestricted"}}
        << "unrestricted"
        << QVariantMap{{"bitrate.maximum", 14000}, {"vbvMaxBitrate.maximum", 14000}, {"vbvMaxBuffer.maximum", 14500}};
    // At level 3.0 the B-frames decide: without them p4x4 stays available, and with the default of
    // three it is disabled and its value is cleared as well, as the next row shows.
    QTest::newRow("p4x4 at 3.0 without B-frames")
        << QVariantMap{{"maxBFrames", 0}, {"p4x4", true}, {"p4x4.enabled", true}} << "3.0"
        << QVariantMap{{"p4x4.enabled", true}, {"p4x4", true}};
    QTest::newRow("p4x4 at 3.0 with B-frames")
        << QVariantMap{{"p4x4", true}, {"p4x4.enabled", true}} << "3.0"
        << QVariantMap{{"p4x4.enabled", false}, {"p4x4", false}};
    // The field starts disabled, so the adjustment has to enable it. Below level 3 B-frames do not
    // matter; the default of three is in effect here.
    QTest::newRow("p4x4 below 3") << QVariantMap{{"p4x4", true}} << "2.1"
                                  << QVariantMap{{"p4x4.enabled", true}, {"p4x4", true}};
    // Without p8x8 there are no partitions to divide further, so p4x4 goes off even when no level
    // restricts it.
    QTest::newRow("p4x4 needs p8x8")
        << QVariantMap{{"p8x8", false}, {"p4x4", true}, {"p4x4.enabled", true}, {"avcLevel", "unrestricted"}}
        << "unrestricted" << QVariantMap{{"p4x4.enabled", false}, {"p4x4", false}};
    // The switch overrides the level: at 4.1 with B-frames p4x4 would otherwise be disabled, as in
    // the first row.
    QTest::newRow("p4x4 always allowed") << QVariantMap{{"alwaysAllowP4x4", true}} << "4.1"
                                         << QVariantMap{{"p4x4.enabled", true}};

    // The level follows the input: the declared level is the one the input
    // needs, and the VBV keeps the stream within it.
    const QVariantMap minimize = with(fullHd, {{"minimizeAvcLevel", true}, {"videoFramerate", "25"}});
    // 204000 macroblocks per second lead to 3.2, where High allows 20000 * 1.25 = 25000 for rate
    // and buffer. The bitrate field keeps its wide range, because a higher bitrate may raise the
    // level, while the VBV holds the stream to the level declared now.
    QTest::newRow("minimised 1080p25")
        << with(minimize, {{"avcLevel", "4.1"}}) << "4.1"
        << QVariantMap{{"avcLevel", "3.2"}, {"bitrate.maximum", 7500000}, {"vbvMaxBitrate.maximum", 25000},
                       {"vbvMaxBitrate", 25000}, {"vbvMaxBuffer.maximum", 25000}, {"vbvMaxBuffer", 25000},
                       {"maxReferences.maximum", 16}, {"p4x4.enabled", true}};
    // 408000 macroblocks per second need 4.2. The name of the option suggests lowering, but the
    // level also goes up when the input asks for it.
    QTest::newRow("minimised 1080p50 raises the level")
        << with(minimize, {{"videoFramerate", "50"}, {"avcLevel", "4.1"}}) << "4.1"
        << QVariantMap{{"avcLevel", "4.2"}, {"bitrate.maximum", 7500000}, {"vbvMaxBitrate", 62500},
                       {"vbvMaxBuffer", 78125}};
    // p4x4 together with B-frames is ruled out from level 3 on, which this input exceeds. The
    // choice of the user is kept and the level is given up instead, and with it the VBV limits.
    QTest::newRow("minimised with p4x4 declares no level")
        << with(minimize, {{"p4x4", true}, {"avcLevel", "4.1"}}) << "4.1"
        << QVariantMap{{"avcLevel", "unrestricted"}, {"bitrate.maximum", 7500000}, {"vbvMaxBitrate.maximum", 0},
                       {"vbvMaxBuffer.maximum", 0}, {"p4x4", true}};
    // The default bitrate of 1500 leads to level 2.0 with its 2000 for rate and buffer, which is
    // less than a CD allows. The bitrate field is bounded by the medium alone, hence 14000.
    QTest::newRow("minimised on a CD keeps the smaller bounds")
        << QVariantMap{{"minimizeAvcLevel", true}, {"avcProfile", "Main"}, {"mediumRestriction", true},
                       {"mediumValue", "CD"}}
        << "4.1"
        << QVariantMap{{"avcLevel", "2.0"}, {"bitrate.maximum", 14000}, {"vbvMaxBitrate", 2000},
                       {"vbvMaxBuffer", 2000}};
    const QVariantMap bluRay{{"minimizeAvcLevel", true}, {"hardwareRestriction", true},
                             {"hardwareValue", "Blu-ray/AVCHD"}};
    // Blu-ray with High needs at least 4.0, even for this tiny picture: 20000 * 1.25 = 25000 for
    // the rate and 25000 * 1.25 = 31250 for the buffer.
    QTest::newRow("minimised Blu-ray High")
        << bluRay << "4.1"
        << QVariantMap{{"avcLevel", "4.0"}, {"vbvMaxBitrate", 25000}, {"vbvMaxBuffer", 31250},
                       {"maxReferences.maximum", 6}};
    QTest::newRow("minimised Blu-ray with p4x4") << with(bluRay, {{"p4x4", true}}) << "4.1"
                                                 << QVariantMap{{"avcLevel", "unrestricted"}};
}

// Calls the adjustment directly, with a service that does not react to changes. The level is an
// argument of its own and need not be the avcLevel field's value: several rows adjust to 3.0 or
// 2.1 while the field still holds 4.1.
void TestX264Model::adjustToLevel()
{
    QFETCH(QVariantMap, before);
    QFETCH(QString, level);
    QFETCH(QVariantMap, after);
    LevelOnlyService service;
    x264Model model(nullptr, &service);
    applyEntries(model, before);
    // Created after the preparation, so only messages of the adjustment count. None of the rows
    // may cause an error, in contrast to impossibleReferencesAreReported().
    MessageRecorder log;
    service.adjustToLevel(&model, level);
    const QStringList wrong = differences(model, after);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    QCOMPARE(log.texts(ERROR), QStringList());
}

// A 1080p frame of 3133440 bytes does not fit the reference memory of level 3.0 even once, so the
// calculation ends at zero references. That is reported, yet the field still gets a usable
// maximum.
void TestX264Model::impossibleReferencesAreReported()
{
    for (const bool pyramid : {false, true}) {
        LevelOnlyService service;
        x264Model model(nullptr, &service);
        // The pyramid is controlled through the number of B-frames: bFramePyramid is "normal" by
        // default but needs B-frames to take effect.
        applyEntries(model, with(fullHd, {{"avcLevel", "3.0"}, {"maxBFrames", pyramid ? 3 : 0}}));
        MessageRecorder log;
        service.adjustToLevel(&model, "3.0");
        QVERIFY(log.contains(ERROR, "max reference frame count of zero"));
        // The maximum falls back to one, or to two with a pyramid. It must not become zero,
        // because the smallest value of the field is one.
        QCOMPARE(model.getMaximum("maxReferences"), pyramid ? 2.0 : 1.0);
    }
}

// The level logic also serves a model that has only a few of the x264 fields. It must then limit
// the two bitrates and leave the VBV, reference and p4x4 fields alone, since this model does not
// have them.
void TestX264Model::cudaModelGetsOnlyBitrateBounds()
{
    GenericModel cuda("cudaH264Model");
    cuda.addListField("avcProfile", "High", {"Base", "Main", "High"});
    // Appends "auto" to a copy of the shared list, in the place where the x264 model has
    // "unrestricted".
    cuda.addListField("avcLevel", "auto", QStringList(avcLevels) << "auto");
    cuda.addRangeField("bitrate", 5000, 16, 240000, 1);
    cuda.addRangeField("bitratePeak", 8000, 16, 240000, 1);
    cuda.addBoolField("hardwareRestriction", true);
    cuda.addStringField("hardwareValue", "Blu-ray/AVCHD");
    cuda.addStringField("videoWidth", "1280");
    cuda.addStringField("videoHeight", "720");
    cuda.addStringField("videoFramerate", "25");
    cuda.addStringField("outputColorSpace", "i420");
    LevelOnlyService service;
    cuda.registerService(&service);
    MessageRecorder log;
    service.adjustToLevel(&cuda, "4.1");
    // The table's bitrate, without the profile factor of the x264 model.
    QCOMPARE(cuda.getMaximum("bitrate"), 50000.0);
    // The peak bitrate gets the same bound as the average one.
    QCOMPARE(cuda.getMaximum("bitratePeak"), 50000.0);
    QCOMPARE(log.texts(ERROR), QStringList()); // no x264 field was asked for
    // 720p25 has 3600 * 25 = 90000 macroblocks per second, less than the 204000 that already fit
    // 3.2. The 4.0 therefore comes from Blu-ray with the High profile.
    QCOMPARE(AVCLevel::getMinLevelForInput(&cuda), QString("4.0"));
    cuda.setValue("hardwareRestriction", false);
    cuda.setValue("videoFramerate", "0");
    cuda.setValue("hardwareValue", "none");
    cuda.setValue("bitrate", 16);
    // With restriction, frame rate and bitrate reduced to nothing or the minimum, the lowest level
    // remains, although the picture is still 1280 x 720. The frame size alone does not raise the
    // result here.
    QCOMPARE(AVCLevel::getMinLevelForInput(&cuda), QString("1.0"));
}

// --------------------------------------------------------- following others

namespace {

// Imitates the filtering model with the fields that the x264 model takes over, filled with values
// that differ from the x264 defaults. The caller owns the result and has to delete it. The object
// name is essential, since adjustToModel() goes by it.
GenericModel *filteringLikeModel()
{
    auto *filtering = new GenericModel("FilteringModel");
    filtering->addListField("scanorder", "top field first", scanTypes);
    filtering->addBoolField("progressive2Interlaced", true);
    filtering->addStringField("outputPar", "16:15");
    filtering->addStringField("forceOutputParValue", "ITU 601");
    filtering->addStringField("outputColorMatrix", "bt709");
    filtering->addRangeField("outputWidth", 1920, 16, 8192, 2);
    filtering->addRangeField("outputHeight", 1080, 16, 8192, 2);
    filtering->addDoubleRangeField("outputFramerate", 29.97, 1, 300, 0.001);
    return filtering;
}

} // namespace

// First takes over the whole model in one call, then follows single changes by signal. Both ways
// have to lead to the same x264 fields.
void TestX264Model::followsFilteringModelAsAWhole()
{
    QScopedPointer<GenericModel> filtering(filteringLikeModel());
    x264Model model;
    // Set up after the construction, so it counts only the signals of the adjustment.
    QSignalSpy changed(&model, &VidraxModel::changed);
    model.adjustToModel(filtering.data());
    const QVariantMap expected{{"video_scanorder", "top field first"}, {"progressiveToInterlace", "true"},
                               {"pixelAspectRatio", "16:15"},         {"outputParTyp", "ITU 601"},
                               {"inputColorMatrix", "bt709"},         {"videoWidth", "1920"},
                               {"videoHeight", "1080"},               {"videoFramerate", "29.97"}};
    const QStringList wrong = differences(model, expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
    // Each write is announced on its own.
    QCOMPARE(changed.count(), expected.size());

    // Then by changed field names, as the main window connects them.
    QObject::connect(filtering.data(), &VidraxModel::changed, &model, &VidraxModel::update);
    // From here on only the signal connects the two models, without another call of
    // adjustToModel().
    filtering->setValue("outputWidth", 1280);
    filtering->setValue("outputFramerate", 23.976);
    QCOMPARE(model.getString("videoWidth"), QString("1280"));
    QCOMPARE(model.getString("videoFramerate"), QString("23.976"));
}

// Each row changes one field of a sending model and names the x264 field that has to follow, with
// its expected text.
void TestX264Model::followsChangedFieldsOfAnyModel_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");

    QTest::newRow("width from the filtering") << "FilteringModel" << "outputWidth" << QVariant(1280) << "videoWidth"
                                              << "1280";
    // The same field from a sender with an unknown name still counts: for single changes the name
    // of the field decides, not that of the model. adjustToModel() behaves differently, see
    // unknownModelChangesNothing().
    QTest::newRow("width from any model") << "SomeOtherModel" << "outputWidth" << QVariant(720) << "videoWidth"
                                          << "720";
    QTest::newRow("height") << "FilteringModel" << "outputHeight" << QVariant(576) << "videoHeight" << "576";
    QTest::newRow("frame rate") << "FilteringModel" << "outputFramerate" << QVariant(59.94) << "videoFramerate"
                                << "59.94";
    QTest::newRow("calculated bitrate") << "CalculatorModel" << "calculatedBitrate" << QVariant(4200) << "bitrate"
                                        << "4200";
    QTest::newRow("scan order") << "FilteringModel" << "scanorder" << QVariant("bottom field first")
                                << "video_scanorder" << "bottom field first";
    QTest::newRow("progressive to interlaced") << "FilteringModel" << "progressive2Interlaced" << QVariant(true)
                                               << "progressiveToInterlace" << "true";
    QTest::newRow("aspect ratio") << "FilteringModel" << "outputPar" << QVariant("64:45") << "pixelAspectRatio"
                                  << "64:45";
    QTest::newRow("aspect standard") << "FilteringModel" << "forceOutputParValue" << QVariant("MPEG-4")
                                     << "outputParTyp" << "MPEG-4";
    // The output of the filtering is the input of the encoder, so outputColorMatrix goes to
    // inputColorMatrix. The filtering's own inputColorMatrix describes the source and goes to
    // source_inputColorMatrix in the next row; the similar names invite a mix-up.
    QTest::newRow("output colour matrix") << "FilteringModel" << "outputColorMatrix" << QVariant("bt601")
                                          << "inputColorMatrix" << "bt601";
    QTest::newRow("input colour matrix") << "FilteringModel" << "inputColorMatrix" << QVariant("bt2020nc")
                                         << "source_inputColorMatrix" << "bt2020nc";
    QTest::newRow("input primaries") << "FilteringModel" << "inputColorPrimes" << QVariant("bt709")
                                     << "source_inputColorPrimes" << "bt709";
    QTest::newRow("input transfer") << "FilteringModel" << "inputColorTransfer" << QVariant("smpte2084")
                                    << "source_inputColorTransfer" << "smpte2084";
    QTest::newRow("output folder") << "GlobalDataModel" << "outputDir" << QVariant("/media/out dir")
                                   << "main_output" << "/media/out dir";
    QTest::newRow("default output") << "GlobalDataModel" << "defaultOutputPath" << QVariant("/home/u/Videos")
                                    << "main_defaultOutput" << "/home/u/Videos";
}

// Builds a sender with the single field of the row and lets a change travel over the signal, as it
// does between the models of the application.
void TestX264Model::followsChangedFieldsOfAnyModel()
{
    QFETCH(QString, sender);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    GenericModel other(sender);
    // The type of the value selects the class of the field. The start values 16, 1.0, false and
    // the empty text differ from the values in the rows, so the set() below is a real change that
    // gets announced.
    if (value.type() == QVariant::Int)
        other.addRangeField(name, 16, 0, 100000, 1);
    else if (value.type() == QVariant::Double)
        other.addDoubleRangeField(name, 1.0, 0.0, 1000.0, 0.001);
    else if (value.type() == QVariant::Bool)
        other.addBoolField(name, false);
    else
        other.addStringField(name, QString());
    x264Model model;
    QObject::connect(&other, &VidraxModel::changed, &model, &VidraxModel::update);
    other.set(name, "value", value);
    QCOMPARE(model.getString(target), expected);
}

// The last column is the target size after the change; 700.0 is the default and means that the
// calculated size was not taken over.
void TestX264Model::calculatorSizeNeedsARealChange_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<double>("calculated");
    QTest::addColumn<double>("targetSize");
    // The field works in steps of a tenth. A difference of 0.05 can come from rounding in the
    // calculator, and following it would let the two models change each other back and forth; 0.1
    // in the next row is taken over.
    QTest::newRow("rounding is no change") << "custom" << 700.05 << 700.0;
    QTest::newRow("a tenth is") << "custom" << 700.1 << 700.1;
    QTest::newRow("smaller size") << "custom" << 650.0 << 650.0;
    // With a fixed size such as "1 CD" the mode determines the target, so the calculated size must
    // not overwrite it.
    QTest::newRow("not custom: kept") << "1 CD" << 650.0 << 700.0;
}

// Sends one calculated size over the signal and checks both the target size and the message for an
// ignored change.
void TestX264Model::calculatorSizeNeedsARealChange()
{
    QFETCH(QString, mode);
    QFETCH(double, calculated);
    QFETCH(double, targetSize);
    GenericModel calculator("CalculatorModel");
    calculator.addDoubleRangeField("calculatedFilesize", 1.0, 0.0, 100000.0, 0.01);
    calculator.addRangeField("calculatedBitrate", 2500, 0, 100000, 1);
    x264Model model;
    // Set before the connection is made, so the mode is already in effect when the calculated size
    // arrives.
    model.setValue("targetSizeMode", mode);
    QObject::connect(&calculator, &VidraxModel::changed, &model, &VidraxModel::update);
    MessageRecorder log;
    calculator.setValue("calculatedFilesize", calculated);
    QCOMPARE(model.getDouble("targetSize"), targetSize);
    // The message appears exactly when the mode is the reason. In the row with the rounding
    // difference the size is kept too, but without this message.
    QCOMPARE(log.contains(INTERNALS, "ignoring target size change since targetSizeMode isn't custom"),
             mode != "custom");

    // As a whole: the bitrate, then the size.
    model.adjustToModel(&calculator);
    // The calculated bitrate was not changed and so never signalled. It can only have arrived
    // through the adjustment to the whole model, replacing the default of 1500.
    QCOMPARE(model.getInt("bitrate"), 2500);
}

// The reaction depends on two fields of the main tab, while a change signals only one of them. The
// rows therefore give the state of the structure switch and the field that changes afterwards.
void TestX264Model::bluRayStructure_data()
{
    QTest::addColumn<bool>("structure");
    QTest::addColumn<QString>("changedField");
    QTest::addColumn<QVariant>("newValue");
    QTest::addColumn<QVariantMap>("after");

    // "Base" is what the test itself sets beforehand, so this map stands for a model that did not
    // react.
    const QVariantMap untouched{{"avcProfile", "Base"}, {"hardwareRestriction", "false"},
                                {"hardwareValue", "unrestricted"}};
    // With a Blu-ray structure the restriction is switched on and the profile "Base" has to give
    // way to "Main".
    const QVariantMap bluRay{{"avcProfile", "Main"}, {"hardwareRestriction", "true"},
                             {"hardwareValue", "Blu-ray/AVCHD"}};
    QTest::newRow("structure switched on") << false << "generateStructure" << QVariant(true) << bluRay;
    // Switching the structure off makes no change of its own to the encoder settings.
    QTest::newRow("structure switched off") << true << "generateStructure" << QVariant(false) << untouched;
    QTest::newRow("x264 with structure") << true << "videoHandling" << QVariant("x264") << bluRay;
    QTest::newRow("passthrough with structure") << true << "videoHandling" << QVariant("passthrough") << bluRay;
    // The x264 settings are left alone when another encoder produces the video, even with the
    // structure switched on.
    QTest::newRow("x265 with structure") << true << "videoHandling" << QVariant("x265") << untouched;
    QTest::newRow("x264 without structure") << false << "videoHandling" << QVariant("x264") << untouched;
}

void TestX264Model::bluRayStructure()
{
    QFETCH(bool, structure);
    QFETCH(QString, changedField);
    QFETCH(QVariant, newValue);
    QFETCH(QVariantMap, after);
    GenericModel mainTab("MainTabModel");
    // Part of the preparation: the field gets its state before the connection exists, so the x264
    // model has to look it up when the other field changes.
    mainTab.addBoolField("generateStructure", structure);
    // Differs from all values the rows set, so each of them is a real change. The first row also
    // shows that the structure switch takes effect while this value is in place.
    mainTab.addStringField("videoHandling", "ignore");
    x264Model model;
    // Replaces the default "High", so that the change to "Main" as well as its absence can be
    // seen.
    model.setValue("avcProfile", "Base");
    QObject::connect(&mainTab, &VidraxModel::changed, &model, &VidraxModel::update);
    mainTab.set(changedField, "value", newValue);
    const QStringList wrong = differences(model, after);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join("; ")));
}

// The fields are those of the filtering model and only the object name is different. Taking over a
// whole model goes by that name, so nothing may be written and no signal sent.
void TestX264Model::unknownModelChangesNothing()
{
    QScopedPointer<GenericModel> filtering(filteringLikeModel());
    filtering->setObjectName("SomethingElse");
    x264Model model;
    QSignalSpy changed(&model, &VidraxModel::changed);
    model.adjustToModel(filtering.data());
    QCOMPARE(changed.count(), 0);
    // Still the default width, although the other model offers 1920.
    QCOMPARE(model.getString("videoWidth"), QString("48"));
}

// Checks the wiring in the real main window: the test makes no connection itself, so the folder
// can reach the x264 model only through one made by the window.
void TestX264Model::mainWindowOwnsOneFollowingModel()
{
    QTime started = QTime::currentTime();
    VidraxMainWindow window(nullptr, started);
    x264Model *model = window.x264SettingsModel();
    // Ends the test if there is no model, before the pointer is used.
    QVERIFY(model);
    // As a child of the window the model is deleted together with it, so the pointer must neither
    // be deleted here nor be used after the window is gone.
    QCOMPARE(model->parent(), &window);
    QCOMPARE(model->getBool("x264SupportFadeCompensate"), false);
    window.globalModel()->setValue("outputDir", "/media/out dir");
    QCOMPARE(model->getString("main_output"), QString("/media/out dir"));
}

// The input is 1920 x 1080 in each row; frame rate and bitrate decide which level the minimising
// has to arrive at.
void TestX264Model::minimisedLevelIsOneTheStreamKeeps_data()
{
    QTest::addColumn<double>("frameRate");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("vbvRate");
    QTest::addColumn<int>("vbvBuffer");
    // High profile: 1.25 times the level's rate and buffer.
    QTest::newRow("1080p50 needs more than 4.1") << 50.0 << 1500 << "4.2" << 62500 << 78125;
    // 204000 macroblocks per second fit 3.2, with 20000 * 1.25 = 25000 for both VBV figures.
    QTest::newRow("1080p25 needs less") << 25.0 << 1500 << "3.2" << 25000 << 25000;
    // The picture would fit 3.2, but 30000 exceeds the 25000 that High allows there and at 4.0.
    // The next level with room is 4.1, with 62500.
    QTest::newRow("the bitrate decides") << 25.0 << 30000 << "4.1" << 62500 << 78125;
}

// With the x264 rules in place: the level follows the input on a device
// without restrictions too, and the VBV keeps the stream within it.
void TestX264Model::minimisedLevelIsOneTheStreamKeeps()
{
    QFETCH(double, frameRate);
    QFETCH(int, bitrate);
    QFETCH(QString, level);
    QFETCH(int, vbvRate);
    QFETCH(int, vbvBuffer);
    QScopedPointer<GenericModel> filtering(filteringLikeModel());
    filtering->setValue("outputFramerate", frameRate);
    // The filtering model starts out interlaced. Both settings are turned to progressive, so that
    // the rows depend on frame rate and bitrate alone.
    filtering->setValue("progressive2Interlaced", false);
    filtering->setValue("scanorder", "progressive");
    x264Model model;
    model.adjustToModel(filtering.data());
    model.setValue("bitrate", bitrate);
    // Still the default: neither the new input nor the bitrate has moved the level so far. The
    // change checked below is therefore the work of the switch.
    QCOMPARE(model.getString("avcLevel"), QString("4.1"));
    model.setValue("minimizeAvcLevel", true);
    QCOMPARE(model.getString("hardwareValue"), QString("unrestricted"));
    QCOMPARE(model.getString("avcLevel"), level);
    // Empty means that the declared level is sufficient. This asks the calculator independently of
    // the expected level in the row.
    QCOMPARE(requiredAvcLevel(&model), QString());
    QCOMPARE(model.getInt("vbvMaxBitrate"), vbvRate);
    QCOMPARE(model.getInt("vbvMaxBuffer"), vbvBuffer);
    QVERIFY(model.getInt("bitrate") <= model.getInt("vbvMaxBitrate"));
    // After a higher bitrate (the level goes along, or the bitrate is
    // bounded) the stream still keeps the level it declares.
    model.setValue("bitrate", 100000);
    QCOMPARE(requiredAvcLevel(&model), QString());
    QVERIFY(model.getInt("bitrate") <= model.getInt("vbvMaxBitrate"));
}

// Creates the application object before the tests run; the main window test needs it, because
// widgets cannot exist without one. The moc output is included below because the class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestX264Model)
#include "tst_x264model.moc"
