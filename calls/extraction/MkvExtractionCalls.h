#pragma once

#include <QString>
#include <QStringList>

class StreamNode;
class VideoParameters;
struct MainModelJobElement;
struct MiscModelJobElement;
struct VideoCallContext;

// Video streams of Matroska inputs leave them through mkvextract; a cut or
// chapter selection first copies the selected part of the track into an
// intermediate Matroska file with mkvmerge, and mkvextract takes the track
// from there. The analysers' "mkvID" counts tracks from 1; mkvtoolnix after
// 5.2.0 counts from 0.

// Information entry and the mkvextract call. With inputOverride (the cut
// file) the track is that file's only track; otherwise the stream's own.
QStringList generateMkvVideoExtractionCall(VideoCallContext &context, const QString &inputOverride = QString());
// Information entry, the mkvmerge cut and the mkvextract call on its output.
QStringList generateMkvVideoCutCall(VideoCallContext &context, bool cutEnabled);

// The intermediate cut file and the input it is cut from.
void mkvCutFileNames(const MiscModelJobElement &misc, const QString &outputName, const StreamNode *stream,
                     QString &cutOutput, QString &input);
// " --split parts:start-end", or empty when the part has no bounds. valid
// turns false (with an ERROR) when the start is not before the end.
QString mkvSplitPartsOption(const MainModelJobElement &main, const VideoParameters &videoParameters,
                            bool cutEnabled, bool &valid);
// The part's start and end as time texts.
void mkvCutChapterSetStartEnd(QString &start, QString &end, const MainModelJobElement &main,
                              const VideoParameters &videoParameters, bool cutEnabled);
// The mkvtoolnix track id of an analysed track number for an mkvmerge
// version ("74.0.0"): one less from 5.2.1 on.
qulonglong mkvTrackIdForVersion(qulonglong trackNumber, const QString &mkvmergeVersion);
