#pragma once

#include <QString>
#include <QStringList>

class AudioJobCreator;
struct MainModelJobElement;
struct MiscModelJobElement;

// Pieces the audio extraction builders share (ffmpeg, tsMuxeR, the Matroska
// tools, MP4Box, mplayer and mencoder).

// A number of the entry that goes into a call: a whole decimal within
// [minimum, maximum]. Anything else sends an ERROR naming what was refused,
// and the caller builds no call.
bool readEntryNumber(const QStringList &entry, int position, const QString &what, qint64 minimum, qint64 maximum,
                     qint64 &value);

// The extraction tail: emits the extraction call as an audio sub-job (length
// and sample rate of the entry, the working and output folders, a new id) and
// hands the extracted file to the entry's chain. The result is the stream text.
QString emitExtractionAndContinue(AudioJobCreator &creator, const MainModelJobElement &mainElement,
                                  const MiscModelJobElement &miscElement, QStringList &entry, const QString &call,
                                  QString output, bool &cutApplied, const QString &parentJobId);

// The path with its extension (from the last "." of the file name on)
// replaced; extension holds its "." or is empty.
QString withExtension(const QString &path, const QString &extension);

// Whether a copied stream goes into a Matroska audio file of its own, which
// keeps its packets' times (a gap inside it, the jump after a priming
// packet) and starts at 0, instead of a bare elementary stream: where the
// muxer takes it as it is and reads Matroska, or where it is decoded to be
// encoded anew; never where a later step needs the elementary stream.
bool copiesIntoTimedFile(const QString &jobOutput, const MiscModelJobElement &misc, bool passthrough,
                         bool delayCut, const QString &format);

// Replaces the entry's input (position 0) with the extracted file.
void replaceEntryInput(QStringList &entry, const QString &output);

// True when the entry's sound comes from an mp4 or mov with a picture whose
// edit list plays only parts of its media: a copy of the track would hold
// all of it, while ffmpeg's decode follows the edit list as players do.
bool cutByEditList(const QStringList &entry);

// The start and end in seconds of a cut by time; an end of 0 is none.
struct MplayerCutTimes
{
    double start = 0;
    double end = 0;
};

// mplayer/mencoder selection of the job's cut or chapter range: "-chapter a-b",
// "-ss"/"-endpos" seconds, or empty. Nothing once the range was applied for
// the entry; cut options set cutApplied, and their times go to times.
QString mencoderMplayerSelection(const MainModelJobElement &mainElement, bool &cutApplied,
                                 MplayerCutTimes *times = nullptr);
bool chapterUsed(const MainModelJobElement &mainElement, int first, int last);
QString mencoderCutOptions(double start, double end);
// "-lavdopts threads=n" (at most 16), or "threads=1" without decoder threads;
// empty after an ERROR for a thread count that is no number.
QString mencoderLavdoptsThreads(const MiscModelJobElement &miscElement);
// The DVD title of the entry (position 43, else the job's current title).
int dvdTitleNumber(const QStringList &entry, const MainModelJobElement &mainElement);
// The DVD device argument ("-dvd-device" and the quoted folder); empty after an ERROR.
QString dvdDeviceOption(const QStringList &entry);
// mplayer's "-aid" for the entry: position 14 for WMV and ".sfd" inputs,
// else position 1. Empty after an ERROR when the id is no number.
QString mplayerAudioIdOption(const QStringList &entry, bool indexForSfd);
// The entry with the DVD stream's id alone: the number in front of a
// description such as "128 (ac3)".
QStringList withPlainDvdAudioId(const QStringList &entry);
// "-aid" of a DVD title's stream, that number.
QString dvdAudioIdOption(const QStringList &entry);

// DVD title audio copied out with mplayer or mencoder, as the settings ask.
QString extractAudioFromDVD(AudioJobCreator &creator, const MainModelJobElement &mainElement, QStringList &entry,
                            const MiscModelJobElement &miscElement, bool &cutApplied, const QString &parentJobId);
