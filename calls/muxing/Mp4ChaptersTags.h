#pragma once

#include "core/helpers/TimedTextHeader.h"

#include <QString>
#include <QStringList>

class QDomDocument;
class QDomElement;
struct MiscModelJobElement;
struct Mp4MuxState;

// The parts of the mp4 muxing call list that carry metadata and timing: the
// chapter files (OGM text, and for iTunes a timed-text chapter track), the
// track and container tags, and the timecode chain through mp4fpsmod for a
// video whose frame timing MP4Box cannot take.

// Takes the "TIMECODE:CONVERT:" entries out of the video entries (each file
// once).
void separateTimecodeEntries(QStringList &otherEntries, QStringList &timecodeFiles,
                             const QStringList &videoEntries);

// The timecode chain: the video alone into a temporary mp4, mp4fpsmod once
// per timecode file, then the main call restarts from that file, keeping the
// interleaving, the video delay and the video track's tags. The video is
// the state's first video file.
void mp4ConvertTimeCodes(bool convertTimecodes, const MiscModelJobElement &misc, const QString &tempTarget,
                         Mp4MuxState &state, const QStringList &timecodeFiles, QString par, int videoDelay,
                         bool hasNoTags, const QStringList &videoTags);

void generateMp4ChapterPart(const MiscModelJobElement &misc, Mp4MuxState &state, const QStringList &chapters,
                            const QString &output);

// The timed-text chapter document.
QDomElement addTtxtStreamHeader(QDomDocument &document, QDomElement &textStream, int width, int height);
QDomElement addTtxtTextBox(QDomDocument &document, QDomElement &parent);
QDomElement createTtxtStyle(QDomDocument &document);
void addTtxtChapterSample(QDomDocument &document, QDomElement &textStream, const QString &chapterEntry);
// The whole chapter document of the entries, serialised.
QString mp4ChapterTtxt(const QStringList &chapters);

// Track tags: appended to the " -add" argument of the track.
void mp4VideoHandleTags(bool hasNoTags, const QStringList &videoTags, Mp4MuxState &state);
void mp4AudioHandleTags(Mp4MuxState &state, bool hasTag, const QString &streamTag, bool audioLangPassthrough,
                        const QString &audioFile, bool itunesCompatible, int audioIndex);
void mp4SubtitleHandleTags(const QStringList &subtitleFields, const QStringList &subtitleTags, Mp4MuxState &state,
                           const MiscModelJobElement &misc, int subtitleIndex);

// The " -itags" option: the container tags and the tool tag.
void addMp4ContainerTags(bool hasNoTags, const QStringList &containerTags, Mp4MuxState &state);
void generateMp4GlobalTagsPart(const QStringList &containerTags, Mp4MuxState &state);
