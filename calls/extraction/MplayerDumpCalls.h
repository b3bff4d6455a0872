#pragma once

#include <QString>
#include <QStringList>

class StreamNode;
class VideoParameters;
struct VideoCallContext;

// mplayer's dump mode writes a video stream unchanged into a file: for DVD
// titles (dvd:// or dvdnav://) and as the last resort for inputs no other
// extraction tool takes. A passed-through cut or chapter selection becomes
// mplayer's start, end and chapter options.

// Information entry and the dump call; empty (with an ERROR) when the call
// cannot be built.
QStringList generateMplayerVideoDumpCall(VideoCallContext &context, bool cutEnabled);
QStringList generateDVDVideoExtractionCall(VideoCallContext &context, bool cutEnabled);

// The general dump's output: the extraction folder, "_JOBID" and the
// stream's raw extension, marked with the Matroska stretch factor.
QString rawDumpFileName(const VideoCallContext &context);

// " -ss", " -endpos" or " -chapter" for a passed-through cut or chapter
// selection; empty otherwise. The DVD dump traces its reasoning.
enum class SelectionTraces { Silent, Traced };
QString mplayerSelectionOptions(bool cutEnabled, const StreamNode *stream, VideoParameters videoParameters,
                                SelectionTraces traces = SelectionTraces::Silent);
