// Times the check of a muxed result against the conversion that made it, on
// the jobs where its share is largest beside the encode: each case is
// converted by the whole program (Vidrax -autoAdd addStart, offscreen, into
// mkv, its sound passed on, closing when its queue is done), whose job ends
// with the check; then the check alone (the ResultSyncCheck the job handler
// runs) is run on the same source and result, on the cores the conversion
// had, its source opened first as the program opens it. The check's wall and
// CPU time are given as a share of the conversion's (the probe the job's
// length check runs anyway is taken off, where the job runs one).
// Rounds alternate the two, so a load change on the machine meets both.
//
//   the encode:        a 20 s 1280x720 H.264 clip with AAC, x264 CRF 20
//   a 5 s clip:        5 s 640x360, x264 CRF 20
//   a pass-through:    the 5 s clip with its picture and sound passed on
//   a remux:           the 5 s clip as mp4, everything passed on into mkv
//   a DVD's picture:   5 s 720x576 MPEG-2 with MP2 in a program stream,
//                      x264 CRF 20
//
// With --batch it times a batch instead: 8 clips of 5 s (640x360 H.264 and
// AAC, the sound passed on, x264 CRF 20 into mkv) in one unattended run of
// the program against the tools alone doing the same work clip after clip:
// ffmpeg's decoding piped into x264 with the program's own x264 arguments,
// the sound copied out by ffmpeg, mkvmerge muxing the two. CPU is the whole
// process tree's (getrusage of the waited-for children), beside the wall
// time; the check alone on the 8 results says what of it the check costs.
//
//   bench_synccheck [rounds] [--batch]   (default 3 rounds)

#include "BenchProgram.h"

#include "input/analysers/StreamTimingAnalyser.h"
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

// The check as the job runs it: where the job expects a length, beside the
// length check, whose probe of the result (with the check's arguments) it
// reads, and the plain probe's cost is taken off: the job runs that anyway.
// Where it expects none (length 0), no length check runs, and the check
// probes the result itself.
CheckRound runCheck(const QString &source, const QString &result, double length)
{
    // The source opened as the program opens it, outside the span timed:
    // what its opening listed the check reads instead of probing again.
    {
        StreamTimingAnalyser opening;
        opening.setToolPath(QStringLiteral("ffmpeg"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
        QEventLoop loop;
        QObject::connect(&opening, &Analyser::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        opening.start(source);
        loop.exec();
    }
    const CheckRound plain = length > 0 ? runPlainProbe(result) : CheckRound{0, 0, 0, QString()};
    const OnMeasuredCores cores;
    ResultSyncCheck::Request request;
    // As the job handler gives it: the length its records expect.
    request.expectedLength = length;
    request.ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    request.ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    request.source = source;
    request.result = result;
    request.resultProbedByCaller = length > 0;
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
    const qint64 ownBefore = Bench::usageCpuMs(RUSAGE_SELF);
    const qint64 cpuBefore = Bench::childrenCpuMs() + ownBefore;
    QElapsedTimer clock;
    clock.start();
    if (request.resultProbedByCaller)
        probe.start(request.ffprobe, check.resultProbeArguments());
    check.start();
    loop.exec();
    round.wallMs = clock.elapsed() - plain.wallMs;
    round.ownCpuMs = Bench::usageCpuMs(RUSAGE_SELF) - ownBefore;
    round.cpuMs = Bench::childrenCpuMs() + Bench::usageCpuMs(RUSAGE_SELF) - cpuBefore - plain.cpuMs;
    return round;
}

const QString speech = QStringLiteral("aevalsrc='0.5*sin(2*PI*700*t)*gt(sin(2*PI*1.3*t)+sin(2*PI*2.9*t)+"
                                      "sin(2*PI*0.53*t),0.7)':s=48000:d=%1");

// The run settings with the main tab's handling of picture and sound.
bool writeSettings(const QString &config, const QString &output, const QString &temp, const QString &video)
{
    if (!Bench::writeRunSettings(config, output, temp))
        return false;
    QByteArray main = "<VidraxModel name=\"MainTabModel\" version=\"140212\">\n"
                      " <VidraxData name=\"generateOutputName\" value=\"true\"/>\n"
                      " <VidraxData name=\"audioHandling\" value=\"passthrough all\"/>\n";
    if (!video.isEmpty())
        main += " <VidraxData name=\"videoHandling\" value=\"" + video.toUtf8() + "\"/>\n";
    return Bench::writeFile(config + QStringLiteral("/Vidrax/MainTabModelDefaults.xml"), main + "</VidraxModel>\n");
}

struct Case
{
    QString name;
    QString input;
    QString video; // the main tab's video handling, empty for x264
    // The length the job's records give the check: none (0) where the
    // picture step records none, as ffmpeg copying the picture out of an
    // mp4 does.
    double jobLength = 0;
};

int timeCases(int rounds, QTextStream &out)
{
    const QString vidrax = Bench::programPath();
    QTemporaryDir work;
    const QDir folder(work.path());
    out << Bench::watchOffMeasuredCores() << "\n";
    const QString long720 = folder.filePath(QStringLiteral("encode.mkv"));
    const QString short360 = folder.filePath(QStringLiteral("short.mkv"));
    const QString short360mp4 = folder.filePath(QStringLiteral("remux.mp4"));
    if (!Bench::makeClip(out, long720, QStringLiteral("1280x720"), 20, speech.arg(20))
        || !Bench::makeClip(out, short360, QStringLiteral("640x360"), 5, speech.arg(5))
        || !Bench::runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                      short360, QStringLiteral("-c"), QStringLiteral("copy"), short360mp4}))
        return 1;
    const QString passed = folder.filePath(QStringLiteral("passed.mkv"));
    QFile::copy(short360, passed);
    const QString dvd = folder.filePath(QStringLiteral("dvd.mpg"));
    out << "making a 5 s 720x576 MPEG-2 program stream with MP2 sound\n";
    if (!Bench::runTool(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                         QStringLiteral("-i"), QStringLiteral("testsrc2=size=720x576:rate=25:duration=5"),
                         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), speech.arg(5),
                         QStringLiteral("-c:v"), QStringLiteral("mpeg2video"), QStringLiteral("-b:v"),
                         QStringLiteral("6M"), QStringLiteral("-bf"), QStringLiteral("2"), QStringLiteral("-c:a"),
                         QStringLiteral("mp2"), QStringLiteral("-f"), QStringLiteral("vob"), dvd}))
        return 1;
    const QVector<Case> cases{{QStringLiteral("the encode (20 s 1280x720)"), long720, QString(), 20},
                              {QStringLiteral("a 5 s clip (640x360)"), short360, QString(), 5},
                              {QStringLiteral("a pass-through (5 s)"), passed, QStringLiteral("passthrough"), 5},
                              {QStringLiteral("a remux (5 s mp4 into mkv)"), short360mp4, QStringLiteral("passthrough"), 0},
                              {QStringLiteral("a DVD's picture (5 s 720x576 MPEG-2)"), dvd, QString(), 5}};
    for (const Case &item : cases) {
        const QString base = QFileInfo(item.input).completeBaseName();
        const QString config = folder.filePath(base + QStringLiteral("-config"));
        const QString output = folder.filePath(base + QStringLiteral("-output"));
        const QString temp = folder.filePath(base + QStringLiteral("-temp"));
        writeSettings(config, output, temp, item.video);
        const QString result = QDir(output).filePath(base + QStringLiteral(".mkv"));
        const QStringList arguments{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), item.input};
        QFile::remove(result);
        const Bench::ProgramRound warmUp = Bench::runProgram(vidrax, config, arguments, {output, temp});
        if (!warmUp.exited || warmUp.exitCode != 0 || QFileInfo(result).size() <= 0) {
            out << item.name << ": the warm-up conversion FAILED\n";
            return 1;
        }
        QVector<qint64> conversionWall, conversionCpu, checkWall, checkCpu, checkOwnCpu;
        QVector<double> wallShares, cpuShares;
        QString verdict;
        for (int round = 1; round <= rounds; ++round) {
            CheckRound check;
            Bench::ProgramRound program;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (round % 2 == 1)) {
                    QFile::remove(result);
                    program = Bench::runProgram(vidrax, config, arguments);
                    if (!program.exited || program.exitCode != 0 || QFileInfo(result).size() <= 0) {
                        out << item.name << ", round " << round << ": the conversion FAILED\n";
                        return 1;
                    }
                } else {
                    check = runCheck(item.input, result, item.jobLength);
                }
            }
            const qint64 cpu = program.toolsCpuMs + program.processCpuMs;
            conversionWall << program.wallMs;
            conversionCpu << cpu;
            checkWall << check.wallMs;
            checkCpu << check.cpuMs;
            checkOwnCpu << check.ownCpuMs;
            wallShares << 100.0 * double(check.wallMs) / double(qMax<qint64>(1, program.wallMs));
            cpuShares << 100.0 * double(check.cpuMs) / double(qMax<qint64>(1, cpu));
            verdict = check.verdict;
        }
        out << QStringLiteral("%1: median of %2 rounds: conversion %3 ms (CPU %4 ms), the check %5 ms (CPU %6 ms, "
                              "%9 ms of it the program's own): %7 % of the conversion's wall time, %8 % of its CPU "
                              "time (load %10); ")
                   .arg(item.name)
                   .arg(rounds)
                   .arg(Bench::median(conversionWall))
                   .arg(Bench::median(conversionCpu))
                   .arg(Bench::median(checkWall))
                   .arg(Bench::median(checkCpu))
                   .arg(Bench::median(wallShares), 0, 'f', 1)
                   .arg(Bench::median(cpuShares), 0, 'f', 1)
                   .arg(Bench::median(checkOwnCpu))
                   .arg(Bench::loadAverage())
            << verdict << "\n";
        out.flush();
    }
    return 0;
}

// The tools alone on one clip, as the program's job uses them.
bool runReference(const QString &clip, const QStringList &x264, const QString &folder, qint64 *wallMs)
{
    const QString name = QFileInfo(clip).completeBaseName();
    const QString video = QDir(folder).filePath(name + QStringLiteral(".264"));
    const QString sound = QDir(folder).filePath(name + QStringLiteral(".mka"));
    QStringList encoder = x264;
    const int output = encoder.indexOf(QStringLiteral("--output"));
    if (output < 0 || output + 1 >= encoder.size())
        return false;
    encoder[output + 1] = video;
    Bench::Chain decode;
    decode.commands << QStringList{QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), QStringLiteral("-v"),
                                   QStringLiteral("error"), QStringLiteral("-i"), clip, QStringLiteral("-an"),
                                   QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
                                   QStringLiteral("yuv420p"), QStringLiteral("-")}
                    << encoder;
    decode.nices << 0 << 0;
    QElapsedTimer clock;
    clock.start();
    const bool ok = Bench::runChain(decode)
                    && Bench::runTool(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                                 QStringLiteral("-y"), QStringLiteral("-i"), clip,
                                                                 QStringLiteral("-map"), QStringLiteral("0:a"),
                                                                 QStringLiteral("-c"), QStringLiteral("copy"), sound})
                    && Bench::runTool(QStringLiteral("mkvmerge"),
                                      {QStringLiteral("-q"), QStringLiteral("-o"),
                                       QDir(folder).filePath(name + QStringLiteral(".mkv")), video, sound});
    *wallMs += clock.elapsed();
    return ok;
}

int timeBatch(int rounds, QTextStream &out)
{
    const QString vidrax = Bench::programPath();
    QTemporaryDir work;
    const QDir folder(work.path());
    out << Bench::watchOffMeasuredCores() << "\n";
    QStringList clips;
    for (int clip = 1; clip <= 8; ++clip) {
        clips << folder.filePath(QStringLiteral("clip%1.mkv").arg(clip, 2, 10, QLatin1Char('0')));
        if (!Bench::makeClip(out, clips.last(), QStringLiteral("640x360"), 5, speech.arg(5)))
            return 1;
    }
    const QString config = folder.filePath(QStringLiteral("config"));
    const QString output = folder.filePath(QStringLiteral("output"));
    const QString temp = folder.filePath(QStringLiteral("temp"));
    writeSettings(config, output, temp, QString());
    const QStringList arguments = QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--")} + clips;
    const auto allResults = [&] {
        for (const QString &clip : clips)
            if (QFileInfo(QDir(output).filePath(QFileInfo(clip).fileName())).size() <= 0)
                return false;
        return true;
    };
    QDir(output).removeRecursively();
    QDir().mkpath(output);
    const Bench::ProgramRound warmUp = Bench::runProgram(vidrax, config, arguments, {output, temp});
    if (!warmUp.exited || warmUp.exitCode != 0 || !allResults()) {
        out << "the warm-up batch FAILED\n";
        return 1;
    }
    // The program's own x264 arguments for the first clip.
    QStringList x264;
    for (const Bench::ToolSpan &tool : warmUp.tools) {
        if (tool.name == QLatin1String("x264") && tool.commandLine().contains(QLatin1String("clip01")) && x264.isEmpty())
            x264 = tool.arguments;
    }
    if (x264.isEmpty()) {
        out << "no x264 call of the first clip seen\n";
        return 1;
    }
    out << "x264 as the program calls it: " << x264.mid(1).join(QLatin1Char(' ')) << "\n";
    QVector<qint64> programWall, programCpu, referenceWall, referenceCpu, checkCpu, checkWall;
    QVector<double> cpuRatios, wallRatios;
    const QString reference = folder.filePath(QStringLiteral("reference"));
    for (int round = 1; round <= rounds; ++round) {
        Bench::ProgramRound program;
        qint64 handWall = 0;
        qint64 handCpu = 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (round % 2 == 1)) {
                QDir(output).removeRecursively();
                QDir().mkpath(output);
                program = Bench::runProgram(vidrax, config, arguments);
                if (!program.exited || program.exitCode != 0 || !allResults()) {
                    out << "round " << round << ": the batch FAILED\n";
                    return 1;
                }
            } else {
                QDir(reference).removeRecursively();
                QDir().mkpath(reference);
                const OnMeasuredCores cores;
                const qint64 before = Bench::childrenCpuMs();
                for (const QString &clip : qAsConst(clips)) {
                    if (!runReference(clip, x264, reference, &handWall)) {
                        out << "round " << round << ": the tools alone FAILED\n";
                        return 1;
                    }
                }
                handCpu = Bench::childrenCpuMs() - before;
            }
        }
        // What the check costs of the batch: the check alone on each result.
        qint64 roundCheckCpu = 0;
        qint64 roundCheckWall = 0;
        for (const QString &clip : qAsConst(clips)) {
            const CheckRound check = runCheck(clip, QDir(output).filePath(QFileInfo(clip).fileName()), 5);
            roundCheckCpu += check.cpuMs;
            roundCheckWall += check.wallMs;
        }
        const qint64 cpu = program.toolsCpuMs + program.processCpuMs;
        programWall << program.wallMs;
        programCpu << cpu;
        referenceWall << handWall;
        referenceCpu << handCpu;
        checkCpu << roundCheckCpu;
        checkWall << roundCheckWall;
        cpuRatios << double(cpu) / double(qMax<qint64>(1, handCpu));
        wallRatios << double(program.wallMs) / double(qMax<qint64>(1, handWall));
        out << QStringLiteral("round %1 (load %2): program %3 ms (CPU %4 ms, %5 ms of it its own), the tools alone "
                              "%6 ms (CPU %7 ms): CPU %8x, wall %9x; the check alone on the 8 results: CPU %10 ms, "
                              "%11 ms one after another\n")
                   .arg(round)
                   .arg(Bench::loadAverage())
                   .arg(program.wallMs)
                   .arg(cpu)
                   .arg(program.processCpuMs)
                   .arg(handWall)
                   .arg(handCpu)
                   .arg(cpuRatios.last(), 0, 'f', 2)
                   .arg(wallRatios.last(), 0, 'f', 2)
                   .arg(roundCheckCpu)
                   .arg(roundCheckWall);
        out.flush();
    }
    out << QStringLiteral("median of %1 rounds: program %2 ms wall, %3 ms CPU; the tools alone %4 ms wall, %5 ms CPU: "
                          "CPU %6x, wall %7x; the check %8 ms CPU (%9 % of the program's)\n")
               .arg(rounds)
               .arg(Bench::median(programWall))
               .arg(Bench::median(programCpu))
               .arg(Bench::median(referenceWall))
               .arg(Bench::median(referenceCpu))
               .arg(Bench::median(cpuRatios), 0, 'f', 2)
               .arg(Bench::median(wallRatios), 0, 'f', 2)
               .arg(Bench::median(checkCpu))
               .arg(100.0 * double(Bench::median(checkCpu)) / double(qMax<qint64>(1, Bench::median(programCpu))), 0, 'f', 1);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    const bool batch = arguments.removeAll(QStringLiteral("--batch")) > 0;
    const int rounds = qMax(1, arguments.value(0, QStringLiteral("3")).toInt());
    QTextStream out(stdout);
    return batch ? timeBatch(rounds, out) : timeCases(rounds, out);
}
