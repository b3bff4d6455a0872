#include "avisynth/sections/AvisynthSubtitleHandler.h"

#include "avisynth/sections/AvisynthPluginHandler.h"
#include "core/model/VidraxModel.h"

AvisynthSubtitleHandler::AvisynthSubtitleHandler(const VidraxModel *subtitleModel, const VidraxModel *filteringModel,
                                                 AvisynthPluginHandler &pluginHandler)
    : m_subtitleModel(subtitleModel)
    , m_filteringModel(filteringModel)
    , m_pluginHandler(pluginHandler)
{
}

AvisynthSubtitleHandler::~AvisynthSubtitleHandler() = default;

void AvisynthSubtitleHandler::addSubtitles(bool, QStringList &, const QString &, const QString &)
{
}

QString AvisynthSubtitleHandler::srtStyleFor(const QString &, const QString &) const
{
    return QString();
}
