#include "core/helpers/TextFiles.h"
#include "core/messaging/Messaging.h"
#include "core/model/ModelXml.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"
#include "encoders/x264/x264Model.h"
#include "support/MessageRecorder.h"
#include "support/TestFiles.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QtTest>

class TestX264Model : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fieldTable_data();
    void fieldTable();
    void holdsExactlyTheTableFields();
    void levelDefaultsAreTheHighProfileLimitsOfLevel41();

    void xmlRoundTripKeepsEveryValue();
    void profileAdditionLosesFileOptions();
    void fileOptionsAreRemovedWithTheirValues_data();
    void fileOptionsAreRemovedWithTheirValues();
    void unsplittableAdditionFromAFileIsDropped();

private:
    QTemporaryDir m_dir;
};

void TestX264Model::initTestCase()
{
    QVERIFY(m_dir.isValid());
    loadResources();
    QCOMPARE(modelVersions.value("x264Model"), QString("131118"));
}

// ------------------------------------------------------------- field table

namespace {

struct FieldRow {
    const char *name;
    const char *kind;
    const char *value;
    double minimum;
    double maximum;
    double step;
    QStringList choices;
    bool enabled;
};

// Every field as registered: kind (field class), default, range, choices and
// enabled state. The installed x264 has no --fade-compensate, so that
// capability starts as "not supported".
const QVector<FieldRow> &fieldRows()
{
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
        {"adaptiveQuantization", "VidraxListField", "disabled", 0.0, 0.0, 0.0, QStringList{"disabled", "manual", "automatic", "automatic2"}, true},
        {"adaptiveQuantizationStrength", "VidraxDoubleRangeField", "0.0", 0.0, 2.0, 0.1, QStringList(), false},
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
        {"vuiColorPrimesValue", "VidraxListField", "undef", 0.0, 0.0, 0.0, QStringList{"undef", "bt709", "bt470m", "bt470bg", "smpte170m", "smpte240m", "film"}, false},
        {"vuiTransfer", "VidraxBoolField", "false", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiTransferValue", "VidraxListField", "undef", 0.0, 0.0, 0.0, QStringList{"undef", "bt709", "bt470m", "bt470bg", "linear", "log100", "log316", "smpte170m", "smpte240m"}, false},
        {"vuiColorMatrix", "VidraxBoolField", "true", 0.0, 0.0, 0.0, QStringList(), true},
        {"vuiColorMatrixValue", "VidraxListField", "undef", 0.0, 0.0, 0.0, QStringList{"undef", "bt709", "fcc", "bt470bg", "smpte170m", "smpte240m", "GBR", "YCgCo"}, false},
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
        {"menus", "VidraxListField", "Main", 0.0, 0.0, 0.0, QStringList{"Main", "Adjustments", "Timecodes"}, true},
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
    return rows;
}

} // namespace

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

void TestX264Model::fieldTable()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, step);
    QFETCH(QStringList, choices);
    QFETCH(bool, enabled);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    x264Model model;
    QVERIFY(model.hasField(name));
    QCOMPARE(QString::fromLatin1(model.field(name)->metaObject()->className()), kind);
    QCOMPARE(model.isEnabled(name), enabled);
    if (kind == "VidraxRangeField" || kind == "VidraxDoubleRangeField") {
        QCOMPARE(model.getDouble(name), value.toDouble());
        QCOMPARE(model.getMinimum(name), minimum);
        QCOMPARE(model.getMaximum(name), maximum);
        QCOMPARE(model.getStepping(name), step);
    } else {
        QCOMPARE(model.getString(name), value);
    }
    if (kind == "VidraxListField")
        QCOMPARE(model.getElements(name), choices);
}

void TestX264Model::holdsExactlyTheTableFields()
{
    x264Model model;
    QCOMPARE(model.objectName(), QString("x264Model"));
    QStringList names = model.fieldNames();
    names.sort();
    QStringList expected;
    for (const FieldRow &row : fieldRows())
        expected << QString::fromLatin1(row.name);
    expected.sort();
    QCOMPARE(names, expected);
}

void TestX264Model::levelDefaultsAreTheHighProfileLimitsOfLevel41()
{
    x264Model model;
    QCOMPARE(model.getString("avcLevel"), QString("4.1"));
    QCOMPARE(model.getString("avcProfile"), QString("High"));
    // High profile: 1.25 times the level's baseline limits (50000 and 62500).
    QCOMPARE(model.getInt("vbvMaxBitrate"), 62500);
    QCOMPARE(model.getInt("vbvMaxBuffer"), 78125);
}

// --------------------------------------------------------------- XML form

namespace {

QString saveModel(VidraxModel &model, const QString &path)
{
    QDomDocument document;
    model.toXml(QString(), document);
    if (saveTextTo(ModelXml::xmlText(document), path) != 0)
        return QString();
    return QString::fromUtf8(readAll(path));
}

// A profile as someone else might hand it over: one x264 model element.
QByteArray profileWithAddition(const QString &addition)
{
    QDomDocument document;
    QDomElement root = document.createElement("VidraxModel");
    root.setAttribute("name", "x264Model");
    root.setAttribute("version", "131118");
    document.appendChild(root);
    const QList<QPair<QString, QString>> data{{"bitrate", "3000"},
                                              {"commandLineAddition", addition},
                                              {"avcProfile", "Main"}};
    for (const auto &entry : data) {
        QDomElement element = document.createElement("VidraxData");
        element.setAttribute("name", entry.first);
        element.setAttribute("value", entry.second);
        root.appendChild(element);
    }
    return document.toByteArray(1);
}

} // namespace

void TestX264Model::xmlRoundTripKeepsEveryValue()
{
    x264Model model;
    model.setValue("avcProfile", "Main");
    model.setValue("avcLevel", "unrestricted");
    model.setValue("bitrate", 4321);
    model.setValue("rateFactor", 21.25);
    model.setValue("subPixelPrecision", x264SubpixelModes.at(9));
    model.setValue("Encoding settings", "cabac=1 / ref=3 / deblock=1:0:0");
    model.setValue("commandLineAddition", "--no-asm --qp 20 --tcfile-in \"a b.txt\"");
    model.setValue("statisticFile", "/tmp/stats file.log");
    model.setValue("deblockingStrength", -6);
    model.setValue("x264SupportFadeCompensate", true);
    model.setEnabled("quantizer", true);
    const QString first = m_dir.filePath("roundtrip.xml");
    const QString firstText = saveModel(model, first);
    QVERIFY(firstText.contains("version=\"131118\""));
    QVERIFY(firstText.contains("name=\"x264Model\""));

    x264Model copy;
    MessageRecorder log;
    QCOMPARE(copy.loadSettings(first, true, false), int(ModelXml::Applied));
    QCOMPARE(log.texts(ERROR), QStringList());
    for (const QString &name : model.fieldNames())
        QCOMPARE(copy.getString(name), model.getString(name));
    // The stored form reproduces byte for byte.
    QCOMPARE(saveModel(copy, m_dir.filePath("again.xml")), firstText);
}

void TestX264Model::profileAdditionLosesFileOptions()
{
    const QString path = m_dir.filePath(x264Model::defaultsFileName());
    QVERIFY(writeFile(path, profileWithAddition("--no-asm --output /home/u/.bashrc --stats=/tmp/s.log "
                                                "--qp 20 --opencl --opencl-clbin k.bin --dump-yuv d.yuv "
                                                "--tcfile-out t.txt --outp x.264")));
    x264Model model;
    MessageRecorder log;
    QCOMPARE(model.loadSettings(path, true, true), int(ModelXml::Applied));
    QCOMPARE(model.getString("commandLineAddition"), QString("--no-asm --qp 20 --opencl"));
    // The default is cleaned too: a reset must not bring the options back.
    QCOMPARE(model.getDefault("commandLineAddition").toString(), QString("--no-asm --qp 20 --opencl"));
    // Everything else of the profile is applied.
    QCOMPARE(model.getInt("bitrate"), 3000);
    QCOMPARE(model.getString("avcProfile"), QString("Main"));
    const QStringList errors = log.texts(ERROR);
    QCOMPARE(errors.size(), 1);
    for (const char *option : {"--output", "--stats=/tmp/s.log", "--opencl-clbin", "--dump-yuv", "--tcfile-out",
                                  "--outp"})
        QVERIFY2(errors.first().contains(option), qPrintable(errors.first()));
}

void TestX264Model::fileOptionsAreRemovedWithTheirValues_data()
{
    QTest::addColumn<QString>("addition");
    QTest::addColumn<QString>("kept");

    QTest::newRow("nothing to remove keeps the text as written")
        << "--no-asm  --deblock -1:-1 --zones \"0,10,q=20\"" << "--no-asm  --deblock -1:-1 --zones \"0,10,q=20\"";
    QTest::newRow("output with its value") << "--output a.mkv --no-asm" << "--no-asm";
    QTest::newRow("value attached by =") << "--stats=x.log --no-asm" << "--no-asm";
    QTest::newRow("unambiguous prefix") << "--tcfile-o t.txt --aud" << "--aud";
    QTest::newRow("index file") << "--index i.ffindex --aud" << "--aud";
    QTest::newRow("short -o with value") << "-o out.264 --aud" << "--aud";
    QTest::newRow("short -o value attached") << "-oout.264 --aud" << "--aud";
    QTest::newRow("short flags run together") << "-8o out.264 --aud" << "--aud";
    QTest::newRow("quoted value with blanks") << "--output \"a b.mkv\" --aud" << "--aud";
    QTest::newRow("own options that are prefixes stay") << "--qp 20 --opencl --qpfile q.txt"
                                                        << "--qp 20 --opencl --qpfile q.txt";
    QTest::newRow("negative values stay") << "--deblock -1:-1 --chroma-qp-offset -2"
                                          << "--deblock -1:-1 --chroma-qp-offset -2";
    QTest::newRow("kept value needing quotes") << "--tcfile-in \"a b.txt\" --dump-yuv d" << "--tcfile-in \"a b.txt\"";
    QTest::newRow("option at the end without value") << "--aud --output" << "--aud";
}

void TestX264Model::fileOptionsAreRemovedWithTheirValues()
{
    QFETCH(QString, addition);
    QFETCH(QString, kept);
    QCOMPARE(x264Model::withoutFileOptions(addition), kept);
    QCOMPARE(x264Model::fileOptionsIn(kept), QStringList());
}

void TestX264Model::unsplittableAdditionFromAFileIsDropped()
{
    const QString path = m_dir.filePath("open-quote.xml");
    QVERIFY(writeFile(path, profileWithAddition("--aud \"--output x")));
    x264Model model;
    MessageRecorder log;
    QCOMPARE(model.loadSettings(path, true, false), int(ModelXml::Applied));
    QCOMPARE(model.getString("commandLineAddition"), QString());
    QCOMPARE(log.texts(ERROR).size(), 1);
}

QTEST_GUILESS_MAIN(TestX264Model)
#include "tst_x264model.moc"
