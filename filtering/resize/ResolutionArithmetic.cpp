// Pixel aspect and resolution arithmetic: the one calculation every automatic
// output size comes from, the suggested output PAR of an input, the output
// size fields, the modulus choices and the shared crop-state operations.

#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include "core/helpers/AspectRatios.h"
#include "filtering/resize/CropRulesSupport.h"

#include <utility>

using namespace CropRules;

namespace {

// Formats with six significant digits and drops trailing zeros, so the double 1280.0 becomes
// "1280" and can be read back with toInt. From one million on, the text would switch to exponent
// form and no longer be readable as an int.
QString number6(double value)
{
    return QString::number(value, 'g', 6);
}

} // namespace

QStringList CropAndResizeInternalLogicService::parTypes()
{
    int count = 0;
    const ParTyp *table = parTypTable(count);
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QString::fromLatin1(table[i].name);
    return names;
}

// Gives the ratio as text, for example "4:3" for "Blu-ray 4:3 (4/3)", and a null string for
// "Custom" or any other unknown name.
QString CropAndResizeInternalLogicService::parOfParTyp(const QString &parTyp)
{
    const ParTyp *typ = findParTyp(parTyp);
    return typ ? QString::number(typ->parW) + QLatin1Char(':') + QString::number(typ->parH) : QString();
}

// Scales the crop so that one side meets its target, and derives the other from the scale and the
// pixel aspects. With a 1920x800 crop, square pixels, a target width of 1280 and modulus 8, the
// scale is 0.667, the height 533 and the rounded result "1280x536". An empty string means that a
// size of 48 stood in the way, and callers must handle it.
QString CropAndResizeInternalLogicService::calculateResolution(VidraxModel *model, bool adjustHeight,
                                                               double targetWidth, double targetHeight,
                                                               double inputPar, double outputPar)
{
    trace(F("adjusting resolution,..."));
    sendMessage(FILTERING, F("heightOrWidth"), adjustHeight ? F("height") : F("width"));
    sendMessage(FILTERING, F("targetWidth"), targetWidth);
    sendMessage(FILTERING, F("targetHeight"), targetHeight);
    sendMessage(FILTERING, F("inputPar"), inputPar);
    sendMessage(FILTERING, F("outputPar"), outputPar);
    if (targetWidth == 48)
        return QString();
    double parMult = 0;
    // The factor keeps the shape seen on screen when the pixel shape changes, which is why it is
    // inverted between the two sides. A square-pixel 1920x1080 picture at height 576 would be 1024
    // wide; with output pixels of 16/11 it needs only 704.
    if (adjustHeight) {
        parMult = outputPar / inputPar;
        sendMessage(FILTERING, F("ParMult = OutputPar/InputPar"), parMult);
    } else {
        parMult = inputPar / outputPar;
        sendMessage(FILTERING, F("ParMult = InputPar/OutputPar"), parMult);
    }
    double cropWidth = model->getDouble(F("cropWidth"));
    double cropHeight = model->getDouble(F("cropHeight"));
    const double inputWidth = model->getDouble(F("inputWidth"));
    const double inputHeight = model->getDouble(F("inputHeight"));
    // Without cropping the crop fields may hold leftovers, so the input size is used in their
    // place. With cropping, a side of 48 is replaced by that of the input just below.
    if (!model->getBool(F("cropping"))) {
        cropWidth = inputWidth;
        cropHeight = inputHeight;
        if (inputWidth == 48 || inputHeight == 48)
            return QString();
    }
    if (cropWidth == 48)
        cropWidth = inputWidth;
    if (cropHeight == 48)
        cropHeight = inputHeight;
    // The picture is turned before it is resized.
    if (turned(model))
        std::swap(cropWidth, cropHeight);
    sendMessage(FILTERING, F("targetWidth"), targetWidth);
    sendMessage(FILTERING, F("targetHeight"), targetHeight);
    double resizeMult = 0;
    // The scale comes from the side that is given. The test for 48 is repeated here, after the
    // turn, because the input size that stands in for a crop side may be 48 as well.
    if (adjustHeight) {
        if (cropWidth == 48)
            return QString();
        resizeMult = targetWidth / cropWidth;
        trace(QStringLiteral("ResizeMult = TargetWidth(%1)/CropWidth(%2)").arg(number6(targetWidth), number6(cropWidth)));
    } else {
        if (cropHeight == 48)
            return QString();
        resizeMult = targetHeight / cropHeight;
        trace(QStringLiteral("ResizeMult = TargetHeight(%1)/CropHeight(%2)")
                  .arg(number6(targetHeight), number6(cropHeight)));
    }
    int side = 0;
    preliminaryResolution(adjustHeight, side, targetWidth, targetHeight, cropWidth, cropHeight, resizeMult, parMult,
                          settingInput(model));
    // A result outside 48 to 8196 is dropped for the caller's target of the same side. The target
    // of the calculated side is therefore more than a placeholder, and callers should pass a
    // usable value for it.
    if (side > 8196 || side < 48) {
        side = truncated(adjustHeight ? targetHeight : targetWidth);
        sendMessage(FILTERING, F("newValue too small/high -> adjust to"), side);
    }
    const int mod = resizeMod(model);
    bool allowDown = true;
    // The letterbox step has to run before the rounding, because it decides through allowDown
    // whether the rounding may make the side smaller.
    snapToLetterbox(model, settingInput(model), adjustHeight, side, mod, allowDown);
    roundToMod(side, mod, allowDown);
    if (adjustHeight) {
        targetHeight = side;
        sendMessage(FILTERING, F("newHeight"), side);
    } else {
        targetWidth = side;
        sendMessage(FILTERING, F("newWidth"), side);
    }
    const QString resolution = number6(targetWidth) + QLatin1Char('x') + number6(targetHeight);
    sendMessage(FILTERING, F("new Resolution"), resolution);
    return resolution;
}

// Calculates the raw side, rounded to the nearest whole pixel. While an input is applied, an odd
// given side is also raised by one, for example 1279 to 1280; this goes through the reference into
// the caller's target. The scale was fixed before that, so the calculated side still rests on the
// odd value.
void CropAndResizeInternalLogicService::preliminaryResolution(bool adjustHeight, int &side, double &targetWidth,
                                                              double &targetHeight, double cropWidth,
                                                              double cropHeight, double resizeMult, double parMult,
                                                              bool evenGiven)
{
    side = rounded((adjustHeight ? cropHeight : cropWidth) * resizeMult * parMult);
    double &given = adjustHeight ? targetWidth : targetHeight;
    if (evenGiven && truncated(given) % 2 != 0)
        given += 1;
    sendMessage(FILTERING, F("preliminary resolution"),
                adjustHeight ? number6(targetWidth) + QLatin1Char('x') + QString::number(side)
                             : QString::number(side) + QLatin1Char('x') + number6(targetHeight));
}

// Accepts just the listed texts and falls back to 1, which roundToMod takes as no rounding at all.
// An empty or unknown choice can thus never lead to a division by zero.
int CropAndResizeInternalLogicService::resizeMod(const VidraxModel *model)
{
    const QString text = model->getString(F("autoAdjustHeightOrWidthMod"));
    int mod = 1;
    for (int known : {2, 4, 8, 16, 32, 64}) {
        if (text == QString::number(known))
            mod = known;
    }
    sendMessage(FILTERING, F("resize mod"), mod);
    return mod;
}

// Rounds to the nearest multiple, with an exact half going up. For modulus 8, 532 leaves 4 and
// becomes 536, while 531 leaves 3 and becomes 528. If allowDown is false, 531 stays as it is, so
// the result is not a multiple in every case.
void CropAndResizeInternalLogicService::roundToMod(int &side, int mod, bool allowDown)
{
    trace(F("adjusting to modulo,.."));
    if (mod <= 1)
        return;
    const int remainder = side % mod;
    if (remainder == 0)
        return;
    if (double(remainder) >= mod * 0.5)
        side = side - remainder + mod;
    else if (allowDown)
        side -= remainder;
}

// Acts only while an input is applied under the hardware restriction. With a letterbox of 720 and
// modulus 16, 712 is lifted to 720, but 704 is a whole step away and stays. Rounding down is
// barred in both cases, not just after a lift.
void CropAndResizeInternalLogicService::snapToLetterbox(VidraxModel *model, bool loading, bool adjustHeight,
                                                        int &side, int mod, bool &allowDown)
{
    if (!model->getBool(F("hardware_restriction")) || !loading)
        return;
    trace(F("adjusting to letterbox,.."));
    const int letterbox = model->getInt(adjustHeight ? F("expandHeight") : F("expandWidth"));
    if (side < letterbox && letterbox - side < mod)
        side = letterbox;
    allowDown = false;
}

// Entry for the output PAR stored in the model. Odd targets are lowered by one, so 1279 becomes
// 1278, before the overload with an explicit PAR takes over. The PAR fields are cut to whole
// numbers on the way.
QString CropAndResizeInternalLogicService::calcWidthHeightForAutoAdjust(VidraxModel *model, bool adjustHeight,
                                                                        double targetWidth, double targetHeight)
{
    if (truncated(targetWidth) % 2 != 0)
        targetWidth -= 1;
    if (truncated(targetHeight) % 2 != 0)
        targetHeight -= 1;
    sendMessage(FILTERING, F("calcWidthHeightForAutoAdjust(1)"),
                (adjustHeight ? F("height") : F("width")) + QLatin1String(" with targetResolution: ")
                    + number6(targetWidth) + QLatin1Char('x') + number6(targetHeight));
    const double parW = model->getDouble(F("outputParW"));
    const double parH = model->getDouble(F("outputParH"));
    sendMessage(FILTERING, F("OutputPar = outParW"), parW);
    sendMessage(FILTERING, F("OutputPar = outParH"), parH);
    return calcWidthHeightForAutoAdjust(model, adjustHeight, targetWidth, targetHeight, truncated(parW),
                                        truncated(parH));
}

QString CropAndResizeInternalLogicService::calcWidthHeightForAutoAdjust(VidraxModel *model, bool adjustHeight,
                                                                        double targetWidth, double targetHeight,
                                                                        int parW, int parH)
{
    sendMessage(FILTERING, F("calcWidthHeightForAutoAdjust adjusting(2)"),
                (adjustHeight ? F("height") : F("width")) + QLatin1String(") targeting ") + number6(targetWidth)
                    + QLatin1Char('x') + number6(targetHeight) + QLatin1String(") withoutPar: ")
                    + QString::number(parW) + QLatin1Char(':') + QString::number(parH));
    const double inputPar = model->getDouble(F("inputParW")) / model->getDouble(F("inputParH"));
    sendMessage(FILTERING, F("InputPar = InputParW/InputParH"), inputPar);
    // The given output PAR counts only when it is forced. Otherwise the output takes over the
    // input's pixel shape, the PAR factor becomes 1 and the calculation is plain scaling.
    const double outputPar = model->getBool(F("forceOutputPar")) ? double(parW) / parH : inputPar;
    sendMessage(FILTERING, F("OutputPar = OutputParW/OutputParH"), outputPar);
    return calculateResolution(model, adjustHeight, targetWidth, targetHeight, inputPar, outputPar);
}

// A name outside the preset table leaves the PAR fields alone, so the user's own ratio survives
// the choice "Custom".
void CropAndResizeInternalLogicService::setOutputParForParTyp(VidraxModel *model, const QString &parTyp)
{
    const ParTyp *typ = findParTyp(parTyp);
    if (!typ)
        return;
    setValue(model, F("outputParW"), typ->parW);
    setValue(model, F("outputParH"), typ->parH);
}

// An input that states a PAR other than 1:1 keeps it in its standard form. A stated 1:1 is not
// taken at face value but checked against the frame width: up to 720 the SD rules decide, and a
// width above 1280 and up to 1440 gives 4:3. A 1440x1080 input is thus treated as a 16:9 picture
// stored narrow.
QString CropAndResizeInternalLogicService::suggestedOutputPar(const VidraxModel *model)
{
    const QString par = adjustParToStandard(
        model->getString(F("inputParW")) + QLatin1Char(':') + model->getString(F("inputParH")), F("MPEG-4"));
    if (par != QLatin1String("1:1"))
        return par;
    const int width = model->getInt(F("inputWidth"));
    if (width <= 720)
        return sdParForFrame(width, model->getInt(F("inputHeight")), model->getDouble(F("framerate")));
    if (width <= 1280)
        return F("1:1");
    if (width <= 1440)
        return F("4:3");
    return F("1:1");
}

QString CropAndResizeInternalLogicService::sdParForFrame(int width, int height, double fps)
{
    // 29.97 and 30 fps are NTSC rates as much as 23.976 and 59.94 are.
    const bool ntsc = fps < 25 || (fps > 29 && fps < 31) || (fps > 51 && fps < 60) || (fps > 102 && fps < 120);
    // The comparison is strict, so a full 720x480 frame with its ratio of exactly 1.5 counts as
    // 4:3 and gets 10:11 at 29.97 fps. A 720x400 picture at 25 fps has ratio 1.8 and gets 16:11.
    // An unknown height of 0 counts as not wide.
    const bool wide = height > 0 && double(width) / height > 1.5;
    if (wide)
        return ntsc ? F("40:33") : F("16:11");
    return ntsc ? F("10:11") : F("12:11");
}

QString CropAndResizeInternalLogicService::suggestedParTyp(const VidraxModel *model)
{
    // The names must match the preset table letter by letter, double blanks included, or
    // findParTyp will not recognise the suggestion. Ratios without an entry here, such as 64:45,
    // end in the square-pixel type.
    static const char *const types[][2] = {
        {"1:1", "Square Pixel (1:1)"},     {"4:3", "Blu-ray 4:3 (4/3)"},
        {"12:11", "MP4 PAL 4:3 (12/11)"},  {"10:11", "MP4 NTSC 4:3 (10/11)"},
        {"16:11", "MP4 PAL 16:9  (16/11)"}, {"40:33", "MP4 NTSC 16:9 (40/33)"},
    };
    const QString par = suggestedOutputPar(model);
    for (const auto &type : types) {
        if (par == QLatin1String(type[0]))
            return F(type[1]);
    }
    return F("Square Pixel (1:1)");
}

// Takes the output size from the last active step: letterbox, then resize, then crop, then the
// plain input. updateCropResolution comes first because it may rewrite the crop size that is read
// further down, and it also runs while an input is being applied.
void CropAndResizeInternalLogicService::adjustOutputResolution(VidraxModel *model)
{
    updateCropResolution(model);
    // The model sets the output size itself once the new input is applied.
    if (settingInput(model))
        return;
    trace(F("adjust output resolution,..."));
    int width = model->getInt(F("inputWidth"));
    int height = model->getInt(F("inputHeight"));
    // Crop and input sizes are stored before the turn, so only these two are swapped. Swapping a
    // letterbox or resize size too would turn the output twice.
    bool swap = turned(model);
    if (model->getBool(F("expand"))) {
        // The letterbox already is in output orientation, and so is the
        // resize size.
        width = model->getInt(F("expandWidth"));
        height = model->getInt(F("expandHeight"));
        swap = false;
    } else if (model->getBool(F("resizing"))) {
        width = model->getInt(F("resizeWidth"));
        height = model->getInt(F("resizeHeight"));
        swap = false;
    } else if (model->getBool(F("cropping"))) {
        width = model->getInt(F("cropWidth"));
        height = model->getInt(F("cropHeight"));
    }
    if (swap)
        std::swap(width, height);
    if (width == 48 || height == 48) {
        trace(QStringLiteral("Not adjusting output resolution to %1x%2, too small.").arg(width).arg(height));
        return;
    }
    setValue(model, F("outputWidth"), width);
    setValue(model, F("outputHeight"), height);
}

// A restricted output without letterbox offers only the steps 16 and 32. Letterboxing lifts that
// limit for the picture inside it, so expandChanged has to call this again whenever the switch
// changes.
void CropAndResizeInternalLogicService::updateModChoices(VidraxModel *model)
{
    const bool restricted = model->getBool(F("hardware_restriction"))
        && model->getString(F("hardware_value")) != QLatin1String("unrestricted") && !model->getBool(F("expand"));
    const QStringList choices = restricted ? QStringList{F("16"), F("32")}
                                           : QStringList{F("2"), F("4"), F("8"), F("16"), F("32")};
    doSet(model, F("autoAdjustHeightOrWidthMod"), F("elements"), joinedElements(choices));
}

void CropAndResizeInternalLogicService::updateCropResolution(VidraxModel *model)
{
    QString text = QLatin1Char('(') + model->getString(F("cropWidth")) + QLatin1Char('x')
        + model->getString(F("cropHeight")) + QLatin1Char(')');
    // With no border cut on any side, the crop size is the input size by definition. The fields
    // are set back to it, and the text has to be built anew because the first one used the old
    // crop values.
    if (model->getInt(F("cropLeft")) == 0 && model->getInt(F("cropRight")) == 0 && model->getInt(F("cropTop")) == 0
        && model->getInt(F("cropBottom")) == 0) {
        setValue(model, F("cropWidth"), model->getInt(F("inputWidth")));
        setValue(model, F("cropHeight"), model->getInt(F("inputHeight")));
        text = QLatin1Char('(') + model->getString(F("inputWidth")) + QLatin1Char('x')
            + model->getString(F("inputHeight")) + QLatin1Char(')');
    }
    setValue(model, F("cropResolution"), text);
}

// Offers cropToDar only where there is a crop to work on: automatic cropping is enough by itself,
// manual cropping must really differ from the input size, and a Blu-ray setting rules it out
// first.
void CropAndResizeInternalLogicService::updateCropToDarState(VidraxModel *model)
{
    bool available = false;
    if (bluRayValue(model))
        available = false;
    else if (model->getBool(F("autoCropSource")))
        available = true;
    else if (!model->getBool(F("cropping")))
        available = false;
    else
        available = model->getInt(F("cropWidth")) != model->getInt(F("inputWidth"))
            || model->getInt(F("cropHeight")) != model->getInt(F("inputHeight"));
    // The switch is cleared before it is locked, so that it cannot stay on where the user can no
    // longer reach it. resizingChanged, for one, keeps the resize group locked as long as it is
    // on.
    if (!available)
        setValue(model, F("cropToDar"), false);
    setEnabled(model, F("cropToDar"), available);
}

// Every active condition must hold, and one that is switched off is not tested; with none active
// the answer is yes. A 1920x700 crop passes "greater" than 1280 for the width but fails "greater"
// than 720 for the height, so it is not resized. The crop size is compared, not the resize size.
bool CropAndResizeInternalLogicService::checkApplyResizing(const VidraxModel *model)
{
    trace(F("checkApplyResizing,..."));
    const bool width = model->getBool(F("onlyAutoResizeWidth"));
    const bool height = model->getBool(F("onlyAutoResizeHeight"));
    sendMessage(FILTERING, F("onlyAutoResizeWidth"), width);
    sendMessage(FILTERING, F("onlyAutoResizeHeight"), height);
    if (!width && !height) {
        trace(F(") -> resize (1)"));
        return true;
    }
    if (width
        && !matchesSizeCondition(model->getInt(F("cropWidth")), model->getString(F("onlyWidthGreaterSmaller")),
                                 model->getInt(F("onlyResizeWidth")))) {
        trace(F(") -> do not resize (1)"));
        return false;
    }
    if (height
        && !matchesSizeCondition(model->getInt(F("cropHeight")), model->getString(F("onlyHeightGreaterSmaller")),
                                 model->getInt(F("onlyResizeHeight")))) {
        trace(F(") -> do not resize (2)"));
        return false;
    }
    trace(F(") -> resize (2)"));
    return true;
}

// Both comparisons are strict, so a size equal to the limit meets neither "greater" nor "smaller".
// An unknown condition text counts as met and does not block resizing.
bool CropAndResizeInternalLogicService::matchesSizeCondition(int size, const QString &condition, int limit)
{
    if (condition == QLatin1String("greater"))
        return size > limit;
    if (condition == QLatin1String("smaller"))
        return size < limit;
    if (condition == QLatin1String("exact"))
        return size == limit;
    return true;
}
