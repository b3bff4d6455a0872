#pragma once

#include "core/gui/VdxTabWidget.h"
#include "core/messaging/MessageCentral.h"
#include "core/subtitles/SubtitleExtraction.h"
#include "input/analysers/Analyser.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTime>

#include <memory>

class InputStatisticsView;
class ContainerNode;
class DataNode;
class DVDTitleSelector;
class FfmpegAnalyser;
class MainTabMediator;
class QAction;
class QLineEdit;
class QMenu;
class SelectionHelper;
class StreamNode;
class VdxInfoCollector;
class VidraxModel;

namespace Ui {
class VdxMainTabClass;
}

// The input tab: where inputs enter. It filters and expands what the user
// gives it, builds and configures the information collector, locks the
// interface while the analysis runs, turns the result into containers,
// walks the analysed sources with the automatic per-source routines and
// lets the user pick source, streams, chapters, cut range and output.
//
// It reads and writes MainTabModel only through its mediator (init). The
// interface lock it takes ("disableGui") is released exactly once
// ("enableGui") on every way an analysis ends, however often the lock was
// asked for in between.
//
// Set-up by the main window: construct, init(mediator), setIcons,
// applyGlobalSettings (and connect GlobalDataModel::changed to update),
// updateCollectorTools; then inputs arrive through setInputs, a list in which
// every entry is one path whatever it holds (setInput takes the " :*: "-joined
// text of the drop area and the watch folder). The
// automatic routines wait for the areas that report through
// autoAudioRoutinesFinished, interlaceChecking, autocropChecking and
// setCollectingKeyFrames; with nothing connected to startAudioAutoRoutines
// the audio routines count as done at once.
class VdxMainTab : public VdxTabWidget, public Logger
{
    Q_OBJECT
    // Hands the tab analysis trees of its own in place of the collector's.
    friend class TestMainTabRoutines;

public:
    VdxMainTab(QWidget *parent, InputStatisticsView *stats);
    ~VdxMainTab() override;

    // --- VdxTabWidget ---
    void setupUi() override;
    void init(ModelGuiMediator *mediator) override;
    void setIcons() override;
    void retranslateUi();

    // --- Logger ---
    void connectMessageSource(QObject *source) override;

    // --- set-up by the main window ---
    void applyGlobalSettings(VidraxModel *global);
    void setTsMuxeRCantBeUsed(bool cantBeUsed);
    void setMkvVersion(const QString &version) { m_mkvVersion = version; }
    void setTsMuxeRVersion(const QString &version) { m_tsMuxeRVersion = version; }
    void setSelectionHelper(SelectionHelper *helper) { m_selectionHelper = helper; }
    // The subtitle area's extractor, installed by the main window; without
    // it subtitle extraction is refused with a message.
    void setSubtitleExtractorFactory(SubtitleExtractionFactory factory) { m_subtitleExtractorFactory = std::move(factory); }
    // The extractor of the run the subtitle buttons started, or null; the
    // main window uses it to abort a running extraction.
    SubtitleExtraction *subtitleExtractor() const { return m_subtitleExtractor; }
    void applyDvdTitleMinimumLength(const VidraxModel *model);
    void hideDonateButton();
    void clearLog();
    void setCollectingKeyFrames(bool collecting);

    // --- state for the main window and job creation ---
    bool isAnalyzingInput() const { return m_analyzingInput; }
    bool isExtractingSubtitles() const { return m_subtitleExtracting; }
    // Keys (source input, "_", stream index) of the subtitle streams
    // extracted for the current input.
    QStringList extractedItems() const { return m_extractedItems; }
    // Why subtitle streams of the current input that were to go into its job
    // could not be extracted; empty when none failed. A job without them
    // would lack what was asked for.
    QString subtitleExtractionRefusal() const { return m_subtitleFailures.join(QLatin1Char(' ')); }
    QStringList inputAttachments() const;
    // Why the inputs can't be queued, naming them: a name that holds the
    // separator the input list is joined with would be split apart on its
    // way to the jobs. Empty when they can.
    QString inputNameRefusal() const;
    bool hasOutputFolder() const;
    const QList<ContainerNode *> &inputs() const { return m_inputs; }
    ContainerNode *currentContainerNode() const { return m_currentContainer; }
    VdxInfoCollector *infoCollector() const { return m_vdxInfoCollector; }

    // --- collector set-up ---
    void updateInfoCollector();
    void setFileCollectorTools();
    void setDvdCollectorTools();
    void setMplsRestrictions();

    // --- helpers of the automatic routines and the extraction flows ---
    bool autoRoutinesPending();
    bool chooseDvdTitle(DataNode *infos);
    bool convertDataNodeToContainer(DataNode *infos);
    void dropUnanalysedInputs();
    void handleMissingContainer();
    void activateControls(bool active);
    void enableAudioSelection(bool active);
    void selectAudioByLanguage(const QString &language);
    void selectSubtitleByLanguage(const QString &language);
    void addExternalSubtitles(const QString &input);
    QString extractAllSubtitlesGetOutput();
    // sourceIndex: the source whose entry of "output" is used; -1 for the
    // selected one.
    void setSubtitleOutput(const QString &source, const QString &type, int sourceIndex = -1);
    QString subtitleOutput() const { return m_subtitleOutput; }
    QString inputOfSource(bool dvd, int index);
    QString currentSourceInput() const;
    QString inputFileFilter() const;
    void addExtractedSubtitleToQueue(const QString &path, bool embed);
    void currentVideoChapterCount(int &videoCount, int &chapterCount);
    void enableChapterControls(bool active, int chapterCount, bool blurayInput);
    void updateSourceTitleControls(bool active, bool blurayInput);
    void enableSubtitleControls(bool active, int videoCount);
    void updatePreviewButtonIcon();

    // --- Blu-ray playlist folder ---
    QString selectPlaylistFolder();
    bool toPlaylistFolder(QString &path);
    void grabUsableMplsFiles(const QString &playlistFolder);
    // The collector's playlist choice: the playlist dialog through the
    // presenter, without waiting for it; the answer goes back to the
    // collector that asked, while it still exists.
    void choosePlaylists(int request, const QStringList &options);

    // Beside "Add to Queue": why a request was refused (problem) or what the
    // queued job will lack, in the window's words; an empty text hides it.
    void showQueueNotice(const QString &text, bool problem);
    // A lead line and its items (the reasons of a refusal), see showNotice.
    void showQueueNotice(const QString &lead, const QStringList &items, bool problem);
    // Where the input dialog opens when there is no input: the folder of the
    // input last chosen; the window keeps it across a restart.
    QString lastInputFolder() const;
    // Removes the subtitles extracted for the queue that no queued job took.
    void discardUntakenExtractions();
    void setLastInputFolder(const QString &folder);
    // The notice shown; empty when none is.
    QString queueNotice() const;
    // An output field's typed text once typing ends: a bare name goes into
    // the output folder (the model's "defaultOutputDir", else the fallback).
    // The simple-mode tab's field takes typed text so too; connected before
    // the field's binding, which then reads the placed name.
    static void placeTypedOutput(QLineEdit *edit, const ModelGuiMediator *mediator, const QString &fallbackFolder);
    // The progress bar at rest: a job stopped or failed sends no last value.
    void endProgress() { setProgress(0, QString()); }

public slots:
    void setInputs(const QStringList &inputs, bool subdirectories = true);
    void setInput(const QString &input, bool subdirectories);
    void setInput(const QString &input);
    void update(const VidraxModel *model, const QSet<QString> &changes);
    void updateCollectorTools();
    void refreshAVCombos(const QStringList &combos);
    void autoAudioRoutinesFinished();
    void interlaceChecking(bool running);
    void autocropChecking(bool running);
    void separateAudioGetsAnalysed(bool analyzing);
    void usableMplsFiles(const QStringList &mplsFiles);
    void on_addToQueuePushButton_clicked();
    void on_extractSubtitlePushButton_clicked();
    void on_extractAndAddSubtitlePushButton_clicked();
    void on_dvdInputCheckBox_toggled(bool checked);
    void on_bluraySupportCheckBox_toggled(bool value);
    void on_inputPushButton_clicked();
    void on_outputPushButton_clicked();
    void selectSubtitle(int index);
    void selectVideostream(int video);
    void selectAudiostream(const QString &audio);
    void extractingSubtitleStart();
    void extractingSubtitleEnd(const QString &outputName, bool embed);
    void extractingSubtitleEnd(const QString &outputName);
    void analyserFinished(DataNode *infos);
    void inputAnalysisIsfinished();
    void appendToLog(const QString &message);
    bool cleanUpInput(const QStringList &inputs);
    bool collectContentInSubDirectories(const QStringList &inputs);

protected slots:
    void on_currentTitleSpinBox_valueChanged(int title);
    void on_currentVideoSpinBox_valueChanged(int value);
    void on_currentAudioComboBox_currentIndexChanged(const QString &text);
    void on_currentSubtitleComboBox_currentIndexChanged(const QString &text);
    void on_previewPushButton_clicked();
    void on_fromChapterSpinBox_valueChanged(int value);
    void on_toChapterSpinBox_valueChanged(int value);
    void on_showSubtitlesCheckBox_toggled(bool checked);
    void on_encodeEachChapterPushButton_clicked();
    void on_encodeEachTitlePushButton_clicked();
    void on_startTimeEdit_timeChanged(const QTime &time);
    void on_endTimeEdit_timeChanged(const QTime &time);
    void on_endTimeEdit2_timeChanged(const QTime &time);
    void on_restrictCheckBox_toggled(bool value);
    void extractingSubtitleAborted();
    void on_startQueuePushButton_clicked();
    void on_applyAvPushButton_clicked();
    void on_donatePushButton_clicked();
    void finishedExtractingSubtitleForTitle(const QString &output, bool embed);
    void finishedExtractingSubtitleForTitle(const QString &output);
    void extractingSubtitleEnd(const QStringList &outputNames);
    void setInputButtonImage();
    void ffmpegFinished();
    void logAction(QAction *action);
    void showLogContextMenu(const QPoint &point);
    void setDragAndDropInput(const QString &input);
    void adjustAngleStack(int pos);
    void setProgress(int percent, const QString &text);

signals:
    void currentContainer(ContainerNode *container);
    void currentAudio(int index);
    void currentVideo(int index);
    void currentSubtitle(int index);
    void showPreview(QList<bool> flags);
    void showSubtitles(bool enabled);
    void addJobToQueue();
    void currentInputs(QList<ContainerNode *> *inputs);
    void addToSubtitleQueue(QString subtitle, bool embed);
    // After addToSubtitleQueue: the name the input gives the subtitle
    // stream taken out into that file.
    void subtitleTrackNamed(QString subtitle, QString name);
    void extractingSubtitleFrom(QString input);
    void restrictTo(QString name);
    void startQueue();
    void applyAvCombo(QString name);
    void clearQueues();
    void startAudioAutoRoutines();
    void finishedAnalyzing();
    // The output field's text while it is being typed, before the field
    // hands it to the model.
    void outputEdited(const QString &text);

private:
    void showInputsAsList(const QString &text);
    void showOutputsAsList(const QString &text);
    void showAsList(QLineEdit *field, const QString &text, const QString &toolTip, const QString &summary);
    static int listLength(const QString &text);
    // --- the road of an input ---
    void collectDirectoryContent(const QStringList &inputs, int index, bool &found, QStringList &collected);
    void resetAutoRoutineState();
    void onInputFileTimeCodeGrabber(const QStringList &inputs);
    // The dialog of each input mode; none (empty) when it was cancelled or
    // its choice refused. Nothing of the current input changes here.
    QStringList chooseInputFiles(const QString &oldInput);
    QStringList chooseDvdFolder(const QString &oldInput);
    QStringList choosePlaylistFolder();
    // The chosen input handed to the analysis, after the old one was let go.
    void onInputFile(const QStringList &selection);
    void onDvdInputFolder(const QString &folder);
    void onBlurayInputFolder(const QString &folder);
    void resetInputState();
    // The chapter range's times, or nothing while they are unknown.
    void showSelectionRange();
    // The output field's typed text, a bare name placed in the output folder.
    void placeTypedOutput();
    QString dialogStartFolder(const QString &oldInput) const;
    // Builds a fresh collector of the current kind, configured from the model.
    void rebuildCollector();
    void createFileInfoCollector();
    void createDvdInfoCollector();
    void startCollector(const QStringList &inputs);
    // Sends a DVD-Video among the inputs (disc folder, VIDEO_TS or
    // VIDEO_TS.IFO) on the DVD road as its VIDEO_TS folder, switching DVD
    // input on; other inputs beside it are left out, with a log line.
    bool openAsDvd(const QStringList &inputs);

    // --- the interface lock: taken once, released once ---
    // The lock spans one analysis of the inputs (listed by name): its
    // errors are gathered and shown together when the lock is released.
    void lockGui(const QString &trace, const QStringList &inputs);
    void unlockGui();
    // Ends an analysis that produced nothing to walk.
    void endAnalysisWithoutResult();

    // --- the walk through the analysed sources ---
    void handleAnalyzerOutput(DataNode *infos);
    void startInputAutoRoutines(bool empty);
    void selectContainer(int index);
    void selectContainerStreams(bool isNew, bool discInput);
    void selectStreamsOfContainer(bool hasVideo, int videoCount, bool isNew);
    void selectSubtitlesAndChapters(bool isNew, const QString &videoInput);
    void selectSubtitleAutoRoutines(bool isNew);
    void selectContainerDone();
    void autoHandling(bool discInput);
    void startAutoRoutines();
    void nextContainerAutoRoutines();
    void continueAutoRoutines();
    void finishAutoRoutines();
    void finishDiscAutoRoutines();
    bool routinesRunning() const;
    void chapterSelectionChanged();
    void registerUiElements();

    // The sources of the previous input go: the areas hear of it through
    // currentContainer(nullptr) first, then the containers are deleted.
    void releaseInputs();
    void stopSubtitleRuns();
    // A pending step of the walk belongs to the walk it was scheduled in.
    void scheduleContainerSelection(int index);

    // --- subtitle extraction of the tab ---
    void setSubtitleExtracting(bool value);
    void giveUpSubtitleExtraction(int number);
    void extractAllSubs(bool add);
    void extractSubtitle(int index, bool add, bool embed);
    void startSubtitleExtraction(StreamNode *stream, bool dvd, bool add, bool embed, int index);
    void extractAllSubtitles(bool matroska);
    void extractAllSubsNoSpecial(const QString &input);
    QStringList validLanguages() const;
    bool lookingForSubtitlesByLanguage(const QList<StreamNode *> &streams, int &start, const QString &limit) const;
    int getFirstSubtitle(int start) const;
    int extractingSubtitleNextIndex(int index, const QString &input) const;
    void extractingSubtitleEndCheckNext(const QString &input, int index);
    void extractionSubtitleNotFinished(int index);
    SubtitleExtraction *initSubtitleExtractor();
    SubtitleExtraction *initSubtitleExtractor2(int titleIndex, int subtitleIndex);
    SubtitleExtraction *createSubtitleExtractor();
    void releaseExtractor(QPointer<SubtitleExtraction> &extractor);
    bool extractingForJob() const;
    void setIntermediateFolder(SubtitleExtraction *extractor, bool forJob) const;
    void noteSubtitleFailure(const QString &failure);
    void lockForExtraction(const QString &trace);
    void unlockAfterExtraction(const QString &trace);
    static QString extractedItemKey(const QString &input, int index);

    // --- each title with its subtitles ---
    void extractNextSubtitle(int subIndex, int titleIndex);
    void extractSubtitleForTitle(int titleIndex, int subIndex, StreamNode *stream);
    void endTitleSubtitleSequence();
    void encodeAllTitles();

    // --- the statistics panel and what follows from it in the model ---
    void resetStatistics();
    void showVideoStatistics(int index);
    void createLogMenu();

    Ui::VdxMainTabClass *ui = nullptr;
    MainTabMediator *m_mainMediator = nullptr;
    InputStatisticsView *m_avStats = nullptr;

    QString m_defaultInputPath;
    // The folder of the input the user last chose in a dialog.
    QString m_lastInputFolder;
    QStringList m_queueExtractions;
    void noteOpenedInput(const QString &path);
    QString m_defaultOutputPath;
    QList<ContainerNode *> m_inputs;
    ContainerNode *m_currentContainer = nullptr;
    std::unique_ptr<DVDTitleSelector> m_dvdTitleSelector;
    VdxInfoCollector *m_vdxInfoCollector = nullptr;
    FfmpegAnalyser *m_mplsAnalyser = nullptr;
    QMenu *m_logMenu = nullptr;
    SelectionHelper *m_selectionHelper = nullptr;
    AnalysisCache m_analysisCache;

    QString m_mkvVersion;
    QString m_tsMuxeRVersion;
    bool m_tsMuxeRCantBeUsed = false;
    bool m_preferOriginalAspectRatio = true;
    bool m_preferOriginalFrameRate = false;
    bool m_preferOriginalResolution = true;
    bool m_ignoreAudioOnNoSound = true;
    bool m_donateButtonRemoved = false;
    bool m_extractAddSubtitle = false;

    SubtitleExtractionFactory m_subtitleExtractorFactory;
    QPointer<SubtitleExtraction> m_subtitleExtractor;
    QPointer<SubtitleExtraction> m_titleSubtitleExtractor;
    bool m_extractAllNoSpecial = false;
    bool m_extractionLocked = false;
    bool m_titleSequenceRunning = false;
    quint64 m_titleSequence = 0;
    QStringList m_extractedItems;
    QStringList m_subtitleFailures;

    QList<int> m_didAutoRoutinesForContainer;
    quint64 m_walkGeneration = 0;
    int m_scheduledSource = -1;
    int m_currentAutoRoutineSource = 0;
    int m_autoHandlingStep = 0;
    int m_audioRoutineCheck = 0;
    int m_subtitleStreamCount = 0;
    int m_dvdTitle = 1;
    bool m_analyzingInput = false;
    bool m_interlaceChecking = false;
    bool m_autoCropChecking = false;
    bool m_subtitleExtracting = false;
    bool m_collectingKeyFrames = false;
    bool m_separateAudioAnalyzing = false;
    QString m_subtitleOutput;

    bool m_guiLocked = false;
    bool m_collectorRebuildPending = false;
    // The input field's own tip, and whether it is being given a list.
    QString m_inputToolTip;
    QString m_outputToolTip;
    Qt::FocusPolicy m_outputFocus = Qt::StrongFocus;
    bool m_showingList = false;
};
