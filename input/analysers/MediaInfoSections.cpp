// The section of one stream in MediaInfo's output, the MP4 track id and the
// video ids of a clip.

#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MediaInfoText.h"
#include "input/analysers/ToolOutputText.h"

#include "core/CommandText.h"
#include "core/messaging/Messaging.h"

#include <QMap>

#include <functional>

using ToolOutputText::afterColon;

namespace {

// Sections are handed on joined with this, whatever line ends the tool's output had: trimmedLines
// takes off a carriage return on reading.
const QString crlf = QStringLiteral("\r\n");

// The id of an "ID" line: "ID : 4113 (0x1011)" gives 4113.
QString idOfLine(const QString &line)
{
    QString id = afterColon(line);
    if (id.contains(QLatin1Char('(')))
        return id.left(id.indexOf(QLatin1Char('('))).trimmed();
    // Callers pass lines that end with ")", so without an opening bracket the character cut off
    // here is that closing one.
    id.chop(1);
    return id;
}

QStringList trimmedLines(const QString &text, Qt::SplitBehavior behavior)
{
    // Empty parts are dropped before the trimming, so under SkipEmptyParts a line of blanks or of
    // a lone carriage return still comes out as an empty string.
    QStringList lines = text.split(QLatin1Char('\n'), behavior);
    for (QString &line : lines)
        line = line.trimmed();
    return lines;
}

// The number (from 1) of the section headed "prefix N" whose "ID" line names
// the container id; 0 when none does. The last number of the line counts
// ("189 (0xBD)-128 (0x80)" is the substream 128); where no section has it,
// a program stream's stream id as ffmpeg gives it (0x1c0) is matched
// against its low byte (192), as MediaInfo writes it.
int sectionNamingId(const QString &text, const QString &prefix, int id)
{
    // Collects the ids of all sections before anything is looked up, so that an exact match in a
    // late section beats a low-byte match in an early one.
    QMap<int, int> sectionOfId;
    int section = 0;
    for (const QString &line : trimmedLines(text, Qt::SkipEmptyParts)) {
        if (line.startsWith(prefix)) {
            // "Audio #2" with the prefix "Audio #" gives 2. A rest that is no number gives 0,
            // which switches the search for an "ID" line off until the next header.
            section = line.mid(prefix.size()).toInt();
            continue;
        }
        if (section > 0 && line.startsWith(QLatin1String("ID ")) && line.contains(QLatin1Char(':'))) {
            // "189 (0xBD)-128 (0x80)" splits into two parts; the last one, "128 (0x80)", is cut at
            // its blank to "128". Without a blank, left(-1) keeps the whole text.
            const QString last = afterColon(line).split(QLatin1Char('-')).constLast().trimmed();
            bool number = false;
            const int value = last.left(last.indexOf(QLatin1Char(' '))).toInt(&number);
            // Two sections may name the same id; the first one keeps it.
            if (number && !sectionOfId.contains(value))
                sectionOfId.insert(value, section);
            // The first "ID" line settles the section, even if its value was no number; later ones
            // are passed over until another header sets the number again.
            section = 0;
        }
    }
    if (sectionOfId.contains(id))
        return sectionOfId.value(id);
    // The range is 0x100 to 0x1ff: 0x1c0 (448) becomes 0xc0 (192). Larger ids get no second try,
    // so their low byte can't hit a foreign section.
    if (id > 0xff && id <= 0x1ff)
        return sectionOfId.value(id & 0xff, 0);
    return 0;
}

// The trimmed lines (empty ones dropped) from the first line that begins with
// word, up to the line for which ends holds. The general section's lists
// ("Video codecs", "Video_Format_List") are no section header.
QStringList firstSection(const QString &text, const QString &word, const std::function<bool(const QString &)> &ends)
{
    QStringList taken;
    bool inSection = false;
    for (const QString &line : trimmedLines(text, Qt::SkipEmptyParts)) {
        if (!inSection) {
            if (line.startsWith(word + QStringLiteral(" codecs")) || line.startsWith(word + QLatin1Char('_')))
                continue;
            // The header itself becomes the first line taken and isn't offered to ends, so a
            // caller may end at words that the header would match too.
            inSection = line.startsWith(word);
            if (inSection)
                taken << line;
            continue;
        }
        if (ends(line))
            break;
        taken << line;
    }
    return taken;
}

} // namespace

// Narrows the report step by step to one video section: past the general section, up to the first
// numbered audio section, then either the numbered stream (selectRelevantAVData) or the single one
// (firstSection). The text is a copy because the steps cut it down in place.
QString MediaInfoAnalyser::selectRelevantData(QString text)
{
    sendMessage(ANALYSIS, QStringLiteral("selectRelevantData,.."));
    if (text.isEmpty()) {
        sendMessage(ERROR, tr("selectRelevantData video input is empty !!"));
        return QString();
    }
    const QString lastGeneralLine = QStringLiteral("File last modification date");
    if (text.contains(lastGeneralLine)) {
        // Cutting at the last occurrence leaves the general section's earlier mentions of "Video"
        // behind, so the search below finds the stream section. Without a later "Video" the text
        // stays at this cut.
        text = text.mid(text.lastIndexOf(lastGeneralLine));
        const int video = text.indexOf(QLatin1String("Video"));
        if (video >= 0)
            text = text.mid(video);
    }
    // A value such as "Muxed in Video #1" would otherwise pass for a numbered section header in
    // the two tests below.
    text.remove(QStringLiteral("Muxed in Video"));
    text.remove(QStringLiteral("Muxed in Audio"));
    if (text.contains(QLatin1String("Audio #")))
        text = text.left(text.indexOf(QLatin1String("Audio #")));
    if (text.contains(QLatin1String("Video #"))) {
        sendMessage(ANALYSIS, QStringLiteral("multiple video streams,..."));
        return selectRelevantAVData(text, StreamKind::Video);
    }

    return firstSection(text, QStringLiteral("Video"), [](const QString &line) {
               return MediaInfoText::startsMenuSection(line) || line.startsWith(QLatin1String("Text"))
                      || line.startsWith(QLatin1String("Audio"));
           }).join(crlf);
}

// Picks one section by its header and returns its lines joined by CRLF, or an empty string if the
// header isn't found. Numbered sections are compared with the whole header, so that "Audio #1"
// doesn't take "Audio #10".
QString MediaInfoAnalyser::selectRelevantAVData(const QString &text, StreamKind kind)
{
    const bool video = kind == StreamKind::Video;
    const QString word = video ? QStringLiteral("Video") : QStringLiteral("Audio");
    const QString otherWord = video ? QStringLiteral("Audio") : QStringLiteral("Video");
    const bool numbered = text.contains(word + QStringLiteral(" #"));
    const QString prefix = numbered ? word + QStringLiteral(" #") : word;
    const QString otherPrefix = numbered ? otherWord + QStringLiteral(" #") : otherWord;
    // m_streamNumber counts from 0 and the headers from 1: stream 0 is "Video #1".
    int number = m_streamNumber + 1;
    // For numbered audio sections the container id outranks the position, since it names the
    // stream itself; the position stays as the fallback when no section carries the id.
    if (!video && numbered && m_containerId >= 0) {
        const int named = sectionNamingId(text, prefix, m_containerId);
        if (named > 0)
            number = named;
    }
    const QString header = prefix + QString::number(number);
    sendMessage(ANALYSIS, QStringLiteral("selectRelevantAVData is looking for: ") + (numbered ? header : word));

    QStringList taken;
    bool inSection = false;
    // Empty lines are kept here because one of them ends the section below.
    for (const QString &line : trimmedLines(text, Qt::KeepEmptyParts)) {
        if (!inSection) {
            // A single stream's header is the bare word; it is taken in its
            // reduced (empty) form.
            if (numbered ? line == header
                         : line.startsWith(word) && QString(line).remove(word).trimmed().isEmpty()) {
                inSection = true;
                taken << (numbered ? line : QString());
            }
            continue;
        }
        // An audio section isn't ended by a video header, while a video section does end at an
        // audio header. The numbered prefix keeps its "#", so field names that merely begin with
        // the word don't end a numbered section.
        if (line.isEmpty() || line.startsWith(prefix) || (video && line.startsWith(otherPrefix))
            || line.startsWith(QLatin1String("Text"))
            || MediaInfoText::startsMenuSection(line))
            break;
        taken << line;
    }
    return taken.join(crlf);
}

void MediaInfoAnalyser::findMP4ID(StreamKind kind)
{
    sendMessage(TOOLS, QStringLiteral("findMP4ID,.."));
    const bool audio = kind == StreamKind::Audio;
    QStringList lines;
    if (audio) {
        // All audio sections, from the first one on.
        lines = firstSection(m_outData, QStringLiteral("Audio"), [](const QString &line) {
            return MediaInfoText::startsMenuSection(line) || line.startsWith(QLatin1String("Text"));
        });
    } else {
        const QString text = selectRelevantData(m_outData);
        sendMessage(TOOLS, QStringLiteral("Relevant data"), text);
        lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    const QString id = audio ? m_audioId : m_videoId;
    const QString prefix = audio ? QStringLiteral("Audio #") : QStringLiteral("Video #");
    QString joined = lines.join(crlf);
    if (joined.contains(prefix)) {
        // The stored id serves as a stream position from 0: "1" looks for "Audio #2", and a text
        // that is no number counts as 0. The sum is formed in 64 bits so that the largest int
        // can't overflow.
        const QString header = prefix + QString::number(qint64(id.toInt()) + 1);
        const int begin = joined.indexOf(header);
        if (begin >= 0) {
            joined = joined.mid(begin);
            // The search starts behind the section's own header, which stands at position 0 and
            // would otherwise be found as the next one. If no other header follows, the section
            // runs to the end.
            const int next = joined.indexOf(prefix, 20);
            if (next >= 0)
                joined.truncate(next);
            lines = joined.split(crlf);
        }
    }
    // If the wanted header was missing, lines still holds the whole selection, and its first "ID"
    // line is used. Without such a line mp4ID stays untouched.
    for (const QString &line : qAsConst(lines)) {
        if (line.startsWith(QLatin1String("ID"))) {
            setValue(QStringLiteral("mp4ID"), afterColon(line));
            return;
        }
    }
}

// Keeps the latest id in video_id and appends it to the list in video_ids. Nothing checks for
// duplicates, so a second call with the same line lists the id twice.
void MediaInfoAnalyser::setVideoIdFromLine(const QString &line)
{
    const QString id = idOfLine(line);
    setValue(QStringLiteral("video_id"), id);
    const QString ids = value(QStringLiteral("video_ids"));
    setValue(QStringLiteral("video_ids"), ids.isEmpty() ? id : ids + CommandText::listSeparator() + id);
}

void MediaInfoAnalyser::lookForVideoIds()
{
    const QString text = m_outData.trimmed();
    const int count = text.count(QLatin1String("Video #"));
    sendMessage(ANALYSIS, QStringLiteral("Video # count"), count);
    if (count > 0) {
        lookForVideoIdsOfSeveralStreams(text);
        return;
    }
    bool searching = false;
    for (const QString &line : trimmedLines(text, Qt::KeepEmptyParts)) {
        if (line.isEmpty())
            continue;
        if (!searching) {
            // The whole line must be "Video"; fields of the general section that begin with the
            // word don't start the search.
            searching = line == QLatin1String("Video");
            continue;
        }
        // The closing bracket demands the form with a hexadecimal part, "4113 (0x1011)"; a plain
        // "ID : 1" is passed over.
        if (line.startsWith(QLatin1String("ID")) && line.endsWith(QLatin1Char(')'))) {
            setVideoIdFromLine(line);
            return;
        }
    }
}

void MediaInfoAnalyser::lookForVideoIdsOfSeveralStreams(const QString &text)
{
    QStringList ids;
    QString currentId;
    // Starts as true so that a duration ahead of the first id is ignored; an id line resets it for
    // its own stream.
    bool currentHasDuration = true;
    QString longestId;
    double longestSeconds = 0;
    for (const QString &line : trimmedLines(text.mid(text.indexOf(QLatin1String("Video #"))), Qt::KeepEmptyParts)) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1String("Text")) || line == QLatin1String("Audio")
            || line.startsWith(QLatin1String("Audio #"))) {
            sendMessage(ANALYSIS, QStringLiteral("skipped at line: ") + line);
            break;
        }
        if (line.startsWith(QLatin1String("ID")) && line.endsWith(QLatin1Char(')'))) {
            const QString id = idOfLine(line);
            sendMessage(ANALYSIS, ids.isEmpty() ? QStringLiteral("adding videoID(2)") : QStringLiteral("adding videoID(1)"),
                        id);
            ids << id;
            currentId = id;
            currentHasDuration = false;
            continue;
        }
        // A stream's length is the first duration after its id.
        if (!currentHasDuration && line.startsWith(QLatin1String("Duration"))) {
            currentHasDuration = true;
            const double seconds = MediaInfoText::durationSeconds(afterColon(line));
            // The comparison is strict: of two equally long streams the first stays, and an
            // unreadable duration, which counts as 0, can't win.
            if (seconds > longestSeconds) {
                longestSeconds = seconds;
                longestId = currentId;
            }
        }
    }
    if (!ids.isEmpty())
        setValue(QStringLiteral("video_ids"), ids.join(CommandText::listSeparator()));
    // Must come after the full list is stored, because it replaces that list with the one id.
    if (m_onlyLongestId)
        setValue(QStringLiteral("video_ids"), longestId);
}
