#include "jobs/creation/AudioJobCreator.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"

AudioJobCreator::AudioJobCreator(QObject *parent, int subJobCounter, const QString &jobOutput,
                                 const QString &outputContainer, int audioEntryCount)
    : QObject(parent)
    , m_subJobCounter(subJobCounter)
    , m_jobOutput(jobOutput)
    , m_outputContainer(outputContainer)
    , m_audioEntryCount(audioEntryCount)
{
    setObjectName(QStringLiteral("AudioJobCreator"));
}

QStringList AudioJobCreator::createJob(const MainModelJobElement &, const MiscModelJobElement &,
                                       const QString &audioQueue, const QString &, const QString &parentJobId,
                                       const QString &)
{
    const QStringList entries = CommandText::splitOutsideQuotes(audioQueue, CommandText::listSeparator());
    int count = 0;
    for (const QString &entry : entries)
        count += entry.trimmed().isEmpty() ? 0 : 1;
    if (count > 0) {
        sendMessage(ERROR, MessageText(tr("No audio sub-jobs can be made yet; %1 audio entries of %2 are left out."))
                               .arg(QString::number(count), parentJobId));
    }
    return QStringList();
}
