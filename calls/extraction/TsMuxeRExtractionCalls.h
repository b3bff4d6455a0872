#pragma once

#include <QString>
#include <QStringList>

class StreamNode;
class VideoParameters;
struct VideoCallContext;

// tsMuxeR demultiplexes the video of transport streams, M2TS files and
// Blu-ray playlists, driven by a meta file that the job writes before the
// call and removes after it:
//
//   information entry
//   GENERATE :*: <meta file> :*: <meta text>
//   tsMuxeR "<meta file>" "<folder>" ### <produced file>
//   DELETE :*: <meta file>
//
// The meta file lies in the temporary folder under a name of the job; the
// produced file is the name tsMuxeR gives the demultiplexed track.

QStringList generateTsVideoExtractionCall(VideoCallContext &context, bool cutEnabled, bool ignoreRawOutputTarget,
                                          const QString &tsMuxeRVersion);

// The two lines of the meta file; empty (with an ERROR) for a format tsMuxeR
// does not take, a frame rate or track that is no number, or an input that a
// meta file cannot carry. trackInput is the track line's input: a quoted path,
// or quoted clips joined by " + ".
QString generateTsMuxeRMetaData(const StreamNode *stream, VideoParameters videoParameters, bool cutEnabled,
                                const QString &videoId, const QString &trackInput, QString &extension,
                                const QString &tsMuxeRVersion);
// Appends the cut options, or " --demux" without them.
void tsMuxeRCutOptions(const StreamNode *stream, const VideoParameters &videoParameters, bool cutEnabled,
                       QString &metaData);
// Appends "\n<codec id>, " and sets the extension; false (and an ERROR) for
// a format tsMuxeR does not take.
bool addTsMuxeRCodecId(const StreamNode *stream, QString &metaData, QString &extension,
                       const QString &tsMuxeRVersion);
// A path as a quoted field of the meta file; empty when it holds a quote or
// a control character.
QString tsMuxeRMetaPath(const QString &path);
