#pragma once

#include "core/inputtree/StreamNode.h"

#include <QString>

// Where a sound stream starts against its picture. The stream's "Video
// delay" is where its first packet lies, as an extraction keeps it; an AAC
// encoder's priming (the first frame an mp4 edit list tells decoders to
// skip) lies before the sound, so players start the sound that much later.
// The user sets and reads the delay as players play it.
namespace StreamDelay {

// ms of priming before the stream's sound; 0 when none is known.
inline int primingOf(const StreamNode *stream)
{
    bool ok = false;
    const int priming = stream ? stream->getValue(QStringLiteral("Priming")).trimmed().toInt(&ok) : 0;
    return ok && priming > 0 ? priming : 0;
}

// ms of the stream's first packet after its picture; 0 when not known.
inline int packetDelayOf(const StreamNode *stream)
{
    bool ok = false;
    const int delay = stream ? stream->getValue(QStringLiteral("Video delay")).trimmed().toInt(&ok) : 0;
    return ok ? delay : 0;
}

// ms the sound starts after the picture as players play the stream.
inline int playedDelayOf(const StreamNode *stream)
{
    return packetDelayOf(stream) + primingOf(stream);
}

} // namespace StreamDelay
