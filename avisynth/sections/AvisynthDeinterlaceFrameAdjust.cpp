/*
 * Decides whether the script deinterlaces and writes the deinterlacing or field matching, restore,
 * frame-rate and frame-number steps through three section writers. The writers hold their own
 * copies of the run's state, so each writing call goes through run(), which hands them m_flags and
 * the stored colour sampling and takes the sampling state back. The steps record in m_flags
 * whether a deinterlacer or filter line was needed. Entry points that receive the input colour
 * sampling store it before they write; the frame-number step relies on the value stored last.
 */
#include "avisynth/sections/AvisynthDeinterlaceFrameAdjust.h"

#include "avisynth/ScriptLines.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"

namespace {

// The two clips of the dual view. AvisynthCropResize::addBorders spells the same names out for
// itself, so a change here has to be made there too.
const QString sourceClip = QStringLiteral("Source");
const QString filteredClip = QStringLiteral("SourceFiltered");

} // namespace

AvisynthDeinterlaceFrameAdjust::AvisynthDeinterlaceFrameAdjust(const VidraxModel *filteringModel,
                                                               const VidraxModel *globalModel,
                                                               AvisynthRunFlags &flags,
                                                               AvisynthPluginHandler &pluginHandler,
                                                               const QHash<QString, bool> &softTelecine)
    : m_filteringModel(filteringModel)
    , m_flags(flags)
    , m_pluginHandler(pluginHandler)
    , m_softTelecine(softTelecine)
    , m_deinterlacers(filteringModel, pluginHandler)
    , m_fieldMatching(filteringModel, pluginHandler)
    , m_frameRate(filteringModel, globalModel, pluginHandler)
{
}

AvisynthDeinterlaceFrameAdjust::~AvisynthDeinterlaceFrameAdjust() = default;

// Wraps one call of a writer. The state is copied in anew each time because another writer may
// have run in between: if one converts the clip, the next must not take the input sampling as
// kept. Only that flag is copied back; a change a writer makes to its other copies is not carried
// over. A writer called outside run() would work with the state of its last call.
template <typename Operation>
bool AvisynthDeinterlaceFrameAdjust::run(FilterSection &writer, Operation operation)
{
    writer.setMtDisabled(m_flags.mtDisabled);
    writer.setProgressiveInput(m_flags.progressiveInput);
    writer.setInputColorSampling(m_inputColorSampling);
    writer.setColorSamplingUnchanged(m_flags.inputSamplingKept);
    const bool result = operation();
    m_flags.inputSamplingKept = writer.colorSamplingUnchanged();
    return result;
}

// Without a model each switch reads as off, and text() gives a null string.
bool AvisynthDeinterlaceFrameAdjust::flag(const QString &key) const
{
    return m_filteringModel && m_filteringModel->getBool(key);
}

QString AvisynthDeinterlaceFrameAdjust::text(const QString &key) const
{
    return m_filteringModel ? m_filteringModel->getString(key) : QString();
}

// The rules apply in order: noDeinterlace beats everything, then the forced switch wins over scan
// type and output, and only then the automatic rule is asked. m_flags.deinterlaceNeeded is set
// only when the automatic rule applies; on the other paths it keeps its value, and
// addDeinterlacing later sets it from what was written.
bool AvisynthDeinterlaceFrameAdjust::checkDeinterlace(bool noDeinterlace, const QString &deinterlacer)
{
    sendMessage(PROCESSING, QStringLiteral(" checkDeinterlace"));
    sendMessage(PROCESSING, QStringLiteral("  noDeinterlace"), noDeinterlace);
    if (noDeinterlace) {
        sendMessage(PROCESSING, QStringLiteral("  -> deinterlace"), false);
        return false;
    }
    sendMessage(PROCESSING, QStringLiteral("  m_progressiveInput"), m_flags.progressiveInput);
    sendMessage(PROCESSING, QStringLiteral("  deinterlacer"), deinterlacer);
    const bool forced = flag(QStringLiteral("deinterlace"));
    sendMessage(PROCESSING, QStringLiteral("  forceDeinterlace"), forced);
    if (forced) {
        sendMessage(PROCESSING, QStringLiteral("  -> deinterlace: true"));
        return true;
    }
    const bool needs = flag(QStringLiteral("autoDeinterlace")) && !m_flags.progressiveInput
                       && !flag(QStringLiteral("outputInterlaced"));
    sendMessage(PROCESSING,
                QStringLiteral("  needs deinterlacing(autoDeinterlace && interlacedInput && !outputInterlaced)"), needs);
    bool result = false;
    if (needs) {
        // Deinterlacing outside the script (player, decoder) needs no script.
        result = deinterlacerNeedsAvisynth(deinterlacer);
        sendMessage(PROCESSING, QStringLiteral("  avisynth based deinterlacing(1)"), result);
        sendMessage(PROCESSING, QStringLiteral("  avisynth based deinterlacing(2)"), result);
        m_flags.deinterlaceNeeded = result;
    }
    sendMessage(PROCESSING, QStringLiteral(" -> deinterlace"), result);
    return result;
}

void AvisynthDeinterlaceFrameAdjust::addDeinterlacingOrFieldMatching(QStringList &script, bool deinterlace,
                                                                     bool dualView, bool useRestore,
                                                                     const QString &clip, const QString &inputFile,
                                                                     const QString &inputColorSampling)
{
    // Stored before either branch, because run() passes it to the writer.
    m_inputColorSampling = inputColorSampling;
    if (deinterlace)
        addDeinterlacing(script, inputFile, dualView, useRestore, clip);
    else
        addFieldMatching(script, clip, dualView);
}

void AvisynthDeinterlaceFrameAdjust::addDeinterlacing(QStringList &script, const QString &inputFile, bool dualView,
                                                      bool useRestore, const QString &clip)
{
    // The flag is assigned, not merged, so it replaces the value from checkDeinterlace: a
    // deinterlacer that was planned but wrote nothing resets it to false.
    if (!dualView) {
        m_flags.deinterlaceNeeded = deinterlaceClip(script, clip, inputFile);
        return;
    }
    const bool source = deinterlaceClip(script, sourceClip, inputFile);
    // With restore the filtered clip is made from the restored source later.
    m_flags.deinterlaceNeeded = useRestore ? source : deinterlaceClip(script, filteredClip, inputFile);
}

bool AvisynthDeinterlaceFrameAdjust::deinterlaceClip(QStringList &script, const QString &clip,
                                                     const QString &inputFile)
{
    // Goes on when deinterlacing is forced, or when it is automatic and the scan order is anything
    // but "progressive", an empty text included. Otherwise not even the comment is written.
    if (!flag(QStringLiteral("deinterlace"))
        && (!flag(QStringLiteral("autoDeinterlace")) || text(QStringLiteral("scanorder")) == QLatin1String("progressive")))
        return false;
    // The text comes first here, the other way round than in the filter sections' addComment.
    addComment(QStringLiteral("deinterlacing"), script);
    const QString deinterlacer = text(QStringLiteral("deinterlacer"));
    sendMessage(PROCESSING, QStringLiteral("deinterlacer"), deinterlacer);
    // The inverse telecine is tried whenever the first call returns false, which happens for a
    // name it does not know but also when a known deinterlacer's writer fails.
    return addAvisynthDeinterlacer(deinterlacer, script, clip)
           || addInverseTelecine(deinterlacer, script, clip, inputFile);
}

bool AvisynthDeinterlaceFrameAdjust::addAvisynthDeinterlacer(const QString &deinterlacer, QStringList &script,
                                                             const QString &clip)
{
    // The plugin loads are written before the writer is asked, so they stay in the script even if
    // it then returns false. The names are compared whole, including the "(Avisynth)" suffix. Both
    // Yadif choices share one writer, which gets the name to tell them apart.
    AvisynthDeinterlacers &writers = m_deinterlacers;
    if (deinterlacer == QLatin1String("QTGMC (Avisynth)")) {
        writers.loadQTGMCPlugins(script);
        return run(writers, [&] { return writers.addQTGMC(script, clip); });
    }
    if (deinterlacer == QLatin1String("Yadif (Avisynth)")
        || deinterlacer == QLatin1String("Yadif - custom (Avisynth)")) {
        writers.loadYadifPlugin(script);
        return run(writers, [&] { return writers.addYadif(script, clip, deinterlacer); });
    }
    if (deinterlacer == QLatin1String("Yadifmod (Avisynth)")) {
        writers.loadYadifmodPlugins(script);
        return run(writers, [&] { return writers.addYadifmod(script, clip); });
    }
    if (deinterlacer == QLatin1String("TDeint (Avisynth)")) {
        writers.loadTDeintPlugins(script);
        return run(writers, [&] { return writers.addTDeint(script, clip); });
    }
    return false;
}

void AvisynthDeinterlaceFrameAdjust::addRestoreStep(QStringList &script, bool dualView, bool useRestore,
                                                    const QString &clip, const QString &inputColorSampling)
{
    m_inputColorSampling = inputColorSampling;
    if (!dualView) {
        // The call must stand left of the ||. The other way round, a filterNeeded already set by
        // an earlier step would end the expression, and the restore lines would never be written.
        m_flags.filterNeeded = addRestore(script, clip) || m_flags.filterNeeded;
        return;
    }
    if (useRestore) {
        // The filtered clip starts from the restored source.
        m_flags.filterNeeded = addRestore(script, sourceClip) || m_flags.filterNeeded;
        // The copy has to follow the restore lines, or the filtered clip would start from the
        // unrestored source. It is skipped when the same assignment already ends the script.
        const QString copy = filteredClip + QStringLiteral(" = ") + sourceClip;
        if (script.isEmpty() || script.last() != copy)
            script.append(copy);
        return;
    }
    m_flags.filterNeeded = addRestore(script, filteredClip) || m_flags.filterNeeded;
    // Only the filtered clip decides about filterNeeded; the result for the source is dropped.
    addRestore(script, sourceClip);
}

void AvisynthDeinterlaceFrameAdjust::addFrameNumberStep(bool dualView, QStringList &script, const QString &clip)
{
    // In the dual view only the filtered picture carries the number.
    m_flags.filterNeeded = addFrameNumber(script, dualView ? filteredClip : clip) || m_flags.filterNeeded;
}

// ---- the field-matching, restore and frame-rate writers

bool AvisynthDeinterlaceFrameAdjust::addInverseTelecine(const QString &deinterlacer, QStringList &script,
                                                        const QString &clip, const QString &inputFile)
{
    // DGSource gives the film frames of a soft-telecined input itself.
    const bool softTelecinedByDGSource = m_flags.useDGDecodeNV && m_softTelecine.value(inputFile, false);
    // A file missing from m_softTelecine counts as not soft-telecined, so inputFile must be
    // spelled as the table's key.
    return run(m_fieldMatching, [&] {
        return m_fieldMatching.addInverseTelecine(deinterlacer, script, clip, softTelecinedByDGSource);
    });
}

// Only raises deinterlaceNeeded and never clears it, unlike addDeinterlacing, which overwrites it.
void AvisynthDeinterlaceFrameAdjust::addFieldMatching(QStringList &script, const QString &clip, bool dualView)
{
    // Each clip of the dual view is field-matched, with or without restore.
    if (run(m_fieldMatching, [&] { return m_fieldMatching.addFieldMatching(script, clip, dualView); }))
        m_flags.deinterlaceNeeded = true;
}

bool AvisynthDeinterlaceFrameAdjust::addRestore(QStringList &script, const QString &clip)
{
    return run(m_frameRate, [&] { return m_frameRate.addRestore(script, clip); });
}

// Leaves filterNeeded alone, unlike the restore and frame-number steps: the result is only
// returned, and the caller has to act on it.
bool AvisynthDeinterlaceFrameAdjust::addFrameRateChange(QStringList &script, const QString &clip,
                                                        const QString &inputColorSampling)
{
    m_inputColorSampling = inputColorSampling;
    return run(m_frameRate, [&] { return m_frameRate.addFrameRateChange(script, clip); });
}

bool AvisynthDeinterlaceFrameAdjust::addFrameNumber(QStringList &script, const QString &clip)
{
    return run(m_frameRate, [&] { return m_frameRate.addFrameNumber(script, clip); });
}
