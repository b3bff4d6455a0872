#pragma once

#include <QString>
#include <QStringList>

class VidraxModel;

// The DivX265 call of an encode as an argument list: "DivX265", raw video on
// standard input, size, bitrate, adaptive quantization, GOP, frame rate and
// "-o" with the output (encoderOutputFile, ".265"). A frame rate DivX265 does
// not take is written "INVALID": the preview shows it, and job creation
// refuses such an encode before any call runs.
//
// refusal: set, and the result empty, when a setting cannot go into a call
// (a frame size that is no number, an unknown adaptive quantization preset,
// a path no command text can carry).
QStringList generateDivX265Arguments(const VidraxModel &model, const QString &outputPath, const QString &tempFolder,
                                     bool noMuxAndSplit, QString *refusal = nullptr);

// "--framerate" and its value for a rate DivX265 takes; "INVALID" otherwise.
QString divX265FrameRate(double rate);

// Puts generateDivX265CommandLine where the command-line preview looks for it.
void installDivX265CommandLineGenerator();
