#pragma once

#include <QString>
#include <QtGlobal>

// Size models of the output containers: the bytes a container adds to a video
// or an audio stream. They are plain functions of their arguments, shared by
// the size calculator and by the job handler's second-pass bitrate
// recalculation, so both arrive at the same numbers. Sizes are bytes, lengths
// seconds, frame rates frames per second; truncation is toward zero.
//
// A tsMuxeR version text counts as "new" (2.0.7 or later) when
// versionIsAtLeast207 says so; an empty text is not new.

// Matroska: block headers per frame, cues per half second, a fixed head.
qint64 mkvVideoOverhead(int frameCount, double frameRate, bool bFrames);
// mp4: sample table entries per frame (ctts entries with B-frames).
qint64 mp4VideoOverhead(int frameCount, bool bFrames);
// The m2ts overhead contained in a video size that already includes it.
qint64 m2tsVideoOverheadMuxed(qint64 muxedVideoSize, int frameCount, const QString &tsMuxeRVersion,
                              int bFrameCount);
// The m2ts overhead that muxing will add to a raw video size.
qint64 m2tsVideoOverhead(qint64 rawVideoSize, int frameCount, const QString &tsMuxeRVersion,
                         int bFrameCount);
// The per-frame PES and timing cost of tsMuxeR for all frames.
qint64 m2tsFrameOverhead(int frameCount, int bFrameCount, const QString &tsMuxeRVersion);

// Matroska overhead of one audio stream; the job handler passes 48000 Hz.
int mkvAudioOverhead(double lengthSeconds, const QString &audioFormat, int sampleRate);
// m2ts overhead of one audio stream, the per-second tsMuxeR part included.
int m2tsAudioOverhead(const QString &audioFormat, qint64 rawAudioSize, int frameCount, double frameRate,
                      const QString &tsMuxeRVersion);

// What tsMuxeR adds per second of a stream (PAT, PMT, PCR and padding).
int tsMuxeRSecondsOverhead(double lengthSeconds);

// Parts of m2tsAudioOverhead.
// AC-3 (and the AC-3 core of TrueHD) at bytesPerSecond; a rate above
// 704 kbit/s is taken as an AC-3 core with a TrueHD part, whose guessed size
// is included.
qint64 m2tsAc3AudioOverhead(double lengthSeconds, int bytesPerSecond, qint64 rawAudioSize);
qint64 m2tsDtsAudioOverhead(double lengthSeconds, qint64 rawAudioSize);
// overhead plus a guess for excess bytes of TrueHD; warns that it is a guess.
qint64 addTrueHdOverhead(qint64 overhead, qint64 excessBytes);
// Transport packets per second of a DTS stream stuffed to stuffedBytesPerSecond.
int m2tsDtsMagic(int stuffedBytesPerSecond);
