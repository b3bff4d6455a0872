#pragma once

#include <QString>
#include <QStringList>

class StreamNode;
class VideoParameters;
class VidraxModel;
struct MainModelJobElement;
struct MiscModelJobElement;

// The remaining ffmpeg commands of the program: stream-copy extraction of a
// video stream, raw audio decoding for audio jobs, the analyser's probe
// command, and the small option builders audio job creation shares with them.
// Every path and outside value goes into the texts through the command-text
// module; a value that cannot be carried safely is refused with an ERROR and
// an empty result.

// Whether a copied video stream of this codec ("Format" value) can only be
// carried into a Matroska target in a container: it has no elementary
// stream form a muxer reads (Theora, DV, FFV1, Motion JPEG outside a
// QuickTime file: written raw, they are packets without framing; MPEG video
// is never one). The stream-copy call below writes such a stream as
// Matroska; a target that is itself a raw output still gets the raw
// packets asked for.
bool needsMatroskaForCopy(const QString &format, const QString &target);

// The ffmpeg stream-copy call, " ### " and the produced file (unquoted), as
// one entry of an extraction call list; empty after an error.
QString ffmpegVideoExtractionCall(const MainModelJobElement &main, const StreamNode *stream,
                                  const VideoParameters &videoParameters, const MiscModelJobElement &misc,
                                  const QString &target, bool cutting, const VidraxModel *muxingModel);

// Decodes one audio stream of an audio queue entry (input 0, channel count 3,
// sample rate 8, length in seconds 12, label 14) to standard output: sox's own
// format with soxOutput, else 16-bit PCM as WAV or raw little-endian. Adds
// the job's cut or chapter selection unless cutUsed is already set, and sets
// cutUsed when it added one (it never clears it).
// Empty after an error (an entry that is too short, a channel count or sample
// rate that is no positive integer, an input no command text can carry).
// streamMap (an ffmpegAudioMapOption) picks the stream of a source that
// holds more than one; without it ffmpeg takes the one it finds best.
QString ffmpegRawDecode(const QStringList &audioEntry, const MainModelJobElement &main,
                        const MiscModelJobElement &misc, bool wavOutput, bool soxOutput, bool &cutUsed,
                        const QString &streamMap = QString());

// The analyser's command for an input (the first of a " :*: " list). mode 4
// reads a Blu-ray disc through the bluray protocol, 10 a Blu-ray playlist
// file, anything else a plain file. Empty when the ffmpeg path is empty or
// names no file.
QString analyserCall(const QString &input, int mode, const QString &ffmpegPath);

// "-map 0:<id>" for the analyser's ffmpeg stream id, or "-map 0:a:<index>"
// when there is none. The id must be a non-negative integer and the index
// non-negative; otherwise an ERROR and an empty text.
QString ffmpegAudioMapOption(const QString &ffmpegID, int audioIndex);

// Drops the input's metadata and names the program and its version as the
// handler of every track.
QString ffmpegMetadataOptions();

// Tags an intermediate file name with the Matroska stretch factor of the
// muxing settings (none, or no stretch, leaves it as it is).
void markMkvStretch(const VidraxModel *muxingModel, QString &name);
