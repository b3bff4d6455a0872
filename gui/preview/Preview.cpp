/*
 * Plays the current input in one or two mplayer processes embedded in a dialog, one run at a time.
 * showPreview() lets prepareRun() end the old run and make the script, dialog and command texts of
 * the new one; startPlayers() then creates the processes and shows the window, at once or after
 * indexingIsFinished(). The view flags, the script path and the run folder are members that these
 * steps share, so the order of the steps matters. A run that ends by itself goes through
 * playerFinished() and cleanUpPlayer(), while stopPreview() ends it without any report or chapter
 * signal.
 */
#include "gui/preview/Preview.h"

#include "avisynth/AvisynthFileGenerator.h"
#include "avisynth/AvisynthIndexer.h"
#include "core/CommandText.h"
#include "core/gui/VdxSlider.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/MessageText.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "filtering/preview/PreviewDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTemporaryDir>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void trace(const QString &text)
{
    sendMessage(PREVIEW, text);
}

// Time a player gets to end after "quit" before it is stopped.
constexpr int quitGraceMs = 1000;

} // namespace

Preview::Preview(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("Preview"));
    // One screen's width of the desktop, the whole desktop's height.
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With no screen both sizes keep their initial 0.0.
    if (!screens.isEmpty()) {
        const QSize desktop = screens.first()->virtualSize();
        // The virtual size spans all screens, so two screens of 1920 side by side give 3840 / 2 =
        // 1920. With unequal screens this is the average width, not that of a particular screen.
        m_desktopWidth = double(desktop.width() / screens.size());
        m_desktopHeight = double(desktop.height());
    }
}

Preview::~Preview()
{
    // Stopping comes first, so that the players are told to end before the files they may have
    // open are removed.
    stopPreview();
    if (m_player2) {
        m_player2->disconnect(this);
        m_player2->stop();
    }
    removeTempScript(false);
    // This file lies where the generator put it, so it is removed by its name and not left to the
    // removal of the run folder.
    if (!m_timecodeFile.isEmpty())
        QFile::remove(m_timecodeFile);
    for (const QString &file : qAsConst(m_tempFiles))
        QFile::remove(file);
    // stopPreview() only queued the dialog's deletion. Deleting it here does it at once, and Qt
    // drops the queued event; a null pointer is fine for delete.
    delete m_dialog;
    // The EDL file belongs to the chapter tab now; the run folder keeps it
    // until the program ends.
}

void Preview::setAvisynthFileGenerator(AvisynthFileGenerator *generator)
{
    // The generator is held by a plain pointer and is used here once more, so the old one must
    // still exist when it is replaced. Null is accepted as the new one and turns the script view
    // off.
    if (m_generator)
        disconnect(&m_generator->indexer(), nullptr, this, nullptr);
    m_generator = generator;
    if (m_generator)
        checkedConnect(&m_generator->indexer(), SIGNAL(indexingIsFinished()), this, SLOT(indexingIsFinished()));
}

void Preview::setCurrentContainer(ContainerNode *container)
{
    m_container = container;
}

void Preview::showSubtitles(bool enabled)
{
    sendMessage(PREVIEW, QStringLiteral("Preview->showSubtitles"), enabled);
    m_showSubtitles = enabled;
}

void Preview::setCurrentAudio(StreamNode *audioStream)
{
    m_audioStream = audioStream;
    // The number and its text form are always set together; without an audio model the delay is 0.
    m_audioDelay = m_audioModel ? m_audioModel->getInt(QStringLiteral("audioDelay")) : 0;
    m_audioDelayText = QString::number(m_audioDelay);
}

bool Preview::isPlaying() const
{
    // The first player alone decides, since every run has one. While a run waits for its index
    // files the process exists but has not started, so this is still false.
    return m_player1 && m_player1->isRunning();
}

QWidget *Preview::videoWidget() const
{
    // A single view has m_videoWidget, a dual view the left widget. Both are children of the
    // dialog and these pointers turn null with it, so a widget of a deleted dialog is never
    // returned.
    return m_videoWidget ? m_videoWidget.data() : m_leftWidget.data();
}

// A private folder per run for the script and the EDL marks: nothing planted
// in a shared folder is ever played or written through.
QString Preview::runFolder()
{
    // The folder is made on first need and shared by the script and the marks until prepareRun()
    // drops it.
    if (!m_runFolder) {
        QString base = globalText("defaultTempPath").trimmed();
        if (base.isEmpty() || !QDir(base).exists())
            base = QDir::tempPath();
        // QTemporaryDir replaces the trailing XXXXXX with random characters, so each run gets a
        // folder of its own.
        m_runFolder = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("vidrax-preview-XXXXXX")));
        if (!m_runFolder->isValid()) {
            sendMessage(ERROR, tr("Could not create: %1").arg(m_runFolder->errorString()));
            // Dropping the failed object lets the next call try again. The empty text returned is
            // the sign of failure that the callers test for.
            m_runFolder.reset();
            return QString();
        }
    }
    return m_runFolder->path();
}

void Preview::removeTempScript(bool reportFailure)
{
    if (m_tempScriptPath.isEmpty())
        return;
    // A file that is already gone counts as removed; a message needs a file that is still there
    // and a caller that asked for it.
    if (!QFile::remove(m_tempScriptPath) && QFile::exists(m_tempScriptPath) && reportFailure)
        sendMessage(POPUP, tr("Couldn't delete %1").arg(m_tempScriptPath));
    // Cleared even when the removal failed, because startPlayers() takes a path here to mean that
    // the current run plays a script.
    m_tempScriptPath.clear();
}

void Preview::showPreview(QList<bool> parameters)
{
    const QStringList calls = prepareRun(parameters);
    // value() gives an empty text for a missing entry, so the empty list of a refused request
    // stops here too.
    if (calls.value(0).isEmpty())
        return;
    startPlayers(calls.value(0), calls.value(1));
}

QStringList Preview::prepareRun(QList<bool> parameters)
{
    trace(QStringLiteral("Preview->showPreview"));
    // These three checks come before anything is changed, so a refused request leaves a preview
    // that is already playing alone.
    if (!m_container) {
        trace(QStringLiteral("Preview->preview container not set"));
        // A preview button pressed with nothing to play answers.
        sendMessage(POPUP, tr("Nothing to preview yet: open an input on the Main tab first."));
        return {};
    }
    if (!m_globalDataModel) {
        trace(QStringLiteral("Preview->preview application infos not set"));
        return {};
    }
    if (!m_filteringModel) {
        trace(QStringLiteral("Preview->filter infos not set"));
        return {};
    }
    // The entries are, in order, audio only, crop view, chapter view and dual view. A shorter list
    // is filled with false, so a list of just true asks for audio only.
    while (parameters.size() < 4)
        parameters << false;
    const int videoIndex = globalText("currentVideo").toInt();
    int subtitleId = 0;
    // Has to be set before selectPreviewVideo(), which turns it on by itself when there is no
    // video to show.
    audioOnly = parameters.at(0);
    selectPreviewVideo(videoIndex);
    // A false answer does not end the request, it only leaves the subtitle id at 0. A dual view
    // therefore passes 0 to both commands.
    if (checkPlayable(parameters.at(3)))
        subtitleId = selectPreviewSubtitle();
    cropView = parameters.at(1);
    chapterView = parameters.at(2);
    dualView = parameters.at(3);
    m_splitView = dualView && globalBool("hSplitFilterPreview");
    dualAvisynth = false;

    // The previous run ends first: its folder (script, marks) goes with it.
    m_keepChapterPoints.clear();
    m_shiftPressed = false;
    // The order counts: the players stop, then the script goes, and resetting the folder below
    // deletes whatever else is in it. The next runFolder() call makes a new one.
    stopPreview();
    removeTempScript(false);
    m_script.clear();
    m_edlPath.clear();
    m_runFolder.reset();
    // A script is made only for a known video stream whose input is not itself an .avs file. A DVD
    // needs enableAvisynthForDVD as well, a crop view can be excluded by its own setting, and the
    // video modes passthrough and ignore play the input directly.
    const bool viaAvisynth = m_generator
        && (m_container->type() != QLatin1String("DVD") || globalBool("enableAvisynthForDVD")) && m_videoStream
        && !m_videoStream->input().endsWith(QLatin1String(".avs"), Qt::CaseInsensitive)
        && !(cropView && globalBool("disableAvisynthForCropView"))
        && subtitleText("videoMode") != QLatin1String("passthrough")
        && subtitleText("videoMode") != QLatin1String("ignore");
    if (viaAvisynth)
        createTemporaryScript();

    // stopPreview() leaves the old dialog waiting for the event loop; it has to be gone now, with
    // its widgets and slider, before their pointers are set anew.
    delete m_dialog;
    m_dialog = new PreviewDialog();
    m_dialog->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Must follow createTemporaryScript(), which may turn a dual view into a single one and so
    // decides how many widgets are needed.
    buildPreviewLayout();
    checkedConnect(m_dialog, SIGNAL(keyPressSignal(int)), this, SLOT(handleKeyPressEvent(int)));
    checkedConnect(m_dialog, SIGNAL(keyReleaseSignal(int)), this, SLOT(handleKeyReleaseEvent(int)));
    if (chapterView)
        setEdlPath();

    const QString extraFilter = (m_splitView && m_script.isEmpty()) ? splitCropFilter(false) : QString();
    // The first text belongs to the left side and the second to the right: in a split view they
    // carry the crop of the left and of the right half.
    const QString call1 = buildPreviewCommand(videoIndex, subtitleId, dualView, extraFilter);
    if (call1.isEmpty())
        return {};
    QString call2;
    if (dualView) {
        call2 = buildPreviewCommand(videoIndex, subtitleId, false,
                                    (m_splitView && m_script.isEmpty()) ? splitCropFilter(true) : QString());
        if (call2.isEmpty())
            sendMessage(ERROR, tr("Call2 is empty!"));
    }
    return {call1, call2};
}

void Preview::selectPreviewVideo(int videoIndex)
{
    // Cleared first, so that an index out of range leaves no stream of an earlier run behind.
    m_videoStream = nullptr;
    const QList<StreamNode *> streams = m_container->videoStreams();
    const int videoCount = streams.size();
    if (!streams.isEmpty()) {
        sendMessage(PREVIEW, QStringLiteral("Current container"), streams.first()->input());
        if (videoIndex >= 0 && videoIndex < videoCount)
            m_videoStream = streams.at(videoIndex);
    }
    if (m_videoStream) {
        m_videoLength = timeStringToSeconds(m_videoStream->getValue(QStringLiteral("Length")));
    } else {
        trace(QStringLiteral("No video %1 in preview!").arg(videoIndex));
        trace(QStringLiteral("Audio only -> true"));
        audioOnly = true;
    }
}

bool Preview::checkPlayable(bool dualRequest)
{
    if (dualRequest) {
        trace(QStringLiteral("Disabling audio during preview "));
        return false;
    }
    // The delay is read again for each request, so a change in the model since setCurrentAudio()
    // counts. A dual view has returned above, as it plays no sound.
    if (m_audioStream || audioOnly) {
        m_audioDelay = m_audioModel ? m_audioModel->getInt(QStringLiteral("audioDelay")) : 0;
        m_audioDelayText = QString::number(m_audioDelay);
    }
    if (m_audioStream)
        return true;
    if (audioOnly) {
        trace(QStringLiteral("Audio only and no audio, nothing to do for preview."));
        return false;
    }
    if (!m_container->videoStreams().isEmpty())
        return true;
    trace(QStringLiteral("No video or audio found, nothing to do for preview."));
    return false;
}

int Preview::selectPreviewSubtitle()
{
    if (!m_videoStream)
        return 0;
    int id = globalText("currentSubtitle").toInt();
    const QString input = m_videoStream->input();
    // For Matroska and MP4 the position in the list is used as the id, unchanged.
    if (isMatroskaFile(input) || isMp4File(input))
        return id;
    const QList<StreamNode *> subtitles = m_container->subtitleStreams();
    if (id >= 0 && id < subtitles.size()) {
        sendMessage(PREVIEW, QStringLiteral("CurrentSubtitle"), id);
        // For other inputs the position is exchanged for the stream's own id. Position 1 with the
        // value "33" gives 33, a value such as "x" or "-2" gives 0, and an empty value keeps the
        // 1.
        const QString value = subtitles.at(id)->getValue(QStringLiteral("SubtitleID")).trimmed();
        if (!value.isEmpty()) {
            bool ok = false;
            const int parsed = value.toInt(&ok);
            id = ok && parsed >= 0 ? parsed : 0;
        }
    } else {
        trace(QStringLiteral("Preview->No sub %1 found in container.").arg(id));
    }
    return id;
}

// On every failure m_script ends up empty and m_tempScriptPath stays empty, which is how the later
// steps learn that there is no script to play.
void Preview::createTemporaryScript()
{
    trace(QStringLiteral("Preview->Generating temporary avisynth script,..."));
    StreamNode *stream = m_videoStream;
    const QString timecodes = stream->getValue(QStringLiteral("timecode"));
    QString format = stream->getValue(QStringLiteral("Format"));
    const QString codec = stream->getValue(QStringLiteral("Codec"));
    // For codecs whose name starts with MSS the generator gets the codec name in place of the
    // container's format text.
    if (codec.startsWith(QLatin1String("MSS"), Qt::CaseInsensitive))
        format = codec;
    m_script = m_generator->generateScript(
        globalText("defaultTempPath"), stream->getValue(QStringLiteral("Frame rate mode")), format,
        stream->getValue(QStringLiteral("interlacedAnalyseResult")), stream->getValue(QStringLiteral("Color")),
        stream->id(), stream->getValue(QStringLiteral("Profile")), dualView, cropView, true, false, timecodes,
        QString(), codec, 1, QString(), true);
    // The generator has already been given the dual flag, so one player showing the script is
    // enough. Turning dualView off makes the layout and startPlayers() provide a single widget and
    // a single player.
    if (dualView && !m_script.isEmpty()) {
        trace(QStringLiteral("Disabling dualview, enabling dualAvisynth,..."));
        dualAvisynth = true;
        dualView = false;
        m_splitView = false;
    }
    if (m_script.isEmpty())
        return;
    const QString timecodeFile = m_generator->timecodeFile().trimmed();
    if (!timecodeFile.isEmpty()) {
        // Written afresh every time: a file found there is not trusted.
        if (saveTextTo(timecodes, timecodeFile) != 0) {
            sendMessage(ERROR, QStringLiteral("Couldn't create temporary timecode file"), timecodeFile);
            m_script.clear();
            return;
        }
        // Remembered only once the file has been written, since the destructor deletes whatever is
        // named here.
        m_timecodeFile = timecodeFile;
    }
    const QString folder = runFolder();
    if (folder.isEmpty()) {
        m_script.clear();
        return;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("tempPreviewAvisynthFile")
                                               + QTime::currentTime().toString(QStringLiteral("hh_mm_ss_zzz"))
                                               + QStringLiteral(".avs"));
    // saveTextTo() answers 0 for success, so anything else drops the script.
    if (saveTextTo(m_script, path) != 0) {
        m_script.clear();
        return;
    }
    // Set last, when the file is complete: startPlayers() reads a non-empty path as the order to
    // index first.
    m_tempScriptPath = path;
    trace(QStringLiteral("-------------------------------------------"));
    trace(m_script);
    trace(QStringLiteral("-------------------------------------------"));
    trace(QStringLiteral("Saved at: %1").arg(path));
}

void Preview::setEdlPath()
{
    const QString folder = runFolder();
    // A fixed name is enough because the folder belongs to this run alone; without a folder the
    // path stays empty.
    m_edlPath = folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("VidraxEDLFile.edl"));
    sendMessage(PREVIEW, QStringLiteral("set edl path to"), m_edlPath);
}

QString Preview::splitCropFilter(bool rightHalf) const
{
    const int width = filterText("outputWidth").toInt();
    const int height = filterText("outputHeight").toInt();
    const int half = width / 2;
    // The values are width, height, x and y. An output of 1280x720 gives crop=640:720:0:0 for the
    // left half and crop=640:720:640:0 for the right one. The halving rounds down, so an odd width
    // leaves its last column out.
    return QStringLiteral("crop=%1:%2:%3:0").arg(half).arg(height).arg(rightHalf ? half : 0);
}

void Preview::buildPreviewLayout()
{
    auto *layout = new QVBoxLayout(m_dialog);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    if (dualView) {
        showPreviewDualView(layout);
    } else {
        trace(QStringLiteral("Initializing widget,..."));
        m_videoWidget = new QWidget(m_dialog);
        m_videoWidget->setObjectName(QStringLiteral("previewVideoWidget"));
        // The stretch of 1 gives the spare height to the picture, so that the slider below keeps
        // its own.
        layout->addWidget(m_videoWidget, 1);
    }
    if (!audioOnly) {
        m_slider = new VdxSlider(Qt::Horizontal, m_dialog);
        // The same 0 to 100000 scale that sliderPositionFor() answers in, independent of the
        // video's length.
        m_slider->setRange(0, 100000);
        layout->addWidget(m_slider);
        checkedConnect(m_slider, SIGNAL(sliderPressed()), this, SLOT(sliderPressed()));
        checkedConnect(m_slider, SIGNAL(sliderReleased()), this, SLOT(sliderReleased()));
        checkedConnect(m_slider, SIGNAL(sliderMoved(int)), this, SLOT(sliderMoved(int)));
        checkedConnect(m_slider, SIGNAL(moveToPosition(int)), this, SLOT(moveToPosition(int)));
    }
}

void Preview::showPreviewDualView(QVBoxLayout *vLayout)
{
    trace(QStringLiteral("Initializing widget1&2,..."));
    auto *row = new QHBoxLayout();
    row->setSpacing(2);
    m_leftWidget = new QWidget(m_dialog);
    m_rightWidget = new QWidget(m_dialog);
    m_leftWidget->setObjectName(QStringLiteral("previewLeftWidget"));
    m_rightWidget->setObjectName(QStringLiteral("previewRightWidget"));
    row->addWidget(m_leftWidget);
    row->addWidget(m_rightWidget);
    vLayout->addLayout(row, 1);
}

void Preview::startPlayers(const QString &call1, const QString &call2)
{
    auto makePlayer = [this](const char *name) {
        auto *player = new ToolProcess(this);
        player->setObjectName(QLatin1String(name));
        // Slave mode takes its commands on standard input, which sendCommand() writes to.
        player->setFeedsInput(true);
        player->setStopGracePeriod(quitGraceMs);
        return player;
    };
    m_player1 = makePlayer("mplayer_preview_1");
    m_pictureShown = false;
    m_noVideo = false;
    m_playerErrors.clear();
    connect(m_player1, &ToolProcess::finished, this, &Preview::playerFinished);
    connect(m_player1, &ToolProcess::linesRead, this, &Preview::showMplayerOutput);
    if (dualView) {
        m_player2 = makePlayer("mplayer_preview_2");
        // The second player ends with the first; its own end only drops it.
        connect(m_player2, &ToolProcess::finished, this, [this, player = m_player2]() {
            // The player is compared with the one captured at connection time, so that the end of
            // an older process cannot clear the pointer to a newer one.
            if (m_player2 == player) {
                m_player2 = nullptr;
                player->deleteLater();
            }
        });
    }
    m_call = call1;
    m_call2 = call2;
    updateToolTip();
    updateWindowTitle();
    computeWindowSize();
    if (!m_tempScriptPath.isEmpty() && m_generator) {
        // Set before the indexing is asked for, so that a finish signal sent from within that call
        // is not missed.
        m_waitingForIndex = true;
        m_generator->createIndexFiles();
    } else {
        showPreviewWindow();
    }
}

// Only a run of this preview that waits for its index files comes up here;
// the script preview's indexing reaches this slot as well.
void Preview::indexingIsFinished()
{
    if (!m_waitingForIndex || !m_player1)
        return;
    // Cleared before the window shows, so a further finish signal does not bring it up again.
    m_waitingForIndex = false;
    showPreviewWindow();
}

bool Preview::startPlayer(ToolProcess *player, const QString &call, QWidget *host)
{
    QString error;
    CommandText::Command command = CommandText::parse(call, &error);
    if (command.isEmpty() && !error.isEmpty())
        sendMessage(ERROR, tr("Preview: %1").arg(error));
    // An empty command still starts: the player then fails to start and its
    // end takes the run down, instead of leaving a window without player.
    // The player's own status display would cover the picture's bottom.
    for (int i = 0; i + 1 < command.arguments.size(); ++i) {
        // Both the option and its value are removed: "-osdlevel 3 file" becomes "file". Other
        // levels stay, and the loop ends after the first match because the list has just become
        // shorter.
        if (command.arguments.at(i) == QLatin1String("-osdlevel") && command.arguments.at(i + 1) == QLatin1String("3")) {
            command.arguments.erase(command.arguments.begin() + i, command.arguments.begin() + i + 2);
            break;
        }
    }
    if (host) {
        // winId() creates the native window if there is none yet. Only an argument that is exactly
        // the placeholder is replaced, so a file name containing that word is left alone.
        const QString id = QString::number(host->winId());
        for (QString &argument : command.arguments) {
            if (argument == QLatin1String("WIDGET_ID"))
                argument = id;
        }
    }
    player->setCommand(command);
    // The player writes its marks (an EDL) into this run's own folder, and
    // nothing else; it opens the sound and render devices it plays on for
    // writing.
    QStringList folders = m_runFolder ? QStringList{m_runFolder->path()} : QStringList();
    for (const char *devices : {"/dev/snd", "/dev/dri"}) {
        // A device folder that does not exist on this system is left out of the list.
        if (QFileInfo(QLatin1String(devices)).isDir())
            folders << QLatin1String(devices);
    }
    player->setWriteConfinement(folders, {});
    return player->start();
}

void Preview::showView(ToolProcess *player, const QString &call, QWidget *host)
{
    // A player that already runs is left alone, so showing the view again starts nothing twice. A
    // failed start is not handled here; it arrives as the player's finished signal.
    if (player && !player->isRunning())
        startPlayer(player, call, host);
}

void Preview::showPreviewWindow()
{
    // A run that was stopped while it waited has no player left, and then nothing is shown.
    if (!m_dialog || !m_player1)
        return;
    // Sound needs no window id, so the player may start before the dialog shows, and the keyboard
    // is not grabbed.
    if (audioOnly) {
        sendMessage(PREVIEW, QStringLiteral("Audio call(2)"), m_call);
        showView(m_player1, m_call, nullptr);
        sendMessage(GUI, QStringLiteral("showPreviewDialog"));
        m_dialog->show();
        return;
    }
    // Sized and placed before it shows: it comes up where it stays.
    resizePreviewWindow();
    if (dualView) {
        trace(QStringLiteral("showing dual view,.."));
        sendMessage(PREVIEW, QStringLiteral("Preview call"), m_call2);
        sendMessage(PREVIEW, QStringLiteral("Preview call2"), m_call);
        // The native windows must exist before their ids go to the players.
        m_dialog->show();
        m_leftWidget->show();
        m_rightWidget->show();
        // The sides are crossed: the first player takes the second command on the right, the
        // second player the first command on the left. The end of the right-hand player therefore
        // ends the whole run.
        showView(m_player1, m_call2, m_rightWidget);
        if (m_player2 && !m_call2.isEmpty())
            showView(m_player2, m_call, m_leftWidget);
    } else {
        trace(QStringLiteral("showing single view,.."));
        sendMessage(PREVIEW, QStringLiteral("Preview call"), m_call);
        m_dialog->show();
        m_videoWidget->show();
        showView(m_player1, m_call, m_videoWidget);
    }
    sendMessage(GUI, QStringLiteral("showPreviewDialog"));
    // Every key of the program goes to the players while the picture runs;
    // the grab needs the shown window.
    if (!m_grabbing) {
        m_dialog->grabKeyboard();
        m_grabbing = true;
    }
}

void Preview::sendCommand(const QString &command)
{
    sendMessage(PREVIEW, QStringLiteral("Preview command"), command);
    if (!m_player1)
        return;
    const QByteArray bytes = command.toLocal8Bit();
    // Both views get the same command, so that they stay at the same place in the video.
    if (dualView && m_player2 && m_player2->isRunning())
        m_player2->write(bytes);
    if (m_player1->isRunning())
        m_player1->write(bytes);
}

void Preview::releaseGrab()
{
    // The flag makes this callable at any time: a second call, or one for a run that never
    // grabbed, does nothing.
    if (m_dialog && m_grabbing)
        m_dialog->releaseKeyboard();
    m_grabbing = false;
}

// The end of a run, also when the player could not start: the grab goes,
// both players go, the dialog goes, and a chapter view hands its marks on.
void Preview::playerFinished(const ToolProcess::Outcome &outcome)
{
    if (m_player1) {
        // Disconnected before the cleanup, so that stopping the player there cannot lead back into
        // this slot.
        m_player1->disconnect(this);
        sendMessage(PREVIEW, QStringLiteral("ExitCode: %1, Existstatus: %2").arg(outcome.exitCode).arg(outcome.text));
        if (outcome.result == ToolProcess::Result::FailedToStart)
            sendMessage(ERROR, tr("The preview player could not be started: %1").arg(outcome.text));
        else if (const QString reason = endReason(outcome); !reason.isEmpty())
            sendMessage(ERROR, reason);
    } else {
        trace(QStringLiteral("Preview finished"));
    }
    cleanUpPlayer();
}

QString Preview::endReason(const ToolProcess::Outcome &outcome) const
{
    // A run that showed its picture and ended well needs no word; the end of
    // one that showed nothing, or failed, is told with what the player said.
    if (!audioOnly && !m_pictureShown)
        return noPictureText(m_noVideo ? tr("mplayer found no video it could show")
                                       : tr("mplayer ended (%1) before it showed one").arg(outcome.text));
    if (outcome.succeeded())
        return QString();
    return MessageText(tr("Preview of %1 ended: mplayer %2.%3"))
        .arg(shownInput(), outcome.text, playerSaid())
        .toString();
}

QString Preview::noPictureText(const QString &why) const
{
    return MessageText(tr("Preview showed no picture of %1: %2.%3")).arg(shownInput(), why, playerSaid()).toString();
}

QString Preview::shownInput() const
{
    return m_videoStream ? QDir::toNativeSeparators(m_videoStream->input()) : tr("the input");
}

QString Preview::playerSaid() const
{
    if (m_playerErrors.isEmpty())
        return QString();
    // The leading space belongs to this text, because the messages put it directly behind their
    // full stop; with no error lines nothing trails after it.
    return QLatin1Char(' ') + tr("It said: %1").arg(m_playerErrors.join(QStringLiteral(" / ")));
}

void Preview::cleanUpPlayer()
{
    releaseGrab();
    removeTempScript(true);
    m_waitingForIndex = false;
    if (m_player1) {
        m_player1->disconnect(this);
        // The signals are cut before the stop, and the object is deleted through the event loop,
        // because this code can be running inside a signal of that same player.
        m_player1->stop();
        m_player1->deleteLater();
        m_player1 = nullptr;
    }
    if (m_player2) {
        m_player2->disconnect(this);
        m_player2->stop();
        m_player2->deleteLater();
        m_player2 = nullptr;
    }
    if (m_dialog) {
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    // Sent last, when the players have been told to stop. The run folder is kept here on purpose
    // of the receiver: the file at this path lasts until the next prepareRun() or the end of this
    // object.
    if (chapterView)
        emit chapterPoints(m_edlPath, QStringList(m_keepChapterPoints));
}

void Preview::stopPreview()
{
    trace(QStringLiteral("stopping preview,..."));
    m_waitingForIndex = false;
    // The loop goes over the addresses of the members, so that the members themselves become null
    // and not mere copies of them.
    for (ToolProcess **player : {&m_player1, &m_player2}) {
        if (!*player)
            continue;
        (*player)->disconnect(this);
        (*player)->stop();
        (*player)->deleteLater();
        *player = nullptr;
    }
    releaseGrab();
    if (m_dialog) {
        // Until the event loop deletes the dialog, m_dialog still points to it; prepareRun() and
        // the destructor therefore delete it themselves.
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

// After "quit": the players get a moment to end by themselves (mplayer then
// closes its EDL file), then they are stopped; nothing waits here.
void Preview::closePreviews()
{
    trace(QStringLiteral("Closing Previews,.."));
    // The member pointers stay set here, because a player that ends within the grace time is still
    // cleaned up through playerFinished().
    for (ToolProcess *player : {m_player1, m_player2}) {
        if (!player)
            continue;
        player->closeInput();
        // The player may be deleted before the 1000 ms are over; the guarded pointer is then null
        // and the timer does nothing.
        QPointer<ToolProcess> guard(player);
        QTimer::singleShot(quitGraceMs, this, [guard]() {
            if (guard && guard->isRunning())
                guard->stop();
        });
    }
}
