#pragma once

#include <QString>
#include <QStringList>

class AvisynthFileGenerator;
class StreamNode;
class VidraxModel;
struct MiscModelJobElement;

// The ffmpeg commands that decode a job's video to raw frames on standard
// output, and the option builders every ffmpeg command shares (input part,
// threads, probing, video map). Builders that cannot build their text send an
// ERROR and return an empty text; options that always exist (an input, the
// thread option) are therefore never empty on success.

// The decoder when ffmpeg is the chosen video decoder. With a constant rate
// (a fraction) the frames of a variable rate are repeated and dropped by
// their times to that rate, instead of taking the stream's nominal rate one
// for one.
QString generateFFmpegVideoDecoderCall(const StreamNode *stream, const MiscModelJobElement &misc,
                                       const VidraxModel *filteringModel, bool cutting, const QString &colourSpace,
                                       const AvisynthFileGenerator *avisynthFileGenerator, bool usesAvisynth,
                                       bool deinterlaceWithDecoder, int videoTitleCount, bool ffmpegHasLibBluray,
                                       bool y4mOutput, const QString &constantRate = QString(),
                                       bool toneMapToSdr = false);

// The decoder of a Blu-ray playlist that mencoder cannot read; with a
// constant rate, the decoder in front of mencoder that makes a variable rate
// constant (mencoder, reading a stream with B-frames, can't place its frames
// by their times); with toneMapToSdr, the decoder in front of mencoder that
// tone-maps an HDR picture to SDR.
QString ffmpegMplsDecoder(const StreamNode *stream, int videoTitleCount, const MiscModelJobElement &misc,
                          const VidraxModel *filteringModel, bool cutting, bool ffmpegHasLibBluray,
                          bool usesAvisynth, const AvisynthFileGenerator *avisynthFileGenerator,
                          const QString &constantRate = QString(), bool toneMapToSdr = false);

// The second process of a mencoder | ffmpeg pipe: reads mencoder's raw frames
// on standard input and writes them in the encoder's format. mencoder has
// already picked the video stream, so no map option is added.
QString ffmpegDecoderHelper(const StreamNode *stream, int videoTitleCount, const MiscModelJobElement &misc,
                            const VidraxModel *filteringModel, bool cutting, bool scaleWithFFmpeg,
                            const QString &colourSpace, const AvisynthFileGenerator *avisynthFileGenerator,
                            bool y4mOutput);

// The input options of the stream (its "ffmpegID" and "PlaylistItems").
QString ffmpegStreamInput(const StreamNode *stream, const QString &input, bool ffmpegHasLibBluray, bool usesAvisynth,
                          int videoTitleCount);
QString ffmpegInputPart(const QStringList &playlistItems, const QString &input, const QString &ffmpegID,
                        bool ffmpegHasLibBluray, bool usesAvisynth, int videoTitleCount);
QString ffmpegFileInput(const QString &path, int videoTitleCount, int inputIndex, const QString &ffmpegID);
QString ffmpegBlurayPlaylistInput(const QString &playlistPath, int videoTitleCount, const QString &ffmpegID);

// " -map <index>:v:<id>" with more than one video title and a known id; an
// id that is not a whole non-negative number is refused (ERROR, empty text).
QString ffmpegVideoMapOption(int videoTitleCount, int inputIndex, const QString &ffmpegID);
// Whether an analyser's stream id can go into a command: empty, or a whole
// non-negative number.
bool isUsableFFmpegId(const QString &ffmpegID);

// " -threads <n>" or " -threads 1"; empty (with an ERROR) for a thread count
// that is not a whole non-negative number.
QString ffmpegThreadsOption(const MiscModelJobElement &misc);
QString ffmpegProbeOptions(const QString &path);
QString ffmpegNoAudioNoSubtitles();
// The audio filter that keeps a decoded stream on its packet times: a gap
// inside the stream (a lost signal in a recording) comes out as silence of
// its length instead of closing up, so the sound after it stays in sync.
QString ffmpegAudioGapFilling();

// Appends the trimmed text as one element when it is not empty.
void appendTrimmedIfNotEmpty(QStringList &arguments, const QString &text);
