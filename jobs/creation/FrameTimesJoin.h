#pragma once

#include <QStringList>

// A job that keeps a variable rate reads its source's frame times as a step
// of its own. Where another step of the job extracts tracks of that very
// source with mkvextract (the sound's, before it, or the picture's), that one
// run reads the times as well (mkvextract takes several modes in one pass):
// the frame-times step then only writes its file from what the extraction
// left, after it.
namespace FrameTimesJoin {

// The records with every such pair joined, in the order the job runs them.
QStringList joined(const QStringList &records);

} // namespace FrameTimesJoin
