#include "jobs/execution/JobHandler.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobCommandHandler.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTime>

namespace {

const QString placeholder = QStringLiteral("PIPE_PLACEHOLDER");

// A helper's arguments are what the chain reads.
bool isChainInput(const QStringList &commands, const QString &entry)
{
    const QString file = unquotePath(entry);
    for (int i = 0; i + 1 < commands.size(); ++i) {
        if (CommandText::splitArguments(commands.at(i)).contains(file))
            return true;
    }
    return false;
}

} // namespace

void JobHandler::runChain()
{
    ToolProcess *process = newProcess();
    connect(process, &ToolProcess::finished, this, &JobHandler::chainFinished);

    const QString call = m_currentJob.call();
    QStringList commands;
    if (m_grab)
        commands = call.split(CommandText::listSeparator());
    else if (CommandText::containsOutsideQuotes(call, QStringLiteral(":_*_:"))) {
        commands = CommandText::splitOutsideQuotes(call, QStringLiteral(":_*_:"));
        // The reader of the named pipe may itself feed a further tool.
        const QString last = commands.takeLast();
        commands += CommandText::splitOutsideQuotes(last, CommandText::chainSeparator());
    } else
        commands = CommandText::splitOutsideQuotes(call, CommandText::chainSeparator());
    for (QString &command : commands) {
        if (command.endsWith(QStringLiteral("\"extract\"")))
            command.chop(9);
        takeCountPrefix(command);
    }
    m_commandCount = commands.size();
    if (m_grab) {
        connect(process, &ToolProcess::outputRead, this, [this](ToolProcess::Channel channel, const QString &text) {
            if (channel == ToolProcess::Channel::StandardOutput && !m_stopped && !m_aborted)
                m_subtitleContent += text;
        });
        commands = commands.mid(0, 1);
        m_commandCount = 1;
    }

    m_reportPrefix = m_currentJobID + CommandText::listSeparator() + m_currentJob.output()
                     + CommandText::listSeparator();
    m_namedPipe = m_helperProgress = m_mencoderFFmpeg = m_extraction = false;
    JobCommandValues values;
    values.subJobId = m_currentJobID;
    values.reportPrefix = m_reportPrefix;
    values.state = m_currentJob.state();
    values.options = m_currentJob.options();
    values.grabMode = m_grab;
    values.currentLength = m_currentLength;
    values.inputSize = m_inputSize;
    values.faacFrameTotal = m_faacFrameCount;
    values.aftenFrameTotal = m_aftenFrameCount;
    m_outputState.reportPrefix = m_reportPrefix;
    m_outputState.currentCall = call;
    m_outputState.lengthText = m_currentJob.length();
    m_outputState.stopped = m_stopped;
    m_outputState.aborted = m_aborted;
    m_outputState.currentLength = m_currentLength;
    m_outputState.currentFrameCount = m_currentFrameCount;
    m_outputState.expectedCellCount = m_expectedCells;
    m_outputState.finishedCells = m_finishedCells;
    m_outputState.commandCount = m_commandCount;
    m_outputState.mainCommand = commands.last().trimmed();
    m_outputState.helperCommand = m_commandCount > 1 ? commands.first().trimmed() : QString();
    m_outputState.secondHelperCommand = m_commandCount > 2 ? commands.at(1).trimmed() : QString();
    values.parserState = &m_outputState;
    m_commandHandler->handleCommands(commands, process, values);
    if (values.parser) {
        connect(values.parser, &ToolOutputParser::update, this,
                [this](const QString &text) { emitUpdate(text, m_currentJob.state()); });
        connect(values.parser, &ToolOutputParser::failed, this, [this](const QString &text) {
            m_aborted = true;
            m_currentJob.setState(JobState::CRASHED);
            emitUpdate(text, JobState::CRASHED);
        });
    }
    m_inputSize = values.inputSize;
    m_faacFrameCount = values.faacFrameTotal;
    m_aftenFrameCount = values.aftenFrameTotal;
    m_extraction = values.extraction;
    m_outputState.extraction = m_extraction;
    m_outputState.aftenFrameTotal = m_aftenFrameCount;
    m_outputState.faacFrameTotal = m_faacFrameCount;
    m_namedPipe = values.namedPipe;
    m_helperProgress = values.helperProgress;
    m_mencoderFFmpeg = values.mencoderFFmpeg;

    QString helperCall;
    QString helper2Call;
    QString mainCandidate;
    setUpHelpers(commands, helperCall, helper2Call, mainCandidate, m_namedPipe, m_helperProgress, m_mencoderFFmpeg);
    QString mainCall = commands.last().trimmed();

    QString expected;
    setTempFile(commands, m_currentJob.subJobOutput(), expected, mainCall);
    mainCall = commands.last().trimmed();
    if (expected.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("Empty file path for ") + mainCall);
    } else {
        QStringList entries = QDir::toNativeSeparators(expected).split(CommandText::listSeparator());
        for (QString &entry : entries) {
            // A file the chain reads is never deleted as a stale output.
            if (isChainInput(commands, entry))
                entry = unquotePath(entry);
            else
                prepareExpectedOutput(entry, mainCall);
        }
        m_expectedOutput = entries.join(CommandText::listSeparator());
        m_expectedOutputs[Job::parentIdOf(m_currentJobID)] << entries;
    }

    // The FIFO itself joins the tools here: no NamedPipe program runs.
    if (mainCall.startsWith(QStringLiteral("NamedPipe")))
        stripNamedPipePrefix(mainCall);
    if (helper2Call.startsWith(QStringLiteral("NamedPipe")))
        stripNamedPipePrefix(helper2Call);
    if (!replaceNamedPipes(m_namedPipe, m_commandCount, mainCall, helperCall, helper2Call)) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        m_currentJob.setState(JobState::CRASHED);
        emitUpdate(QStringLiteral("-1 ### ") + tr("PIPE_PLACEHOLDER replacement crashed,..."), JobState::CRASHED);
        m_aborted = true;
        abort(QString());
        return;
    }
    sendMessage(JOBS, QStringLiteral("Adjusting calls to absolute paths,..."));
    if (!setAbsolute()) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        m_currentJob.setState(JobState::CRASHED);
        emitUpdate(QStringLiteral("-1 ### ") + tr("set absolute paths crashed,..."), JobState::CRASHED);
        m_aborted = true;
        abort(QString());
        return;
    }
    startProcesses(m_namedPipe, m_helperCall, m_helper2Call);
}

void JobHandler::takeCountPrefix(QString &command)
{
    if (!command.startsWith(QStringLiteral("count")))
        return;
    const int underscore = command.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return;
    const QString number = command.left(underscore).trimmed().mid(5);
    m_finishedCells = 0;
    bool ok = false;
    m_expectedCells = number.toInt(&ok);
    if (!ok)
        m_expectedCells = 0;
    command.remove(0, number.size() + 6);
}

void JobHandler::setUpHelpers(const QStringList &commands, QString &helperCall, QString &helper2Call,
                              QString &mainCandidate, bool namedPipe, bool helperProgress, bool mencoderFFmpeg)
{
    if (commands.size() < 2 || m_grab)
        return;
    sendMessage(JOBS, QStringLiteral("Setting helper,..."));
    helperCall = commands.first().trimmed();
    if (helperProgress)
        connectHelperOutput(helperCall);
    if (helperProgress && helperCall.startsWith(QStringLiteral("ffmpeg"))) {
        helperCall.remove(QStringLiteral(" -v -10"));
        sendMessage(JOBS, tr("removing ' -v -10' from ffmpeg call,..")
                                            + tr("ffmpegs console output is needed for progress indication,.."));
    }
    m_helperCall = helperCall;
    sendMessage(JOBS, QStringLiteral("helperCall"), helperCall);
    mainCandidate = commands.at(1).trimmed();
    if (namedPipe && !helperProgress)
        sendMessage(JOBS, QStringLiteral("connecting helper to handleMencoderOutput"));
    setUpSecondHelper(helper2Call, commands, mainCandidate, namedPipe, mencoderFFmpeg);
}

// Standard error of every process of a chain reaches the main process's
// standard-error parser; only the log line tells which parser it is for.
void JobHandler::connectHelperOutput(const QString &helperCall)
{
    if (helperCall.startsWith(QStringLiteral("ffmpeg")))
        sendMessage(JOBS, QStringLiteral("Connecting helper to handleFFmpegHelperOutput."));
    else
        sendMessage(JOBS, QStringLiteral("connecting helper to handleMencoderOutput"));
}

void JobHandler::setUpSecondHelper(QString &helper2Call, const QStringList &commands, const QString &secondCommand,
                                   bool namedPipe, bool mencoderFFmpeg)
{
    m_lameAfterSox = false;
    // Every command of a chain runs: a middle filter is never skipped.
    if (commands.size() != 3)
        return;
    m_encoderProgress = false;
    m_lameAfterSox = commands.last().trimmed().startsWith(QStringLiteral("lame"));
    const bool soxChain = secondCommand.contains(QStringLiteral("-t sox - -t"))
                          || secondCommand.contains(QStringLiteral("-t sox - -b"));
    if (soxChain || namedPipe || mencoderFFmpeg) {
        if (m_lameAfterSox && commands.first().trimmed().startsWith(QStringLiteral("sox")))
            sendMessage(JOBS, QStringLiteral("connecting main to handleSoxCachingOutput"));
        else
            sendMessage(JOBS, QStringLiteral("connecting helper2 to handleSoxCachingOutput"));
    }
    helper2Call = secondCommand.trimmed();
    m_helper2Call = helper2Call;
    m_soxCaching1 = 0;
    m_soxCaching2 = 0;
}

bool JobHandler::replaceNamedPipes(bool namedPipe, int commandCount, QString &mainCall, QString &helperCall,
                                   QString &helper2Call)
{
    m_fifoPath.clear();
    if (commandCount == 1 || !namedPipe) {
        m_mainCall = mainCall;
        return true;
    }
    sendMessage(JOBS, QStringLiteral("Replacing PIPE_PLACEHOLDER entries,..."));
    // A FIFO in a private folder with an unpredictable name, never a fixed
    // name in a shared folder.
    if (!m_pipes || !m_pipes->isValid())
        m_pipes = std::make_unique<Platform::FifoFolder>();
    const QString pipe = m_pipes->createFifo(QStringLiteral("pipe.wav"));
    if (pipe.isEmpty()) {
        sendMessage(ERROR, m_pipes->errorString());
        return false;
    }
    const QString quoted = CommandText::quote(pipe);
    const QString fourQuotes = QStringLiteral("\"\"\"\"") + pipe + QStringLiteral("\"\"\"\"");
    if (commandCount == 2) {
        mainCall.replace(placeholder, quoted);
        helperCall.replace(placeholder, fourQuotes);
    } else {
        helperCall.replace(placeholder, fourQuotes);
        helper2Call.replace(placeholder, quoted);
    }
    if (helperCall.contains(placeholder) || helper2Call.contains(placeholder) || mainCall.contains(placeholder))
        return false;
    m_fifoPath = pipe;
    m_mainCall = mainCall;
    m_helperCall = helperCall;
    m_helper2Call = helper2Call;
    sendMessage(JOBS, QStringLiteral(" -> ") + mainCall + QStringLiteral("\r\n -> ") + helperCall
                                        + QStringLiteral("\r\n -> ") + helper2Call);
    return true;
}

// Here the FIFO itself joins the two tools: the NamedPipe prefix goes and the
// piped tool reads the FIFO.
bool JobHandler::resolveNamedPipeTool(QString &command, QString &namedPipePath, QString &pipedTool, const Job &job)
{
    Q_UNUSED(job)
    namedPipePath.clear();
    stripNamedPipePrefix(command);
    pipedTool = command.section(QLatin1Char(' '), 0, 0);
    sendMessage(JOBS, QStringLiteral("adjusted ") + m_currentJobID
                                        + QStringLiteral(" path to named pipe,.."));
    return !pipedTool.isEmpty();
}

namespace {

// The variant executable beside the tool: its name in the file name only.
QString variantPath(const QString &toolPath, const QString &tool, const QString &variant)
{
    sendMessage(JOBS, QStringLiteral("  -> calling %1 adjustment for").arg(tool), toolPath);
    const QFileInfo info(toolPath);
    const QString path = QDir(info.path()).filePath(info.fileName().replace(tool, variant));
    sendMessage(JOBS, QStringLiteral("   -> ") + path);
    return path;
}

} // namespace

QString JobHandler::adjustX264Path(const QString &x264Path, const QString &variant)
{
    return variantPath(x264Path, QStringLiteral("x264"), variant);
}

QString JobHandler::adjustX265Path(const QString &x265Path, const QString &variant)
{
    return variantPath(x265Path, QStringLiteral("x265"), variant);
}

void JobHandler::completeRelativeToolPath(QString &toolPath)
{
    if (toolPath.startsWith(QStringLiteral("./")) || toolPath.startsWith(QStringLiteral(".\\")))
        toolPath = QDir(Platform::programFolder()).filePath(toolPath.mid(2));
}

void JobHandler::addJavaForJar(QString &toolPath)
{
    toolPath = CommandText::quote(toolPath);
    if (toolPath.endsWith(QStringLiteral(".jar\""), Qt::CaseInsensitive)) {
        toolPath = QStringLiteral("java -jar ") + toolPath;
        sendMessage(JOBS, QStringLiteral(" adding 'java -jar ' since ") + toolPath
                                            + QStringLiteral(" is a jar-file"));
    }
}

namespace {

// Replaces the leading tool word of a command by its path; false when the
// tool has no usable path.
bool makeAbsolute(QString &command, const Job &job, bool &divX265)
{
    sendMessage(JOBS, QStringLiteral("setting absolute path for"), command);
    command = command.trimmed();
    if (command.isEmpty()) {
        sendMessage(ERROR, QStringLiteral(" MainCall is empty!"));
        return false;
    }
    if (command.startsWith(QStringLiteral("NamedPipe")))
        stripNamedPipePrefix(command);
    const int blank = command.indexOf(QLatin1Char(' '));
    const QString tool = blank < 0 ? command : command.left(blank);
    const QString rest = blank < 0 ? QString() : command.mid(blank);
    if (tool.startsWith(QStringLiteral("DivX265")))
        divX265 = true;
    QString path;
    if (tool == QStringLiteral("x264-9bit") || tool == QStringLiteral("x264-10bit"))
        path = JobHandler::adjustX264Path(job.toolPath(QStringLiteral("x264")), tool);
    else if (tool == QStringLiteral("x265-16bit"))
        path = JobHandler::adjustX265Path(job.toolPath(QStringLiteral("x265")), tool);
    else
        path = job.toolPath(tool == QStringLiteral("FLACCL") ? QStringLiteral("flaccl") : tool);
    if (path.isEmpty()) {
        sendMessage(ERROR, QStringLiteral("Couldn't find an absolute path for %1").arg(tool));
        return false;
    }
    JobHandler::completeRelativeToolPath(path);
    if (!QFileInfo::exists(path)) {
        sendMessage(ERROR, QStringLiteral("%1 doesn't exist!").arg(path));
        return false;
    }
    JobHandler::addJavaForJar(path);
    command = path + rest;
    return true;
}

} // namespace

bool JobHandler::setAbsolute()
{
    if (m_mainCall.trimmed().isEmpty()) {
        sendMessage(INFO, QStringLiteral("setAbsolute called for empty mainCall!"));
        return false;
    }
    m_divx265 = false;
    if (!makeAbsolute(m_mainCall, m_currentJob, m_divx265))
        return false;
    // Unlike a lone tool, a chain whose helper can't be resolved can't run
    // at all: every command of it runs or none.
    if (!m_helperCall.isEmpty() && !makeAbsolute(m_helperCall, m_currentJob, m_divx265))
        return false;
    if (!m_helper2Call.isEmpty() && !makeAbsolute(m_helper2Call, m_currentJob, m_divx265))
        return false;
    return true;
}

void JobHandler::connectProcesses(bool namedPipe, const QString &helperCall, const QString &helper2Call)
{
    if (helperCall.isEmpty())
        return;
    if (!helper2Call.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("Connecting outputs of helpers..."));
        if (!namedPipe)
            sendMessage(JOBS, QStringLiteral("Connection helper->helper2"));
        sendMessage(JOBS, QStringLiteral("Connection helper2->main"));
    } else if (!namedPipe) {
        sendMessage(JOBS, QStringLiteral("Connecting process outputs..."));
        sendMessage(JOBS, QStringLiteral("Connection helper->main"));
    }
}

void JobHandler::startProcesses(bool namedPipe, const QString &helperCall, const QString &helper2Call)
{
    if (m_commandCount > 1)
        connectProcesses(namedPipe, helperCall, helper2Call);
    QString chainText;
    if (!m_helperCall.isEmpty())
        chainText += QStringLiteral("\r\nhelperCall: ") + m_helperCall;
    if (!m_helper2Call.isEmpty())
        chainText += QStringLiteral("\r\nhelper2Call: ") + m_helper2Call;
    chainText += QStringLiteral("\r\nmainCall: ") + m_mainCall;
    sendMessage(JOBS, m_reportPrefix + QStringLiteral("\r\n") + chainText);

    // Program + argument lists, joined stdout to stdin by the tool process;
    // never a shell.
    m_chain.clear();
    for (const QString &command : {m_helperCall, m_helper2Call, m_mainCall}) {
        if (command.isEmpty())
            continue;
        QString problem;
        const CommandText::Command parsed = CommandText::parse(command, &problem);
        if (parsed.isEmpty()) {
            m_currentJob.setState(JobState::CRASHED);
            emitUpdate(QStringLiteral("-1 ### ") + problem, JobState::CRASHED);
            abort(problem);
            return;
        }
        m_chain << parsed;
    }
    m_startTime = QTime::currentTime().msecsSinceStartOfDay();
    const QString startText = QTime::fromMSecsSinceStartOfDay(m_startTime).toString(QStringLiteral("hh:mm:ss.zzz"));
    emitUpdate(QStringLiteral("STARTED ") + startText, m_currentJob.state());
    sendMessage(LOG | REPORT,
                m_reportPrefix + QStringLiteral("\r\n") + tr("Starting Main@%2:\r\n%1").arg(m_mainCall, startText));
    bool known = false;
    const Platform::ProcessPriority priority = priorityForLevel(m_priority, &known);
    m_process->setPriority(known ? priority : Platform::ProcessPriority::Normal);
    // The tool behind the FIFO reads it as its standard input unless it
    // names the FIFO itself (as neroAacEnc's -if does).
    const QString &reader = m_chain.size() > 2 ? m_helper2Call : m_mainCall;
    const bool readsFifo = namedPipe && !m_fifoPath.isEmpty() && m_chain.size() > 1
                           && !reader.contains(CommandText::quote(m_fifoPath));
    m_process->setStandardInputFifo(readsFifo ? 1 : -1, readsFifo ? m_fifoPath : QString());
    m_process->setChain(m_chain);
    m_process->start();
    if (m_process && m_process->isRunning() && m_process->processId(m_chain.size() - 1) > 0)
        mainCallStarted();
}

void JobHandler::mainCallStarted()
{
    sendMessage(INFO, tr("Main call started,.."));
    if (!m_helper2Call.isEmpty()) {
        sendMessage(INFO, tr("Starting Helper2:\r\n%1").arg(m_helper2Call));
        helper2CallStarted();
    } else if (!m_helperCall.isEmpty()) {
        sendMessage(INFO, tr("Starting Helper:\r\n%1").arg(m_helperCall));
        helperCallStarted();
    }
}

void JobHandler::helper2CallStarted()
{
    sendMessage(INFO, tr("Helper call 2 started,.."));
    if (!m_helperCall.isEmpty()) {
        sendMessage(INFO, tr("Starting Helper:\r\n%1").arg(m_helperCall));
        helperCallStarted();
    }
}

void JobHandler::helperCallStarted()
{
    sendMessage(INFO, tr("Helper call 1 started,.."));
}

void JobHandler::processStarted()
{
    sendMessage(JOBS, QStringLiteral("processStarted"));
    emitUpdate(QStringLiteral("0"), m_currentJob.state());
}

void JobHandler::grabSubtibleContent()
{
    if (m_stopped || m_aborted || !m_process)
        return;
    m_subtitleContent += m_process->takeCollectedText(ToolProcess::Channel::StandardOutput);
}

void JobHandler::endAfterFailure()
{
    m_aborted = true;
    m_stopped = true;
    m_outputState.aborted = true;
    m_outputState.stopped = true;
    killAllProcesses();
    m_renamed.clear();
    emit finished(m_currentJobID);
}

void JobHandler::chainFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped) {
        sendMessage(JOBS, QStringLiteral("stopped chain ended"), outcome.text);
        return;
    }
    if (m_indexing) {
        indexerFinished(outcome.exited() ? outcome.exitCode : -1,
                        outcome.result == ToolProcess::Result::Crashed ? ToolExitStatus::CrashExit : ToolExitStatus::NormalExit);
        return;
    }
    if (m_aborted) {
        // A parser already failed the sub-job (the tool refused its call).
        endAfterFailure();
        return;
    }
    const bool main = outcome.processIndex == m_chain.size() - 1;
    switch (outcome.result) {
    case ToolProcess::Result::Finished:
        processFinished(0, ToolExitStatus::NormalExit);
        return;
    case ToolProcess::Result::NonZeroExit:
        if (main) {
            // mkvmerge ends with 1 when it only warned.
            const bool warningsOnly = outcome.exitCode == 1
                                      && m_chain.last().program.endsWith(QStringLiteral("mkvmerge"));
            processFinished(warningsOnly ? 0 : outcome.exitCode, ToolExitStatus::NormalExit);
            if (m_aborted && !m_stopped)
                endAfterFailure();
            return;
        }
        sendMessage(REPORT, m_reportPrefix + outcome.text);
        m_currentJob.setState(JobState::CRASHED);
        emitUpdate(QStringLiteral("-1 ### ") + outcome.text, JobState::CRASHED);
        endAfterFailure();
        return;
    case ToolProcess::Result::Crashed:
    case ToolProcess::Result::TimedOut:
        if (main) {
            processError(outcome.result == ToolProcess::Result::Crashed ? ToolProcessError::Crashed : ToolProcessError::Timedout);
            processFinished(-1, ToolExitStatus::CrashExit);
            if (!m_stopped)
                endAfterFailure();
            return;
        }
        helperError(outcome.result == ToolProcess::Result::Crashed ? ToolProcessError::Crashed : ToolProcessError::Timedout);
        endAfterFailure();
        return;
    case ToolProcess::Result::FailedToStart:
        if (main) {
            const bool wasAborted = m_aborted;
            processError(ToolProcessError::FailedToStart);
            // A tool that never started never finishes: the sub-job ends here.
            if (wasAborted)
                sendMessage(JOBS, QStringLiteral("main failed to start after a helper error"));
        } else {
            helperError(ToolProcessError::FailedToStart);
        }
        endAfterFailure();
        return;
    case ToolProcess::Result::Stopped:
        return;
    }
}
