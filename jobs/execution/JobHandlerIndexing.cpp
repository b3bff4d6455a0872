#include "jobs/execution/JobHandler.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/JobCommandHandler.h"
#include "jobs/execution/ResultRules.h"
#include "jobs/parsers/ToolOutputParser.h"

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

    m_expectedOutput = ResultRules::indexOutput(call, indexer);
    if (m_expectedOutput.isEmpty())
        sendMessage(POPUP, MessageText(QStringLiteral("%1")).arg(call));

    m_startTime = QTime::currentTime().msecsSinceStartOfDay();
    emitUpdate(QStringLiteral("STARTED ")
                   + QTime::fromMSecsSinceStartOfDay(m_startTime).toString(QStringLiteral("hh:mm:ss.zzz")),
               m_currentJob.state());

    bool known = false;
    const Platform::ProcessPriority priority = priorityForLevel(m_priority, &known);
    process->setPriority(known ? priority : Platform::ProcessPriority::Normal);
    process->setCommand(command);
    // A failed start ends the run through finished() like any other end.
    process->start();
}
