/*
 * Picks the muxer for an output and hands the streams to the call generator of that muxer.
 * generateMuxingCall logs its input, has the audio entries checked for formats mencoder miscopies,
 * and passes the answer to chooseMuxer, which scans the video entries and then tests the output's
 * extension in a fixed order. The Muxer value that comes back selects one generator, whose list is
 * returned as it is. No state is kept between calls, so the same arguments lead to the same
 * choice.
 */
#include "calls/muxing/MuxingCalls.h"

#include "calls/muxing/AviMuxing.h"
#include "calls/muxing/FFmpegMuxing.h"
#include "calls/muxing/M2tsMuxing.h"
#include "calls/muxing/MatroskaMuxing.h"
#include "calls/muxing/Mp4Muxing.h"

#include "calls/records/JobElements.h"
#include "core/CommandText.h"
#include "core/helpers/FileNameTags.h"
#include "core/helpers/PathHelpers.h"
#include "core/messaging/Messaging.h"
#include "core/tables/FileTypes.h"

#include <QObject>

// Both flags are only ever raised here, never cleared, so the caller has to set them to false
// first. Suffixes are compared without regard to case, and one matching entry is enough.
void scanVideoStreamsForMuxer(const QStringList &videoStreamsToMux, bool isMatroskaOutput, bool &hasH264,
                              bool &hasVp6)
{
    for (const QString &entry : videoStreamsToMux) {
        const QString file = entry.trimmed();
        // The information entry holds " ### "; a quoted name may hold it too.
        if (CommandText::containsOutsideQuotes(file, CommandText::listSeparator()))
            continue;
        const QString name = unquotePath(file);
        if (name.endsWith(QLatin1String(".vp6"), Qt::CaseInsensitive)) {
            hasVp6 = true;
            if (isMatroskaOutput)
                sendMessage(LOG, QObject::tr("Enforcing ffmpeg as muxer since vp6 muxing is broken for mkv/webm output!"));
        } else if (name.endsWith(QLatin1String(".264"), Qt::CaseInsensitive)
                   || name.endsWith(QLatin1String(".h264"), Qt::CaseInsensitive)) {
            hasH264 = true;
        }
    }
    sendMessage(JOBS, QStringLiteral(" vp6"), hasVp6);
    sendMessage(JOBS, QStringLiteral(" h264"), hasH264);
}

bool holdsAudioMencoderMiscopies(const QStringList &audioStreamsToMux)
{
    // The entry is taken by value because stripEntryPrefixes edits its argument in place.
    for (QString entry : audioStreamsToMux) {
        stripEntryPrefixes(entry);
        // The cut at the separator comes before unquoting: once the quotes are gone, a separator
        // inside a file name could no longer be told from a real one.
        entry = CommandText::splitOutsideQuotes(entry, CommandText::listSeparator()).value(0).trimmed();
        const QString file = unquotePath(entry);
        // The dot belongs to the test: "a.ac3" matches, while "a.eac3" does not, since it ends in
        // "eac3" and not in ".ac3".
        if (file.endsWith(QLatin1String(".flac"), Qt::CaseInsensitive)
            || file.endsWith(QLatin1String(".ac3"), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A path of nothing but blanks counts as not set.
bool mp4MuxedByFFmpeg(const QString &mp4BoxPath)
{
    return mp4BoxPath.trimmed().isEmpty();
}

// The order of the tests decides. An .avi that mencoder may not take falls through to ffmpeg,
// .m2ts is settled before VP6 is looked at, and VP6 comes before the mp4 and Matroska tests, so a
// VP6 stream bound for .mkv goes to ffmpeg and not to mkvmerge.
Muxer chooseMuxer(const QString &targetStructure, const QStringList &videoStreamsToMux, int audioStreamCount,
                  const QString &output, const MiscModelJobElement &misc, bool m2tsThroughFFmpeg,
                  bool audioMencoderMiscopies)
{
    const bool isMatroskaOutput = isMatroskaFile(output);
    bool hasH264 = false;
    bool hasVp6 = false;
    scanVideoStreamsForMuxer(videoStreamsToMux, isMatroskaOutput, hasH264, hasVp6);

    const QString target = unquotePath(output);
    const bool isAvi = target.endsWith(QLatin1String(".avi"), Qt::CaseInsensitive);
    const bool isMov = target.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive);
    // mencoder spaces the frames evenly; ffmpeg keeps a variable rate's
    // frame times in avi by filling the gaps with empty frames.
    bool timed = false;
    // A single entry starting with "TIMECODE:" marks the whole job as timed; the marker is matched
    // in exactly this case.
    for (const QString &entry : videoStreamsToMux)
        timed = timed || unquotePath(entry.trimmed()).startsWith(QLatin1String("TIMECODE:"));
    // All conditions have to hold together. With no or one audio stream mencoder stays possible; a
    // second one, a raw H.264 file or the user setting in misc is each enough to send the .avi on
    // to ffmpeg below.
    if (isAvi && audioStreamCount < 2 && !hasH264 && !timed && !audioMencoderMiscopies && !misc.aviFFmpegMuxing)
        return Muxer::Mencoder;
    // ffmpeg needs both the switch and the target structure "m2ts"; any other structure written to
    // an .m2ts file goes to tsMuxeR even with the switch on.
    if (target.endsWith(QLatin1String(".m2ts"), Qt::CaseInsensitive))
        return m2tsThroughFFmpeg && targetStructure == QLatin1String("m2ts") ? Muxer::FFmpeg : Muxer::TsMuxeR;
    // ".mov" is in the mp4 list too, but MP4Box is not its muxer.
    if (isAvi || isMov || hasVp6)
        return Muxer::FFmpeg;
    if (isMp4File(output))
        return misc.mp4FFmpegMuxing ? Muxer::FFmpeg : Muxer::Mp4Box;
    if (isMatroskaOutput)
        return Muxer::Mkvmerge;
    return Muxer::None;
}

// Some arguments matter to one muxer only: attachments reach just mkvmerge, audioDelayOffset just
// MP4Box, tsMuxerVersion just tsMuxeR. A new Muxer value needs its own case here, or the call ends
// with the empty list.
QStringList generateMuxingCall(const QString &targetStructure, const QStringList &videoStreamsToMux,
                               const QStringList &audioStreamsToMux, const QStringList &attachmentsToMux,
                               const QString &chapters, const QString &subtitleQueue, const QString &tagList,
                               const QString &output, const MiscModelJobElement &misc, double sourceDuration,
                               int audioDelayOffset, bool m2tsThroughFFmpeg, const QString &tsMuxerVersion)
{
    sendMessage(JOBS, QStringLiteral("generateMuxingCall.. for"), output);
    sendMessage(JOBS, QStringLiteral(" videoStreamsToMux"), videoStreamsToMux);
    sendMessage(JOBS, QStringLiteral(" audioStreamsToMux"), audioStreamsToMux);
    sendMessage(JOBS, QStringLiteral(" attachmentsToMux"), attachmentsToMux);

    switch (chooseMuxer(targetStructure, videoStreamsToMux, audioStreamsToMux.size(), output, misc,
                        m2tsThroughFFmpeg, holdsAudioMencoderMiscopies(audioStreamsToMux))) {
    case Muxer::Mencoder:
        return generateMencoderMuxCall(videoStreamsToMux, audioStreamsToMux, chapters, subtitleQueue, tagList, output,
                                       misc, sourceDuration);
    case Muxer::FFmpeg:
        return generateFFmpegMuxCall(videoStreamsToMux, audioStreamsToMux, chapters, subtitleQueue, tagList, output,
                                     misc, sourceDuration);
    case Muxer::TsMuxeR:
        return generateM2tsMuxCall(targetStructure, videoStreamsToMux, audioStreamsToMux, chapters, subtitleQueue,
                                   tagList, output, misc, tsMuxerVersion);
    case Muxer::Mp4Box:
        return generateMp4MuxCall(videoStreamsToMux, audioStreamsToMux, chapters, subtitleQueue, tagList, output,
                                  misc, audioDelayOffset, sourceDuration);
    case Muxer::Mkvmerge:
        return generateMkvMuxCall(videoStreamsToMux, audioStreamsToMux, attachmentsToMux, chapters, subtitleQueue,
                                  tagList, output, misc, sourceDuration);
    case Muxer::None:
        break;
    }
    return {};
}
