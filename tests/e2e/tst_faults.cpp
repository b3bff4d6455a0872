// Faults during the queue, through the main window's job manager and its job
// handler: a tool that crashes, fails or hangs mid-job, a tool that is gone,
// a full disk, a hostile output name. Each faulty job ends in its own state
// with one clear message, the queue goes on to the next job, and nothing is
// written outside the jobs' folders.
#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/EndToEndFixture.h"
#include "support/FakeTool.h"
#include "support/MainWindowTestJobs.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"
#include "support/TestTimeouts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestFaults : public EndToEndFixture
{
    Q_OBJECT

public:
    TestFaults() : EndToEndFixture({"ffmpeg"}, Runs::Window) {}

private:
    // A waiting video sub-job of parentId running call, writing output.
    static QString record(const QString &parentId, const QStringList &call, const QString &output)
    {
        Job job;
        job.setId(parentId + QStringLiteral("_01_video"));
        job.setProgress(QStringLiteral("0"));
        job.setLength(QStringLiteral("25/25"));
        job.setState(WAITING);
        job.setCall(CommandText::join(call));
        job.setOutputFolder(QFileInfo(output).path());
        job.setOutput(output);
        job.setSubJobOutput(output);
        return job.toString();
    }

    // Every file below the folder, relative to it, except the settings.
    static QStringList filesBelow(const QString &folder)
    {
        QStringList files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = QDir(folder).relativeFilePath(it.next());
            if (!path.startsWith(QLatin1String("config/")) && !path.startsWith(QLatin1String("tools/")))
                files << path;
        }
        files.sort();
        return files;
    }

    // A tool path as the configuration hands it to the queue.
    void useTool(const QString &name, const QString &path)
    {
        m_window->globalModel()->setValue(name, path);
        m_tools.insert(name, path);
        m_window->jobManager()->setToolPaths(m_tools);
    }

    JobState stateOf(const QString &parentId) const
    {
        const Job *job = m_window->jobManager()->job(parentId + QStringLiteral("_01_video"));
        return job ? job->state() : UNINITIALIZED;
    }

private slots:
    void init()
    {
        EndToEndFixture::init();
        QVERIFY(QDir().mkpath(folder().filePath(QStringLiteral("config"))));
        QVERIFY(QDir().mkpath(folder().filePath(QStringLiteral("out"))));
        m_window = makeTestMainWindow(m_startTime, folder().filePath(QStringLiteral("config")));
        m_tools = {{QStringLiteral("ffmpeg"), QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))}};
    }
    void cleanup()
    {
        m_window.reset();
        EndToEndFixture::cleanup();
    }

    void faultyJobEndsAndTheQueueGoesOn_data();
    void faultyJobEndsAndTheQueueGoesOn();
    void fakeHungToolIsStoppedAndTheQueueGoesOn();
    void hostileOutputNameIsWrittenAsItIs_data();
    void hostileOutputNameIsWrittenAsItIs();

private:
    QTime m_startTime = QTime::currentTime();
    std::unique_ptr<VidraxMainWindow> m_window;
    QHash<QString, QString> m_tools;
};

void TestFaults::faultyJobEndsAndTheQueueGoesOn_data()
{
    QTest::addColumn<QString>("tool");     // the job's tool: "fake", "missing" or "limited"
    QTest::addColumn<QString>("scenario"); // for the fake
    QTest::addColumn<QString>("message");  // the one message that names the fault

    QTest::newRow("fake tool crashes mid-job")
        << "fake" << "errraw frames 5/25\\r\npause 50\nerrraw frames 10/25\\r\ncrash SEGV\n" << "Crashed";
    QTest::newRow("fake tool fails mid-job")
        << "fake" << "errraw frames 5/25\\r\nerr x264 [error]: could not write frame\nexit 1\n" << "could not write frame";
    QTest::newRow("fake tool prints garbage and dies")
        << "fake" << "garbage 4096\ncrash ABRT\n" << "Crashed";
    QTest::newRow("missing tool") << "missing" << QString() << "doesn't exist";
    QTest::newRow("full disk") << "limited" << QString() << "File too large";
}

// A faulty job, then a good one: the first fails with its message, the second
// runs to its end all the same.
void TestFaults::faultyJobEndsAndTheQueueGoesOn()
{
    QFETCH(QString, tool);
    QFETCH(QString, scenario);
    QFETCH(QString, message);
    const QString out = folder().filePath(QStringLiteral("out"));
    const QString tools = folder().filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(tools));

    std::unique_ptr<FakeTool> fake;
    QString faultyOutput = QDir(out).filePath(QStringLiteral("faulty.264"));
    QStringList call{QStringLiteral("x264"), QStringLiteral("--output"), faultyOutput, QStringLiteral("input.y4m")};
    if (tool == QLatin1String("fake")) {
        fake = std::make_unique<FakeTool>(QStringLiteral("x264"), scenario, tools);
        VERIFY_FAKE_TOOL(*fake);
        useTool(QStringLiteral("x264"), fake->path());
    } else if (tool == QLatin1String("missing")) {
        // Named in the settings, gone from the disk.
        useTool(QStringLiteral("x264"), tools + QStringLiteral("/x264"));
    } else {
        // The real ffmpeg under a file-size limit, as on a full disk: writing
        // fails with EFBIG instead of the process being killed. The good
        // job's few small frames fit below it.
        const QString wrapper = tools + QStringLiteral("/ffmpeg");
        QFile file(wrapper);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntrap '' XFSZ\nulimit -f 64\nexec " + QFile::encodeName(
                       QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))) + " \"$@\"\n");
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
        useTool(QStringLiteral("ffmpeg"), wrapper);
        faultyOutput = QDir(out).filePath(QStringLiteral("faulty.mkv"));
        call = QStringList{QStringLiteral("ffmpeg"), QStringLiteral("-y"), QStringLiteral("-nostdin"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("testsrc=size=320x240:rate=25"), QStringLiteral("-frames:v"),
                           QStringLiteral("25"), QStringLiteral("-c:v"), QStringLiteral("ffv1"), faultyOutput};
    }

    MessageRecorder messages;
    emit m_window->jobCreator()->newJob(record(QStringLiteral("faulty"), call, faultyOutput));
    const QString goodOutput = QDir(out).filePath(QStringLiteral("good.mkv"));
    emit m_window->jobCreator()->newJob(quickJob(QStringLiteral("good"), goodOutput));
    m_window->startJobs();
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(QStringLiteral("good")) == FINISHED, TestTimeouts::ms(60000));

    QCOMPARE(JobManager::stateName(stateOf(QStringLiteral("faulty"))), JobManager::stateName(CRASHED));
    QVERIFY2(QFileInfo(goodOutput).size() > 0, "the job after the faulty one did not run");
    // The failure is said once, in the job's report or as an error.
    const QStringList errors = messages.containing(ERROR | REPORT, message);
    QVERIFY2(errors.size() == 1, qPrintable(messages.texts(ERROR | REPORT).join(QLatin1Char('\n'))));
    if (fake)
        QCOMPARE(fake->invocations().size(), 1);
    // Only the two jobs' outputs, nothing beside them (a failed output may remain).
    QStringList expected{QStringLiteral("out/good.mkv")};
    QStringList files = filesBelow(folder().path());
    files.removeAll(QDir(folder().path()).relativeFilePath(faultyOutput));
    QCOMPARE(files, expected);
}

void TestFaults::fakeHungToolIsStoppedAndTheQueueGoesOn()
{
    const QString tools = folder().filePath(QStringLiteral("tools"));
    QVERIFY(QDir().mkpath(tools));
    FakeTool fake(QStringLiteral("x264"), QStringLiteral("errraw frames 5/25\\r\nhang\n"), tools);
    VERIFY_FAKE_TOOL(fake);
    useTool(QStringLiteral("x264"), fake.path());
    const QString out = folder().filePath(QStringLiteral("out"));
    const QString hungOutput = QDir(out).filePath(QStringLiteral("hung.264"));
    JobManager *manager = m_window->jobManager();
    emit m_window->jobCreator()->newJob(record(
        QStringLiteral("hung"), {QStringLiteral("x264"), QStringLiteral("--output"), hungOutput, QStringLiteral("in.y4m")},
        hungOutput));
    const QString goodOutput = QDir(out).filePath(QStringLiteral("good.mkv"));
    emit m_window->jobCreator()->newJob(quickJob(QStringLiteral("good"), goodOutput));
    m_window->startJobs();
    QTRY_VERIFY_WITH_TIMEOUT(fake.invocations().size() == 1, TestTimeouts::ms(30000));
    QCOMPARE(stateOf(QStringLiteral("hung")), STARTED);
    QCOMPARE(stateOf(QStringLiteral("good")), WAITING);

    MessageRecorder messages;
    manager->stopJobs({QStringLiteral("hung")});
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(QStringLiteral("hung")) != STARTED, TestTimeouts::ms(30000));
    QCOMPARE(JobManager::stateName(stateOf(QStringLiteral("hung"))), JobManager::stateName(STOPPED));
    // The queue takes the next job; the stopped one waits for the user.
    m_window->startJobs();
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(QStringLiteral("good")) == FINISHED, TestTimeouts::ms(60000));
    QCOMPARE(JobManager::stateName(stateOf(QStringLiteral("hung"))), JobManager::stateName(STOPPED));
    QVERIFY(QFileInfo(goodOutput).size() > 0);
    QCOMPARE(fake.invocations().size(), 1);
}

void TestFaults::hostileOutputNameIsWrittenAsItIs_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes") << QStringLiteral("it's a \"clip\".mkv");
    QTest::newRow("command substitution") << QStringLiteral("$(touch pwned) `touch pwned`.mkv");
    QTest::newRow("pipe") << QStringLiteral("a | touch pwned.mkv");
    QTest::newRow("leading dash") << QStringLiteral("-y -f.mkv");
    QTest::newRow("unicode") << QStringLiteral("Ünïcødé 映像 🎬.mkv");
    // The program's own list and field separators.
    QTest::newRow("list separator") << QStringLiteral("a ### b.mkv");
    QTest::newRow("field separator") << QStringLiteral("a :*: b.mkv");
}

void TestFaults::hostileOutputNameIsWrittenAsItIs()
{
    QFETCH(QString, name);
    const QString out = folder().filePath(QStringLiteral("out"));
    const QString output = QDir(out).filePath(name);
    const QString after = QDir(out).filePath(QStringLiteral("after.mkv"));
    emit m_window->jobCreator()->newJob(quickJob(QStringLiteral("hostile"), output));
    emit m_window->jobCreator()->newJob(quickJob(QStringLiteral("after"), after));
    m_window->startJobs();
    QTRY_VERIFY_WITH_TIMEOUT(stateOf(QStringLiteral("after")) == FINISHED, TestTimeouts::ms(60000));
    QCOMPARE(JobManager::stateName(stateOf(QStringLiteral("hostile"))), JobManager::stateName(FINISHED));
    QVERIFY(QFileInfo(output).size() > 0);
    QStringList expected{QStringLiteral("out/after.mkv"), QStringLiteral("out/") + name};
    expected.sort();
    QCOMPARE(filesBelow(folder().path()), expected);
    QVERIFY(!QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
}

QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
