#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// ffmpeg copying every video and audio stream unchanged into one output
// (mov, mp4 without MP4Box, avi that mencoder cannot take, VP6 video, m2ts
// when asked for). The first audio delay shifts the video inputs; container
// tags and the custom tag additions become metadata; outside the mov family
// external subtitles are copied next to the output and chapters are not
// written. For the mov family
// and m2ts a raw H.264/HEVC stream is first put into Matroska by mkvmerge
// (ffmpeg gives it no presentation times); in the mov family each audio
// stream carries its own delay, language, name and default/forced flags (the
// video its tag's name and language), every audio stream is mapped also
// without a video, text
// subtitles go in as timed text with theirs (picture subtitles are copied
// next to the output) and the chapters are written from an ffmetadata file. A mov that is already the
// only stream and has no audio to join is handed over as a file instead of
// remuxed.
// An empty list with an ERROR when a name or tag cannot be carried safely.
QStringList generateFFmpegMuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                                  const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                                  const QString &output, const MiscModelJobElement &misc, double sourceDuration);

// The working state of one ffmpeg muxing call while it is put together.
struct FFmpegMuxState
{
    QStringList information;    // fields of the information entry
    QString videoInputs;        // " -itsoffset .. -i "video"" per video file
    QString audioInputs;        // " -i "audio"" per audio file
    QString maps;               // " -map n:0" per input
    int inputCount = 0;
    QString videoOptions;       // "-vtag .. -aspect a:b"
    QString videoBitstreamFilter; // " -bsf:v ..." for the copied video
    QString frameRate;
    int audioDelay = 0;         // offset the audio inputs take when the video cannot
    int movLeadIn = 0;          // mov family: ms the video starts late, for a sound that starts before it
    bool movOutput = false;     // mov family: audio delays and languages per stream
    bool timestampRawVideo = false; // mov family and m2ts: raw H.264/HEVC goes into Matroska first
    bool aviOutput = false;     // avi: frame times become a constant rate with empty frames in the gaps
    QString tempFolder;         // where that Matroska file of a kept (the user's own) stream is written
    bool languageFromFileName = false;
    QStringList videoTags;      // the tag list's video entries (mov family)
    QString videoMetadata;      // the video track's name and language (mov family)
    QStringList audioTags;      // the tag list's audio entries (mov family)
    QString audioMetadata;      // " -metadata:s:a:n language=..." per audio stream that names one, its name and flags
    QStringList subtitleTags;   // the tag list's subtitle entries (mov family)
    QString subtitleInputs;     // " -i "subtitle"" per text subtitle written as timed text (mov family)
    QString subtitleMetadata;   // their languages, names and flags
    int timedTextCount = 0;
    QString chapterInput;       // " -f ffmetadata -i "chapters"" (mov family), empty without chapters
    int chapterInputIndex = -1;
    QStringList cleanUp;        // intermediate files, unquoted
    QStringList containerTags;  // the tag list's "Container;" entries
    QStringList calls;
    bool failed = false;        // a path could not be carried; the call is refused
    bool experimentalAudio = false; // FLAC into the mov family: an experimental feature of ffmpeg 5
    QString audioCodecs;        // " -c:a:n flac" per FLAC stream into avi, coded anew
};

// Whether a subtitle file is text that ffmpeg writes into the mov family as
// timed text (SubRip, SSA/ASS, WebVTT); pictures it can't write there.
bool ffmpegWritesAsTimedText(const QString &subtitleFile);

// COPY records (target first) for the subtitles that are not burnt in, put in
// front of the list: output base name + "_" + queue position (+ "_" language)
// + the subtitle's suffix, beside the output; a copy on the input's clock
// placed against a picture that starts leadIn ms into the output
// (subtitleCopyRecords). False when a path cannot be carried in a record.
// Subtitles marked to be deleted after muxing join cleanUp.
bool ffmpegSubtitleCopies(const QString &subtitleQueue, const QString &output, QStringList &calls,
                          QStringList &cleanUp, int leadIn = 0);

// The first delay tag (milliseconds) of the audio files that is not 0; 0 when none.
int firstAudioDelay(const QStringList &audioStreamsToMux);
// The smallest delay of the audio streams (their file names), 0 when none is negative.
int smallestAudioDelay(const QStringList &audioStreamsToMux);

void ffmpegVideoInputs(const QStringList &videoStreamsToMux, int delay, FFmpegMuxState &state);
void ffmpegAudioInputs(const QStringList &audioStreamsToMux, FFmpegMuxState &state);
// The mov family: the first video tag's name and language for the first
// video track, as Matroska takes them.
bool ffmpegVideoTrackMetadata(FFmpegMuxState &state);
// The mov family: the queue's text subtitles as timed-text inputs, each
// with its language, name and flags. Returns the rest of the queue (picture
// subtitles), which is copied next to the output.
QString ffmpegTimedTextInputs(const QString &subtitleQueue, FFmpegMuxState &state);
// The mov family: the chapters of the source as an ffmetadata input, made by
// a GENERATE record before the call. False with an ERROR when they cannot be
// carried.
bool ffmpegChapterInput(const QString &chapters, const QString &output, const MiscModelJobElement &misc,
                        double sourceDuration, FFmpegMuxState &state);

// Appends the ffmpeg call (and its clean-up list) to state.calls; false with an
// ERROR when a tag cannot be carried safely.
bool assembleFFmpegMuxCall(const MiscModelJobElement &misc, const QString &output, const QString &tagList,
                           FFmpegMuxState &state);
