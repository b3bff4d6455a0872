/*
 * Gives the CUDA encoder's settings model its fields and copies into it what other models decide.
 * adjustToModel takes the full state of a model recognised by its object name; doUpdate takes
 * single changes recognised by field name alone. Both write through setValue and share
 * enforceBluRayStructure, followCalculatedFilesize and followInterlacing, so a rule changed there
 * holds for either way in.
 */
#include "encoders/cuda/cudaH264Model.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"
#include "encoders/EncoderModelFollowing.h"
#include "encoders/cuda/cudaH264LogicService.h"

namespace {

// A followed model that lacks a field reads as not set, without a complaint.
bool boolOf(const VidraxModel *model, const QString &name)
{
    return model->hasField(name) && model->getBool(name);
}

// An absent field and an empty one both come back as an empty string, so a caller cannot tell them
// apart.
QString textOf(const VidraxModel *model, const QString &name)
{
    return model->hasField(name) ? model->getString(name) : QString();
}

} // namespace

cudaH264Model::cudaH264Model(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("cudaH264Model"));
    registerService(cudaH264LogicService::instance());
    initFields();
}

cudaH264Model::~cudaH264Model()
{
    clear();
}

// mid(1) skips the head of avcLevels, so that table has to keep its highest level in front. The
// default 4.1 set in initFields must remain among the entries left.
QStringList cudaH264Model::initialLevels()
{
    return avcLevels.mid(1) << tr("auto");
}

// Numeric fields are declared with default, minimum, maximum and step: bitrate starts at 1500 and
// runs from 16 to 245760 in steps of 1. A list field's default has to be one of its own choices,
// which taking first() of the same table ensures.
void cudaH264Model::initFields()
{
    addStringField(QStringLiteral("main_output"), QString(), true);
    addStringField(QStringLiteral("main_defaultOutput"), QString(), true);
    addListField(QStringLiteral("encodingTyp"), cudaRateControlModes.first(), cudaRateControlModes, true);
    addBoolField(QStringLiteral("preferBitrate"), true, true);
    addBoolField(QStringLiteral("preferTargetSize"), false, true);
    addStringField(QStringLiteral("videoWidth"), QStringLiteral("48"), true);
    addStringField(QStringLiteral("videoHeight"), QStringLiteral("48"), true);
    addStringField(QStringLiteral("videoFramerate"), QStringLiteral("25"), true);
    addListField(QStringLiteral("video_scanorder"), scanTypes.first(), scanTypes, true);
    addStringField(QStringLiteral("pixelAspectRatio"), QStringLiteral("1:1"), true);
    addRangeField(QStringLiteral("encStack"), 0, 0, 1, 1, true);
    addRangeField(QStringLiteral("pFrameDist"), 1, 1, 250, 1, true);
    addRangeField(QStringLiteral("gopMax"), 250, 0, 10000, 1, true);
    addBoolField(QStringLiteral("spsPps"), false, true);
    addBoolField(QStringLiteral("interlaced"), false, true);
    addBoolField(QStringLiteral("dynamicGop"), true, true);
    addBoolField(QStringLiteral("deblock"), true, true);
    addDoubleRangeField(QStringLiteral("targetSize"), 700.0, 0.2, 419430400.0, 0.1, false);
    addRangeField(QStringLiteral("bitrate"), 1500, 16, 245760, 1, true);
    addRangeField(QStringLiteral("bitratePeak"), 50000, 16, 245760, 1, true);
    addListField(QStringLiteral("targetSizeMode"), targetSizeNames.first(), targetSizeNames, true);
    addRangeField(QStringLiteral("iQuantMin"), 10, 1, 51, 1, true);
    addRangeField(QStringLiteral("pQuantMin"), 12, 1, 51, 1, true);
    addRangeField(QStringLiteral("bQuantMin"), 15, 1, 51, 1, true);
    addRangeField(QStringLiteral("quantizer"), 1, 1, 51, 1, false);
    addListField(QStringLiteral("avcLevel"), QStringLiteral("4.1"), initialLevels(), true);
    // Profile names are stored translated. enforceBluRayStructure compares them through the same
    // tr texts, so renaming one only here would leave Base undetected there.
    addListField(QStringLiteral("avcProfile"), tr("High"), {tr("Base"), tr("Main"), tr("High")}, true);
    addBoolField(QStringLiteral("deinterlace"), false, true);
    addBoolField(QStringLiteral("cabac"), true, true);
    addRangeField(QStringLiteral("nalu"), 0, 0, 4, 1, true);
    addListField(QStringLiteral("offload"), tr("partial"), {tr("partial"), tr("full")}, true);
    addBoolField(QStringLiteral("hardwareRestriction"), false, true);
    addListField(QStringLiteral("hardwareValue"), tr("unrestricted"),
                 {tr("unrestricted"), tr("DXVA"), tr("Blu-ray/AVCHD")}, false);
    sendMessage(ENCODER, QStringLiteral("Connected cudaH264 to mediator,..."));
    addListField(QStringLiteral("sliceCount"), tr("auto"), {tr("auto"), tr("1"), tr("2"), tr("3"), tr("4")}, true);
    addStringField(QStringLiteral("outputParTyp"), tr("manual"), true);
    addBoolField(QStringLiteral("minimizeCL"), true, true);
    addBoolField(QStringLiteral("interlacedInput"), false, true);
    addListField(QStringLiteral("outputColorSpace"), tr("i420"), {tr("i420")}, true);
    addBoolField(QStringLiteral("forceGPU"), false, true);
    addRangeField(QStringLiteral("forceGPUValue"), 0, 0, 16, 1, false);
    addListField(QStringLiteral("bitDepth"), tr("8-bit"), {tr("8-bit")}, true);
}

// A null pointer or an unknown object name leaves the settings as they are. Bitrate, frame size
// and aspect ratio are read without a hasField check, so a model bearing one of these names has to
// carry them.
void cudaH264Model::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    const QString name = other->objectName();
    if (name == QLatin1String("CalculatorModel")) {
        setValue(QStringLiteral("bitrate"), other->getInt(QStringLiteral("calculatedBitrate")));
        followCalculatedFilesize(other);
    } else if (name == QLatin1String("MainTabModel")) {
        if (boolOf(other, QStringLiteral("generateStructure")))
            enforceBluRayStructure();
        setValue(QStringLiteral("main_output"), textOf(other, QStringLiteral("output")));
        setValue(QStringLiteral("main_defaultOutput"), textOf(other, QStringLiteral("defaultOutputDir")));
    } else if (name == QLatin1String("FilteringModel")) {
        setValue(QStringLiteral("videoWidth"), other->getInt(QStringLiteral("outputWidth")));
        setValue(QStringLiteral("videoHeight"), other->getInt(QStringLiteral("outputHeight")));
        setValue(QStringLiteral("videoFramerate"), other->getDouble(QStringLiteral("outputFramerate")));
        setValue(QStringLiteral("pixelAspectRatio"), other->getString(QStringLiteral("outputPar")));
        setValue(QStringLiteral("outputParTyp"), other->getString(QStringLiteral("forceOutputParValue")));
        followInterlacing(other);
    }
}

// Each name is tried in the first table and, if declined, in the second; a name known to neither
// is ignored. QSet has no defined order, so no branch may count on another having run before it.
void cudaH264Model::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (!model)
        return;
    for (const QString &name : changes) {
        if (!applyFirstTableField(model, name))
            applySecondTableField(model, name);
    }
}

bool cudaH264Model::applyFirstTableField(const VidraxModel *model, const QString &name)
{
    if (name == QLatin1String("calculatedBitrate")) {
        setValue(QStringLiteral("bitrate"), model->getInt(name));
    } else if (name == QLatin1String("calculatedFilesize")) {
        followCalculatedFilesize(model);
    } else if (name == QLatin1String("outputWidth")) {
        setValue(QStringLiteral("videoWidth"), model->getInt(name));
    } else if (name == QLatin1String("outputHeight")) {
        setValue(QStringLiteral("videoHeight"), model->getInt(name));
    } else if (name == QLatin1String("outputFramerate")) {
        setValue(QStringLiteral("videoFramerate"), model->getDouble(name));
    } else if (name == QLatin1String("videoHandling")) {
        // Only the encoders whose output can go on a disc as it is; a CUDA
        // encode itself is adjusted when the structure is asked for.
        const QString handling = model->getString(name);
        // With generateStructure on, a handling of x264 or passthrough enforces the Blu-ray
        // settings. Otherwise the name is declined, and the second table, which has no
        // videoHandling branch, changes nothing.
        if (!boolOf(model, QStringLiteral("generateStructure"))
            || (handling != QLatin1String("x264") && handling != tr("passthrough")))
            return false;
        enforceBluRayStructure();
    } else {
        return false;
    }
    return true;
}

void cudaH264Model::applySecondTableField(const VidraxModel *model, const QString &name)
{
    if (name == QLatin1String("generateStructure")) {
        // Switching the structure on enforces the Blu-ray settings; switching it off restores
        // nothing, so profile and restriction stay as they were set.
        if (boolOf(model, name))
            enforceBluRayStructure();
    } else if (name == QLatin1String("outputPar")) {
        setValue(QStringLiteral("pixelAspectRatio"), model->getString(name));
    } else if (name == QLatin1String("outputDir")) {
        setValue(QStringLiteral("main_output"), model->getString(name));
    } else if (name == QLatin1String("defaultOutputPath")) {
        setValue(QStringLiteral("main_defaultOutput"), model->getString(name));
    } else if (name == QLatin1String("forceOutputParValue")) {
        setValue(QStringLiteral("outputParTyp"), model->getString(name));
    } else if (name == QLatin1String("deinterlace") || name == QLatin1String("autoDeinterlace")
               || name == QLatin1String("outputInterlaced") || name == QLatin1String("deinterlacer")
               || name == QLatin1String("scanorder") || name == QLatin1String("progressive2Interlaced")) {
        // The whole filtering state is read again, so one of these six changing is enough, and
        // several changing together merely repeat the same result.
        followInterlacing(model);
    }
}

// Blu-ray video permits Main and High but not the baseline profile, so Base is raised to Main and
// the other two are kept. The value is written even if the restriction was already on, which
// replaces an earlier DXVA choice.
void cudaH264Model::enforceBluRayStructure()
{
    if (getString(QStringLiteral("avcProfile")) == tr("Base"))
        setValue(QStringLiteral("avcProfile"), tr("Main"));
    setValue(QStringLiteral("hardwareRestriction"), true);
    setValue(QStringLiteral("hardwareValue"), tr("Blu-ray/AVCHD"));
}

void cudaH264Model::followCalculatedFilesize(const VidraxModel *calculator)
{
    adoptCalculatedTargetSize(*this, *calculator);
}

// With a scan order other than the first, autoDeinterlace on, and deinterlace and outputInterlaced
// off, interlacedInput becomes true. Switching deinterlace on makes it false, as the filtering
// then delivers progressive frames.
void cudaH264Model::followInterlacing(const VidraxModel *filtering)
{
    const QString scanOrder = textOf(filtering, QStringLiteral("scanorder"));
    setValue(QStringLiteral("video_scanorder"), scanOrder);
    // Without this early return a progressive source made interlaced by the filtering would end up
    // false below, because its scan order is the first scan type.
    if (boolOf(filtering, QStringLiteral("progressive2Interlaced"))) {
        setValue(QStringLiteral("interlacedInput"), true);
        return;
    }
    // The frames reach the encoder interlaced when the source is, the
    // filtering leaves them so and they are to be deinterlaced rather than
    // kept interlaced: only then may the encoder deinterlace. A progressive
    // source never is.
    const bool stillInterlaced = !boolOf(filtering, QStringLiteral("deinterlace"))
                                 && boolOf(filtering, QStringLiteral("autoDeinterlace"))
                                 && scanOrder != scanTypes.first() && !boolOf(filtering, QStringLiteral("outputInterlaced"));
    setValue(QStringLiteral("interlacedInput"), stillInterlaced);
}
