/*
 * Sets up the fields of an Xvid encode and feeds them with facts from other models. The
 * constructor registers the logic service before it adds a field, then declares the settings with
 * their defaults and bounds. Afterwards values arrive by two routes: adjustToModel copies a fixed
 * set of fields from a filtering or calculator model, told apart by object name, while doUpdate
 * hands a set of changed field names to a common helper. The mediator adds nothing to its base
 * class but an object name.
 */
#include "encoders/xvid/XvidModel.h"

#include "encoders/EncoderModelFields.h"
#include "encoders/xvid/XvidInternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"

XvidModel::XvidModel(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("xvidModel"));
    registerService(XvidInternalLogicService::instance());

    addRateFields(*this, xvidRateControlModes);
    addBoolField(QStringLiteral("xvidInterlaced"), false, true);
    // The default is the list's first entry, so reordering xvidProfiles changes what a new model
    // starts with. The list must not be empty, since first() needs an element.
    addListField(QStringLiteral("ProfileLevel"), xvidProfiles.first(), xvidProfiles, false);
    addBoolField(QStringLiteral("respectVBV"), false, true);
    addBoolField(QStringLiteral("fast1stPass"), true, true);
    addBoolField(QStringLiteral("discard1stPass"), true, true);
    addRangeField(QStringLiteral("quantizer"), 3, 1, 31, 1, true);
    // Gives six fields: "IQuant" becomes "minIQuant", starting at 1, and "maxIQuant", starting at
    // 31. Both may range from 1 to 31, so the defaults leave the whole quantizer range open.
    for (const char *field : {"IQuant", "PQuant", "BQuant"}) {
        addRangeField(QStringLiteral("min") + QLatin1String(field), 1, 1, 31, 1, true);
        addRangeField(QStringLiteral("max") + QLatin1String(field), 31, 1, 31, 1, true);
    }
    // The three VBV fields start at 0, the same figures limitsOf returns for a value that is no
    // profile.
    addRangeField(QStringLiteral("vbvMaxBuffer"), 0, 0, 3145728, 1, false);
    addRangeField(QStringLiteral("vbvMaxBitrate"), 0, 0, 6291456, 1, false);
    addRangeField(QStringLiteral("vbvPeak"), 0, 0, 16000000, 1, false);
    addBoolField(QStringLiteral("trellisQuantization"), true, true);
    // The choices are translated texts and the default must be one of them, written with the same
    // tr() source. Code that compares this field has to translate its side too, or the match fails
    // in other languages.
    addListField(QStringLiteral("quantizerType"), tr("H.263"), {tr("H.263"), tr("MPEG"), tr("Custom")}, true);
    addTargetSizeAndOutputFields(*this);
    addBoolField(QStringLiteral("adaptiveQuantization"), false, true);
    addListField(QStringLiteral("fullPixelPrecision"), tr("Ultra High"),
                 {tr("None"), tr("Very Low"), tr("Low"), tr("Medium"), tr("High"), tr("Very High"), tr("Ultra High")},
                 true);
    addListField(QStringLiteral("VHQ"), tr("Limited Search"),
                 {tr("Off"), tr("Mode Decision"), tr("Limited Search"), tr("Medium Search"), tr("Wide Search")}, true);
    addBoolField(QStringLiteral("gmc"), false, true);
    addBoolField(QStringLiteral("bframeVHQ"), true, true);
    addBoolField(QStringLiteral("chromaMotion"), true, true);
    addBoolField(QStringLiteral("chromaOptimization"), true, true);
    addBoolField(QStringLiteral("quarterPixel"), false, true);
    addRangeField(QStringLiteral("keyBoost"), 10, 0, 200, 1, true);
    addRangeField(QStringLiteral("closerKey"), 1, 1, 250, 1, true);
    addRangeField(QStringLiteral("reduceKey"), 20, 0, 250, 1, true);
    addBoolField(QStringLiteral("looseCurve"), false, true);
    addRangeField(QStringLiteral("overflowStrength"), 10, 0, 1000, 1, true);
    addRangeField(QStringLiteral("overflowImprovement"), 10, 0, 1000, 1, true);
    addRangeField(QStringLiteral("overflowDegration"), 10, 0, 99, 1, true);
    addStringField(QStringLiteral("zones"), QString(), true);
    addRangeField(QStringLiteral("highDegration"), 0, 0, 100, 1, true);
    addRangeField(QStringLiteral("lowImprovement"), 0, 0, 100, 1, true);
    addRangeField(QStringLiteral("threads"), 0, 0, 16, 1, true);
    addRangeField(QStringLiteral("maxBFrames"), 2, 0, 16, 1, true);
    addRangeField(QStringLiteral("encodeModeStack"), 1, 0, 1, 1, true);
    addRangeField(QStringLiteral("ratecontrolStack"), 0, 0, 1, 1, true);
    addBoolField(QStringLiteral("ratecontrol"), true, true);
    addBoolField(QStringLiteral("overflow"), true, true);
    addStringField(QStringLiteral("statsFile"), QString(), true);
    addListField(QStringLiteral("zoneType"), tr("fixed quantizer"), {tr("fixed quantizer"), tr("bitrate modifier")},
                 true);
    addStringField(QStringLiteral("resolutionRestriction"), QStringLiteral("8196x8196"), true);
    addStringField(QStringLiteral("customQuantizerMatrix"), QString(), false);
    addStringField(QStringLiteral("main_output"), QString(), true);
    addStringField(QStringLiteral("main_defaultOutput"), QString(), true);
    // Of the three B-frame tuning values the ratio cannot go below 0, while offset and threshold
    // are signed and centred on 0 in their ranges.
    addRangeField(QStringLiteral("bframeRatio"), 150, 0, 1000, 1, true);
    addRangeField(QStringLiteral("bframeOffset"), 100, -1000, 1000, 1, true);
    addRangeField(QStringLiteral("bframeThreshold"), 0, -255, 255, 1, true);
    addBoolField(QStringLiteral("packedBitstream"), false, true);
    addRangeField(QStringLiteral("gopMaximum"), 250, 1, 10000, 1, true);
    addBoolField(QStringLiteral("closedGop"), true, true);
    addRangeField(QStringLiteral("onePassAverage"), 16, 0, 1000, 1, true);
    addRangeField(QStringLiteral("onePassDelayFactor"), 100, 0, 1000, 1, true);
    addRangeField(QStringLiteral("onePassSmoother"), 100, 0, 1000, 1, true);
    addBoolField(QStringLiteral("hintedMe"), false, true);
    addStringField(QStringLiteral("hintedMeFile"), QString(), true);
    addRangeField(QStringLiteral("frameDrop"), 0, 0, 100, 1, true);
    addBoolField(QStringLiteral("cartoonMode"), false, true);
    addBoolField(QStringLiteral("hqAc"), true, true);
    addBoolField(QStringLiteral("greyscale"), false, true);
    addRangeField(QStringLiteral("zoneStack"), 0, 0, 2, 1, true);
    addBoolField(QStringLiteral("zoneTab"), true, true);
    addRangeField(QStringLiteral("cpuCount"), 1, 1, 250, 1, true);
    addBoolField(QStringLiteral("simpleMode"), true, true);
    addListField(QStringLiteral("outputColorSpace"), tr("i420"), {tr("i420")}, true);
    addListField(QStringLiteral("bitDepth"), tr("8-bit"), {tr("8-bit")}, true);
    addBoolField(QStringLiteral("progressiveToInterlace"), false, true);
    // Done in the constructor so that the exclusion holds for any XvidModel, even where nobody
    // applies xmlExcludedFields.
    addExcludedFields(pathFields());
}

// clear() has to run here, while the object is still an XvidModel: once the base destructor runs,
// virtual calls no longer reach this class.
XvidModel::~XvidModel()
{
    clear();
}

QStringList XvidModel::pathFields()
{
    return {QStringLiteral("statsFile"), QStringLiteral("hintedMeFile")};
}

// Six of these names are the fields adjustToModel copies from the filtering model; stored, they
// would carry facts of one input over to another. A field newly copied there usually belongs here
// as well. The path fields are not repeated, because the constructor excludes them already.
QStringList XvidModel::xmlExcludedFields()
{
    return {QStringLiteral("videoWidth"),       QStringLiteral("videoHeight"),  QStringLiteral("main_defaultOutput"),
            QStringLiteral("main_output"),      QStringLiteral("zones"),        QStringLiteral("pixelAspectRatio"),
            QStringLiteral("video_scanorder"),  QStringLiteral("videoFramerate"),
            QStringLiteral("progressiveToInterlace")};
}

// Copies the listed fields whether or not they changed. The source is recognised by its object
// name alone, so renaming a model object ends the copying without any message; null and other
// models change nothing.
void XvidModel::adjustToModel(const VidraxModel *other)
{
    if (!other)
        return;
    const QString name = other->objectName();
    if (name == QLatin1String("FilteringModel")) {
        // Names differ between the two sides: "outputWidth" is stored as "videoWidth" and
        // "progressive2Interlaced" as "progressiveToInterlace".
        setValue(QStringLiteral("video_scanorder"), other->getString(QStringLiteral("scanorder")));
        setValue(QStringLiteral("progressiveToInterlace"), other->getBool(QStringLiteral("progressive2Interlaced")));
        setValue(QStringLiteral("pixelAspectRatio"), other->getString(QStringLiteral("outputPar")));
        setValue(QStringLiteral("videoWidth"), other->getInt(QStringLiteral("outputWidth")));
        setValue(QStringLiteral("videoHeight"), other->getInt(QStringLiteral("outputHeight")));
        setValue(QStringLiteral("videoFramerate"), other->getDouble(QStringLiteral("outputFramerate")));
    } else if (name == QLatin1String("CalculatorModel")) {
        // The bitrate is taken in each mode, the size only while targetSizeMode holds the first of
        // targetSizeNames. The logic service reacts to the bitrate write before the next line
        // runs, so the mode is read after its rules have been applied.
        setValue(QStringLiteral("bitrate"), other->getInt(QStringLiteral("calculatedBitrate")));
        if (getString(QStringLiteral("targetSizeMode")) == targetSizeNames.first())
            takeCalculatedFilesize(*this, *other);
        else
            sendMessage(INTERNALS,
                        QStringLiteral("  ignoring target size change since targetSizeMode isn't custom,.."));
    }
}

// The incremental counterpart of adjustToModel: the helper gets the names of the changed fields
// along with their source. A null source is ignored.
void XvidModel::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    if (model)
        copyOutputAndCalculatorChanges(*this, *model, changes);
}

XvidMediator::XvidMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("XvidMediator"));
}
