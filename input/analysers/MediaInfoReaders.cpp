// Readers of MediaInfo's output per mode: the common pre-step with the
// container pass, chapters, the audio stream, the video stream, subtitles and
// the interlacing and aspect record.

#include "input/analysers/AudioFormatNumbers.h"
#include "input/analysers/MediaInfoAnalyser.h"
#include "input/analysers/MediaInfoText.h"
#include "input/analysers/ToolOutputText.h"

#include "core/CommandText.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/helpers/TextHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"
#include "core/tables/ResourceTables.h"
#include "core/tables/Vocabularies.h"

#include <algorithm>
#include <limits>

using ToolOutputText::afterColon;

namespace {

// Turns the text in m_outData into named values through setValue, with one reader for each kind of
// question. The container pass has to come before the audio and video readers, because both fall
// back on its "container_length". Audio and video then narrow the output to the wanted stream and
// hand it on line by line, while subtitles and the interlacing record are split at "%". Video
// output that lacks one of the basic keys sets m_notEnoughData; subtitle or interlacing text of an
// unknown form goes to failUnrecognisedOutput.
const QStringList basicVideoKeys{QStringLiteral("video_width"), QStringLiteral("video_height"),
                                 QStringLiteral("video_length"), QStringLiteral("video_framecount"),
                                 QStringLiteral("video_fps")};

// A chapter line of a menu section: its start time, " : " and its name.
bool isChapterLine(const QString &line)
{
    // Both conditions are needed: "Width : 1920" has the separator but no leading digit. The
    // separator must not open the line, as there would be no start time before it.
    const int separator = line.indexOf(QLatin1String(" : "));
    return separator > 0 && startsWithDigit(line.trimmed());
}

// Whether the text holds a subtitle record as the subtitle mode's template
// writes it: fields separated by "%", the first the stream's number, records
// ended by "###".
bool holdsSubtitleRecord(const QString &text)
{
    for (const QString &record : text.split(QStringLiteral("###"))) {
        const QStringList fields = record.split(QLatin1Char('%'));
        qint64 number = 0;
        // Three fields are the least a record needs, since readSubtitles takes the stream's id
        // from the third. One good record is enough to accept the text; the others are judged one
        // by one there.
        if (fields.size() >= 3 && readWholeNumber(fields.constFirst(), 0, std::numeric_limits<int>::max(), &number))
            return true;
    }
    return false;
}

} // namespace

void MediaInfoAnalyser::readCommonInfos(const QString &text)
{
    if (m_mode == VideoMode && isMatroskaFile(m_input))
        lookForHeaderProblems(text);
    // Both marks have to occur in the text; one alone leaves the value unset.
    if (isAviFile(m_input) && text.contains(QLatin1String("TCOD"))
        && text.contains(QLatin1String("TCDO")))
        setValue(QStringLiteral("video_noX264"), QStringLiteral("true"));
    // Raw streams have no container section whose values could be read.
    if (!isRawAudioFile(m_input) && !isRawVideoFile(m_input))
        readContainerInfos();
    if (m_mode == SubtitleMode || m_mode == PlaylistSourceMode || m_mode == 6)
        return;
    // An audio id that is already set makes the audio track the one to look up; otherwise it is
    // the video track.
    if (isMp4File(m_input))
        findMP4ID(m_audioId.isEmpty() ? StreamKind::Video : StreamKind::Audio);
}

void MediaInfoAnalyser::readContainerInfos()
{
    sendMessage(ANALYSIS, QStringLiteral(" grab container infos,.."));
    for (const QString &rawLine : m_outData.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString line = rawLine.trimmed();
        if (line.startsWith(QLatin1String("Duration"))) {
            valueAfterColon(line);
            // A value with units, such as "2 s 32 ms", ends in "s" and is skipped in favour of the
            // raw one.
            if (line.endsWith(QLatin1Char('s')))
                continue;
            // Only the raw rendering in milliseconds counts ("2032", and
            // today also "2032.000000"); clock forms read as 0.
            bool number = false;
            // "2032" becomes "2.032" seconds. Six significant digits remain, so 5415123 ms is
            // stored as "5415.12".
            const QString seconds = QString::number(MediaInfoText::rawNumber(line, &number) / 1000.0, 'g', 6);
            // Zero stands for a form that couldn't be read; storing it would overwrite a good
            // length from an earlier Duration line.
            if (seconds != QLatin1String("0"))
                setValue(QStringLiteral("container_length"), seconds);
        }
        const QString key = line.contains(QLatin1Char(':')) ? line.left(line.indexOf(QLatin1Char(':'))).trimmed() : line;
        // The first stream header ends the pass. Without this, titles and other values of the
        // streams would be stored as tags of the container.
        if (key == QLatin1String("Video") || key == QLatin1String("Video #1") || key == QLatin1String("Audio #1")
            || key == QLatin1String("Audio"))
            break;
        QString tag = mkvtags.value(key);
        // The key is tried as written first, then in the upper-case form with underscores: "Track
        // name" is looked up as "TRACK_NAME".
        if (!mkvtags.contains(key))
            tag = mkvtags.value(key.toUpper().replace(QLatin1Char(' '), QLatin1Char('_')));
        if (!tag.isEmpty()) {
            // An empty item between two separators marks a line break inside the tag's text.
            setValue(QStringLiteral("tag_") + tag,
                     afterColon(line).replace(QStringLiteral(" /  / "), QStringLiteral("\r\n")));
        } else if (line.startsWith(QLatin1String("Writing application"))) {
            setValue(QStringLiteral("parent_application"), afterColon(line));
        }
    }
}

void MediaInfoAnalyser::readChapters()
{
    sendMessage(INFO, tr("grabbing chapter infos..."));
    QString text = m_outData.trimmed();
    // Of several numbered menus only the last is read. With one menu, numbered or not, the text
    // stays whole and the search below finds its chapters.
    if (text.count(QLatin1String("Menu #")) > 1)
        text = text.mid(text.lastIndexOf(QLatin1String("Menu #")));
    const QString chapterStart = QStringLiteral("Chapters_Pos_Begin");
    if (!text.contains(chapterStart)) {
        // All three values are written even without chapters, so that they don't keep what an
        // earlier pass left in them.
        setValue(QStringLiteral("Chapter count"), QStringLiteral("0"));
        setValue(QStringLiteral("Chapter selection"), QStringLiteral("0-0"));
        setValue(QStringLiteral("chapters"), QString());
        return;
    }
    text = text.mid(text.indexOf(chapterStart));
    // Drops the "Chapters_Pos_Begin" line and the "Chapters_Pos_End" line.
    for (int i = 0; i < 2; ++i)
        text = text.mid(text.indexOf(QLatin1Char('\n')) + 1).trimmed();

    // The chapter lines run up to the first line that is no chapter (today's
    // MediaInfo may add other values of the menu after them).
    QStringList lines;
    for (const QString &line : text.trimmed().split(QLatin1Char('\n'))) {
        if (!isChapterLine(line))
            break;
        lines << line.trimmed();
    }
    // Counted apart from the entries because the start chapter added below raises it by one.
    int count = lines.size();
    QStringList entries;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int separator = line.indexOf(QLatin1String(" : "));
        const QString start = line.left(separator).trimmed();
        // The 3 is the length of " : ". From "00:05:00.000 : en:Intro" the start is "00:05:00.000"
        // and the name at first "en:Intro".
        QString name = line.mid(separator + 3);
        if (name.contains(QLatin1Char(':')))
            valueAfterColon(name); // a language prefix such as "en:"
        entries << start + CommandText::fieldSeparator() + name.trimmed();
        // Tested on the first line only, and on whole seconds, so "00:00:00.500" passes as a
        // start. Two chapters beginning at 00:05:00 get a third in front: the count is "3" and the
        // selection "1-3".
        if (i == 0 && !entries.constFirst().startsWith(QLatin1String("00:00:00"))) {
            sendMessage(ANALYSIS, QStringLiteral("Adding dummy start chapter,..."));
            ++count;
            entries.prepend(QStringLiteral("00:00:00") + CommandText::fieldSeparator() + tr("Start"));
        }
    }
    setValue(QStringLiteral("Chapter count"), QString::number(count));
    setValue(QStringLiteral("Chapter selection"),
             count == 0 ? QStringLiteral("0-0") : QStringLiteral("1-") + QString::number(count));
    // Sorting as text gives the order in time because each entry begins with its zero-padded start
    // time; this holds as long as the hours have the same number of digits.
    std::sort(entries.begin(), entries.end());
    setValue(QStringLiteral("chapters"), entries.join(CommandText::listSeparator()));
}

void MediaInfoAnalyser::readAudio()
{
    sendMessage(INFO, tr("grabbing audio delay,..."));
    if (m_outData.contains(QLatin1String("TMPGEnc 2.524.63.181")))
        setValue(QStringLiteral("warning"), tr("Stream was created with TMPGEnc 2.524.63.181 which might cause problems."));
    const QString text = selectRelevantAVData(m_outData, StreamKind::Audio);
    sendMessage(TOOLS, QStringLiteral("Relevant data"), text);
    for (const QString &rawLine : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty())
            continue;
        // Chapter lines of a menu must not reach readAudioLine, which goes by the beginning of a
        // line alone.
        if (MediaInfoText::startsMenuSection(line))
            break;
        readAudioLine(line);
    }
    const QString format = value(QStringLiteral("audio_format"));
    // Waits until all lines are read, since any of them may set the format. A leading digit marks
    // a format number, which is turned into a name and passed through setAudioFormat like the
    // others.
    if (startsWithDigit(format))
        setAudioFormat(formatForNumber(format.toInt()));
    // "0" is written only when no delay line was found, so "audio_delay" is never left empty.
    if (value(QStringLiteral("audio_delay")).isEmpty())
        setValue(QStringLiteral("audio_delay"), QStringLiteral("0"));
}

void MediaInfoAnalyser::readVideoMode()
{
    // A single VOB skips the chapter pass, and with it the early return for ChapterMode.
    if (!isSingleVob()) {
        sendMessage(ANALYSIS, QStringLiteral("Grabbing chapter informations..."));
        readChapters();
        if (m_mode == ChapterMode)
            return;
    }
    sendMessage(ANALYSIS, QStringLiteral("Grabbing video informations..."));
    // Has to run before readVideo, which takes "container_length" when the stream gives no length
    // of its own.
    readContainerInfos();
    // Empty output is told apart from output without a video stream: only the latter goes through
    // failNoVideoData with its message and clean-up.
    if (m_outData.trimmed().isEmpty()) {
        m_notEnoughData = true;
        releaseProcess();
        return;
    }
    const QString text = selectRelevantData(m_outData);
    if (text.isEmpty())
        failNoVideoData();
    else
        readVideo(text);
}

void MediaInfoAnalyser::readVideo(const QString &text)
{
    sendMessage(ANALYSIS, QStringLiteral("parsing input:\r\n") + text);
    // The pieces keep the carriage return of the "\r\n" join.
    for (const QString &piece : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        readVideoLine(piece);
    // Must come before the check of the basic keys, or a stream without its own duration would
    // count as incomplete.
    if (value(QStringLiteral("video_length")).isEmpty() && !value(QStringLiteral("container_length")).isEmpty())
        setValue(QStringLiteral("video_length"), value(QStringLiteral("container_length")));
    const bool needsYUY2 = text.contains(QLatin1String("DivX 5.0.2")) || text.contains(QLatin1String("S-Mpeg 4 v2"));
    // Written in both cases, so "false" also replaces a "true" from an earlier pass.
    setValue(QStringLiteral("video_needsYUY2"), needsYUY2 ? QStringLiteral("true") : QStringLiteral("false"));
    finishVideoValues();
    for (const QString &key : basicVideoKeys) {
        if (value(key).isEmpty()) {
            reportMissingVideoValues();
            m_notEnoughData = true;
            // One missing key settles it; reportMissingVideoValues has by then logged every basic
            // key, so a second round would only repeat the log.
            break;
        }
    }
}

void MediaInfoAnalyser::reportMissingVideoValues()
{
    sendMessage(ANALYSIS, QStringLiteral("Redoing analysis mediainfo found not enough data, found:"));
    for (const QString &key : basicVideoKeys)
        sendMessage(ANALYSIS, QStringLiteral("-> ") + key + QStringLiteral(": ") + value(key));
}

void MediaInfoAnalyser::failNoVideoData()
{
    sendMessage(LOG, tr("Couldn't find any video data with mediainfo!"));
    m_notEnoughData = true;
    releaseProcess();
    // Can be called for any input: removeCopiedPlaylists returns true when nothing was copied.
    if (!removeCopiedPlaylists())
        logPlaylistRemovalFailure();
}

void MediaInfoAnalyser::readSubtitleReport()
{
    // The report's text streams in the template's record form; a text that
    // is no report is read as records already.
    QString records = m_outData;
    // Leaving at the return below writes nothing, whereas readSubtitles stores a count of "0" for
    // empty text.
    if (MediaInfoText::hasReportSection(m_outData)) {
        records = MediaInfoText::textStreamRecords(m_outData);
        // The template printed nothing for an input without text streams,
        // which left the subtitle values unset.
        if (records.isEmpty()) {
            sendMessage(ANALYSIS, QStringLiteral("no text streams in the report"));
            return;
        }
    }
    sendMessage(ANALYSIS, QStringLiteral("Grabbing subtitle informations..."));
    readSubtitles(records);
}

// Each accepted record ends as five fields joined by commas. "0%en /
// English%4608%%%S_TEXT/UTF8###" has an empty fifth field, takes the codec id from the sixth, and
// is stored as "0,en,4608,,S_TEXT/UTF8".
void MediaInfoAnalyser::readSubtitles(const QString &recordText)
{
    const QString text = recordText.trimmed();
    const bool vob = m_input.endsWith(QLatin1String(".vob"), Qt::CaseInsensitive);
    if (vob)
        sendMessage(ANALYSIS, tr("Ignoring subtitles for single vob files,.."));
    if (text.isEmpty() || vob) {
        setValue(QStringLiteral("Subtitle count"), QStringLiteral("0"));
        setValue(QStringLiteral("Subtitles"), QString());
        return;
    }
    // Guards the loop below, which would drop foreign text piece by piece and report a count of
    // "0" as if there were no subtitles.
    if (!holdsSubtitleRecord(text)) {
        failUnrecognisedOutput(QStringLiteral("mediainfo"));
        return;
    }
    QStringList knownIds;
    QStringList records;
    for (const QString &part : text.split(QStringLiteral("###"))) {
        // The "###" after the last record leaves an empty piece behind it, so this happens with
        // ordinary output.
        if (part.isEmpty()) {
            sendMessage(ANALYSIS, QStringLiteral(" -> skipping, empty element"), part);
            continue;
        }
        QStringList fields = part.split(QLatin1Char('%'));
        sendMessage(INFO, QStringLiteral("tmp"), fields);
        if (fields.constFirst().trimmed().isEmpty()) {
            sendMessage(ANALYSIS, QStringLiteral(" -> skipping, empty stream kind id"), part);
            continue;
        }
        // value() gives an empty string when the field is missing, so a short record is skipped
        // below. Past that check there are at least three fields, which takeAt(1) relies on.
        const QString id = fields.value(2).trimmed();
        sendMessage(INFO, QStringLiteral("tmp(1)"), fields);
        if (id.isEmpty()) {
            sendMessage(ANALYSIS, QStringLiteral(" -> skipping, no id"), part);
            continue;
        }
        sendMessage(INFO, QStringLiteral("knownIDs"), knownIds);
        // The first record of an id wins; later ones with the same id are dropped and not counted.
        if (knownIds.contains(id)) {
            sendMessage(ANALYSIS, QStringLiteral(" -> skipping, already got a subtitle stream for that ID"), part);
            continue;
        }
        knownIds << id;
        QString language = fields.takeAt(1);
        sendMessage(INFO, QStringLiteral("tmp(3)"), fields);
        if (language.contains(QLatin1String(" / "))) {
            // Of several names for one language the first is kept: "en / English" becomes "en".
            language = language.left(language.indexOf(QLatin1String(" / ")));
            sendMessage(ANALYSIS, QStringLiteral(" adjusted id to"), language);
        }
        fields.insert(1, language);
        sendMessage(INFO, QStringLiteral("tmp(4)"), fields);
        // Today's MediaInfo leaves the codec field empty and names the codec
        // id in the field after it. A transport stream sends DVB and teletext
        // subtitles alike as private data (id 6): their format tells them
        // apart.
        if (fields.size() > 5) {
            if (fields.at(4).trimmed().isEmpty()) {
                const bool privateData = fields.at(5).trimmed() == QLatin1String("6");
                // "0%de%1200%%%6%DVB Subtitle" gets "DVB Subtitle" as its fifth field. Private
                // data without a format keeps the "6", and any other codec id is taken as it is.
                fields[4] = privateData && !fields.value(6).trimmed().isEmpty() ? fields.at(6).trimmed() : fields.at(5);
            }
            // Cut only after the fields behind the fifth have served as a source for it.
            fields = fields.mid(0, 5);
        }
        // Short records are padded, so whoever reads the values finds each field at a fixed place.
        while (fields.size() < 5)
            fields << QString();
        sendMessage(ANALYSIS, QStringLiteral(" -> adding"), fields);
        records << fields.join(QLatin1Char(','));
    }
    setValue(QStringLiteral("Subtitle count"), QString::number(records.size()));
    setValue(QStringLiteral("Subtitles"), records.join(CommandText::listSeparator()));
}

void MediaInfoAnalyser::readInterlacingAndAspect()
{
    const QStringList fields = m_outData.trimmed().split(QLatin1Char('%'));
    // The record's third field is the pixel aspect ratio: a number, or empty.
    const QString par = fields.value(2).trimmed();
    // An empty ratio is accepted, a word in its place is not. Text such as "50% done" has only two
    // fields and fails on the count.
    if (fields.size() < 4 || (!par.isEmpty() && !isFiniteNumber(par))) {
        // MediaInfo wrote no record of the four fields: without a video
        // stream nothing can be said; any other text is no answer at all.
        sendMessage(ANALYSIS, QStringLiteral("no scan type, scan order, aspect ratio and standard found in"),
                    m_outData.trimmed());
        // Empty output leaves the values unset without an error; only text of another form is
        // reported.
        if (!m_outData.trimmed().isEmpty())
            failUnrecognisedOutput(QStringLiteral("mediainfo"));
        return;
    }
    const QString standard = fields.at(3).trimmed();
    // The scan order says more (field order, pulldown); without one the scan
    // type itself.
    const QString order = fields.at(1).trimmed();
    // "Interlaced%TFF%1.067%PAL" passes on "TFF", while "Progressive%%1.000%" has no order and
    // passes on "Progressive".
    setScanType(order.isEmpty() ? fields.at(0).trimmed() : order);
    setValue(QStringLiteral("video_aspectRatio"), adjustAspectRatioForDVD(fields.at(2).trimmed(), standard));
}
