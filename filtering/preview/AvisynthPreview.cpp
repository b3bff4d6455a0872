/*
 * Shows a generated AviSynth script in an external viewer and hands back the cuts the user made
 * there. show() checks its inputs, writes the script and its side files, and then asks for the
 * index files; the rest happens in slots. When indexing is done, either the viewer starts
 * directly, or a key frame grabber runs first and the viewer follows when it exits. The viewer's
 * end reads the results, closes the run with endRun() and emits them. m_showEnabled marks a run
 * from the written script until endRun(), so a second show() is refused meanwhile.
 */
#include "filtering/preview/AvisynthPreview.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "avisynth/AvisynthIndexer.h"
#include "avisynth/AvisynthSourceHandler.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/InterfaceLock.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "filtering/preview/SubtitleStyleFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTime>

namespace {

void trace(const QString &text)
{
    sendMessage(PREVIEW, text);
}

const QString outputLabel = QStringLiteral("Avisynth preview output: ");

// Noise the viewer's toolkit prints; shown as console progress only.
bool isNoise(const QString &line, bool standardOutput)
{
    return line.isEmpty() || (standardOutput && line.startsWith(QLatin1String("show frame")))
        || line.startsWith(QLatin1String("fixme:")) || line.startsWith(QLatin1String("err:ole"));
}

} // namespace

AvisynthPreview::AvisynthPreview(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("AvisynthPreview"));
}

AvisynthPreview::~AvisynthPreview()
{
    if (m_process) {
        // Disconnected first, so that the end of the stopped process cannot call playerFinished()
        // or keyLogFinished() on an object that is being destroyed.
        m_process->disconnect(this);
        m_process->stop();
    }
    // The files are deleted singly and not just with the folder, because the time code path comes
    // from the generator and the style paths from their writer; neither has to lie in the run
    // folder.
    removeFile(m_currentTempAVS);
    removeFile(m_keyScriptPath);
    removeFile(m_keyListPath);
    removeFile(m_timecodeFile);
    for (QString path : qAsConst(m_subtitleFiles))
        removeFile(path);
}

// The old indexer is disconnected even if the same generator is set again. Otherwise a second
// connection would call indexingIsFinished() twice for one signal.
void AvisynthPreview::setAvisynthFileGenerator(AvisynthFileGenerator *generator)
{
    if (m_generator)
        disconnect(&m_generator->indexer(), nullptr, this, nullptr);
    m_generator = generator;
    if (m_generator)
        checkedConnect(&m_generator->indexer(), SIGNAL(indexingIsFinished()), this, SLOT(indexingIsFinished()));
}

void AvisynthPreview::setVideoStream(StreamNode *stream)
{
    m_videoStream = stream;
    if (stream)
        trace(QStringLiteral("AvisynthPreview set videoStream for ") + stream->input());
    else
        trace(QStringLiteral("AvisynthPreview set videoStream to NULL"));
}

void AvisynthPreview::setTempPath(const QString &path)
{
    sendMessage(PREVIEW, QStringLiteral("AvisynthPreview temp path"), path);
    // Dropping the folder object deletes the folder with its contents, and the next runFolder()
    // call creates one below the new path. During a run it is kept, since the script in use lies
    // in it.
    if (path != m_tempPath && !m_showEnabled)
        m_folder.reset();
    m_tempPath = path;
}

void AvisynthPreview::setFilteringModel(VidraxModel *model)
{
    m_filteringModel = model;
    if (model)
        sendMessage(PREVIEW, QStringLiteral("AvisynthPreview set"), model->objectName());
}

void AvisynthPreview::setSubtitleModel(VidraxModel *model)
{
    m_subtitleModel = model;
    if (model)
        sendMessage(PREVIEW, QStringLiteral("AvisynthPreview set"), model->objectName());
}

void AvisynthPreview::setViewerPath(const QString &path)
{
    sendMessage(PREVIEW, QStringLiteral("AvisynthPreview framescope"), path);
    m_viewerPath = path;
}

void AvisynthPreview::setClipmeterPath(const QString &path)
{
    sendMessage(PREVIEW, QStringLiteral("AvisynthPreview clipmeter"), path);
    m_clipmeterPath = path;
}

// Six significant digits with a decimal point whatever the locale: 16.0 / 11 becomes "1.45455" and
// 1.0 becomes "1".
QString AvisynthPreview::aspectText(double multiplier)
{
    return QString::number(multiplier, 'g', 6);
}

QString AvisynthPreview::cutFromLine(const QString &line)
{
    // At most nine digits keep each number within 32 bits. "Cut: 100-250" gives "100-250" and
    // "Cut: 5-5" gives "5-5", while "Cut: 250-100" gives an empty string, which the caller takes
    // as malformed.
    static const QRegularExpression cutLine(QStringLiteral("^Cut: (\\d{1,9})-(\\d{1,9})$"));
    const QRegularExpressionMatch match = cutLine.match(line);
    if (!match.hasMatch() || match.capturedRef(1).toLongLong() > match.capturedRef(2).toLongLong())
        return QString();
    return match.captured(1) + QLatin1Char('-') + match.captured(2);
}

bool AvisynthPreview::isCutList(const QString &text)
{
    // One or more ranges joined by "#", such as "0-100#200-300". An empty text does not match, so
    // startViewer() tests for that before asking.
    static const QRegularExpression cutList(QStringLiteral("^\\d{1,9}-\\d{1,9}(#\\d{1,9}-\\d{1,9})*$"));
    return cutList.match(text).hasMatch();
}

// One private folder (mode 0700, unpredictable name) below the temporary
// folder holds every file of this object, so nothing planted there is used.
QString AvisynthPreview::runFolder()
{
    // Created on first use and then shared by later runs until the temporary path changes. A blank
    // path falls back to the system's temporary folder.
    if (!m_folder) {
        const QString base = m_tempPath.trimmed().isEmpty() ? QDir::tempPath() : m_tempPath.trimmed();
        m_folder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("vidrax-avspreview-XXXXXX")));
        if (!m_folder->isValid()) {
            sendMessage(ERROR, tr("Could not create: %1").arg(m_folder->errorString()));
            // Reset so that the next call tries again; the error text is read before, because it
            // belongs to the object dropped here. Callers learn of the failure from the empty
            // string.
            m_folder.reset();
            return QString();
        }
    }
    return m_folder->path();
}

QString AvisynthPreview::inRunFolder(const QString &name)
{
    const QString folder = runFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

// Takes the path by reference and empties it, so the member no longer names a file that is gone
// and a repeated call does nothing.
void AvisynthPreview::removeFile(QString &path)
{
    if (!path.isEmpty())
        QFile::remove(path);
    path.clear();
}

void AvisynthPreview::show()
{
    // Still set while indexing, key grabbing or viewing is going on, because the run continues
    // long after show() has returned.
    if (m_showEnabled) {
        sendMessage(POPUP, tr("Close the other preview window first!"));
        return;
    }
    if (!m_videoStream) {
        sendMessage(POPUP, tr("Current source has not video!"));
        return;
    }
    if (!m_filteringModel) {
        sendMessage(ERROR, tr("FilterModel not set!"));
        return;
    }
    if (!m_generator) {
        sendMessage(ERROR, tr("AvisynthScriptGenerator not set!"));
        return;
    }
    StreamNode *stream = m_videoStream;
    QString format = stream->getValue(QStringLiteral("Format"));
    const QString codec = stream->getValue(QStringLiteral("Codec"));
    // For codecs whose name begins with MSS, in any case, the codec name is passed to the
    // generator in place of the format: codec "MSS2" makes the format "MSS2".
    if (codec.startsWith(QLatin1String("MSS"), Qt::CaseInsensitive))
        format = codec;
    const QString timecodes = stream->getValue(QStringLiteral("timecode")).trimmed();
    const QString ffmpegId = stream->getValue(QStringLiteral("ffmpegID"));
    const QString script = m_generator->generateScript(
        m_tempPath, stream->getValue(QStringLiteral("Frame rate mode")), format,
        stream->getValue(QStringLiteral("interlacedAnalyseResult")), stream->getValue(QStringLiteral("Color")),
        stream->id(), stream->getValue(QStringLiteral("Profile")),
        m_filteringModel->getBool(QStringLiteral("filterView")), false, false, true, timecodes, stream->titleName(),
        codec, 1, ffmpegId, false);
    // No file has been written and no run begun at this point, so a plain return is enough.
    if (script.isEmpty()) {
        sendMessage(POPUP, tr("No options selected that need an avisynth script,..."));
        return;
    }
    const bool scriptWorks = m_generator->subtitleNeeded() || m_generator->filterNeeded()
        || m_generator->deinterlaceNeeded() || m_generator->trimmNeeded();
    if (!prepareSideFiles(timecodes, scriptWorks))
        return;
    // Key frames are collected only if cutting is switched on, the input is Matroska and a grabber
    // is configured. If one of these is missing, the viewer starts without that step.
    const bool grabKeys = m_filteringModel->getBool(QStringLiteral("avsCutSupport")) && isMatroskaFile(stream->input())
        && !m_clipmeterPath.trimmed().isEmpty();
    // indexingIsFinished() decides by this list whether to run the grabber, so a call left from an
    // earlier run must not survive.
    m_keyLoggerArguments.clear();
    if (grabKeys)
        prepareKeyFrameGrabbing(ffmpegId);
    if (!writeTemporaryScript(script))
        return;
    // writeTemporaryScript() has set m_showEnabled by now. Without endRun() here, later calls of
    // show() would be turned away as if a window were open.
    if (!buildViewerCall()) {
        // Nothing will show the script: the run ends here.
        endRun();
        return;
    }
    // Set before the request, because a finish signal sent from within createIndexFiles() would
    // otherwise be taken for someone else's and the viewer would never start.
    m_waitingForIndex = true;
    m_generator->createIndexFiles();
}

bool AvisynthPreview::prepareSideFiles(const QString &timecodes, bool burnsOrFilters)
{
    if (!writeTimecodeFile(timecodes))
        return false;
    if (burnsOrFilters)
        writeSubtitleStyles();
    return true;
}

// The time codes are always written afresh: a file found at that name is
// not ours to trust.
bool AvisynthPreview::writeTimecodeFile(const QString &timecodes)
{
    const QString path = m_generator->timecodeFile().trimmed();
    // No path means that the generator wants no time code file, which counts as success.
    if (path.isEmpty())
        return true;
    // Only a file under another name has to be deleted; one with the same name is overwritten
    // below.
    if (path != m_timecodeFile)
        removeFile(m_timecodeFile);
    if (saveTextTo(timecodes, path) != 0) {
        sendMessage(ERROR, tr("Couldn't create temporary timecode file"), path);
        return false;
    }
    m_timecodeFile = path;
    return true;
}

void AvisynthPreview::writeSubtitleStyles()
{
    if (!m_subtitleModel || !m_videoStream)
        return;
    const QStringList written =
        writeSubtitleStyleFiles(*m_generator, getWholeFileName(m_videoStream->input()),
                                m_subtitleModel->getString(QStringLiteral("subtitleQueue")));
    // Each path is remembered once, however many runs rewrite it. The style files stay on disk
    // between runs and are deleted in the destructor.
    for (const QString &path : written) {
        if (!m_subtitleFiles.contains(path))
            m_subtitleFiles << path;
    }
}

// Key frames are an extra: each early return leaves m_keyLoggerArguments empty, and the run goes
// on to the viewer without the grabber.
void AvisynthPreview::prepareKeyFrameGrabbing(const QString &ffmpegId)
{
    StreamNode *stream = m_videoStream;
    removeFile(m_keyScriptPath);
    removeFile(m_keyListPath);
    const QString base = inRunFolder(getFileName(stream->input()) + QLatin1Char('_') + stream->id()
                                     + QStringLiteral("_iFrames"));
    if (base.isEmpty())
        return;
    m_keyScriptPath = base + QStringLiteral(".avs");
    m_keyListPath = base + QStringLiteral(".txt");
    const QString script = m_generator->sourceHandler()->addKeyFrameLogging(
        m_tempPath, stream->id(), stream->input(), m_keyListPath, 1, ffmpegId, m_generator->useDGDecode(),
        m_generator->useDGDecodeNV());
    // These two words are results, not scripts, and must not be saved as one.
    if (script == QLatin1String("error") || script == QLatin1String("exists"))
        return;
    if (saveTextTo(script, m_keyScriptPath) != 0) {
        sendMessage(ERROR, tr("Couldn't create %1").arg(m_keyScriptPath));
        return;
    }
    // Program first, then its arguments; indexingIsFinished() splits the list in the same way.
    m_keyLoggerArguments = QStringList{relativeToAbsolutePath(m_clipmeterPath), m_keyScriptPath,
                                       QStringLiteral("--walk")};
}

bool AvisynthPreview::writeTemporaryScript(const QString &script)
{
    removeFile(m_currentTempAVS);
    // The time down to the millisecond goes into the name: at 14:03:07.045 the file is
    // tempPreviewAvisynthFile14_03_07_045.avs.
    const QString path = inRunFolder(QStringLiteral("tempPreviewAvisynthFile")
                                     + QTime::currentTime().toString(QStringLiteral("hh_mm_ss_zzz"))
                                     + QStringLiteral(".avs"));
    // The path is empty if the run folder could not be made, and the test order then keeps
    // saveTextTo() from being called. A result of 0 means the file was saved.
    if (path.isEmpty() || saveTextTo(script, path) != 0) {
        sendMessage(ERROR, tr("Could not create: %1").arg(path));
        return false;
    }
    trace(QStringLiteral(" enabling show,.."));
    // The run begins here. From now on each way out has to pass through endRun().
    m_showEnabled = true;
    m_currentTempAVS = path;
    sendMessage(PREVIEW, QStringLiteral("AvisynthPreview m_currentTempAVS"), path);
    return true;
}

// Leaves the list as viewer, script, aspect value. startViewer() relies on these positions when it
// picks entries 1 and 2, and it needs the script path, so writeTemporaryScript() must have run
// before.
bool AvisynthPreview::buildViewerCall()
{
    m_viewerArguments.clear();
    if (m_viewerPath.trimmed().isEmpty()) {
        sendMessage(ERROR, tr("No framescope present!"));
        return false;
    }
    const QString viewer = relativeToAbsolutePath(m_viewerPath);
    if (!QFileInfo(viewer).isFile()) {
        sendMessage(ERROR, tr("No %1 doesn't exist!").arg(viewer));
        return false;
    }
    const bool forced = m_filteringModel->getBool(QStringLiteral("forceOutputPar"));
    const double width =
        m_filteringModel->getString(QLatin1String(forced ? "outputParW" : "inputParW")).toDouble();
    const double height =
        m_filteringModel->getString(QLatin1String(forced ? "outputParH" : "inputParH")).toDouble();
    // An empty or non-numeric height reads as 0, and the ratio then falls back to 1.0, which also
    // avoids a division by zero. A width of 16 and a height of 11 give "1.45455".
    m_viewerArguments << viewer << m_currentTempAVS << aspectText(height > 0 ? width / height : 1.0);
    sendMessage(PREVIEW, QStringLiteral("AvisynthPreview m_currentCall"), m_viewerArguments.join(QLatin1Char(' ')));
    return true;
}

// Acts only for a run of its own that waits for the index files: the source
// preview's indexing reaches this slot too.
void AvisynthPreview::indexingIsFinished()
{
    trace(QStringLiteral(" indexing finished,.."));
    if (!m_showEnabled || !m_waitingForIndex) {
        trace(QStringLiteral(" nothing to do, show is not enabled!"));
        return;
    }
    // Cleared at once, so that another indexing signal during this run does not start a second
    // program.
    m_waitingForIndex = false;
    if (m_keyLoggerArguments.isEmpty()) {
        // Without a grabber the cut mode follows the model. With one, keyLogFinished() passes
        // true, as the grabber is only prepared when cutting is on.
        startViewer(m_filteringModel && m_filteringModel->getBool(QStringLiteral("avsCutSupport")));
        return;
    }
    trace(QStringLiteral("KeyLogger call: ") + m_keyLoggerArguments.join(QLatin1Char(' ')));
    startProcess(m_keyLoggerArguments.first(), m_keyLoggerArguments.mid(1), false);
}

void AvisynthPreview::startProcess(const QString &program, const QStringList &arguments, bool viewer)
{
    // The old process may be the sender of the signal being handled: the grabber's end leads
    // through startViewer() to this point. Deleting it directly would destroy an object that is
    // still running its own code, hence deleteLater().
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
    }
    m_process = new ToolProcess(this);
    m_process->setObjectName(QStringLiteral("framescope"));
    m_process->setPriority(Platform::ProcessPriority::Idle);
    m_process->setCommand(program, arguments);
    // Its key list goes into this object's own folder, and nothing else.
    m_process->setWriteConfinement(m_folder ? QStringList{m_folder->path()} : QStringList(), {});
    // Connected before the start so that no early output or failure is lost. The viewer's lines
    // are searched for cuts, the grabber's lines are only logged.
    if (viewer) {
        connect(m_process, &ToolProcess::finished, this, &AvisynthPreview::playerFinished);
        connect(m_process, &ToolProcess::linesRead, this, &AvisynthPreview::handlePreviewOutput);
    } else {
        connect(m_process, &ToolProcess::finished, this, &AvisynthPreview::keyLogFinished);
        connect(m_process, &ToolProcess::linesRead, this, &AvisynthPreview::handleKeyLogOutput);
    }
    trace(QStringLiteral("AvisynthPreview disable GUI,.."));
    // The interface stays blocked as long as this object lives; keyLogFinished() and endRun()
    // release it. It is taken before start(), so that even an immediate finish finds something to
    // release.
    m_processHold = std::make_unique<InterfaceHold>();
    // A program that cannot start ends the run through finished() as well.
    m_process->start();
}

void AvisynthPreview::startViewer(bool cutMode)
{
    m_cutMode = cutMode;
    m_cuts.clear();
    // Takes just the script and the aspect value, so options added by an earlier call cannot pile
    // up.
    QStringList arguments = m_viewerArguments.mid(1, 2);
    if (cutMode) {
        arguments << QStringLiteral("--cutSupport");
        const QString cuts = m_filteringModel->getString(QStringLiteral("avsCustomTrimming")).trimmed();
        if (!cuts.isEmpty()) {
            // A stored list that does not fit the pattern ends the run with a message and is not
            // passed on. A valid one such as "0-100#200-300" becomes the single argument
            // "--cuts=0-100#200-300".
            if (!isCutList(cuts)) {
                sendMessage(ERROR, tr("The cut list \"%1\" is no list of frame ranges; the preview is not started.")
                                       .arg(cuts));
                endRun();
                return;
            }
            arguments << QStringLiteral("--cuts=") + cuts;
        }
    }
    m_viewerArguments = QStringList{m_viewerArguments.value(0)} + arguments;
    trace(QStringLiteral("startPreview call: ") + m_viewerArguments.join(QLatin1Char(' ')));
    startProcess(m_viewerArguments.first(), arguments, true);
}

void AvisynthPreview::handleKeyLogOutput(ToolProcess::Channel channel, const QStringList &lines)
{
    const QString text = lines.join(QLatin1Char('\n')).trimmed();
    if (channel == ToolProcess::Channel::StandardOutput)
        sendMessage(LOG, QStringLiteral("Avisynth keyframe grabber"), text);
    else if (!text.isEmpty())
        sendMessage(ERROR, QStringLiteral("Avisynth keyframe grabber"), text);
}

void AvisynthPreview::keyLogFinished(const ToolProcess::Outcome &outcome)
{
    // Released here because startViewer() takes a hold of its own through startProcess().
    m_processHold.reset();
    if (outcome.exited()) {
        // Any exit code: the list holds what the tool got through.
        trace(QStringLiteral("keyLog finished,..."));
        startViewer(true);
        return;
    }
    // The grabber crashed or did not start, so no viewer follows and endRun() makes room for the
    // next show().
    sendMessage(PREVIEW, QStringLiteral("ExitCode: %1, status: %2").arg(outcome.exitCode).arg(outcome.text));
    endRun();
}

void AvisynthPreview::handlePreviewOutput(ToolProcess::Channel channel, const QStringList &lines)
{
    const bool standardOutput = channel == ToolProcess::Channel::StandardOutput;
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (isNoise(line, standardOutput)) {
            sendMessage(INFO, outputLabel + line);
            continue;
        }
        // Error lines stop here, so text on the error channel is never read as a cut even if it
        // begins with "Cut:".
        if (!standardOutput) {
            sendMessage(ERROR, tr("Avisynth preview error: %1").arg(line));
            continue;
        }
        sendMessage(PREVIEW, outputLabel + line);
        if (!line.startsWith(QLatin1String("Cut:")))
            continue;
        const QString cut = cutFromLine(line);
        if (cut.isEmpty())
            sendMessage(LOG, tr("Ignoring a malformed cut line of the viewer: %1").arg(line));
        else
            m_cuts << cut;
    }
}

void AvisynthPreview::playerFinished(const ToolProcess::Outcome &outcome)
{
    // Without an open run there is nothing to report or clean up.
    if (!m_showEnabled)
        return;
    sendMessage(PREVIEW, QStringLiteral("ExitCode: %1, status: %2").arg(outcome.exitCode).arg(outcome.text));
    QStringList keys;
    if (!m_keyListPath.isEmpty())
        keys = readTextFrom(m_keyListPath, QStringLiteral("auto")).split(QLatin1Char('\n'));
    // Copied before endRun(), which resets m_cutMode. The signal goes out after endRun(), so a
    // receiver that calls show() again at once is not refused. A normal close without any cuts
    // emits an empty list.
    const QStringList cuts = m_cuts;
    const bool cutMode = m_cutMode;
    m_cuts.clear();
    endRun();
    // Only a viewer that closed normally in cut mode speaks for the cut list;
    // anything else keeps the ranges the user had.
    if (cutMode && outcome.succeeded())
        emit cutsAndKeys(cuts, keys);
    else if (cutMode)
        sendMessage(LOG, tr("The viewer did not end normally; the cut list stays as it was."));
}

// Closes a run from whatever stage it reached; the hold is missing if no program was started,
// hence the test. The folder, key, time code and style files are left for later runs or the
// destructor.
void AvisynthPreview::endRun()
{
    removeFile(m_currentTempAVS);
    m_showEnabled = false;
    m_waitingForIndex = false;
    m_cutMode = false;
    if (m_processHold) {
        trace(QStringLiteral("AvisynthPreview enable GUI,.."));
        m_processHold.reset();
    }
}
