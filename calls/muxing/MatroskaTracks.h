#pragma once

#include <QString>
#include <QStringList>

struct MiscModelJobElement;

// The audio and subtitle tracks of the mkvmerge call. Every track is track 0
// of its own file; the file's other kinds of tracks are switched off. Both
// return false (with an ERROR) when a path or name cannot be carried safely.

bool generateMkvAudioPart(const QStringList &audioStreamsToMux, const QStringList &audioTags,
                          QStringList &cleanupList, bool isWebm, QString &call, bool audioLangPassthrough,
                          const MiscModelJobElement &misc);

bool generateMkvSubtitlePart(bool noSubtitles, bool isWebm, const QString &subtitleQueue,
                             QStringList &cleanupList, bool noTags, const QStringList &subtitleTags, QString &call,
                             const MiscModelJobElement &misc);
