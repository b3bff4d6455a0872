#pragma once

#include <QString>
#include <QStringList>

// Tool command lines travel through the program as texts (job records and
// job-list files keep that form). This module is the only place that quotes
// arguments into such a text and splits it back: a quoted argument reads back
// as exactly the argument it was, whatever it holds, and separators split only
// outside quoted spans. Nothing here ever involves a shell.
//
// Text form: arguments are separated by blanks. A double-quoted span may hold
// anything representable; inside it a backslash escapes the next character
// (only \" and \\ are ever generated). Outside quotes a backslash is literal.
// Quoted and unquoted pieces that touch form one argument (--out="a b").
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

// Quotes only where needed (empty, blanks, quotes, backslashes, separators or
// other characters that would read differently unquoted).
QString quoteIfNeeded(const QString &argument, QString *error = nullptr);

// Joins program and arguments into one command text; null QString and *error
// set when any part is not representable.
QString join(const QStringList &programAndArguments, QString *error = nullptr);
QString join(const Command &command, QString *error = nullptr);

// Splits one command text into its arguments, quotes removed and escapes
// resolved. An unterminated quote or a refused character gives an empty list
// and *error.
QStringList splitArguments(const QString &text, QString *error = nullptr);
Command parse(const QString &text, QString *error = nullptr);

// Splits at every occurrence of separator that lies outside quoted spans; the
// parts keep their quotes. Empty parts are kept.
QStringList splitOutsideQuotes(const QString &text, const QString &separator);
QString joinParts(const QStringList &parts, const QString &separator);

// True when the text holds separator outside quoted spans.
bool containsOutsideQuotes(const QString &text, const QString &separator);

} // namespace CommandText
