#pragma once

#include "calls/records/JobElements.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class SelectionHelper;

// True when the format name holds (any case) "pcm", "alac", "ulaw",
// "binkdctaud", "cook" or "wav": streams the builders treat as plain PCM.
bool isPcmLikeFormat(const QString &format);
// True when the format name holds (any case) "alac".
bool isAlacFormat(const QString &format);

// Turns the audio queue entries of one source into audio sub-jobs: for each
// entry it decides how the stream leaves its container, whether its delay is
// cut, how it is decoded, whether sox processes it and which encoder makes the
// target, and reports every step as a sub-job through its signals. The job
// creator makes it once and refreshes its values before every source.
//
// An entry is handled as its list of positions (AudioQueueEntry.h), passed
// by reference down the chain: an extraction or delay cut replaces the input
// (position 0) and the delay (position 11) so later steps see the change.
// cutApplied is one flag per entry: every step that applies the job's cut or
// chapter range checks it first and sets it, so the range is applied once.
//
// The builders are public so that each can be checked on its own; the job
// creator only calls createJob.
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

    // ---- queue, sub-job ids, tags -------------------------------------------------

    // The audio streams to mux, one per entry that yields a stream, in queue
    // order; each may be followed by " ### " and its tag line.
    QStringList createJob(const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                          const QString &audioQueue, const QString &taggingList, const QString &parentJobId,
                          const QString &tsMuxeRVersion);
    QStringList createAudioJobs(const MainModelJobElement &mainElement, const QString &audioQueue,
                                const MiscModelJobElement &miscElement, const QString &taggingList,
                                const QString &parentJobId, const QString &tsMuxeRVersion);
    // The stream text of one entry, "" when none (a short entry is refused).
    QString createAudioJob(const MainModelJobElement &mainElement, const QString &entry,
                           const MiscModelJobElement &miscElement, const QString &parentJobId,
                           const QString &tsMuxeRVersion);
    QString selectTags(const QString &streamText, const QStringList &streamTags, const QString &title);
    // Takes the next sub-job number: base + "_" + number (two digits at least).
    QString subJobId(const QString &base);
    // base + the current number, two digits at least; takes no number.
    QString appendCurrentSubJobNumber(const QString &base) const;

    // Reduces a value from the media file (language, ids, titles) to a part
    // that can stand in a file name: only A-Z, a-z, 0-9 and "-" are kept.
    static QString safeNamePart(const QString &value);

    // The encoding mode of a pass-through entry (position 4), as the audio
    // area writes it.
    static QString passthroughText();
    // Where intermediate files go: defaultTempPath, or outputDir when
    // intermediate files are kept. The output folder is outputDir.
    static QString workingFolder(const MiscModelJobElement &miscElement);
    static QString outputFolder(const MiscModelJobElement &miscElement);

    // ---- per-entry handling chain ----------------------------------------------------

    QString createAudioJobForFile(const MainModelJobElement &mainElement, QStringList &entry,
                                  const MiscModelJobElement &miscElement, bool &cutApplied,
                                  const QString &parentJobId, const QString &tsMuxeRVersion);
    QString extractAudio(bool mpls, bool decodeToPCMNeeded, bool chapter, bool cut, bool needsFFmpeg,
                         bool mkvextract, bool transportstream, bool matroskaCut, bool useMP4Box,
                         const MainModelJobElement &mainElement, QStringList &entry, const QString &input,
                         MiscModelJobElement miscElement, bool &cutApplied, const QString &parentJobId,
                         const QString &tsMuxeRVersion);
    void extractionHelper(const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                          QStringList &entry, QString &output, const QString &workingFolder,
                          const QString &outputFolder, bool &cutApplied, const QString &parentJobId);
    QString createAudioJobRawTo(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                                const MiscModelJobElement &miscElement, bool &cutApplied,
                                const QString &parentJobId);
    QString passthroughRawAudio(const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                                QString &input, bool useDelayCut, QStringList &entry, bool &inputIsIntermediate,
                                const QString &workingFolder, const QString &outputFolder,
                                const QString &parentJobId, const QString &outputDelay, const QString &name);
    QString createRawToTargetFormat(const MainModelJobElement &mainElement, QStringList &entry,
                                    bool inputIsIntermediate, const MiscModelJobElement &miscElement,
                                    bool &cutApplied, const QString &parentJobId, QString &input,
                                    const QString &workingFolder, const QString &outputFolder, bool useDelayCut,
                                    const QString &name);
    // Puts the track-flag markers ("HE-AAC:", "DEFAULT:", "KEEPHEAD:",
    // "FORCED:") in front of the unquoted output.
    static void addMiscAudioAdditions(const QStringList &entry, QString &output);

    // ---- output naming --------------------------------------------------------------------

    QString generateAudioOutputName(const QStringList &entry, const MiscModelJobElement &miscElement,
                                    bool extraction, const QString &parentJobId, bool finalEncoder);
    void renameAudioForRawOutput(const MiscModelJobElement &miscElement, const QString &producedFile,
                                 const QString &workingFolder, const QString &outputFolder,
                                 const QString &parentJobId);
    void renameToOutputName(const QString &producedFile, const QString &folder, const QString &parentJobId);
    // A final name no other stream of this job uses: "_new" goes in front of
    // the last "." while the name exists on disk or is already reserved.
    QString reserveOutputName(const QString &path);

    // ---- delay cutting ------------------------------------------------------------------------

    bool checkUseDelayCut(const QStringList &entry, const MiscModelJobElement &miscElement);
    // A re-encoded MP3 or AC-3 stream starts with silence its encoder puts in
    // front of the sound, noted nowhere in the file (MP3 is written without
    // the Xing/LAME frame, whose note only some demuxers read): lame's 576
    // samples plus the decoder's 529, or an AC-3 encoder's 256. The entry's
    // delay takes that silence off, so the sound starts where the input's
    // did. AAC encoders' priming is taken off where the entry is made.
    static void compensateEncoderDelay(QStringList &entry);
    void createDelayCutJob(QStringList &entry, bool &deleteInput, QString &input,
                           const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                           const QString &parentJobId);
    void setDelayCutOutput(QString &output, const QStringList &entry, QStringList &call,
                           const MiscModelJobElement &miscElement, const QString &parentJobId, double version,
                           bool inputIsWav, bool cutDelay);
    void emitDelayCutJobs(QStringList &entry, QString &output, double version, const QStringList &call,
                          bool deleteInput, const QString &delaycutInput, const MiscModelJobElement &miscElement,
                          const QString &parentJobId);

    // ---- decoding over named pipes ---------------------------------------------------------

    QString MPlayerToRawDecode(const QStringList &entry);
    QString rawDecodeCall(bool useMplayer, const QStringList &entry, const MainModelJobElement &mainElement,
                          const MiscModelJobElement &miscElement, bool wavHeader, bool soxFormat,
                          bool &cutApplied);
    void ffmpegTo(const MainModelJobElement &mainElement, QStringList &entry, const QString &input, QString &output,
                  const QString &workingFolder, const QString &outputFolder, bool inputIsIntermediate,
                  const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    bool ffmpegToSoxManipulation(const QString &downmix, const QStringList &entry, QString &channels,
                                 const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                                 bool &cutApplied, const QString &parentJobId, QStringList &arguments,
                                 const QString &outputFolder, const QString &workingFolder,
                                 bool inputIsIntermediate, const QString &length, const QString &input,
                                 QString &output);
    void addFfmpegCodecOptions(const MiscModelJobElement &miscElement, const QStringList &entry,
                               QStringList &arguments, const QString &channels);

    // ---- sox processing ---------------------------------------------------------------------

    bool needsSoxManipulation(const QStringList &entry);
    QString soxManipulation(const MainModelJobElement &mainElement, const QStringList &entry, bool soxOutput,
                            const MiscModelJobElement &miscElement, bool &cutApplied);
    void createRawToXfromSox(const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                             const QStringList &entry, bool &cutApplied, QString &call);
    void appendDecodeAndSoxCall(QStringList &arguments, bool &cutApplied, const QStringList &entry,
                                const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                                bool useMplayer);
    void appendSoxCallIfNeeded(const MainModelJobElement &mainElement, bool soxNeeded, const QStringList &entry,
                               const MiscModelJobElement &miscElement, bool &cutApplied, QStringList &arguments);
    void createSoxWavOutputJob(bool littleEndian, int bits, const QString &channels, const QString &length,
                               const QString &wavType, const QString &outputFolder, const QString &workingFolder,
                               const QString &soxCall, const QString &targetSampleRate, bool inputIsIntermediate,
                               const MiscModelJobElement &miscElement, const QString &parentJobId,
                               const QString &input, QString &output, const QString &jobOutputFile);

    // ---- encoders reading standard input ---------------------------------------------------
    // All take (mainElement, entry, inputIsIntermediate, miscElement,
    // cutApplied, parentJobId) and return the stream text.

    QString createRawToAften(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                             const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createRawToDcaenc(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                              const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createRawToOggEnc(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                              const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createRawToFlacCL(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                              const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    void aftenDynamicRangeOption(const QString &profileName, QStringList &arguments);
    void addDcaencOptions(const QStringList &entry, QString &call);

    // "NOTHING" when no AAC encoder applies; the caller then falls back to ffmpeg.
    QString createAudioJobRawToAac(const QString &encoder, const MainModelJobElement &mainElement,
                                   QStringList &entry, bool inputIsIntermediate,
                                   const MiscModelJobElement &miscElement, bool &cutApplied,
                                   const QString &parentJobId);
    QString createRawToFhgAac(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                              const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createRawToQaac(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                            const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createRawToFdkaac(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                              const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createRawToFaac(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                            const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createRawToNero(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                            const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);

    QString createRawToLame(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                            const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createRawToOpusenc(const MainModelJobElement &mainElement, QStringList &entry, bool inputIsIntermediate,
                               const MiscModelJobElement &miscElement, bool &cutApplied,
                               const QString &parentJobId);

    // ---- ffmpeg encoding ----------------------------------------------------------------------

    QString createFFmpegAudioEncodingJob(const MainModelJobElement &mainElement, QStringList &entry,
                                         const MiscModelJobElement &miscElement, bool &cutApplied,
                                         const QString &parentJobId, const QString &tsMuxeRVersion);
    void addFfmpegEncodingOptions(const MiscModelJobElement &miscElement, const QString &targetFormat,
                                  const QStringList &entry, QStringList &arguments, QString &output);

    // ---- extraction with ffmpeg ------------------------------------------------------------

    QString extractAudioWithFFmpeg(const MainModelJobElement &mainElement, QStringList &entry,
                                   const MiscModelJobElement &miscElement, bool &cutApplied,
                                   const QString &parentJobId, const QString &tsMuxeRVersion);
    bool isDecodeToWavNeeded(const QStringList &entry, const MiscModelJobElement &miscElement);
    void fffmpegFixPositivDelaysOnExtract(QStringList &entry, const MiscModelJobElement &miscElement,
                                          QString &output, QStringList &call, const QString &format,
                                          const QString &parentJobId);
    QString ffmpegAddSilence(int channels, const QString &delay, const QString &sampleRate, const QString &bitrate,
                             bool isMp3, bool isAc3, bool isVorbis);
    QString continueAfterFFmpegExtraction(QString &input, QStringList &entry, bool passthrough,
                                          const QString &format, const QString &output,
                                          const MainModelJobElement &mainElement,
                                          const MiscModelJobElement &miscElement, bool &cutApplied,
                                          const QString &workingFolder, const QString &outputFolder,
                                          const QString &parentJobId, const QString &tsMuxeRVersion);

    // ---- extraction with tsMuxeR -----------------------------------------------------------

    // Empty when this route declines; the caller then chooses another extractor.
    QString extractTransportStreamAudio(const MainModelJobElement &mainElement,
                                        const MiscModelJobElement &miscElement, QStringList &entry,
                                        bool &cutApplied, const QString &parentJobId, bool chapterSelected,
                                        bool cutSelected, bool noTsMuxeR, bool forceFFmpeg, bool targetIsPcm,
                                        const QString &tsMuxeRVersion);
    QString extractAudioWithTsMuxer(const MainModelJobElement &mainElement, QStringList &entry,
                                    const MiscModelJobElement &miscElement, bool extractCore, bool &cutApplied,
                                    bool deleteInput, const QString &parentJobId, const QString &tsMuxeRVersion);
    bool playlistNameTooLong(const QStringList &entry, const QString &tsMuxeRVersion);
    QString buildMetaData(const MainModelJobElement &mainElement, QStringList &entry,
                          const MiscModelJobElement &miscElement, QString &workingFolder, bool isPlaylist,
                          QString &input, QString &predictedBaseName, bool extractCore, bool &rawInput,
                          const QString &trackId, QString &format, const QString &outputFolder, QString &delay,
                          bool useDelayCut, const QString &parentJobId, const QString &tsMuxeRVersion);
    // Appends the track line of the meta text.
    void buildMetaDataAudio(QString &metaText, QStringList &entry, const QString &input, bool isPlaylist,
                            QString &predictedBaseName, bool extractCore, bool &rawInput, const QString &trackId,
                            QString &format, QString &delay, bool useDelayCut, const QString &tsMuxeRVersion);
    QString tsMuxeRSelection(const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                             double lengthSeconds);
    QString predictTsMuxerOutput(const QStringList &entry, const QString &metaFilePath, const QString &metaText,
                                 const QString &workingFolder, const QString &parentJobId, bool isPlaylist,
                                 const QString &predictedBaseName, bool rawInput, const QString &trackId,
                                 const QString &format);
    QString renameTsMuxerOutput(const QString &predictedPath, const QString &delay, bool useDelayCut,
                                QStringList &entry, const QString &parentJobId, const QString &workingFolder,
                                const QString &outputFolder, bool &cutApplied,
                                const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement);

    // ---- Matroska tools ---------------------------------------------------------------------

    QString extractAudioWithMkvextract(const MainModelJobElement &mainElement, QStringList &entry,
                                       const MiscModelJobElement &miscElement, bool &cutApplied,
                                       const QString &parentJobId, const QString &tsMuxeRVersion);
    QString cutAudioWithMkvmerge(const MainModelJobElement &mainElement, QStringList &entry,
                                 const MiscModelJobElement &miscElement, bool &cutApplied,
                                 const QString &parentJobId, const QString &tsMuxeRVersion);
    QString cutAudioWithMkvmergeCall(const MainModelJobElement &mainElement, const MiscModelJobElement &miscElement,
                                     const QString &input, QStringList &entry, const QString &cutFile,
                                     const QString &trackId, const QString &start, const QString &end,
                                     const QString &parentJobId, const QString &tsMuxeRVersion);
    void cutAudioWithMkvmergeStartEndTime(QString &start, QString &end, const MainModelJobElement &mainElement,
                                          bool ignoreCut);

    // ---- MP4Box -----------------------------------------------------------------------------

    QString extractAudioWithMP4Box(const MainModelJobElement &mainElement, QStringList &entry,
                                   const MiscModelJobElement &miscElement, bool &cutApplied,
                                   const QString &parentJobId);

    // ---- DVD, mplayer and mencoder ---------------------------------------------------------

    QString extractAudioFromDVDWithMencoder(const MainModelJobElement &mainElement, QStringList &entry,
                                            const MiscModelJobElement &miscElement, bool &cutApplied,
                                            const QString &parentJobId);
    QString extractAudioFromDVDWithMplayer(const MainModelJobElement &mainElement, QStringList &entry,
                                           const MiscModelJobElement &miscElement, bool &cutApplied,
                                           const QString &parentJobId);
    QString extractAudioWithMencoder(const MainModelJobElement &mainElement, QStringList &entry,
                                     const MiscModelJobElement &miscElement, bool &cutApplied,
                                     const QString &parentJobId);
    QString extractAudioWithMplayer(const MainModelJobElement &mainElement, QStringList &entry,
                                    const MiscModelJobElement &miscElement, bool &cutApplied,
                                    const QString &parentJobId);
    QString extractPCMAudioWithMPlayer(const MainModelJobElement &mainElement, QStringList &entry,
                                       const MiscModelJobElement &miscElement, bool &cutApplied,
                                       const QString &parentJobId);
    QString extractAudioAsPCMWithMPlayer(const MainModelJobElement &mainElement, QStringList &entry,
                                         const MiscModelJobElement &miscElement, bool &cutApplied,
                                         const QString &parentJobId);
    QString createDVDAudioTo(const MainModelJobElement &mainElement, QStringList &entry,
                             const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
    QString createMencoderAudioHandlingJob(const MainModelJobElement &mainElement, QStringList &entry,
                                           const MiscModelJobElement &miscElement, bool &cutApplied,
                                           const QString &parentJobId);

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
    // Final names handed out to the streams of the current job, so that two
    // entries never end in the same file.
    QSet<QString> m_reservedOutputNames;
};
