#pragma once

#include <QString>
#include <QStringList>

// Helpers the call generators of the piped encoders (Kvazaar, DivX265, CUDA
// H.264) share. Their calls are argument lists, joined into command texts
// only at the end.

// The raw stream an encoder writes for a job: "OUTPUTFILE" (the placeholder
// job creation replaces) without an output path; otherwise the output's name
// without its extension plus the stream's extension (".265", ".264"), beside
// the output with noMuxAndSplit and in the temporary folder otherwise (the
// bare name when that folder is empty).
QString encoderOutputFile(const QString &outputPath, bool noMuxAndSplit, const QString &tempFolder,
                          const QString &extension);

// A text field that goes into a call as a number or a ratio must be one:
// digits only ("1920"), or digits ":" digits ("16:15").
bool isDigitCount(const QString &text);
bool isDigitRatio(const QString &text);

class VidraxModel;

// Appends the output option and encoderOutputFile; false, with refusal set,
// when no command text can carry that path.
bool appendEncoderOutput(QStringList &arguments, const QString &option, const QString &outputPath,
                         bool noMuxAndSplit, const QString &tempFolder, const QString &extension, QString &refusal);

// A generator of one call as arguments; an empty list with the refusal set
// when the settings cannot go into a call.
using EncoderArgumentsGenerator = QStringList (*)(const VidraxModel &, const QString &, const QString &, bool,
                                                  QString *);

// The one command text of the generated call; a refused call is sent as an
// ERROR and gives no text.
QStringList encoderCallTexts(EncoderArgumentsGenerator generator, const VidraxModel *model,
                             const QString &outputPath, const QString &tempFolder, bool noMuxAndSplit);
