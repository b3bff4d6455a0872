#pragma once

#include <QString>

class VidraxModel;

// Files an encoder call writes besides what the job hands it: the raw stream
// and the statistics of a first pass. Both derive from the job's output path,
// never from a settings text, so a profile cannot point an encode at a file of
// its choosing.

// "<folder>/<output name><extension>" in native form: the output's own folder
// with noMuxAndSplit, else the temporary folder (no folder when it is empty).
QString encodedStreamFile(const QString &outputPath, const QString &tempFolder, bool noMuxAndSplit,
                          const QString &extension);

// "<temporary folder>/<output name>.stats" in native form, whatever
// noMuxAndSplit says: the statistics are no result of the job.
QString statisticsFileInTemp(const QString &outputPath, const QString &tempFolder);

// An int setting that goes into a call as a number. The models hold range
// fields, but the text is checked all the same: nothing but a number may
// become an option value. False (with an ERROR naming the area) otherwise.
bool integerSetting(const VidraxModel &model, const QString &field, const QString &area, QString &text);
