#include "app/startup/StartupOutput.h"

#include "core/messaging/MessageConsumers.h"

#include <QTime>

#include <cstdio>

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
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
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
