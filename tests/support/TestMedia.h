#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Tiny media clips for tests, made at test time by the real ffmpeg from lavfi
// sources and cached in the folder named by VIDRAX_TEST_MEDIA (CTest sets it
// to "<build>/testmedia"; without it, a temporary folder for this process).
//
// Each function returns the absolute path of the clip, or an empty string when
// ffmpeg failed; the failure is logged as a warning with ffmpeg's error output
// and no partial file is ever left under the clip's name. Several test
// processes may ask for the same clip at once. Clips are read-only for tests:
// copy one before handing it to code that might change it.
namespace TestMedia {

// 2 s, 320x240, 25 fps H.264 in Matroska with two stereo audio streams (AAC
// "eng", AC-3 "ger"), one SRT subtitle ("eng") and two chapters ("Opening" at
// 0 s, "Closing" at 1 s).
QString mkvClip();
// The same content in MP4: the subtitle as mov_text; ffmpeg adds a chapter
// text track, so ffprobe lists one data stream more.
QString mp4Clip();
// 10 frames of raw YUV4MPEG2, 320x240, 25 fps, 4:2:0.
QString y4mClip();
// 1 s of 16-bit PCM, 48 kHz stereo, in WAV.
QString wavClip();
// 2 s of interlaced (MBAFF, top field first) H.264 in Matroska, 320x240, 25
// frames per second made from 50 moving fields.
QString interlacedClip();

// Runs "ffmpeg <ffmpegArgs> <output>" once per distinct argument list and
// returns the cached result. fileName gives the stem and extension (the
// extension picks the container); a digest of the arguments is added to the
// stem, so a changed recipe never reads a stale clip.
QString makeClip(const QString &fileName, const QStringList &ffmpegArgs);

// Several clips of one ffmpeg run, which reads inputArgs (the "-i" part)
// once: each output is a file name (as makeClip takes it) and its own
// options (maps, codecs, "-t"). Each clip is cached under a digest of the
// inputs and its own options, and the run happens only where one is
// missing. The paths in the order given; empty when ffmpeg failed.
QStringList makeClips(const QStringList &inputArgs, const QList<QPair<QString, QStringList>> &outputs);

// The clip fileName names among the outputs of one makeClips run of
// inputArgs; empty where no output has that name or ffmpeg failed.
QString makeClipOf(const QStringList &inputArgs, const QList<QPair<QString, QStringList>> &outputs,
                   const QString &fileName);

// The clip of fileName among recipes, each a file name and the whole
// arguments makeClip takes: where every recipe reads the same inputs (its
// arguments up to the last "-i" and its file), one makeClips run writes
// them all; else makeClip of fileName's own recipe. Empty where fileName is
// none of them or ffmpeg failed.
QString makeClipAmong(const QList<QPair<QString, QStringList>> &recipes, const QString &fileName);

// As makeClip, but ffmpeg writes into a pipe, as a browser records: a
// Matroska or WebM file then holds neither its length nor an index to seek
// by. ffmpegArgs end with the format ("-f webm").
QString makeLiveClip(const QString &fileName, const QStringList &ffmpegArgs);

// An MPEG program stream (MPEG-2 video of the given size, 25 fps, seconds
// long) with one DVD subtitle made by spumux, a white bar shown from 1 s to
// 3 s: what ffmpeg turns into a DVB subtitle with "-c:s dvbsub".
QString dvdSubtitleProgramStream(const QString &size, int seconds);

// A Blu-ray (PGS) subtitle stream as a .sup file for a picture of the given
// size: for each (start, end) in seconds a white bar shown at start (a
// display set) and cleared at end. No tool Debian ships encodes PGS; ffmpeg
// copies it into a transport stream in its m2ts mode, as a disc holds it.
QString pgsSubtitle(int width, int height, const QList<QPair<double, double>> &shown);

// Writes a small input file (subtitles, chapter metadata) into the cache
// folder, named from fileName plus a digest of its content, and returns its path.
QString auxiliaryFile(const QString &fileName, const QByteArray &content);

// The cache folder, created on demand.
QString folder();

// "ffprobe -show_format -show_streams -show_chapters" of a file as JSON; an
// empty object (and a warning) when ffprobe fails.
QJsonObject probe(const QString &path);

// The first picture of a file's video as ffmpeg decodes it; a null image
// (and a warning) when ffmpeg fails.
QImage firstPicture(const QString &path);

// How far a picture shown on the screen is from the expected one: the mean
// difference per colour channel (0..255) after the shown one is scaled to
// the expected size.
double pictureDifference(const QImage &expected, const QImage &shown);

} // namespace TestMedia
