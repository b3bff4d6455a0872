#pragma once

#include <QString>
#include <QStringList>

// Edits of encoder calls and script texts for the encoding sub-jobs. Calls
// are command texts (core/CommandText.h): they are split into arguments,
// changed argument by argument and joined again, so a path is only ever
// replaced as a whole argument and a name can hold anything representable.
namespace EncoderSubJobTexts {

// The arguments of a call (program first); empty with *error when the text
// does not split.
QStringList arguments(const QString &call, QString *error = nullptr);
// The arguments of an encoder call; empty, with an ERROR, when it does not split.
QStringList callArguments(const QString &call);
// The arguments as a command text; null with *error when one cannot be carried.
QString joined(const QStringList &arguments, QString *error = nullptr);

// Position of the first (last) argument that is exactly option; -1 if none.
int indexOfOption(const QStringList &arguments, const QString &option, int from = 0);
int lastIndexOfOption(const QStringList &arguments, const QString &option);
// The argument after the first (last) option; empty when there is none.
QString valueOf(const QStringList &arguments, const QString &option);
QString lastValueOf(const QStringList &arguments, const QString &option);
// Whether option is directly followed by value somewhere.
bool hasOptionValue(const QStringList &arguments, const QString &option, const QString &value);
// Removes every occurrence of the option, with the argument after it when
// withValue is set.
void removeOption(QStringList &arguments, const QString &option, bool withValue);
// Removes every occurrence of option directly followed by value.
void removeOptionPair(QStringList &arguments, const QString &option, const QString &value);
// Replaces every argument that is exactly from; false when there was none.
bool replaceArgument(QStringList &arguments, const QString &from, const QString &to);

// How an encoder command (the last command of its chain, program first)
// controls its rate, as the queue and the start message name it:
// "(2pass 1st pass)", "(2pass 2nd pass)", "(1pass bitrate)", "(1pass
// constant quantizer)", "(1pass constant rate factor)", "(1pass constant
// quality)", "(1pass lossless)" or "(1pass)"; CUDA's own forms "1pass vbr",
// "1pass cbr", "1pass cq" and "1pass minq". Read from the options the
// encoder itself obeys (the last rate option wins, as with x264 and x265);
// empty for a command of no video encoder.
QString ratePassText(const QString &command);

// The null device, also in the form a generator of another system wrote.
bool isNullOutput(const QString &path);

// name in folder; name alone when there is no folder.
QString inFolder(const QString &folder, const QString &name);

// The path with "_" + id before the last "." of its file name (appended when
// the name has none); folder dots are never touched.
QString withIdBeforeSuffix(const QString &path, const QString &id);
// The path with text inserted before the last "." of its file name.
QString withTextBeforeSuffix(const QString &path, const QString &text);
// The path without the last extension of its file name.
QString withoutSuffix(const QString &path);

// An AviSynth string literal holding text: "text", or """text""" when text
// holds a double quote; null when no literal can hold it.
QString scriptLiteral(const QString &text);
// Every string literal of the script that holds exactly from becomes a
// literal of to; other text (and literals that merely contain from) stays.
// False, with the script unchanged, when to cannot be written as a literal.
bool replaceScriptPath(QString &script, const QString &from, const QString &to);

// An SRT time (00:01:02,345) in the form of an ASS event (0:01:02.34).
QString assTime(const QString &srtTime);
// The .ass text for the SRT text with the style block and play resolution;
// empty for an empty SRT. *syntaxLine receives a timing line that holds no
// or several " --> " (the result is then empty).
QString srtToAss(const QString &srt, const QString &styleBlock, const QString &playResX, const QString &playResY,
                 QString *syntaxLine = nullptr);

} // namespace EncoderSubJobTexts
