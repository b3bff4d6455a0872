// Pixel aspect and hardware restriction rules: input PAR and its standard,
// output PAR and its forcing to a PAR type, the Blu-ray/AVCHD restriction and
// the mode that crops and resizes back to the input's display aspect ratio.

#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include "core/helpers/AspectRatios.h"
#include "filtering/resize/CropRulesSupport.h"

#include <QObject>

using namespace CropRules;

void CropAndResizeInternalLogicService::inputParChanged(VidraxModel *model, bool on)
{
    QStringList standards{F("generic"), F("ITU 601"), F("MPEG-4")};
    if (!on)
        standards.prepend(F("manual"));
    doSet(model, F("inputParTyp"), F("elements"), joinedElements(standards));
    setEnabled(model, F("inputParTyp"), on);
    if (on)
        inputAspectRatioChanged(model, model->getString(F("inputParW")) + QLatin1Char(':')
                                           + model->getString(F("inputParH")));
    else
        setValue(model, F("inputParTyp"), F("manual"));
}

void CropAndResizeInternalLogicService::inputParTypChanged(VidraxModel *model)
{
    inputAspectRatioChanged(model, model->getString(F("inputAspectRatio")));
}

void CropAndResizeInternalLogicService::inputAspectRatioChanged(VidraxModel *model, const QString &par)
{
    sendMessage(FILTERING, F("inputAspectRatioChanged to"), par);
    const QStringList parts =
        normalizePar(convertPar(par, model->getString(F("inputParTyp")))).split(QLatin1Char(':'));
    setValue(model, F("inputParW"), parts.value(0));
    setValue(model, F("inputParH"), parts.value(1));
}

void CropAndResizeInternalLogicService::inputParWChanged(VidraxModel *model, int w)
{
    if (!model->getBool(F("forceOutputPar")))
        setValue(model, F("outputParW"), w);
    else
        autoAdjustedResolution(model, true);
}

void CropAndResizeInternalLogicService::inputParHChanged(VidraxModel *model, int h)
{
    if (!model->getBool(F("forceOutputPar")))
        setValue(model, F("outputParH"), h);
    else
        autoAdjustedResolution(model, true);
}

void CropAndResizeInternalLogicService::outputParWChanged(VidraxModel *model, int w)
{
    setValue(model, F("outputPar"), QString::number(w) + QLatin1Char(':') + model->getString(F("outputParH")));
}

void CropAndResizeInternalLogicService::outputParHChanged(VidraxModel *model, int h)
{
    setValue(model, F("outputPar"), model->getString(F("outputParW")) + QLatin1Char(':') + QString::number(h));
}

void CropAndResizeInternalLogicService::forceOutputParChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, F("forceOutputParChanged"), on);
    setEnabled(model, F("forceOutputParValue"), on);
    setValue(model, F("forceOutputParValue"), F("Custom"));
    updateOutputParEnabling(model);
}

void CropAndResizeInternalLogicService::forceOutputParValueChanged(VidraxModel *model, const QString &parTyp)
{
    sendMessage(FILTERING, F("forceOutputParValueChanged to"), parTyp);
    setOutputParForParTyp(model, parTyp);
    if (!model->getBool(F("forceOutputPar"))) {
        setValue(model, F("outputParW"), model->getInt(F("inputParW")));
        setValue(model, F("outputParH"), model->getInt(F("inputParH")));
    }
    updateOutputParEnabling(model);
    adjustResolutionForAutoAdjust(model);
    if (bluRayCompatible(model) && model->getBool(F("autoAdjustHeightOrWidth"))) {
        const bool height = heightMode(model);
        sendMessage(FILTERING, F("expanding"), height ? F("height") : F("width"));
        if (height)
            setValue(model, F("resizeWidth"), model->getInt(F("expandWidth")));
        else
            setValue(model, F("resizeHeight"), model->getInt(F("expandHeight")));
    }
}

void CropAndResizeInternalLogicService::updateOutputParEnabling(VidraxModel *model)
{
    bool editable = false;
    if (model->getBool(F("forceOutputPar")))
        editable = !model->getBool(F("cropToDar"))
            && model->getString(F("forceOutputParValue")) == QLatin1String("Custom");
    setEnabled(model, F("outputParW"), editable);
    setEnabled(model, F("outputParH"), editable);
}

void CropAndResizeInternalLogicService::updateForceOutputParChoices(VidraxModel *model)
{
    const bool compatible = bluRayCompatible(model);
    int count = 0;
    const ParTyp *table = parTypTable(count);
    // Discs know neither a free PAR nor the MPEG-2 ones.
    QStringList choices;
    if (!compatible)
        choices << F("Custom");
    for (int i = 0; i < count; ++i) {
        if (!compatible || !table[i].mpeg2)
            choices << F(table[i].name);
    }
    // A choice that left the list would fall back to its first entry (square
    // pixels) whatever the input. A free or MPEG-2 ratio becomes the type the
    // input suggests instead; without an input it stays until one arrives,
    // and the disc adjustment then replaces it and narrows the list.
    const QString current = model->getString(F("forceOutputParValue"));
    if (!choices.contains(current)) {
        if (hasNoInput(model))
            choices.prepend(current);
        else
            setValue(model, F("forceOutputParValue"), suggestedParTyp(model));
    }
    doSet(model, F("forceOutputParValue"), F("elements"), joinedElements(choices));
}

void CropAndResizeInternalLogicService::hardwareRestrictionChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, F("hardwareRestrictionChanged"), on);
    updateForceOutputParChoices(model);
    adjustResolutionForAutoAdjust(model);
    const bool bluRay = on && bluRayValue(model);
    sendMessage(FILTERING, F("bluray"), bluRay);
    updateOnlyResizeEnabling(model, bluRay);
    const bool enable = !(bluRay && model->getBool(F("avcCodec"))) && !model->getBool(F("cropToDar"));
    sendMessage(FILTERING, F("expand and forceOutputPar Enabled"), enable);
    setEnabled(model, F("expand"), enable);
    setEnabled(model, F("forceOutputPar"), enable);
    setEnabled(model, F("expandGroup"), model->getBool(F("expand")));
    if (!on && !model->getBool(F("forceOutputPar"))) {
        setValue(model, F("outputParW"), model->getInt(F("inputParW")));
        setValue(model, F("outputParH"), model->getInt(F("inputParH")));
    }
}

void CropAndResizeInternalLogicService::hardwareValueChanged(VidraxModel *model, const QString &value)
{
    sendMessage(FILTERING, F("hardwareValueChanged"), value);
    updateForceOutputParChoices(model);
    adjustResolutionForAutoAdjust(model);
    const bool bluRay = model->getBool(F("hardware_restriction")) && value == QLatin1String("Blu-ray/AVCHD");
    const bool enable = !(bluRay && model->getBool(F("avcCodec"))) && !model->getBool(F("cropToDar"));
    sendMessage(FILTERING, F("expand and forceOutputPar Enabled"), enable);
    setEnabled(model, F("expand"), enable);
    setEnabled(model, F("forceOutputPar"), enable);
    updateSourceChangeOptions(model);
}

void CropAndResizeInternalLogicService::avcCodecChanged(VidraxModel *model, bool on)
{
    const bool restricted = model->getBool(F("hardware_restriction"));
    sendMessage(FILTERING, F("avcCodecChanged"), on);
    sendMessage(FILTERING, F("hardware_restriction"), restricted);
    hardwareRestrictionChanged(model, restricted);
}

void CropAndResizeInternalLogicService::updateOnlyResizeEnabling(VidraxModel *model, bool bluRay)
{
    setEnabled(model, F("onlyAutoResizeWidth"), !bluRay);
    setEnabled(model, F("onlyAutoResizeHeight"), !bluRay);
    if (bluRay) {
        setValue(model, F("onlyAutoResizeWidth"), false);
        setValue(model, F("onlyAutoResizeHeight"), false);
    }
}

void CropAndResizeInternalLogicService::updateSourceChangeOptions(VidraxModel *model)
{
    const bool cropToDar = model->getBool(F("cropToDar"));
    const bool maxRes = (model->getBool(F("expand")) || bluRayValue(model)) && !cropToDar;
    const bool maxLetterBox = bluRayValue(model) && !cropToDar;
    setEnabled(model, F("maxResOnSourceChange"), maxRes);
    if (!maxRes)
        setValue(model, F("maxResOnSourceChange"), false);
    setEnabled(model, F("maxLetterBoxOnSourceChange"), maxLetterBox);
    if (!maxLetterBox)
        setValue(model, F("maxLetterBoxOnSourceChange"), false);
}

void CropAndResizeInternalLogicService::cropToDarChanged(VidraxModel *model, bool on)
{
    sendMessage(FILTERING, F("cropToDarChanged"), on);
    setValue(model, F("autoAdjustHeightOrWidth"), !on);
    updateSourceChangeOptions(model);
    if (on && !hasNoInput(model) && !model->getBool(F("cropping")) && !model->getBool(F("autoCropSource")))
        sendMessage(FILTERING, QObject::tr("You need to crop the source, otherwise:") + QLatin1String("\r\n")
                                   + QObject::tr("'Crop and resize to match input resolution and display aspect "
                                                 "ratio (DAR)'")
                                   + QObject::tr(".. will be ignored!"));
    const bool resizing = model->getBool(F("resizing"));
    const bool compatible = bluRayCompatible(model);
    if (!compatible)
        applyCropToDar(model, on);
    setEnabled(model, F("resizing"), !on && !compatible);
    setEnabled(model, F("resizingGroup"), !on && resizing);
    setEnabled(model, F("resizer"), on || resizing);
    if (on) {
        setValue(model, F("expand"), false);
        setEnabled(model, F("expand"), false);
    } else {
        setEnabled(model, F("expand"), !compatible);
    }
    updateOutputParEnabling(model);
}

void CropAndResizeInternalLogicService::applyCropToDar(VidraxModel *model, bool on)
{
    if (on) {
        setValue(model, F("forceOutputPar"), false);
        setValue(model, F("resizing"), true);
        setValue(model, F("resizeWidth"), model->getValue(F("inputWidth")));
        setValue(model, F("resizeHeight"), model->getValue(F("inputHeight")));
        return;
    }
    if (turned(model)) {
        setValue(model, F("resizeWidth"), model->getValue(F("cropHeight")));
        setValue(model, F("resizeHeight"), model->getValue(F("cropWidth")));
    } else {
        setValue(model, F("resizeWidth"), model->getValue(F("cropWidth")));
        setValue(model, F("resizeHeight"), model->getValue(F("cropHeight")));
    }
    setEnabled(model, F("forceOutputPar"), true);
}
