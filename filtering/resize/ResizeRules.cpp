// The resize rules: the resize switch and sides, which side the user sets,
// the only-resize conditions, rotation, the source-change and crop limits,
// several sources, the letterbox switch and the output size labels.

#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include "filtering/resize/CropRulesSupport.h"

#include <utility>

using namespace CropRules;

// Starts the resize size from the crop size when resizing is switched on and the only-resize
// conditions hold. If resizing is off or a condition fails, the resize fields go back to the crop
// size, so that they never show a scaling that is not applied.
void CropAndResizeInternalLogicService::resizingChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, F("resizingChanged"), on);
    const bool adjust = model->getBool(F("autoAdjustHeightOrWidth"));
    const bool height = heightMode(model);
    int width = model->getInt(F("cropWidth"));
    int cropHeight = model->getInt(F("cropHeight"));
    const bool apply = checkApplyResizing(model);
    sendMessage(FILTERING, F("applyResize"), apply);
    if (on && apply) {
        // The keepResize option protects the user's size: nothing is written to the sides, but the
        // enabling further down still has to run.
        if (!model->getBool(F("keepResize"))) {
            const bool isTurned = turned(model);
            // A side set by the only-resize settings has run the rules already.
            if (adjustHeightOrWidth(model))
                return;
            // After the swap, width and cropHeight mean the sides of the turned picture: a
            // 1920x800 crop is resized starting from 800x1920.
            if (isTurned) {
                trace(F("switching cropWidht&Height due to rotate,.."));
                std::swap(width, cropHeight);
            }
            // With automatic adjustment only the side the user controls is written; the other is
            // the result of the calculation and would be overwritten anyway. In height mode that
            // is the width.
            if (adjust) {
                if (height)
                    setValue(model, F("resizeWidth"), width);
                else
                    setValue(model, F("resizeHeight"), cropHeight);
            } else {
                setValue(model, F("resizeWidth"), width);
                setValue(model, F("resizeHeight"), cropHeight);
            }
        }
        // Under automatic adjustment exactly one side is open for editing, the one that is not
        // calculated. Without it both are.
        setEnabled(model, F("resizeWidth"), !adjust || height);
        setEnabled(model, F("resizeHeight"), !adjust || !height);
    } else {
        setValue(model, F("resizeHeight"), cropHeight);
        setValue(model, F("resizeWidth"), width);
    }
    setEnabled(model, F("resizingGroup"), on && !model->getBool(F("cropToDar")));
    setEnabled(model, F("autoAdjustHeightOrWidth"), on);
    setEnabled(model, F("resizer"), on);
    adjustOutputResolution(model);
}

namespace {

// Holds what differs between the width and the height rule, so that resizeSideChanged can serve
// both. The members are plain literals that are turned into QString at the point of use.
struct ResizeSide
{
    const char *expandField;
    const char *mode; // the calculated side under which a letterboxed model without input is left alone
    const char *traceText;
};

const ResizeSide kWidthSide{"expandWidth", "width", "resize width changed to"};
const ResizeSide kHeightSide{"expandHeight", "height", "resize height changed to"};


// The shared rule for a changed side: it raises the lower limit of the letterbox, lets the other
// side be calculated, and passes the size on to the letterbox and the output. It stands outside
// the class and so works through the service pointer.
void resizeSideChanged(CropAndResizeInternalLogicService *service, VidraxModel *model,
                              const ResizeSide &side, int size)
{
    sendMessage(FILTERING, F(side.traceText), size);
    const bool expand = model->getBool(F("expand"));
    // The return comes before any write, so that neither the letterbox limit nor the output size
    // reacts to a calculated side while there is no input to calculate from.
    if (expand && hasNoInput(model) && model->getBool(F("autoAdjustHeightOrWidth"))
        && model->getString(F("autoAdjustHeightOrWidthValue")) == QLatin1String(side.mode))
        return;
    // A letterbox must not be smaller than the picture inside it, so the new size becomes its
    // lower limit. This is done even without letterboxing, where the letterbox field then takes
    // the same size: a width of 1280 gives expandWidth the minimum 1280 and the value 1280.
    service->doSet(model, F(side.expandField), F("minimum"), size);
    if (model->getBool(F("resizing")) && model->getBool(F("autoAdjustHeightOrWidth")))
        service->adjustResolutionForAutoAdjust(model);
    if (!expand)
        service->setValue(model, F(side.expandField), size);
    service->adjustOutputResolution(model);
}

} // namespace

void CropAndResizeInternalLogicService::resizeWidthChanged(VidraxModel *model, int width)
{
    resizeSideChanged(this, model, kWidthSide, width);
}

void CropAndResizeInternalLogicService::resizeHeightChanged(VidraxModel *model, int height)
{
    resizeSideChanged(this, model, kHeightSide, height);
}

// Ends in the rule for the mode, which reads the autoAdjustHeightOrWidth switch from the model and
// not from this argument. The model therefore has to hold the new state before this method is
// called.
void CropAndResizeInternalLogicService::autoAdjustHeightOrWidthChanged(VidraxModel *model, bool on)
{
    setEnabled(model, F("autoAdjustHeightOrWidthValue"), on);
    setEnabled(model, F("autoAdjustHeightOrWidthMod"), on);
    autoAdjustHeightOrWidthValueChanged(model, model->getString(F("autoAdjustHeightOrWidthValue")));
}

// The mode names the calculated side, so "height" locks resizeHeight and opens resizeWidth; any
// other text is treated as width. The rule of the calculated side is then run with its present
// size, which starts a new calculation if resizing and automatic adjustment are on. A size of 48
// skips that step, but the enabling has been done by then.
void CropAndResizeInternalLogicService::autoAdjustHeightOrWidthValueChanged(VidraxModel *model, const QString &mode)
{
    sendMessage(FILTERING, F("autoAdjustHeightOrWidthValueChanged"), mode);
    const bool height = mode == QLatin1String("height");
    if (model->getBool(F("autoAdjustHeightOrWidth"))) {
        setEnabled(model, F("resizeWidth"), height);
        setEnabled(model, F("resizeHeight"), !height);
    } else {
        setEnabled(model, F("resizeWidth"), true);
        setEnabled(model, F("resizeHeight"), true);
    }
    if (height) {
        const int resizeHeight = model->getInt(F("resizeHeight"));
        if (resizeHeight != 48)
            resizeHeightChanged(model, resizeHeight);
        else
            trace(F("skipping adjustment since height is 48."));
    } else {
        const int resizeWidth = model->getInt(F("resizeWidth"));
        if (resizeWidth != 48)
            resizeWidthChanged(model, resizeWidth);
        else
            trace(F("skipping adjustment since width is 48."));
    }
}

// The new modulus is only logged here, because resizeMod reads it from the model during the
// calculation. Running the side rule again with an unchanged size is what rounds the calculated
// side to the new steps.
void CropAndResizeInternalLogicService::autoAdjustHeightOrWidthModChanged(VidraxModel *model, const QString &mod)
{
    sendMessage(FILTERING, F("autoAdjustHeightOrWidthModChanged"), mod);
    if (!model->getBool(F("autoAdjustHeightOrWidth")))
        return;
    if (heightMode(model))
        resizeHeightChanged(model, model->getInt(F("resizeHeight")));
    else
        resizeWidthChanged(model, model->getInt(F("resizeWidth")));
}

void CropAndResizeInternalLogicService::onlyAutoResizeWidthChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, F("onlyAutoResizeWidthChanged"), on);
    // The target choice is shared by the width and the height condition, so it may be locked only
    // when both are off. The two fields after it belong to the width condition alone and follow
    // just this switch.
    setEnabled(model, F("onlyResizeTarget"), on || model->getBool(F("onlyAutoResizeHeight")));
    setEnabled(model, F("onlyWidthGreaterSmaller"), on);
    setEnabled(model, F("onlyResizeWidth"), on);
    adjustHeightOrWidth(model);
}

void CropAndResizeInternalLogicService::onlyAutoResizeHeightChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, F("onlyAutoResizeHeightChanged"), on);
    setEnabled(model, F("onlyResizeTarget"), on || model->getBool(F("onlyAutoResizeWidth")));
    setEnabled(model, F("onlyHeightGreaterSmaller"), on);
    setEnabled(model, F("onlyResizeHeight"), on);
    adjustHeightOrWidth(model);
}

void CropAndResizeInternalLogicService::onlyAutoResizeTargetChanged(VidraxModel *model)
{
    trace(F("onlyAutoResizeTargetChanged"));
    adjustHeightOrWidth(model);
}

// The angle goes back to "off" in both directions, so switching rotation on does not bring back an
// earlier turn.
void CropAndResizeInternalLogicService::rotateChanged(VidraxModel *model, bool on)
{
    setValue(model, F("rotateValue"), F("off"));
    setEnabled(model, F("rotateValue"), on);
}

// The resize size follows the turn of the output, which the input's own
// rotation and the user's together decide.
void CropAndResizeInternalLogicService::rotateValueChanged(VidraxModel *model, const QString &)
{
    // The text argument is not used: turned decides from the model, which lets
    // inputRotationChanged share this rule with an empty text. A 1920x800 crop that is turned
    // gives 800x1920, and in height mode only the 800 is written, to resizeWidth.
    int width = model->getInt(F("cropWidth"));
    int height = model->getInt(F("cropHeight"));
    if (turned(model))
        std::swap(width, height);
    if (model->getBool(F("resizing")) && !model->getBool(F("keepResize"))
        && model->getBool(F("autoAdjustHeightOrWidth"))) {
        if (heightMode(model))
            setValue(model, F("resizeWidth"), width);
        else
            setValue(model, F("resizeHeight"), height);
    } else {
        setValue(model, F("resizeWidth"), width);
        setValue(model, F("resizeHeight"), height);
    }
    adjustOutputResolution(model);
}

void CropAndResizeInternalLogicService::inputRotationChanged(VidraxModel *model, int)
{
    rotateValueChanged(model, QString());
}

// This option and restrictResizeByCrop exclude each other: switching one on clears and locks the
// other, and switching it off unlocks the other. Both rules return early when switched off, so
// clearing the counterpart cannot set the two off against each other in a loop.
void CropAndResizeInternalLogicService::maxResOnSourceChangeChanged(VidraxModel *model, bool on)
{
    setEnabled(model, F("restrictResizeByCrop"), !on);
    if (!on)
        return;
    setValue(model, F("restrictResizeByCrop"), false);
    if (!model->getBool(F("resizing")))
        return;
    trace(F("maxResOnSourceChangeChanged: taking the largest resize size"));
    QString widthText = QString::number(truncated(model->getMaximum(F("resizeWidth"))));
    QString heightText = QString::number(truncated(model->getMaximum(F("resizeHeight"))));
    // Without automatic adjustment the two switches are all that changes, and the resize fields
    // keep their sizes. With it, only the side that is not calculated is written at the end.
    if (!model->getBool(F("autoAdjustHeightOrWidth")))
        return;
    const bool cropping = model->getBool(F("cropping"));
    const bool expand = model->getBool(F("expand"));
    sendMessage(FILTERING, F("cropping"), cropping);
    sendMessage(FILTERING, F("expand"), expand);
    const bool height = heightMode(model);
    if (cropping && !expand) {
        const QString size = model->getString(turned(model) ? F("cropHeight") : F("cropWidth"));
        if (height)
            widthText = size;
        else
            heightText = size;
    }
    if (height)
        setValue(model, F("resizeWidth"), widthText);
    else
        setValue(model, F("resizeHeight"), heightText);
}

// The counterpart of maxResOnSourceChangeChanged, with the same exclusion. It caps the resize
// fields at the present crop size, so that the picture can only be made smaller. Switching the
// option off leaves those maxima in place.
void CropAndResizeInternalLogicService::restrictResizeByCropChanged(VidraxModel *model, bool on)
{
    setEnabled(model, F("maxResOnSourceChange"), !on);
    if (!on)
        return;
    setValue(model, F("maxResOnSourceChange"), false);
    doSet(model, F("resizeWidth"), F("maximum"), model->getInt(F("cropWidth")));
    doSet(model, F("resizeHeight"), F("maximum"), model->getInt(F("cropHeight")));
}

// While several sources are loaded, keepResize is forced on and locked; with a single source it is
// cleared and handed back to the user. Without adjustKeepResizeForSource the number of sources has
// no effect on it.
void CropAndResizeInternalLogicService::multiSourceChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, F("MultiSource changed to"), on);
    if (!model->getBool(F("adjustKeepResizeForSource")))
        return;
    setValue(model, F("keepResize"), on);
    setEnabled(model, F("keepResize"), !on);
}

// The letterbox fields open only if the output is not bound to Blu-ray rules, even when
// letterboxing itself is on. updateModChoices and adjustOutputResolution read the expand switch
// from the model, so it must be stored there before this runs.
void CropAndResizeInternalLogicService::expandChanged(VidraxModel *model, bool on)
{
    const bool enable = on && !bluRayCompatible(model);
    setEnabled(model, F("expandGroup"), enable);
    setEnabled(model, F("expandWidth"), enable);
    setEnabled(model, F("expandHeight"), enable);
    updateModChoices(model);
    updateSourceChangeOptions(model);
    // Without letterboxing the expand fields mirror the resize size, so a later switch-on starts
    // with a letterbox that exactly encloses the picture.
    if (!on) {
        setValue(model, F("expandWidth"), model->getInt(F("resizeWidth")));
        setValue(model, F("expandHeight"), model->getInt(F("resizeHeight")));
    }
    adjustOutputResolution(model);
}

void CropAndResizeInternalLogicService::outputWidthChanged(VidraxModel *model, int width)
{
    setValue(model, F("outputWidthLabel"), QString::number(width));
}

void CropAndResizeInternalLogicService::outputHeightChanged(VidraxModel *model, int height)
{
    setValue(model, F("outputHeightLabel"), QString::number(height));
}
