#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// Turns the muxing call list of one source into the last sub-jobs of a job:
// files to write, muxing tool runs, and the files to delete, rename or copy
// afterwards. Every sub-job leaves as a signal; the job creator's slots,
// connected directly, turn each into a job record before the signal returns.
// Nothing here writes a file or starts a process.
class MuxAndCleanUpJobCreator : public QObject
{
    Q_OBJECT
public:
    MuxAndCleanUpJobCreator(QObject *parent, const QString &jobOutput, int subJobCounter);

    // False when the streams needed a muxer and it built no call (it has sent
    // its ERROR): the job would end without its output.
    bool createJob(const QStringList &videoStreamsToMux, QStringList audioStreamsToMux,
                   const QStringList &attachmentsToMux, const QString &chapters,
                   const QString &subtitleQueue, const QString &tagList, const QString &output,
                   const MiscModelJobElement &misc, double sourceDuration, bool m2tsThroughFFmpeg,
                   const QString &tsMuxerVersion, const QString &tempPath, const QString &outputPath,
                   const QString &parentJobId, const QStringList &subtitleFilesToDelete,
                   bool keepIntermediate, bool generateStructure, const QString &targetStructure);

    // The two steps of createJob on their own, for a call list or audio list
    // made elsewhere.
    // Renames (or, for the user's own files, copies) the audio files of an mp4
    // output so that none starts with a negative delay; returns the smallest
    // delay in milliseconds (0 when nothing was negative) and rewrites the list.
    int shiftNegativeAudioDelays(QStringList &audioStreamsToMux, const QString &tempPath,
                                 const QString &outputPath, const QString &parentJobId);
    void createMuxerAndCleanUpJobs(QStringList callList, const QString &tempPath,
                                   const QString &outputPath, const QString &parentJobId,
                                   const QStringList &subtitleFilesToDelete, bool keepIntermediate);

    int subJobCounter() const { return m_subJobCounter; }

    // "7" -> "07", "12" -> "12", "103" -> "103".
    static QString zeroPadTwoDigits(int number);

signals:
    void newMuxingJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newSubJobCounter(int subJobCounter);
    void newCreateJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newCleanUpJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                       const QString &id);
    void newCopyJob(const QString &from, const QString &to, const QString &tempPath,
                    const QString &outputPath, const QString &id);
    void newRenameJob(const QString &from, const QString &to, const QString &tempPath,
                      const QString &outputPath, const QString &id);

private:
    struct FileIds;

    QString newSubJobId(const QString &parentJobId);
    QString nextFileId(const QString &parentJobId) const;
    void addSubIds(QString &entry, FileIds &ids, const QString &parentJobId);
    void muxCallCleanUp(const QString &entry, bool keepIntermediate, const QString &tempPath,
                        const QString &outputPath, const QStringList &subtitleFilesToDelete,
                        const QString &parentJobId);

    QString m_jobOutput;
    int m_subJobCounter = 0;
};
