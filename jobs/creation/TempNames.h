#pragma once

#include <QString>
#include <QStringList>

// File names a job makes must fit the file system's limit of 255 bytes per
// name. The job's temporary names grow from its output's name (the job id,
// the pass, the kind of file; a tool adds its own endings to some of them),
// so an output name near the limit gives temporary names beyond it.
namespace TempNames {

constexpr int maxFileNameBytes = 255;
// A whole path, without its terminating zero.
constexpr int maxPathBytes = 4095;
// What a tool adds to a name the job gives it (x264 writes
// "<stats>.mbtree.temp" beside "<stats>").
constexpr int toolEndingBytes = 16;

// The bytes of the last element of path.
int fileNameBytes(const QString &path);

// Why the output can't be written under its name; empty when it can.
QString outputNameRefusal(const QString &output);

// The stem cut at a whole character so that it takes at most maxBytes with a
// short digest of the whole stem added ("~" and 8 hex digits): different
// stems stay different.
QString shortenedStem(const QString &stem, int maxBytes);

// The records' texts with every file name that begins with the output's name
// without its extension and would not fit shortened in the same way
// everywhere, so the job's steps still find each other's files. A name in the
// temp folder keeps room for what tools add to it; the job's output keeps
// its name. Only names the job makes change: a file that is there already,
// and any part of the paths in kept (the job's inputs), are named as they
// are.
QStringList fitted(const QStringList &records, const QString &tempFolder, const QString &output,
                   const QStringList &kept = {});

} // namespace TempNames
