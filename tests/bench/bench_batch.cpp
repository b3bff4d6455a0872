// Times a batch: twenty 5 s 640x360 H.264 clips converted to x264 (CRF 20)
// in mkv in one unattended run of the program (Vidrax -autoAdd addStart with
// every clip, offscreen, closing when its queue is done) against a shell loop
// running the same tools clip after clip. The loop's calls are the program's
// own: a first run of the program (not counted) is watched, and the calls of
// the first clip's job are run for every clip with the clip's name put in,
// piped as the program piped them, writing into folders of their own. The
// sides alternate round by round (their order turning each round); the load
// averages are printed beside each round.
//
//   bench_batch [rounds] [--clips N] [--seconds S] [--parallel J] [--compare <other Vidrax>]
//      (default 5 rounds of 20 clips of 5 s; the program's own parallel job
//      count unless --parallel is given; --compare times a second build of
//      the program as a third side)

#include "BenchProgram.h"

#include <QTemporaryDir>

namespace {

// The number is padded to two digits: 7 gives "clip07", 20 gives "clip20". The fixed width matters
// because the loop's calls are found and rewritten by searching for this text; an unpadded "clip1"
// would also match inside "clip10" to "clip19".
QString clipName(int number)
{
    return QStringLiteral("clip%1").arg(number, 2, 10, QLatin1Char('0'));
}

// One contender in the comparison. Each vector gains one entry per finished round, so equal
// positions belong to the same round. The shell loop fills only wall; its other vectors stay
// empty.
struct Side
{
    Side(QString sideName, QString sideProgram, QString sideConfig)
        : name(std::move(sideName))
        , program(std::move(sideProgram))
        , config(std::move(sideConfig))
    {
    }
    QString name;
    QString program; // empty: the shell loop
    QString config;
    QVector<qint64> wall, firstTool, after;
    // Own wall time divided by the shell loop's in the same round; above 1 means slower than the
    // loop.
    QVector<double> ratios;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString other;
    int clips = 20;
    int seconds = 5;
    int parallel = 0;
    // Takes option and value pairs out of the list and leaves the rest in order. With "3 --clips
    // 10" the "3" is stepped over, the pair is erased, and "3" remains as the round count. An
    // erase leaves i alone, since the next argument has moved into its place.
    for (int i = 0; i + 1 < arguments.size();) {
        const QString option = arguments.at(i);
        const QString value = arguments.at(i + 1);
        if (option == QLatin1String("--compare"))
            other = value;
        else if (option == QLatin1String("--clips"))
            clips = qBound(1, value.toInt(), 99);
        else if (option == QLatin1String("--seconds"))
            seconds = qMax(1, value.toInt());
        else if (option == QLatin1String("--parallel"))
            parallel = qMax(0, value.toInt());
        else {
            ++i;
            continue;
        }
        arguments.erase(arguments.begin() + i, arguments.begin() + i + 2);
    }
    // Must come after the option loop, because only then is the first remaining argument the round
    // count.
    const int rounds = qMax(1, arguments.value(0, QStringLiteral("5")).toInt());
    const QString vidrax = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
    QTextStream out(stdout);

    // Everything the run writes lies under this folder, which is deleted when main returns, also
    // on the early error returns.
    QTemporaryDir work;
    const QDir folder(work.path());
    out << Bench::watchOffMeasuredCores() << "\n";
    out << "making " << clips << " clips of " << seconds << " s 640x360 H.264\n";
    out.flush();
    QStringList inputs;
    for (int clip = 1; clip <= clips; ++clip) {
        inputs << folder.filePath(clipName(clip) + QStringLiteral(".mkv"));
        if (!Bench::runTool(QStringLiteral("ffmpeg"),
                            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                             QStringLiteral("-i"),
                             QStringLiteral("testsrc2=size=640x360:rate=25:duration=%1").arg(seconds),
                             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                             QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                             inputs.last()})) {
            out << "could not make the clips\n";
            return 1;
        }
    }

    const QString config = folder.filePath(QStringLiteral("config"));
    const QString output = folder.filePath(QStringLiteral("output"));
    const QString temp = folder.filePath(QStringLiteral("temp"));
    Bench::writeRunSettings(config, output, temp, parallel);
    const QStringList programArguments =
        QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--")} + inputs;
    // Empties the output folder before a run, so that allResults() cannot be satisfied by files of
    // an earlier one.
    const auto removeResults = [&output] {
        QDir(output).removeRecursively();
        QDir().mkpath(output);
    };
    // A missing file reports size 0, so one test catches both absent and empty results.
    const auto allResults = [&output, clips] {
        for (int clip = 1; clip <= clips; ++clip)
            if (QFileInfo(QDir(output).filePath(clipName(clip) + QStringLiteral(".mkv"))).size() <= 0)
                return false;
        return true;
    };

    // The first start detects the tools and writes their cache; it is not
    // counted. The first clip's job gives the calls of the loop.
    removeResults();
    const Bench::ProgramRound warmUp = Bench::runProgram(vidrax, config, programArguments, {output, temp});
    if (!warmUp.exited || warmUp.exitCode != 0 || !allResults()) {
        out << "warm-up FAILED (exit code " << warmUp.exitCode << ")\n";
        return 1;
    }
    out << "warm-up (tool detection, not counted): " << warmUp.wallMs << " ms\n";
    const QString handOutput = folder.filePath(QStringLiteral("hand-output"));
    const QString handTemp = folder.filePath(QStringLiteral("hand-temp"));
    QVector<Bench::Chain> firstClip;
    for (const Bench::Chain &chain : Bench::jobChains(warmUp.tools, {output, temp})) {
        // A chain counts as the first clip's when at least one of its piped commands names clip01;
        // the other commands of the pipe need not name it.
        bool ofFirst = false;
        for (const QStringList &command : chain.commands)
            ofFirst = ofFirst || command.join(QLatin1Char(' ')).contains(clipName(1));
        if (ofFirst)
            firstClip << Bench::substituted(chain, {{output, handOutput}, {temp, handTemp}});
    }
    if (firstClip.isEmpty()) {
        out << "the first clip's job was not seen\n";
        return 1;
    }
    // One entry per clip, each holding that clip's chains in the order seen. It is built in full
    // before the rounds, so renaming and folder creation stay out of the measured time.
    QVector<QVector<Bench::Chain>> loop;
    out << "the loop's calls for the first clip:\n";
    for (int clip = 1; clip <= clips; ++clip) {
        QVector<Bench::Chain> chains;
        for (const Bench::Chain &chain : qAsConst(firstClip)) {
            // For clip 7 a path ending in clip01.mkv becomes clip07.mkv; for clip 1 the
            // replacement changes nothing.
            chains << Bench::substituted(chain, {{clipName(1), clipName(clip)}});
            QStringList shown;
            for (int i = 0; i < chains.last().commands.size(); ++i) {
                const QStringList &command = chains.last().commands.at(i);
                shown << QStringLiteral("(nice %1) ").arg(chains.last().nices.value(i)) + command.join(QLatin1Char(' '));
                for (const QString &argument : command)
                    if (argument.startsWith(handOutput) || argument.startsWith(handTemp))
                        QDir().mkpath(QFileInfo(argument).absolutePath());
            }
            if (clip == 1)
                out << "  " << shown.join(QStringLiteral(" | ")) << "\n";
        }
        loop << chains;
    }
    out.flush();

    // The shell loop has to stay at index 0: the ratios and the summary take their baseline from
    // there.
    QVector<Side> sides{{QStringLiteral("shell loop"), QString(), QString()},
                        {QStringLiteral("program"), vidrax, config}};
    if (!other.isEmpty()) {
        const QString otherConfig = folder.filePath(QStringLiteral("config-compared"));
        Bench::writeRunSettings(otherConfig, output, temp, parallel);
        // An uncounted start for the second build too, with its own settings folder, so its tool
        // detection does not fall into round 1. Output and temp folders are shared with the first
        // build.
        removeResults();
        Bench::runProgram(other, otherConfig, programArguments);
        sides << Side{QStringLiteral("compared"), other, otherConfig};
    }
    for (int round = 1; round <= rounds; ++round) {
        QStringList line;
        for (int k = 0; k < sides.size(); ++k) {
            // With three sides, odd rounds run 0, 1, 2 and even rounds 2, 1, 0. It is a reference
            // because the times are appended to the stored side.
            Side &side = sides[round % 2 == 1 ? k : sides.size() - 1 - k];
            // Read before the side starts, so it shows the load the side met and not the load it
            // caused.
            const QString loadBefore = Bench::loadAverage();
            if (side.program.isEmpty()) {
                QDir(handOutput).removeRecursively();
                QDir().mkpath(handOutput);
                QElapsedTimer clock;
                clock.start();
                // runChain() stands left of the && below, so later chains still run after a
                // failure; the round is then rejected as a whole.
                bool ok = true;
                for (const QVector<Bench::Chain> &chains : qAsConst(loop))
                    for (const Bench::Chain &chain : chains)
                        ok = Bench::runChain(chain) && ok;
                side.wall << clock.elapsed();
                if (!ok) {
                    out << "round " << round << ": the shell loop FAILED\n";
                    return 1;
                }
                line << QStringLiteral("shell loop %1 ms (load %2)").arg(side.wall.last()).arg(loadBefore);
                continue;
            }
            removeResults();
            const Bench::ProgramRound program = Bench::runProgram(side.program, side.config, programArguments);
            if (!program.exited || program.exitCode != 0 || !allResults()) {
                out << "round " << round << ": " << side.name << " FAILED (exit code " << program.exitCode << ")\n";
                return 1;
            }
            side.wall << program.wallMs;
            side.firstTool << program.firstToolMs;
            side.after << program.afterLastMs;
            const int jobChains = Bench::jobChains(program.tools, {output, temp}).size();
            line << QStringLiteral("%1 %2 ms (load %3; first tool at %4 ms, after the last %5 ms; %6 tools, %7 "
                                   "chains of the jobs seen)")
                        .arg(side.name)
                        .arg(program.wallMs)
                        .arg(loadBefore)
                        .arg(program.firstToolMs)
                        .arg(program.afterLastMs)
                        .arg(program.tools.size())
                        .arg(jobChains);
        }
        // Waits until every side has run: in even rounds the shell loop comes last, and an earlier
        // division would use its time from the round before.
        for (int k = 1; k < sides.size(); ++k)
            sides[k].ratios << double(sides[k].wall.last()) / double(sides[0].wall.last());
        out << "round " << round << ":\n  " << line.join(QStringLiteral("\n  ")) << "\n";
        out.flush();
    }
    const qint64 hand = Bench::median(sides[0].wall);
    out << QStringLiteral("median of %1 rounds, %2 clips of %3 s, parallel jobs %4 (load now %5): shell loop %6 ms\n")
               .arg(rounds)
               .arg(clips)
               .arg(seconds)
               .arg(parallel > 0 ? QString::number(parallel) : QStringLiteral("the program's default"))
               .arg(Bench::loadAverage())
               .arg(hand);
    for (int k = 1; k < sides.size(); ++k) {
        const Side &side = sides.at(k);
        // The two ratios can differ. Loop times 100, 200, 300 against 120, 260, 330 give medians
        // 200 and 260, ratio 1.300, while the rounds' ratios 1.2, 1.3, 1.1 have the median 1.200.
        // The goal is only printed; missing it does not change the exit code.
        out << QStringLiteral("  %1: %2 ms, ratio %3 (median of the rounds' ratios %4; goal <= 1.30); first tool at "
                              "%5 ms, after the last %6 ms\n")
                   .arg(side.name)
                   .arg(Bench::median(side.wall))
                   .arg(double(Bench::median(side.wall)) / double(qMax<qint64>(1, hand)), 0, 'f', 3)
                   .arg(Bench::median(side.ratios), 0, 'f', 3)
                   .arg(Bench::median(side.firstTool))
                   .arg(Bench::median(side.after));
    }
    return 0;
}
