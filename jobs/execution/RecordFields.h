#pragma once

#include <QString>
#include <QStringView>

// What a long list's reader needs of each record (its id, call and output),
// found without copying the record's text: views into that text, or into
// the field's value where it is escaped. Not copyable: the views may point
// into it.
struct RecordFields
{
    RecordFields() = default;
    RecordFields(const RecordFields &) = delete;
    RecordFields &operator=(const RecordFields &) = delete;

    QStringView id;
    QStringView call;
    // Trimmed, as Job reads it.
    QStringView output;
    // The values of those that are escaped.
    QString decoded[3];
};

// False where Job would not read the text (it then tells why); true with
// the fields it would read.
bool readRecordFields(const QString &text, RecordFields *fields);

// Where mark next stands in text from from on, as QString::indexOf finds
// it, searched by its character at rare (one rare in the text) with the
// fast search for one character, each find checked whole: records are
// cut at their marks over megabytes of text.
int indexOfMark(const QString &text, const QString &mark, int rare, int from);
