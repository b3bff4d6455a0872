/*
 * Asks external tools for their versions by running them and reading what they print. A run takes
 * tools from m_queue through checkNext, while single checks enter at checkSingle; both lead to
 * startProbe and launch, and the process result comes back through processFinished. finishProbe
 * then frees the slot and calls checkNext, which keeps the run going until finishRunIfDone emits
 * toolVersionsUpdated. m_probes holds the running probe of each tool, and its forRun and forSingle
 * flags record who waits for the answer. After stop, no further check is accepted.
 */
#include "app/tools/GetToolVersions.h"

#include "core/CommandText.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ToolTable.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

namespace {

// Uses a fixed translation context, so that texts are found under the class name wherever the call
// stands.
QString trText(const char *text)
{
    return QCoreApplication::translate("GetToolVersions", text);
}

// Tool output up to its first zero byte, as UTF-8.
QString decodeOutput(const QByteArray &bytes)
{
    // indexOf gives -1 when there is no zero byte, and then all bytes are used. With the bytes
    // "1.2", zero, "xy" the position is 3 and the text becomes "1.2".
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes);
}

} // namespace

// A hash that is passed in is shared, not copied: checkSingle writes paths into it, and it has to
// outlive this object. Without one, the object creates its own and deletes it in the destructor.
// The parallel limit is kept between 2 and 8, so one core gives 2 and sixteen cores give 8.
GetToolVersions::GetToolVersions(QObject *parent, QHash<QString, QString> *toolPaths)
    : QObject(parent)
    , m_toolPaths(toolPaths ? toolPaths : new QHash<QString, QString>())
    , m_ownsToolPaths(!toolPaths)
{
    setObjectName(QStringLiteral("GetToolVersions"));
    // Version calls are short; a few at a time keeps a small machine responsive.
    m_maxParallel = qBound(2, QThread::idealThreadCount(), 8);
    connectToParent();
}

GetToolVersions::~GetToolVersions()
{
    // The map is emptied before the probes are deleted, so it never holds a pointer to a deleted
    // probe.
    const QList<Probe *> probes = m_probes.values();
    m_probes.clear();
    for (Probe *probe : probes)
        deleteProbe(probe);
    if (m_ownsToolPaths)
        delete m_toolPaths;
}

// Uses text-based connections, so the parent's class need not be known here. The names and
// argument lists must match slots declared in the parent; a mismatch shows up at run time, not
// when compiling.
void GetToolVersions::connectToParent()
{
    QObject *owner = parent();
    if (!owner) {
        sendMessage(ERROR, QStringLiteral("GetTools connectToParent called without a parent present!"));
        return;
    }
    checkedConnect(this, SIGNAL(toolVersionsUpdated()), owner, SLOT(updatedVersions()));
    checkedConnect(this, SIGNAL(versionUpdate(QString, QString, QString)), owner,
                   SLOT(updateSingleVersion(QString, QString, QString)));
    // A capability reaches the parent through its row in this table. Emitting the signal in
    // emitCapability is not enough by itself.
    static const char *const capabilities[][2] = {
        {SIGNAL(ffmpegHasFaac(bool)), SLOT(ffmpegHasFaac(bool))},
        {SIGNAL(ffmpegHasLame(bool)), SLOT(ffmpegHasLame(bool))},
        {SIGNAL(ffmpegHasLibvo(bool)), SLOT(ffmpegHasLibvo(bool))},
        {SIGNAL(ffmpegHasVorbis(bool)), SLOT(ffmpegHasVorbis(bool))},
        {SIGNAL(ffmpegHasLibAss(bool)), SLOT(ffmpegHasLibAss(bool))},
        {SIGNAL(ffmpegHasFdkAac(bool)), SLOT(ffmpegHasFdkAac(bool))},
        {SIGNAL(ffmpegHasLibBluray(bool)), SLOT(ffmpegHasLibBluray(bool))},
        {SIGNAL(ffmpegHasAudioFilter(bool)), SLOT(ffmpegHasAudioFilter(bool))},
        {SIGNAL(mplayerHasLibBluray(bool)), SLOT(mplayerHasLibBluray(bool))},
        {SIGNAL(oldProRes(bool)), SLOT(oldProRes(bool))},
        {SIGNAL(mencoderHasFaac(bool)), SLOT(mencoderHasFaac(bool))},
        {SIGNAL(vpxencHasVP9(bool)), SLOT(vpxencHasVP9(bool))},
        {SIGNAL(mencoderHasLame(bool)), SLOT(mencoderHasLame(bool))},
        {SIGNAL(mencoderHasLavc(bool)), SLOT(mencoderHasLavc(bool))},
        {SIGNAL(mencoderHasFdkAac(bool)), SLOT(mencoderHasFdkAac(bool))},
        {SIGNAL(x264SupportOpenCL(bool)), SLOT(x264SupportOpenCL(bool))},
        {SIGNAL(x264SupportFadeCompensate(bool)), SLOT(x264SupportFadeCompensate(bool))},
        {SIGNAL(x264SupportAdaptive3(bool)), SLOT(x264SupportAdaptive3(bool))},
        {SIGNAL(mkvtoolnixFromRovi(bool)), SLOT(mkvtoolnixFromRovi(bool))}};
    for (const auto &pair : capabilities)
        checkedConnect(this, pair[0], owner, pair[1]);
}

// Ends this object's work for good: nothing here sets m_stopped back to false. Running processes
// are detached and stopped, and neither toolVersionsUpdated nor versionUpdate is sent for the
// dropped probes.
void GetToolVersions::stop()
{
    m_stopped = true;
    m_runActive = false;
    m_queue.clear();
    const QList<Probe *> probes = m_probes.values();
    m_probes.clear();
    for (Probe *probe : probes)
        deleteProbe(probe);
}

// Values below 1 are raised to 1 ms. The new limit applies to processes launched afterwards,
// including a retry.
void GetToolVersions::setProbeTimeout(int milliseconds)
{
    m_probeTimeoutMs = qMax(1, milliseconds);
}

// Limits what checkNext starts. A single check is launched even when all slots are taken, but it
// then counts towards the limit.
void GetToolVersions::setMaxParallelProbes(int count)
{
    m_maxParallel = qMax(1, count);
}

// The hash is kept by pointer and receives the new versions, so it must stay alive while this
// object uses it; null switches to the object's own hash. Tools that already have a version in it
// are not called. With run set to false the queue is filled, but this call starts nothing.
void GetToolVersions::setKnownToolVersions(QHash<QString, QString> *knownVersions, bool run)
{
    if (m_stopped)
        return;
    sendMessage(PROCESSING, QStringLiteral(" setting known tool versions,..."));
    m_knownVersions = knownVersions;
    m_runTimer.start();
    m_queue = m_toolPaths->keys();
    if (!run)
        return;
    m_runActive = true;
    checkNext();
}

// Gives an empty text for a tool without an entry, which the callers take as "still to be asked".
QString GetToolVersions::knownVersion(const QString &tool) const
{
    return (m_knownVersions ? *m_knownVersions : m_ownVersions).value(tool);
}

double GetToolVersions::runSeconds() const
{
    // Before the first setKnownToolVersions the timer is not valid and the result is 0. An elapsed
    // time of 1500 ms gives 1.5.
    return m_runTimer.isValid() ? m_runTimer.elapsed() / 1000.0 : 0.0;
}

// Fills the free slots from the queue. checkSingle can come back here before it returns, when a
// tool is skipped or fails at once. This works because the queue and the probes are members: the
// inner call takes further tools, and the outer loop tests both again before going on.
void GetToolVersions::checkNext()
{
    if (!m_runActive)
        return;
    sendMessage(INFO, QStringLiteral("calling next"));
    while (!m_queue.isEmpty() && m_probes.size() < m_maxParallel) {
        const QString tool = m_queue.takeFirst();
        sendMessage(PROCESSING, QStringLiteral("Checking version for"), tool);
        if (Probe *running = m_probes.value(tool)) {
            // A single check of this tool is under way; the run takes its answer.
            running->forRun = true;
            continue;
        }
        // The "0" stored for a tool that gave no version counts as known too, so a run does not
        // call that tool again.
        const QString version = knownVersion(tool).trimmed();
        if (!version.isEmpty()) {
            sendMessage(PROCESSING, QStringLiteral(" -> version known"), version);
            continue;
        }
        const QString path = m_toolPaths->value(tool).trimmed();
        if (path.isEmpty()) {
            sendMessage(PROCESSING, QStringLiteral("skipping ") + tool + QStringLiteral(", since path is empty!"),
                        runSeconds());
            continue;
        }
        checkSingle(tool, path, false);
    }
    // Needed here as well as after a probe: if all tools were skipped, no probe would ever finish
    // and report the end of the run.
    finishRunIfDone();
}

void GetToolVersions::finishRunIfDone()
{
    if (!m_runActive || !m_queue.isEmpty())
        return;
    // Probes started only for a single check do not hold up the end of the run.
    for (const Probe *probe : qAsConst(m_probes)) {
        if (probe->forRun)
            return;
    }
    // Cleared before the signal, so that the nested calls of checkNext do not report the end a
    // second time and a receiver can start a new run.
    m_runActive = false;
    sendMessage(INFO, QStringLiteral(" finished checking versions, after"), runSeconds());
    emit toolVersionsUpdated();
}

// Decides whether a tool has to be called at all. The path is recorded first, even if the call is
// then skipped. To have a tool asked again, its known version must be removed beforehand. A
// skipped single check is still answered with versionUpdate, and a skipped tool of a run passes
// control on to checkNext.
void GetToolVersions::checkSingle(const QString &name, const QString &path, bool single)
{
    if (m_stopped)
        return;
    sendMessage(INFO, trText("Check name: %1, path: %2, checkSingle").arg(name, path), single);
    m_toolPaths->insert(name, path);

    bool forRun = !single;
    bool forSingle = single;
    QString skipped;
    if (ToolTable::keysWithoutVersionCall().contains(name))
        skipped = QStringLiteral(" -> Skipping ") + name + QStringLiteral(" since it has no version info");
    else if (!knownVersion(name).isEmpty())
        skipped = QStringLiteral(" -> Skipping ") + name + QStringLiteral(" since version is already known");
    else if (!versionCallFor(name, path).known)
        sendMessage(ERROR, QStringLiteral(" -> ") + MessageText(trText("Unknown tool %1 in GetToolVersions!")).arg(name));
    else {
        // take removes the old probe from the map before it is deleted. If the run waits for a
        // tool and the user checks the same tool, the new probe carries both flags: the user gets
        // versionUpdate, and the run does not end before this answer.
        if (Probe *earlier = m_probes.take(name)) {
            // The newer request takes the slot over; whoever waited for the
            // earlier call gets the answer of this one.
            forRun = forRun || earlier->forRun;
            forSingle = forSingle || earlier->forSingle;
            deleteProbe(earlier);
        }
        startProbe(name, path, forRun, forSingle);
        return;
    }
    if (!skipped.isEmpty())
        sendMessage(PROCESSING, skipped);
    if (forSingle)
        emit versionUpdate(name, knownVersion(name).trimmed(), m_toolPaths->value(name));
    else
        checkNext();
}

// Prepares the probe and launches it. A path that is not absolute or does not exist ends the probe
// without storing a version, so the tool remains unknown and can be asked again after the path was
// changed.
void GetToolVersions::startProbe(const QString &name, const QString &path, bool forRun, bool forSingle)
{
    auto *probe = new Probe;
    probe->tool = name;
    probe->path = path;
    probe->forRun = forRun;
    probe->forSingle = forSingle;
    // The probe takes its slot before the path tests, because finishProbe and the parallel limit
    // both rely on the map.
    m_probes.insert(name, probe);

    const VersionCall call = versionCallFor(name, path);
    sendMessage(INTERNALS, MessageText(QStringLiteral("versionCheck, path: %1, call additions: %2"))
                               .arg(path, call.arguments.join(QLatin1Char(' '))));
    const QString absolute = relativeToAbsolutePath(path);
    sendMessage(INTERNALS, QStringLiteral("absolute path"), absolute);
    // A relative path would be looked up from wherever the program was started.
    if (!QDir::isAbsolutePath(absolute)) {
        sendMessage(POPUP, MessageText(trText("%1 doesn't seem to be a valid path")).arg(absolute));
        finishProbe(probe);
        return;
    }
    if (!QFileInfo::exists(absolute)) {
        sendMessage(POPUP, MessageText(trText("%1 doesn't exist!")).arg(absolute));
        finishProbe(probe);
        return;
    }
    const Platform::ToolStart start = Platform::toolStart(absolute);
    if (!start.isValid()) {
        // Not a file that can be started (no execute permission, no java):
        // trying again would change nothing.
        probe->program = absolute;
        probe->attempt = 1;
        probeFailed(probe, Failure::NotStarted, -1);
        return;
    }
    // The program to start can differ from the tool's file. The arguments needed to start it come
    // first, followed by those that ask for the version.
    probe->program = start.program;
    probe->arguments = start.arguments + call.arguments;
    launch(probe);
}

// Used for the first attempt and for the retry. The connection captures the bare probe pointer, so
// detachProcess must cut it before the probe is deleted.
void GetToolVersions::launch(Probe *probe)
{
    auto *process = new ToolProcess(this);
    process->setObjectName(probe->tool);
    // Nothing reads a version call's input (ToolProcess gives it the null
    // device); a version call that prints nothing in time is ended.
    process->setCommand(probe->program, probe->arguments);
    process->setSilenceTimeout(m_probeTimeoutMs);
    process->setCollectRawOutput(true);
    connect(process, &ToolProcess::finished, this,
            [this, probe](const ToolProcess::Outcome &outcome) { processFinished(probe, outcome); });
    probe->process = process;

    sendMessage(PROCESSING, QStringLiteral(" calling"), commandText(probe));
    emit probeStarted(probe->tool);
    process->start();
}

QString GetToolVersions::commandText(const Probe *probe) const
{
    // This joined text is for messages. The process itself gets the program and its arguments
    // separately, so quoting here does not affect the call.
    return CommandText::join(QStringList{probe->program} + probe->arguments);
}

// Sorts the outcome: failures go to probeFailed, which may try again, and ended processes are
// judged by their output. The probe may be deleted by any of the calls made here, so nothing
// touches it after them.
void GetToolVersions::processFinished(Probe *probe, const ToolProcess::Outcome &outcome)
{
    switch (outcome.result) {
    case ToolProcess::Result::FailedToStart:
        probeFailed(probe, Failure::NotStarted, -1);
        return;
    case ToolProcess::Result::TimedOut:
        probeFailed(probe, Failure::TimedOut, outcome.exitCode);
        return;
    case ToolProcess::Result::Crashed:
        probeFailed(probe, Failure::Crashed, outcome.exitCode);
        return;
    case ToolProcess::Result::Stopped:
        // Only the program's end stops a version call (or refuses to start
        // one). The tool did nothing wrong: it is neither tried again nor
        // recorded as without a version, and the check ends here.
        sendMessage(PROCESSING, QStringLiteral(" -> check stopped"), probe->tool);
        stop();
        return;
    case ToolProcess::Result::Finished:
    case ToolProcess::Result::NonZeroExit:
        break;
    }
    // Several tools print their version with a usage text and a non-zero
    // exit code when called without input, so the code alone is no failure.
    const QString output = decodeOutput(probe->process->rawOutput(ToolProcess::Channel::StandardOutput))
                           + decodeOutput(probe->process->rawOutput(ToolProcess::Channel::StandardError));
    if (!output.isEmpty()) {
        analyseOutput(probe, output);
        // A receiver of a capability signal may have called stop during the analysis. The probe is
        // then already deleted, and finishProbe must not use it.
        if (!m_stopped)
            finishProbe(probe);
        return;
    }
    // Silence is an accepted answer from this tool, so "0" is stored at once, without the second
    // attempt that other tools get.
    if (probe->tool == QLatin1String("delaycut")) {
        sendMessage(INFO, trText("DelayCut has no version info -> update your delaycut version!"));
        storeVersion(probe->tool, QStringLiteral("0"));
        finishProbe(probe);
        return;
    }
    probeFailed(probe, Failure::EmptyOutput, outcome.exitCode);
}

// Handles the four kinds of failure in two stages: attempt 0 leads to one more launch, attempt 1
// to an error message and the stored version "0". A tool that keeps timing out is thus called
// twice and can hold its slot for two time limits.
void GetToolVersions::probeFailed(Probe *probe, Failure failure, int exitCode)
{
    switch (failure) {
    case Failure::NotStarted:
        sendMessage(PROCESSING, QStringLiteral(" -> could not be started"), probe->program);
        break;
    case Failure::TimedOut:
        sendMessage(PROCESSING, QStringLiteral(" -> no answer in time, stopped after ms"), m_probeTimeoutMs);
        break;
    case Failure::Crashed:
        sendMessage(PROCESSING, QStringLiteral(" exit status"), QStringLiteral("crashed"));
        break;
    case Failure::EmptyOutput:
        sendMessage(INFO, QStringLiteral(" exitCode"), exitCode);
        break;
    }
    if (probe->attempt == 0) {
        probe->attempt = 1;
        sendMessage(INFO, QStringLiteral("Restarting check of"), probe->tool);
        // launch overwrites probe->process, so the old process has to be let go first. The probe
        // itself stays in the map, and its slot remains taken during the retry.
        detachProcess(probe);
        launch(probe);
        return;
    }
    // The seconds in this message are whole and at least 1: a limit of 2500 ms is shown as 2, one
    // of 500 ms as 1 instead of 0.
    if (failure == Failure::NotStarted) {
        sendMessage(POPUP, MessageText(trText("'%1' didn't get started after %2 seconds -> aborting,..."))
                                   .arg(commandText(probe), QString::number(qMax(1, m_probeTimeoutMs / 1000)))
                               + QStringLiteral("\r\n") + trText("Restarting Vidrax might solve the problem,...")
                               + QStringLiteral("\r\n")
                               + trText("Cause might also be some incompatibility with the tool and your system."));
    } else {
        sendMessage(ERROR, MessageText(trText("GetTool Versions got an empty output for %1")).arg(probe->tool)
                               + QStringLiteral("\r\n")
                               + MessageText(trText("The cause might be that %1 could not be found,...")).arg(probe->tool)
                               + QStringLiteral("\r\n")
                               + trText("Please redo this with debug output enabled and tell the author."));
    }
    // "0": the tool gave no usable version; it is not asked again while this stays.
    storeVersion(probe->tool, QStringLiteral("0"));
    finishProbe(probe);
}

// Stores the version and announces the capabilities in the order the analysis asks for. The order
// matters to receivers: with capabilitiesFirst set, they are called while the old version entry is
// still in place. The probe is not finished here; processFinished does that.
void GetToolVersions::analyseOutput(Probe *probe, const QString &output)
{
    // A receiver of the capability signals may stop this checker, which ends
    // the probe: only the tool's name is used from here on.
    const QString tool = probe->tool;
    sendMessage(TOOLS, QStringLiteral("analyseOutput of ") + tool, output);
    const ToolOutputAnalysis analysis = analyseToolOutput(tool, output, knownVersion(tool));
    if (analysis.capabilitiesFirst) {
        for (const auto &capability : analysis.capabilities)
            emitCapability(capability.first, capability.second);
    }
    storeVersion(tool, analysis.version);
    if (!analysis.capabilitiesFirst) {
        for (const auto &capability : analysis.capabilities)
            emitCapability(capability.first, capability.second);
    }
}

void GetToolVersions::finishProbe(Probe *probe)
{
    // The entry is removed only if it still belongs to this probe, so another probe under the same
    // name keeps its slot.
    if (m_probes.value(probe->tool) == probe)
        m_probes.remove(probe->tool);
    // Name and flag are copied because the probe is deleted before the signal goes out. The slot
    // is therefore free when a receiver asks for another check.
    const QString tool = probe->tool;
    const bool forSingle = probe->forSingle;
    deleteProbe(probe);
    if (forSingle)
        emit versionUpdate(tool, knownVersion(tool).trimmed(), m_toolPaths->value(tool));
    // Called after single checks too, since they occupy slots that a waiting run can now use.
    // Without an active run it returns at once.
    checkNext();
}

void GetToolVersions::detachProcess(Probe *probe)
{
    if (ToolProcess *process = probe->process) {
        probe->process = nullptr;
        // Disconnected before stop, so that ending the process cannot report a result for a probe
        // that is being deleted or launched again.
        disconnect(process, nullptr, this, nullptr);
        process->stop();
        // This may run inside the process's own finished notification.
        process->deleteLater();
    }
}

// The one place where a probe is deleted. Detaching comes first, because the process connection
// still holds the probe's address.
void GetToolVersions::deleteProbe(Probe *probe)
{
    detachProcess(probe);
    delete probe;
}

void GetToolVersions::storeVersion(const QString &tool, const QString &version)
{
    // An empty version is not stored, so an entry already present survives an output without a
    // version. After stop, nothing is written into the hash any more.
    const QString trimmed = version.trimmed();
    if (trimmed.isEmpty() || m_stopped)
        return;
    sendMessage(PROCESSING, QStringLiteral(" -> ") + tool, trimmed);
    (m_knownVersions ? *m_knownVersions : m_ownVersions).insert(tool, trimmed);
}

void GetToolVersions::emitCapability(ToolCapability capability, bool value)
{
    // Tested for each signal, because a receiver of one capability may stop the checker while the
    // loop in analyseOutput still has others to send.
    if (m_stopped)
        return;
    switch (capability) {
    case ToolCapability::ffmpegHasAudioFilter: emit ffmpegHasAudioFilter(value); break;
    case ToolCapability::ffmpegHasLame: emit ffmpegHasLame(value); break;
    case ToolCapability::ffmpegHasAvisynth: emit ffmpegHasAvisynth(value); break;
    case ToolCapability::ffmpegHasFaac: emit ffmpegHasFaac(value); break;
    case ToolCapability::ffmpegHasLibvo: emit ffmpegHasLibvo(value); break;
    case ToolCapability::ffmpegHasVorbis: emit ffmpegHasVorbis(value); break;
    case ToolCapability::ffmpegHasLibAss: emit ffmpegHasLibAss(value); break;
    case ToolCapability::ffmpegHasFdkAac: emit ffmpegHasFdkAac(value); break;
    case ToolCapability::ffmpegHasLibBluray: emit ffmpegHasLibBluray(value); break;
    case ToolCapability::oldProRes: emit oldProRes(value); break;
    case ToolCapability::mencoderHasFaac: emit mencoderHasFaac(value); break;
    case ToolCapability::mencoderHasLame: emit mencoderHasLame(value); break;
    case ToolCapability::mencoderHasLavc: emit mencoderHasLavc(value); break;
    case ToolCapability::mencoderHasFdkAac: emit mencoderHasFdkAac(value); break;
    case ToolCapability::mplayerHasLibBluray: emit mplayerHasLibBluray(value); break;
    case ToolCapability::vpxencHasVP9: emit vpxencHasVP9(value); break;
    case ToolCapability::x264SupportFadeCompensate: emit x264SupportFadeCompensate(value); break;
    case ToolCapability::x264SupportAdaptive3: emit x264SupportAdaptive3(value); break;
    case ToolCapability::x264SupportOpenCL: emit x264SupportOpenCL(value); break;
    case ToolCapability::mkvtoolnixFromRovi: emit mkvtoolnixFromRovi(value); break;
    }
}
