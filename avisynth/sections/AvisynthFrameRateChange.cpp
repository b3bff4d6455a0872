/*
 * Writes the parts of the script that deal with frame rate: ghost removal with srestore,
 * interpolation with InterFrame or SalFPS3, and a frame-number overlay. Settings are turned into
 * checked lines before plugins are loaded, and a refused one ends that filter's part without its
 * line. Most values come from the filtering model, while the global model only supplies the
 * processor count and thread doubling for InterFrame. The frame-rate entry reports that the
 * function is switched on, whereas addRestore reports that its lines were written.
 */
#include "avisynth/sections/AvisynthFrameRateChange.h"

#include "avisynth/ScriptLines.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

#include <QObject>

namespace {

const QString noFolder;

// Works through integer division, for sides that are not negative: 1084 gives 1091 / 8 = 136 and
// so 1088, while 1080 gives 1087 / 8 = 135 and stays 1080.
int roundUpTo8(int side)
{
    return (side + 7) / 8 * 8;
}

} // namespace

AvisynthFrameRateChange::AvisynthFrameRateChange(const VidraxModel *filteringModel, const VidraxModel *globalModel,
                                                 AvisynthPluginHandler &pluginHandler)
    : FilterSection(filteringModel, pluginHandler)
    , m_globalModel(globalModel)
{
}

// ------------------------------------------------------------------- restore

bool AvisynthFrameRateChange::addRestore(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("useRestore")))
        return false;
    trace(QStringLiteral("   adding restore/ghost removal"));
    addComment(script, QStringLiteral("removing ghosting"));

    // The output mode decides where the target rate goes: with rate adjustment on, mode 6 writes
    // it as srestore's frate, and any other mode writes a separate ChangeFPS line after srestore.
    // The two never occur together.
    const bool sixthMode = choice(QStringLiteral("sRestoreOmode")) == QLatin1String("6");
    const bool adjustRate = flag(QStringLiteral("sRestoreAdjustFrameRate"));
    FilterLine restore = line(clip, QStringLiteral("srestore"));
    // Output mode 6 sets the frame rate itself, the others get ChangeFPS.
    if (sixthMode && adjustRate)
        restore.number(QStringLiteral("frate"), QStringLiteral("sRestoreFrate"));
    // The pp modes carry their own quotes because the script needs them as strings, while modes 1
    // to 6 are passed as numbers.
    restore
        .mapped(QStringLiteral("omode"), QStringLiteral("sRestoreOmode"),
                {{"1", "1"},
                 {"2", "2"},
                 {"3", "3"},
                 {"4", "4"},
                 {"5", "5"},
                 {"6", "6"},
                 {"pp0", "\"pp0\""},
                 {"pp1", "\"pp1\""},
                 {"pp2", "\"pp2\""},
                 {"pp3", "\"pp3\""}})
        .number(QStringLiteral("speed"), QStringLiteral("sRestoreSpeed"))
        .number(QStringLiteral("mode"), QStringLiteral("sRestoreMode"))
        .number(QStringLiteral("thresh"), QStringLiteral("sRestoreThresh"))
        .number(QStringLiteral("cache"), QStringLiteral("sRestoreCache"));
    // Built in every case but checked and written only when changeRate is set, so a bad
    // sRestoreFrate does no harm while the rate is left alone.
    FilterLine changeFps = line(clip, QStringLiteral("ChangeFPS"));
    changeFps.numberArgument(QStringLiteral("sRestoreFrate"));
    const bool changeRate = !sixthMode && adjustRate;
    if (!accept(restore, QStringLiteral("srestore")) || (changeRate && !accept(changeFps, QStringLiteral("ChangeFPS"))))
        return false;

    m_pluginHandler.loadDll(script, noFolder, QStringLiteral("libfftw3f-3.dll"), false);
    load(script,
         {QStringLiteral("TIVTC.dll"), QStringLiteral("mt_masktools-26.dll"), QStringLiteral("RemoveGrainSSE2.dll"),
          QStringLiteral("Average.dll")},
         {QStringLiteral("Srestore.avsi")});
    // A progressive input has no fields to bob and no blend cycle to decimate.
    const bool bob = flag(QStringLiteral("sRestoreBob")) && !m_progressiveInput;
    const bool decimate = flag(QStringLiteral("sRestoreDecimate")) && !m_progressiveInput;
    addSetMTMode(script, QStringLiteral("2"));
    if (decimate)
        load(script, {QStringLiteral("decomb.dll")});
    const QString prefix = clipCallPrefix(clip);
    // Bob turns each field into a frame and so doubles the rate; it has to run before srestore,
    // which then works on the bobbed frames.
    if (bob)
        script.append(prefix + QStringLiteral("bob()"));
    appendLine(script, restore);
    if (changeRate)
        appendLine(script, changeFps);
    // Decimation comes last, on the result of srestore and any rate change. A cycle of 5 drops one
    // frame in five, so 30 fps becomes 24 fps. The YV12 conversion is written just before it and
    // only when it is used.
    if (decimate) {
        convertToYv12(script, clip);
        appendLine(script, prefix + QStringLiteral("decimate(cycle=5,quality=0)"));
    }
    return true;
}

// -------------------------------------------------------- frame-rate change

bool AvisynthFrameRateChange::addFrameRateChange(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("avsMotionAdjust")))
        return false;
    const QString interpolator = choice(QStringLiteral("avsMotionTyp"));
    if (interpolator == QLatin1String("SalFps3"))
        addSalFPS3(script, clip);
    else if (interpolator == QLatin1String("InterFrame"))
        addInterFrame(script, clip);
    // The writers return nothing, so this is true as soon as the function is switched on, even if
    // the line was refused, InterFrame was skipped or the interpolator's name is unknown.
    return true;
}

// Gives the core count as text, or a null string with the reason in refusal when the thread
// setting is no valid number. With 8 processors, a setting of 0 gives "16" when doubling is on and
// "8" when it is off; a setting of 6 gives "6" either way.
QString AvisynthFrameRateChange::interFrameCores(QString *refusal) const
{
    const int cpuCount = m_globalModel ? m_globalModel->getInt(QStringLiteral("cpuCount")) : 0;
    const int threads = m_filteringModel ? m_filteringModel->getInt(QStringLiteral("mtModeThreads")) : 0;
    if (threads == 0 && m_globalModel && m_globalModel->getBool(QStringLiteral("doubleMTAutoThreads")))
        return QString::number(2 * cpuCount);
    const QString configured = FilterLine::checkedNumber(m_filteringModel, QStringLiteral("mtModeThreads"), refusal);
    if (configured.isNull())
        return QString();
    return configured == QLatin1String("0") ? QString::number(cpuCount) : configured;
}

void AvisynthFrameRateChange::addInterFrame(QStringList &script, const QString &clip)
{
    QString refusal;
    const QString target =
        FilterLine::checkedNumber(m_filteringModel, QStringLiteral("interFrameFps"), &refusal);
    // The cores are only worked out when the target rate passed, so refusal still holds the reason
    // for the first value that failed.
    const QString cores = target.isNull() ? QString() : interFrameCores(&refusal);
    if (cores.isNull()) {
        refuse(QStringLiteral("InterFrame"), refusal);
        return;
    }
    const double targetRate = target.toDouble();
    // InterFrame takes the rate as two whole numbers. A fraction of "24000/1001" is split at the
    // slash into NewNum=24000 and NewDen=1001.
    const QString fraction = decimalToFraction(targetRate);
    FilterLine filter = line(clip, QStringLiteral("InterFrame"));
    if (flag(QStringLiteral("interFrameGpu")))
        filter.fixed(QStringLiteral("GPU"), QStringLiteral("true"));
    const QString preset = choice(QStringLiteral("interFramePreset"));
    // "Medium" is left to the filter's default, "Fast" is passed on, and any other text becomes
    // "Faster".
    if (preset != QLatin1String("Medium"))
        filter.fixed(QStringLiteral("Preset"),
                     preset == QLatin1String("Fast") ? QStringLiteral("\"Fast\"") : QStringLiteral("\"Faster\""));
    filter.fixed(QStringLiteral("NewNum"), fraction.section(QLatin1Char('/'), 0, 0))
        .fixed(QStringLiteral("NewDen"), fraction.section(QLatin1Char('/'), 1, 1));
    if (choice(QStringLiteral("interFrameInputType")) != QLatin1String("2D")) {
        filter.mapped(QStringLiteral("InputType"), QStringLiteral("interFrameInputType"),
                      {{"SBS", "\"SBS\""}, {"OU", "\"OU\""}, {"HSBS", "\"HSBS\""}, {"HOU", "\"HOU\""}});
    }
    const QString algorithm = choice(QStringLiteral("interFrameOAlg"));
    // "intelligent" writes nothing, "strong" writes 2, and any other text writes 23.
    if (algorithm != QLatin1String("intelligent"))
        filter.fixed(QStringLiteral("OverrideAlgo"),
                     algorithm == QLatin1String("strong") ? QStringLiteral("2") : QStringLiteral("23"));
    if (choice(QStringLiteral("interFrameOA")) != QLatin1String("0"))
        filter.number(QStringLiteral("OverrideArea"), QStringLiteral("interFrameOA"));
    filter.fixed(QStringLiteral("Cores"), cores);
    if (!accept(filter, QStringLiteral("InterFrame")))
        return;

    load(script, {QStringLiteral("svpflow1.dll"), QStringLiteral("svpflow2.dll")}, {QStringLiteral("InterFrame2.avsi")});
    addSetMTMode(script, QStringLiteral("2"));
    convertToYv12(script, clip);
    const double inputRate = m_filteringModel ? m_filteringModel->getDouble(QStringLiteral("inputFrameRate")) : 0;
    // Equal rates still get the filter; only a higher input rate, such as 50 fps against a target
    // of 25, leaves it out. The load, MT mode and conversion lines are already in the script at
    // this point, so just the InterFrame line is missing.
    if (inputRate > targetRate) {
        // InterFrame only adds frames.
        sendMessage(LOG, htmlBold(QObject::tr("InterFrame is not used: the input frame rate %1 fps is above the "
                                              "target frame rate %2 fps.")
                                      .arg(QString::number(inputRate), QString::number(targetRate))));
        return;
    }
    appendLine(script, filter);
}

void AvisynthFrameRateChange::addSalFPS3(QStringList &script, const QString &clip)
{
    QString refusal;
    const QString width = FilterLine::checkedNumber(m_filteringModel, QStringLiteral("inputWidth"), &refusal);
    // The height is read only after the width passed, so a null height stands for a failure of
    // either one, and refusal names the first.
    const QString height =
        width.isNull() ? QString() : FilterLine::checkedNumber(m_filteringModel, QStringLiteral("inputHeight"), &refusal);
    if (height.isNull()) {
        refuse(QStringLiteral("SalFPS3"), refusal);
        return;
    }
    FilterLine filter = line(clip, QStringLiteral("SalFPS3"));
    filter.number(QStringLiteral("FPS"), QStringLiteral("avsMotionSalFpsFps"))
        .number(QStringLiteral("mode"), QStringLiteral("avsMotionSalFpsMode"))
        .number(QStringLiteral("protection"), QStringLiteral("avsMotionSalFpsProt1"))
        .number(QStringLiteral("protection2"), QStringLiteral("avsMotionSalFpsProt2"))
        .number(QStringLiteral("iterate"), QStringLiteral("avsMotionSalFpsIter"))
        .number(QStringLiteral("reset"), QStringLiteral("avsMotionSalFpsReset"))
        .number(QStringLiteral("initialise"), QStringLiteral("avsMotionSalFpsInit"));
    if (!accept(filter, QStringLiteral("SalFPS3")))
        return;

    load(script, {QStringLiteral("Motion_12Dec05.dll"), QStringLiteral("mt_masktools-26.dll")},
         {QStringLiteral("SalFPS3.avs")});
    addSetMTMode(script, QStringLiteral("2"));
    // SalFPS3 works on sides that are multiples of 8.
    const int w = width.toInt();
    const int h = height.toInt();
    // One odd side is enough for padding. An input of 1920x1084 is resized to 1920x1088 before the
    // filter and back to 1920x1084 after it, while 1920x1080 gets neither line.
    const bool padded = w % 8 != 0 || h % 8 != 0;
    const QString prefix = clipCallPrefix(clip);
    if (padded) {
        // The picture is stretched to the larger size by repeating pixels, with no border added,
        // so the way back is a resize and not a crop.
        script.append(prefix + QStringLiteral("PointResize(%1,%2)").arg(roundUpTo8(w)).arg(roundUpTo8(h)));
    }
    appendLine(script, filter);
    // Must use the same condition as the resize above, so that later filters get the clip in the
    // size they expect.
    if (padded)
        script.append(prefix + QStringLiteral("PointResize(%1,%2)").arg(w).arg(h));
}

// -------------------------------------------------------------- frame number

bool AvisynthFrameRateChange::addFrameNumber(QStringList &script, const QString &clip)
{
    if (!flag(QStringLiteral("avsAddFrameNumber")))
        return false;
    addComment(script, QStringLiteral("adding frame number"));
    // The numbers follow the layout of a numeric keypad, as Subtitle expects: 7 to 9 for the top
    // row, 4 to 6 for the baseline and 1 to 3 for the bottom.
    QString align = mapChoice(choice(QStringLiteral("avsAddFrameNumberPosition")),
                              {{"top left", "7"},
                               {"top center", "8"},
                               {"top right", "9"},
                               {"baseline left", "4"},
                               {"baseline center", "5"},
                               {"baseline right", "6"},
                               {"bottom left", "1"},
                               {"bottom center", "2"},
                               {"bottom right", "3"}});
    // A position that is not in the table falls back to the top left, so the overlay is written
    // whatever the setting holds.
    if (align.isEmpty())
        align = QStringLiteral("7");
    // The overlay leaves the colour sampling as it is.
    script.append(clipCallPrefix(clip) + QStringLiteral("ScriptClip(\"Subtitle(string(current_frame),align=") + align +
                  QStringLiteral(")\")"));
    return true;
}
