#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The muxing call list of a job: tool calls (optionally followed by " ### "
// and the files they leave behind) and action records, in the order their
// sub-jobs run. The muxer follows the output's extension. Only the mp4 form
// exists so far; any other output gives an empty list.
QStringList generateMuxingCall(const QString &targetStructure, const QStringList &videoStreamsToMux,
                               const QStringList &audioStreamsToMux, const QStringList &attachmentsToMux,
                               const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                               const QString &output, const MiscModelJobElement &misc, double sourceDuration,
                               int audioDelayOffset, bool m2tsThroughFFmpeg, const QString &tsMuxeRVersion);

// With a chapter range selected (neither "0-0" nor one starting at chapter
// 1), rebases every chapter time (field 1 of each " :*: " entry) to the start
// of the first chapter of the list.
void shiftChapterTimesToSelection(const QString &chapterSelection, QStringList &chapters);

// The frame rate of the information entry's field 7 ("count/rate"), with the
// NTSC rates spelled as the muxers expect them.
QString fpsFromInfoEntry(const QString &field);
