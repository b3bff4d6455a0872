#pragma once

#include <QString>
#include <QStringList>

// Encoder calls are argument lists, one argument per item. An option text
// such as "--ref 1" or " --deblock -1:-1 " names whole arguments: it is split
// at blanks into its option and value items, and it is found in a call only
// where those items stand one after the other, each equal as a whole. So
// "--ref 1" is never found in "--ref 16" and "--partitions i4x4,i8x8" never
// in "--partitions i4x4,i8x8,p8x8,b8x8".
//
// Two items are equal when their texts are, or when both are numbers or
// numbers joined by ":" ("1:0.15", "-1:-1") with the same values, so the
// option text "--aq-strength 1.0" finds the item "1" that a model writes for
// 1.0.
//
// These helpers serve the command-line shortening of every encoder area.
namespace EncoderOptions {

// The items an option text stands for.
QStringList optionTokens(const QString &optionText);
bool sameArgument(const QString &a, const QString &b);
// Index of the first place at or after from where the items of the option
// text stand in the call; -1 when they do not.
int indexOfOption(const QStringList &call, const QString &optionText, int from = 0);
bool containsOption(const QStringList &call, const QString &optionText);
// Removes every place where the option text stands; returns how many.
int removeOption(QStringList &call, const QString &optionText);

// Options of an encoder that make it write, read or run a file named in
// their value. Long options may be shortened to any unambiguous prefix
// (getopt_long), so a prefix of a file option counts as one unless it is an
// option of its own (shadowing). Short options run together ("-wo file");
// a short option taking a value ends the run ("-qo" sets the qp to "o").
struct FileOptionRules {
    QStringList longOptions;       // "--output", ...
    QStringList shadowingOptions;  // own options that are prefixes of file options
    QString shortFileLetters;      // "o" for "-o file"
    QString shortFlagLetters;      // letters that take no value
};
// The arguments that are file options (a bare "--" too: it turns every
// option behind it into a file name).
QStringList fileOptionArguments(const QStringList &arguments, const FileOptionRules &rules);
// The arguments without the file options and their values; removed tells
// whether anything went.
QStringList withoutFileOptionArguments(const QStringList &arguments, const FileOptionRules &rules,
                                       bool *removed = nullptr);

} // namespace EncoderOptions

// The raw stream an encoder writes: "OUTPUTFILE" for an empty output path;
// otherwise <folder>/<output name><extension>, the folder being the
// output's own with noMuxAndSplit, else the temporary folder.
QString encoderStreamFile(const QString &outputPath, bool noMuxAndSplit, const QString &tempFolder,
                          const QString &extension);

// The number of option texts of the list that the call holds, or -1 when it
// holds every one of them (so an empty list gives -1).
int countContainedOptions(const QStringList &call, const QStringList &optionTexts);

// Removes every place of every option text of the list, in list order; then,
// unless position is -1, inserts the insertion items at that item index
// (clamped to the call's length).
QStringList removeOptionsAndInsert(QStringList call, const QStringList &optionTexts, int position,
                                   const QStringList &insertion);
