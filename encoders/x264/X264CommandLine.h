#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class StreamNode;
class VidraxModel;

// Turns the x264 settings into the x264 calls of an encode: one call for a
// one-pass mode or a lone pass, two for a two-pass encode. Each call is an
// argument list whose first item is the tool name "x264"; the output and the
// input ("-", standard input) come last. The placeholders "OUTPUTFILE" (no
// output path yet), "GENERATED_QP_FILE" and "INPUTTIMECODES" stand as items
// of their own until the job replaces them.
//
// refusal: set when the settings hold something that cannot go into a call
// (zones or an addition that cannot be read); the result is then empty, so
// no encode runs without what the user asked for.
QList<QStringList> generateX264Calls(const VidraxModel &model, const StreamNode *input, const QString &outputPath,
                                     const QString &tempFolder, bool noMuxAndSplit, bool decoderIsAvs2yuv,
                                     QString *refusal = nullptr);

// The same as command texts (CommandText::join), the form the command-line
// preview and the job records keep. A refusal is reported as an ERROR and
// gives no calls.
QStringList generateX264CommandLine(const VidraxModel *model, const StreamNode *input, const QString &outputPath,
                                    const QString &tempFolder, bool noMuxAndSplit, bool decoderIsAvs2yuv);

// Puts generateX264CommandLine where the command-line preview looks for it.
void installX264CommandLineGenerator();

// ---- the steps, in the order the generator runs them

// The last builder group: threads to the input and an "End" addition; the
// tool name is put in front here.
void appendX264InputOutputOptions(const VidraxModel &model, QStringList &args, const StreamNode *input,
                                  bool firstPass, const QString &tempFolder, const QString &outputPath,
                                  const QStringList &addition, const QString &position, bool decoderIsAvs2yuv);
QList<QStringList> assembleX264Passes(const VidraxModel &model, QStringList args, const QString &tempFolder,
                                      const QString &outputPath, bool noMuxAndSplit, bool firstPass,
                                      bool twoPass, bool secondPass);
// "OUTPUTFILE" for an empty output path; otherwise <folder>/<name>.264 in the
// temporary folder, or beside the output with noMuxAndSplit.
QString x264OutputFile(const QString &outputPath, bool noMuxAndSplit, const QString &tempFolder);

// Items are matched whole ("--colorprim", or "--colorprim=..." as one item),
// and every place an option stands is handled, the user's own included.
void removeX264OptionWithValue(QStringList &args, const QString &option);
// What a first pass has no use for (VUI, VBV, time-code output).
void stripX264FirstPassOptions(QStringList &args);
// The fast analysis of a first pass, written out; the output goes to the
// null device.
void applyX264FastFirstPass(QStringList &args);
// 10 bit is "--output-depth 10" of the one x264; an unknown depth is
// reported and leaves the calls at 8 bit.
void x264BinaryForBitDepth(const VidraxModel &model, QList<QStringList> &calls);
