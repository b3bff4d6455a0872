// Times the readers of outside text on hostile and on ordinary input, at a
// size and at ten times that size: the progress parsers (one long tsMuxeR
// line, many progress lines of each family) and the ASS reader (many styles,
// a line of many override blocks). Linear work costs about ten times as much
// for ten times the input; the program prints the ratio of the medians.
//
//   bench_parsers [rounds]      (default 7 rounds)

#include "BenchSupport.h"

#include "jobs/parsers/ToolOutputParser.h"
#include "subtitles/AssToTtxt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

#include <functional>
#include <memory>

namespace {

using Tool = ToolOutputParser::Tool;
using Channel = ToolOutputParser::Channel;

// Milliseconds (fractions kept) of one run of work.
double timeMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

// Feeds the lines to a fresh parser of the tool, as the tool process hands
// them out.
void parseLines(Tool tool, const QStringList &lines, Channel channel)
{
    ToolOutputState state;
    state.currentFrameCount = 100000;
    state.currentLength = 3600;
    std::unique_ptr<ToolOutputParser> parser(ToolOutputParser::create(tool, state));
    int updates = 0;
    QObject::connect(parser.get(), &ToolOutputParser::update, [&updates](const QString &) { ++updates; });
    parser->addLines(channel, lines);
    parser->finish();
}

QStringList progressLines(int count, const std::function<QString(int)> &line)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << line(i);
    return lines;
}

QString assWithStyles(int styles)
{
    QString text = QStringLiteral("[Script Info]\nScriptType: v4.00+\nPlayResY: 288\n\n[V4+ Styles]\n"
                                  "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
                                  "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
                                  "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n");
    for (int i = 0; i < styles; ++i)
        text += QStringLiteral("Style: S%1,Arial,20,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,"
                               "2,0,2,10,10,10,1\n")
                    .arg(i);
    text += QStringLiteral("\n[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, "
                           "Text\nDialogue: 0,0:00:01.00,0:00:02.00,S0,,0,0,0,,Hello\n");
    return text;
}

QString assWithBlocks(int blocks)
{
    return QStringLiteral("[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Name, "
                          "MarginL, MarginR, MarginV, Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.00,Default,,0,0,0,,")
           + QStringLiteral("{\\i1}x").repeated(blocks) + QLatin1Char('\n');
}

void convertAss(const QString &content)
{
    AssToTtxt converter(nullptr, QString());
    QString error;
    converter.ttxtText(content, 720, 576, false, &error);
}

struct Case
{
    QString name;
    int size; // the smaller input; the larger is ten times as much
    QString unit;
    std::function<std::function<void()>(int)> make; // prepares the input, returns the measured work
};

QString loadText()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;
    QTextStream out(stdout);

    const auto linesOf = [](Tool tool, Channel channel, std::function<QString(int)> line) {
        return [tool, channel, line](int count) {
            const QStringList lines = progressLines(count, line);
            return std::function<void()>([tool, channel, lines] { parseLines(tool, lines, channel); });
        };
    };
    const Channel out1 = Channel::StandardOutput;
    const Channel err = Channel::StandardError;
    const QVector<Case> cases = {
        // 500 such lines, so that the time is measurable; the line length
        // is what grows (both sizes stay below the parsers' line limit).
        {QStringLiteral("tsMuxeR, 500 lines of \"10\", blanks, \"0.0% complete\""), 6000, QStringLiteral("chars"),
         [](int size) {
             const QString line = QStringLiteral("10") + QString(size, QLatin1Char(' ')) + QStringLiteral("0.0% complete");
             QStringList lines;
             for (int i = 0; i < 500; ++i)
                 lines << line;
             return std::function<void()>([lines] { parseLines(Tool::TsMuxeR, lines, Channel::StandardOutput); });
         }},
        {QStringLiteral("tsMuxeR progress lines"), 20000, QStringLiteral("lines"),
         linesOf(Tool::TsMuxeR, out1, [](int i) { return QStringLiteral("Mux %1.0% complete").arg(i % 100); })},
        {QStringLiteral("mkvmerge progress lines"), 20000, QStringLiteral("lines"),
         linesOf(Tool::MkvMerge, out1, [](int i) { return QStringLiteral("Progress: %1%").arg(i % 101); })},
        {QStringLiteral("x264 progress lines"), 20000, QStringLiteral("lines"),
         linesOf(Tool::X264, err,
                 [](int i) {
                     return QStringLiteral("[%1.%2%] %3/100000 frames, 23.45 fps, 1234.56 kb/s, eta 0:01:23")
                         .arg(i % 100)
                         .arg(i % 10)
                         .arg(i);
                 })},
        {QStringLiteral("x265 progress lines"), 20000, QStringLiteral("lines"),
         linesOf(Tool::X265, err,
                 [](int i) {
                     return QStringLiteral("[%1.%2%] %3/100000 frames, 12.34 fps, 1234.56 kb/s, eta 0:00:21")
                         .arg(i % 100)
                         .arg(i % 10)
                         .arg(i);
                 })},
        {QStringLiteral("ffmpeg progress lines"), 20000, QStringLiteral("lines"),
         linesOf(Tool::FFmpeg, err,
                 [](int i) {
                     return QStringLiteral("frame=%1 fps=25 q=28.0 size=256kB time=00:%2:%3.00 bitrate=69.9kbits/s")
                         .arg(i)
                         .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0'));
                 })},
        {QStringLiteral("ASS reader, styles"), 2000, QStringLiteral("styles"),
         [](int styles) {
             const QString content = assWithStyles(styles);
             return std::function<void()>([content] { convertAss(content); });
         }},
        {QStringLiteral("ASS reader, override blocks on one line"), 10000, QStringLiteral("blocks"),
         [](int blocks) {
             const QString content = assWithBlocks(blocks);
             return std::function<void()>([content] { convertAss(content); });
         }},
    };

    out << "bench_parsers: " << rounds << " rounds, medians in ms; load before: " << loadText() << "\n";
    out << QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
               .arg(QStringLiteral("case"), -58)
               .arg(QStringLiteral("n"), 12)
               .arg(QStringLiteral("t(n)"), 10)
               .arg(QStringLiteral("t(10n)"), 10)
               .arg(QStringLiteral("ratio"));
    out.flush();
    for (const Case &entry : cases) {
        const std::function<void()> small = entry.make(entry.size);
        const std::function<void()> large = entry.make(entry.size * 10);
        small(); // warm-up
        QVector<double> smallTimes;
        QVector<double> largeTimes;
        for (int round = 0; round < rounds; ++round) {
            smallTimes << timeMs(small);
            largeTimes << timeMs(large);
        }
        const double a = Bench::median(smallTimes);
        const double b = Bench::median(largeTimes);
        out << QStringLiteral("%1 | %2 | %3 | %4 | %5\n")
                   .arg(entry.name, -58)
                   .arg(QStringLiteral("%1 %2").arg(entry.size).arg(entry.unit), 12)
                   .arg(a, 10, 'f', 2)
                   .arg(b, 10, 'f', 2)
                   .arg(a > 0 ? b / a : 0, 0, 'f', 2);
        out.flush();
    }
    out << "load after: " << loadText() << "\n";
    return 0;
}
