// Field dispatch of the filter rules, AviSynth support, the input type and
// the pages of the filtering tab.

#include "filtering/FilterInternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "filtering/FilteringModel.h"

#include <QObject>

namespace {

// The function-local static is built on first use, so setMencoderFilterTexts and
// mencoderFilterTexts can be called at any point of start-up and still share the same object.
FilterInternalLogicService::MencoderFilterTexts &filterTexts()
{
    static FilterInternalLogicService::MencoderFilterTexts texts;
    return texts;
}

} // namespace

FilterInternalLogicService::FilterInternalLogicService()
{
    m_name = QStringLiteral("FilterInternalLogicService");
}

FilterInternalLogicService::~FilterInternalLogicService() = default;

// One service serves the whole process. It is created by the first call, which is normally the one
// in install().
FilterInternalLogicService *FilterInternalLogicService::instance()
{
    static FilterInternalLogicService service;
    return &service;
}

// Has to run before FilteringModel can reach these rules. It registers the shared instance as the
// filter service and hands over a callback, so that the model can ask for a new output rate
// without knowing this class.
void FilterInternalLogicService::install()
{
    FilteringModel::installLogicService(FilteringModel::FilterService, instance());
    FilteringModel::installOutputFrameRateCalculator(
        [](FilteringModel *model, double frameRate) { instance()->calculateOutputFrameRate(model, frameRate); });
}

// Replaces the whole set of texts, not single entries. A reference obtained earlier from
// mencoderFilterTexts() sees the new texts, because the same object is assigned to.
void FilterInternalLogicService::setMencoderFilterTexts(MencoderFilterTexts texts)
{
    filterTexts() = std::move(texts);
}

const FilterInternalLogicService::MencoderFilterTexts &FilterInternalLogicService::mencoderFilterTexts()
{
    return filterTexts();
}

// DVD input needs a second consent: with avisynth on and inputTyp "DVD", the answer is still false
// until enableAvisynthForDVD is set. Other input types need avisynth alone. The menus and the
// frame rate calculation both ask here, so they agree on when AviSynth counts. The model must not
// be null.
bool FilterInternalLogicService::avisynthUsable(const VidraxModel *model)
{
    return model->getBool(QStringLiteral("avisynth"))
        && (model->getString(QStringLiteral("inputTyp")) != QLatin1String("DVD")
            || model->getBool(QStringLiteral("enableAvisynthForDVD")));
}

// Compares whole names, case included; an empty list gives false.
bool FilterInternalLogicService::isOneOf(const QString &field, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (field == QLatin1String(name))
            return true;
    }
    return false;
}

void FilterInternalLogicService::setEnabledAll(VidraxModel *model, std::initializer_list<const char *> fields,
                                               bool enabled)
{
    for (const char *field : fields)
        setEnabled(model, QString::fromLatin1(field), enabled);
}

// The list travels as one text: "a" and "b" become "a ### b", and an empty list becomes an empty
// text. An element must not contain the separator itself, or it could not be told from two
// elements.
void FilterInternalLogicService::setElements(VidraxModel *model, const QString &field, const QStringList &elements)
{
    doSet(model, field, QStringLiteral("elements"), elements.join(QStringLiteral(" ### ")));
}

// Offers the change to the rule groups in a fixed order. The first group that knows the field ends
// the search, so a field name entered in two groups reaches the earlier one only. The result of
// the last group is dropped, which means a field without a rule is silently ignored.
void FilterInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field,
                                                   const QString &property, const QVariant &value)
{
    // Only a new value runs a rule; enabled states, element lists and limits
    // are what the rules themselves write.
    if (!model || property != QLatin1String("value"))
        return;
    if (handleDeinterlacingChange(model, field, value) || handleFrameRateChange(model, field, value)
        || handleRestrictionChange(model, field, value) || handlePostprocessingChange(model, field, value))
        return;
    handleOtherChange(model, field, value);
}

// The result says whether the field belongs to this group, not whether a rule altered anything.
// Returning true for a field that is not handled here would keep the later groups from seeing it.
bool FilterInternalLogicService::handleDeinterlacingChange(VidraxModel *model, const QString &field,
                                                           const QVariant &value)
{
    if (field == QLatin1String("deinterlace")) {
        deinterlaceChanged(model, value.toBool());
    } else if (isOneOf(field, {"deinterlacer", "yadifMode", "yadifmodMode"})) {
        // The two mode fields decide in adjustFramerateAndCountByDeinterlacer whether the rate
        // doubles, so a new mode is treated like a new deinterlacer.
        deinterlacerChanged(model);
    } else if (field == QLatin1String("autoDeinterlace")) {
        autoDeinterlaceChanged(model, value.toBool());
    } else if (isOneOf(field, {"scanorder", "cropWidth", "cropHeight", "cropping"})) {
        sendMessage(FILTERING, QStringLiteral("ffmpeg check called,.."));
        // A new scan order runs its own rule first and then joins the crop fields in the common
        // step; a crop change needs the common step alone.
        if (field == QLatin1String("scanorder"))
            scanOrderChanged(model, value.toString());
        adjustAutoDeinterlacer(model);
    } else if (field == QLatin1String("telecide")) {
        telecideChanged(model, value.toBool());
    } else if (field == QLatin1String("decimate")) {
        decimateChanged(model, value.toBool());
    } else if (field == QLatin1String("decimateMode")) {
        decimateModeChanged(model, value.toInt());
    } else if (isOneOf(field, {"overwriteScantyp", "overwriteScantypValue"})) {
        adjustScanType(model);
    } else if (field == QLatin1String("dgdecDeinterlaceMode")) {
        dgdecDeinterlaceModeChanged(model, value.toInt());
    } else if (isOneOf(field, {"inputFormat", "inputContainer", "inputInterlacing", "supportDGIndexNV"})) {
        adjustDeinterlacerList(model);
    } else if (field == QLatin1String("tDeintMode")) {
        tDeintModeChanged(model, value.toInt());
    } else if (field == QLatin1String("tDeintEDeint")) {
        tDeintEDeintChanged(model, value.toString());
    } else if (field == QLatin1String("ivtcMethod")) {
        ivtcMethodChanged(model, value.toString());
    } else if (field == QLatin1String("sRestoreAdjustFrameRate")) {
        // adjustBySRestore reads sRestoreFrate only while this switch is on, so the field is
        // enabled along with it. The 0 passed on means "no rate given" and makes the calculation
        // start from the model's own framerate.
        setEnabled(model, QStringLiteral("sRestoreFrate"), value.toBool());
        calculateOutputFrameRate(model, 0);
    } else if (field == QLatin1String("useRestore")) {
        // The restoration step is skipped entirely while useRestore is off, so switching it either
        // way can change rate and count.
        setEnabledAll(model, {"restoreStack", "restoreFilter"}, value.toBool());
        calculateOutputFrameRate(model, 0);
    } else if (field == QLatin1String("dgvdecnvAvailable")) {
        dgvdecnvAvailabilityChanged(model, value.toBool());
    } else {
        return false;
    }
    return true;
}

// Most of these fields are inputs of calculateOutputFrameRate and lead to a full new calculation.
// The exceptions are the two output fields, which refresh their labels, and the trimming fields,
// which have rules of their own.
bool FilterInternalLogicService::handleFrameRateChange(VidraxModel *model, const QString &field,
                                                       const QVariant &value)
{
    if (field == QLatin1String("framerate")) {
        framerateChanged(model, value.toDouble());
    } else if (field == QLatin1String("telecine")) {
        sendMessage(INFO, QObject::tr("telecine changed to"), value.toBool());
        calculateOutputFrameRate(model, 0);
    } else if (field == QLatin1String("outputFramerate")) {
        // Both output fields refresh their label through the same helpers that
        // calculateOutputFrameRate uses, so the text is formed alike whichever way the value was
        // set.
        setOutputFramerateLabel(model, value.toDouble());
    } else if (field == QLatin1String("outputFramecount")) {
        setOutputFramecountLabel(model, value.toString());
    } else if (field == QLatin1String("avsMotionAdjust")) {
        setEnabledAll(model, {"avsMotionStack", "avsMotionTyp"}, value.toBool());
        calculateOutputFrameRate(model, 0);
    } else if (field == QLatin1String("avsCustomTrimming")) {
        avsCustomTrimmingChanged(model);
    } else if (field == QLatin1String("avsCutSupport")) {
        avsCutSupportChanged(model, value.toBool());
    } else if (isOneOf(field, {"adjustSpeedToStream", "streamFpsLabel", "containerFpsLabel"})) {
        adjustSpeedSettings(model);
        // changeSpeed follows this switch in both directions. Switching it on sets changeSpeed
        // even if adjustSpeedSettings found a label empty or unknown, and switching it off ends
        // the speed change.
        if (field == QLatin1String("adjustSpeedToStream"))
            setValue(model, QStringLiteral("changeSpeed"), value.toBool());
    } else if (field == QLatin1String("changeSpeed")) {
        // No separate recalculation is needed, as adjustSpeedSettings ends with one.
        adjustSpeedSettings(model);
    } else if (isOneOf(field, {"avsMotionTyp", "avsMotionSalFpsFps", "qtgmcBob", "interFrameFps", "decimateCycle",
                               "cut", "selectionStartTime", "selectionEndTime", "cutStartTime", "cutEndTime",
                               "sRestoreFrate", "sRestoreBob", "sRestoreDecimate", "tdecimateMode",
                               "progressive2Interlaced", "inputFrameCount", "inputFrameRate", "changeSpeedValue"})) {
        // A setting that should affect the output rate or count has to be listed here or have its
        // own branch above; otherwise the shown result stays old until another field changes.
        calculateOutputFrameRate(model, 0);
    } else {
        return false;
    }
    return true;
}

// Routes the codec and hardware limits. The codec field and the interlacing switches share
// codecChanged, which receives just the model and therefore isn't told which of them changed.
bool FilterInternalLogicService::handleRestrictionChange(VidraxModel *model, const QString &field,
                                                         const QVariant &value)
{
    if (field == QLatin1String("x264PullDown"))
        x264PullDownChanged(model, value.toString());
    else if (field == QLatin1String("scaleFramerate"))
        scaledFramerateChanged(model, value.toBool());
    else if (field == QLatin1String("scaleFramerateValue"))
        scaleFramerateValueChanged(model, value.toString());
    else if (field == QLatin1String("ignoreHardwareRestriction"))
        ignoreHardwareRestrictionChanged(model, value.toBool());
    else if (field == QLatin1String("hardware_restriction"))
        hardwareRestrictionChanged(model, value.toBool());
    else if (field == QLatin1String("hardware_value"))
        hardwareValueChanged(model, value.toString());
    else if (field == QLatin1String("allowAVCCHDFramerates"))
        allowAVCCHDFrameratesChanged(model, value.toBool());
    else if (field == QLatin1String("avcCodec"))
        avcCodecChanged(model, value.toBool());
    else if (isOneOf(field, {"codec", "xvidInterlaced", "x264Interlaced", "cudaInterlaced"}))
        codecChanged(model);
    else
        return false;
    return true;
}

bool FilterInternalLogicService::handleOtherChange(VidraxModel *model, const QString &field, const QVariant &value)
{
    if (field == QLatin1String("avisynth")) {
        avisynthSupportChanged(model, value.toBool());
    } else if (field == QLatin1String("inputTyp")) {
        inputTypeChanged(model, value.toString());
    } else if (field == QLatin1String("enableAvisynthForDVD")) {
        // This switch can flip the answer of avisynthUsable for a DVD, so what depends on it is
        // built again, as after a change of the input type.
        adjustFilterMenus(model);
        adjustDeinterlacerList(model);
    } else if (isOneOf(field, {"inputColorMatrix", "colorMatrixTo"})) {
        adjustOutputColorMatrix(model);
    } else if (field == QLatin1String("useColorMatrix")) {
        useColorMatrixChanged(model, value.toBool());
    } else if (field == QLatin1String("useDeblocker")) {
        setEnabled(model, QStringLiteral("avisynthDeblockBeforeDeinterlace"), value.toBool());
    } else if (field == QLatin1String("warnCropMod")) {
        setEnabled(model, QStringLiteral("warnCropModValue"), value.toBool());
    } else if (field == QLatin1String("useLibAvInsteadOfFFmpegSource")) {
        // The condition is inverted: both FFmpegSource options are open while
        // useLibAvInsteadOfFFmpegSource is off.
        setEnabledAll(model, {"forceFFMpegSourceSingleThread", "preferFFmpegSource"}, !value.toBool());
    } else {
        return false;
    }
    return true;
}

// The flag is merely traced. adjustFilterMenus asks the model again through avisynthUsable, so the
// model must already hold the new avisynth value when this runs.
void FilterInternalLogicService::avisynthSupportChanged(VidraxModel *model, bool available)
{
    sendMessage(FILTERING, QStringLiteral("avisynth support changed"), available);
    adjustDeinterlacerList(model);
    adjustAutoDeinterlacer(model);
    adjustOutputColorMatrix(model);
    deinterlacerChanged(model);
    adjustFilterMenus(model);
}

void FilterInternalLogicService::inputTypeChanged(VidraxModel *model, const QString &type)
{
    sendMessage(FILTERING, QStringLiteral("Input type changed to"), type);
    adjustDeinterlacerList(model);
    adjustFilterMenus(model);
}

// Builds the page list from the current AviSynth state and may run at any time, since it replaces
// the list instead of adding to it.
void FilterInternalLogicService::adjustFilterMenus(VidraxModel *model)
{
    const bool usable = avisynthUsable(model);
    setValue(model, QStringLiteral("avisynthPreviewStack"), usable ? 1 : 0);
    QStringList menus = {QObject::tr("(De-)Interlace/Telecine"), QObject::tr("Filtering"),
                         QObject::tr("Post-processing"), QObject::tr("Speed Change")};
    // Added last so that the four fixed pages keep positions 0 to 3 whether or not this one is
    // present. A page inserted before it would also shift the 4 tested below.
    if (usable)
        menus << QObject::tr("Avisynth");
    setElements(model, QStringLiteral("filterMenus"), menus);
    // Position 4 is the Avisynth page that has just been left out, so a selection there falls back
    // to the first page. A selection from 0 to 3 stays as it is.
    if (!usable && model->getInt(QStringLiteral("filterStack")) == 4)
        setValue(model, QStringLiteral("filterStack"), 0);
}
