#include "core/messaging/ConsoleOutput.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

struct Console
{
    bool terminal = ::isatty(STDOUT_FILENO) == 1;
    QString progress; // the progress line on the terminal, as shown
};

Console &console()
{
    static Console state;
    return state;
}

void write(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int terminalWidth()
{
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

// Carriage return, the text, then "erase to the end of the line": what a
// longer earlier text left behind goes.
QByteArray inPlace(const QString &text)
{
    return "\r" + text.toLocal8Bit() + "\x1b[K";
}

} // namespace

namespace ConsoleOutput {

void writeLine(const QString &text)
{
    Console &state = console();
    QByteArray bytes;
    if (!state.progress.isEmpty())
        bytes = inPlace(QString());
    // Line ends as this system writes them: a carriage return in a log file
    // is noise (and on a terminal it is what progress drawn in place uses).
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    bytes += lines.toLocal8Bit() + '\n';
    if (!state.progress.isEmpty())
        bytes += inPlace(state.progress);
    write(bytes);
}

void showProgress(const QString &text)
{
    Console &state = console();
    if (!state.terminal)
        return;
    // One line: the last column stays free, so the cursor never wraps.
    QString line = text.simplified();
    const int width = terminalWidth() - 1;
    if (line.size() > width)
        line = line.left(qMax(0, width - 3)) + QStringLiteral("...");
    if (line == state.progress)
        return;
    state.progress = line;
    write(inPlace(line));
}

bool isTerminal()
{
    return console().terminal;
}

void recheckTerminal()
{
    Console &state = console();
    state.terminal = ::isatty(STDOUT_FILENO) == 1;
    state.progress.clear();
}

} // namespace ConsoleOutput
