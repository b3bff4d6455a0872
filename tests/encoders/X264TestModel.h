/*
 * Supplies a filled settings model for tests of the x264 option builders and a way to alter it row
 * by row. The constructor creates the fields with their default, choices or range, and enabled
 * state, which is the baseline a table row starts from. applyX264Settings then writes the row's
 * deviations in two passes, choice lists first, values and enabled states second. The model's own
 * update hooks do nothing, so dependent fields do not follow each other: a row that turns on a
 * switch also has to state the values and enabled states that belong to it.
 */
#pragma once

#include "core/model/VidraxField.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QPair>
#include <QVariant>
#include <QVector>

#include <QtTest>

// The fields of the x264 settings that the option builders read, with the
// x264 model's defaults, under the x264 model's name (the thread helper
// recognises it by that name). No logic service: a builder test states the
// settings, not the rules that would lead to them.
class X264BuilderTestModel : public VidraxModel
{
public:
    // Range fields take default, minimum, maximum and step: bitrate starts at 1500 within 16 to
    // 245760, in steps of 1. A last bool, where given, is the enabled state, so the two bools of
    // pulldown mean "value false" and "disabled". Value and state are independent: quantizer holds
    // 18 although it starts disabled.
    X264BuilderTestModel()
    {
        setObjectName(QStringLiteral("x264Model"));
        addListField("avcProfile", "High", {"Base", "Main", "High", "High10", "High4:2:2", "High4:4:4", "None"});
        // The temporary copy takes the extra entry, so the shared avcLevels table stays as it is.
        addListField("avcLevel", "4.1", QStringList(avcLevels) << "unrestricted");
        // A switch and its value are separate fields. While the switch is false the value field
        // starts disabled, as also with spsPps, stereoscopic and setInputRange; turning on the
        // switch alone leaves the value field's state to the row.
        addBoolField("hardwareRestriction", false);
        addListField("hardwareValue", "unrestricted", {"unrestricted", "DXVA", "Blu-ray/AVCHD", "AVC-Intra"}, false);
        addBoolField("aud", false);
        addBoolField("disableAssembler", false);
        addBoolField("pulldown", false, false);
        addListField("pulldownValue", "off", {"off", "22", "32", "64", "double", "triple", "euro"}, false);
        addBoolField("spsPps", false);
        addRangeField("spsPpsValue", 0, 0, 50000, 1, false);
        // The default is whatever stands first in the shared table, so reordering
        // x264RateControlModes changes the baseline of the tests using this model.
        addListField("encodingTyp", x264RateControlModes.first(), x264RateControlModes);
        addRangeField("bitrate", 1500, 16, 245760, 1);
        addRangeField("quantizer", 18, 1, 51, 1, false);
        addBoolField("lossless", false, false);
        addDoubleRangeField("rateFactor", 18.0, 1.0, 51.0, 0.01);
        addBoolField("restrictCRF", false, false);
        addDoubleRangeField("crfMax", 18.1, 0.1, 51.0, 0.01, false);
        addBoolField("deblocking", true);
        addRangeField("deblockingStrength", 0, -6, 6, 1);
        addRangeField("deblockingThreshold", 0, -6, 6, 1);
        addBoolField("minimizeAvcLevel", false);
        // Both VBV limits start at the top of their range, so a row can only lower them.
        addRangeField("vbvMaxBuffer", 78125, 1, 78125, 1);
        addRangeField("vbvMaxBitrate", 62500, 1, 62500, 1);
        addBoolField("mediumRestriction", false);
        addRangeField("maxReferences", 3, 1, 16, 1);
        addBoolField("mixedReferences", true);
        addBoolField("fastP-skip", false);
        addListField("weightedP", "refs", {"disabled", "refs", "refs+dupl"});
        addRangeField("sceneChange", 40, 0, 100, 1);
        addRangeField("gopMinimum", 0, 0, 10000, 1);
        addRangeField("gopMaximum", 250, 0, 10000, 1);
        addRangeField("maxBFrames", 3, 0, 16, 1);
        addListField("adaptiveBFrameDecision", "fast", {"fast", "optimal", "disabled"});
        addListField("bFramePyramid", "normal", {"disabled", "strict", "normal"});
        addBoolField("weightedReferences", true);
        addListField("bFrameMode", "automatic", {"automatic", "temporal", "spatial", "disabled"});
        addRangeField("boostBFrameFrequency", 0, 0, 100, 1);
        addStringField("customQuantizerMatrix", QString(), false);
        addStringField("quantizerFrameAssignement", QString());
        addBoolField("createQpFile", true);
        addRangeField("quantizerMinimum", 0, 0, 69, 1);
        addRangeField("quantizerMaximum", 69, 1, 69, 1);
        addRangeField("quantizerDelta", 4, 1, 50, 1);
        addDoubleRangeField("ipFactor", 1.4, 1.0, 10.0, 0.1);
        addDoubleRangeField("pbFactor", 1.3, 1.0, 10.0, 0.1);
        addRangeField("chromaBoost", 0, 0, 12, 1);
        addListField("trellisQuantization", "disabled", {"disabled", "MBs only", "always"});
        // Here "disabled" is a choice in the list, not the enabled state: adaptiveQuantization
        // itself is an enabled field, while its strength below starts as a disabled one.
        addListField("adaptiveQuantization", "disabled", {"disabled", "manual", "automatic", "automatic2"});
        addDoubleRangeField("adaptiveQuantizationStrength", 0.0, 0.0, 2.0, 0.1, false);
        addRangeField("deadzoneInter", 21, 1, 51, 1);
        addRangeField("deadzoneIntra", 11, 1, 51, 1);
        addBoolField("rateControlSettings", true);
        addStringField("statisticFile", QString());
        addDoubleRangeField("datarateFluctuation", 2.0, 0.0, 100.0, 0.1);
        addDoubleRangeField("preCC", 20.0, 0.0, 100.0, 0.1);
        addDoubleRangeField("curveCompression", 0.5, 0.0, 1.0, 0.1);
        addDoubleRangeField("postCC", 0.5, 0.0, 100.0, 0.1);
        addListField("mbTree", "activated", {"disabled", "activated"});
        addRangeField("rcLookahead", 40, 0, 10000, 1);
        addDoubleRangeField("psychovisualRateDistortion", 0.8, 0.0, 10.0, 0.01, false);
        addDoubleRangeField("psychovisualTrellis", 0.2, 0.0, 10.0, 0.01, false);
        addBoolField("fastDctCalculation", true);
        addBoolField("adaptiveDctCalculation", true);
        addBoolField("i8x8", false);
        addBoolField("p8x8", true);
        addBoolField("p4x4", false, false);
        addBoolField("i4x4", true);
        addBoolField("b8x8", true);
        addStringField("commandLineAddition", QString());
        addListField("fullPixelPrecision", "hexagonal",
                     {"diamond", "hexagonal", "multi-hexagonal", "exhaustive", "hadamard"});
        addDoubleRangeField("motionEstimationRange", 16.0, 4.0, 1024.0, 1.0);
        addListField("motionVectorRange", "automatic",
                     {"automatic", "64 (level 1,1b)", "128 (level 1.1-2)", "256 (level 2.1-3)",
                      "512 (level 3.1-5.1)"});
        // Takes the sixth entry of the shared table as default. The table needs at least six
        // entries, and inserting one before that position shifts the default.
        addListField("subPixelPrecision", x264SubpixelModes.at(5), x264SubpixelModes);
        addBoolField("chromaMotionEstimation", true);
        addStringField("zones", QString());
        addListField("entropyCoding", "CABAC", {"CABAC", "CAVLC"});
        addBoolField("forceBff", false);
        addListField("video_scanorder", "progressive", scanTypes);
        addBoolField("interlaced", false);
        addBoolField("fakeInterlaced", false);
        addBoolField("showMbTypes", false);
        addRangeField("noiseReduction", 0, 0, 10000, 1);
        addRangeField("threads", 0, 0, 128, 1);
        addBoolField("slicedThreads", false);
        addBoolField("nonDeterministic", true);
        addBoolField("calculatePSNR", false);
        addBoolField("calculateSSIM", false);
        addBoolField("vuiOverscan", false);
        addStringField("pixelAspectRatio", "1:1");
        addStringField("outputParTyp", "manual");
        // Frame rate and picture size are held as texts, not as range fields, so no minimum or
        // maximum is given for them here. 48 x 48 pixels make 3 x 3 macroblocks of 16 x 16.
        addStringField("videoFramerate", "25");
        addStringField("videoWidth", "48");
        addStringField("videoHeight", "48");
        addListField("vuiOverscanValue", "undef", {"undef", "show", "crop"}, false);
        addBoolField("vuiVideoFormat", false);
        addListField("vuiVideoFormatValue", "undef", {"undef", "component", "pal", "ntsc", "secam", "mac"}, false);
        addBoolField("vuiRange", false);
        addListField("vuiRangeValue", "auto", {"auto", "tv", "pc"}, false);
        addBoolField("vuiColorPrimes", false);
        addListField("vuiColorPrimesValue", "undef",
                     {"undef", "bt709", "bt470m", "bt470bg", "smpte170m", "smpte240m", "film"}, false);
        addBoolField("vuiTransfer", false);
        addListField("vuiTransferValue", "undef",
                     {"undef", "bt709", "bt470m", "bt470bg", "linear", "log100", "log316", "smpte170m",
                      "smpte240m"},
                     false);
        // The one vui switch that starts true. Its value field still starts disabled and at
        // "undef", so a row about the colour matrix should state the value and its enabled state
        // explicitly.
        addBoolField("vuiColorMatrix", true);
        addListField("vuiColorMatrixValue", "undef",
                     {"undef", "bt709", "fcc", "bt470bg", "smpte170m", "smpte240m", "GBR", "YCgCo"}, false);
        addBoolField("vuiChromaLocation", false);
        addRangeField("vuiChromaLocationValue", 0, 0, 5, 1, false);
        // The three limits that follow start enabled although sliceLimit is "disabled", so their
        // enabled state does not tell which of them applies; the choice made here does.
        addListField("sliceLimit", "disabled",
                     {"disabled", "restricted by slices per frame", "restricted by macroblocks per slice",
                      "restricted by slice size (byte)"});
        addRangeField("slicePerFrame", 4, 4, 1024, 1);
        addRangeField("sliceMBCount", 8, 8, 65536, 1);
        addRangeField("sliceSize", 64, 64, 1024, 1);
        addRangeField("syncLookahead", 15, 0, 250, 1, false);
        addRangeField("cpuCount", 1, 1, 250, 1);
        addBoolField("noPsychoVisualEnhancements", false);
        addBoolField("constrainIntra", false);
        addListField("insertClAt", "Start", {"Start", "End"});
        addBoolField("cbrHD", false);
        addBoolField("picStruct", false);
        addBoolField("intraRefresh", false, false);
        addStringField("timecodeOutput", QString());
        addStringField("timecodeInput", QString());
        addBoolField("forceCfr", false);
        addBoolField("openGop", false);
        addBoolField("stereoscopic", false);
        addListField("stereoscopicValue", "none",
                     {"none", "checkerboard", "column alternation", "row alternation", "side by side",
                      "top bottom", "frame alternation"},
                     false);
        addListField("quantMatrix", "flat", {"jvt", "flat", "custom"});
        addStringField("decodedBy", QString());
        // The list has a single entry. A row about another colour space can bring its own choices
        // with "outputColorSpace.elements".
        addListField("outputColorSpace", "i420", {"i420"});
        addBoolField("timeCodesFromInput", false);
        addBoolField("progressiveToInterlace", false);
        addRangeField("lookaheadThreadValue", 1, 0, 16, 1, false);
        addBoolField("useOpenCL", false, false);
        addRangeField("selectOpenCLGPU", 0, 0, 6, 1, false);
        // The support flags are plain fields with no link to useOpenCL or fadeCompensation in this
        // class, so a row states the flag and the option separately.
        addBoolField("x264HasSupportOpenCL", false);
        addBoolField("limitThreadsByHeight", true);
        addBoolField("x264SupportAdaptive3", false);
        addBoolField("x264SupportFadeCompensate", false);
        addDoubleRangeField("fadeCompensation", 0.0, 0.0, 1.0, 0.001);
        addBoolField("setInputRange", false);
        addListField("inputrange", "tv", {"tv", "pc"}, false);
    }
    // Both overrides are empty, so another model's changes passed to them alter no field and the
    // settings of a row stay as written.
    void adjustToModel(const VidraxModel *) override {}
    void doUpdate(const VidraxModel *, const QSet<QString> &) override {}

private:
    // Declaring this overload hides the base class's addListField, so the body has to name
    // VidraxModel explicitly to reach it. The using lines below are private too: on this type the
    // add functions cannot be called from outside.
    void addListField(const char *name, const QString &value, const QStringList &elements, bool enabled = true)
    {
        VidraxModel::addListField(QLatin1String(name), value, elements, enabled);
    }
    using VidraxModel::addBoolField;
    using VidraxModel::addDoubleRangeField;
    using VidraxModel::addRangeField;
    using VidraxModel::addStringField;
};

// Settings of one table row: "field" sets the value, "field.enabled" the
// enabled state and "field.elements" a choice list (set before any value).
using X264Settings = QVector<QPair<QString, QVariant>>;
// Lets a QVariant, and with it a QtTest data column, carry the settings. The alias is needed for
// the macro: the comma inside QPair<QString, QVariant> would otherwise split its argument in two.
Q_DECLARE_METATYPE(X264Settings)

// Writes the settings straight into the fields, past any logic service, and
// fails the test when a field refuses a value.
inline void applyX264Settings(VidraxModel &model, const X264Settings &settings)
{
    // The choice lists go in first wherever they stand in the row, so a value listed ahead of its
    // own ".elements" entry still meets the new choices. QVERIFY2 returns only from this helper:
    // the test is marked as failed and the remaining settings are not applied, but the calling
    // test function carries on.
    for (const auto &setting : settings) {
        if (setting.first.endsWith(QLatin1String(".elements"))) {
            // Nine characters are the length of ".elements": "quantMatrix.elements" becomes
            // "quantMatrix".
            VidraxField *field = model.field(setting.first.chopped(9));
            QVERIFY2(field, qPrintable(setting.first));
            // setProperty returns true only for a declared property that accepts the value, so
            // giving choices to a field without an "elements" property fails the test as well.
            QVERIFY2(field->setProperty("elements", setting.second), qPrintable(setting.first));
        }
    }
    // Values and enabled states are applied in row order, so when a row names the same field twice
    // the later entry is written last.
    for (const auto &setting : settings) {
        if (setting.first.endsWith(QLatin1String(".elements")))
            continue;
        if (setting.first.endsWith(QLatin1String(".enabled"))) {
            // Eight characters are the length of ".enabled": "bitrate.enabled" becomes "bitrate".
            VidraxField *field = model.field(setting.first.chopped(8));
            QVERIFY2(field, qPrintable(setting.first));
            // toBool turns the texts "false" and "0" and an empty text into false, and other texts
            // into true.
            field->setEnabled(setting.second.toBool());
            continue;
        }
        VidraxField *field = model.field(setting.first);
        QVERIFY2(field, qPrintable(setting.first));
        // The result of setValue is checked so that a refused value shows up here, with field and
        // value in the message, and not later as a puzzling difference in the built options.
        QVERIFY2(field->setValue(setting.second), qPrintable(setting.first + QLatin1String(" refused ")
                                                             + setting.second.toString()));
    }
}
