#pragma once

#include <QString>
#include <QStringList>

// The text form of the subtitle queue (the SubtitleModel field
// "subtitleQueue"): the entries joined by " ### ", each entry exactly 22
// values joined by ":*,*:", read and written position by position through
// this module only.
//
// Values come from outside (file names, names derived from a media file's
// tags, font names), so a value that holds either separator or could form one
// with its neighbour, holds a double quote (quote-aware readers would read it
// as an open quoted span), starts or ends with white space (the queue text is
// trimmed), holds a line break, or itself starts with "%%" is written escaped
// ("%%" and its percent-encoded UTF-8, see core/helpers/EscapedText.h). Such a
// value can never shift a position or split an entry. Ordinary values,
// including ordinary paths, are written as they are.
namespace SubtitleQueue {

inline constexpr int positionCount = 22;

enum Position : int {
    SubtitleFile = 0,
    EmbedFlag = 1,           // "true": burned into the picture
    CodePage = 2,            // an element of the "subcode" list
    ForcedFlag = 3,          // empty for an embedded entry
    DeleteAfterMux = 4,
    VideoInput = 5,          // the model's "vidInput" when the entry was made
    DefaultFlag = 6,
    KeepCompression = 7,     // written empty
    SourceTag = 8,           // "SOURCE_..." or empty
    OverwriteStyle = 9,
    StylePrimaryColor = 10,
    StyleSecondaryColor = 11,
    StyleOutlineColor = 12,
    StyleBackgroundColor = 13,
    StyleFontScale = 14,
    StyleFontName = 15,
    StyleOutline = 16,
    StyleShadow = 17,
    StyleMarginV = 18,
    StyleAlignment = 19,
    StyleFontSize = 20,
    ConvertToIdx = 21
};

QString entrySeparator();
QString valueSeparator();

// A value as it is written into an entry (escaped where needed) and back.
QString encodeValue(const QString &value);
// False for a damaged escaped value; value is then left as it was.
bool decodeValue(const QString &text, QString *value);

// An entry of 22 empty values, to be filled by position.
QStringList blank();

// The entry text of exactly 22 values; a null text and *error for any other
// count.
QString joinEntry(const QStringList &values, QString *error = nullptr);
// The 22 decoded values of an entry text; an empty list and *error for an
// entry of another count or with a damaged escaped value.
QStringList splitEntry(const QString &entry, QString *error = nullptr);
// True when the text is an entry of exactly 22 readable values.
bool isValidEntry(const QString &entry);

// The decoded values of an entry, also of an entry of another count (a
// converted entry may carry a path in front, or a path quoted, which the
// split keeps whole and leaves quoted); a damaged value reads as a null text.
QStringList valuesOf(const QString &entry);

// One decoded value of an entry (as valuesOf reads it); a null text when the
// entry has no such position or the value is damaged (such an entry never
// matches a test on that position).
QString valueAt(const QString &entry, int position);

// The entry texts of a queue text (not decoded), empty parts kept; none for
// a blank queue.
QStringList entries(const QString &queue);
// The queue text of these entries, in this order.
QString joinEntries(const QStringList &entries);

// True when one of the entries belongs to the video input and holds "true"
// at the flag position (EmbedFlag, ForcedFlag, DefaultFlag). An entry too
// short for either position never matches.
bool holdsFlaggedEntry(const QStringList &entries, const QString &videoInput, int flagPosition);

} // namespace SubtitleQueue
