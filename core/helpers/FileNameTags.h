#pragma once

#include <QString>

// Facts that later jobs need about an intermediate audio file ride along in
// its file name as tags, appended as one block after the base name:
//   _iId_<id>_aid_<id>_lang_<code>_DELAY_<ms>ms__VdxMkvStretch_<a-b>V
// Readers also accept a name that starts with "iId_", "aid_" or "lang_", and
// tags written in other orders. They look at the file name only, never at
// the folders above it.

// Appends the tags present: empty texts, a delay of 0 and a stretch of "1-1"
// are left out; "/" in the stretch is written as "-".
void appendNameTags(int delay, QString &name, const QString &language, const QString &audioId,
                    const QString &stretch, const QString &internalId);
// Cuts the name at the first stretch, audio-id, language or delay tag found,
// in that search order.
void removeNameTags(QString &name);

QString grabAudioIdFromFilename(const QString &path);    // empty when none
QString grabLanguageFromFilename(const QString &path);   // 2 or 3 characters, or empty
QString grabDelayFromFilename(const QString &path);      // signed decimal, "0" when none
bool hasDelayTag(const QString &path);                   // a delay tag, also one of 0 ms
QString grabInternalIdFromFilename(const QString &path); // empty when none

// Removes the queue-entry markers ("HE-AAC:", "KEEP:", "DEFAULT:", "KEEPHEAD:",
// "TIMECODE:", "CONVERT:", "FORCED:") from the front of an entry.
void stripEntryPrefixes(QString &entry);
