#pragma once

#include "core/inputtree/StreamNode.h"
#include "core/tables/FileTypes.h"

#include <QString>

#include <cstdlib>

// Where a sound stream starts against its picture. The stream's "Video
// delay" is where its first packet lies, as an extraction keeps it; an AAC
// encoder's priming (the first frame an mp4 edit list tells decoders to
// skip) lies before the sound, so players start the sound that much later.
// The user sets and reads the delay as players play it.
namespace StreamDelay {

// ms of the stream's first packet after its picture; 0 when not known.
inline int packetDelayOf(const StreamNode *stream)
{
    bool ok = false;
    const int delay = stream ? stream->getValue(QStringLiteral("Video delay")).trimmed().toInt(&ok) : 0;
    return ok ? delay : 0;
}

// ms of priming before the stream's sound; 0 when none is known. An mp4
// edit list says how much; Matroska has no field for it. There (and only
// there: elsewhere a stream may lead its picture by any time), an AAC
// stream (low complexity) whose first packet lies exactly one encoder's
// priming before the picture starts with it: 1024 samples (ffmpeg's and
// faac's encoders), 2048 (fdkaac) or 2112 (Apple's and Nero's). That is
// how ffmpeg and mkvmerge place the priming an mp4's edit list skipped, and
// how ffmpeg's own encoder writes it, and players, which play those frames
// as the silence they are, start the sound with the picture.
inline int primingOf(const StreamNode *stream)
{
    if (!stream)
        return 0;
    bool ok = false;
    const int priming = stream->getValue(QStringLiteral("Priming")).trimmed().toInt(&ok);
    if (ok)
        return priming > 0 ? priming : 0;
    if (!isMatroskaFile(stream->input())
        || stream->getValue(QStringLiteral("Format")).trimmed().compare(QLatin1String("aac"), Qt::CaseInsensitive) != 0)
        return 0;
    const int rate = stream->getValue(QStringLiteral("Sample rate")).trimmed().section(QLatin1Char(' '), 0, 0).toInt();
    if (rate < 8000)
        return 0;
    const int early = -packetDelayOf(stream);
    for (const int samples : {1024, 2048, 2112}) {
        if (early > 0 && std::abs(early - (samples * 1000 + rate / 2) / rate) <= 1)
            return early;
    }
    return 0;
}

// ms the sound starts after the picture as players play the stream.
inline int playedDelayOf(const StreamNode *stream)
{
    return packetDelayOf(stream) + primingOf(stream);
}

} // namespace StreamDelay
