#pragma once

#include "core/helpers/TextHelpers.h"

#include <QString>

// The text cuts the tool-output parsers are written in. They keep Qt's
// behaviour at the edges, which the parsers rely on: a marker that does not
// occur has the position -1, so a cut then removes only the last character
// and a drop removes extra - 1 characters from the front.
namespace ToolOutputText {

// Removes everything before the first marker plus extra characters
// (extra = marker length leaves the text after the marker).
inline void dropThrough(QString &text, const QString &marker, int extra)
{
    text.remove(0, text.indexOf(marker) + extra);
}

// The same from the last occurrence of the marker.
inline void dropThroughLast(QString &text, const QString &marker, int extra)
{
    text.remove(0, text.lastIndexOf(marker) + extra);
}

// Removes the first marker and everything after it.
inline void cutAt(QString &text, const QString &marker)
{
    text.remove(text.indexOf(marker), text.size());
}

// The same from the last occurrence of the marker.
inline void cutAtLast(QString &text, const QString &marker)
{
    text.remove(text.lastIndexOf(marker), text.size());
}

// The text after the first occurrence of the marker, untrimmed (a dropThrough
// of the marker's length on a copy).
inline QString textAfter(const QString &text, const QString &marker)
{
    return text.mid(text.indexOf(marker) + marker.size());
}

// The text after the first colon, trimmed (the whole text, trimmed, when it
// has no colon).
inline QString afterColon(const QString &text)
{
    QString value = text;
    valueAfterColon(value);
    return value;
}

// A language as tools print it, reduced to its code: what follows a "[",
// cut before a "]" and before a "/", trimmed ("English [en]" gives "en",
// "eng/ger" gives "eng").
inline QString languageCode(const QString &text)
{
    QString language = text;
    if (language.contains(QLatin1Char('[')))
        language.remove(0, language.indexOf(QLatin1Char('[')) + 1);
    if (language.contains(QLatin1Char(']')))
        language.truncate(language.indexOf(QLatin1Char(']')));
    if (language.contains(QLatin1Char('/')))
        language.truncate(language.indexOf(QLatin1Char('/')));
    return language.trimmed();
}

} // namespace ToolOutputText
