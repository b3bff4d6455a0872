#pragma once

#include <QString>
#include <QStringList>

// What the disc target ("m2ts", "Blu-ray", "AVCHD") changes in the tsMuxeR
// step: the folder tsMuxeR writes, the Blu-ray-only folders removed from an
// AVCHD structure, and the disc image made afterwards.

// The folder of the disc structure: the output without its final ".m2ts"
// (any case). Only the final suffix goes, so a ".m2ts" inside a folder name
// never moves the structure into another folder. Empty for an output without
// that suffix.
QString structureFolder(const QString &output);

// Empty when tsMuxeR may write the structure into the folder; otherwise why
// not. An existing non-empty folder (or a file of that name) is the user's:
// the job would mix its files with the user's and remove them afterwards.
QString structureFolderRefusal(const QString &folder);

// Where tsMuxeR writes: the output file for "m2ts", else the structure folder.
QString tsMuxeROutput(const QString &targetStructure, const QString &output);

// The tsMuxeR entry: "tsMuxeR <meta> <output>", " ### " and the clean-up
// list (each path quoted), with the Blu-ray-only folders added for "AVCHD".
// Empty (with an ERROR) when a path cannot be carried.
QString generateTsMuxeRCall(const QString &metaPath, const QString &muxerOutput, QStringList cleanUp,
                            const QString &targetStructure, const QString &tsMuxerVersion);

// Appends the folders of an AVCHD structure that belong to Blu-ray only;
// tsMuxeR 1.11 and later writes only the first two of them.
void addAvchdCleanUpPaths(const QString &structure, QStringList &cleanUp, const QString &tsMuxerVersion);

// The entries that pack the result into a UDF 2.5 image: the ImgBurn call
// (a tool call of its own, run with its argument list like any muxing tool;
// never a file to write whose name would make it run) and, unless
// keepIntermediate is set, the REMOVE of what was packed. The image source is
// the output file for "m2ts", else the structure folder. Empty (with an
// ERROR) when a path cannot be carried.
QStringList discImageEntries(const QString &targetStructure, const QString &output, bool keepIntermediate);
