#pragma once

#include <QString>

struct VideoCallContext;

// A variable frame rate comes out as it went in: where the output's chain
// keeps frame times (Matroska and WebM through mkvmerge, mp4, mov and m2ts
// through ffmpeg or MP4Box), the encoded stream takes the source's times;
// anywhere else (avi, m2ts through tsMuxeR or onto a disc, a raw stream,
// ProRes, a forced constant decoder rate, a stream whose times are unknown)
// the decoder repeats and drops frames to one constant rate, so the result
// lasts as long as the input and stays in sync. Re-spacing the frames at a
// constant rate would do neither.

// True when the muxer of this output gives the encoded stream the source's
// frame times.
bool keepsFrameTimes(const VideoCallContext &context);

// True when the re-encoded stream is of variable rate and its chain can't
// keep its frame times: the decoder then makes a constant rate.
bool convertsToConstantRate(const VideoCallContext &context);

// The constant rate: the stream's frame rate (for a variable rate the top
// rate its frames run at, unless the user chose another), as the fraction
// ffmpeg and mencoder take; empty when the stream has no usable rate.
QString constantRateFraction(const VideoCallContext &context);

// The frames the encoder gets at the output rate: the span of the frame
// times (as the selection cuts them) times the rate; 0 when either is unknown.
int framesAtConstantRate(const QString &timecodes, const QString &outputRate);
