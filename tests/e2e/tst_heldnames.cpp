// The names of queued jobs are held by the program, never by files in the
// output folder, which holds only finished results and what the job running
// now writes: a job stopped in the window and started again leaves nothing
// there while it encodes into its temporary folder; an unattended run of
// three inputs ended by SIGTERM while its first encode runs leaves no file in
// the output folder and no list beside its settings; started again, its
// restored jobs wait and encode with nothing in the output folder either.
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/gui/Presenter.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/creation/OutputReservations.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobManager.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/ConversionRun.h"
#include "support/EndToEndFixture.h"
#include "support/FakeTool.h"
#include "support/FakeX264.h"
#include "support/KnownTools.h"
#include "support/MainWindowTestJobs.h"
#include "support/ProgramRun.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/types.h>

namespace {

QStringList heldNamesIn(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// One run of the real program on the test's folders, its tools (the fake
// x264 among them) taken from the saved tool information.
struct Program
{
    QProcess process;
    QByteArray console;

    bool start(const QString &home, const QStringList &arguments)
    {
        KnownTools::copyInto(home + QStringLiteral("/config"));
        ProgramRun::prepare(process, home + QStringLiteral("/config"), home);
        process.start(ProgramRun::programPath(), arguments);
        return process.waitForStarted(TestTimeouts::ms(10000));
    }
    bool waitFor(const QByteArray &text, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!(console += process.readAll()).contains(text)) {
            if (process.state() == QProcess::NotRunning || clock.elapsed() > limitMs)
                return false;
            process.waitForReadyRead(100);
        }
        return true;
    }
    bool terminate(int limitMs)
    {
        ::kill(pid_t(process.processId()), SIGTERM);
        const bool ended = process.waitForFinished(limitMs);
        console += process.readAll();
        return ended;
    }
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(TestTimeouts::ms(10000));
        }
    }
};

// A waiting sub-job of job P with its folders.
Job stepRecord(const QString &kind, int number, const QStringList &call, const QString &temp, const QString &out,
               const QString &output, const QString &subJobOutput)
{
    Job job;
    job.setId(QStringLiteral("P_%1_%2").arg(Job::subJobNumber(number), kind));
    job.setProgress(QStringLiteral("0"));
    job.setLength(QStringLiteral("25/25"));
    job.setState(WAITING);
    job.setCall(CommandText::join(call));
    job.setTempPath(temp);
    job.setOutputFolder(out);
    job.setOutput(output);
    job.setSubJobOutput(subJobOutput);
    return job;
}

} // namespace

class TestHeldNames : public EndToEndFixture
{
    Q_OBJECT

public:
    TestHeldNames()
        : EndToEndFixture({"ffmpeg", "ffprobe", "x264", "mkvmerge", "mkvextract", "mediainfo", "mplayer"}, Runs::Window)
    {
    }

private slots:
    void stoppedJobLetsItsNameGoAndHoldsItAgain();
    void terminatedUnattendedRunLeavesNoEmptyResult();
};

// The job's first step encodes a source that never ends (in real time, so
// its file stays small) into the temp folder; its muxing step would write
// the name held in the output folder. Stop comes while the first step runs.
void TestHeldNames::stoppedJobLetsItsNameGoAndHoldsItAgain()
{
    QTemporaryDir &dir = folder();
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config"))) && QDir().mkpath(out) && QDir().mkpath(temp));
    QTime startTime = QTime::currentTime();
    std::unique_ptr<VidraxMainWindow> window = makeTestMainWindow(startTime, dir.filePath(QStringLiteral("config")));
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    window->jobManager()->setToolPaths({{QStringLiteral("ffmpeg"), ffmpeg}});

    // Held as the job generation holds the name of a job it queues: by the
    // program, with nothing on disk.
    const QString output = OutputReservations::reserve(QDir(out).filePath(QStringLiteral("P.mkv")));
    QCOMPARE(output, QDir(out).filePath(QStringLiteral("P.mkv")));
    QCOMPARE(heldNamesIn(out), QStringList());
    const QString video = QDir(temp).filePath(QStringLiteral("P_video.mkv"));
    const Job encode = stepRecord(
        QStringLiteral("video"), 1,
        {QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-nostdin"), QStringLiteral("-re"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=64x48:rate=25"),
         QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-flush_packets"), QStringLiteral("1"), video},
        temp, out, output, video);
    const Job mux = stepRecord(QStringLiteral("muxing"), 2,
                               {QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-nostdin"),
                                QStringLiteral("-i"), video, QStringLiteral("-c"), QStringLiteral("copy"), output},
                               temp, out, output, output);
    emit window->jobCreator()->newJob(encode.toString());
    emit window->jobCreator()->newJob(mux.toString());
    JobManager *manager = window->jobManager();
    const auto state = [manager] {
        const Job *job = manager->job(QStringLiteral("P_01_video"));
        return job ? job->state() : UNINITIALIZED;
    };

    for (int round = 0; round < 2; ++round) {
        QFile::remove(video);
        // The queue's start, then the user's start of the stopped job.
        if (round == 0)
            window->startJobs();
        else
            manager->startJobs({QStringLiteral("P")});
        QTRY_VERIFY_WITH_TIMEOUT(state() == STARTED && QFileInfo(video).size() > 0, TestTimeouts::ms(30000));
        // While the job runs, its name is held, and nothing stands in the
        // output folder.
        QVERIFY2(heldNamesIn(out).isEmpty(), qPrintable(heldNamesIn(out).join(QLatin1Char(' '))));
        QCOMPARE(OutputReservations::reserve(output), withNewBeforeExtension(output));
        OutputReservations::release(withNewBeforeExtension(output));
        manager->stopJobs({QStringLiteral("P")});
        QTRY_VERIFY_WITH_TIMEOUT(state() == STOPPED, TestTimeouts::ms(30000));
        QTRY_VERIFY2_WITH_TIMEOUT(heldNamesIn(out).isEmpty(), qPrintable(heldNamesIn(out).join(QLatin1Char(' '))),
                                  TestTimeouts::ms(10000));
    }
    manager->removeJobs({QStringLiteral("P")});
    window.reset();
    QCOMPARE(heldNamesIn(out), QStringList());
}

// The fake x264 holds the first job's encode until the program ends it.
void TestHeldNames::terminatedUnattendedRunLeavesNoEmptyResult()
{
    REQUIRE_PROGRAM();
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString temp = dir.filePath(QStringLiteral("temp"));
    const QString tools = dir.filePath(QStringLiteral("tools"));
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp) && QDir().mkpath(tools));
    QStringList inputs;
    for (const char *name : {"a.mkv", "b.mkv", "c.mkv"}) {
        inputs << dir.filePath(QLatin1String(name));
        QVERIFY(QFile::copy(clip, inputs.last()));
    }
    const QString scenario = fakeX264Scenario(QStringLiteral("hang\n"));
    QVERIFY(!scenario.isEmpty());
    FakeTool x264(QStringLiteral("x264"), scenario, tools);
    VERIFY_FAKE_TOOL(x264);
    QVERIFY(ConversionRun::writeDefaults(
        settings, ConversionRun::runSettings(out, temp, false)
                      + QStringList{QStringLiteral("GlobalDataModel/x264=") + x264.path(),
                                    QStringLiteral("GlobalDataModel/defaultContainer=mkv"),
                                    QStringLiteral("MainTabModel/videoHandling=x264")}));
    const QString heldList = settings + QStringLiteral("/heldOutputNames.json");
    const auto encodes = [&x264] {
        int count = 0;
        for (const FakeTool::Invocation &run : x264.invocations())
            count += run.arguments.contains(QStringLiteral("--fullhelp")) ? 0 : 1;
        return count;
    };

    {
        Program program;
        QVERIFY(program.start(dir.path(), QStringList{QStringLiteral("-autoAdd"), QStringLiteral("addStart"),
                                                      QStringLiteral("--")}
                                              + inputs));
        // All three queued, the first encode under way: the output folder
        // holds nothing yet.
        const auto queued = [&program, &inputs] {
            program.console += program.process.readAll();
            const QByteArray created = program.console.mid(program.console.indexOf("Created jobs for:"));
            for (const QString &input : inputs) {
                if (!created.contains(QFile::encodeName(input)))
                    return false;
            }
            return program.console.contains("Created jobs for:");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(queued() && encodes() > 0, program.console.constData(), TestTimeouts::ms(120000));
        QVERIFY2(heldNamesIn(out).isEmpty(), qPrintable(heldNamesIn(out).join(QLatin1Char(' '))));
        QVERIFY(!QFileInfo::exists(heldList));
        QVERIFY2(program.terminate(TestTimeouts::ms(20000)), program.console.constData());
        QCOMPARE(program.process.exitCode(), 128 + SIGTERM);
    }
    QVERIFY2(heldNamesIn(out).isEmpty(), qPrintable(heldNamesIn(out).join(QLatin1Char(' '))));
    QVERIFY(!QFileInfo::exists(heldList));

    // Started again, the queue comes back and its jobs wait (the first one
    // from its start): no empty file with a result's name comes back.
    QVERIFY(x264.setScenario(fakeX264Scenario(QStringLiteral("hang\n"))));
    Program again;
    QVERIFY(again.start(dir.path(), {}));
    QVERIFY2(again.waitFor("Loaded 3 job(s)", TestTimeouts::ms(60000)), again.console.constData());
    QVERIFY2(heldNamesIn(out).isEmpty(), qPrintable(heldNamesIn(out).join(QLatin1Char(' '))));
    QVERIFY2(again.terminate(TestTimeouts::ms(20000)), again.console.constData());
    QVERIFY2(heldNamesIn(out).isEmpty(), qPrintable(heldNamesIn(out).join(QLatin1Char(' '))));
    QVERIFY(!QFileInfo::exists(heldList));
}

QTEST_MAIN(TestHeldNames)
#include "tst_heldnames.moc"
