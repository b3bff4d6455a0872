#pragma once

#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/model/VidraxModel.h"
#include "core/process/ToolProcess.h"
#include "filtering/preview/PreviewDialog.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class AvisynthFileGenerator;
class QTemporaryDir;
class QVBoxLayout;
class QWidget;
class VdxSlider;

// The source preview: the current input plays in mplayer (slave mode),
// embedded in a PreviewDialog. A run is a single view, a dual view (filtered
// and original side by side, or the two halves of a split view), a view of
// the generated AviSynth script, or audio only; a crop view moves the crop
// edges with keys, a chapter view sets chapter marks that mplayer writes to
// an EDL file, handed on with chapterPoints() when the run ends.
//
// mplayer is started as program plus arguments (the command text is built
// through the command-text module and split by it). Temporary files (the
// script, the EDL marks) live in a private folder of the run.
class Preview : public QObject
{
    Q_OBJECT
public:
    explicit Preview(QObject *parent = nullptr);
    ~Preview() override;

    void setGlobalDataModel(VidraxModel *model) { m_globalDataModel = model; }
    void setFilteringModel(VidraxModel *model) { m_filteringModel = model; }
    void setSubtitleModel(VidraxModel *model) { m_subtitleModel = model; }
    void setAudioModel(VidraxModel *model) { m_audioModel = model; }
    void setAvisynthFileGenerator(AvisynthFileGenerator *generator);
    // The "-vo" value from the start-up settings (a driver or driver list).
    void setVideoOutput(const QString &videoOutput) { m_videoOutput = videoOutput.trimmed(); }
    // The "-ao" value; empty means the platform's choice.
    void setAudioOutput(const QString &audioOutput) { m_audioOutput = audioOutput.trimmed(); }

    // One mplayer command text for the current settings and input, with the
    // placeholder "WIDGET_ID" for the window it plays in; empty (after a
    // message) when nothing can be played or a value cannot be carried.
    QString buildPreviewCommand(int videoIndex, int subtitleId, bool dualFlag, const QString &extraFilter);

    // The steps of a request up to its player commands (first, second):
    // the previous run is stopped, the script and the dialog of the new one
    // are made, nothing is started. showPreview() starts what this gives.
    QStringList prepareRun(QList<bool> parameters);

    // --- state of the current run, for the window and for tests ---
    bool isPlaying() const;
    PreviewDialog *dialog() const { return m_dialog; }
    QWidget *videoWidget() const;
    QString call() const { return m_call; }
    QString call2() const { return m_call2; }
    QString edlPath() const { return m_edlPath; }
    QString tempScriptPath() const { return m_tempScriptPath; }
    QStringList keepChapterPoints() const { return m_keepChapterPoints; }
    int windowWidth() const { return m_windowWidth; }
    int windowHeight() const { return m_windowHeight; }
    int audioDelay() const { return m_audioDelay; }
    bool isAudioOnly() const { return audioOnly; }
    bool isDualView() const { return dualView; }
    bool isDualAvisynth() const { return dualAvisynth; }
    bool isSplitView() const { return m_splitView; }

    // --- pure pieces of the run, shared with the tests ---
    static QStringList keyHelpBasic();
    static QStringList keyHelpCrop();
    static QStringList keyHelpChapter();
    // The key that acts on the edge shown at its side of the rotated
    // picture; 0 when the key does nothing under that rotation.
    static int mapCropKeyForRotation(int key, const QString &rotation);
    // The slider position (0..100000) a status line "A: t ..." or "V: t ..."
    // stands for in a video of length seconds; -1 for any other line or an
    // unusable length.
    static int sliderPositionFor(const QString &statusLine, double length);
    // Dialog size for a picture of width x height below a dialog frame of
    // frameHeight on a usable desktop; each shrinking step keeps 90 %, and
    // the loop ends at the latest after a fixed number of steps.
    static QSize fittedWindowSize(int width, int height, int frameHeight, double usableWidth, double usableHeight);

signals:
    void chapterPoints(const QString &edlPath, const QStringList &keepChapterPoint);

public slots:
    void showPreview(QList<bool> parameters);
    void stopPreview();
    void setCurrentContainer(ContainerNode *container);
    void showSubtitles(bool enabled);
    void setCurrentAudio(StreamNode *audioStream);
    void showPreviewDualView(QVBoxLayout *vLayout);

protected slots:
    void playerFinished(const ToolProcess::Outcome &outcome);
    void handleKeyPressEvent(int key);
    void handleKeyReleaseEvent(int key);
    void showMplayerOutput(ToolProcess::Channel channel, const QStringList &lines);
    void sliderMoved(int value);
    void sliderPressed();
    void sliderReleased();
    void moveToPosition(int value);
    void indexingIsFinished();

private:
    // request steps
    void selectPreviewVideo(int videoIndex);
    bool checkPlayable(bool dualRequest);
    int selectPreviewSubtitle();
    void createTemporaryScript();
    void setEdlPath();
    QString splitCropFilter(bool rightHalf) const;
    void buildPreviewLayout();
    void startPlayers(const QString &call1, const QString &call2);
    void showPreviewWindow();
    void showView(ToolProcess *player, const QString &call, QWidget *host);
    bool startPlayer(ToolProcess *player, const QString &call, QWidget *host);
    void sendCommand(const QString &command);
    void cleanUpPlayer();
    // Why a run that ended by itself showed nothing or failed, for the user;
    // empty after a run that showed its picture and ended well.
    QString endReason(const ToolProcess::Outcome &outcome) const;
    QString noPictureText(const QString &why) const;
    // The input a run shows, and " It said: ..." with the player's last error
    // lines where it wrote any.
    QString shownInput() const;
    QString playerSaid() const;
    void closePreviews();
    void releaseGrab();
    QString runFolder();
    void removeTempScript(bool reportFailure);

    // command builder pieces
    struct CommandState;
    bool mainOptionStep(CommandState &s, int subtitleId, const QString &extraFilter);
    void computeSizes(CommandState &s);
    void addVideoFilters(CommandState &s, const QString &extraFilter);
    QString deinterlaceFilter(CommandState &s, const QString &choice) const;
    QString inverseTelecineFilter(CommandState &s) const;
    QString motionCompensatedFilter(CommandState &s) const;
    void computeAspect(CommandState &s);
    bool addSubtitleOptions(CommandState &s, int subtitleId);
    bool addExternalSubtitle(CommandState &s, const QString &path);
    bool addAssStyleOptions(CommandState &s);
    void writeSubtitleStyleFiles(const QString &queue);
    bool addDecoderOptions(CommandState &s);
    bool addAudioOptions(CommandState &s);
    bool addOutputs(CommandState &s);
    QString dvdForm(CommandState &s, bool dualFlag);
    QString fileForm(CommandState &s, bool dualFlag);
    QString chapterPiece(bool *ok) const;

    // window presentation
    void computeWindowSize();
    void resizePreviewWindow();
    void updateWindowTitle();
    QString cropResolutionText() const;
    void updateToolTip();

    // controls
    void handleCropKey(int key);
    void setChapterPoint();
    void changeAudioDelay(int milliseconds);

    QString globalText(const char *field) const;
    bool globalBool(const char *field) const;
    QString filterText(const char *field) const;
    bool filterBool(const char *field) const;
    QString subtitleText(const char *field) const;
    bool subtitleBool(const char *field) const;

    QPointer<VidraxModel> m_globalDataModel;
    QPointer<VidraxModel> m_filteringModel;
    QPointer<VidraxModel> m_subtitleModel;
    QPointer<VidraxModel> m_audioModel;
    AvisynthFileGenerator *m_generator = nullptr;
    QPointer<ContainerNode> m_container;
    QPointer<StreamNode> m_audioStream;
    QString m_videoOutput;
    QString m_audioOutput;
    bool m_showSubtitles = false;

    bool audioOnly = false;
    bool cropView = false;
    bool chapterView = false;
    bool dualView = false;
    bool dualAvisynth = false;
    bool m_splitView = false;
    QPointer<StreamNode> m_videoStream;
    double m_videoLength = 0.0;
    QString m_script;
    QString m_tempScriptPath;
    QString m_timecodeFile;
    QString m_call;
    QString m_call2;
    int m_audioDelay = 0;
    QString m_audioDelayText = QStringLiteral("0");
    QString m_edlPath;
    QStringList m_keepChapterPoints;
    QStringList m_tempFiles;
    int m_lastSliderPosition = 0;
    bool m_shiftPressed = false;
    bool m_waitingForIndex = false;
    // Whether the player of this run has shown a picture, and the last lines
    // it wrote to its error channel.
    bool m_pictureShown = false;
    bool m_noVideo = false;
    QStringList m_playerErrors;
    static constexpr int playerErrorLines = 6;

    int m_windowWidth = 0;
    int m_windowHeight = 0;
    double m_desktopWidth = 0.0;
    double m_desktopHeight = 0.0;

    ToolProcess *m_player1 = nullptr;
    ToolProcess *m_player2 = nullptr;
    QPointer<PreviewDialog> m_dialog;
    QPointer<QWidget> m_videoWidget;
    QPointer<QWidget> m_leftWidget;
    QPointer<QWidget> m_rightWidget;
    QPointer<VdxSlider> m_slider;
    bool m_grabbing = false;
    std::unique_ptr<QTemporaryDir> m_runFolder;
};
