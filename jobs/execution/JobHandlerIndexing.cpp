#include "jobs/execution/JobHandler.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolArguments.h"
#include "jobs/execution/JobCommandHandler.h"
#include "jobs/execution/ResultRules.h"
#include "jobs/parsers/ToolOutputParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

// Parser state of one indexing run, living as long as its process.
class IndexerParserState : public QObject
{
public:
    using QObject::QObject;
    ToolOutputState state;
};

} // namespace

// DGIndex and DGIndexNV leave "<input>.log" beside their input; it goes at
// the end only when this run made it.
void JobHandler::noteIndexerLog(const CommandText::Command &command)
{
    m_indexerLog.clear();
    m_indexerLogExisted = true;
    const ResultRules::Indexer indexer = ResultRules::indexerOf(m_mainCall);
    if (indexer != ResultRules::Indexer::DGIndex && indexer != ResultRules::Indexer::DGIndexNV)
        return;
    // The input as the reader of tool calls places it.
    const QString input = ToolArguments::read(ResultRules::indexerToolName(indexer), command.arguments).inputs.value(0);
    if (input.isEmpty()) {
        sendMessage(JOBS, QStringLiteral(" found no input file,.."));
        return;
    }
    const int dot = input.lastIndexOf(QLatin1Char('.'));
    m_indexerLog = (dot > input.lastIndexOf(QLatin1Char('/')) ? input.left(dot) : input) + QStringLiteral(".log");
    m_indexerLogExisted = QFileInfo::exists(m_indexerLog) || QFileInfo(m_indexerLog).isSymLink();
    // Only a log this step brings into being is the job's to remove.
    if (!m_indexerLogExisted)
        m_written.noteCreating(m_currentJobId, m_indexerLog, m_stepSinceMs);
}

void JobHandler::indexerFinished(int exitCode, ToolExitStatus exitStatus)
{
    sendMessage(JOBS, QStringLiteral("indexerFinished,..."));
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    if (m_stopped || m_crashed)
        return;
    // A crash and a failing exit code both end the parent job.
    if (exitStatus == ToolExitStatus::CrashExit || exitCode != 0) {
        const QString text = QStringLiteral("Indexer crashed: %1 - %2!").arg(exitCode).arg(int(exitStatus));
        sendMessage(REPORT, m_reportPrefix + text);
        abort(text);
        return;
    }
    killProcess();
    // An index outside the temporary folders stands empty from before the
    // indexer ran.
    if (shouldBeThere.isEmpty() || !QFileInfo::exists(shouldBeThere) || QFileInfo(shouldBeThere).size() == 0) {
        const QString text = QStringLiteral("Indexer didn't create: %1!").arg(shouldBeThere);
        sendMessage(REPORT, m_reportPrefix + text);
        abort(text);
        return;
    }
    sendMessage(JOBS, QStringLiteral(" checking for .log file"), m_mainCall);
    if (!m_indexerLog.isEmpty() && !m_indexerLogExisted && QFileInfo(m_indexerLog).isFile()
        && !QFileInfo(m_indexerLog).isSymLink() && ownsFile(m_indexerLog, false)) {
        sendMessage(JOBS, QStringLiteral(" removing"), m_indexerLog);
        QFile::remove(m_indexerLog);
    }
    if (shouldBeThere.endsWith(QStringLiteral(".d2v"), Qt::CaseInsensitive)
        && m_currentJob.options() == QLatin1String("useBadIndex") && !useBadIndex())
        return;
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    startNextJob();
}

bool JobHandler::useBadIndex()
{
    const QString bad = shouldBeThere + QStringLiteral(".bad");
    // Only a ".bad" index the indexer wrote in this run takes the index's place.
    if (!QFileInfo::exists(bad) || QFileInfo(bad).isSymLink() || !ownsFile(bad, false))
        return true;
    sendMessage(JOBS, QStringLiteral("Handling "), bad);
    sendMessage(JOBS, QStringLiteral("Deleting"), shouldBeThere);
    QString text;
    // The index the bad one replaces goes only when it is the job's.
    if (QFileInfo(shouldBeThere).isSymLink() || !ownsFile(shouldBeThere, false)) {
        text = tr("Refusing to delete: %1").arg(tr("%1 was not written by job %2").arg(shouldBeThere, m_parentJobId));
        reportRefusal(text);
    } else if (!QFile::remove(shouldBeThere))
        text = tr("Couldn't delete %1!").arg(shouldBeThere);
    else if (!QFile::rename(bad, shouldBeThere))
        text = tr("Couldn't rename %1 to %2!").arg(bad, shouldBeThere);
    if (!text.isEmpty()) {
        sendMessage(ERROR, text);
        sendMessage(REPORT, m_reportPrefix + text);
        abort(text);
        return false;
    }
    sendMessage(JOBS, QStringLiteral("Using .d2v.bad instead of .d2v!"));
    return true;
}

void JobHandler::indexJob(const QString &call)
{
    sendMessage(JOBS, QStringLiteral("Indexing call"), call);
    m_mainCall = call;
    m_indexing = true;

    using ResultRules::Indexer;
    const Indexer indexer = ResultRules::indexerOf(call);
    // A record could hold any command: only a known indexer runs, and only
    // from the configured tool table.
    if (indexer == Indexer::None) {
        sendMessage(POPUP, MessageText(tr("Not an indexing call, refused: %1")).arg(call));
        abort(tr("Indexing call names no known indexer"));
        return;
    }
    const QString toolName = ResultRules::indexerToolName(indexer);
    const QString toolPath = m_currentJob.toolPath(toolName);
    QString error;
    CommandText::Command command = CommandText::parse(call, &error);
    if (toolPath.isEmpty() || command.isEmpty()) {
        const QString text = toolPath.isEmpty() ? tr("Couldn't find an absolute path for %1").arg(toolName) : error;
        sendMessage(ERROR, MessageText(QStringLiteral("%1")).arg(text));
        abort(text);
        return;
    }
    command.program = toolPath;

    ToolProcess *process = newProcess();
    connect(process, &ToolProcess::finished, this, &JobHandler::chainFinished);

    struct Choice
    {
        ToolOutputParser::Tool tool;
        const char *objectName;
        const char *parserName;
    };
    const Choice choice = indexer == Indexer::DGIndex     ? Choice{ToolOutputParser::Tool::DGIndex, "DGIndex", "handleDGDecodeOutput"}
                          : indexer == Indexer::DGIndexNV ? Choice{ToolOutputParser::Tool::DGIndexNV, "DGIndexNV", "handleDGDecodeNVOutput"}
                                                          : Choice{ToolOutputParser::Tool::FFMSIndex, "ffmsindex", "handleIndexerOutput"};
    process->setObjectName(QString::fromLatin1(choice.objectName));
    sendMessage(JOBS, QStringLiteral("Connecting to %1,...").arg(QString::fromLatin1(choice.parserName)));
    auto *parserState = new IndexerParserState(process);
    parserState->state.reportPrefix = m_reportPrefix;
    parserState->state.currentCall = call;
    parserState->state.lengthText = m_currentJob.length();
    parserState->state.currentLength = m_currentLength;
    parserState->state.mainCommand = call;
    parserState->state.commandCount = 1;
    if (ToolOutputParser *parser = JobCommandHandler::connectParser(
            process, choice.tool, {ToolProcess::Channel::StandardOutput}, parserState->state, choice.parserName)) {
        connect(parser, &ToolOutputParser::update, this,
                [this](const QString &progress) { emitUpdate(progress, m_currentJob.state()); });
    }

    shouldBeThere = ResultRules::indexOutput(call, indexer);
    if (shouldBeThere.isEmpty())
        sendMessage(POPUP, MessageText(QStringLiteral("%1")).arg(call));
    // A stored indexing call runs only whole, as every stored call, and an
    // index of it never takes the place of a file that is not the job's.
    const QString storedCall = refusalOfStoredCall({command});
    if (!storedCall.isEmpty()) {
        reportRefusal(storedCall);
        failRunStep(storedCall);
        return;
    }
    QString refusal = refusalToWriteOutside(shouldBeThere);
    if (refusal.isEmpty())
        refusal = refusalToWriteOver(shouldBeThere);
    if (!refusal.isEmpty()) {
        const QString text = tr("Refusing to write: %1").arg(refusal);
        reportRefusal(text);
        failRunStep(text);
        return;
    }
    noteIndexerLog(command);
    // What the indexer brings into being is the job's: the index, and what
    // it leaves beside it (the ".bad" one that may take its place).
    if (!shouldBeThere.isEmpty() && QDir::isAbsolutePath(shouldBeThere)) {
        for (const QString &file : QStringList{shouldBeThere} + JobFiles::indexCompanions(shouldBeThere))
            m_written.noteCreating(m_currentJobId, file, m_stepSinceMs);
    }

    m_startTime = QTime::currentTime().msecsSinceStartOfDay();
    emitUpdate(QStringLiteral("STARTED ")
                   + QTime::fromMSecsSinceStartOfDay(m_startTime).toString(QStringLiteral("hh:mm:ss.zzz")),
               m_currentJob.state());

    bool known = false;
    const Platform::ProcessPriority priority = priorityForLevel(m_priority, &known);
    process->setPriority(known ? priority : Platform::ProcessPriority::Normal);
    process->setCommand(command);
    confineTools(process, {shouldBeThere, m_indexerLog});
    // A failed start ends the run through finished() like any other end.
    process->start();
}
