/*
 * Both print functions go through write(), which flushes the line to its stream before a recorder
 * sees it.
 */
#include "ViewerOutput.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace ViewerOutput {
namespace {

Recorder &recorder()
{
    // Built on first use, so even static initialisers can print.
    static Recorder instance;
    return instance;
}

void write(Channel channel, const QString &text)
{
    FILE *stream = channel == Channel::Out ? stdout : stderr;
    const QByteArray line = text.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stream);
    std::fflush(stream);
    // Calling an empty std::function would throw; a set recorder gets the text without the line
    // feed.
    if (recorder())
        recorder()(channel, text);
}

} // namespace

void printLine(const QString &text)
{
    write(Channel::Out, text);
}

void printError(const QString &text)
{
    write(Channel::Error, text);
}

void setRecorder(Recorder newRecorder)
{
    recorder() = std::move(newRecorder);
}

} // namespace ViewerOutput
