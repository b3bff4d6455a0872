#pragma once

#include "calls/records/JobElements.h"

#include <QObject>
#include <QString>
#include <QStringList>

class AvisynthFileGenerator;

// Turns the video call list of one source into the video sub-jobs of a job:
// extraction, script, index, size adjustment, one encoding sub-job per pass,
// renames and clean-ups. Every sub-job leaves as a signal; the job creator's
// slots, connected directly, append the job records in emission order.
//
// Sub-job ids are the parent job id, "_" and the two-digit number of the
// running sub-job counter, which the job creator continues through all the
// creators of a job.
class VideoJobCreator : public QObject
{
    Q_OBJECT
public:
    VideoJobCreator(QObject *parent, int subJobCounter, const QString &currentInput, const QString &jobOutput,
                    const QString &outputContainer);
    ~VideoJobCreator() override;

    // The job creator refreshes these before every source.
    void setSubJobCounter(int subJobCounter) { m_subJobCounter = subJobCounter; }
    void setCurrentInput(const QString &input) { m_currentInput = input; }
    void setJobOutput(const QString &output) { m_jobOutput = output; }
    void setOutputContainer(const QString &container) { m_outputContainer = container; }
    int subJobCounter() const { return m_subJobCounter; }
    QString currentInput() const { return m_currentInput; }
    QString jobOutput() const { return m_jobOutput; }
    QString outputContainer() const { return m_outputContainer; }

    // The stream list for muxing: the information entry ("INFOS" in field 0)
    // followed by the video stream files; empty when no video was produced.
    QStringList createJob(QStringList audioStreams, const QStringList &videoCalls, double &aspectRatio,
                          double &width, double &height, double &frameRate, double &lengthInSeconds,
                          MiscModelJobElement jobElement, QStringList &attachmentsToMux, const QString &tempPath,
                          const QString &outputPath, const QString &parentJobId, const QString &tagList,
                          const QString &subtitleQueue, bool keepIntermediate,
                          AvisynthFileGenerator *scriptGenerator);

    // Draws the next id: base + "_" + the two-digit number; emits newSubJobCounter.
    QString newSubJobId(const QString &base);
    // The most recently drawn id, without drawing.
    QString subJobId(const QString &base) const;
    // The two-digit form of a sub-job number: 7 gives "07", 12 "12", 103 "103".
    static QString subJobNumber(int number);
    void createCleanUpJobs(const QStringList &files, const QString &tempPath, const QString &outputPath,
                           const QString &parentJobId);

    // --- The flow of one source ---
    void createVideoJobs(QStringList &result, QStringList videoCalls, MiscModelJobElement jobElement,
                         const QStringList &streamFiles, const QString &tagList, const QString &tempPath,
                         const QString &outputPath, AvisynthFileGenerator *scriptGenerator,
                         const QString &subtitleQueue, bool keepIntermediate, const QString &parentJobId);
    void prepareCustomCalls(QStringList &videoCalls, const QString &first, const QStringList &streamFiles,
                            QStringList &fileList, const QString &tagList);
    void handleCovers(const QString &tagList, QStringList &fileList);
    QStringList createVideoEncodingJob(MiscModelJobElement jobElement, QStringList videoCalls,
                                       const QStringList &fileList, const QString &tempPath,
                                       const QString &outputPath, bool keepIntermediate,
                                       AvisynthFileGenerator *scriptGenerator, const QString &subtitleQueue,
                                       const QString &parentJobId);
    void cleanUpTempSubtitle(const QString &decoderCall, const QString &tempPath, const QString &outputPath,
                             bool keepIntermediate, const QString &parentJobId);
    void handlePassthroughCalls(MiscModelJobElement jobElement, QStringList &result, const QString &first,
                                QStringList videoCalls, const QStringList &streamFiles, const QString &tagList,
                                const QString &tempPath, const QString &outputPath,
                                AvisynthFileGenerator *scriptGenerator, const QString &subtitleQueue,
                                bool keepIntermediate, const QString &parentJobId);
    void splitVideoCalls(const QStringList &calls, QStringList &extractionCalls, QStringList &encodeCalls);
    void handlePassthroughReencodeCalls(MiscModelJobElement jobElement, QStringList &result,
                                        const QStringList &extractionCalls, const QStringList &encodeCalls,
                                        const QStringList &streamFiles, const QString &tagList,
                                        const QString &tempPath, const QString &outputPath,
                                        AvisynthFileGenerator *scriptGenerator, const QString &subtitleQueue,
                                        bool keepIntermediate, const QString &parentJobId);

    // --- Extraction and attachments ---
    QStringList createVideoExtractJob(const QStringList &calls, const QString &tempPath, const QString &outputPath,
                                      bool keepIntermediate, const QString &parentJobId);
    void createAttachmentExtractionJob(QStringList &attachmentsToMux, const MiscModelJobElement &jobElement,
                                       double lengthInSeconds, const QString &tempPath, const QString &outputPath,
                                       const QString &parentJobId);

    // Replaces the path from by to where the call names it: as a quoted
    // argument, or as a whole unquoted word (also after "id:" or "="), so a
    // path that merely begins like from stays as it is. False when the call
    // does not name it.
    static bool replacePathInCall(QString &call, const QString &from, const QString &to);

    // --- Encoder dispatch and the steps the encoders share ---
    void handleVideoJobs(const QStringList &videoCalls, const QString &tempPath, const QString &outputPath,
                         const QString &parentJobId, bool &xvid, bool vpx, QStringList &result,
                         const QStringList &infos, const QString &decoderCall, const QString &qpFilePath,
                         const QString &scriptFilePath, int count, bool keepIntermediate);
    void addIdToFileName(QString &name, const QString &id);
    // False (with an ERROR) when no usable name for the pass output can be
    // made; the source is then refused.
    bool adjustForSecondPass(QString &call, const QString &parentJobId, QString &secondPassId, QStringList &result,
                             QString &rename, QString &renamedTo);
    void adjustStatsFileName(QString &call, QString &stats, const QString &firstPassId);
    void setTimecodeFile(const QString &tempPath, const QString &outputPath, QStringList &result,
                         const QStringList &infos, const QString &parentJobId);
    void createAdjustSizeJob(const QStringList &fileList, const QStringList &infos, const QString &tempPath,
                             const QString &outputPath, const QString &parentJobId);
    // The step that reads the source's frame times into the job's timecode
    // file (path), with the request's window and shiftMs; false when the
    // source was refused.
    bool newFrameTimesStep(const QString &path, const QString &requestText, int shiftMs, const QStringList &infos,
                           const QString &tempPath, const QString &outputPath, const QString &parentJobId);
    // The path of the job's timecode file (written by setTimecodeFile).
    static QString timecodeFilePath(const QString &tempPath, const QString &parentJobId);
    // The content of the create step that writes file: the text itself, or,
    // where it is too bulky for a record, the marker and the data file
    // beside it that holds it. Empty (and the source refused) when the data
    // file can't be written.
    QString carriedContent(const QString &file, const QString &content);
    // Set when a step found the source unusable; the encode then gives no
    // stream list.
    void refuseSource() { m_sourceRefused = true; }
    bool sourceRefused() const { return m_sourceRefused; }

    // --- x264 ---
    void checkForQpFile(QString &qpFilePath, const QStringList &videoCalls, const QString &tempPath,
                        const QString &outputPath, const QString &parentJobId, bool xvid, int count);
    void handleX264QpFile(QString &qpFilePath, const QStringList &videoCalls, const QString &tempPath,
                          const QString &outputPath, const QString &parentJobId);
    void createX264Job(QString call, int count, const QStringList &infos, QStringList &result,
                       const QString &decoderCall, const QString &qpFilePath, QString &firstPassId,
                       QString &secondPassId, const QString &tempPath, const QString &outputPath,
                       bool keepIntermediate, const QString &parentJobId);
    void handleX264Timecodes(QString &call, const QStringList &infos, QStringList &result, const QString &tempPath,
                             const QString &outputPath, const QString &parentJobId);
    void createX264JobOutput(QString &call, int count, QString &secondPassId, QString &firstPassId,
                             const QStringList &infos, QStringList &result, bool &renameBack,
                             const QString &parentJobId, QString &plannedOutput, QString &taggedOutput,
                             QString &firstPassFile);
    void applyQpFile(const QString &qpFilePath, QString &call);
    QString createX264JobOpenCL(QString &call, const QString &tempPath, const QString &firstPassId,
                                const QString &secondPassId);
    void createX264JobStats(QString &call, QString &statsFile, const QString &firstPassId);
    QString adjustForX264Decoding(const QString &call, const QStringList &infos, const QString &decoderCall);
    void removeOptionWithValue(QString &text, const QString &option, const QString &endMark);
    void createX264JobCreate(const QString &call, const QString &fullCall, const QString &firstPassId,
                             const QString &secondPassId, const QString &length, const QString &outputPath,
                             const QString &tempPath, bool renameBack, const QString &taggedOutput,
                             const QString &plannedOutput, const QString &parentJobId, bool qpUsed,
                             const QString &qpFilePath, bool statsUsed, const QString &statsFile,
                             bool keepIntermediate);
    void cleanUpAfterSecondPass(const QString &call, bool statsUsed, const QString &statsFile, bool qpUsed,
                                const QString &qpFilePath, const QString &tempPath, const QString &outputPath,
                                const QString &parentJobId);
    void cleanUpAfterSinglePass(const QString &call, bool qpUsed, const QString &qpFilePath,
                                const QString &tempPath, const QString &outputPath, const QString &parentJobId);

    // --- Other encoders ---
    void createXvidJob(QString call, const QStringList &infos, QStringList &result, QString &firstPassId,
                       QString &secondPassId, const QString &tempPath, const QString &outputPath,
                       const QString &scriptFilePath, bool keepIntermediate, const QString &parentJobId);
    void createFFmpegVP8Job(QString call, const QStringList &infos, QStringList &result, const QString &decoderCall,
                            QString &firstPassId, QString &secondPassId, const QString &tempPath,
                            const QString &outputPath, bool keepIntermediate, const QString &parentJobId);
    void createVP8Job(QString call, const QStringList &infos, QStringList &result, const QString &decoderCall,
                      QString &firstPassId, QString &secondPassId, const QString &tempPath,
                      const QString &outputPath, bool keepIntermediate, const QString &parentJobId);
    QString adjustVpxencStatsFileName(QString &call, const QString &firstPassId);
    void createCudaJob(QString call, const QStringList &infos, QStringList &result, const QString &decoderCall,
                       const QString &tempPath, const QString &outputPath, const QString &parentJobId);
    void createProResJob(QString call, const QStringList &infos, QStringList &result, const QString &decoderCall,
                         const QString &tempPath, const QString &outputPath, const QString &parentJobId);
    void createDivX265Job(QString call, const QStringList &infos, QStringList &result, const QString &decoderCall,
                          const QString &tempPath, const QString &outputPath, const QString &parentJobId);
    void createX265Job(QString call, const QStringList &infos, QStringList &result, const QString &decoderCall,
                       const QString &tempPath, const QString &outputPath, const QString &parentJobId);
    void createKvazaarJob(QString call, const QStringList &infos, QStringList &result, const QString &decoderCall,
                          const QString &tempPath, const QString &outputPath, const QString &parentJobId);

    // --- Script job and subtitle burn-in ---
    // The three lists and the file are removed after the encode (style files,
    // subtitle files, cache files, then the clean-up file).
    void createScriptJob(MiscModelJobElement jobElement, QString &scriptFilePath, QString &scriptText,
                         QStringList &styleFiles, QStringList &subtitleFiles, QStringList &cacheFiles,
                         QString &cleanUpFile, const QStringList &videoCalls, const QStringList &infos,
                         const QString &inputFileName, const QString &tempPath, const QString &outputPath,
                         AvisynthFileGenerator *scriptGenerator, const QString &subtitleQueue,
                         const QString &parentJobId);
    void prepareScriptSubtitles(const QStringList &infos, QString &scriptText, const QString &inputFileName,
                                const QString &tempPath, const QString &outputPath, QStringList &subtitleFiles,
                                QStringList &styleFiles, const QString &subtitleQueue,
                                AvisynthFileGenerator *scriptGenerator, const QString &parentJobId);
    QString convertSrtToAss(const QString &srtText, const QStringList &subtitleFields, const QString &styleBlock);

signals:
    void newSubJobCounter(int subJobCounter);
    void newCreateJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newCleanUpJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                       const QString &id);
    void newExtractAttachmentJob(const QString &commandLine, const QString &length, const QString &tempPath,
                                 const QString &outputPath, const QString &id);
    void newAdjustSizeJob(const QStringList &files, const QString &infos, const QString &length,
                          const QString &tempPath, const QString &outputPath, const QString &id);
    void newCopyJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                    const QString &id);
    void newIndexingJob(const QString &commandLine, bool useBad, const QString &tempPath, const QString &outputPath,
                        const QString &id);
    void newVideoJob(const QString &commandLine, const QString &length, const QString &tempPath,
                     const QString &outputPath, const QString &id, const QString &output = QString());
    void newRenameJob(const QString &from, const QString &to, const QString &tempPath, const QString &outputPath,
                      const QString &id);
    void newTimecodeJob(const QString &commandLine, const QString &tempPath, const QString &outputPath,
                        const QString &id, const QString &length = QString());

private:
    // State of one extraction list, carried from entry to entry.
    struct ExtractionState {
        QStringList result;
        QStringList infos;
        QString length;
        QString metaFileId;
        bool mkvmergeSeen = false;
        QString infosEntry;
        QString tempPath;
        QString outputPath;
        bool keepIntermediate = false;
        QString parentJobId;
    };
    void handleExtractInfos(ExtractionState &state, const QString &entry);
    void assignMetaFileId(ExtractionState &state, QString &entry);
    void createVideoExtractHandleDummy(ExtractionState &state, const QString &entry);
    void createGenerateJob(ExtractionState &state, const QString &entry);
    void createDeleteJobs(ExtractionState &state, const QString &entry);
    void generateMKVAspWorkaround(ExtractionState &state, const QString &entry);
    void createVideoExtractHandleNormal(ExtractionState &state, const QString &entry);
    void redirectMkvextractInput(ExtractionState &state, QString &command);
    void createVideoExtractHandleTsMuxeR(ExtractionState &state, const QString &first, QString name);
    void createVideoExtractHandleRest(ExtractionState &state, const QStringList &outputs);
    void renameRawOutput(ExtractionState &state, const QString &file);

    int m_subJobCounter = 0;
    QString m_currentInput;
    QString m_jobOutput;
    QString m_outputContainer;
    bool m_sourceRefused = false;
    // The job's audio files (their names carry their delays), for the
    // video's lead-in in Matroska.
    QStringList m_audioStreams;
};
