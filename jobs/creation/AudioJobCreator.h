#pragma once

#include "calls/records/JobElements.h"

#include <QObject>
#include <QString>
#include <QStringList>

class SelectionHelper;

// Turns the audio queue entries of one source into audio sub-jobs, reported
// through its signals like the other creators. The job creator makes it once
// and refreshes its values before every source.
class AudioJobCreator : public QObject
{
    Q_OBJECT
public:
    AudioJobCreator(QObject *parent, int subJobCounter, const QString &jobOutput, const QString &outputContainer,
                    int audioEntryCount);

    void setSelectionHelper(SelectionHelper *selectionHelper) { m_selectionHelper = selectionHelper; }
    void setSubJobCounter(int subJobCounter) { m_subJobCounter = subJobCounter; }
    void setJobOutput(const QString &jobOutput) { m_jobOutput = jobOutput; }
    void setOutputContainer(const QString &container) { m_outputContainer = container; }
    void setAudioEntryCount(int count) { m_audioEntryCount = count; }
    int subJobCounter() const { return m_subJobCounter; }
    QString jobOutput() const { return m_jobOutput; }
    QString outputContainer() const { return m_outputContainer; }
    int audioEntryCount() const { return m_audioEntryCount; }
    SelectionHelper *selectionHelper() const { return m_selectionHelper; }

    // The audio streams to mux. Audio conversion is not built yet: entries in
    // the queue are refused with an ERROR rather than silently left out.
    QStringList createJob(const MainModelJobElement &main, const MiscModelJobElement &misc,
                          const QString &audioQueue, const QString &tags, const QString &parentJobId,
                          const QString &tsMuxeRVersion);

signals:
    void newSubJobCounter(int subJobCounter);
    void newAdjustSizeJob(const QStringList &files, const QString &infos, const QString &length,
                          const QString &tempPath, const QString &outputPath, const QString &id);
    void newCreateJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newCleanUpJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                       const QString &id);
    void newRenameJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newCopyJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                    const QString &id);
    void newIndexingJob(const QString &commandLine, bool useBad, const QString &tempPath, const QString &outputPath,
                        const QString &id);
    void newAftenJob(const QString &commandLine, const QString &length, const QString &samplerate,
                     const QString &tempPath, const QString &outputPath, const QString &id);
    void newAudioJob(const QString &commandLine, const QString &length, const QString &samplerate,
                     const QString &tempPath, const QString &outputPath, const QString &id,
                     const QStringList &outputFiles = QStringList());

private:
    int m_subJobCounter = 0;
    QString m_jobOutput;
    QString m_outputContainer;
    int m_audioEntryCount = 0;
    SelectionHelper *m_selectionHelper = nullptr; // not owned
};
