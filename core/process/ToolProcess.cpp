/*
 * Runs one tool, or a chain joined by pipes with an optional FIFO writer beside it, and reports
 * output, silence, stalls and one outcome through signals. start builds the parts and enters
 * Running; the first failure, time-out or stop goes through decide, which ends the others; when
 * the last part has ended, flushAndFinish enters Ending and queues finished, which returns to
 * Idle. m_run numbers the runs, so that late callbacks of an earlier one do nothing. A registry
 * shared by all instances counts processes not yet reaped and ends what tools leave running.
 */
#include "core/process/ToolProcess.h"

#include "platform/Confinement.h"
#include "platform/NamedPipes.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVariant>
#include <QProcess>
#include <QTimer>

#include <atomic>
#include <climits>

#include <unistd.h>

namespace {

// Makes the tool the leader of a process group of its own before it runs,
// so that a stop reaches everything it starts, and confines its writes when
// given a ruleset. Runs in the child between fork and exec: system calls
// only.
class GroupLeaderProcess : public QProcess
{
public:
    using QProcess::QProcess;
    void setConfinement(int rulesetDescriptor) { m_ruleset = rulesetDescriptor; }

protected:
    void setupChildProcess() override
    {
        Platform::becomeProcessGroupLeader();
        // A ruleset of -1 means none was given, and the tool runs unconfined. On failure the
        // message reaches the parent as the tool's standard error and the exit code 126 makes the
        // run a NonZeroExit. _exit skips the exit handlers that the child inherited from the
        // parent.
        if (m_ruleset >= 0 && !Platform::restrictSelf(m_ruleset)) {
            // Never run a tool that was to be confined without its rules.
            static const char text[] = "The tool could not be confined to the job's folders.\n";
            (void)!::write(STDERR_FILENO, text, sizeof text - 1);
            ::_exit(126);
        }
        Platform::releaseFromParentBeforeExec();
    }

private:
    int m_ruleset = -1;
};

// How often what is left of a stopped tool's group is looked at, and how long
// after the kill it may take to go before it is no longer waited for (a
// process stuck in the kernel).
constexpr int groupPollMs = 100;
constexpr int groupKillAllowanceMs = 2000;

} // namespace

// One process of a run. Signal handlers hold plain pointers to it, so it stays in m_parts until
// the next start or the destructor, and ended turns away handlers that come late.
struct ToolProcess::Part
{
    int index = 0;
    QProcess *process = nullptr;
    qint64 pid = 0; // the tool's process and group id, kept after it ends
    ToolOutputReader err;
    ToolOutputReader out; // standard output of a FIFO writer
    bool last = false;
    bool side = false; // runs beside the chain, joined to nothing
    bool counted = false; // counted as running by the registry
    bool ended = false;
};

namespace {

// Becomes null by itself when the application object deletes the registry, so later destructors
// can test it instead of reaching a dead object.
QPointer<ToolProcessRegistry> registryInstance;
std::atomic<bool> quittingGate{false};

} // namespace

ToolProcessRegistry *ToolProcessRegistry::instance()
{
    if (!registryInstance)
        registryInstance = new ToolProcessRegistry(QCoreApplication::instance());
    return registryInstance;
}

ToolProcessRegistry::ToolProcessRegistry(QObject *parent)
    : QObject(parent)
{
}

// Counts a process, or a group that outlived its tool. Each call needs one matching processReaped,
// or allReaped is not emitted.
void ToolProcessRegistry::processStarted()
{
    ++m_running;
}

ToolProcessRegistry::~ToolProcessRegistry()
{
    // The program ends: nothing it started outlives it. Handed-over tools
    // still running go with their groups before Qt kills and reaps them.
    for (auto it = m_groups.cbegin(); it != m_groups.cend(); ++it)
        Platform::killProcessGroup(it.key());
    // handOver makes a process a direct child of the registry. QObject deletes children after this
    // body, so they can still be asked for their ids here.
    for (QProcess *process : findChildren<QProcess *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (process->state() != QProcess::NotRunning && process->processId() > 0)
            Platform::killProcessGroup(process->processId());
    }
}

// allReaped comes each time the count falls to zero, so it can come several times in one program
// run.
void ToolProcessRegistry::processReaped()
{
    if (m_running <= 0)
        return;
    if (--m_running == 0)
        emit allReaped();
}

// Asks a group to end and counts it as running until it is gone, so that allReaped also waits for
// what a tool left behind. A group already watched keeps its first deadline, and one that is gone
// needs nothing.
void ToolProcessRegistry::endGroup(qint64 pgid, int graceMs)
{
    if (m_groups.contains(pgid) || !Platform::processGroupAlive(pgid))
        return;
    // One clock serves all groups and is started once; killAt is a time on it, so restarting it
    // would shift every deadline.
    if (!m_groupClock.isValid())
        m_groupClock.start();
    Platform::terminateProcessGroup(pgid);
    m_groups.insert(pgid, EndingGroup{m_groupClock.elapsed() + graceMs, false});
    processStarted();
    watchGroup(pgid);
}

void ToolProcessRegistry::watchGroup(qint64 pgid)
{
    QTimer::singleShot(groupPollMs, this, [this, pgid] {
        const auto it = m_groups.find(pgid);
        if (it == m_groups.end())
            return;
        const qint64 killAt = it->killAt;
        const qint64 now = m_groupClock.elapsed();
        // With a grace of 5000 ms asked for at 1000, killAt is 6000: the kill goes out at the
        // first look from then on, and after 8000 the group is given up.
        if (!Platform::processGroupAlive(pgid) || now > killAt + groupKillAllowanceMs) {
            m_groups.erase(it);
            processReaped();
            return;
        }
        // The flag keeps the kill to one; later looks just wait for the group to go.
        if (now >= killAt && !it->killed) {
            it->killed = true;
            Platform::killProcessGroup(pgid);
        }
        watchGroup(pgid);
    });
}

ToolProcess::ToolProcess(QObject *parent)
    : QObject(parent)
    , m_silenceTimer(new QTimer(this))
    , m_graceTimer(new QTimer(this))
    , m_stallTimer(new QTimer(this))
{
    // Registered under these names so that the types can travel through queued connections.
    qRegisterMetaType<ToolProcess::Outcome>("ToolProcess::Outcome");
    qRegisterMetaType<ToolProcess::Channel>("ToolProcess::Channel");
    // Silence and grace fire once and are armed again when needed; the stall timer keeps repeating
    // until it is stopped.
    m_silenceTimer->setSingleShot(true);
    m_graceTimer->setSingleShot(true);
    connect(m_silenceTimer, &QTimer::timeout, this, &ToolProcess::onSilenceTick);
    connect(m_stallTimer, &QTimer::timeout, this, &ToolProcess::onStallTick);
    connect(m_graceTimer, &QTimer::timeout, this, [this] { terminateAll(true); });
    ToolProcessRegistry::instance()->m_live.append(this);
}

// Does not wait for running tools: destroying a running QProcess would kill it and block until it
// ends, so those go to the registry. Only ended ones are deleted here.
ToolProcess::~ToolProcess()
{
    if (registryInstance)
        registryInstance->m_live.removeAll(this);
    for (auto &part : m_parts) {
        if (!part->process)
            continue;
        if (part->ended) {
            QObject::disconnect(part->process, nullptr, this, nullptr);
            delete part->process;
        } else {
            handOver(part->process);
        }
        part->process = nullptr;
    }
}

void ToolProcess::setCommand(const CommandText::Command &command)
{
    m_commands = {command};
}

void ToolProcess::setCommand(const QString &program, const QStringList &arguments)
{
    setCommand(CommandText::Command{program, arguments});
}

void ToolProcess::setChain(const QVector<CommandText::Command> &commands)
{
    m_commands = commands;
}

// An empty program removes the writer and its FIFO together. A run under way works on its own
// copies, so this counts from the next start.
void ToolProcess::setFifoWriter(const CommandText::Command &writer, const QString &fifo)
{
    m_writer = writer.program.isEmpty() ? CommandText::Command() : writer;
    m_writerFifo = m_writer.isEmpty() ? QString() : fifo;
}

QString ToolProcess::toolName() const
{
    return programName(0);
}

QString ToolProcess::programName(int index) const
{
    // Once a run has started its own list gives the names, so a command set meanwhile does not
    // change the messages. Both lists put the writer first: with writer W and chain A, B, index 0
    // is W and 1 is A.
    QVector<CommandText::Command> commands = m_runCommands;
    if (commands.isEmpty()) {
        commands = m_commands;
        if (!m_writer.isEmpty())
            commands.prepend(m_writer);
    }
    if (index < 0 || index >= commands.size())
        return QString();
    return QFileInfo(commands.at(index).program).fileName();
}

void ToolProcess::setWriteConfinement(const QStringList &folders, const QStringList &files)
{
    m_writableFolders = folders;
    m_writableFiles = files;
}

// Creates each listed file that is missing, empty, before the rules are built for it, and notes
// its identity so that dropUntouchedFiles can recognise it. A file that cannot be created is
// passed over without failing the run.
void ToolProcess::makeMissingFiles()
{
    m_madeForRun.clear();
    for (const QString &path : qAsConst(m_writableFiles)) {
        const Platform::FileIdentity before = Platform::fileIdentity(path);
        if (before.exists || before.isLink || path.isEmpty() || !QFileInfo(path).isAbsolute())
            continue;
        // O_EXCL: whatever stands there meanwhile is never opened.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            continue;
        file.close();
        // The identity is taken after closing, so that creating the file cannot itself look like a
        // later change.
        m_madeForRun.append({path, Platform::fileIdentity(path)});
    }
}

void ToolProcess::dropUntouchedFiles()
{
    // Opening it to write (and truncate) would have stamped it anew.
    for (const auto &made : qAsConst(m_madeForRun)) {
        // A file that was replaced, changed, turned into a link or given a second hard link stays;
        // only the very file made for the run is removed.
        const Platform::FileIdentity now = Platform::fileIdentity(made.first);
        if (now.isRegularFile && !now.isLink && now.linkCount == 1 && now.sameFileAs(made.second))
            QFile::remove(made.first);
    }
    // Clearing the list makes a second call harmless: after failed rules this runs both in start
    // and in flushAndFinish.
    m_madeForRun.clear();
}

bool ToolProcess::confinementAvailable()
{
    return Platform::confinementAbi() > 0;
}

// Zero or less turns the time-out off. In a running run it is measured from the last output: with
// 30 s of silence behind it, a new limit of 10 s is due at once.
void ToolProcess::setSilenceTimeout(int milliseconds)
{
    m_silenceTimeoutMs = qMax(0, milliseconds);
    if (m_state == State::Running)
        armSilenceTimer();
}

void ToolProcess::setSilenceNoticeInterval(int milliseconds)
{
    m_silenceNoticeMs = qMax(0, milliseconds);
    if (m_state == State::Running)
        armSilenceTimer();
}

void ToolProcess::setStallTimeout(int milliseconds)
{
    m_stallTimeoutMs = qMax(0, milliseconds);
    if (m_stallTimeoutMs == 0) {
        m_stallTimer->stop();
        return;
    }
    // A few looks per stall time, at most one every five seconds.
    m_stallTimer->setInterval(qBound(250, m_stallTimeoutMs / 4, 5000));
    if (m_state == State::Running && !m_decided && !m_stallTimer->isActive())
        m_stallTimer->start();
}

QString ToolProcess::silenceNoticeText(const QString &toolName, int seconds)
{
    // Both values go into one arg call, so a "%2" inside the tool's name is not taken for the
    // place of the seconds.
    return tr("%1 has printed nothing for %2 s").arg(toolName, QString::number(seconds));
}

// Returns false while an earlier run is in Running or Ending. Otherwise it returns true even when
// nothing could be started, and the failure arrives through finished like other outcomes.
bool ToolProcess::start()
{
    if (m_state != State::Idle)
        return false;
    ++m_run;
    // The processes of the last run are all reaped here; drop them.
    for (auto &part : m_parts) {
        // Disconnected first because the handlers point into m_parts, which is cleared right
        // after, while the process itself lives on until the event loop deletes it.
        if (part->process) {
            QObject::disconnect(part->process, nullptr, this, nullptr);
            part->process->deleteLater();
        }
    }
    m_parts.clear();
    m_outReader = std::make_unique<ToolOutputReader>();
    m_outcome = Outcome();
    m_brokenPipe = Outcome();
    m_brokenPipeReader = nullptr;
    m_decided = false;
    m_stopRequested = false;
    // Index 0 is standard output and 1 is standard error, here and in the raw store.
    m_collected[0].clear();
    m_collected[1].clear();
    m_raw[0].clear();
    m_raw[1].clear();
    m_runCommands = m_commands;
    m_runFifo.clear();
    m_sideCount = 0;
    // The writer takes index 0, so the chain itself begins at m_sideCount, which is 1 with a
    // writer and 0 without.
    if (!m_writer.isEmpty()) {
        m_runCommands.prepend(m_writer);
        m_runFifo = m_writerFifo;
        m_sideCount = 1;
    }
    m_state = State::Running;

    // No part exists yet in these early exits, so decide just records the result and
    // flushAndFinish queues the signal.
    if (isQuitting()) {
        decide(Result::Stopped, -1, tr("%1 was not started: the program is ending.").arg(toolName()), 0);
        flushAndFinish();
        return true;
    }
    // The FIFO writer does not count towards the length limit.
    if (m_commands.isEmpty() || m_commands.size() > maxChainLength) {
        decide(Result::FailedToStart, -1,
               m_commands.isEmpty() ? tr("No program to start.")
                                    : tr("A chain of %1 tools is longer than %2.")
                                          .arg(m_commands.size())
                                          .arg(maxChainLength),
               0);
        flushAndFinish();
        return true;
    }
    for (int i = 0; i < m_runCommands.size(); ++i) {
        if (m_runCommands.at(i).program.trimmed().isEmpty()) {
            decide(Result::FailedToStart, -1, tr("No program to start."), i);
            flushAndFinish();
            return true;
        }
    }

    m_runConfined = false;
    if (Platform::confinementAbi() > 0) {
        makeMissingFiles();
        QString problem;
        // The FIFO writer writes the run's own FIFO.
        const QStringList files = m_runFifo.isEmpty() ? m_writableFiles : m_writableFiles + QStringList{m_runFifo};
        m_rules = std::make_unique<Platform::ConfinementRules>(
            Platform::ConfinementRules::build(m_writableFolders, files, &problem));
        // Rules that cannot be built fail the run rather than letting the tool start without them.
        // The files made for the rules are taken back first.
        if (!m_rules->isValid()) {
            m_rules.reset();
            dropUntouchedFiles();
            decide(Result::FailedToStart, -1, tr("%1 could not be confined: %2").arg(toolName(), problem), 0);
            flushAndFinish();
            return true;
        }
        m_runConfined = true;
    }

    // All parts are built before one starts, since pipes need both ends. With writer W and chain
    // A, B, W is the side part, B is the last, and the joining loop starts at 1 and connects A to
    // B alone.
    for (int i = 0; i < m_runCommands.size(); ++i) {
        auto part = std::make_unique<Part>();
        part->index = i;
        part->side = i < m_sideCount;
        part->last = i == m_runCommands.size() - 1;
        auto *process = new GroupLeaderProcess(this);
        if (m_rules)
            process->setConfinement(m_rules->descriptor());
        part->process = process;
        part->process->setObjectName(programName(i));
        part->process->setProcessChannelMode(QProcess::SeparateChannels);
        m_parts.push_back(std::move(part));
    }
    // Chains are joined before anything starts.
    for (size_t i = size_t(m_sideCount); i + 1 < m_parts.size(); ++i)
        m_parts[i]->process->setStandardOutputProcess(m_parts[i + 1]->process);

    m_clock.start();
    m_lastOutputMs = 0;
    m_noticeSent = false;
    m_lastWorkMs = 0;
    m_cpuTicks = 0;
    m_treeProcesses.clear();
    m_stallReported = false;
    // A program that cannot be started may report so inside startPart, which sets m_decided. The
    // parts after it are marked ended here because no signal will come for them.
    for (int i = 0; i < int(m_parts.size()); ++i) {
        if (m_decided)
            m_parts[size_t(i)]->ended = true; // an earlier one failed at once: this one never starts
        else
            startPart(i);
    }
    // Every child has its copy of the ruleset now.
    m_rules.reset();
    // If A of a chain A, B failed at once, partEnded saw B not yet ended and left the run open; B
    // has been marked since, and this check finishes it. A single tool that failed at once has
    // already moved the state to Ending.
    if (m_state == State::Running) {
        bool allEnded = true;
        for (const auto &part : m_parts)
            allEnded = allEnded && part->ended;
        if (allEnded) {
            flushAndFinish();
        } else {
            armSilenceTimer();
            if (m_stallTimeoutMs > 0)
                m_stallTimer->start();
        }
    }
    return true;
}

void ToolProcess::startPart(int index)
{
    Part *part = m_parts[size_t(index)].get();
    QProcess *process = part->process;
    const CommandText::Command &command = m_runCommands.at(index);
    // The side part and, unless the caller feeds it, the first of the chain get an empty input, so
    // that a tool asking for input sees the end of it instead of waiting. Later tools read from
    // the pipe.
    if (part->side || (index == m_sideCount && !m_feedsInput))
        process->setStandardInputFile(QProcess::nullDevice());
    if (m_discardStandardError)
        process->setStandardErrorFile(QProcess::nullDevice());
    if (!m_workingDirectory.isEmpty())
        process->setWorkingDirectory(m_workingDirectory);
    if (!m_temporaryFolder.isEmpty()) {
        // Starts from the program's own environment, because setting one replaces what the tool
        // would otherwise inherit.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"TMPDIR", "TMP", "TEMP"})
            environment.insert(QLatin1String(name), m_temporaryFolder);
        process->setProcessEnvironment(environment);
    }
    process->setProgram(command.program);
    process->setArguments(command.arguments);

    const quint64 run = m_run;
    connect(process, &QProcess::readyReadStandardError, this, [this, part] {
        if (!part->ended)
            readChannel(*part, Channel::StandardError);
    });
    // The standard output of the other parts goes straight to the next process and cannot be read
    // here.
    if (part->last || part->side) {
        connect(process, &QProcess::readyReadStandardOutput, this, [this, part] {
            if (!part->ended)
                readChannel(*part, Channel::StandardOutput);
        });
    }
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, part, run](int exitCode, QProcess::ExitStatus status) {
                if (run == m_run)
                    onPartFinished(part, exitCode, status == QProcess::CrashExit);
            });
    connect(process, &QProcess::errorOccurred, this, [this, part, run](QProcess::ProcessError error) {
        if (run == m_run)
            onPartError(part, int(error));
    });

    // Counted before the start, because a failure can be reported inside it and partEnded then
    // gives the count back.
    part->counted = true;
    ToolProcessRegistry::instance()->processStarted();
    {
        const Platform::ToolForkGuard forking;
        process->start(QIODevice::ReadWrite);
    }
    if (part->ended)
        return; // failed at once
    const qint64 pid = process->processId();
    part->pid = pid;
    // The child does the same in setupChildProcess; doing it from both sides means the group
    // exists whichever process runs first.
    Platform::makeProcessGroupLeader(pid);
    if (pid > 0 && m_priority != Platform::ProcessPriority::Normal)
        Platform::setProcessPriority(pid, m_priority);
}

ToolProcess::Part *ToolProcess::firstChainPart() const
{
    return int(m_parts.size()) > m_sideCount ? m_parts[size_t(m_sideCount)].get() : nullptr;
}

// Returns -1 when input is not fed or the first tool of the chain has ended. Otherwise the count
// is what QProcess accepted into its buffer, which is not yet what the tool has read.
qint64 ToolProcess::write(const QByteArray &bytes)
{
    Part *first = firstChainPart();
    if (!m_feedsInput || !first || first->ended || !first->process)
        return -1;
    return first->process->write(bytes);
}

// QProcess closes the channel once the bytes already written have gone out. A tool that reads to
// the end of its input keeps waiting until then.
void ToolProcess::closeInput()
{
    Part *first = firstChainPart();
    if (m_feedsInput && first && first->process)
        first->process->closeWriteChannel();
}

qint64 ToolProcess::processId(int index) const
{
    if (index < 0 || index >= int(m_parts.size()))
        return 0;
    const Part &part = *m_parts[size_t(index)];
    return part.ended || !part.process ? 0 : part.process->processId();
}

void ToolProcess::readPart(Part &part)
{
    readChannel(part, Channel::StandardError);
    if (part.last || part.side)
        readChannel(part, Channel::StandardOutput);
}

void ToolProcess::readChannel(Part &part, Channel channel)
{
    QProcess *process = part.process;
    if (!process)
        return;
    const bool out = channel == Channel::StandardOutput;
    const QByteArray bytes = out ? process->readAllStandardOutput() : process->readAllStandardError();
    // Bytes count as a sign of life even when decoding later leaves no text of them.
    if (bytes.isEmpty())
        return;
    if (m_state == State::Running)
        noteOutput();
    // A FIFO writer's standard output feeds nothing: it reads as messages.
    const Channel shown = out && part.side ? Channel::StandardError : channel;
    if (m_collectRawOutput)
        m_raw[shown == Channel::StandardOutput ? 0 : 1] += bytes;
    // Binary output is passed on undecoded, so it appears in neither the collected text nor the
    // lines.
    if (m_binaryStandardOutput && shown == Channel::StandardOutput) {
        if (!m_stopRequested)
            emit bytesRead(bytes);
        return;
    }
    // Each part has its own reader for standard error, so half a line of one tool is not joined to
    // the output of another.
    emitChunk(shown, out ? (part.side ? part.out : *m_outReader) : part.err, bytes);
}

void ToolProcess::emitChunk(Channel channel, ToolOutputReader &reader, const QByteArray &bytes)
{
    const QString text = reader.decode(bytes);
    if (text.isEmpty())
        return;
    // Collected before the stop is looked at, so the text also holds what still arrives after a
    // stop.
    if (m_collectOutput)
        m_collected[channel == Channel::StandardOutput ? 0 : 1] += text;
    // Lines are cut only for a listener: runners that read whole text (the
    // analysers) would otherwise pay for a list of every line of the output.
    static const QMetaMethod linesSignal = QMetaMethod::fromSignal(&ToolProcess::linesRead);
    const QStringList lines = isSignalConnected(linesSignal) ? reader.cutLines(text) : QStringList();
    // The caller that stopped the run wants nothing more of it.
    if (m_stopRequested)
        return;
    // A receiver of outputRead may stop the run; the lines of the same chunk are then held back.
    const quint64 run = m_run;
    emit outputRead(channel, text);
    if (run != m_run || m_stopRequested)
        return;
    if (!lines.isEmpty())
        emit linesRead(channel, lines);
}

void ToolProcess::onPartFinished(Part *part, int exitCode, bool crashed)
{
    if (part->ended)
        return;
    // What is left in the channels is read before the part is marked ended, since the read
    // handlers ignore an ended part.
    readPart(*part);
    const Part *reader = readerOf(*part);
    // A writer killed by a broken pipe is often the victim of its reader. In a chain A, B where B
    // exits with 2 but A is reaped first, A's crash is held back and B's code 2 decides the run
    // with index 1.
    if (crashed && Platform::endedByBrokenPipe(exitCode) && reader && !reader->ended && !m_decided
        && !m_brokenPipeReader) {
        // Both ends are often reaped in one turn, the writer's first.
        m_brokenPipe = Outcome{Result::Crashed, -1, tr("%1 crashed.").arg(programName(part->index)), part->index};
        m_brokenPipeReader = reader;
    } else if (crashed) {
        decide(Result::Crashed, -1, tr("%1 crashed.").arg(programName(part->index)), part->index);
    } else if (exitCode != 0) {
        decide(Result::NonZeroExit, exitCode,
               tr("%1 exited with code %2.").arg(programName(part->index), QString::number(exitCode)),
               part->index);
    }
    // The reader has now ended without a failure of its own, so the crash held back for its writer
    // becomes the result after all.
    if (part == m_brokenPipeReader && !m_decided) {
        const Outcome held = m_brokenPipe;
        decide(held.result, held.exitCode, held.text, held.processIndex);
    }
    // Comes after decide, because ending the last part finishes the run, and an undecided run is
    // recorded as a clean finish.
    partEnded(*part);
}

// The FIFO writer is read by the first tool of the chain, each other part by its neighbour; the
// last has no reader and gives null.
const ToolProcess::Part *ToolProcess::readerOf(const Part &part) const
{
    if (part.side)
        return firstChainPart();
    const std::size_t next = std::size_t(part.index) + 1;
    return part.last || next >= m_parts.size() ? nullptr : m_parts[next].get();
}

void ToolProcess::onPartError(Part *part, int error)
{
    // Every other error is followed by finished().
    if (part->ended || error != QProcess::FailedToStart)
        return;
    decide(Result::FailedToStart, -1,
           tr("%1 could not be started: %2").arg(m_runCommands.at(part->index).program, part->process->errorString()),
           part->index);
    partEnded(*part);
}

void ToolProcess::partEnded(Part &part)
{
    part.ended = true;
    // What the tool started and left running is ended with it.
    if (part.pid > 0)
        ToolProcessRegistry::instance()->endGroup(part.pid, m_stopGraceMs);
    // A group that outlives its tool was counted by endGroup just before, so the count goes from 1
    // to 2 and back to 1, and allReaped does not come too early.
    if (part.counted) {
        part.counted = false;
        ToolProcessRegistry::instance()->processReaped();
    }
    if (!m_runFifo.isEmpty())
        releaseFifoPartner(m_run);
    for (const auto &other : m_parts) {
        if (!other->ended)
            return;
    }
    flushAndFinish();
}

bool ToolProcess::chainEnded() const
{
    for (size_t i = size_t(m_sideCount); i < m_parts.size(); ++i) {
        if (!m_parts[i]->ended)
            return false;
    }
    return true;
}

// One side of the FIFO is gone while the other may wait in open() for it for
// ever: a reader is given the end of the data, a writer a failing write. The
// waiting process may not have reached its open() yet, so this is tried
// again while it runs. A failed or stopped run ends its tools anyway.
void ToolProcess::releaseFifoPartner(quint64 run)
{
    // A retry set for an earlier run ends here, as does one for a run that is decided, finished or
    // without a writer.
    if (run != m_run || m_state != State::Running || m_decided || m_parts.empty() || !m_parts.front()->side)
        return;
    const Part *writer = m_parts.front().get();
    const Part *reader = firstChainPart();
    bool again = false;
    // Readers are released until the platform call reports success. A writer is tried again every
    // 50 ms until it ends, whatever the call achieved.
    if (writer->ended && reader && !reader->ended) {
        again = !Platform::releaseFifoReaders(m_runFifo);
    } else if (!writer->ended && chainEnded()) {
        Platform::releaseFifoWriters(m_runFifo);
        again = true;
    }
    if (again)
        QTimer::singleShot(50, this, [this, run] { releaseFifoPartner(run); });
}

// The first result other than a clean exit decides the run; the rest of a
// chain is then ended, so that no tool waits forever on a dead neighbour.
void ToolProcess::decide(Result result, int exitCode, const QString &text, int index)
{
    // Later results, such as the crashes of tools ended from here, leave the first one standing.
    if (m_decided)
        return;
    m_decided = true;
    m_outcome = Outcome{result, exitCode, text, index};
    m_silenceTimer->stop();
    m_stallTimer->stop();
    // A tool that timed out is killed at once; after other results the tools are asked to end and
    // get the grace time.
    terminateAll(result == Result::TimedOut);
}

void ToolProcess::terminateAll(bool killNow)
{
    bool anyRunning = false;
    for (const auto &part : m_parts) {
        // Parts that never started or are already reaped have no group to signal here.
        if (part->ended || !part->process || part->process->state() == QProcess::NotRunning || part->pid <= 0)
            continue;
        anyRunning = true;
        if (killNow)
            Platform::killProcessGroup(part->pid);
        else
            Platform::terminateProcessGroup(part->pid);
    }
    // A timer already running is left alone, so a second stop does not put off the kill.
    if (anyRunning && !killNow && !m_graceTimer->isActive())
        m_graceTimer->start(m_stopGraceMs);
    if (killNow)
        m_graceTimer->stop();
}

void ToolProcess::stop()
{
    if (m_state != State::Running)
        return;
    // Set before the tools are signalled, so that what they print while ending is no longer passed
    // to the caller.
    m_stopRequested = true;
    const QString tool = toolName();
    decide(Result::Stopped, -1, tr("%1 was stopped.").arg(tool), 0);
    terminateAll(false); // also after another result: the caller wants the tools gone
}

void ToolProcess::flushAndFinish()
{
    m_silenceTimer->stop();
    m_graceTimer->stop();
    m_stallTimer->stop();
    // Every tool of the run is gone: a file made for it that none of them
    // opened to write was never made.
    dropUntouchedFiles();
    // Nothing went wrong, so the run counts as finished and is put down to the last tool of the
    // chain.
    if (!m_decided) {
        const int index = m_runCommands.size() - 1;
        m_outcome = Outcome{Result::Finished, 0, tr("%1 finished.").arg(programName(index)), index};
        m_decided = true;
    }
    m_state = State::Ending;
    // The unfinished last lines belong to the run too.
    const quint64 run = m_run;
    // After a stop the unfinished lines are dropped like the rest of the output. Otherwise those
    // of the FIFO writer's standard output go out as standard error, as its complete lines did.
    if (!m_stopRequested) {
        for (auto &part : m_parts) {
            for (ToolOutputReader *reader : {&part->err, &part->out}) {
                const QStringList lines = reader->finish();
                if (!lines.isEmpty())
                    emit linesRead(Channel::StandardError, lines);
                if (run != m_run)
                    return;
            }
        }
        if (m_outReader) {
            const QStringList lines = m_outReader->finish();
            if (!lines.isEmpty())
                emit linesRead(Channel::StandardOutput, lines);
        }
    }
    // Queued, so that finished comes after start has returned even when the run failed at once,
    // and outside the handlers of QProcess. Qt drops the call if this object is deleted first.
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            if (run != m_run || m_state != State::Ending)
                return;
            // Idle is set before the signal so that a receiver can start the next run right away.
            m_state = State::Idle;
            // A copy: a receiver may delete this object.
            const Outcome outcome = m_outcome;
            emit finished(outcome);
        },
        Qt::QueuedConnection);
}

void ToolProcess::noteOutput()
{
    m_lastOutputMs = m_clock.elapsed();
    // After a notice the timer only waits for the time-out: a new silent
    // stretch needs it back at the notice.
    const bool noticeWasSent = m_noticeSent;
    // With a notice at 10 s and a time-out at 60 s, output at 12 s after a notice arms the timer
    // again for 22 s. While no notice has been sent, a running timer is left as it is, so steady
    // output costs no restarts.
    m_noticeSent = false;
    if (noticeWasSent || !m_silenceTimer->isActive())
        armSilenceTimer();
}

// One timer serves both the time-out and the notice; output only moves the
// mark, and the timer re-arms itself from it when it fires.
void ToolProcess::armSilenceTimer()
{
    if (m_state != State::Running || m_decided) {
        m_silenceTimer->stop();
        return;
    }
    // With a time-out of 60 s, a notice at 10 s and the last output 4 s ago, the timer is set to
    // the smaller of 56 and 6 s.
    const qint64 silent = m_clock.elapsed() - m_lastOutputMs;
    qint64 next = LLONG_MAX;
    if (m_silenceTimeoutMs > 0)
        next = qMin(next, m_silenceTimeoutMs - silent);
    if (m_silenceNoticeMs > 0 && !m_noticeSent)
        next = qMin(next, m_silenceNoticeMs - silent);
    if (next == LLONG_MAX) {
        m_silenceTimer->stop();
        return;
    }
    // A limit already passed gives a negative rest, which becomes 0 and fires at the next turn of
    // the event loop.
    m_silenceTimer->start(int(qBound<qint64>(0, next, INT_MAX)));
}

// Compares the processes and their CPU time with the previous look and stores them for the next
// one. The comparison is for difference, not growth: a total falling from 500 to 300 ticks because
// a child ended counts as work. So does a suspended tool, which keeps a pause from being reported
// as a stall.
bool ToolProcess::toolsWorked()
{
    quint64 ticks = 0;
    QVector<qint64> processes;
    bool suspended = false;
    for (const auto &part : m_parts) {
        if (part->ended || part->pid <= 0)
            continue;
        const Platform::ProcessTreeUsage usage = Platform::processTreeUsage(part->pid);
        ticks += usage.cpuTicks;
        processes += usage.processes;
        suspended = suspended || usage.stopped;
    }
    // A process that starts or ends is work too (and takes its CPU time
    // along with it).
    const bool changed = ticks != m_cpuTicks || processes != m_treeProcesses;
    m_cpuTicks = ticks;
    m_treeProcesses = processes;
    return changed || suspended;
}

void ToolProcess::onStallTick()
{
    if (m_state != State::Running || m_decided || m_stallTimeoutMs <= 0) {
        m_stallTimer->stop();
        return;
    }
    const qint64 now = m_clock.elapsed();
    if (toolsWorked())
        m_lastWorkMs = now;
    const qint64 lastActivity = qMax(m_lastWorkMs, m_lastOutputMs);
    // One stall is reported once. It ends when output or work is seen later than the report, and
    // only then can another be reported.
    if (m_stallReported) {
        if (lastActivity > m_stallReportedMs) {
            m_stallReported = false;
            emit stallEnded();
        }
        return;
    }
    // With a limit of 60000 ms and the last activity at 12000, the first look from 72000 on
    // reports 60 s or a little more. The run itself goes on.
    if (now - lastActivity >= m_stallTimeoutMs) {
        m_stallReported = true;
        m_stallReportedMs = now;
        emit stalled(int((now - lastActivity) / 1000));
    }
}

void ToolProcess::onSilenceTick()
{
    if (m_state != State::Running || m_decided)
        return;
    // Output since the timer was armed has only moved the mark, so the silence is measured again;
    // if no limit is reached, the timer is set for the rest.
    const qint64 silent = m_clock.elapsed() - m_lastOutputMs;
    // Looked at before the notice, so when both are due the run ends without one.
    if (m_silenceTimeoutMs > 0 && silent >= m_silenceTimeoutMs) {
        decide(Result::TimedOut, -1,
               tr("%1 gave no output for %2 seconds and was stopped.")
                   .arg(toolName(), QString::number(m_silenceTimeoutMs / 1000.0)),
               0);
        return;
    }
    if (m_silenceNoticeMs > 0 && !m_noticeSent && silent >= m_silenceNoticeMs) {
        // Set before the signal, because a receiver that changes the limits arms the timer again
        // and would otherwise aim it at the same notice.
        m_noticeSent = true;
        const quint64 run = m_run;
        emit silentFor(int(silent / 1000));
        if (run != m_run)
            return;
    }
    armSilenceTimer();
}

// A process whose owner is gone: the registry ends and reaps it without
// anyone waiting.
void ToolProcess::handOver(QProcess *process)
{
    QObject::disconnect(process, nullptr, this, nullptr);
    const qint64 pid = process->processId();
    ToolProcessRegistry *registry = registryInstance;
    if (!registry || QCoreApplication::closingDown()) {
        // Gives back the count taken in startPart, since no handler will do so once the process is
        // deleted here.
        if (registry)
            registry->processReaped();
        // The program is ending; Qt's own clean-up reaps the tool, and what
        // it started goes with it.
        if (pid > 0)
            Platform::killProcessGroup(pid);
        delete process;
        return;
    }
    // Without a new parent the process would be destroyed together with its owner.
    process->setParent(registry);
    const int graceMs = m_stopGraceMs;
    // Can be reached from finished, from an error and from the direct call below. The property
    // lets it act once, so that the process is not counted down twice. The grace time is a copy
    // because the owner is gone by then.
    const auto reaped = [registry, process, pid, graceMs] {
        if (process->property("vidraxReaped").toBool())
            return;
        process->setProperty("vidraxReaped", true);
        if (pid > 0)
            registry->endGroup(pid, graceMs);
        registry->processReaped();
        process->deleteLater();
    };
    QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), registry, reaped);
    QObject::connect(process, &QProcess::errorOccurred, registry, [process, reaped](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart || process->state() == QProcess::NotRunning)
            reaped();
    });
    // A process that has already ended sends no further signal, so it is cleared away directly.
    if (process->state() == QProcess::NotRunning) {
        reaped();
        return;
    }
    Platform::terminateProcessGroup(pid);
    // The process is the timer's context: once it is deleted the kill is dropped and cannot hit a
    // later group with the same id.
    QTimer::singleShot(m_stopGraceMs, process, [process, pid] {
        if (process->state() != QProcess::NotRunning)
            Platform::killProcessGroup(pid);
    });
}

// The tool runs on after this program and is not counted by the registry, so stopAll does not
// reach it. error is written only on failure.
bool ToolProcess::startDetached(const QString &program, const QStringList &arguments, QString *error)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

void ToolProcess::stopAll()
{
    ToolProcessRegistry *registry = ToolProcessRegistry::instance();
    // Works on a copy and checks each entry against the live list, because stopping one tool may
    // lead to another being deleted. It returns without waiting for the tools to end.
    const QVector<ToolProcess *> live = registry->m_live;
    for (ToolProcess *tool : live) {
        if (registry->m_live.contains(tool))
            tool->stop();
    }
}

// Affects later starts, which then end as Stopped; tools already running are left to stopAll.
void ToolProcess::setQuitting(bool quitting)
{
    quittingGate = quitting;
}

bool ToolProcess::isQuitting()
{
    return quittingGate || Platform::TerminationSignalWatcher::signalPending();
}

// Counts the existing objects, running or idle, and does not create the registry just to answer.
int ToolProcess::liveCount()
{
    return registryInstance ? registryInstance->m_live.size() : 0;
}

const QString &ToolProcess::collectedText(Channel channel) const
{
    return m_collected[channel == Channel::StandardOutput ? 0 : 1];
}

// Moves the text out instead of copying it, leaving the store for that channel empty.
QString ToolProcess::takeCollectedText(Channel channel)
{
    return std::move(m_collected[channel == Channel::StandardOutput ? 0 : 1]);
}

// The reference is to the run's own store, which the next start clears.
const QByteArray &ToolProcess::rawOutput(Channel channel) const
{
    return m_raw[channel == Channel::StandardOutput ? 0 : 1];
}
