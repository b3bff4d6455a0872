#pragma once

#include "calls/muxing/MuxingTags.h"

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The muxing call list of one source: tool calls (optionally followed by
// " ### " and the intermediate files they leave behind, joined by " :*: ")
// and action records ("GENERATE", "REMOVE", "RENAME", "COPY", "SPLIT" and
// their fields joined by " :*: "), in the order their sub-jobs run. The muxer
// follows the output's extension; an output no muxer handles gives an empty
// list. Writes no file and starts no process.
QStringList generateMuxingCall(const QString &targetStructure, const QStringList &videoStreamsToMux,
                               const QStringList &audioStreamsToMux, const QStringList &attachmentsToMux,
                               const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                               const QString &output, const MiscModelJobElement &misc, double sourceDuration,
                               int audioDelayOffset, bool m2tsThroughFFmpeg, const QString &tsMuxerVersion);

// An mp4-family output other than .mov goes to MP4Box when its path is set
// and to ffmpeg otherwise. Job generation and the checks before queueing
// both ask this, so no check judges a muxer that will not run.
bool mp4MuxedByFFmpeg(const QString &mp4BoxPath);

// The muxer generateMuxingCall hands an output to. audioMencoderMiscopies:
// an audio stream to mux is one mencoder copies into avi with a header
// of the wrong rate, so ffmpeg muxes it: FLAC gets no rate (players read
// it at 25 chunks a second), AC-3 4.6 MB a second (players read 8 s of it
// as 20 ms).
enum class Muxer { None, Mencoder, FFmpeg, TsMuxeR, Mp4Box, Mkvmerge };
Muxer chooseMuxer(const QString &targetStructure, const QStringList &videoStreamsToMux, int audioStreamCount,
                  const QString &output, const MiscModelJobElement &misc, bool m2tsThroughFFmpeg,
                  bool audioMencoderMiscopies = false);

// Whether one of the audio entries to mux names a FLAC or an AC-3 file.
bool holdsAudioMencoderMiscopies(const QStringList &audioStreamsToMux);

// Looks at the stream files among the video entries (the information entry is
// skipped): hasVp6 for a ".vp6" file, hasH264 for ".264"/".h264". A VP6 file
// bound for Matroska is logged, since only ffmpeg muxes it properly.
void scanVideoStreamsForMuxer(const QStringList &videoStreamsToMux, bool isMatroskaOutput, bool &hasH264,
                              bool &hasVp6);
