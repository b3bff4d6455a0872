/*
 * Runs one external extractor at a time and turns the file it writes into a version 2 text plus a
 * vector of times. Control passes from grabTimeCodes() through extract() to the process, then
 * through processFinished() and startReading() to readSlice(), which a zero-interval timer calls
 * until the file is used up. Every exit of a started run goes through finishRun(), which clears up
 * before it emits finished(). Because the receiver may delete the grabber in that signal, callers
 * of finishRun() return at once. The text, the times and the line count describe the same list and
 * have to change together.
 */
#include "input/analysers/TimeCodeGrabber.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/FrameRates.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/AnalyserTools.h"
#include "input/analysers/MkvToolnixVersion.h"
#include "input/analysers/TimeCodeConversion.h"
#include "input/analysers/ToolOutputText.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTime>
#include <QVector>

#include <cmath>

namespace {

const QString v1Header = QStringLiteral("# timecode format v1");
const QString v2Header = QStringLiteral("# timecode format v2");
// mkvextract's own spelling of the header.
const QString timestampHeaderStart = QStringLiteral("# timestamp format v");
const QString timecodeHeaderStart = QStringLiteral("# timecode format v");

} // namespace

TimeCodeGrabber::TimeCodeGrabber(QObject *parent, const QString &toolPath)
    : QObject(parent)
    , m_toolPath(relativeToAbsolutePath(toolPath))
{
    sendMessage(ANALYSIS, QStringLiteral("creating TimeCodeGrabber..."));
    setObjectName(QStringLiteral("TimeCodeGrabber"));
    // Single shot with interval 0 means each slice asks for the next one itself, and pending
    // events get their turn in between. An active timer is also what isRunning() goes by once the
    // process is gone.
    m_sliceTimer.setSingleShot(true);
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &TimeCodeGrabber::readSlice);
}

// A tool still running is handed to the process registry, which ends and
// reaps it.
TimeCodeGrabber::~TimeCodeGrabber() = default;

// Takes effect in the next extract(), where it decides how the Matroska track number is counted,
// so it has to be set before grabTimeCodes().
void TimeCodeGrabber::setMkvVersion(const QString &version)
{
    m_mkvVersion = version;
}

// Needed only when the file read turns out to be version 1. Left at 0, the conversion empties such
// a text and the run ends with an error.
void TimeCodeGrabber::setFrameCount(int frameCount)
{
    m_frameCount = frameCount;
}

// Input errors are reported from inside this call, so finished() can arrive before it returns;
// connect to the signal first.
void TimeCodeGrabber::grabTimeCodes(const QString &input, const QString &videoId, const QString &track,
                                    const QString &folder)
{
    // Refused without finished(), since that signal would look like the end of the run still going
    // on.
    if (isRunning()) {
        sendMessage(ERROR, MessageText(tr("TimeCodeGrabber is still extracting the time codes of %1")).arg(m_input));
        return;
    }
    // Everything of an earlier run goes first: an answer always belongs to
    // this input and stream.
    resetTimes();
    m_timeCodeFile.clear();
    m_runStopped = false;
    m_input = unquotePath(input);
    m_videoId = videoId;

    if (!QFileInfo(m_input).isFile()) {
        finishRun(tr("Error: input does not exist: %1").arg(m_input));
        return;
    }
    // Opened only to find out whether it can be read, so an unreadable input gets its own message
    // instead of a tool's exit code. The extractor opens the file itself.
    QFile file(m_input);
    if (!file.open(QIODevice::ReadOnly)) {
        finishRun(tr("Error: couldn't open: %1").arg(m_input));
        return;
    }
    file.close();

    // This test comes first because the tool path then leads to ffmpeg, whose arguments differ
    // even for a Matroska or MP4 input.
    if (m_anyContainer)
        extract(Container::Any, m_input, track, folder);
    else if (isMatroskaFile(m_input))
        extract(Container::Matroska, m_input, track, folder);
    else if (isMp4File(m_input))
        extract(Container::Mp4, m_input, track, folder);
    else if (isFlvFile(m_input))
        extract(Container::Flv, m_input, track, folder);
    else
        finishRun(tr("Error: no time code extraction for %1").arg(m_input));
}

// Works in three steps: check the track, resolve the tool and make the run folder, then build the
// arguments and start the process. The track is taken by value because it is rewritten into the
// form the tool's argument needs.
void TimeCodeGrabber::extract(Container container, const QString &input, QString track, const QString &folder)
{
    struct Kind
    {
        QString tool;
        QString processName;
        QString callLabel;
        // Left empty for the containers that log no call trace.
        QString trace;
    };
    const Kind kind = container == Container::Matroska
                          ? Kind{QStringLiteral("mkvextract"), QStringLiteral("mkv_timecode_grabber"),
                                 QStringLiteral("MKV-Timecodegrabber call"), QString()}
                      : container == Container::Any
                          ? Kind{QStringLiteral("ffmpeg"), QStringLiteral("ffmpeg_timecode_grabber"),
                                 QStringLiteral("FFmpeg-Timecodegrabber call"), QString()}
                      : container == Container::Mp4
                          ? Kind{QStringLiteral("mp4fpsmod"), QStringLiteral("mp4_timecode_grabber"),
                                 QStringLiteral("MP4-Timecodegrabber call"), QStringLiteral("extractMp4TimeCodeFile: ")}
                          : Kind{QStringLiteral("FLVExtractCL"), QStringLiteral("flv_timecode_grabber"),
                                 QStringLiteral("FLV-Timecodegrabber call"), QStringLiteral("extractFLVTimeCodeFile: ")};
    m_toolName = kind.tool;
    if (!kind.trace.isEmpty())
        sendMessage(ANALYSIS, kind.trace + input + QStringLiteral(", ") + m_videoId + QStringLiteral(", ") + track
                                  + QStringLiteral(", ") + folder);

    if (container == Container::Matroska) {
        // The track becomes part of mkvextract's "<track>:<file>" argument,
        // so it must be a plain number.
        bool numeric = false;
        int number = track.trimmed().toInt(&numeric);
        // Where the tools count from zero, track 3 is asked for as 2, and track 0 becomes -1,
        // which the next check rejects.
        if (numeric && number >= 0 && mkvToolsCountTracksFromZero(m_mkvVersion))
            number -= 1;
        if (!numeric || number < 0) {
            finishRun(tr("Error: no usable Matroska track for time code extraction: %1").arg(track));
            return;
        }
        track = QString::number(number);
    } else if (container == Container::Any) {
        // The stream number becomes part of ffmpeg's "-map" argument.
        bool numeric = false;
        const int number = track.trimmed().toInt(&numeric);
        if (!track.trimmed().isEmpty() && (!numeric || number < 0)) {
            finishRun(tr("Error: no usable stream number for time code extraction: %1").arg(track));
            return;
        }
        // Writing the parsed number back drops signs and leading zeros, so "02" maps as "0:2". An
        // empty track gives "0:v:0", the first video stream.
        track = track.trimmed().isEmpty() ? QStringLiteral("v:0") : QString::number(number);
    }

    const QString notSet = tr("TimeCodeGrabber: Absolute path for %1 not set!").arg(kind.tool);
    // The second placeholder is filled with a literal "%1", which leaves a text such as
    // "mkvextract does not exist at %1!" for the path to be put in later.
    const QString missing = tr("TimeCodeGrabber: %1 does not exist at %2!").arg(kind.tool, QStringLiteral("%1"));
    const QString tool = AnalyserTools::resolveToolPath(m_toolPath, notSet, missing);
    if (tool.isEmpty()) {
        // An empty result does not say which of the two problems occurred, so the configured path
        // decides which text finished() carries.
        finishRun(m_toolPath.trimmed().isEmpty() ? notSet : missing.arg(m_toolPath));
        return;
    }

    // The extractor writes into a folder of this run only, so no file of
    // another run or of the user is ever read, replaced or deleted.
    const QString base = folder.trimmed().isEmpty() ? QDir::tempPath() : folder;
    // QTemporaryDir replaces the X's with random characters and deletes the folder when destroyed,
    // so resetting this pointer is the whole clean-up.
    m_runFolder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("vidrax-timecodes-XXXXXX")));
    if (!m_runFolder->isValid()) {
        finishRun(tr("Error: couldn't create a temporary folder in %1").arg(base));
        return;
    }
    const QString runFolder = m_runFolder->path();
    // An absolute path does not depend on the working directory and cannot begin with a dash,
    // which a tool could take for an option.
    const QString source = QFileInfo(input).absoluteFilePath();
    QStringList arguments;
    switch (container) {
    case Container::Matroska:
        m_timeCodeFile = QDir(runFolder).filePath(QStringLiteral("timeCode_")
                                                  + QTime::currentTime().toString(QStringLiteral("hh_mm_ss_zzz"))
                                                  + QStringLiteral(".txt"));
        arguments = QStringList{QStringLiteral("timecodes_v2"), source, track + QLatin1Char(':') + m_timeCodeFile};
        break;
    case Container::Mp4: {
        QString name = QFileInfo(input).fileName();
        // Only the last suffix goes: "clip.part1.mp4" gives "clip.part1_timecodes_v2.txt".
        if (name.contains(QLatin1Char('.')))
            name.truncate(name.lastIndexOf(QLatin1Char('.')));
        m_timeCodeFile = QDir(runFolder).filePath(name + QStringLiteral("_timecodes_v2.txt"));
        arguments = QStringList{QStringLiteral("-p"), m_timeCodeFile, source};
        break;
    }
    case Container::Any:
        // Packets are copied, not decoded: one line per frame with its
        // decoding and presentation time in the stream's time base. Its
        // progress lines keep the silence watch content on a long file.
        m_timeCodeFile = QDir(runFolder).filePath(QStringLiteral("packets.txt"));
        // "-nostdin" keeps ffmpeg from waiting for keys, "-v error" silences its usual output and
        // "-stats" brings just the progress back.
        arguments = QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                                QStringLiteral("-stats"),   QStringLiteral("-i"),  source, QStringLiteral("-map"),
                                QStringLiteral("0:") + track, QStringLiteral("-c"), QStringLiteral("copy"),
                                QStringLiteral("-f"),       QStringLiteral("framecrc"), m_timeCodeFile};
        break;
    case Container::Flv:
        // FLVExtractCL names its file after the input, in the folder it gets.
        m_timeCodeFile = QDir(runFolder).filePath(getFileName(input) + QStringLiteral(".txt"));
        arguments = QStringList{QStringLiteral("-o"), QStringLiteral("-d"), runFolder, QStringLiteral("-t"), source};
        break;
    }
    // The joined command is for the log only; the process receives the arguments as a list, so
    // spaces in paths need no quoting there.
    sendMessage(ANALYSIS, kind.callLabel, CommandText::join(QStringList{tool} + arguments));

    m_process = new ToolProcess(this);
    m_process->setObjectName(kind.processName);
    m_process->setCommand(tool, arguments);
    // The run folder is the one place named for writing, so any new argument that makes a tool
    // write has to point into it.
    m_process->setWriteConfinement({runFolder}, {});
    m_process->setSilenceTimeout(m_timeoutMs);
    AnalyserTools::logSilence(m_process);
    switch (container) {
    case Container::Matroska:
        connect(m_process, &ToolProcess::linesRead, this, [this](ToolProcess::Channel channel, const QStringList &lines) {
            if (channel == ToolProcess::Channel::StandardOutput)
                handleMkvextractLines(lines);
        });
        break;
    case Container::Any:
        break;
    case Container::Mp4:
    case Container::Flv: {
        // FLVExtractCL reports on both channels, mp4fpsmod on standard output.
        const bool bothChannels = container == Container::Flv;
        connect(m_process, &ToolProcess::outputRead, this,
                [bothChannels](ToolProcess::Channel channel, const QString &text) {
                    if (bothChannels || channel == ToolProcess::Channel::StandardOutput)
                        sendMessage(INFO, text);
                });
        break;
    }
    }
    // The receiver of finished() may delete this grabber; ToolProcess allows
    // its own deletion there.
    connect(m_process, &ToolProcess::finished, this, &TimeCodeGrabber::processFinished);
    // Nothing may follow this call: should the outcome arrive during it, the receiver of
    // finished() could already have deleted this object.
    m_process->start();
}

void TimeCodeGrabber::processFinished(const ToolProcess::Outcome &outcome)
{
    sendMessage(ANALYSIS, QStringLiteral("-> processFinished, going to read timeCode file now"));
    switch (outcome.result) {
    case ToolProcess::Result::TimedOut:
        // Dividing by 1000.0 keeps fractions: the default 180000 shows as 180, a limit of 1500 as
        // 1.5.
        finishRun(tr("Error: %1 gave no output for %2 seconds and was stopped.")
                      .arg(m_toolName, QString::number(m_timeoutMs / 1000.0)));
        return;
    case ToolProcess::Result::FailedToStart:
        finishRun(tr("Error: couldn't start %1: %2").arg(m_toolName, outcome.text));
        return;
    case ToolProcess::Result::Crashed:
        finishRun(tr("Error: extracting tool crashed: ") + QString::number(outcome.exitCode));
        return;
    case ToolProcess::Result::Stopped:
        // Its own stop() lets go of the process first: this is the program's end.
        m_runStopped = true;
        finishRun(tr("The time code extraction of %1 was stopped.").arg(m_input));
        return;
    case ToolProcess::Result::Finished:
    // Not yet a failure: the exit code is judged below, because 1 can still mean a usable file.
    case ToolProcess::Result::NonZeroExit:
        break;
    }
    // mkvtoolnix ends with 1 after mere warnings.
    const int exitCode = outcome.exitCode;
    const bool accepted = exitCode == 0 || (exitCode == 1 && m_toolName == QLatin1String("mkvextract"));
    if (!accepted) {
        finishRun(tr("Error: %1 failed with exit code %2").arg(m_toolName, QString::number(exitCode)));
        return;
    }
    // The process goes first, so from here on the slice timer alone marks the run as going on.
    releaseProcess();
    startReading();
}

// Ends the run from here rather than waiting for the process to report. runStopped() stays false,
// which tells this case from a tool stopped from outside.
void TimeCodeGrabber::stop()
{
    if (!isRunning())
        return;
    sendMessage(ANALYSIS, QStringLiteral("stopping the time code extraction of"), m_input);
    finishRun(tr("Error: the time code extraction of %1 was stopped.").arg(m_input));
}

void TimeCodeGrabber::releaseProcess()
{
    if (!m_process)
        return;
    ToolProcess *process = m_process;
    // Cleared before anything else happens, so a nested call finds no process and returns.
    m_process = nullptr;
    // Without this, the outcome caused by stop() could reach processFinished() and end the run a
    // second time.
    disconnect(process, nullptr, this, nullptr);
    process->stop();
    // Deleted later because this can run inside the process's own finished() signal.
    process->deleteLater();
}

// The order matters: the process and the open file let go of the folder before it is removed, and
// all run state is settled before the signal. The receiver finds isRunning() false and may start
// the next run straight from its slot.
void TimeCodeGrabber::finishRun(const QString &message)
{
    releaseProcess();
    // A slice still pending would otherwise run after the end and send a second finished().
    m_sliceTimer.stop();
    if (m_reading.isOpen())
        m_reading.close();
    m_runFolder.reset(); // removes the folder with whatever the tool left in it
    m_timeCodeFile.clear();
    emit finished(message);
    // Nothing of the grabber may be touched here: the receiver may have deleted it.
}

void TimeCodeGrabber::handleMkvextractLines(const QStringList &lines)
{
    for (const QString &part : lines) {
        if (!part.startsWith(QLatin1String("Progress: ")))
            continue;
        QString percent = part;
        ToolOutputText::dropThrough(percent, QStringLiteral(":"), 1);
        ToolOutputText::cutAt(percent, QStringLiteral("%"));
        percent.remove(QLatin1Char('%'));
        // "Progress: 45%" ends up as 45. Text that is no number counts as 0, and the bounds keep
        // the progress between 0 and 100.
        const double value = qBound(0.0, finiteOr(percent.trimmed().toDouble(), 0), 100.0);
        sendProgress(value, MessageText(tr("%1% extracted by mkvextract")).arg(QString::number(value, 'g')));
    }
}

void TimeCodeGrabber::resetTimes()
{
    m_text.clear();
    m_times.clear();
    // clear() alone keeps the capacity, so a long list would go on holding its memory.
    m_times.shrink_to_fit();
    m_timeCodeCount = 0;
    m_headerRead = false;
    m_versionOne = false;
    m_decimalLines = 0;
    m_tickSeconds = 0;
    // Back to the reading stage of readSlice(); 0 or more would make it skip the file.
    m_written = -1;
}

void TimeCodeGrabber::startReading()
{
    resetTimes();
    const QString path = m_timeCodeFile;
    m_reading.setFileName(path);
    // An accepted exit code does not prove that the tool wrote anything.
    if (!m_reading.exists()) {
        finishRun(tr("Error: timecode file does not exist: %1").arg(path));
        return;
    }
    if (!m_reading.open(QIODevice::ReadOnly)) {
        finishRun(tr("Error: couldn't open timecode file: %1").arg(path));
        return;
    }
    m_sliceTimer.start();
}

// Has two stages, told apart by m_written: below 0 it reads lines, from 0 on it writes the sorted
// packet times into the text. Extractor files end after the first stage. The members hold the
// position, so each call goes on where the previous one left off.
void TimeCodeGrabber::readSlice()
{
    // A slice ends after a few milliseconds, so the thread's other events
    // come between the slices of a long list.
    constexpr qint64 sliceMs = 6;
    QElapsedTimer clock;
    clock.start();
    if (m_written < 0) {
        int lines = 0;
        while (!m_reading.atEnd()) {
            readLine(QString::fromUtf8(m_reading.readLine()));
            // The clock is looked at once per 512 lines, so a slice takes at least that many
            // unless the file ends. If the last line falls on such a stop, one more slice finds
            // the end and finishes.
            if (++lines % 512 == 0 && clock.elapsed() >= sliceMs) {
                m_sliceTimer.start();
                return;
            }
        }
        // Closed before removal because Windows does not delete a file that is open.
        m_reading.close();
        sendMessage(ANALYSIS, QStringLiteral("Deleting"), m_timeCodeFile);
        QFile::remove(m_timeCodeFile);
        if (!m_anyContainer) {
            finishRun(endReading());
            return;
        }
        if (m_times.empty()) {
            finishRun(tr("Error: ffmpeg listed no frame times for %1").arg(m_input));
            return;
        }
        m_text = v2Header;
        // Switches to the writing stage; later slices come in past the reading block.
        m_written = 0;
    }
    // A packet list is in showing order only once all of it is read: its
    // text is written afterwards, in slices too.
    const int count = int(m_times.size());
    while (m_written < count) {
        // Only the text is rounded. m_times keeps the fractions, so isVariable() and averageFps()
        // work with the finer values.
        m_text += QLatin1Char('\n') + QString::number(qint64(std::llround(m_times[size_t(m_written)])));
        if (++m_written % 4096 == 0 && clock.elapsed() >= sliceMs) {
            m_sliceTimer.start();
            return;
        }
    }
    // One more than the times, for the header line.
    m_timeCodeCount = count + 1;
    finishRun(QString());
}

// Packet lines yield only a time here, their text being written later. Lines of a timecode file go
// into the text at once, and into the times when they are version 2 numbers.
void TimeCodeGrabber::readLine(const QString &rawLine)
{
    if (m_anyContainer) {
        // ffmpeg's framecrc: "#tb <stream>: <num>/<den>", then per packet:
        // stream, decoding time, presentation time, duration, size, checksum.
        const QString line = rawLine.trimmed();
        double ms = 0;
        // The order of the tests counts: the time base line has to be taken first, as it starts
        // with "#" too and supplies the tick length that later packet lines need.
        if (packetListTimeBase(line, m_tickSeconds) || line.startsWith(QLatin1Char('#'))
            || !packetLineTime(line, m_tickSeconds, ms))
            return;
        // Packets come in decoding order, a few frames from showing order:
        // each goes into its place from the end, which stays linear.
        auto place = m_times.end();
        // Arrivals 0, 120, 40, 80 end as 0, 40, 80, 120, with 40 and 80 each stepping over 120
        // alone. The strict comparison keeps equal times in the order they came.
        while (place != m_times.begin() && *(place - 1) > ms)
            --place;
        m_times.insert(place, ms);
        return;
    }
    QString line = rawLine.simplified();
    if (line.isEmpty())
        return;
    if (!m_headerRead) {
        // The first line with content is taken as the header whatever it says; endReading()
        // rejects the text if it is not a usable one.
        m_headerRead = true;
        if (line.startsWith(timestampHeaderStart))
            line.replace(0, timestampHeaderStart.size(), timecodeHeaderStart);
        m_versionOne = line.startsWith(v1Header);
        m_text = line;
        m_timeCodeCount = 1;
        return;
    }
    m_text += QLatin1Char('\n') + line;
    ++m_timeCodeCount;
    // Version 1 lines are rates and ranges, so their times exist only after endReading() has
    // converted them. Comment lines stay in the text and in the count but give no time.
    if (m_versionOne || line.startsWith(QLatin1Char('#')))
        return;
    // Counted so that endReading() can tell a lone decimal time from a file that uses decimals
    // throughout.
    if (line.contains(QLatin1Char('.')))
        ++m_decimalLines;
    bool number = false;
    const double time = line.toDouble(&number);
    if (number)
        m_times.push_back(time);
}

// Settles the list once the last line is in: converts version 1, checks the header and drops a
// closing end time. Text, times and count are adjusted together in each case.
QString TimeCodeGrabber::endReading()
{
    if (m_versionOne) {
        // A failed conversion leaves the text empty or still version 1, and both fail the header
        // check below.
        convertTimecodesV1toV2(m_text, m_frameCount);
        m_times.clear();
        // The references point into m_text, so it must not change while they are in use.
        const QVector<QStringRef> lines = m_text.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QStringRef &line : lines) {
            bool number = false;
            const double time = line.toDouble(&number);
            // The header is no number and is passed over here, though lines.size() counts it.
            if (number)
                m_times.push_back(time);
        }
        m_timeCodeCount = lines.size();
    } else if (m_text.startsWith(QLatin1String("<NHTML"))) {
        sendMessage(ERROR, QObject::tr("NYI: convertTimeCodeNHMLtoV2"));
    }
    if (!m_text.startsWith(v2Header)) {
        const QString error = tr("Something went wrong during time code conversion!");
        sendMessage(ERROR, error);
        // Leaves nothing half converted behind for the getters to hand out.
        resetTimes();
        return error;
    }
    // A single time with decimals at the end is the stream's end, no frame.
    const int lastBreak = m_text.lastIndexOf(QLatin1Char('\n'));
    // For 0, 40, 80, 119.5 the only decimal line is the last one, so it goes and the count falls
    // from 5 to 4. With decimals on several lines nothing is dropped.
    if (!m_versionOne && m_decimalLines == 1 && lastBreak > 0 && m_text.indexOf(QLatin1Char('.'), lastBreak) > 0) {
        m_text.truncate(lastBreak);
        if (!m_times.empty())
            m_times.pop_back();
        --m_timeCodeCount;
    }
    sendMessage(ANALYSIS, QStringLiteral("finished reading time code file,.."));
    return QString();
}

QString TimeCodeGrabber::timeCodesText() const
{
    return m_text;
}

bool TimeCodeGrabber::isVariable() const
{
    return isVariableFrameTimes(m_times);
}

// Uses only the first and last time, so it is a mean over the whole list, whatever the steps
// between are.
QString TimeCodeGrabber::averageFps() const
{
    if (m_text.isEmpty()) {
        sendMessage(ERROR, tr("You need to load a TimeCode file before you can get an average fps."));
        return QString();
    }
    // n times enclose n - 1 frame durations.
    const double span = m_times.size() < 2 ? 0 : m_times.back() - m_times.front();
    // Covers an empty list, a single time and equal times, which would otherwise lead to a
    // division by zero.
    if (span <= 0) {
        sendMessage(LOG, tr("The time codes span no time, so they give no average fps."));
        return QString();
    }
    // Times 0, 40 and 80 give 2 * 1000 / 80 = 25.
    const double fps = double(m_times.size() - 1) * 1000.0 / span;
    // Cut, not rounded: 23.976 becomes 239 tenths and is returned as "23.9".
    return QString::number(truncateToward0<int>(fps * 10) / 10.0, 'g', 6);
}
