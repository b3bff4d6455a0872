// The input tab offscreen, with the real information collector and the real
// tools on clips made at test time: adding inputs, the interface lock, the
// analysed sources, streams and chapters as the tab shows them, and the
// selections reaching MainTabModel.

#include "input/AnalyserTestKit.h"
#include "input/BlurayFixture.h"
#include "support/TestNeeds.h"
#include "support/TestTimeouts.h"
#include "input/DvdFixture.h"
#include "input/InputTabTools.h"

#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/models/GlobalDataModel.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/tables/ResourceTables.h"
#include "input/collectors/VdxDVDInfoCollector.h"
#include "input/collectors/VdxFileInfoCollector.h"
#include "input/maintab/InputStatisticsView.h"
#include "input/maintab/MainTabMediator.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "platform/CredentialStore.h"
#include "platform/MemoryCredentialStore.h"
#include "support/FakeTool.h"
#include "support/TestMedia.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimeEdit>
#include <QtTest>

#include <memory>

namespace {

// Written between two paths it makes one input text of several files. The same characters may also
// occur in a real file name, which aNameHoldingTheListSeparatorIsOneInput() checks.
const QString separator = QStringLiteral(" :*: ");

// Gives the absolute path of the program as found on PATH, or an empty string when it is not
// there. The empty string is then handed on as the tool path, so a program outside the
// REQUIRE_TOOLS list does not stop a test here.
QString mainTabTool(const char *name)
{
    return QStandardPaths::findExecutable(QLatin1String(name));
}

// A statistics panel that notes what the tab asks of it.
class RecordingStats : public InputStatisticsView
{
public:
    // The tab takes the panel's widget into its own widget tree.
    RecordingStats()
        : m_panel(new QWidget)
        , m_frames(new QLabel(m_panel))
        , m_stretch(new QLabel(m_panel))
    {
    }
    QWidget *widget() override { return m_panel; }
    QLabel *videoFrameCountLabel() override { return m_frames; }
    QLabel *stretchLabel() override { return m_stretch; }
    // The resets and the video and audio calls are logged in order in calls, with the stream index
    // in the text: showAudioStream(1) adds "audio 1". The two setters keep just their latest
    // pointer and leave no entry.
    void resetAll() override { calls << QStringLiteral("resetAll"); }
    void resetInfos() override { calls << QStringLiteral("resetInfos"); }
    // The parameter has the member's name, so this-> is what makes the assignment reach the
    // member.
    void setInputs(QList<ContainerNode *> *inputs) override { this->inputs = inputs; }
    void setCurrentContainer(ContainerNode *container) override { current = container; }
    void showVideoStream(int index) override { calls << QStringLiteral("video %1").arg(index); }
    void clearVideoStats() override { calls << QStringLiteral("clearVideo"); }
    void showAudioStream(int index) override { calls << QStringLiteral("audio %1").arg(index); }
    void clearAudioStats() override { calls << QStringLiteral("clearAudio"); }

    QStringList calls;
    QList<ContainerNode *> *inputs = nullptr;
    ContainerNode *current = nullptr;

private:
    // Has to stay declared before the labels: members are built in declaration order, and both
    // labels take the panel as their parent. The labels go with the panel, and the panel with the
    // widget tree that takes it in, so this class deletes none of them.
    QWidget *m_panel;
    QLabel *m_frames;
    QLabel *m_stretch;
};

// The input tab as the main window sets it up, with the real tools.
struct TabRig {
    // The tab is given the recording panel and the mediator that wraps the model, and the two
    // spies are attached before init(), so signals sent during the set-up are counted as well.
    TabRig()
        : scope(&presenter)
        , mediator(nullptr, &model)
        , tab(nullptr, &stats)
        , finished(&tab, &VdxMainTab::finishedAnalyzing)
        , containers(&tab, &VdxMainTab::currentContainer)
    {
        // The mediator has to be in place before values are written to the model, so that the tab
        // sees cutSupport and the tool paths arrive. The rig's own temporary folder becomes the
        // working folder of the tools.
        tab.init(&mediator);
        model.setValue("cutSupport", true);
        useRealTools(model, tab, temp.path());
    }

    // Waits for the end of the analysis the tab started.
    bool waitForAnalysis(int timeoutMs = 90000)
    {
        // QSignalSpy::wait() reports just a signal that arrives after the call. An analysis that
        // ended before this point would let it run into the timeout, hence the look at the spy
        // first.
        if (finished.isEmpty())
            finished.wait(TestTimeouts::ms(timeoutMs));
        // Demands exactly one signal, not at least one. A rig that has finished two analyses gives
        // false here, so a test calls this for one analysis per rig.
        return finished.count() == 1;
    }

    // The tab asks for the interface lock with plain SYSTEM messages, and this counts the texts
    // equal to the command since the recorder was made or last cleared.
    int systemCount(const QString &command) const { return messages.texts(SYSTEM).count(command); }
    // Also true when neither message was sent (0 == 0). Tests that need proof of a lock having
    // been taken compare systemCount() with 1 instead.
    bool lockBalanced() const { return systemCount("disableGui") == systemCount("enableGui"); }

    // Looks the widget up by its object name, which must match in letter case too. An unknown name
    // gives null, and the callers use the pointer at once.
    template <typename T> T *widget(const char *name) { return tab.findChild<T *>(QLatin1String(name)); }

    // The order of these members is the order of construction, and the reverse one of destruction.
    // The folder, recorder and presenter exist before the tab and outlast it, so what the tab
    // reports or closes while it goes still finds them; the spies come last because they need the
    // finished tab.
    QTemporaryDir temp;
    MessageRecorder messages;
    RecordingPresenter presenter;
    PresenterScope scope;
    MainTabModel model;
    MainTabMediator mediator;
    RecordingStats stats;
    VdxMainTab tab;
    QSignalSpy finished;
    QSignalSpy containers;
};

} // namespace

// Qt Test runs the slots in the order of their declaration, apart from initTestCase(), which runs
// before the test functions wherever it stands. The two selection tests depend on this: they read
// the rig that analysesAClipAndShowsIt() leaves behind, so they must stay after it.
class TestMainTab : public QObject
{
    Q_OBJECT
private slots:
    void unusableInputEndsTheAnalysisOnce();
    void initTestCase();

    void analysesAClipAndShowsIt();
    void streamSelectionReachesTheModel();
    void chapterAndCutSelectionReachTheModel();
    void severalInputsAreSourcesToChooseFrom();
    void aNewInputDuringAnAnalysisKeepsTheLockBalanced();
    void settingsDuringAnAnalysisWaitForItsEnd();
    void setUpLikeTheMainWindow();
    void inputButtonOpensTheDialogOfTheMode();
    void filteredAndMissingInputsEndTheAnalysis();
    void controlCharactersAreRefused();
    void aNameHoldingTheListSeparatorIsOneInput_data();
    void aNameHoldingTheListSeparatorIsOneInput();
    void analysesADvdFolder();
    void aDvdGivenAsInputTakesTheDvdRoad_data();
    void aDvdGivenAsInputTakesTheDvdRoad();
    void noDvdTitleLeftSaysWhy_data();
    void noDvdTitleLeftSaysWhy();
    void collectorFollowsTheModeAndSettings();
    void logPaneKeepsOutsideTextInert();
    void playlistFolder_data();
    void playlistFolder();
    void savedDefaultsLeaveTheTabsOwnFieldsOut();
    void playlistChoiceThroughThePresenterFakeTool_data();
    void playlistChoiceThroughThePresenterFakeTool();
    void playlistChoiceOfAReplacedCollectorFakeTool();
    void playlistDialogClosesWithTheTabFakeTool();
    void everyButtonShowsAnIconOrItsText_data();
    void everyButtonShowsAnIconOrItsText();
    void videoHelpNamesTheOfferedChoices_data();
    void videoHelpNamesTheOfferedChoices();

private:
    // Starts the analysis of the disc's two playlists (ffmpeg played by the
    // fake) and waits until the collector asks which to analyse; the
    // collector, or null when it did not ask.
    VdxFileInfoCollector *askForPlaylists(TabRig &rig, const FakeTool &ffmpeg, const QString &playlists);

    // It keeps its state from one function to the next, including selections, recorded messages
    // and panel calls. Tests that use it therefore make their own spies or clear them before they
    // check for absence.
    std::unique_ptr<TabRig> m_rig; // one analysed clip, shared by the selection tests
    // A 3-second dummy and a 21-second main title, authored once for the
    // functions that read it (none writes into it).
    const DvdFixture &sharedDisc()
    {
        // Built at the first call, so a run without the DVD functions authors no disc. Callers
        // check for the DVD tools before they come here.
        if (!m_disc)
            m_disc = std::make_unique<DvdFixture>(3, 21);
        return *m_disc;
    }
    std::unique_ptr<DvdFixture> m_disc;
    QString m_mkv;
    QString m_mp4;
};

void TestMainTab::initTestCase()
{
    // The currentContainer signal carries this pointer type, and the spy stores it in a QVariant
    // from which the tests read it back.
    qRegisterMetaType<ContainerNode *>();
    loadResources();
    REQUIRE_TOOLS("ffmpeg", "mplayer", "mediainfo", "mkvmerge");
    // Both paths are kept for the whole run. An empty path means that the clip could not be made,
    // and a failure in this function keeps the test functions from running.
    m_mkv = TestMedia::mkvClip();
    m_mp4 = TestMedia::mp4Clip();
    QVERIFY(!m_mkv.isEmpty());
    QVERIFY(!m_mp4.isEmpty());
}

void TestMainTab::analysesAClipAndShowsIt()
{
    // Held by the test object rather than on the stack, so the analysed clip is still there for
    // the two functions that follow.
    m_rig = std::make_unique<TabRig>();
    TabRig &rig = *m_rig;
    rig.tab.setInput(m_mkv);
    // Either state is right: the analysis is still running, or it was over before setInput()
    // returned and has sent its one signal.
    QVERIFY(rig.tab.isAnalyzingInput() || rig.finished.count() == 1);
    // Checked before the wait: the lock has to be requested within setInput() itself, not at some
    // later turn of the event loop.
    QCOMPARE(rig.systemCount("disableGui"), 1);
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not finish");
    // Counted again after the end, as the selection of the source and its streams that follows an
    // analysis could ask for a second lock without changing the balance.
    QCOMPARE(rig.systemCount("disableGui"), 1);
    QCOMPARE(rig.systemCount("enableGui"), 1);
    QVERIFY(!rig.tab.isAnalyzingInput());
    QVERIFY2(rig.messages.containing(LOG, "Input is completely analysed").size() == 1,
             qPrintable(rig.messages.texts(ERROR).join('\n')));

    // One source with its streams, in the order of the file.
    QCOMPARE(rig.tab.inputs().size(), 1);
    ContainerNode *container = rig.tab.inputs().first();
    QCOMPARE(container->type(), QStringLiteral("File"));
    QCOMPARE(container->videoStreams().size(), 1);
    QCOMPARE(container->audioStreams().size(), 2);
    QCOMPARE(container->subtitleStreams().size(), 1);
    // The tab, its signal and the statistics panel have to name the very same node, so the
    // pointers are compared and not the contents.
    QCOMPARE(rig.tab.currentContainerNode(), container);
    QVERIFY(!rig.containers.isEmpty());
    QCOMPARE(rig.containers.last().at(0).value<ContainerNode *>(), container);
    QCOMPARE(rig.stats.current, container);

    // The tab shows what the model holds.
    QCOMPARE(rig.model.getString("input"), m_mkv);
    QCOMPARE(rig.widget<QLineEdit>("inputLineEdit")->text(), m_mkv);
    // The entries are numbered from 1, while the currentAudio signal and the panel count from 0:
    // the entry starting with "2 - " is reported as 1.
    const QStringList audio = rig.model.getElements("currentAudioTitle");
    QCOMPARE(audio.size(), 2);
    QVERIFY2(audio.at(0).startsWith("1 - ") && audio.at(1).startsWith("2 - "), qPrintable(audio.join('|')));
    QCOMPARE(rig.widget<QComboBox>("currentAudioComboBox")->count(), 2);
    QCOMPARE(rig.widget<QComboBox>("currentSubtitleComboBox")->count(), 1);
    // Source numbers start at 1 and positions in inputs() at 0, so source 1 is inputs().at(0).
    QCOMPARE(rig.model.getInt("currentSourceTitle"), 1);
    QCOMPARE(rig.widget<QSpinBox>("currentTitleSpinBox")->value(), 1);
    QVERIFY(!rig.widget<QSpinBox>("currentTitleSpinBox")->isEnabled()); // one source only

    // Two chapters: the whole range is selected and can be changed.
    QCOMPARE(container->videoStreams().first()->getValue("Chapter count"), QStringLiteral("2"));
    QCOMPARE(rig.model.getMaximum("currentChapterEnd"), 2.0);
    QCOMPARE(rig.model.getInt("currentChapterStart"), 1);
    QCOMPARE(rig.model.getInt("currentChapterEnd"), 2);
    QVERIFY(rig.widget<QSpinBox>("toChapterSpinBox")->isEnabled());
    // Just the front of the text is compared, which leaves the fraction of a second open. The end
    // is checked more loosely still: "00:00:0" fits whatever lies below ten seconds.
    QVERIFY(rig.model.getString("selectionStart").startsWith("00:00:00"));
    QCOMPARE(rig.widget<QLabel>("selectionStartLabel")->text(), rig.model.getString("selectionStart"));
    QVERIFY(rig.model.getString("selectionEnd").startsWith("00:00:0"));
    // Cutting is offered on the time page, bounded by the selection.
    QCOMPARE(rig.model.getInt("cutStack"), 0);
    QCOMPARE(rig.widget<QStackedWidget>("cutStackedWidget")->currentIndex(), 0);
    // The limit comes from the measured length of the clip, so the check leaves a tenth of a
    // second below two seconds for a duration that is not a round number.
    QVERIFY(rig.model.getMaximum("cutEndTime") >= 1.9);
}

void TestMainTab::streamSelectionReachesTheModel()
{
    // Without an analysed clip the function fails here with a plain message instead of using a
    // null rig or an empty list.
    QVERIFY(m_rig && !m_rig->tab.inputs().isEmpty());
    TabRig &rig = *m_rig;
    QSignalSpy audio(&rig.tab, &VdxMainTab::currentAudio);
    QSignalSpy video(&rig.tab, &VdxMainTab::currentVideo);
    QSignalSpy subtitle(&rig.tab, &VdxMainTab::currentSubtitle);

    auto *audioBox = rig.widget<QComboBox>("currentAudioComboBox");
    // A combo box signals a change of its index and not a repeated choice, so the second of the
    // two entries is taken. The choice must then show up in three places: the title in the model,
    // the index in the signal and the call to the panel.
    audioBox->setCurrentIndex(1);
    QCOMPARE(rig.model.getString("currentAudioTitle"), audioBox->itemText(1));
    QVERIFY(!audio.isEmpty());
    QCOMPARE(audio.last().at(0).toInt(), 1);
    QCOMPARE(rig.stats.calls.last(), QStringLiteral("audio 1"));

    // A choice that names no stream is refused, not passed on as -1.
    audio.clear();
    // One text holds the number 0, the other no number at all. Both must end in the same refusal:
    // an error naming -1 and no signal, since a listener would otherwise look for a stream at
    // index -1.
    rig.tab.selectAudiostream(QStringLiteral("0 - none"));
    rig.tab.selectAudiostream(QStringLiteral("nonsense"));
    QVERIFY(audio.isEmpty());
    QCOMPARE(rig.messages.containing(ERROR, "There's no audio stream number: -1").size(), 2);

    rig.tab.selectVideostream(0);
    QCOMPARE(video.last().at(0).toInt(), 0);
    video.clear();
    // The clip has one video stream, so 0 is the last valid index and 1 is the first one past the
    // end. The spy was cleared before, so an empty spy proves that the refused index was not
    // passed on.
    rig.tab.selectVideostream(1);
    QVERIFY(video.isEmpty());
    QVERIFY(!rig.messages.containing(ERROR, "There's no video stream number: 1").isEmpty());

    rig.widget<QComboBox>("currentSubtitleComboBox")->setCurrentIndex(0);
    // The box has a single entry, so setting its index to 0 may change nothing and send nothing.
    // The direct call makes sure that the signal is there to check.
    rig.tab.selectSubtitle(0);
    QCOMPARE(subtitle.last().at(0).toInt(), 0);
    QCOMPARE(rig.model.getString("currentSubtitleTitle"), rig.model.getElements("currentSubtitleTitle").first());
}

void TestMainTab::chapterAndCutSelectionReachTheModel()
{
    QVERIFY(m_rig && !m_rig->tab.inputs().isEmpty());
    TabRig &rig = *m_rig;
    // The chapter choice is kept in the stream node as well as in the model, so both are compared.
    // The node's text has the form first-last, counted from 1 with both ends included: "1-1" is
    // the first chapter alone.
    ContainerNode *container = rig.tab.inputs().first();
    StreamNode *stream = container->videoStreams().first();

    // Only the first chapter: it ends where the second starts (1 s).
    rig.widget<QSpinBox>("toChapterSpinBox")->setValue(1);
    QCOMPARE(rig.model.getInt("currentChapterEnd"), 1);
    QCOMPARE(stream->getValue("Chapter selection"), QStringLiteral("1-1"));
    QVERIFY(rig.model.getString("selectionStart").startsWith("00:00:00"));
    QVERIFY2(rig.model.getString("selectionEnd").startsWith("00:00:01"), qPrintable(rig.model.getString("selectionEnd")));
    QCOMPARE(rig.model.getDouble("cutStartTime"), 0.0);
    // Cast to int to drop the fraction: a chapter that ends at, say, 1.04 s still counts as 1. The
    // selection limits the cut, so the value and its maximum both follow the chapter's end.
    QCOMPARE(int(rig.model.getDouble("cutEndTime")), 1);
    QCOMPARE(int(rig.model.getMaximum("cutEndTime")), 1);

    // Back to both chapters, then a cut inside the selection.
    rig.widget<QSpinBox>("toChapterSpinBox")->setValue(2);
    // The return to both chapters is needed for the steps below: with one chapter the cut could
    // not go beyond about 1 s, and the end of 1.5 s would lie outside.
    QCOMPARE(stream->getValue("Chapter selection"), QStringLiteral("1-2"));
    rig.widget<QTimeEdit>("startTimeEdit")->setTime(QTime(0, 0, 1));
    QCOMPARE(rig.model.getDouble("cutStartTime"), 1.0);
    // Both ends keep the milliseconds of their edit.
    rig.widget<QTimeEdit>("startTimeEdit")->setTime(QTime(0, 0, 0, 500));
    QCOMPARE(rig.model.getDouble("cutStartTime"), 0.5);
    // Start 0.5 and end 1.5 differ from whole seconds on purpose. An edit that passed on whole
    // seconds only would give 0 and 1 here.
    rig.widget<QTimeEdit>("endTimeEdit")->setTime(QTime(0, 0, 1, 500));
    QCOMPARE(rig.model.getDouble("cutEndTime"), 1.5);

    // Video passed through: cut starts are key frames, on their own page.
    rig.model.setValue("videoHandling", "passthrough");
    // The change goes through the model alone, and the page of the stacked widget has to follow:
    // page 2 for passed-through video, and page 0 with the time edits once an encoder is chosen
    // again.
    QCOMPARE(rig.widget<QStackedWidget>("cutStackedWidget")->currentIndex(), 2);
    rig.model.setValue("videoHandling", "x264");
    QCOMPARE(rig.widget<QStackedWidget>("cutStackedWidget")->currentIndex(), 0);
}

void TestMainTab::severalInputsAreSourcesToChooseFrom()
{
    TabRig rig;
    // One text with two paths, split by the tab at the separator. It is the counterpart of the
    // test in which the same characters belong to a name.
    rig.tab.setInput(m_mkv + separator + m_mp4);
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not finish");
    QVERIFY(rig.lockBalanced());
    QCOMPARE(rig.tab.inputs().size(), 2);
    QCOMPARE(rig.model.getMaximum("currentSourceTitle"), 2.0);
    // Both sources were walked; the first is selected at the end.
    QCOMPARE(rig.messages.containing(LOG, "starting auto routines for source number").size(), 2);
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().at(0));
    // Walking through the sources moves the selection, so the model's number is checked along with
    // the node: both must be back at the first source when the analysis ends.
    QCOMPARE(rig.model.getInt("currentSourceTitle"), 1);
    auto *titles = rig.widget<QSpinBox>("currentTitleSpinBox");
    QVERIFY(titles->isEnabled());
    QCOMPARE(rig.widget<QLabel>("TitleLabel")->text(), QStringLiteral("Source:"));

    // Chosen through the spin box, as a user does. The node, the number, the signal and the audio
    // entries must all change to the second source, without a new analysis or a lock left behind.
    titles->setValue(2);
    QCOMPARE(rig.tab.currentContainerNode(), rig.tab.inputs().at(1));
    QCOMPARE(rig.model.getInt("currentSourceTitle"), 2);
    QCOMPARE(rig.containers.last().at(0).value<ContainerNode *>(), rig.tab.inputs().at(1));
    QCOMPARE(rig.model.getElements("currentAudioTitle").size(), rig.tab.inputs().at(1)->audioStreams().size());
    QVERIFY(!rig.tab.isAnalyzingInput());
    QVERIFY(rig.lockBalanced());
}

void TestMainTab::aNewInputDuringAnAnalysisKeepsTheLockBalanced()
{
    TabRig rig;
    rig.tab.setInput(m_mp4);
    rig.tab.setInput(m_mkv); // replaces the running analysis
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not finish");
    QTest::qWait(200); // a late report of the replaced run would show now
    QCOMPARE(rig.finished.count(), 1);
    // Two inputs, yet one lock: the second analysis takes over the lock of the first. A second
    // disableGui, or an enableGui from the replaced run, would release the interface too early or
    // leave it locked.
    QCOMPARE(rig.systemCount("disableGui"), 1);
    QCOMPARE(rig.systemCount("enableGui"), 1);
    QCOMPARE(rig.tab.inputs().size(), 1);
    // The first input must leave no source behind, so the list holds the second clip alone.
    QCOMPARE(rig.tab.inputs().first()->input(), m_mkv);
}

void TestMainTab::settingsDuringAnAnalysisWaitForItsEnd()
{
    TabRig rig;
    rig.tab.setInput(m_mkv);
    // After the analysis this serves as an address to compare with and must not be dereferenced,
    // because by then the tab has put another collector in its place.
    VdxInfoCollector *running = rig.tab.infoCollector();
    QVERIFY(running && running->isRunning());
    // The tool checks end while the start-up input is analysed.
    rig.tab.setTsMuxeRCantBeUsed(true);
    // The setting calls for a new collector, but swapping it now would cut off the running
    // analysis. The same pointer shows that the swap is put off.
    QCOMPARE(rig.tab.infoCollector(), running);
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not finish");
    QCOMPARE(rig.tab.inputs().size(), 1);
    QVERIFY(rig.lockBalanced());
    // Afterwards the new settings are in force on a fresh collector.
    QVERIFY(rig.tab.infoCollector() != running);
    QVERIFY(qobject_cast<VdxFileInfoCollector *>(rig.tab.infoCollector()));
}

void TestMainTab::setUpLikeTheMainWindow()
{
    // Declared outside the inner block so that it outlives the models and the tab. The block ends
    // first, then the store is taken out of use, and only then does it go.
    Platform::MemoryCredentialStore store;
    Platform::setCredentialStore(&store);
    {
        QTemporaryDir temp;
        RecordingPresenter presenter;
        PresenterScope scope(&presenter);
        GlobalDataModel global;
        for (const char *name : {"ffmpeg", "mplayer", "mencoder", "mkvmerge", "mkvinfo", "mkvextract"})
            global.setValue(QLatin1String(name), mainTabTool(name));
        // The model's key is written MediaInfo while the program is called mediainfo, so this one
        // does not fit the loop, where key and program share a name.
        global.setValue("MediaInfo", mainTabTool("mediainfo"));
        global.setValue("defaultTempPath", temp.path());
        MainTabModel model;
        MainTabMediator mediator(nullptr, &model);
        // With no panel given, the tab has to get through the whole analysis below without calling
        // one.
        VdxMainTab tab(nullptr, nullptr); // no statistics panel
        tab.init(&mediator);
        // The global values were set before these connections existed, so their change signals
        // reached nobody. adjustToModel() and applyGlobalSettings() below hand the values over
        // once; the connections serve later changes.
        connect(&global, &VidraxModel::changed, &model, &VidraxModel::update);
        connect(&global, &VidraxModel::changed, &tab, &VdxMainTab::update);
        connect(&model, &MainTabModel::updateInfoTools, &tab, &VdxMainTab::updateCollectorTools);
        model.adjustToModel(&global);
        tab.applyGlobalSettings(&global);
        tab.setTsMuxeRCantBeUsed(true);
        // The path went from the global model through the tab's model to the collector. Reading it
        // there proves the whole chain, and so does the temporary folder.
        QCOMPARE(tab.infoCollector()->toolPath("MediaInfo"), mainTabTool("mediainfo"));
        QCOMPARE(tab.infoCollector()->toolPath("tempPath"), temp.path());

        // Made after the set-up, so that the list compared at the end holds the messages of the
        // analysis alone.
        MessageRecorder messages;
        QSignalSpy finished(&tab, &VdxMainTab::finishedAnalyzing);
        tab.setInputs(QStringList{m_mkv}, true); // the start-up inputs
        if (finished.isEmpty())
            QVERIFY(finished.wait(TestTimeouts::ms(90000)));
        QCOMPARE(tab.inputs().size(), 1);
        QCOMPARE(tab.inputs().first()->audioStreams().size(), 2);
        // Compares the whole list: one lock, then one release, in this order and with no other
        // SYSTEM message between or after them.
        QCOMPARE(messages.texts(SYSTEM), (QStringList{"disableGui", "enableGui"}));
    }
    Platform::setCredentialStore(nullptr);
}

void TestMainTab::inputButtonOpensTheDialogOfTheMode()
{
    TabRig rig;
    // The recording presenter shows no file dialog but gives back the answers queued here, so the
    // answer has to be queued before the click.
    rig.presenter.fileAnswers << m_mkv;
    rig.widget<QPushButton>("inputPushButton")->click();
    QCOMPARE(rig.presenter.count(RecordingPresenter::Kind::OpenFileNames), 1);
    QCOMPARE(rig.presenter.requests.last().title, QStringLiteral("Select input file"));
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not finish");
    QVERIFY(rig.lockBalanced());
    QCOMPARE(rig.tab.inputs().size(), 1);

    // DVD mode asks for a folder; one without title sets is refused.
    QTemporaryDir empty;
    // The same button asks for something else once the mode has changed: a folder instead of
    // files. The requests are recorded in order, so the last one belongs to the second click.
    rig.widget<QCheckBox>("dvdInputCheckBox")->setChecked(true);
    rig.presenter.fileAnswers << empty.path();
    rig.widget<QPushButton>("inputPushButton")->click();
    QCOMPARE(rig.presenter.requests.last().kind, RecordingPresenter::Kind::ExistingDirectory);
    QCOMPARE(rig.presenter.requests.last().title, QStringLiteral("Select DVD folder"));
    QVERIFY(!rig.messages.containing(ERROR, "NO *.VOB files detected").isEmpty());
    // The refused folder does not stay in the input field, and the file analysed before does not
    // come back either.
    QCOMPARE(rig.model.getString("input"), QString());
    QVERIFY(rig.lockBalanced());
}

void TestMainTab::filteredAndMissingInputsEndTheAnalysis()
{
    TabRig rig;
    QTemporaryDir folder;
    // The path lies in a fresh folder and the file is never created, so the collector really meets
    // a missing file.
    const QString missing = folder.filePath("missing.mkv");
    QSignalSpy collectorSwap(&rig.tab, &VdxMainTab::clearQueues);

    // b.txt is dropped by the extension filter; the missing file is analysed
    // and yields nothing: the analysis ends and the lock is released.
    rig.tab.setInput(missing + separator + folder.filePath("b.TXT"));
    // Polls the state and not the signal, because the checks that follow are about the lock and
    // the field once the tab is idle again.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isAnalyzingInput(), TestTimeouts::ms(30000));
    QCOMPARE(rig.systemCount("disableGui"), 1);
    QCOMPARE(rig.systemCount("enableGui"), 1);
    QCOMPARE(rig.model.getString("input"), QString());
    QVERIFY(rig.tab.inputs().isEmpty());
    QVERIFY(!rig.messages.containing(LOG, "Filtering input files").isEmpty());

    // Everything filtered: no analysis, no lock.
    rig.messages.clear();
    // A single input that the filter drops leaves nothing to analyse. The recorder was cleared
    // just before, so the count of 0 below speaks of this call alone.
    rig.tab.setInput(folder.filePath("notes.txt"));
    QCOMPARE(rig.systemCount("disableGui"), 0);
    QCOMPARE(rig.model.getString("input"), QString());
}

void TestMainTab::controlCharactersAreRefused()
{
    TabRig rig;
    // A line break inside the path. The refusal comes before the lock is requested, which is why
    // no disableGui is expected, rather than a balanced pair.
    rig.tab.setInput(QStringLiteral("/tmp/a\nb.mkv"));
    QCOMPARE(rig.systemCount("disableGui"), 0);
    QVERIFY(!rig.messages.containing(ERROR, "control characters").isEmpty());
    QCOMPARE(rig.model.getString("input"), QString());
    QVERIFY(!rig.tab.isAnalyzingInput());
}

void TestMainTab::aNameHoldingTheListSeparatorIsOneInput_data()
{
    // The two rows stand for the two ways in: setInputs() with a ready list, and setInput() with
    // one text in which quotes mark where the path begins and ends.
    QTest::addColumn<bool>("asText");
    QTest::newRow("as a list (command line)") << false;
    QTest::newRow("as the quoted text a drop gives") << true;
}

void TestMainTab::aNameHoldingTheListSeparatorIsOneInput()
{
    QFETCH(bool, asText);
    // Split at " :*: ", the name would become "<folder>/trap" and the
    // relative "decoy.mkv", which the working folder holds.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString trap = folder.filePath("trap :*: decoy.mkv");
    // The two files come from different clips. If the name were split, the relative second half
    // would exist in the working folder and be analysed, so the wrong road would not end in a
    // missing file that hides it.
    QVERIFY(QFile::copy(m_mkv, trap));
    QVERIFY(QFile::copy(m_mp4, folder.filePath("decoy.mkv")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    TabRig rig;
    if (asText)
        rig.tab.setInput(quotePath(trap), true);
    else
        rig.tab.setInputs(QStringList{trap}, true);
    // The result is stored and checked two lines later. A failing QVERIFY leaves the function at
    // once, and the working folder belongs to the whole process, so it has to be put back first.
    const bool finished = rig.waitForAnalysis(TestTimeouts::ms(60000));
    QDir::setCurrent(previous);
    QVERIFY2(finished, qPrintable(rig.messages.texts(ERROR).join('\n') + '\n' + rig.messages.texts(LOG).join('\n')));
    // The model holds the bare name in both rows, so the quotes of the text form are gone by now.
    QCOMPARE(rig.model.getString("input"), trap);
    QCOMPARE(rig.tab.inputs().size(), 1);
    ContainerNode *container = rig.tab.inputs().first();
    QCOMPARE(container->input(), trap);
    QCOMPARE(container->audioStreams().size(), 2);
    QCOMPARE(container->subtitleStreams().size(), 1);
    QVERIFY(rig.lockBalanced());
}

void TestMainTab::analysesADvdFolder()
{
    // These tools are asked for here and not in initTestCase(), so that a machine without them
    // still runs the other functions.
    REQUIRE_TOOLS("lsdvd", "dvdauthor");
    // A 3-second dummy in title set 01 and a 21-second main title in 02.
    const DvdFixture &disc = sharedDisc();
    VERIFY_DVD_FIXTURE(disc);

    TabRig rig;
    rig.widget<QCheckBox>("dvdInputCheckBox")->setChecked(true);
    // The check box has to change two things before an input is given: the flag in the model and
    // the class of the collector, which decides how the folder is read.
    QVERIFY(rig.model.getBool("DVDSupport"));
    QVERIFY(qobject_cast<VdxDVDInfoCollector *>(rig.tab.infoCollector()));
    rig.tab.setInput(disc.videoTs());
    QVERIFY2(rig.waitForAnalysis(120000), qPrintable(rig.messages.texts(ERROR).join('\n')));
    QVERIFY(rig.lockBalanced());

    // The 3-second dummy is dropped; the main title is the source.
    QCOMPARE(rig.tab.inputs().size(), 1);
    ContainerNode *title = rig.tab.inputs().first();
    QCOMPARE(title->type(), QStringLiteral("DVD"));
    QCOMPARE(title->input(), QStringLiteral("Title_02"));
    QCOMPARE(title->videoStreams().size(), 1);
    QVERIFY(title->audioStreams().size() >= 1);
    QCOMPARE(rig.tab.currentContainerNode(), title);
    // The number comes from the title that was kept: the dummy is title set 01, so the source is
    // Title_02 and the set "02", although it is the first and only entry in inputs().
    QCOMPARE(rig.model.getString("currentVTS"), QStringLiteral("02"));
    QCOMPARE(rig.widget<QLabel>("TitleLabel")->text(), QStringLiteral("Title:"));
    // The number of chapters is left open. What counts is that the range starts out complete, with
    // its end at the maximum.
    QCOMPARE(rig.model.getInt("currentChapterEnd"), int(rig.model.getMaximum("currentChapterEnd")));
}

void TestMainTab::aDvdGivenAsInputTakesTheDvdRoad_data()
{
    QTest::addColumn<QString>("given"); // below the disc folder
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<bool>("bluray"); // Blu-ray input was on
    // An empty text means the disc folder itself. The rows that follow name the video folder, the
    // same with a slash at the end, and a file inside it, and all of them must lead to one result.
    QTest::newRow("disc folder") << QString() << QStringList() << false;
    QTest::newRow("VIDEO_TS") << QStringLiteral("VIDEO_TS") << QStringList() << false;
    QTest::newRow("VIDEO_TS/") << QStringLiteral("VIDEO_TS/") << QStringList() << false;
    QTest::newRow("VIDEO_TS.IFO") << QStringLiteral("VIDEO_TS/VIDEO_TS.IFO") << QStringList() << false;
    QTest::newRow("beside a file") << QStringLiteral("VIDEO_TS") << QStringList{QStringLiteral("MKV")} << false;
    QTest::newRow("in Blu-ray mode") << QString() << QStringList() << true;
}

void TestMainTab::aDvdGivenAsInputTakesTheDvdRoad()
{
    QFETCH(QString, given);
    QFETCH(QStringList, others);
    REQUIRE_TOOLS("lsdvd", "dvdauthor");
    // This call also builds the disc if no earlier function did, which the direct use of m_disc in
    // the next line relies on.
    VERIFY_DVD_FIXTURE(sharedDisc());
    // The path of the parent: for "/x/VIDEO_TS" this is "/x", the folder that holds the disc.
    const QString root = QFileInfo(m_disc->videoTs()).absolutePath();
    const QString input = given.isEmpty() ? root : root + QLatin1Char('/') + given;
    // The row holds the word MKV in place of the clip's path, and the path is filled in here.
    others.replaceInStrings(QStringLiteral("MKV"), m_mkv);

    // As the main window hands over the command line's inputs, DVD input off.
    QFETCH(bool, bluray);
    TabRig rig;
    rig.widget<QCheckBox>("bluraySupportCheckBox")->setChecked(bluray);
    // Setting a check box to the state it already has sends nothing, so the starting mode is
    // confirmed before the inputs go in.
    QCOMPARE(rig.model.getBool("BluraySupport"), bluray);
    QVERIFY(!rig.model.getBool("DVDSupport"));
    rig.tab.setInputs(QStringList{input} + others, true);
    QVERIFY2(rig.waitForAnalysis(TestTimeouts::ms(120000)), qPrintable(rig.messages.texts(ERROR).join('\n')));
    QVERIFY(rig.lockBalanced());
    QCOMPARE(rig.messages.texts(ERROR), QStringList());
    // The tab has to find the DVD by itself: no error, and no question put to the user.
    QCOMPARE(rig.presenter.requests.size(), 0);

    QVERIFY(rig.model.getBool("DVDSupport"));
    QVERIFY(!rig.model.getBool("BluraySupport"));
    QVERIFY(qobject_cast<VdxDVDInfoCollector *>(rig.tab.infoCollector()));
    // Whichever form was given, the field ends up with the path of the video folder.
    QCOMPARE(rig.model.getString("input"), m_disc->videoTs());
    QCOMPARE(rig.tab.inputs().size(), 1);
    QCOMPARE(rig.tab.inputs().first()->type(), QStringLiteral("DVD"));
    QCOMPARE(rig.tab.inputs().first()->input(), QStringLiteral("Title_02"));
    // One message for each input left out: none in the rows without another file, one in the row
    // with the clip. Together with the single source above, this shows that the clip was dropped
    // and the drop was logged.
    QCOMPARE(rig.messages.containing(LOG, "A DVD is analysed on its own").size(), others.size());
}

void TestMainTab::noDvdTitleLeftSaysWhy_data()
{
    QTest::addColumn<int>("firstSeconds");
    QTest::addColumn<int>("secondSeconds");
    QTest::addColumn<int>("minimumMinutes");
    QTest::addColumn<QString>("message");
    // A configured minimum of 0 leaves the fixed limit of 20 s in force. Of the titles with 4 s
    // and 3 s the message has to name the longer one.
    QTest::newRow("all below 20 s") << 4 << 3 << 0
                                    << QStringLiteral("No title of the DVD can be used: every title is shorter than "
                                                      "20 s (the longest title has 4 s).");
    // One minute is reported as 60 s. The title of 21 s passes the fixed limit of 20 s and fails
    // this one, so the message must name the configured rule.
    QTest::newRow("all below the configured minimum")
        << 3 << 21 << 1
        << QStringLiteral("No title of the DVD can be used: every title is shorter than the configured minimum "
                          "length of 60 s (the longest title has 21 s).");
}

void TestMainTab::noDvdTitleLeftSaysWhy()
{
    QFETCH(int, firstSeconds);
    QFETCH(int, secondSeconds);
    QFETCH(int, minimumMinutes);
    REQUIRE_TOOLS("lsdvd", "dvdauthor");
    // The disc of the other functions where it has the row's titles.
    std::unique_ptr<DvdFixture> own;
    // The second row has the lengths of the shared disc, 3 and 21, and reuses it. The first row
    // gets a disc of its own, which lives until the function ends.
    if (firstSeconds != 3 || secondSeconds != 21)
        own = std::make_unique<DvdFixture>(firstSeconds, secondSeconds);
    const DvdFixture &disc = own ? *own : sharedDisc();
    VERIFY_DVD_FIXTURE(disc);

    TabRig rig;
    GlobalDataModel global;
    global.setValue("dvdTitleMinimumLength", minimumMinutes);
    // Applied before the inputs are set, as the limit must be known when the titles are sorted
    // out.
    rig.tab.applyDvdTitleMinimumLength(&global);
    rig.widget<QCheckBox>("dvdInputCheckBox")->setChecked(true);
    rig.tab.setInputs(QStringList{disc.videoTs()});
    QVERIFY(rig.tab.isAnalyzingInput());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isAnalyzingInput(), TestTimeouts::ms(120000));
    // The outcome is an analysis without a source, yet it takes and gives back the lock once like
    // a successful one.
    QCOMPARE(rig.systemCount("disableGui"), 1);
    QCOMPARE(rig.systemCount("enableGui"), 1);
    QVERIFY(rig.tab.inputs().isEmpty());
    // One message that names the rule, nothing else as an error.
    QTEST(rig.messages.texts(ERROR).join('\n'), "message");
}

void TestMainTab::collectorFollowsTheModeAndSettings()
{
    TabRig rig;
    QVERIFY(qobject_cast<VdxFileInfoCollector *>(rig.tab.infoCollector()));
    // Calls the slot itself and leaves the check box alone, so this part tests the change of
    // collector and not the widget's signal.
    rig.tab.on_dvdInputCheckBox_toggled(true);
    QVERIFY(qobject_cast<VdxDVDInfoCollector *>(rig.tab.infoCollector()));
    QVERIFY(!rig.widget<QLineEdit>("inputLineEdit")->acceptDrops());
    rig.tab.on_dvdInputCheckBox_toggled(false);
    VdxInfoCollector *collector = rig.tab.infoCollector();
    QVERIFY(qobject_cast<VdxFileInfoCollector *>(collector));
    // This collector was made by the switch back from DVD mode. It must have received the tool
    // paths and the temporary folder again, since they were set before it existed.
    QCOMPARE(collector->toolPath("ffmpeg"), mainTabTool("ffmpeg"));
    QCOMPARE(collector->toolPath("tempPath"), rig.temp.path());

    // A tool path change reaches the collector in place.
    rig.model.setValue("tools_ffmpeg", QString());
    rig.tab.updateCollectorTools();
    // The same pointer with a new path: a change of tools must not cost a new collector. The empty
    // path is simply a value that differs from the one before.
    QCOMPARE(rig.tab.infoCollector(), collector);
    QCOMPARE(collector->toolPath("ffmpeg"), QString());

    // Switching Blu-ray on switches DVD off and locks it.
    rig.widget<QCheckBox>("dvdInputCheckBox")->setChecked(true);
    // DVD input was switched on just before, so there is something to switch off. The two modes
    // exclude each other, and the disabled box keeps the user from turning both on.
    rig.widget<QCheckBox>("bluraySupportCheckBox")->setChecked(true);
    QVERIFY(rig.model.getBool("BluraySupport"));
    QVERIFY(!rig.model.getBool("DVDSupport"));
    QVERIFY(!rig.widget<QCheckBox>("dvdInputCheckBox")->isEnabled());
}

void TestMainTab::logPaneKeepsOutsideTextInert()
{
    TabRig rig;
    auto *log = rig.widget<QTextBrowser>("logTextBrowser");
    // Both properties are checked because QTextBrowser treats them separately: one governs
    // following links inside the pane, the other handing them to the desktop.
    QVERIFY(!log->openLinks());
    QVERIFY(!log->openExternalLinks());
    rig.tab.appendToLog(QStringLiteral("plain line"));
    QVERIFY(log->toPlainText().contains("plain line"));
    rig.tab.clearLog();
    QVERIFY(log->toPlainText().isEmpty());

    // A name with markup that the tab reports reaches the log as text.
    const QString name = QStringLiteral("/tmp/<b>x</b>/Ф.m2ts");
    // The tool path has to name an existing program, and "true" does nothing and exits with
    // success.
    rig.model.setValue("tools_tsMuxeR", mainTabTool("true"));
    // A recorder of its own, made just before the input is set, so that the single expected error
    // is the one caused by that step.
    MessageRecorder messages;
    rig.model.setValue("input", name);
    const QStringList errors = messages.texts(ERROR);
    QCOMPARE(errors.size(), 1);
    // The angle brackets must arrive as entities, otherwise the pane would show a bold x and lose
    // part of the name.
    QVERIFY(errors.first().contains("&lt;b&gt;x&lt;/b&gt;"));
}

void TestMainTab::playlistFolder_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("accepted");

    // No folder is created for this row, so a path ending in BACKUP is accepted by its name and
    // stays as it is.
    QTest::newRow("BACKUP as it is") << QStringList() << "disc/BDMV/BACKUP" << "disc/BDMV/BACKUP" << true;
    QTest::newRow("disc folder") << QStringList{"disc/BDMV/PLAYLIST"} << "disc" << "disc/BDMV/PLAYLIST" << true;
    // Both candidates exist, and the order of preference decides. The row also starts one level
    // lower than the one before, in the folder that holds the playlists' folder.
    QTest::newRow("PLAYLIST before BACKUP") << QStringList{"bdmv/PLAYLIST", "bdmv/BACKUP"} << "bdmv"
                                            << "bdmv/PLAYLIST" << true;
    // The lower-case name does not count as the wanted folder, so the search goes one level down
    // and finds the one in capitals.
    QTest::newRow("letter case counts") << QStringList{"low/playlist/PLAYLIST"} << "low/playlist"
                                        << "low/playlist/PLAYLIST" << true;
    QTest::newRow("nothing there") << QStringList{"empty"} << "empty" << "empty" << false;
}

void TestMainTab::playlistFolder()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    QFETCH(bool, accepted);

    QTemporaryDir root;
    for (const QString &folder : folders)
        QVERIFY(QDir(root.path()).mkpath(folder));
    TabRig rig;
    QString path = root.filePath(given);
    // The path is passed by reference and rewritten when the folder is found further down; a
    // refusal leaves it unchanged, as the last row expects.
    QCOMPARE(rig.tab.toPlaylistFolder(path), accepted);
    QCOMPARE(path, root.filePath(expected));
    QCOMPARE(rig.messages.containing(POPUP, "Input folder is not the PLAYLIST folder!").size(), accepted ? 0 : 1);
}

void TestMainTab::savedDefaultsLeaveTheTabsOwnFieldsOut()
{
    TabRig rig;
    rig.model.setValue("input", m_mkv);
    rig.model.setValue("videoHandling", "x265");
    const QString path = rig.temp.filePath("MainTabModelDefaults.xml");
    QVERIFY(rig.mediator.saveModel(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    // Shows that an ordinary field was written. Without it, an empty file would pass the checks
    // below that look for missing names.
    QVERIFY(xml.contains("\"videoHandling\""));
    // Each name is searched together with its quotes, so "input" matches the whole field name and
    // not a part of a longer one.
    for (const char *field : {"input", "output", "tools_ffmpeg", "tempPath", "cutkeyStart", "currentSourceTitle",
                              "ignoreMpls", "dvdNavInsteadOfDVD"})
        QVERIFY2(!xml.contains(QLatin1Char('"') + QLatin1String(field) + QLatin1Char('"')), field);
}

VdxFileInfoCollector *TestMainTab::askForPlaylists(TabRig &rig, const FakeTool &ffmpeg, const QString &playlists)
{
    // These values must be set before the playlists are handed over: the fake ffmpeg, the flag for
    // its Blu-ray support, and playlists not ignored. updateCollectorTools() then passes the paths
    // on to the collector.
    rig.model.setValue("tools_ffmpeg", ffmpeg.path());
    rig.model.setValue("ffmpegHasLibBluray", true);
    rig.model.setValue("ignoreMpls", false);
    rig.tab.updateCollectorTools();
    rig.tab.usableMplsFiles({playlists + "/00001.mpls", playlists + "/00002.mpls"});
    auto *collector = qobject_cast<VdxFileInfoCollector *>(rig.tab.infoCollector());
    // Reports trouble with null, since QVERIFY returns without a value and cannot be used in a
    // function that gives one back. The callers turn null into a failure and print the messages.
    if (!collector)
        return nullptr;
    QSignalSpy asked(collector, &VdxFileInfoCollector::playlistChoiceNeeded);
    // The spy is attached after the start, which works because the question comes from the event
    // loop while the tools run. A second question within the wait counts as a failure too.
    if (!asked.wait(TestTimeouts::ms(60000)) || asked.count() != 1)
        return nullptr;
    return collector;
}

void TestMainTab::playlistChoiceThroughThePresenterFakeTool_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("first playlist chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestMainTab::playlistChoiceThroughThePresenterFakeTool()
{
    QFETCH(bool, accept);
    QTemporaryDir folder;
    const QString playlists = blurayDisc(folder);
    QVERIFY(!playlists.isEmpty());
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), blurayScenario(QStringLiteral("00:50:00.00")));
    VERIFY_FAKE_TOOL(ffmpeg);
    TabRig rig;
    VdxFileInfoCollector *collector = askForPlaylists(rig, ffmpeg, playlists);
    QVERIFY2(collector, qPrintable(rig.messages.texts(ERROR | LOG).join('\n')));

    // The playlist dialog went through the presenter and waits, unblocking.
    QCOMPARE(rig.presenter.count(RecordingPresenter::Kind::Dialog), 1);
    QCOMPARE(rig.presenter.requests.last().text, QStringLiteral("MPLSSelector"));
    QCOMPARE(rig.presenter.openDialogs.size(), 1);
    // The guarded pointer turns null when the dialog is deleted, which is how the test sees
    // further down that it is gone.
    QPointer<QDialog> dialog = rig.presenter.openDialogs.first();
    QVERIFY(dialog);
    // While the dialog is open the analysis counts as running: no end is reported, and the
    // collector waits for an answer.
    QVERIFY(rig.tab.isAnalyzingInput());
    QVERIFY(rig.finished.isEmpty());
    QVERIFY(collector->isWaitingForPlaylistChoice());
    const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.first()->text().startsWith("00001.mpls - 01:00:00"), qPrintable(boxes.first()->text()));

    if (accept) {
        // The choice takes two steps, the mark and the confirmation. The second playlist stays
        // unmarked, so exactly one source is expected.
        boxes.first()->setChecked(true);
        dialog->findChild<QPushButton *>("okPushButton")->click();
    } else {
        dialog->findChild<QPushButton *>("cancelPushButton")->click();
    }
    // A cancelled choice ends the analysis without a result, but it ends:
    // finishedAnalyzing comes once either way, and the lock goes.
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not finish");
    // The state of the tab and the deletion of the dialog may lag behind the signal, so both are
    // polled. The counts come afterwards, when a second signal or message would show.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.tab.isAnalyzingInput(), TestTimeouts::ms(60000));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(5000));
    QCOMPARE(rig.finished.count(), 1);
    QCOMPARE(rig.systemCount("disableGui"), 1);
    QCOMPARE(rig.systemCount("enableGui"), 1);
    if (accept) {
        QCOMPARE(rig.tab.inputs().size(), 1);
        ContainerNode *playlist = rig.tab.inputs().first();
        QCOMPARE(playlist->input(), playlists + "/00001.mpls");
        QCOMPARE(playlist->type(), QStringLiteral("Blu-ray"));
        // The playlist is the selected source, and its choices are the model's.
        QCOMPARE(rig.tab.currentContainerNode(), playlist);
        QCOMPARE(rig.containers.last().at(0).value<ContainerNode *>(), playlist);
        QCOMPARE(rig.model.getInt("currentSourceTitle"), 1);
        // The fake disc decides how many audio streams there are, so the model and the box are
        // compared with the node and not with a fixed number.
        QCOMPARE(rig.model.getElements("currentAudioTitle").size(), playlist->audioStreams().size());
        QCOMPARE(rig.widget<QComboBox>("currentAudioComboBox")->count(), playlist->audioStreams().size());
        QCOMPARE(playlist->videoStreams().size(), 1);
        QVERIFY(rig.messages.containing(LOG, "MPLS Selection aborted!").isEmpty());
    } else {
        QVERIFY(rig.tab.inputs().isEmpty());
        // An empty list alone could also mean a failed analysis. The log line proves that the
        // cancelled choice was the reason, and the accepted row must not have it.
        QCOMPARE(rig.messages.containing(LOG, "MPLS Selection aborted!").size(), 1);
    }
}

void TestMainTab::playlistChoiceOfAReplacedCollectorFakeTool()
{
    QTemporaryDir folder;
    const QString playlists = blurayDisc(folder);
    QVERIFY(!playlists.isEmpty());
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), blurayScenario(QStringLiteral("00:50:00.00")));
    VERIFY_FAKE_TOOL(ffmpeg);
    TabRig rig;
    // Guarded, because the collector is to be deleted while the test still holds the pointer.
    QPointer<VdxFileInfoCollector> collector = askForPlaylists(rig, ffmpeg, playlists);
    QVERIFY2(collector, qPrintable(rig.messages.texts(ERROR | LOG).join('\n')));
    QCOMPARE(rig.presenter.openDialogs.size(), 1);
    QPointer<QDialog> dialog = rig.presenter.openDialogs.first();
    QVERIFY(dialog);

    // A new input replaces the collector while the user still chooses; its
    // dialog closes with it and no answer reaches it.
    rig.model.setValue("tools_ffmpeg", mainTabTool("ffmpeg"));
    // The real ffmpeg has to be back before the new input, since the fake plays the Blu-ray
    // scenario and the clip needs a true analysis.
    rig.tab.updateCollectorTools();
    rig.tab.setInput(m_mkv);
    // These waits run the event loop, so the clip's analysis may already end here.
    // waitForAnalysis() copes with that, as it looks at the spy before it waits.
    QTRY_VERIFY_WITH_TIMEOUT(!collector, TestTimeouts::ms(5000));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, TestTimeouts::ms(5000));
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not finish");
    QCOMPARE(rig.finished.count(), 1);
    // The lock was taken for the playlists and is given back after the clip, so the replacement in
    // between must neither release it nor take it again.
    QCOMPARE(rig.systemCount("disableGui"), 1);
    QCOMPARE(rig.systemCount("enableGui"), 1);
    QCOMPARE(rig.tab.inputs().size(), 1);
    QCOMPARE(rig.tab.inputs().first()->input(), m_mkv);
    // A replaced collector is not a user who cancels, so the line written for a cancelled choice
    // must be absent.
    QVERIFY(rig.messages.containing(LOG, "MPLS Selection aborted!").isEmpty());
}

void TestMainTab::playlistDialogClosesWithTheTabFakeTool()
{
    QTemporaryDir folder;
    const QString playlists = blurayDisc(folder);
    QVERIFY(!playlists.isEmpty());
    FakeTool ffmpeg(QStringLiteral("ffmpeg"), blurayScenario(QStringLiteral("00:50:00.00")));
    VERIFY_FAKE_TOOL(ffmpeg);
    // Held by a pointer so that the test can destroy the whole rig in the middle. The disc folder
    // and the fake tool are declared earlier and outlive it.
    auto rig = std::make_unique<TabRig>();
    QPointer<VdxFileInfoCollector> collector = askForPlaylists(*rig, ffmpeg, playlists);
    QVERIFY2(collector, qPrintable(rig->messages.texts(ERROR | LOG).join('\n')));
    QCOMPARE(rig->presenter.openDialogs.size(), 1);
    QPointer<QDialog> dialog = rig->presenter.openDialogs.first();

    // The tab and its collector go while the dialog is open: the dialog
    // closes unanswered and goes too (ASan reports a late answer).
    rig.reset();
    QVERIFY(!collector);
    // Closed but not yet deleted: the object still exists here because its deletion is posted to
    // the event loop, which has not run since the rig went.
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    // Carries out the posted deletions at once. No event loop runs in this test, so without this
    // call the dialog would still be there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!dialog);
}

void TestMainTab::everyButtonShowsAnIconOrItsText_data()
{
    QTest::addColumn<QString>("mode"); // the check box switched on, or none
    QTest::newRow("file input") << QString();
    QTest::newRow("DVD input") << QStringLiteral("dvdInputCheckBox");
    QTest::newRow("Blu-ray input") << QStringLiteral("bluraySupportCheckBox");
}

void TestMainTab::everyButtonShowsAnIconOrItsText()
{
    QFETCH(QString, mode);
    TabRig rig;
    // The icons are set after construction by a call of their own. The mode is switched
    // afterwards, so a button whose look depends on the mode is judged in its final state.
    rig.tab.setIcons();
    if (!mode.isEmpty())
        rig.tab.findChild<QCheckBox *>(mode)->setChecked(true);
    rig.tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&rig.tab, TestTimeouts::ms(5000)));

    // Check boxes and radio buttons are buttons as well and are part of the list. The minimum of
    // ten keeps the loop from passing with few or no buttons found.
    const QList<QAbstractButton *> buttons = rig.tab.findChildren<QAbstractButton *>();
    QVERIFY(buttons.size() >= 10);
    int withImage = 0;
    for (const QAbstractButton *button : buttons) {
        // Asks for the drawn picture at the button's own size, because an icon object can exist
        // while the theme has no image for it.
        const bool image = !button->icon().pixmap(button->iconSize()).isNull();
        withImage += image ? 1 : 0;
        QVERIFY2(image || !button->text().trimmed().isEmpty(), qPrintable(button->objectName()));
    }
    // Buttons the theme has no icon for keep their text.
    QCOMPARE(rig.widget<QPushButton>("encodeEachTitlePushButton")->text(), QStringLiteral("Titles"));
    // The theme the program falls back to is used.
    REQUIRE_ICON_THEME();
    // Comes after the check for the icon theme, as it needs real images. The loop above does not,
    // because there a text is enough.
    QVERIFY(!rig.widget<QPushButton>("inputPushButton")->icon().pixmap(16).isNull());
    QVERIFY(withImage >= 5);
}

// The help of the video choice (its tool tip, shown in the help panel)
// follows the choices the box offers: encoders whose tools are missing, and
// Windows-only ones, are not named.
void TestMainTab::videoHelpNamesTheOfferedChoices_data()
{
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("unnamed");
    // Covers the plural wording, where several encoders "each activate their" tab, and the order
    // of the names, which is that of the choices.
    QTest::newRow("as on Debian") << QStringList{"x264", "Xvid", "VP8/9", "x265", "ProRes", "passthrough", "ignore"}
                                  << "x264, Xvid, VP8/9, x265 and ProRes each activate their encoder tab; passthrough"
                                  << QStringList{"CUDA", "Windows", "DivX265", "Kvazaar"};
    // With one encoder the sentence has to change to the singular, so "each" is among the words
    // that must not appear.
    QTest::newRow("one encoder") << QStringList{"x264", "ignore"}
                                 << "x264 activates its encoder tab; ignore processes no video"
                                 << QStringList{"passthrough", "x265", "each"};
}

void TestMainTab::videoHelpNamesTheOfferedChoices()
{
    QFETCH(QStringList, choices);
    QFETCH(QString, named);
    QFETCH(QStringList, unnamed);
    TabRig rig;
    // Only the list of choices changes here, and the tool tip has to be rewritten as a result. It
    // is read after the change for that reason.
    rig.model.setElements("videoHandling", choices);
    const QString help = rig.widget<QComboBox>("videoHandlingComboBox")->toolTip();
    QVERIFY2(help.contains(named), qPrintable(help));
    for (const QString &word : unnamed)
        QVERIFY2(!help.contains(word), qPrintable(word + QLatin1String(": ") + help));
}

// An input nothing can analyse (random bytes named like a video) still ends
// the analysis with its one finishedAnalyzing(), and the lock is given back.
void TestMainTab::unusableInputEndsTheAnalysisOnce()
{
    TabRig rig;
    QByteArray noise(64 * 1024, '\0');
    // A fixed formula in place of a random source, so each run has the same bytes. The values lie
    // between 0 and 250: the first is 13, the second (7919 + 13) % 251 = 151, the third 38.
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QFile file(rig.temp.filePath(QStringLiteral("noise.mkv")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(noise) == noise.size());
    // Closed before the path is handed over, so that the buffered bytes are in the file when the
    // tools open it.
    file.close();
    rig.tab.setInput(file.fileName());
    QVERIFY2(rig.waitForAnalysis(), "the analysis did not end");
    QVERIFY(rig.lockBalanced());
    QVERIFY(!rig.tab.isAnalyzingInput());
    // Waits for a signal that must not come: wait() gives false when the time runs out without a
    // second finishedAnalyzing().
    QVERIFY(!rig.finished.wait(TestTimeouts::ms(200)));
}

// Makes the application object that the widgets need, then runs the slots. The moc file is
// included afterwards because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestMainTab)
#include "tst_maintab.moc"
