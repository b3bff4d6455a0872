#pragma once

#include <QString>
#include <QStringList>

struct VideoCallContext;
class StreamNode;

// Xvid is encoded by mencoder and ProRes by ffmpeg, so neither simply reads the
// decoder's output: each Xvid pass is the decoder call turned into a mencoder
// encoding call, and ProRes either merges with an ffmpeg decoder into one call
// or gets the raw-video input options that match what the decoder writes.

// Appends the mencoder call of pass passIndex to calls. Returns false (and
// appends nothing) when the pass cannot be built, with an ERROR sent.
bool appendXvidPassCall(const QStringList &optionTexts, int passIndex, const QString &decoderCall,
                        const QString &container, bool keepIntermediate, int passCount,
                        const VideoCallContext &context, QStringList &calls);

// The file an Xvid pass writes, whatever the container: an AVI file (beside
// the output with keepIntermediate, else in the temporary folder), never the
// input file. mencoder's Matroska writer gives B-frames the times of the
// decoding order, so a Matroska result is muxed from the AVI by mkvmerge.
QString xvidOutputFile(const QString &outputPath, bool keepIntermediate, const QString &tempFolder,
                       const StreamNode *inputStream);

// The ProRes encoding call for a decoder call. When ffmpeg decodes, the two
// merge into one call and decoderCall becomes empty; otherwise the raw-video
// input options of the pipe are put in front of the encoding options. With
// finalOutput the call writes straight to outputPath. An empty result (with an
// ERROR) when the encoder call lacks its known form.
QString assembleProResCall(const QString &encoderCall, QString &decoderCall, const VideoCallContext &context,
                           bool finalOutput);
