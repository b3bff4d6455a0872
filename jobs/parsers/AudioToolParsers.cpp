/*
 * Turns the console output of audio tools into progress updates and log messages.
 * createAudioToolParser picks the parser for a tool, and that parser's parseLine then cuts each
 * line down to a percentage, a time or a frame count. Times are measured against the input length
 * and frame counts against a frame total, both kept in the ToolOutputState that is handed to every
 * parser. The same state carries encoderProgress, which several encoder parsers set and the sox
 * caching parser reads to fall silent, so parsers of one job have to be given the same state
 * object.
 */
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/messaging/Messaging.h"
#include "jobs/parsers/ToolParserFamilies.h"

#include <QRegularExpression>

using namespace ToolParsing;

namespace {

// sox caching the decoded audio while it feeds an encoder; quiet as soon as
// the encoder reports progress of its own.
class SoxCachingParser : public SingleChannelParser
{
public:
    SoxCachingParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::SoxCaching, Channel::StandardError, crashLabelFor("sox caching"), state, parent)
    {
    }

protected:
    // The flag is set in this file by the oggenc, Aften, NeroAacEnc and opusenc parsers once they
    // recognise a status line.
    bool ignoresOutput() const override { return m_state.encoderProgress; }

    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        // A line may hold several status updates run together, so the last percent sign marks the
        // newest one.
        const int percent = line.lastIndexOf(QLatin1Char('%'));
        if (percent < 0)
            return;
        // The fed display gets the first try. It returns false while either of its counters is
        // still zero, and the line then falls through to the caching display.
        if (m_state.lameAfterSox && handleFedProgress(line))
            return;
        // Skips the percent sign and the character after it. When nothing follows, mid() yields an
        // empty string, which handleCachedProgress drops for want of a bracket.
        handleCachedProgress(line.mid(percent + 2));
    }

private:
    // The two marks are parts of sox's level meter.
    bool handleFedProgress(const QString &line)
    {
        const int a = line.count(QLatin1String("|      ]"));
        const int b = line.count(QLatin1String("|="));
        // Marks count as cached until a line has fewer "|=" than "|      ]" marks; from then on
        // every mark counts as fed, whatever the line looks like. For example, a = 1 and b = 1 at
        // first adds 2 to the cached count, and a later a = 1 with b = 0 starts the fed count at
        // 1.
        if (b < a || m_state.soxFedUpdates > 0)
            m_state.soxFedUpdates += a + b;
        else
            m_state.soxCachedUpdates += a + b;
        // Also keeps the division below from meeting a zero count.
        if (m_state.soxFedUpdates == 0 || m_state.soxCachedUpdates == 0)
            return false;
        // The cached count no longer grows once feeding has begun, so it serves as the total: 50
        // marks fed against 200 cached give 25.
        const int progress = toIntClamped(m_state.soxFedUpdates * 100.0 / m_state.soxCachedUpdates);
        sendPercent(progress, ToolOutputParser::tr("%1% fed to encoder"));
        return true;
    }

    // Takes the text by value because cutAtMarker changes it in place.
    void handleCachedProgress(QString text)
    {
        if (!text.contains(QLatin1Char('[')))
            return;
        cutAtMarker(QStringLiteral("["), text);
        // Written by percentOfTime, so it has to be judged after the call; the order of the
        // conditions below ensures that. A result of 98 is still shown, 99 is not.
        int progress = 0;
        // Nearly done caching is not worth showing: feeding takes over.
        if (!percentOfTime(timeStringToSeconds(text), m_state.currentLength, progress) || progress < 0
            || progress > 98) {
            return;
        }
        sendPercent(progress, ToolOutputParser::tr("%1% cached by sox"));
    }
};

// Shows how far sox has read, based on the time it prints rather than on its own percentage.
class SoxParser : public SingleChannelParser
{
public:
    SoxParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::Sox, Channel::StandardError, crashLabelFor("sox"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        // From its statistics on, sox has no more progress to show.
        if (m_state.soxStatistics || line.contains(QLatin1String("Samples read"))) {
            // Kept in the shared state so that later lines are dropped too, even though they lack
            // the words that set it. Nothing in this file clears it again.
            m_state.soxStatistics = true;
            return;
        }
        const int percent = line.lastIndexOf(QLatin1Char('%'));
        if (percent < 0)
            return;
        // The time stands between the last percent sign and the bracket after it: "In:12.5%
        // 00:00:30.00 [00:03:30.00]" leaves "00:00:30.00".
        const QString tail = line.mid(percent + 1);
        const int bracket = tail.indexOf(QLatin1Char('['));
        if (bracket < 0)
            return;
        sendPercentOfTime(timeStringToSeconds(tail.left(bracket).trimmed()),
                          analyses() ? ToolOutputParser::tr("%1% analysed by sox")
                                     : ToolOutputParser::tr("%1% encoded by sox"));
    }

private:
    // Decides the label alone, not the number. One of the three commands ending in "-n stat" is
    // enough, and so is a command count of 3. Since the end of the command is compared, "-n stat"
    // followed by further arguments does not match.
    bool analyses() const
    {
        const QString statistics = QStringLiteral("-n stat");
        return m_state.secondHelperCommand.endsWith(statistics) || m_state.helperCommand.endsWith(statistics)
               || m_state.mainCommand.endsWith(statistics) || m_state.commandCount == 3;
    }
};

// Listens to both channels because they carry different things: standard error goes to the log as
// it is, and standard output holds the counter.
class DelaycutParser : public BothChannelsParser
{
public:
    DelaycutParser(ToolOutputState &state, QObject *parent)
        : BothChannelsParser(Tool::Delaycut, crashLabelFor("delayCut"), state, parent)
    {
    }

protected:
    void parseLine(Channel channel, const QString &line) override
    {
        if (channel == Channel::StandardError) {
            sendMessage(LOG, MessageText(line));
            return;
        }
        // The word is ten characters long, which is the offset used below: "Processing 45%" leaves
        // "45".
        const int processing = line.lastIndexOf(QLatin1String("Processing"));
        if (processing < 0)
            return;
        // delaycut's counter shows 100 as 10, as it always has.
        const QString value = line.mid(processing + 10).trimmed().left(2);
        // The value stays text all the way and is put together with its label here, unlike in the
        // parsers that hand a number to sendPercent.
        sendUpdate(value + QStringLiteral("%") + separator()
                   + ToolOutputParser::tr("%1% processed (delaycut)").arg(value));
    }
};

// "[ 12.5%] [ 0m01s remaining]" of today's oggenc, and its time forms for
// input of unknown length ("Encoding [ 0m05s so far]", or plain seconds
// "[ 5.2s]" of older versions).
class OggEncParser : public SingleChannelParser
{
public:
    OggEncParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::OggEnc, Channel::StandardError, crashLabelFor("oggenc"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        // simplified() also reduces inner runs of blanks to one, so padding inside the brackets
        // cannot upset the forms tried below.
        const QString line = rawLine.simplified();
        const int bracket = line.indexOf(QLatin1Char('['));
        // Without a bracket the whole line is tried as a value.
        QString value = bracket < 0 ? line : line.mid(bracket + 1);
        int progress = 0;
        // Anchored at the start and closed by "%]", so a percentage elsewhere in the line is not
        // taken for progress. Being static, the pattern is built once and shared by all lines.
        static const QRegularExpression percentForm(QStringLiteral("^\\s*([0-9]+(?:\\.[0-9]*)?)%\\]"));
        const QRegularExpressionMatch percentMatch = percentForm.match(value);
        if (percentMatch.hasMatch()) {
            m_state.encoderProgress = true;
            progress = toIntClamped(number(percentMatch.captured(1)));
        } else {
            // Both time forms end in "s" for seconds, so the first "s" closes the value.
            cutAtMarker(QStringLiteral("s"), value);
            if (value.isEmpty())
                return;
            // Set before the time is converted: sox caching falls silent even when the input
            // length is unknown and no percentage can be worked out.
            m_state.encoderProgress = true;
            if (!percentOfTime(seconds(value), m_state.currentLength, progress))
                return;
        }
        // Covers the -1 that seconds() returns for text that is no time.
        if (progress < 0)
            return;
        sendPercent(progress, ToolOutputParser::tr("%1% processed (oggenc)"));
    }

private:
    // Reads "2m07" as 2 * 60 + 7 = 127 and "5.2" as 5.2. The caller has already cut off the
    // closing "s".
    static double seconds(const QString &value)
    {
        static const QRegularExpression minutesForm(QStringLiteral("^([0-9]+)m([0-9]+)$"));
        const QRegularExpressionMatch match = minutesForm.match(value);
        if (match.hasMatch())
            return number(match.captured(1)) * 60 + number(match.captured(2));
        bool ok = false;
        const double plain = value.toDouble(&ok);
        // Not a time at all: no progress.
        return ok ? plain : -1;
    }
};

// Works out progress from the frame number Aften prints and the frame total in the shared state.
class AftenParser : public SingleChannelParser
{
public:
    AftenParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::Aften, Channel::StandardError, crashLabelFor("aften"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        // Both words have to be present, which keeps banners and other messages out.
        if (!line.contains(QLatin1String("frame")) || !line.contains(QLatin1String("kbps")))
            return;
        // Cutting at the last "kbps" and then searching backwards for "frame" picks the last
        // complete status when several share a line. An unfinished one after it is ignored.
        QString text = line.left(line.lastIndexOf(QLatin1String("kbps")));
        const int frame = text.lastIndexOf(QLatin1String("frame"));
        if (frame < 0)
            return;
        text = text.mid(frame);
        if (text.isEmpty())
            return;
        // Set before the total is checked, so sox caching goes quiet even if no percentage can be
        // shown.
        m_state.encoderProgress = true;
        // Narrows the status to its frame number: "frame: 500 | q: 240" becomes "frame: 500", and
        // the text after the colon is " 500".
        cutAtMarker(QStringLiteral(" | q:"), text);
        const int colon = text.indexOf(QLatin1String(": "));
        if (colon >= 0)
            text = text.mid(colon + 1);
        // Without a total there is nothing to divide by.
        if (m_state.aftenFrameTotal == 0)
            return;
        // Frame 500 of 2000 gives 25, plus the half added before the conversion to a whole number.
        const int progress = toIntClamped(number(text) / m_state.aftenFrameTotal * 100 + 0.5);
        if (progress == 0)
            return;
        sendPercent(progress, ToolOutputParser::tr("%1% processed (Aften)"));
    }
};

// Tools without progress of their own: their output only goes to the logs.
class LoggingParser : public BothChannelsParser
{
public:
    // An empty errorLabel is meaningful: it sends standard error to the report instead of the jobs
    // log.
    LoggingParser(Tool tool, const QString &crashLabel, const QString &errorLabel, const QString &outputLabel,
                  ToolOutputState &state, QObject *parent)
        : BothChannelsParser(tool, crashLabel, state, parent), m_errorLabel(errorLabel), m_outputLabel(outputLabel)
    {
    }

protected:
    void parseLine(Channel channel, const QString &line) override
    {
        if (channel == Channel::StandardOutput) {
            sendMessage(JOBS, m_outputLabel, line);
        } else if (m_errorLabel.isEmpty()) {
            // Without the report prefix the report file leaves it out.
            sendMessage(REPORT, MessageText(line));
        } else {
            sendMessage(JOBS, m_errorLabel, line);
        }
    }

private:
    QString m_errorLabel;
    QString m_outputLabel;
};

// Uses the time qaac has processed and passes over the percentage it prints.
class QaacParser : public SingleChannelParser
{
public:
    QaacParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::Qaac, Channel::StandardError, crashLabelFor("qaac"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        // The line is peeled from the right, then from the left: "[25.0%] 0:45.000/3:00.000
        // (40.0x)" loses the speed, then the total, then the bracketed part, and "0:45.000"
        // remains. A line that lacks one of the delimiters is dropped.
        QString text = line.simplified();
        const int open = text.indexOf(QLatin1Char('('));
        if (open < 0)
            return;
        text = text.left(open).trimmed();
        const int slash = text.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return;
        text = text.left(slash).trimmed();
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return;
        text = text.mid(close + 1).trimmed();
        sendPercentOfTime(timeStringToSeconds(text), ToolOutputParser::tr("%1% processed (Qaac)"));
    }
};

// Takes the time printed in front of the speed in parentheses.
class FdkaacParser : public SingleChannelParser
{
public:
    FdkaacParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::Fdkaac, Channel::StandardError, QString(), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        const int open = line.lastIndexOf(QLatin1Char('('));
        if (open < 0)
            return;
        // With updates run together, the text after the previous ")" belongs to the last one:
        // "0:10 (9x) 0:20 (10x)" is first cut to "0:10 (9x) 0:20" and then to "0:20".
        QString text = line.left(open);
        const int close = text.lastIndexOf(QLatin1Char(')'));
        if (close >= 0)
            text = text.mid(close + 1);
        sendPercentOfTime(timeStringToSeconds(text.trimmed()), ToolOutputParser::tr("%1% processed (fdkaac)"));
    }
};

// Unlike the other encoders with progress here, this one is read from standard output.
class FaacParser : public SingleChannelParser
{
public:
    FaacParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::Faac, Channel::StandardOutput, QString(), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        // The frame number ends at a slash or, in lines without one, at " | ".
        int end = line.indexOf(QLatin1Char('/'));
        if (end < 0)
            end = line.indexOf(QLatin1String(" | "));
        // The total is the divisor below, so nothing is shown while it is 0.
        if (end < 0 || m_state.faacFrameTotal == 0)
            return;
        // "100/4000" gives 100 / 4000 * 100 = 2.5 before the conversion. The total comes from the
        // state, not from the line.
        const int progress = toIntClamped(number(line.left(end)) / m_state.faacFrameTotal * 100);
        sendPercent(progress, ToolOutputParser::tr("%1% processed (FAAC)"));
    }
};

class NeroAacEncParser : public SingleChannelParser
{
public:
    NeroAacEncParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::NeroAacEnc, Channel::StandardError, crashLabelFor("neroaacenc"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        QString text = line.simplified();
        const int seconds = text.lastIndexOf(QLatin1String("seconds..."));
        // In "Processed 5 seconds..." the word starts at position 12, the lowest possible with a
        // one-digit number, so anything up to 11 has no room for one. This also covers -1 for a
        // line without the word.
        if (seconds <= 11)
            return;
        m_state.encoderProgress = true;
        text = text.left(seconds).trimmed();
        const int processed = text.lastIndexOf(QLatin1String("Processed"));
        if (processed >= 0) {
            // Skips the nine letters of "Processed" and the blank after them.
            text = text.mid(processed + 10).trimmed();
        } else {
            // Other wordings lose their first word instead; a single word leaves nothing to read.
            const int space = text.indexOf(QLatin1Char(' '));
            if (space < 0)
                return;
            text = text.mid(space + 1);
        }
        if (text.isEmpty())
            return;
        sendPercentOfTime(number(text), ToolOutputParser::tr("%1% processed (NeroAACEnc)"));
    }
};

// Handles two kinds of status line, one with a percentage in brackets and one with a time in front
// of the bracket. The percentage is kept as text so that its decimals survive.
class DcaencParser : public SingleChannelParser
{
public:
    DcaencParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::Dcaenc, Channel::StandardError, crashLabelFor("dcaenc"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        if (line.contains(QLatin1String("Copyright"))) {
            QString banner = line;
            // The first progress text can share the line with the banner, so the banner is cut
            // there before it is logged.
            cutAtMarker(QStringLiteral("Encoding"), banner);
            sendMessage(JOBS, MessageText(banner));
            return;
        }
        if (!line.contains(QLatin1Char('[')))
            return;
        QString progress;
        if (line.contains(QLatin1String("Encoding... ["))) {
            const int percent = line.indexOf(QLatin1Char('%'));
            if (percent < 0)
                return;
            // The order of the two cuts gives the text between them: "Encoding... [12.5%]" becomes
            // "Encoding... [12.5" and then "12.5".
            progress = line.left(percent);
            progress = progress.mid(progress.indexOf(QLatin1Char('[')) + 1);
        } else {
            QString text = line.left(line.indexOf(QLatin1Char('[')));
            // The end of "Encoding..." is enough to find where the time starts; without it the
            // whole text before the bracket is tried.
            const int mark = text.lastIndexOf(QLatin1String("g..."));
            if (mark >= 0)
                text = text.mid(mark + 4);
            const double done = timeStringToSeconds(text.trimmed());
            const double total = totalSeconds();
            // An unknown length gives 0 here, and the line is dropped before the division.
            if (total <= 0)
                return;
            // Scaling by 10000 and dividing by 100.0 afterwards keeps two decimals: 30 of 120
            // seconds give 2500 and then "25". Six significant digits are enough for values up to
            // 100 with two decimals.
            progress = QString::number(toIntClamped(done * 10000 / total) / 100.0, 'g', 6);
        }
        sendUpdate(progress + separator() + ToolOutputParser::tr("%1% processed (dcaenc)").arg(progress));
    }

private:
    // The length is either plain seconds or a count and a rate: "480000/48000" gives 10 seconds. A
    // rate of zero or less yields 0.0, which the caller treats as no length.
    double totalSeconds() const
    {
        const QString &length = m_state.lengthText;
        const int slash = length.indexOf(QLatin1Char('/'));
        if (slash < 0)
            return number(length);
        const double rate = number(length.mid(slash + 1));
        return rate > 0 ? number(length.left(slash)) / rate : 0.0;
    }
};

// "[|] 58% 00:00:35.04 35x realtime, 101.5 kbit/s" while the length of the
// input is known, "[|] 00:00:35.04 35x realtime" otherwise; at the end
// "Encoding complete" and a summary of the encode.
class OpusencParser : public SingleChannelParser
{
public:
    OpusencParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::Opusenc, Channel::StandardError, crashLabelFor("opusenc"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        // Tested first because everything after the completion line is summary, whatever it
        // contains. Blank lines and dashed rules are left out.
        if (m_complete) {
            const QString summary = line.trimmed();
            if (!summary.isEmpty() && !summary.startsWith(QLatin1Char('-')))
                reportOnly(summary);
            return;
        }
        if (line.contains(QLatin1String("Encoding complete"))) {
            m_complete = true;
            sendUpdate(QStringLiteral("100") + separator() + ToolOutputParser::tr("finished (opus)"));
            return;
        }
        // The percentage is optional and captured as group 1, the time as group 2; the dot in the
        // brackets stands for any spinner character.
        static const QRegularExpression status(
            QStringLiteral("^\\s*\\[.\\]\\s+(?:([0-9]+)%\\s+)?([0-9:.]+)\\s+\\S+x realtime"));
        const QRegularExpressionMatch match = status.match(line);
        if (!match.hasMatch())
            return;
        // A matching line proves that opusenc is running, so sox caching goes quiet even if the
        // length is unknown.
        m_state.encoderProgress = true;
        int progress = 0;
        // Today's opusenc shows the percentage itself when it knows the length.
        if (!match.captured(1).isEmpty())
            progress = toIntClamped(number(match.captured(1)));
        else if (!percentOfTime(timeStringToSeconds(match.captured(2)), m_state.currentLength, progress))
            return;
        if (progress < 0)
            return;
        sendPercent(progress, ToolOutputParser::tr("%1% processed (opus)"));
    }

private:
    // Kept in the parser rather than in the shared state, so each new parser starts with progress
    // lines again.
    bool m_complete = false;
};

} // namespace

// Creates a new parser with the given parent on each call. Tools without a case here yield
// nullptr, so the result has to be checked before use.
ToolOutputParser *createAudioToolParser(Tool tool, ToolOutputState &state, QObject *parent)
{
    switch (tool) {
    case Tool::SoxCaching:
        return new SoxCachingParser(state, parent);
    case Tool::Sox:
        return new SoxParser(state, parent);
    case Tool::Delaycut:
        return new DelaycutParser(state, parent);
    case Tool::OggEnc:
        return new OggEncParser(state, parent);
    case Tool::Aften:
        return new AftenParser(state, parent);
    case Tool::FhgAac:
        // With both labels set, both channels go to the jobs log.
        return new LoggingParser(tool, crashLabelFor("fhgaacenc"), QStringLiteral("handleFhgAacOutput error"),
                                 QStringLiteral("handleFhgAacOutput output"), state, parent);
    case Tool::Qaac:
        return new QaacParser(state, parent);
    case Tool::Fdkaac:
        return new FdkaacParser(state, parent);
    case Tool::Faac:
        return new FaacParser(state, parent);
    case Tool::Lame:
        // The empty strings are the crash label and the error label, in that order; the second
        // sends standard error to the report. FlacCL is set up the same way.
        return new LoggingParser(tool, QString(), QString(), QStringLiteral("LAME OUT"), state, parent);
    case Tool::FlacCL:
        return new LoggingParser(tool, QString(), QString(), QStringLiteral("FlacCL OUT"), state, parent);
    case Tool::NeroAacEnc:
        return new NeroAacEncParser(state, parent);
    case Tool::Dcaenc:
        return new DcaencParser(state, parent);
    case Tool::Opusenc:
        return new OpusencParser(state, parent);
    default:
        return nullptr;
    }
}
