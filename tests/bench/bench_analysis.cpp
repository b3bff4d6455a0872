// Times the whole analysis of a long input by the file collector against the
// minimal scan of the same input by hand, to show what the collector adds to
// the least a user would run to learn about the file (more tool calls,
// parsing, the tree, the chain of signals).
//
// The input is 30 minutes of small video (160x120, 25 fps, H.264) with two
// audio streams (AAC "eng", AC-3 "ger") in Matroska, made once with ffmpeg
// and kept in VIDRAX_TEST_MEDIA (default: "media" beside this program).
//
// Each round runs the collector without an analysis cache from its owner and
// then the minimal scan: "mediainfo --Full", "ffmpeg -hide_banner -i" and
// "mkvmerge -J" on the input, one after another (QProcess, output read to the
// end), at the idle priority the collector gives its tools. The figures are
// wall-clock milliseconds; the median of the rounds is reported with the
// ratio collector / minimal scan. Beside them each side's processor time:
// that of the tools it started (children reaped) and that of this program,
// which a loaded machine does not change the way it changes the wall clock.
//
// The collector gets the time-code grabbers the window gives it (mkvextract
// for Matroska inputs, ffmpeg for any other), with the window's default of
// not asking for the time codes of every input.
//
// With --large the inputs are instead two constant-rate 1080p H.264 + AC-3
// Matroska files of about 0.3 GB and 6 GB (one high-bitrate clip of 30 s,
// and the same clip joined twenty times by mkvmerge), made in
// VIDRAX_TEST_MEDIA and removed at the end; their pages are dropped from the cache before each side
// of each round (posix_fadvise DONTNEED), so every analysis reads from disk.
// Opening should cost the same for both: what the header and the first
// seconds cost.
//
//   bench_analysis [rounds] [--stretch] [--large] [--compare <bench_analysis of another build>]
//      (default 3 rounds; --stretch adds the mkvinfo stretch scan; the
//      compared build's collector and minimal scan are a second side)

#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/ResourceTables.h"
#include "input/analysers/TimeCodeGrabber.h"
#include "input/collectors/VdxFileInfoCollector.h"
#include "support/TestMedia.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

QTextStream out(stdout);

QString longInput()
{
    const QString duration = QStringLiteral("1800");
    return TestMedia::makeClip(
        QStringLiteral("bench-30min.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=160x120:rate=25:duration=") + duration, QStringLiteral("-f"),
         QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=") + duration,
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=880:duration=") + duration, QStringLiteral("-map"), QStringLiteral("0:v"),
         QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
         QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
         QStringLiteral("-g"), QStringLiteral("250"), QStringLiteral("-ac"), QStringLiteral("1"),
         QStringLiteral("-c:a:0"), QStringLiteral("aac"), QStringLiteral("-b:a:0"), QStringLiteral("48k"),
         QStringLiteral("-c:a:1"), QStringLiteral("ac3"), QStringLiteral("-b:a:1"), QStringLiteral("64k"),
         QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=eng"), QStringLiteral("-metadata:s:a:1"),
         QStringLiteral("language=ger")});
}

// A constant-rate 1080p clip of 30 s at a high bitrate (H.264, AC-3), and
// copies of it joined end to end; empty on failure.
QString largeInput(int copies)
{
    const QString clip = TestMedia::makeClip(
        QStringLiteral("bench-1080p-30s.mkv"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=30"), QStringLiteral("-f"), QStringLiteral("lavfi"),
         QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-vf"),
         QStringLiteral("noise=alls=30:allf=t"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
         QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-b:v"), QStringLiteral("80M"),
         QStringLiteral("-maxrate"), QStringLiteral("80M"), QStringLiteral("-bufsize"), QStringLiteral("160M"),
         QStringLiteral("-g"), QStringLiteral("50"), QStringLiteral("-c:a"), QStringLiteral("ac3"),
         QStringLiteral("-b:a"), QStringLiteral("448k")});
    if (clip.isEmpty() || copies <= 1)
        return clip;
    const QString joined = QFileInfo(clip).dir().filePath(QStringLiteral("bench-1080p-x%1.mkv").arg(copies));
    if (QFileInfo(joined).size() > QFileInfo(clip).size() * (copies - 1))
        return joined;
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-o"), joined, clip};
    for (int i = 1; i < copies; ++i)
        arguments << QStringLiteral("+") + clip;
    QProcess mkvmerge;
    mkvmerge.start(QStandardPaths::findExecutable(QStringLiteral("mkvmerge")), arguments);
    if (!mkvmerge.waitForFinished(-1) || mkvmerge.exitCode() > 1) {
        QFile::remove(joined);
        return QString();
    }
    return joined;
}

// Drops the file's pages from the page cache, so the next read is the disk's.
void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Processor milliseconds (user and system) so far of the tools this program
// started and reaped, and of this program itself.
struct CpuTimes
{
    qint64 tools = 0;
    qint64 own = 0;

    static qint64 milliseconds(const rusage &usage)
    {
        return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
               + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    }
    static CpuTimes now()
    {
        rusage children{};
        rusage self{};
        ::getrusage(RUSAGE_CHILDREN, &children);
        ::getrusage(RUSAGE_SELF, &self);
        return {milliseconds(children), milliseconds(self)};
    }
    CpuTimes since(const CpuTimes &start) const { return {tools - start.tools, own - start.own}; }
};

struct CollectorRun
{
    qint64 milliseconds = -1;
    CpuTimes cpu;
    QStringList commands; // the command texts the collector's stages announced
    int videoStreams = 0;
    int audioStreams = 0;
};

CollectorRun runCollector(const QString &input, bool stretch, const QString &tempPath)
{
    CollectorRun run;
    VdxFileInfoCollector collector(nullptr, QStringLiteral("74.0.0"), nullptr);
    collector.resetInfos();
    for (const char *name : {"ffmpeg", "mplayer", "mkvmerge", "mkvinfo", "mkvextract"})
        collector.setToolPath(QLatin1String(name), QStandardPaths::findExecutable(QLatin1String(name)));
    collector.setToolPath(QStringLiteral("MediaInfo"), QStandardPaths::findExecutable(QStringLiteral("mediainfo")));
    collector.setToolPath(QStringLiteral("tempPath"), tempPath);
    collector.setTsMuxeRCantBeUsed(true);
    collector.setCheckStrechedMKV(stretch);
    // The window's grabbers and its default of not asking for every input's times.
    collector.setExtractTimeCodes(false);
    auto *grabber = new TimeCodeGrabber(nullptr, QStandardPaths::findExecutable(QStringLiteral("mkvextract")));
    grabber->setMkvVersion(QStringLiteral("74.0.0"));
    collector.setMkvTimeCodeGrabber(grabber);
    collector.setFfmpegTimeCodeGrabber(
        new TimeCodeGrabber(nullptr, QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))));

    // Every analyser announces its command: "<name> calling: <command>"
    // (MediaInfo: "calling: <command>").
    const QRegularExpression announcement(QStringLiteral("^\\s*(\\S+ )?calling: (.+)$"),
                                          QRegularExpression::DotMatchesEverythingOption);
    // Each with the milliseconds since the analysis began, to show which
    // stages wait for which.
    QElapsedTimer timer;
    QObject::connect(MessageDispatcher::instance(), &MessageDispatcher::messageSignal, &collector,
                     [&run, &announcement, &timer](MessageTypes types, const QString &text) {
                         const QRegularExpressionMatch match = announcement.match(text);
                         if ((types & ANALYSIS) && match.hasMatch())
                             run.commands << QStringLiteral("%1 ms: ").arg(timer.elapsed(), 5) + match.captured(2);
                     });
    QEventLoop loop;
    DataNode *result = nullptr;
    bool done = false;
    QObject::connect(&collector, &VdxFileInfoCollector::finished, &loop, [&](DataNode *infos) {
        result = infos;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(30 * 60 * 1000, &loop, &QEventLoop::quit);
    const CpuTimes cpu = CpuTimes::now();
    timer.start();
    collector.setInput(input);
    if (!done)
        loop.exec();
    run.milliseconds = done ? timer.elapsed() : -1;
    // Runs started ahead that no stage took are stopped when the analysis
    // ends; they are reaped, and counted, once the loop has turned.
    QEventLoop reap;
    QTimer::singleShot(200, &reap, &QEventLoop::quit);
    reap.exec();
    run.cpu = CpuTimes::now().since(cpu);
    if (result) {
        run.videoStreams = result->findChildren<DataNode *>(QStringLiteral("VideoID")).size();
        run.audioStreams = result->findChildren<DataNode *>(QStringLiteral("AudioID")).size();
    }
    return run;
}

// The minimal scan, one tool after another, each read to its end; cpu gets
// its processor times.
qint64 runMinimalScan(const QString &input, CpuTimes *cpu = nullptr)
{
    const CpuTimes start = CpuTimes::now();
    const QList<QStringList> commands{
        {QStandardPaths::findExecutable(QStringLiteral("mediainfo")), QStringLiteral("--Full"), input},
        {QStandardPaths::findExecutable(QStringLiteral("ffmpeg")), QStringLiteral("-hide_banner"), QStringLiteral("-i"),
         input},
        {QStandardPaths::findExecutable(QStringLiteral("mkvmerge")), QStringLiteral("-J"), input}};
    QElapsedTimer timer;
    timer.start();
    for (const QStringList &command : commands) {
        QProcess process;
        process.setProgram(command.first());
        process.setArguments(command.mid(1));
        process.start(QIODevice::ReadWrite);
        // At the analysis tools' own priority, so that other work on the
        // machine meets both sides alike.
        if (process.waitForStarted(-1))
            Bench::setNice(process.processId(), 19);
        while (!process.waitForFinished(-1)) {
            if (process.state() == QProcess::NotRunning)
                break;
        }
        process.readAllStandardOutput();
        process.readAllStandardError();
    }
    const qint64 elapsed = timer.elapsed();
    if (cpu)
        *cpu = CpuTimes::now().since(start);
    return elapsed;
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

// The program's own messages would bury the figures.
void silence(QtMsgType, const QMessageLogContext &, const QString &) {}

// One round of another build of this benchmark: its collector's and its
// minimal scan's milliseconds; -1 each on failure.
QPair<qint64, qint64> runOther(const QString &other, bool stretch)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("1")};
    if (stretch)
        arguments << QStringLiteral("--stretch");
    process.start(other, arguments);
    if (!process.waitForFinished(-1))
        return {-1, -1};
    const QRegularExpression round(QStringLiteral("round 1: collector (\\d+) ms, minimal scan (\\d+) ms"));
    const QRegularExpressionMatch match = round.match(QString::fromLocal8Bit(process.readAll()));
    if (!match.hasMatch())
        return {-1, -1};
    return {match.captured(1).toLongLong(), match.captured(2).toLongLong()};
}

// Both large inputs, each side of each round read from disk: the medians,
// and how far the 6 GB file is from the 0.3 GB one and from its minimal scan.
int runLarge(int rounds, const QString &tempPath)
{
    out << "\nmaking (or reusing) the 0.3 GB and 6 GB inputs,...\n";
    out.flush();
    const QStringList inputs{largeInput(1), largeInput(20)};
    if (inputs.contains(QString())) {
        out << "ffmpeg or mkvmerge could not make the inputs\n";
        return 1;
    }
    QList<qint64> collectorMedians;
    QList<qint64> handMedians;
    for (const QString &input : inputs) {
        QList<qint64> collectorTimes;
        QList<qint64> handTimes;
        CollectorRun last;
        for (int round = 0; round < rounds; ++round) {
            dropFromCache(input);
            last = runCollector(input, false, tempPath);
            if (last.milliseconds < 0) {
                out << "the collector did not finish\n";
                return 1;
            }
            dropFromCache(input);
            const qint64 hand = runMinimalScan(input);
            collectorTimes << last.milliseconds;
            handTimes << hand;
            out << QFileInfo(input).fileName() << " round " << round + 1 << ": collector " << last.milliseconds
                << " ms, minimal scan " << hand << " ms (load " << Bench::loadAverage() << ")\n";
            out.flush();
        }
        collectorMedians << median(collectorTimes);
        handMedians << median(handTimes);
        out << "input: " << input << ", " << QString::number(QFileInfo(input).size() / 1e9, 'f', 2) << " GB ("
            << last.videoStreams << " video, " << last.audioStreams << " audio streams found), stage calls:\n";
        for (const QString &command : qAsConst(last.commands))
            out << "  " << command << "\n";
        out << "median of " << rounds << " rounds: collector " << collectorMedians.last() << " ms, minimal scan "
            << handMedians.last() << " ms\n\n";
    }
    // 6.5 GB of media are not left behind.
    for (const QString &input : inputs)
        QFile::remove(input);
    out << "6 GB against 0.3 GB: collector " << collectorMedians.at(1) - collectorMedians.at(0)
        << " ms more (goal <= 500)\n";
    out << "6 GB collector against its minimal scan: " << collectorMedians.at(1) - handMedians.at(1)
        << " ms more (goal about 1000 or less)\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    int rounds = 3;
    bool stretch = false;
    bool large = false;
    QString other; // --compare <bench_analysis of another build>
    const QStringList arguments = application.arguments().mid(1);
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--stretch"))
            stretch = true;
        else if (argument == QLatin1String("--large"))
            large = true;
        else if (argument == QLatin1String("--compare") && i + 1 < arguments.size())
            other = arguments.at(++i);
        else if (argument.toInt() > 0)
            rounds = argument.toInt();
    }
    if (qEnvironmentVariableIsEmpty("VIDRAX_TEST_MEDIA"))
        qputenv("VIDRAX_TEST_MEDIA", QDir(application.applicationDirPath()).filePath(QStringLiteral("media")).toLocal8Bit());
    for (const char *name : {"ffmpeg", "mplayer", "mediainfo", "mkvmerge"})
        if (QStandardPaths::findExecutable(QLatin1String(name)).isEmpty()) {
            out << name << " is not installed\n";
            return 1;
        }
    loadResources();
    if (large) {
        qInstallMessageHandler(silence);
        QTemporaryDir temp;
        return runLarge(rounds, temp.path());
    }
    out << "\nmaking (or reusing) the 30-minute input,...\n";
    out.flush();
    const QString input = longInput();
    if (input.isEmpty()) {
        out << "ffmpeg could not make the input\n";
        return 1;
    }
    qInstallMessageHandler(silence);
    QTemporaryDir temp;

    QList<qint64> collectorTimes;
    QList<qint64> handTimes;
    QList<qint64> otherTimes;
    QList<qint64> otherHandTimes;
    QList<qint64> collectorToolCpu;
    QList<qint64> collectorOwnCpu;
    QList<qint64> handToolCpu;
    CollectorRun last;
    for (int round = 0; round < rounds; ++round) {
        const QString load = Bench::loadAverage();
        // The compared build takes turns in going first.
        QPair<qint64, qint64> compared{-1, -1};
        if (!other.isEmpty() && round % 2 == 1)
            compared = runOther(other, stretch);
        last = runCollector(input, stretch, temp.path());
        if (last.milliseconds < 0) {
            out << "the collector did not finish\n";
            return 1;
        }
        CpuTimes handCpu;
        const qint64 hand = runMinimalScan(input, &handCpu);
        if (!other.isEmpty() && round % 2 == 0)
            compared = runOther(other, stretch);
        collectorTimes << last.milliseconds;
        handTimes << hand;
        collectorToolCpu << last.cpu.tools;
        collectorOwnCpu << last.cpu.own;
        handToolCpu << handCpu.tools;
        out << "round " << round + 1 << ": collector " << last.milliseconds << " ms, minimal scan " << hand
            << " ms (load " << load << "); processor: collector's tools " << last.cpu.tools << " ms, collector "
            << last.cpu.own << " ms, minimal scan's tools " << handCpu.tools << " ms";
        if (!other.isEmpty()) {
            if (compared.first < 0) {
                out << "\nthe compared build did not finish\n";
                return 1;
            }
            otherTimes << compared.first;
            otherHandTimes << compared.second;
            out << "; compared: collector " << compared.first << " ms, minimal scan " << compared.second << " ms";
        }
        out << "\n";
        out.flush();
    }
    const qint64 collector = median(collectorTimes);
    const qint64 hand = median(handTimes);
    out << "\ninput: " << input << " (" << last.videoStreams << " video, " << last.audioStreams
        << " audio streams found)\n";
    out << "stage calls per analysis (cache hits and runs started ahead included): " << last.commands.size()
        << (stretch ? " (with stretch scan)" : "") << "\n";
    for (const QString &command : qAsConst(last.commands))
        out << "  " << command << "\n";
    out << "median of " << rounds << " rounds: collector " << collector << " ms, minimal scan " << hand << " ms\n";
    out << "ratio collector / minimal scan: " << QString::number(double(collector) / double(qMax<qint64>(1, hand)), 'f', 3)
        << " (goal: at most 1.30 on 4 cores, 1.60 on 2; cores here: " << QThread::idealThreadCount()
        << ", load now " << Bench::loadAverage() << ")\n";
    out << "median processor time: collector's tools " << median(collectorToolCpu) << " ms, collector "
        << median(collectorOwnCpu) << " ms, minimal scan's tools " << median(handToolCpu) << " ms\n";
    if (!other.isEmpty()) {
        const qint64 otherCollector = median(otherTimes);
        const qint64 otherHand = median(otherHandTimes);
        out << "compared: collector " << otherCollector << " ms, minimal scan " << otherHand << " ms, ratio "
            << QString::number(double(otherCollector) / double(qMax<qint64>(1, otherHand)), 'f', 3) << "\n";
    }
    return 0;
}
