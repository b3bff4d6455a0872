#pragma once

#include <QString>

struct VideoCallContext;
class VidraxModel;

// Which tool decodes the input video of a video job: "ffmpeg", "mencoder" or
// "x264" (x264 reads the source itself); "" when the context lacks the
// filtering or subtitle model, the encoder model or the video stream. Reads
// the context and its models, changes nothing, and traces every step under
// JOBS so the debug file shows why a decoder was chosen. usesAvisynth and
// deinterlaceWithDecoder come from checkDeinterlaceWithDecoder.
QString getDecoderName(const VideoCallContext &context, bool usesAvisynth, bool deinterlaceWithDecoder);

// The deinterlacers ffmpeg can run as decoder; every other one needs mencoder.
bool isFFmpegDeinterlacer(const QString &deinterlacer);

// Whether the picture of a PQ or HLG source is tone-mapped to BT.709 SDR on
// its way to an encoder that writes 8 bits (x264 here, x265 set to 8 bits).
bool toneMapsToSdr(const VideoCallContext &context);

// True when the filtering model asks for a cut that differs from the
// selection in whole seconds.
bool isCutting(const VidraxModel *filteringModel);
