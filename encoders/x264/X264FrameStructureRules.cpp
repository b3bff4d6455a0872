// Frame-structure rules of the x264 settings: interlacing, picture structure,
// direct prediction, weighted P, B-frame dependants, intra refresh, slices and
// frame packing.
#include "encoders/x264/X264InternalLogicService.h"
#include "encoders/x264/X264ModelAccess.h"

#include "core/model/VidraxModel.h"
#include "encoders/x264/AVCLevel.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

using X264ModelAccess::choice;

// Name of the field property that holds the choices of a list field; the rules below write it
// through doSet.
const QString elements = QStringLiteral("elements");
// A choice list is handed over as one string, so "disabled" and "refs" become "disabled ### refs".
// A choice text must therefore never contain this separator.
const QString listSeparator = QStringLiteral(" ### ");

// True only when the restriction is switched on and the device matches. A device that is still
// selected while hardwareRestriction is off does not count.
bool hardwareIs(const VidraxModel *model, const char *device)
{
    return model->getBool(QStringLiteral("hardwareRestriction"))
           && model->getString(QStringLiteral("hardwareValue")) == choice(device);
}

bool isBaseProfile(const VidraxModel *model)
{
    return model->getString(QStringLiteral("avcProfile")) == choice("Base");
}

} // namespace

// Switches the dependent fields between interlaced and progressive coding. Real and fake
// interlacing exclude each other, and so do interlacing and constrained intra. adjustPicStruct and
// adjustWeightedP read "interlaced" from the model instead of taking the value, so the model must
// already hold the new state when this runs.
void X264InternalLogicService::interlacedChanged(VidraxModel *model, bool value)
{
    const QString fakeInterlaced = QStringLiteral("fakeInterlaced");
    const QString constrainIntra = QStringLiteral("constrainIntra");
    const QString forceBff = QStringLiteral("forceBff");

    setEnabled(model, fakeInterlaced, !value);
    QStringList directModes;
    if (value) {
        // Locking the field would not be enough: appendX264MiscOptions writes --constrained-intra
        // from the flag alone and does not ask whether the field is enabled.
        setValue(model, constrainIntra, false);
        setValue(model, fakeInterlaced, false);
    } else {
        // Temporal direct prediction is only possible for progressive coding.
        directModes << choice("automatic") << choice("temporal");
        // Cleared and not just locked, because appendX264Interlacing also reads forceBff for
        // progressiveToInterlace. A leftover true would turn --tff into --bff there.
        setValue(model, forceBff, false);
    }
    setEnabled(model, forceBff, value);
    // Two conditions meet here: leaving interlaced mode does not unlock the field while the Base
    // profile is chosen.
    setEnabled(model, constrainIntra, !value && !isBaseProfile(model));
    adjustPicStruct(model);
    directModes << choice("spatial");
    // Progressive coding offers automatic, temporal and spatial in this order, interlaced coding
    // spatial alone. A field that stood on "temporal" moves to "spatial" when interlacing is
    // switched on, as its old text is no longer offered.
    doSet(model, QStringLiteral("bFrameMode"), elements, directModes.join(listSeparator));
    adjustWeightedP(model);
}

// Forces the picture structure on while interlacing or pulldown needs it. When both are off the
// field is only unlocked: the true written earlier stays until something else changes it.
void X264InternalLogicService::adjustPicStruct(VidraxModel *model)
{
    const QString picStruct = QStringLiteral("picStruct");
    // Interlaced and pulldown streams need the picture structure to play right.
    if (model->getBool(QStringLiteral("interlaced")) || model->getBool(QStringLiteral("pulldown"))) {
        setValue(model, picStruct, true);
        setEnabled(model, picStruct, false);
    } else {
        setEnabled(model, picStruct, true);
    }
}

// Rebuilds the weighted P choices from the hardware restriction, then decides whether the field
// can be edited. AVC-Intra leaves "disabled" as the only choice, Blu-ray/AVCHD adds "refs", and
// everything else adds "refs+dupl" as well.
void X264InternalLogicService::adjustWeightedP(VidraxModel *model)
{
    const QString weightedP = QStringLiteral("weightedP");
    const QString weightedPLabel = QStringLiteral("weightedPLabel");
    if (hardwareIs(model, "AVC-Intra")) {
        doSet(model, weightedP, elements, choice("disabled"));
        setEnabled(model, weightedP, false);
        setEnabled(model, weightedPLabel, false);
        // Without this return the general part below would offer "refs" again and could unlock the
        // field.
        return;
    }
    QStringList modes{choice("disabled"), choice("refs")};
    // Duplicated reference frames are not allowed on Blu-ray.
    if (!hardwareIs(model, "Blu-ray/AVCHD"))
        modes << choice("refs+dupl");
    doSet(model, weightedP, elements, modes.join(listSeparator));
    // The list above is filled even when the field ends up locked, so the right choices are in
    // place once interlacing or the Base profile is given up.
    const bool editable = !model->getBool(QStringLiteral("interlaced")) && !isBaseProfile(model);
    setEnabled(model, weightedP, editable);
    setEnabled(model, weightedPLabel, editable);
}

// Locks or unlocks what depends on the number of B-frames. With 0 all dependants are locked, with
// 1 all but the pyramid are open, and from 2 on the pyramid is open too.
void X264InternalLogicService::adjustToMaxBFrames(VidraxModel *model, int maxBFrames)
{
    const bool withBFrames = maxBFrames > 0;
    setEnabled(model, QStringLiteral("adaptiveBFrameDecision"), withBFrames);
    setEnabled(model, QStringLiteral("adaptiveBFrameDecisionLabel"), withBFrames);
    setEnabled(model, QStringLiteral("weightedReferences"), withBFrames);
    // Both values are reset as well as locked, so going from 3 to 0 and back to 3 leaves weighted
    // references and open GOP off.
    if (maxBFrames == 0) {
        setValue(model, QStringLiteral("weightedReferences"), false);
        setValue(model, QStringLiteral("openGop"), false);
    }
    setEnabled(model, QStringLiteral("openGop"), withBFrames);
    setEnabled(model, QStringLiteral("bFrameMode"), withBFrames);
    setEnabled(model, QStringLiteral("bFrameModeLabel"), withBFrames);
    setEnabled(model, QStringLiteral("boostBFrameFrequency"), withBFrames);

    // A B-frame can only serve as a reference when at least two follow each other.
    const QString bFramePyramid = QStringLiteral("bFramePyramid");
    const bool pyramidPossible = maxBFrames > 1;
    setEnabled(model, bFramePyramid, pyramidPossible);
    setEnabled(model, QStringLiteral("bFramePyramidLabel"), pyramidPossible);
    // bFramePyramid has a rule of its own in handleRateFields, so it is written only when its
    // value really differs.
    if (!pyramidPossible && model->getString(bFramePyramid) != choice("disabled"))
        setValue(model, bFramePyramid, choice("disabled"));
}

// Reads all its conditions from the model, so it can be called after a change to any of them. One
// reference, three B-frames and a strict pyramid allow intra refresh; raising the references to 2
// locks the field and clears it.
void X264InternalLogicService::adjustIntraRefresh(VidraxModel *model)
{
    const QString intraRefresh = QStringLiteral("intraRefresh");
    // x264 refuses a normal B-pyramid together with intra refresh (it falls
    // back to a strict one with a warning), so only a strict or no pyramid
    // leaves intra refresh selectable.
    const bool possible = model->getInt(QStringLiteral("maxReferences")) == 1
                          && model->getInt(QStringLiteral("maxBFrames")) > 0
                          && model->getString(QStringLiteral("bFramePyramid")) != choice("normal");
    setEnabled(model, intraRefresh, possible);
    if (!possible)
        setValue(model, intraRefresh, false);
}

// Turns the chosen limit into the page index of stackedSliceLimit. "disabled" and any unknown text
// give page 0, while an empty text leaves the current page as it is.
void X264InternalLogicService::sliceLimitChanged(VidraxModel *model, const QString &value)
{
    if (value.isEmpty())
        return;
    int page = 0;
    if (value == choice("restricted by slices per frame"))
        page = 1;
    else if (value == choice("restricted by macroblocks per slice"))
        page = 2;
    else if (value == choice("restricted by slice size (byte)"))
        page = 3;
    setValue(model, QStringLiteral("stackedSliceLimit"), page);
}

// Rebuilds the slice limit choices from level and hardware, then brings the page in line with the
// value the field ends up with. With Blu-ray at level 4.1 a field on "disabled" moves to
// "restricted by slices per frame", and the page becomes 1.
void X264InternalLogicService::adjustSliceLimitChoices(VidraxModel *model)
{
    const QString sliceLimit = QStringLiteral("sliceLimit");
    QStringList limits;
    // Blu-ray at level 4.1 requires at least four slices per frame, so
    // "disabled" is no choice there.
    const QString level = model->getString(QStringLiteral("avcLevel"));
    if (!(level == QLatin1String("4.1") && hardwareIs(model, "Blu-ray/AVCHD")))
        limits << choice("disabled");
    limits << choice("restricted by slices per frame") << choice("restricted by macroblocks per slice")
           << choice("restricted by slice size (byte)");
    doSet(model, sliceLimit, elements, limits.join(listSeparator));
    // The field itself moves to the first choice when its value is gone, and
    // that runs no rule.
    sliceLimitChanged(model, model->getString(sliceLimit));
}

// Looks at the selected device alone and not at the hardwareRestriction switch, which hardwareIs
// asks for in addition.
void X264InternalLogicService::resetSliceLimitOutsideBluRay(VidraxModel *model)
{
    if (model->getString(QStringLiteral("hardwareValue")) != choice("Blu-ray/AVCHD"))
        setValue(model, QStringLiteral("sliceLimit"), choice("disabled"));
}

// A slice cannot hold more macroblocks than the frame has. At 16x16 pixels each, a 1280x720 frame
// has 80 x 45 = 3600 of them.
void X264InternalLogicService::adjustSliceMBCountMaximum(VidraxModel *model)
{
    doSet(model, QStringLiteral("sliceMBCount"), QStringLiteral("maximum"),
          int(macroblocksPerFrame(model)));
}

// Offers "none" only while the option is off, so that switching it on always selects a real
// arrangement, starting with checkerboard.
void X264InternalLogicService::stereoscopicChanged(VidraxModel *model, bool value)
{
    const QString stereoscopicValue = QStringLiteral("stereoscopicValue");
    QStringList arrangements;
    if (!value)
        arrangements << choice("none");
    arrangements << choice("checkerboard") << choice("column alternation") << choice("row alternation")
                 << choice("side by side") << choice("top bottom") << choice("frame alternation");
    // The list has to be written before the value: a choice field that is handed a text it does
    // not offer moves to its first choice, so "none" would be lost against the old list.
    doSet(model, stereoscopicValue, elements, arrangements.join(listSeparator));
    setValue(model, stereoscopicValue, value ? choice("checkerboard") : choice("none"));
    setEnabled(model, stereoscopicValue, value);
}
