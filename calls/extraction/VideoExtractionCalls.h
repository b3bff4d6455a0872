#pragma once

#include <QString>
#include <QStringList>

class StreamNode;
class VideoParameters;
struct MainModelJobElement;
struct MiscModelJobElement;
struct VideoCallContext;

// The extraction call list of a source whose video is passed through or has
// to leave its container before it can be decoded (ExtractionCallList.h
// describes the list). The entry chooses the tool from the container, the
// stream's format, the cut and a few program-wide options: tsMuxeR, mkvmerge
// and mkvextract, MP4Box, ffmpeg, and mplayer's dump mode for DVD titles and
// whatever no other tool takes. An empty list comes with an ERROR.

// ignoreRawOutputTarget keeps a raw-stream output name from moving tsMuxeR's
// output into the output folder; forReencode is set when the stream is
// extracted to be decoded again rather than passed through.
QStringList generateVideoExtractionCall(VideoCallContext &context, bool ignoreRawOutputTarget, bool forReencode,
                                        const QString &tsMuxeRVersion);

// Every source that is not a DVD title.
QStringList generateExtractVideoStreamFileCall(VideoCallContext &context, bool ignoreRawOutputTarget,
                                               bool cutEnabled, bool forReencode, const QString &tsMuxeRVersion);

// Whether ffmpeg is to extract the stream.
bool checkFFmpeg(const MainModelJobElement &main, const QString &input, const QString &format, bool mp4Video,
                 const MiscModelJobElement &misc, bool cutEnabled, bool avc);

// Corrects the tool flags for a cut, VP8/VP9 in Matroska and Blu-ray
// playlists that ffmpeg reads.
void adjustExtractionTools(bool cutEnabled, bool &matroska, bool mp4Video, bool &mkvmergeCut, bool &useFFmpeg,
                           const StreamNode *stream, const QString &format, const QString &input,
                           const MainModelJobElement &main, const MiscModelJobElement &misc,
                           const QString &tsMuxeRVersion);

// Inputs of tsMuxeR's containers: tsMuxeR, or ffmpeg for a cut that is not a
// Blu-ray playlist.
QStringList generateTsOrFFmpegExtractionCall(VideoCallContext &context, bool cutEnabled, bool ignoreRawOutputTarget,
                                             const QString &input, const QString &tsMuxeRVersion);

QStringList generateFFmpegVideoExtractionList(VideoCallContext &context, bool cutEnabled);
QStringList generateMP4BoxVideoExtractionCall(VideoCallContext &context, bool cutEnabled);
// " -splitx start:end" for a passed-through cut or chapter selection.
QString mp4BoxSplitOption(const StreamNode *stream, const VideoParameters &videoParameters, bool cutEnabled);
QString mp4BoxOutputName(const VideoCallContext &context);
