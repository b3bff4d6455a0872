/*
 * Appends one line per clip that drops every second field and weaves the rest, and clears the
 * colour sampling flag when it does.
 */
#include "avisynth/sections/AvisynthInterlacing.h"

#include "avisynth/ScriptLines.h"
#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/model/VidraxModel.h"

AvisynthInterlacing::AvisynthInterlacing(const VidraxModel *filteringModel, AvisynthPluginHandler &pluginHandler)
    : m_filteringModel(filteringModel)
    , m_pluginHandler(pluginHandler)
{
}

AvisynthInterlacing::~AvisynthInterlacing() = default;

bool AvisynthInterlacing::addReinterlacing(bool dualView, QStringList &script, const QString &clip)
{
    if (!dualView)
        return reinterlaceClip(script, clip);
    // Both clips of the dual view, always both.
    const bool source = reinterlaceClip(script, QStringLiteral("Source"));
    // Called in a statement of its own: inside the || below, a true result for Source would skip
    // SourceFiltered.
    const bool filtered = reinterlaceClip(script, QStringLiteral("SourceFiltered"));
    return source || filtered;
}

bool AvisynthInterlacing::reinterlaceClip(QStringList &script, const QString &clip)
{
    if (!m_filteringModel || !m_filteringModel->getBool(QStringLiteral("progressive2Interlaced")))
        return false;
    addComment(QStringLiteral("reinterlace"), script);
    // Fields 0 and 1 belong to the first frame, 2 and 3 to the second; keeping 0 and 3 of each
    // four turns 50 frames into 100 fields, then 50, then 25 frames. AssumeTFF has to come first,
    // as it decides which field is number 0.
    script.append(clipCallPrefix(clip)
                  + QStringLiteral("AssumeTFF().SeparateFields().SelectEvery(4, 0, 3).Weave()"));
    m_inputSamplingKept = false;
    return true;
}
