/*
 * Runs the job queue tab against a real JobManager and checks what the user would see: rows,
 * progress bar, stored settings, messages, sounds and the signals sent between tab and manager.
 * Tests build their own Queue, put jobs in as serialized records or through a list file, and then
 * click the tab's real buttons. Some let ffmpeg run for real, on a FIFO or a generated clip, to
 * hold a job in mid-run. Many others edit the Job the manager holds and emit JobManager::updateJob
 * themselves, which reaches the tab just as news of a running tool would. What the tests share is
 * one temporary folder and process-wide settings such as the sound player, so each has to leave
 * those as it found them.
 */
#include "jobs/queue/VdxJobManagerTab.h"

#include "core/CommandText.h"
#include "core/messaging/ConsoleOutput.h"
#include "core/gui/Presenter.h"
#include "core/helpers/TextHelpers.h"
#include "core/process/ToolProcess.h"
#include "jobs/execution/JobFolders.h"
#include "jobs/execution/JobHandler.h"
#include "jobs/execution/LocalClient.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobListText.h"
#include "jobs/queue/JobManagerModel.h"
#include "support/FedFifo.h"
#include "support/MainWindowTestJobs.h"
#include "support/MessageRecorder.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Logical column numbers, as QTreeWidgetItem::text() takes them. They stay with their column when
// the header is rearranged: after columnSettings drags Output to the far left it is still column
// 4. The enum is unscoped so that its values pass as plain int.
enum Column { Id = 0, Progress = 1, State = 2, Call = 3, Output = 4, StartTime = 5, EndTime = 6 };

// Field of /proc/<pid>/stat, counted from 1 (3 is the state).
QString tabProcStatField(qint64 pid, int field)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    // The entry disappears once the process has ended and its parent has reaped it, so an empty
    // result also means that the process is gone. postponesResetsAndRemoves relies on that.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromLatin1(file.readAll());
    // The second field is the program's name in parentheses, and the name may itself hold blanks
    // and parentheses. Cutting after the last ')' gets past it, and the 2 skips the parenthesis
    // and the blank behind it. From "123 (my tool) S 1" the rest is "S 1", so the list begins with
    // field 3.
    const QStringList rest = text.mid(text.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    // Field 3 is index 0 of what is left. value() gives an empty string for an index outside the
    // list, so a short line or a field below 3 does no harm.
    return rest.value(field - 3);
}

// Reads a Progress cell back as a number: "45.2%" gives 45.2. Text that is no number, such as
// "failed" or "<no row>", gives 0, so a wait for a value above 0 goes on in those cases.
double percentOf(const QString &text)
{
    QString number = text;
    number.remove(QLatin1Char('%'));
    return number.toDouble();
}

// The queue as the main window builds it: the tab with its settings, and
// the job manager with its local client wired to it.
class Queue
{
public:
    // Builds the parts in the order they depend on each other: the mediator needs the tab and the
    // model, init() needs the mediator, and the manager is connected to a tab that is already set
    // up.
    explicit Queue(int parallelJobs)
    {
        tab = std::make_unique<VdxJobManagerTab>();
        mediator = new JobMediator(tab.get(), &model);
        tab->init(mediator);
        manager = std::make_unique<JobManager>(nullptr, QString(), 1, true, QStringLiteral("00FF00FF"), false);
        // Has to come before parallelJobs is set below. The count goes from the field through the
        // tab to the manager, and with no connection the manager would keep the count it was built
        // with.
        manager->connectToTab(tab.get());
        // findExecutable() gives an empty string when there is no ffmpeg. The result isn't looked
        // at here, because initTestCase() asks for the tool before any test builds a Queue.
        const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
        manager->setToolPaths({{QStringLiteral("ffmpeg"), ffmpeg}});
        // The spin box follows the field and tells the manager.
        mediator->setValue(QStringLiteral("parallelJobs"), parallelJobs);
        // Made after the setup, so nothing emitted while the queue is put together is counted. The
        // count runs on for the life of the Queue: a test that lets the queue end twice compares
        // with 1 and then with 2.
        finishedAll = std::make_unique<QSignalSpy>(tab.get(), &VdxJobManagerTab::finishedAll);
        // The player is set for the whole process and this one holds a pointer to the Queue, so
        // the destructor must take it out again. Keeping the bare file name lets tests compare
        // without knowing the folder.
        setSoundPlayer([this](const QString &path) { sounds << QFileInfo(path).fileName(); });
    }

    // The body runs while tab and model still exist, which is what the order here is for. The
    // player goes first because it writes to sounds, then the manager, which still has its tab at
    // that point.
    ~Queue()
    {
        setSoundPlayer(SoundPlayer());
        manager.reset();
        // Objects given to deleteLater() wait for an event loop, and none may run before the next
        // test. Sending the deferred deletes now makes them go while the tab and the model they
        // may refer to are alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTreeWidget *tree() const { return tab->jobTree(); }

    // Goes through the top-level items by their shown id, so the tests find a row without the
    // tab's own lookup. The comparison is exact: "P" doesn't find "P1". Gives nullptr when no
    // parent has the id, and the pointer is good only until that row is removed.
    QTreeWidgetItem *row(const QString &parentId) const
    {
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            if (tree()->topLevelItem(i)->text(Id) == parentId)
                return tree()->topLevelItem(i);
        }
        return nullptr;
    }

    QString cell(const QString &parentId, int column) const
    {
        const QTreeWidgetItem *item = row(parentId);
        // A missing row gets a text of its own. With an empty string, a check that StartTime is
        // empty after a reset would pass even if the row had vanished.
        return item ? item->text(column) : QStringLiteral("<no row>");
    }

    QString state(const QString &parentId) const { return cell(parentId, State); }

    // Replaces the selection, which is what the tab's buttons act on. Each id must have a row, as
    // the pointer from row() is used directly.
    void select(const QStringList &parentIds)
    {
        tree()->clearSelection();
        for (const QString &id : parentIds)
            row(id)->setSelected(true);
    }

    // Finds the button by its object name and clicks it as a user would; a disabled button does
    // nothing. The connected slots run before click() returns, so tests can compare states on the
    // next line. When the button isn't found, QVERIFY2 marks the test as failed but leaves only
    // this helper, and the caller goes on.
    void click(const char *button)
    {
        auto *push = tab->findChild<QPushButton *>(QLatin1String(button));
        QVERIFY2(push, button);
        push->click();
    }

    // A parent job of one sub-job: ffmpeg encodes what source gives at its
    // own rate (-re), so the job runs as long as its source lasts; its
    // progress counts against seconds.
    void addFfmpegJob(const QString &parentId, const QString &source, int seconds, const QString &folder)
    {
        // The file name has a blank in it, so the call works only if the output is quoted as one
        // argument.
        const QString output = QDir(folder).filePath(parentId + QStringLiteral(" clip.avi"));
        Job job;
        // An id is the parent's id, a step number and a kind. "J1_01_video" belongs to the row
        // "J1", and its sub-job row reads "01_video".
        job.setId(parentId + QStringLiteral("_01_video"));
        // A job that has not run yet carries -1. A waiting row shows it as 0%, which
        // updatesFindTheirRowAfterRemovals checks.
        job.setProgress(QStringLiteral("-1"));
        job.setState(WAITING);
        job.setLength(QString::number(seconds));
        // -v error quietens the log while -stats keeps the progress figures coming. With -nostdin
        // ffmpeg can't ask about an existing output, so -y has to answer beforehand; a job that is
        // reset and run again finds its earlier file there.
        job.setCall(QStringLiteral("ffmpeg -nostdin -v error -stats -re %1 -vcodec mpeg4 -y %2")
                        .arg(source, CommandText::quote(output)));
        job.setOutputFolder(folder);
        job.setOutput(output);
        job.setSubJobOutput(output);
        // The manager gets text and makes a Job of its own from it, so the local object may go out
        // of scope. Tests that want to change the job fetch the manager's object with job(id).
        manager->addJob(job.toString());
    }

    // Adds a sub-job whose call is there to be shown and sorted rather than run. Records with the
    // same parent part in their id gather under one row. A record given as STARTED doesn't stay
    // so, as parallelCountFollowsPausedParents explains.
    void addRecord(const QString &id, const QString &call, const QString &output, JobState state = WAITING)
    {
        Job job;
        job.setId(id);
        job.setProgress(QStringLiteral("-1"));
        job.setState(state);
        job.setCall(call);
        job.setOutput(output);
        // The folder comes from the output path, so a test gets a job with a missing folder just
        // by naming one: ".../missing/b.mkv" gives ".../missing".
        job.setOutputFolder(QFileInfo(output).path());
        job.setSubJobOutput(output);
        manager->addJob(job.toString());
    }

    // Counts parent rows that read STARTED at this moment. Sub-job rows are left out, so a parent
    // with several steps counts once, and a paused parent doesn't count.
    int runningRows() const
    {
        int running = 0;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            running += tree()->topLevelItem(i)->text(State) == QLatin1String("STARTED") ? 1 : 0;
        return running;
    }

    // Declared before the tab and so destroyed after it. The mediator holds the model's address
    // for as long as the tab is in use.
    JobManagerModel model;
    // Not deleted by Queue; it is a plain pointer for reaching the settings, and only good while
    // the tab exists.
    JobMediator *mediator = nullptr;
    std::unique_ptr<VdxJobManagerTab> tab;
    // Stands after the tab, so that it would be destroyed before it even without the reset in the
    // destructor.
    std::unique_ptr<JobManager> manager;
    std::unique_ptr<QSignalSpy> finishedAll;
    // File names of the sounds asked for, in order and with repeats, so that a test can tell one
    // playing from two.
    QStringList sounds;
};

// Sources of the ffmpeg jobs, frames of frameSize at frameRate.
constexpr int frameSize = 32;
// Low on purpose, together with the small frames: one second of picture is ten frames, which costs
// the encoder next to nothing.
constexpr int frameRate = 10;

// A clip that ends by itself after the seconds.
QString clipSource(int seconds)
{
    // The size is one argument used twice. clipSource(2) gives "-f lavfi -i
    // testsrc=duration=2:size=32x32:rate=10", that is 20 frames and then the end of input.
    return QStringLiteral("-f lavfi -i testsrc=duration=%1:size=%2x%2:rate=%3")
        .arg(seconds)
        .arg(frameSize)
        .arg(frameRate);
}

// A clip that runs until its tool is stopped.
QString endlessSource()
{
    return QStringLiteral("-f lavfi -i testsrc=size=%1x%1:rate=%2").arg(frameSize).arg(frameRate);
}

// The frames the test feeds into a FIFO: the job runs until the test ends them.
QString fedSource(const FedFifo &fifo)
{
    // Raw video has no header, so ffmpeg must be told the pixel format, size and rate before -i.
    // They have to agree with what fedFrames() makes, or ffmpeg would cut the bytes into other
    // frames and reach another time than the test counts on.
    return QStringLiteral("-f rawvideo -pix_fmt gray -video_size %1x%1 -framerate %2 -i %3")
        .arg(frameSize)
        .arg(frameRate)
        .arg(CommandText::quote(fifo.path()));
}

// Turns seconds into frame numbers, so that consecutive calls continue one clip. fedFrames(1, 1)
// starts at frame 10 and makes 10 frames; at one byte per gray pixel that is 10 x 32 x 32 = 10240
// bytes.
QByteArray fedFrames(int firstSecond, int seconds)
{
    return FedFifo::grayFrames(frameSize, frameSize, firstSecond * frameRate, seconds * frameRate);
}

// Takes the URLs the desktop would open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    // Found by its name at run time, as QDesktopServices::setUrlHandler() takes a string. It must
    // stay a slot called "open" that takes one QUrl.
    void open(const QUrl &url) { urls << url; }

public:
    QList<QUrl> urls;
};

// A job list as the program writes one: its records after the byte order mark.
bool writeJobList(const QString &path, const QStringList &texts)
{
    QFile file(path);
    // The mark is put in front of bytes that are already UTF-8. An empty list still writes the
    // mark's 3 bytes and so counts as written. The file is closed when the function returns, so a
    // caller can load it right away.
    return file.open(QIODevice::WriteOnly)
           && file.write("\xEF\xBB\xBF" + texts.join(QStringLiteral("**:::**")).toUtf8()) > 0;
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot ending in _data fills the table for
// its namesake, which then runs once for each row; initTestCase() runs once before them all and
// cleanup() after each run.
class TestJobQueueTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // real jobs
    void runsJobsInParallelSlotsWithProgress();
    void pausesResumesAndAborts();
    void postponesResetsAndRemoves();

    // rows and actions without running anything
    void rowsOfParentsAndSubJobs();
    void updatesFindTheirRowAfterRemovals();
    void sameUpdateTouchesNoCell();
    void progressFollowsOneParent();
    void postponedParentKeepsItsState();
    void missingOutputFolderPostpones();
    void sameOutputReplacesQueuedJob();
    void minimizeSwitchRewritesCalls();
    void startOnEmptyQueueFinishes();
    void parentBetweenSubJobsStillRuns();
    void warningOfAStepStaysInSight();
    void parallelCountFollowsPausedParents();
    void stopTakesParentsByOwnState();
    void outputNameEditing_data();
    void outputNameEditing();
    void jobListDialogs();
    void loadedJobsShowTheirSubJobsWhenOpened();
    void loadedJobThatWarnedStillReadsWarning();
    void loadedRowReadsAsTheRowOfItsRecordsSent_data();
    void loadedRowReadsAsTheRowOfItsRecordsSent();
    void heldRowsOfAListShowTheirOwnReasons();
    void listedFailedJobStaysFailedUntilReset_data();
    void listedFailedJobStaysFailedUntilReset();
    void refusedStoredJobSaysWhatBecomesOfIt_data();
    void refusedStoredJobSaysWhatBecomesOfIt();
    void longListComesInOrderWithOneRowPerJob();
    void noticeFieldsFollowSwitches();
    void columnSettings();
    void contextMenuRunsActions();
    void toolTipsTellWhatRuns();
    void iconsDisabledKeepTexts();

private:
    // Removed with all it holds when the test object goes. Many tests only use it to name outputs
    // that no tool writes. Those that run ffmpeg make a folder of their own inside it, so an
    // output found there can't come from another test.
    QTemporaryDir m_folder;
};

void TestJobQueueTab::initTestCase()
{
    // Must come before any Queue is built, since its constructor uses the path of ffmpeg without
    // checking it.
    REQUIRE_TOOLS("ffmpeg");
    QVERIFY(m_folder.isValid());
    // QSignalSpy stores arguments as QVariant and needs their type known by name.
    // sameUpdateTouchesNoCell watches itemChanged, which carries this pointer.
    qRegisterMetaType<QTreeWidgetItem *>("QTreeWidgetItem*");
}

// The test's Queue is already destroyed here, but tools it had running may take a moment to end.
// The wait keeps the event loop turning until all of them are reaped, so the next test starts with
// none, and a process that stays behind fails the test that left it.
void TestJobQueueTab::cleanup()
{
    QTRY_VERIFY_WITH_TIMEOUT(ToolProcessRegistry::instance()->isAllReaped(), TestTimeouts::ms(10000));
}

void TestJobQueueTab::runsJobsInParallelSlotsWithProgress()
{
    // Two slots for three jobs, so that one job has to wait for a place.
    Queue queue(2);
    QTemporaryDir folder(m_folder.filePath(QStringLiteral("parallel XXXXXX")));
    // Any existing file will do: the recording player only notes the name.
    const QString jobSound = folder.filePath(QStringLiteral("job.wav"));
    const QString queueSound = folder.filePath(QStringLiteral("queue.wav"));
    for (const QString &sound : {jobSound, queueSound}) {
        QFile file(sound);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    queue.mediator->setValue(QStringLiteral("playAtJobFinished"), jobSound);
    queue.mediator->setValue(QStringLiteral("playAtQueueFinished"), queueSound);
    // The two that run first are held half way, on frames the test feeds.
    FedFifo firstInput(folder.filePath(QStringLiteral("J1.raw")));
    FedFifo secondInput(folder.filePath(QStringLiteral("J2.raw")));
    for (const FedFifo *input : {&firstInput, &secondInput})
        QVERIFY2(input->isValid(), qPrintable(input->errorString()));
    queue.addFfmpegJob(QStringLiteral("J1"), fedSource(firstInput), 2, folder.path());
    queue.addFfmpegJob(QStringLiteral("J2"), fedSource(secondInput), 2, folder.path());
    queue.addFfmpegJob(QStringLiteral("J3"), clipSource(2), 2, folder.path());
    QCOMPARE(queue.tab->jobCount(), 3);
    QCOMPARE(queue.state(QStringLiteral("J3")), QStringLiteral("WAITING"));

    int mostRunning = 0;
    QSet<double> progressSeen;
    // Qt calls slots in the order they were connected, and the tab was connected in Queue's
    // constructor. When this runs, the rows already show the update it was called for.
    QObject::connect(queue.manager.get(), &JobManager::updateJob, queue.tab.get(), [&](Job *job) {
        mostRunning = qMax(mostRunning, queue.runningRows());
        if (job->state() == STARTED)
            progressSeen << percentOf(queue.cell(Job::parentIdOf(job->id()), Progress));
    });

    // One of the two seconds goes in, 10 of 20 frames. The jobs can get about half way and then
    // wait for input, so neither can end before the checks below, however fast the machine is.
    firstInput.feed(fedFrames(0, 1));
    secondInput.feed(fedFrames(0, 1));
    // With nothing selected, Start is pressed for the queue as a whole and not for a chosen row.
    queue.tree()->clearSelection();
    queue.click("startJobPushButton");
    // Two slots: the first two parents run, the third waits for a slot.
    QCOMPARE(queue.state(QStringLiteral("J1")), QStringLiteral("STARTED"));
    QCOMPARE(queue.state(QStringLiteral("J2")), QStringLiteral("STARTED"));
    QCOMPARE(queue.state(QStringLiteral("J3")), QStringLiteral("WAITING"));
    QVERIFY(!queue.cell(QStringLiteral("J1"), StartTime).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(percentOf(queue.cell(QStringLiteral("J1"), Progress)) > 0, TestTimeouts::ms(10000));
    QVERIFY(queue.tab->findChild<QProgressBar *>(QStringLiteral("codingProgressBar"))->value() > 0);

    for (FedFifo *input : {&firstInput, &secondInput}) {
        // The second half, then the end of input. Without the end ffmpeg would go on waiting for
        // frames and the job would not finish.
        input->feed(fedFrames(1, 1));
        input->end();
    }
    // wait() looks only for a signal that comes after it is called. That is sound here because
    // both jobs were held until the loop above, so the queue can't have ended earlier.
    QVERIFY(queue.finishedAll->wait(TestTimeouts::ms(30000)));
    QCOMPARE(queue.finishedAll->count(), 1);
    // Exactly two: less would mean the slots were not used together, more that J3 started before a
    // slot was free.
    QCOMPARE(mostRunning, 2);
    // The tool's progress reached the rows on its way.
    QVERIFY(std::any_of(progressSeen.cbegin(), progressSeen.cend(), [](double p) { return p > 0 && p < 100; }));
    for (const QString &parent : {QStringLiteral("J1"), QStringLiteral("J2"), QStringLiteral("J3")}) {
        QCOMPARE(queue.state(parent), QStringLiteral("FINISHED"));
        QCOMPARE(queue.cell(parent, Progress), QStringLiteral("100%"));
        QVERIFY(!queue.cell(parent, EndTime).isEmpty());
        const QTreeWidgetItem *subJob = queue.row(parent)->child(0);
        QCOMPARE(subJob->text(Id), QStringLiteral("01_video"));
        QCOMPARE(subJob->text(State), QStringLiteral("FINISHED"));
        // size() is 0 for a file that doesn't exist as well as for an empty one, so this one check
        // covers both.
        QVERIFY(QFileInfo(queue.cell(parent, Output)).size() > 0);
    }
    // One sound for each of the three parents, but a single one for the queue.
    QCOMPARE(queue.sounds.count(QStringLiteral("job.wav")), 3);
    QCOMPARE(queue.sounds.count(QStringLiteral("queue.wav")), 1);
}

// Works with one slot and two jobs that would not end by themselves. Each change of state
// therefore comes from a button, and a job that ends shows that the abort did it.
void TestJobQueueTab::pausesResumesAndAborts()
{
    Queue queue(1);
    QTemporaryDir folder(m_folder.filePath(QStringLiteral("pause XXXXXX")));
    // The length of 60 is only what progress is measured against. At real-time speed one second is
    // about 1.7%, so progress above 0 shows soon while 100% stays far off.
    queue.addFfmpegJob(QStringLiteral("J1"), endlessSource(), 60, folder.path());
    queue.addFfmpegJob(QStringLiteral("J2"), endlessSource(), 60, folder.path());
    queue.tree()->clearSelection();
    queue.click("startJobPushButton");
    QCOMPARE(queue.state(QStringLiteral("J1")), QStringLiteral("STARTED"));
    QCOMPARE(queue.state(QStringLiteral("J2")), QStringLiteral("WAITING"));
    QTRY_VERIFY_WITH_TIMEOUT(percentOf(queue.cell(QStringLiteral("J1"), Progress)) > 0, TestTimeouts::ms(10000));

    // Fetched while the job runs and kept for the whole test. The same process has to be halted
    // and then go on, so a tool that was ended and started anew would not pass.
    const qint64 pid = queue.manager->localClient()->jobHandler(QStringLiteral("J1"))->mainProcess()->processId(0);
    queue.select({QStringLiteral("J1")});
    queue.click("pauseResumeJobsPushButton");
    QCOMPARE(queue.state(QStringLiteral("J1")), QStringLiteral("PAUSED"));
    QCOMPARE(queue.cell(QStringLiteral("J1"), Call), QStringLiteral("PAUSED"));
    // Pause says what it did, not what was said before it.
    QCOMPARE(queue.tab->jobStatus(), QStringLiteral("Paused J1."));
    // T is the kernel's letter for a process stopped by a signal. The row changes with the click,
    // but the process may take a moment longer, hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(tabProcStatField(pid, 3), QStringLiteral("T"), TestTimeouts::ms(5000));
    // The paused job keeps its slot; the count grows so one job still runs.
    QCOMPARE(queue.model.getInt(QStringLiteral("parallelJobs")), 2);
    // The field and the client are compared separately, since the new count has to travel from one
    // to the other.
    QCOMPARE(queue.manager->localClient()->parallelCount(), 2);

    queue.tree()->clearSelection();
    // J2 now gets the slot that the pause added, and starting the queue must not wake J1.
    queue.click("startJobPushButton");
    QCOMPARE(queue.state(QStringLiteral("J2")), QStringLiteral("STARTED"));
    QCOMPARE(queue.state(QStringLiteral("J1")), QStringLiteral("PAUSED"));

    queue.select({QStringLiteral("J1")});
    queue.click("pauseResumeJobsPushButton");
    QCOMPARE(queue.state(QStringLiteral("J1")), QStringLiteral("STARTED"));
    QCOMPARE(queue.tab->jobStatus(), QStringLiteral("Resumed J1."));
    QTRY_VERIFY_WITH_TIMEOUT(tabProcStatField(pid, 3) != QLatin1String("T"), TestTimeouts::ms(5000));
    // The extra slot lasts only as long as the pause: 1 became 2 and goes back to 1, the count the
    // test began with.
    QCOMPARE(queue.model.getInt(QStringLiteral("parallelJobs")), 1);
    QCOMPARE(queue.manager->localClient()->parallelCount(), 1);
    QVERIFY(queue.finishedAll->isEmpty());

    queue.tree()->clearSelection();
    // The tools have to end before their jobs read CRASHED, so the states are waited for and not
    // compared at once.
    queue.click("abortAllPushButton");
    QTRY_COMPARE_WITH_TIMEOUT(queue.state(QStringLiteral("J1")), QStringLiteral("CRASHED"), TestTimeouts::ms(10000));
    QTRY_COMPARE_WITH_TIMEOUT(queue.state(QStringLiteral("J2")), QStringLiteral("CRASHED"), TestTimeouts::ms(10000));
    // Nothing waits and nothing runs: the queue has ended, once.
    QTRY_COMPARE_WITH_TIMEOUT(queue.finishedAll->count(), 1, TestTimeouts::ms(10000));
    QCOMPARE(queue.row(QStringLiteral("J1"))->child(0)->text(State), QStringLiteral("CRASHED"));
}

// Takes one queue through postpone, remove, abort, reset and a second run. Row and record are
// compared after each step, because the row alone could look right while the manager still holds
// the old state.
void TestJobQueueTab::postponesResetsAndRemoves()
{
    Queue queue(1);
    QTemporaryDir folder(m_folder.filePath(QStringLiteral("postpone XXXXXX")));
    queue.addFfmpegJob(QStringLiteral("J1"), endlessSource(), 60, folder.path());
    queue.addFfmpegJob(QStringLiteral("J2"), clipSource(1), 1, folder.path());
    queue.addFfmpegJob(QStringLiteral("J3"), clipSource(1), 1, folder.path());

    queue.select({QStringLiteral("J2")});
    // The button works as a switch: here it postpones the waiting J2, and the same click further
    // down makes it wait again.
    queue.click("postponePushButton");
    QCOMPARE(queue.state(QStringLiteral("J2")), QStringLiteral("POSTPONED"));
    QCOMPARE(queue.manager->job(QStringLiteral("J2_01_video"))->state(), POSTPONED);

    queue.select({QStringLiteral("J3")});
    queue.click("removeJobPushButton");
    QVERIFY(!queue.row(QStringLiteral("J3")));
    // The records have to go with the row. If they stayed, the manager could still run a job that
    // nobody sees.
    QVERIFY(queue.manager->subJobIds(QStringLiteral("J3")).isEmpty());

    queue.tree()->clearSelection();
    queue.click("startJobPushButton");
    QCOMPARE(queue.state(QStringLiteral("J1")), QStringLiteral("STARTED"));
    QCOMPARE(queue.state(QStringLiteral("J2")), QStringLiteral("POSTPONED"));
    QTRY_VERIFY_WITH_TIMEOUT(percentOf(queue.cell(QStringLiteral("J1"), Progress)) > 0, TestTimeouts::ms(10000));

    queue.select({QStringLiteral("J1")});
    // Aborts only the selected parent. J1 has an endless source, so CRASHED can't be a normal end
    // mistaken for an abort.
    queue.click("abortJobPushButton");
    QTRY_COMPARE_WITH_TIMEOUT(queue.state(QStringLiteral("J1")), QStringLiteral("CRASHED"), TestTimeouts::ms(10000));
    // A postponed parent does not keep the queue going.
    QTRY_COMPARE_WITH_TIMEOUT(queue.finishedAll->count(), 1, TestTimeouts::ms(10000));

    queue.select({QStringLiteral("J1")});
    queue.click("resetToWaitingPushButton");
    QCOMPARE(queue.state(QStringLiteral("J1")), QStringLiteral("WAITING"));
    // The start time belongs to the run that was given up, so the reset empties it.
    QCOMPARE(queue.cell(QStringLiteral("J1"), StartTime), QString());
    QCOMPARE(queue.row(QStringLiteral("J1"))->child(0)->text(State), QStringLiteral("WAITING"));
    QCOMPARE(queue.manager->job(QStringLiteral("J1_01_video"))->state(), WAITING);

    queue.select({QStringLiteral("J2")});
    queue.click("postponePushButton");
    QCOMPARE(queue.state(QStringLiteral("J2")), QStringLiteral("WAITING"));
    QCOMPARE(queue.manager->job(QStringLiteral("J2_01_video"))->state(), WAITING);

    // The reset parent runs again; removing it while it runs ends it and
    // frees the slot for the other.
    queue.tree()->clearSelection();
    queue.click("startJobPushButton");
    QCOMPARE(queue.state(QStringLiteral("J1")), QStringLiteral("STARTED"));
    QCOMPARE(queue.state(QStringLiteral("J2")), QStringLiteral("WAITING"));
    // Asked for again, because the second run of J1 is a new process.
    const qint64 pid = queue.manager->localClient()->jobHandler(QStringLiteral("J1"))->mainProcess()->processId(0);
    queue.select({QStringLiteral("J1")});
    // The row and the records vanish with the click, while the tool behind them needs time to end;
    // that is why the process is waited for below.
    queue.click("removeJobPushButton");
    QVERIFY(!queue.row(QStringLiteral("J1")));
    QVERIFY(queue.manager->subJobIds(QStringLiteral("J1")).isEmpty());
    // An empty field means the entry in /proc is gone. Z is a process that has ended but has not
    // been reaped yet, which counts just as well.
    QTRY_VERIFY_WITH_TIMEOUT(tabProcStatField(pid, 3).isEmpty() || tabProcStatField(pid, 3) == QLatin1String("Z"),
                             TestTimeouts::ms(10000));
    // No button is pressed for this: J2 follows by itself into the slot J1 held, and ends after
    // its one-second clip.
    QTRY_COMPARE_WITH_TIMEOUT(queue.state(QStringLiteral("J2")), QStringLiteral("FINISHED"), TestTimeouts::ms(20000));
    // The count goes on from the first end after the abort, so the second end makes it 2.
    QTRY_COMPARE_WITH_TIMEOUT(queue.finishedAll->count(), 2, TestTimeouts::ms(10000));
    QCOMPARE(queue.tab->jobCount(), 1);
}

void TestJobQueueTab::rowsOfParentsAndSubJobs()
{
    Queue queue(1);
    MessageRecorder messages;
    const QString out = m_folder.filePath(QStringLiteral("P.mkv"));
    // The picture is a style sheet of the tree's viewport and belongs to an empty queue. It must
    // go with the first row and be back once the last row is removed, which the end of this test
    // checks.
    queue.tab->showBackgroundImage(true);
    QVERIFY(!queue.tree()->viewport()->styleSheet().isEmpty());
    queue.addRecord(QStringLiteral("P_01_video"), QStringLiteral("x264 --crf 20 -o x"), out);
    // A parent id that also occurs inside another parent's ids, and one that
    // occurs inside its own sub-job number.
    queue.addRecord(QStringLiteral("P1_01_video"), QStringLiteral("x264 --crf 20 -o y"), out + QStringLiteral("1"));
    queue.addRecord(QStringLiteral("1_01_video"), QStringLiteral("x264 -o z"), out + QStringLiteral("2"));
    // Comes after two other parents, so it must be put under P by its id and not under the row
    // added last.
    queue.addRecord(QStringLiteral("P_02_muxing"), QStringLiteral("mkvmerge -o x in"), out);

    QCOMPARE(queue.tab->jobCount(), 3);
    QVERIFY(queue.tree()->viewport()->styleSheet().isEmpty());
    QVERIFY(messages.contains(LOG, QStringLiteral("Added new job with id P")));
    const QTreeWidgetItem *parent = queue.row(QStringLiteral("P"));
    QCOMPARE(parent->childCount(), 2);
    QCOMPARE(parent->child(0)->text(Id), QStringLiteral("01_video"));
    QCOMPARE(parent->child(1)->text(Id), QStringLiteral("02_muxing"));
    // The description is worked out from the call: the tool x264 names the format, and --crf gives
    // "1pass constant rate factor". A --pass 1 call reads "2pass 1st pass" instead, as
    // minimizeSwitchRewritesCalls shows.
    QCOMPARE(parent->child(0)->text(Call), QStringLiteral("encoding video to MPEG-4 AVC with x264 (1pass constant rate factor)"));
    QCOMPARE(parent->child(1)->text(Call), QStringLiteral("creating mkv/webm file with mkvmerge"));
    QCOMPARE(parent->text(Output), out);
    // Without the drop flag a dragged row can't be dropped into a parent, so moving jobs changes
    // their order and doesn't nest them.
    QVERIFY(!(parent->flags() & Qt::ItemIsDropEnabled));
    QCOMPARE(queue.row(QStringLiteral("P1"))->childCount(), 1);
    QCOMPARE(queue.row(QStringLiteral("1"))->child(0)->text(Id), QStringLiteral("01_video"));

    // Progress and message of an update.
    Job *video = queue.manager->job(QStringLiteral("P_01_video"));
    // A progress text is a figure, " ### " and a message. The figure becomes "45.2%", and of "x264
    // @ 12 fps" the row keeps what follows the @, "12 fps".
    video->setProgress(QStringLiteral("45.2 ### x264 @ 12 fps"));
    video->setState(STARTED);
    // Signals are public in Qt, so the test can send the manager's own. The tab can't tell this
    // from the update of a real run.
    emit queue.manager->updateJob(video);
    QCOMPARE(parent->text(Progress), QStringLiteral("45.2%"));
    QCOMPARE(parent->child(0)->text(Progress), QStringLiteral("45.2%"));
    QCOMPARE(parent->text(Call), QStringLiteral("12 fps"));
    QCOMPARE(parent->text(State), QStringLiteral("STARTED"));
    QVERIFY(messages.contains(INFO, QStringLiteral("P_01_video: 12 fps")));

    // A step's warnings, one per line: the row has them on its one line,
    // its tip one below the other.
    video->setProgress(QStringLiteral("100 ### The sound was not checked\nA subtitle was left out"));
    // A warning doesn't make the step failed, so the figure stays 100 and the text after the
    // separator is what the user gets to read.
    video->setState(WARNING);
    emit queue.manager->updateJob(video);
    QCOMPARE(parent->text(Call), QStringLiteral("The sound was not checked; A subtitle was left out"));
    QCOMPARE(parent->toolTip(Call), QStringLiteral("The sound was not checked\nA subtitle was left out"));
    QCOMPARE(parent->child(0)->toolTip(Call), parent->toolTip(Call));

    // A crash is logged and its sound played once, also when re-sent.
    queue.mediator->setValue(QStringLiteral("playAtJobCrash"), QCoreApplication::applicationFilePath());
    video->setProgress(QStringLiteral("-1 ### Crash: 1"));
    video->setState(CRASHED);
    emit queue.manager->updateJob(video);
    emit queue.manager->updateJob(video);
    QVERIFY(messages.contains(LOG, QStringLiteral("-> P_01_video crashed:Crash: 1")));
    QCOMPARE(queue.sounds.size(), 1);
    // No figure of how far it got reads as done: the row says it failed,
    // and its tip holds the reason whole.
    QCOMPARE(parent->text(Progress), QStringLiteral("failed"));
    QCOMPARE(parent->child(0)->text(Progress), QStringLiteral("failed"));
    QCOMPARE(parent->toolTip(Call), QStringLiteral("Crash: 1"));

    // Takes parent ids and removes their sub-jobs with them, the two of P included.
    queue.manager->removeJobs({QStringLiteral("P"), QStringLiteral("P1"), QStringLiteral("1")});
    QCOMPARE(queue.tab->jobCount(), 0);
    QVERIFY(!queue.tree()->viewport()->styleSheet().isEmpty());
}

// Rows are found by id through a table: after rows before them are removed
// (their positions move) and after a job is removed and queued again under
// the same id, an update still reaches exactly one row of its own.
void TestJobQueueTab::updatesFindTheirRowAfterRemovals()
{
    Queue queue(1);
    const QString out = m_folder.filePath(QStringLiteral("R.mkv"));
    for (const QString &parent : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
        queue.addRecord(parent + QStringLiteral("_01_video"), QStringLiteral("x264 -o x"), out + parent);
    // B moves from position 1 to 0 and C from 2 to 1. A table that kept the old positions would
    // miss C or write into another row.
    queue.manager->removeJobs({QStringLiteral("A")});
    QCOMPARE(queue.tab->jobCount(), 2);

    Job *video = queue.manager->job(QStringLiteral("C_01_video"));
    video->setProgress(QStringLiteral("30"));
    emit queue.manager->updateJob(video);
    QCOMPARE(queue.cell(QStringLiteral("C"), Progress), QStringLiteral("30%"));
    QCOMPARE(queue.cell(QStringLiteral("B"), Progress), QStringLiteral("0%"));

    // An id used before counts as new: A gets a fresh row at the end, at position 2, and its
    // second record joins that row instead of opening another.
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o x"), out + QStringLiteral("A"));
    queue.addRecord(QStringLiteral("A_02_muxing"), QStringLiteral("mkvmerge -o x in"), out + QStringLiteral("A"));
    QCOMPARE(queue.tab->jobCount(), 3);
    QCOMPARE(queue.row(QStringLiteral("A"))->childCount(), 2);
    QCOMPARE(queue.tree()->topLevelItem(2)->text(Id), QStringLiteral("A"));
}

void TestJobQueueTab::sameUpdateTouchesNoCell()
{
    Queue queue(1);
    queue.addRecord(QStringLiteral("P_01_video"), QStringLiteral("x264 -o x"), m_folder.filePath(QStringLiteral("a.mkv")));
    Job *video = queue.manager->job(QStringLiteral("P_01_video"));
    video->setProgress(QStringLiteral("10 ### 10% processed (x264)"));
    video->setState(STARTED);
    emit queue.manager->updateJob(video);
    // Made after the first update, so only the repeats are counted. Without isValid() a spy that
    // failed to connect would also count 0, and the check below would prove nothing.
    QSignalSpy changes(queue.tree(), &QTreeWidget::itemChanged);
    QVERIFY(changes.isValid());
    for (int i = 0; i < 5; ++i)
        emit queue.manager->updateJob(video);
    QCOMPARE(changes.count(), 0);
    // A new figure shows that the spy does see changes, which gives the 0 above its meaning.
    video->setProgress(QStringLiteral("11 ### 11% processed (x264)"));
    emit queue.manager->updateJob(video);
    // Progress and message of the sub-job row and the parent row.
    QCOMPARE(changes.count(), 3);
}

// The bar belongs to one parent at a time. It stays with A while A runs, whatever others report,
// and goes to the next parent that reports once A has finished.
void TestJobQueueTab::progressFollowsOneParent()
{
    Queue queue(2);
    auto *bar = queue.tab->findChild<QProgressBar *>(QStringLiteral("codingProgressBar"));
    const QString out = m_folder.filePath(QStringLiteral("x.mkv"));
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o a"), out);
    queue.addRecord(QStringLiteral("B_01_video"), QStringLiteral("x264 -o b"), out + QStringLiteral("b"));
    Job *a = queue.manager->job(QStringLiteral("A_01_video"));
    Job *b = queue.manager->job(QStringLiteral("B_01_video"));
    a->setState(STARTED);
    a->setProgress(QStringLiteral("30 ### a"));
    emit queue.manager->updateJob(a);
    QCOMPARE(bar->value(), 30);
    // While the followed parent runs, another one does not take the bar.
    b->setState(STARTED);
    b->setProgress(QStringLiteral("60 ### b"));
    emit queue.manager->updateJob(b);
    QCOMPARE(bar->value(), 30);
    // B's figure isn't lost while the bar belongs to A; it stands in B's own row.
    QCOMPARE(queue.cell(QStringLiteral("B"), Progress), QStringLiteral("60%"));
    a->setState(FINISHED);
    // A bare figure without a message. The row then reads "finished" from the state alone.
    a->setProgress(QStringLiteral("100"));
    emit queue.manager->updateJob(a);
    QCOMPARE(queue.cell(QStringLiteral("A"), Call), QStringLiteral("finished"));
    QCOMPARE(bar->value(), 100);
    // A is over, so the next update of B takes the bar from 100 to 70.
    b->setProgress(QStringLiteral("70 ### b"));
    emit queue.manager->updateJob(b);
    QCOMPARE(bar->value(), 70);
    // Tool output beyond the bar's range is kept within it.
    b->setProgress(QStringLiteral("1e300 ### b"));
    emit queue.manager->updateJob(b);
    // 1e300 is a valid double, but no int can hold it, and converting it unchecked would be
    // undefined. It has to be limited to the bar's range first, which gives 100.
    QCOMPARE(bar->value(), 100);
}

void TestJobQueueTab::postponedParentKeepsItsState()
{
    Queue queue(1);
    queue.addRecord(QStringLiteral("P_01_video"), QStringLiteral("x264 -o x"), m_folder.filePath(QStringLiteral("a.mkv")));
    queue.addRecord(QStringLiteral("P_02_muxing"), QStringLiteral("mkvmerge -o x"), m_folder.filePath(QStringLiteral("a.mkv")));
    // Postponing works on the parent and takes both steps with it. Afterwards news of one step may
    // change that step's row, but must not make the whole job look ready to run.
    queue.select({QStringLiteral("P")});
    queue.click("postponePushButton");
    QCOMPARE(queue.state(QStringLiteral("P")), QStringLiteral("POSTPONED"));
    Job *video = queue.manager->job(QStringLiteral("P_01_video"));
    video->setState(WAITING);
    emit queue.manager->updateJob(video);
    QCOMPARE(queue.state(QStringLiteral("P")), QStringLiteral("POSTPONED"));
    QCOMPARE(queue.row(QStringLiteral("P"))->child(0)->text(State), QStringLiteral("WAITING"));
}

void TestJobQueueTab::missingOutputFolderPostpones()
{
    Queue queue(2);
    MessageRecorder messages;
    // Offering only: the manager would run the first.
    QObject::disconnect(queue.tab.get(), &VdxJobManagerTab::start, nullptr, nullptr);
    // The disconnect above takes away every receiver of the signal, so a spy made before it would
    // be cut off too. The same order is needed in the other tests that disconnect a signal.
    QSignalSpy starts(queue.tab.get(), &VdxJobManagerTab::start);
    QSignalSpy postpones(queue.tab.get(), &VdxJobManagerTab::postpone);
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("nothing -o a"), m_folder.filePath(QStringLiteral("a.mkv")));
    // The folder "missing" is not created anywhere, while A's output lies in the test folder,
    // which exists. Only B has to be held back.
    queue.addRecord(QStringLiteral("B_01_video"), QStringLiteral("nothing -o b"),
                    m_folder.filePath(QStringLiteral("missing/b.mkv")));
    queue.tab->startJobs();
    // startJobs() sorts the waiting parents: B goes out with postpone and A with start, each as a
    // list of parent ids.
    QCOMPARE(postpones.last().at(0).toStringList(), QStringList{QStringLiteral("B")});
    QCOMPARE(starts.last().at(0).toStringList(), QStringList{QStringLiteral("A")});
    const QString notice = QStringLiteral("(Postponed: Output folder doesn't exist!)");
    QCOMPARE(queue.cell(QStringLiteral("B"), Call), notice);
    QCOMPARE(queue.state(QStringLiteral("B")), QStringLiteral("POSTPONED"));
    QVERIFY(messages.contains(LOG, QStringLiteral("(3)Job B got ignored and postponed since ")));
    // Later updates leave the notice.
    Job *b = queue.manager->job(QStringLiteral("B_01_video"));
    b->setProgress(QStringLiteral("5 ### five"));
    // The job still has news, but the row must go on telling why it isn't run, or the user would
    // see a message and no reason.
    emit queue.manager->updateJob(b);
    QCOMPARE(queue.cell(QStringLiteral("B"), Call), notice);
}

void TestJobQueueTab::sameOutputReplacesQueuedJob()
{
    Queue queue(1);
    const QString out = m_folder.filePath(QStringLiteral("same.mkv"));
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o a"), out);
    queue.addRecord(QStringLiteral("B_01_video"), QStringLiteral("x264 -o b"), out);
    QCOMPARE(queue.tab->jobCount(), 2);
    // With the switch off, A and B may share one output. Once it is on, adding C removes both
    // older jobs and not just the latest: two rows and one more end as one.
    queue.mediator->setValue(QStringLiteral("deleteOldWithSameOutput"), true);
    queue.addRecord(QStringLiteral("C_01_video"), QStringLiteral("x264 -o c"), out);
    QCOMPARE(queue.tab->jobCount(), 1);
    QVERIFY(queue.row(QStringLiteral("C")));
    QVERIFY(queue.manager->subJobIds(QStringLiteral("A")).isEmpty());
    QVERIFY(queue.manager->subJobIds(QStringLiteral("B")).isEmpty());
    QVERIFY(queue.manager->job(QStringLiteral("C_01_video")));
}

void TestJobQueueTab::minimizeSwitchRewritesCalls()
{
    Queue queue(1);
    const QString call = QStringLiteral("x264 --pass 1 --bitrate 900 -o x");
    queue.addRecord(QStringLiteral("P_01_video"), call, m_folder.filePath(QStringLiteral("a.mkv")));
    // A "create" step holds a file name and the file's content around the separator, and no
    // command line. Its row shows a description even with full calls switched on, as there is no
    // call to show.
    queue.addRecord(QStringLiteral("P_02_create"), QStringLiteral("/t/chapters.txt ### CHAPTER01=00:00:00.000"),
                    m_folder.filePath(QStringLiteral("a.mkv")));
    const QTreeWidgetItem *parent = queue.row(QStringLiteral("P"));
    QCOMPARE(parent->child(0)->text(Call), QStringLiteral("encoding video to MPEG-4 AVC with x264 (2pass 1st pass)"));
    // The switch is a matter of display. The list's text is taken before and after, so that a
    // saved queue can't come to depend on how its rows are shown.
    const QString before = queue.manager->jobListText();
    // The setting is on to begin with, so one click turns it off and the rows change from
    // descriptions to calls.
    queue.tab->findChild<QCheckBox *>(QStringLiteral("minimizeJobCLCheckBox"))->click();
    QVERIFY(!queue.model.getBool(QStringLiteral("minimizeJobCL")));
    QCOMPARE(parent->child(0)->text(Call), call);
    QCOMPARE(parent->child(1)->text(Call), QStringLiteral("generating chapter file: chapters.txt"));
    QCOMPARE(queue.manager->jobListText(), before);
}

void TestJobQueueTab::startOnEmptyQueueFinishes()
{
    Queue queue(1);
    // resetJobs exists in more than one form, so qOverload has to name the one that is meant.
    QSignalSpy resets(queue.tab.get(), qOverload<const QStringList &, bool>(&VdxJobManagerTab::resetJobs));
    QSignalSpy postpones(queue.tab.get(), &VdxJobManagerTab::postpone);
    QSignalSpy starts(queue.tab.get(), &VdxJobManagerTab::start);
    queue.mediator->setValue(QStringLiteral("playAtQueueFinished"), QCoreApplication::applicationFilePath());
    // With nothing to run, Start still goes through reset and postpone and then reports the end of
    // the queue at once, instead of leaving the user waiting for an end that would not come.
    queue.click("startJobPushButton");
    QCOMPARE(resets.count(), 1);
    QVERIFY(resets.first().at(0).toStringList().isEmpty());
    QVERIFY(resets.first().at(1).toBool());
    QVERIFY(postpones.count() >= 1);
    QCOMPARE(starts.count(), 0);
    QCOMPARE(queue.finishedAll->count(), 1);
    QCOMPARE(queue.sounds.size(), 1);
}

// Between two sub-jobs a parent's row reads FINISHED (its last update); it
// still runs until the manager reports the whole parent finished.
void TestJobQueueTab::parentBetweenSubJobsStillRuns()
{
    Queue queue(2);
    const QString out = m_folder.filePath(QStringLiteral("b.mkv"));
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o a"), out);
    queue.addRecord(QStringLiteral("A_02_muxing"), QStringLiteral("mkvmerge -o a"), out);
    queue.addRecord(QStringLiteral("B_01_video"), QStringLiteral("x264 -o b"), out + QStringLiteral("b"),
                    FINISHED);
    // Finished parents are now removed when a job ends. That makes it matter whether A, whose row
    // reads FINISHED between its steps, counts as finished.
    queue.mediator->setValue(QStringLiteral("autoDeleteFinished"), true);
    // Tells the tab that A is being run, as the manager does at a real start. From here A counts
    // as running until jobFinished() names it.
    emit queue.manager->startingClientFor(QStringLiteral("A"));
    Job *video = queue.manager->job(QStringLiteral("A_01_video"));
    video->setState(FINISHED);
    video->setProgress(QStringLiteral("100 ### finished..."));
    emit queue.manager->updateJob(video);
    QCOMPARE(queue.state(QStringLiteral("A")), QStringLiteral("FINISHED"));

    // No row reads STARTED now. Going by the rows alone, the tab would take the queue for ended
    // and report it.
    queue.tab->startJobs();
    QCOMPARE(queue.finishedAll->count(), 0);
    // Another parent's end removes the finished ones, not the running one.
    queue.tab->jobFinished(QStringLiteral("B"), QString());
    QVERIFY(!queue.row(QStringLiteral("B")));
    QVERIFY(queue.row(QStringLiteral("A")));
    QCOMPARE(queue.finishedAll->count(), 0);

    Job *muxing = queue.manager->job(QStringLiteral("A_02_muxing"));
    muxing->setState(FINISHED);
    muxing->setProgress(QStringLiteral("100 ### finished..."));
    emit queue.manager->updateJob(muxing);
    // The end of A itself is what allows its row to be removed. The queue is then empty, and the
    // next start reports its end for the first time.
    queue.tab->jobFinished(QStringLiteral("A"), QString());
    QVERIFY(!queue.row(QStringLiteral("A")));
    queue.tab->startJobs();
    QCOMPARE(queue.finishedAll->count(), 1);
}

// A step that finished with a warning (its result could not be checked)
// leaves its parent's row reading WARNING once the job has ended, and the
// console says the job finished with a warning.
void TestJobQueueTab::warningOfAStepStaysInSight()
{
    Queue queue(1);
    const QString out = m_folder.filePath(QStringLiteral("w.mkv"));
    queue.addRecord(QStringLiteral("W_01_muxing"), QStringLiteral("mkvmerge -o w"), out);
    queue.addRecord(QStringLiteral("W_02_cleanUp"), QStringLiteral("\"/tmp/w\""), out);
    emit queue.manager->startingClientFor(QStringLiteral("W"));
    Job *muxing = queue.manager->job(QStringLiteral("W_01_muxing"));
    muxing->setState(WARNING);
    muxing->setProgress(QStringLiteral("100 ### w.mkv was not checked: the picture shows too little change"));
    emit queue.manager->updateJob(muxing);
    Job *cleanUp = queue.manager->job(QStringLiteral("W_02_cleanUp"));
    // This step comes last and went well. If the parent's row simply followed its latest step, it
    // would read FINISHED and the warning would be lost.
    cleanUp->setState(FINISHED);
    cleanUp->setProgress(QStringLiteral("100"));
    emit queue.manager->updateJob(cleanUp);
    MessageRecorder messages;
    // Gives the tab the state of the job as a whole, before jobFinished() closes it. The recorder
    // is made just above, so the console text can only come from these two calls.
    queue.tab->jobEnded(QStringLiteral("W"), WARNING);
    queue.tab->jobFinished(QStringLiteral("W"), QString());
    QCOMPARE(queue.state(QStringLiteral("W")), QStringLiteral("WARNING"));
    QVERIFY2(messages.contains(CONSOLE, QStringLiteral("Job W finished! With a warning")),
             qPrintable(messages.texts().join(QLatin1Char('\n'))));
}

void TestJobQueueTab::parallelCountFollowsPausedParents()
{
    Queue queue(2);
    // Pausing is the client's; here only the rows and the count are looked at.
    QObject::disconnect(queue.tab.get(), &VdxJobManagerTab::pause, nullptr, nullptr);
    // Removing is cut off as well, so the manager keeps A and its record while only the count is
    // looked at.
    QObject::disconnect(queue.tab.get(), &VdxJobManagerTab::removeJobs, nullptr, nullptr);
    QSignalSpy pauses(queue.tab.get(), &VdxJobManagerTab::pause);
    const QString out = m_folder.filePath(QStringLiteral("p.mkv"));
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o a"), out, STARTED);
    // Records added as started come back aborted; show them running.
    Job *a = queue.manager->job(QStringLiteral("A_01_video"));
    a->setState(STARTED);
    emit queue.manager->updateJob(a);
    queue.select({QStringLiteral("A")});
    queue.click("pauseResumeJobsPushButton");
    // The signal carries whether to pause and which parent: true pauses A, and false further down
    // lets it go on.
    QCOMPARE(pauses.last(), (QList<QVariant>{true, QStringLiteral("A")}));
    QCOMPARE(queue.model.getInt(QStringLiteral("parallelJobs")), 3);
    // With the client cut off, nothing reports the pause back. The test sends that update itself,
    // because the next click decides by the row's state.
    a->setState(PAUSED);
    emit queue.manager->updateJob(a);
    queue.click("pauseResumeJobsPushButton");
    QCOMPARE(pauses.last(), (QList<QVariant>{false, QStringLiteral("A")}));
    QCOMPARE(queue.model.getInt(QStringLiteral("parallelJobs")), 2);
    // Removing a selected paused parent gives its slot back as well.
    queue.mediator->setValue(QStringLiteral("parallelJobs"), 3);
    // Resuming was not carried out either, so A still reads PAUSED. Its removal takes back the
    // slot that the pause had added, 3 to 2.
    queue.click("removeJobPushButton");
    QCOMPARE(queue.model.getInt(QStringLiteral("parallelJobs")), 2);
    // Never below one.
    queue.mediator->setValue(QStringLiteral("parallelJobs"), 1);
    queue.click("pauseResumeJobsPushButton");
    // Taking a slot back from 1 would give 0, and a queue without slots could run nothing, so the
    // count stays at 1.
    QCOMPARE(queue.model.getInt(QStringLiteral("parallelJobs")), 1);
}

// A selection may hold sub-job rows, and the state of the selected row decides whether anything is
// stopped. What goes out with the signal is still the id of the parent.
void TestJobQueueTab::stopTakesParentsByOwnState()
{
    Queue queue(2);
    QObject::disconnect(queue.tab.get(), &VdxJobManagerTab::stop, nullptr, nullptr);
    QSignalSpy stops(queue.tab.get(), &VdxJobManagerTab::stop);
    const QString out = m_folder.filePath(QStringLiteral("s.mkv"));
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o a"), out);
    queue.addRecord(QStringLiteral("A_02_muxing"), QStringLiteral("mkvmerge -o a"), out);
    Job *video = queue.manager->job(QStringLiteral("A_01_video"));
    video->setState(STARTED);
    emit queue.manager->updateJob(video);
    // The waiting sub-job row of a started parent stops nothing.
    queue.tree()->clearSelection();
    // Step 2 waits although its parent reads STARTED, so this selection tells apart the row's own
    // state and the parent's.
    queue.row(QStringLiteral("A"))->child(1)->setSelected(true);
    queue.click("stopJobPushButton");
    QCOMPARE(stops.count(), 0);
    queue.tree()->clearSelection();
    queue.row(QStringLiteral("A"))->child(0)->setSelected(true);
    queue.click("stopJobPushButton");
    QCOMPARE(stops.count(), 1);
    // The selected row belongs to the sub-job "01_video", yet the list holds "A", since a job is
    // stopped as a whole.
    QCOMPARE(stops.last().at(0).toStringList(), QStringList{QStringLiteral("A")});
}

// newName is relative to the test folder, changed says whether the edit is accepted, and popup is
// a part of the message expected when it is refused. It is empty for an accepted name and not
// looked at then.
void TestJobQueueTab::outputNameEditing_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("popup");

    QTest::newRow("same extension") << "b.mkv" << true << "";
    QTest::newRow("other extension") << "b.mp4" << false << "Reset output name since changing the extension is not allowed!";
    QTest::newRow("empty") << "" << false << "Reset output name since empty values are not allowed!";
    QTest::newRow("missing folder") << "missing/b.mkv" << false << "does not exist!";
}

void TestJobQueueTab::outputNameEditing()
{
    QFETCH(QString, newName);
    QFETCH(bool, changed);
    QFETCH(QString, popup);

    Queue queue(1);
    MessageRecorder messages;
    QSignalSpy changes(queue.tab.get(), &VdxJobManagerTab::changeJobs);
    const QString oldName = m_folder.filePath(QStringLiteral("a.mkv"));
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o a"), oldName);
    QTreeWidgetItem *row = queue.row(QStringLiteral("A"));
    // A double click on the Output cell makes the row editable. The flag is what tells a user's
    // edit from a text the program writes, so it has to be set for the change below to count.
    emit queue.tree()->itemDoubleClicked(row, Output);
    QVERIFY(row->flags() & Qt::ItemIsEditable);
    // An empty name stays empty. Joined to the folder it would become a path, and the case of an
    // empty value would not be tested.
    const QString typed = newName.isEmpty() ? QString() : m_folder.filePath(newName);
    // Changes the cell as the editor would when closed. The tab judges the new name at once and
    // takes the editable flag away again, whether it accepts the name or not.
    row->setText(Output, typed);
    QVERIFY(!(row->flags() & Qt::ItemIsEditable));
    if (changed) {
        QCOMPARE(changes.count(), 1);
        // The parent's id, the old output and the new one. The manager's record is compared next,
        // as the job would otherwise still write to the old name.
        QCOMPARE(changes.first(), (QList<QVariant>{QStringLiteral("A"), oldName, typed}));
        QCOMPARE(queue.manager->job(QStringLiteral("A_01_video"))->output(), typed);
    } else {
        QCOMPARE(changes.count(), 0);
        QCOMPARE(row->text(Output), oldName);
        QVERIFY(messages.contains(POPUP, popup));
    }

    // Later row updates are never taken for an edit.
    Job *video = queue.manager->job(QStringLiteral("A_01_video"));
    video->setSubJobOutput(m_folder.filePath(QStringLiteral("other.mp4")));
    emit queue.manager->updateJob(video);
    // The update writes another name with another extension into the cell. Taken for an edit, it
    // would send a further change, so the count must stay where the edit left it.
    QCOMPARE(changes.count(), changed ? 1 : 0);
}

void TestJobQueueTab::jobListDialogs()
{
    Queue queue(1);
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    QSignalSpy saves(queue.tab.get(), &VdxJobManagerTab::saveJobList);
    QSignalSpy loads(queue.tab.get(), &VdxJobManagerTab::loadJobList);
    QSignalSpy written(queue.manager.get(), &JobManager::jobListSaved);
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o a"), m_folder.filePath(QStringLiteral("a.mkv")));

    const QString file = m_folder.filePath(QStringLiteral("queue"));
    // The answers are used up in order, one for each dialog, and an empty one is a cancelled
    // dialog. Three clicks therefore give two saves.
    presenter.fileAnswers << file << m_folder.filePath(QStringLiteral("Other.JOBS")) << QString();
    queue.click("savePushButton");
    queue.click("savePushButton");
    queue.click("savePushButton"); // cancelled
    QCOMPARE(saves.count(), 2);
    QCOMPARE(saves.at(0).at(0).toString(), file + QStringLiteral(".jobs"));
    // An extension in capitals counts as present. The name stays "Other.JOBS", while "queue" above
    // became "queue.jobs".
    QCOMPARE(saves.at(1).at(0).toString(), m_folder.filePath(QStringLiteral("Other.JOBS")));
    QCOMPARE(presenter.requests.first().title, QStringLiteral("Save jobs list"));
    QCOMPARE(presenter.requests.first().filter, QStringLiteral("job list (*.jobs)"));
    // Written off the GUI thread.
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, TestTimeouts::ms(10000));
    QVERIFY(QFileInfo(file + QStringLiteral(".jobs")).size() > 0);

    // A job that is still to run goes only when the user says so.
    queue.click("clearQueuePushButton");
    // The click has only opened the question. Nothing may be removed until it is answered, so the
    // job is still there.
    QCOMPARE(queue.tab->jobCount(), 1);
    QVERIFY(!presenter.openDialogs.isEmpty());
    auto *question = qobject_cast<QMessageBox *>(presenter.openDialogs.last().data());
    QVERIFY(question && question->text().contains(QStringLiteral("1 of them did not run to their end")));
    QVERIFY(clickBoxButton(question, QStringLiteral("Keep them")));
    QCOMPARE(queue.tab->jobCount(), 1);
    // Opens a second question after the first was declined; last() is the newer one.
    queue.click("clearQueuePushButton");
    question = qobject_cast<QMessageBox *>(presenter.openDialogs.last().data());
    QVERIFY(question && clickBoxButton(question, QStringLiteral("Remove all")));
    QCOMPARE(queue.tab->jobCount(), 0);
    // Loads the very file saved above, so the job goes from the queue into a file and back. A was
    // waiting when it was saved and must be waiting again.
    presenter.fileAnswers << file + QStringLiteral(".jobs");
    queue.click("loadPushButton");
    QCOMPARE(loads.count(), 1);
    // The list loads in steps from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(queue.tab->jobCount(), 1, TestTimeouts::ms(10000));
    QCOMPARE(queue.state(QStringLiteral("A")), QStringLiteral("WAITING"));

    // A sound is chosen through the same presenter; cancelling clears it.
    presenter.fileAnswers << QStringLiteral("/sounds/done.wav") << QString();
    queue.click("selectJobFinishSoundPushButton");
    QCOMPARE(queue.model.getString(QStringLiteral("playAtJobFinished")), QStringLiteral("/sounds/done.wav"));
    QCOMPARE(presenter.requests.last().filter, QStringLiteral("wave (*.wav)"));
    queue.click("selectJobFinishSoundPushButton");
    QCOMPARE(queue.model.getString(QStringLiteral("playAtJobFinished")), QString());
}

// A list that comes in shows one row per job (a list of thousands of jobs
// costs a third of the rows); a job's sub-job rows come when it is opened or
// has news of its own, with what the records say.
void TestJobQueueTab::loadedJobsShowTheirSubJobsWhenOpened()
{
    Queue queue(1);
    const QString out = m_folder.filePath(QStringLiteral("loaded.mkv"));
    QStringList texts;
    for (const QString &parent : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        for (const QString &kind : {QStringLiteral("_01_video"), QStringLiteral("_02_muxing")}) {
            Job job;
            job.setId(parent + kind);
            job.setProgress(QStringLiteral("0"));
            // C is finished and the others wait, so the parent rows must get their state from the
            // records although no sub-job row exists yet.
            job.setState(parent == QLatin1String("C") ? FINISHED : WAITING);
            job.setCall(kind.endsWith(QLatin1String("video")) ? QStringLiteral("ffmpeg -i in.mkv -y a.264")
                                                              : QStringLiteral("mkvmerge -o a.mkv a.264"));
            job.setOutput(out + parent);
            // Differs from the job's output, so the checks can tell a parent's cell from a
            // sub-job's.
            job.setSubJobOutput(out + parent + kind);
            texts << job.toString();
        }
    }
    const QString path = m_folder.filePath(QStringLiteral("three.jobs"));
    QVERIFY(writeJobList(path, texts));
    QVERIFY(queue.manager->loadJobList(path));

    QCOMPARE(queue.tab->jobCount(), 3);
    for (const QString &parent : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        QTreeWidgetItem *row = queue.row(parent);
        QVERIFY(row);
        QCOMPARE(row->childCount(), 0);
        // A row without children normally has no arrow. The indicator is forced, or the user could
        // not open the row and its steps would stay out of reach.
        QCOMPARE(row->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QCOMPARE(row->text(Output), out + parent);
    }
    QCOMPARE(queue.state(QStringLiteral("A")), QStringLiteral("WAITING"));
    QCOMPARE(queue.state(QStringLiteral("C")), QStringLiteral("FINISHED"));

    // Opened: its sub-job rows, once.
    queue.tree()->expandItem(queue.row(QStringLiteral("A")));
    QTreeWidgetItem *a = queue.row(QStringLiteral("A"));
    QCOMPARE(a->childCount(), 2);
    QCOMPARE(a->child(0)->text(Id), QStringLiteral("01_video"));
    QCOMPARE(a->child(1)->text(Id), QStringLiteral("02_muxing"));
    QCOMPARE(a->child(1)->text(Output), out + QStringLiteral("A_02_muxing"));
    queue.tree()->collapseItem(a);
    // Opening a second time must not add the rows again: two, not four.
    queue.tree()->expandItem(a);
    QCOMPARE(a->childCount(), 2);

    // News of a sub-job of a job not opened: all its rows, the news in its own.
    Job *video = queue.manager->job(QStringLiteral("B_01_video"));
    video->setState(STARTED);
    video->setProgress(QStringLiteral("40 ### x264 @ 9 fps"));
    emit queue.manager->updateJob(video);
    QTreeWidgetItem *b = queue.row(QStringLiteral("B"));
    // One record had news, yet both rows are made. The second is filled from its own record and
    // still reads WAITING, so the opened job isn't shown with a step missing.
    QCOMPARE(b->childCount(), 2);
    QCOMPARE(b->child(0)->text(State), QStringLiteral("STARTED"));
    QCOMPARE(b->child(0)->text(Progress), QStringLiteral("40%"));
    QCOMPARE(b->child(1)->text(State), QStringLiteral("WAITING"));
    QCOMPARE(queue.row(QStringLiteral("C"))->childCount(), 0);

    // Removes one job that was never opened and one that was, so both kinds of row have to go
    // cleanly while B keeps its two.
    queue.manager->removeJobs(QStringList{QStringLiteral("C"), QStringLiteral("A")});
    QCOMPARE(queue.tab->jobCount(), 1);
    QCOMPARE(queue.row(QStringLiteral("B"))->childCount(), 2);
}

// A job that finished with a warning of its muxing step reads WARNING when
// the list holding it is read back, as it did when it ended, and still when
// its rows are opened; one that finished without reads FINISHED.
void TestJobQueueTab::loadedJobThatWarnedStillReadsWarning()
{
    Queue queue(1);
    QStringList texts;
    for (const QString &parent : {QStringLiteral("W"), QStringLiteral("F")}) {
        for (const QString &kind : {QStringLiteral("_01_muxing"), QStringLiteral("_02_cleanUp")}) {
            Job job;
            job.setId(parent + kind);
            // Only the first step of W warned and its last one finished well. The row can't read
            // WARNING by taking the state of the last record.
            job.setState(parent == QLatin1String("W") && kind.endsWith(QLatin1String("muxing")) ? WARNING : FINISHED);
            job.setProgress(job.state() == WARNING ? QStringLiteral("100 ### w.mkv was not checked") : QStringLiteral("100"));
            job.setCall(kind.endsWith(QLatin1String("muxing")) ? QStringLiteral("mkvmerge -o w.mkv a.264")
                                                              : QStringLiteral("\"a.264\""));
            job.setOutput(m_folder.filePath(parent + QStringLiteral(".mkv")));
            texts << job.toString();
        }
    }
    const QString path = m_folder.filePath(QStringLiteral("warned.jobs"));
    QVERIFY(writeJobList(path, texts));
    QVERIFY(queue.manager->loadJobList(path));
    QCOMPARE(queue.state(QStringLiteral("W")), QStringLiteral("WARNING"));
    QCOMPARE(queue.state(QStringLiteral("F")), QStringLiteral("FINISHED"));
    // Opening makes the sub-job rows, and filling them must not put the last step's FINISHED over
    // the parent's WARNING.
    queue.tree()->expandItem(queue.row(QStringLiteral("W")));
    QCOMPARE(queue.row(QStringLiteral("W"))->childCount(), 2);
    QCOMPARE(queue.state(QStringLiteral("W")), QStringLiteral("WARNING"));
}

// A job of a list coming in gets one row, filled from its records as they
// come; the row reads as that of the same records sent one by one to a
// queue that loads nothing.
void TestJobQueueTab::loadedRowReadsAsTheRowOfItsRecordsSent_data()
{
    // The state is passed as a plain number and turned back into a JobState by the test. Each list
    // holds two progress texts, one for each record of the job.
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("progresses");

    // No row of this table says what should be shown. The test only asks that both ways of filling
    // a row agree, so the texts are ones that are easy to split differently: extra separators,
    // blanks, signs inside the message, a missing or an empty message.
    const QString held = QStringLiteral("0 ### Waits for you: the list can't prove the job chose in.mkv @ its folder");
    QTest::newRow("held, its reason after the figure") << int(POSTPONED) << QStringList{held, held};
    QTest::newRow("waiting, its step's words after an @")
        << int(WAITING) << QStringList{QStringLiteral("0 ### queued"), QStringLiteral("0 ### x264 @ 12 fps")};
    QTest::newRow("separator twice: no message")
        << int(WAITING) << QStringList{QStringLiteral("0 ### a ### b"), QStringLiteral("3 ### a ### b")};
    QTest::newRow("figure with blanks and a percent sign")
        << int(WAITING) << QStringList{QStringLiteral(" 7 % ### seven"), QStringLiteral("12.5% ### twelve")};
    QTest::newRow("hashes and at signs of the message's own")
        << int(WAITING) << QStringList{QStringLiteral("0 ### #1@host ### x"), QStringLiteral("0 ### part #2 of me@host @ 12 fps")};
    QTest::newRow("an at sign first, then one alone")
        << int(WAITING) << QStringList{QStringLiteral(" ### @a @ b"), QStringLiteral("0 ### @ b")};
    QTest::newRow("no message, then an empty one")
        << int(POSTPONED) << QStringList{QStringLiteral("-1"), QStringLiteral("0 ### ")};
    QTest::newRow("a notice in parentheses stays")
        << int(POSTPONED) << QStringList{QStringLiteral("0 ### (starts later)"), QStringLiteral("0 ### later")};
    QTest::newRow("finished, its last words")
        << int(FINISHED) << QStringList{QStringLiteral("100"), QStringLiteral("100 ### finished @ 3 fps")};
}

void TestJobQueueTab::loadedRowReadsAsTheRowOfItsRecordsSent()
{
    QFETCH(int, state);
    QFETCH(QStringList, progresses);
    const QStringList ids{QStringLiteral("R_01_video"), QStringLiteral("R_02_muxing")};
    QStringList texts;
    for (int i = 0; i < ids.size(); ++i) {
        Job job;
        job.setId(ids.at(i));
        job.setProgress(progresses.at(i));
        job.setState(JobState(state));
        job.setCall(QStringLiteral("ffmpeg -i in.mkv -y a.mkv"));
        job.setOutput(m_folder.filePath(QStringLiteral("read.mkv")));
        texts << job.toString();
    }
    const QString path = m_folder.filePath(QStringLiteral("read.jobs"));
    QVERIFY(writeJobList(path, texts));
    Queue loaded(1);
    QVERIFY(loaded.manager->loadJobList(path));
    QTreeWidgetItem *row = loaded.row(QStringLiteral("R"));
    QVERIFY(row);
    // Shows that the row was filled from the records directly. With sub-job rows present, both
    // sides would have gone the same way and the comparison would say little.
    QCOMPARE(row->childCount(), 0);

    // The records as the loading queue holds them, sent one by one.
    Queue sent(1);
    for (const QString &id : ids) {
        // Taken from the loaded queue and not from the texts written above, since loading may
        // change a record, for example by holding it with a reason.
        const Job *record = loaded.manager->job(id);
        QVERIFY(record);
        // A copy, because the signal hands out a changeable Job and the loaded queue's own record
        // must stay as it is for the comparison.
        Job copy = *record;
        // This manager was never given the job. The tab makes the parent's row from the update
        // alone.
        emit sent.manager->updateJob(&copy);
    }
    const QTreeWidgetItem *expected = sent.row(QStringLiteral("R"));
    QVERIFY(expected);
    for (const int column : {int(Progress), int(State), int(Call)}) {
        QCOMPARE(row->text(column), expected->text(column));
        QCOMPARE(row->toolTip(column), expected->toolTip(column));
    }
}

// A list that can't prove what its jobs read holds them, each row saying why
// for its own job; a job between them that isn't held (it failed) keeps its
// own words, not the reason of the held job before it.
void TestJobQueueTab::heldRowsOfAListShowTheirOwnReasons()
{
    QStringList texts;
    const QStringList parents{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    for (const QString &parent : parents) {
        for (const QString &step : {QStringLiteral("_01_video"), QStringLiteral("_02_muxing")}) {
            Job job;
            job.setId(parent + step);
            const bool failed = parent == QLatin1String("B");
            // B failed in both steps and lies between two jobs that will be held, so a reason left
            // over from A would show up in B's row.
            job.setState(failed ? CRASHED : WAITING);
            job.setProgress(failed ? QStringLiteral("-1 ### the tool broke") : QStringLiteral("0"));
            // Each job reads a file named after itself and outside the folder of its output. The
            // name in a row therefore tells whose reason it shows.
            job.setCall(QStringLiteral("ffmpeg -i /media/%1.mp4 -y %2")
                            .arg(parent, m_folder.filePath(parent + QStringLiteral(".mkv"))));
            job.setOutput(m_folder.filePath(parent + QStringLiteral(".mkv")));
            texts << job.toString();
        }
    }
    const QString path = m_folder.filePath(QStringLiteral("held.jobs"));
    QVERIFY(writeJobList(path, texts));
    Queue queue(1);
    QVERIFY(queue.manager->loadJobList(path));
    for (const QString &parent : parents) {
        const QTreeWidgetItem *row = queue.row(parent);
        QVERIFY(row);
        const Job *record = queue.manager->job(parent + QStringLiteral("_01_video"));
        QVERIFY(record);
        const QString shown = row->text(Call);
        if (parent == QLatin1String("B")) {
            // Only the end is compared, since loading puts words of its own before the stored
            // reason.
            QVERIFY2(shown.endsWith(QStringLiteral("the tool broke")), qPrintable(shown));
            QVERIFY2(!shown.contains(QStringLiteral("/media/")), qPrintable(shown));
            continue;
        }
        QCOMPARE(record->state(), POSTPONED);
        // Everything after the first separator: "0 ### Waits for you" gives "Waits for you". This
        // is what the row has to show, word for word.
        const QString said = record->progress().section(QStringLiteral(" ### "), 1);
        QVERIFY2(said.contains(QStringLiteral("/media/%1.mp4").arg(parent)), qPrintable(said));
        QCOMPARE(shown, said);
    }
}

void TestJobQueueTab::listedFailedJobStaysFailedUntilReset_data()
{
    QTest::addColumn<bool>("restored"); // the program's own queue restored, or a list the user loads
    QTest::newRow("a job list loaded") << false;
    QTest::newRow("the saved queue restored") << true;
}

// A job of a list that failed in its run, its steps after the failed one
// waiting, stays failed: its row and the console say it failed in an earlier
// run and that Reset runs it again, and the queue's start runs nothing of it,
// nor of a stopped or a finished job. Reset, it runs whole.
void TestJobQueueTab::listedFailedJobStaysFailedUntilReset()
{
    QFETCH(bool, restored);
    Queue queue(1);
    QTemporaryDir folder(m_folder.filePath(QStringLiteral("failed XXXXXX")));
    QStringList texts;
    // Each step writes its job's result anew.
    const auto step = [&](const QString &id, JobState state, const QString &progress) {
        // All steps of a job write the same file, F.avi for F. No such file exists before the
        // queue starts, so its presence tells later whether a job ran.
        const QString output = folder.filePath(Job::parentIdOf(id) + QStringLiteral(".avi"));
        Job job;
        job.setId(id);
        job.setState(state);
        job.setProgress(progress);
        job.setCall(QStringLiteral("ffmpeg -nostdin -v error %1 -vcodec mpeg4 -y %2")
                        .arg(clipSource(1), CommandText::quote(output)));
        job.setOutputFolder(folder.path());
        job.setOutput(output);
        job.setSubJobOutput(output);
        texts << job.toString();
    };
    const QString reason = QStringLiteral("ffmpeg ended with exit code 1");
    // Three jobs that must not start by themselves: F failed in its second step of three, S was
    // stopped in its first, and D is done. F and S still have waiting steps behind, which a start
    // going by single steps would pick up.
    step(QStringLiteral("F_01_video"), FINISHED, QStringLiteral("100"));
    step(QStringLiteral("F_02_video"), CRASHED, QStringLiteral("-1 ### ") + reason);
    step(QStringLiteral("F_03_video"), WAITING, QStringLiteral("0"));
    step(QStringLiteral("S_01_video"), STOPPED, QStringLiteral("0"));
    step(QStringLiteral("S_02_video"), WAITING, QStringLiteral("0"));
    step(QStringLiteral("S_03_video"), WAITING, QStringLiteral("0"));
    step(QStringLiteral("D_01_video"), FINISHED, QStringLiteral("100"));
    const QString path = m_folder.filePath(QStringLiteral("failed.jobs"));
    QVERIFY(writeJobList(path, texts));
    // Made before the list comes in, because the console line about F is written while loading.
    // The spy below is early for the same reason: no start may slip past it.
    MessageRecorder messages;
    QSignalSpy started(queue.manager.get(), &JobManager::startingClientFor);
    if (restored) {
        // Restoring goes on after the call returns and reports its end with a signal, so the spy
        // is made first. loadJobList() is done when it returns.
        QSignalSpy loaded(queue.manager.get(), &JobManager::jobListLoaded);
        queue.manager->restoreJobList(path);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, TestTimeouts::ms(10000));
    } else {
        QVERIFY(queue.manager->loadJobList(path));
    }
    const QString words = QStringLiteral("Failed in an earlier run; Reset runs it again.");
    QCOMPARE(queue.state(QStringLiteral("F")), QStringLiteral("CRASHED"));
    // The row puts the general words first and the reason of the earlier run behind them, so the
    // cause isn't lost.
    QCOMPARE(queue.cell(QStringLiteral("F"), Call), words + QLatin1Char(' ') + reason);
    QCOMPARE(queue.state(QStringLiteral("S")), QStringLiteral("STOPPED"));
    QCOMPARE(queue.state(QStringLiteral("D")), QStringLiteral("FINISHED"));
    QCOMPARE(messages.containing(CONSOLE, QStringLiteral("Job F failed in an earlier run")).size(), 1);
    QVERIFY(messages.containing(CONSOLE, QStringLiteral("Job S failed")).isEmpty());
    // The record of the step after the failure still waits. The parent's state alone has to keep
    // it from running.
    QCOMPARE(queue.manager->job(QStringLiteral("F_03_video"))->state(), WAITING);
    // Saved and read again, it says so once.
    QCOMPARE(queue.manager->jobListText().count(words), 1);
    // Opened, its row reads the same.
    queue.tree()->expandItem(queue.row(QStringLiteral("F")));
    QCOMPARE(queue.row(QStringLiteral("F"))->childCount(), 3);
    QCOMPARE(queue.state(QStringLiteral("F")), QStringLiteral("CRASHED"));
    QCOMPARE(queue.cell(QStringLiteral("F"), Call), words + QLatin1Char(' ') + reason);

    queue.tree()->clearSelection();
    queue.click("startJobPushButton");
    // Nothing may start, so the queue ends with the click, and no waiting is needed before
    // comparing.
    QCOMPARE(queue.finishedAll->count(), 1);
    QVERIFY(started.isEmpty());
    QCOMPARE(queue.state(QStringLiteral("F")), QStringLiteral("CRASHED"));

    queue.select({QStringLiteral("F")});
    queue.click("resetToWaitingPushButton");
    QCOMPARE(queue.state(QStringLiteral("F")), QStringLiteral("WAITING"));
    queue.tree()->clearSelection();
    queue.click("startJobPushButton");
    // The second end; the first was the start above that ran nothing. The three steps take about a
    // second of clip each.
    QTRY_COMPARE_WITH_TIMEOUT(queue.finishedAll->count(), 2, TestTimeouts::ms(30000));
    QVERIFY2(queue.state(QStringLiteral("F")) == QLatin1String("FINISHED"), qPrintable(queue.cell(QStringLiteral("F"), Call)));
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("F.avi"))).size() > 0);
    // Step 1 had finished in the earlier run and is reset with the rest, so all three steps have
    // to come out FINISHED.
    for (const QString &id : queue.manager->subJobIds(QStringLiteral("F")))
        QCOMPARE(queue.manager->job(id)->state(), FINISHED);
    // Neither S nor D left a file, though D reads FINISHED: that state came from the list and not
    // from a run.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("S.avi"))));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("D.avi"))));
    // Counted since before the loading, so F was the only job started in the whole test, and only
    // once.
    QCOMPARE(started.size(), 1);
    QCOMPARE(queue.state(QStringLiteral("S")), QStringLiteral("STOPPED"));
}

void TestJobQueueTab::refusedStoredJobSaysWhatBecomesOfIt_data()
{
    QTest::addColumn<QString>("refused"); // "folder" (records naming a folder no job's), "read" (a file of the user's),
                                          // "older" (that read, in an older release's list)
    QTest::addColumn<QString>("words");   // how the row's words begin, {file} the file they name
    QTest::addColumn<QString>("fate");    // how they end: what becomes of the job
    // The beginning and the end of the text are given separately. {file} is filled in by the test,
    // as the path is known only once its folder has been made.
    QTest::newRow("a temporary folder Vidrax did not make")
        << "folder" << "Refusing to write: {file} is no temporary folder Vidrax made for a job"
        << "Job R ends failed; none of its steps was started.";
    QTest::newRow("a stored call reading a file the job never chose")
        << "read" << "Refusing to read: {file} is no input of job R"
        << "The step's tool did not start; job R ends failed, its later steps not run.";
    QTest::newRow("that read in an older release's list")
        << "older" << "Waits for you: the list can't prove job R chose {file}, which it reads outside its folders"
        << "Select it and press Start to let it read this file.";
}

// A loaded list's job whose records are refused fails before its tool runs:
// its row and the console say what was refused and what becomes of the job,
// never that a tool failed; the job queued behind it waits its turn and
// runs. The job of an older release's list waits for the user, saying what it
// would read; started by the user, it reads the file and finishes.
void TestJobQueueTab::refusedStoredJobSaysWhatBecomesOfIt()
{
    // Runs one job R in three settings that differ in its temporary folder and in what the list
    // says about itself. W is queued behind it each time, to show that a refused or held job
    // doesn't block the queue.
    QFETCH(QString, refused);
    QFETCH(QString, words);
    QFETCH(QString, fate);
    QTemporaryDir folder(m_folder.filePath(QStringLiteral("refused XXXXXX")));
    const QString temp = folder.filePath(QStringLiteral("temp"));
    const QString user = folder.filePath(QStringLiteral("films"));
    QVERIFY(QDir().mkpath(temp) && QDir().mkpath(user));
    // Set for the whole process. The guard below puts it back on each way out, including the early
    // return of a failed check, so that later tests don't use a folder already removed.
    JobFolders::setConfiguredTempPath(temp);
    const auto unset = qScopeGuard([] { JobFolders::setConfiguredTempPath(QString()); });
    QString problem;
    // Gives an empty path on failure and the reason in problem. A folder made here is one that the
    // job may name as its temporary folder; the user's folder used below in its place isn't.
    const QString jobTemp = JobFolders::makeJobFolder(temp, &problem);
    QVERIFY2(!jobTemp.isEmpty(), qPrintable(problem));
    // Not in the job's output folder, which is one of its own.
    const QString film = folder.filePath(QStringLiteral("holiday.mkv"));
    QVERIFY(QFile::copy(TestMedia::mkvClip(), film));
    Job job;
    job.setId(QStringLiteral("R_01_video"));
    job.setProgress(QStringLiteral("0"));
    job.setState(WAITING);
    job.setLength(QStringLiteral("1"));
    // For "folder" the record names the user's own folder as its temporary one. That is refused
    // before the input comes into question, so the message names this folder and not the film.
    job.setTempPath(refused == QLatin1String("folder") ? user : jobTemp);
    job.setOutputFolder(user);
    job.setOutput(QDir(user).filePath(QStringLiteral("R.avi")));
    job.setSubJobOutput(job.output());
    job.setCall(QStringLiteral("ffmpeg -nostdin -v error -stats -i %1 -an -vcodec mpeg4 -y %2")
                    .arg(CommandText::quote(film), CommandText::quote(job.output())));
    // As this release writes a list, which proves what its jobs read (here
    // nothing outside their folders); an older one doesn't say.
    QStringList texts{job.toString()};
    // The closing record is what tells a list of this release from an older one. With it, an input
    // the list doesn't account for is refused; without it, the job waits for the user.
    if (refused != QLatin1String("older"))
        texts << JobListText::sealedListRecord();
    const QString path = folder.filePath(QStringLiteral("refused.jobs"));
    QVERIFY(writeJobList(path, texts));
    Queue queue(1);
    QVERIFY(queue.manager->loadJobList(path));
    // Added after the list, so W comes behind R and gets the single slot once R has been dealt
    // with.
    queue.addFfmpegJob(QStringLiteral("W"), clipSource(1), 1, folder.path());
    MessageRecorder messages;
    queue.tree()->clearSelection();
    queue.click("startJobPushButton");
    QVERIFY(queue.finishedAll->wait(TestTimeouts::ms(30000)));
    // The refusal names the folder in the first case and the film in the other two.
    words.replace(QStringLiteral("{file}"), refused == QLatin1String("folder") ? user : film);
    const QString said = queue.cell(QStringLiteral("R"), Call);
    // Only the beginning and the end are fixed, so that the text between them may change without
    // failing the test.
    QVERIFY2(said.startsWith(words) && said.endsWith(fate), qPrintable(said));
    const QString console = messages.texts(CONSOLE).join('\n');
    QVERIFY2(!console.contains(QStringLiteral("a tool failed")), qPrintable(console));
    // The job behind it ran whole.
    QCOMPARE(queue.state(QStringLiteral("W")), QStringLiteral("FINISHED"));
    QVERIFY(QFileInfo(queue.cell(QStringLiteral("W"), Output)).size() > 0);
    if (refused == QLatin1String("older")) {
        // Held and not failed, and without an output, so nothing has read the film yet.
        QCOMPARE(queue.state(QStringLiteral("R")), JobManager::stateName(POSTPONED));
        QVERIFY(!QFileInfo::exists(job.output()));
        // Selecting this one job and pressing Start is how the user agrees to the reading. The
        // first start, with nothing selected, did not count as that.
        queue.select({QStringLiteral("R")});
        queue.click("startJobPushButton");
        QVERIFY(queue.finishedAll->wait(TestTimeouts::ms(30000)));
        QCOMPARE(queue.state(QStringLiteral("R")), JobManager::stateName(FINISHED));
        QVERIFY(QFileInfo(job.output()).size() > 0);
        const QString after = messages.texts(CONSOLE).join('\n');
        QVERIFY2(after.contains(QStringLiteral("Job R may read %1 outside its folders: you started it.").arg(film)),
                 qPrintable(after));
        QVERIFY2(!after.contains(QStringLiteral("Refusing")), qPrintable(after));
        // The checks below are for the two refused cases. The older list's job has run and
        // finished by now.
        return;
    }
    QCOMPARE(queue.cell(QStringLiteral("R"), Progress), QStringLiteral("failed"));
    QCOMPARE(queue.state(QStringLiteral("R")), JobManager::stateName(CRASHED));
    const QStringList failed = messages.containing(CONSOLE, QStringLiteral("Job R failed: "));
    // One line for the failure and not one for each place that learns of it.
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().contains(words) && failed.first().contains(fate), qPrintable(failed.first()));
    // The tool would have created the output, so the missing file shows that it was stopped before
    // it ran.
    QVERIFY(!QFileInfo::exists(job.output()));
}

void TestJobQueueTab::longListComesInOrderWithOneRowPerJob()
{
    Queue queue(1);
    QStringList texts;
    QStringList parents;
    for (int number = 1; number <= 700; ++number) {
        // 701 is prime, so the 700 products give each number from 1 to 700 once, in mixed order: 1
        // gives 37, 18 gives 666, 19 gives 703 - 701 = 2. Rows that were sorted, or joined out of
        // order, would not match the list.
        const QString parent = QStringLiteral("L%1").arg(number * 37 % 701);
        parents << parent;
        Job job;
        job.setId(parent + QStringLiteral("_01_video"));
        job.setProgress(QStringLiteral("0"));
        job.setState(WAITING);
        job.setCall(QStringLiteral("ffmpeg -i in.mkv -y a.mkv"));
        job.setOutput(m_folder.filePath(parent + QStringLiteral(".mkv")));
        texts << job.toString();
    }
    const QString path = m_folder.filePath(QStringLiteral("long.jobs"));
    QVERIFY(writeJobList(path, texts));
    // The tree lays out rows that joined in the event loop's next turn (a
    // timer of no interval, as here); a load step in that same turn would
    // hold the window for both. Rows join while the list comes in.
    QTimer layoutTurn;
    QTimer turnAfter;
    // Timers without interval fire in the next turn of the event loop. The first marks the turn in
    // which the tree lays out its new rows, and the second, started by the first, marks the turn
    // after.
    for (QTimer *turn : {&layoutTurn, &turnAfter}) {
        turn->setSingleShot(true);
        turn->setInterval(0);
    }
    int joins = 0;
    int rowsAtFirstJoin = 0;
    bool inLayoutTurn = false;
    QStringList recordsInLayoutTurn;
    connect(queue.tab.get(), &VdxJobManagerTab::rowsJoined, this, [&] {
        // Only the first batch is measured. If the tree held all rows by then, the list would have
        // come in as one block.
        if (++joins == 1)
            rowsAtFirstJoin = queue.tree()->topLevelItemCount();
        layoutTurn.start();
    });
    // From here until turnAfter fires, any record handled counts as falling into the layout turn.
    connect(&layoutTurn, &QTimer::timeout, this, [&] {
        inLayoutTurn = true;
        turnAfter.start();
    });
    connect(&turnAfter, &QTimer::timeout, this, [&] { inLayoutTurn = false; });
    // Updates that come during loading show when a load step runs. Keeping the ids instead of a
    // number lets a failure say which records came at the wrong time.
    connect(queue.manager.get(), &JobManager::updateJob, this, [&](Job *job) {
        if (inLayoutTurn)
            recordsInLayoutTurn << job->id();
    });
    QSignalSpy loaded(queue.manager.get(), &JobManager::jobListLoaded);
    // Returns before the list is in; the steps run from the event loop while the spy waits for
    // their end.
    queue.manager->loadJobListInSteps(path);
    QVERIFY(loaded.wait(TestTimeouts::ms(30000)));
    QVERIFY2(joins >= 2, qPrintable(QString::number(joins)));
    // Some rows but not all 700 at the first join, which together with two joins or more shows
    // that the list came in batches.
    QVERIFY(rowsAtFirstJoin > 0 && rowsAtFirstJoin < parents.size());
    QCOMPARE(recordsInLayoutTurn, QStringList());
    QCOMPARE(queue.tab->jobCount(), parents.size());
    QCOMPARE(queue.tree()->topLevelItemCount(), parents.size());
    QStringList shown;
    for (int i = 0; i < queue.tree()->topLevelItemCount(); ++i) {
        shown << queue.tree()->topLevelItem(i)->text(Id);
        QCOMPARE(queue.tree()->topLevelItem(i)->childCount(), 0);
    }
    QCOMPARE(shown, parents);
    // Rows found by id after they came in batches.
    emit queue.manager->updateJob(queue.manager->job(parents.at(350) + QStringLiteral("_01_video")));
    // The update made the sub-job row under position 350, so the id still leads to the right row
    // after the batches. The other rows stay without children.
    QCOMPARE(queue.tree()->topLevelItem(350)->childCount(), 1);
}

void TestJobQueueTab::noticeFieldsFollowSwitches()
{
    Queue queue(1);
    auto *combo = queue.tab->findChild<QComboBox *>(QStringLiteral("sendEmailComboBox"));
    auto *label = queue.tab->findChild<QLabel *>(QStringLiteral("sendEmailLabel"));
    queue.tab->setSendEmailEnabled(true);
    QVERIFY(combo->isEnabled());
    QVERIFY(label->isEnabled());
    // The choice goes into the settings as text, the entry at the same index of noticeChoices().
    combo->setCurrentIndex(2);
    const QString chosen = queue.model.getString(QStringLiteral("sendEmail"));
    QCOMPARE(chosen, JobManagerModel::noticeChoices().at(2));
    // Switching on what is already on must leave the user's choice alone.
    queue.tab->setSendEmailEnabled(true);
    QCOMPARE(queue.model.getString(QStringLiteral("sendEmail")), chosen);
    // Switching off stores "never" as well. If only the box were disabled, the old choice would
    // still stand in the settings and could be acted on.
    queue.tab->setSendEmailEnabled(false);
    QCOMPARE(queue.model.getString(QStringLiteral("sendEmail")), QStringLiteral("never"));
    QVERIFY(!combo->isEnabled());
    QVERIFY(!label->isEnabled());
    queue.tab->setSendIRCMessageEnabled(false);
    QVERIFY(!queue.tab->findChild<QComboBox *>(QStringLiteral("sendIRCMessageComboBox"))->isEnabled());
}

void TestJobQueueTab::columnSettings()
{
    Queue queue(1);
    QHeaderView *header = queue.tree()->header();
    // The default order and visibility are applied.
    QCOMPARE(header->logicalIndex(3), 5);
    // Column 5, StartTime, starts hidden although it has fourth place in the default order. Place
    // and visibility are kept apart.
    QVERIFY(header->isSectionHidden(5));
    QVERIFY(!header->isSectionHidden(4));

    // moveSection() takes positions on the screen, so Output's logical number 4 is first turned
    // into its present position. The stored order then lists logical numbers from left to right,
    // with 4 in front.
    header->moveSection(header->visualIndex(4), 0);
    QCOMPARE(queue.model.getString(QStringLiteral("headerOrder")), QStringLiteral("4|0|1|2|5|6|3"));

    // The slot is called by name, so a renamed slot would not stop the build; it shows only when
    // the comparison below fails.
    QMetaObject::invokeMethod(queue.tab.get(), "showingSection", Q_ARG(int, 5));
    // One sign for each column, + shown and - hidden. Index 5 has just become +, and the - at
    // index 6 is EndTime.
    QCOMPARE(queue.model.getString(QStringLiteral("headerVisibility")), QStringLiteral("++++++-"));
    // A stored text that is too short. Hiding column 5 fills the gap at 3 and 4 with blanks before
    // setting index 5, so "+++" becomes six characters long.
    queue.mediator->setValue(QStringLiteral("headerVisibility"), QStringLiteral("+++"));
    QMetaObject::invokeMethod(queue.tab.get(), "hidingSection", Q_ARG(int, 5));
    QCOMPARE(queue.model.getString(QStringLiteral("headerVisibility")), QStringLiteral("+++  -"));
}

void TestJobQueueTab::contextMenuRunsActions()
{
    Queue queue(1);
    QSignalSpy priorities(queue.tab.get(), &VdxJobManagerTab::changeJobPriority);
    // Cut off so that the remove action at the end is only recorded and the manager keeps the job.
    // The spy comes after it, or it would be cut off as well.
    QObject::disconnect(queue.tab.get(), &VdxJobManagerTab::removeJobs, nullptr, nullptr);
    QSignalSpy removes(queue.tab.get(), &VdxJobManagerTab::removeJobs);
    queue.addRecord(QStringLiteral("A_01_video"), QStringLiteral("x264 -o a"), m_folder.filePath(QStringLiteral("a.mkv")));
    Job *video = queue.manager->job(QStringLiteral("A_01_video"));
    video->setState(STARTED);
    emit queue.manager->updateJob(video);
    auto *menu = queue.tab->findChild<QMenu *>(QStringLiteral("jobMenu"));
    // The actions below are picked by position, so an action added or moved changes what they
    // trigger. This count catches an added one first.
    QCOMPARE(menu->actions().size(), 9);
    queue.select({QStringLiteral("A")});
    // Action 8 sends 19 for the selected parent and action 6 sends -19. The signal names the
    // parent, not its sub-job.
    menu->actions().at(8)->trigger();
    QCOMPARE(priorities.last(), (QList<QVariant>{QStringLiteral("A"), 19}));
    menu->actions().at(6)->trigger();
    QCOMPARE(priorities.last(), (QList<QVariant>{QStringLiteral("A"), -19}));
    UrlRecorder desktop;
    // Catches the request before it reaches the desktop, so no file manager opens. The handler has
    // to be taken out again before the recorder goes out of scope, as it is set for the whole
    // process.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    menu->actions().at(0)->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // The action opens the folder of the job's output, not the file, which doesn't exist here.
    QCOMPARE(desktop.urls, (QList<QUrl>{QUrl::fromLocalFile(QDir(m_folder.path()).absolutePath())}));
    menu->actions().at(1)->trigger();
    QCOMPARE(removes.last().at(0).toStringList(), QStringList{QStringLiteral("A")});
}

void TestJobQueueTab::toolTipsTellWhatRuns()
{
    Queue queue(1);
    const QString queueEnd = queue.tab->findChild<QComboBox *>(QStringLiteral("onQueueFinishedComboBox"))->toolTip();
    // Both texts are looked for, the right one and the wrong one. "without a shell" doesn't
    // contain "in a shell", so the two checks don't get in each other's way.
    QVERIFY(queueEnd.contains(QStringLiteral("without a shell")));
    QVERIFY(!queueEnd.contains(QStringLiteral("in a shell")));
    const QString sameOutput = queue.tab->findChild<QCheckBox *>(QStringLiteral("deleteSameOutputCheckBox"))->toolTip();
    QVERIFY(sameOutput.contains(QStringLiteral("same output")));
    QVERIFY(!sameOutput.contains(QStringLiteral("all finished jobs")));
}

void TestJobQueueTab::iconsDisabledKeepTexts()
{
    Queue queue(1);
    auto *start = queue.tab->findChild<QPushButton *>(QStringLiteral("startJobPushButton"));
    queue.tab->setIconsDisabled(true);
    // The switch takes effect on the buttons when the icons are set again, so this call has to
    // follow it.
    queue.tab->setIcons();
    QCOMPARE(start->text(), QStringLiteral("Start"));
    // The button keeps its caption when the icon goes, or the user would face an empty button.
    QVERIFY(start->icon().isNull());
}

// Makes the application object that the widgets need and runs the tests. The include below brings
// in the meta-object code, needed because classes with Q_OBJECT are defined in this source and not
// in a header.
QTEST_MAIN(TestJobQueueTab)
#include "tst_jobqueuetab.moc"
