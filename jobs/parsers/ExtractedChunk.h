#pragma once

#include "jobs/execution/JobRecord.h"

#include <QList>
#include <QString>

// A sample is cut by MP4Box, which names the chunk it writes itself
// ("Extracting chunk /out/movie_30_60.mp4 - duration 30.0s"). The sub-job
// then expects that chunk, and the waiting renames of the parent job, whose
// source names the chunk with the "%From_To%" marker, rename it.
//
// What MP4Box printed is tool output: the chunk is taken only when it is the
// file a waiting rename expects (its source with any name part, no folder, in
// place of the marker) or, with no such rename, a file in the folder of the
// sub-job's expected output. Otherwise nothing changes and the result is false:
// the sub-job has to fail rather than rename or check a file it never named.
namespace ExtractedChunk {

// The chunk path of such a text; empty when it names none.
QString chunkPath(const QString &text);

// Sets expectedOutput to the chunk and points the waiting "_rename" records
// with the marker at it. False (and nothing changed) when the chunk is refused.
bool adjustForExtractedChunk(const QString &text, QString &expectedOutput, QList<Job> &waitingJobs);

// "\r\n<id>: <call>" for every record, in order.
QString jobListText(const QList<Job> &jobs);

} // namespace ExtractedChunk
