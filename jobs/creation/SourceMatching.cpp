/*
 * Takes the source field out of an entry's text and compares it with the input. isTagEntryOf reads
 * the kind before the first semicolon and passes the stream part on to the audio or subtitle test.
 * An empty input matches nothing, so entries with an empty source field are not taken for its own.
 */
#include "jobs/creation/SourceMatching.h"

#include "audio/AudioQueueEntry.h"
#include "chapters/tags/TagModel.h"
#include "core/CommandText.h"
#include "core/subtitles/SubtitleQueueEntry.h"

namespace SourceMatching {

QString audioEntryInput(const QString &entry)
{
    return AudioQueue::entryInput(entry);
}

bool isAudioEntryOf(const QString &entry, const QString &input)
{
    return !input.isEmpty() && audioEntryInput(entry) == input;
}

bool isTagEntryOf(const QString &entry, const QString &input)
{
    if (input.isEmpty())
        return false;
    const QString kind = entry.section(QLatin1Char(';'), 0, 0);
    const QString stream = TagInternalLogicService::streamPartOf(entry);
    if (stream.isNull())
        return false;
    if (kind == QLatin1String("Video"))
        return stream == input;
    if (kind == QLatin1String("Audio"))
        return isAudioEntryOf(stream, input);
    if (kind == QLatin1String("Subtitle"))
        return isSubtitleEntryOf(stream, input);
    return false;
}

bool isAudioTagOf(const QString &entry, const QString &input)
{
    // The prefix is needed because isTagEntryOf alone would accept video and subtitle tags too.
    return entry.startsWith(QLatin1String("Audio;")) && isTagEntryOf(entry, input);
}

bool isSubtitleEntryOf(const QString &entry, const QString &input)
{
    return !input.isEmpty()
           && (SubtitleQueue::valueAt(entry, SubtitleQueue::VideoInput) == input
               || SubtitleQueue::valueAt(entry, SubtitleQueue::SubtitleFile) == input);
}

bool isChapterEntryOf(const QString &entry, const QString &input)
{
    // Without an end index, section returns everything from the fourth field on, so an input path
    // that holds the separator itself is still compared whole.
    return !input.isEmpty() && entry.section(CommandText::fieldSeparator(), 3) == input;
}

} // namespace SourceMatching
