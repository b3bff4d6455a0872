#pragma once

#include <QString>

struct VideoCallContext;
class StreamNode;
class VidraxModel;

// The decoding command of one video job: the ffmpeg or mencoder call that
// delivers raw video to the encoder, or the x264 input text when x264 reads
// the source itself. "" after an ERROR (missing stream, filtering or subtitle
// model, or no call could be built). For the x264 model the field "decodedBy"
// records which tool feeds x264.
QString generateDecoderCall(VideoCallContext &context);

// The colour space the decoder delivers, in the decoders' own vocabulary
// ("i420", "422p", "444p", "i422" or an ffmpeg pixel format for high-bit-depth
// x265): ProRes always gets 4:2:2, x265 above 8 bit an ffmpeg pixel format.
QString decoderOutputColorSpace(const QString &encoderName, const QString &outputColorSpace,
                                const QString &bitDepth);

// The x264 input text: "x264 --demuxer auto" with colour, scan and filter
// options, then " :*: " and the quoted input x264 opens (the script
// placeholder "GENERATED_AVISYNTHINPUTSCRIPT" when a script is used). ""
// without a filtering model or stream, or when a value cannot be carried.
QString generateX264DecoderCall(const StreamNode *stream, const VidraxModel *filteringModel,
                                const QString &colourSpace, bool usesAvisynth);

// The x264 --output-csp name of a decoder colour space ("422p" is "i422",
// "444p" is "i444"); x264 knows no other spelling.
QString x264OutputCsp(const QString &colourSpace);
