#pragma once

struct VideoCallContext;

// Whether the decoder must deinterlace the source itself. usesAvisynth is
// always set: true when the script generator made a script for the source,
// which then feeds the decoder (a script that deinterlaces keeps the decoder
// from doing it again). Generating the script refreshes the generator's
// record of its last script.
bool checkDeinterlaceWithDecoder(const VideoCallContext &context, bool &usesAvisynth);
