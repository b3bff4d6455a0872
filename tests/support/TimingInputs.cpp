#include "support/TimingInputs.h"

#include "support/ProgramRun.h"
#include "support/RealInputRuns.h"
#include "support/SyncMarkers.h"
#include "support/TestMedia.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {

using RealInputRuns::lavfi;

QStringList split(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

using TimingInputs::Content;

// The picture (320x240) and sound of a clip of the given length: marked,
// or varied.
QStringList markedSources(Content content, const QString &rate, int sampleRate,
                          double seconds = TimingInputs::seconds)
{
    if (content == Content::Markers)
        return lavfi(SyncMarkers::video(QStringLiteral("320x240"), rate, seconds))
               + lavfi(SyncMarkers::beeps(sampleRate, seconds));
    return lavfi(QStringLiteral("testsrc2=size=320x240:rate=%1:duration=%2").arg(rate).arg(seconds))
           + lavfi(SyncMarkers::speechLike(sampleRate, seconds));
}

const char *const h264 = "-c:v libx264 -preset veryfast -pix_fmt yuv420p";

// The file from the first whole transport packet at or after the given
// share of its length on, as a cutter that cuts bytes leaves it.
bool cutTransportStream(const QString &from, const QString &to, double share)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray whole = source.readAll();
    constexpr int packet = 188;
    const int start = int(whole.size() * share) / packet * packet;
    return start > 0 && start < whole.size() && ProgramRun::writeFile(to, whole.mid(start));
}

QString clip(Content content, QString file, const QStringList &arguments)
{
    if (content == Content::Varied)
        file.insert(file.lastIndexOf(QLatin1Char('.')), QLatin1String("-varied"));
    return TestMedia::makeClip(file, arguments);
}

QString makeNamed(const QString &name, const QString &folder, Content content);

} // namespace

QString TimingInputs::make(const QString &name, const QString &folder, Content kind)
{
    // Varied files go to a folder of their own: their names are the same.
    return makeNamed(name, kind == Content::Varied ? QDir(folder).filePath(QStringLiteral("varied")) : folder, kind);
}

namespace {

QString makeNamed(const QString &name, const QString &folder, Content content)
{
    const QDir place(folder);
    if (!place.exists() && !QDir().mkpath(folder))
        return QString();
    if (name == QLatin1String("cut-open-gop.ts")) {
        // A broadcast recording (open GOPs of 2 s, B-frames) whose first
        // 30 % was cut away: it starts with more than a second of pictures
        // that refer to a key frame that is gone, the first marker among
        // them, and with sound ahead of them.
        const QString whole =
            clip(content, QStringLiteral("realtiming-opengop.ts"),
                 markedSources(content, QStringLiteral("25"), 48000, TimingInputs::seconds / 0.7) + split(h264)
                     + split("-x264-params open-gop=1:keyint=50:bframes=3:scenecut=0 -c:a ac3"));
        const QString made = place.filePath(name);
        return !whole.isEmpty() && cutTransportStream(whole, made, 0.3) ? made : QString();
    }
    if (name == QLatin1String("fragmented.mp4")) {
        return clip(content, QStringLiteral("realtiming-fragmented.mp4"),
                    markedSources(content, QStringLiteral("30"), 44100) + split(h264)
                        + split("-c:a aac -movflags frag_keyframe+empty_moov+default_base_moof"));
    }
    if (name == QLatin1String("mp3.mp4")) {
        return clip(content, QStringLiteral("realtiming-mp3.mp4"),
                    markedSources(content, QStringLiteral("25"), 44100) + split(h264) + split("-c:a libmp3lame -b:a 128k"));
    }
    if (name == QLatin1String("sound-gap.mkv")) {
        const QString recording = makeNamed(QStringLiteral("sound-gap.ts"), folder, content);
        return recording.isEmpty() ? QString()
                                   : clip(content, QStringLiteral("realtiming-gap.mkv"),
                                          QStringList{QStringLiteral("-i"), recording} + split("-map 0 -c copy"));
    }
    if (name == QLatin1String("camera.wmv")) {
        return clip(content, QStringLiteral("realtiming-camera.wmv"),
                    markedSources(content, QStringLiteral("25"), 44100) + split("-c:v wmv2 -b:v 800k -c:a wmav2 -b:a 128k"));
    }
    if (name == QLatin1String("marked.ogv")) {
        return clip(content, QStringLiteral("realtiming-theora.ogv"),
                    markedSources(content, QStringLiteral("25"), 48000) + split("-c:v libtheora -q:v 6 -c:a libvorbis"));
    }
    if (name == QLatin1String("late-opus.mkv") || name == QLatin1String("late-vorbis.webm")) {
        // The sound's blocks start 250 ms after the picture's.
        const bool opus = name == QLatin1String("late-opus.mkv");
        const QString plain =
            opus ? clip(content, QStringLiteral("realtiming-opus.mkv"), markedSources(content, QStringLiteral("25"), 48000) + split(h264)
                                                                   + split("-c:a libopus"))
                 : clip(content, QStringLiteral("realtiming-vorbis.webm"),
                        markedSources(content, QStringLiteral("25"), 48000)
                            + split("-c:v libvpx -b:v 500k -deadline realtime -cpu-used 8 -c:a libvorbis"));
        const QString made = place.filePath(name);
        QStringList arguments{QStringLiteral("-q"), QStringLiteral("-o"), made, QStringLiteral("--sync"),
                              QStringLiteral("1:250"), plain};
        if (!opus)
            arguments.prepend(QStringLiteral("--webm"));
        return !plain.isEmpty() && RealInputRuns::runTool(QStringLiteral("mkvmerge"), arguments) ? made : QString();
    }
    if (name == QLatin1String("sound-gap.ts")) {
        // Broadcast MPEG-2 and MP2 whose sound has no packets from 1.5 to
        // 2.5 s while the picture runs on; the markers at 3 and 5 s come
        // after the gap.
        return clip(content, QStringLiteral("realtiming-gap.ts"),
                    markedSources(content, QStringLiteral("25"), 48000)
                        + QStringList{QStringLiteral("-af"), QStringLiteral("aselect='not(between(t,1.5,2.5))'")}
                        + split("-c:v mpeg2video -b:v 1000k -c:a mp2"));
    }
    qWarning("no recipe for %s", qPrintable(name));
    return QString();
}

} // namespace
