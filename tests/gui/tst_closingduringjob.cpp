// Closing the main window while a real ffmpeg job runs: the question names
// the running job and says it will be stopped; "No" leaves it running;
// "Yes" stops it, removes what it was writing, keeps it in the saved queue
// as a waiting job and only then ends the program; started again, the
// program holds the waiting job's name with no file in the output folder
// and runs the job to its end. The job's input is a FIFO the test feeds,
// so the job runs until the test has seen what it looks at.
#include "core/gui/Presenter.h"
#include "core/process/ToolProcess.h"
#include "core/tables/ResourceTables.h"
#include "gui/VidraxMainWindow.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobListText.h"
#include "calls/FFmpegCallFixtures.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/FedFifo.h"
#include "support/TestMainWindow.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "support/WorkingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int frameWidth = 96;
constexpr int frameHeight = 64;
constexpr int frameCount = 100; // four seconds at 25 frames a second

// ffmpeg encodes the grey frames the test feeds into input, at their own rate
// (-re), and writes each packet out at once: the output grows (in its working
// folder beside it) while the job waits for more input. temp is the job's
// temporary folder.
QString ffmpegRecord(const QString &parentId, const QString &input, const QString &output, const QString &temp)
{
    Job job;
    job.setId(parentId + QStringLiteral("_01_video"));
    job.setProgress(QStringLiteral("0"));
    job.setLength(QStringLiteral("%1/25").arg(frameCount));
    job.setState(WAITING);
    // The input as the program's calls read a file (no raw demuxer on a
    // named file, which a restored call may not use).
    job.setCall(QStringLiteral("ffmpeg -y -nostdin -re -i ")
                + QLatin1Char('"') + input + QStringLiteral("\" -c:v mpeg4 -flush_packets 1 ")
                + QLatin1Char('"') + output + QLatin1Char('"'));
    job.setTempPath(temp);
    job.setOutputFolder(QFileInfo(output).path());
    job.setOutput(output);
    job.setSubJobOutput(output);
    return job.toString();
}

// The close question the presenter holds, answered with the button of that text.
bool answer(RecordingPresenter &presenter, const QString &buttonText, QString *question)
{
    if (presenter.openDialogs.isEmpty())
        return false;
    auto *box = qobject_cast<QMessageBox *>(presenter.openDialogs.takeLast().data());
    if (!box)
        return false;
    *question = box->text();
    for (QAbstractButton *button : box->buttons()) {
        if (button->text() == buttonText) {
            button->click();
            return true;
        }
    }
    return false;
}

QStringList statesInList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList states;
    // The records that carry what the jobs wrote and read are no jobs.
    for (const QString &text : QString::fromUtf8(file.readAll().mid(3)).split(JobListText::separator())) {
        if (Job(text).id() != QLatin1String("UNINITIALIZED"))
            states << jobStateName(Job(text).state());
    }
    return states;
}

} // namespace

class TestClosingDuringJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadResources();
        REQUIRE_TOOLS("ffmpeg");
    }
    void yesStopsTheJobAndKeepsItWaiting();

private:
    QTime m_startTime = QTime::currentTime();
    Platform::MemoryCredentialStore m_store;
};

void TestClosingDuringJob::yesStopsTheJobAndKeepsItWaiting()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("config/Vidrax"));
    QVERIFY(QDir().mkpath(settings));
    const QString output = dir.filePath(QStringLiteral("clip.avi"));
    const QString inputPath = dir.filePath(QStringLiteral("frames.raw"));
    auto input = std::make_unique<FedFifo>(inputPath);
    QVERIFY2(input->isValid(), qPrintable(input->errorString()));
    Platform::setCredentialStore(&m_store);
    RecordingPresenter presenter;
    setPresenter(&presenter);

    auto window = makeTestMainWindow(m_startTime, settings);
    window->loadAutosavedJobs();
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    QString problem;
    const QString temp = JobFolders::makeJobFolder(dir.path(), &problem);
    QVERIFY2(!temp.isEmpty(), qPrintable(problem));
    emit window->jobCreator()->newJob(ffmpegRecord(QStringLiteral("job7"), inputPath, output, temp));
    // A second of the four: the job writes, then waits for the rest.
    input->feed(FedFifo::grayY4m(frameWidth, frameHeight, 25, 0, 25));
    window->startJobs();
    JobManager *manager = window->jobManager();
    QTRY_VERIFY_WITH_TIMEOUT(manager->job(QStringLiteral("job7_01_video"))->state() == STARTED
                                 && QFileInfo(workingFileOf(output)).size() > 0,
                             TestTimeouts::ms(30000));

    // "No": nothing changes.
    window->close();
    QString question;
    QVERIFY(answer(presenter, QStringLiteral("No"), &question));
    QVERIFY2(question.contains(QStringLiteral("Do you really want to close Vidrax?")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("clip.avi")), qPrintable(question));
    // One job: said of it, not of "them".
    QVERIFY2(question.contains(QStringLiteral("Closing stops it; it stays in the queue as a waiting job")),
             qPrintable(question));
    QVERIFY(closing.isEmpty());
    QCOMPARE(manager->runningParents(), QStringList{"job7"});

    // "Yes": the job's tool ends first, then the program.
    window->close();
    QVERIFY(answer(presenter, QStringLiteral("Yes, close it"), &question));
    QVERIFY(closing.wait(TestTimeouts::ms(20000)));
    QVERIFY(ToolProcessRegistry::instance()->isAllReaped());
    QVERIFY(!QFile::exists(output));
    QVERIFY(workingFileOf(output).isEmpty());
    QCOMPARE(statesInList(window->autosavePath()), QStringList{"WAITING"});
    window.reset();
    input.reset();

    // Started again, the job waits and runs to its end.
    auto again = makeTestMainWindow(m_startTime, settings);
    // Where the job's folder was made: a stored job folder is taken only
    // beneath the temporary path set in Config.
    again->globalModel()->setValue(QStringLiteral("defaultTempPath"), dir.path());
    again->loadAutosavedJobs();
    QCOMPARE(again->jobManager()->jobIds(), QStringList{"job7_01_video"});
    QCOMPARE(again->jobManager()->job(QStringLiteral("job7_01_video"))->state(), WAITING);
    // The waiting job's name is held by the program: the output folder holds
    // no file for it.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("clip*")}, QDir::Files | QDir::Hidden), QStringList());
    input = std::make_unique<FedFifo>(inputPath);
    QVERIFY2(input->isValid(), qPrintable(input->errorString()));
    input->feed(FedFifo::grayY4m(frameWidth, frameHeight, 25, 0, frameCount));
    input->end();
    again->startJobs();
    QTRY_VERIFY_WITH_TIMEOUT(again->jobManager()->job(QStringLiteral("job7_01_video"))->state() == FINISHED,
                             TestTimeouts::ms(60000));
    QVERIFY2(qAbs(probedDuration(output) - 4.0) < 0.1, qPrintable(QString::number(probedDuration(output))));
    again.reset();
    setPresenter(nullptr);
    Platform::setCredentialStore(nullptr);
}

QTEST_MAIN(TestClosingDuringJob)
#include "tst_closingduringjob.moc"
