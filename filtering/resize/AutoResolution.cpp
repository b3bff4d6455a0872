// Automatic output resolution: the resize side that follows the other one,
// and under a Blu-ray/AVCHD restriction the whole disc-compliant frame
// (picture size, letterbox and output PAR).

#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include "filtering/resize/CropRulesSupport.h"

using namespace CropRules;

namespace {

// How deep resetResolution runs inside itself: its writes start the rules
// again, which reset the resolution once more. Only the outermost call may
// hand the calculation to the other side. When neither side fits its limit
// (a limit that is no multiple of the modulus rounds both calculations past
// it), nested calls would otherwise hand it back and forth until the stack
// runs out; they take the limit instead. Only the GUI thread runs the rules.
int resetDepth = 0;

// Counts the depth for as long as resetResolution() runs, whichever return it leaves by. A copy
// would count down a second time without having counted up, so copying is ruled out.
struct ResetScope
{
    ResetScope() { ++resetDepth; }
    ~ResetScope() { --resetDepth; }
    ResetScope(const ResetScope &) = delete;
    ResetScope &operator=(const ResetScope &) = delete;
};

} // namespace

// Without a restriction the work ends after applyRestrictionState(), which resets the resolution
// itself. Under one, the sizes read at the start go through letterbox, disc preset and modulus as
// local variables and are written back near the end.
void CropAndResizeInternalLogicService::adjustResolutionForAutoAdjust(VidraxModel *model)
{
    trace(F("adjustResolutionForAutoAdjust for model,.."));
    const bool compatible = bluRayCompatible(model);
    sendMessage(FILTERING, F("restricted"), model->getBool(F("hardware_restriction")));
    sendMessage(FILTERING, F("hardware"), model->getString(F("hardware_value")));
    sendMessage(FILTERING, F("bluRayCompatible"), compatible);
    applyRestrictionState(model, compatible, model->getBool(F("cropToDar")));
    if (!compatible)
        return;

    trace(F("Adjust resolution to Blu-ray restrictions,..."));
    setValue(model, F("forceOutputPar"), true);
    // The start values: the nested rules of the writes below may change the
    // fields, but this adjustment works on what it began with.
    const int resizeWidth = model->getInt(F("resizeWidth"));
    const int resizeHeight = model->getInt(F("resizeHeight"));
    QString parTyp = model->getString(F("forceOutputParValue"));
    if (parTyp == QLatin1String("Custom"))
        parTyp = suggestedParTyp(model);
    bool adjustHeight = heightMode(model);
    sendMessage(FILTERING, F("adjustToBluRay: ") + resolutionText(resizeWidth, resizeHeight) + F(", parTyp"),
                parTyp);
    sendMessage(FILTERING, F("adjusting"), adjustHeight ? F("height") : F("width"));
    // A given side of 48 ends the adjustment here: forceOutputPar is already set, but this
    // function then writes no letterbox, limits or sizes.
    if (adjustHeight && resizeWidth == 48) {
        trace(F("aborting since resizeWidth is 48."));
        return;
    }
    if (!adjustHeight && resizeHeight == 48) {
        trace(F("aborting since resizeHeight is 48."));
        return;
    }
    int letterboxWidth = 0;
    int letterboxHeight = 0;
    if (!letterboxForParTyp(model, parTyp, letterboxWidth, letterboxHeight, resizeWidth))
        return;
    // Only the given side is edited by the user.
    setEnabled(model, F("resizeWidth"), adjustHeight);
    setEnabled(model, F("resizeHeight"), !adjustHeight);

    trace(F("calculating new width/height"));
    QStringList parts = calcWidthHeightForAutoAdjust(model, adjustHeight, resizeWidth, resizeHeight, letterboxWidth,
                                                     letterboxHeight, parTyp)
                            .split(QLatin1Char('x'));
    // An empty result still splits into one empty part, so the test needs the joined text;
    // parts.isEmpty() would be false.
    const QString joined = parts.join(QLatin1Char('x'));
    sendMessage(FILTERING, F("-> "), joined);
    if (joined.isEmpty())
        return;
    // "1920x800" gives 1920 and 800; a missing part reads as 0.
    int width = parts.value(0).toInt();
    int height = parts.value(1).toInt();
    redoOnLetterboxViolation(model, adjustHeight, width, height, letterboxWidth, letterboxHeight, resizeWidth,
                             resizeHeight, parTyp, parts);
    adjustToDiscPreset(model, parts, width, height, letterboxWidth, letterboxHeight, parTyp, adjustHeight);
    trace(QStringLiteral("Letterbox size(1) %1x%2").arg(letterboxWidth).arg(letterboxHeight));
    limitResizeToLetterbox(model, letterboxWidth, letterboxHeight, parTyp);
    trace(QStringLiteral("Letterbox size(2) %1x%2").arg(letterboxWidth).arg(letterboxHeight));
    snapToLetterboxByMod(model, adjustHeight, width, height);

    setValue(model, F("resizeWidth"), width);
    setValue(model, F("resizeHeight"), height);
    trace(F("-> ") + QStringLiteral("calculated target resolution to: %1").arg(resolutionText(width, height)));
    trace(F("-> ")
          + QStringLiteral("calculated target letterbox %1 and PAR typ: %2")
                .arg(resolutionText(letterboxWidth, letterboxHeight), parTyp));
    // Equal minimum and maximum leave the letterbox a single size, while the picture gets just an
    // upper limit: it may be smaller than the letterbox, with borders filling the rest.
    doSet(model, F("expandWidth"), F("minimum"), letterboxWidth);
    doSet(model, F("expandWidth"), F("maximum"), letterboxWidth);
    doSet(model, F("resizeWidth"), F("maximum"), letterboxWidth);
    doSet(model, F("expandHeight"), F("minimum"), letterboxHeight);
    doSet(model, F("expandHeight"), F("maximum"), letterboxHeight);
    doSet(model, F("resizeHeight"), F("maximum"), letterboxHeight);

    // A picture of 1920x800 in a 1920x1080 letterbox needs borders, one of 1920x1080 does not. The
    // letterbox size is written either way.
    const bool expand = width != letterboxWidth || height != letterboxHeight;
    sendMessage(FILTERING, F("-> expand"), expand);
    setValue(model, F("expand"), expand);
    setValue(model, F("expandWidth"), letterboxWidth);
    setValue(model, F("expandHeight"), letterboxHeight);
    setValue(model, F("forceOutputParValue"), parTyp);
    // A free ratio kept while no input was known is now decided.
    updateForceOutputParChoices(model);
    trace(F("Blu-ray compatible adjustments done."));
    adjustOutputResolution(model);
}

// Brings the switches and their locks in line with the restriction. Values come before locks: the
// enabled states at the end read resizing, expand and forceOutputPar back from the model, so they
// have to see what was just written.
void CropAndResizeInternalLogicService::applyRestrictionState(VidraxModel *model, bool compatible, bool cropToDar)
{
    if (!compatible)
        resetResolution(model);
    updateModChoices(model);
    if (compatible)
        setValue(model, F("autoAdjustHeightOrWidth"), true);
    updateCropToDarState(model);
    if (compatible || cropToDar || model->getBool(F("forceOutputPar")))
        setValue(model, F("resizing"), true);
    setEnabled(model, F("autoAdjustHeightOrWidth"), !compatible);
    // Free for the user only if none of the three conditions that force resizing on above holds.
    // The two lists have to stay alike, or a forced value could be switched off.
    setEnabled(model, F("resizing"), !cropToDar && !compatible && !model->getBool(F("forceOutputPar")));
    setEnabled(model, F("resizingGroup"), model->getBool(F("resizing")) && !cropToDar);
    // Under the restriction expand and its size are set by adjustResolutionForAutoAdjust(), so the
    // group stays locked even while expand is on.
    setEnabled(model, F("expandGroup"), model->getBool(F("expand")) && !compatible);
}

// Lets the calculated side follow the given one: in height mode a width of 1920 that yields
// "1920x800" sets resizeHeight to 800. A value below 48, also the 0 of an unreadable part, leaves
// the field alone.
void CropAndResizeInternalLogicService::resetResolution(VidraxModel *model)
{
    const ResetScope scope;
    trace(F("reset Resolution,..."));
    // Comes before the early returns, so the output limits are set even when no new size comes
    // out.
    doSet(model, F("outputWidth"), F("maximum"), 8196);
    doSet(model, F("outputHeight"), F("maximum"), 8196);
    const bool adjustHeight = heightMode(model);
    const QString calculated = adjustHeight ? F("resizeHeight") : F("resizeWidth");
    // Empty also when the given side has just been overwritten: that write started the rules
    // again, and the nested run does the calculation.
    const QString resolution = autoAdjustedResolution(model, adjustHeight);
    if (resolution.isEmpty())
        return;
    sendMessage(FILTERING, F("Calculated"), resolution);
    const int value = resolution.split(QLatin1Char('x')).value(adjustHeight ? 1 : 0).toInt();
    if (value < 48) {
        trace(F("Didn't adjust ") + calculated + F(") since ") + resolution + F(") < 48!"));
        return;
    }
    // Take a calculated height of 1200 against a maximum of 1080. The outermost call switches the
    // mode to width and sets the height to 1080, from which the width then follows; a nested call
    // just sets 1080.
    const int maximum = truncated(model->getMaximum(calculated));
    if (value > maximum || value < model->getMinimum(calculated)) {
        // The other side follows instead, and this one takes its largest size.
        if (resetDepth == 1)
            setValue(model, F("autoAdjustHeightOrWidthValue"), adjustHeight ? F("width") : F("height"));
        else
            trace(F("not switching the calculated side back, ") + calculated + F(" takes its limit"));
        // Has to come after the switch: the rules started by this write must already find the
        // other side as the calculated one.
        setValue(model, calculated, maximum);
        return;
    }
    sendMessage(FILTERING, F(") adjusting ") + calculated + F(") to"), value);
    setValue(model, calculated, QString::number(value));
}

QString CropAndResizeInternalLogicService::autoAdjustedResolution(VidraxModel *model, bool adjustHeight)
{
    if (adjustHeightOrWidth(model))
        return QString();
    return calcWidthHeightForAutoAdjust(model, adjustHeight, model->getDouble(F("resizeWidth")),
                                        model->getDouble(F("resizeHeight")));
}

// Puts a fixed size on the given side, not on the calculated one: in height mode the width gets
// onlyResizeTarget or the crop width. True is returned only after a write. With a crop width of
// 1904 and resizeWidth 1920 the first call writes 1904 and returns true; once the two are equal it
// returns false, and autoAdjustedResolution() goes on to calculate.
bool CropAndResizeInternalLogicService::adjustHeightOrWidth(VidraxModel *model)
{
    if (model->getString(F("autoAdjustHeightOrWidthValue")).isEmpty())
        return false;
    // With neither switch on, the given side keeps its value and the calculation starts from it.
    if (!model->getBool(F("onlyAutoResizeWidth")) && !model->getBool(F("onlyAutoResizeHeight")))
        return false;
    const bool height = heightMode(model);
    sendMessage(FILTERING, F("adjust height or width"), height ? F("height") : F("width"));
    const double resizeWidth = model->getDouble(F("resizeWidth"));
    const double resizeHeight = model->getDouble(F("resizeHeight"));
    const bool target = checkApplyResizing(model);
    int value = 0;
    if (target)
        value = model->getInt(F("onlyResizeTarget"));
    else
        value = model->getInt(height ? F("cropWidth") : F("cropHeight"));
    const QString number = target ? F("(1)") : F("(2)");
    if (height) {
        if (value == resizeWidth)
            return false;
        sendMessage(FILTERING, F("adjust height ->  set resizeWidth") + number, value);
        setValue(model, F("resizeWidth"), value);
        return true;
    }
    if (value == resizeHeight)
        return false;
    sendMessage(FILTERING, F("adjust width -> set resizeHeight") + number, value);
    setValue(model, F("resizeHeight"), value);
    return true;
}
