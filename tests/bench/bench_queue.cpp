// Times a big queue: a job list of 10,000 jobs (each a video sub-job, an
// ffmpeg | x264 chain, and a mkvmerge sub-job) loaded into the queue tab as
// the main window loads it (in steps from the event loop), shown
// (offscreen), and saved again as the queue's own saves run (from a snapshot,
// off the GUI thread). A heartbeat timer on the GUI thread measures the
// longest time it could not run: the longest the window would freeze while
// the list is loaded and shown, and while it is saved. The peak memory of
// the process during each round is read after it.
//
// "--records": each job is one as a restart finds it, a two-pass job with
// two sound tracks and a subtitle (eleven sub-jobs), with the record of the
// files its finished steps wrote (sealed, their files on disk in job
// folders of a pool) and of its analysed input; every other job finished
// whole, the others stopped after their sound and subtitle. The list is
// restored as the program restores its queue at its start.
//
// Then the job list reader on its own, fed in the parts the queue reads
// (128 KiB): a list of a tenth of the jobs against the whole list, and one
// record of 8 MB against one of 80 MB (both passed over as damage), each
// pair with the ratio of their times; reading is linear when 10 times the
// text costs about 10 times the time.
//
//   bench_queue [rounds] [jobs] [--no-log] [--no-reader] [--no-tab] [--records]
//                                                         (default 5 rounds of 10000 jobs)

#include "BenchSupport.h"

#include "core/CommandText.h"
#include "core/messaging/MessageCentral.h"
#include "core/messaging/MessageConsumers.h"
#include "core/models/GlobalDataModel.h"
#include "jobs/execution/AnalysedInputs.h"
#include "jobs/execution/JobFileRecord.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextStream>
#include <QTimer>

#include <limits>
#include <memory>

namespace {

Job record(const QString &id, const QString &call, const QString &output)
{
    Job job;
    job.setId(id);
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    job.setCall(call);
    job.setTempPath(QStringLiteral("/tmp/vidrax-bench/temp"));
    job.setOutputFolder(QStringLiteral("/tmp/vidrax-bench/output"));
    job.setOutput(output);
    return job;
}

QByteArray jobList(int jobs)
{
    const QByteArray separator = JobListText::separator().toUtf8();
    QByteArray bytes("\xEF\xBB\xBF");
    for (int number = 1; number <= jobs; ++number) {
        const QString name = QStringLiteral("/media/holiday %1").arg(number);
        const QString stream = QStringLiteral("/tmp/vidrax-bench/temp/holiday %1.264").arg(number);
        const QString output = QStringLiteral("/tmp/vidrax-bench/output/holiday %1.mkv").arg(number);
        const QString video =
            CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-threads"),
                               QStringLiteral("8"), QStringLiteral("-i"), name + QStringLiteral(".mp4"),
                               QStringLiteral("-map"), QStringLiteral("0:0"), QStringLiteral("-an"),
                               QStringLiteral("-sn"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                               QStringLiteral("-f"), QStringLiteral("yuv4mpegpipe"), QStringLiteral("-")})
            + CommandText::chainSeparator()
            + CommandText::join({QStringLiteral("x264"), QStringLiteral("--preset"), QStringLiteral("medium"),
                                 QStringLiteral("--crf"), QStringLiteral("20"), QStringLiteral("--profile"),
                                 QStringLiteral("high"), QStringLiteral("--level"), QStringLiteral("4.1"),
                                 QStringLiteral("--demuxer"), QStringLiteral("y4m"), QStringLiteral("--output"),
                                 stream, QStringLiteral("-")});
        const QString mux = CommandText::join({QStringLiteral("mkvmerge"), QStringLiteral("-o"), output,
                                               QStringLiteral("--language"), QStringLiteral("0:und"), stream});
        const QString parent = QStringLiteral("J%1").arg(number);
        // Straight into the file's bytes: the list is never held twice, so
        // the rounds' memory is the queue's.
        if (number > 1)
            bytes += separator;
        bytes += record(parent + QStringLiteral("_01_video"), video, stream).toString().toUtf8();
        bytes += separator;
        bytes += record(parent + QStringLiteral("_02_mux"), mux, output).toString().toUtf8();
    }
    return bytes;
}

QString quoted(const QString &path)
{
    return CommandText::join(QStringList{path});
}

// A list of jobs as a restart finds them (see "--records"); their files go
// into folder.
QByteArray jobListWithRecords(int jobs, const QString &folder)
{
    const QByteArray separator = JobListText::separator().toUtf8();
    const QDir root(folder);
    // As many job folders as a busy temporary folder holds; the jobs share
    // them in turn, each with the names of its own steps.
    const int pool = qMin(jobs, 1000);
    const QStringList intermediates{QStringLiteral("audio 1.ac3"),   QStringLiteral("audio 2.ac3"),
                                    QStringLiteral("subtitle 3.srt"), QStringLiteral("video.stats"),
                                    QStringLiteral("video.stats.mbtree"), QStringLiteral("video.264")};
    const qint64 sinceMs = QDateTime::currentMSecsSinceEpoch() - 100;
    for (int number = 0; number < pool; ++number) {
        for (const QString &name : intermediates)
            Bench::writeFile(root.filePath(QStringLiteral("vidrax-job-%1/%2").arg(number).arg(name)), QByteArray());
    }
    QDir().mkpath(root.filePath(QStringLiteral("output")));
    for (int number = 1; number <= jobs; number += 2)
        Bench::writeFile(root.filePath(QStringLiteral("output/holiday %1.mkv").arg(number)), QByteArray());
    QByteArray bytes("\xEF\xBB\xBF");
    QByteArray carried;
    for (int number = 1; number <= jobs; ++number) {
        const bool finished = number % 2 == 1;
        const QString temp = root.filePath(QStringLiteral("vidrax-job-%1").arg(number % pool));
        const QDir job(temp);
        const QString input = QStringLiteral("/media/holiday %1.mkv").arg(number);
        const QString output = root.filePath(QStringLiteral("output/holiday %1.mkv").arg(number));
        const QString parent = QStringLiteral("J%1").arg(number);
        QStringList files;
        for (const QString &name : intermediates)
            files << job.filePath(name);
        const QStringList picture{QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-threads"),
                                  QStringLiteral("8"), QStringLiteral("-i"), input, QStringLiteral("-map"),
                                  QStringLiteral("0:0"), QStringLiteral("-an"), QStringLiteral("-sn"),
                                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-f"),
                                  QStringLiteral("yuv4mpegpipe"), QStringLiteral("-")};
        const auto pass = [&](int number, const QString &to) {
            return CommandText::join(picture) + CommandText::chainSeparator()
                   + CommandText::join({QStringLiteral("x264"), QStringLiteral("--preset"), QStringLiteral("medium"),
                                        QStringLiteral("--bitrate"), QStringLiteral("2500"), QStringLiteral("--pass"),
                                        QString::number(number), QStringLiteral("--stats"), files.at(3),
                                        QStringLiteral("--profile"), QStringLiteral("high"), QStringLiteral("--level"),
                                        QStringLiteral("4.1"), QStringLiteral("--demuxer"), QStringLiteral("y4m"),
                                        QStringLiteral("--output"), to, QStringLiteral("-")});
        };
        const auto sound = [&](int track, const QString &to) {
            return CommandText::join({QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-i"), input,
                                      QStringLiteral("-map"), QStringLiteral("0:%1").arg(track), QStringLiteral("-vn"),
                                      QStringLiteral("-sn"), QStringLiteral("-c:a"), QStringLiteral("ac3"),
                                      QStringLiteral("-b:a"), QStringLiteral("384k"), to});
        };
        struct Step
        {
            QString kind;
            QString call;
            QString output;
        };
        QVector<Step> steps{
            {QStringLiteral("audio"), sound(1, files.at(0)), files.at(0)},
            {QStringLiteral("audio"), sound(2, files.at(1)), files.at(1)},
            {QStringLiteral("subtitle"),
             CommandText::join({QStringLiteral("mkvextract"), QStringLiteral("tracks"), input,
                                QStringLiteral("3:") + files.at(2)}),
             files.at(2)},
            {QStringLiteral("video"), pass(1, QStringLiteral("/dev/null")), files.at(3)},
            {QStringLiteral("video"), pass(2, files.at(5)), files.at(5)},
            {QStringLiteral("mux"),
             CommandText::join({QStringLiteral("mkvmerge"), QStringLiteral("-o"), output, QStringLiteral("--language"),
                                QStringLiteral("0:und"), files.at(5), QStringLiteral("--language"),
                                QStringLiteral("0:eng"), files.at(0), QStringLiteral("--language"),
                                QStringLiteral("0:deu"), files.at(1), QStringLiteral("--language"),
                                QStringLiteral("0:eng"), files.at(2)}),
             output}};
        for (const int file : {0, 1, 2, 3, 5})
            steps.append({QStringLiteral("cleanUp"), quoted(files.at(file)), QString()});
        // What the finished steps wrote, as they recorded it.
        JobFileRecord written;
        const int done = finished ? steps.size() : 3;
        for (int step = 0; step < steps.size(); ++step) {
            const QString id = parent + QLatin1Char('_') + Job::subJobNumber(step + 1) + QLatin1Char('_')
                               + steps.at(step).kind;
            Job sub = record(id, steps.at(step).call, steps.at(step).output);
            sub.setTempPath(temp);
            sub.setOutputFolder(root.filePath(QStringLiteral("output")));
            if (step < done) {
                sub.setState(FINISHED);
                sub.setProgress(QStringLiteral("100"));
                sub.setStartTime(QStringLiteral("2026-12-30 21:14:03"));
                sub.setEndTime(QStringLiteral("2026-12-30 21:16:41"));
                if (step < 3) {
                    written.noteWritten(id, files.at(step), sinceMs);
                } else if (step == 3) {
                    written.noteWritten(id, files.at(3), sinceMs);
                    written.noteWritten(id, files.at(4), sinceMs);
                } else if (step == 4) {
                    written.noteWritten(id, files.at(5), sinceMs);
                } else if (step == 5) {
                    written.noteWritten(id, output, sinceMs);
                }
            }
            if (number > 1 || step > 0)
                bytes += separator;
            bytes += sub.toString().toUtf8();
        }
        carried += separator;
        carried += JobListText::writtenFilesRecord(parent, written.toText()).toUtf8();
        Platform::FileIdentity analysed;
        analysed.exists = analysed.isRegularFile = true;
        analysed.device = 2049;
        analysed.inode = 1000000 + number;
        analysed.size = 1500000000LL + number;
        analysed.modifiedNs = 1767000000000000000LL + number;
        carried += separator;
        carried += AnalysedInputs::carrierRecord(parent, AnalysedInputs::toText(AnalysedInputs::Identities{{input, analysed}})).toUtf8();
    }
    // As the queue saves them: after the jobs' records.
    bytes += carried;
    bytes += separator;
    bytes += JobListText::sealedListRecord().toUtf8();
    return bytes;
}

// Starts the process's peak memory afresh (Linux 4.0 and later).
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The longest time between two heartbeats of the GUI thread.
class Heartbeat : public QObject
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = qMax(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start(2);
    }
    qint64 longestMs()
    {
        m_timer.stop();
        return m_longest / 1000000;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU time (user + system) of the calling thread, in milliseconds.
qint64 threadCpuMs()
{
    return Bench::usageCpuMs(RUSAGE_THREAD);
}

struct Round
{
    qint64 loadMs = -1;
    // What the load cost the GUI thread, whatever else the machine runs.
    qint64 loadCpuMs = -1;
    qint64 saveMs = -1;
    qint64 longestLoadBlockMs = -1;
    qint64 longestSaveBlockMs = -1;
    int rows = 0;
};

Round runRound(const QString &listPath, const QString &savedPath, const QHash<QString, QString> &tools, bool restore)
{
    JobManagerModel model;
    auto tab = std::make_unique<VdxJobManagerTab>();
    auto *mediator = new JobMediator(tab.get(), &model);
    tab->init(mediator);
    JobManager manager(nullptr, QString(), 1, true, QStringLiteral("00FF00FF"), false);
    // "--no-tab": the manager alone, to tell its share from the tab's.
    if (!QCoreApplication::arguments().contains(QStringLiteral("--no-tab")))
        manager.connectToTab(tab.get());
    manager.setToolPaths(tools);
    tab->resize(1200, 800);
    tab->show();
    runEventsFor(50);

    Round round;
    Heartbeat heartbeat;
    heartbeat.start();
    runEventsFor(20);
    // As the window loads a list: in steps from the event loop, until the
    // manager says the list is in.
    QElapsedTimer clock;
    QEventLoop loaded;
    qint64 cpuAtStart = 0;
    QObject::connect(&manager, &JobManager::jobListLoaded, &loaded, [&](const QString &, bool accepted) {
        round.loadMs = accepted ? clock.elapsed() : -1;
        round.loadCpuMs = threadCpuMs() - cpuAtStart;
        loaded.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        cpuAtStart = threadCpuMs();
        if (restore)
            manager.restoreJobList(listPath);
        else
            manager.loadJobListInSteps(listPath);
    });
    loaded.exec();
    // What the rows cost to lay out and paint comes after the last step.
    runEventsFor(300);
    round.longestLoadBlockMs = heartbeat.longestMs();
    if (QCoreApplication::arguments().contains(QStringLiteral("--no-tab"))) {
        QSet<QString> parents;
        for (const QString &id : manager.jobIds())
            parents.insert(Job::parentIdOf(id));
        round.rows = parents.size();
    } else {
        round.rows = tab->jobCount();
    }
    heartbeat.start();
    // From the request to the file written and committed.
    QEventLoop saved;
    QObject::connect(&manager, &JobManager::jobListSaved, &saved, [&](const QString &, bool ok) {
        round.saveMs = ok ? clock.elapsed() : -1;
        saved.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        manager.saveJobListInBackground(savedPath);
    });
    saved.exec();
    runEventsFor(100);
    round.longestSaveBlockMs = heartbeat.longestMs();
    return round;
}

// A memory figure of the process's status in MiB: VmHWM (its peak resident
// memory so far) or VmRSS (what it holds now).
qint64 memoryMiB(const QByteArray &field = QByteArrayLiteral("VmHWM:"))
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() / 1024;
    }
    return -1;
}


// Reads the text in parts of the queue's size; the time in milliseconds.
double readingMs(const QString &text, const QSet<QString> &tools, int *records)
{
    QElapsedTimer clock;
    clock.start();
    JobListText::Reader reader(tools);
    const int part = 128 * 1024;
    for (int at = 0; at < text.size(); at += part) {
        reader.append(text.mid(at, part));
        reader.read(std::numeric_limits<int>::max());
    }
    reader.finish();
    reader.read(std::numeric_limits<int>::max());
    *records = reader.takeParsed().records().size();
    return clock.nsecsElapsed() / 1e6;
}

void compareReading(QTextStream &out, const QString &what, const QString &small, const QString &large,
                    const QSet<QString> &tools, int rounds)
{
    QVector<double> smallMs, largeMs;
    int smallRecords = 0;
    int largeRecords = 0;
    for (int round = 0; round < rounds; ++round) {
        smallMs << readingMs(small, tools, &smallRecords);
        largeMs << readingMs(large, tools, &largeRecords);
    }
    const double a = Bench::median(smallMs);
    const double b = Bench::median(largeMs);
    out << QStringLiteral("reader, %1: %2 MiB (%3 records kept) %4 ms, %5 MiB (%6 records kept) %7 ms, "
                          "ratio %8 for %9x the text (goal <= 12)\n")
               .arg(what)
               .arg(small.size() / (1024.0 * 1024.0), 0, 'f', 1)
               .arg(smallRecords)
               .arg(a, 0, 'f', 1)
               .arg(large.size() / (1024.0 * 1024.0), 0, 'f', 1)
               .arg(largeRecords)
               .arg(b, 0, 'f', 1)
               .arg(b / a, 0, 'f', 2)
               .arg(double(large.size()) / small.size(), 0, 'f', 1);
    out.flush();
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Platform::MemoryCredentialStore credentials;
    Platform::setCredentialStore(&credentials);
    // The window's message road: what the queue logs reaches the log view
    // (three of them in the window) and the console. "--no-log" leaves it
    // out, as the figures of earlier versions were taken.
    const bool logRoad = !QCoreApplication::arguments().contains(QStringLiteral("--no-log"));
    // As the program runs at its default debug level: no traces.
    ConsoleConsumer::setTracesShown(false);
    GlobalDataModel globalModel;
    MessageCentral messages;
    QTextBrowser logView;
    if (logRoad) {
        messages.setupConsumers(&globalModel, QStringLiteral("bench"));
        messages.connectLogOutput(&logView, SLOT(append(QString)));
    }
    const int rounds = qMax(1, argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5);
    const int jobs = qMax(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10000);
    QTextStream out(stdout);

    QTemporaryDir folder;
    const QString listPath = folder.filePath(QStringLiteral("jobs.txt"));
    const QString savedPath = folder.filePath(QStringLiteral("saved.txt"));
    const bool withRecords = QCoreApplication::arguments().contains(QStringLiteral("--records"));
    QByteArray list = withRecords ? jobListWithRecords(jobs, folder.path()) : jobList(jobs);
    // As Config sets it: the job folders lie in the temporary path.
    if (withRecords)
        JobFolders::setConfiguredTempPath(folder.path());
    Bench::writeFile(listPath, list);
    out << "a list of " << jobs << " jobs" << (withRecords ? " with their records" : "") << ", "
        << list.size() / 1024 << " KiB\n";
    list.clear();
    list.squeeze();
    const QHash<QString, QString> tools{{QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")},
                                        {QStringLiteral("x264"), QStringLiteral("/usr/bin/x264")},
                                        {QStringLiteral("mkvmerge"), QStringLiteral("/usr/bin/mkvmerge")},
                                        {QStringLiteral("mkvextract"), QStringLiteral("/usr/bin/mkvextract")}};

    out << "resident before the rounds: " << memoryMiB(QByteArrayLiteral("VmRSS:")) << " MiB\n";
    QVector<qint64> loads, loadCpus, saves, blocks, saveBlocks, memories;
    for (int number = 1; number <= rounds; ++number) {
        resetPeakMemory();
        const Round round = runRound(listPath, savedPath, tools, withRecords);
        out << QStringLiteral("round %1: load %2 ms (GUI thread CPU %8 ms), %3 rows shown, save %4 ms, GUI thread "
                              "blocked at most %5 ms while loading and showing, %6 ms while saving, peak memory %7 MiB\n")
                   .arg(number)
                   .arg(round.loadMs)
                   .arg(round.rows)
                   .arg(round.saveMs)
                   .arg(round.longestLoadBlockMs)
                   .arg(round.longestSaveBlockMs)
                   .arg(memoryMiB())
                   .arg(round.loadCpuMs);
        out.flush();
        if (round.rows != jobs || round.loadMs < 0 || round.saveMs < 0)
            return 1;
        loads << round.loadMs;
        loadCpus << round.loadCpuMs;
        memories << memoryMiB();
        saves << round.saveMs;
        blocks << round.longestLoadBlockMs;
        saveBlocks << round.longestSaveBlockMs;
    }
    out << QStringLiteral("median of %1: load %2 ms (GUI thread CPU %6 ms), save %3 ms, GUI thread blocked at most "
                          "%4 ms while loading and showing, %5 ms while saving, peak memory %7 MiB (goals for 100,000 "
                          "jobs: load < 3000 ms, save < 1000 ms, blocked <= 50 ms, memory < 300 MiB)\n")
               .arg(rounds)
               .arg(Bench::median(loads))
               .arg(Bench::median(saves))
               .arg(Bench::median(blocks))
               .arg(Bench::median(saveBlocks))
               .arg(Bench::median(loadCpus))
               .arg(Bench::median(memories));
    out.flush();
    if (QCoreApplication::arguments().contains(QStringLiteral("--no-reader"))) {
        Platform::setCredentialStore(nullptr);
        return 0;
    }

    const QSet<QString> known = JobListText::knownToolNames(tools);
    QFile listFile(listPath);
    listFile.open(QIODevice::ReadOnly);
    const QString whole = QString::fromUtf8(listFile.readAll().mid(3));
    int tenth = whole.size() / 10;
    tenth = whole.indexOf(JobListText::separator(), tenth);
    compareReading(out, QStringLiteral("job lists"), whole.left(tenth), whole, known, rounds);
    // One line of damage amid two records: passed over without being kept.
    const QString before = whole.left(whole.indexOf(JobListText::separator()) + JobListText::separator().size());
    const auto damaged = [&before](int megabytes) {
        return before + QStringLiteral("J0_01_video :*: ") + QString(megabytes * 1024 * 1024, QLatin1Char('0'))
               + JobListText::separator() + before.left(before.size() - JobListText::separator().size());
    };
    compareReading(out, QStringLiteral("one long record"), damaged(8), damaged(80), known, rounds);
    Platform::setCredentialStore(nullptr);
    return 0;
}
