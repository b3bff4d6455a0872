/*
 * Carries console output from raw reads to a subclass's parseLine and carries the results back out
 * as signals. addOutput and addText cut text into lines with the reader of its channel, addLines
 * takes lines already cut, and all of them end in handleLine, which filters before it calls
 * parseLine. The subclass answers through sendUpdate or its wrappers, or through the report
 * methods. finish has to be called once the process has ended, or a last line without a line end
 * is not parsed.
 */
#include "jobs/parsers/ToolOutputParser.h"

#include "core/messaging/Messaging.h"
#include "core/helpers/CheckedNumbers.h"
#include "jobs/parsers/ToolParserFamilies.h"

#include <cmath>

ToolOutputParser *ToolOutputParser::create(Tool tool, ToolOutputState &state, QObject *parent)
{
    if (ToolOutputParser *parser = createVideoToolParser(tool, state, parent))
        return parser;
    if (ToolOutputParser *parser = createAudioToolParser(tool, state, parent))
        return parser;
    return createMuxingToolParser(tool, state, parent);
}

ToolOutputParser::ToolOutputParser(Tool tool, ToolOutputState &state, QObject *parent)
    : QObject(parent), m_state(state), m_tool(tool)
{
}

ToolOutputParser::~ToolOutputParser() = default;

bool ToolOutputParser::readsChannel(Channel) const
{
    return true;
}

// Each channel has its own reader, so half a line from one is never joined to text from the other.
ToolOutputReader &ToolOutputParser::reader(Channel channel)
{
    return channel == Channel::StandardOutput ? m_outputReader : m_errorReader;
}

void ToolOutputParser::addOutput(Channel channel, const QByteArray &bytes)
{
    if (!readsChannel(channel) || bytes.isEmpty())
        return;
    addLines(channel, reader(channel).add(bytes));
}

void ToolOutputParser::addText(Channel channel, const QString &text)
{
    if (!readsChannel(channel) || text.isEmpty())
        return;
    addLines(channel, reader(channel).cutLines(text));
}

void ToolOutputParser::addLines(Channel channel, const QStringList &lines)
{
    if (!readsChannel(channel))
        return;
    for (const QString &line : lines)
        handleLine(channel, line);
}

void ToolOutputParser::finish()
{
    // Standard output first, as the tools' channels are read everywhere.
    for (Channel channel : {Channel::StandardOutput, Channel::StandardError}) {
        if (readsChannel(channel))
            addLines(channel, reader(channel).finish());
    }
}

// The shared m_state is left alone. Clearing m_lastUpdate lets a new run signal a text equal to
// the last one of the run before.
void ToolOutputParser::reset()
{
    m_outputReader.reset();
    m_errorReader.reset();
    m_lastUpdate.clear();
}

void ToolOutputParser::handleLine(Channel channel, const QString &line)
{
    // The order counts: silenced output leaves no trace, an overlong line is logged by its length
    // only, and after that the stop and abort flags send lines to the log. With an empty crash
    // label parsing goes on in spite of the flags.
    if (ignoresOutput())
        return;
    // No tool prints progress or a message this long: such a line is garbage
    // (or hostile), and reading it would only cost time.
    if (line.size() > maxLineLength) {
        sendMessage(JOBS, QStringLiteral("Ignored an overlong line, characters"), int(line.size()));
        return;
    }
    if (m_state.stopped || m_state.aborted) {
        const QString label = crashLabel();
        if (!label.isEmpty()) {
            sendMessage(JOBS, label, line);
            return;
        }
    }
    parseLine(channel, line);
}

void ToolOutputParser::sendUpdate(const QString &progressText)
{
    // The progress before the separator drives the bar and the queue's row:
    // only a percentage from 0 to 100 counts, whatever the tool printed.
    const int separatorAt = progressText.indexOf(ToolParsing::separator());
    const QString progress = separatorAt < 0 ? progressText : progressText.left(separatorAt);
    if (!readPercent(progress)) {
        sendMessage(JOBS, QStringLiteral("Ignored progress"), progress);
        return;
    }
    if (progressText == m_lastUpdate)
        return;
    // Stored before the signal, so a directly connected slot that calls lastUpdate() already sees
    // this text. Refused progress does not get this far and leaves the last update as it was.
    m_lastUpdate = progressText;
    emit update(progressText);
}

void ToolOutputParser::sendPercent(int percent, const QString &form)
{
    sendUpdate(QString::number(percent) + QStringLiteral(" ### ") + form.arg(percent));
}

void ToolOutputParser::sendPercentOfTime(double seconds, const QString &form)
{
    int percent = 0;
    // Negative percentages vanish here without a log entry; those above 100 go on to sendUpdate,
    // which logs and drops them.
    if (ToolParsing::percentOfTime(seconds, m_state.currentLength, percent) && percent >= 0)
        sendPercent(percent, form);
}

void ToolOutputParser::report(const QString &line)
{
    sendMessage(LOG | REPORT, MessageText(QStringLiteral("%1%2")).arg(m_state.reportPrefix, line));
}

void ToolOutputParser::reportOnly(const QString &line)
{
    sendMessage(REPORT, MessageText(QStringLiteral("%1%2")).arg(m_state.reportPrefix, line));
}

namespace ToolParsing {

double number(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

bool percentOfFrames(double done, double total, int &percent)
{
    if (total == 0)
        return false;
    // The integer division drops the hundredths: 37 of 300 gives 1233 and then 12. When total is
    // 0, percent keeps the caller's value.
    percent = toIntClamped(done / total * 10000) / 100;
    return true;
}

bool percentOfTime(double seconds, double length, int &percent)
{
    if (length == 0)
        return false;
    percent = toIntClamped(seconds * 100 / length);
    return true;
}

QString before(const QString &text, const QString &marker)
{
    const int position = text.indexOf(marker);
    return position < 0 ? text : text.left(position);
}

QString afterFirst(const QString &text, const QString &marker)
{
    const int position = text.indexOf(marker);
    return position < 0 ? QString() : text.mid(position + marker.size());
}

QString afterLast(const QString &text, const QString &marker)
{
    const int position = text.lastIndexOf(marker);
    return position < 0 ? QString() : text.mid(position + marker.size());
}

} // namespace ToolParsing
