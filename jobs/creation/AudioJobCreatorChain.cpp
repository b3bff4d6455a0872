#include "jobs/creation/AudioJobCreator.h"

QString AudioJobCreator::createAudioJobForFile(const MainModelJobElement &, QStringList &,
                                               const MiscModelJobElement &, bool &, const QString &,
                                               const QString &)
{
    return QString();
}

QString AudioJobCreator::extractAudio(bool, bool, bool, bool, bool, bool, bool, bool, bool,
                                      const MainModelJobElement &, QStringList &, const QString &,
                                      MiscModelJobElement, bool &, const QString &, const QString &)
{
    return QString();
}

void AudioJobCreator::extractionHelper(const MainModelJobElement &, const MiscModelJobElement &, QStringList &,
                                       QString &, const QString &, const QString &, bool &, const QString &)
{
}

QString AudioJobCreator::createAudioJobRawTo(const MainModelJobElement &, QStringList &, bool,
                                             const MiscModelJobElement &, bool &, const QString &)
{
    return QString();
}

QString AudioJobCreator::passthroughRawAudio(const MainModelJobElement &, const MiscModelJobElement &, QString &,
                                             bool, QStringList &, bool &, const QString &, const QString &,
                                             const QString &, const QString &, const QString &)
{
    return QString();
}

QString AudioJobCreator::createRawToTargetFormat(const MainModelJobElement &, QStringList &, bool,
                                                 const MiscModelJobElement &, bool &, const QString &, QString &,
                                                 const QString &, const QString &, bool, const QString &)
{
    return QString();
}

void AudioJobCreator::addMiscAudioAdditions(const QStringList &, QString &)
{
}
