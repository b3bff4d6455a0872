// Times the main job: a 1280x720 H.264 clip converted to x264 (CRF 20)
// in mkv by the whole program (Vidrax -autoAdd addStart,
// offscreen, closing when its queue is done) against the same tools run by
// hand: ffmpeg decoding into x264 through a pipe, then mkvmerge. The two
// alternate round by round, so a load change on the machine meets both.
//
// For each program round it also reads, from /proc while the program runs,
// the CPU time of its GUI thread, of the whole process and of its tools
// (the children it waited for), and when each tool ran, so the time that is
// not the tools' own shows where it goes: before the first tool (start-up,
// analysis, job creation), between tools, after the last one (closing).
//
//   bench_conversion [rounds] [seconds]      (default 5 rounds of a 20 s clip)

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

namespace {

const QByteArray modelHeader = "<VidraxModel name=\"%1\" version=\"140212\">\n";

QByteArray defaultsFile(const QString &model, const QList<QPair<QString, QString>> &fields)
{
    QByteArray text = QByteArray(modelHeader).replace("%1", model.toUtf8());
    for (const auto &field : fields)
        text += " <VidraxData name=\"" + field.first.toUtf8() + "\" value=\"" + field.second.toUtf8() + "\"/>\n";
    return text + "</VidraxModel>\n";
}

// The x264 options of the program's call with these settings (its x264
// defaults at CRF 20: medium's speed settings less subme, trellis and AQ,
// level 4.1 with its VBV), so the run by hand encodes the same stream.
const QStringList x264Options = QStringLiteral(
    "--crf 20 --profile high --level 4.1 --direct auto --qcomp 0.5 --partitions i4x4,p8x8,b8x8 "
    "--no-fast-pskip --subme 5 --trellis 0 --weightp 1 --aq-mode 0 --vbv-maxrate 62500 --vbv-bufsize 78125 "
    "--non-deterministic --colormatrix bt709").split(QLatin1Char(' '));

struct ToolSpan
{
    QString name;
    QString commandLine;
    qint64 firstMs = 0;
    qint64 lastMs = 0;
};

struct ProgramRound
{
    qint64 wallMs = -1;
    qint64 guiThreadCpuMs = 0;
    qint64 guiCpuWhileEncodingMs = 0; // while x264 ran
    // The GUI thread's CPU as a share of the running tools' while the
    // encode is under way: without the first and last 300 ms of x264, where
    // the tools are started and the next sub-job is set up.
    double steadyGuiShare = -1;
    qint64 processCpuMs = 0;
    qint64 toolsCpuMs = 0;
    qint64 firstToolMs = 0; // start until the first tool is seen
    qint64 idleBetweenMs = 0; // no tool running, between the first and the last
    qint64 afterLastMs = 0; // the last tool gone until the program's end
    QVector<ToolSpan> tools;
    bool ok = false;
};

struct HandRound
{
    qint64 wallMs = -1;
    qint64 cpuMs = 0;
    bool ok = false;
};

class ProgramWatch : public QObject
{
public:
    ProgramWatch(qint64 pid, QElapsedTimer *clock)
        : m_pid(pid), m_clock(clock)
    {
        connect(&m_timer, &QTimer::timeout, this, &ProgramWatch::sample);
        m_timer.start(5);
    }

    void sample()
    {
        const QStringList process = Bench::procStatFields(QStringLiteral("/proc/%1/stat").arg(m_pid));
        const QStringList gui = Bench::procStatFields(QStringLiteral("/proc/%1/task/%1/stat").arg(m_pid));
        if (process.size() < 18 || gui.size() < 16)
            return;
        m_round.processCpuMs = Bench::ticksToMs(process.at(14).toLongLong() + process.at(15).toLongLong());
        m_round.toolsCpuMs = Bench::ticksToMs(process.at(16).toLongLong() + process.at(17).toLongLong());
        m_round.guiThreadCpuMs = Bench::ticksToMs(gui.at(14).toLongLong() + gui.at(15).toLongLong());
        const qint64 now = m_clock->elapsed();
        bool anyTool = false;
        bool encoding = false;
        qint64 toolsCpu = 0;
        const QStringList tasks = QDir(QStringLiteral("/proc/%1/task").arg(m_pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(m_pid).arg(task));
            if (!children.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> pids = children.readAll().simplified().split(' ');
            for (const QByteArray &child : pids) {
                if (child.isEmpty())
                    continue;
                anyTool = true;
                auto found = m_spans.find(child);
                if (found == m_spans.end()) {
                    found = m_spans.insert(child, {QString(), QString(), now, now});
                    m_order << child;
                }
                // Right after the fork the child still runs the program's
                // image: the name is read until the tool's own shows.
                if (found->name.isEmpty() || found->name == m_programName) {
                    found->commandLine = commandLine(child);
                    found->name = QFileInfo(found->commandLine.section(QLatin1Char(' '), 0, 0)).fileName();
                }
                found->lastMs = now;
                encoding = encoding || found->name == QLatin1String("x264");
                const QStringList stat = Bench::procStatFields(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
                if (stat.size() > 15)
                    toolsCpu += Bench::ticksToMs(stat.at(14).toLongLong() + stat.at(15).toLongLong());
            }
        }
        if (encoding) {
            if (m_guiCpuAtEncodeStart < 0)
                m_guiCpuAtEncodeStart = m_round.guiThreadCpuMs;
            m_round.guiCpuWhileEncodingMs = m_round.guiThreadCpuMs - m_guiCpuAtEncodeStart;
            m_encoding << EncodeSample{now, m_round.guiThreadCpuMs, toolsCpu};
        }
        if (anyTool) {
            if (m_lastToolSeen >= 0 && now - m_lastToolSeen > 5 * 2)
                m_round.idleBetweenMs += now - m_lastToolSeen;
            m_lastToolSeen = now;
        }
    }

    ProgramRound finish(qint64 wallMs)
    {
        m_timer.stop();
        m_round.wallMs = wallMs;
        for (const QByteArray &pid : qAsConst(m_order))
            m_round.tools << m_spans.value(pid);
        if (!m_round.tools.isEmpty()) {
            m_round.firstToolMs = m_round.tools.first().firstMs;
            m_round.afterLastMs = wallMs - m_lastToolSeen;
        }
        if (!m_encoding.isEmpty()) {
            const qint64 from = m_encoding.first().ms + 300;
            const qint64 to = m_encoding.last().ms - 300;
            const EncodeSample *first = nullptr;
            const EncodeSample *last = nullptr;
            for (const EncodeSample &sample : qAsConst(m_encoding)) {
                if (sample.ms < from || sample.ms > to)
                    continue;
                if (!first)
                    first = &sample;
                last = &sample;
            }
            if (first && last && last->toolsCpuMs > first->toolsCpuMs)
                m_round.steadyGuiShare = 100.0 * double(last->guiCpuMs - first->guiCpuMs)
                                         / double(last->toolsCpuMs - first->toolsCpuMs);
        }
        return m_round;
    }

private:
    static QString commandLine(const QByteArray &pid)
    {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid)));
        if (!command.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromLocal8Bit(command.readAll().replace('\0', ' ').trimmed());
    }

    const QString m_programName = QStringLiteral("Vidrax");
    qint64 m_pid;
    QElapsedTimer *m_clock;
    QTimer m_timer;
    ProgramRound m_round;
    QHash<QByteArray, ToolSpan> m_spans;
    QList<QByteArray> m_order;
    qint64 m_lastToolSeen = -1;
    qint64 m_guiCpuAtEncodeStart = -1;
    struct EncodeSample
    {
        qint64 ms;
        qint64 guiCpuMs;
        qint64 toolsCpuMs; // of the tools running then
    };
    QVector<EncodeSample> m_encoding;
};

ProgramRound runProgram(const QString &vidrax, const QString &configFolder, const QString &input,
                        const QString &result)
{
    QFile::remove(result);
    QProcess program;
    program.setProcessEnvironment(Bench::offscreenEnvironment(configFolder));
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&program, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&program, &QProcess::errorOccurred, &loop, &QEventLoop::quit);

    const qint64 cpuBefore = Bench::childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    program.start(vidrax, {QStringLiteral("-autoAdd"), QStringLiteral("addStart"), QStringLiteral("--"), input});
    if (!program.waitForStarted(-1))
        return {};
    ProgramWatch watch(program.processId(), &clock);
    loop.exec();
    ProgramRound round = watch.finish(clock.elapsed());
    // Whatever the last reading missed of the tools' CPU is in the process's
    // whole account now.
    round.toolsCpuMs = qMax(round.toolsCpuMs, Bench::childrenCpuMs() - cpuBefore - round.processCpuMs);
    round.ok = program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0
               && QFileInfo(result).size() > 0;
    return round;
}

HandRound runByHand(const QString &input, const QString &folder)
{
    const QString stream = QDir(folder).filePath(QStringLiteral("hand.264"));
    const QString result = QDir(folder).filePath(QStringLiteral("hand.mkv"));
    QFile::remove(stream);
    QFile::remove(result);
    HandRound round;
    const qint64 cpuBefore = Bench::childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    QProcess decoder, encoder;
    decoder.setStandardOutputProcess(&encoder);
    decoder.setStandardErrorFile(QProcess::nullDevice());
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.setStandardErrorFile(QProcess::nullDevice());
    decoder.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), input,
                                             QStringLiteral("-an"), QStringLiteral("-sn"), QStringLiteral("-f"),
                                             QStringLiteral("yuv4mpegpipe"), QStringLiteral("-pix_fmt"),
                                             QStringLiteral("yuv420p"), QStringLiteral("-")});
    encoder.start(QStringLiteral("x264"), x264Options
                                              + QStringList{QStringLiteral("--demuxer"), QStringLiteral("y4m"),
                                                            QStringLiteral("-o"), stream, QStringLiteral("-")});
    const bool piped = decoder.waitForFinished(-1) && encoder.waitForFinished(-1) && decoder.exitCode() == 0
                       && encoder.exitCode() == 0;
    QProcess muxer;
    muxer.setStandardOutputFile(QProcess::nullDevice());
    muxer.start(QStringLiteral("mkvmerge"), {QStringLiteral("-q"), QStringLiteral("-o"), result, stream});
    // mkvmerge: 1 is "finished with warnings".
    const bool muxed = muxer.waitForFinished(-1) && muxer.exitCode() <= 1;
    round.wallMs = clock.elapsed();
    round.cpuMs = Bench::childrenCpuMs() - cpuBefore;
    round.ok = piped && muxed && QFileInfo(result).size() > 0;
    return round;
}

QString toolTimeline(const ProgramRound &round)
{
    QStringList spans;
    for (const ToolSpan &tool : round.tools)
        spans << QStringLiteral("%1 %2-%3").arg(tool.name).arg(tool.firstMs).arg(tool.lastMs);
    return spans.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = qMax(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    const int seconds = qMax(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 20);
    const QString vidrax = QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
    QTextStream out(stdout);

    QTemporaryDir work;
    const QDir folder(work.path());
    const QString input = folder.filePath(QStringLiteral("clip.mkv"));
    out << "making a " << seconds << " s 1280x720 H.264 clip\n";
    out.flush();
    if (!Bench::runTool(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                         QStringLiteral("-i"),
                         QStringLiteral("testsrc2=size=1280x720:rate=25:duration=%1").arg(seconds),
                         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                         QStringLiteral("veryfast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), input})) {
        out << "could not make the clip\n";
        return 1;
    }

    // Settings of the run's own: output and temporary folders, mkv, no audio
    // handling, x264 at CRF 20, close when the queue is done.
    const QString config = folder.filePath(QStringLiteral("config"));
    const QString settings = config + QStringLiteral("/Vidrax/");
    const QString output = folder.filePath(QStringLiteral("output"));
    QDir().mkpath(output);
    QDir().mkpath(folder.filePath(QStringLiteral("temp")));
    Bench::writeFile(settings + QStringLiteral("GlobalDataModelDefaults.xml"),
                     defaultsFile(QStringLiteral("GlobalDataModel"),
                                  {{QStringLiteral("defaultOutputPath"), output},
                                   {QStringLiteral("defaultTempPath"), folder.filePath(QStringLiteral("temp"))},
                                   {QStringLiteral("defaultContainer"), QStringLiteral("mkv")}}));
    Bench::writeFile(settings + QStringLiteral("MainTabModelDefaults.xml"),
                     defaultsFile(QStringLiteral("MainTabModel"),
                                  {{QStringLiteral("generateOutputName"), QStringLiteral("true")},
                                   {QStringLiteral("audioHandling"), QStringLiteral("ignore")}}));
    Bench::writeFile(settings + QStringLiteral("JobManagerModelDefaults.xml"),
                     defaultsFile(QStringLiteral("JobManagerModel"),
                                  {{QStringLiteral("onQueueFinishedDo"), QStringLiteral("close")}}));
    Bench::writeFile(settings + QStringLiteral("x264ModelDefaults.xml"),
                     defaultsFile(QStringLiteral("x264Model"),
                                  {{QStringLiteral("encodingTyp"), QStringLiteral("constant rate factor (1-pass)")},
                                   {QStringLiteral("rateFactor"), QStringLiteral("20")}}));
    const QString result = QDir(output).filePath(QStringLiteral("clip.mkv"));

    // The first start detects the tools and writes their cache; it is not counted.
    const ProgramRound warmUp = runProgram(vidrax, config, input, result);
    out << "warm-up (tool detection, not counted): " << warmUp.wallMs << " ms, "
        << (warmUp.ok ? "ok" : "FAILED") << "; tools: " << toolTimeline(warmUp) << "\n";
    out.flush();
    // The program's calls after the analysis, to compare with the run by hand.
    for (const ToolSpan &tool : warmUp.tools) {
        if (tool.firstMs >= warmUp.tools.last().firstMs - 2000 && tool.name != QLatin1String("mediainfo"))
            out << "  " << tool.commandLine << "\n";
    }
    if (!warmUp.ok)
        return 1;

    QVector<qint64> programWall, handWall, guiCpu, guiEncoding, toolsCpu, handCpu, processCpu, firstTool, between, after;
    QVector<double> ratios, guiShares, steadyShares;
    for (int round = 1; round <= rounds; ++round) {
        const HandRound hand = runByHand(input, folder.path());
        const ProgramRound program = runProgram(vidrax, config, input, result);
        if (!hand.ok || !program.ok) {
            out << "round " << round << " FAILED (by hand " << hand.ok << ", program " << program.ok << ")\n";
            return 1;
        }
        programWall << program.wallMs;
        handWall << hand.wallMs;
        guiCpu << program.guiThreadCpuMs;
        guiEncoding << program.guiCpuWhileEncodingMs;
        processCpu << program.processCpuMs;
        toolsCpu << program.toolsCpuMs;
        handCpu << hand.cpuMs;
        firstTool << program.firstToolMs;
        between << program.idleBetweenMs;
        after << program.afterLastMs;
        ratios << double(program.wallMs) / double(hand.wallMs);
        guiShares << 100.0 * double(program.guiThreadCpuMs) / double(qMax<qint64>(1, program.toolsCpuMs));
        steadyShares << program.steadyGuiShare;
        out << QStringLiteral("round %1: by hand %2 ms (CPU %3 ms); program %4 ms, ratio %5; GUI thread CPU %6 ms (%14 ms while x264 ran), "
                              "process CPU %7 ms, tools CPU %8 ms, GUI share %9 %; first tool at %10 ms, idle "
                              "between tools %11 ms, after the last %12 ms; GUI share while the encode is under way "
                              "%15 %\n  tools: %13\n")
                   .arg(round)
                   .arg(hand.wallMs)
                   .arg(hand.cpuMs)
                   .arg(program.wallMs)
                   .arg(ratios.last(), 0, 'f', 3)
                   .arg(program.guiThreadCpuMs)
                   .arg(program.processCpuMs)
                   .arg(program.toolsCpuMs)
                   .arg(guiShares.last(), 0, 'f', 3)
                   .arg(program.firstToolMs)
                   .arg(program.idleBetweenMs)
                   .arg(program.afterLastMs)
                   .arg(toolTimeline(program))
                   .arg(program.guiCpuWhileEncodingMs)
                   .arg(program.steadyGuiShare, 0, 'f', 3);
        out.flush();
    }
    out << QStringLiteral("median of %1: by hand %2 ms, program %3 ms, ratio %4 (median of the rounds' ratios %5; "
                          "goal <= 1.02)\n")
               .arg(rounds)
               .arg(Bench::median(handWall))
               .arg(Bench::median(programWall))
               .arg(double(Bench::median(programWall)) / double(Bench::median(handWall)), 0, 'f', 3)
               .arg(Bench::median(ratios), 0, 'f', 3);
    out << QStringLiteral("median CPU: tools by hand %1 ms, the program's tools %2 ms, the program's process %3 ms, "
                          "its GUI thread %4 ms = %5 % of the tools' (goal < 1 %); of that while x264 ran: %6 ms; "
                          "while the encode is under way %7 % of the running tools'\n")
               .arg(Bench::median(handCpu))
               .arg(Bench::median(toolsCpu))
               .arg(Bench::median(processCpu))
               .arg(Bench::median(guiCpu))
               .arg(Bench::median(guiShares), 0, 'f', 3)
               .arg(Bench::median(guiEncoding))
               .arg(Bench::median(steadyShares), 0, 'f', 3);
    out << QStringLiteral("median time outside the tools: before the first %1 ms, between them %2 ms, after the "
                          "last %3 ms\n")
               .arg(Bench::median(firstTool))
               .arg(Bench::median(between))
               .arg(Bench::median(after));
    return 0;
}
