#pragma once

#include <QString>
#include <QStringList>

class VidraxModel;

// The command-line generators of the encoders besides x264. Each takes the
// encoder's settings model, the output path (empty: the placeholder
// "OUTPUTFILE"), the temporary folder and noMuxAndSplit, and returns one call
// (or, for Xvid, one mencoder option text) per pass; none when the settings
// cannot be carried into a call.
// x265: encoders/x265/X265CommandLine.h.
QStringList generateX265CommandLine(const VidraxModel *model, const QString &outputPath, const QString &tempFolder,
                                    bool noMuxAndSplit);
QStringList generateKvazaarCommandLine(const VidraxModel *model, const QString &outputPath,
                                       const QString &tempFolder, bool noMuxAndSplit);
QStringList generateDivX265CommandLine(const VidraxModel *model, const QString &outputPath,
                                       const QString &tempFolder, bool noMuxAndSplit);
QStringList generateVP8CommandLine(const VidraxModel *model, const QString &outputPath, const QString &tempFolder,
                                   bool noMuxAndSplit);
QStringList generateCudaH264CommandLine(const VidraxModel *model, const QString &outputPath,
                                        const QString &tempFolder, bool noMuxAndSplit);

// The values of mencoder's -xvidencopts, one text per pass; a first pass
// begins with "pass=1". In the size modes the text goes on with
// " -passlogfile " and the quoted statistics file.
QStringList generateXvidCommandLine(const VidraxModel *model, const QString &outputPath, const QString &tempFolder,
                                    bool noMuxAndSplit);

// One ffmpeg call: "ffmpeg -y -i - -vcodec <encoder> -f mov <output>".
QStringList generateProResCommandLine(const VidraxModel *model, const QString &outputPath,
                                      const QString &tempFolder, bool noMuxAndSplit);

// ffmpeg's identifier of the ProRes encoder choice ("standard", "morrow",
// "tessel"); empty for another choice.
QString proResEncoderName(const QString &choice, bool ffmpegBeforeApril2013);
