#pragma once

#include "core/process/ToolProcess.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/parsers/ToolOutputParser.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// What the command handler reads and sets for one sub-job. The job handler
// keeps these values, resets the out values before every call and reads them
// back afterwards (the parsers use input size, extraction flag and frame
// totals while the sub-job runs).
struct JobCommandValues
{
    // in
    QString subJobId;     // first argument of every update
    QString reportPrefix; // "<id> ### <job output> ### ", before every REPORT line
    JobState state = JobState::WAITING; // of the current sub-job, sent with every update
    QString options;      // of the current sub-job: the sample rate for aften and faac
    bool grabMode = false;
    // The handler's state shared with its parsers; without it the parser is
    // only chosen, not made.
    ToolOutputState *parserState = nullptr;

    // in and out: left as they were unless the main command sets them
    double currentLength = 0; // seconds
    qint64 inputSize = 0;     // bytes
    double faacFrameTotal = 0;
    double aftenFrameTotal = 0;

    // out
    bool extraction = false;
    bool namedPipe = false;      // the second command is a NamedPipe command
    bool helperProgress = false; // the main command's progress comes from the helper
    bool mencoderFFmpeg = false; // three commands pairing mencoder and ffmpeg
    // The parser that reads the main process, by its handler name
    // ("handleX264Output"; "" when none), the channels tied to it in the order
    // they were connected, and the parser itself (a child of the main process)
    // when one was made.
    QString mainParser;
    QVector<ToolProcess::Channel> mainParserChannels;
    ToolOutputParser *parser = nullptr;
};

// Looks at the command list of a sub-job before its chain starts: chooses the
// parser that reads the main process by the tool word at the head of the main
// command, ties the main process's channels to it, announces the tool's start
// and works out the values some parsers need. It starts nothing and changes no
// command.
//
// The parser gets the lines of the tied channels as they arrive, the last
// one before the process reports its end; the job handler ties the parser's
// signals to its own. A parser that cannot be made is reported as a failed
// connection (ERROR) and the sub-job runs without one.
class JobCommandHandler : public QObject
{
    Q_OBJECT
public:
    explicit JobCommandHandler(QObject *parent = nullptr);

    // commands: helper, second helper and main command as far as the chain
    // has them, the main command last (at least one).
    void handleCommands(const QStringList &commands, ToolProcess *mainProcess, JobCommandValues &values);

    // A parser of the tool reading the channels of the process, owned by the
    // process; nullptr (and an ERROR) when there is none.
    static ToolOutputParser *connectParser(ToolProcess *process, ToolOutputParser::Tool tool,
                                           const QVector<ToolProcess::Channel> &channels, ToolOutputState &state,
                                           const char *parserName);

    // The start label of an encoder, naming the rate mode its call uses:
    // "x264 (1pass constant rate factor) processing started..." ...
    static QString x264Label(const QString &mainCommand);
    static QString cudaLabel(const QString &mainCommand);
    static QString x265Label(const QString &mainCommand);
    static QString divX265Label(const QString &mainCommand);
    static QString kvazaarLabel(const QString &mainCommand);
    static QString vpxencLabel(const QString &mainCommand);

signals:
    void update(const QString &id, const QString &progressMessage, JobState status);

private:
    struct Context;
    void dispatchMain(Context &context);
    // index: a row of the dispatch table
    void dispatchRow(Context &context, int index);
    void dispatchPair(Context &context);
    void connectMain(Context &context, ToolOutputParser::Tool tool, const char *parserName,
                     const QVector<ToolProcess::Channel> &channels, const QString &logText);
    void announce(Context &context, const QString &startText);
    void report(Context &context, const QString &line);
};
