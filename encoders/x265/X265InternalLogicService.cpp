/*
 * Reacts to single field changes in the model and brings the dependent x265 fields back in line.
 * handleFieldChange is the entry: a value change goes through handleValueChange to the rule of
 * that field, while a changed enabled state has rules for saoLoopFilter and bframes only. The
 * rules read the other fields they need from the model and write back to it, so one rule can set
 * off another. Several choices are compared by their translated text, so the strings here must be
 * those the choice lists hold.
 */
#include "encoders/x265/X265InternalLogicService.h"

#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QObject>

namespace {

const QString kValue = QStringLiteral("value");
const QString kEnabled = QStringLiteral("enabled");

} // namespace

X265InternalLogicService::X265InternalLogicService()
{
    m_name = QStringLiteral("X265InternalLogicService");
}

X265InternalLogicService::~X265InternalLogicService() = default;

X265InternalLogicService *X265InternalLogicService::instance()
{
    // Built on first use and kept until the program ends, so callers do not own the pointer. One
    // object can serve several models because each rule gets its model as an argument.
    static X265InternalLogicService service;
    return &service;
}

void X265InternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                 const QString &property, const QVariant &value)
{
    if (!model)
        return;
    // The enabled state counts like a value in saoRule and bFramesChanged. Setting gopMax to 1
    // disables bframes, which comes back here and switches the advanced B-frame settings off
    // although the count is unchanged.
    if (property == kEnabled) {
        if (field == QLatin1String("saoLoopFilter"))
            saoRule(model);
        else if (field == QLatin1String("bframes"))
            bFramesChanged(model, model->getInt(field));
        return;
    }
    if (property == kValue && handleValueChange(model, field, value))
        sendMessage(ENCODER, QStringLiteral("  x265 rules followed"), field);
}

bool X265InternalLogicService::handleValueChange(VidraxModel *model, const QString &field, const QVariant &value)
{
    if (field == QLatin1String("rectMoPart")) {
        setEnabled(model, QStringLiteral("asynMoPart"), value.toBool());
    } else if (field == QLatin1String("encodingTyp")) {
        rateControlChanged(model, value.toString());
    } else if (field == QLatin1String("loopFilter") || field == QLatin1String("saoLoopFilter")) {
        saoRule(model);
    } else if (field == QLatin1String("transformSkip")) {
        setEnabled(model, QStringLiteral("fastTransformSkip"), value.toBool());
    } else if (field == QLatin1String("videoWidth")) {
        ctuSizesForWidth(model, model->getInt(field));
    } else if (field == QLatin1String("videoHeight") || field == QLatin1String("videoFramerate")
               || field == QLatin1String("bitrate") || field == QLatin1String("preferBitrate")
               || field == QLatin1String("hevcTier")) {
        updateMinimumProfileTierLevel(model);
    } else if (field == QLatin1String("maxCuSize")) {
        tuDepthsForCtu(model, value.toString());
    } else if (field == QLatin1String("bframes")) {
        bFramesChanged(model, model->getInt(field));
    } else if (field == QLatin1String("hevcLevel")) {
        tierChoices(model, value.toString());
    } else if (field == QLatin1String("frameThreads")) {
        saoRule(model);
    } else if (field == QLatin1String("bAdapt")) {
        setEnabled(model, QStringLiteral("lookahead"), value.toString() != QObject::tr("none"));
        bPyramidRule(model);
    } else if (field == QLatin1String("videoInputDepth")) {
        inputDepthChanged(model, value.toString());
    } else if (field == QLatin1String("adaptiveQuantizationMode")) {
        const bool adaptive = value.toString() != QObject::tr("none");
        setEnabled(model, QStringLiteral("adaptiveQuantizationStrength"), adaptive);
        setEnabled(model, QStringLiteral("cuTree"), adaptive);
    } else if (field == QLatin1String("gopMin")) {
        // A gopMin of 25 makes 25 the smallest gopMax, so the range cannot turn upside down.
        doSet(model, QStringLiteral("gopMax"), QStringLiteral("minimum"), value.toInt());
    } else if (field == QLatin1String("gopMax")) {
        // A largest GOP of 1 makes every picture a key frame, which leaves no place for B-frames.
        setEnabled(model, QStringLiteral("bframes"), value.toInt() != 1);
    } else if (field == QLatin1String("mediumCompatibility")) {
        mediumCompatibilityChanged(model, value.toBool());
    } else if (field == QLatin1String("mediumVBV")) {
        applyMediumVBV(model, value.toString());
    } else {
        return false;
    }
    return true;
}

void X265InternalLogicService::updateMinimumProfileTierLevel(VidraxModel *model)
{
    const int width = model->getInt(QStringLiteral("videoWidth"));
    const int height = model->getInt(QStringLiteral("videoHeight"));
    const int bitrate = model->getInt(QStringLiteral("bitrate"));
    // The rate counts in whole frames per second, as the level table does.
    const int frameRate = model->getInt(QStringLiteral("videoFramerate"));
    const bool highTier = model->getString(QStringLiteral("hevcTier")) == hevcTiers.at(0);
    // The level comes before the tier because minimumTier takes it as input, while the level
    // itself depends on the tier chosen in hevcTier. All three results are computed before the
    // first write, so they belong to the same settings.
    const QString level = m_levels.minimumLevel(width, height, bitrate, frameRate, highTier);
    const QString profile = m_levels.minimumProfile(model->getString(QStringLiteral("videoInputDepth")),
                                                    model->getInt(QStringLiteral("gopMax")));
    const QString tier = m_levels.minimumTier(bitrate, level);
    setValue(model, QStringLiteral("minTier"), tier);
    setValue(model, QStringLiteral("minProfile"), profile);
    setValue(model, QStringLiteral("minLevel"), level);
}

void X265InternalLogicService::rateControlChanged(VidraxModel *model, const QString &mode)
{
    int index = -1;
    const QRegExp pattern = wildcardContains(mode);
    for (int i = 0; i < x265RateControlModes.size() && index < 0; ++i) {
        if (pattern.exactMatch(x265RateControlModes.at(i)))
            index = i;
    }
    if (index < 0) {
        sendMessage(ERROR, QStringLiteral("Unknown mode '%1' in x265, known elements").arg(mode),
                    x265RateControlModes);
        return;
    }
    // The index is the position in x265RateControlModes, so these lines rely on the order of that
    // table. Exactly one of the three fields ends up enabled.
    setEnabled(model, QStringLiteral("bitrate"), index == 0);
    setEnabled(model, QStringLiteral("quantizer"), index == 1);
    setEnabled(model, QStringLiteral("rateFactor"), index == 2);
    // Stack page for each mode index: bitrate shows page 1, quantizer page 0, rate factor page 2.
    // A mode added to the table needs an entry here, or the lookup reads past the array.
    static const int stackPages[] = {1, 0, 2};
    setValue(model, QStringLiteral("encodeModeStack"), stackPages[index]);
    setEnabled(model, QStringLiteral("adaptiveQuantizationMode"), index != 1);
    updateMinimumProfileTierLevel(model);
}

void X265InternalLogicService::ctuSizesForWidth(VidraxModel *model, int width)
{
    if (width <= 48) {
        setElements(model, QStringLiteral("maxCuSize"), hevcCtuSizes);
        return;
    }
    // Integer division sets the limits: the first size needs a width of at least 136, the second
    // 264, the third 520. A width of 400 gives 50, which passes 16 and 32 but not 64, so two sizes
    // are offered.
    QStringList sizes;
    if (width / 8 > 16)
        sizes << hevcCtuSizes.at(0);
    if (width / 8 > 32)
        sizes << hevcCtuSizes.at(1);
    if (width / 8 > 64)
        sizes << hevcCtuSizes.at(2);
    // A width of 49 to 135 would leave no size to choose; the smallest CTU
    // fits every such picture.
    if (sizes.isEmpty())
        sizes << hevcCtuSizes.at(0);
    setElements(model, QStringLiteral("maxCuSize"), sizes);
    updateMinimumProfileTierLevel(model);
}

void X265InternalLogicService::tuDepthsForCtu(VidraxModel *model, const QString &ctu)
{
    // The position in the size list is the depth limit: the first size allows 1, the third 3. A
    // text that is not in the list gives indexOf -1 and so a maximum of 0.
    const int maximum = hevcCtuSizes.indexOf(ctu) + 1;
    doSet(model, QStringLiteral("maxTuDepthIntra"), QStringLiteral("maximum"), maximum);
    doSet(model, QStringLiteral("maxTuDepthInter"), QStringLiteral("maximum"), maximum);
}

void X265InternalLogicService::bFramesChanged(VidraxModel *model, int count)
{
    setEnabled(model, QStringLiteral("advancedBFrameSettings"),
               count > 0 && model->isEnabled(QStringLiteral("bframes")));
    bPyramidRule(model);
}

void X265InternalLogicService::bPyramidRule(VidraxModel *model)
{
    const int count = model->getInt(QStringLiteral("bframes"));
    const bool trellis = model->getString(QStringLiteral("bAdapt")) == QObject::tr("trellis");
    // Four or more B-frames allow the pyramid with any bAdapt; 1 to 3 need trellis. So 2 with
    // trellis enables it, 2 with another choice does not, and neither does 0.
    setEnabled(model, QStringLiteral("bPyramid"), count > 3 || (count >= 1 && count <= 3 && trellis));
}

void X265InternalLogicService::tierChoices(VidraxModel *model, const QString &level)
{
    if (!m_levels.isHigherLevel(level, hevcLevels.at(7)))
        setElements(model, QStringLiteral("hevcTier"), hevcTiers);
    else
        setElements(model, QStringLiteral("hevcTier"), {hevcTiers.at(1)});
}

void X265InternalLogicService::saoRule(VidraxModel *model)
{
    const bool loop = model->getBool(QStringLiteral("loopFilter"));
    const bool adapt = model->isEnabled(QStringLiteral("bAdapt"))
                       && model->getString(QStringLiteral("bAdapt")) != QObject::tr("none");
    setEnabled(model, QStringLiteral("saoLoopFilter"), loop && adapt);
    // Read after the write above, so the state just decided counts: with loopFilter off, a ticked
    // saoLoopFilter still gives false here and its two dependants go off.
    const bool sao = model->getBool(QStringLiteral("saoLoopFilter")) && model->isEnabled(QStringLiteral("saoLoopFilter"));
    setEnabled(model, QStringLiteral("saoLcuBounds"), sao);
    // The picture-based choice is offered for exactly one frame thread. Any other count, 0
    // included, leaves only the LCU-based one.
    if (model->getInt(QStringLiteral("frameThreads")) == 1)
        setElements(model, QStringLiteral("saoLcuopt"),
                    {QObject::tr("SAO picture-based optimization"), QObject::tr("SAO LCU-based optimization")});
    else
        setElements(model, QStringLiteral("saoLcuopt"), {QObject::tr("SAO LCU-based optimization")});
    setEnabled(model, QStringLiteral("saoLcuopt"), sao);
}

void X265InternalLogicService::inputDepthChanged(VidraxModel *model, const QString &depth)
{
    // Any depth other than 8-bit leaves a single choice, so the field is locked as well. The depth
    // is also an input of minimumProfile, hence the update at the end.
    const bool eightBit = depth == QObject::tr("8-bit");
    if (eightBit)
        setElements(model, QStringLiteral("internalBitDepth"), {QObject::tr("8-bit"), QObject::tr("16-bit")});
    else
        setElements(model, QStringLiteral("internalBitDepth"), {QObject::tr("16-bit")});
    setEnabled(model, QStringLiteral("internalBitDepth"), eightBit);
    updateMinimumProfileTierLevel(model);
}

void X265InternalLogicService::mediumCompatibilityChanged(VidraxModel *model, bool compatible)
{
    setEnabled(model, QStringLiteral("vbvMaxBitrate"), !compatible);
    setEnabled(model, QStringLiteral("vbvMaxBuffer"), !compatible);
    setEnabled(model, QStringLiteral("mediumVBV"), compatible);
    // A copy, because applyMediumVBV compares against fixed positions in mediumRestrictions;
    // removing from the table itself would shift them by one.
    QStringList media = mediumRestrictions;
    if (!compatible)
        media.removeFirst();
    setElements(model, QStringLiteral("mediumVBV"), media);
    applyMediumVBV(model, media.first());
}

void X265InternalLogicService::applyMediumVBV(VidraxModel *model, const QString &medium)
{
    // Both limits stay 0 for a medium that matches none of the positions below, the first entry
    // included; x265 takes 0 as no VBV limit.
    qlonglong bitrate = 0;
    qlonglong buffer = 0;
    if (medium == mediumRestrictions.at(1)) {
        bitrate = 40000;
        buffer = 30000;
    } else if (medium == mediumRestrictions.at(2) || medium == mediumRestrictions.at(3)) {
        bitrate = 24000;
        buffer = 24000;
    } else if (medium == mediumRestrictions.at(4)) {
        bitrate = 16000;
        buffer = 16000;
    }
    sendMessage(INFO, QStringLiteral("adjusting vbvMaxBitrate"), bitrate);
    sendMessage(INFO, QStringLiteral("adjusting vbvMaxBuffer"), buffer);
    setValue(model, QStringLiteral("vbvMaxBitrate"), int(bitrate));
    setValue(model, QStringLiteral("vbvMaxBuffer"), int(buffer));
}

// The choices travel as one string, so none of them may contain " ### ". A list of one item has no
// separator at all.
void X265InternalLogicService::setElements(VidraxModel *model, const QString &field, const QStringList &elements)
{
    doSet(model, field, QStringLiteral("elements"), elements.join(QStringLiteral(" ### ")));
}
