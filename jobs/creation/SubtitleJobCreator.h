#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// Prepares the subtitles of one source: completes the queue entries with the
// output video's facts, emits one subtitle sub-job per conversion the output
// container needs, collects the files the muxing step deletes afterwards and
// points the video calls at converted files.
//
// A subtitle the program extracted from the input while analysing it is
// deleted by the clean-up of the job that muxed it, while the input's queue
// still names it: a later job of the input extracts it again, in a subtitle
// sub-job ahead of every other sub-job that reads it.
class SubtitleJobCreator : public QObject
{
    Q_OBJECT
public:
    SubtitleJobCreator(QObject *parent, const QString &jobOutput, int subJobCounter);

    // The job creator reuses one object and refreshes both before each source.
    void setJobOutput(const QString &jobOutput) { m_jobOutput = jobOutput; }
    void setSubJobCounter(int subJobCounter) { m_subJobCounter = subJobCounter; }
    int subJobCounter() const { return m_subJobCounter; }

    void createJob(const MiscModelJobElement &misc, QStringList &videoCalls, const QString &output,
                   QStringList &subtitleFilesToDelete, QString &subtitleQueue, double &frameRate,
                   const QString &tempPath, const QString &outputPath, const QString &parentJobId,
                   QStringList &subtitleFiles);

    // The queue without the entries the output's container can't hold.
    static QString withoutStreamsOtherContainersCantHold(const QString &subtitleQueue, const QString &output);

signals:
    void newSubJobCounter(int subJobCounter);
    void newSubtitleJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                        const QString &id);

private:
    QString newSubJobId(const QString &parentJobId);
    void createExtractionCalls(const QString &subtitleQueue, const QString &tempPath, const QString &outputPath,
                               const QString &parentJobId);
    void selectCurrentSubtitles(const MiscModelJobElement &misc, const QString &info,
                                QString &subtitleQueue, QStringList &subtitleFiles);
    void createSubtitleCalls(const MiscModelJobElement &misc, const QString &output,
                             QStringList &subtitleFilesToDelete,
                             QString &subtitleQueue, double frameRate, const QString &tempPath,
                             const QString &outputPath, const QString &parentJobId,
                             QStringList &replacements);

    QString m_jobOutput;
    int m_subJobCounter = 0;
};
