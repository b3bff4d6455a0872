#pragma once

#include <QString>
#include <QStringList>

// Text rules the job handler applies around a sub-job: its length, the files
// it must leave, which stale files may go before it runs, and the indexing
// calls it may start. Plain functions of their arguments.
namespace ResultRules {

struct Length
{
    double seconds = 0;
    double frameCount = 0; // when given as "<frames>/<rate>"
    double rate = 0;
    bool framed = false;
};
// "<seconds>" or "<frames>/<rate>"; unreadable parts count as 0, and a frame
// count without a usable rate gives 0 seconds.
Length readLength(const QString &text);

// An image sequence ("...%d.png") is checked by its first picture.
QString firstPictureName(const QString &expectedOutput);

// The name a splitting muxer gives its first part; the name unchanged for
// containers that are not split.
QString firstSplitFile(const QString &expectedOutput);
// The muxing call without its "-splits <size>" part.
QString withoutSplitsOption(const QString &call);

// Whether a file that already exists where a sub-job will write may be
// deleted before the run: only inside the job's temp folder, never a file the
// main command reads or changes in place.
bool mayDeleteStaleOutput(const QString &file, const QString &mainCall, const QString &tempFolder);

enum class Indexer { None, DGIndex, DGIndexNV, FFMSIndex };
// The indexer a call's first word names (a path or a bare name, ".exe"
// ignored); None for anything else.
Indexer indexerOf(const QString &call);
QString indexerToolName(Indexer indexer);
// The index file the indexer is told to write; empty when the call names none.
QString indexOutput(const QString &call, Indexer indexer);

} // namespace ResultRules
