/*
 * Declares the settings of a VP8/VP9 encode with their start values, ranges and choices, and ties
 * them to the logic service that keeps them consistent. The constructor builds the whole set of
 * fields; afterwards changes arrive from the tab, from setVP9Support when the encoder's abilities
 * are known, and from other models through doUpdate. The fields themselves live in the base class,
 * with VP9 support as the one extra piece of state here. Field names are plain strings shared with
 * the service and the tab, so a renamed field must be renamed in all of them.
 */
#include "encoders/vpx/VP8Model.h"

#include "encoders/EncoderModelFields.h"
#include "encoders/vpx/VP8InternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/tables/Vocabularies.h"

VP8Model::VP8Model(QObject *parent)
    : VidraxModel(parent)
{
    setObjectName(QStringLiteral("VP8Model"));
    // The service is one shared object, so the model only refers to it; its rules act on whichever
    // model is handed to them.
    registerService(VP8InternalLogicService::instance());

    addRateFields(*this, vp8RateControlModes);
    addTargetSizeAndOutputFields(*this);
    addStringField(QStringLiteral("firstPassStatsFile"), QString(), true);
    addListField(QStringLiteral("deadLine"), tr("good"), {tr("good"), tr("best")}, true);
    // The numbers are start value, minimum, maximum and step. The start value 3 is the one the
    // deadline rule sets for "good"; the maximum of 16 holds until a change of deadLine replaces
    // it.
    addRangeField(QStringLiteral("cpuUsed"), 3, -16, 16, 1, true);
    addRangeField(QStringLiteral("deadlineValue"), 1000000, 0, 1000000, 1, true);
    addRangeField(QStringLiteral("threads"), 0, 0, 16, 1, true);
    addBoolField(QStringLiteral("errorResilient"), false, true);
    addRangeField(QStringLiteral("laginFrames"), 25, 0, 25, 1, true);
    addRangeField(QStringLiteral("dropFrame"), 0, 0, 99, 1, true);
    addBoolField(QStringLiteral("spatialResampling"), false, true);
    addRangeField(QStringLiteral("maxUpResize"), 100, 0, 100, 1, true);
    addRangeField(QStringLiteral("maxDownResize"), 100, 0, 100, 1, true);
    addListField(QStringLiteral("endUsage"), tr("VBR"), {tr("VBR"), tr("CBR")}, true);
    addListField(QStringLiteral("profile"), tr("complex"), {tr("complex"), tr("simple"), tr("low")}, true);
    addRangeField(QStringLiteral("initialBufferMs"), 4, 0, 1000, 1, true);
    addRangeField(QStringLiteral("optimalBufferMs"), 5, 0, 1000, 1, true);
    addRangeField(QStringLiteral("sizeBufferMs"), 6, 0, 1000, 1, true);
    addRangeField(QStringLiteral("undershoot"), 0, 0, 100, 1, true);
    // minRate and maxRate start with the full range 0 to 63 each. From the first change on, the
    // logic service uses the value of one as a bound of the other.
    addRangeField(QStringLiteral("minRate"), 0, 0, 63, 1, true);
    addRangeField(QStringLiteral("maxRate"), 63, 0, 63, 1, true);
    addRangeField(QStringLiteral("biasCBRorVBR"), 70, 0, 100, 1, true);
    addRangeField(QStringLiteral("minSection"), 15, 1, 10000, 1, true);
    addRangeField(QStringLiteral("maxSection"), 10000, 1, 10000, 1, true);
    addRangeField(QStringLiteral("minGopSize"), 0, 0, 10000, 1, true);
    addRangeField(QStringLiteral("maxGopSize"), 250, 0, 10000, 1, true);
    addBoolField(QStringLiteral("autoAltRef"), true, true);
    addRangeField(QStringLiteral("noiseSensitivity"), 0, 0, 6, 1, true);
    addRangeField(QStringLiteral("sharpness"), 0, 0, 7, 1, true);
    addRangeField(QStringLiteral("staticThreshold"), 0, 0, 10000, 1, true);
    // The default is the second entry of the table, so the table needs at least two.
    addListField(QStringLiteral("tokenParts"), vp8TokenPartitions.at(1), vp8TokenPartitions, true);
    addRangeField(QStringLiteral("tileColumns"), 2, 0, 6, 1, true);
    addRangeField(QStringLiteral("tileRows"), 1, 0, 2, 1, true);
    addRangeField(QStringLiteral("arnrMaxFrames"), 5, 0, 15, 1, true);
    addRangeField(QStringLiteral("arnrStrength"), 3, 0, 6, 1, true);
    addListField(QStringLiteral("codec"), tr("vp8"), {tr("vp8"), tr("vp9")}, true);
    addRangeField(QStringLiteral("cpuCount"), 1, 1, 16, 1, true);
    addStringField(QStringLiteral("main_output"), QString(), true);
    addStringField(QStringLiteral("main_defaultOutput"), QString(), true);
    addBoolField(QStringLiteral("disableKeyFrames"), false, true);
    addListField(QStringLiteral("outputColorSpace"), tr("i420"), {tr("i420")}, true);
    addListField(QStringLiteral("bitDepth"), tr("8-bit"), {tr("8-bit")}, true);
    addBoolField(QStringLiteral("useStereo"), false, true);
    // Starts disabled because useStereo starts off; the logic service enables it together with
    // that switch.
    addListField(QStringLiteral("stereoValue"), tr("none"),
                 {tr("none"), tr("left-right"), tr("bottom-top"), tr("right-left")}, false);
    addBoolField(QStringLiteral("progressiveToInterlace"), false, true);
    // codecChoices reads m_vp9Support, which its initialiser has already set to true, so the list
    // begins with both codecs. The default VP8 is in the list either way.
    addListField(QStringLiteral("codecChoice"), tr("VP8"), codecChoices(), true);
    // The range matches the three pages encodingTypChanged selects; a further page needs a higher
    // maximum here.
    addRangeField(QStringLiteral("encodingStack"), 0, 0, 2, 1, true);
    addRangeField(QStringLiteral("qualityLevel"), 18, 0, 63, 1, true);
    addRangeField(QStringLiteral("maximumBitrate"), 15000, 16, 245760, 1, true);
    addRangeField(QStringLiteral("tokenStack"), 0, 0, 1, 1, true);
    addBoolField(QStringLiteral("frameParallel"), false, true);
    addListField(QStringLiteral("tune"), tr("none"), {tr("none"), tr("PSNR"), tr("SSIM")}, true);
    addListField(QStringLiteral("adaptiveQuantization"), tr("none"), {tr("none"), tr("variance")}, false);
    addExcludedFields(pathFields());
}

VP8Model::~VP8Model()
{
    // Calls made from this body still reach the overrides of this class; once the base destructor
    // runs they no longer would.
    clear();
}

QStringList VP8Model::pathFields()
{
    return {QStringLiteral("firstPassStatsFile")};
}

QStringList VP8Model::codecChoices() const
{
    // VP8 comes first and is offered without condition, so the list is never empty.
    QStringList choices{tr("VP8")};
    if (m_vp9Support)
        choices << tr("VP9");
    return choices;
}

void VP8Model::setVP9Support(bool supported)
{
    sendMessage(ENCODER, QStringLiteral("setVP9Support"), supported);
    // Stored before codecChoices is called below, which builds the list from this flag.
    m_vp9Support = supported;
    // The field would fall back to VP8 by itself, without the codec's rules
    // (modes, pages): the change is made as a change of its own first.
    if (!supported && getString(QStringLiteral("codecChoice")) == QLatin1String("VP9"))
        setValue(QStringLiteral("codecChoice"), QStringLiteral("VP8"));
    // Gaining VP9 only lengthens the list and keeps the chosen codec. Losing it while VP9 is
    // chosen first runs the codec rule, which also moves a lossless mode to one VP8 has, and then
    // shortens the list.
    setElements(QStringLiteral("codecChoice"), codecChoices());
}

void VP8Model::adjustToModel(const VidraxModel *other)
{
    // Neither the calculator nor the filtering settings change anything as
    // a whole: the model follows their single changes (doUpdate).
    Q_UNUSED(other)
}

void VP8Model::doUpdate(const VidraxModel *model, const QSet<QString> &changes)
{
    // A call without a model changes nothing; otherwise only the fields named in the change set
    // are considered for copying.
    if (model)
        copyOutputAndCalculatorChanges(*this, *model, changes);
}

VP8Mediator::VP8Mediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("VP8Mediator"));
}
