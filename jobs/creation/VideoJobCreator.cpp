#include "jobs/creation/VideoJobCreator.h"

#include "core/messaging/Messaging.h"

VideoJobCreator::VideoJobCreator(QObject *parent, int subJobCounter, const QString &currentInput,
                                 const QString &jobOutput, const QString &outputContainer)
    : QObject(parent),
      m_subJobCounter(subJobCounter),
      m_currentInput(currentInput),
      m_jobOutput(jobOutput),
      m_outputContainer(outputContainer)
{
    setObjectName(QStringLiteral("VideoJobCreator"));
}

VideoJobCreator::~VideoJobCreator() = default;

QString VideoJobCreator::subJobNumber(int number)
{
    return number < 10 ? QLatin1Char('0') + QString::number(number) : QString::number(number);
}

QString VideoJobCreator::newSubJobId(const QString &base)
{
    ++m_subJobCounter;
    const QString id = base + QLatin1Char('_') + subJobNumber(m_subJobCounter);
    emit newSubJobCounter(m_subJobCounter);
    return id;
}

QString VideoJobCreator::subJobId(const QString &base) const
{
    return base + QLatin1Char('_') + subJobNumber(m_subJobCounter);
}

void VideoJobCreator::createCleanUpJobs(const QStringList &files, const QString &tempPath,
                                        const QString &outputPath, const QString &parentJobId)
{
    for (const QString &file : files) {
        if (file.isEmpty())
            continue;
        emit newCleanUpJob(file, tempPath, outputPath, newSubJobId(parentJobId));
    }
}
