#pragma once

#include <QString>
#include <QStringList>

class VidraxModel;

// The call of NVIDIA's CUDA H.264 encoder tool ("cuda") as an argument list:
// raw IYUV frames on standard input, one pass in every rate-control mode,
// "--output" and the stream (encoderOutputFile, ".264") last.
//
// Interlacing: the encoder deinterlaces ("--deinterlace true") only when the
// frames reaching it are interlaced and the encode is not interlaced; the
// field order it is told ("--frame_typ") is the scan order's own: "top" for
// top field first, "bottom" for bottom field first.
//
// refusal: set, and the result empty, when a setting cannot go into a call
// (a frame size or rate that is no number, a mode, profile or level outside
// its choices, a path no command text can carry).
QStringList generateCudaH264Arguments(const VidraxModel &model, const QString &outputPath,
                                      const QString &tempFolder, bool noMuxAndSplit, QString *refusal = nullptr);

// Puts generateCudaH264CommandLine where the command-line preview looks for it.
void installCudaH264CommandLineGenerator();
