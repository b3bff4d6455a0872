// The scan type in force and, with automatic deinterlacing, the deinterlacer
// and settings each kind of source calls for.

#include "filtering/FilterInternalLogicService.h"

#include "core/messaging/Messaging.h"
#include "core/messaging/MessageText.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"

#include <QObject>

namespace {

// Names by their position in the shared vocabularies.
const QString &scan(int position)
{
    return scanTypes.at(position);
}

const QString &deinterlacerName(int position)
{
    return deinterlacerNames.at(position);
}

// Indexes into scanTypes, so the vocabulary and this enum must change together.
// FilteringMediator::scanOrderForVerdict uses the bare numbers 0 to 4 for the same entries.
enum ScanPosition {
    Progressive = 0,
    BottomFieldFirst = 1,
    TopFieldFirst = 2,
    Telecine = 3,
    Mixed = 4,
    FieldBlended = 5,
    FieldBlendedNtscFromPal = 6,
    FieldBlendedPalFromNtsc = 7,
    SoftTelecine = 8,
};

// Indexes into deinterlacerNames, limited to the entries that the rules below pick or test for;
// this is why the numbers have gaps.
enum DeinterlacerPosition {
    YadifFast = 0,
    IvtcFilmdint = 2,
    QtgmcAvisynth = 12,
    DecombAvisynth = 13,
    TivtcAvisynth = 14,
    TDeintAvisynth = 18,
    NoDeinterlacer = 19,
};

// Works on the text of the rate, by prefix: "29.97" and "59.94" pass, while "23.976", "25" and
// "30" do not.
bool isNtscLikeRate(const VidraxModel *model)
{
    const QString rate = model->getString(QStringLiteral("framerate"));
    return rate.startsWith(QLatin1String("29")) || rate.startsWith(QLatin1String("59"));
}

// Decomb's Telecide with the guide and Decimate dropping one frame in five.
void setDecomb(FilterInternalLogicService *service, VidraxModel *model, int guide)
{
    // handleTelecine asks for guide 0, handleMixed for guide 1. Dropping one frame in five turns
    // 29.97 fps into 23.976.
    service->setValue(model, QStringLiteral("telecide"), true);
    service->setValue(model, QStringLiteral("telecideGuide"), guide);
    service->setValue(model, QStringLiteral("decimate"), true);
    service->setValue(model, QStringLiteral("decimateCycle"), 5);
}

// mencoder's inverse telecine with the method, unless it is chosen already.
void chooseFilmdint(FilterInternalLogicService *service, VidraxModel *model, const QString &method,
                    QString &newDeinterlacer, bool &change)
{
    // The test comes before ivtcMethod is written, so a method already set for filmdint survives,
    // and adjustAutoDeinterlacer neither logs nor writes a new name.
    if (model->getString(QStringLiteral("deinterlacer")) == deinterlacerName(IvtcFilmdint)) {
        change = false;
        return;
    }
    service->setValue(model, QStringLiteral("ivtcMethod"), method);
    newDeinterlacer = deinterlacerName(IvtcFilmdint);
    sendMessage(FILTERING, QStringLiteral("adjusting to non-avisynth deinterlacer,.."));
}

} // namespace

// Either the forced value or the stored scanType becomes scanorder, the field the deinterlacing
// rules read. With the overwrite on, the verdict of the check and its label are emptied, since
// they do not describe a forced scan order.
void FilterInternalLogicService::adjustScanType(VidraxModel *model)
{
    sendMessage(FILTERING, QStringLiteral("adjusting scan type,..."));
    const bool overwrite = model->getBool(QStringLiteral("overwriteScantyp"));
    sendMessage(FILTERING, QStringLiteral(" overwrite"), overwrite);
    setEnabled(model, QStringLiteral("overwriteScantypValue"), overwrite);
    if (overwrite) {
        const QString value = model->getString(QStringLiteral("overwriteScantypValue"));
        sendMessage(FILTERING, QStringLiteral(" overwriteScantypValue"), value);
        setValue(model, QStringLiteral("scanorder"), value);
        setValue(model, QStringLiteral("interlacedAnalyseResult"), QString());
        setValue(model, QStringLiteral("interlaceResultLabel"), QString());
    } else {
        setValue(model, QStringLiteral("scanorder"), model->getString(QStringLiteral("scanType")));
        autoDeinterlaceChanged(model, model->getBool(QStringLiteral("autoDeinterlace")));
    }
    // Under an overwrite FilteringMediator::checkInterlacing turns the request down, so the button
    // is locked in that state.
    setEnabled(model, QStringLiteral("interlaceButton"), !overwrite);
}

void FilterInternalLogicService::scanOrderChanged(VidraxModel *model, const QString &scanOrder)
{
    sendMessage(FILTERING, QStringLiteral("scan order changed to"), scanOrder);
    const bool tff = scanOrder == scan(TopFieldFirst);
    // Only these two scan types carry a field order. Top field first writes 1 and bottom field
    // first 0 into the four settings; another scan type leaves their last values in place.
    if (tff || scanOrder == scan(BottomFieldFirst)) {
        for (const char *field : {"mcdeintOrder", "yadifOrder", "yadifmodOrder", "qtgmcOrder"})
            setValue(model, QString::fromLatin1(field), tff ? 1 : 0);
    }
    const bool progressive = scanOrder == scan(Progressive);
    setEnabled(model, QStringLiteral("progressive2Interlaced"), progressive);
    // Locking alone would leave the switch on, with no way to turn it off while the source is not
    // progressive.
    if (!progressive)
        setValue(model, QStringLiteral("progressive2Interlaced"), false);
    adjustDeinterlacerList(model);
    adjustAutoDeinterlacer(model);
    // Whether the output is deinterlaced at all depends on the scan order,
    // also when the deinterlacer itself stays.
    calculateOutputFrameRate(model, 0);
}

// Picks a deinterlacer for scanorder through one handler per kind of source. A handler writes its
// own settings directly and reports through two references: the name in newDeinterlacer and, in
// change, whether that name is to be written. It must fill in the name whenever it leaves change
// true, because the name goes into the model without a further test.
void FilterInternalLogicService::adjustAutoDeinterlacer(VidraxModel *model)
{
    sendMessage(FILTERING, QStringLiteral("adjusting auto-deinterlacer,..."));
    if (!model->getBool(QStringLiteral("autoDeinterlace")))
        return;
    const QString scanOrder = model->getString(QStringLiteral("scanorder"));
    sendMessage(FILTERING, QStringLiteral(" scan order"), scanOrder);
    // Every choice starts from scratch, so nothing of an earlier scan type stays on.
    for (const char *field : {"useoTFM", "useRestore", "pullUp", "fieldMatch"})
        setValue(model, QString::fromLatin1(field), false);
    // Progressive keeps the chosen deinterlacer. The return comes after the reset, so that a flag
    // such as pullUp from a former scan type is off here too.
    if (scanOrder == scan(Progressive))
        return;
    sendMessage(FILTERING, QStringLiteral(" currentDeinterlacer"), model->getString(QStringLiteral("deinterlacer")));
    QString newDeinterlacer;
    // chooseFilmdint and the Avisynth path of handleFieldBlended rely on this starting value: they
    // set a name without setting change to true themselves.
    bool change = true;
    MessageText message = MessageText(QObject::tr("scan type: %1")).arg(scanOrder);
    // Mixed content is split by rate: at 29.97 it goes to handleMixed, at 25 to handleMixedOther.
    // The last branch takes both field orders and also a text that matches none of the entries.
    if (scanOrder == scan(FieldBlendedNtscFromPal))
        handleFieldBlendedNtscFromPal(model, newDeinterlacer, change);
    else if (scanOrder == scan(FieldBlendedPalFromNtsc))
        handleFieldBlendedPalFromNtsc(model, newDeinterlacer, change);
    else if (scanOrder == scan(FieldBlended))
        handleFieldBlended(model, newDeinterlacer, change);
    else if (scanOrder == scan(SoftTelecine))
        handleSoftTelecine(model, newDeinterlacer, change);
    else if (scanOrder == scan(Telecine))
        handleTelecine(model, newDeinterlacer, change);
    else if (scanOrder == scan(Mixed) && isNtscLikeRate(model))
        handleMixed(model, newDeinterlacer, change);
    else if (scanOrder == scan(Mixed))
        handleMixedOther(model, newDeinterlacer, change);
    else
        handleInterlaced(model, newDeinterlacer, change);
    // Only the log line and the new name are skipped; settings a handler has written remain. Soft
    // telecine without Avisynth, with no deinterlacer chosen already, still ends with pullUp on.
    if (!change)
        return;
    message = message + QStringLiteral(" ->")
        + MessageText(QObject::tr("adjusting deinterlacer to %1")).arg(newDeinterlacer);
    sendMessage(LOG, message);
    setValue(model, QStringLiteral("deinterlacer"), newDeinterlacer);
}

void FilterInternalLogicService::handleTelecine(VidraxModel *model, QString &newDeinterlacer, bool &change)
{
    sendMessage(FILTERING, QStringLiteral("handle telecine,..."));
    const QString current = model->getString(QStringLiteral("deinterlacer"));
    if (avisynthUsable(model)) {
        const bool decombReady = current == deinterlacerName(DecombAvisynth)
            && model->getBool(QStringLiteral("telecide")) && model->getBool(QStringLiteral("decimate"))
            && model->getInt(QStringLiteral("telecideGuide")) == 0
            && model->getInt(QStringLiteral("decimateCycle")) == 5;
        const bool tivtcReady = current == deinterlacerName(TivtcAvisynth)
            && model->getInt(QStringLiteral("tdecimateCycleR")) == 1
            && model->getInt(QStringLiteral("tdecimateCycle")) == 5;
        // Both setups drop one frame in five, so whichever is present is kept instead of being
        // swapped for the other. One deviating value is enough to lose this: TIVTC with a
        // tdecimateCycle of 10 is set up anew.
        if (decombReady || tivtcReady) {
            change = false;
            return;
        }
        change = true;
        // The Decomb settings are written although TIVTC is chosen; a later switch to Decomb then
        // passes the decombReady test as it stands.
        setDecomb(this, model, 0);
        setValue(model, QStringLiteral("tdecimateCycleR"), 1);
        setValue(model, QStringLiteral("tdecimateCycle"), 5);
        newDeinterlacer = deinterlacerName(TivtcAvisynth);
        sendMessage(FILTERING, QStringLiteral("adjusting to avisynth deinterlacer,.."));
        return;
    }
    chooseFilmdint(this, model, QObject::tr("filmdint"), newDeinterlacer, change);
}

// No deinterlacer is wanted for soft telecine. With Avisynth the decoder is relied on and no
// setting is written; without it pullUp takes over.
void FilterInternalLogicService::handleSoftTelecine(VidraxModel *model, QString &newDeinterlacer, bool &change)
{
    sendMessage(FILTERING, QStringLiteral("handle soft-telecine,..."));
    newDeinterlacer = deinterlacerName(NoDeinterlacer);
    change = model->getString(QStringLiteral("deinterlacer")) != newDeinterlacer;
    if (avisynthUsable(model))
        sendMessage(FILTERING, QStringLiteral("-> soft telecine should be handle by decoder"));
    else
        setValue(model, QStringLiteral("pullUp"), true);
}

void FilterInternalLogicService::handleFieldBlended(VidraxModel *model, QString &newDeinterlacer, bool &change)
{
    sendMessage(FILTERING, QStringLiteral("handle field-blended,..."));
    newDeinterlacer = deinterlacerName(NoDeinterlacer);
    if (avisynthUsable(model)) {
        // The script's field matching reads "fieldMatch"; "useoTFM" alone
        // would leave the blends untreated.
        setValue(model, QStringLiteral("useoTFM"), true);
        setValue(model, QStringLiteral("fieldMatch"), true);
        return;
    }
    change = model->getString(QStringLiteral("deinterlacer")) != newDeinterlacer;
    setValue(model, QStringLiteral("pullUp"), true);
}

void FilterInternalLogicService::handleFieldBlendedNtscFromPal(VidraxModel *model, QString &newDeinterlacer,
                                                               bool &change)
{
    sendMessage(FILTERING, QStringLiteral("handle field-blended NTSC from PAL,..."));
    restoreBlendedFields(model, true, newDeinterlacer, change);
}

void FilterInternalLogicService::handleFieldBlendedPalFromNtsc(VidraxModel *model, QString &newDeinterlacer,
                                                               bool &change)
{
    sendMessage(FILTERING, QStringLiteral("handle field-blended PAL from NTSC,..."));
    restoreBlendedFields(model, false, newDeinterlacer, change);
}

// Shared by both field-blended conversions; palSource names the standard the material had before
// it was converted. Without Avisynth the source is treated as plain interlaced. With it the
// deinterlacer goes to none, and restoring and field matching are switched on by flags that
// adjustAutoDeinterlacer has just cleared.
void FilterInternalLogicService::restoreBlendedFields(VidraxModel *model, bool palSource, QString &newDeinterlacer,
                                                      bool &change)
{
    if (!avisynthUsable(model)) {
        handleInterlaced(model, newDeinterlacer, change);
        return;
    }
    newDeinterlacer = deinterlacerName(NoDeinterlacer);
    change = model->getString(QStringLiteral("deinterlacer")) != newDeinterlacer;
    setValue(model, QStringLiteral("useRestore"), true);
    // PAL material restores to its own 25 fps; NTSC material keeps the rate.
    setValue(model, QStringLiteral("sRestoreAdjustFrameRate"), palSource);
    const int mode = model->getInt(QStringLiteral("sRestoreMode"));
    const bool omode6 = model->getString(QStringLiteral("sRestoreOmode")) == QLatin1String("6");
    // Only values that clash with the direction are replaced. For PAL, mode 1 becomes 2 while a
    // mode of 3 would stay, and sRestoreOmode ends as 6. For NTSC the mode ends as 1, an
    // sRestoreOmode of 6 becomes 3 and another one stays; sRestoreFrate is left alone.
    if (palSource) {
        setValue(model, QStringLiteral("sRestoreFrate"), 25.0);
        if (mode == 1)
            setValue(model, QStringLiteral("sRestoreMode"), 2);
        if (!omode6)
            setValue(model, QStringLiteral("sRestoreOmode"), QObject::tr("6"));
    } else {
        if (mode != 1)
            setValue(model, QStringLiteral("sRestoreMode"), 1);
        if (omode6)
            setValue(model, QStringLiteral("sRestoreOmode"), QObject::tr("3"));
    }
    // The script's field matching reads "fieldMatch".
    setValue(model, QStringLiteral("useoTFM"), true);
    setValue(model, QStringLiteral("fieldMatch"), true);
}

// With Avisynth, Decomb is set up even when it is the current choice: its guide may still be 0
// from a telecine source and has to become 1 here.
void FilterInternalLogicService::handleMixed(VidraxModel *model, QString &newDeinterlacer, bool &change)
{
    const QString current = model->getString(QStringLiteral("deinterlacer"));
    if (avisynthUsable(model)) {
        // A TIVTC setup that drops one frame in five already suits.
        change = current != deinterlacerName(TivtcAvisynth) || model->getInt(QStringLiteral("tdecimateCycleR")) != 1
            || model->getInt(QStringLiteral("tdecimateCycle")) != 5;
        if (!change)
            return;
        setDecomb(this, model, 1);
        newDeinterlacer = deinterlacerName(DecombAvisynth);
        sendMessage(FILTERING, QStringLiteral("adjusting to avisynth deinterlacer,.."));
        return;
    }
    chooseFilmdint(this, model, QObject::tr("softpulldown + detc"), newDeinterlacer, change);
}

void FilterInternalLogicService::handleMixedOther(VidraxModel *model, QString &newDeinterlacer, bool &change)
{
    if (!avisynthUsable(model)) {
        handleInterlaced(model, newDeinterlacer, change);
        return;
    }
    // One deviation rewrites the whole preset. tDeintEDeint is tested loosely: an entry other than
    // "none" passes, yet a rewrite sets it to QTGMC. This test and the writes below must stay in
    // step, or a preset just written would fail on the next pass and be written again.
    change = model->getString(QStringLiteral("deinterlacer")) != deinterlacerName(TDeintAvisynth)
        || model->getInt(QStringLiteral("tDeintMode")) != 0 || model->getBool(QStringLiteral("tDeintFull"))
        || model->getInt(QStringLiteral("tDeintCombedThresh")) != 9 || !model->getBool(QStringLiteral("tDeintChroma"))
        || model->getInt(QStringLiteral("tDeintMI")) != 80
        || model->getString(QStringLiteral("tDeintEDeint")) == QObject::tr("none")
        || model->getString(QStringLiteral("tDeintEDeintMask")) != QObject::tr("TMM")
        || model->getString(QStringLiteral("tDeintSpeed")) != QObject::tr("slowest");
    if (!change)
        return;
    newDeinterlacer = deinterlacerName(TDeintAvisynth);
    setValue(model, QStringLiteral("tDeintMode"), 0);
    setValue(model, QStringLiteral("tDeintFull"), false);
    setValue(model, QStringLiteral("tDeintCombedThresh"), 9);
    setValue(model, QStringLiteral("tDeintChroma"), true);
    setValue(model, QStringLiteral("tDeintMI"), 80);
    setValue(model, QStringLiteral("tDeintEDeint"), QObject::tr("QTGMC"));
    setValue(model, QStringLiteral("tDeintEDeintMask"), QObject::tr("TMM"));
    setValue(model, QStringLiteral("tDeintSpeed"), QObject::tr("slowest"));
}

// Serves both field orders and is the fallback of handleMixedOther and restoreBlendedFields
// without Avisynth. It replaces a deinterlacer only if that is on a short list of unsuitable ones
// and keeps another choice.
void FilterInternalLogicService::handleInterlaced(VidraxModel *model, QString &newDeinterlacer, bool &change)
{
    // The message is left out when the stored result of the check equals the scan order in force;
    // an empty or different result lets it through.
    if (isNtscLikeRate(model)
        && model->getString(QStringLiteral("interlacedAnalyseResult")) != model->getString(QStringLiteral("scanorder"))) {
        sendMessage(LOG, QStringLiteral("\r\n ") + QObject::tr("Detected interlaced Material with 29,../59,.. fps,")
                             + QLatin1Char(' ') + QObject::tr("but didn't detect the material to be telecine."));
    }
    const QString current = model->getString(QStringLiteral("deinterlacer"));
    if (avisynthUsable(model)) {
        // Inverse telecine and no deinterlacer at all give way to QTGMC; fast Yadif or TDeint, for
        // example, would stay.
        change = current == deinterlacerName(IvtcFilmdint) || current == deinterlacerName(DecombAvisynth)
            || current == deinterlacerName(TivtcAvisynth) || current == deinterlacerName(NoDeinterlacer);
        if (!change)
            return;
        // Bobbing yields one frame per field and so doubles the rate, 25 to 50; the automatic
        // choice goes without it.
        setValue(model, QStringLiteral("qtgmcBob"), false);
        newDeinterlacer = deinterlacerName(QtgmcAvisynth);
        return;
    }
    change = current == deinterlacerName(IvtcFilmdint);
    if (change)
        newDeinterlacer = deinterlacerName(YadifFast);
}
