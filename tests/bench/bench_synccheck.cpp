// Times the sync check of a muxed result against the conversion that made
// it: a 1280x720 (or --size) H.264 clip with AAC sound is converted by the
// whole program (Vidrax -autoAdd addStart, offscreen, x264 CRF 20 into mkv,
// its sound passed on, closing when its queue is done), whose job ends with
// the check; then the check alone (the ResultSyncCheck the job handler runs)
// is run on the same source and result, on the cores the conversion had.
// The check's wall and CPU time are given as a share of the conversion's:
// what it adds to the job, which probes the result for its length anyway
// (the check reads that probe; what the plain probe costs is taken off).
// Rounds alternate the two, so a load change on the machine meets both.
//
//   bench_synccheck [rounds] [seconds] [--size WxH]
//      (default 5 rounds of a 20 s clip)

#include "BenchProgram.h"

#include "jobs/execution/ResultRules.h"
#include "jobs/execution/ResultSyncCheck.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct CheckRound
{
    qint64 wallMs = -1;
    qint64 cpuMs = 0;
    // Of it, the program's own (reading the tools' output, matching).
    qint64 ownCpuMs = 0;
    QString verdict;
};

// The check runs where the conversion ran: its tools (started from this
// thread) and its matching go to the measured cores, not to the one core
// the benchmark watches from.
class OnMeasuredCores
{
public:
    OnMeasuredCores()
    {
        CPU_ZERO(&m_own);
        sched_getaffinity(0, sizeof m_own, &m_own);
        sched_setaffinity(0, sizeof(cpu_set_t), &Bench::measuredCores());
    }
    ~OnMeasuredCores() { sched_setaffinity(0, sizeof m_own, &m_own); }
    OnMeasuredCores(const OnMeasuredCores &) = delete;
    OnMeasuredCores &operator=(const OnMeasuredCores &) = delete;

private:
    cpu_set_t m_own;
};

// What the job's length check spends on the result without a sync check:
// its own plain probe.
CheckRound runPlainProbe(const QString &result)
{
    const OnMeasuredCores cores;
    CheckRound round;
    const qint64 cpuBefore = Bench::childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(QStandardPaths::findExecutable(QStringLiteral("ffprobe")), ResultRules::probeArguments(result));
    probe.waitForFinished(-1);
    probe.readAllStandardOutput();
    round.wallMs = clock.elapsed();
    round.cpuMs = Bench::childrenCpuMs() - cpuBefore;
    return round;
}

// The check as the job runs it: beside the length check, whose probe of
// the result (with the check's arguments) it reads. That probe is counted
// here in full; the caller takes off what the plain probe costs.
CheckRound runCheck(const QString &source, const QString &result, double length)
{
    const OnMeasuredCores cores;
    ResultSyncCheck::Request request;
    // As the job handler gives it: the length its records expect.
    request.expectedLength = length;
    request.ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    request.ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    request.source = source;
    request.result = result;
    request.resultProbedByCaller = true;
    ResultSyncCheck check(request);
    CheckRound round;
    QEventLoop loop;
    QObject::connect(&check, &ResultSyncCheck::finished, &loop, [&round, &loop](const ResultSyncCheck::Report &report) {
        QStringList verdicts;
        if (!report.notChecked.isEmpty())
            verdicts << QStringLiteral("not checked: ") + report.notChecked;
        for (int i = 0; i < report.tracks.size(); ++i)
            verdicts << SyncEstimation::describe(report.tracks.at(i).verdict, i + 1);
        round.verdict = verdicts.join(QStringLiteral("; "));
        loop.quit();
    });
    QProcess probe;
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&probe, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &check,
                     [&probe, &check](int code, QProcess::ExitStatus status) {
                         check.resultProbed(status == QProcess::NormalExit && code == 0, probe.readAllStandardOutput());
                     });
    // Its tools' time and its own (reading their output, matching).
    const qint64 ownBefore = Bench::usageCpuMs(RUSAGE_SELF);
    const qint64 cpuBefore = Bench::childrenCpuMs() + ownBefore;
    QElapsedTimer clock;
    clock.start();
    probe.start(request.ffprobe, check.resultProbeArguments());
    check.start();
    loop.exec();
    round.wallMs = clock.elapsed();
    round.ownCpuMs = Bench::usageCpuMs(RUSAGE_SELF) - ownBefore;
    round.cpuMs = Bench::childrenCpuMs() + Bench::usageCpuMs(RUSAGE_SELF) - cpuBefore;
    return round;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString size = QStringLiteral("1280x720");
    const int sizeAt = arguments.indexOf(QStringLiteral("--size"));
    if (sizeAt >= 0 && sizeAt + 1 < arguments.size()) {
        size = arguments.at(sizeAt + 1);
        arguments.erase(arguments.begin() + sizeAt, arguments.begin() + sizeAt + 2);
    }
    const int rounds = qMax(1, arguments.value(0, QStringLiteral("5")).toInt());
    const int seconds = qMax(1, arguments.value(1, QStringLiteral("20")).toInt());
    const QString vidrax = Bench::programPath();
    QTextStream out(stdout);

    QTemporaryDir work;
    const QDir folder(work.path());
    const QString input = folder.filePath(QStringLiteral("clip.mkv"));
    out << Bench::watchOffMeasuredCores() << "\n";
    // Sound that starts and stops at irregular times, as speech does.
    const QString sound = QStringLiteral("aevalsrc='0.5*sin(2*PI*700*t)*gt(sin(2*PI*1.3*t)+sin(2*PI*2.9*t)+"
                                         "sin(2*PI*0.53*t),0.7)':s=48000:d=%1")
                              .arg(seconds);
    if (!Bench::makeClip(out, input, size, seconds, sound))
        return 1;
    const QString config = folder.filePath(QStringLiteral("config"));
    const QString output = folder.filePath(QStringLiteral("output"));
    const QString temp = folder.filePath(QStringLiteral("temp"));
    Bench::writeRunSettings(config, output, temp);
    // The sound goes into the result, as a user's conversion takes it.
    Bench::writeFile(config + QStringLiteral("/Vidrax/MainTabModelDefaults.xml"),
                     "<VidraxModel name=\"MainTabModel\" version=\"140212\">\n"
                     " <VidraxData name=\"generateOutputName\" value=\"true\"/>\n"
                     " <VidraxData name=\"audioHandling\" value=\"auto add (all)\"/>\n"
                     "</VidraxModel>\n");
    const QString result = QDir(output).filePath(QStringLiteral("clip.mkv"));
    const QStringList programArguments{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"),
                                       input};
    QFile::remove(result);
    const Bench::ProgramRound warmUp = Bench::runProgram(vidrax, config, programArguments, {output, temp});
    const bool warmOk = warmUp.exited && warmUp.exitCode == 0 && QFileInfo(result).size() > 0;
    out << "warm-up (tool detection, not counted): " << warmUp.wallMs << " ms, " << (warmOk ? "ok" : "FAILED") << "\n";
    if (!warmOk)
        return 1;

    QVector<qint64> conversionWall, conversionCpu, checkWall, checkCpu;
    QVector<double> wallShares, cpuShares;
    for (int round = 1; round <= rounds; ++round) {
        const QString loadBefore = Bench::loadAverage();
        CheckRound check;
        Bench::ProgramRound program;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (round % 2 == 1)) {
                QFile::remove(result);
                program = Bench::runProgram(vidrax, config, programArguments);
                if (!program.exited || program.exitCode != 0 || QFileInfo(result).size() <= 0) {
                    out << "round " << round << ": the conversion FAILED\n";
                    return 1;
                }
            } else {
                // On the result of the last conversion (the warm-up's in the first round).
                const CheckRound plain = runPlainProbe(result);
                check = runCheck(input, result, seconds);
                check.wallMs -= plain.wallMs;
                check.cpuMs -= plain.cpuMs;
            }
        }
        conversionWall << program.wallMs;
        conversionCpu << program.toolsCpuMs + program.processCpuMs;
        checkWall << check.wallMs;
        checkCpu << check.cpuMs;
        wallShares << 100.0 * double(check.wallMs) / double(qMax<qint64>(1, program.wallMs));
        cpuShares << 100.0 * double(check.cpuMs) / double(qMax<qint64>(1, program.toolsCpuMs + program.processCpuMs));
        out << QStringLiteral("round %1 (load %2): conversion %3 ms (CPU %4 ms), check %5 ms (CPU %6 ms, %7 ms of "
                              "it in the program) = %8 % of the wall time, %9 % of the CPU time; %10\n")
                   .arg(round)
                   .arg(loadBefore)
                   .arg(program.wallMs)
                   .arg(program.toolsCpuMs + program.processCpuMs)
                   .arg(check.wallMs)
                   .arg(check.cpuMs)
                   .arg(check.ownCpuMs)
                   .arg(wallShares.last(), 0, 'f', 2)
                   .arg(cpuShares.last(), 0, 'f', 2)
                   .arg(check.verdict);
        out.flush();
    }
    out << QStringLiteral("median of %1 rounds: conversion %2 ms (CPU %3 ms), the sync check %4 ms (CPU %5 ms): %6 % "
                          "of the conversion's wall time, %7 % of its CPU time (goal: under 5 %)\n")
               .arg(rounds)
               .arg(Bench::median(conversionWall))
               .arg(Bench::median(conversionCpu))
               .arg(Bench::median(checkWall))
               .arg(Bench::median(checkCpu))
               .arg(Bench::median(wallShares), 0, 'f', 2)
               .arg(Bench::median(cpuShares), 0, 'f', 2);
    return 0;
}
