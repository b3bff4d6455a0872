#pragma once

#include "core/messaging/InterfaceLock.h"
#include "gui/MainWindowSettings.h"
#include "jobs/execution/JobRecord.h"

#include <QElapsedTimer>
#include <QHash>
#include <QMap>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class AVStats;
class ContainerNode;
class KeyFrameExtractor;
class MkvFontExtractor;
class ToolTipStopper;
class ChapterModel;
class TagModel;
class TagModelMediator;
class VdxChapterTab;
class VdxTagTab;
class AudioModel;
class AudioModelMediator;
class CalculatorModel;
class MuxingModel;
class MuxingModelMediator;
class MuxingTab;
class RestrictionHandler;
class VdxAudioTab;
class SubtitleExtractor;
class SubtitleMediator;
class SubtitleModel;
class VdxSubtitleTab;
class FilteringModel;
class FilteringMediator;
class InterlacingChecker;
class VdxFilteringTab;
class VdxResizeTab;
class Preview;
class AvisynthPreview;
class VidraxModel;
class GlobalDataModel;
class JobCreator;
class JobGeneration;
class JobListAutosave;
class JobManager;
class JobManagerModel;
class JobMediator;
class MainTabMediator;
class MainTabModel;
class MainWindowModel;
class MessageCentral;
class ModelGuiMediator;
class QDialog;
class QMessageBox;
struct ToolAdditions;
class QTabWidget;
class QTextBrowser;
struct PreJobCheckInputs;
class QScreen;
class QMoveEvent;
class SelectionHelper;
class SendIRCMessage;
class SendSSLMail;
class SimpleModeTab;
class StreamNode;
class VdxJobManagerTab;
class VdxLog;
class VdxTabWidget;
class VdxMainTab;
class x264Model;
class x264Configuration;
class x265Model;
class x265ModelGuiMediator;
class X265Tab;
class KvazaarModel;
class KvazaarMediator;
class KvazaarTab;
class DivX265Model;
class DivX265Mediator;
class DivX265Tab;
class cudaH264Model;
class ProResModel;
class ProResMediator;
class VdxProResTab;
class VP8Model;
class VP8Mediator;
class VdxVP8Tab;
class XvidModel;
class XvidMediator;
class VdxXvidTab;
class VdxMiscTab;
class CudaH264Tab;
class MiscModelMediator;
namespace Ui {
class VdxMainWindow;
}

// The program's main window: main constructs it with the time GUI
// initialisation started, connects closeApplication() to the application's
// quit() and runs the event loop. The start-up of app settles the settings
// folder and the fonts and checks the AviSynth environment, then lets the
// window build its areas (initTabs), loads the models' defaults and the
// autosaved queue and checks the tools (never blocking the event loop); the
// window stays disabled and hidden until the tools are known, then takes
// their versions and the start-up inputs. Start-up and tool management sit
// above gui, so they drive the window instead of living in it.
//
// The window owns the models, the message consumers, the tabs, the job
// creator and the job manager, the notifiers and the tray icon. Its work is
// split by topic: MainWindowAreas.cpp (the areas in their start-up order),
// MainWindowHub.cpp (the input tab and its connections), MainWindowJobs.cpp
// (job creation, queue start, autosave), MainWindowQueueEnd.cpp,
// MainWindowNotices.cpp (mail and IRC), MainWindowState.cpp (lock, progress,
// tray, keys, side bar, closing), MainWindowTools.cpp (tool versions, processor count,
// fonts) and the files named in the blocks below.
class VidraxMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    VidraxMainWindow(QWidget *parent, QTime &startTime);
    ~VidraxMainWindow() override;

    // The window manager's frame around a window of that geometry, as Qt
    // reads it: its margins, or none while it is no frame a window can be
    // placed by (one read while the manager still builds it).
    static std::optional<QMargins> knownFrameMargins(const QRect &geometry, const QRect &frame, const QRect &free);
    // Where a window of that geometry and frame goes so that, frame
    // included, it lies in the free area: centred, or kept where it stands
    // as far as it can; made smaller, down to minimum, where it must.
    static QRect fittedGeometry(const QRect &geometry, const QMargins &margins, const QRect &free,
                                const QSize &minimum, bool centre);

    GlobalDataModel *globalModel() const { return m_globalModel; }
    MainTabModel *mainTabModel() const { return m_mainTabModel; }
    MainTabMediator *mainTabMediator() const { return m_mainTabMediator; }
    MainWindowModel *mainWindowModel() const { return m_mainWindowModel; }
    // The x264 settings, one for the program's life; the tool check records
    // the x264 capabilities in it.
    x264Model *x264SettingsModel() const { return m_x264Model; }
    FilteringModel *filteringModel() const { return m_filteringModel; }
    MessageCentral *messageCentral() const { return m_messageCentral; }
    VdxMainTab *mainTab() const { return m_mainTab; }
    AVStats *statisticsPanel() const { return m_avStats; }
    QTabWidget *tabWidget() const;
    JobCreator *jobCreator() const { return m_jobCreator; }
    JobManager *jobManager() const { return m_jobManager; }
    // The queue kept in the settings folder; made with the job manager.
    JobListAutosave *jobListAutosave() const { return m_jobListAutosave; }
    JobManagerModel *jobManagerModel() const { return m_jobManagerModel; }
    VdxJobManagerTab *jobTab() const { return m_jobTab; }
    SendSSLMail *mailNotifier() const { return m_mailNotifier; }
    SendIRCMessage *ircNotifier() const { return m_ircNotifier; }
    SimpleModeTab *simpleModeTab() const { return m_simpleModeTab; }
    QSystemTrayIcon *trayIcon() const { return m_trayIcon; }
    int enableGuiCount() const { return m_guiLock.holds(); }
    QString productTitle() const { return m_productTitle; }
    // "autosavedJobs.xml" in the settings folder.
    QString autosavePath() const;

    // The start-up values the window reads; before initTabs.
    void setStartUpSettings(const MainWindowSettings &settings);
    const MainWindowSettings &startUpSettings() const { return m_startUpSettings; }

    // After the tool check: the input tab learns the tool versions it needs
    // and analyses the inputs given at start-up.
    void startUpInputs(const QHash<QString, QString> &toolVersions, const QStringList &inputs);
    // The version rules once the tools are known; mplayerHasLibBluray is the
    // tool manager's flag, cleared here when the mplayer is too old for it.
    void applyToolVersions(const QHash<QString, QString> &toolVersions, bool &mplayerHasLibBluray);
    // The same with the whole capability record, which the window keeps.
    void applyToolVersions(const QHash<QString, QString> &toolVersions, ToolAdditions &toolInfos);
    void adjustToX264Version();
    void adjustToMplayerVersion(bool &mplayerHasLibBluray);
    // Without tsMuxeR no disc structure can be written.
    void tsMuxeRCantBeUsed();
    // The number of processors the encoders use, from the program-wide "cpuCount".
    void setCpuCount();
    void setFontSize(int pixelSize);
    // The job manager loads "autosavedJobs.xml" when there is one.
    void loadAutosavedJobs();
    // Another process uses the settings folder: this one writes nothing
    // there (no queue, defaults or window position) until it ends.
    void leaveSettingsFolderAlone();
    // A run without a display: nothing is painted, no input reaches the
    // widgets, and the interface lock's state reaches them once per turn of
    // the event loop.
    void runWithoutDisplay();
    // The program ends while jobs run (ProgramEnd's first step): they are
    // stopped, and the queue written from now on holds them as waiting jobs.
    void stopJobsForClosing();
    // The time the queue end waits before powering off or hibernating (tests shorten it).
    void setQueueEndCountdown(int milliseconds) { m_queueEndCountdownMs = milliseconds; }
    // Mail and IRC checks; true when the notifier was handed its server data.
    bool sendJobMail();
    bool sendJobIrcMessage();
    // A mail or IRC notice is still on its way.
    bool noticesUnderWay() const;
    // The notices not delivered yet, named for a line.
    QString undeliveredNotices() const;
    // Runs then once every notice was delivered or said to be lost, at the
    // latest when the notifiers' time-out has passed.
    void afterNotices(std::function<void()> then);

    // Function keys with and without Shift; tabCount is the number of tabs.
    void handleKeyF3(bool shift, int tabCount);
    void handleKeyF4(bool shift, int tabCount);
    void handleKeyF5(bool shift, int tabCount);
    void handleKeyF6(bool shift, int tabCount);
    void handleKeyF7(bool shift, int tabCount);
    void handleKeyF8(bool shift, int tabCount);
    void handleKeyF9(bool shift, int tabCount);
    void handleKeyF10(bool shift, int tabCount);

public slots:
    // The interface lock: false takes a hold, true gives one back; the tabs
    // are enabled while nothing is held.
    void enableGui(bool enable);
    // Creates the jobs of the current source from the models' present
    // values; the input tab's queueing emits addJobToQueue once per title or
    // chapter and this runs inside that emit. True when jobs were created
    // before it returned (false also while a check still waits for an answer).
    bool checkAndCreateJobs();
    // Starts the waiting jobs; with an empty queue first creates jobs from
    // the current settings.
    void startJobs();
    // Rebuilds the tab pages from MainWindowModel's flags and the
    // simple/advanced choice; areas not created are left out.
    void updateTabView();
    // The tab bar's own style over the style the window has now.
    void followWindowStyle();
    void simpleAdvancedChanged(bool simple);
    // Empty text: the product title and the current source.
    void setTitle();
    void addCurrentSource(QString &status);
    // "<settings folder>/VidraxWindowGeometry" (ini: "geometry", "state");
    // a run without a display leaves the file as it is.
    void saveWindowPosition();
    void restoreWindowPosition();
    void jobFinished(const QString &jobId, const QString &info);
    // Notes a parent's end state for the exit code.
    void jobEnded(const QString &jobId, JobState state);
    void queueFinished();
    void queueFinishedSendInfo();
    // Saves the queue soon, off the GUI thread.
    void saveJobListOnJobFinished();
    // Saves the queue now: the program ends (ProgramEnd's last step).
    void saveJobListAtEnd();
    void startExternal();
    void shutDownTimeOut();
    void hibernateTimeOut();
    void setProgress(int percent, const QString &text);
    void setTitle(const QString &title);
    void trayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void minimizeToTray();
    void fitWindowToContents();
    void setMyWindowFlags();
    void updateToolTipBar(const QString &text);
    void toggleLogWindow();
    // Ends the program (ProgramEnd): the queue is stopped and saved once the
    // tools are gone; the window's own part (finishClosing) follows.
    void closeVidrax();

    // --- MainWindowDefaults.cpp: "<settings folder>/<model>Defaults.xml" ---
    void save(const QString &modelName, bool logInfo);
    void save(const QString &modelName);
    void saveDefaults();
    // 0, or the error code of the first model that failed to load; every
    // other model is loaded all the same.
    int loadDefaults();
    void loadDefaultsAtStart();
    void reload(const QString &modelName);
    // Both delete defaults files and close the window.
    void reset(const QString &modelName);
    void resetDefaults();
    QString videoBaseProfilePath();
    QString extendVideoProfilePath(const QString &codec, const QString &profilePath);
    // A file of the settings folder could not be written (the writer has
    // reported it): the run goes on, and ends with a failure code.
    void noteSettingsWriteFailure(const QString &path);

signals:
    // Ends the program; main connects it to the application's quit().
    void closeApplication();
    // The tools' paths, versions and capabilities are known (from the cache
    // or from probing them).
    void toolsChecked();
    // The queue-end countdown ran out: app powers the system off or
    // hibernates it (the power service lives above gui).
    void shutdownRequested();
    void hibernateRequested();

public:
    // The areas register the mediator of their model here (keyed by the
    // model's object name); the defaults files are kept for these models.
    void registerModelMediator(ModelGuiMediator *mediator);
    QStringList defaultsModelNames();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // The window's exposures (its frame is known then) and the user's first
    // click or key in it.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // --- MainWindowJobs.cpp ---
    void initJobCreatorAndManager();
    QHash<QString, QString> jobToolTable() const;
    // --- MainWindowNotices.cpp ---
    void initMailNotification();
    void initIrcNotification();
    QString effectiveText(const QString &startUpValue, const char *globalField) const;
    int effectivePort(int startUpValue, const char *globalField) const;
    // --- MainWindowView.cpp ---
    // One tab of the view: its page, the flag that turns it on, its title
    // and what the user does to turn it on (its tool tip while it is off).
    struct TabPlace
    {
        QWidget *page;
        QString field;
        QString title;
        QString whenOff;
    };
    QList<TabPlace> tabPlaces();
    // The encoder tab in the encoder's place while video handling chooses
    // none (passthrough, ignore): the one last shown there.
    QWidget *m_encoderPlacePage = nullptr;
    QString windowGeometryFile() const;
    // --- MainWindowState.cpp ---
    bool initTrayIcon();
    void initLogTab();
    void setTaskbarProgress(int percent, const QString &title);
    // Takes a job's progress out of the title: no job runs any more.
    void endJobProgress();
    void selectTab(int index, int tabCount, int needed);
    StreamNode *currentVideoStream() const;
    void updateSelectionInfo();
    void invertGlobalBool(const QString &field);
    // --- MainWindowDefaults.cpp ---
    const QHash<QString, ModelGuiMediator *> &modelMediators();
    VidraxModel *findModel(const QString &modelName) const;
    QString defaultsFile(const QString &modelName) const;
    int loadModelFile(const QString &modelName, const QString &path, bool updateOnMismatch, bool setDefaults);
    // 0, or the model's error code (the model then keeps the values it has).
    int loadDefaultsFor(QObject *object, const QStringList &skipList, const QString &folder);
    void writeDefaultVideoProfile(const QString &name);
    void fillDefaultsChoices();
    static QString videoProfileFolderFor(const QString &modelName);

    std::unique_ptr<Ui::VdxMainWindow> ui;
    QTime &m_startTime;
    MainWindowSettings m_startUpSettings;
    QString m_settingsFolder;
    QString m_version;
    QString m_productTitle;
    QHash<QString, QString> m_toolVersions;
    GlobalDataModel *m_globalModel = nullptr;
    MessageCentral *m_messageCentral = nullptr;
    MainTabModel *m_mainTabModel = nullptr;
    x264Model *m_x264Model = nullptr;
    FilteringModel *m_filteringModel = nullptr;
    VidraxModel *m_audioModel = nullptr;
    VidraxModel *m_subtitleModel = nullptr;
    MainTabMediator *m_mainTabMediator = nullptr;
    MainWindowModel *m_mainWindowModel = nullptr;
    // The area tabs by their flag in MainWindowModel.
    QHash<QString, QWidget *> m_areaTabs;
    QList<QWidget *> m_tabWidgets;
    VdxMainTab *m_mainTab = nullptr;
    AVStats *m_avStats = nullptr;
    VdxLog *m_log = nullptr;
    SelectionHelper *m_selectionHelper = nullptr;
    JobGeneration *m_jobGeneration = nullptr;
    JobCreator *m_jobCreator = nullptr;
    JobManager *m_jobManager = nullptr;
    JobManagerModel *m_jobManagerModel = nullptr;
    JobMediator *m_jobMediator = nullptr;
    VdxJobManagerTab *m_jobTab = nullptr;
    SimpleModeTab *m_simpleModeTab = nullptr;
    bool m_withEmailSupport = false;
    bool m_withIRCSupport = false;
    SendSSLMail *m_mailNotifier = nullptr;
    SendIRCMessage *m_ircNotifier = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QTextBrowser *m_logBrowser = nullptr;
    QDialog *m_logDialog = nullptr;
    bool m_logWindowWasVisible = false;
    InterfaceLock m_guiLock;
    bool m_withoutDisplay = false;
    bool m_lockStateQueued = false;
    // The queue-end countdown (shutdown or hibernate) while it runs.
    QPointer<QTimer> m_queueEndCountdown;
    int m_queueEndCountdownMs = 30000;
    // Parent jobs finished since the queue last ended.
    int m_jobsFinishedSinceQueueEnd = 0;
    // Parent jobs whose last end during this run was a failure, with that state.
    QHash<QString, JobState> m_failedJobs;
    // Model object name -> the mediator that loads and saves that model;
    // null while the model's area has no mediator (the model is then loaded
    // directly).
    QHash<QString, ModelGuiMediator *> m_modelMediators;
    // Times the defaults load.
    QElapsedTimer m_stopwatch;
    // After a reset the closing must not write the deleted files back.
    bool m_defaultsReset = false;
    // Model name -> its defaults file that could not be read at the last load.
    QMap<QString, QString> m_unreadDefaultsFiles;
    // A defaults file could not be read during this run.
    bool m_defaultsNotLoaded = false;
    // The models whose defaults files saveDefaults writes.
    QStringList savedDefaultsModels();
    // The stored values (field name -> value text) the model would write now.
    QHash<QString, QString> storedValuesOf(const QString &modelName) const;
    // The settings as the window first showed them; what the saved files
    // don't hold is compared with these.
    void rememberShownSettings();
    // The areas whose settings differ from those first shown or last saved,
    // as the user knows them.
    QStringList unsavedSettingsAreas();
    // The areas whose changed settings a close would lose.
    QStringList settingsLostOnClose();
    QHash<QString, QHash<QString, QString>> m_shownSettings;
    bool m_shownSettingsTaken = false;
    // The window in the free area of its screen: at every start, the
    // saved place included, and while the window manager places it.
    QScreen *screenToFit() const;
    void fitIntoScreen(bool centre);
    void followFirstPlacement();
    bool m_placing = false;
    int m_placingFits = 0;
    bool m_centreWhenFramed = false;
    // Fields that follow the input (its size, colours, the sizes calculated
    // from it): set while an input is analysed, chosen or queued, they are
    // no setting of the user's.
    QHash<QString, QSet<QString>> m_inputDerivedFields;
    int m_followingInput = 0;
    bool followsInput() const;
    // Files of the settings folder that could not be written during this run.
    QStringList m_settingsWriteFailures;

    // --- mw-profiles: MainWindowToolTips.cpp, MainWindowProfiles.cpp, MainWindowChanges.cpp,
    //     MainWindowSelection.cpp (tool tips, global profiles, cross-area changes, current input) ---
public:
    // The tool-tip filter on every tab of m_tabWidgets except the log tab,
    // and on all their children; the last step of building the areas.
    void initToolTipStopper();
    ToolTipStopper *toolTipStopper() const { return m_toolTipStopper; }
    void applyToolTipSideBar();
    void applyToolTipSettings();
    // Connects changed() of MainWindowModel, MainTabModel, JobManagerModel and
    // GlobalDataModel to handleChanges (replacing the window's older direct
    // reactions to the tab flags and the cut range), the audio mediator's
    // resetAudioTools and adjustAudioModelToGlobal and the input tab's
    // clearQueues. Once, after the areas exist.
    void connectCrossAreaChanges();
    // Connects the input tab's currentContainer/currentVideo/currentAudio/
    // currentSubtitle to the slots below and creates the key-frame extractor.
    // Once, after the input tab exists; before the preview's own slots.
    void connectSelection();
    // 0, the negative code of the first failed load, or -1.
    int loadGlobalIntoMediators(const QString &path);
    void setDetected();
    void sendVideoNull();
    ContainerNode *selectedContainer() const;
    StreamNode *selectedVideoStream() const;
    KeyFrameExtractor *keyFrameExtractor() const { return m_keyFrameExtractor; }
    // Lists the stream's key frames; the result reaches keyFrameGrabberFinished
    // and is kept only while the stream is still the current one.
    void startKeyFrameCollection(StreamNode *stream);
    // Fields no global profile sets: tool paths, "externalCall", the raw
    // command-line additions and secrets.
    static bool isKeptFromProfiles(const VidraxModel *model, const QString &field);
public slots:
    void loadGlobal(const QString &from, bool log);
    void adjustAll();
    void saveGlobal();
    void handleChanges(const VidraxModel *model, const QSet<QString> &changes);
    void resetAudioTools(const QString &input);
    void clearQueues();
    void setCurrentContainer(ContainerNode *infos);
    void setCurrentVideoInput(int video);
    void setCurrentAudioInput(int audio);
    void setCurrentSubtitle(int subtitle);
    void keyFrameGrabberFinished(const QStringList &keyFrames);
signals:
    // saveGlobal's requests to the tool manager (app): push the tool paths
    // into the models, and check every tool's version again.
    void toolsForModelsRequested();
    void toolVersionsCheckRequested();
private:
    void handleVideoHandlingChanges(const VidraxModel *model, const QString &field);
    void handleGlobalChanges(const QSet<QString> &changes);
    void adjustModel(const QString &name);
    void applyGlobalPathsAndFlags();
    QString sanitizedProfileCopy(const QString &path);
    void handVideoStreamToAreas(StreamNode *stream);
    void deriveX264EncodingSettings(StreamNode *stream);
    ToolTipStopper *m_toolTipStopper = nullptr;
    QPointer<ContainerNode> m_selectedContainer;
    QPointer<StreamNode> m_selectedVideoStream;
    KeyFrameExtractor *m_keyFrameExtractor = nullptr;
    // Fonts attached to Matroska inputs, copied into the custom font folder.
    MkvFontExtractor *m_fontExtractor = nullptr;
    // The stream whose key frames are being listed; a result for another
    // (or a deleted) stream is not stored.
    QPointer<StreamNode> m_keyFrameStream;
    // Ends of replaced listings still to come; they change nothing.
    int m_staleKeyFrameEnds = 0;
    // What the filtering model was last told, so that an unchanged stream
    // is not handed over again.
    QPointer<StreamNode> m_filteringInput;
    bool m_filteringInputSet = false;
    // --- end mw-profiles ---
    // --- MainWindowQueueEnd.cpp, MainWindowState.cpp (keys, closing), MainWindowTools.cpp (tool checks) ---
public slots:
    // The queue-end action chosen in the job queue settings; queueFinished
    // calls it once per end of the queue.
    void actionOnQueueFinishedSendInfo();
    // "Known tool versions" and "Additions" as two pop-ups.
    void popupToolVersions();
    // The online version list against the local versions; its texts are
    // shown as plain text.
    void compareWithOnlineToolVersions(const QHash<QString, QString> &online);

public:
    // The tool capability record the tool check fills; the window reads it
    // (it is not owned). Without one every capability counts as absent.
    void setToolInfos(ToolAdditions *toolInfos) { m_toolInfos = toolInfos; }
    // The version table as it is now, and the same after the removals.
    const QHash<QString, QString> &toolVersions() const { return m_toolVersions; }
    // Takes away every choice a missing tool cannot serve (versions table,
    // tool path fields, capability flags); it never adds one back.
    void removeMissingTools();
    void removeIgnoredTools();
    void removeMissingAudioTools();
    void removeMissingAacEncoders();
    void removeMissingVideoEncoders();
    void removeMissingSubtitleAndMuxTools();
    void handleKeyF1(bool shift, int tabCount);
    void handleKeyF2(bool shift, int tabCount);
    void handleKeyF12(bool shift);

signals:
    // The tools are to be checked again (reloaded defaults may name other
    // programs); the start-up's tool check answers it.
    void toolCheckRequested();

private:
    enum class QueueEndCountdown { Shutdown, Hibernate };
    void startQueueEndCountdown(QueueEndCountdown kind);
    void endQueueEndCountdown(QTimer *timer, bool act, QueueEndCountdown kind);
    bool countdownRanOut();
    void askBeforeClosing();
    // The close check's text: what runs and waits now, and unsaved settings.
    QString closeQuestion(const QStringList &unsaved) const;
    // The rest of closeVidrax, once the program's end has come: the settings
    // and the window's place are saved, closeApplication follows.
    void finishClosing();
    bool closeNeedsConfirmation();
    void removeAudioEncoder(const QString &name, const QString &trace);
    // Takes a choice out of the video handling; tool is what it needs.
    void removeVideoHandling(const QString &choice, const QString &trace, const QString &tool = QString());
    // Why an unattended run makes no job: its video handling names an
    // encoder that is not installed. Empty when it doesn't.
    QString m_missingVideoTool;
    // The queue end runs once more after waiting for its notices.
    bool m_noticesAwaited = false;
    bool toolMissingByVersion(const QString &tool) const;
    bool toolMissingByPath(const QString &tool) const;

    ToolAdditions *m_toolInfos = nullptr;
    // The queue-end warning box while the countdown runs.
    QPointer<QMessageBox> m_queueEndBox;
    // The close confirmation while it is open.
    QPointer<QMessageBox> m_closeCheckBox;
    // A queue end was handled and no job has finished since: a second report
    // of the same end (the queue tab and the job manager both report it) is
    // ignored.
    bool m_queueEndHandled = false;
    // Another program holds the settings folder, or the end came before the
    // queue was read: nothing of this run is written there.
    bool m_settingsFolderInUse = false;
    JobListAutosave *m_jobListAutosave = nullptr;

    // --- MainWindowAreas.cpp: the areas, created once in start-up order ---
public:
    // Builds the helpers, every area with its model, mediator and tab, the
    // main tab with its hub, the job side, the simple-mode tab and the tab
    // switching, in the fixed start-up order. Once, after setStartUpSettings.
    void initTabs();
    AudioModel *audioModel() const;
    AudioModelMediator *audioMediator() const { return m_audioMediator; }
    VdxAudioTab *audioTab() const { return m_audioTab; }
    MuxingModel *muxingModel() const { return m_muxingModel; }
    CalculatorModel *calculatorModel() const { return m_calculatorModel; }
    RestrictionHandler *restrictionHandler() const { return m_restrictionHandler; }
    // The tabs in the order they were created (each once).
    const QList<QWidget *> &toolTipWidgets() const { return m_tabWidgets; }

signals:
    // Job creation runs (true) or has ended (false); the watch folder waits meanwhile.
    void creatingJobs(bool busy);
    // The inputs that just got jobs.
    void jobsCreatedFor(const QStringList &inputs);

private:
    using AreaStep = void (VidraxMainWindow::*)();
    void initHelpers();
    void initX264Area();
    void initResizeArea();
    void initSubtitleArea();
    void initAudioArea();
    void initJobsArea();
    void initCalculator();
    void initMuxingArea();
    void initSimpleModeTab();
    void initRestrictionHandler();
    void initTabSwitching();
    void areaTabSteps(QWidget *tab, const QString &flag);
    // --- MainWindowChapterArea.cpp: the chapter and tag areas ---
    void initTagArea();
    void initChapterArea();
    void connectChapterAreaToMainTab();
    void handVideoStreamToChapterArea(StreamNode *stream);
    void clearTagArea();
    // The tagging list a job gets, with the container entry added when asked for.
    QString taggingListForJobs();
    VdxTagTab *m_tagTab = nullptr;
    TagModel *m_tagModel = nullptr;
    TagModelMediator *m_tagMediator = nullptr;
    VdxChapterTab *m_chapterTab = nullptr;
    ChapterModel *m_chapterModel = nullptr;
    AudioModelMediator *m_audioMediator = nullptr;
    VdxAudioTab *m_audioTab = nullptr;
    MuxingModel *m_muxingModel = nullptr;
    MuxingModelMediator *m_muxingMediator = nullptr;
    MuxingTab *m_muxingTab = nullptr;
    CalculatorModel *m_calculatorModel = nullptr;
    RestrictionHandler *m_restrictionHandler = nullptr;

    // --- MainWindowConfigArea.cpp: the configuration area ---
public:
    VdxMiscTab *miscTab() const { return m_miscTab; }
    MiscModelMediator *miscMediator() const { return m_miscMediator; }

public slots:
    // A profile combination to apply: the video handling (or, for "dummy",
    // the handling named by profileName), the encoder's profile and the
    // audio handling and profile.
    void setAVProfiles(const QString &videoEncoder, const QString &profileName, const QString &aProfileName);

private:
    void initConfigArea();
    VdxMiscTab *m_miscTab = nullptr;
    MiscModelMediator *m_miscMediator = nullptr;
    CudaH264Tab *m_cudaH264Tab = nullptr;

    // --- MainWindowFilterArea.cpp: the filtering area ---
public:
    FilteringMediator *filteringMediator() const { return m_filteringMediator; }
    VdxFilteringTab *filteringTab() const { return m_filteringTab; }
    InterlacingChecker *interlacingChecker() const { return m_interlacingChecker; }

private:
    // The filtering tab (and, with AviSynth, its filter widget) on the one
    // mediator of the filtering model, and the interlacing check it runs.
    void initFilterArea();
    // What needs the input tab: its lock display of a running check.
    void connectFilterAreaToMainTab();
    FilteringMediator *m_filteringMediator = nullptr;
    VdxFilteringTab *m_filteringTab = nullptr;
    InterlacingChecker *m_interlacingChecker = nullptr;

    // --- MainWindowResizeArea.cpp: the crop and resize tab ---
public:
    VdxResizeTab *resizeTab() const { return m_resizeTab; }

private:
    // The tab itself, in its place among the tabs.
    void initResizeTab();
    // What needs the filtering mediator and the input tab: binding, icons,
    // the lock display of a running crop detection.
    void connectResizeArea();
    void connectResizeAreaToMainTab();
    VdxResizeTab *m_resizeTab = nullptr;
    // --- MainWindowPreviewArea.cpp: the source preview and the script preview ---
public:
    Preview *preview() const { return m_preview; }
    AvisynthPreview *avisynthPreview() const { return m_avisynthPreview; }

private:
    // Made after the tabs whose preview buttons it serves; the chapter area
    // connects Preview::chapterPoints to its tab.
    void initPreviewArea();
    Preview *m_preview = nullptr;
    AvisynthPreview *m_avisynthPreview = nullptr;
    // --- MainWindowSubtitleArea.cpp: the subtitle area ---
public:
    SubtitleModel *subtitleSettingsModel() const;
    SubtitleMediator *subtitleMediator() const { return m_subtitleMediator; }
    VdxSubtitleTab *subtitleTab() const { return m_subtitleTab; }

private:
    // What needs the input tab and the selection helper: the queue's
    // followers, the input tab's extractions and the tab's own extractor.
    void connectSubtitleAreaToMainTab();
    void passToolsToSubtitleExtractor();
    SubtitleMediator *m_subtitleMediator = nullptr;
    VdxSubtitleTab *m_subtitleTab = nullptr;
    SubtitleExtractor *m_subtitleExtractor = nullptr;

    // --- MainWindowHub.cpp: the main tab and its connections ---
private:
    void initMainTab();

    // --- MainWindowJobs.cpp: job creation and queue start ---
public:
    // The automatic-add mode of the command line: empty, "add" or "addStart".
    void setAutoAddMode(const QString &mode) { m_autoAddMode = mode; }
    QString autoAddMode() const { return m_autoAddMode; }

public slots:
    // After every input analysis: "add" creates jobs, "addStart" creates and
    // starts them, no mode extracts a Matroska input's fonts when wanted.
    void analyseFinished();

public:
    // 0, or 1 when an automatic add was refused during this run or a job
    // that ended during it ended in a failure (its last end counts).
    int exitCode() const;

private:
    // Runs the pre-job checks and creates the jobs; then() gets the outcome
    // once the checks have answered (at once, or after their one question).
    void createJobsWhenChecked(std::function<void(bool created)> then);
    bool generateJobs(const QString &input, const QString &output, const QString &videoHandling);
    // Before a job is queued onto a file that exists or another queued job's
    // output: the user chooses to write over it or to take a new name; done
    // gets false when nothing is to be queued.
    void confirmOutputs(const QString &output, std::function<void(bool go)> done);
    // After an automatic add, created or refused, the queue goes on.
    void continueQueueAfterAutoAdd(bool created);
    // The queue of an unattended run starts once the saved list is in: a
    // list still coming in is not an empty queue, whose end would close
    // the run before the saved jobs ran.
    void startUnattendedQueue();

    // --- MainWindowQueueNotices.cpp: what "Add to Queue" says beside itself ---
    // What the window itself sees standing in a request's way, in its own
    // words (what to do, and where); the checks add theirs.
    QStringList queueRefusals() const;
    // What the checks read of the window and its models.
    PreJobCheckInputs preJobCheckInputs() const;
    // Beside the "Add to Queue" buttons and in the log; empty hides it.
    void showQueueNotice(const QString &text, bool problem);
    // The same for a lead line and its items, each logged as its own line.
    void showQueueItems(const QString &lead, const QStringList &items, bool problem);
    // A refused request: all its reasons together, each logged once, or a
    // pointer to the log.
    void refuseQueueing(const QStringList &reasons);
    // What is shown is looked at again when a setting changes or the output
    // name is typed: refusals and notices whose cause is gone leave, and
    // what the user must do before "Add to Queue" comes.
    void watchShownRefusals();
    void recheckShownRefusals();
    QStringList m_shownRefusals;
    QStringList m_shownNotices;
    // What the queue notice says the jobs just queued leave out; it goes
    // once a job has ended.
    QStringList m_leftOutShown;
    QTimer m_refusalRecheck;
    // The output name as it is being typed, until the field takes it.
    QString m_typedOutput;
    bool m_outputBeingTyped = false;
    // The refusals that hold now, with the output as typed.
    QStringList refusalsNow() const;
    // After jobs were made: each input with sound whose job takes none of
    // it, and each with subtitles whose job takes none of them, is told so,
    // for every job.
    void noticeWhatJobsLeaveOut();
    // The names the queued jobs hold, handed to the name generation (after
    // an Add, and once after jobs were removed).
    void refreshHeldNames();
    bool m_heldNamesRefreshDue = false;
    QStringList leftOutNotices() const;
    QString missingAudioNotice(const QList<ContainerNode *> &inputs) const;
    // queued: said of the job just made; else of the job "Add to Queue"
    // would make now, while "Subtitle" is ticked.
    QString missingSubtitleNotice(const QList<ContainerNode *> &inputs, bool queued = true) const;
    // Before "Add to Queue": what the next job would leave out of what the
    // Main tab shows ticked, and what to do for it.
    QStringList pendingNotices() const;
    QList<ContainerNode *> noticeInputs() const;
    // Whether the encoder keeps an HDR source's picture as HDR or it is
    // tone-mapped to SDR; empty for SDR sources and passthrough.
    QString hdrNotice() const;
    // The audio queue holds something the container's job takes.
    bool jobTakesAudioOf(const ContainerNode *container) const;
    bool jobTakesSubtitlesOf(const ContainerNode *container) const;
    bool jobTakesEntriesOf(const QStringList &entries, const ContainerNode *container,
                           bool (*belongs)(const QString &, const QString &)) const;
    // The containers that get a job each when the current input is queued:
    // every analysed input of a list of files, none for a disc's titles.
    QList<ContainerNode *> jobInputContainers() const;
    void extractFontsAndAttachments();

    // --- MainWindowUnattended.cpp: the inputs of an unattended run, one by one ---
    // With "addStart" and several media files, each input is analysed on its
    // own and its jobs start as soon as they are made, while the next input
    // is analysed beside them; false when the inputs go to the input tab
    // together (one file, folders, discs, playlists, a name given twice).
    bool startUnattendedInputs(const QStringList &inputs);
    void analyseNextUnattendedInput();
    // An input of the run is still to be analysed or in the making: the
    // queue's end is not the run's end yet.
    bool unattendedInputsPending() const { return m_unattendedBusy || !m_unattendedInputs.isEmpty(); }
    QStringList m_unattendedInputs;
    bool m_unattendedBusy = false;
    bool m_unattendedAnalysed = false; // the current input's analysis has reported
    QString m_autoAddMode;
    // An automatic add was refused: an otherwise empty queue still ends the
    // program when the queue-end action closes it, with a failure code.
    bool m_autoAddRefused = false;
    // An unattended queue's start waiting for the saved list's end.
    QMetaObject::Connection m_queueStartAfterLoad;
    // The font families installed on the system (the subtitle checks read them).
    QStringList m_installedFonts;
    // Set by job generation while it runs.
    bool m_jobGenerationRunning = false;
    // --- end of MainWindowJobs.cpp ---

    // --- MainWindowEncoderAreas.cpp: the video encoder areas besides x264 ---
public:
    cudaH264Model *cudaH264SettingsModel() const { return m_cudaH264Model; }
    DivX265Model *divX265SettingsModel() const { return m_divX265Model; }
    x265Model *x265SettingsModel() const { return m_x265Model; }
    XvidModel *xvidSettingsModel() const { return m_xvidModel; }
    VP8Model *vp8SettingsModel() const { return m_vp8Model; }
    ProResModel *proResSettingsModel() const { return m_proResModel; }
    KvazaarModel *kvazaarSettingsModel() const { return m_kvazaarModel; }
    // The mediator that loads and saves a model's defaults; null while the
    // model is loaded directly (or unknown).
    ModelGuiMediator *registeredMediator(const QString &modelName) const { return m_modelMediators.value(modelName); }

private:
    void initCudaH264Area();
    void initDivX265Area();
    void initX265Area();
    void initXvidArea();
    void initVP8Area();
    void initProResArea();
    void initKvazaarArea();
    // The calculator serves x265, Xvid, VP8/9 and CUDA H.264 besides x264;
    // once the calculator exists.
    void linkEncodersToCalculator();
    // CUDA H.264 follows the input settings; once the input model exists.
    void linkEncodersToMainTab();
    // What the tool check found about vpxenc (VP9) and ffmpeg (old ProRes
    // encoder names); after every full tool check.
    void applyEncoderToolFacts();
    // The tab's common steps: the tab list, the tab-view flag, the mediator
    // registered for the defaults, init and icons.
    void bindEncoderTab(VdxTabWidget *tab, const QString &flag, ModelGuiMediator *mediator);
    // Saves on resave, follows the program settings and the filtering output.
    void followOutputFacts(VidraxModel *model);
    cudaH264Model *m_cudaH264Model = nullptr;
    DivX265Model *m_divX265Model = nullptr;
    DivX265Tab *m_divX265Tab = nullptr;
    x265Model *m_x265Model = nullptr;
    X265Tab *m_x265Tab = nullptr;
    XvidModel *m_xvidModel = nullptr;
    VdxXvidTab *m_xvidTab = nullptr;
    VP8Model *m_vp8Model = nullptr;
    VdxVP8Tab *m_vp8Tab = nullptr;
    ProResModel *m_proResModel = nullptr;
    VdxProResTab *m_proResTab = nullptr;
    KvazaarModel *m_kvazaarModel = nullptr;
    KvazaarTab *m_kvazaarTab = nullptr;
    // --- end of MainWindowEncoderAreas.cpp ---
    // --- MainWindowX264Area.cpp: the x264 area ---
    x264Configuration *m_x264Tab = nullptr;
};
