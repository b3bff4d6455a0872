#pragma once

#include <QString>
#include <QStringList>

// Tool command lines travel through the program as texts (job records and
// job-list files keep that form). This module is the only place that quotes
// arguments into such a text and splits it back: a quoted argument reads back
// as exactly the argument it was, whatever it holds, and separators split only
// outside quoted spans. Nothing here ever involves a shell.
//
// Text form: arguments are separated by blanks (spaces or tabs, any number).
// A double-quoted span may hold anything representable; inside it a backslash
// escapes the next character (only \" and \\ are ever generated). Outside
// quotes a backslash is literal. Quoted and unquoted pieces that touch form
// one argument (--out="a b"); "" is one empty argument.
//
// A text is line-based storage, so an argument holding a line break (LF, CR,
// VT, FF, NEL, U+2028, U+2029) or a NUL character cannot be represented and is
// refused with a message that names the problem.
//
// Every function that takes an error pointer clears it on success.
namespace CommandText {

// The separators of the text forms built on command texts.
inline const QString chainSeparator() { return QStringLiteral(" | "); }
inline const QString listSeparator() { return QStringLiteral(" ### "); }
inline const QString subListSeparator() { return QStringLiteral(":*,*:"); }
inline const QString fieldSeparator() { return QStringLiteral(" :*: "); }

struct Command {
    QString program;
    QStringList arguments;
    bool isEmpty() const { return program.isEmpty(); }
};

// Empty when the text can travel in a command text; otherwise the reason it
// cannot (line breaks and NUL characters would break line-based files).
QString refusalReason(const QString &argument);
bool isRepresentable(const QString &argument);

// Always quotes. Returns a null QString and sets *error for an argument that
// is not representable.
QString quote(const QString &argument, QString *error = nullptr);

// Quotes only where needed (empty, blanks, quotes, backslashes, separator
// characters, control or invisible characters); plain options and paths stay
// readable. The result never holds a separator outside quotes.
QString quoteIfNeeded(const QString &argument, QString *error = nullptr);

// Joins program and arguments into one command text; null QString and *error
// set when any part is not representable. An empty list gives an empty
// (not null) text.
QString join(const QStringList &programAndArguments, QString *error = nullptr);
QString join(const Command &command, QString *error = nullptr);

// Splits one command text into its arguments, quotes removed and escapes
// resolved. An unterminated quote or a refused character gives an empty list
// and *error. A blank text gives an empty list without error.
QStringList splitArguments(const QString &text, QString *error = nullptr);
// Whether the text holds one argument at most (a program alone): no second
// one starts outside quotes. Told without making the arguments.
bool holdsOneArgumentAtMost(const QString &text);
Command parse(const QString &text, QString *error = nullptr);

// The text with count arguments from the one at from (the program is 0)
// left out, every other one as the text writes it. The text as it is where
// it has no such arguments or can't be split.
QString withoutArguments(const QString &text, int from, int count);

// The text with the argument at index (the program is 0) replaced by
// argument, quoted; every other one as the text writes it. The text as it
// is where it has no such argument or can't be split; a null QString and
// *error where argument is not representable.
QString withArgumentReplaced(const QString &text, int index, const QString &argument, QString *error = nullptr);

// Splits at every occurrence of separator that lies outside quoted spans; the
// parts keep their quotes. Empty parts are kept. After an unterminated quote
// nothing is split, so a damaged text never splits inside a name.
QStringList splitOutsideQuotes(const QString &text, const QString &separator);

// Joins parts with separator so that splitOutsideQuotes gives exactly these
// parts back. A part that would break that (it holds the separator outside
// quotes, leaves a quote open, or runs into the separator) gives a null
// QString and *error.
QString joinParts(const QStringList &parts, const QString &separator, QString *error = nullptr);

// True when the text holds separator outside quoted spans.
bool containsOutsideQuotes(const QString &text, const QString &separator);

} // namespace CommandText
