#include "app/startup/StartupOutput.h"

#include "core/messaging/ConsoleOutput.h"
#include "core/messaging/MessageConsumers.h"

#include <QTime>

namespace {

StartupLineSink &installedSink()
{
    static StartupLineSink sink;
    return sink;
}

void writeLine(const QString &text)
{
    if (installedSink()) {
        installedSink()(text);
        return;
    }
    // The console's own lines: a progress line standing on a terminal gives
    // way to it, and line ends are written as everywhere else.
    ConsoleOutput::writeLine(text);
}

} // namespace

void printDirectLine(const QString &text)
{
    if (installedSink() || ConsoleConsumer::tracesShown())
        writeLine(text);
}

void printStartupLine(const QString &text)
{
    printDirectLine(QLatin1Char(' ') + text);
}

void printStartupNotice(const QString &text)
{
    writeLine(QLatin1Char(' ') + text);
}

QString startupTimeText()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

void setStartupLineSink(StartupLineSink sink)
{
    installedSink() = std::move(sink);
}
