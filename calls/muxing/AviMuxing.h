#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// mencoder copying the video and at most one audio stream into an AVI file.
// AVI carries neither subtitles nor chapters: subtitles that are not burnt in
// are copied next to the output ("COPY" records before the call), chapters
// are dropped. Returns the call list (COPY records, the mencoder call with its
// clean-up list, the sample call, a SPLIT record); an empty list and an ERROR
// when no call can be made.
QStringList generateMencoderMuxCall(const QStringList &videoStreamsToMux, const QStringList &audioStreamsToMux,
                                    const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                                    const QString &output, const MiscModelJobElement &misc,
                                    double sourceDuration);

// The "-info" options of the AVI header: name, genre and comment of the
// container tag, tag additions for the kinds the container tag leaves open,
// and always the copyright line last. Each option's value is one argument
// in mencoder's length-prefixed form (name=%<bytes>%<value>), so that ":",
// "=" or quotes in a title stay part of it.
QString mencoderInfoOptions(const QString &tagList, const MiscModelJobElement &misc);

// Appends to callList the ffmpeg call that cuts a 60-second sample from the
// middle of the finished output (with createSampleFile set and a source longer
// than 120 s). informationFields is the information entry split on " ### "
// (fields 1, 5, 6 and 24 are read); noAudio leaves the audio copy out.
// Returns false, with an ERROR and callList unchanged, when no call can be
// built.
bool addSampleJob(const MiscModelJobElement &misc, double sourceDuration, const QString &output, bool noAudio,
                  QStringList &callList, const QStringList &informationFields);

// The sample path: the output with "_sample" before its last ".".
QString samplePath(const QString &output);
