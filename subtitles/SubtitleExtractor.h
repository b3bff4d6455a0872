#pragma once

#include "core/messaging/MessageText.h"
#include "core/messaging/MessageTypes.h"
#include "core/process/ToolProcess.h"
#include "core/subtitles/SubtitleExtraction.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

// Extracts subtitle streams into files with one external tool at a time:
// mkvextract (Matroska), MP4Box (MP4; without it ffmpeg takes the text
// tracks), tsMuxeR (transport streams, Blu-ray), telxcc (teletext) and
// mencoder (VOB files, DVD titles). Tools run as program plus argument
// list; track ids are used only as non-negative numbers, and what the
// analysis says of a stream (its language) reaches a file name only as
// letters, digits, "-" and "_", so every file stays in the folder the
// caller chose.
//
// Every request ends exactly once, always from the event loop: with
// subtitleExtracted when the expected file is there (or every file of an
// all-at-once run that is there), with aborted when the request was refused,
// aborted, or the tool failed or wrote nothing.
class SubtitleExtractor : public SubtitleExtraction
{
    Q_OBJECT
public:
    // mkvVersion: mkvtoolnix's version text; without its dots it decides
    // how Matroska tracks are addressed (above 520: by their order).
    SubtitleExtractor(QObject *parent, SelectionHelper *helper, const QString &mkvVersion);
    ~SubtitleExtractor() override;

    // Tools "mkvextract", "MP4Box", "ffmpeg", "tsMuxeR", "telxcc", "mencoder"; the
    // choice "skipSubtitle" ("true": existing outputs are kept); the folder
    // "intermediateFolder" that takes the files of a stream bound for a job
    // (empty: the files go beside the output).
    void setTool(const QString &name, const QString &path) override;
    void setSkipExisting(bool skip) { m_skipExisting = skip; }

    void extractSubtitle(StreamNode *stream, bool dvd, const QString &frameRate, int title, const QString &output,
                         bool embed, const QString &tsMuxeRVersion, bool dvdNav) override;
    void extractAllMkvSubtitle(const QList<StreamNode *> &streams, const QString &output,
                               const QStringList &languages) override;
    void extractAllTsSubtitle(const QList<StreamNode *> &streams, const QString &frameRate, const QString &output,
                              const QStringList &languages, const QString &tsMuxeRVersion) override;
    // One stream of a file the subtitle tab analysed: description is the
    // analysis' comma-separated stream text (index 2 the track id, index 4
    // the codec id). Asks for the output file first.
    void extractSubtitleFromFile(const QString &input, const QString &description);
    void abort() override;

    // Extension (with its dot) of an extracted stream by its codec text.
    static QString outputSuffixForCodec(const QString &type, const QString &output);
    static QString extensionForType(const QString &type);
    // A value of the analysis as part of a file name: letters, digits,
    // "-" and "_" only.
    static QString safeNamePart(const QString &value);
    // A track id as a non-negative number, or -1.
    static int trackNumber(const QString &id);
    static bool isValidLanguage(const QString &language, const QStringList &languages);
    // The job call that extracts one Matroska track into output, as the
    // queue's jobs run it; empty when a path cannot be carried.
    static QString mkvextractJobCall(const QString &input, const QString &trackId, const QString &output);
    // The job call that copies a stream of the input as it is into a file
    // of its own, with the input's own times: a .sup output (a Blu-ray
    // subtitle) as a PGS stream, any other as Matroska; the stream named by
    // its id (a transport stream's PID) or, byIndex, by its place in the
    // file; its clock moved shiftMs later (copyClockShift).
    static QString streamCopyJobCall(const QString &input, const QString &trackId, const QString &output,
                                     bool byIndex = false, qint64 shiftMs = 0);
    // How many ms later than the input's clock a Matroska copy of the
    // subtitle stream is written: a 33-bit clock's span where the first
    // picture starts below zero (ffmpeg's reading of a clock that wraps
    // after it), so that no event before the wrap is below zero; else 0.
    static qint64 copyClockShift(StreamNode *stream);
    // The name tag of such a copy: "_DELAY_<-t>ms" for the first picture at
    // t ms on the copy's clock (the subtitle stream's "Picture start" on the
    // input's, moved by copyClockShift; supClock: on the 32 bits of it a
    // .sup keeps), so that the muxer places the track as it places the
    // picture; empty when that is not known.
    static QString pictureClockTag(StreamNode *stream, bool supClock = false);
    // Repairs a VobSub index whose times do not increase; true when rewritten.
    static bool adjustIdxTimestamps(const QString &idx);
    // Why the VobSub pair of an index is not whole; empty when it is.
    static QString vobSubPairProblem(const QString &idx);

    // The current range of the input for mencoder (" -chapter 2-4", " -ss 12
    // -endpos 30" or empty); the owner that knows the selection sets it.
    void setRangeOption(std::function<QString()> rangeOption) { m_rangeOption = std::move(rangeOption); }
    // The range's arguments; only chapter and time options with numbers pass.
    static QStringList rangeArguments(const QString &option);

    // The file dialog of extractSubtitleFromFile; tests replace it.
    using OutputFileChooser = std::function<QString(const QString &caption, const QString &startPath,
                                                    const QString &filter)>;
    void setOutputFileChooser(OutputFileChooser chooser) { m_chooser = std::move(chooser); }
    static QString selectOutputFileForCodec(const QString &codec, const QString &startPath,
                                            const OutputFileChooser &chooser);

private:
    enum class Completion { Single, Multi };
    void refuse(MessageTypes type, const MessageText &text);
    // Ends the request with aborted from the event loop.
    void abortSoon();
    void extractFileSubtitle(StreamNode *stream, const QString &frameRate, const QString &output,
                             const QString &tsMuxeRVersion);
    void extractDVDSubtitle(StreamNode *stream, int title, const QString &output, bool dvdNav);
    void extractVOBSubtitle(const QString &input, const QString &trackId, const QString &output);
    void extractTeletextSubtitle(StreamNode *stream, const QString &trackId, const QString &output);
    void extractDvbSubtitle(const QString &input, const QString &map, const QString &trackId, const QString &output,
                            qint64 shiftMs);
    void extractMP4Subtitle(const QString &input, const QString &trackId, const QString &output);
    void extractMKVSubtitle(const QString &input, const QString &trackId, const QString &output);
    void extractTsSubtitle(StreamNode *stream, const QString &trackId, const QString &frameRate,
                           const QString &output, const QString &tsMuxeRVersion);
    bool pathsAreLatin1(const QString &input, const QString &output);
    QString tsSource(StreamNode *stream, const QString &input, const QString &tsMuxeRVersion, QString *base);
    QString uniqueRenameTarget(QString target) const;
    QString toolPath(const QString &name) const;
    // Where files of a request go: the folder for intermediate files when
    // the caller named one, else the request's output folder.
    QString intermediateFolderFor(const QString &output) const;
    bool addressesTracksByOrder() const;
    bool skipOrClear(const QStringList &files, const char *skipTrace);
    // A file the program wrote in this run (and not a link): only such a
    // file is removed before a tool writes under its name.
    static bool isOwnFile(const QString &path);
    // Removes those of files that stand and are the program's; refuses the
    // request (false) when one stands that is not.
    bool clearOwnFiles(const QStringList &files);
    // A stream the job that converts the input copies out with call: true
    // when it can (the call is not empty).
    bool leaveToTheJob(const QString &file, const QString &call, const QString &id, const QString &type,
                       const QString &input);
    void startTool(const QString &tool, const QStringList &arguments, Completion completion);
    void finishSoon(Completion completion);
    void toolOutput(ToolProcess::Channel channel, const QString &text);
    // A tool ended for its silence (the limit fitted to what it reads):
    // said once, naming it, and the request ends without its subtitles so
    // that the analysis goes on. False for any other end.
    bool endedForItsSilence(const ToolProcess::Outcome *outcome);
    void extractorFinished(const ToolProcess::Outcome *outcome);
    void multiExtractorFinished(const ToolProcess::Outcome *outcome);
    void renameCurrentOutput();
    void renameExtractedOutputs();
    void releaseProcess();
    void noteWrittenFile(const QString &output);
    void endRun();
    void deleteTempFile();
    void sendExtractionProgress(const QString &percent);

    QPointer<ToolProcess> m_process;
    QString m_tempFile;
    QString m_currentOutput;
    // Names the running tool may give the output instead, beside it (an
    // older MP4Box names a text export after its track).
    QStringList m_outputBeside;
    SelectionHelper *m_selection;
    QString m_subtitleId;
    int m_mkvVersion = 0;
    bool m_skipExisting = true;
    QHash<QString, QString> m_tools;
    bool m_embed = false;
    QStringList m_outputs;
    QStringList m_skipped; // outputs that existed and were kept as they were
    QStringList m_jobOutputs; // files only the job that converts the input writes
    QHash<QString, QString> m_renames;
    QHash<QString, QString> m_remakeCalls; // output -> the job call that writes it again
    QString m_toolName;
    QString m_readInput; // the file the running tool reads
    QString m_intermediateFolder;
    quint64 m_run = 0;
    bool m_ended = true;
    OutputFileChooser m_chooser;
    std::function<QString()> m_rangeOption;
};
