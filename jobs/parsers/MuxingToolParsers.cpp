/*
 * Turns the console lines of muxing, indexing and subtitle tools into progress updates and log
 * lines, with one small class for each tool or pair of tools. createMuxingToolParser picks the
 * class; from then on the base class cuts the output into lines, diverts them after a stop or
 * abort, and hands the rest to parseLine. There a parser cuts out the number and passes progress,
 * separator and message to sendUpdate. That call checks the percentage and drops repeats, so
 * parsers may offer it doubtful text.
 */
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "jobs/parsers/MP4BoxProgress.h"
#include "jobs/parsers/ToolParserFamilies.h"

#include <QStringList>

using namespace ToolParsing;

namespace {

// Reads standard output. A line with a percent sign counts as progress and goes nowhere else; the
// remaining lines are logged, bad frames under JOBS and everything else under TOOLS.
class TsMuxeRParser : public SingleChannelParser
{
public:
    TsMuxeRParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::TsMuxeR, Channel::StandardOutput, crashLabelFor("tsMuxeR"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        const int percent = line.indexOf(QLatin1Char('%'));
        if (percent >= 0) {
            // The number just before the "%" ("10    37.5% complete").
            const QString value = numberBefore(line, percent);
            if (value.isEmpty())
                return;
            sendUpdate(value + separator() + ToolOutputParser::tr("%1% processed (tsMuxeR)").arg(value));
            return;
        }
        if (line.contains(QLatin1String("bad frame detected")))
            sendMessage(JOBS, QStringLiteral(" tsMuxeR"), line);
        else
            sendMessage(TOOLS, QStringLiteral("JobHandler::handleTsMuxeROutput() ignoring"), line);
    }
};

// mkvmerge and mkvextract: "Progress: 42%", ended by a carriage return.
class MkvToolNixParser : public SingleChannelParser
{
public:
    MkvToolNixParser(Tool tool, ToolOutputState &state, QObject *parent)
        : SingleChannelParser(tool, Channel::StandardOutput,
                              crashLabelFor(tool == Tool::MkvMerge ? "mkvmerge" : "mkvextract"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        if (line.startsWith(QLatin1String("Progress: "))) {
            // "Progress: 42%" leaves " 42%" after the colon, and the steps below reduce it to
            // "42". The sign must not stay, because the message forms add their own.
            QString value = line.mid(line.indexOf(QLatin1Char(':')) + 1);
            cutAtMarker(QStringLiteral("%"), value);
            value.remove(QLatin1Char('%'));
            value = value.trimmed();
            const QString message = tool() == Tool::MkvMerge ? ToolOutputParser::tr("%1% processed (mkvmerge)")
                                                             : ToolOutputParser::tr("%1% processed (mkvextract)");
            sendUpdate(value + separator() + message.arg(value));
            return;
        }
        if (tool() == Tool::MkvMerge && line.startsWith(QLatin1String("Error:")))
            sendMessage(LOG, MessageText(line));
    }
};

// Reads standard error and leaves the recognition of progress to parseMP4BoxLine. That function
// rewrites its argument, so the checks that need the whole line come first.
class MP4BoxParser : public SingleChannelParser
{
public:
    MP4BoxParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::MP4Box, Channel::StandardError, crashLabelFor("MP4Box"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &rawLine) override
    {
        QString text = rawLine.trimmed();
        if (text.contains(QLatin1String("Extracting chunk ")) && text.contains(QLatin1String(" - duration")))
            emit chunkReported(text);
        if (text.contains(QLatin1String("Error"))) {
            // With the prefix, so that the job report takes it too.
            report(text);
            return;
        }
        QString label;
        // On a match text is no longer the line but the bare number, used below both as progress
        // and inside the message. An empty label means no match and no update.
        parseMP4BoxLine(text, label);
        if (label.isEmpty())
            return;
        sendUpdate(text + separator() + ToolOutputParser::tr("%1% (MP4Box %2)").arg(text, label));
    }
};

// Takes progress from standard error and logs standard output only while the latest standard error
// line gave none, so the order in which lines of the two channels are fed matters.
class Mp4fpsmodParser : public BothChannelsParser
{
public:
    Mp4fpsmodParser(ToolOutputState &state, QObject *parent)
        : BothChannelsParser(Tool::Mp4fpsmod, crashLabelFor("mp4fpsmod"), state, parent)
    {
    }

protected:
    void parseLine(Channel channel, const QString &rawLine) override
    {
        const QString line = rawLine.trimmed();
        if (channel == Channel::StandardError) {
            m_errorLineSentUpdate = handleChunkLine(line);
            return;
        }
        // Standard output is worth showing only when standard error has no
        // progress to tell.
        if (!m_errorLineSentUpdate && !line.isEmpty())
            sendMessage(LOG, QStringLiteral("mp4fpsmod error"), line);
    }

private:
    // Returns true when the line held a usable "done/total" pair, even if sendUpdate then drops it
    // as a repeat. "Writing chunk 50/200..." gives the fields 50 and 200 and the progress 50 * 100
    // / 200 = 25.
    bool handleChunkLine(const QString &text)
    {
        const QString mark = QStringLiteral("Writing chunk");
        const int position = text.lastIndexOf(mark);
        if (position < 0) {
            sendMessage(JOBS, QStringLiteral("mp4fpsmod output"), text);
            return false;
        }
        QString value = text.mid(position + mark.size() + 1);
        value.remove(QLatin1Char('.'));
        value = value.trimmed();
        const QStringList fields = value.split(QLatin1Char('/'));
        // A missing second field, a total that is no number and a real 0 all end up as 0, so one
        // test protects the division below.
        const double total = fields.size() == 2 ? number(fields.at(1)) : 0.0;
        if (total == 0) {
            sendMessage(JOBS, QStringLiteral("mp4fpsmod output"), value);
            return false;
        }
        const int progress = toIntClamped(number(fields.at(0)) * 100 / total);
        sendUpdate(QString::number(progress) + QStringLiteral("%") + separator()
                   + ToolOutputParser::tr("%1% written,..").arg(progress));
        return true;
    }

    // Overwritten by each standard error line: a single one without progress opens standard output
    // to the log again.
    bool m_errorLineSentUpdate = false;
};

// DGIndex and DGIndexNV share the class but not the rules. Only DGIndex has a crash label; with
// the empty one of DGIndexNV the base class keeps sending lines here after a stop or abort.
class DGIndexParser : public SingleChannelParser
{
public:
    DGIndexParser(Tool tool, ToolOutputState &state, QObject *parent)
        : SingleChannelParser(tool, Channel::StandardOutput,
                              tool == Tool::DGIndex ? crashLabelFor("dgdecode") : QString(), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        if (tool() == Tool::DGIndex) {
            // The tool's own output is the progress.
            sendUpdate(line.trimmed() + separator() + ToolOutputParser::tr("indexing,..."));
            return;
        }
        if (line.startsWith(QLatin1Char('P')))
            return;
        const QString value = line.trimmed();
        sendUpdate(value + separator() + QStringLiteral("building DGDecodeNV index") + QStringLiteral(" - ") + value
                   + QStringLiteral("%"));
    }
};

// "Indexing, please wait... 33%".
class FFMSIndexParser : public SingleChannelParser
{
public:
    FFMSIndexParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::FFMSIndex, Channel::StandardOutput, crashLabelFor("ffindex"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        const QString mark = QStringLiteral("Indexing, please wait...");
        // The last mark counts, so when several reports share a line the newest is read. A line
        // without the mark is still searched for a percent sign.
        const int position = line.lastIndexOf(mark);
        const QString text = position < 0 ? line : line.mid(position);
        const int percent = text.indexOf(QLatin1Char('%'));
        if (percent < 0)
            return;
        const QString message = text.left(percent + 1).trimmed();
        // Takes what follows the last full stop before the percent sign: "Indexing, please wait...
        // 33%" leaves " 33%", which is then cut at the sign.
        QString progress = message.mid(message.lastIndexOf(QLatin1Char('.')) + 1);
        cutAtMarker(QStringLiteral("%"), progress);
        sendUpdate(progress + separator() + message);
    }
};

// Gives no progress: each line it gets goes to the JOBS log, and the empty crash label keeps it so
// after a stop or abort.
class ImgBurnParser : public SingleChannelParser
{
public:
    ImgBurnParser(ToolOutputState &state, QObject *parent)
        : SingleChannelParser(Tool::ImgBurn, Channel::StandardOutput, QString(), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override { sendMessage(JOBS, QStringLiteral("IMGBURN"), line); }
};

class Bdsup2SubParser : public BothChannelsParser
{
public:
    Bdsup2SubParser(ToolOutputState &state, QObject *parent)
        : BothChannelsParser(Tool::Bdsup2Sub, crashLabelFor("bdsup2sup++"), state, parent)
    {
    }

protected:
    void parseLine(Channel, const QString &line) override
    {
        // A line without "Decoding frame " gives an empty tail and leaves at the check below.
        // "Decoding frame 12/48 at offset" yields 12 * 100 / 48 = 25.
        const QString tail = afterLast(line, QStringLiteral("Decoding frame "));
        const int offset = tail.indexOf(QLatin1String(" at offset"));
        if (offset < 0)
            return;
        const QStringList fields = tail.left(offset).trimmed().split(QLatin1Char('/'));
        // Without a total there is nothing to divide by.
        const double total = fields.size() == 2 ? number(fields.at(1)) : 0.0;
        if (total == 0)
            return;
        const int progress = toIntClamped(number(fields.at(0)) * 100 / total);
        sendUpdate(QString::number(progress) + QStringLiteral("%") + separator()
                   + ToolOutputParser::tr("%1% converted,..").arg(progress));
    }
};

} // namespace

// Replaces text by the number before the slash and sets label to the kind of work; both stay
// untouched when no known opening matches. "ISO File Writing: (42/100)" gives "42" and "iso file
// writing". The 42 is taken as a percentage as it stands: the figure after the slash is not used
// to scale it.
void parseMP4BoxLine(QString &text, QString &label)
{
    QString number;
    if (text.startsWith(QLatin1String("Media Export"))) {
        label = QStringLiteral("extracting");
        number = afterFirst(text, QStringLiteral("("));
    } else if (text.startsWith(QLatin1String("Importing ")) || text.startsWith(QLatin1String("ISO File Writing:"))
               || text.startsWith(QLatin1String("TTXT Extract"))) {
        if (text.startsWith(QLatin1String("Importing"))) {
            QString kind = text;
            cutAtMarker(QStringLiteral(":"), kind);
            label = QStringLiteral("importing %1").arg(kind.mid(10).toLower());
        } else if (text.startsWith(QLatin1String("ISO File Writing:"))) {
            label = QStringLiteral("iso file writing");
        } else {
            label = QStringLiteral("creating ttx file");
        }
        // Searches for the last bracket, so that one appearing earlier in the line is not taken
        // for the figures.
        number = afterLast(text, QStringLiteral("("));
    } else {
        return;
    }
    cutAtMarker(QStringLiteral("/"), number);
    text = number;
}

ToolOutputParser *createMuxingToolParser(Tool tool, ToolOutputState &state, QObject *parent)
{
    switch (tool) {
    case Tool::TsMuxeR:
        return new TsMuxeRParser(state, parent);
    case Tool::MkvMerge:
    case Tool::MkvExtract:
        return new MkvToolNixParser(tool, state, parent);
    case Tool::MP4Box:
        return new MP4BoxParser(state, parent);
    case Tool::Mp4fpsmod:
        return new Mp4fpsmodParser(state, parent);
    case Tool::DGIndex:
    case Tool::DGIndexNV:
        return new DGIndexParser(tool, state, parent);
    case Tool::FFMSIndex:
        return new FFMSIndexParser(state, parent);
    case Tool::ImgBurn:
        return new ImgBurnParser(state, parent);
    case Tool::Bdsup2Sub:
        return new Bdsup2SubParser(state, parent);
    default:
        // ToolOutputParser::create asks this family last, so this nullptr becomes its answer for a
        // tool that no family knows.
        return nullptr;
    }
}
