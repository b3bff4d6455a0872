#include "jobs/execution/JobHandler.h"

#include "calls/calculator/ContainerOverheads.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/messaging/Messaging.h"
#include "core/process/ToolCallQueries.h"
#include "core/process/ToolStalls.h"
#include "jobs/execution/BitrateRecalculation.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/ResultRules.h"
#include "subtitles/AssToTtxt.h"
#include "subtitles/SrtToTTxt.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

void JobHandler::setCurrentLengthAndFrameCount()
{
    // Every sub-job starts as an ordinary one; indexJob says otherwise.
    m_indexing = false;
    sendMessage(JOBS, QStringLiteral("setting current length and frame count,.."));
    const QString text = m_currentJob.length().trimmed();
    sendMessage(JOBS, QStringLiteral("m_currentJob.length()"), text);
    const ResultRules::Length length = ResultRules::readLength(text);
    m_frameCount = length.frameCount;
    m_currentLength = length.seconds;
    if (length.framed) {
        sendMessage(JOBS, QStringLiteral("current frame count: ") + QString::number(length.frameCount, 'g', 6)
                              + QStringLiteral(", rate: ") + QString::number(length.rate, 'g', 6));
        if (length.frameCount == 0) {
            sendMessage(ERROR, MessageText(tr("Current Frame count == 0, current job length: %1")).arg(text));
            return;
        }
    }
    sendMessage(JOBS, QStringLiteral("-> current length"), m_currentLength);
}

void JobHandler::prepareOutputFile(QString &file, const QString &mainCall)
{
    QString &expectedOutput = file;
    expectedOutput = ResultRules::firstPictureName(ResultRules::repairedExpectedOutput(
        unquotePath(expectedOutput), mainCall, m_currentJob.subJobOutput()));
    sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("-> should be there after processing: %1")).arg(expectedOutput));
    const CommandText::Command command = CommandText::parse(mainCall);
    // Hinting and flat storage change the job's result in place.
    if (!ToolArguments::optionsNamed(command.program, command.arguments, {QStringLiteral("-hint"), QStringLiteral("-flat")})
             .isEmpty())
        return;
    // A file cut into parts that the call does not write is its input,
    // which stays; the run is judged by its first part.
    ToolArguments::Reading reading;
    if (ToolArguments::splitsIntoParts(command.program, command.arguments, &reading)
        && std::none_of(reading.written.cbegin(), reading.written.cend(), [&expectedOutput](const QString &file) {
               return QDir::cleanPath(file) == QDir::cleanPath(expectedOutput);
           })) {
        expectedOutput = ResultRules::firstSplitFile(expectedOutput);
        return;
    }
    // The first result of a correction stays until its verdict.
    if (!QFileInfo::exists(expectedOutput) || m_verification->correcting(m_currentJobId))
        return;
    // A file that is not the job's is neither written over nor deleted.
    m_stepWriteRefusal = refusalToWriteOver(expectedOutput);
    if (!m_stepWriteRefusal.isEmpty())
        return;
    // Only a leftover of the job's own intermediate files goes; anything else
    // (a source, a file changed in place, a user's file) stays, and the
    // output checks judge what the tool leaves.
    if (!ResultRules::mayDeleteStaleOutput(expectedOutput, mainCall, m_currentJob.tempPath())) {
        sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("%1 already exists -> kept, it is not a file of the job's temp folder"))
                              .arg(expectedOutput));
        return;
    }
    sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("%1 already exists -> deleting it,..")).arg(expectedOutput));
    if (!QFile::remove(expectedOutput))
        sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("couldn't delete %1")).arg(expectedOutput));
}

bool JobHandler::checkOutputs()
{
    if (m_crashed || m_stopped)
        return false;
    sendMessage(JOBS, QStringLiteral("Checking for ") + shouldBeThere);
    if (splitExpectedOutputs(shouldBeThere).size() > 1)
        return checkMultipleOutputs();
    if (QFileInfo::exists(shouldBeThere) && checkOutputSize(shouldBeThere))
        return true;
    if (m_crashed || m_stopped)
        return false;
    if (m_split && checkSplitOutput())
        return checkOutputSize(shouldBeThere);
    if (m_crashed || m_stopped)
        return false;
    // An encoder's pass that wrote no statistics got no frames: say that,
    // not only that a file is missing.
    if (m_outputState.noFramesEncoded || isPassStatistics(shouldBeThere)) {
        failWithoutFrames(m_chain.isEmpty() ? QString() : QFileInfo(m_chain.last().program).fileName());
        return false;
    }
    const QString missing = tr("%1 was not created!").arg(shouldBeThere);
    sendMessage(JOBS | REPORT, m_reportPrefix + missing);
    abort(QStringLiteral("ERROR: ") + missing);
    return false;
}

bool JobHandler::isPassStatistics(const QString &file)
{
    return file.endsWith(QLatin1String(".stats")) || file.endsWith(QLatin1String(".log"));
}

void JobHandler::failWithoutFrames(const QString &program)
{
    const QString reason = tr("%1 got no frames to encode: its decoder put out no picture, so the step failed and "
                              "no further pass was started.")
                               .arg(program.isEmpty() ? tr("The encoder") : program);
    sendMessage(JOBS | REPORT, m_reportPrefix + reason);
    abort(QStringLiteral("ERROR: ") + reason);
}

bool JobHandler::checkMultipleOutputs()
{
    const QStringList files = splitExpectedOutputs(shouldBeThere);
    sendMessage(JOBS, QStringLiteral("checking multiple files"), files.join(QStringLiteral(", ")));
    bool missing = false;
    for (const QString &file : files) {
        if (file.trimmed().isEmpty() || !QFileInfo::exists(file)) {
            sendMessage(JOBS, quotePath(file) + QStringLiteral(" does not exist!"));
            missing = true;
        }
    }
    if (missing) {
        const QString text = tr("One or multiple files were not created properly!");
        sendMessage(REPORT, m_reportPrefix + text);
        abort(text);
        return false;
    }
    // Each of them is measured, not only the first.
    for (const QString &file : files) {
        if (!checkOutputSize(file))
            return false;
    }
    return true;
}

bool JobHandler::checkOutputSize(const QString &name)
{
    if (m_stopped)
        return false;
    sendMessage(JOBS, QStringLiteral("Checking size of"), name);
    // The file named is the one measured.
    const qint64 size = fileSize(name);
    static const char *const anySize[] = {".stats", ".jpg", ".png", ".ttf", ".ttc", ".otf", ".meta", ".txt"};
    bool exempt = false;
    for (const char *suffix : anySize)
        exempt = exempt || name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    if (size == 0 || (!exempt && size < 50000 && m_inputSize > 600000)) {
        sendMessage(JOBS | REPORT, m_reportPrefix + MessageText(tr("%1 too small")).arg(name));
        const QString text = QStringLiteral("ERROR: %1 is too small! (byteSize: %2byte)").arg(name, QString::number(size));
        sendMessage(JOBS | REPORT, text);
        abort(text);
        return false;
    }
    if (exempt) {
        sendMessage(JOBS, QStringLiteral(" -> gets ignored due to extension"), true);
        return true;
    }
    QString line = QStringLiteral("Created ") + name + QStringLiteral(" (") + QString::number(size / 1048576.0, 'g', 6)
                   + QStringLiteral(" MB");
    // A raw audio or video stream also tells its bitrate.
    BitrateRecalculation::appendRawStreamBitrate(line, size, name, m_currentJob.length());
    sendMessage(JOBS | REPORT, m_reportPrefix + line + QLatin1Char(')'));
    return true;
}

void JobHandler::reportFinished(const QString &jobOutput)
{
    if (!jobOutput.isEmpty())
        sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix) + QStringLiteral("finished...\r\n"));
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100 ### finished..."), JobState::FINISHED);
}

void JobHandler::noteToolLine(const QString &line)
{
    const QString text = line.trimmed();
    // Once a tool of the chain has failed, what the others print as they
    // are ended (a write refused after the failed step's files went) is no
    // reason of the failure.
    if (text.isEmpty() || (m_process && m_process->isDecided()))
        return;
    // Progress lines and the like say nothing of why a tool failed; a line
    // that names an error or a refusal does.
    static const QRegularExpression error(
        QStringLiteral("error|fail|invalid|cannot|can't|could not|couldn't|not recogni[sz]ed|no such|not found|"
                       "unable|unknown|unsupported|denied|abort|incompatible|does not|doesn't|matches no"),
        QRegularExpression::CaseInsensitiveOption);
    if (error.match(text).hasMatch())
        m_lastErrorLine = text.left(400);
    m_lastOutputLine = text.left(400);
}

QString JobHandler::toolFailureText(const QString &how, bool withLine) const
{
    QString text = how.trimmed();
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    const QString line = !withLine ? QString() : m_lastErrorLine.isEmpty() ? m_lastOutputLine : m_lastErrorLine;
    text = line.isEmpty() ? text + QLatin1Char('.') : text + QStringLiteral(": ") + line;
    // A tool that could not read what the job was made from failed for
    // that reason first.
    const QString gone = goneInput();
    return gone.isEmpty() ? text : tr("The input %1 is gone (%2)").arg(QDir::toNativeSeparators(gone), text);
}

QStringList JobHandler::stepReadCandidates() const
{
    // The files a step reads from outside the job's folders are its inputs;
    // inside them lie its outputs and intermediates.
    QStringList jobFolders;
    for (const QString &folder : {m_currentJob.tempPath(), m_currentJob.outputFolder(), getFolder(m_currentJob.output())}) {
        const QString clean = unquotePath(folder);
        if (!clean.isEmpty())
            jobFolders << QDir::cleanPath(clean);
    }
    // What the step is to write is no input, wherever it goes.
    QStringList outputs;
    for (const QString &text : {m_currentJob.output(), m_currentJob.subJobOutput(), shouldBeThere}) {
        for (const QString &file : splitExpectedOutputs(text))
            outputs << QDir::cleanPath(unquotePath(file));
    }
    for (const QString &file : JobFiles::filesNamedForWriting(m_chainCommands))
        outputs << QDir::cleanPath(file);
    // Nor is what goes into place at the step's end.
    for (auto it = m_placing.cbegin(); it != m_placing.cend(); ++it)
        outputs << QDir::cleanPath(it.key()) << QDir::cleanPath(it.value());
    QStringList candidates;
    for (const CommandText::Command &command : m_chain) {
        for (const QString &argument : command.arguments) {
            if (!argument.startsWith(QLatin1Char('/')) || argument.startsWith(QLatin1String("/dev/"))
                || argument.startsWith(QLatin1String("/proc/")))
                continue;
            const QString path = QDir::cleanPath(argument);
            if (outputs.contains(path) || candidates.contains(path))
                continue;
            bool inJobFolder = false;
            for (const QString &folder : qAsConst(jobFolders))
                inJobFolder = inJobFolder || path == folder || path.startsWith(folder + QLatin1Char('/'));
            if (!inJobFolder)
                candidates << path;
        }
    }
    return candidates;
}

QString JobHandler::changedInput() const
{
    for (auto it = m_jobInputs.constBegin(); it != m_jobInputs.constEnd(); ++it) {
        const Platform::FileIdentity now = Platform::fileIdentity(it.key());
        if (now.exists && !now.sameFileAs(it.value()))
            return it.key();
    }
    return QString();
}

QString JobHandler::goneInput() const
{
    for (const QString &path : stepReadCandidates()) {
        if (QFileInfo::exists(path))
            continue;
        // One the step found at its start and lost is an input; one missing
        // from the start is one only where its folder stands (a name in a
        // folder that never was is no file the job had).
        if (m_stepInputs.contains(path) || QFileInfo(QFileInfo(path).path()).isDir())
            return path;
    }
    return QString();
}

void JobHandler::reportCrash(ToolExitStatus exitStatus, const QString &jobOutput, int exitCode)
{
    QString program = m_chain.isEmpty() ? QString() : QFileInfo(m_chain.last().program).fileName();
    if (program.isEmpty())
        program = tr("The tool");
    const QString how = exitStatus == ToolExitStatus::CrashExit ? tr("%1 crashed").arg(program)
                                                                : tr("%1 exited with code %2").arg(program).arg(exitCode);
    const QString message = toolFailureText(how);
    // The report holds the tool's own lines already; the row and the
    // console get the last of them with the failure.
    if (!jobOutput.isEmpty())
        sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix) + toolFailureText(how, false));
    m_crashed = true;
    m_currentJob.setState(JobState::CRASHED);
    emitUpdate(QStringLiteral("-1 ### ") + message, JobState::CRASHED);
}

bool JobHandler::checkSplitOutput()
{
    if (m_crashed || m_stopped)
        return false;
    sendMessage(INFO, MessageText(tr("Couldn't find %1, checking for split files.")).arg(shouldBeThere));
    const QString firstPart = ResultRules::firstSplitFile(shouldBeThere);
    if (QFileInfo::exists(firstPart)) {
        shouldBeThere = firstPart;
        return true;
    }
    QString output = m_toolOutput;
    if (m_process) {
        output += m_process->collectedText(ToolProcess::Channel::StandardOutput);
        output += m_process->collectedText(ToolProcess::Channel::StandardError);
    }
    if (output.contains(
            QLatin1String("Cannot split file (Not enough sync samples, duration too large or size too big)"))) {
        // The command without splitting is kept in the record, so a restart
        // of the job muxes unsplit; this run made no output, so it fails.
        const QString shortened = ResultRules::withoutSplitsOption(m_currentJob.call());
        m_currentJob.setCall(shortened);
        sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix)
                                + MessageText(tr("Changed muxing command to %1.")).arg(shortened));
    }
    return false;
}

bool JobHandler::isProbedResult(const QString &result)
{
    static const char *const probed[] = {".mkv", ".mka",  ".webm", ".mp4", ".m4v", ".m4a", ".mov", ".avi",
                                         ".m2ts", ".ts",  ".mts",  ".ogv", ".ogg", ".oga", ".ogm", ".mpg",
                                         ".mpeg", ".vob", ".flv",  ".3gp", ".wmv", ".asf", ".mxf"};
    bool media = false;
    for (const char *suffix : probed)
        media = media || result.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    return media && splitExpectedOutputs(result).size() == 1 && QFileInfo(result).isFile();
}

QString JobHandler::ffprobePath() const
{
    // ffprobe comes with ffmpeg: beside it, else on the search path.
    QString ffprobe;
    const QString ffmpeg = m_currentJob.toolPath(QStringLiteral("ffmpeg"));
    if (!ffmpeg.isEmpty())
        ffprobe = Platform::findExecutable(QFileInfo(ffmpeg).dir().filePath(QStringLiteral("ffprobe")));
    if (ffprobe.isEmpty())
        ffprobe = Platform::findExecutable(QStringLiteral("ffprobe"));
    return ffprobe;
}

// A tool that stopped answering on one of the job's inputs while it was
// analysed is not waited on again for the job's checks.
bool JobHandler::analysisGaveUpOn(const QString &tool) const
{
    for (auto it = m_jobInputs.constBegin(); it != m_jobInputs.constEnd(); ++it) {
        if (ToolStalls::gaveUpOn(tool, it.key()))
            return true;
    }
    return false;
}

bool JobHandler::startResultLengthCheck()
{
    // A correction only moves the sound of a result whose length passed;
    // its check probes it itself, and its working folder stays with the
    // finished chain until the verdict.
    const QString result = shouldBeThere;
    if (!m_verification->comparesLength(verificationStep()) || !isProbedResult(result))
        return false;
    const QString ffprobe = ffprobePath();
    if (ffprobe.isEmpty()) {
        sendMessage(LOG, tr("No ffprobe: the length of %1 is not checked.").arg(QDir::toNativeSeparators(result)));
        return false;
    }
    if (analysisGaveUpOn(ffprobe)) {
        sendMessage(LOG | REPORT, m_reportPrefix + tr("ffprobe stopped answering on the job's input in its analysis: the length of %1 is not checked.")
                                                       .arg(QDir::toNativeSeparators(result)));
        return false;
    }
    ToolProcess *process = newProcess();
    // The sync check probes the source meanwhile, and reads the result
    // from this probe.
    const bool checking = prepareResultCheck(true);
    process->setCommand(ffprobe, m_verification->resultProbeArguments(result));
    process->setCollectRawOutput(true);
    process->setDiscardStandardError(true);
    // ffprobe reads headers only; one that hangs ends as a probe that could
    // not run.
    // It writes nothing.
    process->setSilenceTimeout(60000);
    const quint64 step = m_stepNumber;
    connect(process, &ToolProcess::finished, this, [this, process, result, step](const ToolProcess::Outcome &outcome) {
        if (m_stopped || m_crashed || step != m_stepNumber)
            return;
        const QByteArray probe = outcome.succeeded() ? process->rawOutput(ToolProcess::Channel::StandardOutput) : QByteArray();
        // The size check passed; a probe that could not run is no reason
        // to fail the job.
        if (!outcome.succeeded())
            sendMessage(LOG, tr("The length of %1 could not be checked: %2").arg(QDir::toNativeSeparators(result), outcome.text));
        m_verification->lengthProbed(verificationStep(), outcome.succeeded(), probe,
                                     !inputChangedSinceAnalysis().isEmpty());
    });
    sendMessage(JOBS, QStringLiteral("checking the length of"), result);
    process->start();
    if (checking)
        m_verification->start();
    return true;
}

qint64 JobHandler::videoOverhead(const QString &container, double frameCount, double frameRate, int bFrames,
                                 qint64 sizeLeft)
{
    qint64 overhead = 0;
    const int frames = int(qBound(0.0, frameCount, 2147483647.0));
    if (container == QLatin1String("mkv") || container == QLatin1String("webm"))
        overhead = mkvVideoOverhead(frames, frameRate, bFrames > 0);
    else if (container == QLatin1String("m2ts"))
        overhead = m2tsVideoOverheadMuxed(sizeLeft, frames, m_tsMuxeRVersion, bFrames);
    // "mov" is an mp4 file to the muxer, as the size calculator counts it.
    else if (container == QLatin1String("mp4") || container == QLatin1String("mov"))
        overhead = mp4VideoOverhead(frames, bFrames > 0);
    sendMessage(JOBS, QStringLiteral("videoOverhead"), qlonglong(overhead));
    return overhead;
}

bool JobHandler::saveGrabbedSubtitle()
{
    // The sub-job's own output names the file unless a target was set.
    const QString target = m_subtitleTarget.isEmpty() ? unquotePath(m_currentJob.subJobOutput()) : m_subtitleTarget;
    if (target.isEmpty()) {
        sendMessage(JOBS, QStringLiteral("no target for the grabbed subtitles"));
        return true;
    }
    const int first = m_grabbedSubtitle.indexOf(QLatin1Char('<'));
    const int last = m_grabbedSubtitle.lastIndexOf(QLatin1Char('>'));
    const QString content = first >= 0 && last >= first ? m_grabbedSubtitle.mid(first, last - first + 1) : QString();
    m_grabbedSubtitle.clear();
    const QString refusal = claimForProgramWrite(target, false);
    if (!refusal.isEmpty()) {
        failRunStep(refusal);
        return false;
    }
    if (saveTextTo(content, target) != 0)
        sendMessage(ERROR, MessageText(tr("Couldn't create %1")).arg(target));
    return true;
}

void JobHandler::convertTextSubtitles(const QStringList &parts)
{
    emitUpdate(QStringLiteral("STARTED ") + currentTimeText(), m_currentJob.state());
    if (parts.size() < 2) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        abort(QStringLiteral("ERROR: convertSrt called with not enough parameters!") + parts.join(QStringLiteral("\r\n")));
        return;
    }
    const QString input = unquotePath(parts.at(1));
    if (!QFileInfo::exists(input)) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        abort(tr("ERROR: There exists no file named: %1").arg(input));
        return;
    }
    emitUpdate(QStringLiteral("0 ### starting srt/ass to ttxt conversion,..."), m_currentJob.state());
    // The call is the queue entry with the timed-text file in front: 0 output,
    // 1 input, then the entry's own fields, and the video width, height,
    // frame rate and iTunes flag that job creation appended behind them.
    const QString output = unquotePath(parts.at(0));
    // The converters replace what stands at their output: only a file of
    // the job's, and the job removes it itself.
    const QString refusal = claimForProgramWrite(output, true);
    if (!refusal.isEmpty()) {
        emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
        abort(refusal);
        return;
    }
    const int width = parts.value(23).toInt();
    const int height = parts.value(24).toInt();
    const bool reducedBox = parts.value(26) == QLatin1String("true");
    if (input.endsWith(QLatin1String(".ass"), Qt::CaseInsensitive)) {
        AssToTtxt converter(this, m_converterText);
        connect(&converter, &AssToTtxt::finished, this, &JobHandler::textSubsToTtxtFinished);
        converter.convert(input, output, width, height, reducedBox);
    } else {
        SrtToTTxt converter(this, m_converterText);
        connect(&converter, &SrtToTTxt::finished, this, &JobHandler::textSubsToTtxtFinished);
        converter.convert(output, parts, input, width, height, reducedBox);
    }
}

void JobHandler::textSubsToTtxtFinished(const QString &errormessage)
{
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    if (!errormessage.isEmpty()) {
        abort(errormessage);
        return;
    }
    m_currentJob.setState(JobState::FINISHED);
    emitUpdate(QStringLiteral("100"), JobState::FINISHED);
    startNextJob();
}
