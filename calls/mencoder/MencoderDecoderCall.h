#pragma once

#include <QString>

struct VideoCallContext;

// The mencoder command that decodes the source video of a job, applies the
// filtering the settings leave to the decoder, cuts the job's range and writes
// raw video to standard output for the encoder. Some inputs need a chain: an
// ffmpeg process feeding mencoder (Blu-ray playlists mencoder cannot read) or
// mencoder feeding ffmpeg (YUV4MPEG2 for vpxenc). Empty after an ERROR when no
// command can be built.
QString generateMencoderVideoDecoderCall(VideoCallContext &context, bool cutting, const QString &encoderName,
                                         const QString &outputColorSpace, bool usesAvisynth,
                                         bool deinterlaceWithDecoder);

// The decoder's command followed by the next tool of the chain. A decoder
// that writes its frames into a named pipe ends with the pipe's marker, which
// the next tool follows directly; any other is joined by a pipe.
QString followedByNextTool(const QString &decoderCall, const QString &next);
