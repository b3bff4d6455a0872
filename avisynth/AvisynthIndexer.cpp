/*
 * Runs external index tools over a set of inputs, one process at a time, and notes for each
 * analysed input whether it is soft telecined. createIndexFiles fills a queue, startNextIndexer
 * launches the tool for the first input whose index is absent, and indexerFinished checks the
 * result, evaluates the log and moves on to the next. The m_current fields describe the run in
 * progress, so output handling, log analysis and clean-up all depend on startNextIndexer having
 * set them. Each way out of a chain goes through finishChain, which answers the waiting callers
 * and re-enables the GUI.
 */
#include "avisynth/AvisynthIndexer.h"

#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/process/ToolArguments.h"
#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// QFileInfo::isFile() follows links, so a link to a file would pass on its own. The second test
// keeps reading and deleting away from whatever a link points to.
bool isOwnRegularFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

// A relative name that starts with "-" would read as an option of the tool.
QString notAnOption(const QString &path)
{
    return path.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + path : path;
}

void trace(const QString &text)
{
    sendMessage(PROCESSING, text);
}

} // namespace

// Either model may be null: without the main tab model DVD support counts as off, without the
// filtering model the scan order is empty and the log gets analysed.
AvisynthIndexer::AvisynthIndexer(const VidraxModel *filteringModel, const VidraxModel *mainTabModel, QObject *parent)
    : QObject(parent)
    , m_filteringModel(filteringModel)
    , m_mainTabModel(mainTabModel)
{
    setObjectName(QStringLiteral("AvisynthIndexer"));
}

// A tool still running is handed to the process reaper with its ToolProcess.
AvisynthIndexer::~AvisynthIndexer() = default;

void AvisynthIndexer::setToolPath(const QString &toolName, const QString &path)
{
    // A blank path is stored as empty text, which makes toolPath search by the tool name again.
    m_toolPaths.insert(toolName, path.trimmed());
}

QString AvisynthIndexer::toolPath(const QString &toolName) const
{
    // A configured path that is no program is not replaced by a guess.
    const QString configured = m_toolPaths.value(toolName);
    return Platform::findExecutable(configured.isEmpty() ? toolName : configured);
}

// The ending of the index path alone picks the tool: "movie.ffindex" gives FFMSIndex, "movie.D2V"
// gives DGIndex, "movie.avi" gives None. The ffindex ending is matched case-sensitively and
// without requiring a dot, the other two ignore case.
AvisynthIndexer::Tool AvisynthIndexer::toolFor(const QString &index)
{
    if (index.endsWith(QLatin1String("ffindex")))
        return Tool::FFMSIndex;
    if (index.endsWith(QLatin1String(".d2v"), Qt::CaseInsensitive))
        return Tool::DGIndex;
    if (index.endsWith(QLatin1String(".dgi"), Qt::CaseInsensitive))
        return Tool::DGIndexNV;
    return Tool::None;
}

// Builds the complete command line for one input as a single quoted text, with the tool chosen
// from the target's ending. A null text means there is no call: an empty path, an unknown ending,
// a tool that was not found or arguments that could not be joined. startNextIndexer parses the
// text back into program and arguments.
QString AvisynthIndexer::getIndexCall(const QString &input, const QString &index) const
{
    const QString source = notAnOption(unquotePath(input));
    const QString target = notAnOption(unquotePath(index));
    if (source.isEmpty() || target.isEmpty()) {
        sendMessage(ERROR, MessageText(QStringLiteral("AvisynthFileGenerator::getIndexCall(%1, %2)")).arg(input, index));
        return QString();
    }
    trace(QStringLiteral("AvisynthFileGenerator::getIndexCall(%1, %2)").arg(source, target));

    QString toolName;
    QStringList arguments;
    switch (toolFor(target)) {
    case Tool::FFMSIndex:
        toolName = ffmsIndexName();
        arguments = QStringList{source, target};
        break;
    case Tool::DGIndex: {
        toolName = dgIndexName();
        // DVD support only changes the input switch, -ai in place of -i; the remaining arguments
        // are the same.
        const bool dvd = m_mainTabModel && m_mainTabModel->getBool(QStringLiteral("DVDSupport"));
        // DGIndex adds ".d2v" to the project name itself.
        arguments = QStringList{QStringLiteral("-om"), QStringLiteral("0"),
                                dvd ? QStringLiteral("-ai") : QStringLiteral("-i"), source, QStringLiteral("-o"),
                                withoutExtension(target), QStringLiteral("-hide"), QStringLiteral("-exit")};
        break;
    }
    case Tool::DGIndexNV:
        toolName = dgIndexNVName();
        arguments = QStringList{QStringLiteral("-i"), source, QStringLiteral("-o"), target, QStringLiteral("-h"),
                                QStringLiteral("-e")};
        break;
    case Tool::None:
        trace(QStringLiteral("-> call"));
        return QString();
    }

    const QString program = toolPath(toolName);
    if (program.isEmpty()) {
        trace(QStringLiteral("-> ") + QStringLiteral("aborting, %1 does not exist!").arg(toolName));
        return QString();
    }
    QString error;
    const QString call = CommandText::join(QStringList{program} + arguments, &error);
    // A null text is the sign of failure here, and error then carries the reason for the message.
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(QObject::tr("No index call for %1: %2")).arg(source, error));
        return QString();
    }
    sendMessage(PROCESSING, QStringLiteral("-> call"), call);
    return call;
}

// Takes a map from input to index path and starts a chain or joins the running one. With nothing
// to index, the answer is emitted before this method returns, so callers must be connected to
// indexingIsFinished beforehand.
void AvisynthIndexer::createIndexFiles(const QHash<QString, QString> &toIndex)
{
    trace(QStringLiteral("Creating index files,..."));
    trace(QStringLiteral("AvisynthFileGenerator disable GUI(22),.."));
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
    // Counted before any exit, because finishChain sends one enableGui and one indexingIsFinished
    // per counted call. An uncounted call would leave the GUI disabled.
    ++m_waitingCalls;

    QStringList inputs = toIndex.keys();
    // QHash returns its keys in no defined order; sorting makes the indexing order repeatable.
    std::sort(inputs.begin(), inputs.end());
    if (isRunning()) {
        // The running chain takes these inputs on and answers this call too.
        for (const QString &input : qAsConst(inputs)) {
            // An input that is being indexed or already queued keeps the index path it was first
            // given; a different path in the later call is ignored.
            if (input.trimmed().isEmpty() || input == m_currentInput || m_queue.contains(input))
                continue;
            m_queue.append(input);
            m_toIndex.insert(input, toIndex.value(input));
        }
        return;
    }

    m_toIndex = toIndex;
    m_queue.clear();
    for (const QString &input : qAsConst(inputs)) {
        if (!input.trimmed().isEmpty())
            m_queue.append(input);
    }
    if (m_queue.isEmpty()) {
        trace(QStringLiteral(" -> m_toIndex is empty,... -> nothing to do,..."));
        finishChain(QStringLiteral("AvisynthFileGenerator enable GUI(23),.."));
        return;
    }
    startNextIndexer();
}

// Starts at most one tool and returns at once; indexerFinished calls it again for the rest of the
// queue. Inputs whose index exists are passed over in the loop, and when none is left the chain
// ends here.
void AvisynthIndexer::startNextIndexer()
{
    while (!m_queue.isEmpty()) {
        const QString input = m_queue.takeFirst();
        const QString index = unquotePath(m_toIndex.value(input));
        // exists() is false for a link whose target is gone, so links are tested separately.
        // Otherwise the tool could write through such a link.
        if (QFileInfo::exists(index) || QFileInfo(index).isSymLink()) {
            trace(QStringLiteral("skipping indexing, ") + index + QStringLiteral(" already exists,..."));
            continue;
        }
        const QString call = getIndexCall(input, index);
        QString error;
        const CommandText::Command command = CommandText::parse(call, &error);
        // An input without a usable command ends the whole chain; the inputs still queued are
        // dropped, not tried.
        if (command.isEmpty()) {
            sendMessage(ERROR, MessageText(QObject::tr("Couldn't index %1: no usable index tool for %2."))
                                   .arg(input, index));
            finishChain(QStringLiteral("AvisynthFileGenerator enable GUI(25),.."));
            return;
        }

        m_currentInput = input;
        m_currentIndex = index;
        m_currentName = getFileName(unquotePath(input));
        m_currentTool = toolFor(index);
        m_currentLog.clear();
        if (m_currentTool != Tool::FFMSIndex) {
            // The tool writes its log beside the project it was told to
            // write; a file already there is not this run's.
            const QString log = withoutExtension(index) + QStringLiteral(".log");
            // When a log of that name exists already, m_currentLog stays empty. The file is then
            // neither read nor deleted, and the run records no telecine result for its input.
            if (!QFileInfo::exists(log) && !QFileInfo(log).isSymLink())
                m_currentLog = log;
        }

        m_process = new ToolProcess(this);
        const char *parser = "handleIndexerOutput";
        const char *objectName = "ffindex_indexing";
        if (m_currentTool == Tool::DGIndex) {
            parser = "handleDGDecodeOutput";
            objectName = "dgindex_indexing";
        } else if (m_currentTool == Tool::DGIndexNV) {
            parser = "handleDGDecodeNVOutput";
            objectName = "dgindexnv_indexing";
        }
        trace(QStringLiteral("Connecting to %1,...").arg(QLatin1String(parser)));
        m_process->setObjectName(QLatin1String(objectName));
        // Both connections must stand before start(), since a failed start is also reported
        // through finished() and would otherwise leave the chain hanging.
        connect(m_process, &ToolProcess::linesRead, this, &AvisynthIndexer::handleOutput);
        connect(m_process, &ToolProcess::finished, this, &AvisynthIndexer::indexerFinished);
        m_process->setCommand(command);
        // The indexer writes its index (and its log), and nothing else.
        QStringList written = ToolArguments::writtenFiles(command.program, command.arguments);
        // DGIndex is given the project name without ".d2v", so the index path itself need not
        // appear in its arguments and is added when absent.
        if (!written.contains(index))
            written << index;
        if (!m_currentLog.isEmpty())
            written << m_currentLog;
        m_process->setWriteConfinement({}, written);
        m_timer.start();
        sendMessage(TITLE, QStringLiteral("Indexing"), m_currentName);
        // A start that fails ends through finished() like any other run.
        m_process->start();
        return;
    }
    finishChain(QStringLiteral("AvisynthFileGenerator enable GUI(24),.."));
}

// Reads the progress from one piece of FFMS index output. "Indexing, please wait... 45%" gives the
// percentage 45 and the whole phrase as text. Both pointers may be null, and neither target is
// touched when the result is false.
bool AvisynthIndexer::parseFfmsIndexProgress(const QString &output, int *percent, QString *text)
{
    const QString mark = QStringLiteral("Indexing, please wait...");
    // Searching from the end picks the latest report when the piece holds several.
    const int position = output.lastIndexOf(mark);
    const QString tail = position < 0 ? output : output.mid(position);
    const int sign = tail.indexOf(QLatin1Char('%'));
    if (sign < 0)
        return false;
    const QString progressText = tail.left(sign + 1).trimmed();
    // The number starts after the last dot, which cuts off the "wait..." part. Without a dot,
    // lastIndexOf gives -1 and the text is taken from position 0.
    QString number = progressText.mid(progressText.lastIndexOf(QLatin1Char('.')) + 1);
    number = number.left(number.indexOf(QLatin1Char('%'))).trimmed();
    // Tool output: only a percentage from 0 to 100 is progress.
    double value = 0;
    if (!readPercent(number, &value))
        return false;
    if (percent)
        *percent = int(value);
    if (text)
        *text = progressText;
    return true;
}

// FFMS index progress is accepted from either channel, that of the other tools only from standard
// output. Lines that hold no valid percentage are dropped silently.
void AvisynthIndexer::handleOutput(ToolProcess::Channel channel, const QStringList &lines)
{
    for (const QString &line : lines) {
        if (m_currentTool == Tool::FFMSIndex) {
            int percent = 0;
            QString text;
            if (parseFfmsIndexProgress(line, &percent, &text))
                sendProgress(percent, m_currentName + QStringLiteral(" - ") + text);
            continue;
        }
        // DGIndex and DGIndexNV print the bare percentage.
        if (channel != ToolProcess::Channel::StandardOutput)
            continue;
        const QString value = line.trimmed();
        double percent = 0;
        if (!readPercent(value, &percent))
            continue;
        const QString label = m_currentTool == Tool::DGIndex ? QStringLiteral("building DGDecode index")
                                                             : QStringLiteral("building DGDecodeNV index");
        sendProgress(int(percent), label + QStringLiteral(" - ") + value + QLatin1Char('%'));
    }
}

// Closes one run: a failed tool or a missing index removes the run's files and ends the chain, a
// good run has its log evaluated and hands over to the next input.
void AvisynthIndexer::indexerFinished(const ToolProcess::Outcome &outcome)
{
    // This slot is called by the process's own signal, so the object may only be deleted later.
    // The pointer is cleared first because startNextIndexer sets up a new process further down.
    m_process->deleteLater();
    m_process = nullptr;
    sendMessage(PROCESSING, QStringLiteral("indexerFinished after"), msToTimeString(int(m_timer.elapsed())));
    // Sent for failed runs too, so the progress display does not stop midway.
    sendProgress(100, QString());

    if (!outcome.succeeded()) {
        // The exit status as the message has always shown it: 1 for a crash, 0 for a normal exit.
        const int status = outcome.result == ToolProcess::Result::Crashed ? 1 : 0;
        sendMessage(ERROR, MessageText(QStringLiteral("indexerFinished: %1, %2 (%3)"))
                               .arg(outcome.exitCode)
                               .arg(status)
                               .arg(outcome.text));
        removeRunFiles();
        finishChain(QStringLiteral("AvisynthFileGenerator enable GUI(26),.."));
        return;
    }
    // A successful exit does not prove that an index was written, so the file itself is checked.
    if (!QFileInfo(m_currentIndex).isFile()) {
        sendMessage(ERROR, MessageText(QObject::tr("Indexing %1 ended without writing %2."))
                               .arg(m_currentInput, m_currentIndex));
        removeRunFiles();
        finishChain(QStringLiteral("AvisynthFileGenerator enable GUI(26),.."));
        return;
    }

    if (!m_currentLog.isEmpty() && isOwnRegularFile(m_currentLog)) {
        const QString scanOrder =
            m_filteringModel ? m_filteringModel->getString(QStringLiteral("scanorder")) : QString();
        // With this scan order set, the answer is taken from the setting: the log is not analysed
        // and the project file stays as the tool wrote it.
        if (scanOrder == QLatin1String("telecine (soft)"))
            m_softTelecine->insert(m_currentInput, true);
        else
            analyseIndexLog(readTextFrom(m_currentLog, QStringLiteral("auto")));
        // Removed once evaluated; a log left behind would count as foreign when the same index is
        // built again, and that run would go without analysis.
        QFile::remove(m_currentLog);
    }

    if (m_queue.isEmpty())
        finishChain(QStringLiteral("AvisynthFileGenerator enable GUI(27),.."));
    else
        startNextIndexer();
}

// Decides from the index log whether the source is soft telecined. A film share above 95 percent
// is enough: "Film 96%" is, "Film 95%" is not. Failing that, the frame counts decide: 1000 coded
// and 1300 shown give 1300 * 0.8 = 1040 > 1000, so yes, while 1200 shown give 960, so no. Counts
// not found stay at -1 and rule out that second test.
bool AvisynthIndexer::softTelecineFromLog(const QString &logText, int *coded, int *shown)
{
    int codedFrames = -1;
    int shownFrames = -1;
    double frameRate = -1;
    bool film = false;
    const QStringList lines = logText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        QString value = line;
        valueAfterColon(value);
        if (line.startsWith(QLatin1String("Coded Number:"))) {
            codedFrames = value.toInt();
        } else if (line.startsWith(QLatin1String("Playback Number:"))) {
            shownFrames = value.toInt();
            // The scan stops at the playback number or the video type, whichever comes first.
            // Coded number and frame rate count only if they stand above that line.
            break;
        } else if (line.startsWith(QLatin1String("Frame Rate:"))) {
            frameRate = value.remove(QStringLiteral("fps")).trimmed().toDouble();
        } else if (line.startsWith(QLatin1String("Video type:"))) {
            if (value.startsWith(QLatin1String("Film")))
                film = value.remove(QStringLiteral("Film")).remove(QLatin1Char('%')).trimmed().toDouble() > 95;
            break;
        }
    }
    if (coded)
        *coded = codedFrames;
    if (shown)
        *shown = shownFrames;
    if (film)
        return true;
    // Soft telecine repeats fields by flags: many more frames are shown than coded.
    return frameRate != -1 && codedFrames != -1 && shownFrames != -1 && shownFrames * 0.8 > double(codedFrames);
}

void AvisynthIndexer::analyseIndexLog(const QString &logText)
{
    int coded = -1;
    int shown = -1;
    const bool softTelecine = softTelecineFromLog(logText, &coded, &shown);
    sendMessage(PROCESSING,
                QStringLiteral("Analysed %1, coded(%2) vs. shown(%3) frames -> softTelecine")
                    .arg(m_currentInput)
                    .arg(coded)
                    .arg(shown),
                softTelecine);
    sendMessage(PROCESSING, QStringLiteral("Inserting ") + m_currentInput, softTelecine);
    // A negative result is stored as well, which tells an analysed input from one without an
    // entry.
    m_softTelecine->insert(m_currentInput, softTelecine);
    // Film mode in the project only where the analysis found soft telecine.
    if (!softTelecine || !m_currentIndex.endsWith(QLatin1String(".d2v")))
        return;
    QString project = readTextFrom(m_currentIndex, QStringLiteral("auto"));
    project.replace(QStringLiteral("Field_Operation=2"), QStringLiteral("Field_Operation=1"));
    // A failed write is reported but does not stop the chain; the stored telecine result remains.
    if (saveTextTo(project, m_currentIndex) != 0)
        sendMessage(ERROR, MessageText(QObject::tr("Couldn't write %1.")).arg(m_currentIndex));
}

void AvisynthIndexer::removeRunFiles() const
{
    // Index files that already existed are never run again, so whatever
    // stands under these names now was written by this run.
    for (const QString &file : {m_currentIndex, m_currentLog}) {
        // m_currentLog is empty when the log was there before the run, so a file from elsewhere is
        // not deleted here.
        if (!file.isEmpty() && isOwnRegularFile(file))
            QFile::remove(file);
    }
}

// Ends the chain and answers every createIndexFiles call that started or joined it: one call that
// started it and one that joined give two enableGui messages and two signals.
void AvisynthIndexer::finishChain(const QString &reason)
{
    m_queue.clear();
    m_currentTool = Tool::None;
    // Receivers may start the next chain: this one is over before they hear of it.
    const int calls = m_waitingCalls;
    // Reset before the first signal: a receiver that calls createIndexFiles at once counts for its
    // new chain, while the loop runs on the local copy.
    m_waitingCalls = 0;
    trace(reason);
    for (int i = 0; i < calls; ++i) {
        sendMessage(SYSTEM, QStringLiteral("enableGui"));
        emit indexingIsFinished();
    }
}
