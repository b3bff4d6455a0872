/*
 * Derives the output frame rate and frame count of a filtering model from its input and settings.
 * handleFieldChange routes a changed field to a recalculation, a label or the speed rules. The
 * calculation hands one rate and one count by reference through a fixed chain: selection,
 * deinterlacer, sRestore, telecine, rate scaling, speed change, trimming and interlacing. Each
 * stage builds on the numbers of the stage before, so their order is part of the result.
 * Passthrough stops after the selection. Results and settings live in the model, not in the
 * service.
 */
#include "filtering/FilterInternalLogicService.h"

#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "filtering/FilteringModel.h"

#include <QCoreApplication>
#include <QSet>

#include <cmath>

namespace {

// Kept as quotients because the deinterlacer rules compare with ==: a rate read from the text
// "29.97" is not equal to 30000 / 1001 and takes the branch for other rates.
const double ntsc = 30000.0 / 1001;
const double film = 24000.0 / 1001;
// Used in place of the frame count while that is unknown, so the logo fields keep a wide range.
const int noCountMaximum = 20736000;

// The model's list elements and fixed texts are translated in its own context.
QString modelText(const char *text)
{
    return QCoreApplication::translate("FilteringModel", text);
}

void trace(const QString &label, double value)
{
    sendMessage(FILTERING, label, value);
}

void trace(const QString &label, int value)
{
    sendMessage(FILTERING, label, value);
}

// The number in front of " fps" ("23.976 fps" gives 23.976).
double rateBeforeFps(const QString &text)
{
    // A text without the suffix is parsed whole, and one that is no number gives 0.
    const int end = text.indexOf(QLatin1String(" fps"));
    return (end < 0 ? text : text.left(end)).trimmed().toDouble();
}

// n × new rate ÷ old rate, truncated; an old rate of 0 leaves n.
int scaledCount(int count, double rate, double before)
{
    // The product is formed in double, so a large count cannot overflow before the division. 1000
    // frames going from 30 to 24 fps give 800.
    return before == 0 ? count : int(count * rate / before);
}

// The helper takes the count first; this wrapper keeps the rate-then-count order of the rules
// below.
void doubleRateAndCount(double &rate, int &count)
{
    doubleFrameRateAndCount(count, rate);
}

} // namespace

FilterInternalLogicService::FilterInternalLogicService()
{
    m_name = QStringLiteral("FilterInternalLogicService");
}

FilterInternalLogicService *FilterInternalLogicService::instance()
{
    // Built on the first call and then used for every model, so nothing that belongs to one model
    // may be stored in the service.
    static FilterInternalLogicService service;
    return &service;
}

// For DVD input the general switch is not enough; enableAvisynthForDVD must be on as well. Both
// calculateOutputFrameRate and adjustByFrameRateScaling ask here, so a change to the condition
// reaches both.
bool FilterInternalLogicService::avisynthUsable(const VidraxModel *model)
{
    return model->getBool(QStringLiteral("avisynth"))
           && (model->getString(QStringLiteral("inputTyp")) != QLatin1String("DVD")
               || model->getBool(QStringLiteral("enableAvisynthForDVD")));
}

void FilterInternalLogicService::handleFieldChange(VidraxModel *model, const QString &field, const QString &property,
                                                   const QVariant &value)
{
    // The service itself alters other properties, such as the "maximum" of the logo fields, and
    // those changes must not start a calculation.
    if (property != QLatin1String("value"))
        return;
    // Fields that need nothing but a new calculation, which reads their values from the model
    // itself. A setting that newly influences the chain has to be added here or given its own
    // branch, or the output goes stale when it changes.
    static const QSet<QString> recalculating{
        QStringLiteral("avsMotionTyp"),   QStringLiteral("avsMotionSalFpsFps"), QStringLiteral("qtgmcBob"),
        QStringLiteral("interFrameFps"),  QStringLiteral("decimateCycle"),      QStringLiteral("cut"),
        QStringLiteral("selectionStartTime"), QStringLiteral("selectionEndTime"), QStringLiteral("cutStartTime"),
        QStringLiteral("cutEndTime"),     QStringLiteral("sRestoreFrate"),      QStringLiteral("sRestoreBob"),
        QStringLiteral("sRestoreDecimate"), QStringLiteral("tdecimateMode"),    QStringLiteral("progressive2Interlaced"),
        QStringLiteral("inputFrameCount"), QStringLiteral("inputFrameRate"),    QStringLiteral("changeSpeedValue")};
    if (field == QLatin1String("framerate")) {
        trace(QStringLiteral("framerateChanged to"), value.toDouble());
        calculateOutputFrameRate(model, value.toDouble());
    } else if (field == QLatin1String("telecine")) {
        sendMessage(INFO, modelText("telecine changed to"), value.toBool());
        calculateOutputFrameRate(model, 0);
    } else if (field == QLatin1String("avsMotionAdjust")) {
        setEnabled(model, QStringLiteral("avsMotionStack"), value.toBool());
        setEnabled(model, QStringLiteral("avsMotionTyp"), value.toBool());
        calculateOutputFrameRate(model, 0);
    } else if (field == QLatin1String("avsCustomTrimming")) {
        avsCustomTrimmingChanged(model);
    } else if (field == QLatin1String("avsCutSupport")) {
        if (!value.toBool()) {
            sendMessage(FILTERING, QStringLiteral("resetting avsCustomTrimming,..."));
            setValue(model, QStringLiteral("avsCustomTrimming"), QString());
        }
    } else if (field == QLatin1String("adjustSpeedToStream")) {
        adjustSpeedSettings(model);
        // changeSpeed follows the switch: on while the speed is tied to the stream, off once it is
        // released.
        setValue(model, QStringLiteral("changeSpeed"), value.toBool());
    } else if (field == QLatin1String("streamFpsLabel") || field == QLatin1String("containerFpsLabel")
               || field == QLatin1String("changeSpeed")) {
        adjustSpeedSettings(model);
    } else if (field == QLatin1String("outputFramecount")) {
        setOutputFramecountLabel(model, value.toString());
    } else if (field == QLatin1String("outputFramerate")) {
        setOutputFramerateLabel(model, value.toDouble());
    } else if (recalculating.contains(field)) {
        calculateOutputFrameRate(model, 0);
    }
}

// A frameRate of 0 stands for the model's own "framerate" field; only the framerate branch of
// handleFieldChange passes a rate of its own. The results are written at the end, after the whole
// chain has run on local variables.
void FilterInternalLogicService::calculateOutputFrameRate(VidraxModel *model, double frameRate)
{
    if (model->getString(QStringLiteral("codec")) == modelText("passthrough")) {
        calculateOutputFrameRatePassthrough(model, frameRate);
        return;
    }
    sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRate START <<<<"));
    int count = 0;
    // This rate counts only while there is no input. With one, adjustFramerateCountByChapterCut
    // replaces it with inputFrameRate and fills the count, which otherwise enters the chain as 0.
    double rate = frameRate == 0 ? model->getDouble(QStringLiteral("framerate")) : frameRate;
    trace(QStringLiteral("framerate(1)"), rate);
    const auto *filtering = qobject_cast<const FilteringModel *>(model);
    if (filtering && !filtering->hasNoInput())
        adjustFramerateCountByChapterCut(model, rate, count);
    trace(QStringLiteral("Calculated input frame count"), count);
    trace(QStringLiteral("Calculated input frame rate"), rate);
    if (rate == 0 || !std::isfinite(rate)) {
        sendMessage(FILTERING, QStringLiteral("aborting since frame rate == 0"));
        sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRate END <<<<"));
        return;
    }
    // Automatic deinterlacing applies only to a source that is not progressive and an output that
    // is not interlaced; the manual switch overrides both conditions.
    const bool deinterlace =
        (model->getBool(QStringLiteral("autoDeinterlace"))
         && model->getString(QStringLiteral("scanorder")) != modelText("progressive")
         && !model->getBool(QStringLiteral("outputInterlaced")))
        || model->getBool(QStringLiteral("deinterlace"));
    sendMessage(FILTERING, QStringLiteral("deinterlace"), deinterlace);
    if (deinterlace)
        adjustFramerateAndCountByDeinterlacer(model, rate, count);
    const bool avisynth = avisynthUsable(model);
    sendMessage(FILTERING, QStringLiteral("avisynth available"), avisynth);
    if (avisynth && model->getBool(QStringLiteral("useRestore")))
        adjustBySRestore(model, rate, count);
    const bool telecine = model->getBool(QStringLiteral("telecine"));
    sendMessage(FILTERING, QStringLiteral("telecine"), telecine);
    if (telecine) {
        // 1000 frames at 24 fps become 1250 at 30 fps; a fraction of a frame is dropped.
        rate *= 1.25;
        count = int(count * 1.25);
        trace(QStringLiteral("adjusted framerate due to telecine to"), rate);
        trace(QStringLiteral("adjusted framecount due to telecine to"), count);
    }
    // Stored before scaling and speed change, but with sRestore and telecine already included.
    setValue(model, QStringLiteral("deinterlaceFramerate"), rate);
    trace(QStringLiteral("Calculated output frame count due to deinterlacing"), count);
    trace(QStringLiteral("Calculated output frame rate due to deinterlacing"), rate);
    // From here on the deinterlaced rate stays fixed as the divisor for scaling, while the output
    // pair moves on.
    double outputRate = rate;
    int outputCount = count;
    adjustByFrameRateScaling(model, outputRate, outputCount, rate);
    if (model->getBool(QStringLiteral("changeSpeed")))
        adjustBySpeedChange(model, outputRate);
    // Trimming replaces the count instead of scaling it, so it has to follow the scaling stage and
    // precede the halving below.
    if (avisynth)
        adjustFrameCountByAvisynthTrim(model, outputCount);
    if (model->getBool(QStringLiteral("progressive2Interlaced"))) {
        // Two frames are woven into one, and the integer division is followed by one extra frame:
        // 1250 frames at 30 fps become 626 at 15 fps.
        outputCount = outputCount / 2 + 1;
        trace(QStringLiteral("Halving frame count due to progressive to interlace conversion"), outputCount);
        outputRate *= 0.5;
        trace(QStringLiteral("Halving frame rate due to progressive to interlace conversion"), outputRate);
    }
    sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRate END <<<<"));
    setValue(model, QStringLiteral("outputFramecount"), outputCount);
    // The labels are set directly as well as through handleFieldChange, so they are right even if
    // the value write leads to no notification.
    setOutputFramecountLabel(model, QString::number(outputCount));
    setValue(model, QStringLiteral("outputFramerate"), outputRate);
    setOutputFramerateLabel(model, outputRate);
}

// Streams that are passed through keep their frames, so only the selection affects the count. The
// frameRate argument has no influence on the result: the cut step overwrites it with the input's
// rate.
void FilterInternalLogicService::calculateOutputFrameRatePassthrough(VidraxModel *model, double frameRate)
{
    sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRatePassthrough START <<<<"));
    const auto *filtering = qobject_cast<const FilteringModel *>(model);
    if (!filtering || filtering->hasNoInput()) {
        sendMessage(FILTERING, QStringLiteral(" nothing to do input is NULL"));
        return;
    }
    int count = 0;
    double rate = frameRate;
    adjustFramerateCountByChapterCut(model, rate, count);
    setValue(model, QStringLiteral("outputFramecount"), count);
    setOutputFramecountLabel(model, QString::number(count));
    // Copies the input's text as it stands, without a detour through double.
    setValue(model, QStringLiteral("outputFramerate"), model->getString(QStringLiteral("inputFrameRate")));
    sendMessage(FILTERING, QStringLiteral("outputFramecount"), model->getString(QStringLiteral("outputFramecount")));
    sendMessage(FILTERING, QStringLiteral("outputFramerate"), model->getString(QStringLiteral("outputFramerate")));
    sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRate END <<<<"));
}

// Sets rate to the input's own rate and count to the frames of the chosen range. At 25 fps, a
// selection from 10 to 50 s of a 2500-frame input gives 40 * 25 = 1000 frames.
void FilterInternalLogicService::adjustFramerateCountByChapterCut(VidraxModel *model, double &rate, int &count)
{
    rate = model->getString(QStringLiteral("inputFrameRate")).toDouble();
    sendMessage(FILTERING, QStringLiteral("adjustFramerateCountByChapterCut,..."));
    const int input = model->getString(QStringLiteral("inputFrameCount")).toInt();
    trace(QStringLiteral(" inputFrameCount"), input);
    double start = model->getDouble(QStringLiteral("selectionStartTime"));
    double end = model->getDouble(QStringLiteral("selectionEndTime"));
    trace(QStringLiteral(" selectionStartTime"), start);
    trace(QStringLiteral(" selectionEndTime"), end);
    // The same two fields as above, now read as time texts and cut to whole seconds: a start of
    // 10.5 s is compared with the cut as 10.
    const int chapterStart = int(timeStringToSeconds(model->getString(QStringLiteral("selectionStartTime"))));
    const int chapterEnd = int(timeStringToSeconds(model->getString(QStringLiteral("selectionEndTime"))));
    trace(QStringLiteral(" chapterStartTime"), chapterStart);
    trace(QStringLiteral(" chapterEndTime"), chapterEnd);
    const double cutStart = model->getDouble(QStringLiteral("cutStartTime"));
    const double cutEnd = model->getDouble(QStringLiteral("cutEndTime"));
    trace(QStringLiteral(" cutStartTime"), cutStart);
    trace(QStringLiteral(" cutEndTime"), cutEnd);
    // Each side is replaced only where the cut differs from the selection. With a selection of 0
    // to 100 s and a cut of 0 to 60 s, only the end moves, to 60.
    if (model->getBool(QStringLiteral("cut")) && (chapterStart != cutStart || chapterEnd != cutEnd)) {
        if (cutStart != chapterStart) {
            trace(QStringLiteral(" start(1)"), cutStart);
            start = cutStart;
        }
        if (chapterEnd != cutEnd) {
            trace(QStringLiteral(" end(1)"), cutEnd);
            end = cutEnd;
        }
    }
    // The comparison is with the truncated selection, so a bound with a fraction, such as 10.5,
    // counts as moved even without a cut.
    const bool moved = start != std::trunc(model->getDouble(QStringLiteral("selectionStartTime")))
                       || end != std::trunc(model->getDouble(QStringLiteral("selectionEndTime")));
    sendMessage(FILTERING, QStringLiteral(" calculate(1)"), moved);
    // Start 0 and an end at the field's maximum mean the whole input. Then the analysed frame
    // count is taken as it is, instead of one rounded from length times rate.
    const bool partial = start != 0 || end != model->getMaximum(QStringLiteral("selectionEndTime"));
    sendMessage(FILTERING, QStringLiteral(" calculate(2)"), moved || partial);
    if (moved || partial) {
        const double length = end - start;
        trace(QStringLiteral(" selection length"), length);
        count = int(length * rate + 0.5);
        trace(QStringLiteral(" frame count(1)"), count);
    } else {
        count = input;
        trace(QStringLiteral(" frame count(2)"), count);
    }
    trace(QStringLiteral(" -> frame count by chapter"), count);
    trace(QStringLiteral(" -> frame count from input analyzers"), input);
    // Writes back the number just read, as plain digits; a text that is no number becomes "0".
    // inputFrameCount is itself a recalculating field, so writing a different count here would ask
    // for another calculation.
    setValue(model, QStringLiteral("inputFrameCount"), QString::number(input));
    setValue(model, QStringLiteral("inputFramecountLabel"), QString::number(input));
    // An empty or reversed range, or one longer than the input, falls back to the full count. If
    // the input count is 0, there is nothing to check against and the computed count stands.
    if (input != 0 && (count <= 0 || count > input)) {
        count = input;
        trace(QStringLiteral(" -> frame count(3)"), count);
    }
}

// Applies the effect of the chosen deinterlacer, recognised by its untranslated name. Names not
// listed leave rate and count as they are.
void FilterInternalLogicService::adjustFramerateAndCountByDeinterlacer(VidraxModel *model, double &rate, int &count)
{
    sendMessage(FILTERING, QStringLiteral("adjustFramerateAndCountByDeinterlacer,..."));
    const QString deinterlacer = model->getString(QStringLiteral("deinterlacer"));
    sendMessage(FILTERING, QStringLiteral("deinterlacer"), deinterlacer);
    // The starting pair is kept so that a count can be scaled once, by the total change of the
    // rate, however many steps produced that rate.
    const double rateBefore = rate;
    const int countBefore = count;
    auto doubleWhen = [&](bool condition) {
        if (condition)
            doubleRateAndCount(rate, count);
    };
    if (deinterlacer == QLatin1String("ivtc - filmdint")) {
        // Inverse telecine keeps four of five frames: 30 fps becomes 24, and 1000 frames become
        // 800. For the NTSC rate the exact film constant is used, not a rounded product.
        rate = (rate == ntsc || rate == 0) ? film : rate * 0.8;
        count = scaledCount(countBefore, rate, rateBefore);
    } else if (deinterlacer == QLatin1String("bob")) {
        doubleWhen(true);
    } else if (deinterlacer == QLatin1String("Yadif - custom")
               || deinterlacer == QLatin1String("Yadif - custom (Avisynth)")) {
        const int mode = model->getInt(QStringLiteral("yadifMode"));
        // Yadif's modes 1 and 3 put out one frame per field, 0 and 2 one per frame.
        doubleWhen(mode == 1 || mode == 3);
    } else if (deinterlacer == QLatin1String("mcdeint - custom")) {
        const double step = model->getDouble(QStringLiteral("mcdeintFramestep"));
        if (step != 0)
            rate = rate * 2 / step;
    } else if (deinterlacer == QLatin1String("QTGMC (Avisynth)")) {
        doubleWhen(model->getBool(QStringLiteral("qtgmcBob")));
    } else if (deinterlacer == QLatin1String("Decomb (Avisynth)")) {
        const int mode = model->getInt(QStringLiteral("decimateMode"));
        const double cycle = model->getDouble(QStringLiteral("decimateCycle"));
        // One frame in each cycle is dropped: with a cycle of 5, 30 fps becomes 24. The test for 0
        // protects the division.
        if (model->getBool(QStringLiteral("decimate")) && (mode == 0 || mode == 2 || mode == 3) && cycle != 0) {
            rate -= rate / cycle;
            count = scaledCount(countBefore, rate, rateBefore);
        }
    } else if (deinterlacer == QLatin1String("TIVTC (Avisynth)")) {
        // Mode 2 names its target rate directly, as a text like "23.976 fps"; the other modes
        // derive it from the choice and the cycle below.
        if (model->getInt(QStringLiteral("tdecimateMode")) == 2) {
            rate = rateBeforeFps(model->getString(QStringLiteral("tdecimateRate")));
        } else {
            const QString how = model->getString(QStringLiteral("tdecimateVidrax"));
            const double cycle = model->getDouble(QStringLiteral("tdecimateCycle"));
            // The choices are translated texts, so they are compared in translated form. An NTSC
            // input stays in the 1001 family (23.976 or 29.97), any other gets the round 24 or 30.
            // Without blending, tdecimateCycleR frames of each cycle go: 2 of 5 turn 30 fps into
            // 18.
            if (how == modelText("blend 30p->24p, keep 24p"))
                rate = rateBefore == ntsc ? film : 24;
            else if (how == modelText("blend 24p->30p, keep 30p"))
                rate = rateBefore == ntsc ? ntsc : 30;
            else if (cycle != 0)
                rate -= rate / cycle * model->getDouble(QStringLiteral("tdecimateCycleR"));
        }
        count = scaledCount(countBefore, rate, rateBefore);
    } else if (deinterlacer == QLatin1String("Yadifmod (Avisynth)")) {
        const int mode = model->getInt(QStringLiteral("yadifmodMode"));
        doubleWhen(mode == 1 || mode == 3);
    } else if (deinterlacer == QLatin1String("DGDecNV (Avisynth)")) {
        doubleWhen(model->getInt(QStringLiteral("dgdecDeinterlaceMode")) == 2);
    } else if (deinterlacer == QLatin1String("TDeint (Avisynth)")) {
        doubleWhen(model->getInt(QStringLiteral("tDeintMode")) == 1);
    }
    trace(QStringLiteral("adjusted framerate due to deinterlacing to"), rate);
    trace(QStringLiteral("adjusted framecount due to deinterlacing to"), count);
}

// Up to four steps, each working on the result of the one before: bob, output mode 6, a fixed
// rate, decimation.
void FilterInternalLogicService::adjustBySRestore(VidraxModel *model, double &rate, int &count)
{
    if (model->getBool(QStringLiteral("sRestoreBob"))) {
        const double before = rate;
        rate *= 2;
        count = scaledCount(count, rate, before);
        trace(QStringLiteral("adjusted framerate due to bob before sRestores"), rate);
        trace(QStringLiteral("adjusted frameCount due to bob before sRestores"), count);
    }
    const QString outputMode = model->getString(QStringLiteral("sRestoreOmode"));
    if (outputMode == QLatin1String("6")) {
        const double before = rate;
        // rate is a double, so no step is an integer division. 25 fps doubled by the bob to 50
        // gives 50 / 25 * 24000 / 2002 = 23.976, and 2000 frames become 959.
        rate = rate / 25 * 24000 / 2002;
        count = scaledCount(count, rate, before);
        trace(modelText("adjusted framerate due to sRestores omote (%1) to").arg(outputMode), rate);
        trace(modelText("adjusted frameCount due to sRestores omote (%1) to").arg(outputMode), count);
    }
    if (model->getBool(QStringLiteral("sRestoreAdjustFrameRate"))) {
        const double before = rate;
        // Replaces whatever rate the steps above reached; the count follows by the ratio of the
        // two.
        rate = model->getDouble(QStringLiteral("sRestoreFrate"));
        count = scaledCount(count, rate, before);
        trace(QStringLiteral("adjusted framerate due to sRestores frate to"), rate);
    }
    if (model->getBool(QStringLiteral("sRestoreDecimate"))) {
        rate -= rate / 5;
        // Integer division drops only full groups of five: 1003 frames lose 200 and leave 803.
        count -= count / 5;
        trace(modelText("adjusted framerate due to decimate after sRestores"), rate);
        trace(modelText("adjusted frameCount due to decimate after sRestores"), count);
    }
}

// outputRate comes in equal to deinterlacedRate, so an interpolation type that matches no branch
// gives a factor of 1 and keeps the count. A deinterlacedRate of 0 skips both blocks, because it
// is the divisor.
void FilterInternalLogicService::adjustByFrameRateScaling(VidraxModel *model, double &outputRate, int &outputCount,
                                                          double deinterlacedRate)
{
    if (deinterlacedRate != 0 && avisynthUsable(model) && model->getBool(QStringLiteral("avsMotionAdjust"))) {
        const QString kind = model->getString(QStringLiteral("avsMotionTyp"));
        if (kind == modelText("SalFps3"))
            outputRate = model->getDouble(QStringLiteral("avsMotionSalFpsFps"));
        else if (kind == modelText("InterFrame"))
            outputRate = model->getDouble(QStringLiteral("interFrameFps"));
        // Motion interpolation never lowers the rate.
        if (deinterlacedRate > outputRate)
            outputRate = deinterlacedRate;
        // Rounded to the nearest frame, unlike scaledCount, which truncates: 1000 frames from 25
        // to 60 fps give 2400.
        outputCount = int(outputCount * outputRate / deinterlacedRate + 0.5);
    }
    // Needs no Avisynth and, unlike interpolation, may lower the rate: 50 to 25 fps turns 2000
    // frames into 1000.
    if (deinterlacedRate != 0 && model->getBool(QStringLiteral("scaleFramerate"))) {
        const QString value = model->getString(QStringLiteral("scaleFramerateValue"));
        sendMessage(FILTERING, QStringLiteral("scale to"), value);
        outputRate = rateBeforeFps(value);
        outputCount = int(outputCount * outputRate / deinterlacedRate + 0.5);
    }
    trace(QStringLiteral("Calculated output frame count due to frame rate scaling"), outputCount);
    trace(QStringLiteral("Calculated output frame rate due to frame rate scaling"), outputRate);
}

// A value that is no number gives 0, which the rate label shows as "?".
void FilterInternalLogicService::adjustBySpeedChange(VidraxModel *model, double &outputRate)
{
    // The same frames play faster or slower: only the rate changes.
    outputRate = model->getString(QStringLiteral("changeSpeedValue")).remove(QStringLiteral(" fps")).toDouble();
    trace(QStringLiteral("Changed output frame rate due to speed change to"), outputRate);
}

// Without cut support or trims the count stays as it was; otherwise the sum of the ranges replaces
// it.
void FilterInternalLogicService::adjustFrameCountByAvisynthTrim(VidraxModel *model, int &outputCount)
{
    if (!model->getBool(QStringLiteral("avsCutSupport"))) {
        sendMessage(FILTERING, QStringLiteral("adjustFrameCountByAvisynthTrim, avsCutSupport disabled,..."));
        return;
    }
    const QString trims = model->getString(QStringLiteral("avsCustomTrimming")).trimmed();
    if (trims.isEmpty()) {
        sendMessage(FILTERING, QStringLiteral("adjustFrameCountByAvisynthTrim, cuts is empty..."));
        return;
    }
    // "first-last" ranges joined by "#"; a bound that is no number reads as 0.
    outputCount = 0;
    for (const QString &range : trims.split(QLatin1Char('#'))) {
        const QStringList bounds = range.split(QLatin1Char('-'));
        // The last frame is not counted: "0-100#200-350" gives 100 + 150 = 250.
        outputCount += bounds.value(1).toInt() - bounds.value(0).toInt();
    }
    trace(QStringLiteral("Changed output frame count due to avisynth trim calls"), outputCount);
}

// Counts from the trims alone, without running the chain, so the frame rate is not touched.
void FilterInternalLogicService::avsCustomTrimmingChanged(VidraxModel *model)
{
    int count = model->getInt(QStringLiteral("outputFramecount"));
    trace(QStringLiteral("avsCustomTrimming, frame count(1)"), count);
    adjustFrameCountByAvisynthTrim(model, count);
    trace(QStringLiteral("avsCustomTrimming, frame count(2)"), count);
    setValue(model, QStringLiteral("outputFramecount"), count);
}

void FilterInternalLogicService::adjustSpeedSettings(VidraxModel *model)
{
    const bool toStream = model->getBool(QStringLiteral("adjustSpeedToStream"));
    QString stream = model->getString(QStringLiteral("streamFpsLabel"));
    const QString container = model->getString(QStringLiteral("containerFpsLabel"));
    const QString unknown = modelText("?");
    // The stream's own rate plays when the container declares another.
    if (toStream && stream != unknown && container != unknown && !stream.isEmpty() && !container.isEmpty()) {
        // A label like "25fps" becomes "25 fps", the form whose suffix adjustBySpeedChange
        // removes.
        const int fps = stream.indexOf(QLatin1String("fps"));
        if (fps >= 0)
            stream.insert(fps, QLatin1Char(' '));
        setValue(model, QStringLiteral("changeSpeed"), true);
        setValue(model, QStringLiteral("changeSpeedValue"), stream);
    }
    // While the speed is tied to the stream, neither control can be edited. Otherwise the value
    // opens only with changeSpeed on, which is read after the writes above.
    setEnabled(model, QStringLiteral("changeSpeed"), !toStream);
    setEnabled(model, QStringLiteral("changeSpeedValue"), !toStream && model->getBool(QStringLiteral("changeSpeed")));
    calculateOutputFrameRate(model, 0);
}

// A count that is 0, negative or no number is shown as "?".
void FilterInternalLogicService::setOutputFramecountLabel(VidraxModel *model, const QString &count)
{
    int value = count.toInt();
    QString label = count;
    if (value <= 0) {
        label = modelText("?");
        value = noCountMaximum;
    }
    setValue(model, QStringLiteral("outputFramecountLabel"), label);
    // Frames are numbered from 0, so 1000 frames allow at most 999 here. Only the maximum is set,
    // a property handleFieldChange ignores.
    for (const char *field : {"logoStartFrame", "logoEndFrame", "logoFadeInLength", "logoFadeOutLength"})
        doSet(model, QLatin1String(field), QStringLiteral("maximum"), value - 1);
}

void FilterInternalLogicService::setOutputFramerateLabel(VidraxModel *model, double rate)
{
    // Rates below 2, including the 0 of an unreadable value, count as unknown. Six significant
    // digits show 24000 / 1001 as "23.976 fps" and 25 as "25 fps".
    const QString label =
        rate < 2 ? QStringLiteral("?") : QString::number(rate, 'g', 6) + QStringLiteral(" fps");
    setValue(model, QStringLiteral("outputFramerateLabel"), label);
}
