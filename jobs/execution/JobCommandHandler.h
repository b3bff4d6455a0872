#pragma once

#include "core/process/ToolProcess.h"
#include "jobs/execution/JobRecord.h"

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
    // The receiver's parser slot that reads the main process ("" when none)
    // and the channels tied to it, in the order they were connected.
    QString mainParser;
    QVector<ToolProcess::Channel> mainParserChannels;
};

// Looks at the command list of a sub-job before its chain starts: chooses the
// parser that reads the main process by the tool word at the head of the main
// command, ties the main process's channels to it, announces the tool's start
// and works out the values some parsers need. It starts nothing and changes no
// command.
//
// Parser slots are slots (or invokables) of the receiver, this object's
// parent, named as the dispatch gives them ("handleX264Output", ...), each
// taking the decoded text (const QString &) that arrived on a tied channel.
// A receiver without the slot is reported as a failed connection (ERROR) and
// the sub-job runs without a parser.
class JobCommandHandler : public QObject
{
    Q_OBJECT
public:
    explicit JobCommandHandler(QObject *parent = nullptr);

    // commands: helper, second helper and main command as far as the chain
    // has them, the main command last (at least one).
    void handleCommands(const QStringList &commands, ToolProcess *mainProcess, JobCommandValues &values);

    // The start label of an encoder: "x264 (1 pass) processing started..." ...
    static QString x264Label(const QString &mainCommand);
    static QString cudaLabel(const QString &mainCommand);
    static QString x265Label(const QString &mainCommand);
    static QString divX265Label();
    static QString kvazaarLabel();
    static QString vpxencLabel(const QString &mainCommand);

signals:
    void update(const QString &id, const QString &progressMessage, JobState status);

private:
    struct Context;
    void dispatchMain(Context &context);
    void dispatchPair(Context &context);
    void connectMain(Context &context, const char *slot, const QVector<ToolProcess::Channel> &channels,
                     const QString &logText);
    void announce(Context &context, const QString &startText);
    void report(Context &context, const QString &line);
};
