#pragma once

#include "calls/ffmpeg/FFmpegExtractionCalls.h"
#include "core/helpers/CheckedNumbers.h"
#include "core/tables/Vocabularies.h"
#include "jobs/creation/AudioQueueEntry.h"

#include <QString>
#include <QStringList>

#include <limits>

// Pieces the audio builders' ffmpeg and sox calls share.
namespace AudioCallPieces {

struct PcmForm
{
    const char *codec; // ffmpeg's encoder
    int bits;
    bool littleEndian;
};

// What a PCM sample form of the audio settings means to ffmpeg and sox; null
// for a text that is none of them.
inline const PcmForm *pcmForm(const QString &name)
{
    // In the order of the vocabulary.
    static const PcmForm forms[] = {
        {"pcm_s16le", 16, true},
        {"pcm_s16be", 16, false},
        {"pcm_s24be", 24, false},
        {"pcm_s24le", 24, true},
    };
    const int index = pcmSampleFormats.indexOf(name);
    return index < 0 || index >= int(sizeof forms / sizeof forms[0]) ? nullptr : &forms[index];
}

// Everything from the last "." of the file name on becomes the extension
// (given with its dot); a name without one gets it appended.
inline void replaceExtension(QString &path, const QString &extension)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > path.lastIndexOf(QLatin1Char('/')))
        path.truncate(dot);
    path += extension;
}

// ffmpeg's map option for the entry's stream: its ffmpeg id, else its index
// among the source's audio streams. Empty, after an ERROR, when neither is a
// stream number.
inline QString streamMapOption(const QStringList &entry)
{
    qint64 index = -1;
    readWholeNumber(AudioQueueEntry::value(entry, AudioQueueEntry::StreamIndex), 0, std::numeric_limits<int>::max(),
                    &index);
    return ffmpegAudioMapOption(AudioQueueEntry::value(entry, AudioQueueEntry::FFmpegId), int(index));
}

} // namespace AudioCallPieces
