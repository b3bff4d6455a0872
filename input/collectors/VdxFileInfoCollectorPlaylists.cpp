// Blu-ray playlists: describing a set of playlists, filtering them by the
// user's settings, asking the owner for the user's choice, and analysing each
// chosen playlist through its clips; the length and mplayer title of a
// playlist's video stream.

#include "input/collectors/VdxFileInfoCollector.h"

#include "core/helpers/CheckedNumbers.h"
#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/Sizes.h"
#include "core/helpers/TextHelpers.h"
#include "core/helpers/TimeTexts.h"
#include "core/inputtree/DataNode.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "input/analysers/FfmpegAnalyser.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MplayerAnalyser.h"
#include "input/analysers/TsMuxeRAnalyser.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaMethod>

#include <algorithm>

namespace {

// The text after marker up to the next end text (to the end without one);
// empty when the marker is missing.
QString fieldAfter(const QString &entry, const QString &marker, const QString &end, bool *present = nullptr)
{
    // Only the first occurrence of marker counts, so the markers passed in must be specific enough
    // not to match earlier text in the entry. With marker "vCount:" and end ";",
    // "vCount:1;aCount:3;" gives "1".
    const int start = entry.indexOf(marker);
    // Lets a caller tell a missing field from one that is there but empty, since both come back as
    // an empty text.
    if (present)
        *present = start >= 0;
    if (start < 0)
        return QString();
    const int from = start + marker.size();
    const int stop = entry.indexOf(end, from);
    return (stop < 0 ? entry.mid(from) : entry.mid(from, stop - from)).trimmed();
}

// The length part of a selection entry: between the first " - " and the next.
QString playlistEntryLength(const QString &entry)
{
    // Sections count from 0, so "00800.mpls - 01:30:00 - rest" gives "01:30:00". An entry without
    // " - " gives an empty text.
    return entry.section(QStringLiteral(" - "), 1, 1);
}

} // namespace

// Starts one mplayer run over all queued inputs; finishedMplayerTitleLengthMapping takes the
// result and goes on to analysePlaylists. Both tables are emptied first, so after a failed run
// they are empty instead of holding the titles of an earlier disc.
void VdxFileInfoCollector::grabTitleLengthMapping()
{
    sendMessage(LOG, QStringLiteral(" ") + tr("grabbing mplayer title<>length mapping,..."));
    m_titleLengthMap.clear();
    m_mplsTitleMap.clear();
    newAnalyser(m_mplayerVideoAnalyser, QStringLiteral("m_mplayerVideoAnalyser"), {QStringLiteral("mplayer")},
                SLOT(finishedMplayerTitleLengthMapping()));
    m_mplayerVideoAnalyser->setMode(11);
    startStage(m_mplayerVideoAnalyser, m_inputs.join(CommandText::fieldSeparator()), QStringLiteral("mplayer"));
}

void VdxFileInfoCollector::finishedMplayerTitleLengthMapping()
{
    MplayerAnalyser *analyser = m_mplayerVideoAnalyser;
    if (!analyser)
        return;
    sendMessage(LOG, QStringLiteral(" ") + tr("finished grabbing mplayer title<>length mapping,..."));
    if (analyser->runFailed()) {
        // Titles only name the playlists for mplayer; the analysis goes on
        // without them.
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("No mplayer titles: %1")).arg(analyser->failureReason()));
    } else {
        m_titleLengthMap = analyser->titleLengthMap();
        m_mplsTitleMap = analyser->mplsTitleMap();
    }
    sendMessage(ANALYSIS, QStringLiteral(" title<>length mapping"), m_titleLengthMap);
    sendMessage(ANALYSIS, QStringLiteral(" mpls<>title mapping"), m_mplsTitleMap);
    // Reached after a failed run as well as a good one; with empty tables, adjustPlaylistLength
    // finds no title and keeps MediaInfo's length if there is one.
    analysePlaylists();
}

QStringList VdxFileInfoCollector::quotedQueuedInputs() const
{
    QStringList playlists;
    for (const QString &input : m_inputs)
        playlists << quotePath(input);
    return playlists;
}

// Picks the one tool that describes the playlists. The MediaInfo setting wins over everything;
// otherwise tsMuxeR is taken when usable, then ffmpeg if it was built with libbluray, and
// MediaInfo is the last resort. Each choice ends in its own slot, and all of these slots meet in
// handlePlaylistInfos.
void VdxFileInfoCollector::analysePlaylists()
{
    // tsMuxeR counts as unusable both after it failed on this collector and
    // when it cannot run at all on this system.
    const bool noTsMuxeR = m_doNotUseTsMuxeR || !tsMuxeRUsable();
    if (!m_useMediaInfoForMPLAnalyse && m_ffmpegHasLibbluray && noTsMuxeR) {
        analysePlaylistsWithFfmpeg();
        return;
    }
    m_playlistItems.clear();
    const QStringList playlists = quotedQueuedInputs();
    if (m_useMediaInfoForMPLAnalyse || noTsMuxeR)
        analysePlaylistsWithMediaInfo(playlists);
    else
        analysePlaylistsWithTsMuxeR(playlists);
}

// Entered from analysePlaylists and also as the second attempt from handlePlaylistInfos, which is
// why it empties m_playlistItems itself and builds the quoted inputs anew.
void VdxFileInfoCollector::analysePlaylistsWithFfmpeg()
{
    sendMessage(LOG, tr("Analyzing mpls files with ffmpeg"));
    m_playlistItems.clear();
    newAnalyser(m_ffmpegAnalyser, QStringLiteral("m_ffmpegAnalyser"), {QStringLiteral("ffmpeg")},
                SLOT(ffmpegMPLSAnalyserFinished()));
    m_ffmpegAnalyser->setMode(10);
    startStage(m_ffmpegAnalyser, quotedQueuedInputs().join(CommandText::fieldSeparator()), QStringLiteral("ffmpeg"));
}

void VdxFileInfoCollector::analysePlaylistsWithMediaInfo(const QStringList &playlists)
{
    sendMessage(LOG, tr("Analyzing mpls files with MediaInfo"));
    newAnalyser(m_mediaInfoVideoAnalyser, QStringLiteral("m_mediaInfoVideoAnalyser"), mediaInfoTools(),
                SLOT(addInfos()));
    m_mediaInfoVideoAnalyser->setMode(10);
    startStage(m_mediaInfoVideoAnalyser, playlists.join(CommandText::fieldSeparator()), QStringLiteral("MediaInfo"));
}

void VdxFileInfoCollector::analysePlaylistsWithTsMuxeR(const QStringList &playlists)
{
    sendMessage(LOG, tr("Analyzing mpls files with tsMuxeR"));
    newAnalyser(m_tsMuxerAnalyser, QStringLiteral("m_tsMuxerAnalyser"), {QStringLiteral("tsMuxeR")},
                SLOT(addBlurayInfos()));
    m_tsMuxerAnalyser->setMode(10);
    startStage(m_tsMuxerAnalyser, playlists.join(CommandText::fieldSeparator()), QStringLiteral("tsMuxeR"));
}

namespace {

// The playlist information of a describing run ("SelectInfo"); why there is
// none goes to the log.
QString takeSelectInfo(const Analyser *analyser)
{
    // Information that did arrive is used even if the run is marked as failed; the failure reason
    // is logged only when there is nothing to use.
    const QString info = analyser->value(QStringLiteral("SelectInfo"));
    if (info.isEmpty() && analyser->runFailed())
        sendMessage(LOG, QStringLiteral(" ") + analyser->failureReason());
    return info;
}

} // namespace

void VdxFileInfoCollector::addInfos()
{
    if (!m_mediaInfoVideoAnalyser)
        return;
    // The text has to be taken before the analyser is released. The same member is filled again
    // later by grabPlaylistVideoIDs, with another mode and another slot.
    const QString info = takeSelectInfo(m_mediaInfoVideoAnalyser);
    releaseAnalyser(m_mediaInfoVideoAnalyser, QStringLiteral("m_mediaInfoVideoAnalyser"));
    handlePlaylistInfos(info, false);
}

void VdxFileInfoCollector::addBlurayInfos()
{
    if (!m_tsMuxerAnalyser)
        return;
    const QString info = takeSelectInfo(m_tsMuxerAnalyser);
    releaseAnalyser(m_tsMuxerAnalyser, QStringLiteral("m_tsMuxerAnalyser"));
    handlePlaylistInfos(info, false);
}

void VdxFileInfoCollector::ffmpegMPLSAnalyserFinished()
{
    if (!m_ffmpegAnalyser)
        return;
    const QString info = takeSelectInfo(m_ffmpegAnalyser);
    releaseAnalyser(m_ffmpegAnalyser, QStringLiteral("m_ffmpegAnalyser"));
    handlePlaylistInfos(info, true);
}

// Decides what follows a describing run. Empty information from MediaInfo or tsMuxeR leads to one
// more attempt with ffmpeg if it has libbluray; fromFfmpeg is true for that attempt, so an empty
// result then ends the analysis instead of starting ffmpeg again and again.
void VdxFileInfoCollector::handlePlaylistInfos(const QString &info, bool fromFfmpeg)
{
    sendMessage(LOG, tr("Handling infos about the .mpls files!"));
    if (!info.isEmpty()) {
        filterAndSelectPlaylists(info);
        return;
    }
    if (!fromFfmpeg && m_ffmpegHasLibbluray) {
        analysePlaylistsWithFfmpeg();
        return;
    }
    sendMessage(ERROR, tr("Found no information about the selected playlists."));
    abortAnalysis();
}

// Goes one of three ways by the number of entries that pass the filter: none aborts, several ask
// the owner, and exactly one is analysed without a question.
void VdxFileInfoCollector::filterAndSelectPlaylists(const QString &info)
{
    const QStringList entries = info.split(CommandText::fieldSeparator());
    filterPlaylists(entries);
    sendMessage(LOG, QStringLiteral(" -> ") + tr("filtered playlist count"), m_playlistItems.size());
    if (m_playlistItems.isEmpty() && !entries.isEmpty()) {
        sendMessage(LOG, MessageText(htmlBold(tr("unfiltered playlist count was: %1"))).arg(entries.size()));
        sendMessage(LOG, tr("It might help to adjust the settings under Config → Input → Ignore playlists with."));
        abortAnalysis();
        return;
    }
    if (m_playlistItems.size() > 1) {
        selectPlaylists();
        return;
    }
    adjustItemsInAVSourcesToAnalyse(QStringList(m_playlistItems));
}

void VdxFileInfoCollector::filterPlaylists(const QStringList &entries)
{
    m_playlistItems.clear();
    for (const QString &entry : entries)
        if (validateMpls(entry))
            m_playlistItems << entry;
}

// Checks run from length to stream counts to size, and the first that fails decides. All limits
// are inclusive: with a minimum of 10 minutes, an entry of 540 seconds is 9 minutes and falls out,
// while one of exactly 600 seconds stays.
bool VdxFileInfoCollector::validateMpls(const QString &entry)
{
    sendMessage(ANALYSIS, QStringLiteral("validateMpls"), entry);
    const QString time = playlistEntryLength(entry);
    sendMessage(ANALYSIS, QStringLiteral("time string"), time);
    const double minutes = timeStringToSeconds(time) / 60.0;
    // Stands before the m_ignoreMPLS check, so an entry without a positive length is dropped even
    // when the user filters nothing.
    if (minutes <= 0)
        return false;
    if (!m_ignoreMPLS) {
        sendMessage(ANALYSIS, QStringLiteral("  is valid since m_ignoreMPLS"), QStringLiteral("false"));
        return true;
    }
    sendMessage(ANALYSIS, QStringLiteral("m_ignoreMPLSBelow"), m_ignoreMPLSBelow);
    if (minutes < m_ignoreMPLSBelow) {
        sendMessage(ANALYSIS, QStringLiteral("  too short -> invalid; time below"), m_ignoreMPLSBelow);
        return false;
    }
    // A missing "vCount:" reads as 0 streams, so such an entry fails as soon as the minimum is 1
    // or more. The audio count below behaves the same way; only the size has a separate test for
    // being present.
    const int videos = fieldAfter(entry, QStringLiteral("vCount:"), QStringLiteral(";")).toInt();
    if (videos < m_mplsMinVCount || videos > m_mplsMaxVCount) {
        sendMessage(ANALYSIS, QStringLiteral(" too few/many video streams -> invalid"), videos);
        sendMessage(ANALYSIS, QStringLiteral("mplsMinVCount"), m_mplsMinVCount);
        sendMessage(ANALYSIS, QStringLiteral("mplsMaxVCount"), m_mplsMaxVCount);
        return false;
    }
    const int audios = fieldAfter(entry, QStringLiteral("aCount:"), QStringLiteral(";")).toInt();
    if (audios < m_mplsMinACount || audios > m_mplsMaxACount) {
        sendMessage(ANALYSIS, QStringLiteral(" too few/many audio streams -> invalid"), QStringLiteral("false"));
        sendMessage(ANALYSIS, QStringLiteral("audio count"), audios);
        sendMessage(ANALYSIS, QStringLiteral("mplsMinACount"), m_mplsMinACount);
        sendMessage(ANALYSIS, QStringLiteral("mplsMaxACount"), m_mplsMaxACount);
        return false;
    }
    // Describers that give no size (ffmpeg) are not judged by it.
    bool hasSize = false;
    // The value ends at "MB", so " size: 350 MB" is read as 350 and fails a minimum of 400. A
    // field that is present but not a number counts as 0.
    const double size = fieldAfter(entry, QStringLiteral(" size:"), QStringLiteral("MB"), &hasSize).toDouble();
    if (hasSize && (size < m_mplsMinSizeMB || size > m_mplsMaxSizeMB)) {
        sendMessage(ANALYSIS, QStringLiteral(" size of linked m2ts files is too small/large -> invalid"),
                    QStringLiteral("false"));
        sendMessage(ANALYSIS, QStringLiteral("size(MB)"), size);
        sendMessage(ANALYSIS, QStringLiteral("min size"), m_mplsMinSizeMB);
        sendMessage(ANALYSIS, QStringLiteral("max size"), m_mplsMaxSizeMB);
        return false;
    }
    sendMessage(ANALYSIS, QStringLiteral(" -> ") + QStringLiteral("valid"));
    return true;
}

void VdxFileInfoCollector::selectPlaylists()
{
    // The watchdog is switched off while the choice is open, so without a connected receiver
    // nothing would ever end the run.
    if (!isSignalConnected(QMetaMethod::fromSignal(&VdxFileInfoCollector::playlistChoiceNeeded))) {
        sendMessage(ERROR, tr("Several playlists are left and nobody can choose among them."));
        abortAnalysis();
        return;
    }
    // The user may take as long as he likes.
    disarmWatchdog();
    // The number must be stored before the signal goes out, because an answer given inside the
    // emit is checked against it. Counting up before use keeps 0 free to mean that no choice is
    // open.
    m_openPlaylistChoice = ++m_lastPlaylistChoice;
    // Last: the owner may answer at once, and the run may end in the answer.
    emit playlistChoiceNeeded(m_openPlaylistChoice, m_playlistItems);
}

void VdxFileInfoCollector::answerPlaylistChoice(int request, bool accepted, QStringList chosen)
{
    // With choice 3 open, a late answer to choice 2 is ignored. So is a second answer to 3, since
    // the first one has set the open number back to 0, and an answer that comes after the run has
    // ended.
    if (request == 0 || request != m_openPlaylistChoice || !isRunning()) {
        sendMessage(ANALYSIS, QStringLiteral("ignoring the answer to playlist choice"), request);
        return;
    }
    m_openPlaylistChoice = 0;
    if (!accepted) {
        sendMessage(LOG, tr("MPLS Selection aborted!"));
        abortAnalysis();
        return;
    }
    adjustItemsInAVSourcesToAnalyse(chosen);
}

// Takes the entries that are to be analysed, remembers their lengths, reduces m_inputs to the
// matching files and starts the first. It serves both the user's answer and the case of a single
// remaining entry. Entries must keep their describing text, as the length is read from it.
void VdxFileInfoCollector::adjustItemsInAVSourcesToAnalyse(QStringList entries)
{
    // Whatever led here settles an open choice; its answer comes too late.
    m_openPlaylistChoice = 0;
    if (entries.isEmpty()) {
        sendMessage(LOG, tr("Nothing selected during .mpls selection!"));
        abortAnalysis();
        return;
    }
    m_playlistLengths.clear();
    QStringList chosen;
    for (const QString &entry : qAsConst(entries)) {
        const double length = timeStringToSeconds(playlistEntryLength(entry));
        const int end = entry.indexOf(QLatin1String(".mpls"));
        // The 5 is the length of ".mpls": in "00800.mpls - 01:30:00" it is found at 5, and the
        // first 10 characters give "00800.mpls". An entry without the ending is used whole as the
        // name.
        const QString name = end < 0 ? entry : entry.left(end + 5);
        chosen << name.toLower();
        // The length is stored under the name as the entry spells it, and adjustPlaylistLength
        // looks it up by the playlist's file name. Only the comparison with the inputs below uses
        // lower case.
        m_playlistLengths.insert(name, length);
    }
    // Runs backwards because removeAt moves the later elements down; going forwards would skip the
    // one after each removal. The remaining inputs keep their queue order, whatever the order of
    // the selection.
    for (int i = m_inputs.size() - 1; i >= 0; --i)
        if (!chosen.contains(getWholeFileName(m_inputs.at(i)).toLower()))
            m_inputs.removeAt(i);
    sendMessage(ANALYSIS, QStringLiteral("Going to analyse:\r\n") + m_inputs.join(QStringLiteral("\r\n")));
    if (m_inputs.isEmpty()) {
        sendMessage(ERROR, tr("None of the selected playlists is among the inputs."));
        abortAnalysis();
        return;
    }
    // Takes the first playlist out of the queue; the others stay in m_inputs until their turn.
    setInput(m_inputs.takeFirst());
}

// Only builds the path and does not look whether the clip exists; analysePlaylistItems does that.
QString VdxFileInfoCollector::clipPath(const QString &playlistPath, const QString &item) const
{
    // <disc>/BDMV/PLAYLIST/x.mpls -> <disc>/BDMV/STREAM/<item>.m2ts
    QDir bdmv = QFileInfo(playlistPath).absoluteDir();
    bdmv.cdUp();
    return QDir(bdmv.filePath(QStringLiteral("STREAM"))).filePath(item + QStringLiteral(".m2ts"));
}

// Turns the current playlist into a list of its clips and starts the search for video ids on the
// first one kept. A playlist with a missing clip, or with no clip above 10 MiB, loses its node in
// the tree and the next input is taken up.
void VdxFileInfoCollector::analysePlaylistItems()
{
    const QStringList items = getPlaylistItems(m_playlistPath);
    // From here on m_playlistItems holds clip paths of the current playlist, no longer the
    // describing entries of the selection.
    m_playlistItems.clear();
    QString report = tr("current playlist %1 contains:").arg(m_playlistPath);
    for (const QString &item : items) {
        const QString clip = clipPath(m_playlistPath, item);
        if (!QFileInfo::exists(clip)) {
            // Only this playlist is skipped; the ones already analysed stay.
            sendMessage(ERROR, MessageText(tr("Playlist %1 contains non-existent item %2")).arg(m_playlistPath, clip));
            m_playlistItems.clear();
            delete fileNode(m_playlistPath);
            m_playlistPath.clear();
            // Must be the last step before the return, as it moves on to another input and the
            // members used here then belong to that one.
            analyseNextInput();
            return;
        }
        // A clip of exactly 10 MiB is left out too. It still had to exist, since the check above
        // covers small clips as well.
        if (bytesToMB(fileSize(clip)) > 10.0) {
            m_playlistItems << clip;
            report += QStringLiteral("\r\n -> ") + clip;
        }
    }
    sendMessage(ANALYSIS, report);
    if (m_playlistItems.isEmpty()) {
        sendMessage(ANALYSIS, QStringLiteral("no clip larger than 10 MiB, skipping ") + m_playlistPath);
        delete fileNode(m_playlistPath);
        analyseNextInput();
        return;
    }
    // This clip stands for the whole playlist: both the MediaInfo run for the ids and the ffmpeg
    // check after it read this file only.
    m_firstPlaylistItem = m_playlistItems.first();
    grabPlaylistVideoIDs();
}

// Mode 11 asks for the ids of one clip, unlike mode 10, which describes whole playlists; the
// result goes to setMPLSVideoIDs. The options have to be set before startStage.
void VdxFileInfoCollector::grabPlaylistVideoIDs()
{
    sendMessage(LOG, QStringLiteral(" ") + tr("grabbing video id(s) for current mpls,.."));
    newAnalyser(m_mediaInfoVideoAnalyser, QStringLiteral("m_mediaInfoVideoAnalyser"), mediaInfoTools(),
                SLOT(setMPLSVideoIDs()));
    if (m_onlyLongestFromMpls)
        m_mediaInfoVideoAnalyser->setOnlyLongestId(true);
    m_mediaInfoVideoAnalyser->setMode(11);
    startStage(m_mediaInfoVideoAnalyser, m_firstPlaylistItem, QStringLiteral("MediaInfo"));
}

void VdxFileInfoCollector::setMPLSVideoIDs()
{
    MediaInfoAnalyser *analyser = m_mediaInfoVideoAnalyser;
    if (!analyser)
        return;
    if (inputFailed(analyser, m_playlistPath))
        return;
    // Splitting an empty value gives a list with one empty id, not an empty list.
    const QStringList ids = analyser->value(QStringLiteral("video_ids")).split(CommandText::listSeparator());
    sendMessage(LOG, QStringLiteral(" -> ") + tr("video ids found") + QStringLiteral(": ") + ids.join(QLatin1Char(',')));
    DataNode *videoInformation = childOf(fileNode(m_playlistPath), QStringLiteral("Video information"));
    // Stored with the list separator, so readers of the tree can split it again; the comma form
    // above is for the log only.
    addOrOverwriteValue(videoInformation, QStringLiteral("VideoIDs"), ids.join(CommandText::listSeparator()));
    m_videoIDs = ids;
    checkAVIdsWithFfmpeg(m_firstPlaylistItem);
}

// Settles which of two lengths is right, the one from the selection or MediaInfo's, with mplayer's
// titles as the judge, and then sets title, length and frame count to match. A playlist that is
// not in m_playlistLengths has a selection length of 0.
void VdxFileInfoCollector::adjustPlaylistLength(DataNode *stream, const QString &playlistPath)
{
    const double selectionLength = m_playlistLengths.value(getWholeFileName(playlistPath));
    sendMessage(ANALYSIS, QStringLiteral("    length according to mpls selection analyse"), selectionLength);
    DataNode *lengthNode = childOf(stream, QStringLiteral("Length"));
    const double mediaInfoLength = lengthNode ? mediaInfoDurationToSeconds(lengthNode->value()) : 0;
    sendMessage(ANALYSIS, QStringLiteral("    length according to MediaInfo"), mediaInfoLength);
    QString title;
    if (mediaInfoLength > 0) {
        // The title listed for this very playlist name comes first; matching by length is less
        // certain, since several titles can be equally long.
        title = m_mplsTitleMap.value(getFileName(playlistPath));
        if (title.isEmpty())
            title = findBluRayTitleForLength(m_titleLengthMap, mediaInfoLength);
    }
    double length = mediaInfoLength;
    // The selection's length replaces MediaInfo's when that is missing, or when titles are known
    // but none fits it. With title 1 at 5400 s, MediaInfo's 3600 and a selection length of 5400,
    // 3600 is 1800 s off and finds nothing, so length becomes 5400 and the title 1. Without any
    // known titles MediaInfo's length stays.
    if (mediaInfoLength == 0
        || (!m_titleLengthMap.isEmpty() && title.isEmpty() && mediaInfoLength > 0 && mediaInfoLength != selectionLength)) {
        length = selectionLength;
        title = findBluRayTitleForLength(m_titleLengthMap, selectionLength);
    }
    if (title.isEmpty() && m_mplayerHasLibbluray)
        sendMessage(LOG, MessageText(htmlBold(tr("Found no title match for %1"))).arg(m_playlistPath));
    setMPlayerTitle(title, stream);
    // Six significant digits are written, so 5400.123 becomes "5400.12"; the frame count below
    // uses the unrounded length.
    if (lengthNode)
        lengthNode->setValue(QString::number(length, 'g', 6));
    if (DataNode *frameRate = childOf(stream, QStringLiteral("Frame rate"))) {
        // The count has to follow the length chosen above: 23.976 frames per second over 5400 s
        // give 129470 frames.
        const qint64 frames = toInt64Clamped(frameRate->value().toDouble() * length);
        sendMessage(ANALYSIS, QStringLiteral("    -> adjusted frame count to"), frames);
        addOrOverwriteValue(stream, QStringLiteral("Frame count"), QString::number(frames));
    }
}

// The table maps title numbers to lengths in seconds. Three passes go from strict to loose: the
// equal length, the same whole second, then the nearest within 120 s. Each pass sees all titles
// before the next begins, so an exact match on a late title beats a near one on an early title.
QString VdxFileInfoCollector::findBluRayTitleForLength(const QHash<QString, QString> &titles, double length)
{
    sendMessage(ANALYSIS, QStringLiteral("findBluRayTitleForLength"), length);
    sendMessage(ANALYSIS, QStringLiteral(" known titles"), titles);
    // A fixed order, so that the first of equal matches does not depend on
    // the table's hashing.
    QStringList keys = titles.keys();
    // Compares as numbers, so title 2 comes before 10, which a text comparison would reverse. Keys
    // with the same number, including those that are no number and count as 0, are ordered as
    // text.
    std::sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return a.toInt() != b.toInt() ? a.toInt() < b.toInt() : a < b;
    });
    for (const QString &title : qAsConst(keys))
        if (titles.value(title).toDouble() == length) {
            sendMessage(ANALYSIS, QStringLiteral(" -> title(1)"), title);
            return title;
        }
    for (const QString &title : qAsConst(keys))
        if (toInt64Clamped(titles.value(title).toDouble()) == toInt64Clamped(length)) {
            sendMessage(ANALYSIS, QStringLiteral(" -> title(2)"), title);
            return title;
        }
    QString best;
    double bestDifference = 1000000;
    for (const QString &title : qAsConst(keys)) {
        const double difference = qAbs(titles.value(title).toDouble() - length);
        // Strictly less, so of two titles equally far off the lower number stays: with 3 and 7
        // both 30 s away, 3 is taken.
        if (difference < bestDifference) {
            bestDifference = difference;
            best = title;
        }
    }
    // For a length of 5500, titles of 5400 and 5560 s are 100 and 60 s off, and the second is
    // taken. For 5680 the nearest is exactly 120 s away, which no longer counts.
    if (!best.isEmpty() && bestDifference < 120) {
        sendMessage(ANALYSIS, QStringLiteral("  best diff"), bestDifference);
        sendMessage(ANALYSIS, QStringLiteral(" -> title(3)"), best);
        return best;
    }
    sendMessage(ANALYSIS, QStringLiteral(" -> didn't find title"));
    return QString();
}
