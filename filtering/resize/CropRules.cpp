// The crop rules: input size, crop switch, crop size, offsets and edges, the
// crop preview style, the automatic crop switches and the minimum resolution.

#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include "filtering/resize/CropRulesSupport.h"

#include <algorithm>

using namespace CropRules;

namespace {

// The two axes of the crop, so that each rule is written once for both.
struct Axis
{
    const char *input;
    const char *crop;
    const char *offset;
    const char *startEdge;
    const char *endEdge;
    const char *inputLabel;
    const char *otherCrop;
    const char *resize;       // the resize side of this crop side
    const char *turnedResize; // the same after a quarter turn
    bool horizontal;
};

const Axis kHorizontal{"inputWidth",  "cropWidth",   "cropXpos",     "cropLeft",    "cropRight",
                       "inputWidthLabel", "cropHeight", "resizeWidth", "resizeHeight", true};
const Axis kVertical{"inputHeight", "cropHeight", "cropYpos",     "cropTop",     "cropBottom",
                     "inputHeightLabel", "cropWidth", "resizeHeight", "resizeWidth", false};

void inputSizeChanged(CropAndResizeInternalLogicService *service, VidraxModel *model, const Axis &axis, int size)
{
    if (!model->getBool(F("cropping"))) {
        if (axis.horizontal)
            service->adjustCropWidthToInputWidth(model, size);
        else
            service->adjustCropHeightToInputHeight(model, size);
        service->adjustOutputResolution(model);
    }
    service->updateMinResolution(model);
    service->setValue(model, F(axis.inputLabel), QString::number(size));
}

void adjustCropToInput(CropAndResizeInternalLogicService *service, VidraxModel *model, const Axis &axis, int size)
{
    sendMessage(FILTERING, axis.horizontal ? F("adjustCropWidthToInputWidth") : F("adjustCropHeightToInputHeight"),
                size);
    service->doSet(model, F(axis.crop), F("maximum"), size);
    service->setValue(model, F(axis.crop), size);
    if (model->getBool(F("autoAdjustHeightOrWidth")) && model->getInt(F(axis.crop)) > 48)
        service->adjustResolutionForAutoAdjust(model);
}

// A crop side: the edges follow from the offset, the resize side follows the
// crop while resizing is off (or is recalculated when it is automatic), and
// the output size follows.
void cropSizeChanged(CropAndResizeInternalLogicService *service, VidraxModel *model, const Axis &axis, int size)
{
    sendMessage(FILTERING, axis.horizontal ? F("cropWidthChanged") : F("cropHeightChanged"), size);
    const int input = model->getInt(F(axis.input));
    service->updateCropToDarState(model);
    if (input <= 48)
        return;
    const int offset = model->getInt(F(axis.offset));
    service->setValue(model, F(axis.startEdge), offset);
    service->setValue(model, F(axis.endEdge), std::max(0, input - offset - size));
    if (!axis.horizontal) {
        sendMessage(FILTERING, F("cropWidth"), model->getInt(F("cropWidth")));
        sendMessage(FILTERING, F("cropHeight"), model->getInt(F("cropHeight")));
    }
    const QString resize = F(CropAndResizeInternalLogicService::turned(model) ? axis.turnedResize : axis.resize);
    const bool limitedByCrop = model->getBool(F("restrictResizeByCrop"));
    if (limitedByCrop)
        service->doSet(model, resize, F("maximum"), size);
    // While an input is applied the crop limit lets the resize width follow
    // the crop width.
    const bool follow = !model->getBool(F("resizing")) || (axis.horizontal && limitedByCrop && settingInput(model));
    if (follow)
        service->setValue(model, resize, size);
    else if (model->getBool(F("autoAdjustHeightOrWidth")) && model->getInt(F(axis.otherCrop)) > 48)
        service->adjustResolutionForAutoAdjust(model);
    service->adjustOutputResolution(model);
    service->updateCropResolution(model);
}

} // namespace

void CropAndResizeInternalLogicService::inputWidthChanged(VidraxModel *model, int width)
{
    inputSizeChanged(this, model, kHorizontal, width);
}

void CropAndResizeInternalLogicService::inputHeightChanged(VidraxModel *model, int height)
{
    inputSizeChanged(this, model, kVertical, height);
}

void CropAndResizeInternalLogicService::adjustCropWidthToInputWidth(VidraxModel *model, int width)
{
    adjustCropToInput(this, model, kHorizontal, width);
}

void CropAndResizeInternalLogicService::adjustCropHeightToInputHeight(VidraxModel *model, int height)
{
    adjustCropToInput(this, model, kVertical, height);
}

void CropAndResizeInternalLogicService::updateMinResolution(VidraxModel *model)
{
    const int width = truncated(model->getInt(F("inputWidth")) * model->getDouble(F("minCropWidthMult")));
    const int height = truncated(model->getInt(F("inputHeight")) * model->getDouble(F("minCropHeightMult")));
    setValue(model, F("minResolution"), resolutionText(width, height));
    updateCropResolution(model);
}

void CropAndResizeInternalLogicService::croppingChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, F("croppingChanged"), on);
    for (const char *field : {"croppingGroup", "cropWidth", "cropHeight", "cropXpos", "cropYpos", "cropTop",
                              "cropBottom", "cropLeft", "cropRight", "autoCropMod", "autoCropThreshold",
                              "cropPreview"})
        setEnabled(model, F(field), on);
    if (!on) {
        setValue(model, F("cropXpos"), 0);
        setValue(model, F("cropYpos"), 0);
        setValue(model, F("cropWidth"), model->getValue(F("inputWidth")));
        setValue(model, F("cropHeight"), model->getValue(F("inputHeight")));
        setValue(model, F("cropPreview"), false);
    }
    updateCropToDarState(model);
    updateCropResolution(model);
    adjustOutputResolution(model);
}

void CropAndResizeInternalLogicService::cropWidthChanged(VidraxModel *model, int width)
{
    cropSizeChanged(this, model, kHorizontal, width);
}

void CropAndResizeInternalLogicService::cropHeightChanged(VidraxModel *model, int height)
{
    cropSizeChanged(this, model, kVertical, height);
}

namespace {

// Offset x (or y): the start edge is the offset, the end edge what is left.
void offsetChanged(CropAndResizeInternalLogicService *service, VidraxModel *model, const Axis &axis, int offset)
{
    const int input = model->getInt(F(axis.input));
    const int crop = model->getInt(F(axis.crop));
    service->setValue(model, F(axis.startEdge), offset);
    service->setValue(model, F(axis.endEdge), std::max(0, input - crop - offset));
}

// An edge: the crop size from the input and both edges, and the offset.
// While a crop detection runs, its own writes of size and offset stand.
//
// A start edge (left, top) moves the offset, and the size rule places the
// crop at the offset it finds: written first, the new size would be placed
// at the old offset and put the old edge back, so that lowering the left
// edge to 0 would end with the difference cropped on the right. The offset
// therefore goes first there; an end edge keeps the offset and writes the
// size first.
void edgeChanged(CropAndResizeInternalLogicService *service, VidraxModel *model, const Axis &axis, bool startEdge,
                 int edge)
{
    sendMessage(FILTERING, F(startEdge ? axis.startEdge : axis.endEdge), edge);
    if (autoCropRunning(model)) {
        trace(startEdge && axis.horizontal
                  ? F("Doing nothing since autocrop is still running,..")
                  : F(") -> doing nothing since autocrop is still running,.."));
        return;
    }
    const int input = model->getInt(F(axis.input));
    const int opposite = model->getInt(F(startEdge ? axis.endEdge : axis.startEdge));
    const int size = std::max(0, input - opposite - edge);
    if (startEdge) {
        service->setValue(model, F(axis.offset), edge);
        service->setValue(model, F(axis.crop), size);
    } else {
        service->setValue(model, F(axis.crop), size);
        service->setValue(model, F(axis.offset), opposite);
    }
}

} // namespace

void CropAndResizeInternalLogicService::cropXposChanged(VidraxModel *model, int x)
{
    offsetChanged(this, model, kHorizontal, x);
}

void CropAndResizeInternalLogicService::cropYposChanged(VidraxModel *model, int y)
{
    offsetChanged(this, model, kVertical, y);
}

void CropAndResizeInternalLogicService::cropLeftChanged(VidraxModel *model, int left)
{
    edgeChanged(this, model, kHorizontal, true, left);
}

void CropAndResizeInternalLogicService::cropRightChanged(VidraxModel *model, int right)
{
    edgeChanged(this, model, kHorizontal, false, right);
}

void CropAndResizeInternalLogicService::cropTopChanged(VidraxModel *model, int top)
{
    edgeChanged(this, model, kVertical, true, top);
}

void CropAndResizeInternalLogicService::cropBottomChanged(VidraxModel *model, int bottom)
{
    edgeChanged(this, model, kVertical, false, bottom);
}

void CropAndResizeInternalLogicService::cropStyleValueChanged(VidraxModel *model, const QString &style)
{
    setValue(model, F("cropView"), style == QLatin1String("Avisynth") ? 1 : 0);
}

void CropAndResizeInternalLogicService::autoCropSourceChanged(VidraxModel *model, bool on)
{
    setEnabled(model, F("cropping"), !on);
    setValue(model, F("cropping"), on);
    updateCropToDarState(model);
}

void CropAndResizeInternalLogicService::autoCropClassicScanChanged(VidraxModel *model, bool on)
{
    setEnabled(model, F("autoCropSections"), !on);
}
