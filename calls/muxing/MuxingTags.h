#pragma once

#include <QString>
#include <QStringList>

// Small stateless helpers that every muxer shares: the job's tag list sorted
// by stream kind, the tag of one stream, chapter times of a chapter range,
// the frame rate of the information entry, the chapter text and the presence
// tests with which a muxer decides which of its parts to build.

// Sorts tag entries (";"-separated, led by "Video;", "Audio;", "Subtitle;" or
// "Container;") by the kinds they mention anywhere; an entry can land in
// several lists. With noTags set the four lists are left as they are.
void splitTags(bool noTags, const QStringList &tagEntries, QStringList &videoTags, QStringList &subtitleTags,
               QStringList &audioTags, QStringList &containerTags);

// The tag entry of one stream file: first the entry whose field 58 equals the
// internal id the file name carries, otherwise the first entry that contains
// the bare path. Empty when none matches.
QString getTagForStream(const QString &streamPath, const QStringList &tagEntries);

// The subtitle tag entry of one subtitle: the first "Subtitle" entry made
// for a queue entry of the same file name (the file may since have been
// converted next to another folder) with the same queue values, the last four
// and the mark to delete it after muxing aside. values: the subtitle's queue
// values after its file. Empty when none matches.
QString subtitleTagFor(const QStringList &subtitleTags, const QString &file, const QStringList &values);

// The chapter entries (" ### "-joined, fields " :*: ") whose source field is
// exactly sourceId: "Source_1" never picks up the chapters of "Source_12".
QStringList chaptersForSource(const QString &chapters, const QString &sourceId);

// With a chapter range selected (neither "0-0" nor one starting at chapter
// 1), rebases every chapter time (field 1 of each " :*: " entry) to the start
// of the first chapter of the list.
void shiftChapterTimesToSelection(const QString &chapterSelection, QStringList &chapters);

// The frame rate of the information entry's field 7 ("count/rate"), with the
// NTSC rates spelled as the muxers expect them.
QString fpsFromInfoEntry(const QString &field);

// The simple chapter text (CHAPTERnn=..., CHAPTERnnNAME=...) of the entries.
QString chapterTextForMuxing(const QStringList &chapters, bool addChapterTime);

bool hasNoVideoStreams(const QStringList &videoStreamsToMux);
bool hasNoAudioStreams(const QStringList &audioStreamsToMux);
bool hasNoAttachements(const QStringList &attachmentsToMux);
bool hasNoSubtitles(const QString &subtitleQueue);
bool hasNoTags(const QString &tagList);

// Subtitles that are not burnt in are copied next to an output whose
// container cannot hold them: one COPY record (target, source; paths quoted)
// per entry, put in front of the call list. A .sup with a delay tag (a copy
// on the input's clock) is first written moved by subtitleSync against a
// picture that starts leadIn ms into the output, by an ffmpeg call before
// its record, into a file beside it that goes after muxing. The files the
// queue marks to be deleted after muxing (an .idx with its .sub) go to
// deleteAfterMuxing, as with every other muxer. False, after an ERROR, when
// a name cannot be carried.
bool subtitleCopyRecords(const QString &subtitleQueue, const QString &output, QStringList &calls,
                         QStringList *deleteAfterMuxing = nullptr, int leadIn = 0);

// How much later than its own times a subtitle of the queue entry (its
// decoded fields) goes into a result whose picture starts leadIn ms late, so
// that it keeps its place against the picture. A Matroska input holds no
// time before zero: its writer moved every stream by a sound primed ahead of
// the picture, the lead-in the result gives the picture again, and its
// subtitles (taken out or timed on its clock) carry that lead already. Other
// inputs (an mp4 hides the priming before its picture in an edit list) start
// their picture at zero, and the subtitle moves with the picture.
int subtitleLeadIn(const QStringList &fields, int leadIn);

// The milliseconds a subtitle of the queue entry (its decoded fields) is
// moved by in such a result: a copy on the input's own clock carries where
// the picture starts on it as a delay tag, and moves by that delay plus the
// lead-in, as an audio file does; any other as subtitleLeadIn says.
qint64 subtitleSync(const QStringList &fields, int leadIn);
