#pragma once

#include "core/process/ToolOutputReader.h"
#include "core/process/ToolProcess.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Values a job handler shares with the parsers of its sub-jobs. The handler
// sets them when a sub-job is prepared or its chain is set up; parsers read
// them and write back what later parsers of the same (or, for the frame
// count, a later) sub-job need. One object per handler, outliving its
// parsers.
struct ToolOutputState
{
    // "<sub-job id> ### <output of the whole job> ### ", put before every
    // line sent to the job report.
    QString reportPrefix;
    // Call and length text of the current sub-job.
    QString currentCall;
    QString lengthText;

    // While either is set, parsers only log what they still receive.
    bool stopped = false;
    bool aborted = false;

    double currentLength = 0;     // seconds; time-based percentages divide by it
    double currentFrameCount = 0; // frame-based percentages divide by it
    // The encoder said it encoded no frame at all: its decoder put out
    // nothing, so the step failed whatever its exit code.
    bool noFramesEncoded = false;

    bool extraction = false;      // mencoder/mplayer say "extracted" instead of "processed"
    bool divX265 = false;         // the ffmpeg helper feeds DivX265
    // An encoder of the chain reports progress of its own, so the sox
    // caching stage keeps quiet.
    bool encoderProgress = false;

    int expectedCellCount = 0;    // mplayer cell-wise extraction
    int finishedCells = 0;

    int soxCachedUpdates = 0;
    int soxFedUpdates = 0;
    bool lameAfterSox = false;    // the chain ends with lame behind a caching sox
    bool soxStatistics = false;   // sox has started printing its statistics

    double aftenFrameTotal = 0;
    double faacFrameTotal = 0;

    QString helperCommand;
    QString secondHelperCommand;
    QString mainCommand;
    int commandCount = 0;         // 1 to 3
};

// Turns the console output of one tool process into progress updates and
// log, report and trace lines. Output is fed as it arrives, in chunks of any
// size: the parser keeps the unfinished last line of each channel until it
// is complete, and both "\r" and "\n" end a line, so the same output gives
// the same updates however it was cut. An update is signalled only when its
// text differs from the last one this parser signalled.
//
// The command handler creates the parser that fits the main command's tool
// and feeds it the channels of the process it reads; the job handler turns
// update() into its own update signal with the sub-job id and state.
class ToolOutputParser : public QObject
{
    Q_OBJECT
public:
    using Channel = ToolProcess::Channel;

    // Longer lines are ignored unread.
    static constexpr int maxLineLength = 64 * 1024;

    enum class Tool {
        // video
        X264,
        X265,
        Kvazaar,
        DivX265,
        Cuda,
        VpxEnc,
        Mencoder,
        Mplayer,
        FFmpeg,
        FFmpegHelper,   // ffmpeg feeding an encoder that has no progress of its own
        ErrorDrain,     // output read and dropped
        OutputDrain,
        // audio
        SoxCaching,
        Sox,
        Delaycut,
        OggEnc,
        Aften,
        FhgAac,
        Qaac,
        Fdkaac,
        Faac,
        Lame,
        FlacCL,
        NeroAacEnc,
        Dcaenc,
        Opusenc,
        // muxing, indexing and others
        TsMuxeR,
        MkvMerge,
        MkvExtract,
        MP4Box,
        Mp4fpsmod,
        DGIndex,
        DGIndexNV,
        FFMSIndex,
        ImgBurn,
        Bdsup2Sub,
    };
    Q_ENUM(Tool)

    // A parser for the tool, sharing state (which must outlive it).
    static ToolOutputParser *create(Tool tool, ToolOutputState &state, QObject *parent = nullptr);

    ~ToolOutputParser() override;

    Tool tool() const { return m_tool; }
    // Which channels of its process the tool writes what this parser reads;
    // output of other channels is ignored.
    virtual bool readsChannel(Channel channel) const;

    // Bytes of one read of a channel, decoded as UTF-8 across reads.
    void addOutput(Channel channel, const QByteArray &bytes);
    // Already decoded text of one read.
    void addText(Channel channel, const QString &text);
    // Complete lines (as ToolProcess::linesRead hands them out).
    void addLines(Channel channel, const QStringList &lines);
    // The process has ended: its unfinished last lines are parsed.
    void finish();
    // Forgets unfinished lines and the last update, for a new run.
    void reset();

    // The text this parser last signalled with update(); empty before the first.
    const QString &lastUpdate() const { return m_lastUpdate; }

signals:
    // "<progress> ### <message>" (or the progress alone, where the tool
    // gives nothing else), in the current sub-job's state.
    void update(const QString &progressText);
    // The tool refuses to run as called: the sub-job has crashed with this
    // progress text; the parser has set the aborted flag.
    void failed(const QString &progressText);
    // x264's average bitrate of a constant-quality encode (kbit/s), for the
    // handler's adjustment of a later pass.
    void bitrateReported(int kbitPerSecond);
    // An MP4Box line about a chunk of a split, for the handler's split check.
    void chunkReported(const QString &text);

protected:
    ToolOutputParser(Tool tool, ToolOutputState &state, QObject *parent);

    // One complete line of a channel the parser reads, without its line end.
    virtual void parseLine(Channel channel, const QString &line) = 0;
    // "received after crash/abort (<tool>)"; empty for a parser that goes on
    // parsing after a stop or an abort.
    virtual QString crashLabel() const = 0;
    // Output that arrives while this is true is dropped unseen, before the
    // stop/abort check (a stage that another parser has silenced).
    virtual bool ignoresOutput() const { return false; }

    // Signals update() unless the text equals the last one or its progress
    // (the part before " ### ") is no percentage from 0 to 100.
    void sendUpdate(const QString &progressText);
    // "<percent> ### <form with %1 as the percent>".
    void sendPercent(int percent, const QString &form);
    // The same with the percent of seconds in the current length; nothing
    // while the length is unknown or for a time before the start.
    void sendPercentOfTime(double seconds, const QString &form);
    // The report prefix and the line, to the job report and the user log.
    void report(const QString &line);
    void reportOnly(const QString &line);

    ToolOutputState &m_state;

private:
    void handleLine(Channel channel, const QString &line);
    ToolOutputReader &reader(Channel channel);

    Tool m_tool;
    ToolOutputReader m_outputReader;
    ToolOutputReader m_errorReader;
    QString m_lastUpdate;
};
