// Blu-ray playlist selection with MediaInfo: the playlists are copied into a
// private folder of the run (so that MediaInfo reads the playlists alone, not
// the clips beside them), MediaInfo describes all copies in one run, and each
// playlist's part of the output becomes one selection entry.

#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MediaInfoText.h"
#include "input/analysers/PlaylistSelection.h"
#include "input/analysers/ToolOutputText.h"

#include "core/CommandText.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using ToolOutputText::afterColon;

namespace {

// Works from two lists: m_input, which names the playlists, and m_outData, which holds the tool's
// answer about them. copyPlaylistsToTemp notes each copy in m_copiedPlaylists and its folder in
// m_playlistFolder, and removeCopiedPlaylists empties both again. Once the output is complete,
// collectBlurayInfos cuts it at the playlist names, so the names must appear in the order of
// m_input. createSelectionFor then feeds a part line by line through readSelectionLine into a
// Selection and adds the resulting text to the "SelectInfo" value.
const QString playlistFolderName = QStringLiteral("VidraxTempPLAYLIST");

QString twoDigits(int number)
{
    // The width is a minimum: 5 becomes "05", while 120 stays "120".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

// The whole number in front of the first unit, read from the last blank on.
int unitNumber(const QString &duration, const QString &unit)
{
    // For "1h 30mn 15s" and the unit "mn" the front is "1h 30", and the text after its last blank
    // gives 30. Without a blank the whole front is read. A missing unit, or a front that is no
    // whole number, gives 0: in "45mn 200ms" the first "s" leaves "200m", so the seconds read as
    // 0.
    const int position = duration.indexOf(unit);
    if (position < 0)
        return 0;
    const QString front = duration.left(position).trimmed();
    return front.mid(front.lastIndexOf(QLatin1Char(' ')) + 1).toInt();
}

// "1h 30mn 15s" (or today's "1 h 30 min 15 s") as "01:30:15".
QString formatSelectionDuration(QString duration)
{
    // Must come before the lookups below, which know the minutes only as "mn".
    duration.replace(QStringLiteral("min"), QStringLiteral("mn"));
    // The text before the first "h" has to be a plain number; a duration without hours starts with
    // "00", and an empty one becomes "00:00:00".
    const int hours = duration.contains(QLatin1Char('h'))
                          ? duration.left(duration.indexOf(QLatin1Char('h'))).trimmed().toInt()
                          : 0;
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(unitNumber(duration, QStringLiteral("mn")))
           + QLatin1Char(':') + twoDigits(unitNumber(duration, QStringLiteral("s")));
}

// What the reader of one playlist part has found.
struct Selection
{
    int videoCount = 0;
    int audioCount = 0;
    int chapterCount = 0;
    int subtitleCount = 0;
    // Set by the first audio header and not cleared afterwards, so later lines can't return to the
    // video values.
    bool inAudio = false;
    // Tells the lines of a video section from the container lines before it, whose Format must not
    // be taken for the video's.
    bool videoSeen = false;
    // Ends in "x" while only the width is known; that ending is what lets a height be added, and
    // only once.
    QString frameSize;
    QString format;
    // The first duration found: normally the container's, otherwise that of a video stream.
    QString duration;
    // Format and language values per audio stream, in output order.
    QList<QStringList> audioGroups;
};

QString dimensionValue(const QString &line)
{
    // simplified() trims the ends but keeps a blank inside the number, so "1 920 pixels" gives "1
    // 920".
    return afterColon(line).remove(QStringLiteral("pixels")).simplified();
}

void readSelectionVideoLine(const QString &line, Selection &selection)
{
    // The first non-empty value wins, so a second video stream doesn't replace the format of the
    // first. "Format/Info" needs its own test because it shares the prefix.
    if (line.startsWith(QLatin1String("Format")) && !line.startsWith(QLatin1String("Format/Info"))
        && !line.contains(QLatin1String("Format settings")) && selection.format.isEmpty()) {
        selection.format = afterColon(line);
        sendMessage(ANALYSIS, QStringLiteral(" -> format"), selection.format);
    } else if ((line.startsWith(QLatin1String("Width")) || line.startsWith(QLatin1String("Original width")))
               && selection.frameSize.isEmpty()) {
        const QString width = dimensionValue(line);
        selection.frameSize = width + QLatin1Char('x');
        sendMessage(ANALYSIS, QStringLiteral(" -> width"), width);
    } else if (selection.frameSize.endsWith(QLatin1Char('x'))
               && (line.startsWith(QLatin1String("Height")) || line.startsWith(QLatin1String("Original height")))) {
        // Reached only after a width: "1920x" grows to "1920x1080", no longer ends in "x", and
        // further height lines are passed over.
        const QString height = dimensionValue(line);
        sendMessage(ANALYSIS, QStringLiteral(" -> height"), height);
        selection.frameSize += height;
    } else if (line.startsWith(QLatin1String("Duration")) && selection.duration.isEmpty()) {
        selection.duration = afterColon(line);
        sendMessage(ANALYSIS, QStringLiteral(" -> duration"), selection.duration);
    }
}

// MediaInfo heads a single subtitle stream "Text", several "Text #1", ...
bool isSubtitleHeader(const QString &line)
{
    return line.startsWith(QLatin1String("Text #")) || line == QLatin1String("Text");
}

// Moves through stages by the state in the selection: container, video, audio, then chapters and
// subtitles. The first chapter or subtitle counted closes the video and audio stages for good, so
// stream values must come before them in the output.
void readSelectionLine(const QString &line, Selection &selection)
{
    if (!selection.inAudio && selection.chapterCount == 0 && selection.subtitleCount == 0) {
        if (line.startsWith(QLatin1String("Video"))) {
            selection.videoSeen = true;
            ++selection.videoCount;
            return;
        }
        // The blank after "Audio" is part of the test, so that both "Audio #1" and a bare "Audio"
        // open the audio stage.
        const bool audioHeader = line.startsWith(QLatin1String("Audio ")) || line == QLatin1String("Audio");
        if (!audioHeader && selection.videoSeen)
            readSelectionVideoLine(line, selection);
        // No return here: the header line itself has to reach the audio block below, where it is
        // counted and opens its group.
        selection.inAudio = audioHeader;
    }
    if (selection.inAudio && selection.chapterCount == 0 && selection.subtitleCount == 0) {
        if (line.startsWith(QLatin1String("Audio"))) {
            ++selection.audioCount;
            selection.audioGroups.append(QStringList());
        }
        if ((line.startsWith(QLatin1String("Format")) && !line.startsWith(QLatin1String("Format/Info"))
             && !line.startsWith(QLatin1String("Format profile")))
            || line.startsWith(QLatin1String("Language"))) {
            if (selection.audioGroups.isEmpty())
                selection.audioGroups.append(QStringList());
            // Prepending turns the order round: a Format "AC-3" followed by a Language "English"
            // ends up as "English/AC-3" in the entry.
            selection.audioGroups.last().prepend(afterColon(line));
            return;
        }
        if (isSubtitleHeader(line)) {
            // Returns after counting, since the same test follows further down and would count the
            // header a second time.
            ++selection.subtitleCount;
            return;
        }
        if (line.contains(QLatin1String(": Chapter"))) {
            ++selection.chapterCount;
            return;
        }
    }
    if (isSubtitleHeader(line)) {
        ++selection.subtitleCount;
    } else if (line.contains(QLatin1String(": Chapter"))) {
        // Counts the chapters after the first one, and also those of a playlist in which no audio
        // section came before.
        ++selection.chapterCount;
    } else if (!selection.videoSeen && !selection.inAudio && selection.chapterCount == 0
               && selection.subtitleCount == 0 && selection.duration.isEmpty()
               && line.startsWith(QLatin1String("Duration"))) {
        selection.duration = afterColon(line);
        sendMessage(ANALYSIS, QStringLiteral("-> container duration"), selection.duration);
    }
}

} // namespace

QStringList MediaInfoAnalyser::copyPlaylistsToTemp(const QString &input)
{
    const QStringList parts = CommandText::splitOutsideQuotes(input, CommandText::fieldSeparator());
    const QString tempPath = toolPath(QStringLiteral("tempPath")).trimmed();
    // Without a configured folder the system's temporary folder is used.
    const QString parent = tempPath.isEmpty() ? QDir::tempPath() : unquotePath(tempPath);
    const QString folderTemplate = QDir(parent).filePath(playlistFolderName + QStringLiteral("-XXXXXX"));
    // QTemporaryDir replaces the "XXXXXX" by random characters, so parallel runs get separate
    // folders. Assigning a new object also destroys the previous one, which by default deletes its
    // folder.
    m_playlistFolder = std::make_unique<QTemporaryDir>(folderTemplate);
    if (!m_playlistFolder->isValid()) {
        sendMessage(ERROR, MessageText(tr("Couldn't create %1, probably missing rights!"))
                               .arg(QDir::toNativeSeparators(folderTemplate)));
        // Without the reset, removeCopiedPlaylists would try to delete a folder that was never
        // created.
        m_playlistFolder.reset();
        return QStringList();
    }
    QStringList copies;
    QString error;
    for (const QString &part : parts) {
        const QString source = QDir::toNativeSeparators(unquotePath(part));
        const QString name = getWholeFileName(source);
        const QString target = QDir::toNativeSeparators(m_playlistFolder->filePath(name));
        QFile sourceFile(source);
        // Opening the source first separates an unreadable playlist from a failed copy, so each
        // gets its own message.
        if (name.isEmpty() || !sourceFile.open(QIODevice::ReadOnly)) {
            error += QStringLiteral("\r\n") + tr("Couldn't open %1 in read only mode").arg(source.toHtmlEscaped());
            break;
        }
        // Two playlists of the same name from different folders end here on the second one,
        // because all copies share one folder.
        if (QFileInfo::exists(target)) {
            error += tr("%1 already exists!").arg(target.toHtmlEscaped()) + QStringLiteral("\r\n")
                     + tr("Vidrax won't delete it since it's uncertain where it came from.");
            break;
        }
        if (!QFile::copy(source, target)) {
            error += QStringLiteral("\r\n")
                     + tr("Couldn't copy %1 to %2, probably missing rights!")
                           .arg(source.toHtmlEscaped(), target.toHtmlEscaped());
            break;
        }
        sendMessage(ANALYSIS, QStringLiteral("copied ") + source + QStringLiteral(" to ") + target);
        // Noted before the check below, so that removeCopiedPlaylists knows of the copy whatever
        // that check finds.
        m_copiedPlaylists << target;
        sourceFile.close();
        if (!QFileInfo::exists(target)) {
            error += QStringLiteral("\r\n")
                     + tr("Copying %1 to %2 failed.").arg(source.toHtmlEscaped(), target.toHtmlEscaped());
            break;
        }
        copies << target;
    }
    if (!error.isEmpty()) {
        sendMessage(ERROR, error);
        // One failure voids the whole result. Copies made before it stay in m_copiedPlaylists and
        // on disk until removeCopiedPlaylists runs.
        return QStringList();
    }
    return copies;
}

bool MediaInfoAnalyser::removeCopiedPlaylists()
{
    QString error;
    // Each path leaves the list before its deletion is tried, so a second call doesn't try it
    // again. A file that is already gone counts as no error.
    while (!m_copiedPlaylists.isEmpty()) {
        const QString path = m_copiedPlaylists.takeFirst();
        QFile file(path);
        if (!file.exists()) {
            sendMessage(ANALYSIS, QStringLiteral("\r\nFile ") + path + QStringLiteral(" does not exist!"));
            continue;
        }
        // QFile::copy takes over the permissions of the source, and a read-only file, as from a
        // disc, can't be deleted on Windows.
        file.setPermissions(file.permissions() | QFileDevice::WriteOwner);
        if (file.remove())
            sendMessage(INFO, MessageText(tr("deleted %1")).arg(path));
        else
            error += QStringLiteral("\r\n") + tr("Couldn't delete %1!").arg(path.toHtmlEscaped());
    }
    if (m_playlistFolder) {
        // The folder is this run's own: whatever is left in it goes too.
        const QString folder = m_playlistFolder->path();
        if (!m_playlistFolder->remove())
            error += QStringLiteral("\r\n") + tr("Couldn't delete the folder %1!").arg(folder.toHtmlEscaped());
        // With the list and the folder both cleared, a further call finds nothing to do and
        // returns true.
        m_playlistFolder.reset();
    }
    error = error.trimmed();
    if (error.isEmpty())
        return true;
    sendMessage(ERROR, error);
    return false;
}

void MediaInfoAnalyser::collectBlurayInfos()
{
    sendMessage(INTERNALS, QStringLiteral("COLLECTING BLURAYSELECTINFOS,.."));
    // Cleared first, since createSelectionFor adds to whatever value is already there.
    setValue(QStringLiteral("SelectInfo"), QString());
    QStringList playlists;
    for (const QString &part : CommandText::splitOutsideQuotes(m_input, CommandText::fieldSeparator()))
        playlists << unquotePath(part);
    // value(i + 1) is an empty string behind the last playlist, which tells cutPlaylistPart to
    // read up to the end of the output.
    for (int i = 0; i < playlists.size(); ++i)
        createSelectionFor(playlists.at(i), cutPlaylistPart(playlists.at(i), playlists.value(i + 1)));
    sendMessage(INTERNALS, QStringLiteral("COLLECTING BLURAYSELECTINFOS FINISHED"));
}

QString MediaInfoAnalyser::cutPlaylistPart(const QString &playlist, const QString &nextPlaylist) const
{
    const QString name = getFileName(playlist) + QStringLiteral(".mpls");
    const int begin = m_outData.indexOf(name);
    if (begin < 0) {
        sendMessage(ERROR, MessageText(QStringLiteral("Couldn't find %1 in output!")).arg(name));
        return QString();
    }
    QString part = m_outData.mid(begin);
    if (nextPlaylist.isEmpty())
        return part;
    const QString nextName = getFileName(nextPlaylist) + QStringLiteral(".mpls");
    sendMessage(ANALYSIS, QStringLiteral("name"), nextName);
    // The next part begins at the next playlist's name, never at this one's.
    const int end = part.indexOf(nextName, name == nextName ? name.size() : 0);
    // An empty part holds no video and no audio, so createSelectionFor adds no entry for this
    // playlist.
    if (end < 0) {
        sendMessage(ERROR, MessageText(QStringLiteral("Couldn't find %1 in output!")).arg(nextName));
        return QString();
    }
    return part.left(end);
}

void MediaInfoAnalyser::createSelectionFor(const QString &playlist, const QString &part)
{
    sendMessage(INTERNALS, QStringLiteral("createSelectionFor ") + playlist + QStringLiteral("\r\n") + part);
    Selection selection;
    for (const QString &rawLine : part.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (!line.isEmpty())
            readSelectionLine(line, selection);
    }
    // A playlist needs at least one video and one audio stream to be offered.
    if (selection.videoCount == 0 || selection.audioCount == 0)
        return;

    const QString name = getFileName(playlist);
    const qint64 bytes = playlistClipsSize(playlist);
    if (bytes == 0) {
        sendMessage(LOG, QStringLiteral(" ") + MessageText(tr("ignoring %1 since it doesn't link to any files.")).arg(name));
        return;
    }
    sendMessage(ANALYSIS, QStringLiteral(" -> size"), qlonglong(bytes));
    sendMessage(ANALYSIS, QStringLiteral("setSelectionData,..."));

    QStringList audioValues;
    // A group without Format and Language is left out, so the list gets no blank item between its
    // commas.
    for (const QStringList &group : qAsConst(selection.audioGroups))
        if (!group.isEmpty())
            audioValues << group.join(QLatin1Char('/'));
    // A full entry reads "00001.mpls - 01:30:15 - Video: 1920x1080/AVC; Chapters: 12; Audio:
    // English/AC-3; Subtitle: 2; vCount: 1; aCount: 1; size: 28610.2MB".
    QString entry = name + QStringLiteral(".mpls - ") + formatSelectionDuration(selection.duration)
                    + QStringLiteral(" - Video: ") + selection.frameSize + QLatin1Char('/') + selection.format;
    if (selection.chapterCount != 0)
        entry += QStringLiteral("; Chapters: ") + QString::number(selection.chapterCount);
    if (!audioValues.isEmpty())
        entry += QStringLiteral("; Audio: ") + audioValues.join(QStringLiteral(", "));
    if (selection.subtitleCount != 0)
        entry += QStringLiteral("; Subtitle: ") + QString::number(selection.subtitleCount);
    // The size is in units of 1048576 bytes with six significant digits: 30000000000 bytes give
    // "28610.2MB".
    entry += QStringLiteral("; vCount: ") + QString::number(selection.videoCount) + QStringLiteral("; aCount: ")
             + QString::number(selection.audioCount) + QStringLiteral("; size: ")
             + QString::number(double(bytes) / (1 << 20), 'g', 6) + QStringLiteral("MB");

    setValue(QStringLiteral("SelectInfo"), PlaylistSelection::withEntry(value(QStringLiteral("SelectInfo")), entry));
}
