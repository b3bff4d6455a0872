/*
 * Turns the node tree of an analysed input into containers and streams, and keeps the main tab's
 * model fields in step with the source chosen from them. insertFileData and insertDvdTitles build
 * a container per input or DVD title, video first, and hang extra nodes into the analysis tree
 * itself before a stream is given its node. The setCurrent methods write ranges, choices and start
 * values for a chosen container; adjustChapterSelection turns the chapter fields into times and a
 * length. The batch methods step the title or chapter fields through a range, emit addJobToQueue
 * at each step and then put those fields back. The mediator itself remembers just the video
 * handling that a source without video displaced.
 */
#include "input/maintab/MainTabMediator.h"

#include "core/CommandText.h"
#include "core/gui/Presenter.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/helpers/TextFiles.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/ContainerNode.h"
#include "core/inputtree/DataNode.h"
#include "core/inputtree/StreamNode.h"
#include "core/messaging/Messaging.h"
#include "core/model/VidraxModel.h"
#include "core/tables/FileTypes.h"
#include "input/maintab/MainTabModel.h"

#include <QWidget>

namespace {

// Stands between the entries of the "Subtitles" and "chapters" values. The spaces belong to it, so
// a bare "###" inside an entry does not split it.
const QString listSeparator = QStringLiteral(" ### ");
const QString lineBreak = QStringLiteral("\r\n");

// Searches by object name at any depth, direct children before deeper ones, and compares the whole
// name: "VideoID" does not find "VideoIDs". A null start gives null, so lookups can be chained and
// checked once at the end.
DataNode *findNode(const QObject *below, const QString &name)
{
    return below ? below->findChild<DataNode *>(name) : nullptr;
}

QList<DataNode *> findNodes(const QObject *below, const QString &name)
{
    return below ? below->findChildren<DataNode *>(name) : QList<DataNode *>();
}

// A missing node and a node with an empty value both read as an empty string; where the difference
// matters, callers use findNode and test the pointer.
QString valueOf(const QObject *below, const QString &name)
{
    const DataNode *node = findNode(below, name);
    return node ? node->value() : QString();
}

// A missing or non-numeric count reads as 0, which the chapter methods treat as "no chapters".
int chapterCountOf(const StreamNode *stream)
{
    bool ok = false;
    const int count = stream->getValue(QStringLiteral("Chapter count")).trimmed().toInt(&ok);
    return ok ? count : 0;
}

} // namespace

MainTabMediator::MainTabMediator(QObject *parent, VidraxModel *model)
    : ModelGuiMediator(parent, model)
{
    setObjectName(QStringLiteral("MainTabMediator"));
}

MainTabMediator::~MainTabMediator() = default;

// ================================================================== files

QList<ContainerNode *> MainTabMediator::insertFileData(DataNode *infos)
{
    // The search is recursive, so inputs nested deeper in the tree count as well. The index and
    // the source count given to a container both refer to this list.
    const QList<DataNode *> inputs = findNodes(infos, QStringLiteral("Input"));
    sendMessage(MAINTAB, QStringLiteral(" insertFileData, source count"), int(inputs.size()));
    QList<ContainerNode *> containers;
    for (int i = 0; i < inputs.size(); ++i) {
        if (ContainerNode *container = createFileContainer(inputs.at(i), i, int(inputs.size())))
            containers << container;
    }
    return containers;
}

// Builds the container without a parent, so whoever receives it has to take it over. Video must
// come before subtitles, because whether subtitles are read at all depends on a video stream
// having been accepted.
ContainerNode *MainTabMediator::createFileContainer(DataNode *input, int index, int count)
{
    if (!input)
        return nullptr;
    sendMessage(MAINTAB, QStringLiteral("  creating new file container"));
    const QString path = input->value();
    auto *container = new ContainerNode();
    // A playlist file makes the source a Blu-ray even while the BluraySupport field is off,
    // whatever the case of its extension.
    const bool bluray = getBool(QStringLiteral("BluraySupport"))
                        || path.endsWith(QLatin1String(".mpls"), Qt::CaseInsensitive);
    container->setType(bluray ? QStringLiteral("Blu-ray") : QStringLiteral("File"));
    sendMessage(MAINTAB, bluray ? QStringLiteral("   container typ -> Blu-ray")
                                : QStringLiteral("   container typ -> File"));
    sendMessage(MAINTAB, QStringLiteral("   sourceCount"), count);
    container->setSourceCount(count);
    sendMessage(MAINTAB, QStringLiteral("   index"), index);
    container->setIndex(index);
    if (const DataNode *requires = findNode(input, QStringLiteral("Requires"))) {
        sendMessage(MAINTAB, QStringLiteral("   requires"), requires->value());
        container->setRequires(requires->value());
    }
    sendMessage(MAINTAB, QStringLiteral("   input"), path);
    // For a file, input and source are the same path. A DVD container differs: its input is the
    // title's name and its source the folder.
    container->setInput(path);
    container->setSource(path);
    sendMessage(MAINTAB, QStringLiteral("   setting container tags"));
    container->setContainerTags(valueOf(input, QStringLiteral("container tags")));
    sendMessage(MAINTAB, QStringLiteral("   setting writing application"));
    container->setWritingApplication(valueOf(input, QStringLiteral("Writing application")));

    // Stretch factors are used for Matroska inputs only, since they are looked up by mkvmerge
    // track ID. When stretch is true, stretching is not null.
    DataNode *stretching = findNode(input, QStringLiteral("Stretching"));
    const bool stretch = stretching && isMatroskaFile(path);
    sendMessage(MAINTAB, QStringLiteral("   creating new file container video"));
    // Null when the input has no video stream with both a length and a frame rate; the subtitles
    // are then left out, the audio is still added.
    StreamNode *firstVideo = addVideoStreams(container, input, path, stretching, stretch);
    if (const DataNode *attachments = findNode(input, QStringLiteral("Attachments"))) {
        sendMessage(MAINTAB, QStringLiteral("   setting attachments"));
        container->setAttachments(attachments->value());
    }
    if (firstVideo && !isRawAudioFile(path)) {
        sendMessage(MAINTAB, QStringLiteral("   setting subtitles"));
        addSubtitleStreams(input, container);
    }
    sendMessage(MAINTAB, QStringLiteral("   setting audio"));
    addAudioStreams(container, input, path, stretching, stretch);
    return container;
}

// Returns the accepted stream that is first in tree order, or null if none was accepted. Rejected
// streams do not stop the others.
StreamNode *MainTabMediator::addVideoStreams(ContainerNode *container, DataNode *input, const QString &path,
                                             DataNode *stretching, bool stretch)
{
    const QList<DataNode *> videoIds = findNodes(input, QStringLiteral("VideoID"));
    sendMessage(MAINTAB, QStringLiteral("   video ID count"), int(videoIds.size()));
    // The name of an input's one video stream, as ffprobe read it.
    const QString videoName = videoIds.size() == 1 ? valueOf(input, QStringLiteral("videoTrackName")) : QString();
    // The name is non-empty only if there is exactly one video stream, so constFirst is not
    // reached with an empty list. A track name already in the tree wins over ffprobe's.
    if (!videoName.isEmpty() && !findNode(videoIds.constFirst(), QStringLiteral("Track name")))
        new DataNode(QStringLiteral("Track name"), videoName, videoIds.constFirst());
    StreamNode *last = nullptr;
    // A container lists the streams added last first: walk backwards so that
    // it lists them in tree order.
    for (int k = int(videoIds.size()) - 1; k >= 0; --k) {
        sendMessage(MAINTAB, QStringLiteral("   create new container for"), path);
        // The stream belongs to the container from its creation, but is listed there only once
        // setVideoStream has called addStream.
        auto *stream = new StreamNode(container, path);
        sendMessage(MAINTAB, QStringLiteral("    set video"));
        if (!setVideoStream(container, stream, videoIds, k)) {
            // setVideoStream fails before addStream, so the container's list does not hold this
            // stream yet and it can be deleted here.
            delete stream;
            continue;
        }
        if (stretch) {
            sendMessage(MAINTAB, QStringLiteral("    handling stretch infos"));
            // The track ID is read from the node that setVideoStream attached, so this has to
            // follow it. A stream with mkvID 2 takes its factor from the node "Track_2"; without
            // an ID or such a node no factor is set.
            const QString trackId = stream->getValue(QStringLiteral("mkvID"));
            const DataNode *factor = trackId.isEmpty()
                                         ? nullptr
                                         : findNode(stretching, QLatin1String("Track_") + trackId);
            if (factor) {
                sendMessage(MAINTAB, QStringLiteral("     set stretch"));
                stream->setStretch(factor->value());
            }
        }
        // The loop runs down to 0, so the final assignment comes from the lowest accepted index.
        // With three video IDs of which number 0 is rejected, the result is the stream of number
        // 1.
        last = stream;
    }
    return last;
}

// Adds the nodes later steps read below the VideoID node, then hands that node to the stream and
// lists the stream in the container. Returns false, with the stream unlisted, if the length or the
// frame rate is missing; the caller must then delete the stream.
bool MainTabMediator::setVideoStream(ContainerNode *container, StreamNode *stream,
                                     const QList<DataNode *> &videoIds, int k)
{
    DataNode *node = videoIds.at(k);
    // The title is the zero-based position among the input's video IDs: three streams get "0", "1"
    // and "2". It is added before the checks, so a rejected node carries one too.
    new DataNode(QStringLiteral("Title"), QString::number(k), node);
    const DataNode *length = findNode(node, QStringLiteral("Length"));
    if (!length) {
        sendMessage(MAINTAB, QStringLiteral("Didn't find a 'Length' info node! -> stream will be ignored"));
        return false;
    }
    // The selection starts as the whole stream. adjustChapterSelection later replaces this value
    // with a number of seconds.
    new DataNode(QStringLiteral("Selection length"), length->value(), node);
    const DataNode *frameRate = findNode(node, QStringLiteral("Frame rate"));
    if (!frameRate) {
        sendMessage(ERROR, tr("Didn't find a 'Frame rate' info node! -> stream will be ignored"));
        return false;
    }
    const QString rate = frameRate->value();
    // The rate may have been found at any depth below the node; after this a direct child holds
    // it.
    new DataNode(QStringLiteral("Frame rate"), rate, node);
    new DataNode(QStringLiteral("Video stream count"), QString::number(videoIds.size()), node);
    new DataNode(QStringLiteral("Start pos"), QStringLiteral("0"), node);
    new DataNode(QStringLiteral("DVDInput"), QStringLiteral("false"), node);
    // The node has to be complete before this: the stream is given the VideoID node alone, and
    // what later lookups such as "Length" or "Chapter count" return comes from it.
    stream->setData(QStringLiteral("Video"), node);
    container->addStream(stream);
    return true;
}

// Audio has no required nodes here, so an AudioID node is not rejected, unlike on a DVD, where one
// without a bit rate is skipped. The list is walked backwards for the same reason as the video
// streams.
void MainTabMediator::addAudioStreams(ContainerNode *container, DataNode *input, const QString &path,
                                      DataNode *stretching, bool stretch)
{
    const QList<DataNode *> audioIds = findNodes(input, QStringLiteral("AudioID"));
    sendMessage(MAINTAB, QStringLiteral("   audio stream count"), int(audioIds.size()));
    for (int k = int(audioIds.size()) - 1; k >= 0; --k) {
        auto *stream = new StreamNode(container, path);
        stream->setData(QStringLiteral("Audio"), audioIds.at(k));
        if (stretch)
            setStretch(stream, stretching, stream->getValue(QStringLiteral("mkvID")));
        container->addStream(stream);
    }
}

// Does for audio what addVideoStreams does inline for video. An empty ID is turned away first, as
// it would otherwise look for a node named just "Track_".
void MainTabMediator::setStretch(StreamNode *stream, DataNode *stretching, const QString &trackId)
{
    if (trackId.isEmpty())
        return;
    if (const DataNode *factor = findNode(stretching, QLatin1String("Track_") + trackId))
        stream->setStretch(factor->value());
}

// Works out flags, title and picture start for each listed subtitle and passes them to
// addSubtitleStream, which checks the entry and builds the stream. The number of subtitles comes
// from the "Subtitle count" node below "VideoIDs", the entries from the "Subtitles" text.
void MainTabMediator::addSubtitleStreams(DataNode *input, ContainerNode *container)
{
    const DataNode *videoIds = findNode(input, QStringLiteral("VideoIDs"));
    // videoIds may still be null here; findNode then returns null and the test below catches both
    // cases.
    const DataNode *countNode = findNode(videoIds, QStringLiteral("Subtitle count"));
    if (!videoIds || videoIds->children().isEmpty() || !countNode) {
        sendMessage(MAINTAB, QStringLiteral("   no video nothing to do"));
        return;
    }
    const int count = countNode->intValue();
    if (count == 0) {
        sendMessage(MAINTAB, QStringLiteral("   no subtitles nothing to do"));
        return;
    }
    const QString path = input->value();
    const bool matroska = isMatroskaFile(path);
    const QString subtitles = valueOf(input, QStringLiteral("Subtitles"));
    QString defaultId;
    QString forcedId;
    if (matroska) {
        sendMessage(MAINTAB, QStringLiteral("   setting subtitle default/forced"));
        defaultId = valueOf(input, QStringLiteral("subtitleDefault"));
        forcedId = valueOf(input, QStringLiteral("subtitleForced"));
    }
    // Containers mark their flags per stream, as ffprobe read them; a
    // subtitle's stream order is its ffmpeg number. Without ffprobe's
    // reading a Matroska input has mkvmerge's one track of each flag.
    const bool perStream = findNode(input, QStringLiteral("defaultStreams")) != nullptr;
    // Lists of stream orders such as "2,4". An absent list splits into one empty string, which
    // cannot match, because only numeric orders are looked up in it.
    const QStringList defaultStreams = valueOf(input, QStringLiteral("defaultStreams")).split(QLatin1Char(','));
    const QStringList forcedStreams = valueOf(input, QStringLiteral("forcedStreams")).split(QLatin1Char(','));
    const QStringList entries = subtitles.split(listSeparator);
    // Backwards for the container's last-first listing, as with video and audio. The index passed
    // on still counts from the front.
    for (int e = count - 1; e >= 0; --e) {
        // A count beyond the listed entries reads as an empty entry.
        const QString entry = entries.value(e);
        // An entry is five comma-separated fields: the subtitle's value, language, ID, stream
        // order and type. The field count is not checked until addSubtitleStream, so fields are
        // read with value(), which gives an empty string for a missing one.
        const QStringList fields = entry.trimmed().split(QLatin1Char(','));
        const QString id = fields.value(2);
        const QString order = fields.value(3).trimmed();
        bool numbered = false;
        // toInt sets the flag before the right-hand side reads it. "3" is numbered; "-1" fails the
        // range test; an empty order converts to 0 but leaves the flag false, so it is not
        // mistaken for stream 0.
        numbered = order.toInt(&numbered) >= 0 && numbered; // ffmpeg numbers streams from 0
        // Chooses what the flags are compared with: the mkvmerge track ID for a Matroska input
        // without ffprobe's lists, the stream order otherwise. With defaultStreams "2,4", a
        // subtitle of order 4 is a default one and one of order 3 is not.
        const bool byId = matroska && !perStream;
        // The test for an empty ID matters when the input names no default track: defaultId is
        // then empty too and would equal a missing ID. The forced flag needs the same test.
        const bool isDefault = byId ? !id.isEmpty() && id == defaultId : numbered && defaultStreams.contains(order);
        const bool isForced = byId ? !id.isEmpty() && id == forcedId : numbered && forcedStreams.contains(order);
        // Looked up by order, so order 3 reads "streamTitle_3". Without a usable order the title
        // stays empty and no "Track name" node is made.
        const QString title = numbered ? valueOf(input, QStringLiteral("streamTitle_") + order) : QString();
        // A transport stream's subtitle is listed by its PID.
        const QString pictureStart = numbered ? valueOf(input, QStringLiteral("pictureStart_") + order)
                                              : valueOf(input, QStringLiteral("pictureStartOfId_") + id.trimmed());
        addSubtitleStream(input, container, entry, e, isDefault, isForced, title, pictureStart);
    }
}

// Turns one entry into a Subtitle node with its stream and lists it in the container. An empty
// entry or one with the wrong number of fields is logged and left out; nothing has been created by
// then.
void MainTabMediator::addSubtitleStream(DataNode *input, ContainerNode *container, const QString &entry,
                                        int index, bool isDefault, bool isForced, const QString &title,
                                        const QString &pictureStart)
{
    sendMessage(ANALYSIS, QStringLiteral("   setting subtitle"), index);
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral("   -> is empty"));
        return;
    }
    const QStringList fields = trimmed.split(QLatin1Char(','));
    // Exactly five: a further comma inside a field makes it six and the entry is ignored, since
    // the fields could no longer be told apart by position.
    if (fields.size() != 5) {
        sendMessage(ANALYSIS, QStringLiteral("    ignoring, not enough data"), trimmed);
        return;
    }
    const QString path = input->value();
    // The resulting tree is Subtitle, below it SubtitleID and SubtitleOrder, and below SubtitleID
    // what describes the track: flags, name, picture start, language and type. The root has no
    // parent until it is handed to the stream at the end.
    auto *subtitle = new DataNode(QStringLiteral("Subtitle"), fields.at(0));
    if (path.endsWith(QLatin1String(".mpls")))
        new DataNode(QStringLiteral("PlaylistItems"), valueOf(input, QStringLiteral("PlaylistItems")), subtitle);
    auto *subtitleId = new DataNode(QStringLiteral("SubtitleID"), fields.at(2), subtitle);
    new DataNode(QStringLiteral("SubtitleOrder"), fields.at(3), subtitle);
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    new DataNode(QStringLiteral("default"), flag(isDefault), subtitleId);
    new DataNode(QStringLiteral("forced"), flag(isForced), subtitleId);
    if (!title.isEmpty())
        new DataNode(QStringLiteral("Track name"), title, subtitleId);
    // Where the picture it is shown with starts on the input's clock (ms).
    if (!pictureStart.isEmpty())
        new DataNode(QStringLiteral("Picture start"), pictureStart, subtitleId);
    // "und" is the ISO 639-2 code for an undetermined language, so the Language node made here is
    // not empty.
    new DataNode(QStringLiteral("Language"), fields.at(1).isEmpty() ? QStringLiteral("und") : fields.at(1),
                 subtitleId);
    QString typ = fields.at(4);
    if (typ.isEmpty()) {
        // An entry without a type gets one from the kind of source. DVD is asked first, so with
        // both fields on the type is S_VOBSUB; with neither on it is S_TEXT.
        if (getBool(QStringLiteral("DVDSupport")))
            typ = QStringLiteral("S_VOBSUB");
        else if (getBool(QStringLiteral("BluraySupport")))
            typ = QStringLiteral("S_HDMV/PGS");
        else
            typ = QStringLiteral("S_TEXT");
    }
    new DataNode(QStringLiteral("Typ"), typ, subtitleId);
    auto *stream = new StreamNode(container, path);
    stream->setData(QStringLiteral("Subtitle"), subtitle);
    container->addStream(stream);
}

// =================================================================== DVDs

QList<ContainerNode *> MainTabMediator::insertDvdTitles(DataNode *infos)
{
    // Builds one container per usable title below the "Titles" node. Without a folder or that node
    // the list is empty; titles that setDvdVideoStream refuses are missing from it.
    QList<ContainerNode *> containers;
    const QString folder = valueOf(infos, QStringLiteral("Input"));
    const DataNode *titlesNode = findNode(infos, QStringLiteral("Titles"));
    if (folder.isEmpty() || !titlesNode)
        return containers;
    QList<DataNode *> titles;
    // Takes direct children only, not findNodes: a title is recognised by its place below
    // "Titles", as its object name is its own and not a common one.
    for (QObject *child : titlesNode->children()) {
        if (auto *title = qobject_cast<DataNode *>(child))
            titles << title;
    }
    // Counts the titles before dummies are dropped, and the index follows the same list. If the
    // second of three titles is a dummy, the two containers left have the indexes 0 and 2 and a
    // source count of 3.
    const int count = int(titles.size());
    for (int i = 0; i < count; ++i) {
        DataNode *title = titles.at(i);
        sendMessage(MAINTAB, QStringLiteral("Adding infos for title"), title->objectName());
        auto *container = new ContainerNode();
        container->setSourceCount(count);
        container->setIndex(i);
        container->setInput(title->objectName());
        container->setType(QStringLiteral("DVD"));
        container->setSource(folder);
        auto *video = new StreamNode(container, folder);
        video->setTitleName(title->objectName());
        // Done before audio and subtitles, because a title without usable video is dropped as a
        // whole.
        if (!setDvdVideoStream(title, container, video)) {
            delete container; // the stream goes with it
            continue;
        }
        sendMessage(MAINTAB, QStringLiteral("setting audio infos.."));
        const QList<DataNode *> audioIds = findNodes(title, QStringLiteral("AudioID"));
        for (int k = int(audioIds.size()) - 1; k >= 0; --k) {
            DataNode *audio = audioIds.at(k);
            // An audio track without a bit rate is left out while the rest of the title is kept.
            if (!findNode(audio, QStringLiteral("Bit rate")))
                continue;
            new DataNode(QStringLiteral("Raw Audio"), QStringLiteral("true"), audio);
            auto *stream = new StreamNode(container, folder);
            stream->setData(QStringLiteral("Audio"), audio);
            container->addStream(stream);
        }
        sendMessage(MAINTAB, QStringLiteral("setting subtitle infos.."));
        const QList<DataNode *> subtitleIds = findNodes(title, QStringLiteral("SubtitleID"));
        for (int k = int(subtitleIds.size()) - 1; k >= 0; --k) {
            DataNode *subtitle = subtitleIds.at(k);
            new DataNode(QStringLiteral("Typ"), QStringLiteral("S_VOBSUB"), subtitle);
            // DVD subpictures have no frame rate of their own.
            new DataNode(QStringLiteral("Frame rate"), QString(), subtitle);
            auto *stream = new StreamNode(container, folder);
            stream->setData(QStringLiteral("Subtitle"), subtitle);
            container->addStream(stream);
        }
        sendMessage(MAINTAB, QStringLiteral("checking for warnings.."));
        const QList<DataNode *> warnings = findNodes(title, QStringLiteral("WARNING"));
        // Equal texts are added once. The warnings A, B, A are read from the end, so A and B are
        // added and the remaining A is skipped.
        QStringList added;
        for (int k = int(warnings.size()) - 1; k >= 0; --k) {
            const QString text = warnings.at(k)->value();
            if (text.isEmpty() || added.contains(text))
                continue;
            added << text;
            container->addWarning(text);
        }
        sendMessage(MAINTAB, QStringLiteral("adding infos to inputs..."));
        containers << container;
    }
    return containers;
}

// Checks the title's video and only then adds nodes to the tree, so a refused title's nodes stay
// as they were. Returns false with the stream unlisted; the caller deletes the container together
// with it.
bool MainTabMediator::setDvdVideoStream(DataNode *title, ContainerNode *container, StreamNode *stream)
{
    sendMessage(MAINTAB, QStringLiteral("setting dvd container video infos.."));
    DataNode *videoId = findNode(title, QStringLiteral("VideoID"));
    if (!videoId) {
        // A title without a VideoID is reported as an error; the later refusals are information
        // only, as dummy titles are taken to be their cause.
        sendMessage(ERROR, MessageText(tr("Didn't find VideoID node in: %1")).arg(dataNodeToXml(title)));
        return false;
    }
    const DataNode *length = findNode(videoId, QStringLiteral("Length"));
    if (!length) {
        sendMessage(INFO, MessageText(tr("Found no Length info for title: %1")).arg(dataNodeToXml(title))
                              + lineBreak
                              + tr("-> probably a dummy track, with no audio&video data, which is ignored now"));
        return false;
    }
    // Half a second is refused, exactly one second is kept.
    if (timeStringToSeconds(length->value()) < 1) {
        sendMessage(INFO, MessageText(tr("Found length < 1s for title: %1")).arg(dataNodeToXml(title))
                              + lineBreak + tr("-> probably a dummy track, which is ignored now"));
        return false;
    }
    if (!findNode(videoId, QStringLiteral("Frame rate"))) {
        sendMessage(INFO, tr("Found no Frame rate info for title: ") + dataNodeToXml(title).toHtmlEscaped()
                              + lineBreak
                              + tr("-> probably a dummy track, with no audio&video data, which is ignored now"));
        return false;
    }
    new DataNode(QStringLiteral("Selection length"), length->value(), videoId);
    new DataNode(QStringLiteral("Title"), title->objectName(), videoId);
    new DataNode(QStringLiteral("Start pos"), QStringLiteral("0"), videoId);
    new DataNode(QStringLiteral("DVDInput"), QStringLiteral("true"), videoId);
    // A DVD title is given one video stream: only the first VideoID found below it is used.
    new DataNode(QStringLiteral("Video stream count"), QStringLiteral("1"), videoId);
    // Moves the node instead of copying it. The stream receives videoId alone, so data left beside
    // it under the title would not be found in a search from the video node.
    if (DataNode *vtsData = findNode(title, QStringLiteral("VTS VIDEO DATA")))
        vtsData->setParent(videoId);
    sendMessage(MAINTAB, QStringLiteral("added title"), title->objectName());
    stream->setData(QStringLiteral("Video"), videoId);
    container->addStream(stream);
    return true;
}

// ======================================================= current choices

void MainTabMediator::setCurrentChapterInfos(bool hasVideo, StreamNode *video)
{
    // Sets the chapter fields to the full range of the video: with 12 chapters, both maxima are
    // 12, the end is 12 and the start 1. Without video or chapters they all become 0, the value
    // that stands for "no chapter".
    sendMessage(MAINTAB, QStringLiteral("setCurrentChapterInfos"), hasVideo);
    const int count = (hasVideo && video) ? chapterCountOf(video) : 0;
    sendMessage(MAINTAB, QStringLiteral("Chapter count"), count);
    sendMessage(MAINTAB, QStringLiteral("currentChapterEnd, max"), count);
    // The maxima come before the values, so that the new end and start lie inside the range when
    // they are written. With the old maximum still in place, a source with more chapters would get
    // an end above it.
    setMaximum(QStringLiteral("currentChapterEnd"), count);
    sendMessage(MAINTAB, QStringLiteral("currentChapterStart, max"), count);
    setMaximum(QStringLiteral("currentChapterStart"), count);
    setValue(QStringLiteral("currentChapterEnd"), count);
    setValue(QStringLiteral("currentChapterStart"), count != 0 ? 1 : 0);
}

// Prepares the video fields for a newly chosen source. Without video it forces the handling to
// "ignore" and stops; with video it puts a displaced handling back and selects the first title.
void MainTabMediator::setCurrentVideoInfos(bool hasVideo, int videoCount)
{
    setMaximum(QStringLiteral("currentVideoTitle"), videoCount);
    // The handling can also be chosen while no input is open, ahead of the first source.
    setEnabled(QStringLiteral("videoHandling"), hasVideo || getString(QStringLiteral("input")).isEmpty());
    // The field holds the translated text, so both the comparison and the forced value need the
    // translation.
    const QString ignore = MainTabModel::translated("ignore");
    if (!hasVideo) {
        // The forced "ignore" is this source's, not a choice of the user's:
        // a later source with video is handled as the user had chosen.
        const QString handling = getString(QStringLiteral("videoHandling"));
        // Skipping "ignore" keeps the memory intact over several sources without video in a row:
        // the first stores the user's choice, the second finds "ignore" in the field and stores
        // nothing, and the next source with video gets the choice back. If the user had chosen
        // "ignore", nothing is stored and it stays.
        if (handling != ignore)
            m_handlingBeforeNoVideo = handling;
        setValue(QStringLiteral("videoHandling"), ignore);
        return;
    }
    if (!m_handlingBeforeNoVideo.isEmpty()) {
        // Unless something else (a profile) has chosen meanwhile.
        if (getString(QStringLiteral("videoHandling")) == ignore)
            setValue(QStringLiteral("videoHandling"), m_handlingBeforeNoVideo);
        // Forgotten even if it was not put back, so that an outdated choice does not return with a
        // later source.
        m_handlingBeforeNoVideo.clear();
    }
    // Writing 1 over 1 changes nothing and would not announce the new source's stream, so the
    // selection is signalled directly. Titles count from 1, the signal's index from 0.
    if (getInt(QStringLiteral("currentVideoTitle")) == 1)
        emit selectVideostream(0);
    else
        setValue(QStringLiteral("currentVideoTitle"), 1);
    // Raised after the title has become 1, so a title of 0 left from before is not below the
    // minimum at any point.
    setMinimum(QStringLiteral("currentVideoTitle"), 1);
}

void MainTabMediator::resetSelection()
{
    setValue(QStringLiteral("selectionStart"), MainTabModel::selectionStartPlaceholder());
    setValue(QStringLiteral("selectionEnd"), MainTabModel::selectionEndPlaceholder());
}

// Offers the container's audio choices and selects the first. With a null container the old
// choices stay. The signal is sent in either case, with whatever the field then holds, because a
// new source may have the same choice text as the one before.
void MainTabMediator::setCurrentAudioContainer(ContainerNode *container)
{
    if (container) {
        const QStringList choices = ModelHelper::audioComboElementsFor(container);
        setElements(QStringLiteral("currentAudioTitle"), choices);
        if (!choices.isEmpty())
            setValue(QStringLiteral("currentAudioTitle"), choices.first());
    }
    emit selectAudiostream(getString(QStringLiteral("currentAudioTitle")));
}

// A null container counts as one without subtitles: the preview option is disabled and the choices
// are emptied. Otherwise subtitle support is switched on and the first subtitle selected.
void MainTabMediator::setCurrentSubtitleContainer(ContainerNode *container)
{
    const QList<StreamNode *> streams = container ? container->subtitleStreams() : QList<StreamNode *>();
    setEnabled(QStringLiteral("subtitleInPreview"), !streams.isEmpty());
    if (streams.isEmpty()) {
        setElements(QStringLiteral("currentSubtitleTitle"), QStringList());
        return;
    }
    setValue(QStringLiteral("subtitleSupport"), true);
    QStringList choices;
    for (int i = 0; i < streams.size(); ++i) {
        // The choices count from 1 and show the language if it is known, such as "1 - ger" or just
        // "2". The signal below counts from 0, so index 0 is the first choice.
        QString entry = QString::number(i + 1);
        const QString language = streams.at(i)->getValue(QStringLiteral("Language")).trimmed();
        if (!language.isEmpty())
            entry += QLatin1String(" - ") + language;
        choices << entry;
    }
    setElements(QStringLiteral("currentSubtitleTitle"), choices);
    setValue(QStringLiteral("currentSubtitleTitle"), choices.first());
    emit selectSubtitle(0);
}

// The title field counts from 1. A title of 0 gives index -1 and so null, as does a title beyond
// the container's video streams, which can happen while the field still belongs to another source.
StreamNode *MainTabMediator::currentVideoStream(ContainerNode *container) const
{
    if (!container)
        return nullptr;
    const QList<StreamNode *> streams = container->videoStreams();
    const int index = getInt(QStringLiteral("currentVideoTitle")) - 1;
    return (index >= 0 && index < streams.size()) ? streams.at(index) : nullptr;
}

// Returns the start of a chapter, counted from 1, as the text in the stream's "chapters" list.
// Chapter 3 reads entry 2. The result is empty if there is no such chapter, stream or list, and
// callers must expect that.
QString MainTabMediator::chapterStartTime(ContainerNode *container, int chapter)
{
    sendMessage(MAINTAB, QStringLiteral("get chapter start time for chapter"), chapter);
    const int index = chapter - 1;
    sendMessage(MAINTAB, QStringLiteral("aiming for chapterIndex"), index);
    const StreamNode *stream = currentVideoStream(container);
    if (index < 0 || !stream)
        return QString();
    const int count = chapterCountOf(stream);
    sendMessage(MAINTAB, QStringLiteral("chapter count"), count);
    if (index >= count)
        return QString();
    const QString chapters = stream->getValue(QStringLiteral("chapters")).trimmed();
    if (chapters.isEmpty()) {
        sendMessage(MAINTAB, QStringLiteral("Found no chapters infos in current for current stream"));
        return QString();
    }
    const QStringList entries = chapters.split(listSeparator);
    // Only logged, as the count and the list are separate values and may disagree. The next check
    // uses the real list size: with a count of 5 but 4 entries, chapter 5 passes the count check
    // with index 4 and is stopped there.
    if (entries.size() != count)
        sendMessage(MAINTAB, QLatin1String("THIS might be an error! ") + QString::number(entries.size())
                                 + QLatin1String(" vs ") + QString::number(count));
    if (index >= entries.size()) {
        sendMessage(MAINTAB, MessageText(QStringLiteral("THIS should not have happened! %1 vs %2"))
                                 .arg(entries.size())
                                 .arg(index));
        return QString();
    }
    // An entry's first field is its start time; an entry without a separator is returned whole.
    return entries.at(index).section(CommandText::fieldSeparator(), 0, 0);
}

// A chapter ends where the next one starts, as the list holds no end times. Of 12 chapters, number
// 11 ends at the start of number 12, and number 12 at the stream's length.
QString MainTabMediator::chapterEndTime(ContainerNode *container, int chapter)
{
    sendMessage(MAINTAB, QStringLiteral("chapterEndTime, chapter"), chapter);
    if (!container) {
        sendMessage(MAINTAB, QStringLiteral("Nothing to do,..."));
        return QString();
    }
    const StreamNode *stream = currentVideoStream(container);
    if (!stream)
        return QString();
    const int count = chapterCountOf(stream);
    if (chapter > count)
        return QString();
    // Checked here as well because the last chapter does not go through chapterStartTime: without
    // a list it has no end time either, even if the length is known.
    if (stream->getValue(QStringLiteral("chapters")).trimmed().isEmpty()) {
        sendMessage(MAINTAB, QStringLiteral("Found no chapters infos in current for current stream"));
        return QString();
    }
    if (chapter == count)
        return toTimeString(stream->getValue(QStringLiteral("Length")));
    return chapterStartTime(container, chapter + 1);
}

// Brings the stream and the selection fields in line with the chapter fields: it reads the
// chapters, derives their times, writes both to the fields and stores chapter range and length in
// the stream. Without a container or video the fields go back to their placeholders.
void MainTabMediator::adjustChapterSelection(ContainerNode *container)
{
    sendMessage(MAINTAB, QStringLiteral("adjusting chapter selection(1),..."));
    if (!container) {
        sendMessage(MAINTAB, QStringLiteral(" -> nothing to do, no container"));
        resetSelection();
        return;
    }
    const int index = getInt(QStringLiteral("currentVideoTitle")) - 1;
    sendMessage(MAINTAB, QStringLiteral(" looking at videoTitle"), index);
    StreamNode *stream = currentVideoStream(container);
    if (!stream) {
        sendMessage(MAINTAB, QStringLiteral(" -> nothing to, no video"));
        resetSelection();
        return;
    }
    const int count = chapterCountOf(stream);
    sendMessage(MAINTAB, QStringLiteral(" chapterCount"), count);
    int first = 0;
    int last = 0;
    QString startTime;
    QString endTime;
    if (count != 0) {
        first = getInt(QStringLiteral("currentChapterStart"));
        sendMessage(MAINTAB, QStringLiteral(" currentChapterStart"), first);
        last = getInt(QStringLiteral("currentChapterEnd"));
        sendMessage(MAINTAB, QStringLiteral(" currentChapterEnd"), last);
        // The end may still come from a stream with more chapters. It is corrected in the field
        // too, so that the field and the stored selection agree.
        if (last > count) {
            sendMessage(MAINTAB, QStringLiteral(" endChapter > chapterCount -> reduce endChapter to"), count);
            setValue(QStringLiteral("currentChapterEnd"), count);
            last = count;
        }
        startTime = chapterStartTime(container, first);
        endTime = chapterEndTime(container, last);
    } else {
        // Without chapters the selection is the whole stream, and the range stored below is "0-0".
        startTime = QStringLiteral("00:00:00");
        endTime = stream->getValue(QStringLiteral("Length"));
    }
    sendMessage(MAINTAB, QStringLiteral(" start time"), startTime);
    sendMessage(MAINTAB, QStringLiteral(" end time"), endTime);
    const QString selection = QString::number(first) + QLatin1Char('-') + QString::number(last);
    // Read before it is overwritten, as the comparison at the end needs the former range.
    const QString oldSelection = stream->getValue(QStringLiteral("Chapter selection"));
    sendMessage(MAINTAB, QStringLiteral(" old chapter selection"), oldSelection);
    stream->setValue(QStringLiteral("Chapter selection"), selection);
    sendMessage(MAINTAB, QStringLiteral(" new old chapter selection"), selection);
    // Brings both times to one text form, since they come from the chapter list, the stream's
    // length or the fixed zero above.
    startTime = toTimeString(startTime);
    endTime = toTimeString(endTime);
    sendMessage(MAINTAB, QStringLiteral(" -> selectionEnd"), endTime);
    setValue(QStringLiteral("selectionEnd"), endTime);
    sendMessage(MAINTAB, QStringLiteral(" -> selectionStart"), startTime);
    setValue(QStringLiteral("selectionStart"), startTime);
    // In seconds: from 00:10:00 to 00:25:30 is 930. The text keeps six significant digits, so
    // 5025.48 stays as it is while 12345.678 becomes "12345.7".
    const double length = timeStringToSeconds(endTime) - timeStringToSeconds(startTime);
    sendMessage(MAINTAB, QStringLiteral(" -> selection length"), length);
    stream->setValue(QStringLiteral("Selection length"), QString::number(length, 'g', 6));
    sendMessage(MAINTAB, QStringLiteral("sending check chapter to ChapterTab"));
    // Sent last, when the fields and the stream hold the new values, and only if the chapter range
    // differs: running this again for the same chapters rewrites the times without a signal.
    if (oldSelection != selection)
        emit checkChapters();
}

// ================================================================ actions

QString MainTabMediator::outputPatterns(const QString &container)
{
    // Each list starts with the container's own extension, followed by the others. A container
    // that is not a key yields an empty string, and setOutputFile then asks without a filter.
    static const QHash<QString, QString> patterns{
        {QStringLiteral("mp4"), QStringLiteral("*.mp4 *.mov *.mkv *.webm *.m2ts *.raw *.264")},
        {QStringLiteral("mkv"), QStringLiteral("*.mkv *.webm *.mp4 *.mov *.m2ts *.raw *.264")},
        {QStringLiteral("m2ts"), QStringLiteral("*.m2ts *.mkv *.webm *.mp4 *.mov *.raw *.264")},
        {QStringLiteral("raw"), QStringLiteral("*.raw *.264 *.m2ts *.mkv *.webm *.mp4 *.mov")},
        {QStringLiteral("webm"), QStringLiteral("*.webm *.raw *.264 *.m2ts *.mkv *.mp4 *.mov")},
        {QStringLiteral("avi"), QStringLiteral("*.avi *.mov *.mp4 *.mkv *.webm *.m2ts *.raw")},
        {QStringLiteral("mov"), QStringLiteral("*.mov *.mp4 *.mkv *.webm *.m2ts *.raw *.264")},
    };
    return patterns.value(container);
}

void MainTabMediator::setOutputFile(QWidget *parent, const QString &defaultOutputPath)
{
    const QString caption = tr("Set output file");
    // Generating a disc structure means m2ts, whatever default container is set.
    const QString container = getBool(QStringLiteral("generateStructure"))
                                  ? QStringLiteral("m2ts")
                                  : getString(QStringLiteral("defaultContainer"));
    const QString patterns = outputPatterns(container);
    const QString filter = patterns.isEmpty() ? QString() : tr("Output ") + QLatin1Char('(') + patterns + QLatin1Char(')');
    // The dialog opens in the folder of the present output; the default path is used only if that
    // gives no folder.
    QString folder = getFolder(getString(QStringLiteral("output")));
    if (folder.isEmpty())
        folder = defaultOutputPath;
    const QString chosen = presenter()->getSaveFileName(parent, caption, folder, filter);
    // Cancelling keeps the output the user had; the path stays as Linux
    // writes it (native separators are for display only).
    if (chosen.isEmpty())
        return;
    setValue(QStringLiteral("output"), chosen);
}

void MainTabMediator::enableOutputNameGeneration()
{
    // Every step gets a name of its own instead of overwriting one output.
    if (getBool(QStringLiteral("generateOutputName")))
        return;
    // Stays on when the batch is over: the callers put back titles, chapters and times, but not
    // this. The message therefore appears only when the option was off before.
    m_model->setValue(QStringLiteral("generateOutputName"), true);
    sendMessage(POPUP, tr("Output name generation was enabled to avoid name collisions."));
}

// Queues the titles first to last, both included, and then shows the title given as restore. If
// last is below first, no job is queued and only the restoring write takes place.
void MainTabMediator::encodeEachTitle(int first, int last, int restore)
{
    sendMessage(MAINTAB, QLatin1String("encodeEachTitle(") + QString::number(first) + QLatin1String(", ")
                             + QString::number(last) + QLatin1String(", ") + QString::number(restore)
                             + QLatin1Char(')'));
    enableOutputNameGeneration();
    for (int title = first; title <= last; ++title) {
        // addJobToQueue carries no arguments, so the model has to show this title before the
        // signal is sent.
        setValue(QStringLiteral("currentSourceTitle"), title);
        sendMessage(MAINTAB, QStringLiteral("AddToQueue for title"), title);
        emit addJobToQueue();
    }
    setValue(QStringLiteral("currentSourceTitle"), restore);
}

void MainTabMediator::encodeAllTitles()
{
    // Titles count from 1 to the field's maximum. The current title is read as an argument, before
    // the loop starts to change the field.
    encodeEachTitle(1, int(getMaximum(QStringLiteral("currentSourceTitle"))),
                    getInt(QStringLiteral("currentSourceTitle")));
}

void MainTabMediator::encodeEachChapter(ContainerNode *container)
{
    enableOutputNameGeneration();
    if (getBool(QStringLiteral("autoAddAllSubtitle"))) {
        sendMessage(POPUP, tr("\"Chapters\" can't queue one job per chapter while subtitles are passed through.")
                               + lineBreak
                               + tr("Untick Config → Automation → Passthrough streams → Subtitle, then press "
                                    "\"Chapters\" on the Main tab again."));
        return;
    }
    // Taken before the loop, which overwrites these four fields. The loop bounds are these copies
    // too, so writing the chapter fields does not move its end.
    const int first = getInt(QStringLiteral("currentChapterStart"));
    const int last = getInt(QStringLiteral("currentChapterEnd"));
    const QString selectionEnd = getString(QStringLiteral("selectionEnd"));
    const QString selectionStart = getString(QStringLiteral("selectionStart"));
    for (int chapter = first; chapter <= last; ++chapter) {
        // End before start: field rules run at once on a write, and going from chapter 2 to 3 this
        // way passes through 2-3 rather than 3-2, so the start does not overtake the end.
        setValue(QStringLiteral("currentChapterEnd"), chapter);
        setValue(QStringLiteral("currentChapterStart"), chapter);
        const QString start = chapterStartTime(container, chapter);
        // The last chapter ends where the stream ends.
        const QString end = chapterEndTime(container, chapter);
        // The job's range is written twice, as text in the selection fields and in seconds in the
        // cut fields. All of it has to be in place before the signal, which carries no arguments.
        setValue(QStringLiteral("selectionEnd"), end);
        setValue(QStringLiteral("selectionStart"), start);
        setValue(QStringLiteral("cutEndTime"), timeStringToSeconds(end));
        setValue(QStringLiteral("cutStartTime"), timeStringToSeconds(start));
        emit addJobToQueue();
    }
    // Put back in the same order, end before start, so that the range only widens: after chapters
    // 2 to 5 the fields go from 5-5 to 2-5.
    setValue(QStringLiteral("currentChapterEnd"), last);
    setValue(QStringLiteral("currentChapterStart"), first);
    setValue(QStringLiteral("selectionEnd"), selectionEnd);
    setValue(QStringLiteral("selectionStart"), selectionStart);
    // As in the loop, the seconds are derived from the selection texts, here the saved ones.
    setValue(QStringLiteral("cutEndTime"), timeStringToSeconds(selectionEnd));
    setValue(QStringLiteral("cutStartTime"), timeStringToSeconds(selectionStart));
}
