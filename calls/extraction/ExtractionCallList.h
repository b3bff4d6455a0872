#pragma once

#include <QString>
#include <QStringList>

class StreamNode;
struct MiscModelJobElement;
struct VideoCallContext;

// The extraction call list: the calls that copy a source's video stream,
// unchanged, into a raw elementary stream file. It reads
//
//   information entry (the fields of the call information, joined by " ### ")
//   <tool call> ### <produced file>
//   GENERATE :*: <path> :*: <file content>
//   DELETE :*: <path>
//
// in execution order. Tool calls are command texts (every path quoted through
// the command-text module); the produced file behind " ### " and the paths of
// the two action entries are plain. Those plain paths are the job's own
// intermediate files: a name that could not be read back from the list (a
// list or field separator, a line break) is refused with an ERROR and no
// list. An empty list always comes with an ERROR.

namespace ExtractionCallList {
inline QString generateAction() { return QStringLiteral("GENERATE"); }
inline QString deleteAction() { return QStringLiteral("DELETE"); }
}

// The folder an extracted stream goes to: the output folder when the job's
// output itself is a raw stream or intermediate files are kept, else the
// temporary folder.
QString extractionFolder(const MiscModelJobElement &misc, const QString &outputName);
QString extractionFolder(const MiscModelJobElement &misc, const QString &outputName, bool ignoreRawOutputTarget);

// "." and the raw-stream extension of the stream's format.
QString rawStreamExtension(const StreamNode *stream);

// folder + "/" + name without doubled separators.
QString pathInFolder(const QString &folder, const QString &name);

// Replaces the file name's extension by extension (appends it to a name
// without one).
QString replaceExtension(const QString &name, const QString &extension);

// The name of a stream extracted for the job's output: the output name with
// the stream's raw extension when the stream is the job's result itself (no
// muxing, or an output that ends with the stream's extension or with
// resultExtension), else the output's base name in the extraction folder.
// Marked with the Matroska stretch factor and kept apart from input.
QString extractedStreamName(const VideoCallContext &context, const QString &resultExtension, const QString &input);

// A produced file never overwrites its input: when both are the same path,
// "_temp" goes before the produced path's extension.
QString sameFileGuarded(const QString &produced, const QString &input);

// Whether the stream's "Chapter selection" ("first-last") selects less than
// all its "Chapter count" chapters. A value that is no such pair ("", "3")
// selects nothing.
bool chapterSelectionUsed(const StreamNode *stream);
// The two chapter numbers of the selection (0 where a number is missing or
// no number); false when the value is not two parts joined by "-".
bool chapterSelectionNumbers(const StreamNode *stream, int &first, int &last);

// A stream id of the analysers ("mkvID", "mp4ID", "VideoID"): the trimmed
// value as a non-negative decimal integer. Anything else sends an ERROR that
// names the source and gives false; the source is then not extracted.
bool readStreamId(const StreamNode *stream, const QString &name, qulonglong &id);

// "<call> ### <produced>"; empty (with an ERROR) when call is empty or the
// produced path cannot be carried as a plain list field.
QString toolCallEntry(const QString &call, const QString &producedPath);
// "GENERATE :*: <path> :*: <content>" and "DELETE :*: <path>"; empty (with
// an ERROR) for a path that cannot be carried as a plain field or content
// that holds the field separator.
QString generateFileEntry(const QString &path, const QString &content);
QString deleteFileEntry(const QString &path);
// Whether a path can travel as a plain field of a call list.
bool isPlainListPath(const QString &path);

// Whether the context has a video stream; an ERROR when it has none.
bool hasVideoStream(const VideoCallContext &context);

// The information entry of the source for a list without encoder calls;
// empty (with an ERROR) when the information could not be built.
QString extractionInformationEntry(VideoCallContext &context);

// The information entry followed by the steps. Empty when a step is empty
// (its builder has reported why) or the information entry failed.
QStringList extractionCallList(VideoCallContext &context, const QStringList &steps);
