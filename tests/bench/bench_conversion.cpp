// Times the main job: a 1280x720 (or --size) H.264 clip converted to x264 (CRF 20)
// in mkv by the whole program (Vidrax -autoAdd addStart,
// offscreen, closing when its queue is done) against the same tools run by
// hand. The calls by hand are the program's own: a first run of the program
// (not counted) is watched, and the tools of its job are run again with the
// same arguments, piped as the program piped them, writing into folders of
// their own. The sides alternate round by round (their order turning each
// round), so a load change on the machine meets all of them; the load
// averages are printed beside each round.
//
// For each program round it also reads, from /proc while the program runs,
// the CPU time of its GUI thread, of the whole process and of its tools
// (the children it waited for), and when each tool ran, so the time that is
// not the tools' own shows where it goes: before the first tool (start-up,
// analysis, job creation), between tools, after the last one (closing).
// That reading runs on a core outside the measured ones where the machine
// has one: on the measured cores it would slow the program's side only.
//
//   bench_conversion [rounds] [seconds] [--size WxH] [--compare <other Vidrax>] [--load <busy loops>]
//      (default 5 rounds of a 20 s clip; --compare times a second build of
//      the program as a third side, --load runs busy loops beside every side)

#include "BenchProgram.h"

#include <QTemporaryDir>

#include <optional>

namespace {

struct HandRound
{
    qint64 wallMs = -1;
    qint64 cpuMs = 0;
    QVector<qint64> chainMs; // each chain's own wall time, in order
    bool ok = false;
};

HandRound runByHand(const QVector<Bench::Chain> &chains, const QString &result)
{
    QFile::remove(result);
    HandRound round;
    const qint64 cpuBefore = Bench::childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    for (const Bench::Chain &chain : chains) {
        const qint64 start = clock.elapsed();
        ok = Bench::runChain(chain) && ok;
        round.chainMs << clock.elapsed() - start;
    }
    round.wallMs = clock.elapsed();
    round.cpuMs = Bench::childrenCpuMs() - cpuBefore;
    round.ok = ok && QFileInfo(result).size() > 0;
    return round;
}

struct Side
{
    Side(QString sideName, QString sideProgram)
        : name(std::move(sideName))
        , program(std::move(sideProgram))
    {
    }
    QString name;
    QString program; // empty: the tools by hand
    QVector<qint64> wall, guiCpu, guiEncoding, toolsCpu, processCpu, firstTool, between, after;
    QVector<double> ratios, guiShares, steadyShares;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString other;
    int loadLoops = 0;
    QString size = QStringLiteral("1280x720");
    for (int i = 0; i + 1 < arguments.size();) {
        if (arguments.at(i) == QLatin1String("--compare"))
            other = arguments.at(i + 1);
        else if (arguments.at(i) == QLatin1String("--load"))
            loadLoops = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QLatin1String("--size"))
            size = arguments.at(i + 1);
        else {
            ++i;
            continue;
        }
        arguments.erase(arguments.begin() + i, arguments.begin() + i + 2);
    }
    const int rounds = qMax(1, arguments.value(0, QStringLiteral("5")).toInt());
    const int seconds = qMax(1, arguments.value(1, QStringLiteral("20")).toInt());
    const QString vidrax = Bench::programPath();
    QTextStream out(stdout);

    QTemporaryDir work;
    const QDir folder(work.path());
    const QString input = folder.filePath(QStringLiteral("clip.mkv"));
    out << Bench::watchOffMeasuredCores() << "\n";
    if (!Bench::makeClip(out, input, size, seconds))
        return 1;

    const QString config = folder.filePath(QStringLiteral("config"));
    const QString output = folder.filePath(QStringLiteral("output"));
    const QString temp = folder.filePath(QStringLiteral("temp"));
    Bench::writeRunSettings(config, output, temp);
    const QString result = QDir(output).filePath(QStringLiteral("clip.mkv"));
    const QStringList programArguments{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"),
                                       input};

    // The first start detects the tools and writes their cache; it is not
    // counted. Its job's calls are the ones run by hand.
    QFile::remove(result);
    const Bench::ProgramRound warmUp = Bench::runProgram(vidrax, config, programArguments, {output, temp});
    const bool warmOk = warmUp.exited && warmUp.exitCode == 0 && QFileInfo(result).size() > 0;
    out << "warm-up (tool detection, not counted): " << warmUp.wallMs << " ms, " << (warmOk ? "ok" : "FAILED")
        << "; tools: " << Bench::toolTimeline(warmUp) << "\n";
    if (!warmOk)
        return 1;
    const QString handOutput = folder.filePath(QStringLiteral("hand-output"));
    const QString handTemp = folder.filePath(QStringLiteral("hand-temp"));
    QVector<Bench::Chain> handChains;
    out << "the job's calls, run by hand in folders of their own:\n";
    for (const Bench::Chain &chain : Bench::jobChains(warmUp.tools, {output, temp})) {
        handChains << Bench::substituted(chain, {{output, handOutput}, {temp, handTemp}});
        QStringList shown;
        for (int i = 0; i < handChains.last().commands.size(); ++i) {
            const QStringList &command = handChains.last().commands.at(i);
            shown << QStringLiteral("(nice %1) ").arg(handChains.last().nices.value(i)) + command.join(QLatin1Char(' '));
            for (const QString &argument : command)
                if (argument.startsWith(handOutput) || argument.startsWith(handTemp))
                    QDir().mkpath(QFileInfo(argument).absolutePath());
        }
        out << "  " << shown.join(QStringLiteral(" | ")) << "\n";
    }
    const QString handResult = QDir(handOutput).filePath(QStringLiteral("clip.mkv"));
    out.flush();
    if (handChains.isEmpty()) {
        out << "the job's calls were not seen\n";
        return 1;
    }

    std::optional<Bench::CpuLoad> load;
    if (loadLoops > 0)
        load.emplace(loadLoops);
    QVector<Side> sides{{QStringLiteral("by hand"), QString()}, {QStringLiteral("program"), vidrax}};
    if (!other.isEmpty())
        sides << Side{QStringLiteral("compared"), other};
    if (!other.isEmpty()) {
        // The compared build detects its tools in a settings folder of its own.
        const QString otherConfig = folder.filePath(QStringLiteral("config-compared"));
        Bench::writeRunSettings(otherConfig, output, temp);
        QFile::remove(result);
        Bench::runProgram(other, otherConfig, programArguments);
    }
    for (int round = 1; round <= rounds; ++round) {
        QStringList line;
        for (int k = 0; k < sides.size(); ++k) {
            Side &side = sides[round % 2 == 1 ? k : sides.size() - 1 - k];
            const QString loadBefore = Bench::loadAverage();
            if (side.program.isEmpty()) {
                const HandRound hand = runByHand(handChains, handResult);
                if (!hand.ok) {
                    out << "round " << round << ": the calls by hand FAILED\n";
                    return 1;
                }
                side.wall << hand.wallMs;
                side.toolsCpu << hand.cpuMs;
                QStringList chainTimes;
                for (qint64 ms : hand.chainMs)
                    chainTimes << QString::number(ms);
                line << QStringLiteral("by hand %1 ms (chains %2 ms; CPU %3 ms, load %4)")
                            .arg(hand.wallMs)
                            .arg(chainTimes.join(QStringLiteral(" + ")))
                            .arg(hand.cpuMs)
                            .arg(loadBefore);
                continue;
            }
            QFile::remove(result);
            const QString configFolder = side.name == QLatin1String("compared")
                                             ? folder.filePath(QStringLiteral("config-compared"))
                                             : config;
            const Bench::ProgramRound program = Bench::runProgram(side.program, configFolder, programArguments);
            if (!program.exited || program.exitCode != 0 || QFileInfo(result).size() <= 0) {
                out << "round " << round << ": " << side.name << " FAILED\n";
                return 1;
            }
            side.wall << program.wallMs;
            side.guiCpu << program.guiThreadCpuMs;
            side.guiEncoding << program.guiCpuWhileEncodingMs;
            side.processCpu << program.processCpuMs;
            side.toolsCpu << program.toolsCpuMs;
            side.firstTool << program.firstToolMs;
            side.between << program.idleBetweenMs;
            side.after << program.afterLastMs;
            side.guiShares << 100.0 * double(program.guiThreadCpuMs) / double(qMax<qint64>(1, program.toolsCpuMs));
            side.steadyShares << program.steadyGuiShare;
            line << QStringLiteral("%1 %2 ms (load %3; GUI thread CPU %4 ms, %5 ms while x264 ran; process CPU %6 ms, "
                                   "tools CPU %7 ms; first tool at %8 ms, idle between tools %9 ms, after the last "
                                   "%10 ms)\n    tools: %11")
                        .arg(side.name)
                        .arg(program.wallMs)
                        .arg(loadBefore)
                        .arg(program.guiThreadCpuMs)
                        .arg(program.guiCpuWhileEncodingMs)
                        .arg(program.processCpuMs)
                        .arg(program.toolsCpuMs)
                        .arg(program.firstToolMs)
                        .arg(program.idleBetweenMs)
                        .arg(program.afterLastMs)
                        .arg(Bench::toolTimeline(program));
        }
        for (int k = 1; k < sides.size(); ++k)
            sides[k].ratios << double(sides[k].wall.last()) / double(sides[0].wall.last());
        out << "round " << round << ":\n  " << line.join(QStringLiteral("\n  ")) << "\n";
        out.flush();
    }
    const qint64 hand = Bench::median(sides[0].wall);
    out << QStringLiteral("median of %1 rounds%2 (load now %3): by hand %4 ms (CPU %5 ms)\n")
               .arg(rounds)
               .arg(loadLoops > 0 ? QStringLiteral(" with %1 busy loops beside").arg(loadLoops) : QString())
               .arg(Bench::loadAverage())
               .arg(hand)
               .arg(Bench::median(sides[0].toolsCpu));
    for (int k = 1; k < sides.size(); ++k) {
        const Side &side = sides.at(k);
        out << QStringLiteral("  %1: %2 ms, ratio %3 (median of the rounds' ratios %4; goal <= 1.10 for 20 s, <= 1.02 "
                              "for 120 s)\n")
                   .arg(side.name)
                   .arg(Bench::median(side.wall))
                   .arg(double(Bench::median(side.wall)) / double(qMax<qint64>(1, hand)), 0, 'f', 3)
                   .arg(Bench::median(side.ratios), 0, 'f', 3);
        out << QStringLiteral("    CPU: tools %1 ms, process %2 ms, GUI thread %3 ms = %4 % of the tools' (%5 ms while "
                              "x264 ran; while the encode is under way %6 % of the running tools')\n")
                   .arg(Bench::median(side.toolsCpu))
                   .arg(Bench::median(side.processCpu))
                   .arg(Bench::median(side.guiCpu))
                   .arg(Bench::median(side.guiShares), 0, 'f', 3)
                   .arg(Bench::median(side.guiEncoding))
                   .arg(Bench::median(side.steadyShares), 0, 'f', 3);
        out << QStringLiteral("    time outside the tools: before the first %1 ms, between them %2 ms, after the last "
                              "%3 ms\n")
                   .arg(Bench::median(side.firstTool))
                   .arg(Bench::median(side.between))
                   .arg(Bench::median(side.after));
    }
    return 0;
}
