#pragma once

#include <QString>
#include <QStringList>

// A Matroska film split into linked parts is converted as one film: the
// job's first step appends the parts into one file in its temporary folder
// (mkvmerge's "+"), and every later step reads that file where it would
// read the first part.
namespace LinkedPartsJoin {

// The kind of the join step's record.
QString stepKind();

// The file the parts are joined into: in the job's temporary folder, named
// after its output.
QString joinedFile(const QString &tempFolder, const QString &jobOutput);

// "mkvmerge --ui-language en_US -o <joined> <first> + <second> + ...";
// a null QString and *error where a name can't be given.
QString joinCall(const QString &first, const QStringList &following, const QString &joined, QString *error);

// The call with every file one of its tools takes as first (a plain
// argument or ffmpeg's input, by the tool's reading, in each part of a
// compound record's call) named as joined, by its place; the other
// arguments as the call writes them. count, where given, gets how many
// were replaced.
QString readingJoined(const QString &call, const QString &first, const QString &joined, int *count = nullptr);

// Whether one of the call's tools reads file in any way its reading knows
// (an option's value too).
bool reads(const QString &call, const QString &file);

} // namespace LinkedPartsJoin
