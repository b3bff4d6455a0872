// Profile, device, capability and time-code rules of the x264 settings.
#include "encoders/x264/X264InternalLogicService.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QCoreApplication>
#include <QStringList>

using X264ModelAccess::choice;
using X264ModelAccess::isBluRay;

// Rebuilds the device list from the profile flags. Baseline has no flag of its own here: it is the
// case where all of them are false, and it gets "unrestricted" and DXVA. Main and High add
// Blu-ray, and anything beyond High is left with "unrestricted" alone.
void X264InternalLogicService::adjustHardwareChoices(VidraxModel *model, bool isMain, bool isHigh,
                                                     bool isHigh10, bool isHigh422, bool isHigh444,
                                                     bool isNone)
{
    // Hardware decoders handle 8-bit 4:2:0 only; Blu-ray allows Main and High.
    const bool beyondHigh = isHigh10 || isHigh422 || isHigh444 || isNone;
    // The restriction goes off first: switching it off offers every device
    // again, which must not outlast this profile's choices.
    if (beyondHigh)
        setValue(model, QStringLiteral("hardwareRestriction"), false);
    QStringList devices{choice("unrestricted")};
    if (!beyondHigh)
        devices << choice("DXVA");
    if (isMain || isHigh)
        devices << choice("Blu-ray/AVCHD");
    // The choices travel as one text, for High "unrestricted ### DXVA ### Blu-ray/AVCHD".
    doSet(model, QStringLiteral("hardwareValue"), QStringLiteral("elements"), devices.join(QStringLiteral(" ### ")));
}

// Decides which fields can be edited under the profile. It writes only the enabled state; values
// change only through rules that react to it, as handleMaxBFramesChange does when it zeroes the
// B-frame count on being disabled.
void X264InternalLogicService::enableProfileFeatures(VidraxModel *model, bool isBase, bool isHigh444,
                                                     bool isNone)
{
    setEnabled(model, QStringLiteral("lossless"), isNone || isHigh444);
    for (const char *feature : {"adaptiveDctCalculation", "i8x8", "interlaced", "entropyCoding", "maxBFrames"})
        setEnabled(model, QString::fromLatin1(feature), !isBase);
    // Needs two conditions: a profile above baseline, and a matrix choice that really uses the
    // custom text.
    setEnabled(model, QStringLiteral("customQuantizerMatrix"),
               !isBase && model->getString(QStringLiteral("quantMatrix")) == choice("custom"));
    // Read after the loop above, so a change to "interlaced" that the loop set off is already
    // taken into account.
    setEnabled(model, QStringLiteral("constrainIntra"), !isBase && !model->getBool(QStringLiteral("interlaced")));
}

// Offers the output color spaces the profile can carry. High 4:2:2 gets i420 and i422; High 4:4:4
// and no profile get all four; the rest keep i420 only.
void X264InternalLogicService::adjustColorSpaceChoices(VidraxModel *model, bool isHigh422, bool isHigh444,
                                                       bool isNone)
{
    QStringList spaces{choice("i420")};
    if (isHigh422 || isHigh444 || isNone)
        spaces << choice("i422");
    if (isHigh444 || isNone)
        spaces << choice("i444") << choice("rgb");
    doSet(model, QStringLiteral("outputColorSpace"), QStringLiteral("elements"), spaces);
}

void X264InternalLogicService::applyAvcIntraSettings(VidraxModel *model)
{
    // AVC-Intra is an all-intra format with fixed stream properties.
    setValue(model, QStringLiteral("maxBFrames"), 0);
    setValue(model, QStringLiteral("pulldown"), false);
    setValue(model, QStringLiteral("aud"), true);
    setValue(model, QStringLiteral("stitchable"), true);
    setValue(model, QStringLiteral("adaptiveDctCalculation"), true);
    setValue(model, QStringLiteral("deblocking"), false);
    setValue(model, QStringLiteral("mediumRestriction"), false);
    // The value is set before the field is locked in the next step. Nothing in this method unlocks
    // it again.
    setValue(model, QStringLiteral("quantMatrix"), choice("custom"));
    setEnabled(model, QStringLiteral("quantMatrix"), false);
}

// Only warns: the user's choice stays as it is. Switching the option on, or being outside Blu-ray
// mode, produces no message.
void X264InternalLogicService::fastDctCalculationChanged(VidraxModel *model, bool value)
{
    if (value || !isBluRay(model))
        return;
    // Three separately translated pieces make one sentence. The second and third begin with a
    // blank that keeps the words apart, so translations have to keep it too.
    sendMessage(LOG, QCoreApplication::translate("X264InternalLogicService",
                                                 "It's not recommend to disable 'Adaptive DCT'")
                             + QCoreApplication::translate(
                                     "X264InternalLogicService",
                                     " when Blu-ray compatibility is enabled, since the output resolution")
                             + QCoreApplication::translate("X264InternalLogicService",
                                                           " might be interpreted wrong by tsmuxer. (1080 vs. 1084)"));
}

// Carries the capability of the installed executable into the model. Without support, the stack
// goes to 0, the strength to 0.0 and the field is locked; with support, the strength keeps its
// value.
void X264InternalLogicService::fadeCompensationSupportChanged(VidraxModel *model, bool value)
{
    const QString fadeCompensation = QStringLiteral("fadeCompensation");
    setValue(model, QStringLiteral("fadeCompensateStack"), value ? 1 : 0);
    // An option the installed x264 lacks must never reach its command line,
    // so without support the strength is neither set nor settable.
    if (!value)
        setValue(model, fadeCompensation, 0.0);
    setEnabled(model, fadeCompensation, value);
}

// Time codes come either from the input or from a separate file. Choosing the input locks the file
// field and empties it, so no old path stays behind; switching back unlocks it but does not bring
// the path back.
void X264InternalLogicService::timeCodesFromInputChanged(VidraxModel *model, bool value)
{
    const QString timecodeInput = QStringLiteral("timecodeInput");
    setEnabled(model, timecodeInput, !value);
    if (value)
        setValue(model, timecodeInput, QString());
}

void X264InternalLogicService::preferX264sInternalDecoderChanged(VidraxModel *model, bool value)
{
    const QString forceCfr = QStringLiteral("forceCfr");
    // Only x264's own decoder sees the input's time stamps it could ignore.
    setEnabled(model, forceCfr, value);
    // A locked field could otherwise keep a true value the user can no longer switch off.
    if (!value)
        setValue(model, forceCfr, false);
}

void X264InternalLogicService::forceCfrChanged(VidraxModel *model, bool value)
{
    // Cleared on both changes, so switching constant frame rate off again leaves an empty output
    // path to be filled anew.
    setValue(model, QStringLiteral("timecodeOutput"), QString());
    // A constant frame rate has no time codes to write.
    setEnabled(model, QStringLiteral("timecodeOutput"), !value);
    setEnabled(model, QStringLiteral("timecodeOutPush"), !value);
}
