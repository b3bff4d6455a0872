#pragma once

#include <QString>
#include <QStringList>

class VidraxModel;

// The Kvazaar call of an encode (always one pass, raw video on standard
// input) as an argument list whose first item is "kvazaar" and whose last two
// are "-o" and the output: "OUTPUTFILE" without an output path, else
// <folder>/<output name>.265, the folder being the output's own with
// noMuxAndSplit and the temporary folder otherwise.
//
// With "minimizeCommandLine" on, options that equal the defaults of every
// Kvazaar release are left out (kvazaarShorteningOptions): only whole
// options, never a value of another option such as the matrix path, never a
// choice the user made.
//
// refusal: set when a setting cannot go into a call (a frame size that is no
// number, a VUI value outside its choices, a path no command text can
// carry); the result is then empty.
QStringList generateKvazaarArguments(const VidraxModel &model, const QString &outputPath,
                                     const QString &tempFolder, bool noMuxAndSplit, QString *refusal = nullptr);

// The options that equal Kvazaar's defaults, as the shortening removes them.
QStringList kvazaarShorteningOptions();

// Puts generateKvazaarCommandLine (OtherEncoderCommandLines.h) where the
// command-line preview looks for it.
void installKvazaarCommandLineGenerator();
