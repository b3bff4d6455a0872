/*
 * Reads the console output of video encoders and players and of ffmpeg, and turns it into
 * progress, log lines and failure signals. Some tools print a percentage, which is passed on;
 * others print only a frame, a time or a cell mark, which is set against the totals in the shared
 * m_state. That makes order matter: while a total is 0 such lines give no update, and several
 * parsers store totals or flags there for later lines and other parsers. The x264 and ffmpeg
 * parsers can also declare the sub-job failed, by setting aborted and emitting failed.
 */
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "jobs/parsers/ToolParserFamilies.h"

#include <QStringList>

using namespace ToolParsing;
using Tool = ToolOutputParser::Tool;
using Channel = ToolOutputParser::Channel;

namespace {

// The "[12.3%] 37/300 frames, 12.34 fps, 1234.56 kb/s, eta 0:00:21" form
// of x264 and x265: percentage (the number alone: the forms that show it
// add their own sign), speed and rest time. False when the line is not of
// that form; empty percentage when it has no closing bracket.
bool splitPercentLine(const QString &line, QString &percentage, QString &speed, QString &rest)
{
    if (!line.startsWith(QLatin1Char('[')) || !line.contains(QLatin1String(" kb/s, eta ")))
        return false;
    const int open = line.indexOf(QLatin1Char('['));
    const int close = line.indexOf(QLatin1Char(']'), open + 1);
    percentage.clear();
    // The line is recognised, hence true, but speed and rest are not filled in; callers must test
    // percentage before they use them.
    if (close < 0)
        return true;
    percentage = line.mid(open + 1, close - open - 1).trimmed();
    if (percentage.endsWith(QLatin1Char('%')))
        percentage = percentage.chopped(1).trimmed();
    speed = afterFirst(before(line, QStringLiteral(" fps")), QStringLiteral(", "));
    rest = afterLast(line, QStringLiteral(" eta ")).trimmed();
    rest = before(before(rest, QStringLiteral("[")), QStringLiteral("\n"));
    return true;
}

// Tries a chain of handlers until one returns true, which means that the line is dealt with, not
// that an update was sent. Errors, warnings and information lines are taken out first and
// reported; lines that no handler claims go to the JOBS log.
class X264Parser : public SingleChannelParser
{
public:
    X264Parser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::X264, Channel::StandardError, crashLabelFor("x264"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("x264 [error")) || line.startsWith(QLatin1String("x264 [warning"))) {
            report(line);
            return;
        }
        if (handleInformationLine(line))
            return;
        if (handleOptionError(line) || handleFrameLine(line) || handlePercentLine(line)
            || handleEncodedLine(line)) {
            return;
        }
        sendMessage(JOBS, QStringLiteral("Ignored"), line);
    }

private:
    // Reports the line when it begins with one of the prefixes. In a call with --crf the average
    // bitrate is signalled too: "x264 [info]: kb/s:1234.56" is cut after its last colon and before
    // the dot, giving 1234.
    bool handleInformationLine(const QString &line)
    {
        // "y4m [" is what today's x264 prints for its y4m input.
        static const QStringList prefixes = {
            QStringLiteral("x264 [info]: "), QStringLiteral("ffms ["),   QStringLiteral("lavf ["),
            QStringLiteral("crop ["),        QStringLiteral("resize ["), QStringLiteral("raw ["),
            QStringLiteral("h264 ["),        QStringLiteral("scale ["),  QStringLiteral("y4m ["),
        };
        bool information = false;
        for (const QString &prefix : prefixes)
            information = information || line.startsWith(prefix);
        if (!information)
            return false;
        report(line);
        if (line.startsWith(QLatin1String("x264 [info]: kb/s:"))
            && m_state.currentCall.contains(QLatin1String("--crf"))) {
            const QString value = afterLast(line, QStringLiteral(":"));
            emit bitrateReported(toIntClamped(number(before(value, QStringLiteral(".")))));
        }
        return true;
    }

    bool handleOptionError(const QString &line)
    {
        // x264 names itself as it was started: "x264: unrecognized option
        // '--x'", or with the whole path when started by path, as jobs are.
        const int mark = line.indexOf(QLatin1String(": unrecognized option"));
        if (mark < 0)
            return false;
        const QString program = line.left(mark);
        // Compares only the file name: "/usr/bin/x264" is cut to "x264", and a name without a
        // slash stays whole because lastIndexOf gives -1.
        if (!program.mid(program.lastIndexOf(QLatin1Char('/')) + 1).startsWith(QLatin1String("x264")))
            return false;
        // Starting at mark keeps hyphens in the program's path out of the search. ": unrecognized
        // option '--foo'" gives --foo; if nothing can be cut out, option stays empty and the
        // failure is still raised.
        const int first = line.indexOf(QLatin1Char('-'), mark);
        const int last = line.lastIndexOf(QLatin1Char('\''));
        const QString option = first >= 0 && last > first ? line.mid(first, last - first) : QString();
        const QString message = QStringLiteral("THE OPTION ") + quotePath(option)
                                + QStringLiteral(" IS NOT SUPPORTED BY YOUR X264 BUILD!\r\nBUILD TOO NEW//OLD ?"
                                                 "\r\nIF IT'S TOO NEW, CONTACT ORVEK AND REPORT!");
        report(message);
        // Set before the signal, so that a directly connected slot sees the flag; from the next
        // line on handleLine only logs this tool's output.
        m_state.aborted = true;
        emit failed(QStringLiteral("0") + separator() + message);
        return true;
    }

    // Handles lines that begin with a frame number, in two layouts. "37 frames: 12.34 fps, 1234.56
    // kb/s" is split at its words, with the bitrate kept as extra; otherwise the columns must be
    // at least two blanks apart. With 300 frames in all, progress is 37 * 100 / 300 = 12 and the
    // rest (300 - 37) / 12.34, about 21 seconds. It claims each line with a leading digit, even
    // when it sends nothing.
    bool handleFrameLine(const QString &line)
    {
        if (!startsWithDigit(line))
            return false;
        QString done;
        QString speed;
        QString extra;
        const int framesMark = line.indexOf(QLatin1String(" frames:"));
        if (framesMark >= 0) {
            done = line.left(framesMark).trimmed();
            const QString tail = line.mid(framesMark + 8);
            speed = before(tail, QStringLiteral(" fps")).trimmed();
            const int comma = tail.indexOf(QLatin1String(", "));
            if (comma >= 0)
                extra = tail.mid(comma + 2).trimmed();
        } else {
            const int gap = line.indexOf(QLatin1String("  "));
            done = (gap < 0 ? line : line.left(gap)).trimmed();
            speed = gap < 0 ? QString() : before(line.mid(gap).trimmed(), QStringLiteral("  ")).trimmed();
        }
        const double frames = m_state.currentFrameCount;
        const double fps = number(speed);
        // Without a speed there is no rest time to show.
        if (frames == 0 || speed.isEmpty() || fps <= 0)
            return true;
        const double doneFrames = number(done);
        const double rest = (frames - doneFrames) / fps;
        // At the last frame nothing is left and rest is 0, so that line gives no update.
        if (!(rest > 0))
            return true;
        const int progress = toIntClamped(doneFrames * 100 / frames);
        const QString restTime = toTimeString(QString::number(rest, 'g', 6));
        const QString message = ToolOutputParser::tr("%1% at %2fps processed, resttime %3%4 (x264)")
                                    .arg(progress)
                                    .arg(speed, restTime, extra.isEmpty() ? QString() : QStringLiteral(", ") + extra);
        sendUpdate(QString::number(progress) + separator() + message);
        return true;
    }

    bool handlePercentLine(const QString &line)
    {
        QString percentage;
        QString speed;
        QString rest;
        if (!splitPercentLine(line, percentage, speed, rest))
            return false;
        if (percentage.isEmpty())
            return true;
        const QString message =
            ToolOutputParser::tr("%1% at %2fps processed, rest time: %3 (x264)").arg(percentage, speed.trimmed(), rest);
        sendUpdate(percentage + separator() + message);
        return true;
    }

    // Takes the real frame count from "encoded 300 frames, ..." and stores 300 over the count held
    // so far, for later users of the shared state.
    bool handleEncodedLine(const QString &line)
    {
        if (!line.startsWith(QLatin1String("encoded")))
            return false;
        report(line);
        QString frames = line;
        frames.remove(QStringLiteral("encoded"));
        frames = before(frames, QStringLiteral("frames")).trimmed();
        m_state.currentFrameCount = number(frames);
        // The text is compared, not the number, because number() gives 0 for unreadable text too,
        // and that does not prove an empty encode.
        if (frames == QLatin1String("0"))
            m_state.noFramesEncoded = true;
        return true;
    }
};

// Unlike x264 it is read on both channels, and the shared frame count is neither needed nor
// changed, since the progress lines bring their own percentage.
class X265Parser : public BothChannelsParser
{
public:
    X265Parser(ToolOutputState &state, QObject *parent)
        : BothChannelsParser(Tool::X265, crashLabelFor("x265"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("x265 [error")) || line.startsWith(QLatin1String("x265 [warning"))
            || line.startsWith(QLatin1String("x265 [info]"))) {
            report(line);
            return;
        }
        QString percentage;
        QString speed;
        QString rest;
        if (splitPercentLine(line, percentage, speed, rest)) {
            if (percentage.isEmpty())
                return;
            // Keeps only the part after the last comma. The separator put in front makes sure that
            // there is one to find, so a speed without a comma comes through instead of becoming
            // empty.
            speed = afterLast(QStringLiteral(", ") + speed, QStringLiteral(", ")).trimmed();
            sendUpdate(percentage + separator()
                       + ToolOutputParser::tr("%2fps, %1% processed, rest time: %3 (x265)").arg(percentage, speed, rest));
            return;
        }
        if (line.startsWith(QLatin1String("encoded")) && line.contains(QLatin1String("frames in"))) {
            report(line);
            return;
        }
        if (line == QLatin1String("encoded 0 frames")) {
            report(line);
            m_state.noFramesEncoded = true;
            return;
        }
        sendMessage(JOBS, QStringLiteral("Ignored"), line);
    }
};

// Works out the percentage from the frame after "POC " and the shared frame count. "POC  25 QP 22
// (B-frame)" with a count of 300 gives 25 / 300, shown as 8; without a count nothing is shown.
class KvazaarParser : public BothChannelsParser
{
public:
    KvazaarParser(ToolOutputState &state, QObject *parent)
        : BothChannelsParser(Tool::Kvazaar, crashLabelFor("Kvazaar"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        const int processed = line.lastIndexOf(QLatin1String("Processed"));
        if (processed >= 0) {
            report(line.mid(processed));
            return;
        }
        if (!line.contains(QLatin1String("POC ")))
            return;
        const QString tail = afterLast(line, QStringLiteral("POC "));
        const int bracket = tail.indexOf(QLatin1Char('('));
        if (bracket < 0)
            return;
        // Today's Kvazaar prints more fields before the bracket
        // ("POC  25 QP 22 AQP 22.00 (B-frame)"): the frame is the first.
        const QString frame = tail.left(bracket).simplified().section(QLatin1Char(' '), 0, 0);
        int progress = 0;
        if (!percentOfFrames(number(frame), m_state.currentFrameCount, progress))
            return;
        sendPercent(progress, ToolOutputParser::tr("%1% processed"));
    }
};

// Gives no progress, only log lines. The updates come from FFmpegParser in its helper role, which
// words them for DivX265 when m_state.divX265 is set.
class DivX265Parser : public BothChannelsParser
{
public:
    DivX265Parser(ToolOutputState &state, QObject *parent)
        : BothChannelsParser(Tool::DivX265, crashLabelFor("DivX265"), state, parent)
    {
    }

protected:
    // Its progress comes from the ffmpeg feeding it.
    void parseLine(Channel, const QString &line) override { sendMessage(LOG, MessageText(line)); }
};

// Learns the frame count from the output itself, so the line with "Number of Coded Frames:" has to
// come before the "[Frame:" lines unless the shared state already holds a count. Other lines with
// text go to the job report.
class CudaParser : public SingleChannelParser
{
public:
    CudaParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::Cuda, Channel::StandardError, crashLabelFor("CUDA H.264"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            return;
        const QString mark = QStringLiteral("Number of Coded Frames:");
        const int position = line.indexOf(mark);
        if (position >= 0)
            m_state.currentFrameCount = toIntClamped(number(line.mid(position + mark.size() + 1)));
        if (line.startsWith(QLatin1String("[Frame:")))
            handleFrameLine(line);
        else
            sendMessage(REPORT, MessageText(line));
    }

private:
    void handleFrameLine(const QString &line)
    {
        // 7 is the length of "Frame:" and one blank: "[Frame: 37, 12.34 fps" leaves the fields
        // "37" and " 12.34".
        QString text = line.mid(line.lastIndexOf(QLatin1String("Frame:")) + 7);
        cutAtMarker(QStringLiteral(" fps"), text);
        const QStringList fields = text.split(QLatin1Char(','));
        // A line without a speed gives no rest time and no update.
        if (fields.size() < 2)
            return;
        const double done = number(fields.at(0));
        const QString speed = fields.at(1).trimmed();
        int progress = 0;
        if (!percentOfFrames(done, m_state.currentFrameCount, progress) || number(speed) <= 0)
            return;
        const QString rest = secondsToTimeString((m_state.currentFrameCount - done) / number(speed));
        sendUpdate(QString::number(progress) + separator()
                   + ToolOutputParser::tr("%2fps, %1% processed, rest time: %3 (cuda)")
                         .arg(QString::number(progress), speed, rest));
    }
};

// Reads the frame from the text after the last " frame" up to the next slash, so a slash in an
// earlier "1/2" does no harm. " frame 37/38" with a count of 300 gives 12: the figure after the
// slash is not used as the total.
class VpxEncParser : public SingleChannelParser
{
public:
    VpxEncParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::VpxEnc, Channel::StandardError, crashLabelFor("vpxenc"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        if (!line.contains(QLatin1String(" frame")))
            return;
        const QString done = before(afterLast(line, QStringLiteral(" frame")), QStringLiteral("/"));
        int progress = 0;
        if (!percentOfFrames(number(done), m_state.currentFrameCount, progress) || progress <= 0)
            return;
        sendPercent(progress, ToolOutputParser::tr("%1% processed (vp8/9)"));
    }
};

// Cuts percentage and speed out of a status line such as "(42%) 25.00fps ", giving "42" and
// "25.00fps ". Without a speed, or at "0", the bare percentage is sent without a message.
class MencoderParser : public BothChannelsParser
{
public:
    MencoderParser(ToolOutputState &state, QObject *parent)
        : BothChannelsParser(Tool::Mencoder, crashLabelFor("mencoder"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        if (line.isEmpty())
            return;
        const QString closing = QStringLiteral("%)");
        QString percentage = line;
        const int close = line.indexOf(closing);
        if (close >= 0) {
            percentage = line.left(close);
            percentage = percentage.mid(percentage.indexOf(QLatin1Char('(')) + 1);
        }
        QString speed;
        const int fps = line.indexOf(QLatin1String("fps "));
        if (fps >= 0) {
            speed = line.left(fps + 4);
            const int speedClose = speed.indexOf(closing);
            if (speedClose >= 0)
                speed = speed.mid(speedClose + closing.size() + 1);
        }
        // The longest percentage, "100", has three characters. When "%)" is missing, percentage
        // still holds the whole line, so this length test also drops ordinary text lines.
        if (percentage.size() >= 4)
            return;
        const QString shownSpeed = speed.isEmpty() ? ToolOutputParser::tr("running...") : speed;
        if (!speed.isEmpty() && percentage != QLatin1String("0")) {
            const QString word =
                m_state.extraction ? ToolOutputParser::tr("extracted") : ToolOutputParser::tr("processed");
            sendUpdate(percentage + QStringLiteral("%") + separator()
                       + ToolOutputParser::tr("%1% at %2 %3 (mplayer/mencoder)").arg(percentage, shownSpeed, word));
        } else {
            sendUpdate(percentage);
        }
    }
};

// Counts end-of-cell marks instead of reading a percentage. The count lives in the shared m_state
// and is not cleared here, so it goes on across parsers that use the same state.
class MplayerParser : public BothChannelsParser
{
public:
    MplayerParser(ToolOutputState &state, QObject *parent)
        : BothChannelsParser(Tool::Mplayer, crashLabelFor("mplayer"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const int cells = rawLine.count(QLatin1String("--- END OF CELL !!! ---"));
        if (cells == 0)
            return;
        m_state.finishedCells += cells;
        if (m_state.expectedCellCount <= 0)
            return;
        // Adding 0.5 rounds to the nearest whole number: 3 of 8 cells are 37.5 and become 38.
        const int progress = toIntClamped(100.0 / m_state.expectedCellCount * m_state.finishedCells + 0.5);
        const QString word = m_state.extraction ? ToolOutputParser::tr("extracted") : ToolOutputParser::tr("processed");
        sendUpdate(QString::number(progress) + separator()
                   + ToolOutputParser::tr("%1% %2 (mplayer)").arg(QString::number(progress), word));
    }
};

// Serves ffmpeg as the main tool and as a helper feeding an encoder. Only the main role raises
// failures, reads a missing length from "Duration: " and sets encoderProgress; the helper role
// needs currentLength filled in from elsewhere, or its times give no update.
class FFmpegParser : public SingleChannelParser
{
public:
    FFmpegParser(Tool tool, ToolOutputState &state, QObject *parent)
        : SingleChannelParser(tool, Channel::StandardError,
                              crashLabelFor(tool == Tool::FFmpeg ? "ffmpeg" : "ffmpegHelper"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        if (line.isEmpty())
            return;
        if (tool() == Tool::FFmpegHelper) {
            parseHelperLine(line);
            return;
        }
        if (isUnfinishedOutput(line)) {
            // ffmpeg 5.1 still exits with 0 when the end of its output could
            // not be written (a full disk): the file is incomplete.
            if (!m_state.aborted) {
                report(line);
                m_state.aborted = true;
                emit failed(QStringLiteral("0") + separator() + line);
            }
            return;
        }
        if (line.contains(QLatin1String("time="))) {
            const QString tail = afterFirst(line, QStringLiteral("time="));
            const int bitrate = tail.indexOf(QLatin1String(" bitrate="));
            if (bitrate < 0)
                return;
            const QString time = tail.left(bitrate);
            if (time.isEmpty())
                return;
            // Set even when the length is still unknown and no update follows from this line.
            m_state.encoderProgress = true;
            sendPercentOfTime(timeStringToSeconds(time), ToolOutputParser::tr("%1% processed (ffmpeg)"));
            return;
        }
        // A length already known is not replaced, whoever set it. "Duration: 00:03:20.00, start"
        // stores 200 seconds, and a later time of 50 seconds then gives 25 percent.
        if (m_state.currentLength == 0 && line.contains(QLatin1String("Duration: "))) {
            QString duration = afterFirst(line, QStringLiteral("Duration: "));
            cutAtMarker(QStringLiteral(","), duration);
            const double seconds = timeStringToSeconds(duration);
            // Anything not above 0 is stored as 0, which keeps the length unknown and lets a later
            // line supply it.
            m_state.currentLength = seconds > 0 ? seconds : 0.0;
        }
    }

private:
    static bool isUnfinishedOutput(const QString &line)
    {
        const QString text = line.trimmed();
        return text.startsWith(QLatin1String("Error writing trailer of "))
               || text.startsWith(QLatin1String("Error closing file "));
    }

    void parseHelperLine(const QString &line)
    {
        if (!line.contains(QLatin1String("time=")))
            return;
        QString time = afterFirst(line, QStringLiteral("time="));
        cutAtMarker(QStringLiteral(" bitrate="), time);
        if (time.isEmpty())
            return;
        sendPercentOfTime(timeStringToSeconds(time), m_state.divX265
                                                         ? ToolOutputParser::tr("%1% processed (DivX265 encoding)")
                                                         : ToolOutputParser::tr("%1% processed (audio encoding)"));
    }
};

// Tools whose output nobody reads: it is taken and dropped so that it does
// not pile up.
class DrainParser : public SingleChannelParser
{
public:
    // The empty crash label sends lines to the empty parseLine even after a stop or abort, so they
    // are not logged then either. Each drain takes one channel; the other is refused by
    // readsChannel.
    DrainParser(Tool tool, ToolOutputState &state, QObject *parent)
        : SingleChannelParser(tool, tool == Tool::ErrorDrain ? Channel::StandardError : Channel::StandardOutput,
                              QString(), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &) override {}
};

} // namespace

// Asked first by ToolOutputParser::create, so nullptr is no failure but sends the request on to
// the audio family. The new parser refers to state for as long as it lives.
ToolOutputParser *createVideoToolParser(Tool tool, ToolOutputState &state, QObject *parent)
{
    switch (tool) {
    case Tool::X264:
        return new X264Parser(state, parent);
    case Tool::X265:
        return new X265Parser(state, parent);
    case Tool::Kvazaar:
        return new KvazaarParser(state, parent);
    case Tool::DivX265:
        return new DivX265Parser(state, parent);
    case Tool::Cuda:
        return new CudaParser(state, parent);
    case Tool::VpxEnc:
        return new VpxEncParser(state, parent);
    case Tool::Mencoder:
        return new MencoderParser(state, parent);
    case Tool::Mplayer:
        return new MplayerParser(state, parent);
    case Tool::FFmpeg:
    case Tool::FFmpegHelper:
        return new FFmpegParser(tool, state, parent);
    case Tool::ErrorDrain:
    case Tool::OutputDrain:
        return new DrainParser(tool, state, parent);
    default:
        return nullptr;
    }
}
