#pragma once

#include <QString>
#include <QStringList>

// The Matroska tag additions as stored in "tagAdditionValue": entries joined
// by " ### ", each a tag, " <> " and the tag's text. Neither separator may
// occur inside a tag or a text; an entry without exactly one " <> " is not
// taken over.
namespace TagAdditions {

inline const QString &entrySeparator()
{
    static const QString separator = QStringLiteral(" ### ");
    return separator;
}
inline const QString &valueSeparator()
{
    static const QString separator = QStringLiteral(" <> ");
    return separator;
}

// The stored entries, empty entries left out.
QStringList entries(const QString &stored);
// True when the text can be stored as a tag or a tag text.
bool isStorable(const QString &text);
// Splits an entry into tag and text; false (with both emptied) when the
// entry does not hold exactly one " <> ".
bool splitEntry(const QString &entry, QString &tag, QString &text);
// The additions with the container's tags merged in, sorted; entries that
// cannot be split are left out and listed in skipped.
QString merged(const QString &additions, const QString &containerTags, QStringList &skipped);

} // namespace TagAdditions
