/*
 * Drives the main window through whole use cases: jobs are queued by emitting the signals its tabs
 * and the job creator would emit, and the outcome is read from models, the job manager, recorded
 * messages and files. Some tests run real tools on a test clip, others use quick jobs, a fake tool
 * or servers on loopback. Before a test, init() registers a recording power control and an
 * in-memory credential store and makes a new folder, which the windows use for settings and
 * autosave; cleanup() takes all three away again. Recorders and signal spies have to exist before
 * the step they watch.
 */
#include "app/system/ShutdownHibernate.h"
#include "app/tools/ToolOutputRules.h"
#include "core/CommandText.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "core/tables/ResourceTables.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringMediator.h"
#include "filtering/FilteringModel.h"
#include "filtering/VdxFilteringTab.h"
#include "filtering/resize/VdxResizeTab.h"
#include "gui/VidraxMainWindow.h"
#include "gui/config/VdxMiscTab.h"
#include "gui/communication/SendSSLMail.h"
#include "input/maintab/MainTabModel.h"
#include "jobs/creation/JobCreator.h"
#include "jobs/execution/JobRecord.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "platform/Power.h"
#include "platform/RecordingPowerControl.h"
#include "subtitles/SubtitleModel.h"
#include "subtitles/VdxSubtitleTab.h"
#include "core/gui/Presenter.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "gui/stats/AVStats.h"
#include "input/InputTabTools.h"
#include "input/maintab/VdxMainTab.h"
#include "TlsTestServers.h"
#include "core/ProgramVersion.h"
#include "gui/communication/SendIRCMessage.h"
#include "filtering/FilteringTestInput.h"
#include "support/FakeTool.h"
#include "support/MainWindowTestJobs.h"
#include "support/MessageRecorder.h"
#include "support/TestMainWindow.h"
#include "support/TestMedia.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"

#include <QCheckBox>
#include <QDialog>
#include <QTextBrowser>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Runs a tool to its end and gives back what it printed, standard error included, so a version or
// a message is found on whichever channel the tool writes it. A tool that can't be started or
// overruns the time yields an empty string, which then fails the caller's comparison.
QString toolOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // False both for a timeout and for a program that never started, so the two look the same to
    // the caller.
    if (!process.waitForFinished(TestTimeouts::ms(20000)))
        return QString();
    // Decoded in the locale's encoding, as console tools write it; line ends stay in the text,
    // which is why callers trim or split it.
    return QString::fromLocal8Bit(process.readAll());
}

} // namespace

// Fixture shared by the tests. Each test builds its own window as a local, so the window is gone
// before cleanup() removes the folder and the registered services it works with.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // A window with its job area; settings folder in the test's folder.
    std::unique_ptr<VidraxMainWindow> makeWindow(const MainWindowSettings &base = MainWindowSettings())
    {
        // Uses the folder init() made for the running test, so two windows built in one test share
        // settings and autosave file; autosaveFollowsTheQueue() relies on that.
        return makeTestMainWindow(m_startTime, m_dir->path(), base);
    }

    // A window whose tools are the real ones, with the versions the tool
    // check reads from them and a temp folder of the test's; none when the
    // temp folder can't be made.
    std::unique_ptr<VidraxMainWindow> makeRealToolWindow()
    {
        // The temp folder lies inside the test's folder and goes with it when cleanup() resets
        // m_dir.
        return makeRealToolMainWindow(m_startTime, m_dir->path(), m_dir->filePath(QStringLiteral("temp")));
    }

    // The output frame figures come from the filtering area, which this
    // window does not have yet: set as it would set them for the test clip.
    static void setClipFigures(VidraxMainWindow &window)
    {
        // 50 frames at 25 frames per second make 2 seconds, the same length as the 0.0 to 2.0
        // selection the queueing test sets. The figures must be in place before "Add to queue" is
        // emitted.
        window.filteringModel()->setValue(QStringLiteral("outputFramecount"), 50);
        window.filteringModel()->setValue(QStringLiteral("outputFramerate"), QStringLiteral("25"));
        window.filteringModel()->setValue(QStringLiteral("outputWidth"), 320);
        window.filteringModel()->setValue(QStringLiteral("outputHeight"), 240);
        // The x264 model gets size and rate as text, and they have to agree with the filtering
        // figures above: 320x240 at 25.
        window.x264SettingsModel()->setValue(QStringLiteral("videoWidth"), QStringLiteral("320"));
        window.x264SettingsModel()->setValue(QStringLiteral("videoHeight"), QStringLiteral("240"));
        window.x264SettingsModel()->setValue(QStringLiteral("videoFramerate"), QStringLiteral("25"));
    }

    // Starts the queue and waits for the job; every sub-job of it ran to its
    // end (a clean-up of a file the encoder did not leave may warn).
    static void runQueuedJob(VidraxMainWindow &window, const QStringList &ids)
    {
        // The spy is set up before the start, so a job that ends quickly is not missed. One
        // jobFinished signal ends the wait, so the ids passed in should all belong to the one job
        // that is still to run.
        QSignalSpy finished(window.jobManager(), &JobManager::jobFinished);
        window.startJobs();
        QVERIFY(finished.wait(TestTimeouts::ms(180000)));
        for (const QString &id : ids) {
            const JobState state = window.jobManager()->job(id)->state();
            QVERIFY2(state == FINISHED || (state == WARNING && id.endsWith(QLatin1String("_cleanUp"))),
                     qPrintable(id + ' ' + JobManager::stateName(state)));
        }
    }

private slots:
    // Runs once ahead of the tests, so the resource tables are there before the first window is
    // built.
    void initTestCase() { loadResources(); }
    void init()
    {
        // Registered before the test body runs, so a window made there finds these in place. A
        // test that ends in a shutdown is recorded by m_power instead of switching the machine
        // off.
        Platform::setCredentialStore(&m_store);
        Platform::setPowerControl(&m_power);
        // Assigns into the same object, so the pointer registered above stays valid while the
        // calls recorded by the previous test are dropped.
        m_power = Platform::RecordingPowerControl();
        m_dir = std::make_unique<QTemporaryDir>();
        // A failed check here keeps Qt Test from running the test function, so no test has to
        // check m_dir for itself.
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        // The services are unregistered first: the fixture owns them, and the platform layer
        // should not keep pointers to them beyond the test.
        Platform::setPowerControl(nullptr);
        Platform::setCredentialStore(nullptr);
        // Deletes the folder with the outputs, settings and autosave file the test left in it.
        m_dir.reset();
    }

    // Qt Test finds its tests among the private slots. A slot ending in _data is not a test: it
    // fills the table for the slot of the same name, which then runs once per row, with init() and
    // cleanup() around each run.
    void areasAreWired();
    void placedByTheFrameItHas_data();
    void placedByTheFrameItHas();
    void simpleModeTabReachesTheWindow();
    void queueingAnAnalysedClipRunsRealJobs();
    void queueingTheClipAgainAfterItsJobRan();
    void guiLockCounts();
    void guiLockWithoutDisplayReachesTheWidgetsOncePerTurn();
    void progressInTheTitle();
    void logWindowAndKeys();
    void autosaveFollowsTheQueue();
    void queueEndPowersOffThroughThePowerService();
    void queueEndWithoutJobsDoesNothing();
    void externalCallRunsWithoutShell();
    void externalCallFailures_data();
    void externalCallFailures();
    void mailChecks_data();
    void mailChecks();
    void noticesReachLocalServers();
    void jobNoticeGoesOutWhenChosen_data();
    void jobNoticeGoesOutWhenChosen();
    void x264VersionRules_data();
    void x264VersionRules();
    void realX264KeepsItsOptions();
    void mplayerLibBluray_data();
    void mplayerLibBluray();
    void realMplayerKeepsLibBluray();
    void withoutTsMuxeRNoStructure();
    void fontSizeSetsTheSideBar();
    void shiftF8StopsCropDetection();

private:
    Platform::MemoryCredentialStore m_store;
    Platform::RecordingPowerControl m_power;
    std::unique_ptr<QTemporaryDir> m_dir;
    QTime m_startTime = QTime::currentTime();
};

void TestMainWindow::areasAreWired()
{
    // Built from default settings, so this also pins down what a window offers when nothing has
    // been switched on.
    auto window = makeWindow();
    QTabWidget *tabs = window->tabWidget();
    // Every area in its place; those a fresh window has off are greyed.
    QCOMPARE(tabs->count(), 12);
    // Tab positions count from 0 and are fixed: logWindowAndKeys() relies on the same order when
    // it expects F3 to select index 2.
    QCOMPARE(tabs->tabText(1), QStringLiteral("x264"));
    QCOMPARE(tabs->widget(2), static_cast<QWidget *>(window->resizeTab()));
    QCOMPARE(tabs->widget(3), static_cast<QWidget *>(window->filteringTab()));
    QCOMPARE(tabs->tabText(4), QStringLiteral("Subtitle"));
    QVERIFY(!tabs->isTabEnabled(4));
    QCOMPARE(tabs->tabText(7), QStringLiteral("Chapter"));
    QVERIFY(tabs->isTabEnabled(7));
    QCOMPARE(tabs->widget(9), static_cast<QWidget *>(window->miscTab()));
    QCOMPARE(tabs->widget(10), window->jobTab());
    QVERIFY(window->jobManager());
    QCOMPARE(window->autosavePath(), m_dir->filePath(QStringLiteral("autosavedJobs.xml")));
    // Without notices switched on there are no notifiers, and the choices stay "never".
    QVERIFY(!window->mailNotifier());
    QVERIFY(!window->ircNotifier());
    QCOMPARE(window->jobManagerModel()->getString(QStringLiteral("sendEmail")), QStringLiteral("never"));

    // A record of the job creator reaches the queue tab through the manager.
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("j1"), m_dir->filePath(QStringLiteral("a.mkv"))));
    // Job j1 turns into one sub-job, whose id carries the job id, a step number and the kind of
    // work. The manager lists sub-jobs, the tab counts what it shows.
    QCOMPARE(window->jobManager()->jobIds(), QStringList{QStringLiteral("j1_01_video")});
    QCOMPARE(window->jobTab()->jobCount(), 1);
}

void TestMainWindow::simpleModeTabReachesTheWindow()
{
    // The simple-mode tab always exists; it is shown only in simple mode.
    auto plain = makeWindow();
    // Made with default settings: the tab object exists, but the tab widget gives -1 for its index
    // because it was never inserted.
    QVERIFY(plain->simpleModeTab());
    QVERIFY(plain->tabWidget()->indexOf(plain->simpleModeTab()) < 0);
    QVERIFY(plain->mainTab()->isAncestorOf(plain->statisticsPanel()));

    // The mode is chosen in the settings, before the window is built.
    MainWindowSettings settings;
    settings.simpleMode = true;
    auto window = makeWindow(settings);
    QVERIFY(window->simpleModeTab());
    window->simpleAdvancedChanged(true);
    QCOMPARE(window->tabWidget()->currentWidget(), window->simpleModeTab());
    QCOMPARE(window->simpleModeTab()->homeDir(), m_dir->path());
    MessageRecorder messages;
    emit window->simpleModeTab()->addJobToQueue();
    // Exactly one message: none would mean the tab's signal is not connected to the window, two
    // that it is connected twice and a click would queue the job twice.
    QCOMPARE(messages.containing(LOG, QStringLiteral("Queueing a job: source ")).size(), 1);
}

// "Add to queue" on a clip the input tab analysed with the real tools: the
// checks pass, job generation and the job creator make the records, the
// manager queues them and the queue runs them to the output file.
void TestMainWindow::queueingAnAnalysedClipRunsRealJobs()
{
    // Comes first, so that without the tools no clip is made and no window is built.
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge", "x264");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    RecordingPresenter presenter;
    // Presenter and scope are declared ahead of the window, so they are destroyed after it and
    // still stand in for the real presenter while the window closes.
    PresenterScope scope(&presenter);
    auto window = makeRealToolWindow();
    QVERIFY(window);

    QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    window->mainTab()->setInput(clip);
    // The analysis may already have ended inside setInput(). wait() only reacts to a further
    // signal, so calling it then would run into the timeout.
    if (analysed.isEmpty())
        QVERIFY(analysed.wait(TestTimeouts::ms(90000)));
    MainTabModel &model = *window->mainTabModel();
    // A changed selection is written to the shown video stream.
    StreamNode *video = window->mainTab()->currentContainerNode()->videoStreams().value(0);
    // value(0) gives null for a file without video streams, and the checks below use the pointer.
    QVERIFY(video);
    // Selecting 0.5 to 1.75 has to show on the stream as length 1.75 - 0.5 = 1.25 and start 0.5.
    model.setValue(QStringLiteral("cutEndTime"), 1.75);
    model.setValue(QStringLiteral("cutStartTime"), 0.5);
    QCOMPARE(video->getValue(QStringLiteral("Selection length")), QStringLiteral("1.25"));
    QCOMPARE(video->getValue(QStringLiteral("Start pos")), QStringLiteral("0.5"));
    // Back to the whole 2 seconds, so the job's range agrees with the 50 frames setClipFigures()
    // states.
    model.setValue(QStringLiteral("cutStartTime"), 0.0);
    model.setValue(QStringLiteral("cutEndTime"), 2.0);

    const QString output = m_dir->filePath(QStringLiteral("queued.mkv"));
    // Automatic naming goes off before the path is set, so that the path given here is the one the
    // job writes; the file is looked for there at the end.
    model.setValue(QStringLiteral("generateOutputName"), false);
    model.setValue(QStringLiteral("output"), output);
    model.setValue(QStringLiteral("videoHandling"), QStringLiteral("x264"));
    setClipFigures(*window);
    // No audio in the output, which is why the probe at the end expects a single line.
    model.setValue(QStringLiteral("audioHandling"), QStringLiteral("ignore"));

    // What the window reports while queueing becomes the failure text below, so a refused job
    // shows its reason.
    MessageRecorder messages;
    emit window->mainTab()->addJobToQueue();
    const QStringList ids = window->jobManager()->jobIds();
    QVERIFY2(!ids.isEmpty(), qPrintable(messages.texts().join('\n')));
    QVERIFY2(!ids.filter(QStringLiteral("_video")).isEmpty(), qPrintable(ids.join(' ')));
    // The manager may hold several sub-jobs for the clip, but the user sees them as one job.
    QCOMPARE(window->jobTab()->jobCount(), 1);

    QSignalSpy finished(window->jobManager(), &JobManager::jobFinished);
    window->startJobs();
    QVERIFY(finished.wait(TestTimeouts::ms(180000)));
    // Every sub-job ran to its end (a clean-up of a file the encoder did not
    // leave may warn).
    for (const QString &id : window->jobManager()->jobIds()) {
        const JobState state = window->jobManager()->job(id)->state();
        QVERIFY2(state == FINISHED || (state == WARNING && id.endsWith(QLatin1String("_cleanUp"))),
                 qPrintable(id + ' ' + JobManager::stateName(state)));
    }
    // A missing file has size 0 too, so this covers both a file that was not written and an empty
    // one.
    QVERIFY(QFileInfo(output).size() > 0);
    // What the queue wrote is the clip's picture, encoded.
    const QString probe = toolOutput(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                                     {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                      QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                                      QStringLiteral("csv=p=0"), output});
    // One line for one stream: a second stream in the output would add a line and fail the
    // comparison.
    QCOMPARE(probe.trimmed(), QStringLiteral("h264,320,240"));
}

// The analysis extracted the clip's subtitle to pass it through, and the
// first job deleted the file once it was muxed. "Add to Queue" again on the
// same analysed clip queues a job that extracts the subtitle again, and its
// output carries it too. An external subtitle the user added whose file has
// vanished since is still refused.
void TestMainWindow::queueingTheClipAgainAfterItsJobRan()
{
    REQUIRE_TOOLS("ffmpeg", "ffprobe", "mplayer", "mediainfo", "mkvmerge", "mkvextract", "x264");
    const QString clip = TestMedia::mkvClip();
    QVERIFY(!clip.isEmpty());
    RecordingPresenter presenter;
    PresenterScope scope(&presenter);
    auto window = makeRealToolWindow();
    QVERIFY(window);
    const QString out = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    // Output folder and subtitle choices are set before the input, because it is the analysis that
    // extracts the subtitle and fills the queue.
    window->globalModel()->setValue(QStringLiteral("defaultOutputPath"), out);
    window->globalModel()->setValue(QStringLiteral("autoPassthroughSubtitle"), true);
    MainTabModel &model = *window->mainTabModel();
    model.setValue(QStringLiteral("subtitlePassthroughAll"), true);

    QSignalSpy analysed(window->mainTab(), &VdxMainTab::finishedAnalyzing);
    window->mainTab()->setInput(clip);
    if (analysed.isEmpty())
        QVERIFY(analysed.wait(TestTimeouts::ms(90000)));
    SubtitleModel *subtitles = window->subtitleSettingsModel();
    QVERIFY(subtitles);
    // The queue may be filled only after finishedAnalyzing, as the extraction is a process of its
    // own, so it is polled for rather than read once.
    QTRY_VERIFY_WITH_TIMEOUT(!subtitles->getString(QStringLiteral("subtitleQueue")).isEmpty(),
                             TestTimeouts::ms(60000));
    // Kept as text to compare with later: running a job must not alter the queue, or the second
    // job would not know which subtitle to take.
    const QString queue = subtitles->getString(QStringLiteral("subtitleQueue"));
    QCOMPARE(SubtitleQueue::entries(queue).size(), 1);
    const QString extracted = SubtitleQueue::valueAt(queue, SubtitleQueue::SubtitleFile);
    QVERIFY2(QFileInfo(extracted).isFile(), qPrintable(extracted));

    // Set once for both rounds; within the loop only the output path changes.
    model.setValue(QStringLiteral("generateOutputName"), false);
    model.setValue(QStringLiteral("videoHandling"), QStringLiteral("x264"));
    model.setValue(QStringLiteral("audioHandling"), QStringLiteral("ignore"));
    setClipFigures(*window);

    QStringList outputs;
    // Sub-job ids of the earlier rounds. The manager keeps finished jobs in its list, so these
    // have to be taken out to see what a round added.
    QStringList known;
    for (const char *name : {"first.mkv", "second.mkv"}) {
        const QString output = QDir(out).filePath(QLatin1String(name));
        outputs << output;
        model.setValue(QStringLiteral("output"), output);
        MessageRecorder messages;
        emit window->mainTab()->addJobToQueue();
        // The list covers every queued sub-job; what is left after removing the known ones belongs
        // to this round.
        QStringList ids = window->jobManager()->jobIds();
        for (const QString &id : qAsConst(known))
            ids.removeOne(id);
        known += ids;
        QVERIFY2(!ids.isEmpty(), qPrintable(messages.texts().join('\n')));
        // The second job takes the subtitle out of the clip again, ahead of
        // the sub-jobs that read it; the first found it there.
        QStringList extractions;
        // An id ending in _subs is not enough to tell an extraction, so the command line has to
        // start with mkvextract as well.
        for (const QString &id : qAsConst(ids)) {
            if (id.endsWith(QLatin1String("_subs"))
                && window->jobManager()->job(id)->call().startsWith(QLatin1String("mkvextract")))
                extractions << id;
        }
        // Outputs already holds this round's file: the first round expects 1 - 1 = 0 extractions,
        // the second 2 - 1 = 1.
        QCOMPARE(extractions.size(), outputs.size() - 1);
        // Sorted as text, the ids come in step order because of the step number in them, so the
        // extraction has to be the first. Run later, the steps that read the subtitle would find
        // no file.
        QStringList order = ids;
        order.sort();
        if (!extractions.isEmpty())
            QCOMPARE(extractions.first(), order.first());
        runQueuedJob(*window, ids);
        // A failed check inside runQueuedJob() returns only from that helper. Without this test
        // the loop would go on with a job that did not finish.
        if (QTest::currentTestFailed())
            return;
        // Once muxed, the extracted file goes again.
        QVERIFY(!QFileInfo::exists(extracted));
        // The entry still names the extracted file although it is gone, which is the state the
        // second round starts from.
        QCOMPARE(subtitles->getString(QStringLiteral("subtitleQueue")), queue);
    }
    for (const QString &output : qAsConst(outputs)) {
        const QString probe = toolOutput(QStandardPaths::findExecutable(QStringLiteral("ffprobe")),
                                         {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                          QStringLiteral("stream=codec_type"), QStringLiteral("-of"),
                                          QStringLiteral("csv=p=0"), output});
        // The closing line end would give an empty last part, hence the skipping. The expected
        // list is in brackets of its own because the macro would take its comma for another
        // argument.
        QCOMPARE(probe.split(QLatin1Char('\n'), Qt::SkipEmptyParts), (QStringList{"video", "subtitle"}));
    }

    // A file the user added is needed as it is: gone, the job is refused.
    const QString external = QDir(out).filePath(QStringLiteral("mine.srt"));
    {
        // The file object lives in a block of its own, so it is closed and its text written out
        // before the path goes into the queue.
        QFile file(external);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,000 --> 00:00:01,000\nmine\n");
    }
    window->subtitleTab()->addToSubtitleQueue(external, false);
    // The clip's own subtitle and the added one.
    QCOMPARE(SubtitleQueue::entries(subtitles->getString(QStringLiteral("subtitleQueue"))).size(), 2);
    // Removed only after it was queued, so the entry points to a file that no longer exists. The
    // extracted subtitle is missing at this point too, but that one can be taken from the clip
    // again.
    QVERIFY(QFile::remove(external));
    model.setValue(QStringLiteral("output"), QDir(out).filePath(QStringLiteral("third.mkv")));
    MessageRecorder messages;
    emit window->mainTab()->addJobToQueue();
    // No sub-job was added: the total is still what the two accepted jobs brought.
    QCOMPARE(window->jobManager()->jobIds().size(), known.size());
    QVERIFY2(messages.contains(LOG, QStringLiteral("Subtitle %1 does not exist but are listed in the subtitle queue")
                                        .arg(external)),
             qPrintable(messages.texts().join('\n')));
}

void TestMainWindow::guiLockCounts()
{
    auto window = makeWindow();
    QWidget *tabs = window->tabWidget();
    // Holds are counted: two of them need two releases. After the first release one hold is left
    // and the tabs stay locked.
    window->enableGui(false);
    window->enableGui(false);
    window->enableGui(true);
    QVERIFY(!tabs->isEnabled());
    window->enableGui(true);
    QVERIFY(tabs->isEnabled());

    // An unbalanced release is reported and not banked: the next hold locks.
    MessageRecorder messages;
    // Released with no hold open. Were the surplus kept, the next hold would merely even it out
    // and leave the tabs usable during work that needs them locked.
    window->enableGui(true);
    QVERIFY(messages.contains(ERROR, QStringLiteral("EnableGUI value should not be > 0! value: 1")));
    QVERIFY(tabs->isEnabled());
    // The same lock reached by system messages, as code without access to the window uses it. It
    // shares the count with the direct calls, so the two can be mixed as long as they pair up.
    sendMessage(SYSTEM, QStringLiteral("disableGui"));
    QVERIFY(!tabs->isEnabled());
    sendMessage(SYSTEM, QStringLiteral("enableGui"));
    QVERIFY(tabs->isEnabled());
    // Every hold above was paired and the surplus release was dropped, so nothing is left over.
    QCOMPARE(window->enableGuiCount(), 0);
}

// Counts the enabled-state changes a widget goes through.
class EnabledChanges : public QObject
{
public:
    // Only installs the filter and does not own the widget. Qt drops the filter when this object
    // is destroyed, so it may go before the widget does.
    explicit EnabledChanges(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Sent when the effective state of the widget has changed; a call that sets the state it
        // already has is not counted.
        if (event->type() == QEvent::EnabledChange)
            ++count;
        // False passes the event on, so the widget reacts as it would without the counter.
        return false;
    }
};

void TestMainWindow::guiLockWithoutDisplayReachesTheWidgetsOncePerTurn()
{
    auto window = makeWindow();
    // In this mode the lock count changes at once, while the widgets are brought into line from
    // the event loop.
    window->runWithoutDisplay();
    QWidget *tabs = window->tabWidget();
    EnabledChanges changes(tabs);

    // Held and released in one go: the widgets never change.
    window->enableGui(false);
    window->enableGui(true);
    // Gives a pending update its turn. Without it the count of 0 would prove nothing, as an update
    // still waiting could change the tabs afterwards.
    QCoreApplication::processEvents();
    QVERIFY(tabs->isEnabled());
    QCOMPARE(changes.count, 0);

    // Held over a turn of the event loop: the widgets follow, and follow the
    // release again.
    window->enableGui(false);
    QTRY_VERIFY(!tabs->isEnabled());
    // The count stands for open holds: one hold reads 1.
    QCOMPARE(window->enableGuiCount(), 1);
    window->enableGui(true);
    QTRY_VERIFY(tabs->isEnabled());
    // One change for the lock and one for the release; more would mean that the widgets were
    // touched needlessly.
    QCOMPARE(changes.count, 2);
}

void TestMainWindow::progressInTheTitle()
{
    auto window = makeWindow();
    MessageRecorder messages;
    // Progress 0 sends no title at all, so the window keeps the one it has.
    window->setProgress(0, QStringLiteral("x264 pass 1"));
    QVERIFY(messages.texts(TITLE).isEmpty());
    window->setProgress(42, QStringLiteral("x264 pass 1"));
    QCOMPARE(window->windowTitle(), QStringLiteral("x264 pass 1"));
    // With this on, the title is the bare figure and the step's text is left out. It takes effect
    // with the next progress, which here comes through the messaging function instead of the
    // window's own method.
    window->globalModel()->setValue(QStringLiteral("onlyShowPrecentInProgress"), true);
    sendProgress(43, QStringLiteral("x264 pass 1"));
    QCOMPARE(window->windowTitle(), QStringLiteral("43%"));
    // 100 with an empty text ends the display: the title returns to the product's name.
    window->setProgress(100, QString());
    QCOMPARE(window->windowTitle(), window->productTitle());
}

void TestMainWindow::logWindowAndKeys()
{
    auto window = makeWindow();
    // The key switches the log window on and off by turns: shown, hidden, shown. The keys are sent
    // to the main window, which has to keep receiving them while the log is open.
    QTest::keyClick(window.get(), Qt::Key_F11, Qt::ShiftModifier);
    auto *log = window->findChild<QDialog *>(QStringLiteral("logDialog"));
    QVERIFY(log);
    QVERIFY(log->isVisible());
    QTest::keyClick(window.get(), Qt::Key_F11, Qt::ShiftModifier);
    QVERIFY(!log->isVisible());
    QTest::keyClick(window.get(), Qt::Key_F11, Qt::ShiftModifier);
    QVERIFY(log->isVisible());
    // It shows the user log; Shift+F7 clears it.
    auto *text = log->findChild<QTextBrowser *>(QStringLiteral("logBrowser"));
    QVERIFY(text);
    // The log is open at this point, so the line has to show up in it at once.
    sendMessage(LOG, QStringLiteral("a line for the log"));
    QVERIFY(text->toPlainText().contains(QStringLiteral("a line for the log")));
    QTest::keyClick(window.get(), Qt::Key_F7, Qt::ShiftModifier);
    QVERIFY(text->toPlainText().isEmpty());

    // Read before the key press and compared with its opposite, so the test holds whichever
    // default the option has.
    const bool generated = window->mainTabModel()->getBool(QStringLiteral("generateOutputName"));
    QTest::keyClick(window.get(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(window->mainTabModel()->getBool(QStringLiteral("generateOutputName")), !generated);
    const bool tips = window->globalModel()->getBool(QStringLiteral("showToolTips"));
    QTest::keyClick(window.get(), Qt::Key_F9, Qt::ShiftModifier);
    QCOMPARE(window->globalModel()->getBool(QStringLiteral("showToolTips")), !tips);
    // F3 selects the third tab; the key of a tab that is off (the fifth,
    // Subtitle) leaves the view as it is.
    QTest::keyClick(window.get(), Qt::Key_F3);
    // Plain F3 and Shift+F3 are different commands: the one above flipped an option, this one
    // changes the tab. Index 2 is the third tab.
    QCOMPARE(window->tabWidget()->currentIndex(), 2);
    QVERIFY(!window->tabWidget()->isTabEnabled(4));
    QTest::keyClick(window.get(), Qt::Key_F5);
    QCOMPARE(window->tabWidget()->currentIndex(), 2);
}

void TestMainWindow::autosaveFollowsTheQueue()
{
    auto window = makeWindow();
    const QString path = window->autosavePath();
    // An empty queue leaves no list behind (an old one would bring back
    // jobs that were removed).
    QFile stale(path);
    // An empty file is enough, since only its presence matters here.
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    // Called directly, with no job queued or run: an empty queue has to remove the file rather
    // than write an empty list.
    window->saveJobListOnJobFinished();
    // Written off the GUI thread.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(path), TestTimeouts::ms(10000));

    // Queued only after the removal above was seen, so the background work for the empty queue
    // can't delete the list these two jobs need.
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("j1"), m_dir->filePath(QStringLiteral("a.mkv"))));
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("j2"), m_dir->filePath(QStringLiteral("b.mkv"))));
    // Closing the window saves the queue.
    window->close();
    // Checked at once, without polling: the list has to be on disk when close() returns, since the
    // application may end right after it.
    QVERIFY(QFile::exists(path));

    // A second window on the same folder, hence on the same autosave file, takes the part of the
    // next program start.
    auto again = makeWindow();
    again->loadAutosavedJobs();
    // The list loads in steps from the event loop; a loaded machine can
    // leave even two jobs for the next turn.
    QTRY_COMPARE_WITH_TIMEOUT(again->jobTab()->jobCount(), 2, TestTimeouts::ms(10000));
    // Both the ids and their order survive the round trip.
    QCOMPARE(again->jobManager()->jobIds(), (QStringList{QStringLiteral("j1_01_video"), QStringLiteral("j2_01_video")}));
}

void TestMainWindow::queueEndPowersOffThroughThePowerService()
{
    auto window = makeWindow();
    // As the application wires it.
    ShutdownHibernate power;
    // The window only asks for the shutdown; the object connected here carries it out through the
    // power control that init() registered. Unconnected, the request would have no effect.
    connect(window.get(), &VidraxMainWindow::shutdownRequested, &power, &ShutdownHibernate::shutdown);
    QSignalSpy closing(&power, &ShutdownHibernate::closeVidrax);
    window->setQueueEndCountdown(50);
    // Has to be chosen before the queue ends, which is when the action is looked up.
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("shutdown"));
    const QString output = m_dir->filePath(QStringLiteral("a.mkv"));
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("j1"), output));
    window->startJobs();
    // Closing the application is the last step of the chain: job done, queue ended, countdown
    // over, shutdown asked for.
    QVERIFY(closing.wait(TestTimeouts::ms(60000)));
    // The machine may go off only after the job wrote its file.
    QVERIFY(QFile::exists(output));
    // (The client also keeps the system awake while the job runs.)
    QCOMPARE(m_power.calls().filter(QRegularExpression(QStringLiteral("^(powerOff|hibernate)$"))),
             QStringList{QStringLiteral("powerOff")});
}

void TestMainWindow::queueEndWithoutJobsDoesNothing()
{
    auto window = makeWindow();
    ShutdownHibernate power;
    connect(window.get(), &VidraxMainWindow::hibernateRequested, &power, &ShutdownHibernate::hibernate);
    // With no countdown, a wrongly raised request would come within the event processing below and
    // could not slip past the check.
    window->setQueueEndCountdown(0);
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("hibernate"));
    // Start on an empty queue: the queue "ends" at once, but nothing ran.
    MessageRecorder messages;
    // Started from the job tab, the way a click on its button goes, and not through the window's
    // own method.
    window->jobTab()->startJobs();
    QVERIFY(messages.contains(GUI, QStringLiteral("<<< QUEUE FINISHED !!!! >>>>")));
    // Lets a request that is already under way arrive, so the check that nothing was recorded
    // means something.
    QCoreApplication::processEvents();
    QVERIFY(!m_power.calls().contains(QStringLiteral("hibernate")));
}

void TestMainWindow::externalCallRunsWithoutShell()
{
    auto window = makeWindow();
    // Quotes, blanks and shell syntax stay inside the arguments.
    const QString first = m_dir->filePath(QStringLiteral("a b;c.txt"));
    const QString second = m_dir->filePath(QStringLiteral("$(touch x)`y`"));
    // Joined into one line and quoted, as the user's setting holds it. The window has to split it
    // into exactly the same three parts again.
    const QString command = CommandText::join({QStringLiteral("touch"), first, second});
    window->jobManagerModel()->setValue(QStringLiteral("externalCall"), command);
    MessageRecorder messages;
    window->startExternal();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(first) && QFile::exists(second), TestTimeouts::ms(10000));
    // A shell would have run the inner touch and left a file named x in the working directory.
    QVERIFY(!QFile::exists(QStringLiteral("x")));
    const QStringList log = messages.texts(LOG);
    QCOMPARE(log, (QStringList{QStringLiteral("Calling: ") + command, QStringLiteral("Successfully called: ") + command}));
}

// Each row gives the command and the first log lines expected from it.
void TestMainWindow::externalCallFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("log");
    // No command at all: the attempt is still announced to the GUI, but nothing goes to the log.
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no such program")
        << "/nonexistent/program --x"
        << QStringList{"Calling: /nonexistent/program --x", "An error occurred while calling: /nonexistent/program --x"};
    // The text can't be split into arguments, so the call fails before anything is started and
    // there is no "Calling" line.
    QTest::newRow("open quote") << "touch \"a"
                                << QStringList{"An error occurred while calling: touch \"a"};
}

void TestMainWindow::externalCallFailures()
{
    QFETCH(QString, command);
    QFETCH(QStringList, log);
    auto window = makeWindow();
    window->jobManagerModel()->setValue(QStringLiteral("externalCall"), command);
    MessageRecorder messages;
    window->startExternal();
    // Announced exactly once, whatever becomes of the call.
    QCOMPARE(messages.texts(GUI).filter(QStringLiteral("call external")).size(), 1);
    // With lines expected, only that many are compared, so further detail after them is allowed.
    // With none expected the log has to be empty.
    QStringList written = messages.texts(LOG);
    if (!log.isEmpty())
        written = written.mid(0, log.size());
    QCOMPARE(written, log);
    if (!log.isEmpty())
        QVERIFY(messages.contains(ERROR, QStringLiteral("An error occurred while calling")));
}

void TestMainWindow::mailChecks_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("keychainPassword");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<QString>("log");
    // The one row in which the mail may go. The others each spoil a single value, so the message
    // shows which check stopped it.
    QTest::newRow("all given") << "me" << "s3cret!" << "mail.example" << "me@example" << true << "";
    QTest::newRow("no user") << "" << "s3cret!" << "mail.example" << "me@example" << false
                             << "smtp user password not specified";
    QTest::newRow("no password") << "me" << "" << "mail.example" << "me@example" << false
                                 << "smtp server password not specified";
    QTest::newRow("no server") << "me" << "s3cret!" << "" << "me@example" << false << "smtp server not specified";
    // A sender needs an @; the message repeats the address that was given.
    QTest::newRow("sender without at") << "me" << "s3cret!" << "mail.example" << "me.example" << false
                                       << "invalid email sender: me.example";
}

void TestMainWindow::mailChecks()
{
    QFETCH(QString, user);
    QFETCH(QString, keychainPassword);
    QFETCH(QString, host);
    QFETCH(QString, from);
    QFETCH(bool, ready);
    QFETCH(QString, log);
    MainWindowSettings settings;
    settings.enableSSLMail = true;
    settings.smtpUser = user;
    settings.smtpFrom = from;
    settings.smtpTo = QStringLiteral("you@example");
    // The misc.ini password was moved to the keychain; the window reads it there.
    settings.mailPassword = [keychainPassword] { return keychainPassword; };
    auto window = makeWindow(settings);
    // The notifier exists because mail is enabled in the settings, even in the rows where a value
    // is missing; the missing value is noticed only when sending.
    QVERIFY(window->mailNotifier());
    // The server is put into the model after the window was built, so the check has to read the
    // present value, not one kept from the start.
    window->globalModel()->setValue(QStringLiteral("sslEmailSMTPServer"), host);
    MessageRecorder messages;
    // Gives its answer directly, without the test waiting for a delivery.
    QCOMPARE(window->sendJobMail(), ready);
    if (!log.isEmpty())
        QCOMPARE(messages.texts(LOG), QStringList{log});
    // The password must not turn up in messages of any kind. The row without one is left out,
    // because an empty text is contained in every text.
    for (const QString &text : messages.texts())
        QVERIFY2(keychainPassword.isEmpty() || !text.contains(keychainPassword), qPrintable(text));
}

// A real job through the queue; a TLS SMTP and IRC server of the test's own
// CA on loopback receive the job and the queue notices.
void TestMainWindow::noticesReachLocalServers()
{
    REQUIRE(QSslSocket::supportsSsl(), "TLS support in Qt");
    TestCertificates certificates;
    QString error;
    // Certificates are made for this run; the error text tells why if that fails.
    QVERIFY2(certificates.make(&error), qPrintable(error));
    TestSmtpServer smtp;
    TestIrcServer irc;
    // The servers have to listen before their ports are read into the settings below.
    QVERIFY(smtp.start(certificates.serverCertificate(), certificates.serverKey()));
    QVERIFY(irc.start(certificates.serverCertificate(), certificates.serverKey()));

    MainWindowSettings settings;
    settings.enableSSLMail = true;
    settings.enableIRCSupport = true;
    settings.smtpUser = QStringLiteral("me");
    settings.smtpHost = QStringLiteral("localhost");
    settings.smtpPort = smtp.serverPort();
    settings.smtpFrom = QStringLiteral("me@example.org");
    settings.smtpTo = QStringLiteral("you@example.org");
    settings.mailPassword = [] { return QStringLiteral("s3cret"); };
    settings.ircUser = QStringLiteral("owner");
    settings.ircChannel = QStringLiteral("#encodes");
    settings.ircServer = QStringLiteral("localhost");
    settings.ircPort = irc.serverPort();
    auto window = makeWindow(settings);
    // The notifiers check the server's certificate. The test's own CA is unknown to the system, so
    // without adding it here the connection would be refused.
    window->mailNotifier()->addCaCertificates({certificates.ca()});
    window->ircNotifier()->addCaCertificates({certificates.ca()});
    // Chosen for both notifiers, so that the job's end and the queue's end each send something.
    const QString choice = QStringLiteral("on job & queue finish");
    window->jobManagerModel()->setValue(QStringLiteral("sendEmail"), choice);
    window->jobManagerModel()->setValue(QStringLiteral("sendIRCMessage"), choice);

    MessageRecorder messages;
    emit window->jobCreator()->newJob(quickJob(QStringLiteral("j1"), m_dir->filePath(QStringLiteral("a.mkv"))));
    window->startJobs();
    // Two mails, one for the job and one for the queue. IRC gets three lines, as the job's notice
    // takes two of them: the result with the output, and the state.
    QTRY_COMPARE_WITH_TIMEOUT(smtp.mails.size(), 2, TestTimeouts::ms(60000));
    QTRY_COMPARE_WITH_TIMEOUT(irc.privmsgs().size(), 3, TestTimeouts::ms(20000)); 

    // Built from the program's version, so the expected texts don't have to change with it.
    const QString title = QStringLiteral("Vidrax ") + programVersion();
    // The password reaches the server, though the check further down finds it in no message.
    QCOMPARE(smtp.mails.at(0).password, QByteArray("s3cret"));
    QVERIFY(smtp.mails.at(0).data.contains(("Subject: " + title + " - job j1 finished").toUtf8()));
    QVERIFY(smtp.mails.at(1).data.contains(("Subject: " + title + " - job queue is finished!").toUtf8()));
    const QList<QByteArray> lines = irc.privmsgs();
    QCOMPARE(lines.at(0), ("PRIVMSG #encodes :" + title + " - job j1 finished, Output: " + m_dir->filePath("a.mkv")
                           + "\r\n").toUtf8());
    QCOMPARE(lines.at(1), QByteArray("PRIVMSG #encodes :State: FINISHED\r\n"));
    QCOMPARE(lines.at(2), ("PRIVMSG #encodes :" + title + " - queue finished\r\n").toUtf8());
    // The same rule as in mailChecks(), here over a complete exchange with the server.
    for (const QString &text : messages.texts())
        QVERIFY2(!text.contains(QLatin1String("s3cret")), qPrintable(text));
    // Without a configured nick the client is "Vidrax IRC", as one word.
    QCOMPARE(irc.lastNick, QByteArray("Vidrax_IRC"));
}

// Both figures are running totals of waiting mails. "On job finish" stays at 1 after the queue
// ends, while the choice of both goes from 1 to 2.
void TestMainWindow::jobNoticeGoesOutWhenChosen_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("afterJob");
    QTest::addColumn<int>("afterQueue");
    QTest::newRow("never") << "never" << 0 << 0;
    QTest::newRow("job") << "on job finish" << 1 << 1;
    QTest::newRow("queue") << "on queue finish" << 0 << 1;
    QTest::newRow("both") << "on job & queue finish" << 1 << 2;
}

void TestMainWindow::jobNoticeGoesOutWhenChosen()
{
    QFETCH(QString, when);
    QFETCH(int, afterJob);
    QFETCH(int, afterQueue);
    MainWindowSettings settings;
    settings.enableSSLMail = true;
    settings.smtpUser = QStringLiteral("me");
    // A port nobody listens on: the messages wait in the notifier's queue.
    settings.smtpHost = QStringLiteral("127.0.0.1");
    settings.smtpPort = 9;
    settings.smtpFrom = QStringLiteral("me@example");
    settings.smtpTo = QStringLiteral("you@example");
    auto window = makeWindow(settings);
    // Here the password comes from the model and not through the settings; without one the mail
    // would be stopped by the checks mailChecks() goes through.
    window->globalModel()->setValue(QStringLiteral("sslEmailSMTPPassword"), QStringLiteral("pw"));
    window->jobManagerModel()->setValue(QStringLiteral("sendEmail"), when);
    // Makes sure the model took the text as one of its choices, so that a misspelt row can't pass
    // for "never".
    QCOMPARE(window->jobManagerModel()->getString(QStringLiteral("sendEmail")), when);
    // The handlers are called directly, so no job has to run. The mails can't be delivered, which
    // is what makes them countable.
    window->jobFinished(QStringLiteral("3"), QStringLiteral("Output: x"));
    QCOMPARE(window->mailNotifier()->pendingCount(), afterJob);
    window->queueFinishedSendInfo();
    QCOMPARE(window->mailNotifier()->pendingCount(), afterQueue);
}

// The rows sit on both sides of each limit: the first option starts with 2345, the second with
// 2378. An unreadable version counts as too old for both.
void TestMainWindow::x264VersionRules_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("stitchable");
    QTest::addColumn<bool>("mbTypes");
    QTest::newRow("2344") << "2344" << false << false;
    QTest::newRow("2345") << "2345" << true << false;
    QTest::newRow("2377") << "2377" << true << false;
    QTest::newRow("2378") << "2378" << true << true;
    QTest::newRow("unknown") << "" << false << false;
}

void TestMainWindow::x264VersionRules()
{
    QFETCH(QString, version);
    QFETCH(bool, stitchable);
    QFETCH(bool, mbTypes);
    auto window = makeWindow();
    x264Model &model = *window->x264SettingsModel();
    // Both are switched on first, so the test sees that an option the version lacks is disabled
    // and also switched off. Left on, it would still reach the command line.
    model.setValue(QStringLiteral("stitchable"), true);
    model.setValue(QStringLiteral("showMbTypes"), true);
    // Passed by reference because the version check may clear it, as mplayerLibBluray() shows;
    // here it is only needed for the call.
    bool bluray = false;
    window->applyToolVersions({{QStringLiteral("x264"), version}}, bluray);
    QCOMPARE(model.isEnabled(QStringLiteral("stitchable")), stitchable);
    QCOMPARE(model.isEnabled(QStringLiteral("showMbTypes")), mbTypes);
    if (!stitchable)
        QVERIFY(!model.getBool(QStringLiteral("stitchable")));
    if (!mbTypes)
        QVERIFY(!model.getBool(QStringLiteral("showMbTypes")));
    // The x264 tab offers the option only where x264 knows it.
    QCOMPARE(window->findChild<QCheckBox *>(QStringLiteral("showMBCheckBox")) != nullptr, mbTypes);
}

void TestMainWindow::realX264KeepsItsOptions()
{
    const QString x264 = QStandardPaths::findExecutable(QStringLiteral("x264"));
    // Stands ahead of the first use of the path, which is empty when x264 is not installed.
    REQUIRE_TOOLS("x264");
    const ToolOutputAnalysis analysis = analyseToolOutput(QStringLiteral("x264"), toolOutput(x264, {"--version"}));
    // The real output has to give a plain number. Text that is no number turns into 0 and fails
    // here, before the options are looked at.
    QVERIFY2(analysis.version.toInt() > 2378, qPrintable(analysis.version));
    auto window = makeWindow();
    bool bluray = false;
    window->applyToolVersions({{QStringLiteral("x264"), analysis.version}}, bluray);
    QVERIFY(window->x264SettingsModel()->isEnabled(QStringLiteral("stitchable")));
    QVERIFY(window->x264SettingsModel()->isEnabled(QStringLiteral("showMbTypes")));
}

// The limit is revision 36902, read from the start of the version. A version without a revision
// keeps the support: 1.5 is far below the limit as a number, yet it is a release number and not a
// revision.
void TestMainWindow::mplayerLibBluray_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("kept");
    QTest::newRow("revision one below") << "36901-4.8.1" << false;
    QTest::newRow("first usable revision") << "36902" << true;
    QTest::newRow("release build without revision") << "UNKNOWN-12" << true;
    QTest::newRow("release number") << "1.5" << true;
}

void TestMainWindow::mplayerLibBluray()
{
    QFETCH(QString, version);
    QFETCH(bool, kept);
    auto window = makeWindow();
    // Support is claimed in both places, the model and the flag, so the test can see them being
    // cleared together.
    window->globalModel()->setValue(QStringLiteral("mplayerHasLibBluray"), true);
    bool bluray = true;
    MessageRecorder messages;
    window->applyToolVersions({{QStringLiteral("mplayer"), version}}, bluray);
    QCOMPARE(bluray, kept);
    QCOMPARE(window->globalModel()->getBool(QStringLiteral("mplayerHasLibBluray")), kept);
    // The loss is logged exactly when it happens, so a user can find out why Blu-ray playback is
    // off.
    QCOMPARE(messages.contains(LOG, QStringLiteral("Ignoring mplayers libbluray support")), !kept);
}

void TestMainWindow::realMplayerKeepsLibBluray()
{
    const QString mplayer = QStandardPaths::findExecutable(QStringLiteral("mplayer"));
    REQUIRE_TOOLS("mplayer");
    const ToolOutputAnalysis analysis =
        analyseToolOutput(QStringLiteral("mplayer"), toolOutput(mplayer, {QStringLiteral("-v")}));
    // Checked on its own, because versions without a revision keep the support as well and an
    // empty text might get through the check below unnoticed.
    QVERIFY(!analysis.version.isEmpty());
    auto window = makeWindow();
    bool bluray = true;
    window->applyToolVersions({{QStringLiteral("mplayer"), analysis.version}}, bluray);
    QVERIFY2(bluray, qPrintable(analysis.version));
}

void TestMainWindow::withoutTsMuxeRNoStructure()
{
    auto window = makeWindow();
    MainTabModel &model = *window->mainTabModel();
    // Switched on first, so that it being off afterwards is the work of the version check.
    model.setValue(QStringLiteral("generateStructure"), true);
    bool bluray = false;
    // The versions name x264 only. A tool that is absent from the map counts as not available, so
    // the option that depends on it goes off and can't be chosen.
    window->applyToolVersions({{QStringLiteral("x264"), QStringLiteral("3095")}}, bluray);
    QVERIFY(!model.getBool(QStringLiteral("generateStructure")));
    QVERIFY(!model.isEnabled(QStringLiteral("generateStructure")));
}

void TestMainWindow::fontSizeSetsTheSideBar()
{
    auto window = makeWindow();
    // The size is in pixels, as the last check reads it, and the width of the side bar is set
    // along with the font.
    window->setFontSize(10);
    QWidget *help = window->findChild<QWidget *>(QStringLiteral("helpGroupBox"));
    QVERIFY(help);
    QCOMPARE(help->maximumWidth(), 250);
    QCOMPARE(window->font().pixelSize(), 10);
}

void TestMainWindow::shiftF8StopsCropDetection()
{
    auto window = makeWindow();
    VdxResizeTab *tab = window->resizeTab();
    QVERIFY(tab);
    QCOMPARE(tab->mediator(), static_cast<ModelGuiMediator *>(window->filteringMediator()));
    // Takes mplayer's place and does not end by itself, so the detection is certain to be still
    // running when the key is pressed.
    FakeTool hanging(QStringLiteral("mplayer"), QStringLiteral("hang\n"));
    QVERIFY(hanging.isValid());
    // Set before the detection starts, as this is the program it will run.
    tab->mediator()->setValue(QStringLiteral("pathToMPlayer"), hanging.path());
    FilteringTestInput input(QStringLiteral("/m/a.mkv"), QStringLiteral("progressive"), QStringLiteral("25"), 50);
    tab->setVideoStream(input.stream);
    // Called by name, as a click on the button would do; the result is false if the slot is
    // renamed, so that shows up here.
    QVERIFY(QMetaObject::invokeMethod(tab, "on_autoCropPushButton_clicked"));
    QVERIFY(tab->isAutoCropRunning());
    // Waits until the tool was really started. Otherwise the key could come before there is a
    // process to stop.
    QTRY_VERIFY_WITH_TIMEOUT(!hanging.invocations().isEmpty(), TestTimeouts::ms(10000));
    QTest::keyClick(window.get(), Qt::Key_F8, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!tab->isAutoCropRunning(), TestTimeouts::ms(10000));
    // A run that was stopped must leave no result, or a later detection for the same clip would
    // take the unfinished one.
    QVERIFY(tab->autoCropCache().isEmpty());
}

// Where the window goes on its screen (1280x800, free from its top-left):
// by the frame the window manager put around it, and never by a frame read
// while the manager still builds it (1x1 at first), which placed a first
// start with its top-left corner at the screen's centre.
void TestMainWindow::placedByTheFrameItHas_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("frame"); // as Qt reads it
    QTest::addColumn<bool>("centre");
    QTest::addColumn<bool>("known"); // the frame counts
    QTest::addColumn<QRect>("placed");
    const QRect window(0, 0, 1194, 660);
    // Centred without margins: (1280 - 1194) / 2 = 43 and (800 - 660) / 2 = 70.
    QTest::newRow("first start, no frame yet") << window << window << true << true << QRect(43, 70, 1194, 660);
    // The margins are 1 left, 20 top, 1 right and 5 bottom, and the frame is centred, not the
    // content: x is (1280 - 1196) / 2 + 1 = 43, y is (800 - 685) / 2 = 57, plus 20 gives 77.
    QTest::newRow("first start, a title bar and borders")
        << window << QRect(-1, -20, 1196, 685) << true << true << QRect(43, 77, 1194, 660);
    QTest::newRow("first start, frame still 1x1")
        << window << QRect(-1, -20, 3, 3) << true << false << QRect(43, 70, 1194, 660);
    // The left margin would be 250, too much for a real frame, so it is ignored and the window is
    // placed as if it had none.
    QTest::newRow("first start, frame larger than the screen's quarter")
        << window << QRect(-250, -20, 1444, 685) << true << false << QRect(43, 70, 1194, 660);
    // Moved back just far enough for the frame to touch the lower right corner: x is 1280 - 1196 +
    // 1 = 85, y is 800 - 685 + 20 = 135. The size stays.
    QTest::newRow("saved place partly off the screen")
        << QRect(900, 500, 1194, 660) << QRect(899, 480, 1196, 685) << false << true << QRect(85, 135, 1194, 660);
    QTest::newRow("saved place inside stays")
        << QRect(30, 60, 800, 500) << QRect(29, 40, 802, 525) << false << true << QRect(30, 60, 800, 500);
    // Shrunk so that the frame fills the free area: 1280 - 2 = 1278 wide and 800 - 25 = 775 high,
    // starting at 1 and 20 to leave room for the border and title bar.
    QTest::newRow("larger than the screen")
        << QRect(0, 0, 1500, 900) << QRect(-1, -20, 1502, 925) << false << true << QRect(1, 20, 1278, 775);
}

void TestMainWindow::placedByTheFrameItHas()
{
    QFETCH(QRect, geometry);
    QFETCH(QRect, frame);
    QFETCH(bool, centre);
    QFETCH(bool, known);
    QFETCH(QRect, placed);
    const QRect free(0, 0, 1280, 800);
    // Empty when the frame can't be trusted. That differs from known margins of zero, which the
    // first row expects for a frame equal to the window.
    const std::optional<QMargins> margins = VidraxMainWindow::knownFrameMargins(geometry, frame, free);
    QCOMPARE(margins.has_value(), known);
    const QRect fitted =
        VidraxMainWindow::fittedGeometry(geometry, margins.value_or(QMargins()), free, QSize(640, 400), centre);
    QCOMPARE(fitted, placed);
    // Holds for each row beside the exact place: the window with its margins, where they are
    // known, lies wholly inside the free area, so the title bar can be reached.
    QVERIFY(free.contains(fitted.marginsAdded(margins.value_or(QMargins()))));
}

// Supplies main() with an application object, which the widgets need. The moc file has to be
// included below because the test class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
