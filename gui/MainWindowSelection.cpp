// The input tab decides which container and streams are current; the window
// spreads that choice over the other areas, derives the x264 settings of an
// AVC source and lists the key frames the cut support offers.
#include "gui/VidraxMainWindow.h"

#include "audio/AudioModelMediator.h"
#include "calls/muxing/overrides/MuxingTab.h"
#include "calls/calculator/CalculatorModel.h"
#include "core/gui/RestrictionHandler.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/FileTypes.h"
#include "encoders/x264/x264Model.h"
#include "filtering/FilteringModel.h"
#include "filtering/FilteringMediator.h"
#include "filtering/resize/VdxResizeTab.h"
#include "input/interlacing/InterlacingChecker.h"
#include "input/interlacing/KeyFrameExtractor.h"
#include "input/maintab/MainTabModel.h"
#include "input/maintab/VdxMainTab.h"
#include "jobs/creation/JobGeneration.h"
#include "subtitles/VdxSubtitleTab.h"

#include <QScopeGuard>

#include <cmath>

namespace {

// Areas of later parts of the program may not be there yet; a missing model
// or field is no error here.
void setIfPresent(VidraxModel *model, const QString &field, const QString &value)
{
    // The pointer is tested first because hasField() is called through it; a write to a model or
    // field that isn't there simply does nothing.
    if (model && model->hasField(field))
        model->setValue(field, value);
}

} // namespace

// Ties the choices made on the input tab to the setters below. It can run more than once: the
// unique connections refuse a duplicate, and the extractor is created and connected on the first
// run alone. The extractor gets both models as they stand at that moment, so they have to be set
// before this call.
void VidraxMainWindow::connectSelection()
{
    if (!m_mainTab)
        return;
    connect(m_mainTab, &VdxMainTab::currentContainer, this, &VidraxMainWindow::setCurrentContainer,
            Qt::UniqueConnection);
    connect(m_mainTab, &VdxMainTab::currentVideo, this, &VidraxMainWindow::setCurrentVideoInput, Qt::UniqueConnection);
    connect(m_mainTab, &VdxMainTab::currentAudio, this, &VidraxMainWindow::setCurrentAudioInput, Qt::UniqueConnection);
    connect(m_mainTab, &VdxMainTab::currentSubtitle, this, &VidraxMainWindow::setCurrentSubtitle,
            Qt::UniqueConnection);
    if (!m_keyFrameExtractor) {
        m_keyFrameExtractor = new KeyFrameExtractor(this, m_mainTabModel, m_globalModel);
        connect(m_keyFrameExtractor, &KeyFrameExtractor::finished, this, &VidraxMainWindow::keyFrameGrabberFinished);
    }
}

// Null while no input is selected. setCurrentContainer() stores the new container before it tells
// the interlacing checker and the audio area, so code they trigger already reads the new one here.
ContainerNode *VidraxMainWindow::selectedContainer() const
{
    return m_selectedContainer;
}

StreamNode *VidraxMainWindow::selectedVideoStream() const
{
    return m_selectedVideoStream;
}

void VidraxMainWindow::setCurrentContainer(ContainerNode *infos)
{
    // A counter rather than a flag, because these setters can run inside one another; the guard
    // takes the count back on every return path.
    ++m_followingInput;
    const auto followed = qScopeGuard([this] { --m_followingInput; });
    setTitle();
    // The cut points offered so far belong to the previous input, so the list is emptied before
    // the new container is stored.
    if (m_mainTabModel)
        m_mainTabModel->setElements(QStringLiteral("cutkeyStart"), QStringList());
    sendMessage(GUI, QStringLiteral("VidraxMainWindow::setCurrentContainer called,..."));
    m_selectedContainer = infos;
    if (m_interlacingChecker)
        m_interlacingChecker->setCurrentContainer(infos);
    // Without a container no video can be current, so the areas are told at once instead of
    // waiting for a video index.
    if (!infos)
        sendVideoNull();
    // Job generation walks the sources by switching the container; the audio
    // area keeps the queue entries it has.
    if (!(m_jobGeneration && m_jobGeneration->isGenerating())) {
        if (m_audioMediator) {
            sendMessage(GUI, QStringLiteral("VidraxMainWindow::setCurrentContainer setting container for audioMediator"));
            m_audioMediator->setAVContainer(infos);
        }
    }
    // The steps below adapt restrictions and sizes to a source, so they need both a container and
    // a video stream.
    if (!m_selectedContainer || !m_selectedVideoStream)
        return;
    if (m_restrictionHandler && m_mainTabModel) {
        // Going through "none" first makes the handler pass from no restriction to the chosen one
        // for this input, even where the chosen value is the same as before.
        m_restrictionHandler->setCurrentRestriction(tr("none"));
        m_restrictionHandler->setCurrentRestriction(m_mainTabModel->getString(QStringLiteral("restrictValue")));
    }
    if (m_filteringModel && m_filteringModel->getBool(QStringLiteral("resizing"))
        && m_filteringModel->getBool(QStringLiteral("autoAdjustHeightOrWidth"))) {
        // Runs the automatic size adjustment again for the new input.
        m_filteringModel->setValue(QStringLiteral("autoAdjustHeightOrWidth"), false);
        // The setting was on when this branch was entered, so it ends as the user left it.
        m_filteringModel->setValue(QStringLiteral("autoAdjustHeightOrWidth"), true);
    }
}

// Turns an index from the input tab into a stream and hands it round. A negative index, a missing
// container and an index past the end all finish in sendVideoNull(), so the areas don't keep
// showing the earlier video.
void VidraxMainWindow::setCurrentVideoInput(int video)
{
    ++m_followingInput;
    const auto followed = qScopeGuard([this] { --m_followingInput; });
    sendMessage(GUI, QStringLiteral("setCurrentVideoInput"), video);
    if (video < 0) {
        sendVideoNull();
        return;
    }
    m_globalModel->setValue(QStringLiteral("currentVideo"), video);
    if (!m_selectedContainer) {
        sendMessage(POPUP, tr("Index %1, but container == NULL").arg(video));
        sendVideoNull();
        return;
    }
    const QList<StreamNode *> streams = m_selectedContainer->videoStreams();
    // at() needs an index within the list: with two streams, 0 and 1 pass and 2 is turned away
    // here.
    if (video >= streams.size()) {
        // No such stream: the same as no video at all.
        sendMessage(GUI, QStringLiteral(" no video stream with that index"));
        sendVideoNull();
        return;
    }
    StreamNode *stream = streams.at(video);
    // Stored before the areas are told, so whatever asks for the selected stream during the
    // hand-over gets the new one.
    m_selectedVideoStream = stream;
    handVideoStreamToAreas(stream);
    handVideoStreamToChapterArea(stream);
    if (!stream)
        return;
    deriveX264EncodingSettings(stream);
    // tsMuxeR does not exist on this platform.
    if (isTsMuxeRInput(stream->input())
        && !m_selectedContainer->subtitleStreams().isEmpty())
        sendMessage(LOG, tr("Disabling Subtitle extraction, since tsMuxeR can't be used!"));
    // Key frames are listed only while the input is being analysed and only if the stream holds no
    // positions yet; keyFrameGrabberFinished() stores them under this same key, which spares a
    // second listing.
    if (m_globalModel->getBool(QStringLiteral("collectKeyFrames")) && m_mainTab && m_mainTab->isAnalyzingInput()
        && stream->getValue(QStringLiteral("keyFramePositions")).isEmpty() && m_keyFrameExtractor) {
        sendMessage(LOG, tr("Grabbing key frame positions from current video stream for better cut support,..."));
        startKeyFrameCollection(stream);
    }
}

void VidraxMainWindow::startKeyFrameCollection(StreamNode *stream)
{
    if (!stream || !m_keyFrameExtractor)
        return;
    // A listing still running ends inside analyse(); its end must not
    // finish the new one.
    if (m_keyFrameExtractor->isRunning())
        ++m_staleKeyFrameEnds;
    else if (m_mainTab)
        m_mainTab->setCollectingKeyFrames(true);
    // Remembered before analyse() starts, since the end handler compares it with the selected
    // stream. A stale end returns before it clears this, so the new stream stays in place. A frame
    // count that is no number is passed on as 0.
    m_keyFrameStream = stream;
    m_keyFrameExtractor->analyse(stream->input(), stream->getValue(QStringLiteral("mkvID")),
                                 stream->getValue(QStringLiteral("Frame count")).toInt(nullptr, 10));
}

void VidraxMainWindow::handVideoStreamToAreas(StreamNode *stream)
{
    sendMessage(GUI, QStringLiteral("Set current video stream, empty"), stream == nullptr);
    if (m_jobGeneration)
        m_jobGeneration->setCurrentVideoStream(stream);
    // The extra flag tells "nothing handed over yet" from "null handed over", as the pointer is
    // null in both cases. The same stream coming again doesn't set up the filtering a second time.
    if (m_filteringModel && (!m_filteringInputSet || m_filteringInput != stream)) {
        m_filteringInput = stream;
        m_filteringInputSet = true;
        if (m_resizeTab)
            m_resizeTab->setVideoStream(stream);
        // The mediator hands the stream on to its model once it holds it
        // itself: the model's set-up may ask it at once for an interlacing
        // check of that stream.
        if (m_filteringMediator)
            m_filteringMediator->setInputVideo(stream);
        else
            m_filteringModel->setInputVideo(stream);
    }
    const QString frameRate = stream ? stream->getValue(QStringLiteral("Frame rate")) : QString();
    const QString frameCount = stream ? stream->getValue(QStringLiteral("Frame count")) : QString();
    setIfPresent(m_filteringModel, QStringLiteral("containerFpsLabel"), frameRate + QStringLiteral("fps"));
    // A null stream leaves the last input path in the global model, while the calculator fields
    // below are emptied.
    if (stream)
        m_globalModel->setValue(QStringLiteral("videoInput"), stream->input());
    VidraxModel *calculator = m_calculatorModel;
    setIfPresent(calculator, QStringLiteral("inputVideoFramecount"), frameCount);
    setIfPresent(calculator, QStringLiteral("inputVideoFramerate"), frameRate);
    setIfPresent(calculator, QStringLiteral("filter_frameCount"), frameCount);
    setIfPresent(calculator, QStringLiteral("filter_frameRate"), frameRate);
    // Zones entered for an earlier stream are not carried over to this one.
    setIfPresent(findModel(QStringLiteral("xvidModel")), QStringLiteral("zones"), QString());
    if (m_muxingTab)
        m_muxingTab->updateStreamInfo(stream);
    if (m_subtitleTab)
        m_subtitleTab->setVideoStream(stream);
    // No AviSynth here: no script view, preview or script generator to tell.
}

void VidraxMainWindow::sendVideoNull()
{
    sendMessage(GUI, QStringLiteral(" VidraxMainWindow::sendVideoNull()"));
    handVideoStreamToChapterArea(nullptr);
    // Skipped when the filtering area already knows that there is no video, so repeated calls
    // don't reset it again.
    if (m_filteringModel && (!m_filteringInputSet || m_filteringInput)) {
        m_filteringInput = nullptr;
        m_filteringInputSet = true;
        if (m_resizeTab)
            m_resizeTab->setVideoStream(nullptr);
        m_filteringModel->setInputVideo(nullptr);
        if (m_filteringMediator)
            m_filteringMediator->setInputVideo(nullptr);
    }
    setIfPresent(m_filteringModel, QStringLiteral("containerFpsLabel"), QStringLiteral("?"));
    if (m_muxingTab)
        m_muxingTab->updateStreamInfo(nullptr);
    if (m_subtitleTab)
        m_subtitleTab->setVideoStream(nullptr);
    setIfPresent(m_x264Model, QStringLiteral("Encoding settings"), QString());
}

void VidraxMainWindow::deriveX264EncodingSettings(StreamNode *stream)
{
    if (!stream->getValue(QStringLiteral("Format")).contains(QLatin1String("avc"), Qt::CaseInsensitive))
        return;
    // Only text for the x264 tab's importer, which takes known options with
    // checked values; nothing here reaches a call.
    QString settings = stream->getValue(QStringLiteral("Encoding settings"));
    const QString profileText = stream->getValue(QStringLiteral("Profile"));
    const QStringList parts = profileText.split(QLatin1Char('@'));
    if (!profileText.isEmpty() && parts.size() == 2) {
        QString level = parts.at(1).trimmed();
        level.remove(QLatin1Char('L'));
        settings = QStringLiteral("level=") + level + QStringLiteral(" / ") + settings;
        settings = QStringLiteral("profile=") + parts.at(0).simplified() + QStringLiteral(" / ") + settings;
    }
    QString depth = stream->getValue(QStringLiteral("Bit depth"));
    // A stream that names no bit depth or colour format is taken as 8 bit and 4:2:0.
    if (depth.isEmpty())
        depth = QStringLiteral("8");
    depth.remove(QStringLiteral("bits"));
    settings += QStringLiteral(" / precision=") + depth;
    QString colour = stream->getValue(QStringLiteral("Color"));
    if (colour.isEmpty())
        colour = QStringLiteral("4:2:0");
    // RGB in the colour space overrides whatever the colour format says, the default included.
    if (stream->getValue(QStringLiteral("Color space")) == QLatin1String("RGB"))
        colour = QStringLiteral("rgb");
    settings += QStringLiteral(" / colorspace=") + colour;
    setIfPresent(m_x264Model, QStringLiteral("Encoding settings"), settings);
}

void VidraxMainWindow::setCurrentAudioInput(int audio)
{
    // The index is stored as it comes; unlike for video, no stream is looked up here.
    m_globalModel->setValue(QStringLiteral("currentAudio"), audio);
}

void VidraxMainWindow::setCurrentSubtitle(int subtitle)
{
    m_globalModel->setValue(QStringLiteral("currentSubtitle"), subtitle);
}

void VidraxMainWindow::keyFrameGrabberFinished(const QStringList &keyFrames)
{
    // Each restart during a running listing adds one end to be ignored. After one restart the
    // count is 1: the first end lowers it to 0 and returns, leaving the collecting state on, and
    // the second end is handled below.
    if (m_staleKeyFrameEnds > 0) {
        --m_staleKeyFrameEnds;
        return;
    }
    StreamNode *stream = m_keyFrameStream;
    m_keyFrameStream = nullptr;
    // A listing for a stream that is gone or no longer current is dropped.
    if (!keyFrames.isEmpty() && stream && stream == m_selectedVideoStream) {
        stream->setValue(QStringLiteral("keyFramePositions"), keyFrames.join(QStringLiteral(" ### ")));
        const double rate = stream->getValue(QStringLiteral("Frame rate")).toDouble();
        sendMessage(TOOLS, QStringLiteral("Key frames found"), keyFrames);
        // The rate is a divisor, so zero and "nan" are kept out by the first test and "inf", which
        // would put every key frame at time 0, by the second. At 25 frames per second, frame 250
        // becomes 10 seconds.
        if (rate > 0 && std::isfinite(rate)) {
            QStringList times;
            times.reserve(keyFrames.size());
            for (const QString &frame : keyFrames)
                times << secondsToTimeStringMs(frame.toInt(nullptr, 10) / rate);
            if (m_mainTabModel) {
                m_mainTabModel->setElements(QStringLiteral("cutkeyStart"), times);
                // first() needs a filled list, which holds because an empty key frame list never
                // gets this far.
                m_mainTabModel->setValue(QStringLiteral("cutkeyStart"), times.first());
            }
        } else {
            // Without a frame rate the frame numbers cannot become times.
            sendMessage(GUI, QStringLiteral(" no frame rate, key frames not offered as cut points"));
        }
    }
    // Reached for dropped and empty listings too, so that the input tab doesn't stay in its
    // collecting state.
    if (m_mainTab)
        m_mainTab->setCollectingKeyFrames(false);
    setTitle();
    sendProgress(0, QString());
}
