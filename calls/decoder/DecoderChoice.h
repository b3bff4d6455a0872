#pragma once

#include <QString>

class StreamNode;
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

// What becomes of a PQ or HLG source's picture with an encoder and its
// settings: none for an SDR source or no encoder (passthrough copies it);
// kept where the encoder takes 10 bits and the colour description (x265 at
// 10 bits and more, ProRes through ffmpeg); every other encoder here writes
// 8 bits, so the picture is tone-mapped to BT.709 SDR on its way.
enum class HdrRoute { NotHdr, Kept, ToneMapped };
HdrRoute hdrRoute(const VidraxModel *encoder, const StreamNode *stream);

// The line "Add to Queue" says of the route: which was done and why; empty
// for NotHdr. encoderLabel is the encoder as the window names it.
QString hdrRouteNotice(HdrRoute route, const QString &input, const QString &transfer, const QString &encoderLabel);

// Whether the picture of the context's source is tone-mapped to BT.709 SDR
// on its way to the encoder.
bool toneMapsToSdr(const VideoCallContext &context);

// True when the filtering model asks for a cut that differs from the
// selection in whole seconds.
bool isCutting(const VidraxModel *filteringModel);
