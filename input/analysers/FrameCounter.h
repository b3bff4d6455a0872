#pragma once

#include <QString>

// FrameCounter counts the frames of a raw elementary video stream (H.264,
// VC-1, MPEG-2 or MPEG-4 video without a container), which MediaInfo cannot
// count. The MediaInfo analyser runs it before MediaInfo when the creator
// marks the input as raw video. It is started by the absolute path the tool
// table holds under toolName, never looked up in PATH or the working folder.
//
// Its command line is the program and the input path; it reports on its
// error output, one line each: "Analyzing <file>", "Frame count analyse at
// <done> of <total>" (progress), "Read ..." (summary), "framecount: <n>" (the
// result), and lines starting with "Couldn't " or "Unsupported" on failure.
namespace FrameCounter {

inline QString toolName() { return QStringLiteral("FrameCounter"); }

// Whether the input's extension names a raw stream FrameCounter reads
// (".264", ".h264", ".avc", ".vc1", ".vc-1", ".m2v", ".m4v", any case).
bool readsInput(const QString &input);

// The progress in percent of a progress line; false for other lines and for
// a total that is not above 0.
bool progressOfLine(const QString &line, double *percent);

// The count of a "framecount:" line; empty when it is no number above 0.
QString countOfLine(const QString &line);

// The count after the last "framecount:" of a whole output; empty when there
// is none or it is no number above 0.
QString lastCount(const QString &output);

} // namespace FrameCounter
