#pragma once

#include "core/tables/Vocabularies.h"

#include <QString>

// Pieces the audio builders' ffmpeg and sox calls share.
namespace AudioPcmForms {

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

} // namespace AudioPcmForms
