#include "jobs/execution/JobHandler.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "jobs/execution/BitrateRecalculation.h"
#include "jobs/execution/ExpectedOutputs.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/execution/JobCommandHandler.h"
#include "jobs/execution/JobFolders.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/helpers/ProgramFiles.h"
#include "core/process/ToolArguments.h"
#include "platform/Confinement.h"
#include "platform/Paths.h"
#include "platform/PlatformLog.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <stdio.h>

namespace {

const QString placeholder = QStringLiteral("PIPE_PLACEHOLDER");

// How the writer names the FIFO. mplayer's sub-options end at ':', which its
// length-prefixed form "%<bytes>%<text>" carries; its driver list ends at
// ',', which a backslash in front keeps (and which the length never counts).
QString fifoArgument(const QString &writer, const QString &fifo)
{
    if (!writer.startsWith(QLatin1String("mplayer")))
        return CommandText::quote(fifo);
    QString escaped = fifo;
    escaped.replace(QLatin1Char(','), QLatin1String("\\,"));
    return CommandText::quote(QStringLiteral("%%1%").arg(QFile::encodeName(fifo).size()) + escaped);
}

} // namespace

QStringList JobHandler::splitCall(const QString &call)
{
    QStringList commands;
    if (m_textSubtitleJob) {
        // "<target> ### <MP4Box call>": the tool's standard output is the
        // timed text.
        commands = call.split(CommandText::listSeparator());
        if (commands.size() > 1) {
            m_subtitleTarget = unquotePath(commands.first().trimmed());
            commands = commands.mid(commands.size() - 1);
        }
        connect(m_process, &ToolProcess::outputRead, this, [this](ToolProcess::Channel channel, const QString &text) {
            if (channel == ToolProcess::Channel::StandardOutput && !m_stopped && !m_crashed)
                m_grabbedSubtitle += text;
        });
    } else if (CommandText::containsOutsideQuotes(call, QStringLiteral(":_*_:NamedPipe"))) {
        commands = CommandText::splitOutsideQuotes(call, QStringLiteral(":_*_:"));
        // The part after the pipe tool may itself be a chain.
        const QString last = commands.takeLast();
        commands += CommandText::splitOutsideQuotes(last, CommandText::chainSeparator());
    } else {
        commands = CommandText::splitOutsideQuotes(call, CommandText::chainSeparator());
    }
    m_commandCount = commands.size();
    sendMessage(JOBS, QStringLiteral(" -> Command size"), m_commandCount);
    for (QString &command : commands) {
        if (command.endsWith(QStringLiteral("\"extract\"")))
            command.chop(9);
        takeCountPrefix(command);
    }
    return commands;
}

void JobHandler::runChain(const QString &call)
{
    ToolProcess *process = newProcess();
    connect(process, &ToolProcess::finished, this, &JobHandler::chainFinished);
    m_lastErrorLine.clear();
    m_lastOutputLine.clear();
    connect(process, &ToolProcess::linesRead, this, [this](ToolProcess::Channel, const QStringList &lines) {
        for (const QString &line : lines)
            noteToolLine(line);
    });
    m_commandCount = 0;
    QStringList commands = splitCall(call);
    if (commands.isEmpty() || commands.last().trimmed().isEmpty()) {
        failRunStep(tr("set absolute paths crashed,..."));
        return;
    }

    m_reportPrefix = m_currentJobId + CommandText::listSeparator() + m_currentJob.output()
                     + CommandText::listSeparator();
    m_namedPipe = m_helperProgress = m_mencoderFFmpeg = m_extraction = false;
    m_fifo.clear();
    m_fifoReader.clear();
    m_fifoReadByName = false;
    JobCommandValues values;
    values.subJobId = m_currentJobId;
    values.reportPrefix = m_reportPrefix;
    values.state = m_currentJob.state();
    values.options = m_currentJob.options();
    values.grabMode = m_textSubtitleJob;
    values.currentLength = m_currentLength;
    values.inputSize = m_inputSize;
    values.faacFrameTotal = m_faacFrameCount;
    values.aftenFrameTotal = m_aftenFrameCount;
    m_outputState.reportPrefix = m_reportPrefix;
    m_outputState.currentCall = call;
    m_outputState.lengthText = m_currentJob.length();
    m_outputState.stopped = m_stopped;
    m_outputState.aborted = m_crashed;
    m_outputState.currentLength = m_currentLength;
    m_outputState.currentFrameCount = m_frameCount;
    m_outputState.noFramesEncoded = false;
    m_outputState.expectedCellCount = m_countTarget;
    m_outputState.finishedCells = m_countDone;
    m_outputState.commandCount = m_commandCount;
    m_outputState.mainCommand = commands.last().trimmed();
    m_outputState.helperCommand = m_commandCount > 1 ? commands.first().trimmed() : QString();
    m_outputState.secondHelperCommand = m_commandCount > 2 ? commands.at(1).trimmed() : QString();
    values.parserState = &m_outputState;
    m_commandHandler->handleCommands(commands, process, values);
    if (values.parser) {
        connect(values.parser, &ToolOutputParser::update, this,
                [this](const QString &text) { emitUpdate(text, m_currentJob.state()); });
        connect(values.parser, &ToolOutputParser::chunkReported, this, &JobHandler::adjustForExtractedChunk);
        // A constant-quality first pass decides the bitrate of the passes
        // still waiting.
        connect(values.parser, &ToolOutputParser::bitrateReported, this, [this](int kbitPerSecond) {
            if (!m_stopped && !m_crashed)
                BitrateRecalculation(*this, m_jobs).adjust2PassBitrate(kbitPerSecond);
        });
        connect(values.parser, &ToolOutputParser::failed, this, [this](const QString &text) {
            m_crashed = true;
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
    if (!shouldBeThere.isEmpty() && expected.isEmpty()) {
        // The disc image named by its "_create" record.
        expected = shouldBeThere;
    }
    m_chainCommands = commands;
    if (!addTempFiles(expected, mainCall))
        return;

    // The FIFO itself joins the tools here: no NamedPipe program runs.
    QString pipedTool;
    if (mainCall.startsWith(QStringLiteral("NamedPipe")))
        replaceNamedPipes(pipedTool, mainCall, m_currentJob);
    if (helper2Call.startsWith(QStringLiteral("NamedPipe")))
        replaceNamedPipes(pipedTool, helper2Call, m_currentJob);
    if (!replacePipePlaceholders(m_namedPipe, m_commandCount, mainCall, helperCall, helper2Call)) {
        failRunStep(tr("PIPE_PLACEHOLDER replacement crashed,..."));
        return;
    }
    sendMessage(JOBS, QStringLiteral("Adjusting calls to absolute paths,..."));
    if (!setAbsolute(mainCall, helperCall, helper2Call)) {
        failRunStep(tr("set absolute paths crashed,..."));
        return;
    }
    if (!m_fifo.isEmpty() && !m_fifoReadByName) {
        // What reads the FIFO to standard output for the chain.
        m_fifoReader = Platform::findExecutable(QStringLiteral("cat"));
        if (m_fifoReader.isEmpty()) {
            sendMessage(ERROR, tr("Couldn't find an absolute path for %1").arg(QStringLiteral("cat")));
            failRunStep(tr("set absolute paths crashed,..."));
            return;
        }
    }
    startProcesses(m_namedPipe, m_helperCall, m_helper2Call);
}

void JobHandler::confineTools(ToolProcess *process, const QStringList &files)
{
    static bool levelSaid = false;
    if (!levelSaid) {
        levelSaid = true;
        sendMessage(LOG | CONSOLE, MessageText(QStringLiteral("%1")).arg(Platform::confinementLevelText()));
    }
    QStringList folders;
    for (const QString &folder : qAsConst(m_folders.temp)) {
        // A temporary folder still to be made is the job's to make.
        if (!QFileInfo(folder).isDir() && !QFileInfo(folder).isSymLink())
            QDir().mkpath(folder);
        folders << folder;
    }
    if (m_pipes && m_pipes->isValid())
        folders << m_pipes->path();
    for (const QString &folder : qAsConst(m_workingFolders)) {
        if (!folders.contains(folder))
            folders << folder;
    }
    QStringList granted;
    for (const QString &file : files) {
        if (file.isEmpty() || QDir::isRelativePath(file) || m_folders.inTempFolder(file) || granted.contains(file))
            continue;
        granted << file;
    }
    sendMessage(INFO, MessageText(QStringLiteral(" ") + tr("-> the tools may write only in: %1"))
                          .arg(QDir::toNativeSeparators((folders + granted).join(QStringLiteral(", ")))));
    process->setWriteConfinement(folders, granted);
    // Tools that make their temporary files where TMPDIR says make them in
    // the job's own.
    process->setTemporaryFolder(m_folders.temp.isEmpty() ? QString() : folders.value(0));
}

QString JobHandler::refusalToWriteOutside(const QString &path) const
{
    // The program's own records name only what it chose for them.
    if (!m_recordsFromList || path.isEmpty())
        return QString();
    const QString shown = QDir::toNativeSeparators(path);
    if (QDir::isRelativePath(path))
        return tr("%1 is no absolute path").arg(shown);
    if (path == QLatin1String("/dev/null") || m_folders.inTempFolder(path)
        || (m_pipes && m_pipes->isValid() && JobFiles::isBelowOrEqual(path, m_pipes->path(), false)))
        return QString();
    if (OutputReservations::isReservedFor(path, m_finalOutputs) || OutputReservations::mayWriteOver(path)
        || m_written.owns(path))
        return QString();
    // The program's files made for jobs from their inputs (a subtitle taken
    // out again) lie in the temporary path set in Config; there a stored call
    // may write only those the program made, or makes again where nothing
    // stands, never another file lying there.
    const QString configured = JobFolders::configuredTempPath();
    const QString folder = JobFiles::resolvedPath(QFileInfo(path).absolutePath());
    if (!configured.isEmpty() && !QFileInfo(path).fileName().startsWith(QLatin1Char('.'))
        && (folder == JobFiles::resolvedPath(configured) || folder == configured)
        && (ProgramFiles::contains(path)
            || (!Platform::fileIdentity(path).exists && !Platform::fileIdentity(path).isLink
                && ProgramFiles::canRemake(path))))
        return QString();
    return tr("%1 lies outside the temporary folder of job %2 and is no output the job reserved; a stored call may "
              "write only there and into the job's own outputs")
        .arg(shown, m_parentJobId);
}

QString JobHandler::refusalToReadOutside(const QString &path) const
{
    if (!m_recordsFromList || path.isEmpty() || QDir::isRelativePath(path))
        return QString();
    if (path == QLatin1String("/dev/null") || path.startsWith(QLatin1String("/dev/fd/"))
        || path == QLatin1String("/dev/stdin") || m_folders.contain(path)
        || (m_pipes && m_pipes->isValid() && JobFiles::isBelowOrEqual(path, m_pipes->path(), false)))
        return QString();
    // What the program made for the job, or the job's own steps wrote.
    if (m_written.owns(path) || ProgramFiles::contains(path) || m_written.mayRead(path))
        return QString();
    const QString shown = QDir::toNativeSeparators(path);
    // A list of an older release, or one no seal of this program's holds
    // for, can't say what the job read: the queue holds such a job until the
    // user starts it, and nothing of it reads outside its folders before.
    if (m_written.readsUnproven())
        return tr("%1 is no file the stored list proves job %2 chose (an older release saved it, or no seal of this "
                  "program's holds for it); the job reads outside its folders only once you start it yourself")
            .arg(shown, m_parentJobId);
    return tr("%1 is no input of job %2 and no file chosen for it; a stored call may read outside the job's "
              "folders only what the job read when it was queued")
        .arg(shown, m_parentJobId);
}

QString JobHandler::refusalOfStoredCall(const QVector<CommandText::Command> &chain) const
{
    if (!m_recordsFromList)
        return QString();
    const QString workingFolder = m_folders.temp.value(0);
    // A relative name lands where its tool runs: the job's temporary folder.
    const auto inWorkingFolder = [&workingFolder](const QString &file) {
        return QDir::isRelativePath(file) && !workingFolder.isEmpty() ? QDir::cleanPath(QDir(workingFolder).filePath(file))
                                                                      : file;
    };
    for (const CommandText::Command &command : chain) {
        const ToolArguments::Reading reading = ToolArguments::read(command.program, command.arguments);
        // An option no call of the program's uses is refused whatever holds
        // the tool, with what it would do.
        if (!reading.refused.isEmpty())
            return tr("Refusing to run a stored call of job %1: %2. The job fails before its tool starts")
                .arg(m_parentJobId, reading.refused.first());
        // What the reading can't place may start a program or touch any
        // file, and where it stands the files it did place are a guess:
        // refused alike with confinement and without.
        if (!reading.fullyKnown())
            return tr("Refusing to run a stored call of job %1: %2. A stored call runs only in the forms Vidrax gives "
                      "its tools; the job fails before its tool starts")
                .arg(m_parentJobId, reading.unknown.value(0, QFileInfo(command.program).fileName()));
        QStringList written = reading.written + reading.companions;
        // Files a tool makes under names of its own: the folder they go to
        // must be the job's.
        for (const QString &folder : reading.folders)
            written << QDir(folder).filePath(QStringLiteral("temporary-file"));
        for (const QString &file : qAsConst(written)) {
            const QString refusal = refusalToWriteOutside(inWorkingFolder(file));
            if (!refusal.isEmpty())
                return tr("Refusing to write: %1").arg(refusal);
        }
        for (const QString &file : reading.inputs) {
            const QString refusal = refusalToReadOutside(inWorkingFolder(file));
            if (!refusal.isEmpty())
                return tr("Refusing to read: %1").arg(refusal);
        }
    }
    return QString();
}

namespace {

// Every argument of the chain that the reader of tool calls places as naming
// file, whatever form the tool takes it in ("-o <file>", "--output=<file>",
// mkvextract's "<track>:<file>"), changed to name name instead; the count.
// A name inside an argument of another form (an option string) stays.
int renameInChain(QVector<CommandText::Command> &chain, const QString &file, const QString &name)
{
    int replaced = 0;
    for (CommandText::Command &command : chain) {
        ToolArguments::Placement placement;
        if (!ToolArguments::read(command.program, command.arguments, &placement).knownTool) {
            // A tool the reader has no grammar for (one the program doesn't
            // ship calls of): only an argument that is the name itself.
            for (QString &argument : command.arguments) {
                if (argument == file) {
                    argument = name;
                    ++replaced;
                }
            }
            continue;
        }
        for (const ToolArguments::Placement::File &placed : qAsConst(placement.files)) {
            if (placed.at < 0 || placed.at >= command.arguments.size() || placed.path != file)
                continue;
            QString &argument = command.arguments[placed.at];
            if (!argument.endsWith(file))
                continue;
            argument = argument.left(argument.size() - file.size()) + name;
            ++replaced;
        }
    }
    return replaced;
}

} // namespace

QStringList JobHandler::redirectOutputs(const QStringList &files)
{
    m_placing.clear();
    QStringList inPlace;
    for (const QString &file : files) {
        // The muxing run again to correct the result writes beside it, also
        // in a temporary folder: the first result stays until its verdict.
        const bool corrected = m_verification->correctionWrites(m_currentJobId, file);
        if (file.isEmpty() || QDir::isRelativePath(file) || file.startsWith(QLatin1String("/dev/"))
            || (m_folders.inTempFolder(file) && !corrected) || inPlace.contains(file) || m_placing.values().contains(file)
            || (m_pipes && m_pipes->isValid() && JobFiles::isBelowOrEqual(file, m_pipes->path(), false)))
            continue;
        const Platform::FileIdentity identity = Platform::fileIdentity(file);
        // A file of the job's own (a pass's statistics, a result measured
        // again) is written where it is: its rule holds that one file.
        if (identity.exists && !OutputReservations::mayWriteOver(file) && m_written.ownsAsRecorded(file) && !corrected) {
            inPlace << file;
            continue;
        }
        const QString folder = QFileInfo(file).absolutePath();
        QString working = m_workingFolders.value(folder);
        if (working.isEmpty()) {
            QString problem;
            working = JobFolders::makeWorkingFolder(folder, &problem);
            if (working.isEmpty()) {
                sendMessage(LOG, MessageText(tr("No working folder for %1 (%2): it is written where it is."))
                                     .arg(QDir::toNativeSeparators(file), problem));
                inPlace << file;
                continue;
            }
            m_workingFolders.insert(folder, working);
        }
        const QString name = QDir(working).filePath(QFileInfo(file).fileName());
        if (renameInChain(m_chain, file, name) == 0) {
            // Named inside an argument of its own form: its rule holds the
            // file made for the step.
            inPlace << file;
            continue;
        }
        m_placing.insert(name, file);
        if (m_written.contains(file) && !identity.exists)
            m_written.forget(file);
        m_written.noteCreating(m_currentJobId, name, m_stepSinceMs);
    }
    if (!m_placing.isEmpty()) {
        QStringList lines;
        for (auto it = m_placing.cbegin(); it != m_placing.cend(); ++it)
            lines << QDir::toNativeSeparators(it.key()) + QStringLiteral(" -> ") + QDir::toNativeSeparators(it.value());
        sendMessage(JOBS, QStringLiteral(" written first under names of their own"), lines.join(QStringLiteral(", ")));
    }
    return inPlace;
}

QString JobHandler::placeOutputs()
{
    QString refusal;
    for (auto it = m_workingFolders.cbegin(); it != m_workingFolders.cend() && refusal.isEmpty(); ++it) {
        const QDir working(it.value());
        const QStringList names =
            working.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (int i = 0; i < names.size() && refusal.isEmpty(); ++i) {
            const QString from = working.filePath(names.at(i));
            const QString to = QDir(it.key()).filePath(names.at(i));
            const Platform::FileIdentity made = Platform::fileIdentity(from);
            if (!made.isRegularFile || made.isLink) {
                refusal = tr("%1 is no file the job's tools should make").arg(QDir::toNativeSeparators(from));
                break;
            }
            const Platform::FileIdentity there = Platform::fileIdentity(to);
            // Only a file of the job's own, or one the user agreed to have
            // replaced, gives way; the name is replaced, never written
            // through, so a file linked there is left as it is. Anything else
            // put there while the job ran (another program's result, a link
            // to a file of the user's) stays, and the result goes beside it
            // under a free name. The step wrote into its working folder, so
            // a file born under the name since it began is no proof: only
            // the identity the job recorded is.
            const bool replace = there.exists && !there.isLink && there.isRegularFile
                                 && (m_written.ownsAsRecorded(to) || OutputReservations::mayWriteOver(to));
            QString target = (there.exists || there.isLink) && !replace ? freeFileName(to) : to;
            int moved = -1;
            for (int attempt = 0; attempt < 100; ++attempt) {
                if (replace && target == to)
                    moved = ::rename(QFile::encodeName(from).constData(), QFile::encodeName(target).constData());
                else
                    moved = Platform::renameWithoutReplacing(from, target) ? 0 : -1;
                if (moved == 0 || errno != EEXIST)
                    break;
                target = freeFileName(target);
            }
            if (moved != 0) {
                refusal = tr("Couldn't put %1 in place as %2: %3")
                              .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(target),
                                   Platform::systemErrorText(errno));
                break;
            }
            if (m_written.contains(from))
                m_written.renamed(from, target);
            else
                m_written.noteWritten(m_currentJobId, target, m_stepSinceMs);
            m_placing.remove(from);
            if (target != to)
                placedBeside(to, target);
        }
    }
    if (refusal.isEmpty())
        dropWorkingFolders();
    publishFileRecord();
    return refusal;
}

void JobHandler::placedBeside(const QString &wanted, const QString &placed)
{
    const QString text = tr("Refusing to write: %1 is there now and is no file of job %2 (it was put there while the "
                            "job ran); it is left as it is, and the job's result is %3")
                             .arg(QDir::toNativeSeparators(wanted), m_parentJobId, QDir::toNativeSeparators(placed));
    reportRefusal(text);
    // The later steps and the checks read it under its new name.
    m_renamedOutputs.insert(wanted, placed);
    QStringList expected = splitExpectedOutputs(shouldBeThere);
    for (QString &file : expected) {
        if (JobFiles::resolvedPath(unquotePath(file)) == JobFiles::resolvedPath(wanted))
            file = placed;
    }
    shouldBeThere = joinExpectedOutputs(expected);
    if (!m_finalOutputs.contains(JobFiles::resolvedPath(placed)))
        m_finalOutputs << JobFiles::resolvedPath(placed);
}

void JobHandler::dropWorkingFolders()
{
    for (const QString &folder : qAsConst(m_workingFolders)) {
        // A folder the step made fresh, mode 0700: whatever is in it is what
        // its tools wrote (a link in it is removed as a link).
        QDir working(folder);
        for (const QString &name : working.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = working.filePath(name);
            m_written.forget(path);
            if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
                QFile::remove(path);
        }
        QDir().rmdir(folder);
    }
    m_workingFolders.clear();
    m_placing.clear();
}

void JobHandler::takeCountPrefix(QString &command)
{
    if (!command.startsWith(QStringLiteral("count")))
        return;
    const int underscore = command.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return;
    const QString number = command.left(underscore).trimmed().mid(5);
    m_countDone = 0;
    bool ok = false;
    m_countTarget = number.toInt(&ok);
    if (!ok)
        m_countTarget = 0;
    command.remove(0, number.size() + 6);
}

void JobHandler::setUpHelpers(const QStringList &commands, QString &helperCall, QString &helper2Call,
                              QString &mainCandidate, bool namedPipe, bool helperProgress, bool mencoderFFmpeg)
{
    if (commands.size() < 2 || m_textSubtitleJob)
        return;
    sendMessage(JOBS, QStringLiteral("Setting helper,..."));
    helperCall = commands.first().trimmed();
    if (helperProgress)
        connectHelperOutput(helperCall);
    if (helperProgress && helperCall.startsWith(QStringLiteral("ffmpeg"))) {
        // As arguments: a file name holding the same text stays as it is.
        QStringList arguments = CommandText::splitArguments(helperCall);
        for (int i = arguments.indexOf(QStringLiteral("-v")); i >= 0 && i + 1 < arguments.size();
             i = arguments.indexOf(QStringLiteral("-v"), i + 1)) {
            if (arguments.at(i + 1) == QLatin1String("-10")) {
                arguments.erase(arguments.begin() + i, arguments.begin() + i + 2);
                --i;
            }
        }
        QString problem;
        const QString joined = CommandText::join(arguments, &problem);
        if (!joined.isNull())
            helperCall = joined;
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
    m_lameHelper2 = false;
    // Every command of a chain runs: a middle filter is never skipped.
    if (commands.size() != 3)
        return;
    m_encoderProgress = false;
    m_lameHelper2 = commands.last().trimmed().startsWith(QStringLiteral("lame"));
    const bool soxChain = secondCommand.contains(QStringLiteral("-t sox - -t"))
                          || secondCommand.contains(QStringLiteral("-t sox - -b"));
    if (soxChain || namedPipe || mencoderFFmpeg) {
        if (m_lameHelper2 && commands.first().trimmed().startsWith(QStringLiteral("sox")))
            sendMessage(JOBS, QStringLiteral("connecting main to handleSoxCachingOutput"));
        else
            sendMessage(JOBS, QStringLiteral("connecting helper2 to handleSoxCachingOutput"));
    }
    helper2Call = secondCommand.trimmed();
    m_helper2Call = helper2Call;
    m_soxCacheTotal = 0;
    m_soxCacheFed = 0;
}

// The helper (mplayer) writes into the FIFO and runs beside the chain; the
// command behind "NamedPipe PIPE_PLACEHOLDER" reads it, by its name where it
// names it, otherwise through a reader in front of it. No other command may
// name the pipe: two readers would share its data.
bool JobHandler::replacePipePlaceholders(bool namedPipe, int commandCount, QString &mainCall, QString &helperCall,
                                         QString &helper2Call)
{
    if (commandCount == 1 || !namedPipe) {
        m_mainCall = mainCall;
        return true;
    }
    sendMessage(JOBS, QStringLiteral("Replacing PIPE_PLACEHOLDER entries,..."));
    QString &piped = commandCount == 2 ? mainCall : helper2Call;
    if (!helperCall.contains(placeholder) || (commandCount > 2 && mainCall.contains(placeholder))) {
        sendMessage(ERROR, tr("Only the decoder of a named-pipe chain may write the pipe: %1").arg(m_currentJob.call()));
        return false;
    }
    // A FIFO in a private folder with an unpredictable name, never a fixed
    // name in a shared folder.
    if (!m_pipes || !m_pipes->isValid())
        m_pipes = std::make_unique<Platform::FifoFolder>();
    const QString pipe = m_pipes->createFifo(QStringLiteral("pipe.wav"));
    if (pipe.isEmpty()) {
        sendMessage(ERROR, m_pipes->errorString());
        return false;
    }
    const QString writerArgument = fifoArgument(helperCall, pipe);
    const QString readerArgument = fifoArgument(piped, pipe);
    if (writerArgument.isNull() || readerArgument.isNull()) {
        sendMessage(ERROR, tr("The named pipe %1 cannot be named in a call").arg(pipe));
        return false;
    }
    helperCall.replace(placeholder, writerArgument);
    m_fifoReadByName = piped.contains(placeholder);
    piped.replace(placeholder, readerArgument);
    m_fifo = pipe;
    m_mainCall = mainCall;
    m_helperCall = helperCall;
    m_helper2Call = helper2Call;
    sendMessage(JOBS, QStringLiteral(" -> ") + mainCall + QStringLiteral("\r\n -> ") + helperCall
                                        + QStringLiteral("\r\n -> ") + helper2Call);
    return true;
}

// Here the FIFO itself joins the two tools: the NamedPipe prefix goes and the
// piped tool reads the FIFO.
bool JobHandler::replaceNamedPipes(QString &pipedTool, QString &command, const Job &job)
{
    Q_UNUSED(job)
    stripNamedPipePrefix(command);
    command = command.trimmed();
    pipedTool = command.section(QLatin1Char(' '), 0, 0);
    sendMessage(JOBS, QStringLiteral("adjusted ") + m_currentJobId + QStringLiteral(" path to named pipe,.."));
    return !pipedTool.isEmpty();
}

QString JobHandler::variantToolPath(const QString &baseToolPath, const QString &variant)
{
    // The variant executable beside the tool: the word in the file name only.
    const QString base = variant.startsWith(QStringLiteral("x265")) ? QStringLiteral("x265") : QStringLiteral("x264");
    sendMessage(JOBS, QStringLiteral("  -> calling %1 adjustment for").arg(base), baseToolPath);
    const QFileInfo info(baseToolPath);
    const QString path = QDir(info.path()).filePath(info.fileName().replace(base, variant));
    sendMessage(JOBS, QStringLiteral("   -> ") + path);
    return path;
}

void JobHandler::makeToolPathAbsolute(QString &toolPath)
{
    if (toolPath.startsWith(QStringLiteral("./")) || toolPath.startsWith(QStringLiteral(".\\")))
        toolPath = QDir(Platform::programFolder()).filePath(QString(toolPath.mid(2)).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool JobHandler::quoteToolPath(QString &toolPath) const
{
    const bool jar = toolPath.endsWith(QStringLiteral(".jar"), Qt::CaseInsensitive);
    toolPath = CommandText::quote(toolPath);
    if (!jar)
        return true;
    // java itself by its absolute path, never found late through PATH.
    QString java = m_currentJob.toolPath(QStringLiteral("java"));
    if (java.isEmpty())
        java = QStandardPaths::findExecutable(QStringLiteral("java"));
    if (java.isEmpty()) {
        sendMessage(ERROR, tr("Couldn't find java to run %1").arg(toolPath));
        return false;
    }
    toolPath = CommandText::quote(java) + QStringLiteral(" -jar ") + toolPath;
    sendMessage(JOBS, QStringLiteral(" adding 'java -jar ' since ") + toolPath + QStringLiteral(" is a jar-file"));
    return true;
}

// MP4Box reads its inputs by the path given: short names are the paths
// themselves here.
bool JobHandler::shortenPathOfInputFiles(QString &command)
{
    if (!command.startsWith(QStringLiteral("MP4Box")))
        return true;
    sendMessage(INFO, QStringLiteral(" shortenPathOfInputFiles"));
    sendMessage(INFO, QStringLiteral(" shortened call to"), command);
    return true;
}

bool JobHandler::resolveToolPath(QString &command, QString &toolPath, QString &toolWord)
{
    m_divX265Call = command.startsWith(QStringLiteral("DivX265"));
    if (command.startsWith(QStringLiteral("NamedPipe"))) {
        if (!replaceNamedPipes(toolWord, command, m_currentJob))
            return false;
    } else {
        toolWord = command.section(QLatin1Char(' '), 0, 0);
    }
    if (toolWord == QStringLiteral("x264-9bit") || toolWord == QStringLiteral("x264-10bit")) {
        const QString base = m_currentJob.toolPath(QStringLiteral("x264"));
        toolPath = base.isEmpty() ? QString() : variantToolPath(base, toolWord);
    } else if (toolWord == QStringLiteral("x265-16bit")) {
        const QString base = m_currentJob.toolPath(QStringLiteral("x265"));
        toolPath = base.isEmpty() ? QString() : variantToolPath(base, toolWord);
    } else {
        toolPath = m_currentJob.toolPath(toolWord == QStringLiteral("FLACCL") ? QStringLiteral("flaccl") : toolWord);
    }
    return true;
}

QString JobHandler::absoluteCall(QString command)
{
    sendMessage(JOBS, QStringLiteral("setting absolute path for"), command);
    command = command.trimmed();
    if (command.isEmpty()) {
        sendMessage(ERROR, QStringLiteral(" MainCall is empty!"));
        return QString();
    }
    shortenPathOfInputFiles(command);
    QString toolPath;
    QString toolWord;
    if (!resolveToolPath(command, toolPath, toolWord))
        return QString();
    makeToolPathAbsolute(toolPath);
    if (toolPath.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("Couldn't find an absolute path for %1").arg(toolWord));
        return QString();
    }
    if (!QFileInfo::exists(toolPath)) {
        sendMessage(ERROR, tr("%1 doesn't exist!").arg(toolPath));
        return QString();
    }
    if (!quoteToolPath(toolPath))
        return QString();
    sendMessage(JOBS, QStringLiteral(" replacing ") + toolWord + QStringLiteral(" with ") + toolPath);
    // Only the leading tool word is the program; the same word further on
    // is an argument and stays.
    command = toolPath + command.mid(toolWord.size());
    sendMessage(JOBS, QStringLiteral(" -> ") + command);
    return command;
}

bool JobHandler::setAbsolute(QString &mainCall, QString &helperCall, QString &helper2Call)
{
    if (mainCall.trimmed().isEmpty()) {
        sendMessage(INFO, QStringLiteral("setAbsolute called for empty mainCall!"));
        return false;
    }
    m_mainCall = absoluteCall(mainCall);
    if (m_mainCall.isEmpty())
        return false;
    const bool divX265 = m_divX265Call;
    // Unlike a lone tool, a chain whose helper can't be resolved can't run
    // at all: every command of it runs or none.
    if (!helperCall.isEmpty()) {
        helperCall = absoluteCall(helperCall);
        if (helperCall.isEmpty())
            return false;
        m_helperCall = helperCall;
    }
    if (!helper2Call.isEmpty()) {
        helper2Call = absoluteCall(helper2Call);
        if (helper2Call.isEmpty())
            return false;
        m_helper2Call = helper2Call;
    }
    m_divX265Call = divX265;
    mainCall = m_mainCall;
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
    if (!m_fifoReader.isEmpty())
        chainText += QStringLiteral("\r\npipe reader: ") + CommandText::join({m_fifoReader, m_fifo});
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
        if (!m_fifoReader.isEmpty() && m_chain.size() == 1)
            m_chain << CommandText::Command{m_fifoReader, {m_fifo}};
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
    // A tool's temporary files go into the job's temporary folder, the one
    // folder of the job it may write in, whatever folder the call names.
    const QString jobTemp = m_folders.temp.value(0);
    for (CommandText::Command &command : m_chain)
        command.arguments = ToolArguments::withTemporaryFolder(command.program, command.arguments, jobTemp);
    const QString storedCall = refusalOfStoredCall(m_chain);
    if (!storedCall.isEmpty()) {
        refuseStoredStep(storedCall, false);
        return;
    }
    m_stepInputs.clear();
    for (const QString &path : stepReadCandidates()) {
        const Platform::FileIdentity identity = Platform::fileIdentity(path);
        if (!identity.exists)
            continue;
        m_stepInputs << path;
        if (identity.isRegularFile && !m_jobInputs.contains(path))
            m_jobInputs.insert(path, identity);
    }
    const QString changed = changedInput();
    if (!changed.isEmpty()) {
        failOnChangedInput(changed);
        return;
    }
    m_startTime = QTime::currentTime().msecsSinceStartOfDay();
    const QString startText = QTime::fromMSecsSinceStartOfDay(m_startTime).toString(QStringLiteral("hh:mm:ss.zzz"));
    emitUpdate(QStringLiteral("STARTED ") + startText, m_currentJob.state());
    sendMessage(LOG | REPORT,
                m_reportPrefix + QStringLiteral("\r\n") + tr("Starting Main@%2:\r\n%1").arg(m_mainCall, startText));
    bool known = false;
    const Platform::ProcessPriority priority = priorityForLevel(m_priority, &known);
    m_process->setPriority(known ? priority : Platform::ProcessPriority::Normal);
    // What the step may write: its outputs, and what its calls name for
    // writing where the checks above let them.
    // A file a tool of the chain also reads was spared the write-over check:
    // it is granted only where that check would let the step write it.
    QStringList outputs;
    for (const QString &file : splitExpectedOutputs(shouldBeThere) + JobFiles::filesNamedForWriting(m_chainCommands)) {
        if (!JobFiles::isChainInput(m_chainCommands, file) || refusalToWriteOver(unquotePath(file)).isEmpty())
            outputs << unquotePath(file);
    }
    dropWorkingFolders();
    const QStringList inPlace = redirectOutputs(outputs);
    if (m_fifo.isEmpty()) {
        m_process->setChain(m_chain);
    } else {
        // The writer's output goes to the messages, never into the chain.
        m_process->setFifoWriter(m_chain.first(), m_fifo);
        m_process->setChain(m_chain.mid(1));
    }
    // A name a stored call gives relative to where its tools run lands in
    // the job's temporary folder.
    if (!m_folders.temp.isEmpty() && QFileInfo(m_folders.temp.first()).isDir())
        m_process->setWorkingDirectory(m_folders.temp.first());
    confineTools(m_process, inPlace);
    m_stepEnded = false;
    publishFileRecord();
    // The names the step claims are on disk with the queue before a tool
    // can write under them: after a crash they show the files as the job's.
    if (m_written.unfinishedFiles().isEmpty()) {
        launchChain();
        return;
    }
    keepClaimsThen([this] {
        if (m_process)
            launchChain();
    });
}

void JobHandler::keepClaimsThen(std::function<void()> then)
{
    if (!m_claimsKeptFirst) {
        then();
        return;
    }
    m_stepAwaitingClaims = m_stepNumber;
    m_afterClaims = std::move(then);
    m_claimsWait->start();
    emit claimsToKeep(m_parentJobId);
}

void JobHandler::claimsKept()
{
    const quint64 step = m_stepAwaitingClaims;
    m_stepAwaitingClaims = 0;
    m_claimsWait->stop();
    const std::function<void()> then = std::exchange(m_afterClaims, nullptr);
    // Stopped, failed or gone on to another step meanwhile: nothing goes on.
    if (step == 0 || step != m_stepNumber || m_stopped || m_crashed || !then)
        return;
    then();
}

void JobHandler::launchChain()
{
    m_fileWatch->start();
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
    if (m_stopped || m_crashed || !m_process)
        return;
    m_grabbedSubtitle += m_process->takeCollectedText(ToolProcess::Channel::StandardOutput);
}

void JobHandler::endAfterFailure()
{
    // The muxing run again to correct the sync may leave the first result.
    if (correctionFailed(toolFailureText(tr("%1 failed").arg(chainToolNames()))))
        return;
    m_crashed = true;
    m_stopped = true;
    m_outputState.aborted = true;
    m_outputState.stopped = true;
    discardFailedJob();
    m_renamedOutputs.clear();
    forgetFileRecord(false);
    JobFolders::removeJobFoldersIfEmpty(m_folders.temp);
    emit finished(m_currentJobId);
}

void JobHandler::chainFinished(const ToolProcess::Outcome &outcome)
{
    if (m_stopped) {
        sendMessage(JOBS, QStringLiteral("stopped chain ended"), outcome.text);
        return;
    }
    if (!m_stallReason.isEmpty()) {
        failChain(m_stallReason);
        return;
    }
    if (failedForLackOfSpace(outcome))
        return;
    if (m_indexing) {
        indexerFinished(outcome.exited() ? outcome.exitCode : -1,
                        outcome.result == ToolProcess::Result::Crashed ? ToolExitStatus::CrashExit : ToolExitStatus::NormalExit);
        return;
    }
    if (m_crashed) {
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
            processFinished(outcome.exitCode, ToolExitStatus::NormalExit);
            if (m_crashed && !m_stopped)
                endAfterFailure();
            return;
        }
    {
        const QString text = toolFailureText(outcome.text);
        sendMessage(REPORT, m_reportPrefix + toolFailureText(outcome.text, false));
        m_currentJob.setState(JobState::CRASHED);
        emitUpdate(QStringLiteral("-1 ### ") + text, JobState::CRASHED);
        endAfterFailure();
        return;
    }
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
            const bool wasAborted = m_crashed;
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
        // Stopped from outside the job (the program is ending): the tools
        // are gone, and what the step wrote is no result.
        discardOwnOutputs(unfinishedStepOutputs());
        return;
    }
}

QString JobHandler::chainToolNames() const
{
    QStringList names;
    for (const CommandText::Command &command : m_chain)
        names << QFileInfo(command.program).fileName();
    return names.join(QStringLiteral(" | "));
}

void JobHandler::toolStalled(int seconds)
{
    if (m_stopped || m_crashed || !m_process || !m_stallReason.isEmpty())
        return;
    const QString text =
        tr("%1 stalled: no output and no CPU time for %2 s").arg(chainToolNames(), QString::number(seconds));
    if (!m_stopStalledTools) {
        // The user decides; the row says why the job makes no progress.
        sendMessage(LOG | REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix + text));
        emitUpdate(QStringLiteral("-1 ### ") + text, m_currentJob.state());
        return;
    }
    // Nobody watches this run: the job would wait for ever. The job fails
    // with the reason once the tools are gone.
    m_stallReason = text + QLatin1String(", ") + tr("stopped");
    m_process->stop();
}

void JobHandler::toolWorksAgain()
{
    if (m_stopped || m_crashed || !m_stallReason.isEmpty())
        return;
    const QString text = tr("%1 is working again").arg(chainToolNames());
    sendMessage(LOG | REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix + text));
    emitUpdate(QStringLiteral("-1 ### ") + text, m_currentJob.state());
}

void JobHandler::failChain(const QString &reason)
{
    emitUpdate(QStringLiteral("FINISHED ") + currentTimeText(), m_currentJob.state());
    sendMessage(REPORT, MessageText(QStringLiteral("%1")).arg(m_reportPrefix + reason));
    m_currentJob.setState(JobState::CRASHED);
    emitUpdate(QStringLiteral("-1 ### ") + reason, JobState::CRASHED);
    endAfterFailure();
}

bool JobHandler::failedForLackOfSpace(const ToolProcess::Outcome &outcome)
{
    bool failed = m_crashed;
    switch (outcome.result) {
    case ToolProcess::Result::Crashed:
    case ToolProcess::Result::TimedOut:
        failed = true;
        break;
    case ToolProcess::Result::NonZeroExit:
        failed = failed || outcome.processIndex != m_chain.size() - 1
                 || !isToleratedExitCode(QFileInfo(m_chain.value(outcome.processIndex).program).fileName(),
                                         outcome.exitCode);
        break;
    case ToolProcess::Result::Finished:
    case ToolProcess::Result::FailedToStart:
    case ToolProcess::Result::Stopped:
        break;
    }
    if (!failed)
        return false;
    const QString folder = folderOutOfSpace(m_folders.all);
    if (folder.isEmpty())
        return false;
    failChain(outOfSpaceText(folder));
    return true;
}

QString JobHandler::folderOutOfSpace(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QStorageInfo storage(folder);
        if (storage.isValid() && storage.isReady() && !storage.isReadOnly()
            && storage.bytesAvailable() < minimumFreeBytes)
            return folder;
    }
    return QString();
}

QString JobHandler::outOfSpaceText(const QString &folder)
{
    return tr("The folder %1 ran out of space.").arg(QDir::toNativeSeparators(folder));
}
