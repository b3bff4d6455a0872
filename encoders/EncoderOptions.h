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

} // namespace EncoderOptions

// The number of option texts of the list that the call holds, or -1 when it
// holds every one of them (so an empty list gives -1).
int countContainedOptions(const QStringList &call, const QStringList &optionTexts);

// Removes every place of every option text of the list, in list order; then,
// unless position is -1, inserts the insertion items at that item index
// (clamped to the call's length).
QStringList removeOptionsAndInsert(QStringList call, const QStringList &optionTexts, int position,
                                   const QStringList &insertion);
