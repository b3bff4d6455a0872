#pragma once

#include "jobs/parsers/ToolOutputParser.h"

#include <QString>

// Each family makes the parsers of its tools and returns nullptr for others.
ToolOutputParser *createVideoToolParser(ToolOutputParser::Tool tool, ToolOutputState &state, QObject *parent);
ToolOutputParser *createAudioToolParser(ToolOutputParser::Tool tool, ToolOutputState &state, QObject *parent);
ToolOutputParser *createMuxingToolParser(ToolOutputParser::Tool tool, ToolOutputState &state, QObject *parent);

// Number rules the parsers share. Tool output is untrusted: a text that is
// no number reads as 0, and a percentage whose divisor is 0 (no length or
// frame count known yet) has no value, so nothing is shown for it.
namespace ToolParsing {

double number(const QString &text);
// int(done / total × 10000) / 100; false when total is 0.
bool percentOfFrames(double done, double total, int &percent);
// int(seconds × 100 / length); false when length is 0.
bool percentOfTime(double seconds, double length, int &percent);
// The text before the first marker; the whole text when there is none.
QString before(const QString &text, const QString &marker);
// The text after the first (or last) marker; empty when there is none.
QString afterFirst(const QString &text, const QString &marker);
QString afterLast(const QString &text, const QString &marker);

} // namespace ToolParsing

namespace ToolParsing {

using Tool = ToolOutputParser::Tool;
using Channel = ToolOutputParser::Channel;

// Between the progress and the message of an update.
inline QString separator() { return QStringLiteral(" ### "); }

// A parser that reads one channel only.
class SingleChannelParser : public ToolOutputParser
{
public:
    SingleChannelParser(Tool tool, Channel channel, const QString &crashLabel, ToolOutputState &state,
                        QObject *parent)
        : ToolOutputParser(tool, state, parent), m_channel(channel), m_crashLabel(crashLabel)
    {
    }
    bool readsChannel(Channel channel) const override { return channel == m_channel; }

protected:
    QString crashLabel() const override { return m_crashLabel; }

private:
    Channel m_channel;
    QString m_crashLabel;
};

// A parser that reads standard output and standard error alike.
class BothChannelsParser : public ToolOutputParser
{
public:
    BothChannelsParser(Tool tool, const QString &crashLabel, ToolOutputState &state, QObject *parent)
        : ToolOutputParser(tool, state, parent), m_crashLabel(crashLabel)
    {
    }

protected:
    QString crashLabel() const override { return m_crashLabel; }

private:
    QString m_crashLabel;
};

inline QString crashLabelFor(const char *tool)
{
    return QStringLiteral("received after crash/abort (%1)").arg(QLatin1String(tool));
}

} // namespace ToolParsing
