#pragma once

// A whole program run as a benchmark sees it: the program started with its
// own settings folder (offscreen), watched from /proc while it runs, and the
// tools it started with their argument lists, priorities and pipes, so that
// the same calls can be run again by hand exactly as the program ran them.

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <memory>
#include <vector>

namespace Bench {

struct ToolSpan
{
    QString name;
    QStringList arguments; // program first, as the tool got them
    qint64 firstMs = 0;
    qint64 lastMs = 0;
    int nice = 0; // the highest seen: a tool's priority is set just after its start
    QString standardInput; // "pipe:[n]" links, to find the tools a pipe joined
    QString standardOutput;
    // Small files the program wrote for the tool (tag lists, option files),
    // as they were when it started: path -> content.
    QHash<QString, QByteArray> givenFiles;

    QString commandLine() const { return arguments.join(QLatin1Char(' ')); }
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
    int exitCode = -1;
    bool exited = false;
};

class ProgramWatch : public QObject
{
public:
    // folders: where the program writes the files it gives its tools.
    ProgramWatch(qint64 pid, QElapsedTimer *clock, const QStringList &folders = {})
        : m_pid(pid), m_clock(clock), m_folders(folders)
    {
        connect(&m_timer, &QTimer::timeout, this, &ProgramWatch::sample);
        m_timer.start(5);
    }

    void sample()
    {
        const QStringList process = procStatFields(QStringLiteral("/proc/%1/stat").arg(m_pid));
        const QStringList gui = procStatFields(QStringLiteral("/proc/%1/task/%1/stat").arg(m_pid));
        if (process.size() < 18 || gui.size() < 16)
            return;
        m_round.processCpuMs = ticksToMs(process.at(14).toLongLong() + process.at(15).toLongLong());
        m_round.toolsCpuMs = ticksToMs(process.at(16).toLongLong() + process.at(17).toLongLong());
        m_round.guiThreadCpuMs = ticksToMs(gui.at(14).toLongLong() + gui.at(15).toLongLong());
        const qint64 now = m_clock->elapsed();
        bool anyTool = false;
        bool encoding = false;
        qint64 toolsCpu = 0;
        const QStringList tasks =
            QDir(QStringLiteral("/proc/%1/task").arg(m_pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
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
                    ToolSpan span;
                    span.firstMs = now;
                    span.lastMs = now;
                    found = m_spans.insert(child, span);
                    m_order << child;
                }
                // Right after the fork the child still runs the program's
                // image: its arguments are read until the tool's own show.
                if (found->name.isEmpty() || found->name == m_programName) {
                    found->arguments = arguments(child);
                    found->name = QFileInfo(found->arguments.value(0)).fileName();
                    found->standardInput = link(child, 0);
                    found->standardOutput = link(child, 1);
                    if (found->name != m_programName)
                        keepGivenFiles(*found);
                }
                found->lastMs = now;
                encoding = encoding || found->name == QLatin1String("x264");
                const QStringList stat = procStatFields(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(child)));
                if (stat.size() > 19) {
                    toolsCpu += ticksToMs(stat.at(14).toLongLong() + stat.at(15).toLongLong());
                    found->nice = qMax(found->nice, stat.at(19).toInt());
                }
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
    static QStringList arguments(const QByteArray &pid)
    {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid)));
        if (!command.open(QIODevice::ReadOnly))
            return {};
        QByteArray text = command.readAll();
        if (text.endsWith('\0'))
            text.chop(1);
        QStringList result;
        for (const QByteArray &argument : text.split('\0'))
            result << QString::fromLocal8Bit(argument);
        return result;
    }

    // The link's own text ("pipe:[123]"), which names the pipe alike for
    // both of its ends.
    static QString link(const QByteArray &pid, int fd)
    {
        const QByteArray path = "/proc/" + pid + "/fd/" + QByteArray::number(fd);
        char target[256];
        const ssize_t length = readlink(path.constData(), target, sizeof(target));
        return length > 0 ? QString::fromLocal8Bit(target, int(length)) : QString();
    }

    void keepGivenFiles(ToolSpan &tool) const
    {
        for (const QString &argument : qAsConst(tool.arguments)) {
            bool inFolder = false;
            for (const QString &folder : m_folders)
                inFolder = inFolder || argument.startsWith(folder);
            const QFileInfo file(argument);
            if (!inFolder || !file.isFile() || file.size() > 64 * 1024)
                continue;
            QFile content(argument);
            if (content.open(QIODevice::ReadOnly))
                tool.givenFiles.insert(argument, content.readAll());
        }
    }

    const QString m_programName = QStringLiteral("Vidrax");
    qint64 m_pid;
    QElapsedTimer *m_clock;
    QStringList m_folders;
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

// Runs the program (offscreen, its own settings folder) with the arguments
// to its end, watching it.
inline ProgramRound runProgram(const QString &program, const QString &configFolder, const QStringList &arguments,
                               const QStringList &folders = {})
{
    // Every round starts with an empty queue, as a first unattended run does.
    QFile::remove(QDir(configFolder).filePath(QStringLiteral("Vidrax/autosavedJobs.xml")));
    MeasuredProcess process;
    process.setProcessEnvironment(offscreenEnvironment(configFolder));
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);

    const qint64 cpuBefore = childrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return {};
    ProgramWatch watch(process.processId(), &clock, folders);
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    ProgramRound round = watch.finish(clock.elapsed());
    // Whatever the last reading missed of the tools' CPU is in the process's
    // whole account now.
    round.toolsCpuMs = qMax(round.toolsCpuMs, childrenCpuMs() - cpuBefore - round.processCpuMs);
    round.exited = process.exitStatus() == QProcess::NormalExit;
    round.exitCode = process.exitCode();
    return round;
}

// The calls of the jobs as the program ran them, grouped into chains: a tool
// whose standard output fed another's standard input runs piped into it. A
// job's chain writes into the temporary or the output folder; the analysis
// and the tool detection only read.
struct Chain
{
    QList<QStringList> commands;
    QList<int> nices; // each tool's priority, as the program set it
    QHash<QString, QByteArray> givenFiles; // written before the chain starts
};

inline bool writesInto(const Chain &chain, const QStringList &folders)
{
    for (const QStringList &command : chain.commands)
        for (const QString &argument : command)
            for (const QString &folder : folders)
                if (argument.contains(folder))
                    return true;
    return false;
}

inline QVector<Chain> jobChains(const QVector<ToolSpan> &tools, const QStringList &folders)
{
    QVector<Chain> chains;
    QVector<bool> used(tools.size(), false);
    for (int i = 0; i < tools.size(); ++i) {
        if (used.at(i) || tools.at(i).arguments.isEmpty())
            continue;
        // A chain starts with the tool no other tool fed.
        bool fed = false;
        for (int j = 0; j < tools.size() && !fed; ++j)
            fed = j != i && tools.at(i).standardInput.startsWith(QLatin1String("pipe:"))
                  && tools.at(j).standardOutput == tools.at(i).standardInput;
        if (fed)
            continue;
        Chain chain;
        const ToolSpan *current = &tools.at(i);
        used[i] = true;
        chain.commands << current->arguments;
        chain.nices << current->nice;
        chain.givenFiles.insert(current->givenFiles);
        // Follow the pipe from this tool's output to the tool that read it.
        for (bool found = true; found;) {
            found = false;
            if (!current->standardOutput.startsWith(QLatin1String("pipe:")))
                break;
            for (int j = 0; j < tools.size(); ++j) {
                if (!used.at(j) && tools.at(j).standardInput == current->standardOutput) {
                    used[j] = true;
                    current = &tools.at(j);
                    chain.commands << current->arguments;
                    chain.nices << current->nice;
                    chain.givenFiles.insert(current->givenFiles);
                    found = true;
                    break;
                }
            }
        }
        if (writesInto(chain, folders))
            chains << chain;
    }
    return chains;
}

// Each argument with every occurrence of a key replaced by its value.
inline Chain substituted(const Chain &chain, const QList<QPair<QString, QString>> &replacements)
{
    Chain result;
    result.nices = chain.nices;
    for (auto it = chain.givenFiles.cbegin(); it != chain.givenFiles.cend(); ++it) {
        QString path = it.key();
        QByteArray content = it.value();
        for (const auto &replacement : replacements) {
            path.replace(replacement.first, replacement.second);
            content.replace(replacement.first.toUtf8(), replacement.second.toUtf8());
        }
        result.givenFiles.insert(path, content);
    }
    for (QStringList command : chain.commands) {
        for (QString &argument : command)
            for (const auto &replacement : replacements)
                argument.replace(replacement.first, replacement.second);
        result.commands << command;
    }
    return result;
}

// Runs one chain to its end, as a shell would run "a | b | c"; true when
// every tool exited with 0 (mkvmerge also with 1, its "warnings").
inline bool runChain(const Chain &chain)
{
    // The files the program writes for the tools before it starts them.
    for (auto it = chain.givenFiles.cbegin(); it != chain.givenFiles.cend(); ++it)
        if (!writeFile(it.key(), it.value()))
            return false;
    std::vector<std::unique_ptr<MeasuredProcess>> processes;
    for (int i = 0; i < chain.commands.size(); ++i) {
        processes.emplace_back(new MeasuredProcess);
        QProcess *process = processes.back().get();
        process->setProgram(chain.commands.at(i).value(0));
        process->setArguments(chain.commands.at(i).mid(1));
        process->setStandardErrorFile(QProcess::nullDevice());
        if (i > 0)
            processes.at(i - 1)->setStandardOutputProcess(process);
        if (i == chain.commands.size() - 1)
            process->setStandardOutputFile(QProcess::nullDevice());
        if (i == 0)
            process->setStandardInputFile(QProcess::nullDevice());
    }
    for (int i = 0; i < int(processes.size()); ++i) {
        QProcess *process = processes.at(i).get();
        process->start();
        // The priority the program gave the tool, set as it sets it: on the
        // process and its threads right after the start.
        if (process->waitForStarted(-1) && chain.nices.value(i) != 0)
            setNice(process->processId(), chain.nices.value(i));
    }
    bool ok = true;
    for (auto &process : processes) {
        const bool ended = process->waitForFinished(-1);
        const bool mkvmerge = QFileInfo(process->program()).fileName() == QLatin1String("mkvmerge");
        ok = ok && ended && process->exitStatus() == QProcess::NormalExit
             && (process->exitCode() == 0 || (mkvmerge && process->exitCode() == 1));
    }
    return ok;
}

// Busy loops beside a measurement ("--load N"): each a shell spinning on the
// cores this benchmark was pinned to, as other work on the machine would.
class CpuLoad
{
public:
    explicit CpuLoad(int loops)
    {
        for (int i = 0; i < loops; ++i) {
            m_loops.emplace_back(new MeasuredProcess);
            m_loops.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
            m_loops.back()->waitForStarted(-1);
        }
    }
    ~CpuLoad()
    {
        for (auto &loop : m_loops) {
            loop->kill();
            loop->waitForFinished(-1);
        }
    }

private:
    std::vector<std::unique_ptr<MeasuredProcess>> m_loops;
};

// The settings files of a run of its own: output and temporary folders, mkv,
// no audio handling, x264 at CRF 20, close when the queue is done; parallel
// jobs only when asked for (0: the program's default).
inline bool writeRunSettings(const QString &configFolder, const QString &output, const QString &temp,
                             int parallelJobs = 0)
{
    const auto defaults = [](const QString &model, const QList<QPair<QString, QString>> &fields) {
        QByteArray text = "<VidraxModel name=\"" + model.toUtf8() + "\" version=\"140212\">\n";
        for (const auto &field : fields)
            text += " <VidraxData name=\"" + field.first.toUtf8() + "\" value=\"" + field.second.toUtf8() + "\"/>\n";
        return text + "</VidraxModel>\n";
    };
    const QString settings = configFolder + QStringLiteral("/Vidrax/");
    QDir().mkpath(output);
    QDir().mkpath(temp);
    QList<QPair<QString, QString>> queue{{QStringLiteral("onQueueFinishedDo"), QStringLiteral("close")}};
    if (parallelJobs > 0)
        queue << qMakePair(QStringLiteral("parallelJobs"), QString::number(parallelJobs));
    return writeFile(settings + QStringLiteral("GlobalDataModelDefaults.xml"),
                     defaults(QStringLiteral("GlobalDataModel"),
                              {{QStringLiteral("defaultOutputPath"), output},
                               {QStringLiteral("defaultTempPath"), temp},
                               {QStringLiteral("defaultContainer"), QStringLiteral("mkv")}}))
           && writeFile(settings + QStringLiteral("MainTabModelDefaults.xml"),
                        defaults(QStringLiteral("MainTabModel"),
                                 {{QStringLiteral("generateOutputName"), QStringLiteral("true")},
                                  {QStringLiteral("audioHandling"), QStringLiteral("ignore")}}))
           && writeFile(settings + QStringLiteral("JobManagerModelDefaults.xml"),
                        defaults(QStringLiteral("JobManagerModel"), queue))
           && writeFile(settings + QStringLiteral("x264ModelDefaults.xml"),
                        defaults(QStringLiteral("x264Model"),
                                 {{QStringLiteral("encodingTyp"), QStringLiteral("constant rate factor (1-pass)")},
                                  {QStringLiteral("rateFactor"), QStringLiteral("20")}}));
}

// The program of this build, beside the benchmarks' folder.
inline QString programPath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/Vidrax"));
}

// The clip a conversion benchmark converts: testsrc2 at 25 fps as H.264,
// with the lavfi sound given (as AAC) beside it; said on out, false when
// ffmpeg failed.
inline bool makeClip(QTextStream &out, const QString &path, const QString &size, int seconds,
                     const QString &sound = QString())
{
    out << "making a " << seconds << " s " << size << " H.264 clip" << (sound.isEmpty() ? "" : " with AAC sound")
        << "\n";
    out.flush();
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                          QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
    if (!sound.isEmpty())
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << sound
                  << QStringLiteral("-c:a") << QStringLiteral("aac");
    arguments << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
              << QStringLiteral("veryfast") << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << path;
    if (runTool(QStringLiteral("ffmpeg"), arguments))
        return true;
    out << "could not make the clip\n";
    return false;
}

inline QString toolTimeline(const ProgramRound &round)
{
    QStringList spans;
    for (const ToolSpan &tool : round.tools)
        spans << QStringLiteral("%1 %2-%3").arg(tool.name).arg(tool.firstMs).arg(tool.lastMs);
    return spans.join(QStringLiteral(", "));
}

} // namespace Bench
