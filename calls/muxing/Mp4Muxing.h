#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The mp4 muxing call list: one MP4Box call that adds every video, audio and
// subtitle file with its options, the chapters and the tags, writing to
// "_JOBID.mp4" (".m4v" for iTunes) beside the output; around it what has to
// happen first (timecode conversion, chapter files, copies of raw .h264
// files) and afterwards (sample, flat storage, hinting, splitting, the
// RENAME to the output, removal of the copies). Nothing is run or written.
//
// Everything that comes from outside (paths, tag values, languages) reaches
// MP4Box inside quoted spans of the command text, and ":" inside MP4Box's
// own option syntax is doubled, so a name never adds an option. A name that
// cannot be carried gives an ERROR and no list at all.

// What the parts of one call build together.
struct Mp4MuxState
{
    QString mp4BoxCall = QStringLiteral("MP4Box");
    QStringList mp4CallList;
    QStringList cleanUpList; // unquoted paths, listed after the call that uses them last
    QStringList copyRecords; // COPY records of raw .h264 files, run before the main call
    QStringList infoEntry;   // the information entry's fields, empty when there is none
    QString firstVideoFile;  // the first video file added (after a copy: the copy)
    bool failed = false;     // an ERROR was sent: the generator returns no list

    // ERROR and no list.
    void fail(const QString &message);
    // The path as a quoted argument piece; an unrepresentable path fails.
    QString quoted(const QString &path);
    // A value inside MP4Box's "name=value:..." syntax: ":" doubled, quoted.
    QString optionValue(const QString &value);
};

QStringList generateMp4MuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                               const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                               const QString &output, const MiscModelJobElement &misc, int audioDelayOffset,
                               double sourceDuration);

// Video: the options of every video file; the information entry lands in
// the state.
void generateMp4VideoPart(const MiscModelJobElement &misc, bool hasNoVideoStreams, const QStringList &videoEntries,
                          bool &hasNoChapters, Mp4MuxState &state, const QString &chapters, bool hasNoTags,
                          const QStringList &videoTags, int videoDelay);
// Finds the information entry (the last one counts) and lists every other
// entry's file for clean-up unless it is marked "KEEP:".
void readMp4VideoEntries(const QStringList &videoEntries, QStringList &informationEntry,
                         QStringList &cleanUpList);
void perMp4VideoStream(const QString &entry, Mp4MuxState &state, QString &par, const QString &fps,
                       const MiscModelJobElement &misc, int videoDelay, bool hasNoTags,
                       const QStringList &videoTags);
// "w:h" form of a pixel aspect ratio ("1" and "1/1" become "1:1").
void normalizeParForMp4(QString &par);
// Whether a normalised PAR is two plain numbers, as MP4Box's -par takes it.
bool isPlainRatio(const QString &par);

void generateMp4AudioPart(const QStringList &audioTags, const QStringList &audioEntries, Mp4MuxState &state,
                          bool hasNoVideoStreams, bool hasNoAudioStreams, const MiscModelJobElement &misc);
void perMp4AudioStream(const QStringList &audioTags, const QString &audioEntry, int index, Mp4MuxState &state,
                       bool hasNoVideoStreams, const MiscModelJobElement &misc);
// True for a "KEEP:" entry; strips every entry marker from it.
bool isKeptEntry(QString &entry);

void generateMp4SubtitlePart(bool hasNoSubtitles, const QString &subtitleQueue, Mp4MuxState &state,
                             const QStringList &subtitleTags, const MiscModelJobElement &misc);

// outputPath in: the final output; out: the temporary target beside it.
void mp4TempOutputName(QString &outputPath, QString &finalOutput, const MiscModelJobElement &misc);
void addMp4TempFolder(const MiscModelJobElement &misc, Mp4MuxState &state);
void addMp4Splits(const MiscModelJobElement &misc, Mp4MuxState &state, bool convertTimecodes);
void addMp4NewOutput(const QString &tempTarget, Mp4MuxState &state);
void generateMp4SampleJob(const MiscModelJobElement &misc, double sourceDuration, const QString &tempTarget,
                          Mp4MuxState &state);

bool hasNoChapters(const QString &chapters);

// A path as it stands in action records and clean-up lists: plain, or quoted
// where it holds a quote or a separator, so the entry splits back exactly.
QString mp4ListPath(const QString &path);

// A file planned beside another: text inserted before the last "." of its
// name (the name unchanged when it has no ".").
QString mp4DerivedName(const QString &path, const QString &text);
