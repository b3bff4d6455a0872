// Disc-compliant frame sizes: the letterbox of a PAR type, the clamping of a
// picture to a disc frame until picture, letterbox and PAR type form an
// allowed combination, and the limits of the resize fields.

#include "filtering/resize/CropAndResizeInternalLogicService.h"

#include "core/helpers/AspectRatios.h"
#include "filtering/resize/CropRulesSupport.h"

#include <QObject>

#include <algorithm>

using namespace CropRules;

namespace {

// Every pass clamps to the frame and recalculates, which normally ends in an
// allowed combination after one or two passes; a calculation that keeps
// giving the same disallowed size must not hold the GUI thread forever.
constexpr int kMaxDiscPresetPasses = 8;

// Both sides of a letterbox are written together through this helper, so that no branch leaves a
// new width paired with an old height.
void setLetterbox(int &letterboxWidth, int &letterboxHeight, int width, int height)
{
    letterboxWidth = width;
    letterboxHeight = height;
}

} // namespace

// Looks up the preset and writes the disc frame of its family into the two reference arguments. An
// unknown text such as "Custom" logs an error, returns false and leaves both arguments as the
// caller passed them. The width counts only for square pixels, since the other families have one
// fixed frame each.
bool CropAndResizeInternalLogicService::letterboxForParTyp(VidraxModel *model, const QString &parTyp,
                                                           int &letterboxWidth, int &letterboxHeight, int width)
{
    const ParTyp *typ = findParTyp(parTyp);
    if (!typ) {
        sendMessage(ERROR, MessageText(QObject::tr("Unknown PAR typ: %1")).arg(parTyp));
        return false;
    }
    switch (typ->frame) {
    // Square pixels have two frames to choose from. A width of 1280 still gives 1280x720, a width
    // of 1281 gives 1920x1080, and the maxLetterBoxOnSourceChange option forces the larger frame
    // even for a small picture.
    case DiscFrame::Square:
        if (width > 1280 || model->getBool(F("maxLetterBoxOnSourceChange")))
            setLetterbox(letterboxWidth, letterboxHeight, 1920, 1080);
        else
            setLetterbox(letterboxWidth, letterboxHeight, 1280, 720);
        break;
    case DiscFrame::BluRay43:
        setLetterbox(letterboxWidth, letterboxHeight, 1440, 1080);
        break;
    case DiscFrame::Pal:
        setLetterbox(letterboxWidth, letterboxHeight, 720, 576);
        break;
    case DiscFrame::Ntsc:
        setLetterbox(letterboxWidth, letterboxHeight, 720, 480);
        break;
    }
    return true;
}

// Works on the caller's targets and output PAR in place. An unknown preset leaves outputPar alone
// but is still held to the 720 and 576 limits. Square pixels never arrive here from
// calcWidthHeightForAutoAdjust, which sends them to adjustLetterbox instead.
void CropAndResizeInternalLogicService::limitToParPreset(double &targetWidth, double &targetHeight,
                                                         double &outputPar, const QString &parTyp)
{
    const ParTyp *typ = findParTyp(parTyp);
    // The Blu-ray 4:3 frame is wider than the SD limits below, so it must be handled and left
    // first; otherwise a valid width of 1440 would be cut to 720.
    if (typ && typ->frame == DiscFrame::BluRay43) {
        outputPar = 4.0 / 3.0;
        if (targetWidth > 1440)
            targetWidth = 1440;
        else if (targetHeight > 1080)
            targetHeight = 1080;
        return;
    }
    // The cast comes before the division because parW and parH are ints: 12/11 has to become
    // 1.0909 and not 1.
    if (typ && typ->frame != DiscFrame::Square)
        outputPar = double(typ->parW) / typ->parH;
    // One side per call; the NTSC frame height is enforced by fitToDiscPreset.
    if (targetWidth > 720)
        targetWidth = 720;
    else if (targetHeight > 576)
        targetHeight = 576;
}

// Picks the HD letterbox for square pixels and stores it in the model as well as in the reference
// arguments. calcWidthHeightForAutoAdjust passes its own by-value copies, so its callers see the
// new letterbox only through the expandWidth and expandHeight fields.
void CropAndResizeInternalLogicService::adjustLetterbox(VidraxModel *model, bool restricted, double targetWidth,
                                                        int &letterboxWidth, int &letterboxHeight,
                                                        double &outputPar)
{
    // The maxLetterBoxOnSourceChange option counts only under the hardware restriction. A target
    // width of 1280 then gives 1920x1080 with the option on, but 1280x720 without the restriction,
    // whatever the option says.
    const bool small = restricted ? targetWidth <= 1280 && !model->getBool(F("maxLetterBoxOnSourceChange"))
                                  : targetWidth <= 1280;
    if (small)
        setLetterbox(letterboxWidth, letterboxHeight, 1280, 720);
    else
        setLetterbox(letterboxWidth, letterboxHeight, 1920, 1080);
    trace(QStringLiteral("Adjusting letterbox to %1").arg(resolutionText(letterboxWidth, letterboxHeight)));
    // The maximum is moved before the value on each side, so that the new size already lies within
    // the field's range when it is written; going from 1280 to 1920 would otherwise exceed the old
    // maximum.
    doSet(model, F("expandWidth"), F("maximum"), letterboxWidth);
    setValue(model, F("expandWidth"), letterboxWidth);
    doSet(model, F("expandHeight"), F("maximum"), letterboxHeight);
    setValue(model, F("expandHeight"), letterboxHeight);
    outputPar = 1.0;
}

// Settles the letterbox, the limits and the output PAR for a preset and then leaves the arithmetic
// to calculateResolution. The result is a text like "1280x536", or an empty string when there is
// nothing to calculate from, so callers must test for that before splitting it. With square pixels
// the call also changes the letterbox fields of the model.
QString CropAndResizeInternalLogicService::calcWidthHeightForAutoAdjust(VidraxModel *model, bool adjustHeight,
                                                                        double targetWidth, double targetHeight,
                                                                        int letterboxWidth, int letterboxHeight,
                                                                        const QString &parTyp)
{
    sendMessage(FILTERING, F("calcWidthHeightForAutoAdjust adjusting(3)"),
                (adjustHeight ? F("height") : F("width")) + QLatin1String(") targeting ")
                    + QString::number(targetWidth, 'g', 6) + QLatin1Char('x') + QString::number(targetHeight, 'g', 6)
                    + QLatin1String(") with letterbox ") + resolutionText(letterboxWidth, letterboxHeight)
                    + QLatin1String(") and parTyp ") + parTyp);
    double outputPar = 1.0;
    const bool restricted = model->getBool(F("hardware_restriction"));
    if (parTyp == QLatin1String("Square Pixel (1:1)"))
        adjustLetterbox(model, restricted, targetWidth, letterboxWidth, letterboxHeight, outputPar);
    else
        limitToParPreset(targetWidth, targetHeight, outputPar, parTyp);
    // While a new input is applied, a restricted model that asks for the largest size raises both
    // targets to the letterbox. This has to follow the preset branch above, which may still change
    // the letterbox and lower the targets: 640x360 with a 1280x720 letterbox becomes 1280x720.
    if (restricted && model->getBool(F("maxResOnSourceChange")) && settingInput(model)) {
        if (targetHeight < letterboxHeight) {
            targetHeight = letterboxHeight;
            sendMessage(FILTERING, F("height adjusted to letterboxHeight"), letterboxHeight);
        }
        if (targetWidth < letterboxWidth) {
            targetWidth = letterboxWidth;
            sendMessage(FILTERING, F("width adjusted to targetWidth"), letterboxWidth);
        }
    }
    const double inputPar = model->getDouble(F("inputParW")) / model->getDouble(F("inputParH"));
    sendMessage(FILTERING, F("InputPar = InputParW/InputParH"), inputPar);
    sendMessage(FILTERING, F("OutputPar = OutputParW/OutputParH"), outputPar);
    return calculateResolution(model, adjustHeight, targetWidth, targetHeight, inputPar, outputPar);
}

// Clamps the picture to the frame of its preset, sets the matching letterbox and decides which
// side has to be recalculated. It does not restore the aspect ratio itself: after a clamp, width
// and height are simply the frame, and adjustToDiscPreset has to run the calculation afterwards.
// Returns false for an unknown preset, with all arguments untouched.
bool CropAndResizeInternalLogicService::fitToDiscPreset(VidraxModel *model, int &width, int &height,
                                                        int &letterboxWidth, int &letterboxHeight,
                                                        bool &adjustHeight, const QString &parTyp)
{
    // The ratio must be taken before any clamp, because clamping overwrites width and height with
    // the frame and the picture's own shape would be lost. A height of zero counts as ratio 0,
    // which after a clamp makes the width the calculated side.
    const double aspect = height != 0 ? double(width) / height : 0.0;
    const ParTyp *typ = findParTyp(parTyp);
    if (!typ) {
        sendMessage(ERROR, QObject::tr("Something went wrong when calculating width&height for Blu-ray"));
        return false;
    }
    // A picture flatter than the frame keeps the full width and gets its height calculated; any
    // other keeps the full height. A 1920x800 picture in the 720x576 frame has ratio 2.4, above
    // 1.25, so the height is recalculated. A picture that already fits leaves adjustHeight as the
    // caller set it.
    auto clampTo = [&](int frameWidth, int frameHeight, double aspectLimit) {
        if (width > frameWidth || height > frameHeight) {
            width = frameWidth;
            height = frameHeight;
            adjustHeight = aspect > aspectLimit;
        }
        setLetterbox(letterboxWidth, letterboxHeight, frameWidth, frameHeight);
    };
    switch (typ->frame) {
    case DiscFrame::Square:
        fitToHdFrame(model, width, height, letterboxWidth, letterboxHeight, aspect, adjustHeight);
        break;
    case DiscFrame::BluRay43:
        fitToBluRay43Frame(width, height, letterboxWidth, letterboxHeight, aspect, adjustHeight);
        break;
    case DiscFrame::Pal:
        // The ratio limits are those of the frames themselves: 720/576 is 1.25 and 720/480 is 1.5.
        clampTo(720, 576, 1.25);
        break;
    case DiscFrame::Ntsc:
        clampTo(720, 480, 1.5);
        break;
    }
    return true;
}

// Chooses between the two HD letterboxes and clamps only what exceeds 1920x1080. A 1600x900
// picture keeps its size and gets the larger letterbox, while 3840x1600 becomes 1920x1080 with the
// height to be recalculated, as its ratio 2.4 is above 16:9. The early returns leave adjustHeight
// unchanged.
void CropAndResizeInternalLogicService::fitToHdFrame(VidraxModel *model, int &width, int &height,
                                                     int &letterboxWidth, int &letterboxHeight, double aspect,
                                                     bool &adjustHeight)
{
    sendMessage(FILTERING, F("new resolution "), resolutionText(width, height));
    const bool fitsHd = width <= 1920 && height <= 1080;
    if (model->getBool(F("maxLetterBoxOnSourceChange"))) {
        setLetterbox(letterboxWidth, letterboxHeight, 1920, 1080);
        // The largest letterbox alone does not make a larger picture fit: it
        // is clamped like any other, or the recalculation never ends.
        if (fitsHd)
            return;
    } else if (width <= 1280 && height <= 720) {
        setLetterbox(letterboxWidth, letterboxHeight, 1280, 720);
        return;
    } else if (fitsHd) {
        setLetterbox(letterboxWidth, letterboxHeight, 1920, 1080);
        return;
    }
    width = 1920;
    height = 1080;
    adjustHeight = aspect > 16.0 / 9.0;
}

// The limit 4/3 is the ratio of the 1440x1080 frame counted in stored pixels, not the shape seen
// on screen. The letterbox is set to this frame even when the picture is smaller and stays
// unclamped.
void CropAndResizeInternalLogicService::fitToBluRay43Frame(int &width, int &height, int &letterboxWidth,
                                                           int &letterboxHeight, double aspect, bool &adjustHeight)
{
    if (width > 1440 || height > 1080) {
        width = 1440;
        height = 1080;
        adjustHeight = aspect > 4.0 / 3.0;
    }
    setLetterbox(letterboxWidth, letterboxHeight, 1440, 1080);
}

// Alternates fitToDiscPreset and the recalculation until matchesParPreset accepts the result. An
// allowed combination returns at once with nothing changed. Otherwise width, height, the
// letterbox, adjustHeight and parts are all updated in place, and parts holds the texts of the
// same size as width and height after each full pass.
void CropAndResizeInternalLogicService::adjustToDiscPreset(VidraxModel *model, QStringList &parts, int &width,
                                                           int &height, int &letterboxWidth, int &letterboxHeight,
                                                           const QString &parTyp, bool &adjustHeight)
{
    if (matchesParPreset(width, height, letterboxWidth, letterboxHeight, parTyp))
        return;
    for (int pass = 1;; ++pass) {
        if (!fitToDiscPreset(model, width, height, letterboxWidth, letterboxHeight, adjustHeight, parTyp))
            return;
        const QString resolution =
            calcWidthHeightForAutoAdjust(model, adjustHeight, width, height, letterboxWidth, letterboxHeight, parTyp);
        // Without a result the loop cannot make progress. Width and height then hold what
        // fitToDiscPreset left in them, and parts keeps the texts it had before this pass.
        if (resolution.isEmpty())
            return;
        parts = resolution.split(QLatin1Char('x'));
        // QStringList::value gives an empty text for a missing element, and toInt turns that into
        // 0, so a malformed result yields a zero size instead of an access out of range.
        width = parts.value(0).toInt();
        height = parts.value(1).toInt();
        trace(QStringLiteral("suggesting letterbox resolution: %1").arg(resolutionText(letterboxWidth, letterboxHeight)));
        trace(QStringLiteral("suggesting target resolution: %1 with PAR typ: %2")
                  .arg(resolutionText(width, height), parTyp));
        if (matchesParPreset(width, height, letterboxWidth, letterboxHeight, parTyp))
            return;
        // The check stands after the match test, so a combination reached in the last pass still
        // counts as a success. After giving up, the last calculated size stays in place.
        if (pass >= kMaxDiscPresetPasses) {
            trace(QStringLiteral("giving up fitting %1 into a disc frame after %2 passes")
                      .arg(resolutionText(width, height))
                      .arg(pass));
            return;
        }
    }
}

// Finds the upper limits of the resize fields by calculating the picture at full letterbox size,
// once for each side. With a 1280x720 letterbox, a 1440x1080 crop and square pixels on both ends,
// the full height of 720 allows a width of 960, which becomes the maximum of resizeWidth.
void CropAndResizeInternalLogicService::limitResizeToLetterbox(VidraxModel *model, int letterboxWidth,
                                                               int letterboxHeight, const QString &parTyp)
{
    trace(QStringLiteral("Calculating target resolution limits for letterbox size: %1 and PAR typ: %2")
              .arg(resolutionText(letterboxWidth, letterboxHeight), parTyp));
    // The width of a picture that fills the letterbox height ...
    QString resolution = calcWidthHeightForAutoAdjust(model, false, letterboxWidth, letterboxHeight, letterboxWidth,
                                                      letterboxHeight, parTyp);
    // An empty result here leaves the maxima of both resize fields as they were; further down,
    // only the height maximum stays unset, since the width's has been written by then.
    if (resolution.isEmpty())
        return;
    const int widthLimit = std::min(resolution.split(QLatin1Char('x')).value(0).toInt(), letterboxWidth);
    sendMessage(FILTERING, F("-> limiting target width to"), widthLimit);
    doSet(model, F("resizeWidth"), F("maximum"), widthLimit);
    // ... and the height of one that fills its width.
    resolution = calcWidthHeightForAutoAdjust(model, true, letterboxWidth, letterboxHeight, letterboxWidth,
                                              letterboxHeight, parTyp);
    if (resolution.isEmpty())
        return;
    const int heightLimit = std::max(resolution.split(QLatin1Char('x')).value(1).toInt(), letterboxHeight);
    sendMessage(FILTERING, F("-> limiting target height to"), heightLimit);
    doSet(model, F("resizeHeight"), F("maximum"), heightLimit);
}

// When the calculated side has outgrown the letterbox, that side is fixed to the letterbox and the
// other one is calculated instead. With a 1280x720 letterbox and a 1440x1080 crop in square
// pixels, a width of 1280 needs a height of 960; the second run starts from height 720 and gives
// 960x720.
void CropAndResizeInternalLogicService::redoOnLetterboxViolation(VidraxModel *model, bool adjustHeight, int &width,
                                                                 int &height, int letterboxWidth,
                                                                 int letterboxHeight, int resizeWidth,
                                                                 int resizeHeight, const QString &parTyp,
                                                                 QStringList &parts)
{
    if (!model->getBool(F("hardware_restriction")))
        return;
    QString resolution;
    if (adjustHeight) {
        if (height <= letterboxHeight)
            return;
        trace(F("redoing resolution calculation (height violation),..."));
        resolution = calcWidthHeightForAutoAdjust(model, false, resizeWidth, letterboxHeight, letterboxWidth,
                                                  letterboxHeight, parTyp);
    } else {
        if (width <= letterboxWidth)
            return;
        trace(F("redoing resolution calculation (width violation),..."));
        resolution = calcWidthHeightForAutoAdjust(model, true, letterboxWidth, resizeHeight, letterboxWidth,
                                                  letterboxHeight, parTyp);
    }
    // Splitting an empty result gives one empty element, so the joined text is what shows that
    // nothing was calculated. Width and height then keep their values, although parts has already
    // been replaced.
    parts = resolution.split(QLatin1Char('x'));
    const QString joined = parts.join(QLatin1Char('x'));
    sendMessage(FILTERING, F("-> "), joined);
    if (joined.isEmpty())
        return;
    width = parts.value(0).toInt();
    height = parts.value(1).toInt();
}

// Stretches the calculated side to the letterbox when less than one modulus step is missing, so
// that no thin bar remains. With modulus 16 and a letterbox height of 1080, 1072 becomes 1080,
// while 1064 is a full step away and stays. The letterbox is read from the model fields and not
// passed in.
void CropAndResizeInternalLogicService::snapToLetterboxByMod(VidraxModel *model, bool adjustHeight, int &width,
                                                             int &height)
{
    if (!model->getBool(F("hardware_restriction")))
        return;
    const int mod = resizeMod(model);
    if (adjustHeight) {
        const int letterbox = model->getInt(F("expandHeight"));
        if (height < letterbox && letterbox - height < mod)
            height = letterbox;
    } else {
        const int letterbox = model->getInt(F("expandWidth"));
        if (width < letterbox && letterbox - width < mod)
            width = letterbox;
    }
}
