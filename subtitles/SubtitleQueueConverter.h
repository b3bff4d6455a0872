#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// What the output container needs of a subtitle queue: under "SUBQUEUE" the
// entries to mux, as they are to be muxed (always present, empty when
// nothing is left to mux); under "GENERATE" one conversion per subtitle to
// convert. Each key's values stand in the order they were added.
using SubtitleConversions = QMap<QString, QStringList>;

// Decides per queue entry whether a subtitle must be converted before it is
// muxed: marked Blu-ray pictures (.sup) become VobSub through bdsup2sub++,
// and for MP4 output SRT/ASS become timed text (the program's converters, or
// MP4Box for other SRT-like files). Burned-in entries leave the queue. Only
// texts are built; no file is touched.
class SubtitleQueueConverter
{
public:
    // container: the output's lower-case suffix. Each picture conversion
    // appends "source ?=? .sub path" to replacements.
    static SubtitleConversions convertSubtitleQueue(const QString &container, const QString &subtitleQueue,
                                                    double frameRate, const QString &tempPath,
                                                    QStringList &replacements);

    // "GENERATE :*: call :*: rewritten entry" for a picture subtitle; empty
    // (after an ERROR) when a path can't be carried.
    static QString convertSupToIdx(const QString &entry, double frameRate, const QString &tempPath,
                                   QStringList &replacements);
    // Rewrites an entry for MP4 output with one of the two next functions.
    static void convertEntryForMp4(QString &entry, const QString &tempPath);
    // Conversion by the program's own converters: the timed-text path goes in
    // front of the entry, which then is the converter's call.
    static QString convertSubtitleQueueforMP4(const QString &entry, const QString &tempPath);
    static QString convertSubtitleQueueforMP4withMP4Box(const QString &entry, const QString &tempPath);
    // Files a generated text under "GENERATE" (the call) and "SUBQUEUE".
    static void generateSubtitle(const QString &generated, SubtitleConversions &map, int &counter);

    // bdsup2sub++'s target resolution for a frame rate: "ntsc" for the
    // 24, 30, 60 and 120 fps families, else "pal".
    static QString resolutionFor(double frameRate);

    // A path as a field of a queue entry, a replacement or a job record:
    // plain where that splits back exactly, otherwise quoted. Empty (after an ERROR) when no
    // field can carry it.
    static QString carriedField(const QString &path);
};
