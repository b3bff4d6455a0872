#pragma once

#include <QString>
#include <QStringView>

// A text form for values that must travel inside a delimited record (fields
// joined by a separator) without ever shifting its fields: a value that could
// not be read back as it is gets written as the marker "%%" followed by the
// percent-encoded UTF-8 of the value. The escaped form holds only ASCII
// letters, digits, "-", ".", "_", "~" and "%", so it contains no separator,
// blank or line break. Ordinary values stay readable as plain text; every
// reader decodes through fromEscapedValue.

// The value in its escaped form (always escaped).
QString escapedValue(const QString &value);
// Reverses escapedValue for a text that starts with "%%"; any other text is
// the value itself. False (and value untouched) for a damaged escaped text.
bool fromEscapedValue(const QString &text, QString *value);
// True when the text starts with the escape marker "%%", so a plain value of
// that form must itself be escaped to read back.
bool looksEscaped(QStringView text);
// True for line breaks and other control characters (a tab excepted) that
// would break a line-based file.
bool holdsControlCharacter(const QString &value);
// One such character (inline: record texts are looked at character by
// character).
inline bool isControlCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u < 0x20 && u != '\t') || u == 0x7f || u == 0x85 || u == 0x2028 || u == 0x2029;
}
