/*
 * Defines the x265 settings as named fields with defaults and limits, copies values over from the
 * models it follows, and takes file options out of the free-text addition. The constructor
 * attaches two shared services and then creates the fields. Values from elsewhere arrive in two
 * ways: adjustToModel() copies a whole group from a model it recognises by object name, and
 * doUpdate() copies just the fields reported as changed. The file option functions are static and
 * need no model, which is how the addition guard can be handed them as plain function pointers.
 */
#include "encoders/x265/x265Model.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModelService.h"
#include "core/process/ToolArguments.h"
#include "core/tables/Vocabularies.h"
#include "encoders/AdditionGuard.h"
#include "encoders/EncoderModelFollowing.h"
#include "encoders/EncoderOptions.h"
#include "encoders/x265/X265InternalLogicService.h"

#include <QRegularExpression>

namespace {

// Shared by initFields() and the guard, so the field that is created and the field the guard is
// given cannot drift apart.
const QString additionField = QStringLiteral("customCLAddition");

// fileOptionsIn() and withoutFileOptions() both use this one rule set, so what is listed and what
// is removed follow the same rules. It is built on the first call and then kept.
const EncoderOptions::FileOptionRules &x265FileOptionRules()
{
    static const EncoderOptions::FileOptionRules rules{
        x265Model::fileOptions(),
        // "--qp" is a prefix of "--qpfile" and an option of its own.
        {QStringLiteral("--qp")},
        QStringLiteral("or"),
        QStringLiteral("hwV?")};
    return rules;
}

// One guard serves all x265Model objects. It is a function-local static, created on the first call
// and destroyed at program exit, so whoever receives the pointer must not delete it.
VidraxModelService *additionGuard()
{
    static AdditionGuard guard(QStringLiteral("x265AdditionGuard"), additionField, QStringLiteral("x265"),
                               &x265Model::fileOptionsIn, &x265Model::withoutFileOptions);
    return &guard;
}

} // namespace

x265Model::x265Model(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("x265Model"));
    // Both services are attached before initFields() runs, so a service cannot count on finding
    // this model's fields at the moment it is registered.
    registerService(X265InternalLogicService::instance());
    registerService(additionGuard());
    initFields();
}

x265Model::~x265Model()
{
    clear();
}

// Number fields take default, minimum, maximum and step: "lookahead" starts at 20 and runs from 3
// to 256 in steps of 1. List fields take the default and then the allowed texts, and the default
// should be one of them. Many defaults are picked by position from the shared vocabularies, so
// adding an entry near the front of such a list moves the default here, and at() needs the
// position to exist. The field names are also used as plain strings by the tab and the mediator,
// where the compiler cannot catch a mismatch.
void x265Model::initFields()
{
    addListField(QStringLiteral("hevcProfile"), hevcProfiles.at(1), hevcProfiles, false);
    // The extra entry goes onto a temporary copy, so the shared hevcLevels list stays as it is.
    // Default and entry use the same tr() text and therefore match in any language.
    addListField(QStringLiteral("hevcLevel"), tr("unrestricted"), QStringList(hevcLevels) << tr("unrestricted"),
                 false);
    addListField(QStringLiteral("hevcTier"), hevcTiers.at(0), hevcTiers, false);
    addListField(QStringLiteral("internalBitDepth"), tr("8-bit"), {tr("8-bit"), tr("16-bit")}, true);
    addRangeField(QStringLiteral("threads"), 0, 0, 1000, 1, true);
    addRangeField(QStringLiteral("frameThreads"), 0, 0, 1000, 1, true);
    addListField(QStringLiteral("videoInputDepth"), tr("8-bit"), {tr("8-bit"), tr("10-bit"), tr("12-bit")}, true);
    // Size and frame rate are text fields, although updateFromFilteringModel() passes an int or a
    // double to setValue(). The defaults stand until a followed model supplies values.
    addStringField(QStringLiteral("videoWidth"), QStringLiteral("48"), true);
    addStringField(QStringLiteral("videoHeight"), QStringLiteral("48"), true);
    addStringField(QStringLiteral("videoFramerate"), QStringLiteral("25"), true);
    // The first preset is the one applyPreset() returns on without touching any setting. The order
    // of this list counts too, as the mediator finds a preset's values by position.
    addListField(QStringLiteral("x265Presets"), encoderPresets.first(), encoderPresets, true);
    addListField(QStringLiteral("x265Tune"), tr("none"), {tr("none"), tr("psnr"), tr("ssim"), tr("zerolatency")},
                 true);
    addBoolField(QStringLiteral("wavefrontPP"), true, true);
    addListField(QStringLiteral("maxCuSize"), hevcCtuSizes.at(2), hevcCtuSizes, true);
    addRangeField(QStringLiteral("maxTuDepthIntra"), 1, 1, 3, 1, true);
    addRangeField(QStringLiteral("maxTuDepthInter"), 1, 1, 3, 1, true);
    addListField(QStringLiteral("motionEstimation"), x265MotionSearchMethods.at(1), x265MotionSearchMethods, true);
    addListField(QStringLiteral("subMe"), x265SubpixelModes.at(2), x265SubpixelModes, true);
    addRangeField(QStringLiteral("meRange"), 57, 1, 32768, 1, true);
    addBoolField(QStringLiteral("rectMoPart"), true, true);
    addBoolField(QStringLiteral("asynMoPart"), true, true);
    addRangeField(QStringLiteral("maxMerge"), 2, 1, 5, 1, true);
    addBoolField(QStringLiteral("earlySkip"), false, true);
    addBoolField(QStringLiteral("fastCbf"), false, true);
    addListField(QStringLiteral("rdPenality"), tr("disabled"), {tr("disabled"), tr("RD-penalty"), tr("maximum")},
                 true);
    addBoolField(QStringLiteral("transformSkip"), false, true);
    addBoolField(QStringLiteral("fastTransformSkip"), true, true);
    addBoolField(QStringLiteral("intraSmoothing"), true, true);
    addBoolField(QStringLiteral("constrainedIntraPrediction"), false, true);
    addBoolField(QStringLiteral("opengop"), true, true);
    addRangeField(QStringLiteral("gopMin"), 0, 0, 10000, 1, true);
    addRangeField(QStringLiteral("gopMax"), 250, 0, 10000, 1, true);
    addRangeField(QStringLiteral("lookahead"), 20, 3, 256, 1, true);
    addRangeField(QStringLiteral("bframes"), 4, 0, 16, 1, true);
    addRangeField(QStringLiteral("bframeBoost"), 0, 0, 1000, 1, true);
    addListField(QStringLiteral("bAdapt"), tr("trellis"), {tr("none"), tr("fast"), tr("trellis")}, true);
    addBoolField(QStringLiteral("bPyramid"), true, true);
    addRangeField(QStringLiteral("references"), 3, 1, 16, 1, true);
    addBoolField(QStringLiteral("weigthedP"), true, true);
    addListField(QStringLiteral("encodingTyp"), x265RateControlModes.at(1), x265RateControlModes, true);
    // Only a starting value: following the calculator replaces it with "calculatedBitrate".
    addRangeField(QStringLiteral("bitrate"), 1500, 16, 800000, 1, false);
    addDoubleRangeField(QStringLiteral("rateFactor"), 28.0, 0.0, 51.0, 0.01, false);
    addRangeField(QStringLiteral("quantizer"), 32, 0, 51, 1, true);
    addListField(QStringLiteral("adaptiveQuantizationMode"), tr("none"), {tr("none"), tr("normal"), tr("auto")},
                 false);
    addDoubleRangeField(QStringLiteral("adaptiveQuantizationStrength"), 1.0, 0.0, 3.0, 0.01, false);
    addBoolField(QStringLiteral("cuTree"), true, false);
    addRangeField(QStringLiteral("chromaCbOffset"), 0, -12, 12, 1, true);
    addRangeField(QStringLiteral("chromaCrOffset"), 0, -12, 12, 1, true);
    addListField(QStringLiteral("rateDo"), x265RdLevels.at(3), x265RdLevels, true);
    addBoolField(QStringLiteral("rdoSignBithide"), true, true);
    // This field and the next are bound to the two radio buttons for bitrate and target size, so
    // they start with opposite values.
    addBoolField(QStringLiteral("preferBitrate"), true, true);
    addBoolField(QStringLiteral("preferTargetSize"), false, false);
    addListField(QStringLiteral("targetSizeMode"), targetSizeNames.first(), targetSizeNames, false);
    addDoubleRangeField(QStringLiteral("targetSize"), 700.0, 0.2, 419430400.0, 0.1, false);
    addBoolField(QStringLiteral("loopFilter"), true, true);
    addBoolField(QStringLiteral("saoLoopFilter"), true, true);
    addListField(QStringLiteral("saoLcuBounds"), tr("right/bottom boundary areas skipped"),
                 {tr("right/bottom boundary areas skipped"), tr("non-deblocked pixels are used")}, true);
    addListField(QStringLiteral("saoLcuopt"), tr("SAO LCU-based optimization"),
                 {tr("SAO picture-based optimization"), tr("SAO LCU-based optimization")}, true);
    addBoolField(QStringLiteral("calculatePSNR"), true, true);
    addBoolField(QStringLiteral("calculateSSIM"), false, true);
    addListField(QStringLiteral("video_scanorder"), scanTypes.first(), scanTypes, true);
    addBoolField(QStringLiteral("interlaced"), false, false);
    addListField(QStringLiteral("outputColorSpace"), tr("i420"), {tr("i420"), tr("i444")}, true);
    addBoolField(QStringLiteral("progressiveToInterlace"), false, true);
    addStringField(QStringLiteral("pixelAspectRatio"), QStringLiteral("1:1"), true);
    addStringField(QStringLiteral("outputParTyp"), tr("manual"), true);
    addRangeField(QStringLiteral("cpuCount"), 1, 1, 250, 1, true);
    addStringField(QStringLiteral("main_output"), QString(), true);
    addStringField(QStringLiteral("main_defaultOutput"), QString(), true);
    addBoolField(QStringLiteral("shortenX265CL"), true, true);
    // Bound to the stacked widget in X265Tab. The range 0 to 2 allows three pages, so a further
    // page would need a higher maximum.
    addRangeField(QStringLiteral("encodeModeStack"), 0, 0, 2, 1, true);
    addRangeField(QStringLiteral("videoFramecount"), 0, 0, 20736000, 1, true);
    addStringField(QStringLiteral("advancedBFrameSettings"), QString(), true);
    // The three minimum fields start empty and are left out of profiles by
    // X265Tab::xmlExcludedFields().
    addStringField(QStringLiteral("minTier"), QString(), false);
    addStringField(QStringLiteral("minProfile"), QString(), false);
    addStringField(QStringLiteral("minLevel"), QString(), false);
    addStringField(additionField, QString(), true);
    addBoolField(QStringLiteral("useSceneCut"), true, true);
    addRangeField(QStringLiteral("sceneCut"), 40, 0, 100, 1, true);
    addRangeField(QStringLiteral("vbvMaxBuffer"), 0, 0, 800000, 1, true);
    addRangeField(QStringLiteral("vbvMaxBitrate"), 0, 0, 800000, 1, true);
    addDoubleRangeField(QStringLiteral("vbvInit"), 0.9, 0.1, 100.0, 0.1, true);
    addBoolField(QStringLiteral("mediumCompatibility"), false, true);
    addListField(QStringLiteral("mediumVBV"), mediumRestrictions.first(), mediumRestrictions, false);
}

// ------------------------------------------------------ the user's addition

QStringList x265Model::fileOptions()
{
    // Files x265 writes or reads, and the reconstruction viewer it runs, as
    // the reader of x265's calls knows them; "-o" is matched among the
    // short flags.
    static const QStringList names =
        ToolArguments::fileOptions(QStringLiteral("x265")).filter(QRegularExpression(QStringLiteral("^--")));
    // Only names with two leading dashes pass the filter: "--output" would stay, "-o" would not.
    // The list is worked out on the first call and reused.
    return names;
}

// A split error is not asked for here, so this list alone does not tell whether the text could be
// read. withoutFileOptions() makes that check.
QStringList x265Model::fileOptionsIn(const QString &addition)
{
    return EncoderOptions::fileOptionArguments(CommandText::splitArguments(addition), x265FileOptionRules());
}

// There are three outcomes: text that cannot be split gives an empty string, text without file
// options comes back unchanged, and anything else is rebuilt from the arguments that were kept. If
// "--output" is among the file options, "--output a.hevc --ref 4" becomes "--ref 4". An empty
// result is ambiguous, since the addition may have been empty, refused, or made up of file options
// alone.
QString x265Model::withoutFileOptions(const QString &addition)
{
    QString splitError;
    const QStringList arguments = CommandText::splitArguments(addition, &splitError);
    if (!splitError.isEmpty())
        return QString(); // what cannot be split cannot be checked
    bool removed = false;
    const QStringList kept = EncoderOptions::withoutFileOptionArguments(arguments, x265FileOptionRules(), &removed);
    // Returns the caller's own text when nothing was removed, because joining the arguments again
    // could change the user's spacing and quoting.
    return removed ? CommandText::join(kept) : addition;
}

// -------------------------------------------------------- following models

void x265Model::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    // The sender is told apart by object name, not by class, so a model given another name is
    // ignored without a message. The null check above also covers the three update methods, which
    // dereference their argument unchecked; other callers must pass a valid model.
    const QString name = other->objectName();
    if (name == QLatin1String("FilteringModel"))
        updateFromFilteringModel(other);
    else if (name == QLatin1String("GlobalDataModel"))
        updateOutputPaths(other);
    else if (name == QLatin1String("CalculatorModel"))
        updateFromCalculatorModel(other);
}

// Takes the names of fields that changed in a followed model and copies each into its counterpart
// here. Unlike adjustToModel(), it does not look at which model sent them: the field name alone
// decides, so two followed models must not use one name for different things.
void x265Model::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    // Followed name -> own field, for the plain copies.
    static const QList<QPair<QString, QString>> textCopies{
        {QStringLiteral("scanorder"), QStringLiteral("video_scanorder")},
        {QStringLiteral("outputPar"), QStringLiteral("pixelAspectRatio")},
        {QStringLiteral("outputDir"), QStringLiteral("main_output")},
        {QStringLiteral("defaultOutputPath"), QStringLiteral("main_defaultOutput")},
        {QStringLiteral("forceOutputParValue"), QStringLiteral("outputParTyp")},
    };
    for (const QString &name : changes) {
        // The shared helper gets the first try at each name; true means that it has dealt with it
        // and the branches below must not run.
        if (followSizeAndCalculatorField(*this, *model, name))
            continue;
        if (name == QLatin1String("outputFramecount")) {
            setValue(QStringLiteral("videoFramecount"), model->getDouble(name));
        } else if (name == QLatin1String("progressive2Interlaced")) {
            setValue(QStringLiteral("progressiveToInterlace"), model->getBool(name));
        } else {
            // A change of "outputPar" ends up in "pixelAspectRatio", for example. A name without a
            // row in the table is ignored, so a new plain copy only needs a new row.
            for (const auto &copy : textCopies) {
                if (name == copy.first) {
                    setValue(copy.second, model->getString(name));
                    break;
                }
            }
        }
    }
}

void x265Model::updateOutputPaths(const VidraxModel *global)
{
    copyOutputPaths(*this, *global);
}

// The full copy made when a filtering model is adopted. The pairs for scan type, interlacing and
// aspect ratio also appear in doUpdate(), and both places have to agree, or a value would be right
// at first and then stop following.
void x265Model::updateFromFilteringModel(const VidraxModel *filtering)
{
    setValue(QStringLiteral("video_scanorder"), filtering->getString(QStringLiteral("scanorder")));
    setValue(QStringLiteral("progressiveToInterlace"), filtering->getBool(QStringLiteral("progressive2Interlaced")));
    setValue(QStringLiteral("pixelAspectRatio"), filtering->getString(QStringLiteral("outputPar")));
    setValue(QStringLiteral("outputParTyp"), filtering->getString(QStringLiteral("forceOutputParValue")));
    setValue(QStringLiteral("videoWidth"), filtering->getInt(QStringLiteral("outputWidth")));
    setValue(QStringLiteral("videoHeight"), filtering->getInt(QStringLiteral("outputHeight")));
    setValue(QStringLiteral("videoFramerate"), filtering->getDouble(QStringLiteral("outputFramerate")));
}

// Takes over the calculator's results, bitrate first and then the target size. Later changes reach
// the model through doUpdate() and its shared helper.
void x265Model::updateFromCalculatorModel(const VidraxModel *calculator)
{
    setValue(QStringLiteral("bitrate"), calculator->getInt(QStringLiteral("calculatedBitrate")));
    adoptCalculatedTargetSize(calculator);
}

// The leading "::" in the body selects the free function of the same name. Without it the lookup
// would stop at this member, which takes a single pointer, and the call would not compile.
void x265Model::adoptCalculatedTargetSize(const VidraxModel *calculator)
{
    ::adoptCalculatedTargetSize(*this, *calculator);
}
