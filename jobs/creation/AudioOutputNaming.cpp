#include "jobs/creation/AudioJobCreator.h"

QString AudioJobCreator::generateAudioOutputName(const QStringList &, const MiscModelJobElement &, bool,
                                                 const QString &, bool)
{
    return QString();
}

void AudioJobCreator::renameAudioForRawOutput(const MiscModelJobElement &, const QString &, const QString &,
                                              const QString &, const QString &)
{
}

void AudioJobCreator::renameToOutputName(const QString &, const QString &, const QString &)
{
}

QString AudioJobCreator::reserveOutputName(const QString &path)
{
    return path;
}
