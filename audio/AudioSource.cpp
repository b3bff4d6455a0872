/*
 * Tracks the container that audio is taken from and mirrors its chosen stream in the audio fields.
 * m_avContainer is the container handed to setAVContainer; m_audioContainer is the one in use and
 * can be the same, one built here from a separate analysis, or null. analyseInput sets up the info
 * collector for such an analysis, and collectAudioInfos turns a node tree into m_ownContainer.
 * After a change of container, audioComboBoxToAudioContainer fills the choices before
 * adjustToCurrentAudio copies the selected stream's data to the model.
 */
#include "audio/AudioModelMediator.h"
#include "audio/StreamDelay.h"

#include "audio/AudioInternalLogicService.h"

#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/helpers/TextHelpers.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/models/GlobalDataModel.h"
#include "core/tables/FileTypes.h"
#include "core/tables/Vocabularies.h"
#include "input/collectors/VdxFileInfoCollector.h"

#include <QFileInfo>
#include <QRegExp>

namespace {

const QString kAudioQueue = QStringLiteral("audioQueue");
const QString kAudioInput = QStringLiteral("audioInput");
const QString kCurrentAudio = QStringLiteral("currentAudio");

// A stream choice is the stream's number and its language, which comes from
// the input: it must not hold the separator of the element list.
QString choiceText(const QString &text)
{
    return QString(text).replace(QLatin1String(" ### "), QLatin1String(" # "));
}

bool holdsSeveralInputs(const QString &multiInput)
{
    return multiInput.contains(QLatin1String(" :*: "));
}

} // namespace

// ---- following the main tab ----

void AudioModelMediator::setAVContainer(ContainerNode *container)
{
    sendMessage(AUDIO, QStringLiteral("setAVContainer called"));
    sendMessage(AUDIO, QStringLiteral(" m_avContainer == input"), container == m_avContainer);
    // A repeated call with the same container only refreshes the display and leaves the queue
    // alone.
    if (container == m_avContainer) {
        adjustToCurrentContainer();
        return;
    }
    if (!holdsSeveralInputs(getString(QStringLiteral("multiInput")))) {
        sendMessage(AUDIO, QStringLiteral(" setAVContainer clearing audio queue since it's not multiInput,..."));
        // With a single input the queued tracks belong to the container being left. With several
        // inputs the queue spans the sources and has to outlive the switch between them.
        setValue(kAudioQueue, QString());
    }
    sendMessage(AUDIO, QStringLiteral("  -> container changed,..."));
    m_avContainer = container;
    // Covers null as well: if no audio container is set and a null container comes in, nothing
    // needs adjusting.
    if (container == m_audioContainer) {
        sendMessage(AUDIO, QStringLiteral(" m_audioContainer == input -> nothing to do"));
        return;
    }
    sendMessage(AUDIO, QStringLiteral("  -> m_audioContainer = new m_avContainer"));
    m_audioContainer = container;
    if (container && container->type() != QLatin1String("DVD"))
        setValue(kAudioInput, container->input());
    if (!container)
        sendMessage(AUDIO, QStringLiteral(" new audio container is NULL"));
    adjustToContainer();
}

void AudioModelMediator::adjustToContainer()
{
    sendMessage(AUDIO, QStringLiteral("adjustToContainer"));
    // The choices come first, because adjustToCurrentAudio looks up the current choice in this
    // list and would otherwise search the entries of the former container.
    audioComboBoxToAudioContainer(QString());
    adjustToCurrentAudio();
    if (m_avContainer == m_audioContainer)
        adjustToAudioHandling();
    else
        sendMessage(AUDIO, QStringLiteral(" nothing to do, since audio and av container differ"));
}

void AudioModelMediator::adjustToCurrentContainer()
{
    sendMessage(AUDIO, QStringLiteral(" adjustToCurrentContainer"));
    if (!m_avContainer || m_avContainer->type() == QLatin1String("DVD")) {
        showCurrentAudioInfos(nullptr);
        return;
    }
    if (m_audioContainer && !m_audioContainer->input().isEmpty()) {
        const QString audioPath = m_audioContainer->input();
        const QString videoPath = m_avContainer->input();
        // The same name in the same folder means that the audio container describes the video's
        // own file, even if it is another object. It is then kept and only the choices are
        // rebuilt; other separate audio gives way to the av container below.
        if (getFileName(audioPath) == getFileName(videoPath) && getFolder(audioPath) == getFolder(videoPath)) {
            sendMessage(AUDIO, QStringLiteral(" -> m_audioContainer not set since it should have been autoloaded,..."));
            audioComboBoxToAudioContainer(QString());
            return;
        }
    }
    sendMessage(AUDIO, QStringLiteral(" -> m_audioContainer = m_avContainer"));
    // Only the pointer in use changes. A container built by collectAudioInfos is not freed here;
    // m_ownContainer still holds it.
    m_audioContainer = m_avContainer.data();
    // The first stream is shown because the call below, given no preferred choice, selects the
    // first entry too, unless an automatic load is running.
    const QList<StreamNode *> streams = m_audioContainer->audioStreams();
    if (!streams.isEmpty())
        showCurrentAudioInfos(streams.first());
    audioComboBoxToAudioContainer(QString());
}

void AudioModelMediator::resetToVideo()
{
    sendMessage(AUDIO, QStringLiteral("resetToVideo called"));
    sendMessage(AUDIO, QStringLiteral(" -> m_audioContainer = m_avContainer"));
    // Goes back to the video's own audio without a new analysis, as the av container already holds
    // its streams. Without an av container the pointer becomes null and the choice list is
    // emptied.
    m_audioContainer = m_avContainer.data();
    audioComboBoxToAudioContainer(QString());
    adjustToAudioHandling();
}

// ---- a separate audio file ----

void AudioModelMediator::selectAudioInput(QWidget *parent, const QString &current)
{
    QString folder = getFolder(current);
    if (folder.isEmpty()) {
        // Used only when the current path has no folder; the first field that gives a nonempty
        // text wins. videoInput holds a file path, so its folder is taken, while the other fields
        // are used as folders just as they stand.
        for (const char *field : {"videoInput", "defaultInputPath", "outputDir", "defaultOutputPath",
                                  "defaultTempPath"}) {
            const QString value = globalString(QString::fromLatin1(field));
            folder = QLatin1String(field) == QLatin1String("videoInput") ? getFolder(value) : value;
            if (!folder.isEmpty())
                break;
        }
    }
    const QString path = presenter()->getOpenFileName(parent, tr("Select input file"), folder,
                                                      tr("Input") + QLatin1String(" (*.*)"));
    sendMessage(AUDIO, QStringLiteral("New Audio input"), path);
    adjustAudioContainer(path);
}

void AudioModelMediator::adjustAudioContainer(const QString &path)
{
    sendMessage(AUDIO, QStringLiteral("adjustAudioContainer to"), path);
    // This test comes first, so it wins when both containers hold the same path. The video's path
    // and a new path both send resetAudioTools, while a path already loaded as separate audio only
    // has its choices rebuilt.
    if (m_avContainer && m_avContainer->input() == path) {
        sendMessage(AUDIO, QStringLiteral("Audio- equals videoinput -> resetting audio to"), path);
        emit resetAudioTools(path);
        return;
    }
    if (m_audioContainer && m_audioContainer->input() == path) {
        sendMessage(AUDIO, MessageText(QStringLiteral("%1 already is current audio container,...")).arg(path));
        audioComboBoxToAudioContainer(QString());
        return;
    }
    requestAudioAnalysis(path);
}

void AudioModelMediator::requestAudioAnalysis(const QString &path)
{
    // An empty path asks for nothing, so no reset goes out for it.
    if (!path.isEmpty())
        emit resetAudioTools(path);
}

void AudioModelMediator::analyseInput(const QString &input, const QString &mplayer, const QString &mediaInfo,
                                      const QString &ffmpeg, const QString &mkvmerge)
{
    sendMessage(AUDIO, QStringLiteral("AudioModelMediator::analyseInput"), input);
    // The check precedes any change: if a tool is missing, the collector keeps its infos and no
    // separate analysis is announced, so no closing signal is owed.
    if (mplayer.isEmpty() || mediaInfo.isEmpty() || ffmpeg.isEmpty() || mkvmerge.isEmpty()) {
        const QString lineStart = QStringLiteral("\r\n");
        sendMessage(ERROR, MessageText(tr("MPlayer, FFmpeg and mediaInfo have to be known to analyse audio,...")
                                       + lineStart + tr("found:") + lineStart + QLatin1String("MPlayer: %1")
                                       + lineStart + QLatin1String("MediaInfo: %2") + lineStart
                                       + QLatin1String("ffmpeg: %3") + lineStart + QLatin1String("mkvmerge: %4"))
                               .arg(mplayer, mediaInfo, ffmpeg, mkvmerge));
        return;
    }
    m_infoCollector->resetInfos();
    m_infoCollector->setToolPath(QStringLiteral("mplayer"), mplayer);
    m_infoCollector->setToolPath(QStringLiteral("MediaInfo"), mediaInfo);
    m_infoCollector->setToolPath(QStringLiteral("ffmpeg"), ffmpeg);
    m_infoCollector->setToolPath(QStringLiteral("mkvmerge"), mkvmerge);
    // Equal pointers mean that no separate audio is loaded yet. m_announcedAnalysis records that a
    // closing false is owed; it is set before setInput, so that even a collector that answers at
    // once finds it in place.
    if (m_audioContainer == m_avContainer) {
        m_announcedAnalysis = true;
        emit analyzingSeparateAudio(true);
    }
    m_infoCollector->setInput(input);
}

// The input tab holds its own routines back from analyzingSeparateAudio(true)
// until the false; a run that failed or found no audio owes it all the same.
void AudioModelMediator::endSeparateAnalysis()
{
    if (!m_announcedAnalysis)
        return;
    // Cleared before the signal goes out, so that a slot leading back here cannot send a second
    // false. With nothing announced the method does nothing, which lets each way out of
    // collectAudioInfos call it.
    m_announcedAnalysis = false;
    emit analyzingSeparateAudio(false);
}

void AudioModelMediator::deleteOwnAudioContainer()
{
    // Only the container built by collectAudioInfos is freed here; one handed in through
    // setAVContainer is left alone.
    if (!m_ownContainer)
        return;
    // The preview must not keep a stream that goes away with the container.
    if (m_previewStream && m_previewStream->parent() == m_ownContainer)
        emit currentAudioChanged(nullptr);
    // The comparison needs the old address, so it has to come before m_ownContainer is cleared.
    if (m_audioContainer == m_ownContainer)
        m_audioContainer = nullptr;
    delete m_ownContainer;
    m_ownContainer = nullptr;
}

// Builds m_ownContainer from an analysis result. A null root or a path that does not exist leaves
// the present audio in place, since both tests come before the deletion. An existing file without
// audio nodes does drop the old audio and empties the fields.
void AudioModelMediator::collectAudioInfos(DataNode *root)
{
    sendMessage(AUDIO, QStringLiteral("collectAudioInfos called,..."));
    if (!root) {
        // A failed or empty run ends the automatic load all the same.
        m_autoLoading = false;
        endSeparateAnalysis();
        return;
    }
    const DataNode *inputNode = root->findChild<DataNode *>(QStringLiteral("Input"));
    const QString path = inputNode ? inputNode->value() : QString();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        sendMessage(ERROR, tr("Input does not exist!"));
        m_autoLoading = false;
        endSeparateAnalysis();
        return;
    }
    sendMessage(AUDIO, QStringLiteral("Filling audio container,..."));
    if (m_audioContainer && m_audioContainer != m_avContainer)
        sendMessage(AUDIO, QStringLiteral("deleting old audio container,..."));
    deleteOwnAudioContainer();
    sendMessage(AUDIO, QStringLiteral(" -> m_audioContainer = NULL"));
    // deleteOwnAudioContainer leaves the pointer set when it refers to the av container, so it is
    // cleared here for that case too.
    m_audioContainer = nullptr;

    const QList<DataNode *> nodes = root->findChildren<DataNode *>(QStringLiteral("AudioID"));
    if (nodes.isEmpty()) {
        sendMessage(POPUP, tr("no audio in input,..."));
        adjustToEmptyContainer();
        m_autoLoading = false;
        endSeparateAnalysis();
        return;
    }
    m_ownContainer = new ContainerNode();
    m_ownContainer->setType(QStringLiteral("File"));
    m_ownContainer->setInput(path);
    m_ownContainer->setSource(path);
    m_audioContainer = m_ownContainer;
    sendMessage(AUDIO, QStringLiteral(" -> m_audioContainer = new container for"), path);
    // The container lists the stream added last first: walk backwards so that
    // it lists them in tree order.
    for (int i = int(nodes.size()) - 1; i >= 0; --i) {
        auto *stream = new StreamNode(m_ownContainer, path);
        stream->setData(QStringLiteral("Audio"), nodes.at(i));
        m_ownContainer->addStream(stream);
        // With three nodes the index runs 2, 1, 0, so the labels end up showing the first track.
        showCurrentAudioInfos(stream);
    }
    audioComboBoxToAudioContainer(QString());
    adjustToCurrentAudio();
    if (getBool(QStringLiteral("autoPassthrough")) || getBool(QStringLiteral("customAddAll")))
        addCurrentAudioToList();
    m_autoLoading = false;
    // The audio is now separate from the video, so false is sent even if this run was never
    // announced. Clearing the flag first keeps endSeparateAnalysis below from sending it twice.
    if (m_audioContainer != m_avContainer) {
        m_announcedAnalysis = false;
        emit analyzingSeparateAudio(false);
    }
    endSeparateAnalysis();
}

// ---- the stream choices ----

void AudioModelMediator::audioComboBoxToAudioContainer(const QString &preferred)
{
    sendMessage(AUDIO, QStringLiteral(" AudioModelMediator audioComboBoxToAudioContainer,.."));
    if (!m_audioContainer) {
        setElements(kCurrentAudio, QStringList());
        sendMessage(AUDIO, QStringLiteral(" AudioModelMediator audioComboBoxToAudioContainer(3),.. finished"));
        return;
    }
    QStringList elements = ModelHelper::audioComboElementsFor(m_audioContainer);
    for (QString &element : elements)
        element = choiceText(element);
    setElements(kCurrentAudio, elements);
    // During an automatic load the list is filled but stays disabled, and no choice is set.
    // collectAudioInfos clears m_autoLoading when it ends.
    const bool enabled = !elements.isEmpty() && !m_autoLoading;
    setEnabled(kCurrentAudio, enabled);
    if (!enabled) {
        sendMessage(AUDIO, QStringLiteral(" AudioModelMediator audioComboBoxToAudioContainer (1),.. finished"));
        return;
    }
    // first() needs a nonempty list, which the test of enabled guarantees. With the entries "1:
    // en" and "2: de", a preferred "2: de" is taken, while an empty or unknown one falls back to
    // "1: en".
    const QString value = !preferred.isEmpty() && elements.contains(preferred) ? preferred : elements.first();
    sendMessage(AUDIO, QStringLiteral("  -> set current audio to"), value);
    setValue(kCurrentAudio, value);
    sendMessage(AUDIO, QStringLiteral(" AudioModelMediator audioComboBoxToAudioContainer(2),.. finished"));
}

// Gives up the container in use without freeing it; ownership stays where it was. The missing
// values show as "?", and the audio input becomes empty.
void AudioModelMediator::adjustToEmptyContainer()
{
    sendMessage(AUDIO, QStringLiteral("Adjusting to empty container,..."));
    m_audioContainer = nullptr;
    sendMessage(AUDIO, QStringLiteral(" -> m_audioContainer = NULL"));
    setValue(QStringLiteral("audioLangLabel"), QStringLiteral("?"));
    setValue(kAudioInput, QString());
    setValue(QStringLiteral("stretchLabel"), QStringLiteral("?"));
    resetCurrentAudioInfos();
}

void AudioModelMediator::setCurrentAudioInput(const QString &choice)
{
    // The list entries had their separators replaced when they were filled in, so the choice needs
    // the same treatment to be found: "2: a ### b" is looked up as "2: a # b".
    const QString value = choiceText(choice);
    if (value.isEmpty()) {
        sendMessage(AUDIO, QStringLiteral("AudioModelMediator setCurrentAudioInput ignored empty value"));
        return;
    }
    sendMessage(AUDIO, QStringLiteral("AudioModelMediator setCurrentAudioInput, value"), value);
    if (!m_audioContainer) {
        sendMessage(AUDIO, QStringLiteral("AudioModelMediator audio&av container are empty,... nothing to to,.."));
        return;
    }
    const QStringList elements = getElements(kCurrentAudio);
    if (elements.isEmpty() || (elements.size() == 1 && elements.first().isEmpty())) {
        sendMessage(AUDIO, QStringLiteral("AudioModelMediator current audio is empty,... nothing to to,.."));
        return;
    }
    if (!elements.contains(value)) {
        sendMessage(AUDIO, MessageText(QStringLiteral("currentAudio elements do not contain %1 -> adjusting elements,..."))
                               .arg(value));
        // The list may be older than the container, so it is rebuilt, with the wanted value as the
        // preferred choice.
        audioComboBoxToAudioContainer(value);
    }
    setValue(kCurrentAudio, value);
    adjustToCurrentAudio();
}

// ---- adjusting to the current stream ----

void AudioModelMediator::adjustToCurrentAudio()
{
    sendMessage(AUDIO, QStringLiteral("Adjusting to current audio..."));
    if (!m_audioContainer) {
        sendMessage(AUDIO, QStringLiteral(" m_audioContainer is NULL -> nothing to do,..."));
        adjustToEmptyContainer();
        return;
    }
    const QList<StreamNode *> streams = m_audioContainer->audioStreams();
    sendMessage(AUDIO, QLatin1String(" audio count in audio container (") + m_audioContainer->input() + QLatin1Char(')'),
                int(streams.size()));
    if (streams.isEmpty()) {
        adjustToNoAudioPresent();
        return;
    }
    const QString current = getString(kCurrentAudio);
    if (current.isEmpty())
        return;
    const QRegExp pattern = wildcardContainsEscaped(current);
    const QStringList elements = getElements(kCurrentAudio);
    // The lookup relies on the choices and audioStreams() having the same order: a match at index
    // 1 stands for the second stream. The first match wins, so of two equal entries the earlier
    // one is used, and -1 remains if none fits.
    int index = -1;
    for (int i = 0; i < elements.size(); ++i) {
        if (pattern.exactMatch(elements.at(i))) {
            index = i;
            break;
        }
    }
    // Covers both a choice without a match and a list longer than the container's streams. The
    // null stream then resets the labels before the error is reported.
    StreamNode *stream = index >= 0 && index < streams.size() ? streams.at(index) : nullptr;
    showCurrentAudioInfos(stream);
    if (!stream) {
        reportMissingAudioStream(index);
        return;
    }
    // Has to follow showCurrentAudioInfos, which puts the stream's raw channel text into
    // audioChannelLabel; this call replaces it with the count to be shown.
    adjustChannelsToCurrentAudio(stream);
    adjustLanguageToCurrentAudio(stream);
    setValue(QStringLiteral("audioDialNormLabel"), stream->getValue(QStringLiteral("Dialog Normalization")));
    adjustDelayToCurrentAudio(stream);
    const QString input = stream->input();
    adjustStretchToCurrentAudio(input, stream);
    setValue(kAudioInput, input);
    // The preview hears only of streams from the current video input. m_previewStream remembers
    // the one it got, so that deleteOwnAudioContainer can withdraw it before the stream is
    // destroyed.
    if (globalString(QStringLiteral("videoInput")) == input) {
        m_previewStream = stream;
        emit currentAudioChanged(stream);
    }
}

void AudioModelMediator::showCurrentAudioInfos(StreamNode *stream)
{
    sendMessage(AUDIO, QStringLiteral("show current audio infos,.."));
    if (!stream) {
        resetCurrentAudioInfos();
        return;
    }
    showStreamValue(stream, QStringLiteral("AudioID"), QStringLiteral("audioIDLabel"));
    QString language = stream->getValue(QStringLiteral("Language")).trimmed();
    // "und" is the standard language code for undetermined, so it is shown like a missing
    // language.
    if (language.isEmpty() || language == QLatin1String("und"))
        language = QStringLiteral("?");
    // Written only when the text differs, so that an unchanged label sets nothing off;
    // showStreamValue keeps the same rule.
    if (getString(QStringLiteral("audioLangLabel")) != language)
        setValue(QStringLiteral("audioLangLabel"), language);
    showStreamValue(stream, QStringLiteral("Format"), QStringLiteral("audioFormatLabel"));
    showStreamValue(stream, QStringLiteral("Bit rate"), QStringLiteral("audioBitrateLabel"));
    showStreamValue(stream, QStringLiteral("Channels"), QStringLiteral("audioChannelLabel"));
    showStreamValue(stream, QStringLiteral("Sample rate"), QStringLiteral("samplerateLabel"));
    // The delay as players play the stream: an encoder's priming is none.
    const QString delay = stream->getValue(QStringLiteral("Video delay")).trimmed().isEmpty()
                              ? QStringLiteral("?")
                              : QString::number(StreamDelay::playedDelayOf(stream));
    if (getString(QStringLiteral("videoDelayLabel")) != delay)
        setValue(QStringLiteral("videoDelayLabel"), delay);
}

void AudioModelMediator::showStreamValue(StreamNode *stream, const QString &name, const QString &field)
{
    QString text = stream->getValue(name);
    if (text.isEmpty())
        text = QStringLiteral("?");
    if (getString(field) != text)
        setValue(field, text);
}

void AudioModelMediator::resetCurrentAudioInfos()
{
    for (const char *field : {"audioIDLabel", "audioLangLabel", "audioFormatLabel", "audioBitrateLabel",
                              "audioChannelLabel", "samplerateLabel", "videoDelayLabel"})
        setValue(QString::fromLatin1(field), QStringLiteral("?"));
}

void AudioModelMediator::adjustDelayToCurrentAudio(StreamNode *stream)
{
    sendMessage(AUDIO, QStringLiteral(" adjusting delay to current audio"));
    // The field shows and takes the delay as players play the stream; the
    // priming before an AAC stream's sound is no delay.
    int delay = StreamDelay::playedDelayOf(stream);
    // A delay of 0 needs no override, so the message appears only when an actual offset is
    // discarded.
    if (delay != 0 && getBool(QStringLiteral("ignoreInputOfSourceDelay"))) {
        sendMessage(AUDIO, MessageText(QStringLiteral("Adjusting delay from %1 to 0 since ignore delay is active!")).arg(delay));
        delay = 0;
    }
    sendMessage(AUDIO, QStringLiteral(" -> delay"), delay);
    setValue(QStringLiteral("audioDelay"), delay);
}

void AudioModelMediator::adjustChannelsToCurrentAudio(StreamNode *stream)
{
    sendMessage(AUDIO, QStringLiteral(" adjusting channel count and downMix to current audio"));
    bool ok = false;
    // The whole text must be a number: "6" gives 6, while "8 / 6" or an empty text fails, counts
    // as 0 and is shown as "?".
    int channels = stream->getValue(QStringLiteral("Channels")).trimmed().toInt(&ok, 10);
    if (!ok)
        channels = 0;
    // Eight channels are shown as 6 while downsampleDTSHD is on. outputChannelCount gets the
    // unreduced count together with the switch, so the reduction must not be applied to its
    // argument.
    const int shown = channels == 8 && getBool(QStringLiteral("downsampleDTSHD")) ? 6 : channels;
    // The same rule as the logic service's, so that the stored count does not
    // depend on which of the two ran last.
    const int target = AudioInternalLogicService::outputChannelCount(
        getString(QStringLiteral("downMix")), channels, getBool(QStringLiteral("downsampleDTSHD")),
        getString(QStringLiteral("soxCustom")));
    setValue(QStringLiteral("targetChannelCount"), QString::number(target));
    setValue(QStringLiteral("audioChannelLabel"), shown > 0 ? QString::number(shown) : QStringLiteral("?"));
}

void AudioModelMediator::adjustLanguageToCurrentAudio(StreamNode *stream)
{
    sendMessage(AUDIO, QStringLiteral(" adjusting language to current audio"));
    QString language = stream->getValue(QStringLiteral("Language"));
    if (language.isEmpty() || language == QLatin1String("und"))
        language = QStringLiteral("?");
    sendMessage(AUDIO, QStringLiteral(" -> language"), language);
    setValue(QStringLiteral("audioLangLabel"), language);
}

void AudioModelMediator::adjustStretchToCurrentAudio(const QString &input, StreamNode *stream)
{
    sendMessage(AUDIO, QStringLiteral(" adjusting stretch to current audio,..."));
    // A stretch is taken only from a Matroska file that is loaded as the video itself and has a
    // video stream. For separate audio stretchLabel keeps its value.
    if (isMatroskaFile(input) && m_avContainer && m_avContainer == m_audioContainer
        && !m_avContainer->videoStreams().isEmpty()) {
        const QString stretch = stream->stretch();
        sendMessage(AUDIO, QStringLiteral(" -> stretching"), stretch);
        setValue(QStringLiteral("stretchLabel"), stretch);
        return;
    }
    sendMessage(AUDIO, QStringLiteral(" -> nothing to do"));
}

void AudioModelMediator::reportMissingAudioStream(int position)
{
    // The position is -1 when the choice matched no entry, and otherwise an index beyond the last
    // stream.
    sendMessage(ERROR, MessageText(tr("There's no audiostream at index: %1")).arg(position));
    setValue(kAudioInput, QString());
    resetCurrentAudioInfos();
}

void AudioModelMediator::grabDelayFromFileName()
{
    if (!m_audioContainer || m_audioContainer->input().isEmpty())
        return;
    const QString path = m_audioContainer->input();
    sendMessage(AUDIO, QStringLiteral("grab delay from filename"));
    if (getBool(QStringLiteral("ignoreInputOfSourceDelay"))) {
        sendMessage(AUDIO, QStringLiteral("Ignoring delay from input since ignore delay is active!"));
        // This comes before the name is examined, so even a name without a delay sets the field to
        // 0. With the switch off, such a name leaves the field untouched.
        setValue(QStringLiteral("audioDelay"), 0);
        return;
    }
    // The name must hold DELAY and also "ms" followed by an underscore or a dot. If both forms
    // occur, the underscore form decides where the text is cut.
    const bool underscore = path.contains(QLatin1String("ms_"));
    if (!path.contains(QLatin1String("DELAY")) || (!underscore && !path.contains(QLatin1String("ms."))))
        return;
    // For "x DELAY -120ms.ac3" the last blank stands before -120; cutting at "ms." leaves " -120",
    // which is read as -120 once trimmed.
    const int blank = path.lastIndexOf(QLatin1Char(' '));
    QString text = blank >= 0 ? path.mid(blank) : path;
    const int marker = text.indexOf(underscore ? QLatin1String("ms_") : QLatin1String("ms."));
    // The marker was found in the whole path but may lie before the last blank. The text then
    // loses just its last character, and the conversion below decides whether the rest is a
    // number.
    text = marker >= 0 ? text.left(marker) : text.left(text.size() - 1);
    if (text.trimmed() != QLatin1String("0"))
        sendMessage(AUDIO, QStringLiteral(" -> found"), text);
    // The delay field reads a text that is no number as 0 and refuses one
    // outside its range.
    bool ok = false;
    const int delay = text.trimmed().toInt(&ok, 10);
    setValue(QStringLiteral("audioDelay"), ok ? delay : 0);
}
