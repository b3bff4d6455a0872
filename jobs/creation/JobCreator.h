#pragma once

#include "calls/records/JobElements.h"
#include "jobs/creation/VideoCallHandler.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTime>

class AudioJobCreator;
class AvisynthFileGenerator;
class JobOptimizer;
class MuxAndCleanUpJobCreator;
class SelectionHelper;
class SubtitleJobCreator;
class VideoJobCreator;
struct VideoCallContext;

// Turns one source of a queue request into the ordered sub-job records of one
// parent job. The creators (audio, subtitle, video, muxing/clean-up) run in
// that order and report every sub-job through a signal; the slots below turn
// each into a record text and append it to jobRecords, so the records keep
// the creators' order. Each finished record leaves through newJob.
class StreamNode;

class JobCreator : public QObject
{
    Q_OBJECT
public:
    explicit JobCreator(QObject *parent = nullptr);
    ~JobCreator() override;

    void setSelectionHelper(SelectionHelper *selectionHelper);

    // One source: context of the source, the call table of the request (key
    // "Source_" + n), all inputs of the request joined by " :*: ". True when
    // the source's records went out through newJob.
    bool createJobs(const VideoCallContext &context, const VideoCallTable &videoCalls, const QString &inputs,
                    bool tsMuxeRCantBeUsed, const QString &tsMuxeRVersion);

    // The thumbnail record, appended last; its folders come from misc.
    void newThumbnailGenerationJob(double width, double height, double par, double length, double fps,
                                   MiscModelJobElement misc, const QString &id);

    // The parent id of a source: hh_mm_ss and hundredths of a second, the
    // source title text and the source index.
    static QString parentJobId(const QTime &time, const QString &sourceTitle, int sourceIndex);
    // The codec, as ffprobe names it, the audio chain makes of an entry of
    // the audio queue (split); empty where the entry does not tell.
    static QString promisedSoundCodec(const QStringList &entry);

    // State of the current source (for the creators' slots and for tests).
    QString jobOutput() const { return m_jobOutput; }
    QString jobContainer() const { return m_jobContainer; }
    QString jobInput() const { return m_jobInput; }
    int subJobCounter() const { return m_subJobCounter; }
    QStringList jobRecords() const { return m_jobRecords; }

signals:
    void newJob(const QString &newjob);
    // The identity of the source's input as the job was made from its
    // analysis (AnalysedInputs text), sent before its records.
    void analysedInputs(const QString &parentId, const QString &identities);

public slots:
    void newSubJobCounter(int subJobCounter);
    void newVideoJob(const QString &commandLine, const QString &length, const QString &tempPath,
                     const QString &outputPath, const QString &id, const QString &output = QString());
    void newExtractAttachmentJob(const QString &commandLine, const QString &length, const QString &tempPath,
                                 const QString &outputPath, const QString &id);
    void newAdjustSizeJob(const QStringList &files, const QString &infos, const QString &length,
                          const QString &tempPath, const QString &outputPath, const QString &id);
    void newIndexingJob(const QString &commandLine, bool useBad, const QString &tempPath, const QString &outputPath,
                        const QString &id);
    void newCreateJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newCleanUpJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                       const QString &id);
    void newRenameJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newCopyJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                    const QString &id);
    void newMuxingJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newSubtitleJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                        const QString &id);
    void newAftenJob(const QString &commandLine, const QString &length, const QString &samplerate,
                     const QString &tempPath, const QString &outputPath, const QString &id);
    void newAudioJob(const QString &commandLine, const QString &length, const QString &samplerate,
                     const QString &tempPath, const QString &outputPath, const QString &id,
                     const QStringList &outputFiles = QStringList());
    void newSplitJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                     const QString &id);
    // length: the source's, for the reader's progress.
    void newTimecodeJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                        const QString &id, const QString &length = QString());

private:
    bool setJobOutput(const QStringList &outputs, int sourceIndex, bool itunesCompatible);
    void setJobInput(const QStringList &inputs, int sourceIndex, const QStringList &sourceCalls, bool bluray);
    QString chaptersForSource(const QString &chapters, const MainModelJobElement &main) const;
    QString subtitleQueueForSource(const QString &subtitleQueue, const MainModelJobElement &main) const;
    QString audioQueueForSource(const QString &audioQueue, int inputCount) const;
    // The audio queue without the streams of another program than the
    // video's (a broadcast stream of several); what the result leaves out
    // of the job's input (those streams and every further video stream) is
    // said once, naming each.
    QString withoutOtherPrograms(const QString &audioQueue, const StreamNode *videoStream) const;
    // The entries of subtitle files the program itself extracted (and still
    // unchanged) marked to be deleted after muxing; files receives those
    // files, which the job claims. A gone file the job extracts again is
    // marked as well, but it is the job's own and not listed.
    static QString withProgramFilesDeletedAfterMuxing(const QString &subtitleQueue, QStringList *files);
    void createJobsForSource(MainModelJobElement main, QStringList sourceCalls, MiscModelJobElement misc,
                             const QString &audioQueue, QString subtitleQueue, const QString &chapters,
                             const QString &tags, AvisynthFileGenerator *scriptGenerator, const QString &parentId,
                             bool tsMuxeRCantBeUsed, const QString &tsMuxeRVersion);
    static QString outputFolderFor(const QString &jobOutput, bool generateStructure);
    void prepareAudioJobCreator();
    void prepareSubtitleJobCreator();
    void prepareVideoJobCreator();
    void prepareMuxAndCleanUpJobCreator();
    void emitJobs();
    // The muxing records made from firstRecord on carry what the job was to
    // make (the streams it carries, the delays it asks of its sound), for
    // the result's check; muxerAddition: the user's own options to the
    // muxer.
    void noteExpectations(const MainModelJobElement &main, const QString &audioQueue, int firstRecord,
                          const QString &chapters = QString(), const QStringList &sourceCalls = QStringList(),
                          bool addChapterTime = false, const QString &muxerAddition = QString());
    void appendRecord(const QString &record);
    // A film in linked parts: the step that joins its parts, first of the
    // source's; false where its call can't be made.
    bool addJoinOfLinkedParts(const QString &tempFolder, const QString &outputFolder, const QString &parentId);
    // Every later step reads the joined film where it would read the first
    // part, and its clean-up follows; false (said) where a step would still
    // read the first part alone.
    bool readJoinedParts(bool keepIntermediate, const QString &tempFolder, const QString &outputFolder,
                         const QString &parentId);

    QString m_jobOutput;
    QString m_jobContainer;
    int m_subJobCounter = 0;
    int m_audioEntryCount = 0;
    QStringList m_jobRecords;
    QString m_jobInput;
    QStringList m_linkedParts; // the parts that follow the input's, where its film is split into linked parts
    QString m_joinedParts;     // the file the join step writes
    bool m_recordRefused = false; // a record of the current source could not be written
    AudioJobCreator *m_audioJobCreator = nullptr;
    JobOptimizer *m_optimizer = nullptr;
    VideoJobCreator *m_videoJobCreator = nullptr;
    SubtitleJobCreator *m_subtitleJobCreator = nullptr;
    MuxAndCleanUpJobCreator *m_muxAndCleanUpJobCreator = nullptr;
    SelectionHelper *m_selectionHelper = nullptr; // not owned
};
