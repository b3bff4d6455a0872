// Times a big queue: a job list of 10,000 jobs (each a video sub-job, an
// ffmpeg | x264 chain, and a mkvmerge sub-job) loaded into the queue tab as
// the main window loads it (in steps from the event loop), shown
// (offscreen), and saved again. A heartbeat timer on the GUI thread measures
// the longest time it could not run: the longest the window would freeze
// while the list is loaded and shown, and while it is saved.
//
//   bench_queue [rounds] [jobs] [--no-log]      (default 5 rounds of 10000 jobs)

#include "BenchSupport.h"

#include "core/CommandText.h"
#include "core/messaging/MessageCentral.h"
#include "core/models/GlobalDataModel.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextStream>
#include <QTimer>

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
    QStringList texts;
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
        texts << record(parent + QStringLiteral("_01_video"), video, stream).toString()
              << record(parent + QStringLiteral("_02_mux"), mux, output).toString();
    }
    return QByteArray("\xEF\xBB\xBF") + texts.join(JobListText::separator()).toUtf8();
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

struct Round
{
    qint64 loadMs = -1;
    qint64 saveMs = -1;
    qint64 longestLoadBlockMs = -1;
    qint64 longestSaveBlockMs = -1;
    int rows = 0;
};

Round runRound(const QString &listPath, const QString &savedPath, const QHash<QString, QString> &tools)
{
    JobManagerModel model;
    auto tab = std::make_unique<VdxJobManagerTab>();
    auto *mediator = new JobMediator(tab.get(), &model);
    tab->init(mediator);
    JobManager manager(nullptr, QString(), 1, true, QStringLiteral("00FF00FF"), false);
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
    QObject::connect(&manager, &JobManager::jobListLoaded, &loaded, [&](const QString &, bool accepted) {
        round.loadMs = accepted ? clock.elapsed() : -1;
        loaded.quit();
    });
    QTimer::singleShot(0, [&] {
        clock.start();
        manager.loadJobListInSteps(listPath);
    });
    loaded.exec();
    // What the rows cost to lay out and paint comes after the last step.
    runEventsFor(300);
    round.longestLoadBlockMs = heartbeat.longestMs();
    round.rows = tab->jobCount();
    heartbeat.start();
    QTimer::singleShot(0, [&] {
        clock.start();
        round.saveMs = manager.saveJobList(savedPath) ? clock.elapsed() : -1;
    });
    runEventsFor(100);
    round.longestSaveBlockMs = heartbeat.longestMs();
    return round;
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
    const QByteArray list = jobList(jobs);
    Bench::writeFile(listPath, list);
    out << "a list of " << jobs << " jobs, " << list.size() / 1024 << " KiB\n";
    const QHash<QString, QString> tools{{QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")},
                                        {QStringLiteral("x264"), QStringLiteral("/usr/bin/x264")},
                                        {QStringLiteral("mkvmerge"), QStringLiteral("/usr/bin/mkvmerge")}};

    QVector<qint64> loads, saves, blocks, saveBlocks;
    for (int number = 1; number <= rounds; ++number) {
        const Round round = runRound(listPath, savedPath, tools);
        out << QStringLiteral("round %1: load %2 ms, %3 rows shown, save %4 ms, GUI thread blocked at most %5 ms "
                              "while loading and showing, %6 ms while saving\n")
                   .arg(number)
                   .arg(round.loadMs)
                   .arg(round.rows)
                   .arg(round.saveMs)
                   .arg(round.longestLoadBlockMs)
                   .arg(round.longestSaveBlockMs);
        out.flush();
        if (round.rows != jobs || round.loadMs < 0 || round.saveMs < 0)
            return 1;
        loads << round.loadMs;
        saves << round.saveMs;
        blocks << round.longestLoadBlockMs;
        saveBlocks << round.longestSaveBlockMs;
    }
    out << QStringLiteral("median of %1: load %2 ms (goal < 1000 ms), save %3 ms (goal < 1000 ms), GUI thread "
                          "blocked at most %4 ms while loading and showing (goal <= 50 ms), %5 ms while saving\n")
               .arg(rounds)
               .arg(Bench::median(loads))
               .arg(Bench::median(saves))
               .arg(Bench::median(blocks))
               .arg(Bench::median(saveBlocks));
    Platform::setCredentialStore(nullptr);
    return 0;
}
