#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The mkvmerge muxing of mkv, mka and webm outputs: the GENERATE record of the
// tag XML (not for webm), the chapter file's GENERATE record, the mkvmerge
// call followed by " ### " and its clean-up list, and a sample call when one
// is asked for. Empty (with an ERROR) when a name cannot be carried safely.
QStringList generateMkvMuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                               const QStringList &attachmentsToMux, const QString &chapters,
                               const QString &subtitleQueue, const QString &tagList, const QString &output,
                               const MiscModelJobElement &misc, double sourceDuration);

// Appends the cue options the settings ask for (mkvmerge 5.9.0 and later).
void mkvDisableCue(bool noVideo, const QStringList &videoStreamsToMux, const MiscModelJobElement &misc,
                   QString &call);

// Appends one track part per video file (timecode and QP side files are not
// tracks) and, with chapters of this source, their GENERATE record; leadIn
// milliseconds (mkvAudioLeadIn) move each video track later. False
// (with an ERROR) when a path or name cannot be carried.
bool generateMkvVideoPart(bool noVideo, const QStringList &videoStreamsToMux, const QStringList &videoTags,
                          const QString &output, const QString &workFolder, QStringList &callList,
                          QStringList &cleanupList, const QString &chapters, QString &call,
                          const MiscModelJobElement &misc, int leadIn = 0);

// The default-duration value of H.264 video: doubled with the unit "i" for
// interlaced output of mkvmerge newer than 5.3.0, unless a PAFF stream is
// passed through.
void mkvSetFpsAndExtensionForAVC(const QStringList &infos, int interlacedCompare, QString &rate, QString &unit);

// Pieces the video, audio, subtitle and attachment parts share.

// Appends option + the quoted path (or value). False when the text cannot
// travel in a command text; an ERROR has then been sent.
bool appendQuotedPath(QString &call, const QString &option, const QString &path);
bool appendQuotedValue(QString &call, const QString &option, const QString &value);

// Appends option + the value, quoted only where the value needs it (language
// codes and character sets stay readable, anything odd stays one argument).
bool appendPlainValue(QString &call, const QString &option, const QString &value);

// Matroska writes Hebrew as "he"; older lists still say "iw".
QString mkvLanguage(const QString &language);

// The inverse of a stretch factor, as mkvmerge's sync option takes it: "a/b"
// gives "b/a", "n/1" gives "n" when keepWhole is set, a plain number x gives
// "1/x". Empty (with a LOG line) for a factor that is no positive number or
// fraction.
QString invertedStretch(const QString &stretch, bool keepWhole);

// A planned file's path as the first field of a GENERATE record and as a
// quoted clean-up entry; empty (with an ERROR) when a record cannot carry it.
QString plannedFilePath(const QString &workFolder, const QString &output, const QString &suffix);
