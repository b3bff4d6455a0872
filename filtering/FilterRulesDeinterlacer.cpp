// The deinterlacers on offer, the settings page of the chosen one, and how
// the inverse-telecine and deinterlacer parameters follow each other.

#include "filtering/FilterInternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"

#include <QObject>

namespace {

// The AviSynth deinterlacers, by their position in deinterlacerNames.
constexpr int firstAvisynthDeinterlacer = 11;
// These positions are tied to the order of deinterlacerNames: inserting a name before or within
// the range means changing all three constants and the numbers in customDeinterlacerPage.
constexpr int lastAvisynthDeinterlacer = 18;
constexpr int dgDecNvDeinterlacer = 17;

// One matching format is enough. VC-1 is accepted with or without the hyphen, and VC-1 and AVC in
// any letter case.
bool suitsDgDecNvFormat(const QString &format)
{
    const bool vc1 = format.contains(QLatin1String("vc-1"), Qt::CaseInsensitive)
        || format.contains(QLatin1String("vc1"), Qt::CaseInsensitive);
    sendMessage(FILTERING, QStringLiteral("  vc-1"), vc1);
    const bool avc = format.contains(QLatin1String("avc"), Qt::CaseInsensitive);
    sendMessage(FILTERING, QStringLiteral("  avc"), avc);
    const bool result = vc1 || avc || format.contains(QLatin1String("mpeg-2"));
    sendMessage(FILTERING, QStringLiteral("  -> dgNVCompatibleFormat"), result);
    return result;
}

bool suitsDgDecNvContainer(const QString &container)
{
    sendMessage(FILTERING, QStringLiteral("  container"), container);
    // The mov ending only overrules the MP4 test; a container that one of the other three tests
    // accepts passes regardless.
    const bool result = isTsMuxeRInput(container) || isMpegFile(container) || isMatroskaFile(container)
        || (isMp4File(container) && !container.endsWith(QLatin1String("mov"), Qt::CaseInsensitive));
    sendMessage(FILTERING, QStringLiteral("  dgNVCompatibleContainer"), result);
    return result;
}

// The settings page of each deinterlacer; the AviSynth ones only while
// AviSynth filtering applies.
int customDeinterlacerPage(const QString &deinterlacer, bool avisynth)
{
    if (deinterlacer == deinterlacerNames.at(2))
        return 7;
    if (deinterlacer == deinterlacerNames.at(4))
        return 1;
    if (deinterlacer == deinterlacerNames.at(5))
        return 2;
    // Position 17 gives page 9 with AviSynth filtering and page 0 without it. Position 11 has no
    // row in the table and gets page 0 either way.
    if (!avisynth)
        return 0;
    static const struct
    {
        int name;
        int page;
    } avisynthPages[] = {{15, 3}, {13, 4}, {12, 5}, {14, 6}, {16, 8}, {17, 9}, {18, 10}};
    for (const auto &entry : avisynthPages) {
        if (deinterlacer == deinterlacerNames.at(entry.name))
            return entry.page;
    }
    return 0;
}

} // namespace

void FilterInternalLogicService::adjustDeinterlacerList(VidraxModel *model)
{
    sendMessage(FILTERING, QStringLiteral("adjusting deinterlacer list,..."));
    QStringList list = deinterlacerNames;
    if (avisynthUsable(model)) {
        const bool dg = model->getBool(QStringLiteral("supportDGIndexNV"));
        sendMessage(FILTERING, QStringLiteral(" supportDGIndexNV"), dg);
        bool dgDecNv = false;
        if (dg) {
            const QString format = model->getString(QStringLiteral("inputFormat"));
            sendMessage(FILTERING, QStringLiteral(" inputFormat"), format);
            const bool suitsFormat = suitsDgDecNvFormat(format);
            const bool container = suitsDgDecNvContainer(model->getString(QStringLiteral("inputContainer")));
            dgDecNv = suitsFormat && container;
            sendMessage(FILTERING, QStringLiteral("  -> dgdecNv"), dgDecNv);
        }
        // Removed by name from the full list, so the other AviSynth entries stay on offer. The
        // entry survives only if supportDGIndexNV is on and both format and container suit.
        if (!dgDecNv)
            list.removeOne(deinterlacerNames.at(dgDecNvDeinterlacer));
    } else {
        // Runs from the highest position down because each removal shifts the later entries:
        // removing 11 first would move 12 into its place and the loop would skip it. The size test
        // keeps a shorter list from being indexed past its end.
        for (int position = lastAvisynthDeinterlacer; position >= firstAvisynthDeinterlacer; --position) {
            if (list.size() > position)
                list.removeAt(position);
        }
    }
    // A choice that is no longer offered falls back to the first entry before the narrower list is
    // set, so the list always contains the current value when it arrives.
    if (!list.contains(model->getString(QStringLiteral("deinterlacer"))))
        setValue(model, QStringLiteral("deinterlacer"), list.first());
    setElements(model, QStringLiteral("deinterlacer"), list);
}

void FilterInternalLogicService::dgvdecnvAvailabilityChanged(VidraxModel *model, bool available)
{
    // Cleared before the list is rebuilt, since adjustDeinterlacerList reads this switch. Becoming
    // available only enables the switch and does not turn it on.
    if (!available)
        setValue(model, QStringLiteral("supportDGIndexNV"), false);
    setEnabled(model, QStringLiteral("supportDGIndexNV"), available);
    adjustDeinterlacerList(model);
}

void FilterInternalLogicService::deinterlaceChanged(VidraxModel *model, bool on)
{
    // Manual and automatic deinterlacing share the deinterlacer choice and its settings page, so
    // these stay enabled until both switches are off. autoDeinterlaceChanged applies the same test
    // from the other side.
    const bool enabled = on || model->getBool(QStringLiteral("autoDeinterlace"));
    setEnabledAll(model, {"deinterlacer", "customDeinterlacerStack"}, enabled);
    deinterlacerChanged(model);
}

void FilterInternalLogicService::autoDeinterlaceChanged(VidraxModel *model, bool on)
{
    const bool enabled = on || model->getBool(QStringLiteral("deinterlace"));
    setEnabledAll(model, {"deinterlacer", "customDeinterlacerStack"}, enabled);
    adjustAutoDeinterlacer(model);
    // Follows the automatic choice, so that the rate is worked out with the deinterlacer that is
    // set by then.
    calculateOutputFrameRate(model, 0);
}

void FilterInternalLogicService::deinterlacerChanged(VidraxModel *model)
{
    const QString deinterlacer = model->getString(QStringLiteral("deinterlacer"));
    setValue(model, QStringLiteral("customDeinterlacerStack"),
             customDeinterlacerPage(deinterlacer, avisynthUsable(model)));
    calculateOutputFrameRate(model, 0);
}

void FilterInternalLogicService::telecideChanged(VidraxModel *model, bool on)
{
    setEnabledAll(model,
                  {"telecideGuide", "telecidePost", "telecideBlend", "telecideChroma", "telecideHints",
                   "telecideBack", "telecideBthresh", "telecideNt", "telecideVtresh", "telecideGtresh"},
                  on);
    // Telecide and Decimate are never both off.
    if (!on && !model->getBool(QStringLiteral("decimate")))
        setValue(model, QStringLiteral("decimate"), true);
}

// The counterpart of telecideChanged: whichever of the two is turned off last switches the other
// back on. The nested run gets on as true and skips this step, so the two do not call each other
// endlessly.
void FilterInternalLogicService::decimateChanged(VidraxModel *model, bool on)
{
    setEnabledAll(model, {"decimateCycle", "decimateMode", "decimateQuality", "decimateThresh1", "decimateThresh2"},
                  on);
    if (!on && !model->getBool(QStringLiteral("telecide")))
        setValue(model, QStringLiteral("telecide"), true);
    calculateOutputFrameRate(model, 0);
}

void FilterInternalLogicService::decimateModeChanged(VidraxModel *model, int mode)
{
    const QString cycle = QStringLiteral("decimateCycle");
    if (mode == 3) {
        // Mode 3 pins the cycle to 5 by closing the range around it. Leaving the mode reopens the
        // range to 2 to 25, with the maximum first so that it never falls below the minimum; the
        // cycle keeps its 5, which is still valid.
        doSet(model, cycle, QStringLiteral("maximum"), 5);
        doSet(model, cycle, QStringLiteral("minimum"), 5);
        setValue(model, cycle, 5);
    } else {
        doSet(model, cycle, QStringLiteral("maximum"), 25);
        doSet(model, cycle, QStringLiteral("minimum"), 2);
    }
    calculateOutputFrameRate(model, 0);
}

void FilterInternalLogicService::ivtcMethodChanged(VidraxModel *model, const QString &method)
{
    // Page 0 serves every method not named below.
    int page = 0;
    if (method == QObject::tr("softpulldown + detc") || method == QObject::tr("detc"))
        page = 1;
    else if (method == QObject::tr("filmdint"))
        page = 2;
    setValue(model, QStringLiteral("normaleDeinterlaceStack"), page);
}

void FilterInternalLogicService::tDeintEDeintChanged(VidraxModel *model, const QString &edeint)
{
    const QString none = QObject::tr("none");
    setEnabled(model, QStringLiteral("tDeintEDeintMask"), edeint != none);
    // The motion settings are usable when either field is "none". With an edeint chosen and a mask
    // other than "none" they are disabled; setting the edeint to "none" disables the mask and
    // enables them again, whatever the mask holds.
    const bool motion = model->getString(QStringLiteral("tDeintEDeintMask")) == none
        || model->getString(QStringLiteral("tDeintEDeint")) == none;
    setEnabledAll(model, {"tDeintMotionL", "tDeintMotionC", "tDeintMotionMode"}, motion);
}

void FilterInternalLogicService::tDeintModeChanged(VidraxModel *model, int mode)
{
    setEnabled(model, QStringLiteral("tDeintField"), mode == 0 || mode == 2);
    calculateOutputFrameRate(model, 0);
}

void FilterInternalLogicService::dgdecDeinterlaceModeChanged(VidraxModel *model, int mode)
{
    setEnabled(model, QStringLiteral("dgdecFrameIndication"), mode == 1);
    // Mode 2 also clears the indication, whereas mode 0 merely disables it and keeps its value for
    // a return to mode 1.
    if (mode == 2)
        setValue(model, QStringLiteral("dgdecFrameIndication"), false);
    calculateOutputFrameRate(model, 0);
}
