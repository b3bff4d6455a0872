#pragma once

#include <QString>

// The raw stream an encoder writes for a job: "OUTPUTFILE" (the placeholder
// job creation replaces) without an output path; otherwise the output's name
// without its extension plus the stream's extension (".265", ".264"), beside
// the output with noMuxAndSplit and in the temporary folder otherwise (the
// bare name when that folder is empty).
QString encoderOutputFile(const QString &outputPath, bool noMuxAndSplit, const QString &tempFolder,
                          const QString &extension);
