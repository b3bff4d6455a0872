// The output frame rate and frame count: from the input's rate and count
// through the range, the deinterlacer, blend restoration, telecine, motion
// interpolation, rate scaling, speed change, trims and interlacing.

#include "filtering/FilterInternalLogicService.h"

#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/Vocabularies.h"
#include "filtering/FilteringModel.h"

#include <QObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// About 29.970 and 23.976 fps. Keeping them as fractions avoids the drift that rounded rates would
// bring into the counts of long inputs.
constexpr double ntscRate = 30000.0 / 1001;
constexpr double filmRate = 24000.0 / 1001;
// Serves twice: as the upper bound for the sum of trim ranges, and as the assumed length while the
// output frame count is unknown.
constexpr int maximumFrameCount = 20736000;

// Rates from analysers come as texts such as "29.970"; they count as
// 30000/1001 as well.
bool isNtscRate(double rate)
{
    // The tolerance accepts 29.97, which is about 0.00003 off, but keeps a true 30 apart, which is
    // about 0.03 off.
    return std::abs(rate - ntscRate) < 0.005;
}

// Truncates toward zero; a product that lands a hair below a whole number
// through rounding of the rates counts as that number.
int truncated(double value)
{
    // The nudge grows with the value, since the rounding error of a double does too: 2399.9999999
    // becomes 2400, while 2399.9 still gives 2399.
    const double nudged = value + (value >= 0 ? 1e-9 : -1e-9) * std::max(1.0, std::abs(value));
    // Converting a double outside the int range is undefined in C++, so the value is limited
    // before the cast.
    const double limited = std::min(std::max(nudged, double(std::numeric_limits<int>::min())),
                                    double(std::numeric_limits<int>::max()));
    return static_cast<int>(std::trunc(limited));
}

int rounded(double value)
{
    return truncated(value + 0.5);
}

// The number in front of " fps" ("23.976 fps" gives 23.976).
double rateOfChoice(const QString &text)
{
    // Without the unit the whole text is read as a number. Text that is no number gives 0.
    const int end = text.indexOf(QLatin1String(" fps"));
    return (end < 0 ? text : text.left(end)).trimmed().toDouble();
}

void traceRateAndCount(const QString &rateLabel, double rate, const QString &countLabel, int count)
{
    sendMessage(FILTERING, rateLabel, rate);
    sendMessage(FILTERING, countLabel, count);
}

} // namespace

// A null model or one that is not a FilteringModel counts as having no input, because the cast
// then yields null.
bool FilterInternalLogicService::hasInput(const VidraxModel *model)
{
    const auto *filteringModel = qobject_cast<const FilteringModel *>(model);
    return filteringModel && !filteringModel->hasNoInput();
}

// Carries one pair of rate and count through the steps in a fixed order; each step works on the
// result of the one before, so moving a step changes the outcome. A frameRate of 0 stands for
// "take framerate from the model". With the passthrough codec none of the filter steps apply and
// the shorter calculation takes over.
void FilterInternalLogicService::calculateOutputFrameRate(VidraxModel *model, double frameRate)
{
    if (model->getString(QStringLiteral("codec")) == QObject::tr("passthrough")) {
        calculateOutputFrameRatePassthrough(model, frameRate);
        return;
    }
    sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRate START <<<<"));
    int count = 0;
    double rate = frameRate == 0 ? model->getDouble(QStringLiteral("framerate")) : frameRate;
    sendMessage(FILTERING, QStringLiteral("framerate(1)"), rate);
    // With an input loaded, this step replaces the starting rate by inputFrameRate and supplies
    // the count. The rate chosen above therefore matters only without an input, where the count
    // stays 0.
    if (hasInput(model))
        adjustFramerateCountByChapterCut(model, rate, count);
    sendMessage(FILTERING, QStringLiteral("Calculated input frame count"), count);
    sendMessage(FILTERING, QStringLiteral("Calculated input frame rate"), rate);
    // Leaving here keeps the previous output values and labels, as nothing has been written to
    // them yet.
    if (rate == 0) {
        sendMessage(FILTERING, QStringLiteral("aborting since frame rate == 0"));
        sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRate END <<<<"));
        return;
    }
    // Automatic deinterlacing counts only if the scan order differs from the first entry of
    // scanTypes and the output is not to stay interlaced. The manual deinterlace switch counts
    // regardless of both.
    const bool deinterlace = (model->getBool(QStringLiteral("autoDeinterlace"))
                              && model->getString(QStringLiteral("scanorder")) != scanTypes.at(0)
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
        // Telecine turns four frames into five, so the playing time stays: 2400 frames at 24 fps
        // become 3000 at 30 fps, both 100 seconds.
        rate *= 1.25;
        count = truncated(count * 1.25);
        traceRateAndCount(QStringLiteral("adjusted framerate due to telecine to"), rate,
                          QStringLiteral("adjusted framecount due to telecine to"), count);
    }
    // Stored before scaling and speed change, so this field holds the rate that leaves
    // deinterlacing, restoration and telecine, not the final one.
    setValue(model, QStringLiteral("deinterlaceFramerate"), rate);
    sendMessage(FILTERING, QStringLiteral("Calculated output frame count due to deinterlacing"), count);
    sendMessage(FILTERING, QStringLiteral("Calculated output frame rate due to deinterlacing"), rate);

    // The scaling works on copies because it also needs the unscaled rate as the base of its
    // ratio.
    double outputRate = rate;
    int outputCount = count;
    adjustByFrameRateScaling(model, outputRate, outputCount, rate);
    if (model->getBool(QStringLiteral("changeSpeed")))
        adjustBySpeedChange(model, outputRate);
    // Trimming comes after scaling because it sets the count outright; a later scaling would
    // stretch the trimmed count again. Halving follows it, so 101 kept frames end as 50.
    if (avisynth)
        adjustFrameCountByAvisynthTrim(model, outputCount);
    if (model->getBool(QStringLiteral("progressive2Interlaced"))) {
        // Two frames are woven into one; a trailing odd frame has no partner.
        outputCount /= 2;
        sendMessage(FILTERING, QStringLiteral("Halving frame count due to progressive to interlace conversion"),
                    outputCount);
        outputRate *= 0.5;
        sendMessage(FILTERING, QStringLiteral("Halving frame rate due to progressive to interlace conversion"),
                    outputRate);
    }
    sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRate END <<<<"));
    setValue(model, QStringLiteral("outputFramecount"), outputCount);
    setOutputFramecountLabel(model, QString::number(outputCount));
    setValue(model, QStringLiteral("outputFramerate"), outputRate);
    setOutputFramerateLabel(model, outputRate);
}

// Without filters, the count depends on the selected range alone. The rate worked out here serves
// just to turn that range into frames. If there is no input, the output fields keep their values.
void FilterInternalLogicService::calculateOutputFrameRatePassthrough(VidraxModel *model, double frameRate)
{
    sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRatePassthrough START <<<<"));
    if (!hasInput(model)) {
        sendMessage(FILTERING, QStringLiteral(" nothing to do input is NULL"));
        return;
    }
    int count = 0;
    double rate = frameRate;
    adjustFramerateCountByChapterCut(model, rate, count);
    setValue(model, QStringLiteral("outputFramecount"), count);
    setOutputFramecountLabel(model, QString::number(count));
    // Copied as text, so the output shows exactly what the input declares, without a detour
    // through a double.
    setValue(model, QStringLiteral("outputFramerate"), model->getString(QStringLiteral("inputFrameRate")));
    sendMessage(FILTERING, QStringLiteral("outputFramecount"), model->getString(QStringLiteral("outputFramecount")));
    sendMessage(FILTERING, QStringLiteral("outputFramerate"), model->getString(QStringLiteral("outputFramerate")));
    sendMessage(FILTERING, QStringLiteral(">>>> calculateOutputFrameRate END <<<<"));
}

// Sets both references: rate becomes inputFrameRate whatever was passed in, and count becomes the
// number of frames in the selected or cut range. For example, a cut from 10 to 70 seconds in a 100
// second input at 25 fps gives 60 * 25 = 1500 of 2500 frames.
void FilterInternalLogicService::adjustFramerateCountByChapterCut(VidraxModel *model, double &rate, int &count)
{
    rate = model->getDouble(QStringLiteral("inputFrameRate"));
    sendMessage(FILTERING, QStringLiteral("adjustFramerateCountByChapterCut,..."));
    const int inputCount = model->getInt(QStringLiteral("inputFrameCount"));
    sendMessage(FILTERING, QStringLiteral(" inputFrameCount"), inputCount);
    const QString startField = QStringLiteral("selectionStartTime");
    const QString endField = QStringLiteral("selectionEndTime");
    double start = model->getDouble(startField);
    double end = model->getDouble(endField);
    sendMessage(FILTERING, QStringLiteral(" selectionStartTime"), start);
    sendMessage(FILTERING, QStringLiteral(" selectionEndTime"), end);
    // Whole seconds are enough here, as these two values are used just to find out whether the cut
    // differs from the selection.
    const int chapterStart = truncated(timeStringToSeconds(model->getString(startField)));
    const int chapterEnd = truncated(timeStringToSeconds(model->getString(endField)));
    sendMessage(FILTERING, QStringLiteral(" chapterStartTime"), chapterStart);
    sendMessage(FILTERING, QStringLiteral(" chapterEndTime"), chapterEnd);
    const double cutStart = model->getDouble(QStringLiteral("cutStartTime"));
    const double cutEnd = model->getDouble(QStringLiteral("cutEndTime"));
    sendMessage(FILTERING, QStringLiteral(" cutStartTime"), cutStart);
    sendMessage(FILTERING, QStringLiteral(" cutEndTime"), cutEnd);
    // The cut replaces a selection bound only where the two differ, so a cut that moves just the
    // end leaves the start as selected.
    if (model->getBool(QStringLiteral("cut")) && (chapterStart != cutStart || chapterEnd != cutEnd)) {
        if (cutStart != chapterStart) {
            sendMessage(FILTERING, QStringLiteral(" start(1)"), cutStart);
            start = cutStart;
        }
        if (chapterEnd != cutEnd) {
            sendMessage(FILTERING, QStringLiteral(" end(1)"), cutEnd);
            end = cutEnd;
        }
    }
    // Compares with the selection in whole seconds. This is true after a differing cut, but also
    // for a selection time with a fraction, such as 10.4 against 10.
    const bool shifted = start != std::trunc(model->getDouble(startField))
        || end != std::trunc(model->getDouble(endField));
    sendMessage(FILTERING, QStringLiteral(" calculate(1)"), shifted);
    // The full range runs from 0 to the maximum of the end field. For it the count from the input
    // is used directly, which is more exact than length times rate.
    const bool ranged = start != 0 || end != model->getMaximum(endField);
    sendMessage(FILTERING, QStringLiteral(" calculate(2)"), shifted || ranged);
    if (shifted || ranged) {
        const double length = end - start;
        sendMessage(FILTERING, QStringLiteral(" selection length"), length);
        // The added half rounds to the nearest frame: 10.03 seconds at 25 fps are 250.75 frames
        // and count as 251.
        count = truncated(length * rate + 0.5);
        sendMessage(FILTERING, QStringLiteral(" frame count(1)"), count);
    } else {
        count = inputCount;
        sendMessage(FILTERING, QStringLiteral(" frame count(2)"), count);
    }
    sendMessage(FILTERING, QStringLiteral(" -> frame count by chapter"), count);
    sendMessage(FILTERING, QStringLiteral(" -> frame count from input analyzers"), inputCount);
    // Writes back the number just read. handleFrameRateChange starts a calculation when
    // inputFrameCount changes, so storing a different number here could set off another pass.
    setValue(model, QStringLiteral("inputFrameCount"), QString::number(inputCount));
    setValue(model, QStringLiteral("inputFramecountLabel"), QString::number(inputCount));
    // A known input count is the upper limit. An end before the start gives a negative count and
    // also falls back to the whole input. An inputCount of 0 means there is nothing to compare
    // with, so the calculated count stands.
    if (inputCount != 0 && (count <= 0 || count > inputCount)) {
        count = inputCount;
        sendMessage(FILTERING, QStringLiteral(" -> frame count(3)"), count);
    }
}

// Changes rate and count in one of two ways: doublers adjust both at once through
// doubleFrameRateAndCount, while decimating ones set the rate and let the count be derived at the
// end. A deinterlacer without a branch here leaves both as they were.
void FilterInternalLogicService::adjustFramerateAndCountByDeinterlacer(VidraxModel *model, double &rate, int &count)
{
    sendMessage(FILTERING, QStringLiteral("adjustFramerateAndCountByDeinterlacer,..."));
    const QString deinterlacer = model->getString(QStringLiteral("deinterlacer"));
    sendMessage(FILTERING, QStringLiteral("deinterlacer"), deinterlacer);
    const double rateBefore = rate;
    const int countBefore = count;
    // Deinterlacers are recognised by their position in deinterlacerNames, so inserting or moving
    // an entry there means changing the numbers in the branches below.
    const auto is = [&deinterlacer](int position) { return deinterlacer == deinterlacerNames.at(position); };
    const auto modeIn = [model](const char *field, std::initializer_list<int> modes) {
        const int mode = model->getInt(QString::fromLatin1(field));
        for (int wanted : modes) {
            if (mode == wanted)
                return true;
        }
        return false;
    };
    // Decimating deinterlacers keep the playing time: the count follows the rate.
    bool countFollowsRate = false;
    if (is(2)) { // ivtc - filmdint
        // Inverse telecine drops one frame in five. An NTSC rate goes to the exact film rate
        // instead of a product of a rounded 29.97; a rate of 30 becomes 24. With 3000 frames the
        // count then follows to 2400.
        rate = (rate == 0 || isNtscRate(rate)) ? filmRate : rate * 0.8;
        countFollowsRate = true;
    } else if (is(3)) { // bob
        doubleFrameRateAndCount(count, rate);
    } else if (is(4) || is(15)) { // Yadif - custom, also with AviSynth
        // Modes 1 and 3 are the ones in which Yadif puts out a frame for each field; in the others
        // the rate stays.
        if (modeIn("yadifMode", {1, 3}))
            doubleFrameRateAndCount(count, rate);
    } else if (is(5)) { // mcdeint - custom
        const int framestep = model->getInt(QStringLiteral("mcdeintFramestep"));
        // One frame per field would double the rate, and the step then keeps every n-th frame: 25
        // fps with a step of 2 stays at 25. The test also prevents a division by zero.
        if (framestep > 0)
            rate = rate * 2 / framestep;
    } else if (is(12)) { // QTGMC
        if (model->getBool(QStringLiteral("qtgmcBob")))
            doubleFrameRateAndCount(count, rate);
    } else if (is(13)) { // Decomb
        const int cycle = model->getInt(QStringLiteral("decimateCycle"));
        // Removing one frame per cycle is counted in these three modes only. A cycle of 5 takes 30
        // fps to 24, and 3000 frames to 2400. A cycle of 0 would divide by zero.
        if (model->getBool(QStringLiteral("decimate")) && modeIn("decimateMode", {0, 2, 3}) && cycle > 0) {
            rate -= rate / cycle;
            countFollowsRate = true;
        }
    } else if (is(14)) { // TIVTC
        countFollowsRate = true;
        const QString blend = model->getString(QStringLiteral("tdecimateVidrax"));
        const int cycle = model->getInt(QStringLiteral("tdecimateCycle"));
        // The order of the tests is the precedence: mode 2 takes its target rate from the chosen
        // text, then the two blend choices fix the rate, and only then does the cycle decide.
        // There, tdecimateCycleR frames out of each cycle are dropped, so 1 in 5 turns 30 fps into
        // 24. The blend choices are matched by their translated wording, so the stored text must
        // be in the same language.
        if (model->getInt(QStringLiteral("tdecimateMode")) == 2)
            rate = rateOfChoice(model->getString(QStringLiteral("tdecimateRate")));
        else if (blend == QObject::tr("blend 30p->24p, keep 24p"))
            rate = isNtscRate(rateBefore) ? filmRate : 24;
        else if (blend == QObject::tr("blend 24p->30p, keep 30p"))
            rate = isNtscRate(rateBefore) ? ntscRate : 30;
        else if (cycle > 0)
            rate -= rate / cycle * model->getInt(QStringLiteral("tdecimateCycleR"));
    } else if (is(16)) { // Yadifmod
        if (modeIn("yadifmodMode", {1, 3}))
            doubleFrameRateAndCount(count, rate);
    } else if (is(17)) { // DGDecNV
        if (model->getInt(QStringLiteral("dgdecDeinterlaceMode")) == 2)
            doubleFrameRateAndCount(count, rate);
    } else if (is(18)) { // TDeint
        if (model->getInt(QStringLiteral("tDeintMode")) == 1)
            doubleFrameRateAndCount(count, rate);
    }
    // Works from the values on entry, so the playing time stays the same. The test keeps an
    // unknown rate of 0 out of the division.
    if (countFollowsRate && rateBefore != 0)
        count = truncated(countBefore * rate / rateBefore);
    traceRateAndCount(QStringLiteral("adjusted framerate due to deinterlacing to"), rate,
                      QStringLiteral("adjusted framecount due to deinterlacing to"), count);
}

// The four adjustments build on each other, in the order in which they are written. Each one that
// is switched on starts from the rate and count the previous one left.
void FilterInternalLogicService::adjustBySRestore(VidraxModel *model, double &rate, int &count)
{
    // Keeps the playing time by scaling the count with the rate. The count must be changed first,
    // since the ratio needs the old rate. From a rate of 0 no ratio can be formed, so just the
    // rate is set.
    const auto scaleTo = [&rate, &count](double newRate) {
        if (rate != 0)
            count = truncated(count * newRate / rate);
        rate = newRate;
    };
    if (model->getBool(QStringLiteral("sRestoreBob"))) {
        scaleTo(rate * 2);
        traceRateAndCount(QStringLiteral("adjusted framerate due to bob before sRestores"), rate,
                          QStringLiteral("adjusted frameCount due to bob before sRestores"), count);
    }
    const QString omode = model->getString(QStringLiteral("sRestoreOmode"));
    // After the bob step, 25 fps has become 50, and this formula takes it to 23.976: 50 / 25 *
    // 24000 / 2002. A count of 2000 becomes 959.
    if (omode == QLatin1String("6")) {
        scaleTo(rate / 25 * 24000 / 2002);
        traceRateAndCount(QObject::tr("adjusted framerate due to sRestores omote (%1) to").arg(omode), rate,
                          QObject::tr("adjusted frameCount due to sRestores omote (%1) to").arg(omode), count);
    }
    // An explicit target rate overrides whatever the steps above arrived at, and the count is
    // scaled to match.
    if (model->getBool(QStringLiteral("sRestoreAdjustFrameRate"))) {
        scaleTo(model->getDouble(QStringLiteral("sRestoreFrate")));
        sendMessage(FILTERING, QStringLiteral("adjusted framerate due to sRestores frate to"), rate);
    }
    if (model->getBool(QStringLiteral("sRestoreDecimate"))) {
        rate -= rate / 5;
        // The whole-number division drops a frame for complete groups of five only: 1004 frames
        // lose 200 and leave 804.
        count -= count / 5;
        traceRateAndCount(QObject::tr("adjusted framerate due to decimate after sRestores"), rate,
                          QObject::tr("adjusted frameCount due to decimate after sRestores"), count);
    }
}

// On entry, rate equals deinterlacedRate, which stays fixed as the divisor while rate is replaced
// by the target. New counts are rounded here, not truncated as in the steps before.
void FilterInternalLogicService::adjustByFrameRateScaling(VidraxModel *model, double &rate, int &count,
                                                          double deinterlacedRate)
{
    // The rate is a divisor below, so without a positive one there is nothing to scale.
    if (deinterlacedRate <= 0)
        return;
    if (avisynthUsable(model) && model->getBool(QStringLiteral("avsMotionAdjust"))) {
        // The kind is matched by its translated name. For one that is neither of the two, the rate
        // stays and the count is multiplied by 1.
        const QString kind = model->getString(QStringLiteral("avsMotionTyp"));
        if (kind == QObject::tr("SalFps3"))
            rate = model->getDouble(QStringLiteral("avsMotionSalFpsFps"));
        else if (kind == QObject::tr("InterFrame"))
            rate = model->getDouble(QStringLiteral("interFrameFps"));
        // Motion interpolation never lowers the rate.
        if (deinterlacedRate > rate)
            rate = deinterlacedRate;
        // Uses the rate after the lower limit was applied: 2400 frames going from 24 to 60 fps
        // become 6000, while a target below 24 would leave 2400.
        count = rounded(count * rate / deinterlacedRate);
    }
    if (model->getBool(QStringLiteral("scaleFramerate"))) {
        const QString target = model->getString(QStringLiteral("scaleFramerateValue"));
        sendMessage(FILTERING, QStringLiteral("scale to"), target);
        // The choice is a text with its unit, such as "50 fps". For 1000 frames at 25 fps that
        // gives 2000 frames.
        rate = rateOfChoice(target);
        count = rounded(count * rate / deinterlacedRate);
    }
    sendMessage(FILTERING, QStringLiteral("Calculated output frame count due to frame rate scaling"), count);
    sendMessage(FILTERING, QStringLiteral("Calculated output frame rate due to frame rate scaling"), rate);
}

// Expects a text like "25 fps" with a space before the unit, which is what adjustSpeedSettings
// produces. 1000 frames going from 24 to 25 fps are still 1000 but play in 40 seconds instead of
// nearly 42.
void FilterInternalLogicService::adjustBySpeedChange(VidraxModel *model, double &rate)
{
    // The same frames play faster or slower: the count stays.
    rate = model->getString(QStringLiteral("changeSpeedValue")).remove(QStringLiteral(" fps")).toDouble();
    sendMessage(FILTERING, QStringLiteral("Changed output frame rate due to speed change to"), rate);
}

// Adds up the frames of a text such as "0-99#200-249", which gives 100 + 50 = 150. The result is
// -1 when any part can't be read or the ranges are not in rising order, so one bad part rejects
// the whole text.
int FilterInternalLogicService::framesInTrimRanges(const QString &ranges)
{
    // At most nine digits per number. Blanks around a range are trimmed away before matching, but
    // blanks beside the dash make it unreadable.
    static const QRegularExpression range(QStringLiteral("^(\\d{1,9})-(\\d{1,9})$"));
    qint64 frames = 0;
    // Starts one below the first frame number, so that the first range may begin at frame 0.
    qint64 previousLast = -1;
    for (const QString &part : ranges.split(QLatin1Char('#'))) {
        // Empty parts are passed over, so a trailing '#' does no harm. A text made of nothing but
        // separators gives 0, not -1.
        if (part.trimmed().isEmpty())
            continue;
        const QRegularExpressionMatch match = range.match(part.trimmed());
        if (!match.hasMatch())
            return -1;
        const qint64 first = match.captured(1).toLongLong();
        const qint64 last = match.captured(2).toLongLong();
        // Ranges may adjoin but not share a frame: "0-99#100-150" is accepted, "0-99#99-150" is
        // not, as frame 99 would be counted twice.
        if (first > last || first <= previousLast)
            return -1;
        // Both ends are kept frames.
        frames += last - first + 1;
        previousLast = last;
    }
    return int(std::min<qint64>(frames, maximumFrameCount));
}

// Replaces the count by the number of kept frames instead of subtracting from it. When trimming is
// off, empty or unreadable, the count passed in stays untouched, so callers can use it afterwards
// in every case.
void FilterInternalLogicService::adjustFrameCountByAvisynthTrim(VidraxModel *model, int &count)
{
    if (!model->getBool(QStringLiteral("avsCutSupport"))) {
        sendMessage(FILTERING, QStringLiteral("adjustFrameCountByAvisynthTrim, avsCutSupport disabled,..."));
        return;
    }
    const QString ranges = model->getString(QStringLiteral("avsCustomTrimming"));
    if (ranges.isEmpty()) {
        sendMessage(FILTERING, QStringLiteral("adjustFrameCountByAvisynthTrim, cuts is empty..."));
        return;
    }
    const int frames = framesInTrimRanges(ranges);
    // Only a negative result means an unreadable text; 0 is a regular answer and is taken over as
    // the count.
    if (frames < 0) {
        sendMessage(FILTERING, QStringLiteral("adjustFrameCountByAvisynthTrim, ranges not understood"), ranges);
        return;
    }
    count = frames;
    sendMessage(FILTERING, QStringLiteral("Changed output frame count due to avisynth trim calls"), count);
}

// Besides the label, this sets how far the logo fields can go. A count that is zero, negative or
// not a number shows as "?", and the limits then use maximumFrameCount so that the fields remain
// usable.
void FilterInternalLogicService::setOutputFramecountLabel(VidraxModel *model, const QString &count)
{
    int frames = count.toInt();
    QString label = count;
    if (frames <= 0) {
        label = QObject::tr("?");
        frames = maximumFrameCount;
    }
    setValue(model, QStringLiteral("outputFramecountLabel"), label);
    // Frames are numbered from 0, so with 1500 frames the highest value is 1499.
    for (const char *field : {"logoStartFrame", "logoEndFrame", "logoFadeInLength", "logoFadeOutLength"})
        doSet(model, QString::fromLatin1(field), QStringLiteral("maximum"), frames - 1);
}

void FilterInternalLogicService::setOutputFramerateLabel(VidraxModel *model, double rate)
{
    // A rate below 2 is shown as unknown, which covers the 0 left by an unreadable text. Six
    // significant digits without trailing zeros give "23.976 fps" and "25 fps".
    const QString label = rate < 2 ? QStringLiteral("?") : QString::number(rate, 'g', 6) + QStringLiteral(" fps");
    setValue(model, QStringLiteral("outputFramerateLabel"), label);
}

void FilterInternalLogicService::framerateChanged(VidraxModel *model, double frameRate)
{
    sendMessage(FILTERING, QStringLiteral("framerateChanged to"), frameRate);
    calculateOutputFrameRate(model, frameRate);
}

// Applies the new ranges to the count already in the model instead of running the whole
// calculation. If no range can be used, the same count is written back.
void FilterInternalLogicService::avsCustomTrimmingChanged(VidraxModel *model)
{
    int count = model->getInt(QStringLiteral("outputFramecount"));
    sendMessage(FILTERING, QStringLiteral("avsCustomTrimming, frame count(1)"), count);
    adjustFrameCountByAvisynthTrim(model, count);
    sendMessage(FILTERING, QStringLiteral("avsCustomTrimming, frame count(2)"), count);
    setValue(model, QStringLiteral("outputFramecount"), count);
}

// Switching trimming off discards the entered ranges, so switching it on again starts with an
// empty text.
void FilterInternalLogicService::avsCutSupportChanged(VidraxModel *model, bool on)
{
    if (on)
        return;
    sendMessage(FILTERING, QStringLiteral("resetting avsCustomTrimming,..."));
    setValue(model, QStringLiteral("avsCustomTrimming"), QString());
}

// Keeps the speed change fields in step with the stream's declared rate, if the user wants to
// follow it, and then recalculates. handleFrameRateChange calls it for either rate label as well,
// so a label that arrives later is still picked up.
void FilterInternalLogicService::adjustSpeedSettings(VidraxModel *model)
{
    const bool toStream = model->getBool(QStringLiteral("adjustSpeedToStream"));
    QString streamRate = model->getString(QStringLiteral("streamFpsLabel"));
    const QString containerRate = model->getString(QStringLiteral("containerFpsLabel"));
    const QString unknown = QObject::tr("?");
    // Both labels must hold a real value. If one is empty or "?", changeSpeed and its value are
    // left as they are.
    if (toStream && streamRate != unknown && containerRate != unknown && !streamRate.isEmpty()
        && !containerRate.isEmpty()) {
        // The stream's own rate plays when the container declares another.
        const int unit = streamRate.indexOf(QLatin1String("fps"));
        // Turns "25fps" into "25 fps". adjustBySpeedChange removes the unit together with the
        // space; without the space the text would not convert and the rate would be 0.
        if (unit >= 0)
            streamRate.insert(unit, QLatin1Char(' '));
        setValue(model, QStringLiteral("changeSpeed"), true);
        setValue(model, QStringLiteral("changeSpeedValue"), streamRate);
    }
    // While the rate follows the stream, neither field can be edited. Otherwise changeSpeed is
    // open and its value is open only when changeSpeed is on.
    setEnabled(model, QStringLiteral("changeSpeed"), !toStream);
    setEnabled(model, QStringLiteral("changeSpeedValue"), !toStream && model->getBool(QStringLiteral("changeSpeed")));
    // Comes last so that the calculation sees the changeSpeed and changeSpeedValue set above.
    calculateOutputFrameRate(model, 0);
}
