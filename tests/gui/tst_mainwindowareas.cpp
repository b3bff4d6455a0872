#include "audio/AudioModel.h"
#include "audio/AudioModelMediator.h"
#include "audio/VdxAudioTab.h"
#include "calls/muxing/overrides/MuxingModel.h"
#include "core/messaging/MessageTypes.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/ResourceTables.h"
#include "filtering/resize/VdxResizeTab.h"
#include "gui/VidraxMainWindow.h"
#include "gui/simplemode/SimpleModeTab.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/queue/JobManager.h"
#include "jobs/queue/JobManagerModel.h"
#include "jobs/queue/VdxJobManagerTab.h"
#include "jobs/creation/JobCreator.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "subtitles/SubtitleMediator.h"
#include "subtitles/SubtitleModel.h"
#include "subtitles/VdxSubtitleTab.h"
#include "core/inputtree/StreamNode.h"
#include "core/subtitles/SubtitleQueueEntry.h"
#include "support/MainWindowTestJobs.h"
#include "support/MessageRecorder.h"
#include "support/TestTimeouts.h"
#include "support/TestMainWindow.h"

#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The window's areas created in their fixed order and tied together, and
// the window's side of creating jobs and starting the queue.
class TestMainWindowAreas : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<VidraxMainWindow> makeWindow(const QString &autoAdd = QString())
    {
        MainWindowSettings settings;
        settings.autoAdd = autoAdd;
        return makeTestMainWindow(m_startTime, m_dir->path(), settings);
    }

private slots:
    void initTestCase() { loadResources(); }
    void init()
    {
        Platform::setCredentialStore(&m_store);
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup()
    {
        Platform::setCredentialStore(nullptr);
        m_dir.reset();
    }

    void areasAreCreatedInOrder();
    void audioAreaIsWired();
    void subtitleAreaIsWired();
    void rawAudioInputIgnoresTheVideo_data();
    void rawAudioInputIgnoresTheVideo();
    void analysisEndFollowsTheAutoAddMode_data();
    void analysisEndFollowsTheAutoAddMode();
    void refusedAutoAddClosesAnEmptyQueue_data();
    void refusedAutoAddClosesAnEmptyQueue();
    void refusedAutoAddWaitsForTheSavedList();
    void failedChecksReleaseTheWatchFolder();

private:
    Platform::MemoryCredentialStore m_store;
    std::unique_ptr<QTemporaryDir> m_dir;
    QTime m_startTime = QTime::currentTime();
};

void TestMainWindowAreas::areasAreCreatedInOrder()
{
    MessageRecorder messages;
    auto window = makeWindow();
    QStringList steps;
    for (const QString &text : messages.texts(INFO)) {
        if (text.startsWith(QLatin1String("  ")) && text.endsWith(QLatin1String(",...")))
            steps << text.trimmed();
    }
    const QStringList expected{"log tab,...",          "x264 tab,...",     "cudaH264 tab,...",
                               "DivX265 tab,...",      "x265 tab,...",     "xvid tab,...",
                               "vp8 tab,...",          "ProRes tab,...",   "Kvazaar tab,...",
                               "resize/crop tab,...",  "filter tab,...",
                               "subtitle tab,...",     "audio tab,...",    "tag tab,...",
                               "chapter tab,...",      "jobs tab,...",
                               "bitrate calculator,...", "main tab,...",   "selection helper,...",
                               "job creator and manager,...", "muxing tab,...",
                               "config tab,..."};
    QCOMPARE(steps, expected);
    // No connection was refused on the way.
    QVERIFY2(messages.containing(ERROR, QStringLiteral("Couldn't connect")).isEmpty(),
             qPrintable(messages.texts(ERROR).join('\n')));

    // Each tab once in the tool-tip list; the simple-mode tab always exists.
    const QList<QWidget *> &tabs = window->toolTipWidgets();
    QCOMPARE(QSet<QWidget *>(tabs.begin(), tabs.end()).size(), tabs.size());
    QVERIFY(tabs.contains(window->audioTab()));
    QVERIFY(tabs.contains(window->resizeTab()));
    QVERIFY(tabs.contains(window->subtitleTab()));
    QVERIFY(tabs.contains(window->mainTab()));
    QVERIFY(tabs.contains(window->simpleModeTab()));
    // The areas with a mediator keep a defaults file.
    const QStringList names = window->defaultsModelNames();
    for (const char *name : {"AudioModel", "SubtitleModel", "MuxingModel", "MainTabModel", "JobManagerModel", "GlobalDataModel"})
        QVERIFY2(names.contains(QLatin1String(name)), qPrintable(names.join(' ')));
    // Without AviSynth no AviSynth for DVDs and the plain script stack.
    QVERIFY(!window->globalModel()->getBool(QStringLiteral("enableAvisynthForDVD")));
    QCOMPARE(window->globalModel()->getInt(QStringLiteral("avisynthStack")), 1);
}

void TestMainWindowAreas::audioAreaIsWired()
{
    auto window = makeWindow();
    QVERIFY(window->audioModel());
    // Job creation reads the real audio queue.
    QCOMPARE(window->findChild<VidraxModel *>(QStringLiteral("AudioModel"), Qt::FindDirectChildrenOnly),
             static_cast<VidraxModel *>(window->audioModel()));
    QCOMPARE(window->audioMediator()->model(), static_cast<VidraxModel *>(window->audioModel()));
    // The input tab's audio step reaches the audio area and comes back.
    QSignalSpy finished(window->audioMediator(), &AudioModelMediator::autoAudioRoutinesFinished);
    emit window->mainTab()->startAudioAutoRoutines();
    QCOMPARE(finished.count(), 1);
    // The muxing overrides' frame rates reach the audio settings.
    QSignalSpy audioChanged(window->audioModel(), &VidraxModel::changed);
    window->muxingModel()->setValue(QStringLiteral("containerFps"), QStringLiteral("23.976"));
    QVERIFY(!audioChanged.isEmpty());
}

void TestMainWindowAreas::subtitleAreaIsWired()
{
    auto window = makeWindow();
    SubtitleModel *model = window->subtitleSettingsModel();
    QVERIFY(model);
    // Job creation and the checks find the real queue under the area's name.
    QCOMPARE(window->findChild<VidraxModel *>(QStringLiteral("SubtitleModel"), Qt::FindDirectChildrenOnly),
             static_cast<VidraxModel *>(model));
    QCOMPARE(window->subtitleMediator()->model(), static_cast<VidraxModel *>(model));
    QCOMPARE(window->registeredMediator(QStringLiteral("SubtitleModel")),
             static_cast<ModelGuiMediator *>(window->subtitleMediator()));

    // A subtitle the input tab extracted reaches the queue of the current input.
    StreamNode stream(nullptr, m_dir->filePath(QStringLiteral("movie.mkv")));
    window->subtitleTab()->setVideoStream(&stream);
    QCOMPARE(model->getString(QStringLiteral("vidInput")), stream.input());
    const QString extracted = m_dir->filePath(QStringLiteral("movie_track3_eng.srt"));
    emit window->mainTab()->addToSubtitleQueue(extracted, false);
    QCOMPARE(SubtitleQueue::valueAt(model->getString(QStringLiteral("subtitleQueue")), SubtitleQueue::SubtitleFile),
             extracted);

    // The input tab's settings reach the subtitle rules; a new source empties the queue.
    window->mainTabModel()->setValue(QStringLiteral("input"), m_dir->filePath(QStringLiteral("other.mkv")));
    QCOMPARE(model->getString(QStringLiteral("AVInputSource")), m_dir->filePath(QStringLiteral("other.mkv")));
    QCOMPARE(model->getString(QStringLiteral("subtitleQueue")), QString());
    window->subtitleTab()->setVideoStream(nullptr);
}

void TestMainWindowAreas::rawAudioInputIgnoresTheVideo_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("forced");
    QTest::newRow("raw audio") << "/media/sound track.ac3" << true;
    QTest::newRow("video file") << "/media/film.mkv" << false;
}

void TestMainWindowAreas::rawAudioInputIgnoresTheVideo()
{
    QFETCH(QString, input);
    QFETCH(bool, forced);
    auto window = makeWindow();
    MainTabModel &model = *window->mainTabModel();
    model.setValue(QStringLiteral("input"), input);
    model.setValue(QStringLiteral("videoHandling"), QStringLiteral("x264"));
    MessageRecorder messages;
    // Nothing was analysed: the checks refuse, no job is made.
    QVERIFY(!window->checkAndCreateJobs());
    const QString notice = QStringLiteral("Video handling is taken as \"ignore\": %1 is a raw audio source.").arg(input);
    QCOMPARE(messages.contains(LOG, notice), forced);
    QCOMPARE(model.getString(QStringLiteral("videoHandling")), QStringLiteral("x264"));
    QVERIFY(window->jobManager()->jobIds().isEmpty());
    QCOMPARE(window->enableGuiCount(), 0);
}

void TestMainWindowAreas::analysisEndFollowsTheAutoAddMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("checks");
    QTest::addColumn<bool>("queueEnded");
    QTest::newRow("none") << "" << 0 << false;
    QTest::newRow("add") << "add" << 1 << false;
    // A refused input is checked once; the queue, empty, has reached its end.
    QTest::newRow("add and start") << "addStart" << 1 << true;
    QTest::newRow("modes are case-sensitive") << "AddStart" << 0 << false;
}

void TestMainWindowAreas::analysisEndFollowsTheAutoAddMode()
{
    QFETCH(QString, mode);
    QFETCH(int, checks);
    QFETCH(bool, queueEnded);
    auto window = makeWindow(mode);
    MessageRecorder messages;
    window->analyseFinished();
    QCOMPARE(messages.containing(GUI, QStringLiteral("analyser finished, autoAddMode")).size(), 1);
    QCOMPARE(messages.texts(GUI).count(QStringLiteral("checkAndCreateJobs")), checks);
    QCOMPARE(messages.containing(GUI, QStringLiteral("Finished checking jobs -> jobs valid: false")).size(), checks);
    QCOMPARE(messages.texts(GUI).contains(QStringLiteral("<<< QUEUE FINISHED !!!! >>>>")), queueEnded);
    QCOMPARE(window->exitCode(), queueEnded ? 1 : 0);
    QVERIFY(window->jobManager()->jobIds().isEmpty());
}

void TestMainWindowAreas::refusedAutoAddClosesAnEmptyQueue_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("closed");
    QTest::newRow("close") << "close" << true;
    // Nothing ran: the machine is not powered off for a refused input.
    QTest::newRow("shutdown") << "shutdown" << false;
    QTest::newRow("do nothing") << "do nothing" << false;
}

void TestMainWindowAreas::refusedAutoAddClosesAnEmptyQueue()
{
    QFETCH(QString, action);
    QFETCH(bool, closed);
    auto window = makeWindow(QStringLiteral("addStart"));
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), action);
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    MessageRecorder messages;
    window->analyseFinished();
    QCOMPARE(closing.count(), closed ? 1 : 0);
    QCOMPARE(messages.contains(LOG, QStringLiteral("Closing, though not every input was added to the queue.")),
             closed);
    QCOMPARE(window->exitCode(), 1);
}

// A refused input of an unattended run, while the saved list still comes
// in: the queue is not empty, only not yet shown; the run closes once the
// list is in, with every saved job in the queue.
void TestMainWindowAreas::refusedAutoAddWaitsForTheSavedList()
{
    // More jobs than one step of the load takes in; finished, so that
    // nothing runs once they are in.
    constexpr int saved = 2000;
    {
        auto first = makeWindow();
        for (int i = 0; i < saved; ++i) {
            Job record(quickJob(QStringLiteral("job%1").arg(i, 4, 10, QLatin1Char('0')),
                                m_dir->filePath(QStringLiteral("out%1.mkv").arg(i))));
            record.setState(FINISHED);
            record.setProgress(QStringLiteral("100"));
            emit first->jobCreator()->newJob(record.toString());
        }
        first->close();
        QVERIFY(QFile::exists(first->autosavePath()));
    }
    auto window = makeWindow(QStringLiteral("addStart"));
    window->jobManagerModel()->setValue(QStringLiteral("onQueueFinishedDo"), QStringLiteral("close"));
    int queuedAtClose = -1;
    bool loadingAtClose = true;
    connect(window.get(), &VidraxMainWindow::closeApplication, this, [&] {
        queuedAtClose = window->jobManager()->jobIds().size();
        loadingAtClose = window->jobManager()->isLoading();
    });
    QSignalSpy closing(window.get(), &VidraxMainWindow::closeApplication);
    window->loadAutosavedJobs();
    QVERIFY(window->jobManager()->isLoading());
    window->analyseFinished();
    QTRY_COMPARE_WITH_TIMEOUT(closing.count(), 1, TestTimeouts::ms(30000));
    QVERIFY(!loadingAtClose);
    QCOMPARE(queuedAtClose, saved);
    QCOMPARE(window->exitCode(), 1);
}

void TestMainWindowAreas::failedChecksReleaseTheWatchFolder()
{
    auto window = makeWindow();
    QSignalSpy busy(window.get(), &VidraxMainWindow::creatingJobs);
    QSignalSpy created(window.get(), &VidraxMainWindow::jobsCreatedFor);
    window->startJobs();
    // A failed run does not leave the watch folder waiting for good.
    QCOMPARE(busy.count(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    QVERIFY(created.isEmpty());
}

QTEST_MAIN(TestMainWindowAreas)
#include "tst_mainwindowareas.moc"
