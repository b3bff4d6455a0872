/*
 * Obtains a picture count for raw video and then runs MediaInfo, with or without that count.
 * startFrameCounter launches FrameCounter, or ffprobe where that tool is no executable file; if
 * neither can start, runMediaInfoAfterFrameCounter takes over at once. While the counter runs,
 * collectData feeds its error output on line by line, and frameCounterFinished settles the count
 * in m_values before MediaInfo follows. m_frameCounterRunning separates the counter's output from
 * MediaInfo's, and m_countedByFfprobe tells which output format to read at the end.
 */
#include "input/analysers/FrameCounter.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/StreamTimingAnalyser.h"

#include "core/CommandText.h"
#include "core/helpers/AspectRatios.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace FrameCounter {

namespace {
const QString progressStart = QStringLiteral("Frame count analyse at ");
const QString resultStart = QStringLiteral("framecount:");
} // namespace

// Only the end of the name counts: "Clip.H264 " matches after trimming and lowering,
// "clip.264.mkv" does not.
bool readsInput(const QString &input)
{
    const QString path = input.trimmed().toLower();
    for (const char *extension : {".264", ".h264", ".avc", ".vc1", ".vc-1", ".m2v", ".m4v"})
        if (path.endsWith(QLatin1String(extension)))
            return true;
    return false;
}

// "Frame count analyse at 50 of 200" gives 50 / 200, so 25 percent. The result is written only
// when true is returned.
bool progressOfLine(const QString &line, double *percent)
{
    if (!line.startsWith(progressStart))
        return false;
    QString done = line;
    done.remove(progressStart.trimmed());
    // Without an "of", indexOf gives -1 and left() keeps the whole text; the check below then
    // turns the line away.
    done = done.left(done.indexOf(QLatin1String("of"))).trimmed();
    const int of = line.indexOf(QLatin1String("of"));
    if (of < 0)
        return false;
    // The 3 skips "of" and the space after it. The negated comparison rejects a NaN total as well
    // as zero, before the division.
    const double total = line.mid(of + 3).trimmed().toDouble();
    if (!(total > 0))
        return false;
    *percent = qBound(0.0, done.toDouble() / total * 100, 100.0);
    return true;
}

QString countOfLine(const QString &line)
{
    QString count = line;
    valueAfterColon(count);
    // Text that is no number parses as 0, so one comparison rejects words, zero and negative
    // counts.
    return count.toLongLong() > 0 ? count : QString();
}

// Searches the whole output, so it also finds a result that does not stand at the start of a line.
QString lastCount(const QString &output)
{
    const int position = output.lastIndexOf(resultStart);
    if (position < 0)
        return QString();
    QString count = output.mid(position + resultStart.size()).trimmed();
    // When the result is the last thing printed, there is no newline: indexOf gives -1 and left()
    // keeps everything.
    count = count.left(count.indexOf(QLatin1Char('\n'))).trimmed();
    return count.toLongLong() > 0 ? count : QString();
}

} // namespace FrameCounter

bool MediaInfoAnalyser::needsFrameCounter(const QString &input) const
{
    const bool supported = FrameCounter::readsInput(input);
    sendMessage(ANALYSIS, QStringLiteral(" supportedRawExtension"), supported);
    sendMessage(ANALYSIS, QStringLiteral(" m_mode"), m_mode);
    sendMessage(ANALYSIS, QStringLiteral(" m_rawVideo"), m_rawVideo);
    return m_mode == VideoMode && m_rawVideo && supported;
}

void MediaInfoAnalyser::startFrameCounter()
{
    m_running = 1;
    // Only the ffprobe path sets these two, so they are reset for a run that uses FrameCounter;
    // m_rawStreamRate then stays 0.
    m_countedByFfprobe = false;
    m_rawStreamRate = 0;
    const QString program = relativeToAbsolutePath(toolPath(FrameCounter::toolName()));
    const QFileInfo tool(program);
    if (!QDir::isAbsolutePath(program) || !tool.isFile() || !tool.isExecutable()) {
        if (startPictureCount())
            return;
        sendMessage(ERROR, MessageText(tr("FrameCounter is not available at \"%1\"; MediaInfo analyses the stream without it."))
                               .arg(program));
        runMediaInfoAfterFrameCounter();
        return;
    }
    QString error;
    const QString call = CommandText::join({program, AnalyserTools::toolInputPath(m_input)}, &error);
    if (call.isNull()) {
        sendMessage(ERROR, MessageText(tr("FrameCounter can't be called for %1: %2")).arg(m_input, error));
        runMediaInfoAfterFrameCounter();
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("calling ") + call);
    createProcess();
    // Set before the launch, because collectData reads counter lines only while it is true. A
    // failed launch must clear it again, or MediaInfo's error output would be read as the
    // counter's.
    m_frameCounterRunning = true;
    m_frameCounterReadUpTo = 0;
    m_call.clear();
    if (!launch(call)) {
        m_frameCounterRunning = false;
        runMediaInfoAfterFrameCounter();
        return;
    }
    if (m_process)
        m_process->setObjectName(objectName() + QStringLiteral("_FrameCounter"));
}

// No Debian package has FrameCounter; ffprobe's parser splits a raw stream
// into its pictures without decoding them, so its packet count is the
// picture count.
bool MediaInfoAnalyser::startPictureCount()
{
    const QString ffprobe = StreamTimingAnalyser::ffprobeFor(toolPath(QStringLiteral("ffmpeg")));
    if (ffprobe.isEmpty())
        return false;
    QString error;
    // The output is plain key=value lines without section wrappers; frameCounterFinished picks the
    // two entries by their prefixes.
    const QString call = CommandText::join({ffprobe, QStringLiteral("-v"), QStringLiteral("error"),
                                            QStringLiteral("-select_streams"), QStringLiteral("v:0"),
                                            QStringLiteral("-count_packets"), QStringLiteral("-show_entries"),
                                            QStringLiteral("stream=r_frame_rate,nb_read_packets"),
                                            QStringLiteral("-of"), QStringLiteral("default=noprint_wrappers=1"),
                                            AnalyserTools::fileProtocolArgument(AnalyserTools::toolInputPath(m_input))},
                                           &error);
    if (call.isNull())
        return false;
    sendMessage(ANALYSIS, QStringLiteral("counting pictures: ") + call);
    createProcess();
    m_frameCounterRunning = true;
    m_countedByFfprobe = true;
    m_frameCounterReadUpTo = 0;
    m_call.clear();
    // Everything set for the run is undone here, since false makes startFrameCounter report the
    // missing tool and go on to MediaInfo.
    if (!launch(call)) {
        m_frameCounterRunning = false;
        m_countedByFfprobe = false;
        releaseProcess();
        return false;
    }
    if (m_process)
        m_process->setObjectName(objectName() + QStringLiteral("_PictureCount"));
    return true;
}

// The base class collects first, as the line reading works on what has arrived in m_errData.
void MediaInfoAnalyser::collectData()
{
    Analyser::collectData();
    if (m_frameCounterRunning)
        handleFrameCounterOutput();
}

// Reads the complete lines that arrived since the last call; a line split
// between two reads waits for its end.
void MediaInfoAnalyser::handleFrameCounterOutput()
{
    const int lineEnd = m_errData.lastIndexOf(QLatin1Char('\n'));
    // With "Read a\nframe" the newline is at 6, so the offset becomes 7; until another newline
    // arrives, 6 < 7 returns here. No newline at all gives -1 and returns too.
    if (lineEnd < m_frameCounterReadUpTo)
        return;
    const QString chunk = m_errData.mid(m_frameCounterReadUpTo, lineEnd - m_frameCounterReadUpTo);
    m_frameCounterReadUpTo = lineEnd + 1;
    readFrameCounterLines(chunk.split(QLatin1Char('\n')));
}

void MediaInfoAnalyser::readFrameCounterLines(const QStringList &lines)
{
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1String("Couldn't ")) || line.startsWith(QLatin1String("Unsupported"))) {
            sendMessage(ERROR, MessageText(QStringLiteral("%1")).arg(line));
            return;
        }
        if (line.startsWith(QLatin1String("Analyzing ")) || line.startsWith(QLatin1String("Read "))) {
            sendMessage(LOG, MessageText(QStringLiteral("%1")).arg(line));
            continue;
        }
        double percent = 0;
        if (FrameCounter::progressOfLine(line, &percent)) {
            sendProgress(percent, MessageText(tr("frame counter at %1%")).arg(QString::number(percent, 'g', 6)));
            continue;
        }
        // The count is stored as soon as it is printed, before the exit status is known. The rest
        // of this batch of lines is dropped.
        if (line.startsWith(QLatin1String("framecount:"))) {
            const QString count = FrameCounter::countOfLine(line);
            if (!count.isEmpty())
                setValue(QStringLiteral("video_framecount"), count);
            return;
        }
    }
}

void MediaInfoAnalyser::frameCounterFinished(const ToolProcess::Outcome &outcome)
{
    m_frameCounterRunning = false;
    if (runStopped()) {
        // The program ends: no MediaInfo run follows.
        m_notEnoughData = true;
        finishAnalysis();
        return;
    }
    if (runFailed()) {
        // What a crashed, killed or refusing counter printed is no count.
        sendMessage(ERROR, MessageText(m_countedByFfprobe
                                           ? tr("ffprobe could not count the pictures: %1 MediaInfo analyses the "
                                                "stream without a count.")
                                           : tr("FrameCounter failed: %1 MediaInfo analyses the stream without it."))
                               .arg(failureReason()));
        // A count may already have been stored while the output came in, so it is taken back.
        m_values.remove(QStringLiteral("video_framecount"));
    } else if (m_countedByFfprobe) {
        // "r_frame_rate=25/1" and "nb_read_packets=1500" give a rate of 25 and a count of 1500;
        // the lines may come in either order.
        QString count;
        for (const QString &line : m_outData.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("nb_read_packets=")))
                count = line.section(QLatin1Char('='), 1).trimmed();
            else if (line.startsWith(QLatin1String("r_frame_rate=")))
                m_rawStreamRate = fractionToDouble(line.section(QLatin1Char('='), 1).trimmed());
        }
        // A missing entry or one that is no number parses as 0 and ends in the error below.
        if (count.toLongLong() > 0) {
            setValue(QStringLiteral("video_framecount"), count);
            sendMessage(LOG, MessageText(tr("FrameCounter is not installed: ffprobe counted %1 pictures.")).arg(count));
        } else {
            sendMessage(ERROR, MessageText(tr("ffprobe found no pictures to count in %1.")).arg(m_input));
        }
    } else {
        // A last line without a newline was held back by handleFrameCounterOutput; the run has
        // ended, so it is complete now.
        if (m_frameCounterReadUpTo < m_errData.size())
            readFrameCounterLines({m_errData.mid(m_frameCounterReadUpTo)});
        // The line reader only accepts "framecount:" at the start of a line; this second search
        // covers a result printed behind other text.
        if (value(QStringLiteral("video_framecount")).isEmpty()) {
            sendMessage(ANALYSIS, QStringLiteral("Looking at"), m_errData);
            const QString count = FrameCounter::lastCount(m_errData);
            if (!count.isEmpty())
                setValue(QStringLiteral("video_framecount"), count);
        }
    }
    sendMessage(ANALYSIS, QStringLiteral("frameCounter finished..."), outcome.exitCode);
    sendMessage(ANALYSIS, QStringLiteral("exitStatus"), (outcome.exited() ? 0 : 1));
    sendMessage(TITLE, QString());
    runMediaInfoAfterFrameCounter();
}

// The common way on after a count, a failed count or none at all. The count survives in m_values,
// while the counter's process and texts are dropped so that MediaInfo's output starts from empty
// buffers.
void MediaInfoAnalyser::runMediaInfoAfterFrameCounter()
{
    releaseProcess();
    m_outData.clear();
    m_errData.clear();
    const QString call = createCall(m_input);
    if (call.isEmpty()) {
        failEmptyCall();
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral("calling: ") + call);
    // The frame count is not part of MediaInfo's output: this run is not
    // cached.
    m_call.clear();
    createProcess();
    if (!launch(call)) {
        m_notEnoughData = true;
        finishAnalysis();
    }
}
